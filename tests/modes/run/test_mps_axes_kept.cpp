// An axis measured for the MPS page is part of its set until the operator
// drops it: every way out of the positioning page measuring it (its Back,
// a lamp's re-entry, closing the program, New) either takes the axis to
// the set and shows the set, or asks the set's own question, never the
// plain positioning run's (which wrote a file of no set and cleared the
// axis). The positioning page runs a replayed machine; the MPS page is
// its window-free logic over the same state, wired as the window wires
// them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "core/main_pages.h"
#include "core/main_state.h"
#include "modes/run/mps/mps_page.h"
#include "modes/run/positioning_page_fakes.h"
#include "modes/shell/navigation.h"

namespace qmx {
namespace {

namespace fs = std::filesystem;
using test::TPageReplay;
using test::TReplayOptions;
using test::TVisit;

class TSetView final : public IMPSPageView {
public:
    std::vector<std::string> Asked;
    std::vector<TModalResult> Answers;
    int Shown = 0;

    std::string Text(std::string_view key) const override { return std::string(key); }
    void ShowPage() override { ++Shown; }
    void ShowMainMenu() override {}
    void SetCaption(const std::string&) override {}
    void SetPrintEnabled(bool) override {}
    void ShowAxisChoice(int) override {}
    void ResetCharts() override {}
    void ResetHoverDepth() override {}
    void DrawSurfaces() override {}
    void ClearResult() override {}
    void ProcessMessages() override {}
    void ApplyUnitsAndPrecision() override {}
    void UpdateMenus() override {}
    void UpdateStatusInfo() override {}
    TModalResult MessageBox(const std::string& text, const std::string&, TMsgButtons, TMsgIcon) override {
        Asked.push_back(text);
        if (Answers.empty()) return mrOk;
        const TModalResult r = Answers.front();
        Answers.erase(Answers.begin());
        return r;
    }
};

// The faces of the two pages, as the window's mode operations give them.
class TTwoPages final : public IModeOperations {
public:
    TTwoPages(IMeasurementMode& positioning, IMeasurementMode& mps) : positioning_(positioning), mps_(mps) {}
    std::vector<TModeButton> Buttons;
    IMeasurementMode& Face(int page) const override { return page == pgMPS ? mps_ : positioning_; }
    void ModeButtonClick(TModeButton button) override { Buttons.push_back(button); }

private:
    IMeasurementMode& positioning_;
    IMeasurementMode& mps_;
};

TReplayOptions AxisRun() {
    TReplayOptions o;
    o.ThreeAxis = true;
    o.Targets = {0, 10, 20, 30};
    return o;
}

// An MPS set with `held` axes measured before (synthetic cycles), the next
// axis measured on the positioning page by a replayed machine.
struct TSetBench {
    explicit TSetBench(int held) : r(AxisRun()) {
        TMainState& state = r.replay.State;
        dir = fs::temp_directory_path() / ("qmx_mps_kept_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        TMPSPageContext c{state, files, set};
        c.Save = [this] {
            ++saves;
            return mps->WriteMPSFiles((dir / "set.dt9").string());
        };
        mps = std::make_unique<TMPSPage>(c, view);
        mps->MPSBitBtnClick();
        for (int a = 0; a < held; ++a) {
            TCyklItem& cycle = set.Axis(a).Add();
            for (int i = 0; i < 3; ++i) {
                cycle.Punkt.Add() = TPunktItem{100.0 * i, 0.001 * (a + 1), -0.001};
                cycle.Punkt_X.Add() = TPunktItem{100.0 * i, 0.0, 0.0};
                cycle.Punkt_Y.Add() = TPunktItem{100.0 * i, 0.0, 0.0};
            }
        }
        set.DataSaved = held == 0;
        mps->ShowMPSAxis(held + 1);
        // As the window wires the positioning page's return.
        r.MPS = true;
        r.MPSSet.CopyCycles = [this] { set.StoreRun(r.replay.Data.CurrentCycles); };
        r.MPSSet.Show = [this] { mps->ShowMPSPage(false); };
        r.MPSSet.QuerySave = [this] { return mps->QuerySaveMPS(); };
        r.MPSSet.ConfirmOverwrite = [this] { return mps->ConfirmAxisOverwrite(); };
        view.Shown = 0;
    }
    ~TSetBench() { fs::remove_all(dir); }

    // Two points of the axis, its run left open or stopped.
    void MeasureTwoPoints(bool stop) {
        r.page.StartClick();
        const std::vector<TVisit> plan = r.replay.Plan();
        r.replay.Visit(plan[0]);
        r.replay.Visit(plan[1]);
        ASSERT_EQ(r.replay.Stored(), 2);
        if (stop) r.page.StartClick();
    }
    // The window's question for a run open: left, finished as Stop finishes it.
    bool ConfirmLeave() {
        if (r.replay.State.Modes.Run.Open()) {
            ++leaveAsked;
            r.page.Finish();
        }
        return true;
    }

    TPageReplay r;
    TMPSRun set;
    TNaglowekPliku header;
    bool threeAxis = false;
    int angleUnit = 0;
    TMeasurementFileContext files{header, threeAxis, angleUnit, pgMPS};
    TSetView view;
    std::unique_ptr<TMPSPage> mps;
    fs::path dir;
    int saves = 0, leaveAsked = 0;
};

enum class TAxisState { Running, Finished, NoPoint };
enum class TWay { Back, SignalLamp, Close, New };

const char* Name(TAxisState s) {
    return s == TAxisState::Running ? "running" : s == TAxisState::Finished ? "finished" : "no point";
}
const char* Name(TWay w) {
    switch (w) {
        case TWay::Back: return "back";
        case TWay::SignalLamp: return "lamp";
        case TWay::Close: return "close";
        case TWay::New: return "new";
    }
    return "";
}

struct TAxisCase {
    int held;  // axes measured before this one
    TAxisState state;
    TWay way;
    TModalResult answer;  // to the one question the way asks (mrNone: none asked)
    std::vector<std::string> asked;
    int axesAfter;  // axes the set holds afterwards
    bool goesOn;  // the way carried on (closed, or a fresh run begun)
    int saves = 0;
};

const TAxisCase kAxisCases[] = {
    // Back and the lamps take the axis to the set unasked (a run open is
    // asked for first) and show the set.
    {0, TAxisState::Running, TWay::Back, mrNone, {}, 1, true},
    {1, TAxisState::Finished, TWay::Back, mrNone, {}, 2, true},
    {0, TAxisState::Running, TWay::SignalLamp, mrNone, {}, 1, true},
    {1, TAxisState::Finished, TWay::SignalLamp, mrNone, {}, 2, true},
    {2, TAxisState::Finished, TWay::SignalLamp, mrNone, {}, 3, true},
    {2, TAxisState::Running, TWay::SignalLamp, mrNone, {}, 3, true},
    {1, TAxisState::NoPoint, TWay::SignalLamp, mrNone, {}, 1, true},
    // Closing the program: the axis joins the set, then the set's question.
    {0, TAxisState::Finished, TWay::Close, mrNo, {"InfoAplTrakPom"}, 1, false},
    {1, TAxisState::Running, TWay::Close, mrYes, {"InfoAplTrakPom"}, 2, true},
    {2, TAxisState::Finished, TWay::Close, mrCancel, {"InfoPomNieZap"}, 3, false},
    {2, TAxisState::Running, TWay::Close, mrYes, {"InfoPomNieZap"}, 3, true, 1},
    {2, TAxisState::Finished, TWay::Close, mrNo, {"InfoPomNieZap"}, 3, true},
    {1, TAxisState::NoPoint, TWay::Close, mrNo, {"InfoAplTrakPom"}, 1, false},
    {0, TAxisState::NoPoint, TWay::Close, mrNone, {}, 0, true},
    // New measures the axis again: asked as the set asks it, the run kept on No.
    {1, TAxisState::Finished, TWay::New, mrNo, {"InfoPomNadpisz"}, 1, false},
    {1, TAxisState::Finished, TWay::New, mrYes, {"InfoPomNadpisz"}, 1, true},
    {2, TAxisState::Running, TWay::New, mrNo, {"InfoPomNadpisz"}, 2, false},
};

class MPSAxisWayOut : public ::testing::TestWithParam<TAxisCase> {};

TEST_P(MPSAxisWayOut, KeepsTheAxisInItsSetOrAsksTheSetsOwnQuestion) {
    const TAxisCase& c = GetParam();
    TSetBench b(c.held);
    if (c.state == TAxisState::NoPoint) {
        b.r.page.StartClick();
        b.r.page.StartClick();
    } else {
        b.MeasureTwoPoints(c.state == TAxisState::Finished);
    }
    const TCykl measured = b.r.replay.Data.CurrentCycles;
    if (c.answer != mrNone) b.view.Answers = {c.answer};

    bool goesOn = false;
    switch (c.way) {
        case TWay::Back:
            b.ConfirmLeave();  // the window's, which the page's Back asks
            b.r.page.PozycjonowanieRaportPrzegladanieMenuButtonClick();
            goesOn = b.view.Shown > 0;
            break;
        case TWay::SignalLamp: {
            TTwoPages ops(b.r.page, *b.mps);
            const bool enter = MayReenterCurrentMode(
                ops, b.r.replay.State, pgPositioning, [&b] { return b.ConfirmLeave(); },
                [&b] { b.r.page.PozycjonowanieRaportPrzegladanieMenuButtonClick(); });
            if (enter) ReenterCurrentMode(ops, pgPositioning, false);
            EXPECT_TRUE(ops.Buttons.empty()) << "a fresh positioning run entered";
            goesOn = b.view.Shown > 0;
            break;
        }
        case TWay::Close:
            b.ConfirmLeave();
            goesOn = b.r.page.QuerySave();
            break;
        case TWay::New:
            b.ConfirmLeave();
            b.r.page.PozycjonowanieCyklNowyButtonClick();
            goesOn = !b.r.replay.Data.HasData();
            break;
    }

    EXPECT_EQ(b.view.Asked, c.asked);
    EXPECT_EQ(b.r.view.AskSaveCalls, 0) << "the plain run's save question";
    EXPECT_EQ(b.r.Count("save"), 0) << "a positioning file of its own";
    EXPECT_EQ(goesOn, c.goesOn);
    EXPECT_EQ(b.set.AxesWithData(), c.axesAfter);
    EXPECT_EQ(b.saves, c.saves);
    EXPECT_EQ(b.leaveAsked, c.state == TAxisState::Running ? 1 : 0);
    const bool taken = c.way != TWay::New && c.state != TAxisState::NoPoint;
    if (taken) {
        // The set's axis is the run as measured, every point of it.
        EXPECT_EQ(b.set.Axis(c.held), b.r.replay.Data.CurrentCycles);
        EXPECT_FALSE(b.set.DataSaved && b.saves == 0);
    }
    if (c.way == TWay::New && !c.goesOn) {
        EXPECT_EQ(b.r.replay.Data.CurrentCycles, measured) << "the axis kept on the page";
    }
    if (b.saves > 0) {
        // The set written holds every axis measured, this one too.
        TMPSRun read;
        TSetView quiet;
        TNaglowekPliku h;
        bool three = false;
        int unit = 0;
        TMeasurementFileContext f{h, three, unit, pgMPS};
        TMPSPage reader(TMPSPageContext{b.r.replay.State, f, read}, quiet);
        ASSERT_TRUE(reader.ReadMPSFiles((b.dir / "set.dt9").string()));
        EXPECT_EQ(read.AxesWithData(), 3);
        ASSERT_EQ(read.Axis(2).Count(), b.set.Axis(2).Count());
        EXPECT_EQ(read.Axis(2)[0].Punkt.Count(), 2);
    }
}

std::string AxisCaseName(const ::testing::TestParamInfo<TAxisCase>& i) {
    const TAxisCase& c = i.param;
    std::string name = std::string(Name(c.way)) + "_" + std::to_string(c.held) + "_held_" + Name(c.state);
    if (c.answer == mrYes) name += "_yes";
    if (c.answer == mrNo) name += "_no";
    if (c.answer == mrCancel) name += "_cancel";
    for (char& ch : name)
        if (ch == ' ') ch = '_';
    return name;
}

void PrintTo(const TAxisCase& c, std::ostream* os) { *os << AxisCaseName({c, 0}); }

INSTANTIATE_TEST_SUITE_P(EveryWay, MPSAxisWayOut, ::testing::ValuesIn(kAxisCases), AxisCaseName);

}  // namespace
}  // namespace qmx
