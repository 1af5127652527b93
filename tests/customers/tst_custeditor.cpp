/*
 * Drives the customer editor dialog through the main window's AddCust and EditCust commands,
 * working against the test workstation's database and settings. Each test seeds rows through db(),
 * opens the shared customer dataset, and queues a driver with ws->onModal before triggering the
 * command; the driver then works the modal dialog while it is shown. When a dialog opens a second
 * modal, such as the category picker, a second driver is queued after the first and runs inside
 * the first one's click. setUp builds a fresh main window per test, installs the editor commands,
 * logs in as Admin and fixes the clock, and tearDown discards that window. The cases cover the
 * automatic code sequence, the order of the save checks, add and edit behaviour, carrying a
 * changed code or name into nine related tables inside one transaction, and the entry boxes, lists
 * and buttons.
 */
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>
#include <algorithm>
#include <memory>

#include "CodeSequence.h"
#include "CustomerCarry.h"
#include "CustomerCodes.h"
#include "CustomerEditorCommands.h"
#include "Frm_Main.h"
#include "TestDb.h"
#include "Transaction.h"
#include "WidgetAccess.h"
#include "WindowTest.h"

using namespace qv;
using test::child;
using test::click;
using test::textOf;
using test::type;
using test::Workstation;

namespace {

// Caption under which the editor's refusals are expected; every prompter.expect for a refusal
// passes it with the message.
const QString kNotice = QStringLiteral("提醒");
// Settings section holding the editor's switches: AutoCode turns automatic codes on or off,
// AutoCode2 holds the next proposed code, and CustType and CustFrom pick the default list entries.
const QString kFormConfig = QStringLiteral("FormConfig");

}  // namespace

// One test object serves all slots; mw is rebuilt in setUp and dropped in tearDown, so no dialog
// state carries from one test into the next.
class TestCustEditor : public test::WindowTest {
    Q_OBJECT
    std::unique_ptr<Frm_Main> mw;

    // The workstation's own database; another workstation from ws->another() has its own
    // connection to the same data.
    Database& db() { return ws->db(); }
    // The shared customer list the editor moves through; tests read its current row to see what
    // the list shows after a save or a refusal.
    Dataset& customers() { return *ws->data->Qry_Cust; }

    // Values are bound, not spliced; the default owner matches the user that setUp logs in, so the
    // owner box shows the same name.
    void addCustomer(const QString& code, const QString& company,
                     const QString& user = QStringLiteral("Admin")) {
        db().execute(QStringLiteral("insert into custom (CustCode, Company, F_User) values (:c, :n, :u)"),
                     {{"c", code}, {"n", company}, {"u", user}});
    }
    // One row in each of the nine tables that repeat the customer code; the contact, schedule entry
    // and bill also repeat the company name.
    void addRelatedRows(const QString& code, const QString& company) {
        // One parameter set serves all nine inserts; statements that do not use :n simply leave it
        // unused.
        const Params p{{"c", code}, {"n", company}};
        db().execute(QStringLiteral("insert into contact (CustCode, Name, Company) values (:c, 'x', :n)"), p);
        db().execute(QStringLiteral("insert into T_Schedule (CustCode, Company) values (:c, :n)"), p);
        // The bill uses the customer code as its BillCode too, so each customer's bill row gets a
        // distinct key.
        db().execute(QStringLiteral("insert into T_sale (BillCode, CustCode, Custname) values (:c, :c, :n)"),
                     p);
        // The remaining six tables carry only the code; a table name cannot be a bound parameter,
        // so it goes in through arg. Three plus six gives the nine tables of nineTables.
        for (const char* t : {"T_price", "T_SaleDetail", "T_visit", "T_feedback", "T_trackcust", "T_bargain"})
            db().execute(QStringLiteral("insert into %1 (custcode) values (:c)").arg(QLatin1String(t)), p);
    }
    // A scalar that is NULL or not a number converts to 0 through toInt.
    int count(const QString& sql, const Params& p = {}) { return db().scalar(sql, p).toInt(); }
    // The column name is spliced and the code bound; callers pass only fixed column names.
    QVariant customerValue(const QString& code, const QString& column) {
        return db().scalar(QStringLiteral("select %1 from custom where CustCode=:c").arg(column),
                           {{"c", code}});
    }
    // Ordering by CustID fixes the row order, which the navigation test relies on to step from
    // KH01 to KH02.
    void openCustomers() {
        ws->data->OpenQuery(customers(), QStringLiteral("select * from custom order by CustID"));
    }
    // Opens the editor through the main window's command; the driver works the dialog.
    void run(const char* command, Workstation::Driver driver) {
        // The driver must be queued first, because the trigger does not return until the modal
        // dialog has closed.
        ws->onModal(std::move(driver));
        mw->action(QLatin1String(command))->trigger();
    }
    // The same nine tables addRelatedRows fills; edit tests loop over them to check where each
    // customer's rows ended up.
    static const QStringList& nineTables() {
        static const QStringList t{"contact", "T_Schedule", "T_price",     "T_sale",   "T_SaleDetail",
                                   "T_visit", "T_feedback", "T_trackcust", "T_bargain"};
        return t;
    }
    // Counts rows with an exact CustCode match, so a code carried to a new value shows 0 under the
    // old one.
    int rowsWithCode(const QString& table, const QString& code) {
        return count(QStringLiteral("select count(*) from %1 where CustCode=:c").arg(table), {{"c", code}});
    }

    // Runs before each test; the workstation ws already exists and holds the database, settings,
    // prompter and clock.
    void setUp() override {
        mw = std::make_unique<Frm_Main>(*ws->ctx);
        installCustomerEditorCommands(*ws->ctx, *mw);
        ws->loginAsAdmin();
        // Stopped so that no reminder fires while a driver waits inside a modal dialog.
        mw->reminderTimer()->stop();
        // A fixed clock makes the add dialog's default date predictable;
        // addKeepsAddingWithAutomaticCodes checks it.
        ws->clock.at = QDateTime(QDate(2024, 3, 15), QTime(9, 30));
    }
    // Destroying the window here drops any child forms registered during the test.
    void tearDown() override { mw.reset(); }

private slots:
    // Dialogs close all the time in these tests; without this the application would quit when the
    // last window closed.
    void initTestCase() { QGuiApplication::setQuitOnLastWindowClosed(false); }

    // --- automatic codes -------------------------------------------------------------------------

