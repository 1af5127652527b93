/*
 * Looks up the commands an editor state enables by scanning one static table in order.
 */
#include "SaleBillStates.h"

namespace qv::salestate {

Commands enabledIn(State state) {
    struct Row {
        State state;
        Commands commands;
    };
    static const Row table[] = {
        {State::NewPrepared, Add | Delete | Prior | Next | Print | Setup | Close},
        {State::Shown, Add | Edit | Delete | Prior | Next | Print | Setup | Close},
        {State::ShownOnOpening, Edit | Delete | Prior | Next | Print | Setup | Close},
        {State::Editing, Save | Cancel | AddLine | DelLine | Print | Setup | Close},
        {State::Empty, Add | Close},
    };
    for (const Row& r : table)
        if (r.state == state) return r.commands;
    // A state that has no row in the table enables only Close, so the window can still be closed.
    return Close;
}

}  // namespace qv::salestate
