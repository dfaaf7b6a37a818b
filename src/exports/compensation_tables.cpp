/*
 * Turns the mean points of a linear run into the text lines of one of six controller formats, and
 * lines into file bytes. BuildCompensationTable is the way in: it checks the source and the
 * options first, because the builders index points, axis names and units without checks of their
 * own. It then calls one builder, which appends to the table's lines, and for the formats with a
 * single step it adds a warning when the spacing varies. Numbers pass through Fixed, so the
 * decimal sign never follows the locale. Texts from the header and the file name pass through
 * ReplaceControlCharacters before they enter a line.
 */
#include "exports/compensation_tables.h"

#include <cmath>
#include <cstdlib>

#include "core/ansi_text_file.h"
#include "core/program_date.h"
#include "evaluation/point_statistics.h"
#include "platform/rtl/encoding.h"
#include "platform/rtl/streams.h"

namespace qmx {

namespace {

// Controllers read "." whatever the locale, so every number is formatted
// with explicit settings; nothing process-wide changes.
const TFormatSettings& DotSettings() {
    // Built on the first call and then shared, since the function returns a reference to it.
    static const TFormatSettings fs = [] {
        TFormatSettings s;
        s.DecimalSeparator = '.';
        s.ThousandSeparator = ',';
        return s;
    }();
    return fs;
}

// Rounds to the given number of decimals with no thousands separators, so 1234.5 with 4 decimals
// gives "1234.5000".
std::string Fixed(double v, int decimals) { return FloatToStrF(v, TFloatFormat::ffFixed, 15, decimals, DotSettings()); }

// Padded on the left to width characters; "µ" is one character (one byte in
// the saved file), not its two UTF-8 bytes.
std::string Right(const std::string& text, size_t width) {
    // UTF-8 continuation bytes have the form 10xxxxxx and are not counted: "µm" is three bytes but
    // two characters, so width 20 adds 18 blanks.
    size_t characters = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++characters;
    // A text that already fills the width comes back whole. Nothing is cut, so a very long number
    // shifts its row instead of losing digits.
    return characters >= width ? text : std::string(width - characters, ' ') + text;
}

// Unit conversions from mm, in the order the table formats state them.
double ToMicrometres(double mm) { return mm * 1000; }
double ToInches(double mm) { return mm / 25.4; }
double ToMils(double mm) { return mm * 1000 / 25.4; }

// Takes millimetres, the unit the points are kept in. The default case serves kErrorUnitMm, which
// needs no conversion.
double ToErrorUnit(uint8_t unit, double mm) {
    switch (unit) {
        case kErrorUnitMicrometre: return ToMicrometres(mm);
        case kErrorUnitInch: return ToInches(mm);
        case kErrorUnitMils: return ToMils(mm);
        default: return mm;
    }
}

// Micrometres are written whole, the larger units with four decimals: 0.0123 mm becomes "12" in
// micrometres and "0.4843" in mils.
int ErrorDecimals(uint8_t unit) { return unit == kErrorUnitMicrometre ? 0 : 4; }

std::string ErrorText(uint8_t unit, double mm) { return Fixed(ToErrorUnit(unit, mm), ErrorDecimals(unit)); }

bool InchSystem(uint8_t unit) { return unit == kErrorUnitInch || unit == kErrorUnitMils; }

double Mid(const TPunktItem& p) { return (p.Xa + p.Xr) / 2; }

// The error a point's compensation corrects: the mean of both directions, or
// the forward mean where no backward value was measured (a one-way run's
// copy holds 0 there, which is no measurement).
double Centre(const TPunktItem& p, bool backward) { return backward ? Mid(p) : p.Xa; }

// A point's error from the reference point's.
double ErrorFrom(const TPunktItem& p, double ref, bool backward) {
    // Equals Centre(p) - ref. With Xa 0.004, Xr 0.006 and ref 0.002 the two-way error is (0.010 -
    // 0.004) / 2 = 0.003. A one-way run gives 0.004 - 0.002 = 0.002 and leaves Xr out.
    return backward ? (p.Xa + p.Xr - 2 * ref) / 2 : p.Xa - ref;
}

// What a one-way run writes where a backward figure would stand.
constexpr std::string_view kNotMeasured = "--";

// The one-way case returns before the reversal is computed, because the 0 backward values would
// otherwise turn the whole forward error into backlash.
std::string BacklashLine(const TPunkt& mean, bool backward) {
    if (!backward) return "Mean Backlash: not measured";
    // The table declares micrometre machine units, so the backlash is in µm
    // whatever unit the error columns have.
    const double backlash = ComputeMeanAndMaxReversal(mean).ReversalMean;
    return "Mean Backlash: " + Fixed(ToMicrometres(backlash), 0) + " Machine Units";
}

// Null when the run has no cycles. The pointer refers into the source's own list, so it holds only
// while those cycles stay unchanged. The header writers use it without a test, since
// BuildCompensationTable has already refused a null or empty first cycle.
const TPunkt* FirstCycle(const ICompensationSource& source) {
    const TCykl& cycles = source.CurrentCycles();
    return cycles.Count() > 0 ? &cycles[0].Punkt : nullptr;
}

// In the format of the acquisition date above it.
std::string CurrentDateText(const ICompensationSource& source) {
    return ProgramDateTimeText(source.Now(), source.DateFormat());
}

std::string HeaderAxis(const ICompensationSource& source) {
    return ReplaceControlCharacters(source.CurrentHeader().Os);
}

// Lines 2 to 4 of the Absolute, Incremental and HP tables.
void AddFileLines(const ICompensationSource& source, const std::string& fileName, std::vector<std::string>& lines) {
    lines.push_back("Filename: " + fileName);
    lines.push_back("Acquisition date: " + ReplaceControlCharacters(source.CurrentHeader().DataPomiaru));
    lines.push_back("Current date: " + CurrentDateText(source));
}

// Lines 1 to 10 of the Absolute and Incremental tables.
void AddPlotHeader(const ICompensationSource& source, const std::string& fileName, const std::string& title,
                   uint8_t unit, std::vector<std::string>& lines) {
    // The title ends in a blank and the axis text follows it directly, so the caller's title must
    // keep that blank.
    lines.push_back(title + HeaderAxis(source) + "-Axis");
    AddFileLines(source, fileName, lines);
    lines.push_back("Machine units - 1 micrometer");
    lines.push_back("Number of Target Positions: " + std::to_string(FirstCycle(source)->Count()));
    lines.push_back(BacklashLine(source.MeanPoints(), source.BackwardMeasured()));
    lines.push_back("");
    // Both arrays are indexed by the error unit's value, 0 to 3, so their order must follow the
    // kErrorUnit constants. The error unit also settles the position unit: mm and µm go with mm,
    // inch and mils with inch. BuildCompensationTable refuses a unit above 3 before this is
    // reached.
    static constexpr std::array<std::string_view, 4> kPositionUnit = {"mm", "mm", "inch", "inch"};
    static constexpr std::array<std::string_view, 4> kErrorUnit = {"mm", "\u00B5m", "inch", "mils"};
    const std::string p(kPositionUnit[unit]), e(kErrorUnit[unit]);
    lines.push_back(Right("Pos. #", 10) + Right("Pos.Value [" + p + "]", 20) + Right("Fwd. [" + e + "]", 20) +
                    Right("Rev. [" + e + "]", 20) + Right("Mean [" + e + "]", 20));
    lines.push_back("..");
}

// Positions are given in mm or inch only. An error unit of mils still gives inch positions,
// matching the head written by AddPlotHeader.
double PositionInUnit(uint8_t unit, double mm) { return InchSystem(unit) ? ToInches(mm) : mm; }

void BuildAbsolute(const ICompensationSource& source, const TCompensationOptions& o, const std::string& fileName,
                   std::vector<std::string>& lines) {
    const TPunkt& mean = source.MeanPoints();
    const uint8_t unit = o.ErrorUnit;
    AddPlotHeader(source, fileName, "Qmx50 Linear Error Plot - ", unit, lines);
    const bool backward = source.BackwardMeasured();
    // The errors are counted from the first point. Forward and reverse use this one reference, so
    // the backlash stays visible between the columns: a first point with Xa 0.002 and Xr 0.006 has
    // ref 0.004 and shows -2, 2 and a mean of 0 µm.
    const double ref = Centre(mean[0], backward);
    const bool upward = mean[mean.Count() - 1].Dystans > o.BaseValue;
    for (int i = 0; i < mean.Count(); ++i) {
        const TPunktItem& p = mean[i];
        const double pos =
            upward ? PositionInUnit(unit, p.Dystans) + o.BaseValue : PositionInUnit(unit, p.Dystans) - o.BaseValue;
        const std::string reverse = backward ? ErrorText(unit, p.Xr - ref) : std::string(kNotMeasured);
        lines.push_back(Right(std::to_string(i + 1), 6) + Right(Fixed(pos, 4), 20) +
                        Right(ErrorText(unit, p.Xa - ref), 20) + Right(reverse, 20) +
                        Right(ErrorText(unit, ErrorFrom(p, ref, backward)), 20));
    }
}

void BuildIncremental(const ICompensationSource& source, const TCompensationOptions& o, const std::string& fileName,
                      std::vector<std::string>& lines) {
    const TPunkt& mean = source.MeanPoints();
    const uint8_t unit = o.ErrorUnit;
    AddPlotHeader(source, fileName, "Qmx50 Incremental Error Plot - ", unit, lines);
    const bool backward = source.BackwardMeasured();
    // Each row covers the interval from point i to point i + 1, so n points give n - 1 rows. A
    // single point gives the header lines alone.
    for (int i = 0; i + 1 < mean.Count(); ++i) {
        const TPunktItem& a = mean[i];
        const TPunktItem& b = mean[i + 1];
        // The row is placed at the start of its interval, converted to the position unit before
        // the base value is taken off, since the base value is already in that unit.
        const double pos = PositionInUnit(unit, a.Dystans) - o.BaseValue;
        const std::string reverse = backward ? ErrorText(unit, b.Xr - a.Xr) : std::string(kNotMeasured);
        // The errors are the change across the interval and need no reference point. Means of
        // 0.001 and 0.004 mm give 3 µm.
        lines.push_back(Right(std::to_string(i + 1), 6) + Right(Fixed(pos, 4), 20) +
                        Right(ErrorText(unit, b.Xa - a.Xa), 20) + Right(reverse, 20) +
                        Right(ErrorText(unit, Centre(b, backward) - Centre(a, backward)), 20));
    }
}

void BuildHP(const ICompensationSource& source, const std::string& fileName, std::vector<std::string>& lines) {
    const TPunkt& mean = source.MeanPoints();
    lines.push_back("Qmx50 Linear Error Plot - " + HeaderAxis(source) + "-Axis");
    AddFileLines(source, fileName, lines);
    // The factor 1e6 turns a coefficient per °C into millionths: 0.0000117 is written as 11.7.
    lines.push_back("Expansion Coefficient: " +
                    FloatToStrF(source.ExpansionCoefficient() * 1e6, TFloatFormat::ffFixed, 3, 1, DotSettings()) +
                    " \u00B5m/\u00B0C");
    lines.push_back("Compensation: Absolute / Recorded Error / Algebraic Sign Convention");
    lines.push_back("Machine Zero Pt target value: 0 mm");
    lines.push_back("Independent Forward and Reverse Compensation");
    lines.push_back("Machine units - 1 micrometer");
    lines.push_back("Number of Target Positions: " + std::to_string(FirstCycle(source)->Count()));
    const bool backward = source.BackwardMeasured();
    lines.push_back(BacklashLine(mean, backward));
    lines.push_back("");
    // The heads name the units the values always have.
    lines.push_back(Right("Pos. #", 10) + Right("Pos.Value [mm]", 20) + Right("Fwd. [\u00B5m]", 20) +
                    Right("Rev. [\u00B5m]", 20));
    lines.push_back("..");
    // As in BuildAbsolute, both directions are measured from the first point's centre. Here there
    // is no mean column, and the errors are in micrometres whatever error unit the options hold.
    const double ref = Centre(mean[0], backward);
    for (int i = 0; i < mean.Count(); ++i) {
        const TPunktItem& p = mean[i];
        lines.push_back(Right(std::to_string(i + 1), 6) + Right(Fixed(p.Dystans, 4), 20) +
                        Right(Fixed(ToMicrometres(p.Xa - ref), 0), 20) +
                        Right(backward ? Fixed(ToMicrometres(p.Xr - ref), 0) : std::string(kNotMeasured), 20));
    }
}

// Largest difference of an interval from the step, mm.
constexpr double kStepTolerance = 0.001;

TCompensationMessage StepWarningOf(const TPunkt& points, bool absolute) {
    const double step = points[1].Dystans - points[0].Dystans;
    for (int i = 1; i + 1 < points.Count(); ++i) {
        const double interval = points[i + 1].Dystans - points[i].Dystans;
        const double diff = absolute ? std::fabs(std::fabs(interval) - std::fabs(step)) : std::fabs(interval - step);
        if (diff > kStepTolerance)
            return {"InfoTabKompKrok", {std::to_string(i + 1), Fixed(absolute ? std::fabs(step) : step, 4)}};
    }
    return {};
}

void BuildSiemens(const TCompensationOptions& o, const TPunkt& mean, bool backward, std::vector<std::string>& lines) {
    const std::string s(kCompensationMeasuringSystems[o.MeasuringSystem]);
    const std::string x(kSiemensAxisNames[o.Axis]);
    const std::string sx = "[" + s + "," + x + "]=";
    // Both types write this line but in different places: ahead of the compensation values for the
    // 840, after them for the other type.
    const std::string enableLine = "N32700 $MA_ENC_COMP_ENABLE" + sx + "1";
    if (o.Siemens840) lines.insert(lines.end(), {"%_N_" + x + "_EEC_INI", "", "METRIC", "", "CHANDATA(1)"});
    // Without backward values there is no backlash to load: the line is left
    // out, so the controller keeps the backlash it has.
    if (backward) {
        // Written in mm with four decimals, unlike the µm figure of BacklashLine.
        const double backlash = ComputeMeanAndMaxReversal(mean).ReversalMean;
        lines.push_back("N32450 $MA_BACKLASH" + sx + Fixed(backlash, 4));
    }
    if (o.Siemens840) lines.push_back(enableLine);
    // The work list: the points in the chosen order, relative to the base point.
    TPunkt work;
    // The work list holds copies, so taking off the base point below leaves the source's mean
    // points as they were. Its order must match CompensationBasePointItems, because BasePoint is
    // an index into the list as the operator saw it.
    work.Reserve(mean.Count());
    for (int i = 0; i < mean.Count(); ++i) {
        const TPunktItem& p = mean[o.ReversePoints ? mean.Count() - 1 - i : i];
        work.Add() = p;
    }
    // Read before the loop, which changes the base point's own entry to 0. Reading them inside the
    // loop would leave every point after the base point uncorrected.
    const double baseA = work[o.BasePoint].Xa, baseR = work[o.BasePoint].Xr;
    for (TPunktItem& p : work) {
        p.Xa -= baseA;
        p.Xr -= baseR;
    }
    const double first = work[0].Dystans, last = work[work.Count() - 1].Dystans;
    const bool upward = last > 0;
    lines.push_back("$AA_ENC_COMP_MIN" + sx + Fixed(upward ? first : last, 4));
    lines.push_back("$AA_ENC_COMP_MAX" + sx + Fixed(upward ? last : first, 4));
    // The step is a length, so the reversed order gives the same positive figure.
    lines.push_back("$AA_ENC_COMP_STEP" + sx + Fixed(std::fabs(work[1].Dystans - work[0].Dystans), 4));
    // Each value is rounded to the controller's 0.001 mm and what rounding
    // dropped goes into the next one, so the rounding never adds up.
    const double sign = o.Negate ? -1.0 : 1.0;
    // With rounding to the nearest step, three values of 0.0014 give 0.001, 0.002 and 0.001. The
    // carry runs 0.0004, -0.0002, 0.0002, so the written sum of 0.004 stays within half a step of
    // the true 0.0042.
    double carry = 0;
    for (int k = 0; k < work.Count(); ++k) {
        // The sign is applied to the point's value only. The carry comes from values that already
        // have it, so negating the sum would turn the carry round at each point.
        const double v = carry + sign * Centre(work[k], backward);
        double remainder = 0;
        const double rounded = RoundToStep(3, 0.001, v, remainder);
        carry = v - rounded;
        // The written index counts from 0 in the work order, the same count that BasePoint uses.
        lines.push_back("$AA_ENC_COMP[" + s + "," + std::to_string(k) + "," + x + "]=" + Fixed(rounded, 4));
    }
    if (!o.Siemens840) lines.push_back(enableLine);
    lines.push_back("M17");
}

void BuildFanuc(const ICompensationSource& source, const TCompensationOptions& o, std::vector<std::string>& lines) {
    const TPunkt& mean = source.MeanPoints();
    const bool backward = source.BackwardMeasured();
    // Picks the two-way mean or the forward value in one place, so the first entry and the
    // differences below are built from the same figure.
    const auto m = [backward](const TPunktItem& p) { return Centre(p, backward); };
    const int n = mean.Count();
    const std::string p = "P" + std::string(kFanucAxisNames[o.Axis]);
    const int b = o.BasePoint;
    lines.push_back("G10L50;");
    lines.push_back("N3605" + p + "R0;");
    // The reference point is a compensation-point number, as 3621 and 3622 are.
    lines.push_back("N3620" + p + "R" + std::to_string(b) + ";");
    lines.push_back("N3621" + p + "R0;");
    lines.push_back("N3622" + p + "R" + std::to_string(n - 1) + ";");
    lines.push_back("N3623" + p + "R1;");
    // Signed, from the first two points. StepWarningOf compares later intervals with this same
    // signed step, so a change of direction is reported too.
    lines.push_back("N3624" + p + "R" + Fixed(ToMicrometres(mean[1].Dystans - mean[0].Dystans), 0) + ";");
    // The first entry is point 0 against the base point, and each later one is the change from the
    // point before. Means of 0, 0.002 and 0.005 mm with base point 1 give -2, 2 and 3, so the
    // running sum is -2, 0 and 3: each point's error from the base point.
    lines.push_back("N10000" + p + "R" + Fixed(ToMicrometres(m(mean[0]) - m(mean[b])), 0) + ";");
    for (int i = 1; i < n; ++i)
        lines.push_back("N" + std::to_string(10000 + i) + p + "R" +
                        Fixed(ToMicrometres(m(mean[i]) - m(mean[i - 1])), 0) + ";");
    lines.push_back("G11;");
}

void BuildHeidenhain(const TCompensationOptions& o, const TPunkt& mean, bool backward, const std::string& fileName,
                     std::vector<std::string>& lines) {
    // The file name arrives with its control characters replaced, so a tab or line break in it
    // cannot split this line, whose fields are separated by tabs.
    lines.push_back("BEGIN\t" + fileName + "\tMM");
    // The controller reads a number from every field: without backward values
    // the BACKLASH column is left out rather than filled with one.
    lines.push_back(Right("NR", 10) + Right("AXISPOS", 20) + (backward ? Right("BACKLASH", 20) : std::string()) +
                    Right("X", 20) + Right("Y", 20) + Right("Z", 20));
    const double ref = Centre(mean[0], backward);
    for (int i = 0; i < mean.Count(); ++i) {
        const TPunktItem& p = mean[i];
        std::string line = Right(std::to_string(i + 1), 6) + Right(Fixed(p.Dystans, 4), 20);
        // Forward minus backward at each point: Xa 0.003 and Xr 0.008 give -5. This test must
        // agree with the one in the column heads, or the figures would stand under the wrong
        // names.
        if (backward) line += Right(Fixed(ToMicrometres(p.Xa - p.Xr), 0), 20);
        const std::string error = Fixed(ToMicrometres(ErrorFrom(p, ref, backward)), 0);
        // The three columns are always written. The chosen axis gets the error and the other two
        // get 0, with Axis 0, 1 and 2 standing for X, Y and Z.
        for (int axis = 0; axis < 3; ++axis) line += Right(axis == o.Axis ? error : "0", 20);
        lines.push_back(std::move(line));
    }
    lines.push_back("[END]");
}

// The array is passed only for its length. An index of -1, which a list without a choice gives, is
// refused as well.
template <size_t N>
bool InRange(int index, const std::array<std::string_view, N>&) {
    return index >= 0 && index < static_cast<int>(N);
}

}  // namespace

std::string CompensationFileBytes(const std::vector<std::string>& lines) { return AnsiTextBytes(lines); }

void SaveCompensationFile(const std::string& fileName, const std::vector<std::string>& lines) {
    // The bytes are complete before the stream is opened, so a conversion that throws leaves no
    // file begun.
    const std::string bytes = CompensationFileBytes(lines);
    TAtomicFileStream file(fileName);
    if (!bytes.empty()) file.WriteBuffer(bytes.data(), bytes.size());
    // Reached only when the write did not throw. The new content takes the place of an earlier
    // file at this step, so leaving it out would lose the save.
    file.Commit();
}

// Walks the text one character at a time: plain ASCII first, then the shortest valid UTF-8
// sequence, then single stray bytes. Valid sequences outside the control range are copied
// unchanged, and each control character becomes one "_".
std::string ReplaceControlCharacters(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b < 0x80) {
            out += b < 32 || b == 127 ? '_' : text[i];
            ++i;
            continue;
        }
        // Tries lengths 2, 3 and 4 and stops at the first valid one: E2 82 AC fails at 2 and
        // passes at 3. The length test comes first, so a sequence cut off at the end of the text
        // never reads past it. n reaches 5 when none fits.
        size_t n = 2;
        while (n <= 4 && !(i + n <= text.size() && IsValidUtf8(text.substr(i, n)))) ++n;
        if (n > 4) {
            // Not UTF-8: the byte counts as the code point of its value, as
            // the file encoder reads it.
            out += b <= 0x9F ? '_' : text[i];
            ++i;
            continue;
        }
        // U+0080-U+009F are the two-byte sequences C2 80 to C2 9F.
        const auto second = static_cast<unsigned char>(text[i + 1]);
        // C2 85 becomes "_", while C2 B5, the "µ", is kept. The second byte exists here, because a
        // valid sequence of at least two bytes was found.
        if (n == 2 && b == 0xC2 && second <= 0x9F) out += '_';
        else out.append(text.substr(i, n));
        i += n;
    }
    return out;
}

