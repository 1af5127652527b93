// Hostile text in every editor of the program. The editors are found through the command map: every
// command is run once and each modal dialog it opens is looked at; a dialog with text boxes and a save
// button is an editor (a window without boxes whose add, edit or caption button leads to one is
// followed into it). Each editor then gets every text box filled with each text of the corpus and is
// saved. Whatever happens, no statement may fail, and either the save went through and every row
// written holds exactly what the boxes held (the data layer removes NUL characters before binding;
// the editors trim codes and names), or it was refused with a message a user can read and not one
// row changed.
#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStackedWidget>
#include <QtTest>
#include <functional>
#include <memory>

#include "CommandWiring.h"
#include "DigitFilter.h"
#include "Frm_Main.h"
#include "TestDb.h"
#include "Workstation.h"

using namespace qv;
using test::Workstation;

namespace {

// Texts of the database server or of the driver: a statement failed where the editor should have
// refused the input itself, or taken it.
bool isStatementError(const QString& text) {
    static const char* const marks[] = {
        "constraint", "syntax",    "SQL",       "statement", "violates", "near \"",      "unrecognized",
        "ERROR",      "Unable to", "parameter", "QSQLITE",   "QPSQL",    "invalid byte", "encoding"};
    for (const char* m : marks)
        if (text.contains(QLatin1String(m), Qt::CaseInsensitive)) return true;
    return false;
}

// A box the operator types text into: enabled, writable, on a page of the dialog that can be shown,
// not part of a date or number spin box, not digit-only and not a password (a password is stored
// as its hash, never as typed).
bool isTextBox(QWidget* w, QWidget* dialog) {
    if (!w->isEnabled()) return false;
    for (QWidget* p = w; p && p != dialog; p = p->parentWidget()) {
        if (qobject_cast<QAbstractSpinBox*>(p)) return false;
        if (p->isHidden() && !qobject_cast<QStackedWidget*>(p->parentWidget())) return false;
    }
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        if (e->isReadOnly() || e->echoMode() != QLineEdit::Normal) return false;
        if (qobject_cast<DigitLineEdit*>(e) || e->validator()) return false;
        if (auto* c = qobject_cast<QComboBox*>(e->parentWidget())) return c->isEditable() && c->isEnabled();
        return true;
    }
    if (auto* m = qobject_cast<QPlainTextEdit*>(w)) return !m->isReadOnly();
    return false;
}

QList<QWidget*> textBoxes(QDialog& d) {
    QList<QWidget*> boxes;
    for (QLineEdit* e : d.findChildren<QLineEdit*>())
        if (isTextBox(e, &d)) boxes << e;
    for (QPlainTextEdit* m : d.findChildren<QPlainTextEdit*>())
        if (isTextBox(m, &d)) boxes << m;
    return boxes;
}

QString boxName(QWidget* box) {
    if (auto* c = qobject_cast<QComboBox*>(box->parentWidget())) return c->objectName();
    return box->objectName();
}

QString textOf(QWidget* box) {
    if (auto* e = qobject_cast<QLineEdit*>(box)) return e->text();
    return static_cast<QPlainTextEdit*>(box)->toPlainText();
}

// Puts the text into the box as pasted: the box keeps what its own limits let it keep.
void fill(QWidget* box, const QString& text) {
    if (auto* e = qobject_cast<QLineEdit*>(box)) {
        e->selectAll();
        e->del();
        e->insert(text);
        return;
    }
    auto* m = static_cast<QPlainTextEdit*>(box);
    m->selectAll();
    m->insertPlainText(text);
}

QAbstractButton* button(QDialog& d, const QString& name) {
    auto* b = d.findChild<QAbstractButton*>(name);
    return b && !b->isHidden() ? b : nullptr;
}

// The button that stores what the editor holds.
QAbstractButton* saveButton(QDialog& d) {
    for (const char* name : {"TB_Save", "Btn_Save", "Btn_OK"})
        if (QAbstractButton* b = button(d, QLatin1String(name))) return b;
    return nullptr;
}

bool isEditor(QDialog& d) { return saveButton(d) && !textBoxes(d).isEmpty(); }

