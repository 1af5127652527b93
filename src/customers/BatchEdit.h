#pragma once
#include <QString>
#include <QStringList>

#include "Database.h"

namespace qv::batchedit {

// The fields the batch edit offers, in order: "客户分类" first.
const QStringList& fields();

// The column of the customer table a field caption stands for, from the customer grid's column
// configuration, checked against the table's columns. Throws DbError when the caption has no column.
QString columnOf(Database& db, const QString& caption);

// Writes `value` into `column` of the customers with these codes in one transaction. A customer that
// is no longer there (another workstation deleted it or changed its code) fails the whole batch.
// Throws DbError; nothing is written then.
void apply(Database& db, const QString& column, const QString& value, const QStringList& codes);

}  // namespace qv::batchedit
