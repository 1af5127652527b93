#pragma once

namespace qv {

struct Context;
class Frm_Main;

// Registers the sales search, the sales detail report and the sales summaries.
void installSalesQueryCommands(Context& ctx, Frm_Main& main);

}  // namespace qv
