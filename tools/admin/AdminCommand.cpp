/*
 * Runs the admin command line. parse() reads the arguments into Args and checks which options
 * belong to which command. runAdmin() prints the usage or the parse error, then finds the program
 * folder: --home, else the environment, else the given default. It reads the connection settings
 * from that folder and dispatches on the command. init, import, backup and restore go to functions
 * declared in other headers; demo, passwd and check open their own named Database here. Results
 * are exit codes: ExitUsage for a bad command line, ExitFailed for failures afterwards, including
 * AdminError and DbError exceptions caught around the dispatch.
 */
#include "AdminCommand.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include "AdminConfig.h"
#include "BackupCommands.h"
#include "Database.h"
#include "DatabaseCheck.h"
#include "DatabaseInit.h"
#include "DemoData.h"
#include "ImportCli.h"

namespace qv::admin {

// Goes to out on --help and to err after every command-line error; the commands and options it
// lists are the ones parse() accepts.
QString usageText() {
    return QStringLiteral(
        "Usage: quorvan-admin [--home DIR] COMMAND [OPTIONS]\n"
        "\n"
        "The program folder DIR (default: QUORVAN_HOME, else the folder of this program, or when installed\n"
        "~/.local/share/Quorvan, made by the program's first start) holds Config.ini;\n"
        "its section DBConn names the database (Driver sqlite|postgres, Server, Database, User, Password).\n"
        "\n"
        "Commands:\n"
        "  init [--force]              create the database with its tables and initial content;\n"
        "                              an existing database is refused unless --force replaces it\n"
        "  demo --customers N [--seed S] [--now \"yyyy-MM-dd HH:mm:ss\"]\n"
        "                              add N demo customers with contacts, schedule entries, follow-up\n"
        "                              records and sales bills (about five related rows per customer),\n"
        "                              dated around --now (default: the clock's date and time)\n"
        "       [--products N] [--bills N [--lines N]] [--rates N]\n"
        "                              the sales side at a chosen scale: N new products; N sales bills of\n"
        "                              the customers added (of the stored ones without --customers) with\n"
        "                              --lines lines among them (default one to three each); N commission\n"
        "                              rates of salesmen for products. Without --customers only these\n"
        "                              are added\n"
        "  import customers|products FILE [--map HEADER=COLUMN]...\n"
        "                              import the rows of a workbook (.xls, .xlsx, .csv) as the mapping\n"
        "                              window does, with its proposed mapping changed by each --map\n"
        "                              (HEADER \"\" leaves COLUMN out); exit code 0 when every row was\n"
        "                              imported, 1 when some failed, 2 when the file or mapping is refused\n"
        "  backup FILE                 write a complete copy of the database to FILE (a SQLite file,\n"
        "                              whichever the server); an existing FILE is replaced when the\n"
        "                              new copy is complete\n"
        "  restore FILE [--force]      build the database from the backup FILE (of either server);\n"
        "                              an existing database is refused unless --force replaces it\n"
        "  passwd NAME [--empty]       set the password of operator NAME, typed twice without echo;\n"
        "                              --empty removes it (he then logs in with an empty password)\n"
        "  check                       verify the database: rows of a customer or a bill that does not\n"
        "                              exist, codes held twice, category codes, main contacts, line\n"
        "                              amounts, operators' rights, texts wider than their column; prints\n"
        "                              each violation with its row; exit code 0 when there is none, 1 when\n"
        "                              there is any (or the database cannot be read)\n"
        "  --help                      show this text\n");
}

namespace {

// Filled by parse() in one pass. Fields left at their defaults (-1 counts, null strings, an
// invalid now) mean "not given", and the checks after the loop rely on that.
struct Args {
    QString home;
    QString command;
    bool force = false;
    bool help = false;
    // -1 when not given; parse() accepts 1 to 100000000, while the sales counts accept 0.
    qint64 customers = -1;
    // demo: the sales side at a chosen scale; -1 when not given.
    qint64 products = -1, bills = -1, lines = -1, rates = -1;
    // Used when --seed is absent.
    quint64 seed = 1;
    QDateTime now;         // demo: "now" of the generated data; invalid: the clock
    QString operatorName;  // passwd
    QString file;          // backup, restore
    bool empty = false;    // passwd --empty
    QString importKind;    // import: customers or products
    QString importFile;    // import: the workbook
    QStringList maps;      // import --map HEADER=COLUMN
};

// Both the parser of --now and its error messages use this format.
const QString kNowFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// Fills `a`; returns an error text for a bad command line.
QString parse(const QStringList& args, Args& a) {
    for (int i = 0; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        // Consumes the next argument by advancing the loop index, so a value is never read again
        // as an option or command; returns false when the option is the last argument.
        auto value = [&](QString* out) -> bool {
            if (i + 1 >= args.size()) return false;
            *out = args.at(++i);
            return true;
        };
        QString v;
        // Options are accepted before or after the command; checks of which command they belong to
        // wait until after the loop, when the command is known.
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            a.help = true;
        } else if (arg == QLatin1String("--home")) {
            if (!value(&v) || v.isEmpty()) return QStringLiteral("--home needs a folder");
            a.home = v;
        } else if (arg.startsWith(QLatin1String("--home="))) {
            // mid(7) skips the seven characters of "--home=". Unlike the separate form, an empty
            // value is accepted here, and runAdmin then falls back to the environment and the
            // default.
            a.home = arg.mid(7);
        } else if (arg == QLatin1String("--force")) {
            a.force = true;
        } else if (arg == QLatin1String("--map")) {
            if (!value(&v) || !v.contains(QLatin1Char('=')))
                return QStringLiteral("--map needs HEADER=COLUMN");
            a.maps << v;
        } else if (arg == QLatin1String("--empty")) {
            a.empty = true;
        } else if (arg == QLatin1String("--now")) {
            if (!value(&v)) return QStringLiteral("--now needs a date and time \"%1\"").arg(kNowFormat);
            a.now = QDateTime::fromString(v, kNowFormat);
            if (!a.now.isValid())
                return QStringLiteral("--now needs a date and time \"%1\", not \"%2\"").arg(kNowFormat, v);
        } else if (arg == QLatin1String("--products") || arg == QLatin1String("--bills") ||
                   arg == QLatin1String("--lines") || arg == QLatin1String("--rates")) {
            bool ok = false;
            // A missing value leaves n at -1 and ok false, so the message quotes an empty value; a
            // value such as "5x" fails toLongLong.
            const qint64 n = value(&v) ? v.toLongLong(&ok) : -1;
            if (!ok || n < 0 || n > 100000000)
                return QStringLiteral("%1 needs a whole number from 0 to 100000000, not \"%2\"").arg(arg, v);
            (arg == QLatin1String("--products") ? a.products
             : arg == QLatin1String("--bills")  ? a.bills
             : arg == QLatin1String("--lines")  ? a.lines
                                                : a.rates) = n;
        } else if (arg == QLatin1String("--customers") || arg == QLatin1String("--seed")) {
            if (!value(&v)) return QStringLiteral("%1 needs a number").arg(arg);
            bool ok = false;
            if (arg == QLatin1String("--customers")) {
                a.customers = v.toLongLong(&ok);
                if (!ok || a.customers < 1 || a.customers > 100000000)
                    return QStringLiteral("--customers needs a whole number from 1 to 100000000, not \"%1\"")
                        .arg(v);
            } else {
                a.seed = v.toULongLong(&ok);
                if (!ok) return QStringLiteral("--seed needs a whole number, not \"%1\"").arg(v);
            }
        } else if (arg.startsWith(QLatin1Char('-'))) {
            return QStringLiteral("unknown option %1").arg(arg);
        } else if (a.command.isEmpty()) {
            if (arg != QLatin1String("init") && arg != QLatin1String("demo") &&
                arg != QLatin1String("passwd") && arg != QLatin1String("import") &&
                arg != QLatin1String("backup") && arg != QLatin1String("restore") &&
                arg != QLatin1String("check"))
                return QStringLiteral("unknown command %1").arg(arg);
            a.command = arg;
        } else if (a.command == QLatin1String("passwd") && a.operatorName.isNull()) {
            a.operatorName = arg;
        } else if (a.command == QLatin1String("import") && a.importKind.isNull()) {
            if (arg != QLatin1String("customers") && arg != QLatin1String("products"))
                return QStringLiteral("import needs customers or products, not %1").arg(arg);
            a.importKind = arg;
        } else if (a.command == QLatin1String("import") && a.importFile.isNull()) {
            a.importFile = arg;
        } else if ((a.command == QLatin1String("backup") || a.command == QLatin1String("restore")) &&
                   a.file.isNull()) {
            a.file = arg;
        } else {
            return QStringLiteral("unexpected argument %1").arg(arg);
        }
    }
    // runAdmin checks a.help before the error text, so a --help placed before a bad argument still
    // shows the usage.
    if (a.help) return {};
    if (a.command.isEmpty()) return QStringLiteral("no command given");
    const bool init = a.command == QLatin1String("init");
    const bool demo = a.command == QLatin1String("demo");
    const bool passwd = a.command == QLatin1String("passwd");
    // True when any of the four sales counts was given.
    const bool sales = a.products >= 0 || a.bills >= 0 || a.lines >= 0 || a.rates >= 0;
    if (!demo && a.customers >= 0) return QStringLiteral("--customers belongs to the demo command");
    if (!demo && sales)
        return QStringLiteral("--products, --bills, --lines and --rates belong to the demo command");
    if (!demo && a.now.isValid()) return QStringLiteral("--now belongs to the demo command");
    const bool fileCommand = a.command == QLatin1String("backup") || a.command == QLatin1String("restore");
    // --force is only valid for init and restore.
    if (!init && a.command != QLatin1String("restore") && a.force)
        return QStringLiteral("--force belongs to the init and restore commands");
    if (fileCommand && a.file.trimmed().isEmpty()) return QStringLiteral("%1 needs a FILE").arg(a.command);
    if (!passwd && a.empty) return QStringLiteral("--empty belongs to the passwd command");
    // --lines alone also counts as sales here, but the next check then asks for --bills.
    if (demo && a.customers < 0 && !sales)
        return QStringLiteral("demo needs --customers N (or --products, --bills, --rates)");
    if (a.lines >= 0 && a.bills < 0) return QStringLiteral("--lines needs --bills");
    if (a.lines >= 0 && a.lines < a.bills)
        return QStringLiteral("--lines must be at least --bills: every bill has a line");
    if (a.command != QLatin1String("import") && !a.maps.isEmpty())
        return QStringLiteral("--map belongs to the import command");
    // Covers both a missing kind and a missing file, since the file slot fills only after the
    // kind.
    if (a.command == QLatin1String("import") && a.importFile.isEmpty())
        return QStringLiteral("import needs customers or products and the FILE");
    if (passwd && a.operatorName.trimmed().isEmpty())
        return QStringLiteral("passwd needs the operator's NAME");
    return {};
}

// Names the target in every message, so the user sees which server and database were meant.
QString describe(const ConnectionSettings& s) {
    if (s.driver == Driver::Postgres)
        return QStringLiteral("PostgreSQL database %1 on %2")
            .arg(s.database, s.server.isEmpty() ? QStringLiteral("the default server") : s.server);
    return QStringLiteral("SQLite database %1").arg(sqliteFilePath(s));
}

// Opens the database a command works on; says why on `err` when it cannot be opened or holds no tables.
bool openInitialised(Database& db, const ConnectionSettings& settings, QTextStream& err) {
    QString error;
    if (!db.open(settings, &error)) {
        err << "quorvan-admin: cannot open the " << describe(settings) << ": " << error.trimmed() << Qt::endl;
        return false;
    }
    // The presence of the custom table is what counts as an initialised database.
    if (!db.hasTable(QStringLiteral("custom"))) {
        err << "quorvan-admin: the " << describe(settings) << " holds no tables; run init first" << Qt::endl;
        return false;
    }
    return true;
}

int runDemo(const ConnectionSettings& settings, const Args& a, QTextStream& out, QTextStream& err) {
    Database db(QStringLiteral("qv_admin_demo"));
    if (!openInitialised(db, settings, err)) return ExitFailed;
    DemoOptions o;
    // Without --customers, -1 becomes 0. The other counts keep -1, meaning "not given", for
    // generateDemo.
    o.customers = int(std::max<qint64>(0, a.customers));
    o.products = int(a.products);
    o.bills = int(a.bills);
    o.lines = a.lines;
    o.rates = int(a.rates);
    o.seed = a.seed;
    if (a.now.isValid()) o.now = a.now;
    // Progress texts are written to out indented under the heading line.
    o.progress = [&out](const QString& text) { out << "  " << text << Qt::endl; };
    out << "adding " << o.customers << " demo customers";
    if (o.products >= 0) out << ", " << o.products << " products";
    if (o.bills >= 0) out << ", " << o.bills << " bills";
    if (o.lines >= 0) out << " with " << o.lines << " lines";
    if (o.rates >= 0) out << ", " << o.rates << " commission rates";
    out << " to the " << describe(settings) << Qt::endl;
    const DemoCounts counts = generateDemo(db, o);
    qint64 total = 0;
    // Prints each kind of row added with its count, and sums them for the last line.
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        out << "  " << it.key() << ": " << it.value() << Qt::endl;
        total += it.value();
    }
    out << "  rows in all: " << total << Qt::endl;
    return ExitOk;
}

