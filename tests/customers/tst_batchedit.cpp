/*
 * Tests the batch edit dialog behind the "BatchEdit" command on the customer workbench. Tests
 * insert the five customers of kCodes (or 620 generated ones), log in, open the workbench and
 * select rows on its Grid_Cust grid. They then work the modal dialog: pick a field in Combo_Field,
 * type in Combo_content and press Btn_OK. Results are read back through this test's connection and
 * through a second workstation's. A trigger makes the server refuse one customer's update so that
 * rollback can be seen. Message boxes are checked against the prompter's queued expectations in
 * the order they were set.
 */
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>
#include <memory>

#include "BatchEdit.h"
#include "CustomerSearchCommands.h"
#include "DBGrid.h"
#include "Frm_Custom.h"
#include "Frm_Main.h"
#include "RecordCommands.h"
#include "WidgetAccess.h"
#include "WindowTest.h"
#include "WorkbenchCommands.h"

using namespace qv;
using test::child;
using test::click;
using test::textOf;
using test::type;

namespace {

const QString kOwner = QStringLiteral("王五");
const QString kOther = QStringLiteral("李四");
// kNotice is the caption expected with successful writes, and the empty-content warning. Refusals
// by the server are expected under a different caption, given at each call.
const QString kNotice = QStringLiteral("提醒");
const QString kDone = QStringLiteral("批量修改成功!");
const QString kFailed = QStringLiteral("批量修改数据出错!请与软件开发商联系");

// Customer codes with letters, in CustID order.
const QStringList kCodes{"KH0001", "ab-2", "KH0003", "x4", "KH0005"};

// setCurrentIndex does not emit activated, which Qt sends only for user choices, so it is emitted
// here by hand. That makes the dialog react as if the user had picked the field. QVERIFY2 names
// the missing caption if findText finds nothing.
void choose(QDialog& d, const QString& field) {
    auto* combo = child<QComboBox>(d, "Combo_Field");
    const int i = combo->findText(field);
    QVERIFY2(i >= 0, qPrintable(field));
    combo->setCurrentIndex(i);
    emit combo->activated(i);
}

// Lists every entry in order. This lets the field list be compared whole with batchedit::fields()
// and the content list be searched.
QStringList items(QComboBox* c) {
    QStringList out;
    for (int i = 0; i < c->count(); ++i) out << c->itemText(i);
    return out;
}

}  // namespace

class TestBatchEdit : public test::WindowTest {
    Q_OBJECT
    std::unique_ptr<Frm_Main> mw;

    Database& db() { return ws->db(); }
    Dataset& customers() { return *ws->data->Qry_Cust; }

    // Each code is also stored as the Company, and every City starts as 'old'. refusals relies on
    // Company=CustCode holding for every row afterwards.
    void addCustomers(const QString& owner = kOwner) {
        for (const QString& code : kCodes)
            db().execute("insert into custom (CustCode, Company, F_User, City) values (:c, :c, :u, 'old')",
                         {{"c", code}, {"u", owner}});
    }
    // The City of every customer, in CustID order, as another workstation reads it.
    QStringList cities(Database& on) {
        QStringList out;
        QSqlQuery q = on.exec("select City from custom order by CustID");
        while (q.next()) out << q.value(0).toString();
        return out;
    }
    // The result of runCommand is ignored; callers check instead that findChild found the
    // workbench window.
    Frm_Custom* openWorkbench() {
        mw->runCommand(Frm_Main::kWorkbench);
        return mw->findChild<Frm_Custom*>();
    }
    // Makes the server refuse every change of this customer.
    void refuseUpdatesOf(const QString& code) {
        if (db().isSqlite()) {
            db().execute(
                QStringLiteral("create trigger refuse_cust before update on custom when old.CustCode='%1' "
                               "begin select raise(abort, 'refused'); end")
                    .arg(code));
        } else {
            db().execute(
                QStringLiteral("create function refuse_cust() returns trigger language plpgsql as $$ "
                               "begin if old.CustCode='%1' then raise exception 'refused'; end if; "
                               "return new; end $$")
                    .arg(code));
            db().execute(
                "create trigger refuse_cust before update on custom for each row execute function "
                "refuse_cust()");
        }
    }
    void run(test::Workstation::Driver driver) {
        ws->onModal(std::move(driver));
        QVERIFY(mw->runCommand(QStringLiteral("BatchEdit")));
    }

