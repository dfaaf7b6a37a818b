// A positioning run as the program measures it, over the real link: the head
// emulator on a pseudo-terminal plays a machine (motion_script.h) on a
// compressed clock, the converter driver, send, receive and signal threads
// carry its frames, the linear point detection registered with the signal
// unit calls the page logic, and the page logic starts the head and runs its
// further cycles through the head start sequence (58 without a new 50). The
// program's clock, with the detection's 50 ms pause, the page's waits and
// the signal unit's miss count, is compressed alike and keeps pace with the
// frames the program has taken (TPacedClock). The test thread is the window
// thread.
//
// Each visit of the script must be stored once, with the deviation the
// script gave the machine there, none lost; the process's memory stays flat
// from cycle to cycle. The ctest run plays about 30 minutes of frames; the
// full soak (5 cycles × 1,000 targets both ways, about 8 hours of frames) is
// DISABLED_ and run by hand:
//   qmx_modes_run_tests --gtest_also_run_disabled_tests --gtest_filter='PositioningSoak.DISABLED_*'
// A short three-axis run per axis (the side channels from the emulator's beam
// position, the averaging timer ticked on the paced clock) fills a
// multi-axis set, whose files an independent Python reader checks.
// QMX_SOAK_TARGETS sets the targets per cycle of either soak, QMX_SOAK_SCALE
// the time compression of every run here (1: real pace), QMX_SOAK_SEED the
// seed of the machine's noise, and QMX_SOAK_TRACE=1 prints the detection's
// progress every second and each stored visit. A visit stored more than
// 2 um off its rest prints the samples the detection saw of it, and each
// run the samples per cycle taken from frames without a count.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/main_state.h"
#include "evaluation/point_detection.h"
#include "head_emulator_core.h"
#include "link/fake_comm.h"
#include "link/head_link.h"
#include "link/meteo.h"
#include "core/main_pages.h"
#include "evaluation/mps_run.h"
#include "modes/run/common/head_start_link.h"
#include "modes/run/mps/mps_page.h"
#include "modes/run/positioning/positioning_page.h"
#include "motion_script.h"
#include "platform/rtl/dispatcher.h"
#include "positioning_page_fakes.h"
#include "test_util/run_command.h"

namespace qmx::test {
namespace {

constexpr double kAirT = 22.0, kAirRh = 40.0, kAirP = 1000.0;
// The clock's lead over the frames shown and over the bytes of the line the
// program has read (both below the signal unit's 11 missed waits of 510 ms).
constexpr int64_t kClockLeadMs = 500;
constexpr int64_t kReadLeadMs = 150;
constexpr int kReadCaughtUpBytes = 160;  // ten measurement frames
// The machine stops at each lead-in point for longer than the clock's lead,
// so the program sees it there even when it lags by the whole lead (a head
// on its own clock sends hundreds of frames in that stop).
constexpr int64_t kLeadHoldMs = 1000;

// The machine's and the program's clock: real time times a scale that may
// change (the head start-up at a gentle scale, the run at a steep one), and
// real time alone while the program falls behind the head.
//
// A head streams on its own clock whatever the computer does, and a program
// on a computer of its own keeps up with it: it reads each frame within
// milliseconds and waits for the next. Time-compressed on a computer shared
// with other work, the program's threads and the emulated head's are left
// without a core now and then, and a while of that is many seconds of
// machine time. So the clock runs at the run's scale only while the program
// keeps up, and at the pace of real time (as for a program with a real
// head) while it is behind:
//  - more than `lead` past the last frame the window has shown (each frame
//    shown: NoteFrameShown), except while the window thread itself waits on
//    this clock (it shows nothing then, as a program's window does not while
//    it sleeps);
//  - more than `readLead` past the last moment the program had read the
//    head's line (WatchBacklog: at most kReadCaughtUpBytes waiting), so the
//    frame the program takes is about as fresh as from a head on a serial
//    line: a backlog of old frames would hand the point detection readings
//    of a machine still settling, milliseconds apart in machine time, while
//    its clock counts the acceptance time.
// The clock never stands still: the link's threads wait on it too (the
// reader between two reads, the head for its line), and a clock held until
// a frame is shown would wait for them. The link's checks are the program's
// own, unchanged: its waits and its miss count run on this clock, and a head
// that truly falls silent is noticed as with a real one.
// TickCount, Sleep and the time-outs of WaitForEvent all follow this time.
class TPacedClock final : public IClock {
public:
    explicit TPacedClock(int64_t scale) : scale_(scale) {}
    void SetScale(int64_t scale) {
        std::lock_guard<std::mutex> lock(mutex_);
        NowUsLocked();
        scale_ = scale;
    }
    // Pacing on (leadMs > 0) with the leads above; the calling thread is the
    // window thread.
    void Pace(int64_t leadMs, int64_t readLeadMs) {
        std::lock_guard<std::mutex> lock(mutex_);
        NowUsLocked();
        leadUs_ = leadMs * 1000;
        readLeadUs_ = readLeadMs * 1000;
        shownUs_ = virtualUs_;
        readUs_ = virtualUs_;
        shownReal_ = std::chrono::steady_clock::now();
        window_ = std::this_thread::get_id();
    }
    void NoteFrameShown() { shown_.fetch_add(1, std::memory_order_relaxed); }
    // Bytes the head has written that the program has not read yet.
    void WatchBacklog(std::function<int()> backlog) {
        std::lock_guard<std::mutex> lock(mutex_);
        backlog_ = std::move(backlog);
    }
    // Real time the clock ran at the pace of real time (the program behind).
    double SlowSeconds() {
        std::lock_guard<std::mutex> lock(mutex_);
        return double(slowUs_) / 1e6;
    }
    double LongestGapSeconds() {
        std::lock_guard<std::mutex> lock(mutex_);
        return std::chrono::duration<double>(longestGap_).count();
    }
    int MaxBacklog() {
        std::lock_guard<std::mutex> lock(mutex_);
        return maxBacklog_;
    }

