// The straightness 3D chart page's window (page 8): the current line in
// three dimensions (position, vertical and horizontal deviation) with the
// chord of the end points and the difference bars, filled from the
// measurement's 3D view at entry and after a zoom or its undoing; its
// Back, Preview and Print buttons and the chart's parameters (chord and
// differences shown). No menu leads here: the program enters it when asked
// for page 8 on its command line. Window thread only.
#pragma once

#include <functional>
#include <memory>

#include "core/measurement_mode.h"

namespace qmx {

class IPageHost;
class TWinControl;
class TChart;
class TPoint3DSeries;
class TButton;
class TCheckBox;
class TPanel;
class TMessageBoxes;
class TStraightnessPageWindow;
struct TStraightness3DView;

class TStraightness3DWindow final : public IMeasurementMode {
public:
    TStraightness3DWindow(IPageHost& host, TWinControl& page, TStraightnessPageWindow& straightness,
                          const std::function<TChart*(TWinControl& parent, const char* name)>& makeChart);
    ~TStraightness3DWindow() override;
    TStraightness3DWindow(const TStraightness3DWindow&) = delete;
    TStraightness3DWindow& operator=(const TStraightness3DWindow&) = delete;

    // ---- IMeasurementMode ----
    int Page() const override;
    // ShowStraightness3DPage: the deviation step for the current line and
    // the chart filled afresh.
    void Enter(bool startHead) override;
    void ReportOutput(TReportOutput output) override;

    // RedrawStraightness3DChart: the measurement's 3D view into the chart.
    void Redraw();
    void CopyView(const TStraightness3DView& view);

    TChart* ProstoliniowoscWykres3DChart = nullptr;
    TPoint3DSeries* ProstoliniowoscWykres3DPomiarSeries = nullptr;
    TPoint3DSeries* ProstoliniowoscWykres3DCieciwaSeries = nullptr;
    TPoint3DSeries* ProstoliniowoscWykres3DRoznica1Series = nullptr;
    TPoint3DSeries* ProstoliniowoscWykres3DRoznica2Series = nullptr;
    TPanel* ProstoliniowoscWykres3DPanel = nullptr;
    // The chart's parameters: the chord and the difference bars shown.
    TCheckBox* ProstoliniowoscWykres3DCieciwaCheckBox = nullptr;
    TCheckBox* ProstoliniowoscWykres3DRoznicaCheckBox = nullptr;
    TButton* ProstoliniowoscWykres3DWrocButton = nullptr;
    TButton* ProstoliniowoscWykres3DPodgladButton = nullptr;
    TButton* ProstoliniowoscWykres3DDrukujButton = nullptr;

private:
    IPageHost& host_;
    TStraightnessPageWindow& straightness_;
    std::unique_ptr<TMessageBoxes> boxes_;
};

}  // namespace qmx
