#pragma once

namespace qv {

struct Context;
class Frm_Main;

// Registers the combined customer search and the batch edit.
void installCustomerSearchCommands(Context& ctx, Frm_Main& main);

}  // namespace qv
