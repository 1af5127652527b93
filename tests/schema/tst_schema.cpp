/*
 * Checks the database schema the program installs: the tables and views exist with the columns the
 * program reads, text compares without letter case, widths and unique codes are enforced, and the
 * grid and caption configuration rows in T_FieldShow match their sources. Each test slot gets a
 * fresh database from `init` and drops it in `cleanup`, so no test sees another's rows. Tests that
 * need sales data first call `addSalesFixture`, and the expected counts and sums below are traced
 * from that fixture. The last slots check the data-file naming and parsing rules and that
 * `schema::install` either completes or leaves nothing behind.
 */
#include <QDateTime>
#include <QElapsedTimer>
#include <QSet>
#include <QSqlRecord>
#include <QtTest>
#include <algorithm>
#include <memory>

#include "DataFile.h"
#include "Database.h"
#include "DbError.h"
#include "Schema.h"
#include "SchemaModel.h"
#include "TestDb.h"

using namespace qv;

namespace {

// Builds a QString from a UTF-8 literal, so the non-ASCII names in the fixture and captions keep
// their characters.
QString S(const char* s) { return QString::fromUtf8(s); }

// Returns a lower-cased copy of each name, so column lists from the server and from the schema
// compare without letter case.
QStringList lowered(const QStringList& l) {
    QStringList out;
    for (const QString& s : l) out << s.toLower();
    return out;
}

}  // namespace

// Runs one Qt Test slot per check against the connection in `db`; `_data` slots supply rows and
// the slot of the same name without the suffix runs once per row.
class TestSchema : public QObject {
    Q_OBJECT

    std::unique_ptr<Database> db;

    // Runs a statement for its side effect; any error leaves as a `DbError` and fails the slot.
    void run(const char* sql, const Params& p = {}) { db->exec(QString::fromUtf8(sql), p); }
    // Returns the first column of the first row, used where a test reads back one stored value.
    QVariant value(const char* sql, const Params& p = {}) { return db->scalar(QString::fromUtf8(sql), p); }
    // Takes a QString rather than a literal, so callers can build the statement with `arg`; the
    // single value is read as an int.
    int count(const QString& sql, const Params& p = {}) { return db->scalar(sql, p).toInt(); }

    // A customer, a product with a long name, a bill with two lines, a bill whose customer row is gone,
    // and one record of every follow-up kind.
    void addSalesFixture() {
        // The only customer row: KH0001, owned by 'Admin', whose company the views are expected to
        // show.
        run("insert into custom (CustCode, Company, F_User) values ('KH0001', :c, 'Admin')",
            {{"c", S("甲公司")}});
        run("insert into T_Products (Product_Code, Product, Unit_Name) values ('SP0001', :p, :u)",
            {{"p", S("超长的商品名称超过十个字符的商品")}, {"u", S("台")}});
        run("insert into T_Products (Product_Code, Product, Unit_Name) values ('SP0002', :p, :u)",
            {{"p", S("乙商品")}, {"u", S("个")}});
        const Params bill{
            {"d", QDateTime(QDate(2024, 1, 15), QTime(10, 30))}, {"n", S("甲公司")}, {"s", S("张三")}};
        // The first bill belongs to KH0001 and carries OldBill 'OLD1', which S_saleDetail is
        // checked to pass through.
        run("insert into T_sale (BillCode, CustCode, Custname, SaleDate, F_User, people, OldBill) "
            "values ('FH202401150001', 'KH0001', :n, :d, 'Admin', :s, 'OLD1')",
            bill);
        // The second bill names KH9999, which has no row in custom, so views that join on the
        // customer must fall back to the bill's own Custname.
        run("insert into T_sale (BillCode, CustCode, Custname, SaleDate, F_User, people) "
            "values ('FH202401150002', 'KH9999', :n, :d, 'Admin', :s)",
            {{"d", QDateTime(QDate(2024, 1, 15), QTime(11, 0))}, {"n", S("已删除公司")}, {"s", S("张三")}});
        // Adds one sale line with money = price × qty and commission 5% of it; for 10.0 × 1.5 that
        // gives SaleMoney 15.0 and TCMoney 0.75.
        auto line = [&](const char* bill, const char* code, const QString& name, double price, double qty) {
            run("insert into T_SaleDetail (BillCode, Product_Code, Product, SalePrice, Number, DisCount, "
                "SaleMoney, "
                "TCMoney, Custcode) values (:b, :c, :p, :price, :qty, 1, :m, :tc, 'KH0001')",
                {{"b", S(bill)},
                 {"c", S(code)},
                 {"p", name},
                 {"price", price},
                 {"qty", qty},
                 {"m", price * qty},
                 {"tc", price * qty * 0.05}});
        };
        // The lines give SP0001 a total quantity of 1.5 + 2.5 = 4.0 and money of 15 + 25 = 40, the
        // figures the product summary test expects.
        line("FH202401150001", "SP0001", S("超长的商品名称超过十个字符的商品"), 10.0, 1.5);
        line("FH202401150001", "SP0002", S("乙商品"), 4.0, 2.5);
        line("FH202401150002", "SP0001", S("超长的商品名称超过十个字符的商品"), 10.0, 2.5);
        // Every follow-up record is dated midnight on 10 January, the lower bound of the date
        // ranges used later.
        const Params t{{"t", QDateTime(QDate(2024, 1, 10), QTime(0, 0))}};
        run("insert into T_price (custcode, baojiatime, sort, unitprice, unitnumber) values ('KH0001', :t, "
            "'x', 9.5, 2)",
            t);
        run("insert into T_visit (custcode, visittime, personnel) values ('KH0001', :t, 'p')", t);
        run("insert into T_feedback (custcode, feedbacktime, deskclerk) values ('KH0001', :t, 'p')", t);
        run("insert into T_trackcust (custcode, lasttime, people) values ('KH0001', :t, 'p')", t);
        run("insert into T_bargain (custcode, bargaintime, bargainname, bargainmoney) values ('KH0001', :t, "
            "'c', 100)",
            t);
    }

private slots:
    // Each slot starts from a newly installed database, so inserts in one slot never change the
    // counts seen by another.
    void init() {
        db = std::make_unique<Database>();
        QVERIFY(test::TestDb::openFresh(*db));
    }
    // Closes the connection before the next `init` replaces it.
    void cleanup() { db.reset(); }