// Asks for the new password twice; nullopt (after saying why on `err`) when they differ or the input ends.
std::optional<QString> askNewPassword(const SecretReader& readSecret, QTextStream& err) {
    // readSecret gives nullopt when the input ends. An empty first entry is refused, so removing a
    // password takes --empty.
    const std::optional<QString> first = readSecret(QStringLiteral("New password: "));
    if (!first) {
        err << "quorvan-admin: no password was given" << Qt::endl;
        return std::nullopt;
    }
    if (first->isEmpty()) {
        err << "quorvan-admin: the password is empty; use --empty to remove the password" << Qt::endl;
        return std::nullopt;
    }
    const std::optional<QString> second = readSecret(QStringLiteral("Retype new password: "));
    if (!second || *second != *first) {
        err << "quorvan-admin: the passwords do not match; nothing was changed" << Qt::endl;
        return std::nullopt;
    }
    return first;
}

int runPasswd(const ConnectionSettings& settings, const Args& a, const SecretReader& readSecret,
              QTextStream& out, QTextStream& err) {
    Database db(QStringLiteral("qv_admin_passwd"));
    QString error;
    if (!db.open(settings, &error)) {
        err << "quorvan-admin: cannot open the " << describe(settings) << ": " << error.trimmed() << Qt::endl;
        return ExitFailed;
    }
    // Only the operators' table is needed here, unlike openInitialised(), which looks for custom.
    if (!db.hasTable(QStringLiteral("admin"))) {
        err << "quorvan-admin: the " << describe(settings) << " holds no operators; run init first"
            << Qt::endl;
        return ExitFailed;
    }
    // The name is checked before the password is asked for, so a mistyped name costs no typing.
    if (!db.scalar(QStringLiteral("select count(*) from admin where UserName = :n"),
                   {{QStringLiteral("n"), a.operatorName}})
             .toInt()) {
        err << "quorvan-admin: there is no operator named \"" << a.operatorName << "\" in the "
            << describe(settings) << Qt::endl;
        return ExitFailed;
    }
    QString plain;
    // With --empty, plain stays empty and no password is asked for.
    if (!a.empty) {
        const std::optional<QString> typed = askNewPassword(readSecret, err);
        if (!typed) return ExitFailed;
        plain = *typed;
    }
    setOperatorPassword(db, a.operatorName, plain);
    out << (a.empty ? "the password of " : "a new password was set for ") << a.operatorName
        << (a.empty ? " was removed" : "") << Qt::endl;
    return ExitOk;
}

