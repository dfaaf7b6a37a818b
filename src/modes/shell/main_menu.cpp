/*
 * Builds the main window's menus as plain data and sets the entries' visible, enabled and checked
 * flags for the page shown. Design makes the two-level tree once; MenuInputsOf then copies the few
 * switches the menu depends on out of the main state, and UpdateMenus turns them into flags. It
 * runs the page's branch first, then shows separators from the visibility that branch left, and
 * last fills in the recent files. Entries are addressed by name, and the model is changed in
 * place, so flags a branch does not set carry over from the page before.
 */
#include "modes/shell/main_menu.h"

#include <stdexcept>

#include "core/held_run.h"
#include "core/page_table.h"

namespace qmx {

namespace {

// The other builders start from this one, so an entry has the struct's defaults (visible, enabled,
// unchecked, no radio group) except where its builder changes them.
TMenuEntry MenuItem(const char* name, const char* caption, const char* shortCut = "") {
    TMenuEntry e;
    e.Name = name;
    e.Caption = caption;
    e.ShortCut = shortCut;
    return e;
}

// The name has to begin with 'N': IsSeparator tests the name as well as the "-" caption.
TMenuEntry Separator(const char* name) { return MenuItem(name, "-"); }

// A toggle stays in radio group 0, so Check on it leaves its neighbours alone.
TMenuEntry Toggle(const char* name, const char* caption) {
    TMenuEntry e = MenuItem(name, caption);
    e.Toggles = true;
    return e;
}

// Nothing here unchecks the rest of the group, so the caller must pass checked = true for one item
// per group at most.
TMenuEntry Radio(const char* name, const char* caption, int group, bool checked) {
    TMenuEntry e = MenuItem(name, caption);
    e.RadioGroup = group;
    e.Checked = checked;
    return e;
}

// A top-level menu starts hidden and appears when a page's branch shows it; its items keep their
// own flags meanwhile.
TMenuEntry Menu(const char* name, const char* caption, std::vector<TMenuEntry> items) {
    TMenuEntry e = MenuItem(name, caption);
    e.Visible = false;
    e.Items = std::move(items);
    return e;
}

// One body for both Find overloads: E is const TMenuEntry when the menus are const. It looks two
// levels deep and returns the first match, a menu before its own items. The pointer goes into the
// vectors, so adding or removing entries can leave it dangling.
template <class E, class M>
E* FindIn(M& menus, std::string_view name) {
    for (auto& top : menus) {
        if (top.Name == name) return &top;
        for (auto& item : top.Items)
            if (item.Name == name) return &item;
    }
    return nullptr;
}

}  // namespace

// Both tests are needed: PlikListaMenuItem also has the caption "-", but its name begins with 'P',
// so it counts as an ordinary item and ShowSeparators does not manage it.
bool TMenuEntry::IsSeparator() const { return !Name.empty() && Name[0] == 'N' && Caption == "-"; }

// Place 0 gives "Plik0MainMenu". Design and ShowRecentItems both take the names from here, so they
// cannot drift apart. The place is not range-checked; one outside the list gives a name that Item
// throws on.
std::string RecentFileItemName(int place) { return "Plik" + std::to_string(place) + "MainMenu"; }

// The order of the entries here is the order of the menu.
TMainMenuModel TMainMenuModel::Design() {
    TMainMenuModel m;
    std::vector<TMenuEntry> file = {
        MenuItem("OtworzMenuItem", "Otw\u00F3rz...", "Ctrl+O"),
        MenuItem("ZapiszMenuItem", "Zapisz", "Ctrl+S"),
        MenuItem("ZapiszJakoMenuItem", "Zapisz jako..."),
        Separator("N1"),
        MenuItem("UstawieniaDrukarkiMenuItem", "Ustawienia drukarki..."),
        MenuItem("DrukujMenuItem", "Drukuj...", "Ctrl+P"),
        MenuItem("PodgladWydrukuMenuItem", "Podgl\u0105d wydruku"),
        Separator("N2"),
        MenuItem("GenerujTraseMenuItem", "Generuj tras\u0119..."),
        MenuItem("TabelaKompensacjiMenuItem", "Tabela kompensacji..."),
        MenuItem("EksportMenuItem", "Eksport..."),
        MenuItem("PlikListaMenuItem", "-"),
    };
    // back() is PlikListaMenuItem only until the loop below appends to the list. file[4] counts
    // from OtworzMenuItem as 0, with the separator N1 as 3, so an entry inserted before
    // UstawieniaDrukarkiMenuItem must move that index too.
    file.back().Enabled = false;
    // Never shown by any page.
    file[4].Visible = false;
    // The captions "Plik_0" and on are placeholders; ShowRecentItems overwrites them on the first
    // page that has a recent-file list.
    for (int i = 0; i < kRecentFileCount; ++i) {
        // MenuItem keeps no pointer but takes C strings, so the composed names are assigned
        // afterwards.
        TMenuEntry recent = MenuItem("", "");
        recent.Name = RecentFileItemName(i);
        recent.Caption = "Plik_" + std::to_string(i);
        file.push_back(std::move(recent));
    }
    file.push_back(Separator("N3"));
    file.push_back(MenuItem("KoniecMenuItem", "Koniec"));
    m.Menus.push_back(Menu("PlikMenuItem", "&Plik", std::move(file)));
    m.Menus.push_back(Menu("EdycjaMenuItem", "&Edycja",
                           {MenuItem("DaneMaszynyMenuItem", "Dane maszyny..."),
                            MenuItem("DopuszczalneBledyMaszynMenuItem", "Dopuszczalne b\u0142\u0119dy maszyn..."),
                            MenuItem("TabelaPomiarowMenuItem", "Tabela pomiar\u00F3w"),
                            MenuItem("PunktyPozycjonowaniaMenuItem", "Punkty pozycjonowania..."),
                            MenuItem("DlugoscPodstawkaMenuItem", "D\u0142ugo\u015B\u0107 podstawy..."),
                            MenuItem("ProstopadloscMenuItem", "Prostopad\u0142o\u015B\u0107..."), Separator("N4"),
                            MenuItem("KonfiguracjaMenuItem", "Konfiguracja...")}));
    // The acceptance items are group 2 and the target items group 3, so choosing in one group
    // leaves the other's check as it is. Each group starts with one item checked.
    m.Menus.push_back(Menu("PomiarMenuItem", "P&omiar",
                           {Toggle("StopCyklMenuItem", "Zatrzymanie po ka\u017Cdym cyklu"),
                            Toggle("KorekcjaWartosciMenuItem", "Korekcja warto\u015Bci zadanej"),
                            Toggle("AutomatycznaZmianaZnakuMenuItem", "Automatyczna zmiana znaku"),
                            Toggle("KasujNajazdMenuItem", "Kasowanie najazdu"), Separator("N5"),
                            Radio("AutomatyczneZaliczenieMenuItem", "Zaliczanie automatyczne", 2, true),
                            Radio("CzasoweZaliczenieMenuItem", "Zaliczanie czasowe", 2, false),
                            Radio("ReczneZaliczenieMenuItem", "Zaliczanie r\u0119czne", 2, false), Separator("N6"),
                            Radio("PunktyAutomatycznieMenuItem", "Punkty automatycznie", 3, true),
                            Radio("PunktyListaMenuItem", "Punkty z listy", 3, false)}));
    m.Menus.push_back(Menu(
        "WidokMenuItem", "&Widok",
        {Toggle("PokazPiktogramMenuItem", "Poka\u017C piktogram"),
         Toggle("TabelaOdchylekMenuItem", "Tabela odchy\u0142ek"),
         Toggle("TabelaWartosciMenuItem", "Tabela warto\u015Bci"), Toggle("WszystkieCykleMenuItem", "Wszystkie cykle"),
         Toggle("PredkoscSredniaMenuItem", "Pr\u0119dko\u015B\u0107 \u015Brednia"),
         Toggle("WykresCzasowyMenuItem", "Wykres czasowy"), Separator("N7"),
         Toggle("PozycjaKursorMenuItem", "Pozycja kursora")}));
    m.Menus.push_back(Menu("PomocMenuItem", "Pomo&c", {MenuItem("OProgramieMenuItem", "O programie...")}));
    return m;
}

TMenuEntry* TMainMenuModel::Find(std::string_view name) { return FindIn<TMenuEntry>(Menus, name); }
const TMenuEntry* TMainMenuModel::Find(std::string_view name) const { return FindIn<const TMenuEntry>(Menus, name); }

// Throwing makes a misspelt name in a page's branch show up the first time that branch runs,
// instead of leaving an entry silently unset.
TMenuEntry& TMainMenuModel::Item(std::string_view name) {
    if (TMenuEntry* e = Find(name)) return *e;
    throw std::out_of_range("no menu item " + std::string(name));
}

const TMenuEntry& TMainMenuModel::Item(std::string_view name) const {
    if (const TMenuEntry* e = Find(name)) return *e;
    throw std::out_of_range("no menu item " + std::string(name));
}

// Walks the tree itself instead of calling Find, because it needs the item's siblings. So it takes
// items below a menu only; a top-level name throws. Unchecking a radio item does not check
// another, which leaves its group with none checked.
void TMainMenuModel::Check(std::string_view name, bool checked) {
    for (TMenuEntry& top : Menus)
        for (TMenuEntry& item : top.Items) {
            if (item.Name != name) continue;
            if (checked && item.RadioGroup != 0)
                for (TMenuEntry& other : top.Items)
                    if (other.RadioGroup == item.RadioGroup) other.Checked = false;
            // Set after the loop, which has cleared this item too as a member of its own group.
            item.Checked = checked;
            return;
        }
    throw std::out_of_range("no menu item " + std::string(name));
}

// f may change an entry but must not add or remove any: the loops hold iterators into these
// vectors.
void TMainMenuModel::ForEach(const std::function<void(TMenuEntry&)>& f) {
    for (TMenuEntry& top : Menus) {
        f(top);
        for (TMenuEntry& item : top.Items) f(item);
    }
}

TMenuInputs MenuInputsOf(const TMainState& state, bool pageHasData) {
    TMenuInputs in;
    const TModeGlobals& g = state.Modes;
    in.Page = g.ProgramMode;
    // A run the acquisition cut is still open until its page finishes it:
    // what a run going greys stays grey (Open, Configuration, Save).
    in.Running = g.Run.Open();
    in.HasData = pageHasData;
    in.RotaryMode = g.RotaryMode;
    // Comes from the held run, not from the mode switches: the link may have been switched to the
    // other axis kind since that run was measured.
    in.RotaryRun = state.HeldRun().RotaryRun;
    in.PositioningMethod = g.PositioningMethod;
    in.StraightnessMethod = g.StraightnessMethod;
    in.FlatnessPageMode = g.FlatnessPageMode;
    in.CircularityMode = g.CircularityMode;
    return in;
}

std::optional<TRecentList> RecentListOfPage(const TMenuInputs& in) {
    // A flatness page mode beyond squareness lists the map's files.
    const int variant = in.FlatnessPageMode <= 2 ? in.FlatnessPageMode : 0;
    // Modes 0 to 2 pass unchanged, while 3 becomes variant 0. A page without a row in the table
    // has no recent list.
    const auto row = FileRowForPage(in.Page, in.RotaryMode, variant);
    if (!row) return std::nullopt;
    return row->Recent;
}

namespace {

// Shown: visible and enabled. Shown if: visible, enabled only when cond.
struct TMenuSetter {
    TMainMenuModel& m;
    void Show(std::string_view name) { ShowIf(name, true); }
    // Sets both flags, so neither is inherited from the page before. The check mark is left alone.
    void ShowIf(std::string_view name, bool cond) {
        TMenuEntry& e = m.Item(name);
        e.Visible = true;
        e.Enabled = cond;
    }
    // The check mark survives hiding; a branch that wants it off has to clear it as well.
    void Hide(std::string_view name) {
        TMenuEntry& e = m.Item(name);
        e.Visible = false;
        e.Enabled = false;
    }
};

// The File menu of velocity, straightness, flatness, FFT and dynamic.
void PlainFileMenu(TMenuSetter& s, bool r, bool d) {
    // Opening needs no run in progress; saving, printing and export need data as well. Exit stays
    // enabled during a run.
    s.Show("PlikMenuItem");
    s.ShowIf("OtworzMenuItem", !r);
    for (const char* n :
         {"ZapiszMenuItem", "ZapiszJakoMenuItem", "DrukujMenuItem", "PodgladWydrukuMenuItem", "EksportMenuItem"})
        s.ShowIf(n, !r && d);
    s.Show("KoniecMenuItem");
}

// During a run the menu can still be opened, with its one item greyed.
void HelpMenu(TMenuSetter& s, bool r) {
    s.Show("PomocMenuItem");
    s.ShowIf("OProgramieMenuItem", !r);
}

void PositioningMenus(TMainMenuModel& m, TMenuSetter& s, const TMenuInputs& in) {
    // The three positioning pages share this function. With data and no run, pgPositioning enables
    // Save but greys printing and the measurement table, while the report and table pages enable
    // them all.
    const bool r = in.Running, d = in.HasData, notMeasurementPage = in.Page != pgPositioning;
    s.Show("PlikMenuItem");
    s.ShowIf("OtworzMenuItem", !r);
    for (const char* n : {"ZapiszMenuItem", "ZapiszJakoMenuItem", "EksportMenuItem"}) s.ShowIf(n, !r && d);
    // Offered as the command answers: a table of the held run, which a
    // rotary run has none of, whatever the link is switched to next.
    s.ShowIf("TabelaKompensacjiMenuItem", !r && CompensationTableRefusal(d, in.RotaryRun).empty());
    s.ShowIf("DrukujMenuItem", !r && d && notMeasurementPage);
    s.ShowIf("PodgladWydrukuMenuItem", !r && d && notMeasurementPage);
    s.ShowIf("GenerujTraseMenuItem", !r);
    s.Show("KoniecMenuItem");

    s.Show("EdycjaMenuItem");
    for (const char* n : {"DaneMaszynyMenuItem", "DopuszczalneBledyMaszynMenuItem", "PunktyPozycjonowaniaMenuItem",
                          "KonfiguracjaMenuItem"})
        s.ShowIf(n, !r);
    s.ShowIf("TabelaPomiarowMenuItem", !r && d && notMeasurementPage);

    s.Show("PomiarMenuItem");
    for (const char* n :
         {"StopCyklMenuItem", "KorekcjaWartosciMenuItem", "KasujNajazdMenuItem", "AutomatyczneZaliczenieMenuItem",
          "ReczneZaliczenieMenuItem", "PunktyAutomatycznieMenuItem", "PunktyListaMenuItem"})
        s.ShowIf(n, !r);
    // Timed acceptance is not offered for positioning.
    m.Item("CzasoweZaliczenieMenuItem").Visible = false;
    if (in.RotaryMode) {
        // Hide keeps the check mark, so it is cleared separately; otherwise the sign change would
        // stay chosen with no visible item to turn it off.
        s.Hide("AutomatycznaZmianaZnakuMenuItem");
        m.Item("AutomatycznaZmianaZnakuMenuItem").Checked = false;
    } else {
        // A run only locks the two choices: their checks are what the run
        // measures by (the target source is read from here) and what the
        // next run takes. The pilgrim-step methods measure from the list.
        const bool linearMethod = in.PositioningMethod == 0;
        s.ShowIf("AutomatycznaZmianaZnakuMenuItem", !r && linearMethod);
        // Narrows what the loop above has just set, so it must come after it. Method 0 without a
        // run leaves automatic targets enabled; method 1 greys them.
        m.Item("PunktyAutomatycznieMenuItem").Enabled = !r && linearMethod;
        // Check also clears PunktyAutomatycznieMenuItem, the other item of group 3. Going back to
        // method 0 does not restore it: the list stays checked until something else is chosen.
        if (!linearMethod) {
            m.Item("AutomatycznaZmianaZnakuMenuItem").Checked = false;
            m.Check("PunktyListaMenuItem");
        }
    }
    // The check may come from a straightness page, where timed acceptance is offered. Here that
    // item is hidden, so the choice moves to the automatic one.
    if (m.Item("CzasoweZaliczenieMenuItem").Checked) m.Check("AutomatyczneZaliczenieMenuItem");

    s.Show("WidokMenuItem");
    s.ShowIf("PokazPiktogramMenuItem", in.Page == pgPositioning);
    for (const char* n : {"TabelaOdchylekMenuItem", "WszystkieCykleMenuItem", "PozycjaKursorMenuItem"}) s.Show(n);
    HelpMenu(s, r);
}

void MachineDataAndConfiguration(TMenuSetter& s, bool r) {
    s.Show("EdycjaMenuItem");
    s.ShowIf("DaneMaszynyMenuItem", !r);
    s.ShowIf("KonfiguracjaMenuItem", !r);
}

// Step 9: a separator between two visible items that are not separators
// is shown; any other keeps its state.
void ShowSeparators(TMainMenuModel& m) {
    for (TMenuEntry& top : m.Menus) {
        std::vector<TMenuEntry>& items = top.Items;
        const int n = static_cast<int>(items.size());
        // The first and last entries cannot lie between two others and are skipped. With n signed,
        // an empty menu ends the loop at once.
        for (int i = 1; i + 1 < n; ++i) {
            if (!items[i].IsSeparator()) continue;
            bool before = false, after = false;
            // Looks at the whole side, not just the nearest entry: N1 has the hidden
            // printer-settings item right after it, yet a visible DrukujMenuItem further on is
            // enough.
            for (int j = 0; j < i; ++j) before = before || (items[j].Visible && !items[j].IsSeparator());
            for (int j = i + 1; j < n; ++j) after = after || (items[j].Visible && !items[j].IsSeparator());
            if (before && after) {
                items[i].Visible = true;
                items[i].Enabled = true;
            }
        }
    }
}

void ShowRecentItems(TMainMenuModel& m, const TRecentFilesMenu& shown) {
    auto copy = [](TMenuEntry& e, const TMenuItemState& s) {
        e.Caption = s.Caption;
        e.Hint = s.Hint;
        e.Visible = s.Visible;
        e.Enabled = s.Enabled;
    };
    // Only the flags are copied here; the "-" caption from Design stays.
    TMenuEntry& separator = m.Item("PlikListaMenuItem");
    separator.Visible = shown.Separator.Visible;
    separator.Enabled = shown.Separator.Enabled;
    for (int i = 0; i < kRecentFileCount; ++i) copy(m.Item(RecentFileItemName(i)), shown.Items[i]);
}

}  // namespace

// Showing a page can also move a check: the positioning and straightness branches replace an
// acceptance or target choice their method does not offer.
void UpdateMenus(TMainMenuModel& m, const TMenuInputs& in, const TRecentFiles& recent,
                 const std::function<void()>& processMessages) {
    TMenuSetter s{m};
    const bool r = in.Running, d = in.HasData;
    switch (in.Page) {
        case pgPositioning:
        case pgPositioningReport:
        case pgPositioningTable: PositioningMenus(m, s, in); break;
        case pgVelocity:
            PlainFileMenu(s, r, d);
            MachineDataAndConfiguration(s, r);
            s.Show("WidokMenuItem");
            for (const char* n : {"TabelaWartosciMenuItem", "PredkoscSredniaMenuItem", "PozycjaKursorMenuItem"})
                s.Show(n);
            HelpMenu(s, r);
            break;
        case pgStraightness:
        case pgStraightness3D:
        case pgStraightnessTable:
            PlainFileMenu(s, r, d);
            MachineDataAndConfiguration(s, r);
            s.ShowIf("TabelaPomiarowMenuItem", !r && d);
            s.ShowIf("DlugoscPodstawkaMenuItem", !r && in.StraightnessMethod != 3);
            s.Show("PomiarMenuItem");
            s.ShowIf("AutomatyczneZaliczenieMenuItem", !r && in.StraightnessMethod == 2);
            s.ShowIf("CzasoweZaliczenieMenuItem", !r);
            s.ShowIf("ReczneZaliczenieMenuItem", !r);
            // Automatic acceptance is for method 2 alone, so under another method the check moves
            // to the timed item. Positioning does the reverse: an automatic choice turned into
            // timed here becomes automatic again there.
            if (in.StraightnessMethod != 2 && m.Item("AutomatyczneZaliczenieMenuItem").Checked)
                m.Check("CzasoweZaliczenieMenuItem");
            s.Show("WidokMenuItem");
            s.Show("TabelaOdchylekMenuItem");
            s.Show("PozycjaKursorMenuItem");
            HelpMenu(s, r);
            break;
        case pgFlatness:
            PlainFileMenu(s, r, d);
            MachineDataAndConfiguration(s, r);
            if (in.FlatnessPageMode == 2) s.ShowIf("ProstopadloscMenuItem", !r);
            // The hub has no measurement or view commands: those a line's
            // page showed go when Back leads here.
            s.Hide("PomiarMenuItem");
            s.Hide("WidokMenuItem");
            // These two sit in the Edit menu, which stays visible for the machine data, so they
            // are hidden one by one. Hiding the Measurement and View menus above needs no such
            // step for their items.
            for (const char* n : {"TabelaPomiarowMenuItem", "DlugoscPodstawkaMenuItem"}) s.Hide(n);
            HelpMenu(s, r);
            break;
        case pgFFT:
        case pgDynamic:
            PlainFileMenu(s, r, d);
            MachineDataAndConfiguration(s, r);
            s.Show("WidokMenuItem");
            if (in.Page == pgFFT && !in.CircularityMode) s.ShowIf("WykresCzasowyMenuItem", !r);
            s.Show("PozycjaKursorMenuItem");
            HelpMenu(s, r);
            break;
        case pgMPS:
            // Spelled out instead of calling PlainFileMenu, which would enable export whenever
            // there is data.
            s.Show("PlikMenuItem");
            s.ShowIf("OtworzMenuItem", !r);
            for (const char* n : {"ZapiszMenuItem", "ZapiszJakoMenuItem", "DrukujMenuItem", "PodgladWydrukuMenuItem"})
                s.ShowIf(n, !r && d);
            // The set has no text export: greyed, whatever the page before offered.
            s.ShowIf("EksportMenuItem", false);
            s.Show("KoniecMenuItem");
            MachineDataAndConfiguration(s, r);
            HelpMenu(s, r);
            break;
        default:
            // The intro, menu, readout, service and empty pages offer no menu.
            if (processMessages) processMessages();
            // This is also what clears entries the other branches do not name: the next page
            // starts from an all-hidden menu. Separators are hidden too and stay so, since
            // ShowSeparators then finds no visible item on either side.
            m.ForEach([](TMenuEntry& e) {
                e.Visible = false;
                e.Enabled = false;
            });
            break;
    }
    // Must follow the switch, whose visibility it reads. Running before the recent items are
    // refreshed does no harm to N3: on the pages with a File menu, OtworzMenuItem before it and
    // KoniecMenuItem after it are both visible.
    ShowSeparators(m);
    if (const auto list = RecentListOfPage(in)) ShowRecentItems(m, recent.ShowRecentFiles(*list));
}

}  // namespace qmx
