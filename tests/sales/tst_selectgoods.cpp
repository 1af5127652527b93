/*
 * Checks the product picker: the filter statements it builds, its live filtering by the code, name
 * and model boxes and by the category tree, and how its bill and chooser modes hand products back.
 * setUp builds the main window with the sales commands, logs in, and stores four products and
 * three categories, so every slot starts from the same catalogue. statementRule tests
 * productfilter's statements on their own; the other slots drive a Frm_SelectGoods and read its
 * list dataset. The main window's AddProducts action decides whether the picker's add button is
 * enabled.
 */
#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTreeWidget>
#include <QtTest>
#include <memory>

#include "Dataset.h"
#include "Frm_Data.h"
#include "Frm_Main.h"
#include "Frm_SelectGoods.h"
#include "ProductFilter.h"
#include "SaleEntry.h"
#include "SalesCommands.h"
#include "WidgetAccess.h"
#include "WindowTest.h"

using namespace qv;
using test::child;
using test::click;

class TestSelectGoods : public test::WindowTest {
    Q_OBJECT
    std::unique_ptr<Frm_Main> mw;

    Database& db() { return ws->db(); }
    int count(const QString& sql) { return db().scalar(sql).toInt(); }
    // Fetches every row first and keeps the list's own order, so the expectations check order too:
    // the unfiltered list comes sorted by code, while filtered statements carry no order by
    // clause.
    static QStringList codes(Dataset& list) {
        list.fetchAll();
        QStringList out;
        for (int r = 0; r < list.rowCount(); ++r)
            out << list.value(r, QStringLiteral("Product_Code")).toString();
        return out;
    }
    // Types into a search box key by key, as the operator does: the list follows every key.
    static void typeKeys(QDialog& d, const char* box, const QString& text) {
        QLineEdit* e = child<QLineEdit>(d, box);
        // Cleared first so that text from an earlier step cannot prefix the new text; keyClicks
        // then sends one key at a time, so the list is filtered after each key.
        e->clear();
        QTest::keyClicks(e, text);
    }

    void setUp() override {
        mw = std::make_unique<Frm_Main>(*ws->ctx);
        installSalesCommands(*ws->ctx, *mw, {});
        ws->loginAsAdmin();
        mw->reminderTimer()->stop();
        // Each row holds code, name, model and category code; SP0003's category 0102 has no
        // dictionary entry but still falls under 01 by prefix.
        const char* rows[][4] = {{"SP0003", "Washer", "M10", "0102"},
                                 {"SP0001", "Bolt", "M8", "01"},
                                 {"SP0002", "Nut", "M8", "0101"},
                                 {"AB_1", "Bolt long", "M8x100", "02"}};
        for (const auto& r : rows)
            db().execute(
                QStringLiteral("insert into T_Products (Product_Code, Product, Product_Specific, GoodsType, "
                               "SalePrice) values (:c, :n, :s, :t, 1)"),
                {{"c", r[0]}, {"n", r[1]}, {"s", r[2]}, {"t", r[3]}});
        db().execute(QStringLiteral("insert into Dict_Product_Category (Code, Name) values ('01', '五金')"));
        // 0101 shows under 01 in the tree, as searchAndCategories expects.
        db().execute(
            QStringLiteral("insert into Dict_Product_Category (Code, Name) values ('0101', '螺母')"));
        db().execute(QStringLiteral("insert into Dict_Product_Category (Code, Name) values ('02', '其他')"));
    }
    void tearDown() override { mw.reset(); }
    // Slots whose names end in Rule, here statementRule, are marked as not needing a workstation.
    bool needsWorkstation(const char* fn) const override { return !QByteArray(fn).endsWith("Rule"); }

private slots:
    void initTestCase() { QGuiApplication::setQuitOnLastWindowClosed(false); }

