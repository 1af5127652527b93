#pragma once
#include <QMap>
#include <QString>
#include <functional>

#include "Database.h"

namespace qv::backup {

// Rows per table, by the table's name as the schema spells it.
using RowCounts = QMap<QString, qint64>;
// Receives a line of progress ("custom: 200000 rows").
using Progress = std::function<void(const QString&)>;

// The pieces that backup and restore share: a database of our schema is built as empty tables, filled
// with rows copied keys and all, and only then given its indexes and views (building them over the
// finished rows is much faster than keeping them up to date row by row).
namespace copy {

// Creates the schema's tables, without indexes, views or content, in an empty database.
void createTables(Database& target);
// Creates the schema's indexes and views; a unique index that the copied rows violate fails here.
void createIndexesAndViews(Database& target);

// Every table of the schema that `db` lacks (empty for a complete database of ours).
QStringList missingTables(const QSqlDatabase& db);

// Copies every row of every table from `source` (a connection to a server of kind `from`) into the tables
// of `target` (no other statement may be reading on either connection). Values keep their meaning across
// servers: dates as dates, money with its four places. The caller holds the transactions. Returns the
// rows copied per table.
RowCounts copyRows(const QSqlDatabase& source, Driver from, Database& target, const Progress& progress = {});

// SQLite only: copies every table of the database attached to `target` as `alias` by INSERT ... SELECT,
// inside the caller's transaction.
RowCounts copyAttached(Database& target, const QString& alias, const Progress& progress = {});

// PostgreSQL: moves every identity past the highest key of its table, so that the next row added gets a
// key of its own. SQLite keeps its counters past every key inserted by itself: nothing to do there.
void moveIdentitiesPastKeys(Database& target);

// The number of rows of every table of the schema.
RowCounts rowCounts(const QSqlDatabase& db);

// Throws DbError naming the first table whose count differs.
void verifyCounts(const RowCounts& expected, const RowCounts& found);

// Prepares a SQLite file that is being built from nothing for bulk writing: a crash leaves only a
// temporary file behind, so no journal is kept while it is filled.
void beginBulkSqlite(Database& target);
// Leaves the SQLite file self-contained (no write-ahead log beside it) and closes the connection.
void finishSqliteFile(Database& target);

// A read-only connection to a SQLite file that changes nothing in it (not even its journal mode), for
// reading a backup; closed when it goes.
class ReadOnlyFile {
public:
    explicit ReadOnlyFile(const QString& path);  // throws DbError
    ~ReadOnlyFile();
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
    QSqlDatabase handle() const;

private:
    QString name_;
};

using qv::removeSqliteFiles;  // the data layer's
// Moves `from` over `to` in one step (an existing `to` is replaced only when the move succeeds).
bool replaceFile(const QString& from, const QString& to, QString* error);
// A free name beside `path` for a file under construction.
QString temporaryNameFor(const QString& path, const QString& purpose);

}  // namespace copy
}  // namespace qv::backup
