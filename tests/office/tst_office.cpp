// Workbook writers and readers: what the grid export writes must come back cell by cell through the
// import's reader, in both workbook formats, and the reader must cope with workbooks, CSV files and
// files that are neither.
#include <zlib.h>

#include <QBuffer>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include "CellValue.h"
#include "CompoundFile.h"
#include "OfficeError.h"
#include "SheetReader.h"
#include "SheetWriter.h"
#include "XlsWriter.h"
#include "ZipFixture.h"

using namespace qv;
using namespace qv::test;

// Each slot with a _data twin runs once per row of its table. Every test except
// writerLeavesNoFileWhenAbandoned writes into dir_, which is one temporary directory for the whole
// run, so a name such as named.xlsx is overwritten from row to row.
class TestOffice : public QObject {
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void largeXlsNeedsTableExtensionAndSecondSheet();
    void compoundFileLayout_data();
    void compoundFileLayout();
    void writerLeavesNoFileWhenAbandoned_data();
    void writerLeavesNoFileWhenAbandoned();
    void writerRefusesMisuse();
    void sheetNames_data();
    void sheetNames();
    void readsXlsxProducedElsewhere();
    void readsActiveSheetOnlyAndBooleansErrorsFormulas();
    void csv_data();
    void csv();
    void refusesNonWorkbooks_data();
    void refusesNonWorkbooks();
    void cellTexts_data();
    void cellTexts();
    void formatCodes_data();
    void formatCodes();

private:
    // Only builds a name inside dir_; no file is created.
    QString path(const QString& name) const { return dir_.filePath(name); }
    QTemporaryDir dir_;
};

namespace {

// Gives each i a distinct Chinese text: i % 7 + 1 words taken in turn from word i % 6, then the
// number itself. For i = 8 that is words 2 and 3 followed by 8, giving 有限公司客户8.
QString chineseText(int i) {
    static const QString words[] = {QStringLiteral("北京"),     QStringLiteral("上海贸易"),
                                    QStringLiteral("有限公司"), QStringLiteral("客户"),
                                    QStringLiteral("深圳科技"), QStringLiteral("广州")};
    QString s;
    for (int k = 0; k <= i % 7; ++k) s += words[(i + k) % 6];
    return s + QString::number(i);
}

}  // namespace

// Every kind of cell value, in both formats, read back through the import's reader. The many
// distinct texts of different lengths and widths fill the shared string table of the .xls file
// across many CONTINUE records, with texts split at record ends.
void TestOffice::roundTrip_data() {
    QTest::addColumn<QString>("suffix");
    QTest::newRow("xls") << QStringLiteral("xls");
    QTest::newRow("xlsx") << QStringLiteral("xlsx");
}

