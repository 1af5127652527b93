#pragma once

namespace qv {

struct Context;
class Frm_Main;

// Registers the duplicate finders, the address exports and the customer statistics charts.
void installCustomerToolCommands(Context& ctx, Frm_Main& main);

}  // namespace qv
