#pragma once
#include <QDialog>
#include <QVariant>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace qv {

struct Context;
class Dataset;
class DBNavigator;
class NullableDateEdit;
class RefillComboBox;

// The salesman editor: adds salesmen one after another (add mode; the dialog stays open for the next
// one) or changes the salesmen of the shared list Qry_PeopleData (edit mode, with a record navigator;
// the dialog stays open after saving too). On opening it reads the list again and returns to the
// salesman that was selected.
class Frm_AddPeople : public QDialog {
    Q_OBJECT
public:
    enum class Mode { Add, Edit };

    Frm_AddPeople(Context& ctx, Mode mode, QWidget* parent = nullptr);
    ~Frm_AddPeople() override;

    Mode mode() const { return mode_; }

    static inline const QString kNameEmpty = QStringLiteral("业务员姓名不能为空!");
    static inline const QString kNameTaken = QStringLiteral("业务员姓名有重复，请您换一个业务员姓名!");
    static inline const QString kSaveFailed = QStringLiteral("保存数据失败!");

private:
    QWidget* buildInfoBox();
    void reloadList();
    void clearEntries();
    void loadCurrent();
    void save();
    void saveNew();
    void saveChanges();
    void writeRow(Dataset& people) const;
    void refuse(const QString& text, QWidget* focus);

    Context& ctx_;
    Mode mode_;
    QVariant loadedId_;

    QComboBox* Combo_People = nullptr;
    QToolButton* Btn_Staff = nullptr;
    QComboBox* Combo_Sex = nullptr;
    QLineEdit* Edit_Tel = nullptr;
    NullableDateEdit* Date_Birthday = nullptr;
    QLineEdit* Edit_IDCard = nullptr;
    RefillComboBox* Combo_Branch = nullptr;
    QToolButton* Btn_Department = nullptr;
    QLineEdit* Edit_Email = nullptr;
    QLineEdit* Edit_Learn = nullptr;
    QLineEdit* Edit_Polity = nullptr;
    QPlainTextEdit* Memo_Address = nullptr;
    DBNavigator* DBNavigator1 = nullptr;
    QPushButton* Btn_OK = nullptr;
    QPushButton* Btn_Close = nullptr;
};

}  // namespace qv
