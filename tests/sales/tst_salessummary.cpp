#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QMenu>
#include <QTabWidget>
#include <QTableView>
#include <QThread>
#include <QtTest>
#include <atomic>
#include <memory>

#include "DBGrid.h"
#include "Dataset.h"
#include "Frm_Data.h"
#include "Frm_Main.h"
#include "Frm_SalesSummary.h"
#include "SalesQueryCommands.h"
#include "SalesSummary.h"
#include "Schema.h"
#include "WidgetAccess.h"
#include "WindowTest.h"

using namespace qv;
using test::child;
using test::click;

namespace {

const QDate kFrom(2024, 3, 1);
const QDate kTo(2024, 3, 15);

QDateTime at(QDate day, int h, int m = 0, int s = 0) { return QDateTime(day, QTime(h, m, s)); }

// "group number salemoney" of every row, in the order shown; numbers without trailing zeros.
QStringList rowsOf(Dataset& ds, const char* group) {
    QStringList out;
    const auto num = [](const QVariant& v) { return QString::number(v.toDouble(), 'g', 12); };
    for (int r = 0; ds.isOpen() && r < ds.rowCount(); ++r)
        out << QStringLiteral("%1 %2 %3")
                   .arg(ds.value(r, QLatin1String(group)).toString(),
                        num(ds.value(r, QStringLiteral("number"))),
                        num(ds.value(r, QStringLiteral("salemoney"))));
    return out;
}

// A summary run of its own, on its own connection in a thread of its own: another workstation.
struct SecondRun {
    QStringList rows;
    QString error;
    std::atomic<bool> started{false}, done{false};

    QThread* start(const ConnectionSettings& settings, const SalesSummaryKind& kind, QDate from, QDate to,
                   bool withoutLock) {
        QThread* t = QThread::create([this, settings, &kind, from, to, withoutLock] {
            {
                Database db(QStringLiteral("qv_second_run"));
                QString why;
                if (!db.open(settings, &why)) {
                    error = why;
                } else {
                    schema::describeTo(db);
                    try {
                        Dataset result(db, QStringLiteral("second"));
                        SalesSummaryRun run(db, kind);
                        run.setWithoutLockForTest(withoutLock);
                        started = true;
                        run.run(from, to, {}, result);
                        rows = rowsOf(result, kind.groupColumn);
                        rows.sort();
                    } catch (const DbError& e) {
                        error = e.text();
                    }
                }
            }
            started = true;
            done = true;
        });
        t->start();
        return t;
    }
};

}  // namespace

// The three sales summaries: what they total, how they filter, and that two workstations running the
// same summary at once each see exactly their own period.
class TestSalesSummary : public test::WindowTest {
    Q_OBJECT

    Database& db() { return ws->db(); }

    void setUp() override { ws->clock.at = QDateTime(kTo, QTime(9, 30)); }

    void addBill(const QString& bill, const QDateTime& when, const QString& company, const QVariant& people) {
        db().execute(
            QStringLiteral("insert into T_sale (BillCode, CustCode, Custname, SaleDate, people) "
                           "values (:b, :c, :n, :d, :p)"),
            {{"b", bill}, {"c", QStringLiteral("C-") + company}, {"n", company}, {"d", when}, {"p", people}});
    }
    void addLine(const QString& bill, const QString& product, double number, double price, double money) {
        db().execute(QStringLiteral("insert into T_SaleDetail (BillCode, Product_Code, Product, SalePrice, "
                                    "Number, DisCount, SaleMoney) values (:b, :p, :n, :sp, :q, 1, :m)"),
                     {{"b", bill},
                      {"p", product},
                      {"n", QStringLiteral("品名") + product},
                      {"sp", price},
                      {"q", number},
                      {"m", money}});
    }
    void addProduct(const QString& code, const QString& name) {
        db().execute(
            QStringLiteral("insert into T_Products (Product_Code, Product, Unit_Name) values (:c, :n, '个')"),
            {{"c", code}, {"n", name}});
    }
    // Two customers, two salesmen (one bill without), lines inside and around the period.
    void storeSales() {
        addProduct("P1", "红色油漆");
        addProduct("P2", "蓝色油漆");
        addBill("B1", at(kFrom, 0), "甲公司", "张三");
        addLine("B1", "P1", 1.5, 10, 15);
        addBill("B2", at(kTo, 23, 59, 59), "甲公司", "李四");
        addLine("B2", "P1", 2.5, 12, 30);
        addBill("B3", at(kTo, 10), "乙公司", QVariant());
        addLine("B3", "P2", 2.5, 4, 10);
        addBill("B4", at(kFrom.addDays(-1), 23, 59, 59), "乙公司", "张三");  // before the period
        addLine("B4", "P1", 100, 1, 100);
        addBill("B5", at(kTo.addDays(1), 0), "甲公司", "张三");  // after it
        addLine("B5", "P2", 100, 1, 100);
    }

