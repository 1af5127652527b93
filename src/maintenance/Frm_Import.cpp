/*
 * Shows how a workbook's columns map to the customer or goods columns, lets the operator correct
 * that mapping, and runs the import. The constructor opens the data module's shared Qry_Import
 * dataset on the T_import rows for the kind and lays them out in a DBGrid. It puts a read-only
 * delegate on FieldName and a pick-list delegate on F_Field. start commits any open cell editor
 * and posts the dataset, then rereads the mapping from the database through import::readMapping.
 * It lets ImportRun refuse, then runs it while the progress bar advances. running_ blocks closing
 * and a second start until the run returns. The destructor cancels an edit left open in the shared
 * dataset.
 */
#include "Frm_Import.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include "Context.h"
#include "DBGrid.h"
#include "Dataset.h"
#include "DbError.h"
#include "Frm_Data.h"
#include "GridServices.h"
#include "ImportRun.h"
#include "Prompter.h"
#include "Shell.h"

namespace qv {

namespace {

// The target caption column: shown, never edited.
class ReadOnlyDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Returning no editor keeps every cell of this column from being edited in the grid.
    QWidget* createEditor(QWidget*, const QStyleOptionViewItem&, const QModelIndex&) const override {
        return nullptr;
    }
};

// The header column: a pick list of the sheet's headers, a blank entry first (not imported).
class HeaderDelegate : public QStyledItemDelegate {
public:
    HeaderDelegate(QStringList headers, QObject* parent)
        : QStyledItemDelegate(parent), headers_(std::move(headers)) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override {
        auto* box = new QComboBox(parent);
        box->setObjectName(QStringLiteral("Combo_Header"));
        // The blank entry at index 0 is how the operator takes a column out of the import. A blank
        // choice is later stored as a single space.
        box->addItem(QString());
        box->addItems(headers_);
        return box;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        auto* box = static_cast<QComboBox*>(editor);
        const QString current = index.data(Qt::EditRole).toString();
        // A value that isMapped rejects opens on the blank entry. A mapped header that this sheet
        // lacks gives findText -1, which max turns into 0, the blank entry as well.
        const int at = import::isMapped(current) ? box->findText(current) : 0;
        box->setCurrentIndex(std::max(0, at));
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        const QString text = static_cast<QComboBox*>(editor)->currentText();
        model->setData(index, text.isEmpty() ? QStringLiteral(" ") : text, Qt::EditRole);
    }

private:
    QStringList headers_;
};

}  // namespace

Frm_Import::Frm_Import(Context& ctx, import::Kind kind, const SheetTable& sheet, QWidget* parent)
    : QDialog(parent), ctx_(ctx), kind_(kind), sheet_(sheet) {
    setObjectName(QStringLiteral("Frm_Import"));
    setWindowTitle(QStringLiteral("字段映射"));
    resize(520, 520);

    // The sheet's first row holds the headers, so the record count is rowCount minus 1. An empty
    // sheet shows 0 rather than -1.
    auto* count =
        new QLabel(QStringLiteral("Excel中共有 %1 条记录").arg(std::max(0, sheet.rowCount() - 1)), this);
    count->setObjectName(QStringLiteral("Label_Count"));

    grid_ = new DBGrid(this);
    grid_->setObjectName(QStringLiteral("Grid_Import"));
    grid_->setRowSelect(false);
    grid_->setReadOnly(false);

    auto* note =
        new QLabel(QStringLiteral("在导入客户或商品资料以前,Excel的字段名称和源字段名称必须是相同的字段,\n"
                                  "实现一一对应,注意客户编号不能重复."),
                   this);
    note->setObjectName(QStringLiteral("Label_Note"));
    auto* help = new QLabel(QStringLiteral("注意:如果有疑问可查看帮助文件."), this);
    help->setObjectName(QStringLiteral("Label_Help"));
    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("ProgressBar1"));
    // The bar's maximum is the record count. The run's callback reports rows handled against it.
    progress_->setRange(0, std::max(0, sheet.rowCount() - 1));
    progress_->setValue(0);

    start_ = new QPushButton(QStringLiteral("开始(&S)"), this);
    start_->setObjectName(QStringLiteral("Btn_Start"));
    start_->setDefault(true);
    auto* close = new QPushButton(QStringLiteral("取消(&Q)"), this);
    close->setObjectName(QStringLiteral("Btn_Close"));
    close->setAutoDefault(false);
    auto* helpButton = new QPushButton(QStringLiteral("帮助(&H)"), this);
    helpButton->setObjectName(QStringLiteral("Btn_Help"));
    helpButton->setAutoDefault(false);

    auto* progressRow = new QHBoxLayout;
    progressRow->addWidget(new QLabel(QStringLiteral("进度"), this));
    progressRow->addWidget(progress_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(start_);
    buttons->addWidget(close);
    buttons->addWidget(helpButton);
    auto* top = new QVBoxLayout(this);
    top->addWidget(count);
    top->addWidget(grid_, 1);
    top->addWidget(note);
    top->addWidget(help);
    top->addLayout(progressRow);
    top->addLayout(buttons);

    connect(start_, &QPushButton::clicked, this, &Frm_Import::start);
    connect(close, &QPushButton::clicked, this, &Frm_Import::reject);
    connect(helpButton, &QPushButton::clicked, this,
            [this] { ctx_.shell.open(ctx_.find(QStringLiteral("Help/import.html"))); });

    // Qry_Import belongs to the data module and outlives the dialog; the destructor relies on this
    // to cancel edits left open.
    Dataset& mapping = *ctx.data.Qry_Import;
    try {
        // The kind selects the T_import rows whose tablename is 'custom' for customers or 'Goods'
        // for products.
        ctx.data.OpenQuery(
            mapping, QStringLiteral("Select * from T_import where tablename=:kind order by importid"),
            {{QStringLiteral("kind"),
              kind == import::Kind::Customers ? QStringLiteral("custom") : QStringLiteral("Goods")}});
        ApplyGridLayout(ctx, *grid_, mapping, QStringLiteral("import"));
    } catch (const DbError& e) {
        ctx.prompter.error(e.text(), this);
    }
    // columnOf gives a negative index when the layout has no such column, so no delegate is set.
    if (const int caption = grid_->columnOf(QStringLiteral("FieldName")); caption >= 0)
        grid_->view()->setItemDelegateForColumn(caption, new ReadOnlyDelegate(grid_));
    if (const int header = grid_->columnOf(QStringLiteral("F_Field")); header >= 0)
        grid_->view()->setItemDelegateForColumn(header, new HeaderDelegate(sheet.headers(), grid_));
}

