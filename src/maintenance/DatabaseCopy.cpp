/*
 * Supplies the shared steps that backup and restore combine: creating the schema's tables, copying
 * rows, then adding indexes, views and identity positions, and checking the result by row counts.
 * Rows move either inside one SQLite connection with an attached database (copyAttached) or
 * between two connections (copyRows). copyRows reads each table forward-only, adjusts values
 * through carried, and passes them to a RowSink chosen by the target's driver; a sink's count is
 * final only after finish. ReadOnlyFile registers a Qt connection under a unique name and removes
 * it again in its destructor.
 */
#include "DatabaseCopy.h"

#include <QFile>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "BulkInsert.h"
#include "Money.h"
#include "SchemaModel.h"

namespace qv::backup::copy {

namespace {

QStringList columnNames(const schema::Table& t) {
    QStringList out;
    for (const schema::Column& c : t.columns) out << c.name;
    return out;
}

// With a prefix the table is read from an attached database: table T with columns A and B and
// prefix "src" gives "select A, B from src.T".
QString selectAll(const schema::Table& t, const QString& prefix = QString()) {
    return QStringLiteral("select %1 from %2%3")
        .arg(columnNames(t).join(QStringLiteral(", ")),
             prefix.isEmpty() ? QString() : prefix + QLatin1Char('.'), t.name);
}

// A value read from `from` as `to` should receive it. SQLite keeps money as a binary fraction: it goes to
// PostgreSQL's numeric as its exact four-place text, not as the double's seventeen digits.
QVariant carried(const QVariant& v, const schema::Column& c, Driver from, Driver to) {
    // A null stays null for every column type. Only money read from SQLite and written to
    // PostgreSQL is rewritten; every other value passes through unchanged.
    if (v.isNull()) return v;
    if (c.type == schema::ColumnType::Money && from == Driver::Sqlite && to == Driver::Postgres)
        return Money::fromVariant(v).toString(4);
    return v;
}

// Where copied rows go.
class RowSink {
public:
    // Contract used by copyRows: add for each row, then finish once after the last row, then rows.
    virtual ~RowSink() = default;
    virtual void add(const std::vector<QVariant>& row) = 0;
    virtual void finish() = 0;
    virtual qint64 rows() const = 0;
};

// SQLite: one prepared INSERT per row, which costs no round trip there.
class InsertSink : public RowSink {
public:
    InsertSink(Database& db, const schema::Table& t)
        : ins_(db, t.name, columnNames(t), BulkInserter::defaultRowsPerStatement(db, int(t.columns.size()))) {
    }
    void add(const std::vector<QVariant>& row) override { ins_.add(row); }
    void finish() override { ins_.finish(); }
    qint64 rows() const override { return ins_.rowCount(); }

private:
    BulkInserter ins_;
};

// PostgreSQL: thousands of rows per statement, each column sent as one array that the server unpacks
// (insert ... select from unnest(...)): far less for the server to parse than a VALUES list of single
// values, and one round trip per batch.
class ArraySink : public RowSink {
public:
    static constexpr int kRowsPerBatch = 5000;

    // elements_ keeps one growing array text per column. sql_ is built once per table: for Integer
    // column A and Text column B it is "insert into T (A, B) select * from unnest(cast(:a0 as
    // integer[]), cast(:a1 as citext[]))", and unnest pairs the arrays element by element into
    // rows.
    ArraySink(Database& db, const schema::Table& t) : db_(db), elements_(size_t(t.columns.size())) {
        QStringList arrays;
        for (int i = 0; i < t.columns.size(); ++i)
            arrays << QStringLiteral("cast(:a%1 as %2[])").arg(i).arg(arrayType(t.columns.at(i).type));
        sql_ = QStringLiteral("insert into %1 (%2) select * from unnest(%3)")
                   .arg(t.name, columnNames(t).join(QStringLiteral(", ")), arrays.join(QStringLiteral(", ")));
    }
    // `row` must have one value per table column, because it indexes elements_ by position. The
    // comma goes before every element except a batch's first, and reaching kRowsPerBatch rows
    // sends the batch at once.
    void add(const std::vector<QVariant>& row) override {
        for (size_t i = 0; i < row.size(); ++i) {
            QString& e = elements_[i];
            if (pending_) e += QLatin1Char(',');
            e += element(db_.dialect().bindValue(row[i]));
        }
        if (++pending_ == kRowsPerBatch) flush();
    }
    void finish() override { flush(); }
    qint64 rows() const override { return rows_; }

private:
    // The array type must take the element texts that element writes; the final "text" is reached
    // only for a value outside the listed cases.
    static QString arrayType(schema::ColumnType type) {
        using T = schema::ColumnType;
        switch (type) {
            case T::Identity:
            case T::Integer:
            case T::Boolean:
                return QStringLiteral("integer");
            case T::Float:
                return QStringLiteral("double precision");
            case T::Number:
            case T::Money:
                return QStringLiteral("numeric");
            case T::DateTime:
            case T::Date:
                return QStringLiteral("timestamp");
            case T::Text:
            case T::LongText:
                return QStringLiteral("citext");
        }
        return QStringLiteral("text");
    }
    // One element of an array's text form: NULL, or the value quoted with its quotes and backslashes escaped.
    static QString element(const QVariant& v) {
        if (v.isNull()) return QStringLiteral("NULL");
        QString text;
        switch (v.typeId()) {
            case QMetaType::Double:
                text = QString::number(v.toDouble(), 'g', 17);
                break;
            case QMetaType::Float:
                text = QString::number(double(v.toFloat()), 'g', 9);
                break;
            default:
                text = v.toString();
        }
        text.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
        text.replace(QLatin1Char('"'), QLatin1String("\\\""));
        return QLatin1Char('"') + text + QLatin1Char('"');
    }
    // Each column is sent as one brace-wrapped array such as {"1","2"} under the name a0, a1 and
    // so on. With nothing pending no statement runs, so an empty table costs none. rows_ grows
    // only after the statement succeeds.
    void flush() {
        if (pending_ == 0) return;
        Params p;
        for (size_t i = 0; i < elements_.size(); ++i) {
            p.insert(QStringLiteral("a%1").arg(i),
                     QString(QLatin1Char('{') + elements_[i] + QLatin1Char('}')));
            elements_[i].clear();
        }
        db_.exec(sql_, p);
        rows_ += pending_;
        pending_ = 0;
    }

