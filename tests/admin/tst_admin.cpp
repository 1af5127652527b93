/*
 * Runs the quorvan-admin command-line tool as a separate process and checks its effects on real
 * databases. runAdmin starts the built program with a chosen home folder and piped input and
 * collects exit code and output; iniFor writes the Config.ini that points the tool at a test
 * database. The tests cover reading that file, usage errors, init with and without --force on
 * SQLite and Postgres, the consistency and scale of demo data, passwd, and the check command
 * against a base of rows with one violation planted per case. Results are inspected by opening the
 * database directly through Database, with connections closed before the tool runs again.
 */
#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

#include "AdminConfig.h"
#include "Database.h"
#include "Money.h"
#include "PasswordHash.h"
#include "TestDb.h"

using namespace qv;

namespace {

// code stays -1 when the tool timed out or did not end normally, which no expected exit code
// matches.
struct Result {
    int code = -1;
    QString out, err;
};

// The tool is looked for in the build folder named by QUORVAN_BUILD_DIR.
QString adminProgram() {
    return QDir(qEnvironmentVariable("QUORVAN_BUILD_DIR")).filePath(QStringLiteral("quorvan-admin"));
}

// Runs the tool; `input` is what it reads on its standard input (a pipe, not a terminal).
Result runAdmin(const QStringList& args, const QByteArray& input = {}) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Removing QUORVAN_HOME keeps a value in the test's environment from steering the tool to
    // another folder; the tests pass --home where a folder matters.
    env.remove(QStringLiteral("QUORVAN_HOME"));
    p.setProcessEnvironment(env);
    p.start(adminProgram(), args);
    // The input is written and the channel closed, so the tool reads these bytes and then end of
    // input; with no input it sees end of input at once.
    p.write(input);
    p.closeWriteChannel();
    Result r;
    // A five-minute limit; on timeout the process is killed and reaped before returning.
    if (!p.waitForFinished(300000)) {
        p.kill();
        p.waitForFinished();
        r.err = QStringLiteral("timed out");
        return r;
    }
    // A crash gives -1 rather than whatever exit code Qt reports for it.
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// QVERIFY here returns only from this helper; the failure is still recorded for the running test.
void writeFile(const QString& path, const QString& text) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.toUtf8());
}

// A Config.ini whose DBConn section names the database of `s`.
QString iniFor(const ConnectionSettings& s) {
    // The driver is written in lower case and the other fields as they are, so the tool reads the
    // same settings the test opens directly.
    return QStringLiteral("[DBConn]\nDriver=%1\nServer=%2\nDatabase=%3\nUser=%4\nPassword=%5\n")
        .arg(s.driver == Driver::Postgres ? QStringLiteral("postgres") : QStringLiteral("sqlite"), s.server,
             s.database, s.user, s.password);
}

// Reads the single value of a count query as a 64-bit number.
qint64 count(const Database& db, const QString& sql) { return db.scalar(sql).toLongLong(); }

// What every check case starts from, with nothing wrong in it: three customers (the first one's main
// contact named in his row, the second's in another letter case, the third without one), rows of every
// kind that belongs to a customer (one by his code in another letter case), a category tree of each kind,
// and a bill with lines whose amounts round on their fifth place (half to even). Texts as wide as their
// columns in characters that take more than one byte or more than one UTF-16 unit.
QStringList checkBase() {
    // Fifty copies of one character that takes three UTF-8 bytes: exactly the column's width in
    // characters but 150 bytes.
    const QString fiftyWide(50, QChar(0x540D));  // 名
    QString twoHundredOutsideBmp;
    // Each character lies outside the Basic Multilingual Plane, so 200 characters are 400 UTF-16
    // units and 800 UTF-8 bytes.
    for (int i = 0; i < 200; ++i) twoHundredOutsideBmp += QStringLiteral("\U00020000");
    // Line amounts: 12.5 × 3 × 0.9 = 33.75; 0.3333 × 3 × 0.5 = 0.49995, whose odd fourth place
    // rounds up to 0.5000; 0.0001 × 5 × 0.5 = 0.00025, whose even fourth place keeps 0.0002.
    return {
        QStringLiteral(
            "insert into custom (CustID, CustCode, Company, MainContact) values "
            "(501, 'KH1', '甲公司', '张三'), (502, 'KH2', 'Beta', 'Wang'), (503, 'KH3', 'Gamma', '')"),
        QStringLiteral(
            "insert into contact (ContactId, CustCode, Name, Main) values (511, 'KH1', '张三', 1), "
            "(512, 'KH1', '李四', 0), (513, 'KH2', 'wang', 1), (514, 'KH1', '%1', 0)")
            .arg(fiftyWide),
        QStringLiteral("insert into T_Schedule (ScheduleID, CustCode, Subject) values (521, 'KH1', '拜访')"),
        QStringLiteral("insert into T_price (ID, custcode) values (522, 'KH1')"),
        QStringLiteral("insert into T_visit (ID, custcode) values (523, 'kh1')"),
        QStringLiteral("insert into T_feedback (ID, custcode) values (524, 'KH2')"),
        QStringLiteral("insert into T_trackcust (ID, custcode) values (525, 'KH2')"),
        QStringLiteral("insert into T_bargain (ID, custcode) values (526, 'KH3')"),
        QStringLiteral("insert into Dict_Cust_Category (ID, Code, Name) values (531, '01', '企业'), "
                       "(532, '0101', '制造'), (533, '010101', '机械')"),
        QStringLiteral("insert into Dict_Product_Category (ID, Code, Name) values (534, '01', '硬件'), "
                       "(535, '0102', '配件')"),
        QStringLiteral(
            "insert into T_Products (Product_ID, Product_Code, Product) values (541, 'P1', '螺丝')"),
        QStringLiteral("insert into T_sale (ID, BillCode, CustCode, Note) values (551, 'FH1', 'KH1', '%1')")
            .arg(twoHundredOutsideBmp),
        QStringLiteral(
            "insert into T_SaleDetail (SaleDetailID, BillCode, Custcode, Product_Code, SalePrice, Number, "
            "DisCount, SaleMoney) values (561, 'FH1', 'KH1', 'P1', 12.5, 3, 0.9, 33.75), "
            "(562, 'FH1', 'KH1', 'P1', 0.3333, 3, 0.5, 0.5), (563, 'FH1', 'KH1', 'P1', 0.0001, 5, 0.5, "
            "0.0002)"),
    };
}

// Runs `check` on the database of `s` in a program folder of its own.
Result runCheck(const ConnectionSettings& s) {
    // The folder and its Config.ini live until the function returns, after the tool has finished.
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("Config.ini")), iniFor(s));
    return runAdmin({QStringLiteral("--home"), dir.path(), QStringLiteral("check")});
}

// The number before the percent sign, e.g. "2.5%" gives 2.5; text without a sign, or with it
// first, gives 0, and so does text before it that is not a number.
double rateOf(const QString& goodsTc) {
    const int pc = goodsTc.indexOf(QLatin1Char('%'));
    return pc <= 0 ? 0.0 : goodsTc.left(pc).toDouble();
}

}  // namespace

