#pragma once

class QWidget;

namespace qv {

struct Context;

// The two printed layouts of a sales bill: with unit prices and amounts, and without them.
enum class SaleBillLayout { WithPrices, WithoutPrices };

// Prints the bill shown in the bill editor: the header is the current row of the data module's
// Qry_Sale, the lines are the rows of Qry_SaleDetail (with their unsaved edits). Opens the preview.
void printSaleBill(Context& ctx, QWidget* parent, SaleBillLayout layout);

// Opens the report designer on one of the two bill layouts.
void designSaleBill(Context& ctx, QWidget* parent, SaleBillLayout layout);

}  // namespace qv
