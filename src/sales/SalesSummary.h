#pragma once
#include <QDate>
#include <QString>
#include <functional>

#include "Database.h"

namespace qv {

class Dataset;

// What sets the three sales summaries apart: the work table they fill, the column they group the sold
// lines by, what they show and how the window looks.
struct SalesSummaryKind {
    const char* className;     // the window's class and object name
    const char* title;         // window title
    const char* groupCaption;  // caption of the filter group box
    const char* tabCaption;    // caption of the one tab page
    const char* gridKey;       // column configuration of the grid
    const char* table;         // the work table, shared by all workstations
    const char* groupColumn;   // column of S_saleDetail (and of the work table) the lines are grouped by
    const char* shownFrom;     // table or view the result is read from
    bool sumsPrice;            // the work table also holds the summed unit prices
    bool fullMenu;             // the grid menu has "设置列显示" and "刷新" besides "保存列属性"
};

const SalesSummaryKind& productSummaryKind();   // by product code
const SalesSummaryKind& customerSummaryKind();  // by customer company
const SalesSummaryKind& salesmanSummaryKind();  // by salesman

// The narrowing of the shown rows. The product summary matches name and code as parts (the operator's
// % and _ stay wildcards); the other two match the name exactly, a name of blanks counting as none.
struct SalesSummaryFilter {
    QString name;
    QString code;  // product summary only
};

// The statement that shows a summary's rows for a filter, in the order of the group column.
struct SalesSummaryQuery {
    QString sql;
    Params params;
};
SalesSummaryQuery salesSummaryQuery(const SalesSummaryKind& kind, const SalesSummaryFilter& filter,
                                    bool sqlite);

// One run of a sales summary: empties its work table, fills it with the sold lines of the period
// grouped by the kind's column, and reads the rows to show. All of it happens in one transaction that
// holds the work table for the whole run, and every row is read before it ends, so that a run of another
// workstation at the same moment neither mixes its period into this one nor empties it under it: the
// other run waits for this one. On PostgreSQL the table is locked in EXCLUSIVE mode (plain reads pass,
// a second run waits); on SQLite the run is an immediate write transaction. A run that cannot get the
// table within the lock timeout gives up with a DbError and changes nothing.
class SalesSummaryRun {
public:
    static constexpr int kDefaultLockTimeoutMs = 30000;

    SalesSummaryRun(Database& db, const SalesSummaryKind& kind) : db_(db), kind_(kind) {}

    void setLockTimeoutMs(int ms) { lockTimeoutMs_ = ms; }
    // Called inside the transaction right after the work table was filled (tests pause a run here).
    void setAfterFill(std::function<void()> hook) { afterFill_ = std::move(hook); }
    // For tests only: leaves out the table lock, to show what a run without it does.
    void setWithoutLockForTest(bool on) { withoutLock_ = on; }

    // Runs the summary over the whole days from `from` to `to` and opens `result` on the rows the
    // filter shows, every row read. Throws DbError; `result` is then closed and the table unchanged.
    void run(QDate from, QDate to, const SalesSummaryFilter& filter, Dataset& result);

    // The text shown when another workstation held the table past the lock timeout.
    static QString busyMessage();

private:
    void lockTable();

    Database& db_;
    const SalesSummaryKind& kind_;
    int lockTimeoutMs_ = kDefaultLockTimeoutMs;
    std::function<void()> afterFill_;
    bool withoutLock_ = false;
};

}  // namespace qv
