#pragma once
#include <QList>
#include <QString>
#include <QStringList>

namespace qv {

class Database;

namespace import {

// What an import fills: customers (mapping rows "custom", table custom) or products (mapping rows
// "goods", table T_Products).
enum class Kind { Customers, Products };

QString mappingKind(Kind kind);  // the T_Import.TableName of the kind's rows
QString targetTable(Kind kind);  // the table the rows are appended to

// One row of T_Import: a target column, its caption and the workbook header mapped to it.
struct MappingRow {
    qint64 id = 0;
    QString column;   // S_Field
    QString caption;  // FieldName
    QString header;   // F_Field; NULL, '' and blanks alike mean "not mapped"
};

// A header that maps: NULL, '' and blank-only texts do not.
bool isMapped(const QString& header);

// The kind's mapping rows in ImportID order (the table name compared without case).
QList<MappingRow> readMapping(const Database& db, Kind kind);

// The mapping proposed for a workbook with these headers. For each row: its stored header when the
// sheet has it (a correction made earlier is kept), else the header equal to its caption, else the
// header at the row's position; rows beyond the headers keep what they hold. Headers compare
// without case and surrounding blanks; the sheet's own spelling is proposed.
QList<MappingRow> proposeMapping(QList<MappingRow> rows, const QStringList& headers);

// Writes the rows' headers (F_Field) in one transaction; an unmapped row stores a single blank, as
// the initial content does. Throws DbError (and writes nothing) on failure.
void writeMapping(Database& db, const QList<MappingRow>& rows);

// The 0-based position of a mapped header among the sheet's headers, compared as proposeMapping
// compares them; -1 when the sheet does not have it.
int headerColumn(const QStringList& headers, const QString& header);

}  // namespace import
}  // namespace qv
