// The maintenance windows through their commands: the backup dialog, data initialisation, the options
// (in force at once) and the company information.
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTest>
#include <memory>

#include "DBGrid.h"
#include "Dataset.h"
#include "Frm_Backup.h"
#include "Frm_Main.h"
#include "GridModel.h"
#include "GridServices.h"
#include "MaintenanceCommands.h"
#include "TestDb.h"
#include "WidgetAccess.h"
#include "WindowTest.h"

using namespace qv;
using qv::test::child;
using qv::test::click;
using qv::test::textOf;
using qv::test::type;

namespace {

// Caption of the notices the maintenance windows show.
const QString kNotice = QStringLiteral("提醒");
// The question data initialisation asks before it deletes anything.
const QString kAskClear = QStringLiteral("提醒,执行本操作您将丢失所有的数据,您确定要数据初始化吗?");

}  // namespace

class TestMaintenance : public qv::test::WindowTest {
    Q_OBJECT

    std::unique_ptr<Frm_Main> mw;

    Database& db() { return ws->db(); }
    qint64 count(const QString& sql) { return db().scalar(sql).toLongLong(); }
    // Runs a command whose dialog `drive` works and closes.
    void run(const QString& command, std::function<void(QDialog&)> drive) {
        // Registers the dialog handler, runs the command, then checks that every registered
        // handler was used, so a dialog that never opened fails the test.
        ws->onModal(std::move(drive));
        QVERIFY(mw->runCommand(command));
        QVERIFY(ws->allDriversUsed());
    }

    // A fresh main window per test with the maintenance commands and the admin logged in; the
    // reminder timer is stopped so that no reminder interferes with the driven dialogs.
    void setUp() override {
        mw = std::make_unique<Frm_Main>(*ws->ctx);
        installMaintenanceCommands(*ws->ctx, *mw);
        ws->loginAsAdmin();
        mw->reminderTimer()->stop();
    }
    void tearDown() override { mw.reset(); }

private slots:
    // Closing a dialog must not end the application between tests.
    void initTestCase() { QGuiApplication::setQuitOnLastWindowClosed(false); }

    void proposedFileNames_data() {
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("proposed");
        // Proposed name: the database name without its folder, a dash, the date and .bak, so
        // Data/quorvan.db gives quorvan.db-2024-05-31.bak and the server name crm gives
        // crm-2024-05-31.bak.
        QTest::newRow("file") << "quorvan.db"
                              << "quorvan.db-2024-05-31.bak";
        QTest::newRow("server database") << "crm"
                                         << "crm-2024-05-31.bak";
        QTest::newRow("file in a folder") << "Data/quorvan.db"
                                          << "quorvan.db-2024-05-31.bak";
    }
    void proposedFileNames() {
        QFETCH(QString, database);
        QFETCH(QString, proposed);
        ws->data->ini().writeString(QStringLiteral("DBConn"), QStringLiteral("Database"), database);
        // The date comes from the workstation clock, and the time of 23:59 does not appear in the
        // name.
        ws->clock.at = QDateTime(QDate(2024, 5, 31), QTime(23, 59));
        run(QStringLiteral("M_Backup"), [&](QDialog& d) {
            QCOMPARE(textOf(d, QStringLiteral("Edit_FileName")), proposed);
            // Without config/DirectoryList the program's Backup folder is offered.
            QCOMPARE(static_cast<Frm_Backup&>(d).folder(), QDir(ws->home).filePath(QStringLiteral("Backup")));
        });
    }

