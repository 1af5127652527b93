/*
 * Plays one workstation of the soak test against a shared database. runWorkstation counts the
 * earlier starts in its log to get a generation, then records its pid and a started line. It logs
 * in as the workstation's operator and lets Workstation::run pick weighted random operations until
 * the end time. Each operation mimics an editor's save or delete and writes one committed or
 * refused line, flushed at once, which SoakVerify later compares with the tables. Keys and random
 * streams depend on worker and generation, so a restarted process neither repeats its keys nor
 * replays its choices. addOperators creates the operators the workstations log in as.
 */
#include "SoakWorker.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTextStream>
#include <optional>
#include <random>

#include "BillNumber.h"
#include "ContactRules.h"
#include "CustomerCarry.h"
#include "Dataset.h"
#include "DbError.h"
#include "Frm_Data.h"
#include "LoginService.h"
#include "LoginState.h"
#include "Money.h"
#include "OperatorStore.h"
#include "RecordCommands.h"
#include "SaleBillSave.h"
#include "Transaction.h"

namespace qv::soak {

void addOperators(Database& db, int workstations) {
    admin::OperatorStore store(db);
    // Names already in admin are skipped, so calling this again adds only the missing operators. A
    // refused operator aborts with a DbError.
    for (int i = 1; i <= workstations; ++i) {
        const QString name = operatorName(i);
        if (db.scalar(QStringLiteral("select count(*) from admin where UserName=:n"),
                      {{QStringLiteral("n"), name}})
                .toInt() > 0)
            continue;
        const admin::OperatorEntry entry{name, operatorPassword(),
                                         isOrdinary(i) ? admin::kOrdinaryRole : admin::kSuperRole,
                                         QStringLiteral("workstation simulator")};
        if (const auto refusal = store.addOperator(entry))
            throw DbError(QStringLiteral("operator %1 refused: %2").arg(name, refusal->message));
    }
}

namespace {

// A customer as a workstation's list showed it when the operator chose it.
struct Customer {
    qint64 id = 0;
    QString code, company, owner;
};

class Workstation {
public:
    // Seeds differ per worker and per start but repeat for the same seed: seed 1, worker 2,
    // generation 1 gives 1000003 + 15838 + 1 = 1015842. Each workstation keeps its data in its own
    // home-<worker> folder under the log folder.
    Workstation(const Options& o, int generation)
        : o_(o),
          gen_(generation),
          rng_(o.seed * 1000003ULL + quint64(o.worker) * 7919ULL + quint64(generation)),
          data_(QDir(o.logDir).filePath(QStringLiteral("home-%1").arg(o.worker))) {}

    bool login(QString* error);
    void run(QFile& log);

private:
    // Uniform over 0..n-1, and 0 for n ≤ 0; chance(10) is therefore true on about one call in ten.
    int pick(int n) { return n <= 0 ? 0 : int(std::uniform_int_distribution<int>(0, n - 1)(rng_)); }
    bool chance(int percent) { return pick(100) < percent; }
    Database& db() { return data_.db(); }
    QString user() const { return state_.currentUser(); }
    // Ordinary operators change and delete only their own customers and contacts.
    bool owns(const QString& owner) const { return !state_.isRestricted() || owner == state_.currentUser(); }
    // Worker 3, generation 2, kind "B" on the seventh key gives "W3G2B7". The counter is shared by
    // all kinds and never reused within a generation.
    QString freshKey(const char* kind) {
        return QStringLiteral("W%1G%2%3%4").arg(o_.worker).arg(gen_).arg(QLatin1String(kind)).arg(++counter_);
    }

    std::optional<Customer> randomCustomer(bool ownOnly);
    void write(const QString& line);

    void addCustomer();
    void editCustomer();
    void deleteCustomer();
    void addContact();
    void deleteContact();
    void saveBill();