    Database& db_;
    std::vector<QString> elements_;
    QString sql_;
    int pending_ = 0;
    qint64 rows_ = 0;
};

// The select that reads a table for copying. PostgreSQL hands dates over as text in the form SQLite
// keeps them, which spares a conversion into and out of QDateTime for every value.
QString sourceSelect(const schema::Table& t, Driver from) {
    // The format keeps whole seconds only; any fraction of a second and any time zone are not
    // carried.
    if (from != Driver::Postgres) return selectAll(t);
    QStringList cols;
    for (const schema::Column& c : t.columns) {
        if (c.type == schema::ColumnType::DateTime || c.type == schema::ColumnType::Date)
            cols << QStringLiteral("to_char(%1, 'YYYY-MM-DD HH24:MI:SS') as %1").arg(c.name);
        else
            cols << c.name;
    }
    return QStringLiteral("select %1 from %2").arg(cols.join(QStringLiteral(", ")), t.name);
}

}  // namespace

void createTables(Database& target) {
    // ArraySink casts text columns to citext[], so the extension must exist before any table or
    // insert on PostgreSQL.
    if (target.driver() == Driver::Postgres)
        target.exec(QStringLiteral("create extension if not exists citext"));
    for (const schema::Table& t : schema::tables())
        target.exec(schema::createTableStatement(t, target.driver()));
}

void createIndexesAndViews(Database& target) {
    for (const schema::Index& i : schema::indexes()) target.exec(schema::createIndexStatement(i));
    for (const schema::View& v : schema::views())
        target.exec(schema::createViewStatement(v, target.driver()));
}

QStringList missingTables(const QSqlDatabase& db) {
    QSet<QString> present;
    // Names are compared in lower case, so a table the server reports in a different case still
    // counts as present.
    for (const QString& t : db.tables(QSql::Tables)) present.insert(t.toLower());
    QStringList out;
    for (const schema::Table& t : schema::tables())
        if (!present.contains(t.name.toLower())) out << t.name;
    return out;
}

RowCounts copyRows(const QSqlDatabase& source, Driver from, Database& target, const Progress& progress) {
    RowCounts counts;
    for (const schema::Table& t : schema::tables()) {
        const QStringList cols = columnNames(t);
        // Streamed row by row: a large table is never held in memory as a whole.
        QSqlQuery q(source);
        // Forward-only lets the driver drop each row once read. High precision makes numeric
        // values arrive as text rather than doubles, so their digits survive.
        q.setForwardOnly(true);
        q.setNumericalPrecisionPolicy(QSql::HighPrecision);
        const QString sql = sourceSelect(t, from);
        if (!q.exec(sql)) throw DbError(q.lastError(), sql);
        std::unique_ptr<RowSink> sink;
        if (target.driver() == Driver::Postgres)
            sink = std::make_unique<ArraySink>(target, t);
        else
            sink = std::make_unique<InsertSink>(target, t);
        // One row buffer is reused for every row of the table; add receives it by reference.
        std::vector<QVariant> row(size_t(cols.size()));
        while (q.next()) {
            for (int i = 0; i < cols.size(); ++i)
                row[size_t(i)] = carried(q.value(i), t.columns.at(i), from, target.driver());
            sink->add(row);
        }
        // next() also returns false on a read error, so the error is checked before the table is
        // taken as complete.
        if (q.lastError().isValid()) throw DbError(q.lastError(), sql);
        sink->finish();
        counts.insert(t.name, sink->rows());
        if (progress) progress(QStringLiteral("%1: %2 rows").arg(t.name).arg(sink->rows()));
    }
    return counts;
}

RowCounts copyAttached(Database& target, const QString& alias, const Progress& progress) {
    RowCounts counts;
    for (const schema::Table& t : schema::tables()) {
        const QString cols = columnNames(t).join(QStringLiteral(", "));
        // The "main." prefix picks the new file's table, because the attached database has tables
        // of the same names. With alias "src": "insert into main.T (A, B) select A, B from src.T".
        // The count is whatever execute returns.
        const qint64 n = target.execute(
            QStringLiteral("insert into main.%1 (%2) %3").arg(t.name, cols, selectAll(t, alias)));
        counts.insert(t.name, n);
        if (progress) progress(QStringLiteral("%1: %2 rows").arg(t.name).arg(n));
    }
    return counts;
}

void moveIdentitiesPastKeys(Database& target) {
    if (target.driver() != Driver::Postgres) return;
    for (const schema::Table& t : schema::tables()) {
        const schema::Column* id = t.identity();
        if (!id) continue;
        // Calling setval with false makes the sequence hand out exactly the value given next: a
        // highest key of 41 gives 42, and an empty table gives 1. The sequence lookup takes
        // lower-case names, matching how the server stores unquoted identifiers.
        target.exec(
            QStringLiteral("select setval(pg_get_serial_sequence('%1', '%2'), coalesce(max(%3), 0) + 1, "
                           "false) from %4")
                .arg(t.name.toLower(), id->name.toLower(), id->name, t.name));
    }
}

RowCounts rowCounts(const QSqlDatabase& db) {
    RowCounts counts;
    for (const schema::Table& t : schema::tables()) {
        QSqlQuery q(db);
        const QString sql = QStringLiteral("select count(*) from %1").arg(t.name);
        // A failed statement and a missing result row both end in DbError.
        if (!q.exec(sql) || !q.next()) throw DbError(q.lastError(), sql);
        counts.insert(t.name, q.value(0).toLongLong());
    }
    return counts;
}

ReadOnlyFile::ReadOnlyFile(const QString& path)
    : name_(QStringLiteral("qv_readonly_%1").arg(QUuid::createUuid().toString(QUuid::Id128))) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
    db.setDatabaseName(path);
    // Waits up to 10000 ms for another program's lock instead of failing at once.
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=10000"));
    QSqlQuery check(db);
    // Opening succeeds on any file; the first read tells whether it is a database.
    if (!db.open() || !check.exec(QStringLiteral("select count(*) from sqlite_master"))) {
        const QSqlError e = db.isOpen() ? check.lastError() : db.lastError();
        // The query and the database handle are released before removeDatabase, because Qt
        // requires that no query is left on a connection it removes.
        check = QSqlQuery();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name_);
        throw DbError(QStringLiteral("%1 不是可以读取的数据库文件: %2")
                          .arg(path, e.databaseText().isEmpty() ? e.driverText() : e.databaseText()));
    }
}

