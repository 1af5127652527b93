/*
 * Tests the customer statistics window Frm_Statistic, opened by triggering a main-window action.
 * Customers are inserted with chosen values in one column, and the window is worked from a modal
 * handler. Its pie chart is read back as label and value pairs by slicesOf. Further tests cover
 * percentText's formatting, saving the chart through the prompter's queued file choice, and right
 * 60, which enables both entries.
 */
#include <QAction>
#include <QChart>
#include <QChartView>
#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QLegend>
#include <QPieSeries>
#include <QPieSlice>
#include <QRadioButton>
#include <QtTest>
#include <memory>

#include "CustomerStatistics.h"
#include "CustomerToolCommands.h"
#include "Frm_Main.h"
#include "Frm_Statistic.h"
#include "TestDb.h"
#include "WidgetAccess.h"
#include "WindowTest.h"

using namespace qv;
using test::child;
using test::click;

namespace {

using Slices = QList<QPair<QString, qreal>>;

// Looks only at the first series and returns an empty list when there is none or when it is not a
// pie. An empty chart therefore compares as having no slices.
Slices slicesOf(QChart* chart) {
    Slices out;
    const auto series = chart->series();
    if (series.isEmpty()) return out;
    auto* pie = qobject_cast<QPieSeries*>(series.first());
    if (!pie) return out;
    for (QPieSlice* s : pie->slices()) out << qMakePair(s->label(), s->value());
    return out;
}

}  // namespace

class TestCustCharts : public test::WindowTest {
    Q_OBJECT
    std::unique_ptr<Frm_Main> mw;

    Database& db() { return ws->db(); }
    // next_ is never reset in the shown code, so customer codes keep counting up across calls and
    // across the test functions of this one object.
    int next_ = 0;
    void addCustomer(const QString& column, const QVariant& value,
                     const QString& owner = QStringLiteral("Admin")) {
        db().execute(
            QStringLiteral("insert into custom (CustCode, %1, F_User) values (:c, :v, :u)").arg(column),
            {{"c", QStringLiteral("K%1").arg(++next_)},
             {"v", value.isNull() ? QVariant(QMetaType(QMetaType::QString)) : value},
             {"u", owner}});
    }
    void addCustomers(const QString& column, const QVariant& value, int n) {
        for (int i = 0; i < n; ++i) addCustomer(column, value);
    }
    // Opens the statistics window through the menu entry (or its tool-bar twin); `drive` works it.
    void open(const char* entry, const std::function<void(Frm_Statistic&)>& drive) {
        ws->onModal([drive](QDialog& d) {
            auto* w = qobject_cast<Frm_Statistic*>(&d);
            QVERIFY(w);
            drive(*w);
            d.reject();
        });
        // The action is looked up by the given entry name and triggered; the modal handler set
        // just before does the checks.
        mw->action(QLatin1String(entry))->trigger();
    }

    void setUp() override {
        mw = std::make_unique<Frm_Main>(*ws->ctx);
        installCustomerToolCommands(*ws->ctx, *mw);
        ws->loginAs(QStringLiteral("Admin"), 0, {60});
        mw->reminderTimer()->stop();
    }
    void tearDown() override { mw.reset(); }

private slots:
    void initTestCase() { QGuiApplication::setQuitOnLastWindowClosed(false); }

    // The window opens on 客户类型; 3 + 1 customers give 75 % and 25 %, the smaller slice first; every
    // operator's customers count.
    void openingChart_data() {
        QTest::addColumn<QString>("entry");
        QTest::newRow("menu") << QStringLiteral("Menu_CustChart");
        QTest::newRow("tool-bar twin") << QStringLiteral("Drop_CustChart");
    }
    void openingChart() {
        QFETCH(QString, entry);
        // Three formal customers (two of Admin's, one of another operator) and one trial customer
        // give 3/4 = 75 % and 1/4 = 25 %. This shows customers of operators other than the one
        // logged in are counted too.
        addCustomers("CustType", QStringLiteral("正式客户"), 2);
        addCustomer("CustType", QStringLiteral("正式客户"), QStringLiteral("李四"));
        addCustomer("CustType", QStringLiteral("试用客户"));
        open(entry.toLatin1().constData(), [](Frm_Statistic& w) {
            QCOMPARE(w.windowTitle(), QStringLiteral("客户统计分析"));
            QVERIFY(child<QRadioButton>(w, "RB_CustType")->isChecked());
            QCOMPARE(w.chart()->title(), QStringLiteral("客户类型/客户数分析图"));
            QCOMPARE(slicesOf(w.chart()),
                     (Slices{{QStringLiteral("试用客户 25%"), 1}, {QStringLiteral("正式客户 75%"), 3}}));
            QCOMPARE(w.legendTexts(),
                     (QStringList{QStringLiteral("试用客户 25%"), QStringLiteral("正式客户 75%")}));
            // The pie has no axes.
            QVERIFY(w.chart()->axes().isEmpty());
        });
    }

