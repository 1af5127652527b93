/*
 * Drives the activity list windows the way an operator does, through the actions that
 * installActivityCommands puts on a fresh Frm_Main, against the test workstation's database and
 * fixed clock. Each test function gets a new main window, an Admin login with a fixed set of
 * rights, a stopped reminder timer, the clock at 09:30 on kToday and two customers, KH1 and KH2.
 * open<W>() triggers a menu entry and finds the form it created; column() reads one field of every
 * row of the form's dataset, sorted, so a comparison does not depend on the query's order. The
 * data-driven tests place rows on both sides of each date edge and check which ones a query lists.
 */
#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QtTest>
#include <memory>

#include "ActivityCommands.h"
#include "ActivityLists.h"
#include "DBGrid.h"
#include "Dataset.h"
#include "Frm_Data.h"
#include "Frm_Main.h"
#include "Report.h"
#include "TestDb.h"
#include "WidgetAccess.h"
#include "WindowTest.h"
#include "Workstation.h"

using namespace qv;
using test::child;
using test::click;

namespace {

// The fixed "today" of the clock; the price window is expected to start its range at kFrom, the
// first day of that month, and end it at kToday.
const QDate kToday(2024, 3, 15);
const QDate kFrom(2024, 3, 1);

// A local date-time on one day, whole minutes unless seconds are given, e.g. at(kToday, 23, 59,
// 59) is the last second of the range's last day.
QDateTime at(QDate day, int h, int m = 0, int s = 0) { return QDateTime(day, QTime(h, m, s)); }

}  // namespace

// The activity list reports: what each query lists, and that each window opens once.
class TestActivityLists : public test::WindowTest {
    Q_OBJECT
    std::unique_ptr<Frm_Main> mw;

    Database& db() { return ws->db(); }

    // The main window must exist before the commands are installed on it, and the timer is stopped
    // after login so no reminder dialog interrupts a test; the clock is set before any window
    // reads its default dates.
    void setUp() override {
        mw = std::make_unique<Frm_Main>(*ws->ctx);
        installActivityCommands(*ws->ctx, *mw);
        // Logs in as Admin with exactly the listed rights codes; only these rights are granted in
        // every test of this file.
        ws->loginAs(QStringLiteral("Admin"), 0, {54, 55, 56, 57, 58, 59});
        mw->reminderTimer()->stop();
        ws->clock.at = QDateTime(kToday, QTime(9, 30));
        // Both customers belong to Admin; the price, bargain and contact rows below refer to them
        // by code, and the company names are what the customer box matches.
        db().execute(
            QStringLiteral("insert into custom (CustCode, Company, F_User) values ('KH1', '甲公司', "
                           "'Admin'), ('KH2', '乙公司', 'Admin')"));
    }
    // Destroying the main window closes every form it opened, so a later row cannot find a window
    // left over from an earlier one.
    void tearDown() override { mw.reset(); }

    // Opens the window through its menu entry, as the operator does.
    template <class W>
    W* open(const char* command) {
        // Triggering the action runs the same handler as a menu click, including the rule that a
        // second call brings the open window forward.
        mw->action(QLatin1String(command))->trigger();
        // The form is looked up by its class name among the main window's child forms;
        // qobject_cast yields null if none was opened or it is of another type.
        auto* w = qobject_cast<W*>(mw->childForm(QString::fromLatin1(W::staticMetaObject.className())));
        // prepare() runs only on a form that was found, and a null result lets the caller's
        // QVERIFY fail instead of crashing.
        if (w) w->prepare();
        return w;
    }

    // Gives an empty list when the window has no dataset or it is not open, so "nothing listed"
    // and "never queried" compare alike.
    static QStringList column(const ActivityList& w, const QString& field) {
        QStringList out;
        const Dataset* ds = w.dataset();
        for (int r = 0; ds && ds->isOpen() && r < ds->rowCount(); ++r) out << ds->value(r, field).toString();
        out.sort();
        return out;
    }

    // Only the customer, time and sort label matter to the tests; price and quantity are fixed at
    // 1 to satisfy the row.
    void addPrice(const QString& code, const QString& sort, const QDateTime& when) {
        db().execute(QStringLiteral("insert into T_price (custcode, baojiatime, sort, unitprice, unitnumber) "
                                    "values (:c, :t, :s, 1, 1)"),
                     {{"c", code}, {"t", when}, {"s", sort}});
    }

private slots:
    // Closing the last window would otherwise end the event loop in the middle of the run.
    void initTestCase() { QGuiApplication::setQuitOnLastWindowClosed(false); }

