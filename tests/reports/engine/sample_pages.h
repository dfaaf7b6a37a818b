// Sample pages of the page printer tests and the report sampler: "Page k"
// and a frame at known places of the paper.
#pragma once

#include <algorithm>
#include <string>

#include "reports/engine/rp_printer.h"

namespace qmx::test {

// The frame every recorded test page carries, in 0.1 mm from the paper's edge.
inline constexpr int kFrameLeft = 200, kFrameTop = 300, kFrameRight = 1900, kFrameBottom = 2700;

// Draws "Page k" and the frame on the open page.
inline void DrawTestPage(TRpPrinter& p, int k) {
    TCanvas& c = *p.GetCanvas();
    c.Font().SetName("DejaVu Sans");
    c.Font().SetSize(14);
    c.TextOut(p.XPos(400), p.YPos(500), "Page " + std::to_string(k));
    c.Pen().SetWidth(std::max(1, p.XSize(6)));
    c.Brush().SetStyle(bsClear);
    c.Rectangle(p.XPos(kFrameLeft), p.YPos(kFrameTop), p.XPos(kFrameRight), p.YPos(kFrameBottom));
}

// A whole run of count pages.
inline void RecordPages(TRpPrinter& p, int count) {
    p.BeginDoc();
    for (int k = 1; k <= count; ++k) {
        p.NewPage();
        DrawTestPage(p, k);
    }
    p.EndDoc();
}

}  // namespace qmx::test
