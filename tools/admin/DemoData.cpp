/*
 * Fills a database with reproducible demo records: customers with contacts, schedules and
 * follow-up records, plus the categories, operators, units, products, salesmen, commission rates
 * and sales bills they refer to. generateDemo adjusts the options and hands them to a Generator.
 * Its run reads the lookup lists first, then does every write inside one transaction: supporting
 * records first, then customers, then bills. All bulk rows go through BulkInserter objects, which
 * are finished before their row counts are added to counts_. The steps share the Rng and the
 * loaded products, rates and per-day bill numbers, so products and rates must exist before
 * customers and bills are generated.
 */
#include "DemoData.h"

#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <algorithm>
#include <memory>
#include <numeric>
#include <random>

#include "BulkInsert.h"
#include "Database.h"
#include "DemoWords.h"
#include "Money.h"
#include "Transaction.h"

namespace qv::admin {

namespace {

// Deterministic for a given seed on every platform (the standard distributions are not).
class Rng {
public:
    // The same seed always replays the same sequence of 64-bit draws, because the engine's output
    // is fixed by the C++ standard.
    explicit Rng(quint64 seed) : g_(seed) {}
    // Takes the raw draw modulo n. When n is 1, 0 or negative it returns 0 without consuming a
    // draw, so the draws that follow depend on the list sizes in use.
    int below(int n) { return n <= 1 ? 0 : int(g_() % quint64(n)); }
    // Both ends are inclusive: between(1, 3) is 1 + below(3), giving 1, 2 or 3.
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }
    // The top 53 bits of a draw, times 2^-53, give a double in [0, 1). A p of 0 is never true and
    // a p of 1 is always true.
    bool chance(double p) { return double(g_() >> 11) * 0x1.0p-53 < p; }
    // Uses the same 53-bit mapping as chance, giving a value in [0, 1) that scales prices and
    // other factors.
    double unit() { return double(g_() >> 11) * 0x1.0p-53; }
    // Precondition: the list is non-empty, because below(0) yields index 0 and at(0) needs an
    // element.
    const QString& pick(const QStringList& l) { return l.at(below(int(l.size()))); }
    // Draws one value per character, so leading zeros can occur: digits(3) may give "007".
    QString digits(int n) {
        QString s(n, QLatin1Char('0'));
        for (int i = 0; i < n; ++i) s[i] = QLatin1Char(char('0' + below(10)));
        return s;
    }

private:
    // Only this engine comes from the standard library; every mapping of its output onto ranges is
    // done by hand above.
    std::mt19937_64 g_;
};

// A demo login: name goes into admin.UserName and role into admin.PartName, and the role also
// selects which rights are copied.
struct Operator {
    QString name;
    QString role;
};

// The product fields that bills repeat on each line; price is the sale price, and the commission
// is also computed from it.
struct Product {
    QString code;
    QString name;
    QString spec;
    QString unit;
    Money price;
};

// One province and city pair from citytel or from the fallback list. shortCity is the prefix used
// to build company names.
struct Place {
    QString province;
    QString city;
    QString shortCity;  // the city as it begins a company name
};

constexpr int kSqliteCacheKiB = 256 * 1024;

// Times of the demo data are wall-clock times; kept free of time zones, they cost no zone lookups.
QDateTime at(QDate day, QTime time) { return QDateTime(day, time, Qt::UTC); }

// The 0x1f separator keeps ("ab", "c") and ("a", "bc") apart as keys, as long as neither part
// contains that character.
QString key2(const QString& a, const QString& b) { return a + QChar(0x1f) + b; }

// One instance per run. It holds the options, the Rng and the lists that each step builds for the
// steps after it.
class Generator {
public:
    // now_ is rebuilt from the date and time of o.now as a UTC value, so that it compares directly
    // with every time made by at().
    Generator(Database& db, const DemoOptions& o)
        : db_(db), o_(o), rng_(o.seed), now_(at(o.now.date(), o.now.time())) {}

    // The order is fixed: lookup lists outside the transaction, then supporting records, bill
    // numbers, customers and bills inside it.
    DemoCounts run() {
        QElapsedTimer timer;
        timer.start();
        loadReferenceData();
        // Each insert into a table with a unique index keeps a statement journal; in memory it costs no
        // file writes. A bigger page cache keeps the growing indexes in memory.
        QVariant oldCache, oldTemp;
        if (db_.isSqlite()) {
            oldCache = db_.scalar(QStringLiteral("pragma cache_size"));
            oldTemp = db_.scalar(QStringLiteral("pragma temp_store"));
            db_.exec(QStringLiteral("pragma cache_size = -%1").arg(kSqliteCacheKiB));
            db_.exec(QStringLiteral("pragma temp_store = memory"));
        }
        {
            // Every write of the run shares this one transaction, and commit happens only after
            // customers and bills are done.
            Transaction tx(db_);
            // Customer categories are ensured first; the leaf codes collected here feed the
            // Category column of each customer.
            ensureCategories(QStringLiteral("Dict_Cust_Category"), words::customerCategories(), &custLeaves_);
            ensureOperators();
            // In customers-only mode products, units, salesmen, rates and bill numbers are
            // skipped, and customers get no related records.
            if (!o_.customersOnly) {
                ensureCategories(QStringLiteral("Dict_Product_Category"), words::productCategories(),
                                 nullptr);
                ensureUnits();
                ensureProducts();
                ensureSalesmen();
                ensureCommissions();
                // Must come before generateCustomers, because bills made per customer already take
                // numbers from billSeq_.
                loadBillSequences();
            }
            generateCustomers();
            // A non-negative bill count means a fixed number of bills made after the customers. A
            // negative count means bills were drawn per customer.
            if (!o_.customersOnly && o_.bills >= 0) generateBills();
            note(QStringLiteral("committing"));
            tx.commit();
        }
        if (oldCache.isValid()) db_.exec(QStringLiteral("pragma cache_size = %1").arg(oldCache.toLongLong()));
        if (oldTemp.isValid()) db_.exec(QStringLiteral("pragma temp_store = %1").arg(oldTemp.toInt()));
        // Milliseconds become seconds with one decimal: 12345 ms shows as "12.3 s".
        note(QStringLiteral("done in %1 s").arg(double(timer.elapsed()) / 1000.0, 0, 'f', 1));
        return counts_;
    }

private:
    // Progress reporting is optional; without a callback, notes are dropped.
    void note(const QString& text) {
        if (o_.progress) o_.progress(text);
    }

    // An explicit positive option wins; otherwise BulkInserter chooses a batch size from the
    // database and the column count.
    int perStatement(int columns) const {
        return o_.rowsPerStatement > 0 ? o_.rowsPerStatement
                                       : BulkInserter::defaultRowsPerStatement(db_, columns);
    }

    // ---- reference data, read before the transaction starts ----------------------------------------

    QStringList readList(const QString& table, const QStringList& fallback) {
        // Values come back in id order, trimmed, with blanks and repeats dropped. A missing table
        // or a table with no usable rows yields the fallback instead.
        QStringList out;
        if (db_.hasTable(table)) {
            QSqlQuery q = db_.exec(QStringLiteral("select name from %1 order by id").arg(table));
            while (q.next()) {
                const QString v = q.value(0).toString().trimmed();
                if (!v.isEmpty() && !out.contains(v)) out << v;
            }
        }
        return out.isEmpty() ? fallback : out;
    }

