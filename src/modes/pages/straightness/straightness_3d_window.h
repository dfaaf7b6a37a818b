// The straightness 3D chart page's window (page 8): the current line in
// three dimensions (position, vertical and horizontal deviation) with the
// chord of the end points and the difference bars, filled from the
// measurement's 3D view at entry, after a zoom or its undoing, after the
// scaling of one of its three axes (the chart's menu) and after the
// chart-parameter dialog (chord and differences shown; the menu and the
// Parameters button); its Back, Preview and Print buttons. No menu leads
// here: the program enters it when asked for page 8 on its command line.
// Window thread only.
#pragma once

#include <functional>
#include <memory>

#include "core/measurement_mode.h"
#include "charts/engine/followed_series.h"
#include "modes/run/straightness/straightness_3d_page.h"

namespace qmx {

class IPageHost;
class TWinControl;
class TChart;
class TPoint3DSeries;
class TButton;
class TChartAxis;
class TMenuItem;
class TPanel;
class TPopupMenu;
class TMessageBoxes;
class TStraightnessPageWindow;
struct TStraightness3DView;

struct TStraightness3DWindowDialogs {
    // The axis-scaling dialog on the axis (kind 0 X, 1 Y, 2 Z) with its
    // automatic pair; true when applied.
    std::function<bool(TChartAxis& axis, int kind, bool& autoMaximum, bool& autoMinimum)> Axis;
    // The chart-parameter dialog; true when applied.
    std::function<bool(bool& referenceVisible, bool& differenceVisible)> Parameters;
};

class TStraightness3DWindow final : public IMeasurementMode {
public:
    TStraightness3DWindow(IPageHost& host, TWinControl& page, TStraightnessPageWindow& straightness,
                          const std::function<TChart*(TWinControl& parent, const char* name)>& makeChart,
                          TStraightness3DWindowDialogs dialogs = {});
    ~TStraightness3DWindow() override;
    TStraightness3DWindow(const TStraightness3DWindow&) = delete;
    TStraightness3DWindow& operator=(const TStraightness3DWindow&) = delete;

    // ---- IMeasurementMode ----
    int Page() const override;
    // ShowStraightness3DPage: the deviation step for the current line and
    // the chart filled afresh.
    void Enter(bool startHead) override;
    void ReportOutput(TReportOutput output) override;
    // The straightness page's run: the table and the 3D view show it, and
    // its page asks for it.
    bool HasData() const override;
    bool QuerySave() override;

    // RedrawStraightness3DChart: the measurement's 3D view into the chart.
    void Redraw();
    void CopyView(const TStraightness3DView& view);
    TStraightness3DPage& Logic() { return *logic_; }

    TChart* ProstoliniowoscWykres3DChart = nullptr;
    // Followed: the chart editor may delete them or change their type.
    TFollowedSeries Prostoliniowosc3DPomiarPoint3DSeries;
    TFollowedSeries Prostoliniowosc3DOdniesieniePoint3DSeries;
    TFollowedSeries Prostoliniowosc3DRoznica1Point3DSeries;
    TFollowedSeries Prostoliniowosc3DRoznica2Point3DSeries;
    TPanel* ProstoliniowoscWykres3DPanel = nullptr;
    // The chart's menu: the scaling of its X, Y and Z axes, its parameters.
    TPopupMenu* ProstoliniowoscWykres3DPopupMenu = nullptr;
    TMenuItem* ProstoliniowoscWykres3DOsXMenuItem = nullptr;
    TMenuItem* ProstoliniowoscWykres3DOsYMenuItem = nullptr;
    TMenuItem* ProstoliniowoscWykres3DOsZMenuItem = nullptr;
    TMenuItem* ProstoliniowoscWykres3DParametryMenuItem = nullptr;
    TButton* ProstoliniowoscWykres3DParametryButton = nullptr;
    TButton* ProstoliniowoscWykres3DWrocButton = nullptr;
    TButton* ProstoliniowoscWykres3DPodgladButton = nullptr;
    TButton* ProstoliniowoscWykres3DDrukujButton = nullptr;

private:
    IPageHost& host_;
    TStraightnessPageWindow& straightness_;
    std::unique_ptr<TMessageBoxes> boxes_;
    std::unique_ptr<TStraightness3DPage> logic_;
};

}  // namespace qmx
