#pragma once
#include <QDialog>

class QListWidget;
class QPushButton;

namespace qv {

struct Context;

// The data initialisation dialog: the offered steps of Dict_ClearData, each with a check box (all
// checked at first); "清除(&C)" runs the checked ones, top to bottom, in one transaction.
class Frm_cleardata : public QDialog {
    Q_OBJECT
public:
    explicit Frm_cleardata(Context& ctx, QWidget* parent = nullptr);

private:
    void clear();

    Context& ctx_;
    QListWidget* CheckListBox1 = nullptr;
    QPushButton* Btn_Clear = nullptr;
    QPushButton* Btn_Close = nullptr;
};

}  // namespace qv
