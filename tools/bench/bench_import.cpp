// The Excel import on a large sheet: 100 000 customer rows of 16 columns of Chinese text, once with
// every code distinct and once with every tenth code repeating an earlier one. Measures, from the file
// to the committed rows (reading the file included):
//   - the import from .csv, .xlsx and .xls on SQLite, against the sqlite3 command-line tool's
//     `.import --csv --skip 1` of the same rows into a table like custom (same column types, checks
//     and indexes) — targets 2 × for .csv and 5 × for the workbooks;
//   - the run with repeated codes against the clean run (target 1.5 ×);
//   - the same imports on PostgreSQL against SQLite (target 2 ×).
//
//   bench_import [--rows N] [--pg "host=H port=P user=U"] [--no-pg]
//
// Without --pg the server comes from QUORVAN_TEST_PG when it is set; the PostgreSQL database
// qv_bench_import is created again for every run.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>

#include "Database.h"
#include "DatabaseInit.h"
#include "ImportMapping.h"
#include "ImportRun.h"
#include "SchemaModel.h"
#include "SheetReader.h"
#include "SheetWriter.h"

using namespace qv;

namespace {

QTextStream& out() {
    static QTextStream s(stdout);
    return s;
}

const QStringList kColumns = {"CustCode",  "Company",  "MainContact", "Tel", "mobile",   "Fax",
                              "Address",   "PostCode", "Email",       "Url", "Category", "CustType",
                              "custlevel", "CustFrom", "Province",    "City"};

QList<QVariantList> makeRows(int n, bool repeated) {
    static const QStringList words = {"星河", "远山", "长风", "明月", "青松",
                                      "海川", "金石", "华彩", "新源", "永泰"};
    static const QStringList cities = {"北京", "上海", "广州", "深圳", "杭州", "成都", "武汉", "西安"};
    QList<QVariantList> rows;
    rows.reserve(n);
    for (int i = 0; i < n; ++i) {
        const int code = repeated && i % 10 == 9 ? i / 2 : i;
        const QString w = words.at(i % 10) + words.at((i / 10) % 10) + words.at((i / 100) % 10);
        rows << QVariantList{
            QStringLiteral("KH%1").arg(code, 7, 10, QLatin1Char('0')),
            w + QStringLiteral("贸易有限公司%1").arg(i),
            QStringLiteral("张%1").arg(words.at(i % 7)),
            QStringLiteral("010-%1").arg(60000000 + i),
            QStringLiteral("138%1").arg(10000000 + i),
            QStringLiteral("010-%1").arg(70000000 + i),
            cities.at(i % 8) + QStringLiteral("市") + w + QStringLiteral("路%1号").arg(i % 999),
            QStringLiteral("%1").arg(100000 + i % 899999),
            QStringLiteral("sales%1@example.cn").arg(i),
            QStringLiteral("www.example%1.cn").arg(i),
            QStringLiteral("0%1").arg(1 + i % 4),
            QStringLiteral("企业客户"),
            QStringLiteral("A级"),
            QStringLiteral("展会"),
            QStringLiteral("华北"),
            cities.at(i % 8)};
    }
    return rows;
}

void writeCsv(const QString& path, const QList<QVariantList>& rows) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(path));
    QTextStream s(&f);
    s << kColumns.join(QLatin1Char(',')) << '\n';
    for (const QVariantList& r : rows) {
        QStringList cells;
        for (const QVariant& v : r) cells << v.toString();
        s << cells.join(QLatin1Char(',')) << '\n';
    }
}

void writeBook(const QString& path, const QList<QVariantList>& rows) {
    QList<SheetColumn> columns;
    for (const QString& c : kColumns) columns << SheetColumn{c, {}, 0};
    SheetWriter::writeSheet(path, QStringLiteral("客户"), columns, rows);
}

QList<import::MappingRow> mapping() {
    QList<import::MappingRow> m;
    for (const QString& c : kColumns) m << import::MappingRow{0, c, c, c};
    return m;
}

double readSeconds = 0;  // of the last importInto

