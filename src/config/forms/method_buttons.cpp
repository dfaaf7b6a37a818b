/*
 * Builds a group box of stacked speed buttons and keeps one index in step with the button that is
 * down. Code reaches the choice through SetItemIndex and the operator through Clicked. Both store
 * the new index before they run OnClick, so a handler that asks for the index reads the new one.
 */
#include "config/forms/method_buttons.h"

#include "platform/controls/buttons.h"
#include "platform/controls/stdctrls.h"
#include "platform/graphics/bitmap.h"

namespace qmx {

namespace {
constexpr int kCaptionTop = 18;  // below the box's caption
constexpr int kButtonHeight = 25;
constexpr int kInset = 8;
constexpr int kGroup = 1;  // the one exclusive group of the box
}  // namespace

// Three buttons give 18 + 3 * 25 + 6 = 99 pixels.
int TMethodButtons::BoxHeight(int count) { return kCaptionTop + count * kButtonHeight + 6; }

TMethodButtons::TMethodButtons(TComponent* owner, TWinControl* parent, const char* name, const char* caption, int x,
                               int y, int w, const std::vector<TMethodButtonItem>& items) {
    box_ = MakeControl<TGroupBox>(owner, parent, name, x, y, w, BoxHeight(static_cast<int>(items.size())));
    box_->SetCaption(caption);
    for (const TMethodButtonItem& item : items) {
        // Taken before the button is added, so it is the button's own position: the same number
        // places it, finds its glyph name and reports its click.
        const int i = Count();
        auto* b = MakeControl<TSpeedButton>(owner, box_, item.Name, kInset, kCaptionTop + i * kButtonHeight,
                                            w - 2 * kInset, kButtonHeight);
        b->SetCaption(item.Caption);
        b->SetGroupIndex(kGroup);
        b->SetLayout(blGlyphLeft);
        b->SetMargin(4);
        // Holds this object's address, so the object must stay in place while the buttons can be
        // clicked.
        b->OnClick = [this, i](TObject&) { Clicked(i); };
        buttons_.push_back(b);
        glyphs_.emplace_back(item.Glyph);
    }
}

int TMethodButtons::GetItemIndex() const { return index_; }

void TMethodButtons::SetItemIndex(int index) {
    if (index < 0 || index >= Count()) {
        // No method: every button up.
        for (TSpeedButton* b : buttons_) {
            // An exclusive group does not let its last down button rise; the permission is lent
            // for this one change.
            b->SetAllowAllUp(true);
            b->SetDown(false);
            b->SetAllowAllUp(false);
        }
        index_ = -1;
        return;
    }
    // Done even for an unchanged index, so the button shown agrees with it.
    buttons_[static_cast<size_t>(index)]->SetDown(true);
    if (index == index_) return;
    index_ = index;
    if (OnClick) OnClick(*box_);
}

void TMethodButtons::UserSelect(int index) {
    if (index < 0 || index >= Count()) return;
    buttons_[static_cast<size_t>(index)]->UserClick();
}

// A click on the chosen button ends at the index comparison, so OnClick is not repeated.
void TMethodButtons::Clicked(int index) {
    // The button went down by the operator's click: the choice follows it.
    if (!buttons_[static_cast<size_t>(index)]->GetDown()) return;
    if (index == index_) return;
    index_ = index;
    if (OnClick) OnClick(*box_);
}

void TMethodButtons::LoadGlyphs(const std::function<bool(TBitmap& glyph, const std::string& name)>& load) {
    if (!load) return;
    for (int i = 0; i < Count(); ++i) {
        TBitmap glyph;
        if (load(glyph, glyphs_[static_cast<size_t>(i)])) buttons_[static_cast<size_t>(i)]->SetGlyph(&glyph);
    }
}

}  // namespace qmx
