/*
 * Holds the table of measurement pages and answers questions about a page by searching it. A row
 * whose Page equals its Family is the measuring page; the other rows are views that repeat its
 * files and save question but list no buttons. Look-ups for a file kind pass from the page's row
 * through its variant to one entry of its file list. The functions at the end settle which run,
 * and which straightness method, applies when a straightness page measures a line for the flatness
 * page.
 */
#include "core/page_table.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace qmx {

namespace {

using B = TModeButton;
using Q = TCloseQuery;
using R = TRecentList;
using V = TFileVariant;
using E = TReentry;

// The file kinds, in the order of each page's variant.
constexpr std::array<TModeFileRow, 2> kPositioningFiles{{
    {"FilePozDane", "FilePoz", "dt2", 0, pgPositioning, B::Positioning, R::Positioning},
    {"FileRotaryDane", "FileRotary", "dt11", 7, pgPositioning, B::Rotary, R::Rotary},
}};
constexpr std::array<TModeFileRow, 1> kVelocityFiles{{
    {"FilePredDane", "FilePred", "dt3", 1, pgVelocity, B::Velocity, R::Velocity},
}};
constexpr std::array<TModeFileRow, 1> kStraightnessFiles{{
    {"FileProstDane", "FileProst", "dt4", 2, pgStraightness, B::Straightness, R::Straightness},
}};
// The flatness page mode is the index here: 1 picks dt8 and 2 picks dt6, so the order must not
// follow the extensions.
constexpr std::array<TModeFileRow, 3> kFlatnessFiles{{
    {"FileMapPlaskDane", "FileMapPlask", "dt5", 3, pgFlatness, B::FlatnessMap, R::Flatness},
    {"FileRownoleglDane", "FileRownolegl", "dt8", 3, pgFlatness, B::Parallelism, R::Parallelism},
    {"FileProstopadDane", "FileProstopad", "dt6", 3, pgFlatness, B::Squareness, R::Squareness},
}};
constexpr std::array<TModeFileRow, 1> kFFTFiles{{
    {"FileFFTDane", "FileFFT", "dt7", 5, pgFFT, B::FFT, R::FFT},
}};
constexpr std::array<TModeFileRow, 1> kMPSFiles{{
    {"FileMPSDane", "FileMPS", "dt9", 4, pgMPS, B::MPS, R::MPS},
}};
constexpr std::array<TModeFileRow, 1> kDynamicFiles{{
    {"FileDynamicDane", "FileDynamic", "dt10", 6, pgDynamic, B::Dynamic, R::Dynamic},
}};

// The page rows hold spans onto these arrays rather than copies, so the arrays must live as long
// as the table.
constexpr std::array<B, 1> kReadoutButtons{B::Readout};
// FamilyButton takes index 1 in rotary mode, so Rotary has to stay second.
constexpr std::array<B, 2> kPositioningButtons{B::Positioning, B::Rotary};
constexpr std::array<B, 1> kVelocityButtons{B::Velocity};
// FamilyButton picks the first entry here, so a straightness page gives Straightness and not
// PitchYaw.
constexpr std::array<B, 2> kStraightnessButtons{B::Straightness, B::PitchYaw};
constexpr std::array<B, 3> kFlatnessButtons{B::FlatnessMap, B::Parallelism, B::Squareness};
constexpr std::array<B, 2> kFFTButtons{B::FFT, B::Circularity};
constexpr std::array<B, 1> kMPSButtons{B::MPS};
constexpr std::array<B, 1> kDynamicButtons{B::Dynamic};

// clang-format off
const std::array<TPageRow, 12> kPageRows{{
    // page, family, buttons, save question, files, variant, exports, report, re-entry
    {pgReadout, pgReadout, kReadoutButtons, Q::None, {}, V::Single, false, false, E::Enter},
    {pgPositioning, pgPositioning, kPositioningButtons, Q::Positioning, kPositioningFiles, V::ByRotaryMode, true, false, E::ModeButton},
    {pgPositioningReport, pgPositioning, {}, Q::Positioning, kPositioningFiles, V::ByRotaryMode, true, true, E::EnterShown},
    {pgPositioningTable, pgPositioning, {}, Q::Positioning, kPositioningFiles, V::ByRotaryMode, true, true, E::Enter},
    {pgVelocity, pgVelocity, kVelocityButtons, Q::Velocity, kVelocityFiles, V::Single, true, true, E::ModeButton},
    {pgStraightness, pgStraightness, kStraightnessButtons, Q::Straightness, kStraightnessFiles, V::Single, true, true, E::FreshRun},
    {pgStraightness3D, pgStraightness, {}, Q::Straightness, kStraightnessFiles, V::Single, true, true, E::Enter},
    {pgStraightnessTable, pgStraightness, {}, Q::Straightness, kStraightnessFiles, V::Single, true, true, E::Enter},
    {pgFlatness, pgFlatness, kFlatnessButtons, Q::Flatness, kFlatnessFiles, V::ByFlatnessPageMode, true, true, E::Enter},
    {pgFFT, pgFFT, kFFTButtons, Q::FFT, kFFTFiles, V::Single, true, true, E::ModeButton},
    {pgMPS, pgMPS, kMPSButtons, Q::MPS, kMPSFiles, V::Single, false, true, E::Enter},
    {pgDynamic, pgDynamic, kDynamicButtons, Q::Dynamic, kDynamicFiles, V::Single, true, true, E::ModeButton},
}};
// clang-format on

std::optional<TModeFileRow> Variant(const TPageRow& row, size_t index) {
    // An index past the list, such as flatness page mode 3, gives no kind instead of reading
    // beyond the span.
    if (index >= row.Files.size()) return std::nullopt;
    return row.Files[index];
}

}  // namespace

