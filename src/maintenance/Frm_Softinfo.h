#pragma once
#include <QDialog>
#include <QVariant>

class QLineEdit;
class QPushButton;

namespace qv {

struct Context;

// The own company's information (table info), printed by the report templates.
class Frm_Softinfo : public QDialog {
    Q_OBJECT
public:
    explicit Frm_Softinfo(Context& ctx, QWidget* parent = nullptr);

private:
    void save();

    Context& ctx_;
    QVariant id_;
    QLineEdit* Edit_Company = nullptr;
    QLineEdit* Edit_Regname = nullptr;
    QLineEdit* Edit_Address = nullptr;
    QLineEdit* Edit_Postcode = nullptr;
    QLineEdit* Edit_Tel = nullptr;
    QLineEdit* Edit_Fax = nullptr;
    QPushButton* Btn_OK = nullptr;
    QPushButton* Btn_Quit = nullptr;
};

}  // namespace qv
