#pragma once
#include "SalesmenListWindow.h"

namespace qv {

// The salesman list "业务员档案": every salesman of the shared list Qry_PeopleData.
class Frm_PeopleData : public SalesmenListWindow {
    Q_OBJECT
public:
    explicit Frm_PeopleData(Context& ctx, QWidget* parent = nullptr);

    // Reads every salesman into the shared list and configures the grid.
    void load();
};

}  // namespace qv
