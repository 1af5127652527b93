// The fast .xlsx reader must read every sheet exactly as the QXmlStreamReader path does, and hand
// the part back to that path whenever the markup is outside what it understands.
#include <QTemporaryDir>
#include <QtTest>
#include <ctime>

#include "OfficeError.h"
#include "SheetReader.h"
#include "SheetWriter.h"
#include "XlsxScan.h"
#include "ZipFixture.h"

using namespace qv;

class TestXlsxScan : public QObject {
    Q_OBJECT

private slots:
    // setMode changes state shared by every test, and read() leaves whichever mode it used last,
    // so resetting to Fast after each test function keeps a test that stops early from running
    // later tests in XmlReader mode.
    void cleanup() { xlsxscan::setMode(xlsxscan::Mode::Fast); }
    void sameAsXmlReader_data();
    void sameAsXmlReader();
    void sameAsXmlReaderOnWrittenSheet();

private:
    // The folder lives as long as the test object; sameAsXmlReader writes case.xlsx again for
    // every data row before reading it, so each row reads only its own parts.
    QTemporaryDir dir_;
};

namespace {

// Rows that test a document without a declaration cut this prefix off again with
// mid(kDecl.size()).
const QByteArray kDecl = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)";
const QByteArray kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

// The rows sit between a dimension element and a pageMargins element, so both readers must step
// over elements before and after sheetData.
QByteArray sheet(const QByteArray& rows) {
    return kDecl + "<worksheet xmlns=\"" + kMain + "\"><dimension ref=\"A1\"/><sheetData>" + rows +
           "</sheetData><pageMargins left=\"0.7\"/></worksheet>";
}

QByteArray strings(const QByteArray& items) {
    return kDecl + "<sst xmlns=\"" + kMain + "\">" + items + "</sst>";
}

// Two entries give valid shared-string indices 0 and 1 for rows whose cells use t="s".
const QByteArray kTwoStrings = strings("<si><t>甲</t></si><si><t>乙</t></si>");

