#include <QLineEdit>
#include <QSqlQuery>
#include <QTableView>
#include <QToolButton>
#include <QtTest>
#include <memory>

#include "DBGrid.h"
#include "Dataset.h"
#include "Frm_AddSale.h"
#include "Frm_Data.h"
#include "Frm_Main.h"
#include "Frm_SelectGoods.h"
#include "GridModel.h"
#include "Money.h"
#include "SaleBillStates.h"
#include "SaleEntry.h"
#include "SalesCommands.h"
#include "WidgetAccess.h"
#include "WindowTest.h"

using namespace qv;
using namespace qv::salestate;
using test::child;
using test::click;
using test::textOf;
using test::type;
using test::Workstation;

namespace {

const QString kDay = QStringLiteral("FH20240315");
const QString kNumberTaken = QStringLiteral("单据编号有重复，程序将自动生成新的编号!");
const QString kSaveFailed = QStringLiteral("数据出错,单据不能保存!");
const QString kAskDelete = QStringLiteral("你确定要删除这条单据吗？");

}  // namespace

class TestSaleEditor : public test::WindowTest {
    Q_OBJECT
    std::unique_ptr<Frm_Main> mw;

    Database& db() { return ws->db(); }
    int count(const QString& sql, const Params& p = {}) { return db().scalar(sql, p).toInt(); }
    static void seed(Workstation& w) {
        Database& d = w.db();
        d.execute(QStringLiteral("insert into custom (CustCode, Company) values ('KH0001', '星河贸易')"));
        const char* products[][4] = {{"SP0001", "螺栓", "M8", "10"},
                                     {"SP0002", "螺母", "M8", "2.5"},
                                     {"SP0003", "垫圈", "M10", "0.5"}};
        for (const auto& p : products)
            d.execute(
                QStringLiteral("insert into T_Products (Product_Code, Product, Product_Specific, "
                               "Unit_Name, SalePrice) values (:c, :n, :s, '个', :p)"),
                {{"c", p[0]}, {"n", QString::fromUtf8(p[1])}, {"s", p[2]}, {"p", QString(p[3]).toDouble()}});
        w.data->OpenQuery(*w.data->Qry_Cust, QStringLiteral("select * from custom"));
        openBills(w);
    }
    static void openBills(Workstation& w) {
        w.data->OpenQuery(*w.data->Qry_Sale,
                          QStringLiteral("Select * From T_sale where custcode=:code order by BillCode"),
                          {{"code", "KH0001"}});
    }
    void storeBill(const QString& code, const QString& note = QString()) {
        db().execute(QStringLiteral("insert into T_sale (BillCode, CustCode, Custname, Note, people) "
                                    "values (:b, 'KH0001', '星河贸易', :n, '张三')"),
                     {{"b", code}, {"n", note}});
        db().execute(
            QStringLiteral("insert into T_SaleDetail (BillCode, Product_Code, Product, SalePrice, "
                           "Number, DisCount, CustCode) values (:b, 'SP0001', '螺栓', 10, 1, 1, 'KH0001')"),
            {{"b", code}});
    }
    // Picks the products in the goods picker that "增行&L" opens, then closes it.
    void pickWith(Frm_AddSale& e, const QStringList& codes, Workstation* w = nullptr) {
        (w ? w : ws.get())->onModal([codes](QDialog& d) {
            auto& picker = static_cast<Frm_SelectGoods&>(d);
            for (const QString& code : codes) {
                QVERIFY2(picker.list().locate(QStringLiteral("Product_Code"), code), qPrintable(code));
                click(d, "Btn_Select");
            }
            click(d, "Btn_Close");
        });
        click(e, "Btn_AddLine");
    }
    // Types a value into a cell of the line grid, as the operator's editor stores it.
    static bool setCell(Frm_AddSale& e, int row, const char* field, const QVariant& value) {
        GridModel* m = e.grid()->gridModel();
        const int col = m->columnOf(QLatin1String(field));
        if (col < 0) return false;
        return m->setData(m->index(row, col), value, Qt::EditRole);
    }
    static QString cell(Frm_AddSale& e, int row, const char* field) {
        return e.grid()->cellText(row, e.grid()->columnOf(QLatin1String(field)));
    }
    QStringList storedLines() {
        QSqlQuery q =
            db().exec(QStringLiteral("select BillCode, Product_Code, SaleMoney, TCMoney from T_SaleDetail "
                                     "order by BillCode, Product_Code, SaleDetailID"));
        QStringList out;
        while (q.next())
            out << QStringList{q.value(0).toString(), q.value(1).toString(),
                               Money::fromVariant(q.value(2)).toString(),
                               Money::fromVariant(q.value(3)).toString()}
                       .join(u' ');
        return out;
    }

