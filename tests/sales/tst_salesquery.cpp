/*
 * Drives the sales search window and the sales detail report through the main window's commands
 * against a small fixed store of bills, and checks which bills or lines each query finds. setUp
 * fixes the clock, builds the main window, installs the sales query and workbench commands, logs
 * in and stores six bills, so every slot starts from the same data. The search and the customer
 * workbench both show the shared Qry_Sale list, so the tests also check whose bills it holds as
 * their windows come to the front. The report fills Qry_Count, and its grid footers total the
 * matched lines.
 */
#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QtTest>
#include <memory>

#include "DBGrid.h"
#include "Dataset.h"
#include "Frm_A_sale.h"
#include "Frm_Custom.h"
#include "Frm_Data.h"
#include "Frm_Main.h"
#include "Frm_S_Sale.h"
#include "SalesQueryCommands.h"
#include "WidgetAccess.h"
#include "WindowTest.h"
#include "WorkbenchCommands.h"

using namespace qv;
using test::child;
using test::click;

namespace {

// The period every test searches; setUp puts the clock on kTo, and both windows are expected to
// open on kFrom to kTo.
const QDate kFrom(2024, 3, 1);
const QDate kTo(2024, 3, 15);
// The message the prompter must be told to expect whenever a query finds nothing; it is compared
// as exact text.
const QString kNotFound = QStringLiteral("没有找到您想要的单据!");

// Builds a timestamp on a given day, so bills can sit exactly on the period's edges, such as
// 23:59:59 on its last day.
QDateTime at(QDate day, int h, int m = 0, int s = 0) { return QDateTime(day, QTime(h, m, s)); }

}  // namespace

// The sales search and the sales detail report: which bills and lines each finds, and the bill list
// they share with the customer workbench.
class TestSalesQuery : public test::WindowTest {
    Q_OBJECT
    std::unique_ptr<Frm_Main> mw;

    Database& db() { return ws->db(); }
    // The bill list shared by the search window and the customer workbench; assertions read it
    // directly rather than through a grid.
    Dataset& bills() { return *ws->data->Qry_Sale; }

    void setUp() override {
        // Set before any form opens, so each form opened later sees kTo at 9:30 as the current
        // time.
        ws->clock.at = QDateTime(kTo, QTime(9, 30));
        mw = std::make_unique<Frm_Main>(*ws->ctx);
        installSalesQueryCommands(*ws->ctx, *mw);
        installWorkbenchCommands(*ws->ctx, *mw);
        ws->loginAsAdmin();
        // Stopped so that no timed reminder can run while a test waits on the prompter.
        mw->reminderTimer()->stop();
        storeSales();
    }
    void tearDown() override { mw.reset(); }

