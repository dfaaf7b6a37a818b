// The navigator bar: a row of small buttons (First, Prior, Next, Last and
// the hidden Insert, Delete, Edit, Post, Cancel) that moves through pages
// of a chart or rows of a grid. Descendants decide what the buttons do and
// when they are enabled; the bar lays the buttons out, repeats a held
// button, takes Space, Left and Right, and hears the events of the chart it
// is attached to.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "charts/canvas/panel.h"
#include "platform/components/strings.h"
#include "platform/controls/buttons.h"

namespace qmx {

class ITimerSource;
class TClassBitmapLibrary;
class TCustomPlotNavigator;
class TTimer;

enum TPlotNavigateBtn : uint8_t { nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbEdit, nbPost, nbCancel };
QMX_ENUM_NAMES(TPlotNavigateBtn, "nbFirst", "nbPrior", "nbNext", "nbLast", "nbInsert", "nbDelete", "nbEdit", "nbPost",
               "nbCancel")
inline constexpr int kPlotNavButtonCount = 9;

using TNotifyButtonClickedEvent = TEvent<void(TObject& sender, TPlotNavigateBtn index)>;

// The button's name: the default hint and the glyph picture's suffix
// ("PlotNav_" + name).
const char* PlotNavButtonName(TPlotNavigateBtn index);

// One button of the bar. A press starts a timer; after 400 ms, and then
// every 100 ms, the button clicks again while it is still held down.
class TPlotNavButton : public TSpeedButton {
    QMX_DECLARE_CLASS(TPlotNavButton)
public:
    explicit TPlotNavButton(TComponent* owner);
    ~TPlotNavButton() override;

    static constexpr int kFirstRepeatMs = 400;
    static constexpr int kRepeatMs = 100;

    TPlotNavigateBtn Index = nbFirst;
    TTimer& RepeatTimer() const { return *timer_; }

    void DoMouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void DoMouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    // Showing or hiding a button lays the bar out again.
    void SetVisible(bool visible) override;
    // The face, then the focus rectangle when this is the bar's focused
    // button and the bar has the focus.
    void Paint() override;
    // Whether Paint draws the focus rectangle now.
    bool ShowsFocus() const;

private:
    TCustomPlotNavigator* Bar() const;
    void RepeatTick();
    TTimer* timer_;
};

class TCustomPlotNavigator : public TCustomPanelNoCaption, public IPanelEventListener {
    QMX_DECLARE_CLASS(TCustomPlotNavigator)
public:
    // glyphs: where the "PlotNav_*" pictures are found (nullptr: buttons
    // without glyphs until LoadGlyphs).
    explicit TCustomPlotNavigator(TComponent* owner, const TClassBitmapLibrary* glyphs = nullptr);
    ~TCustomPlotNavigator() override;

    static constexpr int kMinButtonWidth = 20;
    static constexpr int kMinButtonHeight = 18;
    static constexpr int kCreatedWidth = 241;
    static constexpr int kCreatedHeight = 25;

    TPlotNavButton* Button(TPlotNavigateBtn index) const { return buttons_[index]; }
    // Width the visible buttons share (before leftover pixels).
    int ButtonWidth() const { return buttonWidth_; }
    TPlotNavigateBtn FocusedButton() const { return focused_; }
    void SetFocusedButton(TPlotNavigateBtn index);
    // Loads both faces of every button from "PlotNav_" + name.
    void LoadGlyphs(const TClassBitmapLibrary* glyphs);

    // Custom hints: the first nine non-empty entries replace the default
    // ones; any change of the list applies them again.
    TStrings& Hints() const { return *hints_; }
    void SetHints(const TStrings* hints);
    static std::string DefaultHint(TPlotNavigateBtn index) { return PlotNavButtonName(index); }

    // The chart whose events the bar hears (nullptr: none).
    TCustomPlotPanel* Panel() const { return panel_; }
    virtual void AttachPanel(TCustomPlotPanel* panel);

    // ---- what descendants give the bar ----
    // Called once by the constructor: the nine buttons, the last five hidden.
    virtual void BuildButtons();
    // Every event of the attached chart.
    virtual void ChartEvent(const TPlotEvent& event) {}
    virtual void UpdateButtonStates() {}
    virtual int PageCount() { return 1; }
    virtual void PrintPages() {}
    // A button was clicked: the states are updated, then OnButtonClicked.
    virtual void ButtonClicked(TPlotNavigateBtn index);

    TNotifyButtonClickedEvent OnButtonClicked;

    // Lays the visible buttons out over the bar (also after every change
    // of size or of a button's visibility).
    void LayoutButtons();
    // The ticks of every button's repeat timer (tests); nullptr: the runtime's.
    void SetTimerSource(ITimerSource* source);

    void DoKeyDown(uint16_t& key, TShiftState shift) override;
    void DoEnter() override;
    void DoExit() override;
    void BoundsChanged() override;
    void PlotEvent(const TPlotEvent& event) override;

protected:
    void Loaded() override;
    void EnabledChanged() override;
    void Notification(TComponent* component, TOperation operation) override;
    void DetachPanel();

private:
    friend class TPlotNavButton;
    void ApplyHints();
    void ButtonPressed(TPlotNavButton& button);
    void RepaintButton(TPlotNavigateBtn index);
    int VisibleCount() const;

    TPlotNavButton* buttons_[kPlotNavButtonCount] = {};
    const TClassBitmapLibrary* glyphs_;
    std::unique_ptr<TStringList> hints_;
    TCustomPlotPanel* panel_ = nullptr;
    TPlotNavigateBtn focused_ = nbFirst;
    int buttonWidth_ = kMinButtonWidth;
    bool sizing_ = false;
};

}  // namespace qmx
