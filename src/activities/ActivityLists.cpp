/*
 * Builds one list window for each of several activity kinds from a single widget driven by a
 * constant ActivityListKind description. The kind decides the filter strip (a keyword field or a
 * customer box, plus a date range when it has a date column), the grid's layout keys and whether a
 * report template is loaded. query() builds its statement with activityListStatement, opens it
 * into a new Dataset and swaps that dataset into the grid and the report. Buttons and menu actions
 * run through guarded so errors reach the prompter, and the stored grid layout is applied when the
 * window is first shown.
 */
#include "ActivityLists.h"

#include <QAction>
#include <QDateEdit>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "Clock.h"
#include "CommandGuard.h"
#include "CompanyComboBox.h"
#include "Context.h"
#include "DBGrid.h"
#include "Dataset.h"
#include "DbError.h"
#include "Dialect.h"
#include "Frm_Data.h"
#include "Frm_FieldShow.h"
#include "GridExport.h"
#include "GridPrint.h"
#include "GridServices.h"
#include "ListStrip.h"
#include "Prompter.h"
#include "Report.h"
#include "ReportCommands.h"
#include "WidgetStep.h"

namespace qv {

// Each kind is one static constant shared by every window of that kind; parts a kind lacks, such
// as a report template, are null pointers.
const ActivityListKind& priceListKind() {
    static const ActivityListKind k{
        "Frm_A_price", "商品报价统计列表", "V_Temp_price", "报价日期", "baojiatime",
        "temp_price",  "temp_price",       nullptr,        nullptr,    false};
    return k;
}
// Visit and track are the kinds here that carry a report template, and their report source
// (Qry_visit) also becomes the dataset name.
const ActivityListKind& visitListKind() {
    static const ActivityListKind k{
        "Frm_A_visit", "售后回访统计列表", "V_Temp_visit",          "回访日期",  "visittime",
        "temp_visit",  "temp_visit",       "reports\\fr_visit.frf", "Qry_visit", false};
    return k;
}
const ActivityListKind& feedbackListKind() {
    static const ActivityListKind k{
        "Frm_A_feedback", "投诉反馈统计列表", "V_Temp_feedback", "投诉日期", "feedbacktime",
        "temp_feedback",  "temp_feedback",    nullptr,           nullptr,    false};
    return k;
}
const ActivityListKind& trackListKind() {
    static const ActivityListKind k{
        "Frm_A_track", "客户跟进统计列表", "V_Temp_track",          "联系日期",  "lasttime",
        "temp_track",  "temp_track",       "reports\\fr_track.frf", "Qry_track", false};
    return k;
}
// Bargain sets the final flag, which switches the filter to a keyword field searched over several
// contract columns instead of an exact customer match.
const ActivityListKind& bargainListKind() {
    static const ActivityListKind k{
        "Frm_A_bargain", "合同管理统计列表", "V_Temp_bargain", "合同日期", "bargaintime",
        "temp_bargain",  "temp_bargain",     nullptr,          nullptr,    true};
    return k;
}
// Relation has no date column, so its window shows no date range and its statement filters on text
// alone, over the Name and company columns.
const ActivityListKind& relationListKind() {
    static const ActivityListKind k{"Frm_A_relation", "联系人统计列表", "contact", nullptr, nullptr,
                                    "Contact",        "contact",        nullptr,   nullptr, true};
    return k;
}

// Text is tested after trimming but bound untrimmed. Kinds without the keyword flag match company
// exactly; keyword kinds OR one LIKE test per column. With an empty text and no date column the
// result is plain select * from the source.
schedule::Statement activityListStatement(const ActivityListKind& kind, const QString& text, QDate from,
                                          QDate to) {
    schedule::Statement s;
    QStringList where;
    if (!text.trimmed().isEmpty()) {
        if (!kind.keyword) {
            where << QStringLiteral("company=:text");
            s.params.insert(QStringLiteral("text"), text);
        } else {
            const QStringList columns =
                kind.dateColumn ? QStringList{"company", "bargainname", "people", "filepath", "finish"}
                                : QStringList{"Name", "company"};
            QStringList any;
            for (const QString& c : columns) any << Dialect::likeCondition(c, QStringLiteral("text"));
            where << QLatin1Char('(') + any.join(QStringLiteral(" or ")) + QLatin1Char(')');
            // All the LIKE conditions share one parameter, so every column is compared with the
            // same pattern Dialect::likePrefix builds from the text.
            s.params.insert(QStringLiteral("text"), Dialect::likePrefix(text));
        }
    }
    if (kind.dateColumn) {
        // Whole days: from the first day's midnight up to, not including, the midnight after the last.
        const QString col = QLatin1String(kind.dateColumn);
        where << col + QStringLiteral(">=:from and ") + col + QStringLiteral("<:to");
        s.params.insert(QStringLiteral("from"), QDateTime(from, QTime(0, 0)));
        // The end bound is exclusive: a range ending on the 10th binds :to as the midnight
        // starting the 11th, so rows stamped late on the 10th still match.
        s.params.insert(QStringLiteral("to"), QDateTime(to.addDays(1), QTime(0, 0)));
    }
    s.sql = QStringLiteral("select * from ") + QLatin1String(kind.source);
    if (!where.isEmpty()) s.sql += QStringLiteral(" where ") + where.join(QStringLiteral(" and "));
    return s;
}

namespace {

// The report's source name when the kind has one, otherwise Qry_ plus the grid key
// (Qry_temp_price); query() gives every fresh dataset this same name.
QString datasetName(const ActivityListKind& kind) {
    return kind.reportSource ? QLatin1String(kind.reportSource)
                             : QStringLiteral("Qry_") + QLatin1String(kind.gridKey);
}

}  // namespace

ActivityList::ActivityList(Context& ctx, const ActivityListKind& kind, QWidget* parent)
    : QWidget(parent), ctx_(ctx), kind_(kind) {
    setAttribute(Qt::WA_DeleteOnClose);
    // Widgets come first because the report is bound to dataset_, which buildWidgets creates.
    buildWidgets();
    if (kind_.reportFile) {
        // The report is named after its source without the first four characters, so Qry_visit
        // gives visit.
        report_ = std::make_unique<Report>(QLatin1String(kind_.reportSource).mid(4));
        report_->setSource(QLatin1String(kind_.reportSource), dataset_);
        try {
            report_->loadTemplate(ctx_.home, QLatin1String(kind_.reportFile), ctx_.shared);
        } catch (const DbError& e) {
            ctx_.prompter.error(e.text());
        }
    }
}

ActivityList::~ActivityList() = default;

void ActivityList::buildWidgets() {
    setObjectName(QLatin1String(kind_.className));
    setWindowTitle(QString::fromUtf8(kind_.title));
    auto* layout = new QVBoxLayout(this);
    auto* strip = new QHBoxLayout;
    // Exactly one of Edit_Keyword and Combo_Cust is created; query() and the hint label test which
    // one exists.
    if (kind_.keyword) {
        strip->addWidget(new QLabel(QStringLiteral("模糊查询"), this));
        Edit_Keyword = new QLineEdit(this);
        Edit_Keyword->setObjectName(QStringLiteral("Edit_Keyword"));
        Edit_Keyword->setMinimumWidth(160);
        Edit_Keyword->installEventFilter(this);
        strip->addWidget(Edit_Keyword);
    } else {
        strip->addWidget(new QLabel(QStringLiteral("客户名称"), this));
        Combo_Cust = liststrip::addCompanyBox(this, strip, ctx_.data.db(), ctx_.prompter);
    }
    if (kind_.dateLabel) {
        strip->addWidget(new QLabel(QString::fromUtf8(kind_.dateLabel), this));
        // Date_From and Date_To stay null for kinds without a date label; prepare() and query()
        // test them before use.
        liststrip::addDateRange(this, strip, Date_From, Date_To);
    }
    Btn_Query = liststrip::addButton(this, strip, "Btn_Query", QStringLiteral("查询&F"));
    Btn_Print = liststrip::addButton(this, strip, "Btn_Print", QStringLiteral("打印&P"));
    if (kind_.reportFile)
        Btn_Design = liststrip::addButton(this, strip, "Btn_Design", QStringLiteral("设置&S"));
    Btn_Close = liststrip::addButton(this, strip, "Btn_Close", QStringLiteral("退出&Q"));
    Btn_Excel = liststrip::addButton(this, strip, "Btn_Excel", QStringLiteral("Excel"));
    strip->addStretch(1);
    layout->addLayout(strip);
    // The search hint exists only beside a keyword field and stays hidden until that field takes
    // focus (see eventFilter).
    if (Edit_Keyword) {
        Label_Note = new QLabel(kind_.dateColumn
                                    ? QStringLiteral("按照客户名称，合同名称，业务员，文件路径，完成情况查询")
                                    : QStringLiteral("按照联系人姓名,客户名称模糊查询"),
                                this);
        Label_Note->setObjectName(QStringLiteral("Label_Note"));
        Label_Note->setStyleSheet(QStringLiteral("color: red;"));
        Label_Note->hide();
        layout->addWidget(Label_Note);
    }

    dataset_ = new Dataset(ctx_.data.db(), datasetName(kind_), this);
    grid_ = new DBGrid(this);
    grid_->setObjectName(QStringLiteral("Grid_List"));
    grid_->setReadOnly(true);
    grid_->setRowSelect(true);
    grid_->setMultiSelect(true);
    grid_->setFooterVisible(true);
    grid_->setDataset(dataset_);
    layout->addWidget(grid_, 1);

    menu_ = new QMenu(this);
    menu_->setObjectName(QStringLiteral("Grid_List_Menu"));
    // Each context-menu action runs its function inside guarded, so an error in a layout call is
    // reported instead of escaping the slot.
    auto entry = [this](const char* name, const QString& caption, std::function<void()> fn) {
        QAction* a = menu_->addAction(caption);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, [this, fn] { guarded(fn); });
    };
    const QString key = QLatin1String(kind_.gridKey);
    entry("Menu_ShowField", QStringLiteral("设置列显示"), [this, key] {
        // The layout is reapplied only when the chooser reports a change.
        if (ShowFieldChooser(ctx_, QLatin1String(kind_.menuKey), window()))
            ApplyGridLayout(ctx_, *grid_, *dataset_, key);
    });
    entry("Menu_SaveLayout", QStringLiteral("保存列属性"),
          [this] { SaveGridLayout(ctx_, *grid_, QLatin1String(kind_.menuKey), true); });
    if (kind_.dateColumn)
        entry("Menu_Refresh", QStringLiteral("刷新"),
              [this, key] { ApplyGridLayout(ctx_, *grid_, *dataset_, key); });
    grid_->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid_->view(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { menu_->popup(grid_->view()->viewport()->mapToGlobal(pos)); });