    void setUp() override {
        mw = std::make_unique<Frm_Main>(*ws->ctx);
        installWorkbenchCommands(*ws->ctx, *mw);
        installRecordCommands(*ws->ctx, *mw);
        installCustomerSearchCommands(*ws->ctx, *mw);
        mw->reminderTimer()->stop();
    }
    void tearDown() override { mw.reset(); }

private slots:
    void initTestCase() { QGuiApplication::setQuitOnLastWindowClosed(false); }

    // Three selected rows are changed in one transaction, or none of them when the server refuses the
    // third; the message comes once the outcome is settled, the list's current row never moves, and
    // the list shows the new values when the dialog closes, the same customer current.
    void selectedRows_data() {
        QTest::addColumn<bool>("refuseThird");
        QTest::newRow("committed") << false;
        QTest::newRow("third refused") << true;
    }
    void selectedRows() {
        QFETCH(bool, refuseThird);
        addCustomers();
        ws->loginAsAdmin();
        QVERIFY(openWorkbench());
        if (refuseThird) refuseUpdatesOf("x4");
        // Row 1 is not among the selected rows. It is set again after selectRows, so it is current
        // when the dialog opens whatever the selection did to it.
        customers().setCurrentRow(1);
        child<DBGrid>(*mw, "Grid_Cust")->selectRows({0, 2, 3});
        customers().setCurrentRow(1);
        const auto other = ws->another();
        const QStringList before = cities(other->db());
        // Selected rows 0, 2 and 3 get the new city, while rows 1 and 4 keep 'old'. With
        // refuseThird, x4 is row 3, the third selected row, so all three changes are undone.
        const QStringList after{"杭州", "old", "杭州", "杭州", "old"};
        int movedTo = -1;
        ws->prompter.expect(refuseThird ? kFailed : kDone, QMessageBox::Ok,
                            refuseThird ? QStringLiteral("询问") : kNotice);
        // Runs while the message box is shown. It proves the transaction has already ended, the
        // other connection already sees the final cities, and the current row has not moved, all
        // before the user acknowledges the message.
        ws->prompter.onShow([&](const auto&) {
            QVERIFY(!db().inTransaction());
            QCOMPARE(cities(other->db()), refuseThird ? before : after);
            movedTo = customers().currentRow();
        });
        run([&](QDialog& d) {
            QCOMPARE(child<QLabel>(d, "Lbl")->text(), QStringLiteral("当前选中的记录数为: 3"));
            choose(d, QStringLiteral("城市"));
            type(d, "Combo_content", QStringLiteral("杭州"));
            // OK writes but leaves the dialog open, and Btn_Quit is what closes it.
            click(d, "Btn_OK");
            QVERIFY(d.isVisible());  // the dialog stays open
            click(d, "Btn_Quit");
        });
        QVERIFY_PROMPTS(ws->prompter);
        QCOMPARE(movedTo, 1);
        QCOMPARE(cities(db()), refuseThird ? before : after);
        // After the dialog closes, the list still has ab-2 current and row 0 shows the stored
        // city. This shows the list was reloaded without moving the current row.
        QCOMPARE(customers().text("CustCode"), kCodes[1]);
        QCOMPARE(customers().value(0, "City").toString(),
                 refuseThird ? QStringLiteral("old") : QStringLiteral("杭州"));
    }

