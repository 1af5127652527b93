/*
 * Registers the main window's handlers for the customer and contact editors and for deleting a
 * contact. The two customer-editor commands share one flag, so a second customer editor cannot
 * open while one is running. Adding a customer presets the category selected in the workbench
 * tree. Editing requires a current customer, adding a contact requires a current customer, and
 * editing a contact requires a current contact. Deleting checks ownership, asks, then removes the
 * contact and settles the customer's main contact inside one transaction.
 */
#include "CustomerEditorCommands.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTreeWidget>
#include <memory>

#include "ContactRules.h"
#include "Context.h"
#include "Frm_AddContact.h"
#include "Frm_AddCust.h"
#include "Frm_Data.h"
#include "Frm_Main.h"
#include "LoginState.h"
#include "Prompter.h"
#include "Transaction.h"

namespace qv {

namespace {

const QString kNotice = QStringLiteral("提醒");
const QString kQuestion = QStringLiteral("询问");
const QString kNotYourContact = QStringLiteral("不是你的联系人，你没有权限删除！");
const QString kAskDeleteContact = QStringLiteral("你确定要删除该联系人吗！");

// A current row is needed as well as rows, since editing and deleting act on the current record.
bool hasRows(const Dataset* ds) { return ds && ds->isOpen() && ds->rowCount() > 0 && ds->currentRow() >= 0; }

// The category selected in the workbench's category tree, when the workbench is open and a
// category below the root is selected: the node text is the code, "-" and the name.
bool workbenchCategory(const Frm_Main& main, QString* code, QString* name) {
    if (!main.mdiArea()) return false;
    for (QMdiSubWindow* sub : main.mdiArea()->subWindowList()) {
        QWidget* w = sub->widget();
        if (!w || w->objectName() != QLatin1String("Frm_Custom")) continue;
        auto* tree = w->findChild<QTreeWidget*>(QStringLiteral("TreeView1"));
        QTreeWidgetItem* node = tree ? tree->currentItem() : nullptr;
        // Only the first workbench subwindow found is looked at; with the root or no node selected
        // there is no preset.
        if (!node || !node->parent()) return false;
        const QString text = node->text(0);
        const qsizetype dash = text.indexOf(QLatin1Char('-'));
        // Split at the first dash: "0102-Retail" gives code "0102" and name "Retail", and "01-A-B"
        // gives name "A-B".
        if (dash < 0) return false;
        *code = text.left(dash);
        *name = text.mid(dash + 1);
        return true;
    }
    return false;
}

void deleteContact(Context& ctx, Frm_Main& main) {
    Frm_Data& data = ctx.data;
    Dataset& contacts = *data.Qry_Contact;
    if (!hasRows(&contacts)) return;
    if (!ownsContact(ctx, contacts.text(QStringLiteral("F_User")))) {
        tellNotYourContact(ctx, &main);
        return;
    }
    if (!ctx.prompter.askYesNo(kAskDeleteContact, kQuestion, &main)) return;

    // Read before remove(), after which the row is no longer the contact's.
    const QString custCode = contacts.text(QStringLiteral("CustCode"));
    const QString name = contacts.text(QStringLiteral("Name"));
    const bool wasMain = contacts.value(QStringLiteral("Main")).toInt() != 0;
    Transaction tx(data.db());
    // The row is removed first, so the settle query no longer sees it among the main contacts.
    // Both steps run before commit, so a throw from either leaves tx uncommitted.
    contacts.remove();
    // The customer's main contact must not go on naming a person who is no longer there.
    contactrules::settleMainContactAfterDelete(data.db(), data.Qry_Cust, custCode, name, wasMain);
    tx.commit();
}

}  // namespace

bool ownsContact(const Context& ctx, const QString& owner) {
    const LoginState* login = ctx.login;
    // Without login state, or with permit 0, any contact may be deleted; otherwise the owner must
    // equal the current user exactly, case included.
    return !login || login->userPermit() == 0 || owner == login->currentUser();
}

void tellNotYourContact(Context& ctx, QWidget* parent) {
    ctx.prompter.message(kNotYourContact, kNotice, QMessageBox::Information, QMessageBox::Ok, parent);
}

void installCustomerEditorCommands(Context& ctx, Frm_Main& main) {
    // Shared because the lambda is copied into two handlers, which must see one flag.
    auto editorOpen = std::make_shared<bool>(false);
    auto openCustomerEditor = [&ctx, &main, editorOpen](Frm_AddCust::Mode mode) {
        if (*editorOpen) return;
        // Returns before the flag is set, so a refused edit never blocks the next command.
        if (mode == Frm_AddCust::Mode::Edit && !hasRows(ctx.data.Qry_Cust)) return;
        *editorOpen = true;
        // Clears the flag on every way out of the lambda, including an exception from the modal
        // run.
        struct Reset {
            bool& flag;
            ~Reset() { flag = false; }
        } reset{*editorOpen};
        Frm_AddCust editor(ctx, mode, &main);
        QString code, name;
        if (mode == Frm_AddCust::Mode::Add && workbenchCategory(main, &code, &name))
            editor.setCategoryPreset(code, name);
        ctx.runModal(editor);
    };
    main.setHandler(QStringLiteral("AddCust"),
                    [openCustomerEditor] { openCustomerEditor(Frm_AddCust::Mode::Add); });
    main.setHandler(QStringLiteral("EditCust"),
                    [openCustomerEditor] { openCustomerEditor(Frm_AddCust::Mode::Edit); });

    main.setHandler(QStringLiteral("AddContact"), [&ctx, &main] {
        // A new contact belongs to the current customer, so a list without one opens nothing.
        if (!hasRows(ctx.data.Qry_Cust)) return;
        Frm_AddContact editor(ctx, Frm_AddContact::Mode::Add, &main);
        ctx.runModal(editor);
    });
    main.setHandler(QStringLiteral("EditContact"), [&ctx, &main] {
        if (!hasRows(ctx.data.Qry_Contact)) return;
        Frm_AddContact editor(ctx, Frm_AddContact::Mode::Edit, &main);
        ctx.runModal(editor);
    });
    main.setHandler(QStringLiteral("DelContact"), [&ctx, &main] { deleteContact(ctx, main); });
}

}  // namespace qv
