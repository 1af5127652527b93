// The sales bill editor's commands: new, edit, save, cancel, delete, paging and the lines.
#include <QComboBox>
#include <QLineEdit>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QToolButton>

#include "BillNumber.h"
#include "Clock.h"
#include "Context.h"
#include "DBGrid.h"
#include "Dataset.h"
#include "Frm_AddSale.h"
#include "Frm_Data.h"
#include "Frm_SelectGoods.h"
#include "LoginState.h"
#include "NullableDateEdit.h"
#include "Prompter.h"
#include "RefillComboBox.h"
#include "Transaction.h"

namespace qv {

namespace {

// Captions and messages for the prompter; kWarningBlank is the caption of the delete confirmation
// only, and kAskTwice takes the product code as its %1.
const QString kNotice = QStringLiteral("提醒");
const QString kWarning = QStringLiteral("警告");
const QString kWarningBlank = QStringLiteral("警告 ");
const QString kQuestion = QStringLiteral("询问");
const QString kNoNumber = QStringLiteral("单据编号不能为空");
const QString kNumberTaken = QStringLiteral("单据编号有重复，程序将自动生成新的编号!");
const QString kSaveFailed = QStringLiteral("数据出错,单据不能保存!");
const QString kAskDelete = QStringLiteral("你确定要删除这条单据吗？");
const QString kDeleteFailed = QStringLiteral("删除记录失败!");
const QString kAskTwice = QStringLiteral("%1已经添加，还要添加吗？");
const QString kGone = QStringLiteral("要修改的记录已不存在，可能已被其他操作员删除。");

// kLinesOfBill loads the stored lines of one bill by its number, while kNoLines selects only rows
// with a negative saledetailid, which showNoLines uses to open the line list with its columns for
// a bill that has no stored lines.
const QString kLinesOfBill = QStringLiteral("select * from T_SaleDetail where BillCode=:BillCode");
const QString kNoLines = QStringLiteral("select * from T_saleDetail where saledetailid<0");

}  // namespace

QString Frm_AddSale::billCode() const { return Edit_BillCode->text(); }

// --- header --------------------------------------------------------------------------------------------

void Frm_AddSale::takeWorkbenchCustomer() {
    // Does nothing unless the customer list is open with a current row; then that customer's code
    // becomes custCode_ and its Company is the only entry of Combo_Cust.
    Dataset& cust = *ctx_.data.Qry_Cust;
    if (!cust.isOpen() || cust.rowCount() == 0 || cust.currentRow() < 0) return;
    custCode_ = cust.text(QStringLiteral("CustCode"));
    Combo_Cust->clear();
    Combo_Cust->addItem(cust.text(QStringLiteral("Company")));
}

// The field lookup is a parameter so the same filling serves the bill list's current row
// (showCurrentBill) and a record read fresh from T_sale (editBill); free fields Bill1 to Bill20 go
// to freeEdits_[0] to [19], and custCode_ comes from CustCode rather than from the combo.
void Frm_AddSale::fillHeader(const std::function<QVariant(const QString&)>& value) {
    auto text = [&value](const char* field) { return value(QLatin1String(field)).toString(); };
    Combo_Cust->clear();
    Combo_Cust->addItem(text("Custname"));
    Date_Sale->setValue(value(QStringLiteral("SaleDate")).toDateTime());
    Edit_BillCode->setText(text("BillCode"));
    Edit_User->setText(text("F_User"));
    Edit_Note->setText(text("Note"));
    Edit_OldBill->setText(text("OldBill"));
    Combo_People->setEditText(text("people"));
    for (int i = 0; i < 20; ++i)
        freeEdits_[i]->setText(value(QStringLiteral("Bill%1").arg(i + 1)).toString());
    custCode_ = text("CustCode");
}

void Frm_AddSale::clearHeader() {
    Combo_Cust->clear();
    Date_Sale->setValue(QDateTime());
    for (QLineEdit* e : {Edit_BillCode, Edit_User, Edit_Note, Edit_OldBill}) e->clear();
    Combo_People->setEditText(QString());
    for (QLineEdit* e : freeEdits_) e->clear();
    custCode_.clear();
}

// Collects what SaleBillSave stores: only the number is trimmed, the customer code is custCode_
// (the combo gives only the name), and the 20 free fields are appended in box order.
SaleBillHeader Frm_AddSale::header() const {
    SaleBillHeader h;
    h.billCode = Edit_BillCode->text().trimmed();
    h.saleDate = Date_Sale->value();
    h.oldBill = Edit_OldBill->text();
    h.custCode = custCode_;
    h.custName = Combo_Cust->currentText();
    h.note = Edit_Note->text();
    h.user = Edit_User->text();
    h.salesman = Combo_People->currentText();
    for (QLineEdit* e : freeEdits_) h.freeFields << e->text();
    return h;
}

void Frm_AddSale::generateNumber() {
    // Today's date, not the date in the picker; the picker returns to today with the number.
    const QDate today = ctx_.clock.today();
    // The box shows the date prefix first and is then overwritten with the full next number read
    // from the database, which is why the date picker is set to the same day in between.
    Edit_BillCode->setText(billnumber::prefix(today));
    Date_Sale->setDate(today);
    Edit_BillCode->setText(billnumber::nextFor(ctx_.data.db(), today));
}

// True only for a non-null shownId_ that equals the ID of the open list's current row; after
// newBill clears shownId_, or after the list moves to another bill, editBill and deleteBill do
// nothing.
bool Frm_AddSale::showsCurrentBill() const {
    const Dataset& bills = *ctx_.data.Qry_Sale;
    return shownId_.isValid() && !shownId_.isNull() && bills.isOpen() && bills.currentRow() >= 0 &&
           bills.value(QStringLiteral("ID")) == shownId_;
}

void Frm_AddSale::showCurrentBill() {
    Dataset& bills = *ctx_.data.Qry_Sale;
    // A closed or empty list, or one with no current row, leaves an empty header, no lines and the
    // Empty state.
    if (!bills.isOpen() || bills.rowCount() == 0 || bills.currentRow() < 0) {
        shownId_.clear();
        clearHeader();
        showNoLines();
        setState(State::Empty);
        return;
    }
    fillHeader([&bills](const QString& field) { return bills.value(field); });
    // The ID is taken from the same row as the header, so showsCurrentBill holds until the list's
    // current row changes.
    shownId_ = bills.value(QStringLiteral("ID"));
    showLines(bills.text(QStringLiteral("BillCode")));
    setState(State::Shown);
}

// --- lines ---------------------------------------------------------------------------------------------

void Frm_AddSale::showLines(const QString& code) {
    Dataset& ls = lines();
    // Pending cached line changes are dropped before reopening, so unsaved lines never carry over
    // to another bill; the footer is then invalidated so the totals are recomputed for the new
    // rows.
    ls.cancelUpdates();
    ctx_.data.OpenQuery(ls, kLinesOfBill, {{QStringLiteral("BillCode"), code}});
    Grid_Sale->invalidateFooter();
}

void Frm_AddSale::showNoLines() {
    Dataset& ls = lines();
    ls.cancelUpdates();
    ctx_.data.OpenQuery(ls, kNoLines);
    Grid_Sale->invalidateFooter();
}

void Frm_AddSale::pickLines() {
    if (state_ != State::Editing) return;
    Frm_SelectGoods picker(ctx_, Frm_SelectGoods::Mode::Bill, this);
    // taken is set only by addLine returning true inside guarded, so the picker hears "not taken"
    // both when the operator declines and when addLine fails.
    picker.setPickHandler([this](const PickedProduct& p) {
        bool taken = false;
        guarded([this, &p, &taken] { taken = addLine(p); });
        return taken;
    });
    picker.load();
    ctx_.runModal(picker);
}

bool Frm_AddSale::addLine(const PickedProduct& p) {
    if (state_ != State::Editing) return false;
    const QString code = billCode();
    // Only lines already stored are looked at: a product picked twice since the last save is not.
    const int stored = ctx_.data.db()
                           .scalar(QStringLiteral("select count(*) from T_SaleDetail where BillCode=:b and "
                                                  "Product_Code=:c"),
                                   {{QStringLiteral("b"), code}, {QStringLiteral("c"), p.code}})
                           .toInt();
    // The question comes only when the product is already stored on this bill; any answer but Yes
    // declines the line.
    if (stored > 0 && ctx_.prompter.message(kAskTwice.arg(p.code), kQuestion, QMessageBox::Question,
                                            QMessageBox::Yes | QMessageBox::No, this) != QMessageBox::Yes)
        return false;
    Dataset& ls = lines();
    ls.append();
    ls.setValue(QStringLiteral("BillCode"), code);
    ls.setValue(QStringLiteral("Product_Code"), p.code);
    ls.setValue(QStringLiteral("Product"), p.name);
    ls.setValue(QStringLiteral("Product_Specific"), p.specific);
    ls.setValue(QStringLiteral("Unit_Name"), p.unit);
    ls.setValue(QStringLiteral("SalePrice"), p.salePrice);
    ls.setValue(QStringLiteral("Custcode"), custCode_);
    // Quantity starts at 0 and DisCount at 1 for the operator to change in the grid; post keeps
    // the row in the cached updates of the line list.
    ls.setValue(QStringLiteral("Number"), 0);
    ls.setValue(QStringLiteral("DisCount"), 1);
    ls.post();
    Grid_Sale->invalidateFooter();
    return true;
}

void Frm_AddSale::deleteLine() {
    Dataset& ls = lines();
    // Ignored outside editing or without a current line.
    if (state_ != State::Editing || !ls.isOpen() || ls.rowCount() == 0 || ls.currentRow() < 0) return;
    ls.remove();
    Grid_Sale->invalidateFooter();
}

// --- bills ---------------------------------------------------------------------------------------------

void Frm_AddSale::newBill() {
    // custCode_ is kept from the previous bill, so the workbench customer is taken only when no
    // customer is set yet.
    if (state_ == State::Editing) return;
    // Customer, salesman, old number, remarks and free fields stay for the next bill of the same kind.
    if (custCode_.isEmpty()) takeWorkbenchCustomer();
    generateNumber();
    showNoLines();
    // With shownId_ cleared, editing and deleting are refused until a successful save locates the
    // bill in the list.
    shownId_.clear();
    saveMode_ = SaveMode::New;
    setState(State::Editing);
}

void Frm_AddSale::editBill() {
    // Only the bill of the list that the window shows: a new bill cancelled or not saved is none.
    if (state_ == State::Editing || !showsCurrentBill()) return;
    // The stored header and lines, so that boxes emptied after the last save do not overwrite them.
    QSqlQuery q = ctx_.data.db().exec(QStringLiteral("select * from T_sale where ID=:id"),
                                      {{QStringLiteral("id"), shownId_}});
    // The row with shownId_ must still exist; otherwise a DbError with kGone is thrown.
    if (!q.next()) throw DbError(kGone);
    const QSqlRecord row = q.record();
    fillHeader([this, &row](const QString& field) {
        // The record's column names may differ in spelling from the field names, so the database's
        // canonical name is tried first and the lowercase name second.
        const int i = row.indexOf(ctx_.data.db().canonicalName(field));
        return i >= 0 ? row.value(i) : row.value(field.toLower());
    });
    // The stored lines are reloaded by the number just read, dropping any pending line changes.
    showLines(Edit_BillCode->text());
    saveMode_ = SaveMode::Existing;
    setState(State::Editing);
}

void Frm_AddSale::saveBill() {
    if (state_ != State::Editing) return;
    // An empty or blank number is refused and the editing continues with the focus on the number
    // box.
    if (Edit_BillCode->text().trimmed().isEmpty()) {
        ctx_.prompter.message(kNoNumber, kWarning, QMessageBox::Warning, QMessageBox::Ok, this);
        Edit_BillCode->setFocus();
        return;
    }
    Dataset& ls = lines();
    SaleBillSave save(ctx_.data.db(), ls);
    const SaleBillHeader h = header();
    QString error;
    SaleBillSave::Result result;
    if (saveMode_ == SaveMode::New) {
        result = save.saveNew(h, &error);
        if (result == SaleBillSave::Result::NumberTaken) {
            // Another workstation stored this number: a new one, and the operator saves again.
            ctx_.prompter.message(kNumberTaken, kNotice, QMessageBox::Information, QMessageBox::Ok, this);
            // generateNumber touches only the number and date, so the header and pending lines
            // stay for the next save.
            generateNumber();
            return;
        }
    } else {
        result = save.saveExisting(shownId_, h, &error);
    }
    Grid_Sale->invalidateFooter();
    if (result == SaleBillSave::Result::Saved) {
        // The bill list shows the bill as stored; a new bill becomes its current row when the list
        // holds it (the list is the opener's selection).
        Dataset& bills = *ctx_.data.Qry_Sale;
        if (bills.isOpen()) {
            // After refresh the saved bill is looked up by its number: when the list holds it,
            // shownId_ becomes that row's ID, otherwise it is cleared and the bill can no longer
            // be edited or deleted from here.
            bills.refresh();
            if (bills.locate(QStringLiteral("BillCode"), h.billCode))
                shownId_ = bills.value(QStringLiteral("ID"));
            else
                shownId_.clear();
        } else {
            shownId_.clear();
        }
    } else {
        if (!error.isEmpty()) qWarning("%s", qPrintable(error));
        ctx_.prompter.message(kSaveFailed, kNotice, QMessageBox::Information, QMessageBox::Ok, this);
        // A failed existing bill keeps its shownId_, so it can still be edited again.
        if (saveMode_ == SaveMode::New) shownId_.clear();
    }
    // Ready for the next bill: saving ends the editing, whether or not it succeeded.
    Edit_OldBill->clear();
    Edit_Note->clear();
    // The user box is refilled with the logged-in user, or left empty without a login.
    Edit_User->setText(ctx_.login ? ctx_.login->currentUser() : QString());
    setState(State::Shown);
}

void Frm_AddSale::cancelBill() {
    if (state_ != State::Editing) return;
    // Every pending line change goes; the stored lines of the bill come back (none for a new bill).
    if (saveMode_ == SaveMode::Existing && showsCurrentBill())
        showLines(Edit_BillCode->text());
    else
        showNoLines();
    // The header boxes are left as they are; only the lines are reloaded or emptied.
    setState(State::Shown);
}

void Frm_AddSale::deleteBill() {
    if (state_ == State::Editing || !showsCurrentBill()) return;
    if (ctx_.prompter.message(kAskDelete, kWarningBlank, QMessageBox::Warning,
                              QMessageBox::Yes | QMessageBox::No, this) != QMessageBox::Yes)
        return;
    Database& db = ctx_.data.db();
    Dataset& bills = *ctx_.data.Qry_Sale;
    try {
        Transaction tx(db);
        // The number is read before remove, because removing moves the list's current row to
        // another bill.
        const QString code = bills.text(QStringLiteral("BillCode"));
        bills.remove();
        // The bill row and its lines go in one transaction, so a failure in either leaves both
        // stored.
        db.execute(QStringLiteral("delete from T_saleDetail where billCode=:b"),
                   {{QStringLiteral("b"), code}});
        tx.commit();
    } catch (const DbError& e) {
        qWarning("%s", qPrintable(e.text()));
        // The failure is shown with Yes and No buttons, and the answer is not used.
        ctx_.prompter.message(kDeleteFailed, kQuestion, QMessageBox::Question,
                              QMessageBox::Yes | QMessageBox::No, this);
    }
    // Runs after success and failure alike, showing whichever row is now current, or the Empty
    // state.
    showCurrentBill();
}

void Frm_AddSale::priorBill() {
    if (state_ == State::Editing) return;
    Dataset& bills = *ctx_.data.Qry_Sale;
    if (!bills.isOpen() || bills.rowCount() == 0) return;
    const int before = bills.currentRow();
    // prior is called only above the first row; an unchanged row then means the first bill was
    // reached.
    if (before > 0) bills.prior();
    if (bills.currentRow() == before) {
        // At the first bill: the button disables itself and the bill stays.
        priorBlocked_ = true;
        Btn_Prior->setEnabled(false);
        return;
    }
    // showCurrentBill always sets Shown, so the state before the move is restored afterwards:
    // ShownOnOpening stays ShownOnOpening and any other state becomes Shown.
    const State keep = state_ == State::ShownOnOpening ? State::ShownOnOpening : State::Shown;
    showCurrentBill();
    setState(keep);
}

void Frm_AddSale::nextBill() {
    if (state_ == State::Editing) return;
    Dataset& bills = *ctx_.data.Qry_Sale;
    if (!bills.isOpen() || bills.rowCount() == 0) return;
    const int before = bills.currentRow();
    // next is called even on the last row; the current row staying the same is how the end is
    // detected.
    bills.next();
    if (bills.currentRow() == before) {
        nextBlocked_ = true;
        Btn_Next->setEnabled(false);
        return;
    }
    const State keep = state_ == State::ShownOnOpening ? State::ShownOnOpening : State::Shown;
    showCurrentBill();
    setState(keep);
}

}  // namespace qv
