#pragma once
#include <QString>

class QWidget;

namespace qv {

struct Context;
class Frm_Main;

// Connects the main window's customer and contact record commands to their windows:
// AddCust / EditCust open the customer editor (one at a time; editing needs a current customer),
// AddContact / EditContact open the contact editor, DelContact deletes the current contact after
// the ownership check and the question.
void installCustomerEditorCommands(Context& ctx, Frm_Main& main);

// An operator who is not unrestricted deletes only the contacts he owns: false for another operator's
// contact. tellNotYourContact() shows the contact delete's refusal.
bool ownsContact(const Context& ctx, const QString& owner);
void tellNotYourContact(Context& ctx, QWidget* parent);

}  // namespace qv
