#pragma once
#include <QDate>
#include <QString>

#include "Database.h"

namespace qv {

// A statement with its bound values.
struct SalesStatement {
    QString sql;
    Params params;
};

// The boxes of the sales search. Every filled box narrows the sold lines: the bill number as the start
// of the number, the others as a part of their column (the operator's % and _ stay wildcards); the
// dates always, as the whole days from `from` to `to`.
struct SaleSearch {
    QString billCode, specific, productCode, product, company, user, oldBill;
    QDate from, to;
};

// The conditions of the search over S_saleDetail (without "where").
SalesStatement saleSearchCondition(const SaleSearch& search);
// Whether any sold line meets the search: one row of one value, true or false.
SalesStatement saleSearchAny(const SaleSearch& search);
// The bills that have at least one line meeting the search, each once. The bills are chosen by a
// sub-select over the same conditions (never a list of their numbers), so any number of them is found;
// they come in date order.
SalesStatement saleSearchBills(const SaleSearch& search);
// The bill list when the sales search opens: every bill.
QString allBillsStatement();

// The boxes of the sales detail report: operator, customer and product match exactly; an empty box
// takes every line whose column is not null.
struct SaleDetailReport {
    QString user, company, productCode;
    QDate from, to;
};
SalesStatement saleDetailStatement(const SaleDetailReport& report);

}  // namespace qv
