// What the readout page's window adds to its logic: the controls under
// their names on the page, the alignment chart's fixed range and series,
// the displays written from a frame, the view's alignment states on the
// real controls, and the material kept over a language change.
#include <gtest/gtest.h>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/picture.h"

#include <cmath>
#include <filesystem>
#include <memory>
#include <sstream>
#include <vector>

#include "charts/engine/chart.h"
#include "charts/engine/series.h"
#include "core/controls/display_controls.h"
#include "core/controls/real_spin_edit.h"
#include "core/language.h"
#include "core/main_state.h"
#include "core/mode_reports.h"
#include "core/settings.h"
#include "link/fake_comm.h"
#include "link/head_link.h"
#include "modes/pages/common/page_host.h"
#include "modes/pages/readout/readout_window.h"
#include "platform/controls/extctrls.h"
#include "platform/controls/forms.h"
#include "platform/controls/notebook.h"
#include "platform/controls/stdctrls.h"
#include "platform/controls/test_input.h"
#include "platform/rtl/dialogs.h"
#include "platform/rtl/dispatcher.h"
#include "test_util/gui_test_env.h"
#include "test_util/stand_in_page_host.h"
#include "test_util/run_command.h"
#include "exports/spreadsheet_export.h"
#include "modes/run/readout/interval_recorder.h"

namespace qmx::test {
namespace {

class ReadoutWindowTest : public ::testing::Test {
protected:
    ReadoutWindowTest() {
        form = new TForm(&app);
        form->SetBounds(0, 0, 800, 600);
        host = std::make_unique<TStandInPageHost>(*form);
        host->BracketTexts = true;
        page =
            std::make_unique<TReadoutPageWindow>(TReadoutWindowContext{*host,
                                                                       link,
                                                                       clock,
                                                                       settings,
                                                                       [this] { ++changes; },
                                                                       *form,
                                                                       [this](TWinControl& parent, const char* name) {
                                                                           auto* chart = new TChart(form);
                                                                           chart->SetName(name);
                                                                           chart->SetParent(&parent);
                                                                           return chart;
                                                                       },
                                                                       {},
                                                                       {},
                                                                       {},
                                                                       {},
                                                                       {},
                                                                       {}});
    }
    template <class C>
    C* Named(const char* name) const {
        return dynamic_cast<C*>(form->FindComponent(name));
    }

