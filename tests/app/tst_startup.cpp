/*
 * Qt Test cases for program start-up: locating the program and shared folders from arguments, the
 * QUORVAN_HOME variable and the folder layout around the executable; finding a file between those
 * two folders; what a first start creates; the splash window; and the database-link dialog.
 * initTestCase builds one temporary tree that every programFolder row reuses, while the other
 * tests each make their own QTemporaryDir. Each `_data` function supplies rows that the test of
 * the same name reads with QFETCH. The dialog tests give the dialog a ScriptedPrompter that lists
 * the message boxes expected, and QVERIFY_PROMPTS checks the prompter against that list.
 */
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include "ConnectionSequence.h"
#include "Database.h"
#include "Frm_Splash.h"
#include "IniFile.h"
#include "ProgramFolder.h"
#include "ScriptedPrompter.h"
#include "TestDb.h"
#include "UserFolder.h"
#include "dblinker/DbLinkerDialog.h"

using namespace qv;
using qv::test::ScriptedPrompter;
using qv::test::TestDb;

namespace {
// A file that cannot be opened reads as an empty QByteArray, so a missing file fails the later
// QCOMPARE against non-empty bytes instead of failing here.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    // QVERIFY returns only from this helper on failure: the failure is recorded, but the calling
    // test carries on.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
}  // namespace

class TstStartup : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void programFolder_data();
    void programFolder();
    void findFile_data();
    void findFile();
    void firstStart();
    void firstStartConfig_data();
    void firstStartConfig();
    void splash();
    void splashWithoutPicture();
    void linkerLoadsAndSaves();
    void linkerTestsTheConnection();

private:
    // Created once for the test object and removed with it, so all programFolder rows share the
    // tree built in initTestCase.
    QTemporaryDir root_;
};

// The folder layouts a program may run from, below one temporary root:
//   build/             a build folder (Config.ini beside the executables, no shared folder)
//   usr/bin/           an installed program; usr/share/quorvan/ holds the shipped files
//   local/bin/         installed too, but with a Config.ini beside the executable
//   local/share/quorvan/
void TstStartup::initTestCase() {
    QVERIFY(root_.isValid());
    QDir r(root_.path());
    for (const char* d :
         {"build", "usr/bin", "usr/share/quorvan/IMG", "local/bin", "local/share/quorvan", "data"})
        QVERIFY(r.mkpath(QLatin1String(d)));
    // Only build and local/bin get a Config.ini; data has none, and usr/bin has none but has a
    // usr/share/quorvan folder beside it, which is what the rows tell apart.
    writeFile(r.filePath(QStringLiteral("build/Config.ini")), "[DBConn]\n");
    writeFile(r.filePath(QStringLiteral("local/bin/Config.ini")), "[DBConn]\n");
}

void TstStartup::programFolder_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("env");
    QTest::addColumn<QString>("executable");  // the executable's folder below the root
    QTest::addColumn<QString>("home");        // "@/x": x below the root
    QTest::addColumn<QString>("shared");
    QTest::addColumn<bool>("perUser");

    // In every string column, '@' is replaced by the canonical temporary root before use; an empty
    // env means QUORVAN_HOME is set to an empty value, which these rows expect to act as no
    // override.
    const QStringList plain{"quorvan"};
    QTest::newRow("build folder") << plain << ""
                                  << "build"
                                  << "@/build"
                                  << "" << false;
    QTest::newRow("folder without a Config.ini") << plain << ""
                                                 << "data"
                                                 << "@/data"
                                                 << "" << false;
    QTest::newRow("environment") << plain << "/srv/crm"
                                 << "build"
                                 << "/srv/crm"
                                 << "" << false;
    QTest::newRow("--home wins") << QStringList{"quorvan", "--home", "/data/a"} << "/srv/crm"
                                 << "build"
                                 << "/data/a"
                                 << "" << false;
    // Shows the `--home=` form, an unrelated option before it, and a trailing slash that the
    // expected home does not have.
    QTest::newRow("--home=") << QStringList{"quorvan", "-x", "--home=/data/b/"} << ""
                             << "build"
                             << "/data/b"
                             << "" << false;
    // `--home` with nothing after it is expected to act as if it were absent, so home falls back
    // to the executable's folder.
    QTest::newRow("--home without a folder") << QStringList{"quorvan", "--home"} << ""
                                             << "build"
                                             << "@/build"
                                             << "" << false;
    // The relative folder is expected to be resolved against the current working directory.
    QTest::newRow("relative folder made absolute")
        << QStringList{"quorvan", "--home", "rel"} << ""
        << "build" << QDir::current().absoluteFilePath("rel") << "" << false;
    // With no Config.ini beside the executable and a share folder found, home becomes Quorvan
    // below the per-user base passed as the third argument; this is the only row that expects
    // perUser to be true.
    QTest::newRow("installed: the user's folder") << plain << ""
                                                  << "usr/bin"
                                                  << "@/userdata/Quorvan"
                                                  << "@/usr/share/quorvan" << true;
    QTest::newRow("installed, --home") << QStringList{"quorvan", "--home", "/srv/crm"} << ""
                                       << "usr/bin"
                                       << "/srv/crm"
                                       << "@/usr/share/quorvan" << false;
    QTest::newRow("installed, environment") << plain << "/srv/crm"
                                            << "usr/bin"
                                            << "/srv/crm"
                                            << "@/usr/share/quorvan" << false;
    // A Config.ini beside an installed executable makes that folder home, and the shared folder is
    // still reported.
    QTest::newRow("installed, Config.ini beside the executable") << plain << ""
                                                                 << "local/bin"
                                                                 << "@/local/bin"
                                                                 << "@/local/share/quorvan" << false;
    // When `--home` names the shared folder itself, shared is expected to come back empty rather
    // than repeating home.
    QTest::newRow("--home is the shared folder") << QStringList{"quorvan", "--home=@/usr/share/quorvan"} << ""
                                                 << "usr/bin"
                                                 << "@/usr/share/quorvan"
                                                 << "" << false;
}

