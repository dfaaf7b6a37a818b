// Mouse events the panel broadcasts to its listeners, and its bevels.
#pragma once

#include "charts/canvas/panel.h"

namespace qmx {

// Mouse activity on the panel. Kind: 0 down, 1 up, 2 move.
class TPlotMouseEvent : public TPlotEvent {
public:
    using TPlotEvent::TPlotEvent;
    uint8_t Kind = 0;
    TMouseButton Button = mbLeft;
    TShiftState Shift;
    int X = 0, Y = 0;
};

// The mouse left the panel.
class TMouseLeaveEvent : public TPlotEvent {
public:
    using TPlotEvent::TPlotEvent;
};

// Bevel of kind k drawn into r (which shrinks by the bevel), with corner
// radius round (0: a 3D frame) and width width.
void DrawPanelBevel(TCanvas3D& canvas, TRect& r, TPanelBevel k, int round, int width);

}  // namespace qmx