    // The statements bind every typed text; "%" and "_" stay wildcards; taken products stay off.
    void statementRule() {
        productfilter::Statement s = productfilter::search({}, {}, {});
        // Empty boxes give the whole catalogue, ordered by code.
        QCOMPARE(s.sql, QStringLiteral("select * from T_Products order by Product_Code"));
        // The arguments are the code, name and model texts plus the ids of taken products; the
        // empty name box adds no clause.
        s = productfilter::search(QStringLiteral("SP'1"), {}, QStringLiteral("M_"), {7, 3});
        QCOMPARE(s.sql, QStringLiteral("select * from T_Products where (Product_Code like :code)AND"
                                       "(Product_Specific like :specific)AND(Product_ID not in (:h0, :h1))"));
        // The quote goes into the bound value, wrapped in %, and never into the SQL text.
        QCOMPARE(s.params.value("code").toString(), QStringLiteral("%SP'1%"));
        QCOMPARE(s.params.value("specific").toString(), QStringLiteral("%M_%"));
        // h0 binds 3 although 7 was passed first, so here the ids come out in ascending order.
        QCOMPARE(s.params.value("h0").toLongLong(), 3);
        s = productfilter::category(QStringLiteral("01"));
        QCOMPARE(s.sql, QStringLiteral("select * from T_Products where (GoodsType like :type escape '!')"));
        // A category matches as a code prefix, so 01 also takes 0101 and 0102.
        QCOMPARE(s.params.value("type").toString(), QStringLiteral("01%"));
        // An empty category falls back to the unfiltered search.
        QCOMPARE(productfilter::category({}).sql, productfilter::search({}, {}, {}).sql);
    }

    // Each key filters the list at once; the boxes combine; the tree filters by a category and its
    // sub-categories; "刷新(&R)" shows all again.
    void searchAndCategories() {
        Frm_SelectGoods picker(*ws->ctx, Frm_SelectGoods::Mode::Chooser);
        picker.load();
        QCOMPARE(picker.windowTitle(), QStringLiteral("请选择商品"));
        QCOMPARE(codes(picker.list()), QStringList({"AB_1", "SP0001", "SP0002", "SP0003"}));
        // Lower-case bol matches Bolt and Bolt long, so the name match ignores case here.
        typeKeys(picker, "Edit_Name", QStringLiteral("bol"));
        QCOMPARE(codes(picker.list()), QStringList({"SP0001", "AB_1"}));
        // The boxes combine: among the bol products, only AB_1's model M8x100 contains x1.
        typeKeys(picker, "Edit_Specific", QStringLiteral("x1"));
        QCOMPARE(codes(picker.list()), QStringList({"AB_1"}));
        child<QLineEdit>(picker, "Edit_Name")->clear();
        child<QLineEdit>(picker, "Edit_Specific")->clear();
        typeKeys(picker, "Edit_Code", QStringLiteral("P_0"));
        QCOMPARE(codes(picker.list()).size(), 3);  // "_" matches any character
        child<QLineEdit>(picker, "Edit_Code")->clear();

        QTreeWidget* tree = child<QTreeWidget>(picker, "TreeView1");
        QTreeWidgetItem* root = tree->topLevelItem(0);
        QVERIFY(root);
        QTreeWidgetItem* hardware = root->child(0);
        QCOMPARE(hardware->text(0), QStringLiteral("01-五金"));
        // 01 takes SP0001 (01) and, by prefix, SP0003 (0102) and SP0002 (0101).
        picker.categoryChosen(hardware);
        QCOMPARE(codes(picker.list()), QStringList({"SP0003", "SP0001", "SP0002"}));
        picker.categoryChosen(hardware->child(0));
        QCOMPARE(codes(picker.list()), QStringList({"SP0002"}));
        picker.categoryChosen(root);
        QCOMPARE(codes(picker.list()).size(), 4);
        // A sub-category is chosen first, so the refresh has a filter to clear.
        picker.categoryChosen(hardware->child(0));
        click(picker, "Btn_Refresh");
        QCOMPARE(codes(picker.list()).size(), 4);
    }

