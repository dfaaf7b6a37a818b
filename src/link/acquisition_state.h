// Main-window state that the acquisition threads read, mirrored into atomics
// by the window thread whenever it changes (page changes, mode buttons, the
// sign buttons, the service page's filter check boxes, the configuration).
// The threads also write a few of its values (device state, head ready, the
// beam position and the rotary calibration reading).
//
// Single values are atomics; values that belong together (the rotary
// geometry) are read and written as one snapshot.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

namespace qmx {

// Pages of the main notebook the acquisition threads act on.
enum TMainPage : int32_t {
    mpIntro = 0,
    mpMenu = 1,
    mpReadout = 2,
    mpPositioning = 3,
    mpVelocity = 6,
    mpStraightness = 7,
    mpFlatness = 10,
    mpFft = 11,
    mpService = 12,
    mpDynamic = 15,
};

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
    double Radius = 51.0;     // mm
    double StartAngle = 0.0;  // rad
};

class TAcquisitionState {
public:
    // ---- mode (window thread writes) ----
    std::atomic<int32_t> ProgramMode{mpIntro};  // page index of the main notebook
    std::atomic<bool> MeasurementRunning{false};  // the signal thread also clears it
    std::atomic<uint8_t> MeasurementKind{mkDistance};
    std::atomic<bool> RotaryMode{false};
    std::atomic<bool> Positioning3D{false};
    std::atomic<uint8_t> PositioningMethod{0};
    std::atomic<uint8_t> StraightnessMethod{0};

    // ---- head ----
    // Set by the head start-up thread when the head has been identified;
    // cleared by the signal thread when the link is lost.
    std::atomic<bool> HeadReady{false};
    // Written by the signal thread's device-state check (window thread);
    // the pages' status bars draw it.
    std::atomic<uint8_t> DeviceState{dsNone};

    // ---- widget mirrors (window thread writes) ----
    std::atomic<bool> SignMinus{false};          // the readout's minus sign button is down
    std::atomic<bool> DistanceFilter{true};      // "Distance_Filter"
    std::atomic<bool> VelocityFilter{false};     // "Velocity_Filter"
    std::atomic<bool> SignalLevelIgnore{false};  // "Signal_Level_Ignore"
    std::atomic<bool> OverspeedIgnore{false};    // "Overspeed_Flag_Ignore"
    // The readout page is shown with its XYZ check box ticked.
    std::atomic<bool> XyzReadout{false};
    // The readout page's own notebook is on its first page.
    std::atomic<bool> ReadoutFirstPage{true};

    // ---- coefficients and settings (window thread writes) ----
    std::atomic<double> FilterCoeff{0.01};        // smoothing coefficient of the count filter
    std::atomic<double> WollastonCoeff{31.0};
    std::atomic<double> AngularOpticsCoeff{50.8};  // mm
    std::atomic<double> DistanceStartPoint{0.0};   // mm, "Distance_Start_Point"
    std::atomic<int32_t> OpticsResolution{0};      // "Optics_Resolution": 1 divides counts by 16
    std::atomic<int32_t> OpticsType{0};            // "Optics_Type": 1 halves counts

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
    mutable std::mutex geometryMutex_;
    TRotaryGeometry geometry_;
};

}  // namespace qmx
