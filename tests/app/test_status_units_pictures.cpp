// The main window's status line, units and pictures on its real controls:
// the information bar of a page, the display stand-ins after a unit change,
// the picture bundle (present: the logo and the darkened intro picture;
// absent: empty pictures and no message) and the bundle's names.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/main_form.h"
#include "modes/pages/positioning/positioning_page_form.h"
#include "app/qmx_application.h"
#include "core/controls/real_spin_edit.h"
#include "evaluation/flatness_run.h"
#include "evaluation/straightness_run.h"
#include "evaluation/positioning_run.h"
#include "link/head_link.h"
#include "modes/sampling/sampling_handlers.h"
#include "modes/sampling/sampling_view.h"
#include "platform/controls/buttons.h"
#include "platform/controls/comctrls.h"
#include "platform/controls/extctrls.h"
#include "platform/controls/notebook.h"
#include "platform/controls/stdctrls.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/picture.h"
#include "platform/graphics/picture_library.h"
#include "shell_fixture.h"
#include "test_util/gui_test_env.h"

namespace qmx {
namespace {

namespace fs = std::filesystem;

class StatusUnitsPictures : public ::testing::Test {
protected:
    void SetUp() override {
        test::EnsureGuiSession();
        folder_ = std::make_unique<test::TShellFolder>("qmx_sup_");
    }
    void TearDown() override {
        shell_.reset();
        folder_.reset();
    }
    TMainForm& Built(bool withBundle) {
        if (withBundle) fs::copy_file(QMX_DATABIT, folder_->Program / kPictureBundleName);
        TQmxOptions o = folder_->Options(dialogs_, timers_, clock_, [] { return std::vector<std::string>{}; });
        o.Link.StopAcquisition = [] { return true; };
        o.Link.Disconnect = [] {};
        o.Sleep = [](int) {};
        shell_ = std::make_unique<TQmxApplication>(std::move(o));
        shell_->ShowSplash();
        shell_->CreateMainForm();
        TMainForm& f = *shell_->MainForm();
        f.SetBounds(0, 0, 800, 600);
        return f;
    }
    std::unique_ptr<test::TShellFolder> folder_;
    TScriptedDialogs dialogs_;
    TManualTimerSource timers_;
    TFakeClock clock_{1000, 45658.5};
    std::unique_ptr<TQmxApplication> shell_;
};

TEST_F(StatusUnitsPictures, NoBundleEmptyPicturesNoMessage) {
    TMainForm& f = Built(false);
    f.SetProgramMode(pgMenu);
    f.ShowStartupStatus("Connecting");
    EXPECT_EQ(f.MenuImage->Picture().GetGraphic(), nullptr);
    EXPECT_EQ(f.WstepImage->Picture().GetGraphic(), nullptr);
    EXPECT_FALSE(f.Pictures().Loaded());
    EXPECT_TRUE(dialogs_.Requests().empty());
}

TEST_F(StatusUnitsPictures, LogoAndIntroFromTheBundleReleasedAtClose) {
    TMainForm& f = Built(true);
    f.SetProgramMode(pgMenu);
    ASSERT_NE(f.MenuImage->Picture().GetGraphic(), nullptr);
    EXPECT_EQ(f.MenuImage->Picture().GetWidth(), 240);

    // The intro picture as the bundle has it, then with the status text.
    TPicture plain;
    ASSERT_TRUE(f.Pictures().LoadBitmap(plain, "wstep"));
    f.WstepImage->SetBounds(0, 0, plain.GetWidth(), plain.GetHeight());
    f.ShowStartupStatus("Connecting to the head");
    const TBitmap& shown = f.WstepImage->Picture().Bitmap();
    const int cx = f.WstepLabel->GetLeft() + f.WstepLabel->GetWidth() / 2, cy = f.WstepLabel->GetTop() + 2;
    const TColor before = plain.Bitmap().GetPixel(cx, cy), after = shown.GetPixel(cx, cy);
    for (int shift : {0, 8, 16}) {
        const int v = (before >> shift) & 0xFF;
        const int expect = v / 2 + ((v & 1) && ((v / 2) & 1) ? 1 : 0);
        EXPECT_EQ(static_cast<int>((after >> shift) & 0xFF), expect) << shift;
    }
    // Outside the patch the picture is untouched.
    EXPECT_EQ(shown.GetPixel(2, 2), plain.Bitmap().GetPixel(2, 2));
    // A new status starts from the plain picture again.
    f.ShowStartupStatus("Ready");
    EXPECT_EQ(f.WstepImage->Picture().Bitmap().GetPixel(2, cy), plain.Bitmap().GetPixel(2, cy));

    f.Close();
    EXPECT_FALSE(f.Pictures().Loaded());
}

// Every picture the program asks for by name is in the bundle, as a bitmap.
TEST(PictureBundle, HoldsEveryNameTheProgramUses) {
    test::EnsureGuiSession();
    TPictureLibrary library(QMX_DATABIT);
    std::vector<std::string> names = {"wstep",    "wstep_znr", "corvanel_logo", "GLOWICA",    "katowa_przesuniecie",
                                      "konfig_1", "konfig_2",  "wollaston_x",   "wollaston_z"};
    for (const char* base : {"liniowe_", "katowe_"})
        for (const char* axis : {"x", "y", "z"}) names.push_back(std::string(base) + axis);
    for (int i = 0; i < 4; ++i) {
        names.push_back("syg" + std::to_string(i));
        names.push_back("bat" + std::to_string(i));
    }
    // The configuration dialog's method glyphs and the positioning method pictures.
    for (const char* n : {"liniowe_small", "pielgrzym_1_small", "pielgrzym_2_small", "pielgrzym_3_small", "koperta_small",
                          "siatka_small", "liniowe", "liniowe_jednokierunkowe", "pielgrzym_1", "pielgrzym_2",
                          "pielgrzym_3"})
        names.push_back(n);
    for (const std::string& name : names) {
        TPicture p;
        EXPECT_TRUE(library.LoadBitmap(p, name)) << name;
        EXPECT_GT(p.GetWidth(), 0) << name;
    }
}

// The straightness page's set-up picture speaks the language in force: the
// bundle's sketch carries no words (its caption band is plain paper), and
// the page writes the caption over it, other words in Polish than in English.
TEST_F(StatusUnitsPictures, TheAngularSetUpPictureIsCaptionedInTheLanguageInForce) {
    test::EnsureGuiSession();
    TPictureLibrary library(QMX_DATABIT);
    TPicture plain;
    ASSERT_TRUE(library.LoadBitmap(plain, "katowa_przesuniecie"));
    const TRect band{4, 4, 200, 34};
    const TColor paper = plain.Bitmap().GetPixel(band.Left, band.Top);
    int marked = 0;
    for (int y = band.Top; y < band.Bottom; ++y)
        for (int x = band.Left; x < band.Right; ++x) marked += plain.Bitmap().GetPixel(x, y) != paper;
    EXPECT_EQ(marked, 0) << "words baked into the sketch";

    const auto shown = [&](const char* language) {
        shell_.reset();
        std::ofstream(folder_->SettingsFile()) << "[Options]\nLanguage=" << language << "\n";
        fs::copy_file(QMX_DATABIT, folder_->Program / kPictureBundleName, fs::copy_options::overwrite_existing);
        TMainForm& f = Built(false);
        f.State().Modes.StraightnessMethod = 0;  // angular
        f.ModeButton(TModeButton::Straightness)->Click();
        auto* image = dynamic_cast<TImage*>(f.FindComponent("ProstoliniowoscParametryImage"));
        std::vector<TColor> pixels;
        if (!image) return pixels;
        for (int y = band.Top; y < band.Bottom; ++y)
            for (int x = band.Left; x < band.Right; ++x) pixels.push_back(image->Picture().Bitmap().GetPixel(x, y));
        return pixels;
    };
    const std::vector<TColor> english = shown("en"), polish = shown("pl");
    ASSERT_FALSE(english.empty());
    EXPECT_NE(std::count_if(english.begin(), english.end(), [&](TColor c) { return c != paper; }), 0);
    EXPECT_NE(std::count_if(polish.begin(), polish.end(), [&](TColor c) { return c != paper; }), 0);
    EXPECT_NE(english, polish);
}

// The readout page's set-up pictures and the intro picture speak the
// language in force too: the bundle's drawings carry no words where their
// captions stand (each row of the band one colour, as the plain drawing is),
// and the window writes them, other words in Polish than in English.
TEST_F(StatusUnitsPictures, TheReadoutAndIntroPicturesAreCaptionedInTheLanguageInForce) {
    test::EnsureGuiSession();
    TPictureLibrary library(QMX_DATABIT);
    const TRect setUpBand{4, 4, 200, 34}, introBand{60, 214, 500, 238};
    struct TCase {
        const char* Picture;
        TRect Band;
    };
    for (const TCase& c : {TCase{"liniowe_x", setUpBand}, TCase{"katowe_y", setUpBand}, TCase{"konfig_1", setUpBand},
                           TCase{"konfig_2", setUpBand}, TCase{"GLOWICA", setUpBand}, TCase{"wstep", introBand},
                           TCase{"wstep_znr", introBand}}) {
        SCOPED_TRACE(c.Picture);
        TPicture plain;
        ASSERT_TRUE(library.LoadBitmap(plain, c.Picture));
        int marked = 0;
        for (int y = c.Band.Top; y < c.Band.Bottom; ++y)
            for (int x = c.Band.Left; x < c.Band.Right; ++x)
                marked += plain.Bitmap().GetPixel(x, y) != plain.Bitmap().GetPixel(c.Band.Left, y);
        EXPECT_EQ(marked, 0) << "words baked into the drawing";
    }

    // The band's pixels as the window shows them, and how many differ from
    // the row's first (the written words).
    const auto band = [](const TBitmap& b, const TRect& r, int& marked) {
        std::vector<TColor> pixels;
        marked = 0;
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x) {
                pixels.push_back(b.GetPixel(x, y));
                marked += b.GetPixel(x, y) != b.GetPixel(r.Left, y);
            }
        return pixels;
    };
    const auto shown = [&](const char* language, bool intro, int& marked) {
        shell_.reset();
        std::ofstream(folder_->SettingsFile()) << "[Options]\nLanguage=" << language << "\n";
        fs::copy_file(QMX_DATABIT, folder_->Program / kPictureBundleName, fs::copy_options::overwrite_existing);
        TMainForm& f = Built(false);
        if (intro) {
            f.WstepImage->SetBounds(0, 0, 800, 540);
            f.ShowStartupStatus("");
            return band(f.WstepImage->Picture().Bitmap(), introBand, marked);
        }
        f.ModeButton(TModeButton::Readout)->Click();
        auto* image = dynamic_cast<TImage*>(f.FindComponent("LiniowePomiarImage"));
        if (!image) return std::vector<TColor>{};
        return band(image->Picture().Bitmap(), setUpBand, marked);
    };
    for (const bool intro : {false, true}) {
        SCOPED_TRACE(intro ? "intro" : "readout set-up");
        int englishMarks = 0, polishMarks = 0;
        const std::vector<TColor> english = shown("en", intro, englishMarks);
        const std::vector<TColor> polish = shown("pl", intro, polishMarks);
        ASSERT_FALSE(english.empty());
        EXPECT_GT(englishMarks, 0);
        EXPECT_GT(polishMarks, 0);
        EXPECT_NE(english, polish);
    }
}

TEST_F(StatusUnitsPictures, InformationBarOfThePage) {
    TMainForm& f = Built(false);
    f.SetProgramMode(pgFFT);
    TStatusBar* bar = f.InfoStatusBar(pgFFT);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetName(), "FFTStatusBar");
    EXPECT_EQ(bar->GetParent(), f.MainNotebook->Page(pgFFT));
    ASSERT_EQ(bar->Panels().Count(), 2);
    // 2^12 samples of a single FFT run (the setting's default).
    EXPECT_NE(bar->Panels()[0]->GetText().find(": 0 / 4096"), std::string::npos);
    EXPECT_EQ(bar->Panels()[0]->GetWidth(), bar->ClientWidth() / 3);
}

