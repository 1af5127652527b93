/*
 * A customer search form: it lays out captions and input boxes two pairs to a line, fills three
 * fixed lists from dictionary tables when it is built, and gives the province and operator boxes
 * sources they read from the database. Each time the program shows it, the boxes are emptied and
 * the operator box is enabled only for an operator with the see-all right. A search gathers the
 * boxes into customersearch::Criteria, asks customersearch::statement for a statement and hands it
 * to the loader given at construction. If there is nothing to search, it tells the operator
 * instead.
 */
#include "Frm_S_Cust.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QToolButton>
#include <QVBoxLayout>

#include "Clock.h"
#include "CommandGuard.h"
#include "Context.h"
#include "Frm_Data.h"
#include "Frm_Main.h"
#include "Frm_Tree.h"
#include "LoginState.h"
#include "NameLists.h"
#include "NullableDateEdit.h"
#include "Prompter.h"
#include "RefillComboBox.h"

namespace qv {

namespace {

const QString kCaption = QStringLiteral("客户信息查询");
const QString kNothingToSearch = QStringLiteral("没有查询项目!");
const QString kNotice = QStringLiteral("提醒");

// One column of every row of a statement, trimmed.
QStringList readColumn(const Database& db, const QString& sql, const QString& column) {
    QStringList out;
    QSqlQuery q = db.exec(sql);
    const int c = q.record().indexOf(column);
    while (q.next()) out << q.value(c < 0 ? 0 : c).toString().trimmed();
    return out;
}

// Editable so the operator may type a value that is not in the list; NoInsert keeps typed text out
// of the list itself.
QComboBox* listBox(QWidget* parent, const char* name) {
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    return c;
}

// Clears both the chosen entry and the typed text, so currentText() reads empty and criteria()
// passes nothing for this box.
void empty(QComboBox* c) {
    c->setCurrentIndex(-1);
    c->setEditText(QString());
}

}  // namespace

Frm_S_Cust::Frm_S_Cust(Context& ctx, Loader load, QWidget* parent)
    : QDialog(parent), ctx_(ctx), load_(std::move(load)) {
    setObjectName(QStringLiteral("Frm_S_Cust"));
    setWindowTitle(kCaption);
    buildWidgets();

    // Created: the to-date is today; both pickers unticked.
    const QDateTime today(ctx_.clock.today(), QTime(0, 0));
    DateTimePicker1->setShownDateTime(today);
    DateTimePicker1->setChecked(false);
    DateTimePicker2->setShownDateTime(today);
    DateTimePicker2->setChecked(false);

    // The three fixed lists are read once.
    const Database& db = ctx_.data.db();
    // Each table is read in its own runGuarded call, so the three reads are guarded separately.
    // empty() runs afterwards because QComboBox selects the first item when items go into an empty
    // box.
    const std::pair<QComboBox*, const char*> lists[] = {
        {Combo_type, "Dict_type"}, {Combo_from, "Dict_custfrom"}, {Combo_country, "Dict_country"}};
    for (const auto& [box, table] : lists) {
        runGuarded(ctx_.prompter, this, [&db, box, table] {
            box->addItems(
                readNames(db, QStringLiteral("select * from %1 order by name").arg(QLatin1String(table))));
        });
        empty(box);
    }
}

void Frm_S_Cust::buildWidgets() {
    auto* grid = new QGridLayout;
    int row = 0, col = 0;
    // Caption and box, two pairs a line, in tab order.
    auto place = [&](const char* caption, QWidget* box) {
        grid->addWidget(new QLabel(QString::fromUtf8(caption), this), row, col * 2);
        grid->addWidget(box, row, col * 2 + 1);
        if (++col == 2) {
            col = 0;
            ++row;
        }
    };
    auto edit = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        return e;
    };

    // Read-only: the category code only gets here through chooseCategory, which writes the chosen
    // category's code.
    Edit_cate = edit("Edit_cate");
    Edit_cate->setReadOnly(true);
    Btn_cate = new QToolButton(this);
    Btn_cate->setObjectName(QStringLiteral("Btn_cate"));
    Btn_cate->setText(QStringLiteral("..."));
    auto* cate = new QWidget(this);
    auto* cateRow = new QHBoxLayout(cate);
    cateRow->setContentsMargins(0, 0, 0, 0);
    cateRow->setSpacing(1);
    cateRow->addWidget(Edit_cate, 1);
    cateRow->addWidget(Btn_cate);
    connect(Btn_cate, &QToolButton::clicked, this, &Frm_S_Cust::chooseCategory);