    uint64_t TickCount() override { return 1000 + uint64_t(NowUs() / 1000); }
    TDateTime Now() override { return 45000.5; }
    void Sleep(int64_t ms) override {
        const TWindowWait wait(*this);
        const int64_t deadline = NowUs() + ms * 1000;
        for (int64_t now = NowUs(); now < deadline; now = NowUs())
            std::this_thread::sleep_for(std::chrono::microseconds(Slice(deadline - now)));
    }
    TWaitResult WaitForEvent(TSimpleEvent& event, int64_t timeoutMs) override {
        if (timeoutMs < 0) return event.WaitFor(kInfinite);
        const TWindowWait wait(*this);
        const int64_t deadline = NowUs() + timeoutMs * 1000;
        for (;;) {
            const int64_t now = NowUs();
            const int64_t realMs = now >= deadline ? 0 : std::max<int64_t>(1, Slice(deadline - now) / 1000);
            if (event.WaitFor(realMs) == TWaitResult::wrSignaled) return TWaitResult::wrSignaled;
            if (NowUs() >= deadline) return TWaitResult::wrTimeout;
        }
    }

private:
    // While the window thread waits on this clock.
    class TWindowWait {
    public:
        explicit TWindowWait(TPacedClock& c) : c_(c) {
            std::lock_guard<std::mutex> lock(c_.mutex_);
            on_ = std::this_thread::get_id() == c_.window_;
            c_.windowWaits_ += on_;
        }
        ~TWindowWait() {
            std::lock_guard<std::mutex> lock(c_.mutex_);
            c_.windowWaits_ -= on_;
            // Shown frames count again from here.
            if (on_) c_.shownUs_ = std::max(c_.shownUs_, c_.virtualUs_);
        }

    private:
        TPacedClock& c_;
        bool on_ = false;
    };

    // Real microseconds to wait for `us` of this clock, in short slices so a
    // held clock is looked at again soon.
    int64_t Slice(int64_t us) {
        int64_t scale;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            scale = scale_;
        }
        return std::clamp<int64_t>(us / scale, 50, 2000);
    }
    int64_t NowUs() {
        std::lock_guard<std::mutex> lock(mutex_);
        return NowUsLocked();
    }
    int64_t NowUsLocked() {
        const auto real = std::chrono::steady_clock::now();
        const int64_t realUs = std::chrono::duration_cast<std::chrono::microseconds>(real - lastReal_).count();
        lastReal_ = real;
        const uint64_t shown = shown_.load(std::memory_order_relaxed);
        if (shown != shownCount_) {
            shownCount_ = shown;
            shownUs_ = virtualUs_;
            shownReal_ = real;
        }
        int64_t next = virtualUs_ + realUs * scale_;
        if (leadUs_ == 0) return virtualUs_ = next;

        longestGap_ = std::max(longestGap_, real - shownReal_);
        if (backlog_) {
            const int waiting = backlog_();
            if (waiting > maxBacklog_ && waiting > 1000 && std::getenv("QMX_SOAK_TRACE"))
                std::printf("soak trace: %d line bytes unread at %.3f s machine\n", waiting, double(virtualUs_) / 1e6);
            maxBacklog_ = std::max(maxBacklog_, waiting);
            if (waiting <= kReadCaughtUpBytes) readUs_ = virtualUs_;
        }
        int64_t limit = INT64_MAX;
        if (windowWaits_ == 0) limit = shownUs_ + leadUs_;
        if (backlog_) limit = std::min(limit, readUs_ + readLeadUs_);
        if (next > limit) {
            next = std::max(limit, virtualUs_ + realUs);
            slowUs_ += realUs;
        }
        return virtualUs_ = next;
    }

