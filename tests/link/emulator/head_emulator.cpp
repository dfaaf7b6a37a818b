// Head emulator program: serves the simulated head on a pseudo-terminal
// and/or over TCP with the UDP discovery answer, until "quit" arrives on the
// control FIFO or the process is asked to stop.
//
//   qmx_head_emulator [--pty] [--tcp IP:PORT] [--udp IP:PORT] [--control FIFO]
//                     [--split] [--garbage] [--crc-every N] [--lose-ack N]
//                     [--late-ack N] [--dup-ack N] [--foreign-ack N]
//                     [--drop-after N] [--seed N] [--loader] [--loader-power-on KIND]
//                     [--motion POINTS CYCLES GO-FILE] [--dwell MS] [--cycle-pause MS]
//                     [--lead-hold MS] [--rotary-table POSITION]
//
// --loader: the entry frame switches the head to its boot loader (a
// second-line head's firmware programming); --loader-power-on 1|2: the head
// starts in its loader, announcing itself until 'F' arrives.
// --motion: a machine runs a linear positioning plan (POINTS targets 2 mm
// apart, forward then back, CYCLES times; it dwells at the overrun where it
// turns, so generated targets are measured too) once GO-FILE exists; until
// then it rests at the first target. At the end the number of visits whose dwell
// was over is printed ("motion visits N of M").
// --dwell: the machine's rest at each target (ms); a three-axis run needs the
// acceptance and the side axes' averaging (3 s) inside it. --cycle-pause: the
// machine's rest before each later cycle, while the operator starts that
// cycle. --lead-hold: the rest at each lead-in point before an approach.
// --rotary-table: a stand-in rotary table on a second pseudo-terminal,
// standing at POSITION (0..71, 5 degrees a step), carries the head's
// reflector (rotary_table_motion.h): the count follows the table's turns.
// Its device path is printed as "ROTARY <device path>". With --motion too
// the plan turns the axis under test, its millimetres read as degrees.
// With --pty the first line on standard output is "PTY <device path>"; then
// "READY". Control lines: "reset" (send the greeting), "drop", "quit",
// "trigger" (the trigger button pressed once), "signal off" and "signal
// on" (the beam interrupted and back).
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fake_rotary_table.h"
#include "head_emulator_core.h"
#include "motion_script.h"
#include "rotary_table_motion.h"

using namespace qmx::test;

