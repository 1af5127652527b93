// The sales side on a large database: 50 000 products, 200 000 bills with 1 000 000 lines and 300 000
// commission rates (quorvan-admin's demo data). Builds the database the first time (kept for later
// runs), then measures:
//   - saving a new bill of 200 lines (header, amounts and commissions, lines, in one transaction),
//     median of 10, from the save to the commit,
//   - the next bill number on a day that holds 9 999 bills,
//   - the product search as the operator types, one statement per key (median and worst), with the
//     statement the product search window runs (a part of the code or name) and, for comparison, the
//     same search as a prefix; and the goods picker's statement over its list, some products taken off it.
//
//   bench_sales [--sqlite FILE] [--pg "host=H port=P user=U"] [--no-sqlite] [--rebuild]
//               [--products N] [--bills N] [--lines N] [--rates N]
//
// Without --pg the server comes from QUORVAN_TEST_PG when it is set; the PostgreSQL database is named
// qv_bench_sales_N (N the lines) and kept. The SQLite file defaults to quorvan-bench/sales-N.db in the
// temp folder. The bills the benchmark stores are removed again when it ends.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "BillNumber.h"
#include "DatabaseInit.h"
#include "Dataset.h"
#include "DbError.h"
#include "DemoData.h"
#include "Dialect.h"
#include "Frm_Data.h"
#include "Frm_S_goods.h"
#include "Money.h"
#include "ProductFilter.h"
#include "SaleBillSave.h"
#include "Transaction.h"

using namespace qv;

