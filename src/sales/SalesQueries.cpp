#include "SalesQueries.h"

#include <QDateTime>
#include <QStringList>

#include "Dialect.h"

namespace qv {

namespace {

// Whole days: from the first day's midnight up to, not including, the midnight after the last.
void addPeriod(QStringList& where, Params& params, QDate from, QDate to) {
    where << QStringLiteral("(saledate>=:from and saledate<:to)");
    params.insert(QStringLiteral("from"), QDateTime(from, QTime(0, 0)));
    params.insert(QStringLiteral("to"), QDateTime(to.addDays(1), QTime(0, 0)));
}

}  // namespace

SalesStatement saleSearchCondition(const SaleSearch& s) {
    SalesStatement out;
    QStringList where;
    if (!s.billCode.isEmpty()) {
        where << QLatin1Char('(') +
                     Dialect::likeCondition(QStringLiteral("BillCode"), QStringLiteral("bill")) +
                     QLatin1Char(')');
        out.params.insert(QStringLiteral("bill"), Dialect::likePrefix(s.billCode));
    }
    const std::pair<const QString*, const char*> parts[] = {
        {&s.specific, "Product_Specific"},
        {&s.productCode, "Product_Code"},
        {&s.product, "Product"},
        {&s.company, "company"},
        {&s.user, "F_User"},
        {&s.oldBill, "oldbill"},
    };
    for (const auto& [text, column] : parts) {
        if (text->isEmpty()) continue;
        const QString param = QString::fromLatin1(column).toLower();
        where << QLatin1Char('(') + Dialect::likeCondition(QLatin1String(column), param) + QLatin1Char(')');
        out.params.insert(param, QLatin1Char('%') + Dialect::likePrefix(*text));
    }
    addPeriod(where, out.params, s.from, s.to);
    out.sql = where.join(QStringLiteral(" and "));
    return out;
}

SalesStatement saleSearchAny(const SaleSearch& search) {
    SalesStatement c = saleSearchCondition(search);
    c.sql = QStringLiteral("select exists (select 1 from S_saleDetail where %1)").arg(c.sql);
    return c;
}

SalesStatement saleSearchBills(const SaleSearch& search) {
    SalesStatement c = saleSearchCondition(search);
    // A line's date is its bill's date: the bills are read in date order through the date index, those
    // outside the period never reached. Each bill is tested through the index of the lines' bill number
    // and stops at its first matching line, so the first bills show at once however many match.
    c.sql = QStringLiteral(
                "select * from T_sale where SaleDate>=:from and SaleDate<:to and exists (select 1 from "
                "S_saleDetail l where l.BillCode=T_sale.BillCode and %1) order by SaleDate")
                .arg(c.sql);
    return c;
}

QString allBillsStatement() { return QStringLiteral("select * from T_sale order by BillCode"); }

SalesStatement saleDetailStatement(const SaleDetailReport& r) {
    SalesStatement out;
    QStringList where;
    addPeriod(where, out.params, r.from, r.to);
    const std::pair<const QString*, const char*> exact[] = {
        {&r.user, "F_User"}, {&r.company, "company"}, {&r.productCode, "Product_Code"}};
    for (const auto& [text, column] : exact) {
        const QString col = QLatin1String(column);
        if (text->isEmpty()) {
            where << QLatin1Char('(') + col + QStringLiteral(" is not null)");
        } else {
            const QString param = col.toLower();
            where << QLatin1Char('(') + col + QStringLiteral("=:") + param + QLatin1Char(')');
            out.params.insert(param, *text);
        }
    }
    out.sql = QStringLiteral("select * from S_saleDetail where ") + where.join(QStringLiteral(" and "));
    return out;
}

}  // namespace qv
