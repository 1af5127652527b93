#include "SaleEntry.h"

#include "Context.h"
#include "Frm_Main.h"

namespace qv {

void openSaleBill(Context& ctx, Frm_Main& main, const QString& billCode, QWidget* parent) {
    (void)ctx;
    (void)main;
    (void)billCode;
    (void)parent;
}

std::optional<QString> chooseProductCode(Context& ctx, Frm_Main& main, QWidget* parent) {
    (void)ctx;
    (void)main;
    (void)parent;
    return std::nullopt;
}

}  // namespace qv