// A plain QObject test: everything runs through the external tool and direct database connections.
class TestAdmin : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void readsConnectionFromIni_data();
    void readsConnectionFromIni();

    void commandLineErrors_data();
    void commandLineErrors();
    void helpExitsCleanly();

    void initSqliteRefusesExistingFileUnlessForced();
    void initPostgresCreatesRefusesAndRecreates();

    void demoDataIsConsistent();
    void demoSalesScale();

    void passwd_data();
    void passwd();

    void checkReportsEachViolation_data();
    void checkReportsEachViolation();
    void checkFindsNothingInFreshAndDemoDatabases();

private:
    // salesScale: the bills were asked for by number, not one customer in three.
    void checkDemoData(const Database& db, qint64 customers, const QDate& today, bool salesScale = false);
    // One folder shared by the rows of readsConnectionFromIni, which rewrite the same Config.ini
    // each time.
    QTemporaryDir home_;
};

void TestAdmin::initTestCase() {
    // Fails at once, naming the expected path, when the tool has not been built.
    QVERIFY2(QFile::exists(adminProgram()), qPrintable(adminProgram()));
    QVERIFY(home_.isValid());
}

void TestAdmin::readsConnectionFromIni_data() {
    QTest::addColumn<QString>("ini");
    QTest::addColumn<bool>("postgres");
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");

    // Without a Driver key the connection is SQLite, and keys that are absent read as empty.
    QTest::newRow("sqlite by default") << "[DBConn]\nDatabase=Quorvan.db\n"
                                       << false << ""
                                       << "Quorvan.db"
                                       << ""
                                       << "";
    // Section and key names match in any letter case, blanks around names and values are dropped,
    // CRLF line ends are accepted, and a key in another section is not read.
    QTest::newRow("names in any case, blanks around values")
        << "; comment\n[other]\nDatabase=wrong.db\n[dbconn]\r\n DRIVER = Postgres "
           "\r\nserver=db.example:5433\r\n"
           "DataBase = crm\r\nuser=sa\r\n"
        << true << "db.example:5433"
        << "crm"
        << "sa"
        << "";
    // Only whole lines starting with ; or # are comments, so ; and = inside a value stay part of
    // it.
    QTest::newRow("password keeps ; and =") << "[DBConn]\nDriver=postgres\nPassword=a;b=c\n# note\n"
                                            << true << ""
                                            << ""
                                            << ""
                                            << "a;b=c";
    // A repeated key keeps its first value, and Driver in another section leaves the default of
    // SQLite.
    QTest::newRow("first of a repeated key wins, other sections ignored")
        << "[DBConn]\nDatabase=one.db\nDatabase=two.db\n[config]\nDriver=postgres\n"
        << false << ""
        << "one.db"
        << ""
        << "";
}

void TestAdmin::readsConnectionFromIni() {
    QFETCH(QString, ini);
    const QString dir = home_.filePath(QStringLiteral("ini"));
    QDir().mkpath(dir);
    // Each row writes its own text over the file of the row before.
    writeFile(dir + QStringLiteral("/Config.ini"), ini);
    ConnectionSettings s;
    QString error;
    // readConnection is called in this process; its error text is printed if it fails.
    QVERIFY2(admin::readConnection(dir, &s, &error), qPrintable(error));
    QTEST(s.driver == Driver::Postgres, "postgres");
    QTEST(s.server, "server");
    QTEST(s.database, "database");
    QTEST(s.user, "user");
    QTEST(s.password, "password");
    // The folder the file was read from becomes the base for relative paths.
    QCOMPARE(s.baseDir, dir);
}

void TestAdmin::commandLineErrors_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("ini");  // empty: no Config.ini in the folder
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");

    // An ini naming a database file that never exists, so a command that got past parsing would
    // fail on it.
    const QString sqlite = QStringLiteral("[DBConn]\nDatabase=missing.db\n");
    // Exit code 2 marks a command line the tool refuses before doing anything; 1 marks a failure
    // while carrying out a valid command.
    QTest::newRow("no command") << QStringList() << sqlite << 2 << "no command";
    QTest::newRow("unknown command") << QStringList{"backupx"} << sqlite << 2 << "unknown command";
    QTest::newRow("unknown option") << QStringList{"init", "--fast"} << sqlite << 2 << "unknown option";
    QTest::newRow("demo without count") << QStringList{"demo"} << sqlite << 2 << "--customers";
    QTest::newRow("count not a number")
        << QStringList{"demo", "--customers", "many"} << sqlite << 2 << "many";
    QTest::newRow("count zero") << QStringList{"demo", "--customers", "0"} << sqlite << 2 << "--customers";
    QTest::newRow("count missing") << QStringList{"demo", "--customers"} << sqlite << 2 << "--customers";
    QTest::newRow("force with demo") << QStringList{"demo", "--customers", "5", "--force"} << sqlite << 2
                                     << "--force";
    QTest::newRow("two commands") << QStringList{"init", "demo"} << sqlite << 2 << "unexpected";
    // 30 February is not a date, and the message quotes the text given.
    QTest::newRow("now not a date") << QStringList{"demo", "--customers", "5", "--now", "2026-02-30 10:00:00"}
                                    << sqlite << 2 << "2026-02-30 10:00:00";
    // --now needs a time as well as a date.
    QTest::newRow("now without time")
        << QStringList{"demo", "--customers", "5", "--now", "2026-03-01"} << sqlite << 2 << "--now";
    QTest::newRow("now with init") << QStringList{"init", "--now", "2026-03-01 10:00:00"} << sqlite << 2
                                   << "--now";
    QTest::newRow("passwd without name") << QStringList{"passwd"} << sqlite << 2 << "NAME";
    QTest::newRow("passwd with two names") << QStringList{"passwd", "a", "b"} << sqlite << 2 << "unexpected";
    QTest::newRow("empty with demo") << QStringList{"demo", "--customers", "5", "--empty"} << sqlite << 2
                                     << "--empty";
    QTest::newRow("bills not a number") << QStringList{"demo", "--bills", "lots"} << sqlite << 2 << "lots";
    QTest::newRow("products negative")
        << QStringList{"demo", "--products", "-3"} << sqlite << 2 << "--products";
    QTest::newRow("lines without bills")
        << QStringList{"demo", "--lines", "30"} << sqlite << 2 << "--lines needs --bills";
    // Nine lines cannot cover ten bills when every bill has at least one line.
    QTest::newRow("fewer lines than bills")
        << QStringList{"demo", "--bills", "10", "--lines", "9"} << sqlite << 2 << "every bill has a line";
    QTest::newRow("rates with init") << QStringList{"init", "--rates", "5"} << sqlite << 2 << "demo command";
    QTest::newRow("passwd on a missing file")
        << QStringList{"passwd", "Admin", "--empty"} << sqlite << 1 << "missing.db";
    // An empty ini column means no Config.ini is written into the folder.
    QTest::newRow("no Config.ini") << QStringList{"init"} << QString() << 1 << "Config.ini";
    QTest::newRow("no database named") << QStringList{"init"} << "[DBConn]\nDriver=sqlite\n"
                                       << 1 << "Database";
    QTest::newRow("demo on a missing file")
        << QStringList{"demo", "--customers", "5"} << sqlite << 1 << "missing.db";
    QTest::newRow("check with an argument") << QStringList{"check", "all"} << sqlite << 2 << "unexpected";
    QTest::newRow("check with force") << QStringList{"check", "--force"} << sqlite << 2 << "--force";
    QTest::newRow("check on a missing file") << QStringList{"check"} << sqlite << 1 << "missing.db";
    // Port 1 on the local host, where the connection attempt fails.
    QTest::newRow("server unreachable")
        << QStringList{"init"} << "[DBConn]\nDriver=postgres\nServer=127.0.0.1:1\nDatabase=x\nUser=u\n"
        << 1 << "cannot connect";
}

