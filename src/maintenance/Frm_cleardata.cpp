/*
 * Lets the operator choose which of DataClearing's offered steps to run, then runs them on the
 * program's database. The constructor lists each offered step as a checkable item, all of them
 * checked. clear asks for confirmation and collects the checked texts in list order. It passes
 * them to DataClearing::run and reports success or failure.
 */
#include "Frm_cleardata.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "Context.h"
#include "DataClearing.h"
#include "Frm_Data.h"
#include "Prompter.h"
#include "WidgetStep.h"

namespace qv {

namespace {
const QString kNotice = QStringLiteral("提醒");
}

Frm_cleardata::Frm_cleardata(Context& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("Frm_cleardata"));
    setWindowTitle(QStringLiteral("数据初始化"));

    auto* note =
        new QLabel(QStringLiteral("注意,此操作将把本软件里的所有数据都删除掉,如果您有重要数据,我们建议您先\n"
                                  "备份一下数据库."),
                   this);
    note->setObjectName(QStringLiteral("Label_Note"));
    CheckListBox1 = new QListWidget(this);
    CheckListBox1->setObjectName(QStringLiteral("CheckListBox1"));
    Btn_Clear = new QPushButton(QStringLiteral("清除(&C)"), this);
    Btn_Clear->setObjectName(QStringLiteral("Btn_Clear"));
    Btn_Close = new QPushButton(QStringLiteral("关闭(&Q)"), this);
    Btn_Close->setObjectName(QStringLiteral("Btn_Close"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Btn_Clear);
    buttons->addWidget(Btn_Close);
    auto* main = new QVBoxLayout(this);
    main->addWidget(note);
    main->addWidget(CheckListBox1, 1);
    main->addLayout(buttons);
    resize(480, 400);

    connect(Btn_Clear, &QPushButton::clicked, this, &Frm_cleardata::clear);
    connect(Btn_Close, &QPushButton::clicked, this, &QDialog::reject);

    for (const QString& action : DataClearing(ctx_.data.db()).offeredSteps()) {
        auto* item = new QListWidgetItem(action, CheckListBox1);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        // Every step starts checked, so by default all offered steps run.
        item->setCheckState(Qt::Checked);
    }
}

void Frm_cleardata::clear() {
    if (!ctx_.prompter.askYesNo(QStringLiteral("提醒,执行本操作您将丢失所有的数据,您确定要数据初始化吗?"),
                                QStringLiteral("询问"), this))
        return;
    QStringList checked;
    // Item texts go back exactly as offeredSteps gave them. An empty selection is still passed to
    // run.
    for (int i = 0; i < CheckListBox1->count(); ++i)
        if (CheckListBox1->item(i)->checkState() == Qt::Checked) checked << CheckListBox1->item(i)->text();
    bool ok = false;
    {
        // The inner scope ends the wait cursor before a message box appears.
        WaitCursor wait;
        try {
            DataClearing(ctx_.data.db()).run(checked);
            ok = true;
        } catch (const DbError& e) {
            // Only DbError is caught. Its reason goes to the log, and the operator sees a plain
            // failure message.
            qWarning("data initialisation failed: %s", qPrintable(e.text()));
        }
    }
    if (ok)
        ctx_.prompter.message(QStringLiteral("数据初始化成功!"), kNotice, QMessageBox::Information,
                              QMessageBox::Ok, this);
    else
        ctx_.prompter.message(QStringLiteral("数据初始化失败!"), kNotice, QMessageBox::Warning,
                              QMessageBox::Ok, this);
}

}  // namespace qv
