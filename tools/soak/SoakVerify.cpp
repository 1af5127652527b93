/*
 * Compares what the workstation processes logged with what the database holds. readLogs turns
 * every worker-*.log into lists of committed and refused bills, plus counts of operation kinds,
 * starts and error lines. verifyRun opens its own connection and looks up each logged bill by its
 * number and token. It then scans the simulator's bills for ones no log reports and finally runs
 * the database check. Each problem found is printed and counted, and the count decides the exit
 * status.
 */
#include "SoakVerify.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QSqlQuery>
#include <QTextStream>

#include "DatabaseCheck.h"
#include "DbError.h"

namespace qv::soak {

namespace {

// Every line of the report goes through this one stdout stream; Qt::endl flushes it after each
// line.
QTextStream& out() {
    static QTextStream s(stdout);
    return s;
}

// One bill line of a log. The token is the value stored in T_sale.Note. Refused bills keep custId
// and lines at zero.
struct LoggedBill {
    QString number, token;
    qint64 custId = 0;
    int lines = 0;
    int worker = 0;
};

// The kind maps count the second word of every committed or refused line. `workers` counts the log
// files that could be opened, and `starts` counts the started lines across all of them.
struct Logs {
    QList<LoggedBill> committed, refused;
    QMap<QString, int> committedKinds, refusedKinds;
    int starts = 0, errors = 0, workers = 0;
};

Logs readLogs(const QString& dir) {
    Logs logs;
    // Files come in name order; a file that cannot be opened is skipped and not counted as a
    // workstation.
    const QStringList files = QDir(dir).entryList({QStringLiteral("worker-*.log")}, QDir::Files, QDir::Name);
    for (const QString& name : files) {
        QFile f(QDir(dir).filePath(name));
        if (!f.open(QIODevice::ReadOnly)) continue;
        ++logs.workers;
        // mid(7) drops "worker-" and the text up to the first dot is the number: "worker-3.log"
        // gives 3.
        const int worker = name.mid(7).section(QLatin1Char('.'), 0, 0).toInt();
        while (!f.atEnd()) {
            const QString line = QString::fromUtf8(f.readLine()).trimmed();
            // Words are split on single spaces. value() gives an empty string for a missing word,
            // so short lines simply match nothing.
            const QStringList w = line.split(QLatin1Char(' '));
            if (w.value(0) == QLatin1String("started")) {
                ++logs.starts;
            } else if (w.value(0) == QLatin1String("error")) {
                ++logs.errors;
            } else if (w.value(0) == QLatin1String("committed")) {
                ++logs.committedKinds[w.value(1)];
                // "committed bill NUMBER TOKEN CUSTID LINES" needs six words; a refused bill needs
                // only its number and token.
                if (w.value(1) == QLatin1String("bill") && w.size() >= 6)
                    logs.committed << LoggedBill{w[2], w[3], w[4].toLongLong(), w[5].toInt(), worker};
            } else if (w.value(0) == QLatin1String("refused")) {
                ++logs.refusedKinds[w.value(1)];
                if (w.value(1) == QLatin1String("bill") && w.size() >= 4)
                    logs.refused << LoggedBill{w[2], w[3], 0, 0, worker};
            }
        }
    }
    return logs;
}

// Formats counts in key order, for example "addcust 12, bill 30".
QString kinds(const QMap<QString, int>& m) {
    QStringList parts;
    for (auto it = m.begin(); it != m.end(); ++it)
        parts << QStringLiteral("%1 %2").arg(it.key()).arg(it.value());
    return parts.join(QStringLiteral(", "));
}

}  // namespace

int verifyRun(const Options& o) {
    const Logs logs = readLogs(o.logDir);
    // Without any log the run fails before the database is opened.
    if (logs.workers == 0) {
        out() << "no workstation logs in " << o.logDir << Qt::endl;
        return 1;
    }
    Database db(QStringLiteral("qv_soak_verify"));
    QString error;
    if (!db.open(o.settings(), &error)) {
        out() << "cannot open the database: " << error << Qt::endl;
        return 1;
    }

    qint64 findings = 0;
    auto finding = [&](const QString& text) {
        ++findings;
        out() << "  FAULT " << text << Qt::endl;
    };
    try {
        int present = 0, goneWithCustomer = 0;
        QSet<QString> loggedTokens;
        for (const LoggedBill& b : logs.committed) {
            loggedTokens.insert(b.token);
            // Number and token together identify a bill. A count of 1 is checked for its line
            // count, 0 means the bill is lost unless its customer no longer exists, and more than
            // 1 is a duplicate.
            const Params key{{QStringLiteral("b"), b.number}, {QStringLiteral("t"), b.token}};
            const int stored =
                db.scalar(QStringLiteral("select count(*) from T_sale where BillCode=:b and Note=:t"), key)
                    .toInt();
            if (stored == 1) {
                ++present;
                // Lines are counted by bill number alone.
                const int lines =
                    db.scalar(QStringLiteral("select count(*) from T_SaleDetail where BillCode=:b"),
                              {{QStringLiteral("b"), b.number}})
                        .toInt();
                if (lines != b.lines)
                    finding(QStringLiteral("bill %1 (%2, workstation %3) has %4 lines, saved with %5")
                                .arg(b.number, b.token)
                                .arg(b.worker)
                                .arg(lines)
                                .arg(b.lines));
            } else if (stored == 0) {
                const bool customerThere =
                    db.scalar(QStringLiteral("select count(*) from custom where CustID=:id"),
                              {{QStringLiteral("id"), b.custId}})
                        .toInt() > 0;
                if (customerThere)
                    finding(QStringLiteral("bill %1 (%2, workstation %3) logged committed is lost")
                                .arg(b.number, b.token)
                                .arg(b.worker));
                else
                    ++goneWithCustomer;
            } else {
                finding(QStringLiteral("bill %1 (%2) is stored %3 times").arg(b.number, b.token).arg(stored));
            }
        }
        int refusedStored = 0;
        // A number refused and later given to the same bill again (the bill that held it was deleted
        // meanwhile) is checked as the committed bill it became.
        QSet<QString> committedPairs;
        for (const LoggedBill& b : logs.committed)
            committedPairs.insert(b.number + QLatin1Char(' ') + b.token);
        for (const LoggedBill& b : logs.refused) {
            if (committedPairs.contains(b.number + QLatin1Char(' ') + b.token)) continue;
            const Params key{{QStringLiteral("b"), b.number}, {QStringLiteral("t"), b.token}};
            if (db.scalar(QStringLiteral("select count(*) from T_sale where BillCode=:b and Note=:t"), key)
                    .toInt() > 0) {
                ++refusedStored;
                finding(QStringLiteral("bill %1 (%2, workstation %3) logged refused is stored")
                            .arg(b.number, b.token)
                            .arg(b.worker));
            }
        }
        // Bills of the simulator that no log reports: committed by a workstation killed before its line.
        int unlogged = 0;
        QSqlQuery q = db.exec(
            QStringLiteral("select Note, count(*) from T_sale where Note like 'W%G%B%' group by Note"));
        while (q.next()) {
            if (q.value(1).toInt() > 1)
                finding(QStringLiteral("bill %1 is stored %2 times")
                            .arg(q.value(0).toString())
                            .arg(q.value(1).toInt()));
            if (!loggedTokens.contains(q.value(0).toString())) ++unlogged;
        }
        // Releases the scan's result before the check runs its own statements.
        q.finish();
        // Each started line beyond the first in a file is a restart. For example, 4 files with 6
        // started lines give 2 restarts, so up to 2 unlogged bills pass.
        const int restarts = logs.starts - logs.workers;
        if (unlogged > restarts)
            finding(QStringLiteral("%1 bills stored without a log line, but only %2 restarts")
                        .arg(unlogged)
                        .arg(restarts));

        out() << "logs: " << logs.workers << " workstations, " << logs.starts << " starts (" << restarts
              << " restarts)" << Qt::endl;
        out() << "committed: " << kinds(logs.committedKinds) << Qt::endl;
        out() << "refused:   " << kinds(logs.refusedKinds) << Qt::endl;
        out() << "statement errors outside an operation: " << logs.errors << Qt::endl;
        out() << "bills: " << logs.committed.size() << " logged committed, " << present << " present, "
              << goneWithCustomer << " removed with their customer, " << logs.refused.size() << " refused ("
              << refusedStored << " stored), " << unlogged
              << " committed by a killed workstation before its log line" << Qt::endl;

        admin::DatabaseCheck check(db);
        const qint64 violations =
            check.run([&](const admin::Violation& v) { out() << "  CHECK " << v.line() << Qt::endl; });
        out() << "database check: " << violations << " violations" << Qt::endl;
        // Violations of the database check count as findings too.
        findings += violations;
    } catch (const DbError& e) {
        // A failing statement ends verification with 1, whatever has been found so far.
        out() << "verification failed: " << e.text() << Qt::endl;
        return 1;
    }
    out() << (findings == 0 ? "verify: ok" : "verify: FAILED") << Qt::endl;
    return findings == 0 ? 0 : 1;
}

}  // namespace qv::soak
