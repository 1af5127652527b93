#pragma once
#include <QIcon>

namespace qv {

// The program's own icon, in every size it is drawn in (compiled into the program).
QIcon programIcon();

// Makes programIcon() the icon of every window of the application and names the desktop entry
// (quorvan.desktop) the windows belong to. Called once the application object exists.
void installProgramIcon();

}  // namespace qv