    void setUp() override {
        mw = std::make_unique<Frm_Main>(*ws->ctx);
        installSalesCommands(*ws->ctx, *mw, {});
        ws->loginAsAdmin();
        mw->reminderTimer()->stop();
        seed(*ws);
    }
    void tearDown() override { mw.reset(); }

private slots:
    void initTestCase() { QGuiApplication::setQuitOnLastWindowClosed(false); }

    // Every state change, and the commands enabled after it, as one table.
    void commandsFollowTheState() {
        storeBill(kDay + "0001");
        storeBill(kDay + "0002");
        openBills(*ws);
        const Commands browse = Add | Edit | Delete | Prior | Next | Print | Setup | Close;
        const Commands editing = Save | Cancel | AddLine | DelLine | Print | Setup | Close;
        struct Step {
            const char* what;
            std::function<void(Frm_AddSale&)> act;
            State state;
            Commands enabled;
        };
        const Step newSteps[] = {
            {"opened for a new bill", [](Frm_AddSale&) {}, State::NewPrepared,
             Add | Delete | Prior | Next | Print | Setup | Close},
            {"新增&A", [](Frm_AddSale& e) { click(e, "Btn_Add"); }, State::Editing, editing},
            {"取消&C", [](Frm_AddSale& e) { click(e, "Btn_Cancel"); }, State::Shown, browse},
            {"新增&A again", [](Frm_AddSale& e) { click(e, "Btn_Add"); }, State::Editing, editing},
            {"保存&S", [](Frm_AddSale& e) { click(e, "Btn_Save"); }, State::Shown, browse},
            {"编辑&E", [](Frm_AddSale& e) { click(e, "Btn_Edit"); }, State::Editing, editing},
            {"保存&S an edit", [](Frm_AddSale& e) { click(e, "Btn_Save"); }, State::Shown, browse},
        };
        {
            Frm_AddSale e(*ws->ctx, Frm_AddSale::Mode::New);
            for (const Step& s : newSteps) {
                s.act(e);
                QCOMPARE(int(e.state()), int(s.state));
                QVERIFY2(e.enabledCommands() == s.enabled, s.what);
                QCOMPARE(
                    child<QTableView>(*e.grid(), "view")->editTriggers() != QAbstractItemView::NoEditTriggers,
                    s.state == State::Editing);
            }
        }
        ws->data->Qry_Sale->first();
        const Step existingSteps[] = {
            {"opened on a bill", [](Frm_AddSale&) {}, State::ShownOnOpening,
             Edit | Delete | Prior | Next | Print | Setup | Close},
            {"前单&H on the first bill", [](Frm_AddSale& e) { click(e, "Btn_Prior"); }, State::ShownOnOpening,
             Edit | Delete | Next | Print | Setup | Close},
            {"编辑&E", [](Frm_AddSale& e) { click(e, "Btn_Edit"); }, State::Editing, editing},
            {"取消&C", [](Frm_AddSale& e) { click(e, "Btn_Cancel"); }, State::Shown, browse},
        };
        Frm_AddSale e(*ws->ctx, Frm_AddSale::Mode::Existing);
        for (const Step& s : existingSteps) {
            s.act(e);
            QCOMPARE(int(e.state()), int(s.state));
            QVERIFY2(e.enabledCommands() == s.enabled, s.what);
        }
        // Without the print rights the two print buttons stay off in every state.
        ws->loginAs(QStringLiteral("Admin"), 0, {17, 18, 19});
        Frm_AddSale limited(*ws->ctx, Frm_AddSale::Mode::New);
        QCOMPARE(limited.enabledCommands(), Add | Delete | Prior | Next | Close);
    }

