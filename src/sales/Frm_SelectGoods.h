#pragma once
#include <QDialog>
#include <QSet>
#include <QVariant>
#include <functional>
#include <optional>

#include "ProductFilter.h"

class QLineEdit;
class QMenu;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace qv {

struct Context;
class DBGrid;
class Dataset;

// A product as the picker hands it on: what a bill line copies from it.
struct PickedProduct {
    qint64 id = 0;
    QString code;
    QString name;
    QString specific;
    QString unit;
    QVariant salePrice;
};

// The goods picker "请选择商品": a product list of its own (searched as the operator types, or
// filtered by the category tree) beside the product category tree. In bill mode every product chosen
// is handed to the bill editor and, once taken, leaves the picker's list (only the list: the catalogue
// is never touched), the picker staying open for the next one. In chooser mode choosing a product
// closes the picker with its code.
class Frm_SelectGoods : public QDialog {
    Q_OBJECT
public:
    enum class Mode { Bill, Chooser };
    // Gets the chosen product; true when it was taken (it then leaves the list).
    using PickHandler = std::function<bool(const PickedProduct&)>;

    Frm_SelectGoods(Context& ctx, Mode mode, QWidget* parent = nullptr);
    ~Frm_SelectGoods() override;

    void setPickHandler(PickHandler handler) { pick_ = std::move(handler); }

    // The tree and every product; called once before the picker is shown.
    void load();
    // "选择(&S)" or a double click: the product under the cursor.
    void choose();
    // The boxes' texts filter the list (every released key).
    void search();
    // A double click on a node of the category tree.
    void categoryChosen(QTreeWidgetItem* item);
    // "刷新(&R)": every product again.
    void refresh();

    // Chooser mode: the code of the product chosen, nothing when the picker was closed without one.
    std::optional<QString> chosenCode() const { return chosen_; }
    Dataset& list() const { return *list_; }
    QMenu* treeMenu() const { return treeMenu_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showList(const productfilter::Statement& s, bool layout);
    void reloadTree();
    void addProduct();
    bool guarded(const std::function<void()>& fn);

    Context& ctx_;
    Mode mode_;
    PickHandler pick_;
    Dataset* list_ = nullptr;
    QSet<qint64> hidden_;
    // The statement of the list shown, built again with the products taken off since.
    std::function<productfilter::Statement()> statement_;
    std::optional<QString> chosen_;

    QLineEdit* Edit_Code = nullptr;
    QLineEdit* Edit_Name = nullptr;
    QLineEdit* Edit_Specific = nullptr;
    QPushButton* Btn_Select = nullptr;
    QPushButton* Btn_Close = nullptr;
    QPushButton* Btn_AddProduct = nullptr;
    QPushButton* Btn_Refresh = nullptr;
    QTreeWidget* TreeView1 = nullptr;
    DBGrid* Grid_Products = nullptr;
    QMenu* treeMenu_ = nullptr;
};

}  // namespace qv
