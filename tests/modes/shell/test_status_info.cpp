// The status line per page: bar, panel texts and widths. Language texts are
// their keys here, so the expected lines read as the table of the pages.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/main_pages.h"
#include "core/main_state.h"
#include "modes/shell/status_info.h"

namespace qmx {
namespace {

using TTexts = std::vector<std::string>;
// Stands in for the language lookup: a wrong key or a wrong join of key and value shows up
// directly in the text compared.
std::string KeyStatusInfo(const char* key) { return key; }

struct TCase {
    const char* name;
    // Runs after the shared defaults are filled in, so a case states just what differs from a
    // positioning page 600 wide, and may replace the page itself.
    std::function<void(TStatusInfoInputs&, TModeGlobals&)> set;
    const char* bar;
    TTexts texts;
    std::vector<int> widths;  // client width 600
};

// Each row gives the inputs that differ and the whole expected line. Texts and widths are compared
// as complete vectors, so an extra, missing or swapped panel fails as well as a wrong text.
TEST(StatusInfo, EachPagesLine) {
    const TCase cases[] = {
        {"positioning, automatic points, fewer cycles than configured",
         [](TStatusInfoInputs& in, TModeGlobals& m) {
             // The run's own count comes first and the configured one second: 2 held of 5 set
             // gives "2 / 5".
             in.CycleCount = 2;
             in.AutomaticAcceptanceChecked = true;
             m.CycleCount = 5;
             m.PositioningMethod = 2;
         },
         "PozycjonowanieStatusBar",
         {"Punkty automatycznie", "InfoLiczCykl: 2 / 5", "InfoMetPom: InfoPiel2", ""},
         {200, 100, 150, 150}},
        // The count keeps its total when the run holds every cycle (a
        // pilgrim-step run from its start, a linear one in its last cycle),
        // as it showed it before the run.
        {"positioning, all cycles there, list points, stop after cycle",
         [](TStatusInfoInputs& in, TModeGlobals& m) {
             in.CycleCount = 5;
             in.AutomaticAcceptanceChecked = true;
             // Switches the first panel from the automatic points caption to the list caption.
             in.PointListChecked = true;
             in.StopAfterCycleChecked = true;
             m.CycleCount = 5;
         },
         "PozycjonowanieStatusBar",
         {"Lista punktow", "InfoLiczCykl: 5 / 5", "InfoMetPom: InfoLin", "Stop po cyklu"},
         {200, 100, 150, 150}},
        {"positioning, manual acceptance shows no total",
         [](TStatusInfoInputs& in, TModeGlobals& m) {
             // Automatic acceptance stays unset here, so the configured 5 must not appear although
             // it is set.
             in.CycleCount = 1;
             m.CycleCount = 5;
         },
         "PozycjonowanieStatusBar",
         {"Punkty automatycznie", "InfoLiczCykl: 1", "InfoMetPom: InfoLin", ""},
         {200, 100, 150, 150}},
        {"report",
         [](TStatusInfoInputs& in, TModeGlobals& m) {
             // The report has three panels in another order than the positioning page, with the
             // cycle count first; the last width is 600 - 150 - 150 = 300.
             in.Page = pgPositioningReport;
             in.CycleCount = 3;
             in.LastCyclePoints = 11;
             m.PositioningMethod = 3;
         },
         "PozycjonowanieRaportStatusBar",
         {"InfoLiczCykl: 3", "InfoLiczPunkt: 11", "InfoMetPom: InfoPiel3"},
         {150, 150, 300}},
        {"table without cycles",
         [](TStatusInfoInputs& in, TModeGlobals&) { in.Page = pgPositioningTable; },
         "PozycjonowanieTabelaStatusBar",
         {"InfoLiczCykl: 0", "", "InfoMetPom: InfoLin"},
         {150, 150, 300}},
        {"velocity",
         [](TStatusInfoInputs& in, TModeGlobals&) {
             // This page expects an empty width list although the client width is 600, so a caller
             // has no widths to apply here.
             in.Page = pgVelocity;
             in.CycleCount = 1;
             in.LastCyclePoints = 40;
         },
         "PredkoscStatusBar",
         {"InfoLiczPunkt: 40"},
         {}},
        {"velocity without cycles",
         [](TStatusInfoInputs& in, TModeGlobals&) { in.Page = pgVelocity; },
         "PredkoscStatusBar",
         {"InfoLiczPunkt: "},
         {}},
        {"pitch/yaw without data: the base length",
         [](TStatusInfoInputs& in, TModeGlobals& m) {
             in.Page = pgStraightness;
             in.BaseLength = 99.5;  // to even: 100
             in.LengthUnitText = "mm";
             // Method 3 puts the base length in the third panel, where the other straightness
             // cases show the reference.
             m.StraightnessMethod = 3;
         },
         "ProstoliniowoscStatusBar",
         {"InfoLiczPunkt: ", "InfoMetPom: InfoPitch", "InfoDlugPodst: 100 mm"},
         {100, 200, 300}},
        {"3D method without data: the reference",
         [](TStatusInfoInputs& in, TModeGlobals& m) {
             in.Page = pgStraightness;
             m.StraightnessMethod = 2;
             // The reference settings traced in these cases are 0 for InfoMetPunktKon, 1 for
             // InforMetNajmKwad and 2 for InfoBrak.
             m.StraightnessReference = 1;
         },
         "ProstoliniowoscStatusBar",
         {"InfoLiczPunkt: ", "InfoMetPom: Info3D", "InfoRodzStat: InforMetNajmKwad"},
         {100, 200, 300}},
        {"angular with data: the reference",
         [](TStatusInfoInputs& in, TModeGlobals& m) {
             in.Page = pgStraightness;
             in.CycleCount = 1;
             in.LastCyclePoints = 7;
             in.StraightnessHasData = true;
             m.StraightnessReference = 2;
         },
         "ProstoliniowoscStatusBar",
         {"InfoLiczPunkt: 7", "InfoMetPom: InfoKatowa", "InfoRodzStat: InfoBrak"},
         {100, 200, 300}},
        {"3D straightness chart",
         [](TStatusInfoInputs& in, TModeGlobals& m) {
             in.Page = pgStraightness3D;
             // The panels and widths match those of the straightness page; the bar's name is what
             // differs. The reference is left at its default, which reads InfoMetPunktKon.
             m.StraightnessMethod = 1;
         },
         "ProstoliniowoscWykres3DStatusBar",
         {"InfoLiczPunkt: ", "InfoMetPom: InfoWoll", "InfoRodzStat: InfoMetPunktKon"},
         {100, 200, 300}},
        {"straightness table",
         [](TStatusInfoInputs& in, TModeGlobals&) { in.Page = pgStraightnessTable; },
         "ProstoliniowoscTabelaStatusBar",
         {"InfoLiczPunkt: ", "InfoMetPom: InfoKatowa", "InfoRodzStat: InfoMetPunktKon"},
         {100, 200, 300}},
        {"flatness grid, a horizontal line",
         [](TStatusInfoInputs& in, TModeGlobals& m) {
             in.Page = pgFlatness;
             // The index counts from zero and runs through the horizontal lines first. With 3 of
             // them, index 2 is still below 3, so it is shown as 2 + 1, H3.
             in.CurrentCycleIndex = 2;
             in.FlatnessHorizontalLines = 3;
             in.FlatnessVerticalLines = 4;
             m.FlatnessMethod = 1;
         },
         "MapaPlaskosciStatusBar",
         {"InfoNrOs: H3", "InfoMetPom: InfoSiat", "InfoLiczOs: H = 3 / V = 4"},
         {100, 200, 300}},
        {"flatness grid, a vertical line",
         [](TStatusInfoInputs& in, TModeGlobals& m) {
             in.Page = pgFlatness;
             // Index 3 is the first one past the 3 horizontal lines, so the vertical number is 3 -
             // 3 + 1, V1. With 4 vertical lines, indexes 3 to 6 are V1 to V4.
             in.CurrentCycleIndex = 3;
             in.FlatnessHorizontalLines = 3;
             in.FlatnessVerticalLines = 4;
             m.FlatnessMethod = 1;
         },
         "MapaPlaskosciStatusBar",
         {"InfoNrOs: V1", "InfoMetPom: InfoSiat", "InfoLiczOs: H = 3 / V = 4"},
         {100, 200, 300}},
        {"flatness envelope",
         [](TStatusInfoInputs& in, TModeGlobals&) {
             in.Page = pgFlatness;
             // Without the grid method the index is shown plainly as 5 + 1, with no H or V, and
             // the panel for the line counts stays empty.
             in.CurrentCycleIndex = 5;
         },
         "MapaPlaskosciStatusBar",
         {"InfoNrOs: 6", "InfoMetPom: InfoKoper", ""},
         {100, 200, 300}},
        {"FFT single, no cycles",
         [](TStatusInfoInputs& in, TModeGlobals&) {
             in.Page = pgFFT;
             // The total is a power of two: 2^12 = 4096. With no cycles the count reads 0 here,
             // while the velocity page leaves it blank.
             in.FFTSamplesExponent = 12;
         },
         "FFTStatusBar",
         {"InfoLiczPunkt: 0 / 4096", "InfoPomPojed"},
         {200, 400}},
        {"FFT continuous, second-line head on USB",
         [](TStatusInfoInputs& in, TModeGlobals& m) {
             in.Page = pgFFT;
             in.CycleCount = 1;
             in.LastCyclePoints = 300;
             // 2^10 is 1024, yet the expected total is 131072, which is 1024 × 128. The WiFi case
             // below has the same exponent and head, but another link and run mode, and keeps
             // 1024.
             in.FFTSamplesExponent = 10;
             in.ZnrHead = true;
             in.LinkKind = 0;
             m.FFTRunMode = 1;
         },
         "FFTStatusBar",
         {"InfoLiczPunkt: 300 / 131072", "InfoPomCiag"},
         {200, 400}},
        {"FFT second-line head over WiFi",
         [](TStatusInfoInputs& in, TModeGlobals&) {
             in.Page = pgFFT;
             in.FFTSamplesExponent = 10;
             in.ZnrHead = true;
             in.LinkKind = 2;
         },
         "FFTStatusBar",
         {"InfoLiczPunkt: 0 / 1024", "InfoPomPojed"},
         {200, 400}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TStatusInfoInputs in;
        // The shared defaults carry captions with an & accelerator mark, as menu items have. The
        // expected texts have none, so this also checks that the mark is removed wherever it
        // stands in the caption.
        in.Page = pgPositioning;
        in.ClientWidth = 600;
        in.PointListCaption = "&Lista punktow";
        in.AutomaticPointsCaption = "Punkty &automatycznie";
        in.StopAfterCycleCaption = "&Stop po cyklu";
        // Both inputs are built anew for each case, so no setting carries over into the next one.
        TModeGlobals modes;
        c.set(in, modes);
        const auto info = UpdateStatusInfo(in, modes, KeyStatusInfo);
        // Checked before the optional is read. A failed ASSERT leaves the whole test, so the later
        // cases do not run; the trace names the case that stopped it.
        ASSERT_TRUE(info.has_value());
        EXPECT_EQ(info->StatusBar, c.bar);
        EXPECT_EQ(info->Texts, c.texts);
        EXPECT_EQ(info->Widths, c.widths);
    }
}

// A run held is named by the method it was measured (or is evaluated) by;
// the mode switches name the next run's only while none is held.
TEST(StatusInfo, TheMethodNamedIsTheHeldRunsOwn) {
    struct Case {
        int page;
        // Empty means that no run is held. Zero cannot mean that, because 0 is itself a method,
        // InfoLin or InfoKatowa.
        std::optional<uint8_t> held;
        uint8_t setting;
        // Index of the method's text: 2 on the positioning pages, 1 on the straightness ones.
        int panel;
        const char* text;
    };
    // Where a run is held, the setting differs from it on purpose. In the first row, held 0
    // against setting 2 must read InfoLin; naming the switch would give InfoPiel2.
    const Case cases[] = {
        {pgPositioning, 0, 2, 2, "InfoMetPom: InfoLin"},
        {pgPositioningReport, 0, 3, 2, "InfoMetPom: InfoLin"},
        {pgPositioningTable, 1, 0, 2, "InfoMetPom: InfoPiel1"},
        {pgPositioningReport, std::nullopt, 3, 2, "InfoMetPom: InfoPiel3"},
        {pgStraightness, 1, 0, 1, "InfoMetPom: InfoWoll"},
        {pgStraightnessTable, 0, 3, 1, "InfoMetPom: InfoKatowa"},
        {pgStraightness3D, 2, 1, 1, "InfoMetPom: Info3D"},
        {pgStraightness, std::nullopt, 3, 1, "InfoMetPom: InfoPitch"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.page) + " " + c.text);
        TStatusInfoInputs in;
        in.Page = c.page;
        TModeGlobals m;
        m.PositioningMethod = m.StraightnessMethod = c.setting;
        // This range test needs the three positioning pages to have consecutive numbers. A page
        // inserted between them would be treated as positioning too, and its held method would go
        // to the wrong field.
        const bool positioning = c.page >= pgPositioning && c.page <= pgPositioningTable;
        (positioning ? in.HeldPositioningMethod : in.HeldStraightnessMethod) = c.held;
        const auto info = UpdateStatusInfo(in, m, KeyStatusInfo);
        ASSERT_TRUE(info.has_value());
        ASSERT_GT(info->Texts.size(), static_cast<size_t>(c.panel));
        EXPECT_EQ(info->Texts[c.panel], c.text);
    }
}

// These pages must give no result at all, which differs from a status line with empty panels.
TEST(StatusInfo, OtherPagesHaveNone) {
    for (int page : {pgIntro, pgMenu, pgReadout, pgService, pgParallelism, pgMPS, pgDynamic}) {
        TStatusInfoInputs in;
        in.Page = page;
        EXPECT_EQ(UpdateStatusInfo(in, TModeGlobals{}, KeyStatusInfo), std::nullopt) << page;
    }
}

// The rest never goes below what the panels before it leave, at any width.
TEST(StatusInfo, WidthsAddUpToTheClientWidth) {
    // At 600 the first three panels take 200, 100 and 150, which are a third, a sixth and a
    // quarter. The widths here do not divide evenly by these, or are too small to, so rounding
    // comes into play.
    for (int cw : {0, 1, 7, 599, 1001}) {
        TStatusInfoInputs in;
        in.Page = pgPositioning;
        in.ClientWidth = cw;
        const auto info = UpdateStatusInfo(in, TModeGlobals{}, KeyStatusInfo);
        int sum = 0;
        for (int w : info->Widths) {
            EXPECT_GE(w, 0);
            sum += w;
        }
        // Holds only if the last panel takes the exact remainder instead of a rounded share of its
        // own.
        EXPECT_EQ(sum, cw);
    }
}

}  // namespace
}  // namespace qmx
