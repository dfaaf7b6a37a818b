// The emulated head's machine: a positioning axis driven through a list of
// visits in time, as the positioning replay drives it sample by sample (a
// lead-in before each target, travel at a feed rate, an overshoot in the
// travel direction that settles exponentially, a dwell at rest, seeded
// noise on every reading) and the beam position channels of the point
// visited. Its time is the emulated head's clock, so a compressed clock
// plays hours of machine time in minutes. Read by the head simulator at each
// data pass (THeadSimulator::SetMotionSource). TStraightnessProfile is the
// machine of a straightness run under angle or Wollaston optics.
#pragma once

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "link/head_simulator.h"
#include "link/meteo.h"

namespace qmx::test {

// One count of the emulated head as the program measures it: a quarter of
// the vacuum wavelength the head reports, compensated for the air its
// meteo station reports, read as the program reads a wireless station (its
// temperatures lie outside the sensors' range, so the program takes 20 °C
// and the reference temperature; no pressure, so 1013.2 hPa).
inline double SimulatedHeadMmPerCount() {
    TMeteoRaw raw{};
    for (int k = 0; k < 4; ++k) raw[size_t(k)] = SimulatedMeteoRaw(k);
    raw[kMeteoHumidity] = kSimulatedHumidity;
    const bool wireless = kSimulatedVariant == 0xC9 || kSimulatedVariant == 0xCA;
    const TMeteoReadings readings = ConvertMeteo(raw, wireless, {}, {});
    TCompensation air;
    const TMeteoApplied a = ApplyMeteo(raw, readings, TMeteoControls{}, air.Snapshot().ReferenceTemperature);
    air.SetMeteo(a.AirTemperature, a.MaterialTemperature, a.AirHumidity, a.AirPressure,
                 AirFactorOf(a.AirTemperature, a.AirHumidity, a.AirPressure));
    return air.Compensate(kSimulatedVacuumWavelength / 1e6) * 1e-6 / 4;
}

struct TMotionVisit {
    int Cycle = 0;
    int Point = 0;
    bool Backward = false;
    double Target = 0;  // nominal position, mm
    double Expected = 0;  // the machine's deviation there, mm
};

struct TMotionOptions {
    double Feed = 25.0;  // mm/s
    double Lead =
        2.0;  // an approach starts this far before its target, mm (the zero point needs more than the detection window)
    double Overshoot = 0.05;  // beyond the rest position in the travel direction, mm
    double SettleTauMs = 40.0;  // exponential settling of the overshoot
    int64_t LeadHoldMs = 300;  // a stop at the lead-in point before the approach
    // The stop before the first approach, to the zero point (negative: as
    // LeadHoldMs). Once the axis has left its start by the detection window
    // the run takes the next rest as its zero point, so a rest there as long
    // as the acceptance (10 settle samples, each followed by the 50 ms
    // pause) shifts every reading by the lead.
    int64_t ZeroLeadHoldMs = -1;
    // Where the travel turns (overrun and return, or back behind the start
    // point for a further cycle), the stop at the lead-in point lasts as
    // long as a visit's, as a machine program dwells there: a run whose
    // targets are generated takes the overrun as a point and drops it when
    // the axis turns back.
    int64_t TurnHoldMs = 2500;
    int64_t SettleMs = 300;
    int64_t DwellMs = 2200;  // at rest after the settling
    int64_t StartMs = 2000;  // at rest at the first position before the first visit
    int64_t CyclePauseMs = 0;  // at rest before each later cycle's approach (the operator starts it)
    int64_t LeaveMs = 3000;  // after the last visit: moving away at the feed rate
    double Noise = 0.0005;  // uniform ±, mm
    double MmPerCount = SimulatedHeadMmPerCount();  // one count of the head
    double CountsPerMicrometre = 18.0;  // beam channels: reading = µm × scale
    uint32_t Seed = 1;
    // Beam position channels at a point (mm).
    std::function<double(int)> SideX = [](int p) { return 0.001 * (p % 50); };
    std::function<double(int)> SideY = [](int p) { return -0.0005 * (p % 40); };
};

// The machine of the head emulator program: its rest at each target
// (--dwell), before each later cycle (--cycle-pause) and at each lead-in
// point (--lead-hold).
inline TMotionOptions EmulatorMotionOptions(int64_t dwellMs, int64_t cyclePauseMs, int64_t leadHoldMs) {
    TMotionOptions o;
    o.DwellMs = dwellMs;
    o.CyclePauseMs = cyclePauseMs;
    o.LeadHoldMs = leadHoldMs;
    // The overrun is measured like a target: a longer dwell needs a longer
    // stop where the travel turns.
    o.TurnHoldMs = std::max<int64_t>({o.TurnHoldMs, dwellMs, leadHoldMs});
    // The approach to the zero point does not stop long enough to be taken.
    o.ZeroLeadHoldMs = TMotionOptions{}.LeadHoldMs;
    return o;
}

// The linear method's visits of a plan of `points` targets `spacing` mm
// apart from 0: forward, then back over the same targets, `cycles` times;
// `error` gives the machine's deviation at a visit (mm).
inline std::vector<TMotionVisit> LinearMotionPlan(int points, int cycles, double spacing,
                                                  const std::function<double(int, int, bool)>& error = {}) {
    std::vector<TMotionVisit> plan;
    const auto add = [&](int c, int p, bool backward) {
        plan.push_back({c, p, backward, spacing * p, error ? error(c, p, backward) : 0.0});
    };
    for (int c = 0; c < cycles; ++c) {
        for (int p = 0; p < points; ++p) add(c, p, false);
        for (int p = points - 1; p >= 0; --p) add(c, p, true);
    }
    return plan;
}

class TMotionScript {
public:
    TMotionScript(const std::vector<TMotionVisit>& visits, const TMotionOptions& o) : o_(o) {
        double x = visits.empty() ? 0.0 : visits.front().Target;
        int point = visits.empty() ? 0 : visits.front().Point;
        int64_t t = 0;
        auto hold = [&](int64_t ms) {
            segments_.push_back({t, ms, Kind::Hold, x, x, point});
            t += ms;
        };
        auto move = [&](double to) {
            if (std::fabs(to - x) < 1e-12) return;
            const int64_t ms = std::max<int64_t>(1, int64_t(std::ceil(std::fabs(to - x) / o_.Feed * 1000)));
            segments_.push_back({t, ms, Kind::Move, x, to, point});
            t += ms;
            x = to;
        };
        hold(o_.StartMs);
        for (size_t i = 0; i < visits.size(); ++i) {
            const TMotionVisit& v = visits[i];
            // The program sees a cycle's end only when the axis leaves its
            // last point; the machine then waits for the operator's "Next"
            // at the lead-in point of the next cycle's first approach.
            const int64_t cyclePause = i > 0 && v.Cycle != visits[i - 1].Cycle ? o_.CyclePauseMs : 0;
            const double dir = v.Backward ? -1.0 : 1.0;
            const double lead = v.Target - dir * o_.Lead;
            const bool turn = i > 0 && visits[i - 1].Backward != v.Backward;
            point = v.Point;
            if ((x - lead) * dir > 0) {
                move(lead);
                const int64_t stop = i == 0 && o_.ZeroLeadHoldMs >= 0 ? o_.ZeroLeadHoldMs
                    : turn                                            ? o_.TurnHoldMs
                                                                      : o_.LeadHoldMs;
                hold(stop + cyclePause);
            } else if (cyclePause > 0) {
                hold(cyclePause);
            }
            const double rest = v.Target + v.Expected;
            move(rest + dir * o_.Overshoot);
            segments_.push_back({t, o_.SettleMs, Kind::Settle, rest + dir * o_.Overshoot, rest, point});
            t += o_.SettleMs;
            x = rest;
            RestStarts.push_back(t);
            hold(o_.DwellMs);
        }
        // Away from the last point, so an end decided on leaving comes too.
        move(x - o_.Feed * double(o_.LeaveMs) / 1000);
        hold(1000);
        duration_ = t;
    }

