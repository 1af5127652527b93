/*
 * Checks the schedule queries and the windows that use them: the period, search, by-customer and
 * reminder statements built in ScheduleQueries are run directly against the test database, while
 * the schedule list, the login reminder timer and the reminder window are driven through Frm_Main.
 * Each test function starts from a new main window with the activity commands, a login with a
 * fixed rights list, a stopped reminder timer and the clock at 09:30 on kToday. addEntry writes
 * T_Schedule rows at chosen moments around kToday, subjects() runs a statement and returns its
 * Subject values sorted, and iniValue() reads back what the reminder window stored in the
 * program's ini file.
 */
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStatusBar>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>
#include <memory>

#include "ActivityCommands.h"
#include "Frm_A_Schedule.h"
#include "Frm_Main.h"
#include "IniFile.h"
#include "ScheduleQueries.h"
#include "TestDb.h"
#include "WidgetAccess.h"
#include "WindowTest.h"
#include "Workstation.h"

using namespace qv;
using schedule::Period;
using test::child;
using test::click;
using test::textOf;
using test::type;
using test::Workstation;

namespace {

// Moments are given relative to this day; for example at(6, 10) is 10:00 six days later.
const QDate kToday(2024, 3, 15);  // a Friday

// days counts from kToday and may be negative: at(-1, 23, 59, 59) is the last second of the day
// before.
QDateTime at(int days, int h, int m = 0, int s = 0) {
    return QDateTime(kToday.addDays(days), QTime(h, m, s));
}

}  // namespace

// The schedule lists, the list by customer and the reminder window, with the statements they run.
class TestScheduleLists : public test::WindowTest {
    Q_OBJECT
    std::unique_ptr<Frm_Main> mw;

    Database& db() { return ws->db(); }

    // The owner, company and reminder fields default so most rows only need a subject and a start;
    // the default reminder date is a null value of date-time type, so an absent reminder date is
    // stored as null.
    void addEntry(const QString& subject, const QVariant& start,
                  const QString& owner = QStringLiteral("Admin"),
                  const QString& company = QStringLiteral("甲公司"), int awoke = 0,
                  const QVariant& awokeDate = QVariant(QMetaType(QMetaType::QDateTime))) {
        db().execute(
            QStringLiteral("insert into T_Schedule (CustCode, Company, Subject, F_User, StartDate, Awoke, "
                           "AwokeDate) values ('KH-1', :c, :s, :u, :d, :a, :ad)"),
            {{"c", company}, {"s", subject}, {"u", owner}, {"d", start}, {"a", awoke}, {"ad", awokeDate}});
    }
    // Runs the statement's text with its bound parameters, as the windows do, and returns the
    // subjects sorted so only the set of rows is compared.
    QStringList subjects(const schedule::Statement& s) {
        QSqlQuery q = db().exec(s.sql, s.params);
        QStringList out;
        while (q.next()) out << q.value(QStringLiteral("Subject")).toString();
        out.sort();
        return out;
    }
    // Stopping the timer after each login keeps reminder dialogs out of the tests; the tests that
    // need the timer start it themselves.
    void login(std::initializer_list<int> rights) {
        ws->loginAs(QStringLiteral("Admin"), 0, rights);
        mw->reminderTimer()->stop();
    }
    // Opens the ini file again by its path, so the value read is what was written to the file, not
    // what a cached object holds.
    QString iniValue(const QString& key) { return IniFile(ws->data->ini().path()).readString("other", key); }

    void setUp() override {
        mw = std::make_unique<Frm_Main>(*ws->ctx);
        installActivityCommands(*ws->ctx, *mw);
        // Fixed rights list for every test of this file; the statements below take whether all
        // operators are seen from their Viewer argument, not from these rights.
        login({26, 27, 28, 54, 92});
        // Setting the clock after login puts every date the windows derive on kToday.
        ws->clock.at = QDateTime(kToday, QTime(9, 30));
    }
    void tearDown() override { mw.reset(); }

private slots:
    void initTestCase() { QGuiApplication::setQuitOnLastWindowClosed(false); }

