/*
 * Turns a run into tab-separated lines: the header's lines, a blank one, then the main axis table
 * and, when side cycles are passed in, a table for each side axis after a blank line.
 * PreparePositioningStatistics builds those side cycles beforehand; a null pointer means a
 * one-axis export. TExportTable::Write appends to the shared list, so the order of its calls is
 * the order in the text.
 */
#include "modes/run/positioning/positioning_export.h"

#include <algorithm>
#include <string_view>

#include "core/language.h"
#include "evaluation/positioning_report_copy.h"
#include "evaluation/positioning_run.h"

namespace qmx {

std::unique_ptr<TCykl> PreparePositioningStatistics(const TPositioningRun& run, int straightnessReference) {
    return SideAxisDeviations(run.CurrentCycles, run.ReportState, straightnessReference);
}

namespace {

enum class TExportAxis { Main, First, Second };

// Holds only references and a pointer to the caller's objects, so it must not outlive them.
class TExportTable {
public:
    TExportTable(const TPositioningRun& run, const TCykl* sides, const TUnitSettings& units, const TLanguage& language,
                 const TFormatSettings& fs)
        : run_(run), sides_(sides), units_(units), language_(language), fs_(fs) {}

    void Write(std::vector<std::string>& out, std::string_view titleKey, TExportAxis axis) const {
        const TCykl& cycles = run_.CurrentCycles;
        out.push_back(Text(titleKey) + "\t");

        std::string line = Text("InfoNrCykl") + "\t";
        // A cycle takes three cells and one empty cell parts it from the next. With the label in
        // column 0, cycle 1 starts in column 1 and cycle 2 in column 5, here as in the rows below;
        // a change to the tabs must be made in all three loops.
        for (int c = 0; c < cycles.Count(); ++c) {
            if (c > 0) line += "\t\t";
            line += std::to_string(c + 1) + "\t\t";
        }
        out.push_back(line);

        const int posUnit = IndeksJednostki(units_, false);
        const int devUnit = IndeksJednostki(units_, true);
        // The mask makes a negative index non-negative, and the modulo then keeps it inside the
        // name table.
        const std::string pos(kUnitNames[static_cast<size_t>(posUnit & 0x7f) % kUnitNames.size()]);
        const std::string dev(kUnitNames[static_cast<size_t>(devUnit & 0x7f) % kUnitNames.size()]);
        // A rotary run's targets are angles, headed as the table page heads them.
        const bool rotary = units_.RotaryMode && axis == TExportAxis::Main;
        line = Text("InfoNr") + "\t";
        for (int c = 0; c < cycles.Count(); ++c) {
            if (c > 0) line += "\t\t";
            line += Text(rotary ? "InfoKat" : "InfoDyst") + " [" + pos + "]\tXa [" + dev + "]\tXr [" + dev + "]";
        }
        out.push_back(line);

        int rows = 0;
        // The longest main axis list sets the row count for the side tables too; without cycles
        // only the title and heading lines are written.
        for (const TCyklItem& c : cycles) rows = std::max(rows, c.Punkt.Count());
        for (int r = 0; r < rows; ++r) {
            line = std::to_string(r) + ".\t";
            for (int c = 0; c < cycles.Count(); ++c) {
                if (c > 0) line += "\t\t";
                // Targets come from the main axis in every table; the side lists supply only Xa
                // and Xr.
                const TPunkt& main = cycles[c].Punkt;
                const TPunkt* values = Values(c, axis);
                if (r < main.Count() && values && r < values->Count()) {
                    // A value never measured reads "--", as on the screen and paper.
                    line += FormatMeasuredInUnit(units_, posUnit, main[r].Dystans, fs_) + "\t" +
                        FormatMeasuredInUnit(units_, devUnit, (*values)[r].Xa, fs_) + "\t" +
                        FormatMeasuredInUnit(units_, devUnit, (*values)[r].Xr, fs_);
                } else {
                    // Three placeholders keep the later cycles in their columns.
                    line += "--\t--\t--";
                }
            }
            out.push_back(line);
        }
    }

private:
    std::string Text(std::string_view key) const { return language_.GetLanguageText(key); }

    const TPunkt* Values(int c, TExportAxis axis) const {
        if (axis == TExportAxis::Main) return &run_.CurrentCycles[c].Punkt;
        // A run cycle without a side cycle yields null, which Write shows as placeholders.
        if (!sides_ || c >= sides_->Count()) return nullptr;
        return axis == TExportAxis::First ? &(*sides_)[c].Punkt_X : &(*sides_)[c].Punkt_Y;
    }

    const TPositioningRun& run_;
    const TCykl* sides_;
    const TUnitSettings& units_;
    const TLanguage& language_;
    const TFormatSettings& fs_;
};

}  // namespace

std::vector<std::string> PositioningExportLines(const TPositioningRun& run, const TCykl* sideAxes,
                                                const TNaglowekPliku& header, const TUnitSettings& units,
                                                const TLanguage& language, const TFormatSettings& fs) {
    const auto text = [&](std::string_view key) { return language.GetLanguageText(key); };
    std::vector<std::string> out = ExportHeaderLines(header, text);
    out.emplace_back();

    const TExportTable table(run, sideAxes, units, language, fs);
    table.Write(out, "TabPomPoz", TExportAxis::Main);
    if (sideAxes) {
        out.emplace_back();
        table.Write(out, "TabPomPoz3", TExportAxis::First);
        out.emplace_back();
        table.Write(out, "TabPomPoz2", TExportAxis::Second);
    }
    return out;
}

}  // namespace qmx
