/*
 * Builds the backup dialog and writes a backup of the program's database into a chosen folder. The
 * constructor lays out a file-name box, a drive list, a folder tree and a file list. The tree and
 * the file list each have a QFileSystemModel of their own. It then restores the starting drive and
 * folder from the ini file's config section and proposes a file name from DBConn/Database and
 * today's date. setFolder is the one place that moves the folder: it records folder_, selects that
 * folder in the tree and roots the file list there. Choosing a drive, clicking the tree and
 * finishing a backup all go through setFolder. backUp joins folder_ with the typed name and passes
 * that path to a DatabaseBackup built from the open database's settings.
 */
#include "Frm_Backup.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "Clock.h"
#include "Context.h"
#include "DatabaseBackup.h"
#include "Frm_Data.h"
#include "Prompter.h"
#include "WidgetStep.h"

namespace qv {

namespace {
// The ini section that holds the remembered drive index and folder.
const QString kConfig = QStringLiteral("config");
}

Frm_Backup::Frm_Backup(Context& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("Frm_Backup"));
    setWindowTitle(QStringLiteral("数据库备份"));

    auto* group = new QGroupBox(this);
    Edit_FileName = new QLineEdit(group);
    Edit_FileName->setObjectName(QStringLiteral("Edit_FileName"));
    auto* nameRow = new QHBoxLayout(group);
    nameRow->addWidget(new QLabel(QStringLiteral("备份数据库的文件名："), group));
    nameRow->addWidget(Edit_FileName, 1);

    DriveComboBox1 = new QComboBox(this);
    DriveComboBox1->setObjectName(QStringLiteral("DriveComboBox1"));
    for (const QFileInfo& d : QDir::drives())
        DriveComboBox1->addItem(QDir::toNativeSeparators(d.absoluteFilePath()));

    dirs_ = new QFileSystemModel(this);
    // The tree model lists directories only and leaves out "." and "..". The file list uses a
    // second model that shows files alone.
    dirs_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    DirectoryListBox1 = new QTreeView(this);
    DirectoryListBox1->setObjectName(QStringLiteral("DirectoryListBox1"));
    DirectoryListBox1->setModel(dirs_);
    // Only column 0, the name, stays visible, so the tree reads as a plain list of folders.
    for (int c = 1; c < dirs_->columnCount(); ++c) DirectoryListBox1->hideColumn(c);
    DirectoryListBox1->header()->hide();

    files_ = new QFileSystemModel(this);
    files_->setFilter(QDir::Files);
    FileListBox1 = new QListView(this);
    FileListBox1->setObjectName(QStringLiteral("FileListBox1"));
    FileListBox1->setModel(files_);

    Btn_Backup = new QPushButton(QStringLiteral("备份(&B)"), this);
    Btn_Backup->setObjectName(QStringLiteral("Btn_Backup"));
    Btn_Quit = new QPushButton(QStringLiteral("退出(&Q)"), this);
    Btn_Quit->setObjectName(QStringLiteral("Btn_Quit"));

    auto* left = new QVBoxLayout;
    left->addWidget(DriveComboBox1);
    left->addWidget(DirectoryListBox1, 1);
    auto* lists = new QHBoxLayout;
    lists->addLayout(left, 1);
    lists->addWidget(FileListBox1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Btn_Backup);
    buttons->addWidget(Btn_Quit);
    auto* main = new QVBoxLayout(this);
    main->addWidget(group);
    main->addLayout(lists, 1);
    main->addLayout(buttons);
    resize(560, 380);

    connect(Btn_Backup, &QPushButton::clicked, this, &Frm_Backup::backUp);
    connect(Btn_Quit, &QPushButton::clicked, this, &QDialog::reject);
    // activated fires only on the operator's own choice, not on setCurrentIndex. Restoring the
    // saved drive below therefore does not move the folder; the folder comes from DirectoryList or
    // the Backup path instead.
    connect(DriveComboBox1, &QComboBox::activated, this, &Frm_Backup::driveChosen);
    connect(DirectoryListBox1, &QTreeView::clicked, this,
            [this](const QModelIndex& index) { setFolder(dirs_->filePath(index)); });

