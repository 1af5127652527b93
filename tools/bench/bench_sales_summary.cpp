// The sales summaries and the sales search over a million sold lines in 100 000 customer groups.
// Builds the database the first time (kept for later runs), then measures, median of 5 warm runs:
//   - each of the three summaries' "分析" until every row is read and every footer total shown, against
//     the bare grouped select of the same summary run by the sqlite3 / psql command-line tools on the
//     same data (target: at most 1.5 times as long);
//   - the sales search by date alone until the bill list shows its first rows (target: 1 s).
//
//   bench_sales_summary [--lines N] [--customers N] [--sqlite FILE] [--pg "host=H port=P user=U"]
//                       [--no-sqlite] [--rebuild] [--search-only] [--screenshots DIR]
//
// Without --pg the server comes from QUORVAN_TEST_PG when it is set; the PostgreSQL database is named
// qv_bench_sales_summary_N and kept. The SQLite file defaults to quorvan-bench/sales-summary-N.db in the temp
// folder.

#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "Clock.h"
#include "Context.h"
#include "DBGrid.h"
#include "DatabaseInit.h"
#include "Dataset.h"
#include "DbError.h"
#include "Frm_Data.h"
#include "Frm_S_Sale.h"
#include "Frm_SalesSummary.h"
#include "LoginState.h"
#include "Prompter.h"
#include "Shell.h"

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

// Every line lies in these two years; the summaries and the search cover all of them.
const QDate kFirstDay(2023, 1, 1);
// The dates the summary windows and the sales search are set to; bareSelect spells out the same
// range as text, from 2023-01-01 up to but not including 2025-01-01.
const QDate kLastDay(2024, 12, 31);
// With 5 timed runs the median is the third of the sorted times, so one slow run on either side
// does not move it.
constexpr int kRuns = 5;

void settle() {
    // Three passes let events queued by a window, such as layout and paint work, be handled before
    // a timer reads its clock.
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    // Takes the middle element after sorting, which is the true median only for an odd count;
    // kRuns is 5.
    return v[v.size() / 2];
}

// One warm-up, then the median of kRuns timed runs, in seconds.
double timed(const std::function<void()>& fn) {
    // The untimed first call warms caches and statement preparation so that the timed runs compare
    // warm against warm.
    fn();
    std::vector<double> t;
    QElapsedTimer timer;
    for (int i = 0; i < kRuns; ++i) {
        timer.start();
        fn();
        t.push_back(timer.nsecsElapsed() / 1e9);
    }
    return median(t);
}