void TestAdmin::commandLineErrors() {
    QFETCH(QStringList, args);
    QFETCH(QString, ini);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    QTemporaryDir dir;
    // A folder without the file for the row that expects the tool to complain about it.
    if (!ini.isEmpty()) writeFile(dir.filePath(QStringLiteral("Config.ini")), ini);
    const Result r = runAdmin(QStringList{QStringLiteral("--home"), dir.path()} + args);
    QCOMPARE(r.code, exitCode);
    // The expected text is looked for in the error output, which is printed if it is missing.
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    // A refused command creates nothing.
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("missing.db"))));
}

void TestAdmin::helpExitsCleanly() {
    const Result r = runAdmin({QStringLiteral("--help")});
    QCOMPARE(r.code, 0);
    // The usage text goes to standard output and lists the commands with their options.
    QVERIFY(r.out.contains(QStringLiteral("init [--force]")));
    QVERIFY(r.out.contains(QStringLiteral("demo --customers N")));
    QVERIFY(r.out.contains(QStringLiteral("check  ")));
}

void TestAdmin::initSqliteRefusesExistingFileUnlessForced() {
    QTemporaryDir dir;
    // A relative path in the ini is taken from the home folder, and its data subfolder does not
    // exist yet.
    writeFile(dir.filePath(QStringLiteral("Config.ini")), QStringLiteral("[dbconn]\ndatabase=data/crm.db\n"));
    const QString file = dir.filePath(QStringLiteral("data/crm.db"));

    Result r = runAdmin({QStringLiteral("--home"), dir.path(), QStringLiteral("init")});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QVERIFY(QFile::exists(file));
    // No write-ahead log file is left beside the new database.
    QVERIFY(!QFile::exists(file + QStringLiteral("-wal")));
    {
        Database db(QStringLiteral("check"));
        ConnectionSettings s;
        s.database = file;
        // Opened directly, under its own connection name, closed at the end of the block before
        // the tool runs again.
        QVERIFY(db.open(s));
        QCOMPARE(count(db, QStringLiteral("select count(*) from admin where UserName = 'Admin'")), 1);
        // init fills the rights catalogue as well as the Admin operator.
        QVERIFY(count(db, QStringLiteral("select count(*) from T_System")) > 0);
        // A change of our own shows whether a later run replaced the file.
        db.exec(QStringLiteral("insert into Dict_Country (name) values ('马达加斯加')"));
    }
    // Opens the file anew each time; -1 means it could not be opened, 1 that the marker row
    // survived, 0 that the file was rebuilt.
    const auto marked = [&] {
        Database db(QStringLiteral("check"));
        ConnectionSettings s;
        s.database = file;
        if (!db.open(s)) return -1LL;
        return count(db, QStringLiteral("select count(*) from Dict_Country where name = '马达加斯加'"));
    };

    // A second init over an existing file is refused with exit code 1 and points to --force.
    r = runAdmin({QStringLiteral("--home"), dir.path(), QStringLiteral("init")});
    QCOMPARE(r.code, 1);
    QVERIFY2(r.err.contains(QStringLiteral("already exists")) && r.err.contains(QStringLiteral("--force")),
             qPrintable(r.err));
    // The refused run left the file untouched.
    QCOMPARE(marked(), 1LL);

    // With --force the database is built again, dropping the marker.
    r = runAdmin({QStringLiteral("--home"), dir.path(), QStringLiteral("init"), QStringLiteral("--force")});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QCOMPARE(marked(), 0LL);
    // Nothing of the temporary build is left beside the database.
    QCOMPARE(QDir(dir.filePath(QStringLiteral("data"))).entryList(QDir::Files), QStringList{"crm.db"});
}

void TestAdmin::initPostgresCreatesRefusesAndRecreates() {
    // Runs only when the test database server is Postgres.
    if (!test::TestDb::usingPostgres()) QSKIP("needs QUORVAN_TEST_PG");
    // The test server's address and login, with a database name of our own.
    const ConnectionSettings server = test::TestDb::fresh();
    ConnectionSettings s = server;
    // A name made from part of a fresh UUID, so runs do not collide with each other or with the
    // test databases.
    s.database = QStringLiteral("qvt_admin_%1").arg(QUuid::createUuid().toString(QUuid::Id128).left(10));

    // A connection to the postgres maintenance database, from which the test database can be
    // dropped.
    Database maint(QStringLiteral("maint"));
    ConnectionSettings ms = server;
    ms.database = QStringLiteral("postgres");
    QVERIFY(maint.open(ms));
    // Declared after the maintenance connection, so it is destroyed first and drops the database
    // while that connection is still open, also when a check returns early; a failure to drop is
    // ignored.
    struct Dropper {
        Database& db;
        QString name;
        ~Dropper() {
            try {
                db.exec(QStringLiteral("drop database if exists \"%1\" with (force)").arg(name));
            } catch (const DbError&) {
            }
        }
    } dropper{maint, s.database};

    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("Config.ini")), iniFor(s));
    const QStringList init = {QStringLiteral("--home"), dir.path(), QStringLiteral("init")};

    // init creates the database on the server, which did not exist before.
    Result r = runAdmin(init);
    QVERIFY2(r.code == 0, qPrintable(r.err));
    {
        Database db(QStringLiteral("check"));
        QVERIFY(db.open(s));
        QCOMPARE(count(db, QStringLiteral("select count(*) from admin")), 1);
        db.exec(QStringLiteral("insert into Dict_Country (name) values ('马达加斯加')"));
    }
    // A second init finds the database and refuses.
    r = runAdmin(init);
    QCOMPARE(r.code, 1);
    QVERIFY2(r.err.contains(QStringLiteral("already exists")), qPrintable(r.err));

    // With --force the database is dropped and created anew, so the marker row is gone and one
    // operator remains.
    r = runAdmin(init + QStringList{QStringLiteral("--force")});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    Database db(QStringLiteral("check"));
    QVERIFY(db.open(s));
    QCOMPARE(count(db, QStringLiteral("select count(*) from Dict_Country where name = '马达加斯加'")), 0);
    QCOMPARE(count(db, QStringLiteral("select count(*) from admin")), 1);
}