    std::mutex mutex_;
    int64_t scale_;
    int64_t virtualUs_ = 0;
    std::chrono::steady_clock::time_point lastReal_ = std::chrono::steady_clock::now();
    std::atomic<uint64_t> shown_{0};
    uint64_t shownCount_ = 0;
    int64_t shownUs_ = 0;
    std::chrono::steady_clock::time_point shownReal_ = lastReal_;
    int64_t leadUs_ = 0;  // 0: no pacing
    int64_t readLeadUs_ = 0;
    std::thread::id window_;
    int windowWaits_ = 0;
    std::function<int()> backlog_;
    int64_t readUs_ = 0;
    int64_t slowUs_ = 0;
    int maxBacklog_ = 0;
    std::chrono::steady_clock::duration longestGap_{};
};

// The page's indicators and live sink, counting instead of recording: a
// soak's millions of indicator calls would fill a recording.
class TCountingIndicators final : public IPositioningIndicators {
public:
    int Beeps = 0, Errors = 0;
    void ShowTargetValue(int) override {}
    void DrawTargetPictogram(bool) override {}
    void SetLabelVisible(TPositioningLabel, bool) override {}
    void ShowAveragingBar(int, int) override {}
    void StepAveragingBarDown() override {}
    void HideAveragingBar() override {}
    void SetAcceptState(bool, bool) override {}
    void SetZeroVisible(bool) override {}
    void AnnounceAcceptedPoint() override { ++Beeps; }
    void ShowFormattedError(std::string_view, int) override { ++Errors; }
};

class TCountingSink final : public IPositioningLiveSink {
public:
    int64_t Points = 0, Cells = 0;
    void ClearSeries(int, TLiveSeriesKind) override {}
    void AddXY(int, TLiveSeriesKind, double, double) override { ++Points; }
    int SeriesCount(int, TLiveSeriesKind) const override { return 0; }
    void SetXY(int, TLiveSeriesKind, int, double, double) override {}
    void SetChartTitle(int, const std::vector<std::string>&) override {}
    void SetAxisTitles(int, const std::string&, const std::string&) override {}
    void ClearTable(int) override {}
    void SetCell(int, int, int, const std::string&) override { ++Cells; }
    void SetRowCount(int, int) override {}
    void SetLeftAxisAutomatic() override {}
    void ScaleMainAxes(bool, bool, double, double, bool, bool) override {}
    void SetBarSkipMoves(int) override {}
    void ShowProgress() override {}
};

// Between the detection and the page's run control and live chart: counts
// each stored visit.
class TStoreCounter final : public IPositioningRunControl, public IPositioningLiveChart {
public:
    TStoreCounter(IPositioningRunControl& page, IPositioningLiveChart& chart) : p_(page), chart_(chart) {}
    // [cycle][point][backward]
    std::vector<std::vector<std::array<int, 2>>> Stored;
    // The program's length of a count when it stored each visit.
    std::function<double()> Scale;
    std::vector<std::vector<std::array<double, 2>>> ScaleAt;
    std::atomic<int64_t> StoredCount{0};
    // The machine leaves the zero point only once the head has taken the
    // program's zero: until HeadZeroed, the first store is held back
    // (ReleaseZeroPoint lets it count).
    std::function<bool()> HeadZeroed;
    bool ZeroPointHeld = false;
    void ReleaseZeroPoint() {
        if (ZeroPointHeld && HeadZeroed && HeadZeroed()) {
            ZeroPointHeld = false;
            ++StoredCount;
        }
    }
    int CycleEnds = 0, Finishes = 0;
    // Each store, after the page has it.
    std::function<void(int, int, bool)> OnStored;
    void ZeroCounter() override { p_.ZeroCounter(); }
    void ReverseSign() override { p_.ReverseSign(); }
    void PositioningCycleEnded() override {
        if (std::getenv("QMX_SOAK_TRACE")) std::printf("soak trace: cycle ended\n");
        ++CycleEnds;
        p_.PositioningCycleEnded();
    }
    void FinishPositioningMeasurement() override {
        ++Finishes;
        p_.FinishPositioningMeasurement();
    }
    void SetPositioningChartTitles(int c, int p) override { chart_.SetPositioningChartTitles(c, p); }
    void AddPositioningPointToChart(int c, int p, bool b) override {
        if (std::getenv("QMX_SOAK_TRACE") && (c > 0 || p < 2 || p > 97))
            std::printf("soak trace: stored cycle %d point %d %s\n", c, p, b ? "back" : "fwd");
        if (c >= 0 && p >= 0) {
            if (size_t(c) >= Stored.size()) Stored.resize(size_t(c) + 1);
            if (size_t(p) >= Stored[size_t(c)].size()) Stored[size_t(c)].resize(size_t(p) + 1, {0, 0});
            ++Stored[size_t(c)][size_t(p)][b ? 1 : 0];
            if (Scale) {
                if (size_t(c) >= ScaleAt.size()) ScaleAt.resize(size_t(c) + 1);
                // A visit not stored (yet) has no scale: NaN, never a scale of 0.
                constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
                if (size_t(p) >= ScaleAt[size_t(c)].size()) ScaleAt[size_t(c)].resize(size_t(p) + 1, {kNone, kNone});
                ScaleAt[size_t(c)][size_t(p)][b ? 1 : 0] = Scale();
            }
        }
        if (c == 0 && p == 0 && !b && HeadZeroed && !HeadZeroed()) ZeroPointHeld = true;
        else ++StoredCount;
        chart_.AddPositioningPointToChart(c, p, b);
        if (OnStored) OnStored(c, p, b);
    }
    void RedrawPositioningChart(bool a) override { chart_.RedrawPositioningChart(a); }

private:
    IPositioningRunControl& p_;
    IPositioningLiveChart& chart_;
};

// What the emulated head made: each data pass's tick of the head's clock,
// the script's time and the source's count, newest last (a ring of the last
// minute or so of passes).
class TFrameLog {
public:
    struct TEntry {
        uint64_t Tick = 0;
        int64_t T = -1;
        int32_t Count = 0;
    };
    void Add(uint64_t tick, int64_t t, int32_t count) {
        std::lock_guard<std::mutex> lock(mutex_);
        ring_[size_t(next_++ % ring_.size())] = {tick, t, count};
    }
    // The newest pass no later than `tick` that gave `count`.
    bool Find(int32_t count, uint64_t tick, TEntry& found) const {
        std::lock_guard<std::mutex> lock(mutex_);
        for (uint64_t k = next_; k > 0 && next_ - k < ring_.size(); --k) {
            const TEntry& e = ring_[size_t((k - 1) % ring_.size())];
            if (e.T >= 0 && e.Tick <= tick && e.Count == count) {
                found = e;
                return true;
            }
        }
        return false;
    }

private:
    mutable std::mutex mutex_;
    std::vector<TEntry> ring_ = std::vector<TEntry>(1 << 16);
    uint64_t next_ = 0;
};

// The detection as the signal thread calls it, keeping the samples it saw
// last: the tick of the program's clock, the value, the head's count, the
// command of the frame the signal thread took, and the detection's state,
// settle count and reference before the sample. Counts per cycle the
// samples taken from a frame that brought no distance reading (the value
// left from an earlier frame), and the points accepted with such samples
// among their settle samples.
class TTracedDetector final : public IPageHandler {
public:
    struct TSeen {
        uint64_t Tick = 0;
        double Value = 0, Count = 0, Reference = 0;
        int Command = 0, State = 0, Settle = 0;
    };
    struct TCycleFigures {
        int64_t Samples = 0, WithoutReading = 0, AcceptedWithRepeats = 0;
    };
    TTracedDetector(TPositioningDetector& d, IClock& clock, TLinkState& link) : d_(d), clock_(clock), link_(link) {}
    bool HandleSample(TSignalFields& f) override {
        const TDetectionState& st = d_.State();
        TSeen s{clock_.TickCount(), f.Value, 0, st.Reference, 0, int(f.DetectState), st.SettleCount};
        {
            std::lock_guard<std::mutex> lock(link_.ValuesLock);
            s.Count = link_.CurrentSample.Filtered;
            s.Command = link_.CurrentSample.FrameCommand;
        }
        if (seen_.size() >= 64) seen_.pop_front();
        seen_.push_back(s);
        const size_t c = size_t(std::max(0, st.CycleIndex));
        if (c >= cycles_.size()) cycles_.resize(c + 1);
        ++cycles_[c].Samples;
        const bool stale = s.Command != 5 && s.Command != 21;
        cycles_[c].WithoutReading += stale;
        const bool pause = d_.HandleSample(f);
        if (s.State == 6 && f.DetectState == 7) {
            int repeats = 0;
            for (size_t k = seen_.size(), n = 0; k > 0 && n < 10; --k, ++n)
                repeats += seen_[k - 1].Command != 5 && seen_[k - 1].Command != 21;
            cycles_[c].AcceptedWithRepeats += repeats > 0;
        }
        return pause;
    }
    const std::deque<TSeen>& Seen() const { return seen_; }
    const std::vector<TCycleFigures>& Cycles() const { return cycles_; }

private:
    TPositioningDetector& d_;
    IClock& clock_;
    TLinkState& link_;
    std::deque<TSeen> seen_;
    std::vector<TCycleFigures> cycles_;
};

int64_t ResidentBytes() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return int64_t(resident) * sysconf(_SC_PAGESIZE);
}

