// The .xls reader on workbooks our writer cannot make: built here record by record (shared strings
// split across CONTINUE records in every way the format allows, every kind of cell, the 1904 date
// system, another sheet active, short streams in the mini stream), on the largest sheets the format
// holds, and on files that are encrypted, too old or damaged.
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include "BiffRecords.h"
#include "CompoundFile.h"
#include "OfficeError.h"
#include "SheetReader.h"
#include "XlsWriter.h"

using namespace qv;
using biff::Body;
namespace rec = biff::rec;

namespace {

constexpr quint32 kEnd = 0xFFFFFFFE, kFree = 0xFFFFFFFF;

QByteArray record(quint16 type, const QByteArray& body) {
    QByteArray out;
    biff::appendRecord(out, type, body);
    return out;
}

Body cellHead(quint16 row, quint16 column, quint16 xf = 0) {
    return std::move(Body().u16(row).u16(column).u16(xf));
}

QByteArray latin1(const QString& s) { return s.toLatin1(); }
QByteArray utf16(const QString& s) {
    QByteArray b;
    for (QChar ch : s) b.append(char(ch.unicode() & 0xFF)).append(char(ch.unicode() >> 8));
    return b;
}

// A text of `n` different Chinese characters.
QString chinese(int n) {
    QString s;
    for (int i = 0; i < n; ++i) s.append(QChar(0x4E00 + (i * 7) % 0x5000));
    return s;
}

quint32 rkInteger(qint32 v, bool hundredths = false) {
    return (quint32(v) << 2) | 2u | (hundredths ? 1u : 0u);
}
quint32 rkDouble(double v) {
    quint64 bits;
    std::memcpy(&bits, &v, 8);
    return quint32(bits >> 32);
}

QByteArray number(quint16 row, quint16 column, quint16 xf, double v) {
    return record(rec::Number, cellHead(row, column, xf).f64(v).data());
}

// A FORMULA record whose last result is a number, or a text, truth value, error or empty text.
QByteArray formula(quint16 row, quint16 column, quint16 xf, double v) {
    return record(rec::Formula, cellHead(row, column, xf).f64(v).u16(0).u32(0).u16(0).data());
}
QByteArray formulaResult(quint16 row, quint16 column, quint8 kind, quint8 value) {
    return record(
        rec::Formula,
        cellHead(row, column).u8(kind).u8(0).u8(value).u8(0).u16(0).u16(0xFFFF).u16(0).u32(0).u16(0).data());
}

struct Sheet {
    QString name;
    QByteArray cells;
    quint8 kind = 0;  // 0 worksheet, 2 chart
};

// A BIFF8 workbook stream put together from its parts.
struct Book {
    QList<Sheet> sheets;
    int activeTab = 0;
    bool date1904 = false;
    QList<QPair<quint16, QString>> formats;
    QList<quint16> xfFormats = {0};
    QList<QByteArray> sst;  // the SST record's data, then that of each CONTINUE record
    quint16 version = biff::kBiff8;
    QByteArray extraGlobals;  // records right after the first BOF

    QByteArray globals(const QList<quint32>& offsets) const {
        QByteArray g = record(
            rec::Bof, Body().u16(version).u16(biff::kGlobalsSubstream).u16(0).u16(0).u32(0).u32(6).data());
        g += extraGlobals;
        g += record(rec::Window1, Body()
                                      .u16(0)
                                      .u16(0)
                                      .u16(0x37DC)
                                      .u16(0x1F40)
                                      .u16(0x38)
                                      .u16(quint16(activeTab))
                                      .u16(0)
                                      .u16(1)
                                      .u16(0x258)
                                      .data());
        g += record(rec::DateMode, Body().u16(date1904 ? 1 : 0).data());
        for (const auto& [id, code] : formats)
            g += record(rec::Format, Body().u16(id).unicode(code, false).data());
        for (quint16 f : xfFormats) g += record(rec::Xf, Body().u16(0).u16(f).zeros(16).data());
        for (int i = 0; i < sheets.size(); ++i)
            g += record(
                rec::BoundSheet,
                Body().u32(offsets.value(i)).u8(0).u8(sheets[i].kind).unicode(sheets[i].name, true).data());
        for (int i = 0; i < sst.size(); ++i) g += record(i == 0 ? rec::Sst : rec::Continue, sst[i]);
        g += record(rec::Eof, {});
        return g;
    }

