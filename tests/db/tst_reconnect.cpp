#include <QAbstractItemModelTester>
#include <QSqlError>
#include <QThread>
#include <QtTest>
#include <atomic>
#include <memory>

#include "CommandGuard.h"
#include "Dataset.h"
#include "DatasetFixture.h"
#include "Transaction.h"
#include "Workstation.h"

using namespace qv;

namespace {

// The text a command shows when the connection to the server went away under it.
QString lostText() { return DbError::connectionLost(QSqlError(), QString()).text(); }

// Ends the server process that serves `victim`, as a restart of the server does, from a connection of
// its own; returns once that process is gone.
bool endSession(Database& victim) {
    const QVariant pid = victim.scalar(QStringLiteral("select pg_backend_pid()"));
    Database killer(QStringLiteral("qv_test_killer"));
    QString err;
    if (!killer.open(victim.settings(), &err)) {
        qWarning("cannot open a second connection: %s", qPrintable(err));
        return false;
    }
    return killer
        .scalar(QStringLiteral("select pg_terminate_backend(:p, 10000)"), {{QStringLiteral("p"), pid}})
        .toBool();
}

// Runs `fn`; the DbError it threw (or none).
std::optional<DbError> failureOf(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const DbError& e) {
        return e;
    }
    return std::nullopt;
}

}  // namespace

// The connection to the database server is lost (the server restarts at night while workstations are
// open): the command that meets the loss says so once, work of a transaction it broke is stored not at
// all, and the next command works on a new connection. On one SQLite file, programs that write at the
// same time wait for each other instead of failing.
class TestReconnect : public QObject, test::DatasetTables {
    Q_OBJECT

private slots:
    void cleanup() {
        db.reset();
        test::TestDb::endCase();
    }

    void theCommandAfterTheLossReportsItAndTheNextOneWorks() {
        if (!test::TestDb::usingPostgres()) QSKIP("a SQLite file has no server to lose");
        test::Workstation ws(test::TestDb::fresh());
        ws.loginAsAdmin();
        Frm_Data& data = *ws.data;
        auto addCustomer = [&](const QString& code) {
            data.db().execute(
                QStringLiteral("insert into custom (CustCode, Company) values (:c, :n)"),
                {{QStringLiteral("c"), code}, {QStringLiteral("n"), QStringLiteral("公司 ") + code}});
        };
        for (const char* code : {"K001", "K002", "K003"}) addCustomer(QString::fromLatin1(code));
        data.OpenQuery(*data.Qry_Cust, QStringLiteral("select * from custom"));
        QCOMPARE(data.Qry_Cust->rowCount(), 3);
        const int generation = data.db().connectionGeneration();

        QVERIFY(endSession(data.db()));

        // The command that meets the loss: one message, and the shared list is not left half read.
        ws.prompter.expect(lostText());
        QVERIFY(!runGuarded(ws.prompter, nullptr, [&] { data.Qry_Cust->refresh(); }));
        QVERIFY_WORKSTATION(ws);
        QVERIFY(data.db().connectionLost());

        // The next commands run on a new connection, with the same login, and find every committed row.
        QVERIFY(runGuarded(ws.prompter, nullptr, [&] {
            data.Qry_Cust->refresh();
            addCustomer(QStringLiteral("K004"));
        }));
        QVERIFY_WORKSTATION(ws);
        QVERIFY(!data.db().connectionLost());
        QCOMPARE(data.db().connectionGeneration(), generation + 1);
        QCOMPARE(data.Qry_Cust->rowCount(), 3);
        QCOMPARE(data.db().scalar(QStringLiteral("select count(*) from custom")).toInt(), 4);
        QVERIFY(ws.login.isLoggedIn());
        QCOMPARE(ws.login.currentUser(), QStringLiteral("Admin"));
    }

    void aTransactionTheLossBrokeStoresNothing_data() {
        QTest::addColumn<QString>("lostAt");
        QTest::newRow("a later write") << "write";
        QTest::newRow("the commit") << "commit";
        QTest::newRow("an inner guard's write") << "inner";
        // Code that takes a failed statement as a refused row and goes on writing must not go on
        // on a new connection, outside the transaction.
        QTest::newRow("writing on after the failure") << "caught";
    }
    void aTransactionTheLossBrokeStoresNothing() {
        QFETCH(QString, lostAt);
        if (!test::TestDb::usingPostgres()) QSKIP("a SQLite file has no server to lose");
        QVERIFY(create());
        addCustomer(QStringLiteral("A"), QStringLiteral("before"));
        Dataset list(*db, QStringLiteral("cust"));
        QAbstractItemModelTester tester(&list);
        list.setSql(QStringLiteral("select * from cust"));
        list.setUpdateTable(QStringLiteral("cust"), QStringLiteral("ID"));
        list.open();

        auto write = [&](const QString& code) { addCustomer(code, QStringLiteral("in the transaction")); };
        int reported = 0;
        try {
            Transaction tx(*db);
            list.append();
            list.setValue(QStringLiteral("Code"), QStringLiteral("B"));
            list.post();
            write(QStringLiteral("C"));
            QVERIFY(endSession(*db));
            if (lostAt == QLatin1String("write")) {
                write(QStringLiteral("D"));
            } else if (lostAt == QLatin1String("inner")) {
                Transaction inner(*db);
                write(QStringLiteral("D"));
                inner.commit();
            } else if (lostAt == QLatin1String("caught")) {
                for (const char* code : {"D", "E"}) {
                    const auto e = failureOf([&] { write(QString::fromLatin1(code)); });
                    QVERIFY(e && e->isConnectionLost());
                    ++reported;
                }
            }
            tx.commit();
            QFAIL("the transaction was committed");
        } catch (const DbError& e) {
            QVERIFY2(e.isConnectionLost(), qPrintable(e.text()));
            QCOMPARE(e.text(), lostText());
            ++reported;
        }
        QVERIFY(reported >= 1);
        QCOMPARE(db->transactionDepth(), 0);
        QVERIFY(!db->inTransaction());

        // Nothing of the transaction is stored; the list, read again, shows what is.
        QCOMPARE(db->scalar(QStringLiteral("select count(*) from cust")).toInt(), 1);
        QCOMPARE(db->scalar(QStringLiteral("select Code from cust")).toString(), QStringLiteral("A"));
        QCOMPARE(list.rowCount(), 1);
        QCOMPARE(list.value(0, QStringLiteral("Code")).toString(), QStringLiteral("A"));

        // And the next transaction is a whole one again.
        {
            Transaction tx(*db);
            write(QStringLiteral("F"));
            tx.commit();
        }
        QCOMPARE(db->scalar(QStringLiteral("select count(*) from cust")).toInt(), 2);
    }