void TestOffice::roundTrip() {
    QFETCH(QString, suffix);
    // The second field is a number format code. The expected texts show that reading returns the
    // value's own text rather than the formatted one: 3.5 in the "0.00" column comes back as 3.5.
    const QList<SheetColumn> columns = {
        {QStringLiteral("编号"), QStringLiteral("0"), 8},
        {QStringLiteral("客户名称"), {}, 30},
        {QStringLiteral("金额"), QStringLiteral("0.00"), 12},
        {QStringLiteral("手机"), {}, 0},
        {QStringLiteral("日期"), {}, 0},
        {QStringLiteral("备注"), QStringLiteral("#,##0.000"), 0},
    };
    const QString longText = QStringLiteral("很长的备注") + QString(300, u'长') + QStringLiteral("end");
    // Longer than a cell holds: cut to 32 767 characters, which in .xls span eight CONTINUE records.
    const QString hugeText = QString(40000, u'字');
    // The rows mix integers, texts, doubles, long integers, dates, date-times, times, a boolean, a
    // null QVariant and a null double; each is expected back as text.
    QList<QVariantList> rows = {
        {1, QStringLiteral("北京华远贸易有限公司"), 3.5, qlonglong(13800138000), QDate(2024, 3, 5),
         QVariant()},
        {-2, QStringLiteral("Müller & Co., \"quoted\""), 0.1, QStringLiteral("010-88886666"),
         QDateTime(QDate(2023, 12, 31), QTime(23, 59, 58)), longText},
        {QVariant(), QString(), 1234567.891, qlonglong(1234567890123456), QDate(1900, 1, 1), 2.5},
        {536870912, QStringLiteral("  前后空格  "), -0.25, 1e20, QTime(8, 30, 0), hugeText},
        {true, QStringLiteral("X"), QVariant(QMetaType(QMetaType::Double)), 0, QDate(1899, 12, 31),
         0.30000000000000004},
    };
    // true comes back as 1, 1e20 as 1E+20, and 0.30000000000000004 as 0.3 (15 significant digits).
    // A null double and a null QVariant both give empty cells. 1899-12-31, the day before serial
    // 1, still reads as that date.
    const QStringList expected[] = {
        {QStringLiteral("1"), QStringLiteral("北京华远贸易有限公司"), QStringLiteral("3.5"),
         QStringLiteral("13800138000"), QStringLiteral("2024-03-05"), QString()},
        {QStringLiteral("-2"), QStringLiteral("Müller & Co., \"quoted\""), QStringLiteral("0.1"),
         QStringLiteral("010-88886666"), QStringLiteral("2023-12-31 23:59:58"), longText},
        {QString(), QString(), QStringLiteral("1234567.891"), QStringLiteral("1234567890123456"),
         QStringLiteral("1900-01-01"), QStringLiteral("2.5")},
        {QStringLiteral("536870912"), QStringLiteral("  前后空格  "), QStringLiteral("-0.25"),
         QStringLiteral("1E+20"), QStringLiteral("08:30:00"), hugeText.left(32767)},
        {QStringLiteral("1"), QStringLiteral("X"), QString(), QStringLiteral("0"),
         QStringLiteral("1899-12-31"), QStringLiteral("0.3")},
    };
    // Five hand-made rows; the generated rows follow from index 5.
    const int fixed = int(rows.size());
    for (int i = 0; i < 3000; ++i) {
        // Every third text is ASCII: 1 to 9 repeats of its own phrase, so i = 6 gives "Customer 6
        // " seven times. The rest are Chinese, so the texts vary both in length and in character
        // width.
        const QString text =
            i % 3 ? chineseText(i) : QStringLiteral("Customer %1 ").arg(i).repeated(1 + i % 9);
        // The date column stays empty, and the last column holds the same text in every tenth row,
        // 300 times in all.
        rows.append({i, text, i * 0.5 + 0.25, -i, QVariant(),
                     i % 10 == 0 ? QVariant(QStringLiteral("重复")) : QVariant()});
    }

    const QString file = path(QStringLiteral("roundtrip.") + suffix);
    SheetWriter::writeSheet(file, QStringLiteral("客户资料"), columns, rows);
    const SheetTable table = readSheet(file);

    QCOMPARE(table.columnCount, 6);
    // A title row plus every row: 1 + 5 + 3000 = 3006.
    QCOMPARE(table.rowCount(), 1 + rows.size());
    QStringList titles;
    for (const SheetColumn& c : columns) titles << c.title;
    QCOMPARE(table.headers(), titles);
    // Only the first 60 characters of a wrong cell go into the message, since hugeText would
    // otherwise flood the log.
    for (int r = 0; r < fixed; ++r)
        for (int c = 0; c < 6; ++c)
            QVERIFY2(
                table.cell(1 + r, c) == expected[r][c],
                qPrintable(
                    QStringLiteral("row %1 column %2: %3").arg(r).arg(c).arg(table.cell(1 + r, c).left(60))));
    for (int i = 0; i < 3000; ++i) {
        const QStringList& got = table.rows[1 + fixed + i];
        // Doubles come back with 15 significant digits (i = 3 gives 1.75), and the null date
        // column reads as empty.
        const QStringList want = {QString::number(i),
                                  rows[fixed + i][1].toString(),
                                  QString::number(i * 0.5 + 0.25, 'g', 15),
                                  QString::number(-i),
                                  QString(),
                                  i % 10 == 0 ? QStringLiteral("重复") : QString()};
        QVERIFY2(got == want, qPrintable(QStringLiteral("generated row %1: %2").arg(i).arg(got.join(u'|'))));
    }
}

// A sheet of more rows than an .xls sheet holds: the data goes on in a second sheet with the
// titles repeated, and the stream is large enough that the allocation table needs more sectors
// than the file header can list.
void TestOffice::largeXlsNeedsTableExtensionAndSecondSheet() {
    QList<SheetColumn> columns;
    for (int c = 0; c < 8; ++c)
        columns.append({QStringLiteral("列%1").arg(c + 1), QStringLiteral("0.00"), 0});
    const QString file = path(QStringLiteral("large.xls"));
    // The first sheet holds the title row and kMaxRowsPerSheet - 1 data rows, so 99 rows past that
    // limit leave 100 for the second sheet. The cell checks below put data row r at table row r +
    // 1, which makes the limit 65536.
    const int dataRows = XlsWriter::kMaxRowsPerSheet + 99;  // 100 rows on the second sheet
    {
        // The writer lives only in this block, so it is destroyed before the file is opened below.
        XlsWriter writer(file);
        writer.begin(QStringLiteral("销售明细"), columns);
        QVariantList row(8);
        for (int r = 0; r < dataRows; ++r) {
            // For r = 2 and c = 3 the cell is 2.31.
            for (int c = 0; c < 8; ++c) row[c] = r + c / 10.0 + 0.01;  // doubles that need NUMBER records
            writer.addRow(row);
        }
        writer.finish();
        QCOMPARE(writer.sheetCount(), 2);
    }

    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The first 512 bytes are the compound file header.
    const QByteArray header = f.read(512);
    // At offset 44 the header holds the number of allocation-table sectors, and at offset 72 the
    // number of extension sectors.
    const quint32 fatSectors = qFromLittleEndian<quint32>(header.constData() + 44);
    const quint32 difatSectors = qFromLittleEndian<quint32>(header.constData() + 72);
    // More allocation sectors than the 109 the header lists: one extension sector lists the others.
    QCOMPARE(fatSectors, 146u);
    // 37 of the 146 sectors lie beyond the header's 109, and one extension sector lists up to 127
    // of them, so one is enough.
    QCOMPARE(difatSectors, 1u);
    f.close();

    // Without an index readXls reads sheet 0. Index 1 reads the continuation sheet, which starts
    // with its own title row.
    const SheetTable first = readXls(file);
    QCOMPARE(first.rowCount(), XlsWriter::kMaxRowsPerSheet);
    QCOMPARE(first.cell(0, 7), QStringLiteral("列8"));
    QCOMPARE(first.cell(1, 0), QStringLiteral("0.01"));
    // Table row 65535 is data row 65534, and column 7 adds 0.7 and 0.01 to it.
    QCOMPARE(first.cell(65535, 7), QString::number(65534 + 0.7 + 0.01, 'g', 15));
    const SheetTable second = readXls(file, 1);
    QCOMPARE(second.rowCount(), 1 + 100);
    QCOMPARE(second.cell(0, 0), QStringLiteral("列1"));
    // The second sheet starts at data row 65535.
    QCOMPARE(second.cell(1, 0), QString::number(65535 + 0.01, 'g', 15));
    QCOMPARE(second.cell(100, 3), QString::number(dataRows - 1 + 0.3 + 0.01, 'g', 15));
    // Read as a workbook, the continuation comes back as one table under one title row.
    const SheetTable whole = readSheet(file);
    // The second sheet's repeated title row is not counted again, so there are 1 + dataRows rows
    // and the last one matches row 100 of the second sheet.
    QCOMPARE(whole.rowCount(), 1 + dataRows);
    QCOMPARE(whole.cell(dataRows, 3), second.cell(100, 3));
}

