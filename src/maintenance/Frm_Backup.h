#pragma once
#include <QDialog>
#include <QString>

class QComboBox;
class QFileSystemModel;
class QLineEdit;
class QListView;
class QPushButton;
class QTreeView;

namespace qv {

struct Context;

// The database backup dialog: a file name proposed from the database's name and today's date, a
// folder chosen in a tree of the workstation's folders (starting at Config.ini's config/DirectoryList,
// else the program's Backup folder) with the files of that folder beside it. The backup is written on
// this workstation, whichever server holds the database.
class Frm_Backup : public QDialog {
    Q_OBJECT
public:
    explicit Frm_Backup(Context& ctx, QWidget* parent = nullptr);

    // "{db}-{yyyy-mm-dd}.bak": the database of Config.ini (its file name, for a SQLite path) and the day.
    static QString proposedFileName(const QString& database, const QDate& day);

    // The folder the backup is written to.
    QString folder() const { return folder_; }
    void setFolder(const QString& folder);

private:
    void backUp();
    void driveChosen(int index);

    Context& ctx_;
    QString folder_;
    QLineEdit* Edit_FileName = nullptr;
    QComboBox* DriveComboBox1 = nullptr;
    QTreeView* DirectoryListBox1 = nullptr;
    QListView* FileListBox1 = nullptr;
    QFileSystemModel* dirs_ = nullptr;
    QFileSystemModel* files_ = nullptr;
    QPushButton* Btn_Backup = nullptr;
    QPushButton* Btn_Quit = nullptr;
};

}  // namespace qv
