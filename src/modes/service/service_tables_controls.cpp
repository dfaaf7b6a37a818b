#include "modes/service/service_tables_controls.h"

#include "charts/engine/axis.h"
#include "charts/engine/chart.h"
#include "charts/engine/series-types/series_arrow.h"
#include "charts/engine/series-types/series_line.h"
#include "charts/engine/series-types/series_shape.h"
#include "core/controls/display_controls.h"
#include "core/controls/real_spin_edit.h"
#include "core/main_pages.h"
#include "modes/service/service_registers.h"
#include "modes/service/service_tables.h"
#include "platform/controls/stdctrls.h"

namespace qmx {

namespace {

// The range of a chart made here (the readout page sets its own).
constexpr double kAlignmentAxisLimit = 100;
constexpr int kPowerThreshold = 10;

}  // namespace

template <class C>
C* TServiceOtherPages::Find(const char* name) const {
    return dynamic_cast<C*>(ctx_.Owner->FindComponent(name));
}

TServiceOtherPages::TServiceOtherPages(TOtherPagesContext context) : ctx_(std::move(context)) {
    BuildReadoutControls();
    BuildRotaryControls();
    BuildDynamicControls();
    FindLevelBars();
}

TServiceOtherPages::~TServiceOtherPages() {
    // The controls outlive this object (the window frees them later).
    if (WibrometrComboBox) WibrometrComboBox->OnChange = nullptr;
    if (WibrometrMartwyCzasSpinEdit) WibrometrMartwyCzasSpinEdit->OnExit = nullptr;
    if (WibrometrProgSpinEdit) WibrometrProgSpinEdit->OnExit = nullptr;
}

void TServiceOtherPages::Send(const TServiceFrames& frames) {
    if (!ctx_.WyslijRamke) return;
    for (const TServiceFrame& f : frames) ctx_.WyslijRamke(f.Group, f.Command, f.P1, f.P2);
}

void TServiceOtherPages::BuildReadoutControls() {
    TComponent* owner = ctx_.Owner;
    TWinControl* page = ctx_.Page(pgReadout);
    auto check = [&](const char* name, const char* caption, int top) {
        TCheckBox* c = Find<TCheckBox>(name);
        if (!c) {
            c = MakeControl<TCheckBox>(owner, page, name, 16, top, 140, 20);
            c->SetCaption(caption);
        }
        return c;
    };
    LiniowePomiarXYCheckBox = check("LiniowePomiarXYCheckBox", "&Justowanie", 200);
    LiniowePomiarXYZCheckBox = check("LiniowePomiarXYZCheckBox", "&G\u0142owica", 224);
    auto label = [&](const char* name, int top) {
        TLabel* l = Find<TLabel>(name);
        if (!l) l = MakeControl<TLabel>(owner, page, name, 160, top, 120, 16);
        return l;
    };
    LinioweNachylenieWartoscLabel = label("LinioweNachylenieWartoscLabel", 228);
    LinioweObrotWartoscLabel = label("LinioweObrotWartoscLabel", 248);

    LiniowePomiarXYChart = Find<TChart>("LiniowePomiarXYChart");
    if (!LiniowePomiarXYChart && ctx_.MakeChart) {
        LiniowePomiarXYChart = ctx_.MakeChart(*page, "LiniowePomiarXYChart");
        LiniowePomiarXYChart->SetBounds(300, 200, 240, 240);
        LiniowePomiarXYChart->Legend().SetVisible(false);
        for (TChartAxis* axis : {&LiniowePomiarXYChart->BottomAxis(), &LiniowePomiarXYChart->LeftAxis()}) {
            axis->SetAutomatic(false);
            axis->SetMaximum(kAlignmentAxisLimit);
            axis->SetMinimum(-kAlignmentAxisLimit);
        }
    }
    if (!LiniowePomiarXYChart) return;
    auto series = [&](auto* tag, const char* name) {
        using S = std::remove_pointer_t<decltype(tag)>;
        S* s = Find<S>(name);
        if (!s) {
            s = new S(owner);
            s->SetName(name);
            LiniowePomiarXYChart->AttachSeries(*s);
        }
        return s;
    };
    LinioweJustowanieBluePointSeries = series((TPointSeries*)nullptr, "LinioweJustowanieBluePointSeries");
    LinioweJustowanieRedPointSeries = series((TPointSeries*)nullptr, "LinioweJustowanieRedPointSeries");
    LinioweJustowanieHorizontalBlueLineChartShape =
        series((TChartShape*)nullptr, "LinioweJustowanieHorizontalBlueLineChartShape");
    LinioweJustowanieVerticalBlueLineChartShape =
        series((TChartShape*)nullptr, "LinioweJustowanieVerticalBlueLineChartShape");
    LinioweJustowanieHorizontalRedLineChartShape =
        series((TChartShape*)nullptr, "LinioweJustowanieHorizontalRedLineChartShape");
    LinioweJustowanieVerticalRedLineChartShape =
        series((TChartShape*)nullptr, "LinioweJustowanieVerticalRedLineChartShape");
    LinioweJustowanieBlueArrowSeries = series((TArrowSeries*)nullptr, "LinioweJustowanieBlueArrowSeries");
    LinioweJustowanieRedArrowSeries = series((TArrowSeries*)nullptr, "LinioweJustowanieRedArrowSeries");
    for (TChartShape* s : {LinioweJustowanieHorizontalBlueLineChartShape, LinioweJustowanieHorizontalRedLineChartShape})
        s->SetStyle(chasHorizLine);
    for (TChartShape* s : {LinioweJustowanieVerticalBlueLineChartShape, LinioweJustowanieVerticalRedLineChartShape})
        s->SetStyle(chasVertLine);
    for (TChartShape* s : {LinioweJustowanieHorizontalBlueLineChartShape, LinioweJustowanieVerticalBlueLineChartShape,
                           LinioweJustowanieHorizontalRedLineChartShape, LinioweJustowanieVerticalRedLineChartShape})
        s->SetXYStyle(xysAxis);
}

void TServiceOtherPages::BuildRotaryControls() {
    MenuWersjaSNSystemLabel = Find<TLabel>("MenuWersjaSNSystemLabel");
    if (!MenuWersjaSNSystemLabel)
        MenuWersjaSNSystemLabel =
            MakeControl<TLabel>(ctx_.Owner, ctx_.Page(pgMenu), "MenuWersjaSNSystemLabel", 320, 480, 120, 16);
    RotaryStatusPolaczeniaLabeledEdit = Find<TEdit>("RotaryStatusPolaczeniaLabeledEdit");
    if (!RotaryStatusPolaczeniaLabeledEdit) {
        RotaryStatusPolaczeniaLabeledEdit = MakeControl<TEdit>(ctx_.Owner, ctx_.Page(pgPositioning),
                                                               "RotaryStatusPolaczeniaLabeledEdit", 16, 200, 120, 24);
        RotaryStatusPolaczeniaLabeledEdit->SetReadOnly(true);
    }
}

void TServiceOtherPages::BuildDynamicControls() {
    TComponent* owner = ctx_.Owner;
    TWinControl* page = ctx_.Page(pgDynamic);
    // The vibrometer group's inputs, built hidden as that group is: no
    // display choice of the page shows it.
    WibrometrComboBox = Find<TComboBox>("WibrometrComboBox");
    if (!WibrometrComboBox) {
        WibrometrComboBox = MakeControl<TComboBox>(owner, page, "WibrometrComboBox", 16, 16, 120, 24);
        WibrometrComboBox->SetStyle(csDropDownList);
        for (const char* item : VibrometerRangeItems()) WibrometrComboBox->Items().Add(item);
        WibrometrComboBox->SetItemIndex(kVibrometerDefaultRange);
        WibrometrComboBox->SetVisible(false);
    }
    auto spin = [&](const char* name, int top, double min, double max, double value) {
        TRealSpinEdit* e = Find<TRealSpinEdit>(name);
        if (!e) {
            e = MakeControl<TRealSpinEdit>(owner, page, name, 16, top, 120, 24);
            e->SetPrecision(0);
            e->SetMinus(min < 0);
            e->SetMinValue(min);
            e->SetMaxValue(max);
            e->SetValue(value);
            e->SetVisible(false);
        }
        return e;
    };
    WibrometrMartwyCzasSpinEdit = spin("WibrometrMartwyCzasSpinEdit", 48, -30000, 30000, 0);
    WibrometrProgSpinEdit = spin("WibrometrProgSpinEdit", 80, 1, 1000, 100);
    WibrometrComboBox->OnChange = [this](TObject&) { Send(VibrometerRangeFrames(WibrometrComboBox->GetItemIndex())); };
    WibrometrMartwyCzasSpinEdit->OnExit = [this](TObject&) {
        Send(VibrometerDeadTimeFrames(WibrometrMartwyCzasSpinEdit->GetValue()));
    };
    WibrometrProgSpinEdit->OnExit = [this](TObject&) {
        Send(VibrometerThresholdFrames(WibrometrProgSpinEdit->GetValue()));
    };
}

void TServiceOtherPages::FindLevelBars() {
    // The pages made after this object (positioning, FFT) are found later.
    for (size_t i = 0; i < kLevelBarNames.size(); ++i)
        if (!LevelBars[i]) LevelBars[i] = Find<TGradientProgressBar>(kLevelBarNames[i]);
}

void TServiceOtherPages::ApplyIndicatorLimits(int32_t min, int32_t max) {
    FindLevelBars();
    for (TGradientProgressBar* bar : LevelBars) {
        if (!bar) continue;
        bar->SetMax(max);
        bar->SetMin(min);
    }
}

void TServiceOtherPages::UpdateAlignmentChart(const TBeamReadings& r) {
    if (!LiniowePomiarXYChart) return;
    TAlignmentInput in;
    in.AverageX = r.AverageA;
    in.AverageY = r.AverageB;
    in.ReadingX = r.ReadingX;
    in.ReadingY = r.ReadingY;
    std::tie(in.ScaleX, in.ScaleY) = ctx_.BeamScales ? ctx_.BeamScales() : std::pair<double, double>{0, 0};
    in.PowerX = r.PowerX;
    in.PowerY = r.PowerY;
    const TChartAxis& bottom = LiniowePomiarXYChart->BottomAxis();
    const TChartAxis& left = LiniowePomiarXYChart->LeftAxis();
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
    const TSpotSeries spots[] = {
        {v.Blue, LinioweJustowanieBluePointSeries, LinioweJustowanieHorizontalBlueLineChartShape,
         LinioweJustowanieVerticalBlueLineChartShape, LinioweJustowanieBlueArrowSeries, clBlue},
        {v.Red, LinioweJustowanieRedPointSeries, LinioweJustowanieHorizontalRedLineChartShape,
         LinioweJustowanieVerticalRedLineChartShape, LinioweJustowanieRedArrowSeries, clGreen}};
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
    LinioweNachylenieWartoscLabel->SetCaption(HeadTiltLabel(tilt));
    LinioweObrotWartoscLabel->SetCaption(HeadTiltLabel(rotation));
}

void TServiceOtherPages::ResetAlignmentCheckBoxes(bool enable, bool beamPositionAvailable, bool xyzHeadAvailable) {
    if (LiniowePomiarXYCheckBox->GetChecked()) LiniowePomiarXYCheckBox->SetChecked(false);
    if (LiniowePomiarXYZCheckBox->GetChecked()) LiniowePomiarXYZCheckBox->SetChecked(false);
    LiniowePomiarXYCheckBox->SetEnabled(enable && beamPositionAvailable);
    LiniowePomiarXYZCheckBox->SetEnabled(enable && xyzHeadAvailable);
}

void TServiceOtherPages::ShowMenuSerial(int32_t serial) {
    MenuWersjaSNSystemLabel->SetCaption(SerialNumberText(serial));
}

void TServiceOtherPages::ShowRotaryState(uint8_t state, uint16_t errorCode) {
    RotaryStatusPolaczeniaLabeledEdit->SetText(RotaryStateText(state));
    if (errorCode != rotaryErrorCode_ && ctx_.Text) rotaryErrorText_ = ctx_.Text(RotaryErrorKey(errorCode));
    rotaryErrorCode_ = errorCode;
}

}  // namespace qmx