    // Runs before the transaction. It fills the lists that later picks draw from; most have
    // fallbacks so that pick never sees an empty list.
    void loadReferenceData() {
        custTypes_ = readList(QStringLiteral("Dict_Type"), words::fallbackCustTypes());
        custLevels_ = readList(QStringLiteral("Dict_custlevel"), words::fallbackCustLevels());
        custSources_ = readList(QStringLiteral("Dict_CustFrom"), words::fallbackCustSources());
        // The home country is the listed literal when present, else the first country read; 97% of
        // customers get it.
        countries_ = readList(QStringLiteral("Dict_Country"), {QStringLiteral("中国")});
        home_ = countries_.contains(QStringLiteral("中国")) ? QStringLiteral("中国") : countries_.first();
        positions_ = readList(QStringLiteral("Dict_zw"), words::fallbackPositions());
        departments_ = readList(QStringLiteral("Dict_Department"), words::fallbackDepartments());
        activities_ = readList(QStringLiteral("Dict_activity"), words::fallbackActivities());
        subjects_ = readList(QStringLiteral("T_subject"), words::fallbackSubjects());
        visitResults_ = readList(QStringLiteral("DICT_visitresult"), words::fallbackVisitResults());
        feedbackResults_ = readList(QStringLiteral("T_feedbackresult"), words::fallbackFeedbackResults());
        finishStates_ = readList(QStringLiteral("t_finish"), words::fallbackFinishStates());
        phases_ = readList(QStringLiteral("T_custphase"), words::fallbackPhases());
        states_ = readList(QStringLiteral("T_custstate"), words::fallbackStates());
        // The staff list has an empty fallback; ensureSalesmen later adds every salesman to it.
        staff_ = readList(QStringLiteral("Dict_people"), {});

        // Province and city pairs are de-duplicated on their key2 value; fallback places are used
        // only when citytel yields none.
        QSqlQuery q = db_.exec(QStringLiteral("select spro, scity from citytel order by ID"));
        QSet<QString> seen;
        while (q.next()) {
            const QString pro = q.value(0).toString().trimmed();
            const QString city = q.value(1).toString().trimmed();
            if (pro.isEmpty() || city.isEmpty() || seen.contains(key2(pro, city))) continue;
            seen.insert(key2(pro, city));
            places_.push_back({pro, city, shortCity(city)});
        }
        if (places_.empty())
            for (const words::Place& p : words::fallbackPlaces())
                places_.push_back({p.province, p.city, shortCity(p.city)});

        // The first admin by UserID owns most generated records. When the table has no row, the
        // scalar is invalid and "Admin" is used.
        const QVariant first = db_.scalar(QStringLiteral("select UserName from admin order by UserID"));
        adminName_ = first.isValid() ? first.toString() : QStringLiteral("Admin");
    }

    // Drops a trailing 市 only from names longer than two characters, so a two-character city keeps
    // its full name.
    static QString shortCity(const QString& city) {
        if (city.size() > 2 && city.endsWith(QStringLiteral("市"))) return city.left(city.size() - 1);
        return city;
    }

    // ---- supporting records --------------------------------------------------------------------------

    void count(const QString& table, qint64 n = 1) { counts_[table] += n; }

    // Inserts each template code the table lacks, then collects leaf codes: codes that no other
    // template code extends. For 01, 0101 and 0102 the leaves are 0101 and 0102.
    void ensureCategories(const QString& table, const std::vector<words::Category>& cats,
                          QStringList* leaves) {
        for (const words::Category& c : cats) {
            const bool exists =
                db_.scalar(QStringLiteral("select count(*) from %1 where Code = :code").arg(table),
                           {{QStringLiteral("code"), c.code}})
                    .toInt() > 0;
            if (!exists) {
                db_.exec(QStringLiteral("insert into %1 (Code, Name) values (:code, :name)").arg(table),
                         {{QStringLiteral("code"), c.code}, {QStringLiteral("name"), c.name}});
                count(table);
            }
        }
        // Product categories pass null, because only customers take a category.
        if (!leaves) return;
        for (const words::Category& c : cats) {
            const bool hasChild = std::any_of(cats.begin(), cats.end(), [&](const words::Category& o) {
                return o.code.size() > c.code.size() && o.code.startsWith(c.code);
            });
            if (!hasChild) *leaves << c.code;
        }
    }

    // owners_ starts with the admin name and then lists all four operators, whether they were
    // inserted now or already existed. The owner pick in generateCustomers relies on that order
    // and on there being at least two entries.
    void ensureOperators() {
        const std::vector<Operator> wanted = {
            {QStringLiteral("王芳"), QStringLiteral("普通用户")},
            {QStringLiteral("李强"), QStringLiteral("普通用户")},
            {QStringLiteral("刘洋"), QStringLiteral("普通用户")},
            {QStringLiteral("陈静"), QStringLiteral("超级管理员")},
        };
        owners_ = {adminName_};
        for (const Operator& op : wanted) {
            owners_ << op.name;
            const bool exists =
                db_.scalar(QStringLiteral("select count(*) from admin where UserName = :name"),
                           {{QStringLiteral("name"), op.name}})
                    .toInt() > 0;
            // An existing operator keeps its stored row and rights untouched.
            if (exists) continue;
            const Params p = {{QStringLiteral("name"), op.name},
                              {QStringLiteral("password"), QStringLiteral("")},  // no password
                              {QStringLiteral("role"), op.role},
                              {QStringLiteral("remark"), QStringLiteral("演示操作员")},
                              {QStringLiteral("permit"), op.role == QStringLiteral("普通用户") ? 1 : 0}};
            // Permit is 1 for one role and 0 for the other, taken from the Params built above.
            db_.exec(QStringLiteral("insert into admin (UserName, Password, PartName, Remark, Permit) "
                                    "values (:name, :password, :role, :remark, :permit)"),
                     p);
            count(QStringLiteral("admin"));
            // A new operator starts with a copy of his role's rights, in the catalogue's order.
            const int n = db_.execute(
                QStringLiteral("insert into T_UserAuthority (UserName, Code, FunctionName, Authority, Tag) "
                               "select :name, Code, FunctionName, Authority, Tag from T_PartAuthority "
                               "where PartName = :role order by Code"),
                p);
            // The copied rights are counted by the rows the insert-select reports.
            count(QStringLiteral("T_UserAuthority"), n);
        }
    }

    // Adds each template unit missing from Dict_unit. The set also records units added in this
    // run, so templates sharing a unit insert it once.
    void ensureUnits() {
        QSet<QString> have;
        QSqlQuery q = db_.exec(QStringLiteral("select name from Dict_unit order by id"));
        while (q.next()) have.insert(q.value(0).toString().trimmed());
        for (const words::ProductTemplate& t : words::productTemplates()) {
            if (have.contains(t.unit)) continue;
            db_.exec(QStringLiteral("insert into Dict_unit (name) values (:name)"),
                     {{QStringLiteral("name"), t.unit}});
            have.insert(t.unit);
            count(QStringLiteral("Dict_unit"));
        }
    }

