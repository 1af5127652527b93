/*
 * Tests the sale bill's rules and its save. The rules are the next bill number, commission and
 * line amount in Money, and a salesman's rate lookup. Test functions ending in "Rule" check the
 * pure rules on data rows. The rest write a customer in setUp, build a new bill in the cached
 * Qry_SaleDetail list and save it with SaleBillSave. The cases where another workstation acts
 * mid-save use a second connection from another(). They also use the save's beforeInsert hook,
 * which lets them change the database after the save has started and before its header goes in.
 */
#include <QSqlQuery>
#include <QtTest>

#include "BillNumber.h"
#include "CustomerCarry.h"
#include "Database.h"
#include "Dataset.h"
#include "Frm_Data.h"
#include "Money.h"
#include "RecordCommands.h"
#include "SaleBillSave.h"
#include "SaleCommission.h"
#include "WindowTest.h"

using namespace qv;

namespace {

// Parses a decimal literal into Money. A bad literal ends the whole run through qFatal, so a typo
// in a data row cannot pass as a zero amount.
Money money(const char* text) {
    Money m;
    if (!Money::parse(QLatin1String(text), &m)) qFatal("bad money literal %s", text);
    return m;
}

}  // namespace

class TestSaleBill : public test::WindowTest {
    Q_OBJECT

    Database& db() { return ws->db(); }
    // A bare header with only a number and the setUp customer. That is enough to occupy a number
    // for nextFor and for the unique index.
    void storeBill(const QString& code) {
        db().execute(QStringLiteral("insert into T_sale (BillCode, CustCode) values (:b, 'KH0001')"),
                     {{QStringLiteral("b"), code}});
    }
    // Rates are stored as free text: rateOf hands them back unparsed, and commission decides what
    // counts as a number.
    void storeRate(const QString& people, const QString& goods, const QString& rate) {
        db().execute(
            QStringLiteral("insert into T_PeopleTC (people, GoodsCode, GoodsTC) values (:p, :g, :r)"),
            {{QStringLiteral("p"), people}, {QStringLiteral("g"), goods}, {QStringLiteral("r"), rate}});
    }