    QByteArray stream() const {
        QList<quint32> offsets;
        QByteArray parts;
        quint32 at = quint32(globals(QList<quint32>(sheets.size(), 0)).size());
        for (const Sheet& s : sheets) {
            offsets.append(at + quint32(parts.size()));
            parts +=
                record(rec::Bof,
                       Body().u16(version).u16(biff::kWorksheetSubstream).u16(0).u16(0).u32(0).u32(6).data());
            parts += s.cells;
            parts += record(rec::Eof, {});
        }
        return globals(offsets) + parts;
    }
};

void writeFile(const QString& path, const QByteArray& content) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(content), content.size());
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A compound file as our writer makes it: the stream in regular sectors.
void writeCompound(const QString& path, const QByteArray& stream,
                   const QString& streamName = QStringLiteral("Workbook")) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QVERIFY(CompoundFileWriter::write(f, streamName, quint64(stream.size()),
                                      [&](QIODevice& d) { return d.write(stream) == stream.size(); }));
}

// A compound file as other programs write small workbooks: every stream shorter than 4096 bytes lives
// in the mini stream. Sector 0 holds the directory, 1 the allocation table, 2 the mini allocation
// table, the mini stream follows. The streams hang off the root as a chain of right siblings.
QByteArray miniCompoundFile(const QList<QPair<QString, QByteArray>>& streams) {
    auto put16 = [](QByteArray& b, qsizetype at, quint16 v) { qToLittleEndian(v, b.data() + at); };
    auto put32 = [](QByteArray& b, qsizetype at, quint32 v) { qToLittleEndian(v, b.data() + at); };
    QByteArray mini, miniFat(512, '\xFF'), directory(512, '\0');
    auto entry = [&](int index, const QString& name, quint8 type, quint32 right, quint32 child, quint32 start,
                     quint32 size) {
        const qsizetype e = index * 128;
        for (int i = 0; i < name.size(); ++i) put16(directory, e + i * 2, name.at(i).unicode());
        put16(directory, e + 64, quint16((name.size() + 1) * 2));
        directory[e + 66] = char(type);
        put32(directory, e + 68, kFree);
        put32(directory, e + 72, right);
        put32(directory, e + 76, child);
        put32(directory, e + 116, start);
        put32(directory, e + 120, size);
    };
    for (int i = 0; i < streams.size(); ++i) {
        const QByteArray& data = streams[i].second;
        const quint32 first = quint32(mini.size() / 64), count = quint32((data.size() + 63) / 64);
        for (quint32 k = 0; k < count; ++k)
            put32(miniFat, (first + k) * 4, k + 1 < count ? first + k + 1 : kEnd);
        mini += data + QByteArray(count * 64 - data.size(), '\0');
        entry(i + 1, streams[i].first, 2, i + 1 < streams.size() ? quint32(i + 2) : kFree, kFree, first,
              quint32(data.size()));
    }
    const quint32 containerSectors = quint32((mini.size() + 511) / 512);
    mini.append(QByteArray(containerSectors * 512 - mini.size(), '\0'));
    entry(0, QStringLiteral("Root Entry"), 5, kFree, 1, 3, quint32(mini.size()));

    QByteArray fat(512, '\xFF');
    put32(fat, 0, kEnd);
    put32(fat, 4, 0xFFFFFFFD);
    put32(fat, 8, kEnd);
    for (quint32 k = 0; k < containerSectors; ++k)
        put32(fat, (3 + k) * 4, k + 1 < containerSectors ? 4 + k : kEnd);

    QByteArray header(512, '\xFF');
    header.replace(0, 76, QByteArray(76, '\0'));
    header.replace(0, 8, QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
    put16(header, 24, 0x3E);
    put16(header, 26, 3);
    put16(header, 28, 0xFFFE);
    put16(header, 30, 9);
    put16(header, 32, 6);
    put32(header, 44, 1);     // one allocation sector
    put32(header, 48, 0);     // directory
    put32(header, 56, 4096);  // mini stream cut-off
    put32(header, 60, 2);     // mini allocation table
    put32(header, 64, 1);
    put32(header, 68, kEnd);  // no extension sectors
    put32(header, 72, 0);
    put32(header, 76, 1);  // the allocation sector
    return header + directory + fat + miniFat + mini;
}

// Where sector `id` and the allocation table's entry for it sit in a file our writer made.
qsizetype sectorOffset(quint32 id) { return qsizetype(id + 1) * 512; }
qsizetype fatEntryOffset(const QByteArray& file, quint32 id) {
    const quint32 fatSector = qFromLittleEndian<quint32>(file.constData() + 76 + (id / 128) * 4);
    return sectorOffset(fatSector) + (id % 128) * 4;
}

}  // namespace

