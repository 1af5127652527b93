#pragma once
#include <QDialog>
#include <QVariant>
#include <functional>

#include "SaleBillSave.h"
#include "SaleBillStates.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QToolButton;
class QWidget;

namespace qv {

struct Context;
class DBGrid;
class Dataset;
class NullableDateEdit;
class RefillComboBox;
struct PickedProduct;

// The sales bill editor: one bill at a time out of the bill list Qry_Sale, its lines in the line list
// Qry_SaleDetail held in cached updates while the window is open (nothing of them reaches the database
// before "保存&S"). It starts new bills, edits, deletes, pages through and prints the bills of the
// list. The line amounts (CMoney) show while it is open.
class Frm_AddSale : public QDialog {
    Q_OBJECT
public:
    enum class Mode { New, Existing };
    using State = salestate::State;

    Frm_AddSale(Context& ctx, Mode mode, QWidget* parent = nullptr);
    ~Frm_AddSale() override;

    State state() const { return state_; }
    // The commands enabled now, as the tool bar shows them.
    salestate::Commands enabledCommands() const;

    // The tool bar's commands.
    void newBill();
    void editBill();
    void saveBill();
    void cancelBill();
    void deleteBill();
    void priorBill();
    void nextBill();
    void pickLines();
    void deleteLine();

    // A product chosen in the goods picker becomes a line of the bill; false when the operator declined
    // (the product is already stored on the bill and he did not want it twice).
    bool addLine(const PickedProduct& product);

    QString billCode() const;
    Dataset& lines() const;
    DBGrid* grid() const { return Grid_Sale; }
    QMenu* gridMenu() const { return gridMenu_; }

    // The line grid's columns as configured (both keys of the lines' column configuration).
    void applyLayout();

private:
    void buildToolBar(QWidget* host);
    QWidget* buildHeader();
    QWidget* buildFreeFields();
    void buildGrid();
    void loadFreeCaptions();
    void toggleFreeFields();

    void setState(State state);
    bool showsCurrentBill() const;
    // The current bill of the list into the header and grid (or nothing when the list is empty).
    void showCurrentBill();
    void fillHeader(const std::function<QVariant(const QString&)>& value);
    void clearHeader();
    SaleBillHeader header() const;
    void generateNumber();
    void showLines(const QString& billCode);
    void showNoLines();
    void setLinesEditable(bool on);
    void takeWorkbenchCustomer();
    bool guarded(const std::function<void()>& fn);

    Context& ctx_;
    State state_ = State::NewPrepared;
    enum class SaveMode { New, Existing } saveMode_ = SaveMode::New;
    QString custCode_;
    // The bill shown is the list's current row with this ID (null: a bill not in the list).
    QVariant shownId_;
    bool priorBlocked_ = false;
    bool nextBlocked_ = false;

    QToolButton* Btn_Add = nullptr;
    QToolButton* Btn_Edit = nullptr;
    QToolButton* Btn_Del = nullptr;
    QToolButton* Btn_Save = nullptr;
    QToolButton* Btn_Cancel = nullptr;
    QToolButton* Btn_AddLine = nullptr;
    QToolButton* Btn_DelLine = nullptr;
    QToolButton* Btn_Prior = nullptr;
    QToolButton* Btn_Next = nullptr;
    QToolButton* Btn_Print = nullptr;
    QToolButton* Btn_Setup = nullptr;
    QToolButton* Btn_Close = nullptr;

    QComboBox* Combo_Cust = nullptr;
    NullableDateEdit* Date_Sale = nullptr;
    QLineEdit* Edit_BillCode = nullptr;
    QLineEdit* Edit_OldBill = nullptr;
    RefillComboBox* Combo_People = nullptr;
    QLineEdit* Edit_Note = nullptr;
    QLineEdit* Edit_User = nullptr;
    QToolButton* Btn_Other = nullptr;
    QWidget* Panel_Other = nullptr;
    QLabel* freeLabels_[20] = {};
    QLineEdit* freeEdits_[20] = {};
    DBGrid* Grid_Sale = nullptr;
    QMenu* gridMenu_ = nullptr;
};

}  // namespace qv