    // Highest number behind `prefix` among codes of exactly prefix + `width` digits (0 when none).
    qint64 highestNumber(const QString& table, const QString& column, const QString& prefix, int width) {
        // Checks code lengths from width to width + 3 one by one. Within one length, the string
        // max of digit codes equals the numeric max; SP with width 5 covers codes 7 to 10
        // characters long.
        qint64 best = 0;
        for (int w = width; w <= width + 3; ++w) {
            const QVariant v = db_.scalar(
                QStringLiteral("select max(%1) from %2 where %1 like :p and %3 = :w")
                    .arg(column, table, db_.dialect().len(column)),
                {{QStringLiteral("p"), prefix + QLatin1Char('%')}, {QStringLiteral("w"), prefix.size() + w}});
            bool ok = false;
            // A null max becomes an empty string and a non-numeric tail fails toLongLong; both
            // leave ok false and are skipped.
            const qint64 n = v.toString().mid(prefix.size()).toLongLong(&ok);
            if (ok) best = std::max(best, n);
        }
        return best;
    }

    // Zero-pads to width but never truncates: numbered("SP", 42, 5) is "SP00042", and
    // numbered("SP", 123456, 5) keeps all six digits.
    static QString numbered(const QString& prefix, qint64 n, int width) {
        return prefix + QStringLiteral("%1").arg(n, width, 10, QLatin1Char('0'));
    }

    void ensureProducts() {
        const auto& templates = words::productTemplates();
        const QStringList& makers = words::productMakers();
        // By default one product per 50 customers, clamped between kinds and kinds × (1 + makers).
        // With 20 kinds and 5 makers, 10000 customers give 200, clamped to 120.
        const int kinds = int(templates.size());
        // Every article first in its plain form, then under the makers' names: names stay unique.
        const int wanted = o_.products >= 0
                               ? o_.products
                               : std::clamp(o_.customers / 50, kinds, kinds * int(1 + makers.size()));
        // New product codes continue after the highest stored SP number, so repeated runs do not
        // collide on codes.
        const qint64 start = highestNumber(QStringLiteral("T_Products"), QStringLiteral("Product_Code"),
                                           QStringLiteral("SP"), 5);
        BulkInserter ins(
            db_, QStringLiteral("T_Products"),
            {QStringLiteral("Product_Code"), QStringLiteral("Product"), QStringLiteral("Product_Specific"),
             QStringLiteral("SalePrice"), QStringLiteral("CostPrice"), QStringLiteral("Unit_Name"),
             QStringLiteral("Memo"), QStringLiteral("GoodsType")},
            perStatement(8));
        QSet<QString> names;
        for (int i = 0; i < wanted; ++i) {
            // Templates repeat in a cycle, so product i uses template i mod kinds.
            const words::ProductTemplate& t = templates[size_t(i % kinds)];
            const qint64 number = start + 1 + i;
            const bool plain = i < kinds;
            // Past the makers' names a series number keeps the names apart.
            const int variant = i / kinds - 1;
            // With 20 kinds and 5 makers, i = 130 gives variant 5, maker 0 and series 1, so the
            // name gets the series suffix with number 2.
            const int series = plain ? 0 : variant / int(makers.size());
            Product p;
            p.code = numbered(QStringLiteral("SP"), number, 5);
            const QString base = plain ? t.name : makers.at(variant % int(makers.size())) + t.name;
            p.name = series > 0 ? base + QStringLiteral("%1型").arg(series + 1) : base;
            // Two articles of one name (different models) are told apart by the next free series number.
            for (int n = std::max(series + 1, 1); names.contains(p.name);)
                p.name = base + QStringLiteral("%1型").arg(++n);
            // names holds only this run's products; stored product names are not consulted.
            names.insert(p.name);
            // Plain products keep the template spec. The others add a letter A–Z (by i mod 26) and
            // the number 100 + i.
            p.spec = plain ? t.spec
                           : QStringLiteral("%1 %2-%3").arg(t.spec).arg(QChar(u'A' + i % 26)).arg(100 + i);
            p.unit = t.unit;
            // Maker variants are priced at 0.8 to 1.5 times the template price.
            const double factor = plain ? 1.0 : 0.8 + 0.7 * rng_.unit();
            // The price is rounded to two decimals, and fromUnits gets that figure times 100:
            // 12.34 × 1.1 gives llround(1357.4) = 1357, passed as 135700.
            p.price = Money::fromUnits(std::llround(t.price * factor * 100.0) * 100);
            // Cost is 60% to 80% of the sale price, rounded the same way.
            const Money cost =
                Money::fromUnits(std::llround(p.price.toDouble() * (0.6 + 0.2 * rng_.unit()) * 100.0) * 100);
            // The memo is set for about one product in five. GoodsType takes the template's
            // category code.
            ins.add({p.code, p.name, p.spec, p.price.toVariant(), cost.toVariant(), p.unit,
                     rng_.chance(0.2) ? QVariant(QStringLiteral("畅销")) : QVariant(), t.category});
            products_.push_back(p);
        }
        // finish flushes the last partial batch; rowCount is complete only after it.
        ins.finish();
        count(ins.table(), ins.rowCount());
        // A run that adds no products loads the stored ones, so bills and rates still have
        // products to use.
        if (products_.empty()) loadProducts();
    }

    // The stored products, for bills and rates of a run that adds none.
    void loadProducts() {
        // Reads in Product_ID order; rows with a blank code are skipped, and the stored SalePrice
        // becomes the price.
        QSqlQuery q =
            db_.exec(QStringLiteral("select Product_Code, Product, Product_Specific, Unit_Name, SalePrice "
                                    "from T_Products order by Product_ID"));
        while (q.next()) {
            if (q.value(0).toString().trimmed().isEmpty()) continue;
            products_.push_back({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                 q.value(3).toString(), Money::fromVariant(q.value(4))});
        }
    }

    // The salesmen the rates ask for: six, or as many as the rates need over the products.
    int salesmenWanted() const {
        // Rounds rates / products up, with at least six salesmen, so there are enough
        // salesman-product pairs. 1000 rates over 120 products gives (1000 + 119) / 120 = 9
        // salesmen.
        if (o_.rates <= 0 || products_.empty()) return 6;
        const qint64 perProduct =
            (qint64(o_.rates) + qint64(products_.size()) - 1) / qint64(products_.size());
        return int(std::max<qint64>(6, perProduct));
    }