    // Each period takes every moment of its days, for every operator's entries or one's own.
    void periods_data() {
        QTest::addColumn<int>("period");
        QTest::addColumn<bool>("seesAll");
        QTest::addColumn<QStringList>("listed");
        // The seven subjects in sorted order; the last one, other d1, belongs to another operator.
        const QStringList all{"d-1 23:59", "d0 00:00", "d1 00:00", "d1 10:00",
                              "d6 10:00",  "d7 00:00", "other d1"};
        QTest::newRow("all, right 92") << int(Period::All) << true << all;
        // Without seeing everyone only Admin's six rows remain, the first six of the sorted list.
        QTest::newRow("all, own") << int(Period::All) << false << QStringList(all.mid(0, 6));
        // Today is exactly kToday from midnight, so the last second of the day before is left out.
        QTest::newRow("today") << int(Period::Today) << true << QStringList{"d0 00:00"};
        QTest::newRow("tomorrow, right 92")
            << int(Period::Tomorrow) << true << QStringList{"d1 00:00", "d1 10:00", "other d1"};
        QTest::newRow("tomorrow, own")
            << int(Period::Tomorrow) << false << QStringList{"d1 00:00", "d1 10:00"};
        // The week runs from today through today plus six: d6 10:00 is in, midnight of d7 and the
        // day before are out.
        QTest::newRow("week") << int(Period::Week) << false
                              << QStringList{"d0 00:00", "d1 00:00", "d1 10:00", "d6 10:00"};
        // History is everything before today's midnight.
        QTest::newRow("history") << int(Period::History) << true << QStringList{"d-1 23:59"};
    }
    void periods() {
        QFETCH(int, period);
        QFETCH(bool, seesAll);
        QFETCH(QStringList, listed);
        // The last second of yesterday, on the edge between history and today.
        addEntry("d-1 23:59", at(-1, 23, 59, 59));
        addEntry("d0 00:00", at(0, 0));
        addEntry("d1 00:00", at(1, 0));
        addEntry("d1 10:00", at(1, 10));
        addEntry("d6 10:00", at(6, 10));
        // Midnight of the seventh day after, the first moment past the week.
        addEntry("d7 00:00", at(7, 0));
        // Tomorrow, but owned by 李四, so it is listed only when the viewer sees all operators.
        addEntry("other d1", at(1, 10), QStringLiteral("李四"));
        const schedule::Viewer viewer{seesAll, QStringLiteral("Admin")};
        // The period arrives as an int from the data table and is cast back to the enum.
        QCOMPARE(subjects(schedule::periodStatement(Period(period), viewer, kToday)), listed);
    }

    // The search takes the whole to-date and nothing of the day after, the subject as a prefix.
    void search_data() {
        QTest::addColumn<QString>("subject");
        QTest::addColumn<bool>("seesAll");
        QTest::addColumn<QStringList>("listed");
        // A blank subject is taken as no subject; with every operator seen, 李四的 is listed too.
        QTest::newRow("any subject, right 92")
            << " " << true << QStringList{"C:\\报价单", "回访 1", "回访 2", "拜访", "李四的"};
        QTest::newRow("any subject, own")
            << "" << false << QStringList{"C:\\报价单", "回访 1", "回访 2", "拜访"};
        QTest::newRow("prefix") << "回访" << true << QStringList{"回访 1", "回访 2"};
        // The underscore matches any one character, so "_访" takes the two 回访 rows and 拜访.
        QTest::newRow("wildcard") << "_访" << true << QStringList{"回访 1", "回访 2", "拜访"};
        // A backslash is compared as an ordinary character, not as an escape.
        QTest::newRow("backslash is a character") << "C:\\" << true << QStringList{"C:\\报价单"};
        QTest::newRow("exclamation mark is a character") << "!" << true << QStringList{};
    }
    void search() {
        QFETCH(QString, subject);
        QFETCH(bool, seesAll);
        QFETCH(QStringList, listed);
        // Midnight of the from-day, the first moment the search must take.
        addEntry("回访 1", at(-5, 0));  // midnight of the first day
        // The last second of the to-date, also listed.
        addEntry("回访 2", at(0, 23, 59, 59));
        addEntry("拜访", at(-2, 8));
        addEntry("李四的", at(-2, 8), QStringLiteral("李四"));
        // Midnight after the to-date and a moment before the from-day are both outside the range.
        addEntry("后一天", at(1, 0));
        addEntry("前一天", at(-6, 23, 59));
        addEntry("C:\\报价单", at(-1, 9));
        const schedule::Viewer viewer{seesAll, QStringLiteral("Admin")};
        // The range is the five days before kToday through kToday.
        QCOMPARE(subjects(schedule::searchStatement(subject, kToday.addDays(-5), kToday, viewer)), listed);
    }

