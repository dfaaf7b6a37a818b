// Pages 11 and 15 in the running program against the head emulator: the FFT
// page entered from the menu page records a single window, shows it on the
// time chart and its spectrum, and redraws into the same series run after
// run; the dynamic page records its budget and shows it, and a damaged frame
// during its run turns the CRC indicator to error until the next entry; a
// circularity run on a scripted circle ends with its return pass and draws
// the circle on the polar chart.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/circle_path.h"
#include "app/main_form.h"
#include "app/qmx_application.h"
#include "charts/engine/chart.h"
#include "charts/engine/series_types.h"
#include "core/controls/real_spin_edit.h"
#include "evaluation/circularity.h"
#include "head_emulator_core.h"
#include "link/scaled_clock.h"
#include "modes/pages/dynamic/dynamic_chart_step.h"
#include "modes/pages/dynamic/dynamic_page_window.h"
#include "modes/pages/fft/fft_chart_step.h"
#include "modes/pages/fft/fft_page_window.h"
#include "modes/sampling/sampling_handlers.h"
#include "platform/controls/buttons.h"
#include "platform/controls/comctrls.h"
#include "platform/controls/menus.h"
#include "platform/controls/notebook.h"
#include "platform/controls/stdctrls.h"
#include "platform/rtl/dialogs.h"
#include "service_tab_shell.h"
#include "shell_fixture.h"
#include "test_util/gui_test_env.h"

namespace qmx {
namespace {

namespace fs = std::filesystem;

class SampledPagesWindow : public ::testing::Test {
protected:
    // machineClock: the head's time (its streams and their sleeps).
    void Open(const test::TEmulatorFaults& faults, IClock* machineClock = nullptr) {
        test::EnsureGuiSession();
        folder_ = std::make_unique<test::TShellFolder>("qmx_sampled_pages_");
        emu_ = std::make_unique<test::THeadEmulator>(faults, machineClock);
        ASSERT_TRUE(emu_->OpenPty());
        ASSERT_TRUE(emu_->Start());
        ASSERT_NO_FATAL_FAILURE(test::MenuPageOnEmulator(
            shell_, form_, *folder_,
            folder_->Options(dialogs_, timers_, clock_, [] { return std::vector<std::string>{}; }), emu_->PtyPath()));
        // The start-up's waits passed quickly; the runs judge the head's
        // answers and silences in real time, as on a machine, so a loaded
        // computer neither misses an acknowledgement nor loses the link.
        clock_.RealTime(true);
    }
    void TearDown() override {
        if (shell_) shell_->Link().Shutdown();
        shell_.reset();
        if (emu_) emu_->Stop();
        folder_.reset();
    }
    bool Pump(const std::function<bool()>& done) { return test::PumpUntil(*shell_, done, 30000); }
    void RunCircle(IClock* headClock);

