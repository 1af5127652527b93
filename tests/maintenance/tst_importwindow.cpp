/*
 * Drives the spreadsheet-import dialog through the main window's import commands. A test queues
 * the file the prompter hands out, registers a handler for the modal dialog and runs the command,
 * which returns once the handler has closed it. The mapping grid edits the rows kept in T_Import
 * for table custom, and stored() reads them straight from there, so a test sees both what the
 * dialog proposed and what it saved. Messages expected from the prompter are queued before the
 * click that raises them.
 */
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include "DBGrid.h"
#include "Database.h"
#include "Frm_Data.h"
#include "Frm_Import.h"
#include "Frm_Main.h"
#include "ImportCommands.h"
#include "WindowTest.h"

using namespace qv;

class TestImportWindow : public test::WindowTest {
    Q_OBJECT
    std::unique_ptr<Frm_Main> mw;
    // One folder for the whole test object; csv() rewrites the same 客户.csv each time.
    QTemporaryDir dir;

    Database& db() { return ws->db(); }
    QString csv(const QByteArray& content) {
        const QString path = dir.filePath(QStringLiteral("客户.csv"));
        QFile f(path);
        // Truncate replaces the previous test's sheet, and a short write stops the run at once
        // instead of letting a half-written sheet fail a later check.
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(content) != content.size())
            qFatal("cannot write the sheet");
        return path;
    }
    // Returns the header stored for a column of the customer mapping, empty when the query finds
    // none.
    QString stored(const QString& column) {
        return db()
            .scalar(QStringLiteral("select F_Field from T_Import where TableName='custom' and S_Field=:c"),
                    {{QStringLiteral("c"), column}})
            .toString();
    }
    // Picks a header in the grid's pick list of the mapping row of `column`, confirmed by moving on or
    // with the editor left open.
    static void pickHeader(Frm_Import& w, const QString& column, const QString& header, bool confirm) {
        DBGrid* grid = w.grid();
        Dataset* mapping = grid->dataset();
        int row = -1;
        // The loop does not break, so if two rows share a column the last one is picked.
        for (int r = 0; r < mapping->rowCount(); ++r)
            if (mapping->value(r, QStringLiteral("S_Field")).toString() == column) row = r;
        QVERIFY(row >= 0);
        const QModelIndex index =
            grid->view()->model()->index(row, grid->columnOf(QStringLiteral("F_Field")));
        grid->view()->setCurrentIndex(index);
        // Opening the editor turns the cell into a combo box whose first entry is empty, the
        // choice that unmaps the column.
        grid->view()->edit(index);
        auto* box = qobject_cast<QComboBox*>(grid->view()->indexWidget(index));
        QVERIFY(box);
        QCOMPARE(box->itemText(0), QString());
        box->setCurrentIndex(box->findText(header));
        QCOMPARE(box->currentText(), header);
        // Moving to another cell stores the pick, as a click elsewhere does.
        if (confirm)
            grid->view()->setCurrentIndex(index.siblingAtColumn(grid->columnOf(QStringLiteral("FieldName"))));
    }

    // A fresh main window per test, with the import commands installed and the admin logged in;
    // the reminder timer is stopped so that no reminder opens while dialogs are driven.
    void setUp() override {
        mw = std::make_unique<Frm_Main>(*ws->ctx);
        installImportCommands(*ws->ctx, *mw);
        ws->loginAsAdmin();
        mw->reminderTimer()->stop();
    }
    void tearDown() override { mw.reset(); }

