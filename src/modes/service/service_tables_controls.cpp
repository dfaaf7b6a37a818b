#include "modes/service/service_tables_controls.h"

#include "charts/engine/chart.h"
#include "charts/engine/series_types.h"
#include "core/controls/display_controls.h"
#include "core/controls/real_spin_edit.h"
#include "modes/service/service_registers.h"
#include "modes/service/service_tables.h"
#include "platform/controls/stdctrls.h"

namespace qmx {

TServiceOtherPages::TServiceOtherPages(TOtherPagesContext context) : ctx_(std::move(context)) {}

TServiceOtherPages::~TServiceOtherPages() {
    // The controls outlive this object (the window frees them later).
    DetachVibrometerInputs();
}

void TServiceOtherPages::Send(const TServiceFrames& frames) {
    if (!ctx_.WyslijRamke) return;
    for (const TServiceFrame& f : frames) ctx_.WyslijRamke(f.Group, f.Command, f.P1, f.P2);
}

void TServiceOtherPages::AttachVibrometerInputs(const TVibrometerInputs& inputs) {
    DetachVibrometerInputs();
    vibrometer_ = inputs;
    if (TComboBox* range = vibrometer_.Range) {
        range->SetStyle(csDropDownList);
        range->Items().Clear();
        for (const char* item : VibrometerRangeItems()) range->Items().Add(item);
        range->SetItemIndex(kVibrometerDefaultRange);
        range->OnChange = [this, range](TObject&) { Send(VibrometerRangeFrames(range->GetItemIndex())); };
    }
    auto limits = [](TRealSpinEdit* e, double min, double max, double value) {
        if (!e) return;
        e->SetPrecision(0);
        e->SetMinus(min < 0);
        e->SetMinValue(min);
        e->SetMaxValue(max);
        e->SetValue(value);
    };
    limits(vibrometer_.DeadTime, -30000, 30000, 0);
    limits(vibrometer_.Threshold, 1, 1000, 100);
    if (TRealSpinEdit* e = vibrometer_.DeadTime)
        e->OnExit = [this, e](TObject&) { Send(VibrometerDeadTimeFrames(e->GetValue())); };
    if (TRealSpinEdit* e = vibrometer_.Threshold)
        e->OnExit = [this, e](TObject&) { Send(VibrometerThresholdFrames(e->GetValue())); };
}

void TServiceOtherPages::DetachVibrometerInputs() {
    if (vibrometer_.Range) vibrometer_.Range->OnChange = nullptr;
    if (vibrometer_.DeadTime) vibrometer_.DeadTime->OnExit = nullptr;
    if (vibrometer_.Threshold) vibrometer_.Threshold->OnExit = nullptr;
    vibrometer_ = {};
}

void TServiceOtherPages::ApplyIndicatorLimits(int32_t min, int32_t max) {
    if (!ctx_.LevelBars) return;
    for (TGradientProgressBar* bar : ctx_.LevelBars()) {
        if (!bar) continue;
        bar->SetMax(max);
        bar->SetMin(min);
    }
}

void TServiceOtherPages::UpdateAlignmentChart(const TBeamReadings& r) {
    const TAlignmentControls& a = ctx_.Alignment;
    if (!a.Chart || !a.BluePoint || !a.RedPoint || !a.HorizontalBlueLine || !a.VerticalBlueLine ||
        !a.HorizontalRedLine || !a.VerticalRedLine || !a.BlueArrow || !a.RedArrow)
        return;
    TAlignmentInput in;
    in.AverageX = r.AverageA;
    in.AverageY = r.AverageB;
    in.ReadingX = r.ReadingX;
    in.ReadingY = r.ReadingY;
    std::tie(in.ScaleX, in.ScaleY) = ctx_.BeamScales ? ctx_.BeamScales() : std::pair<double, double>{0, 0};
    in.PowerX = r.PowerX;
    in.PowerY = r.PowerY;
    const TChartAxis& bottom = a.Chart->BottomAxis();
    const TChartAxis& left = a.Chart->LeftAxis();
    const TAxisRange x{bottom.GetMinimum(), bottom.GetMaximum()}, y{left.GetMinimum(), left.GetMaximum()};
    const TAlignmentView v = ComputeAlignment(in, x, y);

    struct TSpotSeries {
        const TAlignmentSpot& Spot;
        TPointSeries* Point;
        TChartShape* Horizontal;
        TChartShape* Vertical;
        TArrowSeries* Arrow;
        TColor Own;
    };
    const TSpotSeries spots[] = {{v.Blue, a.BluePoint, a.HorizontalBlueLine, a.VerticalBlueLine, a.BlueArrow, clBlue},
                                 {v.Red, a.RedPoint, a.HorizontalRedLine, a.VerticalRedLine, a.RedArrow, clGreen}};
    for (const TSpotSeries& s : spots) {
        s.Point->ClearPoints();
        s.Point->AddPointXY(s.Spot.X, s.Spot.Y);
        s.Horizontal->SetX0(x.Min);
        s.Horizontal->SetX1(x.Max);
        s.Horizontal->SetY0(s.Spot.Y);
        s.Horizontal->SetY1(s.Spot.Y);
        s.Vertical->SetX0(s.Spot.X);
        s.Vertical->SetX1(s.Spot.X);
        s.Vertical->SetY0(y.Min);
        s.Vertical->SetY1(y.Max);
        s.Arrow->ClearPoints();
        if (s.Spot.ArrowVisible) s.Arrow->AppendArrow(0, 0, s.Spot.TipX, s.Spot.TipY);
        s.Arrow->SetActive(s.Spot.ArrowVisible);
        const TColor colour = s.Spot.PowerOk ? s.Own : clRed;
        for (TChartSeries* series : {static_cast<TChartSeries*>(s.Point), static_cast<TChartSeries*>(s.Horizontal),
                                     static_cast<TChartSeries*>(s.Vertical), static_cast<TChartSeries*>(s.Arrow)})
            series->SetSeriesColor(colour);
    }
}

void TServiceOtherPages::ShowHeadTilt(double rotation, double tilt) {
    const TAlignmentControls& a = ctx_.Alignment;
    if (!a.TiltLabel || !a.RotationLabel) return;
    a.TiltLabel->SetCaption(HeadTiltLabel(tilt));
    a.RotationLabel->SetCaption(HeadTiltLabel(rotation));
}

void TServiceOtherPages::ResetAlignmentCheckBoxes(bool enable, bool beamPositionAvailable, bool xyzHeadAvailable) {
    const TAlignmentControls& a = ctx_.Alignment;
    if (!a.XyCheckBox || !a.XyzCheckBox) return;
    if (a.XyCheckBox->GetChecked()) a.XyCheckBox->SetChecked(false);
    if (a.XyzCheckBox->GetChecked()) a.XyzCheckBox->SetChecked(false);
    a.XyCheckBox->SetEnabled(enable && beamPositionAvailable);
    a.XyzCheckBox->SetEnabled(enable && xyzHeadAvailable);
}

void TServiceOtherPages::ShowMenuSerial(int32_t serial) {
    if (ctx_.MenuSerialLabel) ctx_.MenuSerialLabel->SetCaption(SerialNumberText(serial));
}

void TServiceOtherPages::ShowRotaryState(uint8_t state, uint16_t errorCode) {
    if (TEdit* field = ctx_.RotaryStateField ? ctx_.RotaryStateField() : nullptr)
        field->SetText(RotaryStateText(state));
    if (errorCode != rotaryErrorCode_ && ctx_.Text) rotaryErrorText_ = ctx_.Text(RotaryErrorKey(errorCode));
    rotaryErrorCode_ = errorCode;
}

}  // namespace qmx