    // Every moment of the range's days is listed, nothing of the day after or before; the customer is
    // matched exactly, an empty or blank box takes every customer.
    void priceRange_data() {
        QTest::addColumn<QString>("customer");
        QTest::addColumn<QStringList>("listed");
        // Both ends of the range are whole days: midnight of kFrom and the last second of kToday
        // are listed, the moments just outside are not.
        QTest::newRow("all customers") << "" << QStringList{"first 00:00", "other", "to 00:00", "to 23:59"};
        // A customer box holding only blanks is taken as empty, so every customer's rows are
        // listed.
        QTest::newRow("blank box") << "  " << QStringList{"first 00:00", "other", "to 00:00", "to 23:59"};
        QTest::newRow("one customer") << "甲公司" << QStringList{"first 00:00", "to 00:00", "to 23:59"};
        // The customer is compared with the whole company name, so a leading part of it matches
        // nothing.
        QTest::newRow("no prefix match") << "甲" << QStringList{};
    }
    void priceRange() {
        QFETCH(QString, customer);
        QFETCH(QStringList, listed);
        // One second before midnight of kFrom, just outside the range.
        addPrice("KH1", "before", at(kFrom.addDays(-1), 23, 59, 59));
        addPrice("KH1", "first 00:00", at(kFrom, 0));
        addPrice("KH1", "to 00:00", at(kToday, 0));
        addPrice("KH1", "to 23:59", at(kToday, 23, 59, 59));
        // Midnight of the day after kToday, just outside the range.
        addPrice("KH1", "after", at(kToday.addDays(1), 0));
        // KH2's row is inside the range and only shows when every customer is taken.
        addPrice("KH2", "other", at(kToday, 10));
        auto* w = open<Frm_A_price>("Menu_PriceStat");
        QVERIFY(w);
        QCOMPARE(child<QDateEdit>(*w, "Date_From")->date(), kFrom);
        QCOMPARE(child<QDateEdit>(*w, "Date_To")->date(), kToday);
        // The window opens without running its query; the dataset stays closed until Btn_Query.
        QVERIFY(!w->dataset()->isOpen());  // empty until the first query
        child<QComboBox>(*w, "Combo_Cust")->setEditText(customer);
        click(*w, "Btn_Query");
        // The sort field holds each row's label, so the comparison names exactly which rows the
        // query returned.
        QCOMPARE(column(*w, "sort"), listed);
    }

    // The contract keyword is a prefix of the company, contract name, salesman, file path or completion,
    // and the date range applies to every match.
    void bargainKeyword_data() {
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QStringList>("listed");
        // An empty keyword leaves only the date range, which takes all five rows dated inside it.
        QTest::newRow("empty") << "" << QStringList{"c1", "c2", "c3", "c4", "c5"};
        QTest::newRow("company") << "乙公" << QStringList{"c5"};
        QTest::newRow("contract name") << "维护" << QStringList{"c1"};
        QTest::newRow("salesman") << "王" << QStringList{"c2"};
        QTest::newRow("file path") << "D:\\" << QStringList{"c3"};
        QTest::newRow("completion") << "已完" << QStringList{"c4"};
        // A keyword holding an apostrophe matches the company name O'Brien, so the quote reaches
        // the database as data.
        QTest::newRow("quote") << "O'B" << QStringList{"c5"};
        // The underscore stands for any one character, so "销_合" takes every row whose contract
        // name is 销售合同.
        QTest::newRow("underscore is a wildcard") << "销_合" << QStringList{"c2", "c3", "c4"};
        // A leading percent sign matches any text, so every contract name ending in 合同 after some
        // start is taken.
        QTest::newRow("percent is a wildcard") << "%合同" << QStringList{"c1", "c2", "c3", "c4"};
        // An exclamation mark is compared as itself and no row starts with one.
        QTest::newRow("exclamation mark is literal") << "!" << QStringList{};
        // 公司 appears inside the company names but starts none of the searched texts.
        QTest::newRow("not a prefix") << "公司" << QStringList{};
    }
    void bargainKeyword() {
        QFETCH(QString, keyword);
        QFETCH(QStringList, listed);
        const auto add = [this](const char* code, const char* memo, const char* name, const char* people,
                                const char* path, const char* finish, const QDateTime& when) {
            db().execute(QStringLiteral("insert into T_bargain (custcode, bargaintime, bargainname, people, "
                                        "filepath, finish, memo, bargainmoney) values (:c, :t, :n, :p, :f, "
                                        ":d, :m, 100)"),
                         {{"c", code},
                          {"t", when},
                          {"n", name},
                          {"p", people},
                          {"f", path},
                          {"d", finish},
                          {"m", memo}});
        };
        // The memo field carries the case label, one per row; each of c1 to c5 is reachable
        // through exactly one kind of field.
        add("KH1", "c1", "维护合同", "张三", "", "未完成", at(kToday, 12));
        add("KH1", "c2", "销售合同", "王五", "", "未完成", at(kFrom, 0));
        add("KH1", "c3", "销售合同", "张三", "D:\\a.doc", "未完成", at(kToday, 23, 59));
        add("KH1", "c4", "销售合同", "张三", "", "已完成", at(kToday, 0));
        add("KH2", "c5", "O'Brien", "张三", "", "未完成", at(kToday, 8));
        // Matches of every keyword, outside the range.
        add("KH2", "late", "维护合同", "王五", "D:\\b", "已完成", at(kToday.addDays(1), 0));
        add("KH1", "early", "维护合同", "王五", "D:\\b", "已完成", at(kFrom.addDays(-1), 23));
        auto* w = open<Frm_A_bargain>("Menu_BargainStat");
        QVERIFY(w);
        child<QLineEdit>(*w, "Edit_Keyword")->setText(keyword);
        click(*w, "Btn_Query");
        // Reads memo, which holds the labels c1 to c5 and late/early.
        QCOMPARE(column(*w, "memo"), listed);
    }

