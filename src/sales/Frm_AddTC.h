#pragma once
#include <QDialog>
#include <QVariant>

class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace qv {

struct Context;
class Dataset;
class NullableDateEdit;
class SalesmenChooser;

// The commission editor: one salesman's rate for one product, added to or changed in the shared list
// Qry_PeopleTC. The salesman and the product are chosen in choosers under their boxes; the rate is
// typed or stepped (1 to 200) and must be a number. The dialog closes after every save.
class Frm_AddTC : public QDialog {
    Q_OBJECT
public:
    enum class Mode { Add, Edit };

    Frm_AddTC(Context& ctx, Mode mode, QWidget* parent = nullptr);
    ~Frm_AddTC() override;

    Mode mode() const { return mode_; }

    static inline const QString kNameEmpty = QStringLiteral("员工姓名不能为空!");
    static inline const QString kGoodsEmpty = QStringLiteral("商品名称不能为空!");
    static inline const QString kRateNotNumber = QStringLiteral("提成比例必须是数字!");
    static inline const QString kDuplicate =
        QStringLiteral("您所添加的商品名称提成有重复，请您换一个商品名称!");
    static inline const QString kSaveFailed = QStringLiteral("保存数据失败!");
    static inline const QString kSalesCommission = QStringLiteral("销售额提成");

private:
    QWidget* buildInfoBox();
    void clearEntries();
    void loadCurrent();
    void stepRate(int delta);
    void showChooser(SalesmenChooser* chooser);
    void save();
    bool checkEntries();
    void saveNew();
    void saveChanges();
    void writeRow(Dataset& rates) const;
    void refuse(const QString& text, QWidget* focus);

    Context& ctx_;
    Mode mode_;
    QVariant loadedId_;

    QLineEdit* Edit_People = nullptr;
    QToolButton* Btn_People = nullptr;
    QLineEdit* Edit_Goods = nullptr;
    QToolButton* Btn_Goods = nullptr;
    QRadioButton* Radio_Sale = nullptr;
    QLineEdit* Edit_TC = nullptr;
    QToolButton* Btn_Up = nullptr;
    QToolButton* Btn_Down = nullptr;
    NullableDateEdit* Date_TC = nullptr;
    SalesmenChooser* Panel_People = nullptr;
    SalesmenChooser* Panel_Goods = nullptr;
    QPushButton* Btn_OK = nullptr;
    QPushButton* Btn_Close = nullptr;
    // Filled when a save reached the database; the caller's list shows it.
    QString productCode_;
    QString branch_;
};

}  // namespace qv