// Imports a file into a fresh database; seconds from reading the file to the last commit.
double importInto(const ConnectionSettings& s, const QString& file, int* imported, int* failed) {
    admin::initDatabase(s, true);
    Database db(QStringLiteral("qv_bench_import"));
    QString error;
    if (!db.open(s, &error)) qFatal("cannot open: %s", qPrintable(error));
    QElapsedTimer t;
    t.start();
    const SheetTable sheet = readSheet(file);
    readSeconds = t.nsecsElapsed() / 1e9;
    import::ImportRun run(db, import::Kind::Customers, sheet, mapping());
    if (!run.refusal().isEmpty()) qFatal("refused: %s", qPrintable(run.refusal()));
    const import::Outcome o = run.run();
    const double seconds = t.nsecsElapsed() / 1e9;
    *imported = o.imported;
    *failed = o.failed;
    return seconds;
}

// The sqlite3 tool's import of the same .csv into a table with custom's column types, checks and
// indexes, in a fresh file.
double sqliteToolImport(const QString& dir, const QString& csv) {
    const QString file = QDir(dir).filePath(QStringLiteral("tool.db"));
    QFile::remove(file);
    const schema::Table* custom = nullptr;
    for (const schema::Table& t : schema::tables())
        if (t.name == QLatin1String("custom")) custom = &t;
    QStringList defs;
    for (const QString& c : kColumns) {
        const int w = custom->column(c)->width;
        defs << QStringLiteral("%1 varchar(%2) collate nocase check (length(%1) <= %2)").arg(c).arg(w);
    }
    // The copy holds exactly the sheet's columns, so that .import fills them in order, and every index
    // of custom over those columns (custom's index on F_User and Country, columns the sheet does not
    // fill, is left out: the import writes NULL there).
    QString script = QStringLiteral("create table custom_copy (%1);\n").arg(defs.join(QStringLiteral(", ")));
    int n = 0;
    for (const schema::Index& ix : schema::indexes()) {
        if (ix.table.compare(QLatin1String("custom"), Qt::CaseInsensitive) != 0) continue;
        const bool covered = std::all_of(ix.columns.begin(), ix.columns.end(), [](const QString& c) {
            return kColumns.contains(c, Qt::CaseInsensitive);
        });
        if (!covered) continue;
        script += QStringLiteral("create %1index ix_copy_%2 on custom_copy (%3);\n")
                      .arg(ix.unique ? QStringLiteral("unique ") : QString())
                      .arg(++n)
                      .arg(ix.columns.join(QStringLiteral(", ")));
    }
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {file});
    p.write(script.toUtf8());
    p.closeWriteChannel();
    p.waitForFinished(-1);
    const QString import = QStringLiteral(".import --csv --skip 1 %1 custom_copy\n").arg(csv);
    QElapsedTimer t;
    t.start();
    QProcess run;
    run.start(QStringLiteral("sqlite3"), {file});
    run.write(import.toUtf8());
    run.closeWriteChannel();
    run.waitForFinished(-1);
    const double seconds = t.nsecsElapsed() / 1e9;
    // Without the tool the reference would read as no time at all and every ratio would mislead.
    if (run.exitStatus() != QProcess::NormalExit || run.exitCode() != 0)
        qFatal("the sqlite3 tool did not run: %s",
               qPrintable(run.errorString() + QString::fromUtf8(run.readAllStandardError())));
    QProcess count;
    count.start(QStringLiteral("sqlite3"), {file, QStringLiteral("select count(*) from custom_copy")});
    count.waitForFinished(-1);
    out() << QStringLiteral("  sqlite3 .import: %1 rows\n")
                 .arg(QString::fromUtf8(count.readAllStandardOutput()).trimmed());
    return seconds;
}