    void ensureSalesmen() {
        const QStringList names = {QStringLiteral("张伟"), QStringLiteral("王静"), QStringLiteral("李娜"),
                                   QStringLiteral("周杰"), QStringLiteral("杨帆"), QStringLiteral("赵敏")};
        // Falls back to the first department when the literal one is missing.
        const QString branch =
            departments_.contains(QStringLiteral("销售部")) ? QStringLiteral("销售部") : departments_.first();
        QStringList all = names;
        QSet<QString> taken(names.begin(), names.end());
        const int wanted = salesmenWanted();
        // Draws names until there are enough. After 50 × wanted attempts each name gets the
        // attempt number appended, so the loop always ends.
        for (int tries = 0; all.size() < wanted; ++tries) {
            const QString name = tries < 50 * wanted ? personName() : personName() + QString::number(tries);
            if (taken.contains(name)) continue;
            taken.insert(name);
            all << name;
        }
        // Each salesman ends up in the staff list and in T_People unless already present there.
        for (const QString& name : std::as_const(all)) {
            salesmen_ << name;
            // The bill editor offers the staff list; commission rates apply where both lists agree.
            if (!staff_.contains(name)) {
                db_.exec(QStringLiteral("insert into Dict_people (name) values (:name)"),
                         {{QStringLiteral("name"), name}});
                staff_ << name;
                count(QStringLiteral("Dict_people"));
            }
            // An existing T_People row is kept as it is, and then no details are drawn for that
            // name, which shifts later draws.
            if (db_.scalar(QStringLiteral("select count(*) from T_People where people = :name"),
                           {{QStringLiteral("name"), name}})
                    .toInt() > 0)
                continue;
            // Only three of the fixed names are stored as male; every other name, including
            // generated ones, is stored as female.
            const bool male = name == QStringLiteral("张伟") || name == QStringLiteral("周杰") ||
                              name == QStringLiteral("杨帆");
            // Years 1975 to 1999 and days 1 to 28 give a valid date in any month.
            const QDate birthday = QDate(1975 + rng_.below(25), 1 + rng_.below(12), 1 + rng_.below(28));
            // The ID card field is 4 fixed digits, 2 random digits, the 8-digit birthday and 4
            // random digits: 18 characters.
            db_.exec(QStringLiteral(
                         "insert into T_People (people, sex, tel, Birthday, IDCard, Branch, Email, learn, "
                         "polity, Address) values (:people, :sex, :tel, :birthday, :idcard, :branch, "
                         ":email, :learn, :polity, :address)"),
                     {{QStringLiteral("people"), name},
                      {QStringLiteral("sex"), male ? QStringLiteral("男") : QStringLiteral("女")},
                      {QStringLiteral("tel"), QStringLiteral("13") + rng_.digits(9)},
                      {QStringLiteral("birthday"), at(birthday, QTime(0, 0))},
                      {QStringLiteral("idcard"), QStringLiteral("3205") + rng_.digits(2) +
                                                     birthday.toString(QStringLiteral("yyyyMMdd")) +
                                                     rng_.digits(4)},
                      {QStringLiteral("branch"), branch},
                      {QStringLiteral("email"),
                       rng_.digits(9).replace(0, 1, QLatin1Char('5')) + QStringLiteral("@qq.com")},
                      {QStringLiteral("learn"), rng_.pick(words::educations())},
                      {QStringLiteral("polity"), rng_.pick(words::polities())},
                      {QStringLiteral("address"), places_[size_t(rng_.below(int(places_.size())))].city +
                                                      rng_.pick(words::streets()) +
                                                      QStringLiteral("%1号").arg(rng_.between(1, 300))}});
            count(QStringLiteral("T_People"));
        }
        // Set only after all salesmen are stored; ensureCommissions writes it into every rate row.
        branch_ = branch;
    }

    // Reads the number before the first '%': "3.5%" gives 3.5. A missing or leading '%', or text
    // that is not a number, gives 0.
    static double rateOf(const QString& goodsTc) {
        const int pc = goodsTc.indexOf(QLatin1Char('%'));
        if (pc <= 0) return 0;
        return goodsTc.left(pc).trimmed().toDouble();
    }

    // Stored rates are read first. The first rate in ID order wins for each salesman and product
    // code, and stored names block duplicate pairs.
    void ensureCommissions() {
        // Existing rates count for the bills; a pair of salesman and product name is never repeated.
        QSet<QString> namePairs;
        QSqlQuery q = db_.exec(
            QStringLiteral("select people, GoodsCode, GoodsName, GoodsTC from T_PeopleTC order by ID"));
        while (q.next()) {
            const QString people = q.value(0).toString();
            const QString code = key2(people, q.value(1).toString());
            if (!rates_.contains(code)) rates_.insert(code, rateOf(q.value(3).toString()));
            namePairs.insert(key2(people, q.value(2).toString()));
        }
        BulkInserter ins(db_, QStringLiteral("T_PeopleTC"),
                         {QStringLiteral("people"), QStringLiteral("GoodsCode"), QStringLiteral("GoodsName"),
                          QStringLiteral("GoodsType"), QStringLiteral("GoodsTC"), QStringLiteral("date"),
                          QStringLiteral("Branch"), QStringLiteral("UserName")},
                         perStatement(8));
        qint64 added = 0;
        // Draws a whole rate from 1 to 8, plus 0.5 in 15% of cases, dated 30 to 700 days back and
        // left undated one time in ten. It is stored as text such as "3.5%".
        auto add = [&](const QString& man, const Product& p) {
            ++added;
            namePairs.insert(key2(man, p.name));
            const bool half = rng_.chance(0.15);
            const double rate = rng_.between(1, 8) + (half ? 0.5 : 0.0);
            const QDateTime when = now_.addDays(-rng_.between(30, 700));
            ins.add({man, p.code, p.name, QStringLiteral("销售额提成"),
                     QString::number(rate) + QLatin1Char('%'),
                     rng_.chance(0.9) ? QVariant(at(when.date(), QTime(0, 0))) : QVariant(), branch_,
                     adminName_});
            // A rate already known for this salesman and product code keeps priority in bill
            // commissions.
            if (!rates_.contains(key2(man, p.code))) rates_.insert(key2(man, p.code), rate);
        };
        // A negative count gives each new salesman-product pair a 70% chance. A positive count
        // adds up to exactly that many new rows.
        if (o_.rates < 0) {
            for (const QString& man : std::as_const(salesmen_))
                for (const Product& p : products_)
                    if (!namePairs.contains(key2(man, p.name)) && rng_.chance(0.7)) add(man, p);
        } else if (o_.rates > 0) {
            if (products_.empty()) throw DbError(QStringLiteral("commission rates need products"));
            // The pairs of salesman and product in a scattered order that meets each pair once.
            const qint64 pairs = qint64(salesmen_.size()) * qint64(products_.size());
            // The step grows by 2 until it shares no factor with pairs, so k × step + offset mod
            // pairs visits each pair once. With 720 pairs, 7919 leaves remainder 719 and already
            // qualifies.
            qint64 step = 7919;
            while (std::gcd(step, pairs) != 1) step += 2;
            // below takes an int, so the offset is drawn below at most 2^30.
            const qint64 offset = rng_.below(int(std::min<qint64>(pairs, 1 << 30)));
            // Stops after o_.rates additions or after every pair, whichever comes first. Pairs
            // already named in stored rows can leave fewer than asked.
            for (qint64 k = 0; k < pairs && added < o_.rates; ++k) {
                // The 128-bit product keeps k × step from overflowing for large pair counts.
                const qint64 pair = qint64((__int128(k) * step + offset) % pairs);
                // The pair number splits into a salesman index (pair / products) and a product
                // index (pair mod products).
                const QString& man = salesmen_.at(int(pair / qint64(products_.size())));
                const Product& p = products_[size_t(pair % qint64(products_.size()))];
                if (!namePairs.contains(key2(man, p.name))) add(man, p);
            }
        }
        // Flushes the rows still buffered so the count covers all of them.
        ins.finish();
        count(ins.table(), ins.rowCount());
    }

