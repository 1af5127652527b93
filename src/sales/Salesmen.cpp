/*
 * Implements the rules of the salesman and commission windows that need no widgets. It maps stored
 * dates and rate texts to what the boxes show and back. It looks up single values in T_Products,
 * T_People and T_PeopleTC through Database::scalar. It builds the statements the list, the
 * choosers and the commission analysis open. Each statement builder returns SQL with named
 * placeholders together with the Params that bind them, so the two must be used as a pair.
 * reloadPeople reopens the shared Qry_PeopleData through Frm_Data::OpenQuery.
 */
#include "Salesmen.h"

#include <QRegularExpression>
#include <QStringList>

#include "Dialect.h"
#include "Frm_Data.h"

namespace qv::salesmen {

namespace {

// The last moment that still counts as no date.
QDateTime lastNoDate() { return QDateTime(QDate(1905, 1, 30), QTime(0, 0)); }

// An invalid result and a SQL null both give an empty string, so a caller cannot tell a missing
// row from a null column.
QString firstText(const Database& db, const QString& sql, const Params& params) {
    const QVariant v = db.scalar(sql, params);
    return v.isValid() && !v.isNull() ? v.toString() : QString();
}

// "column = :param" when the box holds a value; otherwise the rows in which the column is filled
// (the old "like '%%'" condition: a null column never matches, an empty text does).
QString boxCondition(const QString& column, const QString& value, const QString& param, Params& params) {
    // An empty box adds no parameter, so the params hold only the keys that the SQL really uses.
    if (value.isEmpty()) return QLatin1Char('(') + column + QStringLiteral(" is not null)");
    params.insert(param, value);
    return QLatin1Char('(') + column + QStringLiteral("=:") + param + QLatin1Char(')');
}

}  // namespace

// The bound is inclusive: exactly 30 January 1905 00:00 is no date, while one second later is a
// real date.
bool isNoDate(const QDateTime& value) { return !value.isValid() || value <= lastNoDate(); }

QDateTime shownDate(const QVariant& stored) {
    if (!stored.isValid() || stored.isNull()) return QDateTime();
    const QDateTime value = stored.toDateTime();
    return isNoDate(value) ? QDateTime() : value;
}

// A QVariant of type QDateTime without a value is a typed null, so the stored column gets NULL
// rather than the zero date.
QVariant storedDate(const QDateTime& value) {
    return isNoDate(value) ? QVariant(QMetaType(QMetaType::QDateTime)) : QVariant(value);
}

// "3%" gives "3" (left of index 1); text without "%" comes back whole; "%5" gives an empty text.
QString rateBoxText(const QString& stored) {
    const qsizetype percent = stored.indexOf(QLatin1Char('%'));
    return percent < 0 ? stored : stored.left(percent);
}

// Not the inverse of rateBoxText when the box already holds "%": "5%" is stored as "5%%" and reads
// back as "5".
QString storedRate(const QString& boxText) { return boxText + QLatin1Char('%'); }

std::optional<double> rateNumber(const QString& text) {
    // The pattern must match the whole text, blanks allowed at both ends. Example: " 2.5% " is cut
    // at "%" to " 2.5", which matches and is trimmed before conversion to give 2.5. "1e3" and "-2"
    // fail the pattern.
    static const QRegularExpression decimal(QStringLiteral("^\\s*(\\d+(\\.\\d*)?|\\.\\d+)\\s*$"));
    const QString number = rateBoxText(text);
    if (!decimal.match(number).hasMatch()) return std::nullopt;
    bool ok = false;
    const double value = number.trimmed().toDouble(&ok);
    if (!ok) return std::nullopt;
    return value;
}

void reloadPeople(Frm_Data& data, const QString& sql) {
    Dataset& people = *data.Qry_PeopleData;
    const QString key = QStringLiteral("ID");
    // The ID is only remembered when a row is current; otherwise the reload ends wherever
    // OpenQuery leaves the cursor.
    const QVariant selected = people.isOpen() && people.currentRow() >= 0 ? people.value(key) : QVariant();
    data.OpenQuery(people, sql);
    if (selected.isValid() && !selected.isNull()) people.locate(key, selected);
}

QString productCodeOf(const Database& db, const QString& productName) {
    // Ordering by Product_ID makes the chosen code the same on every call when several products
    // share a name.
    return firstText(
        db, QStringLiteral("select Product_Code from T_Products where Product=:name order by Product_ID"),
        {{QStringLiteral("name"), productName}});
}

QString branchOf(const Database& db, const QString& people) {
    return firstText(db, QStringLiteral("select Branch from T_People where people=:name order by ID"),
                     {{QStringLiteral("name"), people}});
}

bool salesmanExists(const Database& db, const QString& people) {
    return db.scalar(QStringLiteral("select count(*) from T_People where people=:name"),
                     {{QStringLiteral("name"), people}})
               .toInt() > 0;
}

bool commissionExists(const Database& db, const QString& people, const QString& goodsName) {
    return db.scalar(
                 QStringLiteral("select count(*) from T_PeopleTC where People=:name And GoodsName=:goods"),
                 {{QStringLiteral("name"), people}, {QStringLiteral("goods"), goodsName}})
               .toInt() > 0;
}

Statement commissionList(const QString& nameStart) {
    // No leading "%", so this matches names that begin with the text, unlike the choosers below.
    return {QStringLiteral("select * from T_PeopleTC  where ") +
                Dialect::likeCondition(QStringLiteral("People"), QStringLiteral("name")),
            {{QStringLiteral("name"), Dialect::likePrefix(nameStart)}}};
}

Statement salesmanChoice(const QString& text) {
    // An empty text has no where clause, so rows whose column is null are listed too, which no
    // non-empty text matches.
    if (text.isEmpty()) return {QStringLiteral("select * from T_People"), {}};
    // The leading "%" turns the prefix match into a contains match: "Li" becomes "%" followed by
    // likePrefix("Li").
    return {QStringLiteral("select * from T_People where (") +
                Dialect::likeCondition(QStringLiteral("people"), QStringLiteral("text")) + QLatin1Char(')'),
            {{QStringLiteral("text"), QLatin1Char('%') + Dialect::likePrefix(text)}}};
}

Statement productChoice(const QString& text) {
    if (text.isEmpty()) return {QStringLiteral("select * from T_Products"), {}};
    return {QStringLiteral("select * from T_Products where (") +
                Dialect::likeCondition(QStringLiteral("Product_Code"), QStringLiteral("text")) +
                QLatin1Char(')'),
            {{QStringLiteral("text"), QLatin1Char('%') + Dialect::likePrefix(text)}}};
}

Statement commissionAnalysis(const CountFilter& filter) {
    Statement s;
    QStringList where;
    where << boxCondition(QStringLiteral("people"), filter.people, QStringLiteral("people"), s.params)
          << boxCondition(QStringLiteral("GoodsCode"), filter.goodsCode, QStringLiteral("goods"), s.params)
          << boxCondition(QStringLiteral("BillCode"), filter.billCode, QStringLiteral("bill"), s.params);
    // Whole days: from the first day's midnight up to, not including, the midnight after the last.
    where << QStringLiteral("(BillDate>=:from and BillDate<:to)");
    // For from = to = day D, the bounds are D 00:00 <= BillDate < (D+1) 00:00, so every time on D
    // is counted.
    s.params.insert(QStringLiteral("from"), QDateTime(filter.from, QTime(0, 0)));
    s.params.insert(QStringLiteral("to"), QDateTime(filter.to.addDays(1), QTime(0, 0)));
    // The join inserts "AND" without spaces, which still parses because each condition is
    // parenthesized: ")AND(".
    s.sql = QStringLiteral("select * from S_Count_TC where ") + where.join(QStringLiteral("AND"));
    return s;
}

}  // namespace qv::salesmen
