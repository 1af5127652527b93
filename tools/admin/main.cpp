#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>

#include "AdminCommand.h"
#include "ProgramFolder.h"

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout), err(stderr);
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    // Beside the executable, or for an installed program the user's own folder (~/.local/share/Quorvan).
    const QString home = qv::defaultProgramFolder(QCoreApplication::applicationDirPath());
    const int rc = qv::admin::runAdmin(args, home, out, err);
    out.flush();
    err.flush();
    return rc;
}
