#include "SalesSummary.h"

#include <QDateTime>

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

QString fillStatement(const SalesSummaryKind& kind) {
    const QString group = QLatin1String(kind.groupColumn);
    const QString price = kind.sumsPrice ? QStringLiteral(",saleprice") : QString();
    const QString priceSum = kind.sumsPrice ? QStringLiteral(", sum(saleprice)") : QString();
    // Quantities are summed with their fractions: the work tables keep them.
    return QStringLiteral(
               "insert into %1(%2,number%3,salemoney) select %2, sum(number)%4, sum(salemoney) "
               "from S_saleDetail where saledate>=:from and saledate<:to group by %2")
        .arg(QLatin1String(kind.table), group, price, priceSum);
}

bool isLockTimeout(const DbError& e) {
    const QString& code = e.nativeCode();
    // SQLite: SQLITE_BUSY and its extended codes; PostgreSQL: lock_not_available.
    return code == QLatin1String("5") || code == QLatin1String("517") || code == QLatin1String("261") ||
           code == QLatin1String("55P03");
}

}  // namespace

SalesSummaryQuery salesSummaryQuery(const SalesSummaryKind& kind, const SalesSummaryFilter& filter) {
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
    // One group per row: the group column orders the rows completely, also when read in pages.
    q.sql += QStringLiteral(" order by ") + QLatin1String(kind.groupColumn);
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
    const SalesSummaryQuery shown = salesSummaryQuery(kind_, filter);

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
        db_.execute(fillStatement(kind_), period);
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
