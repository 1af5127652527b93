#pragma once
#include <QDialog>
#include <QString>
#include <functional>

class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace qv {

struct Context;
struct AddressExportKind;

// The dialog of one address export: the file name (today's date proposed), the range of customer
// records (the customer list as the workbench shows it: its one option), a progress bar, "开始(&S)" and
// "退出(&E)". Starting writes Export/{name}.txt and opens it with the desktop's program for text files.
class AddressExportDialog : public QDialog {
    Q_OBJECT
public:
    AddressExportDialog(Context& ctx, const AddressExportKind& kind, QWidget* parent = nullptr);
    ~AddressExportDialog() override;

    const AddressExportKind& kind() const { return kind_; }
    // "开始(&S)": writes the file and opens it; refuses an empty name.
    void start();
    // The file the last start wrote.
    const QString& writtenFile() const { return written_; }

private:
    bool guarded(const std::function<void()>& fn);

    Context& ctx_;
    const AddressExportKind& kind_;
    QString written_;

    QLabel* Label1 = nullptr;
    QLineEdit* Edit_FileName = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QRadioButton* RB_All = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QPushButton* Btn_Start = nullptr;
    QPushButton* Btn_Exit = nullptr;
};

}  // namespace qv
