// The route program: a small CNC program that drives one machine axis through
// the points of a positioning run, dwelling at each point long enough for the
// reading to be accepted, in the order the chosen positioning method expects.
// Two dialects: ISO G-code and the conversational (Heidenhain) one.
// Window-free: the route dialog reads its controls into TRouteParameters,
// shows the lines and saves them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qmx {

enum class TRouteDialect : uint8_t { Iso = 0, Heidenhain = 1 };

inline constexpr std::array<std::string_view, 9> kRouteAxisLetters = {"X", "Y", "Z", "A", "B", "C", "U", "V", "W"};
inline constexpr std::array<std::string_view, 7> kRouteCoordinateSystems = {"G53", "G54", "G55", "G56",
                                                                            "G57", "G58", "G59"};

// What a controller reads the numbers of an axis in: degrees on the rotary
// axes A, B and C (the feed in degrees a minute), millimetres on the others.
// The program takes nothing of a run: the numbers typed go to the chosen
// letter as they stand, so only the dialog's unit captions follow the axis.
std::string_view RouteLengthUnit(int axis);
std::string_view RouteFeedUnit(int axis);

// The dialog's values as the controls hold them (not yet rounded).
struct TRouteParameters {
    int Method = 0;  // 0 linear, 1..3 pilgrim step 1..3
    int Axis = 0;  // index into kRouteAxisLetters
    double Feed = 100;  // mm/min (degrees a minute on a rotary axis)
    double DwellSeconds = 3;
    bool Measure3D = false;  // the 3D head needs 4 s more at each point
    double Step = 10;  // mm (degrees); its sign is the run direction
    double MoveAway = 1;  // mm (degrees)
    double Cycles = 2;
    double Points = 5;
    double BasePoint = 0;  // mm, ISO only
    int CoordinateSystem = 0;  // index into kRouteCoordinateSystems, ISO only
    bool OneWay = false;  // linear method only
    TRouteDialect Dialect = TRouteDialect::Iso;
};

// The controls' limits.
struct TRouteLimits {
    static constexpr double FeedMin = 100, FeedMax = 10000;
    static constexpr double DwellMin = 1, DwellMax = 20;
    static constexpr double LengthMin = -50000, LengthMax = 50000;
    static constexpr double CyclesMin = 1, CyclesMax = 255;
    static constexpr double PointsMin = 2, PointsMax = 1024;
};

// Whole number nearest to v, halves to even, as every value is used.
int64_t RoundRouteValue(double v);

// The dwell in ms the program waits at each point.
int64_t RouteDwellMs(const TRouteParameters& p);

// Every number of p within TRouteLimits (one that is no number at its lower
// limit).
TRouteParameters WithinRouteLimits(TRouteParameters p);

// The program, one line per memo line; plain ASCII, numbers without any
// locale's separators. It is built from WithinRouteLimits(p).
std::vector<std::string> GenerujProgramCNC(const TRouteParameters& p);

// The move-away distance a method starts with: 2 mm for the third pilgrim
// method (index 3), else 1 mm.
double RouteMoveAwayDefault(int method);

// Which value the move-away field takes after a parameter change: its
// default when the method is new, else what the operator entered. Earlier
// versions reset it on every change, so a typed distance never stayed.
class TRouteMoveAway {
public:
    explicit TRouteMoveAway(int method = 0) : method_(method) {}
    // The move-away value to use after a change; `entered` is the field's value.
    double AfterChange(int method, double entered);

private:
    int method_;
};

// Whether a name may stand as a conversational program's name: letters,
// digits, "_" and "-", 1 to 24 characters.
bool IsLegalRouteProgramName(std::string_view name);

// The program's name in a conversational program saved under fileName: the
// file name without folder and extension.
std::string RouteProgramName(std::string_view fileName);

// What saving does to the memo before writing: a conversational program
// takes the file's name in its first and last lines (unless it is "CODE").
// nullopt: the name is no legal program name and nothing may be written.
std::optional<std::vector<std::string>> RouteLinesForSave(const std::vector<std::string>& lines, TRouteDialect dialect,
                                                          std::string_view fileName);

// The bytes of a saved program: every line ended by CR LF.
std::string RouteFileBytes(const std::vector<std::string>& lines);

// Writes the program through a temporary file renamed over fileName, so a
// failed save leaves an earlier file whole. Throws the stream's exception
// (EFCreateError, EWriteError) on failure.
void SaveRouteFile(const std::string& fileName, const std::vector<std::string>& lines);

}  // namespace qmx