    // A batch larger than one statement's list of codes is still one transaction: a refusal of its
    // last row undoes the rows written before.
    void largeBatchIsOneTransaction() {
        QStringList codes;
        // The codes run from KH0000 to KH0619, the number padded to four digits with zeros.
        for (int i = 0; i < 620; ++i) codes << QStringLiteral("KH%1").arg(i, 4, 10, QLatin1Char('0'));
        for (const QString& code : codes)
            db().execute("insert into custom (CustCode, City) values (:c, 'old')", {{"c", code}});
        ws->loginAsAdmin();
        QVERIFY(openWorkbench());
        // Making the last row current brings every row into the list, so that selectRows(all)
        // covers all 620.
        customers().setCurrentRow(int(codes.size()) - 1);  // the list holds every row
        QList<int> all;
        for (int r = 0; r < codes.size(); ++r) all << r;
        child<DBGrid>(*mw, "Grid_Cust")->selectRows(all);
        // The trigger is added after the workbench opens and refuses KH0619, the last row of the
        // batch.
        refuseUpdatesOf(codes.last());
        ws->prompter.expect(kFailed, QMessageBox::Ok, QStringLiteral("询问"));
        run([&](QDialog& d) {
            QCOMPARE(child<QLabel>(d, "Lbl")->text(), QStringLiteral("当前选中的记录数为: 620"));
            choose(d, QStringLiteral("城市"));
            type(d, "Combo_content", QStringLiteral("杭州"));
            click(d, "Btn_OK");
            d.reject();
        });
        // All 620 cities still 'old' shows that the 619 rows written before the refusal were
        // rolled back as well.
        QCOMPARE(db().scalar("select count(*) from custom where City='old'").toInt(), codes.size());
    }

    // Without a selection the current customer alone is changed.
    void currentCustomerOnly() {
        addCustomers();
        ws->loginAsAdmin();
        QVERIFY(openWorkbench());
        customers().setCurrentRow(3);
        // With the selection cleared, the label shows 0, yet row 3 (x4) is the one changed.
        child<DBGrid>(*mw, "Grid_Cust")->selectRows({});
        ws->prompter.expect(kDone, QMessageBox::Ok, kNotice);
        run([&](QDialog& d) {
            QCOMPARE(child<QLabel>(d, "Lbl")->text(), QStringLiteral("当前选中的记录数为: 0"));
            choose(d, QStringLiteral("城市"));
            type(d, "Combo_content", QStringLiteral("宁波"));
            click(d, "Btn_OK");
            d.reject();
        });
        QCOMPARE(cities(db()), (QStringList{"old", "old", "old", "宁波", "old"}));
    }

    // Refusals name what is missing and give the focus to its box; nothing is written. A column name
    // that is not a column of the customer table never reaches a statement.
    void refusals() {
        addCustomers();
        ws->loginAsAdmin();
        QVERIFY(openWorkbench());
        db().execute(
            "update T_FieldShow set Field='City=''x'', Company' where TableName='Custom' and Name='城市'");
        ws->prompter.expect(QStringLiteral("内容不能为空!"), QMessageBox::Ok, kNotice);
        ws->prompter.expect(kFailed, QMessageBox::Ok, QStringLiteral("询问"));
        run([&](QDialog& d) {
            choose(d, QStringLiteral("城市"));
            // Blank content triggers the empty-content warning first, and focus goes to the
            // content box.
            type(d, "Combo_content", QStringLiteral("  "));
            click(d, "Btn_OK");
            auto* content = child<QComboBox>(d, "Combo_content");
            // An editable combo box passes focus to its inner line edit, so either widget counts.
            QVERIFY(d.focusWidget() == content || d.focusWidget() == content->lineEdit());
            type(d, "Combo_content", QStringLiteral("y"));
            click(d, "Btn_OK");
            d.reject();
        });
        QCOMPARE(cities(db()), QStringList(kCodes.size(), QStringLiteral("old")));
        QCOMPARE(db().scalar("select count(*) from custom where Company=CustCode").toInt(), kCodes.size());
    }

