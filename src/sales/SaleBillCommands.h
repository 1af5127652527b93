#pragma once

namespace qv {

struct Context;
class Frm_Main;

// Registers the sales bill commands (new bill, edit bill, the bill designer entries).
void installSaleBillCommands(Context& ctx, Frm_Main& main);

}  // namespace qv
