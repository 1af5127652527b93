// The customer tools on a large database: 200 000 demo customers with their contacts and related rows.
// Builds the database the first time (kept for later runs; the same one bench_workbench uses), then
// measures, with the windows on an offscreen screen and every step including the repaint it causes:
//   - the statistics window opening (its first chart) and each of the other four charts,
//   - the e-mail export of the whole customer list,
//   - each duplicate finder's search, until its first rows and its count show.
//
//   bench_custtools [--customers N] [--sqlite FILE] [--pg "host=H port=P user=U"] [--no-sqlite] [--rebuild]
//   bench_custtools --screenshot PNG --sqlite FILE     (the statistics window, to look at)
//
// Without --pg the server comes from QUORVAN_TEST_PG when it is set.

#include <QApplication>
#include <QChart>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QPieSeries>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTextStream>
#include <cstdio>
#include <ctime>

#include "AddressExport.h"
#include "AddressExportDialog.h"
#include "Clock.h"
#include "Context.h"
#include "DatabaseInit.h"
#include "DemoData.h"
#include "Frm_Data.h"
#include "Frm_Repeat.h"
#include "Frm_Statistic.h"
#include "LoginState.h"
#include "Prompter.h"
#include "Shell.h"
#include "WorkbenchQueries.h"

using namespace qv;

namespace {

QTextStream& out() {
    static QTextStream s(stdout);
    return s;
}

// Message boxes would wait for a hand: they are printed instead.
class PrintingPrompter : public Prompter {
public:
    QMessageBox::StandardButton message(const QString& text, const QString& caption, QMessageBox::Icon,
                                        QMessageBox::StandardButtons, QWidget*) override {
        out() << "  message [" << caption << "] " << text << Qt::endl;
        ++count;
        return QMessageBox::Ok;
    }
    QString saveFileName(const QString&, const QString&, const QString&, QWidget*) override { return {}; }
    QString openFileName(const QString&, const QString&, const QString&, QWidget*) override { return {}; }
    QString directory(const QString&, const QString&, QWidget*) override { return {}; }
    int count = 0;
};

// The exported file is not handed to a text editor.
class QuietShell : public Shell {
public:
    bool open(const QString&) override { return true; }
    bool start(const QString&, const QStringList&) override { return true; }
};

void settle() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

// Wall-clock time and the processor time of this process: on a machine shared with other work the
// first waits for the processor, the second does not.
struct Stopwatch {
    QElapsedTimer wall;
    double cpu0 = 0;
    static double cpuNow() {
        timespec ts{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
        return double(ts.tv_sec) + ts.tv_nsec / 1e9;
    }
    void restart() {
        wall.start();
        cpu0 = cpuNow();
    }
    double seconds() const { return wall.nsecsElapsed() / 1e9; }
    double cpu() const { return cpuNow() - cpu0; }
};

void line(const QString& what, const Stopwatch& t, double target, const QString& note) {
    const double seconds = t.seconds();
    out() << QStringLiteral("  %1 %2 ms (cpu %3 ms)   target < %4 ms  %5   %6\n")
                 .arg(what, -30)
                 .arg(seconds * 1000, 8, 'f', 1)
                 .arg(t.cpu() * 1000, 7, 'f', 1)
                 .arg(target * 1000, 0, 'f', 0)
                 .arg(seconds < target ? QStringLiteral("ok") : QStringLiteral("MISSED"), -6)
                 .arg(note);
    out().flush();
}

int slices(const Frm_Statistic& w) {
    const auto series = w.chart()->series();
    auto* pie = series.isEmpty() ? nullptr : qobject_cast<QPieSeries*>(series.first());
    return pie ? pie->count() : 0;
}

struct Session {
    QTemporaryDir home;
    Frm_Data data{home.path()};
    PrintingPrompter prompter;
    QuietShell shell;
    Clock clock;
    Context ctx{data, prompter, shell, clock, home.path(), [](QDialog&) { return 0; }};
    LoginState login;

