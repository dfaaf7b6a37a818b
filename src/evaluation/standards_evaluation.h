// Judging a positioning run against one of the ten machine-tool standards:
// the preparation of the cycles for the report, whether there is enough to
// evaluate, the report series each standard shows, and the results list of
// one axis (figure, permissible value of the chosen machine, exceed flag).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/collections.h"
#include "core/main_state.h"
#include "core/units.h"
#include "evaluation/positioning_run.h"

namespace qmx {

class IMachineLimits;

// Index of the evaluation standard in the report page's standard lists.
using TPositioningNorm = uint8_t;
enum : TPositioningNorm {
    pnNMTBA = 0,
    pnISO230_2 = 1,
    pnVDI3441 = 2,
    pnBSI4656 = 3,
    pnPN81 = 4,
    pnJIS6330 = 5,
    pnJIS6192 = 6,
    pnASMEB554 = 7,
    pnGB1721 = 8,
    pnCorvanel = 9,
};
inline constexpr int kPositioningNormCount = 10;
inline constexpr std::array<std::string_view, kPositioningNormCount> kPositioningNormNames = {
    "NMTBA",           "ISO 230-2",       "VDI/DGQ 3441", "BSI BS 4656 P16", "PN - 81/M-55551.32-3",
    "JIS B-6330-1980", "JIS B-6192-1999", "ASME B5.54",   "GB/T 1721.2",     "Corvanel"};

// One line of a results list; Exceeded marks a row whose value lies above its
// permissible value (drawn in red).
struct TResultLine {
    std::string Text;
    bool Exceeded = false;
    bool operator==(const TResultLine&) const = default;
};

// The results list of one axis (a header list box on the report page).
class IResultsList {
public:
    virtual ~IResultsList() = default;
    virtual void Clear() = 0;
    virtual void Add(const std::string& line, bool exceeded) = 0;
};

// A results list held in memory.
class TResultLines : public IResultsList {
public:
    void Clear() override { Lines.clear(); }
    void Add(const std::string& line, bool exceeded) override { Lines.push_back({line, exceeded}); }
    std::vector<TResultLine> Lines;
};

// What the evaluation reads besides the measured data.
struct TEvaluationEnvironment {
    // The tables of permissible values; null (no database) gives limits of 0.
    IMachineLimits* Limits = nullptr;
    // Whether the main machine list is enabled, and each axis's chosen machine.
    bool MachineChoiceEnabled = true;
    std::array<std::string, 3> MachineNames{};
    // Language text of a key; unset gives the key itself.
    std::function<std::string(std::string_view key)> Text;
    TUnitSettings Units;
    TFormatSettings Format = LocaleFormatSettings();
    // Optional: receives every line added to a results list.
    std::function<void(const std::string& line)> TextSink;
};

// A linear run measured forward only: its prepared cycles hold 0 for every
// backward value, which was not measured.
bool OneWayCopy(uint8_t method, bool forwardOnly);
// Makes the cycles consistent for the statistics. A linear run measured
// forward only gets every backward value 0. Otherwise points without a
// backward value are deleted (from all three lists of the cycle). Then a
// linear run drops the cycles whose length differs from the first one, and a
// pilgrim-step run trims the extra point an interrupted pass left on earlier
// cycles. method: 0 linear, 1..3 pilgrim step.
void PreparePositioningCyclesForReport(TCykl& cycles, uint8_t method, bool forwardOnly);
// The cycles the report evaluates: a copy of the run's, prepared as above,
// so that the run keeps every value measured until it is saved or dropped.
// The copy shares every list it leaves unchanged with the run. Source
// holds, per prepared cycle, the index of the run's cycle it came from.
struct TReportCycleCopy {
    TCykl Cycles;
    std::vector<int> Source;
};
TReportCycleCopy PositioningCyclesForReport(const TCykl& cycles, uint8_t method, bool forwardOnly);
// At least 2 cycles and more than 4 points in the first.
bool PositioningCanEvaluate(const TCykl& cycles);

// The series the report chart shows for a standard; an index above 9
// changes nothing.
void SetReportSeriesForStandard(TReportSeriesSet& series, TPositioningNorm index);
void SetReportSeriesForStandard(TMainFields& fields, TPositioningNorm index);  // measured axis
void SetReportSeriesForStandardY(TMainFields& fields, TPositioningNorm index);  // second axis
void SetReportSeriesForStandardZ(TMainFields& fields, TPositioningNorm index);  // third axis

// The language key of the one line a results list holds when the run has
// nothing to evaluate.
inline constexpr const char* kNothingToEvaluateKey = "InfoNicDoOceny";
// The language key of the line heading the results of a run without
// backward values: they are judged forward only.
inline constexpr const char* kForwardOnlyKey = "InfoOcenaWPrzodBezWstecz";

// Fills the results list of one axis (0 measured, 1 second, 2 third) for the
// standard chosen in that axis's list; a negative choice is set to 0 first.
// When the run's lists are empty (no point with both values) the results
// list holds only the text of kNothingToEvaluateKey. A report copy without
// backward values (BackwardNotMeasured) gets the text of kForwardOnlyKey
// first and only the rows of forward values.
void OcenaWgNormy(TEvaluationEnvironment& env, const TPositioningRun& data, IResultsList& list, int& standardIndex,
                  int axis);

// The results of one axis as the report page judges a run prepared for its
// report (the report copy, its mean cycle computed): the deviations are
// computed afresh beside the copy, which stays as it is. Prints and
// previews read these, so that they judge the run they name whatever the
// page showed last.
void EvaluatePreparedRun(TEvaluationEnvironment& env, const TPositioningRun& prepared, IResultsList& list,
                         int& standardIndex, int axis);

}  // namespace qmx
