/*
 * Shows a bar of navigation buttons that takes the keyboard focus as one control and reports
 * clicks for an attached chart panel. A press first moves the focus mark through the bar and
 * starts a repeat timer; a click then reaches ButtonClicked, which refreshes the button states
 * before it raises the event. Layout runs again whenever the bar's bounds or a button's visibility
 * change, with sizing_ stopping it from re-entering itself. Attaching a panel registers the bar as
 * listener and for notice of the panel's removal, and both have to be undone before the bar goes
 * away.
 */
#include "charts/editor/plot_navigator_p.h"

#include <algorithm>

#include "charts/canvas/utilities.h"
#include "platform/controls/forms.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/rtl/value_scope.h"

namespace qmx {

// clang-format off
QMX_BEGIN_CLASS(TPlotNavButton, TSpeedButton)
QMX_END_CLASS()
QMX_BEGIN_CLASS(TCustomPlotNavigator, TCustomPanelNoCaption)
QMX_END_CLASS()
// clang-format on

namespace {
// Indexed by TPlotNavigateBtn, so the order has to follow the enum. LoadGlyphs also builds picture
// names from these strings, such as "PlotNav_First", so renaming one changes which picture is
// looked up.
constexpr const char* kPlotNavNames[kPlotNavButtonCount] = {"First",  "Prior", "Next", "Last",  "Insert",
                                                            "Delete", "Edit",  "Post", "Cancel"};
}  // namespace

const char* PlotNavButtonName(TPlotNavigateBtn index) { return kPlotNavNames[index]; }

// ---- TPlotNavButton -------------------------------------------------------------------------

TPlotNavButton::TPlotNavButton(TComponent* owner) : TSpeedButton(owner), timer_(new TTimer(this)) {
    timer_->SetEnabled(false);
    timer_->OnTimer = [this](TObject&) { RepeatTick(); };
}

// The timer belongs to this button and outlives this destructor body, so its handler is removed
// first; a late tick would otherwise call into a partly destroyed button.
TPlotNavButton::~TPlotNavButton() { timer_->OnTimer = nullptr; }

// Null when there is no parent or the parent is another kind of control; callers test for it.
TCustomPlotNavigator* TPlotNavButton::Bar() const { return dynamic_cast<TCustomPlotNavigator*>(GetParent()); }

void TPlotNavButton::DoMouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TSpeedButton::DoMouseDown(button, shift, x, y);
    if (button != mbLeft || !GetEnabled()) return;
    if (TCustomPlotNavigator* bar = Bar()) bar->ButtonPressed(*this);
    // Switching off, setting the interval and switching on again makes each press wait the full
    // first delay. RepeatTick then changes to the shorter-named kRepeatMs interval.
    timer_->SetEnabled(false);
    timer_->SetInterval(kFirstRepeatMs);
    timer_->SetEnabled(true);
}

void TPlotNavButton::DoMouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    // Stopped before the release clicks, so a failing click leaves no
    // timer behind.
    timer_->SetEnabled(false);
    TSpeedButton::DoMouseUp(button, shift, x, y);
}

void TPlotNavButton::SetVisible(bool visible) {
    // Has to be read before the base call, which changes the value it compares with.
    const bool changed = visible != GetVisible();
    TSpeedButton::SetVisible(visible);
    if (TCustomPlotNavigator* bar = Bar(); changed && bar) bar->LayoutButtons();
}

void TPlotNavButton::RepeatTick() {
    timer_->SetInterval(kRepeatMs);
    // A button disabled meanwhile (the last page reached) stops repeating.
    if (!Pressed() || !GetEnabled()) return;
    // Without the stop, a click that fails would fail again at each tick while the button is held.
    // The exception still goes on to the caller.
    try {
        Click();
    } catch (...) {
        timer_->SetEnabled(false);
        throw;
    }
}

// The bar holds the real focus; a button only draws the mark, and only when it is the bar's chosen
// one.
bool TPlotNavButton::ShowsFocus() const {
    const TCustomPlotNavigator* bar = Bar();
    return bar && bar->FocusedButton() == Index && bar->Focused();
}

void TPlotNavButton::Paint() {
    TSpeedButton::Paint();
    if (!ShowsFocus()) return;
    TCanvas& canvas = Canvas();
    // Inset by 3 pixels and moved by 1 while pressed: a 20 by 18 button gives 3,3,17,15, or
    // 4,4,18,16 when pressed. The clear brush keeps the rectangle from covering the glyph.
    TRect r{3, 3, GetWidth() - 3, GetHeight() - 3};
    if (Pressed()) r = TRect{r.Left + 1, r.Top + 1, r.Right + 1, r.Bottom + 1};
    canvas.Brush().SetStyle(bsClear);
    canvas.Pen().SetStyle(psDot);
    canvas.Pen().SetColor(clWindowText);
    canvas.Pen().SetWidth(1);
    canvas.Rectangle(r);
}

