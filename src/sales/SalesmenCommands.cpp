#include "SalesmenCommands.h"

#include <QApplication>
#include <QMdiSubWindow>
#include <memory>

#include "Context.h"
#include "Frm_AddPeople.h"
#include "Frm_AddTC.h"
#include "Frm_Count_TC.h"
#include "Frm_Data.h"
#include "Frm_Main.h"
#include "Frm_PeopleData.h"
#include "Frm_PeopleTC.h"

namespace qv {

namespace {

bool hasRows(const Dataset* ds) { return ds && ds->isOpen() && ds->rowCount() > 0 && ds->currentRow() >= 0; }

// The window the editors open over: the list window when one is shown, else the main window.
QWidget* editorParent(Frm_Main& main) {
    QWidget* modal = QApplication::activeModalWidget();
    return modal ? modal : &main;
}

// Runs `open` unless an editor it opened is still shown (the list's button and the main menu reach
// the same command).
auto oneAtATime() {
    auto open = std::make_shared<bool>(false);
    return [open](const std::function<void()>& run) {
        if (*open) return;
        *open = true;
        struct Reset {
            bool& flag;
            ~Reset() { flag = false; }
        } reset{*open};
        run();
    };
}

}  // namespace

void installSalesmenCommands(Context& ctx, Frm_Main& main) {
    main.setHandler(Frm_Main::kPeopleList, [&ctx, &main] {
        Frm_PeopleData window(ctx, &main);
        window.load();
        ctx.runModal(window);
    });
    main.setHandler(QStringLiteral("Menu_PeopleTC"), [&ctx, &main] {
        Frm_PeopleTC window(ctx, &main);
        window.load();
        ctx.runModal(window);
    });

    auto people = oneAtATime();
    auto openPeople = [&ctx, &main, people](Frm_AddPeople::Mode mode) {
        people([&] {
            Frm_AddPeople editor(ctx, mode, editorParent(main));
            ctx.runModal(editor);
        });
    };
    // The salesman editor opens in edit mode also on an empty list (it shows empty boxes then).
    main.setHandler(QStringLiteral("AddPeople"), [openPeople] { openPeople(Frm_AddPeople::Mode::Add); });
    main.setHandler(QStringLiteral("EditPeople"), [openPeople] { openPeople(Frm_AddPeople::Mode::Edit); });

    auto rates = oneAtATime();
    auto openRate = [&ctx, &main, rates](Frm_AddTC::Mode mode) {
        if (mode == Frm_AddTC::Mode::Edit && !hasRows(ctx.data.Qry_PeopleTC)) return;
        rates([&] {
            Frm_AddTC editor(ctx, mode, editorParent(main));
            ctx.runModal(editor);
        });
    };
    main.setHandler(QStringLiteral("Add_PeopleTC"), [openRate] { openRate(Frm_AddTC::Mode::Add); });
    main.setHandler(QStringLiteral("Edit_PeopleTC"), [openRate] { openRate(Frm_AddTC::Mode::Edit); });

    main.setHandler(QStringLiteral("Menu_PeopleTCStat"), [&ctx, &main] {
        bool created = false;
        auto* w = main.showChildForm<Frm_Count_TC>([&ctx, &created] {
            created = true;
            return new Frm_Count_TC(ctx);
        });
        if (!w || !created) return;
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget())) sub->showMaximized();
        w->prepare();
    });
}

}  // namespace qv
