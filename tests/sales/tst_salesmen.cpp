/*
 * Qt Test cases for the salesman editor, the commission-rate editor, the two list windows and the
 * commission analysis window. setUp builds a main window, installs the sales commands on it, logs
 * in as Admin and stops the reminder timer, so each test starts from the main window and its
 * commands. Dialogs are modal, so each test queues a driver with onModal before running the
 * command that opens the dialog. It declares with prompter.expect every message box the code must
 * show, and QVERIFY_WORKSTATION checks those expectations afterwards. Results are read back with
 * plain SQL on T_People, T_PeopleTC and T_SaleDetail rather than through the windows. The tests
 * whose names end in "Rule" call pure salesmen:: functions and need no database.
 */
#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QToolButton>
#include <QtTest>
#include <memory>

#include "DBGrid.h"
#include "Dataset.h"
#include "Frm_AddPeople.h"
#include "Frm_AddTC.h"
#include "Frm_Count_TC.h"
#include "Frm_Data.h"
#include "Frm_Main.h"
#include "Frm_PeopleData.h"
#include "Frm_PeopleTC.h"
#include "Money.h"
#include "NullableDateEdit.h"
#include "SaleBillSave.h"
#include "SalesCommands.h"
#include "Salesmen.h"
#include "SalesmenChooser.h"
#include "WidgetAccess.h"
#include "WindowTest.h"

using namespace qv;
using test::child;
using test::click;
using test::textOf;
using test::type;
using test::Workstation;

namespace {

// Title the warning boxes must carry, passed as the third argument of prompter.expect.
const QString kWarning = QStringLiteral("警告");
// Title of the boxes that report a failed save.
const QString kNotice = QStringLiteral("提醒");

}  // namespace

// Each private slot is one test. Helpers insert rows straight into the tables, so a test can set
// up state the dialogs would refuse, such as a stored zero date.
class TestSalesmen : public test::WindowTest {
    Q_OBJECT
    std::unique_ptr<Frm_Main> mw;

    // Shortcut to the database of this test's workstation.
    Database& db() { return ws->db(); }
    // Returns the one value a query yields. count turns it into an int, so a null result reads as
    // 0.
    QVariant scalar(const QString& sql, const Params& p = {}) { return db().scalar(sql, p); }
    int count(const QString& sql, const Params& p = {}) { return scalar(sql, p).toInt(); }

    // Every salesman is stored with sex fixed to 女. A default birthday is a null QVariant, which
    // leaves the column null.
    void addSalesman(const QString& name, const QString& branch = QString(), const QVariant& birthday = {}) {
        db().execute(
            QStringLiteral("insert into T_People (people, sex, Branch, Birthday) values (:p, '女', :b, :d)"),
            {{"p", name}, {"b", branch}, {"d", birthday}});
    }
    // Products get a fixed price of 10 and no specification or unit, which is all the rate tests
    // look at.
    void addProduct(const QString& code, const QString& name) {
        db().execute(
            QStringLiteral("insert into T_Products (Product_Code, Product, SalePrice) values (:c, :n, 10)"),
            {{"c", code}, {"n", name}});
    }
    // Stores the rate text exactly as given, bypassing storedRate, so "3%" lands as "3%" and not
    // "3%%".
    void addRate(const QString& people, const QString& goods, const QString& code, const QString& rate) {
        db().execute(QStringLiteral("insert into T_PeopleTC (people, GoodsName, GoodsCode, GoodsTC) "
                                    "values (:p, :g, :c, :r)"),
                     {{"p", people}, {"g", goods}, {"c", code}, {"r", rate}});
    }
    // A bill of `people` on `when` with one line of the product.
    void addSoldLine(const QString& bill, const QDateTime& when, const QVariant& people,
                     const QVariant& code) {
        // Header of customer KH1. The date and salesman are what the analysis filters on, and a
        // null salesman can be passed as a null QVariant.
        db().execute(
            QStringLiteral(
                "insert into T_sale (BillCode, SaleDate, people, CustCode) values (:b, :d, :p, 'KH1')"),
            {{"b", bill}, {"d", when}, {"p", people}});
        // Every line is 2 × 10 at discount 1, stored with SaleMoney 20 and TCMoney 0.5. The
        // analysis footer check relies on 20 per listed line.
        db().execute(
            QStringLiteral("insert into T_SaleDetail (BillCode, Product_Code, SalePrice, Number, DisCount, "
                           "SaleMoney, TCMoney) values (:b, :c, 10, 2, 1, 20, 0.5)"),
            {{"b", bill}, {"c", code}});
    }
    // The driver must be queued before the command runs, because the modal dialog's event loop is
    // where it gets called.
    void run(const char* command, Workstation::Driver driver) {
        ws->onModal(std::move(driver));
        // QVERIFY fails the test if runCommand reports false.
        QVERIFY(mw->runCommand(QLatin1String(command)));
    }
    // Ordered by ID, so setCurrentRow(1) selects the second inserted rate.
    void openRates() {
        ws->data->OpenQuery(*ws->data->Qry_PeopleTC, QStringLiteral("select * from T_PeopleTC order by ID"));
    }
    // Clicks once to select the row, then double-clicks at the same point, as an operator would.
    void doubleClickRow(DBGrid* grid, int row) {
        QTableView* view = grid->view();
        const QModelIndex index = view->model()->index(row, 0);
        QVERIFY(index.isValid());
        // scrollTo brings the row into view first, otherwise visualRect could lie outside the
        // viewport and the clicks would miss.
        view->scrollTo(index);
        const QPoint at = view->visualRect(index).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    }