    // Every bill gets the Custname 'copied name', so a match on a customer's company can only come
    // through the custom table, not from the bill itself.
    void addBill(const QString& bill, const QDateTime& when, const QString& cust, const QString& user,
                 const QString& oldBill = QString()) {
        db().execute(
            QStringLiteral("insert into T_sale (BillCode, CustCode, Custname, SaleDate, F_User, OldBill) "
                           "values (:b, :c, 'copied name', :d, :u, :o)"),
            {{"b", bill}, {"c", cust}, {"d", when}, {"u", user}, {"o", oldBill}});
    }
    // Price and discount are fixed at 1 and money is passed on its own, so the report's footers
    // show the stored SaleMoney, for example 15 for 1.5 pieces, not a product of price and number;
    // a null QVariant code stores NULL.
    void addLine(const QString& bill, const QVariant& code, const QString& name, const QString& model,
                 double number, double money) {
        db().execute(
            QStringLiteral("insert into T_SaleDetail (BillCode, Product_Code, Product, Product_Specific, "
                           "SalePrice, Number, DisCount, SaleMoney) values (:b, :c, :n, :s, 1, :q, 1, :m)"),
            {{"b", bill}, {"c", code}, {"n", name}, {"s", model}, {"q", number}, {"m", money}});
    }
    void storeSales() {
        db().execute(
            QStringLiteral("insert into custom (CustCode, Company, F_User) values "
                           "('KH1', '甲公司', 'Admin'), ('KH2', '乙公司贸易', 'Admin')"));
        // Exactly midnight on the first day, so the search must include the start of the period.
        addBill("FH202403010001", at(kFrom, 0), "KH1", "Admin", "OLD-7");
        addLine("FH202403010001", "P1", "红色油漆", "大号", 1.5, 15);
        addLine("FH202403010001", "P1", "红色油漆", "大号", 2, 20);  // two matching lines, one bill
        // The last second of the last day, so the end of the period is inclusive down to the
        // second.
        addBill("FH202403150001", at(kTo, 23, 59, 59), "KH2", "张三");
        addLine("FH202403150001", "P2", "蓝色油漆", "小号", 2.5, 10);
        addBill("FH202403100001", at(kTo, 8), "KH1", "Admin");  // without lines
        addBill("FH202403120001", at(kTo, 9), "KH1", "Admin");
        addLine("FH202403120001", QVariant(), "无编码", "", 1, 1);  // a line without a product code
        addBill("FH202402290001", at(kFrom.addDays(-1), 23, 59, 59), "KH1", "Admin");  // before the period
        addLine("FH202402290001", "P1", "红色油漆", "大号", 1, 1);
        addBill("FH202403160001", at(kTo.addDays(1), 0), "KH2", "张三");  // after it
        addLine("FH202403160001", "P2", "蓝色油漆", "小号", 1, 1);
    }

    // Returns the field of every row, sorted, so comparisons ignore grid order but keep
    // duplicates, such as a bill listed once per matching line; a closed dataset gives an empty
    // list.
    static QStringList column(Dataset& ds, const char* field) {
        QStringList out;
        for (int r = 0; ds.isOpen() && r < ds.rowCount(); ++r)
            out << ds.value(r, QLatin1String(field)).toString();
        out.sort();
        return out;
    }
    // Triggers the menu command, then finds the opened MDI child by its class name; the cast
    // yields null if no such form was opened.
    Frm_S_Sale* openSearch() {
        mw->action(QStringLiteral("Menu_SaleQuery"))->trigger();
        return qobject_cast<Frm_S_Sale*>(
            mw->childForm(QString::fromLatin1(Frm_S_Sale::staticMetaObject.className())));
    }
    // The same as openSearch, for the detail report's command.
    Frm_A_sale* openReport() {
        mw->action(QStringLiteral("Drop_SaleDetail"))->trigger();
        return qobject_cast<Frm_A_sale*>(
            mw->childForm(QString::fromLatin1(Frm_A_sale::staticMetaObject.className())));
    }

private slots:
    // Keeps the application running while test windows close between slots.
    void initTestCase() { QGuiApplication::setQuitOnLastWindowClosed(false); }