int runCheck(const ConnectionSettings& settings, QTextStream& out, QTextStream& err) {
    Database db(QStringLiteral("qv_admin_check"));
    if (!openInitialised(db, settings, err)) return ExitFailed;
    QElapsedTimer t;
    t.start();
    DatabaseCheck check(db);
    // One line per violation, written as found (the stream passes them on in blocks).
    const qint64 found = check.run([&out](const Violation& v) { out << v.line() << '\n'; });
    out << "checked the " << describe(settings) << " in "
        << QString::number(double(t.elapsed()) / 1000.0, 'f', 1) << " s: ";
    if (found == 0)
        out << "no violations";
    else
        out << found << (found == 1 ? " violation" : " violations");
    out << Qt::endl;
    // Any violation gives ExitFailed, matching the usage text's exit code 1.
    return found == 0 ? ExitOk : ExitFailed;
}

}  // namespace

int runAdmin(const QStringList& args, const QString& defaultHome, QTextStream& out, QTextStream& err,
             const SecretReader& readSecret) {
    Args a;
    const QString problem = parse(args, a);
    if (a.help) {
        out << usageText();
        return ExitOk;
    }
    if (!problem.isEmpty()) {
        err << "quorvan-admin: " << problem << "\n\n" << usageText();
        err.flush();
        return ExitUsage;
    }
    // The folder comes from --home, else the environment, else defaultHome.
    QString home = a.home;
    if (home.isEmpty()) home = qEnvironmentVariable("QUORVAN_HOME");
    if (home.isEmpty()) home = defaultHome;
    if (!QFileInfo(home).isDir()) {
        err << "quorvan-admin: the program folder " << home << " does not exist" << Qt::endl;
        return ExitFailed;
    }
    // Made absolute only after the existence check, so a relative --home is taken from the current
    // directory.
    home = QDir(home).absolutePath();

    ConnectionSettings settings;
    QString error;
    if (!readConnection(home, &settings, &error)) {
        err << "quorvan-admin: " << error << Qt::endl;
        return ExitFailed;
    }
    // Exceptions from any command are reported on err with the tool's prefix and end in
    // ExitFailed.
    try {
        if (a.command == QLatin1String("init")) {
            QElapsedTimer t;
            t.start();
            const QString done = initDatabase(settings, a.force);
            out << done << " in " << QString::number(double(t.elapsed()) / 1000.0, 'f', 1) << " s"
                << Qt::endl;
            return ExitOk;
        }
        if (a.command == QLatin1String("passwd")) return runPasswd(settings, a, readSecret, out, err);
        if (a.command == QLatin1String("import"))
            return runImportCommand(settings, a.importKind, a.importFile, a.maps, out, err);
        if (a.command == QLatin1String("backup")) return runBackup(settings, a.file, out, err);
        if (a.command == QLatin1String("restore")) return runRestore(settings, a.file, a.force, out, err);
        if (a.command == QLatin1String("check")) return runCheck(settings, out, err);
        // demo is the only command left: parse() accepts just seven command names.
        return runDemo(settings, a, out, err);
    } catch (const AdminError& e) {
        err << "quorvan-admin: " << e.message() << Qt::endl;
    } catch (const DbError& e) {
        err << "quorvan-admin: " << e.text() << Qt::endl;
    }
    return ExitFailed;
}

}  // namespace qv::admin