namespace {

QTextStream& out() {
    static QTextStream s(stdout);
    return s;
}

struct Scale {
    int products = 50000;
    int bills = 200000;
    qint64 lines = 1000000;
    int rates = 300000;
};

// The day whose bills fill up to 9 999, and the day of the bills the benchmark saves: both after the
// demo data's dates, so that neither touches them.
const QDate kFullDay(2031, 1, 15);
const QDate kSaveDay(2031, 2, 1);

void line(const QString& what, double seconds, double target, const QString& note) {
    out() << QStringLiteral("  %1 %2 ms   target < %3 ms  %4   %5\n")
                 .arg(what, -40)
                 .arg(seconds * 1000, 8, 'f', 1)
                 .arg(target * 1000, 0, 'f', 0)
                 .arg(seconds <= target ? QStringLiteral("ok") : QStringLiteral("MISSED"), -6)
                 .arg(note);
    out().flush();
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

qint64 linesIn(const ConnectionSettings& s) {
    if (s.driver == Driver::Sqlite && !QFileInfo::exists(s.database)) return -1;
    Database db(QStringLiteral("qv_bench_probe"));
    if (!db.open(s)) return -1;
    try {
        return db.scalar(QStringLiteral("select count(*) from T_SaleDetail")).toLongLong();
    } catch (const DbError&) {
        return -1;
    }
}

bool build(const ConnectionSettings& s, const Scale& scale) {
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
        o.customers = 20000;
        o.products = scale.products;
        o.bills = scale.bills;
        o.lines = scale.lines;
        o.rates = scale.rates;
        o.now = QDateTime(QDate(2026, 6, 30), QTime(17, 0));
        o.progress = [](const QString& text) { out() << "    " << text << Qt::endl; };
        const admin::DemoCounts counts = admin::generateDemo(db, o);
        // The day with 9 999 bills, each with one line.
        Transaction tx(db);
        for (int i = 1; i <= 9999; ++i) {
            const QString code =
                billnumber::prefix(kFullDay) + QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0'));
            db.execute(
                QStringLiteral(
                    "insert into T_sale (BillCode, CustCode, SaleDate) values (:b, 'KH000001', :d)"),
                {{QStringLiteral("b"), code}, {QStringLiteral("d"), QDateTime(kFullDay, QTime(12, 0))}});
        }
        tx.commit();
        // A server's freshly loaded tables are vacuumed, as they would be long since on a database in use.
        db.exec(db.isSqlite() ? QStringLiteral("analyze") : QStringLiteral("vacuum analyze"));
        out() << QStringLiteral("  built in %1 s:").arg(t.elapsed() / 1000.0, 0, 'f', 1);
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            if (it.key().startsWith(QLatin1String("T_"))) out() << " " << it.key() << " " << it.value();
        out() << Qt::endl;
    } catch (const DbError& e) {
        out() << "  build failed: " << e.text() << Qt::endl;
        return false;
    }
    return true;
}

struct ProductRow {
    QString code, name, spec, unit;
    QVariant price;
};

// A bill of 200 lines saved 10 times, each under a new number of kSaveDay; the saved bills are removed.
void measureSave(Frm_Data& data) {
    Database& db = data.db();
    std::vector<ProductRow> products;
    QSqlQuery q =
        db.exec(db.dialect().top(200, QStringLiteral("select Product_Code, Product, Product_Specific, "
                                                     "Unit_Name, SalePrice from T_Products "
                                                     "order by Product_ID desc")));
    while (q.next())
        products.push_back({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                            q.value(3).toString(), q.value(4)});
    q.finish();
    // The salesman with the most rates, so that the lines earn commissions.
    const QString salesman =
        db.scalar(db.dialect().top(1, QStringLiteral("select people from T_PeopleTC group by people "
                                                     "order by count(*) desc, people")))
            .toString();
    Dataset& lines = *data.Qry_SaleDetail;
    lines.clearMaster();
    lines.setCachedUpdates(true);
    std::vector<double> times;
    QStringList saved;
    int commissions = 0;
    // The 200 lines of a new bill, as the editor holds them before the save.
    auto fill = [&] {
        lines.close();
        lines.setSql(QStringLiteral("select * from T_SaleDetail where BillCode=:BillCode"));
        lines.setParam(QStringLiteral("BillCode"), QString());
        lines.open();
        for (size_t i = 0; i < products.size(); ++i) {
            const ProductRow& p = products[i];
            lines.append();
            lines.setValue(QStringLiteral("Product_Code"), p.code);
            lines.setValue(QStringLiteral("Product"), p.name);
            lines.setValue(QStringLiteral("Product_Specific"), p.spec);
            lines.setValue(QStringLiteral("Unit_Name"), p.unit);
            lines.setValue(QStringLiteral("SalePrice"), p.price);
            lines.setValue(QStringLiteral("Number"), double(1 + i % 7));
            lines.setValue(QStringLiteral("DisCount"), i % 3 ? 1.0 : 0.9);
            lines.setValue(QStringLiteral("Custcode"), QStringLiteral("KH000001"));
            lines.post();
        }
    };
    for (int run = 0; run < 10; ++run) {
        fill();
        SaleBillHeader h;
        h.billCode = billnumber::nextFor(db, kSaveDay);
        h.saleDate = QDateTime(kSaveDay, QTime(10, 0));
        h.custCode = QStringLiteral("KH000001");
        h.custName = QStringLiteral("基准客户");
        h.user = QStringLiteral("Admin");
        h.salesman = salesman;
        QString error;
        QElapsedTimer t;
        t.start();
        const SaleBillSave::Result r = SaleBillSave(db, lines).saveNew(h, &error);
        times.push_back(t.nsecsElapsed() / 1e9);
        if (r != SaleBillSave::Result::Saved) {
            out() << "  save failed: " << error << Qt::endl;
            break;
        }
        saved << h.billCode;
    }
    if (!saved.isEmpty())
        commissions =
            db.scalar(QStringLiteral("select count(*) from T_SaleDetail where BillCode=:b and TCMoney > 0"),
                      {{QStringLiteral("b"), saved.last()}})
                .toInt();
    line(QStringLiteral("save a bill of 200 lines (median of 10)"), median(times), 0.2,
         QStringLiteral("worst %1 ms; %2 lines with a commission; salesman %3")
             .arg(*std::max_element(times.begin(), times.end()) * 1000, 0, 'f', 1)
             .arg(commissions)
             .arg(salesman));
    // The share of the line pass (amounts, and commission rates read line by line) in the save.
    std::vector<double> pass;
    for (int run = 0; run < 5; ++run) {
        fill();
        QElapsedTimer t;
        t.start();
        SaleBillSave(db, lines).computeLines(QStringLiteral("FH-bench"), salesman);
        pass.push_back(t.nsecsElapsed() / 1e9);
        lines.cancelUpdates();
    }
    out() << QStringLiteral("  (of which the line pass, amounts and commissions: median of 5 %1 ms)\n")
                 .arg(median(pass) * 1000, 0, 'f', 1);
    lines.close();
    lines.setCachedUpdates(false);
    Transaction tx(db);
    for (const QString& code : std::as_const(saved)) {
        db.execute(QStringLiteral("delete from T_SaleDetail where BillCode=:b"),
                   {{QStringLiteral("b"), code}});
        db.execute(QStringLiteral("delete from T_sale where BillCode=:b"), {{QStringLiteral("b"), code}});
    }
    tx.commit();
}

void measureBillNumber(const Database& db) {
    std::vector<double> times;
    QString number;
    for (int i = 0; i < 21; ++i) {
        QElapsedTimer t;
        t.start();
        number = billnumber::nextFor(db, kFullDay);
        times.push_back(t.nsecsElapsed() / 1e9);
    }
    const int ofDay =
        db.scalar(QStringLiteral("select count(*) from T_sale where BillCode >= :lo and BillCode < :hi"),
                  {{QStringLiteral("lo"), billnumber::prefix(kFullDay)},
                   {QStringLiteral("hi"), billnumber::prefix(kFullDay.addDays(1))}})
            .toInt();
    // For comparison: reading every number of the day, as the number was found before.
    std::vector<double> before;
    for (int i = 0; i < 21; ++i) {
        QElapsedTimer t;
        t.start();
        QSqlQuery q = db.exec(QStringLiteral("select BillCode from T_sale where BillCode like :p"),
                              {{QStringLiteral("p"), billnumber::prefix(kFullDay) + QLatin1Char('%')}});
        QStringList codes;
        while (q.next()) codes << q.value(0).toString();
        billnumber::next(billnumber::prefix(kFullDay), codes);
        before.push_back(t.nsecsElapsed() / 1e9);
    }
    out() << QStringLiteral("  (reading every number of that day instead: median of 21 %1 ms)\n")
                 .arg(median(before) * 1000, 0, 'f', 1);
    line(QStringLiteral("next bill number, day of 9 999 bills"), median(times), 0.05,
         QStringLiteral("median of 21, worst %1 ms; %2 bills that day; gives %3")
             .arg(*std::max_element(times.begin(), times.end()) * 1000, 0, 'f', 1)
             .arg(ofDay)
             .arg(number));
}

// A search statement for what is typed into the code box (name false) or the name box (name true).
using SearchSql = std::function<QString(bool name, const QString& typed, Params* params)>;

// One search per typed key: every prefix of each typed text, in the order the keys come, each until
// the list's first rows are read.
void measureSearch(Frm_Data& data, const QString& what, const SearchSql& sql) {
    struct Typed {
        bool name;
        QString text;
    };
    const std::vector<Typed> typing = {{false, QStringLiteral("SP01234")},
                                       {false, QStringLiteral("SP4999")},
                                       {true, QStringLiteral("星河台式电脑")},
                                       {true, QStringLiteral("复印纸")},
                                       {true, QStringLiteral("华光打印机12型")}};
    std::vector<double> times;
    QString worstKey;
    double worst = 0;
    int lastRows = 0;
    Dataset& ds = *data.Qry_Products;
    for (const Typed& t : typing) {
        for (int n = 1; n <= t.text.size(); ++n) {
            const QString typed = t.text.left(n);
            Params params;
            const QString statement = sql(t.name, typed, &params);
            QElapsedTimer timer;
            timer.start();
            data.OpenQuery(ds, statement, params);
            lastRows = ds.rowCount();
            const double secs = timer.nsecsElapsed() / 1e9;
            times.push_back(secs);
            if (secs > worst) {
                worst = secs;
                worstKey = typed;
            }
        }
    }
    ds.close();
    line(what + QStringLiteral(", median per key"), median(times), 0.1,
         QStringLiteral("%1 keys; last list %2 rows read").arg(times.size()).arg(lastRows));
    line(what + QStringLiteral(", worst key"), worst, 0.25, QStringLiteral("\"%1\"").arg(worstKey));
}

int measure(const ConnectionSettings& s) {
    const QString home = QDir::temp().filePath(QStringLiteral("quorvan-bench"));
    Frm_Data data(home);
    QString error;
    if (!data.connectWith(s, &error)) {
        out() << "cannot open: " << error << Qt::endl;
        return 1;
    }
    try {
        measureSave(data);
        measureBillNumber(data.db());
        // The product search window's statement: a part of the code or of the name.
        measureSearch(data, QStringLiteral("product search, part of code/name"),
                      [](bool name, const QString& typed, Params* p) {
                          return name ? Frm_S_goods::statement({}, typed, {}, p)
                                      : Frm_S_goods::statement(typed, {}, {}, p);
                      });
        // The goods picker's statement over its own list, with a few products already taken off it.
        measureSearch(data, QStringLiteral("goods picker, part of code/name"),
                      [](bool name, const QString& typed, Params* p) {
                          const QSet<qint64> hidden{1, 2, 3, 4, 5};
                          const productfilter::Statement st =
                              name ? productfilter::search({}, typed, {}, hidden)
                                   : productfilter::search(typed, {}, {}, hidden);
                          *p = st.params;
                          return st.sql;
                      });
        // The same search as a prefix, for comparison.
        measureSearch(data, QStringLiteral("product search, prefix of code/name"),
                      [](bool name, const QString& typed, Params* p) {
                          p->insert(QStringLiteral("typed"), Dialect::likePrefix(typed));
                          return QStringLiteral("select * from T_Products where ") +
                                 Dialect::likeCondition(
                                     name ? QStringLiteral("Product") : QStringLiteral("Product_Code"),
                                     QStringLiteral("typed"));
                      });
    } catch (const DbError& e) {
        out() << "  failed: " << e.text() << Qt::endl;
        return 1;
    }
    return 0;
}

bool run(const ConnectionSettings& s, const Scale& scale, bool rebuild) {
    if (rebuild || linesIn(s) != scale.lines) {
        if (!build(s, scale)) return false;
    }
    return measure(s) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication app(argc, argv);
    Scale scale;
    QString file, pg = qEnvironmentVariable("QUORVAN_TEST_PG");
    bool sqlite = true, rebuild = false;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        const bool more = i + 1 < args.size();
        if (a == QLatin1String("--sqlite") && more)
            file = args[++i];
        else if (a == QLatin1String("--pg") && more)
            pg = args[++i];
        else if (a == QLatin1String("--products") && more)
            scale.products = args[++i].toInt();
        else if (a == QLatin1String("--bills") && more)
            scale.bills = args[++i].toInt();
        else if (a == QLatin1String("--lines") && more)
            scale.lines = args[++i].toLongLong();
        else if (a == QLatin1String("--rates") && more)
            scale.rates = args[++i].toInt();
        else if (a == QLatin1String("--no-sqlite"))
            sqlite = false;
        else if (a == QLatin1String("--rebuild"))
            rebuild = true;
        else {
            fprintf(stderr,
                    "usage: bench_sales [--sqlite FILE] [--pg \"host=H port=P user=U\"] [--no-sqlite] "
                    "[--rebuild]\n"
                    "                   [--products N] [--bills N] [--lines N] [--rates N]\n");
            return 2;
        }
    }
    bool ok = true;
    if (sqlite) {
        if (file.isEmpty()) {
            const QDir dir(QDir::temp().filePath(QStringLiteral("quorvan-bench")));
            QDir().mkpath(dir.path());
            file = dir.filePath(QStringLiteral("sales-%1.db").arg(scale.lines));
        }
        ConnectionSettings s;
        s.database = QFileInfo(file).absoluteFilePath();
        out() << "SQLite, " << s.database << Qt::endl;
        ok = run(s, scale, rebuild) && ok;
    }
    if (!pg.isEmpty()) {
        const ConnectionSettings s =
            ConnectionSettings::fromKeywords(pg, QStringLiteral("qv_bench_sales_%1").arg(scale.lines));
        out() << "PostgreSQL, database " << s.database << " on " << s.server << Qt::endl;
        ok = run(s, scale, rebuild) && ok;
    }
    return ok ? 0 : 1;
}
