#include "SalesQueryCommands.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include "Context.h"
#include "Frm_A_sale.h"
#include "Frm_Main.h"
#include "Frm_S_Sale.h"
#include "Frm_SalesSummary.h"

namespace qv {

namespace {

// The summaries are modal windows, made for each opening and freed when closed.
template <class W>
void openSummary(Context& ctx, Frm_Main& main) {
    W window(ctx, &main);
    ctx.runModal(window);
}

}  // namespace

void installSalesQueryCommands(Context& ctx, Frm_Main& main) {
    main.setHandler(QStringLiteral("Menu_SaleQuery"), [&ctx, &main] {
        bool created = false;
        auto* w = main.showChildForm<Frm_S_Sale>([&ctx, &created] {
            created = true;
            return new Frm_S_Sale(ctx);
        });
        if (!w) return;
        if (created) {
            // Back in front, the search shows its own bills again if another window took the list.
            QObject::connect(main.mdiArea(), &QMdiArea::subWindowActivated, w, [w](QMdiSubWindow* sub) {
                if (sub && sub->widget() == w) w->reactivated();
            });
        }
        w->prepare();
    });
    main.setHandler(QStringLiteral("Menu_SaleDetail"), [&ctx, &main] {
        if (auto* w = main.showChildForm<Frm_A_sale>([&ctx] { return new Frm_A_sale(ctx); })) w->prepare();
    });

    main.setHandler(QStringLiteral("Menu_SaleSumProduct"),
                    [&ctx, &main] { openSummary<Frm_Saleanalyse>(ctx, main); });
    main.setHandler(QStringLiteral("Menu_SaleSumCust"),
                    [&ctx, &main] { openSummary<Frm_Count_cust>(ctx, main); });
    main.setHandler(QStringLiteral("Menu_SaleSumPeople"),
                    [&ctx, &main] { openSummary<Frm_Count_people>(ctx, main); });
}

}  // namespace qv
