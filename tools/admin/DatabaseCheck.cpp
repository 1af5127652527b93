#include "DatabaseCheck.h"

#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>

#include "CategoryCodes.h"
#include "Database.h"
#include "Money.h"
#include "SaleCommission.h"
#include "SchemaModel.h"

namespace qv::admin {

QString Violation::line() const {
    return (row.isEmpty() ? table : table + QLatin1Char(' ') + row) + QStringLiteral(": ") + text;
}

namespace {

// Longest text shown of a value; a longer one is cut and ends in "…".
constexpr qsizetype kShownLength = 60;

// A value as a violation shows it: text in double quotes, with line breaks, tabs, quotes and
// backslashes escaped so that one violation stays one line; null as null.
QString shown(const QVariant& v) {
    if (v.isNull()) return QStringLiteral("null");
    QString s = v.toString();
    bool cut = false;
    if (s.size() > kShownLength) {
        qsizetype n = kShownLength;
        if (s.at(n - 1).isHighSurrogate()) --n;
        s.truncate(n);
        cut = true;
    }
    QString out;
    out.reserve(s.size() + 2);
    out += QLatin1Char('"');
    for (QChar c : std::as_const(s)) {
        switch (c.unicode()) {
            case '"':
                out += QStringLiteral("\\\"");
                break;
            case '\\':
                out += QStringLiteral("\\\\");
                break;
            case '\n':
                out += QStringLiteral("\\n");
                break;
            case '\r':
                out += QStringLiteral("\\r");
                break;
            case '\t':
                out += QStringLiteral("\\t");
                break;
            default:
                out += c;
        }
    }
    if (cut) out += QChar(0x2026);
    out += QLatin1Char('"');
    return out;
}

// A table of the schema; every name asked for here is one of its tables.
const schema::Table& table(const char* name) {
    const schema::Table* t = schema::findTable(QLatin1String(name));
    Q_ASSERT(t);
    return *t;
}

// The column that names a row of `t`: its key, or its first column for the work tables that have none.
QString rowColumn(const schema::Table& t) {
    const schema::Column* key = t.identity();
    return key ? key->name : t.columns.first().name;
}

// A row as a violation names it: "CustID=17", or "company=\"…\"" by a column that is no key.
QString rowName(const schema::Table& t, const QVariant& value) {
    const schema::Column* key = t.identity();
    return rowColumn(t) + QLatin1Char('=') + (key ? value.toString() : shown(value));
}

// A quantity or discount as the bill editor reads it: a value that is no number counts as 0.
double numberOf(const QVariant& v) {
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? d : 0.0;
}

QString number(double d) { return QString::number(d, 'g', QLocale::FloatingPointShortest); }

// Runs `sql` read forward only (Database::stream) and calls `row` for each row.
template <typename Row>
void eachRow(const Database& db, const QString& sql, const Params& params, Row&& row) {
    QSqlQuery q = db.stream(sql, params);
    while (q.next()) row(q);
    // The rows may have ended on an error (a lost connection) rather than at their end.
    if (q.lastError().isValid()) throw db.statementError(q.lastError(), sql);
}

}  // namespace

void DatabaseCheck::found(const QString& tableName, const QString& row, const QString& text) {
    ++count_;
    if (report_) report_(Violation{tableName, row, text});
}

qint64 DatabaseCheck::run(const Report& report) {
    report_ = report;
    count_ = 0;
    db_.exec(db_.dialect().beginSnapshotStatement());
    try {
        customerRows();
        billLines();
        uniqueCodes();
        categoryCodes();
        mainContacts();
        lineAmounts();
        operatorRights();
        textWidths();
    } catch (...) {
        try {
            db_.exec(QStringLiteral("ROLLBACK"));
        } catch (const DbError&) {
        }
        throw;
    }
    db_.exec(QStringLiteral("COMMIT"));
    return count_;
}

void DatabaseCheck::customerRows() {
    // The rows that belong to a customer, and the column that holds his code.
    static const char* const kOwned[][2] = {{"contact", "CustCode"},    {"T_Schedule", "CustCode"},
                                            {"T_price", "custcode"},    {"T_visit", "custcode"},
                                            {"T_feedback", "custcode"}, {"T_trackcust", "custcode"},
                                            {"T_bargain", "custcode"},  {"T_sale", "CustCode"}};
    for (const auto& [name, column] : kOwned) {
        const schema::Table& t = table(name);
        const QString key = rowColumn(t), code = QLatin1String(column);
        eachRow(db_,
                QStringLiteral("select r.%1, r.%2 from %3 r where not exists "
                               "(select 1 from custom c where c.CustCode = r.%2) order by r.%1")
                    .arg(key, code, t.name),
                {}, [&](const QSqlQuery& q) {
                    found(t.name, rowName(t, q.value(0)),
                          QStringLiteral("%1 %2 names no customer").arg(code, shown(q.value(1))));
                });
    }
}

void DatabaseCheck::billLines() {
    const schema::Table& lines = table("T_SaleDetail");
    eachRow(db_,
            QStringLiteral("select d.SaleDetailID, d.BillCode from T_SaleDetail d where not exists "
                           "(select 1 from T_sale s where s.BillCode = d.BillCode) order by d.SaleDetailID"),
            {}, [&](const QSqlQuery& q) {
                found(lines.name, rowName(lines, q.value(0)),
                      QStringLiteral("BillCode %1 names no bill").arg(shown(q.value(1))));
            });
    // A line carries the customer code of its bill (compared as the database compares codes).
    eachRow(
        db_,
        QStringLiteral("select d.SaleDetailID, d.Custcode, s.CustCode, s.BillCode from T_SaleDetail d "
                       "join T_sale s on s.BillCode = d.BillCode where not exists "
                       "(select 1 from T_sale b where b.BillCode = d.BillCode and b.CustCode = d.Custcode) "
                       "order by d.SaleDetailID, s.ID"),
        {}, [&](const QSqlQuery& q) {
            found(lines.name, rowName(lines, q.value(0)),
                  QStringLiteral("Custcode %1 is not the customer code %2 of its bill %3")
                      .arg(shown(q.value(1)), shown(q.value(2)), shown(q.value(3))));
        });
}

void DatabaseCheck::uniqueCodes() {
    // Every unique index of the schema, its columns or expressions grouped as the index compares them
    // (the columns' collation: without case; an expression such as lower(trim(name)) as it is written).
    // The rows of each group held more than once come together, in key order.
    for (const schema::Index& index : schema::indexes()) {
        if (!index.unique) continue;
        const schema::Table* t = schema::findTable(index.table);
        if (!t) continue;
        const QString key = rowColumn(*t);
        QStringList own, grouped, groups, joins, order;
        for (int i = 0; i < index.columns.size(); ++i) {
            const QString& e = index.columns.at(i);
            const QString k = QStringLiteral("qv_k%1").arg(i);
            own << e;
            grouped << e + QStringLiteral(" as ") + k;
            groups << e;
            // The table's own column on the left: on SQLite its collation decides the comparison.
            joins << e + QStringLiteral(" = d.") + k;
            order << QStringLiteral("d.") + k;
        }
        const int n = int(index.columns.size());
        const QString sql =
            QStringLiteral(
                "select %1, %2, %3 from %4 join (select %5 from %4 group by %6 having count(*) > 1) d "
                "on %7 order by %3, %1")
                .arg(key, own.join(QStringLiteral(", ")), order.join(QStringLiteral(", ")), t->name,
                     grouped.join(QStringLiteral(", ")), groups.join(QStringLiteral(", ")),
                     joins.join(QStringLiteral(" and ")));
        // One violation per group: the value of its first row, and every row that holds it.
        QStringList current, rows;
        QString value;
        auto flush = [&] {
            if (rows.isEmpty()) return;
            const QString what = n == 1
                                     ? index.columns.first()
                                     : QStringLiteral("(%1)").arg(index.columns.join(QStringLiteral(", ")));
            found(t->name, rows.join(QStringLiteral(", ")),
                  QStringLiteral("%1 %2 is held by %3 rows").arg(what, value).arg(rows.size()));
            rows.clear();
        };
        eachRow(db_, sql, {}, [&](const QSqlQuery& q) {
            QStringList group;
            for (int i = 0; i < n; ++i) group << q.value(1 + n + i).toString();
            if (group != current) {
                flush();
                current = group;
                QStringList values;
                for (int i = 0; i < n; ++i) values << shown(q.value(1 + i));
                value =
                    n == 1 ? values.first() : QStringLiteral("(%1)").arg(values.join(QStringLiteral(", ")));
            }
            rows << rowName(*t, q.value(0));
        });
        flush();
    }
}

void DatabaseCheck::categoryCodes() {
    namespace cc = categorycodes;
    const Dialect& d = db_.dialect();
    const QString length = d.len(QStringLiteral("c.Code"));
    for (const char* name : {"Dict_Cust_Category", "Dict_Product_Category"}) {
        const schema::Table& t = table(name);
        // Whether the parent exists is asked only for codes longer than one level (PostgreSQL refuses a
        // negative length of substr, and a case takes its branches in order).
        const QString sql =
            QStringLiteral(
                "select c.ID, c.Code, case when %1 <= 2 then 1 when exists (select 1 from %2 p "
                "where p.Code = substr(c.Code, 1, %1 - 2)) then 1 else 0 end from %2 c order by c.ID")
                .arg(length, t.name);
        eachRow(db_, sql, {}, [&](const QSqlQuery& q) {
            const QString code = q.value(1).toString();
            const QString row = rowName(t, q.value(0));
            if (!cc::isDigits(code) || code.size() % 2 != 0)
                found(t.name, row,
                      QStringLiteral("Code %1 is not two digits per level").arg(shown(q.value(1))));
            else if (code.size() > cc::kMaxCodeLength)
                found(t.name, row,
                      QStringLiteral("Code %1 has more than %2 levels")
                          .arg(shown(code))
                          .arg(cc::kMaxCodeLength / 2));
            else if (q.value(2).toInt() == 0)
                found(t.name, row,
                      QStringLiteral("Code %1 has no parent %2").arg(shown(code), shown(cc::parentOf(code))));
        });
    }
}

void DatabaseCheck::mainContacts() {
    const schema::Table& customers = table("custom");
    const Dialect& d = db_.dialect();
    // The customer's contacts are found by his code; contact names repeat too often for their index.
    const QString sql =
        QStringLiteral(
            "select c.CustID, c.MainContact, c.CustCode from custom c where %1 > 0 and not exists "
            "(select 1 from contact k where k.CustCode = c.CustCode and k.Main = 1 and "
            "%2 = c.MainContact) order by c.CustID")
            .arg(d.len(QStringLiteral("c.MainContact")), d.unindexed(QStringLiteral("k.Name")));
    eachRow(db_, sql, {}, [&](const QSqlQuery& q) {
        found(customers.name, rowName(customers, q.value(0)),
              QStringLiteral("MainContact %1 is not a main contact of customer %2")
                  .arg(shown(q.value(1)), shown(q.value(2))));
    });
}

void DatabaseCheck::lineAmounts() {
    // Every line, one at a time: the amount is computed here exactly as the bill editor computes it
    // when it saves the bill.
    const schema::Table& lines = table("T_SaleDetail");
    eachRow(db_,
            QStringLiteral("select SaleDetailID, SalePrice, Number, DisCount, SaleMoney from T_SaleDetail "
                           "order by SaleDetailID"),
            {}, [&](const QSqlQuery& q) {
                const Money price = Money::fromVariant(q.value(1));
                const double quantity = numberOf(q.value(2)), discount = numberOf(q.value(3));
                const Money expected = salecalc::lineAmount(price, quantity, discount);
                const QVariant stored = q.value(4);
                if (!stored.isNull() && Money::fromVariant(stored) == expected) return;
                found(
                    lines.name, rowName(lines, q.value(0)),
                    QStringLiteral("SaleMoney %1 is not SalePrice × Number × DisCount %2 × %3 × %4 = %5")
                        .arg(stored.isNull() ? QStringLiteral("null") : Money::fromVariant(stored).toString(),
                             price.toString(), number(quantity), number(discount), expected.toString()));
            });
}

void DatabaseCheck::operatorRights() {
    const qint64 catalogue = db_.scalar(QStringLiteral("select count(*) from T_System")).toLongLong();
    if (catalogue != kRights)
        found(QStringLiteral("T_System"), QString(),
              QStringLiteral("the catalogue holds %1 rights, not %2").arg(catalogue).arg(kRights));
    // Each operator's rights rows, and how many different rights of the catalogue they hold.
    const schema::Table& operators = table("admin");
    eachRow(
        db_,
        QStringLiteral(
            "select a.UserID, a.UserName, count(distinct u.ID), count(distinct s.Code) from admin a "
            "left join T_UserAuthority u on u.UserName = a.UserName "
            "left join T_System s on s.Code = u.Code group by a.UserID, a.UserName "
            "having count(distinct u.ID) <> :rows or count(distinct s.Code) <> :rights "
            "order by a.UserID"),
        {{QStringLiteral("rows"), kRights}, {QStringLiteral("rights"), kRights}}, [&](const QSqlQuery& q) {
            const QString who = shown(q.value(1));
            const qint64 rows = q.value(2).toLongLong(), held = q.value(3).toLongLong();
            found(
                operators.name, rowName(operators, q.value(0)),
                rows != kRights
                    ? QStringLiteral("operator %1 has %2 rights rows, not %3").arg(who).arg(rows).arg(kRights)
                    : QStringLiteral("the %1 rights rows of operator %2 hold %3 different "
                                     "rights of the catalogue, not %4")
                          .arg(rows)
                          .arg(who)
                          .arg(held)
                          .arg(kRights));
        });
}

void DatabaseCheck::textWidths() {
    // The widths are the schema's: the server's catalogue knows none on SQLite.
    const Dialect& d = db_.dialect();
    for (const schema::Table& t : schema::tables()) {
        QList<const schema::Column*> texts;
        for (const schema::Column& c : t.columns)
            if (c.type == schema::ColumnType::Text) texts << &c;
        if (texts.isEmpty()) continue;
        QStringList lengths, over;
        Params widths;
        for (int i = 0; i < texts.size(); ++i) {
            const QString len = d.len(texts.at(i)->name);
            lengths << len;
            over << QStringLiteral("%1 > :w%2").arg(len).arg(i);
            widths.insert(QStringLiteral("w%1").arg(i), texts.at(i)->width);
        }
        const QString key = rowColumn(t);
        const QString sql =
            QStringLiteral("select %1, %2 from %3 where %4 order by %1")
                .arg(key, lengths.join(QStringLiteral(", ")), t.name, over.join(QStringLiteral(" or ")));
        eachRow(db_, sql, widths, [&](const QSqlQuery& q) {
            for (int i = 0; i < texts.size(); ++i) {
                const QVariant len = q.value(1 + i);
                if (len.isNull() || len.toLongLong() <= texts.at(i)->width) continue;
                found(t.name, rowName(t, q.value(0)),
                      QStringLiteral("%1 holds %2 characters, more than %3")
                          .arg(texts.at(i)->name)
                          .arg(len.toLongLong())
                          .arg(texts.at(i)->width));
            }
        });
    }
}

}  // namespace qv::admin