    // Codes are FH plus an 8-digit date plus a 4-digit sequence, 14 characters in all. Each day
    // keeps its highest sequence, so a code ending in 0012 sets that day to 12.
    void loadBillSequences() {
        QSqlQuery q = db_.exec(QStringLiteral("select BillCode from T_sale where BillCode like :p"),
                               {{QStringLiteral("p"), QStringLiteral("FH%")}});
        while (q.next()) {
            const QString code = q.value(0).toString();
            if (code.size() != 14) continue;
            const QDate day = QDate::fromString(code.mid(2, 8), QStringLiteral("yyyyMMdd"));
            bool ok = false;
            const int seq = code.mid(10).toInt(&ok);
            if (day.isValid() && ok) billSeq_[day] = std::max(billSeq_.value(day), seq);
        }
    }

    // The next number of the day; a full day (four digits) moves the bill to the day before, and `day`
    // tells the caller which day that is, so that the bill's date matches its number.
    QString nextBillCode(QDate& day) {
        while (billSeq_.value(day) >= 9999) day = day.addDays(-1);
        // The loop above leaves a day with at most 9998 used, so the next sequence fits in four
        // digits.
        const int seq = billSeq_.value(day) + 1;
        billSeq_[day] = seq;
        return QStringLiteral("FH") + day.toString(QStringLiteral("yyyyMMdd")) +
               QStringLiteral("%1").arg(seq, 4, 10, QLatin1Char('0'));
    }

    // ---- customers and their records -----------------------------------------------------------------

    QString personName() {
        // A surname plus one given-name character, with a second character in 60% of cases.
        QString n = rng_.pick(words::surnames()) + rng_.pick(words::givenNameChars());
        if (rng_.chance(0.6)) n += rng_.pick(words::givenNameChars());
        return n;
    }

    // A two-digit head plus nine random digits makes an 11-digit number.
    QString mobile() {
        static const char* heads[] = {"13", "15", "18", "17"};
        return QLatin1String(heads[rng_.below(4)]) + rng_.digits(9);
    }
    // A leading 0, a 2- or 3-digit area number and 8 digits.
    QString phone() { return QLatin1Char('0') + QString::number(rng_.between(10, 999)) + rng_.digits(8); }
    // Six digits whose first is 1 to 8, so a code never starts with 0 or 9.
    QString postCode() { return QString::number(rng_.between(1, 8)) + rng_.digits(5); }

    // Hours 8 to 17, minutes 0, 15, 30 or 45.
    QDateTime businessTime(QDate day) { return at(day, QTime(rng_.between(8, 17), rng_.below(4) * 15, 0)); }
    // A moment between two points in time, during business hours.
    QDateTime timeBetween(const QDateTime& from, const QDateTime& to) {
        // Only dates are bounded: an inverted range collapses to from's date, and the time of day
        // is drawn anew.
        const qint64 days = std::max<qint64>(0, from.date().daysTo(to.date()));
        return businessTime(from.date().addDays(rng_.below(int(days) + 1)));
    }

    // Company names are unique: the customer number is mapped one-to-one onto the combinations of city,
    // trade name and line of business, spread so that neighbouring numbers look unrelated.
    void setUpNames() {
        // The space holds every combination of place, two brand characters and industry. The step
        // grows by 2 until it is coprime with the space, so number × step + 7 mod space is
        // one-to-one across any run of consecutive numbers no longer than the space.
        const qint64 b = words::brandChars().size();
        nameSpace_ = qint64(places_.size()) * b * b * words::industries().size();
        nameStep_ = 1000003;
        while (std::gcd(nameStep_, nameSpace_) != 1) nameStep_ += 2;
    }

    // place points into places_, which does not change after loadReferenceData.
    struct NameParts {
        const Place* place;
        QString company;
        QString web;  // Latin trade name for addresses
        QString industry;
    };

    // Splits the scrambled index in mixed radix. With 10 places, 4 industries and 20 brand
    // characters, index 1234 gives place 4, then 123 gives industry 3, then 30 gives brands 10 and
    // 1.
    NameParts nameOf(qint64 number) {
        const QStringList& brands = words::brandChars();
        const QStringList& latin = words::brandPinyin();
        const QStringList& inds = words::industries();
        const qint64 b = brands.size();
        // The 128-bit product keeps number × step from overflowing.
        qint64 idx = qint64((__int128(number) * nameStep_ + 7) % nameSpace_);
        const Place& place = places_[size_t(idx % qint64(places_.size()))];
        idx /= qint64(places_.size());
        const int ind = int(idx % inds.size());
        idx /= inds.size();
        const int b1 = int(idx % b), b2 = int(idx / b % b);
        return {&place, place.shortCity + brands[b1] + brands[b2] + inds[ind] + QStringLiteral("有限公司"),
                latin[b1] + latin[b2], inds[ind]};
    }