// The allocation table covers every sector including its own and its extension sectors, and
// is never larger than needed.
void TestOffice::compoundFileLayout_data() {
    QTest::addColumn<quint64>("streamSize");
    QTest::addColumn<quint32>("streamSectors");
    QTest::addColumn<quint32>("fatSectors");
    QTest::addColumn<quint32>("difatSectors");
    // One sector, 512 bytes: the padded rows show 8 sectors for 4096 bytes.
    const quint64 s = CompoundFileWriter::kSectorSize;
    // The header lists 109 allocation sectors, each extension sector 127 more; one sector holds the
    // directory, and each allocation sector covers 128 sectors.
    QTest::newRow("empty stream, padded") << quint64(0) << 8u << 1u << 0u;
    QTest::newRow("one sector more than the padding") << 4096 + s << 9u << 1u << 0u;
    // 109 allocation sectors cover 109 × 128 = 13952 sectors. Taking away the directory and the
    // 109 table sectors leaves 13842 for the stream, so 13842 sectors of data is the largest
    // stream without an extension sector.
    QTest::newRow("last size without extension") << (109ull * 128 - 1 - 109) * s << 13842u << 109u << 0u;
    // One more byte needs a 13843rd stream sector, and 13843 + 1 + 109 = 13953 no longer fits. A
    // 110th table sector is needed, which the header cannot list, so one extension sector is
    // added.
    QTest::newRow("first size with extension") << (109ull * 128 - 1 - 109) * s + 1 << 13843u << 110u << 1u;
    // 109 + 127 = 236 table sectors with one extension sector cover 236 × 128 = 30208 sectors.
    // After the directory, the 236 table sectors and the extension sector, 29970 remain for the
    // stream.
    QTest::newRow("one full extension sector") << (236ull * 128 - 1 - 236 - 1) * s << 29970u << 236u << 1u;
    // One more byte needs 237 table sectors, one more than a single extension sector can list, so
    // two extension sectors are needed.
    QTest::newRow("second extension sector") << (236ull * 128 - 1 - 236 - 1) * s + 1 << 29971u << 237u << 2u;
    // 209715203 bytes need 409601 sectors. 3225 table sectors cover 412800 sectors, but 409601 + 1
    // + 3225 + 25 = 412852 exceeds that. 3226 cover 412928, which holds 412853. (3226 − 109) / 127
    // rounded up gives 25 extension sectors.
    QTest::newRow("200 MB") << 200ull * 1024 * 1024 + 3 << 409601u << 3226u << 25u;
}

void TestOffice::compoundFileLayout() {
    QFETCH(quint64, streamSize);
    QFETCH(quint32, streamSectors);
    QFETCH(quint32, fatSectors);
    QFETCH(quint32, difatSectors);
    const auto l = CompoundFileWriter::layoutFor(streamSize);
    QCOMPARE(quint32(l.streamSectors), streamSectors);
    QCOMPARE(quint32(l.fatSectors), fatSectors);
    QCOMPARE(quint32(l.difatSectors), difatSectors);
    // totalSectors counts the stream, the directory sector and both tables, but not the header.
    const quint64 total = l.totalSectors();
    QCOMPARE(total, quint64(streamSectors) + 1 + fatSectors + difatSectors);

    // The file itself: header, stream sectors, directory, tables.
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    // Only streams under 50 MB are actually written, into memory; the 200 MB row checks the layout
    // alone.
    if (streamSize < 50u * 1024 * 1024) {
        // The callback writes the stream's bytes and reports whether all of them went out; QVERIFY
        // expects write to report success.
        QVERIFY(CompoundFileWriter::write(out, QStringLiteral("Workbook"), streamSize, [&](QIODevice& d) {
            return d.write(QByteArray(qsizetype(streamSize), 'x')) == qint64(streamSize);
        }));
        // Every sector plus the header takes 512 bytes, so the empty stream gives (10 + 1) × 512 =
        // 5632.
        QCOMPARE(quint64(out.size()), (total + 1) * 512);
    }
}

