// The print date beside the measurement date: every report form that
// prints both as text writes the print date in the program's one date
// format (the short date with "/", the long time with ":"), the format the
// measurement date was stamped in, whatever separators the locale uses.
// Read back from the PDF with pdftotext.
#include <gtest/gtest.h>

#include <functional>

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

}  // namespace
}  // namespace qmx::test
