// The Excel 97-2003 (.xls) reader: the "Workbook" stream of the compound file, its globals (sheet
// list, active sheet, date system, cell formats, shared strings), then the cells of one worksheet.
#include <QFile>
#include <QtEndian>
#include <cstring>

#include "BiffReader.h"
#include "BiffRecords.h"
#include "CellValue.h"
#include "CompoundFile.h"
#include "OfficeError.h"
#include "SheetReader.h"
#include "UsedRange.h"

namespace qv {

namespace {

using namespace biff;
using cellvalue::DateKind;

// The columns a BIFF8 sheet has; rows are limited by their 16-bit numbers.
constexpr quint16 kColumns = 256;
// The kinds of sheet a BOUNDSHEET record names: worksheets (and dialog sheets) only are read.
constexpr quint8 kWorksheetKind = 0x00;

// One sheet named in the workbook globals. offset is the position of its BOF record in the
// Workbook stream, which CellReader::read seeks to.
struct SheetEntry {
    QString name;
    quint32 offset = 0;
    bool worksheet = false;
};

struct Globals {
    std::vector<SheetEntry> sheets;  // every sheet, in tab order
    std::vector<int> worksheets;     // positions in `sheets` of the worksheets
    // Stays 0 when WINDOW1 is missing or names a tab that is not a worksheet.
    int activeWorksheet = 0;         // position in `worksheets`
    bool date1904 = false;
    std::vector<QString> strings;
    // Indexed by the XF number that each cell record carries, in the order the XF records appear.
    std::vector<DateKind> xfKinds;  // how each cell format shows numbers
};

quint16 get16(QByteArrayView d, qsizetype at) { return qFromLittleEndian<quint16>(d.data() + at); }
quint32 get32(QByteArrayView d, qsizetype at) { return qFromLittleEndian<quint32>(d.data() + at); }

// Holds the error checks for every .xls entry point. A "Book" stream without "Workbook" is the
// older BIFF layout, reported as an old Excel version. A compound file with neither is refused.
QByteArray workbookStream(const QString& path) {
    const CompoundFileReader file(path);
    if (file.hasStream(QStringLiteral("Workbook"))) return file.stream(QStringLiteral("Workbook"));
    if (file.hasStream(QStringLiteral("Book"))) throw OfficeError::oldExcelVersion(path);
    // A password-protected .xlsx is a compound file that holds the encrypted package.
    if (file.hasStream(QStringLiteral("EncryptedPackage"))) throw OfficeError::encrypted(path);
    throw OfficeError::notAWorkbook(path);
}

// Reads the SST record with its CONTINUE pieces. Reading stops at the stated unique count or at
// the end of the data, whichever comes first, so a count that is too large yields fewer strings
// rather than a failure.
void readSharedStrings(const RecordStream& records, Globals& g) {
    PieceReader r(records.pieces(), records.path());
    r.u32();  // references to the table
    const quint32 unique = r.u32();
    // The count comes from the file: reserve no more than the data could hold.
    qsizetype bytes = 0;
    for (QByteArrayView p : records.pieces()) bytes += p.size();
    g.strings.reserve(size_t(qMin<qsizetype>(unique, bytes / 3)));
    while (g.strings.size() < unique && !r.atEnd()) g.strings.push_back(r.richString());
}

// Checks that the stream opens with a BIFF8 globals BOF, then reads the globals records up to
// their EOF. withStrings is false for readXlsSheetNames, which skips building the shared-string
// table. A FILEPASS record anywhere before EOF marks the workbook as encrypted.
Globals readGlobals(QByteArrayView stream, const QString& path, bool withStrings) {
    RecordStream records(stream, path);
    if (!records.next() || records.type() != rec::Bof || records.data().size() < 4)
        throw OfficeError::notAWorkbook(path);
    if (get16(records.data(), 0) != kBiff8) throw OfficeError::oldExcelVersion(path);
    if (get16(records.data(), 2) != kGlobalsSubstream)
        throw OfficeError::damaged(path, QStringLiteral("工作簿开头无效"));

    Globals g;
    int activeTab = -1;
    QHash<int, QString> formats;
    std::vector<quint16> xfFormats;
    while (records.next() && records.type() != rec::Eof) {
        const QByteArrayView d = records.data();
        switch (records.type()) {
            case rec::FilePass:
                throw OfficeError::encrypted(path);
            case rec::DateMode:
                if (d.size() >= 2) g.date1904 = get16(d, 0) != 0;
                break;
            case rec::Window1:
                // Only the first WINDOW1 is used. The 16-bit value at offset 10 is the index of
                // the selected tab among all sheets.
                if (activeTab < 0 && d.size() >= 12) activeTab = get16(d, 10);
                break;
            case rec::BoundSheet: {
                PieceReader r(records.pieces(), path);
                SheetEntry s;
                s.offset = r.u32();
                r.u8();  // visibility
                // The kind byte follows the visibility byte. Any kind other than a worksheet is
                // kept in sheets but left out of worksheets.
                s.worksheet = r.u8() == kWorksheetKind;
                s.name = r.string(true);
                g.sheets.push_back(std::move(s));
                break;
            }
            case rec::Format: {
                PieceReader r(records.pieces(), path);
                const int id = r.u16();
                formats.insert(id, r.string());
                break;
            }
            case rec::Xf:
                if (d.size() < 4) throw OfficeError::damaged(path, QStringLiteral("单元格格式"));
                xfFormats.push_back(get16(d, 2));
                break;
            case rec::Sst:
                if (withStrings) readSharedStrings(records, g);
                break;
            default:
                break;
        }
    }

    // Turns the active tab's position among all sheets into its position among worksheets.
    // Example: sheets [chart, ws, ws] with active tab 2 give worksheets [1, 2] and activeWorksheet
    // 1.
    for (size_t i = 0; i < g.sheets.size(); ++i) {
        if (!g.sheets[i].worksheet) continue;
        if (int(i) == activeTab) g.activeWorksheet = int(g.worksheets.size());
        g.worksheets.push_back(int(i));
    }
    g.xfKinds.reserve(xfFormats.size());
    // A FORMAT record with the same number takes precedence over the built-in meaning of that
    // number.
    for (quint16 id : xfFormats) {
        const auto custom = formats.constFind(id);
        g.xfKinds.push_back(custom != formats.constEnd() ? cellvalue::dateKindOfFormatCode(*custom)
                                                         : cellvalue::dateKindOfBuiltinFormat(id));
    }
    return g;
}

// RK layout: bit 1 set means the upper 30 bits are a signed integer, recovered by an arithmetic
// shift. Otherwise they are the top 30 bits of a double whose other bits are zero. Bit 0 set
// divides by 100. Example: rk 403 = (100 << 2) | 3 gives 100 / 100 = 1.
double rkNumber(quint32 rk) {
    double value;
    if (rk & 0x02) {
        value = double(qint32(rk) >> 2);
    } else {
        const quint64 bits = quint64(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&value, &bits, 8);
    }
    return rk & 0x01 ? value / 100 : value;
}

QString errorText(quint8 code) {
    switch (code) {
        case 0x00:
            return QStringLiteral("#NULL!");
        case 0x07:
            return QStringLiteral("#DIV/0!");
        case 0x0F:
            return QStringLiteral("#VALUE!");
        case 0x17:
            return QStringLiteral("#REF!");
        case 0x1D:
            return QStringLiteral("#NAME?");
        case 0x24:
            return QStringLiteral("#NUM!");
        case 0x2A:
            return QStringLiteral("#N/A");
        default:
            return QStringLiteral("#N/A");
    }
}

QString boolOrError(quint8 value, bool error) {
    if (error) return errorText(value);
    return value ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
}

// Reads the cell records of one worksheet substream into a UsedRange. g_ and path_ are references,
// so the Globals and path passed in must outlive the reader, as they do in readXls.
class CellReader {
public:
    CellReader(const Globals& g, const QString& path) : g_(g), path_(path) {}

