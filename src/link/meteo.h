// The meteo station: sensor calibration through the head's tables, averaging,
// the choice between measured and manual values, the air factor, and the
// thread that turns each meteo set of the head into the values the signal
// thread compensates with.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "link/link_state.h"
#include "platform/rtl/dispatcher.h"
#include "platform/rtl/threads.h"

namespace qmx {

// ---- calibration -------------------------------------------------------------

// Piecewise linear through the table's points; beyond the table along the
// first or last segment. A segment whose x values do not increase gives 0, as
// does a result that is not finite.
double TableValue(const TMeteoTable& table, double input);
// The same over a resistance table (x: resistance x 10, y: temperature x 100).
double ResistanceTemperature(const TMeteoTable& table, double resistance);

// Air factor by which the vacuum wavelength is multiplied (t in °C, rh in %,
// p in hPa); 1 when the computation fails.
double AirFactorOf(double t, double rh, double p);

// Expansion coefficients, 1/K: aluminium, copper, duralumin, steel, user entry.
inline constexpr std::array<double, 5> kMaterialCoefficients = {24.5e-6, 17.4e-6, 22.6e-6, 11.7e-6, 11.7e-6};
// The coefficient of a material choice; the user entry (4) is userCoefficient.
// An index outside the list keeps the first material's.
double MaterialCoefficientOf(int material, double userCoefficient);

// ---- compensation values -------------------------------------------------------

struct TCompensationValues {
    double AirTemperature = 20.0;  // °C
    double MaterialTemperature = 20.0;  // °C
    double AirHumidity = 50.0;  // %
    double AirPressure = 1013.2;  // hPa
    double AirFactor = 1.0;
    double ReferenceTemperature = 20.0;  // "Temperature_Ref", °C
    double MaterialCoefficient = 24.5e-6;  // coefficient in force, 1/K
};

// The values the signal thread compensates with. The meteo thread writes the
// measured ones, the window thread the reference temperature and the
// material; every reader gets one consistent set.
class TCompensation {
public:
    TCompensationValues Snapshot() const;
    // The meteo thread's values of one set, together.
    void SetMeteo(double airTemperature, double materialTemperature, double airHumidity, double airPressure,
                  double airFactor);
    void SetReferenceTemperature(double t);
    void SetMaterialCoefficient(double k);
    // Both settings of the window thread, together.
    void SetReference(double referenceTemperature, double materialCoefficient);
    // x · AirFactor / ((MaterialTemperature − ReferenceTemperature) · coefficient + 1)
    // on one snapshot.
    double Compensate(double x) const;

private:
    mutable std::mutex mutex_;
    TCompensationValues values_;
};

// ---- one meteo set -------------------------------------------------------------

// Raw and reading indices: 0-3 temperature sensors, 4 pressure, 5 humidity.
inline constexpr int kMeteoPressure = 4;
inline constexpr int kMeteoHumidity = 5;
using TMeteoRaw = std::array<int32_t, 6>;

// Averaging buffers of the six channels, newest entry first. History channel
// 4 is humidity and 5 pressure (the raw values are the other way round).
class TMeteoAverager {
public:
    static constexpr int kDepth = 50;
    TMeteoAverager() { Reset(); }
    // Temperatures 550, humidity 950, pressure 11000 in every entry.
    void Reset();
    // Pushes each raw value into its channel (a step above the window refills
    // the channel: position for temperatures and humidity, three times the
    // position for pressure) and replaces it by the channel's truncated mean.
    void Push(TMeteoRaw& raw, int32_t position);
    const std::array<int32_t, kDepth>& Channel(int historyIndex) const { return history_[historyIndex]; }

private:
    std::array<std::array<int32_t, kDepth>, 6> history_;
};

struct TMeteoReadings {
    std::array<double, 4> Resistance{};
    std::array<double, 6> Reading{};  // °C x4, hPa, %
};
// Raw values to physical ones. An absent sensor (raw <= 0) reads -1.0 °C,
// 799.0 hPa or 4.0 %. A wireless station reports temperatures in hundredths
// of a degree and humidity in %.
TMeteoReadings ConvertMeteo(const TMeteoRaw& raw, bool wireless, const std::array<TMeteoTable, 6>& adc,
                            const std::array<TMeteoTable, 4>& resistance);

// Sensor or typed, one setting per quantity ("Humidity_CheckBox" ...): the
// measured value instead of the typed one. The readout page's two groups and
// Configuration show the same settings.
struct TMeteoChecks {
    bool AirTemperature = true;
    bool MaterialTemperature = true;
    bool Humidity = true;
    bool Pressure = true;
};

// Window state the meteo thread uses, mirrored by the window thread.
struct TMeteoControls {
    bool Averaging = true;  // "Meteo_Averange_CheckBox"
    int32_t AveragingPosition = 40;  // "Meteo_Averange"
    TMeteoChecks Measured;
    double ManualAirTemperature = 20.0;  // "Temperature_Air"
    double ManualMaterialTemperature = 20.0;  // "Temperature_Mat"
    double ManualHumidity = 50.0;  // "Humidity"
    double ManualPressure = 1013.2;  // "Pressure"
    std::array<bool, 3> MaterialSensorUsed{true, true, true};  // sensors 1-3 in the material mean
    int TemperatureUnit = 0;  // 0 °C, 1 °F
    int PressureUnit = 0;  // 0 hPa, 1 mmHg, 2 inHg
    bool ServiceMeteoTabShown = false;  // the service page with its meteo tab in front
};

// Values used for compensation and what the readout page shows. An empty
// text leaves its label as it is (the manual value is in force).
struct TMeteoApplied {
    double AirTemperature = 20.0;
    double MaterialTemperature = 20.0;
    double AirHumidity = 50.0;
    double AirPressure = 1013.2;
    std::optional<std::string> AirTemperatureText;
    std::array<std::string, 3> SensorTexts;  // sensors 1-3, always shown
    std::optional<std::string> MaterialTemperatureText;
    std::optional<std::string> HumidityText;
    std::optional<std::string> PressureText;
};
TMeteoApplied ApplyMeteo(const TMeteoRaw& raw, const TMeteoReadings& readings, const TMeteoControls& controls,
                         double referenceTemperature);

// Signal class (0-3) of a wireless sensor: a level smoothed over the sets that
// jumps to the new signal after a change of more than 10.
class TSignalSmoother {
public:
    int Update(int32_t signal);
    double Level() const { return level_; }

private:
    int32_t previous_ = 0;
    double level_ = 0.0;
};
// Battery class (0-3) of a wireless sensor.
int BatteryClass(int32_t battery);

// ---- display -------------------------------------------------------------------

// Service page, meteo tab: raw values (by raw index) in decimal and 4-digit hex.
struct TMeteoRawTexts {
    std::array<std::string, 6> Dec;
    std::array<std::string, 6> Hex;
};
// Service page, meteo tab: resistances, readings in °C/hPa/% and whether each
// reading is below its limit (shown grey).
struct TMeteoReadingTexts {
    std::array<std::string, 4> Resistance;
    std::array<std::string, 6> Reading;
    std::array<bool, 6> Grey{};
};
// Wireless sensors' pictures: "syg0".."syg3" and "bat0".."bat3" by class.
struct TSensorPictures {
    std::array<std::string, 4> Signal;
    std::array<std::string, 4> Battery;
};

// Window-side effects, each run on the window thread through a synchronized
// call; empty members do nothing.
struct TMeteoDisplay {
    std::function<void(bool)> ShowReadIndicator;  // the service page's "meteo read" label
    std::function<void(const TMeteoRawTexts&)> ShowRawValues;
    std::function<void(const TMeteoReadingTexts&)> ShowReadings;
    std::function<void(const TSensorPictures&)> ShowSensorPictures;
    std::function<void(const TMeteoApplied&)> ShowApplied;
};

// ---- the thread and its owner --------------------------------------------------

inline constexpr int64_t kMeteoWaitMs = 500;
inline constexpr int64_t kMeteoIdleSleepMs = 200;

class TMeteoReader;

class TOdczytMeteoThread : public TThread {
public:
    explicit TOdczytMeteoThread(TMeteoReader& owner);
    ~TOdczytMeteoThread() override;
    // Ends the idle pause at once; call after Terminate().
    void Wake();
    bool DataSeen() const { return dataSeen_.load(); }

protected:
    void Execute() override;

private:
    void ProcessSet();
    void Show(const std::function<void()>& fn);

