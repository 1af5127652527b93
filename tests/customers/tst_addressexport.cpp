/*
 * Tests the customer address export commands against a test database. Each test inserts customers,
 * opens the workstation's customer list, runs a command on the main window and works the modal
 * export dialog from a callback. The checks then read the written file byte by byte, look at what
 * the shell was asked to open, and confirm that the list's current row is where it was. setUp
 * builds the main window, installs the tool commands, logs in with rights 7 and 91 and creates the
 * Export folder, so every test starts with that folder in place.
 */
#include <QAction>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QtTest>
#include <memory>

#include "AddressExport.h"
#include "AddressExportDialog.h"
#include "CustomerToolCommands.h"
#include "Dataset.h"
#include "Frm_Main.h"
#include "TestDb.h"
#include "WidgetAccess.h"
#include "WindowTest.h"

using namespace qv;
using test::child;
using test::click;
using test::type;

namespace {

// Gives "<missing>" rather than an empty array when the file cannot be opened. A file that was
// never written therefore never matches an expected empty file, as in emptyListAndReplace.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

}  // namespace

class TestAddressExport : public test::WindowTest {
    Q_OBJECT
    std::unique_ptr<Frm_Main> mw;

    Database& db() { return ws->db(); }
    Dataset& customers() { return *ws->data->Qry_Cust; }
    // Export files sit in the Export folder under the workstation home, with ".txt" added: the
    // name "addr" gives Export/addr.txt.
    QString exportFile(const QString& name) { return QDir(ws->home).filePath("Export/" + name + ".txt"); }

    // Each value becomes a new customer, coded K1, K2, … in the order given. A null QVariant is
    // swapped for a null of string type, so the column receives NULL.
    void addCustomers(const QString& column, const QVariantList& values) {
        int i = 0;
        for (const QVariant& v : values)
            db().execute(QStringLiteral("insert into custom (CustCode, %1, F_User) values (:c, :v, 'Admin')")
                             .arg(column),
                         {{"c", QStringLiteral("K%1").arg(++i)},
                          {"v", v.isNull() ? QVariant(QMetaType(QMetaType::QString)) : v}});
    }
    // CustID order is insertion order, so the expected lines follow the order of the values passed
    // to addCustomers.
    void openList() {
        ws->data->OpenQuery(customers(), QStringLiteral("select * from custom order by CustID"));
    }
    // Runs the export command; `drive` works the dialog, which is closed afterwards.
    void run(const QString& command, const std::function<void(AddressExportDialog&)>& drive) {
        // The handler is set before the command runs because the dialog is modal and its checks
        // must run while it is shown. reject() then closes the dialog so the command can return.
        ws->onModal([drive](QDialog& d) {
            auto* w = qobject_cast<AddressExportDialog*>(&d);
            QVERIFY(w);
            drive(*w);
            d.reject();
        });
        QVERIFY(mw->runCommand(command));
    }

    // The Export folder is created on every setUp. The "no export folder" row of refusedNames
    // removes it again with rmdir, which only succeeds because the folder is still empty.
    void setUp() override {
        mw = std::make_unique<Frm_Main>(*ws->ctx);
        installCustomerToolCommands(*ws->ctx, *mw);
        ws->loginAs(QStringLiteral("Admin"), 0, {7, 91});
        // The timer is stopped once logged in, and mobileNeedsRight stops it again after its own
        // login.
        mw->reminderTimer()->stop();
        QDir(ws->home).mkpath(QStringLiteral("Export"));
    }
    void tearDown() override { mw.reset(); }

private slots:
    void initTestCase() { QGuiApplication::setQuitOnLastWindowClosed(false); }

