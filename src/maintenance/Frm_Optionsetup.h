#pragma once
#include <QDialog>
#include <QVariant>

class QLineEdit;
class QPushButton;
class QSpinBox;

namespace qv {

struct Context;

// The program options of T_SoftInfo: the program name shown in the main window's caption and the
// decimal places (0 to 9) of unit prices, quantities and amounts. Saved options are in force at once:
// the next grid layout uses the new decimals and the caption shows the new name.
class Frm_Optionsetup : public QDialog {
    Q_OBJECT
public:
    explicit Frm_Optionsetup(Context& ctx, QWidget* parent = nullptr);

private:
    void save();

    Context& ctx_;
    QVariant id_;
    QLineEdit* Edit_SoftName = nullptr;
    QSpinBox* SpinEdit1 = nullptr;  // unit price
    QSpinBox* SpinEdit2 = nullptr;  // quantity
    QSpinBox* SpinEdit3 = nullptr;  // amount
    QPushButton* Btn_Save = nullptr;
    QPushButton* Btn_Close = nullptr;
};

}  // namespace qv