// The target appears only when the workbook is complete; an earlier file of that name stays
// as it was when the export is abandoned.
void TestOffice::writerLeavesNoFileWhenAbandoned_data() {
    QTest::addColumn<QString>("suffix");
    QTest::newRow("xls") << QStringLiteral("xls");
    QTest::newRow("xlsx") << QStringLiteral("xlsx");
}

void TestOffice::writerLeavesNoFileWhenAbandoned() {
    QFETCH(QString, suffix);
    // A directory of its own, so the listings below see only this test's files.
    QTemporaryDir dir;
    const QString fresh = dir.filePath(QStringLiteral("fresh.") + suffix);
    const QString existing = dir.filePath(QStringLiteral("existing.") + suffix);
    // An earlier file that an abandoned export must leave untouched.
    writeFile(existing, "old content");
    // Each writer is begun and given a row but never finished. It is destroyed at the end of the
    // loop body, and that is the abandonment.
    for (const QString& file : {fresh, existing}) {
        auto writer = SheetWriter::forFile(file);
        writer->begin(QStringLiteral("表"), {{QStringLiteral("A"), {}, 0}});
        writer->addRow({1});
    }
    QVERIFY(!QFile::exists(fresh));
    QFile f(existing);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("old content"));
    f.close();
    // Hidden files are listed too, so a leftover temporary file from either writer would show up
    // here.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("existing.") + suffix});

    // Finishing replaces the earlier file.
    SheetWriter::writeSheet(existing, QStringLiteral("表"), {{QStringLiteral("A"), {}, 0}}, {{42}});
    QCOMPARE(readSheet(existing).cell(1, 0), QStringLiteral("42"));
    // Still exactly one file, so finishing leaves no temporary file behind.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("existing.") + suffix});
}

void TestOffice::writerRefusesMisuse() {
    // addRow and finish throw OfficeError when begin was never called.
    XlsWriter notBegun(path(QStringLiteral("misuse.xls")));
    QVERIFY_THROWS_EXCEPTION(OfficeError, notBegun.addRow({1}));
    QVERIFY_THROWS_EXCEPTION(OfficeError, notBegun.finish());

    // 257 columns, which an .xls sheet refuses with InvalidUse.
    QList<SheetColumn> tooMany(257, SheetColumn{QStringLiteral("c"), {}, 0});
    XlsWriter wide(path(QStringLiteral("wide.xls")));
    try {
        // begin must throw; reaching QFAIL fails the test.
        wide.begin(QStringLiteral("s"), tooMany);
        QFAIL("257 columns accepted");
    } catch (const OfficeError& e) {
        QCOMPARE(e.kind(), OfficeError::Kind::InvalidUse);
    }
    // An .xlsx sheet takes them.
    SheetWriter::writeSheet(path(QStringLiteral("wide.xlsx")), QStringLiteral("s"), tooMany, {{1}});
    QCOMPARE(readSheet(path(QStringLiteral("wide.xlsx"))).columnCount, 257);

    try {
        // A folder that does not exist under dir_ makes writing fail with CannotWrite.
        SheetWriter::writeSheet(path(QStringLiteral("no-such-folder/x.xls")), QStringLiteral("s"),
                                {{QStringLiteral("A"), {}, 0}}, {{1}});
        QFAIL("written into a missing folder");
    } catch (const OfficeError& e) {
        QCOMPARE(e.kind(), OfficeError::Kind::CannotWrite);
    }
}

void TestOffice::sheetNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("valid");
    QTest::newRow("plain") << QStringLiteral("客户资料") << QStringLiteral("客户资料");
    QTest::newRow("forbidden characters")
        << QStringLiteral("a/b\\c[d]e:f*g?h") << QStringLiteral("a_b_c_d_e_f_g_h");
    // Names are cut to 31 characters.
    QTest::newRow("too long") << QString(40, u'表') << QString(31, u'表');
    // An empty name becomes Sheet1.
    QTest::newRow("empty") << QString() << QStringLiteral("Sheet1");
    // Enclosing apostrophes are dropped.
    QTest::newRow("apostrophes") << QStringLiteral("'名单'") << QStringLiteral("名单");
}

void TestOffice::sheetNames() {
    QFETCH(QString, name);
    QFETCH(QString, valid);
    QCOMPARE(SheetWriter::validSheetName(name), valid);
    // Both formats accept the name as given.
    SheetWriter::writeSheet(path(QStringLiteral("named.xlsx")), name, {{QStringLiteral("A"), {}, 0}}, {});
    SheetWriter::writeSheet(path(QStringLiteral("named.xls")), name, {{QStringLiteral("A"), {}, 0}}, {});
    // Only the .xls file is read back; the .xlsx file only has to be written without an exception.
    QCOMPARE(readSheet(path(QStringLiteral("named.xls"))).headers(), QStringList{QStringLiteral("A")});
}

