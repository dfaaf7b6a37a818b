// What the main window asks of the measurement pages as a whole: the face
// of a page (core/measurement_mode.h), which enters it, reads and writes its
// files, asks its save question, prints its report and takes the keys the
// window forwards, and the main menu's mode buttons. What each page is and
// holds is a row of the page table (core/page_table.h). A recording
// stand-in below answers for a page without a face of its own and writes
// each call down. Everything runs on the window thread; readers, writers,
// previews and prints report their own failures and never throw.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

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
    // The report of a page, previewed or printed (pages without a report
    // take nothing).
    void ReportOutput(int page, TReportOutput output) const;
};

class TRecordingMode;

// The stand-in until a page has its own face: every call is written down
// in the words of the page's earlier entry points ("ShowFFTPage",
// "ReadVelocityFile /d/a.dt3", "ModeButtonClick MPSBitBtn"), page entries
// and mode buttons show their page through ShowPage, the questions and
// readers answer what the fields say. The stand-in faces call the named
// recorders below, which a test may override.
class TRecordingModeOperations : public IModeOperations {
public:
    TRecordingModeOperations();
    ~TRecordingModeOperations() override;

    std::vector<std::string> Calls;
    // Shows a page of the main notebook (the window's SetProgramMode).
    std::function<void(int page)> ShowPage;
    // Hears every call as it is written down (the application logs them).
    std::function<void(const std::string& call)> OnCall;
    // Hears a mode button before its page shows (the window sets the mode
    // up as the page's own button will).
    std::function<void(TModeButton button)> OnModeButton;
    // Answers the readers in place of ReadResult, with the file's name (the
    // window tells the operator that the page cannot show a file yet).
    std::function<bool(const std::string& fileName)> OnRead;
    bool QuerySaveResult = true;
    bool ReadResult = true;
    bool WriteResult = true;

    IMeasurementMode& Face(int page) const override;
    void ModeButtonClick(TModeButton button) override;

    // ---- the recorders the stand-in faces call ----
    virtual void ShowReadoutPage();
    virtual void ShowPositioningPage(bool startHead);
    virtual void ShowPositioningReportPage(bool evaluate);
    virtual void ShowPositioningTablePage();
    virtual void ShowVelocityPage();
    virtual void ShowStraightnessPage();
    virtual void ShowStraightness3DPage();
    virtual void ShowStraightnessTablePage();
    virtual void ShowFlatnessPage(bool enter);
    virtual void ShowFFTPage();
    virtual void ShowMPSPage(bool enter);
    virtual void ShowDynamicPage();
    virtual void PrepareStraightnessRun();
    virtual bool RecordQuerySave(TCloseQuery mode);
    virtual bool ReadPositioningFile(const std::string& fileName, bool add);
    virtual bool ReadVelocityFile(const std::string& fileName);
    virtual bool ReadStraightnessFile(const std::string& fileName);
    virtual bool ReadFlatnessFile(const std::string& fileName);
    virtual bool ReadFFTFile(const std::string& fileName);
    virtual bool ReadDynamicFile(const std::string& fileName);
    virtual bool ReadMPSFiles(const std::string& fileName);
    virtual bool WritePositioningFile(const std::string& fileName, bool asText);
    virtual bool WriteVelocityFile(const std::string& fileName, bool asText);
    virtual bool WriteStraightnessFile(const std::string& fileName, bool asText);
    virtual bool WriteFlatnessFile(const std::string& fileName, bool asText);
    virtual bool WriteFFTFile(const std::string& fileName, bool asText);
    virtual bool WriteDynamicFile(const std::string& fileName, bool asText);
    virtual bool WriteMPSFiles(const std::string& fileName, bool asText);
    virtual void RecordReportOutput(int page, TReportOutput output);
    virtual void AcceptCurrentPoint();
    virtual void PozycjonowaniePomiarZaliczenieButtonClick();
    virtual void ProstoliniowoscPomiarZaliczenieButtonClick();
    virtual void PozycjonowaniePomiarStartButtonClick();
    virtual void ProstoliniowoscPomiarStartButtonClick();
    virtual void LinioweZerowanieButtonClick();
    virtual void PozycjonowaniePomiarZerowanieButtonClick();
    virtual void ProstoliniowoscPomiarZerowanieButtonClick();
    virtual void ShowPunktyForm();
    virtual void EvaluateAgainstStandards();
    virtual void LayoutPositioningGrids();
    virtual void LayoutPositioningReportGrids();
    virtual void LayoutVelocityGrid();
    virtual void LayoutStraightnessGrid();

private:
    void Record(std::string call);
    void Enter(std::string call, int page);
    bool Read(std::string call, const std::string& fileName);
    bool Write(std::string call, const std::string& fileName, bool asText);
    std::vector<std::unique_ptr<TRecordingMode>> faces_;
};

}  // namespace qmx
