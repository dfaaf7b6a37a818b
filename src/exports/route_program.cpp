/*
 * Turns route parameters into the lines of a CNC program and writes them to a file.
 * GenerujProgramCNC first passes its input through WithinRouteLimits, then rounds lengths and
 * counts to whole numbers and lets a TRouteWriter append the moves and dwells, so the method loops
 * are almost free of dialect text. Conversational lines carry a program name, which
 * RouteLinesForSave replaces with the file's name before SaveRouteFile writes them. An axis or
 * coordinate system index out of range falls back to the first entry.
 */
#include "exports/route_program.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "platform/rtl/streams.h"

namespace qmx {

// Halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4, and -2.5 has the odd floor -3, so it
// gives -2. NaN and infinities give 0, since casting them to an integer is undefined.
int64_t RoundRouteValue(double v) {
    if (!std::isfinite(v)) return 0;
    const double f = std::floor(v);
    const double diff = v - f;
    double r = f;
    if (diff > 0.5 || (diff == 0.5 && std::fmod(f, 2.0) != 0)) r = f + 1;
    return static_cast<int64_t>(r);
}

namespace {

bool RotaryRouteAxis(int axis) {
    // A negative axis becomes a huge size_t, so the one bound check rejects it too and it counts
    // as not rotary.
    const size_t i = static_cast<size_t>(axis);
    return i < kRouteAxisLetters.size() &&
        (kRouteAxisLetters[i] == "A" || kRouteAxisLetters[i] == "B" || kRouteAxisLetters[i] == "C");
}

}  // namespace

std::string_view RouteLengthUnit(int axis) { return RotaryRouteAxis(axis) ? "\u00B0" : "mm"; }

std::string_view RouteFeedUnit(int axis) { return RotaryRouteAxis(axis) ? "\u00B0/min" : "mm/min"; }

int64_t RouteDwellMs(const TRouteParameters& p) {
    return RoundRouteValue(p.DwellSeconds * 1000) + (p.Measure3D ? 4000 : 0);
}

namespace {

// Appends the lines of one dialect; "back" is against the run direction.
class TRouteWriter {
public:
    // The writer keeps a reference to out, which has to outlive it. The direction comes from the
    // unrounded step: 0.4 still runs positive although it moves 0, and a step of 0 counts as
    // negative.
    TRouteWriter(const TRouteParameters& p, std::vector<std::string>& out)
        : out_(out),
          axis_(kRouteAxisLetters[static_cast<size_t>(p.Axis) < kRouteAxisLetters.size() ? p.Axis : 0]),
          iso_(p.Dialect == TRouteDialect::Iso),
          runPositive_(p.Step > 0),
          dwell_("G04 P" + std::to_string(RouteDwellMs(p))) {}