    // A new bill of picked products: numbered from the clock, each line with the product's price,
    // quantity 0 and discount 1, amounts following the typing; saving stores header and lines with
    // amounts and commissions, and the catalogue stays as it was.
    void newBillSaved() {
        storeBill(kDay + "0009");
        db().execute(QStringLiteral(
            "insert into T_PeopleTC (people, GoodsCode, GoodsTC) values ('张三', 'SP0001', '2.5%')"));
        const int products = count(QStringLiteral("select count(*) from T_Products"));
        Frm_AddSale e(*ws->ctx, Frm_AddSale::Mode::New);
        QCOMPARE(e.windowTitle(), QStringLiteral("新增销售单"));
        QCOMPARE(textOf(e, "Edit_BillCode"), kDay + "0010");
        QCOMPARE(textOf(e, "Combo_Cust"), QStringLiteral("星河贸易"));
        QCOMPARE(textOf(e, "Edit_User"), QStringLiteral("Admin"));
        click(e, "Btn_Add");
        pickWith(e, {"SP0001", "SP0002", "SP0003"});
        QCOMPARE(e.lines().rowCount(), 3);
        QCOMPARE(count(QStringLiteral("select count(*) from T_Products")), products);
        QCOMPARE(e.lines().value(0, QStringLiteral("Number")).toDouble(), 0.0);
        QCOMPARE(e.lines().value(0, QStringLiteral("DisCount")).toDouble(), 1.0);
        QVERIFY(setCell(e, 0, "Number", 3));
        QVERIFY(setCell(e, 0, "DisCount", 0.5));
        QCOMPARE(Money::fromVariant(e.lines().value(0, QStringLiteral("CMoney"))).toString(),
                 QStringLiteral("15.0000"));
        QVERIFY(setCell(e, 1, "Number", 4));
        // Line 3 keeps quantity 0.
        child<QComboBox>(e, "Combo_People")->setEditText(QStringLiteral("张三"));
        type(e, "Edit_Note", QStringLiteral("first"));
        click(e, "Btn_Save");
        QCOMPARE(int(e.state()), int(State::Shown));
        QCOMPARE(count(QStringLiteral("select count(*) from T_sale where BillCode=:b and Note='first' and "
                                      "people='张三' and CustCode='KH0001' and F_User='Admin'"),
                       {{"b", kDay + "0010"}}),
                 1);
        QCOMPARE(storedLines(),
                 QStringList({kDay + "0009 SP0001 0.0000 0.0000", kDay + "0010 SP0001 15.0000 0.7500",
                              kDay + "0010 SP0002 10.0000 0.0000", kDay + "0010 SP0003 0.0000 0.0000"}));
        // Ready for the next bill, and the saved bill is the list's current one.
        QCOMPARE(textOf(e, "Edit_Note"), QString());
        QCOMPARE(ws->data->Qry_Sale->text(QStringLiteral("BillCode")), kDay + "0010");
    }