void TestAdmin::demoDataIsConsistent() {
    const ConnectionSettings s = test::TestDb::fresh();
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("Config.ini")), iniFor(s));
    // Dated around a fixed "now", not the clock: the schedule has entries on that day, no bill after it.
    const QStringList demo = {QStringLiteral("--home"),
                              dir.path(),
                              QStringLiteral("demo"),
                              QStringLiteral("--customers"),
                              QStringLiteral("50"),
                              QStringLiteral("--now"),
                              QStringLiteral("2024-02-29 10:30:00")};
    // The date of the --now moment.
    const QDate today(2024, 2, 29);

    // The first run with --seed 7 on an empty database.
    Result r = runAdmin(demo + QStringList{QStringLiteral("--seed"), QStringLiteral("7")});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    {
        Database db(QStringLiteral("check"));
        QVERIFY(db.open(s));
        checkDemoData(db, 50, today);
        // A failure inside checkDemoData only returns from it; this stops the test before reading
        // codes from bad data.
        if (QTest::currentTestFailed()) return;
        // Customer codes are KH and six digits, numbered from 1.
        QCOMPARE(db.scalar(QStringLiteral("select min(CustCode) from custom")).toString(),
                 QStringLiteral("KH000001"));
        QCOMPARE(db.scalar(QStringLiteral("select max(CustCode) from custom")).toString(),
                 QStringLiteral("KH000050"));
    }
    // A second run continues the codes and numbers and reuses what exists.
    r = runAdmin(demo + QStringList{QStringLiteral("--seed"), QStringLiteral("8")});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    Database db(QStringLiteral("check"));
    QVERIFY(db.open(s));
    checkDemoData(db, 100, today);
    QCOMPARE(db.scalar(QStringLiteral("select max(CustCode) from custom")).toString(),
             QStringLiteral("KH000100"));
    // Admin plus four operators; the second run reuses the operators it finds instead of adding
    // more.
    QCOMPARE(count(db, QStringLiteral("select count(*) from admin")), 5);
    // Bill dates lie within the two years up to the --now day.
    QCOMPARE(db.scalar(QStringLiteral("select max(SaleDate) from T_sale")).toDateTime().date() <= today,
             true);
    QCOMPARE(db.scalar(QStringLiteral("select min(SaleDate) from T_sale")).toDateTime().date() >=
                 today.addYears(-2),
             true);
}

// The sales side at a chosen scale: exactly the products, bills, lines and rates asked for (more salesmen
// than the six when the products alone cannot carry the rates), consistent as the customers' own bills
// are; a later run with only sales options adds bills to the stored customers under numbers still free.
void TestAdmin::demoSalesScale() {
    const ConnectionSettings s = test::TestDb::fresh();
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("Config.ini")), iniFor(s));
    const QStringList home = {QStringLiteral("--home"), dir.path(), QStringLiteral("demo")};
    const QStringList when = {QStringLiteral("--now"), QStringLiteral("2024-02-29 10:30:00")};
    const QDate today(2024, 2, 29);
    // Products, bills, lines and rates are all asked for by number on 20 customers.
    Result r = runAdmin(home + when +
                        QStringList{"--customers", "20", "--products", "40", "--bills", "300", "--lines",
                                    "1000", "--rates", "400", "--seed", "3"});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    Database db(QStringLiteral("check"));
    QVERIFY(db.open(s));
    // salesScale tells the helper not to count bills and lines as the customers' share of related
    // rows.
    checkDemoData(db, 20, today, true);
    if (QTest::currentTestFailed()) return;
    QCOMPARE(count(db, QStringLiteral("select count(*) from T_Products")), 40);
    QCOMPARE(count(db, QStringLiteral("select count(*) from T_sale")), 300);
    QCOMPARE(count(db, QStringLiteral("select count(*) from T_SaleDetail")), 1000);
    QCOMPARE(count(db, QStringLiteral("select count(*) from T_PeopleTC")), 400);
    // 400 rates over 40 products take ten salesmen, each in T_People once; no pair twice.
    QCOMPARE(count(db, QStringLiteral("select count(distinct people) from T_PeopleTC")), 10);
    QCOMPARE(count(db, QStringLiteral("select count(*) from T_People")), 10);
    // Every rate names a salesman present in T_People.
    QCOMPARE(count(db, QStringLiteral("select count(*) from T_PeopleTC r where not exists "
                                      "(select 1 from T_People p where p.people = r.people)")),
             0);
    // No salesman and product pair has two rates.
    QCOMPARE(count(db, QStringLiteral("select count(*) from (select people, GoodsCode from T_PeopleTC "
                                      "group by people, GoodsCode having count(*) > 1) x")),
             0);
    QCOMPARE(count(db, QStringLiteral("select count(distinct Product) from T_Products")), 40);
    // Rates are texts such as "3%" or "2.5%"; every bill has three or four lines (1000 over 300).
    static const QRegularExpression rate(QStringLiteral("^\\d+(\\.5)?%$"));
    QSqlQuery q = db.exec(QStringLiteral("select GoodsTC from T_PeopleTC"));
    while (q.next())
        QVERIFY2(rate.match(q.value(0).toString()).hasMatch(), qPrintable(q.value(0).toString()));
    // 1000 lines over 300 bills is 3.33 each, so every bill gets three or four.
    QCOMPARE(
        count(db, QStringLiteral("select count(*) from (select BillCode from T_SaleDetail group by BillCode "
                                 "having count(*) < 3 or count(*) > 4) x")),
        0);

    // A later run given only --bills adds bills to the existing customers and no products.
    r = runAdmin(home + when + QStringList{"--bills", "50", "--seed", "4"});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    checkDemoData(db, 20, today, true);
    // 300 + 50 bills, with the codes still unique by the helper's check.
    QCOMPARE(count(db, QStringLiteral("select count(*) from T_sale")), 350);
    QCOMPARE(count(db, QStringLiteral("select count(*) from T_Products")), 40);
}

