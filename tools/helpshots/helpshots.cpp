// Takes the pictures of the help manual: builds a SQLite database with demo data in a temporary
// program folder, opens the main window on it and runs every command of its menus and tool bar; each
// window that opens (a work-area window or a dialog) is saved as <objectName>.png, at most 900 pixels
// wide, and closed again. The main window itself is saved as Frm_Main.png.
//
//   QT_QPA_PLATFORM=offscreen build/helpshots [OUTPUT_FOLDER]      (default: resources/Help/img)
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPixmap>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdio>

#include "Clock.h"
#include "CommandWiring.h"
#include "Context.h"
#include "DatabaseInit.h"
#include "DemoData.h"
#include "Frm_Data.h"
#include "Frm_Main.h"
#include "LoginState.h"
#include "Prompter.h"
#include "ReportWiring.h"
#include "Shell.h"

using namespace qv;

namespace {

// Pictures wider than this are scaled down to it with their proportions kept, so the 1200×760 main
// window is saved at 900×570.
constexpr int kMaxWidth = 900;

// Answers every message with the button that changes nothing and every file dialog with `sheet`
// (the import commands) or nothing.
class QuietPrompter : public Prompter {
public:
    // The path every open-file request returns; main sets it to the one-row CSV written into the
    // temporary folder, so the import commands have a sheet to read.
    QString sheet;
    QMessageBox::StandardButton message(const QString&, const QString&, QMessageBox::Icon,
                                        QMessageBox::StandardButtons buttons, QWidget*) override {
        // Takes the first of No, Cancel, Ok that the message offers, in that order: Yes|No gives
        // No, Ok|Cancel gives Cancel, Ok alone gives Ok; a message offering none of them gets
        // NoButton.
        for (auto b : {QMessageBox::No, QMessageBox::Cancel, QMessageBox::Ok})
            if (buttons & b) return b;
        return QMessageBox::NoButton;
    }
    // Both save overloads and the folder request return an empty name, so commands that write
    // files get no target.
    QString saveFileName(const QString&, const QString&, const QString&, QWidget*) override { return {}; }
    QString saveFileName(const QString&, const QString&, const QString&, QWidget*, QString*) override {
        return {};
    }
    QString openFileName(const QString&, const QString&, const QString&, QWidget*) override { return sheet; }
    QString directory(const QString&, const QString&, QWidget*) override { return {}; }
};

// Reports success for opening a document or starting a program without doing either, so such
// commands carry on as if the call had worked.
class NoShell : public Shell {
public:
    bool open(const QString&) override { return true; }
    bool start(const QString&, const QStringList&) override { return true; }
};

class Shots {
public:
    explicit Shots(QString out) : out_(std::move(out)) {}