// The rows are constant and static, so the span and the pointers from PageRow stay valid while the
// program runs.
std::span<const TPageRow> PageTable() { return kPageRows; }

const TPageRow* PageRow(int page) {
    for (const TPageRow& row : kPageRows)
        if (row.Page == page) return &row;
    return nullptr;
}

std::optional<TModeFileRow> FileRowForPage(int page, bool rotaryMode, int flatnessPageMode) {
    const TPageRow* row = PageRow(page);
    if (!row || row->Files.empty()) return std::nullopt;
    switch (row->Variant) {
        case V::Single: return Variant(*row, 0);
        case V::ByRotaryMode: return Variant(*row, rotaryMode ? 1 : 0);
        case V::ByFlatnessPageMode:
            // A negative mode is turned away before the cast would make it a huge index.
            if (flatnessPageMode < 0) return std::nullopt;
            return Variant(*row, static_cast<size_t>(flatnessPageMode));
    }
    return std::nullopt;
}

std::optional<TModeFileRow> ExportRowForPage(int page, int flatnessPageMode) {
    const TPageRow* row = PageRow(page);
    if (!row || !row->ExportsText) return std::nullopt;
    // Passing false fixes the positioning pages to index 0, dt2, even while a rotary run is shown.
    return FileRowForPage(page, /*rotaryMode=*/false, flatnessPageMode);
}

std::optional<TModeFileRow> FileRowOfExtension(std::string_view fileName) {
    const size_t slash = fileName.find_last_of('/');
    const size_t dot = fileName.find_last_of('.');
    // A dot before the last slash belongs to a folder: "/data.v1/run" has no extension. Only the
    // forward slash counts as a separator.
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return std::nullopt;
    std::string ext(fileName.substr(dot + 1));
    // The comparison below is exact, so "DT2" becomes "dt2", and the table's extensions must be in
    // lower case. The cast to unsigned char is needed because tolower is undefined for negative
    // values other than EOF.
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Searching the measuring pages is enough, as the views list the same kinds again.
    for (const TPageRow& row : kPageRows)
        if (row.Page == row.Family)
            for (const TModeFileRow& file : row.Files)
                if (file.Extension == ext) return file;
    return std::nullopt;
}

bool PageHasReport(int page) {
    const TPageRow* row = PageRow(page);
    return row && row->HasReport;
}

int SaveQuestionPage(TCloseQuery mode) {
    // Without this test None would match the readout row, which carries it too, and a page would
    // be asked for nothing.
    if (mode == Q::None) return -1;
    // The views carry the same question, so the family test makes Positioning give pgPositioning
    // whatever the order of the rows.
    for (const TPageRow& row : kPageRows)
        if (row.SaveQuery == mode && row.Page == row.Family) return row.Page;
    return -1;
}

std::optional<TModeButton> FamilyButton(int page, bool rotaryMode) {
    const TPageRow* row = PageRow(page);
    if (!row) return std::nullopt;
    // Only the family's row lists buttons, so a view such as the positioning table has to go
    // through it.
    const TPageRow* family = PageRow(row->Family);
    if (!family || family->Buttons.empty()) return std::nullopt;
    // Rotary mode matters to the positioning family alone. The flatness page gives FlatnessMap in
    // each of its modes.
    const size_t index = family->Variant == V::ByRotaryMode && rotaryMode ? 1 : 0;
    // The clamp keeps the index inside a shorter list; the empty list was excluded above, so the
    // subtraction cannot wrap.
    return family->Buttons[std::min(index, family->Buttons.size() - 1)];
}

int FlatnessRunShown(int page, bool flatnessLineMode, int flatnessPageMode) {
    // A mode outside 0 to 2 means no flatness run, whatever the page or line mode says.
    if (flatnessPageMode < 0 || flatnessPageMode > 2) return -1;
    if (page == pgFlatness) return flatnessPageMode;
    const TPageRow* row = PageRow(page);
    // The whole chain of tests is the condition: the straightness table in line mode with page
    // mode 2 gives 2, and without line mode -1.
    return row && row->Family == pgStraightness && flatnessLineMode ? flatnessPageMode : -1;
}

int RunPageOf(int page, bool flatnessLineMode, int flatnessPageMode) {
    // Mode 0 is a valid run, so the test is against zero and not for a nonzero value.
    return FlatnessRunShown(page, flatnessLineMode, flatnessPageMode) >= 0 ? pgFlatness : page;
}

int MeasuringPageOf(int page) {
    // Line mode plays no part: the 3D view gives pgStraightness even for a flatness line, where
    // RunPageOf gives pgFlatness.
    switch (page) {
        case pgPositioningReport:
        case pgPositioningTable: return pgPositioning;
        case pgStraightness3D:
        case pgStraightnessTable: return pgStraightness;
        default: return page;
    }
}

uint8_t StraightnessMethodOfRun(int flatnessRun, uint8_t chosen) {
    constexpr uint8_t kAngular = 0, kWollaston = 1, k3D = 2;
    // Run 0 turns a chosen 2 into 0. Runs 1 and 2 keep 1 and turn 0 into 2. Run -1 passes the
    // choice through unchecked.
    switch (flatnessRun) {
        case 0: return kAngular;
        case 1:
        case 2: return chosen == kWollaston ? kWollaston : k3D;
        default: return chosen;
    }
}

}  // namespace qmx