void TestAdmin::checkDemoData(const Database& db, qint64 customers, const QDate& today, bool salesScale) {
    // The customer count is checked first; the other checks depend on it.
    QCOMPARE(count(db, QStringLiteral("select count(*) from custom")), customers);

    // Codes are unique.
    for (const auto& [table, column] : {std::pair{"custom", "CustCode"},
                                        {"T_sale", "BillCode"},
                                        {"T_Products", "Product_Code"},
                                        {"Dict_Cust_Category", "Code"},
                                        {"Dict_Product_Category", "Code"},
                                        {"admin", "UserName"}})
        QVERIFY2(count(db, QStringLiteral("select count(*) - count(distinct %1) from %2")
                               .arg(QLatin1String(column), QLatin1String(table))) == 0,
                 table);

    // Every related row belongs to an existing customer, every line to an existing bill of that customer.
    for (const auto& [table, column] : {std::pair{"contact", "CustCode"},
                                        {"T_Schedule", "CustCode"},
                                        {"T_price", "custcode"},
                                        {"T_visit", "custcode"},
                                        {"T_feedback", "custcode"},
                                        {"T_trackcust", "custcode"},
                                        {"T_bargain", "custcode"},
                                        {"T_sale", "CustCode"},
                                        {"T_SaleDetail", "Custcode"}})
        QVERIFY2(count(db, QStringLiteral("select count(*) from %1 r where not exists "
                                          "(select 1 from custom c where c.CustCode = r.%2)")
                               .arg(QLatin1String(table), QLatin1String(column))) == 0,
                 table);
    // Each line belongs to a bill of the same customer as the line.
    QCOMPARE(count(db, QStringLiteral(
                           "select count(*) from T_SaleDetail d where not exists (select 1 from T_sale s "
                           "where s.BillCode = d.BillCode and s.CustCode = d.Custcode)")),
             0);
    // No bill is left without lines.
    QCOMPARE(count(db, QStringLiteral("select count(*) from T_sale s where not exists "
                                      "(select 1 from T_SaleDetail d where d.BillCode = s.BillCode)")),
             0);
    // Every line names a product that exists.
    QCOMPARE(count(db, QStringLiteral("select count(*) from T_SaleDetail d where not exists "
                                      "(select 1 from T_Products p where p.Product_Code = d.Product_Code)")),
             0);
    // Owners, categories and places come from their lists.
    QCOMPARE(count(db, QStringLiteral("select count(*) from custom c where not exists "
                                      "(select 1 from admin a where a.UserName = c.F_User)")),
             0);
    QCOMPARE(count(db, QStringLiteral("select count(*) from custom c where not exists "
                                      "(select 1 from Dict_Cust_Category k where k.Code = c.Category)")),
             0);
    QCOMPARE(count(db, QStringLiteral("select count(*) from T_Products p where not exists "
                                      "(select 1 from Dict_Product_Category k where k.Code = p.GoodsType)")),
             0);
    QCOMPARE(
        count(db, QStringLiteral("select count(*) from custom c where not exists "
                                 "(select 1 from citytel t where t.spro = c.Province and t.scity = c.City)")),
        0);

    // Exactly one main contact per customer, named in the customer row; every customer has contacts.
    QHash<QString, QStringList> mains;
    // Main contacts gathered per customer code as stored.
    QSqlQuery q = db.exec(QStringLiteral("select CustCode, Name, Main from contact"));
    while (q.next())
        if (q.value(2).toBool()) mains[q.value(0).toString()] << q.value(1).toString();
    q = db.exec(QStringLiteral("select CustCode, MainContact from custom"));
    while (q.next()) {
        const QStringList m = mains.value(q.value(0).toString());
        // Exactly one main contact for each customer, and the customer row names that contact.
        QVERIFY2(m.size() == 1, qPrintable(q.value(0).toString()));
        QCOMPARE(q.value(1).toString(), m.first());
    }

    // Line amounts and commissions as the bill editor computes them; bill numbers carry the bill's date.
    QHash<QString, double> rates;
    // Ordered by ID so that, if a salesman and product pair had two rates, the first one counts.
    q = db.exec(QStringLiteral("select people, GoodsCode, GoodsTC from T_PeopleTC order by ID"));
    while (q.next()) {
        const QString key = q.value(0).toString() + QLatin1Char('|') + q.value(1).toString();
        if (!rates.contains(key)) rates.insert(key, rateOf(q.value(2).toString()));
    }
    int lines = 0, withCommission = 0;
    // Each line is read with its bill's salesman, number and date.
    q = db.exec(QStringLiteral(
        "select d.SalePrice, d.Number, d.DisCount, d.SaleMoney, d.TCMoney, d.Product_Code, "
        "s.people, s.BillCode, s.SaleDate from T_SaleDetail d join T_sale s on s.BillCode = d.BillCode"));
    // FH followed by twelve digits.
    static const QRegularExpression billCode(QStringLiteral("^FH\\d{12}$"));
    while (q.next()) {
        ++lines;
        const Money price = Money::fromVariant(q.value(0));
        const double number = q.value(1).toDouble(), discount = q.value(2).toDouble();
        // The stored amount equals price × quantity × discount as Money computes it.
        QCOMPARE(Money::fromVariant(q.value(3)), Money::product(price, number, discount));
        // A pair without a rate gives 0.0 from the hash.
        const double rate = rates.value(q.value(6).toString() + QLatin1Char('|') + q.value(5).toString());
        // The commission is price × quantity × rate / 100, e.g. 12.5 × 3 × 2.5 / 100 = 0.9375, and
        // zero without a rate.
        QCOMPARE(Money::fromVariant(q.value(4)),
                 rate > 0 ? Money::product(price, number, rate / 100) : Money());
        if (rate > 0) ++withCommission;
        const QString bill = q.value(7).toString();
        QVERIFY2(billCode.match(bill).hasMatch(), qPrintable(bill));
        // Characters 2 to 9 of the bill number are the bill's date, e.g. FH20240229…. for a sale
        // on 29 February 2024.
        QCOMPARE(bill.mid(2, 8), q.value(8).toDateTime().toString(QStringLiteral("yyyyMMdd")));
    }
    QVERIFY(lines > 0);
    // At least one line carries a commission, so the commission check above compared something.
    QVERIFY(withCommission > 0);

    // Operators carry their role's rights in catalogue order and the restriction of their role.
    const qint64 catalogue = count(db, QStringLiteral("select count(*) from T_System"));
    // Operators other than the one with UserID 1.
    q = db.exec(QStringLiteral("select UserName, PartName, Permit from admin where UserID > 1"));
    int operators = 0;
    while (q.next()) {
        ++operators;
        const QString name = q.value(0).toString(), role = q.value(1).toString();
        // Permit is 1 exactly for operators whose role is 普通用户 and 0 for every other role.
        QCOMPARE(q.value(2).toInt(), role == QStringLiteral("普通用户") ? 1 : 0);
        QStringList own, roles;
        QSqlQuery r = db.exec(
            QStringLiteral("select Code, Authority from T_UserAuthority where UserName = :n order by Code"),
            {{QStringLiteral("n"), name}});
        while (r.next())
            own << r.value(0).toString() + QLatin1Char('=') + QString::number(r.value(1).toBool());
        r = db.exec(
            QStringLiteral("select Code, Authority from T_PartAuthority where PartName = :r order by Code"),
            {{QStringLiteral("r"), role}});
        while (r.next())
            roles << r.value(0).toString() + QLatin1Char('=') + QString::number(r.value(1).toBool());
        // One rights row per catalogue entry, with the same codes and values as the role's rows.
        QCOMPARE(own.size(), catalogue);
        QCOMPARE(own, roles);
    }
    // The demo run creates four operators besides the first.
    QCOMPARE(operators, 4);

    // About five related rows per customer; the schedule holds entries for today and reminders ahead.
    qint64 related = 0;
    for (const char* t : {"contact", "T_Schedule", "T_price", "T_visit", "T_feedback", "T_trackcust",
                          "T_bargain", "T_sale", "T_SaleDetail"})
        if (!salesScale || !QLatin1String(t).startsWith(QLatin1String("T_Sale"), Qt::CaseInsensitive))
            related += count(db, QStringLiteral("select count(*) from %1").arg(QLatin1String(t)));
    // Bills asked for by number are not the customers' own share of about two rows.
    if (salesScale) related += 2 * customers;
    // The total per customer must fall between 3 and 8, e.g. 150 to 400 rows for 50 customers.
    QVERIFY2(related >= 3 * customers && related <= 8 * customers, qPrintable(QString::number(related)));
    int todays = 0, reminders = 0;
    q = db.exec(QStringLiteral("select StartDate, Awoke, AwokeDate from T_Schedule"));
    while (q.next()) {
        if (q.value(0).toDateTime().date() == today) ++todays;
        // A reminder counts when Awoke is set and its date is today or later.
        if (q.value(1).toBool() && q.value(2).toDateTime().date() >= today) ++reminders;
    }
    QVERIFY(todays > 0);
    QVERIFY(reminders > 0);
}

