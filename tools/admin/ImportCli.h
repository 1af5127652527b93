#pragma once
#include <QStringList>
#include <QTextStream>

#include "Database.h"

namespace qv::admin {

// quorvan-admin import customers|products FILE [--map HEADER=COLUMN]...: the import of the mapping
// window without the window. The mapping is the one the window would propose (the stored mapping,
// corrected for the sheet's headers), changed by the --map pairs; it is not stored. Prints the
// progress on a terminal and the window's count message at the end. Exit code 0 when every row was
// imported, 1 when some failed, 2 when the file or the mapping is refused.
int runImportCommand(const ConnectionSettings& settings, const QString& kind, const QString& file,
                     const QStringList& maps, QTextStream& out, QTextStream& err);

}  // namespace qv::admin