    // Only a reference is held, so the Options must outlive the workstation.
    const Options& o_;
    int gen_;
    std::mt19937_64 rng_;
    Frm_Data data_;
    LoginState state_;
    // Set by run; write needs it, so no operation may run before run.
    QFile* log_ = nullptr;
    int counter_ = 0;
};

bool Workstation::login(QString* error) {
    QDir().mkpath(data_.home());
    if (!data_.connectWith(o_.settings(), error)) return false;
    LoginService service(data_, state_);
    const QString name = operatorName(o_.worker);
    const LoginService::Outcome out =
        service.attempt(service.operators().indexOf(name), name, operatorPassword());
    if (!out.ok) *error = out.message;
    return out.ok;
}

void Workstation::write(const QString& line) {
    log_->write((line + QLatin1Char('\n')).toUtf8());
    // Flushing each line means a killed process loses at most the line of the operation it was in,
    // which is the one unlogged bill per restart the verifier allows.
    log_->flush();
}

std::optional<Customer> Workstation::randomCustomer(bool ownOnly) {
    const bool mine = ownOnly && state_.isRestricted();
    const QString where = mine ? QStringLiteral(" where F_User=:u") : QString();
    const Params p = mine ? Params{{QStringLiteral("u"), user()}} : Params{};
    // Counts, then takes the row at a random offset in CustID order. If rows vanish between the
    // two statements the offset can fall past the end, and no customer is returned.
    const int n = db().scalar(QStringLiteral("select count(*) from custom") + where, p).toInt();
    if (n == 0) return std::nullopt;
    QSqlQuery q =
        db().exec(QStringLiteral("select CustID, CustCode, Company, F_User from custom%1 order by CustID "
                                 "limit 1 offset %2")
                      .arg(where)
                      .arg(pick(n)),
                  p);
    if (!q.next()) return std::nullopt;
    return Customer{q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(),
                    q.value(3).toString()};
}

// A new customer, as the customer editor stores it: through the customer list, the unique index on the
// code deciding between workstations. Now and then the code of a stored customer is typed again.
void Workstation::addCustomer() {
    QString code = freshKey("C");
    // One add in ten reuses a stored code, so the unique index on the code must refuse it.
    if (chance(10)) {
        if (const auto other = randomCustomer(false)) code = other->code;
    }
    Dataset customers(db(), QStringLiteral("soak_customers"));
    customers.setUpdateTable(QStringLiteral("custom"), QStringLiteral("CustID"));
    // Opens an empty set that only receives the appended row.
    customers.setSql(QStringLiteral("select * from custom where 1=0"));
    customers.open();
    customers.append();
    customers.setValue(QStringLiteral("CustCode"), code);
    customers.setValue(QStringLiteral("Company"), QStringLiteral("客户%1").arg(freshKey("N")));
    customers.setValue(QStringLiteral("F_User"), user());
    customers.setValue(QStringLiteral("Tel"), QString::number(pick(100000000)));
    customers.setValue(QStringLiteral("Adddate"), QDateTime::currentDateTime());
    try {
        customers.post();
    } catch (const DbError& e) {
        // The failed row is cancelled and the refusal is logged as "unique" or as the error text.
        customers.cancel();
        write(QStringLiteral("refused addcust %1 %2")
                  .arg(code, e.isUniqueViolation() ? QStringLiteral("unique") : e.text().simplified()));
        return;
    }
    write(QStringLiteral("committed addcust %1").arg(code));
}

// The customer editor's save of a stored customer: a new code and company name are carried into the
// customer's rows in the same transaction as the customer's own row.
void Workstation::editCustomer() {
    const auto c = randomCustomer(true);
    if (!c) return;
    if (!owns(c->owner)) return;
    // 0 changes the code, 1 changes the company, and 2 changes only the phone. A tenth of code
    // changes take another customer's code, or keep the same one when none is found.
    const int what = pick(3);
    QString newCode = c->code;
    QString newCompany = c->company;
    if (what == 0) newCode = chance(10) ? randomCustomer(false).value_or(*c).code : freshKey("C");
    if (what == 1) newCompany = QStringLiteral("客户%1").arg(freshKey("N"));
    Dataset customers(db(), QStringLiteral("soak_customers"));
    customers.setUpdateTable(QStringLiteral("custom"), QStringLiteral("CustID"));
    customers.setSql(QStringLiteral("select * from custom where CustID=:id"));
    customers.setParam(QStringLiteral("id"), c->id);
    // The key uses the code as listed, before the row is read again.
    const QString key = QStringLiteral("%1 %2 %3").arg(c->id).arg(c->code, newCode);
    try {
        // The row is reread inside the transaction. The carry steps use the code and company found
        // there, since another workstation may have changed them since the listing. Commit is
        // reached only if every step succeeded.
        Transaction tx(db());
        customers.open();
        if (customers.rowCount() == 0)
            throw DbError(QStringLiteral("要修改的记录已不存在，可能已被其他操作员删除。"));
        // What the editor loaded: the row as it is now.
        const QString oldCode = customers.text(QStringLiteral("CustCode"));
        const QString oldCompany = customers.text(QStringLiteral("Company"));
        if (what == 0 && newCode != oldCode) customercarry::carryCode(db(), oldCode, newCode);
        if (what == 1) customercarry::carryCompany(db(), oldCode, oldCompany, newCompany);
        customers.edit();
        if (what == 0) customers.setValue(QStringLiteral("CustCode"), newCode);
        if (what == 1) customers.setValue(QStringLiteral("Company"), newCompany);
        customers.setValue(QStringLiteral("Tel"), QString::number(pick(100000000)));
        customers.post();
        tx.commit();
    } catch (const DbError& e) {
        write(QStringLiteral("refused editcust %1 %2")
                  .arg(key, e.isUniqueViolation() ? QStringLiteral("unique") : e.text().simplified()));
        return;
    }
    write(QStringLiteral("committed editcust %1").arg(key));
}

// The customer delete: the customer's rows and then the customer, in one transaction.
void Workstation::deleteCustomer() {
    const auto c = randomCustomer(true);
    if (!c || !owns(c->owner)) return;
    Dataset customers(db(), QStringLiteral("soak_customers"));
    customers.setUpdateTable(QStringLiteral("custom"), QStringLiteral("CustID"));
    customers.setSql(QStringLiteral("select * from custom where CustID=:id"));
    customers.setParam(QStringLiteral("id"), c->id);
    const QString key = QStringLiteral("%1 %2").arg(c->id).arg(c->code);
    try {
        customers.open();
        if (customers.rowCount() == 0)
            throw DbError(QStringLiteral("要删除的记录已不存在，可能已被其他操作员删除。"));
        // The code passed on is the one now stored, and the callback removes the customer's own
        // row.
        deleteCustomerWithRows(db(), customers.text(QStringLiteral("CustCode")), [&] { customers.remove(); });
    } catch (const DbError& e) {
        write(QStringLiteral("refused delcust %1 %2").arg(key, e.text().simplified()));
        return;
    }
    write(QStringLiteral("committed delcust %1").arg(key));
}

// The contact editor: a contact of the current customer, which names a main contact now and then.
void Workstation::addContact() {
    // Any customer may get a contact, not only one's own; half of the contacts ask to be the main
    // one.
    const auto c = randomCustomer(false);
    if (!c) return;
    const QString name = QStringLiteral("联系人%1").arg(freshKey("P"));
    const bool main = chance(50);
    Dataset contacts(db(), QStringLiteral("soak_contacts"));
    contacts.setUpdateTable(QStringLiteral("contact"), QStringLiteral("ContactId"));
    contacts.setSql(QStringLiteral("select * from contact where 1=0"));
    const QString key = QStringLiteral("%1 %2 %3")
                            .arg(c->code, name, main ? QStringLiteral("main") : QStringLiteral("plain"));
    try {
        Transaction tx(db());
        const QString code = contactrules::customerCodeFor(db(), c->company, c->code);
        // An empty code means the customer no longer exists, which is logged as a refusal.
        if (code.isEmpty()) throw DbError(QStringLiteral("customer gone"));
        contacts.open();
        contacts.append();
        contacts.setValue(QStringLiteral("Name"), name);
        if (main) contacts.setValue(QStringLiteral("Main"), 1);
        contacts.setValue(QStringLiteral("CustCode"), code);
        contacts.setValue(QStringLiteral("Company"), c->company);
        contacts.setValue(QStringLiteral("Mobile"), QString::number(pick(100000000)));
        contacts.setValue(QStringLiteral("F_User"), user());
        contacts.post();
        // The main contact is set after the new row is posted, within the same transaction.
        if (main) contactrules::setMainContact(db(), nullptr, code, name);
        tx.commit();
    } catch (const DbError& e) {
        write(QStringLiteral("refused addcontact %1 %2").arg(key, e.text().simplified()));
        return;
    }
    write(QStringLiteral("committed addcontact %1").arg(key));
}

// The contact delete, which settles the customer's main contact.
void Workstation::deleteContact() {
    const bool mine = state_.isRestricted();
    const Params p = mine ? Params{{QStringLiteral("u"), user()}} : Params{};
    const QString where = mine ? QStringLiteral(" where F_User=:u") : QString();
    // The contact is chosen the same way randomCustomer chooses a customer, limited to one's own
    // contacts for a restricted operator.
    const int n = db().scalar(QStringLiteral("select count(*) from contact") + where, p).toInt();
    if (n == 0) return;
    const qint64 id =
        db().scalar(QStringLiteral("select ContactId from contact%1 order by ContactId limit 1 offset %2")
                        .arg(where)
                        .arg(pick(n)),
                    p)
            .toLongLong();
    Dataset contacts(db(), QStringLiteral("soak_contacts"));
    contacts.setUpdateTable(QStringLiteral("contact"), QStringLiteral("ContactId"));
    contacts.setSql(QStringLiteral("select * from contact where ContactId=:id"));
    contacts.setParam(QStringLiteral("id"), id);
    QString key = QString::number(id);
    try {
        Transaction tx(db());
        contacts.open();
        if (contacts.rowCount() == 0)
            throw DbError(QStringLiteral("要删除的记录已不存在，可能已被其他操作员删除。"));
        // Code, name and main flag are read before the row is removed, because settling the main
        // contact needs them afterwards.
        const QString code = contacts.text(QStringLiteral("CustCode"));
        const QString name = contacts.text(QStringLiteral("Name"));
        const bool wasMain = contacts.value(QStringLiteral("Main")).toInt() != 0;
        key += QLatin1Char(' ') + code;
        contacts.remove();
        contactrules::settleMainContactAfterDelete(db(), nullptr, code, name, wasMain);
        tx.commit();
    } catch (const DbError& e) {
        write(QStringLiteral("refused delcontact %1 %2").arg(key, e.text().simplified()));
        return;
    }
    write(QStringLiteral("committed delcontact %1").arg(key));
}

// A new sales bill with its lines, as the bill editor saves it: the day's next number, the lines in
// cached updates; a number another workstation took meanwhile is refused and the next one tried.
void Workstation::saveBill() {
    const auto c = randomCustomer(false);
    if (!c) return;
    const QString token = freshKey("B");
    Dataset lines(db(), QStringLiteral("soak_lines"));
    lines.setUpdateTable(QStringLiteral("T_SaleDetail"), QStringLiteral("SaleDetailID"));
    // Appended lines stay in the set until SaleBillSave writes them with the header.
    lines.setCachedUpdates(true);
    lines.setSql(QStringLiteral("select * from T_SaleDetail where BillCode=:BillCode"));
    lines.setParam(QStringLiteral("BillCode"), QString());
    lines.open();
    // One to five lines; product 7 gets the code "SP007".
    const int count = 1 + pick(5);
    for (int i = 0; i < count; ++i) {
        const int product = 1 + pick(20);
        lines.append();
        lines.setValue(QStringLiteral("Product_Code"),
                       QStringLiteral("SP%1").arg(product, 3, 10, QLatin1Char('0')));
        lines.setValue(QStringLiteral("Product"), QStringLiteral("商品%1").arg(product));
        lines.setValue(QStringLiteral("SalePrice"),
                       Money::fromUnits(Money::kScale * (1 + pick(999)) + pick(100) * 100).toVariant());
        lines.setValue(QStringLiteral("Custcode"), c->code);
        lines.setValue(QStringLiteral("Number"), 1 + pick(20));
        // Seven lines in ten carry no discount.
        lines.setValue(QStringLiteral("DisCount"), chance(70) ? 1.0 : 0.85);
        lines.post();
    }
    SaleBillHeader h;
    h.saleDate = QDateTime::currentDateTime();
    h.custCode = c->code;
    h.custName = c->company;
    h.note = token;
    h.user = user();
    SaleBillSave save(db(), lines);
    // A new number is drawn for each of at most five tries. A taken number is logged and the next
    // one tried, while any other failure ends the bill. After five taken numbers the bill is
    // dropped with no further line.
    for (int attempt = 0; attempt < 5; ++attempt) {
        h.billCode = billnumber::nextFor(db(), h.saleDate.date());
        QString error;
        const SaleBillSave::Result r = save.saveNew(h, &error);
        if (r == SaleBillSave::Result::Saved) {
            // Word order matches what readLogs reads: number, token, customer id, line count.
            write(QStringLiteral("committed bill %1 %2 %3 %4").arg(h.billCode, token).arg(c->id).arg(count));
            return;
        }
        write(QStringLiteral("refused bill %1 %2 %3")
                  .arg(h.billCode, token,
                       r == SaleBillSave::Result::NumberTaken ? QStringLiteral("number-taken")
                                                              : error.simplified()));
        if (r != SaleBillSave::Result::NumberTaken) return;
    }
}

void Workstation::run(QFile& log) {
    log_ = &log;
    while (QDateTime::currentMSecsSinceEpoch() < o_.untilMs) {
        // Weights out of 100: add customer 15, edit 12, delete 3, add contact 17, delete contact
        // 5, bill 48.
        const int r = pick(100);
        try {
            // The clock is read only between operations, so the last one may end after untilMs.
            if (r < 15)
                addCustomer();
            else if (r < 27)
                editCustomer();
            else if (r < 30)
                deleteCustomer();
            else if (r < 47)
                addContact();
            else if (r < 52)
                deleteContact();
            else
                saveBill();
        } catch (const DbError& e) {
            // A statement outside the operations' own transactions (the choice of a row) failed.
            write(QStringLiteral("error - %1").arg(e.text().simplified()));
        }
    }
}

}  // namespace

int runWorkstation(const Options& o) {
    QFile log(logPath(o.logDir, o.worker));
    // The starts before this one, for a sequence and keys of its own.
    int generation = 1;
    if (log.open(QIODevice::ReadOnly)) {
        while (!log.atEnd())
            if (log.readLine().startsWith("started ")) ++generation;
        log.close();
    }
    // Appending keeps the lines of earlier starts for the verifier.
    if (!log.open(QIODevice::WriteOnly | QIODevice::Append)) {
        QTextStream(stderr) << "cannot write " << log.fileName() << Qt::endl;
        return 2;
    }
    {
        QFile pid(pidPath(o.logDir, o.worker));
        // The pid file is rewritten on each start; a failure to open it is ignored.
        if (pid.open(QIODevice::WriteOnly | QIODevice::Truncate))
            pid.write(QByteArray::number(QCoreApplication::applicationPid()) + '\n');
    }
    // The started line comes before login, so a start whose login fails still counts as a start.
    log.write(
        QStringLiteral("started %1 %2\n").arg(generation).arg(QCoreApplication::applicationPid()).toUtf8());
    log.flush();

    Workstation ws(o, generation);
    QString error;
    bool ok = false;
    try {
        ok = ws.login(&error);
    } catch (const DbError& e) {
        error = e.text();
    }
    // Failing to write the log or to log in returns 2; a finished run returns 0.
    if (!ok) {
        QTextStream(stderr) << "workstation " << o.worker << ": login failed: " << error << Qt::endl;
        return 2;
    }
    ws.run(log);
    return 0;
}

}  // namespace qv::soak
