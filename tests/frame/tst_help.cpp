// The help manual: every window the command map opens has its page in Help/, every picture and page
// the manual refers to exists, and F1 opens the page of the window the operator works in.
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>
#include <memory>

#include "CommandWiring.h"
#include "DemoData.h"
#include "Frm_Data.h"
#include "Frm_Main.h"
#include "ReportWiring.h"
#include "TestDb.h"
#include "Workstation.h"

using namespace qv;
using test::Workstation;

namespace {

// The manual as it is shipped: the build copies this folder beside the program.
QDir helpDir() { return QDir(QStringLiteral(QV_HELP_DIR)); }

bool hasPage(const QString& window) { return helpDir().exists(window + QStringLiteral(".html")); }

void copyFolder(const QString& from, const QString& to) {
    QDir().mkpath(to);
    for (const QFileInfo& f : QDir(from).entryInfoList(QDir::Files))
        QFile::copy(f.filePath(), QDir(to).filePath(f.fileName()));
}

// A window the operator could have opened: visible, top level, not the main window nor a pop-up.
bool isOpenWindow(const QWidget* w, const QWidget* main) {
    return w != main && w->isVisible() && w->isWindow() && !qobject_cast<const QMenu*>(w) &&
           !(w->windowFlags() & Qt::Popup) && !w->objectName().isEmpty();
}

}  // namespace

class TestHelp : public QObject {
    Q_OBJECT
    std::unique_ptr<Workstation> ws;
    std::unique_ptr<Frm_Main> mw;

    // The main window on the demo data, every command wired, the operator holding every right, the
    // workbench and the product and salesman lists open on a current row.
    void demoWorkstation() {
        admin::DemoOptions demo;
        demo.customers = 30;
        demo.now = test::FixedClock::defaultNow();
        admin::generateDemo(ws->db(), demo);
        copyFolder(QStringLiteral(QV_REPORTS_DIR), QDir(ws->home).filePath(QStringLiteral("Reports")));
        loadDataModuleReports(*ws->ctx);
        installCommands(*ws->ctx, *mw);
        ws->loginAsAdmin();
        mw->reminderTimer()->stop();
        QVERIFY(mw->runCommand(Frm_Main::kWorkbench));
        Frm_Data& d = *ws->data;
        // A customer with a row on every page of the workbench.
        const QString code =
            ws->db()
                .scalar(QStringLiteral("select CustCode from custom c where exists (select 1 from T_sale s "
                                       "where s.CustCode=c.CustCode) and exists (select 1 from T_Schedule h "
                                       "where h.CustCode=c.CustCode) and exists (select 1 from contact t "
                                       "where t.CustCode=c.CustCode)"))
                .toString();
        QVERIFY(d.Qry_Cust->locate(QStringLiteral("CustCode"), code));
        for (Dataset* ds : {d.Qry_Products, d.Qry_PeopleData, d.Qry_PeopleTC})
            d.OpenQuery(*ds, QStringLiteral("select * from %1").arg(ds->updateTable()));
        for (Dataset* ds : {d.Qry_Cust, d.Qry_Contact, d.Qry_Schedule, d.Qry_Sale, d.Qry_Products,
                            d.Qry_PeopleData, d.Qry_PeopleTC})
            QVERIFY2(ds->rowCount() > 0, qPrintable(ds->updateTable()));
    }

    // The windows open now (MDI children and other top-level windows), which are closed unless they
    // are MDI children.
    QStringList openWindows() {
        QStringList names;
        for (QMdiSubWindow* sub : mw->mdiArea()->subWindowList())
            if (sub->widget()) names << sub->widget()->objectName();
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!isOpenWindow(w, mw.get())) continue;
            names << w->objectName();
            w->close();
        }
        return names;
    }