// A workbook whose only sheet and shared strings are the given parts; cell format 1 shows dates.
void writeBook(const QString& path, const QByteArray& sharedStrings, const QByteArray& sheetXml) {
    // The package relationship points at the workbook, whose rId1 names the one sheet; the
    // workbook relationships then give the sheet, shared strings and styles parts, and the two xf
    // entries make s="1" select numFmtId 14 while s="0" or no s stays general.
    const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    test::writeZip(
        path, {
                  {QStringLiteral("_rels/.rels"),
                   "<Relationships "
                   "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
                   "Id=\"rId1\" Type=\"" +
                       rel + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
                  {QStringLiteral("xl/workbook.xml"),
                   "<workbook xmlns=\"" + kMain + "\" xmlns:r=\"" + rel +
                       "\"><sheets><sheet name=\"表\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
                  {QStringLiteral("xl/_rels/workbook.xml.rels"),
                   "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                   "<Relationship Id=\"rId1\" Type=\"" +
                       rel +
                       "/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
                       "<Relationship Id=\"rId2\" Type=\"" +
                       rel +
                       "/sharedStrings\" Target=\"sharedStrings.xml\"/>"
                       "<Relationship Id=\"rId3\" Type=\"" +
                       rel + "/styles\" Target=\"styles.xml\"/></Relationships>"},
                  {QStringLiteral("xl/styles.xml"),
                   "<styleSheet xmlns=\"" + kMain +
                       "\"><cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/></cellXfs></styleSheet>"},
                  {QStringLiteral("xl/sharedStrings.xml"), sharedStrings},
                  {QStringLiteral("xl/worksheets/sheet1.xml"), sheetXml},
              });
}

// What reading a file gave: its table, or the error it raised.
struct Outcome {
    // errorKind keeps -1 when readSheet returns normally; errorText then stays empty, so two
    // successful reads compare equal on both fields.
    SheetTable table;
    int errorKind = -1;
    QString errorText;
};

// The mode is set before the read and stays set afterwards, so lastRead() called after this
// function describes this read.
Outcome read(const QString& path, xlsxscan::Mode mode) {
    xlsxscan::setMode(mode);
    Outcome out;
    try {
        out.table = readSheet(path);
    } catch (const OfficeError& e) {
        // Only OfficeError is caught; any other exception leaves the test function and fails it.
        out.errorKind = int(e.kind());
        out.errorText = e.text();
    }
    return out;
}

// Errors are compared before tables, so a row where both readers raise the same error passes with
// two empty tables, and a row where only one fails is reported by its error fields first.
void compare(const Outcome& fast, const Outcome& slow) {
    QCOMPARE(fast.errorKind, slow.errorKind);
    QCOMPARE(fast.errorText, slow.errorText);
    QCOMPARE(fast.table.columnCount, slow.table.columnCount);
    QCOMPARE(fast.table.rows, slow.table.rows);
}

}  // namespace

void TestXlsxScan::sameAsXmlReader_data() {
    QTest::addColumn<QByteArray>("sharedStrings");
    QTest::addColumn<QByteArray>("sheetXml");
    // fastStrings and fastCells are the values lastRead() must report after the fast read: whether
    // the fast reader kept the shared strings part and the sheet part itself instead of handing it
    // to the XML reader.
    QTest::addColumn<bool>("fastStrings");  // whether the fast reader keeps each part
    QTest::addColumn<bool>("fastCells");

    // Covers the predefined entities, decimal and hexadecimal references with both digit cases, a
    // reference beyond the 16-bit range next to the same character written directly, and
    // references inside v text, which must be resolved before the index or number is parsed.
    QTest::newRow("entities and character references")
        << strings(
               R"(<si><t>A&amp;B &lt;&gt; &quot;&apos; &#20013;&#x4E2D;&#x4e2d; &#x20000;𠀀 a&#10;b&#9;c</t></si>)"
               R"(<si><t>a>b"c'</t></si>)")
        << sheet(
               R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>&#49;</v></c>)"
               R"(<c r="C1"><v>&#49;2.5</v></c><c r="D1" t="inlineStr"><is><t>&lt;&#x6587;&gt;</t></is></c></row>)")
        << true << true;
    // Text split into runs with run properties, phonetic rPh parts and phoneticPr; C1 asks for
    // index 7 of only two strings, so the out-of-range case must also end the same way in both
    // readers.
    QTest::newRow("rich runs with phonetic parts")
        << strings(
               R"(<si><r><rPr><b/><sz val="11"/><rFont val="宋体"/></rPr><t>客户</t></r>)"
               R"(<r><t xml:space="preserve"> 名称 </t></r><rPh sb="0" eb="2"><t>KEHU</t></rPh>)"
               R"(<phoneticPr fontId="1" type="noConversion"/></si><si><t>张三</t><rPh sb="0" eb="1"><t>ZHANG</t></rPh></si>)")
        << sheet(
               R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c><c r="C1" t="s"><v>7</v></c></row>)")
        << true << true;
    // Includes an empty is element, an empty t, a run inside is, and a cell with is content but no
    // t attribute.
    QTest::newRow("inline strings")
        << kTwoStrings
        << sheet(
               R"(<row r="1"><c r="A1" t="inlineStr"><is><t>中</t><r><t>文</t></r><rPh><t>zw</t></rPh></is></c>)"
               R"(<c r="B1" t="inlineStr"><is/></c><c r="C1" t="inlineStr"><is><t/></is></c><c r="D1"><is><t>无类型</t></is></c></row>)")
        << true << true;
    // An empty self-closing row, cells with empty or missing v, a t="s" cell with no value, a
    // styled cell with no value, and row 4 after a missing row 3 with no cells.
    QTest::newRow("empty values and self-closing cells")
        << kTwoStrings
        << sheet(
               R"(<row r="1"/><row r="2"><c r="A2"><v/></c><c r="B2"/><c r="C2" t="s"/><c r="D2"><v></v></c>)"
               R"(<c r="E2" t="s"><v>1</v></c><c r="F2" s="1"/></row><row r="4" spans="1:6"></row>)")
        << true << true;
    // Single and double quotes, a tab and a newline before attributes, spaces around the equals
    // sign and before the closing bracket, and r given after other attributes.
    QTest::newRow("attributes in any order and quote style")
        << kTwoStrings
        << sheet(
               "<row spans='1:3' r='2' ><c s='1' t=\"n\" r='B2'><v>45356</v></c><c\tt='s'\n r = \"C2\" "
               "><v>1</v></c>"
               "<c r=\"D2\" s=\"1\" t='d'><v>2024-03-05T10:30:00</v></c></row>")
        << true << true;
    // White space between every tag and around the values in v, including a newline before and
    // after an index.
    QTest::newRow("white space and newlines between tags")
        << strings("\n  <si>\n    <t>甲</t>\n  </si>\n  <si> <r> <t>乙</t> </r> <r><t> 丙 </t></r> </si>\n")
        << sheet(
               "\n  <row r=\"1\">\n    <c r=\"A1\" t=\"s\">\n      <v> 0 </v>\n    </c>\n    <c r=\"B1\">"
               "<v> 1.5\n</v></c>\n    <c r=\"C1\" t=\"s\"><v>\n1\n</v></c>\n  </row>\n")
        << true << true;
    // Formula text in f, shared formulas, boolean, error and string result types, a formula with
    // no cached value, and a v nested inside extLst that must not be taken as the cell value by
    // one reader only.
    QTest::newRow("formulas with cached values")
        << kTwoStrings
        << sheet(
               R"(<row r="1"><c r="A1"><f>SUM(B1:C1)</f><v>3</v></c><c r="B1" t="str"><f t="shared" ref="B1:B2" si="0">)"
               R"(A1&amp;"x"</f><v>3x</v></c><c r="C1" t="b"><v>1</v></c><c r="D1" t="e"><v>#DIV/0!</v></c>)"
               R"(<c r="E1"><f>1/0</f></c><c r="F1" s="1"><f>TODAY()</f><v>45356.25</v><extLst><ext><v>9</v></ext></extLst></c></row>)")
        << true << true;
    // Every element carries a prefix bound to the main namespace, and the row has an attribute in
    // another namespace, so matching must go by namespace, not by the literal tag name.
    QTest::newRow("namespace prefixes")
        << kDecl + "<x:sst xmlns:x=\"" + kMain + "\"><x:si><x:t>前缀</x:t></x:si></x:sst>"
        << kDecl + "<x:worksheet xmlns:x=\"" + kMain +
               "\" xmlns:r=\"urn:r\"><x:sheetData><x:row r=\"1\" r:id=\"a\">"
               "<x:c r=\"A1\" t=\"s\"><x:v>0</x:v></x:c><x:c "
               "r=\"B1\"><x:v>7</x:v></x:c></x:row></x:sheetData></x:worksheet>"
        << true << true;
    // Rows and cells without r must be placed the same way by both readers, including after a cell
    // with a reference and in a row whose r is not a number.
    QTest::newRow("rows without numbers and cells without references")
        << kTwoStrings
        << sheet(
               R"(<row><c><v>1</v></c><c><v>2</v></c></row><row><c r="C2"><v>3</v></c><c><v>4</v></c></row>)"
               R"(<row r="5"><c><v>5</v></c></row><row r="x"><c r="B6"><v>6</v></c></row>)")
        << true << true;
    // Markup nested inside v and a foreign element that wraps a whole c element, which must not be
    // read as a cell of the sheet.
    QTest::newRow("markup inside a value and unknown elements")
        << kTwoStrings
        << sheet(
               R"(<row r="1"><c r="A1"><v>1<x>2<y/></x>3</v></c><c r="B1"><mc:AlternateContent xmlns:mc="urn:mc">)"
               R"(<c r="Z9"><v>9</v></c></mc:AlternateContent><v>4</v></c></row>)")
        << true << true;
    // A UTF-8 byte-order mark, single-quoted declarations and root elements without any namespace.
    QTest::newRow("byte-order mark and single-quoted declaration")
        << QByteArray("\xEF\xBB\xBF<?xml version='1.0' encoding='utf-8'?><sst><si><t>甲</t></si></sst>")
        << QByteArray(
               "\xEF\xBB\xBF<?xml version='1.0'?>\n<worksheet><sheetData><row r='1'><c r='A1' "
               "t='s'><v>0</v></c></row>"
               "</sheetData></worksheet>\n")
        << true << true;
    QTest::newRow("no declaration") << strings("<si><t>甲</t></si>").mid(kDecl.size())
                                    << sheet(R"(<row r="1"><c r="A1"><v>1</v></c></row>)").mid(kDecl.size())
                                    << true << true;

    // Markup the fast reader leaves to the XML reader.
    QTest::newRow("comment") << kTwoStrings
                             << sheet(R"(<row r="1"><!-- note --><c r="A1"><v>1</v></c></row>)") << true
                             << false;
    // Only the strings part holds CDATA, so only it goes back to the XML reader; the fallback is
    // decided per part and the sheet part stays fast.
    QTest::newRow("CDATA") << strings("<si><t><![CDATA[a<b]]></t></si>")
                           << sheet(R"(<row r="1"><c r="A1" t="s"><v>0</v></c></row>)") << false << true;
    QTest::newRow("document type")
        << kTwoStrings
        << "<!DOCTYPE worksheet>" + sheet(R"(<row r="1"><c r="A1"><v>1</v></c></row>)").mid(kDecl.size())
        << true << false;
    QTest::newRow("processing instruction")
        << kTwoStrings << sheet(R"(<row r="1"><?mso x?><c r="A1"><v>1</v></c></row>)") << true << false;
    // Both parts contain carriage returns, so both are expected to leave the fast reader.
    QTest::newRow("carriage returns")
        << strings("<si><t>a\r\nb</t></si>")
        << sheet("<row r=\"1\">\r\n<c r=\"A1\" t=\"s\"><v>0</v></c></row>") << false << false;
    QTest::newRow("unknown entity and uppercase X reference")
        << strings("<si><t>甲</t></si><si><t>a&nbsp;b</t></si>")
        << sheet(R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1"><v>&#X31;</v></c></row>)") << false
        << false;
    // Control-character references in the strings part send only that part back.
    QTest::newRow("character reference to a control character")
        << strings("<si><t>a&#1;b</t></si><si><t>a&#13;b</t></si>")
        << sheet(R"(<row r="1"><c r="A1" t="s"><v>1</v></c></row>)") << false << true;
    QTest::newRow("end of CDATA marker in text")
        << strings("<si><t>a]]>b</t></si>") << sheet(R"(<row r="1"><c r="A1" t="s"><v>0</v></c></row>)")
        << false << true;
    // A declared encoding other than UTF-8, with a Latin-1 byte in the text, sends the strings
    // part back.
    QTest::newRow("other encoding")
        << QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><sst><si><t>caf\xE9</t></si></sst>")
        << sheet(R"(<row r="1"><c r="A1" t="s"><v>0</v></c></row>)") << false << true;
    QTest::newRow("invalid UTF-8") << strings("<si><t>a\xC3(b</t></si>")
                                   << sheet(R"(<row r="1"><c r="A1" t="s"><v>0</v></c></row>)") << false
                                   << true;
    QTest::newRow("undeclared prefix")
        << kTwoStrings << sheet(R"(<row r="1"><y:c r="A1"><v>1</v></y:c></row>)") << true << false;
    QTest::newRow("mismatched tags") << strings("<si><t>甲</si>")
                                     << sheet(R"(<row r="1"><c r="A1"><v>1</v></row>)") << false << false;
    QTest::newRow("missing white space between attributes")
        << kTwoStrings << sheet(R"(<row r="1"><c r="A1"t="s"><v>0</v></c></row>)") << true << false;
    QTest::newRow("duplicate attribute")
        << kTwoStrings << sheet(R"(<row r="1"><c r="A1" r="B1"><v>1</v></c></row>)") << true << false;
    QTest::newRow("malformed cell reference")
        << kTwoStrings << sheet(R"(<row r="1"><c r="A1"><v>1</v></c><c r="1A"><v>2</v></c></row>)") << true
        << false;
    // chopped(6) removes exactly the closing sst tag and chopped(12) exactly the closing worksheet
    // tag, so both documents end with their root element still open.
    QTest::newRow("unterminated document")
        << strings("<si><t>甲</t></si>").chopped(6)
        << sheet(R"(<row r="1"><c r="A1"><v>1</v></c></row>)").chopped(12) << false << false;
    // Both parts carry content after their root element: a second sst element and a stray
    // character.
    QTest::newRow("content after the root")
        << kTwoStrings + "<sst/>" << sheet(R"(<row r="1"><c r="A1"><v>1</v></c></row>)") + "x" << false
        << false;
}

void TestXlsxScan::sameAsXmlReader() {
    QFETCH(QByteArray, sharedStrings);
    QFETCH(QByteArray, sheetXml);
    QFETCH(bool, fastStrings);
    QFETCH(bool, fastCells);
    const QString file = dir_.filePath(QStringLiteral("case.xlsx"));
    writeBook(file, sharedStrings, sheetXml);

    // The XML reader runs first and the fast reader last, so lastRead() below reports the fast
    // read; swapping these lines would check the wrong run.
    const Outcome slow = read(file, xlsxscan::Mode::XmlReader);
    const Outcome fast = read(file, xlsxscan::Mode::Fast);
    compare(fast, slow);
    if (slow.errorKind < 0) {  // the reader reaches the end of the parts only when the sheet is read
        QCOMPARE(xlsxscan::lastRead().strings, fastStrings);
        QCOMPARE(xlsxscan::lastRead().cells, fastCells);
    }
}

// A sheet as the grid export writes it: Chinese texts, numbers, dates and empty cells, all read by
// the fast reader to the same table (the writer keeps texts in the cells, without shared strings). Prints the
// processor time of both readers.
void TestXlsxScan::sameAsXmlReaderOnWrittenSheet() {
    const QString file = dir_.filePath(QStringLiteral("written.xlsx"));
    QList<SheetColumn> columns;
    // Sixteen columns; c % 4 == 1 gives columns 1, 5, 9 and 13 the number format "0.00", the
    // others none.
    for (int c = 0; c < 16; ++c)
        columns.append({QStringLiteral("列%1").arg(c), c % 4 == 1 ? QStringLiteral("0.00") : QString(), 0});
    // The texts include characters that need escaping in XML, a newline, leading and trailing
    // spaces, a character beyond the 16-bit range and an empty string.
    const QString words[] = {QStringLiteral("北京"),       QStringLiteral("上海贸易 & <公司>"),
                             QStringLiteral("客户\n备注"), QStringLiteral("  前后空格  "),
                             QStringLiteral("𠀀字"),       QString()};
    auto w = SheetWriter::forFile(file);
    w->begin(QStringLiteral("客户"), columns);
    // Each row fills columns by c % 4: text with the row number added, a number, a date or
    // date-time, or an optional text; for r = 2 and c = 1 the number is 2 * 1.25 - 1 = 1.5.
    for (int r = 0; r < 5000; ++r) {
        QVariantList row;
        for (int c = 0; c < 16; ++c) {
            switch (c % 4) {
                case 0:
                    row.append(words[(r + c) % 6] + QString::number(r));
                    break;
                case 1:
                    row.append(r * 1.25 - c);
                    break;
                case 2:
                    // c % 8 == 2 holds for columns 2 and 10, which get dates; columns 6 and 14 get
                    // date-times whose hour is r % 24.
                    row.append(c % 8 == 2 ? QVariant(QDate(2024, 1, 1).addDays(r))
                                          : QVariant(QDateTime(QDate(2024, 3, 5), QTime(r % 24, 30))));
                    break;
                default:
                    // Every third row leaves these columns empty with a null QVariant; the others
                    // repeat a text by r % 6.
                    row.append(r % 3 == 0 ? QVariant() : QVariant(words[r % 6]));
                    break;
            }
        }
        w->addRow(row);
    }
    w->finish();

    // std::clock measures processor time, not wall time; the times are only printed, never
    // compared, so a slow machine cannot fail the test.
    std::clock_t start = std::clock();
    const Outcome slow = read(file, xlsxscan::Mode::XmlReader);
    const double slowSeconds = double(std::clock() - start) / CLOCKS_PER_SEC;
    start = std::clock();
    const Outcome fast = read(file, xlsxscan::Mode::Fast);
    const double fastSeconds = double(std::clock() - start) / CLOCKS_PER_SEC;
    // The written sheet is plain enough that the fast reader must keep the whole sheet part
    // without falling back.
    QCOMPARE(xlsxscan::lastRead().cells, true);
    compare(fast, slow);
    // 5001 rows means the 5000 added rows plus one more row in the read table.
    QCOMPARE(fast.table.rowCount(), 5001);
    qInfo("5000 rows x 16 columns: XML reader %.3f s, fast reader %.3f s of processor time", slowSeconds,
          fastSeconds);
}

QTEST_GUILESS_MAIN(TestXlsxScan)
#include "tst_xlsxscan.moc"
