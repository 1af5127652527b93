// The combined customer search and the batch edit on a large database: 200 000 demo customers, all
// owned by one operator, so that the operator's own condition (the search's state right after it is
// shown) matches every row. Builds the database the first time (kept for later runs), then measures in
// a fresh process, with the main window and the workbench on an offscreen screen and every measured
// step including the repaint it causes:
//   - a search for a selective piece of a company name, until its first rows and the count show,
//   - the operator-only search matching every customer,
//   - a batch edit of 1 000 selected customers, until its message shows (after the commit),
//   - for comparison, the list re-read when the batch edit closes.
//
//   bench_custsearch [--customers N] [--sqlite FILE] [--pg "host=H port=P user=U"] [--no-sqlite] [--rebuild]
//
// Without --pg the server comes from QUORVAN_TEST_PG when it is set; the PostgreSQL database is named
// qv_bench_custsearch_N and kept. The SQLite file defaults to quorvan-bench/custsearch-N.db in the temp
// folder.

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextStream>
#include <cstdio>
#include <functional>

#include "Clock.h"
#include "Context.h"
#include "CustomerSearchCommands.h"
#include "DBGrid.h"
#include "DatabaseInit.h"
#include "DemoData.h"
#include "Frm_Custom.h"
#include "Frm_Data.h"
#include "Frm_Main.h"
#include "LoginState.h"
#include "Prompter.h"
#include "RecordCommands.h"
#include "Shell.h"
#include "WorkbenchCommands.h"

using namespace qv;

namespace {

QTextStream& out() {
    static QTextStream s(stdout);
    return s;
}

const char* kPasswordVar = "QV_BENCH_PASSWORD";
const QString kOwner = QStringLiteral("Admin");

// Message boxes would wait for a hand: they are printed, and the time the last one came is kept.
class PrintingPrompter : public Prompter {
public:
    QMessageBox::StandardButton message(const QString& text, const QString& caption, QMessageBox::Icon,
                                        QMessageBox::StandardButtons, QWidget*) override {
        out() << "  message [" << caption << "] " << text << Qt::endl;
        if (clock) shownAt = clock->nsecsElapsed() / 1e9;
        last = text;
        return QMessageBox::Ok;
    }
    QString saveFileName(const QString&, const QString&, const QString&, QWidget*) override { return {}; }
    QString openFileName(const QString&, const QString&, const QString&, QWidget*) override { return {}; }
    QString directory(const QString&, const QString&, QWidget*) override { return {}; }
    QElapsedTimer* clock = nullptr;
    double shownAt = -1;
    QString last;
};

// Lets the window finish what the step caused: layouts, the repaint of the grids.
void settle() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

void line(const QString& what, double seconds, double target, const QString& note) {
    out() << QStringLiteral("  %1 %2 ms   target < %3 ms  %4   %5\n")
                 .arg(what, -34)
                 .arg(seconds * 1000, 8, 'f', 1)
                 .arg(target * 1000, 0, 'f', 0)
                 .arg(seconds < target ? QStringLiteral("ok") : QStringLiteral("MISSED"), -6)
                 .arg(note);
    out().flush();
}

template <class T>
T* find(QObject& o, const char* name) {
    return o.findChild<T*>(QLatin1String(name));
}

// --- the measuring half ---------------------------------------------------------------------------

int measure(const ConnectionSettings& s) {
    QTemporaryDir home;
    Frm_Data data(home.path());
    QString error;
    if (!data.connectWith(s, &error)) {
        out() << "cannot open: " << error << Qt::endl;
        return 1;
    }
    PrintingPrompter prompter;
    DesktopShell shell;
    Clock clock;
    // The dialogs are worked by the step that opens them.
    std::function<void(QDialog&)> drive;
    Context ctx(data, prompter, shell, clock, home.path(), [&drive](QDialog& d) {
        d.show();
        settle();
        if (drive) drive(d);
        d.hide();
        return 0;
    });
    LoginState login;
    ctx.login = &login;
    Frm_Main main(ctx);
    main.resize(1280, 900);
    LoginState::Rights all;
    all.fill(true);
    login.set(kOwner, 0, all);
    main.show();
    settle();
    installWorkbenchCommands(ctx, main);
    installRecordCommands(ctx, main);
    installCustomerSearchCommands(ctx, main);
    main.action(Frm_Main::kWorkbench)->trigger();
    settle();
    auto* w = main.findChild<Frm_Custom*>();
    if (!w) {
        out() << "  the workbench did not open" << Qt::endl;
        return 1;
    }
    Dataset& customers = *data.Qry_Cust;
    QLabel* status = main.statusPanel(2);
    QElapsedTimer t;
    int failures = 0;

    // A piece of a company name from the middle of the list.
    const QString company =
        data.db()
            .scalar(QStringLiteral(
                "select Company from custom where CustID >= (select max(CustID) / 2 from custom) "
                "order by CustID limit 1"))
            .toString();
    const QString piece = company.mid(std::max(0, int(company.size()) / 2 - 2), 4);

    drive = [&](QDialog& d) {
        auto* name = find<QLineEdit>(d, "Edit_custname");
        auto* search = find<QPushButton>(d, "Btn_Search");
        name->setText(piece);
        t.start();
        search->click();
        settle();
        line(QStringLiteral("search, company piece"), t.nsecsElapsed() / 1e9, 0.5,
             QStringLiteral("\"%1\": %2").arg(piece, status->text()));
        name->clear();
        t.restart();
        search->click();
        settle();
        line(QStringLiteral("search, operator only (every row)"), t.nsecsElapsed() / 1e9, 0.5,
             QStringLiteral("%1: %2").arg(kOwner, status->text()));
        find<QPushButton>(d, "Btn_Quit")->click();
    };
    main.runCommand(QStringLiteral("SearchCust"));

    // A batch edit of 1 000 rows selected in the list (a range further down, as a shift-click makes it).
    const int first = std::min(5000, std::max(0, customers.recordCount() - 1000));
    QList<int> rows;
    for (int r = first; r < first + 1000; ++r) rows << r;
    auto* grid = main.findChild<DBGrid*>(QStringLiteral("Grid_Cust"));
    customers.setCurrentRow(first + 999);  // the list holds the rows to select
    customers.setCurrentRow(first);
    grid->selectRows(rows);
    settle();
    const QString city = QStringLiteral("测试城%1").arg(QDateTime::currentMSecsSinceEpoch() % 100000);
    prompter.clock = &t;
    drive = [&](QDialog& d) {
        auto* field = find<QComboBox>(d, "Combo_Field");
        const int i = field->findText(QStringLiteral("城市"));
        field->setCurrentIndex(i);
        emit field->activated(i);
        find<QComboBox>(d, "Combo_content")->setEditText(city);
        auto* label = find<QLabel>(d, "Lbl");
        t.start();
        find<QPushButton>(d, "Btn_OK")->click();
        const double shown = prompter.shownAt;
        line(QStringLiteral("batch edit, 1000 selected rows"), shown, 1.0,
             QStringLiteral("%1; %2").arg(label->text(), prompter.last));
        if (prompter.last != QStringLiteral("批量修改成功!")) ++failures;
        t.restart();
    };
    main.runCommand(QStringLiteral("BatchEdit"));
    settle();
    out() << QStringLiteral("  %1 %2 ms   (for comparison: the list re-read on close)\n")
                 .arg(QStringLiteral("closing the batch edit"), -34)
                 .arg(t.nsecsElapsed() / 1e6, 8, 'f', 1);
    const int changed = data.db()
                            .scalar(QStringLiteral("select count(*) from custom where City=:c"),
                                    {{QStringLiteral("c"), city}})
                            .toInt();
    out() << "  rows changed: " << changed << ", current row " << customers.currentRow() << Qt::endl;
    if (changed != 1000 || customers.currentRow() != first) ++failures;
    main.hide();
    return failures;
}

// --- building -------------------------------------------------------------------------------------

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
        o.customersOnly = true;  // the search and the batch edit read and write customers only
        o.progress = [](const QString& note) { out() << "  " << note << Qt::endl; };
        admin::generateDemo(db, o);
        db.execute(QStringLiteral("update custom set F_User=:u"), {{QStringLiteral("u"), kOwner}});
        if (db.isSqlite())
            db.exec(QStringLiteral("pragma wal_checkpoint(truncate)"));
        else
            db.exec(QStringLiteral("analyze"));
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
    out().flush();
    return true;
}

