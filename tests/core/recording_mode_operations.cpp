/*
 * Turns calls on per-page mode objects into text entries in one shared log, and lets hooks and
 * preset results supply the answers. The recorder builds one face per main page and hands them out
 * through Face(). A face holds just its page number and a reference back to the recorder, and
 * switches on the page to choose which recorder method to call. Those methods format an entry and
 * pass it through Record, directly or by way of Enter, Read or Write, which add the page change or
 * the result. The entry text is the observable output, so changing a format changes what callers
 * compare against.
 */
#include "core/recording_mode_operations.h"

#include "core/main_pages.h"
#include "core/page_table.h"

namespace qmx {

namespace {

// The leading space lets the flag be appended straight to a name or file name, giving for example
// "ShowFlatnessPage true".
const char* RecordedFlag(bool b) { return b ? " true" : " false"; }

}  // namespace

// The face of a page without its own: each call becomes the recorder's
// call of the page's earlier entry point. Pages that are no measurement's
// (intro, menu, service, the empty page 13) take nothing.
class TRecordingMode : public IMeasurementMode {
public:
    TRecordingMode(int page, TRecordingModeOperations& log) : page_(page), log_(log) {}

    int Page() const override { return page_; }
    void Enter(bool startHead) override;
    // Not filtered by page: a click is passed on from whichever face receives it, and the entry
    // carries the button's name rather than the page number.
    void ModeButtonClick(TModeButton button) override { log_.ModeButtonClick(button); }
    void Reapply(bool force) override;
    bool QuerySave() override;
    // An unset HasData hook means no data. The query leaves no entry in the log, so asking it does
    // not disturb an expected call sequence.
    bool HasData() const override { return log_.HasData && log_.HasData(page_); }
    void RunEdited() override { log_.RunEdited(page_); }
    bool ReadFile(const std::string& fileName, bool add) override;
    bool WriteFile(const std::string& fileName, bool asText) override;
    void ReportOutput(TReportOutput output) override { log_.RecordReportOutput(page_, output); }
    bool AcceptCurrentPoint() override;
    void StartClick() override;
    void ZeroClick() override;
    void MenuCommand(TPageCommand command) override;
    void Layout() override;

private:
    int page_;
    // The recorder owns its faces through faces_, so this reference stays valid as long as the
    // face itself.
    TRecordingModeOperations& log_;
};

void TRecordingModeOperations::Record(std::string call) {
    // The hook is called before the entry is stored: during the first call it still finds Calls
    // empty. The move has to come last because the hook needs the text intact.
    if (OnCall) OnCall(call);
    Calls.push_back(std::move(call));
}

// The entry is logged before ShowPage runs, so a page change that triggers further recorder calls
// puts them after this one. Without a ShowPage hook the page argument has no effect.
void TRecordingModeOperations::Enter(std::string call, int page) {
    Record(std::move(call));
    if (ShowPage) ShowPage(page);
}

// Takes the file name separately because the entry is already formatted. A set OnRead decides the
// result from that name and ReadResult is then ignored; otherwise ReadResult is the answer. Either
// way the attempt is logged first, even if the read then reports failure.
bool TRecordingModeOperations::Read(std::string call, const std::string& fileName) {
    Record(std::move(call));
    return OnRead ? OnRead(fileName) : ReadResult;
}

// Unlike Read, it assembles the entry itself: "WriteFFTFile" with file a.txt and asText true
// becomes "WriteFFTFile a.txt true". No file is touched, and the answer is the preset WriteResult.
bool TRecordingModeOperations::Write(std::string call, const std::string& fileName, bool asText) {
    Record(call + " " + fileName + RecordedFlag(asText));
    return WriteResult;
}

void TRecordingModeOperations::ShowReadoutPage() { Enter("ShowReadoutPage", pgReadout); }
void TRecordingModeOperations::ShowPositioningPage(bool startHead) {
    Enter(std::string("ShowPositioningPage") + RecordedFlag(startHead), pgPositioning);
}
void TRecordingModeOperations::ShowPositioningReportPage(bool evaluate) {
    Enter(std::string("ShowPositioningReportPage") + RecordedFlag(evaluate), pgPositioningReport);
}
void TRecordingModeOperations::ShowPositioningTablePage() { Enter("ShowPositioningTablePage", pgPositioningTable); }
void TRecordingModeOperations::ShowVelocityPage() { Enter("ShowVelocityPage", pgVelocity); }
void TRecordingModeOperations::ShowStraightnessPage() { Enter("ShowStraightnessPage", pgStraightness); }
void TRecordingModeOperations::ShowStraightness3DPage() { Enter("ShowStraightness3DPage", pgStraightness3D); }
void TRecordingModeOperations::ShowStraightnessTablePage() { Enter("ShowStraightnessTablePage", pgStraightnessTable); }
void TRecordingModeOperations::ShowFlatnessPage(bool enter) {
    Enter(std::string("ShowFlatnessPage") + RecordedFlag(enter), pgFlatness);
}
void TRecordingModeOperations::ShowFFTPage() { Enter("ShowFFTPage", pgFFT); }
void TRecordingModeOperations::ShowMPSPage(bool enter) {
    Enter(std::string("ShowMPSPage") + RecordedFlag(enter), pgMPS);
}
void TRecordingModeOperations::ShowDynamicPage() { Enter("ShowDynamicPage", pgDynamic); }
// Leads to the same page as ShowStraightnessPage, so only the entry text tells a forced reapply
// from a plain entry.
void TRecordingModeOperations::PrepareStraightnessRun() { Enter("PrepareStraightnessRun", pgStraightness); }
void TRecordingModeOperations::ModeButtonClick(TModeButton button) {
    Record(std::string("ModeButtonClick ") + ModeButtonName(button));
    // The button hook runs after the entry is stored and before the page switch, so it still acts
    // while the previous page is showing.
    if (OnModeButton) OnModeButton(button);
    if (ShowPage) ShowPage(ModeButtonPage(button));
}

bool TRecordingModeOperations::RecordQuerySave(TCloseQuery mode) {
    // The mode is logged as its enum number, so reordering TCloseQuery changes the recorded text.
    Record("QuerySave " + std::to_string(static_cast<int>(mode)));
    return QuerySaveResult;
}

bool TRecordingModeOperations::ReadPositioningFile(const std::string& fileName, bool add) {
    // The add flag appears only in the entry; OnRead receives just the file name and cannot tell
    // adding from replacing.
    return Read("ReadPositioningFile " + fileName + RecordedFlag(add), fileName);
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

void TRecordingModeOperations::RecordReportOutput(int page, TReportOutput output) {
    // Any output value other than Print is logged as a preview.
    Record(std::string(output == TReportOutput::Print ? "Print " : "Preview ") + std::to_string(page));
}

void TRecordingModeOperations::AcceptCurrentPoint(int page) { Record("AcceptCurrentPoint " + std::to_string(page)); }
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
void TRecordingModeOperations::RunEdited(int page) { Record("RunEdited " + std::to_string(page)); }

// The single flag takes on the meaning of the page's own entry point: startHead for positioning,
// evaluate for the report, enter for flatness and MPS. The remaining pages drop it, and a page
// with no case logs nothing and triggers no ShowPage.
void TRecordingMode::Enter(bool startHead) {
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

void TRecordingMode::Reapply(bool force) {
    switch (page_) {
        case pgPositioning:
        // Force is ignored here: Reapply(true) on pgPositioning still logs "ShowPositioningPage
        // false", so reapplying neither starts the head nor evaluates the report.
        case pgPositioningReport: Enter(false); break;
        case pgStraightness:
            // Force selects a different entry point instead of a flag value. The true passed in
            // the other branch is dropped by Enter for this page.
            if (force) log_.PrepareStraightnessRun();
            else Enter(true);
            break;
        // Flatness is the one page where force travels on as the entry flag.
        case pgFlatness: Enter(force); break;
        case pgVelocity:
        // The argument makes no difference, as neither page's entry point takes a flag.
        case pgFFT: Enter(true); break;
        default: break;
    }
}

// The three positioning pages share one query, as do the three straightness pages, so the entry
// does not show which of them asked. Pages without a case, the readout among them, answer true
// unlogged, even when QuerySaveResult is false.
bool TRecordingMode::QuerySave() {
    switch (page_) {
        case pgPositioning:
        case pgPositioningReport:
        case pgPositioningTable: return log_.RecordQuerySave(TCloseQuery::Positioning);
        case pgVelocity: return log_.RecordQuerySave(TCloseQuery::Velocity);
        case pgStraightness:
        case pgStraightness3D:
        case pgStraightnessTable: return log_.RecordQuerySave(TCloseQuery::Straightness);
        case pgFlatness: return log_.RecordQuerySave(TCloseQuery::Flatness);
        case pgFFT: return log_.RecordQuerySave(TCloseQuery::FFT);
        case pgMPS: return log_.RecordQuerySave(TCloseQuery::MPS);
        case pgDynamic: return log_.RecordQuerySave(TCloseQuery::Dynamic);
        default: return true;
    }
}

// Only the main page of each measurement reads files; report, table and 3D pages return false
// without an entry, although QuerySave covers them. The add flag reaches positioning alone and is
// dropped elsewhere.
bool TRecordingMode::ReadFile(const std::string& f, bool add) {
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

// Accepts the same pages as ReadFile, so a page that can load can also save. False may mean either
// a page without files or a preset WriteResult; only the former leaves no entry.
bool TRecordingMode::WriteFile(const std::string& f, bool t) {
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

bool TRecordingMode::AcceptCurrentPoint() {
    switch (page_) {
        case pgReadout:
        case pgPositioning:
        // True means that the page takes points at all; no hook or preset result can turn it into
        // a refusal.
        case pgStraightness: log_.AcceptCurrentPoint(page_); return true;
        default: return false;
    }
}

// On pages other than these two the click vanishes without an entry. The readout has no start,
// though ZeroClick does serve it.
void TRecordingMode::StartClick() {
    if (page_ == pgPositioning) log_.PozycjonowaniePomiarStartButtonClick();
    if (page_ == pgStraightness) log_.ProstoliniowoscPomiarStartButtonClick();
}

void TRecordingMode::ZeroClick() {
    if (page_ == pgReadout) log_.LinioweZerowanieButtonClick();
    if (page_ == pgPositioning) log_.PozycjonowaniePomiarZerowanieButtonClick();
    if (page_ == pgStraightness) log_.ProstoliniowoscPomiarZerowanieButtonClick();
}

// A command counts only on its own page: TargetPoints sent to the report page, for instance, is
// ignored silently.
void TRecordingMode::MenuCommand(TPageCommand command) {
    if (page_ == pgPositioning && command == TPageCommand::TargetPoints) log_.ShowPunktyForm();
    if (page_ == pgPositioningReport && command == TPageCommand::EvaluateAgainstStandards)
        log_.EvaluateAgainstStandards();
}

void TRecordingMode::Layout() {
    switch (page_) {
        case pgPositioning: log_.LayoutPositioningGrids(); break;
        case pgPositioningReport: log_.LayoutPositioningReportGrids(); break;
        case pgVelocity: log_.LayoutVelocityGrid(); break;
        case pgStraightness: log_.LayoutStraightnessGrid(); break;
        default: break;
    }
}

TRecordingModeOperations::TRecordingModeOperations() {
    // Pushing in page order makes the index in faces_ equal the page number, which Face() relies
    // on. Passing *this during construction works because a face merely stores the reference.
    for (int page = 0; page < kMainPageCount; ++page) faces_.push_back(std::make_unique<TRecordingMode>(page, *this));
}

// The faces are destroyed along with the recorder, so a reference obtained from Face() must not be
// used afterwards.
TRecordingModeOperations::~TRecordingModeOperations() = default;

IMeasurementMode& TRecordingModeOperations::Face(int page) const {
    // Numbers outside 0 to kMainPageCount - 1, such as -1, fall back to the intro face, so the
    // caller always gets a valid object and the index below stays in range.
    if (page < 0 || page >= kMainPageCount) page = pgIntro;
    return *faces_[static_cast<size_t>(page)];
}

}  // namespace qmx