    // The main window must exist before installSalesCommands attaches the commands to it. Login
    // follows, so the commands see the Admin user.
    void setUp() override {
        mw = std::make_unique<Frm_Main>(*ws->ctx);
        installSalesCommands(*ws->ctx, *mw, {});
        ws->loginAsAdmin();
        // Stopped so no reminder timer event fires in the middle of a test.
        mw->reminderTimer()->stop();
    }
    void tearDown() override { mw.reset(); }
    // Tests whose function name ends in "Rule" are told to need no workstation; every other test
    // gets one.
    bool needsWorkstation(const char* fn) const override { return !QByteArray(fn).endsWith("Rule"); }

private slots:
    // Keeps the application from quitting when a test closes its last dialog.
    void initTestCase() { QGuiApplication::setQuitOnLastWindowClosed(false); }

    // --- rules without the database ---------------------------------------------------------------

    void noDateRule_data() {
        // Boundary rows: null, 1899-12-30 and anything up to 1905-01-30 at midnight count as no
        // date. One second later, the next day and a real birthday count as dates.
        QTest::addColumn<QDateTime>("value");
        QTest::addColumn<bool>("none");
        QTest::newRow("null") << QDateTime() << true;
        QTest::newRow("the day count's start") << QDateTime(QDate(1899, 12, 30), QTime(0, 0)) << true;
        QTest::newRow("30 January 1905, midnight") << QDateTime(QDate(1905, 1, 30), QTime(0, 0)) << true;
        QTest::newRow("a second later") << QDateTime(QDate(1905, 1, 30), QTime(0, 0, 1)) << false;
        QTest::newRow("31 January 1905") << QDateTime(QDate(1905, 1, 31), QTime(0, 0)) << false;
        QTest::newRow("a birthday") << QDateTime(QDate(1980, 6, 1), QTime(0, 0)) << false;
    }
    // The three helpers must agree. A no-date value stores as a null variant and shows as an
    // invalid date, whether it is passed raw or as stored.
    void noDateRule() {
        QFETCH(QDateTime, value);
        QFETCH(bool, none);
        QCOMPARE(salesmen::isNoDate(value), none);
        const QVariant stored = salesmen::storedDate(value);
        QCOMPARE(stored.isNull(), none);
        QCOMPARE(salesmen::shownDate(stored).isValid(), !none);
        QCOMPARE(salesmen::shownDate(QVariant(value)).isValid(), !none);
    }

    void rateRule_data() {
        // storedRate appends "%" to the typed text unchanged, blanks and an existing "%" included;
        // for example "5%" becomes "5%%". rateNumber accepts only plain digits with an optional
        // point and a trailing "%". Exponent, comma, minus, "inf" and empty input give no number.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("number");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("stored");
        QTest::newRow("whole") << "3" << true << 3.0 << "3%";
        QTest::newRow("decimal") << "2.5" << true << 2.5 << "2.5%";
        QTest::newRow("own percent sign") << "5%" << true << 5.0 << "5%%";
        QTest::newRow("blanks around") << " 4 " << true << 4.0 << " 4 %";
        QTest::newRow("leading point") << ".5" << true << 0.5 << ".5%";
        QTest::newRow("letters") << "abc" << false << 0.0 << "abc%";
        QTest::newRow("letters before percent") << "abc%" << false << 0.0 << "abc%%";
        QTest::newRow("empty") << "" << false << 0.0 << "%";
        QTest::newRow("exponent") << "1e3" << false << 0.0 << "1e3%";
        QTest::newRow("comma") << "2,5" << false << 0.0 << "2,5%";
        QTest::newRow("negative") << "-2" << false << 0.0 << "-2%";
        QTest::newRow("infinity") << "inf" << false << 0.0 << "inf%";
    }
    // rateRule checks each typed text against its table row: whether it parses, the value when it
    // does, and the stored text.
    void rateRule() {
        QFETCH(QString, typed);
        QFETCH(bool, number);
        QFETCH(double, value);
        QFETCH(QString, stored);
        const std::optional<double> n = salesmen::rateNumber(typed);
        QCOMPARE(n.has_value(), number);
        if (n) QCOMPARE(*n, value);
        QCOMPARE(salesmen::storedRate(typed), stored);
        // The box shows what was typed before the first "%" again; the stored text reads as the same number.
        QCOMPARE(salesmen::rateBoxText(stored), salesmen::rateBoxText(typed));
        // The stored form parses the same way as the typed one: "2.5%" still reads as 2.5, and
        // "abc%" still reads as no number.
        QCOMPARE(salesmen::rateNumber(stored).has_value(), number);
    }

    // --- the salesman editor ----------------------------------------------------------------------

