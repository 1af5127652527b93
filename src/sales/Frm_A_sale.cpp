/*
 * Builds the sales detail report window: a filter strip (operator, customer, date range, product
 * code) above a read-only grid, with a context menu for the column layout. On the first showing,
 * prepare sets the dates to the month so far, loads the operator names and applies the saved
 * column layout. query turns the filter boxes into a statement through saleDetailStatement, opens
 * it in the data module's Qry_Count and applies the layout again. Export, the menu and the grid
 * all work on that same Qry_Count. Every command runs through guarded, which uses the main
 * window's guard when there is one and otherwise runGuarded with the prompter.
 */
#include "Frm_A_sale.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QToolButton>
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
#include "GridPrint.h"
#include "GridServices.h"
#include "ListStrip.h"
#include "SaleEntry.h"
#include "WidgetStep.h"

namespace qv {

namespace {

// One key for the column layout, used by the field chooser, by saving and by applying, so all
// three read and write the same stored layout.
const QString kGridKey = QStringLiteral("R_SaleDetail");

}  // namespace

Frm_A_sale::Frm_A_sale(Context& ctx, QWidget* parent) : QWidget(parent), ctx_(ctx) {
    // Closing frees the window, so each opening builds a new one whose prepared_ starts false.
    setAttribute(Qt::WA_DeleteOnClose);
    // buildWidgets must run first: buildMenu attaches its menu to grid_, which buildWidgets
    // creates.
    buildWidgets();
    buildMenu();
}

Frm_A_sale::~Frm_A_sale() = default;

void Frm_A_sale::buildWidgets() {
    setObjectName(QStringLiteral("Frm_A_sale"));
    setWindowTitle(QStringLiteral("销售明细报表"));
    auto* layout = new QVBoxLayout(this);
    auto* strip = new QHBoxLayout;
    strip->addWidget(new QLabel(QStringLiteral("所属人员"), this));
    Combo_User = new QComboBox(this);
    Combo_User->setObjectName(QStringLiteral("Combo_User"));
    Combo_User->setEditable(true);
    Combo_User->setInsertPolicy(QComboBox::NoInsert);
    Combo_User->setMinimumWidth(100);
    strip->addWidget(Combo_User);
    strip->addWidget(new QLabel(QStringLiteral("客户名称"), this));
    Combo_Cust = liststrip::addCompanyBox(this, strip, ctx_.data.db(), ctx_.prompter);
    strip->addWidget(new QLabel(QStringLiteral("销售日期"), this));
    // addDateRange assigns Date_From and Date_To; prepare and reportBoxes rely on them being set
    // from here on.
    liststrip::addDateRange(this, strip, Date_From, Date_To);
    strip->addWidget(new QLabel(QStringLiteral("商品编码"), this));
    Edit_Code = new QLineEdit(this);
    Edit_Code->setObjectName(QStringLiteral("Edit_Code"));
    Edit_Code->setMaximumWidth(140);
    strip->addWidget(Edit_Code);
    Btn_Choose = new QToolButton(this);
    Btn_Choose->setObjectName(QStringLiteral("Btn_Choose"));
    Btn_Choose->setText(QStringLiteral("..."));
    strip->addWidget(Btn_Choose);
    Btn_Query = liststrip::addButton(this, strip, "Btn_Query", QStringLiteral("查询&F"));
    Btn_Excel = liststrip::addButton(this, strip, "Btn_Excel", QStringLiteral("Excel"));
    Btn_Print = liststrip::addButton(this, strip, "Btn_Print", QStringLiteral("打印&P"));
    Btn_Close = liststrip::addButton(this, strip, "Btn_Close", QStringLiteral("退出&Q"));
    strip->addStretch(1);
    layout->addLayout(strip);

    grid_ = new DBGrid(this);
    grid_->setObjectName(QStringLiteral("Grid_Detail"));
    grid_->setReadOnly(true);
    grid_->setRowSelect(true);
    grid_->setFooterVisible(true);
    layout->addWidget(grid_, 1);

    connect(Btn_Choose, &QToolButton::clicked, this, &Frm_A_sale::chooseProduct);
    connect(Btn_Query, &QPushButton::clicked, this, &Frm_A_sale::query);
    // The export reads Qry_Count together with the grid's current columns; guarded reports a
    // failure instead of letting it leave the slot.
    connect(Btn_Excel, &QPushButton::clicked, this,
            [this] { guarded([this] { ExportGridToExcel(ctx_, *ctx_.data.Qry_Count, *grid_); }); });
    connect(Btn_Print, &QPushButton::clicked, this, [this] { guarded([this] { print(); }); });
    connect(Btn_Close, &QPushButton::clicked, this, [this] {
        // Inside the main window the sub-window holds this window: closing it destroys both.
        if (parentWidget() && parentWidget()->inherits("QMdiSubWindow"))
            parentWidget()->close();
        else
            close();
    });
}

void Frm_A_sale::buildMenu() {
    menu_ = new QMenu(this);
    menu_->setObjectName(QStringLiteral("Grid_Detail_Menu"));
    // Each menu entry runs its function through guarded, so a failing layout step is reported
    // rather than thrown out of the slot.
    auto entry = [this](const char* name, const QString& caption, std::function<void()> fn) {
        QAction* a = menu_->addAction(caption);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, [this, fn] { guarded(fn); });
    };
    // Refresh and the chooser apply the stored layout to whatever Qry_Count holds now; neither
    // runs the query again.
    Dataset& lines = *ctx_.data.Qry_Count;
    entry("Menu_ShowField", QStringLiteral("设置列显示"), [this, &lines] {
        // The layout is applied again only when the chooser returns true.
        if (ShowFieldChooser(ctx_, kGridKey, window())) ApplyGridLayout(ctx_, *grid_, lines, kGridKey);
    });
    entry("Menu_SaveLayout", QStringLiteral("保存列属性"),
          [this] { SaveGridLayout(ctx_, *grid_, kGridKey, true); });
    entry("Menu_Refresh", QStringLiteral("刷新"),
          [this, &lines] { ApplyGridLayout(ctx_, *grid_, lines, kGridKey); });
    // For a scroll area the requested position arrives in viewport coordinates, so it is mapped
    // from the viewport before the popup is placed.
    grid_->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid_->view(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { menu_->popup(grid_->view()->viewport()->mapToGlobal(pos)); });
}

