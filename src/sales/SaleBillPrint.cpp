#include "SaleBillPrint.h"

#include "Context.h"

namespace qv {

void printSaleBill(Context& ctx, QWidget* parent, SaleBillLayout layout) {
    (void)ctx;
    (void)parent;
    (void)layout;
}

void designSaleBill(Context& ctx, QWidget* parent, SaleBillLayout layout) {
    (void)ctx;
    (void)parent;
    (void)layout;
}

}  // namespace qv