    // The drive and folder shown first come from Config.ini; the program's Backup folder otherwise.
    IniFile& ini = ctx_.data.ini();
    // The default of -1 and the range check skip the restore when the key is absent or names a
    // drive no longer present. For example, a stored 3 with only two drives listed is ignored.
    const int drive = ini.readInt(kConfig, QStringLiteral("drive"), -1);
    if (drive >= 0 && drive < DriveComboBox1->count()) DriveComboBox1->setCurrentIndex(drive);
    const QString listed = ini.readString(kConfig, QStringLiteral("DirectoryList")).trimmed();
    QString start = ctx_.path(QStringLiteral("Backup"));
    if (!listed.isEmpty() && QFileInfo(listed).isDir()) start = listed;
    // Creates the default Backup folder when it is missing, so the tree and the file list always
    // have a real folder to show.
    QDir().mkpath(start);
    setFolder(start);

    Edit_FileName->setText(proposedFileName(
        ini.readString(QStringLiteral("DBConn"), QStringLiteral("Database")), ctx_.clock.today()));
}

QString Frm_Backup::proposedFileName(const QString& database, const QDate& day) {
    // A SQLite database is named by a path; its file name stands for it, so the proposal is a name.
    QString db = database.trimmed();
    // Keeps only the part after the last separator when there is one. "D:/data/qv.db" gives
    // "qv.db". A server database name such as "qv" has an empty-free file name and stays as it is.
    // A string ending in a separator has an empty file name, so it is kept whole.
    db = QFileInfo(db).fileName().isEmpty() ? db : QFileInfo(db).fileName();
    return db + QLatin1Char('-') + day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".bak");
}

void Frm_Backup::setFolder(const QString& folder) {
    folder_ = QDir(folder).absolutePath();
    // Roots the folder model at the file system root, so the index looked up next can reach a
    // folder on any drive.
    dirs_->setRootPath(QDir::rootPath());
    const QModelIndex index = dirs_->index(folder_);
    DirectoryListBox1->setCurrentIndex(index);
    DirectoryListBox1->scrollTo(index);
    // setRootPath returns the index of the folder in files_. That index becomes the list's root,
    // so the list shows only that folder's files.
    FileListBox1->setRootIndex(files_->setRootPath(folder_));
}

void Frm_Backup::driveChosen(int index) {
    // The combo holds native text such as "C:\". It is turned back into "C:/" for QDir. An index
    // of -1 means nothing was chosen.
    if (index >= 0) setFolder(QDir::fromNativeSeparators(DriveComboBox1->itemText(index)));
}

void Frm_Backup::backUp() {
    const QString name = Edit_FileName->text().trimmed();
    // An empty or all-blank name is refused, and focus goes back to the box for a new entry.
    if (name.isEmpty()) {
        ctx_.prompter.message(QStringLiteral("文件名不得为空！"), QStringLiteral("错误"),
                              QMessageBox::Information, QMessageBox::Ok, this);
        Edit_FileName->setFocus();
        return;
    }
    // The button stays disabled for the length of the write and is enabled again at the end,
    // whatever the outcome.
    Btn_Backup->setEnabled(false);
    // QDir::filePath joins a relative name under folder_, so a name holding subfolders lands below
    // it. An absolute name replaces the folder altogether.
    const QString path = QDir(folder_).filePath(name);
    bool ok = false;
    {
        // The inner scope ends the wait cursor before either message box appears.
        WaitCursor wait;
        try {
            // On a connection of its own: the program's connection may still be reading a list.
            backup::DatabaseBackup(ctx_.data.db().settings()).write(path);
            ok = true;
        } catch (const DbError& e) {
            // The reason only goes to the log; the operator sees a plain failure message.
            qWarning("backup to %s failed: %s", qPrintable(path), qPrintable(e.text()));
        }
    }
    if (ok)
        ctx_.prompter.message(QStringLiteral("数据库备份成功！文件备份在") + QDir::toNativeSeparators(path),
                              QStringLiteral("成功"), QMessageBox::Information, QMessageBox::Ok, this);
    else
        ctx_.prompter.message(QStringLiteral("备份失败！"), QStringLiteral("错误"), QMessageBox::Warning,
                              QMessageBox::Ok, this);
    // Roots both views at the same folder again after the write, so the file list is refreshed.
    setFolder(folder_);
    Btn_Backup->setEnabled(true);
}

}  // namespace qv
