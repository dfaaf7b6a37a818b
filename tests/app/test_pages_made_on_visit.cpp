// The pages the operator does not see at start are made on their first
// visit, a family of pages at a time. A page made late must look exactly as
// one that was there when the window's size, the language or the settings
// changed: the same texts, values and geometry, whichever came first.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <map>
#include <string>
#include <vector>

#include "app/main_form.h"
#include "app/pages/page_modules_p.h"
#include "app/qmx_application.h"
#include "core/controls/display_controls.h"
#include "core/language.h"
#include "core/main_pages.h"
#include "modes/pages/dynamic/dynamic_page_window.h"
#include "modes/pages/fft/fft_page_window.h"
#include "modes/pages/positioning/positioning_page_form.h"
#include "modes/pages/readout/environment_inputs.h"
#include "modes/pages/readout/readout_window.h"
#include "core/controls/real_spin_edit.h"
#include "platform/controls/buttons.h"
#include "platform/controls/stdctrls.h"
#include "platform/controls/comctrls.h"
#include "platform/controls/menus.h"
#include "platform/controls/notebook.h"
#include "shell_fixture.h"

namespace qmx::test {
namespace {

// What the operator sees of one component of the two pages.
struct TOnVisitShown {
    std::string Caption;
    int Left = 0, Top = 0, Width = 0, Height = 0, FontSize = 0;
    bool Visible = false, Checked = false;
    bool operator==(const TOnVisitShown&) const = default;
};

std::ostream& operator<<(std::ostream& os, const TOnVisitShown& s) {
    return os << '"' << s.Caption << "\" " << s.Left << ',' << s.Top << ' ' << s.Width << 'x' << s.Height << " font "
              << s.FontSize << (s.Visible ? " visible" : "") << (s.Checked ? " checked" : "");
}

// A family of pages made together on the first visit of one of them: its
// notebook pages and the name openings of its menu items.
struct TLatePages {
    const char* Name;
    std::vector<int> Pages;
    std::vector<std::string> MenuPrefixes;
    // Entered as the mode button enters them: the sampled pages place their
    // panels for the window's size then, so hidden panels keep their places.
    bool EnterPlacesPanels = false;
    // Captions made from language texts with the units (the displays'),
    // made again when the page is entered: the languages are compared as
    // the page is entered.
    bool LanguageShownOnEntry = false;
    // How the operator enters a page of the family without a face of its
    // own (nullptr: the face's Enter).
    void (*EnterPage)(TMainForm&, int page) = nullptr;
    // Whether a resize before the first visit leaves the pages as made at
    // start. The service page's tab control, made with the window, is grown
    // past the window by its anchors and the form resizer together; tabs
    // made late keep within it, their anchored lists shorter.
    bool ResizedAsMadeAtStart = true;
};

std::ostream& operator<<(std::ostream& os, const TLatePages& g) { return os << g.Name; }

const TLatePages kSampledLatePages{"sampled", {pgFFT, pgDynamic}, {"FFT", "Dynamic"}, true};

bool OnVisitPageControl(const TControl& c, const TMainForm& f, const TLatePages& g) {
    for (const TWinControl* p = c.GetParent(); p; p = p->GetParent())
        for (const int page : g.Pages)
            if (p == f.MainNotebook->Page(page)) return true;
    return false;
}

// A status bar's panels, as texts and widths.
std::string OnVisitPanels(const TControl& c) {
    const auto* bar = dynamic_cast<const TStatusBar*>(&c);
    if (!bar) return c.GetCaption();
    std::string panels = bar->GetSimpleText();
    TStatusBar& b = const_cast<TStatusBar&>(*bar);
    for (int i = 0; i < b.Panels().Count(); ++i)
        panels += "|" + b.Panels().Items(i)->GetText() + ":" + std::to_string(b.Panels().Items(i)->GetWidth());
    return panels;
}

// Every control on a family's pages and every menu item of theirs, by name.
// A hidden control's place counts only with hiddenPlaces (an aligned one
// takes its place when shown).
std::map<std::string, TOnVisitShown> OnVisitPagesShown(TMainForm& f, const TLatePages& g, bool hiddenPlaces = true) {
    std::map<std::string, TOnVisitShown> shown;
    for (int i = 0; i < f.ComponentCount(); ++i) {
        TComponent* c = f.Components(i);
        if (auto* item = dynamic_cast<TMenuItem*>(c)) {
            const std::string& name = item->GetName();
            for (const std::string& prefix : g.MenuPrefixes)
                if (name.rfind(prefix, 0) == 0)
                    shown[name] = {item->GetCaption(), 0, 0, 0, 0, 0, item->GetVisible(), item->GetChecked()};
            continue;
        }
        auto* control = dynamic_cast<TControl*>(c);
        if (!control || !OnVisitPageControl(*control, f, g)) continue;
        shown[control->GetName()] = {
            OnVisitPanels(*control), control->GetLeft(),        control->GetTop(),     control->GetWidth(),
            control->GetHeight(),    control->Font().GetSize(), control->GetVisible(), false};
        if (!hiddenPlaces && !control->GetVisible()) {
            TOnVisitShown& s = shown[control->GetName()];
            s.Left = s.Top = s.Width = s.Height = 0;
        }
    }
    return shown;
}

void ExpectSameShown(const std::map<std::string, TOnVisitShown>& late,
                     const std::map<std::string, TOnVisitShown>& early) {
    ASSERT_GT(early.size(), 10u);
    ASSERT_EQ(late.size(), early.size());
    for (const auto& [name, shown] : early) {
        const auto it = late.find(name);
        ASSERT_NE(it, late.end()) << name;
        EXPECT_EQ(it->second, shown) << name;
    }
}

class PagesMadeOnVisitTest : public QuietShellTest {
protected:
    PagesMadeOnVisitTest() : QuietShellTest("qmx_pages_on_visit_") {}

