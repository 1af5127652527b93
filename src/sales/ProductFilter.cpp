#include "ProductFilter.h"

#include <QStringList>
#include <algorithm>

namespace qv::productfilter {

namespace {

const QString kAll = QStringLiteral("select * from T_Products");
const QString kByCode = QStringLiteral(" order by Product_Code");

// "Product_ID not in (:h0, :h1, ...)", or nothing when no product is hidden. Sorted, so that the same
// hidden set always gives the same statement.
QString hiddenCondition(const QSet<qint64>& hidden, Params& params) {
    if (hidden.isEmpty()) return QString();
    QList<qint64> ids(hidden.begin(), hidden.end());
    std::sort(ids.begin(), ids.end());
    QStringList marks;
    for (int i = 0; i < ids.size(); ++i) {
        const QString name = QStringLiteral("h%1").arg(i);
        marks << QLatin1Char(':') + name;
        params.insert(name, ids[i]);
    }
    return QStringLiteral("(Product_ID not in (%1))").arg(marks.join(QStringLiteral(", ")));
}

Statement build(QStringList conditions, Params params, const QSet<qint64>& hidden, bool ordered) {
    const QString h = hiddenCondition(hidden, params);
    if (!h.isEmpty()) conditions << h;
    QString sql = kAll;
    if (!conditions.isEmpty()) sql += QStringLiteral(" where ") + conditions.join(QStringLiteral("AND"));
    if (ordered) sql += kByCode;
    return {sql, params};
}

}  // namespace

Statement search(const QString& code, const QString& name, const QString& specific,
                 const QSet<qint64>& hidden) {
    struct Box {
        const QString& text;
        const char* condition;
        const char* param;
    };
    const Box boxes[] = {{code, "(Product_Code like :code)", "code"},
                         {name, "(Product like :name)", "name"},
                         {specific, "(Product_Specific like :specific)", "specific"}};
    QStringList conditions;
    Params params;
    for (const Box& b : boxes) {
        if (b.text.isEmpty()) continue;
        conditions << QString::fromLatin1(b.condition);
        params.insert(QString::fromLatin1(b.param), QLatin1Char('%') + b.text + QLatin1Char('%'));
    }
    // Searching keeps the server's order; the plain list is read in code order.
    const bool ordered = conditions.isEmpty();
    return build(conditions, params, hidden, ordered);
}

Statement category(const QString& categoryCode, const QSet<qint64>& hidden) {
    if (categoryCode.isEmpty()) return build({}, {}, hidden, true);
    // Child codes begin with their parent's code: the prefix takes in the whole branch (and the index
    // on GoodsType serves it).
    Params params{{QStringLiteral("type"), Dialect::likePrefix(categoryCode)}};
    return build(
        {QLatin1Char('(') + Dialect::likeCondition(QStringLiteral("GoodsType"), QStringLiteral("type")) +
         QLatin1Char(')')},
        params, hidden, false);
}

Statement all(const QSet<qint64>& hidden) { return build({}, {}, hidden, false); }

}  // namespace qv::productfilter
