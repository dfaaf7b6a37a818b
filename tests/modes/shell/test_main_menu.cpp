// The main menu per page: every page and mix of running, data, rotary,
// methods and page modes against the rows of the menu's description, then
// the checks, separators and recent-file lists.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/main_pages.h"
#include "core/recent_files.h"
#include "evaluation/mps_run.h"
#include "modes/shell/main_menu.h"

namespace qmx {
namespace {

using TCond = std::function<bool(const TMenuInputs&)>;

// One line of the description: the item is made visible, enabled when cond
// holds (always, without one).
struct TRow {
    const char* Item;
    TCond Cond;
};

bool NotR(const TMenuInputs& in) { return !in.Running; }
bool NotRD(const TMenuInputs& in) { return !in.Running && in.HasData; }

std::vector<TRow> Rows(const TMenuInputs& in) {
    std::vector<TRow> rows;
    auto add = [&rows](std::initializer_list<const char*> names, TCond cond = {}) {
        for (const char* n : names) rows.push_back({n, cond});
    };
    auto plainFile = [&] {
        add({"PlikMenuItem", "KoniecMenuItem"});
        add({"OtworzMenuItem"}, NotR);
        add({"ZapiszMenuItem", "ZapiszJakoMenuItem", "DrukujMenuItem", "PodgladWydrukuMenuItem", "EksportMenuItem"},
            NotRD);
    };
    auto help = [&] {
        add({"PomocMenuItem"});
        add({"OProgramieMenuItem"}, NotR);
    };
    auto machineAndConfig = [&] {
        add({"EdycjaMenuItem"});
        add({"DaneMaszynyMenuItem", "KonfiguracjaMenuItem"}, NotR);
    };
    const auto notPage3 = [](const TMenuInputs& i) { return !i.Running && i.HasData && i.Page != 3; };
    switch (in.Page) {
        case 3:
        case 4:
        case 5:
            add({"PlikMenuItem", "KoniecMenuItem", "EdycjaMenuItem", "PomiarMenuItem", "WidokMenuItem",
                 "TabelaOdchylekMenuItem", "WszystkieCykleMenuItem", "PozycjaKursorMenuItem"});
            add({"OtworzMenuItem", "GenerujTraseMenuItem", "DaneMaszynyMenuItem", "DopuszczalneBledyMaszynMenuItem",
                 "PunktyPozycjonowaniaMenuItem", "KonfiguracjaMenuItem", "StopCyklMenuItem", "KorekcjaWartosciMenuItem",
                 "KasujNajazdMenuItem", "AutomatyczneZaliczenieMenuItem", "ReczneZaliczenieMenuItem",
                 "PunktyListaMenuItem"},
                NotR);
            add({"ZapiszMenuItem", "ZapiszJakoMenuItem", "EksportMenuItem"}, NotRD);
            // A rotary run held has no compensation table: greyed, whatever
            // the link is switched to for the next reading.
            add({"TabelaKompensacjiMenuItem"}, [](const TMenuInputs& i) { return NotRD(i) && !i.RotaryRun; });
            add({"DrukujMenuItem", "PodgladWydrukuMenuItem", "TabelaPomiarowMenuItem"}, notPage3);
            add({"PokazPiktogramMenuItem"}, [](const TMenuInputs& i) { return i.Page == 3; });
            if (!in.RotaryMode) {
                const TCond linear = [](const TMenuInputs& i) { return !i.Running && i.PositioningMethod == 0; };
                add({"AutomatycznaZmianaZnakuMenuItem", "PunktyAutomatycznieMenuItem"}, linear);
            } else {
                add({"PunktyAutomatycznieMenuItem"}, NotR);
            }
            help();
            break;
        case 6:
            plainFile();
            machineAndConfig();
            add({"WidokMenuItem", "TabelaWartosciMenuItem", "PredkoscSredniaMenuItem", "PozycjaKursorMenuItem"});
            help();
            break;
        case 7:
        case 8:
        case 9:
            plainFile();
            machineAndConfig();
            add({"TabelaPomiarowMenuItem"}, NotRD);
            add({"DlugoscPodstawkaMenuItem"},
                [](const TMenuInputs& i) { return !i.Running && i.StraightnessMethod != 3; });
            add({"PomiarMenuItem", "WidokMenuItem", "TabelaOdchylekMenuItem", "PozycjaKursorMenuItem"});
            add({"AutomatyczneZaliczenieMenuItem"},
                [](const TMenuInputs& i) { return !i.Running && i.StraightnessMethod == 2; });
            add({"CzasoweZaliczenieMenuItem", "ReczneZaliczenieMenuItem"}, NotR);
            help();
            break;
        case 10:
            plainFile();
            machineAndConfig();
            if (in.FlatnessPageMode == 2) add({"ProstopadloscMenuItem"}, NotR);
            help();
            break;
        case 11:
        case 15:
            plainFile();
            machineAndConfig();
            add({"WidokMenuItem", "PozycjaKursorMenuItem"});
            if (in.Page == 11 && !in.CircularityMode) add({"WykresCzasowyMenuItem"}, NotR);
            help();
            break;
        case 14:
            add({"PlikMenuItem", "KoniecMenuItem"});
            add({"OtworzMenuItem"}, NotR);
            add({"ZapiszMenuItem", "ZapiszJakoMenuItem", "DrukujMenuItem", "PodgladWydrukuMenuItem"}, NotRD);
            add({"EksportMenuItem"}, [](const TMenuInputs&) { return false; });  // no export: greyed
            machineAndConfig();
            help();
            break;
        default: break;
    }
    return rows;
}

bool IsRecentPart(const std::string& name) {
    return name == "PlikListaMenuItem" || name.rfind("Plik", 0) == 0 && name.find("MainMenu") != std::string::npos;
}

TRecentFiles SomeRecentFiles() {
    TRecentFiles r;
    const char* names[] = {"pos", "vel", "str", "flat", "par", "sq", "mps", "fft", "dyn", "rot"};
    for (int i = 0; i < kRecentListCount; ++i)
        r.AddRecentFile(static_cast<TRecentList>(i), std::string("/data/") + names[i] + ".dt");
    return r;
}

std::vector<TMenuInputs> Mixes(int page) {
    std::vector<TMenuInputs> out;
    for (int r = 0; r < 2; ++r)
        for (int d = 0; d < 2; ++d)
            for (int rot = 0; rot < 4; ++rot)
                for (int pm : {0, 2})
                    for (int sm : {0, 1, 2, 3})
                        for (int fpm : {0, 1, 2})
                            for (int circ = 0; circ < 2; ++circ) {
                                TMenuInputs in;
                                in.Page = page;
                                in.Running = r;
                                in.HasData = d;
                                in.RotaryMode = rot & 1;
                                in.RotaryRun = (rot & 2) != 0;
                                in.PositioningMethod = static_cast<uint8_t>(pm);
                                in.StraightnessMethod = static_cast<uint8_t>(sm);
                                in.FlatnessPageMode = static_cast<uint8_t>(fpm);
                                in.CircularityMode = circ;
                                out.push_back(in);
                            }
    return out;
}

std::string Describe(const TMenuInputs& in) {
    return "page " + std::to_string(in.Page) + " R" + std::to_string(in.Running) + " D" + std::to_string(in.HasData) +
        " rot" + std::to_string(in.RotaryMode) + " run" + std::to_string(in.RotaryRun) + " pm" +
        std::to_string(in.PositioningMethod) + " sm" + std::to_string(in.StraightnessMethod) + " fpm" +
        std::to_string(in.FlatnessPageMode) + " circ" + std::to_string(in.CircularityMode);
}

// Coming from the menu page (which hides everything), each page shows
// exactly its rows; every other item that is not a separator or a recent
// file stays hidden and disabled.
TEST(UpdateMenus, EveryPageAndMixShowsItsRows) {
    const TRecentFiles recent = SomeRecentFiles();
    for (int page = 0; page < 16; ++page) {
        for (const TMenuInputs& in : Mixes(page)) {
            SCOPED_TRACE(Describe(in));
            TMainMenuModel m = TMainMenuModel::Design();
            TMenuInputs menuPage;
            menuPage.Page = 1;
            int processed = 0;
            UpdateMenus(m, menuPage, recent, [&processed] { ++processed; });
            EXPECT_EQ(processed, 1);
            UpdateMenus(m, in, recent, [&processed] { ++processed; });
            const bool hidesAll = page <= 2 || page == 12 || page == 13;
            EXPECT_EQ(processed, hidesAll ? 2 : 1);
            std::map<std::string, bool> expected;  // item -> enabled
            for (const TRow& row : Rows(in)) expected[row.Item] = !row.Cond || row.Cond(in);
            m.ForEach([&](TMenuEntry& e) {
                if (e.IsSeparator() || IsRecentPart(e.Name)) return;
                const auto it = expected.find(e.Name);
                if (it == expected.end()) {
                    EXPECT_FALSE(e.Visible) << e.Name;
                    EXPECT_FALSE(e.Enabled) << e.Name;
                } else {
                    EXPECT_TRUE(e.Visible) << e.Name;
                    EXPECT_EQ(e.Enabled, it->second) << e.Name;
                }
            });
            // The rotary variant's sign change: hidden, disabled, unchecked.
            if (page >= 3 && page <= 5 && in.RotaryMode)
                EXPECT_FALSE(m.Item("AutomatycznaZmianaZnakuMenuItem").Checked);
        }
    }
}

// Items a page does not name keep what they had: after the whole menu was
// shown, the velocity page leaves the Measurement menu as it was.
TEST(UpdateMenus, UnnamedItemsKeepTheirState) {
    TMainMenuModel m = TMainMenuModel::Design();
    m.ForEach([](TMenuEntry& e) { e.Visible = e.Enabled = true; });
    TMenuInputs in;
    in.Page = 6;
    in.Running = true;
    UpdateMenus(m, in, TRecentFiles());
    for (const char* n : {"PomiarMenuItem", "StopCyklMenuItem", "GenerujTraseMenuItem", "DlugoscPodstawkaMenuItem"}) {
        EXPECT_TRUE(m.Item(n).Visible) << n;
        EXPECT_TRUE(m.Item(n).Enabled) << n;
    }
    EXPECT_FALSE(m.Item("OtworzMenuItem").Enabled);
}

// The MPS set has no text export: its Export is greyed, also right after a
// positioning page with data offered its own (a click would write nothing
// and say nothing).
TEST(UpdateMenus, TheMPSPageGreysExportWhateverThePageBefore) {
    for (const int before : {int(pgMenu), int(pgPositioning), int(pgPositioningReport), int(pgStraightness)}) {
        SCOPED_TRACE(before);
        TMainMenuModel m = TMainMenuModel::Design();
        TMenuInputs previous;
        previous.Page = before;
        previous.HasData = true;
        UpdateMenus(m, previous, TRecentFiles());
        for (const bool data : {false, true}) {
            TMenuInputs mps;
            mps.Page = pgMPS;
            mps.HasData = data;
            UpdateMenus(m, mps, TRecentFiles());
            EXPECT_TRUE(m.Item("EksportMenuItem").Visible);
            EXPECT_FALSE(m.Item("EksportMenuItem").Enabled);
        }
    }
}

// Back from a line's straightness page to the flatness hub: the line's
// Measurement and View menus and its table and base-length items go, in
// every mode of the hub; File, Edit and Help stay.
TEST(UpdateMenus, TheFlatnessHubDropsTheMenusOfALine) {
    for (const uint8_t mode : {0, 1, 2}) {
        SCOPED_TRACE(int(mode));
        TMainMenuModel m = TMainMenuModel::Design();
        TMenuInputs line;
        line.Page = pgStraightness;
        line.HasData = true;
        UpdateMenus(m, line, TRecentFiles());
        ASSERT_TRUE(m.Item("PomiarMenuItem").Visible);
        ASSERT_TRUE(m.Item("WidokMenuItem").Visible);
        TMenuInputs hub;
        hub.Page = pgFlatness;
        hub.FlatnessPageMode = mode;
        hub.HasData = true;
        UpdateMenus(m, hub, TRecentFiles());
        for (const char* n : {"PomiarMenuItem", "WidokMenuItem", "TabelaPomiarowMenuItem", "DlugoscPodstawkaMenuItem"})
            EXPECT_FALSE(m.Item(n).Visible) << n;
        for (const char* n : {"PlikMenuItem", "EdycjaMenuItem", "PomocMenuItem", "KonfiguracjaMenuItem"})
            EXPECT_TRUE(m.Item(n).Visible) << n;
    }
}

// The checks the positioning and straightness pages move.
TEST(UpdateMenus, AcceptanceAndTargetChecks) {
    struct TCase {
        const char* name;
        int page;
        bool running, rotary;
        uint8_t pm, sm;
        const char* checkedBefore;  // acceptance item checked before
        const char* acceptance;  // checked after
        bool targetsFromList;  // PunktyListaMenuItem checked after
    };
    const TCase cases[] = {
        {"linear, timed becomes automatic", 3, false, false, 0, 0, "CzasoweZaliczenieMenuItem",
         "AutomatyczneZaliczenieMenuItem", false},
        {"linear, manual stays", 4, false, false, 0, 0, "ReczneZaliczenieMenuItem", "ReczneZaliczenieMenuItem", false},
        {"pilgrim step takes targets from the list", 3, false, false, 2, 0, "AutomatyczneZaliczenieMenuItem",
         "AutomatyczneZaliczenieMenuItem", true},
        // Locked, not switched: the run measures by the choice shown.
        {"running linear run keeps automatic targets", 3, true, false, 0, 0, "ReczneZaliczenieMenuItem",
         "ReczneZaliczenieMenuItem", false},
        {"rotary keeps the targets", 3, true, true, 2, 0, "AutomatyczneZaliczenieMenuItem",
         "AutomatyczneZaliczenieMenuItem", false},
        {"straightness angular: automatic becomes timed", 7, false, false, 0, 0, "AutomatyczneZaliczenieMenuItem",
         "CzasoweZaliczenieMenuItem", false},
        {"straightness 3D keeps automatic", 8, false, false, 0, 2, "AutomatyczneZaliczenieMenuItem",
         "AutomatyczneZaliczenieMenuItem", false},
        {"straightness pitch/yaw, manual stays", 9, false, false, 0, 3, "ReczneZaliczenieMenuItem",
         "ReczneZaliczenieMenuItem", false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TMainMenuModel m = TMainMenuModel::Design();
        m.Check(c.checkedBefore);
        m.Item("AutomatycznaZmianaZnakuMenuItem").Checked = true;
        TMenuInputs in;
        in.Page = c.page;
        in.Running = c.running;
        in.RotaryMode = c.rotary;
        in.PositioningMethod = c.pm;
        in.StraightnessMethod = c.sm;
        UpdateMenus(m, in, TRecentFiles());
        for (const char* a :
             {"AutomatyczneZaliczenieMenuItem", "CzasoweZaliczenieMenuItem", "ReczneZaliczenieMenuItem"})
            EXPECT_EQ(m.Item(a).Checked, std::string(a) == c.acceptance) << a;
        EXPECT_EQ(m.Item("PunktyListaMenuItem").Checked, c.targetsFromList);
        EXPECT_EQ(m.Item("PunktyAutomatycznieMenuItem").Checked, !c.targetsFromList);
        if (c.page <= 5)
            EXPECT_EQ(m.Item("AutomatycznaZmianaZnakuMenuItem").Checked, !c.rotary && !c.targetsFromList);
        if (c.page <= 5 && c.running) EXPECT_FALSE(m.Item("PunktyAutomatycznieMenuItem").Enabled);
    }
}

// The description's own examples: page 3 keeps Print, Print preview and
// Measurement table disabled even with data, pages 4 and 5 follow the data;
// pitch/yaw disables the base length; no page shows the printer settings.
TEST(UpdateMenus, DescribedEdgeCases) {
    for (int page : {3, 4, 5}) {
        TMainMenuModel m = TMainMenuModel::Design();
        TMenuInputs in;
        in.Page = page;
        in.HasData = true;
        UpdateMenus(m, in, TRecentFiles());
        for (const char* n : {"DrukujMenuItem", "PodgladWydrukuMenuItem", "TabelaPomiarowMenuItem"})
            EXPECT_EQ(m.Item(n).Enabled, page != 3) << page << " " << n;
    }
    TMainMenuModel m = TMainMenuModel::Design();
    TMenuInputs in;
    in.Page = 7;
    in.StraightnessMethod = 3;
    UpdateMenus(m, in, TRecentFiles());
    EXPECT_TRUE(m.Item("DlugoscPodstawkaMenuItem").Visible);
    EXPECT_FALSE(m.Item("DlugoscPodstawkaMenuItem").Enabled);
    for (int page = 0; page < 16; ++page)
        for (const TMenuInputs& mix : Mixes(page)) {
            TMainMenuModel all = TMainMenuModel::Design();
            UpdateMenus(all, mix, TRecentFiles());
            ASSERT_FALSE(all.Item("UstawieniaDrukarkiMenuItem").Visible) << Describe(mix);
        }
}

// A separator shows between two visible items; one without a visible
// neighbour on a side keeps its state.
TEST(UpdateMenus, SeparatorsBetweenVisibleItems) {
    struct TCase {
        int page;
        std::set<std::string> shown;  // separators shown afterwards
    };
    // From the menu page: N1, N2 need items on both sides in File; N3
    // (before Exit) needs the recent-file items or anything above; N4
    // Configuration; N5, N6 the Measurement menu; N7 the cursor item.
    const TCase cases[] = {
        {3, {"N1", "N2", "N3", "N4", "N5", "N6", "N7"}},
        {6, {"N1", "N2", "N3", "N4", "N7"}},
        {7, {"N1", "N2", "N3", "N4", "N7"}},
        {10, {"N1", "N2", "N3", "N4"}},
        {11, {"N1", "N2", "N3", "N4", "N7"}},
        {14, {"N1", "N2", "N3", "N4"}},
        {12, {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.page);
        TMainMenuModel m = TMainMenuModel::Design();
        TMenuInputs menuPage;
        menuPage.Page = 1;
        UpdateMenus(m, menuPage, TRecentFiles());
        TMenuInputs in;
        in.Page = c.page;
        UpdateMenus(m, in, TRecentFiles());
        std::set<std::string> shown;
        m.ForEach([&shown](TMenuEntry& e) {
            if (e.IsSeparator() && e.Visible) {
                EXPECT_TRUE(e.Enabled) << e.Name;
                shown.insert(e.Name);
            }
        });
        EXPECT_EQ(shown, c.shown);
    }
    // The first and last items of a menu are never taken for separators.
    TMainMenuModel m = TMainMenuModel::Design();
    m.Menus[4].Items.insert(m.Menus[4].Items.begin(), TMenuEntry{"N9", "-", "", false, false});
    TMenuInputs in;
    in.Page = 6;
    UpdateMenus(m, in, TRecentFiles());
    EXPECT_FALSE(m.Item("N9").Visible);
}

// Each page shows its own recent-file list (flatness by its page mode,
// positioning or rotary by the rotary mode); pages without a File menu
// leave the items alone.
TEST(UpdateMenus, RecentFileListPerPage) {
    const TRecentFiles recent = SomeRecentFiles();
    struct TCase {
        int page;
        bool rotary;
        uint8_t fpm;
        const char* file;  // first item's caption; empty: hidden
    };
    const TCase cases[] = {
        {3, false, 0, "pos.dt"},   {5, true, 0, "rot.dt"},   {6, false, 0, "vel.dt"}, {8, false, 0, "str.dt"},
        {10, false, 0, "flat.dt"}, {10, false, 1, "par.dt"}, {10, false, 2, "sq.dt"}, {11, false, 0, "fft.dt"},
        {14, false, 0, "mps.dt"},  {15, false, 0, "dyn.dt"}, {2, false, 0, ""},       {12, false, 0, ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.page);
        TMainMenuModel m = TMainMenuModel::Design();
        TMenuInputs in;
        in.Page = c.page;
        in.RotaryMode = c.rotary;
        in.FlatnessPageMode = c.fpm;
        UpdateMenus(m, in, recent);
        const TMenuEntry& first = m.Item(RecentFileItemName(0));
        EXPECT_EQ(first.Visible, *c.file != 0);
        EXPECT_EQ(m.Item("PlikListaMenuItem").Visible, *c.file != 0);
        if (*c.file) {
            EXPECT_EQ(first.Caption, c.file);
            EXPECT_EQ(first.Hint, std::string("/data/") + c.file);
            EXPECT_FALSE(m.Item(RecentFileItemName(1)).Visible);
        }
    }
}

// D is what the page shown says of its own run, whatever the shared
// cycles hold (the straightness and flatness pages keep their points in
// runs of their own).
TEST(UpdateMenus, DataOfTheCurrentModeIsThePagesWord) {
    TMainState state;
    state.CreateCollections();
    for (const int page : {pgPositioning, pgStraightness, pgFlatness, pgFFT}) {
        SCOPED_TRACE(page);
        state.Modes.ProgramMode = page;
        state.Data()->CurrentCycles.Clear();
        EXPECT_TRUE(MenuInputsOf(state, true).HasData);
        state.Data()->CurrentCycles.Add().Punkt.Add();
        EXPECT_FALSE(MenuInputsOf(state, false).HasData);
        EXPECT_EQ(MenuInputsOf(state, false).Page, page);
    }
}

}  // namespace
}  // namespace qmx
