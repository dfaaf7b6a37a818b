/*
 * Generates, edits, loads and saves lists of target positions. GenerateTargets yields evenly
 * spaced values or an error key, while EditTargetCell replaces one point by deleting it and
 * reinserting the typed value through InsertSortedTarget. What ties the editing together is the
 * list's order, ascending or descending: ListDescends reads it from the first and last point, and
 * the binary search in InsertSortedTarget relies on it.
 */
#include "modes/run/positioning/target_points.h"

#include <algorithm>
#include <cmath>

#include "core/units.h"
#include "platform/rtl/files.h"
#include "platform/rtl/streams.h"

namespace qmx {

namespace {

// Relative tolerance of the step path's count: a distance that is a whole
// number of steps in decimal is one in binary too, within this.
constexpr double kCountTolerance = 1e-9;

// Equal ends would give -1, but GenerateTargets refuses them before it asks.
double Direction(double start, double end) { return start < end ? 1.0 : -1.0; }

}  // namespace

TTargetSpinSetup TargetPointsSpinSetup(int unitIndex) {
    switch (unitIndex) {
        case 0: return {6, 1, -50000, 50000};
        case 4: return {0, 10, -50000000, 50000000};
        case 5: return {0, 10, -50000, 50000};
        case 6: return {3, 1, -50000, 50000};
        // Any other index gets the inch set-up: the limit of 50000 mm converted, about 1968.5
        // inches either way.
        default: return {6, 1, -MmToInch(50000), MmToInch(50000)};
    }
}

TTargetGeneration GenerateTargets(const TTargetGenerationInput& in) {
    TTargetGeneration out;
    // The inputs are echoed first, so a failed run hands the edits back as they were typed, with
    // no values.
    out.Distance = in.Distance;
    out.Step = in.Step;
    out.Count = in.Count;
    const auto fail = [&](const char* key) {
        out.ErrorKey = key;
        return out;
    };

    if (in.ByStep) {
        const double P = in.Step;
        if (in.ByDistance && in.Distance == 0) return fail("ErrDystRozZero");
        if (P <= 0) return fail("ErrOdstWiekZero");
        // The distance must be longer than one step; 10 with a step of 10 is refused.
        if (in.ByDistance && std::fabs(in.Distance) <= std::fabs(P)) return fail("ErrDystWiekOdst");
        if (!in.ByDistance && in.End == in.Start) return fail("ErrEndEqStartPoint");
        if (!in.ByDistance) out.Distance = std::fabs(in.End - in.Start);
        const double D = std::fabs(out.Distance);
        // Points i = 0, 1, … while i·P ≤ D: floor(D / P) + 1 of them.
        const double q = D / P;
        // Binary division can fall just short of a whole number: 0.3 / 0.1 gives
        // 2.9999999999999996, whose floor is 2. The small stretch lifts it past 3, so the end
        // point is kept and 4 points result.
        double whole = std::floor(q * (1 + kCountTolerance));
        if (whole < 0) whole = 0;
        // The cap is applied while the value is still a double, because a huge quotient would not
        // fit an int.
        const int count = static_cast<int>(std::min<double>(whole + 1, kMaxGeneratedTargets));
        // A distance counts from the start in the sign it is typed; the end
        // point (greyed then) has no say.
        const double sign = in.ByDistance ? (in.Distance < 0 ? -1.0 : 1.0) : Direction(in.Start, in.End);
        out.Values.reserve(static_cast<size_t>(count));
        // Each value is computed from the start rather than from its neighbour, so rounding errors
        // do not add up along the list.
        for (int i = 0; i < count; ++i) out.Values.push_back(in.Start + sign * i * P);
        out.Count = count;
        return out;
    }

    if (in.ByDistance && in.Distance == 0) return fail("ErrDystRozZero");
    if (!in.ByDistance && in.End == in.Start) return fail("ErrEndEqStartPoint");
    // The lower bound of 2 keeps the division by N - 1 below away from zero.
    const int N = std::clamp(in.Count, 2, kMaxGeneratedTargets);
    double P = 0;
    if (in.ByDistance) {
        P = in.Distance / (N - 1);
    } else {
        P = (in.End - in.Start) / (N - 1);
        out.Distance = std::fabs(in.End - in.Start);
    }
    // P keeps its sign for the loop, while the step edit gets the magnitude. From 10 to 0 with 5
    // points, P is -2.5, Step 2.5 and the values 10, 7.5, 5, 2.5, 0.
    out.Step = std::fabs(P);
    out.Values.reserve(static_cast<size_t>(N));
    for (int i = 0; i < N; ++i) out.Values.push_back(in.Start + i * P);
    out.Count = N;
    return out;
}

bool ListDescends(const TPunkt& points) {
    return points.Count() >= 2 && points[points.Count() - 1].Dystans < points[0].Dystans;
}

bool InsertSortedTarget(TPunkt& points, double value) {
    return InsertSortedTarget(points, value, ListDescends(points));
}

// The list must already be sorted in the given direction. Inserting 15 into 10, 20, 30 narrows the
// search to index 1, and 20 and 30 move up one place.
bool InsertSortedTarget(TPunkt& points, double value, bool descending) {
    // The first place whose value no longer comes before `value`.
    int lo = 0, hi = points.Count();
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        const double v = points[mid].Dystans;
        if (descending ? v > value : v < value) lo = mid + 1;
        else hi = mid;
    }
    // The search stops at the first value not before the new one, so an equal value can only be
    // here. The comparison is exact.
    if (lo < points.Count() && points[lo].Dystans == value) return false;
    TPunktItem item;
    item.Dystans = value;
    points.Add();
    // Runs from the back so that each point is read before its place is overwritten.
    for (int i = points.Count() - 1; i > lo; --i) points.SetItem(i, points[i - 1]);
    points.SetItem(lo, item);
    return true;
}