class TestXlsReader : public QObject {
    Q_OBJECT

private slots:
    void sharedStringsAcrossContinueRecords();
    void cellKinds_data();
    void cellKinds();
    void activeSheet_data();
    void activeSheet();
    void shortWorkbookInMiniStream();
    void fullSheetOfDistinctStrings();
    void exportContinuedOnMoreSheets();
    void refused_data();
    void refused();
    void survivesRandomDamage();

private:
    QString path(const QString& name) const { return dir_.filePath(name); }
    QTemporaryDir dir_;
};

// Texts split between records: one-byte characters going on as two-byte characters and back (each
// continuation names its own width), formatting runs and phonetic data running into the next record,
// a text whose header ends a record, an empty text.
void TestXlsReader::sharedStringsAcrossContinueRecords() {
    const QString rich = QStringLiteral("客户名称");
    const QString chineseLong = chinese(10000);
    const QString longText = QString(3000, u'A') + chineseLong + QString(100, u'z');
    const QStringList texts = {
        rich, longText, QStringLiteral("phonetic"), QStringLiteral("东京"), QString(), QStringLiteral("末")};

    QList<QByteArray> sst(1);
    sst[0] = Body().u32(quint32(texts.size())).u32(quint32(texts.size())).data();
    // Two-byte characters with two formatting runs and six bytes of phonetic data.
    sst[0] += Body().u16(quint16(rich.size())).u8(0x0D).u16(2).u32(6).data() + utf16(rich) +
              QByteArray(8, '\x01') + QByteArray(6, '\x02');
    // 3000 one-byte characters, then 10 000 Chinese ones over three records, then one-byte again.
    sst[0] += Body().u16(quint16(longText.size())).u8(0x00).data() + latin1(longText.left(3000));
    sst.append('\x01' + utf16(chineseLong.mid(0, 4000)));
    sst.append('\x01' + utf16(chineseLong.mid(4000, 4000)));
    sst.append('\x01' + utf16(chineseLong.mid(8000)));
    sst.append('\x00' + latin1(QString(100, u'z')));
    // Phonetic data of 20 bytes split between two records: no option byte in the middle of it.
    sst.last() += Body().u16(8).u8(0x04).u32(20).data() + latin1(texts[2]) + QByteArray(7, '\x03');
    sst.append(QByteArray(13, '\x04'));
    // A header ending its record: the characters start the next one with their option byte.
    sst.last() += Body().u16(2).u8(0x01).data();
    sst.append('\x01' + utf16(texts[3]));
    sst.last() += Body().u16(0).u8(0x00).data();
    sst.last() += Body().u16(1).u8(0x01).data() + utf16(texts[5]);
    for (const QByteArray& piece : sst) QVERIFY(piece.size() <= biff::kMaxRecordData);

    Book book;
    book.sst = sst;
    Sheet sheet{QStringLiteral("字符串"), {}};
    for (int i = 0; i < texts.size(); ++i)
        sheet.cells += record(rec::LabelSst, cellHead(quint16(i), 0).u32(quint32(i)).data());
    book.sheets = {sheet};
    const QString file = path(QStringLiteral("sst.xls"));
    writeCompound(file, book.stream());

    const SheetTable t = readSheet(file);
    QCOMPARE(t.columnCount, 1);
    QCOMPARE(t.rowCount(), texts.size());
    for (int i = 0; i < texts.size(); ++i)
        QVERIFY2(t.cell(i, 0) == texts[i],
                 qPrintable(QStringLiteral("text %1: %2").arg(i).arg(t.cell(i, 0).left(40))));
}