void TstStartup::programFolder() {
    QFETCH(QStringList, args);
    QFETCH(QString, env);
    QFETCH(QString, executable);
    QFETCH(QString, home);
    QFETCH(QString, shared);
    QFETCH(bool, perUser);
    // The canonical form of the root is used both to build the inputs and to expand the
    // expectations, so both sides describe the same folders the same way.
    const QString root = QDir(root_.path()).canonicalPath();
    auto expand = [&root](QString s) { return s.replace(QLatin1Char('@'), root); };
    for (QString& a : args) a = expand(a);

    // The old value is saved and then restored before any QCOMPARE; a failing QCOMPARE returns
    // from the test and would otherwise leave this row's value for the next row.
    const QByteArray saved = qgetenv("QUORVAN_HOME");
    qputenv("QUORVAN_HOME", env.toUtf8());
    const ProgramFolders got =
        locateProgramFolders(args, root + QLatin1Char('/') + executable, root + QStringLiteral("/userdata"));
    qputenv("QUORVAN_HOME", saved);
    QCOMPARE(got.home, expand(home));
    QCOMPARE(got.shared, expand(shared));
    QCOMPARE(got.perUser, perUser);
    // defaultProgramFolder is checked only when neither the environment nor `--home` chose the
    // folder, and it must agree with what locateProgramFolders picked. args has already been
    // expanded here.
    if (env.isEmpty() && !args.join(u' ').contains(QLatin1String("--home")))
        QCOMPARE(
            defaultProgramFolder(root + QLatin1Char('/') + executable, root + QStringLiteral("/userdata")),
            got.home);
}

// A file to read comes from the program folder when it has one, else from the shared folder; a file in
// neither is named in the program folder.
void TstStartup::findFile_data() {
    QTest::addColumn<QString>("relative");
    QTest::addColumn<bool>("withShared");
    QTest::addColumn<QString>("expected");  // "home/..." or "shared/..."
    // Login.jpg exists in both folders, so the copy in home is chosen.
    QTest::newRow("changed copy wins") << "IMG/Login.jpg" << true << "home/IMG/Login.jpg";
    QTest::newRow("shipped file") << "IMG/Splash.bmp" << true << "shared/IMG/Splash.bmp";
    // Folders are looked up the same way as files.
    QTest::newRow("shipped folder") << "Help" << true << "shared/Help";
    // Help exists in shared but none.html does not, so the name falls back to home even though no
    // such file exists there.
    QTest::newRow("in neither") << "Help/none.html" << true << "home/Help/none.html";
    QTest::newRow("no shared folder") << "IMG/Splash.bmp" << false << "home/IMG/Splash.bmp";
}