    TMainForm& Start(const std::string& options = "") {
        std::ofstream(folder_->SettingsFile())
            << "[Options]\nDisplay_Auto_Resolution=0\nDisplay_Width=800\nDisplay_Height=600\n"
            << options;
        return StartWindow();
    }
    void SwitchLanguage(TMainForm& f, const char* id) {
        shell_->Language().LanguageId = id;
        f.ApplyLanguage();
    }
    void Visit(TMainForm& f, const TLatePages& g) {
        for (const int page : g.Pages) ASSERT_TRUE(f.PageMadeOnDemand(page)) << page;
    }
    // As the operator sees them: each page entered as from its mode button,
    // the family's first page last, so it is the one shown.
    std::map<std::string, TOnVisitShown> Entered(TMainForm& f, const TLatePages& g) {
        // Entered without evaluating where that is not what the button does
        // (the report page would ask about a run it lacks).
        for (auto page = g.Pages.rbegin(); page != g.Pages.rend(); ++page) Enter(f, g, *page);
        return OnVisitPagesShown(f, g, g.EnterPlacesPanels);
    }
    static void Enter(TMainForm& f, const TLatePages& g, int page) {
        if (g.EnterPage) g.EnterPage(f, page);
        else f.ModeOperations().Face(page).Enter(g.EnterPlacesPanels);
    }
};

// What start-up gave the pages: the chart pop-up's X-axis choice from the
// settings ("Show_FFT_Time": the time axis, else the point numbers) and the
// head's signal-level limits on the FFT page's level bar.
TEST_F(PagesMadeOnVisitTest, APageMadeLateTakesTheSettingsAndTheHeadsLimitsInForce) {
    const struct {
        const char* Setting;
        bool TimeAxis;
    } cases[] = {{"Show_FFT_Time=1\n", true}, {"Show_FFT_Time=0\n", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Setting);
        TMainForm& f = Start(c.Setting);
        ASSERT_TRUE(f.ServicePage().ApplyIndicatorLimits);
        f.ServicePage().ApplyIndicatorLimits(120, 3400);
        TFFTPageWindow* fft = f.FFTPage();
        ASSERT_NE(fft, nullptr);
        EXPECT_EQ(fft->FFTCzasMenuItem->GetChecked(), c.TimeAxis);
        EXPECT_EQ(fft->FFTCzasNumerPunktuMenuItem->GetChecked(), !c.TimeAxis);
        EXPECT_EQ(fft->FFTWyswietlaczPoziomGradientProgressBar->GetMin(), 120);
        EXPECT_EQ(fft->FFTWyswietlaczPoziomGradientProgressBar->GetMax(), 3400);
    }
}

// ---- every family of pages made on its first visit ----

class LatePagesTest : public PagesMadeOnVisitTest, public ::testing::WithParamInterface<TLatePages> {};

TEST_P(LatePagesTest, ThePagesAreNotMadeAtStartButOnTheirFirstVisit) {
    const TLatePages& g = GetParam();
    TMainForm& f = Start();
    for (const int page : g.Pages) EXPECT_TRUE(f.PageAwaitsFirstVisit(page)) << page;
    // The mode button's entry (or the page's own) makes the family and shows the page.
    Enter(f, g, g.Pages.front());
    for (const int page : g.Pages) EXPECT_FALSE(f.PageAwaitsFirstVisit(page)) << page;
    EXPECT_EQ(f.MainNotebook->GetPageIndex(), g.Pages.front());
}

TEST_P(LatePagesTest, APageMadeAfterAResizeIsLaidOutAsOneMadeBefore) {
    const TLatePages& g = GetParam();
    if (!g.ResizedAsMadeAtStart) GTEST_SKIP() << "laid out within the window as it is";
    std::map<std::string, TOnVisitShown> early;
    {
        TMainForm& f = Start();
        Visit(f, g);
        f.OperatorResize(1100, 750);
        early = Entered(f, g);
    }
    TMainForm& f = Start();
    f.OperatorResize(1100, 750);
    Visit(f, g);
    ExpectSameShown(Entered(f, g), early);
}

TEST_P(LatePagesTest, APageMadeAfterALanguageSwitchShowsTheSameTexts) {
    const TLatePages& g = GetParam();
    const struct {
        const char* First;
        const char* Then;
    } cases[] = {{"en", "pl"}, {"pl", "en"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.First) + " then " + c.Then);
        std::map<std::string, TOnVisitShown> early;
        {
            TMainForm& f = Start();
            SwitchLanguage(f, c.First);
            Visit(f, g);
            SwitchLanguage(f, c.Then);
            early = g.LanguageShownOnEntry ? Entered(f, g) : OnVisitPagesShown(f, g);
        }
        TMainForm& f = Start();
        SwitchLanguage(f, c.First);
        SwitchLanguage(f, c.Then);
        Visit(f, g);
        ExpectSameShown(g.LanguageShownOnEntry ? Entered(f, g) : OnVisitPagesShown(f, g), early);
    }
}

// Made after the settings put other units in force: the same units, digits
// and labels as the units applied again to the page once made.
TEST_P(LatePagesTest, APageMadeLateShowsTheUnitsInForce) {
    const TLatePages& g = GetParam();
    TMainForm& f = Start("Distance_Unit=2\nVelocity_Unit=2\n");
    Visit(f, g);
    const std::map<std::string, TOnVisitShown> late = OnVisitPagesShown(f, g);
    ASSERT_TRUE(shell_->Settings.OnApplyUnits);
    shell_->Settings.OnApplyUnits();
    ExpectSameShown(late, OnVisitPagesShown(f, g));
}

INSTANTIATE_TEST_SUITE_P(
    Families, LatePagesTest,
    ::testing::Values(
        kSampledLatePages,
        TLatePages{"results", {pgPositioningReport, pgPositioningTable}, {"PozycjonowanieRaport", "WszystkieCykle"}},
        TLatePages{"flatness", {pgFlatness}, {"MapaPlaskosci"}},
        TLatePages{"straightness", {pgStraightness, pgStraightness3D, pgStraightnessTable}, {"Prostoliniowosc"}},
        TLatePages{"mps", {pgMPS}, {"MPS"}}, TLatePages{"velocity", {pgVelocity}, {"Predkosc"}},
        TLatePages{"positioning", {pgPositioning}, {"Pozycjonowanie"}, false, true},
        TLatePages{"readout", {pgReadout}, {}},
        // Opened by its code, from the page shown.
        TLatePages{"service", {pgService}, {}, false, false, [](TMainForm& f, int) { f.OpenServicePage(); }, false}),
    [](const auto& info) { return std::string(info.param.Name); });

// The chart pop-ups' X-axis choice from the settings, on a page made late.
TEST_F(PagesMadeOnVisitTest, ALatePageTakesTheChartAxisChoiceOfTheSettings) {
    const struct {
        const char* Setting;
        const char* Item;
        const char* Other;
        bool Checked;
    } cases[] = {
        {"Show_Positioning_Distance=1\n", "PozycjonowanieDystansMenuItem", "PozycjonowanieNumerPunktuMenuItem", true},
        {"Show_Positioning_Distance=0\n", "PozycjonowanieDystansMenuItem", "PozycjonowanieNumerPunktuMenuItem", false},
        {"Show_Positioning_Raport_Distance=1\n", "PozycjonowanieRaportDystansMenuItem",
         "PozycjonowanieRaportNumerPunktuMenuItem", true},
        {"Show_Positioning_Raport_Distance=0\n", "PozycjonowanieRaportDystansMenuItem",
         "PozycjonowanieRaportNumerPunktuMenuItem", false},
        {"Show_Straigtness_Vertical_Distance=1\n", "ProstoliniowoscPionowyDystansMenuItem",
         "ProstoliniowoscPionowyNumerPunktuMenuItem", true},
        {"Show_Velocity_Time=1\n", "PredkoscCzasMenuItem", "PredkoscNumerPunktuMenuItem", true},
        {"Show_Velocity_Time=0\n", "PredkoscCzasMenuItem", "PredkoscNumerPunktuMenuItem", false},
        {"Show_Straigtness_Horizontal_Distance=0\n", "ProstoliniowoscPoziomyDystansMenuItem",
         "ProstoliniowoscPoziomyNumerPunktuMenuItem", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Setting);
        TMainForm& f = Start(c.Setting);
        TMenuItem* item = f.MenuItem(c.Item);
        TMenuItem* other = f.MenuItem(c.Other);
        ASSERT_NE(item, nullptr);
        ASSERT_NE(other, nullptr);
        EXPECT_EQ(item->GetChecked(), c.Checked);
        EXPECT_EQ(other->GetChecked(), !c.Checked);
    }
}

// Page 3's 1D/3D list, made late, shows the last choice made before it: the
// settings' configured kind, or the multi-axis page's set-up after it.
TEST_F(PagesMadeOnVisitTest, PositioningListMadeLateShowsTheLastChoiceMadeBefore) {
    const struct {
        const char* Setting;
        int FromMPS;  // -1: the multi-axis page chose nothing
        int Shown;
    } cases[] = {
        {"Positioning_Straighness=1\n", -1, 1},
        {"Positioning_Straighness=0\n", -1, 0},
        {"Positioning_Straighness=0\n", 1, 1},
        {"Positioning_Straighness=1\n", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Setting) + " mps " + std::to_string(c.FromMPS));
        TMainForm& f = Start(c.Setting);
        ASSERT_TRUE(f.PageAwaitsFirstVisit(pgPositioning));
        if (c.FromMPS >= 0) TPageWiring::ShowPositioningType(f, c.FromMPS);
        ASSERT_TRUE(f.PageAwaitsFirstVisit(pgPositioning));
        ASSERT_NE(f.PositioningWindow(), nullptr);
        EXPECT_EQ(f.PositioningWindow()->TypeIndex(), c.Shown);
    }
}