    // The list by customer: the company as typed, every operator's entries.
    void byCustomer() {
        addEntry("甲", at(-1, 9));
        addEntry("乙", at(-1, 9), QStringLiteral("李四"), QStringLiteral("乙公司"));
        addEntry("早", at(-40, 9));
        // A blank company takes every operator's entries inside the ten days; 早, forty days back,
        // is outside.
        QCOMPARE(subjects(schedule::customerStatement(" ", kToday.addDays(-10), kToday)),
                 (QStringList{"乙", "甲"}));
        QCOMPARE(subjects(schedule::customerStatement("乙公司", kToday.addDays(-10), kToday)),
                 QStringList{"乙"});
        // The company must match in full; 乙 alone takes nothing.
        QCOMPARE(subjects(schedule::customerStatement("乙", kToday.addDays(-10), kToday)), QStringList());
    }

    // d = now − 1 day + n days; listed from the start of d's day to the end of d's month, in d's year.
    void reminderRule_data() {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<int>("n");
        QTest::addColumn<QVariant>("awokeDate");
        QTest::addColumn<int>("awoke");
        QTest::addColumn<bool>("listed");
        // With now on 15 March and n = 1, d is 15 March, so reminders from 15 March 00:00 through
        // the end of 31 March are listed.
        const QDateTime now(kToday, QTime(9, 30));
        // A reminder late on d itself is inside the range.
        QTest::newRow("d itself at 23:59") << now << 1 << QVariant(at(0, 23, 59)) << 1 << true;
        QTest::newRow("last day of the month")
            << now << 1 << QVariant(QDateTime(QDate(2024, 3, 31), QTime(18, 0))) << 1 << true;
        // Noon of 14 March lies before d's midnight.
        QTest::newRow("d - 1") << now << 1 << QVariant(at(-1, 12)) << 1 << false;
        // n = 0 moves d to 14 March, so midnight of that day is now the first listed moment.
        QTest::newRow("n 0 takes yesterday") << now << 0 << QVariant(at(-1, 0)) << 1 << true;
        // The range ends with d's month; midnight of 1 April is outside.
        QTest::newRow("next month") << now << 1 << QVariant(QDateTime(QDate(2024, 4, 1), QTime(0, 0))) << 1
                                    << false;
        // The same day and month in another year is outside, as the range stays in d's year.
        QTest::newRow("same day last year")
            << now << 1 << QVariant(QDateTime(QDate(2023, 3, 20), QTime(0, 0))) << 1 << false;
        QTest::newRow("same day next year")
            << now << 1 << QVariant(QDateTime(QDate(2025, 3, 20), QTime(0, 0))) << 1 << false;
        // A reminder date inside the range is not listed when Awoke is 0.
        QTest::newRow("awoke 0") << now << 1 << QVariant(at(1, 0)) << 0 << false;
        // A null reminder date is never listed.
        QTest::newRow("no date") << now << 1 << QVariant(QMetaType(QMetaType::QDateTime)) << 1 << false;
        const QDateTime dec(QDate(2024, 12, 31), QTime(8, 0));
        // From 31 December with n = 2, d is 1 January 2025, so the range is all of January 2025
        // and the 20th is listed.
        QTest::newRow("December into January")
            << dec << 2 << QVariant(QDateTime(QDate(2025, 1, 20), QTime(0, 0))) << 1 << true;
        // With n = 1 d stays 31 December, and the range runs to the end of that day.
        QTest::newRow("December to its end")
            << dec << 1 << QVariant(QDateTime(QDate(2024, 12, 31), QTime(23, 0))) << 1 << true;
    }
    void reminderRule() {
        QFETCH(QDateTime, now);
        QFETCH(int, n);
        QFETCH(QVariant, awokeDate);
        QFETCH(int, awoke);
        QFETCH(bool, listed);
        // The entry belongs to another operator, so the reminder list is not limited to the one
        // logged in.
        addEntry("提醒", at(0, 9), "李四", "甲公司", awoke, awokeDate);
        // Marking every row finished shows that finished entries are not excluded.
        db().execute("update T_Schedule set finish='是'");  // finished entries are listed as well
        QCOMPARE(subjects(schedule::reminderStatement(now, n)).size(), listed ? 1 : 0);
    }

