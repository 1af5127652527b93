/*
 * Converts sheet rows into typed values according to the target table's schema and appends them to
 * the customer or product table. The constructor resolves each mapped header to a sheet column and
 * a schema column, or records a refusal. run then walks the data rows in time-boxed transactions:
 * it converts each row, drops rows whose unique code repeats one in the file or the table, and
 * writes the rest through writeRows and insertMany. Prepared inserts are cached in prepared_ by
 * row count, and codesTaken carries the written codes across transactions. If a whole transaction
 * fails, its rows are retried one per transaction; a lost connection ends the run.
 */
#include "ImportRun.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QLocale>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <cmath>
#include <memory>

#include "Database.h"
#include "DbError.h"
#include "Money.h"
#include "SchemaModel.h"

namespace qv::import {

namespace {

using schema::ColumnType;

// A transaction of rows is committed after about this long, so that another workstation waiting
// to write is not held up for more than about a quarter of a second.
constexpr qint64 kSliceMs = 150;

// Linear search of the schema model, with names compared without case. A null result makes the
// constructor refuse at the first mapped row.
const schema::Table* tableNamed(const QString& name) {
    for (const schema::Table& t : schema::tables())
        if (t.name.compare(name, Qt::CaseInsensitive) == 0) return &t;
    return nullptr;
}

// The column whose repeated values run() and storedCodes() reject.
QString uniqueCodeColumn(Kind kind) {
    return kind == Kind::Customers ? QStringLiteral("CustCode") : QStringLiteral("Product_Code");
}

// Formats are tried in order, date-time ones first. A text with a time of day keeps it, while a
// date alone falls through to the date formats and gets midnight.
bool parseDateTime(const QString& text, QDateTime* out) {
    static const char* const kDateTimes[] = {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd H:mm:ss", "yyyy-MM-dd HH:mm",
                                             "yyyy-M-d H:mm:ss",    "yyyy-M-d H:mm",      "yyyy/M/d H:mm:ss",
                                             "yyyy/M/d H:mm",       "yyyy-MM-ddTHH:mm:ss"};
    static const char* const kDates[] = {"yyyy-MM-dd", "yyyy-M-d", "yyyy/M/d", "yyyy.M.d", "yyyyMMdd"};
    const QString t = text.trimmed();
    for (const char* f : kDateTimes) {
        const QDateTime dt = QDateTime::fromString(t, QLatin1String(f));
        if (dt.isValid()) {
            *out = dt;
            return true;
        }
    }
    for (const char* f : kDates) {
        const QDate d = QDate::fromString(t, QLatin1String(f));
        if (d.isValid()) {
            *out = QDateTime(d, QTime(0, 0));
            return true;
        }
    }
    return false;
}

// Counts a surrogate pair as one character: three BMP characters plus one emoji have size() 5, but
// this returns 4. A lone surrogate counts as one.
int codePoints(const QString& s) {
    int n = 0;
    for (int i = 0; i < s.size(); ++i, ++n)
        if (s.at(i).isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate()) ++i;
    return n;
}

// Codes are compared after case folding, so "ab1" and "AB1" count as the same code.
QString folded(const QVariant& code) { return code.toString().toCaseFolded(); }

}  // namespace

// Looks the column up in the schema model and delegates to convertFor. An unknown table or column
// fails with a reason of its own instead of a conversion reason.
bool convertCell(const QString& table, const QString& column, const QString& text, QVariant* out,
                 QString* why) {
    const schema::Table* t = tableNamed(table);
    const schema::Column* c = t ? t->column(column) : nullptr;
    if (!c) {
        *why = QStringLiteral("表 %1 中没有列 %2").arg(table, column);
        return false;
    }
    return convertFor(*c, text, out, why);
}

bool convertFor(const schema::Column& column, const QString& text, QVariant* out, QString* why) {
    const schema::Column* c = &column;
    // For text columns only an empty string is NULL, so a blank-only cell is stored as written.
    // For every other type, a blank-only cell is NULL too.
    const bool text_ = c->type == ColumnType::Text || c->type == ColumnType::LongText;
    if (text_ ? text.isEmpty() : text.trimmed().isEmpty()) {
        *out = QVariant();
        return true;
    }
    // Non-text types parse the trimmed text, so " 12 " converts to 12; the text cases store the
    // cell untrimmed.
    const QString v = text.trimmed();
    bool ok = false;
    switch (c->type) {
        case ColumnType::Text:
            // size() counts UTF-16 units, which is never fewer than the code points, so codePoints
            // is computed only when size() exceeds the width. Example: with width 4, a 5-unit text
            // holding one surrogate pair passes with 4 characters.
            if (text.size() > c->width && codePoints(text) > c->width) {
                *why = QStringLiteral("%1 长于 %2 个字符").arg(c->name).arg(c->width);
                return false;
            }
            *out = text;
            return true;
        case ColumnType::LongText:
            *out = text;
            return true;
        case ColumnType::Identity:
        case ColumnType::Integer: {
            const qlonglong n = v.toLongLong(&ok);
            if (ok) *out = n;
            break;
        }
        case ColumnType::Boolean: {
            static const QStringList yes = {QStringLiteral("1"), QStringLiteral("true"),
                                            QStringLiteral("是")};
            static const QStringList no = {QStringLiteral("0"), QStringLiteral("false"),
                                           QStringLiteral("否")};
            // The yes and no words compare without case, so "TRUE" becomes 1; any other text
            // leaves ok false.
            if (yes.contains(v, Qt::CaseInsensitive))
                *out = 1, ok = true;
            else if (no.contains(v, Qt::CaseInsensitive))
                *out = 0, ok = true;
            break;
        }
        case ColumnType::Float:
        case ColumnType::Number: {
            // The C locale fixes '.' as the decimal point whatever the user's locale; infinities
            // and NaN are refused on the next step.
            const double d = QLocale::c().toDouble(v, &ok);
            ok = ok && std::isfinite(d);
            if (ok) *out = d;
            break;
        }
        case ColumnType::Money: {
            Money m;
            ok = Money::parse(v, &m);
            if (ok) *out = m.toVariant();
            break;
        }
        case ColumnType::DateTime:
        case ColumnType::Date: {
            QDateTime dt;
            ok = parseDateTime(v, &dt);
            if (ok) *out = dt;
            break;
        }
    }
    // The reason quotes the cell as written; only date columns get the date wording.
    if (!ok)
        *why =
            QStringLiteral("%1 的值“%2”不是有效的%3")
                .arg(c->name, text,
                     c->type == ColumnType::DateTime || c->type == ColumnType::Date ? QStringLiteral("日期")
                                                                                    : QStringLiteral("数字"));
    return ok;
}

// Builds targets_ in mapping order and skips unmapped rows. The first bad row sets refusal_ and
// stops, leaving targets_ partial; run() never uses that because it returns early on a refusal.
ImportRun::ImportRun(Database& db, Kind kind, const SheetTable& sheet, const QList<MappingRow>& mapping)
    : db_(db), kind_(kind), sheet_(sheet) {
    const QString table = targetTable(kind);
    const schema::Table* t = tableNamed(table);
    const QStringList headers = sheet.headers();
    // A column must exist both in the schema model and in the live table, so a schema column
    // missing from this database is refused as well.
    const QStringList present = db.columns(table);
    for (const MappingRow& m : mapping) {
        if (!isMapped(m.header)) continue;
        const schema::Column* c = t ? t->column(m.column.trimmed()) : nullptr;
        if (!c || !present.contains(c->name, Qt::CaseInsensitive)) {
            refusal_ = QStringLiteral("目标字段“%1”在表 %2 中不存在，请改正字段映射。").arg(m.column, table);
            return;
        }
        const int col = headerColumn(headers, m.header);
        if (col < 0) {
            refusal_ = QStringLiteral("Excel 中没有列“%1”（%2），请改正字段映射。")
                           .arg(m.header.trimmed(), m.caption);
            return;
        }
        // Repeats are checked on the resolved schema name. Two rows naming the same column with
        // different case or surrounding blanks are therefore caught.
        bool repeated = false;
        for (const Target& other : targets_) repeated = repeated || other.column == c->name;
        if (repeated) {
            refusal_ = QStringLiteral("目标字段“%1”映射了两次，请改正字段映射。").arg(m.caption);
            return;
        }
        // Remembers where the code column falls in each converted row, for the duplicate checks.
        if (c->name.compare(uniqueCodeColumn(kind), Qt::CaseInsensitive) == 0)
            codeTarget_ = int(targets_.size());
        targets_ << Target{c->name, col, *c};
    }
}

QString ImportRun::refusal() const { return refusal_; }

// A sheet holding only its header row, or nothing, has zero data rows.
int ImportRun::rowCount() const { return std::max(0, sheet_.rowCount() - 1); }

// row is a sheet index, where 1 is the first data row. Cells missing at the end of a short row
// convert as empty, which means NULL. Values come in targets_ order, matching insertSql's column
// list.
bool ImportRun::convertRow(int row, QVariantList* values) const {
    values->clear();
    const QStringList& cells = sheet_.rows.at(row);
    QString why;
    for (const Target& t : targets_) {
        QVariant v;
        if (!convertFor(t.type, t.sheetColumn < cells.size() ? cells.at(t.sheetColumn) : QString(), &v, &why))
            return false;
        values->append(v);
    }
    return true;
}

// With targets Code and Name and rows=2, this yields "insert into <table> (Code, Name) values (?,
// ?), (?, ?)". The column names come from the schema model.
QString ImportRun::insertSql(int rows) const {
    QStringList names;
    for (const Target& t : targets_) names << t.column;
    QString one = QStringLiteral("(?");
    for (int i = 1; i < targets_.size(); ++i) one += QStringLiteral(", ?");
    one += QLatin1Char(')');
    QStringList all;
    for (int i = 0; i < rows; ++i) all << one;
    return QStringLiteral("insert into %1 (%2) values %3")
        .arg(targetTable(kind_), names.join(QStringLiteral(", ")), all.join(QStringLiteral(", ")));
}

// Writes rows with as few statements as the server takes well: PostgreSQL gets many rows per
// statement (one round trip), SQLite one row per statement (the driver looks every placeholder up by
// position, which grows with the square of their number). Prepared statements are kept for the run.
bool ImportRun::insertMany(const QList<QVariantList>& rows) {
    // Example: 12 targets give 30000/12 = 2500, clamped to 200 rows per statement; 300 targets
    // give 100; SQLite always gets 1.
    const int perStatement =
        db_.isSqlite() ? 1 : std::clamp(30000 / std::max(1, int(targets_.size())), 1, 200);
    for (int first = 0; first < rows.size(); first += perStatement) {
        const int n = std::min(perStatement, int(rows.size()) - first);
        // Statements are cached per row count, because the last group of a batch and filtered
        // chunks are shorter than perStatement.
        std::unique_ptr<QSqlQuery>& q = prepared_[n];
        if (!q) {
            q = std::make_unique<QSqlQuery>(db_.handle());
            if (!q->prepare(insertSql(n))) throw db_.statementError(q->lastError(), q->lastQuery());
        }
        for (int r = first; r < first + n; ++r)
            for (const QVariant& v : rows.at(r)) q->addBindValue(db_.dialect().bindValue(v));
        // If several statements ran, the rows of the earlier, successful ones stay inserted; the
        // caller's savepoint rollback is what removes them.
        if (!q->exec()) {
            // A refused row fails alone; a lost connection ends the run.
            const DbError e = db_.statementError(q->lastError(), q->lastQuery());
            if (e.isConnectionLost()) throw e;
            return false;
        }
    }
    return true;
}

bool ImportRun::insertOne(const QVariantList& values) { return insertMany({values}); }

// Writes converted rows inside the open transaction: all at once behind one savepoint, and when the
// database refuses that, row by row, each behind its own savepoint. Marks the rows written and
// returns their number.
int ImportRun::writeRows(const QList<QVariantList>& rows, QList<bool>* written) {
    // written is reset to all false first, so a caller sees false for every row if an exception
    // leaves early.
    written->fill(false, rows.size());
    if (rows.isEmpty()) return 0;
    db_.exec(QStringLiteral("savepoint qv_import"));
    if (insertMany(rows)) {
        db_.exec(QStringLiteral("release savepoint qv_import"));
        written->fill(true, rows.size());
        return int(rows.size());
    }
    // Rolling back to the savepoint discards any rows of the batch already inserted by earlier
    // statements, before each row is retried alone.
    db_.exec(QStringLiteral("rollback to savepoint qv_import"));
    db_.exec(QStringLiteral("release savepoint qv_import"));
    int n = 0;
    for (int i = 0; i < rows.size(); ++i) {
        db_.exec(QStringLiteral("savepoint qv_import"));
        if (insertOne(rows.at(i))) {
            (*written)[i] = true;
            ++n;
        } else {
            // A refused row's effects are undone. The savepoint is released in both cases, so each
            // retried row starts from a fresh one.
            db_.exec(QStringLiteral("rollback to savepoint qv_import"));
        }
        db_.exec(QStringLiteral("release savepoint qv_import"));
    }
    return n;
}

Outcome ImportRun::run(const std::function<void(int handled)>& progress) {
    Outcome out;
    // A refused import returns zero imported and zero failed without touching the database.
    if (!refusal_.isEmpty()) return out;
    // Data rows run from 1 to last inclusive, since row 0 holds the headers; a sheet of 501 rows
    // gives last = 500.
    const int last = rowCount();
    // Rows per statement: within the bound-parameter limits of both servers.
    // Rows behind one savepoint.
    const int perStatement = 200;
    // A row without a mapped code, or with a NULL code, yields an empty code and is never checked
    // for repeats.
    auto codeOf = [this](const QVariantList& values) {
        return codeTarget_ >= 0 && !values.at(codeTarget_).isNull() ? folded(values.at(codeTarget_))
                                                                    : QString();
    };
    QSet<QString> codesTaken;  // codes of this file already written, compared without case

    int row = 1;
    QElapsedTimer slice;
    // Each pass of this loop is one transaction. It stops taking chunks once kSliceMs has passed,
    // but a chunk already begun is finished, so a slice can run longer than kSliceMs.
    while (row <= last) {
        QList<QVariantList> attempted;  // the rows handed to the database in this transaction
        int refused = 0;                // rows refused before reaching the database
        int written = 0;
        slice.start();
        try {
            db_.begin();
            while (row <= last && slice.elapsed() < kSliceMs) {
                QList<QVariantList> chunk;
                QSet<QString> chunkCodes;
                // Example: with row = 1 and last = 450, the chunks cover rows 1–200, 201–400 and
                // 401–450, time permitting.
                for (const int end = std::min(last, row + perStatement - 1); row <= end; ++row) {
                    QVariantList values;
                    if (!convertRow(row, &values)) {
                        ++refused;
                        continue;
                    }
                    if (const QString code = codeOf(values); !code.isEmpty()) {
                        // codesTaken holds the codes written in earlier transactions and in
                        // earlier chunks of this one; chunkCodes holds the codes seen so far in
                        // this chunk.
                        if (codesTaken.contains(code) || chunkCodes.contains(code)) {
                            ++refused;
                            continue;
                        }
                        chunkCodes.insert(code);
                    }
                    chunk << values;
                }
                // A code the table already holds fails its row without troubling the database.
                const QSet<QString> stored = storedCodes(chunk);
                if (!stored.isEmpty()) {
                    QList<QVariantList> kept;
                    for (const QVariantList& values : std::as_const(chunk)) {
                        if (stored.contains(codeOf(values)))
                            ++refused;
                        else
                            kept << values;
                    }
                    chunk = kept;
                }
                // attempted holds only rows handed to writeRows, so rows refused beforehand are
                // not retried after a failed commit.
                attempted += chunk;
                QList<bool> ok;
                written += writeRows(chunk, &ok);
                for (int i = 0; i < chunk.size(); ++i)
                    if (ok.at(i)) codesTaken.insert(codeOf(chunk.at(i)));
            }
            if (beforeCommit) beforeCommit(db_);
            db_.commit();
        } catch (const DbError& e) {
            // The transaction is lost as a whole: its rows are written again, each on its own. Not
            // when the connection is: the slices committed before stay, the rest is not written.
            db_.rollback();
            if (e.isConnectionLost()) throw;
            // The codes of the lost transaction are released so their rows can claim them again
            // during the retry. No attempted row can hold a code taken before this transaction,
            // because such rows were refused.
            for (const QVariantList& values : std::as_const(attempted)) codesTaken.remove(codeOf(values));
            written = 0;
            // Retry: each row gets its own transaction. Attempted rows already carry distinct
            // codes, so only the database's own checks can refuse them here.
            for (const QVariantList& values : std::as_const(attempted)) {
                bool ok = false;
                try {
                    db_.begin();
                    ok = insertOne(values);
                    if (ok)
                        db_.commit();
                    else
                        db_.rollback();
                } catch (const DbError& e) {
                    db_.rollback();
                    if (e.isConnectionLost()) throw;
                    ok = false;
                }
                if (ok) {
                    ++written;
                    codesTaken.insert(codeOf(values));
                }
            }
        }
        // failed counts conversion and code refusals plus attempted rows not written. Example: 200
        // rows with 3 unconvertible and 2 refused by the database give imported 195 and failed 3 +
        // 197 − 195 = 5.
        out.imported += written;
        out.failed += refused + int(attempted.size()) - written;
        // row - 1 is the last sheet row handled, which equals the number of data rows handled.
        if (progress) progress(row - 1);
    }
    return out;
}

// The codes among these rows that the table already holds (compared as the table compares them),
// folded for comparison.
QSet<QString> ImportRun::storedCodes(const QList<QVariantList>& rows) const {
    QSet<QString> found;
    // Without a mapped code column, nothing is queried.
    if (codeTarget_ < 0) return found;
    QVariantList codes;
    for (const QVariantList& values : rows)
        if (!values.at(codeTarget_).isNull()) codes << values.at(codeTarget_);
    if (codes.isEmpty()) return found;
    const QString column = targets_.at(codeTarget_).column;
    QSqlQuery q(db_.handle());
    q.setForwardOnly(true);
    // One placeholder per non-null code, so three codes give "?,?,?".
    const QString marks = QStringLiteral("?,").repeated(int(codes.size())).chopped(1);
    // The server compares the codes by its own rules. The returned codes are folded so that run()
    // can match them against codeOf.
    if (!q.prepare(
            QStringLiteral("select %1 from %2 where %1 in (%3)").arg(column, targetTable(kind_), marks)))
        throw db_.statementError(q.lastError(), q.lastQuery());
    for (const QVariant& c : std::as_const(codes)) q.addBindValue(c);
    if (!q.exec()) throw db_.statementError(q.lastError(), q.lastQuery());
    while (q.next()) found.insert(folded(q.value(0)));
    return found;
}

}  // namespace qv::import