    Dataset& lines() { return *ws->data->Qry_SaleDetail; }
    // For single-value count(*) queries; the value is converted to int for QCOMPARE.
    int count(const QString& sql) { return db().scalar(sql).toInt(); }
    // The line list of a new bill, in cached updates as the editor holds it.
    void openLines() {
        // Detached from any master so that the BillCode parameter set below stays as given.
        lines().clearMaster();
        // Cached updates keep appended lines in memory. The save writes them, and after a refused
        // save they can be checked as still pending.
        lines().setCachedUpdates(true);
        lines().setSql(QStringLiteral("select * from T_SaleDetail where BillCode=:BillCode"));
        // An empty BillCode matches no stored line, so the list opens empty, as for a new bill.
        lines().setParam(QStringLiteral("BillCode"), QString());
        lines().open();
    }
    // Post only adds the row to the cache; nothing reaches T_SaleDetail until a save. The price
    // goes through Money so it is stored as an exact decimal.
    void addLine(const QString& code, const char* price, double number, double discount) {
        lines().append();
        lines().setValue(QStringLiteral("Product_Code"), code);
        lines().setValue(QStringLiteral("SalePrice"), money(price).toVariant());
        lines().setValue(QStringLiteral("Number"), number);
        lines().setValue(QStringLiteral("DisCount"), discount);
        lines().post();
    }
    // The sale date comes from the workstation clock. The second free field is the one
    // saveStoresHeaderAndComputedLines checks in column Bill2.
    SaleBillHeader header(const QString& code) {
        SaleBillHeader h;
        h.billCode = code;
        h.saleDate = ws->clock.now();
        h.custCode = QStringLiteral("KH0001");
        h.custName = QStringLiteral("星河贸易");
        h.user = QStringLiteral("admin");
        h.salesman = QStringLiteral("张三");
        h.freeFields = QStringList{QStringLiteral("一"), QStringLiteral("二")};
        return h;
    }
    // Makes the server refuse every line of the product code FAIL.
    void refuseFailingLines() {
        // SQLite aborts the insert from a trigger body. The other branch is written for
        // PostgreSQL, which needs a plpgsql function and a row trigger calling it.
        if (db().isSqlite()) {
            db().execute(
                QStringLiteral("create trigger refuse_fail before insert on T_SaleDetail "
                               "when new.Product_Code='FAIL' begin select raise(abort, 'refused'); end"));
        } else {
            db().execute(
                QStringLiteral("create function refuse_fail() returns trigger language plpgsql as $$ "
                               "begin if new.Product_Code='FAIL' then raise exception 'refused'; end if; "
                               "return new; end $$"));
            db().execute(
                QStringLiteral("create trigger refuse_fail before insert on T_SaleDetail "
                               "for each row execute function refuse_fail()"));
        }
    }

protected:
    // Test functions whose name ends in "Rule" get no workstation; every other one does.
    bool needsWorkstation(const char* testFunction) const override {
        return !QByteArray(testFunction).endsWith("Rule");
    }
    // The customer the bills are written for.
    void setUp() override {
        // header() names this customer, and the save checks that the customer exists, so every
        // saving test needs this row.
        db().execute(QStringLiteral("insert into custom (CustCode, Company) values ('KH0001', '星河贸易')"));
    }

private slots:
    // The next sequence is the highest numeric tail of the day plus one, padded to four digits.
    // Past 9999 it grows to five digits.
    void nextBillNumberRule_data() {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("expected");
        const QString day = QStringLiteral("FH20240315");
        QTest::newRow("first of the day") << QStringList() << day + "0001";
        QTest::newRow("tenth") << QStringList{day + "0007", day + "0009", day + "0008"} << day + "0010";
        QTest::newRow("gaps follow the highest") << QStringList{day + "0001", day + "0042"} << day + "0043";
        QTest::newRow("after 9999") << QStringList{day + "9998", day + "9999"} << day + "10000";
        QTest::newRow("10000th is not repeated") << QStringList{day + "9999", day + "10000"} << day + "10001";
        // Tails with letters, a sign, a blank, or no tail at all are skipped. Only 0003 counts,
        // giving 0004.
        QTest::newRow("hand-made tails ignored")
            << QStringList{day + "0003", day + "00A9", day + "-999", day, day + " 12"} << day + "0004";
        QTest::newRow("other days ignored")
            << QStringList{"FH202403140099", "FH202403160099"} << day + "0001";
    }
    void nextBillNumberRule() {
        QFETCH(QStringList, stored);
        QFETCH(QString, expected);
        QCOMPARE(billnumber::next(QStringLiteral("FH20240315"), stored), expected);
        QCOMPARE(billnumber::prefix(QDate(2024, 3, 15)), QStringLiteral("FH20240315"));
    }

    // The stored bills of the clock's day decide; bills of other days with higher sequences do not.
    void nextBillNumberFromStoredBills() {
        // With no bill yet the day starts at 0001. After tails 0009 and 0002 it is 0010, and after
        // 10000 it is 10001, so the comparison is numeric.
        const QDate today = ws->clock.today();
        QCOMPARE(billnumber::nextFor(db(), today), billnumber::prefix(today) + "0001");
        storeBill(billnumber::prefix(today.addDays(-1)) + "0500");
        storeBill(billnumber::prefix(today.addDays(1)) + "0600");
        storeBill(billnumber::prefix(today) + "0009");
        storeBill(billnumber::prefix(today) + "0002");
        QCOMPARE(billnumber::nextFor(db(), today), billnumber::prefix(today) + "0010");
        storeBill(billnumber::prefix(today) + "10000");
        QCOMPARE(billnumber::nextFor(db(), today), billnumber::prefix(today) + "10001");
    }

