#include "MaintenanceCommands.h"

#include "Context.h"
#include "Frm_Backup.h"
#include "Frm_Main.h"
#include "Frm_Optionsetup.h"
#include "Frm_Softinfo.h"
#include "Frm_cleardata.h"

namespace qv {

namespace {

template <class W>
void runDialog(Context& ctx, Frm_Main& main) {
    W window(ctx, &main);
    ctx.runModal(window);
}

}  // namespace

void installMaintenanceCommands(Context& ctx, Frm_Main& main) {
    // The frame runs each handler inside its error boundary. A restore has no command: it replaces the
    // database under every workstation, so it is left to quorvan-admin.
    main.setHandler(QStringLiteral("M_Backup"), [&ctx, &main] { runDialog<Frm_Backup>(ctx, main); });
    main.setHandler(QStringLiteral("Menu_InitData"), [&ctx, &main] { runDialog<Frm_cleardata>(ctx, main); });
    main.setHandler(QStringLiteral("Menu_Options"), [&ctx, &main] { runDialog<Frm_Optionsetup>(ctx, main); });
    main.setHandler(QStringLiteral("M_Company"), [&ctx, &main] { runDialog<Frm_Softinfo>(ctx, main); });
}

}  // namespace qv
