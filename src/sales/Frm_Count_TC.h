#pragma once
#include <QWidget>

#include "Salesmen.h"

class QDateEdit;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;

namespace qv {

struct Context;
class Dataset;
class DBGrid;
class RefillComboBox;

// The commission analysis "业务员提成分析", a child window of the main window: the sold lines with
// their commissions (view S_Count_TC) of one salesman, product and bill, or of all of them, in a
// period of whole days. Totals in the grid's footer; export and print of the grid.
class Frm_Count_TC : public QWidget {
    Q_OBJECT
public:
    explicit Frm_Count_TC(Context& ctx, QWidget* parent = nullptr);
    ~Frm_Count_TC() override;

    // The state of a newly opened window: the current month up to today, empty boxes, no rows.
    void prepare();
    // "查询&F": reads the lines the boxes select.
    void query();
    // The conditions the boxes hold now.
    salesmen::CountFilter filter() const;

    Dataset& dataset() const { return *dataset_; }
    DBGrid* grid() const { return grid_; }
    QMenu* gridMenu() const { return menu_; }

private:
    void chooseProduct();
    void exportGrid();
    void printGrid();
    void showFieldChooser();
    bool guarded(const std::function<void()>& fn);

    Context& ctx_;
    Dataset* dataset_ = nullptr;
    RefillComboBox* Combo_People = nullptr;
    QDateEdit* Date_From = nullptr;
    QDateEdit* Date_To = nullptr;
    QLineEdit* Edit_BillCode = nullptr;
    QLineEdit* Edit_GoodsCode = nullptr;
    QToolButton* Btn_Goods = nullptr;
    QPushButton* Btn_Query = nullptr;
    QPushButton* Btn_Excel = nullptr;
    QPushButton* Btn_Print = nullptr;
    QPushButton* Btn_Close = nullptr;
    DBGrid* grid_ = nullptr;
    QMenu* menu_ = nullptr;
    bool chooserOpen_ = false;
};

}  // namespace qv
