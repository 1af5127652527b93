/*
 * Builds a database from the schema model. createObjects runs the driver's create statements in
 * order, and loadInitialContent inserts the rows of the data files kept among the application's
 * resources. install calls the two in that order inside a Transaction that is committed only when
 * both returned. createSqliteFile runs install against a temporary SQLite file and moves that file
 * to the requested path only afterwards. The name helpers read tables() and views() so that
 * describeTo can hand a connection the schema's column spellings and row keys.
 */
#include "Schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include "DataFile.h"
#include "Database.h"
#include "DbError.h"
#include "SchemaModel.h"
#include "Transaction.h"

namespace qv::schema {

namespace {

// A Qt resource path, so the data files come from the application's resources rather than from
// disk.
const QString kDataDir = QStringLiteral(":/schema/data");

// Inserts the rows of one data file with one prepared statement, every value bound.
void loadFile(Database& db, const DataFile& file) {
    const Table* table = findTable(file.table);
    if (!table)
        throw DbError(QStringLiteral("初始数据文件 %1 指向不存在的表 %2").arg(file.fileName, file.table));
    // Every header name is checked against the table before any row is touched, so a wrong header
    // throws even for a file without rows. The statement uses the schema's spelling c->name and
    // positional placeholders. For example, header id,name on Dict_zw gives: insert into Dict_zw
    // (id, name) values (:c0, :c1).
    QList<const Column*> cols;
    QStringList names, placeholders;
    for (int i = 0; i < file.header.size(); ++i) {
        const Column* c = table->column(file.header.at(i));
        if (!c)
            throw DbError(QStringLiteral("初始数据文件 %1 的列 %2 不在表 %3 中")
                              .arg(file.fileName, file.header.at(i), table->name));
        cols << c;
        names << c->name;
        placeholders << QStringLiteral(":c%1").arg(i);
    }
    if (file.rows.isEmpty()) return;

    const QString sql =
        QStringLiteral("insert into %1 (%2) values (%3)")
            .arg(table->name, names.join(QStringLiteral(", ")), placeholders.join(QStringLiteral(", ")));
    QSqlQuery q(db.handle());
    if (!q.prepare(sql)) throw DbError(q.lastError(), sql);
    // The statement is prepared once and run again for each row. A row's i-th value is bound to
    // the i-th header column.
    for (const DataFile::Row& row : file.rows) {
        for (int i = 0; i < row.values.size(); ++i) {
            // A missing value (nullopt) is bound as a null string-typed QVariant, which the driver
            // writes as NULL. So is an empty value in a non-text column.
            const std::optional<QString>& v = row.values.at(i);
            const bool textual =
                cols.at(i)->type == ColumnType::Text || cols.at(i)->type == ColumnType::LongText;
            // An empty field means the empty string; for numbers and dates it can only mean "no value".
            if (!v || (!textual && v->isEmpty()))
                q.bindValue(placeholders.at(i), QVariant(QMetaType::fromType<QString>()));
            else
                q.bindValue(placeholders.at(i), *v);
        }
        // One failing row stops the whole load. The error adds the file name and the row's line
        // after the SQL.
        if (!q.exec())
            throw DbError(q.lastError(), sql + QStringLiteral("\n-- %1:%2").arg(file.fileName).arg(row.line));
    }

    // Identity values given explicitly: move the counter past them. SQLite does so by itself.
    const Column* id = table->identity();
    // This runs only on PostgreSQL, and only when the file supplied the identity column itself.
    // setval(..., max+1, false) makes the next generated value max+1: with ids 1 to 16 loaded the
    // next insert gets 17, and an empty table gives 1. Names are lower-cased for
    // pg_get_serial_sequence because PostgreSQL folds unquoted identifiers to lower case.
    if (id && db.driver() == Driver::Postgres && cols.contains(id)) {
        db.exec(QStringLiteral(
                    "select setval(pg_get_serial_sequence('%1', '%2'), coalesce(max(%3), 0) + 1, false) "
                    "from %4")
                    .arg(table->name.toLower(), id->name.toLower(), id->name, table->name));
    }
}

}  // namespace

void createObjects(Database& db) {
    Transaction t(db);
    for (const QString& stmt : createStatements(db.driver())) db.exec(stmt);
    t.commit();
}

void loadInitialContent(Database& db) {
    Transaction t(db);
    // Files load in plain string order of their names, so the names decide which tables are filled
    // first.
    QStringList files = QDir(kDataDir).entryList(QDir::Files, QDir::Name);
    files.sort();
    for (const QString& name : files) {
        bool applies = false;
        // dataFileTable yields the target table and reports whether the file applies to this
        // driver. A file with no table, or one meant for another driver, is skipped.
        if (dataFileTable(name, db.driver(), &applies).isEmpty() || !applies) continue;
        QFile f(kDataDir + QLatin1Char('/') + name);
        if (!f.open(QIODevice::ReadOnly)) throw DbError(QStringLiteral("无法读取初始数据文件 %1").arg(name));
        loadFile(db, parseDataFile(name, QString::fromUtf8(f.readAll())));
    }
    t.commit();
}

void install(Database& db) {
    Transaction t(db);
    createObjects(db);
    loadInitialContent(db);
    t.commit();
}

void createSqliteFile(const QString& path) {
    const QFileInfo target(path);
    if (target.exists() && !target.isFile()) throw DbError(QStringLiteral("%1 不是文件").arg(path));
    if (!target.dir().exists() && !QDir().mkpath(target.absolutePath()))
        throw DbError(QStringLiteral("无法创建目录 %1").arg(target.absolutePath()));

    // The temporary file sits beside the target, with eight characters of a fresh UUID appended
    // (e.g. crm.db.init-1a2b3c4d). A half-built database therefore never carries the target's
    // name.
    const QString temp = path + QStringLiteral(".init-") + QUuid::createUuid().toString(QUuid::Id128).left(8);
    {
        QFile f(temp);
        if (!f.open(QIODevice::WriteOnly))
            throw DbError(QStringLiteral("无法创建文件 %1：%2").arg(temp, f.errorString()));
    }
    try {
        Database db(QStringLiteral("qv_schema_create"));
        ConnectionSettings s;
        s.driver = Driver::Sqlite;
        s.database = temp;
        QString error;
        if (!db.open(s, &error)) throw DbError(QStringLiteral("无法打开 %1：%2").arg(temp, error));
        install(db);
        // Leave a single self-contained file behind, without a write-ahead log beside it.
        db.exec(QStringLiteral("pragma wal_checkpoint(truncate)"));
        db.exec(QStringLiteral("pragma journal_mode=delete"));
        db.close();
    } catch (...) {
        removeSqliteFiles(temp);
        throw;
    }
    // The old database is removed only now that the new one is complete. If that removal fails,
    // the temporary file goes too.
    if (target.exists() && !removeSqliteFiles(path)) {
        removeSqliteFiles(temp);
        throw DbError(QStringLiteral("无法删除原有的数据库文件 %1").arg(path));
    }
    if (!QFile::rename(temp, path)) {
        removeSqliteFiles(temp);
        throw DbError(QStringLiteral("无法把新数据库移到 %1").arg(path));
    }
}

QStringList tableNames() {
    QStringList out;
    for (const Table& t : tables()) out << t.name;
    return out;
}

QStringList viewNames() {
    QStringList out;
    for (const View& v : views()) out << v.name;
    return out;
}

// A table's key is its identity column and a view's key is its declared key. Views without a key
// are left out.
QHash<QString, QString> rowKeys() {
    QHash<QString, QString> out;
    for (const Table& t : tables())
        if (const Column* id = t.identity()) out.insert(t.name, id->name);
    for (const View& v : views())
        if (!v.key.isEmpty()) out.insert(v.name, v.key);
    return out;
}

void describeTo(Database& db) {
    db.setCanonicalNames(columnNames());
    db.setRowKeys(rowKeys());
}

QStringList columnNames() {
    // One spelling per name: the first one met, tables before views, so that the tables' own spelling wins.
    QStringList out;
    QSet<QString> seen;
    auto add = [&](const QString& n) {
        // Names are compared in lower case. For example, T_price's custcode is dropped because
        // custom's CustCode came first.
        if (!seen.contains(n.toLower())) {
            seen.insert(n.toLower());
            out << n;
        }
    };
    for (const Table& t : tables())
        for (const Column& c : t.columns) add(c.name);
    for (const View& v : views())
        for (const ViewColumn& c : v.columns) add(c.name);
    return out;
}

}  // namespace qv::schema