    Edit_custname = edit("Edit_custname");
    Edit_address = edit("Edit_address");
    Edit_postcode = edit("Edit_postcode");
    Edit_postcode->setMaxLength(6);
    Combo_country = listBox(this, "Combo_country");
    Combo_type = listBox(this, "Combo_type");
    Combo_province = new RefillComboBox(this);
    Combo_province->setObjectName(QStringLiteral("Combo_province"));
    Combo_province->setEditable(true);
    Combo_province->setInsertPolicy(QComboBox::NoInsert);
    Combo_province->setPrompter(&ctx_.prompter);
    // The province list is the distinct spro values of citytel, read through this source when the
    // box refills itself.
    Combo_province->setSource([this] {
        return readColumn(ctx_.data.db(), QStringLiteral("select distinct spro from citytel"),
                          QStringLiteral("spro"));
    });
    Edit_city = edit("Edit_city");
    Edit_intro = edit("Edit_intro");
    Combo_from = listBox(this, "Combo_from");
    Edit_fax = edit("Edit_fax");
    Edit_tel = edit("Edit_tel");
    Edit_email = edit("Edit_email");
    Edit_url = edit("Edit_url");
    Edit_income = edit("Edit_income");
    Combo_User = new RefillComboBox(this);
    Combo_User->setObjectName(QStringLiteral("Combo_User"));
    Combo_User->setEditable(true);
    Combo_User->setInsertPolicy(QComboBox::NoInsert);
    Combo_User->setPrompter(&ctx_.prompter);
    // The operator list is the username column of admin; readColumn falls back to the first column
    // if username is missing.
    Combo_User->setSource([this] {
        return readColumn(ctx_.data.db(), QStringLiteral("select * from admin"), QStringLiteral("username"));
    });
    DateTimePicker1 = new NullableDateEdit(this);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker2 = new NullableDateEdit(this);
    DateTimePicker2->setObjectName(QStringLiteral("DateTimePicker2"));
    Edit_contact = edit("Edit_contact");

    place("客户类别", cate);
    place("公司名称", Edit_custname);
    place("通讯地址", Edit_address);
    place("邮政编码", Edit_postcode);
    place("国家", Combo_country);
    place("客户类型", Combo_type);
    place("省份", Combo_province);
    place("城市", Edit_city);
    place("公司简介", Edit_intro);
    place("客户来源", Combo_from);
    place("传真", Edit_fax);
    place("电话", Edit_tel);
    place("电子信箱", Edit_email);
    place("网址", Edit_url);
    place("年收入", Edit_income);
    place("操作员", Combo_User);
    place("开始时间", DateTimePicker1);
    place("结束时间", DateTimePicker2);
    place("主联系人", Edit_contact);
    // Columns 1 and 3 hold the boxes; the caption columns 0 and 2 keep their natural width.
    grid->setColumnMinimumWidth(1, 180);
    grid->setColumnMinimumWidth(3, 180);

    Btn_Search = new QPushButton(QStringLiteral("搜索(&S)"), this);
    Btn_Search->setObjectName(QStringLiteral("Btn_Search"));
    // Search is the default button, so Enter in any box runs a search. The other two have
    // autoDefault off so that focusing them does not take Enter over.
    Btn_Search->setDefault(true);
    Btn_Clear = new QPushButton(QStringLiteral("清空(&E)"), this);
    Btn_Clear->setObjectName(QStringLiteral("Btn_Clear"));
    Btn_Clear->setAutoDefault(false);
    Btn_Quit = new QPushButton(QStringLiteral("退出(&Q)"), this);
    Btn_Quit->setObjectName(QStringLiteral("Btn_Quit"));
    Btn_Quit->setAutoDefault(false);
    // Only search runs guarded, since it reads the database; clear and quit touch widgets only.
    connect(Btn_Search, &QPushButton::clicked, this,
            [this] { runGuarded(ctx_.prompter, this, [this] { search(); }); });
    connect(Btn_Clear, &QPushButton::clicked, this, &Frm_S_Cust::clear);
    connect(Btn_Quit, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Btn_Search);
    buttons->addWidget(Btn_Clear);
    buttons->addWidget(Btn_Quit);
    auto* box = new QVBoxLayout(this);
    box->addLayout(grid);
    box->addLayout(buttons);