void TstStartup::findFile() {
    QFETCH(QString, relative);
    QFETCH(bool, withShared);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    QDir d(dir.path());
    // Each file holds its own relative path as content; its parent folders are made first.
    for (const char* f :
         {"home/IMG/Login.jpg", "shared/IMG/Login.jpg", "shared/IMG/Splash.bmp", "shared/Help/index.html"}) {
        QVERIFY(d.mkpath(QFileInfo(d.filePath(QLatin1String(f))).path()));
        writeFile(d.filePath(QLatin1String(f)), f);
    }
    // Home first, then shared; an empty QString stands for having no shared folder.
    const ProgramFolders folders{d.filePath(QStringLiteral("home")),
                                 withShared ? d.filePath(QStringLiteral("shared")) : QString()};
    QCOMPARE(folders.find(relative), d.filePath(expected));
}

// The first start of an installed program makes the user's folder, its Config.ini and a SQLite database
// with the initial content; later starts leave all of it as it is.
void TstStartup::firstStart() {
    QTemporaryDir dir;
    // share/Quorvan does not exist yet, so prepareUserFolder has to create the missing parent
    // folders as well.
    const QString home = dir.filePath(QStringLiteral("share/Quorvan"));
    QStringList said;
    auto status = [&said](const QString& text) { said << text; };
    QString error;
    QVERIFY2(prepareUserFolder(home, &error, status), qPrintable(error));
    QCOMPARE(readFile(QDir(home).filePath(QStringLiteral("Config.ini"))), defaultConfigText());
    // The status callback must be called exactly once, with the creating-database text.
    QCOMPARE(said, QStringList{creatingDatabaseText()});
    const QString dbFile = QDir(home).filePath(QStringLiteral("quorvan.db"));
    // Files only, sorted by name: exactly Config.ini and the database file.
    QCOMPARE(QDir(home).entryList(QDir::Files, QDir::Name), (QStringList{"Config.ini", "quorvan.db"}));
    {
        // The program's own start-up reads this Config.ini and connects to the new database.
        IniFile ini(QDir(home).filePath(QStringLiteral("Config.ini")));
        ConnectionSettings settings;
        QVERIFY(ConnectionSequence::readSettings(ini, home, &settings, &error));
        Database db(QStringLiteral("first_start"));
        QVERIFY2(db.open(settings, &error), qPrintable(error));
        // The initial content holds one admin row named Admin.
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from admin where UserName = 'Admin'")).toInt(), 1);
        // Emptying the table marks the database as changed, so the second start can show that it
        // is kept rather than replaced.
        db.exec(QStringLiteral("delete from admin"));
    }

    // A second start keeps the changed database and Config.ini.
    said.clear();
    QVERIFY2(prepareUserFolder(home, &error, status), qPrintable(error));
    // No status message means no database was created again.
    QVERIFY(said.isEmpty());
    {
        ConnectionSettings settings;
        // Only the file is set; every other setting keeps its default.
        settings.database = dbFile;
        Database db(QStringLiteral("second_start"));
        QVERIFY2(db.open(settings, &error), qPrintable(error));
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from admin")).toInt(), 0);
    }
}

// What Config.ini names decides what a start creates; a database that cannot be made is reported.
void TstStartup::firstStartConfig_data() {
    QTest::addColumn<QByteArray>("config");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("created");  // the file created below the folder ("" for none)
    // A relative Database path is created below the folder, including its data subfolder.
    QTest::newRow("own database name")
        << QByteArray("[DBConn]\nDriver=sqlite\nDatabase=data/crm.db\n") << true << "data/crm.db";
    // A server database needs no local file, so nothing is created.
    QTest::newRow("server database") << QByteArray("[DBConn]\nDriver=postgres\nServer=db\nDatabase=crm\n")
                                     << true << "";
    QTest::newRow("no database named") << QByteArray("[DBConn]\nDriver=sqlite\n") << true << "";
    QTest::newRow("unknown driver") << QByteArray("[DBConn]\nDriver=oracle\nDatabase=x.db\n") << true << "";
    // With no Driver and the database placed under Blocked, which the test makes a plain file, the
    // folder cannot be made: the call returns false and the error must name Blocked.
    QTest::newRow("folder in the way") << QByteArray("[DBConn]\nDatabase=Blocked/crm.db\n") << false << "";
}