    // The rate text up to its first '%' is read as a percent of price times quantity, rounded to
    // four places. For example, 2.5% of 10 × 3 is 0.7500. A missing '%' or a non-number gives
    // zero. In the last row 1% of 0.0125 is 0.000125, which shows as 0.0001.
    void commissionRule_data() {
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("price");
        QTest::addColumn<double>("quantity");
        QTest::addColumn<QString>("expected");
        QTest::newRow("2.5% of 10 x 3") << "2.5%"
                                        << "10" << 3.0 << "0.7500";
        QTest::newRow("text after the first %") << "2.5%/件%"
                                                << "10" << 3.0 << "0.7500";
        QTest::newRow("no rate") << ""
                                 << "10" << 3.0 << "0.0000";
        QTest::newRow("no %") << "2.5"
                              << "10" << 3.0 << "0.0000";
        QTest::newRow("not a number") << "abc%"
                                      << "10" << 3.0 << "0.0000";
        QTest::newRow("quantity 0") << "2.5%"
                                    << "10" << 0.0 << "0.0000";
        QTest::newRow("half to even") << "1%"
                                      << "0.0125" << 1.0 << "0.0001";
    }
    void commissionRule() {
        QFETCH(QString, rate);
        QFETCH(QString, price);
        QFETCH(double, quantity);
        QFETCH(QString, expected);
        QCOMPARE(salecalc::commission(rate, money(price.toLatin1()), quantity).toString(), expected);
    }

    // Price × quantity × discount, to four places; 10 × 3 × 0.85 = 25.5000. In the last row 0.0001
    // × 0.5 = 0.00005, which is exactly half and rounds to the even 0.0000.
    void lineAmountRule_data() {
        QTest::addColumn<QString>("price");
        QTest::addColumn<double>("quantity");
        QTest::addColumn<double>("discount");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "10" << 3.0 << 1.0 << "30.0000";
        QTest::newRow("discounted") << "10" << 3.0 << 0.85 << "25.5000";
        QTest::newRow("quantity 0") << "12.5" << 0.0 << 1.0 << "0.0000";
        QTest::newRow("half to even") << "0.0001" << 0.5 << 1.0 << "0.0000";
    }
    void lineAmountRule() {
        QFETCH(QString, price);
        QFETCH(double, quantity);
        QFETCH(double, discount);
        QFETCH(QString, expected);
        QCOMPARE(salecalc::lineAmount(money(price.toLatin1()), quantity, discount).toString(), expected);
    }

