// What the main window asks of the measurement pages as a whole: the face
// of a page (core/measurement_mode.h), which enters it, reads and writes its
// files, asks its save question, prints its report and takes the keys the
// window forwards, and the main menu's mode buttons. What each page is and
// holds is a row of the page table (core/page_table.h). Everything runs on
// the window thread; readers, writers, previews and prints report their own
// failures and never throw.
#pragma once

#include <array>
#include <string_view>

#include "core/startup_sequence.h"

namespace qmx {

class IMeasurementMode;
// The mode buttons of the main-menu page: the first row and the carousel's
// strip, in that order.
enum class TModeButton {
    Readout,
    Positioning,
    Straightness,
    Rotary,
    Velocity,  // the first of the strip
    FFT,
    Dynamic,
    FlatnessMap,
    Parallelism,
    Squareness,
    PitchYaw,
    MPS,
    Circularity,  // "Kołowość": the FFT page measuring circularity
};
inline constexpr int kModeButtonCount = 13;
// The buttons' component names, by TModeButton.
inline constexpr std::array<std::string_view, kModeButtonCount> kModeButtonNames = {
    "MenuLinioweBitBtn",   "MenuPozycjonowanieBitBtn", "MenuProstoliniowoscBitBtn",
    "RotaryBitBtn",        "MenuPredkoscBitBtn",       "MenuFFTBitBtn",
    "DynamicBitBtn",       "MenuMapaPlaskosciBitBtn",  "RownolegloscBitBtn",
    "ProstopadloscBitBtn", "MenuPitchBitBtn",          "MPSBitBtn",
    "CyrkulacjaBitBtn"};
// The button's component name ("MenuFFTBitBtn").
const char* ModeButtonName(TModeButton button);
// The page a mode button leads to.
int ModeButtonPage(TModeButton button);

// Print or preview: what the File menu's Print and Print preview items ask
// a page for.
enum class TReportOutput { Preview, Print };

class IModeOperations {
public:
    virtual ~IModeOperations() = default;

    // The face in force of a page of the notebook (outside it: one that
    // takes nothing).
    virtual IMeasurementMode& Face(int page) const = 0;
    // A mode button of the main-menu page: set the mode up, clear its data,
    // forget the file name and enter the page.
    virtual void ModeButtonClick(TModeButton button) = 0;

    // The mode's question whether to save its data, asked by the page that
    // holds the mode's run; false: the operator cancelled.
    bool QuerySave(TCloseQuery mode) const;
    // The face of the page that holds the run a page shows, which says
    // whether it holds data and asks its save question: a view's (report,
    // table, 3D view) is its measuring page's, a flatness-family line's the
    // flatness page's, any other page's its own.
    IMeasurementMode& RunFace(int page, bool flatnessLineMode, int flatnessPageMode) const;
    // Some measuring page holds data (a run measured or read, saved or not).
    bool RunHeld() const;
    // The report of a page, previewed or printed (pages without a report
    // take nothing).
    void ReportOutput(int page, TReportOutput output) const;
};

}  // namespace qmx