// Item 0 is the finer unit. Any other index, also the -1 of a group without a choice, gives the
// coarser one.
uint8_t CompensationErrorUnitOf(int distanceUnit, int radioItem) {
    const bool metric = distanceUnit < 2;
    if (metric) return radioItem == 0 ? kErrorUnitMicrometre : kErrorUnitMm;
    return radioItem == 0 ? kErrorUnitMils : kErrorUnitInch;
}

std::vector<std::string> CompensationBasePointItems(const ICompensationSource& source, bool reverse) {
    std::vector<std::string> items;
    const TPunkt* first = FirstCycle(source);
    if (first == nullptr || source.RotaryAxis()) return items;
    const TUnitSettings& units = source.Units();
    // Positions follow the unit system only: mm in the metric one, inch in the other.
    const int index = units.DistanceUnit < 2 ? 0 : 2;
    TUnitSettings plain = units;
    for (int i = 0; i < first->Count(); ++i) {
        // Item k must name the same point as entry k of the SIEMENS work list, so both reverse by
        // the same formula. With five points, item 0 of the reversed list is point 4.
        const double d = (*first)[reverse ? first->Count() - 1 - i : i].Dystans;
        items.push_back(FormatInUnit(plain, index, d, DotSettings()) + " " + std::string(kUnitNames[index]));
    }
    return items;
}

