// Main-window state that the acquisition threads (signal, receive) read: the
// one mirror of the window's program mode and mode switches, of the few
// controls they look at, and of the settings they compute with. The window
// thread writes it: the mode through the main window's SetProgramMode, the
// settings as one set through THeadLink::ApplySettings. The threads also
// write a few of its values (device state, head ready, the run flag, the beam
// position and the rotary calibration reading).
//
// Single values are atomics; values that belong together (the settings, the
// rotary geometry) are read and written as one snapshot.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "core/main_pages.h"
#include "core/run_flag.h"
#include "core/shared_value.h"

namespace qmx {

struct TModeGlobals;

// MeasurementKind values.
enum TMeasurementKind : uint8_t { mkDistance = 0, mkDistance3D = 1, mkVelocity = 2, mkAngle = 3, mkWollaston = 4 };

// DeviceState values.
enum TDeviceState : uint8_t {
    dsNone = 0,
    dsNoLink = 1,
    dsHeadOff = 2,
    dsLaserNotStable = 3,
    dsStabilizationWarning = 4,
    dsVelocityTooHigh = 5,
    dsSignalTooLow = 6,
    dsSignalLowAndVelocityHigh = 8,
    dsRotaryNotConnected = 9,
    dsRotaryLinkLost = 10,
};

struct TRotaryGeometry {
    double Radius = 51.0;  // mm
    double StartAngle = 0.0;  // rad
};

// The settings the acquisition threads compute with; the defaults are the
// settings file's.
struct TAcquisitionSettings {
    double FilterCoeff = 0.01;  // "Alfa_coeff": smoothing coefficient of the count filter
    double WollastonCoeff = 31.0;  // "Wollaston_Coeff"
    double AngularOpticsCoeff = 50.8;  // "Angular_Optics_Coeff", mm
    double DistanceStartPoint = 0.0;  // "Distance_Start_Point", mm
    int32_t OpticsResolution = 0;  // "Optics_Resolution": 1 divides counts by 16
    int32_t OpticsType = 0;  // "Optics_Type": 1 halves counts
    bool SignMinus = false;  // the readout's minus sign button is down ("Display_Value_Sign" 0)
    bool DistanceFilter = true;  // "Distance_Filter"
    bool VelocityFilter = false;  // "Velocity_Filter"
    bool SignalLevelIgnore = false;  // "Signal_Level_Ignore"
    bool OverspeedIgnore = false;  // "Overspeed_Flag_Ignore"
    int32_t XyAveragingCount = 16;  // "XY_Averange": rows of the side-axis averaging ring, 1..256
};

class TAcquisitionState {
public:
    // ---- mode (window thread writes, MirrorModes) ----
    std::atomic<int32_t> ProgramMode{pgIntro};  // page index of the main notebook
    // The program's run flag (core/run_flag.h): the pages start and stop
    // runs through the window's state, which shares it; the signal thread's
    // device check also ends a run here.
    TRunFlag Run;
    // The quantity measured (TMeasurementKind) and the rotary mode: shared
    // with the window's state, which changes them.
    TSharedValue<uint8_t> MeasurementKind{mkDistance};
    TSharedValue<bool> RotaryMode{false};
    std::atomic<bool> Positioning3D{false};
    std::atomic<uint8_t> PositioningMethod{0};
    std::atomic<uint8_t> StraightnessMethod{0};

    // The window's mode switches the threads read, in one step: the program
    // mode and every switch but the shared ones above.
    void MirrorModes(const TModeGlobals& modes);

    // ---- head ----
    // Set by the head start-up thread when the head has been identified;
    // cleared by the signal thread when the link is lost.
    std::atomic<bool> HeadReady{false};
    // Written by the signal thread's device-state check (window thread);
    // the pages' status bars draw it.
    std::atomic<uint8_t> DeviceState{dsNone};

    // ---- controls of the readout page (window thread writes) ----
    std::atomic<bool> ReadoutXyChecked{false};  // its alignment (XY) check box
    std::atomic<bool> ReadoutXyzChecked{false};  // its head (XYZ) check box
    // The readout page's own notebook is on its first page.
    std::atomic<bool> ReadoutFirstPage{true};

    // ---- settings (window thread writes, as one set) ----
    void SetSettings(const TAcquisitionSettings& s) {
        std::lock_guard<std::mutex> lock(settingsMutex_);
        settings_ = s;
    }
    TAcquisitionSettings Settings() const {
        std::lock_guard<std::mutex> lock(settingsMutex_);
        return settings_;
    }

    // ---- rotary calibration ----
    std::atomic<bool> RotaryCalibrationRunning{false};
    // mm, published by the signal thread while the calibration runs.
    std::atomic<double> AngleCalibrationReading{0.0};

    void SetRotaryGeometry(const TRotaryGeometry& g) {
        std::lock_guard<std::mutex> lock(geometryMutex_);
        geometry_ = g;
    }
    TRotaryGeometry RotaryGeometry() const {
        std::lock_guard<std::mutex> lock(geometryMutex_);
        return geometry_;
    }

    // ---- published by the signal thread ----
    // The zeroed beam-position channels in mm, read by the window's 100 ms timer.
    std::atomic<double> BeamPositionX{0.0};
    std::atomic<double> BeamPositionY{0.0};

private:
    mutable std::mutex settingsMutex_;
    TAcquisitionSettings settings_;
    mutable std::mutex geometryMutex_;
    TRotaryGeometry geometry_;
};

}  // namespace qmx
