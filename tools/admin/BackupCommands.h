#pragma once
#include <QString>
#include <QTextStream>

#include "Database.h"

namespace qv::admin {

// quorvan-admin backup FILE: writes a backup of the database of Config.ini to FILE (replacing it only
// when the new one is complete). Returns the exit code.
int runBackup(const ConnectionSettings& settings, const QString& file, QTextStream& out, QTextStream& err);

// quorvan-admin restore FILE [--force]: builds the database of Config.ini (on its server) from the backup
// FILE; an existing database is replaced only with `force`. Returns the exit code.
int runRestore(const ConnectionSettings& settings, const QString& file, bool force, QTextStream& out,
               QTextStream& err);

}  // namespace qv::admin
