/*
 * Builds the batch edit dialog and writes one value into one column of several customers. The
 * field box lists batchedit::fields(); choosing a field makes the content box either a free text
 * box or a fixed list read from a dictionary table, looked up by the field's position in
 * kContents. The category button, shown only for the first field, fills in a category code.
 * apply() maps the field to a column with batchedit::columnOf, collects the customer codes from
 * Qry_Cust through codes() and hands them to batchedit::apply. A success sets changed_, which the
 * caller reads to refresh the list.
 */
#include "Frm_BatchEdit.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QToolButton>
#include <QVBoxLayout>
#include <exception>

#include "BatchEdit.h"
#include "CommandGuard.h"
#include "Context.h"
#include "Frm_Data.h"
#include "Frm_Tree.h"
#include "LoginState.h"
#include "Prompter.h"
#include "WorkbenchQueries.h"

namespace qv {

namespace {

const QString kCaption = QStringLiteral("批量修改");
const QString kNotice = QStringLiteral("提醒");
const QString kQuestion = QStringLiteral("询问");
const QString kNote = QStringLiteral(
    "注意:从Excel导入客户资料,\n在批量修改类别以前,必须先批量修改操作员,否则批量修改类别无效.");
const QString kCountLabel = QStringLiteral("当前选中的记录数为: ");
const QString kChooseField = QStringLiteral("请选择一个要修改的字段!");
const QString kNoContent = QStringLiteral("内容不能为空!");
const QString kDone = QStringLiteral("批量修改成功!");
const QString kFailed = QStringLiteral("批量修改数据出错!请与软件开发商联系");
const QString kCustCode = QStringLiteral("CustCode");

// What the content box offers for a field.
struct ContentKind {
    const char* caption;
    const char* sql;     // the list's statement; none: a plain text box
    const char* column;  // the list's column
};
// Entry i describes the content box of entry i of the field box, so this order must follow
// batchedit::fields(). An entry without a statement, such as the category or the city, gives a
// free text box.
const ContentKind kContents[] = {
    {"客户分类", nullptr, nullptr},
    {"操作员", "select * from admin ", "username"},
    {"客户类型", "select * from Dict_Type", "name"},
    {"国家", "select * from Dict_Country", "name"},
    {"省份", "select * from Dict_Province", "name"},
    {"城市", nullptr, nullptr},
    {"客户来源", "select * from Dict_CustFrom", "name"},
};

QStringList readColumn(const Database& db, const QString& sql, const QString& column) {
    QStringList out;
    QSqlQuery q = db.exec(sql);
    // indexOf gives -1 when the statement has no such column; the values are then read from the
    // first column.
    const int c = q.record().indexOf(column);
    while (q.next()) out << q.value(c < 0 ? 0 : c).toString().trimmed();
    return out;
}

}  // namespace

Frm_BatchEdit::Frm_BatchEdit(Context& ctx, QList<int> selection, QWidget* parent)
    : QDialog(parent), ctx_(ctx), selection_(std::move(selection)) {
    setObjectName(QStringLiteral("Frm_BatchEdit"));
    setWindowTitle(kCaption);
    buildWidgets();
}

void Frm_BatchEdit::buildWidgets() {
    auto* note = new QLabel(kNote, this);
    note->setObjectName(QStringLiteral("Lbl_Note"));

    auto* group = new QGroupBox(this);
    auto* grid = new QGridLayout(group);
    Lbl = new QLabel(group);
    Lbl->setObjectName(QStringLiteral("Lbl"));
    grid->addWidget(Lbl, 0, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("字段名称"), group), 1, 0);
    Combo_Field = new QComboBox(group);
    Combo_Field->setObjectName(QStringLiteral("Combo_Field"));
    Combo_Field->addItems(batchedit::fields());
    grid->addWidget(Combo_Field, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("内容名称"), group), 2, 0);
    Combo_content = new QComboBox(group);
    Combo_content->setObjectName(QStringLiteral("Combo_content"));
    Combo_content->setMinimumWidth(160);
    grid->addWidget(Combo_content, 2, 1);
    Btn_Category = new QToolButton(group);
    Btn_Category->setObjectName(QStringLiteral("Btn_Category"));
    Btn_Category->setText(QStringLiteral("........."));
    grid->addWidget(Btn_Category, 2, 2);

    Btn_OK = new QPushButton(QStringLiteral("确定(&Y)"), this);
    Btn_OK->setObjectName(QStringLiteral("Btn_OK"));
    Btn_OK->setDefault(true);
    Btn_Quit = new QPushButton(QStringLiteral("退出(&Q)"), this);
    Btn_Quit->setObjectName(QStringLiteral("Btn_Quit"));
    Btn_Quit->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Btn_OK);
    buttons->addWidget(Btn_Quit);

    auto* box = new QVBoxLayout(this);
    box->addWidget(note);
    box->addWidget(group);
    box->addLayout(buttons);

    connect(Combo_Field, &QComboBox::activated, this, &Frm_BatchEdit::fieldChosen);
    connect(Btn_Category, &QToolButton::clicked, this, &Frm_BatchEdit::chooseCategory);
    connect(Btn_OK, &QPushButton::clicked, this, &Frm_BatchEdit::apply);
    connect(Btn_Quit, &QPushButton::clicked, this, &QDialog::reject);
}