    // Time 0 of the script on the head's clock.
    void Begin(uint64_t tickMs) { begin_ = tickMs; }
    uint64_t Duration() const { return uint64_t(duration_); }
    bool Ended(uint64_t tickMs) const { return tickMs >= begin_ + uint64_t(duration_ + waited_.load()); }

    // Position (mm) at script time t (ms), without noise.
    double PositionAt(int64_t t) const {
        const TSegment& s = SegmentAt(t);
        const double u = s.Ms > 0 ? std::clamp(double(t - s.Start) / double(s.Ms), 0.0, 1.0) : 1.0;
        switch (s.K) {
            case Kind::Hold: return s.From;
            case Kind::Move: return s.From + (s.To - s.From) * u;
            case Kind::Settle: return s.To + (s.From - s.To) * std::exp(-double(t - s.Start) / o_.SettleTauMs);
        }
        return s.To;
    }

    // Script time at a tick of the head's clock, as At reads it now.
    int64_t ScriptTime(uint64_t tickMs) const {
        const int64_t t = tickMs < begin_ ? 0 : int64_t(tickMs - begin_) - waited_;
        return std::clamp<int64_t>(t, 0, duration_);
    }

    // The operator's side of a visit: the machine stays at rest after its
    // dwell until the program has stored that many visits (a machine
    // program that waits for the acceptance), so a loaded computer cannot
    // make the program miss a visit. Null: a fixed dwell.
    void WaitForStores(const std::atomic<int64_t>* stored) { stored_ = stored; }