    void aListBeingReadInPagesGoesOnAfterTheLoss() {
        if (!test::TestDb::usingPostgres()) QSKIP("a SQLite file has no server to lose");
        QVERIFY(create());
        const int total = 3000;
        addCustomers(total);
        Dataset ds(*db, QStringLiteral("cust"));
        QAbstractItemModelTester tester(&ds);
        ds.setSql(QStringLiteral("select * from cust"));
        ds.open();
        const int firstPage = ds.rowCount();
        QVERIFY(firstPage > 0 && firstPage < total);

        QVERIFY(endSession(*db));
        // The rows of the page in hand are shown; the next page needs the server: reported once.
        int failures = 0;
        QString text;
        while (ds.canFetchMore() && failures == 0) {
            if (const auto e = failureOf([&] { ds.fetchMore(); })) {
                ++failures;
                text = e->text();
                QVERIFY(e->isConnectionLost());
            }
        }
        QCOMPARE(failures, 1);
        QCOMPARE(text, lostText());
        const int shown = ds.rowCount();
        QVERIFY(shown >= firstPage);
        QVERIFY2(ds.canFetchMore(), "the rows not read yet must not look like the end of the list");

        // Asked again, it reads on from where it stopped, on a new connection: every row once, in order.
        while (ds.canFetchMore()) ds.fetchMore();
        QCOMPARE(ds.rowCount(), total);
        for (int r = 0; r < total; ++r) QCOMPARE(ds.value(r, QStringLiteral("Amount")).toInt(), r + 1);

        // Lost again while open: opening it again reads it whole.
        QVERIFY(endSession(*db));
        const auto e = failureOf([&] { ds.open(); });
        QVERIFY(e && e->isConnectionLost());
        QVERIFY(!ds.isOpen());
        ds.open();
        ds.fetchAll();
        QCOMPARE(ds.recordCount(), total);
    }

    void writersOnOneSqliteFileWaitForEachOther() {
        if (test::TestDb::usingPostgres()) QSKIP("two programs on one SQLite file");
        QVERIFY(create());
        const ConnectionSettings settings = db->settings();
        db.reset();

        // Each writer reads the highest amount and writes the next one in one transaction, as a bill
        // number is taken: with a write lock taken at the start, no writer is refused ("database is
        // locked") and no two take the same number.
        constexpr int kPerWriter = 150;
        std::atomic<int> written{0};
        QStringList errors;
        QMutex errorsLock;
        auto writer = [&](int id) {
            Database own(QStringLiteral("qv_test_writer_%1").arg(id));
            QString err;
            if (!own.open(settings, &err)) {
                const QMutexLocker lock(&errorsLock);
                errors << err;
                return;
            }
            for (int i = 0; i < kPerWriter; ++i) {
                try {
                    Transaction tx(own);
                    const int next =
                        own.scalar(QStringLiteral("select coalesce(max(Amount), 0) + 1 from cust")).toInt();
                    own.execute(QStringLiteral("insert into cust (Code, Amount) values (:c, :a)"),
                                {{QStringLiteral("c"), QStringLiteral("W%1-%2").arg(id).arg(i)},
                                 {QStringLiteral("a"), next}});
                    tx.commit();
                    ++written;
                } catch (const DbError& e) {
                    const QMutexLocker lock(&errorsLock);
                    errors << e.text();
                }
            }
        };
        std::unique_ptr<QThread> a(QThread::create(writer, 1)), b(QThread::create(writer, 2));
        a->start();
        b->start();
        QVERIFY(a->wait(120000));
        QVERIFY(b->wait(120000));
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
        QCOMPARE(written.load(), 2 * kPerWriter);

        Database check(QStringLiteral("qv_test_check"));
        QVERIFY(check.open(settings));
        QCOMPARE(check.scalar(QStringLiteral("select count(distinct Amount) from cust")).toInt(),
                 2 * kPerWriter);
        QCOMPARE(check.scalar(QStringLiteral("select max(Amount) from cust")).toInt(), 2 * kPerWriter);
        QCOMPARE(check.scalar(QStringLiteral("pragma journal_mode")).toString(), QStringLiteral("wal"));
    }
};

QTEST_MAIN(TestReconnect)
#include "tst_reconnect.moc"
