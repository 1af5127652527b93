/*
 * Tests the duplicate finders (Frm_Repeat) for customers and contacts, opened through the main
 * window's menu entries. Helpers seed custom and contact rows and one row in each table that
 * carries a customer code. openFinder registers a modal driver that works the window and then
 * rejects it, and only then triggers the menu action. Results are read from the Grid_Repeat
 * dataset by the finder kind's key field and from the StatusBar1 label. setUp logs in as Admin
 * with right 91, and ownership logs in again as an ordinary operator.
 */
#include <QAction>
#include <QLabel>
#include <QTableView>
#include <QtTest>
#include <memory>

#include "CustomerToolCommands.h"
#include "DBGrid.h"
#include "Dataset.h"
#include "Frm_Main.h"
#include "Frm_Repeat.h"
#include "TestDb.h"
#include "WidgetAccess.h"
#include "WindowTest.h"

using namespace qv;
using test::child;
using test::click;

namespace {

// Expected prompt texts: the delete question and the two refusals shown to an operator who does
// not own the row.
const QString kAskDelete = QStringLiteral("你确定要删除这条记录吗？!");
const QString kNotYourCustomer = QStringLiteral("不是你的客户，你没有权限删除！");
const QString kNotYourContact = QStringLiteral("不是你的联系人，你没有权限删除！");
const QString kOwner = QStringLiteral("王五");
const QString kOther = QStringLiteral("李四");

// Status text after a search that found n rows.
QString found(int n) { return QStringLiteral("一共找到 %1 条记录").arg(n); }

// Tables that hold rows of a customer, by the column that carries its code.
const char* const kRelated[] = {"Contact", "T_Schedule", "T_sale",      "T_saleDetail", "T_price",
                                "T_visit", "T_feedback", "T_trackcust", "T_bargain"};

}  // namespace

class TestDuplicates : public test::WindowTest {
    Q_OBJECT
    std::unique_ptr<Frm_Main> mw;

    Database& db() { return ws->db(); }
    void exec(const QString& sql, const Params& p = {}) { db().execute(sql, p); }
    // The scalar is converted with toInt, so a null result reads as 0.
    int count(const QString& sql, const Params& p = {}) { return db().scalar(sql, p).toInt(); }

    // A null company is bound as a typed null string; the returned CustID is looked up by code, so
    // codes must be unique within a test.
    int addCustomer(const QString& code, const QVariant& company, const QString& owner = kOwner) {
        exec("insert into custom (CustCode, Company, F_User) values (:c, :n, :u)",
             {{"c", code},
              {"n", company.isNull() ? QVariant(QMetaType(QMetaType::QString)) : company},
              {"u", owner}});
        return count("select CustID from custom where CustCode=:c", {{"c", code}});
    }
    int addContact(const QString& code, const QVariant& name, const QVariant& company,
                   const QString& owner = kOwner, bool main = false) {
        auto text = [](const QVariant& v) {
            return v.isNull() ? QVariant(QMetaType(QMetaType::QString)) : v;
        };
        exec("insert into contact (CustCode, Name, Company, F_User, Main) values (:c, :n, :k, :u, :m)",
             {{"c", code}, {"n", text(name)}, {"k", text(company)}, {"u", owner}, {"m", main ? 1 : 0}});
        // Returns the highest ContactId, which is the row just inserted.
        return count("select max(ContactId) from contact");
    }
    // One row in every table that holds rows of a customer.
    void addRelated(const QString& code) {
        // b gives the bill code shared by the T_sale and T_saleDetail rows, for example "K1-1".
        const Params p{{"c", code}, {"b", code + QStringLiteral("-1")}};
        exec("insert into contact (CustCode, Name, F_User) values (:c, '某人', 'Admin')", p);
        exec("insert into T_Schedule (CustCode, F_User) values (:c, 'Admin')", p);
        exec("insert into T_sale (BillCode, CustCode, F_User) values (:b, :c, 'Admin')", p);
        exec("insert into T_saleDetail (BillCode, CustCode) values (:b, :c)", p);
        for (const char* t : {"T_price", "T_visit", "T_feedback", "T_trackcust", "T_bargain"})
            exec(QStringLiteral("insert into %1 (custcode) values (:c)").arg(QLatin1String(t)), p);
    }
    int relatedRows(const QString& code) {
        int n = 0;
        for (const char* t : kRelated)
            n += count(QStringLiteral("select count(*) from %1 where CustCode=:c").arg(QLatin1String(t)),
                       {{"c", code}});
        return n;
    }

