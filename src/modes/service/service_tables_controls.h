// The operations earlier versions kept with the service page that act on
// other pages: the signal-level bars' limits, the readout page's beam-
// alignment chart, head tilt and check boxes, the rotary table's state field
// and the dynamic page's vibrometer settings. They work on those pages'
// controls, found by name: the readout page's (made before this object),
// the level bars (looked up again for pages made later); the rotary state
// field, the menu's serial label and the vibrometer inputs, which no page
// makes, are made here (as is a readout control missing, for tests that
// build this object alone).
#pragma once

#include <array>
#include <functional>
#include <string>

#include "link/frame_parser.h"
#include "modes/service/service_settings.h"

namespace qmx {

class TComponent;
class TWinControl;
class TChart;
class TCheckBox;
class TComboBox;
class TEdit;
class TLabel;
class TRealSpinEdit;
class TPointSeries;
class TArrowSeries;
class TChartShape;
class TGradientProgressBar;

// The signal-level bars ApplyIndicatorLimits sets, each made by its page
// (the dynamic page's is not among them).
inline constexpr std::array<const char*, 4> kLevelBarNames = {
    "LinioweWyswietlaczPoziomGradientProgressBar", "LinioweKomunikatGradientProgressBar",
    "PozycjonowanieWyswietlaczMierzonaPoziomGradientProgressBar", "FFTWyswietlaczPoziomGradientProgressBar"};

struct TOtherPagesContext {
    // The controls' owner (the main window) and the notebook page of a page
    // number, where the controls made here go.
    TComponent* Owner = nullptr;
    std::function<TWinControl*(int page)> Page;
    // A chart as the program makes them (its drawing library).
    std::function<TChart*(TWinControl& parent, const char* name)> MakeChart;
    std::function<void(int group, int command, int p1, int p2)> WyslijRamke;
    std::function<std::string(const std::string& key)> Text;
    // The head's beam scales (BeamScaleX/Y) when a reply arrives.
    std::function<std::pair<double, double>()> BeamScales;
};

class TServiceOtherPages {
public:
    explicit TServiceOtherPages(TOtherPagesContext context);
    ~TServiceOtherPages();
    TServiceOtherPages(const TServiceOtherPages&) = delete;
    TServiceOtherPages& operator=(const TServiceOtherPages&) = delete;

    // Max := the head's maximum, then Min := its minimum, on every level bar
    // its page has made by now.
    void ApplyIndicatorLimits(int32_t min, int32_t max);
    // After table reply 1 while the readout page shows its alignment box
    // (and once at the window's creation with no readings).
    void UpdateAlignmentChart(const TBeamReadings& r);
    // After table reply 2 while the readout page shows its head box.
    void ShowHeadTilt(double rotation, double tilt);
    // The readout page is entered: both boxes unchecked; with enable each
    // enabled by the head's option, otherwise both disabled.
    void ResetAlignmentCheckBoxes(bool enable, bool beamPositionAvailable, bool xyzHeadAvailable);
    // Reply 56 and the greeting: the head's serial number on the main menu.
    void ShowMenuSerial(int32_t serial);
    // Table reply 48: the state field, and the error code kept.
    void ShowRotaryState(uint8_t state, uint16_t errorCode);
    int32_t RotaryErrorCode() const { return rotaryErrorCode_; }
    // The language text of the last error code: looked up, not shown.
    const std::string& RotaryErrorText() const { return rotaryErrorText_; }

    // ---- the controls, by name ----
    TChart* LiniowePomiarXYChart = nullptr;
    TPointSeries* LinioweJustowanieBluePointSeries = nullptr;
    TPointSeries* LinioweJustowanieRedPointSeries = nullptr;
    TChartShape* LinioweJustowanieHorizontalBlueLineChartShape = nullptr;
    TChartShape* LinioweJustowanieVerticalBlueLineChartShape = nullptr;
    TChartShape* LinioweJustowanieHorizontalRedLineChartShape = nullptr;
    TChartShape* LinioweJustowanieVerticalRedLineChartShape = nullptr;
    TArrowSeries* LinioweJustowanieBlueArrowSeries = nullptr;
    TArrowSeries* LinioweJustowanieRedArrowSeries = nullptr;
    TCheckBox* LiniowePomiarXYCheckBox = nullptr;
    TCheckBox* LiniowePomiarXYZCheckBox = nullptr;
    TLabel* LinioweNachylenieWartoscLabel = nullptr;
    TLabel* LinioweObrotWartoscLabel = nullptr;
    TLabel* MenuWersjaSNSystemLabel = nullptr;
    TEdit* RotaryStatusPolaczeniaLabeledEdit = nullptr;
    TComboBox* WibrometrComboBox = nullptr;
    TRealSpinEdit* WibrometrMartwyCzasSpinEdit = nullptr;
    TRealSpinEdit* WibrometrProgSpinEdit = nullptr;
    // The level bars found so far (null: its page is not made yet).
    std::array<TGradientProgressBar*, kLevelBarNames.size()> LevelBars{};

private:
    template <class C>
    C* Find(const char* name) const;
    void BuildReadoutControls();
    void BuildRotaryControls();
    void BuildDynamicControls();
    void FindLevelBars();
    void Send(const TServiceFrames& frames);

    TOtherPagesContext ctx_;
    int32_t rotaryErrorCode_ = 0;
    std::string rotaryErrorText_;
};

}  // namespace qmx