    struct TGuiFirst {
        TGuiFirst() { EnsureGuiSession(); }
    } gui;
    TApplication app;
    TTestDispatcher dispatcher;
    TFakeClock clock;
    TFakeCommClient rotary{dispatcher};
    THeadLink link{dispatcher, clock, rotary};
    TSettingsValues settings;
    TForm* form = nullptr;
    std::unique_ptr<TStandInPageHost> host;
    std::unique_ptr<TReadoutPageWindow> page;
    int changes = 0;
};

TEST_F(ReadoutWindowTest, BuildsItsControlsUnderTheirNames) {
    for (const char* name : {"LinioweNotebook",
                             "LinioweWyswietlaczDisplay",
                             "LinioweWyswietlaczJednostkaValueLabel",
                             "LinioweWyswietlaczJednostkaButton",
                             "LinioweWyswietlaczCyfryUpDown",
                             "LinioweXDisplay",
                             "LinioweYDisplay",
                             "LinioweKomunikatLabel",
                             "LiniowePomiarImage",
                             "LiniowePomiarXYChart",
                             "LiniowePomiarXYCheckBox",
                             "LiniowePomiarXYZCheckBox",
                             "LiniowePomiarTypComboBox",
                             "LiniowePomiarOsComboBox",
                             "LinioweNachylenieWartoscLabel",
                             "LinioweObrotWartoscLabel",
                             "LinioweParametryZnakPlusSpeedButton",
                             "LinioweParametryZnakMinusSpeedButton",
                             "LinioweParametryPunktStartowyRealSpinEdit",
                             "RodzielczoscComboBox",
                             "UsrednianieComboBox",
                             "LinioweMaterialTypComboBox",
                             "LinioweMaterialRozszezalnoscRealSpinEdit",
                             "LinioweZerowanieButton",
                             "LinioweMenuButton",
                             "LinioweRejestracjaButton",
                             "LinioweExcelSpeedButton",
                             "LinioweCalcSpeedButton",
                             "LinioweWyswietlaczPoziomGradientProgressBar",
                             "LinioweKomunikatGradientProgressBar",
                             "LinioweJustowanieBluePointSeries",
                             "LinioweJustowanieRedPointSeries",
                             "LinioweJustowanieBlueArrowSeries",
                             "LinioweJustowanieRedArrowSeries",
                             "LinioweJustowanieHorizontalBlueLineChartShape",
                             "LinioweJustowanieVerticalRedLineChartShape"})
        EXPECT_NE(form->FindComponent(name), nullptr) << name;
    auto* type = Named<TComboBox>("LiniowePomiarTypComboBox");
    ASSERT_EQ(type->Items().Count(), 5);
    EXPECT_EQ(type->Items()[1], "[InfoDyst3D]");
    EXPECT_EQ(Named<TComboBox>("LiniowePomiarOsComboBox")->Items()[2], "[InfoOsZ]");
    EXPECT_EQ(Named<TComboBox>("UsrednianieComboBox")->GetItemIndex(), 1);  // "0.1s"
}

TEST_F(ReadoutWindowTest, TheAlignmentChartSpansPlusMinus1000WithItsSeries) {
    auto* chart = Named<TChart>("LiniowePomiarXYChart");
    ASSERT_NE(chart, nullptr);
    EXPECT_FALSE(chart->GetVisible());
    for (TChartAxis* axis : {&chart->BottomAxis(), &chart->LeftAxis()}) {
        EXPECT_FALSE(axis->GetAutomatic());
        EXPECT_EQ(axis->GetMinimum(), -1000);
        EXPECT_EQ(axis->GetMaximum(), 1000);
    }
    // The micrometre sign, not its ASCII stand-in.
    EXPECT_EQ(chart->BottomAxis().Title().GetCaption(), "\u00B5m");
    EXPECT_EQ(chart->SeriesListObject().Count(), 8);
    EXPECT_EQ(Named<TChartSeries>("LinioweJustowanieRedPointSeries")->GetTitle(), "Punkt - czerwona");
    EXPECT_EQ(Named<TChartSeries>("LinioweJustowanieBlueArrowSeries")->GetTitle(), "Strza\u0142ka - niebieska");
}

TEST_F(ReadoutWindowTest, AFrameWritesTheDisplaysInTheUnitInForce) {
    settings.Units.DistanceUnit = 1;  // µm
    page->LayoutDisplays(ReadoutLayout(1, 600, false, false));
    TSignalFrameView v;
    v.Page = pgReadout;
    v.HasReadout = true;
    v.Kind = mkDistance3D;
    v.Value = 1.25;  // mm
    v.ChannelX = 0.012;
    v.ChannelY = -0.034;
    v.SignalLevel = 180;
    page->ShowFrame(v);
    EXPECT_DOUBLE_EQ(Named<TDisplay>("LinioweWyswietlaczDisplay")->GetValue(), 1250);
    EXPECT_DOUBLE_EQ(Named<TDisplay>("LinioweXDisplay")->GetValue(), 12);
    EXPECT_DOUBLE_EQ(Named<TDisplay>("LinioweYDisplay")->GetValue(), -34);
    EXPECT_EQ(Named<TGradientProgressBar>("LinioweWyswietlaczPoziomGradientProgressBar")->GetPosition(), 180);
    EXPECT_TRUE(Named<TDisplay>("LinioweXDisplay")->GetVisible());
    // Frames of other pages leave the readout alone.
    v.Page = pgVelocity;
    v.Value = 9;
    page->ShowFrame(v);
    EXPECT_DOUBLE_EQ(Named<TDisplay>("LinioweWyswietlaczDisplay")->GetValue(), 1250);
}

// The recorder and the spreadsheet name each reading by the unit the
// display converts it to, and hold the value the display shows: every kind
// in each of its units (the Wollaston kind in the Wollaston unit, whatever
// the distance unit; before, "Reading [mm]" over a value in µm), the saved
// file read back by Python. Expected units and factors as the readout lists
// them: mm, µm, inch, mils; mm/s, mm/min, m/s, m/min, in/s, in/min; arc
// seconds, µrad, degrees; Wollaston µm or mils.
TEST_F(ReadoutWindowTest, TheRecorderAndTheSheetNameTheUnitTheDisplayShows) {
    constexpr double kMmPerInch = 25.4;
    const struct {
        uint8_t Kind;
        int Distance, Velocity, Angle, Wollaston;
        double Base;  // mm, mm/s, arc seconds or (Wollaston) µm
        const char* Unit;  // the display's
        const char* FileUnit;  // in the file's code page
        double Shown;
    } cases[] = {
        {0, 0, 0, 0, 1, 147.1305, "mm", "mm", 147.1305},
        {0, 1, 0, 0, 1, 0.1471305, "\u00b5m", "\u00b5m", 147.1305},
        {0, 2, 0, 0, 1, 25.4, "inch", "inch", 1.0},
        {0, 3, 0, 0, 3, 2.54, "mils", "mils", 100.0},
        {1, 1, 0, 0, 1, 1.25, "\u00b5m", "\u00b5m", 1250.0},
        {2, 0, 0, 0, 1, 12.5, "mm/s", "mm/s", 12.5},
        {2, 0, 1, 0, 1, 12.5, "mm/min", "mm/min", 750.0},
        {2, 0, 2, 0, 1, 12.5, "m/s", "m/s", 0.0125},
        {2, 0, 3, 0, 1, 12.5, "m/min", "m/min", 0.75},
        {2, 2, 4, 0, 3, 12.7, "in/s", "in/s", 0.5},
        {2, 2, 5, 0, 3, 12.7, "in/min", "in/min", 30.0},
        {3, 0, 0, 0, 1, 100.0, "asec", "asec", 100.0},
        {3, 0, 0, 1, 1, 206.2648, "\u03bcrad", "\u00b5rad", 1000.0},
        {3, 2, 0, 2, 3, 1800.0, "deg", "deg", 0.5},
        {4, 0, 0, 0, 1, 147130.5, "\u00b5m", "\u00b5m", 147130.5},
        {4, 2, 0, 0, 1, 9808.7, "\u00b5m", "\u00b5m", 9808.7},
        {4, 0, 0, 0, 3, 25.4, "mils", "mils", 1.0},
        {4, 2, 0, 0, 3, 2540.0, "mils", "mils", 100.0},
    };
    TFormatSettings fs;
    fs.DecimalSeparator = '.';
    fs.TimeSeparator = ':';
    const std::string file = (std::filesystem::temp_directory_path() /
                              ("qmx_readout_units_" + std::to_string(::getpid()) + ".txt"))
                                 .string();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Unit) + " kind " + std::to_string(c.Kind));
        settings.Units.DistanceUnit = c.Distance;
        settings.Units.VelocityUnit = c.Velocity;
        settings.Units.AngleUnit = c.Angle;
        settings.Units.WollastonUnit = c.Wollaston;
        host->State().Modes.MeasurementKind.Set(c.Kind);
        TSignalFrameView v;
        v.Page = pgReadout;
        v.HasReadout = true;
        v.Kind = c.Kind;
        v.Value = c.Base;
        page->ShowFrame(v);
        ASSERT_NEAR(page->DisplayValue(), c.Shown, std::abs(c.Shown) * 1e-6);
        EXPECT_EQ(page->ReadingUnitSuffix(), c.Unit);

