/*
 * Builds the commission analysis window: a strip of filters (salesman drop-down, sale date range,
 * bill code, product code with a chooser button), a read-only grid with footer totals and title
 * sorting over a dataset of its own, and a right-click menu for the column settings. Every button
 * and menu step goes through guarded, which hands the step to runGuarded with the context's
 * prompter and this window. query turns the boxes into a statement through
 * salesmen::commissionAnalysis, opens it into the dataset and applies the column layout saved
 * under kGridKey. The field chooser and the layout save entry use that same key.
 */
#include "Frm_Count_TC.h"

#include <QAction>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "Clock.h"
#include "CommandGuard.h"
#include "Context.h"
#include "DBGrid.h"
#include "Dataset.h"
#include "Frm_Data.h"
#include "Frm_FieldShow.h"
#include "GridExport.h"
#include "GridPrint.h"
#include "GridServices.h"
#include "ListStrip.h"
#include "NameLists.h"
#include "RefillComboBox.h"
#include "SaleEntry.h"
#include "WidgetStep.h"

namespace qv {

namespace {

// The key that ApplyGridLayout reads, SaveGridLayout writes and the field chooser edits for this
// grid; all three must use the same key or the saved columns are not found.
const QString kGridKey = QStringLiteral("CountTC");

}  // namespace

Frm_Count_TC::Frm_Count_TC(Context& ctx, QWidget* parent) : QWidget(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("Frm_Count_TC"));
    setWindowTitle(QStringLiteral("业务员提成分析"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);

    auto* strip = new QHBoxLayout;
    // Each call adds a plain label to the strip, so labels and boxes alternate in the order of the
    // calls below.
    auto caption = [this, strip](const QString& text) { strip->addWidget(new QLabel(text, this)); };
    caption(QStringLiteral("业 务 员"));
    Combo_People = new RefillComboBox(this);
    Combo_People->setObjectName(QStringLiteral("Combo_People"));
    Combo_People->setEditable(true);
    Combo_People->setInsertPolicy(QComboBox::NoInsert);
    Combo_People->setPrompter(&ctx_.prompter);
    Combo_People->setMinimumWidth(100);
    // The items come from this source, read from Dict_people in id order. With NoInsert, a typed
    // name stays as edit text and is not added as an item.
    Combo_People->setSource([this] {
        return readNames(ctx_.data.db(), QStringLiteral("select * from Dict_people order by id"));
    });
    strip->addWidget(Combo_People);
    caption(QStringLiteral("销售日期"));
    // addDateRange creates Date_From and Date_To and places them in the strip; prepare gives them
    // their values later.
    liststrip::addDateRange(this, strip, Date_From, Date_To);
    caption(QStringLiteral("单据编号"));
    Edit_BillCode = new QLineEdit(this);
    Edit_BillCode->setObjectName(QStringLiteral("Edit_BillCode"));
    Edit_BillCode->setMaxLength(50);
    Edit_BillCode->setMinimumWidth(120);
    strip->addWidget(Edit_BillCode);
    caption(QStringLiteral("商品编码"));
    Edit_GoodsCode = new QLineEdit(this);
    Edit_GoodsCode->setObjectName(QStringLiteral("Edit_GoodsCode"));
    Edit_GoodsCode->setMaxLength(50);
    Edit_GoodsCode->setMinimumWidth(100);
    strip->addWidget(Edit_GoodsCode);
    Btn_Goods = new QToolButton(this);
    Btn_Goods->setObjectName(QStringLiteral("Btn_Goods"));
    Btn_Goods->setText(QStringLiteral("..."));
    strip->addWidget(Btn_Goods);
    Btn_Query = liststrip::addButton(this, strip, "Btn_Query", QStringLiteral("查询&F"));
    Btn_Excel = liststrip::addButton(this, strip, "Btn_Excel", QStringLiteral("Excel"));
    Btn_Print = liststrip::addButton(this, strip, "Btn_Print", QStringLiteral("打印&P"));
    Btn_Close = liststrip::addButton(this, strip, "Btn_Close", QStringLiteral("退出&Q"));
    strip->addStretch(1);
    layout->addLayout(strip);

    // The dataset belongs to this window through the Qt parent and is read-only; the grid only
    // shows it.
    dataset_ = new Dataset(ctx_.data.db(), QStringLiteral("Qry_CountTC"), this);
    dataset_->setReadOnly(true);
    grid_ = new DBGrid(this);
    grid_->setObjectName(QStringLiteral("Grid_CountTC"));
    grid_->setReadOnly(true);
    grid_->setRowSelect(true);
    grid_->setFooterVisible(true);
    grid_->setTitleSorting(true);
    grid_->setDataset(dataset_);
    layout->addWidget(grid_, 1);
    // Clicking a column title changes the sort markers, and the rows already read are sorted again
    // by them.
    connect(grid_, &DBGrid::sortMarkersChanged, this,
            [this] { guarded([this] { SortByMarkers(*grid_, *dataset_); }); });

    menu_ = new QMenu(this);
    menu_->setObjectName(QStringLiteral("Grid_CountTC_Menu"));
    QAction* chooser = menu_->addAction(QStringLiteral("设置列显示"));
    chooser->setObjectName(QStringLiteral("Menu_ShowField"));
    connect(chooser, &QAction::triggered, this, [this] { guarded([this] { showFieldChooser(); }); });
    QAction* save = menu_->addAction(QStringLiteral("保存列属性"));
    save->setObjectName(QStringLiteral("Menu_SaveLayout"));
    connect(save, &QAction::triggered, this,
            [this] { guarded([this] { SaveGridLayout(ctx_, *grid_, kGridKey, true); }); });
    // The menu opens at the click point, which is mapped from viewport coordinates to screen
    // coordinates.
    grid_->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid_->view(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { menu_->popup(grid_->view()->viewport()->mapToGlobal(pos)); });

    connect(Btn_Goods, &QToolButton::clicked, this, [this] { guarded([this] { chooseProduct(); }); });
    connect(Btn_Query, &QPushButton::clicked, this, [this] { guarded([this] { query(); }); });
    connect(Btn_Excel, &QPushButton::clicked, this, [this] { guarded([this] { exportGrid(); }); });
    connect(Btn_Print, &QPushButton::clicked, this, [this] { guarded([this] { printGrid(); }); });
    connect(Btn_Close, &QPushButton::clicked, this, [this] {
        // Inside the main window the sub-window holds this window: closing it destroys both.
        if (parentWidget() && parentWidget()->inherits("QMdiSubWindow"))
            parentWidget()->close();
        else
            close();
    });
    resize(1000, 600);
}

Frm_Count_TC::~Frm_Count_TC() = default;

// runGuarded receives the prompter and this window, and its bool result is returned to the caller.
bool Frm_Count_TC::guarded(const std::function<void()>& fn) { return runGuarded(ctx_.prompter, this, fn); }

// Today comes from ctx_.clock. For example, on the 17th of a month From becomes the 1st of that
// month and To the 17th.
void Frm_Count_TC::prepare() {
    const QDate today = ctx_.clock.today();
    Date_From->setDate(QDate(today.year(), today.month(), 1));
    Date_To->setDate(today);
    // Only the edit text is emptied, not the items, so filter() passes an empty salesman.
    Combo_People->setEditText(QString());
    Edit_BillCode->clear();
    Edit_GoodsCode->clear();
}

// The boxes' texts and dates are copied as they stand, untrimmed; empty texts are passed on for
// commissionAnalysis to handle.
salesmen::CountFilter Frm_Count_TC::filter() const {
    return {.people = Combo_People->currentText(),
            .goodsCode = Edit_GoodsCode->text(),
            .billCode = Edit_BillCode->text(),
            .from = Date_From->date(),
            .to = Date_To->date()};
}

void Frm_Count_TC::query() {
    const WaitCursor wait;
    // commissionAnalysis returns the SQL and its parameters together. The layout is applied after
    // the open so that it fits the fields just read.
    const salesmen::Statement s = salesmen::commissionAnalysis(filter());
    ctx_.data.OpenQuery(*dataset_, s.sql, s.params);
    ApplyGridLayout(ctx_, *grid_, *dataset_, kGridKey);
}

void Frm_Count_TC::chooseProduct() {
    // Without a main window there is nothing to choose from, and the product code box stays as it
    // is.
    if (!ctx_.main) return;
    // When no code comes back, the box keeps its text.
    if (const std::optional<QString> code = chooseProductCode(ctx_, *ctx_.main, this))
        Edit_GoodsCode->setText(*code);
}

void Frm_Count_TC::showFieldChooser() {
    // One column chooser at a time.
    if (chooserOpen_) return;
    // The flag is set before the chooser opens and cleared by Reset's destructor on every exit,
    // including an exception from ShowFieldChooser. A second request made while the chooser is
    // open therefore returns at once.
    chooserOpen_ = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{chooserOpen_};
    // The layout is applied again only when the chooser reports true and rows have already been
    // read; before the first query the grid is left alone.
    if (ShowFieldChooser(ctx_, kGridKey, this) && dataset_->isOpen())
        ApplyGridLayout(ctx_, *grid_, *dataset_, kGridKey);
}

void Frm_Count_TC::exportGrid() { ExportGridToExcel(ctx_, *dataset_, *grid_); }

void Frm_Count_TC::printGrid() {
    // Only the title is set; every other print option keeps its GridPrintOptions default.
    GridPrintOptions options;
    options.title = QStringLiteral("销售分析");
    PreviewGrid(ctx_, *grid_, options, this);
}

}  // namespace qv
