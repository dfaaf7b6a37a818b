// A chart panel for tests: its drawing pass paints the panel background and
// then known content (a framed box and a text) into the plot rectangle, and
// can be told to fail halfway.
#pragma once

#include <stdexcept>

#include "charts/canvas/panel.h"
#include "test_util/gui_test_env.h"

namespace qmx::test {

class TTestPlotPanel : public TCustomPlotPanelExtended {
    QMX_DECLARE_CLASS(TTestPlotPanel)
public:
    explicit TTestPlotPanel(TComponent* owner, const TChartCanvasLibrary* library = nullptr)
        : TCustomPlotPanelExtended(owner, library), shape_(std::make_unique<TPlotShape>(this)) {
        SetBevelOuter(bvNone);
    }
    void InternalDraw(const TRect& r) override {
        DrawPanel(r);
        if (ThrowWhileDrawing) throw std::runtime_error("drawing failed");
        if (!DrawContent) return;
        TCanvas3D& c = Canvas3D();
        c.Brush().SetStyle(bsSolid);
        c.Brush().SetColor(0x0000FF);
        c.Pen().SetStyle(psSolid);
        c.Pen().SetColor(0x0000FF);
        c.Pen().SetWidth(1);
        c.RectangleOfRect(PlotRect);
        c.Brush().SetStyle(bsClear);
        c.TextOut(PlotRect.Left + 10, PlotRect.Top + 10, "QMX panel");
    }
    TPlotShape& Shape() const { return *shape_; }
    void SetShape(const TPlotShape* v) {
        if (v) shape_->Assign(*v);
    }
    bool ThrowWhileDrawing = false;
    bool DrawContent = true;

private:
    std::unique_ptr<TPlotShape> shape_;
};

}  // namespace qmx::test