    void nextCode_data() {
        // The rows show the rule: the last four characters must all be digits and are counted up
        // keeping their width, e.g. KH0009 gives KH0010, and a carry past 9999 widens the number,
        // A9999 gives A10000.
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("next");
        QTest::newRow("tail carries") << "KH0009"
                                      << "KH0010";
        QTest::newRow("tail carries into the thousands") << "KH0999"
                                                         << "KH1000";
        // A code of four or fewer characters must be all digits and is padded to four, so 12 gives
        // 0013 and 7 gives 0008.
        QTest::newRow("digits only") << "0012"
                                     << "0013";
        QTest::newRow("short code gets four digits") << "12"
                                                     << "0013";
        QTest::newRow("one digit") << "7"
                                   << "0008";
        QTest::newRow("tail overflows into a fifth digit") << "A9999"
                                                           << "A10000";
        // Only the last four characters count, so digits earlier in the code, as in 2024-0041, are
        // left alone.
        QTest::newRow("head with digits of its own") << "2024-0041"
                                                     << "2024-0042";
        // An empty result marks a code whose last four characters are not all digits: KH12, ABCD,
        // KH 12 and K-123 each fail, and so does the empty code.
        QTest::newRow("letters in the tail") << "KH12"
                                             << "";
        QTest::newRow("letters only") << "ABCD"
                                      << "";
        QTest::newRow("blank in the tail") << "KH 12"
                                           << "";
        QTest::newRow("sign in the tail") << "K-123"
                                          << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    // Besides the next code, each row checks that tailIsNumber agrees with it: true exactly where
    // nextCode gives a non-empty result.
    void nextCode() {
        QFETCH(QString, code);
        QFETCH(QString, next);
        QCOMPARE(codeseq::nextCode(code), next);
        QCOMPARE(codeseq::tailIsNumber(code), !next.isEmpty());
    }

    // --- checks, in their order ------------------------------------------------------------------

    void refusals_data() {
        // Each row lists what is typed, whether automatic codes are turned on, the expected
        // refusal and the entry that must get focus.
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("company");
        QTest::addColumn<bool>("automatic");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        // The rows that carry two faults fix the order of the checks: empty code, then empty
        // company, then the automatic tail, then duplicate code, then duplicate name.
        const QString noCode = QStringLiteral("客户编号不能为空!"),
                      noName = QStringLiteral("公司名称不能为空!");
        // Shown when automatic codes are on and the last four characters of the code are not all
        // digits.
        const QString tail = QStringLiteral("您选择了自动编码,请保持房源编码最后四位为数字");
        const QString codeTaken = QStringLiteral("客户编号有重复!"),
                      nameTaken = QStringLiteral("客户名称有重复!");
        // The database holds KH0001 "甲公司".
        QTest::newRow("empty code") << ""
                                    << "乙公司" << false << noCode << "Edit_Code";
        // Blanks alone count as empty, so the checks trim what is typed before testing it.
        QTest::newRow("blank code") << "   "
                                    << "乙公司" << false << noCode << "Edit_Code";
        QTest::newRow("code before company") << ""
                                             << "" << false << noCode << "Edit_Code";
        QTest::newRow("blank company") << "KH0002"
                                       << "   " << false << noName << "Edit_CustName";
        // KH0001 is already taken, yet the empty company is reported, because the company check
        // comes first.
        QTest::newRow("company before duplicate code") << "KH0001"
                                                       << "" << false << noName << "Edit_CustName";
        QTest::newRow("automatic, letters") << "ABCD"
                                            << "乙公司" << true << tail << "Edit_Code";
        QTest::newRow("automatic, letters in the tail") << "KH12"
                                                        << "乙公司" << true << tail << "Edit_Code";
        // The automatic tail check runs before any duplicate check, so 甲公司, which is already
        // taken, is not the reason given.
        QTest::newRow("automatic before duplicate") << "KH0001A"
                                                    << "甲公司" << true << tail << "Edit_Code";
        QTest::newRow("duplicate code") << "KH0001"
                                        << "乙公司" << false << codeTaken << "Edit_Code";
        // Surrounding blanks are trimmed before the duplicate lookup, so ' KH0001 ' still matches
        // KH0001.
        QTest::newRow("duplicate code, blanks around") << " KH0001 "
                                                       << "乙公司" << false << codeTaken << "Edit_Code";
        QTest::newRow("duplicate code before name") << "KH0001"
                                                    << "甲公司" << false << codeTaken << "Edit_Code";
        QTest::newRow("duplicate name") << "KH0002"
                                        << "甲公司" << false << nameTaken << "Edit_CustName";
        // The same trimming applies to the company name in its duplicate check.
        QTest::newRow("duplicate name, blanks around") << "KH0002"
                                                       << " 甲公司 " << false << nameTaken << "Edit_CustName";
    }
    void refusals() {
        QFETCH(QString, code);
        QFETCH(QString, company);
        QFETCH(bool, automatic);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        // Every row runs against this single existing customer.
        addCustomer(QStringLiteral("KH0001"), QStringLiteral("甲公司"));
        openCustomers();
        // The prompter is told to answer exactly this message, under the notice caption, with Ok.
        ws->prompter.expect(message, QMessageBox::Ok, kNotice);
        bool stayed = false;
        run("AddCust", [&](QDialog& d) {
            if (automatic) click(d, QStringLiteral("cb_Auto"));
            type(d, QStringLiteral("Edit_Code"), code);
            type(d, QStringLiteral("Edit_CustName"), company);
            type(d, QStringLiteral("Edit_tel"), QStringLiteral("0571"));
            // The second tab is made current before OK so that the check below can show the
            // refusal brings back the first page.
            child<QTabWidget>(d, QStringLiteral("PageControl1"))->setCurrentIndex(1);
            click(d, QStringLiteral("Btn_OK"));
            // Captured inside the driver, while the dialog still exists, and checked once the
            // command has returned.
            stayed = d.isVisible() && d.result() != QDialog::Accepted;
            // A refusal switches to the first page, focuses the entry at fault and keeps every
            // typed value, including the telephone.
            QCOMPARE(child<QTabWidget>(d, QStringLiteral("PageControl1"))->currentIndex(), 0);
            QCOMPARE(d.focusWidget() ? d.focusWidget()->objectName() : QString(), focus);
            QCOMPARE(textOf(d, QStringLiteral("Edit_Code")), code);
            QCOMPARE(textOf(d, QStringLiteral("Edit_CustName")), company);
            QCOMPARE(textOf(d, QStringLiteral("Edit_tel")), QStringLiteral("0571"));
        });
        QVERIFY(stayed);
        // Only the seeded customer remains, so nothing was written.
        QCOMPARE(count(QStringLiteral("select count(*) from custom")), 1);
    }

    // --- add mode --------------------------------------------------------------------------------

    void addKeepsAddingWithAutomaticCodes() {
        // With AutoCode 1 the dialog opens with automatic codes on and proposes the code held in
        // AutoCode2.
        ws->data->ini().writeInt(kFormConfig, QStringLiteral("AutoCode"), 1);
        ws->data->ini().writeString(kFormConfig, QStringLiteral("AutoCode2"), QStringLiteral("KH0009"));
        openCustomers();
        run("AddCust", [&](QDialog& d) {
            QCOMPARE(d.windowTitle(), QStringLiteral("添加客户信息"));
            // Add mode opens with keep adding checked, the navigator hidden, the owner set to the
            // logged-in user and the date taken from the fixed clock.
            QVERIFY(child<QCheckBox>(d, QStringLiteral("cb_Continue"))->isChecked());
            QVERIFY(child<QCheckBox>(d, QStringLiteral("cb_Auto"))->isChecked());
            QVERIFY(!child<QWidget>(d, QStringLiteral("DBNavigator1"))->isVisible());
            QCOMPARE(textOf(d, QStringLiteral("Edit_Code")), QStringLiteral("KH0009"));
            QCOMPARE(textOf(d, QStringLiteral("Combo_User")), QStringLiteral("Admin"));
            QCOMPARE(child<QDateEdit>(d, QStringLiteral("DateEdit1"))->date(), QDate(2024, 3, 15));

            type(d, QStringLiteral("Edit_CustName"), QStringLiteral("甲公司"));
            type(d, QStringLiteral("Edit_tel"), QStringLiteral("057188"));
            type(d, QStringLiteral("Combo_CustType"), QStringLiteral("正式客户"));
            type(d, QStringLiteral("Memo1"), QStringLiteral("简介"));
            // The first save stores KH0009, and since keep adding is on, the dialog stays open and
            // proposes KH0010.
            click(d, QStringLiteral("Btn_OK"));
            QVERIFY(d.isVisible());
            // Entries are emptied for the next customer; the lists keep their values.
            QCOMPARE(textOf(d, QStringLiteral("Edit_Code")), QStringLiteral("KH0010"));
            QCOMPARE(textOf(d, QStringLiteral("Edit_CustName")), QString());
            QCOMPARE(textOf(d, QStringLiteral("Edit_tel")), QString());
            QCOMPARE(textOf(d, QStringLiteral("Memo1")), QString());
            QCOMPARE(textOf(d, QStringLiteral("Combo_CustType")), QStringLiteral("正式客户"));
            // The shared list shows the new customer at once.
            QCOMPARE(customers().text(QStringLiteral("CustCode")), QStringLiteral("KH0009"));

            type(d, QStringLiteral("Edit_CustName"), QStringLiteral("乙公司"));
            click(d, QStringLiteral("Btn_OK"));
            // The second save stores KH0010 and moves the proposal on to KH0011.
            QCOMPARE(textOf(d, QStringLiteral("Edit_Code")), QStringLiteral("KH0011"));
            click(d, QStringLiteral("Btn_Close"));
        });
        QCOMPARE(customerValue(QStringLiteral("KH0009"), QStringLiteral("Company")).toString(),
                 QStringLiteral("甲公司"));
        QCOMPARE(customerValue(QStringLiteral("KH0009"), QStringLiteral("CustType")).toString(),
                 QStringLiteral("正式客户"));
        QCOMPARE(customerValue(QStringLiteral("KH0010"), QStringLiteral("Company")).toString(),
                 QStringLiteral("乙公司"));
        // The telephone was cleared after the first save, so the second customer is stored without
        // one.
        QCOMPARE(customerValue(QStringLiteral("KH0010"), QStringLiteral("Tel")).toString(), QString());
        QCOMPARE(customers().rowCount(), 2);
        // The proposal is written back to the settings after each save, so it survives the dialog.
        QCOMPARE(ws->data->ini().readString(kFormConfig, QStringLiteral("AutoCode2")),
                 QStringLiteral("KH0011"));

        // Reopened, the dialog proposes the code after the last one saved.
        run("AddCust", [&](QDialog& d) {
            QVERIFY(child<QCheckBox>(d, QStringLiteral("cb_Auto"))->isChecked());
            QCOMPARE(textOf(d, QStringLiteral("Edit_Code")), QStringLiteral("KH0011"));
            // Clearing the box keeps the code for later and empties the box.
            click(d, QStringLiteral("cb_Auto"));
            QCOMPARE(textOf(d, QStringLiteral("Edit_Code")), QString());
            QCOMPARE(ws->data->ini().readInt(kFormConfig, QStringLiteral("AutoCode")), 0);
            type(d, QStringLiteral("Edit_Code"), QStringLiteral("X1"));
            // Closing without saving stores nothing, so the typed X1 never reaches AutoCode2.
            click(d, QStringLiteral("Btn_Close"));
        });
        QCOMPARE(ws->data->ini().readInt(kFormConfig, QStringLiteral("AutoCode")), 0);
        QCOMPARE(ws->data->ini().readString(kFormConfig, QStringLiteral("AutoCode2")),
                 QStringLiteral("KH0011"));
        // The third opening honours AutoCode 0: the box is clear and the code empty until the box
        // is checked again, which fills in the stored proposal.
        run("AddCust", [&](QDialog& d) {
            QVERIFY(!child<QCheckBox>(d, QStringLiteral("cb_Auto"))->isChecked());
            QCOMPARE(textOf(d, QStringLiteral("Edit_Code")), QString());
            click(d, QStringLiteral("cb_Auto"));
            QCOMPARE(textOf(d, QStringLiteral("Edit_Code")), QStringLiteral("KH0011"));
            click(d, QStringLiteral("Btn_Close"));
        });
    }

    // With keep adding cleared, a successful save accepts and closes the dialog.
    void addClosesWithoutKeepAdding() {
        openCustomers();
        bool closed = false;
        run("AddCust", [&](QDialog& d) {
            child<QCheckBox>(d, QStringLiteral("cb_Continue"))->setChecked(false);
            type(d, QStringLiteral("Edit_Code"), QStringLiteral("12"));
            type(d, QStringLiteral("Edit_CustName"), QStringLiteral("甲公司"));
            click(d, QStringLiteral("cb_Auto"));  // the stored proposal (none) replaces the code
            // The code is typed again after the box is checked, so the save uses 12 with automatic
            // codes on.
            type(d, QStringLiteral("Edit_Code"), QStringLiteral("12"));
            click(d, QStringLiteral("Btn_OK"));
            closed = d.result() == QDialog::Accepted;
        });
        QVERIFY(closed);
        QCOMPARE(count(QStringLiteral("select count(*) from custom where CustCode='12'")), 1);
        // The stored proposal is nextCode of the saved code: 12 is padded to four digits and
        // counted up to 0013.
        QCOMPARE(ws->data->ini().readString(kFormConfig, QStringLiteral("AutoCode2")),
                 QStringLiteral("0013"));
    }

    // A text longer than its column is refused once, with the column named, and nothing is written;
    // the dialog keeps what was typed.
    void tooLongTextRefusedOnce() {
        openCustomers();
        run("AddCust", [&](QDialog& d) {
            child<QCheckBox>(d, QStringLiteral("cb_Continue"))->setChecked(false);
            type(d, QStringLiteral("Edit_Code"), QStringLiteral("K1"));
            type(d, QStringLiteral("Edit_CustName"), QStringLiteral("甲公司"));
            // 201 characters is more than the column holds; the refusal comes from the save and
            // not from the entry box.
            type(d, QStringLiteral("Memo3"), QString(201, QLatin1Char('x')));
            // The prompter should expect a single prompt with the error caption, answered with Ok.
            ws->prompter.expectCaption(QStringLiteral("错误"), QMessageBox::Ok, 1);
            click(d, QStringLiteral("Btn_OK"));
            QVERIFY(d.isVisible());
            QCOMPARE(textOf(d, "Memo3").size(), 201);
            d.reject();
        });
        // Exactly one prompt was shown, and its text names the Memo3 column in any letter case.
        QCOMPARE(ws->prompter.shown().size(), 1);
        QVERIFY(ws->prompter.shown().first().text.contains(QStringLiteral("Memo3"), Qt::CaseInsensitive));
        QCOMPARE(count(QStringLiteral("select count(*) from custom")), 0);
    }

    void addStoresEveryEntry() {
        // Two categories, 01 and its child 0101, so that the picker has a nested node to choose.
        db().execute(
            QStringLiteral("insert into Dict_Cust_Category (Code, Name) values ('01', '华东'), "
                           "('0101', '上海')"));
        openCustomers();
        // The editor's driver is queued first; the picker's driver, queued next, runs inside the
        // Btn_Category click.
        ws->onModal([&](QDialog& d) {
            const QList<std::pair<QString, QString>> entries{
                {"Edit_Code", " KH7 "},          {"Edit_CustName", "  杭州某某公司  "},
                {"Edit_Main", " 张三 "},         {"Edit_Mobile", "13800000000"},
                {"Edit_tel", "0571-1"},          {"Edit_Fax", "0571.2"},
                {"Edit_Address", "文一路 1 号"}, {"Edit_Zip", "310000"},
                {"Combo_CustType", "试用客户 "}, {"Combo_CustLevel", "A"},
                {"Edit_Income", "100.5"},        {"Edit_Email", "a@b.cn"},
                {"Edit_Url", "www.b.cn"},        {"Edit_OtherInfo", "其它"},
                {"Memo1", " 第一行\n第二行 "},   {"Combo_Country", "中国"},
                {"Combo_Province", "浙江"},      {"Combo_city", "杭州"},
                {"Combo_CustFrom", "展鉴会"},    {"edit_other1", "f1"},
                {"Edit_other2", "f2"},           {"Edit_other3", "f3"},
                {"edit_other4", "f4"},           {"Edit_other5", "f5"},
                {"Edit_other6", " f6 "},         {"Memo3", " 对手 "}};
            // Many values carry blanks around them, so the checks below can tell which entries the
            // save trims.
            for (const auto& [name, value] : entries) type(d, name, value);
            child<QDateEdit>(d, QStringLiteral("DateEdit1"))->setDate(QDate(2023, 12, 31));
            // The picker opens here and its driver chooses 0101; the box then shows that
            // category's name.
            click(d, QStringLiteral("Btn_Category"));
            QCOMPARE(textOf(d, QStringLiteral("Edit_Category")), QStringLiteral("上海"));
            click(d, QStringLiteral("Btn_OK"));
            click(d, QStringLiteral("Btn_Close"));
        });
        ws->onModal([&](QDialog& d) {  // the category picker
            auto* tree = child<QTreeWidget>(d, QStringLiteral("TreeView1"));
            tree->expandAll();
            QTreeWidgetItem* node = nullptr;
            // Nodes are labelled with their code first, so the node for 0101 is the one whose text
            // starts with that code.
            for (QTreeWidgetItemIterator it(tree); *it; ++it)
                if ((*it)->text(0).startsWith(QLatin1String("0101"))) node = *it;
            QVERIFY(node);
            tree->setCurrentItem(node);
            // The picker's ChooseNode action hands the selected node back to the editor.
            child<QAction>(d, QStringLiteral("ChooseNode"))->trigger();
        });
        // Both drivers are already queued, so the command is triggered directly instead of through
        // run.
        mw->action(QStringLiteral("AddCust"))->trigger();
        // Only one customer exists, so the first row read is the one just saved.
        QSqlQuery q = db().exec(QStringLiteral("select * from custom"));
        QVERIFY(q.next());
        auto col = [&q](const char* c) { return q.value(QLatin1String(c)).toString(); };
        QCOMPARE(col("CustCode"), QStringLiteral("KH7"));  // the code is stored trimmed, like the texts
        QCOMPARE(col("Company"), QStringLiteral("杭州某某公司"));
        // Single-line texts are trimmed like the code and the company; Memo1 and Memo3 below keep
        // their blanks and line break.
        QCOMPARE(col("MainContact"), QStringLiteral("张三"));
        // The category box shows a name, but the save stores the chosen category's code.
        QCOMPARE(col("Category"), QStringLiteral("0101"));
        QCOMPARE(col("mobile"), QStringLiteral("13800000000"));
        QCOMPARE(col("Tel"), QStringLiteral("05711"));  // the digit filter dropped the "-"
        QCOMPARE(col("Fax"), QStringLiteral("0571.2"));
        QCOMPARE(col("Address"), QStringLiteral("文一路 1 号"));
        QCOMPARE(col("PostCode"), QStringLiteral("310000"));
        // List boxes are trimmed too: '试用客户 ' is stored without its trailing blank.
        QCOMPARE(col("CustType"), QStringLiteral("试用客户"));
        QCOMPARE(col("custlevel"), QStringLiteral("A"));
        QCOMPARE(col("Income"), QStringLiteral("100.5"));
        QCOMPARE(col("Email"), QStringLiteral("a@b.cn"));
        QCOMPARE(col("Url"), QStringLiteral("www.b.cn"));
        QCOMPARE(col("OtherInfo"), QStringLiteral("其它"));
        QCOMPARE(col("Introduce"), QStringLiteral(" 第一行\n第二行 "));
        QCOMPARE(col("Country"), QStringLiteral("中国"));
        QCOMPARE(col("Province"), QStringLiteral("浙江"));
        QCOMPARE(col("City"), QStringLiteral("杭州"));
        QCOMPARE(col("CustFrom"), QStringLiteral("展鉴会"));
        QCOMPARE(col("field1"), QStringLiteral("f1"));
        // Edit_other6 is trimmed to f6, while Memo3 below keeps its blanks.
        QCOMPARE(col("field6"), QStringLiteral("f6"));
        QCOMPARE(col("Memo3"), QStringLiteral(" 对手 "));
        // The owner is the logged-in user, as no other owner was picked.
        QCOMPARE(col("F_User"), QStringLiteral("Admin"));
        // Adddate takes its day from the date box rather than from the clock.
        QCOMPARE(q.value(QStringLiteral("Adddate")).toDateTime().date(), QDate(2023, 12, 31));
    }

    void namesSaveAsTyped_data() {
        QTest::addColumn<QString>("company");
        // Each name is stored character for character; quotes and statement text would break a
        // save that spliced the name into its SQL.
        QTest::newRow("quotes") << QStringLiteral("O'Brien \"大\" 公司");
        QTest::newRow("wildcards") << QStringLiteral("100% 纯_棉");
        QTest::newRow("chinese") << QStringLiteral("北京市海淀区中关村科技发展有限责任公司");
        QTest::newRow("200 characters") << QString(200, QChar(0x516C));
        QTest::newRow("statement text") << QStringLiteral("x'); delete from custom; --");
    }
    void namesSaveAsTyped() {
        QFETCH(QString, company);
        // A name that the wildcard would match is not a duplicate.
        addCustomer(QStringLiteral("OLD"), QStringLiteral("100x 纯a棉"));
        openCustomers();
        run("AddCust", [&](QDialog& d) {
            child<QCheckBox>(d, QStringLiteral("cb_Continue"))->setChecked(false);
            type(d, QStringLiteral("Edit_Code"), QStringLiteral("N1"));
            type(d, QStringLiteral("Edit_CustName"), company);
            click(d, QStringLiteral("Btn_OK"));
        });
        // Read back unchanged, and the count of two shows the existing row survived the
        // statement-text name.
        QCOMPARE(customerValue(QStringLiteral("N1"), QStringLiteral("Company")).toString(), company);
        QCOMPARE(count(QStringLiteral("select count(*) from custom")), 2);
    }

    // --- edit mode -------------------------------------------------------------------------------

    // Customer A (KH01) and customer B (KH02) share the company name 甲公司; each has a row in
    // every related table.
    void sharedNameFixture() {
        // Both customers share the company name, so carrying the name by name alone would also
        // touch KH02's rows; only KH01's rows may change.
        addCustomer(QStringLiteral("KH01"), QStringLiteral("甲公司"));
        addCustomer(QStringLiteral("KH02"), QStringLiteral("甲公司"));
        addRelatedRows(QStringLiteral("KH01"), QStringLiteral("甲公司"));
        addRelatedRows(QStringLiteral("KH02"), QStringLiteral("甲公司"));
        openCustomers();
        // Makes KH01 the current row; EditCust edits the current row of the shared list.
        QVERIFY(customers().locate(QStringLiteral("CustCode"), QStringLiteral("KH01")));
    }

    void editCarriesCodeAndName() {
        sharedNameFixture();
        run("EditCust", [&](QDialog& d) {
            QCOMPARE(d.windowTitle(), QStringLiteral("编辑客户信息"));
            QVERIFY(!child<QCheckBox>(d, QStringLiteral("cb_Continue"))->isVisible());
            QCOMPARE(textOf(d, QStringLiteral("Edit_Code")), QStringLiteral("KH01"));
            // The code and the company change together, so both get carried into the related rows
            // on save.
            type(d, QStringLiteral("Edit_Code"), QStringLiteral("KH-99"));
            type(d, QStringLiteral("Edit_CustName"), QStringLiteral("乙公司"));
            click(d, QStringLiteral("Btn_OK"));
            // After the save the edited values become the new baseline, so the second save below
            // carries nothing again.
            QVERIFY(d.isVisible());  // edit mode stays open
            // Saved again: the code saved is no longer a change.
            type(d, QStringLiteral("Edit_Main"), QStringLiteral("赵六"));
            click(d, QStringLiteral("Btn_OK"));
            click(d, QStringLiteral("Btn_Close"));
        });
        // Each table now holds KH01's single row under KH-99, and KH02's row is where it was.
        for (const QString& t : nineTables()) {
            QCOMPARE(rowsWithCode(t, QStringLiteral("KH-99")), 1);
            QCOMPARE(rowsWithCode(t, QStringLiteral("KH01")), 0);
            QCOMPARE(rowsWithCode(t, QStringLiteral("KH02")), 1);
        }
        auto named = [this](const char* sql, const char* name) {
            return count(QString::fromLatin1(sql), {{"n", QString::fromUtf8(name)}});
        };
        // The company name is carried only in the rows now under KH-99: the contact, the schedule
        // entry and the bill.
        QCOMPARE(named("select count(*) from contact where Company=:n and CustCode='KH-99'", "乙公司"), 1);
        QCOMPARE(named("select count(*) from T_Schedule where Company=:n and CustCode='KH-99'", "乙公司"), 1);
        QCOMPARE(named("select count(*) from T_sale where Custname=:n and CustCode='KH-99'", "乙公司"), 1);
        // The other customer of the same name keeps its rows as they were.
        QCOMPARE(named("select count(*) from contact where Company=:n and CustCode='KH02'", "甲公司"), 1);
        QCOMPARE(named("select count(*) from T_Schedule where Company=:n and CustCode='KH02'", "甲公司"), 1);
        QCOMPARE(named("select count(*) from T_sale where Custname=:n and CustCode='KH02'", "甲公司"), 1);
        QCOMPARE(customerValue(QStringLiteral("KH02"), QStringLiteral("Company")).toString(),
                 QStringLiteral("甲公司"));
        QCOMPARE(customerValue(QStringLiteral("KH-99"), QStringLiteral("Company")).toString(),
                 QStringLiteral("乙公司"));
        QCOMPARE(customerValue(QStringLiteral("KH-99"), QStringLiteral("MainContact")).toString(),
                 QStringLiteral("赵六"));
        // The shared list's current row follows the customer to his new code.
        QCOMPARE(customers().text(QStringLiteral("CustCode")), QStringLiteral("KH-99"));
    }

    // Another workstation gives the customer a new code (or company) while this editor is open: saving
    // the old one back would part the customer from his rows, so the save is refused, nothing is
    // written, and the list shows the customer as he is now.
    void editRefusedAfterAnotherWorkstationChangedTheCode_data() {
        QTest::addColumn<bool>("code");
        QTest::newRow("code") << true;
        QTest::newRow("company") << false;
    }
    // The editor opens with KH01 loaded; inside the driver another workstation then commits its
    // change in a single transaction, just as the editor would carry it.
    void editRefusedAfterAnotherWorkstationChangedTheCode() {
        QFETCH(bool, code);
        sharedNameFixture();
        auto other = ws->another();
        // The save compares what it loaded with what the database now holds and refuses on a
        // mismatch.
        ws->prompter.expect(QStringLiteral("保存数据失败!"), QMessageBox::Ok, kNotice);
        run("EditCust", [&](QDialog& d) {
            {
                Transaction tx(other->db());
                if (code) {
                    customercarry::carryCode(other->db(), QStringLiteral("KH01"), QStringLiteral("KH77"));
                    other->db().execute(
                        QStringLiteral("update custom set CustCode='KH77' where CustCode='KH01'"));
                } else {
                    customercarry::carryCompany(other->db(), QStringLiteral("KH01"), QStringLiteral("甲公司"),
                                                QStringLiteral("丙公司"));
                    other->db().execute(
                        QStringLiteral("update custom set Company='丙公司' where CustCode='KH01'"));
                }
                tx.commit();
            }
            type(d, QStringLiteral("Edit_tel"), QStringLiteral("123"));
            click(d, QStringLiteral("Btn_OK"));
            QVERIFY(d.isVisible());
            click(d, QStringLiteral("Btn_Close"));
        });
        // After the other workstation's change the customer is KH77 keeping 甲公司 in the code row,
        // or KH01 with 丙公司 in the company row.
        const QString now = code ? QStringLiteral("KH77") : QStringLiteral("KH01");
        const QString company = code ? QStringLiteral("甲公司") : QStringLiteral("丙公司");
        QCOMPARE(customerValue(now, QStringLiteral("Company")).toString(), company);
        // The telephone typed in the stale editor never reached the database.
        QVERIFY(customerValue(now, QStringLiteral("Tel")).toString() != QStringLiteral("123"));
        // All nine related rows follow the other workstation's change, so none was moved back to
        // the old code.
        for (const QString& table : nineTables()) QCOMPARE(rowsWithCode(table, now), 1);
        if (code) QCOMPARE(count(QStringLiteral("select count(*) from custom where CustCode='KH01'")), 0);
        // The list is reloaded, so it shows the customer under his current code.
        QCOMPARE(customers().text(QStringLiteral("CustCode")), now);
    }

    void editRollsBackWhenOneTableRefuses() {
        sharedNameFixture();
        // A visit already carries the new code and a unique index forbids a second one: the carrying
        // of the code fails in its sixth statement, after five tables changed.
        db().execute(QStringLiteral("insert into T_visit (custcode) values ('KH-99')"));
        // The second KH-99 visit fails on this index partway through the carrying, so everything
        // written before it must be undone.
        db().execute(QStringLiteral("create unique index ux_test_visit on T_visit (custcode)"));
        ws->prompter.expect(QStringLiteral("保存数据失败!"), QMessageBox::Ok, kNotice);
        run("EditCust", [&](QDialog& d) {
            type(d, QStringLiteral("Edit_Code"), QStringLiteral("KH-99"));
            type(d, QStringLiteral("Edit_CustName"), QStringLiteral("乙公司"));
            type(d, QStringLiteral("Edit_tel"), QStringLiteral("123"));
            click(d, QStringLiteral("Btn_OK"));
            // On failure the dialog stays open and keeps what was typed, so the user can try
            // again.
            QVERIFY(d.isVisible());
            QCOMPARE(textOf(d, QStringLiteral("Edit_Code")), QStringLiteral("KH-99"));
            QCOMPARE(textOf(d, QStringLiteral("Edit_CustName")), QStringLiteral("乙公司"));
            click(d, QStringLiteral("Btn_Close"));
        });
        // All nine tables are back as they were, so the five changed tables were rolled back with
        // the rest.
        for (const QString& t : nineTables()) {
            QCOMPARE(rowsWithCode(t, QStringLiteral("KH01")), 1);
            QCOMPARE(rowsWithCode(t, QStringLiteral("KH02")), 1);
        }
        QCOMPARE(count(QStringLiteral("select count(*) from contact where Company='乙公司'")), 0);
        QCOMPARE(customerValue(QStringLiteral("KH01"), QStringLiteral("Company")).toString(),
                 QStringLiteral("甲公司"));
        // The telephone is unchanged as well, which shows the customer row is written in the same
        // transaction as the carrying.
        QCOMPARE(customerValue(QStringLiteral("KH01"), QStringLiteral("Tel")).toString(), QString());
        QCOMPARE(count(QStringLiteral("select count(*) from custom where CustCode='KH-99'")), 0);
        // The shared list shows the customer as the database holds it.
        QCOMPARE(customers().text(QStringLiteral("CustCode")), QStringLiteral("KH01"));
        QCOMPARE(customers().text(QStringLiteral("Company")), QStringLiteral("甲公司"));
    }

    // Blanks around a code are no part of it; a change of letter case is a real change, carried
    // into the related rows, and the customer's own row is no duplicate of it.
    void codeCaseAndBlanks_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("stored");
        // Rows show the typed code, the refusal expected, if any, and the code stored afterwards.
        // The refusal check ignores letter case, so kh02 collides with KH02, while kh01 counts as
        // a new code for KH01.
        QTest::newRow("blanks around the same code") << " KH01  " << QString() << "KH01";
        QTest::newRow("letter case only") << "kh01" << QString() << "kh01";
        QTest::newRow("new code with blanks") << " KH-9 " << QString() << "KH-9";
        QTest::newRow("another's code with blanks") << "KH02 "
                                                    << "客户编号重复，请你换一个客户编号"
                                                    << "KH01";
        QTest::newRow("another's code in other case") << "kh02"
                                                      << "客户编号重复，请你换一个客户编号"
                                                      << "KH01";
    }
    void codeCaseAndBlanks() {
        QFETCH(QString, typed);
        QFETCH(QString, refusal);
        QFETCH(QString, stored);
        addCustomer(QStringLiteral("KH01"), QStringLiteral("甲公司"));
        addCustomer(QStringLiteral("KH02"), QStringLiteral("乙公司"));
        addRelatedRows(QStringLiteral("KH01"), QStringLiteral("甲公司"));
        openCustomers();
        // Only the refusal rows expect a prompt; the other rows save without one.
        if (!refusal.isEmpty()) ws->prompter.expect(refusal, QMessageBox::Ok, kNotice);
        run("EditCust", [&](QDialog& d) {
            type(d, QStringLiteral("Edit_Code"), typed);
            // After a refusal the dialog stays open and Btn_Close ends it; after a save it is also
            // still open, since edit mode does not close on save.
            click(d, QStringLiteral("Btn_OK"));
            click(d, QStringLiteral("Btn_Close"));
        });
        // Codes are compared as stored, letter case included.
        auto codesIn = [this](const QString& table) {
            QSqlQuery q = db().exec(QStringLiteral("select CustCode from %1").arg(table));
            QStringList out;
            while (q.next()) out << q.value(0).toString();
            out.sort();
            return out;
        };
        // The customer table holds the stored code plus the untouched KH02, e.g. kh01 and KH02 for
        // the letter case row.
        QStringList both{stored, QStringLiteral("KH02")};
        both.sort();
        QCOMPARE(codesIn(QStringLiteral("custom")), both);
        // Only KH01 has related rows, so each table holds just the stored code: carried on a
        // change, left alone on a refusal.
        for (const QString& t : nineTables()) QCOMPARE(codesIn(t), QStringList{stored});
        QCOMPARE(customers().text(QStringLiteral("CustCode")), stored);
    }