// "Points" counts the line the page shows: an FFT window's samples (the
// first of the run's cycles), the straightness points as they come, the
// flatness line measured in line mode (not the last, empty line).
TEST_F(StatusUnitsPictures, InformationBarCountsThePointsOfTheLineShown) {
    TMainForm& f = Built(false);
    TSamplingHandlers& sampling = *f.Sampling();
    const auto fill = [](TCykl& cycles, int count, int line, int points) {
        cycles.Clear();
        for (int i = 0; i < count; ++i) cycles.Add();
        for (int i = 0; i < points; ++i) cycles[line].Punkt.Add().Dystans = i;
    };
    struct Case {
        const char* Name;
        int Page;
        const char* Bar;
        std::function<void()> Set;
        const char* Expected;  // the first panel ends with it
    };
    const Case cases[] = {
        {"FFT window", pgFFT, "FFTStatusBar",
         [&] {
             sampling.FftRun.Clear();
             for (int i = 0; i < 512; ++i) sampling.FftRun.Cycles[0].Punkt.Add();
             f.UpdateStatusInfo();
         },
         ": 512 / 4096"},
        {"straightness point shown", pgStraightness, "ProstoliniowoscStatusBar",
         [&] {
             f.State().Fields.FlatnessLineMode = false;
             f.State().Fields.CurrentCycleIndex = 0;
             fill(sampling.StraightnessRun.CurrentCycles, 1, 0, 36);
             auto* view = dynamic_cast<IStraightnessSamplingView*>(&f.PageFace(pgStraightness));
             ASSERT_NE(view, nullptr);
             view->StraightnessPointShown(0, 35);
         },
         ": 36"},
        {"flatness line", pgStraightness, "ProstoliniowoscStatusBar",
         [&] {
             f.State().Fields.FlatnessLineMode = true;
             f.State().Fields.CurrentCycleIndex = 2;
             fill(const_cast<TFlatnessRun&>(f.FlatnessRun()).Lines.CurrentCycles, 16, 2, 6);
             f.UpdateStatusInfo();
         },
         ": 6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        f.SetProgramMode(c.Page);
        c.Set();
        TStatusBar* bar = f.InfoStatusBar(c.Page);
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->GetName(), c.Bar);
        const std::string text = bar->Panels()[0]->GetText();
        const std::string end = c.Expected;
        EXPECT_TRUE(text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0)
            << text;
    }
}

