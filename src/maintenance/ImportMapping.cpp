/*
 * Keeps the per-kind column mapping of an Excel import in T_Import: it reads a kind's rows,
 * proposes a header for each from the sheet's headers, and writes the headers back in one
 * transaction. proposeMapping finds headers through headerColumn, which tries an exact match
 * before a trimmed, case-folded one. The import command calls readMapping, then proposeMapping,
 * then writeMapping.
 */
#include "ImportMapping.h"

#include "Database.h"

namespace qv::import {

namespace {

// Trimming and case folding make " Name " and "NAME" compare equal.
QString normal(const QString& s) { return s.trimmed().toCaseFolded(); }

}  // namespace

QString mappingKind(Kind kind) {
    return kind == Kind::Customers ? QStringLiteral("custom") : QStringLiteral("goods");
}

QString targetTable(Kind kind) {
    return kind == Kind::Customers ? QStringLiteral("custom") : QStringLiteral("T_Products");
}

bool isMapped(const QString& header) { return !header.trimmed().isEmpty(); }

QList<MappingRow> readMapping(const Database& db, Kind kind) {
    QSqlQuery q = db.exec(QStringLiteral("select ImportID, S_Field, FieldName, F_Field from T_Import "
                                         "where lower(TableName) = :kind order by ImportID"),
                          {{QStringLiteral("kind"), mappingKind(kind)}});
    QList<MappingRow> rows;
    while (q.next())
        rows << MappingRow{q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(),
                           q.value(3).toString()};
    return rows;
}

int headerColumn(const QStringList& headers, const QString& header) {
    if (!isMapped(header)) return -1;
    // The exact match goes first, so when two headers differ only in case or blanks, the one
    // spelled as stored wins.
    const int exact = int(headers.indexOf(header));
    if (exact >= 0) return exact;
    const QString wanted = normal(header);
    for (int i = 0; i < headers.size(); ++i)
        if (normal(headers.at(i)) == wanted) return i;
    return -1;
}

// Trace: with headers ["Code","Name"], a row at j=1 whose stored header "x" and caption "Nom" are
// both absent gets "Name" from the third branch; a row at j=2 keeps its header.
QList<MappingRow> proposeMapping(QList<MappingRow> rows, const QStringList& headers) {
    for (int j = 0; j < rows.size(); ++j) {
        MappingRow& row = rows[j];
        if (const int stored = headerColumn(headers, row.header); stored >= 0) {
            row.header = headers.at(stored);
        } else if (const int byCaption = headerColumn(headers, row.caption); byCaption >= 0) {
            row.header = headers.at(byCaption);
        } else if (j < headers.size()) {
            row.header = headers.at(j);
        }
    }
    return rows;
}

void writeMapping(Database& db, const QList<MappingRow>& rows) {
    db.begin();
    try {
        for (const MappingRow& row : rows)
            db.execute(QStringLiteral("update T_Import set F_Field = :h where ImportID = :id"),
                       {{QStringLiteral("h"), isMapped(row.header) ? row.header : QStringLiteral(" ")},
                        {QStringLiteral("id"), row.id}});
        db.commit();
    } catch (...) {
        db.rollback();
        throw;
    }
}

}  // namespace qv::import