Frm_Import::~Frm_Import() {
    // The mapping dataset belongs to the data module: an edit left open is dropped, not stored.
    Dataset& mapping = *ctx_.data.Qry_Import;
    if (mapping.state() == Dataset::State::Edit || mapping.state() == Dataset::State::Insert)
        mapping.cancel();
}

// Stores an edit still open in the grid: the cell's editor first, then the row.
bool Frm_Import::savePendingEdit() {
    QTableView* view = grid_->view();
    const QModelIndex current = view->currentIndex();
    // commitData writes the editor's value, such as the combo's current choice, into the model,
    // and closeEditor closes the editor. Without this, a choice still open in a cell when Start is
    // clicked would not reach the dataset.
    if (QWidget* editor = view->indexWidget(current)) {
        QAbstractItemDelegate* delegate = view->itemDelegateForIndex(current);
        emit delegate->commitData(editor);
        emit delegate->closeEditor(editor);
    }
    Dataset& mapping = *ctx_.data.Qry_Import;
    try {
        // Only a dataset in Edit or Insert is posted. If the post fails, the error is shown and
        // the import does not start.
        if (mapping.state() == Dataset::State::Edit || mapping.state() == Dataset::State::Insert)
            mapping.post();
    } catch (const DbError& e) {
        ctx_.prompter.error(e.text(), this);
        return false;
    }
    return true;
}

void Frm_Import::start() {
    // running_ stops a second call while the run's callback is processing events. A disabled
    // button means this dialog has already started an import. The button is never enabled again,
    // which allows one import per dialog.
    if (running_ || !start_->isEnabled()) return;
    if (!savePendingEdit()) return;
    QList<import::MappingRow> mapping;
    try {
        // The mapping used is the one just posted, read back from the database rather than taken
        // from the grid.
        mapping = import::readMapping(ctx_.data.db(), kind_);
    } catch (const DbError& e) {
        ctx_.prompter.error(e.text(), this);
        return;
    }
    import::ImportRun run(ctx_.data.db(), kind_, sheet_, mapping);
    // A non-empty refusal is shown and nothing starts. The button stays enabled, so the operator
    // can correct the mapping and try again.
    if (const QString refusal = run.refusal(); !refusal.isEmpty()) {
        ctx_.prompter.warning(refusal, QStringLiteral("提示"), this);
        return;
    }
    start_->setEnabled(false);
    running_ = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    import::Outcome outcome;
    try {
        // handled is the count of rows done so far and moves the bar directly.
        outcome = run.run([this](int handled) {
            progress_->setValue(handled);
            // Repaints and keeps the window alive; the operator's input waits until the end.
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
    } catch (const DbError& e) {
        // After a DbError the cursor and running_ are reset, so the dialog can close. start_ stays
        // disabled, so the import cannot be started again.
        QApplication::restoreOverrideCursor();
        running_ = false;
        ctx_.prompter.error(e.text(), this);
        return;
    }
    // Fills the bar even if the last count reported was below the maximum.
    progress_->setValue(progress_->maximum());
    QApplication::restoreOverrideCursor();
    running_ = false;
    ctx_.prompter.info(QStringLiteral("导入数据完成,导入成功 %1 条,导入失败 %2 条")
                           .arg(outcome.imported)
                           .arg(outcome.failed),
                       QStringLiteral("提示"), this);
}

void Frm_Import::closeEvent(QCloseEvent* event) {
    // While the import runs, the close event is ignored, so the window stays open.
    if (running_) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void Frm_Import::reject() {
    // Both the cancel button and Esc come through here, so both do nothing during a run.
    if (running_) return;
    QDialog::reject();
}

}  // namespace qv