// The machine's deviation at a visit (mm): a smooth pitch error, a reversal
// and a drift from cycle to cycle; the zero point has none.
double MachineError(int cycle, int point, bool backward) {
    if (cycle == 0 && point == 0 && !backward) return 0.0;
    return 0.003 * std::sin(point / 37.0) + 0.0001 * (point % 7) + (backward ? 0.004 : 0.0) + 0.0005 * cycle;
}

struct TSoakFigures {
    double MachineHours = 0, RealSeconds = 0;
    int64_t Visits = 0, Stored = 0, Frames = 0;
    double WorstMicrometres = 0;  // of a stored deviation from the script's, less the common offset
    double OffsetMicrometres = 0;  // of the zero point
    double Rho = 1;  // the program's length of a count over the script's
    double RhoMin = 1, RhoMax = 1;  // the same when each visit was stored
    double SlowSeconds = 0;  // real time the clock kept the pace of real time
    double LongestGapSeconds = 0;  // real time without a frame shown, longest
    int MaxBacklog = 0;  // bytes written by the head and not yet read by the program
    std::vector<int64_t> ResidentAtCycleEnd;
    double WorstSideMicrometres = 0;  // three axes: of a stored beam channel from the script's
    TCykl Cycles;  // the run's cycles as measured
};