// A workbook as spreadsheet programs write it: shared strings with formatting runs and phonetic
// guides, styles with date formats, cell references with gaps, absolute relationship targets.
void TestOffice::readsXlsxProducedElsewhere() {
    const QString file = path(QStringLiteral("foreign.xlsx"));
    // writeZip stores some parts and deflates the others, so the reader meets both methods in one
    // archive.
    writeZip(
        file,
        {
            {QStringLiteral("_rels/.rels"),
             R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>)"},
            {QStringLiteral("xl/workbook.xml"),
             R"(<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><workbookPr/><sheets><sheet name="数据" sheetId="1" r:id="rId1"/></sheets></workbook>)"},
            {QStringLiteral("xl/_rels/workbook.xml.rels"),
             R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="/xl/worksheets/sheet1.xml"/><Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/><Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/></Relationships>)"},
            {QStringLiteral("xl/sharedStrings.xml"),
             QStringLiteral(
                 R"(<?xml version="1.0" encoding="UTF-8"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="4" uniqueCount="4"><si><t>客户编号</t></si><si><r><rPr><b/></rPr><t>客户</t></r><r><t xml:space="preserve">名称 </t></r></si><si><t>张三</t><rPh sb="0" eb="2"><t>ZHANGSAN</t></rPh></si><si><t>A&amp;B &lt;公司&gt;</t></si></sst>)")
                 .toUtf8()},
            {QStringLiteral("xl/styles.xml"), R"(<?xml version="1.0" encoding="UTF-8"?><styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><numFmts count="2"><numFmt numFmtId="164" formatCode="yyyy&quot;年&quot;m&quot;月&quot;d&quot;日&quot;"/><numFmt numFmtId="165" formatCode="[Red]0.00;[Blue]\-0.00"/></numFmts><cellStyleXfs count="1"><xf numFmtId="14"/></cellStyleXfs><cellXfs count="5"><xf numFmtId="0"/><xf numFmtId="14"/><xf numFmtId="164"/><xf numFmtId="22"/><xf numFmtId="165"/></cellXfs></styleSheet>)"},
            {QStringLiteral("xl/worksheets/sheet1.xml"),
             R"(<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><dimension ref="B2:AB5"/><sheetData>
<row r="2"><c r="B2" t="s"><v>0</v></c><c r="C2" t="s"><v>1</v></c><c r="AB2" t="inlineStr"><is><t>最后一列</t></is></c></row>
<row r="3"><c r="B3"><v>13800138000</v></c><c t="s"><v>2</v></c><c r="E3" s="1"><v>45356</v></c><c s="2"><v>45357</v></c><c s="3"><v>45356.5</v></c><c s="4"><v>-3.5</v></c></row>
<row r="4"><c r="C4" t="s"><v>3</v></c><c r="D4"><v>0.30000000000000004</v></c><c r="E4"><v>1.5E-7</v></c></row>
<row r="5"><c r="B5" t="s"/><c r="C5"><v></v></c></row>
</sheetData></worksheet>)"},
        });
    // Rows and columns come from the cells actually present, not from the dimension ref B2:AB5,
    // and the table starts at B2.
    const SheetTable t = readSheet(file);
    // B is column 2 and AB is column 28: 28 − 2 + 1 = 27.
    QCOMPARE(t.columnCount, 27);  // B to AB
    QCOMPARE(t.rowCount(), 3);    // rows 2 to 4; row 5 holds nothing
    QCOMPARE(t.cell(0, 0), QStringLiteral("客户编号"));
    // Shared string 1 joins its two formatted runs, and xml:space="preserve" keeps the trailing
    // space.
    QCOMPARE(t.cell(0, 1), QStringLiteral("客户名称 "));
    QCOMPARE(t.cell(0, 26), QStringLiteral("最后一列"));
    // Row 3 spans columns B to H. A cell without r follows the one before it, so 张三 lands in C and
    // the styled cells after E3 land in F, G and H; D3 stays empty. The phonetic guide is not part
    // of 张三's text.
    const QStringList row3 = t.rows[1].mid(0, 7);
    // Styles 1 and 2 use formats 14 and 164, both dates. Style 3 uses 22, a date and time, so
    // 45356.5 shows as noon. Style 4's colour format is not a date format, so -3.5 stays a number.
    QCOMPARE(row3, (QStringList{QStringLiteral("13800138000"), QStringLiteral("张三"), QString(),
                                QStringLiteral("2024-03-05"), QStringLiteral("2024-03-06"),
                                QStringLiteral("2024-03-05 12:00:00"), QStringLiteral("-3.5")}));
    QCOMPARE(t.cell(2, 1), QStringLiteral("A&B <公司>"));
    QCOMPARE(t.cell(2, 2), QStringLiteral("0.3"));
    // Small numbers get an exponent of at least two digits.
    QCOMPARE(t.cell(2, 3), QStringLiteral("1.5E-07"));
}