    // Edit mode reports a duplicate code with its own message, which differs from the add message.
    void editChecks() {
        addCustomer(QStringLiteral("KH01"), QStringLiteral("甲公司"));
        addCustomer(QStringLiteral("KH02"), QStringLiteral("乙公司"));
        openCustomers();
        ws->prompter.expect(QStringLiteral("客户编号重复，请你换一个客户编号"), QMessageBox::Ok, kNotice);
        run("EditCust", [&](QDialog& d) {
            type(d, QStringLiteral("Edit_Code"), QStringLiteral("KH02"));
            click(d, QStringLiteral("Btn_OK"));
            // The refusal puts focus back on the code entry.
            QCOMPARE(d.focusWidget()->objectName(), QStringLiteral("Edit_Code"));
            // Back to its own code, which is no change; another customer's name is no duplicate here.
            type(d, QStringLiteral("Edit_Code"), QStringLiteral("KH01"));
            type(d, QStringLiteral("Edit_CustName"), QStringLiteral("乙公司"));
            // Edit mode does not check for a duplicate name, so this save goes through.
            click(d, QStringLiteral("Btn_OK"));
            click(d, QStringLiteral("Btn_Close"));
        });
        // Two customers now share 乙公司, and KH01 kept its code.
        QCOMPARE(count(QStringLiteral("select count(*) from custom where Company='乙公司'")), 2);
        QCOMPARE(count(QStringLiteral("select count(*) from custom where CustCode='KH01'")), 1);
    }