// The buttons of a window that start an entry: in place (the boxes appear), or in an editor of its own.
QStringList entryButtons(QDialog& d) {
    QStringList names;
    for (QAbstractButton* b : d.findChildren<QAbstractButton*>()) {
        const QString n = b->objectName();
        if (b->isHidden() || !b->isEnabled()) continue;
        if (n == QLatin1String("TB_Add") || n.startsWith(QLatin1String("Btn_Add")) ||
            n.startsWith(QLatin1String("Btn_Edit")) || n == QLatin1String("Btn_Caption"))
            names << n;
    }
    names.sort();
    return names;
}

// The cells of the rows (TestDb::everyRow) that are new or changed.
QSet<QString> writtenCells(const QStringList& before, const QStringList& after) {
    QMultiHash<QString, int> old;
    for (const QString& r : before) old.insert(r, 0);
    QSet<QString> cells;
    for (const QString& r : after) {
        if (auto it = old.find(r); it != old.end()) {
            old.erase(it);
            continue;
        }
        const QStringList parts = r.split(QLatin1Char('\x1f'));
        for (int i = 1; i < parts.size(); ++i) cells.insert(parts[i]);
    }
    return cells;
}

QString shorten(QString s) {
    if (s.size() > 40) s = s.left(18) + QStringLiteral("…(%1)…").arg(s.size()) + s.right(18);
    return s;
}

}  // namespace

class TestHostileInput : public QObject {
    Q_OBJECT
    std::unique_ptr<Workstation> ws;
    std::unique_ptr<Frm_Main> mw;
    Database& db() { return ws->db(); }
    void exec(const QString& sql) { db().execute(sql); }

    // One row in every table an editor works on, so that each edit command has a current row; the
    // workbench is open on the customer.
    void fixture() {
        exec(
            QStringLiteral("insert into custom (CustCode, Company, F_User, MainContact) "
                           "values ('K1', '甲公司', 'Admin', '张一')"));
        exec(
            QStringLiteral("insert into contact (CustCode, Name, Company, F_User, Main) "
                           "values ('K1', '张一', '甲公司', 'Admin', 1)"));
        exec(QStringLiteral(
            "insert into T_Schedule (CustCode, Company, F_User) values ('K1', '甲公司', 'Admin')"));
        exec(
            QStringLiteral("insert into T_sale (BillCode, CustCode, Custname, F_User) "
                           "values ('B1', 'K1', '甲公司', 'Admin')"));
        exec(QStringLiteral(
            "insert into T_SaleDetail (BillCode, Custcode, Product_Code) values ('B1', 'K1', 'P1')"));
        for (const char* t : {"T_price", "T_visit", "T_feedback", "T_trackcust", "T_bargain"})
            exec(QStringLiteral("insert into %1 (custcode) values ('K1')").arg(QLatin1String(t)));
        exec(QStringLiteral("insert into T_Products (Product_Code, Product) values ('P1', '商品')"));
        exec(QStringLiteral("insert into T_People (people) values ('张三')"));
        exec(QStringLiteral("insert into T_PeopleTC (people, GoodsCode) values ('张三', 'P1')"));
        exec(QStringLiteral("insert into Dict_Cust_Category (Code, Name) values ('01', '华东')"));
        ws->loginAsAdmin();
        mw->reminderTimer()->stop();
        reopenWorkbench();
    }
    void reopenWorkbench() {
        QVERIFY(mw->runCommand(Frm_Main::kWorkbench));
        Frm_Data& d = *ws->data;
        if (!d.Qry_Cust->locate(QStringLiteral("CustCode"), QStringLiteral("K1"))) d.Qry_Cust->first();
        for (Dataset* ds : {d.Qry_Products, d.Qry_PeopleData, d.Qry_PeopleTC})
            d.OpenQuery(*ds, QStringLiteral("select * from %1").arg(ds->updateTable()));
    }

    // The way to an editor: a command, and the buttons pressed in the windows it opens on the way.
    struct Route {
        QString command;
        QStringList buttons;
        QString editor;  // the editor's objectName
        QString describe() const { return (QStringList{command} + buttons).join(QStringLiteral(" > ")); }
    };

