#include "CustomerSearchCommands.h"

#include "Context.h"
#include "Frm_BatchEdit.h"
#include "Frm_Custom.h"
#include "Frm_Data.h"
#include "Frm_Main.h"
#include "Frm_S_Cust.h"
#include "RecordCommands.h"
#include "WorkbenchCommands.h"

namespace qv {

namespace {

// A search's result goes into the workbench's list: the workbench comes up first when it is closed,
// its pages follow the list again, and the count and the "Custom" columns are shown.
void loadWorkbench(Context& ctx, Frm_Main& main, const workbench::Statement& statement) {
    Frm_Custom* w = showWorkbench(ctx, main);
    if (!w) return;
    w->attachDetails();
    // A failed load leaves the list closed until the next load succeeds.
    w->loadCustomers(statement);
}

void batchEdit(Context& ctx, Frm_Main& main) {
    Frm_BatchEdit dialog(ctx, customerSelection(main), &main);
    ctx.runModal(dialog);
    if (!dialog.changed()) return;
    // The list shows the new values, the same customer staying current.
    Dataset& customers = *ctx.data.Qry_Cust;
    if (customers.isOpen()) customers.refresh();
}

}  // namespace

void installCustomerSearchCommands(Context& ctx, Frm_Main& main) {
    main.setHandler(QStringLiteral("SearchCust"), [&ctx, &main] {
        Frm_S_Cust dialog(
            ctx, [&ctx, &main](const workbench::Statement& s) { loadWorkbench(ctx, main, s); }, &main);
        ctx.runModal(dialog);
    });
    main.setHandler(QStringLiteral("BatchEdit"), [&ctx, &main] { batchEdit(ctx, main); });
}

}  // namespace qv
