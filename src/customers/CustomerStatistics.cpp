#include "CustomerStatistics.h"

#include <QSqlQuery>
#include <algorithm>
#include <stdexcept>

#include "Database.h"

namespace qv {

const QVector<StatisticDimension>& statisticDimensions() {
    static const QVector<StatisticDimension> d = {
        {"RB_CustType", "客户类型", "CustType", "客户类型/客户数分析图"},
        {"RB_CustFrom", "客户来源", "custFrom", "客户来源/客户数分析图"},
        {"RB_Province", "省    份", "Province", "客户省份/客户数分析图"},
        {"RB_Country", "国    家", "Country", "客户国家/客户数分析图"},
        {"RB_User", "操 作 员", "F_User", "操作员/客户数分析图"},
    };
    return d;
}

QVector<StatisticSlice> countCustomers(const Database& db, const QString& column) {
    const auto& dims = statisticDimensions();
    const bool known = std::any_of(dims.begin(), dims.end(), [&](const StatisticDimension& d) {
        return column.compare(QLatin1String(d.column), Qt::CaseInsensitive) == 0;
    });
    if (!known) throw std::invalid_argument("not a statistics column");

    // Grouped by the column itself, so that values compare as the column does (without case);
    // the groups of '' and NULL are merged here rather than with coalesce(), which would lose that.
    QSqlQuery q =
        db.exec(QStringLiteral("select %1, count(*) from custom group by %1 order by %1").arg(column));
    QVector<StatisticSlice> slices;
    int missing = -1;  // index of the slice of customers without a value
    while (q.next()) {
        const QString value = q.value(0).toString();
        const int n = q.value(1).toInt();
        if (value.isEmpty()) {
            if (missing < 0) {
                missing = int(slices.size());
                slices.append({QString(), 0});
            }
            slices[missing].count += n;
            continue;
        }
        slices.append({value, n});
    }
    std::stable_sort(slices.begin(), slices.end(),
                     [](const StatisticSlice& a, const StatisticSlice& b) { return a.count < b.count; });
    return slices;
}

QString percentText(int count, int total) {
    if (total <= 0) return QStringLiteral("0%");
    QString t = QString::number(100.0 * count / total, 'f', 2);
    while (t.endsWith(QLatin1Char('0'))) t.chop(1);
    if (t.endsWith(QLatin1Char('.'))) t.chop(1);
    return t + QLatin1Char('%');
}

}  // namespace qv
