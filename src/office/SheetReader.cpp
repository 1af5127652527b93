/*
 * Picks the reader for a workbook by its first bytes, and falls back to comma-separated text only
 * by the file name's suffix. The reader of the chosen kind fills a UsedRange with cells.
 * UsedRange::take then turns those cells into a rectangular SheetTable. For .xls files,
 * readXlsWithContinuations also rejoins the continuation sheets that XlsWriter creates when a
 * table is too long for one sheet.
 */
#include "SheetReader.h"

#include <QFile>
#include <QFileInfo>

#include "OfficeError.h"
#include "SheetWriter.h"
#include "UsedRange.h"

namespace qv {

// Builds the smallest rectangle that holds every collected cell, then moves each cell's text into
// it. Example: cells at (row 2, column 1) and (row 4, column 3) give 3 rows × 3 columns, and the
// second cell lands at rows[2][2]. Cells are moved out and the list is cleared, so a second call
// returns an empty table.
SheetTable UsedRange::take(const QString& path) {
    SheetTable table;
    if (cells_.empty()) return table;
    quint32 top = UINT32_MAX, left = UINT32_MAX, bottom = 0, right = 0;
    for (const Cell& c : cells_) {
        top = qMin(top, c.row);
        bottom = qMax(bottom, c.row);
        left = qMin(left, c.column);
        right = qMax(right, c.column);
    }
    // Computed in 64 bits so the product below cannot overflow, even for a range of 65 536 rows by
    // 256 columns.
    const qint64 rows = qint64(bottom) - top + 1, columns = qint64(right) - left + 1;
    if (rows * columns > kMaxCells)
        throw OfficeError::cannotRead(
            path, QStringLiteral("工作表的数据区域太大: %1行 × %2列").arg(rows).arg(columns));
    table.columnCount = int(columns);
    table.rows = QList<QStringList>(rows, QStringList(columns));
    for (Cell& c : cells_) table.rows[c.row - top][c.column - left] = std::move(c.text);
    cells_.clear();
    return table;
}

namespace {

// Our own .xls export continues a table of more than 65 536 rows on further sheets named
// "{name} (2)", "{name} (3)" …, each starting with the same title row. Reading the active sheet of
// such a workbook takes the continuation sheets that follow it, so that an export comes back whole.
SheetTable readXlsWithContinuations(const QString& path) {
    SheetTable table = readXls(path);
    constexpr int kFullSheet = 65536;
    // Only a sheet filled to the row limit can have a continuation. The count includes the title
    // row.
    if (table.rowCount() != kFullSheet) return table;
    const QStringList names = readXlsSheetNames(path);
    auto continuation = [](const QString& base, int n) {
        return SheetWriter::validSheetName(base.left(31 - 6) + QStringLiteral(" (%1)").arg(n));
    };
    // The sheet names do not say which one is the active sheet. A sheet counts as the start of a
    // chain when the next sheet is named "{name} (2)" and its contents equal the table already
    // read.
    for (int first = 0; first + 1 < names.size(); ++first) {
        if (names.at(first + 1) != continuation(names.at(first), 2)) continue;
        if (readXls(path, first).rows != table.rows) continue;
        // Appends "(2)", "(3)" … as long as the names follow on. The header row of each
        // continuation is dropped. The loop stops at the first sheet whose headers differ or that
        // is not full.
        for (int n = 2, at = first + 1; at < names.size() && names.at(at) == continuation(names.at(first), n);
             ++n, ++at) {
            SheetTable more = readXls(path, at);
            if (more.headers() != table.headers()) break;
            table.rows.append(more.rows.mid(1));
            table.columnCount = std::max(table.columnCount, more.columnCount);
            if (more.rowCount() != kFullSheet) break;
        }
        break;
    }
    // Continuation sheets may be wider, so shorter rows are padded to keep every row at
    // columnCount cells.
    for (QStringList& row : table.rows)
        while (row.size() < table.columnCount) row.append(QString());
    return table;
}

}  // namespace

SheetTable readSheet(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists()) throw OfficeError::fileNotFound(path);
    QFile file(path);
    if (info.isDir() || !file.open(QIODevice::ReadOnly))
        throw OfficeError::cannotRead(path, file.errorString());
    // A ZIP local-file header marks an .xlsx package, and the compound-file signature marks an
    // .xls. Checking the content first means that a workbook with a wrong suffix is still read.
    const QByteArray magic = file.read(8);
    if (magic.startsWith("PK\x03\x04")) return readXlsx(path);
    if (magic == QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)) return readXlsWithContinuations(path);
    const QString suffix = info.suffix().toLower();
    if (suffix == u"csv" || suffix == u"txt") {
        // Rewinds past the 8 bytes just read so the text decoder sees the whole file, including
        // any byte order mark.
        file.seek(0);
        const QByteArray content = file.readAll();
        if (file.error() != QFileDevice::NoError) throw OfficeError::cannotRead(path, file.errorString());
        return readCsv(content, path);
    }
    throw OfficeError::notAWorkbook(path);
}

}  // namespace qv