// showEvent calls prepare on every showing; the prepared_ flag lets only the first one do any
// work.
void Frm_A_sale::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    prepare();
}

void Frm_A_sale::prepare() {
    if (prepared_) return;
    // The flag is set before the loads, so a load that fails is reported once and is not tried
    // again on a later showing.
    prepared_ = true;
    const QDate today = ctx_.clock.today();
    // From the first of the current month to today: on the 17th, the range runs from the 1st to
    // the 17th.
    Date_From->setDate(QDate(today.year(), today.month(), 1));
    Date_To->setDate(today);
    Edit_Code->clear();
    Combo_Cust->setEditText(QString());
    // Kept in its own guarded step, so a failing operator query does not stop the column layout
    // below from being applied.
    guarded([this] {
        // The operators' names as stored (not trimmed): the report compares them exactly.
        QStringList users;
        QSqlQuery q =
            ctx_.data.db().exec(QStringLiteral("select UserName from admin where IsUser=1 order by UserID"));
        while (q.next()) users << q.value(0).toString();
        Combo_User->clear();
        Combo_User->addItems(users);
        // addItems makes the first name current in an empty combo box; clearing the text leaves no
        // operator chosen.
        Combo_User->setEditText(QString());
    });
    guarded([this] { ApplyGridLayout(ctx_, *grid_, *ctx_.data.Qry_Count, kGridKey); });
}

// Copies the box texts exactly as they stand, without trimming; saleDetailStatement decides how
// empty boxes narrow the report.
SaleDetailReport Frm_A_sale::reportBoxes() const {
    SaleDetailReport r;
    r.user = Combo_User->currentText();
    r.company = Combo_Cust->currentText();
    r.productCode = Edit_Code->text();
    r.from = Date_From->date();
    r.to = Date_To->date();
    return r;
}

void Frm_A_sale::query() {
    guarded([this] {
        // The wait cursor lasts until the step ends, including when OpenQuery throws.
        const WaitCursor wait;
        const SalesStatement s = saleDetailStatement(reportBoxes());
        Dataset& lines = *ctx_.data.Qry_Count;
        ctx_.data.OpenQuery(lines, s.sql, s.params);  // a failure leaves the list closed
        // The layout is applied only after the dataset opens, because the columns come from it; if
        // OpenQuery throws, this line is skipped.
        ApplyGridLayout(ctx_, *grid_, lines, kGridKey);
    });
}

void Frm_A_sale::chooseProduct() {
    guarded([this] {
        // The goods picker needs the main window, so without one the button does nothing.
        if (!ctx_.main) return;
        // An empty optional (no product chosen) leaves the code box unchanged.
        if (const std::optional<QString> code = chooseProductCode(ctx_, *ctx_.main, this))
            Edit_Code->setText(*code);
    });
}

void Frm_A_sale::print() {
    GridPrintOptions options;
    options.title = QStringLiteral("销售分析");
    options.optimalWidths = true;
    PreviewGrid(ctx_, *grid_, options, window());
}

// Returns whatever the chosen guard returns.
bool Frm_A_sale::guarded(const std::function<void()>& step) {
    if (ctx_.main) return ctx_.main->guarded(step);
    return runGuarded(ctx_.prompter, this, step);
}

}  // namespace qv
