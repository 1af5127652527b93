/*
 * Builds the summary dialog shared by the product, customer and salesman summaries; a
 * SalesSummaryKind supplies the differences: captions, grid key, whether the menu is full, and
 * which filter boxes appear. Kinds are told apart by address against productSummaryKind and
 * customerSummaryKind, and any other kind gets the salesman box. analyse runs a SalesSummaryRun
 * into a new dataset and switches the grid to it only after the run completes, then applies the
 * layout and the sort markers again. Every action goes through guarded, which passes the step to
 * runGuarded with the prompter and drops its result.
 */
#include "Frm_SalesSummary.h"

#include <QAction>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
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
#include "GridExport.h"
#include "GridPrint.h"
#include "GridServices.h"
#include "ListStrip.h"
#include "RefillComboBox.h"
#include "WidgetStep.h"

namespace qv {

namespace {

QPushButton* flatButton(QWidget* owner, QBoxLayout* row, const char* name, const QString& caption) {
    // The same button liststrip::addButton makes, shown flat.
    QPushButton* b = liststrip::addButton(owner, row, name, caption);
    b->setFlat(true);
    return b;
}

// A column of every row of a table, for the drop-downs that refill as they open.
RefillComboBox* columnBox(QWidget* owner, Database& db, Prompter& prompter, const char* name,
                          const QString& sql) {
    auto* box = new RefillComboBox(owner);
    box->setObjectName(QLatin1String(name));
    box->setEditable(true);
    box->setMinimumWidth(150);
    box->setPrompter(&prompter);
    // The source keeps the database by reference and the SQL as a copy. Each call runs the query
    // and collects the first column as text, in the order the SQL gives.
    box->setSource([&db, sql] {
        QStringList items;
        QSqlQuery q = db.exec(sql);
        while (q.next()) items << q.value(0).toString();
        return items;
    });
    return box;
}

}  // namespace

SalesSummaryWindow::SalesSummaryWindow(Context& ctx, const SalesSummaryKind& kind, QWidget* parent)
    : QDialog(parent), ctx_(ctx), kind_(kind) {
    buildWidgets();
    buildMenu();
    const QDate today = ctx_.clock.today();
    // The period runs from the 1st of the context clock's current month up to today.
    Date_From->setDate(QDate(today.year(), today.month(), 1));
    Date_To->setDate(today);
    // The columns are configured at once; the grid stays empty until the first run.
    guarded([this] { ApplyGridLayout(ctx_, *grid_, *dataset_, QLatin1String(kind_.gridKey)); });
}

SalesSummaryWindow::~SalesSummaryWindow() = default;

void SalesSummaryWindow::buildWidgets() {
    // className is taken as Latin-1 for the object name; the title and captions are decoded as
    // UTF-8.
    setObjectName(QLatin1String(kind_.className));
    setWindowTitle(QString::fromUtf8(kind_.title));
    resize(860, 560);
    auto* layout = new QVBoxLayout(this);

    auto* group = new QGroupBox(QString::fromUtf8(kind_.groupCaption), this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    auto* row = new QHBoxLayout(group);
    row->addWidget(new QLabel(QStringLiteral("起止日期："), group));
    liststrip::addDateRange(this, row, Date_From, Date_To);
    Database& db = ctx_.data.db();
    // Kinds are matched by address, so only the very objects productSummaryKind and
    // customerSummaryKind return are recognised; an equal copy would get the salesman box.
    if (&kind_ == &productSummaryKind()) {
        row->addWidget(new QLabel(QStringLiteral("商品名称："), group));
        Combo_Name = columnBox(this, db, ctx_.prompter, "Combo_Name",
                               QStringLiteral("select Product from T_Products order by Product_ID"));
        row->addWidget(Combo_Name);
        row->addWidget(new QLabel(QStringLiteral("商品编码"), group));
        Combo_Code = columnBox(this, db, ctx_.prompter, "Combo_Code",
                               QStringLiteral("select Product_Code from T_Products order by Product_ID"));
        row->addWidget(Combo_Code);
    } else if (&kind_ == &customerSummaryKind()) {
        row->addWidget(new QLabel(QStringLiteral("客户名称："), group));
        // The customer list can be long: the box offers the names that begin with what is typed.
        Combo_Name = liststrip::addCompanyBox(this, row, db, ctx_.prompter);
        Combo_Name->setObjectName(QStringLiteral("Combo_Name"));
    } else {
        row->addWidget(new QLabel(QStringLiteral("业 务 员："), group));
        auto* box = new RefillComboBox(this);
        box->setObjectName(QStringLiteral("Combo_Name"));
        box->setEditable(true);
        box->setMinimumWidth(120);
        box->setPrompter(&ctx_.prompter);
        // The salesman box fills from the Dict_people table in id order.
        box->setTable(ctx_.data, QStringLiteral("Dict_people"), RefillComboBox::Order::ById);
        Combo_Name = box;
        row->addWidget(Combo_Name);
    }
    Btn_Analyse = flatButton(group, row, "Btn_Analyse", QStringLiteral("分析"));
    Btn_Print = flatButton(group, row, "Btn_Print", QStringLiteral("打印"));
    Btn_Export = flatButton(group, row, "Btn_Export", QStringLiteral("导出"));
    Btn_Close = flatButton(group, row, "Btn_Close", QStringLiteral("退出"));
    row->addStretch(1);
    layout->addWidget(group);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    auto* page = new QWidget(PageControl1);
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    // The name is Qry_ followed by the grid key, so a key Sum gives Qry_Sum. analyse reuses this
    // name for each new dataset through dataset_->name().
    dataset_ = new Dataset(db, QStringLiteral("Qry_") + QLatin1String(kind_.gridKey), this);
    grid_ = new DBGrid(page);
    grid_->setObjectName(QStringLiteral("Grid_Sum"));
    grid_->setReadOnly(true);
    grid_->setRowSelect(true);
    grid_->setFooterVisible(true);
    grid_->setTitleSorting(true);
    grid_->setDataset(dataset_);
    pageLayout->addWidget(grid_);
    PageControl1->addTab(page, QString::fromUtf8(kind_.tabCaption));
    layout->addWidget(PageControl1, 1);

    connect(Btn_Analyse, &QPushButton::clicked, this, &SalesSummaryWindow::analyse);
    connect(Btn_Print, &QPushButton::clicked, this, [this] { guarded([this] { print(); }); });
    connect(Btn_Export, &QPushButton::clicked, this,
            [this] { guarded([this] { ExportGridToExcel(ctx_, *dataset_, *grid_); }); });
    // Closing rejects the dialog.
    connect(Btn_Close, &QPushButton::clicked, this, &QDialog::reject);
    connect(grid_, &DBGrid::sortMarkersChanged, this,
            [this] { guarded([this] { SortByMarkers(*grid_, *dataset_); }); });
}

void SalesSummaryWindow::buildMenu() {
    menu_ = new QMenu(this);
    menu_->setObjectName(QStringLiteral("Grid_Sum_Menu"));
    auto entry = [this](const char* name, const QString& caption, std::function<void()> fn) {
        QAction* a = menu_->addAction(caption);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, [this, fn] { guarded(fn); });
    };
    const QString key = QLatin1String(kind_.gridKey);
    // Without fullMenu the menu has only the layout save entry.
    if (kind_.fullMenu)
        entry("Menu_ShowField", QStringLiteral("设置列显示"), [this, key] {
            if (ShowFieldChooser(ctx_, key, this)) ApplyGridLayout(ctx_, *grid_, *dataset_, key);
        });
    entry("Menu_SaveLayout", QStringLiteral("保存列属性"),
          [this, key] { SaveGridLayout(ctx_, *grid_, key, true); });
    if (kind_.fullMenu)
        entry("Menu_Refresh", QStringLiteral("刷新"),
              [this, key] { ApplyGridLayout(ctx_, *grid_, *dataset_, key); });
    grid_->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid_->view(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { menu_->popup(grid_->view()->viewport()->mapToGlobal(pos)); });
}

SalesSummaryFilter SalesSummaryWindow::filter() const {
    SalesSummaryFilter f;
    f.name = Combo_Name->currentText();
    // Combo_Code exists only for the product kind; for the other kinds the code keeps its default
    // value.
    if (Combo_Code) f.code = Combo_Code->currentText();
    return f;
}

void SalesSummaryWindow::analyse() {
    guarded([this] {
        const WaitCursor wait;
        // The run reads into a fresh dataset: the grid changes over only when it succeeded.
        auto* fresh = new Dataset(ctx_.data.db(), dataset_->name(), this);
        try {
            SalesSummaryRun run(ctx_.data.db(), kind_);
            // The run gets the window's lock timeout, and the after-fill step only when one is
            // set.
            run.setLockTimeoutMs(lockTimeoutMs_);
            if (afterFill_) run.setAfterFill(afterFill_);
            run.run(Date_From->date(), Date_To->date(), filter(), *fresh);
        } catch (...) {
            delete fresh;
            throw;
        }
        // The grid is pointed at the new dataset before the old one is deleted, so it never refers
        // to a deleted dataset.
        Dataset* old = dataset_;
        dataset_ = fresh;
        grid_->setDataset(dataset_);
        delete old;
        ApplyGridLayout(ctx_, *grid_, *dataset_, QLatin1String(kind_.gridKey));
        // The grid's sort markers are applied to the new rows, so the sort chosen earlier stays
        // after each run.
        SortByMarkers(*grid_, *dataset_);
    });
}

void SalesSummaryWindow::print() {
    GridPrintOptions options;
    options.title = QStringLiteral("销售分析");
    // Margins of 2 mm on each side and optimal column widths; the other print options keep their
    // defaults.
    options.marginsMm = QMarginsF(2, 2, 2, 2);
    options.optimalWidths = true;
    PreviewGrid(ctx_, *grid_, options, this);
}

// runGuarded's result is dropped, so callers cannot tell whether the step completed.
void SalesSummaryWindow::guarded(const std::function<void()>& step) { runGuarded(ctx_.prompter, this, step); }

}  // namespace qv
