// The print date beside the measurement date: every report form that
// prints both as text writes the print date in the program's one date
// format (the short date with "/", the long time with ":"), the format the
// measurement date was stamped in, whatever separators the locale uses.
// Read back from the PDF with pdftotext.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <regex>
#include <vector>

#include "forms_fixture.h"
#include "platform/rtl/threads.h"
#include "reports/engine/rp_printer.h"
#include "reports/forms/protocol_form.h"
#include "reports/forms/title_form.h"

namespace qmx::test {
namespace {

class PrintDate : public FormsFixture {
protected:
    void SetUp() override {
        FormsFixture::SetUp();
        // A locale writing "15.03.2024" and "14.05.09"; the clock at that time.
        configure_ = [this](TRpEngineServices& s) {
            TFormatSettings fs = TFormatSettings::Invariant();
            fs.ShortDateFormat = "dd/mm/yyyy";
            fs.DateSeparator = '.';
            fs.LongTimeFormat = "hh:nn:ss";
            fs.TimeSeparator = '.';
            s.FormatSettings = fs;
            s.Clock = &clock_;
        };
        engine_.reset();
        MakeEngine();
        context_->Services().Engine = engine_.get();
        header_.MeasurementDate = "15/03/2024 09:30:00";
    }
    // Prints a page file to the PDF printer.
    void PrintFile(const std::string& file) {
        TRpPrinter printer(*engine_);
        printer.Load(file);
        printer.SetPrinterIndex(0);
        printer.Print();
    }
    TFakeClock clock_{1000, EncodeDate(2024, 3, 15) + EncodeTime(14, 5, 9, 0), TFakeClockMode::Manual};
};

TEST_F(PrintDate, EveryTextFormPrintsItInTheMeasurementDatesFormat) {
    if (!HavePoppler()) GTEST_SKIP() << "poppler-utils missing";
    for (int i = 0; i < 3; ++i) cycles_.Add().Punkt.Add() = TPunktItem{10.0 * i, 0.001, 0.002};
    straightness_.Assign(cycles_);
    struct TCase {
        const char* Name;
        std::function<void()> Print;
    };
    const TCase cases[] = {
        {"title page", [&] { PrintFile(RenderTitleReport(*context_)); }},
        {"protocol", [&] { PrintFile(RenderProtocolReport(*context_, 1)); }},
        {"point table",
         [&] {
             AcceptPrint();
             EXPECT_TRUE(drivers_->PrintPositioningTableReport(TReportOutput::Print));
         }},
        {"straightness table",
         [&] {
             AcceptPrint();
             EXPECT_TRUE(drivers_->PrintStraightnessTableReport(TReportOutput::Print));
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        fs::remove(Path("out.pdf"));
        c.Print();
        ASSERT_TRUE(fs::exists(Path("out.pdf")));
        const std::string text = LayoutText(Path("out.pdf"), 1);
        EXPECT_NE(text.find("15/03/2024 09:30:00"), std::string::npos) << text;
        EXPECT_NE(text.find("15/03/2024 14:05:09"), std::string::npos) << text;
        EXPECT_EQ(text.find("15.03.2024"), std::string::npos) << text;
    }
}

// A word of a page as pdftotext -bbox places it (points).
struct TPlacedWord {
    double XMin, YMin, XMax;
    std::string Text;
};

std::vector<TPlacedWord> PlacedWords(const std::string& pdf) {
    const std::string html = RunCommand("pdftotext -bbox -f 1 -l 1 '" + pdf + "' - 2>&1").Out;
    static const std::regex word(
        "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"[0-9.]+\">([^<]*)</word>");
    std::vector<TPlacedWord> words;
    for (auto it = std::sregex_iterator(html.begin(), html.end(), word); it != std::sregex_iterator(); ++it)
        words.push_back({std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]), (*it)[4]});
    return words;
}

// The space between a caption ending in `last` (after `first`) and the
// nearest word right of it on its line; -1 when the page lacks either.
double GapAfter(const std::vector<TPlacedWord>& words, const std::string& first, const std::string& last) {
    for (size_t i = 0; i + 1 < words.size(); ++i) {
        const TPlacedWord &a = words[i], &b = words[i + 1];
        if (a.Text != first || b.Text != last) continue;
        double gap = -1;
        for (const TPlacedWord& w : words)
            if (std::abs(w.YMin - b.YMin) < 1 && w.XMin > b.XMax && (gap < 0 || w.XMin - b.XMax < gap))
                gap = w.XMin - b.XMax;
        return gap;
    }
    return -1;
}

// The print date follows its caption as every value of the description
// follows its own: 5 pixels after the caption's end, not at the place the
// form was designed with.
TEST_F(PrintDate, ThePrintDateFollowsItsCaptionAsTheMeasurementDateDoes) {
    if (!HavePoppler()) GTEST_SKIP() << "poppler-utils missing";
    for (int i = 0; i < 3; ++i) cycles_.Add().Punkt.Add() = TPunktItem{10.0 * i, 0.001, 0.002};
    straightness_.Assign(cycles_);
    struct TCase {
        const char* Name;
        bool Rotary;
        std::function<bool()> Print;
    };
    const TCase cases[] = {
        {"one-axis table", false, [&] { return drivers_->PrintPositioningTableReport(TReportOutput::Print); }},
        {"rotary table", true, [&] { return drivers_->PrintPositioningTableReport(TReportOutput::Print); }},
        {"straightness table", false, [&] { return drivers_->PrintStraightnessTableReport(TReportOutput::Print); }},
        {"protocol", false,
         [&] {
             PrintFile(RenderProtocolReport(*context_, 1));
             return true;
         }},
        {"title page", false,
         [&] {
             PrintFile(RenderTitleReport(*context_));
             return true;
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        units_.RotaryMode = c.Rotary;
        fs::remove(Path("out.pdf"));
        AcceptPrint();
        ASSERT_TRUE(c.Print());
        ASSERT_TRUE(fs::exists(Path("out.pdf")));
        const std::vector<TPlacedWord> words = PlacedWords(Path("out.pdf"));
        const double measured = GapAfter(words, "Measured", "on:");
        const double printed = GapAfter(words, "Printed", "on:");
        ASSERT_GT(measured, 0) << "no measurement date after its caption";
        ASSERT_GT(printed, 0) << "no print date after its caption";
        // A caption's width is measured in whole screen pixels, so each
        // value's gap differs from the others' by up to 2 pixels (1.5 points).
        EXPECT_NEAR(printed, measured, 1.5);
    }
}

}  // namespace
}  // namespace qmx::test