    void editLoadsAndNavigates() {
        db().execute(QStringLiteral("insert into Dict_Cust_Category (Code, Name) values ('01', '华东')"));
        addCustomer(QStringLiteral("KH01"), QStringLiteral("甲公司"));
        addCustomer(QStringLiteral("KH02"), QStringLiteral("乙公司"));
        // KH01 gets a category, a time of day in its date and a telephone, so loading and saving
        // can be checked against them.
        db().execute(
            QStringLiteral("update custom set Category='01', Adddate=:d, Tel='1' where CustCode='KH01'"),
            {{"d", QDateTime(QDate(2020, 1, 2), QTime(13, 45, 10))}});
        openCustomers();
        run("EditCust", [&](QDialog& d) {
            // The category box shows the name looked up from the stored code, e.g. 01 becomes 华东.
            QCOMPARE(textOf(d, QStringLiteral("Edit_Category")), QStringLiteral("华东"));
            QCOMPARE(child<QDateEdit>(d, QStringLiteral("DateEdit1"))->date(), QDate(2020, 1, 2));
            type(d, QStringLiteral("Edit_tel"), QStringLiteral("999"));  // dropped by the move
            // Moving to another record discards the unsaved edit and loads KH02, which has no
            // category, and the shared list moves with it.
            QTest::mouseClick(child<QToolButton>(d, QStringLiteral("Nav_Next")), Qt::LeftButton);
            QCOMPARE(textOf(d, QStringLiteral("Edit_Code")), QStringLiteral("KH02"));
            QCOMPARE(textOf(d, QStringLiteral("Edit_Category")), QString());
            QCOMPARE(customers().text(QStringLiteral("CustCode")), QStringLiteral("KH02"));
            QTest::mouseClick(child<QToolButton>(d, QStringLiteral("Nav_First")), Qt::LeftButton);
            // Back on KH01 the stored telephone is shown, not the 999 that was typed before the
            // move.
            QCOMPARE(textOf(d, QStringLiteral("Edit_tel")), QStringLiteral("1"));
            type(d, QStringLiteral("Edit_Main"), QStringLiteral("钱七"));
            // The date box was never touched, so the save keeps the stored date and time.
            click(d, QStringLiteral("Btn_OK"));
            click(d, QStringLiteral("Btn_Close"));
        });
        QCOMPARE(customerValue(QStringLiteral("KH01"), QStringLiteral("Tel")).toString(),
                 QStringLiteral("1"));
        QCOMPARE(customerValue(QStringLiteral("KH01"), QStringLiteral("Category")).toString(),
                 QStringLiteral("01"));
        // An untouched date keeps its time of day.
        QCOMPARE(customerValue(QStringLiteral("KH01"), QStringLiteral("Adddate")).toDateTime(),
                 QDateTime(QDate(2020, 1, 2), QTime(13, 45, 10)));
    }

