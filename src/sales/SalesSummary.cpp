#include "SalesSummary.h"

#include <QDateTime>
#include <QSqlDriver>
#include <QSqlField>

#include "Dataset.h"
#include "DbError.h"
#include "Dialect.h"
#include "Transaction.h"

namespace qv {

const SalesSummaryKind& productSummaryKind() {
    static const SalesSummaryKind k{
        .className = "Frm_Saleanalyse",
        .title = "按商品 名称汇总",
        .groupCaption = "产品销售分析条件",
        .tabCaption = "按商品名称汇总",
        .gridKey = "tempsum_n",
        .table = "T_Tempsum_name",
        .groupColumn = "Product_Code",
        .shownFrom = "V_Tempsum_name",
        .sumsPrice = true,
        .fullMenu = true,
    };
    return k;
}

const SalesSummaryKind& customerSummaryKind() {
    static const SalesSummaryKind k{
        .className = "Frm_Count_cust",
        .title = "按客户名称汇总",
        .groupCaption = "产品销售分析条件",
        .tabCaption = "按客户名称汇总",
        .gridKey = "tempsum_c",
        .table = "T_Temp_CustCount",
        .groupColumn = "company",
        .shownFrom = "T_Temp_CustCount",
        .sumsPrice = false,
        .fullMenu = true,
    };
    return k;
}

const SalesSummaryKind& salesmanSummaryKind() {
    static const SalesSummaryKind k{
        .className = "Frm_Count_people",
        .title = "按业务员汇总",
        .groupCaption = "商品销售分析条件",
        .tabCaption = "按业务员汇总",
        .gridKey = "temp_people",
        .table = "T_Temp_peopleCount",
        .groupColumn = "people",
        .shownFrom = "T_Temp_peopleCount",
        .sumsPrice = false,
        .fullMenu = false,
    };
    return k;
}

namespace {

// A part of a text: the operator's % and _ stay wildcards, "!" is the escape character.
QString likeContains(const QString& typed) { return QLatin1Char('%') + Dialect::likePrefix(typed); }

QString insertColumns(const SalesSummaryKind& kind) {
    return QStringLiteral("insert into %1(%2,number%3,salemoney) ")
        .arg(QLatin1String(kind.table), QLatin1String(kind.groupColumn),
             kind.sumsPrice ? QStringLiteral(",saleprice") : QString());
}

// The period's lines grouped by the kind's column; `from` and `to` are placeholders or values.
QString groupedSelect(const SalesSummaryKind& kind, const QString& from, const QString& to) {
    // Quantities are summed with their fractions: the work tables keep them.
    return QStringLiteral(
               "select %1, sum(number) as number%2, sum(salemoney) as salemoney from S_saleDetail "
               "where saledate>=%3 and saledate<%4 group by %1")
        .arg(QLatin1String(kind.groupColumn),
             kind.sumsPrice ? QStringLiteral(", sum(saleprice) as saleprice") : QString(), from, to);
}

// A value as the connection's driver writes it into a statement: PostgreSQL's driver sends bound values
// exactly so, and a statement that creates a table cannot be prepared with placeholders.
QString literal(const Database& db, const QVariant& value) {
    QSqlField field(QStringLiteral("v"), QMetaType(QMetaType::QString));
    field.setValue(db.dialect().bindValue(value));
    return db.handle().driver()->formatValue(field);
}

// Fills the emptied work table with the period's groups. PostgreSQL plans an insert's select without
// parallel workers, but a new table's select with them: the groups go into a table of the transaction
// first, then into the work table.
void fill(Database& db, const SalesSummaryKind& kind, const Params& period) {
    if (db.isSqlite()) {
        db.execute(insertColumns(kind) + groupedSelect(kind, QStringLiteral(":from"), QStringLiteral(":to")),
                   period);
        return;
    }
    db.execute(QStringLiteral("create temp table qv_summary_run on commit drop as ") +
               groupedSelect(kind, literal(db, period.value(QStringLiteral("from"))),
                             literal(db, period.value(QStringLiteral("to")))));
    db.execute(insertColumns(kind) + QStringLiteral("select * from qv_summary_run"));
}

bool isLockTimeout(const DbError& e) {
    const QString& code = e.nativeCode();
    // SQLite: SQLITE_BUSY and its extended codes; PostgreSQL: lock_not_available.
    return code == QLatin1String("5") || code == QLatin1String("517") || code == QLatin1String("261") ||
           code == QLatin1String("55P03");
}

}  // namespace

SalesSummaryQuery salesSummaryQuery(const SalesSummaryKind& kind, const SalesSummaryFilter& filter,
                                    bool sqlite) {
    SalesSummaryQuery q;
    QStringList where;
    if (kind.sumsPrice) {
        if (!filter.name.isEmpty()) {
            where << Dialect::likeCondition(QStringLiteral("Product"), QStringLiteral("name"));
            q.params.insert(QStringLiteral("name"), likeContains(filter.name));
        }
        if (!filter.code.isEmpty()) {
            where << Dialect::likeCondition(QStringLiteral("Product_Code"), QStringLiteral("code"));
            q.params.insert(QStringLiteral("code"), likeContains(filter.code));
        }
    } else if (!filter.name.trimmed().isEmpty()) {
        // Only blanks count as no name; a name is compared exactly as typed.
        where << QLatin1String(kind.groupColumn) + QStringLiteral("=:name");
        q.params.insert(QStringLiteral("name"), filter.name);
    }
    q.sql = QStringLiteral("select * from ") + QLatin1String(kind.shownFrom);
    if (!where.isEmpty()) q.sql += QStringLiteral(" where ") + where.join(QStringLiteral(" and "));
    // One group per row: the group column orders the rows completely, also when they are read in pages.
    // PostgreSQL compares its case-insensitive text by lower-casing both sides; the bytes order the
    // groups just as completely, many times faster.
    const QString group = QLatin1String(kind.groupColumn);
    q.sql += QStringLiteral(" order by ") +
             (sqlite ? group : QStringLiteral("cast(%1 as text) collate \"C\"").arg(group));
    return q;
}

QString SalesSummaryRun::busyMessage() { return QStringLiteral("其他工作站正在进行销售汇总，请稍后再试。"); }

void SalesSummaryRun::lockTable() {
    const QString table = QLatin1String(kind_.table);
    if (db_.isSqlite()) return;  // the immediate transaction already holds the database for writing
    db_.exec(QStringLiteral("select set_config('lock_timeout', :t, true)"),
             {{QStringLiteral("t"), QStringLiteral("%1ms").arg(lockTimeoutMs_)}});
    // EXCLUSIVE: plain reads go on, a second run (and any write) waits until this one ends.
    if (!withoutLock_) db_.exec(QStringLiteral("lock table %1 in exclusive mode").arg(table));
}

void SalesSummaryRun::run(QDate from, QDate to, const SalesSummaryFilter& filter, Dataset& result) {
    result.close();
    const Params period{{QStringLiteral("from"), QDateTime(from, QTime(0, 0))},
                        {QStringLiteral("to"), QDateTime(to.addDays(1), QTime(0, 0))}};
    const SalesSummaryQuery shown = salesSummaryQuery(kind_, filter, db_.isSqlite());

    // SQLite waits for the database's write lock as long as the busy timeout says.
    int busyBefore = -1;
    if (db_.isSqlite()) {
        busyBefore = db_.scalar(QStringLiteral("pragma busy_timeout")).toInt();
        db_.exec(QStringLiteral("pragma busy_timeout = %1").arg(lockTimeoutMs_));
    }
    struct RestoreBusy {
        Database& db;
        int ms;
        ~RestoreBusy() {
            if (ms < 0) return;
            try {
                db.exec(QStringLiteral("pragma busy_timeout = %1").arg(ms));
            } catch (const DbError&) {
            }
        }
    } restore{db_, busyBefore};

    const auto body = [&] {
        db_.execute(QStringLiteral("delete from ") + QLatin1String(kind_.table));
        fill(db_, kind_, period);
        if (afterFill_) afterFill_();
        result.setSql(shown.sql);
        result.setParams(shown.params);
        result.open();
        result.fetchAll();  // every row (and so every footer total) before the table is let go
    };
    try {
        if (withoutLock_ && db_.isSqlite()) {
            body();  // each statement on its own, as a run without any hold on the table would do
            return;
        }
        Transaction tx(db_);
        lockTable();
        body();
        tx.commit();
    } catch (const DbError& e) {
        result.close();
        if (isLockTimeout(e)) throw DbError(busyMessage() + QLatin1Char('\n') + e.text(), e.statement());
        throw;
    }
}

}  // namespace qv
