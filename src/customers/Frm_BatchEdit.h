#pragma once
#include <QDialog>
#include <QList>

class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;

namespace qv {

struct Context;

// The batch edit "批量修改": writes one value into one column of the customers selected in the
// workbench's list, or of the current customer when none is selected, in one transaction. The rows
// are read by their position in the list; the list's current row does not move.
class Frm_BatchEdit : public QDialog {
    Q_OBJECT
public:
    // `selection`: the selected rows of the customer list (Qry_Cust), in selection order.
    Frm_BatchEdit(Context& ctx, QList<int> selection, QWidget* parent = nullptr);

    // "确定(&Y)". True when a batch was written.
    bool apply();
    // Whether any batch was written while the dialog was open.
    bool changed() const { return changed_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildWidgets();
    void fieldChosen(int index);
    void chooseCategory();
    QStringList codes() const;

    Context& ctx_;
    QList<int> selection_;
    bool changed_ = false;

    QLabel* Lbl = nullptr;
    QComboBox* Combo_Field = nullptr;
    QComboBox* Combo_content = nullptr;
    QToolButton* Btn_Category = nullptr;
    QPushButton* Btn_OK = nullptr;
    QPushButton* Btn_Quit = nullptr;
};

}  // namespace qv