private slots:
    // Closing a dialog must not end the application between tests.
    void initTestCase() { QGuiApplication::setQuitOnLastWindowClosed(false); }

    // The operator corrects the proposed mapping in the grid (the edit still open when he presses
    // "开始(&S)"), the rows are imported, and the correction is proposed again next time.
    void correctedMappingImports() {
        // Company is pointed beforehand at 公司, a header this sheet has, so the proposal keeps it.
        db().execute(QStringLiteral("update T_Import set F_Field='公司' where S_Field='Company'"));
        const QString path = csv("电话,公司,编号\n010-1,星河,K1\n020-2,远山,K2\n");
        ws->prompter.nextFile(path);
        ws->onModal([this](QDialog& d) {
            auto& w = dynamic_cast<Frm_Import&>(d);
            QCOMPARE(w.windowTitle(), QStringLiteral("字段映射"));
            QCOMPARE(w.findChild<QLabel*>(QStringLiteral("Label_Count"))->text(),
                     QStringLiteral("Excel中共有 2 条记录"));
            // Proposed: the stored 公司 kept, the others by position.
            QCOMPARE(stored(QStringLiteral("Company")), QStringLiteral("公司"));
            // Headers not kept from storage go by position: CustCode gets the first header, 电话,
            // and MainContact gets 编号.
            QCOMPARE(stored(QStringLiteral("CustCode")), QStringLiteral("电话"));
            QCOMPARE(stored(QStringLiteral("MainContact")), QStringLiteral("编号"));
            // MainContact is unmapped and Tel picked; CustCode's pick stays in an open editor, yet
            // the rows and the stored mapping afterwards show that 编号 was used.
            pickHeader(w, QStringLiteral("MainContact"), QString(), true);
            pickHeader(w, QStringLiteral("Tel"), QStringLiteral("电话"), true);
            pickHeader(w, QStringLiteral("CustCode"), QStringLiteral("编号"), false);
            ws->prompter.expect(QStringLiteral("导入数据完成,导入成功 2 条,导入失败 0 条"));
            w.findChild<QPushButton*>(QStringLiteral("Btn_Start"))->click();
            // After a run Start stays disabled and the progress bar stands at the 2 rows imported.
            QVERIFY(!w.findChild<QPushButton*>(QStringLiteral("Btn_Start"))->isEnabled());
            QCOMPARE(w.findChild<QProgressBar*>()->value(), 2);
            w.reject();
        });
        QVERIFY(mw->runCommand(QStringLiteral("Menu_ImportCust")));
        QSqlQuery q = db().exec(
            QStringLiteral("select CustCode, Company, Tel, MainContact from custom order by CustID"));
        QStringList rows;
        while (q.next())
            rows << QStringLiteral("%1|%2|%3|%4")
                        .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                             q.value(3).isNull() ? QStringLiteral("NULL") : q.value(3).toString());
        // MainContact, unmapped, is NULL, and Tel carries the phone numbers.
        QCOMPARE(rows, (QStringList{"K1|星河|010-1|NULL", "K2|远山|020-2|NULL"}));
        QCOMPARE(stored(QStringLiteral("CustCode")), QStringLiteral("编号"));

        // Next time the corrections are proposed again.
        ws->prompter.nextFile(path);
        // Reopening proposes the saved corrections, because their headers are still in the sheet.
        ws->onModal([this](QDialog& d) {
            QCOMPARE(stored(QStringLiteral("CustCode")), QStringLiteral("编号"));
            QCOMPARE(stored(QStringLiteral("Tel")), QStringLiteral("电话"));
            d.reject();
        });
        QVERIFY(mw->runCommand(QStringLiteral("Menu_ImportCust")));
    }

    // A mapped header the sheet lacks is refused before anything is written; "开始(&S)" stays enabled.
    void missingHeaderRefused() {
        const QString path = csv("编号\nK1\n");
        // Every customer mapping is blanked, so the proposal for the one-column sheet goes by
        // position.
        db().execute(QStringLiteral("update T_Import set F_Field=' ' where TableName='custom'"));
        ws->prompter.nextFile(path);
        ws->onModal([this](QDialog& d) {
            // Company is pointed at 公司 only once the dialog is open; the expected refusal names
            // 公司, which the sheet lacks, and Start stays enabled for another try.
            db().execute(QStringLiteral("update T_Import set F_Field='公司' where S_Field='Company'"));
            ws->prompter.expect(QStringLiteral("Excel 中没有列“公司”（公司名称），请改正字段映射。"));
            auto* start = d.findChild<QPushButton*>(QStringLiteral("Btn_Start"));
            start->click();
            QVERIFY(start->isEnabled());
            d.reject();
        });
        QVERIFY(mw->runCommand(QStringLiteral("Menu_ImportCust")));
        QCOMPARE(db().scalar(QStringLiteral("select count(*) from custom")).toInt(), 0);
    }

    // A header row only: 0 records, 0 imported and 0 failed; a file that is no workbook is refused.
    void emptyAndUnreadableSheets() {
        // A header-only sheet through the products command: the label counts 0 records and Start
        // reports 0 imported and 0 failed.
        ws->prompter.nextFile(csv("编号,公司\n"));
        ws->onModal([this](QDialog& d) {
            QCOMPARE(d.findChild<QLabel*>(QStringLiteral("Label_Count"))->text(),
                     QStringLiteral("Excel中共有 0 条记录"));
            ws->prompter.expect(QStringLiteral("导入数据完成,导入成功 0 条,导入失败 0 条"));
            d.findChild<QPushButton*>(QStringLiteral("Btn_Start"))->click();
            d.reject();
        });
        QVERIFY(mw->runCommand(QStringLiteral("Menu_ImportProducts")));

        const QString bad = dir.filePath(QStringLiteral("x.bin"));
        QFile f(bad);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The length is passed so that all eleven bytes, the embedded zero included, are written.
        f.write(QByteArray("\x01\x02\x03\x00garbage", 11));
        f.close();
        ws->prompter.nextFile(bad);
        // No dialog handler is registered here; only a message captioned 提示 is expected, and the
        // command still returns true.
        ws->prompter.expectCaption(QStringLiteral("提示"));
        QVERIFY(mw->runCommand(QStringLiteral("Menu_ImportCust")));
    }
};

QTEST_MAIN(TestImportWindow)
#include "tst_importwindow.moc"
