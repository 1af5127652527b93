#include "CustomerSearchCommands.h"

#include "Context.h"
#include "Frm_Main.h"

namespace qv {

void installCustomerSearchCommands(Context& ctx, Frm_Main& main) {
    (void)ctx;
    (void)main;
}

}  // namespace qv
