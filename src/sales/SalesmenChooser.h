#pragma once
#include <QWidget>
#include <functional>

#include "Salesmen.h"

class QLabel;
class QLineEdit;

namespace qv {

struct Context;
class Dataset;
class DBGrid;

// A chooser that the commission editor shows under one of its boxes: a grid of its own over the rows
// to choose from, configured under its grid key, and a search box below it that narrows the rows as
// the operator types. A double-click on a row hands that row's value of the result column back and
// hides the chooser.
class SalesmenChooser : public QWidget {
    Q_OBJECT
public:
    struct Kind {
        const char* objectName;    // "Panel_People"
        const char* gridName;      // "Grid_People"
        const char* gridKey;       // "TC1"
        const char* searchName;    // "Edit_PeopleSearch"
        const char* caption;       // the search box's caption
        const char* resultColumn;  // "people"
        salesmen::Statement (*statement)(const QString& text);
    };

    SalesmenChooser(Context& ctx, const Kind& kind, QWidget* parent = nullptr);
    ~SalesmenChooser() override;

    // Empties the search box, reads every row and shows the chooser.
    void open();
    // Reads the rows the search text selects (all of them for an empty text).
    void search(const QString& text);
    // The row's value is chosen: chosen() and the chooser hides.
    void choose(int row);

    DBGrid* grid() const { return grid_; }
    Dataset& dataset() const { return *dataset_; }

signals:
    void chosen(const QString& value);

private:
    Context& ctx_;
    const Kind& kind_;
    Dataset* dataset_ = nullptr;
    DBGrid* grid_ = nullptr;
    QLineEdit* search_ = nullptr;
};

}  // namespace qv