        TIntervalRecorder recorder{clock, *page, fs, [] { return TReadoutReading::Live; }};
        recorder.AddRecord(45000.5);
        ASSERT_TRUE(recorder.SaveToFile(file, {"No.", "Time", "Reading"}));
        const TCommandResult r = RunCommand(
            "/usr/bin/python3 -c \"import sys; ls=open(sys.argv[1],'rb').read().decode('cp1250').split('\\r\\n'); "
            "print(ls[0].split('|')[2]); print(repr(float(ls[1].split('|')[2])))\" " +
            file);
        ASSERT_EQ(r.ExitCode, 0) << r.Out;
        std::istringstream out(r.Out);
        std::string heading, value;
        std::getline(out, heading);
        std::getline(out, value);
        EXPECT_EQ(heading, std::string("Reading [") + c.FileUnit + "]");
        // The row is the display at the display's decimals.
        const double half = 0.6 * std::pow(10.0, -page->DisplayPrecision());
        EXPECT_NEAR(std::stod(value), page->DisplayValue(), half);

        TSpreadsheetExport sheet(nullptr, nullptr, *page, [](std::string_view k) { return std::string(k); }, fs);
        const std::string cell = sheet.RowTexts(false)[2];
        EXPECT_EQ(cell.substr(cell.find(' ') + 1), c.Unit);
        EXPECT_NEAR(std::stod(cell), page->DisplayValue(), half);
    }
    std::filesystem::remove(file);
}