    // Opening lists every bill; each box narrows the sold lines, and a bill is listed once when any of
    // its lines matches. Bills without lines are never found.
    void search_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("found");
        // The three in-period bills that have lines; the bill without lines and the two bills just
        // outside the period are left out.
        const QStringList both{"FH202403010001", "FH202403120001", "FH202403150001"};
        QTest::newRow("dates only") << ""
                                    << "" << both;
        QTest::newRow("bill number prefix") << "Edit_BillCode"
                                            << "FH20240315" << QStringList{"FH202403150001"};
        // All six bills end in 0001, yet none is found, so the bill box matches from the start of
        // the number.
        QTest::newRow("sequence alone") << "Edit_BillCode"
                                        << "0001" << QStringList{};
        QTest::newRow("product name part") << "Edit_Name"
                                           << "色油" << QStringList{"FH202403010001", "FH202403150001"};
        // "_" stays a one-character wildcard, so 红_油 matches 红色油漆 but not 蓝色油漆.
        QTest::newRow("name wildcard") << "Edit_Name"
                                       << "红_油" << QStringList{"FH202403010001"};
        QTest::newRow("product code") << "Edit_Code"
                                      << "P2" << QStringList{"FH202403150001"};
        QTest::newRow("product model (规格)") << "Edit_Specific"
                                              << "大" << QStringList{"FH202403010001"};
        // Matched on the custom table's company 乙公司贸易, since the bill itself only holds 'copied
        // name'.
        QTest::newRow("customer part") << "Combo_Cust"
                                       << "公司贸" << QStringList{"FH202403150001"};
        QTest::newRow("operator part") << "Combo_User"
                                       << "张" << QStringList{"FH202403150001"};
        // Matched in the middle of the old bill number OLD-7.
        QTest::newRow("old bill number") << "Edit_OldBill"
                                         << "LD-" << QStringList{"FH202403010001"};
        // The quote is searched as plain text: the query still runs and ends with the not-found
        // message.
        QTest::newRow("quote") << "Edit_Name"
                               << "O'B" << QStringList{};
    }
    void search() {
        QFETCH(QString, box);
        QFETCH(QString, text);
        QFETCH(QStringList, found);
        Frm_S_Sale* w = openSearch();
        QVERIFY(w);
        // With the clock on kTo, the period opens from kFrom to kTo.
        QCOMPARE(child<QDateEdit>(*w, "Date_From")->date(), kFrom);
        QCOMPARE(child<QDateEdit>(*w, "Date_To")->date(), kTo);
        QCOMPARE(bills().rowCount(), 6);  // every bill
        QVERIFY(child<QComboBox>(*w, "Combo_User")->findText(QStringLiteral("Admin")) >= 0);
        if (!box.isEmpty()) {
            // Customer and operator boxes are combos and take edit text; every other box is a line
            // edit.
            if (auto* c = w->findChild<QComboBox*>(box))
                c->setEditText(text);
            else
                child<QLineEdit>(*w, box)->setText(text);
        }
        // Queued before the click, because the message appears while the query runs.
        if (found.isEmpty()) ws->prompter.expect(kNotFound);
        click(*w, "Btn_Query");
        if (found.isEmpty())
            QCOMPARE(bills().rowCount(), 6);  // no match: the list stays as it was
        else
            QCOMPARE(column(bills(), "BillCode"), found);
        // The grid must stay bound to the shared list, including after a search that found
        // nothing.
        QCOMPARE(w->grid().dataset(), &bills());
    }

    // No match keeps the list of the search before; "显示单据" on an empty list does nothing.
    void noMatchKeepsList() {
        Frm_S_Sale* w = openSearch();
        child<QLineEdit>(*w, "Edit_Code")->setText(QStringLiteral("P2"));
        click(*w, "Btn_Query");
        QCOMPARE(column(bills(), "BillCode"), QStringList{"FH202403150001"});
        // P9 matches no line, so the prompter gets the not-found message and the earlier P2 result
        // must remain.
        child<QLineEdit>(*w, "Edit_Code")->setText(QStringLiteral("P9"));
        ws->prompter.expect(kNotFound);
        click(*w, "Btn_Query");
        QCOMPARE(column(bills(), "BillCode"), QStringList{"FH202403150001"});
        // Closing the list leaves it empty for Btn_Show.
        bills().close();
        click(*w, "Btn_Show");  // nothing happens, nothing is asked
    }

    // The workbench's sales page shows the current customer's bills again when it comes back to the
    // front after the search put its own bills into the shared list, and the search shows its own again.
    void workbenchTakesBillsBack() {
        // Opens the customer workbench, whose sales page fills the shared bill list for the
        // current customer.
        mw->action(Frm_Main::kWorkbench)->trigger();
        auto* bench = mw->findChild<Frm_Custom*>();
        QVERIFY(bench);
        // Moving to KH2 lists both of its bills, including the one after the period, so the
        // workbench does not use the search dates.
        QVERIFY(ws->data->Qry_Cust->locate(QStringLiteral("CustCode"), QStringLiteral("KH2")));
        QCOMPARE(column(bills(), "BillCode"), (QStringList{"FH202403150001", "FH202403160001"}));
        Frm_S_Sale* w = openSearch();
        child<QLineEdit>(*w, "Edit_Code")->setText(QStringLiteral("P1"));
        // Only the in-period P1 bill is found; the P1 bill of the day before lies outside the
        // period.
        click(*w, "Btn_Query");
        QCOMPARE(column(bills(), "BillCode"), QStringList{"FH202403010001"});
        // Activating the workbench's subwindow, with no button pressed, must be enough to reload
        // the customer's bills.
        mw->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(bench->parentWidget()));
        QCOMPARE(column(bills(), "BillCode"), (QStringList{"FH202403150001", "FH202403160001"}));
        mw->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(w->parentWidget()));
        QCOMPARE(column(bills(), "BillCode"), QStringList{"FH202403010001"});
    }

    // The detail report: the period's lines, operator, customer and product matched exactly, an empty
    // box dropping the lines without that column; the footer totals the configured sum columns.
    void detail_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("company");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QStringList>("bills");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("money");
        // Every in-period line that has a product code: 1.5 + 2 + 2.5 = 6.00 pieces and 15 + 20 +
        // 10 = 45.00 in money; the code-less line and the bill without lines add nothing.
        QTest::newRow("empty boxes") << ""
                                     << ""
                                     << ""
                                     << QStringList{"FH202403010001", "FH202403010001", "FH202403150001"}
                                     << "6.00"
                                     << "45.00";
        // Only the two lines of 甲公司's in-period bill: 1.5 + 2 = 3.50 and 15 + 20 = 35.00.
        QTest::newRow("exact customer") << ""
                                        << "甲公司"
                                        << "" << QStringList{"FH202403010001", "FH202403010001"} << "3.50"
                                        << "35.00";
        // Part of a company name matches nothing, unlike in the search window; the footers then
        // show 0.00.
        QTest::newRow("part of a customer") << ""
                                            << "甲"
                                            << "" << QStringList{} << "0.00"
                                            << "0.00";
        QTest::newRow("operator") << "张三"
                                  << ""
                                  << "" << QStringList{"FH202403150001"} << "2.50"
                                  << "10.00";
        QTest::newRow("product") << ""
                                 << ""
                                 << "P1" << QStringList{"FH202403010001", "FH202403010001"} << "3.50"
                                 << "35.00";
        // P begins both product codes but matches nothing, so codes must be equal.
        QTest::newRow("product part") << ""
                                      << ""
                                      << "P" << QStringList{} << "0.00"
                                      << "0.00";
    }
    void detail() {
        QFETCH(QString, user);
        QFETCH(QString, company);
        QFETCH(QString, code);
        QFETCH(QStringList, bills);
        QFETCH(QString, number);
        QFETCH(QString, money);
        Frm_A_sale* w = openReport();
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("销售明细报表"));
        QCOMPARE(child<QDateEdit>(*w, "Date_From")->date(), kFrom);
        child<QComboBox>(*w, "Combo_User")->setEditText(user);
        child<QComboBox>(*w, "Combo_Cust")->setEditText(company);
        child<QLineEdit>(*w, "Edit_Code")->setText(code);
        click(*w, "Btn_Query");
        // The report's lines land in Qry_Count, one row per sold line, so a bill appears once for
        // each line that matches.
        Dataset& lines = *ws->data->Qry_Count;
        QCOMPARE(column(lines, "BillCode"), bills);
        DBGrid& g = w->grid();
        // Footers are looked up by field name and show two decimals.
        QCOMPARE(g.footerText(g.columnOf(QStringLiteral("number"))), number);
        QCOMPARE(g.footerText(g.columnOf(QStringLiteral("salemoney"))), money);
        QCOMPARE(g.columnTitle(g.columnOf(QStringLiteral("company"))), QStringLiteral("客户名称"));
    }
};

QTEST_MAIN(TestSalesQuery)
#include "tst_salesquery.moc"
