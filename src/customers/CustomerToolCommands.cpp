#include "CustomerToolCommands.h"

#include "AddressExport.h"
#include "AddressExportDialog.h"
#include "Context.h"
#include "Dataset.h"
#include "Frm_Data.h"
#include "Frm_Main.h"
#include "Frm_Repeat.h"
#include "Frm_Statistic.h"

namespace qv {

void installCustomerToolCommands(Context& ctx, Frm_Main& main) {
    auto finder = [&ctx, &main](const RepeatKind& kind) {
        return [&ctx, &main, &kind] {
            Frm_Repeat window(ctx, kind, &main);
            ctx.runModal(window);
            // The workbench no longer lists a deleted customer, nor shows a deleted contact.
            if (!window.deletedAny()) return;
            Dataset& customers = *ctx.data.Qry_Cust;
            if (customers.isOpen()) customers.refresh();
        };
    };
    main.setHandler(QStringLiteral("Menu_FindDupCust"), finder(RepeatKind::customers()));
    main.setHandler(QStringLiteral("Menu_FindDupContact"), finder(RepeatKind::contacts()));

    // The e-mail export is a command of the main window; the mobile export is reached from the
    // workbench's pop-up menu. Both write the customers the workbench lists.
    auto exporter = [&ctx, &main](const AddressExportKind& kind) {
        return [&ctx, &main, &kind] {
            AddressExportDialog dialog(ctx, kind, &main);
            ctx.runModal(dialog);
        };
    };
    main.setHandler(QStringLiteral("ExportEmail"), exporter(AddressExportKind::email()));
    main.setHandler(QStringLiteral("ExportMobile"), exporter(AddressExportKind::mobile()));

    // The statistics menu's entry; its twin in the tool bar's drop-down runs the same command.
    main.setHandler(QStringLiteral("Menu_CustChart"), [&ctx, &main] {
        Frm_Statistic window(ctx, &main);
        ctx.runModal(window);
    });
}

}  // namespace qv
