// The straightness page's sampling: one reading per station. Angular,
// Wollaston and pitch/yaw lines take a station when its time has run out
// (or on the operator's acceptance); 3D lines wait for the axis to move on
// by the point distance and to settle (automatic acceptance), for the time
// (timed) or for the operator, and store the side-axis channels with the
// reading: the current ones when settled, the ones smoothed over the last
// three seconds otherwise.
//
// Runs on the window thread inside the signal thread's synchronized call.
// The waits count down the main window's averaging countdown, which the
// 100 ms averaging timer (AveragingTimerTick) steps between samples; the
// timer's state and the smoothed side readings are the positioning
// session's, which both pages share.
#pragma once

#include <cstdint>
#include <functional>

#include "evaluation/positioning_readings.h"
#include "evaluation/straightness.h"
#include "link/page_handler.h"
#include "modes/sampling/sampling_view.h"

namespace qmx {

class IClock;
class TLanguage;

// Stations of a straightness line; the message names one more.
inline constexpr int kStraightnessStationLimit = 1023;
inline constexpr int kStraightnessLimitMessageCount = 1024;
// Ticks of the pause after a station and of the side averaging.
inline constexpr int kStationPauseTicks = 5;
inline constexpr double kSideAveragingSeconds = 3.0;

// What a straightness run reads, asked at every sample.
struct TStraightnessSamplingSettings {
    TAcceptanceMode Acceptance = TAcceptanceMode::Timed;
    double Time = 2.0;  // s, ProstoliniowoscPomiarCzasRealSpinEdit
    double PointDistance = 0.1;  // "Straightness_Point_Distance", mm
    double PointVibration = 0.02;  // "Straightness_Point_Vibration", mm
    int32_t PointCheckNumber = 10;  // "Straightness_Point_Check_Number", samples
    TStraightnessOptions Options;  // of the measurement's store and charts
    // Stations a line holds; the message names one more.
    int StationLimit = kStraightnessStationLimit;
};

class TStraightnessSampling final : public IPageHandler {
public:
    // kind: Straightness (methods 0, 1, 3) or Straightness3D (method 2);
    // std::invalid_argument otherwise.
    TStraightnessSampling(TPageHandlerKind kind, TStraightnessMeasurement& measurement, TPositioningSession& timer,
                          IStraightnessSamplingView& view, const TLanguage& language, IClock& clock,
                          std::function<TStraightnessSamplingSettings()> settings);

    // True asks for the 50 ms pause of an automatic settle sample.
    bool HandleSample(TSignalFields& f) override;

    int PointIndex() const { return pointIndex_; }
    double Reference() const { return reference_; }
    // The page that shows the points and ends the run; nullptr goes back to
    // the view given at construction.
    void SetView(IStraightnessSamplingView* view) { view_ = view ? view : &standIn_; }
    int SettleCount() const { return settleCount_; }

private:
    bool HandleLine(TSignalFields& f, const TStraightnessSamplingSettings& s);
    bool Handle3D(TSignalFields& f, const TStraightnessSamplingSettings& s);
    // Takes the side readings when the last three seconds of the wait begin.
    void TakeSideReadingsAtAveragingStart(const TSignalFields& f, const TStraightnessSamplingSettings& s);
    // Stores the station (state 7), or ends the run at the station limit.
    void Accept(TSignalFields& f, const TStraightnessSamplingSettings& s, double channelX, double channelY);
    void ArmTimer(int ticks);
    int& Countdown();

    TPageHandlerKind kind_;
    TStraightnessMeasurement& measurement_;
    TPositioningSession& timer_;
    IStraightnessSamplingView& standIn_;
    IStraightnessSamplingView* view_;
    const TLanguage& language_;
    IClock& clock_;
    std::function<TStraightnessSamplingSettings()> settings_;

    int pointIndex_ = 0;
    double reference_ = 0.0;  // R
    int settleCount_ = 0;
    int barMaximum_ = 0;  // of the time bar, as last armed
};

}  // namespace qmx