// The sheet active when the workbook was saved is the one read; truth values, error values and
// formula results show as a spreadsheet shows them; 1904 dates count from 1904.
void TestOffice::readsActiveSheetOnlyAndBooleansErrorsFormulas() {
    const QString file = path(QStringLiteral("active.xlsx"));
    const QByteArray sheetHead =
        R"(<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)";
    // This archive has no _rels/.rels, and its workbook parts have no XML declaration; the
    // workbook is still found at xl/workbook.xml.
    writeZip(
        file,
        {
            {QStringLiteral("xl/workbook.xml"),
             R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><workbookPr date1904="1"/><bookViews><workbookView activeTab="1"/></bookViews><sheets><sheet name="一" sheetId="1" r:id="rA"/><sheet name="二" sheetId="2" r:id="rB"/></sheets></workbook>)"},
            {QStringLiteral("xl/_rels/workbook.xml.rels"),
             R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rA" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/a.xml"/><Relationship Id="rB" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/b.xml"/><Relationship Id="rS" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/></Relationships>)"},
            {QStringLiteral("xl/styles.xml"),
             R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><cellXfs><xf numFmtId="0"/><xf numFmtId="14"/></cellXfs></styleSheet>)"},
            {QStringLiteral("xl/worksheets/a.xml"),
             sheetHead +
                 R"(<row r="1"><c r="A1" t="inlineStr"><is><t>wrong sheet</t></is></c></row></sheetData></worksheet>)"},
            {QStringLiteral("xl/worksheets/b.xml"),
             sheetHead +
                 R"(<row r="1"><c r="A1" t="b"><v>1</v></c><c r="B1" t="b"><v>0</v></c><c r="C1" t="e"><v>#N/A</v></c><c r="D1" t="str"><f>A1&amp;"x"</f><v>TRUEx</v></c><c r="E1"><f>1+1</f><v>2</v></c><c r="F1" s="1"><v>0</v></c></row></sheetData></worksheet>)"},
        });
    // activeTab is zero-based, so sheet 二 in b.xml is read and a.xml's text never appears. With
    // date1904 set, serial 0 in the date style is 1904-01-01. Formula cells show their cached
    // values, not the formulas.
    const SheetTable t = readSheet(file);
    QCOMPARE(t.rows, (QList<QStringList>{{QStringLiteral("TRUE"), QStringLiteral("FALSE"),
                                          QStringLiteral("#N/A"), QStringLiteral("TRUEx"),
                                          QStringLiteral("2"), QStringLiteral("1904-01-01")}}));
}

void TestOffice::csv_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QList<QStringList>>("rows");
    const QString name = QStringLiteral("客户名称"), company = QStringLiteral("北京华远贸易有限公司");
    // The same text encoded as GB18030, with no byte order mark.
    QStringEncoder gb("GB18030");
    const QByteArray gbContent =
        QByteArray(gb(name + QStringLiteral(",手机\r\n") + company + QStringLiteral(",13800138000\r\n")));
    const QList<QStringList> basic = {{name, QStringLiteral("手机")},
                                      {company, QStringLiteral("13800138000")}};
    QTest::newRow("utf-8 with byte order mark")
        << ("\xEF\xBB\xBF" +
            (name + QStringLiteral(",手机\n") + company + QStringLiteral(",13800138000\n")).toUtf8())
        << basic;
    QTest::newRow("utf-8 without byte order mark")
        << (name + QStringLiteral(",手机\r\n") + company + QStringLiteral(",13800138000")).toUtf8() << basic;
    QTest::newRow("gb18030") << gbContent << basic;
    // The GB18030 bytes do not decode as UTF-8 to the same text, so this row only passes if the
    // other encoding is recognised.
    QVERIFY(QString::fromUtf8(gbContent) !=
            name + QStringLiteral(",手机\r\n") + company + QStringLiteral(",13800138000\r\n"));
    // UTF-16 little-endian, starting with a byte order mark.
    QStringEncoder utf16(QStringConverter::Utf16LE, QStringEncoder::Flag::WriteBom);
    QTest::newRow("utf-16 with byte order mark")
        << QByteArray(utf16(name + QStringLiteral(",手机\r\n") + company + QStringLiteral(",13800138000")))
        << basic;
    // A doubled quote inside quotes is one quote, and a quoted line break stays in the field.
    QTest::newRow("quotes, commas and line breaks in quotes")
        << QByteArray("a,\"b,c\",\"say \"\"hi\"\"\"\n\"line1\nline2\",\"\",x\r\n")
        << QList<QStringList>{{"a", "b,c", "say \"hi\""}, {"line1\nline2", "", "x"}};
    // Leading and trailing blank lines are dropped, and blank lines inside become empty rows.
    // Every row is padded to the widest one. The first column, empty on every line, is dropped, so
    // the widest line ",2,3,4" gives three columns.
    QTest::newRow("ragged rows padded, blank lines kept inside, trailing ones dropped")
        << QByteArray("\n\n,h1,h2\n,1\n\n,2,3,4\n\n\n")
        << QList<QStringList>{{"h1", "h2", ""}, {"1", "", ""}, {"", "", ""}, {"2", "3", "4"}};
    QTest::newRow("empty file") << QByteArray() << QList<QStringList>{};
    // A quote that does not open a field is kept as text.
    QTest::newRow("quote inside an unquoted field is text")
        << QByteArray("5\" disk,x") << QList<QStringList>{{"5\" disk", "x"}};
}

