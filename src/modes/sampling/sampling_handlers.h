// The sampling handlers of the velocity, straightness, FFT and dynamic pages
// as the program holds them until those pages exist: the evaluation objects
// they store through, the averaging timer's session they share with the
// positioning page, a recording stand-in for the pages, and their
// registration with the signal unit. The main window owns one from the
// moment its collections exist until they are freed; window facts (the
// acceptance menu, the straightness time) come in as callbacks.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/settings.h"
#include "evaluation/dynamic_measurement.h"
#include "evaluation/point_detection.h"
#include "evaluation/positioning_readings.h"
#include "evaluation/sample_scaling.h"
#include "evaluation/straightness.h"
#include "evaluation/velocity.h"
#include "modes/sampling/dynamic_sampling.h"
#include "modes/sampling/fft_sampling.h"
#include "modes/sampling/sampling_view.h"
#include "modes/sampling/straightness_sampling.h"
#include "modes/sampling/velocity_sampling.h"

namespace qmx {

class IClock;
class TAcquisitionState;
class TLanguage;
class TLinkState;
class TMainState;
class TSignalReader;

// What the handlers ask of the window, each at every sample; an empty
// member gives the default.
struct TSamplingWindowInputs {
    std::function<TPointCapture()> Acceptance;  // the checked acceptance item (default timed)
    std::function<double()> StraightnessTime;  // s (default the setting)
    // The straightness page's chart choices (X axes by point number, the
    // automatic axis ends) laid over the options of every sample.
    std::function<void(TStraightnessOptions&)> StraightnessChartOptions;
    std::function<int32_t()> DynamicTotalSamples;  // set by the dynamic page (default 0)
    // The FFT page's chart choices (default: distance, amplitude, linear)
    // and the dynamic chart's options of the final drawing.
    std::function<TFFTViewOptions()> FftView;
    std::function<TDynamicChartOptions()> DynamicChart;
    // The window's part of a finished run: the header stamp.
    std::function<void()> RunFinished;
    // Lines the stand-in pages write instead of acting ("finish velocity").
    std::function<void(const std::string&)> Log;
};

// The straightness handlers' settings from the program's state.
TStraightnessSamplingSettings StraightnessSamplingSettingsOf(const TSettingsValues& settings, const TMainState& state,
                                                             TPointCapture acceptance, double time);
// The units the straightness measurement formats with: the settings' units
// in the straightness page's mode context (pitch/yaw shows angle units).
TUnitSettings StraightnessUnitsOf(const TUnitSettings& units, uint8_t method);
// The FFT handler's settings from the program's state.
TFftSamplingSettings FftSamplingSettingsOf(const TSettingsValues& settings, const TMainState& state);
// The dynamic run's sample conversion: its rate and quantity, the settings in
// force (resolution, optics type, units, angle unit, optics coefficients),
// the rotary mode and table geometry, and whether the data count in the
// second head line's steps (that head connected, or a fast-mode run).
TSampleScalingContext DynamicScalingContextOf(const TSettingsValues& settings, const TMainState& state,
                                              const TDynamicRun& run, bool znrHead, double rotaryRadius,
                                              double rotaryStartAngle);

class TSamplingHandlers {
public:
    // state: its collections must exist; run: the positioning run (outlives
    // this). Registers the handlers.
    TSamplingHandlers(TMainState& state, TPositioningRun& run, TLinkState& link, TAcquisitionState& acquisition,
                      TSignalReader& signal, const TSettingsValues& settings, const TLanguage& language, IClock& clock,
                      TSamplingWindowInputs inputs);
    // Takes the handlers back from the signal unit.
    ~TSamplingHandlers();
    TSamplingHandlers(const TSamplingHandlers&) = delete;
    TSamplingHandlers& operator=(const TSamplingHandlers&) = delete;

    // The 100 ms averaging timer's work (MikroSekundaTimer).
    void AveragingTimerTick();
    // The dynamic conversion's context now: DynamicScaling's source, and what
    // the dynamic page's export scales by.
    TSampleScalingContext DynamicScalingContext() const;

    // The positioning page attaches its parts while it lives.
    TPositioningSession AveragingSession;
    // The four positioning methods' point detection over that session.
    TPositioningDetector LinearDetector;
    TPositioningDetector PilgrimDetector;
    TPositioningDetector EffectivePilgrimDetector;
    TPositioningDetector Pilgrim3Detector;
    // Stands in for the four pages until each sets its view: finishing a run
    // clears the run flag and stamps the header.
    TPagelessSamplingView Pages;
    TVelocityMeasurement Velocity;
    // The straightness page's own run (the flatness run is the flatness
    // pages').
    TStraightnessRun StraightnessRun;
    // Its units, refreshed before every sample and by the page.
    TUnitSettings StraightnessUnits;
    TStraightnessMeasurement Straightness;
    TSampleScaling DynamicScaling;
    TDynamicMeasurement Dynamic;
    // The FFT and dynamic runs on the main window's current cycles.
    TFFTRun FftRun;
    TDynamicRun DynamicRun;

    TVelocitySampling VelocityHandler;
    TStraightnessSampling StraightnessHandler;
    TStraightnessSampling Straightness3DHandler;
    // The straightness handlers' station limit (a short run's test sets a
    // smaller one).
    int StraightnessStationLimit = kStraightnessStationLimit;
    TFftSampling FftHandler;
    TDynamicSampling DynamicHandler;

private:
    TStraightnessSamplingSettings StraightnessSettings();

    TMainState& state_;
    TLinkState& link_;
    TAcquisitionState& acquisition_;
    TSignalReader& signal_;
    const TSettingsValues& settings_;
    TSamplingWindowInputs inputs_;
};

}  // namespace qmx