    // Opens the finder through its menu entry; `drive` works the window, which is closed afterwards.
    void openFinder(const char* entry, const std::function<void(Frm_Repeat&)>& drive) {
        // The driver rejects the window after drive, so each call leaves the finder closed;
        // trigger returns only after that.
        ws->onModal([drive](QDialog& d) {
            auto* w = qobject_cast<Frm_Repeat*>(&d);
            QVERIFY(w);
            drive(*w);
            d.reject();
        });
        mw->action(QLatin1String(entry))->trigger();
    }
    static Dataset& list(Frm_Repeat& w) { return *child<DBGrid>(w, "Grid_Repeat")->dataset(); }
    static QList<int> keys(Frm_Repeat& w) {
        Dataset& ds = list(w);
        QList<int> out;
        for (int r = 0; r < ds.recordCount(); ++r)
            out << ds.value(r, QLatin1String(w.kind().keyField)).toInt();
        return out;
    }
    static QString status(Frm_Repeat& w) { return child<QLabel>(w, "StatusBar1")->text(); }
    static void select(Frm_Repeat& w, int key) {
        // Moves the grid's current row to the key and fails the test if the key is not listed.
        QVERIFY(list(w).locate(QLatin1String(w.kind().keyField), key));
    }

    void setUp() override {
        mw = std::make_unique<Frm_Main>(*ws->ctx);
        installCustomerToolCommands(*ws->ctx, *mw);
        ws->loginAs(QStringLiteral("Admin"), 0, {91});
        mw->reminderTimer()->stop();
    }
    void tearDown() override { mw.reset(); }

private slots:
    void initTestCase() { QGuiApplication::setQuitOnLastWindowClosed(false); }

    // Every member of every group of equal company names, groups together; a missing name is never a
    // duplicate; the grid takes the finder's columns.
    void customersByCompany() {
        // Acme, ACME and acme form one group regardless of case; K4 is unique and K5 and K6 have
        // no name, so none of them are listed.
        const int a1 = addCustomer("K1", QStringLiteral("Acme"));
        const int b1 = addCustomer("K2", QStringLiteral("乙公司"));
        const int a2 = addCustomer("K3", QStringLiteral("ACME"));
        addCustomer("K4", QStringLiteral("丙公司"));
        addCustomer("K5", QVariant());
        addCustomer("K6", QVariant());
        const int b2 = addCustomer("K7", QStringLiteral("乙公司"));
        const int a3 = addCustomer("K8", QStringLiteral("acme"));
        openFinder("Menu_FindDupCust", [&](Frm_Repeat& w) {
            QCOMPARE(w.windowTitle(), QStringLiteral("查找重复客户资料"));
            QVERIFY(child<QLabel>(w, "Label1")->text().startsWith(QStringLiteral("提示:如客户名称为1")));
            click(w, "Btn_Find");
            // Each group stays together, with its members in key order.
            QCOMPARE(keys(w), (QList<int>{a1, a2, a3, b1, b2}));
            QCOMPARE(status(w), found(5));
            auto* grid = child<DBGrid>(w, "Grid_Repeat");
            QCOMPARE(grid->columnCount(), 2);
            QCOMPARE(grid->columnTitle(1), QStringLiteral("公司名称"));
        });
    }

