#pragma once
#include "SalesmenListWindow.h"

class QLineEdit;
class QPushButton;

namespace qv {

// The commission list "业务员提成": the rates of the shared list Qry_PeopleTC, searched by the
// beginning of the salesman's name. A double-click edits the row when the edit command may run.
class Frm_PeopleTC : public SalesmenListWindow {
    Q_OBJECT
public:
    explicit Frm_PeopleTC(Context& ctx, QWidget* parent = nullptr);

    // Empties the search box, reads every rate and configures the grid.
    void load();
    // "查找": the rates of the salesmen whose name begins with the search box's text.
    void search();

private:
    void editRow();

    QLineEdit* Edit_Search = nullptr;
    QPushButton* Btn_Find = nullptr;
};

}  // namespace qv
