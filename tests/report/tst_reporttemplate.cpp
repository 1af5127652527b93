/*
 * Checks that a report template survives writing to XML and reading back, and how Report finds,
 * loads and saves template files. sample() builds one template with two bands that set most page,
 * label and object fields, and writeFile places its XML or raw bytes under a temporary folder at a
 * given relative path. The tests show that lookup ignores the case of each path component and
 * accepts either separator, that a missing file leaves an empty report without an error, and that
 * an unreadable file raises DbError naming it. Saving goes to the path found at load, and a shared
 * folder passed as third argument is read when the program folder has no copy.
 */
#include <QtTest>

#include "DbError.h"
#include "Report.h"
#include "ReportTemplate.h"

using namespace qv;

namespace {

// The text object mixes a field reference, XML special characters, a newline and Chinese text; the
// line has zero height; the picture literal is 17 bytes plus its terminating zero, and the
// explicit length 18 keeps both zero bytes in the data.
ReportTemplate sample() {
    ReportTemplate t;
    t.page = {.width = 220, .height = 110, .landscape = true, .left = 5, .top = 6, .right = 7, .bottom = 8};
    t.labels = {.enabled = true,
                .columns = 2,
                .rows = 7,
                .labelWidth = 99.1,
                .labelHeight = 38.1,
                .hGap = 2.5,
                .vGap = 0};
    ReportBand title;
    title.kind = ReportBand::Kind::ReportTitle;
    title.height = 12;
    ReportObject text;
    text.name = QStringLiteral("Memo_BigMoney");
    text.rect = QRectF(10, 1, 80.5, 6);
    text.text = QStringLiteral(u"客户：[fr_Cust.\"Company\"] <&>\n第二行");
    text.format = QStringLiteral("0.00");
    text.fontFamily = QStringLiteral(u"宋体");
    text.fontSize = 10.5;
    text.bold = true;
    text.align = Qt::AlignRight | Qt::AlignVCenter;
    text.frame = ReportObject::FrameLeft | ReportObject::FrameBottom;
    text.lineWidth = 0.3;
    text.wordWrap = true;
    text.grow = true;
    title.objects.push_back(text);
    ReportObject line;
    line.kind = ReportObject::Kind::Line;
    line.name = QStringLiteral("Line1");
    line.rect = QRectF(0, 11, 200, 0);
    title.objects.push_back(line);
    ReportBand data;
    data.height = 8;
    data.source = QStringLiteral("fr_Cust");
    ReportObject box;
    box.kind = ReportObject::Kind::Rect;
    box.rect = QRectF(20, 1, 6, 6);
    box.lineWidth = 0.5;
    data.objects.push_back(box);
    ReportObject pic;
    pic.kind = ReportObject::Kind::Picture;
    pic.name = QStringLiteral("Logo");
    pic.rect = QRectF(1, 1, 5, 5);
    pic.picture = QByteArray("\x89PNG fake bytes\0\x01", 18);
    data.objects.push_back(pic);
    t.bands = {title, data};
    return t;
}

// Missing parent folders are created first; if the file cannot be opened the result is an empty
// string, so a later path comparison fails instead of matching; the file is closed when f goes out
// of scope, before any test reads it.
QString writeFile(const QString& dir, const QString& rel, const QByteArray& bytes) {
    const QString path = dir + QLatin1Char('/') + rel;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return {};
    f.write(bytes);
    return path;
}

}  // namespace