// Every kind of cell, numbers shown through their cell formats (built-in, East Asian built-in and
// custom date formats; number formats leave the general form), in both date systems.
void TestXlsReader::cellKinds_data() {
    QTest::addColumn<bool>("date1904");
    QTest::newRow("1900 date system") << false;
    QTest::newRow("1904 date system") << true;
}

void TestXlsReader::cellKinds() {
    QFETCH(bool, date1904);
    Book book;
    book.date1904 = date1904;
    book.formats = {{164, QStringLiteral("yyyy\"年\"m\"月\"d\"日\"")},
                    {165, QStringLiteral("0.00_);[Red](0.00)")},
                    {166, QStringLiteral("[$-F800]dddd, mmmm dd, yyyy")},
                    {167, QStringLiteral("h\"时\"mm\"分\"")}};
    // Cell formats 0-12: general, 14, 22, 31 and 57 (East Asian dates), 32 (East Asian time), the
    // four custom formats, 2 ("0.00"), 34 and 55 (a time in Chinese, a date in Japanese).
    book.xfFormats = {0, 14, 22, 31, 57, 32, 164, 165, 166, 167, 2, 34, 55};

    QByteArray cells;
    // Row 0: one MULRK record (integer, hundredths, double, negative), a last-column cell.
    cells += record(rec::MulRk, Body()
                                    .u16(0)
                                    .u16(0)
                                    .u16(0)
                                    .u32(rkInteger(42))
                                    .u16(0)
                                    .u32(rkInteger(1234, true))
                                    .u16(0)
                                    .u32(rkDouble(0.5))
                                    .u16(1)
                                    .u32(rkInteger(45356))
                                    .u16(0)
                                    .u32(rkInteger(-7))
                                    .u16(4)
                                    .data());
    cells += record(rec::Rk, cellHead(0, 255).u32(rkInteger(99)).data());
    // Row 1: numbers through each cell format.
    const double serials[] = {45356, 45356, 45356.75, 45356,   45356, 0.5,    45357,
                              45356, 45356, 0.25,     3.14159, 0.75,  45356.5};
    for (quint16 xf = 1; xf <= 12; ++xf) cells += number(1, xf, xf, serials[xf]);
    // Row 2: texts (one-byte and two-byte LABEL, RSTRING), truth values, an error, blanks.
    cells += record(rec::Label, cellHead(2, 0).u16(11).u8(0).data() + "Plain ASCII");
    cells += record(rec::Label, cellHead(2, 1).unicode(QStringLiteral("中文标签"), false).data());
    cells += record(rec::RString,
                    cellHead(2, 2).unicode(QStringLiteral("富文本"), false).u16(1).u16(0).u16(1).data());
    cells += record(rec::BoolErr, cellHead(2, 3).u8(1).u8(0).data());
    cells += record(rec::BoolErr, cellHead(2, 4).u8(0).u8(0).data());
    cells += record(rec::BoolErr, cellHead(2, 5).u8(0x07).u8(1).data());
    cells += record(rec::Blank, cellHead(2, 6).data());
    cells += record(rec::MulBlank, Body().u16(2).u16(7).u16(0).u16(0).u16(0).u16(9).data());
    // Row 3: formula results: numbers (one as a date), a text in the STRING record after a shared
    // formula record, a truth value, an error, an empty text, and a long text going on in a CONTINUE.
    cells += formula(3, 0, 0, 2.5);
    cells += formula(3, 1, 1, 45356);
    cells += formulaResult(3, 2, 0, 0);
    cells += record(0x04BC, QByteArray(10, '\0'));  // SHRFMLA
    cells += record(rec::String, Body().unicode(QStringLiteral("公式结果"), false).data());
    cells += formulaResult(3, 3, 1, 1);
    cells += formulaResult(3, 4, 2, 0x2A);
    cells += formulaResult(3, 5, 3, 0);
    const QString longResult = chinese(5000);
    cells += formulaResult(3, 6, 0, 0);
    cells += record(rec::String, Body().u16(5000).u8(1).data() + utf16(longResult.left(4000)));
    cells += record(rec::Continue, '\x01' + utf16(longResult.mid(4000)));
    // Row 4: a chart embedded in the sheet is a substream of its own; its records are no cells.
    cells += record(rec::Bof, Body().u16(biff::kBiff8).u16(0x0020).u16(0).u16(0).u32(0).u32(6).data());
    cells += number(4, 0, 0, 999);
    cells += record(rec::Eof, {});
    cells += record(rec::Label, cellHead(4, 1).unicode(QStringLiteral("图表之后"), false).data());
    book.sheets = {{QStringLiteral("单元格"), cells}};
    const QString file = path(QStringLiteral("cells.xls"));
    writeCompound(file, book.stream());

    auto day = [&](int serial) {
        return (date1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30))
            .addDays(serial)
            .toString(QStringLiteral("yyyy-MM-dd"));
    };
    const SheetTable t = readSheet(file);
    QCOMPARE(t.columnCount, 256);
    QCOMPARE(t.rowCount(), 5);
    QCOMPARE(t.rows[0].mid(0, 6),
             (QStringList{QStringLiteral("42"), QStringLiteral("12.34"), QStringLiteral("0.5"), day(45356),
                          QStringLiteral("-7"), QString()}));
    QCOMPARE(t.cell(0, 255), QStringLiteral("99"));
    QCOMPARE(t.rows[1].mid(0, 13),
             (QStringList{QString(), day(45356), day(45356) + QStringLiteral(" 18:00:00"), day(45356),
                          day(45356), QStringLiteral("12:00:00"), day(45357), QStringLiteral("45356"),
                          day(45356), QStringLiteral("06:00:00"), QStringLiteral("3.14159"),
                          QStringLiteral("18:00:00"), day(45356) + QStringLiteral(" 12:00:00")}));
    QCOMPARE(t.rows[2].mid(0, 10),
             (QStringList{QStringLiteral("Plain ASCII"), QStringLiteral("中文标签"), QStringLiteral("富文本"),
                          QStringLiteral("TRUE"), QStringLiteral("FALSE"), QStringLiteral("#DIV/0!"),
                          QString(), QString(), QString(), QString()}));
    QCOMPARE(t.rows[3].mid(0, 6), (QStringList{QStringLiteral("2.5"), day(45356), QStringLiteral("公式结果"),
                                               QStringLiteral("TRUE"), QStringLiteral("#N/A"), QString()}));
    QCOMPARE(t.cell(3, 6), longResult);
    QCOMPARE(t.rows[4].mid(0, 2), (QStringList{QString(), QStringLiteral("图表之后")}));
}