    TMeteoReader& owner_;
    TSimpleEvent stop_;
    std::atomic<bool> dataSeen_{false};
    TMeteoAverager averager_;
    std::array<TSignalSmoother, 4> signal_;
};

// The meteo unit: owns the thread and starts and stops it; the service page's
// meteo on/off buttons.
class TMeteoReader {
public:
    using TSendFrame = std::function<bool(int group, int command, int p1, int p2)>;

    TMeteoReader(TLinkState& state, TCompensation& compensation, IDispatcher& dispatcher, IClock& clock,
                 TSendFrame wyslijRamke);
    ~TMeteoReader();
    TMeteoReader(const TMeteoReader&) = delete;
    TMeteoReader& operator=(const TMeteoReader&) = delete;

    // Window thread. Starts the thread unless it runs; true, false on a failure.
    bool UruchomOdczytMeteo();
    // Window thread. Stops the thread and waits for it; true, false on a failure.
    bool ZatrzymajOdczytMeteo();
    bool Running() const { return thread_ != nullptr; }
    // "Meteo ON": the wireless station's on command when there is one, the
    // meteo on command, then the thread.
    void MeteoOn();
    // "Meteo OFF": the thread stopped, then the wireless and meteo off commands.
    void MeteoOff();

    // Any thread. The values in force follow at once: with the last meteo
    // set (or, before any, with every sensor absent) the compensation is
    // computed again whenever a set has come or a typed value is in force,
    // so a typed value does not wait for the head's next meteo set (a head
    // without a station sends none).
    void SetControls(const TMeteoControls& controls);
    TMeteoControls Controls() const;
    // The thread, while it runs (tests).
    TOdczytMeteoThread* Thread() const { return thread_.get(); }

    TMeteoDisplay Display;  // set before the thread starts

private:
    friend class TOdczytMeteoThread;

    TLinkState& state_;
    TCompensation& compensation_;
    IDispatcher& dispatcher_;
    IClock& clock_;
    TSendFrame wyslijRamke_;
    // One meteo set's values into the compensation (the thread's sets and
    // the window's typed values, one at a time); the set kept for the next.
    TMeteoApplied ApplySet(const TMeteoRaw& raw, const TMeteoReadings& readings);

    mutable std::mutex controlsMutex_;
    TMeteoControls controls_;
    std::mutex applyMutex_;  // held while a set's values are computed and stored
    struct TLastSet {
        TMeteoRaw Raw{};
        TMeteoReadings Readings;
    };
    std::optional<TLastSet> lastSet_;  // under applyMutex_
    std::unique_ptr<TOdczytMeteoThread> thread_;
};

}  // namespace qmx
