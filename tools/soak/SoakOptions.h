#pragma once
#include <QString>
#include <QStringList>

#include "Database.h"

namespace qv::soak {

// The command line of one simulator process: the parent, a workstation or the verifier.
struct Options {
    int workstations = 4;
    int seconds = 60;
    quint64 seed = 1;
    int worker = 0;       // 1..workstations in a workstation process, 0 in the parent
    qint64 untilMs = 0;   // a workstation stops at this time (milliseconds since the epoch)
    bool init = false;    // the parent creates the database first
    bool verify = false;  // check the logs against the database instead of running
    QString sqlite;       // the SQLite database file, or empty
    QString pg;           // libpq keywords of the PostgreSQL server, or empty
    QString pgDatabase = QStringLiteral("qv_soak");
    QString logDir = QStringLiteral("soak-logs");

    ConnectionSettings settings() const;
    // The arguments that give a workstation process the same server, log folder and seed.
    QStringList serverArguments() const;
};

// The operator a workstation logs in as, and his password.
inline QString operatorName(int worker) { return QStringLiteral("soak%1").arg(worker); }
inline QString operatorPassword() { return QStringLiteral("soak-pw"); }
// Odd workstations are ordinary operators, even ones administrators with every right.
inline bool isOrdinary(int worker) { return worker % 2 == 1; }

QString logPath(const QString& dir, int worker);
QString pidPath(const QString& dir, int worker);

}  // namespace qv::soak