// passwd NAME: the password typed twice is stored as the program's hash; --empty removes it; a
// mismatch, an empty entry or an unknown name change nothing.
void TestAdmin::passwd_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");   // in stderr (failures) or stdout (success)
    QTest::addColumn<QString>("password");  // what the stored value now matches; null: unchanged

    // A password with a blank and characters beyond ASCII is stored as typed, read from the two
    // lines of input.
    QTest::newRow("typed twice") << QStringList{"passwd", "Admin"} << QByteArray("s3cret 密码\ns3cret 密码\n")
                                 << 0 << "a new password was set for Admin" << QStringLiteral("s3cret 密码");
    // The name matches in any letter case; the message repeats it as given.
    QTest::newRow("name in other case") << QStringList{"passwd", "admin"} << QByteArray("x\nx\n") << 0
                                        << "a new password was set for admin" << QStringLiteral("x");
    // The password column is emptied; this empty, non-null string selects that case in the test
    // body.
    QTest::newRow("emptied") << QStringList{"passwd", "Admin", "--empty"} << QByteArray() << 0
                             << "the password of Admin was removed" << QString("");
    QTest::newRow("different twice") << QStringList{"passwd", "Admin"} << QByteArray("one\ntwo\n") << 1
                                     << "do not match" << QString();
    // A missing second line counts as a mismatch.
    QTest::newRow("second missing") << QStringList{"passwd", "Admin"} << QByteArray("one\n") << 1
                                    << "do not match" << QString();
    // No input at all: nothing to read and nothing changed.
    QTest::newRow("nothing typed") << QStringList{"passwd", "Admin"} << QByteArray() << 1
                                   << "no password was given" << QString();
    // Two empty lines are refused, and the message points to --empty for removing a password.
    QTest::newRow("empty typed") << QStringList{"passwd", "Admin"} << QByteArray("\n\n") << 1 << "--empty"
                                 << QString();
    QTest::newRow("unknown operator") << QStringList{"passwd", "Nobody"} << QByteArray("x\nx\n") << 1
                                      << "no operator named \"Nobody\"" << QString();
}

void TestAdmin::passwd() {
    QFETCH(QStringList, args);
    QFETCH(QByteArray, input);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    QFETCH(QString, password);
    const ConnectionSettings s = test::TestDb::fresh();
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("Config.ini")), iniFor(s));
    // A plain value stored beforehand, so a run that changes nothing can be told apart.
    const QString before = QStringLiteral("old");
    {
        Database db(QStringLiteral("prepare"));
        QVERIFY(db.open(s));
        // Sets the password of the operator with UserID 1, whom the rows call Admin.
        db.execute(QStringLiteral("update admin set Password = :p where UserID = 1"),
                   {{QStringLiteral("p"), before}});
    }
    // The input is piped to the tool, which reads the password lines from it.
    const Result r = runAdmin(QStringList{QStringLiteral("--home"), dir.path()} + args, input);
    QCOMPARE(r.code, exitCode);
    // Success messages go to standard output, failures to the error output.
    QVERIFY2((exitCode == 0 ? r.out : r.err).contains(message), qPrintable(r.out + r.err));
    Database db(QStringLiteral("check"));
    QVERIFY(db.open(s));
    const QString stored =
        db.scalar(QStringLiteral("select Password from admin where UserID = 1")).toString();
    // A null expected password means the stored value must still be the old one.
    if (password.isNull()) {
        QCOMPARE(stored, before);
    } else if (password.isEmpty()) {
        // An empty string means the password was removed.
        QCOMPARE(stored, QString());
    } else {
        // Otherwise the stored value is a hash that matches the typed password and not the old
        // one.
        QVERIFY2(password::isHash(stored), qPrintable(stored));
        QVERIFY(password::matches(stored, password));
        QVERIFY(!password::matches(stored, before));
    }
    // No run adds an operator, the unknown name included.
    QCOMPARE(count(db, QStringLiteral("select count(*) from admin")), 1);
}