    // "编辑&E" reads the stored bill again: the emptied remark does not overwrite the stored one. The
    // edit is stored with every commission computed again for the salesman now on the bill.
    void editReloadsAndRecomputes() {
        db().execute(QStringLiteral(
            "insert into T_PeopleTC (people, GoodsCode, GoodsTC) values ('李四', 'SP0001', '5%')"));
        storeBill(kDay + "0001", QStringLiteral("kept"));
        openBills(*ws);
        Frm_AddSale e(*ws->ctx, Frm_AddSale::Mode::Existing);
        QCOMPARE(e.windowTitle(), QStringLiteral("编辑销售单"));
        QCOMPARE(textOf(e, "Edit_Note"), QStringLiteral("kept"));
        child<QLineEdit>(e, "Edit_Note")->clear();
        click(e, "Btn_Edit");
        QCOMPARE(textOf(e, "Edit_Note"), QStringLiteral("kept"));
        child<QComboBox>(e, "Combo_People")->setEditText(QStringLiteral("李四"));
        QVERIFY(setCell(e, 0, "Number", 4));
        click(e, "Btn_Save");
        QCOMPARE(storedLines(), QStringList{kDay + "0001 SP0001 40.0000 2.0000"});
        QCOMPARE(count(QStringLiteral("select count(*) from T_sale where Note='kept' and people='李四'")), 1);
        QCOMPARE(count(QStringLiteral("select count(*) from T_sale")), 1);
    }

    // A bill another workstation deleted while it was edited here is not reported as saved, and its
    // lines do not come back without it.
    void editOfBillDeletedMeanwhileFails() {
        storeBill(kDay + "0001");
        openBills(*ws);
        Frm_AddSale e(*ws->ctx, Frm_AddSale::Mode::Existing);
        click(e, "Btn_Edit");
        pickWith(e, {"SP0002"});
        ws->another()->db().execute(QStringLiteral("delete from T_sale"));
        ws->another()->db().execute(QStringLiteral("delete from T_SaleDetail"));
        ws->prompter.expect(kSaveFailed, QMessageBox::Ok);
        click(e, "Btn_Save");
        QVERIFY_WORKSTATION(*ws);
        QCOMPARE(count(QStringLiteral("select count(*) from T_sale")), 0);
        QCOMPARE(count(QStringLiteral("select count(*) from T_SaleDetail")), 0);
    }

    // A product already stored on the bill asks before it is added again; one picked twice before
    // saving does not (it left the picker's list after the first pick).
    void duplicateProductAsksOnlyWhenStored() {
        storeBill(kDay + "0001");
        openBills(*ws);
        Frm_AddSale e(*ws->ctx, Frm_AddSale::Mode::Existing);
        click(e, "Btn_Edit");
        ws->prompter.expect(QStringLiteral("SP0001已经添加，还要添加吗？"), QMessageBox::No,
                            QStringLiteral("询问"));
        ws->onModal([](QDialog& d) {
            auto& picker = static_cast<Frm_SelectGoods&>(d);
            QVERIFY(picker.list().locate(QStringLiteral("Product_Code"), QStringLiteral("SP0001")));
            click(d, "Btn_Select");
            // Declined: the product stays on the list.
            QVERIFY(picker.list().locate(QStringLiteral("Product_Code"), QStringLiteral("SP0001")));
            QVERIFY(picker.list().locate(QStringLiteral("Product_Code"), QStringLiteral("SP0002")));
            click(d, "Btn_Select");
            QVERIFY(!picker.list().locate(QStringLiteral("Product_Code"), QStringLiteral("SP0002")));
            click(d, "Btn_Close");
        });
        click(e, "Btn_AddLine");
        QVERIFY_WORKSTATION(*ws);
        pickWith(e, {"SP0002"});
        QCOMPARE(e.lines().rowCount(), 3);
        click(e, "Btn_Save");
        QCOMPARE(count(QStringLiteral("select count(*) from T_SaleDetail where Product_Code='SP0002'")), 2);
        QCOMPARE(count(QStringLiteral("select count(*) from T_SaleDetail where Product_Code='SP0001'")), 1);
    }

