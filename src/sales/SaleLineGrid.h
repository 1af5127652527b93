#pragma once
#include <QString>
#include <QVariant>

namespace qv {

class DBGrid;

// How the sales bill editor's line grid is typed into: numeric editors for price, quantity and
// discount, the remark held to the 20 characters its column stores, and Enter moving to the next
// column (from the last back to the first).
namespace salelines {

// T_SaleDetail.memo holds this many characters.
constexpr int kMemoLength = 20;

// Whether a typed value may be stored in the line's field: numbers in the numeric fields, at most
// kMemoLength characters in the remark.
bool acceptsValue(const QString& field, const QVariant& value);

// Sets up the grid's editing: the value check, and the Enter key moving to the next column.
void install(DBGrid& grid);
// Gives the numeric and remark columns their editors (again after the columns were configured).
void applyEditors(DBGrid& grid);
// Moves the grid's current cell to the next shown column, from the last back to the first.
void moveToNextColumn(DBGrid& grid);

}  // namespace salelines
}  // namespace qv
