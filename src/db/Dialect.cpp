/*
 * Builds the SQL fragments and bound values that differ between SQLite and PostgreSQL. The base
 * class writes the pieces that take one form on both servers: concatenation, identifier quoting,
 * LIKE clauses and patterns, key order with limit, and value conversion. Two private subclasses
 * supply the rest. create() picks the subclass and gives SQLite to any driver but Postgres.
 * keyOrdered() and top() depend on the key lookup the connection sets, since a table's key comes
 * from keyOf().
 */
#include "Dialect.h"

#include <QDate>
#include <QDateTime>
#include <QStringList>

#include "SqlText.h"

namespace qv {

// Uses the standard || operator, which both servers accept. The parentheses keep the result one
// operand, so concat({a, b}) followed by " like :p" reads (a || b) like :p.
QString Dialect::concat(std::initializer_list<QString> parts) const {
    QStringList l(parts);
    return QStringLiteral("(") + l.join(QStringLiteral(" || ")) + QStringLiteral(")");
}

// Doubles each embedded double quote before wrapping, so my"col becomes "my""col".
QString Dialect::quoteIdentifier(const QString& name) const {
    QString n = name;
    n.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

QVariant Dialect::bindValue(const QVariant& v) const {
    switch (v.typeId()) {
        case QMetaType::QDateTime:
            return v.isNull() ? QVariant(QMetaType(QMetaType::QString))
                              : QVariant(v.toDateTime().toString(QLatin1String(kDateTimeFormat)));
        case QMetaType::QDate:
            return v.isNull() ? QVariant(QMetaType(QMetaType::QString))
                              : QVariant(v.toDate().startOfDay().toString(QLatin1String(kDateTimeFormat)));
        case QMetaType::Bool:
            return QVariant(v.toBool() ? 1 : 0);
        case QMetaType::QString: {
            if (v.isNull()) return v;
            const QString s = v.toString();
            // Half of a surrogate pair is left when a box cuts a pasted text at its limit in the middle
            // of a character beyond the basic plane; it encodes as no character at all.
            QString clean;
            // clean is filled only after the first dropped character: left(i) copies everything
            // before it, and later characters are appended. A text with nothing to drop returns
            // the original variant without a copy.
            bool changed = false;
            for (qsizetype i = 0; i < s.size(); ++i) {
                const QChar c = s.at(i);
                const bool pair = c.isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate();
                if (c.isNull() || (c.isSurrogate() && !pair)) {
                    // Take "ab", then a lone high surrogate, then "c". At i = 2 clean becomes "ab"
                    // and the surrogate is skipped; at i = 3 "c" is appended, giving "abc".
                    if (!changed) clean = s.left(i);
                    changed = true;
                    continue;
                }
                if (changed) clean += c;
                if (pair) {
                    ++i;
                    if (changed) clean += s.at(i);
                }
            }
            return changed ? QVariant(clean) : v;
        }
        default:
            return v;
    }
}

// Selects that selectShape does not see as rows of one table come back unchanged. For the rest,
// withKeyOrder gets its key from keyOf, which is empty when no lookup has been set.
QString Dialect::keyOrdered(const QString& select) const {
    const sql::SelectShape shape = sql::selectShape(select);
    if (!shape.rowsOfTable) return select;
    return sql::withKeyOrder(select, shape, keyOf(shape.table));
}

QString Dialect::top(int n, const QString& select) const {
    // top(10, s) gives keyOrdered(s) + " limit 10". The limit comes last, so it cuts the rows
    // after the total order is applied.
    return keyOrdered(select) + QStringLiteral(" limit %1").arg(n);
}

namespace {

class SqliteDialect : public Dialect {
public:
    Driver driver() const override { return Driver::Sqlite; }
    QString len(const QString& e) const override { return QStringLiteral("length(%1)").arg(e); }
    QString unindexed(const QString& column) const override { return QLatin1Char('+') + column; }
    QString month(const QString& e) const override {
        return QStringLiteral("cast(strftime('%m', %1) as integer)").arg(e);
    }
    QString day(const QString& e) const override {
        return QStringLiteral("cast(strftime('%d', %1) as integer)").arg(e);
    }
    QString insertReturning(const QString& insert, const QString&) const override { return insert; }
    bool returnsIdentityInResult() const override { return false; }
    QString beginStatement() const override { return QStringLiteral("BEGIN IMMEDIATE"); }
    // A deferred transaction takes no lock; in WAL mode its first read fixes the state it sees.
    QString beginSnapshotStatement() const override { return QStringLiteral("BEGIN"); }
};

class PostgresDialect : public Dialect {
public:
    Driver driver() const override { return Driver::Postgres; }
    QString len(const QString& e) const override { return QStringLiteral("length(%1)").arg(e); }
    QString unindexed(const QString& column) const override { return column; }
    QString month(const QString& e) const override {
        return QStringLiteral("cast(extract(month from %1) as integer)").arg(e);
    }
    QString day(const QString& e) const override {
        return QStringLiteral("cast(extract(day from %1) as integer)").arg(e);
    }
    QString insertReturning(const QString& insert, const QString& key) const override {
        return insert + QStringLiteral(" returning ") + key;
    }
    bool returnsIdentityInResult() const override { return true; }
    QString beginStatement() const override { return QStringLiteral("BEGIN"); }
    QString beginSnapshotStatement() const override {
        // Repeatable read fixes one snapshot for the whole transaction; READ ONLY makes the server
        // refuse any write inside it.
        return QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
    }
};

}  // namespace

std::unique_ptr<Dialect> Dialect::create(Driver d) {
    if (d == Driver::Postgres) return std::make_unique<PostgresDialect>();
    return std::make_unique<SqliteDialect>();
}

QString Dialect::likeCondition(const QString& column, const QString& param) {
    return column + QStringLiteral(" like :") + param + QStringLiteral(" escape '!'");
}

QString Dialect::containsCondition(const QString& column, const QString& param) const {
    if (isSqlite()) return likeCondition(column, param);
    // containsCondition("Name", "p") gives cast(Name as text) ilike :p escape '!' on PostgreSQL
    // and Name like :p escape '!' on SQLite.
    return QStringLiteral("cast(%1 as text) ilike :%2 escape '!'").arg(column, param);
}

QString Dialect::likePrefix(const QString& typed) {
    QString pattern = typed;
    // Only the escape character is doubled, so typed 50%! becomes 50%!!%. The percent sign stays a
    // wildcard, the doubled ! matches one literal !, and the appended % makes it a prefix.
    pattern.replace(QLatin1Char('!'), QStringLiteral("!!"));
    return pattern + QLatin1Char('%');
}

}  // namespace qv
