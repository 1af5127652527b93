#include "SalesQueryCommands.h"

#include "Context.h"
#include "Frm_Main.h"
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
    main.setHandler(QStringLiteral("Menu_SaleSumProduct"),
                    [&ctx, &main] { openSummary<Frm_Saleanalyse>(ctx, main); });
    main.setHandler(QStringLiteral("Menu_SaleSumCust"),
                    [&ctx, &main] { openSummary<Frm_Count_cust>(ctx, main); });
    main.setHandler(QStringLiteral("Menu_SaleSumPeople"),
                    [&ctx, &main] { openSummary<Frm_Count_people>(ctx, main); });
}

}  // namespace qv
