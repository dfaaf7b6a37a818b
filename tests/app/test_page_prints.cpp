// The prints of the FFT, circularity and multi-axis pages, printed to the PDF
// printer and read back by pdftotext: every chart under the title of what it
// shows, the results block with the figures the page shows. And the dynamic
// page, which after the configuration's Apply shows the run it holds.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/main_form.h"
#include "app/qmx_application.h"
#include "charts/engine/chart.h"
#include "charts/engine/series_types.h"
#include "config/forms/configuration_dialog.h"
#include "core/main_pages.h"
#include "core/mode_reports.h"
#include "core/measurement_file.h"
#include "evaluation/mps_run.h"
#include "modes/pages/dynamic/dynamic_chart_step.h"
#include "modes/pages/dynamic/dynamic_page_window.h"
#include "modes/pages/fft/fft_page_window.h"
#include "modes/pages/mps/mps_page_window.h"
#include "modes/sampling/sampling_handlers.h"
#include "pdf_printer_shell.h"
#include "platform/controls/buttons.h"
#include "platform/controls/extctrls.h"
#include "platform/controls/menus.h"
#include "platform/controls/notebook.h"
#include "platform/controls/qt_dispatcher.h"
#include "platform/controls/stdctrls.h"
#include "test_util/when_modal.h"

namespace qmx {
namespace {

namespace fs = std::filesystem;

// The report forms' calls passed on, each chart written down with the title
// it is printed under (the chart pages are pictures, which pdftotext cannot
// read).
class TTitledReports final : public IModeReports {
public:
    explicit TTitledReports(IModeReports& forms) : forms_(forms) {}
    std::vector<std::pair<TCustomChart*, std::string>> Printed;

