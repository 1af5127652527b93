/*
 * Keeps a customer's MainContact column in step with its contacts and finds the customer code for
 * a company name. Every write of MainContact goes through writeMainContact. When the customer
 * list's current row is that customer in Browse state, it edits and posts through the list, so the
 * list shows the new value. Otherwise it runs a direct update. customerCodeFor reads under a share
 * row lock, so the customers it finds hold until the transaction ends.
 */
#include "ContactRules.h"

#include <QSqlQuery>

#include "Database.h"
#include "Dataset.h"
#include "RowLock.h"

namespace qv::contactrules {

namespace {

const QString kCustCode = QStringLiteral("CustCode");
const QString kMainContact = QStringLiteral("MainContact");

// Text compared as the database compares it: without case.
bool sameText(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// True only when the list is open, has a current row, is not already editing, and that row's
// CustCode matches exactly.
bool standsOn(const Dataset* customers, const QString& custCode) {
    return customers && customers->isOpen() && customers->currentRow() >= 0 &&
           customers->state() == Dataset::State::Browse && customers->text(kCustCode) == custCode;
}

void writeMainContact(const Database& db, Dataset* customers, const QString& custCode, const QString& name) {
    if (standsOn(customers, custCode)) {
        customers->edit();
        customers->setValue(kMainContact, name);
        try {
            customers->post();
        } catch (...) {
            // Cancelling before rethrowing keeps the list from staying in edit state after a
            // failed post.
            customers->cancel();
            throw;
        }
        return;
    }
    db.execute(QStringLiteral("update custom set MainContact=:name where CustCode=:code"),
               {{QStringLiteral("name"), name}, {QStringLiteral("code"), custCode}});
}

}  // namespace

QString customerCodeFor(const Database& db, const QString& company, const QString& currentCode) {
    // Inside a transaction the customers found stay as they are until it ends (a contact is not stored
    // for a customer another workstation is deleting or giving a new code).
    QSqlQuery q =
        db.exec(QStringLiteral("Select CustCode from custom where company=:company order by CustID") +
                    rowLockClause(db, RowLock::Share),
                {{QStringLiteral("company"), company}});
    QString first;
    bool any = false;
    while (q.next()) {
        const QString code = q.value(0).toString();
        // The current code wins if the company has it; otherwise the first code by CustID is
        // returned. For codes K2 then K5, current K5 gives K5 and current K9 gives K2; no match at
        // all gives an empty string.
        if (!currentCode.isEmpty() && code == currentCode) return code;
        if (!any) first = code;
        any = true;
    }
    return first;
}

void setMainContact(const Database& db, Dataset* customers, const QString& custCode, const QString& name) {
    writeMainContact(db, customers, custCode, name);
}

bool settleMainContactAfterDelete(const Database& db, Dataset* customers, const QString& custCode,
                                  const QString& deletedName, bool deletedWasMain) {
    if (!deletedWasMain) return false;
    const Params code{{QStringLiteral("code"), custCode}};
    const QString current =
        db.scalar(QStringLiteral("select MainContact from custom where CustCode=:code"), code).toString();
    // Nothing to settle when MainContact is empty or already names someone other than the deleted
    // contact.
    if (current.isEmpty() || !sameText(current, deletedName)) return false;
    // Another main contact of the same name still stands behind the name.
    QSqlQuery q = db.exec(
        QStringLiteral("select Name from contact where CustCode=:code and Main=1 order by ContactId desc"),
        code);
    QString successor;
    bool found = false;
    while (q.next()) {
        const QString name = q.value(0).toString();
        // A remaining main contact of the same name means MainContact still names a person who
        // exists, so it is kept.
        if (sameText(name, current)) return false;
        // The successor is the newest main contact by ContactId. When none is left, the empty
        // successor is written and clears MainContact.
        if (!found) successor = name;
        found = true;
    }
    writeMainContact(db, customers, custCode, successor);
    return true;
}

}  // namespace qv::contactrules