    // "取消&C" drops the lines and writes nothing; afterwards "编辑&E" and "删除&D" leave the bills of
    // the list alone, as the window shows no bill of it.
    void cancelWritesNothing() {
        storeBill(kDay + "0001");
        openBills(*ws);
        Frm_AddSale e(*ws->ctx, Frm_AddSale::Mode::New);
        // In the first state "删除&D" deletes nothing.
        click(e, "Btn_Del");
        click(e, "Btn_Add");
        pickWith(e, {"SP0002", "SP0003"});
        QCOMPARE(e.lines().rowCount(), 2);
        click(e, "Btn_Cancel");
        QCOMPARE(e.lines().rowCount(), 0);
        QCOMPARE(textOf(e, "Edit_BillCode"), kDay + "0002");
        click(e, "Btn_Edit");
        QCOMPARE(int(e.state()), int(State::Shown));
        click(e, "Btn_Del");
        QCOMPARE(count(QStringLiteral("select count(*) from T_sale")), 1);
        QCOMPARE(storedLines(), QStringList{kDay + "0001 SP0001 0.0000 0.0000"});
    }

    // A line the server refuses rolls back header and lines, with the one message; the window
    // returns to browsing.
    void failingLineRollsBack() {
        if (db().isSqlite()) {
            db().execute(
                QStringLiteral("create trigger refuse_fail before insert on T_SaleDetail "
                               "when new.Product_Code='SP0003' begin select raise(abort, 'refused'); end"));
        } else {
            db().execute(
                QStringLiteral("create function refuse_fail() returns trigger language plpgsql as $$ "
                               "begin if new.Product_Code='SP0003' then raise exception 'refused'; end if; "
                               "return new; end $$"));
            db().execute(
                QStringLiteral("create trigger refuse_fail before insert on T_SaleDetail "
                               "for each row execute function refuse_fail()"));
        }
        Frm_AddSale e(*ws->ctx, Frm_AddSale::Mode::New);
        click(e, "Btn_Add");
        pickWith(e, {"SP0001", "SP0003"});
        ws->prompter.expect(kSaveFailed, QMessageBox::Ok);
        click(e, "Btn_Save");
        QVERIFY_WORKSTATION(*ws);
        QCOMPARE(count(QStringLiteral("select count(*) from T_sale")), 0);
        QCOMPARE(count(QStringLiteral("select count(*) from T_SaleDetail")), 0);
        QCOMPARE(int(e.state()), int(State::Shown));
        QVERIFY(!db().inTransaction());
    }

    // Two workstations save new bills under the same number: the second is told, gets the next number
    // and stays editing; its lines are stored under the new number on the next save.
    void twoWorkstationsNeverShareANumber() {
        auto other = ws->another();
        other->loginAsAdmin();
        other->data->OpenQuery(*other->data->Qry_Cust, QStringLiteral("select * from custom"));
        openBills(*other);
        Frm_AddSale mine(*ws->ctx, Frm_AddSale::Mode::New);
        Frm_AddSale theirs(*other->ctx, Frm_AddSale::Mode::New);
        click(mine, "Btn_Add");
        click(theirs, "Btn_Add");
        QCOMPARE(textOf(mine, "Edit_BillCode"), kDay + "0001");
        QCOMPARE(textOf(theirs, "Edit_BillCode"), kDay + "0001");
        pickWith(mine, {"SP0001"});
        pickWith(theirs, {"SP0002", "SP0003"}, other.get());
        click(mine, "Btn_Save");
        other->prompter.expect(kNumberTaken, QMessageBox::Ok, QStringLiteral("提醒"));
        click(theirs, "Btn_Save");
        QVERIFY_WORKSTATION(*other);
        QCOMPARE(int(theirs.state()), int(State::Editing));
        QCOMPARE(textOf(theirs, "Edit_BillCode"), kDay + "0002");
        QCOMPARE(theirs.lines().rowCount(), 2);
        click(theirs, "Btn_Save");
        QCOMPARE(int(theirs.state()), int(State::Shown));
        QCOMPARE(storedLines(),
                 QStringList({kDay + "0001 SP0001 0.0000 0.0000", kDay + "0002 SP0002 0.0000 0.0000",
                              kDay + "0002 SP0003 0.0000 0.0000"}));
        QCOMPARE(count(QStringLiteral("select count(*) from T_sale")), 2);
    }

