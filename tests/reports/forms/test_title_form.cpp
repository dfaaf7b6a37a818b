// The title page printed to the PDF printer: the page's report title, the
// machine, serial number and axis at the foot, no page label; the logo
// drawn when its file is there and skipped when it is not; page 8 without a
// title.
#include <gtest/gtest.h>

#include <regex>

#include "forms_fixture.h"
#include "platform/graphics/bitmap.h"
#include "reports/engine/rp_printer.h"
#include "reports/forms/title_form.h"

namespace qmx::test {
namespace {

// Dark pixels of the printed page inside the logo's place (96-dpi pixels
// of the design, rendered at 50 dpi).
int DarkInLogo(const std::string& pdf, const std::string& stem) {
    const TGreyPage g = RenderPdfPage(pdf, 1, 50, stem);
    int dark = 0;
    // Margin 10 mm, header strip 40 px, logo 60 px down, 479 x 153 px centred.
    const double mm = 50 / 25.4, px = 50 / 96.0;
    const int x0 = static_cast<int>(10 * mm + (718 - 479) / 2.0 * px) + 2;
    const int y0 = static_cast<int>(10 * mm + (40 + 60) * px) + 2;
    for (int y = y0; y < y0 + static_cast<int>(150 * px); ++y)
        for (int x = x0; x < x0 + static_cast<int>(470 * px); ++x)
            if (y < g.Height && x < g.Width && g.At(x, y) < 100) ++dark;
    return dark;
}

class TitleForm : public FormsFixture {
protected:
    std::string PrintTitle() {
        const std::string file = RenderTitleReport(*context_);
        TRpPrinter printer(*engine_);
        printer.Load(file);
        EXPECT_EQ(printer.PageCount(), 1);
        printer.SetPrinterIndex(0);
        printer.Print();
        return LayoutText(Path("out.pdf"), 1);
    }
};

TEST_F(TitleForm, TitleFootAndLogo) {
    if (!HavePoppler()) GTEST_SKIP() << "poppler-utils missing";
    units_.ProgramMode = 3;
    TBitmap logo(120, 40, pf24bit);
    for (int y = 0; y < 40; ++y) std::fill_n(logo.ScanLine(y), 360, uint8_t{0});
    logo.SaveToFile(Path("logo.bmp"));
    std::string logoFile = Path("logo.bmp");
    context_->Services().LogoFile = [&] { return logoFile; };
    context_->Numbering.ReportPageNumber = 5;
    std::string text = PrintTitle();
    Keep(Path("out.pdf"), "title.pdf");
    EXPECT_TRUE(LinesInOrder(text, {"Positioning measurement report"})) << text;  // wrapped
    for (const char* s : {"Machine:", "Tokarka TK-40", "Serial no.:", "SN 1234", "Axis:", "Measured on:"})
        EXPECT_NE(text.find(s), std::string::npos) << s << "\n" << text;
    EXPECT_FALSE(std::regex_search(text, std::regex(R"((^|\n)\s*\d+\s*/\s*\d+\s*(\n|$))"))) << "no page label\n"
                                                                                            << text;
    EXPECT_EQ(context_->Numbering.ReportPageNumber, 5);
    EXPECT_GT(DarkInLogo(Path("out.pdf"), Path("with")), 1000);

    // A logo file that is not there is skipped; page 8 has no title.
    logoFile = Path("missing.bmp");
    units_.ProgramMode = 8;
    fs::remove(Path("out.pdf"));
    text = PrintTitle();
    EXPECT_EQ(DarkInLogo(Path("out.pdf"), Path("without")), 0);
    EXPECT_EQ(text.find("report"), std::string::npos) << text;
    EXPECT_NE(text.find("Tokarka TK-40"), std::string::npos) << text;
}

}  // namespace
}  // namespace qmx::test
