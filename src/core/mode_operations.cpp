#include "core/mode_operations.h"

#include "core/main_pages.h"

namespace qmx {

namespace {

// The page each button leads to, by TModeButton.
constexpr int kModeButtonPages[kModeButtonCount] = {
    pgReadout,  pgPositioning, pgStraightness, pgPositioning,  pgVelocity, pgFFT, pgDynamic,
    pgFlatness, pgFlatness,    pgFlatness,     pgStraightness, pgMPS,      pgFFT,
};

const char* Flag(bool b) { return b ? " true" : " false"; }

}  // namespace

// The names are literals, so each view ends in its terminator.
const char* ModeButtonName(TModeButton button) { return kModeButtonNames[static_cast<size_t>(button)].data(); }
int ModeButtonPage(TModeButton button) { return kModeButtonPages[static_cast<int>(button)]; }

void TRecordingModeOperations::Record(std::string call) {
    if (OnCall) OnCall(call);
    Calls.push_back(std::move(call));
}

void TRecordingModeOperations::Enter(std::string call, int page) {
    Record(std::move(call));
    if (ShowPage) ShowPage(page);
}

bool TRecordingModeOperations::Read(std::string call, const std::string& fileName) {
    Record(std::move(call));
    return OnRead ? OnRead(fileName) : ReadResult;
}

bool TRecordingModeOperations::Write(std::string call, const std::string& fileName, bool asText) {
    Record(call + " " + fileName + Flag(asText));
    return WriteResult;
}

void TRecordingModeOperations::ShowReadoutPage() { Enter("ShowReadoutPage", pgReadout); }
void TRecordingModeOperations::ShowPositioningPage(bool startHead) {
    Enter(std::string("ShowPositioningPage") + Flag(startHead), pgPositioning);
}
void TRecordingModeOperations::ShowPositioningReportPage(bool evaluate) {
    Enter(std::string("ShowPositioningReportPage") + Flag(evaluate), pgPositioningReport);
}
void TRecordingModeOperations::ShowPositioningTablePage() { Enter("ShowPositioningTablePage", pgPositioningTable); }
void TRecordingModeOperations::ShowVelocityPage() { Enter("ShowVelocityPage", pgVelocity); }
void TRecordingModeOperations::ShowStraightnessPage() { Enter("ShowStraightnessPage", pgStraightness); }
void TRecordingModeOperations::ShowStraightness3DPage() { Enter("ShowStraightness3DPage", pgStraightness3D); }
void TRecordingModeOperations::ShowStraightnessTablePage() { Enter("ShowStraightnessTablePage", pgStraightnessTable); }
void TRecordingModeOperations::ShowFlatnessPage(bool enter) {
    Enter(std::string("ShowFlatnessPage") + Flag(enter), pgFlatness);
}
void TRecordingModeOperations::ShowFFTPage() { Enter("ShowFFTPage", pgFFT); }
void TRecordingModeOperations::ShowMPSPage(bool enter) { Enter(std::string("ShowMPSPage") + Flag(enter), pgMPS); }
void TRecordingModeOperations::ShowDynamicPage() { Enter("ShowDynamicPage", pgDynamic); }
void TRecordingModeOperations::PrepareStraightnessRun() { Enter("PrepareStraightnessRun", pgStraightness); }
void TRecordingModeOperations::ModeButtonClick(TModeButton button) {
    Record(std::string("ModeButtonClick ") + ModeButtonName(button));
    if (OnModeButton) OnModeButton(button);
    if (ShowPage) ShowPage(ModeButtonPage(button));
}

bool TRecordingModeOperations::QuerySave(TCloseQuery mode) {
    Record("QuerySave " + std::to_string(static_cast<int>(mode)));
    return QuerySaveResult;
}

bool TRecordingModeOperations::ReadPositioningFile(const std::string& fileName, bool add) {
    return Read("ReadPositioningFile " + fileName + Flag(add), fileName);
}
bool TRecordingModeOperations::ReadVelocityFile(const std::string& f) { return Read("ReadVelocityFile " + f, f); }
bool TRecordingModeOperations::ReadStraightnessFile(const std::string& f) {
    return Read("ReadStraightnessFile " + f, f);
}
bool TRecordingModeOperations::ReadFlatnessFile(const std::string& f) { return Read("ReadFlatnessFile " + f, f); }
bool TRecordingModeOperations::ReadFFTFile(const std::string& f) { return Read("ReadFFTFile " + f, f); }
bool TRecordingModeOperations::ReadDynamicFile(const std::string& f) { return Read("ReadDynamicFile " + f, f); }
bool TRecordingModeOperations::ReadMPSFiles(const std::string& f) { return Read("ReadMPSFiles " + f, f); }

bool TRecordingModeOperations::WritePositioningFile(const std::string& f, bool t) {
    return Write("WritePositioningFile", f, t);
}
bool TRecordingModeOperations::WriteVelocityFile(const std::string& f, bool t) {
    return Write("WriteVelocityFile", f, t);
}
bool TRecordingModeOperations::WriteStraightnessFile(const std::string& f, bool t) {
    return Write("WriteStraightnessFile", f, t);
}
bool TRecordingModeOperations::WriteFlatnessFile(const std::string& f, bool t) {
    return Write("WriteFlatnessFile", f, t);
}
bool TRecordingModeOperations::WriteFFTFile(const std::string& f, bool t) { return Write("WriteFFTFile", f, t); }
bool TRecordingModeOperations::WriteDynamicFile(const std::string& f, bool t) {
    return Write("WriteDynamicFile", f, t);
}
bool TRecordingModeOperations::WriteMPSFiles(const std::string& f, bool t) { return Write("WriteMPSFiles", f, t); }

void TRecordingModeOperations::ReportOutput(int page, TReportOutput output) {
    Record(std::string(output == TReportOutput::Print ? "Print " : "Preview ") + std::to_string(page));
}

void TRecordingModeOperations::AcceptCurrentPoint() { Record("AcceptCurrentPoint"); }
void TRecordingModeOperations::PozycjonowaniePomiarZaliczenieButtonClick() {
    Record("PozycjonowaniePomiarZaliczenieButtonClick");
}
void TRecordingModeOperations::ProstoliniowoscPomiarZaliczenieButtonClick() {
    Record("ProstoliniowoscPomiarZaliczenieButtonClick");
}
void TRecordingModeOperations::PozycjonowaniePomiarStartButtonClick() {
    Record("PozycjonowaniePomiarStartButtonClick");
}
void TRecordingModeOperations::ProstoliniowoscPomiarStartButtonClick() {
    Record("ProstoliniowoscPomiarStartButtonClick");
}
void TRecordingModeOperations::LinioweZerowanieButtonClick() { Record("LinioweZerowanieButtonClick"); }
void TRecordingModeOperations::PozycjonowaniePomiarZerowanieButtonClick() {
    Record("PozycjonowaniePomiarZerowanieButtonClick");
}
void TRecordingModeOperations::ProstoliniowoscPomiarZerowanieButtonClick() {
    Record("ProstoliniowoscPomiarZerowanieButtonClick");
}
void TRecordingModeOperations::ShowPunktyForm() { Record("ShowPunktyForm"); }
void TRecordingModeOperations::EvaluateAgainstStandards() { Record("EvaluateAgainstStandards"); }
void TRecordingModeOperations::LayoutPositioningGrids() { Record("LayoutPositioningGrids"); }
void TRecordingModeOperations::LayoutPositioningReportGrids() { Record("LayoutPositioningReportGrids"); }
void TRecordingModeOperations::LayoutVelocityGrid() { Record("LayoutVelocityGrid"); }
void TRecordingModeOperations::LayoutStraightnessGrid() { Record("LayoutStraightnessGrid"); }

}  // namespace qmx
