/*
 * Turns the raw meteo words of the head into readings, picks the measured, typed or fallback value
 * for each channel, and derives the air factor used to compensate lengths. A reader thread waits
 * for the meteo event, copies the link's values under ValuesLock, averages and converts them, and
 * hands the set to its owner, which writes the result to the shared compensation record. A change
 * of the controls recomputes from the last set kept, under the same mutex, so the two paths take
 * turns. Window updates go through the dispatcher, and their failures do not stop the thread.
 */
#include "link/meteo.h"

#include <cmath>
#include <cstdlib>

#include "core/units.h"
#include "link/frames.h"
#include "link/meteo_format.h"
#include "platform/rtl/sysutils.h"

namespace qmx {

namespace {

// Table points are scaled by xScale and yScale before use. The products are
// taken in extended precision: raw values and table words reach 65535, whose
// product does not fit 32 bits.
double Interpolate(const TMeteoTable& table, long double input, long double xScale, long double yScale) {
    // Picks the first point from index 1 up whose scaled X lies above the input; the segment then
    // runs from the point before it. Inputs outside the table are extrapolated along the first or
    // last segment, as k stays within 1 to 7. The search relies on X rising through the table.
    int k = 7;
    for (int i = 1; i < 8; ++i) {
        if (table[i].X / xScale > input) {
            k = i;
            break;
        }
    }
    const int j = k - 1;
    const long double xj = table[j].X / xScale, xk = table[k].X / xScale;
    const long double yj = table[j].Y / yScale, yk = table[k].Y / yScale;
    const long double dx = xk - xj;
    // Equal or falling X values give 0 instead of a division by zero; a table still all zeros ends
    // here. The negated test also catches NaN.
    if (!(dx > 0)) return 0;
    const double r = static_cast<double>((input - xj) * (yk - yj) / dx + yj);
    return std::isfinite(r) ? r : 0;
}

}  // namespace

double TableValue(const TMeteoTable& table, double input) { return Interpolate(table, input, 1, 1); }

double ResistanceTemperature(const TMeteoTable& table, double resistance) {
    // Undoes the table's scaling of resistance x 10 and temperature x 100. With points (1000, 0)
    // and (1100, 2500), a resistance of 104 gives (104 - 100) * 25 / 10 = 10 degrees.
    return Interpolate(table, resistance, 10, 100);
}

double AirFactorOf(double t, double rh, double p) {
    const long double tt = t;
    const long double P = static_cast<long double>(p) / 1.33L;
    // n is in parts per million, from pressure, temperature and a humidity term that lowers it.
    // For 20 degrees, 50 % and 1013.2 hPa it comes to about 272, so the factor below is about
    // 0.99973.
    const long double n = 0.3836391L * P * (1 + P * 1e-6L * (0.817L - 0.0133L * tt)) / (1 + 0.003661L * tt) -
        3.033L * rh * std::exp(0.057627L * tt) * 0.001L;
    // A failed step (division by zero, overflow, NaN input) gives 1.
    if (!std::isfinite(n) || n + 1e6L == 0) return 1.0;
    const double d = static_cast<double>(1e6L / (n + 1e6L));
    return std::isfinite(d) ? d : 1.0;
}

double MaterialCoefficientOf(int material, double userCoefficient) {
    if (material == 4) return userCoefficient;
    // Guards the array index: a number outside 0 to 4 falls back to the first material, while 4
    // has already returned the user's own coefficient unchanged.
    if (material < 0 || material > 4) return kMaterialCoefficients[0];
    return kMaterialCoefficients[static_cast<size_t>(material)];
}

// ---- TCompensation ----------------------------------------------------------------

TCompensationValues TCompensation::Snapshot() const {
    // The copy is made under the lock, so a caller gets values that belong together and can
    // calculate without holding it.
    std::lock_guard lock(mutex_);
    return values_;
}

void TCompensation::SetMeteo(double airTemperature, double materialTemperature, double airHumidity, double airPressure,
                             double airFactor) {
    // All five change under one lock: the air factor was computed from these very air values, and
    // a reader must not pair it with others.
    std::lock_guard lock(mutex_);
    values_.AirTemperature = airTemperature;
    values_.MaterialTemperature = materialTemperature;
    values_.AirHumidity = airHumidity;
    values_.AirPressure = airPressure;
    values_.AirFactor = airFactor;
}

void TCompensation::SetReferenceTemperature(double t) {
    std::lock_guard lock(mutex_);
    values_.ReferenceTemperature = t;
}

void TCompensation::SetMaterialCoefficient(double k) {
    std::lock_guard lock(mutex_);
    values_.MaterialCoefficient = k;
}

void TCompensation::SetReference(double referenceTemperature, double materialCoefficient) {
    // Set together so that no length is compensated with the new temperature and the old
    // coefficient, which two separate setter calls would allow.
    std::lock_guard lock(mutex_);
    values_.ReferenceTemperature = referenceTemperature;
    values_.MaterialCoefficient = materialCoefficient;
}

double TCompensation::Compensate(double x) const {
    // Works on one snapshot, so a set arriving during the calculation affects the next call, not
    // half of this one.
    const TCompensationValues v = Snapshot();
    return KompensacjaTemperatury(x, v.AirFactor, v.MaterialTemperature, v.ReferenceTemperature, v.MaterialCoefficient);
}

// ---- averaging ----------------------------------------------------------------------

void TMeteoAverager::Reset() {
    // These are start values in raw units, not readings. A first value within the window of them
    // is averaged with them; one further off replaces them all.
    for (int c = 0; c < 4; ++c) history_[c].fill(550);
    history_[4].fill(950);  // humidity
    history_[5].fill(11000);  // pressure
}

void TMeteoAverager::Push(TMeteoRaw& raw, int32_t position) {
    for (int c = 0; c < 6; ++c) {
        // History 4 is humidity (raw 5), history 5 pressure (raw 4).
        const int r = c == 4 ? kMeteoHumidity : c == 5 ? kMeteoPressure : c;
        // The averaging position is the largest step still averaged, three times as wide for
        // pressure: position 5 allows 5 raw units, or 15 for pressure. The 64-bit product cannot
        // overflow.
        const int64_t window = static_cast<int64_t>(c == 5 ? 3 : 1) * position;
        auto& h = history_[c];
        const int32_t v = raw[r];
        // Compares with the newest entry, not the average. At window 5 after 550, a value of 556
        // fills the whole history and shows at once, while 555 is shifted in and smoothed. Slow
        // drift in small steps therefore stays averaged.
        if (std::llabs(static_cast<int64_t>(h[0]) - v) > window) {
            h.fill(v);
        } else {
            // Runs from the oldest entry down, since going upwards would copy the newest value
            // over the whole history.
            for (int i = kDepth - 1; i > 0; --i) h[i] = h[i - 1];
            h[0] = v;
        }
        // A channel whose first four entries are 0 (an absent sensor) keeps 0.
        int64_t sum = 0;
        for (int i = 0; i < kDepth; ++i) {
            sum += h[i];
            // Without this exit, older non-zero entries further back could still lift the average
            // of a sensor that now reads 0.
            if (i == 3 && sum == 0) break;
        }
        // The average replaces the raw value in place, so conversion and the later checks for 0
        // see the averaged number, cut to a whole one.
        raw[r] = static_cast<int32_t>(sum / kDepth);
    }
}

// ---- conversion and choice --------------------------------------------------------------

TMeteoReadings ConvertMeteo(const TMeteoRaw& raw, bool wireless, const std::array<TMeteoTable, 6>& adc,
                            const std::array<TMeteoTable, 4>& resistance) {
    TMeteoReadings out;
    for (int k = 0; k < 4; ++k) {
        if (raw[k] <= 0) {
            out.Resistance[k] = 0;
            out.Reading[k] = -1.0;
        } else if (wireless) {
            // Each sensor on its own: an absent one keeps its -1.0.
            out.Reading[k] = raw[k] * 0.01;
        } else {
            // Wired sensors take two steps, raw value to resistance by the sensor's own table,
            // then resistance to temperature.
            out.Resistance[k] = TableValue(adc[k], raw[k]);
            out.Reading[k] = ResistanceTemperature(resistance[k], out.Resistance[k]);
        }
    }
    const int32_t h = raw[kMeteoHumidity];
    // Wireless humidity is already in percent and used as it is; pressure below goes through its
    // table in both modes.
    out.Reading[kMeteoHumidity] = h <= 0 ? 4.0 : wireless ? static_cast<double>(h) : TableValue(adc[4], h);
    const int32_t p = raw[kMeteoPressure];
    out.Reading[kMeteoPressure] = p <= 0 ? 799.0 : TableValue(adc[5], p);
    return out;
}

TMeteoApplied ApplyMeteo(const TMeteoRaw& raw, const TMeteoReadings& readings, const TMeteoControls& controls,
                         double referenceTemperature) {
    TMeteoApplied a;
    const TMeteoChecks& active = controls.Measured;
    const auto& r = readings.Reading;
    // A raw 0 marks an absent sensor, whatever its reading says; otherwise 0 to 55 degrees is
    // accepted, both ends included.
    auto temperatureValid = [&](int k) { return raw[k] != 0 && r[k] >= 0 && r[k] <= 55; };
    auto temperatureText = [&](double c) { return FormatTemperature(controls.TemperatureUnit, c); };

    if (active.AirTemperature) {
        if (temperatureValid(0)) {
            a.AirTemperature = r[0];
            a.AirTemperatureText = temperatureText(r[0]);
        } else {
            // A channel set to measured but without a valid reading gets a fixed fallback and
            // "--", so the air factor can still be computed. A typed channel gets no text here.
            a.AirTemperature = 20.0;
            a.AirTemperatureText = "--";
        }
    } else {
        a.AirTemperature = controls.ManualAirTemperature;
    }

    double sum = 0;
    int count = 0;
    for (int k = 1; k < 4; ++k) {
        if (temperatureValid(k)) {
            a.SensorTexts[k - 1] = temperatureText(r[k]);
            // Each valid sensor gets its text, but the mean takes in just the ones selected: 20
            // and 22 selected with 30 left out give 21.
            if (controls.MaterialSensorUsed[k - 1]) {
                sum += r[k];
                ++count;
            }
        } else {
            a.SensorTexts[k - 1] = "--";
        }
    }
    if (active.MaterialTemperature) {
        if (count > 0) {
            a.MaterialTemperature = sum / count;
            a.MaterialTemperatureText = temperatureText(a.MaterialTemperature);
        } else {
            // With no usable sensor the material is taken to be at the reference temperature, so
            // the two temperatures passed to the compensation are equal.
            a.MaterialTemperature = referenceTemperature;
            a.MaterialTemperatureText = "--";
        }
    } else {
        a.MaterialTemperature = controls.ManualMaterialTemperature;
    }

    const double rh = r[kMeteoHumidity];
    if (active.Humidity) {
        if (raw[kMeteoHumidity] != 0 && rh >= 5 && rh <= 95) {
            a.AirHumidity = rh;
            a.HumidityText = FormatHumidity(rh);
        } else {
            a.AirHumidity = 50.0;
            a.HumidityText = "--";
        }
    } else {
        a.AirHumidity = controls.ManualHumidity;
    }

    const double p = r[kMeteoPressure];
    if (active.Pressure) {
        if (raw[kMeteoPressure] != 0 && p >= 800 && p <= 1100) {
            a.AirPressure = p;
            a.PressureText = FormatPressure(controls.PressureUnit, p);
        } else {
            a.AirPressure = 1013.2;
            a.PressureText = "--";
        }
    } else {
        a.AirPressure = controls.ManualPressure;
    }
    return a;
}

int TSignalSmoother::Update(int32_t signal) {
    // The jump is measured against the last raw signal, not the smoothed level. A step over 10 is
    // taken over at once; smaller ones count 5 %. From a steady 8, zeros give 7.6, 7.22, then
    // 6.86, so the class drops from 3 to 2 at the third.
    if (std::llabs(static_cast<int64_t>(signal) - previous_) > 10) {
        level_ = signal;
    } else {
        level_ = 0.95 * level_ + 0.05 * signal;
    }
    previous_ = signal;
    if (level_ > 7) return 3;
    if (level_ > 3) return 2;
    if (level_ > 0.5) return 1;
    return 0;
}

int BatteryClass(int32_t battery) {
    if (battery >= 16 && battery <= 18) return 1;
    if (battery >= 19 && battery <= 23) return 2;
    if (battery >= 24 && battery <= 31) return 3;
    // Values outside 16 to 31, above as well as below, end in class 0.
    return 0;
}

// ---- the thread -------------------------------------------------------------------------

TOdczytMeteoThread::TOdczytMeteoThread(TMeteoReader& owner) : owner_(owner) {}

TOdczytMeteoThread::~TOdczytMeteoThread() {
    // The thread must have ended before its members go. Wake cuts short the idle sleep; a wait for
    // the meteo event ends with its timeout unless the owner sets that event, as
    // ZatrzymajOdczytMeteo does.
    Terminate();
    Wake();
    WaitFor();
}

void TOdczytMeteoThread::Wake() { stop_.SetEvent(); }

void TOdczytMeteoThread::Show(const std::function<void()>& fn) {
    // A failing window-side effect must not end the compensation.
    try {
        // ProcessSet passes lambdas that hold its locals by reference, so fn must not run after
        // this call has returned.
        owner_.dispatcher_.Synchronize(CancelToken(), fn);
    } catch (const std::exception&) {}
}

void TOdczytMeteoThread::Execute() {
    TSimpleEvent& meteoEvent = owner_.state_.LinkEvents[leMeteoData];
    averager_.Reset();
    // Clears a signal left by an earlier stop, which would otherwise be taken for a new set.
    meteoEvent.ResetEvent();
    while (!Terminated()) {
        if (owner_.clock_.WaitForEvent(meteoEvent, kMeteoWaitMs) != TWaitResult::wrSignaled) {
            if (Terminated()) break;
            // Waits on the stop event instead of sleeping, so Wake ends the pause. A set arriving
            // meanwhile keeps its manual-reset event signalled and is found on the next round.
            owner_.clock_.WaitForEvent(stop_, kMeteoIdleSleepMs);
            if (Terminated()) break;
            dataSeen_ = false;
            if (owner_.Display.ShowReadIndicator) Show([this] { owner_.Display.ShowReadIndicator(false); });
            continue;
        }
        if (Terminated()) break;
        ProcessSet();
    }
}

void TOdczytMeteoThread::ProcessSet() {
    TLinkState& state = owner_.state_;
    const TMeteoDisplay& display = owner_.Display;
    dataSeen_ = true;
    if (display.ShowReadIndicator) Show([&] { display.ShowReadIndicator(true); });

    // This copy governs display and averaging for the whole pass; ApplySet reads the controls
    // again for the values that take effect.
    const TMeteoControls controls = owner_.Controls();
    const bool wireless = state.WirelessMeteo.load();
    TMeteoRaw raw;
    std::array<int32_t, 4> battery{}, signal{};
    std::array<TMeteoTable, 6> adc;
    std::array<TMeteoTable, 4> resistance;
    {
        // Everything is copied in one hold of the lock, so values and tables match, and the lock
        // is free again before any window call.
        std::lock_guard lock(state.ValuesLock);
        for (int i = 0; i < 4; ++i) raw[i] = state.MeteoRaw[i];
        // The link stores humidity at 4 and pressure at 5, while raw has them the other way round.
        // The tables keep the link's order, hence adc[4] for humidity in ConvertMeteo.
        raw[kMeteoPressure] = state.MeteoRaw[5];
        raw[kMeteoHumidity] = state.MeteoRaw[4];
        for (int i = 0; i < 4; ++i) {
            battery[i] = state.SensorBattery[i];
            signal[i] = state.SensorSignal[i];
        }
        adc = state.MeteoAdcTables;
        resistance = state.MeteoResistanceTables;
    }

    // Shown before Push overwrites raw, so the service tab gets the values as received, not the
    // averages.
    if (controls.ServiceMeteoTabShown && display.ShowRawValues) {
        TMeteoRawTexts texts;
        for (int i = 0; i < 6; ++i) {
            texts.Dec[i] = std::to_string(raw[i]);
            texts.Hex[i] = IntToHex(static_cast<uint32_t>(raw[i]), 4);
        }
        Show([&] { display.ShowRawValues(texts); });
    }

    if (controls.Averaging) averager_.Push(raw, controls.AveragingPosition);
    const TMeteoReadings readings = ConvertMeteo(raw, wireless, adc, resistance);

    if (controls.ServiceMeteoTabShown && display.ShowReadings) {
        TMeteoReadingTexts texts;
        const TFormatSettings& fs = LocaleFormatSettings();
        for (int k = 0; k < 4; ++k) {
            try {
                // A resistance that cannot be formatted costs one field, not the rest of the set.
                texts.Resistance[k] = FloatToStrF(readings.Resistance[k], TFloatFormat::ffFixed, 5, 1, fs);
            } catch (const std::exception&) {
                texts.Resistance[k] = "--";
            }
            texts.Reading[k] = FormatTemperature(0, readings.Reading[k]);
            texts.Grey[k] = readings.Reading[k] < 0;
        }
        texts.Reading[kMeteoPressure] = FormatPressure(0, readings.Reading[kMeteoPressure]);
        texts.Grey[kMeteoPressure] = readings.Reading[kMeteoPressure] < 800;
        texts.Reading[kMeteoHumidity] = FormatHumidity(readings.Reading[kMeteoHumidity]);
        texts.Grey[kMeteoHumidity] = readings.Reading[kMeteoHumidity] < 5;
        Show([&] { display.ShowReadings(texts); });
    }

    if (wireless) {
        TSensorPictures pictures;
        for (int k = 0; k < 4; ++k) {
            // Update advances the smoother, so it runs for each wireless set even when no picture
            // callback is set.
            pictures.Signal[k] = "syg" + std::to_string(signal_[k].Update(signal[k]));
            pictures.Battery[k] = "bat" + std::to_string(BatteryClass(battery[k]));
        }
        if (display.ShowSensorPictures) Show([&] { display.ShowSensorPictures(pictures); });
    }

    // The values take effect before they are shown, so a failing display does not hold back the
    // compensation.
    const TMeteoApplied applied = owner_.ApplySet(raw, readings);
    if (display.ShowApplied) Show([&] { display.ShowApplied(applied); });
    state.LinkEvents[leMeteoData].ResetEvent();
}

// ---- the owner --------------------------------------------------------------------------

TMeteoReader::TMeteoReader(TLinkState& state, TCompensation& compensation, IDispatcher& dispatcher, IClock& clock,
                           TSendFrame wyslijRamke)
    : state_(state),
      compensation_(compensation),
      dispatcher_(dispatcher),
      clock_(clock),
      wyslijRamke_(std::move(wyslijRamke)) {}

// The thread holds a reference to this object and must be stopped while the members still exist.
TMeteoReader::~TMeteoReader() { ZatrzymajOdczytMeteo(); }

bool TMeteoReader::UruchomOdczytMeteo() {
    try {
        // Calling this again while the thread runs changes nothing. There is no lock around
        // thread_, so starting and stopping must not overlap.
        if (thread_ && !thread_->Finished()) return true;
        thread_.reset();  // one that ended on a failure is replaced
        thread_ = std::make_unique<TOdczytMeteoThread>(*this);
        thread_->Start();
        return true;
    } catch (const std::exception&) {
        thread_.reset();
        return false;
    }
}

bool TMeteoReader::ZatrzymajOdczytMeteo() {
    if (!thread_) return true;
    try {
        // Terminate comes first, so that a thread woken from either wait finds the flag set and
        // leaves instead of processing a set. If stopping fails, thread_ is kept and the call can
        // be repeated.
        thread_->Terminate();
        thread_->Wake();
        // Ends the wait for a meteo set; the next thread resets the event first.
        state_.LinkEvents[leMeteoData].SetEvent();
        thread_->WaitFor();
        thread_.reset();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void TMeteoReader::MeteoOn() {
    if (wyslijRamke_) {
        // Without a send function no frames go out, but the thread is still started.
        if (state_.WirelessMeteo.load()) wyslijRamke_(kGroupMain, cmd::kWirelessMeteoOn, 0, 0);
        wyslijRamke_(kGroupMain, cmd::kMeteoOn, 0, 0);
    }
    UruchomOdczytMeteo();
}

void TMeteoReader::MeteoOff() {
    // The thread stops before the head is told to. Both off commands are sent whatever
    // WirelessMeteo says now.
    ZatrzymajOdczytMeteo();
    if (wyslijRamke_) {
        wyslijRamke_(kGroupMain, cmd::kWirelessMeteoOff, 0, 0);
        wyslijRamke_(kGroupMain, cmd::kMeteoOff, 0, 0);
    }
}

TMeteoApplied TMeteoReader::ApplySet(const TMeteoRaw& raw, const TMeteoReadings& readings) {
    std::lock_guard lock(applyMutex_);
    // Kept so that SetControls can recompute at once, without waiting for the next set from the
    // head.
    lastSet_ = TLastSet{raw, readings};
    // The controls in force now: a change made while this set was read has
    // computed its values already and must not be undone by older ones.
    const TMeteoControls current = Controls();
    const TMeteoApplied applied = ApplyMeteo(raw, readings, current, compensation_.Snapshot().ReferenceTemperature);
    const double factor = AirFactorOf(applied.AirTemperature, applied.AirHumidity, applied.AirPressure);
    compensation_.SetMeteo(applied.AirTemperature, applied.MaterialTemperature, applied.AirHumidity,
                           applied.AirPressure, factor);
    return applied;
}

void TMeteoReader::SetControls(const TMeteoControls& controls) {
    {
        // Released before applyMutex_ is taken: ApplySet holds applyMutex_ while Controls() takes
        // this one, and nesting them the other way round here could deadlock. Storing first also
        // means an ApplySet that starts later uses the new controls, and one already under way is
        // overwritten below.
        std::lock_guard lock(controlsMutex_);
        controls_ = controls;
    }
    std::lock_guard lock(applyMutex_);
    const TMeteoChecks& active = controls.Measured;
    const bool typedInForce =
        !active.AirTemperature || !active.MaterialTemperature || !active.Humidity || !active.Pressure;
    if (!lastSet_ && !typedInForce) return;  // nothing measured, nothing typed: the values stay as they start
    // Before the first measurement an empty set stands in, so typed values apply straight away.
    const TLastSet set = lastSet_.value_or(TLastSet{});
    const TMeteoApplied applied =
        ApplyMeteo(set.Raw, set.Readings, controls, compensation_.Snapshot().ReferenceTemperature);
    compensation_.SetMeteo(applied.AirTemperature, applied.MaterialTemperature, applied.AirHumidity,
                           applied.AirPressure, AirFactorOf(applied.AirTemperature, applied.AirHumidity,
                                                            applied.AirPressure));
}

TMeteoControls TMeteoReader::Controls() const {
    std::lock_guard lock(controlsMutex_);
    return controls_;
}

}  // namespace qmx
