// The axis tests' chart: a bottom, a top, a left and a right axis; the
// series' extremes, the few-points answer, the date-time flag, the series on
// the axes, the wall sizes and the 3D flags are set by the test; repaints
// are counted. Text is measured on the canvas the test hands it.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "charts/canvas/canvas.h"
#include "charts/engine/chart.h"
#include "charts/engine/series.h"
#include "platform/components/component.h"

namespace qmx {

// Answers the axes' questions from plain public fields, so a test sets a field and then calls the
// axis under test. Writing a field notifies nobody; Repaints moves only when Invalidate is called.
// The queries about series extremes, point counts and date-time ignore which axis asks, so all
// four get the same answer.
class TAxisTestPanel : public TComponent, public IAxisPanel {
    QMX_DECLARE_CLASS(TAxisTestPanel)
public:
    explicit TAxisTestPanel(TComponent* owner) : TComponent(owner) {
        Bottom.EntityName = "Bottom";
        Top.EntityName = "Top";
        Left.EntityName = "Left";
        Right.EntityName = "Right";
        Top.SetOtherSide(true);
        Right.SetOtherSide(true);
        // As the chart sets them up.
        Top.Grid().SetDefaultZ(100);
        Right.Grid().SetDefaultZ(100);
        Top.SetZPosition(100);
        Right.SetZPosition(100);
        Left.Title().SetDefaultAngle(90);
        Right.Title().SetDefaultAngle(270);
        // Zeroed last, so repaints requested by the setters above do not count in a test.
        Repaints = 0;
    }

    void Invalidate() override { ++Repaints; }
    bool ReadingAxes() const override { return ComponentState().Contains(csReading); }
    double SeriesExtremeForAxis(const TChartAxis&, bool largest) const override {
        return largest ? SeriesMax : SeriesMin;
    }
    // With the default of 1000000 points this is false for any n below that; a test lowers
    // PointCount, for example to 1, to get true for n = 1.
    bool AnySeriesHasFewPoints(const TChartAxis&, int n) const override { return PointCount <= n; }
    bool IsDateTimeAxis(const TChartAxis&) const override { return DateTime; }
    TRect PlotRect() const override { return Plot; }
    int DepthPixels() const override { return Depth; }
    bool FastAxisCalculation() const override { return Fast; }

    TCustomPlotPanel* ShapePanel() override { return nullptr; }
    TCanvas3D* AxisCanvas() override { return Canvas; }
    bool View3D() const override { return Is3D; }
    bool FrontalView() const override { return Frontal; }
    bool AxisBehind() const override { return Behind; }
    // An axis with no entry in Walls counts as having no wall, hence 0.
    int WallSizeAtAxis(const TChartAxis* axis) const override {
        auto it = Walls.find(axis);
        return it == Walls.end() ? 0 : it->second;
    }
    TChartAxis* StandardAxis(TStandardAxis which) const override {
        // The interface asks through a const method but hands out an axis that can be changed, so
        // constness is cast away here.
        auto* self = const_cast<TAxisTestPanel*>(this);
        switch (which) {
            case TStandardAxis::Bottom: return &self->Bottom;
            case TStandardAxis::Top: return &self->Top;
            case TStandardAxis::Left: return &self->Left;
            case TStandardAxis::Right: return &self->Right;
            default: return nullptr;
        }
    }
    // Splits at carriage returns and returns the widest piece, with the number of pieces in lines.
    // "ab\rcd" gives 2 lines, "ab\r" gives 1 because nothing follows the break, and empty text
    // gives 0 lines and width 0 unless LabelWidth is set.
    int MultiLineTextWidth(std::string_view text, int& lines, bool) override {
        ++Measured;
        lines = 0;
        int widest = 0;
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find('\r', start);
            if (end == std::string_view::npos) end = text.size();
            ++lines;
            if (Canvas) widest = std::max(widest, Canvas->TextWidth(text.substr(start, end - start)));
            start = end + 1;
        }
        // A positive LabelWidth replaces the measured width, but lines still holds the real count.
        return LabelWidth > 0 ? LabelWidth : widest;
    }
    bool HasGetAxisLabel() const override { return static_cast<bool>(OnGetAxisLabel); }
    // Without a handler, text keeps what the caller put in it.
    void GetAxisLabel(TChartAxis& axis, TChartSeries* series, int index, std::string& text) override {
        if (OnGetAxisLabel) OnGetAxisLabel(axis, series, index, text);
    }
    bool HasGetNextAxisLabel() const override { return static_cast<bool>(OnGetNextAxisLabel); }
    void GetNextAxisLabel(TChartAxis& axis, int index, double& value, bool& stop) override {
        if (OnGetNextAxisLabel) OnGetNextAxisLabel(axis, index, value, stop);
    }
    std::vector<TChartSeries*> AllSeries() const override { return Series; }
    std::vector<TChartSeries*> ActiveSeriesOnAxis(const TChartAxis&) const override {
        std::vector<TChartSeries*> out;
        for (TChartSeries* s : Series)
            if (s->GetActive()) out.push_back(s);
        return out;
    }
    // Any axis would do here, since ActiveSeriesOnAxis filters by the active flag alone.
    int CountActiveSeries() const override { return static_cast<int>(ActiveSeriesOnAxis(Bottom).size()); }
    // Reports the whole series whatever the axis range: 5 points give 0 to 4 and true, no points
    // give -1 to -1 and false.
    bool SeriesVisibleRange(TChartSeries& s, int& first, int& last) override {
        first = s.PointCount() > 0 ? 0 : -1;
        last = s.PointCount() - 1;
        return first >= 0;
    }
    std::string SeriesMarkText(TChartSeries& s, int index) override { return "m" + s.GetPointLabel(index); }
    bool SeriesHasZValues(const TChartSeries&) const override { return false; }
    double SeriesZExtreme(const TChartSeries&, bool) const override { return 0; }
    std::string DepthSlotTitle(int slot) const override {
        return slot < static_cast<int>(Series.size()) ? Series[static_cast<size_t>(slot)]->GetTitle() : "";
    }
    int WidestMark() override { return MarkWidth; }
    int WidestSeriesLabel() override { return SeriesLabelWidth; }

    double SeriesMin = 0;
    double SeriesMax = 100;
    int PointCount = 1000000;
    bool DateTime = false;
    int LabelWidth = 0;
    TRect Plot = Rect(100, 50, 600, 450);
    int Depth = 20;
    bool Fast = false;
    int Repaints = 0;
    // Not owned; while it is null, MultiLineTextWidth yields 0 unless LabelWidth is set.
    TCanvas3D* Canvas = nullptr;
    bool Is3D = false;
    bool Frontal = true;
    bool Behind = true;
    std::map<const TChartAxis*, int> Walls;
    std::vector<TChartSeries*> Series;
    int MarkWidth = 0;
    int Measured = 0;  // texts measured
    int SeriesLabelWidth = 0;
    std::function<void(TChartAxis&, TChartSeries*, int, std::string&)> OnGetAxisLabel;
    std::function<void(TChartAxis&, int, double&, bool&)> OnGetNextAxisLabel;
    // Declared last, so the axes are built after the other fields and destroyed before them, and a
    // call back into the panel at either moment finds those fields alive. The flag is true for the
    // horizontal pair.
    TChartAxis Bottom{this, true};
    TChartAxis Top{this, true};
    TChartAxis Left{this, false};
    TChartAxis Right{this, false};
};

}  // namespace qmx