namespace {

bool SplitAddress(const std::string& s, std::string& ip, uint16_t& port) {
    size_t colon = s.rfind(':');
    if (colon == std::string::npos) return false;
    ip = s.substr(0, colon);
    port = uint16_t(std::strtoul(s.c_str() + colon + 1, nullptr, 10));
    return port != 0;
}

int Usage() {
    std::fprintf(stderr,
                 "usage: qmx_head_emulator [--pty] [--tcp IP:PORT] [--udp IP:PORT] [--control FIFO] [--split] "
                 "[--garbage] [--crc-every N] [--lose-ack N] [--late-ack N] [--dup-ack N] [--foreign-ack N] "
                 "[--drop-after N] [--seed N] [--loader] [--loader-power-on KIND] [--motion POINTS CYCLES GO-FILE] "
                 "[--dwell MS] [--cycle-pause MS] [--lead-hold MS] [--rotary-table POSITION]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    TEmulatorFaults faults;
    bool pty = false;
    std::string tcp, udp, control;
    bool loader = false;
    int powerOnKind = 0;
    int motionPoints = 0, motionCycles = 0;
    int dwellMs = int(TMotionOptions{}.DwellMs), cyclePauseMs = 0, leadHoldMs = int(TMotionOptions{}.LeadHoldMs);
    std::string motionGo;
    int rotaryStart = -1;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        auto number = [&](int& out) {
            const char* v = next();
            if (!v) return false;
            out = std::atoi(v);
            return true;
        };
        bool ok = true;
        if (a == "--pty") pty = true;
        else if (a == "--tcp" || a == "--udp" || a == "--control") {
            const char* v = next();
            ok = v != nullptr;
            if (ok) (a == "--tcp" ? tcp : a == "--udp" ? udp : control) = v;
        } else if (a == "--split") faults.SplitFrames = true;
        else if (a == "--garbage") faults.GarbageBetweenFrames = true;
        else if (a == "--crc-every") ok = number(faults.CrcErrorEvery);
        else if (a == "--lose-ack") ok = number(faults.LoseAckEvery);
        else if (a == "--late-ack") ok = number(faults.LateAckEvery);
        else if (a == "--dup-ack") ok = number(faults.DuplicateAckEvery);
        else if (a == "--foreign-ack") ok = number(faults.ForeignAckEvery);
        else if (a == "--drop-after") ok = number(faults.DropLinkAfterDataFrames);
        else if (a == "--loader") loader = true;
        else if (a == "--motion") {
            ok = number(motionPoints) && number(motionCycles) && motionPoints > 0 && motionCycles > 0;
            const char* v = ok ? next() : nullptr;
            ok = v != nullptr;
            if (ok) motionGo = v;
        } else if (a == "--dwell") ok = number(dwellMs) && dwellMs > 0;
        else if (a == "--lead-hold") ok = number(leadHoldMs) && leadHoldMs >= 0;
        else if (a == "--cycle-pause") ok = number(cyclePauseMs) && cyclePauseMs >= 0;
        else if (a == "--rotary-table") ok = number(rotaryStart) && rotaryStart >= 0 && rotaryStart < 72;
        else if (a == "--loader-power-on") ok = number(powerOnKind) && (powerOnKind == 1 || powerOnKind == 2);
        else if (a == "--seed") {
            int s = 1;
            ok = number(s);
            faults.Seed = uint32_t(s);
        } else ok = false;
        if (!ok) return Usage();
    }

    // Stop signals are taken synchronously below.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    sigprocmask(SIG_BLOCK, &stopSignals, nullptr);

    THeadEmulator emulator(faults);
    if (pty) {
        if (!emulator.OpenPty()) {
            std::fprintf(stderr, "no pseudo-terminal\n");
            return 1;
        }
        std::printf("PTY %s\n", emulator.PtyPath().c_str());
    }
    std::string ip;
    uint16_t port = 0;
    if (!tcp.empty() && (!SplitAddress(tcp, ip, port) || !emulator.ListenTcp(ip, port))) {
        std::fprintf(stderr, "cannot listen on %s\n", tcp.c_str());
        return 1;
    }
    if (!udp.empty() && (!SplitAddress(udp, ip, port) || !emulator.StartUdpResponder(ip, port))) {
        std::fprintf(stderr, "cannot bind %s\n", udp.c_str());
        return 1;
    }
    if (!control.empty() && !emulator.OpenControlFifo(control)) {
        std::fprintf(stderr, "cannot open %s\n", control.c_str());
        return 1;
    }
    std::unique_ptr<TMotionScript> motion;
    bool motionBegun = false;
    uint64_t motionBegin = 0;
    if (motionPoints > 0) {
        const TMotionOptions options = EmulatorMotionOptions(dwellMs, cyclePauseMs, leadHoldMs);
        motion = std::make_unique<TMotionScript>(LinearMotionPlan(motionPoints, motionCycles, 2.0), options);
        motion->Begin(UINT64_MAX / 4);
        emulator.Simulator().SetMotionSource(motion->Source());
    }
    std::unique_ptr<TFakeRotaryTable> table;
    if (rotaryStart >= 0) {
        table = std::make_unique<TFakeRotaryTable>(rotaryStart);
        if (!table->Ok()) {
            std::fprintf(stderr, "no pseudo-terminal for the rotary table\n");
            return 1;
        }
        std::printf("ROTARY %s\n", table->DevicePath().c_str());
        TRotaryReflector reflector;
        reflector.StartPosition = rotaryStart;
        TFakeRotaryTable* t = table.get();
        // With --motion the plan's millimetres are the axis' degrees.
        std::function<double(uint64_t)> axis;
        if (motion) {
            const TMotionScript* m = motion.get();
            const double mmPerCount = SimulatedHeadMmPerCount();
            axis = [m, mmPerCount](uint64_t tick) { return m->At(tick).Count * mmPerCount; };
        }
        emulator.Simulator().SetMotionSource(RotaryTableMotion(
            reflector, [t] { return t->Position(); }, axis));
    }
    emulator.Start();
    if (loader) emulator.ArmLoader();
    if (powerOnKind != 0) emulator.PowerOnLoader(powerOnKind);
    std::printf("READY\n");
    std::fflush(stdout);

    timespec tick{0, 10 * 1000 * 1000};
    // The command bytes when a loading ended: what arrives later is the
    // program talking to the head again.
    long long bytesAtLoaded = -1;
    while (!emulator.QuitRequested()) {
        if (sigtimedwait(&stopSignals, nullptr, &tick) > 0) break;
        if (motion && !motionBegun && access(motionGo.c_str(), F_OK) == 0) {
            motionBegin = emulator.Simulator().Clock().TickCount();
            motion->Begin(motionBegin);
            motionBegun = true;
        }
        if (loader && bytesAtLoaded < 0 && emulator.Loader().State() == TLoaderCore::TState::Done)
            bytesAtLoaded = (long long)emulator.Stats().CommandBytesReceived;
    }
    if (motion) {
        const uint64_t now = emulator.Simulator().Clock().TickCount();
        size_t visited = 0;
        for (int64_t rest : motion->RestStarts)
            if (motionBegun && now >= motionBegin + uint64_t(rest + dwellMs)) ++visited;
        std::fprintf(stderr, "motion visits %zu of %zu\n", visited, motion->RestStarts.size());
    }
    emulator.Stop();
    if (loader || powerOnKind != 0) {
        const TLoaderCore l = emulator.Loader();
        std::fprintf(stderr, "loader %s, kind %d, data blocks %d, bytes %zu, command bytes after loading %lld\n",
                     l.State() == TLoaderCore::TState::Done ? "done" : "not done", l.Kind(), l.DataBlocks(),
                     l.Memory().size(),
                     bytesAtLoaded < 0 ? -1LL : (long long)emulator.Stats().CommandBytesReceived - bytesAtLoaded);
    }
    TEmulatorStats s = emulator.Stats();
    std::fprintf(stderr, "measurement frames %llu, damaged %llu, acks lost %llu, link drops %llu\n",
                 (unsigned long long)s.MeasurementFramesSent, (unsigned long long)s.FramesDamaged,
                 (unsigned long long)s.AcksLost, (unsigned long long)s.LinkDrops);
    return 0;
}
