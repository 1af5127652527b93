/*
 * Offers the captions the batch edit can change, maps a caption to its customer column, and writes
 * one value into many customers inside a single transaction. apply() splits the codes into chunks
 * and sends each chunk as one update with an IN list of named placeholders. It then compares the
 * rows changed with the number of distinct codes in that chunk.
 */
#include "BatchEdit.h"

#include <QSet>

#include "Transaction.h"
#include "WorkbenchQueries.h"

namespace qv::batchedit {

namespace {
constexpr qsizetype kCodesPerStatement = 500;
}  // namespace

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
    Transaction tx(db);
    // The codes go in lists of a bounded size: a few statements rather than one round trip per row.
    for (qsizetype at = 0; at < codes.size(); at += kCodesPerStatement) {
        // The last chunk may be shorter: 1200 codes go out as 500, 500 and 200.
        const QStringList part = codes.mid(at, kCodesPerStatement);
        Params params{{QStringLiteral("content"), value}};
        QStringList names;
        QSet<QString> distinct;
        for (qsizetype i = 0; i < part.size(); ++i) {
            // Zero-padded to three digits, so i = 7 gives :c007; the names restart in every chunk
            // because params is rebuilt each time.
            const QString name = QStringLiteral("c%1").arg(i, 3, 10, QLatin1Char('0'));
            names << QLatin1Char(':') + name;
            params.insert(name, part[i]);
            // Counted without case, so "A1" and "a1" in one chunk count once and one changed row
            // is enough for them.
            distinct.insert(part[i].toLower());
        }
        const int changed = db.execute(QStringLiteral("Update Custom set %1=:content where CustCode in (%2)")
                                           .arg(column, names.join(QLatin1Char(','))),
                                       params);
        // Throwing here skips tx.commit(), so earlier chunks are not committed either.
        if (changed < distinct.size())
            throw DbError(QStringLiteral("要修改的客户已不存在，可能已被其他操作员删除。"));
    }
    tx.commit();
}

}  // namespace qv::batchedit