    // Not wrapped here because query() guards its own body.
    connect(Btn_Query, &QPushButton::clicked, this, [this] { query(); });
    connect(Btn_Print, &QPushButton::clicked, this, [this] { guarded([this] { print(); }); });
    if (Btn_Design)
        connect(Btn_Design, &QPushButton::clicked, this, [this] {
            guarded([this] {
                designReport(
                    *report_, ctx_.prompter, this, [this](QDialog& d) { return ctx_.runModal(d); },
                    ctx_.clock.today());
            });
        });
    connect(Btn_Excel, &QPushButton::clicked, this,
            [this] { guarded([this] { ExportGridToExcel(ctx_, *dataset_, *grid_); }); });
    connect(Btn_Close, &QPushButton::clicked, this, [this] {
        // Inside the main window the sub-window holds this window: closing it destroys both.
        if (parentWidget() && parentWidget()->inherits("QMdiSubWindow"))
            parentWidget()->close();
        else
            close();
    });
}

bool ActivityList::eventFilter(QObject* watched, QEvent* event) {
    // Label_Note is tested too, since both are null for kinds without a keyword field.
    if (watched == Edit_Keyword && Label_Note) {
        if (event->type() == QEvent::FocusIn) Label_Note->show();
        if (event->type() == QEvent::FocusOut) Label_Note->hide();
    }
    return QWidget::eventFilter(watched, event);
}