    // Adding: the name is required and unique (letter case aside), the dialog stays open with empty
    // boxes for the next one, and an empty or pre-1905 birth date is stored as no date.
    void addSalesmen() {
        // This salesman already exists, so typing the same name later must be refused as taken.
        addSalesman(QStringLiteral("张三"));
        // The dictionary entry has blanks around it, yet the names combo offers it trimmed, which
        // is what findText checks.
        db().execute(QStringLiteral("insert into Dict_people (name) values (' 李四 ')"));
        run("AddPeople", [this](QDialog& d) {
            QCOMPARE(d.windowTitle(), QStringLiteral("添加业务员"));
            QCOMPARE(child<QPushButton>(d, "Btn_OK")->text(), QStringLiteral("新增(&A)"));
            QVERIFY(child<QWidget>(d, "DBNavigator1")->isHidden());
            auto* names = child<QComboBox>(d, "Combo_People");
            QVERIFY(names->findText(QStringLiteral("李四")) >= 0);
            // Sex starts at the first choice, 男. Index 1, chosen below, stores 女.
            QCOMPARE(textOf(d, "Combo_Sex"), QStringLiteral("男"));

            // An empty name is refused, and focus goes back to the name combo or its embedded line
            // edit.
            ws->prompter.expect(Frm_AddPeople::kNameEmpty, QMessageBox::Ok, kWarning);
            click(d, "Btn_OK");
            QVERIFY_WORKSTATION(*ws);
            QVERIFY(d.focusWidget() == names || d.focusWidget() == names->lineEdit());

            type(d, "Combo_People", QStringLiteral("张三"));
            ws->prompter.expect(Frm_AddPeople::kNameTaken, QMessageBox::Ok, kWarning);
            click(d, "Btn_OK");
            QVERIFY_WORKSTATION(*ws);

            type(d, "Combo_People", QStringLiteral("李四"));
            // "0571-88" is stored as "057188", as the first stored row shows.
            type(d, "Edit_Tel", QStringLiteral("0571-88"));  // the box takes digits only
            child<QComboBox>(d, "Combo_Sex")->setCurrentIndex(1);
            type(d, "Combo_Branch", QStringLiteral("销售部"));
            type(d, "Memo_Address", QStringLiteral("杭州"));
            // A 1980 birthday is after the no-date limit, so it is stored as a real date.
            child<NullableDateEdit>(d, "Date_Birthday")->setValue(QDateTime(QDate(1980, 6, 1), QTime(0, 0)));
            click(d, "Btn_OK");
            // After adding, the dialog has not been accepted: it is either still visible or closed
            // with result 0.
            QVERIFY(d.isVisible() || !d.result());
            // Name, phone and birthday are cleared for the next entry.
            QCOMPARE(textOf(d, "Combo_People"), QString());
            QCOMPARE(textOf(d, "Edit_Tel"), QString());
            QVERIFY(!child<NullableDateEdit>(d, "Date_Birthday")->isChecked());

            type(d, "Combo_People", QStringLiteral("王五"));
            // 1900-01-01 is before 1905-01-31, so this birthday is stored as null. The next
            // salesman, with no date set, is stored null too.
            child<NullableDateEdit>(d, "Date_Birthday")->setValue(QDateTime(QDate(1900, 1, 1), QTime(0, 0)));
            click(d, "Btn_OK");
            type(d, "Combo_People", QStringLiteral("赵六"));
            click(d, "Btn_OK");
            click(d, "Btn_Close");
        });
        // Leaving out the pre-seeded name and ordering by ID gives the three added rows in the
        // order they were entered.
        QSqlQuery q =
            db().exec(QStringLiteral("select people, sex, tel, Branch, Address, Birthday from T_People "
                                     "where people<>'张三' order by ID"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("李四"));
        QCOMPARE(q.value(1).toString(), QStringLiteral("女"));
        QCOMPARE(q.value(2).toString(), QStringLiteral("057188"));
        QCOMPARE(q.value(3).toString(), QStringLiteral("销售部"));
        QCOMPARE(q.value(4).toString(), QStringLiteral("杭州"));
        QCOMPARE(q.value(5).toDateTime().date(), QDate(1980, 6, 1));
        for (const char* name : {"王五", "赵六"}) {
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toString(), QString::fromUtf8(name));
            QVERIFY2(q.value(5).isNull(), name);
        }
        QVERIFY(!q.next());
    }

