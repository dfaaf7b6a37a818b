/*
 * Lets the measuring bar work on a live chart: pixel positions become axis label texts, and boxes,
 * text and lines go straight onto the chart's window canvas. Save copies a patch before it is
 * drawn over, and Restore puts it back when given the same corner. Zooming and repainting are
 * passed on to the chart.
 */
#include "app/chart_measuring_bar.h"

#include <algorithm>

#include "charts/engine/chart.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"

namespace qmx {

namespace {

// Saved pixels and where they lie relative to the corner asked for (the
// part outside the chart is left out).
struct TSavedPixels : TBarBackground {
    TBitmap Pixels;
    int OffsetX = 0, OffsetY = 0;
};

}  // namespace

TCanvas& TChartBarSurface::Canvas() const { return chart_.WindowCanvas(); }

std::string TChartBarSurface::Name() const { return chart_.GetName(); }
int TChartBarSurface::Width() const { return chart_.GetWidth(); }
int TChartBarSurface::Height() const { return chart_.GetHeight(); }

TPlotBox TChartBarSurface::PlotArea() const {
    const TRect& r = chart_.PlotRect;
    return {r.Left, r.Top, r.Right, r.Bottom};
}

std::string TChartBarSurface::BottomAxisTextAt(int x) {
    // The pixel is first turned into an axis value, then formatted by the axis itself, so the text
    // follows that axis's label format.
    TChartAxis& axis = chart_.BottomAxis();
    return axis.LabelText(axis.ScreenToValue(x));
}

std::string TChartBarSurface::LeftAxisTextAt(int y) {
    TChartAxis& axis = chart_.LeftAxis();
    return axis.LabelText(axis.ScreenToValue(y));
}

int TChartBarSurface::TextWidth(const std::string& text) { return Canvas().TextWidth(text); }
int TChartBarSurface::TextHeight(const std::string& text) { return Canvas().TextHeight(text); }

std::unique_ptr<TBarBackground> TChartBarSurface::Save(int x, int y, int width, int height) {
    // Only what lies on the chart: a box wider than the chart or a strip at
    // its edge is cut, an empty rectangle saves nothing.
    const int left = std::max(x, 0), top = std::max(y, 0);
    // A negative width or height counts as zero, which ends in the empty case below.
    const int right = std::min(x + std::max(width, 0), Width());
    const int bottom = std::min(y + std::max(height, 0), Height());
    // Callers must check for null before Restore, which takes a reference.
    if (right <= left || bottom <= top) return nullptr;
    auto saved = std::make_unique<TSavedPixels>();
    // With x = -5 and width 20 on a chart 100 wide, left is 0 and right is 15: 15 columns are kept
    // with OffsetX 5, and Restore at x = -5 draws them from 0 again.
    saved->OffsetX = left - x;
    saved->OffsetY = top - y;
    saved->Pixels.SetSize(right - left, bottom - top);
    saved->Pixels.Canvas().CopyRect(TRect{0, 0, right - left, bottom - top}, Canvas(), TRect{left, top, right, bottom});
    return saved;
}

void TChartBarSurface::Restore(const TBarBackground& saved, int x, int y) {
    // A background of another type is ignored and draws nothing.
    const auto* pixels = dynamic_cast<const TSavedPixels*>(&saved);
    if (!pixels) return;
    Canvas().Draw(x + pixels->OffsetX, y + pixels->OffsetY, pixels->Pixels);
}

void TChartBarSurface::DrawBox(const TPlotBox& r) {
    // Pen and brush are set in full on each call, since DrawCrossLine leaves a red dashed pen on
    // this same canvas.
    TCanvas& c = Canvas();
    c.Pen().SetColor(clBlack);
    c.Pen().SetStyle(psSolid);
    c.Pen().SetWidth(1);
    c.Brush().SetColor(clWhite);
    c.Brush().SetStyle(bsSolid);
    c.Rectangle(r.Left, r.Top, r.Right, r.Bottom);
}

void TChartBarSurface::DrawText(int x, int y, const std::string& text) { Canvas().TextOut(x, y, text); }

void TChartBarSurface::DrawCrossLine(int x0, int y0, int x1, int y1) {
    TCanvas& c = Canvas();
    c.Pen().SetColor(clRed);
    c.Pen().SetStyle(psDash);
    c.Pen().SetWidth(1);
    c.MoveTo(x0, y0);
    c.LineTo(x1, y1);
}

void TChartBarSurface::Repaint() { chart_.Repaint(); }

void TChartBarSurface::ZoomToRect(const TPlotBox& r) {
    chart_.ZoomToScreenRect(TRect{r.Left, r.Top, r.Right, r.Bottom});
}

void TChartBarSurface::UndoZoom() { chart_.CancelZoom(); }

}  // namespace qmx
