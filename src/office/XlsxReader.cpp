/*
 * Reads the cell texts of one worksheet of an .xlsx package into a UsedRange. readXlsx follows the
 * package relationships from the root .rels part to the workbook and picks the worksheet of the
 * active tab. It then loads the shared strings and the cell number formats into a Context, which
 * turns each raw cell into display text. When the xlsxscan mode is Fast, the shared strings and
 * the worksheet are first tried with the fast scanner, and each falls back on its own to the
 * QXmlStreamReader code here. CellCollector is the sink that both worksheet paths feed, so cells
 * are placed and formatted the same way whichever path read them, and the parts that went the fast
 * way are recorded through xlsxscan::setLastRead.
 */
#include <QDir>
#include <QFile>
#include <QHash>
#include <QXmlStreamReader>
#include <optional>

#include "CellValue.h"
#include "OfficeError.h"
#include "SheetReader.h"
#include "UsedRange.h"
#include "XlsxScan.h"
#include "ZipArchive.h"

namespace qv {

namespace {

using cellvalue::DateKind;

// Wraps the zip archive of one package: the constructor opens it and throws when the file is not a
// zip, and part() returns the bytes of one part, with callers treating an empty result as an
// absent part.
class Package {
public:
    explicit Package(const QString& path) : path_(path) {
        if (!zip_.open(path)) throw OfficeError::notAWorkbook(path, QStringLiteral("zip"));
    }

    std::optional<QByteArray> part(const QString& name) {
        auto data = zip_.read(name);
        // Checked after every read, so a corrupt entry becomes an error that names the part
        // instead of passing as a missing part.
        if (zip_.damaged()) throw OfficeError::notAWorkbook(path_, name);
        return data;
    }

private:
    // Kept only so that errors can name the file.
    QString path_;
    ZipArchive zip_;
};

// Looks the attribute up by its qualified name as written, so "r" matches only an unprefixed r
// attribute.
QStringView attr(const QXmlStreamReader& xml, const char* name) {
    return xml.attributes().value(QLatin1StringView(name));
}

// The r:id attribute, whichever prefix or namespace version the producer chose.
QString relationId(const QXmlStreamReader& xml) {
    // Takes the first attribute whose local name is id and which has a namespace; an unprefixed id
    // has no namespace and is passed over. The empty result then finds a default Relation with an
    // empty target.
    for (const QXmlStreamAttribute& a : xml.attributes())
        if (a.name() == u"id" && !a.namespaceUri().isEmpty()) return a.value().toString();
    return {};
}

// Relationship id -> (type, target) of a .rels part; targets resolved against the source's folder.
struct Relation {
    QString type, target;
};
// Example: with source folder "xl", Target "worksheets/sheet1.xml" becomes
// "xl/worksheets/sheet1.xml" and "../docProps/x.xml" cleans to "docProps/x.xml", while
// "/xl/styles.xml" is package-absolute and only loses its slash. A repeated Id keeps the last
// entry, and malformed XML ends the loop, keeping the relations read before the error.
QHash<QString, Relation> relations(const QByteArray& xml, const QString& sourceFolder) {
    QHash<QString, Relation> out;
    QXmlStreamReader r(xml);
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == u"Relationship") {
            QString target = attr(r, "Target").toString();
            if (target.startsWith(u'/'))
                target = target.mid(1);
            else
                target = QDir::cleanPath(sourceFolder.isEmpty() ? target : sourceFolder + u'/' + target);
            out.insert(attr(r, "Id").toString(), {attr(r, "Type").toString(), target});
        }
    }
    return out;
}

// "xl/workbook.xml" gives "xl"; a part at the package root gives an empty folder.
QString folderOf(const QString& part) {
    const qsizetype slash = part.lastIndexOf(u'/');
    return slash < 0 ? QString() : part.left(slash);
}

// "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels", and a root part "workbook.xml" gives
// "_rels/workbook.xml.rels".
QString relsOf(const QString& part) {
    const QString folder = folderOf(part);
    const QString file = part.mid(folder.isEmpty() ? 0 : folder.size() + 1);
    return (folder.isEmpty() ? QString() : folder + u'/') + QStringLiteral("_rels/") + file +
           QStringLiteral(".rels");
}