    // setUpNames has to run first, because nameOf uses its space and step.
    void generateCustomers() {
        setUpNames();
        // Lines of one bill take products this far apart: different products while there are enough.
        productStride_ = 1;
        // The stride starts near a third of the product count and rises until coprime with it, so
        // three lines of a bill hit distinct products. With 120 products the stride is 41: first,
        // first + 41 and first + 82.
        if (products_.size() > 1) {
            productStride_ = qint64(products_.size()) / 3 + 1;
            while (std::gcd(productStride_, qint64(products_.size())) != 1) ++productStride_;
        }
        const qint64 start =
            highestNumber(QStringLiteral("custom"), QStringLiteral("CustCode"), QStringLiteral("KH"), 6);
        // The width is at least six digits, and more when the last number needs them: start 999990
        // plus 20 customers gives 7 digits.
        const int width = std::max(6, int(QString::number(start + o_.customers).size()));
        const bool related = !o_.customersOnly;

        auto make = [&](const QString& table, const QStringList& cols) {
            return std::make_unique<BulkInserter>(db_, table, cols, perStatement(int(cols.size())));
        };
        auto cust =
            make(QStringLiteral("custom"),
                 {QStringLiteral("CustCode"),    QStringLiteral("Company"),   QStringLiteral("CustType"),
                  QStringLiteral("Category"),    QStringLiteral("Country"),   QStringLiteral("Province"),
                  QStringLiteral("City"),        QStringLiteral("Address"),   QStringLiteral("PostCode"),
                  QStringLiteral("Tel"),         QStringLiteral("Fax"),       QStringLiteral("Income"),
                  QStringLiteral("Email"),       QStringLiteral("Url"),       QStringLiteral("CustFrom"),
                  QStringLiteral("Introduce"),   QStringLiteral("F_User"),    QStringLiteral("Adddate"),
                  QStringLiteral("MainContact"), QStringLiteral("OtherInfo"), QStringLiteral("Memo3"),
                  QStringLiteral("custlevel"),   QStringLiteral("mobile")});
        // These stay null in customers-only mode; the finishing loop at the end skips nulls.
        std::unique_ptr<BulkInserter> contact, sched, price, visit, feedback, track, bargain, sale, line;
        if (related) {
            contact = make(QStringLiteral("contact"),
                           {QStringLiteral("CustCode"), QStringLiteral("Name"), QStringLiteral("Main"),
                            QStringLiteral("Position"), QStringLiteral("Department"), QStringLiteral("Email"),
                            QStringLiteral("Address"), QStringLiteral("PostCode"), QStringLiteral("Tel"),
                            QStringLiteral("Mobile"), QStringLiteral("HomeTel"), QStringLiteral("Fax"),
                            QStringLiteral("Birthday"), QStringLiteral("introduce"), QStringLiteral("F_User"),
                            QStringLiteral("Company")});
            sched = make(QStringLiteral("T_Schedule"),
                         {QStringLiteral("CustCode"), QStringLiteral("Subject"), QStringLiteral("Type"),
                          QStringLiteral("Company"), QStringLiteral("Contact"), QStringLiteral("StartDate"),
                          QStringLiteral("Memo"), QStringLiteral("F_User"), QStringLiteral("Awoke"),
                          QStringLiteral("AwokeDate"), QStringLiteral("finish")});
            price =
                make(QStringLiteral("T_price"),
                     {QStringLiteral("custcode"), QStringLiteral("baojiatime"), QStringLiteral("sort"),
                      QStringLiteral("type"), QStringLiteral("filepath"), QStringLiteral("people"),
                      QStringLiteral("unitnumber"), QStringLiteral("guige"), QStringLiteral("unitprice")});
            visit =
                make(QStringLiteral("T_visit"),
                     {QStringLiteral("custcode"), QStringLiteral("visittime"), QStringLiteral("personnel"),
                      QStringLiteral("visitcontent"), QStringLiteral("visitresult")});
            feedback = make(QStringLiteral("T_feedback"),
                            {QStringLiteral("custcode"), QStringLiteral("feedbacktime"),
                             QStringLiteral("feedbackcontent"), QStringLiteral("feedbackresult"),
                             QStringLiteral("disposaltime"), QStringLiteral("disposalpersonnel"),
                             QStringLiteral("deskclerk")});
            track =
                make(QStringLiteral("T_trackcust"),
                     {QStringLiteral("custcode"), QStringLiteral("custphase"), QStringLiteral("custstate"),
                      QStringLiteral("people"), QStringLiteral("lasttime"), QStringLiteral("selltime")});
            bargain = make(
                QStringLiteral("T_bargain"),
                {QStringLiteral("custcode"), QStringLiteral("bargainname"), QStringLiteral("bargaintime"),
                 QStringLiteral("people"), QStringLiteral("filepath"), QStringLiteral("finish"),
                 QStringLiteral("balancemoney"), QStringLiteral("bargainmoney"), QStringLiteral("memo")});
            // Used only when bills are drawn per customer; otherwise they finish with no rows and
            // are not counted.
            sale = saleInserter();
            line = lineInserter();
        }
        // Staff who do the follow-up work: the staff list, else the salesmen.
        const QStringList& workers = !staff_.isEmpty() ? staff_ : salesmen_;

        const QDateTime now = now_;
        const QDate today = now.date();
        std::vector<QVariant> row;
        // Every random draw happens in a fixed order per customer, so one seed always yields the
        // same data.
        for (int i = 0; i < o_.customers; ++i) {
            const qint64 number = start + 1 + i;
            const QString code = numbered(QStringLiteral("KH"), number, width);
            // Numbers continue after the highest stored KH code, so their names avoid the stored
            // ones as long as the lists keep their sizes.
            const NameParts name = nameOf(number);
            // The administrator owns a good share, the demo operators the rest.
            const QString& owner =
                rng_.chance(0.4) ? owners_.first() : owners_.at(1 + rng_.below(int(owners_.size()) - 1));
            // The customer was added between 30 and 1095 days ago during business hours; later
            // records of this customer start from then.
            const QDateTime added = businessTime(today.addDays(-rng_.between(30, 1095)));
            const QString address = name.place->city + rng_.pick(words::streets()) +
                                    QStringLiteral("%1号").arg(rng_.between(1, 999));
            const QString post = postCode();
            const QString tel = phone();
            // The domain is built from the Latin trade name and serves both the email and the web
            // address.
            const QString domain = name.web + QLatin1Char('.') + rng_.pick(words::domains());

            QStringList contacts;
            if (related) {
                // One to three contacts; the first is the main one. Their phones are the company
                // number with the last two digits redrawn.
                const int n = rng_.between(1, 3);
                for (int c = 0; c < n; ++c) {
                    const QString person = personName();
                    contacts << person;
                    contact->add(
                        {code, person, c == 0, rng_.pick(positions_), rng_.pick(departments_),
                         rng_.chance(0.7) ? QVariant(QString::number(rng_.between(10000, 999999999)) +
                                                     QStringLiteral("@qq.com"))
                                          : QVariant(),
                         address, post, tel.left(tel.size() - 2) + rng_.digits(2), mobile(),
                         rng_.chance(0.3) ? QVariant(phone()) : QVariant(),
                         rng_.chance(0.4) ? QVariant(tel) : QVariant(),
                         rng_.chance(0.5) ? QVariant(at(QDate(1960 + rng_.below(40), 1 + rng_.below(12),
                                                              1 + rng_.below(28)),
                                                        QTime(0, 0)))
                                          : QVariant(),
                         c == 0 && rng_.chance(0.3) ? QVariant(QStringLiteral("主要决策人")) : QVariant(),
                         owner, name.company});
                }
            }

            // The main contact is the first contact drawn, null in customers-only mode; the
            // category stays null when no leaves exist.
            cust->add({code,
                       name.company,
                       rng_.pick(custTypes_),
                       custLeaves_.isEmpty() ? QVariant() : QVariant(rng_.pick(custLeaves_)),
                       rng_.chance(0.97) ? home_ : rng_.pick(countries_),
                       name.place->province,
                       name.place->city,
                       address,
                       post,
                       tel,
                       rng_.chance(0.6) ? QVariant(phone()) : QVariant(),
                       QString::number(rng_.between(50, 50000)),
                       QStringLiteral("sales@") + domain,
                       QStringLiteral("www.") + domain,
                       rng_.pick(custSources_),
                       QStringLiteral("%1主要从事%2相关业务，成立于%3年，员工约%4人。")
                           .arg(name.company, name.industry)
                           .arg(1990 + rng_.below(33))
                           .arg(rng_.between(10, 2000)),
                       owner,
                       added,
                       contacts.isEmpty() ? QVariant() : QVariant(contacts.first()),
                       rng_.chance(0.1) ? QVariant(QStringLiteral("开票资料已登记")) : QVariant(),
                       rng_.chance(0.2) ? QVariant(rng_.pick(words::competitorNotes())) : QVariant(),
                       rng_.pick(custLevels_),
                       mobile()});
            // Customers-only mode reports progress every 100000 customers and skips all related
            // records.
            if (!related) {
                if ((i + 1) % 100000 == 0) note(QStringLiteral("%1 customers").arg(i + 1));
                continue;
            }

            // Work schedule: mostly past entries, some ahead with reminders, now and then one today.
            const int entries = rng_.below(3);
            for (int s = 0; s < entries; ++s) {
                QDateTime when;
                if (rng_.chance(0.08)) {
                    when = businessTime(today);
                } else {
                    // Entries fall from the later of the added date and 180 days ago, up to 30
                    // days ahead.
                    const QDateTime from = std::max(added, now.addDays(-180));
                    when = timeBetween(from, now.addDays(30));
                }
                const bool ahead = when > now;
                bool awoke = false;
                QVariant awokeDate;
                // Future entries get a reminder half the time, dated up to two days earlier but
                // not before today. Past entries get one 10% of the time, dated the day before.
                if (ahead && rng_.chance(0.5)) {
                    awoke = true;
                    awokeDate = at(std::max(today, when.date().addDays(-rng_.below(3))), QTime(0, 0));
                } else if (!ahead && rng_.chance(0.1)) {
                    awoke = true;
                    awokeDate = at(when.date().addDays(-1), QTime(0, 0));
                }
                // Future entries get 否 80% of the time and null otherwise; past entries get 是 80%
                // of the time and 否 otherwise.
                const QString finish = ahead
                                           ? (rng_.chance(0.8) ? QStringLiteral("否") : QString())
                                           : (rng_.chance(0.8) ? QStringLiteral("是") : QStringLiteral("否"));
                // contacts is never empty here, because the related path always draws at least one
                // contact.
                sched->add({code, rng_.pick(subjects_), rng_.pick(activities_), name.company,
                            rng_.pick(contacts), when, rng_.pick(words::scheduleTexts()), owner, awoke,
                            awokeDate, finish.isEmpty() ? QVariant() : QVariant(finish)});
            }

            // Follow-up records, each kind for about one customer in five.
            if (rng_.chance(0.2)) {
                // The quote offers 85% to 100% of the sale price, rounded like product prices.
                const Product& p = products_[size_t(rng_.below(int(products_.size())))];
                const Money offer = Money::fromUnits(
                    std::llround(p.price.toDouble() * (0.85 + 0.15 * rng_.unit()) * 100) * 100);
                price->add({code, at(timeBetween(added, now).date(), QTime(0, 0)), p.name,
                            rng_.chance(0.5) ? QStringLiteral("标准报价") : QStringLiteral("优惠报价"),
                            rng_.chance(0.1)
                                ? QVariant(QStringLiteral("D:\\报价单\\") + code + QStringLiteral(".doc"))
                                : QVariant(),
                            rng_.pick(salesmen_), double(rng_.between(1, 100)), p.spec, offer.toVariant()});
            }
            if (rng_.chance(0.2)) {
                // The visit falls between the added date and now, made by a member of the staff
                // list, or by a salesman when that list is empty.
                visit->add({code, at(timeBetween(added, now).date(), QTime(0, 0)), rng_.pick(workers),
                            rng_.pick(words::visitTexts()), rng_.pick(visitResults_)});
            }
            if (rng_.chance(0.2)) {
                // The disposal comes 0 to 5 days after the feedback and stays null when that lies
                // after now.
                const QDateTime got = at(timeBetween(added, now).date(), QTime(0, 0));
                const QDateTime done = got.addDays(rng_.below(6));
                feedback->add({code, got, rng_.pick(words::feedbackTexts()), rng_.pick(feedbackResults_),
                               done <= now ? QVariant(done) : QVariant(), rng_.pick(workers),
                               rng_.pick(workers)});
            }
            if (rng_.chance(0.2)) {
                // The optional sale time is drawn between the added date and the last contact, so
                // it never comes after it.
                const QDateTime last = at(timeBetween(added, now).date(), QTime(0, 0));
                track->add({code, rng_.pick(phases_), rng_.pick(states_), rng_.pick(workers), last,
                            rng_.chance(0.6) ? QVariant(at(timeBetween(added, last).date(), QTime(0, 0)))
                                             : QVariant()});
            }
            // The total is the price times a quantity of 5 to 200. Half the contracts are fully
            // paid; the others are paid 0% to 90% in steps of ten.
            if (rng_.chance(0.2)) {
                const Product& p = products_[size_t(rng_.below(int(products_.size())))];
                const Money total = Money::product(p.price, double(rng_.between(5, 200)), 1.0);
                const int paidPercent = rng_.chance(0.5) ? 100 : rng_.below(10) * 10;
                bargain->add({code, p.name + QStringLiteral("采购合同"),
                              at(timeBetween(added, now).date(), QTime(0, 0)), rng_.pick(salesmen_),
                              rng_.chance(0.2)
                                  ? QVariant(QStringLiteral("D:\\合同\\HT") + code + QStringLiteral(".doc"))
                                  : QVariant(),
                              rng_.pick(finishStates_),
                              Money::product(total, paidPercent / 100.0, 1.0).toVariant(), total.toVariant(),
                              rng_.chance(0.3) ? QVariant(QStringLiteral("分两期付款")) : QVariant()});
            }

            // Sales bills with one to three lines of different products.
            if (o_.bills < 0 && rng_.chance(0.35)) {
                // The bill falls within the last two years, but not before the customer was added.
                const QDateTime when = timeBetween(std::max(added, now.addDays(-730)), now);
                addBill(*sale, *line, when, {code, name.company, owner}, rng_.between(1, 3));
            } else if (o_.bills >= 0) {
                // With a fixed bill count, customers are only collected here, and generateBills
                // draws buyers from this list.
                buyers_.push_back({code, name.company, owner});
            }
            // Progress is reported every 50000 customers on the related path.
            if ((i + 1) % 50000 == 0) note(QStringLiteral("%1 customers").arg(i + 1));
        }
        // Finishes every inserter, skipping null ones, and counts only tables that received rows.
        for (BulkInserter* b : {cust.get(), contact.get(), sched.get(), price.get(), visit.get(),
                                feedback.get(), track.get(), bargain.get(), sale.get(), line.get()}) {
            if (!b) continue;
            b->finish();
            if (b->rowCount() > 0) count(b->table(), b->rowCount());
        }
    }