    void noDuplicates_data() {
        QTest::addColumn<QString>("entry");
        QTest::newRow("customers") << QStringLiteral("Menu_FindDupCust");
        QTest::newRow("contacts") << QStringLiteral("Menu_FindDupContact");
    }
    void noDuplicates() {
        QFETCH(QString, entry);
        addCustomer("K1", QStringLiteral("甲公司"));
        addCustomer("K2", QStringLiteral("乙公司"));
        // Same contact name under different companies is not a duplicate.
        addContact("K1", QStringLiteral("张三"), QStringLiteral("甲公司"));
        addContact("K2", QStringLiteral("张三"), QStringLiteral("乙公司"));
        openFinder(entry.toLatin1().constData(), [&](Frm_Repeat& w) {
            click(w, "Btn_Find");
            QVERIFY(keys(w).isEmpty());
            QCOMPARE(status(w), found(0));
            // Nothing is listed, so no question is expected.
            click(w, "Btn_Del");  // nothing to delete: no question
        });
    }

    // Contacts are duplicates when name and company are equal as a pair (ignoring case), not when
    // their joined texts are; a missing name or company is never one.
    void contactsByNameAndCompany() {
        const int z1 = addContact("K1", QStringLiteral("张三"), QStringLiteral("ABC"));
        // Its joined text equals z1's, but the name and company differ as a pair.
        addContact("K2", QStringLiteral("张"), QStringLiteral("三ABC"));
        const int z2 = addContact("K3", QStringLiteral("张三"), QStringLiteral("abc"));
        // Same name with a different company: not a duplicate.
        addContact("K1", QStringLiteral("李四"), QStringLiteral("X"));
        addContact("K1", QStringLiteral("李四"), QStringLiteral("Y"));
        // Owned by kOther, yet listed: owners play no part in finding duplicates.
        const int w1 = addContact("K1", QStringLiteral("Wang"), QStringLiteral("Acme"), kOther);
        const int w2 = addContact("K2", QStringLiteral("WANG"), QStringLiteral("acme"));
        // Null names or null companies never pair, even when the other field matches.
        addContact("K1", QVariant(), QStringLiteral("Acme"));
        addContact("K2", QVariant(), QStringLiteral("Acme"));
        addContact("K1", QStringLiteral("赵六"), QVariant());
        addContact("K2", QStringLiteral("赵六"), QVariant());
        openFinder("Menu_FindDupContact", [&](Frm_Repeat& w) {
            QCOMPARE(w.windowTitle(), QStringLiteral("查找重复联系人资料"));
            click(w, "Btn_Find");
            QCOMPARE(keys(w), (QList<int>{w1, w2, z1, z2}));
            QCOMPARE(status(w), found(4));
            // The joined text is the display column.
            QCOMPARE(list(w).value(2, QStringLiteral("cc")).toString(), QStringLiteral("张三ABC"));
        });
    }

    // "删除" on a duplicate customer deletes it with every row that carries its code, in one go; the
    // other members stay listed and the status line keeps its count. No keeps everything.
    void deleteCustomerWithItsRows() {
        const int keep1 = addCustomer("K1", QStringLiteral("甲公司"));
        const int gone = addCustomer("K2", QStringLiteral("甲公司"));
        const int keep2 = addCustomer("K3", QStringLiteral("甲公司"));
        addRelated("K1");
        addRelated("K2");
        // The workbench's list shows every customer; after the finder it no longer lists the deleted one.
        Dataset& listed = *ws->data->Qry_Cust;
        ws->data->OpenQuery(listed, QStringLiteral("select * from custom"));
        QCOMPARE(listed.recordCount(), 3);
        openFinder("Menu_FindDupCust", [&](Frm_Repeat& w) {
            click(w, "Btn_Find");
            select(w, gone);
            // "No" keeps all three listed rows and K2's nine related rows.
            ws->prompter.expect(kAskDelete, QMessageBox::No);
            click(w, "Btn_Del");
            QCOMPARE(keys(w).size(), 3);
            QCOMPARE(relatedRows("K2"), int(std::size(kRelated)));

            ws->prompter.expect(kAskDelete, QMessageBox::Yes);
            click(w, "Btn_Del");
            QVERIFY_PROMPTS(ws->prompter);
            // The deleted row leaves the list, but the status line still reports the count of the
            // last search.
            QCOMPARE(keys(w), (QList<int>{keep1, keep2}));
            QCOMPARE(status(w), found(3));
        });
        QCOMPARE(count("select count(*) from custom where CustCode='K2'"), 0);
        QCOMPARE(listed.recordCount(), 2);
        QCOMPARE(relatedRows("K2"), 0);
        // K1 shares the company but is not the one deleted, so its rows stay.
        QCOMPARE(relatedRows("K1"), int(std::size(kRelated)));
    }