    void save(QWidget& w, const QString& name) {
        // A name is taken only once: later windows with the same objectName, and windows without
        // one, are not pictured. The name is recorded before the save, so a failed save is not
        // tried again either.
        if (name.isEmpty() || done_.contains(name)) return;
        done_ << name;
        // Lets pending layout and paint events run before the grab.
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
        QImage img = w.grab().toImage();
        if (img.width() > kMaxWidth) img = img.scaledToWidth(kMaxWidth, Qt::SmoothTransformation);
        img = img.convertToFormat(QImage::Format_RGB888);  // no alpha: smaller files
        const QString file = QDir(out_).filePath(name + QStringLiteral(".png"));
        // A failed save goes to stderr; each saved file's path is printed on stdout.
        if (!img.save(file, "PNG", 9))
            std::fprintf(stderr, "cannot save %s\n", qPrintable(file));
        else
            std::printf("%s\n", qPrintable(file));
    }
    const QSet<QString>& done() const { return done_; }

private:
    QString out_;
    QSet<QString> done_;
};

// Copies only the files directly in the folder, not its subfolders; the copy results are not
// checked.
void copyFolder(const QString& from, const QString& to) {
    QDir().mkpath(to);
    for (const QFileInfo& f : QDir(from).entryInfoList(QDir::Files))
        QFile::copy(f.filePath(), QDir(to).filePath(f.fileName()));
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Keeps the closing of each pictured window from ending the application.
    QApplication::setQuitOnLastWindowClosed(false);
    const QString source = QStringLiteral(QV_SOURCE_DIR);
    const QString out =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : source + QStringLiteral("/resources/Help/img");
    QDir().mkpath(out);

    // The temporary folder serves as the program folder; it receives the images, the report files
    // and a Config.ini naming the SQLite file that `settings` also names.
    QTemporaryDir home;
    for (const char* sub : {"IMG", "Reports"})
        copyFolder(source + QStringLiteral("/resources/") + QLatin1String(sub),
                   QDir(home.path()).filePath(QLatin1String(sub)));
    {
        QFile ini(QDir(home.path()).filePath(QStringLiteral("Config.ini")));
        if (!ini.open(QIODevice::WriteOnly)) return 1;
        ini.write("[DBConn]\nDriver=sqlite\nDatabase=quorvan.db\n");
    }
    ConnectionSettings settings;
    settings.database = QStringLiteral("quorvan.db");
    settings.baseDir = home.path();
    try {
        admin::initDatabase(settings, true);
    } catch (const admin::AdminError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }

    Frm_Data data(home.path());
    QString error;
    if (!data.connectWith(settings, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    admin::DemoOptions demo;
    demo.customers = 40;
    admin::generateDemo(data.db(), demo);

    const QString sheet = QDir(home.path()).filePath(QStringLiteral("客户.csv"));
    {
        QFile f(sheet);
        if (!f.open(QIODevice::WriteOnly)) return 1;
        f.write("编号,公司名称,联系人,电话,地址\nK900,星河贸易有限公司,王明,010-61234567,北京市朝阳区\n");
    }

    Shots shots(out);
    QuietPrompter prompter;
    prompter.sheet = sheet;
    NoShell shell;
    Clock clock;
    LoginState login;
    // Dialogs are not run modally. Each one is shown, pictured under its objectName, hidden, and
    // reported as Rejected, so the command that opened it goes on as if it had been cancelled.
    Context ctx(data, prompter, shell, clock, home.path(), [&shots](QDialog& d) {
        d.show();
        shots.save(d, d.objectName());
        d.hide();
        return int(QDialog::Rejected);
    });
    ctx.login = &login;
    loadDataModuleReports(ctx);

    Frm_Main main(ctx);
    installCommands(ctx, main);
    // A fixed normal size keeps the main picture the same from run to run.
    main.setWindowState(Qt::WindowNoState);
    main.resize(1200, 760);
    LoginState::Rights rights;
    rights.fill(true);
    login.set(QStringLiteral("Admin"), 0, rights);
    // The reminder timer is stopped once before the window is shown and again after it is exposed,
    // so it is not running while the commands are triggered.
    main.reminderTimer()->stop();
    main.show();
    if (!QTest::qWaitForWindowExposed(&main)) return 1;
    main.reminderTimer()->stop();
    main.runCommand(Frm_Main::kWorkbench);
    if (QMdiSubWindow* sub = main.mdiArea()->currentSubWindow()) sub->showMaximized();
    shots.save(main, QStringLiteral("Frm_Main"));
    Frm_Data& d = data;
    // Fills these three queries with every row of their update tables before any command opens a
    // window that shows them.
    for (Dataset* ds : {d.Qry_Products, d.Qry_PeopleData, d.Qry_PeopleTC})
        d.OpenQuery(*ds, QStringLiteral("select * from %1").arg(ds->updateTable()));

    // Commands run in name order. Exit is never triggered, and Relogin is moved to the very end.
    QStringList names = main.actionNames();
    names.sort();
    for (const char* skip : {"Menu_Relogin", "Menu_Exit"}) names.removeAll(QString::fromLatin1(skip));
    names << QStringLiteral("Menu_Relogin");
    for (const QString& name : names) {
        QAction* a = main.action(name);
        // Actions that only open a submenu are skipped.
        if (a->menu()) continue;
        a->trigger();
        for (QMdiSubWindow* sub : main.mdiArea()->subWindowList()) {
            QWidget* w = sub->widget();
            if (!w || shots.done().contains(w->objectName())) continue;
            sub->showNormal();
            // The size hint is raised to at least 760×480 and capped at 1180×700. A hint of
            // 400×900, for example, gives 760×700.
            sub->resize(sub->widget()->sizeHint().expandedTo(QSize(760, 480)).boundedTo(QSize(1180, 700)));
            shots.save(*sub, w->objectName());
            // Frm_Custom stays open; the done_ check keeps it from being pictured again.
            if (w->objectName() != QLatin1String("Frm_Custom")) sub->close();
        }
        for (QWidget* w : QApplication::topLevelWidgets()) {
            // Dialogs shown through the context are already hidden here. Only other visible
            // top-level windows that are not menus or popups are pictured and then closed.
            if (w == &main || !w->isVisible() || qobject_cast<QMenu*>(w) || (w->windowFlags() & Qt::Popup))
                continue;
            shots.save(*w, w->objectName());
            w->close();
        }
    }
    // The count includes names whose save failed.
    std::printf("%lld pictures\n", qlonglong(shots.done().size()));
    return 0;
}