    // Runs every command once and follows the entry buttons of the windows without boxes; each
    // dialog is closed again (messages on the way get their safe answer). Returns the editors found.
    QList<Route> findEditors() {
        QList<Route> routes;
        for (const QString& name : mw->commandNames()) {
            if (name == QLatin1String("Menu_Relogin") || name == QLatin1String("Menu_Exit")) continue;
            QStringList entries;
            bool editor = false;
            QString dialogName;
            ws->onModal([&](QDialog& d) {
                dialogName = d.objectName();
                editor = isEditor(d);
                if (!editor) entries = entryButtons(d);
                d.reject();
            });
            mw->runCommand(name);
            ws->takeProblems();
            if (editor) routes << Route{name, {}, dialogName};
            for (const QString& entry : std::as_const(entries)) {
                QString inner;
                bool inPlace = false;
                ws->onModal([&](QDialog& d) {
                    ws->onModal([&](QDialog& e) {
                        if (isEditor(e)) inner = e.objectName();
                        e.reject();
                    });
                    if (QAbstractButton* b = button(d, entry)) b->click();
                    inPlace = inner.isEmpty() && isEditor(d);
                    if (inPlace) inner = d.objectName();
                    d.reject();
                });
                mw->runCommand(name);
                ws->takeProblems();
                if (!inner.isEmpty()) routes << Route{name, {entry}, inner};
            }
            reopenWorkbench();
        }
        return routes;
    }

    struct Outcome {
        QStringList failures;
        bool stored = false;
        QString said;  // the messages shown
    };

    // Opens the editor by its route, fills the boxes chosen by `pick` (all of them, or one) with
    // `text`, saves, and judges what happened.
    Outcome tryEditor(const Route& route, const QString& text, int only, int* boxCount) {
        Outcome out;
        const QStringList before = test::TestDb::everyRow(db());
        const int shownBefore = ws->prompter.shown().size();
        QList<QPair<QString, QString>> typed;  // box, what it held when saved
        std::function<void(QDialog&)> drive = [&](QDialog& d) {
            // A window that is idle first starts an entry: a new one, or for an edit command an edit.
            if (QAbstractButton* save = saveButton(d); save && !save->isEnabled()) {
                const bool edit = route.command.contains(QLatin1String("Edit"), Qt::CaseInsensitive);
                for (const char* name : {"TB_Add", "Btn_Add", "TB_Edit", "Btn_Edit"}) {
                    const QString n = QLatin1String(name);
                    if (edit != n.endsWith(QLatin1String("Edit"))) continue;
                    QAbstractButton* start = button(d, n);
                    if (start && start->isEnabled()) {
                        start->click();
                        break;
                    }
                }
            }
            const QList<QWidget*> boxes = textBoxes(d);
            if (boxCount) *boxCount = boxes.size();
            for (int i = 0; i < boxes.size(); ++i) {
                if (only >= 0 && i != only) continue;
                fill(boxes[i], text);
                typed << qMakePair(boxName(boxes[i]), textOf(boxes[i]));
            }
            QAbstractButton* save = saveButton(d);
            if (!save || !save->isEnabled()) {
                out.failures << QStringLiteral("%1: no save button to press").arg(route.describe());
            } else {
                save->click();
            }
            if (d.isVisible()) d.reject();
        };
        if (route.buttons.isEmpty()) {
            ws->onModal(drive);
        } else {
            ws->onModal([&](QDialog& d) {
                for (const QString& b : route.buttons) {
                    QAbstractButton* btn = button(d, b);
                    if (!btn) continue;
                    if (d.objectName() != route.editor) ws->onModal(drive);
                    btn->click();
                }
                if (d.objectName() == route.editor) drive(d);
                if (d.isVisible()) d.reject();
            });
        }
        mw->runCommand(route.command);
        const QStringList problems = ws->takeProblems();
        QStringList messages;
        bool error = false;
        for (int i = shownBefore; i < ws->prompter.shown().size(); ++i) {
            const auto& s = ws->prompter.shown().at(i);
            messages << s.text;
            if (isStatementError(s.text))
                out.failures << QStringLiteral("%1: statement error shown: %2").arg(route.describe(), s.text);
            if (s.icon == QMessageBox::Critical) error = true;
        }
        for (const QString& p : problems)
            if (!p.startsWith(QLatin1String("unexpected message")))
                out.failures << route.describe() + QStringLiteral(": ") + p;
        out.said = messages.join(QStringLiteral(" / "));
        const QSet<QString> written = writtenCells(before, test::TestDb::everyRow(db()));
        if (written.isEmpty()) {
            // Refused: the operator must have been told why.
            if (messages.isEmpty() && !typed.isEmpty())
                out.failures << QStringLiteral("%1: nothing stored and nothing said").arg(route.describe());
            return out;
        }
        out.stored = true;
        if (error)
            out.failures << QStringLiteral("%1: rows written although an error was shown: %2")
                                .arg(route.describe(), messages.join(QStringLiteral(" / ")));
        for (const auto& [box, held] : typed) {
            // The data layer's rule: no NUL characters, no halves of surrogate pairs.
            QString expected;
            for (qsizetype i = 0; i < held.size(); ++i) {
                const QChar c = held.at(i);
                if (c.isHighSurrogate() && i + 1 < held.size() && held.at(i + 1).isLowSurrogate()) {
                    expected += c;
                    expected += held.at(++i);
                } else if (!c.isNull() && !c.isSurrogate()) {
                    expected += c;
                }
            }
            if (written.contains(expected) || written.contains(expected.trimmed())) continue;
            out.failures << QStringLiteral("%1: box %2 held \"%3\", no row written holds it")
                                .arg(route.describe(), box, shorten(expected));
        }
        return out;
    }

private slots:
    void initTestCase() { QGuiApplication::setQuitOnLastWindowClosed(false); }
    void init() {
        ws = std::make_unique<Workstation>(test::TestDb::fresh());
        mw = std::make_unique<Frm_Main>(*ws->ctx);
        installCommands(*ws->ctx, *mw);
        mw->reminderTimer()->stop();
    }
    void cleanup() {
        mw.reset();
        QVERIFY_WORKSTATION(*ws);
        ws.reset();
    }