    void backupWritesTheFileAndSaysWhere() {
        const QString folder = QDir(qv::test::TestDb::tempDir()).filePath(QStringLiteral("chosen"));
        QVERIFY(QDir().mkpath(folder));
        // config/DirectoryList names the folder offered in place of the Backup folder under the
        // program's home.
        ws->data->ini().writeString(QStringLiteral("config"), QStringLiteral("DirectoryList"), folder);
        const QString path = QDir(folder).filePath(QStringLiteral("mine.bak"));
        run(QStringLiteral("M_Backup"), [&](QDialog& d) {
            QCOMPARE(static_cast<Frm_Backup&>(d).folder(), folder);
            // A blank name is refused.
            type(d, QStringLiteral("Edit_FileName"), QStringLiteral("   "));
            // Each expectation is queued before the click that raises its message; this error is
            // captioned 错误.
            ws->prompter.expect(QStringLiteral("文件名不得为空！"), QMessageBox::Ok, QStringLiteral("错误"));
            click(d, QStringLiteral("Btn_Backup"));
            QVERIFY_WORKSTATION(*ws);
            // Twice to one name: the second replaces the first.
            type(d, QStringLiteral("Edit_FileName"), QStringLiteral("mine.bak"));
            for (int i = 0; i < 2; ++i) {
                // The success message names the full path with native separators.
                ws->prompter.expect(
                    QStringLiteral("数据库备份成功！文件备份在") + QDir::toNativeSeparators(path),
                    QMessageBox::Ok, QStringLiteral("成功"));
                click(d, QStringLiteral("Btn_Backup"));
                QVERIFY_WORKSTATION(*ws);
                QVERIFY(QFile::exists(path));
                QVERIFY(child<QPushButton>(d, "Btn_Backup")->isEnabled());
                // The customer added after the first backup tells the two files apart: a copy
                // holding 1 customer means the second backup replaced the first.
                if (i == 0) db().exec("insert into custom (CustCode, Company) values ('KH0001', '新公司')");
            }
            // A name the workstation cannot write.
            type(d, QStringLiteral("Edit_FileName"), QStringLiteral("no-such-folder/x.bak"));
            // The folder does not exist, so writing fails and the failure message is shown.
            ws->prompter.expect(QStringLiteral("备份失败！"));
            click(d, QStringLiteral("Btn_Backup"));
        });
        // The backup is opened under its own connection name, with the backup path as the
        // database, beside the test's connection.
        Database copy(QStringLiteral("qv_test_copy"));
        ConnectionSettings s;
        s.database = path;
        QVERIFY(copy.open(s));
        QCOMPARE(copy.scalar("select count(*) from custom").toInt(), 1);
    }