// ---- TCustomPlotNavigator -------------------------------------------------------------------

TCustomPlotNavigator::TCustomPlotNavigator(TComponent* owner, const TClassBitmapLibrary* glyphs)
    : TCustomPanelNoCaption(owner), glyphs_(glyphs), hints_(std::make_unique<TStringList>()) {
    SetBevelOuter(bvNone);
    SetBevelInner(bvNone);
    SetCaption("");
    hints_->OnChange = [this](TObject&) { ApplyHints(); };
    BuildButtons();
    ApplyHints();
    // Comes after BuildButtons, because LayoutButtons does nothing until the last button exists.
    SetBounds(GetLeft(), GetTop(), kCreatedWidth, kCreatedHeight);
}

// Destroying comes first so that a removal notice arriving during teardown doesn't refresh the
// button states. DetachPanel then keeps the panel from calling a listener that is gone.
TCustomPlotNavigator::~TCustomPlotNavigator() {
    Destroying();
    hints_->OnChange = nullptr;
    DetachPanel();
}

void TCustomPlotNavigator::BuildButtons() {
    for (int i = 0; i < kPlotNavButtonCount; ++i) {
        const auto index = static_cast<TPlotNavigateBtn>(i);
        auto* b = new TPlotNavButton(this);
        b->Index = index;
        b->SetFlat(true);
        b->SetBounds(i * kMinButtonWidth, 0, kMinButtonWidth, kMinButtonHeight);
        b->SetEnabled(false);
        b->OnClick = [this, index](TObject&) { ButtonClicked(index); };
        b->SetParent(this);
        buttons_[i] = b;
    }
    LoadGlyphs(glyphs_);
    // Leaves the first four buttons visible and hides those from nbInsert on; each has its parent
    // by now, so hiding it also lays out the bar.
    for (int i = nbInsert; i < kPlotNavButtonCount; ++i) buttons_[i]->SetVisible(false);
    LayoutButtons();
}

void TCustomPlotNavigator::LoadGlyphs(const TClassBitmapLibrary* glyphs) {
    glyphs_ = glyphs;
    if (!glyphs_) return;
    for (TPlotNavButton* b : buttons_) {
        if (!b) continue;
        TBitmap picture;
        // A missing picture skips just this button and leaves its glyph as it was.
        if (!glyphs_->LoadBitmapForClassNames(picture, std::string("PlotNav_") + PlotNavButtonName(b->Index), ""))
            continue;
        b->SetGlyph(&picture);
        b->SetNumGlyphs(2);
    }
}

void TCustomPlotNavigator::SetHints(const TStrings* hints) {
    if (hints) hints_->Assign(*hints);
    else hints_->Clear();
    ApplyHints();
}

void TCustomPlotNavigator::ApplyHints() {
    for (int i = 0; i < kPlotNavButtonCount; ++i) {
        if (!buttons_[i]) continue;
        std::string text = DefaultHint(static_cast<TPlotNavigateBtn>(i));
        // Falls back per button: a list holding just "Start" changes the first hint, while the
        // others, and any with an empty entry, keep their defaults.
        if (i < hints_->Count() && !(*hints_)[i].empty()) text = (*hints_)[i];
        buttons_[i]->SetHint(text);
    }
}

int TCustomPlotNavigator::VisibleCount() const {
    int n = 0;
    for (const TPlotNavButton* b : buttons_)
        if (b && b->GetVisible()) ++n;
    return n;
}

void TCustomPlotNavigator::LayoutButtons() {
    // Setting bounds below leads back here through BoundsChanged, hence the flag; the second test
    // covers calls made while the buttons are still being built.
    if (sizing_ || !buttons_[kPlotNavButtonCount - 1]) return;
    // At least 1, so a bar with all its buttons hidden doesn't divide by zero.
    const int count = std::max(1, VisibleCount());
    int w = std::max(GetWidth(), count * kMinButtonWidth);
    const int h = std::max(GetHeight(), kMinButtonHeight);
    buttonWidth_ = w / count;
    // An unaligned bar shrinks to a whole multiple of the button width: 243 pixels for 4 buttons
    // become 240, provided the minimum width is no more than 60.
    if (GetAlign() == alNone) w = count * buttonWidth_;
    if (w != GetWidth() || h != GetHeight()) {
        TValueScope sizing(sizing_, true);
        SetBounds(GetLeft(), GetTop(), w, h);
    }
    // An aligned bar keeps the width its parent gives it; the pixels that
    // do not divide evenly are spread one per button.
    const int shared = std::max(GetWidth(), count * kMinButtonWidth);
    buttonWidth_ = shared / count;
    const int leftover = GetAlign() == alNone ? 0 : shared - count * buttonWidth_;
    const int buttonHeight = GetHeight() - (GetBorderStyle() == bsSingle ? 4 : 0);
    // Spreads the leftover pixels along the row. With 4 buttons in an aligned 243 pixels, the
    // width is 60 and 3 are left; error runs 2, 3, 0, 1, 2, giving widths 61, 60, 61, 61, which
    // add up to 243.
    int error = count / 2;
    int x = 0;
    TValueScope sizing(sizing_, true);
    for (TPlotNavButton* b : buttons_) {
        if (!b->GetVisible()) {
            // Hidden buttons are parked just beyond the right edge and take no share of the width.
            b->SetBounds(GetWidth() + 1, 0, buttonWidth_, buttonHeight);
            continue;
        }
        int extra = 0;
        if (leftover != 0) {
            error -= leftover;
            if (error < 0) {
                error += count;
                extra = 1;
            }
        }
        b->SetBounds(x, 0, buttonWidth_ + extra, buttonHeight);
        x += buttonWidth_ + extra;
    }
}

