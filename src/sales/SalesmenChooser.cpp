/*
 * A hidden panel holding a read-only grid over its own Dataset, with a search box beneath it.
 * open() clears the box, shows the panel and reads every row. Each edit typed into the box calls
 * kind_.statement with the text, reopens the dataset with the result and reapplies the grid layout
 * stored under gridKey. A double-click on a valid row hides the panel and emits chosen with that
 * row's value of resultColumn.
 */
#include "SalesmenChooser.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "CommandGuard.h"
#include "Context.h"
#include "DBGrid.h"
#include "Dataset.h"
#include "Frm_Data.h"
#include "GridServices.h"
#include "WidgetStep.h"

namespace qv {

SalesmenChooser::SalesmenChooser(Context& ctx, const Kind& kind, QWidget* parent)
    : QWidget(parent), ctx_(ctx), kind_(kind) {
    setObjectName(QLatin1String(kind_.objectName));
    // The dataset is parented to the chooser, so it lives and dies with it; it is named "Qry_"
    // plus the grid key.
    dataset_ = new Dataset(ctx_.data.db(), QStringLiteral("Qry_") + QLatin1String(kind_.gridKey), this);
    dataset_->setReadOnly(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    grid_ = new DBGrid(this);
    grid_->setObjectName(QLatin1String(kind_.gridName));
    grid_->setReadOnly(true);
    grid_->setRowSelect(true);
    grid_->setDataset(dataset_);
    grid_->setMinimumHeight(160);
    layout->addWidget(grid_, 1);

    auto* row = new QHBoxLayout;
    auto* caption = new QLabel(QString::fromUtf8(kind_.caption), this);
    search_ = new QLineEdit(this);
    search_->setObjectName(QLatin1String(kind_.searchName));
    search_->setMaxLength(50);
    caption->setBuddy(search_);
    row->addWidget(caption);
    row->addWidget(search_, 1);
    layout->addLayout(row);

    // Every change the operator types narrows the rows at once.
    connect(search_, &QLineEdit::textEdited, this,
            [this](const QString& text) { runGuarded(ctx_.prompter, this, [this, text] { search(text); }); });
    // Unlike searching, choosing runs without runGuarded.
    connect(grid_, &DBGrid::rowDoubleClicked, this, [this](int row) { choose(row); });
    hide();
}

SalesmenChooser::~SalesmenChooser() = default;

void SalesmenChooser::open() {
    search_->clear();
    show();
    // The dataset is read after show(), with an empty text, so every row is listed.
    search(QString());
    search_->setFocus();
}

void SalesmenChooser::search(const QString& text) {
    const WaitCursor wait;
    const salesmen::Statement s = kind_.statement(text);
    ctx_.data.OpenQuery(*dataset_, s.sql, s.params);
    // The grid layout is applied again after every read.
    ApplyGridLayout(ctx_, *grid_, *dataset_, QLatin1String(kind_.gridKey));
}

void SalesmenChooser::choose(int row) {
    // A closed dataset or a row outside 0..rowCount-1 is ignored, and no signal is sent.
    if (!dataset_->isOpen() || row < 0 || row >= dataset_->rowCount()) return;
    const QString value = dataset_->value(row, QLatin1String(kind_.resultColumn)).toString();
    // The chooser hides before emitting, so a slot that reopens it is not undone afterwards.
    hide();
    emit chosen(value);
}

}  // namespace qv