// check: each kind of violation planted into a database that is right otherwise is reported, one line
// naming the row, and nothing else is. `unchecked` names a column (table.column) whose width the server
// is told not to enforce while planting; unique indexes are dropped by the planting statements.
void TestAdmin::checkReportsEachViolation_data() {
    QTest::addColumn<QStringList>("plant");
    QTest::addColumn<QString>("unchecked");
    QTest::addColumn<QStringList>("expected");

    // The base alone gives no violation lines.
    QTest::newRow("nothing planted") << QStringList() << QString() << QStringList();

    // Rows of a customer who does not exist.
    for (const auto& [table, key, column] : {std::tuple{"contact", "ContactId", "CustCode"},
                                             {"T_Schedule", "ScheduleID", "CustCode"},
                                             {"T_price", "ID", "custcode"},
                                             {"T_visit", "ID", "custcode"},
                                             {"T_feedback", "ID", "custcode"},
                                             {"T_trackcust", "ID", "custcode"},
                                             {"T_bargain", "ID", "custcode"},
                                             {"T_sale", "ID", "CustCode"}})
        QTest::addRow("%s of no customer", table)
            << QStringList{QStringLiteral("insert into %1 (%2, %3) values (601, 'KH9')")
                               .arg(QLatin1String(table), QLatin1String(key), QLatin1String(column))}
            << QString()
            << QStringList{QStringLiteral("%1 %2=601: %3 \"KH9\" names no customer")
                               .arg(QLatin1String(table), QLatin1String(key), QLatin1String(column))};
    // A null customer code is shown as null, without quotes.
    QTest::newRow("contact without a customer code")
        << QStringList{"insert into contact (ContactId, Name) values (601, '无名')"} << QString()
        << QStringList{"contact ContactId=601: CustCode null names no customer"};

    // Bill lines.
    QTest::newRow("line of no bill")
        << QStringList{"insert into T_SaleDetail (SaleDetailID, BillCode, Custcode, SalePrice, Number, DisCount, "
                       "SaleMoney) values (601, 'FH9', 'KH1', 1, 1, 1, 1)"}
        << QString() << QStringList{"T_SaleDetail SaleDetailID=601: BillCode \"FH9\" names no bill"};
    // The line is reported, not the bill, when their customer codes differ.
    QTest::newRow("line of another customer")
        << QStringList{"update T_SaleDetail set Custcode = 'KH2' where SaleDetailID = 562"} << QString()
        << QStringList{
               "T_SaleDetail SaleDetailID=562: Custcode \"KH2\" is not the customer code \"KH1\" of its "
               "bill \"FH1\""};
    // Moving a bill reports each of its three lines, since each now differs from its bill.
    QTest::newRow("bill moved to another customer without its lines")
        << QStringList{"update T_sale set CustCode = 'KH2' where ID = 551"} << QString()
        << QStringList{
               "T_SaleDetail SaleDetailID=561: Custcode \"KH1\" is not the customer code \"KH2\" of its bill "
               "\"FH1\"",
               "T_SaleDetail SaleDetailID=562: Custcode \"KH1\" is not the customer code \"KH2\" of its bill "
               "\"FH1\"",
               "T_SaleDetail SaleDetailID=563: Custcode \"KH1\" is not the customer code \"KH2\" of its bill "
               "\"FH1\""};

    // Codes held twice, compared as their unique index compares them.
    QTest::newRow("customer code in another case")
        << QStringList{"drop index ux_custom_custcode",
                       "insert into custom (CustID, CustCode, Company) values (601, 'kh1', 'Copy')"}
        << QString() << QStringList{"custom CustID=501, CustID=601: CustCode \"KH1\" is held by 2 rows"};
    QTest::newRow("product code")
        << QStringList{"drop index ux_t_products_product_code",
                       "insert into T_Products (Product_ID, Product_Code, Product) values (601, 'P1', "
                       "'螺母')"}
        << QString()
        << QStringList{"T_Products Product_ID=541, Product_ID=601: Product_Code \"P1\" is held by 2 rows"};
    // Three holders of one bill number, 'FH1', a copy and 'fh1', give one line with all three
    // keys.
    QTest::newRow("bill number three times")
        << QStringList{"drop index ux_t_sale_billcode",
                       "insert into T_sale (ID, BillCode, CustCode) values (601, 'FH1', 'KH1'), (602, 'fh1', "
                       "'KH1')"}
        << QString() << QStringList{"T_sale ID=551, ID=601, ID=602: BillCode \"FH1\" is held by 3 rows"};
    QTest::newRow("operator name")
        << QStringList{"drop index ux_admin_username",
                       "insert into admin (UserID, UserName) values (601, 'ADMIN')"}
        << QString() << QStringList{"admin UserID=1, UserID=601: UserName \"Admin\" is held by 2 rows"};
    QTest::newRow("category code")
        << QStringList{"drop index ux_dict_cust_category_code",
                       "insert into Dict_Cust_Category (ID, Code, Name) values (601, '0101', '重复')"}
        << QString() << QStringList{"Dict_Cust_Category ID=532, ID=601: Code \"0101\" is held by 2 rows"};
    // The index is on lower(trim(name)), so ' 中国 ' collides with the country row whose key is 1;
    // the check names the expression it compares.
    QTest::newRow("list name with blanks")
        << QStringList{"drop index ux_dict_country_lower_trim_name",
                       "insert into Dict_Country (id, name) values (601, ' 中国 ')"}
        << QString()
        << QStringList{"Dict_Country id=1, id=601: lower(trim(name)) \"中国\" is held by 2 rows"};

    // Category codes: two digits per level, at most five levels, under an existing parent.
    for (const char* code : {"013", "01a1", "", " 01"})
        QTest::addRow("category code \"%s\"", code)
            << QStringList{QStringLiteral(
                               "insert into Dict_Cust_Category (ID, Code, Name) values (601, '%1', 'x')")
                               .arg(QLatin1String(code))}
            << QString()
            << QStringList{
                   QStringLiteral("Dict_Cust_Category ID=601: Code \"%1\" is not two digits per level")
                       .arg(QLatin1String(code))};
    QTest::newRow("category of no parent")
        << QStringList{"insert into Dict_Product_Category (ID, Code, Name) values (601, '0909', 'x')"}
        << QString() << QStringList{"Dict_Product_Category ID=601: Code \"0909\" has no parent \"09\""};
    // Deleting 0101 leaves 010101 without its parent.
    QTest::newRow("category whose parent was deleted")
        << QStringList{"delete from Dict_Cust_Category where ID = 532"} << QString()
        << QStringList{"Dict_Cust_Category ID=533: Code \"010101\" has no parent \"0101\""};
    // 603 has twelve digits, six levels; 601 and 602 give it a chain of parents, so only the depth
    // is reported.
    QTest::newRow("category of six levels")
        << QStringList{"insert into Dict_Cust_Category (ID, Code, Name) values (601, '0101010101', 'x'), "
                       "(602, '01010101', 'x'), (603, '010101010101', 'x')"}
        << QString() << QStringList{"Dict_Cust_Category ID=603: Code \"010101010101\" has more than 5 levels"};

    // The main contact named in the customer row.
    for (const auto& [name, plant, contact] :
         {std::tuple{"main contact not main", "update custom set MainContact = '李四' where CustID = 501",
                     "李四"},
          {"main contact of nobody", "update custom set MainContact = '王五' where CustID = 501", "王五"},
          {"main contact of another customer", "update custom set MainContact = 'wang' where CustID = 501",
           "wang"}})
        QTest::newRow(name) << QStringList{plant} << QString()
                            << QStringList{
                                   QStringLiteral("custom CustID=501: MainContact \"%1\" is not a main "
                                                  "contact of customer \"KH1\"")
                                       .arg(QString::fromUtf8(contact))};
    // Without its main flag, contact 513 no longer backs customer KH2's MainContact "Wang".
    QTest::newRow("main contact no longer main")
        << QStringList{"update contact set Main = 0 where ContactId = 513"} << QString()
        << QStringList{"custom CustID=502: MainContact \"Wang\" is not a main contact of customer \"KH2\""};

    // Line amounts: price × quantity × discount, four places half to even.
    for (const auto& [name, plant, line] :
         {std::tuple{
              "amount off", "update T_SaleDetail set SaleMoney = 33.7 where SaleDetailID = 561",
              "561: SaleMoney 33.7000 is not SalePrice × Number × DisCount 12.5000 × 3 × 0.9 = 33.7500"},
          {"amount cut instead of rounded",
           "update T_SaleDetail set SaleMoney = 0.4999 where SaleDetailID = 562",
           "562: SaleMoney 0.4999 is not SalePrice × Number × DisCount 0.3333 × 3 × 0.5 = 0.5000"},
          {"amount rounded half up", "update T_SaleDetail set SaleMoney = 0.0003 where SaleDetailID = 563",
           "563: SaleMoney 0.0003 is not SalePrice × Number × DisCount 0.0001 × 5 × 0.5 = 0.0002"},
          {"amount missing", "update T_SaleDetail set SaleMoney = null where SaleDetailID = 561",
           "561: SaleMoney null is not SalePrice × Number × DisCount 12.5000 × 3 × 0.9 = 33.7500"},
          {"discount changed after the save",
           "update T_SaleDetail set DisCount = 0.8 where SaleDetailID = 561",
           "561: SaleMoney 33.7500 is not SalePrice × Number × DisCount 12.5000 × 3 × 0.8 = 30.0000"}})
        QTest::newRow(name) << QStringList{plant} << QString()
                            << QStringList{QStringLiteral("T_SaleDetail SaleDetailID=") +
                                           QString::fromUtf8(line)};

    // Rights rows.
    QTest::newRow("right missing")
        << QStringList{"delete from T_UserAuthority where UserName = 'Admin' and Code = '0101'"} << QString()
        << QStringList{"admin UserID=1: operator \"Admin\" has 91 rights rows, not 92"};
    QTest::newRow("operator without rights")
        << QStringList{"insert into admin (UserID, UserName) values (601, 'Li')"} << QString()
        << QStringList{"admin UserID=601: operator \"Li\" has 0 rights rows, not 92"};
    // Still 92 rows, but code 0102 twice and 0101 gone, so 91 different rights.
    QTest::newRow("right twice, another missing")
        << QStringList{"update T_UserAuthority set Code = '0102' where UserName = 'Admin' and Code = '0101'"}
        << QString()
        << QStringList{
               "admin UserID=1: the 92 rights rows of operator \"Admin\" hold 91 different rights of the "
               "catalogue, not 92"};
    // Shrinking the catalogue gives two lines: the catalogue's own count first, then Admin's 92
    // rows that now hold only 91 catalogue rights.
    QTest::newRow("right gone from the catalogue")
        << QStringList{"delete from T_System where Code = '0101'"} << QString()
        << QStringList{
               "T_System: the catalogue holds 91 rights, not 92",
               "admin UserID=1: the 92 rights rows of operator \"Admin\" hold 91 different rights of the "
               "catalogue, not 92"};

    // Texts wider than their column, in characters.
    QTest::newRow("post code too long")
        << QStringList{"update custom set PostCode = '12345678901' where CustID = 501"} << "custom.PostCode"
        << QStringList{"custom CustID=501: PostCode holds 11 characters, more than 10"};
    // 51 characters that take three bytes each are reported as 51 characters.
    QTest::newRow("name of 51 characters")
        << QStringList{QStringLiteral("update contact set Name = '%1' where ContactId = 514")
                           .arg(QString(51, QChar(0x540D)))}
        << "contact.Name" << QStringList{"contact ContactId=514: Name holds 51 characters, more than 50"};
    // A row of a table without a key is named by the first 60 characters of its text and an
    // ellipsis.
    QTest::newRow("work table row without a key")
        << QStringList{QStringLiteral("insert into T_Temp_CustCount (company) values ('%1')")
                           .arg(QString(201, 'A'))}
        << "T_Temp_CustCount.company"
        << QStringList{
               QStringLiteral("T_Temp_CustCount company=\"%1…\": company holds 201 characters, more than 200")
                   .arg(QString(60, 'A'))};
}

