/*
 * Turns two straightness lines, one per axis, into the angle between the axes, with chart data and
 * display texts. ReadAxis parses a file into local copies, moves them into the members only when
 * the file is accepted, and then calls Compute. Compute rebuilds every result from the lines held,
 * Vertical and LeastSquares. ClearAxis only empties, and the options are plain fields, so after
 * changing either a caller runs Compute to bring the results up to date.
 */
#include "modes/run/flatness/squareness_files.h"

#include "core/language.h"
#include "evaluation/straightness.h"
#include "platform/rtl/files.h"

namespace qmx {

TSquarenessFromFiles::TSquarenessFromFiles(TSquarenessFilesContext context) : ctx_(std::move(context)) {
    // Compute indexes axes 0 and 1 without checking Count, so both entries must exist before it
    // runs.
    for (TCykl* c : {&MeasuredCycles, &DeviationCycles}) {
        c->Add();
        c->Add();
    }
    Compute();
}

void TSquarenessFromFiles::ClearAxis(int axis) {
    if (axis < 0 || axis > 1) return;
    MeasuredCycles[axis].Punkt.Clear();
    DeviationCycles[axis].Punkt.Clear();
    // True stands for "not yet ruled out": with no file read, the horizontal component can still
    // be chosen.
    horizontal_[static_cast<size_t>(axis)] = true;
    fileNames_[static_cast<size_t>(axis)].clear();
}

const std::string& TSquarenessFromFiles::FileName(int axis) const {
    static const std::string none;
    return axis >= 0 && axis <= 1 ? fileNames_[static_cast<size_t>(axis)] : none;
}

bool TSquarenessFromFiles::HoldsHorizontal(int axis) const {
    return axis >= 0 && axis <= 1 && horizontal_[static_cast<size_t>(axis)];
}

TStraightnessFileRead TSquarenessFromFiles::ReadAxis(int axis, const std::string& fileName) {
    if (axis < 0 || axis > 1) return TStraightnessFileRead::Refused;
    const size_t i = static_cast<size_t>(axis);
    // Read aside, header included: a refused file leaves the axis' line, its
    // name and the header as they were.
    TNaglowekPliku header = header_;
    bool positioning3D = positioning3D_;
    int angleUnit = angleUnit_;
    // The program's settings, but the dialog's own header: the reader copies
    // the variant and the applied header into the header it is bound to.
    const TMeasurementFileContext program = ctx_.FileContext();
    TMeasurementFileContext fc{header, positioning3D, angleUnit};
    fc.ProgramMode = program.ProgramMode;
    fc.CodePage = program.CodePage;
    fc.ApplyHeader = [&header](const TNaglowekPliku& h) { header = h; };
    TPunkt points;
    // A file that names no optics is not known to hold a horizontal line.
    constexpr uint8_t kNoMethod = 0xFF;
    uint8_t method = kNoMethod;
    TStraightnessFileRead read = ReadStraightnessLine(fileName, fc, points, method);
    const bool horizontal = method != kNoMethod && StraightnessMethodHoldsHorizontal(method);
    // Only the horizontal choice can turn a readable file down here. With the vertical one chosen
    // the file is taken, and horizontal_ remembers whether a later switch has anything to show.
    if (read == TStraightnessFileRead::Read && !Vertical[i] && !horizontal)
        read = TStraightnessFileRead::NoHorizontal;
    if (read == TStraightnessFileRead::Read) {
        // Must come before the assignments below, as it resets horizontal_ and the name; it also
        // empties the line, to which the loop only appends.
        ClearAxis(axis);
        header_ = header;
        positioning3D_ = positioning3D;
        angleUnit_ = angleUnit;
        horizontal_[i] = horizontal;
        fileNames_[i] = ExtractFileName(fileName);
        TPunkt& line = MeasuredCycles[axis].Punkt;
        // Only the deviations change unit: an Xa of 2.5 µm is held as 0.0025 mm, while Dystans is
        // taken over as read.
        for (const TPunktItem& p : points) line.Add() = {p.Dystans, UmToMm(p.Xa), UmToMm(p.Xr)};
        SortCyclesByPosition(MeasuredCycles);
    }
    Compute();
    return read;
}

void TSquarenessFromFiles::Compute() {
    TAxesAngleOptions o;
    o.Squareness = true;
    o.StandardError = ctx_.AngleStandardError ? ctx_.AngleStandardError() : 0;
    o.Vertical1 = Vertical[0];
    o.Vertical2 = Vertical[1];
    o.LeastSquares = LeastSquares;
    // An axis whose chosen component was not measured gives no figure.
    const TPunkt none;
    // Returns a reference, not a copy, so that the address test below can tell an unmeasured
    // component from a line that merely has no points.
    const auto measured = [&](int a) -> const TPunkt& {
        const size_t i = static_cast<size_t>(a);
        return Vertical[i] || horizontal_[i] ? MeasuredCycles[a].Punkt : none;
    };
    for (int a = 0; a < 2; ++a)
        if (&measured(a) == &none) DeviationCycles[a].Punkt.Clear();
    angle_ = ComputeAxesAngle(measured(0), measured(1), DeviationCycles[0].Punkt, DeviationCycles[1].Punkt, o);
    auto text = [this](std::string_view key) { return ctx_.Language.GetLanguageText(key); };
    // Drawn from the deviation lists just handed to ComputeAxesAngle, so this has to follow it.
    for (int a = 0; a < 2; ++a)
        charts_[static_cast<size_t>(a)] =
            BuildAxisChart(DeviationCycles[a].Punkt, Vertical[static_cast<size_t>(a)], ctx_.Units, text);
    slopes_ = {SlopeLabelText(angle_.HasSlope1, angle_.Slope1, ctx_.Language),
               SlopeLabelText(angle_.HasSlope2, angle_.Slope2, ctx_.Language)};
    angleText_ = AxesAngleSecondsText(angle_, ctx_.Language);
}

}  // namespace qmx