void TstStartup::firstStartConfig() {
    QFETCH(QByteArray, config);
    QFETCH(bool, ok);
    QFETCH(QString, created);
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("Config.ini")), config);
    writeFile(dir.filePath(QStringLiteral("Blocked")), "a file, not a folder");
    QString error;
    // Called without a status callback.
    QCOMPARE(prepareUserFolder(dir.path(), &error), ok);
    // In every row, Config.ini must stay byte for byte as written.
    QCOMPARE(readFile(dir.filePath(QStringLiteral("Config.ini"))), config);
    if (!ok) QVERIFY2(error.contains(QStringLiteral("Blocked")), qPrintable(error));
    QStringList files;
    // Collects every file below the folder as a relative path; after the two seeded files are
    // removed, only what the start created is left.
    QDirIterator it(dir.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) files << QDir(dir.path()).relativeFilePath(it.next());
    files.removeAll(QStringLiteral("Config.ini"));
    files.removeAll(QStringLiteral("Blocked"));
    QCOMPARE(files, created.isEmpty() ? QStringList() : QStringList{created});
}

void TstStartup::splash() {
    QTemporaryDir home;
    QVERIFY(QDir(home.path()).mkpath(QStringLiteral("IMG")));
    // The picture is made exactly the splash size; the window is expected to be 461 by 278.
    QImage picture(Frm_Splash::kWidth, Frm_Splash::kHeight, QImage::Format_RGB32);
    picture.fill(Qt::darkBlue);
    QVERIFY(picture.save(home.filePath(QStringLiteral("IMG/Splash.bmp")), "BMP"));

    Frm_Splash splash(ProgramFolders{home.path(), {}});
    QCOMPARE(splash.size(), QSize(461, 278));
    QVERIFY(splash.windowFlags() & Qt::FramelessWindowHint);
    auto* image = splash.findChild<QLabel*>(QStringLiteral("Image1"));
    QVERIFY(image);
    QVERIFY(!image->pixmap().isNull());
    // The initial status text is shown before any SetStatus call.
    QCOMPARE(splash.status(), QStringLiteral("正在读取参数..."));

    splash.show();
    // Waits for the window to be shown so that the status label's geometry is final before it is
    // checked.
    QVERIFY(QTest::qWaitForWindowExposed(&splash));
    splash.SetStatus(ConnectionSequence::connectingText());
    QCOMPARE(splash.status(), ConnectionSequence::connectingText());
    auto* status = splash.findChild<QLabel*>(QStringLiteral("Label_Status"));
    // The status label must sit in the lower half of the window, near its left edge.
    QVERIFY(status && status->geometry().bottom() > splash.height() / 2 && status->geometry().left() < 50);

    // A click on the picture closes it.
    QTest::mouseClick(&splash, Qt::LeftButton, {}, QPoint(100, 100));
    QVERIFY(!splash.isVisible());
    splash.SetStatus(ConnectionSequence::failedStatusText());  // still safe once closed
}

void TstStartup::splashWithoutPicture() {
    QTemporaryDir home;
    QVERIFY(QDir(home.path()).mkpath(QStringLiteral("IMG")));
    // A file that is not an image must leave the picture empty instead of failing the
    // construction.
    writeFile(home.filePath(QStringLiteral("IMG/Splash.bmp")), "not a picture");
    Frm_Splash broken(ProgramFolders{home.path(), {}});
    QVERIFY(broken.findChild<QLabel*>(QStringLiteral("Image1"))->pixmap().isNull());
    // The home folder does not exist at all; the status text still starts with its initial value.
    Frm_Splash missing(ProgramFolders{QDir(home.path()).filePath(QStringLiteral("nowhere")), {}});
    QVERIFY(missing.findChild<QLabel*>(QStringLiteral("Image1"))->pixmap().isNull());
    QCOMPARE(missing.status(), QStringLiteral("正在读取参数..."));
}