    void Move(int64_t d) {
        // Conversational "L X.." is an absolute position; every move here is a
        // distance from where the axis stands, so it is written incremental.
        out_.push_back((iso_ ? "" : "L I") + std::string(axis_) + std::to_string(d));
    }
    // With a step of 10 on X, Back(1) moves by -1 and Forward(1) by 1; with a step of -10 the
    // signs swap.
    void Back(int64_t d) { Move(runPositive_ ? -d : d); }
    void Forward(int64_t d) { Move(runPositive_ ? d : -d); }
    // The ISO line carries its own time. M99 carries none, so the conversational time stands just
    // once, in the T.DELAY line of the header.
    void Dwell() { out_.push_back(iso_ ? dwell_ : "M99"); }

private:
    std::vector<std::string>& out_;
    std::string_view axis_;
    bool iso_;
    bool runPositive_;
    std::string dwell_;
};

// T ms as seconds in the shortest decimal text, "." as separator.
std::string SecondsText(int64_t ms) {
    char buf[32];
    // std::to_chars ignores the locale: 3500 gives "3.5" everywhere, and 7000 gives "7".
    const auto r = std::to_chars(buf, buf + sizeof buf, static_cast<double>(ms) / 1000.0);
    return std::string(buf, r.ptr);
}

}  // namespace

TRouteParameters WithinRouteLimits(TRouteParameters p) {
    using L = TRouteLimits;
    // The finite test comes first because std::clamp hands NaN back unchanged. A positive infinity
    // also lands on the lower limit, not the upper one.
    const auto limit = [](double& v, double lo, double hi) { v = std::isfinite(v) ? std::clamp(v, lo, hi) : lo; };
    limit(p.Feed, L::FeedMin, L::FeedMax);
    limit(p.DwellSeconds, L::DwellMin, L::DwellMax);
    limit(p.Step, L::LengthMin, L::LengthMax);
    limit(p.MoveAway, L::LengthMin, L::LengthMax);
    limit(p.Cycles, L::CyclesMin, L::CyclesMax);
    limit(p.Points, L::PointsMin, L::PointsMax);
    limit(p.BasePoint, L::LengthMin, L::LengthMax);
    return p;
}

std::vector<std::string> GenerujProgramCNC(const TRouteParameters& requested) {
    // The dialog's fields hold their limits, but a program is never built
    // from more than they allow, whoever asks: a count of 10^8 points would
    // be gigabytes of lines.
    const TRouteParameters p = WithinRouteLimits(requested);
    std::vector<std::string> lines;
    TRouteWriter w(p, lines);
    const bool iso = p.Dialect == TRouteDialect::Iso;
    const std::string_view axis =
        kRouteAxisLetters[static_cast<size_t>(p.Axis) < kRouteAxisLetters.size() ? p.Axis : 0];
    // Rounding happens once, before the loops, so incremental moves out and back cancel exactly. A
    // step of 10.4 travels 10 each time and no remainder is carried along.
    const int64_t S = RoundRouteValue(p.Step);
    const int64_t D = RoundRouteValue(p.MoveAway);
    const int64_t Z = RoundRouteValue(p.Cycles);
    const int64_t N = RoundRouteValue(p.Points);

    if (iso) {
        const size_t cs = static_cast<size_t>(p.CoordinateSystem) < kRouteCoordinateSystems.size()
            ? static_cast<size_t>(p.CoordinateSystem)
            : 0;
        lines.insert(lines.end(), {"%", "O0001", "G94 G40 G98 G49", std::string(kRouteCoordinateSystems[cs])});
        lines.push_back("G90 G01 " + std::string(axis) + std::to_string(RoundRouteValue(p.BasePoint)) + " F" +
                        std::to_string(RoundRouteValue(p.Feed)));
        lines.push_back("G04 P5000");
        // Has to come after the G90 move to the base point and before the writer's first move,
        // since ISO moves carry no incremental mark of their own.
        lines.push_back("G91");
        w.Back(D), w.Dwell(), w.Forward(D), w.Dwell();
    } else {
        lines.push_back("BEGIN PGM CODE MM");
        lines.push_back("CYCL DEF 9.0 TIME DELAY");
        lines.push_back("CYCL DEF 9.1 T.DELAY" + SecondsText(RouteDwellMs(p)));
        w.Back(D), w.Dwell(), w.Forward(D);
    }

    switch (p.Method) {
        case 0:
            // Each cycle ends where it began, so the next needs no repositioning. With step 10, 5
            // points and move-away 1 it steps from 0 to 50, overruns to 51, comes back to 50 and
            // returns to 0.
            for (int64_t c = 1; c <= Z; ++c) {
                if (c > 1) w.Back(D), w.Dwell(), w.Forward(D), w.Dwell();
                for (int64_t i = 0; i < N; ++i) w.Move(S), w.Dwell();
                w.Forward(D), w.Dwell(), w.Back(D), w.Dwell();
                if (p.OneWay) {
                    // A single move of -50 in that example, without a dwell; the next cycle's Back
                    // and Forward then approach the start anew.
                    w.Move(-(N * S));
                } else {
                    for (int64_t i = 0; i < N; ++i) w.Move(-S), w.Dwell();
                }
            }
            break;
        case 1:
            // Every excursion returns to the point, so point k lies at (k - 1) * S. The header's
            // approach or the step itself is the first arrival, hence no Back and Forward in cycle
            // 1. Z cycles give Z arrivals from each side, alternating.
            for (int64_t k = 1; k <= N; ++k) {
                if (k > 1) w.Move(S), w.Dwell();
                for (int64_t c = 1; c <= Z; ++c) {
                    if (c > 1) w.Back(D), w.Dwell(), w.Forward(D), w.Dwell();
                    w.Forward(D), w.Dwell(), w.Back(D), w.Dwell();
                }
            }
            break;
        case 2:
            for (int64_t k = 1; k <= N; ++k) {
                if (k > 1) w.Move(S), w.Dwell();
                // The same arrivals as in method 1, but grouped by side: Z - 1 more after the one
                // the step made, then Z from the other side.
                for (int64_t c = 1; c < Z; ++c) w.Back(D), w.Dwell(), w.Forward(D), w.Dwell();
                for (int64_t c = 1; c <= Z; ++c) w.Forward(D), w.Dwell(), w.Back(D), w.Dwell();
            }
            break;
        case 3:
            // Runs to N inclusive: 0 to N - 1 are the points, and k == N is an extra stop one
            // move-away past the last. With step 10, 5 points and move-away 2 the stops are 0, 10,
            // 20, 30, 40 and 42. PointsMin of 2 keeps the first point from also being the last.
            for (int64_t k = 0; k <= N; ++k) {
                // The header has already made one approach to the start, so k == 0 repeats one
                // time fewer.
                const int64_t r = k == 0 ? Z - 1 : Z;
                const int64_t d = (k == 0 || k == N) ? D : S;
                for (int64_t i = 0; i < r; ++i) w.Dwell(), w.Back(d), w.Dwell(), w.Forward(d);
                if (k == 0) w.Dwell();
                if (k == N - 1) w.Forward(D);
                else if (k < N) w.Move(S);
            }
            if (!iso) w.Dwell();
            break;
        // An unknown method adds nothing between the header and the ending.
        default: break;
    }

    if (iso) {
        lines.push_back("M2");
        lines.push_back("%");
    } else {
        lines.push_back("END PGM CODE MM");
    }
    return lines;
}

double RouteMoveAwayDefault(int method) { return method == 3 ? 2 : 1; }

// The new method is stored at once, so only the call that brings it returns the default. Going
// from 0 to 3 gives 2; a further call with method 3 and 5 entered gives 5.
double TRouteMoveAway::AfterChange(int method, double entered) {
    if (method == method_) return entered;
    method_ = method;
    return RouteMoveAwayDefault(method);
}

bool IsLegalRouteProgramName(std::string_view name) {
    if (name.empty() || name.size() > 24) return false;
    for (const char ch : name) {
        // Explicit ranges do not depend on the locale, and the bytes of non-ASCII UTF-8 letters
        // fall outside them.
        const bool ok =
            (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '_' || ch == '-';
        if (!ok) return false;
    }
    return true;
}

// Only the last extension goes: "part.nc" gives "part", while "part.1.nc" gives "part.1", whose
// dot IsLegalRouteProgramName refuses. ".nc" gives an empty name, refused as well.
std::string RouteProgramName(std::string_view fileName) {
    const size_t slash = fileName.find_last_of('/');
    std::string_view name = slash == std::string_view::npos ? fileName : fileName.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    if (dot != std::string_view::npos) name = name.substr(0, dot);
    return std::string(name);
}

std::optional<std::vector<std::string>> RouteLinesForSave(const std::vector<std::string>& lines, TRouteDialect dialect,
                                                          std::string_view fileName) {
    // ISO lines return before the name test, so an ISO file may have a name that a conversational
    // one may not.
    if (dialect == TRouteDialect::Iso) return lines;
    const std::string name = RouteProgramName(fileName);
    if (!IsLegalRouteProgramName(name)) return std::nullopt;
    std::vector<std::string> out = lines;
    if (name != "CODE" && !out.empty()) {
        out.front() = "BEGIN PGM " + name + " MM";
        out.back() = "END PGM " + name + " MM";
    }
    return out;
}

std::string RouteFileBytes(const std::vector<std::string>& lines) {
    std::string bytes;
    for (const auto& l : lines) bytes += l + "\r\n";
    return bytes;
}

void SaveRouteFile(const std::string& fileName, const std::vector<std::string>& lines) {
    const std::string bytes = RouteFileBytes(lines);
    TAtomicFileStream stream(fileName);
    stream.WriteBuffer(bytes.data(), bytes.size());
    // Comes last, so an exception from WriteBuffer skips it and the earlier file stays.
    stream.Commit();
}

}  // namespace qmx
