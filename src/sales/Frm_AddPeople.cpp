/*
 * Builds and runs the salesman dialog on the shared dataset Qry_PeopleData. The constructor lays
 * out the entries and then, in one guarded step, reads the list again, fills the name and
 * department lists and either clears the entries or loads the current row; in edit mode the
 * navigator moves through the dataset and every move loads the entries again. save checks the
 * name, then saveNew appends a row after checking for a duplicate name, or saveChanges finds the
 * row that was loaded, by the ID kept in loadedId_, and updates it inside a transaction. writeRow
 * maps the entries to columns and loadCurrent does the reverse.
 */
#include "Frm_AddPeople.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "Clock.h"
#include "CommandGuard.h"
#include "Context.h"
#include "DBNavigator.h"
#include "DbError.h"
#include "EditorForm.h"
#include "EnterMovesFocus.h"
#include "Frm_Data.h"
#include "ListEditorButton.h"
#include "NameLists.h"
#include "NullableDateEdit.h"
#include "Prompter.h"
#include "RefillComboBox.h"
#include "Salesmen.h"
#include "Transaction.h"
#include "WidgetStep.h"

namespace qv {

namespace {

const QString kWarning = QStringLiteral("警告");
const QString kNotice = QStringLiteral("提醒");
const QString kId = QStringLiteral("ID");
// The default sex, and the entry shown when a stored value matches neither item.
const QString kMale = QStringLiteral("男");
// The maximum length of the text entries and of the name and department boxes.
constexpr int kText = 50;

}  // namespace

Frm_AddPeople::Frm_AddPeople(Context& ctx, Mode mode, QWidget* parent)
    : QDialog(parent), ctx_(ctx), mode_(mode) {
    setObjectName(QStringLiteral("Frm_AddPeople"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(buildInfoBox(), 1);

    auto* bottom = new QHBoxLayout;
    DBNavigator1 = new DBNavigator(this);
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    DBNavigator1->setPrompter(&ctx_.prompter);
    bottom->addWidget(DBNavigator1);
    bottom->addStretch(1);
    Btn_OK = new QPushButton(this);
    Btn_OK->setObjectName(QStringLiteral("Btn_OK"));
    Btn_Close = new QPushButton(QStringLiteral("关闭(&Q)"), this);
    Btn_Close->setObjectName(QStringLiteral("Btn_Close"));
    for (QPushButton* b : {Btn_OK, Btn_Close}) {
        // Enter moves between the entries; it presses a button only when the button has the focus.
        b->setAutoDefault(false);
        bottom->addWidget(b);
    }
    layout->addLayout(bottom);
    EnterMovesFocus::install(this);

    connect(Btn_OK, &QPushButton::clicked, this, [this] { save(); });
    connect(Btn_Close, &QPushButton::clicked, this, &QDialog::reject);
    // Every navigator move loads the entries again under runGuarded, so a read error is reported
    // instead of escaping the slot.
    connect(DBNavigator1, &DBNavigator::moved, this,
            [this] { runGuarded(ctx_.prompter, this, [this] { loadCurrent(); }); });
    resize(560, 380);

    const bool adding = mode_ == Mode::Add;
    setWindowTitle(adding ? QStringLiteral("添加业务员") : QStringLiteral("编辑业务员"));
    Btn_OK->setText(adding ? QStringLiteral("新增(&A)") : QStringLiteral("保存(&S)"));
    // Only edit mode shows the navigator; add mode always starts from cleared entries.
    DBNavigator1->setVisible(!adding);
    // If reloadList fails, the rest of this step is skipped: the name lists are not filled and the
    // entries are neither cleared nor loaded.
    runGuarded(ctx_.prompter, this, [this, adding] {
        reloadList();
        Combo_People->addItems(
            readNames(ctx_.data.db(), QStringLiteral("select * from Dict_people order by id")));
        Combo_Branch->refill();
        Dataset& people = *ctx_.data.Qry_PeopleData;
        // Only edit mode ties the navigator to the shared list.
        if (!adding) DBNavigator1->setDataset(&people);
        // There is nothing to show in add mode, in an empty list, or when no row is current
        // (currentRow below zero); in those cases the entries start blank.
        if (adding || people.rowCount() == 0 || people.currentRow() < 0)
            clearEntries();
        else
            loadCurrent();
    });
    Combo_People->setFocus();
}

Frm_AddPeople::~Frm_AddPeople() = default;

QWidget* Frm_AddPeople::buildInfoBox() {
    auto* box = new QGroupBox(QStringLiteral("业务员信息"), this);
    box->setObjectName(QStringLiteral("GroupBox1"));
    auto* grid = new QGridLayout(box);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    Combo_People = new QComboBox(box);
    Combo_People->setObjectName(QStringLiteral("Combo_People"));
    Combo_People->setEditable(true);
    Combo_People->setInsertPolicy(QComboBox::NoInsert);
    Combo_People->lineEdit()->setMaxLength(kText);
    Btn_Staff = listEditorButton(ctx_, box, QStringLiteral("Btn_Staff"), QStringLiteral("Menu_Staff"));
    addFormRow(grid, 0, 0, QStringLiteral("业务员姓名"), Combo_People,
               withSide(box, Combo_People, {Btn_Staff}));

    Combo_Sex = new QComboBox(box);
    Combo_Sex->setObjectName(QStringLiteral("Combo_Sex"));
    Combo_Sex->addItems({kMale, QStringLiteral("女")});
    addFormRow(grid, 0, 1, QStringLiteral("性别"), Combo_Sex);

    Edit_Tel = formLineEdit(box, "Edit_Tel", kText, true);
    addFormRow(grid, 1, 0, QStringLiteral("联系电话"), Edit_Tel);
    Date_Birthday = new NullableDateEdit(box);
    Date_Birthday->setObjectName(QStringLiteral("Date_Birthday"));
    addFormRow(grid, 1, 1, QStringLiteral("出生日期"), Date_Birthday);

    Edit_IDCard = formLineEdit(box, "Edit_IDCard", kText);
    addFormRow(grid, 2, 0, QStringLiteral("身份证号"), Edit_IDCard);
    Combo_Branch = new RefillComboBox(box);
    Combo_Branch->setObjectName(QStringLiteral("Combo_Branch"));
    Combo_Branch->setEditable(true);
    Combo_Branch->lineEdit()->setMaxLength(kText);
    Combo_Branch->setPrompter(&ctx_.prompter);
    // Re-read every time the box is refilled, the first time in the constructor.
    Combo_Branch->setSource([this] {
        return readNames(ctx_.data.db(), QStringLiteral("select * from Dict_Department order by id"));
    });
    Btn_Department =
        listEditorButton(ctx_, box, QStringLiteral("Btn_Department"), QStringLiteral("Menu_Department"));
    addFormRow(grid, 2, 1, QStringLiteral("工作部门"), Combo_Branch,
               withSide(box, Combo_Branch, {Btn_Department}));

    Edit_Email = formLineEdit(box, "Edit_Email", kText);
    addFormRow(grid, 3, 0, QStringLiteral("电子邮件"), Edit_Email);
    Edit_Learn = formLineEdit(box, "Edit_Learn", kText);
    addFormRow(grid, 3, 1, QStringLiteral("个人学历"), Edit_Learn);
    Edit_Polity = formLineEdit(box, "Edit_Polity", kText);
    addFormRow(grid, 4, 0, QStringLiteral("政治面貌 "), Edit_Polity);

    Memo_Address = new QPlainTextEdit(box);
    Memo_Address->setObjectName(QStringLiteral("Memo_Address"));
    Memo_Address->setTabChangesFocus(true);
    addFormRow(grid, 5, 0, QStringLiteral("家庭住址"), Memo_Address, nullptr, 3);
    // The address row takes the dialog's extra height.
    grid->setRowStretch(5, 1);
    return box;
}

void Frm_AddPeople::reloadList() {
    // The operator edits the salesman he had selected, also after the list was read again.
    salesmen::reloadPeople(ctx_.data, QStringLiteral("select * from T_People"));
}

void Frm_AddPeople::clearEntries() {
    // A cleared ID makes saveChanges refuse to save until a row is loaded again.
    loadedId_ = QVariant();
    Combo_People->setEditText(QString());
    Combo_Sex->setCurrentText(kMale);
    Edit_Tel->clear();
    // Today is shown but left unchecked, so the birthday starts out as not given.
    Date_Birthday->setShownDateTime(QDateTime(ctx_.clock.today(), QTime(0, 0)));
    Date_Birthday->setChecked(false);
    Edit_IDCard->clear();
    Combo_Branch->setEditText(QString());
    Edit_Email->clear();
    Edit_Learn->clear();
    Edit_Polity->clear();
    Memo_Address->clear();
}

void Frm_AddPeople::loadCurrent() {
    const Dataset& p = *ctx_.data.Qry_PeopleData;
    auto text = [&p](const char* column) { return p.text(QLatin1String(column)); };
    // Remembers which row the entries came from; saveChanges uses it to find that row again if the
    // current row has moved.
    loadedId_ = p.value(kId);
    Combo_People->setEditText(text("people"));
    const QString sex = text("sex");
    // The stored value is trimmed before it is matched; a value that is not in the list shows
    // index 0, kMale.
    Combo_Sex->setCurrentIndex(Combo_Sex->findText(sex.trimmed()) < 0 ? 0
                                                                      : Combo_Sex->findText(sex.trimmed()));
    Edit_Tel->setText(text("tel"));
    const QDateTime birthday = salesmen::shownDate(p.value(QStringLiteral("Birthday")));
    // A birthday that salesmen::shownDate cannot turn into a valid value is shown like a cleared
    // one: today's date, unchecked.
    if (birthday.isValid()) {
        Date_Birthday->setValue(birthday);
    } else {
        Date_Birthday->setShownDateTime(QDateTime(ctx_.clock.today(), QTime(0, 0)));
        Date_Birthday->setChecked(false);
    }
    Edit_IDCard->setText(text("IDCard"));
    Combo_Branch->setEditText(text("Branch"));
    Edit_Email->setText(text("Email"));
    Edit_Learn->setText(text("learn"));
    Edit_Polity->setText(text("polity"));
    Memo_Address->setPlainText(text("Address"));
}

void Frm_AddPeople::refuse(const QString& text, QWidget* focus) {
    // The warning comes first; the focus then goes to the entry that has to be corrected.
    ctx_.prompter.message(text, kWarning, QMessageBox::Information, QMessageBox::Ok, this);
    if (focus) focus->setFocus();
}

void Frm_AddPeople::writeRow(Dataset& p) const {
    // Only the name is trimmed; all other entries are stored as typed, and the birthday goes
    // through salesmen::storedDate.
    auto set = [&p](const char* column, const QVariant& value) { p.setValue(QLatin1String(column), value); };
    set("people", Combo_People->currentText().trimmed());
    set("sex", Combo_Sex->currentText());
    set("tel", Edit_Tel->text());
    set("Birthday", salesmen::storedDate(Date_Birthday->value()));
    set("IDCard", Edit_IDCard->text());
    set("Branch", Combo_Branch->currentText());
    set("Email", Edit_Email->text());
    set("learn", Edit_Learn->text());
    set("polity", Edit_Polity->text());
    set("Address", Memo_Address->toPlainText());
}

void Frm_AddPeople::save() {
    runGuarded(ctx_.prompter, this, [this] {
        // A name that is empty or only blanks is refused before either save path runs.
        if (Combo_People->currentText().trimmed().isEmpty()) {
            refuse(kNameEmpty, Combo_People);
            return;
        }
        if (mode_ == Mode::Add)
            saveNew();
        else
            saveChanges();
    });
}

void Frm_AddPeople::saveNew() {
    Frm_Data& d = ctx_.data;
    // The trimmed name is checked through the database rather than the loaded list.
    if (salesmen::salesmanExists(d.db(), Combo_People->currentText().trimmed())) {
        refuse(kNameTaken, Combo_People);
        return;
    }
    Dataset& people = *d.Qry_PeopleData;
    // The list is opened first when it is closed, so that append has a dataset to add to.
    if (!people.isOpen()) d.OpenQuery(people, QStringLiteral("select * from T_People"));
    people.append();
    try {
        writeRow(people);
        people.post();
    } catch (const DbError&) {
        // The row was not stored: it leaves the list again, the entries stay for another try.
        people.cancel();
        throw;
    }
    // Ready for the next salesman.
    clearEntries();
    Combo_People->setFocus();
}

void Frm_AddPeople::saveChanges() {
    Dataset& people = *ctx_.data.Qry_PeopleData;
    try {
        // With no ID loaded, the list closed or the list empty there is nothing to update; the
        // DbError ends up in the kSaveFailed notice below.
        if (!loadedId_.isValid() || loadedId_.isNull() || !people.isOpen() || people.rowCount() == 0)
            throw DbError(QStringLiteral("没有可以保存的业务员"));
        // The current row is used when it is already the loaded one; otherwise the row is found by
        // ID. For example, with loadedId_ 7 and the current row's ID 9, locate looks up ID 7, and
        // if no such row exists the edit fails.
        if (people.value(kId).toLongLong() != loadedId_.toLongLong() && !people.locate(kId, loadedId_))
            throw DbError(QStringLiteral("要修改的记录已不存在，可能已被其他操作员删除。"));
        // commit is reached only after post succeeds; any DbError before it skips the commit.
        Transaction tx(ctx_.data.db());
        people.edit();
        writeRow(people);
        people.post();
        tx.commit();
    } catch (const DbError&) {
        // Cancelling only in edit state returns the row to what it held before edit.
        if (people.state() == Dataset::State::Edit) people.cancel();
        // Every failure here shows the same notice and is not rethrown, so runGuarded sees a
        // normal return.
        ctx_.prompter.message(kSaveFailed, kNotice, QMessageBox::Information, QMessageBox::Ok, this);
        return;
    }
    // locate may have moved the current row, so the navigator's buttons are updated to match.
    DBNavigator1->updateButtons();
}

}  // namespace qv