    bool open(const ConnectionSettings& s) {
        QString error;
        if (!data.connectWith(s, &error)) {
            out() << "cannot open: " << error << Qt::endl;
            return false;
        }
        ctx.login = &login;
        LoginState::Rights all;
        all.fill(true);
        login.set(QStringLiteral("Admin"), 0, all);
        QDir(home.path()).mkpath(QStringLiteral("Export"));
        return true;
    }
};

int measure(const ConnectionSettings& s) {
    Session session;
    if (!session.open(s)) return 1;
    Context& ctx = session.ctx;
    Stopwatch t;

    // Statistics: opening draws the first chart; then each of the others.
    t.restart();
    Frm_Statistic stat(ctx);
    stat.resize(900, 600);
    stat.show();
    settle();
    line(QStringLiteral("chart 客户类型 (opening)"), t, 0.5, QStringLiteral("%1 slices").arg(slices(stat)));
    const char* radios[] = {"RB_CustFrom", "RB_Province", "RB_Country", "RB_User"};
    for (const char* name : radios) {
        auto* rb = stat.findChild<QRadioButton*>(QLatin1String(name));
        t.restart();
        rb->click();
        settle();
        line(QStringLiteral("chart ") + rb->text(), t, 0.5, QStringLiteral("%1 slices").arg(slices(stat)));
    }
    stat.hide();

    // The e-mail export of every customer, as the workbench lists them.
    const workbench::Statement list = workbench::customerList(workbench::Viewer::of(&session.login));
    session.data.OpenQuery(*session.data.Qry_Cust, list.sql, list.params);
    AddressExportDialog exporter(ctx, AddressExportKind::email());
    exporter.show();
    settle();
    t.restart();
    exporter.start();
    settle();
    QFile written(exporter.writtenFile());
    line(QStringLiteral("e-mail export"), t, 3.0,
         QStringLiteral("%1 customers, %2 bytes")
             .arg(session.data.Qry_Cust->recordCount())
             .arg(written.size()));
    exporter.hide();

    // The duplicate finders.
    for (const RepeatKind* kind : {&RepeatKind::customers(), &RepeatKind::contacts()}) {
        Frm_Repeat finder(ctx, *kind);
        finder.resize(600, 500);
        finder.show();
        settle();
        t.restart();
        finder.findChild<QPushButton*>(QStringLiteral("Btn_Find"))->click();
        settle();
        line(QStringLiteral("duplicates: ") + QLatin1String(kind->objectName), t, 1.0,
             finder.findChild<QLabel*>(QStringLiteral("StatusBar1"))->text());
        finder.hide();
    }
    if (session.prompter.count > 0)
        out() << "  (" << session.prompter.count << " messages were shown)" << Qt::endl;
    return session.prompter.count > 0 ? 1 : 0;
}

// A picture of the statistics window on an existing database, chart by customer type.
int screenshot(const ConnectionSettings& s, const QString& png, const QString& radio) {
    Session session;
    if (!session.open(s)) return 1;
    Frm_Statistic stat(session.ctx);
    stat.resize(900, 600);
    stat.show();
    if (!radio.isEmpty())
        if (auto* rb = stat.findChild<QRadioButton*>(radio)) rb->click();
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 500) settle();
    const bool ok = stat.grab().save(png);
    out() << (ok ? "saved " : "could not save ") << png << Qt::endl;
    return ok && session.prompter.count == 0 ? 0 : 1;
}

int customersIn(const ConnectionSettings& s) {
    if (s.driver == Driver::Sqlite && !QFileInfo::exists(s.database)) return -1;
    Database db(QStringLiteral("qv_bench_probe"));
    if (!db.open(s)) return -1;
    try {
        return db.scalar(QStringLiteral("select count(*) from custom")).toInt();
    } catch (const DbError&) {
        return -1;
    }
}

bool build(const ConnectionSettings& s, int customers) {
    QElapsedTimer t;
    t.start();
    try {
        admin::initDatabase(s, true);
        Database db(QStringLiteral("qv_bench_build"));
        QString error;
        if (!db.open(s, &error)) {
            out() << "  cannot open: " << error << Qt::endl;
            return false;
        }
        admin::DemoOptions o;
        o.customers = customers;
        o.progress = [](const QString& note) { out() << "  " << note << Qt::endl; };
        admin::generateDemo(db, o);
        // A server's freshly loaded tables are vacuumed, as they would long since be on a database in use
        // (autovacuum): without the visibility map the planner cannot count a column's groups from its
        // index alone.
        if (db.isSqlite())
            db.exec(QStringLiteral("pragma wal_checkpoint(truncate)"));
        else
            db.exec(QStringLiteral("vacuum analyze"));
        out() << QStringLiteral("  built %1 customers in %2 s\n")
                     .arg(customers)
                     .arg(t.elapsed() / 1000.0, 0, 'f', 1);
    } catch (const admin::AdminError& e) {
        out() << "  building failed: " << e.message() << Qt::endl;
        return false;
    } catch (const DbError& e) {
        out() << "  building failed: " << e.text() << Qt::endl;
        return false;
    }
    return true;
}

bool run(const ConnectionSettings& s, int customers, bool rebuild) {
    const int have = rebuild ? -1 : customersIn(s);
    if (have < customers && !build(s, customers)) return false;
    if (have >= customers) out() << "  using the existing database (" << have << " customers)" << Qt::endl;
    return measure(s) == 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();

    int customers = 200000;
    QString pg = qEnvironmentVariable("QUORVAN_TEST_PG");
    QString file, shot, radio;
    bool sqlite = true, rebuild = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--customers") && i + 1 < args.size()) {
            customers = args[++i].toInt();
        } else if (a == QLatin1String("--sqlite") && i + 1 < args.size()) {
            file = args[++i];
        } else if (a == QLatin1String("--pg") && i + 1 < args.size()) {
            pg = args[++i];
        } else if (a == QLatin1String("--screenshot") && i + 1 < args.size()) {
            shot = args[++i];
        } else if (a == QLatin1String("--option") && i + 1 < args.size()) {
            radio = args[++i];
        } else if (a == QLatin1String("--no-sqlite")) {
            sqlite = false;
        } else if (a == QLatin1String("--rebuild")) {
            rebuild = true;
        } else {
            fprintf(stderr,
                    "usage: bench_custtools [--customers N] [--sqlite FILE] [--pg \"host=H port=P user=U\"] "
                    "[--no-sqlite] [--rebuild]\n       bench_custtools --screenshot PNG --sqlite FILE "
                    "[--option RB_...]\n");
            return 2;
        }
    }
    if (!shot.isEmpty()) {
        ConnectionSettings s;
        s.database = QFileInfo(file).absoluteFilePath();
        return screenshot(s, shot, radio);
    }

    bool ok = true;
    if (sqlite) {
        if (file.isEmpty()) {
            const QDir dir(QDir::temp().filePath(QStringLiteral("quorvan-bench")));
            QDir().mkpath(dir.path());
            file = dir.filePath(QStringLiteral("workbench-%1.db").arg(customers));
        }
        ConnectionSettings s;
        s.database = QFileInfo(file).absoluteFilePath();
        out() << "SQLite, " << s.database << Qt::endl;
        ok = run(s, customers, rebuild) && ok;
    }
    if (!pg.isEmpty()) {
        const ConnectionSettings s =
            ConnectionSettings::fromKeywords(pg, QStringLiteral("qv_bench_workbench_%1").arg(customers));
        out() << "PostgreSQL, database " << s.database << " on " << s.server << Qt::endl;
        ok = run(s, customers, rebuild) && ok;
    }
    return ok ? 0 : 1;
}
