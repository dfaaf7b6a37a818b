#include "modes/run/positioning/positioning_files.h"

#include <array>
#include <optional>
#include <utility>

#include "core/ansi_text_file.h"
#include "core/language.h"
#include "core/main_pages.h"
#include "core/main_state.h"
#include "core/message_boxes.h"
#include "evaluation/positioning_run.h"
#include "platform/rtl/streams.h"

namespace qmx {

namespace {

// The main axis's deviations are stored in thousandths of the base unit: the
// writer multiplies by 1000 and the reader divides by it. Reading by x * 0.001
// instead misses x by a unit in the last place for about one value in seven,
// so a file opened and saved again would change.
inline constexpr double kStoredPerBaseUnit = 1000.0;

void ConvertMainLists(TCykl& cycles, bool toStored) {
    // The side axes of a one-axis file share the read points and keep them
    // as stored: the measured axis gets its own converted list in one pass.
    for (TCyklItem& cycle : cycles)
        cycle.Punkt.Transform([toStored](const TPunktItem& p) {
            return toStored ? TPunktItem{p.Dystans, p.Xa * kStoredPerBaseUnit, p.Xr * kStoredPerBaseUnit}
                            : TPunktItem{p.Dystans, p.Xa / kStoredPerBaseUnit, p.Xr / kStoredPerBaseUnit};
        });
}

// The variant's first character is the three-axis flag also when a second
// one follows (a rotary file): the stream reader takes only "0" and "1"
// whole, so the flag is taken from the header beforehand.
// The variant of a file of the current layout; none for an older or an
// unreadable file.
std::optional<std::string> CurrentFileVariant(const std::string& fileName, std::string_view codePage) {
    try {
        TFileStream file(fileName, TFileMode::fmOpenRead);
        std::array<uint8_t, kHeaderSize> bytes{};
        if (file.Read(bytes.data(), bytes.size()) != bytes.size() || !TNaglowekPliku::HasSignature(bytes.data()))
            return std::nullopt;
        return TNaglowekPliku::FromBytes(bytes.data(), codePage).Wariant;
    } catch (...) {
        return std::nullopt;
    }
}

bool VariantSaysThreeAxis(const std::string& fileName, std::string_view codePage) {
    const std::optional<std::string> variant = CurrentFileVariant(fileName, codePage);
    return variant && variant->starts_with('1');
}

// The cycle holding every target: the longest (the first of them). A first
// cycle stopped short and continued with Next holds only some.
const TCyklItem& LongestCycle(const TCykl& cycles) {
    int longest = 0;
    for (int c = 1; c < cycles.Count(); ++c)
        if (cycles[c].Punkt.Count() > cycles[longest].Punkt.Count()) longest = c;
    return cycles[longest];
}

}  // namespace

std::string PositioningFileVariant(bool positioning3D, bool rotaryMode, int angleUnit) {
    std::string v = positioning3D ? "1" : "0";
    if (rotaryMode) v += angleUnit == 0 ? '0' : angleUnit == 1 ? '1' : '2';
    return v;
}

TPositioningFiles::TPositioningFiles(TPositioningFileEnv env) : env_(std::move(env)) {}

void TPositioningFiles::ShowError(std::string_view key) const {
    TMessageBoxes(env_.Dialogs, env_.Language).ShowErrorText(key);
}

TRecentList TPositioningFiles::RecentList(bool rotary) {
    return rotary ? TRecentList::Rotary : TRecentList::Positioning;
}

bool TPositioningFiles::WritePositioningFile(const std::string& fileName, bool asText) {
    const bool ok = asText ? WriteText(fileName) : WriteBinary(fileName);
    // A failed write changes nothing: the page (and its caption) stay where
    // the operator was, e.g. on page 3 when a save question's save failed.
    if (ok && env_.ShowReportFirstCycle) env_.ShowReportFirstCycle();
    return ok;
}

bool TPositioningFiles::WriteBinary(const std::string& fileName) {
    std::optional<TDelayedProgress> delayed;
    IProgress* progress = env_.Progress;
    if (env_.NowMs && progress) progress = &delayed.emplace(env_.NowMs, nullptr, env_.Progress);
    TCykl copy;
    copy.Assign(env_.Run.CurrentCycles);
    ConvertMainLists(copy, /*toStored=*/true);
    env_.CurrentHeader.Wariant =
        PositioningFileVariant(env_.Modes.Positioning3D, env_.Modes.RotaryRun, env_.Units.AngleUnit);
    int angleUnit = env_.Units.AngleUnit;
    const TMeasurementFileContext ctx{env_.CurrentHeader,
                                      env_.Modes.Positioning3D,
                                      angleUnit,
                                      pgPositioning,
                                      env_.Modes.RotaryRun,
                                      {},
                                      progress,
                                      env_.CodePage,
                                      {}};
    if (!ZapiszCykle(copy, fileName, {}, ctx)) {
        ShowError("ErrBladZapPlikDane");
        return false;
    }
    if (env_.AddRecentFile) env_.AddRecentFile(RecentList(env_.Modes.RotaryRun), fileName);
    env_.Run.DataSaved = true;
    return true;
}

bool TPositioningFiles::WriteText(const std::string& fileName) {
    try {
        std::unique_ptr<TCykl> sides;
        const bool list3D = env_.List3DShown && env_.List3DShown();
        if (list3D || env_.Modes.Positioning3D)
            sides = PreparePositioningStatistics(env_.Run,
                                                      env_.StraightnessReference ? env_.StraightnessReference() : 0);
        // A rotary run's targets and errors are angles: written in the
        // angle unit, as the page shows them.
        TUnitSettings units = env_.Units;
        units.RotaryMode = env_.Modes.RotaryRun;
        std::vector<std::string> lines =
            PositioningExportLines(env_.Run, sides.get(), env_.CurrentHeader, units, env_.Language, env_.Format);
        // The code page has the micro sign but no Greek mu ("μrad").
        for (std::string& line : lines)
            for (size_t at; (at = line.find("\u03BC")) != std::string::npos;) line.replace(at, 2, "\u00B5");
        // A failed export leaves whatever file was there before.
        if (SaveAnsiTextFile(fileName, lines, env_.CodePage)) return true;
    } catch (...) {}
    ShowError("ErrBladZapPlikDane");
    return false;
}

bool TPositioningFiles::ReadPositioningFile(const std::string& fileName, bool append) {
    // One delay for the whole open: the read, the evaluation and the page.
    std::optional<TDelayedProgress> progress;
    if (env_.NowMs)
        progress.emplace(env_.NowMs, env_.ReadProgressView ? env_.ReadProgressView(fileName) : nullptr);
    try {
        const bool ok = Read(fileName, append, progress ? &*progress : nullptr);
        if (progress && progress->Stopped()) return false;
        if (progress) progress->Step();
        // A refused file leaves the page the operator was on as it was.
        if (ok && env_.ShowReportFirstCycle) env_.ShowReportFirstCycle();
        if (progress && progress->Shown() && env_.DrawWindow) env_.DrawWindow();
        return ok;
    } catch (const EProgressStopped&) {
        // The operator closes the program: nothing more is shown or asked.
        return false;
    }
}

bool TPositioningFiles::Read(const std::string& fileName, bool append, TDelayedProgress* progress) {
    // Read whole into scratch state: the run, its flags and the header
    // change only once the file has been read and found to fit.
    TCykl read;
    TNaglowekPliku scratchHeader;
    // Angles are no millimetres: a rotary run's file is no linear run, nor
    // the other way round (files of the older layout name neither).
    if (const auto variant = CurrentFileVariant(fileName, env_.CodePage);
        variant && IsRotaryPositioningVariant(*variant) != env_.Modes.RotaryMode) {
        ShowError("ErrBladOdczPlikDane");
        return false;
    }
    bool file3D = VariantSaysThreeAxis(fileName, env_.CodePage);
    int angleUnit = env_.Units.AngleUnit;
    std::optional<TNaglowekPliku> fileHeader;
    TMeasurementFileContext ctx{scratchHeader,
                                file3D,
                                angleUnit,
                                pgPositioning,
                                env_.Modes.RotaryMode,
                                [&](const TNaglowekPliku& h) { fileHeader = h; },
                                progress,
                                env_.CodePage,
                                {}};
    std::string trailer;
    if (!WczytajCykle(read, fileName, !append, trailer, ctx, NoTrailer)) {
        // A read the operator stopped changes nothing and says nothing.
        if (progress && progress->Stopped()) return false;
        ShowError("ErrBladOdczPlikDane");
        return false;
    }
    // A file without a cycle or without a target has no run to take.
    if (read.Count() == 0 || read[0].Punkt.Count() == 0) {
        ShowError("ErrBladOdczPlikDane");
        return false;
    }
    ConvertMainLists(read, /*toStored=*/false);

    TPositioningRun& run = env_.Run;
    if (append) {
        const bool fileForwardOnly = !PositioningBackwardMeasured(read);
        if (run.CurrentCycles.Count() > 0) {
            // Cycles of the other axis kind would lose their side axes (or
            // gain copies) at the next save: refused like another length.
            // So are cycles measured the other way: evaluated with the run,
            // their backward values would become zeros, or the run's points
            // would go for lacking theirs.
            if (file3D != env_.Modes.Positioning3D ||
                LongestCycle(read).Punkt.Count() != LongestCycle(run.CurrentCycles).Punkt.Count() ||
                (run.HasData() && fileForwardOnly != run.ForwardOnly())) {
                ShowError("ErrLiczPunktCyklRoz");
                return false;
            }
        } else {
            env_.Modes.Positioning3D = file3D;
            env_.Modes.ReadFile(env_.Modes.KindInForce());
        }
        // Taken into a run without data, the cycles are what the run holds.
        if (!run.HasData()) run.MeasuredForwardOnly.reset(), run.MeasuredMethod.reset();
        for (const TCyklItem& cycle : read) run.CurrentCycles.Add().Assign(cycle);
        // The joined run is no file's: unsaved until it is written, also
        // when the run was read from a file.
        run.DataSaved = false;
        if (env_.Modes.RotaryMode) env_.Units.AngleUnit = angleUnit;
        // Only a file that was taken enters the recent list.
        if (env_.AddRecentFile) env_.AddRecentFile(RecentList(env_.Modes.RotaryMode), fileName);
        return true;
    }

    env_.Modes.Positioning3D = file3D;
    if (env_.Modes.RotaryMode) env_.Units.AngleUnit = angleUnit;
    // The file is of the page's kind (a file of the other is refused
    // above): the held run becomes one of that kind, with the file's header.
    if (fileHeader && env_.ApplyHeader) {
        env_.ApplyHeader(*fileHeader);
    } else {
        env_.Modes.ReadFile(env_.Modes.KindInForce());
        if (fileHeader) {
            const std::string variant = env_.CurrentHeader.Wariant;
            env_.CurrentHeader = *fileHeader;
            env_.CurrentHeader.Wariant = variant;
        }
    }
    // Whatever the one-way setting, the file is evaluated by what it holds
    // (ClearResults forgets how this session measured).
    run.ClearResults();
    run.CurrentCycles = std::move(read);
    // The targets are the complete cycle's points, held once until either changes.
    run.TargetPoints.Share(LongestCycle(run.CurrentCycles).Punkt);
    run.ExtraTargetAppended = false;
    run.DataSaved = true;
    run.NoteHeaderCurrent();
    if (env_.SetStartPoint) env_.SetStartPoint(std::as_const(run.TargetPoints)[0].Dystans);
    if (env_.AddRecentFile) env_.AddRecentFile(RecentList(env_.Modes.RotaryMode), fileName);
    return true;
}

}  // namespace qmx
