/*
 * Builds the sales search window over the bill list Qry_Sale, which is shared through the context,
 * so other windows can reopen that list with statements of their own. prepare does its work once,
 * on the first show: it empties the boxes, sets the current month, fills the operator drop-down
 * from admin and shows every bill. search first asks saleSearchAny whether any bill matches and
 * only then opens saleSearchBills. The statement last given to the list is kept in shown_ so that
 * reactivated can restore it. Steps go through the main window's guarded when there is a main
 * window, and otherwise through runGuarded.
 */
#include "Frm_S_Sale.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QVBoxLayout>

#include "Clock.h"
#include "CommandGuard.h"
#include "CompanyComboBox.h"
#include "Context.h"
#include "DBGrid.h"
#include "Dataset.h"
#include "Frm_Data.h"
#include "Frm_FieldShow.h"
#include "Frm_Main.h"
#include "GridExport.h"
#include "GridServices.h"
#include "ListStrip.h"
#include "Prompter.h"
#include "SaleEntry.h"
#include "WidgetStep.h"

namespace qv {

namespace {

const QString kGridKey = QStringLiteral("Sale");
// The message shown when the existence check finds no matching bill.
const QString kNotFound = QStringLiteral("没有找到您想要的单据!");

}  // namespace

Frm_S_Sale::Frm_S_Sale(Context& ctx, QWidget* parent) : QWidget(parent), ctx_(ctx) {
    setAttribute(Qt::WA_DeleteOnClose);
    buildWidgets();
    buildMenu();
}

Frm_S_Sale::~Frm_S_Sale() = default;

void Frm_S_Sale::buildWidgets() {
    setObjectName(QStringLiteral("Frm_S_Sale"));
    setWindowTitle(QStringLiteral("销售记录查询"));
    auto* layout = new QVBoxLayout(this);
    auto* panel = new QGridLayout;
    // Labels sit right-aligned in their grid cell; edit creates a named line edit in a given cell
    // and returns it.
    auto label = [this, panel](const QString& text, int row, int col) {
        panel->addWidget(new QLabel(text, this), row, col, Qt::AlignRight);
    };
    auto edit = [this, panel](const char* name, int row, int col) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        panel->addWidget(e, row, col);
        return e;
    };
    label(QStringLiteral("单据号码"), 0, 0);
    Edit_BillCode = edit("Edit_BillCode", 0, 1);
    label(QStringLiteral("客户名称"), 0, 2);
    auto* custRow = new QHBoxLayout;
    // addCompanyBox places the customer box in its own row layout, which then fills cell row 0,
    // column 3.
    Combo_Cust = liststrip::addCompanyBox(this, custRow, ctx_.data.db(), ctx_.prompter);
    panel->addLayout(custRow, 0, 3);
    label(QStringLiteral("商品编码"), 0, 4);
    Edit_Code = edit("Edit_Code", 0, 5);
    label(QStringLiteral("商品名称"), 1, 0);
    Edit_Name = edit("Edit_Name", 1, 1);
    label(QStringLiteral("商品规格"), 1, 2);
    Edit_Specific = edit("Edit_Specific", 1, 3);
    label(QStringLiteral("旧单号"), 1, 4);
    Edit_OldBill = edit("Edit_OldBill", 1, 5);
    label(QStringLiteral("制单人"), 2, 0);
    Combo_User = new QComboBox(this);
    Combo_User->setObjectName(QStringLiteral("Combo_User"));
    Combo_User->setEditable(true);
    Combo_User->setInsertPolicy(QComboBox::NoInsert);
    panel->addWidget(Combo_User, 2, 1);
    label(QStringLiteral("开单日期"), 2, 2);
    auto* dates = new QHBoxLayout;
    liststrip::addDateRange(this, dates, Date_From, Date_To);
    panel->addLayout(dates, 2, 3);
    auto* buttons = new QHBoxLayout;
    Btn_Query = liststrip::addButton(this, buttons, "Btn_Query", QStringLiteral("查询"));
    Btn_Show = liststrip::addButton(this, buttons, "Btn_Show", QStringLiteral("显示单据"));
    Btn_Excel = liststrip::addButton(this, buttons, "Btn_Excel", QStringLiteral("导出Excel"));
    Btn_Close = liststrip::addButton(this, buttons, "Btn_Close", QStringLiteral("退出"));
    // The buttons span columns 4 and 5 of row 2. Column 6 takes the extra width, so the other
    // columns keep to the left.
    panel->addLayout(buttons, 2, 4, 1, 2);
    panel->setColumnStretch(6, 1);
    layout->addLayout(panel);

    grid_ = new DBGrid(this);
    grid_->setObjectName(QStringLiteral("Grid_Sale"));
    grid_->setReadOnly(true);
    grid_->setRowSelect(true);
    layout->addWidget(grid_, 1);

    // Query and Show connect directly because search and showBill wrap their own work in guarded.
    connect(Btn_Query, &QPushButton::clicked, this, &Frm_S_Sale::search);
    connect(Btn_Show, &QPushButton::clicked, this, &Frm_S_Sale::showBill);
    connect(Btn_Excel, &QPushButton::clicked, this,
            [this] { guarded([this] { ExportGridToExcel(ctx_, *ctx_.data.Qry_Sale, *grid_); }); });
    connect(Btn_Close, &QPushButton::clicked, this, [this] {
        // Inside the main window the sub-window holds this window: closing it destroys both.
        if (parentWidget() && parentWidget()->inherits("QMdiSubWindow"))
            parentWidget()->close();
        else
            close();
    });
}