// The sheet active when the workbook was saved is the one read; a caller may name another worksheet
// by its position among the worksheets (charts do not count).
void TestXlsReader::activeSheet_data() {
    QTest::addColumn<int>("activeTab");
    QTest::addColumn<int>("sheet");
    QTest::addColumn<QString>("text");
    QTest::newRow("third tab active") << 2 << kActiveSheet << QStringLiteral("第三");
    QTest::newRow("first tab active") << 0 << kActiveSheet << QStringLiteral("第一");
    QTest::newRow("a chart active: the first worksheet") << 1 << kActiveSheet << QStringLiteral("第一");
    QTest::newRow("second worksheet named") << 0 << 1 << QStringLiteral("第三");
    QTest::newRow("first worksheet named") << 2 << 0 << QStringLiteral("第一");
}

void TestXlsReader::activeSheet() {
    QFETCH(int, activeTab);
    QFETCH(int, sheet);
    QFETCH(QString, text);
    Book book;
    book.activeTab = activeTab;
    auto label = [](const QString& s) { return record(rec::Label, cellHead(0, 0).unicode(s, false).data()); };
    book.sheets = {{QStringLiteral("一"), label(QStringLiteral("第一"))},
                   {QStringLiteral("图"), label(QStringLiteral("图表")), 2},
                   {QStringLiteral("三"), label(QStringLiteral("第三"))}};
    const QString file = path(QStringLiteral("active.xls"));
    writeCompound(file, book.stream());
    const SheetTable t = sheet == kActiveSheet ? readSheet(file) : readXls(file, sheet);
    QCOMPARE(t.rows, QList<QStringList>{{text}});
    QCOMPARE(readXlsSheetNames(file), (QStringList{QStringLiteral("一"), QStringLiteral("三")}));
    QVERIFY_THROWS_EXCEPTION(OfficeError, readXls(file, 2));
}