bool build(const ConnectionSettings& s, int lines, int customers) {
    QElapsedTimer t;
    t.start();
    // With the defaults, max(100000, 1000000 / 5) gives 200000 bills, so there are 5 lines per
    // bill and each customer has at least one bill.
    const int bills = std::max(customers, lines / 5);
    try {
        admin::initDatabase(s, true);
        Database db(QStringLiteral("qv_bench_build"));
        QString error;
        if (!db.open(s, &error)) {
            out() << "  cannot open: " << error << Qt::endl;
            return false;
        }
        const QString c = QString::number(customers), b = QString::number(bills), l = QString::number(lines);
        // Every statement below is built in two spellings, SQLite's and PostgreSQL's, chosen once
        // from this flag.
        const bool lite = db.isSqlite();
        // Numbers 1..n as a row source, and a zero-padded text of an expression.
        const auto series = [lite](const QString& n) {
            // Both spellings name the row source s with a column i, so the insert statements can
            // use s and i the same way on either server.
            return lite ? QStringLiteral(
                              "(with recursive n(i) as (select 1 union all select i + 1 from n where "
                              "i < %1) select i from n) s")
                              .arg(n)
                        : QStringLiteral("generate_series(1, %1) s(i)").arg(n);
        };
        // Turns an expression into zero-padded text of width w: for i = 42 and w = 6, SQLite's
        // printf('%06d', 42) and PostgreSQL's lpad('42', 6, '0') both give 000042.
        const auto padded = [lite](const QString& e, int w) {
            return lite ? QStringLiteral("printf('%0") + QString::number(w) + QStringLiteral("d', ") + e +
                              QLatin1Char(')')
                        : QStringLiteral("lpad((") + e + QStringLiteral(")::text, ") + QString::number(w) +
                              QStringLiteral(", '0')");
        };
        // Bills are written day after day, each with its lines together, as the bill editor saves them.
        const QString dayOf = QStringLiteral("(i * 731 / ") + b + QLatin1Char(')');
        // Gives bill i the day i * 731 / bills after 2023-01-01, in integer division, plus i %
        // 36000 seconds, under ten hours. With 200000 bills, bill 100000 falls on day 365, which
        // is 2024-01-01.
        const QString day =
            lite ? QStringLiteral(
                       "strftime('%Y-%m-%d %H:%M:%S', '2023-01-01', '+' || %1 || ' days', '+' || "
                       "(i % 36000) || ' seconds')")
                       .arg(dayOf)
                 : QStringLiteral(
                       "timestamp '2023-01-01' + %1 * interval '1 day' + (i % 36000) * interval '1 "
                       "second'")
                       .arg(dayOf);
        const QString bill = QStringLiteral("(i - 1) / %1 + 1").arg(lines / bills);  // the line's bill
        // All four inserts run in one transaction, so a failing statement throws before commit is
        // reached.
        db.begin();
        db.execute(QStringLiteral("insert into custom (CustCode, Company, F_User) select 'K' || %1, "
                                  "'客户 ' || %1, 'Admin' from %2")
                       .arg(padded(QStringLiteral("i"), 6), series(c)));
        db.execute(
            QStringLiteral("insert into T_Products (Product_Code, Product, Unit_Name) select 'P' || %1, "
                           "'商品 ' || %1, '个' from %2")
                .arg(padded(QStringLiteral("i"), 5), series(QStringLiteral("2000"))));
        // Bill i goes to customer i % customers + 1, and its salesman is one of 40 names, '业务员'
        // followed by i % 40.
        db.execute(
            QStringLiteral("insert into T_sale (BillCode, CustCode, Custname, SaleDate, F_User, people) "
                           "select 'FH' || %1, 'K' || %2, '客户 ' || %2, %3, 'Admin', '业务员' || (i % 40) "
                           "from %4")
                .arg(padded(QStringLiteral("i"), 8),
                     padded(QStringLiteral("i % ") + c + QStringLiteral(" + 1"), 6), day, series(b)));
        // Each line takes its customer from its bill number by the same formula as the bill, so a
        // line and its bill always name the same customer. The product is i * 7 % 2000 + 1 and
        // SaleMoney is price times number, so for i = 3 that is 3.5 * 3.5 = 12.25.
        db.execute(
            QStringLiteral("insert into T_SaleDetail (BillCode, Custcode, Product_Code, Product, SalePrice, "
                           "Number, DisCount, SaleMoney) select 'FH' || %1, 'K' || %2, 'P' || %3, "
                           "'商品 ' || %3, (i % 100) + 0.5, (i % 7) + 0.5, 1, ((i % 100) + 0.5) * ((i % 7) "
                           "+ 0.5) from %4")
                .arg(padded(bill, 8),
                     padded(QLatin1Char('(') + bill + QStringLiteral(") % ") + c + QStringLiteral(" + 1"), 6),
                     padded(QStringLiteral("i * 7 % 2000 + 1"), 5), series(l)));
        db.commit();
        // Gathers planner statistics on the freshly loaded tables, so the first measured queries
        // do not run on plans made for empty tables.
        db.exec(QStringLiteral("analyze"));
    } catch (const DbError& e) {
        out() << "  build failed: " << e.text() << Qt::endl;
        return false;
    } catch (const admin::AdminError& e) {
        out() << "  build failed: " << e.message() << Qt::endl;
        return false;
    }
    out() << QStringLiteral("  built %1 customers, %2 bills and %3 lines in %4 s\n")
                 .arg(customers)
                 .arg(bills)
                 .arg(lines)
                 .arg(t.elapsed() / 1000.0, 0, 'f', 1);
    return true;
}

int linesIn(const ConnectionSettings& s) {
    if (s.driver == Driver::Sqlite && !QFileInfo::exists(s.database)) return -1;
    Database db(QStringLiteral("qv_bench_probe"));
    if (!db.open(s)) return -1;
    try {
        // A count of -1 from any failure never equals a requested line count, so run then builds
        // the database.
        return db.scalar(QStringLiteral("select count(*) from T_SaleDetail")).toInt();
    } catch (const DbError&) {
        return -1;
    }
}

// The summary's grouped select as the old program ran it, over the whole two years.
QString bareSelect(const SalesSummaryKind& kind) {
    const QString period = QStringLiteral("saledate>='2023-01-01' and saledate<'2025-01-01'");
    // The product summary also sums the sale price. The other two summaries group by the kind's
    // own column and sum only quantity and amount.
    if (kind.sumsPrice)
        return QStringLiteral(
                   "select Product_Code, Sum(number) as T_num, sum(saleprice) as T_price, "
                   "Sum(salemoney) as T_sal from S_saleDetail where %1 group by Product_Code")
            .arg(period);
    return QStringLiteral(
               "select %1, Sum(number) as T_num, Sum(salemoney) as T_sal from S_saleDetail where %2 "
               "group by %1")
        .arg(QLatin1String(kind.groupColumn), period);
}

