// The window's mode operations over the page faces: every call reaches the
// face of its page, a recording fallback writes down the call the window
// made before the pages had faces, a registered face takes its page's calls
// until it is taken away again, and without either a page takes nothing.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/main_pages.h"
#include "modes/run/common/page_faces.h"
#include "core/recording_mode_operations.h"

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
        {"readout", [](O& o) { o.Face(pgReadout).Enter(true); }, "ShowReadoutPage", pgReadout, "Enter true"},
        {"positioning", [](O& o) { o.Face(pgPositioning).Enter(false); }, "ShowPositioningPage false", pgPositioning,
         "Enter false"},
        {"report", [](O& o) { o.Face(pgPositioningReport).Enter(true); }, "ShowPositioningReportPage true",
         pgPositioningReport, "Enter true"},
        {"table", [](O& o) { o.Face(pgPositioningTable).Enter(true); }, "ShowPositioningTablePage", pgPositioningTable,
         "Enter true"},
        {"velocity", [](O& o) { o.Face(pgVelocity).Enter(true); }, "ShowVelocityPage", pgVelocity, "Enter true"},
        {"straightness", [](O& o) { o.Face(pgStraightness).Enter(true); }, "ShowStraightnessPage", pgStraightness, "Enter true"},
        {"straightness 3D", [](O& o) { o.Face(pgStraightness3D).Enter(true); }, "ShowStraightness3DPage", pgStraightness3D,
         "Enter true"},
        {"straightness table", [](O& o) { o.Face(pgStraightnessTable).Enter(true); }, "ShowStraightnessTablePage",
         pgStraightnessTable, "Enter true"},
        {"flatness", [](O& o) { o.Face(pgFlatness).Enter(false); }, "ShowFlatnessPage false", pgFlatness, "Enter false"},
        {"FFT", [](O& o) { o.Face(pgFFT).Enter(true); }, "ShowFFTPage", pgFFT, "Enter true"},
        {"MPS", [](O& o) { o.Face(pgMPS).Enter(true); }, "ShowMPSPage true", pgMPS, "Enter true"},
        {"dynamic", [](O& o) { o.Face(pgDynamic).Enter(true); }, "ShowDynamicPage", pgDynamic, "Enter true"},
        {"new straightness run", [](O& o) { o.Face(pgStraightness).Reapply(true); }, "PrepareStraightnessRun", pgStraightness,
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
        {"read positioning", [](O& o) { o.Face(pgPositioning).ReadFile("/a.dt2", true); }, "ReadPositioningFile /a.dt2 true",
         pgPositioning, "ReadFile /a.dt2 true"},
        {"read velocity", [](O& o) { o.Face(pgVelocity).ReadFile("/a.dt3", false); }, "ReadVelocityFile /a.dt3", pgVelocity,
         "ReadFile /a.dt3 false"},
        {"read straightness", [](O& o) { o.Face(pgStraightness).ReadFile("/a.dt4", false); }, "ReadStraightnessFile /a.dt4",
         pgStraightness, "ReadFile /a.dt4 false"},
        {"read flatness", [](O& o) { o.Face(pgFlatness).ReadFile("/a.dt5", false); }, "ReadFlatnessFile /a.dt5", pgFlatness,
         "ReadFile /a.dt5 false"},
        {"read FFT", [](O& o) { o.Face(pgFFT).ReadFile("/a.dt6", false); }, "ReadFFTFile /a.dt6", pgFFT, "ReadFile /a.dt6 false"},
        {"read dynamic", [](O& o) { o.Face(pgDynamic).ReadFile("/a.dt9", false); }, "ReadDynamicFile /a.dt9", pgDynamic,
         "ReadFile /a.dt9 false"},
        {"read MPS", [](O& o) { o.Face(pgMPS).ReadFile("/a.mps", false); }, "ReadMPSFiles /a.mps", pgMPS, "ReadFile /a.mps false"},
        {"write positioning", [](O& o) { o.Face(pgPositioning).WriteFile("/w", false); }, "WritePositioningFile /w false",
         pgPositioning, "WriteFile /w false"},
        {"write velocity", [](O& o) { o.Face(pgVelocity).WriteFile("/w", true); }, "WriteVelocityFile /w true", pgVelocity,
         "WriteFile /w true"},
        {"write straightness", [](O& o) { o.Face(pgStraightness).WriteFile("/w", true); }, "WriteStraightnessFile /w true",
         pgStraightness, "WriteFile /w true"},
        {"write flatness", [](O& o) { o.Face(pgFlatness).WriteFile("/w", false); }, "WriteFlatnessFile /w false", pgFlatness,
         "WriteFile /w false"},
        {"write FFT", [](O& o) { o.Face(pgFFT).WriteFile("/w", true); }, "WriteFFTFile /w true", pgFFT, "WriteFile /w true"},
        {"write dynamic", [](O& o) { o.Face(pgDynamic).WriteFile("/w", false); }, "WriteDynamicFile /w false", pgDynamic,
         "WriteFile /w false"},
        {"write MPS", [](O& o) { o.Face(pgMPS).WriteFile("/w", true); }, "WriteMPSFiles /w true", pgMPS, "WriteFile /w true"},
        {"print report", [](O& o) { o.ReportOutput(pgPositioningReport, TReportOutput::Print); }, "Print 4",
         pgPositioningReport, "Print"},
        {"preview FFT", [](O& o) { o.ReportOutput(pgFFT, TReportOutput::Preview); }, "Preview 11", pgFFT, "Preview"},
        {"readout space", [](O& o) { o.Face(pgReadout).AcceptCurrentPoint(); }, "AcceptCurrentPoint 2", pgReadout, "Accept"},
        {"positioning accept", [](O& o) { o.Face(pgPositioning).AcceptCurrentPoint(); },
         "AcceptCurrentPoint 3", pgPositioning, "Accept"},
        {"straightness accept", [](O& o) { o.Face(pgStraightness).AcceptCurrentPoint(); },
         "AcceptCurrentPoint 7", pgStraightness, "Accept"},
        {"positioning start", [](O& o) { o.Face(pgPositioning).StartClick(); },
         "PozycjonowaniePomiarStartButtonClick", pgPositioning, "Start"},
        {"straightness start", [](O& o) { o.Face(pgStraightness).StartClick(); },
         "ProstoliniowoscPomiarStartButtonClick", pgStraightness, "Start"},
        {"readout zero", [](O& o) { o.Face(pgReadout).ZeroClick(); }, "LinioweZerowanieButtonClick", pgReadout,
         "Zero"},
        {"positioning zero", [](O& o) { o.Face(pgPositioning).ZeroClick(); },
         "PozycjonowaniePomiarZerowanieButtonClick", pgPositioning, "Zero"},
        {"straightness zero", [](O& o) { o.Face(pgStraightness).ZeroClick(); },
         "ProstoliniowoscPomiarZerowanieButtonClick", pgStraightness, "Zero"},
        {"target points", [](O& o) { o.Face(pgPositioning).MenuCommand(TPageCommand::TargetPoints); }, "ShowPunktyForm", pgPositioning, "TargetPoints"},
        {"evaluate", [](O& o) { o.Face(pgPositioningReport).MenuCommand(TPageCommand::EvaluateAgainstStandards); }, "EvaluateAgainstStandards", pgPositioningReport,
         "EvaluateAgainstStandards"},
        {"positioning grids", [](O& o) { o.Face(pgPositioning).Layout(); }, "LayoutPositioningGrids", pgPositioning,
         "Layout"},
        {"report grids", [](O& o) { o.Face(pgPositioningReport).Layout(); }, "LayoutPositioningReportGrids",
         pgPositioningReport, "Layout"},
        {"velocity grid", [](O& o) { o.Face(pgVelocity).Layout(); }, "LayoutVelocityGrid", pgVelocity, "Layout"},
        {"straightness grid", [](O& o) { o.Face(pgStraightness).Layout(); }, "LayoutStraightnessGrid", pgStraightness,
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
    faces.Face(pgVelocity).Enter(true);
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

// Every mode button's common set-up is heard before the page's face.
TEST(PageFaces, ModeButtonsCommonSetUpComesFirst) {
    TRecordingModeOperations log;
    TPageFaces faces(log);
    std::vector<std::string> heard;
    TLoggingFace flatness(pgFlatness, heard);
    faces.SetFace(pgFlatness, &flatness);
    faces.OnModeButton = [&](TModeButton b) { heard.push_back(std::string("set up ") + ModeButtonName(b)); };
    faces.ModeButtonClick(TModeButton::Parallelism);
    faces.ModeButtonClick(TModeButton::FFT);
    EXPECT_EQ(heard,
              (std::vector<std::string>{"set up RownolegloscBitBtn", "10 ModeButtonClick RownolegloscBitBtn",
                                        "set up MenuFFTBitBtn"}));
    EXPECT_EQ(log.Calls, std::vector<std::string>{"ModeButtonClick MenuFFTBitBtn"});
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

// Without a face of its own or a fallback a page takes nothing; a file read
// for a page that holds files is refused and the window hears which; the
// pages of no measurement refuse silently.
TEST(PageFaces, PagesWithoutAFaceTakeNothingAndRefuseTheirFiles) {
    TPageFaces faces;
    std::vector<std::string> refused;
    faces.OnRefusedRead = [&](const std::string& f) { refused.push_back(f); };
    for (int page = 0; page < kMainPageCount; ++page) {
        SCOPED_TRACE(page);
        IMeasurementMode& face = faces.Face(page);
        EXPECT_EQ(face.Page(), page);
        EXPECT_FALSE(faces.HasOwnFace(page));
        face.Enter(true);
        face.Reapply(true);
        EXPECT_FALSE(face.AcceptCurrentPoint());
        EXPECT_TRUE(face.QuerySave());
        EXPECT_FALSE(face.HasData());
        EXPECT_FALSE(face.WriteFile("/m/w", false));
    }
    faces.ModeButtonClick(TModeButton::Velocity);
    EXPECT_FALSE(faces.Face(pgMPS).ReadFile("/m/a.mps", false));
    EXPECT_FALSE(faces.Face(pgPositioning).ReadFile("/m/b.dt2", true));
    EXPECT_FALSE(faces.Face(pgService).ReadFile("/m/c.dt2", false));
    EXPECT_FALSE(faces.Face(pgMenu).ReadFile("/m/d.dt2", false));
    EXPECT_EQ(refused, (std::vector<std::string>{"/m/a.mps", "/m/b.dt2"}));

    // A face registered and taken away again: the page refuses once more.
    std::vector<std::string> heard;
    TLoggingFace mps(pgMPS, heard);
    faces.SetFace(pgMPS, &mps);
    EXPECT_TRUE(faces.Face(pgMPS).ReadFile("/m/e.mps", false));
    faces.SetFace(pgMPS, nullptr);
    EXPECT_FALSE(faces.Face(pgMPS).ReadFile("/m/f.mps", false));
    EXPECT_EQ(refused.back(), "/m/f.mps");
    EXPECT_EQ(heard, std::vector<std::string>{"14 ReadFile /m/e.mps false"});
}

// A fallback put in later answers for the pages without their own face
// only; taken out, those pages take nothing again.
TEST(PageFaces, AFallbackAnswersOnlyForThePagesWithoutTheirOwnFace) {
    TPageFaces faces;
    std::vector<std::string> heard;
    TLoggingFace velocity(pgVelocity, heard);
    faces.SetFace(pgVelocity, &velocity);
    TRecordingModeOperations log;
    faces.SetFallback(&log);
    faces.Face(pgVelocity).Enter(true);
    faces.Face(pgFFT).Enter(true);
    EXPECT_EQ(heard, std::vector<std::string>{"6 Enter true"});
    EXPECT_EQ(log.Calls, std::vector<std::string>{"ShowFFTPage"});
    faces.SetFallback(nullptr);
    faces.Face(pgFFT).Enter(true);
    EXPECT_EQ(log.Calls.size(), 1u);
}

// A face that holds data (or not) and, when it has a question of its own,
// writes down that it was asked and answers Cancel.
class TRunFace : public IMeasurementMode {
public:
    TRunFace(int page, bool ownQuestion, std::vector<int>& asked) : page_(page), own_(ownQuestion), asked_(asked) {}
    int Page() const override { return page_; }
    void Enter(bool) override {}
    bool HasData() const override { return Data; }
    bool QuerySave() override {
        if (!own_) return IMeasurementMode::QuerySave();
        asked_.push_back(page_);
        return false;
    }
    bool Data = true;

private:
    int page_;
    bool own_;
    std::vector<int>& asked_;
};

// Configuration's Apply on a view of a run (report, table, 3D view, a line
// of a flatness-family run) asked the view's own face, which had no question
// and answered "agreed": the unsaved run went unasked. The view's run is its
// measuring page's, whose question comes; a face without a question of its
// own never agrees while it holds data.
TEST(PageFaces, AViewAnswersWithItsRunsPageAndNoFaceAgreesOverData) {
    struct Case {
        int shown;
        bool lineMode;
        int flatnessPageMode;
        int runPage;
    };
    const Case cases[] = {
        {pgPositioningReport, false, 3, pgPositioning}, {pgPositioningTable, false, 3, pgPositioning},
        {pgStraightness3D, false, 3, pgStraightness},  {pgStraightnessTable, false, 3, pgStraightness},
        {pgStraightnessTable, true, 0, pgFlatness},    {pgStraightness, true, 2, pgFlatness},
        {pgPositioning, false, 3, pgPositioning},      {pgMPS, false, 3, pgMPS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("page " + std::to_string(c.shown) + (c.lineMode ? " line" : ""));
        std::vector<int> asked;
        TPageFaces faces;
        std::vector<std::unique_ptr<TRunFace>> owned;
        for (int page : {pgPositioning, pgStraightness, pgFlatness, pgMPS}) {
            owned.push_back(std::make_unique<TRunFace>(page, true, asked));
            faces.SetFace(page, owned.back().get());
        }
        for (int page : {pgPositioningReport, pgPositioningTable, pgStraightness3D, pgStraightnessTable}) {
            owned.push_back(std::make_unique<TRunFace>(page, false, asked));
            faces.SetFace(page, owned.back().get());
        }
        IMeasurementMode& run = faces.RunFace(c.shown, c.lineMode, c.flatnessPageMode);
        EXPECT_EQ(run.Page(), c.runPage);
        EXPECT_TRUE(run.HasData());
        EXPECT_FALSE(run.QuerySave()) << "Cancel keeps the run";
        EXPECT_EQ(asked, std::vector<int>{c.runPage});
        // A view itself, asked directly, does not agree over its data.
        asked.clear();
        IMeasurementMode& shown = faces.Face(c.shown);
        if (c.shown == pgPositioning || c.shown == pgStraightness || c.shown == pgMPS) continue;
        EXPECT_FALSE(shown.QuerySave());
        EXPECT_TRUE(asked.empty());
    }
    // Without data a face without a question has nothing to ask.
    std::vector<int> asked;
    TRunFace view(pgPositioningReport, false, asked);
    view.Data = false;
    EXPECT_TRUE(view.QuerySave());
}

}  // namespace
}  // namespace qmx