    void ownerListFollowsRight_data() {
        // Right 91 lets the user choose any owner; without it the owner box is disabled.
        QTest::addColumn<bool>("seeAll");
        QTest::newRow("with right 91") << true;
        QTest::newRow("without right 91") << false;
    }
    void ownerListFollowsRight() {
        QFETCH(bool, seeAll);
        if (seeAll)
            ws->loginAs(QStringLiteral("张三"), 1, {2, 3, 91});
        else
            ws->loginAs(QStringLiteral("张三"), 1, {2, 3});
        // Stopped again after the new login, as in setUp.
        mw->reminderTimer()->stop();
        addCustomer(QStringLiteral("KH01"), QStringLiteral("甲公司"), QStringLiteral("张三"));
        openCustomers();
        // The same rule holds in both add and edit mode; each mode shows the logged-in user as
        // owner.
        for (const char* command : {"AddCust", "EditCust"})
            run(command, [&](QDialog& d) {
                QCOMPARE(child<QComboBox>(d, QStringLiteral("Combo_User"))->isEnabled(), seeAll);
                QCOMPARE(textOf(d, QStringLiteral("Combo_User")), QStringLiteral("张三"));
                click(d, QStringLiteral("Btn_Close"));
            });
    }

    // --- captions, lists, entry boxes, buttons ----------------------------------------------------

