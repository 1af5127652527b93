#pragma once
#include <QString>

#include "DatabaseCopy.h"

namespace qv::backup {

// Builds a new database from a backup file (of either server) on the server that `target` names, so that
// a team can also move from the embedded SQLite file to a PostgreSQL server with one backup and one
// restore.
//
// The new database is built beside the old one under a temporary name (SQLite: a file in the same folder;
// PostgreSQL: a database of its own) with the schema's tables, filled with every row of the backup, keys
// included, then given its indexes and views; identities are moved past the highest key, and the row
// count of every table is compared with the backup's. Only then does it take the target's name. An
// existing database is replaced only when `force` is given; a failed restore leaves it as it was.
class DatabaseRestore {
public:
    explicit DatabaseRestore(ConnectionSettings target) : target_(std::move(target)) {}

    void setProgress(Progress progress) { progress_ = std::move(progress); }

    // Throws DbError with a reason on failure. Returns the rows per table of the new database.
    RowCounts restore(const QString& backupFile, bool force);

    // True when the database of `target` exists (the file, or the database on the server).
    bool targetExists();

private:
    RowCounts toSqlite(const QString& backupFile, bool force);
    RowCounts toPostgres(const QString& backupFile, bool force);

    ConnectionSettings target_;
    Progress progress_;
};

}  // namespace qv::backup