void TestAdmin::checkReportsEachViolation() {
    QFETCH(QStringList, plant);
    QFETCH(QString, unchecked);
    QFETCH(QStringList, expected);
    const ConnectionSettings s = test::TestDb::fresh();
    {
        // The planting connection is closed at the end of the block, before the tool reads the
        // database.
        Database db(QStringLiteral("plant"));
        QVERIFY(db.open(s));
        // Every case starts from the same base, which on its own has no violation.
        for (const QString& sql : checkBase()) db.exec(sql);
        if (!unchecked.isEmpty()) {
            if (db.isSqlite()) {
                db.exec(QStringLiteral("pragma ignore_check_constraints = 1"));
            } else {
                // On Postgres the column's check constraint, named table_column_check in lower
                // case, is dropped instead.
                const QStringList tc = unchecked.toLower().split(QLatin1Char('.'));
                db.exec(QStringLiteral("alter table %1 drop constraint %1_%2_check").arg(tc[0], tc[1]));
            }
        }
        for (const QString& sql : plant) db.exec(sql);
    }
    const Result r = runCheck(s);
    QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The last output line is the summary, starting "checked the "; all lines and the error output
    // are printed if it is missing.
    QVERIFY2(!lines.isEmpty() && lines.last().startsWith(QStringLiteral("checked the ")),
             qPrintable(r.out + r.err));
    const QString summary = lines.takeLast();
    // The remaining lines must be exactly the expected ones, in their order.
    QCOMPARE(lines, expected);
    // Exit code 0 with no violations, 1 with any.
    QCOMPARE(r.code, expected.isEmpty() ? 0 : 1);
    // The summary ends with the count: "no violations", "1 violation" or e.g. "3 violations".
    QVERIFY2(
        summary.endsWith(expected.isEmpty()     ? QStringLiteral(": no violations")
                         : expected.size() == 1 ? QStringLiteral(": 1 violation")
                                                : QStringLiteral(": %1 violations").arg(expected.size())),
        qPrintable(summary));
    // Nothing is written to the error output when the check itself runs.
    QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
}

// A database as init leaves it, and one filled by demo, hold nothing that check reports.
void TestAdmin::checkFindsNothingInFreshAndDemoDatabases() {
    // A fresh database as the test setup leaves it: the summary is the only line of output.
    const ConnectionSettings s = test::TestDb::fresh();
    Result r = runCheck(s);
    QCOMPARE(r.code, 0);
    QVERIFY2(r.out.startsWith(QStringLiteral("checked the ")) &&
                 r.out.trimmed().endsWith(QStringLiteral(": no violations")) &&
                 r.out.count(QLatin1Char('\n')) == 1,
             qPrintable(r.out + r.err));

    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("Config.ini")), iniFor(s));
    // 300 customers and 40 rates give a larger demo database to check.
    r = runAdmin({QStringLiteral("--home"), dir.path(), QStringLiteral("demo"), QStringLiteral("--customers"),
                  QStringLiteral("300"), QStringLiteral("--rates"), QStringLiteral("40")});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    r = runCheck(s);
    QCOMPARE(r.code, 0);
    QVERIFY2(
        r.out.trimmed().endsWith(QStringLiteral(": no violations")) && r.out.count(QLatin1Char('\n')) == 1,
        qPrintable(r.out + r.err));
}

// The tool runs in its own process and the tests open no windows, so no GUI application is needed.
QTEST_GUILESS_MAIN(TestAdmin)
#include "tst_admin.moc"