// The text of a shared or inline string: its <t> elements, without phonetic runs.
// Called on the start element (<si> or <is>); returns at its end element.
QString stringItem(QXmlStreamReader& r) {
    QString text;
    // depth counts the elements still open inside the item; phonetic counts open rPh elements, so
    // that t elements inside them are ignored.
    int depth = 1, phonetic = 0;
    while (depth > 0 && !r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            ++depth;
            if (r.name() == u"rPh")
                ++phonetic;
            else if (r.name() == u"t" && phonetic == 0) {
                // readElementText also consumes the closing t tag, so the depth just added is
                // taken back. Example: <si><r><t>A</t></r><rPh><t>x</t></rPh><t>B</t></si> yields
                // "AB".
                text += r.readElementText(QXmlStreamReader::IncludeChildElements);
                --depth;
            }
        } else if (r.isEndElement()) {
            --depth;
            if (r.name() == u"rPh") --phonetic;
        }
    }
    return text;
}

// Produces one entry per si, in document order, so a type-s cell's value indexes this list; an XML
// error ends the list where it occurs, without raising an error.
QStringList sharedStrings(const QByteArray& xml) {
    QStringList out;
    QXmlStreamReader r(xml);
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == u"si") out.append(stringItem(r));
    }
    return out;
}

// How each cell format (the s attribute of a cell) shows numbers.
QList<DateKind> cellFormatKinds(const QByteArray& xml) {
    // custom maps numFmtId to the format code of each numFmt, and kinds gets one entry per cell
    // format in order.
    QHash<int, QString> custom;
    QList<DateKind> kinds;
    QXmlStreamReader r(xml);
    // Only xf elements inside cellXfs count, and those of cellStyleXfs are skipped, so kinds[i]
    // belongs to cell style index i. custom must be filled before cellXfs is reached, because a
    // numFmt that comes later does not change kinds already appended.
    bool inCellXfs = false;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            if (r.name() == u"numFmt")
                custom.insert(attr(r, "numFmtId").toInt(), attr(r, "formatCode").toString());
            else if (r.name() == u"cellXfs")
                inCellXfs = true;
            else if (inCellXfs && r.name() == u"xf") {
                // A missing numFmtId reads as 0 and is looked up like any other id.
                const int id = attr(r, "numFmtId").toInt();
                kinds.append(custom.contains(id) ? cellvalue::dateKindOfFormatCode(custom.value(id))
                                                 : cellvalue::dateKindOfBuiltinFormat(id));
            }
        } else if (r.isEndElement() && r.name() == u"cellXfs") {
            inCellXfs = false;
        }
    }
    return kinds;
}

// "AB12" -> row 11, column 27 (0-based row, 0-based column); false when malformed.
bool parseReference(QStringView ref, quint32* row, quint32* column) {
    // Traced for "AB12": A gives 1, then B gives 1*26+2 = 28, and the digits give 12, so the
    // result is column 27 and row 11.
    qsizetype i = 0;
    quint64 col = 0, rw = 0;
    while (i < ref.size() && ref[i].isLetter()) {
        col = col * 26 + (ref[i].toUpper().unicode() - u'A' + 1);
        // Checked inside both loops so the accumulators stay small; references past 16384 columns
        // or 1048576 rows are rejected.
        if (col > 16384) return false;
        ++i;
    }
    // At least one letter and at least one digit are required, so "12" and "AB" both fail.
    if (i == 0 || i == ref.size()) return false;
    for (; i < ref.size(); ++i) {
        if (!ref[i].isDigit()) return false;
        rw = rw * 10 + ref[i].digitValue();
        if (rw > 1048576) return false;
    }
    // References count rows from 1, so "A0" is rejected.
    if (rw == 0) return false;
    *row = quint32(rw - 1);
    *column = quint32(col - 1);
    return true;
}

// Workbook-wide inputs of cellText: strings is indexed by type-s cell values, formats by the cell
// style index, and date1904 chooses the date base passed to dateText.
struct Context {
    QStringList strings;
    QList<DateKind> formats;
    bool date1904 = false;
};

