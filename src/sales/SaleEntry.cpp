/*
 * Opens the modal sales windows. The bill editor is parented to whichever modal window is in
 * front. A given bill is found in the data module's Qry_Sale, or loaded into it. The goods picker
 * is used to choose a single product.
 */
#include "SaleEntry.h"

#include <QApplication>

#include "CommandGuard.h"
#include "Context.h"
#include "Frm_AddSale.h"
#include "Frm_Data.h"
#include "Frm_Main.h"
#include "Frm_SelectGoods.h"

namespace qv {

void openSaleEditor(Context& ctx, SaleEditorMode mode, QWidget* fallback) {
    QWidget* modal = QApplication::activeModalWidget();
    Frm_AddSale editor(ctx,
                       mode == SaleEditorMode::New ? Frm_AddSale::Mode::New : Frm_AddSale::Mode::Existing,
                       modal ? modal : fallback);
    ctx.runModal(editor);
}

void openSaleBill(Context& ctx, Frm_Main& main, const QString& billCode, QWidget* parent) {
    runGuarded(ctx.prompter, parent ? parent : &main, [&] {
        Frm_Data& d = ctx.data;
        Dataset& bills = *d.Qry_Sale;
        // The bill of the list shown by the caller, else the bill list becomes that one bill.
        if (!bills.isOpen() || !bills.locate(QStringLiteral("BillCode"), billCode)) {
            d.OpenQuery(bills, QStringLiteral("select * from T_sale where BillCode=:b"),
                        {{QStringLiteral("b"), billCode}});
            if (bills.rowCount() == 0) return;
        }
        openSaleEditor(ctx, SaleEditorMode::Existing, parent ? parent : &main);
    });
}

std::optional<QString> chooseProductCode(Context& ctx, Frm_Main& main, QWidget* parent) {
    Frm_SelectGoods picker(ctx, Frm_SelectGoods::Mode::Chooser, parent ? parent : &main);
    picker.load();
    ctx.runModal(picker);
    return picker.chosenCode();
}

}  // namespace qv