    // The salesman's first rate for the product (lowest ID) applies; other salesmen's rates do not.
    void rateOfSalesman() {
        // With no stored rate the lookup gives an empty string, which commission turns into zero.
        QCOMPARE(salecalc::rateOf(db(), QStringLiteral("张三"), QStringLiteral("SP0001")), QString());
        storeRate(QStringLiteral("李四"), QStringLiteral("SP0001"), QStringLiteral("9%"));
        // The 2.5% row goes in before the 7% row for the same salesman and product, so it has the
        // lower ID and must be the one returned.
        storeRate(QStringLiteral("张三"), QStringLiteral("SP0001"), QStringLiteral("2.5%"));
        storeRate(QStringLiteral("张三"), QStringLiteral("SP0001"), QStringLiteral("7%"));
        storeRate(QStringLiteral("张三"), QStringLiteral("SP0002"), QStringLiteral("4%"));
        QCOMPARE(salecalc::rateOf(db(), QStringLiteral("张三"), QStringLiteral("SP0001")),
                 QStringLiteral("2.5%"));
        QCOMPARE(
            salecalc::commission(salecalc::rateOf(db(), QStringLiteral("张三"), QStringLiteral("SP0001")),
                                 money("10"), 3.0)
                .toString(),
            QStringLiteral("0.7500"));
    }
    // Header and lines in one go: amounts on the discounted value, commissions on the undiscounted
    // one, a line of quantity 0 stored with nothing to pay, every line under the bill's number.
    void saveStoresHeaderAndComputedLines() {
        storeRate(QStringLiteral("张三"), QStringLiteral("SP0001"), QStringLiteral("2.5%"));
        // This rate is not a number, so it gives no commission even apart from the line's quantity
        // of 0.
        storeRate(QStringLiteral("张三"), QStringLiteral("SP0002"), QStringLiteral("五%"));
        openLines();
        // The amount is 10 × 3 × 0.8 = 24.0000. The commission is on the undiscounted 30, and 2.5%
        // of 30 is 0.7500.
        addLine(QStringLiteral("SP0001"), "10", 3, 0.8);
        addLine(QStringLiteral("SP0002"), "12.5", 0, 1);
        // No rate is stored for this product, so its commission must be zero.
        addLine(QStringLiteral("SP0003"), "7", 2, 1);
        SaleBillSave save(db(), lines());
        QString error;
        QCOMPARE(save.saveNew(header(QStringLiteral("FH202403150001")), &error), SaleBillSave::Result::Saved);
        QVERIFY(error.isEmpty());
        QCOMPARE(count(QStringLiteral("select count(*) from T_sale where BillCode='FH202403150001' and "
                                      "Custname='星河贸易' and people='张三' and Bill2='二'")),
                 1);
        QSqlQuery q =
            db().exec(QStringLiteral("select Product_Code, SaleMoney, TCMoney, BillCode from T_SaleDetail "
                                     "order by Product_Code"));
        // Rows are ordered by product code to line up with this list. Each row must also carry the
        // header's number, checked in the loop.
        const QStringList expected{"SP0001 24.0000 0.7500", "SP0002 0.0000 0.0000", "SP0003 14.0000 0.0000"};
        QStringList got;
        while (q.next()) {
            QCOMPARE(q.value(3).toString(), QStringLiteral("FH202403150001"));
            got << q.value(0).toString() + " " + Money::fromVariant(q.value(1)).toString() + " " +
                       Money::fromVariant(q.value(2)).toString();
        }
        QCOMPARE(got, expected);
        // Once the save succeeds the cache is empty of pending lines, so a later save would not
        // write them twice.
        QVERIFY(!lines().hasPendingUpdates());
    }

    // A line the server refuses takes the header and the other lines with it.
    void failingLineRollsBackTheBill() {
        refuseFailingLines();
        openLines();
        addLine(QStringLiteral("SP0001"), "10", 1, 1);
        addLine(QStringLiteral("FAIL"), "10", 1, 1);
        SaleBillSave save(db(), lines());
        QString error;
        // The trigger refuses the second line. The whole save must come undone: no header, no
        // first line, the transaction closed, and the lines still pending in the cache.
        QCOMPARE(save.saveNew(header(QStringLiteral("FH202403150001")), &error),
                 SaleBillSave::Result::Failed);
        QVERIFY(!error.isEmpty());
        QCOMPARE(count(QStringLiteral("select count(*) from T_sale")), 0);
        QCOMPARE(count(QStringLiteral("select count(*) from T_SaleDetail")), 0);
        QVERIFY(lines().hasPendingUpdates());
        QVERIFY(!db().inTransaction());
        // The kept lines go out whole on the next save.
        db().execute(db().isSqlite() ? QStringLiteral("drop trigger refuse_fail")
                                     : QStringLiteral("drop trigger refuse_fail on T_SaleDetail"));
        // The refused save left no header behind, so the same number is free again, and both kept
        // lines go out.
        QCOMPARE(save.saveNew(header(QStringLiteral("FH202403150001"))), SaleBillSave::Result::Saved);
        QCOMPARE(count(QStringLiteral("select count(*) from T_SaleDetail where BillCode='FH202403150001'")),
                 2);
    }