    // The reminders read a range of reminder dates through an index, not the whole schedule.
    void reminderRangeUsesAnIndex() {
        // A statement for 15 March with n = 1, whose bounds are then written in.
        QString sql = schedule::reminderStatement(QDateTime(QDate(2024, 3, 15), QTime(9, 0)), 1).sql;
        // The bound names are replaced by literal moments so the text can be explained without
        // binding parameters.
        sql.replace(QLatin1String(":from"), QLatin1String("'2024-03-15 00:00:00'"));
        sql.replace(QLatin1String(":to"), QLatin1String("'2024-04-01 00:00:00'"));
        const bool pg = db().driver() == Driver::Postgres;
        // On a small table the server would rightly read it whole; without a scan it must find an index.
        if (pg) db().execute(QStringLiteral("set enable_seqscan = off"));
        QSqlQuery plan =
            db().exec((pg ? QStringLiteral("explain ") : QStringLiteral("explain query plan ")) + sql);
        QString text;
        while (plan.next()) text += plan.value(plan.record().count() - 1).toString() + QLatin1Char('\n');
        // The setting is restored so later statements on this connection plan normally.
        if (pg) db().execute(QStringLiteral("set enable_seqscan = on"));
        // The plan must name the reminder date column together with an index; the plan text is
        // printed on failure.
        QVERIFY2(text.contains(QLatin1String("AwokeDate"), Qt::CaseInsensitive) &&
                     text.contains(QLatin1String("index"), Qt::CaseInsensitive),
                 qPrintable(text));
    }

    // The tool-bar entry opens the list once; a period counts every row of its result.
    void listCountsEveryRow() {
        // One transaction for the 600 inserts keeps the setup quick.
        db().begin();
        // -i % 40 runs from 0 down to -39, so the rows are spread over today and the 39 days
        // before, fifteen on each day.
        for (int i = 0; i < 600; ++i) addEntry(QStringLiteral("s%1").arg(i), at(-i % 40, 10));
        db().commit();
        QAction* open = mw->action(Frm_Main::kScheduleList);
        open->trigger();
        // The second trigger must bring the same window forward, leaving one subwindow.
        open->trigger();
        QCOMPARE(mw->mdiArea()->subWindowList().size(), 1);
        auto* w = mw->findChild<Frm_A_Schedule*>();
        QVERIFY(w);
        // The list's range starts on the first day of kToday's month.
        QCOMPARE(child<QDateEdit>(*w, "Date_From")->date(), QDate(2024, 3, 1));
        // No count is shown until a period is chosen.
        QCOMPARE(child<QStatusBar>(*w, "StatusBar1")->currentMessage(), QString());
        auto* tree = child<QTreeWidget>(*w, "TreeView1");
        QTreeWidgetItem* root = tree->topLevelItem(0);
        QVERIFY(root->isExpanded());
        // The tree's root is open and holds four period entries.
        QCOMPARE(root->childCount(), 4);
        // Double-clicking the root lists every entry; the count covers all 600 rows.
        emit tree->itemDoubleClicked(root, 0);
        QCOMPARE(child<QStatusBar>(*w, "StatusBar1")->currentMessage(),
                 QStringLiteral("当前共有 600 条工作日程记录"));
        // The third entry is this week; of the rows only today's fifteen (i = 0, 40, …, 560) fall
        // from today through today plus six.
        emit tree->itemDoubleClicked(root->child(2), 0);  // this week
        // Choosing the week sets the to-date to six days after today.
        QCOMPARE(child<QDateEdit>(*w, "Date_To")->date(), kToday.addDays(6));
        QCOMPARE(child<QStatusBar>(*w, "StatusBar1")->currentMessage(),
                 QStringLiteral("当前共有 15 条工作日程记录"));
    }