    void freeFieldCaptions() {
        // Rows of T_FieldShow for the Custom table rename the captions of the free fields.
        db().execute(
            QStringLiteral("update T_FieldShow set Name='行业' where TableName='Custom' and Field='field1'"));
        db().execute(
            QStringLiteral("update T_FieldShow set Name='规模' where TableName='Custom' and Field='field4'"));
        openCustomers();
        run("AddCust", [&](QDialog& d) {
            QCOMPARE(child<QLabel>(d, QStringLiteral("field1"))->text(), QStringLiteral("行业"));
            QCOMPARE(child<QLabel>(d, QStringLiteral("field4"))->text(), QStringLiteral("规模"));
            // A field with no renamed row keeps its default caption.
            QCOMPARE(child<QLabel>(d, QStringLiteral("field2"))->text(), QStringLiteral("字符项2"));
            // A configuration row naming an entry box leaves the box empty.
            QCOMPARE(textOf(d, QStringLiteral("Memo3")), QString());
            click(d, QStringLiteral("Btn_Close"));
        });
    }

    void listsAndDefaults() {
        // The stored numbers are indexes into the lists: 1 selects the second type, 0 the first
        // source.
        ws->data->ini().writeInt(kFormConfig, QStringLiteral("CustType"), 1);
        ws->data->ini().writeInt(kFormConfig, QStringLiteral("CustFrom"), 0);
        // The first province in citytel by ID, whose cities form the expected list, trimmed as the
        // box shows them.
        const QString province =
            db().scalar(QStringLiteral("select spro from citytel order by ID")).toString();
        QSqlQuery q = db().exec(QStringLiteral("select scity from citytel where spro=:p"), {{"p", province}});
        QStringList cities;
        while (q.next()) cities << q.value(0).toString().trimmed();
        QVERIFY(!cities.isEmpty());
        openCustomers();
        run("AddCust", [&](QDialog& d) {
            auto* type = child<QComboBox>(d, QStringLiteral("Combo_CustType"));
            QCOMPARE(type->currentText(), QStringLiteral("试用客户"));  // second row of Dict_Type
            QCOMPARE(child<QComboBox>(d, QStringLiteral("Combo_CustFrom"))->currentText(),
                     QStringLiteral("展览会"));
            QCOMPARE(child<QComboBox>(d, QStringLiteral("Combo_Country"))->currentText(), QString());
            auto* pro = child<QComboBox>(d, QStringLiteral("Combo_Province"));
            // The items are read only after the popup has been opened and closed once.
            pro->showPopup();
            pro->hidePopup();
            QVERIFY(pro->findText(province) >= 0);
            // Choosing a province fills the city box with that province's cities, in the order the
            // query returns them.
            pro->setCurrentIndex(pro->findText(province));
            auto* city = child<QComboBox>(d, QStringLiteral("Combo_city"));
            city->showPopup();
            city->hidePopup();
            QStringList shown;
            for (int i = 0; i < city->count(); ++i) shown << city->itemText(i);
            QCOMPARE(shown, cities);
            auto* user = child<QComboBox>(d, QStringLiteral("Combo_User"));
            user->showPopup();
            user->hidePopup();
            // The owner list includes Admin among the users.
            QVERIFY(user->findText(QStringLiteral("Admin")) >= 0);
            click(d, QStringLiteral("Btn_Close"));
        });
    }

