#pragma once
#include <QDialog>

#include "ImportMapping.h"
#include "SheetReader.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace qv {

struct Context;
class DBGrid;

// "字段映射": the mapping of a workbook's columns to the customer or product columns, corrected by the
// operator in a grid (the sheet's headers offered in a pick list), and the import itself with its
// progress. One import per dialog.
class Frm_Import : public QDialog {
    Q_OBJECT
public:
    // `sheet` is the workbook's used range, its first row the headers; it must outlive the dialog.
    Frm_Import(Context& ctx, import::Kind kind, const SheetTable& sheet, QWidget* parent = nullptr);
    ~Frm_Import() override;

    DBGrid* grid() const { return grid_; }
    bool isRunning() const { return running_; }

    // "开始(&S)".
    void start();
    // Closing does nothing while the import runs.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    Context& ctx_;
    import::Kind kind_;
    const SheetTable& sheet_;
    DBGrid* grid_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QPushButton* start_ = nullptr;
    bool running_ = false;

    bool savePendingEdit();
};

}  // namespace qv