    // ---- sales bills ---------------------------------------------------------------------------------

    std::unique_ptr<BulkInserter> saleInserter() {
        // The bill header; F_User is the customer's owner and people is the salesman.
        const QStringList cols = {QStringLiteral("BillCode"), QStringLiteral("CustCode"),
                                  QStringLiteral("F_User"),   QStringLiteral("SaleDate"),
                                  QStringLiteral("OldBill"),  QStringLiteral("Note"),
                                  QStringLiteral("Custname"), QStringLiteral("people")};
        return std::make_unique<BulkInserter>(db_, QStringLiteral("T_sale"), cols,
                                              perStatement(int(cols.size())));
    }
    std::unique_ptr<BulkInserter> lineInserter() {
        // Each line repeats the product fields and also holds the amount, the commission and the
        // customer code.
        const QStringList cols = {
            QStringLiteral("BillCode"),         QStringLiteral("Product_Code"), QStringLiteral("Product"),
            QStringLiteral("Product_Specific"), QStringLiteral("Unit_Name"),    QStringLiteral("SalePrice"),
            QStringLiteral("Number"),           QStringLiteral("DisCount"),     QStringLiteral("SaleMoney"),
            QStringLiteral("TCMoney"),          QStringLiteral("Custcode")};
        return std::make_unique<BulkInserter>(db_, QStringLiteral("T_SaleDetail"), cols,
                                              perStatement(int(cols.size())));
    }

    // The customer fields a bill header needs, kept so that fixed-count bills can pick buyers.
    struct Buyer {
        QString code;
        QString company;
        QString owner;
    };