private slots:
    void initTestCase() { QGuiApplication::setQuitOnLastWindowClosed(false); }
    void init() {
        ws = std::make_unique<Workstation>(test::TestDb::fresh());
        mw = std::make_unique<Frm_Main>(*ws->ctx);
        mw->reminderTimer()->stop();
    }
    void cleanup() {
        mw.reset();
        ws.reset();
    }

    // Every entry of the command map is run once on the demo data; each dialog it brings up is
    // recorded (and cancelled), as is every window it opens. Each of them has its help page.
    void everyWindowOfTheCommandMapHasItsPage() {
        demoWorkstation();
        if (QTest::currentTestFailed()) return;
        const QString sheet = QDir(test::TestDb::tempDir()).filePath(QStringLiteral("help-import.csv"));
        {
            QFile f(sheet);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("编号,名称\nK900,星河\n");
        }
        QStringList names = mw->actionNames();
        names.sort();
        // Relogin closes every window and Exit asks to end the program: they come last.
        for (const char* last : {"Menu_Relogin", "Menu_Exit"}) {
            names.removeAll(QString::fromLatin1(last));
            names << QString::fromLatin1(last);
        }
        QSet<QString> windows;
        QStringList ran;
        for (const QString& name : names) {
            QAction* a = mw->action(name);
            if (a->menu()) continue;
            QVERIFY2(a->isEnabled(), qPrintable(name));
            if (name.contains(QLatin1String("Import"))) ws->prompter.nextFile(sheet);
            a->trigger();
            for (const QString& w : ws->unexpectedDialogs()) windows << w.section(QLatin1Char('/'), 0, 0);
            for (const QString& w : openWindows()) windows << w;
            ws->takeProblems();  // unscripted messages and dialogs are the point here
            ran << name;
        }
        QStringList missing;
        for (const QString& w : std::as_const(windows))
            if (!hasPage(w)) missing << w;
        missing.sort();
        QCOMPARE(missing, QStringList());
        // The walk reached the windows of every menu (a broken fixture would open none).
        for (const char* w : {"Frm_Custom", "Frm_AddCust", "Frm_AddSale", "Frm_Import", "Frm_UserList",
                              "Frm_Backup", "Frm_Login", "Frm_Statistic", "Frm_Preview"})
            QVERIFY2(windows.contains(QString::fromLatin1(w)), w);
        QStringList all = windows.values();
        all.sort();
        qInfo("windows: %s", qPrintable(all.join(QLatin1Char(' '))));
    }

    // Every picture, style sheet and page a help page refers to is shipped with it.
    void everyReferenceOfTheManualExists() {
        static const QRegularExpression ref(QStringLiteral("(?:src|href)\\s*=\\s*\"([^\"#]+)"));
        QStringList missing;
        int pages = 0;
        for (const QFileInfo& page : helpDir().entryInfoList({QStringLiteral("*.html")}, QDir::Files)) {
            ++pages;
            QFile f(page.filePath());
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QString html = QString::fromUtf8(f.readAll());
            QVERIFY2(html.contains(QLatin1String("<meta charset=\"utf-8\">")), qPrintable(page.fileName()));
            for (auto it = ref.globalMatch(html); it.hasNext();) {
                const QString target = it.next().captured(1);
                if (target.contains(QLatin1String("://")) || target.startsWith(QLatin1String("mailto:")))
                    continue;
                if (!helpDir().exists(target)) missing << page.fileName() + QStringLiteral(" → ") + target;
            }
        }
        QVERIFY(pages > 1);
        QCOMPARE(missing, QStringList());
    }

    // F1 opens the page of the dialog it is pressed in, else of the active window of the work area,
    // else the contents; the help command of the menu and tool bar always opens the contents.
    void f1OpensThePageOfTheActiveWindow_data() {
        QTest::addColumn<QString>("child");   // MDI child of that name, active ("" for none)
        QTest::addColumn<QString>("dialog");  // dialog of that name in which F1 is pressed ("" for none)
        QTest::addColumn<QString>("page");    // the page opened
        QTest::newRow("nothing open") << ""
                                      << ""
                                      << "index.html";
        QTest::newRow("work area window") << "Frm_Products"
                                          << ""
                                          << "Frm_Products.html";
        QTest::newRow("work area window without a page") << "Frm_NoSuchWindow"
                                                         << ""
                                                         << "index.html";
        QTest::newRow("dialog over a window") << "Frm_Products"
                                              << "Frm_AddCust"
                                              << "Frm_AddCust.html";
        QTest::newRow("dialog without a page") << "Frm_Products"
                                               << "Frm_NoSuchDialog"
                                               << "index.html";
        QTest::newRow("dialog, nothing in the work area") << ""
                                                          << "Frm_Backup"
                                                          << "Frm_Backup.html";
    }
    void f1OpensThePageOfTheActiveWindow() {
        QFETCH(QString, child);
        QFETCH(QString, dialog);
        QFETCH(QString, page);
        // The pages live in the program folder's Help/.
        copyFolder(helpDir().path(), QDir(ws->home).filePath(QStringLiteral("Help")));
        ws->loginAsAdmin();
        mw->reminderTimer()->stop();
        mw->show();
        QVERIFY(QTest::qWaitForWindowActive(mw.get()));
        if (!child.isEmpty()) {
            QWidget* w = mw->showChildForm(child, [&child]() -> QWidget* {
                auto* w = new QWidget;
                w->setObjectName(child);
                new QLineEdit(w);
                return w;
            });
            QVERIFY(w);
            QCOMPARE(mw->mdiArea()->activeSubWindow()->widget(), w);
        }
        if (dialog.isEmpty()) {
            QWidget* focus = child.isEmpty() ? static_cast<QWidget*>(mw.get())
                                             : mw->mdiArea()->activeSubWindow()->widget()->focusWidget();
            QTest::keyClick(focus ? focus : mw.get(), Qt::Key_F1);
        } else {
            QDialog d(mw.get());
            d.setObjectName(dialog);
            auto* edit = new QLineEdit(&d);
            ws->onModal([edit](QDialog& shown) {
                // Shown as the program shows it: modal, the active window.
                shown.hide();
                shown.setWindowModality(Qt::ApplicationModal);
                shown.show();
                shown.activateWindow();
                QVERIFY(QTest::qWaitForWindowActive(&shown));
                edit->setFocus();
                QTest::keyClick(edit, Qt::Key_F1);
            });
            ws->ctx->runModal(d);
        }
        const QString expected = QDir(ws->home).filePath(QStringLiteral("Help/") + page);
        QCOMPARE(ws->shell.opened, QStringList{expected});
        // The help command itself opens the contents whatever is active.
        ws->shell.opened.clear();
        mw->action(QStringLiteral("Menu_Help"))->trigger();
        QCOMPARE(ws->shell.opened, QStringList{QDir(ws->home).filePath(QStringLiteral("Help/index.html"))});
        mw->hide();
    }
};

QTEST_MAIN(TestHelp)
#include "tst_help.moc"