    std::unique_ptr<test::TShellFolder> folder_;
    std::unique_ptr<test::THeadEmulator> emu_;
    TScriptedDialogs dialogs_;
    TManualTimerSource timers_;
    test::TScaledClock<20> clock_;
    test::TScaledClock<4> fastHead_;  // outlives the emulator
    std::unique_ptr<TQmxApplication> shell_;
    TMainForm* form_ = nullptr;
};

TEST_F(SampledPagesWindow, FFTSingleWindowFromTheMenuPageEndsInItsResultsWithTheSameSeries) {
    Open({});
    TFFTPageWindow& page = *form_->FFTPage();
    TMainState& state = form_->State();
    const int series = page.FFTWykresCzasChart->NumberOfSeries() + page.FFTWykresCzestotliwoscChart->NumberOfSeries();
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        // The run before is not saved: the entry asks, "No" drops it.
        if (run > 0) dialogs_.AnswerMessage(mrNo);
        form_->ModeOperations().ModeButtonClick(TModeButton::FFT);
        ASSERT_EQ(state.Modes.ProgramMode, pgFFT);
        EXPECT_EQ(page.FFTButtonNotebook->GetPageIndex(), 0);
        ASSERT_TRUE(page.RadioButton1->GetChecked());
        EXPECT_EQ(page.FFTCzasPomiaruComboBox->Items().Count(), 6);
        // "0.5s": 512 samples.
        page.FFTCzasPomiaruComboBox->UserSelect(0);
        EXPECT_EQ(shell_->Settings.FFTSingleSamplesExponent, 9);
        ASSERT_TRUE(page.FFTPomiarStartButton->GetVisible()) << page.FFTPomiarKomunikatLabel->GetCaption();
        page.FFTPomiarStartButton->Click();
        EXPECT_TRUE(state.Modes.Run.Running());
        ASSERT_TRUE(Pump([&] { return page.FFTButtonNotebook->GetPageIndex() == 1; }))
            << "buffer " << shell_->Link().State.FftSamples.Count() << " wanted "
            << form_->Sampling()->FftHandler.WantedCount() << " running " << shell_->Link().Acquisition.Run.Running()
            << " page " << shell_->Link().Acquisition.ProgramMode.load() << " frames " << emu_->Stats().DataFramesSent;
        EXPECT_FALSE(state.Modes.Run.Running());
        EXPECT_EQ(form_->Sampling()->FftRun.Cycles[0].Punkt.Count(), 512);
        EXPECT_EQ(page.ChartStep().TimeSeries().PointCount(), 512);
        // Amplitudes from 1·df to the last of the 256 spectrum points.
        EXPECT_EQ(page.ChartStep().Spectrum().PointCount(), 255);
        // The head stood still: a flat curve, drawn inside the chart, not
        // along its bottom edge where the axis hides it.
        const TChartSeries& curve = *page.ChartStep().TimeSeries().Get();
        const double y = curve.YValueAt(0);
        for (int i = 1; i < curve.PointCount(); ++i) ASSERT_EQ(curve.YValueAt(i), y) << i;
        EXPECT_LT(page.FFTWykresCzasChart->LeftAxis().GetMinimum(), y);
        EXPECT_GT(page.FFTWykresCzasChart->LeftAxis().GetMaximum(), y);
        EXPECT_EQ(page.FFTWykresCzasChart->NumberOfSeries() + page.FFTWykresCzestotliwoscChart->NumberOfSeries(),
                  series);
    }
    dialogs_.AnswerMessage(mrNo);
    page.FFTCyklMenuButton->Click();
    EXPECT_EQ(state.Modes.ProgramMode, pgMenu);
    EXPECT_TRUE(dialogs_.Failures().empty());
}

// The time chart's pop-up ticks the X axis the chart shows: from the
// settings' choice at the first entry, and after each choice.
TEST_F(SampledPagesWindow, FFTPopupTickMatchesTheTimeAxisShown) {
    Open({});
    TFFTPageWindow& page = *form_->FFTPage();
    const std::string numbers = shell_->Language().GetLanguageText("InfoNrPunkt");
    const std::string time = shell_->Language().GetLanguageText("InfoCzas") + " [s]";
    form_->ModeOperations().ModeButtonClick(TModeButton::FFT);
    auto axis = [&] { return page.FFTWykresCzasChart->BottomAxis().Title().GetCaption(); };
    EXPECT_EQ(axis(), page.FFTCzasNumerPunktuMenuItem->GetChecked() ? numbers : time);
    EXPECT_NE(page.FFTCzasNumerPunktuMenuItem->GetChecked(), page.FFTCzasMenuItem->GetChecked());
    page.FFTCzasMenuItem->Click();
    EXPECT_TRUE(page.FFTCzasMenuItem->GetChecked());
    EXPECT_EQ(axis(), time);
    page.FFTCzasNumerPunktuMenuItem->Click();
    EXPECT_TRUE(page.FFTCzasNumerPunktuMenuItem->GetChecked());
    EXPECT_EQ(axis(), numbers);
    // A new run (its logic made afresh) keeps the choice.
    form_->ModeOperations().ModeButtonClick(TModeButton::FFT);
    EXPECT_EQ(axis(), numbers);
    form_->SetProgramMode(pgMenu);
}

// Start pressed again before the window is full: the samples measured stay
// as a shorter record, the results show it, and a message says why.
TEST_F(SampledPagesWindow, FFTStoppedBeforeItsWindowIsFullKeepsWhatWasMeasured) {
    Open({});
    TFFTPageWindow& page = *form_->FFTPage();
    TMainState& state = form_->State();
    form_->ModeOperations().ModeButtonClick(TModeButton::FFT);
    // "16s": 16384 samples.
    page.FFTCzasPomiaruComboBox->UserSelect(5);
    ASSERT_TRUE(page.FFTPomiarStartButton->GetVisible()) << page.FFTPomiarKomunikatLabel->GetCaption();
    page.FFTPomiarStartButton->Click();
    ASSERT_TRUE(state.Modes.Run.Running());
    // The run keeps what its page counted, not what has arrived since.
    ASSERT_TRUE(Pump([&] { return form_->Sampling()->FftHandler.CountedSamples() > 300; }));
    // The status bar counts the window's samples while they come.
    const std::string zero = ": 0 / 16384";
    ASSERT_TRUE(Pump([&] { return page.FFTStatusBar->Panels()[0]->GetText().find(zero) == std::string::npos; }))
        << page.FFTStatusBar->Panels()[0]->GetText();
    dialogs_.AnswerMessage(mrOk);
    page.FFTPomiarStartButton->Click();
    EXPECT_FALSE(state.Modes.Run.Running());
    EXPECT_EQ(page.FFTButtonNotebook->GetPageIndex(), 1);
    const int kept = form_->Sampling()->FftRun.Cycles[0].Punkt.Count();
    EXPECT_GT(kept, 300);
    EXPECT_LT(kept, 16384);
    EXPECT_EQ(page.ChartStep().TimeSeries().PointCount(), kept);
    ASSERT_FALSE(dialogs_.Requests().empty());
    EXPECT_EQ(dialogs_.Requests().back().Text, shell_->Language().GetLanguageText("InfoFFTOknoNiepelne"));
    EXPECT_NE(page.FFTStatusBar->Panels()[0]->GetText().find(": " + std::to_string(kept) + " / 16384"),
              std::string::npos)
        << page.FFTStatusBar->Panels()[0]->GetText();
    dialogs_.AnswerMessage(mrNo);
    page.FFTCyklMenuButton->Click();
    EXPECT_TRUE(dialogs_.Failures().empty());
}

TEST_F(SampledPagesWindow, DynamicRunShowsItsSamplesAndADamagedFrameOnTheCrcIndicator) {
    test::TEmulatorFaults faults;
    faults.CrcErrorEvery = 3;
    Open(faults);
    TDynamicPageWindow& page = *form_->DynamicPage();
    TMainState& state = form_->State();
    form_->ModeOperations().ModeButtonClick(TModeButton::Dynamic);
    ASSERT_EQ(state.Modes.ProgramMode, pgDynamic);
    EXPECT_EQ(page.DynamicSampleRateComboBox->Items().Count(), 5);  // a first-line head
    EXPECT_TRUE(page.CrcShownOk());
    EXPECT_EQ(page.DynamicCRCLabel->GetCaption(), shell_->Language().GetLanguageText("CRCok"));
    page.DynamicSampleRateComboBox->UserSelect(4);  // 1 kHz
    page.DynamicCzasPomiaruSpinEdit->SetValue(2);
    ASSERT_TRUE(page.DynamicPomiarStartButton->GetVisible()) << page.DynamicPomiarKomunikatLabel->GetCaption();
    page.DynamicPomiarStartButton->Click();
    ASSERT_TRUE(state.Modes.Run.Running());
    EXPECT_EQ(form_->Sampling()->DynamicRun.DynamicSampleBudget, 2000);
    ASSERT_TRUE(Pump([&] { return !state.Modes.Run.Running(); }));
    EXPECT_TRUE(page.DynamicRaportPanel->GetVisible());
    // The handler stores every sample a hand-over finds buffered, so the run
    // ends with its budget or the few past it that came in the last batch.
    const int stored = form_->Sampling()->DynamicRun.Cycles[0].Punkt.Count();
    EXPECT_GE(stored, 1999);
    EXPECT_LT(stored, 4000);
    EXPECT_EQ(page.ChartStep().Values().PointCount(), stored);
    // The emulated head stood still: its flat curve inside the chart, not
    // along the bottom edge where the axis hides it.
    const double y = page.ChartStep().Values().Get()->YValueAt(0);
    EXPECT_EQ(page.ChartStep().Values().Get()->YValueAt(stored - 1), y);
    EXPECT_LT(page.DynamicChart->LeftAxis().GetMinimum(), y);
    EXPECT_GT(page.DynamicChart->LeftAxis().GetMaximum(), y);
    EXPECT_FALSE(page.CrcShownOk());
    EXPECT_EQ(page.DynamicCRCLabel->GetCaption(), shell_->Language().GetLanguageText("CRCerror"));
    // No run: a damaged frame changes nothing; the next entry resets it
    // (the unsaved run dropped).
    dialogs_.AnswerMessage(mrNo);
    page.DynamicNowyPomiarButton->Click();
    EXPECT_TRUE(page.CrcShownOk());
    form_->SetProgramMode(pgMenu);
}

// A live run under 1 nm resolution and double-pass optics, shown in µm: the
// chart and the export give, by hand from the increments stored, their sum
// x 1000 / 16 / 2 x 1000, under "[µm]".
TEST_F(SampledPagesWindow, ALiveDynamicRunIsDrawnAndExportedByTheSettingsInForce) {
    Open({});
    TUnitSettings& units = shell_->Settings.Units;
    units.OpticsResolution = 1;
    units.OpticsType = 1;
    units.DistanceUnit = 1;
    TDynamicPageWindow& page = *form_->DynamicPage();
    TMainState& state = form_->State();
    form_->ModeOperations().ModeButtonClick(TModeButton::Dynamic);
    page.DynamicSampleRateComboBox->UserSelect(4);  // 1 kHz
    page.DynamicCzasPomiaruSpinEdit->SetValue(10);
    ASSERT_TRUE(page.DynamicPomiarStartButton->GetVisible()) << page.DynamicPomiarKomunikatLabel->GetCaption();
    const uint64_t zeroed = emu_->Simulator().Zeroings();
    page.DynamicPomiarStartButton->Click();
    // Once the run has zeroed the head, the head moves on in steps of 1000
    // counts while the run lasts.
    ASSERT_TRUE(Pump([&] { return emu_->Simulator().Zeroings() > zeroed; }));
    int position = 0;
    ASSERT_TRUE(Pump([&] {
        emu_->Simulator().SetDistancePosition(++position % 400);
        return !state.Modes.Run.Running();
    }));
    const TPunkt& samples = form_->Sampling()->DynamicRun.Cycles[0].Punkt;
    ASSERT_GT(samples.Count(), 9000);
    std::vector<double> want;
    double sum = 0;
    for (const TPunktItem& p : samples) {
        sum += p.Dystans;
        want.push_back(sum * 1000 / 16 / 2 * 1000);
    }
    ASSERT_GT(std::fabs(want.back()), 1.0);  // the head moved
    const std::string um = "\u00B5m";
    EXPECT_EQ(page.DynamicChart->LeftAxis().Title().GetCaption(),
              shell_->Language().GetLanguageText("InfoDyst") + " [" + um + "]");
    ASSERT_EQ(page.ChartStep().Values().PointCount(), samples.Count());
    // Summed in another order than the page sums them: within a picometre.
    for (int i = 0; i < samples.Count(); ++i)
        ASSERT_NEAR(page.ChartStep().Values().Get()->YValueAt(i), want[static_cast<size_t>(i)],
                    1e-9 * std::fabs(want[static_cast<size_t>(i)]) + 1e-6)
            << i;
    const fs::path text = folder_->Root / "live.txt";
    ASSERT_TRUE(page.WriteFile(text.string(), true));
    std::ifstream in(text);
    std::vector<double> exported;
    bool titled = false;
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> f;
        std::stringstream fields(line);
        for (std::string x; std::getline(fields, x, '\t');) f.push_back(x);
        // µ in the export's code page (1250).
        if (f.size() >= 3 && f[2] == shell_->Language().GetLanguageText("InfoDyst") + " [\xB5m]") titled = true;
        if (f.size() >= 3 && !f[0].empty() && f[0].back() == '.' && std::isdigit(static_cast<unsigned char>(f[0][0])))
            exported.push_back(std::stod(f[2]));
    }
    EXPECT_TRUE(titled);
    ASSERT_EQ(exported.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) ASSERT_NEAR(exported[i], want[i], 1e-9 * std::fabs(want[i]) + 1e-6) << i;
    dialogs_.AnswerMessage(mrNo);
    page.DynamicNowyPomiarButton->Click();
    form_->SetProgramMode(pgMenu);
}