    // The content box each field prepares, with and without right 91.
    void contentBox_data() {
        QTest::addColumn<bool>("seesAll");
        QTest::newRow("right 91") << true;
        QTest::newRow("without right 91") << false;
    }
    void contentBox() {
        QFETCH(bool, seesAll);
        // The province is stored with spaces around it, and the content list must show it trimmed.
        db().execute("insert into Dict_Province (name) values (' 测试省 ')");
        db().execute("insert into Dict_Country (name) values ('测试国')");
        db().execute("insert into Dict_Type (name) values ('测试类型')");
        db().execute("insert into Dict_CustFrom (name) values ('测试来源')");
        addCustomers(kOwner);
        // With right 91 the operator list is open to choose from; without it the box is disabled
        // and holds the user's own name.
        if (seesAll)
            ws->loginAs(kOwner, 0, {5, 6, 91});
        else
            ws->loginAs(kOwner, 1, {5, 6});
        QVERIFY(openWorkbench());
        run([&](QDialog& d) {
            QCOMPARE(d.windowTitle(), QStringLiteral("批量修改"));
            auto* field = child<QComboBox>(d, "Combo_Field");
            QCOMPARE(items(field), batchedit::fields());
            QCOMPARE(field->currentText(), QStringLiteral("客户分类"));
            auto* content = child<QComboBox>(d, "Combo_content");
            auto* dots = child<QToolButton>(d, "Btn_Category");
            QVERIFY(dots->isHidden());
            QVERIFY(content->isEnabled() && content->currentText().isEmpty());

            choose(d, QStringLiteral("操作员"));
            QVERIFY(dots->isHidden());
            if (seesAll) {
                QVERIFY(content->isEnabled());
                QVERIFY(items(content).contains(QStringLiteral("admin"), Qt::CaseInsensitive));
            } else {
                QVERIFY(!content->isEnabled());
                QCOMPARE(content->currentText(), kOwner);
            }
            // For each list field, the content box must be enabled, the category button hidden,
            // the seeded entry present and nothing preselected.
            const std::pair<const char*, const char*> lists[] = {
                {"客户类型", "测试类型"}, {"国家", "测试国"}, {"省份", "测试省"}, {"客户来源", "测试来源"}};
            for (const auto& [caption, value] : lists) {
                choose(d, QString::fromUtf8(caption));
                QVERIFY(content->isEnabled());
                QVERIFY(dots->isHidden());
                QVERIFY2(items(content).contains(QString::fromUtf8(value)), caption);
                QVERIFY(content->currentText().isEmpty());
            }
            choose(d, QStringLiteral("城市"));
            // City is free text: editable and with no entries.
            QVERIFY(content->isEnabled() && content->isEditable() && content->count() == 0);
            choose(d, QStringLiteral("客户分类"));
            QVERIFY(!dots->isHidden());
            QVERIFY(content->isEnabled() && content->isEditable());
            d.reject();
        });
    }

    // The category button fills the content box with the picked category's code, which is stored.
    void categoryPicked() {
        // Category 0102 is a child of 01. The loop finds the node whose text starts with its code
        // and keeps the last match.
        db().execute("insert into Dict_Cust_Category (Code, Name) values ('01', '华东'), ('0102', '上海')");
        addCustomers();
        ws->loginAsAdmin();
        QVERIFY(openWorkbench());
        customers().setCurrentRow(0);
        ws->prompter.expect(kDone, QMessageBox::Ok, kNotice);
        run([&](QDialog& d) {
            // This inner handler is set before Btn_Category is clicked, so it is in place when the
            // category picker opens modally inside the batch dialog.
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
            choose(d, QStringLiteral("客户分类"));
            click(d, "Btn_Category");
            QCOMPARE(textOf(d, "Combo_content"), QStringLiteral("0102"));
            click(d, "Btn_OK");
            d.reject();
        });
        QCOMPARE(db().scalar("select Category from custom where CustCode='KH0001'").toString(),
                 QStringLiteral("0102"));
    }
};

QTEST_MAIN(TestBatchEdit)
#include "tst_batchedit.moc"