bool EditTargetCell(TPunkt& points, int row, std::string_view text, int unitIndex, const TFormatSettings& fs) {
    double shown = 0;
    if (!TryStrToFloat(text, shown, fs)) return false;
    // The direction is the list's before the edit: deleting the edited
    // point may leave too few to tell.
    const bool descending = ListDescends(points);
    // Row 0 holds the titles, and a row past the last point deletes nothing. If the new value
    // equals another point, the insertion is skipped and the list ends one shorter: changing 20 to
    // 30 in 10, 20, 30 leaves 10, 30.
    if (row >= 1 && row - 1 < points.Count()) points.Delete(row - 1);
    InsertSortedTarget(points, FromDisplayUnit(unitIndex, shown), descending);
    return true;
}

bool LoadPointsFile(TPunkt& points, const std::string& fileName, const TFormatSettings& fs) {
    try {
        // Filled apart from the caller's list and moved over at the end, so an exception midway
        // leaves the old points in place.
        TPunkt read;
        if (ExtractFileExt(fileName) == ".txt") {
            std::string_view text;
            // `text` only views these bytes, so they must live as long as the parsing loop.
            const std::string bytes = ReadFileBytes(fileName);
            text = bytes;
            if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
            size_t p = 0;
            while (p < text.size()) {
                size_t end = text.find_first_of("\r\n", p);
                if (end == std::string_view::npos) end = text.size();
                read.Add().Dystans = StrToFloat(text.substr(p, end - p), fs);
                p = end + 1;
                // Takes "\r\n" as one line break; otherwise the "\n" would start an empty line of
                // its own.
                if (end < text.size() && text[end] == '\r' && p < text.size() && text[p] == '\n') ++p;
            }
        } else {
            TFileStream file(fileName, TFileMode::fmOpenRead);
            read.LoadFromStream(file);
        }
        points = std::move(read);
        return true;
    } catch (...) {
        return false;
    }
}

bool SavePointsFile(const TPunkt& points, const std::string& fileName, const TFormatSettings& fs) {
    try {
        std::string text;
        // The whole text is built before the file is touched, so a failure while formatting leaves
        // an existing file as it was.
        for (const TPunktItem& p : points) text += FloatToStr(p.Dystans, fs) + "\n";
        WriteFileBytesAtomic(fileName, text);
        return true;
    } catch (...) {
        return false;
    }
}

std::string PointsFileFolder(const std::string& lastFile) { return ExtractFilePath(lastFile); }

std::string PointsFileProposedName(const std::string& lastFile, const std::string& defaultName) {
    return lastFile.empty() ? defaultName : ExtractFileName(lastFile);
}

}  // namespace qmx
