#pragma once
#include <QList>
#include <QSet>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <functional>
#include <map>
#include <memory>

#include "ImportMapping.h"
#include "SchemaModel.h"
#include "SheetReader.h"

namespace qv {

class Database;

namespace import {

// The text of a cell converted for a column of the target table, by the column's type: empty cells
// are NULL; numbers, money and dates must parse; a text must fit its column. Both servers get the
// same value, so that a row fails the same way on each. False with *why filled when it does not fit.
bool convertCell(const QString& table, const QString& column, const QString& text, QVariant* out,
                 QString* why);
// The same for a column already looked up.
bool convertFor(const schema::Column& column, const QString& text, QVariant* out, QString* why);

struct Outcome {
    int imported = 0;
    int failed = 0;
};

// Appends the rows of a sheet (row 0 holds the headers) to the kind's table through a mapping. Every
// sheet row succeeds or fails alone: rows are written in short transactions of many rows (so that
// other workstations wait at most about a fifth of a second), each row behind its own savepoint; a
// row that does not convert, repeats a code of the file or of the table, or is refused by the
// database leaves nothing behind and is counted as failed.
class ImportRun {
public:
    ImportRun(Database& db, Kind kind, const SheetTable& sheet, const QList<MappingRow>& mapping);

    // Why the import cannot start: a mapped header the sheet does not have, or a target column the
    // table does not have (named in the text); empty when it can.
    QString refusal() const;

    // Runs the import; `progress` is told the number of sheet rows handled after every transaction
    // (and at the end). Call refusal() first: a refused import imports nothing.
    Outcome run(const std::function<void(int handled)>& progress = {});

    // The number of data rows of the sheet (without the header row).
    int rowCount() const;

    // For tests: called with the connection after each transaction of rows has been written and
    // before it commits (a test may make the commit fail, or add a row of another workstation).
    std::function<void(Database&)> beforeCommit;

private:
    struct Target {
        QString column;
        int sheetColumn = -1;
        schema::Column type;
    };
    Database& db_;
    Kind kind_;
    const SheetTable& sheet_;
    QList<Target> targets_;
    QString refusal_;
    // Prepared inserts by their number of rows; kept until the run ends, also after a failure (a
    // PostgreSQL statement is freed by a statement of its own, which an aborted transaction refuses).
    std::map<int, std::unique_ptr<QSqlQuery>> prepared_;
    int codeTarget_ = -1;  // the index in targets_ of the table's unique code, -1 when not mapped

    bool convertRow(int row, QVariantList* values) const;
    int writeRows(const QList<QVariantList>& rows, QList<bool>* written);
    bool insertOne(const QVariantList& values);
    bool insertMany(const QList<QVariantList>& rows);
    QString insertSql(int rows) const;
    QSet<QString> storedCodes(const QList<QVariantList>& rows) const;
};

}  // namespace import
}  // namespace qv