// Small workbooks of other programs sit in the mini stream, next to other short streams.
void TestXlsReader::shortWorkbookInMiniStream() {
    Book book;
    QByteArray cells;
    for (quint16 r = 0; r < 40; ++r) cells += number(r, 0, 0, r * 1.5);
    book.sheets = {{QStringLiteral("小"), cells}};
    const QByteArray stream = book.stream();
    QVERIFY(stream.size() > 64 * 3 && stream.size() < 4096);
    const QString file = path(QStringLiteral("mini.xls"));
    writeFile(file,
              miniCompoundFile({{QStringLiteral("\x05SummaryInformation"), QByteArray(200, 'S')},
                                {QStringLiteral("Workbook"), stream},
                                {QStringLiteral("\x05DocumentSummaryInformation"), QByteArray(100, 'D')}}));
    const SheetTable t = readSheet(file);
    QCOMPARE(t.rowCount(), 40);
    QCOMPARE(t.cell(39, 0), QStringLiteral("58.5"));
}

// The largest sheet of distinct texts: 65 536 rows of 17 columns, more than 1 100 000 strings in
// the shared string table.
void TestXlsReader::fullSheetOfDistinctStrings() {
    constexpr int kColumns = 17;
    auto text = [](int r, int c) {
        const int i = r * kColumns + c;
        return i % 2 ? QStringLiteral("客户%1").arg(i) : QStringLiteral("C%1").arg(i);
    };
    QList<SheetColumn> columns;
    for (int c = 0; c < kColumns; ++c) columns.append({text(0, c), {}, 0});
    const QString file = path(QStringLiteral("distinct.xls"));
    {
        XlsWriter writer(file);
        writer.begin(QStringLiteral("客户"), columns);
        QVariantList row(kColumns);
        for (int r = 1; r < XlsWriter::kMaxRowsPerSheet; ++r) {
            for (int c = 0; c < kColumns; ++c) row[c] = text(r, c);
            writer.addRow(row);
        }
        writer.finish();
        QCOMPARE(writer.sheetCount(), 1);
    }
    const SheetTable t = readSheet(file);
    QCOMPARE(t.rowCount(), 65536);
    QCOMPARE(t.columnCount, kColumns);
    for (int r = 0; r < t.rowCount(); ++r)
        for (int c = 0; c < kColumns; ++c)
            if (t.rows[r][c] != text(r, c))
                QFAIL(qPrintable(QStringLiteral("row %1 column %2: %3").arg(r).arg(c).arg(t.rows[r][c])));
}

