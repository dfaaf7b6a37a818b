// A choice of measuring method as a row of exclusive glyph buttons in a
// captioned group box: one speed button per method, all in one group so
// exactly one is down. It reads like a radio group: ItemIndex is the down
// button, setting it from code runs OnClick when it changes, and the
// operator's click on a button that is not down runs OnClick once. The
// buttons and the box are owned by the dialog that builds them; this object
// only ties them together. Window thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/controls/controls.h"

namespace qmx {

class TBitmap;
class TGroupBox;
class TSpeedButton;

// One method: the button's component name, caption and glyph name in the
// picture library.
struct TMethodButtonItem {
    const char* Name;
    const char* Caption;
    const char* Glyph;
};

class TMethodButtons {
public:
    // The box at (x, y), w wide, tall enough for the buttons stacked.
    TMethodButtons(TComponent* owner, TWinControl* parent, const char* name, const char* caption, int x, int y, int w,
                   const std::vector<TMethodButtonItem>& items);

    TGroupBox* Box() const { return box_; }
    int Count() const { return static_cast<int>(buttons_.size()); }
    TSpeedButton& Button(int index) const { return *buttons_.at(static_cast<size_t>(index)); }

    // The down button, -1 when none is.
    int GetItemIndex() const;
    // Puts that button down (others up); out of range puts none down. Runs
    // OnClick when the index changed, as a radio group's does.
    void SetItemIndex(int index);
    // The operator clicked that button.
    void UserSelect(int index);

    // Each button's glyph by its name; a name the loader cannot give leaves
    // that button with its caption only.
    void LoadGlyphs(const std::function<bool(TBitmap& glyph, const std::string& name)>& load);

    TNotifyEvent OnClick;

    // Height of the box for that many buttons.
    static int BoxHeight(int count);

private:
    void Clicked(int index);
    TGroupBox* box_ = nullptr;
    std::vector<TSpeedButton*> buttons_;
    std::vector<std::string> glyphs_;
    int index_ = -1;
};

}  // namespace qmx