void TestOffice::csv() {
    QFETCH(QByteArray, content);
    QFETCH(QList<QStringList>, rows);
    const QString file = path(QStringLiteral("data.csv"));
    writeFile(file, content);
    const SheetTable t = readSheet(file);
    QCOMPARE(t.rows, rows);
    // Because rows are padded, the first row's width is the column count; an empty file has 0
    // columns.
    QCOMPARE(t.columnCount, rows.isEmpty() ? 0 : int(rows.first().size()));
}

void TestOffice::refusesNonWorkbooks_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("kind");
    const int notWorkbook = int(OfficeError::Kind::NotAWorkbook);
    // Rows with empty content have their files built in refusesNonWorkbooks, and missing.xls is
    // never created.
    QTest::newRow("missing") << QStringLiteral("missing.xls") << QByteArray()
                             << int(OfficeError::Kind::FileNotFound);
    QTest::newRow("text named .xls") << QStringLiteral("text.xls") << QByteArray("a,b\n1,2\n") << notWorkbook;
    QTest::newRow("html named .xls") << QStringLiteral("page.xls")
                                     << QByteArray("<html><table><tr><td>1</td></tr></table></html>")
                                     << notWorkbook;
    // The signature contains NUL bytes, so its length, 16, is given explicitly.
    QTest::newRow("binary named .csv")
        << QStringLiteral("image.csv") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) << notWorkbook;
    QTest::newRow("zip without workbook") << QStringLiteral("archive.xlsx") << QByteArray() << notWorkbook;
    QTest::newRow("truncated .xls") << QStringLiteral("truncated.xls") << QByteArray() << notWorkbook;
    QTest::newRow("password-protected .xlsx")
        << QStringLiteral("protected.xlsx") << QByteArray() << int(OfficeError::Kind::Encrypted);
    QTest::newRow("password-protected .xls")
        << QStringLiteral("protected.xls") << QByteArray() << int(OfficeError::Kind::Encrypted);
    QTest::newRow("folder") << QStringLiteral("folder.xls") << QByteArray()
                            << int(OfficeError::Kind::CannotRead);
}

void TestOffice::refusesNonWorkbooks() {
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(int, kind);
    const QString file = path(name);
    // Only rows that carry content are written here as they are.
    if (!content.isEmpty()) writeFile(file, content);
    // A valid zip whose only part is a text file.
    if (name == u"archive.xlsx") writeZip(file, {{QStringLiteral("readme.txt"), "not a workbook"}});
    // A folder under the .xls name: it exists but cannot be read as a file.
    if (name == u"folder.xls") QVERIFY(QDir(dir_.path()).mkpath(name));
    // The first half of a real .xls file of 2000 rows, so the compound file ends partway through.
    if (name == u"truncated.xls") {
        const QString whole = path(QStringLiteral("whole.xls"));
        QList<QVariantList> rows;
        for (int i = 0; i < 2000; ++i) rows.append({i, chineseText(i)});
        SheetWriter::writeSheet(whole, QStringLiteral("s"),
                                {{QStringLiteral("A"), {}, 0}, {QStringLiteral("B"), {}, 0}}, rows);
        QFile f(whole);
        QVERIFY(f.open(QIODevice::ReadOnly));
        writeFile(file, f.read(f.size() / 2));
    }
    // An encrypted .xlsx is a compound file holding the encrypted package instead of a zip archive.
    if (name == u"protected.xlsx") {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // A compound file holding a single stream named EncryptedPackage of 5000 bytes.
        QVERIFY(CompoundFileWriter::write(f, QStringLiteral("EncryptedPackage"), 5000, [](QIODevice& d) {
            return d.write(QByteArray(5000, '\x5A')) == 5000;
        }));
    }
    // An encrypted .xls announces its protection right after the workbook's first record.
    if (name == u"protected.xls") {
        QByteArray stream;
        // Appends one record: its type and body length as little-endian 16-bit values, then the
        // body.
        auto record = [&](quint16 type, const QByteArray& body) {
            char h[4];
            qToLittleEndian(type, h);
            qToLittleEndian(quint16(body.size()), h + 2);
            stream.append(h, 4).append(body);
        };
        // The stream has three records: the workbook's first record, the FILEPASS record, and a
        // final record with an empty body.
        record(0x0809, QByteArray::fromHex("0006050000000000"
                                           "0000000006000000"));
        record(0x002F, QByteArray::fromHex("0100"
                                           "0100"
                                           "0100") +
                           QByteArray(48, '\x11'));  // FILEPASS, RC4
        record(0x000A, {});
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The three records become the Workbook stream.
        QVERIFY(CompoundFileWriter::write(f, QStringLiteral("Workbook"), stream.size(),
                                          [&](QIODevice& d) { return d.write(stream) == stream.size(); }));
    }

    try {
        // Each of these files must make readSheet throw OfficeError of the row's kind.
        readSheet(file);
        QFAIL("read without complaint");
    } catch (const OfficeError& e) {
        QCOMPARE(int(e.kind()), kind);
        // The message names the file using the platform's path separators.
        QVERIFY(e.text().contains(QDir::toNativeSeparators(file)));
    }
}

