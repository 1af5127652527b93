/*
 * Lets the user pick a workbook for a customer or product import, reads its active sheet under a
 * wait cursor, refreshes the stored column mapping against the sheet's headers, and then opens the
 * mapping window modally. A reading error or a database error is reported through the prompter and
 * ends the command before the window opens. The sheet stays owned by the local state while the
 * window runs.
 */
#include "ImportCommands.h"

#include <QApplication>
#include <QFileInfo>

#include "Context.h"
#include "DbError.h"
#include "Frm_Data.h"
#include "Frm_Import.h"
#include "Frm_Main.h"
#include "ImportMapping.h"
#include "OfficeError.h"
#include "Prompter.h"
#include "SheetReader.h"

namespace qv {

namespace {

// What an import knows of its workbook while the mapping window is open.
struct ImportState {
    QString fileName;  // without its folder
    SheetTable sheet;  // the used range of the active sheet, row 0 the headers
    QStringList headers() const { return sheet.headers(); }
    int columnCount() const { return sheet.columnCount; }
    int rowCount() const { return sheet.rowCount(); }  // header row included
};

void runImport(Context& ctx, Frm_Main& main, import::Kind kind) {
    const QString path =
        ctx.prompter.openFileName(QStringLiteral("Excel文件导入到数据库"), ctx.home,
                                  QStringLiteral("Excel文件(*.xls *.xlsx *.csv);;所有文件(*.*)"), &main);
    // An empty path means the file dialog was cancelled, so nothing is read or written.
    if (path.isEmpty()) return;
    ImportState state;
    state.fileName = QFileInfo(path).fileName();
    try {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        state.sheet = readSheet(path);
        QApplication::restoreOverrideCursor();
    } catch (const OfficeError& e) {
        // The cursor is restored on both paths, so a failed read does not leave the wait cursor
        // set.
        QApplication::restoreOverrideCursor();
        ctx.prompter.warning(e.text(), QStringLiteral("提示"), &main);
        return;
    }
    // The proposed mapping is stored before the window opens, so the stored rows already match
    // this sheet's headers when it appears.
    try {
        import::writeMapping(
            ctx.data.db(), import::proposeMapping(import::readMapping(ctx.data.db(), kind), state.headers()));
    } catch (const DbError& e) {
        ctx.prompter.error(e.text(), &main);
        return;
    }
    Frm_Import window(ctx, kind, state.sheet, &main);
    ctx.runModal(window);
}

}  // namespace

void installImportCommands(Context& ctx, Frm_Main& main) {
    // Each handler captures ctx and main by reference, so both must outlive the registered
    // commands.
    main.setHandler(QStringLiteral("Menu_ImportCust"),
                    [&ctx, &main] { runImport(ctx, main, import::Kind::Customers); });
    main.setHandler(QStringLiteral("Menu_ImportProducts"),
                    [&ctx, &main] { runImport(ctx, main, import::Kind::Products); });
}

}  // namespace qv