// A circularity run on the scripted circle, the head's clock `headClock`.
void SampledPagesWindow::RunCircle(IClock* headClock) {
    Open({}, headClock);
    TFFTPageWindow& page = *form_->FFTPage();
    TMainState& state = form_->State();
    const TFftSampling& handler = form_->Sampling()->FftHandler;
    form_->ModeOperations().ModeButtonClick(TModeButton::Circularity);
    ASSERT_EQ(state.Modes.ProgramMode, pgFFT);
    ASSERT_TRUE(page.FFTPomiarStartButton->GetVisible()) << page.FFTPomiarKomunikatLabel->GetCaption();
    page.FFTPomiarStartButton->Click();
    ASSERT_TRUE(state.Modes.Run.Running());
    // Each pass is played once its zero is taken, with the axis standing.
    for (const bool second : {false, true}) {
        SCOPED_TRACE(second);
        ASSERT_TRUE(Pump([&] { return handler.SecondPass() == second && handler.DetectState() == 7; }))
            << "state " << int(handler.DetectState()) << " pass " << handler.SecondPass();
        // The circle's counts at the wavelength the program compensates
        // with now, once the meteo set is in it.
        if (!second) ASSERT_TRUE(Pump([&] { return test::MeteoApplied(shell_->Link()); }));
        if (!second)
            emu_->Simulator().SetCircularityTables(
                test::CirclePathTables(test::MmPerCount(test::CompensatedWavelength(shell_->Link()))));
        ASSERT_TRUE(Pump(test::TCommandsThrough(shell_->Link(), [&] { return emu_->Stats().CommandBytesReceived; })));
        emu_->Simulator().StartPlayback();
        if (!second) {
            ASSERT_TRUE(Pump([&] { return handler.SecondPass(); }))
                << "table rewinds " << emu_->Simulator().PlaybackRewinds() << ", head frames dropped "
                << emu_->Simulator().DroppedDataFrames();
            // The outward pass comes back to its start: its last stored
            // reading lies a step or two outside the still band.
            const TPunkt& p = form_->Sampling()->FftRun.Cycles[0].Punkt;
            ASSERT_GT(p.Count(), 1500);
            EXPECT_LT(std::fabs(p[p.Count() - 1].Dystans), 0.2);
        }
    }
    ASSERT_TRUE(Pump([&] { return !state.Modes.Run.Running(); }));
    EXPECT_EQ(page.FFTButtonNotebook->GetPageIndex(), 1);
    // Each pass played its table once, whole.
    EXPECT_EQ(emu_->Simulator().PlaybackRewinds(), 0u);
    EXPECT_EQ(emu_->Simulator().DroppedDataFrames(), 0u);
    // The circle was found: both passes on the polar chart around the ideal
    // one of radius 0.2. The ideal starts one sample after the 30 mm
    // reading, so the outward pass lies up to one sample's move of the
    // circle (2π/800 of 21.2 mm) from it.
    const TCircularityChartStep& circle = page.CircleStep();
    ASSERT_GT(circle.Ideal().PointCount(), 700);
    EXPECT_EQ(circle.Forward().PointCount(), circle.Ideal().PointCount());
    EXPECT_EQ(circle.Backward().PointCount(), circle.Ideal().PointCount());
    for (int i = 0; i < circle.Forward().PointCount(); ++i) {
        ASSERT_NEAR(circle.Ideal().Get()->YValueAt(i), 0.2, 1e-12);
        ASSERT_NEAR(circle.Forward().Get()->YValueAt(i), 0.2, 0.17) << i;
        // The return pass retraces the path: the same radius at each index.
        ASSERT_NEAR(circle.Backward().Get()->YValueAt(i), circle.Forward().Get()->YValueAt(i), 1e-3) << i;
    }
    dialogs_.AnswerMessage(mrNo);
    page.FFTCyklMenuButton->Click();
    form_->SetProgramMode(pgMenu);
}