QString cellText(const QString& type, const QString& value, const QString& inlineText, int style,
                 const Context& ctx) {
    if (type == u"s") {
        bool ok = false;
        const int i = value.trimmed().toInt(&ok);
        // A non-numeric index gives empty text, and so does an index out of range, since
        // QStringList::value returns a default string.
        return ok ? ctx.strings.value(i) : QString();
    }
    if (type == u"inlineStr") return inlineText;
    if (type == u"str" || type == u"e") return value;
    if (type == u"b")
        return value.trimmed() == u"1" || value.trimmed() == u"true" ? QStringLiteral("TRUE")
                                                                     : QStringLiteral("FALSE");
    if (type == u"d") {
        const QDateTime dt = QDateTime::fromString(value.trimmed(), Qt::ISODate);
        // Text that does not parse as an ISO date is shown as written.
        if (!dt.isValid()) return value;
        // A value exactly at midnight shows as a date only; any other time shows date and time to
        // the second.
        return dt.time() == QTime(0, 0) ? dt.date().toString(QStringLiteral("yyyy-MM-dd"))
                                        : dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    // A numeric cell without a v value falls back to its inline string text.
    if (value.isEmpty()) return inlineText;
    bool ok = false;
    const double number = value.trimmed().toDouble(&ok);
    if (!ok) return value;
    // Example: s="3" with only two format kinds read gives None and plain numberText; a missing or
    // non-numeric s arrives here as -1.
    const DateKind kind = style >= 0 ? ctx.formats.value(style, DateKind::None) : DateKind::None;
    if (kind != DateKind::None) return cellvalue::dateText(number, kind, ctx.date1904);
    return cellvalue::numberText(number);
}

// Turns the rows and cells of a worksheet into the used range; both sheet readers feed it.
class CellCollector : public xlsxscan::SheetSink {
public:
    // Keeps references only, so ctx and range must outlive the collector.
    CellCollector(const Context& ctx, UsedRange& range) : ctx_(ctx), range_(range) {}

    void row(QStringView r) override {
        bool ok = false;
        const uint n = r.toUInt(&ok);
        // A row without a usable r follows the previous one: after r="5" (row_ 4) an unnumbered
        // row becomes row 5, counted from 0. Each row restarts implicit columns at 0.
        row_ = ok && n > 0 ? n - 1 : nextRow_;
        nextRow_ = row_ + 1;
        nextColumn_ = 0;
    }

    // False when the cell's reference is malformed.
    bool cell(QStringView ref, const QString& type, QStringView s, const QString& value,
              const QString& inlineText) override {
        quint32 cellRow = row_, column = nextColumn_;
        // A cell without r takes the current row and the column after the previous cell, so three
        // unreferenced cells land in columns 0, 1 and 2; after an explicit "C4" the next
        // unreferenced cell goes to column 3.
        if (!ref.isEmpty() && !parseReference(ref, &cellRow, &column)) return false;
        nextColumn_ = column + 1;
        bool hasStyle = false;
        // A missing s fails toInt, which yields -1, meaning no style.
        const int style = s.toInt(&hasStyle);
        range_.add(cellRow, column, cellText(type, value, inlineText, hasStyle ? style : -1, ctx_));
        return true;
    }

private:
    const Context& ctx_;
    UsedRange& range_;
    quint32 row_ = 0, nextRow_ = 0, nextColumn_ = 0;
};

// The QXmlStreamReader counterpart of xlsxscan::sheet, feeding the same CellCollector.
void readCells(const QByteArray& xml, const Context& ctx, UsedRange& range, const QString& path) {
    QXmlStreamReader r(xml);
    CellCollector cells(ctx, range);
    while (!r.atEnd()) {
        r.readNext();
        if (!r.isStartElement()) continue;
        if (r.name() == u"row") {
            cells.row(attr(r, "r"));
        } else if (r.name() == u"c") {
            const QStringView ref = attr(r, "r");
            // Copied into strings before the inner loop calls readNext, which moves the reader off
            // this element and its attributes.
            const QString refText = ref.toString(), type = attr(r, "t").toString(),
                          style = attr(r, "s").toString();
            QString value, inlineText;
            // Reads up to the closing c tag, keeping the v text and the is text and skipping every
            // other child with its subtree.
            while (!r.atEnd()) {
                r.readNext();
                if (r.isEndElement() && r.name() == u"c") break;
                if (!r.isStartElement()) continue;
                if (r.name() == u"v")
                    value = r.readElementText(QXmlStreamReader::IncludeChildElements);
                else if (r.name() == u"is")
                    inlineText = stringItem(r);
                else
                    r.skipCurrentElement();  // formulas and extensions
            }
            // cell() fails only on a malformed reference, and the error then names that reference.
            if (!cells.cell(refText, type, style, value, inlineText))
                throw OfficeError::notAWorkbook(path, QStringLiteral("单元格 %1").arg(refText));
        }
    }
    // XML errors end the loops through atEnd and become a notAWorkbook error carrying the parser's
    // message.
    if (r.hasError()) throw OfficeError::notAWorkbook(path, r.errorString());
}

}  // namespace