TCompensationTable BuildCompensationTable(const ICompensationSource& source, const TCompensationOptions& o) {
    TCompensationTable table;
    const TPunkt& mean = source.MeanPoints();
    const TPunkt* first = FirstCycle(source);
    const TCompensationFormat f = o.Format;
    // These builders read the second point to get the step, so they need two points. The others
    // manage with one, their reference.
    const bool oneStep = f == TCompensationFormat::Siemens || f == TCompensationFormat::Fanuc;
    const int needed = oneStep ? 2 : 1;
    // The checks that return at once come first, since the later ones make sense only for a linear
    // run that has points.
    if (source.RotaryAxis()) {
        table.Problem = {"ErrTabKompObrot", {}};
        return table;
    }
    if (first == nullptr || first->Count() == 0) {
        table.Problem = {"ErrTabKompBrakCyklu", {}};
        return table;
    }
    if (mean.Count() < needed) {
        table.Problem = {oneStep ? "ErrTabKompDwaPunkty" : "ErrTabKompBrakPunktow", {}};
        return table;
    }
    // From here on the checks do not return, so the last one that fails names the problem: a wrong
    // base point together with a wrong axis is reported as the axis.
    if (f == TCompensationFormat::Siemens && (o.BasePoint < 0 || o.BasePoint >= mean.Count()))
        table.Problem = {"ErrTabKompPunktBazowy", {}};
    // The Fanuc base point is picked from the first cycle but used as an index into the mean
    // points, so it must exist in both lists.
    if (f == TCompensationFormat::Fanuc &&
        (o.BasePoint < 0 || o.BasePoint >= mean.Count() || o.BasePoint >= first->Count()))
        table.Problem = {"ErrTabKompPunktBazowy", {}};
    if (f == TCompensationFormat::Siemens && !InRange(o.MeasuringSystem, kCompensationMeasuringSystems))
        table.Problem = {"ErrTabKompSystem", {}};
    if ((f == TCompensationFormat::Siemens && !InRange(o.Axis, kSiemensAxisNames)) ||
        (f == TCompensationFormat::Fanuc && !InRange(o.Axis, kFanucAxisNames)) ||
        (f == TCompensationFormat::Heidenhain && !InRange(o.Axis, kHeidenhainAxisNames)))
        table.Problem = {"ErrTabKompOs", {}};
    // Checked for every format, also those that do not print in this unit. AddPlotHeader uses the
    // value as an array index.
    if (o.ErrorUnit > kErrorUnitMils) table.Problem = {"ErrTabKompJednostka", {}};
    if (!table.Built()) return table;

    const std::string fileName = ReplaceControlCharacters(source.OpenedFileName());
    switch (f) {
        case TCompensationFormat::Absolute: BuildAbsolute(source, o, fileName, table.Lines); break;
        case TCompensationFormat::Incremental: BuildIncremental(source, o, fileName, table.Lines); break;
        case TCompensationFormat::Siemens: {
            BuildSiemens(o, mean, source.BackwardMeasured(), table.Lines);
            // The warning is worked out on the same order as the written table, so the interval
            // number counts along the lines the operator sees.
            TPunkt ordered;
            for (int i = 0; i < mean.Count(); ++i) ordered.Add() = mean[o.ReversePoints ? mean.Count() - 1 - i : i];
            table.StepWarning = StepWarningOf(ordered, true);
            break;
        }
        case TCompensationFormat::HP: BuildHP(source, fileName, table.Lines); break;
        case TCompensationFormat::Fanuc:
            BuildFanuc(source, o, table.Lines);
            table.StepWarning = StepWarningOf(mean, false);
            break;
        case TCompensationFormat::Heidenhain:
            BuildHeidenhain(o, mean, source.BackwardMeasured(), fileName, table.Lines);
            break;
        // Reached by a format value outside the enum, which a cast from a list index could give.
        // No line has been added by then.
        default: table.Problem = {"ErrTabKompFormat", {}}; break;
    }
    return table;
}

}  // namespace qmx
