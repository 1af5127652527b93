// Printing a sales bill through the shipped templates: the lines as the editor holds them (unsaved ones
// included) with their total in figures and in words, the bill's own customer, and the designer, which
// never stores one print's amount in the template.
#include <QDir>
#include <QFile>
#include <QtTest>

#include "AmountInWords.h"
#include "DataModuleReports.h"
#include "Dataset.h"
#include "Frm_Data.h"
#include "Frm_Design.h"
#include "Frm_Preview.h"
#include "Money.h"
#include "ReportWiring.h"
#include "SaleBillPrint.h"
#include "SaleBillSave.h"
#include "WidgetAccess.h"
#include "WindowTest.h"

using namespace qv;

namespace {

const QString kBill = QStringLiteral("FH202403150001");

Money money(const QString& text) {
    Money m;
    if (!Money::parse(text, &m)) qFatal("bad money literal %s", qPrintable(text));
    return m;
}

QStringList texts(const PreparedReport& r) {
    QStringList out;
    for (const PreparedPage& p : r.pages)
        for (const PreparedItem& it : p.allItems())
            if (it.kind == ReportObject::Kind::Text) out << it.text();
    return out;
}

void copyShipped(const QString& home, const QString& name) {
    const QString from = QDir(qEnvironmentVariable("QUORVAN_SOURCE_DIR", QStringLiteral(QUORVAN_SOURCE_DIR)))
                             .filePath(QStringLiteral("resources/Reports/") + name);
    const QString to = QDir(home).filePath(QStringLiteral("Reports/") + name);
    QDir().mkpath(QFileInfo(to).absolutePath());
    QFile::remove(to);
    QVERIFY2(QFile::copy(from, to), qPrintable(from));
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

class TestSaleBillPrint : public test::WindowTest {
    Q_OBJECT

    Database& db() { return ws->db(); }
    Frm_Data& data() { return *ws->data; }
    Dataset& lines() { return *data().Qry_SaleDetail; }

    void setUp() override {
        copyShipped(ws->home, QStringLiteral("fr_bills.frf"));
        copyShipped(ws->home, QStringLiteral("fr_bill1.frf"));
        db().execute(QStringLiteral("delete from info"));
        db().execute(QStringLiteral("insert into info (Company) values ('我方公司')"));
        // Two customers of one company name at different addresses.
        db().execute(
            QStringLiteral("insert into custom (CustCode, Company, Address, Tel) values "
                           "('KH0001', '星河贸易', '上海市南京路1号', '021-1111'), "
                           "('KH0002', '星河贸易', '北京市长安街2号', '010-2222'), "
                           "('KH0003', '远洋电子', '广州市中山路3号', '020-3333')"));
        loadDataModuleReports(*ws->ctx);
    }

    // A stored bill of the customer with one stored line, shown in the editor: the header is Qry_Sale's
    // current row, the lines are in cached updates and show their amounts.
    void showBill(const QString& custCode, const QString& company) {
        db().execute(
            QStringLiteral("insert into T_sale (BillCode, CustCode, Custname, F_User, people) "
                           "values (:b, :c, :n, 'admin', '张三')"),
            {{QStringLiteral("b"), kBill}, {QStringLiteral("c"), custCode}, {QStringLiteral("n"), company}});
        db().execute(
            QStringLiteral("insert into T_SaleDetail (BillCode, Product_Code, Product, SalePrice, "
                           "Number, DisCount, SaleMoney) values (:b, 'SP01', '打印纸', 10, 2, 1, 20)"),
            {{QStringLiteral("b"), kBill}});
        lines().setCachedUpdates(true);
        data().setBillEditorOpen(true);
        data().OpenQuery(*data().Qry_Sale, QStringLiteral("select * from T_sale order by BillCode"));
        data().OpenQuery(
            lines(),
            QStringLiteral("select * from T_SaleDetail where BillCode=:BillCode order by SaleDetailID"),
            {{QStringLiteral("BillCode"), kBill}});
        QVERIFY(lines().isOpen());
        QCOMPARE(lines().rowCount(), 1);
    }
    void addLine(const QString& code, const QString& price, double number, double discount) {
        lines().append();
        lines().setValue(QStringLiteral("BillCode"), kBill);
        lines().setValue(QStringLiteral("Product_Code"), code);
        lines().setValue(QStringLiteral("Product"), code + QStringLiteral(u"品"));
        lines().setValue(QStringLiteral("SalePrice"), money(price).toVariant());
        lines().setValue(QStringLiteral("Number"), number);
        lines().setValue(QStringLiteral("DisCount"), discount);
        lines().post();
    }
    // Prints the bill (with the editor's header when given) and returns the texts of the preview.
    QStringList print(SaleBillLayout layout, const SaleBillHeader* header = nullptr) {
        QStringList shown;
        bool seen = false;
        ws->onModal([&](QDialog& d) {
            auto* p = qobject_cast<Frm_Preview*>(&d);
            QVERIFY(p);
            seen = true;
            shown = texts(p->state().report());
            d.reject();
        });
        if (header) printSaleBill(*ws->ctx, nullptr, layout, *header);
        else printSaleBill(*ws->ctx, nullptr, layout);
        [&] { QVERIFY(seen); }();
        return shown;
    }

private slots:
    void initTestCase() { QGuiApplication::setQuitOnLastWindowClosed(false); }

    // The lines as the editor holds them, saved or not, print with their amounts, and the words say
    // the same total as the figures. The stored line is 10 × 2 = 20.00.
    void totalInFiguresAndWordsAgree_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QStringList>("amounts");
        QTest::newRow("stored line only") << ""
                                          << "20.00" << QStringList{"20.00"};
        QTest::newRow("unsaved line added") << "add"
                                            << "29.45" << QStringList{"20.00", "9.45"};
        QTest::newRow("stored line changed, unsaved") << "change"
                                                      << "35.00" << QStringList{"35.00"};
        QTest::newRow("goods returned, negative total") << "return"
                                                        << "-10.00" << QStringList{"20.00", "-30.00"};
        QTest::newRow("all lines removed") << "remove"
                                           << "0.00" << QStringList{};
    }
    void totalInFiguresAndWordsAgree() {
        QFETCH(QString, change);
        QFETCH(QString, total);
        QFETCH(QStringList, amounts);
        showBill(QStringLiteral("KH0003"), QStringLiteral(u"远洋电子"));
        if (change == QLatin1String("add")) addLine(QStringLiteral("SP02"), QStringLiteral("3.5"), 3, 0.9);
        if (change == QLatin1String("return")) addLine(QStringLiteral("SP03"), QStringLiteral("15"), -2, 1);
        if (change == QLatin1String("change")) {
            lines().first();
            lines().edit();
            lines().setValue(QStringLiteral("Number"), 3.5);
            lines().post();
        }
        if (change == QLatin1String("remove")) {
            lines().first();
            lines().remove();
        }
        const QStringList shown = print(SaleBillLayout::WithPrices);
        QVERIFY2(shown.contains(total), qPrintable(shown.join(u'|')));
        const Money m = money(total);
        const QString words =
            m < Money() ? QStringLiteral("-") + amountInWords(Money() - m) : amountInWords(m);
        QVERIFY2(shown.contains(words), qPrintable(shown.join(u'|')));
        for (const QString& a : amounts) QVERIFY2(shown.contains(a), qPrintable(a));
        // Printing sends nothing to the database: the stored line keeps its amount.
        QCOMPARE(db().scalar(QStringLiteral("select count(*) from T_SaleDetail")).toInt(), 1);
        QCOMPARE(Money::fromVariant(db().scalar(QStringLiteral("select SaleMoney from T_SaleDetail"))),
                 money(QStringLiteral("20")));
    }

    // The template reads the bill's own customer: by its code, though another customer has the same
    // company name; a bill stored without a code finds its customer by company name. The layout
    // without prices prints the same customer, and neither amounts nor words.
    void billsOwnCustomer_data() {
        QTest::addColumn<QString>("custCode");
        QTest::addColumn<QString>("company");
        QTest::addColumn<QString>("address");
        QTest::newRow("second of a repeated name")
            << "KH0002" << QStringLiteral(u"星河贸易") << QStringLiteral(u"地址：北京市长安街2号");
        QTest::newRow("first of a repeated name")
            << "KH0001" << QStringLiteral(u"星河贸易") << QStringLiteral(u"地址：上海市南京路1号");
        QTest::newRow("no code stored")
            << "" << QStringLiteral(u"远洋电子") << QStringLiteral(u"地址：广州市中山路3号");
    }
    void billsOwnCustomer() {
        QFETCH(QString, custCode);
        QFETCH(QString, company);
        QFETCH(QString, address);
        showBill(custCode, company);
        for (SaleBillLayout layout : {SaleBillLayout::WithPrices, SaleBillLayout::WithoutPrices}) {
            const QStringList shown = print(layout);
            QVERIFY2(shown.contains(address), qPrintable(shown.join(u'|')));
            QVERIFY(shown.contains(QStringLiteral(u"客户：") + company));
            QVERIFY(shown.contains(QStringLiteral(u"我方公司")));
            QVERIFY(shown.contains(QStringLiteral(u"单号：") + kBill));
            const bool priced = layout == SaleBillLayout::WithPrices;
            QCOMPARE(shown.contains(QStringLiteral("20.00")), priced);
            QCOMPARE(shown.contains(amountInWords(money(QStringLiteral("20")))), priced);
        }
    }

    // A bill the editor shows but has not stored (a new one, while Qry_Sale's current row is another
    // bill) prints its own header and customer, not those of the list's current bill.
    void unsavedBillPrintsItsOwnHeader() {
        showBill(QStringLiteral("KH0001"), QStringLiteral(u"星河贸易"));
        SaleBillHeader h;
        h.billCode = QStringLiteral("FH202403150002");
        h.saleDate = QDateTime(QDate(2024, 3, 15), QTime(10, 0));
        h.custCode = QStringLiteral("KH0003");
        h.custName = QStringLiteral(u"远洋电子");
        h.user = QStringLiteral("admin");
        h.salesman = QStringLiteral(u"李四");
        for (SaleBillLayout layout : {SaleBillLayout::WithPrices, SaleBillLayout::WithoutPrices}) {
            const QStringList shown = print(layout, &h);
            QVERIFY2(shown.contains(QStringLiteral(u"单号：FH202403150002")), qPrintable(shown.join(u'|')));
            QVERIFY(!shown.contains(QStringLiteral(u"单号：") + kBill));
            QVERIFY(shown.contains(QStringLiteral(u"日期：2024-03-15")));
            QVERIFY(shown.contains(QStringLiteral(u"客户：远洋电子")));
            QVERIFY(shown.contains(QStringLiteral(u"地址：广州市中山路3号")));
            QVERIFY(shown.join(u'|').contains(QStringLiteral(u"经手人：李四")));
        }
        QCOMPARE(db().scalar(QStringLiteral("select count(*) from T_sale")).toInt(), 1);
    }

    // The words belong to one print: a designer save afterwards writes the template without them, the
    // loaded template keeps its empty text, and the next print shows the total of its own lines.
    void designerSaveAfterPrintStoresNoAmount_data() {
        QTest::addColumn<int>("layout");
        QTest::newRow("with prices") << int(SaleBillLayout::WithPrices);
        QTest::newRow("without prices") << int(SaleBillLayout::WithoutPrices);
    }
    void designerSaveAfterPrintStoresNoAmount() {
        QFETCH(int, layout);
        const auto l = SaleBillLayout(layout);
        const QString file =
            QDir(ws->home).filePath(l == SaleBillLayout::WithPrices ? QStringLiteral("Reports/fr_bills.frf")
                                                                    : QStringLiteral("Reports/fr_bill1.frf"));
        showBill(QStringLiteral("KH0003"), QStringLiteral(u"远洋电子"));
        const QString twenty = amountInWords(money(QStringLiteral("20")));
        QCOMPARE(print(SaleBillLayout::WithPrices).contains(twenty), true);

        bool seen = false;
        ws->onModal([&](QDialog& d) {
            auto* w = qobject_cast<Frm_Design*>(&d);
            QVERIFY(w);
            seen = true;
            test::click(*w, QStringLiteral("Btn_Save"));
            w->reject();
        });
        designSaleBill(*ws->ctx, nullptr, l);
        QVERIFY(seen);
        QVERIFY(!readFile(file).contains(twenty.toUtf8()));
        QVERIFY(!readFile(file).contains(QByteArrayLiteral("20.00")));
        if (ReportObject* o = ws->ctx->reports->fr_bills.findObject(QStringLiteral("Memo_BigMoney")))
            QVERIFY(o->text.isEmpty());

        addLine(QStringLiteral("SP02"), QStringLiteral("5"), 1, 1);
        const QStringList again = print(SaleBillLayout::WithPrices);
        QVERIFY(again.contains(amountInWords(money(QStringLiteral("25")))));
        QVERIFY(!again.contains(twenty));
    }
};

QTEST_MAIN(TestSaleBillPrint)
#include "tst_salebillprint.moc"
