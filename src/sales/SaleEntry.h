#pragma once
#include <QString>
#include <optional>

class QWidget;

namespace qv {

struct Context;
class Frm_Main;

enum class SaleEditorMode { New, Existing };

// Runs the sales bill editor (modal): a new bill for the workbench's current customer, or the current
// bill of the bill list Qry_Sale. Its parent is the modal window in front, else `fallback`.
void openSaleEditor(Context& ctx, SaleEditorMode mode, QWidget* fallback);

// Opens the sales bill editor on the bill with this number (modal); nothing when it is not found.
// The sales search's "显示单据" uses it.
void openSaleBill(Context& ctx, Frm_Main& main, const QString& billCode, QWidget* parent);

// Opens the goods picker as a chooser of one product; the chosen product's code, or nothing when
// the operator closed it without choosing. The sales query and commission windows use it.
std::optional<QString> chooseProductCode(Context& ctx, Frm_Main& main, QWidget* parent);

}  // namespace qv