// The head simulator's own circle table (start point 0, no noise), played
// once each way: the polar chart fills with the outward pass while the
// return is recorded, the results give the table's circle (two turns of
// 10000 counts about the start), and the run saved reads back the same.
TEST_F(SampledPagesWindow, CircularityOnTheSimulatorsTableIsFittedSavedAndReadBack) {
    Open({}, &fastHead_);
    TFFTPageWindow& page = *form_->FFTPage();
    TMainState& state = form_->State();
    const TFftSampling& handler = form_->Sampling()->FftHandler;
    form_->ModeOperations().ModeButtonClick(TModeButton::Circularity);
    ASSERT_TRUE(page.FFTPomiarStartButton->GetVisible()) << page.FFTPomiarKomunikatLabel->GetCaption();
    page.FFTPomiarStartButton->Click();
    ASSERT_TRUE(state.Modes.Run.Running());
    emu_->Simulator().SetCircularity(0, 0);
    ASSERT_TRUE(Pump([&] { return test::MeteoApplied(shell_->Link()); }));
    const double radius = 10000 * test::MmPerCount(test::CompensatedWavelength(shell_->Link()));
    for (const bool second : {false, true}) {
        SCOPED_TRACE(second);
        ASSERT_TRUE(Pump([&] { return handler.SecondPass() == second && handler.DetectState() == 7; }));
        ASSERT_TRUE(Pump(test::TCommandsThrough(shell_->Link(), [&] { return emu_->Stats().CommandBytesReceived; })));
        emu_->Simulator().StartPlayback();
        if (!second) {
            ASSERT_TRUE(Pump([&] { return handler.SecondPass(); }));
            // Drawn live: the readings on the time chart, the outward
            // circle on the polar chart.
            EXPECT_GT(page.ChartStep().TimeSeries().PointCount(), 1500);
            EXPECT_GT(page.CircleStep().Forward().PointCount(), 1500);
            // The vertical axis ranges the live readings (the entry's fixed
            // range held none of them).
            EXPECT_TRUE(page.FFTWykresCzasChart->LeftAxis().GetAutomatic());
        }
    }
    ASSERT_TRUE(Pump([&] { return !state.Modes.Run.Running(); }));
    const TCykl& cycles = form_->Sampling()->FftRun.Cycles;
    const TCircularityResult r = DrawCircularityChart(cycles, true);
    ASSERT_EQ(r.Status, TCircularityStatus::Done);
    EXPECT_NEAR(r.Radius, radius, 0.01 * radius);
    EXPECT_NEAR(r.Centre, 0, 0.01 * radius);
    // The table's increments, truncated to whole counts, stray some 6 µm
    // from its sine.
    EXPECT_LT(r.Roundness, 0.01);
    EXPECT_FALSE(page.FFTWykresKomunikatLabel->GetVisible());
    EXPECT_EQ(page.CircleStep().Forward().PointCount(), int(r.PolarForward.size()));
    EXPECT_EQ(page.CircleStep().Backward().PointCount(), int(r.PolarBackward.size()));
    ASSERT_EQ(page.WykresKolowoscChart->Title().Text().Count(), 2);

    // Saved and read back: the same samples, the same circle.
    const std::vector<TPunktItem> before(cycles[0].Punkt.begin(), cycles[0].Punkt.end());
    const std::string file = (folder_->Root / "circle.dt7").string();
    ASSERT_TRUE(page.HasData());
    ASSERT_TRUE(page.WriteFile(file, false));
    ASSERT_TRUE(page.WriteFile((folder_->Root / "circle.txt").string(), true));
    ASSERT_TRUE(page.ReadFile(file, false));
    ASSERT_EQ(cycles[0].Punkt.Count(), int(before.size()));
    for (size_t i = 0; i < before.size(); ++i) {
        ASSERT_EQ(cycles[0].Punkt[int(i)].Dystans, before[i].Dystans) << i;
        ASSERT_EQ(cycles[0].Punkt[int(i)].Xa, before[i].Xa) << i;
    }
    const TCircularityResult again = DrawCircularityChart(cycles, true);
    EXPECT_EQ(again.Roundness, r.Roundness);
    EXPECT_EQ(page.CircleStep().Forward().PointCount(), int(r.PolarForward.size()));
    page.FFTCyklMenuButton->Click();
    EXPECT_TRUE(dialogs_.Failures().empty());
    form_->SetProgramMode(pgMenu);
}

