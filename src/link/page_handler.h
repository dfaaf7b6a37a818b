// The point logic of the measurement pages, as the signal thread sees it:
// for every processed sample of a running measurement it calls the handler
// of the current page on the window thread (a blocking, cancellable
// synchronized call) and waits for it.
#pragma once

#include <cstdint>
#include <optional>

namespace qmx {

// The signal thread's values a handler reads and changes. The handler gets
// them by reference while the signal thread waits for it, so no other thread
// touches them meanwhile.
struct TSignalFields {
    double Value = 0.0;  // current value in the base unit of the measurement kind
    // Value was read from this frame. False for a frame that carries no
    // count (a sample frame of the FFT's stream) or a count of the other
    // stream (a distance frame under the velocity kind, or the other way
    // round): Value is then the previous reading's, repeated, and no new
    // sample of the axis.
    bool NewReading = true;
    bool Triggered = false;  // a point acceptance or external trigger is pending; handlers clear it
    bool PreviousTriggered = false;
    bool RunStarted = false;  // the run has received its first sample
    uint8_t DetectState = 0;  // the handler's state; 0 at a run's first sample
    double ChannelX = 0.0;  // zeroed beam-position channels, mm
    double ChannelY = 0.0;
    double Wavelength = 0.0;  // compensated wavelength, nm
};

// Which handler a page runs.
enum class TPageHandlerKind : uint8_t {
    PositioningLinear,
    PilgrimStep,
    EffectivePilgrimStep,
    PilgrimStep3,
    Velocity,
    Straightness,  // methods 0, 1 and 3
    Straightness3D,  // method 2
    Fft,  // FFT and circularity
    Dynamic,
};
inline constexpr int kPageHandlerKindCount = 9;

// The handler of a page, or none: page 3 by positioning method (0..3), page 6
// velocity, page 7 by straightness method, page 11 FFT, page 15 dynamic.
std::optional<TPageHandlerKind> SelectPageHandler(int32_t page, uint8_t positioningMethod, uint8_t straightnessMethod);

class IPageHandler {
public:
    virtual ~IPageHandler() = default;
    // Window thread: one sample of the running measurement. Returns true
    // when the signal thread is to pause 50 ms before it takes the next
    // sample (an automatic settle sample).
    virtual bool HandleSample(TSignalFields& fields) = 0;
};

}  // namespace qmx