    // A related row that cannot be deleted keeps the customer and all its rows.
    void failedCascadeKeepsAll() {
        addCustomer("K1", QStringLiteral("甲公司"));
        const int gone = addCustomer("K2", QStringLiteral("甲公司"));
        addRelated("K2");
        // A trigger makes every delete on T_bargain fail, written in each backend's own trigger
        // syntax.
        if (test::TestDb::usingPostgres()) {
            exec(
                "create function qv_refuse() returns trigger language plpgsql as "
                "$$ begin raise exception 'refused'; end $$");
            exec(
                "create trigger qv_refuse before delete on T_bargain for each row execute function "
                "qv_refuse()");
        } else {
            exec(
                "create trigger qv_refuse before delete on T_bargain begin select raise(abort, 'refused'); "
                "end");
        }
        openFinder("Menu_FindDupCust", [&](Frm_Repeat& w) {
            click(w, "Btn_Find");
            select(w, gone);
            ws->prompter.expect(kAskDelete, QMessageBox::Yes);
            ws->prompter.expectCaption(
                QStringLiteral("错误"));  // the standard error box with the server's text
            click(w, "Btn_Del");
            QVERIFY_PROMPTS(ws->prompter);
            // Both customers stay listed after the failed delete.
            QCOMPARE(keys(w).size(), 2);
        });
        QCOMPARE(count("select count(*) from custom where CustCode='K2'"), 1);
        // Rows deleted before T_bargain are back as well, so the cascade runs as one unit.
        QCOMPARE(relatedRows("K2"), int(std::size(kRelated)));
    }