class TestReportTemplate : public QObject {
    Q_OBJECT
private slots:
    // Comparing back.toXml() with the first XML checks that writing and reading keep every field;
    // the lower-case name passed to findObject shows that object lookup ignores case, and an
    // unknown name gives a null pointer.
    void roundTrip() {
        const ReportTemplate t = sample();
        const QByteArray xml = t.toXml();
        const ReportTemplate back = ReportTemplate::fromXml(xml, QStringLiteral("x.frf"));
        QCOMPARE(back.toXml(), xml);
        QCOMPARE(back.page.pageWidth(), 110.0);
        QCOMPARE(back.labels.columns, 2);
        QCOMPARE(back.labels.labelWidth, 99.1);
        QCOMPARE(back.bands.size(), size_t(2));
        const ReportObject* m = back.findObject(QStringLiteral("memo_bigmoney"));
        QVERIFY(m);
        QCOMPARE(m->text, sample().bands[0].objects[0].text);
        QCOMPARE(m->rect, QRectF(10, 1, 80.5, 6));
        QCOMPARE(m->align, int(Qt::AlignRight | Qt::AlignVCenter));
        QCOMPARE(m->frame, int(ReportObject::FrameLeft | ReportObject::FrameBottom));
        QVERIFY(m->bold && m->wordWrap && m->grow && !m->italic);
        QCOMPARE(back.bands[1].source, QStringLiteral("fr_Cust"));
        // The picture bytes, zero bytes included, must come back unchanged.
        QCOMPARE(back.bands[1].objects[1].picture, sample().bands[1].objects[1].picture);
        QVERIFY(!back.findObject(QStringLiteral("Memo_Nothing")));
    }