    // Contacts of every operator, by a prefix of the contact's name or of the company.
    void relationKeyword_data() {
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QStringList>("listed");
        // A blank keyword takes every contact, of every operator, not only Admin's own.
        QTest::newRow("empty") << " " << QStringList{"张三", "张伟", "李四"};
        QTest::newRow("name") << "张" << QStringList{"张三", "张伟"};
        QTest::newRow("company") << "乙公" << QStringList{"李四"};
        // The keyword is a prefix of the name or the company; a character inside the name does not
        // match.
        QTest::newRow("inside a name") << "三" << QStringList{};
    }
    void relationKeyword() {
        QFETCH(QString, keyword);
        QFETCH(QStringList, listed);
        // Two of the three contacts belong to operator 李四, so the list cannot be limited to the
        // logged-in operator.
        db().execute(
            QStringLiteral("insert into contact (CustCode, Name, Company, F_User) values "
                           "('KH1', '张三', '甲公司', 'Admin'), ('KH1', '张伟', '甲公司', '李四'), "
                           "('KH2', '李四', '乙公司', '李四')"));
        auto* w = open<Frm_A_relation>("Menu_ContactList");
        QVERIFY(w);
        child<QLineEdit>(*w, "Edit_Keyword")->setText(keyword);
        click(*w, "Btn_Query");
        QCOMPARE(column(*w, "Name"), listed);
    }

    // A query the database refuses shows its message; the grid keeps the rows it showed.
    void failedQueryKeepsRows() {
        // One row inside the default range so the first query has something to keep.
        addPrice("KH1", "kept", at(kToday, 0));
        auto* w = open<Frm_A_price>("Menu_PriceStat");
        QVERIFY(w);
        click(*w, "Btn_Query");
        QCOMPARE(column(*w, "sort"), QStringList{"kept"});
        // Dropping the view makes the next price query fail on the server.
        db().execute(QStringLiteral("drop view V_Temp_price"));
        // The prompter is told to expect a message with the error caption; verify() fails if none
        // came.
        ws->prompter.expectCaption(QStringLiteral("错误"));
        click(*w, "Btn_Query");
        QVERIFY(ws->prompter.verify());
        // The failed query leaves the earlier result in place instead of clearing the grid.
        QCOMPARE(column(*w, "sort"), QStringList{"kept"});
        // The grid still shows the window's own dataset, not a dataset half set up by the failed
        // query.
        QCOMPARE(w->grid().dataset(), w->dataset());
    }