    void clearData_data() {
        QTest::addColumn<QList<int>>("checked");  // rows of the list left checked
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("left");  // customers, schedule entries, contacts, bills, products
        // Offered: 0 清客户 (delete custom), 1 清日程 (two statements), 2 清客户 again (a later row, whose
        // statement would delete the bills), 3 坏步骤 (fails). Not offered: 清商品 (F_Flag 0).
        QTest::newRow("all but the failing one") << QList<int>{0, 1, 2} << true << "数据初始化成功!"
                                                 << "0 0 0 1 1";
        // With only row 2 checked, custom is emptied and T_sale kept, so a checked action runs the
        // statement of the first row with its name; that is also why the first case keeps its
        // bill.
        QTest::newRow("the later twin runs the first row") << QList<int>{2} << true << "数据初始化成功!"
                                                           << "0 1 1 1 1";
        QTest::newRow("nothing checked") << QList<int>{} << true << "数据初始化成功!"
                                         << "1 1 1 1 1";
        // Row 3 fails and every count stays 1, so the checked steps run as one unit that is undone
        // whole.
        QTest::newRow("a failing step undoes all") << QList<int>{0, 1, 2, 3} << true << "数据初始化失败!"
                                                   << "1 1 1 1 1";
        // Answering No runs no step and shows no second message.
        QTest::newRow("not confirmed") << QList<int>{0, 1} << false << ""
                                       << "1 1 1 1 1";
    }
    void clearData() {
        QFETCH(QList<int>, checked);
        QFETCH(bool, confirm);
        QFETCH(QString, message);
        QFETCH(QString, left);
        // Replaces the shipped steps with the five below.
        db().exec("delete from Dict_ClearData");
        // Each step is action name, statement text and F_Flag; the 清日程 text holds two statements,
        // the second with a semicolon inside a quoted literal, and contacts reaching 0 shows that
        // both ran.
        const char* steps[][3] = {
            {"清客户", "delete from custom", "1"},
            {"清日程", "delete from T_Schedule;\ndelete from contact where Name <> 'a;b'", "1"},
            {"清客户", "delete from T_sale", "1"},
            {"清商品", "delete from T_Products", "0"},
            {"坏步骤", "delete from no_such_table", "1"}};
        for (const auto& s : steps)
            db().exec("insert into Dict_ClearData (Action, SQL, F_Flag) values (:a, :s, :f)",
                      {{"a", QString::fromUtf8(s[0])},
                       {"s", QString::fromUtf8(s[1])},
                       {"f", QString::fromUtf8(s[2])}});
        db().exec("insert into custom (CustCode, Company) values ('KH0001', '公司')");
        db().exec("insert into T_Schedule (CustCode) values ('KH0001')");
        db().exec("insert into contact (CustCode, Name) values ('KH0001', '张三')");
        db().exec("insert into T_sale (BillCode, CustCode) values ('FH202405310001', 'KH0001')");
        // One row in each of the five tables, so every count starts at 1.
        db().exec("insert into T_Products (Product_Code, Product) values ('SP0001', '扳手')");

        run(QStringLiteral("Menu_InitData"), [&](QDialog& d) {
            auto* list = child<QListWidget>(d, "CheckListBox1");
            QStringList shown;
            for (int i = 0; i < list->count(); ++i) {
                shown << list->item(i)->text();
                // Every offered step starts checked; the test then leaves checked exactly the rows
                // of the data row.
                QCOMPARE(list->item(i)->checkState(), Qt::Checked);
                list->item(i)->setCheckState(checked.contains(i) ? Qt::Checked : Qt::Unchecked);
            }
            // 清商品 is missing because only steps with F_Flag 1 are offered, in table order and with
            // repeated names included.
            QCOMPARE(shown, (QStringList{"清客户", "清日程", "清客户", "坏步骤"}));
            ws->prompter.expect(kAskClear, confirm ? QMessageBox::Yes : QMessageBox::No);
            if (!message.isEmpty()) ws->prompter.expect(message, QMessageBox::Ok, kNotice);
            click(d, QStringLiteral("Btn_Clear"));
        });
        const QStringList counts{QString::number(count("select count(*) from custom")),
                                 QString::number(count("select count(*) from T_Schedule")),
                                 QString::number(count("select count(*) from contact")),
                                 QString::number(count("select count(*) from T_sale")),
                                 QString::number(count("select count(*) from T_Products"))};
        // Counts in the order customers, schedule entries, contacts, bills, products, matching the
        // left column.
        QCOMPARE(counts.join(QLatin1Char(' ')), left);
    }

    void optionsAreInForceAtOnce() {
        const QString version = db().scalar("select Version from T_SoftInfo").toString();
        run(QStringLiteral("Menu_Options"), [&](QDialog& d) {
            // Typed with blanks around it and saved trimmed; the main window's title becomes that
            // name followed by the stored version.
            type(d, QStringLiteral("Edit_SoftName"), QStringLiteral("  新客户管理  "));
            // INI1, INI2 and INI3 hold decimal places, and 9 is the highest the spin boxes allow.
            child<QSpinBox>(d, "SpinEdit1")->setValue(2);
            child<QSpinBox>(d, "SpinEdit2")->setValue(0);
            child<QSpinBox>(d, "SpinEdit3")->setValue(2);
            QCOMPARE(child<QSpinBox>(d, "SpinEdit1")->maximum(), 9);
            ws->prompter.expect(QStringLiteral("修改成功"), QMessageBox::Ok, kNotice);
            click(d, QStringLiteral("Btn_Save"));
            QVERIFY(d.isVisible());  // the window stays open
        });
        QCOMPARE(mw->windowTitle(), QStringLiteral("新客户管理") + version);
        QSqlQuery q = db().exec("select SoftName, INI1, INI2, INI3 from T_SoftInfo");
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("新客户管理"));
        QCOMPARE((QList<int>{q.value(1).toInt(), q.value(2).toInt(), q.value(3).toInt()}),
                 (QList<int>{2, 0, 2}));