    // Values trimmed, empty ones left out, repeated ones repeated, in the list's order, UTF-8 without
    // a byte-order mark, CR LF after every line; the file is opened; the list's current row stays.
    void exactBytes_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("range");
        // The two rows differ in command, column, default file name, caption and range text. Both
        // captions carry 7, the number of customers exactBytes inserts, whether or not their value
        // is written.
        QTest::newRow("e-mail") << "ExportEmail"
                                << "email"
                                << "2024-03-15" << QStringLiteral("导出客户电子信箱( 7 )")
                                << QStringLiteral("全部客户记录");
        QTest::newRow("mobile") << "ExportMobile"
                                << "mobile" << QStringLiteral("手机号码2024-03-15")
                                << QStringLiteral("导出客户的手机号码( 7 )")
                                << QStringLiteral(".全部客户记录");
    }
    void exactBytes() {
        QFETCH(QString, command);
        QFETCH(QString, column);
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QString, range);
        addCustomers(column,
                     {QStringLiteral("  a@x.cn  "), QString(""), QStringLiteral("张三@例子.cn"), QVariant(),
                      QStringLiteral("   "), QStringLiteral("a@x.cn"), QStringLiteral("\t13800000000 ")});
        openList();
        customers().setCurrentRow(2);
        run(command, [&](AddressExportDialog& w) {
            QCOMPARE(child<QLineEdit>(w, "Edit_FileName")->text(), name);
            auto* option = child<QRadioButton>(w, "RB_All");
            QCOMPARE(option->text(), range);
            QVERIFY(option->isChecked());
            click(w, "Btn_Start");
            QCOMPARE(w.windowTitle(), caption);
            // The bar reads 0 once Start has finished, not the last step's value.
            QCOMPARE(child<QProgressBar>(w, "ProgressBar1")->value(), 0);
        });
        const QString path = exportFile(name);
        QCOMPARE(readAll(path), QByteArray("a@x.cn\r\n") + QStringLiteral("张三@例子.cn").toUtf8() +
                                    QByteArray("\r\na@x.cn\r\n13800000000\r\n"));
        QCOMPARE(ws->shell.opened, QStringList{path});
        QCOMPARE(customers().currentRow(), 2);
    }

    // An empty list writes an empty file and opens it; a second export of the same name replaces the first.
    void emptyListAndReplace() {
        // A file with old content is planted first. The later empty comparison proves the export
        // truncates the file rather than appending to it.
        QFile old(exportFile("addr"));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old content\r\n");
        old.close();
        openList();
        run("ExportEmail", [&](AddressExportDialog& w) {
            // The name is typed with spaces around it and still resolves to addr.txt, so the name
            // is trimmed.
            type(w, "Edit_FileName", "  addr ");
            click(w, "Btn_Start");
        });
        QCOMPARE(readAll(exportFile("addr")), QByteArray());
        QCOMPARE(ws->shell.opened, QStringList{exportFile("addr")});
    }

    // A list larger than the rows a list keeps in memory is read through to its end, in order.
    void largeList() {
        // n exceeds Dataset::kWindowThreshold by 2500, so the export has to read past the rows the
        // list holds. The recursive query inserts K1…Kn with addresses padded by spaces.
        const int n = Dataset::kWindowThreshold + 2500;
        db().execute(
            QStringLiteral("insert into custom (CustCode, email, F_User) "
                           "with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) "
                           "select 'K' || i, ' u' || i || '@x.cn ', 'Admin' from n")
                .arg(n));
        openList();
        customers().setCurrentRow(5);
        run("ExportEmail", [&](AddressExportDialog& w) {
            type(w, "Edit_FileName", "big");
            click(w, "Btn_Start");
        });
        // Splitting "…\r\n" text on '\n' leaves each line ending in '\r', plus one empty element
        // after the final newline. That is why the count is n + 1 and why the compared lines keep
        // their '\r'.
        const QList<QByteArray> lines = readAll(exportFile("big")).split('\n');
        QCOMPARE(lines.size(), n + 1);  // the last line ends the file
        QCOMPARE(lines.first(), QByteArray("u1@x.cn\r"));
        QCOMPARE(lines.at(n - 1), QStringLiteral("u%1@x.cn\r").arg(n).toLatin1());
        QCOMPARE(customers().currentRow(), 5);
    }

    // A list sorted here is written in its own order.
    void sortedList() {
        addCustomers("email", {QStringLiteral("b@x.cn"), QStringLiteral("c@x.cn"), QStringLiteral("a@x.cn")});
        openList();
        // The descending sort on the list reverses insertion order. The expected c, b, a shows the
        // file follows the list's order, not CustID.
        customers().setSort(QStringLiteral("email DESC"));
        run("ExportEmail", [&](AddressExportDialog& w) {
            type(w, "Edit_FileName", "sorted");
            click(w, "Btn_Start");
        });
        QCOMPARE(readAll(exportFile("sorted")), QByteArray("c@x.cn\r\nb@x.cn\r\na@x.cn\r\n"));
    }

    // Names refused: empty (the program's own warning), a name the folder cannot take, a folder that is
    // missing (the system's reason in the error box). Nothing is written or opened.
    void refusedNames_data() {
        // An empty text means only the caption is checked, because the system's reason for a
        // failure can vary.
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("folder");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("caption");
        QTest::newRow("empty") << "   " << true << QStringLiteral("文件名不能为空!")
                               << QStringLiteral("警告");
        QTest::newRow("outside the folder") << "../Config" << true << QString() << QStringLiteral("错误");
        QTest::newRow("no export folder") << "addr" << false << QString() << QStringLiteral("错误");
    }
    void refusedNames() {
        QFETCH(QString, name);
        QFETCH(bool, folder);
        QFETCH(QString, text);
        QFETCH(QString, caption);
        if (!folder) QVERIFY(QDir(ws->home).rmdir(QStringLiteral("Export")));
        addCustomers("email", {QStringLiteral("a@x.cn")});
        openList();
        run("ExportEmail", [&](AddressExportDialog& w) {
            type(w, "Edit_FileName", name);
            // expect also checks the text of the box; expectCaption checks only its title.
            if (text.isEmpty())
                ws->prompter.expectCaption(caption);
            else
                ws->prompter.expect(text, QMessageBox::Ok, caption);
            click(w, "Btn_Start");
            QVERIFY_PROMPTS(ws->prompter);
        });
        QVERIFY(ws->shell.opened.isEmpty());
        QVERIFY(!QFile::exists(QDir(ws->home).filePath("Config.txt")));
        QVERIFY(!QFile::exists(exportFile("addr")));
    }

    // The mobile export is reached from the workbench's export menu, which needs right 7.
    void mobileNeedsRight() {
        ws->loginAs(QStringLiteral("Admin"), 0, {91});
        mw->reminderTimer()->stop();
        // Without right 7, runCommand returns false, so the dialog never opens.
        QVERIFY(!mw->runCommand("ExportMobile"));
    }
};

QTEST_MAIN(TestAddressExport)
#include "tst_addressexport.moc"
