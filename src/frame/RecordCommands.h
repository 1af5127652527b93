#pragma once
#include <QList>
#include <QString>
#include <functional>

class QObject;
class QWidget;

namespace qv {

struct Context;
class Database;
class Frm_Main;

// Connects the main window's delete commands to their work on the shared datasets: customers (with
// every row that belongs to them, in one transaction), schedule entries, sales bills (lines first),
// the five kinds of follow-up records, products (with their sales lines), salesmen and commissions.
// Each confirms first; customers and schedule entries of other operators are refused to an ordinary
// operator.
void installRecordCommands(Context& ctx, Frm_Main& main);

// Deletes a customer with every row that carries its code (contacts, schedule entries, bills and their
// lines, the five kinds of follow-up records), in one transaction: the related rows first, then the
// customer's own row through `removeCustomer` (a list's current row, or a statement by key). Throws
// after rolling everything back when a step fails. Every window that deletes customers goes through
// here, so that no customer leaves rows behind for the next customer given its code.
void deleteCustomerWithRows(Database& db, const QString& custCode,
                            const std::function<void()>& removeCustomer);

// An ordinary operator ("普通用户") deletes only the customers he owns: false for another operator's
// customer. tellNotYourCustomer() shows the customer delete's refusal.
bool ownsCustomer(const Context& ctx, const QString& owner);
void tellNotYourCustomer(Context& ctx, QWidget* parent);

// The customers selected in the customer workbench's grid, as rows of Qry_Cust in ascending order.
// The workbench registers its selection while it is open (`owner` is the workbench: when it is gone
// the selection is empty), so that the customer delete acts on it without knowing the window.
using CustomerSelection = std::function<QList<int>()>;
void setCustomerSelection(Frm_Main& main, QObject* owner, CustomerSelection selection);
QList<int> customerSelection(const Frm_Main& main);

}  // namespace qv
