#pragma once
#include <QDialog>
#include <functional>

#include "CustomerSearch.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace qv {

struct Context;
class NullableDateEdit;
class RefillComboBox;

// The combined customer search "客户信息查询": nineteen boxes whose conditions together choose the
// customers shown in the workbench's list. The dialog stays open after a search, so that the
// operator can refine the conditions while looking at the result.
class Frm_S_Cust : public QDialog {
    Q_OBJECT
public:
    // Where a search's statement goes: the workbench's customer list.
    using Loader = std::function<void(const workbench::Statement&)>;

    Frm_S_Cust(Context& ctx, Loader load, QWidget* parent = nullptr);

    // The conditions as the boxes give them. Without right 91 the operator is the logged-in one,
    // whatever the (disabled) operator box shows.
    customersearch::Criteria criteria() const;

    // "清空(&E)": every box emptied, the operator box holding the current operator again; the date
    // pickers keep their state.
    void clear();
    // "搜索(&S)".
    void search();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildWidgets();
    void chooseCategory();
    bool seesAll() const;
    QString currentUser() const;

    Context& ctx_;
    Loader load_;

    QLineEdit* Edit_cate = nullptr;
    QToolButton* Btn_cate = nullptr;
    QLineEdit* Edit_custname = nullptr;
    QLineEdit* Edit_address = nullptr;
    QLineEdit* Edit_postcode = nullptr;
    QComboBox* Combo_country = nullptr;
    QComboBox* Combo_type = nullptr;
    RefillComboBox* Combo_province = nullptr;
    QLineEdit* Edit_city = nullptr;
    QLineEdit* Edit_intro = nullptr;
    QComboBox* Combo_from = nullptr;
    QLineEdit* Edit_fax = nullptr;
    QLineEdit* Edit_tel = nullptr;
    QLineEdit* Edit_email = nullptr;
    QLineEdit* Edit_url = nullptr;
    QLineEdit* Edit_income = nullptr;
    RefillComboBox* Combo_User = nullptr;
    NullableDateEdit* DateTimePicker1 = nullptr;
    NullableDateEdit* DateTimePicker2 = nullptr;
    QLineEdit* Edit_contact = nullptr;
    QPushButton* Btn_Search = nullptr;
    QPushButton* Btn_Clear = nullptr;
    QPushButton* Btn_Quit = nullptr;
};

}  // namespace qv
