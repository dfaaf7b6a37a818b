// The main window's menu bar as the operator meets it: the check marks come
// from the settings file at start and go back into it at close (read back
// by Python's configparser), and in each shipped language every menu title
// of the bar, and every item within a menu, has its own accelerator.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/main_form.h"
#include "app/qmx_application.h"
#include "modes/pages/positioning/positioning_page_form.h"
#include "modes/pages/positioning/target_points_form.h"
#include "platform/controls/buttons.h"
#include "platform/controls/forms.h"
#include "platform/controls/qt_dispatcher.h"
#include "platform/controls/menus.h"
#include "shell_fixture.h"
#include "test_util/run_command.h"

namespace qmx {
namespace {

class MenuChecksTest : public test::QuietShellTest {
protected:
    MenuChecksTest() : QuietShellTest("qmx_menu_checks_") {}

    TMainForm& Built(const std::string& settings) {
        std::ofstream(folder_->SettingsFile()) << settings;
        return StartWindow();
    }

    // The values of the keys in section "Options" of the settings file, as
    // configparser reads them ("?" for a missing key).
    std::map<std::string, std::string> Stored(const std::vector<std::string>& keys) {
        std::string cmd = std::string(QMX_PYTHON) +
            " -c 'import configparser, sys\n"
            "p = configparser.RawConfigParser(strict=False, interpolation=None)\n"
            "p.read(sys.argv[1], encoding=\"utf-8\")\n"
            "for k in sys.argv[2:]: print(p.get(\"Options\", k, fallback=\"?\"))' '" +
            folder_->SettingsFile() + "'";
        for (const std::string& k : keys) cmd += " " + k;
        const test::TCommandResult r = test::RunCommand(cmd);
        EXPECT_EQ(r.ExitCode, 0) << r.Out;
        std::map<std::string, std::string> out;
        size_t at = 0;
        for (const std::string& k : keys) {
            const size_t end = r.Out.find('\n', at);
            if (end == std::string::npos) break;
            out[k] = r.Out.substr(at, end - at);
            at = end + 1;
        }
        return out;
    }
};

// Each item with its key; the file's value: checked "1", unchecked "0".
struct TCheckKey {
    const char* Item;
    const char* Key;
};
const TCheckKey kChecks[] = {
    {"StopCyklMenuItem", "Stop_Every_Cycle"},
    {"KorekcjaWartosciMenuItem", "Target_Position_Correction"},
    {"AutomatycznaZmianaZnakuMenuItem", "Auto_Sign"},
    {"KasujNajazdMenuItem", "Delete_Foray"},
    {"PunktyAutomatycznieMenuItem", "Target_Points_Automatic"},
    {"PokazPiktogramMenuItem", "Show_Pictogram"},
    {"TabelaOdchylekMenuItem", "Show_Error_Table"},
    {"TabelaWartosciMenuItem", "Show_Value_Table"},
    {"WszystkieCykleMenuItem", "Show_All_Cycles"},
    {"PredkoscSredniaMenuItem", "Show_Averange_Speed"},
    {"WykresCzasowyMenuItem", "Show_Time_Plot"},
    {"PozycjaKursorMenuItem", "Show_Cursor_Position"},
};
const char* const kAcceptance[] = {"AutomatyczneZaliczenieMenuItem", "CzasoweZaliczenieMenuItem",
                                   "ReczneZaliczenieMenuItem"};

// Start from a settings file, check what the menu shows, let the operator
// choose items, close, and read the file.
TEST_F(MenuChecksTest, CheckMarksComeFromTheSettingsAndGoBackAtClose) {
    const struct {
        const char* what;
        const char* file;
        std::map<std::string, bool> shown;  // by item; "1" in the file
        int capture;
    } cases[] = {
        {"a file with every key",
         "[Options]\nStop_Every_Cycle=1\nTarget_Position_Correction=1\nAuto_Sign=0\nDelete_Foray=1\n"
         "Point_Capture=1\nTarget_Points_Automatic=0\nShow_Pictogram=1\nShow_Error_Table=0\nShow_Value_Table=0\n"
         "Show_All_Cycles=0\nShow_Averange_Speed=0\nShow_Time_Plot=0\nShow_Cursor_Position=0\n",
         {{"StopCyklMenuItem", true},
          {"KorekcjaWartosciMenuItem", true},
          {"AutomatycznaZmianaZnakuMenuItem", false},
          {"KasujNajazdMenuItem", true},
          {"PunktyAutomatycznieMenuItem", false},
          {"PokazPiktogramMenuItem", true},
          {"TabelaOdchylekMenuItem", false},
          {"TabelaWartosciMenuItem", false},
          {"WszystkieCykleMenuItem", false},
          {"PredkoscSredniaMenuItem", false},
          {"WykresCzasowyMenuItem", false},
          {"PozycjaKursorMenuItem", false}},
         1},
        {"no file: the defaults",
         "",
         {{"StopCyklMenuItem", false},
          {"KorekcjaWartosciMenuItem", false},
          {"AutomatycznaZmianaZnakuMenuItem", true},
          {"KasujNajazdMenuItem", false},
          {"PunktyAutomatycznieMenuItem", true},
          {"PokazPiktogramMenuItem", false},
          {"TabelaOdchylekMenuItem", true},
          {"TabelaWartosciMenuItem", true},
          {"WszystkieCykleMenuItem", true},
          {"PredkoscSredniaMenuItem", true},
          {"WykresCzasowyMenuItem", true},
          {"PozycjaKursorMenuItem", true}},
         0},
    };
    // What the operator toggles.
    const char* const toggled[] = {"StopCyklMenuItem", "AutomatycznaZmianaZnakuMenuItem", "TabelaOdchylekMenuItem",
                                   "PozycjaKursorMenuItem"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        shell_.reset();
        std::filesystem::remove(folder_->SettingsFile());
        TMainForm& f = Built(c.file);
        // Page 3, made on its first visit, is there before its dialog is awaited.
        ASSERT_TRUE(f.PageMadeOnDemand(pgPositioning));
        for (const auto& [item, checked] : c.shown) EXPECT_EQ(f.MenuItem(item)->GetChecked(), checked) << item;
        EXPECT_EQ(f.MenuItem("PunktyListaMenuItem")->GetChecked(), !c.shown.at("PunktyAutomatycznieMenuItem"));
        for (int i = 0; i < 3; ++i) EXPECT_EQ(f.MenuItem(kAcceptance[i])->GetChecked(), i == c.capture) << i;

        for (const char* item : toggled) f.MenuItem(item)->Click();
        f.MenuItem("ReczneZaliczenieMenuItem")->Click();
        if (c.shown.at("PunktyAutomatycznieMenuItem")) {
            // "Punkty z listy" opens the target points dialog: cancelled here.
            std::function<void(int)> cancelWhenShown = [&](int tries) {
                shell_->App().Dispatcher().Post([&, tries] {
                    TScreen& screen = shell_->App().Screen();
                    for (int i = 0; i < screen.FormCount(); ++i)
                        if (auto* d = dynamic_cast<TPunktyForm*>(screen.Forms(i)); d && d->Modal() && d->GetVisible()) {
                            d->AnulujButton->UserClick();
                            return;
                        }
                    if (tries > 0) cancelWhenShown(tries - 1);
                });
            };
            cancelWhenShown(2000);
            f.MenuItem("PunktyListaMenuItem")->Click();
        } else {
            f.MenuItem("PunktyAutomatycznieMenuItem")->Click();
        }
        f.Close();

        std::vector<std::string> keys{"Point_Capture"};
        for (const TCheckKey& k : kChecks) keys.push_back(k.Key);
        const std::map<std::string, std::string> stored = Stored(keys);
        EXPECT_EQ(stored.at("Point_Capture"), "2");
        for (const TCheckKey& k : kChecks) {
            bool expected = c.shown.at(k.Item);
            for (const char* t : toggled) expected ^= std::string(t) == k.Item;
            if (std::string(k.Item) == "PunktyAutomatycznieMenuItem") expected = !expected;
            EXPECT_EQ(stored.at(k.Key), expected ? "1" : "0") << k.Key;
        }
    }
}

// The chart pop-ups' X-axis items: the key checks the distance (time) item,
// else the point number; the page's own handler runs, so its chart follows;
// either choice writes the key at once, and the file holds it after close.
TEST_F(MenuChecksTest, ChartAxisItemsComeFromTheirKeysAndWriteThemWhenChosen) {
    struct TAxisKey {
        const char* Key;
        const char* Item;  // checked by "1"
        const char* Other;  // checked by "0"
    };
    const TAxisKey keys[] = {
        {"Show_Positioning_Distance", "PozycjonowanieDystansMenuItem", "PozycjonowanieNumerPunktuMenuItem"},
        {"Show_Positioning_Raport_Distance", "PozycjonowanieRaportDystansMenuItem",
         "PozycjonowanieRaportNumerPunktuMenuItem"},
        {"Show_Velocity_Time", "PredkoscCzasMenuItem", "PredkoscNumerPunktuMenuItem"},
        {"Show_Straigtness_Vertical_Distance", "ProstoliniowoscPionowyDystansMenuItem",
         "ProstoliniowoscPionowyNumerPunktuMenuItem"},
        {"Show_Straigtness_Horizontal_Distance", "ProstoliniowoscPoziomyDystansMenuItem",
         "ProstoliniowoscPoziomyNumerPunktuMenuItem"},
        {"Show_FFT_Time", "FFTCzasMenuItem", "FFTCzasNumerPunktuMenuItem"},
    };
    // Every key set, then none (the defaults: the point numbers).
    for (const bool set : {true, false}) {
        SCOPED_TRACE(set ? "keys set" : "no keys");
        shell_.reset();
        std::filesystem::remove(folder_->SettingsFile());
        std::string file = "[Options]\n";
        if (set)
            for (const TAxisKey& k : keys) file += std::string(k.Key) + "=1\n";
        TMainForm& f = Built(file);
        for (const TAxisKey& k : keys) {
            SCOPED_TRACE(k.Key);
            TMenuItem* item = f.MenuItem(k.Item);
            TMenuItem* other = f.MenuItem(k.Other);
            ASSERT_NE(item, nullptr);
            ASSERT_NE(other, nullptr);
            EXPECT_EQ(item->GetChecked(), set);
            EXPECT_EQ(other->GetChecked(), !set);
            // The operator chooses the other way: the key follows at once.
            (set ? other : item)->Click();
            EXPECT_EQ(item->GetChecked(), !set);
        }
        // The pages took the choice too.
        EXPECT_EQ(f.PositioningWindow()->Page().Live.Options.PointNumberAxis, set);
        f.Close();
        std::vector<std::string> names;
        for (const TAxisKey& k : keys) names.push_back(k.Key);
        const std::map<std::string, std::string> stored = Stored(names);
        for (const TAxisKey& k : keys) EXPECT_EQ(stored.at(k.Key), set ? "0" : "1") << k.Key;
    }
}

// The letter after a single "&" (lower case), none for a caption without.
std::string Accelerator(const std::string& caption) {
    for (size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != '&') continue;
        if (caption[i + 1] == '&') {
            ++i;
            continue;
        }
        // A multi-byte letter is compared by its bytes.
        size_t n = 1;
        while (i + 1 + n < caption.size() && (static_cast<unsigned char>(caption[i + 1 + n]) & 0xC0) == 0x80) ++n;
        std::string letter = caption.substr(i + 1, n);
        if (n == 1) letter[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(letter[0])));
        return letter;
    }
    return {};
}