bool measureInChild(const ConnectionSettings& s) {
    QProcess p;
    const QStringList args = {
        QStringLiteral("--measure"),
        s.driver == Driver::Postgres ? QStringLiteral("postgres") : QStringLiteral("sqlite"), s.server,
        s.database, s.user};
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kPasswordVar), s.password);  // kept off the command line
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(QCoreApplication::applicationFilePath(), args);
    if (!p.waitForFinished(-1)) return false;
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

bool run(const ConnectionSettings& s, int customers, bool rebuild) {
    const int have = rebuild ? -1 : customersIn(s);
    if (have < customers && !build(s, customers)) return false;
    if (have >= customers) out() << "  using the existing database (" << have << " customers)" << Qt::endl;
    return measureInChild(s);
}

}  // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();

    if (args.value(0) == QLatin1String("--measure") && args.size() == 5) {
        ConnectionSettings s;
        s.driver = ConnectionSettings::driverFromName(args[1]);
        s.server = args[2];
        s.database = args[3];
        s.user = args[4];
        s.password = qEnvironmentVariable(kPasswordVar);
        return measure(s);
    }

    int customers = 200000;
    QString pg = qEnvironmentVariable("QUORVAN_TEST_PG");
    QString file;
    bool sqlite = true, rebuild = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--customers") && i + 1 < args.size()) {
            customers = args[++i].toInt();
        } else if (a == QLatin1String("--sqlite") && i + 1 < args.size()) {
            file = args[++i];
        } else if (a == QLatin1String("--pg") && i + 1 < args.size()) {
            pg = args[++i];
        } else if (a == QLatin1String("--no-sqlite")) {
            sqlite = false;
        } else if (a == QLatin1String("--rebuild")) {
            rebuild = true;
        } else {
            fprintf(stderr,
                    "usage: bench_custsearch [--customers N] [--sqlite FILE] [--pg \"host=H port=P user=U\"] "
                    "[--no-sqlite] [--rebuild]\n");
            return 2;
        }
    }
    if (customers < 2000) {
        fprintf(stderr, "bench_custsearch: --customers needs at least 2000\n");
        return 2;
    }

    bool ok = true;
    if (sqlite) {
        if (file.isEmpty()) {
            const QDir dir(QDir::temp().filePath(QStringLiteral("quorvan-bench")));
            QDir().mkpath(dir.path());
            file = dir.filePath(QStringLiteral("custsearch-%1.db").arg(customers));
        }
        ConnectionSettings s;
        s.database = QFileInfo(file).absoluteFilePath();
        out() << "SQLite, " << s.database << Qt::endl;
        ok = run(s, customers, rebuild) && ok;
    }
    if (!pg.isEmpty()) {
        const ConnectionSettings s =
            ConnectionSettings::fromKeywords(pg, QStringLiteral("qv_bench_custsearch_%1").arg(customers));
        out() << "PostgreSQL, database " << s.database << " on " << s.server << Qt::endl;
        ok = run(s, customers, rebuild) && ok;
    }
    return ok ? 0 : 1;
}