    // Paging stops at both ends, the button of that end disabling itself.
    void pagingAtBothEnds() {
        for (const char* n : {"0001", "0002", "0003"}) storeBill(kDay + n);
        openBills(*ws);
        Frm_AddSale e(*ws->ctx, Frm_AddSale::Mode::Existing);
        QCOMPARE(textOf(e, "Edit_BillCode"), kDay + "0001");
        click(e, "Btn_Prior");
        QVERIFY(!child<QToolButton>(e, "Btn_Prior")->isEnabled());
        QCOMPARE(textOf(e, "Edit_BillCode"), kDay + "0001");
        click(e, "Btn_Next");
        QVERIFY(child<QToolButton>(e, "Btn_Prior")->isEnabled());
        QCOMPARE(textOf(e, "Edit_BillCode"), kDay + "0002");
        click(e, "Btn_Next");
        QCOMPARE(textOf(e, "Edit_BillCode"), kDay + "0003");
        QCOMPARE(e.lines().rowCount(), 1);
        click(e, "Btn_Next");
        QVERIFY(!child<QToolButton>(e, "Btn_Next")->isEnabled());
        QCOMPARE(textOf(e, "Edit_BillCode"), kDay + "0003");
        click(e, "Btn_Prior");
        QCOMPARE(textOf(e, "Edit_BillCode"), kDay + "0002");
        QVERIFY(child<QToolButton>(e, "Btn_Next")->isEnabled());
    }

    // Deleting takes the bill with its lines and shows the next one; after the last, nothing is shown
    // and only a new bill can be started.
    void deleteShownBill() {
        storeBill(kDay + "0001");
        storeBill(kDay + "0002");
        openBills(*ws);
        Frm_AddSale e(*ws->ctx, Frm_AddSale::Mode::Existing);
        ws->prompter.expect(kAskDelete, QMessageBox::No, QStringLiteral("警告 "));
        click(e, "Btn_Del");
        QCOMPARE(count(QStringLiteral("select count(*) from T_sale")), 2);
        ws->prompter.expect(kAskDelete, QMessageBox::Yes, QStringLiteral("警告 "));
        click(e, "Btn_Del");
        QCOMPARE(storedLines(), QStringList{kDay + "0002 SP0001 0.0000 0.0000"});
        QCOMPARE(textOf(e, "Edit_BillCode"), kDay + "0002");
        ws->prompter.expect(kAskDelete, QMessageBox::Yes, QStringLiteral("警告 "));
        click(e, "Btn_Del");
        QCOMPARE(count(QStringLiteral("select count(*) from T_sale")), 0);
        QCOMPARE(int(e.state()), int(State::Empty));
        QCOMPARE(e.enabledCommands(), Add | Close);
        QCOMPARE(textOf(e, "Edit_BillCode"), QString());
        QCOMPARE(e.lines().rowCount(), 0);
        // A new bill is still possible, for the workbench's customer.
        click(e, "Btn_Add");
        pickWith(e, {"SP0002"});
        click(e, "Btn_Save");
        QCOMPARE(count(QStringLiteral("select count(*) from T_sale where CustCode='KH0001' and BillCode=:b"),
                       {{"b", kDay + "0001"}}),
                 1);
    }