    // The visit and follow-up templates print the rows of the window's own list, also after a query
    // replaced its dataset; the other lists print their grid.
    void reportSource_data() {
        // Each row pairs a command with the name under which its window's report reads its rows.
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("source");
        QTest::newRow("visit") << "Menu_VisitStat"
                               << "Qry_visit";
        QTest::newRow("follow-up") << "Menu_TrackStat"
                                   << "Qry_track";
    }
    void reportSource() {
        QFETCH(QString, command);
        QFETCH(QString, source);
        mw->action(command)->trigger();
        // The window is reached through the MDI area, the first and only subwindow after one
        // trigger.
        auto* w = qobject_cast<ActivityList*>(mw->mdiArea()->subWindowList().value(0)->widget());
        QVERIFY(w && w->report());
        // These two lists offer designing their template, so a design button exists.
        QVERIFY(w->findChild<QWidget*>(QStringLiteral("Btn_Design")));
        Dataset* before = w->dataset();
        // Before any query the report's named source is the window's current dataset.
        QCOMPARE(w->report()->source(source), before);
        click(*w, "Btn_Query");
        // A query replaces the dataset object rather than reusing it, which is why the report
        // source has to follow.
        QVERIFY(w->dataset() != before);
        QCOMPARE(w->report()->source(source), w->dataset());
        // The window's list is its own, not the shared queries of the data module with the same
        // purpose.
        QVERIFY(w->dataset() != ws->data->Qry_visit && w->dataset() != ws->data->Qry_track);
    }

    // The red note of the search box shows while the box has the focus.
    void noteOnFocus() {
        // Visibility and focus only take effect on a shown top-level window.
        mw->show();
        auto* w = open<Frm_A_bargain>("Menu_BargainStat");
        QVERIFY(w);
        auto* note = child<QLabel>(*w, "Label_Note");
        QCOMPARE(note->text(), QStringLiteral("按照客户名称，合同名称，业务员，文件路径，完成情况查询"));
        // The note stays hidden while the box has no focus.
        QVERIFY(!note->isVisible());
        auto* box = child<QLineEdit>(*w, "Edit_Keyword");
        // Activating the main window lets focus changes be delivered to its children.
        mw->activateWindow();
        box->setFocus();
        // QTRY_VERIFY keeps the event loop running until the focus-in handler has shown the note.
        QTRY_VERIFY(note->isVisible());
        // Moving the focus to another widget hides the note again.
        child<QDateEdit>(*w, "Date_From")->setFocus();
        QTRY_VERIFY(!note->isVisible());
    }

    // Each command opens its window once; a second call brings the same window forward.
    void opensOnce_data() {
        // Menu_ and Drop_ entries name the menu and the toolbar action for the same list; each row
        // gives the title its window must carry.
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("title");
        QTest::newRow("price") << "Menu_PriceStat"
                               << "商品报价统计列表";
        QTest::newRow("price, toolbar") << "Drop_PriceStat"
                                        << "商品报价统计列表";
        QTest::newRow("visit") << "Menu_VisitStat"
                               << "售后回访统计列表";
        QTest::newRow("feedback") << "Drop_FeedbackStat"
                                  << "投诉反馈统计列表";
        QTest::newRow("track") << "Menu_TrackStat"
                               << "客户跟进统计列表";
        QTest::newRow("bargain") << "Menu_BargainStat"
                                 << "合同管理统计列表";
        QTest::newRow("contacts") << "Menu_ContactList"
                                  << "联系人统计列表";
        QTest::newRow("schedule by customer") << "Menu_ScheduleStat"
                                              << "工作日程统计列表";
        QTest::newRow("schedule by customer, toolbar") << "Drop_ScheduleStat"
                                                       << "工作日程统计列表";
        QTest::newRow("visit, toolbar") << "Drop_VisitStat"
                                        << "售后回访统计列表";
        QTest::newRow("track, toolbar") << "Drop_TrackStat"
                                        << "客户跟进统计列表";
        QTest::newRow("bargain, toolbar") << "Drop_BargainStat"
                                          << "合同管理统计列表";
    }
    void opensOnce() {
        QFETCH(QString, command);
        QFETCH(QString, title);
        QAction* a = mw->action(command);
        QVERIFY(a);
        // Two triggers of the same action must not open a second window.
        a->trigger();
        a->trigger();
        const QList<QMdiSubWindow*> subs = mw->mdiArea()->subWindowList();
        QCOMPARE(subs.size(), 1);
        // The title tells which window the command opened.
        QCOMPARE(subs.first()->widget()->windowTitle(), title);
    }
};

QTEST_MAIN(TestActivityLists)
#include "tst_activity_lists.moc"
