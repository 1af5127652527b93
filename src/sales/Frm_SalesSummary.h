#pragma once
#include <QDialog>
#include <functional>

#include "SalesSummary.h"

class QComboBox;
class QDateEdit;
class QMenu;
class QPushButton;
class QTabWidget;

namespace qv {

struct Context;
class Dataset;
class DBGrid;

// One sales summary window: the period and the filter in a group box with the flat buttons "分析",
// "打印", "导出" and "退出", and below it one tab page with the read-only grid of the result, its footer
// totals, incremental search by typing and sort markers. "分析" runs a SalesSummaryRun; the grid shows
// the rows that run read, so what is shown is exactly this workstation's period.
class SalesSummaryWindow : public QDialog {
    Q_OBJECT
public:
    SalesSummaryWindow(Context& ctx, const SalesSummaryKind& kind, QWidget* parent = nullptr);
    ~SalesSummaryWindow() override;

    const SalesSummaryKind& kind() const { return kind_; }
    // Runs "分析"; a failure is shown in the standard error box and keeps the rows shown before.
    void analyse();

    Dataset* dataset() const { return dataset_; }
    DBGrid& grid() const { return *grid_; }
    QMenu* gridMenu() const { return menu_; }

    // For tests: how long a run waits for the work table, and a step inside its transaction.
    void setLockTimeoutMs(int ms) { lockTimeoutMs_ = ms; }
    void setAfterFill(std::function<void()> hook) { afterFill_ = std::move(hook); }

private:
    void buildWidgets();
    void buildMenu();
    void print();
    SalesSummaryFilter filter() const;
    void guarded(const std::function<void()>& step);

    Context& ctx_;
    const SalesSummaryKind& kind_;
    Dataset* dataset_ = nullptr;
    int lockTimeoutMs_ = SalesSummaryRun::kDefaultLockTimeoutMs;
    std::function<void()> afterFill_;

    // Controls carry these names as object names (tests find them by name).
    QDateEdit* Date_From = nullptr;
    QDateEdit* Date_To = nullptr;
    QComboBox* Combo_Name = nullptr;  // product name, customer or salesman
    QComboBox* Combo_Code = nullptr;  // product code (product summary only)
    QPushButton* Btn_Analyse = nullptr;
    QPushButton* Btn_Print = nullptr;
    QPushButton* Btn_Export = nullptr;
    QPushButton* Btn_Close = nullptr;
    QTabWidget* PageControl1 = nullptr;
    DBGrid* grid_ = nullptr;
    QMenu* menu_ = nullptr;
};

class Frm_Saleanalyse : public SalesSummaryWindow {
    Q_OBJECT
public:
    explicit Frm_Saleanalyse(Context& ctx, QWidget* parent = nullptr)
        : SalesSummaryWindow(ctx, productSummaryKind(), parent) {}
};

class Frm_Count_cust : public SalesSummaryWindow {
    Q_OBJECT
public:
    explicit Frm_Count_cust(Context& ctx, QWidget* parent = nullptr)
        : SalesSummaryWindow(ctx, customerSummaryKind(), parent) {}
};

class Frm_Count_people : public SalesSummaryWindow {
    Q_OBJECT
public:
    explicit Frm_Count_people(Context& ctx, QWidget* parent = nullptr)
        : SalesSummaryWindow(ctx, salesmanSummaryKind(), parent) {}
};

}  // namespace qv