    // A number stored meanwhile stores nothing; saved again under a new number, every line follows it.
    void takenNumberStoresNothingAndLinesFollowTheNewNumber() {
        storeBill(QStringLiteral("FH202403150001"));
        openLines();
        addLine(QStringLiteral("SP0001"), "10", 1, 1);
        addLine(QStringLiteral("SP0002"), "10", 2, 1);
        SaleBillSave save(db(), lines());
        // The number is already stored before the save, so it answers NumberTaken and writes no
        // line.
        QCOMPARE(save.saveNew(header(QStringLiteral("FH202403150001"))), SaleBillSave::Result::NumberTaken);
        QCOMPARE(count(QStringLiteral("select count(*) from T_SaleDetail")), 0);
        const QString fresh = billnumber::nextFor(db(), ws->clock.today());
        // 0001 is taken, so nextFor moves on to 0002; the same cache is then saved under it.
        QCOMPARE(fresh, QStringLiteral("FH202403150002"));
        QCOMPARE(save.saveNew(header(fresh)), SaleBillSave::Result::Saved);
        QCOMPARE(count(QStringLiteral("select count(*) from T_SaleDetail where BillCode='FH202403150002'")),
                 2);
        // The pre-stored header plus the one just saved.
        QCOMPARE(count(QStringLiteral("select count(*) from T_sale")), 2);
    }

    // Two workstations propose the same number; the other one stores it after this one found it free.
    // The unique index refuses this one's header: nothing of it is stored, its lines stay pending, and
    // saved again under the next number every line follows.
    void numberStoredDuringTheSaveIsRefusedByTheIndex() {
        // A second connection, so its insert is committed apart from this save's transaction.
        auto other = ws->another();
        openLines();
        addLine(QStringLiteral("SP0001"), "10", 1, 1);
        addLine(QStringLiteral("SP0002"), "10", 2, 1);
        SaleBillSave save(db(), lines());
        // Runs during the save, after the number has been found free. The other connection takes
        // the same number, so this save's header insert hits the unique index.
        save.beforeInsert = [&] {
            other->db().execute(
                QStringLiteral("insert into T_sale (BillCode, custcode) values (:b, 'OTHER')"),
                {{QStringLiteral("b"), QStringLiteral("FH202403150001")}});
        };
        QString error;
        QCOMPARE(save.saveNew(header(QStringLiteral("FH202403150001")), &error),
                 SaleBillSave::Result::NumberTaken);
        QVERIFY(!db().inTransaction());
        // Only the other workstation's header is stored; it is recognisable by its customer code
        // OTHER.
        QCOMPARE(count(QStringLiteral("select count(*) from T_sale")), 1);
        QCOMPARE(count(QStringLiteral("select count(*) from T_sale where custcode='OTHER'")), 1);
        QCOMPARE(count(QStringLiteral("select count(*) from T_SaleDetail")), 0);
        QVERIFY(lines().hasPendingUpdates());
        // The hook is cleared so that the second save runs undisturbed.
        save.beforeInsert = nullptr;
        const QString fresh = billnumber::nextFor(db(), ws->clock.today());
        QCOMPARE(fresh, QStringLiteral("FH202403150002"));
        QCOMPARE(save.saveNew(header(fresh)), SaleBillSave::Result::Saved);
        QCOMPARE(count(QStringLiteral("select count(*) from T_SaleDetail where BillCode='FH202403150002'")),
                 2);
        // No line was written under the refused number, neither in the first try nor later.
        QCOMPARE(count(QStringLiteral("select count(*) from T_SaleDetail where BillCode<>'FH202403150002'")),
                 0);
    }