    // The cells refuse what their columns cannot hold; Enter moves on, from the last column back
    // to the first.
    void cellsOfTheLineGrid() {
        Frm_AddSale e(*ws->ctx, Frm_AddSale::Mode::New);
        click(e, "Btn_Add");
        pickWith(e, {"SP0001"});
        QVERIFY(setCell(e, 0, "memo", QString(20, QLatin1Char('x'))));
        QVERIFY(!setCell(e, 0, "memo", QString(21, QLatin1Char('y'))));
        QCOMPARE(e.lines().value(0, QStringLiteral("memo")).toString(), QString(20, QLatin1Char('x')));
        QVERIFY(!setCell(e, 0, "Number", QStringLiteral("abc")));
        QVERIFY(setCell(e, 0, "Number", QStringLiteral("2.5")));
        QCOMPARE(cell(e, 0, "CMoney").toDouble(), 25.0);
        QTableView* view = e.grid()->view();
        const QVector<int> order = e.grid()->visualColumns();
        view->setCurrentIndex(view->model()->index(0, order.first()));
        QTest::keyClick(view, Qt::Key_Return);
        QCOMPARE(view->currentIndex().column(), order.at(1));
        view->setCurrentIndex(view->model()->index(0, order.last()));
        QTest::keyClick(view, Qt::Key_Return);
        QCOMPARE(view->currentIndex().column(), order.first());
        // The remark's editor takes no more than the column holds.
        const int memo = e.grid()->columnOf(QStringLiteral("memo"));
        QAbstractItemDelegate* delegate = view->itemDelegateForColumn(memo);
        QVERIFY(delegate);
        std::unique_ptr<QWidget> editor(
            delegate->createEditor(view->viewport(), {}, view->model()->index(0, memo)));
        auto* line = qobject_cast<QLineEdit*>(editor.get());
        QVERIFY(line);
        QTest::keyClicks(line, QString(21, QLatin1Char('z')));
        QCOMPARE(line->text().size(), 20);
        click(e, "Btn_Cancel");
    }

    // "保存&S" and "设置&S" share Alt+S: while a bill is edited it saves.
    void altSSavesWhileEditing() {
        Frm_AddSale e(*ws->ctx, Frm_AddSale::Mode::New);
        e.show();
        e.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&e));
        click(e, "Btn_Add");
        pickWith(e, {"SP0001"});
        QTest::keyClick(&e, Qt::Key_S, Qt::AltModifier);
        // A mnemonic presses its button with a short animation.
        QTRY_COMPARE(int(e.state()), int(State::Shown));
        QCOMPARE(count(QStringLiteral("select count(*) from T_SaleDetail")), 1);
    }

    // A given bill opens in the editor, found in the bill list or read for itself; an unknown number
    // opens nothing.
    void openGivenBill() {
        storeBill(kDay + "0001");
        storeBill(kDay + "0002");
        openBills(*ws);
        ws->data->Qry_Sale->first();
        for (const QString& code : {kDay + "0002", kDay + "0001"}) {
            ws->onModal([code](QDialog& d) {
                QCOMPARE(textOf(d, "Edit_BillCode"), code);
                click(d, "Btn_Close");
            });
            openSaleBill(*ws->ctx, *mw, code, nullptr);
            if (code.endsWith(QLatin1String("0002"))) ws->data->Qry_Sale->close();
        }
        openSaleBill(*ws->ctx, *mw, kDay + "0099", nullptr);
    }

    // The commands open the editor only when there is something to open it on.
    void commandsNeedRows() {
        ws->data->Qry_Cust->close();
        QVERIFY(mw->runCommand(QStringLiteral("Addsale")));
        QVERIFY(mw->runCommand(QStringLiteral("Editsale")));
        storeBill(kDay + "0001");
        openBills(*ws);
        ws->onModal([](QDialog& d) {
            QCOMPARE(d.objectName(), QStringLiteral("Frm_AddSale"));
            QCOMPARE(textOf(d, "Edit_BillCode"), kDay + "0001");
            click(d, "Btn_Close");
        });
        QVERIFY(mw->runCommand(QStringLiteral("Editsale")));
        // Closing puts the line list back behind the bill list, with nothing pending.
        Dataset& ls = *ws->data->Qry_SaleDetail;
        QCOMPARE(ls.master(), ws->data->Qry_Sale);
        QVERIFY(!ls.cachedUpdates());
        QCOMPARE(ls.rowCount(), 1);
        QVERIFY(ws->data->Custom);
    }
};

QTEST_MAIN(TestSaleEditor)
#include "tst_saleeditor.moc"