// Measures cycles × targets (5 mm apart) both ways with the linear method;
// threeAxis: the page set to three axes, each point accepted after the
// side-axis averaging, which the window's 100 ms timer counts down (ticked
// here on the paced clock); mps: the page measures an axis of that
// multi-axis set and its return button hands the run over.
TSoakFigures RunSoak(int cycles, int targets, int64_t scale, bool threeAxis = false, TMPSRun* mps = nullptr) {
    TSoakFigures fig;
    TPacedClock clock(5);
    THeadEmulator emu({}, &clock);
    EXPECT_TRUE(emu.OpenPty());
    EXPECT_TRUE(emu.Start());
    // A first-line head's 57600 baud.
    emu.SetLineSpeed(5760);
    const auto sysfs = std::filesystem::temp_directory_path() / ("qmx_pos_soak_" + std::to_string(getpid()));
    std::filesystem::create_directories(sysfs);

    TTestDispatcher dispatcher;
    TFakeCommClient rotaryClient{dispatcher};
    THeadLink link{dispatcher, clock, rotaryClient};
    link.Driver.SetSysfsRoot(sysfs.string());
    link.Driver.SetUseLibFtdi(false);
    link.Driver.SetExtraDevices({{emu.PtyPath(), "QMX50", "EMU00001"}});
    link.Startup.Display.ResetHead = [&] {
        link.ResetHead();
        emu.Reset();
    };
    const auto await = [&](const std::function<bool()>& done, int64_t ms) { return dispatcher.RunUntil(done, ms); };
    EXPECT_EQ(link.Connect(0, "", "", "QMX50"), 1);
    EXPECT_TRUE(link.StartHeadStartup());
    EXPECT_TRUE(await([&] { return !link.Startup.Running(); }, 30000));
    EXPECT_TRUE(link.Acquisition.HeadReady);
    if (!link.Acquisition.HeadReady) return fig;

    // The readout's "0s" averaging: the count is not smoothed.
    TAcquisitionSettings settings = link.Acquisition.Settings();
    settings.FilterCoeff = 1.0;
    // The side channels unaveraged: the head's ring of 16 beam frames spans
    // a handful of milliseconds on a real line, but on a loaded computer the
    // emulated head's passes on the compressed clock grow so far apart that
    // the ring can still hold the previous point's channels when the
    // averaging starts (the ring itself is the frame parser's tests' matter).
    settings.XyAveragingCount = 1;
    link.Acquisition.SetSettings(settings);
    link.Compensation.SetMeteo(kAirT, 20.0, kAirRh, kAirP, AirFactorOf(kAirT, kAirRh, kAirP));
    double mmPerCount;
    {
        std::lock_guard<std::mutex> lock(link.State.ValuesLock);
        mmPerCount = link.State.VacuumWavelength * AirFactorOf(kAirT, kAirRh, kAirP) * 1e-9 / 4 * 1000;
    }

    // The page and its run.
    TMainState state{link.Acquisition.Run, link.Acquisition.MeasurementKind, link.Acquisition.RotaryMode};
    state.CreateCollections();
    state.Modes.ProgramMode = pgPositioning;
    state.Modes.PositioningMethod = 0;
    state.Modes.CycleCount = cycles;
    TPositioningRun run;
    for (int p = 0; p < targets; ++p) run.TargetPoints.Add().Dystans = 5.0 * p;
    TTrace trace;
    TFakePositioningView view(trace);
    view.Type = threeAxis ? 1 : 0;
    TCountingIndicators indicators;
    TCountingSink sink;
    THeadLinkStart head(link);
    TPositioningSession session(state, run, {&indicators});
    session.TargetsFromList = [] { return true; };
    TPositioningPageContext context{head, clock, state, run, session};
    if (mps) {
        context.MPSMode = [] { return true; };
        context.CopyCyclesToMPS = [mps, &run] { mps->StoreRun(run.CurrentCycles); };
    }
    TPositioningPage page(context, view, sink);
    TStoreCounter counter(page, page.Live);
    // The program turns counts into lengths by the wavelength its meteo
    // thread compensates from the head's sensors; the script made them
    // with the one set before the run.
    const auto programScale = [&link, mmPerCount] {
        double vacuum;
        {
            std::lock_guard<std::mutex> lock(link.State.ValuesLock);
            vacuum = link.State.VacuumWavelength;
        }
        return link.Compensation.Compensate(vacuum) * 1e-9 / 4 * 1000 / mmPerCount;
    };
    counter.Scale = programScale;
    session.AttachPage({&indicators, &counter, &counter});
    TPositioningDetector detector(TPageHandlerKind::PositioningLinear, session);
    TTracedDetector traced(detector, clock, link.State);
    link.Signal.SetPageHandler(TPageHandlerKind::PositioningLinear, &traced);
    link.Acquisition.MeasurementKind.Set(mkDistance);
    link.Acquisition.ProgramMode = pgPositioning;
    link.Acquisition.PositioningMethod = 0;

    // The machine's visits, in the linear method's order.
    std::vector<TMotionVisit> plan;
    for (int c = 0; c < cycles; ++c) {
        for (int p = 0; p < targets; ++p) plan.push_back({c, p, false, 5.0 * p, MachineError(c, p, false)});
        for (int p = targets - 1; p >= 0; --p) plan.push_back({c, p, true, 5.0 * p, MachineError(c, p, true)});
    }
    TMotionOptions mo;
    mo.MmPerCount = mmPerCount;
    if (const char* seed = std::getenv("QMX_SOAK_SEED")) mo.Seed = uint32_t(std::strtoul(seed, nullptr, 10));
    mo.LeadHoldMs = kLeadHoldMs;
    // A three-axis point waits for its averaging (3 s) after settling.
    if (threeAxis) mo.DwellMs = 4000;
    TMotionScript script(plan, mo);
    fig.Visits = int64_t(plan.size());
    fig.MachineHours = double(script.Duration()) / 3.6e6;

    // The window shows every frame, as the program's does; the clock keeps
    // pace with what it has shown.
    double lastValue = 0;
    link.Signal.Display.ShowFrame = [&](const TSignalFrameView& v) {
        clock.NoteFrameShown();
        if (v.HasReadout) lastValue = v.Value;
    };
    // The head's line as the program reads it: a second descriptor on the
    // terminal tells the bytes waiting for the program.
    const int lineWatch = ::open(emu.PtyPath().c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    clock.WatchBacklog([lineWatch] {
        int n = 0;
        return lineWatch >= 0 && ::ioctl(lineWatch, FIONREAD, &n) == 0 ? n : 0;
    });
    clock.Pace(kClockLeadMs, kReadLeadMs);
    clock.SetScale(scale);
    // The machine waits at its first position until the page has started
    // the head (a loaded machine may take long over the entry).
    script.Begin(UINT64_MAX / 4);
    script.WaitForStores(&counter.StoredCount);
    TFrameLog frames;
    emu.Simulator().SetMotionSource([&script, &frames](uint64_t tick) {
        const TSimulatedMotion m = script.At(tick);
        frames.Add(tick, script.ScriptTime(tick), m.Count);
        return m;
    });
    // A visit stored off its rest: the samples the detection saw from its
    // search on, each with the frame the head made for it (its tick and
    // the machine's true position then) and the true position when the
    // detection took it, in micrometres from the rest.
    int badVisits = 0;
    counter.OnStored = [&](int c, int p, bool b) {
        if (c < 0 || p < 0 || c >= cycles || p >= targets || badVisits >= 12) return;
        const TMotionVisit& v = plan[size_t(c) * size_t(2 * targets) + size_t(b ? 2 * targets - 1 - p : p)];
        const TPunktItem& item = run.CurrentCycles[c].Punkt[p];
        // The program's millimetres are the script's times its count scale.
        const double r = programScale();
        const double rest = v.Target + v.Expected;
        const double off = (b ? item.Xr : item.Xa) + v.Target - rest * r;
        if (std::fabs(off) < 0.002) return;
        ++badVisits;
        const double zero = emu.Simulator().MotionZero() * mmPerCount;
        const auto um = [&](double mmFromZero) { return (mmFromZero - rest) * 1000; };
        std::printf("soak visit: cycle %d point %d %s stored %.3f um from its rest (rest at script %lld ms)\n", c, p,
                    b ? "back" : "fwd", off * 1000,
                    static_cast<long long>(script.RestStarts[size_t(&v - plan.data())]));
        const auto& seen = traced.Seen();
        size_t from = seen.size();
        while (from > 0 && seen[from - 1].State != 5) --from;
        from = from >= 4 ? from - 4 : 0;
        std::printf("soak visit:  tick ms | cmd | state settle | value um | ref um | frame tick ms | script ms | "
                    "true at frame um | true now um\n");
        for (size_t k = from; k < seen.size(); ++k) {
            const auto& s = seen[k];
            TFrameLog::TEntry e;
            const int32_t count = int32_t(std::llround(s.Count)) + emu.Simulator().MotionZero();
            const bool found = frames.Find(count, s.Tick, e);
            const int64_t tNow = script.ScriptTime(s.Tick);
            std::printf("soak visit: %9llu | %2d | %d %2d | %9.3f | %9.3f | %9lld | %9lld | %9.3f | %9.3f\n",
                        static_cast<unsigned long long>(s.Tick), s.Command, s.State, s.Settle, (s.Value - rest * r) * 1000,
                        (s.Reference - rest * r) * 1000, found ? static_cast<long long>(e.Tick) : -1LL,
                        found ? static_cast<long long>(e.T) : -1LL, found ? um(script.PositionAt(e.T) - zero) : NAN,
                        um(script.PositionAt(tNow) - zero));
        }
    };
    const auto realStart = std::chrono::steady_clock::now();
    const uint64_t framesBefore = emu.Stats().MeasurementFramesSent;
    // The machine starts once the head has taken the entry's zero and the
    // detection its start reading (the frames right after a zeroing are
    // skipped), and leaves the zero point once the head has taken the
    // detection's zero: a machine program dwells seconds, the head takes a
    // command in milliseconds, but on a loaded computer the emulated head may
    // read its line late, or send its frames far apart, while the compressed
    // clock runs on. A start reading taken with the machine already away
    // waits for a return to a place it never comes back to.
    const uint64_t zeroings = emu.Simulator().Zeroings();
    page.StartClick();
    EXPECT_TRUE(await([&] { return emu.Simulator().Zeroings() > zeroings; }, 10000)) << "the head took no zero";
    EXPECT_TRUE(await([&] { return detector.State().ZeroPhase == 1; }, 10000)) << "the detection did not start";
    counter.HeadZeroed = [&emu, zeroings] { return emu.Simulator().Zeroings() >= zeroings + 2; };
    script.Begin(clock.TickCount());
    int cyclesSeen = 0;
    uint64_t nextTick = clock.TickCount() + kAveragingTimerMs;
    const int64_t limitMs = int64_t(double(script.Duration()) / double(scale) * 2) + 60000;
    const bool finished = await(
        [&] {
            if (std::getenv("QMX_SOAK_TRACE")) {
                static auto last = std::chrono::steady_clock::now();
                if (std::chrono::steady_clock::now() - last > std::chrono::seconds(1)) {
                    last = std::chrono::steady_clock::now();
                    const auto* th = link.Signal.Thread();
                    std::printf(
                        "soak trace: t %.1f s machine, frames %llu, seen %llu, ready %d, state %d, running %d, "
                        "detect %d, point %d, cycle %d, value %.4f\n",
                        double(clock.TickCount()) / 1000.0, (unsigned long long)emu.Stats().MeasurementFramesSent,
                        (unsigned long long)(th ? th->FramesSeen() : 0), int(link.Acquisition.HeadReady.load()),
                        int(link.Acquisition.DeviceState.load()), int(link.Acquisition.Run.Running()),
                        int(detector.State().ZeroPhase), detector.State().PointIndex, detector.State().CycleIndex,
                        lastValue);
                }
            }
            for (uint64_t now = clock.TickCount(); threeAxis && now >= nextTick; nextTick += kAveragingTimerMs)
                AveragingTimerTick(session, link.Acquisition.BeamPositionX, link.Acquisition.BeamPositionY);
            counter.ReleaseZeroPoint();
            if (counter.CycleEnds + counter.Finishes > cyclesSeen) {
                cyclesSeen = counter.CycleEnds + counter.Finishes;
                fig.ResidentAtCycleEnd.push_back(ResidentBytes());
            }
            return counter.Finishes > 0 || script.Ended(clock.TickCount()) || !link.Acquisition.HeadReady;
        },
        limitMs);
    fig.RealSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - realStart).count();
    fig.Frames = int64_t(emu.Stats().MeasurementFramesSent - framesBefore);
    if (std::getenv("QMX_SOAK_TRACE")) {
        std::printf("soak trace: finished %d, cycle ends %d, finishes %d, head ready %d, device state %d, running %d\n",
                    int(finished), counter.CycleEnds, counter.Finishes, int(link.Acquisition.HeadReady.load()),
                    int(link.Acquisition.DeviceState.load()), int(link.Acquisition.Run.Running()));
        for (size_t c = 0; c < counter.Stored.size(); ++c) {
            int fwd = 0, back = 0;
            for (const auto& s : counter.Stored[c]) fwd += s[0], back += s[1];
            std::printf("soak trace: cycle %zu: %d forward, %d backward stored\n", c, fwd, back);
        }
        for (const std::string& t : trace) std::printf("soak trace: %s\n", t.c_str());
        std::printf("soak trace: button page %d, start caption %s, modes running %d, detect state %d %d %d\n",
                    view.ButtonPageShown, view.StartCaption.c_str(), int(state.Modes.Run.Running()),
                    int(detector.State().PointIndex), int(detector.State().CycleIndex), int(detector.State().Backward));
    }
    EXPECT_TRUE(finished);
    EXPECT_EQ(counter.Finishes, 1) << "the run did not end with its last visit";
    EXPECT_TRUE(link.Acquisition.HeadReady) << "the link was lost";
    EXPECT_EQ(indicators.Errors, 0);

    for (size_t c = 0; c < traced.Cycles().size(); ++c) {
        const auto& t = traced.Cycles()[c];
        std::printf("soak: cycle %zu: %lld samples, %lld without a distance reading, %lld points accepted with such "
                    "samples among their last ten\n",
                    c, static_cast<long long>(t.Samples), static_cast<long long>(t.WithoutReading),
                    static_cast<long long>(t.AcceptedWithRepeats));
    }
    fig.SlowSeconds = clock.SlowSeconds();
    fig.LongestGapSeconds = clock.LongestGapSeconds();
    fig.MaxBacklog = clock.MaxBacklog();
    clock.Pace(0, 0);
    clock.SetScale(5);
    link.Signal.Display.ShowFrame = nullptr;
    emu.Simulator().SetMotionSource({});
    link.Signal.ZatrzymajOdczytSygnalu();
    link.Signal.SetPageHandler(TPageHandlerKind::PositioningLinear, nullptr);

    // Each visit stored once, with the machine's deviation. All readings
    // count from the zero point, taken as the axis came to rest there: one
    // offset common to every visit, within the overshoot; around it, a
    // visit's noise and the zero point's and a count either way.
    const TCykl& cyclesRun = run.CurrentCycles;
    EXPECT_EQ(cyclesRun.Count(), cycles);
    // Each visit with the scale in force when it was stored.
    const double rho = programScale();
    // A visit never stored has no scale of its own; it is reported missing
    // below and takes the scale at the end, so that the range tells only the
    // scales the program stored with.
    const auto scaleAt = [&](const TMotionVisit& v) {
        const auto& at = counter.ScaleAt;
        const double r = size_t(v.Cycle) < at.size() && size_t(v.Point) < at[size_t(v.Cycle)].size()
            ? at[size_t(v.Cycle)][size_t(v.Point)][v.Backward ? 1 : 0]
            : rho;
        return std::isnan(r) ? rho : r;
    };
    const auto expected = [&](const TMotionVisit& v) {
        const double r = scaleAt(v);
        return v.Expected * r + v.Target * (r - 1);
    };
    fig.RhoMin = fig.RhoMax = rho;
    for (const TMotionVisit& v : plan) {
        fig.RhoMin = std::min(fig.RhoMin, scaleAt(v));
        fig.RhoMax = std::max(fig.RhoMax, scaleAt(v));
    }
    const auto storedValue = [&](const TMotionVisit& v, double& got) {
        const bool once = size_t(v.Cycle) < counter.Stored.size() &&
            size_t(v.Point) < counter.Stored[size_t(v.Cycle)].size() &&
            counter.Stored[size_t(v.Cycle)][size_t(v.Point)][v.Backward ? 1 : 0] == 1;
        if (!once || v.Cycle >= cyclesRun.Count() || v.Point >= cyclesRun[v.Cycle].Punkt.Count()) return false;
        const TPunktItem& item = cyclesRun[v.Cycle].Punkt[v.Point];
        got = v.Backward ? item.Xr : item.Xa;
        return item.Dystans == v.Target;
    };
    double sum = 0;
    for (const TMotionVisit& v : plan) {
        double got;
        if (storedValue(v, got)) sum += got - expected(v), ++fig.Stored;
    }
    const double offset = fig.Stored > 0 ? sum / double(fig.Stored) : 0.0;
    EXPECT_LT(std::fabs(offset), mo.Overshoot);
    const double tolerance = 2 * mo.Noise + 2 * mmPerCount;
    int failures = 0;
    for (const TMotionVisit& v : plan) {
        // The first few failures tell; thousands would bury them.
        if (failures > 5) break;
        double got = 0;
        const bool stored = storedValue(v, got);
        EXPECT_TRUE(stored) << "cycle " << v.Cycle << " point " << v.Point << (v.Backward ? " back" : " fwd");
        if (!stored) {
            ++failures;
            continue;
        }
        const double error = got - offset - expected(v);
        fig.WorstMicrometres = std::max(fig.WorstMicrometres, std::fabs(error) * 1000);
        EXPECT_LT(std::fabs(error), tolerance)
            << "cycle " << v.Cycle << " point " << v.Point << (v.Backward ? " back" : " fwd");
        failures += std::fabs(error) >= tolerance;
    }
    fig.OffsetMicrometres = offset * 1000;
    fig.Rho = rho;

    // Three axes: each point's side channels are the beam position the
    // machine showed there, in counts of the head (18 a micrometre) as the
    // program scales them.
    if (threeAxis) {
        EXPECT_TRUE(state.Modes.Positioning3D);
        const auto channel = [&mo](double mm) {
            return double(std::lround(mm * 1000 * mo.CountsPerMicrometre)) / mo.CountsPerMicrometre / 1000;
        };
        int sideFailures = 0;
        for (const TMotionVisit& v : plan) {
            if (sideFailures > 5 || v.Cycle >= cyclesRun.Count()) break;
            const TCyklItem& c = cyclesRun[v.Cycle];
            if (v.Point >= c.Punkt_X.Count() || v.Point >= c.Punkt_Y.Count()) {
                ADD_FAILURE() << "no side point: cycle " << v.Cycle << " point " << v.Point;
                ++sideFailures;
                continue;
            }
            const double x = v.Backward ? c.Punkt_X[v.Point].Xr : c.Punkt_X[v.Point].Xa;
            const double y = v.Backward ? c.Punkt_Y[v.Point].Xr : c.Punkt_Y[v.Point].Xa;
            const double ex = channel(mo.SideX(v.Point)), ey = channel(mo.SideY(v.Point));
            fig.WorstSideMicrometres =
                std::max({fig.WorstSideMicrometres, std::fabs(x - ex) * 1000, std::fabs(y - ey) * 1000});
            const bool ok = std::fabs(x - ex) < 1e-7 && std::fabs(y - ey) < 1e-7;
            EXPECT_TRUE(ok) << "cycle " << v.Cycle << " point " << v.Point << (v.Backward ? " back" : " fwd")
                            << ": side " << x << ", " << y << " for " << ex << ", " << ey;
            sideFailures += !ok;
        }
    }
    fig.Cycles.Assign(cyclesRun);
    if (mps) page.PozycjonowanieRaportPrzegladanieMenuButtonClick();

    link.Shutdown();
    dispatcher.ProcessPending();
    clock.WatchBacklog({});
    if (lineWatch >= 0) ::close(lineWatch);
    std::filesystem::remove_all(sysfs);
    return fig;
}

