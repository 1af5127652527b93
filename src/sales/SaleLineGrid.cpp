/*
 * Sets up typing in the sales bill line grid. install adds the model's value check and an event
 * filter on the view that turns Enter into a move to the next column. applyEditors swaps the
 * per-column delegates for LineDelegate editors on the numeric and remark fields, and it must run
 * again after the columns are configured. It records on the grid how many columns it covered. Both
 * Enter paths end in moveToNextColumn, which wraps from the last shown column back to the first.
 */
#include "SaleLineGrid.h"

#include <QDoubleValidator>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>

#include "DBGrid.h"
#include "GridModel.h"

namespace qv::salelines {

namespace {

struct NumericField {
    const char* field;
    int decimals;
};
// Field names match without regard to case. The number is how many digits after the point the
// validator accepts; for example, SalePrice allows 4.
constexpr NumericField kNumeric[] = {{"SalePrice", 4}, {"Number", 6}, {"DisCount", 6}};

const NumericField* numericField(const QString& field) {
    for (const NumericField& n : kNumeric)
        if (field.compare(QLatin1String(n.field), Qt::CaseInsensitive) == 0) return &n;
    return nullptr;
}

bool isMemo(const QString& field) { return field.compare(QLatin1String("memo"), Qt::CaseInsensitive) == 0; }

// A cell editor of the line grid: a line edit (numbers only, or limited to the remark's length); Enter
// stores the value and moves on to the next column.
class LineDelegate : public QStyledItemDelegate {
public:
    // A negative decimals gives a plain text editor, and a maxLength of 0 leaves the length
    // unlimited. applyEditors passes -1 and kMemoLength for the remark, and the field's decimals
    // and 0 for numbers.
    LineDelegate(DBGrid* grid, int decimals, int maxLength)
        : QStyledItemDelegate(grid), grid_(grid), decimals_(decimals), maxLength_(maxLength) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override {
        auto* e = new QLineEdit(parent);
        e->setFrame(false);
        if (decimals_ >= 0) {
            auto* v = new QDoubleValidator(-1e12, 1e12, decimals_, e);
            v->setNotation(QDoubleValidator::StandardNotation);
            // The C locale makes '.' the decimal point, which matches the C-locale conversions in
            // setEditorData and setModelData.
            v->setLocale(QLocale::c());
            e->setValidator(v);
        }
        if (maxLength_ > 0) e->setMaxLength(maxLength_);
        return e;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        auto* e = static_cast<QLineEdit*>(editor);
        const QVariant v = index.data(Qt::EditRole);
        // Numbers are shown with up to 15 significant digits and no trailing zeros, so 12.5 shows
        // as "12.5".
        if (decimals_ >= 0 && !v.isNull())
            e->setText(QLocale::c().toString(v.toDouble(), 'g', 15));
        else
            e->setText(v.toString());
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        const QString text = static_cast<QLineEdit*>(editor)->text().trimmed();
        // A numeric cell that has been emptied stores 0.0, not a null.
        if (decimals_ >= 0)
            model->setData(index, text.isEmpty() ? 0.0 : QLocale::c().toDouble(text), Qt::EditRole);
        else
            model->setData(index, text, Qt::EditRole);
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                auto* editor = qobject_cast<QWidget*>(object);
                // The value is committed before the editor closes so the typed text is kept.
                // Returning true consumes the key.
                emit commitData(editor);
                emit closeEditor(editor, QAbstractItemDelegate::NoHint);
                moveToNextColumn(*grid_);
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    DBGrid* grid_;
    int decimals_;
    int maxLength_;
};

// Enter on the grid itself (or passed on by a cell editor that stored its value) moves to the next column.
class EnterMoves : public QObject {
public:
    explicit EnterMoves(DBGrid* grid) : QObject(grid), grid_(grid) {}

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                moveToNextColumn(*grid_);
                return true;
            }
        }
        return QObject::eventFilter(object, event);
    }

private:
    DBGrid* grid_;
};

}  // namespace

bool acceptsValue(const QString& field, const QVariant& value) {
    // The length is counted in QString units, so 20 Chinese characters pass and 21 fail.
    if (isMemo(field)) return value.toString().size() <= kMemoLength;
    if (numericField(field)) {
        // A null clears the field. Any other value must parse as a number after trimming: " 3.5 "
        // passes, while "3,5" fails.
        if (value.isNull()) return true;
        bool ok = false;
        value.toString().trimmed().toDouble(&ok);
        return ok;
    }
    return true;
}

void install(DBGrid& grid) {
    grid.gridModel()->setEditCheck(
        [](int, const QString& field, const QVariant& value) { return acceptsValue(field, value); });
    grid.view()->installEventFilter(new EnterMoves(&grid));
}

void applyEditors(DBGrid& grid) {
    QTableView* view = grid.view();
    // The editors of the earlier configuration go: the configured columns may have moved.
    const int before = grid.property("saleEditorColumns").toInt();
    for (int c = 0; c < before; ++c) {
        QAbstractItemDelegate* d = view->itemDelegateForColumn(c);
        view->setItemDelegateForColumn(c, nullptr);
        if (d) d->deleteLater();
    }
    grid.setProperty("saleEditorColumns", grid.columnCount());
    for (int c = 0; c < grid.columnCount(); ++c) {
        // Columns with an ellipsis button keep the grid's own cells.
        if (grid.column(c).button) continue;
        const QString field = grid.columnField(c);
        if (const NumericField* n = numericField(field))
            view->setItemDelegateForColumn(c, new LineDelegate(&grid, n->decimals, 0));
        else if (isMemo(field))
            view->setItemDelegateForColumn(c, new LineDelegate(&grid, -1, kMemoLength));
    }
}

void moveToNextColumn(DBGrid& grid) {
    QTableView* view = grid.view();
    const QModelIndex cur = view->currentIndex();
    const QVector<int> order = grid.visualColumns();
    if (!cur.isValid() || order.isEmpty()) return;
    // A current column that is not shown gives -1, so the move goes to the first shown column.
    // From the last of 3 columns, (2+1)%3 wraps to 0.
    const qsizetype at = order.indexOf(cur.column());
    const int next = order[(at + 1) % order.size()];
    view->setCurrentIndex(cur.sibling(cur.row(), next));
}

}  // namespace qv::salelines
