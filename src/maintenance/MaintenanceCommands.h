#pragma once

namespace qv {

struct Context;
class Frm_Main;

// Registers backup and restore, data initialisation, the options and the company information.
void installMaintenanceCommands(Context& ctx, Frm_Main& main);

}  // namespace qv
