/*
 * Builds the goods picker dialog: three search boxes above a splitter that holds the category tree
 * and a read-only product grid, with the buttons below. Every way of filling the list (load,
 * typing, a tree double click, refresh) stores a builder in statement_ and hands its result to
 * showList, which closes, rebinds and reopens the picker's own dataset. statement_ reads hidden_
 * each time it runs, so a product taken in bill mode stays off the list after any later reread.
 * Handlers run through guarded, so a failure goes to the prompter instead of escaping. The
 * constructor leaves the list unopened until load runs.
 */
#include "Frm_SelectGoods.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "CommandGuard.h"
#include "Context.h"
#include "DBGrid.h"
#include "Dataset.h"
#include "Frm_Data.h"
#include "Frm_Main.h"
#include "GridServices.h"
#include "ProductFilter.h"
#include "Prompter.h"

namespace qv {

namespace {

const QString kCategoryTable = QStringLiteral("Dict_Product_Category");
const QString kCategoryRoot = QStringLiteral("商品分类");
const QString kNoProducts = QStringLiteral("没有商品！");
const QString kNotice = QStringLiteral("提醒");
const QString kLayoutKey = QStringLiteral("Products");

// Scoped override cursor: the destructor restores it on every exit from categoryChosen, including
// when showList throws inside guarded.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

}  // namespace

Frm_SelectGoods::Frm_SelectGoods(Context& ctx, Mode mode, QWidget* parent)
    : QDialog(parent), ctx_(ctx), mode_(mode) {
    setObjectName(QStringLiteral("Frm_SelectGoods"));
    setWindowTitle(QStringLiteral("请选择商品"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    // The picker's own list: read-only and without an update table, so nothing done to it can reach
    // the catalogue.
    list_ = new Dataset(ctx_.data.db(), QStringLiteral("Qry_SelectGoods"), this);
    list_->setReadOnly(true);

    auto* layout = new QVBoxLayout(this);
    auto* boxes = new QHBoxLayout;
    // Each box gets a buddy label and the dialog as its event filter; the filter is what turns key
    // releases into searches.
    auto box = [this, boxes](const char* name, const QString& caption) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        auto* label = new QLabel(caption, this);
        label->setBuddy(e);
        boxes->addWidget(label);
        boxes->addWidget(e, 1);
        e->installEventFilter(this);
        return e;
    };
    Edit_Code = box("Edit_Code", QStringLiteral("商品编码"));
    Edit_Name = box("Edit_Name", QStringLiteral("商品名称"));
    Edit_Specific = box("Edit_Specific", QStringLiteral("商品规格"));
    layout->addLayout(boxes);

    auto* split = new QSplitter(Qt::Horizontal, this);
    TreeView1 = new QTreeWidget(split);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeView1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(TreeView1, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { guarded([this, item] { categoryChosen(item); }); });
    connect(TreeView1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { treeMenu_->popup(TreeView1->viewport()->mapToGlobal(pos)); });
    Grid_Products = new DBGrid(split);
    Grid_Products->setObjectName(QStringLiteral("Grid_Products"));
    Grid_Products->setReadOnly(true);
    Grid_Products->setRowSelect(true);
    Grid_Products->setErrorHandler([this](const QString& text) { ctx_.prompter.error(text, this); });
    Grid_Products->setDataset(list_);
    connect(Grid_Products, &DBGrid::rowDoubleClicked, this, [this] { guarded([this] { choose(); }); });
    split->addWidget(TreeView1);
    split->addWidget(Grid_Products);
    split->setStretchFactor(1, 1);
    split->setSizes({180, 620});
    layout->addWidget(split, 1);

    auto* buttons = new QHBoxLayout;
    auto button = [this, buttons](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        // With auto-default off, focus never makes a button the default one, so Enter in a search
        // box presses none of them.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    Btn_AddProduct = button("Btn_AddProduct", QStringLiteral("新增商品"));
    Btn_Refresh = button("Btn_Refresh", QStringLiteral("刷新(&R)"));
    buttons->addStretch(1);
    Btn_Select = button("Btn_Select", QStringLiteral("选择(&S)"));
    Btn_Close = button("Btn_Close", QStringLiteral("关闭(&Q)"));
    layout->addLayout(buttons);

    // "新增商品" is the main window's AddProducts command: its right and state reach the button.
    QAction* add = ctx_.main ? ctx_.main->action(QStringLiteral("AddProducts")) : nullptr;
    // Without a main window, or without its AddProducts action, the button stays disabled for the
    // dialog's lifetime.
    Btn_AddProduct->setEnabled(add && add->isEnabled());
    if (add)
        connect(add, &QAction::changed, Btn_AddProduct,
                [this, add] { Btn_AddProduct->setEnabled(add->isEnabled()); });
    connect(Btn_AddProduct, &QPushButton::clicked, this, [this] { addProduct(); });
    connect(Btn_Refresh, &QPushButton::clicked, this, [this] { guarded([this] { refresh(); }); });
    connect(Btn_Select, &QPushButton::clicked, this, [this] { guarded([this] { choose(); }); });
    connect(Btn_Close, &QPushButton::clicked, this, &QDialog::reject);

    treeMenu_ = new QMenu(this);
    treeMenu_->setObjectName(QStringLiteral("Menu_Tree"));
    QAction* reload = treeMenu_->addAction(QStringLiteral("刷新"));
    reload->setObjectName(QStringLiteral("Menu_TreeRefresh"));
    connect(reload, &QAction::triggered, this, [this] { guarded([this] { reloadTree(); }); });
    // The category maintenance command joins the tree menu only when the main window offers it.
    if (ctx_.main)
        if (QAction* a = ctx_.main->action(QStringLiteral("M_Products_Category"))) treeMenu_->addAction(a);
    resize(860, 520);
}

Frm_SelectGoods::~Frm_SelectGoods() = default;

// Returns runGuarded's result; the callers in this file ignore it.
bool Frm_SelectGoods::guarded(const std::function<void()>& fn) { return runGuarded(ctx_.prompter, this, fn); }

void Frm_SelectGoods::load() {
    guarded([this] { reloadTree(); });
    guarded([this] {
        // Empty texts give the unfiltered search, read in code order; hidden_ is usually still
        // empty at this point.
        statement_ = [this] { return productfilter::search({}, {}, {}, hidden_); };
        showList(statement_(), true);
    });
}

void Frm_SelectGoods::showList(const productfilter::Statement& s, bool layout) {
    list_->close();
    list_->setSql(s.sql);
    list_->setParams(s.params);
    list_->open();
    // Only first loads, tree choices and refresh reapply the saved grid layout; searches and
    // rereads after a pick keep the current columns.
    if (layout) ApplyGridLayout(ctx_, *Grid_Products, *list_, kLayoutKey);
}

void Frm_SelectGoods::reloadTree() {
    LoadCodeTree(ctx_, *TreeView1, kCategoryTable, kCategoryRoot);
    // After each reload the root is expanded and made current, so the tree opens at the top.
    if (QTreeWidgetItem* root = TreeView1->topLevelItem(0)) {
        root->setExpanded(true);
        TreeView1->setCurrentItem(root);
    }
}

void Frm_SelectGoods::search() {
    statement_ = [this] {
        return productfilter::search(Edit_Code->text(), Edit_Name->text(), Edit_Specific->text(), hidden_);
    };
    // The columns stay as configured: every statement reads the same fields of the same table.
    showList(statement_(), false);
}

void Frm_SelectGoods::categoryChosen(QTreeWidgetItem* item) {
    if (!item) return;
    WaitCursor wait;
    QString code;
    // The root has no parent and gives an empty code, which lists every product. For a child such
    // as "0102-Drinks" the code is "0102"; a text without a dash is used whole.
    if (item->parent()) {
        const QString text = item->text(0);
        const qsizetype dash = text.indexOf(QLatin1Char('-'));
        code = dash < 0 ? text : text.left(dash);
    }
    // The code is captured by value, so later rereads keep filtering on this category.
    statement_ = [this, code] { return productfilter::category(code, hidden_); };
    showList(statement_(), true);
}

void Frm_SelectGoods::refresh() {
    statement_ = [this] { return productfilter::all(hidden_); };
    showList(statement_(), true);
}

void Frm_SelectGoods::choose() {
    // A closed or empty list, or no current row, gets the notice instead of a pick.
    if (!list_->isOpen() || list_->rowCount() == 0 || list_->currentRow() < 0) {
        ctx_.prompter.message(kNoProducts, kNotice, QMessageBox::Information, QMessageBox::Ok, this);
        return;
    }
    PickedProduct p;
    p.id = list_->value(QStringLiteral("Product_ID")).toLongLong();
    p.code = list_->text(QStringLiteral("Product_Code"));
    p.name = list_->text(QStringLiteral("Product"));
    p.specific = list_->text(QStringLiteral("Product_Specific"));
    p.unit = list_->text(QStringLiteral("Unit_Name"));
    p.salePrice = list_->value(QStringLiteral("SalePrice"));
    // Chooser mode only records the code and closes: the pick handler is not called and hidden_ is
    // left unchanged.
    if (mode_ == Mode::Chooser) {
        chosen_ = p.code;
        accept();
        return;
    }
    // Without a handler, or when the handler declines, the list is left as it is.
    if (!pick_ || !pick_(p)) return;
    // Taken: off the picker's list, so that it is not picked twice by accident. The list is read
    // again without it, at the same place.
    hidden_.insert(p.id);
    const int row = list_->currentRow();
    showList(statement_(), false);
    // The cursor stays at the same index, clamped to the shorter list: taking row index 5 of 6
    // rows leaves 5 rows, and the cursor moves to min(5, 4) = 4.
    if (list_->rowCount() > 0) list_->setCurrentRow(qMin(row, list_->rowCount() - 1));
}

void Frm_SelectGoods::addProduct() {
    // When the command does not run or reports failure, nothing is reread.
    if (!ctx_.main || !ctx_.main->runCommand(QStringLiteral("AddProducts"))) return;
    // The new products are in the catalogue now: the list shows them.
    guarded([this] {
        // statement_ is empty until load or another filter has run; in that case there is no list
        // to reread.
        if (statement_) showList(statement_(), false);
    });
}

bool Frm_SelectGoods::eventFilter(QObject* watched, QEvent* event) {
    // Every released key filters at once, so the list follows the typing.
    if (event->type() == QEvent::KeyRelease &&
        (watched == Edit_Code || watched == Edit_Name || watched == Edit_Specific))
        guarded([this] { search(); });
    // The filter never consumes the event; typing still reaches the box before the base class sees
    // it.
    return QDialog::eventFilter(watched, event);
}

}  // namespace qv
