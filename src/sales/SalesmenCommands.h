#pragma once

namespace qv {

struct Context;
class Frm_Main;

// Registers the salesman and commission-rate commands and windows.
void installSalesmenCommands(Context& ctx, Frm_Main& main);

}  // namespace qv
