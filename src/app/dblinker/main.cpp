// DBLinker: edits the database connection (section DBConn of Config.ini) of the program folder.
#include <QApplication>
#include <QDir>

#include "DbLinkerDialog.h"
#include "IniFile.h"
#include "ProgramFolder.h"
#include "ProgramIcon.h"
#include "Prompter.h"
#include "QtTexts.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    qv::installProgramIcon();
    qv::installQtTexts();
    const qv::ProgramFolders folders =
        qv::locateProgramFolders(QCoreApplication::arguments(), QCoreApplication::applicationDirPath());
    // Started by hand before the program's first start, the user's own folder may not exist yet.
    if (folders.perUser) QDir().mkpath(folders.home);
    qv::IniFile ini(QDir(folders.home).filePath(QStringLiteral("Config.ini")));
    qv::WidgetPrompter prompter;
    qv::DbLinkerDialog dialog(ini, prompter, folders.home);
    return dialog.exec() == QDialog::Accepted ? 0 : 1;
}