    void read(QByteArrayView stream, quint32 offset) {
        RecordStream records(stream, path_);
        records.seek(offset);
        if (!records.next() || records.type() != rec::Bof)
            throw OfficeError::damaged(path_, QStringLiteral("工作表位置无效"));
        // An embedded chart's BOF…EOF block is skipped by depth counting. The sheet ends at the
        // EOF that closes depth 0.
        int nested = 0;  // charts embedded in the sheet are substreams of their own
        while (records.next()) {
            const quint16 type = records.type();
            if (type == rec::Bof) {
                ++nested;
            } else if (type == rec::Eof) {
                if (nested-- == 0) return;
            } else if (nested == 0) {
                cell(records);
            }
        }
    }

    SheetTable take() { return range_.take(path_); }

private:
    void need(QByteArrayView d, qsizetype size) const {
        if (d.size() < size) throw OfficeError::damaged(path_, QStringLiteral("单元格记录不完整"));
    }

    void add(quint16 row, quint16 column, QString text) {
        // Cells beyond the 256 BIFF8 columns are dropped instead of widening the range.
        if (column < kColumns) range_.add(row, column, std::move(text));
    }

    void number(quint16 row, quint16 column, quint16 xf, double value) {
        // An XF number beyond the table falls back to showing the value as a plain number.
        const DateKind kind = xf < g_.xfKinds.size() ? g_.xfKinds[xf] : DateKind::None;
        add(row, column,
            kind == DateKind::None ? cellvalue::numberText(value)
                                   : cellvalue::dateText(value, kind, g_.date1904));
    }

