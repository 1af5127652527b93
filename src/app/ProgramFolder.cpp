/*
 * Decides where the program's writable folder and its read-only shipped files lie, from the
 * command line, the QUORVAN_HOME variable and the layout around the executable.
 * installedShareFolder and isInstalled detect a packaged install, locateProgramFolders combines
 * that with any explicit home, and ProgramFolders::find prefers a file's writable copy over the
 * shipped one.
 */
#include "ProgramFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace qv {

namespace {

const QLatin1String kConfigFile("Config.ini");

// The folder a package installs the shipped files of an executable in `executableFolder` to
// (bin/../share/quorvan), or "" when there is none.
QString installedShareFolder(const QString& executableFolder) {
    const QString share =
        QDir::cleanPath(QDir(executableFolder).absoluteFilePath(QStringLiteral("../share/quorvan")));
    return QFileInfo(share).isDir() ? share : QString();
}

// A Config.ini beside the executable marks a self-contained folder even when a share folder
// exists, so the executable's folder stays the program folder.
bool isInstalled(const QString& executableFolder) {
    return !installedShareFolder(executableFolder).isEmpty() &&
           !QFileInfo::exists(QDir(executableFolder).filePath(kConfigFile));
}

QString perUserFolder(const QString& dataRoot) {
    return QDir::cleanPath(QDir(dataRoot).absoluteFilePath(QStringLiteral("Quorvan")));
}

}  // namespace

QString ProgramFolders::find(const QString& relative) const {
    const QString own = QDir(home).filePath(relative);
    // With no shared folder, or when the home copy exists, the home path wins; a file found in
    // neither place also yields the home path.
    if (shared.isEmpty() || QFileInfo::exists(own)) return own;
    const QString shipped = QDir(shared).filePath(relative);
    return QFileInfo::exists(shipped) ? shipped : own;
}

QString userDataRoot() { return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation); }

QString defaultProgramFolder(const QString& executableFolder, const QString& dataRoot) {
    if (isInstalled(executableFolder)) return perUserFolder(dataRoot);
    return QDir::cleanPath(QDir(executableFolder).absolutePath());
}

ProgramFolders locateProgramFolders(const QStringList& arguments, const QString& executableFolder,
                                    const QString& dataRoot) {
    QString home;
    // Index 0 is the program itself; the first --home form found wins, and a trailing --home with
    // no value is skipped.
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (a == QLatin1String("--home") && i + 1 < arguments.size()) {
            home = arguments[i + 1];
            break;
        }
        if (a.startsWith(QLatin1String("--home="))) {
            // Seven is the length of --home=, so --home=/tmp/q yields /tmp/q.
            home = a.mid(7);
            break;
        }
    }
    // The environment variable is read only when the command line named no folder.
    if (home.isEmpty()) home = qEnvironmentVariable("QUORVAN_HOME");

    ProgramFolders folders;
    folders.shared = installedShareFolder(executableFolder);
    if (!home.isEmpty()) {
        folders.home = QDir::cleanPath(QDir(home).absolutePath());
    } else {
        folders.home = defaultProgramFolder(executableFolder, dataRoot);
        // perUser is set only for the default folder; a folder named by --home or QUORVAN_HOME
        // never counts as the user's own folder.
        folders.perUser = isInstalled(executableFolder);
    }
    // A program folder that is the shared folder itself (a package installed by hand into one folder)
    // needs no second place to look.
    if (folders.shared == folders.home) folders.shared.clear();
    return folders;
}

QByteArray defaultConfigText() {
    static const char text[] =
        "; Quorvan connection settings.\n"
        "; Driver=sqlite: Database is the database file, relative to this folder; Server, User and\n"
        "; Password are unused. To use a shared PostgreSQL server instead, set Driver=postgres,\n"
        "; Server=host or host:port, Database=database name, User and Password, then run once:\n"
        "; quorvan-admin --home <this folder> init\n"
        "[DBConn]\n"
        "Driver=sqlite\n"
        "Database=quorvan.db\n"
        "Server=\n"
        "User=\n"
        "Password=\n"
        "\n"
        "[config]\n"
        "IsInternet=0\n";
    return QByteArray(text);
}

}  // namespace qv
