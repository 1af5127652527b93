// Backup and restore of the whole database: the file replaces an older one only when complete, a backup
// is taken while the program still reads a list, and a restore onto either server gives the same rows.
#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <QTextStream>

#include "AdminCommand.h"
#include "BulkInsert.h"
#include "DatabaseBackup.h"
#include "DatabaseRestore.h"
#include "Dataset.h"
#include "Money.h"
#include "Schema.h"
#include "TestDb.h"
#include "Transaction.h"

using namespace qv;
using namespace qv::backup;
using qv::test::TestDb;

namespace {

// Each tempPath call bumps this counter, so paths never repeat within a run; the first call with
// stem backups gives 1-backups.
int fileCounter = 0;

QString tempPath(const QString& stem) {
    return QDir(TestDb::tempDir()).filePath(QStringLiteral("%1-%2").arg(++fileCounter).arg(stem));
}

// Customers, a bill with dates and money that a careless copy would bend: four decimal places, a large
// amount, a date with a time of day, and keys with a gap (a deleted customer).
void addFixture(Database& db) {
    // The whole fixture is written in one transaction, committed only after every row is in.
    Transaction t(db);
    BulkInserter cust(db, QStringLiteral("custom"), {"CustID", "CustCode", "Company", "Adddate", "F_User"});
    // CustID is i*3, giving keys 3 to 120 with gaps; codes run KH0001 to KH0040. Each company name
    // carries quotes, a backslash, braces, a comma and the word NULL.
    for (int i = 1; i <= 40; ++i)
        cust.add({i * 3, QStringLiteral("KH%1").arg(i, 4, 10, QLatin1Char('0')),
                  QStringLiteral("公司%1 O'Neil \"x\" \\ {a,b} NULL").arg(i),
                  QDateTime(QDate(2024, 1 + i % 12, 1 + i % 28), QTime(i % 24, 7, 9)),
                  QStringLiteral("admin")});
    cust.finish();
    db.exec(
        "insert into T_sale (ID, BillCode, CustCode, SaleDate, F_User) values (7, 'FH202405310001', "
        "'KH0001', "
        ":d, 'admin')",
        {{"d", QDateTime(QDate(2024, 5, 31), QTime(23, 59, 58))}});
    BulkInserter lines(
        db, QStringLiteral("T_SaleDetail"),
        {"SaleDetailID", "BillCode", "Product", "SalePrice", "Number", "DisCount", "SaleMoney"});
    lines.add({11, "FH202405310001", "扳手", Money::fromUnits(123456).toVariant(), 2.5, 1,
               Money::fromUnits(308640).toVariant()});
    // SaleMoney is null here, so a null must survive the round trip as a null.
    lines.add({12, "FH202405310001", "钳子", Money::fromUnits(1).toVariant(), 3, 0.85, QVariant()});
    lines.add({13, "FH202405310001", "大单", Money::fromUnits(9876543210123456LL).toVariant(), 1, 1,
               Money::fromUnits(9876543210123456LL).toVariant()});
    lines.finish();
    t.commit();
}

QString canonical(const QVariant& v, bool money) {
    // Nulls, money and date-times get a fixed text each, so values read through either driver
    // compare as equal strings.
    if (v.isNull()) return QStringLiteral("NULL");
    if (money) return Money::fromVariant(v).toString(4);
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toString(QLatin1String(Dialect::kDateTimeFormat));
    return v.toString();
}

// The rows that must survive a round trip, in key order, every value in one written form.
QStringList snapshot(const Database& db) {
    QStringList out;
    const struct {
        const char* sql;
        // money lists the column indexes holding money; in the bill-line read these are 2 and 5,
        // SalePrice and SaleMoney.
        QList<int> money;
    } reads[] = {
        {"select CustID, CustCode, Company, Adddate, F_User from custom order by CustID", {}},
        {"select ID, BillCode, CustCode, SaleDate from T_sale order by ID", {}},
        {"select SaleDetailID, Product, SalePrice, Number, DisCount, SaleMoney from T_SaleDetail order by "
         "SaleDetailID",
         {2, 5}}};
    for (const auto& r : reads) {
        QSqlQuery q(db.handle());
        // High precision hands numeric values over as strings rather than doubles, so the large
        // amount keeps all of its digits.
        q.setNumericalPrecisionPolicy(QSql::HighPrecision);
        // A failed read only warns, so the snapshot comes out short and the later comparison
        // fails.
        if (!q.exec(QString::fromUtf8(r.sql))) qWarning("%s", qPrintable(q.lastError().text()));
        while (q.next()) {
            QStringList row;
            for (int i = 0; i < q.record().count(); ++i) row << canonical(q.value(i), r.money.contains(i));
            out << row.join(QLatin1Char('|'));
        }
    }
    return out;
}

qint64 customersIn(const QString& file) {
    // Reads the custom row count that copy::rowCounts gives for the backup file, opened through
    // copy::ReadOnlyFile.
    copy::ReadOnlyFile f(file);
    return copy::rowCounts(f.handle()).value(QStringLiteral("custom"));
}

ConnectionSettings sqliteAt(const QString& path) {
    // Only the path is set; the driver is left at the ConnectionSettings default.
    ConnectionSettings s;
    s.database = path;
    return s;
}

// A program folder whose Config.ini names the database of `s`.
QString homeFor(const ConnectionSettings& s) {
    const QString home = tempPath(QStringLiteral("home"));
    QDir().mkpath(home);
    QFile ini(QDir(home).filePath(QStringLiteral("Config.ini")));
    // If the file cannot be written the folder is still returned, and the later tool run then
    // fails the test.
    if (!ini.open(QIODevice::WriteOnly)) return home;
    QString text = QStringLiteral("[DBConn]\nDatabase=%1\n").arg(s.database);
    // For PostgreSQL the server, user and password follow the database name under [DBConn].
    if (s.driver == Driver::Postgres)
        text += QStringLiteral("Driver=postgres\nServer=%1\nUser=%2\nPassword=%3\n")
                    .arg(s.server, s.user, s.password);
    ini.write(text.toUtf8());
    return home;
}

// Runs the admin tool in-process with its output captured in strings; only the error text is
// handed back, through err.
int runTool(const QStringList& args, QString* err = nullptr) {
    QString o, e;
    QTextStream out(&o), errs(&e);
    const int rc = qv::admin::runAdmin(args, QString(), out, errs);
    if (err) *err = e;
    return rc;
}

}  // namespace