    void cell(const RecordStream& records) {
        const QByteArrayView d = records.data();
        switch (records.type()) {
            case rec::LabelSst: {
                need(d, 10);
                const quint32 index = get32(d, 6);
                // An index the SST does not hold is treated as damage, not as an empty cell.
                if (index >= g_.strings.size())
                    throw OfficeError::damaged(path_, QStringLiteral("共享字符串编号无效"));
                add(get16(d, 0), get16(d, 2), g_.strings[index]);
                break;
            }
            case rec::Label:
            case rec::RString: {
                PieceReader r(records.pieces(), path_);
                const quint16 row = r.u16(), column = r.u16();
                r.u16();  // cell format
                add(row, column, r.string());
                break;
            }
            case rec::Number: {
                need(d, 14);
                double value;
                qFromLittleEndian<quint64>(d.data() + 6, 1, &value);
                number(get16(d, 0), get16(d, 2), get16(d, 4), value);
                break;
            }
            case rec::Rk:
                need(d, 10);
                number(get16(d, 0), get16(d, 2), get16(d, 4), rkNumber(get32(d, 6)));
                break;
            case rec::MulRk: {
                need(d, 6);
                // Layout: row, first column, then one 6-byte pair (XF, RK) per cell, then the last
                // column in 2 bytes. Example: a 24-byte body gives (24 − 6) / 6 = 3 cells, in
                // columns first … first + 2.
                const quint16 row = get16(d, 0), first = get16(d, 2);
                const qsizetype count = (d.size() - 6) / 6;
                for (qsizetype i = 0; i < count; ++i)
                    number(row, quint16(first + i), get16(d, 4 + i * 6), rkNumber(get32(d, 6 + i * 6)));
                break;
            }
            case rec::BoolErr:
                need(d, 8);
                // Byte 6 is the value and byte 7 is the flag that makes it an error code.
                add(get16(d, 0), get16(d, 2), boolOrError(quint8(d[6]), d[7] != 0));
                break;
            case rec::Formula:
                formula(d);
                break;
            case rec::String:
                // The text result of the formula just read.
                if (pendingString_) {
                    PieceReader r(records.pieces(), path_);
                    add(pendingRow_, pendingColumn_, r.string());
                    pendingString_ = false;
                }
                break;
            default:
                break;
        }
    }

    // A formula's last result: a number, or (marked by 0xFFFF in its last two bytes) a text that
    // follows in a STRING record, a truth value, an error or an empty text.
    void formula(QByteArrayView d) {
        need(d, 20);
        const quint16 row = get16(d, 0), column = get16(d, 2);
        // The 8 bytes at offset 6 hold the result. When the top 2 of them (offset 12) are 0xFFFF,
        // byte 6 gives the result type and byte 8 its value.
        if (get16(d, 12) != 0xFFFF) {
            double value;
            qFromLittleEndian<quint64>(d.data() + 6, 1, &value);
            number(row, column, get16(d, 4), value);
            return;
        }
        switch (quint8(d[6])) {
            case 0:
                pendingString_ = true;
                pendingRow_ = row;
                pendingColumn_ = column;
                break;
            case 1:
                add(row, column, boolOrError(quint8(d[8]), false));
                break;
            case 2:
                add(row, column, boolOrError(quint8(d[8]), true));
                break;
            // Type 3, an empty-text result, and unknown types add no cell, so the cell reads as
            // empty text.
            default:
                break;
        }
    }

    const Globals& g_;
    const QString& path_;
    UsedRange range_;
    bool pendingString_ = false;
    quint16 pendingRow_ = 0, pendingColumn_ = 0;
};

}  // namespace

SheetTable readXls(const QString& path, int sheet) {
    if (!QFile::exists(path)) throw OfficeError::fileNotFound(path);
    const QByteArray stream = workbookStream(path);
    const Globals g = readGlobals(stream, path, true);
    if (g.worksheets.empty()) throw OfficeError::notAWorkbook(path, QStringLiteral("没有工作表"));
    // An explicit position counts among worksheets only, matching the order of readXlsSheetNames.
    const int position = sheet == kActiveSheet ? g.activeWorksheet : sheet;
    if (position < 0 || size_t(position) >= g.worksheets.size())
        throw OfficeError::notAWorkbook(path, QStringLiteral("没有第%1个工作表").arg(sheet + 1));
    CellReader cells(g, path);
    cells.read(stream, g.sheets[size_t(g.worksheets[size_t(position)])].offset);
    return cells.take();
}

QStringList readXlsSheetNames(const QString& path) {
    if (!QFile::exists(path)) throw OfficeError::fileNotFound(path);
    const Globals g = readGlobals(workbookStream(path), path, false);
    QStringList names;
    for (int i : g.worksheets) names.append(g.sheets[size_t(i)].name);
    return names;
}

}  // namespace qv
