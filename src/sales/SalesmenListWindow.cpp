/*
 * A maximizable dialog over one Frm_Data dataset, picked through the kind's pointer-to-member, so
 * the list shares its query with every other user of the data module. The toolbar has three
 * buttons bound to the main window's add, edit and delete actions, plus its own Excel and print
 * buttons. The grid allows multiple selection and sorting by header. The grid's context menu
 * repeats the main actions and adds a column chooser and layout saving. Every handler runs through
 * runGuarded with the context's prompter.
 */
#include "SalesmenListWindow.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "CommandGuard.h"
#include "Context.h"
#include "DBGrid.h"
#include "Frm_Data.h"
#include "Frm_FieldShow.h"
#include "Frm_Main.h"
#include "GridExport.h"
#include "GridPrint.h"
#include "GridServices.h"

namespace qv {

SalesmenListWindow::SalesmenListWindow(Context& ctx, const SalesmenListKind& kind, QWidget* parent)
    : QDialog(parent), ctx_(ctx), kind_(kind) {
    setObjectName(QLatin1String(kind_.objectName));
    setWindowTitle(QString::fromUtf8(kind_.title));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(2, 2, 2, 2);

    // A null heading means no heading label at all.
    if (kind_.heading) {
        auto* heading = new QLabel(QString::fromUtf8(kind_.heading), this);
        heading->setObjectName(QStringLiteral("Label_Heading"));
        QFont big = heading->font();
        // The heading is drawn bold at 1.6 times the default point size.
        big.setPointSizeF(big.pointSizeF() * 1.6);
        big.setBold(true);
        heading->setFont(big);
        layout_->addWidget(heading);
    }

    bar_ = new QToolBar(this);
    bar_->setObjectName(QStringLiteral("ToolBar1"));
    // The buttons follow the kind's order: add, edit, delete.
    for (const char* action : {kind_.add, kind_.edit, kind_.del}) bar_->addWidget(commandButton(action));
    QToolButton* excel = ownButton("Btn_Excel", QStringLiteral("Excel"));
    QToolButton* print = ownButton("Btn_Print", QStringLiteral("打印&P"));
    bar_->addWidget(excel);
    bar_->addWidget(print);
    connect(excel, &QToolButton::clicked, this, [this] { guarded([this] { exportGrid(); }); });
    connect(print, &QToolButton::clicked, this, [this] { guarded([this] { printGrid(); }); });
    layout_->addWidget(bar_);

    grid_ = new DBGrid(this);
    grid_->setObjectName(QLatin1String(kind_.gridName));
    grid_->setReadOnly(true);
    grid_->setRowSelect(true);
    grid_->setMultiSelect(true);
    grid_->setTitleSorting(true);
    // The grid shows the shared dataset itself, so sorting or reloading it here also affects other
    // users of that query.
    grid_->setDataset(&dataset());
    connect(grid_, &DBGrid::sortMarkersChanged, this,
            [this] { guarded([this] { SortByMarkers(*grid_, dataset()); }); });
    layout_->addWidget(grid_, 1);

    gridMenu_ = new QMenu(this);
    gridMenu_->setObjectName(QLatin1String(kind_.gridName) + QStringLiteral("_Menu"));
    // An action the main window lacks is left out of the menu, whereas the toolbar keeps a
    // disabled button in its place.
    for (const char* action : {kind_.add, kind_.edit, kind_.del})
        if (QAction* a = mainAction(action)) gridMenu_->addAction(a);
    gridMenu_->addSeparator();
    QAction* chooser = gridMenu_->addAction(QStringLiteral("设置列显示"));
    chooser->setObjectName(QStringLiteral("Menu_ShowField"));
    connect(chooser, &QAction::triggered, this, [this] {
        guarded([this] {
            // The layout is only reapplied when the field chooser returns true.
            if (ShowFieldChooser(ctx_, QLatin1String(kind_.gridKey), this)) applyLayout();
        });
    });
    QAction* save = gridMenu_->addAction(QStringLiteral("保存列属性"));
    save->setObjectName(QStringLiteral("Menu_SaveLayout"));
    connect(save, &QAction::triggered, this, [this] {
        guarded([this] { SaveGridLayout(ctx_, *grid_, QLatin1String(kind_.gridKey), true); });
    });
    grid_->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid_->view(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { gridMenu_->popup(grid_->view()->viewport()->mapToGlobal(pos)); });
    resize(900, 560);
}

SalesmenListWindow::~SalesmenListWindow() = default;

// kind_.dataset selects the member of ctx_.data, and that pointer is dereferenced, so it must be
// set before the window is used.
Dataset& SalesmenListWindow::dataset() const { return *(ctx_.data.*kind_.dataset); }

QAction* SalesmenListWindow::mainAction(const char* name) const {
    // Without a main window every command button ends up disabled and the menu gets no commands.
    return ctx_.main ? ctx_.main->action(QLatin1String(name)) : nullptr;
}

bool SalesmenListWindow::guarded(const std::function<void()>& fn) {
    return runGuarded(ctx_.prompter, this, fn);
}

QToolButton* SalesmenListWindow::commandButton(const char* action) {
    auto* b = new QToolButton(this);
    b->setObjectName(QStringLiteral("Btn_") + QLatin1String(action));
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The main window's action: its right and state reach the button; the caption keeps its
    // accelerator, as the command has it.
    if (QAction* a = mainAction(action)) {
        b->setDefaultAction(a);
        b->setText(a->text());
        // The button is the connection's context, so the connection ends when the button is
        // destroyed.
        connect(a, &QAction::changed, b, [a, b] { b->setText(a->text()); });
    } else {
        // With no action, the button stays in the toolbar but disabled.
        b->setEnabled(false);
    }
    return b;
}

QToolButton* SalesmenListWindow::ownButton(const char* name, const QString& caption) {
    auto* b = new QToolButton(this);
    b->setObjectName(QLatin1String(name));
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setText(caption);
    return b;
}

void SalesmenListWindow::applyLayout() {
    ApplyGridLayout(ctx_, *grid_, dataset(), QLatin1String(kind_.gridKey));
}

void SalesmenListWindow::exportGrid() { ExportGridToExcel(ctx_, dataset(), *grid_); }

void SalesmenListWindow::printGrid() {
    GridPrintOptions options;
    // The print title is read as UTF-8, like the window title.
    options.title = QString::fromUtf8(kind_.printTitle);
    PreviewGrid(ctx_, *grid_, options, this);
}

}  // namespace qv
