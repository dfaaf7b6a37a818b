// What the main window asks of the measurement pages: entering a page, the
// main menu's mode buttons, the questions whether to save, the file readers
// and writers, previews and prints, the keys the window forwards and the
// grids' layout. The pages implement it; until a page exists its calls go to
// the recording stand-in below, which shows the page and writes the call
// down. Everything runs on the window thread; readers, writers, previews and
// prints report their own failures and never throw.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/startup_sequence.h"

namespace qmx {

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

    // ---- entering the pages ----
    virtual void ShowReadoutPage() = 0;
    virtual void ShowPositioningPage(bool startHead) = 0;
    virtual void ShowPositioningReportPage(bool evaluate) = 0;
    virtual void ShowPositioningTablePage() = 0;
    virtual void ShowVelocityPage() = 0;
    virtual void ShowStraightnessPage() = 0;
    virtual void ShowStraightness3DPage() = 0;
    virtual void ShowStraightnessTablePage() = 0;
    virtual void ShowFlatnessPage(bool enter) = 0;
    virtual void ShowFFTPage() = 0;
    virtual void ShowMPSPage(bool enter) = 0;
    virtual void ShowDynamicPage() = 0;
    virtual void PrepareStraightnessRun() = 0;
    // A mode button of the main-menu page: set the mode up, clear its data,
    // forget the file name and enter the page.
    virtual void ModeButtonClick(TModeButton button) = 0;

    // ---- saving, reading and writing ----
    // The mode's question whether to save its data; false: the operator
    // cancelled.
    virtual bool QuerySave(TCloseQuery mode) = 0;
    // Readers: true when the file was read (a failure is shown by them).
    virtual bool ReadPositioningFile(const std::string& fileName, bool add) = 0;
    virtual bool ReadVelocityFile(const std::string& fileName) = 0;
    virtual bool ReadStraightnessFile(const std::string& fileName) = 0;
    virtual bool ReadFlatnessFile(const std::string& fileName) = 0;
    virtual bool ReadFFTFile(const std::string& fileName) = 0;
    virtual bool ReadDynamicFile(const std::string& fileName) = 0;
    virtual bool ReadMPSFiles(const std::string& fileName) = 0;
    // Writers: without asText the measurement file, with it the text table
    // (to the name the save dialog holds).
    virtual bool WritePositioningFile(const std::string& fileName, bool asText) = 0;
    virtual bool WriteVelocityFile(const std::string& fileName, bool asText) = 0;
    virtual bool WriteStraightnessFile(const std::string& fileName, bool asText) = 0;
    virtual bool WriteFlatnessFile(const std::string& fileName, bool asText) = 0;
    virtual bool WriteFFTFile(const std::string& fileName, bool asText) = 0;
    virtual bool WriteDynamicFile(const std::string& fileName, bool asText) = 0;
    virtual bool WriteMPSFiles(const std::string& fileName, bool asText) = 0;
    // The report of a page, previewed or printed (the page's own preview
    // and print buttons do the same).
    virtual void ReportOutput(int page, TReportOutput output) = 0;

    // ---- keys the window forwards ----
    virtual void AcceptCurrentPoint() = 0;
    virtual void PozycjonowaniePomiarZaliczenieButtonClick() = 0;
    virtual void ProstoliniowoscPomiarZaliczenieButtonClick() = 0;
    virtual void PozycjonowaniePomiarStartButtonClick() = 0;
    virtual void ProstoliniowoscPomiarStartButtonClick() = 0;
    virtual void LinioweZerowanieButtonClick() = 0;
    virtual void PozycjonowaniePomiarZerowanieButtonClick() = 0;
    virtual void ProstoliniowoscPomiarZerowanieButtonClick() = 0;

    // ---- commands of the menus that belong to a page ----
    // The target-point dialog.
    virtual void ShowPunktyForm() = 0;
    // The report's results lists evaluated again with their standards (after
    // the permissible errors changed).
    virtual void EvaluateAgainstStandards() = 0;

    // ---- layout ----
    virtual void LayoutPositioningGrids() = 0;
    virtual void LayoutPositioningReportGrids() = 0;
    virtual void LayoutVelocityGrid() = 0;
    virtual void LayoutStraightnessGrid() = 0;
};

// The stand-in until the pages are built: every call is written down
// ("ShowFFTPage", "ReadVelocityFile /d/a.dt3", "ModeButtonClick MPSBitBtn"),
// page entries and mode buttons show their page through ShowPage, the
// questions and readers answer what the fields say.
class TRecordingModeOperations : public IModeOperations {
public:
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

    void ShowReadoutPage() override;
    void ShowPositioningPage(bool startHead) override;
    void ShowPositioningReportPage(bool evaluate) override;
    void ShowPositioningTablePage() override;
    void ShowVelocityPage() override;
    void ShowStraightnessPage() override;
    void ShowStraightness3DPage() override;
    void ShowStraightnessTablePage() override;
    void ShowFlatnessPage(bool enter) override;
    void ShowFFTPage() override;
    void ShowMPSPage(bool enter) override;
    void ShowDynamicPage() override;
    void PrepareStraightnessRun() override;
    void ModeButtonClick(TModeButton button) override;
    bool QuerySave(TCloseQuery mode) override;
    bool ReadPositioningFile(const std::string& fileName, bool add) override;
    bool ReadVelocityFile(const std::string& fileName) override;
    bool ReadStraightnessFile(const std::string& fileName) override;
    bool ReadFlatnessFile(const std::string& fileName) override;
    bool ReadFFTFile(const std::string& fileName) override;
    bool ReadDynamicFile(const std::string& fileName) override;
    bool ReadMPSFiles(const std::string& fileName) override;
    bool WritePositioningFile(const std::string& fileName, bool asText) override;
    bool WriteVelocityFile(const std::string& fileName, bool asText) override;
    bool WriteStraightnessFile(const std::string& fileName, bool asText) override;
    bool WriteFlatnessFile(const std::string& fileName, bool asText) override;
    bool WriteFFTFile(const std::string& fileName, bool asText) override;
    bool WriteDynamicFile(const std::string& fileName, bool asText) override;
    bool WriteMPSFiles(const std::string& fileName, bool asText) override;
    void ReportOutput(int page, TReportOutput output) override;
    void AcceptCurrentPoint() override;
    void PozycjonowaniePomiarZaliczenieButtonClick() override;
    void ProstoliniowoscPomiarZaliczenieButtonClick() override;
    void PozycjonowaniePomiarStartButtonClick() override;
    void ProstoliniowoscPomiarStartButtonClick() override;
    void LinioweZerowanieButtonClick() override;
    void PozycjonowaniePomiarZerowanieButtonClick() override;
    void ProstoliniowoscPomiarZerowanieButtonClick() override;
    void ShowPunktyForm() override;
    void EvaluateAgainstStandards() override;
    void LayoutPositioningGrids() override;
    void LayoutPositioningReportGrids() override;
    void LayoutVelocityGrid() override;
    void LayoutStraightnessGrid() override;

private:
    void Record(std::string call);
    void Enter(std::string call, int page);
    bool Read(std::string call, const std::string& fileName);
    bool Write(std::string call, const std::string& fileName, bool asText);
};

}  // namespace qmx