// In each shipped language the window's menu titles and, within each menu,
// its items have accelerators of their own (Alt+letter reaches one menu).
// The captions are the real menu's after the language file was applied, so
// the test follows whatever the files say.
TEST_F(MenuChecksTest, AcceleratorsAreUniqueInEachLanguage) {
    for (const char* id : {"en", "pl"}) {
        SCOPED_TRACE(id);
        shell_.reset();
        TMainForm& f = Built(std::string("[Options]\nLanguage=") + id + "\n");
        const TMenuItem& bar = f.MainMenu->Items();
        std::map<std::string, std::string> titles;
        for (int i = 0; i < bar.Count(); ++i) {
            const TMenuItem& menu = *bar.Items(i);
            const std::string title = menu.GetCaption();
            const std::string key = Accelerator(title);
            EXPECT_FALSE(key.empty()) << title << " has no accelerator";
            if (!key.empty()) {
                EXPECT_TRUE(titles.emplace(key, title).second)
                    << "Alt+" << key << ": " << titles[key] << " and " << title;
            }
            std::map<std::string, std::string> items;
            for (int j = 0; j < menu.Count(); ++j) {
                const std::string caption = menu.Items(j)->GetCaption();
                const std::string itemKey = Accelerator(caption);
                if (itemKey.empty()) continue;
                EXPECT_TRUE(items.emplace(itemKey, caption).second)
                    << title << ": " << itemKey << " is " << items[itemKey] << " and " << caption;
            }
        }
        EXPECT_EQ(bar.Count(), 5);
    }
}

}  // namespace
}  // namespace qmx
