// The window's mode operations over the page faces: every operation reaches
// the face of its page, the stand-ins write down the call the window made
// before the pages had faces, and a registered face takes its page's calls
// until it is taken away again.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/main_pages.h"
#include "modes/run/page_faces.h"

namespace qmx {
namespace {

// A face that writes down what it is asked, with its page.
class TLoggingFace : public IMeasurementMode {
public:
    TLoggingFace(int page, std::vector<std::string>& log) : page_(page), log_(log) {}
    int Page() const override { return page_; }
    void Enter(bool s) override { Log("Enter", s); }
    void ModeButtonClick(TModeButton b) override { Log(std::string("ModeButtonClick ") + ModeButtonName(b)); }
    void Reapply(bool f) override { Log("Reapply", f); }
    void Finish() override { Log("Finish"); }
    bool QuerySave() override { return Log("QuerySave"), false; }
    bool ReadFile(const std::string& f, bool add) override { return Log("ReadFile " + f, add), true; }
    bool WriteFile(const std::string& f, bool t) override { return Log("WriteFile " + f, t), true; }
    void ReportOutput(TReportOutput o) override { Log(o == TReportOutput::Print ? "Print" : "Preview"); }
    bool AcceptCurrentPoint() override { return Log("Accept"), true; }
    void StartClick() override { Log("Start"); }
    void ZeroClick() override { Log("Zero"); }
    void MenuCommand(TPageCommand c) override {
        Log(c == TPageCommand::TargetPoints ? "TargetPoints" : "EvaluateAgainstStandards");
    }
    void Layout() override { Log("Layout"); }

private:
    void Log(const std::string& call) { log_.push_back(std::to_string(page_) + " " + call); }
    void Log(const std::string& call, bool flag) { Log(call + (flag ? " true" : " false")); }
    int page_;
    std::vector<std::string>& log_;
};

struct TRoute {
    const char* name;
    std::function<void(IModeOperations&)> call;
    // The stand-in's record (the window's call before the pages had faces;
    // empty: none), the page whose face takes it and what that face hears.
    const char* standIn;
    int page;
    const char* face;
};

const std::vector<TRoute>& Routes() {
    using O = IModeOperations;
    static const std::vector<TRoute> routes = {
        {"readout", [](O& o) { o.ShowReadoutPage(); }, "ShowReadoutPage", pgReadout, "Enter true"},
        {"positioning", [](O& o) { o.ShowPositioningPage(false); }, "ShowPositioningPage false", pgPositioning,
         "Enter false"},
        {"report", [](O& o) { o.ShowPositioningReportPage(true); }, "ShowPositioningReportPage true",
         pgPositioningReport, "Enter true"},
        {"table", [](O& o) { o.ShowPositioningTablePage(); }, "ShowPositioningTablePage", pgPositioningTable,
         "Enter true"},
        {"velocity", [](O& o) { o.ShowVelocityPage(); }, "ShowVelocityPage", pgVelocity, "Enter true"},
        {"straightness", [](O& o) { o.ShowStraightnessPage(); }, "ShowStraightnessPage", pgStraightness, "Enter true"},
        {"straightness 3D", [](O& o) { o.ShowStraightness3DPage(); }, "ShowStraightness3DPage", pgStraightness3D,
         "Enter true"},
        {"straightness table", [](O& o) { o.ShowStraightnessTablePage(); }, "ShowStraightnessTablePage",
         pgStraightnessTable, "Enter true"},
        {"flatness", [](O& o) { o.ShowFlatnessPage(false); }, "ShowFlatnessPage false", pgFlatness, "Enter false"},
        {"FFT", [](O& o) { o.ShowFFTPage(); }, "ShowFFTPage", pgFFT, "Enter true"},
        {"MPS", [](O& o) { o.ShowMPSPage(true); }, "ShowMPSPage true", pgMPS, "Enter true"},
        {"dynamic", [](O& o) { o.ShowDynamicPage(); }, "ShowDynamicPage", pgDynamic, "Enter true"},
        {"new straightness run", [](O& o) { o.PrepareStraightnessRun(); }, "PrepareStraightnessRun", pgStraightness,
         "Reapply true"},
        {"rotary button", [](O& o) { o.ModeButtonClick(TModeButton::Rotary); }, "ModeButtonClick RotaryBitBtn",
         pgPositioning, "ModeButtonClick RotaryBitBtn"},
        {"pitch button", [](O& o) { o.ModeButtonClick(TModeButton::PitchYaw); }, "ModeButtonClick MenuPitchBitBtn",
         pgStraightness, "ModeButtonClick MenuPitchBitBtn"},
        {"squareness button", [](O& o) { o.ModeButtonClick(TModeButton::Squareness); },
         "ModeButtonClick ProstopadloscBitBtn", pgFlatness, "ModeButtonClick ProstopadloscBitBtn"},
        {"readout button", [](O& o) { o.ModeButtonClick(TModeButton::Readout); }, "ModeButtonClick MenuLinioweBitBtn",
         pgReadout, "ModeButtonClick MenuLinioweBitBtn"},
        {"query positioning", [](O& o) { o.QuerySave(TCloseQuery::Positioning); }, "QuerySave 1", pgPositioning,
         "QuerySave"},
        {"query velocity", [](O& o) { o.QuerySave(TCloseQuery::Velocity); }, "QuerySave 2", pgVelocity, "QuerySave"},
        {"query straightness", [](O& o) { o.QuerySave(TCloseQuery::Straightness); }, "QuerySave 3", pgStraightness,
         "QuerySave"},
        {"query flatness", [](O& o) { o.QuerySave(TCloseQuery::Flatness); }, "QuerySave 4", pgFlatness, "QuerySave"},
        {"query FFT", [](O& o) { o.QuerySave(TCloseQuery::FFT); }, "QuerySave 5", pgFFT, "QuerySave"},
        {"query MPS", [](O& o) { o.QuerySave(TCloseQuery::MPS); }, "QuerySave 6", pgMPS, "QuerySave"},
        {"query dynamic", [](O& o) { o.QuerySave(TCloseQuery::Dynamic); }, "QuerySave 7", pgDynamic, "QuerySave"},
        {"read positioning", [](O& o) { o.ReadPositioningFile("/a.dt2", true); }, "ReadPositioningFile /a.dt2 true",
         pgPositioning, "ReadFile /a.dt2 true"},
        {"read velocity", [](O& o) { o.ReadVelocityFile("/a.dt3"); }, "ReadVelocityFile /a.dt3", pgVelocity,
         "ReadFile /a.dt3 false"},
        {"read straightness", [](O& o) { o.ReadStraightnessFile("/a.dt4"); }, "ReadStraightnessFile /a.dt4",
         pgStraightness, "ReadFile /a.dt4 false"},
        {"read flatness", [](O& o) { o.ReadFlatnessFile("/a.dt5"); }, "ReadFlatnessFile /a.dt5", pgFlatness,
         "ReadFile /a.dt5 false"},
        {"read FFT", [](O& o) { o.ReadFFTFile("/a.dt6"); }, "ReadFFTFile /a.dt6", pgFFT, "ReadFile /a.dt6 false"},
        {"read dynamic", [](O& o) { o.ReadDynamicFile("/a.dt9"); }, "ReadDynamicFile /a.dt9", pgDynamic,
         "ReadFile /a.dt9 false"},
        {"read MPS", [](O& o) { o.ReadMPSFiles("/a.mps"); }, "ReadMPSFiles /a.mps", pgMPS, "ReadFile /a.mps false"},
        {"write positioning", [](O& o) { o.WritePositioningFile("/w", false); }, "WritePositioningFile /w false",
         pgPositioning, "WriteFile /w false"},
        {"write velocity", [](O& o) { o.WriteVelocityFile("/w", true); }, "WriteVelocityFile /w true", pgVelocity,
         "WriteFile /w true"},
        {"write straightness", [](O& o) { o.WriteStraightnessFile("/w", true); }, "WriteStraightnessFile /w true",
         pgStraightness, "WriteFile /w true"},
        {"write flatness", [](O& o) { o.WriteFlatnessFile("/w", false); }, "WriteFlatnessFile /w false", pgFlatness,
         "WriteFile /w false"},
        {"write FFT", [](O& o) { o.WriteFFTFile("/w", true); }, "WriteFFTFile /w true", pgFFT, "WriteFile /w true"},
        {"write dynamic", [](O& o) { o.WriteDynamicFile("/w", false); }, "WriteDynamicFile /w false", pgDynamic,
         "WriteFile /w false"},
        {"write MPS", [](O& o) { o.WriteMPSFiles("/w", true); }, "WriteMPSFiles /w true", pgMPS, "WriteFile /w true"},
        {"print report", [](O& o) { o.ReportOutput(pgPositioningReport, TReportOutput::Print); }, "Print 4",
         pgPositioningReport, "Print"},
        {"preview FFT", [](O& o) { o.ReportOutput(pgFFT, TReportOutput::Preview); }, "Preview 11", pgFFT, "Preview"},
        {"readout space", [](O& o) { o.AcceptCurrentPoint(); }, "AcceptCurrentPoint", pgReadout, "Accept"},
        {"positioning accept", [](O& o) { o.PozycjonowaniePomiarZaliczenieButtonClick(); },
         "PozycjonowaniePomiarZaliczenieButtonClick", pgPositioning, "Accept"},
        {"straightness accept", [](O& o) { o.ProstoliniowoscPomiarZaliczenieButtonClick(); },
         "ProstoliniowoscPomiarZaliczenieButtonClick", pgStraightness, "Accept"},
        {"positioning start", [](O& o) { o.PozycjonowaniePomiarStartButtonClick(); },
         "PozycjonowaniePomiarStartButtonClick", pgPositioning, "Start"},
        {"straightness start", [](O& o) { o.ProstoliniowoscPomiarStartButtonClick(); },
         "ProstoliniowoscPomiarStartButtonClick", pgStraightness, "Start"},
        {"readout zero", [](O& o) { o.LinioweZerowanieButtonClick(); }, "LinioweZerowanieButtonClick", pgReadout,
         "Zero"},
        {"positioning zero", [](O& o) { o.PozycjonowaniePomiarZerowanieButtonClick(); },
         "PozycjonowaniePomiarZerowanieButtonClick", pgPositioning, "Zero"},
        {"straightness zero", [](O& o) { o.ProstoliniowoscPomiarZerowanieButtonClick(); },
         "ProstoliniowoscPomiarZerowanieButtonClick", pgStraightness, "Zero"},
        {"target points", [](O& o) { o.ShowPunktyForm(); }, "ShowPunktyForm", pgPositioning, "TargetPoints"},
        {"evaluate", [](O& o) { o.EvaluateAgainstStandards(); }, "EvaluateAgainstStandards", pgPositioningReport,
         "EvaluateAgainstStandards"},
        {"positioning grids", [](O& o) { o.LayoutPositioningGrids(); }, "LayoutPositioningGrids", pgPositioning,
         "Layout"},
        {"report grids", [](O& o) { o.LayoutPositioningReportGrids(); }, "LayoutPositioningReportGrids",
         pgPositioningReport, "Layout"},
        {"velocity grid", [](O& o) { o.LayoutVelocityGrid(); }, "LayoutVelocityGrid", pgVelocity, "Layout"},
        {"straightness grid", [](O& o) { o.LayoutStraightnessGrid(); }, "LayoutStraightnessGrid", pgStraightness,
         "Layout"},
    };
    return routes;
}

// Without faces of their own every page's stand-in writes down the call the
// window made before.
TEST(PageFaces, StandInsWriteDownTheWindowsCalls) {
    for (const TRoute& r : Routes()) {
        SCOPED_TRACE(r.name);
        TRecordingModeOperations log;
        TPageFaces faces(log);
        r.call(faces);
        EXPECT_EQ(log.Calls, std::vector<std::string>{r.standIn});
    }
}

// With a face on every page, each operation reaches the face of its page
// and nothing else; the stand-ins hear nothing.
TEST(PageFaces, EveryOperationReachesItsPagesFace) {
    for (const TRoute& r : Routes()) {
        SCOPED_TRACE(r.name);
        TRecordingModeOperations log;
        TPageFaces faces(log);
        std::vector<std::string> heard;
        std::vector<std::unique_ptr<TLoggingFace>> own;
        for (int page = 0; page < kMainPageCount; ++page) {
            own.push_back(std::make_unique<TLoggingFace>(page, heard));
            faces.SetFace(page, own.back().get());
        }
        r.call(faces);
        EXPECT_EQ(heard, std::vector<std::string>{std::to_string(r.page) + " " + r.face});
        EXPECT_TRUE(log.Calls.empty());
    }
}

// A registered face answers for its page only; nullptr brings the stand-in
// back; pages outside the notebook are ignored.
TEST(PageFaces, RegisteringAndTakingAwayAFace) {
    TRecordingModeOperations log;
    log.QuerySaveResult = true;
    TPageFaces faces(log);
    std::vector<std::string> heard;
    TLoggingFace velocity(pgVelocity, heard);
    faces.SetFace(pgVelocity, &velocity);
    EXPECT_TRUE(faces.HasOwnFace(pgVelocity));
    EXPECT_FALSE(faces.HasOwnFace(pgFFT));
    // The face's answer is the operation's answer.
    EXPECT_FALSE(faces.QuerySave(TCloseQuery::Velocity));
    EXPECT_TRUE(faces.QuerySave(TCloseQuery::FFT));
    EXPECT_EQ(&faces.Face(pgVelocity), &velocity);

    faces.SetFace(pgVelocity, nullptr);
    EXPECT_FALSE(faces.HasOwnFace(pgVelocity));
    EXPECT_EQ(faces.Face(pgVelocity).Page(), pgVelocity);
    faces.ShowVelocityPage();
    EXPECT_EQ(log.Calls.back(), "ShowVelocityPage");

    faces.SetFace(kMainPageCount, &velocity);
    faces.SetFace(-1, &velocity);
    EXPECT_EQ(faces.Face(kMainPageCount).Page(), pgIntro);
    for (int page = 0; page < kMainPageCount; ++page) EXPECT_EQ(faces.Face(page).Page(), page);
    // No mode to ask: nothing is asked.
    const size_t before = log.Calls.size();
    EXPECT_TRUE(faces.QuerySave(TCloseQuery::None));
    EXPECT_EQ(log.Calls.size(), before);
}

// The pages that are no measurement's take no key, no entry and no file.
TEST(PageFaces, PagesOfNoMeasurementTakeNothing) {
    for (int page : {pgIntro, pgMenu, pgService, pgParallelism}) {
        SCOPED_TRACE(page);
        TRecordingModeOperations log;
        TPageFaces faces(log);
        IMeasurementMode& face = faces.Face(page);
        face.Enter(true);
        EXPECT_FALSE(face.AcceptCurrentPoint());
        face.StartClick();
        face.ZeroClick();
        face.Layout();
        EXPECT_TRUE(face.QuerySave());
        EXPECT_FALSE(face.ReadFile("/x", false));
        EXPECT_FALSE(face.WriteFile("/x", false));
        EXPECT_TRUE(log.Calls.empty());
    }
}

}  // namespace
}  // namespace qmx