void line(const QString& what, double seconds, const QString& note) {
    out() << QStringLiteral("  %1 %2 s   %3\n").arg(what, -34).arg(seconds, 7, 'f', 2).arg(note);
    out().flush();
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int rows = 100000;
    QString pg = qEnvironmentVariable("QUORVAN_TEST_PG");
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--rows") && i + 1 < args.size())
            rows = args.at(++i).toInt();
        else if (args.at(i) == QLatin1String("--pg") && i + 1 < args.size())
            pg = args.at(++i);
        else if (args.at(i) == QLatin1String("--no-pg"))
            pg.clear();
        else {
            fprintf(stderr, "usage: bench_import [--rows N] [--pg \"host=H port=P user=U\"] [--no-pg]\n");
            return 2;
        }
    }
    QTemporaryDir dir;
    const QList<QVariantList> clean = makeRows(rows, false);
    const QList<QVariantList> repeated = makeRows(rows, true);
    const QString csv = dir.filePath(QStringLiteral("clean.csv"));
    const QString csvRepeated = dir.filePath(QStringLiteral("repeated.csv"));
    const QString xlsx = dir.filePath(QStringLiteral("clean.xlsx"));
    const QString xls = dir.filePath(QStringLiteral("clean.xls"));
    writeCsv(csv, clean);
    writeCsv(csvRepeated, repeated);
    writeBook(xlsx, clean);
    writeBook(xls, clean);
    out() << QStringLiteral("%1 rows of %2 columns\n").arg(rows).arg(kColumns.size());

    const double tool = sqliteToolImport(dir.path(), csv);
    line(QStringLiteral("sqlite3 .import --csv (reference)"), tool, QString());

    ConnectionSettings lite;
    lite.driver = Driver::Sqlite;
    lite.database = dir.filePath(QStringLiteral("bench.db"));
    struct Run {
        QString name, file;
        double target;  // × the reference
    };
    int ok = 0, failed = 0;
    double sqliteClean = 0, sqliteRepeated = 0;
    for (const Run& r : {Run{QStringLiteral(".csv"), csv, 2}, Run{QStringLiteral(".xlsx"), xlsx, 5},
                         Run{QStringLiteral(".xls"), xls, 5}}) {
        const double s = importInto(lite, r.file, &ok, &failed);
        if (r.file == csv) sqliteClean = s;
        line(QStringLiteral("SQLite, import from %1").arg(r.name), s,
             QStringLiteral("%1 × the reference (target %2 ×), %3 imported, %4 failed %5 (reading %6 s)")
                 .arg(s / tool, 0, 'f', 2)
                 .arg(r.target)
                 .arg(ok)
                 .arg(failed)
                 .arg(s / tool <= r.target ? QStringLiteral("ok") : QStringLiteral("MISSED"))
                 .arg(readSeconds, 0, 'f', 2));
    }
    sqliteRepeated = importInto(lite, csvRepeated, &ok, &failed);
    line(QStringLiteral("SQLite, .csv with repeated codes"), sqliteRepeated,
         QStringLiteral("%1 × the clean run (target 1.5 ×), %2 imported, %3 failed %4")
             .arg(sqliteRepeated / sqliteClean, 0, 'f', 2)
             .arg(ok)
             .arg(failed)
             .arg(sqliteRepeated / sqliteClean <= 1.5 ? QStringLiteral("ok") : QStringLiteral("MISSED")));

    if (!pg.isEmpty()) {
        const ConnectionSettings s = ConnectionSettings::fromKeywords(pg, QStringLiteral("qv_bench_import"));
        const double clean = importInto(s, csv, &ok, &failed);
        line(QStringLiteral("PostgreSQL, import from .csv"), clean,
             QStringLiteral("%1 × SQLite (target 2 ×), %2 imported %3")
                 .arg(clean / sqliteClean, 0, 'f', 2)
                 .arg(ok)
                 .arg(clean / sqliteClean <= 2 ? QStringLiteral("ok") : QStringLiteral("MISSED")));
        const double rep = importInto(s, csvRepeated, &ok, &failed);
        line(QStringLiteral("PostgreSQL, .csv with repeated codes"), rep,
             QStringLiteral("%1 × the clean run (target 1.5 ×), %2 × SQLite, %3 imported, %4 failed")
                 .arg(rep / clean, 0, 'f', 2)
                 .arg(rep / sqliteRepeated, 0, 'f', 2)
                 .arg(ok)
                 .arg(failed));
    }
    return 0;
}
