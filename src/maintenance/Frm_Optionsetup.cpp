/*
 * Edits the options row of T_SoftInfo: the program name and three decimal-place counts. The
 * constructor reads the first row by ID into the name box and three spin boxes and keeps that
 * row's ID in id_. save updates that row. It inserts a new row when there was none or when the
 * update touched nothing. It then puts the values in force through the main window or the
 * context's options. Save runs through runGuarded with the prompter.
 */
#include "Frm_Optionsetup.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTabWidget>
#include <QVBoxLayout>

#include "CommandGuard.h"
#include "Context.h"
#include "Frm_Data.h"
#include "Frm_Main.h"
#include "Prompter.h"

namespace qv {

namespace {

QSpinBox* decimals(const char* name, QWidget* parent) {
    auto* s = new QSpinBox(parent);
    s->setObjectName(QLatin1String(name));
    // The range 0 to 9 matches what storedDecimals accepts.
    s->setRange(0, 9);
    return s;
}

int storedDecimals(const QVariant& v) {
    bool ok = false;
    // The stored value is read as a number and truncated, so 3.0 gives 3. A non-number, a negative
    // value or a value above 9 gives 2; for example, 12 gives 2.
    const int n = int(v.toDouble(&ok));
    return ok && n >= 0 && n <= 9 ? n : 2;
}

}  // namespace

Frm_Optionsetup::Frm_Optionsetup(Context& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("Frm_Optionsetup"));
    setWindowTitle(QStringLiteral("选项设置"));

    auto* tabs = new QTabWidget(this);
    auto* page = new QWidget(tabs);
    Edit_SoftName = new QLineEdit(page);
    Edit_SoftName->setObjectName(QStringLiteral("Edit_SoftName"));
    Edit_SoftName->setMaxLength(100);
    Edit_SoftName->setMinimumWidth(240);
    auto* group = new QGroupBox(QStringLiteral("小数点位数"), page);
    SpinEdit1 = decimals("SpinEdit1", group);
    SpinEdit2 = decimals("SpinEdit2", group);
    SpinEdit3 = decimals("SpinEdit3", group);
    auto* digits = new QFormLayout(group);
    digits->addRow(QStringLiteral("单价"), SpinEdit1);
    digits->addRow(QStringLiteral("数量"), SpinEdit2);
    digits->addRow(QStringLiteral("金额"), SpinEdit3);
    auto* name = new QFormLayout;
    name->addRow(QStringLiteral("程序名称"), Edit_SoftName);
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->addLayout(name);
    pageLayout->addWidget(group);
    pageLayout->addStretch();
    tabs->addTab(page, QStringLiteral("选项设置"));

    Btn_Save = new QPushButton(QStringLiteral("保存(&S)"), this);
    Btn_Save->setObjectName(QStringLiteral("Btn_Save"));
    // Not Alt+S as well: two buttons with one shortcut would leave it to neither.
    Btn_Close = new QPushButton(QStringLiteral("关闭(&C)"), this);
    Btn_Close->setObjectName(QStringLiteral("Btn_Close"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Btn_Save);
    buttons->addWidget(Btn_Close);
    auto* main = new QVBoxLayout(this);
    main->addWidget(tabs);
    main->addLayout(buttons);

    connect(Btn_Save, &QPushButton::clicked, this,
            [this] { runGuarded(ctx_.prompter, this, [this] { save(); }); });
    connect(Btn_Close, &QPushButton::clicked, this, &QDialog::reject);

    // Only the first row by ID is read. With no rows, id_ stays null and the boxes keep an empty
    // name and 0 decimals.
    QSqlQuery q = ctx_.data.db().exec(QStringLiteral("select * from T_SoftInfo order by ID"));
    if (q.next()) {
        id_ = q.value(QStringLiteral("ID"));
        Edit_SoftName->setText(q.value(QStringLiteral("SoftName")).toString());
        SpinEdit1->setValue(storedDecimals(q.value(QStringLiteral("INI1"))));
        SpinEdit2->setValue(storedDecimals(q.value(QStringLiteral("INI2"))));
        SpinEdit3->setValue(storedDecimals(q.value(QStringLiteral("INI3"))));
    }
}

void Frm_Optionsetup::save() {
    const QString name = Edit_SoftName->text().trimmed();
    const Params p{{QStringLiteral("name"), name},
                   {QStringLiteral("i1"), SpinEdit1->value()},
                   {QStringLiteral("i2"), SpinEdit2->value()},
                   {QStringLiteral("i3"), SpinEdit3->value()},
                   {QStringLiteral("id"), id_}};
    Database& db = ctx_.data.db();
    // A null id_ goes straight to the insert. An update that changes no row, because the row has
    // since gone, also inserts. id_ then holds the new ID, so the next save updates that row.
    if (id_.isNull() || db.execute(QStringLiteral("update T_SoftInfo set SoftName=:name, INI1=:i1, INI2=:i2, "
                                                  "INI3=:i3 where ID=:id"),
                                   p) == 0) {
        // A database without its options row gets one.
        id_ = db.insert(
            QStringLiteral("insert into T_SoftInfo (SoftName, INI1, INI2, INI3) values (:name, :i1, "
                           ":i2, :i3)"),
            p, QStringLiteral("ID"));
    }
    // In force at once: the grids read their decimals from the context, the frame shows the name.
    if (ctx_.main) {
        // With a main window, the options are reloaded through it. Without one, the context's
        // options are set directly from the boxes.
        ctx_.main->reloadSoftOptions();
    } else {
        ctx_.options.softName = name;
        ctx_.options.ini1 = SpinEdit1->value();
        ctx_.options.ini2 = SpinEdit2->value();
        ctx_.options.ini3 = SpinEdit3->value();
    }
    // The box shows the trimmed name exactly as it was saved.
    Edit_SoftName->setText(name);
    ctx_.prompter.message(QStringLiteral("修改成功"), QStringLiteral("提醒"), QMessageBox::Information,
                          QMessageBox::Ok, this);
}

}  // namespace qv