    // The login timer opens the reminders by itself only when awoke is 0, and only once.
    void reminderOpensByItself_data() {
        // Each row writes the awoke key of the other section before the timer runs, except the
        // empty row, which leaves the key missing.
        QTest::addColumn<QString>("awoke");  // empty: the key is missing
        QTest::addColumn<bool>("opens");
        QTest::newRow("0") << "0" << true;
        QTest::newRow("1") << "1" << false;
        QTest::newRow("missing") << "" << false;
    }
    void reminderOpensByItself() {
        QFETCH(QString, awoke);
        QFETCH(bool, opens);
        if (!awoke.isEmpty()) QVERIFY(ws->data->ini().writeString("other", "awoke", awoke));
        int shown = 0;
        if (opens)
            ws->onModal([&](QDialog& d) {
                QCOMPARE(d.objectName(), QStringLiteral("Frm_Awoke"));
                ++shown;
            });
        QTimer* timer = mw->reminderTimer();
        // A 5 ms interval lets many ticks pass within the test's wait.
        timer->setInterval(5);
        timer->start();
        if (opens) {
            QTRY_COMPARE(shown, 1);
            // After opening the reminders once the timer stops, so it does not open them again.
            QVERIFY(!timer->isActive());
        } else {
            // 50 ms at a 5 ms interval gives several ticks without any window.
            QTest::qWait(50);  // several ticks pass without a window
            // The timer keeps running when the reminders do not open by themselves.
            QVERIFY(timer->isActive());
        }
        timer->stop();
    }

    // First start: no Day key shows 0 and writes it on closing; the check box writes awoke at once;
    // an invalid day box is refused and leaves Day as it was.
    void reminderWindowSettings() {
        // Started so the dialog can show that opening the reminders stops it.
        mw->reminderTimer()->start();
        // A reminder for yesterday, so the list has a row for the default Day of 0.
        addEntry("昨天", at(-1, 0), "李四", "甲公司", 1, at(-1, 0));
        ws->onModal([&](QDialog& d) {
            // The timer is stopped while the reminder window is open.
            QVERIFY(!mw->reminderTimer()->isActive());
            // With no Day key written yet the day box shows 0.
            QCOMPARE(textOf(d, "Edit_Day"), QStringLiteral("0"));
            QVERIFY(!child<QCheckBox>(d, "CB_Awoke")->isChecked());
            // The check box writes awoke as soon as it is clicked, before the window closes.
            click(d, "CB_Awoke");
            QCOMPARE(iniValue("awoke"), QStringLiteral("0"));
            type(d, "Edit_Day", "3");
            // Closing stores the day box, which is read back as 3 after the dialog returns.
            click(d, "Btn_Close");
        });
        mw->action("Menu_Reminder")->trigger();
        QCOMPARE(iniValue("Day"), QStringLiteral("3"));

        ws->onModal([&](QDialog& d) {
            // The box reflects the awoke value of 0 written in the first round.
            QVERIFY(child<QCheckBox>(d, "CB_Awoke")->isChecked());
            type(d, "Edit_Day", "x1");
            // Refreshing with a day box that is not a number shows this message instead of running
            // the query.
            ws->prompter.expect(QStringLiteral("“x1”不是有效的数字。"));
            click(d, "Btn_Refresh");
            click(d, "Btn_Close");
        });
        // The reminderDue signal opens the same window as the menu entry.
        emit mw->reminderDue();
        QCOMPARE(iniValue("Day"), QStringLiteral("3"));  // a day box without a number writes nothing
        QCOMPARE(iniValue("awoke"), QStringLiteral("0"));
    }
};

// Each test class builds its own executable with a Qt application and event loop.
QTEST_MAIN(TestScheduleLists)
#include "tst_schedule_lists.moc"
