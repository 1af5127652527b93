/*
 * Builds the application icon from resource folders named by pixel size and installs it, with the
 * desktop file name, for all windows.
 */
#include "ProgramIcon.h"

#include <QDir>
#include <QGuiApplication>

namespace qv {

QIcon programIcon() {
    // One folder per size under :/icons ("16", "32", ...), each holding quorvan.png.
    QIcon icon;
    const QDir sizes(QStringLiteral(":/icons"));
    for (const QString& size : sizes.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        // Folder names that are not positive numbers convert to 0 or less and are skipped.
        const int n = size.toInt();
        if (n > 0) icon.addFile(sizes.filePath(size + QStringLiteral("/quorvan.png")), QSize(n, n));
    }
    return icon;
}

void installProgramIcon() {
    QGuiApplication::setWindowIcon(programIcon());
    QGuiApplication::setDesktopFileName(QStringLiteral("quorvan"));
}

}  // namespace qv