class TestBackup : public QObject {
    Q_OBJECT

private slots:
    // Ends the test database case after every test function.
    void cleanup() { TestDb::endCase(); }

    void backingUpTwiceReplacesAndAFailedBackupKeepsTheOldFile() {
        const ConnectionSettings source = TestDb::fresh();
        Database db(QStringLiteral("qv_test_source"));
        QVERIFY(db.open(source));
        addFixture(db);
        const QString dir = tempPath(QStringLiteral("backups"));
        QVERIFY(QDir().mkpath(dir));
        const QString file = QDir(dir).filePath(QStringLiteral("quorvan-2024-05-31.bak"));

        // The first backup holds the 40 fixture customers; the second write over the same file
        // holds 41.
        DatabaseBackup(source).write(file);
        QCOMPARE(customersIn(file), qint64(40));

        db.exec("insert into custom (CustCode, Company) values ('KH9999', '新客户')");
        DatabaseBackup(source).write(file);
        QCOMPARE(customersIn(file), qint64(41));

        // A source that cannot be read: the old file stays whole, nothing is left beside it.
        const QByteArray before = [&] {
            QFile f(file);
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }();
        // A backup from an unreachable source must throw a DbError.
        QVERIFY_THROWS_EXCEPTION(DbError, DatabaseBackup(TestDb::unreachable()).write(file));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll() == before);
        // The directory still holds only the backup file, with no partial file beside it.
        QCOMPARE(QDir(dir).entryList(QDir::Files), QStringList{QStringLiteral("quorvan-2024-05-31.bak")});
    }

    void sqliteBackupWhileTheCustomerListStillReads() {
        const ConnectionSettings source = TestDb::fresh();
        Database db(QStringLiteral("qv_test_source"));
        QVERIFY(db.open(source));
        schema::describeTo(db);
        {
            Transaction t(db);
            // 3000 rows, enough that opening the list does not fetch them all.
            BulkInserter ins(db, QStringLiteral("custom"), {"CustCode", "Company"}, 50);
            for (int i = 0; i < 3000; ++i)
                ins.add({QStringLiteral("C%1").arg(i), QStringLiteral("公司%1").arg(i)});
            ins.finish();
            t.commit();
        }
        Dataset list(db, QStringLiteral("Qry_Cust"));
        list.setSql(QStringLiteral("select * from custom"));
        list.open();
        QVERIFY(list.canFetchMore());  // the list's statement is still reading

        const QString file = tempPath(QStringLiteral("reading.bak"));
        // The backup is taken from this same connection's settings while the list's statement is
        // still open.
        DatabaseBackup(db.settings()).write(file);
        QCOMPARE(customersIn(file), qint64(3000));
        // The list reads on, undisturbed.
        while (list.canFetchMore()) list.fetchMore();
        QCOMPARE(list.rowCount(), 3000);
    }

    // SQLite: a round trip through a file. With PostgreSQL: the server's database to a SQLite database
    // and back to a new database on the server.
    void restoreGivesEqualRowsAndAcceptsANewCustomer() {
        const ConnectionSettings source = TestDb::fresh();
        QStringList original;
        {
            Database db(QStringLiteral("qv_test_source"));
            QVERIFY(db.open(source));
            addFixture(db);
            original = snapshot(db);
        }
        // 44 rows: 40 customers, one bill and three bill lines.
        QCOMPARE(original.size(), 44);
        const QString first = tempPath(QStringLiteral("first.bak"));
        const RowCounts counts = DatabaseBackup(source).write(first);

        const ConnectionSettings local = sqliteAt(tempPath(QStringLiteral("restored.db")));
        // The restore reports the same per-table row counts that the backup wrote.
        QCOMPARE(DatabaseRestore(local).restore(first, false), counts);
        QList<ConnectionSettings> restored{local};
        if (TestDb::usingPostgres()) {
            const QString second = tempPath(QStringLiteral("second.bak"));
            DatabaseBackup(local).write(second);
            const ConnectionSettings last = TestDb::empty();
            restored << last;
            // On PostgreSQL the target database exists, so a restore without force is refused and
            // the forced one goes ahead.
            QVERIFY_THROWS_EXCEPTION(DbError, DatabaseRestore(last).restore(second, false));
            QCOMPARE(DatabaseRestore(last).restore(second, true), counts);
        }
        for (const ConnectionSettings& s : restored) {
            Database db(QStringLiteral("qv_test_restored"));
            QVERIFY(db.open(s));
            QCOMPARE(snapshot(db), original);
            // The next key is past every restored one.
            const int id = db.insert("insert into custom (CustCode, Company) values ('NEW1', '新客户')", {},
                                     QStringLiteral("CustID"))
                               .toInt();
            // The highest restored CustID is 120, so the next key must be 121.
            QCOMPARE(id, 121);
            // Indexes came back with the rows.
            try {
                // new1 differs from NEW1 only in case, and the restored unique index on the code
                // must reject it.
                db.exec("insert into custom (CustCode, Company) values ('new1', '重复')");
                QFAIL("a second customer with the same code was accepted");
            } catch (const DbError& e) {
                QVERIFY2(e.isUniqueViolation(), qPrintable(e.text()));
            }
        }
    }

    void restoreReplacesAnExistingDatabaseOnlyWhenForced() {
        const ConnectionSettings source = TestDb::fresh();
        {
            Database db(QStringLiteral("qv_test_source"));
            QVERIFY(db.open(source));
            addFixture(db);
        }
        const QString file = tempPath(QStringLiteral("force.bak"));
        DatabaseBackup(source).write(file);

        const ConnectionSettings target = TestDb::fresh();  // the schema's initial content, no customers
        // A fresh database counts as an existing target, so the unforced restore throws.
        QVERIFY(DatabaseRestore(target).targetExists());
        QVERIFY_THROWS_EXCEPTION(DbError, DatabaseRestore(target).restore(file, false));
        // Not a backup of ours: refused, the database left as it was.
        const QString junk = tempPath(QStringLiteral("junk.bak"));
        {
            QFile f(junk);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("not a database at all");
        }
        // A file that is not a backup is refused even when forced.
        QVERIFY_THROWS_EXCEPTION(DbError, DatabaseRestore(target).restore(junk, true));
        auto customers = [&target] {
            Database db(QStringLiteral("qv_test_target"));
            // -1 when the target cannot be opened, which fails either comparison.
            if (!db.open(target)) return qint64(-1);
            return db.scalar("select count(*) from custom").toLongLong();
        };
        QCOMPARE(customers(), qint64(0));
        DatabaseRestore(target).restore(file, true);
        QCOMPARE(customers(), qint64(40));
    }

    // Replacing a SQLite file folds its write-ahead log in first: while a workstation still reads an
    // older state of it, the restore refuses and the old database keeps every committed row.
    void restoreRefusesASqliteFileInUse() {
        const ConnectionSettings source = TestDb::fresh();
        if (source.driver == Driver::Postgres) QSKIP("a SQLite file only");
        {
            Database db(QStringLiteral("qv_test_source"));
            QVERIFY(db.open(source));
            addFixture(db);
        }
        const QString file = tempPath(QStringLiteral("inuse.bak"));
        DatabaseBackup(source).write(file);

        const ConnectionSettings target = TestDb::fresh();
        Database reader(QStringLiteral("qv_test_reader")), writer(QStringLiteral("qv_test_writer"));
        QVERIFY(reader.open(target));
        QVERIFY(writer.open(target));
        // The reader's open transaction holds an older state of the file, one with no customers.
        reader.exec(QStringLiteral("begin"));
        QCOMPARE(reader.scalar("select count(*) from custom").toLongLong(), qint64(0));
        // The writer commits W1 while the reader still holds its older state.
        writer.execute(QStringLiteral("insert into custom (CustCode, Company) values ('W1', '写入公司')"));
        // The restore is refused while the reader is in use, and W1 stays committed.
        QVERIFY_THROWS_EXCEPTION(DbError, DatabaseRestore(target).restore(file, true));
        reader.exec(QStringLiteral("rollback"));
        QCOMPARE(writer.scalar("select count(*) from custom where CustCode='W1'").toLongLong(), qint64(1));
        reader.close();
        writer.close();
        // With both connections closed, the forced restore replaces the file, and the count is the
        // backup's 40, without W1.
        DatabaseRestore(target).restore(file, true);
        Database after(QStringLiteral("qv_test_after"));
        QVERIFY(after.open(target));
        QCOMPARE(after.scalar("select count(*) from custom").toLongLong(), qint64(40));
    }

    void adminCommands() {
        const ConnectionSettings source = TestDb::fresh();
        const QString home = homeFor(source);
        const QString file = tempPath(QStringLiteral("admin.bak"));
        QString err;
        QCOMPARE(runTool({"--home", home, "backup", file}, &err), 0);
        QVERIFY2(QFile::exists(file), qPrintable(err));
        // The database of Config.ini exists: refused without --force, replaced with it.
        QCOMPARE(runTool({"--home", home, "restore", file}, &err), 1);
        QVERIFY(err.contains(QStringLiteral("--force")));
        QCOMPARE(runTool({"--home", home, "restore", file, "--force"}, &err), 0);
        {
            Database db(QStringLiteral("qv_test_restored"));
            QVERIFY(db.open(source));
            // The restored database holds the single T_SoftInfo row of the fresh database that was
            // backed up.
            QCOMPARE(db.scalar("select count(*) from T_SoftInfo").toInt(), 1);
        }
        // A backup without a file name, or with --force, ends with code 2; a missing backup file
        // for restore ends with 1.
        QCOMPARE(runTool({"--home", home, "backup"}), 2);
        QCOMPARE(runTool({"--home", home, "backup", file, "--force"}), 2);
        QCOMPARE(runTool({"--home", home, "restore", tempPath(QStringLiteral("missing.bak"))}), 1);
    }
};

QTEST_GUILESS_MAIN(TestBackup)
#include "tst_backup.moc"
