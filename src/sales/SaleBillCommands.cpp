#include "SaleBillCommands.h"

#include "Context.h"
#include "Frm_Data.h"
#include "Frm_Main.h"
#include "SaleEntry.h"

namespace qv {

namespace {

bool hasRows(const Dataset& ds) { return ds.isOpen() && ds.rowCount() > 0 && ds.currentRow() >= 0; }

}  // namespace

void installSaleBillCommands(Context& ctx, Frm_Main& main) {
    // A new bill belongs to the workbench's current customer: without customers there is none.
    main.setHandler(QStringLiteral("Addsale"), [&ctx, &main] {
        if (!hasRows(*ctx.data.Qry_Cust)) return;
        openSaleEditor(ctx, SaleEditorMode::New, &main);
    });
    // The current bill of the bill list (the workbench's sales page, or the sales search).
    main.setHandler(QStringLiteral("Editsale"), [&ctx, &main] {
        if (!hasRows(*ctx.data.Qry_Sale)) return;
        openSaleEditor(ctx, SaleEditorMode::Existing, &main);
    });
}

}  // namespace qv
