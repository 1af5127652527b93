/*
 * Runs modal dialogs through the test hook when one is set, else exec(), and turns relative names
 * into paths inside the program or shared folder.
 */
#include "Context.h"

#include <QDialog>
#include <QDir>

#include "ProgramFolder.h"

namespace qv {

int Context::runModal(QDialog& dialog) const {
    if (modal) return modal(dialog);
    return dialog.exec();
}

QString Context::path(const QString& relative) const { return QDir(home).filePath(relative); }

QString Context::find(const QString& relative) const { return ProgramFolders{home, shared}.find(relative); }

}  // namespace qv
