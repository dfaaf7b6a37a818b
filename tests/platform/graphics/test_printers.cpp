// Printers: paper codes and their sizes, the device mode through the print
// system and back, print jobs into a PDF printer read back with the poppler
// tools (pdfinfo, pdftotext, pdftoppm), and the path without any printer.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "test_util/failing_writes.h"
#include "test_util/gui_test_env.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/printers.h"
#include "test_util/run_command.h"

namespace qmx {
namespace {

namespace fs = std::filesystem;

// Only the command's Out text comes back, so a tool that fails shows up as text that does not
// match what a test looks for. Calls that want the tool's own message in that text add 2>&1
// themselves.
std::string Shell(const std::string& cmd) { return test::RunCommand(cmd).Out; }

// The && makes exit status 0 mean that both tools were found; either one missing gives false.
bool HavePoppler() {
    return std::system("command -v pdfinfo >/dev/null 2>&1 && command -v pdftotext >/dev/null 2>&1") == 0;
}

// Each test works in a folder of its own, named from the process id and the test name, so tests
// running at the same time in separate processes do not overwrite each other's PDFs.
class PrintersTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::EnsureGuiSession();
        dir_ = fs::temp_directory_path() /
            ("qmx_printers_" + std::to_string(::getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // The folder must exist before a job starts: a printer whose output folder is missing
        // refuses BeginDoc.
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    // Only builds the name. Nothing is created, so a subfolder in it exists only if the test makes
    // it.
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }

    // Page sizes in points as pdfinfo reports them, page by page.
    static std::vector<std::pair<int, int>> PageSizes(const std::string& pdf, int* pages = nullptr) {
        // With a page range pdfinfo prints one numbered size line per page, which is the form the
        // pattern below needs; without the range it prints a single line for the whole document.
        // Pages after the hundredth would not be listed.
        const std::string info = Shell("pdfinfo -f 1 -l 100 '" + pdf + "' 2>&1");
        std::vector<std::pair<int, int>> sizes;
        std::regex re(R"(Page\s+\d+\s+size:\s+([\d.]+) x ([\d.]+) pts)");
        // The two groups are width and height with decimals. Rounding turns 595.28 x 841.89 into
        // 595 x 842, so callers can compare whole numbers.
        for (std::sregex_iterator it(info.begin(), info.end(), re), end; it != end; ++it)
            sizes.emplace_back(static_cast<int>(std::lround(std::stod((*it)[1]))),
                               static_cast<int>(std::lround(std::stod((*it)[2]))));
        // The count is -1 when there is no "Pages:" line, for instance when the file could not be
        // read, which keeps that case apart from a real page count.
        if (pages) {
            std::smatch m;
            *pages = std::regex_search(info, m, std::regex(R"(Pages:\s+(\d+))")) ? std::stoi(m[1]) : -1;
        }
        return sizes;
    }

    // The same number as first and last page limits the output to that page, and the lone dash
    // sends the text to standard output instead of a file.
    static std::string PageText(const std::string& pdf, int page) {
        return Shell("pdftotext -f " + std::to_string(page) + " -l " + std::to_string(page) + " '" + pdf + "' - 2>&1");
    }

    // Made in SetUp and removed with all its contents in TearDown, so tests need not delete their
    // output.
    fs::path dir_;
};

// ---- paper codes ----------------------------------------------------------------------
TEST(PaperCodes, SizesOfTheClassicPaperList) {
    // Sizes are in tenths of a millimetre, width first: A4 is 2100 x 2970. Codes that describe the
    // same sheet turned have the two lengths swapped, as Ledger has against Tabloid.
    struct Case {
        int code, width, length;
    } cases[] = {
        {DMPAPER_LETTER, 2159, 2794},
        {DMPAPER_TABLOID, 2794, 4318},
        {DMPAPER_LEDGER, 4318, 2794},
        {DMPAPER_LEGAL, 2159, 3556},
        {DMPAPER_EXECUTIVE, 1905, 2540},
        {DMPAPER_A3, 2970, 4200},
        {DMPAPER_A4, 2100, 2970},
        {DMPAPER_A5, 1480, 2100},
        {DMPAPER_B5, 1820, 2570},
        {DMPAPER_ENV_10, 1048, 2413},
        {DMPAPER_ENV_DL, 1100, 2200},
        {DMPAPER_ENV_C5, 1620, 2290},
        {19, 984, 2254},
        {38, 920, 1651},
        {55, 2970, 2100},
        {DMPAPER_A2, 4200, 5940},
        {68, 4450, 3220},
    };
    for (const auto& k : cases) {
        // Fresh zeros in each pass, so a size left from the case before cannot satisfy the checks.
        int w = 0, l = 0;
        ASSERT_TRUE(PaperCodeSize(k.code, w, l)) << k.code;
        EXPECT_EQ(w, k.width) << k.code;
        EXPECT_EQ(l, k.length) << k.code;
    }
    // A code without a fixed size answers false. DMPAPER_USER is one of them, because its lengths
    // travel in the device mode and not in the table.
    int w = 0, l = 0;
    EXPECT_FALSE(PaperCodeSize(0, w, l));
    EXPECT_FALSE(PaperCodeSize(69, w, l));
    EXPECT_FALSE(PaperCodeSize(DMPAPER_USER, w, l));
}

TEST(PaperCodes, SizeToCodeTakesTheLowestMatchWithinOneMillimetre) {
    EXPECT_EQ(PaperCodeForSize(2159, 2794), DMPAPER_LETTER);  // before LetterSmall and Note
    // Off by 1 and 4 tenths of a millimetre from 2159 x 2794, inside the limit of 10.
    EXPECT_EQ(PaperCodeForSize(2160, 2790), DMPAPER_LETTER);
    EXPECT_EQ(PaperCodeForSize(2100, 2970), DMPAPER_A4);
    EXPECT_EQ(PaperCodeForSize(2970, 2100), 55);  // A4 fed sideways
    EXPECT_EQ(PaperCodeForSize(2500, 3530), 33);  // exact before B4's 250 x 354
    // Here 3535 is 5 away from both B4's 3540 and code 33's 3530. Neither is exact, so the lower
    // code wins.
    EXPECT_EQ(PaperCodeForSize(2500, 3535), DMPAPER_B4);
    EXPECT_EQ(PaperCodeForSize(1000, 1000), DMPAPER_USER);  // the reserved codes are no paper
    EXPECT_EQ(PaperCodeForSize(1234, 2345), DMPAPER_USER);
}

// ---- no printer -----------------------------------------------------------------------
TEST(NoPrinter, PrintingDoesNothing) {
    // This test does not use the fixture, so it has to ask for the session itself before it
    // touches a canvas.
    test::EnsureGuiSession();
    TPrinters none;
    EXPECT_FALSE(none.Available());
    EXPECT_EQ(none.DefaultIndex(), -1);
    // Even an empty list hands out a printer object, so callers can ask it HasPrinter instead of
    // handling a missing object.
    TPrinter& p = none.Printer();
    EXPECT_TRUE(p.Printers().empty());
    EXPECT_FALSE(p.HasPrinter());
    EXPECT_EQ(p.PrinterIndex(), -1);
    // -1 asks for the default printer and is accepted even when there is none; a definite index
    // has nothing to point at and raises.
    p.SetPrinterIndex(-1);
    EXPECT_THROW(p.SetPrinterIndex(0), EPrinter);

    p.Title = "nothing";
    // Starting a job without a printer is answered with false, not raised, unlike the geometry
    // questions at the end of this test.
    EXPECT_FALSE(p.BeginDoc());
    EXPECT_FALSE(p.Printing());
    // Drawing goes nowhere and the job calls answer that nothing is running.
    p.Canvas().TextOut(10, 10, "lost");
    p.Canvas().Rectangle(0, 0, 100, 100);
    EXPECT_FALSE(p.NewPage());
    EXPECT_FALSE(p.EndDoc());
    EXPECT_FALSE(p.Abort());
    EXPECT_EQ(p.PageNumber(), 0);

    // Page geometry and the device mode have nothing to describe.
    EXPECT_THROW(p.PageWidth(), EPrinter);
    EXPECT_THROW(p.PixelsPerInchX(), EPrinter);
    EXPECT_THROW(p.GetDeviceMode(), EPrinter);
    EXPECT_THROW(p.DeviceName(), EPrinter);
}

// ---- selection ------------------------------------------------------------------------
TEST_F(PrintersTest, DefaultPrinterIsSelectedAndAnotherStartsFromItsDefaults) {
    // An entry gives the name, the output file, the unprintable margin in millimetres and whether
    // it is the default printer. The default is put second here so that it cannot be confused with
    // simply taking the first.
    TPrinters printers({{"First", Path("a.pdf"), 0, false}, {"Second", Path("b.pdf"), 0, true}});
    EXPECT_EQ(printers.DefaultIndex(), 1);
    TPrinter& p = printers.Printer();
    EXPECT_EQ(p.Printers(), (std::vector<std::string>{"First", "Second"}));
    EXPECT_EQ(p.PrinterIndex(), 1);
    EXPECT_EQ(p.DeviceName(), "Second");

    // Changes Second's copy count so that the switch to First shows whether settings carry over:
    // First must still report 1 copy.
    p.SetCopies(4);
    p.SetPrinterIndex(0);
    EXPECT_EQ(p.DeviceName(), "First");
    EXPECT_EQ(p.Copies(), 1);
    EXPECT_EQ(p.GetDeviceMode().PaperSize, DMPAPER_A4);
    p.SetPrinterIndex(-1);
    EXPECT_EQ(p.PrinterIndex(), 1);
    // With two printers the accepted values are 0, 1 and -1. The refused calls leave the selection
    // alone, which the check of index 1 further down relies on.
    EXPECT_THROW(p.SetPrinterIndex(2), EPrinter);
    EXPECT_THROW(p.SetPrinterIndex(-2), EPrinter);

    // A printer object of its own keeps its own selection.
    auto own = printers.NewPrinter();
    own->SetPrinterIndex(0);
    EXPECT_EQ(p.PrinterIndex(), 1);
    EXPECT_EQ(own->PrinterIndex(), 0);
}

// ---- device mode ----------------------------------------------------------------------
TEST_F(PrintersTest, DeviceModeFieldsRoundTripThroughThePrintSystem) {
    TPrinters printers({{"PDF", Path("dm.pdf"), 0, true}});
    TPrinter& p = printers.Printer();
    // Kept untouched to the end of the test, where ResetDeviceMode has to bring back exactly this
    // state.
    const TDeviceMode initial = p.GetDeviceMode();
    EXPECT_TRUE(initial.Has(DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES | DM_COLLATE | DM_DEFAULTSOURCE));
    EXPECT_FALSE(initial.Has(DM_DUPLEX));  // a file has no sides
    EXPECT_EQ(initial.PaperSize, DMPAPER_A4);
    EXPECT_EQ(initial.PaperWidth, 2100);
    EXPECT_EQ(initial.PaperLength, 2970);
    EXPECT_EQ(initial.Orientation, DMORIENT_PORTRAIT);
    EXPECT_EQ(initial.Copies, 1);
    EXPECT_EQ(initial.PrintQuality, 600);

    // Starting from a full copy keeps the Fields flags, so the changed members are taken and the
    // whole structure can be compared after the trip.
    TDeviceMode dm = initial;
    dm.Orientation = DMORIENT_LANDSCAPE;
    dm.PaperSize = DMPAPER_A3;
    // The lengths stay those of the upright sheet although the orientation is landscape: A3
    // remains 2970 x 4200 and is not swapped.
    dm.PaperWidth = 2970;
    dm.PaperLength = 4200;
    dm.Copies = 3;
    dm.DefaultSource = DMBIN_LOWER;
    dm.PrintQuality = 300;
    dm.YResolution = 300;
    dm.Color = DMCOLOR_MONOCHROME;
    dm.Collate = DMCOLLATE_TRUE;
    p.SetDeviceMode(dm);
    EXPECT_EQ(p.GetDeviceMode(), dm);
    EXPECT_EQ(p.Orientation(), TPrinterOrientation::poLandscape);
    EXPECT_EQ(p.PixelsPerInchX(), 300);

    // Every bin code the table knows survives the trip.
    for (int bin : p.SupportedBins()) {
        // A fresh mode with only the source flagged, so each pass changes the bin and leaves the
        // landscape A3 settings in force.
        TDeviceMode b;
        b.Fields = DM_DEFAULTSOURCE;
        b.DefaultSource = static_cast<int16_t>(bin);
        p.SetDeviceMode(b);
        EXPECT_EQ(p.GetDeviceMode().DefaultSource, bin);
    }

    // Only flagged members are taken; unsupported ones are ignored.
    TDeviceMode only;
    // Copies is flagged and must be taken. Orientation is set below without its flag, so landscape
    // has to stay. Duplex is flagged, but this printer does not support it, so it reads back as
    // simplex.
    only.Fields = DM_COPIES | DM_DUPLEX;
    only.Copies = 7;
    only.Orientation = DMORIENT_PORTRAIT;
    only.Duplex = DMDUP_HORIZONTAL;
    p.SetDeviceMode(only);
    const TDeviceMode after = p.GetDeviceMode();
    EXPECT_EQ(after.Copies, 7);
    EXPECT_EQ(after.Orientation, DMORIENT_LANDSCAPE);
    EXPECT_EQ(after.Duplex, DMDUP_SIMPLEX);

    p.ResetDeviceMode();
    EXPECT_EQ(p.GetDeviceMode(), initial);
}

TEST_F(PrintersTest, APdfPrinterAnswersWithTheCapabilitiesItDeclares) {
    // This entry declares its capabilities, whereas "Plain" below leaves them out and shows the
    // defaults: no duplex and one copy.
    TPrinterEntry e{"Office", Path("office.pdf")};
    e.Fields = DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES | DM_DEFAULTSOURCE | DM_DUPLEX;
    e.Papers = {DMPAPER_A4, DMPAPER_A5};
    e.Bins = {DMBIN_UPPER, DMBIN_CASSETTE};
    e.DriverCopies = 3;
    // Neither entry is marked as the default here, and the checks below expect the first one,
    // "Plain", to be selected at the start.
    TPrinters printers({TPrinterEntry{"Plain", Path("plain.pdf")}, e});
    TPrinter& p = printers.Printer();
    EXPECT_FALSE(p.GetDeviceMode().Has(DM_DUPLEX));
    EXPECT_EQ(p.Copies(), 1);
    p.SetPrinterIndex(1);
    TDeviceMode dm = p.GetDeviceMode();
    // The flags come back exactly as declared, so a setting that was left out, such as collate, is
    // not reported as available.
    EXPECT_EQ(dm.Fields, *e.Fields);
    // The declared DriverCopies becomes the copy count the printer starts with.
    EXPECT_EQ(dm.Copies, 3);
    EXPECT_EQ(p.SupportedPapers(), e.Papers);
    EXPECT_EQ(p.SupportedBins(), e.Bins);
    // The duplex code is kept as a driver keeps it; collate is not declared.
    const int16_t collate = dm.Collate;
    dm.Duplex = DMDUP_VERTICAL;
    // Picks the opposite of the current value, whichever that is, so the last check would notice
    // if the undeclared setting had been taken.
    dm.Collate = collate == DMCOLLATE_TRUE ? DMCOLLATE_FALSE : DMCOLLATE_TRUE;
    dm.Fields |= DM_COLLATE;
    p.SetDeviceMode(dm);
    EXPECT_EQ(p.GetDeviceMode().Duplex, DMDUP_VERTICAL);
    EXPECT_EQ(p.GetDeviceMode().Collate, collate);
    // Another printer starts from its own defaults again.
    p.SetPrinterIndex(1);
    // Index 1 was already selected. Selecting it once more still drops the vertical duplex set
    // above and goes back to the printer's defaults.
    EXPECT_EQ(p.GetDeviceMode().Duplex, DMDUP_SIMPLEX);
}

TEST_F(PrintersTest, PaperCodesAndUserSizesMapBothWays) {
    TPrinters printers({{"PDF", Path("paper.pdf"), 0, true}});
    TPrinter& p = printers.Printer();
    for (int code : p.SupportedPapers()) {
        // Only the paper code is flagged, so the width and length read back must have been filled
        // in from the code.
        TDeviceMode dm;
        dm.Fields = DM_PAPERSIZE;
        dm.PaperSize = static_cast<int16_t>(code);
        p.SetDeviceMode(dm);
        const TDeviceMode got = p.GetDeviceMode();
        int w = 0, l = 0;
        ASSERT_TRUE(PaperCodeSize(code, w, l));
        EXPECT_EQ(got.PaperSize, code);
        // Ten tenths of a millimetre of slack, because the print system keeps whole points: A4's
        // 595 points come back as about 2099 instead of 2100.
        EXPECT_NEAR(got.PaperWidth, w, 10) << code;
        EXPECT_NEAR(got.PaperLength, l, 10) << code;
    }

    // A user size: code 256 with the lengths given.
    TDeviceMode user;
    user.Fields = DM_PAPERSIZE | DM_PAPERWIDTH | DM_PAPERLENGTH;
    user.PaperSize = DMPAPER_USER;
    user.PaperWidth = 1234;
    user.PaperLength = 2345;
    p.SetDeviceMode(user);
    TDeviceMode got = p.GetDeviceMode();
    EXPECT_EQ(got.PaperSize, DMPAPER_USER);
    EXPECT_EQ(got.PaperWidth, 1234);
    EXPECT_EQ(got.PaperLength, 2345);

    // A user size of a known paper's lengths stays what was asked for.
    user.PaperWidth = 2159;
    // 2159 x 3556 is exactly Legal, yet the code must stay DMPAPER_USER and not be turned into the
    // matching paper.
    user.PaperLength = 3556;
    p.SetDeviceMode(user);
    got = p.GetDeviceMode();
    EXPECT_EQ(got.PaperSize, DMPAPER_USER);
    EXPECT_EQ(got.PaperLength, 3556);

    // Explicit lengths override a paper code's own size.
    TDeviceMode both;
    both.Fields = DM_PAPERSIZE | DM_PAPERWIDTH | DM_PAPERLENGTH;
    both.PaperSize = DMPAPER_A4;
    both.PaperWidth = 2100;
    // A4 is 2970 long; the flagged 3300 has to win over it.
    both.PaperLength = 3300;
    p.SetDeviceMode(both);
    got = p.GetDeviceMode();
    EXPECT_EQ(got.PaperLength, 3300);
    EXPECT_EQ(got.PaperWidth, 2100);
}

TEST_F(PrintersTest, PageGeometryInDevicePixels) {
    TPrinters printers({{"PDF", Path("geo.pdf"), 5.0, true}});
    TPrinter& p = printers.Printer();
    // Asserted and not just expected, since the conversion below is written for 600 pixels per
    // inch and every later figure would be wrong without it.
    ASSERT_EQ(p.PixelsPerInchX(), 600);
    ASSERT_EQ(p.PixelsPerInchY(), 600);
    // The print system keeps page sizes in whole points (A4 is 595 x 842):
    // a few pixels (0.2 mm) of slack.
    const auto px = [](double mm) { return mm / 25.4 * 600; };
    // In numbers: 210 mm is 4960.6 pixels, while 595 points are 4958.3, a gap of 2.3 pixels.
    constexpr double tol = 5;
    EXPECT_NEAR(p.PhysicalWidth(), px(210), tol);
    EXPECT_NEAR(p.PhysicalHeight(), px(297), tol);
    // 5 mm is 118.1 pixels, so 1.5 leaves room for rounding to a whole pixel and little else.
    EXPECT_NEAR(p.PhysicalOffsetX(), px(5), 1.5);
    EXPECT_NEAR(p.PhysicalOffsetY(), px(5), 1.5);
    // The printable area is the sheet less the margin on both sides: 210 - 10 = 200 mm and 297 -
    // 10 = 287 mm.
    EXPECT_NEAR(p.PageWidth(), px(200), tol);
    EXPECT_NEAR(p.PageHeight(), px(287), tol);
    // This one must hold to the pixel: the page width, the paper width and the offset have to
    // agree with each other after rounding.
    EXPECT_EQ(p.PageWidth(), p.PhysicalWidth() - 2 * p.PhysicalOffsetX());

    // Turning the page swaps the two paper lengths, and the printable width becomes 297 - 10 = 287
    // mm.
    p.SetOrientation(TPrinterOrientation::poLandscape);
    EXPECT_NEAR(p.PhysicalWidth(), px(297), tol);
    EXPECT_NEAR(p.PhysicalHeight(), px(210), tol);
    EXPECT_NEAR(p.PageWidth(), px(287), tol);
}

// ---- print jobs -----------------------------------------------------------------------
TEST_F(PrintersTest, TwoPageDocumentReachesThePdf) {
    ASSERT_TRUE(HavePoppler()) << "poppler-utils (pdfinfo, pdftotext) are needed";
    const std::string pdf = Path("report.pdf");
    TPrinters printers({{"PDF", pdf, 5.0, true}});
    TPrinter& p = printers.Printer();
    p.Title = "Positioning report";
    ASSERT_TRUE(p.BeginDoc());
    EXPECT_TRUE(p.Printing());
    EXPECT_EQ(p.PageNumber(), 1);
    // A second start while a job runs is a mistake of the caller and raises, whereas a printer
    // that cannot start a job only makes BeginDoc return false.
    EXPECT_THROW(p.BeginDoc(), EPrinter);

    // One canvas serves the whole job: the reference stays in use after NewPage, and the font
    // chosen here is not set again for the second page.
    TCanvas& c = p.Canvas();
    c.Font().SetName("Arial");
    c.Font().SetSize(14);
    // Text is drawn with a clear brush so that no background is filled behind it; the rectangle
    // then needs a solid one, and the same switch is repeated on page two.
    c.Brush().SetStyle(bsClear);
    c.TextOut(600, 600, "First page heading");
    c.Brush().SetStyle(bsSolid);
    c.Brush().SetColor(kColorBlack);
    c.Rectangle(600, 1200, 3000, 2400);  // 1..5 in across, 2..4 in down

    // The change is made before NewPage so that it applies to the page about to start. The page
    // already drawn stays portrait, which the two page sizes read back below confirm.
    p.SetOrientation(TPrinterOrientation::poLandscape);
    ASSERT_TRUE(p.NewPage());
    EXPECT_EQ(p.PageNumber(), 2);
    c.Brush().SetStyle(bsClear);
    c.TextOut(600, 600, "Second page landscape");
    c.Brush().SetStyle(bsSolid);
    // At 600 pixels per inch this spans 6 to 10 inches across. That fits the 11.7 inches of a
    // landscape A4 sheet but would run off a portrait one, 8.3 inches wide.
    c.Rectangle(3600, 1200, 6000, 2400);
    ASSERT_TRUE(p.EndDoc());
    EXPECT_FALSE(p.Printing());
    EXPECT_FALSE(p.Aborted());

    int pages = 0;
    const auto sizes = PageSizes(pdf, &pages);
    EXPECT_EQ(pages, 2);
    ASSERT_EQ(sizes.size(), 2u);
    EXPECT_EQ(sizes[0], (std::pair<int, int>{595, 842}));
    EXPECT_EQ(sizes[1], (std::pair<int, int>{842, 595}));
    EXPECT_NE(Shell("pdfinfo '" + pdf + "'").find("Positioning report"), std::string::npos);
    const std::string t1 = PageText(pdf, 1), t2 = PageText(pdf, 2);
    EXPECT_NE(t1.find("First page heading"), std::string::npos) << t1;
    // The second page's text must be missing here, which shows that NewPage really separated the
    // output.
    EXPECT_EQ(t1.find("Second page"), std::string::npos) << t1;
    EXPECT_NE(t2.find("Second page landscape"), std::string::npos) << t2;

    // The rectangles, rendered at 20 dots per inch: device pixels count from
    // the printable corner, 5 mm in from the paper's edge.
    const std::string pgm = Path("page");
    // The given name is a prefix: the pages arrive as page-1.pgm and page-2.pgm, the names opened
    // in the loop.
    Shell("pdftoppm -r 20 -gray '" + pdf + "' '" + pgm + "'");
    for (int page : {1, 2}) {
        std::ifstream in(pgm + "-" + std::to_string(page) + ".pgm", std::ios::binary);
        ASSERT_TRUE(in) << "pdftoppm output of page " << page;
        std::string magic;
        int w = 0, h = 0, maxv = 0;
        in >> magic >> w >> h >> maxv;
        // Exactly one whitespace byte stands between the header and the pixels, and the extraction
        // above leaves it unread. Skipping it with another >> could swallow pixel bytes that
        // happen to look like whitespace.
        in.get();
        std::vector<unsigned char> px(static_cast<size_t>(w) * h);
        in.read(reinterpret_cast<char*>(px.data()), static_cast<std::streamsize>(px.size()));
        ASSERT_EQ(magic, "P5");
        const double off = 5 / 25.4;  // inches
        // Turns inches from the printable corner into an index of row times width plus column. For
        // (3, 3) that is (3 + 0.197) * 20 = 63.9, so row 64 and column 64.
        auto at = [&](double xin, double yin) {
            return px[static_cast<size_t>(std::lround((yin + off) * 20)) * w + std::lround((xin + off) * 20)];
        };
        // The rectangles start at pixel 600 and 3600, which is 1 and 6 inches. Both are 4 inches
        // wide and run from 2 to 4 inches down, so left + 2 is their middle and 4.6 lies below
        // them.
        const double left = page == 1 ? 1.0 : 6.0;
        // Black is 0 and white 255; the limits 64 and 192 leave room for shades that rendering may
        // add.
        EXPECT_LT(at(left + 2, 3), 64) << "inside the rectangle, page " << page;
        EXPECT_GT(at(left + 2, 4.6), 192) << "below it, page " << page;
        EXPECT_GT(at(left - 0.5, 3), 192) << "left of it, page " << page;
    }
}

// A picture drawn on every page (a logo), each time from pixels of its
// own, is embedded in the PDF once and drawn from there; another picture is
// embedded apart.
TEST_F(PrintersTest, APictureRepeatedOnEveryPageIsEmbeddedOnce) {
    if (std::system("command -v pdfimages >/dev/null 2>&1") != 0) GTEST_SKIP() << "pdfimages missing";
    const std::string pdf = Path("pictures.pdf");
    TPrinters printers({{"PDF", pdf, 0.0, true}});
    TPrinter& p = printers.Printer();
    ASSERT_TRUE(p.BeginDoc());
    // The same seed gives the same pixels in a new buffer, and another seed gives a different
    // picture. The top byte is FF in every pixel, so the seed shows only in the lower three.
    auto picture = [](uint32_t seed) {
        std::vector<uint32_t> px(40 * 30);
        for (size_t i = 0; i < px.size(); ++i) px[i] = 0xFF000000u | static_cast<uint32_t>(i * 2654435761u + seed);
        return px;
    };
    for (int page = 0; page < 3; ++page) {
        if (page > 0) ASSERT_TRUE(p.NewPage());
        const std::vector<uint32_t> logo = picture(7);  // the same pixels, a buffer of their own
        // 160 is the length of a row in bytes: 40 pixels of 4 bytes each.
        const TDibView dib{40, 30, 160, reinterpret_cast<const uint8_t*>(logo.data())};
        p.Canvas().StretchDIBits(TRect{100, 100, 500, 400}, TRect{0, 0, 40, 30}, dib);
        // Drawn after the last logo, so the other picture is the fourth line of the listing.
        if (page == 2) {
            const std::vector<uint32_t> other = picture(99);
            const TDibView dib2{40, 30, 160, reinterpret_cast<const uint8_t*>(other.data())};
            p.Canvas().StretchDIBits(TRect{600, 100, 1000, 400}, TRect{0, 0, 40, 30}, dib2);
        }
    }
    ASSERT_TRUE(p.EndDoc());
    // pdfimages -list: two heading lines, then a line per image drawn, its
    // object number in the eleventh column.
    std::istringstream list(Shell("pdfimages -list '" + pdf + "' 2>&1"));
    std::vector<std::string> objects;
    int line = 0;
    for (std::string l; std::getline(list, l);) {
        if (++line <= 2 || l.empty()) continue;
        std::istringstream words(l);
        std::vector<std::string> w;
        for (std::string x; words >> x;) w.push_back(x);
        // Guards the access to w[10]. An error message in place of the table also stops here and
        // is shown.
        ASSERT_GT(w.size(), 10u) << l;
        objects.push_back(w[10]);
    }
    // Three logos and one other picture. The tool lists every drawing, so the number of lines says
    // nothing about sharing; only equal object numbers show that a picture was embedded once.
    ASSERT_EQ(objects.size(), 4u);
    EXPECT_EQ(objects[0], objects[1]);
    EXPECT_EQ(objects[0], objects[2]);
    EXPECT_NE(objects[0], objects[3]);
}

TEST_F(PrintersTest, PaperCodesGiveThePdfPageSizes) {
    ASSERT_TRUE(HavePoppler());
    // Expected sizes are in points, 72 to the inch: Letter's 215.9 mm is 8.5 inches, which makes
    // 612.
    struct Case {
        int code;
        int wPt, hPt;
    } cases[] = {
        {DMPAPER_LETTER, 612, 792}, {DMPAPER_LEGAL, 612, 1008}, {DMPAPER_A3, 842, 1191},       {DMPAPER_A4, 595, 842},
        {DMPAPER_A5, 420, 595},     {DMPAPER_ENV_10, 297, 684}, {DMPAPER_EXECUTIVE, 540, 720},
    };
    for (const auto& k : cases) {
        // Each code gets its own printer and its own file, so every PDF holds one page of one size
        // and no setting carries over from the case before.
        const std::string pdf = Path("paper" + std::to_string(k.code) + ".pdf");
        TPrinters printers({{"PDF", pdf, 0, true}});
        TPrinter& p = printers.Printer();
        TDeviceMode dm;
        dm.Fields = DM_PAPERSIZE;
        dm.PaperSize = static_cast<int16_t>(k.code);
        p.SetDeviceMode(dm);
        ASSERT_TRUE(p.BeginDoc());
        p.Canvas().TextOut(100, 100, "x");
        p.EndDoc();
        const auto sizes = PageSizes(pdf);
        ASSERT_EQ(sizes.size(), 1u) << k.code;
        // One point of slack for rounding: A3's 420 mm is 1190.6 points.
        EXPECT_NEAR(sizes[0].first, k.wPt, 1) << k.code;
        EXPECT_NEAR(sizes[0].second, k.hPt, 1) << k.code;
    }
}

TEST_F(PrintersTest, AbortLeavesNoDocument) {
    const std::string pdf = Path("aborted.pdf");
    TPrinters printers({{"PDF", pdf, 0, true}});
    TPrinter& p = printers.Printer();
    ASSERT_TRUE(p.BeginDoc());
    p.Canvas().TextOut(100, 100, "never printed");
    ASSERT_TRUE(p.NewPage());
    // The abort comes on the second page, so a page that was already finished has to vanish as
    // well.
    ASSERT_TRUE(p.Abort());
    EXPECT_TRUE(p.Aborted());
    EXPECT_FALSE(p.Printing());
    EXPECT_EQ(p.PageNumber(), 0);
    EXPECT_FALSE(fs::exists(pdf));
    // After an abort there is no job left to end, so this answers false and must not bring the
    // file into being.
    EXPECT_FALSE(p.EndDoc());

    // The next job starts clean.
    ASSERT_TRUE(p.BeginDoc());
    // The aborted mark lasts only until the next job begins, so it has to be read before that.
    EXPECT_FALSE(p.Aborted());
    p.Canvas().TextOut(100, 100, "printed");
    ASSERT_TRUE(p.EndDoc());
    EXPECT_TRUE(fs::exists(pdf));
}

// A PDF is written beside the chosen file and put in place whole: on a full
// disk (files held to 4 KB) or in a folder that cannot hold it the old file
// stays as it was (or none appears), nothing is left beside it, and the
// failure is raised or refused; with room the new file replaces the old one
// and reads back whole.
TEST_F(PrintersTest, APdfIsPutInPlaceOnlyWhole) {
    ASSERT_TRUE(HavePoppler()) << "poppler-utils (pdfinfo, pdftotext) are needed";
    // Ten pages of text: far more than 4 KB once written.
    const auto print = [](const std::string& pdf) {
        // The printers live only for this call, so they are gone before the folder is listed, even
        // when the job ends with an exception.
        TPrinters printers({{"PDF", pdf, 0, true}});
        TPrinter& p = printers.Printer();
        if (!p.BeginDoc()) return false;
        p.Canvas().Font().SetName("Arial");
        p.Canvas().Font().SetSize(12);
        for (int page = 1; page <= 10; ++page) {
            // The last row lies at 300 + 39 * 120 = 4980 pixels, well inside a page about 7000
            // pixels high, so every row is on the sheet.
            for (int row = 0; row < 40; ++row)
                p.Canvas().TextOut(300, 300 + row * 120,
                                   "Page " + std::to_string(page) + " row " + std::to_string(row) + " X 123.4567 mm");
            // No new page after the tenth, which would leave an empty eleventh one in the
            // document.
            if (page < 10) p.NewPage();
        }
        return p.EndDoc();
    };
    // An ordinary file used as a folder name makes the path impossible for every user, including
    // root, for whom taking away write permission would not be enough.
    std::ofstream(Path("file"), std::ios::binary) << "a file, not a folder";
    const std::string oldPdf = "%PDF-1.4 the old report, kept\n";
    // FullDisk caps the file size during printing, UnwritableFolder puts the PDF below an ordinary
    // file, and Room lets the job run freely.
    enum class TWhere { FullDisk, UnwritableFolder, Room };
    const struct {
        const char* name;
        TWhere where;
        bool oldFile;
    } cases[] = {
        {"full disk over an old file", TWhere::FullDisk, true},
        {"full disk, no file before", TWhere::FullDisk, false},
        {"folder that cannot hold it", TWhere::UnwritableFolder, false},
        {"room over an old file", TWhere::Room, true},
        {"room, no file before", TWhere::Room, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The listing must show only what printing left, so the target folder is kept apart from
        // the helper file in dir_ and is made anew for each case.
        const fs::path folder = dir_ / "out";
        fs::remove_all(folder);
        fs::create_directories(folder);
        const std::string pdf =
            c.where == TWhere::UnwritableFolder ? Path("file") + "/report.pdf" : (folder / "report.pdf").string();
        // The temporary stream is closed at the end of the statement, so the old content is on
        // disk before printing starts.
        if (c.oldFile) std::ofstream(pdf, std::ios::binary) << oldPdf;
        // Starts as NotRun so that a run without any outcome is caught by the assertion below and
        // not taken for a refusal.
        test::TLimitedWrite result = test::TLimitedWrite::NotRun;
        if (c.where == TWhere::FullDisk) {
            result = test::RunWithFileSizeLimit(4096, [&] { return print(pdf); });
        } else {
            // Without a size limit the test sorts the outcome itself, into the same three results
            // the limited run reports.
            try {
                result = print(pdf) ? test::TLimitedWrite::ReturnedTrue : test::TLimitedWrite::ReturnedFalse;
            } catch (const EPrinter&) {
                result = test::TLimitedWrite::Raised;
            }
        }
        ASSERT_NE(result, test::TLimitedWrite::NotRun);
        // Lists everything in the folder, so a working file left beside the target shows up as an
        // extra name.
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
        if (c.where == TWhere::Room) {
            EXPECT_EQ(result, test::TLimitedWrite::ReturnedTrue);
            EXPECT_EQ(names, std::vector<std::string>{"report.pdf"});
            // The last row of the last page is looked for because a file that was cut short would
            // lose its end first.
            const std::string text = Shell("pdftotext -f 10 -l 10 '" + pdf + "' - 2>&1");
            EXPECT_NE(text.find("Page 10 row 39"), std::string::npos) << text;
            continue;
        }
        // Said: raised (the disk filled) or refused (no file could be begun).
        EXPECT_EQ(result,
                  c.where == TWhere::FullDisk ? test::TLimitedWrite::Raised : test::TLimitedWrite::ReturnedFalse);
        if (c.oldFile) {
            std::ifstream in(pdf, std::ios::binary);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), oldPdf);
            EXPECT_EQ(names, std::vector<std::string>{"report.pdf"});
        } else {
            EXPECT_FALSE(fs::exists(pdf));
            // The message is evaluated only when the check fails, so front() is not called on an
            // empty list.
            EXPECT_TRUE(names.empty()) << names.front();
        }
    }
}

// Aborting over an old file keeps it.
TEST_F(PrintersTest, AnAbortedJobKeepsTheOldFile) {
    const std::string pdf = Path("kept.pdf");
    std::ofstream(pdf, std::ios::binary) << "old";
    TPrinters printers({{"PDF", pdf, 0, true}});
    TPrinter& p = printers.Printer();
    ASSERT_TRUE(p.BeginDoc());
    p.Canvas().TextOut(100, 100, "never printed");
    ASSERT_TRUE(p.Abort());
    std::ifstream in(pdf, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old");
    // The old file must be the only entry; unfinished output left beside it would make two.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(PrintersTest, RefusedJobIsReportedAndNothingRuns) {
    TPrinters printers({{"PDF", Path("missing/folder/out.pdf"), 0, true}});
    TPrinter& p = printers.Printer();
    EXPECT_FALSE(p.BeginDoc());
    EXPECT_FALSE(p.Printing());
    EXPECT_FALSE(p.NewPage());
    EXPECT_FALSE(p.EndDoc());
    // Neither of the two missing folders may be created on the way to refusing the job.
    EXPECT_FALSE(fs::exists(Path("missing")));
    // What the callers raise names the printer.
    EXPECT_STREQ(PrintJobRefused(p).what(), "The printer \"PDF\" refused the print job");
    // With nothing selected there is no name to give, so the message is a different one.
    // PrintJobRefused hands back the exception without throwing it, which is why its text can be
    // read directly.
    TPrinters none;
    EXPECT_STREQ(PrintJobRefused(none.Printer()).what(), "There is no default printer currently selected");
}

TEST_F(PrintersTest, PointSizesCountAtThePrinterResolution) {
    TPrinters printers({{"PDF", Path("font.pdf"), 0, true}});
    TPrinter& p = printers.Printer();
    TCanvas& c = p.Canvas();
    // The font is set before the job begins, so the checks below show that its point size holds
    // across BeginDoc and EndDoc.
    c.Font().SetName("Arial");
    c.Font().SetSize(12);
    ASSERT_TRUE(p.BeginDoc());
    EXPECT_EQ(c.Font().GetSize(), 12);
    // 12 * 600 / 72 = 100; the minus sign marks a character height, not a cell height.
    EXPECT_EQ(c.Font().GetHeight(), -100);  // 12 pt at 600 dpi
    const int h = c.TextHeight("Ag");
    // The height of a line includes room above and below the characters, so it exceeds the 100
    // pixels of the font size, though by less than a third.
    EXPECT_GT(h, 100);
    EXPECT_LT(h, 130);
    p.EndDoc();
    EXPECT_EQ(c.Font().GetSize(), 12);
}

TEST(SystemPrinters, ListMatchesTheSelectablePrinters) {
    test::EnsureGuiSession();
    // The printers of the machine are not known in advance, so the test only compares the answers
    // with each other.
    auto printers = TPrinters::System();
    const auto list = printers->List();
    TPrinter& p = printers->Printer();
    EXPECT_EQ(p.Printers().size(), list.size());
    EXPECT_EQ(p.HasPrinter(), !list.empty());
    EXPECT_EQ(p.PrinterIndex(), printers->DefaultIndex());
    // A job is tried only when the list is empty, so the test does not send anything to a real
    // printer.
    if (list.empty()) EXPECT_FALSE(p.BeginDoc());  // no spooler on this machine: nothing printed
}

TEST_F(PrintersTest, ResolutionStaysFixedDuringAJob) {
    TPrinters printers({{"PDF", Path("res.pdf"), 0, true}});
    TPrinter& p = printers.Printer();
    ASSERT_TRUE(p.BeginDoc());
    TDeviceMode dm;
    dm.Fields = DM_PRINTQUALITY;
    dm.PrintQuality = 300;
    p.SetDeviceMode(dm);
    // The request made during the job neither raises nor changes the resolution, so pixel
    // positions keep their meaning from the first page to the last.
    EXPECT_EQ(p.PixelsPerInchX(), 600);
    p.EndDoc();
    // The same mode is sent again once the job has ended, and now it takes effect.
    p.SetDeviceMode(dm);
    EXPECT_EQ(p.PixelsPerInchX(), 300);
}

}  // namespace
}  // namespace qmx