void Report(const TSoakFigures& f) {
    std::printf(
        "soak: %.2f h of machine time in %.1f s (%lld frames), %lld of %lld visits stored, zero offset "
        "%.3f um, worst %.3f um, count scale %.9f, %.1f s at real pace\n",
        f.MachineHours, f.RealSeconds, static_cast<long long>(f.Frames), static_cast<long long>(f.Stored),
        static_cast<long long>(f.Visits), f.OffsetMicrometres, f.WorstMicrometres, f.Rho, f.SlowSeconds);
    std::printf(
        "soak: longest real time without a frame shown %.2f s, unread line bytes at most %d, count scale "
        "over the run %.9f to %.9f\n",
        f.LongestGapSeconds, f.MaxBacklog, f.RhoMin, f.RhoMax);
    for (size_t i = 0; i < f.ResidentAtCycleEnd.size(); ++i)
        std::printf("soak: resident after cycle %zu: %.1f MB\n", i + 1, double(f.ResidentAtCycleEnd[i]) / 1048576.0);
}

// The run's time compression: the clock runs 40 times as fast as real time
// while the program keeps pace (TPacedClock).
constexpr int kSoakScale = 40;
// The three-axis runs at half that: each point also waits for the side-axis
// averaging on the window thread, and twelve copies of the test beside four
// busy loops on two cores lost a start approach one run in three at 40,
// none at 20.
constexpr int kThreeAxisSoakScale = 20;