void TstStartup::linkerLoadsAndSaves() {
    QTemporaryDir home;
    const QString path = home.filePath(QStringLiteral("Config.ini"));
    // Lowercase section and key names, a comment line and a second section check that the keys are
    // read without regard to case and that saving keeps everything else.
    writeFile(path,
              "; 本机设置\n[dbconn]\ndriver=postgres\nserver=db.local:5433\ndatabase=crm\nuser=sales\n"
              "password=old\n\n[config]\nIsInternet=0\n");
    IniFile ini(path);
    ScriptedPrompter prompter;
    DbLinkerDialog dialog(ini, prompter, home.path());
    auto* driver = dialog.findChild<QComboBox*>(QStringLiteral("Combo_Driver"));
    auto* server = dialog.findChild<QLineEdit*>(QStringLiteral("Edit_Server"));
    auto* database = dialog.findChild<QLineEdit*>(QStringLiteral("Edit_Database"));
    auto* password = dialog.findChild<QLineEdit*>(QStringLiteral("Edit_Password"));
    QVERIFY(driver && server && database && password);
    // The stored value postgres is shown as PostgreSQL in the combo box.
    QCOMPARE(driver->currentText(), QStringLiteral("PostgreSQL"));
    QCOMPARE(server->text(), QStringLiteral("db.local:5433"));
    QCOMPARE(dialog.findChild<QLineEdit*>(QStringLiteral("Edit_User"))->text(), QStringLiteral("sales"));
    QCOMPARE(password->text(), QStringLiteral("old"));
    QVERIFY(server->isEnabled());

    // The semicolon, equals sign and space in the password must be written verbatim and read back
    // unchanged.
    password->setText(QStringLiteral("new;pw= x"));
    server->setText(QStringLiteral("db2"));
    dialog.findChild<QPushButton*>(QStringLiteral("Btn_Save"))->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY_PROMPTS(prompter);
    // Only the server and password values change; the key spelling, their order, the comment and
    // the other section stay as they were.
    QCOMPARE(readFile(path),
             QByteArray("; 本机设置\n[dbconn]\ndriver=postgres\nserver=db2\ndatabase=crm\nuser=sales\n"
                        "password=new;pw= x\n\n[config]\nIsInternet=0\n"));
    ConnectionSettings s;
    QVERIFY(ConnectionSequence::readSettings(IniFile(path), home.path(), &s, nullptr));
    QCOMPARE(s.password, QStringLiteral("new;pw= x"));

    // SQLite: a file of this machine; server, user and password do not apply.
    driver->setCurrentIndex(0);
    QVERIFY(!server->isEnabled() && !password->isEnabled());
    QCOMPARE(dialog.settings().driver, Driver::Sqlite);
}

void TstStartup::linkerTestsTheConnection() {
    QTemporaryDir home;
    IniFile ini(home.filePath(QStringLiteral("Config.ini")));
    // TestDb gives connection settings for an initialised database, an empty one and an
    // unreachable one.
    ConnectionSettings fresh = TestDb::fresh();
    ConnectionSettings empty = TestDb::empty();
    // Writes all five DBConn keys into the same IniFile each time, replacing the previous case's
    // values; each block builds a new dialog so that it reads the current ones.
    auto configure = [&](const ConnectionSettings& s) {
        ini.writeString(QStringLiteral("DBConn"), QStringLiteral("Driver"),
                        s.driver == Driver::Postgres ? QStringLiteral("postgres") : QStringLiteral("sqlite"));
        ini.writeString(QStringLiteral("DBConn"), QStringLiteral("Server"), s.server);
        ini.writeString(QStringLiteral("DBConn"), QStringLiteral("Database"), s.database);
        ini.writeString(QStringLiteral("DBConn"), QStringLiteral("User"), s.user);
        ini.writeString(QStringLiteral("DBConn"), QStringLiteral("Password"), s.password);
    };

    configure(fresh);
    {
        ScriptedPrompter prompter;
        prompter.expect(DbLinkerDialog::okText(), QMessageBox::Ok, DbLinkerDialog::caption());
        DbLinkerDialog dialog(ini, prompter, home.path());
        // Here the test goes through the button; the later cases call testConnection directly so
        // that its return value can be checked.
        dialog.findChild<QPushButton*>(QStringLiteral("Btn_Test"))->click();
        QVERIFY_PROMPTS(prompter);
    }
    configure(empty);
    {
        ScriptedPrompter prompter;
        prompter.expect(DbLinkerDialog::notInitialisedText(), QMessageBox::Ok, DbLinkerDialog::caption());
        DbLinkerDialog dialog(ini, prompter, home.path());
        // An empty database fails the test and produces the not-initialised message.
        QVERIFY(!dialog.testConnection());
        QVERIFY_PROMPTS(prompter);
    }
    configure(TestDb::unreachable());
    {
        ScriptedPrompter prompter;
        // Only the caption is fixed, because the driver's message varies. The checks below require
        // exactly one box, with a fixed first line and a warning icon.
        prompter.expectCaption(DbLinkerDialog::caption());  // the driver's own words follow the first line
        DbLinkerDialog dialog(ini, prompter, home.path());
        QVERIFY(!dialog.testConnection());
        QCOMPARE(prompter.shown().size(), 1);
        QVERIFY(prompter.shown().front().text.startsWith(QStringLiteral("连接失败:\n")));
        QCOMPARE(prompter.shown().front().icon, QMessageBox::Warning);
    }
    // Testing never creates the SQLite file it was pointed at.
    QVERIFY(!QFile::exists(TestDb::unreachable().database) || TestDb::usingPostgres());
}

QTEST_MAIN(TstStartup)
#include "tst_startup.moc"
