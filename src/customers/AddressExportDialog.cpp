/*
 * Builds the dialog for one address export kind from that kind's texts and runs the export when
 * Start is pressed. The constructor proposes a file name from the context clock's date and sends
 * every Start click through guarded(), so anything start() throws is shown rather than escaping
 * the slot. start() checks the name and builds Export/{name}.txt under the context's path. It then
 * sizes the bar from the customer list's record count and calls writeAddresses, whose callback
 * moves the bar and the title. Only after a successful write does it record the path and open the
 * file through the shell.
 */
#include "AddressExportDialog.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <stdexcept>

#include "AddressExport.h"
#include "Clock.h"
#include "CommandGuard.h"
#include "Context.h"
#include "Frm_Data.h"
#include "Frm_Main.h"
#include "Prompter.h"
#include "Shell.h"

namespace qv {

namespace {

const QString kEmptyName = QStringLiteral("文件名不能为空!");
const QString kWarning = QStringLiteral("警告");
const QString kNoFolders = QStringLiteral("文件名不能包含“/”或“\\”!");

}  // namespace

AddressExportDialog::AddressExportDialog(Context& ctx, const AddressExportKind& kind, QWidget* parent)
    : QDialog(parent), ctx_(ctx), kind_(kind) {
    setObjectName(QLatin1String(kind.objectName));
    setWindowTitle(QString::fromUtf8(kind.caption));

    auto* box = new QVBoxLayout(this);
    auto* nameRow = new QHBoxLayout;
    Label1 = new QLabel(QStringLiteral("文件名："), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    // The date comes from the context's clock, not from the system directly; for the e-mail kind
    // the prefix is empty, so the proposed name is the date alone in yyyy-MM-dd form.
    Edit_FileName = new QLineEdit(kind.proposedName(ctx.clock.now().date()), this);
    Edit_FileName->setObjectName(QStringLiteral("Edit_FileName"));
    Edit_FileName->setMinimumWidth(220);
    nameRow->addWidget(Label1);
    nameRow->addWidget(Edit_FileName, 1);
    box->addLayout(nameRow);

    GroupBox1 = new QGroupBox(QStringLiteral("  客户记录范围  "), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto* range = new QVBoxLayout(GroupBox1);
    RB_All = new QRadioButton(QString::fromUtf8(kind.rangeText), GroupBox1);
    RB_All->setObjectName(QStringLiteral("RB_All"));
    RB_All->setChecked(true);
    range->addWidget(RB_All);
    box->addWidget(GroupBox1);

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    box->addWidget(ProgressBar1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    Btn_Start = new QPushButton(QStringLiteral("开始(&S)"), this);
    Btn_Start->setObjectName(QStringLiteral("Btn_Start"));
    Btn_Start->setDefault(true);
    Btn_Exit = new QPushButton(QStringLiteral("退出(&E)"), this);
    Btn_Exit->setObjectName(QStringLiteral("Btn_Exit"));
    // With Start as default and Exit not auto-default, Enter keeps pressing Start even while Exit
    // has the focus.
    Btn_Exit->setAutoDefault(false);
    buttons->addWidget(Btn_Start);
    buttons->addWidget(Btn_Exit);
    box->addLayout(buttons);

    connect(Btn_Start, &QPushButton::clicked, this, [this] { guarded([this] { start(); }); });
    connect(Btn_Exit, &QPushButton::clicked, this, &QDialog::reject);
}

AddressExportDialog::~AddressExportDialog() = default;

void AddressExportDialog::start() {
    // Trimmed first, so a name of blanks alone counts as empty and gets the warning.
    const QString name = Edit_FileName->text().trimmed();
    if (name.isEmpty()) {
        ctx_.prompter.message(kEmptyName, kWarning, QMessageBox::Warning, QMessageBox::Ok, this);
        Edit_FileName->setFocus();
        return;
    }
    const QString path = ctx_.path(QStringLiteral("Export/") + name + QStringLiteral(".txt"));
    // The name is a file in the export folder, never a way out of it.
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        throw std::runtime_error(kNoFolders.toStdString());

    Dataset& customers = *ctx_.data.Qry_Cust;
    const int total = customers.isOpen() ? customers.recordCount() : 0;
    const QString running = QString::fromUtf8(kind_.runningCaption);
    // A closed or empty list gives total 0; the range then becomes 0..1 rather than 0..0, which Qt
    // would draw as a busy indicator.
    ProgressBar1->setRange(0, std::max(total, 1));
    ProgressBar1->setValue(0);
    setWindowTitle(running.arg(0));
    // running is captured by reference, which holds because the callback is only called inside
    // writeAddresses. The total argument is ignored because the range was already set from the
    // same count. The repaint is needed because no event loop runs during the write.
    writeAddresses(customers, QLatin1String(kind_.field), path, [this, &running](int handled, int) {
        ProgressBar1->setValue(handled);
        setWindowTitle(running.arg(handled));
        ProgressBar1->repaint();
    });
    // When writeAddresses throws, these steps are skipped: written_ keeps the earlier path and
    // nothing is opened.
    ProgressBar1->setValue(0);
    written_ = path;
    ctx_.shell.open(path);
}

// Uses the main window's guard when one exists, otherwise runGuarded with this dialog as parent;
// returns whatever that guard returns.
bool AddressExportDialog::guarded(const std::function<void()>& fn) {
    if (ctx_.main) return ctx_.main->guarded(fn);
    return runGuarded(ctx_.prompter, this, fn);
}

}  // namespace qv