// Runs the statement through the server's own command-line tool, its output thrown away.
std::function<void()> commandLine(const ConnectionSettings& s, const QString& sql) {
    return [s, sql] {
        QProcess p;
        // The output is discarded, but the tool still produces every row, and the time also
        // includes starting the process.
        p.setStandardOutputFile(QProcess::nullDevice());
        if (s.driver == Driver::Sqlite) {
            p.start(QStringLiteral("sqlite3"), {s.database, sql});
        } else {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            // psql reads the password from this variable, so it never waits for one on the
            // terminal.
            env.insert(QStringLiteral("PGPASSWORD"), s.password);
            p.setProcessEnvironment(env);
            QString host = s.server;
            QString port = QStringLiteral("5432");
            // A server written as "db:5433" is split into host db and port 5433. Without a colon,
            // or with one only at position 0, the whole text is the host and the port stays 5432.
            const int colon = host.lastIndexOf(QLatin1Char(':'));
            if (colon > 0) {
                port = host.mid(colon + 1);
                host = host.left(colon);
            }
            // -X skips the user's psqlrc and -q drops the status messages, so only the statement
            // itself runs.
            p.start(QStringLiteral("psql"), {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-h"),
                                             host, QStringLiteral("-p"), port, QStringLiteral("-U"), s.user,
                                             QStringLiteral("-d"), s.database, QStringLiteral("-c"), sql});
        }
        p.waitForFinished(-1);
        // A failing tool is only reported. Its time still enters the reference, so the ratio
        // printed for that summary rests on a run that did no real work.
        if (p.exitCode() != 0)
            out() << "  command-line tool failed: " << p.readAllStandardError() << Qt::endl;
    };
}

// The target text is padded to a fixed width so that the ok or MISSED column lines up across
// reports.
void report(const QString& what, double seconds, const QString& target, bool ok, const QString& note) {
    out() << QStringLiteral("  %1 %2 ms   %3  %4   %5\n")
                 .arg(what, -34)
                 .arg(seconds * 1000, 8, 'f', 1)
                 .arg(target, -22)
                 .arg(ok ? QStringLiteral("ok") : QStringLiteral("MISSED"), -6)
                 .arg(note);
    out().flush();
}

bool searchOnly = false;  // only the sales search is measured
QString shots;            // where pictures of the windows go after their runs; empty: none

void picture(QWidget& w, const QString& name) {
    if (shots.isEmpty()) return;
    QDir().mkpath(shots);
    // grab renders the widget into a pixmap, which also works under the offscreen platform that
    // main selects.
    w.grab().save(QDir(shots).filePath(name + QStringLiteral(".png")));
}

int measure(const ConnectionSettings& s) {
    QTemporaryDir home;
    // A fresh temporary home for each measure, removed when it returns, so settings saved by one
    // backend's windows never reach the next.
    Frm_Data data(home.path());
    QString error;
    if (!data.connectWith(s, &error)) {
        out() << "cannot open: " << error << Qt::endl;
        return 1;
    }
    PrintingPrompter prompter;
    DesktopShell shell;
    Clock clock;
    // Dialogs the windows open are shown and settled but never run modally. Their result is always
    // 0, so no run waits for a hand.
    Context ctx(data, prompter, shell, clock, home.path(), [](QDialog& d) {
        d.show();
        settle();
        return 0;
    });
    LoginState login;
    ctx.login = &login;
    LoginState::Rights all;
    // Every right is granted to Admin, so no window refuses an action for lack of a right.
    all.fill(true);
    login.set(QStringLiteral("Admin"), 0, all);

    for (const SalesSummaryKind* kind :
         {&productSummaryKind(), &customerSummaryKind(), &salesmanSummaryKind()}) {
        // With --search-only the loop leaves before its first summary, so no summary and no
        // reference select is run.
        if (searchOnly) break;
        // The reference is measured first, through the command-line tool, on the same data the
        // window will summarise.
        const double bare = timed(commandLine(s, bareSelect(*kind)));
        SalesSummaryWindow w(ctx, *kind);
        // The dates are set before the window is shown, so showing it does not trigger work over a
        // different period.
        w.findChild<QDateEdit*>(QStringLiteral("Date_From"))->setDate(kFirstDay);
        w.findChild<QDateEdit*>(QStringLiteral("Date_To"))->setDate(kLastDay);
        w.resize(1000, 700);
        w.show();
        settle();
        QString footers;
        // Reading every footer total happens inside the timed function, so the time covers totals
        // shown as well as rows read. The footers are cleared each run so the note shows only the
        // last run.
        const double run = timed([&] {
            w.analyse();
            footers.clear();
            DBGrid& g = w.grid();
            for (int c = 0; c < g.columnCount(); ++c)
                if (g.column(c).sum) footers += g.footerText(c) + QLatin1Char(' ');
            settle();
        });
        report(QStringLiteral("%1 \"分析\"").arg(QString::fromUtf8(kind->title)), run,
               QStringLiteral("bare select %1 ms").arg(bare * 1000, 0, 'f', 1), run <= 1.5 * bare,
               QStringLiteral("%1x, %2 rows, footers %3")
                   .arg(run / bare, 0, 'f', 2)
                   .arg(w.dataset()->rowCount())
                   .arg(footers.trimmed()));
        picture(w, QLatin1String(kind->className));
    }

    {
        Frm_S_Sale w(ctx);
        w.resize(1000, 700);
        w.show();
        settle();
        // Here the dates are set after show and settle, so any work done on showing the window is
        // finished before the timing starts.
        w.findChild<QDateEdit*>(QStringLiteral("Date_From"))->setDate(kFirstDay);
        w.findChild<QDateEdit*>(QStringLiteral("Date_To"))->setDate(kLastDay);
        const double search = timed([&] {
            w.search();
            settle();
        });
        report(QStringLiteral("sales search by date alone"), search, QStringLiteral("target <= 1000 ms"),
               search <= 1.0, QStringLiteral("%1 bills").arg(data.Qry_Sale->recordCount()));
        picture(w, QStringLiteral("Frm_S_Sale"));
    }
    // Any message box shown during the runs makes the whole measure count as failed, even when
    // every target is met.
    return prompter.count > 0 ? 1 : 0;
}

