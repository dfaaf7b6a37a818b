// Windows the program shows of its own accord, not at the operator's asking:
// the head simulator's window, which every reset of the simulated link shows
// again, a reconnect made from the configuration dialog among them. A window
// shown while a dialog runs modally is otherwise made modal over it until it
// hides (a preview or picture opened from the dialog); one shown of its own
// accord is not, so the dialog keeps its buttons, keys and close box and the
// window comes to hand once the dialog has gone.
#pragma once

namespace qmx {

class TCustomForm;

void SetShownOfItsOwnAccord(TCustomForm& form, bool own = true);
bool ShownOfItsOwnAccord(const TCustomForm& form);

}  // namespace qmx
