// The engine's test chart: an axis panel whose chart part (walls, legend,
// titles, legend symbol, free-colour test) is empty, so the whole drawing
// pass runs; it draws on an entity-recording 3D canvas over a recording
// canvas, and a small series type records what it is asked to draw.
//
//   TEngineTestChart chart;
//   TEngineTestSeries s(nullptr);
//   chart.AttachSeries(s);
//   chart.DrawRecorded();            // one pass onto chart.Recording
//   chart.Entities()                 // "+Series", "+Axes", "-Axes", ...
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bare_axis_chart.h"
#include "charts/canvas/effects.h"
#include "charts/engine/chart.h"
#include "platform/graphics/recording_canvas.h"
#include "test_util/gui_test_env.h"

namespace qmx::test {

// A 3D canvas that writes down the canvas groups it is asked to open and
// close: "+Name" and "-Name".
class TEntityRecordingCanvas : public TPlotCanvas3D {
public:
    explicit TEntityRecordingCanvas(const TChartCanvasLibrary* library) : TPlotCanvas3D(library) {
        SupportsEntities = true;
    }
    void BeginEntity(std::string_view name, const void*) override {
        open_.emplace_back(name);
        Entities.push_back("+" + std::string(name));
    }
    void EndEntity() override {
        Entities.push_back("-" + (open_.empty() ? std::string("?") : open_.back()));
        if (!open_.empty()) open_.pop_back();
    }
    int OpenEntities() const { return static_cast<int>(open_.size()); }
    std::vector<std::string> Entities;

private:
    std::vector<std::string> open_;
};

// Blends made through the library (drawing stays opaque), counted while
// they are open.
struct TBlendCounter {
    int Open = 0;
    int Made = 0;
    void Install(TChartCanvasLibrary& lib) {
        lib.NewBlend = [this](TPlotCanvas&, const TRect&) -> std::unique_ptr<IPlotBlend> {
            struct Counted : IPlotBlend {
                TBlendCounter& n;
                std::unique_ptr<IPlotBlend> in;
                Counted(TBlendCounter& n, std::unique_ptr<IPlotBlend> in) : n(n), in(std::move(in)) {
                    ++n.Open;
                    ++n.Made;
                }
                ~Counted() override { --n.Open; }
                void SetRectangle(const TRect& r) override {
                    if (in) in->SetRectangle(r);
                }
                void Finish(int t) override {
                    if (in) in->Finish(t);
                }
            };
            return std::make_unique<Counted>(*this, nullptr);
        };
    }
};

class TEngineTestChart : public TBareAxisChart {
    QMX_DECLARE_CLASS(TEngineTestChart)
public:
    explicit TEngineTestChart(TComponent* owner = nullptr, const TChartCanvasLibrary* library = nullptr)
        : TBareAxisChart(owner, library) {
        ReplaceCanvas(std::make_unique<TEntityRecordingCanvas>(library));
        SetBevelOuter(bvNone);
        SetBufferedDisplay(false);
    }

    void NotifyTools(TChartToolEvent code) override {
        ToolCodes.push_back(static_cast<int>(code));
        TCustomAxisPanel::NotifyTools(code);
    }

    TEntityRecordingCanvas& Recorder() { return static_cast<TEntityRecordingCanvas&>(Canvas3D()); }
    const std::vector<std::string>& Entities() { return Recorder().Entities; }
    int ClipDepth() { return Recorder().ClipDepth(); }

    // One drawing pass onto Recording over the panel rectangle.
    void DrawRecorded() {
        Recording.Clear();
        Recorder().Entities.clear();
        ToolCodes.clear();
        Draw(&Recording, GetPanelRect());
    }

    TRecordingCanvas Recording{1000, 1000};
    std::vector<int> ToolCodes;
};

// The fixture of the tests that draw whole charts: a 600 x 400 engine test
// chart on a library with the effects installed, flat or in 3D.
struct EngineChartFixture : ::testing::Test {
    static void SetUpTestSuite() { EnsureGuiSession(); }
    TChartCanvasLibrary lib;
    std::unique_ptr<TEngineTestChart> chart;
    void MakeChart(bool view3D) {
        InstallChartEffects(lib);
        chart = std::make_unique<TEngineTestChart>(nullptr, &lib);
        chart->SetBounds(0, 0, 600, 400);
        chart->SetView3D(view3D);
    }
};

// A series that draws each visible point as a small square and its label
// (or index) as text, records the points it drew, and can be told to fail.
class TEngineTestSeries : public TChartSeries {
    QMX_DECLARE_CLASS(TEngineTestSeries)
public:
    explicit TEngineTestSeries(TComponent* owner) : TChartSeries(owner) {}

    bool UsesAxes() const override { return UsesAxesValue; }
    void GetHorizMargins(int& l, int& r) override { l = r = Margin; }
    void GetVertMargins(int& t, int& b) override { t = b = Margin; }
    void DrawPoint(int index) override {
        Drawn.push_back(index);
        if (Log) Log->push_back(GetTitle() + std::to_string(index));
        if (!HorizAxisRef() || !VertAxisRef() || !ParentChart()) return;
        TCanvas3D& c = ParentChart()->ChartCanvas();
        const int x = HorizAxisRef()->HorizPixelOf(XValues().Values()[static_cast<size_t>(index)]);
        const int y = VertAxisRef()->VertPixelOf(YValues().Values()[static_cast<size_t>(index)]);
        c.Pen().SetColor(0x0000FF);
        if (FailAt == index) {
            if (LeaveClip) c.ClipToRect(TRect{0, 0, 10, 10});
            TBlendGuard blend(c, TRect{x - 3, y - 3, x + 3, y + 3}, 50);
            throw std::runtime_error("point failed");
        }
        c.Rectangle(x - 3, y - 3, x + 3, y + 3);
        std::string text = GetPointLabel(index);
        if (text.empty()) text = std::to_string(index);
        c.Brush().SetStyle(bsClear);
        c.TextOut(x + 4, y - 6, text);
    }

    bool UsesAxesValue = true;
    int Margin = 0;
    int FailAt = -1;
    bool LeaveClip = false;
    std::vector<int> Drawn;
    // Shared by several series: title and index of every point drawn.
    std::vector<std::string>* Log = nullptr;
};

// A second series class, for what is done by class.
class TEngineOtherSeries : public TEngineTestSeries {
    QMX_DECLARE_CLASS(TEngineOtherSeries)
public:
    using TEngineTestSeries::TEngineTestSeries;
};

// A series attached to chart, drawing on it.
template <class S = TEngineTestSeries>
S& NewSeries(TCustomAxisPanel& chart, TComponent* owner = nullptr) {
    auto* s = new S(owner);
    chart.AttachSeries(*s);
    return *s;
}

}  // namespace qmx::test