bool run(const ConnectionSettings& s, int lines, int customers, bool rebuild) {
    // The database is built again when asked, or when its line count differs from the one
    // requested, which includes a missing file, table or server database.
    if (rebuild || linesIn(s) != lines) {
        if (!build(s, lines, customers)) return false;
    }
    return measure(s) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Unless a platform is already set, the windows render offscreen, so the benchmark runs
    // without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The summary and search windows are widgets, so a QApplication is needed rather than
    // QCoreApplication.
    QApplication app(argc, argv);
    int lines = 1000000, customers = 100000;
    QString file, pg = qEnvironmentVariable("QUORVAN_TEST_PG");
    bool sqlite = true, rebuild = false;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--lines") && i + 1 < args.size())
            lines = args[++i].toInt();
        else if (a == QLatin1String("--customers") && i + 1 < args.size())
            customers = args[++i].toInt();
        else if (a == QLatin1String("--sqlite") && i + 1 < args.size())
            file = args[++i];
        else if (a == QLatin1String("--pg") && i + 1 < args.size())
            pg = args[++i];
        else if (a == QLatin1String("--no-sqlite"))
            sqlite = false;
        else if (a == QLatin1String("--rebuild"))
            rebuild = true;
        else if (a == QLatin1String("--search-only"))
            searchOnly = true;
        else if (a == QLatin1String("--screenshots") && i + 1 < args.size())
            shots = args[++i];
        else {
            fprintf(stderr,
                    "usage: bench_sales_summary [--lines N] [--customers N] [--sqlite FILE] "
                    "[--pg \"host=H port=P user=U\"] [--no-sqlite] [--rebuild] [--search-only] "
                    "[--screenshots DIR]\n");
            return 2;
        }
    }
    bool ok = true;
    if (sqlite) {
        if (file.isEmpty()) {
            const QDir dir(QDir::temp().filePath(QStringLiteral("quorvan-bench")));
            QDir().mkpath(dir.path());
            // The default file name carries the line count, so databases of different sizes are
            // kept side by side and reused.
            file = dir.filePath(QStringLiteral("sales-summary-%1.db").arg(lines));
        }
        ConnectionSettings s;
        s.driver = Driver::Sqlite;
        s.database = QFileInfo(file).absoluteFilePath();
        out() << "SQLite " << s.database << Qt::endl;
        // run is called before ok is tested, so the PostgreSQL pass still runs after the SQLite
        // pass has failed.
        ok = run(s, lines, customers, rebuild) && ok;
    }
    if (!pg.isEmpty()) {
        const ConnectionSettings s =
            ConnectionSettings::fromKeywords(pg, QStringLiteral("qv_bench_sales_summary_%1").arg(lines));
        out() << "PostgreSQL " << s.server << Qt::endl;
        ok = run(s, lines, customers, rebuild) && ok;
    }
    return ok ? 0 : 1;
}
