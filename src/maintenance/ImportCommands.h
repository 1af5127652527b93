#pragma once

namespace qv {

struct Context;
class Frm_Main;

// Registers the Excel import commands of customers and products.
void installImportCommands(Context& ctx, Frm_Main& main);

}  // namespace qv
