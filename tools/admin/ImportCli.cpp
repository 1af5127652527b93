/*
 * Runs a spreadsheet import from the command line. It reads the sheet, opens the database under
 * its own connection name, proposes a mapping from the stored one and the sheet's headers, applies
 * the --map overrides, and hands the rows to ImportRun. A progress counter on stderr is redrawn
 * only on a terminal.
 */
#include "ImportCli.h"

#include <unistd.h>

#include <QElapsedTimer>
#include <cstdio>

#include "DbError.h"
#include "ImportMapping.h"
#include "ImportRun.h"
#include "OfficeError.h"
#include "SheetReader.h"

namespace qv::admin {

namespace {

// Exit code for a refused file, --map pair or mapping, kept apart from 1 for a failed connection
// or failed rows.
constexpr int kRefused = 2;

}  // namespace

int runImportCommand(const ConnectionSettings& settings, const QString& kindName, const QString& file,
                     const QStringList& maps, QTextStream& out, QTextStream& err) {
    // Any kind name other than "customers" gives Products.
    const import::Kind kind =
        kindName == QLatin1String("customers") ? import::Kind::Customers : import::Kind::Products;
    SheetTable sheet;
    try {
        sheet = readSheet(file);
    } catch (const OfficeError& e) {
        err << "quorvan-admin: " << e.text() << Qt::endl;
        return kRefused;
    }
    Database db(QStringLiteral("qv_admin_import"));
    QString error;
    if (!db.open(settings, &error)) {
        err << "quorvan-admin: cannot open the database: " << error.trimmed() << Qt::endl;
        return 1;
    }
    QList<import::MappingRow> mapping =
        import::proposeMapping(import::readMapping(db, kind), sheet.headers());
    for (const QString& pair : maps) {
        // The last '=' splits the pair, so a header may itself contain '=': "a=b=Company" gives
        // header "a=b" and column "Company". Only the column is trimmed.
        const qsizetype eq = pair.lastIndexOf(QLatin1Char('='));
        const QString header = pair.left(eq);
        const QString column = pair.mid(eq + 1).trimmed();
        bool found = false;
        // No break: every mapping row whose column matches case-insensitively takes the header.
        for (import::MappingRow& row : mapping) {
            if (row.column.compare(column, Qt::CaseInsensitive) != 0) continue;
            row.header = header;
            found = true;
        }
        if (!found) {
            err << "quorvan-admin: --map " << pair << ": the import has no column " << column << Qt::endl;
            return kRefused;
        }
    }
    import::ImportRun run(db, kind, sheet, mapping);
    if (!run.refusal().isEmpty()) {
        err << "quorvan-admin: " << run.refusal() << Qt::endl;
        return kRefused;
    }
    // The mapping actually used is echoed before any row is imported.
    for (const import::MappingRow& row : std::as_const(mapping))
        if (import::isMapped(row.header)) out << "  " << row.header.trimmed() << " -> " << row.column << "\n";
    out.flush();
    const bool terminal = isatty(fileno(stderr));
    const int total = run.rowCount();
    QElapsedTimer shown;
    shown.start();
    const import::Outcome o = run.run([&](int handled) {
        // Redraws at most every 250 ms, but the call with handled equal to total always draws, so
        // the last count shown is complete.
        if (!terminal || (shown.elapsed() < 250 && handled < total)) return;
        shown.restart();
        err << "\r" << handled << " / " << total << Qt::flush;
    });
    // Returns the cursor to the start of the line so the closing message does not follow the
    // counter.
    if (terminal) err << "\r" << Qt::flush;
    out << QStringLiteral("导入数据完成,导入成功 %1 条,导入失败 %2 条").arg(o.imported).arg(o.failed)
        << Qt::endl;
    return o.failed == 0 ? 0 : 1;
}

}  // namespace qv::admin