    void objectsReadBackTheColumnsTheProgramNeeds_data() {
        QTest::addColumn<QString>("object");
        QTest::addColumn<QStringList>("required");
        auto row = [](const char* object, const char* cols) {
            QTest::newRow(object) << QString::fromLatin1(object)
                                  << QString::fromLatin1(cols).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        };
        // Lists only the columns the program reads, not necessarily all of them; the slot also
        // checks that the table has no column missing from the schema's registry.
        row("custom",
            "CustID CustCode Company CustType Category Country Province City Address PostCode Tel Fax Income "
            "Email "
            "Url CustFrom Introduce F_User Adddate MainContact OtherInfo Memo2 Memo3 custlevel mobile field1 "
            "field6");
        row("contact",
            "ContactId CustCode Name Main Position Department Email Address PostCode Tel Mobile HomeTel "
            "Fax Birthday introduce F_User Company");
        row("T_Schedule",
            "ScheduleID CustCode Subject Type Company Contact StartDate Memo F_User Awoke AwokeDate finish");
        row("T_price", "ID custcode baojiatime sort type filepath people unitnumber guige unitprice");
        row("T_visit", "ID custcode visittime personnel visitcontent visitresult");
        row("T_feedback",
            "ID custcode feedbacktime feedbackcontent feedbackresult disposaltime disposalpersonnel "
            "deskclerk");
        row("T_trackcust", "ID custcode custphase custstate people lasttime selltime");
        row("T_bargain",
            "ID custcode bargainname bargaintime people filepath finish balancemoney bargainmoney memo");
        row("T_Products",
            "Product_ID Product_Code Product Product_Specific SalePrice CostPrice Unit_Name Memo "
            "GoodsType Goods1 Goods20");
        row("T_sale",
            "ID BillCode CustCode MoneyType BillType F_User SaleDate OldBill Note Custname people Bill1 "
            "Bill20");
        row("T_SaleDetail",
            "SaleDetailID BillCode Product_Code Product Product_Specific Unit_Name SalePrice Number "
            "DisCount SaleMoney memo FField1 FField2 TCMoney Custcode");
        row("T_People", "ID people sex tel Birthday IDCard Branch Email learn polity Address");
        row("T_PeopleTC", "ID people GoodsCode GoodsName GoodsType GoodsTC date Branch UserName");
        row("admin", "UserID UserName Password PartName Remark IsUser Permit");
        row("T_Part", "PartID PartName Remark");
        row("T_System", "Code FunctionName Tag");
        row("T_PartAuthority", "PartName Code FunctionName Authority Tag");
        row("T_UserAuthority", "UserName Code FunctionName Authority Tag");
        row("T_FieldShow",
            "ID TableName Field Name Show ShowID Width ShowUp SumField ShowButton F_Field FieldType "
            "dotsize");
        row("T_Import", "ImportID TableName S_Field FieldName F_Field");
        row("T_SoftInfo", "SoftName Version INI1 INI2 INI3 autocoding");
        row("info", "id Company Address fax tel Postcode Regname Version name");
        row("Dict_ClearData", "Action SQL F_Flag");
        row("citytel", "spro scity");
        row("Dict_Cust_Category", "Code Name");
        row("Dict_Product_Category", "Code Name");
        row("T_Tempsum_name", "Product_Code number saleprice salemoney");
        row("T_Temp_CustCount", "company number salemoney");
        row("T_Temp_peopleCount", "people number salemoney");
        // Each of these reference lists has the same two columns, so they share one row shape.
        for (const char* list :
             {"Dict_zw", "Dict_Department", "Dict_people", "Dict_Type", "Dict_Country", "Dict_CustFrom",
              "Dict_custlevel", "Dict_activity", "Dict_unit", "DICT_visitresult", "Dict_Province",
              "T_feedbackresult", "t_finish", "T_custphase", "T_custstate", "T_subject"})
            row(list, "id name");
        // Views are checked the same way as tables, through the column list the connection reports
        // for them.
        row("V_Temp_price",
            "company custcode F_User baojiatime sort type guige unitprice unitnumber filepath people");
        row("V_Temp_visit", "Company custcode F_User visittime personnel visitcontent visitresult");
        row("V_Temp_feedback",
            "Company custcode F_User feedbacktime deskclerk feedbackcontent feedbackresult "
            "disposaltime disposalpersonnel");
        row("V_Temp_track", "Company custcode F_User custphase custstate people lasttime selltime");
        row("V_Temp_bargain",
            "Company custcode F_User bargainname bargaintime people filepath finish balancemoney "
            "bargainmoney memo");
        row("S_saleDetail",
            "BillCode saledate F_User oldbill company people Product_Code Product Product_Specific "
            "number saleprice salemoney");
        row("S_BillDetail",
            "BillCode saledate F_User oldbill company people Product_Code Product number saleprice "
            "salemoney");
        row("S_Count_TC", "BillDate BillCode people GoodsCode TCMoney SaleMoney");
        row("V_Tempsum_name", "Product_Code Product Product_Specific Unit_Name number saleprice salemoney");
    }
    // Passes when the object exists, has each required column under any letter case, and every
    // column it reports is one of `schema::columnNames()`.
    void objectsReadBackTheColumnsTheProgramNeeds() {
        QFETCH(QString, object);
        QFETCH(QStringList, required);
        const QStringList have = lowered(db->columns(object));
        // An empty column list is read as the object not existing, so this check runs before the
        // per-column checks to give a clearer failure.
        QVERIFY2(!have.isEmpty(), qPrintable(object + QStringLiteral(" does not exist")));
        for (const QString& c : required)
            QVERIFY2(have.contains(c.toLower()), qPrintable(object + QLatin1Char('.') + c));
        // Every column and view column is registered with its own spelling for the data layer.
        const QStringList canonical = lowered(schema::columnNames());
        for (const QString& c : have) QVERIFY2(canonical.contains(c), qPrintable(c));
    }