    // Editing starts at the salesman selected in the list (also after the editor read the list again),
    // a stored zero date shows as an empty box, the dialog stays open after saving, and the navigator
    // loads the salesman it moved to. A changed name is no duplicate check.
    void editSalesmen() {
        // 1899-12-30 is the zero date. It sits in the table until the editor saves the row again.
        addSalesman(QStringLiteral("张三"), QStringLiteral("销售部"),
                    QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
        addSalesman(QStringLiteral("李四"), QStringLiteral("市场部"),
                    QDateTime(QDate(1985, 2, 3), QTime(0, 0)));
        addSalesman(QStringLiteral("王五"));
        Frm_PeopleData list(*ws->ctx, mw.get());
        list.load();
        Dataset& people = *ws->data->Qry_PeopleData;
        QCOMPARE(people.rowCount(), 3);
        // Row 1 of the loaded list is 李四, which the editor must open on.
        people.setCurrentRow(1);
        // Inserted after the list was loaded. The editor rereads the list, so it has four rows,
        // but it stays on the selected salesman.
        addSalesman(QStringLiteral("孙七"));  // another workstation's, read again by the editor
        run("EditPeople", [&](QDialog& d) {
            QCOMPARE(d.windowTitle(), QStringLiteral("编辑业务员"));
            QCOMPARE(child<QPushButton>(d, "Btn_OK")->text(), QStringLiteral("保存(&S)"));
            QCOMPARE(people.rowCount(), 4);
            QCOMPARE(textOf(d, "Combo_People"), QStringLiteral("李四"));
            QCOMPARE(textOf(d, "Combo_Branch"), QStringLiteral("市场部"));
            QCOMPARE(child<NullableDateEdit>(d, "Date_Birthday")->date(), QDate(1985, 2, 3));
            type(d, "Edit_IDCard", QStringLiteral("330102"));
            // Renaming to a name another row already holds is accepted. Afterwards two rows are
            // named 王五.
            type(d, "Combo_People", QStringLiteral("王五"));
            click(d, "Btn_OK");
            // Saving an edit keeps the dialog open: it is visible, or not accepted.
            QVERIFY(d.isVisible() || d.result() == 0);
            QCOMPARE(textOf(d, "Combo_People"), QStringLiteral("王五"));

            // The navigator loads the first salesman, whose stored zero date shows as an unticked
            // box.
            click(d, "Nav_First");
            QCOMPARE(textOf(d, "Combo_People"), QStringLiteral("张三"));
            QVERIFY(!child<NullableDateEdit>(d, "Date_Birthday")->isChecked());
            type(d, "Edit_Email", QStringLiteral("z@x.cn"));
            click(d, "Btn_OK");
            click(d, "Btn_Close");
        });
        QCOMPARE(count(QStringLiteral("select count(*) from T_People where people='王五'")), 2);
        // The branch still identifies the renamed row, proving the ID card went onto the row that
        // was 李四.
        QCOMPARE(scalar(QStringLiteral("select IDCard from T_People where Branch='市场部'")).toString(),
                 QStringLiteral("330102"));
        // Saving the first one again stored its zero date as no date.
        QVERIFY(scalar(QStringLiteral("select Birthday from T_People where people='张三'")).isNull());
        QCOMPARE(scalar(QStringLiteral("select Email from T_People where people='张三'")).toString(),
                 QStringLiteral("z@x.cn"));
    }

    // A salesman deleted meanwhile by another workstation: the save fails with its message and the
    // dialog stays open; an empty list opens the editor with empty boxes.
    void editSalesmanGone() {
        // With no salesmen the editor opens with an empty name. Saving then fails with the
        // save-failed message, because there is no row to update.
        run("EditPeople", [this](QDialog& d) {
            QCOMPARE(textOf(d, "Combo_People"), QString());
            type(d, "Combo_People", QStringLiteral("张三"));
            ws->prompter.expect(Frm_AddPeople::kSaveFailed, QMessageBox::Ok, kNotice);
            click(d, "Btn_OK");
            QVERIFY_WORKSTATION(*ws);
            d.reject();
        });
        addSalesman(QStringLiteral("李四"));
        run("EditPeople", [this](QDialog& d) {
            QCOMPARE(textOf(d, "Combo_People"), QStringLiteral("李四"));
            // The row is deleted while the dialog is open, the same as another workstation would
            // do it.
            db().execute(QStringLiteral("delete from T_People"));
            type(d, "Combo_People", QStringLiteral("李四四"));
            ws->prompter.expect(Frm_AddPeople::kSaveFailed, QMessageBox::Ok, kNotice);
            click(d, "Btn_OK");
            QVERIFY_WORKSTATION(*ws);
            // The failed save leaves the dialog unaccepted. The driver rejects it itself to end
            // the test.
            QVERIFY(d.result() == 0);
            d.reject();
        });
        // Neither failed save inserted a row; both runs stored nothing.
        QCOMPARE(count(QStringLiteral("select count(*) from T_People")), 0);
    }

    // --- the commission editor --------------------------------------------------------------------

    // Required boxes and a rate that is no number stop the save with the box focused; nothing is stored
    // and the dialog stays open.
    void refusedRates_data() {
        // Each row gives the three boxes, the message expected and the box that must get focus. An
        // empty salesman or product takes precedence over a bad rate.
        QTest::addColumn<QString>("people");
        QTest::addColumn<QString>("goods");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::newRow("no salesman") << ""
                                     << "螺栓"
                                     << "3" << Frm_AddTC::kNameEmpty << "Edit_People";
        QTest::newRow("no product") << "张三"
                                    << ""
                                    << "3" << Frm_AddTC::kGoodsEmpty << "Edit_Goods";
        QTest::newRow("letters") << "张三"
                                 << "螺栓"
                                 << "abc" << Frm_AddTC::kRateNotNumber << "Edit_TC";
        QTest::newRow("letters and percent") << "张三"
                                             << "螺栓"
                                             << "abc%" << Frm_AddTC::kRateNotNumber << "Edit_TC";
        QTest::newRow("empty rate") << "张三"
                                    << "螺栓"
                                    << "" << Frm_AddTC::kRateNotNumber << "Edit_TC";
    }
    void refusedRates() {
        QFETCH(QString, people);
        QFETCH(QString, goods);
        QFETCH(QString, rate);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        // The dialog is shown and activated so focusWidget reports where the editor put focus.
        run("Add_PeopleTC", [&](QDialog& d) {
            d.show();
            d.activateWindow();
            type(d, "Edit_People", people);
            type(d, "Edit_Goods", goods);
            type(d, "Edit_TC", rate);
            ws->prompter.expect(message, QMessageBox::Ok, kWarning);
            click(d, "Btn_OK");
            QVERIFY_WORKSTATION(*ws);
            // Focus sits on the box named in the row, so the operator can correct it at once.
            QCOMPARE(d.focusWidget(), child<QWidget>(d, focus));
            QCOMPARE(d.result(), 0);
            d.reject();
        });
        // A refused save writes no rate row.
        QCOMPARE(count(QStringLiteral("select count(*) from T_PeopleTC")), 0);
    }

    // A new rate takes the code of the first product of its name and the salesman's department; it is
    // stored as typed followed by "%", dated from the date box, and a bill line then earns exactly that
    // per cent. The dialog closes after the save.
    void addRate() {
        // Gives the rate its department, 销售部.
        addSalesman(QStringLiteral("张三"), QStringLiteral("销售部"));
        // SP2 is inserted first under this name, so it is the code the rate must take, although
        // SP1 sorts lower.
        addProduct(QStringLiteral("SP2"), QStringLiteral("螺栓"));
        addProduct(QStringLiteral("SP1"), QStringLiteral("螺栓"));  // later row, lower code: not the first
        run("Add_PeopleTC", [this](QDialog& d) {
            QCOMPARE(d.windowTitle(), QStringLiteral("添加员工提成"));
            // A new rate starts at "0" and is dated from the test clock.
            QCOMPARE(textOf(d, "Edit_TC"), QStringLiteral("0"));
            QCOMPARE(child<NullableDateEdit>(d, "Date_TC")->value(), ws->clock.now());
            type(d, "Edit_People", QStringLiteral("张三"));
            type(d, "Edit_Goods", QStringLiteral("螺栓"));
            type(d, "Edit_TC", QStringLiteral("2.5"));
            click(d, "Btn_OK");
            QCOMPARE(d.result(), int(QDialog::Accepted));
        });
        QSqlQuery q =
            db().exec(QStringLiteral("select people, GoodsName, GoodsCode, GoodsType, GoodsTC, date, "
                                     "Branch, UserName from T_PeopleTC"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("张三"));
        QCOMPARE(q.value(1).toString(), QStringLiteral("螺栓"));
        QCOMPARE(q.value(2).toString(), QStringLiteral("SP2"));
        // Every new rate gets this fixed type text.
        QCOMPARE(q.value(3).toString(), QStringLiteral("销售额提成"));
        QCOMPARE(q.value(4).toString(), QStringLiteral("2.5%"));
        QCOMPARE(q.value(5).toDateTime(), ws->clock.now());
        QCOMPARE(q.value(6).toString(), QStringLiteral("销售部"));
        // The logged-in user is recorded with the rate.
        QCOMPARE(q.value(7).toString(), QStringLiteral("Admin"));
        QVERIFY(!q.next());

        // A line of 4 × 10.00 under that salesman earns 2.5 % of 40.00.
        Dataset& lines = *ws->data->Qry_SaleDetail;
        // The line list is detached from the bill list and switched to cached updates, so the
        // appended line stays in memory. The empty bill-code parameter opens it with no stored
        // rows.
        lines.clearMaster();
        lines.setCachedUpdates(true);
        lines.setSql(QStringLiteral("select * from T_SaleDetail where BillCode=:BillCode"));
        lines.setParam(QStringLiteral("BillCode"), QString());
        lines.open();
        lines.append();
        lines.setValue(QStringLiteral("Product_Code"), QStringLiteral("SP2"));
        // Stands for the price of 10.00 that the comment above names. Money prints four decimals.
        lines.setValue(QStringLiteral("SalePrice"), Money::fromUnits(100000).toVariant());
        lines.setValue(QStringLiteral("Number"), 4.0);
        lines.setValue(QStringLiteral("DisCount"), 1.0);
        lines.post();
        // Finds the 2.5% rate for 张三 and SP2 and computes 2.5% of 4 × 10 = 40, which is 1.0000.
        SaleBillSave(db(), lines).computeLines(QStringLiteral("FH1"), QStringLiteral("张三"));
        QCOMPARE(Money::fromVariant(lines.value(QStringLiteral("TCMoney"))).toString(),
                 QStringLiteral("1.0000"));
        // Drops the cached line so nothing reaches T_SaleDetail.
        lines.cancelUpdates();
    }

    // Unknown product and salesman leave code and department empty; an unticked date is stored as none;
    // a rate with a "%" of its own is stored with both.
    void addRateWithoutMatches() {
        // Neither name exists, so no product code or department can be looked up.
        run("Add_PeopleTC", [this](QDialog& d) {
            type(d, "Edit_People", QStringLiteral("无名"));
            type(d, "Edit_Goods", QStringLiteral("无此商品"));
            type(d, "Edit_TC", QStringLiteral("5%"));
            // An unticked date box stores a null date.
            child<NullableDateEdit>(d, "Date_TC")->setChecked(false);
            click(d, "Btn_OK");
        });
        QSqlQuery q = db().exec(QStringLiteral("select GoodsCode, Branch, GoodsTC, date from T_PeopleTC"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QString());
        QCOMPARE(q.value(1).toString(), QString());
        // A typed "%" is kept, and one more is appended.
        QCOMPARE(q.value(2).toString(), QStringLiteral("5%%"));
        QVERIFY(q.value(3).isNull());
        // The stored "5%%" still reads as 5.
        QCOMPARE(*salesmen::rateNumber(q.value(2).toString()), 5.0);
    }

    // The same salesman and product (letter case aside) once more is refused on adding; changing a row
    // into another row's salesman and product is accepted, re-dated to the edit and closing the dialog.
    void duplicateRates() {
        // One product named in Chinese and one in Latin letters, to test the letter-case check on
        // the name.
        addProduct(QStringLiteral("SP1"), QStringLiteral("螺栓"));
        addProduct(QStringLiteral("SP2"), QStringLiteral("Nut"));
        addRate(QStringLiteral("张三"), QStringLiteral("螺栓"), QStringLiteral("SP1"), QStringLiteral("3%"));
        addRate(QStringLiteral("张三"), QStringLiteral("Nut"), QStringLiteral("SP2"), QStringLiteral("4%"));
        // Both rates are dated 2020, so the re-dating done by the edit is visible at the end.
        db().execute(QStringLiteral("update T_PeopleTC set date=:d"),
                     {{"d", QDateTime(QDate(2020, 1, 1), QTime(8, 0))}});
        run("Add_PeopleTC", [this](QDialog& d) {
            type(d, "Edit_People", QStringLiteral("张三"));
            type(d, "Edit_Goods", QStringLiteral("螺栓"));
            type(d, "Edit_TC", QStringLiteral("6"));
            ws->prompter.expect(Frm_AddTC::kDuplicate, QMessageBox::Ok, kWarning);
            click(d, "Btn_OK");
            QVERIFY_WORKSTATION(*ws);
            QCOMPARE(d.result(), 0);
            // "nut" differs from the stored "Nut" only in case and is still refused.
            type(d, "Edit_Goods", QStringLiteral("nut"));
            ws->prompter.expect(Frm_AddTC::kDuplicate, QMessageBox::Ok, kWarning);
            click(d, "Btn_OK");
            QVERIFY_WORKSTATION(*ws);
            d.reject();
        });
        QCOMPARE(count(QStringLiteral("select count(*) from T_PeopleTC")), 2);

        openRates();
        // Row 1 in ID order is the "Nut" rate at "4%".
        ws->data->Qry_PeopleTC->setCurrentRow(1);
        run("Edit_PeopleTC", [this](QDialog& d) {
            QCOMPARE(d.windowTitle(), QStringLiteral("编辑员工提成"));
            QCOMPARE(textOf(d, "Edit_Goods"), QStringLiteral("Nut"));
            // The box shows the stored "4%" without its sign.
            QCOMPARE(textOf(d, "Edit_TC"), QStringLiteral("4"));
            // The date box shows the current clock, not the stored 2020 date, so saving re-dates
            // the row.
            QCOMPARE(child<NullableDateEdit>(d, "Date_TC")->value(), ws->clock.now());
            // Makes this row match the other row's salesman and product. Editing accepts this
            // where adding refuses it.
            type(d, "Edit_Goods", QStringLiteral("螺栓"));
            click(d, "Btn_OK");
            QCOMPARE(d.result(), int(QDialog::Accepted));
        });
        // The product code was looked up again from the new name, so both rows now carry SP1.
        QCOMPARE(count(QStringLiteral(
                     "select count(*) from T_PeopleTC where GoodsName='螺栓' and GoodsCode='SP1'")),
                 2);
        QCOMPARE(scalar(QStringLiteral("select date from T_PeopleTC where GoodsTC='4%'")).toDateTime(),
                 ws->clock.now());
    }

    // A rate row deleted meanwhile: "保存数据失败!" and the dialog closes; an empty list does not open
    // the editor at all.
    void editRateGone() {
        // With the rate list closed there is no current row, so the command opens no dialog and no
        // driver is queued.
        ws->data->Qry_PeopleTC->close();
        QVERIFY(mw->runCommand(QStringLiteral("Edit_PeopleTC")));  // no dialog: nothing to edit
        addRate(QStringLiteral("张三"), QStringLiteral("螺栓"), QStringLiteral("SP1"), QStringLiteral("3%"));
        openRates();
        run("Edit_PeopleTC", [this](QDialog& d) {
            // The row goes away while the editor is open.
            db().execute(QStringLiteral("delete from T_PeopleTC"));
            ws->prompter.expect(Frm_AddTC::kSaveFailed, QMessageBox::Ok, kNotice);
            click(d, "Btn_OK");
            QVERIFY_WORKSTATION(*ws);
            // Unlike the salesman editor, a failed save still closes this dialog as accepted.
            QCOMPARE(d.result(), int(QDialog::Accepted));
        });
        QCOMPARE(count(QStringLiteral("select count(*) from T_PeopleTC")), 0);
    }

    // The two choosers under their boxes: one at a time, narrowed as the operator types, a double-click
    // fills the box and hides the chooser.
    void choosers() {
        // 张小三 is the only name containing 小, which the search below narrows to.
        addSalesman(QStringLiteral("张三"));
        addSalesman(QStringLiteral("李四"));
        addSalesman(QStringLiteral("张小三"));
        addProduct(QStringLiteral("AB-01"), QStringLiteral("螺栓"));
        addProduct(QStringLiteral("CD-02"), QStringLiteral("螺母"));
        run("Add_PeopleTC", [this](QDialog& d) {
            auto* people = d.findChild<SalesmenChooser*>(QStringLiteral("Panel_People"));
            auto* goods = d.findChild<SalesmenChooser*>(QStringLiteral("Panel_Goods"));
            QVERIFY(people && goods);
            // Both choosers start hidden, and each opens from its button.
            QVERIFY(people->isHidden() && goods->isHidden());
            click(d, "Btn_People");
            QVERIFY(!people->isHidden());
            QCOMPARE(people->dataset().rowCount(), 3);
            QCOMPARE(people->grid()->columnField(0), QStringLiteral("people"));
            // The search matches inside the name, so "小" leaves one row.
            type(d, "Edit_PeopleSearch", QStringLiteral("小"));
            QCOMPARE(people->dataset().rowCount(), 1);
            doubleClickRow(people->grid(), 0);
            QCOMPARE(textOf(d, "Edit_People"), QStringLiteral("张小三"));
            QVERIFY(people->isHidden());

            click(d, "Btn_Goods");
            QVERIFY(!goods->isHidden());
            QCOMPARE(textOf(d, "Edit_GoodsSearch"), QString());
            // Matches CD-02 by code without regard to letter case, though neither name contains
            // "d-0".
            type(d, "Edit_GoodsSearch", QStringLiteral("d-0"));  // the code, not the name, letter case aside
            QCOMPARE(goods->dataset().rowCount(), 1);
            // Opening one chooser hides the other and starts it with an empty search over all
            // rows.
            click(d, "Btn_People");
            QVERIFY(goods->isHidden());
            QCOMPARE(textOf(d, "Edit_PeopleSearch"), QString());
            QCOMPARE(people->dataset().rowCount(), 3);
            click(d, "Btn_Goods");
            QCOMPARE(goods->dataset().rowCount(), 2);
            type(d, "Edit_GoodsSearch", QStringLiteral("CD"));
            // The double-click fills the product box with the name, not the code.
            doubleClickRow(goods->grid(), 0);
            QCOMPARE(textOf(d, "Edit_Goods"), QStringLiteral("螺母"));
            QVERIFY(goods->isHidden());
            d.reject();
        });
    }

    // The arrows step the rate as a whole number within 1 to 200, from whatever the box holds.
    void rateArrows_data() {
        // Examples of the clamp: down from 0 gives 1, down from 500 gives 199, up at 200 stays
        // 200, and text that is no number steps down to 1.
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("after");
        QTest::newRow("up from 0") << "0"
                                   << "Btn_Up"
                                   << "1";
        QTest::newRow("down from 0") << "0"
                                     << "Btn_Down"
                                     << "1";
        QTest::newRow("up from 7") << "7"
                                   << "Btn_Up"
                                   << "8";
        QTest::newRow("up from 2.5") << "2.5"
                                     << "Btn_Up"
                                     << "3";
        QTest::newRow("up at 200") << "200"
                                   << "Btn_Up"
                                   << "200";
        QTest::newRow("down from 500") << "500"
                                       << "Btn_Down"
                                       << "199";
        QTest::newRow("down from text") << "abc"
                                        << "Btn_Down"
                                        << "1";
    }
    // Each row types a value into the rate box, presses one arrow and checks the box text that
    // results.
    void rateArrows() {
        QFETCH(QString, shown);
        QFETCH(QString, button);
        QFETCH(QString, after);
        run("Add_PeopleTC", [&](QDialog& d) {
            type(d, "Edit_TC", shown);
            click(d, button);
            QCOMPARE(textOf(d, "Edit_TC"), after);
            d.reject();
        });
    }

    // --- the list windows ---------------------------------------------------------------------------

    // The buttons are the main window's actions; the commission list searches by the name's beginning
    // and a double-click edits only while the edit command is enabled.
    void commissionList() {
        // Three rates. Only the first two salesmen's names begin with 张; 李张 merely contains it.
        addRate(QStringLiteral("张三"), QStringLiteral("螺栓"), QStringLiteral("SP1"), QStringLiteral("3%"));
        addRate(QStringLiteral("张小三"), QStringLiteral("螺母"), QStringLiteral("SP2"),
                QStringLiteral("4%"));
        addRate(QStringLiteral("李张"), QStringLiteral("螺母"), QStringLiteral("SP2"), QStringLiteral("5%"));
        // A rate row with no salesman, counted when the list loads but matched by no name search.
        db().execute(QStringLiteral("insert into T_PeopleTC (GoodsName) values ('无人')"));
        Frm_PeopleTC list(*ws->ctx, mw.get());
        list.show();
        // Loading clears an old search text and lists every row.
        child<QLineEdit>(list, "Edit_Search")->setText(QStringLiteral("old"));
        list.load();
        QCOMPARE(textOf(list, "Edit_Search"), QString());
        QCOMPARE(ws->data->Qry_PeopleTC->rowCount(), 4);
        QCOMPARE(list.grid()->columnField(0), QStringLiteral("people"));
        // Each button shares the main window's action, so enabling the action enables the button.
        for (const char* name : {"Add_PeopleTC", "Edit_PeopleTC", "Del_PeopleTC"})
            QCOMPARE(child<QToolButton>(list, QStringLiteral("Btn_") + QLatin1String(name))->defaultAction(),
                     mw->action(QLatin1String(name)));
        // Searching by the name's beginning: 张三 and 张小三 match, 李张 does not.
        type(list, "Edit_Search", QStringLiteral("张"));
        click(list, "Btn_Find");
        QCOMPARE(ws->data->Qry_PeopleTC->rowCount(), 2);
        type(list, "Edit_Search", QString());
        click(list, "Btn_Find");
        QCOMPARE(ws->data->Qry_PeopleTC->rowCount(), 3);  // a row without a salesman matches no name

        // With the edit action disabled, a double-click must open nothing. No driver is queued, so
        // any dialog would fail the check.
        mw->action(QStringLiteral("Edit_PeopleTC"))->setEnabled(false);
        QVERIFY(!child<QToolButton>(list, "Btn_Edit_PeopleTC")->isEnabled());
        doubleClickRow(list.grid(), 1);  // no dialog may come
        QVERIFY_WORKSTATION(*ws);
        mw->action(QStringLiteral("Edit_PeopleTC"))->setEnabled(true);
        ws->onModal([](QDialog& d) {
            QCOMPARE(d.objectName(), QStringLiteral("Frm_AddTC"));
            QCOMPARE(test::textOf(d, "Edit_People"), QStringLiteral("张小三"));
            d.reject();
        });
        // Row 1 is 张小三 in the listed order, and the driver checks this.
        doubleClickRow(list.grid(), 1);
        QVERIFY(ws->allDriversUsed());
    }

    // The salesman list reads every salesman when it opens and stays on the one selected; its buttons are
    // the main window's actions.
    void salesmanList() {
        addSalesman(QStringLiteral("张三"));
        addSalesman(QStringLiteral("李四"));
        // The data module's list is narrowed to one salesman. Opening the list window must reread
        // both and keep 李四 current.
        ws->data->OpenQuery(*ws->data->Qry_PeopleData,
                            QStringLiteral("select * from T_People where people='李四'"));
        // run takes a const char*, hence the Latin-1 conversion of the command name.
        run(Frm_Main::kPeopleList.toLatin1().constData(), [this](QDialog& d) {
            QCOMPARE(d.windowTitle(), QStringLiteral("业务员档案"));
            QCOMPARE(ws->data->Qry_PeopleData->rowCount(), 2);
            QCOMPARE(ws->data->Qry_PeopleData->text(QStringLiteral("people")), QStringLiteral("李四"));
            auto* grid = child<DBGrid>(d, "Grid_People");
            QCOMPARE(grid->columnTitle(0), QStringLiteral("业务员姓名"));
            for (const char* name : {"AddPeople", "EditPeople", "DelPeople"})
                QCOMPARE(child<QToolButton>(d, QStringLiteral("Btn_") + QLatin1String(name))->defaultAction(),
                         mw->action(QLatin1String(name)));
            d.reject();
        });
    }

    // --- the commission analysis ------------------------------------------------------------------

    // Empty boxes list the lines of the period whose salesman, product code and bill are filled; the
    // period covers its last day up to midnight; a filled box matches exactly.
    void analysis_data() {
        // Lines: B1 at the first moment and B2 at the last second of the period, B3 a second
        // salesman and product, and B4 just after midnight of the 16th, outside. B5 has no
        // salesman and B6 no product code, so neither is ever listed.
        QTest::addColumn<QString>("people");
        QTest::addColumn<QString>("goods");
        QTest::addColumn<QString>("bill");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QStringList>("bills");
        const QDate first(2024, 3, 1), last(2024, 3, 15);
        QTest::newRow("empty boxes, the month") << ""
                                                << ""
                                                << "" << first << last << QStringList{"B1", "B2", "B3"};
        QTest::newRow("one day") << ""
                                 << ""
                                 << "" << last << last << QStringList{"B2", "B3"};
        // B5 and B6 fall inside these dates but stay out, so the result is empty.
        QTest::newRow("dates leave rows out")
            << ""
            << ""
            << "" << QDate(2024, 3, 2) << QDate(2024, 3, 14) << QStringList{};
        QTest::newRow("salesman") << "张三"
                                  << ""
                                  << "" << first << last << QStringList{"B1", "B2"};
        // The salesman box must match the whole name, so "张" finds nothing.
        QTest::newRow("salesman is exact") << "张"
                                           << ""
                                           << "" << first << last << QStringList{};
        QTest::newRow("product") << ""
                                 << "SP2"
                                 << "" << first << last << QStringList{"B3"};
        QTest::newRow("bill") << ""
                              << ""
                              << "B2" << first << last << QStringList{"B2"};
        QTest::newRow("all three") << "张三"
                                   << "SP1"
                                   << "B1" << first << last << QStringList{"B1"};
    }
    // Runs the analysis with one row's boxes and dates and compares the sorted bill codes with the
    // expected list.
    void analysis() {
        QFETCH(QString, people);
        QFETCH(QString, goods);
        QFETCH(QString, bill);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QStringList, bills);
        addSoldLine("B1", QDateTime(QDate(2024, 3, 1), QTime(0, 0)), QStringLiteral("张三"),
                    QStringLiteral("SP1"));
        addSoldLine("B2", QDateTime(QDate(2024, 3, 15), QTime(23, 59, 59)), QStringLiteral("张三"),
                    QStringLiteral("SP1"));
        addSoldLine("B3", QDateTime(QDate(2024, 3, 15), QTime(9, 0)), QStringLiteral("李四"),
                    QStringLiteral("SP2"));
        addSoldLine("B4", QDateTime(QDate(2024, 3, 16), QTime(0, 0)), QStringLiteral("张三"),
                    QStringLiteral("SP1"));
        // A null QString variant, so the salesman column is stored as null.
        addSoldLine("B5", QDateTime(QDate(2024, 3, 10), QTime(9, 0)), QVariant(QMetaType(QMetaType::QString)),
                    QStringLiteral("SP1"));
        addSoldLine("B6", QDateTime(QDate(2024, 3, 10), QTime(9, 0)), QStringLiteral("张三"),
                    QVariant(QMetaType(QMetaType::QString)));

        // The analysis opens as a child form of the main window, found by its class name.
        QVERIFY(mw->runCommand(QStringLiteral("Menu_PeopleTCStat")));
        auto* w = qobject_cast<Frm_Count_TC*>(mw->childForm(QStringLiteral("qv::Frm_Count_TC")));
        QVERIFY(w);
        // The period defaults to the start of the month up to the test clock's day.
        QCOMPARE(child<QDateEdit>(*w, "Date_From")->date(), QDate(2024, 3, 1));
        QCOMPARE(child<QDateEdit>(*w, "Date_To")->date(), ws->clock.today());
        // Nothing is queried until the query button is pressed.
        QVERIFY(!w->dataset().isOpen());
        type(*w, "Combo_People", people);
        type(*w, "Edit_GoodsCode", goods);
        type(*w, "Edit_BillCode", bill);
        child<QDateEdit>(*w, "Date_From")->setDate(from);
        child<QDateEdit>(*w, "Date_To")->setDate(to);
        click(*w, "Btn_Query");
        QStringList found;
        for (int r = 0; r < w->dataset().rowCount(); ++r)
            found << w->dataset().value(r, QStringLiteral("BillCode")).toString();
        found.sort();
        QCOMPARE(found, bills);
        QCOMPARE(w->grid()->columnField(0), QStringLiteral("BillDate"));
        const int money = w->grid()->columnOf(QStringLiteral("SaleMoney"));
        QVERIFY(money >= 0);
        // The footer sums SaleMoney at 20 per line. For example, three bills give 60.
        QCOMPARE(w->grid()->footerText(money).toDouble(), 20.0 * bills.size());
        // Opened once: the command brings the same window forward.
        QVERIFY(mw->runCommand(QStringLiteral("Menu_PeopleTCStat")));
        QCOMPARE(mw->childForm(QStringLiteral("qv::Frm_Count_TC")), w);
        // Closes the window so the next data row opens a new one.
        QVERIFY(mw->closeAllChildren());
    }
};

// Runs the test class's slots as the program's main.
QTEST_MAIN(TestSalesmen)
#include "tst_salesmen.moc"
