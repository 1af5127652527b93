#pragma once

class QWidget;

namespace qv {

struct Context;
struct SaleBillHeader;

// The two printed layouts of a sales bill: with unit prices and amounts, and without them.
enum class SaleBillLayout { WithPrices, WithoutPrices };

// Prints a bill: the header is the current row of the data module's Qry_Sale, the lines are the rows
// of Qry_SaleDetail (with their unsaved edits). Opens the preview.
void printSaleBill(Context& ctx, QWidget* parent, SaleBillLayout layout);
// The same for the bill the editor shows, whose header may not be stored yet (a new bill, or one
// being edited): the templates' Qry_Sale fields print `header`, and its customer is positioned.
void printSaleBill(Context& ctx, QWidget* parent, SaleBillLayout layout, const SaleBillHeader& header);

// Opens the report designer on one of the two bill layouts.
void designSaleBill(Context& ctx, QWidget* parent, SaleBillLayout layout);

}  // namespace qv
