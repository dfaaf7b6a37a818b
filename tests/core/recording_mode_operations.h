// The mode operations' recording double: a face for every page that writes
// each call down in the words of the page's earlier entry points
// ("ShowFFTPage", "ReadVelocityFile /d/a.dt3", "ModeButtonClick MPSBitBtn").
// Tests put it in where a page has no face of its own.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/measurement_mode.h"
#include "core/mode_operations.h"

namespace qmx {

class TRecordingMode;

// Page entries and mode buttons show their page through ShowPage, the
// questions and readers answer what the fields say. The faces call the
// named recorders below, which a test may override.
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
    // Whether a page's face holds data (unset: none does).
    std::function<bool(int page)> HasData;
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
    virtual void AcceptCurrentPoint(int page);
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
    // "RunEdited <page>": the page's run was edited outside it.
    virtual void RunEdited(int page);

private:
    void Record(std::string call);
    void Enter(std::string call, int page);
    bool Read(std::string call, const std::string& fileName);
    bool Write(std::string call, const std::string& fileName, bool asText);
    std::vector<std::unique_ptr<TRecordingMode>> faces_;
};

}  // namespace qmx
