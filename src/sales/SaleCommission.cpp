/*
 * Computes a sales line's amount and a salesman's commission in Money, and reads commission rate
 * texts from T_PeopleTC, either for one product or for many products in sliced batches. The batch
 * result is keyed by product code folded to lower case, so a caller must fold its codes the same
 * way when looking them up.
 */
#include "SaleCommission.h"

#include <QSqlQuery>
#include <cmath>

#include "Database.h"

namespace qv::salecalc {

Money lineAmount(Money price, double quantity, double discount) {
    return Money::product(price, quantity, discount);
}

Money commission(const QString& rateText, Money price, double quantity) {
    // Only the text before the first '%' counts: "2.5%" gives a rate of 2.5, so price 10 ×
    // quantity 4 gives Money::product(10, 4, 0.025), which is 1. A text without '%' gives a
    // default Money.
    const qsizetype percent = rateText.indexOf(QLatin1Char('%'));
    if (percent < 0) return Money();
    bool ok = false;
    const double rate = rateText.left(percent).trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(rate)) return Money();
    return Money::product(price, quantity, rate / 100.0);
}

QString rateOf(const Database& db, const QString& salesman, const QString& goodsCode) {
    const QVariant v = db.scalar(QStringLiteral("select GoodsTC from T_PeopleTC where people=:p and "
                                                "GoodsCode=:g order by ID"),
                                 {{QStringLiteral("p"), salesman}, {QStringLiteral("g"), goodsCode}});
    // A missing row and a NULL rate both give an empty string.
    return v.isValid() && !v.isNull() ? v.toString() : QString();
}

QHash<QString, QString> ratesOf(const Database& db, const QString& salesman, const QStringList& goodsCodes) {
    QHash<QString, QString> rates;
    QStringList codes;
    // Codes that differ only in case are queried once, which matches the lower-cased keys of the
    // result.
    for (const QString& c : goodsCodes)
        if (!codes.contains(c, Qt::CaseInsensitive)) codes << c;
    // In slices, within the bound-parameter limits of both servers.
    constexpr int kSlice = 500;
    for (int first = 0; first < codes.size(); first += kSlice) {
        Params p{{QStringLiteral("p"), salesman}};
        QStringList marks;
        for (int i = first; i < std::min(int(codes.size()), first + kSlice); ++i) {
            // Placeholders are numbered by the code's index in the whole list, so their names stay
            // distinct across slices.
            marks << QStringLiteral(":g%1").arg(i);
            p.insert(QStringLiteral("g%1").arg(i), codes.at(i));
        }
        QSqlQuery q = db.exec(QStringLiteral("select GoodsCode, GoodsTC from T_PeopleTC where people=:p and "
                                             "GoodsCode in (%1) order by ID")
                                  .arg(marks.join(QStringLiteral(", "))),
                              p);
        // The first row of a product (lowest ID) is its rate.
        while (q.next()) {
            const QString key = q.value(0).toString().toLower();
            if (!rates.contains(key))
                rates.insert(key, q.value(1).isNull() ? QString() : q.value(1).toString());
        }
    }
    return rates;
}

}  // namespace qv::salecalc