    // What the head reports at a tick of its clock (the simulator's data
    // thread alone asks).
    TSimulatedMotion At(uint64_t tickMs) const {
        int64_t t = tickMs < begin_ ? 0 : int64_t(tickMs - begin_) - waited_;
        if (stored_ && next_ < RestStarts.size()) {
            // The last millisecond of the dwell: at its end the next
            // segment begins, and with it the next point's beam channels.
            const int64_t dwellEnd = RestStarts[next_] + o_.DwellMs - 1;
            if (stored_->load() > int64_t(next_)) {
                ++next_;
            } else if (t > dwellEnd) {
                waited_ += t - dwellEnd;
                t = dwellEnd;
            }
        }
        t = std::min<int64_t>(t, duration_);
        const double x = PositionAt(t) + Noise(t);
        const int point = SegmentAt(t).Point;
        TSimulatedMotion m;
        m.Count = int32_t(std::llround(x / o_.MmPerCount));
        // The parser takes Y with the opposite sign.
        m.BeamX = int16_t(std::lround(o_.SideX(point) * 1000 * o_.CountsPerMicrometre));
        m.BeamY = int16_t(std::lround(-o_.SideY(point) * 1000 * o_.CountsPerMicrometre));
        return m;
    }

    TMotionSource Source() const {
        return [this](uint64_t tickMs) { return At(tickMs); };
    }

    // Script times at which each visit comes to rest.
    std::vector<int64_t> RestStarts;

private:
    enum class Kind { Hold, Move, Settle };
    struct TSegment {
        int64_t Start, Ms;
        Kind K;
        double From, To;
        int Point;
    };

    const TSegment& SegmentAt(int64_t t) const {
        auto it = std::upper_bound(segments_.begin(), segments_.end(), t,
                                   [](int64_t v, const TSegment& s) { return v < s.Start; });
        return it == segments_.begin() ? segments_.front() : *(it - 1);
    }

    // Seeded noise, a new value every 5 ms of machine time.
    double Noise(int64_t t) const {
        uint64_t h = (uint64_t(t / 5) + 1) * 0x9E3779B97F4A7C15ull ^ (uint64_t(o_.Seed) << 32);
        h ^= h >> 33;
        h *= 0xff51afd7ed558ccdull;
        h ^= h >> 33;
        const double u = double(h >> 11) / double(1ull << 53);  // 0..1
        return (2 * u - 1) * o_.Noise;
    }

