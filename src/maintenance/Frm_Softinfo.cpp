/*
 * Edits the own-company row of table info through six line edits driven by kFields. For each box,
 * the table gives the object name, label, column and maximum length. Entries are matched by
 * position to the six member pointers in the constructor and in save. The constructor loads the
 * first row by id. save updates that row by id or inserts a new one, then reports success and
 * closes the dialog.
 */
#include "Frm_Softinfo.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

#include "CommandGuard.h"
#include "Context.h"
#include "Frm_Data.h"
#include "Prompter.h"

namespace qv {

namespace {

// The boxes in the order shown, with their column and the column's width.
struct Field {
    const char* name;
    const char* label;
    const char* column;
    int width;
};
// The order must match the pointer arrays in the constructor and in save, because index i ties a
// box to its column.
constexpr Field kFields[] = {{"Edit_Company", "公司名称：", "Company", 200},
                             {"Edit_Regname", "联系人：", "Regname", 50},
                             {"Edit_Address", "通讯地址：", "Address", 200},
                             {"Edit_Postcode", "邮政编码：", "Postcode", 50},
                             {"Edit_Tel", "电话：", "tel", 50},
                             {"Edit_Fax", "传真：", "fax", 50}};

}  // namespace

Frm_Softinfo::Frm_Softinfo(Context& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("Frm_Softinfo"));
    setWindowTitle(QStringLiteral("公司信息"));
    auto* form = new QFormLayout;
    QLineEdit** edits[] = {&Edit_Company, &Edit_Regname, &Edit_Address, &Edit_Postcode, &Edit_Tel, &Edit_Fax};
    // 6 is the length of kFields and of both pointer arrays.
    for (int i = 0; i < 6; ++i) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(kFields[i].name));
        e->setMaxLength(kFields[i].width);
        e->setMinimumWidth(300);
        *edits[i] = e;
        form->addRow(QString::fromUtf8(kFields[i].label), e);
    }
    Btn_OK = new QPushButton(QStringLiteral("确定(&Y)"), this);
    Btn_OK->setObjectName(QStringLiteral("Btn_OK"));
    Btn_OK->setDefault(true);
    Btn_Quit = new QPushButton(QStringLiteral("退出(&E)"), this);
    Btn_Quit->setObjectName(QStringLiteral("Btn_Quit"));
    Btn_Quit->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Btn_OK);
    buttons->addWidget(Btn_Quit);
    auto* main = new QVBoxLayout(this);
    main->addLayout(form);
    main->addLayout(buttons);
    // Fixes the dialog at the size its layout asks for.
    setFixedSize(sizeHint());

    connect(Btn_OK, &QPushButton::clicked, this,
            [this] { runGuarded(ctx_.prompter, this, [this] { save(); }); });
    connect(Btn_Quit, &QPushButton::clicked, this, &QDialog::reject);

    // Only the first row by id is loaded. With none, the boxes stay empty and id_ stays null.
    QSqlQuery q = ctx_.data.db().exec(QStringLiteral("select * from info order by id"));
    if (q.next()) {
        id_ = q.value(QStringLiteral("id"));
        for (int i = 0; i < 6; ++i)
            (*edits[i])->setText(q.value(QLatin1String(kFields[i].column)).toString());
    }
}

void Frm_Softinfo::save() {
    const QLineEdit* edits[] = {Edit_Company, Edit_Regname, Edit_Address, Edit_Postcode, Edit_Tel, Edit_Fax};
    Params p{{QStringLiteral("id"), id_}};
    QStringList sets, cols, values;
    for (int i = 0; i < 6; ++i) {
        const QString column = QLatin1String(kFields[i].column);
        p.insert(column, edits[i]->text().trimmed());
        // Builds pieces such as "Company=:Company". Each parameter has the same name as its
        // column, so one Params map serves both the update and the insert.
        sets << column + QStringLiteral("=:") + column;
        cols << column;
        values << QLatin1Char(':') + column;
    }
    Database& db = ctx_.data.db();
    // A null id_, or an update that touched no row, leads to an insert. id_ then takes the new id.
    if (id_.isNull() ||
        db.execute(QStringLiteral("update info set %1 where id=:id").arg(sets.join(QStringLiteral(", "))),
                   p) == 0)
        id_ = db.insert(QStringLiteral("insert into info (%1) values (%2)")
                            .arg(cols.join(QStringLiteral(", ")), values.join(QStringLiteral(", "))),
                        p, QStringLiteral("id"));
    ctx_.prompter.message(QStringLiteral("修改成功!"), QStringLiteral("提醒"), QMessageBox::Information,
                          QMessageBox::Ok, this);
    // The dialog closes only after the save returns. If save throws inside runGuarded, accept is
    // never reached.
    accept();
}

}  // namespace qv