    void entryBoxes() {
        openCustomers();
        run("AddCust", [&](QDialog& d) {
            // Phone, fax, mobile and income keep only digits and the point: 12ab-3.5 becomes
            // 123.5.
            for (const char* box : {"Edit_tel", "Edit_Fax", "Edit_Mobile", "Edit_Income"}) {
                auto* e = child<QLineEdit>(d, QLatin1String(box));
                QTest::keyClicks(e, QStringLiteral("12ab-3.5"));
                QCOMPARE(e->text(), QStringLiteral("123.5"));
            }
            auto* zip = child<QLineEdit>(d, QStringLiteral("Edit_Zip"));
            // The postcode keeps digits and stops at six: 31x00123 loses the x, then the final 3,
            // leaving 310012.
            QTest::keyClicks(zip, QStringLiteral("31x00123"));
            QCOMPARE(zip->text(), QStringLiteral("310012"));
            // Enter moves on to the next entry.
            QApplication::setActiveWindow(&d);
            auto* name = child<QLineEdit>(d, QStringLiteral("Edit_CustName"));
            name->setFocus();
            // Return moves focus to the next entry and does not accept the dialog.
            QTest::keyClick(name, Qt::Key_Return);
            QCOMPARE(QApplication::focusWidget(), child<QWidget>(d, QStringLiteral("Edit_Category")));
            QCOMPARE(d.result(), int(QDialog::Rejected));
            click(d, QStringLiteral("Btn_Close"));
        });
    }

