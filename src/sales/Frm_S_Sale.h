#pragma once
#include <QWidget>
#include <functional>

#include "SalesQueries.h"

class QComboBox;
class QDateEdit;
class QLineEdit;
class QMenu;
class QPushButton;

namespace qv {

struct Context;
class CompanyComboBox;
class DBGrid;
class Dataset;

// The sales search "销售记录查询": finds the bills that have a sold line meeting the filled boxes and
// shows them in the shared bill list Qry_Sale, from which "显示单据" opens a bill. A child window of the
// main window that exists at most once.
class Frm_S_Sale : public QWidget {
    Q_OBJECT
public:
    explicit Frm_S_Sale(Context& ctx, QWidget* parent = nullptr);
    ~Frm_S_Sale() override;

    // Sets the window up for its first showing (operators, boxes, dates, every bill); later calls do
    // nothing. The opening command calls it.
    void prepare();
    // Runs "查询": a search without matching lines says so and keeps the list shown.
    void search();
    // "显示单据": the bill editor on the current bill of the list; nothing on an empty list.
    void showBill();
    // The window became the active child window again: when another window gave the bill list a
    // statement of its own meanwhile, the list shows this window's bills again.
    void reactivated();

    SaleSearch searchBoxes() const;
    DBGrid& grid() const { return *grid_; }
    QMenu* gridMenu() const { return menu_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildWidgets();
    void buildMenu();
    void showBills(const SalesStatement& bills);
    bool guarded(const std::function<void()>& step);

    Context& ctx_;
    bool prepared_ = false;
    SalesStatement shown_;  // the statement this window last gave the bill list

    // Controls carry these names as object names (tests find them by name).
    QLineEdit* Edit_BillCode = nullptr;
    CompanyComboBox* Combo_Cust = nullptr;
    QLineEdit* Edit_Code = nullptr;
    QLineEdit* Edit_Name = nullptr;
    QLineEdit* Edit_Specific = nullptr;
    QLineEdit* Edit_OldBill = nullptr;
    QComboBox* Combo_User = nullptr;
    QDateEdit* Date_From = nullptr;
    QDateEdit* Date_To = nullptr;
    QPushButton* Btn_Query = nullptr;
    QPushButton* Btn_Show = nullptr;
    QPushButton* Btn_Excel = nullptr;
    QPushButton* Btn_Close = nullptr;
    DBGrid* grid_ = nullptr;
    QMenu* menu_ = nullptr;
};

}  // namespace qv