// Our export continues past 65 536 rows on sheets "客户 (2)" …; reading it gives the whole table back.
void TestXlsReader::exportContinuedOnMoreSheets() {
    const QString file = path(QStringLiteral("long.xls"));
    const int rows = 2 * (XlsWriter::kMaxRowsPerSheet - 1) + 10;
    {
        XlsWriter writer(file);
        writer.begin(QStringLiteral("客户"), {{QStringLiteral("编号"), {}, 0}, {QStringLiteral("公司"), {}, 0}});
        for (int r = 1; r <= rows; ++r) writer.addRow({QStringLiteral("K%1").arg(r), r % 3 ? QVariant(r) : QVariant()});
        writer.finish();
        QCOMPARE(writer.sheetCount(), 3);
    }
    const SheetTable t = readSheet(file);
    QCOMPARE(t.rowCount(), rows + 1);
    QCOMPARE(t.headers(), (QStringList{QStringLiteral("编号"), QStringLiteral("公司")}));
    QCOMPARE(t.rows.at(65536), (QStringList{QStringLiteral("K65536"), QStringLiteral("65536")}));
    QCOMPARE(t.rows.last(), (QStringList{QStringLiteral("K%1").arg(rows), QString::number(rows)}));
    QCOMPARE(readXls(file).rowCount(), 65536);  // the sheet alone
}

// Files refused with a clear message, never read wrongly.
void TestXlsReader::refused_data() {
    QTest::addColumn<int>("damage");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("message");
    const int notWorkbook = int(OfficeError::Kind::NotAWorkbook);
    const QString damaged = QStringLiteral("已损坏");
    QTest::newRow("Excel 5.0/95 workbook (Book stream)")
        << 0 << notWorkbook << QStringLiteral("Excel 5.0/95");
    QTest::newRow("Excel 5.0/95 records in a Workbook stream")
        << 1 << notWorkbook << QStringLiteral("Excel 5.0/95");
    QTest::newRow("encrypted after other records")
        << 2 << int(OfficeError::Kind::Encrypted) << QStringLiteral("密码");
    QTest::newRow("compound file of another program")
        << 3 << notWorkbook << QStringLiteral("(.xls)、Excel工作簿(.xlsx)和CSV文件(.csv)");
    QTest::newRow("truncated to its header") << 4 << notWorkbook << damaged;
    QTest::newRow("last sector cut") << 5 << notWorkbook << damaged;
    QTest::newRow("cycle in the stream's sector chain") << 6 << notWorkbook << damaged;
    QTest::newRow("directory chained to itself") << 7 << notWorkbook << damaged;
    QTest::newRow("cycle in the allocation table's extension") << 8 << notWorkbook << damaged;
    QTest::newRow("shared string beyond the table") << 9 << notWorkbook << damaged;
    QTest::newRow("record longer than the stream") << 10 << notWorkbook << damaged;
    QTest::newRow("sheet position outside the stream") << 11 << notWorkbook << damaged;
    QTest::newRow("text longer than its record") << 12 << notWorkbook << damaged;
}

