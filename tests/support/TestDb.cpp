/*
 * Hands out throw-away databases to tests: SQLite files under one process-wide temporary folder,
 * or PostgreSQL databases made through a single maintenance connection. fresh() and empty() first
 * call caseDatabase(). It tells a test case from initTestCase and, when the case changes, removes
 * the previous case's databases. Each new database is then recorded as per-case, removed by
 * endCase(), or as suite-wide. Suite-wide ones last until the PgServer is destroyed or, for
 * SQLite, until the static QTemporaryDir removes its folder. Both back ends install the schema
 * into a template once and copy it, so each fresh database costs a file copy or a clone rather
 * than a schema install.
 */
#include "TestDb.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <memory>

#include "Schema.h"

namespace qv::test {

namespace {

// Every PostgreSQL connection, maintenance or test, uses the same keyword string from the
// environment and differs only in the database name.
ConnectionSettings pgSettings(const QString& database) {
    return ConnectionSettings::fromKeywords(qEnvironmentVariable("QUORVAN_TEST_PG"), database);
}

// The maintenance connection that creates and drops the test databases of this process.
class PgServer {
public:
    // It connects to the "postgres" database so that it can create and drop the others; failing is
    // fatal because no PostgreSQL test could run. The prefix puts the pid in the second '_' field,
    // where dropLeftovers() of a later process reads it back. It adds six UUID characters so two
    // processes that reuse a pid still get different names; pid 4711 gives names such as
    // qvt_4711_ab12cd_3.
    PgServer() : db_(QStringLiteral("qv_test_admin")) {
        QString err;
        if (!db_.open(pgSettings(QStringLiteral("postgres")), &err))
            qFatal("cannot reach the test PostgreSQL server: %s", qPrintable(err));
        prefix_ = QStringLiteral("qvt_%1_%2")
                      .arg(QCoreApplication::applicationPid())
                      .arg(QUuid::createUuid().toString(QUuid::Id128).left(6));
        dropLeftovers();
    }
    // Removes everything this process made: the open case's databases, then the suite's, then the
    // template.
    ~PgServer() {
        endCase();
        for (const QString& name : std::as_const(suite_)) drop(name);
        if (!templ_.isEmpty()) drop(templ_);
    }
    void endCase() {
        for (const QString& name : std::as_const(created_)) drop(name);
        created_.clear();
    }
    // The template is built lazily on the first request for content and reused by every later
    // clone. Its installing connection is closed before returning because PostgreSQL refuses to
    // copy a template database that has other sessions.
    QString templateDb() {
        if (templ_.isEmpty()) {
            templ_ = prefix_ + QStringLiteral("_tpl");
            create(templ_, QString());
            Database db(QStringLiteral("qv_test_tpl"));
            QString err;
            if (!db.open(pgSettings(templ_), &err)) qFatal("template: %s", qPrintable(err));
            schema::install(db);
            db.close();
        }
        return templ_;
    }
    QString newDb(bool withContent, bool forCase) {
        // counter_ only grows, so each call gets a new name even after earlier ones were dropped;
        // forCase picks the list that decides whether endCase() or the destructor drops it.
        const QString name = prefix_ + QStringLiteral("_%1").arg(++counter_);
        create(name, withContent ? templateDb() : QString());
        (forCase ? created_ : suite_) << name;
        return name;
    }

private:
    // Databases of test processes of this machine that ended without removing them (a crash).
    void dropLeftovers() {
        QSqlQuery q =
            db_.exec(QStringLiteral("select datname from pg_database where datname like 'qvt\\_%'"));
        QStringList stale;
        while (q.next()) {
            const QString name = q.value(0).toString();
            bool ok = false;
            // Names whose second field is not a number are skipped.
            const qint64 pid = name.section(QLatin1Char('_'), 1, 1).toLongLong(&ok);
            // Signal 0 only probes the process. Only ESRCH (no such process) marks the database as
            // stale; a permission error or a live process keeps it.
            if (ok && pid > 0 && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH) stale << name;
        }
        // The result set is released before the drops run on this same connection.
        q.finish();
        for (const QString& name : stale) drop(name);
    }
    void create(const QString& name, const QString& from) {
        QString sql = QStringLiteral("create database %1").arg(name);
        if (!from.isEmpty()) sql += QStringLiteral(" template %1").arg(from);
        // Unlike drop(), this does not catch errors, so a failed create reaches the caller.
        db_.exec(sql);
    }
    void drop(const QString& name) {
        try {
            // "with (force)" ends sessions still connected, so a test that left a connection open
            // does not block the drop. Errors are swallowed so the remaining names are still
            // dropped.
            db_.exec(QStringLiteral("drop database if exists %1 with (force)").arg(name));
        } catch (const DbError&) {
        }
    }
    Database db_;
    QString prefix_, templ_;
    QStringList created_, suite_;
    int counter_ = 0;
};

// Stays null in a SQLite run, so TestDb::endCase() never connects to a server there.
PgServer* server = nullptr;

// The databases are dropped while the application object still exists (its drivers are still loaded),
// not by a static destructor after it has gone.
PgServer& pgServer() {
    if (!server) {
        server = new PgServer;
        qAddPostRoutine([] {
            delete server;
            server = nullptr;
        });
    }
    return *server;
}

QTemporaryDir& tempFolder() {
    // Created on first use and kept until static destruction; QTemporaryDir removes the folder
    // with every suite file still in it.
    static QTemporaryDir dir;
    return dir;
}

QString sqliteTemplate() {
    // Built once per process. The schema is installed into an empty file, and a truncating WAL
    // checkpoint moves everything into template.db itself, so a plain copy of that one file is
    // complete without a -wal companion.
    static QString path;
    if (path.isEmpty()) {
        path = QDir(tempFolder().path()).filePath(QStringLiteral("template.db"));
        {
            QFile f(path);
            f.open(QIODevice::WriteOnly);
        }
        Database db(QStringLiteral("qv_test_tpl"));
        ConnectionSettings s;
        s.database = path;
        QString err;
        if (!db.open(s, &err)) qFatal("template: %s", qPrintable(err));
        schema::install(db);
        db.exec(QStringLiteral("pragma wal_checkpoint(truncate)"));
        db.close();
    }
    return path;
}

int sqliteCounter = 0;
QStringList sqliteFiles;  // made since the last endCase()

// The case that asked for the databases not yet removed; a database asked for by another case first
// removes them (for tests that do not call endCase() themselves).
QByteArray pendingCase;

// Joins the function and the data tag with '/', for example "namesStartingWith/limit"; null
// pointers become empty, so outside any test function the result is "/".
QByteArray currentCase() {
    const char* f = QTest::currentTestFunction();
    const char* tag = QTest::currentDataTag();
    return QByteArray(f ? f : "") + '/' + QByteArray(tag ? tag : "");
}

// True when a test case asks (not the suite's own set-up, whose databases live as long as the process).
bool caseDatabase() {
    const char* f = QTest::currentTestFunction();
    if (!f || qstrcmp(f, "initTestCase") == 0) return false;
    const QByteArray now = currentCase();
    // A new function, or a new data row of the same one, first drops the previous row's databases.
    if (now != pendingCase) TestDb::endCase();
    pendingCase = now;
    return true;
}

}  // namespace

bool TestDb::usingPostgres() { return !qEnvironmentVariableIsEmpty("QUORVAN_TEST_PG"); }

QString TestDb::tempDir() { return tempFolder().path(); }

// The -wal and -shm companions are removed as well, since SQLite can leave them beside a file it
// used in WAL mode.
void TestDb::endCase() {
    if (server) server->endCase();
    for (const QString& f : std::as_const(sqliteFiles)) {
        QFile::remove(f);
        QFile::remove(f + QStringLiteral("-wal"));
        QFile::remove(f + QStringLiteral("-shm"));
    }
    sqliteFiles.clear();
    pendingCase.clear();
}

ConnectionSettings TestDb::fresh() {
    const bool forCase = caseDatabase();
    if (usingPostgres()) return pgSettings(pgServer().newDb(true, forCase));
    // Removing any file of that name first lets QFile::copy succeed, as it does not overwrite an
    // existing target.
    const QString path = QDir(tempDir()).filePath(QStringLiteral("test%1.db").arg(++sqliteCounter));
    QFile::remove(path);
    if (!QFile::copy(sqliteTemplate(), path)) qFatal("cannot copy the template database");
    // The copy gets owner read and write permission whatever the template file had.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    if (forCase) sqliteFiles << path;
    ConnectionSettings s;
    s.database = path;
    return s;
}

ConnectionSettings TestDb::empty() {
    const bool forCase = caseDatabase();
    if (usingPostgres()) return pgSettings(pgServer().newDb(false, forCase));
    const QString path = QDir(tempDir()).filePath(QStringLiteral("empty%1.db").arg(++sqliteCounter));
    QFile::remove(path);
    QFile f(path);
    // A zero-length file, which SQLite opens as a database with nothing in it.
    f.open(QIODevice::WriteOnly);
    if (forCase) sqliteFiles << path;
    ConnectionSettings s;
    s.database = path;
    return s;
}

bool TestDb::openFresh(Database& db) {
    QString err;
    if (!db.open(fresh(), &err)) {
        qWarning("cannot open a fresh test database: %s", qPrintable(err));
        return false;
    }
    schema::describeTo(db);
    return true;
}

ConnectionSettings TestDb::unreachable() {
    if (usingPostgres()) {
        ConnectionSettings s = pgSettings(QStringLiteral("postgres"));
        // Port 1 on the loopback address, with a two-second connect timeout so the failing attempt
        // ends quickly.
        s.server = QStringLiteral("127.0.0.1:1");
        s.connectTimeoutSeconds = 2;
        return s;
    }
    ConnectionSettings s;
    // Nothing in this code creates a file of this name in the folder.
    s.database = QDir(tempDir()).filePath(QStringLiteral("no-such-file.db"));
    return s;
}

QStringList TestDb::everyRow(const Database& db) {
    // Tables and lines are both sorted, so the result does not depend on storage order. Cells go
    // through toString, so a null and an empty text give the same line.
    QStringList tables = db.handle().tables(QSql::Tables);
    std::sort(tables.begin(), tables.end());
    QStringList out;
    for (const QString& t : tables) {
        QSqlQuery q = db.exec(QStringLiteral("select * from %1").arg(t));
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < q.record().count(); ++i) cells << q.value(i).toString();
            out << t + QLatin1Char('\x1f') + cells.join(QLatin1Char('\x1f'));
        }
    }
    out.sort();
    return out;
}

}  // namespace qv::test