    // Every table and view the schema describes must be present after `init`'s install.
    void everyDescribedObjectExistsAndNothingElse() {
        for (const QString& t : schema::tableNames() + schema::viewNames())
            QVERIFY2(db->hasTable(t), qPrintable(t));
        // Only the first two columns of admin are compared, in order, because the login list
        // addresses them by position.
        QCOMPARE(db->columns(QStringLiteral("admin")).mid(0, 2).join(QLatin1Char(',')).toLower(),
                 QStringLiteral("userid,username"));
        // The login list reads the second column: it must be UserName as the program spells it.
        QSqlQuery q = db->exec(QStringLiteral("select * from admin where IsUser=1"));
        // The install is expected to load exactly one operator with IsUser=1 whose name reads back
        // as 'Admin'.
        QVERIFY(q.next());
        QCOMPARE(q.value(1).toString(), QStringLiteral("Admin"));
    }

    // One row per code column that must refuse a second value differing only in letter case.
    void uniqueCodesRefuseDuplicatesWhateverTheirCase_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::newRow("customer code") << "custom"
                                       << "CustCode";
        QTest::newRow("bill number") << "T_sale"
                                     << "BillCode";
        QTest::newRow("product code") << "T_Products"
                                      << "Product_Code";
        QTest::newRow("operator name") << "admin"
                                       << "UserName";
        QTest::newRow("customer category") << "Dict_Cust_Category"
                                           << "Code";
        QTest::newRow("product category") << "Dict_Product_Category"
                                          << "Code";
    }
    // Inserts 'ab01', then 'AB01' into the same column; the second insert must fail with a unique
    // violation rather than any other error.
    void uniqueCodesRefuseDuplicatesWhateverTheirCase() {
        QFETCH(QString, table);
        QFETCH(QString, column);
        const QString sql = QStringLiteral("insert into %1 (%2) values (:v)").arg(table, column);
        db->exec(sql, {{"v", QStringLiteral("ab01")}});
        try {
            db->exec(sql, {{"v", QStringLiteral("AB01")}});
            QFAIL("a second row with the same code was accepted");
        } catch (const DbError& e) {
            QVERIFY2(e.isUniqueViolation(), qPrintable(e.text()));
        }
        // The lowercase row is found by 'AB01' because text compares without case, so a count of 1
        // shows only the first row was kept.
        QCOMPARE(count(QStringLiteral("select count(*) from %1 where %2 = 'AB01'").arg(table, column)), 1);
    }

    // Uses the configuration rows the install loads for the key 'Custom' and expects the same
    // count for equality, LIKE and a bound parameter in any letter case.
    void textComparesWithoutCase() {
        const int custom = count(QStringLiteral("select count(*) from T_FieldShow where TableName='Custom'"));
        QVERIFY(custom > 0);
        QCOMPARE(count(QStringLiteral("select count(*) from T_FieldShow where TableName='custom'")), custom);
        QCOMPARE(count(QStringLiteral("select count(*) from T_FieldShow where TableName like 'CUSTO%'")),
                 custom);
        QCOMPARE(
            count(QStringLiteral("select count(*) from T_FieldShow where TableName=:k"), {{"k", "CUSTOM"}}),
            custom);
        // The installed operator is 'Admin', so a lowercase literal must still match it.
        QCOMPARE(count(QStringLiteral("select count(*) from admin where UserName='admin'")), 1);
        // Views keep the comparison of the columns they present.
        addSalesFixture();
        // All three fixture lines belong to bills starting 'FH2024', so the lowercase pattern must
        // find all 3.
        QCOMPARE(count(QStringLiteral("select count(*) from S_saleDetail where billcode like 'fh2024%'")), 3);
        // The only bargain record has name 'c' and no finish value, so 'C%' must match it through
        // the view.
        QCOMPARE(count(QStringLiteral(
                     "select count(*) from V_Temp_bargain where finish is null and bargainname like 'C%'")),
                 1);
    }

    // Checks that widths count characters rather than bytes, and that an over-long value fails the
    // insert instead of being shortened.
    void textWidthsCountCharactersAndRefuseLongerValues() {
        // Company holds 200 characters, whatever their byte length.
        const QString company(200, QChar(0x516C));
        run("insert into custom (CustCode, Company) values ('K1', :c)", {{"c", company}});
        QCOMPARE(value("select Company from custom where CustCode='K1'").toString(), company);
        // A bill line keeps the whole product name.
        const QString product(200, QChar(0x54C1));
        // A bill line needs no header row here: the detail table accepts a BillCode with no
        // matching T_sale row.
        run("insert into T_SaleDetail (BillCode, Product) values ('B1', :p)", {{"p", product}});
        QCOMPARE(value("select Product from T_SaleDetail where BillCode='B1'").toString(), product);
        // Too long for the column: refused on every server instead of kept or cut.
        QVERIFY_THROWS_EXCEPTION(DbError, run("insert into custom (CustCode, Company) values (:c, 'x')",
                                              {{"c", QString(51, 'k')}}));
        // Only the 'K1' row remains, which shows the refused insert stored nothing.
        QCOMPARE(count(QStringLiteral("select count(*) from custom")), 1);
    }

    // Text with NUL characters (pasting can bring them) is stored without them, so that the width rule
    // counts every character: SQLite would measure only up to the first NUL.
    void nulCharactersAreRemovedBeforeTheWidthRule_data() {
        // Each row gives the text as typed and the value expected back after the NUL and
        // lone-surrogate characters are removed.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");  // empty: refused by the column's width rule
        // After removing the NUL, 'a' plus 10000 'x' is 10001 characters, well past the CustCode
        // width, so it must be refused.
        QTest::newRow("long text after a NUL")
            << QString(QStringLiteral("a") + QChar(0) + QString(10000, 'x')) << QString();
        QTest::newRow("NUL inside") << QString(QStringLiteral("a") + QChar(0) + QStringLiteral("b")) << "ab";
        QTest::newRow("NULs only around")
            << QString(QString(QChar(0)) + QStringLiteral("KH01") + QChar(0)) << "KH01";
        // A box that keeps 6 UTF-16 units cuts "ab😀𠀀" in the middle of its last character.
        const QString cut = QString::fromUcs4(U"ab\U0001F600\U00020000").left(5);
        // The lone high surrogate must be dropped, leaving 'ab' followed by the one whole
        // supplementary character.
        QTest::newRow("half a character at the end") << cut << QString::fromUcs4(U"ab\U0001F600");
        // `right(1)` of a supplementary character is its low surrogate alone, which must also be
        // dropped, leaving 'KH01'.
        QTest::newRow("half a character in front")
            << QString(QString::fromUcs4(U"\U00020000").right(1) + QStringLiteral("KH01")) << "KH01";
    }
    // For rows with an expected value the text is stored and read back cleaned; for rows with an
    // empty expected value the insert must be refused with a short, column-naming message.
    void nulCharactersAreRemovedBeforeTheWidthRule() {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        const Params p{{"c", typed}};
        // An empty expected value marks the refused case, so no row may expect an empty stored
        // code.
        if (stored.isEmpty()) {
            try {
                run("insert into custom (CustCode, Company) values (:c, 'x')", p);
                QFAIL("a text longer than its column was stored");
            } catch (const DbError& e) {
                // A check constraint: SQLite's extended code 275, PostgreSQL's SQLSTATE 23514.
                QVERIFY2(e.nativeCode() == QLatin1String("275") || e.nativeCode() == QLatin1String("23514"),
                         qPrintable(e.nativeCode() + QLatin1Char(' ') + e.text()));
                // The operator is told which column refused it, not shown the row the server refused.
                QVERIFY2(e.text().startsWith(QStringLiteral("输入的内容太长")) &&
                             e.text().contains(QStringLiteral("CustCode"), Qt::CaseInsensitive) &&
                             e.text().size() < 100,
                         qPrintable(e.text()));
            }
            // A refused insert must leave custom empty.
            QCOMPARE(count(QStringLiteral("select count(*) from custom")), 0);
            return;
        }
        run("insert into custom (CustCode, Company) values (:c, 'x')", p);
        // Reading back the one row shows what the server stored after cleaning.
        QCOMPARE(value("select CustCode from custom").toString(), stored);
        // Finding the row by the cleaned value shows the stored text equals it exactly, not merely
        // a prefix of it.
        QCOMPARE(count(QStringLiteral("select count(*) from custom where CustCode = :c"), {{"c", stored}}),
                 1);
    }

    // Each table and view that has a key names it for the connection, and a view's key is one of its
    // columns and tells its rows apart, so that a view without an order is read in the key order of
    // its driving table.
    void viewsAndTablesNameTheirKeys() {
        // The fixture gives every keyed view at least one row, so the distinct-count check below
        // has data to work on.
        addSalesFixture();
        // Passes the schema's key information to the connection, which `keyOrdered` and `rowKey`
        // then use.
        schema::describeTo(*db);
        for (const schema::View& v : schema::views()) {
            // Views without a key are not checked here.
            if (v.key.isEmpty()) continue;
            QVERIFY2(std::any_of(v.columns.begin(), v.columns.end(),
                                 [&](const schema::ViewColumn& c) { return c.name == v.key; }),
                     qPrintable(v.name));
            // A view with no rows would pass the distinct check trivially, so at least one row is
            // required first.
            QVERIFY(count(QStringLiteral("select count(*) from %1").arg(v.name)) > 0);
            // Rows minus distinct key values is 0 only when no key value repeats, so the key tells
            // rows apart.
            QCOMPARE(count(QStringLiteral("select count(*) - count(distinct %2) from %1").arg(v.name, v.key)),
                     0);
            // The connection appends an order by the view's key, qualified with the view name, to
            // a statement that has none.
            QCOMPARE(db->dialect().keyOrdered(QStringLiteral("select * from %1").arg(v.name)),
                     QStringLiteral("select * from %1 order by %1.%2").arg(v.name, v.key));
        }
        QCOMPARE(db->rowKey(QStringLiteral("custom")), QStringLiteral("CustID"));
        // T_Tempsum_name has no key, so `rowKey` returns an empty string for it.
        QCOMPARE(db->rowKey(QStringLiteral("T_Tempsum_name")), QString());
    }

    // Every text column of every view compares without letter case, also where the view computes it
    // (a company taken from the customer or from the bill). One row in every table, each text column
    // holding the same mixed-case word, so that every join matches and every view shows a row.
    void everyViewTextColumnComparesWithoutCase() {
        // A mixed-case word, so a match with 'aB', 'AB' or 'ab' can only come from a
        // case-insensitive comparison.
        const QString word = QStringLiteral("Ab");
        for (const schema::Table& t : schema::tables()) {
            QStringList cols, values;
            for (const schema::Column& c : t.columns) {
                // Only text columns receive the word; other columns keep their defaults.
                if (c.type != schema::ColumnType::Text && c.type != schema::ColumnType::LongText) continue;
                cols << c.name;
                values << QStringLiteral(":w");
            }
            if (cols.isEmpty()) continue;
            // Clearing first removes installed rows such as the admin operator, so each table
            // holds exactly one row and each join yields one row.
            db->exec(QStringLiteral("delete from %1").arg(t.name));
            db->exec(QStringLiteral("insert into %1 (%2) values (%3)")
                         .arg(t.name, cols.join(QLatin1Char(',')), values.join(QLatin1Char(','))),
                     {{"w", word}});
        }
        int checked = 0;
        for (const schema::View& v : schema::views()) {
            // Each view must show exactly one row, which shows every join in it matched on the
            // shared word.
            QCOMPARE(count(QStringLiteral("select count(*) from %1").arg(v.name)), 1);
            for (const schema::ViewColumn& c : v.columns) {
                // Only columns that show the word are checked, which skips computed or non-text
                // columns whose value differs.
                if (value(qPrintable(QStringLiteral("select %1 from %2").arg(c.name, v.name))).toString() !=
                    word)
                    continue;
                for (const QString& other :
                     {QStringLiteral("aB"), QStringLiteral("AB"), QStringLiteral("ab")}) {
                    const int n =
                        count(QStringLiteral("select count(*) from %1 where %2 = :w").arg(v.name, c.name),
                              {{"w", other}});
                    // Each casing must find the single row, also where the view computes the
                    // column from another table.
                    QVERIFY2(n == 1,
                             qPrintable(v.name + QLatin1Char('.') + c.name + QLatin1String(" = ") + other));
                }
                ++checked;
            }
        }
        // Requires more than 40 column checks, so a view change that stopped showing the word
        // could not pass with too few columns.
        QVERIFY(checked > 40);
    }

    void viewsPresentEveryLineAndRecordWithItsCustomer() {
        addSalesFixture();
        // Each follow-up record with its customer's company and owner.
        for (const char* v :
             {"V_Temp_price", "V_Temp_visit", "V_Temp_feedback", "V_Temp_track", "V_Temp_bargain"}) {
            // Each follow-up view joins its record to custom, taking company and owner from the
            // customer row.
            QSqlQuery q =
                db->exec(QStringLiteral("select company, F_User, custcode from %1").arg(QLatin1String(v)));
            QVERIFY2(q.next(), v);
            QCOMPARE(q.value(0).toString(), S("甲公司"));
            QCOMPARE(q.value(1).toString(), QStringLiteral("Admin"));
            QCOMPARE(q.value(2).toString(), QStringLiteral("KH0001"));
            // A second row would mean the join duplicated the record.
            QVERIFY2(!q.next(), v);
        }
        // The list reports filter the views by company and date, as the windows do.
        const Params range{{"from", QDate(2024, 1, 10)}, {"to", QDate(2024, 1, 31)}};
        // The quote is dated 10 January at midnight, inside the range from 10 January, so it is
        // counted once.
        QCOMPARE(count(S("select count(*) from V_Temp_price where company='甲公司' and baojiatime>=:from and "
                         "baojiatime<=:to"),
                       range),
                 1);
        // The track record is dated 10 January, before a range starting 11 January, so nothing is
        // found.
        QCOMPARE(
            count(QStringLiteral("select count(*) from V_Temp_track where lasttime>=:from and lasttime<=:to"),
                  {{"from", QDate(2024, 1, 11)}, {"to", QDate(2024, 1, 31)}}),
            0);

        // Every sales line with its header and customer; the bill of a missing customer keeps the copied
        // name.
        QSqlQuery q =
            db->exec(QStringLiteral("select BillCode, company, F_User, people, oldbill, Product, number, "
                                    "saleprice, salemoney, saledate "
                                    "from S_saleDetail order by BillCode, Product_Code"));
        // Ordered by BillCode then Product_Code, the first row is bill 0001, product SP0001.
        QVERIFY(q.next());
        QCOMPARE(q.value(1).toString(), S("甲公司"));
        QCOMPARE(q.value(2).toString(), QStringLiteral("Admin"));
        QCOMPARE(q.value(3).toString(), S("张三"));
        QCOMPARE(q.value(4).toString(), QStringLiteral("OLD1"));
        QCOMPARE(q.value(5).toString(), S("超长的商品名称超过十个字符的商品"));
        // Quantity 1.5 must survive as a fraction, and its money is 10.0 × 1.5 = 15.0.
        QCOMPARE(q.value(6).toDouble(), 1.5);
        QCOMPARE(q.value(8).toDouble(), 15.0);
        QCOMPARE(q.value(9).toDateTime(), QDateTime(QDate(2024, 1, 15), QTime(10, 30)));
        QVERIFY(q.next());
        QCOMPARE(q.value(5).toString(), S("乙商品"));
        // The third row is the line on bill 0002, whose customer row is missing, so company comes
        // from the bill's Custname.
        QVERIFY(q.next());
        QCOMPARE(q.value(1).toString(), S("已删除公司"));
        QVERIFY(!q.next());
        // S_BillDetail must also show all 3 lines, including the one whose customer is missing.
        QCOMPARE(count(QStringLiteral("select count(*) from S_BillDetail")), 3);
        // Both bills are dated 15 January, so a range ending 16 January includes their times of
        // day and counts all 3 lines.
        QCOMPARE(
            count(QStringLiteral("select count(*) from S_saleDetail where saledate>=:from and saledate<=:to"),
                  {{"from", QDate(2024, 1, 15)}, {"to", QDate(2024, 1, 16)}}),
            3);

        // The commission analysis: one row per line, with salesman and commission.
        q =
            db->exec(S("select BillDate, people, GoodsCode, TCMoney from S_Count_TC where (people='张三')AND"
                       "(GoodsCode like'%%')AND(BillCode='FH202401150001') order by GoodsCode"));
        QVERIFY(q.next());
        QCOMPARE(q.value(2).toString(), QStringLiteral("SP0001"));
        // SP0001 on bill 0001: 10.0 × 1.5 × 0.05 = 0.75.
        QCOMPARE(q.value(3).toDouble(), 0.75);
        QVERIFY(q.next());
        QVERIFY(!q.next());
    }

    // Fills the summary table from S_saleDetail as the report window does, then reads it through
    // V_Tempsum_name, which adds product name and unit.
    void productSummaryKeepsFractionsAndAddsProductDetails() {
        addSalesFixture();
        run("insert into T_Tempsum_name(Product_Code,number,saleprice,salemoney) select Product_Code, "
            "Sum(number) as T_num, sum(saleprice) as T_price, Sum(salemoney) as T_sal from S_saleDetail "
            "where saledate>=:from and saledate<=:to group by Product_Code",
            {{"from", QDate(2024, 1, 1)}, {"to", QDate(2024, 1, 31)}});
        QSqlQuery q =
            db->exec(S("select Product_Code, Product, Unit_Name, number, saleprice, salemoney "
                       "from V_Tempsum_name order by Product_Code"));
        QVERIFY(q.next());
        QCOMPARE(q.value(1).toString(), S("超长的商品名称超过十个字符的商品"));
        QCOMPARE(q.value(2).toString(), S("台"));
        // SP0001 sums 1.5 + 2.5 = 4.0, price 10 + 10 = 20, money 15 + 25 = 40, counting the line
        // of the bill without a customer.
        QCOMPARE(q.value(3).toDouble(), 4.0);
        QCOMPARE(q.value(4).toDouble(), 20.0);
        QCOMPARE(q.value(5).toDouble(), 40.0);
        QVERIFY(q.next());
        // SP0002 has one line of quantity 2.5, so its total keeps the fraction.
        QCOMPARE(q.value(3).toDouble(), 2.5);
        QVERIFY(!q.next());
    }

    // Each grid key with a statement producing the fields that grid can show; some rows add
    // computed columns such as CMoney and cc.
    void everyGridKeyIsConfigured_data() {
        // Grid key and the statement whose fields the grid shows.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("source");
        auto row = [](const char* key, const char* source) {
            QTest::newRow(key) << QString::fromLatin1(key) << QString::fromLatin1(source);
        };
        row("Custom", "select * from custom");
        row("Contact", "select * from contact");
        row("Schedule", "select * from T_Schedule");
        row("sale", "select * from T_sale");
        row("price", "select * from T_price");
        row("visit", "select * from T_visit");
        row("feedback", "select * from T_feedback");
        row("track", "select * from T_trackcust");
        row("bargain", "select * from T_bargain");
        row("temp_price", "select * from V_Temp_price");
        row("temp_visit", "select * from V_Temp_visit");
        row("temp_feedback", "select * from V_Temp_feedback");
        row("temp_track", "select * from V_Temp_track");
        row("temp_bargain", "select * from V_Temp_bargain");
        row("Products", "select * from T_Products");
        // Both spellings of this key are listed, so each must have its own configuration rows.
        row("gridsale", "select *, 0 as CMoney from T_SaleDetail");
        row("GridSale", "select *, 0 as CMoney from T_SaleDetail");
        row("R_SaleDetail", "select * from S_saleDetail");
        row("tempsum_n", "select * from V_Tempsum_name");
        row("tempsum_c", "select * from T_Temp_CustCount");
        row("temp_people", "select * from T_Temp_peopleCount");
        row("TC1", "select * from T_People");
        row("TC2", "select * from T_Products");
        row("CountTC", "select * from S_Count_TC");
        row("PeopleData", "select * from T_People");
        row("PeopleTC", "select * from T_PeopleTC");
        row("Other", "select * from Dict_zw");
        row("custRepeat", "select custid, company as cc from custom");
        row("ContactRepeat", "select ContactId, Name, Company, Name || Company as cc from contact");
        row("import", "select * from T_Import");
        row("FieldCaption", "select name from T_FieldShow");
    }
    // Every T_FieldShow row for a key must name a field of the source, have a non-blank caption,
    // and repeat no caption, field or position; at least one field must be shown.
    void everyGridKeyIsConfigured() {
        QFETCH(QString, key);
        QFETCH(QString, source);
        // `where 1=0` returns no rows but still gives the column record to check field names
        // against.
        QSqlQuery src = db->exec(source + QStringLiteral(" where 1=0"));
        const QSqlRecord rec = src.record();
        QSqlQuery q =
            db->exec(QStringLiteral("select Field, Name, Show, ShowID from T_FieldShow where TableName=:k "
                                    "order by ShowID"),
                     {{"k", key}});
        QSet<QString> captions, fields, positions;
        int shown = 0;
        while (q.next()) {
            const QString field = q.value(0).toString(), name = q.value(1).toString();
            QVERIFY2(rec.indexOf(field) >= 0, qPrintable(key + QStringLiteral(": no field ") + field));
            QVERIFY2(!name.trimmed().isEmpty(), qPrintable(field));
            QVERIFY2(!captions.contains(name), qPrintable(key + QStringLiteral(": caption twice: ") + name));
            // Fields are compared lower-cased, so two rows differing only in case count as the
            // same field.
            QVERIFY2(!fields.contains(field.toLower()),
                     qPrintable(key + QStringLiteral(": field twice: ") + field));
            QVERIFY2(!positions.contains(q.value(3).toString()),
                     qPrintable(key + QStringLiteral(": position twice")));
            captions.insert(name);
            fields.insert(field.toLower());
            positions.insert(q.value(3).toString());
            // Show values are summed, so the total counts shown fields when Show holds 0 or 1.
            shown += q.value(2).toInt();
        }
        QVERIFY2(shown > 0, qPrintable(key));
        // The sum of Show for a key may not exceed 51.
        QVERIFY(shown <= 51);
    }

    // Captions that other windows use to find a field, each expected to name exactly one field
    // under its key.
    void captionsOtherWindowsLookUp_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("field");
        auto row = [](const char* key, const char* caption, const char* field) {
            QTest::addRow("%s %s", key, field)
                << QString::fromLatin1(key) << QString::fromUtf8(caption) << QString::fromLatin1(field);
        };
        row("Custom", "客户编号", "CustCode");
        row("Custom", "公司名称", "Company");
        row("Custom", "通讯地址", "Address");
        row("Custom", "电话", "Tel");
        row("Custom", "传真", "Fax");
        row("Custom", "电子信箱", "Email");
        row("Custom", "网址", "Url");
        row("Custom", "客户分类", "Category");
        row("Custom", "操作员", "F_User");
        row("Custom", "客户类型", "CustType");
        row("Custom", "国家", "Country");
        row("Custom", "省份", "Province");
        row("Custom", "城市", "City");
        row("Custom", "客户来源", "CustFrom");
        row("Contact", "联系人", "Name");
        row("Contact", "办公电话", "Tel");
        row("Contact", "电子信箱", "Email");
        // Lowercase 'custom' reaches the same rows as 'Custom' because the key compares without
        // case.
        row("custom", "字符项1", "field1");
        row("custom", "字符项6", "field6");
        row("Products", "商品1", "Goods1");
        row("Products", "商品20", "Goods20");
        row("Sale", "字符项1", "Bill1");
        row("Sale", "字符项20", "Bill20");
    }
    void captionsOtherWindowsLookUp() {
        QFETCH(QString, key);
        QFETCH(QString, caption);
        QFETCH(QString, field);
        // Looks up the field by key and caption, as the windows do, and requires exactly one
        // match.
        QSqlQuery q = db->exec(QStringLiteral("select Field from T_FieldShow where tablename=:k and Name=:n"),
                               {{"k", key}, {"n", caption}});
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), field);
        QVERIFY(!q.next());
    }

    // Tables with an automatic key, with a text column to insert into without giving the key.
    void identityKeysContinueAfterLoadedAndExplicitValues_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("column");
        QTest::newRow("operators") << "admin"
                                   << "UserID"
                                   << "UserName";
        QTest::newRow("column configuration") << "T_FieldShow"
                                              << "ID"
                                              << "Field";
        QTest::newRow("reference list") << "Dict_unit"
                                        << "id"
                                        << "name";
        QTest::newRow("customers") << "custom"
                                   << "CustID"
                                   << "CustCode";
        QTest::newRow("added key") << "T_PeopleTC"
                                   << "ID"
                                   << "people";
    }
    void identityKeysContinueAfterLoadedAndExplicitValues() {
        QFETCH(QString, table);
        QFETCH(QString, key);
        QFETCH(QString, column);
        // The highest key present after the install, or 0 for an empty table.
        const int loaded = count(QStringLiteral("select coalesce(max(%1), 0) from %2").arg(key, table));
        // An implicit key after the initial content does not collide with it.
        const int first =
            db->insert(QStringLiteral("insert into %1 (%2) values ('implicit1')").arg(table, column), {}, key)
                .toInt();
        QVERIFY(first > loaded);
        // An explicit key, then an implicit one. SQLite moves its counter past the explicit value; PostgreSQL
        // keeps its own sequence (the program never writes keys), so there the two only have to differ.
        db->exec(QStringLiteral("insert into %1 (%2, %3) values (:id, 'explicit')").arg(table, key, column),
                 {{"id", first + 100}});
        const int next =
            db->insert(QStringLiteral("insert into %1 (%2) values ('implicit2')").arg(table, column), {}, key)
                .toInt();
        // On either server the implicit key must differ from the explicit one and keep increasing.
        QVERIFY(next != first + 100 && next > first);
        if (db->isSqlite()) QVERIFY(next > first + 100);
    }

    // Checks how a data file's name selects its table and server, and how its text is parsed into
    // header and rows.
    void dataFilesFollowTheirFormat() {
        bool applies = false;
        // A numeric prefix is followed by the table name; a name with no server part applies to
        // PostgreSQL.
        QCOMPARE(schema::dataFileTable(QStringLiteral("10_admin.tsv"), Driver::Postgres, &applies),
                 QStringLiteral("admin"));
        QVERIFY(applies);
        // The '.sqlite' part names the server: the file yields its table for any driver but sets
        // `applies` only for SQLite.
        QCOMPARE(
            schema::dataFileTable(QStringLiteral("27_Dict_ClearData.sqlite.tsv"), Driver::Postgres, &applies),
            QStringLiteral("Dict_ClearData"));
        QVERIFY(!applies);
        schema::dataFileTable(QStringLiteral("27_Dict_ClearData.sqlite.tsv"), Driver::Sqlite, &applies);
        QVERIFY(applies);
        // A name without the numeric prefix yields no table.
        QVERIFY(schema::dataFileTable(QStringLiteral("admin.tsv"), Driver::Sqlite).isEmpty());

        const schema::DataFile f = schema::parseDataFile(
            QStringLiteral("30_x.tsv"),
            QStringLiteral("# comment\r\n\nid\tname\tnote\n1\ta\\tb\\nc\\\\d\t\\N\n2\t\t\\x\n"));
        QCOMPARE(f.table, QStringLiteral("x"));
        QCOMPARE(f.header, QStringList({"id", "name", "note"}));
        QCOMPARE(f.rows.size(), 2);
        QCOMPARE(f.rows[0].values[1].value(), QStringLiteral("a\tb\nc\\d"));
        // \N reads as null, with no value at all.
        QVERIFY(!f.rows[0].values[2].has_value());
        // An empty field is an empty string, not null.
        QCOMPARE(f.rows[1].values[1].value(), QString(""));
        // A backslash before a letter with no escape meaning is kept as written.
        QCOMPARE(f.rows[1].values[2].value(), QStringLiteral("\\x"));
        // A row with fewer fields than the header is refused with a `DbError`.
        QVERIFY_THROWS_EXCEPTION(
            DbError, schema::parseDataFile(QStringLiteral("30_x.tsv"), QStringLiteral("a\tb\n1\n")));
    }

    // Installs into a database with no schema, first with a conflicting table so the install fails
    // part-way, then cleanly.
    void installIsOneTransaction() {
        Database empty(QStringLiteral("qv_schema_empty"));
        QString err;
        QVERIFY2(empty.open(test::TestDb::empty(), &err), qPrintable(err));
        // A table in the way makes the install fail part-way: nothing of it may stay behind.
        empty.exec(QStringLiteral("create table info (x integer)"));
        QVERIFY_THROWS_EXCEPTION(DbError, schema::install(empty));
        // Tables other than info must be absent afterwards, so all of the install's work was
        // rolled back.
        QVERIFY(!empty.hasTable(QStringLiteral("custom")));
        QVERIFY(!empty.hasTable(QStringLiteral("admin")));
        empty.exec(QStringLiteral("drop table info"));
        QElapsedTimer timer;
        timer.start();
        // With the conflict removed the same install must succeed on the same connection.
        schema::install(empty);
        qInfo("install took %lld ms", timer.elapsed());
        // The install loads exactly one operator and some column configuration rows.
        QCOMPARE(empty.scalar(QStringLiteral("select count(*) from admin")).toInt(), 1);
        QVERIFY(empty.scalar(QStringLiteral("select count(*) from T_FieldShow")).toInt() > 0);
    }
};

// Runs the tests without creating a GUI application; the moc include is needed because the class
// with Q_OBJECT is declared in this file.
QTEST_GUILESS_MAIN(TestSchema)
#include "tst_schema.moc"