    bool PrintMeasurementReport(TReportOutput output, TCustomChart& chart, const std::string& title,
                                const std::string& description) override {
        Printed.emplace_back(&chart, title);
        return forms_.PrintMeasurementReport(output, chart, title, description);
    }
    bool PrintMeasurementReportCharts(TReportOutput output, const std::vector<TCustomChart*>& charts,
                                      const std::vector<std::string>& titles,
                                      const std::vector<std::string>& descriptions) override {
        for (size_t i = 0; i < charts.size() && i < titles.size(); ++i) Printed.emplace_back(charts[i], titles[i]);
        return forms_.PrintMeasurementReportCharts(output, charts, titles, descriptions);
    }
    bool PrintPositioningTableReport(TReportOutput output) override {
        return forms_.PrintPositioningTableReport(output);
    }
    bool PrintStraightnessTableReport(TReportOutput output) override {
        return forms_.PrintStraightnessTableReport(output);
    }
    bool ShowReportChartParametersDialog() override { return forms_.ShowReportChartParametersDialog(); }

private:
    IModeReports& forms_;
};

class PagePrintsTest : public test::PdfPrinterShellTest {
protected:
    PagePrintsTest() : PdfPrinterShellTest("qmx_page_prints_", "qmx_page_prints_") {}
    TMainForm& Start() {
        TMainForm& main = StartWindow();
        shell_->InstallExportDialogs();
        shell_->InstallReportForms();
        main.State().HeldRun().Header.TypMaszyny = "Frezarka FX-7";
        return main;
    }
    std::string Text(const char* key) const { return shell_->Language().GetLanguageText(key); }
    // A points file of the FFT page's family: n samples of distance (mm)
    // and, in circularity, the return pass in Xa.
    std::string WritePoints(const std::string& name, const std::vector<TPunktItem>& samples) {
        const std::string file = (folder_->Root / name).string();
        TPunkt points;
        for (const TPunktItem& s : samples) points.Add() = s;
        TNaglowekPliku header;
        header.TypMaszyny = "Frezarka FX-7";
        bool threeAxes = false;
        int angleUnit = 0;
        EXPECT_TRUE(ZapiszPunkty(points, file, TMeasurementFileContext{header, threeAxes, angleUnit, pgFFT}));
        return file;
    }
    // The print's text, the table question answered No.
    std::string Printed(TButton& print) {
        AcceptPrint();
        print.Click();
        EXPECT_TRUE(dialogs_.Failures().empty()) << ::testing::PrintToString(dialogs_.Failures());
        EXPECT_TRUE(fs::exists(pdf_));
        return PdfText();
    }
    static bool Has(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }
};

// An FFT run prints its spectrum and its time chart each under its own
// title, as the preview titles them.
TEST_F(PagePrintsTest, TheFFTPrintTitlesEachChartByWhatItShows) {
    TMainForm& main = Start();
    std::vector<TPunktItem> samples;
    for (int i = 0; i < 1024; ++i)
        samples.push_back(TPunktItem{0.01 * std::sin(2 * std::numbers::pi * 8 * i / 1024.0), 0, 0});
    ASSERT_TRUE(main.OpenCommandLineFile(TMeasurementFileMode::Fft, WritePoints("vibration.dt7", samples)));
    ASSERT_EQ(main.State().Modes.ProgramMode, pgFFT);
    ASSERT_FALSE(main.State().Modes.CircularityMode);
    TFFTPageWindow& page = *main.FFTPage();
    ASSERT_TRUE(page.FFTCyklDrukujButton->GetEnabled());
    TTitledReports reports(main.ModeReports());
    main.SetModeReports(&reports);
    const std::string text = Printed(*page.FFTCyklDrukujButton);
    EXPECT_TRUE(Has(text, Text("PomWib"))) << text;
    // The spectrum's page first, as the page lays them out, each under its title.
    const std::string fft = Text("InfoWykFFT") + " - ";
    using TPrinted = std::vector<std::pair<TCustomChart*, std::string>>;
    EXPECT_EQ(reports.Printed, (TPrinted{{page.FFTWykresCzestotliwoscChart, fft + Text("InfoOsCzest")},
                                         {page.FFTWykresCzasChart, fft + Text("InfoOsCzas")}}));
}

// A circularity run prints under a circularity title its fitted circle's
// figures as the page shows them, its polar diagram and its deviation
// curves, and no spectrum.
TEST_F(PagePrintsTest, TheCircularityPrintShowsTheCircleThePageShows) {
    TMainForm& main = Start();
    // Two turns of a 5 mm circle, out and back; no reading at 30 mm, so the
    // circle is fitted to the path.
    std::vector<TPunktItem> samples;
    for (int i = 0; i < 2048; ++i) {
        const double r = 5 + 0.002 * std::sin(2 * std::numbers::pi * 5 * i / 1024.0);
        const double d = r * std::sin(2 * std::numbers::pi * i / 1024.0);
        samples.push_back(TPunktItem{d, d, 0});
    }
    const std::string file = WritePoints("circle.dt7", samples);
    main.State().Modes.CircularityMode = true;
    ASSERT_TRUE(main.OpenCommandLineFile(TMeasurementFileMode::Fft, file));
    ASSERT_EQ(main.State().Modes.ProgramMode, pgFFT);
    ASSERT_TRUE(main.State().Modes.CircularityMode);
    TFFTPageWindow& page = *main.FFTPage();
    // The figures the page shows, read from its text.
    ASSERT_EQ(page.WykresKolowoscChart->Title().Text().Count(), 2);
    const std::string shown = page.WykresKolowoscChart->Title().Text().Get(1);
    std::vector<std::string> figures;
    const std::regex number("-?[0-9]+[.,][0-9]+");
    for (auto it = std::sregex_iterator(shown.begin(), shown.end(), number); it != std::sregex_iterator(); ++it)
        figures.push_back(it->str());
    ASSERT_EQ(figures.size(), 3u) << shown;

    TTitledReports reports(main.ModeReports());
    main.SetModeReports(&reports);
    const std::string text = Printed(*page.FFTCyklDrukujButton);
    EXPECT_TRUE(Has(text, Text("PomKolowosc"))) << text;
    EXPECT_FALSE(Has(text, Text("PomWib"))) << text;
    const char* names[3] = {"InfoKolowoscSrodek", "InfoKolowoscPromien", "InfoKolowoscOkraglosc"};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(names[i]);
        // Name and figure on one line of the results block.
        const std::regex line(Text(names[i]) + ":\\s+" + figures[i] + " (mm|\u00b5m)");
        EXPECT_TRUE(std::regex_search(text, line)) << text;
    }
    // The polar diagram and the deviation curves, no spectrum.
    const std::string circle = Text("InfoWykKolowosc") + " - ";
    using TPrinted = std::vector<std::pair<TCustomChart*, std::string>>;
    EXPECT_EQ(reports.Printed, (TPrinted{{page.WykresKolowoscChart, circle + Text("InfoKolowoscBiegunowy")},
                                         {page.FFTWykresCzasChart, circle + Text("InfoKolowoscOdchylki")}}));
}

// The multi-axis print's results block holds the largest distance error the
// page's result box shows.
TEST_F(PagePrintsTest, TheMPSPrintShowsThePagesResult) {
    TMainForm& main = Start();
    dynamic_cast<TBitBtn*>(main.FindComponent(ModeButtonName(TModeButton::MPS)))->Click();
    ASSERT_EQ(main.MainNotebook->GetPageIndex(), pgMPS);
    TMPSPageWindow& w = *main.MPSWindow();
    TMPSRun& run = main.MPSRun();
    for (int a = 0; a < 3; ++a) {
        TCykl& cycles = run.Axis(a);
        cycles.Clear();
        for (int c = 0; c < 2; ++c) {
            TCyklItem& cy = cycles.Add();
            for (int i = 0; i < 3; ++i) {
                cy.Punkt.Add() = TPunktItem{100.0 * i, 0.001 * i + 0.0001 * c * (a + 1), -0.0005};
                cy.Punkt_X.Add() = TPunktItem{100.0 * i, 0.002 * i, 0.001};
                cy.Punkt_Y.Add() = TPunktItem{100.0 * i, -0.003 * i, 0.0005};
            }
        }
    }
    w.Logic().ShowMPSPage(false);
    ASSERT_EQ(w.Memo1->Lines().Count(), 1);
    const std::string shown = w.Memo1->Lines().Get(0);
    ASSERT_FALSE(shown.empty());
    ASSERT_TRUE(w.MPSDrukujButton->GetEnabled());
    const std::string text = Printed(*w.MPSDrukujButton);
    EXPECT_TRUE(Has(text, Text("PomMPS"))) << text;
    EXPECT_TRUE(std::regex_search(text, std::regex(Text("InfoMPSBladMax") + ":\\s+" +
                                                   std::regex_replace(shown, std::regex("[.]"), "[.]") + " ")))
        << shown << "\n"
        << text;
}

// A finished dynamic run stays shown after Configuration > Apply, whether a
// unit or the language changed: its samples, its results buttons and its
// settings held as measured.
TEST_F(PagePrintsTest, TheDynamicPageShowsItsRunAfterApply) {
    TMainForm& main = Start();
    // A run of 500 samples at 1 kHz read from its file.
    const std::string file = (folder_->Root / "run.dt10").string();
    {
        TPunkt points;
        for (int i = 0; i < 500; ++i) points.Add() = TPunktItem{0.001 * i, 0, 0};
        TNaglowekPliku header;
        header.Wariant = "1000";
        bool threeAxes = false;
        int angleUnit = 0;
        ASSERT_TRUE(ZapiszPunkty(points, file, TMeasurementFileContext{header, threeAxes, angleUnit, pgDynamic}));
    }
    ASSERT_TRUE(main.OpenCommandLineFile(TMeasurementFileMode::Dynamic, file));
    ASSERT_EQ(main.State().Modes.ProgramMode, pgDynamic);
    TDynamicPageWindow& page = *main.DynamicPage();
    auto shown = [&] {
        EXPECT_TRUE(page.DynamicRaportPanel->GetVisible());
        EXPECT_TRUE(page.HasData());
        EXPECT_EQ(main.Sampling()->DynamicRun.Cycles[0].Punkt.Count(), 500);
        EXPECT_FALSE(page.DynamicSampleRateComboBox->GetEnabled());
        EXPECT_EQ(page.DynamicSampleRateComboBox->GetText(), "1 kHz");
    };
    ASSERT_NO_FATAL_FAILURE(shown());
    for (const bool language : {false, true}) {
        SCOPED_TRACE(language ? "language" : "unit");
        test::WhenModal<TKonfiguracjaForm>(shell_->App(), [language](TKonfiguracjaForm& d) {
            TRadioGroup& group = language ? *d.InterfejsJezykRadioGroup : *d.OgolneJednostkaDlugosciRadioGroup;
            group.UserSelect(group.GetItemIndex() == 0 ? 1 : 0);
            d.ZastosujButton->UserClick();
        });
        main.MenuItem("KonfiguracjaMenuItem")->Click();
        EXPECT_TRUE(dialogs_.Failures().empty()) << ::testing::PrintToString(dialogs_.Failures());
        ASSERT_EQ(main.State().Modes.ProgramMode, pgDynamic);
        shown();
    }
}

// One dynamic run on the screen, in its print and in its export, by the
// settings in force. By hand: the distance is the sum of the increments (m)
// times 1000, divided by 16 at 1 nm resolution and by 2 in double pass, in
// mm, µm (x 1000) or inch (/ 25.4); an angle is the arcsine of the summed
// increment (divided by 16 at 1 nm, double pass aside) over the 50.8 mm of
// the angular optics, in arc seconds, µrad or degrees.
TEST_F(PagePrintsTest, TheDynamicPageDrawsPrintsAndExportsOneRunByTheSettingsInForce) {
    TMainForm& main = Start();
    constexpr double kPi = 3.14159265358979323846;
    constexpr int kCount = 40;
    std::vector<double> increments;  // m
    for (int i = 0; i < kCount; ++i) increments.push_back(1.6e-6 * ((i * 5) % 7 - 2.5));
    const std::string file = (folder_->Root / "shaft.dt10").string();
    {
        TPunkt points;
        for (const double d : increments) points.Add() = TPunktItem{d, 0, 0};
        TNaglowekPliku header;
        header.Wariant = "100";
        bool threeAxes = false;
        int angleUnit = 0;
        ASSERT_TRUE(ZapiszPunkty(points, file, TMeasurementFileContext{header, threeAxes, angleUnit, pgDynamic}));
    }
    struct Case {
        const char* Name;
        int Resolution, OpticsType, DistanceUnit, AngleUnit;
        bool Angle;  // the angle shown, else the distance
    };
    const Case cases[] = {
        {"standard, mm", 0, 0, 0, 0, false},          {"1 nm, mm", 1, 0, 0, 0, false},
        {"double pass, mm", 0, 1, 0, 0, false},       {"1 nm, double pass, \u00B5m", 1, 1, 1, 0, false},
        {"standard, inch", 0, 0, 2, 0, false},        {"angle, asec", 0, 0, 0, 0, true},
        {"angle, 1 nm, \u00B5rad", 1, 0, 0, 1, true}, {"angle, double pass, deg", 0, 1, 0, 2, true},
    };
    const double perMm[] = {1, 1000, 1 / 25.4};
    TTitledReports reports(main.ModeReports());
    main.SetModeReports(&reports);
    const char* lengthNames[] = {"mm", "\u00B5m", "inch"};
    const char* angleNames[] = {"asec", "\u03BCrad", "deg"};
    const char* fileNames[] = {"mm", "\xB5m", "inch"};  // the export's code page (1250)
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TUnitSettings& units = shell_->Settings.Units;
        units.OpticsResolution = c.Resolution;
        units.OpticsType = c.OpticsType;
        units.DistanceUnit = c.DistanceUnit;
        units.AngleUnit = c.AngleUnit;
        ASSERT_TRUE(main.OpenCommandLineFile(TMeasurementFileMode::Dynamic, file));
        TDynamicPageWindow& page = *main.DynamicPage();
        page.DynamicParametryWyswietlaniaRadioGroup->UserSelect(c.Angle ? 3 : 0);

        std::vector<double> distance, shown;  // by hand
        double sum = 0;
        for (const double d : increments) {
            sum += d;
            const double counted = c.Resolution == 1 ? sum / 16 : sum;
            distance.push_back(counted * 1000 / (c.OpticsType == 1 ? 2 : 1) * perMm[c.DistanceUnit]);
            const double rad = std::asin(counted * 1000 / 50.8);
            const double angle[] = {rad * 648000 / kPi, rad * 1e6, rad * 180 / kPi};
            shown.push_back(c.Angle ? angle[c.AngleUnit] : distance.back());
        }
        const std::string title = c.Angle ? Text("InfoKat") + " [" + angleNames[c.AngleUnit] + "]"
                                          : Text("InfoDyst") + " [" + lengthNames[c.DistanceUnit] + "]";
        auto near = [](double got, double want) {
            return std::fabs(got - want) <= 1e-6 * std::max(std::fabs(want), 1e-5);
        };

        // The screen, and the print, which prints that chart as it stands.
        auto expectChart = [&](TCustomChart& chart) {
            EXPECT_EQ(chart.LeftAxis().Title().GetCaption(), title);
            ASSERT_EQ(page.ChartStep().Values().PointCount(), kCount);
            for (int i = 0; i < kCount; ++i)
                EXPECT_PRED2(near, page.ChartStep().Values().Get()->YValueAt(i), shown[static_cast<size_t>(i)]) << i;
        };
        expectChart(*page.DynamicChart);
        reports.Printed.clear();
        Printed(*page.DynamicRaportDrukujButton);
        ASSERT_EQ(reports.Printed.size(), 1u);
        EXPECT_EQ(reports.Printed[0].first, page.DynamicChart);
        expectChart(*reports.Printed[0].first);

        // The export lists the distance under its unit, as the distance chart draws it.
        const std::string text = (folder_->Root / "shaft.txt").string();
        ASSERT_TRUE(page.WriteFile(text, true));
        std::ifstream in(text);
        std::string line;
        std::vector<double> exported;
        bool titled = false;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            std::vector<std::string> f;
            std::stringstream fields(line);
            for (std::string x; std::getline(fields, x, '\t');) f.push_back(x);
            if (f.size() >= 3 && f[2] == Text("InfoDyst") + " [" + fileNames[c.DistanceUnit] + "]") titled = true;
            if (f.size() >= 3 && std::regex_match(f[0], std::regex("[0-9]+[.]"))) exported.push_back(std::stod(f[2]));
        }
        EXPECT_TRUE(titled);
        ASSERT_EQ(exported.size(), static_cast<size_t>(kCount));
        for (int i = 0; i < kCount; ++i)
            EXPECT_PRED2(near, exported[static_cast<size_t>(i)], distance[static_cast<size_t>(i)]) << i;
    }
}

}  // namespace
}  // namespace qmx