// The time compression QMX_SOAK_SCALE asks for, else the test's own.
int SoakScale(int fallback) {
    const char* scale = std::getenv("QMX_SOAK_SCALE");
    return scale ? std::atoi(scale) : fallback;
}

// About 30 minutes of frames in about 70 s: 3 cycles × 112 targets both ways;
// memory flat from cycle to cycle.
TEST(PositioningSoak, ThirtyMinutesOfFramesStoreEveryVisitOnce) {
    const char* targets = std::getenv("QMX_SOAK_TARGETS");
    const TSoakFigures f = RunSoak(3, targets ? std::atoi(targets) : 112, SoakScale(kSoakScale));
    Report(f);
    EXPECT_EQ(f.Stored, f.Visits);
    EXPECT_GE(f.MachineHours, targets ? 0.0 : 0.5);
    ASSERT_GE(f.ResidentAtCycleEnd.size(), 3u);
    EXPECT_LT(f.ResidentAtCycleEnd[2] - f.ResidentAtCycleEnd[0], 4 << 20);
}

// About 8 hours of frames: 5 cycles × 1,000 targets both ways; memory flat
// from the second cycle on (the run itself grows by some 50 kB a cycle).
TEST(PositioningSoak, DISABLED_EightHoursOfFrames) {
    const char* targets = std::getenv("QMX_SOAK_TARGETS");
    const TSoakFigures f = RunSoak(5, targets ? std::atoi(targets) : 1000, SoakScale(kSoakScale));
    Report(f);
    EXPECT_EQ(f.Stored, f.Visits);
    ASSERT_GE(f.ResidentAtCycleEnd.size(), 5u);
    EXPECT_LT(f.ResidentAtCycleEnd[4] - f.ResidentAtCycleEnd[1], 4 << 20);
}