    TMotionOptions o_;
    std::vector<TSegment> segments_;
    int64_t duration_ = 0;
    uint64_t begin_ = 0;
    const std::atomic<int64_t>* stored_ = nullptr;
    mutable size_t next_ = 0;  // the visit waited for
    mutable std::atomic<int64_t> waited_{0};  // ms the machine waited for the program
};

// A straightness line: the machine's vertical deviation h(x) (mm) along the
// axis, read station by station one base length apart (station i at
// x = i × base). The optics stand at the station the program takes next
// (the number of stations it has stored), as an operator moves them on
// after each accepted station, so every station reads its own place
// whatever the program's timing.
//   Angle optics at station i > 0 lie on the base from station i − 1 to i;
//   the head reads the path difference arm × (h(x_i) − h(x_i−1)) / base,
//   station 0 reads 0. The counts carry their rounding on, so the heights
//   integrated from them stay within half a count of the profile.
//   Wollaston optics read the path (h(x_i) − h(0)) / coefficient.
//   3D optics read the position x_i and, on the beam position channels,
//   h(x_i) − h(0) (vertical, channel Y) and side(x_i) − side(0) (channel X).
// Station 0 reads 0, so the zeroing at the page's entry changes nothing.
enum class TStraightnessOptics : uint8_t { Angle, Wollaston, ThreeD };

struct TStraightnessProfileOptions {
    TStraightnessOptics Optics = TStraightnessOptics::Angle;
    double BaseLength = 100.0;  // mm
    std::function<double(double)> Height = [](double) { return 0.0; };  // mm at a position, mm
    std::function<double(double)> Side = [](double) { return 0.0; };  // 3D: horizontal, mm
    double AngularOpticsCoeff = 50.8;  // mm, the angle optics' arm ("Angular_Optics_Coeff")
    double WollastonCoeff = 31.0;  // deviation per path ("Wollaston_Coeff")
    double MmPerCount = 0.000158;  // path of one count (a sixteenth of it at fine resolution)
    double CountsPerMicrometre = 18.0;  // beam channels
    int Stations = 1024;
};

class TStraightnessProfile {
public:
    TStraightnessProfile(const TStraightnessProfileOptions& o, const std::atomic<int64_t>& stored) : stored_(stored) {
        const double h0 = o.Height(0.0), s0 = o.Side(0.0);
        double sent = 0;  // angle: the counts so far, following the integrated path
        for (int i = 0; i < std::max(1, o.Stations); ++i) {
            const double x = i * o.BaseLength;
            const double h = o.Height(x) - h0;
            TSimulatedMotion m;
            switch (o.Optics) {
                case TStraightnessOptics::Angle: {
                    const double total = std::round(o.AngularOpticsCoeff * h / o.BaseLength / o.MmPerCount);
                    m.Count = int32_t(total - sent);
                    sent = total;
                    break;
                }
                case TStraightnessOptics::Wollaston:
                    m.Count = int32_t(std::llround(h / o.WollastonCoeff / o.MmPerCount));
                    break;
                case TStraightnessOptics::ThreeD:
                    m.Count = int32_t(std::llround(x / o.MmPerCount));
                    m.BeamX = int16_t(std::lround((o.Side(x) - s0) * 1000 * o.CountsPerMicrometre));
                    // The parser takes Y with the opposite sign.
                    m.BeamY = int16_t(std::lround(-h * 1000 * o.CountsPerMicrometre));
                    break;
            }
            stations_.push_back(m);
        }
    }

    // h(x) = 4 · size · x · (length − x) / length²: a bow of `size` mm in
    // the middle of `length` mm, 0 at both ends.
    static std::function<double(double)> Bow(double size, double length) {
        return [size, length](double x) { return 4 * size * x * (length - x) / (length * length); };
    }

    TSimulatedMotion At(uint64_t) const {
        return stations_[size_t(std::clamp<int64_t>(stored_.load(), 0, int64_t(stations_.size()) - 1))];
    }

    TMotionSource Source() const {
        return [this](uint64_t tickMs) { return At(tickMs); };
    }

    // The count the head reads at a station (the last one past the end).
    int32_t CountAt(int64_t station) const {
        return stations_[size_t(std::clamp<int64_t>(station, 0, int64_t(stations_.size()) - 1))].Count;
    }

private:
    const std::atomic<int64_t>& stored_;
    std::vector<TSimulatedMotion> stations_;
};

}  // namespace qmx::test