// The result pages are made over page 3: visited first, they have it made.
TEST_F(PagesMadeOnVisitTest, TheResultPagesVisitedFirstHavePage3MadeFirst) {
    TMainForm& f = Start();
    ASSERT_TRUE(f.PageAwaitsFirstVisit(pgPositioning));
    ASSERT_TRUE(f.PageMadeOnDemand(pgPositioningReport));
    EXPECT_FALSE(f.PageAwaitsFirstVisit(pgPositioning));
    EXPECT_FALSE(f.PageAwaitsFirstVisit(pgPositioningTable));
    EXPECT_NE(f.PositioningReportWindow(), nullptr);
}

// The settings file written at the close is the same whether a page made
// on its visit was made or not, with the settings its window shows. Page 3:
// its list and chart menu. The readout page: the material, the user's
// coefficient, the sign, the start point, the axis and the units its
// displays take, in a unit whose typed values the meteo groups on the page
// round.
TEST_F(PagesMadeOnVisitTest, TheSettingsWrittenAtTheCloseDoNotDependOnAPagesVisit) {
    struct TCase {
        int Page;
        const char* Settings;
        std::vector<const char*> Kept;
    };
    const TCase cases[] = {
        {pgPositioning, "Positioning_Straighness=1\nShow_Positioning_Distance=1\n", {"Positioning_Straighness=1"}},
        {pgReadout,
         "Material_Expansion_Coefficient=4\nMaterial_Expansion_Coefficient_User=123\nDisplay_Value_Sign=0\n"
         "Distance_Start_Point=12500000\nMeasurement_Axis=1\nDistance_Unit=2\nPressure_Unit=1\n",
         {"Material_Expansion_Coefficient=4", "Display_Value_Sign=0"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Page);
        const auto closedWith = [&](bool visited) {
            TMainForm& f = Start(c.Settings);
            if (visited) EXPECT_TRUE(f.PageMadeOnDemand(c.Page));
            f.Close();
            shell_.reset();
            std::ifstream in(folder_->SettingsFile(), std::ios::binary);
            return std::string(std::istreambuf_iterator<char>(in), {});
        };
        const std::string notVisited = closedWith(false);
        for (const char* line : c.Kept) ASSERT_NE(notVisited.find(line), std::string::npos) << line;
        EXPECT_EQ(closedWith(true), notVisited);
    }
}

// The readout page made on its first visit shows the settings in force, not
// those of the window's making: the material and its coefficient, the sign
// and the start point in the distance unit; the meteo groups made with the
// window sit in the place the page keeps for them, over its parameters.
TEST_F(PagesMadeOnVisitTest, TheReadoutPageMadeLateShowsTheSettingsReadAtStart) {
    TMainForm& f = Start(
        "Material_Expansion_Coefficient=4\nMaterial_Expansion_Coefficient_User=123\nDisplay_Value_Sign=0\n"
        "Distance_Start_Point=25400000\nDistance_Unit=2\n");
    ASSERT_TRUE(f.PageAwaitsFirstVisit(pgReadout));
    TReadoutPageWindow* r = f.ReadoutWindow();
    ASSERT_NE(r, nullptr);
    EXPECT_FALSE(f.PageAwaitsFirstVisit(pgReadout));
    EXPECT_EQ(r->LinioweMaterialTypComboBox->GetItemIndex(), 4);
    // 123 in 1e-7 /°C is 12.3e-6 /°C, shown x 1e6.
    EXPECT_DOUBLE_EQ(r->LinioweMaterialRozszezalnoscRealSpinEdit->GetValue(), 12.3);
    EXPECT_TRUE(r->LinioweMaterialRozszezalnoscRealSpinEdit->GetEnabled());
    EXPECT_TRUE(r->LinioweParametryZnakMinusSpeedButton->GetDown());
    EXPECT_FALSE(r->LinioweParametryZnakPlusSpeedButton->GetDown());
    // 25.4 mm in inches.
    EXPECT_DOUBLE_EQ(r->LinioweParametryPunktStartowyRealSpinEdit->GetValue(), 1.0);
    EXPECT_EQ(r->LinioweWyswietlaczJednostkaValueLabel->GetCaption(), "inch");
    TEnvironmentInputs& env = f.EnvironmentInputs();
    for (TGroupBox* g : {env.LinioweDaneMeteoGroupBox, env.LinioweWiDaneMeteoGroupBox}) {
        EXPECT_EQ(g->GetLeft(), 396) << g->GetName();
        EXPECT_EQ(g->GetTop(), 292) << g->GetName();
    }
}

// The sign chosen on page 3 before the readout page is made is the one the
// readout page shows and the settings keep.
TEST_F(PagesMadeOnVisitTest, TheSignChosenBeforeTheReadoutPageIsMadeIsTheOneItShows) {
    TMainForm& f = Start();
    ASSERT_TRUE(f.PageAwaitsFirstVisit(pgReadout));
    TPageWiring::SetReadoutSign(f, true);
    EXPECT_FALSE(shell_->Settings.DisplayValueSignPlus);
    ASSERT_TRUE(f.PageAwaitsFirstVisit(pgReadout));
    TReadoutPageWindow* r = f.ReadoutWindow();
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(r->LinioweParametryZnakMinusSpeedButton->GetDown());
    TPageWiring::SetReadoutSign(f, false);
    EXPECT_TRUE(shell_->Settings.DisplayValueSignPlus);
}

// A positioning file opened as the first thing after the start (named on
// the command line): page 3 is made for its reader, which takes its cycles.
TEST_F(PagesMadeOnVisitTest, APositioningFileOpenedFirstHasPage3MadeForIt) {
    const std::string file = (folder_->Root / "first.dt2").string();
    {
        TMainForm& f = Start();
        TPositioningRun& run = f.PositioningRun();
        run.ClearResults();
        for (int c = 0; c < 2; ++c) {
            TCyklItem& cycle = run.CurrentCycles.Add();
            for (int i = 0; i < 5; ++i) cycle.Punkt.Add() = TPunktItem{10.0 * i, 0.001 * i, -0.001 * i};
        }
        ASSERT_TRUE(f.PageFace(pgPositioning).WriteFile(file, false));
        run.DataSaved = true;
        shell_.reset();
    }
    TMainForm& f = Start();
    ASSERT_TRUE(f.PageAwaitsFirstVisit(pgPositioning));
    EXPECT_TRUE(f.OpenCommandLineFile(TMeasurementFileMode::Positioning, file));
    EXPECT_FALSE(f.PageAwaitsFirstVisit(pgPositioning));
    EXPECT_EQ(f.PositioningRun().CurrentCycles.Count(), 2);
    EXPECT_EQ(f.State().Modes.ProgramMode, pgPositioningReport);
    EXPECT_TRUE(dialogs_.Failures().empty());
}

}  // namespace
}  // namespace qmx::test