    // The category box opens its picker from the keyboard, as a drop-down list does.
    void categoryPickerFromKeyboard_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("F4") << int(Qt::Key_F4) << int(Qt::NoModifier);
        QTest::newRow("Alt+Down") << int(Qt::Key_Down) << int(Qt::AltModifier);
        QTest::newRow("space") << int(Qt::Key_Space) << int(Qt::NoModifier);
    }
    void categoryPickerFromKeyboard() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        db().execute(QStringLiteral("insert into Dict_Cust_Category (Code, Name) values ('01', '华东')"));
        openCustomers();
        ws->onModal([&](QDialog& d) {
            // Each row sends one key that should open the picker from the focused category box.
            auto* box = child<QLineEdit>(d, QStringLiteral("Edit_Category"));
            box->setFocus();
            // The category box takes no typed text, and an ordinary key leaves the picker closed.
            QTest::keyClick(box, Qt::Key_A);  // an ordinary key neither types nor picks
            QCOMPARE(box->text(), QString());
            // The picker's driver has not run yet, so the key opened nothing.
            QVERIFY(!ws->allDriversUsed());
            // The key opens the picker, whose driver picks 01, and the box then shows the
            // category's name.
            QTest::keyClick(box, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
            QCOMPARE(box->text(), QStringLiteral("华东"));
            click(d, QStringLiteral("Btn_Close"));
        });
        ws->onModal([&](QDialog& d) {  // the category picker
            auto* tree = child<QTreeWidget>(d, QStringLiteral("TreeView1"));
            tree->expandAll();
            QTreeWidgetItem* node = nullptr;
            for (QTreeWidgetItemIterator it(tree); *it; ++it)
                if ((*it)->text(0).startsWith(QLatin1String("01"))) node = *it;
            QVERIFY(node);
            tree->setCurrentItem(node);
            child<QAction>(d, QStringLiteral("ChooseNode"))->trigger();
        });
        mw->action(QStringLiteral("AddCust"))->trigger();
    }

    void mailWebAndListEditors() {
        QStringList opened;
        // Each list editor's menu entry gets a recording handler, so its button's effect can be
        // seen without opening that editor.
        for (const char* entry : {"Menu_CustType", "Menu_CustLevel", "Menu_Country", "Menu_CustFrom"}) {
            const QString name = QLatin1String(entry);
            mw->setHandler(name, [&opened, name] { opened << name; });
        }
        openCustomers();
        run("AddCust", [&](QDialog& d) {
            type(d, QStringLiteral("Edit_Email"), QStringLiteral("sales@b.cn"));
            // Btn_Send opens a mailto link with a subject, while a double click on the mail entry
            // opens the plain address.
            click(d, QStringLiteral("Btn_Send"));
            QTest::mouseDClick(child<QLineEdit>(d, QStringLiteral("Edit_Email")), Qt::LeftButton);
            type(d, QStringLiteral("Edit_Url"), QStringLiteral("www.b.cn"));
            click(d, QStringLiteral("Btn_Open"));
            QTest::mouseDClick(child<QLineEdit>(d, QStringLiteral("Edit_Url")), Qt::LeftButton);
            type(d, QStringLiteral("Edit_Url"), QStringLiteral("https://b.cn/x"));
            click(d, QStringLiteral("Btn_Open"));
            for (const char* b : {"Btn_CustType", "Btn_CustLevel", "Btn_Country", "Btn_CustFrom"})
                click(d, QLatin1String(b));
            click(d, QStringLiteral("Btn_Close"));
        });
        // The shell records every link opened, in order: two for the mail and three for the web.
        QCOMPARE(ws->shell.opened, QStringList({"mailto:sales@b.cn?subject=意见", "mailto:sales@b.cn",
                                                "http://www.b.cn", "www.b.cn", "https://b.cn/x"}));
        QCOMPARE(opened, QStringList({"Menu_CustType", "Menu_CustLevel", "Menu_Country", "Menu_CustFrom"}));

        // Without the right to a list editor its button is disabled.
        ws->loginAs(QStringLiteral("张三"), 1, {2});
        mw->reminderTimer()->stop();
        run("AddCust", [&](QDialog& d) {
            QVERIFY(!child<QToolButton>(d, QStringLiteral("Btn_CustType"))->isEnabled());
            click(d, QStringLiteral("Btn_Close"));
        });
    }

    // --- commands --------------------------------------------------------------------------------

    void commandPreconditions() {
        // No customer: editing does nothing.
        openCustomers();
        // No customer exists, so editing opens nothing, and no driver is queued for it to use.
        mw->action(QStringLiteral("EditCust"))->trigger();
        addCustomer(QStringLiteral("KH01"), QStringLiteral("甲公司"));
        // The list is refreshed so that the newly inserted customer becomes its current row.
        customers().refresh();
        // One editor at a time.
        run("EditCust", [&](QDialog& d) {
            // While one editor is open both commands are ignored, and no drivers were queued for
            // them.
            mw->action(QStringLiteral("AddCust"))->trigger();
            mw->action(QStringLiteral("EditCust"))->trigger();
            click(d, QStringLiteral("Btn_Close"));
        });
        // Closed, it opens again.
        run("AddCust", [&](QDialog& d) { click(d, QStringLiteral("Btn_Close")); });
    }

    void categoryOfTheWorkbench() {
        db().execute(QStringLiteral("insert into Dict_Cust_Category (Code, Name) values ('01', '华东')"));
        // A stand-in for the workbench with its category tree, the category 01 selected.
        auto* bench = new QWidget;
        // The editor looks for a child form with this name and reads the selected node of its
        // TreeView1.
        bench->setObjectName(QStringLiteral("Frm_Custom"));
        auto* tree = new QTreeWidget(bench);
        tree->setObjectName(QStringLiteral("TreeView1"));
        auto* root = new QTreeWidgetItem(tree, {QStringLiteral("客户分类")});
        // Nodes are labelled as code, dash, name: the editor shows the name and stores the code.
        auto* node = new QTreeWidgetItem(root, {QStringLiteral("01-华东")});
        tree->setCurrentItem(node);
        // The main window shows the child form through this factory; the editor then finds it
        // among the open forms.
        mw->showChildForm(QStringLiteral("Frm_Custom"), [bench] { return bench; });
        openCustomers();
        run("AddCust", [&](QDialog& d) {
            QCOMPARE(textOf(d, QStringLiteral("Edit_Category")), QStringLiteral("华东"));
            type(d, QStringLiteral("Edit_Code"), QStringLiteral("KH01"));
            type(d, QStringLiteral("Edit_CustName"), QStringLiteral("甲公司"));
            click(d, QStringLiteral("Btn_OK"));
            click(d, QStringLiteral("Btn_Close"));
        });
        QCOMPARE(customerValue(QStringLiteral("KH01"), QStringLiteral("Category")).toString(),
                 QStringLiteral("01"));
        // The root selected: no category.
        tree->setCurrentItem(root);
        run("AddCust", [&](QDialog& d) {
            QCOMPARE(textOf(d, QStringLiteral("Edit_Category")), QString());
            click(d, QStringLiteral("Btn_Close"));
        });
    }
};

// Runs every private slot; the moc include is needed because the Q_OBJECT class lives in this
// source file.
QTEST_MAIN(TestCustEditor)
#include "tst_custeditor.moc"
