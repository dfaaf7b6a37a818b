/*
 * Carries a three-axis measurement from button clicks to files and back. The axes, the chosen axis
 * and the saved flag live in ctx_.Run; handlers change them and then call ShowMPSPage, which
 * redraws whatever is held. Writing puts the list and three axis files into one replacement set
 * and commits it at the end; reading fills scratch axes and moves them in only after the set has
 * passed its checks. Both then mark the data saved, which QuerySaveMPS looks at before the page is
 * left. The chart helpers turn clicks, drags and point labels into axis numbers, view settings and
 * indexes.
 */
#include "modes/run/mps/mps_page.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <utility>

#include "core/ansi_text_file.h"
#include "core/language.h"
#include "core/main_pages.h"
#include "core/main_state.h"
#include "core/units.h"
#include "modes/run/common/head_start.h"
#include "modes/run/common/page_family.h"
#include "platform/rtl/streams.h"

namespace qmx {

namespace fs = std::filesystem;

// ---- files ----------------------------------------------------------------------------

std::vector<std::string> MPSAxisFileNames(const std::string& listFileName) {
    const fs::path list(listFileName);
    // Only the last extension goes: "/data/a.b.lst" gives "/data/a.b_os1.dt2". The order of the
    // suffixes is the axis order on which writing and reading rely.
    const fs::path stem = list.parent_path() / list.stem();
    std::vector<std::string> names;
    for (const char* suffix : {"_os1.dt2", "_os2.dt2", "_os3.dt2"}) names.push_back(stem.string() + suffix);
    return names;
}

std::string ResolveMPSAxisFile(const std::string& listed, const std::string& listFileName, bool* elsewhere) {
    if (elsewhere) *elsewhere = false;
    std::error_code ec;
    // The listed names are full ones (earlier versions' with drive letters
    // and backslashes): a copied set still names the files of the folder it
    // came from, which a later save may have replaced with another
    // measurement.
    const size_t cut = listed.find_last_of("\\/");
    // Both separators are looked for whatever the platform, since a listed name may come from
    // another one. "C:\old\p_os2.dt2", listed in "/new/p.lst", is first sought as
    // "/new/p_os2.dt2".
    const std::string part = cut == std::string::npos ? listed : listed.substr(cut + 1);
    if (!part.empty()) {
        const fs::path local = fs::path(listFileName).parent_path() / part;
        if (fs::is_regular_file(local, ec)) return local.string();
    }
    // The error-code form makes an unreachable path count as absent instead of throwing. The
    // caller's flag turns true only past this line, so an empty result always comes with false.
    if (listed.empty() || !fs::is_regular_file(listed, ec)) return {};
    if (elsewhere) *elsewhere = true;
    return listed;
}

namespace {

// Works in place on Xa and Xr of each cycle's Punkt; positions are not converted. The function
// passed in sets the direction: MmToUm for writing, UmToMm for reading.
void ScaleFirstLists(TCykl& cycles, double (*convert)(double)) {
    for (int c = 0; c < cycles.Count(); ++c)
        for (TPunktItem& p : cycles[c].Punkt) {
            p.Xa = convert(p.Xa);
            p.Xr = convert(p.Xr);
        }
}

}  // namespace

bool MPSZapisDanych(const TCykl& cycles, const std::string& fileName, TMeasurementFileContext& ctx) {
    try {
        // The scaling overwrites its input, so it runs on a copy and the axis held in memory stays
        // in millimetres.
        TCykl copy;
        copy.Assign(cycles);
        ScaleFirstLists(copy, MmToUm);
        ctx.CurrentHeader.Wariant = "1";
        // An axis file always holds the two side lists (the layout follows
        // the three-axis flag, which the variant "1" states).
        const bool threeAxis = ctx.Positioning3D;
        ctx.Positioning3D = true;
        const bool ok = ZapiszCykle(copy, fileName, {}, ctx);
        ctx.Positioning3D = threeAxis;
        return ok;
    } catch (const std::exception&) {
        return false;
    }
}

bool MPSOdczytDanych(TCykl& cycles, const std::string& fileName, TMeasurementFileContext& ctx) {
    try {
        // Cleared first, so that a flag left by the axis file read before does not carry over into
        // this one.
        ctx.Positioning3D = false;
        // The caller's cycles are assigned only after both reading and scaling have succeeded; an
        // early return or an exception leaves them alone.
        TCykl read;
        std::string trailer;
        if (!WczytajCykle(read, fileName, true, trailer, ctx, NoTrailer)) return false;
        ScaleFirstLists(read, UmToMm);
        cycles.Assign(read);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// ---- the axis-selection chart ----------------------------------------------------------

int PointToLineDistance(int px, int py, int lx, int ly) {
    // Besides the vertical line, this catches the direction (0, 0), for which the division below
    // would be by zero.
    if (lx == 0) return std::abs(px);
    // The cross product divided by the direction's length. Point (70, 30) against (70, -25) gives
    // 3850 / 74.33 = 51.8, returned as 51. Converting to double before multiplying keeps large
    // coordinates from overflowing int.
    const double d = std::fabs(static_cast<double>(ly) * px - static_cast<double>(lx) * py) /
        std::sqrt(static_cast<double>(lx) * lx + static_cast<double>(ly) * ly);
    return static_cast<int>(d);
}

int MPSAxisAtChartValue(double x, double y) {
    // Shifts the click so that the arrows' common origin becomes (0, 0). A click at (25649, 60)
    // becomes (70, 30), with distances 51, 0 and 70, which selects axis 2. The distances are to
    // whole lines, so a click on an arrow's extension behind the origin counts for that arrow too.
    const int px = static_cast<int>(std::trunc(x)) - 25579, py = static_cast<int>(std::trunc(y)) - 30;
    const int d1 = PointToLineDistance(px, py, 70, -25);
    const int d2 = PointToLineDistance(px, py, 70, 30);
    const int d3 = PointToLineDistance(px, py, 0, 90);
    // Truncated distances tie easily, and at the origin all three are 0; the <= comparisons settle
    // that for the lower axis.
    if (d1 <= d2 && d1 <= d3) return 1;
    return d2 <= d3 ? 2 : 3;
}

// ---- the 3D chart's mouse --------------------------------------------------------------

void TMPSChartMouse::MouseMove(TMPSDragButton button, int x, int y, int chartWidth, int chartHeight) {
    // Leaves before the position is stored: moves without a button change neither the view nor the
    // starting point set by MouseDown.
    if (button == TMPSDragButton::None) return;
    TMPSView3D& v = View;
    switch (button) {
        case TMPSDragButton::Left:
            // Half a degree per pixel: 15 pixels to the right take 300 to 307. Elevation subtracts
            // the other way round because y grows downwards, so dragging up raises it.
            v.Rotation = std::clamp(v.Rotation + (x - x_) / 2, 270, 360);
            v.Elevation = std::clamp(v.Elevation + (y_ - y) / 2, 270, 360);
            break;
        case TMPSDragButton::Right: v.Zoom = std::clamp(v.Zoom + (y_ - y) / 2, 50, 150); break;
        case TMPSDragButton::Middle:
            // The limits follow the chart's present size: a width of 400 allows -1200 to 1200.
            // After the chart shrinks, the next middle drag pulls an offset outside the new range
            // back in.
            v.HorizOffset = std::clamp(v.HorizOffset + (x - x_) / 2, -3 * chartWidth, 3 * chartWidth);
            v.VertOffset = std::clamp(v.VertOffset + (y - y_) / 2, -3 * chartHeight, 3 * chartHeight);
            break;
        case TMPSDragButton::None: break;
    }
    // Each move adds only the step since the last one; without this the whole distance from the
    // press would be added again every time.
    x_ = x, y_ = y;
}

bool ParseMPSPointLabel(std::string_view label, int& i, int& j, int& k) {
    // Parsed into a local array, so i, j and k keep their values unless the whole label fits.
    int v[3] = {0, 0, 0};
    const char* p = label.data();
    const char* end = label.data() + label.size();
    for (int n = 0; n < 3; ++n) {
        // from_chars skips no blanks and reports numbers too large for int, so "1, 2,3" is refused
        // at the blank. "1,2" fails for want of the second comma.
        auto [next, ec] = std::from_chars(p, end, v[n]);
        if (ec != std::errc()) return false;
        p = next;
        if (n < 2) {
            if (p == end || *p != ',') return false;
            ++p;
        }
    }
    // Anything after the third number, as in "1,2,3x", makes it some other label.
    if (p != end) return false;
    i = v[0], j = v[1], k = v[2];
    return true;
}

// ---- the page -------------------------------------------------------------------------

int TMPSPage::Page() const { return pgMPS; }

void TMPSPage::ModeButtonClick(TModeButton button) {
    // The MPS button starts a new, empty measurement; other buttons show the page with the axes
    // still held.
    if (button == TModeButton::MPS) MPSBitBtnClick();
    else ShowMPSPage(true);
}

void TMPSPage::MPSBitBtnClick() {
    ctx_.State.Modes.MPSMode = true;
    // The axes, the running flag and the file name are reset before ShowMPSPage, which takes its
    // caption, print buttons and drawing from them.
    ctx_.Run.ClearMPSAxis(-1);
    ctx_.State.Modes.Run.Set(false);
    if (ctx_.ClearFileName) ctx_.ClearFileName();
    ShowMPSPage(true);
}

// With init the charts are set up afresh and axis 1 is chosen. Without it, as after a stored run
// or an opened set, the operator's choice of axis stays.
void TMPSPage::ShowMPSPage(bool init) {
    // 1.
    view_.ShowPage();
    const std::string file = ctx_.FileName ? ctx_.FileName() : std::string();
    const std::string shown = file.empty() ? "untitled" : fs::path(file).filename().string();
    view_.SetCaption(view_.Text(ctx_.ZnrHead && ctx_.ZnrHead() ? "CapKalvimorZNR" : "CapKalvimor") + " - " +
                     view_.Text("CapMPS") + " - " + shown);
    // 2.-3.
    view_.SetPrintEnabled(!ctx_.State.Modes.Run.Running() && ctx_.Run.MPSHasData(-1));
    if (ctx_.DeviceStateZero) ctx_.DeviceStateZero();
    // 4.
    if (init) {
        // ResetCharts adds the arrows that ShowMPSAxis then colours, so the order matters.
        view_.ResetCharts();
        ShowMPSAxis(1);
    }
    // 5.-6.
    view_.ProcessMessages();
    view_.ApplyUnitsAndPrecision();
    view_.ResetHoverDepth();
    // 7.
    // A result shown is that of the axes held: an axis measured again, or
    // emptied, takes the old one away.
    if (ctx_.Run.AxesWithData() == 3) view_.DrawSurfaces();
    else view_.ClearResult();
    // 8.
    view_.UpdateMenus();
    view_.UpdateStatusInfo();
}

void TMPSPage::ShowMPSAxis(int n) {
    // Axes are numbered 1 to 3 here and in the view but 0 to 2 in Run; other numbers leave the
    // choice as it is.
    if (n < 1 || n > 3) return;
    ctx_.Run.MPSAxis = n - 1;
    view_.ShowAxisChoice(n);
}

void TMPSPage::MPSPomiarButtonClick() {
    // Asked before the axis is offered for measuring again: an axis that
    // cannot be measured keeps its values.
    const std::string_view refused = RunRefusalKey(ctx_.LinkCondition ? ctx_.LinkCondition() : TLinkCondition::Up);
    // An empty key means the run may start; otherwise the key names the text that tells the
    // operator why not.
    if (!refused.empty()) {
        view_.MessageBox(view_.Text(refused), view_.Text("ErrInfo"), TMsgButtons::OK, TMsgIcon::Error);
        return;
    }
    // The question is skipped for an axis without data. Once past it the old values are emptied
    // before the readout opens, and nothing here brings them back.
    if (ctx_.Run.MPSHasData(ctx_.Run.MPSAxis) && !ConfirmAxisOverwrite()) return;
    ctx_.Run.ClearMPSAxis(ctx_.Run.MPSAxis);
    if (ctx_.ReadoutButtonClick) ctx_.ReadoutButtonClick();
}

bool TMPSPage::ConfirmAxisOverwrite() {
    // Any answer other than Yes, such as closing the box, counts as a refusal.
    return view_.MessageBox(view_.Text("InfoPomNadpisz"), view_.Text("ErrUwag"), TMsgButtons::YesNo,
                            TMsgIcon::Warning) == mrYes;
}

void TMPSPage::StorePositioningRun(const TCykl& cycles) {
    // The run must be stored before the page is shown, since the drawing depends on how many axes
    // then hold data.
    ctx_.Run.StoreRun(cycles);
    ShowMPSPage(false);
}

// True lets the caller go on. One or two axes cannot be written as a set, so the operator is asked
// only whether to leave them; with none or all three, QuerySaveRun decides, and ctx_.Save serves
// as its save step.
bool TMPSPage::QuerySaveMPS() {
    const int n = ctx_.Run.AxesWithData();
    if (n == 1 || n == 2)
        return view_.MessageBox(view_.Text("InfoAplTrakPom"), view_.Text("ErrUwag"), TMsgButtons::YesNo,
                                TMsgIcon::Warning) == mrYes;
    return QuerySaveRun(
        n == 3, ctx_.Run.DataSaved,
        [this] {
            return view_.MessageBox(view_.Text("InfoPomNieZap"), view_.Text("ErrUwag"), TMsgButtons::YesNoCancel,
                                    TMsgIcon::Question);
        },
        ctx_.Save);
}

void TMPSPage::MPSMenuButtonClick() {
    if (!QuerySaveMPS()) return;
    ctx_.State.Modes.MPSMode = false;
    view_.ShowMainMenu();
}

// A set has no text form and, in reading, no adding to axes already held; both requests return
// false without a message.
bool TMPSPage::WriteFile(const std::string& fileName, bool asText) { return asText ? false : WriteMPSFiles(fileName); }

bool TMPSPage::ReadFile(const std::string& fileName, bool add) { return add ? false : ReadMPSFiles(fileName); }

std::vector<std::string> TMPSPage::FilesWritten(const std::string& fileName) const {
    std::vector<std::string> files{fileName};
    // Uses the same naming function as WriteMPSFiles, so the names reported match those written.
    for (std::string& axis : MPSAxisFileNames(fileName)) files.push_back(std::move(axis));
    return files;
}

bool TMPSPage::WriteMPSFiles(const std::string& listFileName) {
    const std::vector<std::string> names = MPSAxisFileNames(listFileName);
    std::string list;
    for (const std::string& n : names) list += n + "\r\n";
    // The four files are one measurement: each is written whole beside the
    // file it replaces, and only then are they all put in place, so a
    // failure anywhere leaves the old set as it was.
    bool ok = false;
    try {
        TFileSetReplacement set;
        ok = SaveBytesAtomically(set.Add(listFileName), list);
        // The first failed write ends the loop through ok, and Commit is then not reached.
        for (int a = 0; ok && a < 3; ++a)
            ok = MPSZapisDanych(Axis(a), set.Add(names[static_cast<size_t>(a)]), ctx_.Files);
        // An exception from Commit is caught below and reported like a failed write. The recent
        // list and the saved flag change only after this has gone through.
        if (ok) set.Commit();
    } catch (const std::exception&) {
        ok = false;
    }
    if (!ok) {
        view_.MessageBox(view_.Text("ErrBladZapPlikDane"), view_.Text("ErrInfo"), TMsgButtons::OK, TMsgIcon::Error);
        return false;
    }
    if (ctx_.AddRecentFile) ctx_.AddRecentFile(TRecentList::MPS, listFileName);
    ctx_.Run.DataSaved = true;
    view_.UpdateMenus();
    return true;
}

bool TMPSPage::ReadMPSFiles(const std::string& listFileName) {
    std::vector<std::string> listed;
    {
        // Binary mode leaves line ends untranslated, so the '\r' is stripped by hand and lists
        // ending in "\r\n" or "\n" read alike. A list that does not open yields no lines and fails
        // the count of three below.
        std::ifstream list(listFileName, std::ios::binary);
        std::string line;
        while (listed.size() < 3 && std::getline(list, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            listed.push_back(line);
        }
    }
    // The three files are read whole into scratch state: the axes, the
    // three-axis flag and the header change only once all three have read.
    std::array<TCykl, 3> axes;
    TNaglowekPliku scratchHeader = ctx_.Files.CurrentHeader;
    bool threeAxis = ctx_.Files.Positioning3D;
    int angleUnit = ctx_.Files.AngleUnit;
    std::optional<TNaglowekPliku> fileHeader;
    // Bound to the scratch header and flags, with an ApplyHeader that only remembers the header,
    // so reading an axis file does not touch the program's own.
    TMeasurementFileContext files{scratchHeader,
                                  threeAxis,
                                  angleUnit,
                                  ctx_.Files.ProgramMode,
                                  ctx_.Files.RotaryMode,
                                  [&fileHeader](const TNaglowekPliku& h) { fileHeader = h; },
                                  ctx_.Files.Progress,
                                  ctx_.Files.CodePage,
                                  {}};
    bool ok = listed.size() == 3;
    std::array<std::string, 3> names;
    std::array<std::optional<TNaglowekPliku>, 3> headers;
    std::string readElsewhere;
    for (int a = 0; ok && a < 3; ++a) {
        const size_t i = static_cast<size_t>(a);
        bool elsewhere = false;
        names[i] = ResolveMPSAxisFile(listed[i], listFileName, &elsewhere);
        if (elsewhere) readElsewhere += "\n" + names[i];
        // Without this a file that applies no header would be credited with that of the axis
        // before it.
        fileHeader.reset();
        ok = !names[i].empty() && MPSOdczytDanych(axes[i], names[i], files);
        headers[i] = fileHeader;
    }
    if (!ok) {
        view_.MessageBox(view_.Text("ErrBladOdczPlikDane"), view_.Text("ErrInfo"), TMsgButtons::OK, TMsgIcon::Error);
        return false;
    }
    // One save writes the three axes under one header (machine, date and
    // surroundings of the measurement): an axis file with another header, or
    // one file listed twice, is not of this set, and a volume drawn from
    // axes of different measurements shows no real machine.
    for (size_t a = 1; a < 3; ++a) {
        std::error_code ec;
        // Compares the files themselves, not the spelling of their names, so two paths to one file
        // are caught. Axis 2 is checked against 1, then axis 3 against 1 and 2, which covers all
        // pairs.
        const bool same = fs::equivalent(names[a], names[0], ec) || (a == 2 && fs::equivalent(names[2], names[1], ec));
        // The headers are optional values: two files without one count as equal, while one with
        // and one without do not.
        if (same || headers[a] != headers[0]) {
            view_.MessageBox(FillLanguagePattern(view_.Text("ErrMPSZestaw"), {names[a], names[0]}),
                             view_.Text("ErrInfo"), TMsgButtons::OK, TMsgIcon::Error);
            return false;
        }
    }
    ctx_.Files.Positioning3D = threeAxis;
    // This is the third file's header, and the check above has shown it equal to the other two.
    if (fileHeader && ctx_.Files.ApplyHeader) ctx_.Files.ApplyHeader(*fileHeader);
    for (int a = 0; a < 3; ++a) {
        Axis(a) = std::move(axes[static_cast<size_t>(a)]);
        if (ctx_.SetPositioningType) ctx_.SetPositioningType(threeAxis);
        // An axis without cycles has no first list to take targets from. The calls run in axis
        // order, so the last axis with cycles is the last to hand over its targets.
        if (ctx_.SetTargets && Axis(a).Count() > 0) ctx_.SetTargets(Axis(a)[0].Punkt);
    }
    // What is held now matches files on disk, so leaving the page need not ask about saving.
    ctx_.Run.DataSaved = true;
    if (ctx_.AddRecentFile) ctx_.AddRecentFile(TRecentList::MPS, listFileName);
    ShowMPSPage(false);
    // The set shown is not wholly the files beside its list.
    if (!readElsewhere.empty())
        view_.MessageBox(FillLanguagePattern(view_.Text("InfoMPSOsSpoza"), {readElsewhere}), view_.Text("ErrInfo"),
                         TMsgButtons::OK, TMsgIcon::Information);
    return true;
}

void TMPSPage::ReportOutput(TReportOutput output) {
    // Without a PrintChart callback the request does nothing.
    if (ctx_.PrintChart) ctx_.PrintChart(output);
}

}  // namespace qmx