SheetTable readXlsx(const QString& path) {
    if (!QFile::exists(path)) throw OfficeError::fileNotFound(path);
    Package pkg(path);

    // This default stays when the root .rels part is absent or lists no officeDocument relation;
    // the last matching relation wins.
    QString workbookPart = QStringLiteral("xl/workbook.xml");
    if (auto rels = pkg.part(QStringLiteral("_rels/.rels"))) {
        for (const Relation& rel : relations(*rels, {}))
            if (rel.type.endsWith(QStringLiteral("/officeDocument"))) workbookPart = rel.target;
    }
    const auto workbook = pkg.part(workbookPart);
    if (!workbook) throw OfficeError::notAWorkbook(path, QStringLiteral("workbook"));
    // The workbook's relationships map each sheet's r:id to its worksheet part, with targets
    // resolved against the workbook's folder.
    const auto workbookRels = pkg.part(relsOf(workbookPart));
    if (!workbookRels) throw OfficeError::notAWorkbook(path, QStringLiteral("workbook rels"));
    const QHash<QString, Relation> rels = relations(*workbookRels, folderOf(workbookPart));

    const bool fastReader = xlsxscan::mode() == xlsxscan::Mode::Fast;
    xlsxscan::LastRead used;
    Context ctx;
    QStringList sheetParts;
    // Stays 0 when there is no workbookView; a missing activeTab attribute also reads as 0.
    int activeTab = 0;
    {
        QXmlStreamReader r(*workbook);
        while (!r.atEnd()) {
            r.readNext();
            if (!r.isStartElement()) continue;
            if (r.name() == u"workbookPr") {
                const QStringView v = attr(r, "date1904");
                ctx.date1904 = v == u"1" || v == u"true";
            } else if (r.name() == u"workbookView") {
                activeTab = attr(r, "activeTab").toInt();
            } else if (r.name() == u"sheet") {
                // Sheets are kept in workbook order so that activeTab indexes them; an unknown
                // r:id adds an empty target.
                sheetParts.append(rels.value(relationId(r)).target);
            }
        }
        if (r.hasError()) throw OfficeError::notAWorkbook(path, r.errorString());
    }
    if (sheetParts.isEmpty()) throw OfficeError::notAWorkbook(path, QStringLiteral("没有工作表"));
    // A negative or too-large activeTab falls back to the first sheet.
    const QString sheetPart = sheetParts.value(activeTab, sheetParts.first());

    // Without a sharedStrings or styles relation, the lists stay empty: type-s cells then show
    // empty text, and numbers show without date formatting.
    for (const Relation& rel : rels) {
        if (rel.type.endsWith(QStringLiteral("/sharedStrings"))) {
            if (auto xml = pkg.part(rel.target)) {
                std::optional<QStringList> fast;
                // fast stays empty in XmlReader mode or when the scanner refuses the part; either
                // way the QXmlStreamReader parser reads it and used.strings stays false.
                if (fastReader) fast = xlsxscan::sharedStrings(*xml);
                used.strings = fast.has_value();
                ctx.strings = fast ? std::move(*fast) : sharedStrings(*xml);
            }
        } else if (rel.type.endsWith(QStringLiteral("/styles"))) {
            // Styles are always parsed with QXmlStreamReader.
            if (auto xml = pkg.part(rel.target)) ctx.formats = cellFormatKinds(*xml);
        }
    }
    const auto sheet = pkg.part(sheetPart);
    if (!sheet) throw OfficeError::notAWorkbook(path, sheetPart);
    UsedRange range;
    // The collector writes into range as the scan goes, so a scan that gives up leaves partial
    // cells behind.
    if (fastReader) {
        CellCollector cells(ctx, range);
        used.cells = xlsxscan::sheet(*sheet, cells);
    }
    if (!used.cells) {
        range = UsedRange();  // drop what the fast reader collected before it gave up
        readCells(*sheet, ctx, range, path);
    }
    // In XmlReader mode both flags are stored as false.
    xlsxscan::setLastRead(used);
    // Reached only when nothing threw, so a failed read leaves the previous flags in place.
    return range.take(path);
}

}  // namespace qv
