/*
 * Connects the layout arithmetic in core_ with the real controls. CaptureLayout has to come first;
 * after it ApplyResize scales everything, while CaptureLateControls adds newer controls and scales
 * only those. controls_, parents_ and the core's own records share one index, by which the core
 * asks for a control's state and hands back its new bounds. Entries are therefore only appended or
 * set to nullptr, never removed.
 */
#include "core/controls/form_resizer_component.h"

#include <algorithm>
#include <unordered_set>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/graphics.h"

namespace qmx {

namespace {

// The control's published Font (nullptr when its class has none).
TFont* PublishedFont(TControl& control) {
    // Looked up as a published property, so a control whose class does not publish its Font keeps
    // its font size.
    const TPropInfo* p = GetPropInfo(control, "Font");
    if (!p || p->Kind != TTypeKind::tkClass || !p->GetObj) return nullptr;
    return dynamic_cast<TFont*>(p->GetObj(control));
}

bool IsLabel(const TControl& control) {
    return control.ClassInfo().InheritsFrom("TCustomLabel") || control.ClassInfo().InheritsFrom("TLabel");
}

// Aligned to the client area, or a label placed on a chart: left alone.
bool SkipControl(const TControl& control) {
    if (control.GetAlign() == alClient) return true;
    const TWinControl* parent = control.GetParent();
    return IsLabel(control) && parent &&
        (parent->ClassInfo().InheritsFrom("TCustomChart") || parent->ClassInfo().InheritsFrom("TChart"));
}

// A destroyed control still gets a state, marked as not existing, so that the indexes stay in
// step.
TResizerControl StateOf(TControl* control) {
    TResizerControl s;
    if (!control) {
        s.Exists = false;
        return s;
    }
    s.Skip = SkipControl(*control);
    s.Bounds = {control->GetLeft(), control->GetTop(), control->GetWidth(), control->GetHeight()};
    if (TFont* f = PublishedFont(*control)) s.FontSize = f->GetSize();
    return s;
}

}  // namespace

// clang-format off
QMX_BEGIN_CLASS(TFormResizer, TComponent)
    .Bool("ResizeFonts", &TFormResizer::ResizeFonts).Default(false)
    .Int("MinFontSize", &TFormResizer::MinFontSize).Default(8)
    .Int("MaxFontSize", &TFormResizer::MaxFontSize).Default(48)
    .Bool("EnforceMinSize", &TFormResizer::EnforceMinSize).Default(false)
    .Event("OnPostResize", &TFormResizer::OnPostResize)
QMX_END_CLASS()
// clang-format on

TFormResizer::TFormResizer(TComponent* owner) : TComponent(owner) {
    if (!owner) throw EResizerException("TFormResizer created without an owner");
    if (!dynamic_cast<TControl*>(owner)) throw EResizerException("TFormResizer owner must be a panel or form");
}

TFormResizer::~TFormResizer() {
    // Takes back the registrations made in Collect, so no control notifies a resizer that is gone.
    // Destroyed controls have left nullptr.
    for (TControl* c : controls_)
        if (c) c->RemoveFreeNotification(this);
}

// The cast needs no test, as the constructor refuses an owner that is no control.
TControl& TFormResizer::OwnerControl() const { return *static_cast<TControl*>(Owner()); }

void TFormResizer::NotifyPostResize(TObject& sender, TControl* comp, double heightRatio, double widthRatio) {
    if (OnPostResize) OnPostResize(sender, comp, heightRatio, widthRatio);
}

void TFormResizer::Collect(std::vector<TResizerControl>& states, std::vector<bool>& hasFont,
                           const std::function<bool(const TControl&)>& only) {
    TControl& form = OwnerControl();
    // Controls captured earlier are passed over, so repeated calls add no duplicates. A destroyed
    // one stands here as nullptr, so a new control at its old address is still taken.
    const std::unordered_set<const TControl*> known(controls_.begin(), controls_.end());
    for (int i = 0; i < form.ComponentCount(); ++i) {
        auto* c = dynamic_cast<TControl*>(form.Components(i));
        if (!c || known.contains(c) || (only && !only(*c))) continue;
        controls_.push_back(c);
        parents_.push_back(c->GetParent());
        // Makes the control report its destruction to Notification, which clears the pointer.
        c->FreeNotification(this);
        states.push_back(StateOf(c));
        hasFont.push_back(PublishedFont(*c) != nullptr);
    }
}

void TFormResizer::CaptureLayout() {
    if (core_.Captured()) return;
    // The font options reach the core only here, so setting them after the capture does not change
    // the scaling.
    core_.ResizeFonts = ResizeFonts;
    core_.MinFontSize = MinFontSize;
    core_.MaxFontSize = MaxFontSize;
    TControl& form = OwnerControl();
    std::vector<TResizerControl> states;
    std::vector<bool> hasFont;
    Collect(states, hasFont);
    formHeight_ = form.GetHeight();
    formWidth_ = form.GetWidth();
    layoutHeight_ = formHeight_;
    layoutWidth_ = formWidth_;
    core_.CaptureLayout(formHeight_, formWidth_, states, hasFont);
}

void TFormResizer::CaptureLateControls() { CaptureLateControls(nullptr); }

void TFormResizer::CaptureLateControls(const std::function<bool(const TControl&)>& only) {
    if (!core_.Captured()) return;
    // The new controls start at this index: with 40 captured and 5 added, only 40 to 44 are
    // scaled. Controls that the filter refused are not recorded, so a later call can still take
    // them.
    const size_t first = controls_.size();
    std::vector<TResizerControl> states;
    std::vector<bool> hasFont;
    Collect(states, hasFont, only);
    core_.CaptureLate(states, hasFont);
    ApplyFrom(first);
}

void TFormResizer::ApplyResize() {
    TControl& form = OwnerControl();
    if (EnforceMinSize && core_.Captured()) {
        // Never smaller than captured: the owner snaps back before scaling.
        const int h = std::max(form.GetHeight(), formHeight_);
        // Each direction is held by itself: captured at 800 x 600, an owner now 700 wide and 900
        // high becomes 800 x 900.
        const int w = std::max(form.GetWidth(), formWidth_);
        if (h != form.GetHeight() || w != form.GetWidth()) form.SetBounds(form.GetLeft(), form.GetTop(), w, h);
    }
    core_.EnforceMinSize = EnforceMinSize;
    ApplyFrom(0);
}

void TFormResizer::ApplyFrom(size_t first) {
    TControl& form = OwnerControl();
    for (size_t i = first; i < controls_.size(); ++i) {
        TControl* c = controls_[i];
        // Has to run before the scaling, which would otherwise put the control back where it stood
        // on its old parent.
        if (!c || c->GetParent() == parents_[i]) continue;
        parents_[i] = c->GetParent();
        core_.Recapture(i, {c->GetLeft(), c->GetTop(), c->GetWidth(), c->GetHeight()}, layoutHeight_, layoutWidth_);
    }
    int h = form.GetHeight();
    int w = form.GetWidth();
    // Set only for this pass and cleared after it. It goes through the virtual NotifyPostResize,
    // so a derived class can step in.
    core_.OnPostResize = [this](size_t i, double hr, double wr) { NotifyPostResize(*this, controls_[i], hr, wr); };
    core_.ApplyResize(
        h, w, [&](size_t i) { return StateOf(controls_[i]); },
        [&](size_t i, const TResizerResult& r) {
            TControl* c = controls_[i];
            if (!c) return;
            if (r.FontChanged) {
                if (TFont* f = PublishedFont(*c)) {
                    f->SetSize(r.FontSize);
                    // Written back through the property as well, so that the control's own setter
                    // runs for the new size.
                    if (const TPropInfo* p = GetPropInfo(*c, "Font"); p && p->SetObj) p->SetObj(*c, f);
                }
            }
            // The bounds follow the font, so a control that resizes itself for its new font still
            // ends at the scaled place.
            c->SetBounds(r.Bounds.Left, r.Bounds.Top, r.Bounds.Width, r.Bounds.Height);
            // An auto-sized label keeps the width of its caption.
            if (IsLabel(*c)) {
                const TPropInfo* autoSize = GetPropInfo(*c, "AutoSize");
                if (autoSize && autoSize->Kind == TTypeKind::tkBool && autoSize->GetOrd(*c) != 0) {
                    // The small bitmap only lends a canvas to measure on. A label scaled to 150
                    // whose caption is 90 wide in the new font ends 90 wide.
                    TBitmap measure(1, 1);
                    if (TFont* f = PublishedFont(*c)) measure.Canvas().Font().Assign(*f);
                    c->SetWidth(measure.Canvas().TextWidth(c->GetCaption()));
                }
            }
        },
        first);
    core_.OnPostResize = nullptr;
    // Only a pass over all controls sets the size of the last layout. After a pass over late ones
    // the others still stand as laid out for the earlier size, which a later recapture needs.
    if (core_.Captured() && first == 0) {
        layoutHeight_ = h;
        layoutWidth_ = w;
    }
}

void TFormResizer::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation);
    if (operation != opRemove) return;
    // The entry stays as nullptr; erasing it would shift the later controls against parents_ and
    // the core's records.
    for (TControl*& c : controls_)
        if (c == component) c = nullptr;
}

}  // namespace qmx
