#pragma once
#include <QDialog>
#include <QString>
#include <functional>

class QAction;
class QMenu;
class QToolBar;
class QToolButton;
class QVBoxLayout;

namespace qv {

struct Context;
class Dataset;
class DBGrid;
class Frm_Data;

// What one of the two salesman list windows shows.
struct SalesmenListKind {
    const char* objectName;         // "Frm_PeopleData"
    const char* title;              // window title, also the printed title
    const char* heading = nullptr;  // large text above the buttons, when there is one
    const char* add;                // the main window's actions of the three buttons
    const char* edit;
    const char* del;
    const char* gridName;  // "Grid_People"
    const char* gridKey;   // column configuration
    const char* printTitle;
    Dataset* const Frm_Data::*dataset;
};

// The common frame of the salesman list and the commission list: modal, over a shared dataset of the
// data module. Add, edit and delete are the main window's actions themselves (their rights and states
// follow them); "Excel" exports and "打印&P" prints the grid. The grid is read-only, sorted by its
// titles, several rows selectable; its pop-up menu holds the three actions, "设置列显示" and "保存列属性".
class SalesmenListWindow : public QDialog {
    Q_OBJECT
public:
    SalesmenListWindow(Context& ctx, const SalesmenListKind& kind, QWidget* parent = nullptr);
    ~SalesmenListWindow() override;

    DBGrid* grid() const { return grid_; }
    Dataset& dataset() const;
    QMenu* gridMenu() const { return gridMenu_; }

    // Configures the grid's columns for the window's key.
    void applyLayout();

protected:
    Context& ctx_;
    // The window's layout: the heading (when there is one), the button bar, the grid.
    QVBoxLayout* layout_ = nullptr;
    QAction* mainAction(const char* name) const;
    bool guarded(const std::function<void()>& fn);

private:
    QToolButton* commandButton(const char* action);
    QToolButton* ownButton(const char* name, const QString& caption);
    void exportGrid();
    void printGrid();

    const SalesmenListKind& kind_;
    QToolBar* bar_ = nullptr;
    DBGrid* grid_ = nullptr;
    QMenu* gridMenu_ = nullptr;
};

}  // namespace qv