// A recording rides out a moment without a fresh reading and never pauses
// while the reading is live: frames every 40 ms with gaps of 0.3, 0.7 and
// 1.5 s (another program took the core), and a slow link losing every third
// frame; each row holds the reading of the last frame, never a stale one
// twice, and rows come again after every gap. The link lost ends it.
// Before, the first tick 500 ms after a frame ended the recording for good.
TEST_F(ReadoutWindowTest, ARecordingRidesOutGapsInTheReading) {
    const struct {
        const char* Name;
        int64_t Period;  // ms between frames
        std::function<bool(int64_t t)> Sent;  // a frame at t reaches the window
    } cases[] = {
        {"frames every 40 ms", 40, [](int64_t) { return true; }},
        {"a 0.3 s gap", 40, [](int64_t t) { return t < 3000 || t >= 3300; }},
        {"a 0.7 s gap", 40, [](int64_t t) { return t < 3000 || t >= 3700; }},
        {"a 1.5 s gap", 40, [](int64_t t) { return t < 3000 || t >= 4500; }},
        {"gaps of 0.3, 0.7 and 1.5 s",
         40,
         [](int64_t t) { return !(t >= 2000 && t < 2300) && !(t >= 4000 && t < 4700) && !(t >= 6000 && t < 7500); }},
        {"every third frame lost, 250 ms frames", 250, [](int64_t t) { return (t / 250) % 3 != 2; }},
    };
    TFormatSettings fs;
    fs.DecimalSeparator = '.';
    settings.Units.DistanceUnit = 0;
    host->State().Modes.MeasurementKind.Set(mkDistance);
    host->SetProgramMode(pgReadout);
    page->ShowDisplayPage(true);
    link.State.LinkConnected = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TIntervalRecorder recorder{clock, *page, fs, [this] { return page->Reading(); }};
        recorder.SetInterval({0, 0, 1});
        ASSERT_TRUE(recorder.Start());
        double lastShown = 0;
        int64_t lastFrame = -1;
        bool pausedWhileLive = false;
        constexpr int64_t kEnd = 10000;
        for (int64_t t = 0; t < kEnd; t += 10) {
            clock.Advance(10);
            if (t % c.Period == 0 && c.Sent(t)) {
                TSignalFrameView v;
                v.Page = pgReadout;
                v.HasReadout = true;
                v.Kind = mkDistance;
                v.Value = 1.0 + t / 1000.0;  // each frame its own reading
                page->ShowFrame(v);
                lastShown = v.Value;
                lastFrame = t;
            }
            if (t % 200 != 0) continue;
            const size_t rows = recorder.Rows().size();
            if (recorder.Tick()) {
                ASSERT_EQ(recorder.Rows().size(), rows + 1);
                EXPECT_NEAR(std::stod(RecorderField(recorder.Rows().back(), 2)), lastShown, 1e-3) << "at " << t;
                EXPECT_LE(t - lastFrame, 500) << "a row of a stale reading at " << t;
            }
            if (recorder.Paused() && lastFrame >= 0 && t - lastFrame < 100) pausedWhileLive = true;
            ASSERT_TRUE(recorder.Recording()) << "ended at " << t << ", hold " << int(recorder.Hold());
        }
        EXPECT_FALSE(pausedWhileLive);
        // A row at least every 1.2 s of live frames; after the last gap too.
        ASSERT_GE(recorder.Rows().size(), 5u);
        std::vector<double> values;
        for (const std::string& row : recorder.Rows()) values.push_back(std::stod(RecorderField(row, 2)));
        for (size_t i = 1; i < values.size(); ++i) EXPECT_GT(values[i], values[i - 1]) << "row " << i + 1;
        EXPECT_GT(values.back(), 1.0 + (kEnd - 1500) / 1000.0) << "rows go on to the end";
    }
    // The link lost: the reading is gone and the recording held, rows kept.
    TIntervalRecorder recorder{clock, *page, fs, [this] { return page->Reading(); }};
    ASSERT_TRUE(recorder.Start());
    TSignalFrameView v;
    v.Page = pgReadout;
    v.HasReadout = true;
    page->ShowFrame(v);
    clock.Advance(200);
    ASSERT_TRUE(recorder.Tick());
    link.State.LinkConnected = false;
    clock.Advance(200);
    EXPECT_FALSE(recorder.Tick());
    EXPECT_EQ(recorder.Hold(), TRecorderHold::NoReading);
    EXPECT_EQ(recorder.Rows().size(), 1u);
}

// The message's level bar, hidden most of the time, shows the level of the
// last frame as it appears and follows the frames while shown.
TEST_F(ReadoutWindowTest, TheMessageLevelBarShowsTheLastLevelWhenShown) {
    auto* bar = Named<TGradientProgressBar>("LinioweKomunikatGradientProgressBar");
    TSignalFrameView v;
    v.Page = pgReadout;
    v.SignalLevel = 180;
    page->ShowFrame(v);
    page->ShowMessageProgress(true);
    EXPECT_TRUE(bar->GetVisible());
    EXPECT_EQ(bar->GetPosition(), 180);
    v.SignalLevel = 90;
    page->ShowFrame(v);
    EXPECT_EQ(bar->GetPosition(), 90);
    page->ShowMessageProgress(false);
    v.SignalLevel = 40;
    page->ShowFrame(v);
    page->ShowMessageProgress(true);
    EXPECT_EQ(bar->GetPosition(), 40);
}

