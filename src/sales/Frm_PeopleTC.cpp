/*
 * Extends the shared salesman list window with a name search row above its grid, over the shared
 * Qry_PeopleTC. load reads every rate with the fixed kAllCommissions statement. search reads the
 * rates that commissionList builds from the search text. Both then apply the grid layout. A
 * double-click does not open an editor here; it passes the request to the main window's
 * Edit_PeopleTC command.
 */
#include "Frm_PeopleTC.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "Context.h"
#include "DBGrid.h"
#include "Frm_Data.h"
#include "Salesmen.h"

namespace qv {

namespace {

// Unlike the salesman list's kind, this kind sets no heading.
const SalesmenListKind kPeopleTC{.objectName = "Frm_PeopleTC",
                                 .title = "业务员提成",
                                 .add = "Add_PeopleTC",
                                 .edit = "Edit_PeopleTC",
                                 .del = "Del_PeopleTC",
                                 .gridName = "Grid_PeopleTC",
                                 .gridKey = "PeopleTC",
                                 .printTitle = "业务员提成信息",
                                 .dataset = &Frm_Data::Qry_PeopleTC};

}  // namespace

Frm_PeopleTC::Frm_PeopleTC(Context& ctx, QWidget* parent) : SalesmenListWindow(ctx, kPeopleTC, parent) {
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("请输入姓名模糊查询："), this);
    Edit_Search = new QLineEdit(this);
    Edit_Search->setObjectName(QStringLiteral("Edit_Search"));
    Edit_Search->setMaxLength(50);
    label->setBuddy(Edit_Search);
    Btn_Find = new QPushButton(QStringLiteral("查找"), this);
    Btn_Find->setObjectName(QStringLiteral("Btn_Find"));
    row->addWidget(label);
    row->addWidget(Edit_Search);
    row->addWidget(Btn_Find);
    row->addStretch(1);
    // Inserting at index 0 puts the search row above everything the base window has already laid
    // out.
    layout_->insertLayout(0, row);
    connect(Btn_Find, &QPushButton::clicked, this, [this] { guarded([this] { search(); }); });
    connect(Edit_Search, &QLineEdit::returnPressed, this, [this] { guarded([this] { search(); }); });
    connect(grid(), &DBGrid::rowDoubleClicked, this, [this] { editRow(); });
}

void Frm_PeopleTC::load() {
    // The box is cleared first so that it shows no filter while the list holds every rate.
    Edit_Search->clear();
    guarded([this] {
        ctx_.data.OpenQuery(dataset(), salesmen::kAllCommissions);
        applyLayout();
    });
}

void Frm_PeopleTC::search() {
    // The search text goes in untrimmed; commissionList builds the statement and its parameters
    // from it.
    const salesmen::Statement s = salesmen::commissionList(Edit_Search->text());
    ctx_.data.OpenQuery(dataset(), s.sql, s.params);
    applyLayout();
}

void Frm_PeopleTC::editRow() {
    // Only where the operator may edit: a disabled command stays unrun.
    QAction* edit = mainAction("Edit_PeopleTC");
    // When mainAction finds no such action, the double-click does nothing.
    if (edit && edit->isEnabled()) edit->trigger();
}

}  // namespace qv
