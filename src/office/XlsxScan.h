#pragma once
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <optional>

namespace qv::xlsxscan {

// A fast reader for the two large parts of an .xlsx package: the worksheet's cells and the
// shared strings. It understands the plain markup spreadsheet programs write (elements,
// attributes, text, the five entities and character references, namespace prefixes) and
// refuses anything else (comments, CDATA, a DTD, processing instructions, carriage returns,
// malformed markup), in which case the caller reads the part with QXmlStreamReader instead.
// What it accepts it reads exactly as the QXmlStreamReader path does.

// Receives a worksheet's rows and cells in document order.
class SheetSink {
public:
    virtual ~SheetSink() = default;
    // A <row> element; r is its r attribute (empty when absent).
    virtual void row(QStringView r) = 0;
    // A <c> element with its r, t and s attributes, the text of its <v> and of its <is>.
    // Returns false when it cannot take the cell (the scan then stops and reports failure).
    virtual bool cell(QStringView r, const QString& type, QStringView s, const QString& value,
                      const QString& inlineText) = 0;
};

// The texts of the <si> items of a shared-strings part; nullopt when the part is not plain markup.
std::optional<QStringList> sharedStrings(QByteArrayView xml);

// Feeds the rows and cells of a worksheet part to the sink; false when the part is not plain
// markup or the sink refused a cell (what the sink received so far must then be dropped).
bool sheet(QByteArrayView xml, SheetSink& sink);

// Which reader readXlsx uses; the fast one falls back to QXmlStreamReader part by part.
enum class Mode { Fast, XmlReader };
void setMode(Mode mode);
Mode mode();

// Which parts the last readXlsx read with the fast reader.
struct LastRead {
    bool strings = false, cells = false;
};
LastRead lastRead();
void setLastRead(LastRead read);

}  // namespace qv::xlsxscan
