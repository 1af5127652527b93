/*
 * Runs the backup and restore commands of the admin tool. Each command makes the file path
 * absolute, says which database it works on, times the work and hands it to backup::DatabaseBackup
 * or backup::DatabaseRestore. Their progress lines are passed on, indented, to `out`. A DbError
 * becomes a message on `err` and ExitFailed; success prints the total rows and tables and returns
 * ExitOk.
 */
#include "BackupCommands.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include "AdminCommand.h"
#include "DatabaseBackup.h"
#include "DatabaseRestore.h"

namespace qv::admin {

namespace {

// Elapsed milliseconds as seconds with one decimal, e.g. 12340 ms gives "12.3".
QString seconds(const QElapsedTimer& t) { return QString::number(double(t.elapsed()) / 1000.0, 'f', 1); }

// Sums the rows of every table; an empty set of counts gives 0.
qint64 total(const backup::RowCounts& counts) {
    qint64 n = 0;
    for (qint64 c : counts) n += c;
    return n;
}

// PostgreSQL names the server, or "the default server" when none is set. A relative SQLite file is
// resolved against baseDir, e.g. "data/q.db" under "/srv" shows as "/srv/data/q.db".
QString target(const ConnectionSettings& s) {
    if (s.driver == Driver::Postgres)
        return QStringLiteral("PostgreSQL database %1 on %2")
            .arg(s.database, s.server.isEmpty() ? QStringLiteral("the default server") : s.server);
    const QString db = s.database.trimmed();
    return QStringLiteral("SQLite database %1")
        .arg(QFileInfo(db).isRelative() ? QDir(s.baseDir).absoluteFilePath(db) : db);
}

}  // namespace

int runBackup(const ConnectionSettings& settings, const QString& file, QTextStream& out, QTextStream& err) {
    const QString path = QFileInfo(file).absoluteFilePath();
    out << "backing up the " << target(settings) << " to " << path << Qt::endl;
    QElapsedTimer t;
    t.start();
    try {
        backup::DatabaseBackup b(settings);
        // The lambda holds `out` by reference, which is sound only because `b` does not outlive
        // this call.
        b.setProgress([&out](const QString& line) { out << "  " << line << Qt::endl; });
        const backup::RowCounts counts = b.write(path);
        out << "wrote " << total(counts) << " rows of " << counts.size() << " tables to " << path << " in "
            << seconds(t) << " s" << Qt::endl;
        return ExitOk;
    } catch (const DbError& e) {
        err << "quorvan-admin: the backup failed (" << path << " was left as it was): " << e.text()
            << Qt::endl;
        return ExitFailed;
    }
}

int runRestore(const ConnectionSettings& settings, const QString& file, bool force, QTextStream& out,
               QTextStream& err) {
    const QString path = QFileInfo(file).absoluteFilePath();
    out << "restoring the " << target(settings) << " from " << path << Qt::endl;
    QElapsedTimer t;
    t.start();
    try {
        backup::DatabaseRestore r(settings);
        // Without --force, an existing target stops the command before any progress is reported or
        // the backup file is read.
        if (!force && r.targetExists()) {
            err << "quorvan-admin: the " << target(settings)
                << " already exists (use --force to replace it with the backup)" << Qt::endl;
            return ExitFailed;
        }
        r.setProgress([&out](const QString& line) { out << "  " << line << Qt::endl; });
        // `force` is passed on as well, so the restore itself may replace the existing database.
        const backup::RowCounts counts = r.restore(path, force);
        out << "restored " << total(counts) << " rows of " << counts.size()
            << " tables (every count checked against the backup) in " << seconds(t) << " s" << Qt::endl;
        return ExitOk;
    } catch (const DbError& e) {
        err << "quorvan-admin: the restore failed, the database was left as it was: " << e.text() << Qt::endl;
        return ExitFailed;
    }
}

}  // namespace qv::admin