// A circularity run stopped while the table never played: the readings
// taken standing at the start are the run, saved and read back whole, and
// the results say why there is no circle.
TEST_F(SampledPagesWindow, CircularityWithoutMotionSaysWhyAndStillSaves) {
    Open({});
    TFFTPageWindow& page = *form_->FFTPage();
    TMainState& state = form_->State();
    const TFftSampling& handler = form_->Sampling()->FftHandler;
    form_->ModeOperations().ModeButtonClick(TModeButton::Circularity);
    ASSERT_TRUE(page.FFTPomiarStartButton->GetVisible()) << page.FFTPomiarKomunikatLabel->GetCaption();
    page.FFTPomiarStartButton->Click();
    ASSERT_TRUE(Pump([&] { return handler.DetectState() == 7; }));
    ASSERT_TRUE(Pump([&] { return shell_->Link().State.FftSamples.Count() == 0 && handler.DetectState() == 7; }));
    const uint64_t until = clock_.TickCount() + 2000;
    ASSERT_TRUE(Pump([&] { return clock_.TickCount() > until; }));
    page.FFTPomiarStartButton->Click();
    ASSERT_FALSE(state.Modes.Run.Running());
    EXPECT_EQ(page.FFTButtonNotebook->GetPageIndex(), 1);
    const TCykl& cycles = form_->Sampling()->FftRun.Cycles;
    const int kept = cycles[0].Punkt.Count();
    EXPECT_GT(kept, 10);
    EXPECT_TRUE(page.HasData());
    const std::string why = shell_->Language().GetLanguageText(kNoMotionTextKey);
    EXPECT_TRUE(page.FFTWykresKomunikatLabel->GetVisible());
    EXPECT_EQ(page.FFTWykresKomunikatLabel->GetCaption(), why);
    // No warning about an FFT window: the results say it.
    for (const auto& request : dialogs_.Requests())
        EXPECT_NE(request.Text, shell_->Language().GetLanguageText("InfoFFTOknoNiepelne"));
    const std::string file = (folder_->Root / "still.dt7").string();
    ASSERT_TRUE(page.WriteFile(file, false));
    ASSERT_TRUE(page.WriteFile((folder_->Root / "still.txt").string(), true));
    ASSERT_TRUE(page.ReadFile(file, false));
    EXPECT_EQ(cycles[0].Punkt.Count(), kept);
    EXPECT_EQ(page.FFTWykresKomunikatLabel->GetCaption(), why);
    page.FFTCyklMenuButton->Click();
    EXPECT_TRUE(dialogs_.Failures().empty());
    form_->SetProgramMode(pgMenu);
}

TEST_F(SampledPagesWindow, CircularityOnAScriptedCircleEndsWithItsReturnPassAndDrawsThePolarChart) {
    // Real time: each pass, 1600 samples of the circle and 2000 standing at
    // the end, takes the head about 18 s.
    RunCircle(nullptr);
}

TEST_F(SampledPagesWindow, CircularityEndsWithTheHeadsClockFourTimesFaster) {
    // The head reaches the still start of a pass while the program's
    // commands of the run's start are still on their way.
    RunCircle(&fastHead_);
}

}  // namespace
}  // namespace qmx