ReadOnlyFile::~ReadOnlyFile() {
    {
        // The scope ends this copy of the handle before removeDatabase; passing false avoids
        // reopening the connection.
        QSqlDatabase db = QSqlDatabase::database(name_, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(name_);
}

QSqlDatabase ReadOnlyFile::handle() const { return QSqlDatabase::database(name_, false); }

void verifyCounts(const RowCounts& expected, const RowCounts& found) {
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        // A table absent from `found` reads as -1 and so differs from any real count; tables
        // present only in `found` are not checked.
        const qint64 got = found.value(it.key(), -1);
        if (got != it.value())
            throw DbError(
                QStringLiteral("表 %1 应有 %2 行，实际为 %3 行").arg(it.key()).arg(it.value()).arg(got));
    }
}

void beginBulkSqlite(Database& target) {
    target.exec(QStringLiteral("pragma journal_mode=off"));
    target.exec(QStringLiteral("pragma synchronous=off"));
    // Building the indexes sorts whole tables: a larger page cache keeps those sorts in memory.
    target.exec(QStringLiteral("pragma cache_size=-131072"));
}

void finishSqliteFile(Database& target) {
    // Turns the rollback journal back on, replacing the "off" set by beginBulkSqlite.
    target.exec(QStringLiteral("pragma journal_mode=delete"));
    target.close();
}

bool replaceFile(const QString& from, const QString& to, QString* error) {
    // rename(2) replaces the target in one step: there is never a moment without a complete file.
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0) return true;
    // errno is read right after the failed rename, before anything else can overwrite it.
    if (error) *error = QString::fromLocal8Bit(std::strerror(errno));
    return false;
}

QString temporaryNameFor(const QString& path, const QString& purpose) {
    // For "/data/qv.db" and "part" this gives "/data/qv.db.part-" followed by the first 8 hex
    // digits of a new UUID.
    return path + QLatin1Char('.') + purpose + QLatin1Char('-') +
           QUuid::createUuid().toString(QUuid::Id128).left(8);
}

}  // namespace qv::backup::copy
