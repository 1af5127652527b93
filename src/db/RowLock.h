#pragma once
#include <QString>

#include "Database.h"

namespace qv {

// Row locks for the statements that read a row the rest of a transaction depends on.
// PostgreSQL: the clause that holds the rows read until the transaction ends, so that a workstation
// changing or deleting them waits for it, or it for that one (and then reads them as they are now).
// SQLite needs none: a transaction that writes begins IMMEDIATE and holds the whole database.
enum class RowLock { Share, Update };

inline QString rowLockClause(const Database& db, RowLock lock) {
    if (db.isSqlite()) return {};
    return lock == RowLock::Share ? QStringLiteral(" for share") : QStringLiteral(" for update");
}

}  // namespace qv
