#include "CustomerToolCommands.h"

#include "Context.h"
#include "Frm_Main.h"

namespace qv {

void installCustomerToolCommands(Context& ctx, Frm_Main& main) {
    (void)ctx;
    (void)main;
}

}  // namespace qv
