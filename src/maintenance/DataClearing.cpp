/*
 * Runs the data-clearing steps configured in Dict_ClearData. offeredSteps lists the Action of
 * every flagged row by ID; run reads the same query again, looks up each chosen action's SQL,
 * splits it into statements and executes them all inside one transaction that is committed after
 * the last one. An action no longer offered throws DbError before the commit.
 */
#include "DataClearing.h"

#include <QHash>
#include <QSqlQuery>

#include "Database.h"
#include "Transaction.h"

namespace qv {

namespace {
// Both methods use this query, so run only executes what could be offered.
const QString kOffered =
    QStringLiteral("select Action, SQL from Dict_ClearData where F_Flag='1' order by ID");
}

QStringList DataClearing::offeredSteps() const {
    QStringList out;
    QSqlQuery q = db_.exec(kOffered);
    while (q.next()) out << q.value(0).toString();
    return out;
}

void DataClearing::run(const QStringList& actions) {
    // An empty choice opens no transaction.
    if (actions.isEmpty()) return;
    // The first row of each Action by lowest ID; a row that is not offered never runs, even when an
    // offered row shows the same text.
    QHash<QString, QString> batchOf;
    {
        QSqlQuery q = db_.exec(kOffered);
        while (q.next()) {
            const QString action = q.value(0).toString();
            // Rows sharing an Action keep the first SQL, the one with the lowest ID.
            if (!batchOf.contains(action)) batchOf.insert(action, q.value(1).toString());
        }
    }
    Transaction t(db_);
    for (const QString& action : actions) {
        const auto it = batchOf.constFind(action);
        // Statements of earlier actions have already run in the uncommitted transaction when this
        // throws.
        if (it == batchOf.cend()) throw DbError(QStringLiteral("数据初始化的步骤“%1”已不存在").arg(action));
        for (const QString& stmt : statements(*it)) db_.exec(stmt);
    }
    t.commit();
}

// Splits a batch at ";" and at lines holding only "go", dropping "--" comments to the end of their
// line. Text in single quotes, double quotes or square brackets is copied whole, so a separator
// inside does not split; an unclosed one runs to the end. Example: "delete from a; --
// x\ngo\ndelete from [b;c]" gives "delete from a" and "delete from [b;c]".
QStringList DataClearing::statements(const QString& batch) {
    QStringList out;
    QString current;
    auto flush = [&] {
        if (!current.trimmed().isEmpty()) out << current.trimmed();
        current.clear();
    };
    const int n = int(batch.size());
    int i = 0;
    bool lineStart = true;
    while (i < n) {
        const QChar c = batch.at(i);
        // A line of its own holding only "go" ends a batch, as the old server's tools had it.
        if (lineStart) {
            // The whole line from here is tested, so "go" with blanks around it also counts.
            int e = batch.indexOf(QLatin1Char('\n'), i);
            if (e < 0) e = n;
            if (batch.mid(i, e - i).trimmed().compare(QLatin1String("go"), Qt::CaseInsensitive) == 0) {
                flush();
                i = e;
                continue;
            }
        }
        // Only the character after a newline starts a line for the "go" test.
        lineStart = c == QLatin1Char('\n');
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('[')) {
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            int e = batch.indexOf(close, i + 1);
            e = e < 0 ? n : e + 1;
            current += batch.mid(i, e - i);
            i = e;
            continue;
        }
        // The comment's newline is kept, so a "go" on the next line is still seen.
        if (c == QLatin1Char('-') && i + 1 < n && batch.at(i + 1) == QLatin1Char('-')) {
            int e = batch.indexOf(QLatin1Char('\n'), i);
            i = e < 0 ? n : e;
            continue;
        }
        // Empty statements, as from ";;", are dropped by flush.
        if (c == QLatin1Char(';')) {
            flush();
            ++i;
            continue;
        }
        current += c;
        ++i;
    }
    flush();
    return out;
}

}  // namespace qv