        // The next grid layout shows unit prices with two places, quantities with none, amounts with two.
        db().exec(
            "insert into T_SaleDetail (BillCode, SalePrice, Number, SaleMoney) values ('FH1', 3.5, 2.25, "
            "7.875)");
        // dotsize chooses the option: 1 for INI1, 2 for INI2, 3 for INI3; the field name doubles
        // as its shown name, and ShowID follows dotsize.
        for (const auto& [field, dot] : {std::pair{"SalePrice", 1}, {"Number", 2}, {"SaleMoney", 3}})
            db().exec(
                "insert into T_FieldShow (TableName, Field, Name, Show, ShowID, dotsize) values ('OptProbe', "
                ":f, "
                ":f, 1, :d, :d)",
                {{"f", QString::fromLatin1(field)}, {"d", dot}});
        // A probe layout over T_SaleDetail shows the options in force without a restart: 3.5 with
        // 2 places is 3.50, 2.25 with 0 places is 2, and 7.875 with 2 places is 7.88.
        Dataset ds(db(), QStringLiteral("Qry_Probe"));
        ds.setSql(QStringLiteral("select * from T_SaleDetail"));
        ds.open();
        DBGrid grid;
        QVERIFY(ApplyGridLayout(*ws->ctx, grid, ds, QStringLiteral("OptProbe")));
        QCOMPARE((QStringList{grid.gridModel()->index(0, 0).data().toString(),
                              grid.gridModel()->index(0, 1).data().toString(),
                              grid.gridModel()->index(0, 2).data().toString()}),
                 (QStringList{"3.50", "2", "7.88"}));
    }

    void companyInformationIsSaved() {
        const char* boxes[] = {"Edit_Company",  "Edit_Regname", "Edit_Address",
                               "Edit_Postcode", "Edit_Tel",     "Edit_Fax"};
        // Typed with blanks around them; each box is saved trimmed.
        const QStringList typed{" 蓝海贸易有限公司 ", "王五",    "北京市朝阳区 1 号", "100000",
                                "010-12345678",       "010-8765"};
        run(QStringLiteral("M_Company"), [&](QDialog& d) {
            for (int i = 0; i < 6; ++i) type(d, QLatin1String(boxes[i]), typed[i]);
            ws->prompter.expect(QStringLiteral("修改成功!"), QMessageBox::Ok, kNotice);
            click(d, QStringLiteral("Btn_OK"));
            // OK both saves and accepts the dialog.
            QCOMPARE(d.result(), int(QDialog::Accepted));
        });
        QSqlQuery q = db().exec("select Company, Regname, Address, Postcode, tel, fax from info order by id");
        QVERIFY(q.next());
        for (int i = 0; i < 6; ++i) QCOMPARE(q.value(i).toString(), typed[i].trimmed());
        // Exactly one info row exists after the save.
        QCOMPARE(count("select count(*) from info"), qint64(1));
        // Shown again the next time.
        run(QStringLiteral("M_Company"), [&](QDialog& d) {
            // Reopening shows the saved, trimmed company name.
            QCOMPARE(textOf(d, QStringLiteral("Edit_Company")), QStringLiteral("蓝海贸易有限公司"));
        });
    }
};

QTEST_MAIN(TestMaintenance)
#include "tst_maintenance.moc"