    // The customer is deleted on another workstation (with his rows) after the editor chose him and
    // before the save: the bill is refused with a message that says so, and nothing of it is stored.
    void customerDeletedMeanwhileStoresNothing() {
        auto other = ws->another();
        openLines();
        addLine(QStringLiteral("SP0001"), "10", 1, 1);
        SaleBillSave save(db(), lines());
        save.beforeInsert = [&] {
            // The customer's rows and the customer itself are removed through the other connection
            // while the save is under way.
            deleteCustomerWithRows(other->db(), QStringLiteral("KH0001"), [&] {
                other->db().execute(QStringLiteral("delete from custom where CustCode='KH0001'"));
            });
        };
        QString error;
        QCOMPARE(save.saveNew(header(QStringLiteral("FH202403150001")), &error),
                 SaleBillSave::Result::Failed);
        // The message must say that the customer no longer exists; on failure QVERIFY2 prints the
        // actual message.
        QVERIFY2(error.contains(QStringLiteral("客户已不存在")), qPrintable(error));
        QVERIFY(!db().inTransaction());
        QCOMPARE(count(QStringLiteral("select count(*) from T_sale")), 0);
        QCOMPARE(count(QStringLiteral("select count(*) from T_SaleDetail")), 0);
        QVERIFY(lines().hasPendingUpdates());
    }

    // The customer's code is changed on another workstation meanwhile: the bill under the old code is
    // refused (it would belong to nobody); saved again under the new code, it is stored.
    void customerCodeChangedMeanwhileIsRefused() {
        auto other = ws->another();
        openLines();
        addLine(QStringLiteral("SP0001"), "10", 1, 1);
        SaleBillSave save(db(), lines());
        save.beforeInsert = [&] {
            // The customer's rows are carried to the new code, then the customer itself is
            // renamed, both on the other connection.
            customercarry::carryCode(other->db(), QStringLiteral("KH0001"), QStringLiteral("KH0100"));
            other->db().execute(
                QStringLiteral("update custom set CustCode='KH0100' where CustCode='KH0001'"));
        };
        // The header still names the old code, which no longer exists, so nothing is stored.
        QCOMPARE(save.saveNew(header(QStringLiteral("FH202403150001"))), SaleBillSave::Result::Failed);
        QCOMPARE(count(QStringLiteral("select count(*) from T_sale")), 0);
        save.beforeInsert = nullptr;
        SaleBillHeader h = header(QStringLiteral("FH202403150001"));
        h.custCode = QStringLiteral("KH0100");
        // With the new code and no hook the same lines save normally.
        QCOMPARE(save.saveNew(h), SaleBillSave::Result::Saved);
        QCOMPARE(count(QStringLiteral("select count(*) from T_sale where CustCode='KH0100'")), 1);
    }

    // A stored bill edited after its customer was deleted is not written back.
    void editOfABillWhoseCustomerIsGoneIsRefused() {
        openLines();
        addLine(QStringLiteral("SP0001"), "10", 1, 1);
        SaleBillSave save(db(), lines());
        QCOMPARE(save.saveNew(header(QStringLiteral("FH202403150001"))), SaleBillSave::Result::Saved);
        // The only header, so its ID identifies the saved bill for saveExisting.
        const QVariant id = db().scalar(QStringLiteral("select ID from T_sale"));
        // Deleted by hand, leaving the bill behind (as an older version of the program could).
        db().execute(QStringLiteral("delete from custom where CustCode='KH0001'"));
        SaleBillHeader h = header(QStringLiteral("FH202403150001"));
        h.note = QStringLiteral("changed");
        QString error;
        // saveExisting checks the customer too: it fails with the same message and leaves the
        // stored Note unchanged.
        QCOMPARE(save.saveExisting(id, h, &error), SaleBillSave::Result::Failed);
        QVERIFY2(error.contains(QStringLiteral("客户已不存在")), qPrintable(error));
        QCOMPARE(count(QStringLiteral("select count(*) from T_sale where Note='changed'")), 0);
    }
};

QTEST_MAIN(TestSaleBill)
#include "tst_salebill.moc"
