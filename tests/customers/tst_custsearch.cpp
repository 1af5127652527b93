/*
 * Tests the customer search in two ways. customersearch::statement is run straight against the
 * database to check each condition, the date ranges and the fixed order in which conditions are
 * joined. The search dialog is also driven through the main window's "SearchCust" command. Each
 * test seeds rows with add and addCategory, then either calls found to run a statement or run to
 * register a modal driver before invoking the command. Dialog results are read back from the
 * workbench's customer dataset through listed and from the main window's status panel. setUp
 * builds a fresh main window with the command sets installed, and tearDown destroys it.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QTreeWidget>
#include <QtTest>
#include <memory>

#include "CustomerSearch.h"
#include "CustomerSearchCommands.h"
#include "Frm_Custom.h"
#include "Frm_Main.h"
#include "NullableDateEdit.h"
#include "RecordCommands.h"
#include "WidgetAccess.h"
#include "WindowTest.h"
#include "WorkbenchCommands.h"

using namespace qv;
using customersearch::Criteria;
using test::child;
using test::click;
using test::textOf;
using test::type;

namespace {

// kOwner is the operator most tests log in as and who owns most seeded customers; kOther owns the
// rows a search by owner must leave out.
const QString kOwner = QStringLiteral("王五");
const QString kOther = QStringLiteral("李四");
// Prompt expected when a search is started with every box empty, including the operator box.
const QString kNothing = QStringLiteral("没有查询项目!");

// Status panel text after a search that lists n customers, compared with statusPanel(2).
QString count(int n) { return QStringLiteral("当前共有 %1 条客户记录").arg(n); }

// The nineteen boxes in tab order.
const QStringList kBoxes{"Edit_cate",  "Edit_custname",   "Edit_address",    "Edit_postcode", "Combo_country",
                         "Combo_type", "Combo_province",  "Edit_city",       "Edit_intro",    "Combo_from",
                         "Edit_fax",   "Edit_tel",        "Edit_email",      "Edit_url",      "Edit_income",
                         "Combo_User", "DateTimePicker1", "DateTimePicker2", "Edit_contact"};

}  // namespace

// Fixture built on test::WindowTest, whose ws member supplies the database, clock, prompter, modal
// hooks and login; mw is held in a unique_ptr so tearDown can destroy it between tests.
class TestCustSearch : public test::WindowTest {
    Q_OBJECT
    std::unique_ptr<Frm_Main> mw;

    Database& db() { return ws->db(); }
    Dataset& customers() { return *ws->data->Qry_Cust; }

    // Fields map in order to CustCode, Company, F_User, Category and Adddate; a default QDateTime
    // or empty category is bound as given.
    struct Customer {
        QString code, company, owner, category;
        QDateTime added;
    };
    void add(const Customer& c) {
        db().execute(
            "insert into custom (CustCode, Company, F_User, Category, Adddate) "
            "values (:c, :n, :u, :k, :d)",
            {{"c", c.code}, {"n", c.company}, {"u", c.owner}, {"k", c.category}, {"d", c.added}});
    }
    void addCategory(const QString& code, const QString& name) {
        db().execute("insert into Dict_Cust_Category (Code, Name) values (:c, :n)",
                     {{"c", code}, {"n", name}});
    }

    // The customer codes a statement finds, in its order.
    QStringList found(const Criteria& c) {
        // An empty result means the criteria hold no condition at all, as joinedInFixedOrder
        // checks with Criteria{}.
        const auto s = customersearch::statement(db().dialect(), c);
        if (!s) return {QStringLiteral("<none>")};
        QStringList out;
        // The SQL is passed through the dialect's keyOrdered before running; the "user" rows of
        // conditions_data expect exactly the insertion order (CustID order) that this produces.
        QSqlQuery q = db().exec(db().dialect().keyOrdered(s->sql), s->params);
        while (q.next()) out << q.value(QStringLiteral("CustCode")).toString();
        return out;
    }
    QStringList listed() {
        QStringList out;
        // The "<closed>" marker makes a test expecting an empty list fail if no search ever opened
        // the dataset.
        if (!customers().isOpen()) return {QStringLiteral("<closed>")};
        for (int r = 0; r < customers().recordCount(); ++r)
            out << customers().value(r, "CustCode").toString();
        return out;
    }
    QString status() { return mw->statusPanel(2)->text(); }
    // Null until the workbench window exists; ownCustomersOnly uses this to show that a search
    // brings it up.
    Frm_Custom* workbench() { return mw->findChild<Frm_Custom*>(); }

    // Opens the search through the main window's command; the driver works the dialog.
    void run(test::Workstation::Driver driver) {
        // The driver is registered first because runCommand does not return while the modal dialog
        // is open; only the driver can work and close it.
        ws->onModal(std::move(driver));
        QVERIFY(mw->runCommand(QStringLiteral("SearchCust")));
    }

    void setUp() override {
        mw = std::make_unique<Frm_Main>(*ws->ctx);
        installWorkbenchCommands(*ws->ctx, *mw);
        installRecordCommands(*ws->ctx, *mw);
        installCustomerSearchCommands(*ws->ctx, *mw);
        // Stopped so the reminder timer cannot fire during a test.
        mw->reminderTimer()->stop();
    }
    void tearDown() override { mw.reset(); }

private slots:
    // Keeps the application running when a dialog is hidden or rejected and no window is left
    // open.
    void initTestCase() { QGuiApplication::setQuitOnLastWindowClosed(false); }

    // The rows each condition finds, on the server itself, in the order the list reads them.
    void conditions_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("expected");
        // K6 belongs to kOther and is the only row left out; the other four come back in insertion
        // order.
        QTest::newRow("operator only, CustID order")
            << "user" << kOwner << QStringList{"K5", "A1", "K3", "b2"};
        // A one-character prefix of the owner's name finds nothing, so the owner is compared for
        // equality, not by pattern.
        QTest::newRow("operator matched exactly") << "user" << QStringLiteral("王") << QStringList{};
        // Code prefix "01" takes 01, 0102 and 010203 but not 1001 or 10, whose codes begin with
        // "10".
        QTest::newRow("category with its sub-categories") << "category"
                                                          << "01" << QStringList{"K5", "A1", "K3"};
        QTest::newRow("sub-category") << "category"
                                      << "0102" << QStringList{"A1", "K3"};
        // "abc" matches "ABC有限公司" regardless of case and "xabcx 公司" in the middle of the name.
        QTest::newRow("company anywhere, any case") << "company"
                                                    << "abc" << QStringList{"A1", "K3"};
        // Only "xabcx 公司" and "a  c! 公司" contain a blank, so a single space is searched for and
        // not dropped.
        QTest::newRow("a blank is a condition") << "company"
                                                << " " << QStringList{"K3", "b2"};
        // With % matching any run, "a%c" finds ABC, xabcx and "a  c"; the names without an a
        // followed later by c drop out.
        QTest::newRow("typed % stays a wildcard") << "company"
                                                  << "a%c" << QStringList{"A1", "K3", "b2"};
        // _ stands for exactly one character: "a  c" has two blanks between a and c and is not
        // found.
        QTest::newRow("typed _ stays a wildcard") << "company"
                                                  << "a_c" << QStringList{"A1", "K3"};
        QTest::newRow("! is an ordinary character") << "company"
                                                    << "!" << QStringList{"b2"};
        // Only K6's name contains a backslash followed by x, so the backslash is not treated as an
        // escape.
        QTest::newRow("backslash is an ordinary character") << "company"
                                                            << "\\x" << QStringList{"K6"};
        // The quote inside the value reaches the server as part of the text and matches K6.
        QTest::newRow("quotes break nothing") << "company"
                                              << "o'k" << QStringList{"K6"};
    }
    void conditions() {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QStringList, expected);
        // Category tree: 01 > 0102 > 010203 and 10 > 1001, each child code extending its parent's
        // code.
        for (const auto& [code, cat] : {std::pair{"01", "华东"},
                                        {"0102", "上海"},
                                        {"010203", "浦东"},
                                        {"10", "华北"},
                                        {"1001", "北京"}})
            addCategory(QLatin1String(code), QString::fromUtf8(cat));
        const QDateTime t(QDate(2024, 3, 1), QTime(10, 0));
        add({"K5", QStringLiteral("甲公司"), kOwner, "01", t});
        add({"A1", QStringLiteral("ABC有限公司"), kOwner, "0102", t});
        add({"K3", QStringLiteral("xabcx 公司"), kOwner, "010203", t});
        add({"b2", QStringLiteral("a  c! 公司"), kOwner, "1001", t});
        add({"K6", QStringLiteral("o'k\\x"), kOther, "10", t});
        Criteria c;
        if (field == "user") c.user = value;
        if (field == "category") c.category = value;
        if (field == "company") c.company = value;
        QStringList got = found(c);
        // Only the operator condition's row order is asserted, so other rows are compared as
        // sorted sets.
        if (field != "user") {  // the operator's list is checked in CustID order
            std::sort(got.begin(), got.end());
            std::sort(expected.begin(), expected.end());
        }
        QCOMPARE(got, expected);
    }

    // Both dates ticked and equal: the customers added on that day, whatever the time.
    void dateRange_data() {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QStringList>("expected");
        const QDate d(2024, 3, 15);
        // D1 to D3 sit at 00:00, 13:45:10 and 23:59:59 on the 15th; D4 at midnight of the 16th
        // falls outside.
        QTest::newRow("one day") << d << d << QStringList{"D1", "D2", "D3"};
        QTest::newRow("from only") << d << QDate() << QStringList{"D1", "D2", "D3", "D4"};
        QTest::newRow("to only") << QDate() << d << QStringList{"D0", "D1", "D2", "D3"};
        // From the 14th takes D0 at 23:59:59 of the 14th; the upper bound still stops before D4.
        QTest::newRow("two days") << d.addDays(-1) << d << QStringList{"D0", "D1", "D2", "D3"};
    }
    void dateRange() {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QStringList, expected);
        const QDate d(2024, 3, 15);
        // D0 and D4 sit one second before the day and exactly at its end, to test both edges.
        add({"D0", "x", kOwner, {}, QDateTime(d.addDays(-1), QTime(23, 59, 59))});
        add({"D1", "x", kOwner, {}, QDateTime(d, QTime(0, 0))});
        add({"D2", "x", kOwner, {}, QDateTime(d, QTime(13, 45, 10))});
        add({"D3", "x", kOwner, {}, QDateTime(d, QTime(23, 59, 59))});
        add({"D4", "x", kOwner, {}, QDateTime(d.addDays(1), QTime(0, 0))});
        Criteria c;
        c.from = from;
        c.to = to;
        QCOMPARE(found(c), expected);
    }

    // Every condition together, in the fixed order whatever the tab order; no condition: nothing.
    void joinedInFixedOrder() {
        QVERIFY(!customersearch::statement(db().dialect(), Criteria{}));
        Criteria c;
        // The comma operator chains the assignments into one statement.
        c.category = "01", c.company = "a", c.address = "a", c.postCode = "1", c.country = "a",
        c.custType = "a";
        c.province = "a", c.city = "a", c.introduce = "a", c.custFrom = "a", c.fax = "1", c.tel = "1";
        c.email = "a", c.url = "a", c.income = "1", c.user = kOwner, c.mainContact = "a";
        // Equal dates produce both date conditions, Adddate>= and Adddate<.
        c.from = c.to = QDate(2024, 1, 1);
        const auto s = customersearch::statement(db().dialect(), c);
        QVERIFY(s);
        // The fixed order differs from the tab order in kBoxes (CustType before Country, Tel
        // before Fax, Income after F_User).
        const QStringList order{
            "Category",  "Company",  "Address",   "PostCode", "CustType",   "Country", "Province",
            "CustFrom",  "City",     "Introduce", "Tel",      "Fax",        "Url",     "Email",
            "Adddate>=", "Adddate<", "F_User",    "Income",   "MainContact"};
        qsizetype at = 0;
        for (const QString& col : order) {
            // Each column is searched with its opening parenthesis, starting from the previous
            // match, so the positions must rise strictly in list order.
            const qsizetype next = s->sql.indexOf(QLatin1Char('(') + col, at);
            QVERIFY2(next > at, qPrintable(col + QStringLiteral(" out of order: ") + s->sql));
            at = next;
        }
        // No row meets every condition; the call only shows that the joined statement is valid SQL
        // for the server.
        QCOMPARE(found(c), QStringList{});  // a statement the server reads
    }

    // Created: the caption, the to-date today and both pickers unticked, the boxes in tab order, the
    // post code at most 6 characters, the fixed lists read.
    void createdAndShown() {
        // Stored with blanks around it; the combo is expected to offer the trimmed text.
        db().execute("insert into Dict_type (name) values (' 测试类型 ')");
        // Logged in as kOwner with a rights list that lacks 91.
        ws->loginAs(kOwner, 1, {5});
        run([&](QDialog& d) {
            QCOMPARE(d.windowTitle(), QStringLiteral("客户信息查询"));
            auto* from = child<NullableDateEdit>(d, "DateTimePicker1");
            auto* to = child<NullableDateEdit>(d, "DateTimePicker2");
            QVERIFY(!from->isChecked());
            QVERIFY(!to->isChecked());
            // The to-picker shows today's date from the workstation clock even while unticked.
            QCOMPARE(to->shownDateTime().date(), ws->clock.today());
            QCOMPARE(child<QLineEdit>(d, "Edit_postcode")->maxLength(), 6);
            QVERIFY(child<QComboBox>(d, "Combo_type")->findText(QStringLiteral("测试类型")) >= 0);
            QVERIFY(child<QLineEdit>(d, "Edit_cate")->isReadOnly());
            // The focus chain passes the boxes in the table's order.
            QStringList chain;
            QWidget* w = child<QLineEdit>(d, "Edit_cate");
            // The focus chain is circular, so the walk stops after all boxes are seen or after 200
            // steps.
            for (int i = 0; i < 200 && chain.size() < kBoxes.size(); ++i, w = w->nextInFocusChain()) {
                // Climbing to the parent maps inner widgets, such as a combo's editor, onto the
                // box they belong to.
                for (QWidget* p = w; p && p != &d; p = p->parentWidget())
                    if (kBoxes.contains(p->objectName())) {
                        // Consecutive widgets inside the same box are recorded once.
                        if (chain.isEmpty() || chain.last() != p->objectName()) chain << p->objectName();
                        break;
                    }
            }
            QCOMPARE(chain, kBoxes);
            d.reject();
        });
    }

    // Without right 91 the operator box holds the operator's name and is disabled; whatever it shows,
    // the search lists his own customers, also after "清空(&E)". The workbench comes up when it is
    // closed, and the dialog stays open.
    void ownCustomersOnly() {
        // K3 is inserted before K1, so CustID order (K3, K1) differs from code order.
        add({"K3", QStringLiteral("甲"), kOwner, {}, {}});
        add({"K2", QStringLiteral("乙"), kOther, {}, {}});
        add({"K1", QStringLiteral("丙"), kOwner, {}, {}});
        ws->loginAs(kOwner, 1, {5});
        QVERIFY(!workbench());
        run([&](QDialog& d) {
            auto* user = child<QComboBox>(d, "Combo_User");
            QCOMPARE(user->currentText(), kOwner);
            QVERIFY(!user->isEnabled());
            // Text put into the disabled box must not replace the logged-in operator in the
            // search.
            user->setEditText(kOther);  // what the disabled box shows does not count
            click(d, "Btn_Search");
            QVERIFY(workbench());
            QCOMPARE(listed(), (QStringList{"K3", "K1"}));  // CustID order
            QCOMPARE(status(), count(2));
            // A search leaves the dialog open.
            QVERIFY(d.isVisible());

            // Emptied before clearing, so the operator name seen afterwards is put back by
            // "清空(&E)".
            user->setEditText(QString());
            click(d, "Btn_Clear");
            QCOMPARE(user->currentText(), kOwner);
            QVERIFY(!user->isEnabled());
            user->setEditText(QString());
            // This name belongs to kOther's customer; the owner restriction still applies, so
            // nothing is found.
            type(d, "Edit_custname", QStringLiteral("乙"));
            click(d, "Btn_Search");
            QCOMPARE(listed(), QStringList{});
            QCOMPARE(status(), count(0));
            click(d, "Btn_Quit");
        });
        // The workbench stays open after the dialog closes.
        QVERIFY(workbench());
    }

    // With right 91 the operator box can be changed or emptied; emptied with nothing else filled:
    // "没有查询项目!" and the list stays as it was.
    void operatorBoxWithRight91() {
        add({"K1", QStringLiteral("甲"), kOwner, {}, {}});
        add({"K2", QStringLiteral("乙"), kOther, {}, {}});
        // Right 91 is in the rights list, so the operator box is editable.
        ws->loginAs(kOwner, 0, {5, 91});
        // The workbench is opened first, so both customers are listed before any search.
        mw->runCommand(Frm_Main::kWorkbench);
        QCOMPARE(listed(), (QStringList{"K1", "K2"}));
        run([&](QDialog& d) {
            auto* user = child<QComboBox>(d, "Combo_User");
            QVERIFY(user->isEnabled());
            user->setEditText(kOther);
            click(d, "Btn_Search");
            QCOMPARE(listed(), QStringList{"K2"});
            user->setEditText(QString());
            ws->prompter.expect(kNothing, QMessageBox::Ok, QStringLiteral("提醒"));
            click(d, "Btn_Search");
            QVERIFY_PROMPTS(ws->prompter);
            // A refused search leaves the list and the status count from the previous search
            // untouched.
            QCOMPARE(listed(), QStringList{"K2"});
            QCOMPARE(status(), count(1));
            d.reject();
        });
    }

    // "清空(&E)" and showing again empty the boxes and keep the pickers' state; ticked pickers
    // search by date.
    void clearKeepsPickers() {
        // K1 is added on the 10th at 17:05 and K2 on the 11th.
        add({"K1", "x", kOwner, {}, QDateTime(QDate(2024, 3, 10), QTime(17, 5))});
        add({"K2", "x", kOwner, {}, QDateTime(QDate(2024, 3, 11), QTime(8, 0))});
        ws->loginAs(kOwner, 1, {5});
        run([&](QDialog& d) {
            auto* from = child<NullableDateEdit>(d, "DateTimePicker1");
            auto* to = child<NullableDateEdit>(d, "DateTimePicker2");
            from->setDate(QDate(2024, 3, 10));
            to->setDate(QDate(2024, 3, 10));
            // Every text box except category and operator gets "1", so clearing can be checked box
            // by box.
            for (const char* box :
                 {"Edit_custname", "Edit_address", "Edit_postcode", "Combo_country", "Combo_type",
                  "Combo_province", "Edit_city", "Edit_intro", "Combo_from", "Edit_fax", "Edit_tel",
                  "Edit_email", "Edit_url", "Edit_income", "Edit_contact"})
                type(d, QLatin1String(box), "1");
            click(d, "Btn_Clear");
            for (const QString& box : kBoxes)
                if (!box.startsWith("DateTimePicker") && box != "Combo_User")
                    QVERIFY2(textOf(d, box).isEmpty(), qPrintable(box));
            QVERIFY(from->isChecked() && to->isChecked());
            // After clearing only the dates remain as conditions, and the 10th finds K1 alone.
            click(d, "Btn_Search");
            QCOMPARE(listed(), QStringList{"K1"});

            // Text typed while hidden is gone after show, the operator name returns and the
            // to-date keeps its value.
            d.hide();
            type(d, "Edit_custname", "1");
            d.show();
            QVERIFY(textOf(d, "Edit_custname").isEmpty());
            QCOMPARE(textOf(d, "Combo_User"), kOwner);
            QCOMPARE(to->date(), QDate(2024, 3, 10));
            // With only from = 10th left, K1 and K2 both match.
            to->setChecked(false);
            click(d, "Btn_Search");
            QCOMPARE(listed(), (QStringList{"K1", "K2"}));
            d.reject();
        });
    }

    // The category button puts the picked category's code into the box, and the search finds that
    // category with its sub-categories.
    void categoryPicker() {
        addCategory("01", QStringLiteral("华东"));
        addCategory("0102", QStringLiteral("上海"));
        add({"K1", "x", kOwner, "0102", {}});
        add({"K2", "x", kOwner, "01", {}});
        add({"K3", "x", kOwner, "010203", {}});
        // As admin the operator box is emptied below, so only the category restricts the search.
        ws->loginAsAdmin();
        // Outer driver works the search dialog; the inner one is registered before Btn_cate opens
        // the picker dialog.
        ws->onModal([&](QDialog& d) {
            ws->onModal([&](QDialog& picker) {
                auto* tree = child<QTreeWidget>(picker, "TreeView1");
                tree->expandAll();
                QTreeWidgetItem* node = nullptr;
                for (QTreeWidgetItemIterator it(tree); *it; ++it)
                    if ((*it)->text(0).startsWith(QLatin1String("0102"))) node = *it;
                QVERIFY(node);
                tree->setCurrentItem(node);
                child<QAction>(picker, "ChooseNode")->trigger();
            });
            click(d, "Btn_cate");
            QCOMPARE(textOf(d, "Edit_cate"), QStringLiteral("0102"));
            child<QComboBox>(d, "Combo_User")->setEditText(QString());
            click(d, "Btn_Search");
            // K1 (0102) and its sub-category K3 (010203) are found, not K2 in the parent 01.
            QCOMPARE(listed(), (QStringList{"K1", "K3"}));
            d.reject();
        });
        // The command is run directly because the driver was already registered above.
        QVERIFY(mw->runCommand(QStringLiteral("SearchCust")));
    }
};

QTEST_MAIN(TestCustSearch)
#include "tst_custsearch.moc"
