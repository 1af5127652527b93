#pragma once
#include <QString>

#include "DatabaseCopy.h"

namespace qv::backup {

// A complete, consistent copy of a database in one portable file: a SQLite database of our schema,
// whichever server the original lives on, so that it can be restored onto either.
//
// The copy is read on a connection of its own, opened for the backup and closed after it, so that the
// program's connection (which may still be reading a long list) is not disturbed:
// - SQLite: the database is attached to the new file and every table copied in one read transaction,
//   which sees one state of the database while other programs go on writing.
// - PostgreSQL: every table is read in one REPEATABLE READ READ ONLY transaction, one snapshot for all
//   of them, and written on this machine (no server-side tool of a matching version is needed).
// The file is built under a temporary name beside the target and replaces an existing file of that
// name only when it is complete; a failed backup leaves the old file as it was.
class DatabaseBackup {
public:
    explicit DatabaseBackup(ConnectionSettings source) : source_(std::move(source)) {}

    void setProgress(Progress progress) { progress_ = std::move(progress); }

    // Writes the backup to `file`; throws DbError with a reason on failure. Returns the rows per table.
    RowCounts write(const QString& file);

private:
    RowCounts copySqlite(Database& target);
    RowCounts copyPostgres(Database& target);

    ConnectionSettings source_;
    Progress progress_;
};

}  // namespace qv::backup
