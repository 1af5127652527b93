#include "CustomerSearch.h"

#include <QDateTime>
#include <QStringList>

#include "Dialect.h"

namespace qv::customersearch {

namespace {

// Collects the conditions with their values, each with a placeholder of its own.
class Conditions {
public:
    explicit Conditions(const Dialect& dialect) : dialect_(dialect) {}

    // The column holds the text anywhere.
    void contains(const QString& column, const QString& typed) {
        if (typed.isEmpty()) return;
        const QString param = column.toLower();
        add(dialect_.containsCondition(column, param), param, QLatin1Char('%') + Dialect::likePrefix(typed));
    }
    // The column begins with the text (a category code and its sub-categories).
    void startsWith(const QString& column, const QString& typed) {
        if (typed.isEmpty()) return;
        const QString param = column.toLower();
        add(Dialect::likeCondition(column, param), param, Dialect::likePrefix(typed));
    }
    void equals(const QString& column, const QString& value) {
        if (value.isEmpty()) return;
        const QString param = column.toLower();
        add(column + QStringLiteral("=:") + param, param, value);
    }
    void compare(const QString& column, const char* op, const QString& param, const QDateTime& value) {
        add(QStringLiteral("%1%2:%3").arg(column, QLatin1String(op), param), param, value);
    }

    bool isEmpty() const { return parts_.isEmpty(); }
    workbench::Statement statement() const {
        // No ORDER BY of its own: the list reads a table's rows in key order, CustID for customers, and
        // counts them without sorting them first.
        return {QStringLiteral("select * from custom where (%1)").arg(parts_.join(QStringLiteral(") and ("))),
                params_};
    }

private:
    void add(const QString& condition, const QString& param, const QVariant& value) {
        parts_ << condition;
        params_.insert(param, value);
    }
    const Dialect& dialect_;
    QStringList parts_;
    Params params_;
};

}  // namespace

std::optional<workbench::Statement> statement(const Dialect& dialect, const Criteria& c) {
    Conditions w(dialect);
    w.startsWith(QStringLiteral("Category"), c.category);
    w.contains(QStringLiteral("Company"), c.company);
    w.contains(QStringLiteral("Address"), c.address);
    w.contains(QStringLiteral("PostCode"), c.postCode);
    w.contains(QStringLiteral("CustType"), c.custType);
    w.contains(QStringLiteral("Country"), c.country);
    w.contains(QStringLiteral("Province"), c.province);
    w.contains(QStringLiteral("CustFrom"), c.custFrom);
    w.contains(QStringLiteral("City"), c.city);
    w.contains(QStringLiteral("Introduce"), c.introduce);
    w.contains(QStringLiteral("Tel"), c.tel);
    w.contains(QStringLiteral("Fax"), c.fax);
    w.contains(QStringLiteral("Url"), c.url);
    w.contains(QStringLiteral("Email"), c.email);
    // Whole days: AddDate carries the time the customer was added, so the to-date's day ends where
    // the next one begins.
    if (c.from.isValid())
        w.compare(QStringLiteral("Adddate"), ">=", QStringLiteral("fromdate"),
                  QDateTime(c.from, QTime(0, 0)));
    if (c.to.isValid())
        w.compare(QStringLiteral("Adddate"), "<", QStringLiteral("todate"),
                  QDateTime(c.to.addDays(1), QTime(0, 0)));
    w.equals(QStringLiteral("F_User"), c.user);
    w.contains(QStringLiteral("Income"), c.income);
    w.contains(QStringLiteral("MainContact"), c.mainContact);
    if (w.isEmpty()) return std::nullopt;
    return w.statement();
}

}  // namespace qv::customersearch