    // Each option draws its own column under its title; empty texts and NULLs are one slice; values
    // compare without case.
    void dimensions_data() {
        QTest::addColumn<QString>("radio");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("title");
        QTest::newRow("source") << "RB_CustFrom" << QStringLiteral("客户来源") << "custFrom"
                                << QStringLiteral("客户来源/客户数分析图");
        QTest::newRow("province") << "RB_Province" << QStringLiteral("省    份") << "Province"
                                  << QStringLiteral("客户省份/客户数分析图");
        QTest::newRow("country") << "RB_Country" << QStringLiteral("国    家") << "Country"
                                 << QStringLiteral("客户国家/客户数分析图");
        QTest::newRow("operator") << "RB_User" << QStringLiteral("操 作 员") << "F_User"
                                  << QStringLiteral("操作员/客户数分析图");
    }
    void dimensions() {
        QFETCH(QString, radio);
        QFETCH(QString, caption);
        QFETCH(QString, column);
        QFETCH(QString, title);
        // For the operator row the values go into F_User and City is left NULL. No NULL owner is
        // added there, so that row's empty slice holds 1 rather than 2.
        const bool owner = column == QLatin1String("F_User");
        auto add = [&](const QVariant& v, int n) {
            for (int i = 0; i < n; ++i) {
                if (owner)
                    addCustomer("City", QVariant(), v.isNull() ? QString() : v.toString());
                else
                    addCustomer(column, v);
            }
        };
        // Abc twice and ABC three times form one slice of 5. With X 1, '' 1 and NULL 1 the total
        // is 8, so the slice shows 62.5 %; the operator row has no NULL, so its total of 7 gives
        // 71.43 %. The case of the label is not fixed, hence the case-blind comparison.
        add(QStringLiteral("Abc"), 2);
        add(QStringLiteral("ABC"), 3);
        add(QStringLiteral("X"), 1);
        add(QString(""), 1);
        if (!owner) add(QVariant(), 1);
        open("Menu_CustChart", [&](Frm_Statistic& w) {
            auto* rb = child<QRadioButton>(w, radio);
            QCOMPARE(rb->text(), caption);
            rb->click();
            QCOMPARE(w.chart()->title(), title);
            const Slices slices = slicesOf(w.chart());
            QCOMPARE(slices.size(), 3);
            QCOMPARE(slices.first().second, 1.0);              // X
            QCOMPARE(slices.at(1).second, owner ? 1.0 : 2.0);  // '' (and NULL)
            QCOMPARE(slices.last().second, 5.0);               // Abc and ABC together
            QVERIFY(slices.last().first.compare(QStringLiteral("abc 71.43%"), Qt::CaseInsensitive) == 0 ||
                    slices.last().first.compare(QStringLiteral("abc 62.5%"), Qt::CaseInsensitive) == 0);
        });
    }

    // No customers: the title and no slice; one value: one slice of 100 %.
    void emptyAndSingle() {
        // The first opening has no customers, and the title still shows the default customer-type
        // dimension.
        open("Menu_CustChart", [](Frm_Statistic& w) {
            QCOMPARE(w.chart()->title(), QStringLiteral("客户类型/客户数分析图"));
            QVERIFY(slicesOf(w.chart()).isEmpty());
        });
        addCustomers("CustType", QStringLiteral("正式客户"), 2);
        open("Menu_CustChart", [](Frm_Statistic& w) {
            QCOMPARE(slicesOf(w.chart()), (Slices{{QStringLiteral("正式客户 100%"), 2}}));
        });
    }