    // An ordinary operator deletes only his own customers and contacts, with the messages of the
    // ordinary deletes; his own go.
    void ownership_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("caption");
        QTest::newRow("customer") << QStringLiteral("Menu_FindDupCust") << kNotYourCustomer
                                  << QStringLiteral("警告");
        QTest::newRow("contact") << QStringLiteral("Menu_FindDupContact") << kNotYourContact
                                 << QStringLiteral("提醒");
    }
    void ownership() {
        QFETCH(QString, entry);
        QFETCH(QString, refusal);
        QFETCH(QString, caption);
        const bool customers = entry == QLatin1String("Menu_FindDupCust");
        // For contacts both rows hang under K1 with equal name and company and differ only in
        // owner.
        const int his = customers ? addCustomer("K1", QStringLiteral("甲公司"), kOwner)
                                  : addContact("K1", QStringLiteral("张三"), QStringLiteral("甲"), kOwner);
        const int others = customers ? addCustomer("K2", QStringLiteral("甲公司"), kOther)
                                     : addContact("K1", QStringLiteral("张三"), QStringLiteral("甲"), kOther);
        // Ordinary operator without right 91; the reminder timer is stopped again after this
        // login.
        ws->loginAs(kOwner, 1, {});
        mw->reminderTimer()->stop();
        openFinder(entry.toLatin1().constData(), [&](Frm_Repeat& w) {
            click(w, "Btn_Find");
            select(w, others);
            ws->prompter.expect(refusal, QMessageBox::Ok, caption);
            click(w, "Btn_Del");
            QVERIFY_PROMPTS(ws->prompter);
            select(w, his);
            ws->prompter.expect(kAskDelete, QMessageBox::Yes);
            click(w, "Btn_Del");
            QVERIFY_PROMPTS(ws->prompter);
            // Only the other operator's row remains; the refused delete removed nothing.
            QCOMPARE(keys(w), QList<int>{others});
        });
        const QString table = customers ? QStringLiteral("custom") : QStringLiteral("contact");
        const QString key = customers ? QStringLiteral("CustID") : QStringLiteral("ContactId");
        QCOMPARE(
            count(QStringLiteral("select count(*) from %1 where %2=:k").arg(table, key), {{"k", others}}), 1);
        QCOMPARE(count(QStringLiteral("select count(*) from %1 where %2=:k").arg(table, key), {{"k", his}}),
                 0);
    }

    // A deleted main contact no longer stands as the customer's main contact.
    void deletedMainContact() {
        addCustomer("K1", QStringLiteral("甲公司"));
        // The customer names the contact as main contact; two contacts share that name, and only
        // the second is flagged main.
        exec("update custom set MainContact='张三' where CustCode='K1'");
        addContact("K1", QStringLiteral("张三"), QStringLiteral("甲公司"), kOwner, false);
        const int main = addContact("K1", QStringLiteral("张三"), QStringLiteral("甲公司"), kOwner, true);
        openFinder("Menu_FindDupContact", [&](Frm_Repeat& w) {
            click(w, "Btn_Find");
            select(w, main);
            ws->prompter.expect(kAskDelete, QMessageBox::Yes);
            click(w, "Btn_Del");
        });
        // Deleting the flagged contact clears the customer's MainContact.
        QCOMPARE(db().scalar("select MainContact from custom where CustCode='K1'").toString(), QString());
    }

    // Closing saves the grid's columns under the rows the grid was laid out from; closing before any
    // search saves nothing (there are no columns to save).
    void layoutSavedOnClose_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("field");
        QTest::newRow("customers") << QStringLiteral("Menu_FindDupCust") << QStringLiteral("custRepeat")
                                   << QStringLiteral("cc");
        QTest::newRow("contacts") << QStringLiteral("Menu_FindDupContact") << QStringLiteral("ContactRepeat")
                                  << QStringLiteral("Company");
    }
    void layoutSavedOnClose() {
        QFETCH(QString, entry);
        QFETCH(QString, key);
        QFETCH(QString, field);
        const QString widthSql =
            QStringLiteral("select Width from T_FieldShow where TableName=:k and Field=:f");
        const Params p{{"k", key}, {"f", field}};
        const QString layoutSql =
            QStringLiteral("select sum(Width * 100 + ShowID) from T_FieldShow where TableName=:k");
        const int before = count(layoutSql, {{"k", key}});
        // Closing before any search must leave the stored layout untouched.
        openFinder(entry.toLatin1().constData(), [](Frm_Repeat&) {});
        QCOMPARE(count(layoutSql, {{"k", key}}), before);

        openFinder(entry.toLatin1().constData(), [&](Frm_Repeat& w) {
            click(w, "Btn_Find");
            auto* grid = child<DBGrid>(w, "Grid_Repeat");
            // The width set here is what closing the window should save for that field.
            grid->setColumnWidth(grid->columnOf(field), 123);
        });
        QCOMPARE(count(widthSql, p), 123);
        // No column of the layout is stored with a width of 0.
        QCOMPARE(count("select count(*) from T_FieldShow where TableName=:k and Width=0", {{"k", key}}), 0);
    }
};

QTEST_MAIN(TestDuplicates)
#include "tst_duplicates.moc"