// Pages 4 and 5: a quarter, a quarter and the rest of the bar's width, kept
// when the window is resized after the page was entered.
TEST_F(StatusUnitsPictures, PositioningResultBarsSplitTheirWidthOnEveryResize) {
    TMainForm& f = Built(false);
    for (auto [page, name] : {std::pair{pgPositioningReport, "PozycjonowanieRaportStatusBar"},
                              std::pair{pgPositioningTable, "PozycjonowanieTabelaStatusBar"}}) {
        SCOPED_TRACE(name);
        f.SetBounds(0, 0, 800, 600);
        f.SetProgramMode(page);
        TStatusBar* bar = f.InfoStatusBar(page);
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->GetName(), name);
        f.SetBounds(0, 0, 1203, 700);
        const int w = bar->GetWidth();
        ASSERT_GT(w, 900);
        ASSERT_EQ(bar->Panels().Count(), 3);
        EXPECT_EQ(bar->Panels()[0]->GetWidth(), w / 4);
        EXPECT_EQ(bar->Panels()[1]->GetWidth(), w / 4);
        EXPECT_EQ(bar->Panels()[2]->GetWidth(), w - 2 * (w / 4));
    }
}

// The status line and caption name the method of the run held (a linear
// file read under a pilgrim setting, a Wollaston line under the angular
// one), the setting only while no run is held.
TEST_F(StatusUnitsPictures, TheMethodNamedIsTheHeldRunsNotTheSettings) {
    TMainForm& f = Built(false);
    TSamplingHandlers& sampling = *f.Sampling();
    const auto text = [this](const char* key) { return shell_->Language().GetLanguageText(key); };
    const auto method = [&](const char* key) { return text("InfoMetPom") + ": " + text(key); };
    struct Case {
        const char* name;
        int page, panel;
        bool held;
        const char* expected;
    };
    const Case cases[] = {
        {"positioning results, linear run held", pgPositioningReport, 2, true, "InfoLin"},
        {"positioning table, linear run held", pgPositioningTable, 2, true, "InfoLin"},
        {"positioning page, linear run held", pgPositioning, 2, true, "InfoLin"},
        {"positioning results, no run", pgPositioningReport, 2, false, "InfoPiel2"},
        {"straightness page, Wollaston line held", pgStraightness, 1, true, "InfoWoll"},
        {"straightness table, Wollaston line held", pgStraightnessTable, 1, true, "InfoWoll"},
        {"straightness page, no line", pgStraightness, 1, false, "InfoKatowa"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f.State().Fields.FlatnessLineMode = false;
        f.State().Fields.CurrentCycleIndex = 0;
        f.SetProgramMode(c.page);
        // The settings name the next run: pilgrim step 2, angular optics.
        f.State().Modes.PositioningMethod = 2;
        f.State().Modes.StraightnessMethod = 0;
        TPositioningRun& run = f.PositioningRun();
        run.ClearResults();
        run.CurrentCycles.Clear();
        run.MeasuredMethod.reset();  // read from a file
        TStraightnessRun& line = sampling.StraightnessRun;
        line.CurrentCycles.Clear();
        line.CurrentCycles.Add();
        line.Method = 1;
        if (c.held) {
            for (int k = 0; k < 2; ++k) {
                TCyklItem& cycle = run.CurrentCycles.Add();
                for (int i = 0; i < 5; ++i) cycle.Punkt.Add() = TPunktItem{10.0 * i, 0.001 * i, 0.002 * i};
            }
            for (int i = 0; i < 6; ++i) line.CurrentCycles[0].Punkt.Add() = TPunktItem{20.0 * i, 0.001 * i, 0};
        }
        f.UpdateStatusInfo();
        TStatusBar* bar = f.InfoStatusBar(c.page);
        ASSERT_NE(bar, nullptr);
        ASSERT_GT(bar->Panels().Count(), c.panel);
        EXPECT_EQ(bar->Panels()[c.panel]->GetText(), method(c.expected));
        if (c.page == pgPositioning || c.page == pgStraightness) {
            f.ShowPageCaption(c.page);
            const std::string caption = f.GetCaption();
            EXPECT_TRUE(caption.ends_with(method(c.expected))) << caption;
        }
    }
}

// The settings hook runs the unit change: inches on a distance run.
TEST_F(StatusUnitsPictures, UnitChangeSetsTheDisplays) {
    TMainForm& f = Built(false);
    // The velocity page is made on its first visit: asked for first.
    ASSERT_NE(f.VelocityPage(), nullptr);
    shell_->Settings.Units.DistanceUnit = 2;
    shell_->Settings.Units.OpticsResolution = 0;
    f.State().Modes.MeasurementKind.Set(0);
    ASSERT_NE(f.ReadoutWindow(), nullptr);  // made on its first visit
    ASSERT_TRUE(shell_->Settings.OnApplyUnits);
    shell_->Settings.OnApplyUnits();
    EXPECT_EQ(f.LinioweWyswietlaczCyfryUpDown->GetMax(), 7);
    EXPECT_EQ(f.LinioweWyswietlaczCyfryUpDown->GetPosition(), 6);
    EXPECT_EQ(f.PositioningWindow()->DigitsUpDown->GetMax(), 9);
    EXPECT_EQ(f.LinioweWyswietlaczJednostkaValueLabel->GetCaption(), "inch");
    EXPECT_TRUE(f.LinioweParametryPunktStartowyRealSpinEdit->GetEnabled());
    EXPECT_NEAR(f.LinioweParametryPunktStartowyRealSpinEdit->GetMaxValue(), 50000 / 25.4, 1e-9);

    f.State().Modes.MeasurementKind.Set(2);
    shell_->Settings.OnApplyUnits();
    EXPECT_FALSE(f.LinioweParametryPunktStartowyRealSpinEdit->GetEnabled());
    EXPECT_EQ(f.PredkoscWyswietlaczCyfryUpDown->GetMax(), 3);
    // The velocity display's unit caption is the velocity page's own.
    auto* velocityUnit = dynamic_cast<TLabel*>(f.FindComponent("PredkoscWyswietlaczJednostkaLabel"));
    ASSERT_NE(velocityUnit, nullptr);
    EXPECT_EQ(velocityUnit->GetParent(), f.MainNotebook->Page(pgVelocity));
    const std::string caption = velocityUnit->GetCaption();
    EXPECT_EQ(caption.rfind(shell_->Language().GetLanguageText("InfoPred") + "  [", 0), 0u) << caption;
    EXPECT_EQ(caption.back(), ']') << caption;
    EXPECT_EQ(f.LinioweWilgotnoscRealSpinEdit->GetMinValue(), 5);
    EXPECT_EQ(f.LinioweWilgotnoscRealSpinEdit->GetMaxValue(), 95);
}

// The readout's manual meteo values are the stored ones from the start.
TEST_F(StatusUnitsPictures, ManualMeteoValuesFromTheSettings) {
    struct Case {
        const char* Settings;
        double Humidity, Pressure, AirTemperature;
    } cases[] = {
        {"Humidity=50\nHumidity_CheckBox=0\n", 50, 1013.2, 20},
        {"Humidity=73\nPressure=9875\nTemperature_Air=2150\n", 73, 987.5, 21.5},
        {"Humidity=2\n", 5, 1013.2, 20},  // below the range: its lower end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Settings);
        std::ofstream(folder_->SettingsFile()) << "[Options]\n" << c.Settings;
        TMainForm& f = Built(false);
        EXPECT_DOUBLE_EQ(f.LinioweWilgotnoscRealSpinEdit->GetValue(), c.Humidity);
        EXPECT_DOUBLE_EQ(f.LinioweCisnienieRealSpinEdit->GetValue(), c.Pressure);
        EXPECT_DOUBLE_EQ(f.LinioweTemperaturaPowietrzaRealSpinEdit->GetValue(), c.AirTemperature);
        shell_.reset();
    }
}

TEST(HelpFile, PolishOrEnglish) {
    EXPECT_EQ(TMainForm::HelpFileName("pl"), "qmx_pl.chm");
    for (const char* other : {"en", "de", "", "PL"}) EXPECT_EQ(TMainForm::HelpFileName(other), "qmx_ang.chm") << other;
}

// F1 is taken by the help and goes no further; without a help file nothing
// is reported.
TEST_F(StatusUnitsPictures, F1OpensHelpQuietly) {
    TMainForm& f = Built(false);
    uint16_t key = 0x70;
    f.DoKeyDown(key, {});
    EXPECT_EQ(key, 0);
    EXPECT_TRUE(dialogs_.Requests().empty());
}

}  // namespace
}  // namespace qmx
