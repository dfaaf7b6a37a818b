/*
 * Connects controls owned by other pages to the service logic: values come in from the caller or a
 * control, pure functions compute the result, and it is written to the controls or sent as frames.
 * Everything outside is reached through ctx_, whose callbacks and controls may be missing, in
 * which case the step concerned is skipped or uses a default. The alignment series are held in
 * spots_, which FollowAlignment must refill whenever the alignment controls change. Vibrometer
 * handlers capture this object, so they are removed before other inputs are attached and on
 * destruction.
 */
#include "modes/service/service_tables_controls.h"

#include "charts/engine/chart.h"
#include "charts/engine/series_types.h"
#include "core/controls/display_controls.h"
#include "core/controls/real_spin_edit.h"
#include "modes/service/service_registers.h"
#include "modes/service/service_tables.h"
#include "platform/controls/stdctrls.h"

namespace qmx {

TServiceOtherPages::TServiceOtherPages(TOtherPagesContext context) : ctx_(std::move(context)) { FollowAlignment(); }

void TServiceOtherPages::AttachAlignment(const TAlignmentControls& alignment) {
    ctx_.Alignment = alignment;
    FollowAlignment();
}

// Slot 0 takes the blue series and slot 1 the red; UpdateAlignmentChart relies on that order. A
// series that is not given resets its slot, so nothing from an earlier attachment stays followed.
void TServiceOtherPages::FollowAlignment() {
    const TAlignmentControls& a = ctx_.Alignment;
    auto follow = [](TFollowedSeries& slot, TChartSeries* series) {
        if (series) slot.Follow(*series);
        else slot = TFollowedSeries();
    };
    follow(spots_[0].Point, a.BluePoint);
    follow(spots_[0].Horizontal, a.HorizontalBlueLine);
    follow(spots_[0].Vertical, a.VerticalBlueLine);
    follow(spots_[0].Arrow, a.BlueArrow);
    follow(spots_[1].Point, a.RedPoint);
    follow(spots_[1].Horizontal, a.HorizontalRedLine);
    follow(spots_[1].Vertical, a.VerticalRedLine);
    follow(spots_[1].Arrow, a.RedArrow);
}

TServiceOtherPages::~TServiceOtherPages() {
    // The controls outlive this object (the window frees them later).
    DetachVibrometerInputs();
}

// Frames go out one by one in list order. An empty list, as for a range index outside 0..15, sends
// nothing.
void TServiceOtherPages::Send(const TServiceFrames& frames) {
    if (!ctx_.WyslijRamke) return;
    for (const TServiceFrame& f : frames) ctx_.WyslijRamke(f.Group, f.Command, f.P1, f.P2);
}

// Detaching first takes the handlers off the previous controls, which would otherwise go on
// sending through this object.
void TServiceOtherPages::AttachVibrometerInputs(const TVibrometerInputs& inputs) {
    DetachVibrometerInputs();
    vibrometer_ = inputs;
    if (TComboBox* range = vibrometer_.Range) {
        range->SetStyle(csDropDownList);
        range->Items().Clear();
        for (const char* item : VibrometerRangeItems()) range->Items().Add(item);
        // The default is selected before OnChange is assigned, so filling the list cannot send a
        // range frame.
        range->SetItemIndex(kVibrometerDefaultRange);
        range->OnChange = [this, range](TObject&) { Send(VibrometerRangeFrames(range->GetItemIndex())); };
    }
    auto limits = [](TRealSpinEdit* e, double min, double max, double value) {
        if (!e) return;
        e->SetPrecision(0);
        // A minus sign is allowed only where the range reaches below zero: for the dead time, not
        // for the threshold.
        e->SetMinus(min < 0);
        e->SetMinValue(min);
        e->SetMaxValue(max);
        e->SetValue(value);
    };
    limits(vibrometer_.DeadTime, -30000, 30000, 0);
    limits(vibrometer_.Threshold, 1, 1000, 100);
    // Both edits send on leaving the field, without comparing with the value sent before, so an
    // unchanged value is sent again.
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
    if (!a.Chart) return;
    TAlignmentInput in;
    in.AverageX = r.AverageA;
    in.AverageY = r.AverageB;
    in.ReadingX = r.ReadingX;
    in.ReadingY = r.ReadingY;
    // Without a scale source both scales are 0, and ComputeAlignment then leaves the two spots at
    // the origin.
    std::tie(in.ScaleX, in.ScaleY) = ctx_.BeamScales ? ctx_.BeamScales() : std::pair<double, double>{0, 0};
    in.PowerX = r.PowerX;
    in.PowerY = r.PowerY;
    const TChartAxis& bottom = a.Chart->BottomAxis();
    const TChartAxis& left = a.Chart->LeftAxis();
    const TAxisRange x{bottom.GetMinimum(), bottom.GetMaximum()}, y{left.GetMinimum(), left.GetMaximum()};
    // With a scale of 10, an average of 50 puts the blue spot at 5, and a reading of 20 puts the
    // red one at 7.
    const TAlignmentView v = ComputeAlignment(in, x, y);

    // A cross line whose type the editor changed draws as the line from
    // its first to its second point, an arrow as its tail and tip.
    auto line = [](const TFollowedSeries& slot, double x0, double y0, double x1, double y1) {
        // A shape is defined by two corners and is moved in place; any other series type has to be
        // emptied first, or each update would add two more points.
        if (auto* shape = slot.As<TChartShape>()) {
            shape->SetX0(x0);
            shape->SetX1(x1);
            shape->SetY0(y0);
            shape->SetY1(y1);
        } else {
            slot.ClearPoints();
            slot.AddPointXY(x0, y0);
            slot.AddPointXY(x1, y1);
        }
    };
    const TAlignmentSpot* views[] = {&v.Blue, &v.Red};
    // The spot named Red is drawn green when its power is sufficient, because red marks low power
    // for both spots. A power of exactly 10 still counts as low.
    const TColor own[] = {clBlue, clGreen};
    for (size_t k = 0; k < spots_.size(); ++k) {
        const TAlignmentSpot& spot = *views[k];
        const TSpotSeries& s = spots_[k];
        s.Point.ClearPoints();
        s.Point.AddPointXY(spot.X, spot.Y);
        line(s.Horizontal, x.Min, spot.Y, x.Max, spot.Y);
        line(s.Vertical, spot.X, y.Min, spot.X, y.Max);
        s.Arrow.ClearPoints();
        // With both axes -10..10, a blue spot at (20, 10) lies outside; X dominates, so the tip is
        // at 0.75 × 10 = 7.5 and, on the same line from the origin, 3.75.
        if (spot.ArrowVisible) {
            if (auto* arrow = s.Arrow.As<TArrowSeries>()) {
                arrow->AppendArrow(0, 0, spot.TipX, spot.TipY);
            } else {
                s.Arrow.AddPointXY(0, 0);
                s.Arrow.AddPointXY(spot.TipX, spot.TipY);
            }
        }
        s.Arrow.SetActive(spot.ArrowVisible);
        const TColor colour = spot.PowerOk ? own[k] : clRed;
        for (const TFollowedSeries* f : {&s.Point, &s.Horizontal, &s.Vertical, &s.Arrow})
            if (TChartSeries* series = f->Get()) series->SetSeriesColor(colour);
    }
}

void TServiceOtherPages::ShowHeadTilt(double rotation, double tilt) {
    const TAlignmentControls& a = ctx_.Alignment;
    if (!a.TiltLabel || !a.RotationLabel) return;
    a.TiltLabel->SetCaption(HeadTiltLabel(tilt));
    a.RotationLabel->SetCaption(HeadTiltLabel(rotation));
}

// Both boxes end up unchecked even when enable is true; enable and the two availability flags
// decide only whether they can be ticked again. If either box is missing, neither is touched.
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

// The field shows the state alone, and a state without a text, such as 3, empties it. The error
// text is kept in rotaryErrorText_ and looked up only when the code differs from the last one, so
// repeated reports of one code need no new lookup.
void TServiceOtherPages::ShowRotaryState(uint8_t state, uint16_t errorCode) {
    if (TEdit* field = ctx_.RotaryStateField ? ctx_.RotaryStateField() : nullptr)
        field->SetText(RotaryStateText(state));
    if (errorCode != rotaryErrorCode_ && ctx_.Text) rotaryErrorText_ = ctx_.Text(RotaryErrorKey(errorCode));
    rotaryErrorCode_ = errorCode;
}

}  // namespace qmx
