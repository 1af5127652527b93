#pragma once
#include <QDialog>
#include <QString>
#include <functional>

class QLabel;
class QPushButton;

namespace qv {

struct Context;
class Database;
class Dataset;
class DBGrid;

// The two duplicate finders: customers that share a company name ("Frm_Repeat") and contacts that share
// a name and a company ("Frm_Repeat1"). Each lists every member of every duplicate group, groups together,
// and deletes the chosen row after the ownership check and the question of the ordinary delete.
struct RepeatKind {
    enum class Of { Customers, Contacts };
    Of of;
    const char* objectName;
    const char* caption;
    const char* hint;
    const char* layoutKey;  // the column configuration rows of the grid (applied and saved)
    const char* keyField;
    const char* table;

    static const RepeatKind& customers();
    static const RepeatKind& contacts();

    // The finder's statement. Customers: every customer whose company name occurs more than once.
    // Contacts: every contact whose name and company, as a pair, occur more than once (a joined text
    // would make "张三"+"ABC" equal "张"+"三ABC"); the joined text is only the display column cc. Texts
    // compare without case, as everywhere; a missing name or company is never a duplicate.
    QString statement(const Database& db) const;
};

class Frm_Repeat : public QDialog {
    Q_OBJECT
public:
    Frm_Repeat(Context& ctx, const RepeatKind& kind, QWidget* parent = nullptr);
    ~Frm_Repeat() override;

    const RepeatKind& kind() const { return kind_; }
    // "查找重复": lists the duplicates, lays out the grid and shows the count.
    void find();
    // "删除": deletes the current row of the list, after the ownership check and the question.
    void deleteCurrent();
    // Whether a customer or contact was deleted here, so that the workbench reads its list again.
    bool deletedAny() const { return deletedAny_; }

protected:
    void done(int result) override;

private:
    void deleteCustomer();
    void deleteContact();
    bool guarded(const std::function<void()>& fn);

    Context& ctx_;
    const RepeatKind& kind_;
    Dataset* ds_ = nullptr;
    bool searched_ = false;
    bool deletedAny_ = false;

    QLabel* Label1 = nullptr;
    QPushButton* Btn_Find = nullptr;
    QPushButton* Btn_Del = nullptr;
    DBGrid* Grid_Repeat = nullptr;
    QLabel* StatusBar1 = nullptr;
};

}  // namespace qv