    // One bill of the customer with `lines` lines of different products (as far as there are products):
    // amounts as the bill editor computes them, commissions on the undiscounted value.
    void addBill(BulkInserter& sale, BulkInserter& line, QDateTime when, const Buyer& buyer, int lines) {
        // A full day moves the bill to an earlier day. The time of day is kept and only the date
        // changes, so date and number agree.
        QDate day = when.date();
        const QString bill = nextBillCode(day);
        if (day != when.date()) when = at(day, when.time());
        // One salesman per bill; their rates decide the commission of every line.
        const QString man = rng_.pick(salesmen_);
        sale.add({bill, buyer.code, buyer.owner, when,
                  rng_.chance(0.2) ? QVariant(QStringLiteral("ZD") + rng_.digits(6)) : QVariant(),
                  rng_.chance(0.3) ? QVariant(rng_.pick(words::billNotes())) : QVariant(), buyer.company,
                  man});
        // The first product is random, and each further line moves productStride_ ahead, wrapping
        // round the product list.
        const qint64 n = qint64(products_.size());
        const qint64 first = rng_.below(int(n));
        for (int l = 0; l < lines; ++l) {
            const Product& p = products_[size_t((first + qint64(l) * productStride_) % n)];
            // One line in ten gets a half quantity, 1.5 to 40.5. The others get 1 to 20 in 80% of
            // cases and 21 to 200 otherwise; the second draw happens only when the first fails.
            const double qty = rng_.chance(0.1)
                                   ? rng_.between(1, 40) + 0.5
                                   : (rng_.chance(0.8) ? rng_.between(1, 20) : rng_.between(21, 200));
            // Four of the nine entries are 1, so about 4 lines in 9 are undiscounted.
            static const double discounts[] = {1, 1, 1, 1, 0.98, 0.95, 0.9, 0.85, 0.8};
            const double disc = discounts[rng_.below(9)];
            const Money amount = Money::product(p.price, qty, disc);
            // A salesman-product pair without a rate gets 0 and so a default, empty Money
            // commission.
            const double rate = rates_.value(key2(man, p.code), 0.0);
            // The commission uses the undiscounted value: price 100, quantity 3 and rate 2.5 give
            // 7.5.
            const Money tc = rate > 0 ? Money::product(p.price, qty, rate / 100.0) : Money();
            line.add({bill, p.code, p.name, p.spec, p.unit, p.price.toVariant(), qty, disc,
                      amount.toVariant(), tc.toVariant(), buyer.code});
        }
    }

    // The customers of the run's bills: those added, else the stored ones.
    void loadBuyers() {
        // Customers collected in this run take priority. Otherwise stored customers are read in
        // CustID order, skipping blank codes and filling an empty owner with the admin name.
        if (!buyers_.empty()) return;
        QSqlQuery q =
            db_.exec(QStringLiteral("select CustCode, Company, F_User from custom order by CustID"));
        while (q.next()) {
            const QString code = q.value(0).toString();
            if (code.trimmed().isEmpty()) continue;
            const QString owner = q.value(2).toString();
            buyers_.push_back({code, q.value(1).toString(), owner.isEmpty() ? adminName_ : owner});
        }
    }

    // Exactly o_.bills bills over the past two years, with o_.lines lines among them.
    void generateBills() {
        // A count of zero adds nothing, and then no customers or products are needed.
        if (o_.bills == 0) return;
        loadBuyers();
        if (buyers_.empty()) throw DbError(QStringLiteral("sales bills need customers"));
        if (products_.empty()) throw DbError(QStringLiteral("sales bills need products"));
        // Each bill needs at least one line, so an explicit line count must be at least the bill
        // count.
        if (o_.lines >= 0 && o_.lines < o_.bills)
            throw DbError(QStringLiteral("%1 lines cannot fill %2 bills").arg(o_.lines).arg(o_.bills));
        auto sale = saleInserter();
        auto line = lineInserter();
        // Lines are spread as evenly as possible: 10 lines over 4 bills gives base 2 and extra 2,
        // so the first two bills get 3 lines and the last two get 2.
        const qint64 base = o_.lines >= 0 ? o_.lines / o_.bills : 0;
        const qint64 extra = o_.lines >= 0 ? o_.lines % o_.bills : 0;
        const QDate today = now_.date();
        for (int i = 0; i < o_.bills; ++i) {
            // Without a line count, each bill gets 1 to 3 lines.
            const int lines = o_.lines >= 0 ? int(base + (i < extra ? 1 : 0)) : rng_.between(1, 3);
            const Buyer& buyer = buyers_[size_t(rng_.below(int(buyers_.size())))];
            // The day is 0 to 730 days back; a time drawn later than now today is clamped to now.
            QDateTime when = businessTime(today.addDays(-rng_.below(731)));
            if (when > now_) when = now_;
            addBill(*sale, *line, when, buyer, lines);
            if ((i + 1) % 50000 == 0) note(QStringLiteral("%1 bills").arg(i + 1));
        }
        // Both inserters exist here, so no null check is needed; tables with zero rows are still
        // counted.
        for (BulkInserter* b : {sale.get(), line.get()}) {
            b->finish();
            count(b->table(), b->rowCount());
        }
    }

    // The database is held by reference and must outlive the Generator.
    Database& db_;
    // A copy of the options, already adjusted by generateDemo.
    const DemoOptions o_;
    Rng rng_;
    QDateTime now_;
    // Rows added, keyed by table name; count() accumulates into it.
    DemoCounts counts_;

    // Lookup lists filled by loadReferenceData, or by their fallbacks when a table is empty.
    QStringList custTypes_, custLevels_, custSources_, countries_, positions_, departments_, activities_,
        subjects_, visitResults_, feedbackResults_, finishStates_, phases_, states_, staff_;
    QString home_, adminName_, branch_;
    std::vector<Place> places_;
    // Leaf category codes, record owners (admin first) and salesmen, filled by the ensure steps.
    QStringList custLeaves_, owners_, salesmen_;
    std::vector<Product> products_;
    QHash<QString, double> rates_;  // salesman + product code -> percent
    // Highest bill sequence used per day, read from stored bills and advanced by nextBillCode.
    QHash<QDate, int> billSeq_;
    std::vector<Buyer> buyers_;
    // The distance between the products on one bill's lines; set in generateCustomers and coprime
    // with the product count.
    qint64 productStride_ = 1;
    // The size of the company-name space and the step coprime with it; both are set by setUpNames.
    qint64 nameSpace_ = 1, nameStep_ = 1;
};

}  // namespace

// Rejects a negative customer count. With zero customers, defaulted products and rates become 0,
// because otherwise the product default would clamp up to one product per template. For example,
// zero customers and 100 bills adds only bills, drawn from stored customers and products.
DemoCounts generateDemo(Database& db, const DemoOptions& options) {
    if (options.customers < 0) throw DbError(QStringLiteral("the number of customers must not be negative"));
    // Without customers only the sales counts asked for are added: no products or rates by default.
    DemoOptions o = options;
    if (o.customers == 0) {
        if (o.products < 0) o.products = 0;
        if (o.rates < 0) o.rates = 0;
    }
    Generator g(db, o);
    return g.run();
}

}  // namespace qv::admin