    static void setPeriod(QWidget& w, QDate from, QDate to) {
        child<QDateEdit>(w, "Date_From")->setDate(from);
        child<QDateEdit>(w, "Date_To")->setDate(to);
    }
    static QString footer(SalesSummaryWindow& w, const char* field) {
        return w.grid().footerText(w.grid().columnOf(QLatin1String(field)));
    }

private slots:
    void initTestCase() { QGuiApplication::setQuitOnLastWindowClosed(false); }

    // Titles, captions and the grid menu of each window, opened from the main menu.
    void windows_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QStringList>("menu");
        const QStringList full{"设置列显示", "保存列属性", "刷新"};
        QTest::newRow("product") << "Menu_SaleSumProduct"
                                 << "按商品 名称汇总"
                                 << "产品销售分析条件"
                                 << "按商品名称汇总" << full;
        QTest::newRow("customer") << "Drop_SaleSumCust"
                                  << "按客户名称汇总"
                                  << "产品销售分析条件"
                                  << "按客户名称汇总" << full;
        QTest::newRow("salesman") << "Menu_SaleSumPeople"
                                  << "按业务员汇总"
                                  << "商品销售分析条件"
                                  << "按业务员汇总" << QStringList{"保存列属性"};
    }
    void windows() {
        QFETCH(QString, command);
        QFETCH(QString, title);
        QFETCH(QString, group);
        QFETCH(QString, tab);
        QFETCH(QStringList, menu);
        Frm_Main mw(*ws->ctx);
        installSalesQueryCommands(*ws->ctx, mw);
        ws->loginAsAdmin();
        mw.reminderTimer()->stop();
        bool seen = false;
        ws->onModal([&](QDialog& d) {
            seen = true;
            QCOMPARE(d.windowTitle(), title);
            QCOMPARE(child<QGroupBox>(d, "GroupBox1")->title(), group);
            QCOMPARE(child<QTabWidget>(d, "PageControl1")->tabText(0), tab);
            QCOMPARE(child<QDateEdit>(d, "Date_From")->date(), kFrom);
            QCOMPARE(child<QDateEdit>(d, "Date_To")->date(), kTo);
            auto& w = static_cast<SalesSummaryWindow&>(d);
            QVERIFY(!w.dataset()->isOpen());  // empty until the first run
            QStringList captions;
            for (QAction* a : w.gridMenu()->actions()) captions << a->text();
            QCOMPARE(captions, menu);
        });
        mw.action(command)->trigger();
        QVERIFY(seen);
    }

    // Totals of the period's whole days: fractions kept, prices summed, nothing from the days around.
    void totals_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("numberFooter");
        QTest::addColumn<QString>("moneyFooter");
        QTest::newRow("product") << 0 << QStringList{"P1 4 45", "P2 2.5 10"} << "6.50"
                                 << "55.00";
        QTest::newRow("customer") << 1 << QStringList{"乙公司 2.5 10", "甲公司 4 45"} << "6.50"
                                  << "55.00";
        // The bill without a salesman makes a group of its own.
        QTest::newRow("salesman") << 2 << QStringList{" 2.5 10", "张三 1.5 15", "李四 2.5 30"} << "6.50"
                                  << "55.00";
    }
    void totals() {
        QFETCH(int, kind);
        QFETCH(QStringList, rows);
        QFETCH(QString, numberFooter);
        QFETCH(QString, moneyFooter);
        storeSales();
        const SalesSummaryKind* kinds[] = {&productSummaryKind(), &customerSummaryKind(),
                                           &salesmanSummaryKind()};
        SalesSummaryWindow w(*ws->ctx, *kinds[kind]);
        setPeriod(w, kFrom, kTo);
        click(w, "Btn_Analyse");
        QStringList shown = rowsOf(*w.dataset(), kinds[kind]->groupColumn);
        shown.sort();
        QCOMPARE(shown, rows);
        QCOMPARE(footer(w, "number"), numberFooter);
        QCOMPARE(footer(w, "salemoney"), moneyFooter);
        if (kind == 0) {
            QCOMPARE(w.dataset()->value(0, QStringLiteral("saleprice")).toDouble(), 22.0);  // 10 + 12
            QCOMPARE(w.dataset()->value(0, QStringLiteral("Product")).toString(), QStringLiteral("红色油漆"));
        }
        // A period without sales empties the table and shows nothing.
        setPeriod(w, kTo.addDays(10), kTo.addDays(20));
        click(w, "Btn_Analyse");
        QCOMPARE(w.dataset()->rowCount(), 0);
        QCOMPARE(
            db().scalar(QStringLiteral("select count(*) from ") + QLatin1String(kinds[kind]->table)).toInt(),
            0);
    }

    // The filters narrow what is shown; the table keeps every group of the period.
    void filters_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("customer: exact") << 1 << "甲公司"
                                         << "" << QStringList{"甲公司 4 45"};
        QTest::newRow("customer: part") << 1 << "甲"
                                        << "" << QStringList{};
        QTest::newRow("customer: blanks") << 1 << "   "
                                          << "" << QStringList{"乙公司 2.5 10", "甲公司 4 45"};
        QTest::newRow("customer: trailing blank") << 1 << "甲公司 "
                                                  << "" << QStringList{};
        QTest::newRow("salesman: exact") << 2 << "张三"
                                         << "" << QStringList{"张三 1.5 15"};
        QTest::newRow("product: part of name") << 0 << "红色"
                                               << "" << QStringList{"P1 4 45"};
        QTest::newRow("product: part of code") << 0 << ""
                                               << "2" << QStringList{"P2 2.5 10"};
        QTest::newRow("product: both") << 0 << "油漆"
                                       << "P" << QStringList{"P1 4 45", "P2 2.5 10"};
        QTest::newRow("product: wildcard") << 0 << "蓝_油"
                                           << "" << QStringList{"P2 2.5 10"};
        QTest::newRow("product: quote") << 0 << "O'B"
                                        << "" << QStringList{};
    }
    void filters() {
        QFETCH(int, kind);
        QFETCH(QString, name);
        QFETCH(QString, code);
        QFETCH(QStringList, rows);
        storeSales();
        const SalesSummaryKind* kinds[] = {&productSummaryKind(), &customerSummaryKind(),
                                           &salesmanSummaryKind()};
        SalesSummaryWindow w(*ws->ctx, *kinds[kind]);
        setPeriod(w, kFrom, kTo);
        child<QComboBox>(w, "Combo_Name")->setEditText(name);
        if (kind == 0) child<QComboBox>(w, "Combo_Code")->setEditText(code);
        click(w, "Btn_Analyse");
        QStringList shown = rowsOf(*w.dataset(), kinds[kind]->groupColumn);
        shown.sort();
        QCOMPARE(shown, rows);
        const int groups = kind == 2 ? 3 : 2;
        QCOMPARE(
            db().scalar(QStringLiteral("select count(*) from ") + QLatin1String(kinds[kind]->table)).toInt(),
            groups);
    }

    // More groups than a grid reads at first: every row is there, the footers count all of them, and
    // typing in the grid finds a row.
    void manyGroups() {
        const int n = 10050;
        db().execute(
            QStringLiteral("insert into T_sale (BillCode, CustCode, Custname, SaleDate) "
                           "with recursive k(i) as (select 1 union all select i + 1 from k where i < %1) "
                           "select 'B' || cast(i as varchar(10)), 'C' || cast(i as varchar(10)), "
                           "'Kunde' || cast(100000 + i as varchar(10)), null from k")
                .arg(n));
        db().execute(QStringLiteral("update T_sale set SaleDate = :d"), {{"d", at(kFrom.addDays(4), 10)}});
        db().execute(
            QStringLiteral("insert into T_SaleDetail (BillCode, Product_Code, SalePrice, Number, DisCount, "
                           "SaleMoney) select BillCode, 'P1', 2, 1.5, 1, 3 from T_sale"));
        Frm_Count_cust w(*ws->ctx);
        setPeriod(w, kFrom, kTo);
        w.show();
        click(w, "Btn_Analyse");
        QCOMPARE(w.dataset()->rowCount(), n);
        QVERIFY(w.dataset()->allFetched());
        QCOMPARE(footer(w, "number"), QStringLiteral("15075.00"));
        QCOMPARE(footer(w, "salemoney"), QStringLiteral("30150.00"));
        QCOMPARE(w.dataset()->value(n - 1, QStringLiteral("company")).toString(),
                 QStringLiteral("Kunde110050"));
        // Incremental search: typing the start of a name moves to its row.
        QTableView* view = w.grid().view();
        view->setFocus();
        view->setCurrentIndex(view->model()->index(0, w.grid().columnOf(QStringLiteral("company"))));
        QTest::keyClicks(view, QStringLiteral("Kunde10500"));
        QCOMPARE(w.dataset()->value(view->currentIndex().row(), QStringLiteral("company")).toString(),
                 QStringLiteral("Kunde105000"));
    }

    // Two workstations run the same summary at once: the first is held right after filling the table,
    // the second (its own connection, its own thread) waits for it, and each shows exactly its own
    // period. Without the table lock the second mixes or spoils the runs.
    void concurrentRuns_data() {
        QTest::addColumn<bool>("locked");
        QTest::newRow("locked") << true;
        QTest::newRow("without the lock") << false;
    }
    void concurrentRuns() {
        QFETCH(bool, locked);
        storeSales();
        const SalesSummaryKind& kind = customerSummaryKind();
        // An earlier run leaves rows in the table, as in daily use.
        {
            Dataset earlier(db(), QStringLiteral("earlier"));
            SalesSummaryRun(db(), kind).run(kFrom.addYears(-1), kTo.addYears(1), {}, earlier);
        }
        SecondRun second;
        std::unique_ptr<QThread> thread;
        bool secondWaited = false;
        Dataset first(db(), QStringLiteral("first"));
        SalesSummaryRun run(db(), kind);
        run.setWithoutLockForTest(!locked);
        run.setAfterFill([&] {
            // Only B1 and B2 (甲公司) lie in the first run's period; the second's holds B3 (乙公司).
            thread.reset(second.start(ws->settings, kind, kTo, kTo, !locked));
            QTRY_VERIFY(second.started.load());
            // The second run either ends soon (it got through) or is held: on PostgreSQL its backend
            // shows up waiting for a lock; SQLite cannot be asked, so the run is given a few seconds.
            const QString waiting = QStringLiteral(
                "select count(*) from pg_stat_activity where wait_event_type = 'Lock' and "
                "datname = current_database()");
            const bool sqlite = db().isSqlite();
            const bool settled = QTest::qWaitFor(
                [&] { return second.done.load() || (!sqlite && db().scalar(waiting).toInt() > 0); },
                sqlite ? 3000 : 10000);
            secondWaited = !second.done;
            QVERIFY(settled || sqlite);
        });
        run.run(kFrom, kFrom, {}, first);
        thread->wait();
        QVERIFY2(second.error.isEmpty() || !locked, qPrintable(second.error));
        const QStringList firstRows = rowsOf(first, "company");
        const bool right = secondWaited && firstRows == QStringList{"甲公司 1.5 15"} &&
                           second.rows == QStringList{"乙公司 2.5 10", "甲公司 2.5 30"} &&
                           second.error.isEmpty();
        if (locked) {
            QVERIFY(secondWaited);
            QCOMPARE(firstRows, QStringList{"甲公司 1.5 15"});
            QCOMPARE(second.rows, (QStringList{"乙公司 2.5 10", "甲公司 2.5 30"}));
        } else {
            QVERIFY2(!right, "without the lock the two runs were expected to get in each other's way");
        }
        // The table holds the period of the run that ended last.
        if (locked) QCOMPARE(db().scalar(QStringLiteral("select count(*) from T_Temp_CustCount")).toInt(), 2);
    }

    // A run that cannot get the table in time gives up with the error box; the table keeps the rows of
    // the run that holds it, and the grid keeps what it showed.
    void lockTimeout() {
        storeSales();
        auto other = ws->another();
        Frm_Count_cust w(*other->ctx);
        w.setLockTimeoutMs(300);
        setPeriod(w, kFrom, kTo);
        click(w, "Btn_Analyse");
        QCOMPARE(w.dataset()->rowCount(), 2);
        Dataset held(db(), QStringLiteral("held"));
        SalesSummaryRun run(db(), customerSummaryKind());
        run.setAfterFill([&] {
            other->prompter.expectCaption(QStringLiteral("错误"));
            click(w, "Btn_Analyse");
            QVERIFY(other->prompter.shown().last().text.startsWith(SalesSummaryRun::busyMessage()));
            QCOMPARE(w.dataset()->rowCount(), 2);
        });
        run.run(kFrom, kFrom, {}, held);
        QCOMPARE(rowsOf(held, "company"), QStringList{"甲公司 1.5 15"});
        QCOMPARE(db().scalar(QStringLiteral("select count(*) from T_Temp_CustCount")).toInt(), 1);
        QVERIFY_WORKSTATION(*other);
    }
};

QTEST_MAIN(TestSalesSummary)
#include "tst_salessummary.moc"