void Frm_S_Sale::buildMenu() {
    menu_ = new QMenu(this);
    menu_->setObjectName(QStringLiteral("Grid_Sale_Menu"));
    auto entry = [this](const char* name, const QString& caption, std::function<void()> fn) {
        QAction* a = menu_->addAction(caption);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, [this, fn] { guarded(fn); });
    };
    Dataset& bills = *ctx_.data.Qry_Sale;
    entry("Menu_ShowField", QStringLiteral("设置列显示"), [this, &bills] {
        if (ShowFieldChooser(ctx_, kGridKey, window())) ApplyGridLayout(ctx_, *grid_, bills, kGridKey);
    });
    entry("Menu_SaveLayout", QStringLiteral("保存列属性"),
          [this] { SaveGridLayout(ctx_, *grid_, kGridKey, true); });
    entry("Menu_Refresh", QStringLiteral("刷新"),
          [this, &bills] { ApplyGridLayout(ctx_, *grid_, bills, kGridKey); });
    // The menu opens at the right-click point, mapped from viewport coordinates to screen
    // coordinates.
    grid_->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid_->view(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { menu_->popup(grid_->view()->viewport()->mapToGlobal(pos)); });
}

void Frm_S_Sale::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Runs on every show; prepared_ makes only the first one do any work.
    prepare();
}

void Frm_S_Sale::prepare() {
    if (prepared_) return;
    // The flag is set before the work, so a failed step inside is not tried again on the next
    // show.
    prepared_ = true;
    for (QLineEdit* e : {Edit_BillCode, Edit_Code, Edit_Name, Edit_Specific, Edit_OldBill}) e->clear();
    Combo_Cust->setEditText(QString());
    const QDate today = ctx_.clock.today();
    Date_From->setDate(QDate(today.year(), today.month(), 1));
    Date_To->setDate(today);
    // Operator names are trimmed and added in UserID order. The edit text is then emptied so that
    // no operator is preselected.
    guarded([this] {
        QStringList users;
        QSqlQuery q = ctx_.data.db().exec(QStringLiteral("select UserName from admin order by UserID"));
        while (q.next()) users << q.value(0).toString().trimmed();
        Combo_User->clear();
        Combo_User->addItems(users);
        Combo_User->setEditText(QString());
    });
    // Every bill, with no parameters; showBills records this statement in shown_.
    guarded([this] { showBills({allBillsStatement(), {}}); });
}

// The texts are copied untrimmed, and empty boxes stay empty in the search.
SaleSearch Frm_S_Sale::searchBoxes() const {
    SaleSearch s;
    s.billCode = Edit_BillCode->text();
    s.specific = Edit_Specific->text();
    s.productCode = Edit_Code->text();
    s.product = Edit_Name->text();
    s.company = Combo_Cust->currentText();
    s.user = Combo_User->currentText();
    s.oldBill = Edit_OldBill->text();
    s.from = Date_From->date();
    s.to = Date_To->date();
    return s;
}

void Frm_S_Sale::showBills(const SalesStatement& bills) {
    Dataset& list = *ctx_.data.Qry_Sale;
    // shown_ is set before the open, so a statement whose open throws is still the one reactivated
    // tries again.
    shown_ = bills;
    ctx_.data.OpenQuery(list, bills.sql, bills.params);
    ApplyGridLayout(ctx_, *grid_, list, kGridKey);
}

void Frm_S_Sale::search() {
    guarded([this] {
        const WaitCursor wait;
        const SaleSearch boxes = searchBoxes();
        const SalesStatement any = saleSearchAny(boxes);
        // The check returns a single value. Anything that converts to false (no row, null, 0)
        // counts as no match, and the list keeps the bills it already shows.
        if (!ctx_.data.db().scalar(any.sql, any.params).toBool()) {
            ctx_.prompter.info(kNotFound, QStringLiteral("提醒"), this);
            return;
        }
        showBills(saleSearchBills(boxes));
    });
}

void Frm_S_Sale::showBill() {
    guarded([this] {
        const Dataset& bills = *ctx_.data.Qry_Sale;
        // Nothing happens when the list is closed or empty, has no current row, or there is no
        // main window.
        if (!bills.isOpen() || bills.rowCount() == 0 || bills.currentRow() < 0 || !ctx_.main) return;
        openSaleBill(ctx_, *ctx_.main, bills.text(QStringLiteral("BillCode")), this);
    });
}

void Frm_S_Sale::reactivated() {
    // There is nothing to restore before the first prepare or when no statement has been shown.
    if (!prepared_ || shown_.sql.isEmpty()) return;
    const Dataset& list = *ctx_.data.Qry_Sale;
    // The list is reopened only when it is closed or holds different SQL or parameters. When both
    // match, the rows are left as they are and are not refreshed.
    if (list.isOpen() && list.sql() == shown_.sql && list.params() == shown_.params) return;
    guarded([this] { showBills(shown_); });
}

bool Frm_S_Sale::guarded(const std::function<void()>& step) {
    // With a main window the step runs through its guarded; the prompter path is used only when
    // ctx_.main is null.
    if (ctx_.main) return ctx_.main->guarded(step);
    return runGuarded(ctx_.prompter, this, step);
}

}  // namespace qv