void ActivityList::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Runs on every show; prepare() does its work only the first time.
    prepare();
}

void ActivityList::prepare() {
    // shown_ makes a later show keep the dates the operator picked instead of resetting them.
    if (shown_) return;
    shown_ = true;
    guarded([this] {
        if (Date_From) {
            const QDate today = ctx_.clock.today();
            // Defaults to the current month so far, from its first day to today, taken from the
            // context clock.
            Date_From->setDate(QDate(today.year(), today.month(), 1));
            Date_To->setDate(today);
        }
        // Only the stored column layout is applied; no statement runs until Query is pressed.
        ApplyGridLayout(ctx_, *grid_, *dataset_, QLatin1String(kind_.gridKey));
    });
}

void ActivityList::query() {
    guarded([this] {
        // Without a keyword field the customer box's text is the filter; missing date editors give
        // invalid dates, which the statement uses only for kinds with a date column.
        const QString text = Edit_Keyword ? Edit_Keyword->text() : Combo_Cust->currentText();
        const schedule::Statement s = activityListStatement(
            kind_, text, Date_From ? Date_From->date() : QDate(), Date_To ? Date_To->date() : QDate());
        // The statement runs into a fresh dataset; the grid changes over only when it succeeded, so a
        // failing statement leaves the rows shown before.
        auto* fresh = new Dataset(ctx_.data.db(), datasetName(kind_), this);
        try {
            const WaitCursor wait;
            ctx_.data.OpenQuery(*fresh, s.sql, s.params);
        } catch (...) {
            delete fresh;
            throw;
        }
        // The old dataset is deleted only after the grid and the report point at the fresh one, so
        // neither is left holding a deleted object.
        Dataset* old = dataset_;
        dataset_ = fresh;
        grid_->setDataset(dataset_);
        if (report_) report_->setSource(QLatin1String(kind_.reportSource), dataset_);
        delete old;
        // Reapplied because the grid now shows a different dataset.
        ApplyGridLayout(ctx_, *grid_, *dataset_, QLatin1String(kind_.gridKey));
    });
}

void ActivityList::print() {
    // Kinds with a report template print through it; the others preview the grid itself with
    // optimalWidths set.
    if (report_) {
        showReport(
            *report_, ctx_.prompter, this, [this](QDialog& d) { return ctx_.runModal(d); },
            ctx_.clock.today());
        return;
    }
    GridPrintOptions options;
    options.title = QStringLiteral("销售分析");
    options.optimalWidths = true;
    PreviewGrid(ctx_, *grid_, options, window());
}

// Passes each action to runGuarded with the prompter and this window as the parent for any error
// shown.
void ActivityList::guarded(const std::function<void()>& step) { runGuarded(ctx_.prompter, this, step); }

}  // namespace qv