    void everyEditorTakesHostileText_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("quotes, wildcards, escapes")
            << QStringLiteral(" O'Brien \"引号\" 100% a_b C:\\x\\ '';-- [x] ");
        QTest::newRow("NUL, emoji, right-to-left, CJK Extension B")
            << (QStringLiteral("a") + QChar(0) +
                QStringLiteral("b😀👨‍👩‍👧\u200F\u202Eعربي\u202C") +
                QString::fromUcs4(U"\U00020000\U0002A6D6") + QStringLiteral("客户"));
        QTest::newRow("blanks around") << QStringLiteral("   甲乙   ");
        QString longText;
        while (longText.size() < 10000) longText += QString::fromUcs4(U"x\U00020001'%_\\ 客");
        QTest::newRow("10 000 characters") << longText.left(10000);
    }

    void everyEditorTakesHostileText() {
        QFETCH(QString, text);
        fixture();
        const QList<Route> routes = findEditors();
        QVERIFY(!routes.isEmpty());
        QStringList failures;
        int attempt = 0;
        // Each save gets a text of its own, so that an edit after an add still changes its row: a mark
        // after the first character keeps blanks, wildcards and the long text where they were.
        const auto marked = [&text, &attempt] {
            return text.left(1) + QString::number(++attempt) + text.mid(1);
        };
        for (const Route& route : routes) {
            int boxes = 0;
            Outcome all = tryEditor(route, marked(), -1, &boxes);
            reopenWorkbench();
            failures << all.failures;
            qInfo().noquote() << route.describe() << (all.stored ? "stored" : "refused:") << all.said;
            if (all.stored || !all.failures.isEmpty()) continue;
            // Refused as a whole: one box at a time shows which box refuses, and that the others take
            // the text.
            for (int i = 0; i < boxes; ++i) {
                const Outcome one = tryEditor(route, marked(), i, nullptr);
                qInfo().noquote() << "   box" << i << (one.stored ? "stored" : "refused:") << one.said;
                failures << one.failures;
                reopenWorkbench();
            }
        }
        QStringList found;
        for (const Route& r : routes) found << r.describe() + QStringLiteral(" (") + r.editor + u')';
        qInfo().noquote() << "editors:" << found.join(QStringLiteral(", "));
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u'\n')));
    }
};

QTEST_MAIN(TestHostileInput)
#include "tst_hostileinput.moc"