    // In bill mode a product taken leaves the picker's list, and only the list: the catalogue keeps
    // it, also after the list is read again. An empty list says so.
    void takingHidesWithoutDeleting() {
        Frm_SelectGoods picker(*ws->ctx, Frm_SelectGoods::Mode::Bill);
        QStringList taken;
        // The handler returns true and records the code, name and model of each product handed to
        // it.
        picker.setPickHandler([&taken](const PickedProduct& p) {
            taken << p.code + QLatin1Char(' ') + p.name + QLatin1Char(' ') + p.specific;
            return true;
        });
        picker.load();
        // Moves the list's current row to SP0002, which Btn_Select then hands to the handler.
        QVERIFY(picker.list().locate(QStringLiteral("Product_Code"), QStringLiteral("SP0002")));
        click(picker, "Btn_Select");
        QCOMPARE(taken, QStringList{"SP0002 Nut M8"});
        // SP0002 leaves the list but stays in T_Products, as the counts below check.
        QCOMPARE(codes(picker.list()), QStringList({"AB_1", "SP0001", "SP0003"}));
        typeKeys(picker, "Edit_Code", QStringLiteral("SP"));
        // The typed filter reloads the list, yet it still leaves out the taken product.
        QCOMPARE(codes(picker.list()), QStringList({"SP0003", "SP0001"}));
        QCOMPARE(count(QStringLiteral("select count(*) from T_Products")), 4);
        QCOMPARE(count(QStringLiteral("select count(*) from T_Products where Product_Code='SP0002'")), 1);
        typeKeys(picker, "Edit_Code", QStringLiteral("nothing"));
        // With no rows left, Btn_Select shows this message and calls no handler, so taken stays at
        // one.
        ws->prompter.expect(QStringLiteral("没有商品！"), QMessageBox::Ok);
        click(picker, "Btn_Select");
        QCOMPARE(taken.size(), 1);
    }

    // The chooser hands back the code of the product chosen (or nothing when closed without one).
    void chooserReturnsOneCode() {
        // Runs once the chooser shows; it selects SP0003 and presses Select, whose code
        // chooseProductCode must then return.
        ws->onModal([](QDialog& d) {
            auto& picker = static_cast<Frm_SelectGoods&>(d);
            QVERIFY(picker.list().locate(QStringLiteral("Product_Code"), QStringLiteral("SP0003")));
            click(d, "Btn_Select");
        });
        QCOMPARE(chooseProductCode(*ws->ctx, *mw, nullptr), std::optional<QString>(QStringLiteral("SP0003")));
        // Closing without a choice gives nullopt.
        ws->onModal([](QDialog& d) { click(d, "Btn_Close"); });
        QCOMPARE(chooseProductCode(*ws->ctx, *mw, nullptr), std::nullopt);
        QCOMPARE(count(QStringLiteral("select count(*) from T_Products")), 4);
    }

    // "新增商品" is the AddProducts command: it follows its right, and the product added shows.
    void addProductFollowsTheCommand() {
        Frm_SelectGoods picker(*ws->ctx, Frm_SelectGoods::Mode::Bill);
        picker.load();
        QVERIFY(child<QPushButton>(picker, "Btn_AddProduct")->isEnabled());
        // The add dialog is answered by inserting SP0009 directly and rejecting, and the list must
        // still reload and show it.
        ws->onModal([this](QDialog& d) {
            QCOMPARE(d.objectName(), QStringLiteral("Frm_Addproducts"));
            db().execute(
                QStringLiteral("insert into T_Products (Product_Code, Product) values ('SP0009', 'New')"));
            d.reject();
        });
        click(picker, "Btn_AddProduct");
        QVERIFY(codes(picker.list()).contains(QStringLiteral("SP0009")));
        // Disabling the command disables the button at once, without reloading the picker.
        mw->action(QStringLiteral("AddProducts"))->setEnabled(false);
        QVERIFY(!child<QPushButton>(picker, "Btn_AddProduct")->isEnabled());
    }
};

QTEST_MAIN(TestSelectGoods)
#include "tst_selectgoods.moc"
