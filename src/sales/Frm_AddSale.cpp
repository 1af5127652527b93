/*
 * Builds the sale bill editor: a toolbar of bill and line commands, the bill header, a hidden
 * panel of twenty free fields and the line grid on Qry_SaleDetail. While the dialog is open, the
 * line dataset is detached from the bill list with its updates cached, and the data module is told
 * a bill editor is open; the destructor drops pending line changes and ties the lines back to
 * Qry_Sale by BillCode. New mode prepares an empty bill with a fresh number; edit mode shows the
 * current bill. setState alone turns commands on and off, combining salestate::enabledIn with the
 * Prior/Next block flags and the login's print rights.
 */
#include "Frm_AddSale.h"

#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSqlQuery>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "Clock.h"
#include "CommandGuard.h"
#include "Context.h"
#include "DBGrid.h"
#include "Dataset.h"
#include "Frm_Data.h"
#include "Frm_FieldShow.h"
#include "GridServices.h"
#include "ListEditorButton.h"
#include "LoginState.h"
#include "NameLists.h"
#include "NullableDateEdit.h"
#include "Prompter.h"
#include "RefillComboBox.h"
#include "SaleBillPrint.h"
#include "SaleLineGrid.h"

namespace qv {

namespace {

// Rights checked in setState through LoginState::right; with no login, Print and Setup stay
// disabled.
constexpr int kPrintRight = 20;
constexpr int kPrintSetupRight = 21;

QToolButton* toolButton(QWidget* parent, const char* name, const QString& caption) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(caption);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

}  // namespace

Frm_AddSale::Frm_AddSale(Context& ctx, Mode mode, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("Frm_AddSale"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    buildToolBar(this);
    // Picks up the toolbar that buildToolBar created as a child of this dialog.
    layout->addWidget(findChild<QToolBar*>(QStringLiteral("ToolBar1")));
    layout->addWidget(buildHeader());
    layout->addWidget(buildFreeFields());
    buildGrid();
    layout->addWidget(Grid_Sale, 1);
    resize(900, 600);

    Frm_Data& d = ctx_.data;
    // The lines are held here until the save: detached from the bill list, their changes cached, the
    // amounts calculated.
    d.setBillEditorOpen(true);
    Dataset& ls = lines();
    // Pending changes left in the line dataset are dropped before it is detached, so none of them
    // are carried into this bill.
    ls.cancelUpdates();
    // Without a master, the lines no longer follow the current row of the bill list.
    ls.clearMaster();
    ls.setCachedUpdates(true);

    // In its own guarded step: if it fails, the labels keep their default "字段名N" captions and the
    // rest of the setup still runs.
    guarded([this] { loadFreeCaptions(); });
    if (mode == Mode::New) {
        takeWorkbenchCustomer();
        setWindowTitle(QStringLiteral("新增销售单"));
        Edit_OldBill->clear();
        Edit_Note->clear();
        for (QLineEdit* e : freeEdits_) e->clear();
        Date_Sale->setDate(ctx_.clock.today());
        // With no login, the creator box stays empty.
        Edit_User->setText(ctx_.login ? ctx_.login->currentUser() : QString());
        // Numbering and the empty line list are guarded separately, so a failing number query
        // still leaves an empty line list shown.
        guarded([this] { generateNumber(); });
        guarded([this] { showNoLines(); });
        saveMode_ = SaveMode::New;
        setState(State::NewPrepared);
    } else {
        setWindowTitle(QStringLiteral("编辑销售单"));
        guarded([this] { showCurrentBill(); });
        saveMode_ = SaveMode::Existing;
        // Shown is turned into ShownOnOpening only when showCurrentBill reached it; any other
        // state it left stays as it is.
        if (state_ == State::Shown) setState(State::ShownOnOpening);
    }
    // Applied after either path has opened the lines; applyLayout does nothing while the line
    // dataset is closed.
    guarded([this] { applyLayout(); });
    // The panel starts hidden, and the down arrow matches that; toggleFreeFields keeps the two in
    // step later on.
    Panel_Other->hide();
    Btn_Other->setIcon(QIcon(ctx_.find(QStringLiteral("IMG/down.BMP"))));
}

Frm_AddSale::~Frm_AddSale() {
    // Nothing of the lines stays pending; the line list follows the bill list again.
    Frm_Data& d = ctx_.data;
    Dataset& ls = lines();
    // A failing step must not leave the destructor: a DbError is only logged, and the steps after
    // the failing one are skipped.
    try {
        // Pending updates are dropped while caching is still on; only then is caching turned off
        // and the lines tied to the bill list and reopened.
        ls.cancelUpdates();
        ls.setCachedUpdates(false);
        d.setBillEditorOpen(false);
        ls.setMaster(d.Qry_Sale, QStringLiteral("BillCode"), QStringLiteral("BillCode"));
        d.OpenQuery(ls, QStringLiteral("select * from T_SaleDetail where BillCode=:BillCode"));
    } catch (const DbError& e) {
        qWarning("%s", qPrintable(e.text()));
    }
}

Dataset& Frm_AddSale::lines() const { return *ctx_.data.Qry_SaleDetail; }

bool Frm_AddSale::guarded(const std::function<void()>& fn) { return runGuarded(ctx_.prompter, this, fn); }

// --- building ----------------------------------------------------------------------------------------

void Frm_AddSale::buildToolBar(QWidget* host) {
    auto* bar = new QToolBar(host);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    Btn_Add = toolButton(bar, "Btn_Add", QStringLiteral("新增&A"));
    Btn_Edit = toolButton(bar, "Btn_Edit", QStringLiteral("编辑&E"));
    Btn_Del = toolButton(bar, "Btn_Del", QStringLiteral("删除&D"));
    Btn_Save = toolButton(bar, "Btn_Save", QStringLiteral("保存&S"));
    Btn_Cancel = toolButton(bar, "Btn_Cancel", QStringLiteral("取消&C"));
    Btn_AddLine = toolButton(bar, "Btn_AddLine", QStringLiteral("增行&L"));
    Btn_DelLine = toolButton(bar, "Btn_DelLine", QStringLiteral("删行&K"));
    Btn_Prior = toolButton(bar, "Btn_Prior", QStringLiteral("前单&H"));
    Btn_Next = toolButton(bar, "Btn_Next", QStringLiteral("后单&N"));
    Btn_Print = toolButton(bar, "Btn_Print", QStringLiteral("打印&P"));
    Btn_Setup = toolButton(bar, "Btn_Setup", QStringLiteral("设置&S"));
    Btn_Close = toolButton(bar, "Btn_Close", QStringLiteral("关闭&Q"));
    // Separators go only between groups, because the bar has no actions before the first group:
    // six groups give five separators.
    const QList<QList<QToolButton*>> groups{{Btn_Add, Btn_Edit, Btn_Del}, {Btn_Save, Btn_Cancel},
                                            {Btn_AddLine, Btn_DelLine},   {Btn_Prior, Btn_Next},
                                            {Btn_Print, Btn_Setup},       {Btn_Close}};
    for (const auto& group : groups) {
        if (!bar->actions().isEmpty()) bar->addSeparator();
        for (QToolButton* b : group) bar->addWidget(b);
    }

    auto* printMenu = new QMenu(Btn_Print);
    printMenu->setObjectName(QStringLiteral("Menu_Print"));
    QAction* withPrices = printMenu->addAction(QStringLiteral("打印(含单价和金额)"));
    withPrices->setObjectName(QStringLiteral("Menu_PrintWithPrices"));
    QAction* withoutPrices = printMenu->addAction(QStringLiteral("打印(不含单价和金额)"));
    withoutPrices->setObjectName(QStringLiteral("Menu_PrintWithoutPrices"));
    Btn_Print->setMenu(printMenu);
    // A click on the button itself prints with prices; the arrow opens the menu with both layouts.
    Btn_Print->setPopupMode(QToolButton::MenuButtonPopup);
    auto* setupMenu = new QMenu(Btn_Setup);
    setupMenu->setObjectName(QStringLiteral("Menu_Setup"));
    QAction* designWith = setupMenu->addAction(QStringLiteral("含单价和金额额报表设置"));
    designWith->setObjectName(QStringLiteral("Menu_DesignWithPrices"));
    QAction* designWithout = setupMenu->addAction(QStringLiteral("不含单价和金额报表设置"));
    designWithout->setObjectName(QStringLiteral("Menu_DesignWithoutPrices"));
    Btn_Setup->setMenu(setupMenu);
    Btn_Setup->setPopupMode(QToolButton::MenuButtonPopup);

    auto print = [this](SaleBillLayout layout) {
        // The bill header is taken from the entries through header() at the moment printing is
        // chosen.
        guarded([this, layout] { printSaleBill(ctx_, this, layout, header()); });
    };
    auto design = [this](SaleBillLayout layout) {
        guarded([this, layout] { designSaleBill(ctx_, this, layout); });
    };
    connect(Btn_Print, &QToolButton::clicked, this, [print] { print(SaleBillLayout::WithPrices); });
    connect(withPrices, &QAction::triggered, this, [print] { print(SaleBillLayout::WithPrices); });
    connect(withoutPrices, &QAction::triggered, this, [print] { print(SaleBillLayout::WithoutPrices); });
    connect(Btn_Setup, &QToolButton::clicked, this, [design] { design(SaleBillLayout::WithPrices); });
    connect(designWith, &QAction::triggered, this, [design] { design(SaleBillLayout::WithPrices); });
    connect(designWithout, &QAction::triggered, this, [design] { design(SaleBillLayout::WithoutPrices); });

    // Each button runs its member function through guarded, so a failing command is reported and
    // the dialog stays usable.
    const std::pair<QToolButton*, void (Frm_AddSale::*)()> commands[] = {
        {Btn_Add, &Frm_AddSale::newBill},        {Btn_Edit, &Frm_AddSale::editBill},
        {Btn_Del, &Frm_AddSale::deleteBill},     {Btn_Save, &Frm_AddSale::saveBill},
        {Btn_Cancel, &Frm_AddSale::cancelBill},  {Btn_AddLine, &Frm_AddSale::pickLines},
        {Btn_DelLine, &Frm_AddSale::deleteLine}, {Btn_Prior, &Frm_AddSale::priorBill},
        {Btn_Next, &Frm_AddSale::nextBill}};
    for (const auto& [button, command] : commands)
        connect(button, &QToolButton::clicked, this,
                [this, command] { guarded([this, command] { (this->*command)(); }); });
    connect(Btn_Close, &QToolButton::clicked, this, &QDialog::reject);
}

QWidget* Frm_AddSale::buildHeader() {
    auto* box = new QGroupBox(this);
    box->setObjectName(QStringLiteral("Group_Header"));
    auto* g = new QGridLayout(box);
    auto label = [box, g](int row, int col, const QString& caption, QWidget* buddy) {
        auto* l = new QLabel(caption, box);
        l->setBuddy(buddy);
        g->addWidget(l, row, col, Qt::AlignRight | Qt::AlignVCenter);
    };
    auto edit = [box](const char* name) {
        auto* e = new QLineEdit(box);
        e->setObjectName(QLatin1String(name));
        e->setMaxLength(50);
        return e;
    };
    Combo_Cust = new QComboBox(box);
    Combo_Cust->setObjectName(QStringLiteral("Combo_Cust"));
    // Disabled, so the customer cannot be changed from this box.
    Combo_Cust->setEnabled(false);
    Date_Sale = new NullableDateEdit(box);
    Date_Sale->setObjectName(QStringLiteral("Date_Sale"));
    Edit_BillCode = edit("Edit_BillCode");
    // Read-only: in new mode the number is filled in by generateNumber.
    Edit_BillCode->setReadOnly(true);
    Edit_OldBill = edit("Edit_OldBill");
    Combo_People = new RefillComboBox(box);
    Combo_People->setObjectName(QStringLiteral("Combo_People"));
    Combo_People->setEditable(true);
    Combo_People->setPrompter(&ctx_.prompter);
    Combo_People->setSource(
        [this] { return readNames(ctx_.data.db(), QStringLiteral("select * from Dict_people")); });
    QToolButton* staff =
        listEditorButton(ctx_, box, QStringLiteral("Btn_People"), QStringLiteral("Menu_Staff"));
    Edit_Note = edit("Edit_Note");
    Edit_Note->setMaxLength(200);
    Edit_User = edit("Edit_User");
    Edit_User->setReadOnly(true);
    Btn_Other = new QToolButton(box);
    Btn_Other->setObjectName(QStringLiteral("Btn_Other"));
    Btn_Other->setText(QStringLiteral("其他信息"));
    Btn_Other->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    Btn_Other->setCheckable(true);
    connect(Btn_Other, &QToolButton::clicked, this, [this] { toggleFreeFields(); });

    label(0, 0, QStringLiteral("客户名称"), Combo_Cust);
    g->addWidget(Combo_Cust, 0, 1, 1, 3);
    label(0, 4, QStringLiteral("开单日期"), Date_Sale);
    g->addWidget(Date_Sale, 0, 5, 1, 2);
    label(1, 0, QStringLiteral("单据编号"), Edit_BillCode);
    g->addWidget(Edit_BillCode, 1, 1);
    label(1, 2, QStringLiteral("旧单号"), Edit_OldBill);
    g->addWidget(Edit_OldBill, 1, 3);
    label(1, 4, QStringLiteral("业 务 员"), Combo_People);
    g->addWidget(Combo_People, 1, 5);
    g->addWidget(staff, 1, 6);
    label(2, 0, QStringLiteral("备   注"), Edit_Note);
    g->addWidget(Edit_Note, 2, 1);
    label(2, 2, QStringLiteral("制 单 人"), Edit_User);
    g->addWidget(Edit_User, 2, 3);
    g->addWidget(Btn_Other, 2, 5, 1, 2, Qt::AlignLeft);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    g->setColumnStretch(5, 1);
    return box;
}

QWidget* Frm_AddSale::buildFreeFields() {
    Panel_Other = new QGroupBox(this);
    Panel_Other->setObjectName(QStringLiteral("Panel_Other"));
    auto* g = new QGridLayout(Panel_Other);
    // Four fields per row, each a label and an entry: field index 5 goes to row 1, label in column
    // 2 and entry in column 3.
    for (int i = 0; i < 20; ++i) {
        auto* l = new QLabel(QStringLiteral("字段名%1").arg(i + 1), Panel_Other);
        l->setObjectName(QStringLiteral("Label_Bill%1").arg(i + 1));
        auto* e = new QLineEdit(Panel_Other);
        e->setObjectName(QStringLiteral("Edit_Bill%1").arg(i + 1));
        e->setMaxLength(50);
        l->setBuddy(e);
        freeLabels_[i] = l;
        freeEdits_[i] = e;
        const int row = i / 4, col = (i % 4) * 2;
        g->addWidget(l, row, col, Qt::AlignRight | Qt::AlignVCenter);
        g->addWidget(e, row, col + 1);
    }
    return Panel_Other;
}

void Frm_AddSale::buildGrid() {
    Grid_Sale = new DBGrid(this);
    Grid_Sale->setObjectName(QStringLiteral("Grid_Sale"));
    Grid_Sale->setReadOnly(true);
    Grid_Sale->setFooterVisible(true);
    // Grid errors are shown by the prompter with this dialog as their parent.
    Grid_Sale->setErrorHandler([this](const QString& text) { ctx_.prompter.error(text, this); });
    salelines::install(*Grid_Sale);
    connect(Grid_Sale, &DBGrid::productPickerRequested, this, [this] {
        // The grid's request for the goods picker is honoured only while a bill is being edited.
        if (state_ == State::Editing) guarded([this] { pickLines(); });
    });
    Grid_Sale->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    gridMenu_ = new QMenu(this);
    gridMenu_->setObjectName(QStringLiteral("Menu_Grid"));
    QAction* columns = gridMenu_->addAction(QStringLiteral("设置列显示"));
    columns->setObjectName(QStringLiteral("Menu_Columns"));
    QAction* saveColumns = gridMenu_->addAction(QStringLiteral("保存列属性"));
    saveColumns->setObjectName(QStringLiteral("Menu_SaveColumns"));
    connect(columns, &QAction::triggered, this, [this] {
        guarded([this] {
            if (ShowFieldChooser(ctx_, QStringLiteral("GridSale"), this)) applyLayout();
        });
    });
    connect(saveColumns, &QAction::triggered, this, [this] {
        guarded([this] { SaveGridLayout(ctx_, *Grid_Sale, QStringLiteral("gridsale"), true); });
    });
    connect(Grid_Sale->view(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { gridMenu_->popup(Grid_Sale->view()->viewport()->mapToGlobal(pos)); });
}

void Frm_AddSale::applyLayout() {
    Dataset& ls = lines();
    if (!ls.isOpen()) return;
    // Both keys, as the window always had them: the edit buttons of "GridSale", then the columns of
    // "gridsale".
    ApplyGridLayout(ctx_, *Grid_Sale, ls, QStringLiteral("GridSale"));
    ApplyGridLayout(ctx_, *Grid_Sale, ls, QStringLiteral("gridsale"));
    // Applied last, after both stored layouts.
    salelines::applyEditors(*Grid_Sale);
}

void Frm_AddSale::loadFreeCaptions() {
    // Rows whose trimmed Field equals Bill1 to Bill20, compared without regard to case, rename the
    // matching label: a Field of " bill7 " renames label 7. Other rows are ignored, and if several
    // rows name the same field the last one read wins.
    QSqlQuery q = ctx_.data.db().exec(QStringLiteral("select * from T_FieldShow where tablename=:t"),
                                      {{QStringLiteral("t"), QStringLiteral("Sale")}});
    while (q.next()) {
        const QString field = q.value(QStringLiteral("Field")).toString().trimmed();
        for (int i = 0; i < 20; ++i)
            if (field.compare(QStringLiteral("Bill%1").arg(i + 1), Qt::CaseInsensitive) == 0)
                freeLabels_[i]->setText(q.value(QStringLiteral("Name")).toString());
    }
}

void Frm_AddSale::toggleFreeFields() {
    // The panel's current visibility decides the direction; the checked state and the arrow icon
    // follow it.
    const bool show = Panel_Other->isHidden();
    Panel_Other->setVisible(show);
    Btn_Other->setChecked(show);
    Btn_Other->setIcon(
        QIcon(ctx_.find(show ? QStringLiteral("IMG/up.BMP") : QStringLiteral("IMG/down.BMP"))));
}

// --- state ---------------------------------------------------------------------------------------------

void Frm_AddSale::setState(State state) {
    using namespace salestate;
    state_ = state;
    // Leaving Editing clears both block flags; while editing they stay as they were set.
    if (state != State::Editing) priorBlocked_ = nextBlocked_ = false;
    const Commands on = enabledIn(state);
    const LoginState* login = ctx_.login;
    // With no login, every right counts as missing.
    auto right = [login](int k) { return login && login->right(k); };
    Btn_Add->setEnabled(on & Add);
    Btn_Edit->setEnabled(on & Edit);
    Btn_Del->setEnabled(on & Delete);
    Btn_Save->setEnabled(on & Save);
    Btn_Cancel->setEnabled(on & Cancel);
    Btn_AddLine->setEnabled(on & AddLine);
    Btn_DelLine->setEnabled(on & DelLine);
    // Prior and Next need both the state's permission and a cleared block flag.
    Btn_Prior->setEnabled((on & Prior) && !priorBlocked_);
    Btn_Next->setEnabled((on & Next) && !nextBlocked_);
    Btn_Print->setEnabled((on & Print) && right(kPrintRight));
    Btn_Setup->setEnabled((on & Setup) && right(kPrintSetupRight));
    Btn_Close->setEnabled(on & Close);
    // "保存&S" and "设置&S" share Alt+S, which would make it fire neither: while a bill is being edited
    // it saves, otherwise it opens the designer.
    Btn_Setup->setShortcut(Btn_Save->isEnabled() ? QKeySequence() : QKeySequence(Qt::ALT | Qt::Key_S));
    // The lines can be edited only in Editing; every other state makes the grid read-only.
    setLinesEditable(state == State::Editing);
}

// Read back from the buttons, so the result includes login rights and the block flags, not only
// what enabledIn gives for the state.
salestate::Commands Frm_AddSale::enabledCommands() const {
    using namespace salestate;
    Commands c;
    const std::pair<QToolButton*, Command> buttons[] = {
        {Btn_Add, Add},       {Btn_Edit, Edit},       {Btn_Del, Delete},      {Btn_Save, Save},
        {Btn_Cancel, Cancel}, {Btn_AddLine, AddLine}, {Btn_DelLine, DelLine}, {Btn_Prior, Prior},
        {Btn_Next, Next},     {Btn_Print, Print},     {Btn_Setup, Setup},     {Btn_Close, Close}};
    for (const auto& [b, cmd] : buttons)
        if (b->isEnabled()) c |= cmd;
    return c;
}

void Frm_AddSale::setLinesEditable(bool on) { Grid_Sale->setReadOnly(!on); }

}  // namespace qv
