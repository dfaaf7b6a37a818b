#include "modes/run/page_faces.h"

namespace qmx {

void TStandInMode::Enter(bool startHead) {
    switch (page_) {
        case pgReadout: log_.ShowReadoutPage(); break;
        case pgPositioning: log_.ShowPositioningPage(startHead); break;
        case pgPositioningReport: log_.ShowPositioningReportPage(startHead); break;
        case pgPositioningTable: log_.ShowPositioningTablePage(); break;
        case pgVelocity: log_.ShowVelocityPage(); break;
        case pgStraightness: log_.ShowStraightnessPage(); break;
        case pgStraightness3D: log_.ShowStraightness3DPage(); break;
        case pgStraightnessTable: log_.ShowStraightnessTablePage(); break;
        case pgFlatness: log_.ShowFlatnessPage(startHead); break;
        case pgFFT: log_.ShowFFTPage(); break;
        case pgMPS: log_.ShowMPSPage(startHead); break;
        case pgDynamic: log_.ShowDynamicPage(); break;
        default: break;
    }
}

void TStandInMode::Reapply(bool force) {
    switch (page_) {
        case pgPositioning:
        case pgPositioningReport: Enter(false); break;
        case pgStraightness:
            if (force) log_.PrepareStraightnessRun();
            else Enter(true);
            break;
        case pgFlatness: Enter(force); break;
        case pgVelocity:
        case pgFFT: Enter(true); break;
        default: break;
    }
}

bool TStandInMode::QuerySave() {
    switch (page_) {
        case pgPositioning:
        case pgPositioningReport:
        case pgPositioningTable: return log_.QuerySave(TCloseQuery::Positioning);
        case pgVelocity: return log_.QuerySave(TCloseQuery::Velocity);
        case pgStraightness:
        case pgStraightness3D:
        case pgStraightnessTable: return log_.QuerySave(TCloseQuery::Straightness);
        case pgFlatness: return log_.QuerySave(TCloseQuery::Flatness);
        case pgFFT: return log_.QuerySave(TCloseQuery::FFT);
        case pgMPS: return log_.QuerySave(TCloseQuery::MPS);
        case pgDynamic: return log_.QuerySave(TCloseQuery::Dynamic);
        default: return true;
    }
}

bool TStandInMode::ReadFile(const std::string& f, bool add) {
    switch (page_) {
        case pgPositioning: return log_.ReadPositioningFile(f, add);
        case pgVelocity: return log_.ReadVelocityFile(f);
        case pgStraightness: return log_.ReadStraightnessFile(f);
        case pgFlatness: return log_.ReadFlatnessFile(f);
        case pgFFT: return log_.ReadFFTFile(f);
        case pgMPS: return log_.ReadMPSFiles(f);
        case pgDynamic: return log_.ReadDynamicFile(f);
        default: return false;
    }
}

bool TStandInMode::WriteFile(const std::string& f, bool t) {
    switch (page_) {
        case pgPositioning: return log_.WritePositioningFile(f, t);
        case pgVelocity: return log_.WriteVelocityFile(f, t);
        case pgStraightness: return log_.WriteStraightnessFile(f, t);
        case pgFlatness: return log_.WriteFlatnessFile(f, t);
        case pgFFT: return log_.WriteFFTFile(f, t);
        case pgMPS: return log_.WriteMPSFiles(f, t);
        case pgDynamic: return log_.WriteDynamicFile(f, t);
        default: return false;
    }
}

bool TStandInMode::AcceptCurrentPoint() {
    switch (page_) {
        case pgReadout: log_.AcceptCurrentPoint(); return true;
        case pgPositioning: log_.PozycjonowaniePomiarZaliczenieButtonClick(); return true;
        case pgStraightness: log_.ProstoliniowoscPomiarZaliczenieButtonClick(); return true;
        default: return false;
    }
}

void TStandInMode::StartClick() {
    if (page_ == pgPositioning) log_.PozycjonowaniePomiarStartButtonClick();
    if (page_ == pgStraightness) log_.ProstoliniowoscPomiarStartButtonClick();
}

void TStandInMode::ZeroClick() {
    if (page_ == pgReadout) log_.LinioweZerowanieButtonClick();
    if (page_ == pgPositioning) log_.PozycjonowaniePomiarZerowanieButtonClick();
    if (page_ == pgStraightness) log_.ProstoliniowoscPomiarZerowanieButtonClick();
}

void TStandInMode::MenuCommand(TPageCommand command) {
    if (page_ == pgPositioning && command == TPageCommand::TargetPoints) log_.ShowPunktyForm();
    if (page_ == pgPositioningReport && command == TPageCommand::EvaluateAgainstStandards)
        log_.EvaluateAgainstStandards();
}

void TStandInMode::Layout() {
    switch (page_) {
        case pgPositioning: log_.LayoutPositioningGrids(); break;
        case pgPositioningReport: log_.LayoutPositioningReportGrids(); break;
        case pgVelocity: log_.LayoutVelocityGrid(); break;
        case pgStraightness: log_.LayoutStraightnessGrid(); break;
        default: break;
    }
}

TPageFaces::TPageFaces(TRecordingModeOperations& log) {
    for (int page = 0; page < kMainPageCount; ++page) {
        standIns_[page] = std::make_unique<TStandInMode>(page, log);
        faces_[page] = standIns_[page].get();
    }
}

IMeasurementMode& TPageFaces::Face(int page) const {
    // Outside the notebook: the intro page's stand-in, which takes nothing.
    if (page < 0 || page >= kMainPageCount) page = pgIntro;
    return *faces_[page];
}

void TPageFaces::SetFace(int page, IMeasurementMode* face) {
    if (page < 0 || page >= kMainPageCount) return;
    faces_[page] = face ? face : standIns_[page].get();
}

bool TPageFaces::HasOwnFace(int page) const {
    return page >= 0 && page < kMainPageCount && faces_[page] != standIns_[page].get();
}

int TPageFaces::QueryPage(TCloseQuery mode) {
    switch (mode) {
        case TCloseQuery::Positioning: return pgPositioning;
        case TCloseQuery::Velocity: return pgVelocity;
        case TCloseQuery::Straightness: return pgStraightness;
        case TCloseQuery::Flatness: return pgFlatness;
        case TCloseQuery::FFT: return pgFFT;
        case TCloseQuery::MPS: return pgMPS;
        case TCloseQuery::Dynamic: return pgDynamic;
        case TCloseQuery::None: break;
    }
    return -1;
}

void TPageFaces::ModeButtonClick(TModeButton button) {
    if (OnModeButton) OnModeButton(button);
    Face(ModeButtonPage(button)).ModeButtonClick(button);
}

bool TPageFaces::QuerySave(TCloseQuery mode) {
    const int page = QueryPage(mode);
    return page < 0 ? true : Face(page).QuerySave();
}

void TPageFaces::ReportOutput(int page, TReportOutput output) {
    if (page >= 0 && page < kMainPageCount) Face(page).ReportOutput(output);
}

}  // namespace qmx
