// The operations earlier versions kept with the service page that act on
// other pages: the signal-level bars' limits, the readout page's beam-
// alignment chart, head tilt and check boxes, the rotary table's state field,
// the menu's serial label and the dynamic page's vibrometer settings. Each
// page makes its controls; this object is handed them: the menu's when it
// is made, the readout page's once that page is made, the level bars and the rotary state field
// asked for at each use (their pages come and go later), the vibrometer
// inputs attached once the dynamic page has made them.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "charts/engine/followed_series.h"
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

// The readout page's beam-alignment chart and the controls beside it. The
// series are followed from when they are handed over: the chart editor may
// delete them or change their type.
struct TAlignmentControls {
    TChart* Chart = nullptr;
    TPointSeries* BluePoint = nullptr;
    TPointSeries* RedPoint = nullptr;
    TChartShape* HorizontalBlueLine = nullptr;
    TChartShape* VerticalBlueLine = nullptr;
    TChartShape* HorizontalRedLine = nullptr;
    TChartShape* VerticalRedLine = nullptr;
    TArrowSeries* BlueArrow = nullptr;
    TArrowSeries* RedArrow = nullptr;
    TCheckBox* XyCheckBox = nullptr;
    TCheckBox* XyzCheckBox = nullptr;
    TLabel* TiltLabel = nullptr;
    TLabel* RotationLabel = nullptr;
};

// The dynamic page's vibrometer group: the range list and the dead-time and
// threshold edits, which this object fills in and sends from.
struct TVibrometerInputs {
    TComboBox* Range = nullptr;
    TRealSpinEdit* DeadTime = nullptr;
    TRealSpinEdit* Threshold = nullptr;
};

struct TOtherPagesContext {
    // Attached once the readout page is made (AttachAlignment).
    TAlignmentControls Alignment;
    // The main menu's serial number label.
    TLabel* MenuSerialLabel = nullptr;
    // The signal-level bars of the pages made by now (the dynamic page's is
    // not among them).
    std::function<std::vector<TGradientProgressBar*>()> LevelBars;
    // The positioning page's rotary state field (null: that page is not made).
    std::function<TEdit*()> RotaryStateField;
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

    // The readout page's alignment controls, made on its first visit.
    void AttachAlignment(const TAlignmentControls& alignment);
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

    // The vibrometer inputs take the range list, limits and start values,
    // and send their frames when changed (null fields: none attached).
    void AttachVibrometerInputs(const TVibrometerInputs& inputs);

private:
    void FollowAlignment();
    void DetachVibrometerInputs();
    void Send(const TServiceFrames& frames);

    TOtherPagesContext ctx_;
    TVibrometerInputs vibrometer_;
    // The alignment series as the chart now holds them; the blue then the
    // red spot's point, cross lines and arrow.
    struct TSpotSeries {
        TFollowedSeries Point, Horizontal, Vertical, Arrow;
    };
    std::array<TSpotSeries, 2> spots_;
    int32_t rotaryErrorCode_ = 0;
    std::string rotaryErrorText_;
};

}  // namespace qmx
