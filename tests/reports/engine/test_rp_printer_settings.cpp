// Printer settings: the paper and bin tables, reading a printer that
// declares what its driver supports, the setters that ask the driver,
// writing the settings back into the device mode, the current printer's
// paper and the export-filter library.
#include <gtest/gtest.h>

#include "engine_fixture.h"
#include "reports/engine/rp_printer_settings.h"

namespace qmx {
namespace {

using test::EngineFixture;

// The table's sizes as the paper list gives them, 0.1 mm.
TEST(RpPaperTable, CodesAndSizes) {
    // Each row is checked both ways, from paper to code and back. Width is not necessarily the
    // shorter side: EnvB6 and A4Trans are stored lying. Default and Custom have no size of their
    // own and give 0 x 0.
    struct Case {
        TRpPaperSize paper;
        int code, width, length;
    } cases[] = {
        {TRpPaperSize::Default, 0, 0, 0},
        {TRpPaperSize::Letter, 1, 2159, 2794},
        {TRpPaperSize::Ledger, 4, 4318, 2794},
        {TRpPaperSize::A4, 9, 2100, 2970},
        {TRpPaperSize::Quarto, 15, 2150, 2750},
        {TRpPaperSize::Env9, 19, 984, 2254},
        {TRpPaperSize::ESheet, 26, 8636, 11176},
        {TRpPaperSize::EnvB6, 35, 1760, 1250},
        {TRpPaperSize::EnvPersonal, 38, 920, 1651},
        {TRpPaperSize::Reserved2, 49, 1000, 1000},
        {TRpPaperSize::A4Trans, 55, 2970, 2100},
        {TRpPaperSize::A2, 66, 4200, 5940},
        {TRpPaperSize::A3ExtraTrans, 68, 4450, 3220},
        {TRpPaperSize::Custom, 256, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(PaperCode(c.paper), c.code);
        EXPECT_EQ(PaperWidthTenths(c.paper), c.width);
        EXPECT_EQ(PaperLengthTenths(c.paper), c.length);
        EXPECT_EQ(PaperOfCode(c.code), c.paper);
    }
    // Code 69 comes right after the last one before the gap that ends at Custom, 256. A code
    // without a paper gives an empty optional.
    EXPECT_FALSE(PaperOfCode(69).has_value());
}

TEST(RpPaperTable, GuessTakesTheClosestOfLetterToESheetAndTheFirstOnTies) {
    // The guess takes whole millimetres, not the tenths of the table, so 2159 x 2794 comes in as
    // 215 or 216 x 279 and both must give Letter.
    struct Case {
        int width, length;
        TRpPaperSize paper;
    } cases[] = {
        {210, 297, TRpPaperSize::A4},
        {216, 279, TRpPaperSize::Letter},
        {215, 279, TRpPaperSize::Letter},
        {279, 431, TRpPaperSize::Tabloid},
        {148, 210, TRpPaperSize::A5},
        {297, 420, TRpPaperSize::A3},
        {215, 330, TRpPaperSize::Folio},
        {250, 354, TRpPaperSize::B4},
        {863, 1117, TRpPaperSize::ESheet},
        // EnvDL (27) and later entries are not guessed.
        {110, 220, TRpPaperSize::Env9},
    };
    for (const auto& c : cases) EXPECT_EQ(GuessPaperSize(c.width, c.length), c.paper) << c.width << " x " << c.length;
}

// First and Upper share code 1, and Cassette and Last share 14. Turning a code back into a bin
// picks the earlier name, so Upper reads back as First and Last as Cassette.
TEST(RpBinTable, SharedCodesReadAsTheFirstBin) {
    EXPECT_EQ(BinCode(TRpBin::First), 1);
    EXPECT_EQ(BinCode(TRpBin::Upper), 1);
    EXPECT_EQ(BinCode(TRpBin::Auto), 7);
    EXPECT_EQ(BinCode(TRpBin::LargeCapacity), 11);
    EXPECT_EQ(BinCode(TRpBin::Cassette), 14);
    EXPECT_EQ(BinCode(TRpBin::Last), 14);
    EXPECT_EQ(BinOfCode(1), TRpBin::First);
    EXPECT_EQ(BinOfCode(14), TRpBin::Cassette);
    EXPECT_EQ(BinOfCode(4), TRpBin::Manual);
    EXPECT_FALSE(BinOfCode(15).has_value());
}

class RpPrinterSettingsTest : public EngineFixture {
protected:
    // A driver with duplex and paper sources, three papers, two bins and
    // its own copy count.
    TPrinterEntry Declared() {
        TPrinterEntry e = test::PdfPrinter("Office", Path("office.pdf"), 5.08);
        // Fields states which members of the device mode the driver supports. The setters consult
        // it, so leaving out a flag here makes the matching setter do nothing.
        e.Fields = DM_ORIENTATION | DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH | DM_COPIES | DM_DEFAULTSOURCE |
            DM_DUPLEX | DM_COLLATE | DM_COLOR | DM_PRINTQUALITY;
        // DMPAPER_USER in the list is what makes the Custom paper count as supported; A3 is absent
        // and serves as the refused paper.
        e.Papers = {DMPAPER_LETTER, DMPAPER_A4, DMPAPER_A5, DMPAPER_USER};
        e.Bins = {DMBIN_UPPER, DMBIN_CASSETTE};
        e.DriverCopies = 3;
        return e;
    }
};

TEST_F(RpPrinterSettingsTest, ReadsADeclaredPrinter) {
    UsePrinters({Declared()});
    auto printer = printers_->NewPrinter();
    TPrinterSettings s;
    // SetPrinter reads the settings at once, so the checks need no separate call to ReadSettings.
    s.SetPrinter(printer.get());
    ASSERT_TRUE(s.DeviceMode().has_value());
    EXPECT_EQ(s.Device(), "Office");
    EXPECT_EQ(s.GetCopies(), 3);
    EXPECT_EQ(s.GetOutputBin(), TRpBin::Auto);  // the PDF printer's source
    EXPECT_FALSE(s.GetDuplex());
    EXPECT_EQ(s.ExtendedDuplex, DMDUP_SIMPLEX);
    EXPECT_EQ(s.GetPaperSize(), TRpPaperSize::A4);
    EXPECT_EQ(s.PixelsPerInchX(), 600);
    // 5.08 mm; the print system keeps margins and papers in whole points.
    EXPECT_NEAR(s.OffsetX(), 51, 1);
    EXPECT_NEAR(s.OffsetY(), 51, 1);
    EXPECT_TRUE(s.PaperSupported(TRpPaperSize::A5));
    EXPECT_TRUE(s.PaperSupported(TRpPaperSize::Custom));
    EXPECT_FALSE(s.PaperSupported(TRpPaperSize::A3));
    EXPECT_FALSE(s.PaperSupported(TRpPaperSize::LetterSmall));
    EXPECT_EQ(s.LastPrinterIndex(), 0);
}

TEST_F(RpPrinterSettingsTest, SettersIgnoreWhatTheDriverDoesNotOffer) {
    TPrinterEntry plain = test::PdfPrinter("Plain", Path("plain.pdf"));
    plain.Fields = DM_ORIENTATION | DM_PAPERLENGTH | DM_PAPERWIDTH;
    plain.Papers = {DMPAPER_A4};
    UsePrinters({Declared(), plain});
    auto printer = printers_->NewPrinter();
    TPrinterSettings s;
    s.SetPrinter(printer.get());
    // A paper that the driver does not list is dropped silently and A4 stays. Default is accepted
    // further down although it is not in the list.
    s.SetPaperSize(TRpPaperSize::A3);
    EXPECT_EQ(s.GetPaperSize(), TRpPaperSize::A4);
    s.SetPaperSize(TRpPaperSize::A5);
    EXPECT_EQ(s.GetPaperSize(), TRpPaperSize::A5);
    s.SetPaperSize(TRpPaperSize::Default);
    EXPECT_EQ(s.GetPaperSize(), TRpPaperSize::Default);
    s.SetDuplex(true);
    EXPECT_TRUE(s.GetDuplex());

    // No paper size, copies, duplex or source in the device mode.
    printer->SetPrinterIndex(1);
    // The same printer object now stands on the second entry, and a new settings object reads it
    // afresh.
    TPrinterSettings p;
    p.SetPrinter(printer.get());
    EXPECT_EQ(p.GetPaperSize(), TRpPaperSize::Default);
    // The page then comes from the physical page (A4 in whole points).
    EXPECT_NEAR(p.GetPaperWidth(), 2100, 2);
    EXPECT_NEAR(p.GetPaperLength(), 2970, 2);
    p.SetCopies(4);
    p.SetDuplex(true);
    p.SetOutputBin(TRpBin::Cassette);
    // The ignored setters leave the starting values: one copy, no duplex and the first bin.
    // Orientation is declared by this driver, so that setter does take effect.
    EXPECT_EQ(p.GetCopies(), 1);
    EXPECT_FALSE(p.GetDuplex());
    EXPECT_EQ(p.GetOutputBin(), TRpBin::First);
    p.SetOrientation(TPrinterOrientation::poLandscape);
    EXPECT_EQ(p.GetOrientation(), TPrinterOrientation::poLandscape);
    p.SetPaperSize(TRpPaperSize::Default);
    EXPECT_EQ(p.GetPaperSize(), TRpPaperSize::Default);
}

TEST_F(RpPrinterSettingsTest, ApplyWritesTheDuplexCodeThePaperTheBinAndTheCopies) {
    UsePrinters({Declared()});
    auto printer = printers_->NewPrinter();
    // An extended code other than 0 is written as it stands, even with duplex off, as in the row
    // with false and 2. With 0 the flag decides: simplex when off, horizontal when on.
    struct Case {
        bool duplex;
        int extended;
        int written;
    } cases[] = {{false, 0, DMDUP_SIMPLEX}, {true, 0, DMDUP_HORIZONTAL}, {false, 2, 2}, {true, 2, 2}, {true, 3, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.duplex) + "/" + std::to_string(c.extended));
        TPrinterSettings s;
        s.SetPrinter(printer.get());
        s.SetDuplex(c.duplex);
        // Reading a printer fills ExtendedDuplex with the code found there, so each row sets it
        // outright; a leftover code would win over the flag.
        s.ExtendedDuplex = c.extended;
        s.ApplySettings();
        EXPECT_EQ(printer->GetDeviceMode().Duplex, c.written);
    }
    TPrinterSettings s;
    s.SetPrinter(printer.get());
    s.SetPaperSize(TRpPaperSize::A5);
    s.SetOrientation(TPrinterOrientation::poLandscape);
    s.SetCopies(2);
    s.SetOutputBin(TRpBin::Cassette);
    s.Collate = 1;
    s.ApplySettings();
    // The setters change the settings object, and ApplySettings carries the values over, so the
    // device mode is fetched again after each apply.
    TDeviceMode dm = printer->GetDeviceMode();
    EXPECT_EQ(dm.PaperSize, DMPAPER_A5);
    EXPECT_EQ(dm.Orientation, DMORIENT_LANDSCAPE);
    EXPECT_EQ(dm.Copies, 2);
    EXPECT_EQ(dm.DefaultSource, DMBIN_CASSETTE);
    EXPECT_EQ(dm.Collate, DMCOLLATE_TRUE);
    // Custom codes win over the tables.
    s.UseCustomBinCode = true;
    // The bin and paper chosen above are still set, but the custom codes replace them. They are
    // not held to the driver's lists: the manual bin is written although Declared offers just the
    // upper one and the cassette.
    s.CustomBinCode = DMBIN_MANUAL;
    s.UseCustomPaperCode = true;
    s.CustomPaperCode = DMPAPER_LETTER;
    s.ApplySettings();
    dm = printer->GetDeviceMode();
    EXPECT_EQ(dm.DefaultSource, DMBIN_MANUAL);
    EXPECT_EQ(dm.PaperSize, DMPAPER_LETTER);
}

TEST_F(RpPrinterSettingsTest, AUserDefinedPaperReadsAsCustom) {
    UsePrinters({Declared()});
    auto printer = printers_->NewPrinter();
    {
        // The block ends the first settings object, so what the second one reads can come only
        // from the printer.
        TPrinterSettings s;
        s.SetPrinter(printer.get());
        s.SetPaperSize(TRpPaperSize::Custom);
        s.SetPaperWidth(1500);
        s.SetPaperLength(2500);
        EXPECT_EQ(s.GetPaperWidth(), 1500);
        s.ApplySettings();
    }
    EXPECT_EQ(printer->GetDeviceMode().PaperSize, DMPAPER_USER);
    TPrinterSettings again;
    again.SetPrinter(printer.get());
    EXPECT_EQ(again.GetPaperSize(), TRpPaperSize::Custom);
    // A point is about 3.53 tenths, so 1500 is kept as 425 points and reads back as about 1499.3.
    // Rounding to a whole point is off by at most 1.8, which fits the tolerance of 2.
    EXPECT_NEAR(again.GetPaperWidth(), 1500, 2);
    EXPECT_NEAR(again.GetPaperLength(), 2500, 2);
}

TEST_F(RpPrinterSettingsTest, TheSamePrinterIsReadOnceAndTheEventsCanStepIn) {
    UsePrinters({Declared()});
    auto printer = printers_->NewPrinter();
    TPrinterSettings s;
    int gets = 0;
    // The event receives the device mode before the settings are taken from it, so a change made
    // here counts as the driver's own answer.
    s.OnGetSettings = [&](TPrinterSettings& sender, bool&, TDeviceMode& dm) {
        EXPECT_EQ(&sender, &s);
        ++gets;
        dm.Copies = 5;  // read as if the driver said so
    };
    s.SetPrinter(printer.get());
    EXPECT_EQ(s.GetCopies(), 5);
    // The copies are changed on the printer behind the settings object. ReadSettings sees the same
    // printer as before and does not read again, so the event count stays 1 and the copies stay 5.
    printer->SetCopies(7);
    s.ReadSettings();
    EXPECT_EQ(gets, 1);
    EXPECT_EQ(s.GetCopies(), 5);

    TPrinterSettings cancelled;
    cancelled.OnGetSettings = [](TPrinterSettings&, bool& cancel, TDeviceMode&) { cancel = true; };
    cancelled.SetPrinter(printer.get());
    // A cancelled read leaves the object's own defaults of one copy and A4; neither the driver's 3
    // copies nor the 7 set above come through.
    EXPECT_EQ(cancelled.GetCopies(), 1);
    EXPECT_EQ(cancelled.GetPaperSize(), TRpPaperSize::A4);

    // A vetoed apply leaves the printer as it was.
    s.SetOrientation(TPrinterOrientation::poLandscape);
    // At this point the device mode already holds the new values but has not been given to the
    // printer, so the event can inspect them and still refuse them.
    s.OnApplySettings = [](TPrinterSettings&, bool& cancel, TDeviceMode& dm) {
        EXPECT_EQ(dm.Orientation, DMORIENT_LANDSCAPE);
        cancel = true;
    };
    s.ApplySettings();
    EXPECT_EQ(printer->GetDeviceMode().Orientation, DMORIENT_PORTRAIT);
}

TEST_F(RpPrinterSettingsTest, CurrentPaperOfTheApplicationPrinter) {
    TPrinterEntry noPaper = test::PdfPrinter("NoPaper", Path("n.pdf"));
    noPaper.Fields = DM_ORIENTATION | DM_COPIES;
    UsePrinters({Declared(), noPaper});
    EXPECT_EQ(GetCurrentPaperSize(*printers_), TRpPaperSize::A4);
    TDeviceMode dm;
    // Only the paper flag is set, so the paper is the one member of this device mode that is
    // declared to count.
    dm.Fields = DM_PAPERSIZE;
    dm.PaperSize = DMPAPER_LETTER;
    printers_->Printer().SetDeviceMode(dm);
    EXPECT_EQ(GetCurrentPaperSize(*printers_), TRpPaperSize::Letter);
    printers_->Printer().SetPrinterIndex(1);
    // A printer that does not declare a paper size gives Default, and so does a system without
    // printers, checked below; neither case raises an error.
    EXPECT_EQ(GetCurrentPaperSize(*printers_), TRpPaperSize::Default);
    UsePrinters({});
    EXPECT_EQ(GetCurrentPaperSize(*printers_), TRpPaperSize::Default);
}

TEST(RpExportFilterLibrary, OffersPageFilesFirstAndFindsByExtension) {
    TRpExportFilterLibrary library;
    EXPECT_EQ(library.FilterText(), "BandReport file (*.BRP)|*.BRP");
    // The page file entry exists only in the filter text. It is not a filter of the library, so a
    // search for its extension finds nothing.
    EXPECT_EQ(library.Find("brp"), nullptr);
    library.Add({"Text", "txt"});
    EXPECT_EQ(library.FilterText(), "BandReport file (*.BRP)|*.BRP|Text (*.txt)|*.txt");
    // The extension is matched without regard to letter case, and Find gives a pointer that is
    // null when nothing matches, so it is checked before use.
    ASSERT_NE(library.Find("TXT"), nullptr);
    EXPECT_EQ(library.Find("TXT")->Description, "Text");
    // The parsed filter offers exactly what the text says.
    const auto filters = ParseFileFilter(library.FilterText());
    // Descriptions and patterns alternate between the bars, so the four pieces of the text make
    // two filters.
    ASSERT_EQ(filters.size(), 2u);
    EXPECT_EQ(filters[0].Patterns, std::vector<std::string>{"*.BRP"});
}

}  // namespace
}  // namespace qmx