    // Every spelling of the program's template paths finds the one file, whatever the case of each
    // component and whichever separator.
    void paths_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("found");
        QTest::newRow("as written") << "Reports/fr_label.frf" << true;
        QTest::newRow("backslash, lower-case folder") << "reports\\fr_label.frf" << true;
        QTest::newRow("all upper case") << "REPORTS\\FR_LABEL.FRF" << true;
        QTest::newRow("doubled separators") << "Reports\\\\fr_label.frf" << true;
        QTest::newRow("missing file") << "reports\\fr_nothing.frf" << false;
        QTest::newRow("missing folder") << "Reps\\fr_label.frf" << false;
    }
    void paths() {
        QFETCH(QString, path);
        QFETCH(bool, found);
        QTemporaryDir dir;
        // The file always exists under one spelling; only the requested path changes from row to
        // row.
        const QString file = writeFile(dir.path(), QStringLiteral("Reports/fr_label.frf"), sample().toXml());
        Report r(QStringLiteral("fr_label"));
        r.loadTemplate(dir.path(), path);  // a missing file is no error
        // filePath() equals the written file only when the template was found; for a missing file
        // it must be some other path.
        QCOMPARE(r.filePath() == file, found);
        QCOMPARE(r.reportTemplate().isEmpty(), !found);
    }

    // A file that cannot be read is an error naming the file and what is wrong; the report stays empty.
    void unreadable_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("mentions");
        // An empty mentions string is contained in any text, so those rows check only that the
        // error names the file.
        QTest::newRow("not XML") << QByteArray("garbage <<") << "";
        QTest::newRow("other document") << QByteArray("<html/>") << "";
        QTest::newRow("newer version") << QByteArray("<quorvan-report version=\"9\"/>") << "9";
        QTest::newRow("bad number")
            << QByteArray("<quorvan-report version=\"1\"><page width=\"wide\"/></quorvan-report>") << "wide";
        QTest::newRow("unknown band")
            << QByteArray("<quorvan-report version=\"1\"><band kind=\"side\"/></quorvan-report>") << "side";
        QTest::newRow("unknown object")
            << QByteArray("<quorvan-report version=\"1\"><band><ole name=\"x\"/></band></quorvan-report>")
            << "ole";
        QTest::newRow("cut short") << QByteArray("<quorvan-report version=\"1\"><band>") << "";
    }
    void unreadable() {
        QFETCH(QByteArray, content);
        QFETCH(QString, mentions);
        QTemporaryDir dir;
        writeFile(dir.path(), QStringLiteral("Reports/fr_bills.frf"), content);
        Report r;
        try {
            r.loadTemplate(dir.path(), QStringLiteral("Reports/fr_bills.frf"));
            QFAIL("no error");
        } catch (const DbError& e) {
            QVERIFY2(e.text().contains(QStringLiteral("fr_bills.frf")), qPrintable(e.text()));
            QVERIFY2(e.text().contains(mentions), qPrintable(e.text()));
        }
        // After the failed load the report must hold no template, not a partly read one.
        QVERIFY(r.reportTemplate().isEmpty());
    }

    // Saving writes the file the template was read from; a folder that cannot be written is an error.
    void saveBack() {
        QTemporaryDir dir;
        const QString file = writeFile(dir.path(), QStringLiteral("Reports/fr_bill1.frf"), sample().toXml());
        Report r;
        // The file is loaded under a different spelling; saving must write the existing file,
        // which the count of exactly one file in Reports confirms.
        r.loadTemplate(dir.path(), QStringLiteral("reports\\FR_BILL1.frf"));
        r.findObject(QStringLiteral("Memo_BigMoney"))->text = QStringLiteral(u"改过");
        r.saveTemplate();
        Report again;
        again.loadTemplate(dir.path(), QStringLiteral("Reports/fr_bill1.frf"));
        QCOMPARE(again.findObject(QStringLiteral("Memo_BigMoney"))->text, QStringLiteral(u"改过"));
        QCOMPARE(QDir(dir.path() + QStringLiteral("/Reports")).entryList(QDir::Files).size(), 1);

        // A folder in the way of the file (a plain file of that name) cannot be written, even by root.
        writeFile(dir.path(), QStringLiteral("Blocked"), "x");
        // The file is missing, so the load gives an empty report; setTemplate fills it so that
        // saving has to create the Blocked folder, which a plain file already occupies.
        Report blocked;
        blocked.loadTemplate(dir.path(), QStringLiteral("Blocked\\fr_bill1.frf"));
        blocked.setTemplate(sample());
        try {
            blocked.saveTemplate();
            QFAIL("no error");
        } catch (const DbError& e) {
            QVERIFY2(e.text().contains(QStringLiteral("fr_bill1.frf")), qPrintable(e.text()));
        }
    }

    // An installed program reads a shipped template from the read-only shared folder until the designer
    // saves it: the copy goes to the program folder (with the shipped spelling of the path) and is read
    // from then on, while the shipped file stays as it was.
    void shippedTemplate() {
        QTemporaryDir home, shared;
        const QString shipped =
            writeFile(shared.path(), QStringLiteral("Reports/fr_bill1.frf"), sample().toXml());
        Report r;
        // The program folder has no copy yet, so the template comes from the shared folder while
        // filePath() already points into the program folder, using the shipped spelling rather
        // than the requested one.
        r.loadTemplate(home.path(), QStringLiteral("reports\\FR_BILL1.frf"), shared.path());
        QVERIFY(!r.reportTemplate().isEmpty());
        QCOMPARE(r.filePath(), home.filePath(QStringLiteral("Reports/fr_bill1.frf")));
        r.findObject(QStringLiteral("Memo_BigMoney"))->text = QStringLiteral(u"改过");
        r.saveTemplate();

        Report again;
        // The copy in the program folder now exists and is found before the shared one.
        again.loadTemplate(home.path(), QStringLiteral("reports\\fr_bill1.frf"), shared.path());
        QCOMPARE(again.findObject(QStringLiteral("Memo_BigMoney"))->text, QStringLiteral(u"改过"));
        QCOMPARE(again.filePath(), home.filePath(QStringLiteral("Reports/fr_bill1.frf")));
        Report original;
        // Loading the shared folder directly shows that saving left the shipped file untouched.
        original.loadTemplate(shared.path(), QStringLiteral("Reports/fr_bill1.frf"));
        QCOMPARE(original.findObject(QStringLiteral("Memo_BigMoney"))->text,
                 sample().findObject(QStringLiteral("Memo_BigMoney"))->text);
        QCOMPARE(original.filePath(), shipped);

        // Found in neither folder: an empty report, saved into the program folder.
        Report none;
        // Found in neither folder: no error, an empty template, and a path in the program folder
        // for a later save.
        none.loadTemplate(home.path(), QStringLiteral("Reports/fr_none.frf"), shared.path());
        QVERIFY(none.reportTemplate().isEmpty());
        QCOMPARE(none.filePath(), home.filePath(QStringLiteral("Reports/fr_none.frf")));
    }
};

QTEST_GUILESS_MAIN(TestReportTemplate)
#include "tst_reporttemplate.moc"
