// The prints of the FFT, circularity and multi-axis pages, printed to the PDF
// printer and read back by pdftotext: every chart under the title of what it
// shows, the results block with the figures the page shows. And the dynamic
// page, which after the configuration's Apply shows the run it holds.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "app/main_form.h"
#include "app/qmx_application.h"
#include "charts/engine/chart.h"
#include "config/forms/configuration_dialog.h"
#include "core/main_pages.h"
#include "core/mode_reports.h"
#include "core/measurement_file.h"
#include "evaluation/mps_run.h"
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
        main.State().Fields.CurrentHeader.TypMaszyny = "Frezarka FX-7";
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

}  // namespace
}  // namespace qmx