// Numbers and dates as the import shows them.
void TestOffice::cellTexts_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    const int none = int(cellvalue::DateKind::None), date = int(cellvalue::DateKind::Date),
              time = int(cellvalue::DateKind::Time), both = int(cellvalue::DateKind::DateTime);
    // Whole numbers of up to 15 digits print in full.
    QTest::newRow("phone number") << 13800138000.0 << none << QStringLiteral("13800138000");
    QTest::newRow("15 digits") << 999999999999999.0 << none << QStringLiteral("999999999999999");
    // At 16 digits the text switches to an exponent with 15 significant digits.
    QTest::newRow("16 digits") << 1234567890123456.0 << none << QStringLiteral("1.23456789012346E+15");
    // Negative zero shows without its sign.
    QTest::newRow("negative zero") << -0.0 << none << QStringLiteral("0");
    // 0.1 + 0.2 is 0.30000000000000004, which 15 significant digits show as 0.3.
    QTest::newRow("binary fraction noise") << 0.1 + 0.2 << none << QStringLiteral("0.3");
    QTest::newRow("small") << 0.000012 << none << QStringLiteral("1.2E-05");
    QTest::newRow("day 1") << 1.0 << date << QStringLiteral("1900-01-01");
    QTest::newRow("day 59") << 59.0 << date << QStringLiteral("1900-02-28");
    // Serial 60 reads as 1900-02-29, a day the calendar does not have, so day 61 is 1900-03-01.
    QTest::newRow("the phantom day 60") << 60.0 << date << QStringLiteral("1900-02-29");
    QTest::newRow("day 61") << 61.0 << date << QStringLiteral("1900-03-01");
    QTest::newRow("date and time") << 45356.75 << both << QStringLiteral("2024-03-05 18:00:00");
    // 0.9999999999 of a day is 86399.99999 seconds, which rounds up to midnight of the next day.
    QTest::newRow("rounds into the next day")
        << 45356.9999999999 << both << QStringLiteral("2024-03-06 00:00:00");
    // Half a day plus one second.
    QTest::newRow("time only") << 0.5 + 1.0 / 86400 << time << QStringLiteral("12:00:01");
    // Formats that are times in Chinese workbooks and dates in Japanese ones: the value decides.
    const int dateOrTime = int(cellvalue::DateKind::DateOrTime);
    // A value below one day shows as a time, a whole number as a date, and a value with both parts
    // as a date and time.
    QTest::newRow("date or time: a time") << 0.75 << dateOrTime << QStringLiteral("18:00:00");
    QTest::newRow("date or time: a date") << 45356.0 << dateOrTime << QStringLiteral("2024-03-05");
    QTest::newRow("date or time: both") << 45356.5 << dateOrTime << QStringLiteral("2024-03-05 12:00:00");
}

void TestOffice::cellTexts() {
    QFETCH(double, value);
    QFETCH(int, kind);
    QFETCH(QString, text);
    const auto k = cellvalue::DateKind(kind);
    // Plain numbers go through numberText, and every date kind goes through dateText.
    QCOMPARE(k == cellvalue::DateKind::None ? cellvalue::numberText(value) : cellvalue::dateText(value, k),
             text);
    // Writing the date and reading its serial back is the same day.
    if (k == cellvalue::DateKind::Date && value != 60.0)
        QCOMPARE(cellvalue::serialFromDate(QDate::fromString(text, Qt::ISODate)),
                 std::optional<double>(value));
}

// Expands to a main that creates a QCoreApplication and runs every slot; no GUI application is
// started.
QTEST_GUILESS_MAIN(TestOffice)
// Which custom number formats make a number a date or a time; the letters of "General" and of a
// scientific exponent are no date parts.
void TestOffice::formatCodes_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("kind");
    const int none = int(cellvalue::DateKind::None), date = int(cellvalue::DateKind::Date),
              time = int(cellvalue::DateKind::Time), both = int(cellvalue::DateKind::DateTime);
    QTest::newRow("plain number") << QStringLiteral("#,##0.00") << none;
    // An E or e inside an exponent is not a date part.
    QTest::newRow("scientific") << QStringLiteral("0.0E+00") << none;
    QTest::newRow("scientific, small e") << QStringLiteral("##0.0e-0") << none;
    // The letters of General, and quoted text, are not date parts.
    QTest::newRow("General with a unit") << QStringLiteral("General\"元\"") << none;
    QTest::newRow("quoted letters") << QStringLiteral("0.00\" days\"") << none;
    QTest::newRow("date") << QStringLiteral("yyyy-mm-dd") << date;
    // An e outside an exponent is an era year, which is a date part.
    QTest::newRow("East Asian era year") << QStringLiteral("e\"年\"m\"月\"d\"日\"") << date;
    QTest::newRow("months only") << QStringLiteral("mmm") << date;
    QTest::newRow("time") << QStringLiteral("h:mm:ss") << time;
    // Bracketed elapsed hours count as a time.
    QTest::newRow("elapsed hours") << QStringLiteral("[h]:mm") << time;
    QTest::newRow("date and time") << QStringLiteral("yyyy/m/d h:mm") << both;
    // Colours and conditions in brackets are not date parts.
    QTest::newRow("colour and condition") << QStringLiteral("[Red][<0]0.00;0.00") << none;
}

void TestOffice::formatCodes() {
    QFETCH(QString, code);
    QFETCH(int, kind);
    QCOMPARE(int(cellvalue::dateKindOfFormatCode(code)), kind);
}

#include "tst_office.moc"
