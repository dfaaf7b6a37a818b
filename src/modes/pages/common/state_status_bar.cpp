/*
 * Dresses a status bar with owner-drawn state panels and keeps its picture in step with the
 * device. Painting and comparing both go through PanelLook, so they judge a panel by the same
 * rule. A paint started by an attached bar records the look it drew in the shared state, and
 * RepaintIfChanged holds that record against the present look. Attach comes first, as it installs
 * the handlers and opens the record.
 */
#include "modes/pages/common/state_status_bar.h"

#include <vector>

#include "platform/controls/comctrls.h"
#include "platform/graphics/canvas.h"

namespace qmx {

TColor StatePanelFill(TStatePanelColour colour) {
    switch (colour) {
        case TStatePanelColour::Red: return clRed;
        case TStatePanelColour::Green: return clLime;
        case TStatePanelColour::Yellow: return clYellow;
        case TStatePanelColour::ButtonFace: break;
    }
    return clBtnFace;
}

TStateStatusBars::TStateStatusBars(TStateBarSource source, TStateBarHandlers handlers)
    : shared_(std::make_shared<TShared>(TShared{std::move(source), std::move(handlers), {}})) {}

// A source function may be left empty: the state then reads 0, a condition false, and the text is
// the key itself.
TStateStatusBars::TPanelLook TStateStatusBars::PanelLook(const TStateBarSource& source, int panel) {
    const uint8_t state = source.DeviceState ? source.DeviceState() : 0;
    TPanelLook look;
    look.Colour = StatePanelColour(panel, state, source.BlinkPhase && source.BlinkPhase(),
                                   source.RotaryConnected && source.RotaryConnected(),
                                   source.ReadingValid && source.ReadingValid());
    const std::string key = StatePanelKey(panel);
    look.Text = source.Text ? source.Text(key) : key;
    return look;
}

void TStateStatusBars::Attach(TStatusBar& bar) {
    TStatusPanels& panels = bar.Panels();
    while (panels.Count() < kStatePanelCount) panels.Add();
    for (int i = 0; i < kStatePanelCount; ++i) panels.Items(i)->SetStyle(psOwnerDraw);
    bar.SetSimplePanel(false);
    // No look is stored yet, and an empty optional equals no look, so RepaintIfChanged repaints
    // until each panel has been drawn.
    shared_->Drawn[&bar] = {};
    // The handlers copy the pointer instead of capturing this, so they still work once the
    // TStateStatusBars object is gone.
    auto shared = shared_;
    bar.OnDrawPanel = [shared](TObject& sender, TStatusPanel& panel, const TRect& rect) {
        auto& self = static_cast<TStatusBar&>(sender);
        TPanelLook look = DrawPanel(shared->Source, self, panel, rect);
        const int index = panel.Index();
        // A panel beyond the fixed count is still drawn but has no slot in the record.
        if (index >= 0 && index < kStatePanelCount) shared->Drawn[&self][static_cast<size_t>(index)] = std::move(look);
    };
    bar.OnResize = [](TObject& sender) { Resize(static_cast<TStatusBar&>(sender)); };
    bar.OnMouseUp = [shared](TObject& sender, TMouseButton button, TShiftState, int x, int) {
        if (button == mbLeft) Click(shared->Source, shared->Handlers, static_cast<TStatusBar&>(sender), x);
    };
    Resize(bar);
}

void TStateStatusBars::RepaintIfChanged(TStatusBar& bar) {
    const auto drawn = shared_->Drawn.find(&bar);
    if (drawn != shared_->Drawn.end()) {
        bool same = true;
        for (int i = 0; i < kStatePanelCount && same; ++i)
            same = drawn->second[static_cast<size_t>(i)] == PanelLook(shared_->Source, i);
        if (same) return;
    }
    bar.Repaint();
}

TStateStatusBars::TPanelLook TStateStatusBars::DrawPanel(const TStateBarSource& source, TStatusBar& bar,
                                                         TStatusPanel& panel, const TRect& rect) {
    TPanelLook look = PanelLook(source, panel.Index());
    TCanvas& c = bar.Canvas();
    c.Brush().SetStyle(bsSolid);
    c.Brush().SetColor(StatePanelFill(look.Colour));
    c.FillRect(rect);
    c.Font().Assign(bar.Font());
    // Follows Assign, which would overwrite the size, and precedes TextExtent, which must measure
    // the final font.
    c.Font().SetSize(StateBarFontSize(bar.GetHeight()));
    TFontStyles style = c.Font().GetStyle();
    c.Font().SetStyle(style.Include(fsBold));
    const TSize ext = c.TextExtent(look.Text);
    c.Brush().SetStyle(bsClear);
    // Centres the text: in a rect from 0 to 160, a text 60 wide starts at (0 + 160 - 60) / 2 = 50.
    c.TextOut((rect.Left + rect.Right - ext.cx) / 2, (rect.Top + rect.Bottom - ext.cy) / 2, look.Text);
    return look;
}

void TStateStatusBars::Resize(TStatusBar& bar) {
    const int width = StatePanelWidth(bar.GetWidth());
    TStatusPanels& panels = bar.Panels();
    for (int i = 0; i < panels.Count(); ++i) panels.Items(i)->SetWidth(width);
}

void TStateStatusBars::Click(const TStateBarSource& source, const TStateBarHandlers& handlers, TStatusBar& bar, int x) {
    std::vector<int> widths;
    for (int i = 0; i < bar.Panels().Count(); ++i) widths.push_back(bar.Panels().Items(i)->GetWidth());
    const int panel = StatePanelAt(widths, x);
    // Read at the click, so the action follows the present state even if the bar still shows an
    // older one.
    const uint8_t state = source.DeviceState ? source.DeviceState() : 0;
    RunStateBarAction(StateBarClickAction(panel, state), handlers);
}

}  // namespace qmx
