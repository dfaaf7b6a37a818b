// The main window's faces of its pages, one per page of the notebook, and
// the window's mode operations over them: every entry, reader, writer, save
// question, report, key and layout goes to the face of its page. A page not
// built yet is a stand-in that writes each call down in the recording mode
// operations' words (and shows its page through them). Window thread only.
#pragma once

#include <array>
#include <memory>

#include "core/main_pages.h"
#include "core/measurement_mode.h"
#include "core/mode_operations.h"

namespace qmx {

// The stand-in face of one page: each call becomes the call the window made
// before the page had a face ("ShowFFTPage", "ReadVelocityFile /a.dt3"),
// written down by the recording operations. Pages that are no measurement's
// (intro, menu, service, the empty page 13) take nothing.
class TStandInMode : public IMeasurementMode {
public:
    TStandInMode(int page, TRecordingModeOperations& log) : page_(page), log_(log) {}

    int Page() const override { return page_; }
    void Enter(bool startHead) override;
    void ModeButtonClick(TModeButton button) override { log_.ModeButtonClick(button); }
    void Reapply(bool force) override;
    bool QuerySave() override;
    bool ReadFile(const std::string& fileName, bool add) override;
    bool WriteFile(const std::string& fileName, bool asText) override;
    void ReportOutput(TReportOutput output) override { log_.ReportOutput(page_, output); }
    bool AcceptCurrentPoint() override;
    void StartClick() override;
    void ZeroClick() override;
    void MenuCommand(TPageCommand command) override;
    void Layout() override;

private:
    int page_;
    TRecordingModeOperations& log_;
};

// The faces by page and the mode operations over them.
class TPageFaces : public IModeOperations {
public:
    // The stand-ins write into log (not owned; it outlives this).
    explicit TPageFaces(TRecordingModeOperations& log);

    // The face in force of a page (its stand-in until the page registers).
    IMeasurementMode& Face(int page) const;
    // A page registers its face; nullptr goes back to the stand-in. Pages
    // outside the notebook are ignored. The face is not owned.
    void SetFace(int page, IMeasurementMode* face);
    bool HasOwnFace(int page) const;
    // The page whose face answers a mode's save question (-1 for None).
    static int QueryPage(TCloseQuery mode);

    // ---- IModeOperations, each to the face of its page ----
    void ShowReadoutPage() override { Face(pgReadout).Enter(true); }
    void ShowPositioningPage(bool startHead) override { Face(pgPositioning).Enter(startHead); }
    void ShowPositioningReportPage(bool evaluate) override { Face(pgPositioningReport).Enter(evaluate); }
    void ShowPositioningTablePage() override { Face(pgPositioningTable).Enter(true); }
    void ShowVelocityPage() override { Face(pgVelocity).Enter(true); }
    void ShowStraightnessPage() override { Face(pgStraightness).Enter(true); }
    void ShowStraightness3DPage() override { Face(pgStraightness3D).Enter(true); }
    void ShowStraightnessTablePage() override { Face(pgStraightnessTable).Enter(true); }
    void ShowFlatnessPage(bool enter) override { Face(pgFlatness).Enter(enter); }
    void ShowFFTPage() override { Face(pgFFT).Enter(true); }
    void ShowMPSPage(bool enter) override { Face(pgMPS).Enter(enter); }
    void ShowDynamicPage() override { Face(pgDynamic).Enter(true); }
    // A fresh straightness run: the page re-applied with force enters anew
    // with cleared data, as after a change of method.
    void PrepareStraightnessRun() override { Face(pgStraightness).Reapply(true); }
    void ModeButtonClick(TModeButton button) override { Face(ModeButtonPage(button)).ModeButtonClick(button); }
    bool QuerySave(TCloseQuery mode) override;
    bool ReadPositioningFile(const std::string& f, bool add) override { return Face(pgPositioning).ReadFile(f, add); }
    bool ReadVelocityFile(const std::string& f) override { return Face(pgVelocity).ReadFile(f, false); }
    bool ReadStraightnessFile(const std::string& f) override { return Face(pgStraightness).ReadFile(f, false); }
    bool ReadFlatnessFile(const std::string& f) override { return Face(pgFlatness).ReadFile(f, false); }
    bool ReadFFTFile(const std::string& f) override { return Face(pgFFT).ReadFile(f, false); }
    bool ReadDynamicFile(const std::string& f) override { return Face(pgDynamic).ReadFile(f, false); }
    bool ReadMPSFiles(const std::string& f) override { return Face(pgMPS).ReadFile(f, false); }
    bool WritePositioningFile(const std::string& f, bool t) override { return Face(pgPositioning).WriteFile(f, t); }
    bool WriteVelocityFile(const std::string& f, bool t) override { return Face(pgVelocity).WriteFile(f, t); }
    bool WriteStraightnessFile(const std::string& f, bool t) override { return Face(pgStraightness).WriteFile(f, t); }
    bool WriteFlatnessFile(const std::string& f, bool t) override { return Face(pgFlatness).WriteFile(f, t); }
    bool WriteFFTFile(const std::string& f, bool t) override { return Face(pgFFT).WriteFile(f, t); }
    bool WriteDynamicFile(const std::string& f, bool t) override { return Face(pgDynamic).WriteFile(f, t); }
    bool WriteMPSFiles(const std::string& f, bool t) override { return Face(pgMPS).WriteFile(f, t); }
    void ReportOutput(int page, TReportOutput output) override;
    void AcceptCurrentPoint() override { Face(pgReadout).AcceptCurrentPoint(); }
    void PozycjonowaniePomiarZaliczenieButtonClick() override { Face(pgPositioning).AcceptCurrentPoint(); }
    void ProstoliniowoscPomiarZaliczenieButtonClick() override { Face(pgStraightness).AcceptCurrentPoint(); }
    void PozycjonowaniePomiarStartButtonClick() override { Face(pgPositioning).StartClick(); }
    void ProstoliniowoscPomiarStartButtonClick() override { Face(pgStraightness).StartClick(); }
    void LinioweZerowanieButtonClick() override { Face(pgReadout).ZeroClick(); }
    void PozycjonowaniePomiarZerowanieButtonClick() override { Face(pgPositioning).ZeroClick(); }
    void ProstoliniowoscPomiarZerowanieButtonClick() override { Face(pgStraightness).ZeroClick(); }
    void ShowPunktyForm() override { Face(pgPositioning).MenuCommand(TPageCommand::TargetPoints); }
    void EvaluateAgainstStandards() override {
        Face(pgPositioningReport).MenuCommand(TPageCommand::EvaluateAgainstStandards);
    }
    void LayoutPositioningGrids() override { Face(pgPositioning).Layout(); }
    void LayoutPositioningReportGrids() override { Face(pgPositioningReport).Layout(); }
    void LayoutVelocityGrid() override { Face(pgVelocity).Layout(); }
    void LayoutStraightnessGrid() override { Face(pgStraightness).Layout(); }

private:
    std::array<std::unique_ptr<TStandInMode>, kMainPageCount> standIns_;
    std::array<IMeasurementMode*, kMainPageCount> faces_{};
};

}  // namespace qmx