void TCustomPlotNavigator::BoundsChanged() {
    TCustomPanelNoCaption::BoundsChanged();
    LayoutButtons();
}

void TCustomPlotNavigator::SetTimerSource(ITimerSource* source) {
    for (TPlotNavButton* b : buttons_) b->RepeatTimer().SetTimerSource(source);
}

void TCustomPlotNavigator::SetFocusedButton(TPlotNavigateBtn index) {
    if (index == focused_) return;
    const TPlotNavigateBtn old = focused_;
    focused_ = index;
    RepaintButton(old);
    RepaintButton(focused_);
}

void TCustomPlotNavigator::RepaintButton(TPlotNavigateBtn index) {
    if (buttons_[index]) buttons_[index]->Invalidate();
}

// The chosen button is set before the focus, so that DoEnter repaints the right one.
void TCustomPlotNavigator::ButtonPressed(TPlotNavButton& button) {
    SetFocusedButton(button.Index);
    if (!Focused() && CanFocus()) SetFocus();
}

void TCustomPlotNavigator::ButtonClicked(TPlotNavigateBtn index) {
    UpdateButtonStates();
    if (OnButtonClicked) OnButtonClicked(*this, index);
}

// Handled keys are set to 0. Space on a disabled button is used up without a click. The arrows
// skip hidden buttons but not disabled ones, and at either end the choice stays where it is.
void TCustomPlotNavigator::DoKeyDown(uint16_t& key, TShiftState shift) {
    TCustomPanelNoCaption::DoKeyDown(key, shift);
    switch (key) {
        case vk::Space:
            if (buttons_[focused_]->GetEnabled()) buttons_[focused_]->Click();
            key = 0;
            break;
        case vk::Right:
            for (int i = focused_ + 1; i < kPlotNavButtonCount; ++i)
                if (buttons_[i]->GetVisible()) {
                    SetFocusedButton(static_cast<TPlotNavigateBtn>(i));
                    break;
                }
            key = 0;
            break;
        case vk::Left:
            for (int i = focused_ - 1; i >= 0; --i)
                if (buttons_[i]->GetVisible()) {
                    SetFocusedButton(static_cast<TPlotNavigateBtn>(i));
                    break;
                }
            key = 0;
            break;
        default: break;
    }
}

void TCustomPlotNavigator::DoEnter() {
    TCustomPanelNoCaption::DoEnter();
    RepaintButton(focused_);
}

void TCustomPlotNavigator::DoExit() {
    TCustomPanelNoCaption::DoExit();
    RepaintButton(focused_);
}

// Makes up for the state updates that EnabledChanged skips while the bar is loading.
void TCustomPlotNavigator::Loaded() {
    TCustomPanelNoCaption::Loaded();
    LayoutButtons();
    ApplyHints();
    UpdateButtonStates();
}

void TCustomPlotNavigator::EnabledChanged() {
    TCustomPanelNoCaption::EnabledChanged();
    if (!IsLoading()) UpdateButtonStates();
}

// Passing null detaches and still refreshes the states; passing the current panel does nothing, so
// the listener isn't added twice.
void TCustomPlotNavigator::AttachPanel(TCustomPlotPanel* panel) {
    if (panel == panel_) return;
    DetachPanel();
    panel_ = panel;
    if (panel_) {
        panel_->FreeNotification(this);
        panel_->ListenerList.AddListener(this);
    }
    UpdateButtonStates();
}

void TCustomPlotNavigator::DetachPanel() {
    if (!panel_) return;
    panel_->RemoveListener(this);
    panel_->RemoveFreeNotification(this);
    panel_ = nullptr;
}

void TCustomPlotNavigator::Notification(TComponent* component, TOperation operation) {
    TCustomPanelNoCaption::Notification(component, operation);
    if (operation == opRemove && component == panel_) {
        // Only the pointer is cleared, since the panel itself is being removed.
        panel_ = nullptr;
        if (!IsDestroying()) UpdateButtonStates();
    }
}

void TCustomPlotNavigator::PlotEvent(const TPlotEvent& event) { ChartEvent(event); }

}  // namespace qmx