void TestXlsReader::refused() {
    QFETCH(int, damage);
    QFETCH(int, kind);
    QFETCH(QString, message);
    const QString file = path(QStringLiteral("refused.xls"));
    Book book;
    book.sheets = {{QStringLiteral("表"), number(0, 0, 0, 1)}};
    // A workbook of our writer large enough for a long sector chain.
    auto writerFile = [&] {
        QList<QVariantList> rows;
        for (int i = 0; i < 500; ++i) rows.append({i, QStringLiteral("客户%1").arg(i)});
        SheetWriter::writeSheet(file, QStringLiteral("表"),
                                {{QStringLiteral("A"), {}, 0}, {QStringLiteral("B"), {}, 0}}, rows);
        return readFile(file);
    };
    QByteArray bytes;
    switch (damage) {
        case 0:
            book.version = biff::kBiff5;
            writeCompound(file, book.stream(), QStringLiteral("Book"));
            break;
        case 1:
            book.version = biff::kBiff5;
            writeCompound(file, book.stream());
            break;
        case 2:
            book.extraGlobals = record(rec::Codepage, Body().u16(1200).data()) +
                                record(rec::FilePass, Body().u16(0).u16(0x1234).u16(0x5678).data());
            writeCompound(file, book.stream());
            break;
        case 3:
            writeCompound(file, QByteArray(5000, 'w'), QStringLiteral("WordDocument"));
            break;
        case 4:
            bytes = writerFile().left(512);
            break;
        case 5:
            bytes = writerFile();
            bytes.chop(600);
            break;
        case 6:
            bytes = writerFile();
            qToLittleEndian<quint32>(3, bytes.data() + fatEntryOffset(bytes, 5));  // 3 → 4 → 5 → 3
            break;
        case 7: {
            bytes = writerFile();
            const quint32 directory = qFromLittleEndian<quint32>(bytes.constData() + 48);
            qToLittleEndian<quint32>(directory, bytes.data() + fatEntryOffset(bytes, directory));
            break;
        }
        case 8: {
            // A stream large enough for one extension sector, which then claims to be followed by itself.
            writeCompound(file, QByteArray(8 * 1024 * 1024, '\0'));
            bytes = readFile(file);
            const quint32 extension = qFromLittleEndian<quint32>(bytes.constData() + 68);
            qToLittleEndian<quint32>(300, bytes.data() + 44);  // more allocation sectors than listed
            qToLittleEndian<quint32>(extension, bytes.data() + sectorOffset(extension) + 127 * 4);
            break;
        }
        case 9:
            book.sst = {Body().u32(1).u32(1).u16(1).u8(0).data() + "x"};
            book.sheets[0].cells += record(rec::LabelSst, cellHead(1, 0).u32(1).data());
            writeCompound(file, book.stream());
            break;
        case 10:
            book.sheets[0].cells = record(rec::Number, QByteArray(14, '\0'));
            qToLittleEndian<quint16>(0x7000, book.sheets[0].cells.data() + 2);
            writeCompound(file, book.stream());
            break;
        case 11: {
            const qsizetype globalsSize = book.globals({0}).size();
            writeCompound(file, book.globals({0x7FFFFFF0}) + book.stream().mid(globalsSize));
            break;
        }
        case 12:
            book.sheets[0].cells +=
                record(rec::Label, cellHead(1, 0).u16(500).u8(1).data() + utf16(QStringLiteral("短")));
            writeCompound(file, book.stream());
            break;
    }
    if (!bytes.isEmpty()) writeFile(file, bytes);
    try {
        readSheet(file);
        QFAIL("read without complaint");
    } catch (const OfficeError& e) {
        QCOMPARE(int(e.kind()), kind);
        QVERIFY2(e.text().contains(message), qPrintable(e.text()));
        QVERIFY(e.text().contains(QDir::toNativeSeparators(file)));
    }
}

// Whatever bytes a damaged file holds, reading it ends with a table or an OfficeError.
void TestXlsReader::survivesRandomDamage() {
    const QString whole = path(QStringLiteral("whole.xls"));
    QList<QVariantList> rows;
    for (int i = 0; i < 300; ++i)
        rows.append({i, QStringLiteral("客户%1").arg(i % 120), i * 0.25, QDate(2024, 1, 1).addDays(i)});
    SheetWriter::writeSheet(whole, QStringLiteral("表"),
                            {{QStringLiteral("A"), {}, 0},
                             {QStringLiteral("B"), {}, 0},
                             {QStringLiteral("C"), {}, 0},
                             {QStringLiteral("D"), {}, 0}},
                            rows);
    const QByteArray original = readFile(whole);
    const QString file = path(QStringLiteral("damaged.xls"));
    QRandomGenerator random(20240531);
    int refusedCount = 0;
    for (int round = 0; round < 600; ++round) {
        QByteArray bytes = original;
        if (round % 3 == 0) {
            bytes.truncate(random.bounded(qsizetype(1), bytes.size()));
        } else {
            for (int k = 0; k <= round % 4; ++k)
                bytes[random.bounded(bytes.size())] = char(random.bounded(256));
        }
        writeFile(file, bytes);
        try {
            readSheet(file);
        } catch (const OfficeError&) {
            ++refusedCount;
        }
    }
    QVERIFY(refusedCount >= 150);
}

QTEST_GUILESS_MAIN(TestXlsReader)
#include "tst_xlsreader.moc"
