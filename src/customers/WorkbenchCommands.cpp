/*
 * Connects two main-window commands to the customer workbench. showWorkbench brings the Frm_Custom
 * child to the front or creates it, and maximises only a newly created one. The kWorkbench handler
 * attaches the details and then, depending on whether the form loaded its lists just now, either
 * only applies the column layout or reloads all customers.
 */
#include "WorkbenchCommands.h"

#include <QMdiSubWindow>

#include "Context.h"
#include "Frm_Custom.h"
#include "Frm_Main.h"

namespace qv {

Frm_Custom* showWorkbench(Context& ctx, Frm_Main& main, bool* loaded) {
    bool created = false;
    auto* w = main.showChildForm<Frm_Custom>([&ctx, &created] {
        // Set only when the factory runs, that is, when there was no workbench to bring forward.
        created = true;
        return new Frm_Custom(ctx);
    });
    if (!w) return nullptr;
    if (created)
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget())) sub->showMaximized();
    // firstShow() tells whether this call loaded the lists; the handler below uses it to avoid
    // loading them twice.
    const bool now = w->firstShow();
    if (loaded) *loaded = now;
    return w;
}

void installWorkbenchCommands(Context& ctx, Frm_Main& main) {
    main.setHandler(Frm_Main::kFirstShowWorkbench, [&ctx, &main] { showWorkbench(ctx, main); });
    main.setHandler(Frm_Main::kWorkbench, [&ctx, &main] {
        bool loaded = false;
        Frm_Custom* w = showWorkbench(ctx, main, &loaded);
        if (!w) return;
        w->attachDetails();
        // A workbench that has just loaded holds this very list already.
        if (loaded)
            w->applyCustomerLayout();
        else
            w->loadAllCustomers();
    });
}

}  // namespace qv
