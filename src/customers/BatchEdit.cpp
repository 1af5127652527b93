#include "BatchEdit.h"

#include <QSqlError>
#include <QSqlQuery>

#include "Transaction.h"
#include "WorkbenchQueries.h"

namespace qv::batchedit {

const QStringList& fields() {
    static const QStringList captions{
        QStringLiteral("客户分类"), QStringLiteral("操作员"), QStringLiteral("客户类型"),
        QStringLiteral("国家"),     QStringLiteral("省份"),   QStringLiteral("城市"),
        QStringLiteral("客户来源"),
    };
    return captions;
}

QString columnOf(Database& db, const QString& caption) {
    return workbench::searchColumn(db, workbench::Target::Customer, caption);
}

void apply(Database& db, const QString& column, const QString& value, const QStringList& codes) {
    const QString sql = QStringLiteral("Update Custom set %1=:content where CustCode=:code").arg(column);
    Transaction tx(db);
    // One prepared statement for every row of the batch.
    QSqlQuery q(db.handle());
    if (!q.prepare(sql)) throw DbError(q.lastError(), sql);
    for (const QString& code : codes) {
        db.bind(q, {{QStringLiteral("content"), value}, {QStringLiteral("code"), code}});
        if (!q.exec()) throw DbError(q.lastError(), sql);
        if (q.numRowsAffected() == 0)
            throw DbError(QStringLiteral("客户“%1”已不存在，可能已被其他操作员删除。").arg(code));
    }
    tx.commit();
}

}  // namespace qv::batchedit
