// The workstation simulator: N workstation processes on one database, each logged in as its own
// operator, running a seeded random mix of customer, contact and bill writes through the program's own
// classes and logging every outcome; and the verifier that checks the logs against the database.
//
//   quorvan-soak [--init] --workstations N --seconds S --seed K (--sqlite FILE | --pg "host=… port=…")
//                [--pg-database NAME] [--log-dir DIR]
//   quorvan-soak --verify --log-dir DIR (--sqlite FILE | --pg "…")
//
// The parent starts the workstations (itself with --worker I) and starts again, with the same number,
// any that was killed before the time was up; each writes its process id to DIR/worker-I.pid so that a
// script can kill it (crash-soak.sh beside this file).

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTextStream>
#include <memory>
#include <vector>

#include "DatabaseInit.h"
#include "DbError.h"
#include "SoakVerify.h"
#include "SoakWorker.h"

namespace qv::soak {

// PostgreSQL keywords win whenever --pg was given; otherwise the SQLite file name is made absolute
// against the current directory, so every process is given the same full path.
ConnectionSettings Options::settings() const {
    if (!pg.isEmpty()) return ConnectionSettings::fromKeywords(pg, pgDatabase);
    ConnectionSettings s;
    s.driver = Driver::Sqlite;
    s.database = QFileInfo(sqlite).absoluteFilePath();
    return s;
}

// These are the arguments each workstation process inherits so that it reaches the same database,
// log directory and seed. Exactly one of --pg or --sqlite is passed, matching the check in parse.
QStringList Options::serverArguments() const {
    QStringList a{QStringLiteral("--log-dir"), logDir, QStringLiteral("--seed"), QString::number(seed)};
    if (!pg.isEmpty())
        a << QStringLiteral("--pg") << pg << QStringLiteral("--pg-database") << pgDatabase;
    else
        a << QStringLiteral("--sqlite") << QFileInfo(sqlite).absoluteFilePath();
    return a;
}

// Workstations are numbered from 1. A restarted workstation keeps its number, so it appends to the
// same worker-I.log.
QString logPath(const QString& dir, int worker) {
    return QDir(dir).filePath(QStringLiteral("worker-%1.log").arg(worker));
}
QString pidPath(const QString& dir, int worker) {
    return QDir(dir).filePath(QStringLiteral("worker-%1.pid").arg(worker));
}

namespace {

// One stdout stream, created on first use, is shared by all output. Each message ends with
// Qt::endl, which flushes it so lines appear promptly.
QTextStream& out() {
    static QTextStream s(stdout);
    return s;
}

const char* const kUsage =
    "usage: quorvan-soak [--init] --workstations N --seconds S --seed K (--sqlite FILE | --pg KEYWORDS)\n"
    "                    [--pg-database NAME] [--log-dir DIR]\n"
    "       quorvan-soak --verify [--log-dir DIR] (--sqlite FILE | --pg KEYWORDS) [--pg-database NAME]\n";

// Parsing starts at index 1 to skip the program name. The value lambda consumes the next argument
// by advancing i. For a trailing "--seed" it sets "--seed needs a value", and the check at 126
// catches that before ok is looked at. "--seed abc" leaves ok false and gives "bad number for
// --seed". The check at 126 relies on the caller passing an empty error string.
bool parse(const QStringList& args, Options* o, QString* error) {
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        auto value = [&]() -> QString {
            if (i + 1 >= args.size()) {
                *error = a + QStringLiteral(" needs a value");
                return {};
            }
            return args[++i];
        };
        bool ok = true;
        if (a == QLatin1String("--init"))
            o->init = true;
        else if (a == QLatin1String("--verify"))
            o->verify = true;
        else if (a == QLatin1String("--workstations"))
            o->workstations = value().toInt(&ok);
        else if (a == QLatin1String("--seconds"))
            o->seconds = value().toInt(&ok);
        else if (a == QLatin1String("--seed"))
            o->seed = value().toULongLong(&ok);
        else if (a == QLatin1String("--worker"))
            o->worker = value().toInt(&ok);
        else if (a == QLatin1String("--until"))
            o->untilMs = value().toLongLong(&ok);
        else if (a == QLatin1String("--sqlite"))
            o->sqlite = value();
        else if (a == QLatin1String("--pg"))
            o->pg = value();
        else if (a == QLatin1String("--pg-database"))
            o->pgDatabase = value();
        else if (a == QLatin1String("--log-dir"))
            o->logDir = value();
        else {
            *error = QStringLiteral("unknown option ") + a;
            return false;
        }
        if (!error->isEmpty()) return false;
        if (!ok) {
            *error = QStringLiteral("bad number for ") + a;
            return false;
        }
    }
    // Comparing the two isEmpty results rejects both the case with neither given and the case with
    // both given.
    if (o->sqlite.isEmpty() == o->pg.isEmpty()) {
        *error = QStringLiteral("give either --sqlite FILE or --pg KEYWORDS");
        return false;
    }
    if (o->workstations < 1 || o->seconds < 1) {
        *error = QStringLiteral("--workstations and --seconds must be at least 1");
        return false;
    }
    return true;
}

// Creates the database when asked and the workstations' operators.
bool prepare(const Options& o) {
    // Both initDatabase and addOperators may throw; each exception is reported as one line and
    // turned into false. Opening Database inside the try also closes it before the workstations
    // start.
    try {
        if (o.init) out() << admin::initDatabase(o.settings(), true) << Qt::endl;
        Database db(QStringLiteral("qv_soak_prepare"));
        QString error;
        if (!db.open(o.settings(), &error)) {
            out() << "cannot open the database: " << error << Qt::endl;
            return false;
        }
        addOperators(db, o.workstations);
    } catch (const admin::AdminError& e) {
        out() << e.message() << Qt::endl;
        return false;
    } catch (const DbError& e) {
        out() << e.text() << Qt::endl;
        return false;
    }
    return true;
}

// Only outcome lines are counted; "started" lines are not. A log that does not exist yet, as on a
// first run, counts as 0.
qint64 countLines(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return 0;
    qint64 n = 0;
    while (!f.atEnd()) {
        const QByteArray line = f.readLine();
        if (line.startsWith("committed ") || line.startsWith("refused ")) ++n;
    }
    return n;
}

int runParent(const Options& o) {
    if (!QDir().mkpath(o.logDir)) {
        out() << "cannot create " << o.logDir << Qt::endl;
        return 2;
    }
    if (!prepare(o)) return 2;
    // Logs are appended across runs, so the total before this run is subtracted to report only
    // this run's operations.
    qint64 before = 0;
    for (int i = 1; i <= o.workstations; ++i) before += countLines(logPath(o.logDir, i));

    const qint64 start = QDateTime::currentMSecsSinceEpoch();
    // The end time is passed on as an absolute time in milliseconds. A restarted workstation
    // therefore stops at the same moment as the others instead of getting a fresh S seconds.
    const qint64 until = start + qint64(o.seconds) * 1000;
    const QString program = QCoreApplication::applicationFilePath();
    std::vector<std::unique_ptr<QProcess>> procs;
    auto launch = [&](int worker) {
        auto p = std::make_unique<QProcess>();
        // The workstations' output goes straight to this process's stdout and stderr.
        p->setProcessChannelMode(QProcess::ForwardedChannels);
        p->start(program, QStringList{QStringLiteral("--worker"), QString::number(worker),
                                      QStringLiteral("--workstations"), QString::number(o.workstations),
                                      QStringLiteral("--until"), QString::number(until)} +
                              o.serverArguments());
        return p;
    };
    for (int i = 1; i <= o.workstations; ++i) procs.push_back(launch(i));

    // A restart replaces the process in its slot without changing running, so the loop ends only
    // when every slot is marked done.
    int restarts = 0, failed = 0, running = o.workstations;
    std::vector<bool> done(size_t(o.workstations), false);
    while (running > 0) {
        for (int i = 0; i < o.workstations; ++i) {
            // Each pass waits up to 20 ms on every unfinished workstation in turn. Polling like
            // this notices a finished or killed process without blocking on any single one.
            if (done[size_t(i)] || !procs[size_t(i)]->waitForFinished(20)) continue;
            QProcess& p = *procs[size_t(i)];
            const bool killed = p.exitStatus() == QProcess::CrashExit;
            // A crash is restarted only if more than 200 ms remain. A crash closer to the end
            // simply counts as done and is not counted as failed.
            if (killed && QDateTime::currentMSecsSinceEpoch() < until - 200) {
                ++restarts;
                // The killed process's pid file is removed before the new process starts, so a
                // script does not read the dead process's id; the new process writes its own.
                QFile::remove(pidPath(o.logDir, i + 1));
                procs[size_t(i)] = launch(i + 1);
                continue;
            }
            if (!killed && p.exitCode() != 0) {
                ++failed;
                out() << "workstation " << i + 1 << " ended with exit code " << p.exitCode() << Qt::endl;
            }
            done[size_t(i)] = true;
            --running;
        }
    }
    // For example, 6000 new outcome lines over 60.0 s are reported as 6000 operations at 100.0 per
    // second.
    const double seconds = double(QDateTime::currentMSecsSinceEpoch() - start) / 1000.0;
    qint64 after = 0;
    for (int i = 1; i <= o.workstations; ++i) after += countLines(logPath(o.logDir, i));
    out() << QStringLiteral("%1 workstations, %2 s: %3 operations (%4 per second), %5 restarts after a kill")
                 .arg(o.workstations)
                 .arg(seconds, 0, 'f', 1)
                 .arg(after - before)
                 .arg(double(after - before) / seconds, 0, 'f', 1)
                 .arg(restarts)
          << Qt::endl;
    // The result is 0 when every workstation ended normally, 1 if any workstation exited with a
    // nonzero code, and 2 (returned earlier) when setup failed.
    return failed == 0 ? 0 : 1;
}

}  // namespace
}  // namespace qv::soak

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    qv::soak::Options o;
    QString error;
    if (!qv::soak::parse(app.arguments(), &o, &error)) {
        QTextStream(stderr) << error << "\n" << qv::soak::kUsage;
        return 2;
    }
    // --verify takes precedence. Otherwise a positive --worker marks a child process started by
    // runParent, and anything else runs as the parent.
    if (o.verify) return qv::soak::verifyRun(o);
    if (o.worker > 0) return qv::soak::runWorkstation(o);
    return qv::soak::runParent(o);
}