void Frm_BatchEdit::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A show event from the window system, such as a restore, skips the reset, so the operator's
    // choices survive it. Only a show started by the program clears the boxes.
    if (event->spontaneous()) return;
    // A count of 0 is still a valid batch: codes() then takes the list's current customer.
    Lbl->setText(kCountLabel + QString::number(selection_.size()));
    // The field shown is "客户分类", its content box a plain text box; the category button shows only
    // once a field is chosen.
    Combo_content->clear();
    Combo_content->setEditable(true);
    Combo_content->setEnabled(true);
    Combo_content->setEditText(QString());
    Btn_Category->hide();
}

void Frm_BatchEdit::fieldChosen(int index) {
    // A field with no kContents entry is ignored, so the content box keeps its last state.
    if (index < 0 || index >= int(std::size(kContents))) return;
    const ContentKind& kind = kContents[index];
    // Entry 1 is the operator field.
    const bool operatorField = index == 1;
    // With no login, the operator counts as one who does not see every customer.
    const bool seesAll = ctx_.login && ctx_.login->right(workbench::kSeeAllRight);
    Combo_content->clear();
    Combo_content->setEnabled(true);
    Btn_Category->setVisible(index == 0);
    if (operatorField && !seesAll) {
        // An operator who sees only his own customers gives them to nobody else.
        Combo_content->setEditable(true);
        Combo_content->setEditText(ctx_.login ? ctx_.login->currentUser() : QString());
        Combo_content->setEnabled(false);
        return;
    }
    if (!kind.sql) {
        Combo_content->setEditable(true);
        Combo_content->setEditText(QString());
        return;
    }
    // Not editable, so only a value from the dictionary can be chosen.
    Combo_content->setEditable(false);
    // A failed read is reported by runGuarded and leaves an empty list. apply() then refuses with
    // kNoContent.
    runGuarded(ctx_.prompter, this, [this, &kind] {
        Combo_content->addItems(
            readColumn(ctx_.data.db(), QString::fromUtf8(kind.sql), QString::fromLatin1(kind.column)));
    });
    // No entry is preselected, so the operator must pick one before apply() accepts the content.
    Combo_content->setCurrentIndex(-1);
}

void Frm_BatchEdit::chooseCategory() {
    const auto choice = pickCategory(ctx_, CategoryKind::Customer, CategoryCaller::BatchEdit, this);
    // The category code is written, not its name. Cancelling the picker leaves the text as it was.
    if (choice) Combo_content->setEditText(choice->code);
}

QStringList Frm_BatchEdit::codes() const {
    const Dataset& customers = *ctx_.data.Qry_Cust;
    QStringList out;
    if (selection_.isEmpty()) {
        // An empty list, or one with no current row, yields no code, and apply() writes nothing.
        if (customers.currentRow() >= 0) out << customers.text(kCustCode);
        return out;
    }
    // Each row is read by its position in the list, so the current row is never moved while the
    // codes are collected.
    for (int row : selection_) out << customers.value(row, kCustCode).toString();
    return out;
}

bool Frm_BatchEdit::apply() {
    if (Combo_Field->currentText().trimmed().isEmpty()) {
        ctx_.prompter.info(kChooseField, kNotice, this);
        Combo_Field->setFocus();
        return false;
    }
    // Only the check trims the content; the value is written as typed, blanks included.
    const QString content = Combo_content->currentText();
    if (content.trimmed().isEmpty()) {
        ctx_.prompter.info(kNoContent, kNotice, this);
        Combo_content->setFocus();
        return false;
    }
    Dataset& customers = *ctx_.data.Qry_Cust;
    // A closed list fails without a message.
    if (!customers.isOpen()) return false;
    try {
        Database& db = ctx_.data.db();
        // columnOf may reach the database, so it stays inside the try. Its failures get the same
        // message as the write.
        const QString column = batchedit::columnOf(db, Combo_Field->currentText().trimmed());
        const QStringList list = codes();
        if (list.isEmpty()) return false;  // an empty list has no current customer
        batchedit::apply(db, column, content, list);
    } catch (const std::exception&) {
        // Any std::exception gives one generic message. changed_ keeps what an earlier batch set.
        ctx_.prompter.message(kFailed, kQuestion, QMessageBox::Warning, QMessageBox::Ok, this);
        return false;
    }
    // Reported once the transaction is committed: the rows are written for every workstation.
    changed_ = true;
    ctx_.prompter.info(kDone, kNotice, this);
    return true;
}

}  // namespace qv
