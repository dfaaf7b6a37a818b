// Compensation tables for machine controllers: the mean positioning errors of
// a linear run turned into the text a controller loads, in six formats. A
// rotary run has none: every format writes millimetre positions and
// micrometre machine units, which a rotary axis's controller would read as
// angles a thousandfold off at positions the axis never takes.
// Window-free: the dialog shows the lines, saving writes them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/collections.h"
#include "core/measurement_file.h"
#include "core/units.h"
#include "platform/rtl/sysutils.h"

namespace qmx {

enum class TCompensationFormat : uint8_t { Absolute = 0, Incremental, Siemens, HP, Fanuc, Heidenhain };

inline constexpr std::array<std::string_view, 6> kCompensationFormatNames = {"Absolute", "Incremental", "SIEMENS",
                                                                             "HP",       "Fanuc",       "Heidenhain"};
inline constexpr std::array<std::string_view, 2> kCompensationMeasuringSystems = {"0", "1"};
inline constexpr std::array<std::string_view, 3> kSiemensAxisNames = {"AX1", "AX2", "AX3"};
inline constexpr std::array<std::string_view, 8> kFanucAxisNames = {"1", "2", "3", "4", "5", "6", "7", "8"};
inline constexpr std::array<std::string_view, 3> kHeidenhainAxisNames = {"X", "Y", "Z"};
inline constexpr std::array<std::string_view, 2> kSiemensTypes = {"808/828", "840"};

// The error units of the Absolute and Incremental columns (as Distance_Unit).
enum : uint8_t { kErrorUnitMm = 0, kErrorUnitMicrometre = 1, kErrorUnitInch = 2, kErrorUnitMils = 3 };
inline constexpr uint8_t kNoCompensationLayout = 255;

// What the dialog keeps for the whole program run; the application owns it.
struct TCompensationState {
    uint8_t CompensationErrorUnit = kErrorUnitMicrometre;
    // The format whose controls are laid out; kNoCompensationLayout forces a new layout.
    uint8_t CompensationLayoutFormat = kNoCompensationLayout;
};

// Everything a table is built from. The application answers from the main
// window's state; tests from a replayed run.
class ICompensationSource {
public:
    virtual ~ICompensationSource() = default;
    virtual const TPunkt& MeanPoints() const = 0;
    // The run's cycles; only the first cycle's point list is read.
    virtual const TCykl& CurrentCycles() const = 0;
    // The mean points' backward values were measured. False for a run
    // measured forward only, whose 0 backward values are no measurement: the
    // tables then correct by the forward means and write no backlash.
    virtual bool BackwardMeasured() const = 0;
    virtual const TNaglowekPliku& CurrentHeader() const = 0;
    // The run measured a rotary axis: its positions and errors are angles.
    virtual bool RotaryAxis() const = 0;
    // Material expansion coefficient in force, 1/°C.
    virtual double ExpansionCoefficient() const = 0;
    virtual const TUnitSettings& Units() const = 0;
    // Name part of the measurement file last opened; empty when none was.
    virtual std::string OpenedFileName() const = 0;
    virtual TDateTime Now() const = 0;
    // The locale whose formats the "Current date" line takes (with the
    // program's separators, core/program_date.h).
    virtual const TFormatSettings& DateFormat() const = 0;
};

// The operator's choices in the dialog.
struct TCompensationOptions {
    TCompensationFormat Format = TCompensationFormat::Absolute;
    int MeasuringSystem = 0;  // index of kCompensationMeasuringSystems
    // Index of the chosen base point: in the (possibly reversed) work list for
    // SIEMENS, in the first cycle and the mean points for Fanuc.
    int BasePoint = 0;
    double BaseValue = 0;  // mm, or inch in the inch system
    uint8_t ErrorUnit = kErrorUnitMicrometre;
    int Axis = 0;  // index into the format's axis names
    bool Siemens840 = true;  // false: "808/828"
    bool ReversePoints = false;  // "Odwróć punkty"
    bool Negate = false;  // "Zmień znak"
};

// A message for the operator: a language key of section "Strings" and the
// texts its "%s" take in turn, so the dialog shows it in the chosen language
// while this layer stays window-free. Empty key: no message.
struct TCompensationMessage {
    std::string Key;
    std::vector<std::string> Arguments;
    bool Empty() const { return Key.empty(); }
    bool operator==(const TCompensationMessage&) const = default;
};

struct TCompensationTable {
    // UTF-8 lines; empty when the inputs do not allow a table.
    std::vector<std::string> Lines;
    // Why there is no table ("ErrTabKomp..." keys); empty when there is one.
    TCompensationMessage Problem;
    // The table is built but the points are not evenly spaced, while the
    // format assumes one step (SIEMENS, Fanuc): "InfoTabKompKrok" with the
    // interval's number (from 1) and the step (mm, 4 decimals).
    TCompensationMessage StepWarning;
    bool Built() const { return Problem.Empty(); }
};

// Builds the chosen format. Never throws for missing or short inputs: the
// problem is named instead and no line is given; so for a rotary run
// ("ErrTabKompObrot").
TCompensationTable BuildCompensationTable(const ICompensationSource& source, const TCompensationOptions& options);

// The base-point list's items: each position of the first cycle in the
// display length unit with its fixed decimals, a blank and the unit name;
// reversed when reverse is set. None for a rotary run.
std::vector<std::string> CompensationBasePointItems(const ICompensationSource& source, bool reverse);

// Distance_Unit's error unit for an item of the error-unit radio group:
// metric item 0 µm, 1 mm; inch system item 0 mils, 1 inch.
uint8_t CompensationErrorUnitOf(int distanceUnit, int radioItem);

// The bytes of a saved table: every line in the ANSI code page ("µ" 0xB5,
// "°" 0xB0) ended by CR LF.
std::string CompensationFileBytes(const std::vector<std::string>& lines);

// Writes the bytes to fileName through a temporary file renamed over it, so a
// failed save leaves an earlier file whole. Throws the stream's exception
// (EFCreateError, EWriteError) on failure.
void SaveCompensationFile(const std::string& fileName, const std::vector<std::string>& lines);

// Every control character (C0 below 32, 127, and C1 U+0080-U+009F, also as
// a stray byte) replaced by "_", so a text written into a table line cannot
// add or break lines nor put a control byte into the file.
std::string ReplaceControlCharacters(std::string_view text);

}  // namespace qmx
