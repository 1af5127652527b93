#pragma once
#include <QString>
#include <QStringList>

namespace qv {

// Where the program keeps its files.
//
// `home` is the program folder: Config.ini, the SQLite database, Export/, Backup/ and the report
// templates saved from the designer, everything the program writes. `shared` is the read-only folder in
// which an installed program's package put the pictures, templates and help (IMG/, Reports/, Help/); it
// is empty when the program folder holds those itself (a build folder, or a folder copied by hand).
struct ProgramFolders {
    QString home;
    QString shared;
    // True when `home` is the user's own data folder that an installed program chose by itself (no
    // --home, no QUORVAN_HOME); the program creates it, with a database, on its first start.
    bool perUser = false;

    // The file that a path relative to the program folder names ("IMG/Login.jpg"), for reading: below
    // `home` when it is there (a copy changed there takes precedence), else below `shared` when it is
    // there, else below `home`.
    QString find(const QString& relative) const;
};

// The user's data folder for installed programs: $XDG_DATA_HOME, else ~/.local/share.
QString userDataRoot();

// The folders of a program whose executable is in `executableFolder`.
//
// The program is installed when `executableFolder`/../share/quorvan exists and no Config.ini lies beside
// the executable: its shared folder is then that folder and its program folder by default
// `dataRoot`/Quorvan. Otherwise the executable's folder is the program folder. `--home DIR` (or
// `--home=DIR`) on the command line, else the environment variable QUORVAN_HOME, chooses another program
// folder; an installed program then still reads its shipped files from the shared folder. Paths are
// returned absolute and clean.
ProgramFolders locateProgramFolders(const QStringList& arguments, const QString& executableFolder,
                                    const QString& dataRoot = userDataRoot());

// The program folder used when neither --home nor QUORVAN_HOME names one (see locateProgramFolders).
QString defaultProgramFolder(const QString& executableFolder, const QString& dataRoot = userDataRoot());

// The Config.ini a new program folder starts with: the SQLite database quorvan.db in that folder.
QByteArray defaultConfigText();

}  // namespace qv
