/*
 * Gives the shared salesman list window its kind description and a load that reads T_People into
 * the shared list and then applies the grid layout.
 */
#include "Frm_PeopleData.h"

#include "Context.h"
#include "Frm_Data.h"
#include "Salesmen.h"

namespace qv {

namespace {

// The captions, command names, grid name and layout key the base window uses; the rows live in the
// shared Qry_PeopleData.
const SalesmenListKind kPeopleData{.objectName = "Frm_PeopleData",
                                   .title = "业务员档案",
                                   .heading = "业务员资料",
                                   .add = "AddPeople",
                                   .edit = "EditPeople",
                                   .del = "DelPeople",
                                   .gridName = "Grid_People",
                                   .gridKey = "PeopleData",
                                   .printTitle = "业务员档案",
                                   .dataset = &Frm_Data::Qry_PeopleData};

}  // namespace

Frm_PeopleData::Frm_PeopleData(Context& ctx, QWidget* parent)
    : SalesmenListWindow(ctx, kPeopleData, parent) {}

void Frm_PeopleData::load() {
    // Both steps run in one guarded call, so when reloadPeople throws, the layout step is skipped.
    guarded([this] {
        salesmen::reloadPeople(ctx_.data, QStringLiteral("Select * from  T_People"));
        applyLayout();
    });
}

}  // namespace qv
