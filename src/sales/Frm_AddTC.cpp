/*
 * Adds or edits one salesman commission rate in the Qry_PeopleTC list through a form of name,
 * product, rate and date. The two drop buttons open SalesmenChooser panels, one at a time, whose
 * choice fills the name or product box. In edit mode the list's current row is loaded and its ID
 * kept in loadedId_; otherwise the form starts blank. Saving checks the entries, looks up the
 * product code and branch, and then either appends a new row after a duplicate check or edits the
 * remembered row in a transaction, with writeRow filling the columns in both cases.
 */
#include "Frm_AddTC.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "Clock.h"
#include "CommandGuard.h"
#include "Context.h"
#include "DbError.h"
#include "EditorForm.h"
#include "EnterMovesFocus.h"
#include "Frm_Data.h"
#include "LoginState.h"
#include "NullableDateEdit.h"
#include "Prompter.h"
#include "Salesmen.h"
#include "SalesmenChooser.h"
#include "Transaction.h"

namespace qv {

namespace {

const QString kWarning = QStringLiteral("警告");
const QString kNotice = QStringLiteral("提醒");
const QString kId = QStringLiteral("ID");
// Length arguments for the form boxes; the rate box gets one less than the name box.
constexpr int kText = 50;
constexpr int kLongText = 200;
// The range the arrow buttons keep the rate in; typed text is not held to it.
constexpr int kRateMin = 1;
constexpr int kRateMax = 200;

// Each chooser kind gives its panel's object names, search prompt, a column name and the salesmen
// function that lists its choices.
const SalesmenChooser::Kind kPeopleChooser{"Panel_People",           "Grid_PeopleChoice", "TC1",
                                           "Edit_PeopleSearch",      "请输入姓名查询：",  "people",
                                           &salesmen::salesmanChoice};
const SalesmenChooser::Kind kGoodsChooser{"Panel_Goods",           "Grid_GoodsChoice",     "TC2",
                                          "Edit_GoodsSearch",      "请输入商品编码查询：", "Product",
                                          &salesmen::productChoice};

// The drop buttons take no focus, so tabbing and Enter pass from box to box without stopping on
// them.
QToolButton* dropButton(QWidget* parent, const char* name) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setArrowType(Qt::DownArrow);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

}  // namespace

Frm_AddTC::Frm_AddTC(Context& ctx, Mode mode, QWidget* parent) : QDialog(parent), ctx_(ctx), mode_(mode) {
    setObjectName(QStringLiteral("Frm_AddTC"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(buildInfoBox());
    Panel_People = new SalesmenChooser(ctx_, kPeopleChooser, this);
    Panel_Goods = new SalesmenChooser(ctx_, kGoodsChooser, this);
    layout->addWidget(Panel_People, 1);
    layout->addWidget(Panel_Goods, 1);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    Btn_OK = new QPushButton(this);
    Btn_OK->setObjectName(QStringLiteral("Btn_OK"));
    Btn_Close = new QPushButton(QStringLiteral("关闭(&Q)"), this);
    Btn_Close->setObjectName(QStringLiteral("Btn_Close"));
    for (QPushButton* b : {Btn_OK, Btn_Close}) {
        // Neither button becomes a default button, so Enter is left to EnterMovesFocus instead of
        // pressing OK.
        b->setAutoDefault(false);
        bottom->addWidget(b);
    }
    layout->addLayout(bottom);
    EnterMovesFocus::install(this);

    connect(Btn_OK, &QPushButton::clicked, this, [this] { save(); });
    connect(Btn_Close, &QPushButton::clicked, this, &QDialog::reject);
    connect(Btn_People, &QToolButton::clicked, this, [this] { showChooser(Panel_People); });
    connect(Btn_Goods, &QToolButton::clicked, this, [this] { showChooser(Panel_Goods); });
    connect(Panel_People, &SalesmenChooser::chosen, Edit_People, &QLineEdit::setText);
    connect(Panel_Goods, &SalesmenChooser::chosen, Edit_Goods, &QLineEdit::setText);
    connect(Btn_Up, &QToolButton::clicked, this, [this] { stepRate(1); });
    connect(Btn_Down, &QToolButton::clicked, this, [this] { stepRate(-1); });
    resize(520, 260);

    const bool adding = mode_ == Mode::Add;
    setWindowTitle(adding ? QStringLiteral("添加员工提成") : QStringLiteral("编辑员工提成"));
    Btn_OK->setText(adding ? QStringLiteral("新增(&A)") : QStringLiteral("保存(&S)"));
    const Dataset& rates = *ctx_.data.Qry_PeopleTC;
    // Edit mode without a current row also starts blank, with loadedId_ null, so saveChanges later
    // refuses to save.
    if (!adding && rates.isOpen() && rates.rowCount() > 0 && rates.currentRow() >= 0)
        loadCurrent();
    else
        clearEntries();
    // The rate is dated the moment it is set, unless the operator says otherwise.
    Date_TC->setValue(ctx_.clock.now());
    Edit_People->setFocus();
}

Frm_AddTC::~Frm_AddTC() = default;

QWidget* Frm_AddTC::buildInfoBox() {
    auto* box = new QGroupBox(QStringLiteral("员工提成信息"), this);
    box->setObjectName(QStringLiteral("GroupBox1"));
    auto* grid = new QGridLayout(box);
    grid->setColumnStretch(1, 1);

    Edit_People = formLineEdit(box, "Edit_People", kText);
    Btn_People = dropButton(box, "Btn_People");
    addFormRow(grid, 0, 0, QStringLiteral("员工姓名： "), Edit_People,
               withSide(box, Edit_People, {Btn_People}));
    Edit_Goods = formLineEdit(box, "Edit_Goods", kLongText);
    Btn_Goods = dropButton(box, "Btn_Goods");
    addFormRow(grid, 1, 0, QStringLiteral("商品名称："), Edit_Goods, withSide(box, Edit_Goods, {Btn_Goods}));

    Radio_Sale = new QRadioButton(kSalesCommission, box);
    Radio_Sale->setObjectName(QStringLiteral("Radio_Sale"));
    Radio_Sale->setChecked(true);
    // The rate is typed as text; the arrows step it as a whole number from 1 to 200.
    Edit_TC = formLineEdit(box, "Edit_TC", kText - 1);
    auto* arrows = new QWidget(box);
    arrows->setObjectName(QStringLiteral("UpDown1"));
    auto* updown = new QVBoxLayout(arrows);
    updown->setContentsMargins(0, 0, 0, 0);
    updown->setSpacing(0);
    Btn_Up = new QToolButton(arrows);
    Btn_Up->setObjectName(QStringLiteral("Btn_Up"));
    Btn_Up->setArrowType(Qt::UpArrow);
    Btn_Down = new QToolButton(arrows);
    Btn_Down->setObjectName(QStringLiteral("Btn_Down"));
    Btn_Down->setArrowType(Qt::DownArrow);
    for (QToolButton* b : {Btn_Up, Btn_Down}) {
        b->setFocusPolicy(Qt::NoFocus);
        // Holding an arrow keeps stepping the rate.
        b->setAutoRepeat(true);
        b->setFixedSize(16, 11);
        updown->addWidget(b);
    }
    auto* percent = new QLabel(QStringLiteral("%"), box);
    auto* rateRow = new QWidget(box);
    auto* rateLayout = new QHBoxLayout(rateRow);
    rateLayout->setContentsMargins(0, 0, 0, 0);
    rateLayout->setSpacing(2);
    rateLayout->addWidget(Radio_Sale);
    rateLayout->addWidget(Edit_TC, 1);
    rateLayout->addWidget(arrows);
    rateLayout->addWidget(percent);
    grid->addWidget(rateRow, 2, 1);

    Date_TC = new NullableDateEdit(NullableDateEdit::Kind::DateTime, box);
    Date_TC->setObjectName(QStringLiteral("Date_TC"));
    addFormRow(grid, 3, 0, QStringLiteral("日期"), Date_TC);
    return box;
}

void Frm_AddTC::clearEntries() {
    loadedId_ = QVariant();
    Edit_People->clear();
    Edit_Goods->clear();
    // A new rate starts at 0, which passes the number check in checkEntries.
    Edit_TC->setText(QStringLiteral("0"));
}

void Frm_AddTC::loadCurrent() {
    const Dataset& r = *ctx_.data.Qry_PeopleTC;
    // The row's ID is kept so saveChanges finds this rate even if the list's current row moves
    // meanwhile.
    loadedId_ = r.value(kId);
    Edit_People->setText(r.text(QStringLiteral("people")));
    Edit_Goods->setText(r.text(QStringLiteral("GoodsName")));
    Edit_TC->setText(salesmen::rateBoxText(r.text(QStringLiteral("GoodsTC"))));
    Date_TC->setValue(salesmen::shownDate(r.value(QStringLiteral("date"))));
}

void Frm_AddTC::stepRate(int delta) {
    // From the whole number the box holds (the lowest one when it holds none), kept within the range.
    const std::optional<double> now = salesmen::rateNumber(Edit_TC->text());
    // Examples: "12.7" with +1 floors to 12 and gives 13; "250" with -1 is first capped at 200 and
    // gives 199; non-numeric text starts from 1 - delta, so both +1 and -1 give 1; "0" with -1 is
    // clamped to 1.
    const int from = now ? int(std::floor(std::min(*now, double(kRateMax)))) : kRateMin - delta;
    Edit_TC->setText(QString::number(std::clamp(from + delta, kRateMin, kRateMax)));
}

void Frm_AddTC::showChooser(SalesmenChooser* chooser) {
    // One chooser at a time, under its box.
    SalesmenChooser* other = chooser == Panel_People ? Panel_Goods : Panel_People;
    other->hide();
    // runGuarded reports any error of opening the chooser through the prompter.
    runGuarded(ctx_.prompter, this, [chooser] { chooser->open(); });
}

void Frm_AddTC::refuse(const QString& text, QWidget* focus) {
    // Shown with the warning caption, then the focus moves to the box to correct.
    ctx_.prompter.message(text, kWarning, QMessageBox::Information, QMessageBox::Ok, this);
    if (focus) focus->setFocus();
}

bool Frm_AddTC::checkEntries() {
    if (Edit_People->text().trimmed().isEmpty()) {
        refuse(kNameEmpty, Edit_People);
        return false;
    }
    if (Edit_Goods->text().trimmed().isEmpty()) {
        refuse(kGoodsEmpty, Edit_Goods);
        return false;
    }
    // A rate that is no number would make every later bill of this salesman and product earn nothing.
    if (!salesmen::rateNumber(Edit_TC->text())) {
        refuse(kRateNotNumber, Edit_TC);
        return false;
    }
    return true;
}

void Frm_AddTC::save() {
    runGuarded(ctx_.prompter, this, [this] {
        if (!checkEntries()) return;
        const Database& db = ctx_.data.db();
        // Product code and branch are looked up from the trimmed names before any write, so
        // writeRow can store them.
        productCode_ = salesmen::productCodeOf(db, Edit_Goods->text().trimmed());
        branch_ = salesmen::branchOf(db, Edit_People->text().trimmed());
        if (mode_ == Mode::Add)
            saveNew();
        else
            saveChanges();
    });
}

void Frm_AddTC::writeRow(Dataset& r) const {
    // Name and product are stored trimmed, the date and rate go through the salesmen conversions,
    // and UserName is the logged-in user or empty.
    auto set = [&r](const char* column, const QVariant& value) { r.setValue(QLatin1String(column), value); };
    set("people", Edit_People->text().trimmed());
    set("GoodsName", Edit_Goods->text().trimmed());
    set("GoodsCode", productCode_);
    set("GoodsType", kSalesCommission);
    set("date", salesmen::storedDate(Date_TC->value()));
    set("GoodsTC", salesmen::storedRate(Edit_TC->text()));
    set("Branch", branch_);
    set("UserName", ctx_.login ? ctx_.login->currentUser() : QString());
}

void Frm_AddTC::saveNew() {
    Frm_Data& d = ctx_.data;
    // A salesman and product pair already having a rate is refused and the dialog stays open.
    if (salesmen::commissionExists(d.db(), Edit_People->text().trimmed(), Edit_Goods->text().trimmed())) {
        refuse(kDuplicate, Edit_Goods);
        return;
    }
    Dataset& rates = *d.Qry_PeopleTC;
    // The list is opened on all commissions when closed, so the new row has a dataset to go into.
    if (!rates.isOpen()) d.OpenQuery(rates, salesmen::kAllCommissions);
    rates.append();
    try {
        writeRow(rates);
        rates.post();
    } catch (const DbError&) {
        // The half-written row is dropped before rethrowing, so the error reaches runGuarded and
        // accept is never reached.
        rates.cancel();
        throw;
    }
    accept();
}

void Frm_AddTC::saveChanges() {
    Dataset& rates = *ctx_.data.Qry_PeopleTC;
    try {
        // Nothing loaded or an empty list raises a DbError that the catch below turns into the
        // save-failed message.
        if (!loadedId_.isValid() || loadedId_.isNull() || !rates.isOpen() || rates.rowCount() == 0)
            throw DbError(QStringLiteral("没有可以保存的提成"));
        // The current row is used when its ID matches; otherwise the remembered ID is located, and
        // a failed locate means the rate is gone.
        if (rates.value(kId).toLongLong() != loadedId_.toLongLong() && !rates.locate(kId, loadedId_))
            throw DbError(QStringLiteral("要修改的记录已不存在，可能已被其他操作员删除。"));
        Transaction tx(ctx_.data.db());
        rates.edit();
        writeRow(rates);
        rates.post();
        tx.commit();
    } catch (const DbError&) {
        // Only a row still in edit is cancelled; the dialog then closes through accept, whether
        // the save succeeded or not.
        if (rates.state() == Dataset::State::Edit) rates.cancel();
        ctx_.prompter.message(kSaveFailed, kNotice, QMessageBox::Information, QMessageBox::Ok, this);
    }
    accept();
}

}  // namespace qv
