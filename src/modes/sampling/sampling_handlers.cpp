/*
 * Wires each measuring page's sample handler to the signal reader and supplies the settings those
 * handlers work with. Free functions turn the stored settings and the page state into one settings
 * struct per kind of run; the constructor wraps them in callbacks, so a handler gets values built
 * at the moment it asks. Optional window inputs replace or complete these values, with a fallback
 * where one is not set. A run that finishes reports through one shared finish callback, which
 * clears the running flag before the window hears of it. The handlers are registered by pointer
 * and withdrawn again on destruction.
 */
#include "modes/sampling/sampling_handlers.h"

#include "core/language.h"
#include "core/main_pages.h"
#include "core/main_state.h"
#include "link/acquisition_state.h"
#include "link/link_state.h"
#include "link/signal_thread.h"
#include "platform/rtl/threads.h"

namespace qmx {

namespace {

// Any capture other than Automatic or Manual falls to Timed, so a value added to TPointCapture
// samples by time until it gets a case here.
TAcceptanceMode AcceptanceOf(TPointCapture capture) {
    switch (capture) {
        case TPointCapture::Automatic: return TAcceptanceMode::Automatic;
        case TPointCapture::Manual: return TAcceptanceMode::Manual;
        default: return TAcceptanceMode::Timed;
    }
}

}  // namespace

// Reads the running flag and the grid mode at the moment of the call. StationLimit is not filled
// here: StraightnessSettings adds it afterwards.
TStraightnessSamplingSettings StraightnessSamplingSettingsOf(const TSettingsValues& settings, const TMainState& state,
                                                             TPointCapture acceptance, double time) {
    TStraightnessSamplingSettings s;
    s.Acceptance = AcceptanceOf(acceptance);
    s.Time = time;
    s.PointDistance = settings.StraightnessPointDistance;
    s.PointVibration = settings.StraightnessPointVibration;
    s.PointCheckNumber = settings.StraightnessPointCheckNumber;
    s.Options.Method = state.Modes.StraightnessMethod;
    s.Options.BaseLength = settings.BaseLength;
    s.Options.MeasurementRunning = state.Modes.Run.Running();
    s.Options.DeviationGridMode = state.Fields.DeviationGridMode;
    return s;
}

// Works on a copy, so the shared unit settings keep their own program mode and method while the
// straightness run scales by these.
TUnitSettings StraightnessUnitsOf(const TUnitSettings& units, uint8_t method) {
    TUnitSettings u = units;
    u.ProgramMode = pgStraightness;
    u.StraightnessMethod = method;
    return u;
}

// Run mode 1 alone means continuous; any other value gives a single run. The exponents stay powers
// of two here: 10 becomes a block of 1024 samples in the handler, or 131072 for a second-line head
// on USB. The head and link kind are left unset because the handler takes them from the link at
// each sample.
TFftSamplingSettings FftSamplingSettingsOf(const TSettingsValues& settings, const TMainState& state) {
    TFftSamplingSettings s;
    s.Continuous = state.Modes.FFTRunMode == 1;
    s.ContinuousExponent = settings.FFTContinuousSamplesExponent;
    s.SingleExponent = settings.FFTSingleSamplesExponent;
    s.Units = settings.Units;
    s.View.CircularityMode = state.Modes.CircularityMode;
    s.View.VelocityUnit = settings.Units.VelocityUnit;
    return s;
}

// The run's own record of its head outranks the connected one: without fast mode, a run marked as
// not second-line scales as an earlier head even if znrHead is true. znrHead counts only when the
// run holds no such mark.
TSampleScalingContext DynamicScalingContextOf(const TSettingsValues& settings, const TMainState& state,
                                              const TDynamicRun& run, bool znrHead, double rotaryRadius,
                                              double rotaryStartAngle) {
    TSampleScalingContext c;
    c.DynamicQuantity = run.DynamicDisplayKind;
    c.DynamicSampleRate = run.DynamicSampleRate;
    // Only a second-line head takes the fast mode. A run says which head
    // took it; a file read says so only of fast-mode data.
    c.ZnrHead = run.DynamicFastMode || run.DynamicSecondLine.value_or(znrHead);
    c.Units = settings.Units;
    c.Units.ProgramMode = pgDynamic;
    c.Units.DynamicQuantity = run.DynamicDisplayKind;
    c.Units.RotaryMode = state.Modes.RotaryMode;
    c.RotaryRadius = rotaryRadius;
    c.RotaryStartAngle = rotaryStartAngle;
    c.AngularOpticsCoeff = settings.AngularOpticsCoeff;
    c.WollastonCoeff = settings.WollastonCoeff;
    return c;
}

// The state must already hold its data, since the initialisers dereference Data(). The callbacks
// capture this, so the object has to stay at one address for as long as they can be called.
TSamplingHandlers::TSamplingHandlers(TMainState& state, TPositioningRun& run, TLinkState& link,
                                     TAcquisitionState& acquisition, TSignalReader& signal,
                                     const TSettingsValues& settings, const TLanguage& language, IClock& clock,
                                     TSamplingWindowInputs inputs)
    : AveragingSession(state, run),
      LinearDetector(TPageHandlerKind::PositioningLinear, AveragingSession),
      PilgrimDetector(TPageHandlerKind::PilgrimStep, AveragingSession),
      EffectivePilgrimDetector(TPageHandlerKind::EffectivePilgrimStep, AveragingSession),
      Pilgrim3Detector(TPageHandlerKind::PilgrimStep3, AveragingSession),
      Velocity(state.Data()->CurrentCycles, [this] { Pages.ProcessMessages(); }),
      StraightnessUnits(StraightnessUnitsOf(settings.Units, state.Modes.StraightnessMethod)),
      Straightness(StraightnessRun, StraightnessUnits, [this] { Pages.ProcessMessages(); }),
      Dynamic(state.Data()->CurrentCycles, DynamicScaling),
      FftRun(state.Data()->CurrentCycles),
      DynamicRun(state.Data()->CurrentCycles),
      VelocityHandler(Velocity, Pages,
                      [this] {
                          TVelocityOptions o;
                          o.VelocityUnit = settings_.Units.VelocityUnit;
                          o.MeasurementRunning = state_.Modes.Run.Running();
                          return o;
                      }),
      StraightnessHandler(TPageHandlerKind::Straightness, Straightness, AveragingSession, Pages, language, clock,
                          [this] { return StraightnessSettings(); }),
      Straightness3DHandler(TPageHandlerKind::Straightness3D, Straightness, AveragingSession, Pages, language, clock,
                            [this] { return StraightnessSettings(); }),
      FftHandler(link, state, FftRun, Pages, language, clock,
                 [this] {
                     TFftSamplingSettings s = FftSamplingSettingsOf(settings_, state_);
                     if (inputs_.FftView) {
                         s.View = inputs_.FftView();
                         // The window's view has just replaced the whole struct, so these two are
                         // written again from the state and settings. CircularityMode matters
                         // most: it decides whether the handler starts a run in state 1 or state
                         // 6.
                         s.View.CircularityMode = state_.Modes.CircularityMode;
                         s.View.VelocityUnit = settings_.Units.VelocityUnit;
                     }
                     return s;
                 }),
      DynamicHandler(link, Dynamic, DynamicScaling, Pages, language, clock,
                     [this] {
                         // The handler keeps the total only at state 0, so a change during a run
                         // waits for the next one, while the chart options count when the final
                         // chart is drawn. With a total of 1000 the run ends at the first call
                         // that finds 999 or more samples stored.
                         TDynamicSamplingSettings s;
                         // The dynamic run's budget, unless the window supplies its own.
                         s.TotalSamples = inputs_.DynamicTotalSamples ? inputs_.DynamicTotalSamples()
                                                                      : DynamicRun.DynamicSampleBudget;
                         if (inputs_.DynamicChart) s.Chart = inputs_.DynamicChart();
                         return s;
                     }),
      state_(state),
      link_(link),
      acquisition_(acquisition),
      signal_(signal),
      settings_(settings),
      inputs_(std::move(inputs)) {
    // Built anew on each request, so a changed rate, head or rotary geometry is picked up without
    // being pushed here.
    DynamicScaling.Source = [this] { return DynamicScalingContext(); };
    // The pages' finish operations: the run ends; the rest is the pages' own.
    Pages.OnFinish = [this](std::string_view finish) {
        // Cleared first, so that settings built from inside RunFinished already see the run as
        // stopped.
        state_.Modes.Run.Set(false);
        if (inputs_.RunFinished) inputs_.RunFinished();
        if (inputs_.Log) inputs_.Log(std::string(finish));
    };
    // Registered last, once the handlers, their callbacks and the finish callback are in place.
    // The reader gets plain pointers to members, so a kind added here must also join the
    // destructor's list.
    signal_.SetPageHandler(TPageHandlerKind::PositioningLinear, &LinearDetector);
    signal_.SetPageHandler(TPageHandlerKind::PilgrimStep, &PilgrimDetector);
    signal_.SetPageHandler(TPageHandlerKind::EffectivePilgrimStep, &EffectivePilgrimDetector);
    signal_.SetPageHandler(TPageHandlerKind::PilgrimStep3, &Pilgrim3Detector);
    signal_.SetPageHandler(TPageHandlerKind::Velocity, &VelocityHandler);
    signal_.SetPageHandler(TPageHandlerKind::Straightness, &StraightnessHandler);
    signal_.SetPageHandler(TPageHandlerKind::Straightness3D, &Straightness3DHandler);
    signal_.SetPageHandler(TPageHandlerKind::Fft, &FftHandler);
    signal_.SetPageHandler(TPageHandlerKind::Dynamic, &DynamicHandler);
}

// The body runs before the members are destroyed, so the reader drops its pointers while the
// handlers still exist.
TSamplingHandlers::~TSamplingHandlers() {
    for (TPageHandlerKind kind :
         {TPageHandlerKind::PositioningLinear, TPageHandlerKind::PilgrimStep, TPageHandlerKind::EffectivePilgrimStep,
          TPageHandlerKind::PilgrimStep3, TPageHandlerKind::Velocity, TPageHandlerKind::Straightness,
          TPageHandlerKind::Straightness3D, TPageHandlerKind::Fft, TPageHandlerKind::Dynamic})
        signal_.SetPageHandler(kind, nullptr);
}

TStraightnessSamplingSettings TSamplingHandlers::StraightnessSettings() {
    // Refreshes the units object that Straightness was constructed with, so a changed method or
    // unit reaches it each time settings are asked for.
    StraightnessUnits = StraightnessUnitsOf(settings_.Units, state_.Modes.StraightnessMethod);
    const TPointCapture acceptance = inputs_.Acceptance ? inputs_.Acceptance() : TPointCapture::Timed;
    const double time = inputs_.StraightnessTime ? inputs_.StraightnessTime() : settings_.StraightnessPeriod;
    TStraightnessSamplingSettings s = StraightnessSamplingSettingsOf(settings_, state_, acceptance, time);
    // Comes after the defaults from the state, so the window's chart choices win over them.
    if (inputs_.StraightnessChartOptions) inputs_.StraightnessChartOptions(s.Options);
    s.StationLimit = StraightnessStationLimit;
    return s;
}

TSampleScalingContext TSamplingHandlers::DynamicScalingContext() const {
    // Fetched once, so that radius and start angle come from the same reading.
    const TRotaryGeometry g = acquisition_.RotaryGeometry();
    return DynamicScalingContextOf(settings_, state_, DynamicRun, link_.ZnrHead.load(), g.Radius, g.StartAngle);
}

void TSamplingHandlers::AveragingTimerTick() {
    // The qualifier is needed: inside the class the plain name finds this method, which hides the
    // free function.
    qmx::AveragingTimerTick(AveragingSession, acquisition_.BeamPositionX.load(), acquisition_.BeamPositionY.load());
}

}  // namespace qmx