// The multi-axis page's window as its files need it.
class TQuietMPSView final : public IMPSPageView {
public:
    std::string Text(std::string_view key) const override { return std::string(key); }
    void ShowPage() override {}
    void ShowMainMenu() override {}
    void SetCaption(const std::string&) override {}
    void SetPrintEnabled(bool) override {}
    void ShowAxisChoice(int) override {}
    void ResetCharts() override {}
    void ResetHoverDepth() override {}
    void DrawSurfaces() override { ++Surfaces; }
    void ClearResult() override {}
    void ProcessMessages() override {}
    void ApplyUnitsAndPrecision() override {}
    void UpdateMenus() override {}
    void UpdateStatusInfo() override {}
    TModalResult MessageBox(const std::string& text, const std::string&, TMsgButtons, TMsgIcon) override {
        Messages.push_back(text);
        return mrOk;
    }
    int Surfaces = 0;
    std::vector<std::string> Messages;
};

// Three axes, each measured in three axes (2 cycles × 6 targets) over the
// real link against the emulator's machine with its beam channels, handed
// to the multi-axis set by the positioning page's return button; the set
// written as "table.dt9" and its axis files read by the independent Python
// reader: three lines naming table_os1.dt2 …, variant "1", the deviations
// stored in micrometres, the side lists as measured.
TEST(PositioningSoak, ThreeAxesMeasuredOnTheEmulatorMakeAMultiAxisSet) {
    TMPSRun mps;
    std::array<TCykl, 3> measured;
    for (int a = 0; a < 3; ++a) {
        mps.MPSAxis = a;
        const TSoakFigures f = RunSoak(2, 6, SoakScale(kThreeAxisSoakScale), true, &mps);
        Report(f);
        EXPECT_EQ(f.Stored, f.Visits) << "axis " << a + 1;
        EXPECT_LT(f.WorstSideMicrometres, 1e-4) << "axis " << a + 1;
        measured[size_t(a)].Assign(f.Cycles);
        ASSERT_EQ(mps.Axis(a).Count(), 2) << "the return button left axis " << a + 1 << " empty";
    }
    EXPECT_FALSE(mps.DataSaved);
    EXPECT_TRUE(mps.MPSHasData(-1));

    const auto dir = std::filesystem::temp_directory_path() / ("qmx_mps_soak_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    TMainState state;
    state.CreateCollections();
    TNaglowekPliku header;
    bool threeAxis = false;
    int angleUnit = 0;
    TMeasurementFileContext files{header, threeAxis, angleUnit, pgMPS};
    TMPSPageContext c{state, files, mps};
    c.AddRecentFile = [](TRecentList, const std::string&) {};
    TQuietMPSView mpsView;
    TMPSPage page(c, mpsView);
    const std::string list = (dir / "table.dt9").string();
    ASSERT_TRUE(page.WriteMPSFiles(list)) << (mpsView.Messages.empty() ? "" : mpsView.Messages.back());
    EXPECT_TRUE(mps.DataSaved);

    std::ifstream in(list, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        lines.push_back(l);
    }
    ASSERT_EQ(lines.size(), 3u);
    for (int a = 0; a < 3; ++a) {
        const std::string name = "table_os" + std::to_string(a + 1) + ".dt2";
        EXPECT_EQ(lines[size_t(a)], (dir / name).string());
        const test::TCommandResult r = test::RunCommand(std::string(QMX_PYTHON) + " '" + QMX_TEST_DIR +
                                                        "/positioning_file_oracle.py' read '" + lines[size_t(a)] + "'");
        ASSERT_EQ(r.ExitCode, 0) << r.Out;
        std::istringstream out(r.Out);
        const TCykl& m = measured[size_t(a)];
        std::string variant;
        int cycles = -1, values = 0;
        std::map<std::pair<int, int>, int> next;  // (cycle, list) → the next point's index
        const auto near = [](double got, double want) {
            return std::fabs(got - want) <= 1e-12 * std::max(1.0, std::fabs(want));
        };
        for (std::string row; std::getline(out, row);) {
            std::istringstream cells(row);
            std::string word;
            cells >> word;
            if (word == "variant") cells >> variant;
            else if (word == "cycles") cells >> cycles;
            else if (word == "p" || word == "raw") {
                int cy = 0, l = word == "raw" ? 3 : 0;
                double d = 0, xa = 0, xr = 0;
                if (word == "p") cells >> cy >> l >> d >> xa >> xr;
                else cells >> cy >> xa >> xr;
                ASSERT_LT(cy, m.Count()) << row;
                const TPunkt& pts = l == 1 ? m[cy].Punkt_X : l == 2 ? m[cy].Punkt_Y : m[cy].Punkt;
                const int k = next[{cy, l}]++;
                ASSERT_LT(k, pts.Count()) << row;
                // "raw": the stored bytes, the axis' deviations in micrometres.
                const double scale = l == 3 ? 1000.0 : 1.0;
                if (l != 3) EXPECT_EQ(d, pts[k].Dystans) << name << ": " << row;
                EXPECT_TRUE(near(xa, pts[k].Xa * scale) && near(xr, pts[k].Xr * scale))
                    << name << ": " << row << " for " << pts[k].Xa << " " << pts[k].Xr;
                ++values;
            }
        }
        // Each cycle: three lists of 6 points and the raw main list.
        EXPECT_EQ(values, 2 * 6 * 4) << name;
        EXPECT_EQ(variant, "1") << name;
        EXPECT_EQ(cycles, 2) << name;
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace qmx::test
