/*
 * Reads, fills and lists the samples of one velocity run, which are the first values of the points
 * in the first of the shared cycles. Load clears the cycles before filling them, and Values reads
 * the same field back, so the two undo each other. VelocityExportLines needs no run object: it
 * turns cycles and a header into text lines.
 */
#include "evaluation/velocity_run.h"

#include "core/measurement_file.h"
#include "core/units.h"
#include "evaluation/sample_index_p.h"

namespace qmx {

int TVelocityRun::SampleCount() const { return cycles_.Count() > 0 ? cycles_[0].Punkt.Count() : 0; }

TVelValue TVelocityRun::Values() const {
    TVelValue values;
    // Without a cycle this is 0, so the loop below never reaches cycles_[0].
    const int n = SampleCount();
    values.Reserve(n);
    for (int i = 0; i < n; ++i) values.Add().Value = cycles_[0].Punkt[i].Dystans;
    return values;
}

void TVelocityRun::Load(const TVelValue& values) {
    Measurement.ClearVelocityCycles();
    TPunkt& points = cycles_[0].Punkt;
    points.Reserve(values.Count());
    for (const TVelValueItem& v : values) points.Add() = TPunktItem{v.Value, 0.0, 0.0};
}

std::vector<std::string> VelocityExportLines(const TCykl& cycles, const TNaglowekPliku& h,
                                             const std::function<std::string(std::string_view)>& text, int velocityUnit,
                                             const TFormatSettings& fs) {
    std::vector<std::string> lines = ExportHeaderLines(h, text);
    const std::string unit = velocityUnit >= 0 && velocityUnit < static_cast<int>(kVelocityUnitNames.size())
        ? std::string(kVelocityUnitNames[static_cast<size_t>(velocityUnit)])
        : std::string();
    lines.push_back(text("InfoNr") + "\t" + text("InfoCzas") + " [s]\t" + text("InfoPred") + " [" + unit + "]");
    const int n = cycles.Count() > 0 ? cycles[0].Punkt.Count() : 0;
    for (int i = 0; i < n; ++i) {
        const double v = cycles[0].Punkt[i].Dystans;
        // Numbers start at 0: sample 50 gives "50." and 2.00 s. A missing sample keeps its row, so
        // later times stay right.
        lines.push_back(IntToStr(i) + ".\t" + FormatTwoDecimals(i / kVelocitySamplesPerSecond, fs) + "\t" +
                        (SampleMeasured(v) ? FormatInVelocityUnit(velocityUnit, v, fs) : std::string("--")));
    }
    return lines;
}

}  // namespace qmx
