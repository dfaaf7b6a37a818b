// The velocity page without its window: the entry in each link state (the
// command order against the page's description), Start and Stop, the
// sample limit through the page's sampling, the re-apply in each view, the
// save question's answers, New and Menu, and the files: the export against
// a golden file a script writes from the description, ".dt3" files
// against a struct model.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "core/language.h"
#include "core/main_state.h"
#include "core/measurement_file.h"
#include "core/message_boxes.h"
#include "link/page_handler.h"
#include "link/acquisition_state.h"
#include "modes/run/velocity/velocity_page.h"
#include "modes/sampling/recording_sampling_view.h"
#include "modes/sampling/velocity_sampling.h"
#include "readout_fakes.h"
#include "test_util/run_command.h"

namespace qmx::test {
namespace {

const std::string kScript = std::string(QMX_SOURCE_DIR) + "/tests/modes/run/velocity_files.py";

// The velocity window: its controls' states and, in the trace, what it is asked.
class TFakeVelocityView final : public IVelocityView {
public:
    TFakeVelocityView(TTrace& trace, TModeGlobals& modes) : trace_(trace), modes_(modes) {}

    std::string Text(std::string_view key) const override { return std::string(key); }
    void ShowVelocityNotebookPage(bool results) override { Add(results ? "page 6 Cykl" : "page 6 Pomiar"); }
    void SetCaption(const std::string& c) override { Caption = c; }
    void SetMessage(const std::string& t, bool v) override { Message = v ? t : ""; }
    void ShowDisplayPanel(bool v) override { Display = v; }
    void ShowMeanPanel(bool v) override { MeanPanel = v; }
    void SetMeanText(const std::string& t) override { MeanText = t; }
    void ShowChartMessage(const std::string& t) override { ChartMessage = t; }
    void HideChartMessage() override { ChartMessage.clear(); }
    void ShowStartButton(bool v) override { Start = v; }
    void SetStartCaption(const std::string& c) override { StartCaption = c; }
    void ShowAcceptButton(bool v) override { Accept = v; }
    void ShowSignButtons(bool v) override { Signs = v; }
    bool TableChecked() const override { return TableItem; }
    void ShowValueTable(bool v) override { Table = v; }
    void SetChartPopupMenu(bool a) override { Popup = a; }
    void SetMeasuringBar(bool a) override { Bar = a; }
    void SetVerticalAxisAutomatic() override {}
    void RedrawChart(bool keep) override { Add(keep ? "redraw keep" : "redraw"); }
    std::optional<TVelocityVisibleRange> VisibleRange() const override { return Visible; }
    bool NumberedBySample() const override { return BySample; }
    void CheckXAxisItems(bool bySample) override { BySample = bySample; }
    bool AxisDialog() override { return Add("axis dialog"), true; }
    void CopyChartToClipboard() override { Add("copy"); }
    void ApplyUnitsAndPrecision() override {}
    void UpdateAcceptanceControls() override { Accept = true; }
    void UpdateMenus() override {}
    void UpdateStatusInfo() override {}
    void ShowMainMenu() override { Add("menu"); }
    bool ConfirmLeaveMeasurement() override { return Leave; }
    bool SaveRun() override {
        Add("save");
        return SaveSucceeds;
    }
    void StampMeasurementHeader() override { Add("stamp"); }
    void SetMeasurementRunning(bool r) override { modes_.Run.Set(r); }
    void RestartSignal() override { Add("RestartSignal"); }
    void EnablePrintButtons(bool) override {}
    bool PrintReport(TReportOutput, const std::string& d) override { return Add("report " + d), true; }
    void MeasuringBarReset() override {}

