#include "SaleBillSave.h"

#include "Database.h"
#include "Dataset.h"
#include "DbError.h"
#include "Money.h"
#include "RowLock.h"
#include "SaleCommission.h"
#include "Transaction.h"

namespace qv {

namespace {

double numberOf(const QVariant& v) {
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? d : 0.0;
}

}  // namespace

bool SaleBillSave::numberTaken(const QString& billCode) const {
    return db_.scalar(QStringLiteral("select count(*) from T_sale where BillCode=:b"),
                      {{QStringLiteral("b"), billCode}})
               .toInt() > 0;
}

void SaleBillSave::computeLines(const QString& billCode, const QString& salesman) {
    lines_.fetchAll();
    const int current = lines_.currentRow();
    QStringList codes;
    for (int row = 0; row < lines_.rowCount(); ++row)
        codes << lines_.value(row, QStringLiteral("Product_Code")).toString();
    const QHash<QString, QString> rates = salecalc::ratesOf(db_, salesman, codes);
    for (int row = 0; row < lines_.rowCount(); ++row) {
        lines_.setCurrentRow(row);
        const Money price = Money::fromVariant(lines_.value(QStringLiteral("SalePrice")));
        const double quantity = numberOf(lines_.value(QStringLiteral("Number")));
        const double discount = numberOf(lines_.value(QStringLiteral("DisCount")));
        const QString rate =
            rates.value(lines_.value(row, QStringLiteral("Product_Code")).toString().toLower());
        lines_.edit();
        // Lines follow the bill's number: a number replaced after a clash carries into every line.
        lines_.setValue(QStringLiteral("BillCode"), billCode);
        lines_.setValue(QStringLiteral("SaleMoney"),
                        salecalc::lineAmount(price, quantity, discount).toVariant());
        lines_.setValue(QStringLiteral("TCMoney"), salecalc::commission(rate, price, quantity).toVariant());
        lines_.post();
    }
    if (current >= 0 && current < lines_.rowCount()) lines_.setCurrentRow(current);
}

namespace {

// The header columns the editor writes, with their values: BillCode only for a new bill.
Params headerParams(const SaleBillHeader& h, QStringList* columns) {
    Params p{{QStringLiteral("SaleDate"), h.saleDate}, {QStringLiteral("OldBill"), h.oldBill},
             {QStringLiteral("CustCode"), h.custCode}, {QStringLiteral("Custname"), h.custName},
             {QStringLiteral("Note"), h.note},         {QStringLiteral("F_User"), h.user},
             {QStringLiteral("people"), h.salesman}};
    *columns = QStringList{"SaleDate", "OldBill", "CustCode", "Custname", "Note", "F_User", "people"};
    for (int i = 1; i <= 20; ++i) {
        const QString f = QStringLiteral("Bill%1").arg(i);
        *columns << f;
        p.insert(f, h.freeFields.value(i - 1));
    }
    return p;
}

const QString kGone = QStringLiteral("要修改的记录已不存在，可能已被其他操作员删除。");
const QString kNoCustomer = QStringLiteral("单据的客户已不存在，可能已被其他操作员删除或修改了编号。");

// Inside the bill's transaction: the bill's customer must be there, and stays as it is until the bill is
// stored. A customer delete or code change on another workstation, which holds the customer's row first,
// either waits for this bill (and takes it along) or has finished and leaves no row to find here.
void holdCustomer(const Database& db, const QString& custCode) {
    const QVariant id = db.scalar(
        QStringLiteral("select CustID from custom where CustCode=:c") + rowLockClause(db, RowLock::Share),
        {{QStringLiteral("c"), custCode}});
    if (!id.isValid()) throw DbError(kNoCustomer);
}

}  // namespace

SaleBillSave::Result SaleBillSave::saveNew(const SaleBillHeader& h, QString* error) {
    const QString code = h.billCode.trimmed();
    if (numberTaken(code)) return Result::NumberTaken;
    if (beforeInsert) beforeInsert();
    try {
        Transaction tx(db_);
        holdCustomer(db_, h.custCode);
        QStringList cols;
        Params p = headerParams(h, &cols);
        cols.prepend(QStringLiteral("BillCode"));
        p.insert(QStringLiteral("BillCode"), code);
        QStringList marks;
        for (const QString& c : cols) marks << QLatin1Char(':') + c;
        db_.execute(QStringLiteral("insert into T_sale (%1) values (%2)")
                        .arg(cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                    p);
        computeLines(code, h.salesman);
        lines_.applyUpdates();
        tx.commit();
    } catch (const DbError& e) {
        // The transaction is rolled back; a number that exists now was taken by another workstation.
        if (numberTaken(code)) return Result::NumberTaken;
        if (error) *error = e.text();
        return Result::Failed;
    }
    lines_.commitUpdates();
    return Result::Saved;
}

SaleBillSave::Result SaleBillSave::saveExisting(const QVariant& id, const SaleBillHeader& h, QString* error) {
    const QString code = h.billCode.trimmed();
    try {
        Transaction tx(db_);
        holdCustomer(db_, h.custCode);
        QStringList cols;
        Params p = headerParams(h, &cols);
        QStringList sets;
        for (const QString& c : cols) sets << c + QStringLiteral("=:") + c;
        p.insert(QStringLiteral("ID"), id);
        // A bill another workstation deleted meanwhile is not written back as if it were there.
        if (db_.execute(
                QStringLiteral("update T_sale set %1 where ID=:ID").arg(sets.join(QStringLiteral(", "))),
                p) != 1)
            throw DbError(kGone);
        computeLines(code, h.salesman);
        lines_.applyUpdates();
        tx.commit();
    } catch (const DbError& e) {
        if (error) *error = e.text();
        return Result::Failed;
    }
    lines_.commitUpdates();
    return Result::Saved;
}

}  // namespace qv