    // Tab order: the boxes as the table lists them, then the buttons.
    QList<QWidget*> order;
    order << Edit_cate << Edit_custname << Edit_address << Edit_postcode << Combo_country << Combo_type
          << Combo_province << Edit_city << Edit_intro << Combo_from << Edit_fax << Edit_tel << Edit_email
          << Edit_url << Edit_income << Combo_User << DateTimePicker1->checkBox() << DateTimePicker1->editor()
          << DateTimePicker2->checkBox() << DateTimePicker2->editor() << Edit_contact << Btn_Search
          << Btn_Clear << Btn_Quit;
    // Chains each widget to the next; each picker contributes both its check box and its editor,
    // so both are reached by Tab.
    for (qsizetype i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
}

// Without a login state, the operator is treated as lacking the right.
bool Frm_S_Cust::seesAll() const { return ctx_.login && ctx_.login->right(workbench::kSeeAllRight); }

QString Frm_S_Cust::currentUser() const { return ctx_.login ? ctx_.login->currentUser() : QString(); }

void Frm_S_Cust::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events, such as restoring a minimized window, are skipped so the operator's
    // entries survive; only a show by the program resets the form.
    if (event->spontaneous()) return;
    // Shown: the boxes start empty (the pickers keep their state); an operator without right 91
    // searches his own customers only.
    clear();
    Combo_User->setEnabled(seesAll());
}

void Frm_S_Cust::clear() {
    for (QLineEdit* e : {Edit_cate, Edit_custname, Edit_address, Edit_postcode, Edit_city, Edit_intro,
                         Edit_fax, Edit_tel, Edit_email, Edit_url, Edit_income, Edit_contact})
        e->clear();
    for (QComboBox* c :
         std::initializer_list<QComboBox*>{Combo_country, Combo_type, Combo_province, Combo_from, Combo_User})
        empty(c);
    // After clearing, the operator box shows the current user, which is empty when there is no
    // login.
    Combo_User->setEditText(currentUser());
}

void Frm_S_Cust::chooseCategory() {
    const auto choice = pickCategory(ctx_, CategoryKind::Customer, CategoryCaller::CustomerSearch, this);
    if (choice) Edit_cate->setText(choice->code);
}

customersearch::Criteria Frm_S_Cust::criteria() const {
    customersearch::Criteria c;
    c.category = Edit_cate->text();
    c.company = Edit_custname->text();
    c.address = Edit_address->text();
    c.postCode = Edit_postcode->text();
    c.country = Combo_country->currentText();
    c.custType = Combo_type->currentText();
    c.province = Combo_province->currentText();
    c.city = Edit_city->text();
    c.introduce = Edit_intro->text();
    c.custFrom = Combo_from->currentText();
    c.fax = Edit_fax->text();
    c.tel = Edit_tel->text();
    c.email = Edit_email->text();
    c.url = Edit_url->text();
    c.income = Edit_income->text();
    // Without the right, the current user is used whatever the disabled box shows, so editing its
    // text cannot widen the search.
    c.user = seesAll() ? Combo_User->currentText() : currentUser();
    c.from = DateTimePicker1->date();
    c.to = DateTimePicker2->date();
    c.mainContact = Edit_contact->text();
    return c;
}

void Frm_S_Cust::search() {
    const std::optional<workbench::Statement> statement =
        customersearch::statement(ctx_.data.db().dialect(), criteria());
    // An empty result means every criterion was blank; the dialog stays open with the entries as
    // they were.
    if (!statement) {
        ctx_.prompter.info(kNothingToSearch, kNotice, this);
        return;
    }
    // With no loader given, the built statement is dropped and the search has no further effect.
    if (load_) load_(*statement);
}

}  // namespace qv