    std::string Caption, Message, MeanText, ChartMessage, StartCaption;
    bool Display = false, MeanPanel = false, Start = false, Accept = false, Signs = false, Table = false;
    bool TableItem = true, Popup = true, Bar = false, BySample = false, Leave = true, SaveSucceeds = true;
    std::optional<TVelocityVisibleRange> Visible;

private:
    void Add(std::string s) { trace_.push_back(std::move(s)); }
    TTrace& trace_;
    TModeGlobals& modes_;
};

// The window's state with its collections made, as at start-up.
struct TStateWithData : TMainState {
    TStateWithData() { CreateCollections(); }
};

class VelocityPageTest : public ::testing::Test {
protected:
    VelocityPageTest() : clock(trace), head(trace), view(trace, state.Modes) {
        language.LoadLanguageStrings("en");
        head.firstData.SetEvent();
        page.emplace(
            TVelocityContext{
                head,
                clock,
                state,
                run,
                boxes,
                [] {
                    return THeadResolution{1, 1, 0};
                },
                [this] { return unit; },
                [this] { return fileName; },
                [this] { fileName.clear(); },
                [this](const std::string& f) { recent.push_back(f); },
                [this] {
                    return TMeasurementFileContext{state.HeldRun().Header, state.Modes.Positioning3D, angleUnit, 6};
                },
                [this] { trace.push_back("LinioweZerowanie"); },
                {}},
            view);
    }
    ~VelocityPageTest() override {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    TTrace Enter() {
        trace.clear();
        page->ShowVelocityPage();
        return trace;
    }
    void Samples(int n) {
        run.Measurement.ClearVelocityCycles();
        for (int i = 0; i < n; ++i) run.Measurement.StoreVelocitySample(i, 10.0 + i);
    }
    // A run started by Start with n samples through the page's sampling.
    void MeasureRun(int n, bool stop) {
        page->StartClick();
        TRecordingSamplingView sampling;
        sampling.OnFinish = [this] { page->Finish(); };
        TVelocitySampling handler(run.Measurement, sampling, [] { return TVelocityOptions{}; });
        TSignalFields f;
        handler.HandleSample(f);
        for (int i = 0; i < n && state.Modes.Run.Running(); ++i) {
            f.Value = 10.0 + i;
            handler.HandleSample(f);
        }
        if (stop) page->StartClick();
    }
    std::string Path(const std::string& name) {
        std::filesystem::create_directories(dir);
        return (dir / name).string();
    }

    TTrace trace;
    TTraceClock clock;
    TRecordingHead head;
    TStateWithData state;
    TFakeVelocityView view;
    TLanguage language{std::string(QMX_SOURCE_DIR) + "/data/Languages"};
    TScriptedDialogs dialogs;
    TMessageBoxes boxes{dialogs, language};
    TVelocityRun run{state.Data()->CurrentCycles, state.Fields.DataSaved};
    std::optional<TVelocityPage> page;
    int unit = 0, angleUnit = 0;
    std::string fileName;
    std::vector<std::string> recent;
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
        ("qmx_velocity_" + std::to_string(::getpid()) + "_" +
         ::testing::UnitTest::GetInstance()->current_test_info()->name());
};

// The entry's command order in each link state: the start command and its
// wait, then 58, the averaging (101 with 1 nm), meteo, 73 and the pause,
// the stable or unstable branch, and the data request, 52, zero and the
// signal thread; without a link only the start.
TEST_F(VelocityPageTest, EntryCommandOrderByLinkState) {
    const TTrace start = {"Signal", "B0 52 0 1", "wait 3000", "page 6 Pomiar", "redraw"};
    const TTrace setUp = {"B0 58 0 0", "B0 101 1 0", "MeteoOn", "B0 73 0 0", "sleep 100"};
    auto join = [](TTrace a, const TTrace& b, const TTrace& c = {}) {
        a.insert(a.end(), b.begin(), b.end());
        a.insert(a.end(), c.begin(), c.end());
        return a;
    };
    struct TCase {
        const char* name;
        bool link, stable, headOn, znr;
        TTrace expected;
        std::string message;
    };
    const TCase cases[] = {
        {"no link", false, true, true, false, start, "InfoBrakInterf"},
        {"stable", true, true, true, false,
         join(start, setUp, {"B0 60 0 0", "B0 87 0 0", "RequestData", "B0 52 0 0", "Zero", "Signal"}), ""},
        {"unstable", true, false, true, false,
         join(start, setUp, {"B0 60 0 0", "RequestData", "B0 52 0 0", "Zero", "Signal"}), "InfoLasTrakWygrz"},
        {"second-line head off", true, false, false, true,
         join(start, setUp, {"B0 60 0 0", "RequestData", "B0 52 0 0", "Zero", "Signal"}), "InfoLaserOff"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        head.Link = c.link, head.Stable = c.stable, head.HeadOn = c.headOn, head.Znr = c.znr;
        EXPECT_EQ(Enter(), c.expected);
        EXPECT_EQ(view.Message, c.message);
        EXPECT_EQ(view.Start, c.link && c.stable);
        EXPECT_EQ(view.Display, c.link && c.stable);
        EXPECT_EQ(view.StartCaption, "InfoStartBut");
        EXPECT_FALSE(view.Bar);
        EXPECT_EQ(view.Caption, std::string(c.znr ? "CapKalvimorZNR" : "CapKalvimor") + " - CapPomPred");
    }
}

// A page entered while the laser warmed up leaves its message once the state
// the status bar is given says the laser is ready, for an idle page and a
// run alike; states that still say "not ready" keep the message, and a
// page that found the laser ready is left alone.
TEST_F(VelocityPageTest, WarmingUpEndsWhenTheStatusBarsStateSaysReady) {
    struct TCase {
        const char* name;
        bool running;
        std::vector<uint8_t> notYet;  // states that keep the message
        uint8_t ready;
    };
    const TCase cases[] = {
        {"idle, laser stable", false, {dsLaserNotStable, dsHeadOff, dsNoLink}, dsNone},
        {"a run, laser stable", true, {dsLaserNotStable}, dsNone},
        {"idle, stabilisation warning", false, {}, dsStabilizationWarning},
        {"a run, low signal", true, {}, dsSignalTooLow},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        head.Link = true, head.Stable = false;
        view.SetMeasurementRunning(c.running);
        Enter();
        ASSERT_EQ(view.Message, "InfoLasTrakWygrz");
        ASSERT_FALSE(view.Start);
        EXPECT_TRUE(page->WaitingForLaser());
        for (uint8_t s : c.notYet) {
            page->DeviceStateShown(s);
            EXPECT_EQ(view.Message, "InfoLasTrakWygrz") << int(s);
            EXPECT_FALSE(view.Start) << int(s);
        }
        trace.clear();
        page->DeviceStateShown(c.ready);
        EXPECT_EQ(view.Message, "");
        EXPECT_TRUE(view.Start);
        EXPECT_TRUE(view.Display);
        EXPECT_FALSE(page->WaitingForLaser());
        // No command: the entry's unstable branch started the head as the
        // stable one does.
        EXPECT_TRUE(trace.empty()) << trace.front();
        EXPECT_EQ(view.StartCaption, c.running ? "InfoStopBut" : "InfoStartBut");
        EXPECT_EQ(view.ChartMessage, c.running ? "InfoPomPred" : "");
        view.SetMeasurementRunning(false);
        view.ChartMessage.clear();
    }
    // Found ready at the entry: a later state changes nothing.
    head.Stable = true;
    Enter();
    view.Start = false;
    page->DeviceStateShown(dsNone);
    EXPECT_FALSE(view.Start);
}

// Start runs the entry in the running state; Stop finishes with the header
// stamped and the results view; the mean covers the samples.
TEST_F(VelocityPageTest, StartAndStop) {
    page->StartClick();
    EXPECT_TRUE(state.Modes.Run.Running());
    EXPECT_EQ(view.StartCaption, "InfoStopBut");
    EXPECT_EQ(view.ChartMessage, "InfoPomPred");
    EXPECT_FALSE(view.Accept);
    EXPECT_FALSE(view.Signs);
    EXPECT_FALSE(view.Popup);
    EXPECT_TRUE(state.Fields.RunMeasured);
    for (int i = 0; i < 3; ++i) run.Measurement.StoreVelocitySample(i, 10.0 + i);
    trace.clear();
    page->StartClick();
    EXPECT_FALSE(state.Modes.Run.Running());
    EXPECT_EQ(trace, (TTrace{"stamp", "RestartSignal", "page 6 Cykl", "redraw"}));
    EXPECT_TRUE(page->ResultsShown());
    EXPECT_TRUE(view.Bar);
    // The chart's menu the run took away is back on the results.
    EXPECT_TRUE(view.Popup);
    EXPECT_EQ(view.ChartMessage, "");
    EXPECT_EQ(view.MeanText, "InfoPredSred: 11.000 mm/s");
    EXPECT_EQ(view.Caption, "CapKalvimor - CapPomPred - untitled");
}

// The run ends at 5999 samples with the message naming 6000; every sample
// the sampling handed over is kept in order.
TEST_F(VelocityPageTest, SampleLimit) {
    page->StartClick();
    TRecordingSamplingView sampling;
    sampling.OnFinish = [this] { page->Finish(); };
    TVelocitySampling handler(run.Measurement, sampling, [] { return TVelocityOptions{}; });
    TSignalFields f;
    handler.HandleSample(f);
    for (int i = 0; i < 6100 && state.Modes.Run.Running(); ++i) {
        f.Value = i * 0.25;
        handler.HandleSample(f);
    }
    EXPECT_FALSE(state.Modes.Run.Running());
    ASSERT_EQ(run.SampleCount(), 5999);
    for (int i = 0; i < 5999; ++i) ASSERT_EQ(run.Cycles()[0].Punkt[i].Dystans, i * 0.25) << i;
    EXPECT_EQ(sampling.Calls, (std::vector<std::string>{"FinishVelocityMeasurement", "Error(ErrZaDuzLiczPunkt,6000)"}));
    EXPECT_TRUE(page->ResultsShown());
}

// Re-apply after the configuration dialog: in the idle measuring view (and
// forced) a fresh empty run without a question; in the results view only
// the redraw; while running the run ends first and the save question
// decides: Yes saves and restarts, No restarts, Cancel keeps the results.
TEST_F(VelocityPageTest, ReapplyByView) {
    struct TCase {
        const char* name;
        bool running, results, force;
        std::optional<TModalResult> answer;
        bool saveSucceeds;
        bool freshRun;  // the measuring view with no samples
        int saves;
    };
    const TCase cases[] = {
        {"idle measuring view", false, false, false, std::nullopt, true, true, 0},
        {"results view", false, true, false, std::nullopt, true, false, 0},
        {"results view forced", false, true, true, std::nullopt, true, true, 0},
        {"running, Yes", true, false, false, mrYes, true, true, 1},
        {"running, Yes, save cancelled", true, false, false, mrYes, false, false, 1},
        {"running, No", true, false, false, mrNo, true, true, 0},
        {"running, Cancel", true, false, false, mrCancel, true, false, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        page->MenuButtonClick();
        if (c.running) {
            MeasureRun(40, false);
        } else if (c.results) {
            Samples(40);
            run.SetSaved(true);
            page->ShowResults();
        }
        ASSERT_EQ(state.Modes.Run.Running(), c.running);
        if (c.answer) dialogs.AnswerMessage(*c.answer);
        view.SaveSucceeds = c.saveSucceeds;
        trace.clear();
        page->Reapply(c.force);
        EXPECT_EQ(dialogs.PendingAnswers(), 0u);
        EXPECT_FALSE(state.Modes.Run.Running());
        EXPECT_EQ(std::count(trace.begin(), trace.end(), "save"), c.saves);
        EXPECT_EQ(page->ResultsShown(), !c.freshRun);
        EXPECT_EQ(run.SampleCount(), c.freshRun ? 0 : 40);
        if (c.running) {
            EXPECT_EQ(trace[0], "stamp") << "the run ends as by Stop first";
        }
    }
    EXPECT_TRUE(dialogs.Failures().empty());
}

// New and Menu ask about unsaved samples; Cancel keeps the page and its data.
TEST_F(VelocityPageTest, NewAndMenuWithCancel) {
    MeasureRun(10, true);
    ASSERT_TRUE(page->ResultsShown());
    dialogs.AnswerMessage(mrCancel).AnswerMessage(mrCancel).AnswerMessage(mrNo);
    page->NewClick();
    page->MenuClick();
    EXPECT_EQ(run.SampleCount(), 10);
    EXPECT_TRUE(page->ResultsShown());
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "menu"), 0);
    page->MenuClick();
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "menu"), 1);
    ASSERT_EQ(dialogs.Requests().size(), 3u);
    EXPECT_EQ(dialogs.Requests()[0].Icon, TMsgIcon::Question);
    EXPECT_EQ(dialogs.Requests()[0].Buttons, TMsgButtons::YesNoCancel);
}

// The mean after a zoom covers only the samples on the visible range.
TEST_F(VelocityPageTest, MeanOfVisibleSamples) {
    Samples(100);  // 10 .. 109 mm/s at i / 25 s
    view.Visible = TVelocityVisibleRange{1.0, 2.0};  // samples 25 .. 50
    page->ShowMeanVelocity();
    EXPECT_EQ(view.MeanText, "InfoPredSred: 47.500 mm/s");  // (35 + 60) / 2
    view.BySample = true;
    view.Visible = TVelocityVisibleRange{1.0, 4.0};  // samples 0 .. 3
    unit = 1;  // mm/min
    page->ShowMeanVelocity();
    EXPECT_EQ(view.MeanText, "InfoPredSred: 690.0000 mm/min");
}

// A 51-sample run exports 51 lines "0." .. "50." with times 0.00 .. 2.00
// after the header, byte for byte as the script writes them; the export
// neither sets the saved flag nor touches the recent list.
TEST_F(VelocityPageTest, ExportEqualsGolden) {
    TNaglowekPliku& h = state.HeldRun().Header;
    h.TypMaszyny = "Frezarka Łódź", h.NumerSeryjny = "SN-7", h.Operator = "Kowalski", h.Firma = "Zakład";
    h.DataPomiaru = "2026-12-13", h.Os = "X", h.TemperaturaPowietrza = "20.1", h.TemperaturaMaterialu = "20.4";
    h.Wilgotnosc = "45", h.Cisnienie = "1013.2", h.TemperaturaOdniesienia = "20.0";
    h.Informacje = {"pierwsza", "", "trzecia", "", ""};
    run.Measurement.ClearVelocityCycles();
    for (int i = 0; i < 51; ++i) run.Measurement.StoreVelocitySample(i, 12.5 + 0.125 * i - (i % 3) * 0.0005);
    run.SetSaved(false);
    const std::string out = Path("run.txt"), golden = Path("golden.txt");
    ASSERT_TRUE(page->WriteFile(out, true));
    ASSERT_EQ(RunCommand("/usr/bin/python3 " + kScript + " golden " + golden).ExitCode, 0);
    auto bytes = [](const std::string& f) {
        std::ifstream in(f, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    EXPECT_EQ(bytes(out), bytes(golden));
    EXPECT_FALSE(run.Saved());
    EXPECT_TRUE(recent.empty());
    EXPECT_TRUE(page->ResultsShown());
}

// ".dt3" written by the page reads back in the struct model and a model's
// file reads into the page; an empty file gives no samples and counts as
// saved; a failed read keeps the data in memory.
TEST_F(VelocityPageTest, Dt3FilesAgainstStructModel) {
    state.HeldRun().Header.TypMaszyny = "Tokarka Ż";
    run.Measurement.ClearVelocityCycles();
    const double values[] = {0.0, -1.5, 1e-7, 123456.789, 2.0 / 3.0};
    for (int i = 0; i < 5; ++i) run.Measurement.StoreVelocitySample(i, values[i]);
    run.SetSaved(false);
    const std::string written = Path("w.dt3");
    ASSERT_TRUE(page->WriteFile(written, false));
    EXPECT_TRUE(run.Saved());
    EXPECT_EQ(recent, std::vector<std::string>{written});
    std::ostringstream expected;
    expected << "Tokarka Ż\n";
    for (double v : values) {
        const TCommandResult r = RunCommand("/usr/bin/python3 -c 'print(repr(float.fromhex(\"" + [&] {
            char b[64];
            std::snprintf(b, sizeof b, "%a", v);
            return std::string(b);
        }() + "\")))'");
        expected << r.Out;
    }
    const TCommandResult read = RunCommand("/usr/bin/python3 " + kScript + " read " + written);
    ASSERT_EQ(read.ExitCode, 0) << read.Out;
    EXPECT_EQ(read.Out, expected.str());

    const std::string model = Path("m.dt3");
    ASSERT_EQ(RunCommand("/usr/bin/python3 " + kScript + " write " + model + " 1.25 -2.5 3e-3").ExitCode, 0);
    run.SetSaved(false);
    EXPECT_TRUE(page->ReadFile(model));
    ASSERT_EQ(run.SampleCount(), 3);
    EXPECT_EQ(run.Cycles()[0].Punkt[1].Dystans, -2.5);
    EXPECT_EQ(run.Cycles()[0].Punkt[2].Dystans, 3e-3);
    EXPECT_EQ(state.HeldRun().Header.TypMaszyny, "Tokarka Ż") << "no header applier bound in this fixture";
    EXPECT_TRUE(run.Saved());

    const std::string empty = Path("e.dt3");
    ASSERT_EQ(RunCommand("/usr/bin/python3 " + kScript + " write " + empty).ExitCode, 0);
    run.SetSaved(false);
    EXPECT_TRUE(page->ReadFile(empty));
    EXPECT_EQ(run.SampleCount(), 0);
    EXPECT_TRUE(run.Saved());
    EXPECT_TRUE(page->ResultsShown());

    Samples(4);
    run.SetSaved(false);
    {
        std::ofstream broken(Path("b.dt3"), std::ios::binary);
        broken << "not a velocity file";
    }
    dialogs.AnswerMessage(mrOk);
    EXPECT_FALSE(page->ReadFile(Path("b.dt3")));
    EXPECT_EQ(run.SampleCount(), 4);
    EXPECT_FALSE(run.Saved());
    ASSERT_FALSE(dialogs.Requests().empty());
    EXPECT_EQ(dialogs.Requests().back().Text, language.GetLanguageText("ErrBladOdczPlikDane"));
}

// The chart message's place and the value table's columns.
TEST(VelocityLayout, ChartMessageAndColumns) {
    EXPECT_EQ(VelocityChartMessagePlace(10, 20, 400, 300, 100, 30), (TLabelPlace{160, 140}));
    EXPECT_EQ(VelocityChartMessagePlace(0, 0, 401, 301, 51, 13), (TLabelPlace{174, 137}));
    EXPECT_EQ(VelocityGridColumnWidth(600, 8), 192);
}

// A link open without the head started up streams nothing: Start says how
// to start the head and starts no run.
TEST_F(VelocityPageTest, StartOverALinkWhoseHeadIsNotStartedRefuses) {
    head.Ready = false;
    dialogs.AnswerMessage(mrOk);
    page->StartClick();
    EXPECT_FALSE(state.Modes.Run.Running());
    ASSERT_EQ(dialogs.Requests().size(), 1u);
    EXPECT_EQ(dialogs.Requests()[0].Text, language.GetLanguageText("ErrStartGlowicaNieUruchomiona"));
}

}  // namespace
}  // namespace qmx::test