    void percentages_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("total");
        QTest::addColumn<QString>("text");
        // Trace: 3/4 is "75%"; 1/3 is shown to two decimals, "33.33%"; whole percentages carry no
        // decimals; a zero total gives "0%" instead of dividing by zero.
        QTest::newRow("three of four") << 3 << 4 << "75%";
        QTest::newRow("a third") << 1 << 3 << "33.33%";
        QTest::newRow("all") << 5 << 5 << "100%";
        QTest::newRow("nothing") << 0 << 0 << "0%";
    }
    void percentages() {
        QFETCH(int, count);
        QFETCH(int, total);
        QFETCH(QString, text);
        QCOMPARE(percentText(count, total), text);
    }

    // The saved chart loads as an image: ".bmp" is added to a name without an extension (".png" when
    // that filter was chosen), a chosen ".png" stays; a file that cannot be written is reported.
    void savePicture_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("saved");
        QTest::addColumn<QByteArray>("format");
        // Rows: "chart" with the bitmap filter becomes chart.bmp; "chart.BMP" is kept, its
        // extension matched without regard to case; "chart" with the PNG filter becomes chart.png;
        // "chart.png" stays PNG even under the bitmap filter; in "chart.2024" the dot does not
        // count as an extension, so ".bmp" is added.
        QTest::newRow("bitmap added") << "chart"
                                      << "Bitmaps (*.bmp)"
                                      << "chart.bmp" << QByteArray("bmp");
        QTest::newRow("bitmap named") << "chart.BMP"
                                      << "Bitmaps (*.bmp)"
                                      << "chart.BMP" << QByteArray("bmp");
        QTest::newRow("png chosen") << "chart"
                                    << "PNG (*.png)"
                                    << "chart.png" << QByteArray("png");
        QTest::newRow("png named") << "chart.png"
                                   << "Bitmaps (*.bmp)"
                                   << "chart.png" << QByteArray("png");
        QTest::newRow("other dots") << "chart.2024"
                                    << "Bitmaps (*.bmp)"
                                    << "chart.2024.bmp" << QByteArray("bmp");
    }
    void savePicture() {
        QFETCH(QString, name);
        QFETCH(QString, filter);
        QFETCH(QString, saved);
        QFETCH(QByteArray, format);
        addCustomers("CustType", QStringLiteral("正式客户"), 3);
        addCustomers("CustType", QStringLiteral("试用客户"), 1);
        const QString dir = QDir(ws->home).filePath("pictures");
        QDir().mkpath(dir);
        open("Menu_CustChart", [&](Frm_Statistic& w) {
            w.resize(700, 480);
            // The prompter answers the next file dialog with this path and filter instead of
            // asking the user.
            ws->prompter.nextFile(QDir(dir).filePath(name), filter);
            click(w, "Btn_Save");
        });
        // The file must exist under the expected name and read back as an image of the expected
        // format.
        QImageReader reader(QDir(dir).filePath(saved));
        QCOMPARE(reader.format(), format);
        const QImage image = reader.read();
        QVERIFY(!image.isNull());
        QVERIFY(image.width() > 100 && image.height() > 100);
    }

    void saveFails() {
        open("Menu_CustChart", [&](Frm_Statistic& w) {
            // The folder path does not exist, so the write fails and the warning must appear.
            ws->prompter.nextFile(QDir(ws->home).filePath("no/such/folder/chart.bmp"), "Bitmaps (*.bmp)");
            ws->prompter.expect(QStringLiteral("保存统计图片失败!"), QMessageBox::Ok, QStringLiteral("警告"));
            click(w, "Btn_Save");
            QVERIFY_PROMPTS(ws->prompter);
        });
    }

    // Without right 60 the entry and its twin are disabled.
    void needsRight() {
        // An empty rights list takes right 60 away.
        ws->loginAs(QStringLiteral("Admin"), 0, {});
        mw->reminderTimer()->stop();
        QVERIFY(!mw->action("Menu_CustChart")->isEnabled());
        QVERIFY(!mw->action("Drop_CustChart")->isEnabled());
    }
};

QTEST_MAIN(TestCustCharts)
#include "tst_custcharts.moc"
