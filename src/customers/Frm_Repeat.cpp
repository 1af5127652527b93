#include "Frm_Repeat.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

#include "CommandGuard.h"
#include "ContactRules.h"
#include "Context.h"
#include "CustomerEditorCommands.h"
#include "DBGrid.h"
#include "Dataset.h"
#include "Frm_Data.h"
#include "Frm_Main.h"
#include "GridServices.h"
#include "Prompter.h"
#include "RecordCommands.h"
#include "Transaction.h"

namespace qv {

namespace {

const QString kQuestion = QStringLiteral("询问");
const QString kAskDelete = QStringLiteral("你确定要删除这条记录吗？!");

QString countText(int n) { return QStringLiteral("一共找到 %1 条记录").arg(n); }

}  // namespace

// --- kinds ----------------------------------------------------------------------------------------

const RepeatKind& RepeatKind::customers() {
    static const RepeatKind k{
        .of = Of::Customers,
        .objectName = "Frm_Repeat",
        .caption = "查找重复客户资料",
        .hint =
            "提示:如客户名称为1被查找到有两条记录,您可以任意选择一条然后点删除这样客户名称为1的客户资料的数据"
            "就正常了.其它的同此操作.",
        .layoutKey = "custRepeat",
        .keyField = "CustID",
        .table = "custom",
    };
    return k;
}

const RepeatKind& RepeatKind::contacts() {
    // The grid's rows are stored under "ContactRepeat"; its layout is saved there too (a key of another
    // spelling would find no row on a server that compares names with their case).
    static const RepeatKind k{
        .of = Of::Contacts,
        .objectName = "Frm_Repeat1",
        .caption = "查找重复联系人资料",
        .hint =
            "提示:如联系人名称为1被查找到有两条记录,"
            "您可以任意选择一条然后点删除这样联系人名称为1的联系人资料的"
            "数据就正常了.其它的同此操作.",
        .layoutKey = "ContactRepeat",
        .keyField = "ContactId",
        .table = "contact",
    };
    return k;
}

QString RepeatKind::statement(const Database& db) const {
    // The groups are made once, in full, before their members are read ("materialized"): the list
    // reads the statement in pages, and under a page's limit PostgreSQL would otherwise sort every
    // company on disk to find the first groups (1.8 s instead of 0.25 s on 200 000 customers).
    if (of == Of::Customers)
        return QStringLiteral(
            "with g as materialized (select company from custom group by company having count(*)>1) "
            "select custid,company as cc from custom where company in (select company from g) "
            "order by company, custid");
    // The groups of equal (name, company) pairs, then their members. A NULL name or company forms no
    // group of equals.
    const QString joined = db.dialect().concat({QStringLiteral("c.Name"), QStringLiteral("c.Company")});
    return QStringLiteral(
               "with g as materialized (select Name,Company from Contact where Name is not null and Company "
               "is not null group by Name,Company having count(*)>1) "
               "select c.ContactId,c.Name,c.Company,%1 as cc from Contact c join g on c.Name=g.Name and "
               "c.Company=g.Company order by c.Name,c.Company,c.ContactId")
        .arg(joined);
}

// --- window ---------------------------------------------------------------------------------------

Frm_Repeat::Frm_Repeat(Context& ctx, const RepeatKind& kind, QWidget* parent)
    : QDialog(parent), ctx_(ctx), kind_(kind) {
    setObjectName(QLatin1String(kind.objectName));
    setWindowTitle(QString::fromUtf8(kind.caption));
    resize(560, 440);

    ds_ = new Dataset(ctx.data.db(), QStringLiteral("Qry_Repeat"), this);
    ds_->setUpdateTable(QLatin1String(kind.table), QLatin1String(kind.keyField));

    auto* box = new QVBoxLayout(this);
    Label1 = new QLabel(QString::fromUtf8(kind.hint), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    // Narrow enough that the hint takes three lines, as in the old window.
    Label1->setFixedWidth(330);
    auto* top = new QHBoxLayout;
    top->addWidget(Label1);
    top->addStretch(1);
    Btn_Find = new QPushButton(QStringLiteral("查找重复"), this);
    Btn_Find->setObjectName(QStringLiteral("Btn_Find"));
    Btn_Del = new QPushButton(QStringLiteral("删除"), this);
    Btn_Del->setObjectName(QStringLiteral("Btn_Del"));
    for (QPushButton* b : {Btn_Find, Btn_Del}) {
        b->setAutoDefault(false);
        top->addWidget(b, 0, Qt::AlignBottom);
    }
    box->addLayout(top);

    Grid_Repeat = new DBGrid(this);
    Grid_Repeat->setObjectName(QStringLiteral("Grid_Repeat"));
    Grid_Repeat->setReadOnly(true);
    Grid_Repeat->setRowSelect(true);
    box->addWidget(Grid_Repeat, 1);

    StatusBar1 = new QLabel(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setFrameShape(QFrame::StyledPanel);
    box->addWidget(StatusBar1);

    connect(Btn_Find, &QPushButton::clicked, this, [this] { guarded([this] { find(); }); });
    connect(Btn_Del, &QPushButton::clicked, this, [this] { guarded([this] { deleteCurrent(); }); });
}

Frm_Repeat::~Frm_Repeat() = default;

void Frm_Repeat::find() {
    ctx_.data.OpenQuery(*ds_, kind_.statement(ctx_.data.db()));
    searched_ = true;
    ApplyGridLayout(ctx_, *Grid_Repeat, *ds_, QLatin1String(kind_.layoutKey));
    StatusBar1->setText(countText(ds_->recordCount()));
}

void Frm_Repeat::deleteCurrent() {
    if (!ds_->isOpen() || ds_->rowCount() == 0 || ds_->currentRow() < 0) return;
    if (kind_.of == RepeatKind::Of::Customers)
        deleteCustomer();
    else
        deleteContact();
}

// The customer goes with every row that carries its code, as the main window's customer delete does:
// left behind, they would belong to the next customer given that code.
void Frm_Repeat::deleteCustomer() {
    Database& db = ctx_.data.db();
    QSqlQuery q = db.exec(QStringLiteral("select CustCode, F_User from custom where CustID=:id"),
                          {{QStringLiteral("id"), ds_->value(QLatin1String(kind_.keyField))}});
    if (!q.next()) {
        ds_->remove();  // deleted meanwhile: the delete reaches no row and says so
        return;
    }
    const QString code = q.value(0).toString();
    const QString owner = q.value(1).toString();
    q.finish();
    if (!ownsCustomer(ctx_, owner)) {
        tellNotYourCustomer(ctx_, this);
        return;
    }
    if (!ctx_.prompter.askYesNo(kAskDelete, kQuestion, this)) return;
    deleteCustomerWithRows(db, code, [this] { ds_->remove(); });
    deletedAny_ = true;
}

void Frm_Repeat::deleteContact() {
    Database& db = ctx_.data.db();
    QSqlQuery q =
        db.exec(QStringLiteral("select CustCode, Name, F_User, Main from contact where ContactId=:id"),
                {{QStringLiteral("id"), ds_->value(QLatin1String(kind_.keyField))}});
    if (!q.next()) {
        ds_->remove();
        return;
    }
    const QString custCode = q.value(0).toString();
    const QString name = q.value(1).toString();
    const QString owner = q.value(2).toString();
    const bool wasMain = q.value(3).toInt() != 0;
    q.finish();
    if (!ownsContact(ctx_, owner)) {
        tellNotYourContact(ctx_, this);
        return;
    }
    if (!ctx_.prompter.askYesNo(kAskDelete, kQuestion, this)) return;
    Transaction tx(db);
    ds_->remove();
    // The customer's main contact must not go on naming a person who is no longer there.
    contactrules::settleMainContactAfterDelete(db, ctx_.data.Qry_Cust, custCode, name, wasMain);
    tx.commit();
    deletedAny_ = true;
}

void Frm_Repeat::done(int result) {
    // The columns as the operator left them; before a search the grid holds no columns to save.
    if (searched_ && Grid_Repeat->isConfigured())
        guarded([this] { SaveGridLayout(ctx_, *Grid_Repeat, QLatin1String(kind_.layoutKey), false); });
    QDialog::done(result);
}

bool Frm_Repeat::guarded(const std::function<void()>& fn) {
    if (ctx_.main) return ctx_.main->guarded(fn);
    return runGuarded(ctx_.prompter, this, fn);
}

}  // namespace qv