TEST_F(ReadoutWindowTest, TheCheckBoxesDriveTheAlignmentViews) {
    auto* xy = Named<TCheckBox>("LiniowePomiarXYCheckBox");
    auto* xyz = Named<TCheckBox>("LiniowePomiarXYZCheckBox");
    auto* chart = Named<TChart>("LiniowePomiarXYChart");
    auto* image = Named<TImage>("LiniowePomiarImage");
    xy->SetChecked(true);
    EXPECT_TRUE(chart->GetVisible());
    EXPECT_FALSE(image->GetVisible());
    EXPECT_EQ(settings.AlignmentMode, 1);
    EXPECT_TRUE(link.Acquisition.ReadoutXyChecked);
    xy->SetChecked(false);
    xyz->SetChecked(true);
    EXPECT_FALSE(chart->GetVisible());
    EXPECT_TRUE(image->GetVisible());
    EXPECT_EQ(host->Pictures.back(), "GLOWICA");
    EXPECT_TRUE(Named<TLabel>("LinioweNachylenieWartoscLabel")->GetVisible());
    EXPECT_EQ(settings.AlignmentMode, 2);
}

// The operator's click on the alignment chart (press and release of the
// left button over it) turns back to the set-up picture.
TEST_F(ReadoutWindowTest, TheOperatorsClickOnTheAlignmentChartShowsThePicture) {
    auto* chart = Named<TChart>("LiniowePomiarXYChart");
    auto* image = Named<TImage>("LiniowePomiarImage");
    Named<TCheckBox>("LiniowePomiarXYCheckBox")->SetChecked(true);
    ASSERT_TRUE(chart->GetVisible());
    test_input::SendMouseDown(*chart, mbLeft, {}, 60, 60);
    test_input::SendMouseUp(*chart, mbLeft, {}, 60, 60);
    EXPECT_FALSE(chart->GetVisible());
    EXPECT_TRUE(image->GetVisible());
}

TEST_F(ReadoutWindowTest, TheSetUpPictureGetsAOnePixelBlackFrame) {
    host->WhitePictures = true;
    page->RefreshReadoutSetup();
    TBitmap& bmp = Named<TImage>("LiniowePomiarImage")->Picture().Bitmap();
    ASSERT_EQ(bmp.GetWidth(), 40);
    for (auto [x, y] : {std::pair{0, 0}, {39, 0}, {0, 29}, {39, 29}, {20, 0}, {0, 15}, {39, 15}, {20, 29}})
        EXPECT_EQ(bmp.Canvas().GetPixel(x, y), clBlack) << x << "," << y;
    // Inside the frame the picture is untouched, away from the caption the
    // page writes from (12, 12) on.
    for (auto [x, y] : {std::pair{1, 1}, {5, 25}, {30, 5}, {38, 2}})
        EXPECT_EQ(bmp.Canvas().GetPixel(x, y), clWhite) << x << "," << y;
}

TEST_F(ReadoutWindowTest, ALanguageChangeKeepsTheMaterial) {
    auto* material = Named<TComboBox>("LinioweMaterialTypComboBox");
    material->SetItemIndex(2);
    page->ApplyLanguage([&] {
        // A translation that rewrites the entries loses the choice.
        material->Items().Clear();
        for (const char* s : {"Al", "Cu", "D-Al", "Steel", "User"}) material->Items().Add(s);
        material->SetItemIndex(-1);
    });
    EXPECT_EQ(material->GetItemIndex(), 2);
}

TEST_F(ReadoutWindowTest, TheStoredMaterialShowsItsCoefficient) {
    settings.Material = 4;
    settings.MaterialUserCoefficient = 123.4e-6;
    page->MaterialLoaded();
    auto* edit = Named<TRealSpinEdit>("LinioweMaterialRozszezalnoscRealSpinEdit");
    EXPECT_NEAR(edit->GetValue(), 123.4, 1e-9);
    EXPECT_TRUE(edit->GetEnabled());
    EXPECT_EQ(Named<TComboBox>("LinioweMaterialTypComboBox")->GetItemIndex(), 4);
}

}  // namespace
}  // namespace qmx::test
