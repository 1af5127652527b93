#pragma once
#include <QWidget>
#include <functional>

#include "SalesQueries.h"

class QComboBox;
class QDateEdit;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;

namespace qv {

struct Context;
class CompanyComboBox;
class DBGrid;

// The sales detail report "销售明细报表": the sold lines of a period, narrowed to one operator, one
// customer and one product, with the configured column totals, for printing and export. The lines are
// shown in the data module's report dataset Qry_Count. A child window that exists at most once.
class Frm_A_sale : public QWidget {
    Q_OBJECT
public:
    explicit Frm_A_sale(Context& ctx, QWidget* parent = nullptr);
    ~Frm_A_sale() override;

    // Sets the window up for its first showing (dates, boxes, operators, columns); later calls do nothing.
    void prepare();
    // Runs "查询&F"; a failing statement is reported and leaves the list closed.
    void query();
    // The product box's button: the goods picker chooses the product code.
    void chooseProduct();

    SaleDetailReport reportBoxes() const;
    DBGrid& grid() const { return *grid_; }
    QMenu* gridMenu() const { return menu_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildWidgets();
    void buildMenu();
    void print();
    bool guarded(const std::function<void()>& step);

    Context& ctx_;
    bool prepared_ = false;

    // Controls carry these names as object names (tests find them by name).
    QComboBox* Combo_User = nullptr;
    CompanyComboBox* Combo_Cust = nullptr;
    QDateEdit* Date_From = nullptr;
    QDateEdit* Date_To = nullptr;
    QLineEdit* Edit_Code = nullptr;
    QToolButton* Btn_Choose = nullptr;
    QPushButton* Btn_Query = nullptr;
    QPushButton* Btn_Excel = nullptr;
    QPushButton* Btn_Print = nullptr;
    QPushButton* Btn_Close = nullptr;
    DBGrid* grid_ = nullptr;
    QMenu* menu_ = nullptr;
};

}  // namespace qv
