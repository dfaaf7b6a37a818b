// Every window the program builds, in English: no caption, hint, list item,
// header section, column title or series title is still the Polish text the
// window was designed with. Each window is made twice offscreen, once where
// no language file can be found (its design texts stay) and once with the
// shipped files and the English language; the texts are compared control by
// control. The main window's measuring-page stand-ins and the service page
// are part of it, so the pages that replace them inherit the rule.
//
// A failure names the window's section and the key to add, with the design
// text: "[MainForm] EdycjaMenuItem.caption=&Edycja".
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/main_form.h"
#include "app/qmx_application.h"
#include "app/simulator_form.h"
#include "app/splash_screen.h"
#include "charts/editor/chart_editor.h"
#include "charts/engine/chart.h"
#include "config/forms/configuration_dialog.h"
#include "config/forms/machine_dialogs.h"
#include "config/machine_tables.h"
#include "config/recording_configuration_target.h"
#include "core/controls/header_listbox.h"
#include "core/controls/lock_dialogs.h"
#include "core/controls/progress_window.h"
#include "core/language.h"
#include "exports/forms/compensation_form.h"
#include "exports/forms/route_dialog.h"
#include "exports/recording_compensation_report.h"
#include "exports/recording_route_report.h"
#include "platform/components/strings.h"
#include "platform/controls/buttons.h"
#include "platform/controls/controls.h"
#include "platform/controls/dbctrls.h"
#include "platform/controls/extctrls.h"
#include "platform/controls/forms.h"
#include "platform/controls/header_control.h"
#include "platform/controls/notebook.h"
#include "platform/controls/qt_dispatcher.h"
#include "platform/controls/test_input.h"
#include "platform/devices/ftdevice.h"
#include "platform/rtl/dispatcher.h"
#include "platform/rtl/threads.h"
#include "platform/rtl/typinfo.h"
#include "shell_fixture.h"
#include "test_util/gui_test_env.h"
#include "test_util/when_modal.h"

namespace qmx {
namespace {

namespace fs = std::filesystem;

// Words written alike in both languages: names, units and the few English
// words the design itself shows in both (the version line, the service
// page's table commands). Words in capitals and single letters are
// abbreviations and symbols ("USB", "ISO", "ON", "X") and need no entry.
const std::set<std::string> kSameInBothLanguages = {
    "Bluetooth", "WiFi", "Dec", "Hex", "Offset", "delta", "Lambda", "Laser", "Meteo", "Terminal", "Sniffer", "Pitch",
    "Yaw", "Menu", "Start", "Stop", "Reset", "Read", "Write", "Table", "Calibrate", "Copyright", "software", "ver",
    "Ver", "Format", "System", "Operator", "Program", "Mar", "RPmax", "Pa", "Ps", "Absolute", "Incremental", "Fanuc",
    "Heidenhain", "mm", "um", "\u00B5m", "nm", "inch", "mils", "min", "MHz", "https", "www", "corvanel", "com", "Excel",
    "Calc", "Al", "Cu",
    // The report page's standard lists and the limit column of its results.
    "Corvanel", "Max",
    // Rate units and the optics' name.
    "Hz", "kHz", "Wollaston"};

// The configuration dialog's units and names.
const std::set<std::string> kSameInBothLanguagesConfiguration = {"\u03BCm", "\u03BCrad", "arcsec",    "hPa",
                                                                 "mmHg",    "inHg",      "Wollaston", "Standard"};

// One shown text of a window: "Component.property" or
// "Component.property.index", as the window's section of a language file
// names it; unnamed controls by their parent and place.
using TShownTexts = std::map<std::string, std::string>;

// The next code point of UTF-8 text (a broken sequence counts as one byte).
char32_t NextCodePoint(const std::string& text, size_t& at) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    const int length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    if (length == 1 || at + length > text.size()) return byte(at++);
    char32_t cp = lead & (0x3F >> (length - 1));
    for (int k = 1; k < length; ++k) cp = (cp << 6) | (byte(at + k) & 0x3F);
    at += length;
    return cp;
}

// Latin and Greek letters (arrows, ticks and other signs are no words).
bool IsLetter(char32_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == 0xB5 ||
        (c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7) || (c >= 0x370 && c <= 0x3FF);
}

bool IsSymbol(const std::u32string& word) {
    if (word.size() == 1) return true;
    for (char32_t c : word)
        if (c >= 'a' && c <= 'z') return false;
    return word.front() < 0x80;
}

std::string Utf8(const std::u32string& word) {
    std::string out;
    for (char32_t c : word) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// True when the text holds a word that is not the same in both languages.
bool NeedsTranslation(const std::string& text) {
    std::u32string word;
    auto ends = [&] {
        const bool foreign = !word.empty() && !IsSymbol(word) && !kSameInBothLanguages.count(Utf8(word)) &&
            !kSameInBothLanguagesConfiguration.count(Utf8(word));
        word.clear();
        return foreign;
    };
    for (size_t at = 0; at < text.size();) {
        const char32_t c = NextCodePoint(text, at);
        if (IsLetter(c)) word += c;
        else if (ends()) return true;
    }
    return ends();
}

class TTextCollector {
public:
    // Texts holding `skip` (a folder of the test) are file names, no language texts.
    explicit TTextCollector(TComponent& form, std::string skip = {}) : form_(form), skip_(std::move(skip)) {}

    TShownTexts Collect() {
        Visit(form_, form_.GetName());
        return texts_;
    }

    // Only the components this holds for (the window's own always).
    std::function<bool(TComponent&)> Shown;

private:
    static std::string StrProp(const TObject& obj, std::string_view name) {
        const TPropInfo* info = GetPropInfo(obj, name);
        if (info == nullptr || !PropIsType(obj, name, TTypeKind::tkString)) return {};
        return GetStrProp(obj, name);
    }
    void Add(const std::string& key, const std::string& text) {
        if (!text.empty() && (skip_.empty() || text.find(skip_) == std::string::npos)) texts_[key] = text;
    }

    // The window, the components it owns and the controls on it that it
    // owns; the parts a control makes of itself (a navigator's buttons, a
    // radio group's buttons) show the texts of their control.
    void Visit(TComponent& c, const std::string& name) {
        if (!seen_.insert(&c).second) return;
        if (Shown && &c != &form_ && !Shown(c)) return;
        // The recent-file items hold placeholders until a file name replaces them.
        const bool fileSlot = name.rfind("Plik", 0) == 0 && name.find("MainMenu") != std::string::npos;
        if (!fileSlot) Texts(c, name);
        if (&c == &form_) {
            for (int i = 0; i < c.ComponentCount(); ++i) {
                TComponent* child = c.Components(i);
                Visit(*child, child->GetName().empty() ? name + "/#" + std::to_string(i) : child->GetName());
            }
        }
        if (auto* w = dynamic_cast<TWinControl*>(&c)) {
            for (int i = 0; i < w->ControlCount(); ++i) {
                TControl* child = w->Controls(i);
                if (child->Owner() != &form_) continue;
                Visit(*child,
                      child->GetName().empty() ? name + "/" + child->ClassName() + "#" + std::to_string(i)
                                               : child->GetName());
            }
        }
    }

    void Texts(TComponent& c, const std::string& name) {
        // A notebook page's name is never shown.
        if (c.InheritsFrom("TPage")) return;
        // What an edit or a list shows is data; its entries are checked below.
        if (!c.InheritsFrom("TCustomEdit") && !c.InheritsFrom("TComboBox"))
            Add(name + ".caption", StrProp(c, "Caption"));
        Add(name + ".hint", StrProp(c, "Hint"));
        if (c.InheritsFrom("TChartSeries")) Add(name + ".title", StrProp(c, "Title"));
        if (GetPropInfo(c, "Items") != nullptr && PropIsType(c, "Items", TTypeKind::tkClass)) {
            if (auto* items = dynamic_cast<TStrings*>(GetObjectProp(c, "Items"))) {
                for (int i = 0; i < items->Count(); ++i) Add(name + ".items." + std::to_string(i), items->Get(i));
            }
        }
        if (auto* header = dynamic_cast<THeaderListbox*>(&c)) {
            const THeaderSections& sections = *header->GetSections();
            for (int i = 0; i < sections.Count(); ++i)
                Add(name + ".items." + std::to_string(i), sections.Items(i)->GetText());
        }
        if (auto* grid = dynamic_cast<TDBGrid*>(&c)) {
            for (int i = 0; i < grid->Columns().Count(); ++i)
                Add(name + ".columns." + std::to_string(i), grid->Columns().Items(i)->GetTitle()->GetCaption());
        }
    }

    TComponent& form_;
    std::string skip_;
    std::set<const TComponent*> seen_;
    TShownTexts texts_;
};

// A window as designed and as translated, checked key by key.
struct TWindowTexts {
    std::string Section;
    TShownTexts Design;
    TShownTexts English;
};

void ExpectTranslated(const TWindowTexts& w) {
    std::string untranslated;
    int count = 0;
    for (const auto& [key, design] : w.Design) {
        if (!NeedsTranslation(design)) continue;
        const auto it = w.English.find(key);
        if (it != w.English.end() && it->second == design) {
            untranslated += "\n  " + key + "=" + design;
            ++count;
        }
    }
    EXPECT_EQ(count, 0) << "[" << w.Section << "] " << count << " texts still as designed:" << untranslated;
}

struct TGuiFirst {
    TGuiFirst() { test::EnsureGuiSession(); }
};

// Every window made by `make` with a language folder holding no files, and
// then with the shipped files, in English.
class WindowTextsTest : public ::testing::Test, private TGuiFirst {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() /
            ("qmx_window_texts_" + std::to_string(::getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_ / "none");
        fs::create_directories(root_ / "tables");
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    // make(language) returns the window it built with that language.
    TWindowTexts Both(const std::string& section, const std::function<std::unique_ptr<TForm>(TLanguage&)>& make) {
        TWindowTexts w;
        w.Section = section;
        for (bool english : {false, true}) {
            TLanguage language(english ? std::string(QMX_SOURCE_DIR) + "/data/Languages/" : (root_ / "none").string());
            language.ShowError = [](const std::string&, const std::string&) {};
            language.LanguageId = "en";
            std::unique_ptr<TForm> form = make(language);
            EXPECT_EQ(form->GetName(), section);
            (english ? w.English : w.Design) = TTextCollector(*form).Collect();
        }
        return w;
    }

    fs::path root_;
    TScriptedDialogs dialogs_;
    TApplication app_{&dialogs_};
    TMainFields fields_;
    THeldRunFacts heldRun_;
    double baseLength_ = 100;
};

// The main window and the splash screen through the shell, as the program
// starts them, once without and once with the language files.
TEST_F(WindowTextsTest, MainWindowAndSplashScreen) {
    TWindowTexts main{"MainForm", {}, {}}, splash{"SplashScreen", {}, {}};
    for (bool english : {false, true}) {
        test::TShellFolder folder("qmx_window_texts_shell_");
        if (!english) fs::remove_all(folder.Program / "Languages");
        TScriptedDialogs dialogs;
        TManualTimerSource timers;
        TFakeClock clock{1000, 45658.5};
        TQmxOptions o = folder.Options(dialogs, timers, clock, [] { return std::vector<std::string>{}; });
        o.Link.StopAcquisition = [] { return true; };
        o.Link.Disconnect = [] {};
        o.Sleep = [](int) {};
        auto shell = std::make_unique<TQmxApplication>(std::move(o));
        shell->Language().ShowError = [](const std::string&, const std::string&) {};
        shell->ShowSplash();
        shell->CreateMainForm();
        ASSERT_NE(shell->MainForm(), nullptr);
        ASSERT_NE(shell->Splash(), nullptr);
        // The readout page is made on its first visit.
        ASSERT_TRUE(shell->MainForm()->PageMadeOnDemand(pgReadout));
        // The service page, made on its first visit, is made to be checked.
        ASSERT_TRUE(shell->MainForm()->PageMadeOnDemand(pgService));
        (english ? main.English : main.Design) = TTextCollector(*shell->MainForm(), folder.Root.string()).Collect();
        (english ? splash.English : splash.Design) = TTextCollector(*shell->Splash()).Collect();
    }
    // The menus, the mode buttons and the service page are there to be checked.
    for (const char* key : {"EdycjaMenuItem.caption", "RotaryBitBtn.caption", "SerwisPolaczenieTabSheet.caption",
                            "LiniowePomiarXYCheckBox.caption"})
        EXPECT_TRUE(main.Design.count(key)) << key;
    ExpectTranslated(main);
    ExpectTranslated(splash);
}

TEST_F(WindowTextsTest, LockAboutAndProgressWindows) {
    ExpectTranslated(Both("HasloForm", [](TLanguage& language) {
        auto form = std::make_unique<THasloForm>(nullptr, language, std::string());
        // The password dialog translates itself when it is shown.
        form->Show();
        form->Hide();
        return form;
    }));
    ExpectTranslated(Both("AboutForm", [](TLanguage& language) {
        auto form = std::make_unique<TAboutForm>(nullptr, language, nullptr, nullptr);
        form->DoCreate();
        return form;
    }));
    ExpectTranslated(Both("KomunikatForm", [](TLanguage&) { return std::make_unique<TKomunikatForm>(nullptr); }));
}

TEST_F(WindowTextsTest, MachineDataDialogs) {
    TDaneMaszynaDataModule tables((root_ / "tables" / "m.sqlite3").string(), (root_ / "tables").string());
    ASSERT_TRUE(tables.Open()) << tables.LastError();
    auto context = [&](TLanguage& language) {
        return TMachineDialogContext{app_, language, dialogs_, fields_, heldRun_, baseLength_, [] { return TUnitSettings{}; },
                                     &tables};
    };
    std::vector<std::unique_ptr<TMachineDialogContext>> contexts;
    auto make = [&]<class F>(F*) {
        return [&](TLanguage& language) -> std::unique_ptr<TForm> {
            contexts.push_back(std::make_unique<TMachineDialogContext>(context(language)));
            auto form = std::make_unique<F>(&app_, *contexts.back());
            form->DoCreate();
            return form;
        };
    };
    ExpectTranslated(Both("DaneMaszynaForm", make(static_cast<TDaneMaszynaForm*>(nullptr))));
    ExpectTranslated(Both("DaneMaszynaBladForm", make(static_cast<TDaneMaszynaBladForm*>(nullptr))));
    ExpectTranslated(Both("DlugoscPodstawkaForm", make(static_cast<TDlugoscPodstawkaForm*>(nullptr))));
}

TEST_F(WindowTextsTest, RouteAndFirmwareDialogs) {
    TRecordingRouteReport report;
    std::vector<std::unique_ptr<TRouteDialogContext>> contexts;
    ExpectTranslated(Both("GcodesForm", [&](TLanguage& language) -> std::unique_ptr<TForm> {
        contexts.push_back(std::make_unique<TRouteDialogContext>(
            TRouteDialogContext{app_, language, dialogs_, fields_, report, [this] { return root_.string(); }}));
        auto form = std::make_unique<TGcodesForm>(&app_, *contexts.back());
        form->DoCreate();
        return form;
    }));

    TTestDispatcher dispatcher;
    TSteadyClock clock;
    TFtDriver driver;
    driver.SetSysfsRoot(root_.string());
    driver.SetUseLibFtdi(false);
    TRecordingConfigurationTarget target;
    std::vector<std::unique_ptr<TConfigurationDialogContext>> configContexts;
    ExpectTranslated(Both("KonfiguracjaForm", [&](TLanguage& language) -> std::unique_ptr<TForm> {
        configContexts.push_back(std::make_unique<TConfigurationDialogContext>(
            TConfigurationDialogContext{app_, language, dialogs_, target, fields_}));
        TConfigurationDialogContext& c = *configContexts.back();
        c.TakeCopy = [&target] { return TakeConfiguration(target.InForce, "en", {}, false, true); };
        c.Firmware.Dispatcher = &dispatcher;
        c.Firmware.Clock = &clock;
        c.Firmware.Driver = &driver;
        c.Firmware.Dialogs = &dialogs_;
        c.Firmware.Language = &language;
        auto form = std::make_unique<TKonfiguracjaForm>(&app_, c);
        form->DoCreate();
        return form;
    }));
}

// The compensation dialog on a run of five mean points.
TEST_F(WindowTextsTest, CompensationDialog) {
    class TSource : public ICompensationSource {
    public:
        TSource() {
            TPunkt& first = cycles_.Add().Punkt;
            for (int i = 0; i < 5; ++i) {
                mean_.Add().Dystans = 100.0 * i;
                first.Add().Dystans = 100.0 * i;
            }
        }
        const TPunkt& MeanPoints() const override { return mean_; }
        const TCykl& CurrentCycles() const override { return cycles_; }
        bool BackwardMeasured() const override { return true; }
        const TNaglowekPliku& CurrentHeader() const override { return header_; }
        bool RotaryAxis() const override { return false; }
        double ExpansionCoefficient() const override { return 11.7e-6; }
        const TUnitSettings& Units() const override { return units_; }
        std::string OpenedFileName() const override { return "run.pos"; }
        TDateTime Now() const override { return EncodeDate(2026, 1, 2); }
        const TFormatSettings& DateFormat() const override { return dates_; }

    private:
        TPunkt mean_;
        TCykl cycles_;
        TNaglowekPliku header_;
        TUnitSettings units_;
        TFormatSettings dates_;
    } source;
    TCompensationState state;
    TRecordingCompensationReport report;
    std::vector<std::unique_ptr<TCompensationFormContext>> contexts;
    ExpectTranslated(Both("TabelaKompensacjiForm", [&](TLanguage& language) -> std::unique_ptr<TForm> {
        contexts.push_back(std::make_unique<TCompensationFormContext>(
            TCompensationFormContext{language, dialogs_, source, state, report, root_.string(), [] {}}));
        return std::make_unique<TTabelaKompensacjiForm>(nullptr, *contexts.back());
    }));
}

// ---- a language switched without a restart ---------------------------------------------

// The words of the two language files' texts; a word of one language is one
// the other file's texts lack (a Polish letter makes any word Polish).
class TLanguageWords {
public:
    TLanguageWords() {
        Read("Qmx50_3D_Polski.lng", polish_);
        Read("Qmx50_3D_English.lng", english_);
    }

    // The words of text that belong to the language other than the shown one.
    std::vector<std::string> Foreign(const std::string& text, bool englishShown) const {
        std::vector<std::string> found;
        for (const std::u32string& word : Words(text)) {
            const std::string w = Utf8(word);
            if (IsSymbol(word) || kSameInBothLanguages.count(w) || kSameInBothLanguagesConfiguration.count(w)) continue;
            const bool polishLetter = word.find_first_of(U"ąćęłńóśźżĄĆĘŁŃÓŚŹŻ") != std::u32string::npos;
            const bool polish = polishLetter || (polish_.count(w) && !english_.count(w));
            const bool english = !polishLetter && english_.count(w) && !polish_.count(w);
            if (englishShown ? polish : english) found.push_back(w);
        }
        return found;
    }

private:
    static std::vector<std::u32string> Words(const std::string& text) {
        std::vector<std::u32string> words(1);
        for (size_t at = 0; at < text.size();) {
            const char32_t c = NextCodePoint(text, at);
            if (IsLetter(c)) words.back() += c;
            else if (!words.back().empty()) words.emplace_back();
        }
        if (words.back().empty()) words.pop_back();
        return words;
    }
    static void Read(const char* file, std::set<std::string>& words) {
        std::ifstream in(std::string(QMX_SOURCE_DIR) + "/data/Languages/" + file);
        for (std::string line; std::getline(in, line);) {
            if (line.empty() || line[0] == '[' || line[0] == ';') continue;
            const size_t eq = line.find('=');
            if (eq == std::string::npos) continue;
            for (const std::u32string& w : Words(line.substr(eq + 1))) words.insert(Utf8(w));
        }
    }

    std::set<std::string> polish_, english_;
};

// What the program shows in one language, walked over every window: the
// main window on the menu page and on each mode page entered by its button
// (every page's controls, shown or not, and the window's caption), the
// configuration dialog and the chart editor on the positioning chart.
class LanguageSwitchTest : public test::QuietShellTest {
protected:
    LanguageSwitchTest() : QuietShellTest("qmx_language_switch_") {}

    void StartIn(const std::string& id) {
        std::filesystem::create_directories(folder_->Program);
        std::ofstream(folder_->SettingsFile()) << "[Options]\nLanguage=" << id << "\nType_Connection=0\n";
        StartWindow();
        shell_->Language().ShowError = [](const std::string&, const std::string&) {};
        // The head's start-up has ended: its status stands on the intro page
        // and in the configuration dialog's connection field.
        shell_->Link().Startup.Display.ShowStatus({"InfoSysOk", {}, {}});
    }
    TMainForm& Window() { return *shell_->MainForm(); }

    // The configuration dialog opened from the menu page; `fn` acts in it.
    void InConfiguration(const std::function<void(TKonfiguracjaForm&)>& fn) {
        Window().SetProgramMode(pgMenu);
        test::WhenModal<TKonfiguracjaForm>(shell_->App(), [fn](TKonfiguracjaForm& d) {
            fn(d);
            if (d.Modal() && d.GetModalResult() == mrNone) d.AnulujButton->UserClick();
        });
        Window().MenuKonfiguracjaBitBtn->Click();
    }

    // The language chosen in the configuration dialog and applied.
    void SwitchTo(const std::string& name) {
        InConfiguration([&](TKonfiguracjaForm& d) {
            const int at = d.InterfejsJezykRadioGroup->Items().IndexOf(name);
            ASSERT_GE(at, 0) << name;
            d.InterfejsJezykRadioGroup->SetItemIndex(at);
            d.ZastosujButton->UserClick();
        });
    }

    // The main window's texts on the page shown: its menus and caption, and
    // the controls and series shown on that page (the other pages show
    // theirs when they are entered).
    TShownTexts MainWindowTexts() {
        TMainForm& f = Window();
        const TPage* shown = f.MainNotebook->Page(f.MainNotebook->GetPageIndex());
        TTextCollector collector(f, folder_->Root.string());
        const TWinControl* notebook = f.MainNotebook;
        collector.Shown = [notebook, shown](TComponent& c) {
            const TControl* control = dynamic_cast<TControl*>(&c);
            if (auto* series = dynamic_cast<TChartSeries*>(&c)) control = dynamic_cast<TControl*>(series->ParentChart());
            // A control hidden, or inside a hidden one, shows nothing.
            for (const TControl* at = control; at; at = at->GetParent()) {
                if (at->GetParent() == notebook) return at == shown;
                if (!at->GetVisible()) return false;
            }
            return true;
        };
        return collector.Collect();
    }

    // Every window's texts, keyed by window and place.
    TShownTexts Walk() {
        TShownTexts all;
        auto add = [&all](const std::string& where, const TShownTexts& texts) {
            for (const auto& [key, text] : texts) all[where + " " + key] = text;
        };
        TMainForm& f = Window();
        const std::string skip = folder_->Root.string();
        f.SetProgramMode(pgMenu);
        add("menu page:", MainWindowTexts());
        for (TModeButton b : {TModeButton::Readout, TModeButton::Positioning, TModeButton::Straightness,
                              TModeButton::Rotary, TModeButton::Velocity, TModeButton::FFT, TModeButton::Dynamic,
                              TModeButton::FlatnessMap, TModeButton::Parallelism, TModeButton::Squareness,
                              TModeButton::PitchYaw, TModeButton::MPS}) {
            f.SetProgramMode(pgMenu);
            f.ModeButton(b)->Click();
            add(f.ModeButton(b)->GetName() + ":", MainWindowTexts());
        }
        f.SetProgramMode(pgMenu);
        InConfiguration([&](TKonfiguracjaForm& d) {
            TShownTexts texts = TTextCollector(d, skip).Collect();
            texts["InterfejsStanPolaczeniaEdit.text"] = d.InterfejsStanPolaczeniaEdit->GetText();
            add("configuration:", texts);
        });
        f.ModeButton(TModeButton::Positioning)->Click();
        auto* chart = dynamic_cast<TChart*>(f.FindComponent("PozycjonowanieWykresChart"));
        EXPECT_NE(chart, nullptr);
        TChartEditor* editor = f.ChartEditor1;
        if (chart && editor) {
            editor->OnShow = [&](TObject&) {
                shell_->App().Dispatcher().Post([&] {
                    if (TChartEditForm* dialog = editor->Dialog()) {
                        TShownTexts texts = TTextCollector(*dialog, skip).Collect();
                        const TStrings& lines = dialog->LBSeries->Items();
                        for (int i = 0; i < lines.Count(); ++i)
                            texts["LBSeries.items." + std::to_string(i)] = lines.Get(i);
                        add("chart editor:", texts);
                        dialog->SetModalResult(mrCancel);
                    }
                });
            };
            test_input::SendDoubleClick(*chart, mbLeft, {}, 40, 40);
            editor->OnShow = nullptr;
        }
        f.SetProgramMode(pgMenu);
        return all;
    }

    // The texts that show a word of the other language where a fresh start in
    // the shown language shows something else.
    static std::string OtherLanguage(const TShownTexts& shown, const TShownTexts& fresh, bool englishShown) {
        static const TLanguageWords words;
        std::string out;
        for (const auto& [key, text] : shown) {
            const std::vector<std::string> foreign = words.Foreign(text, englishShown);
            if (foreign.empty()) continue;
            const auto it = fresh.find(key);
            if (it != fresh.end() && it->second == text) continue;
            out += "\n  " + key + "=" + text + "  (" + foreign.front() + ")";
        }
        return out;
    }
};

TEST_F(LanguageSwitchTest, SwitchedBothWaysEveryWindowShowsOneLanguage) {
    StartIn("en");
    const TShownTexts freshEnglish = Walk();
    EXPECT_GT(freshEnglish.size(), 1000u);
    TearDown();
    SetUp();
    StartIn("pl");
    const TShownTexts freshPolish = Walk();
    // Each walk meets what a switch must re-read.
    // (Without a head the positioning page hides its charts; their legend
    // entries are the editor's series list.)
    for (const char* key : {"menu page: MainForm.caption", "MenuPozycjonowanieBitBtn: MainForm.caption",
                            "configuration: InterfejsStanPolaczeniaEdit.text", "chart editor: LBSeries.items.1"})
        EXPECT_TRUE(freshPolish.count(key)) << key;

    // The runtime's own dialogs follow: its Polish texts, then its own English.
    EXPECT_EQ(shell_->ToolkitTexts().InUse(), "pl");
    SwitchTo("English");
    EXPECT_EQ(shell_->Language().LanguageId, "en");
    EXPECT_EQ(shell_->ToolkitTexts().InUse(), "");
    EXPECT_EQ(OtherLanguage(Walk(), freshEnglish, true), "") << "Polish left after the switch to English";
    SwitchTo("Polski");
    EXPECT_EQ(shell_->Language().LanguageId, "pl");
    EXPECT_EQ(shell_->ToolkitTexts().InUse(), "pl");
    EXPECT_EQ(OtherLanguage(Walk(), freshPolish, false), "") << "English left after the switch back to Polish";
}

// A results page names its file in the caption; a language switch made from
// the page (Configuration in its menu) draws the caption again in the form of
// the view the page then shows, in the other language: each page keeps the
// run it holds, so the file stays named.
TEST_F(LanguageSwitchTest, ASwitchKeepsTheResultsCaptionNamingTheFile) {
    StartIn("en");
    TMainForm& f = Window();
    const auto switchOnPage = [&](const std::string& name) {
        test::WhenModal<TKonfiguracjaForm>(shell_->App(), [&](TKonfiguracjaForm& d) {
            d.InterfejsJezykRadioGroup->SetItemIndex(d.InterfejsJezykRadioGroup->Items().IndexOf(name));
            d.ZastosujButton->UserClick();
            if (d.Modal() && d.GetModalResult() == mrNone) d.AnulujButton->UserClick();
        });
        f.MenuItem("KonfiguracjaMenuItem")->Click();
    };
    struct TCase {
        TModeButton Button;
        int Page;
        const char* File;
        const char* Key;
    };
    for (const TCase& c : {TCase{TModeButton::Velocity, pgVelocity, "feed.dt3", "CapPomPred"},
                           TCase{TModeButton::FFT, pgFFT, "spectrum.dt7", "CapFFT"},
                           TCase{TModeButton::Dynamic, pgDynamic, "dynamic.dt10", "CapDynamic"}}) {
        SCOPED_TRACE(c.File);
        f.SetProgramMode(pgMenu);
        f.ModeButton(c.Button)->Click();
        const std::string path = (folder_->Root / c.File).string();
        ASSERT_TRUE(f.PageFace(c.Page).WriteFile(path, false));
        dialogs_.AnswerOpen(path);
        f.MenuItem("OtworzMenuItem")->Click();
        ASSERT_EQ(f.State().Fields.CurrentFileName, path);
        EXPECT_TRUE(f.GetCaption().ends_with(std::string(" - ") + c.File)) << f.GetCaption();
        for (const char* language : {"Polski", "English"}) {
            SCOPED_TRACE(language);
            switchOnPage(language);
            ASSERT_EQ(f.MainNotebook->GetPageIndex(), c.Page);
            const auto text = [&](const char* key) { return shell_->Language().GetLanguageText(key); };
            const std::string page = text("CapKalvimor") + " - " + text(c.Key);
            EXPECT_EQ(f.GetCaption(), page + " - " + c.File);
        }
    }
}

// The simulator window speaks the program's language from its making, and a
// switch turns every text of it: none stays as the other language showed it.
TEST_F(LanguageSwitchTest, TheSimulatorWindowFollowsTheLanguage) {
    StartIn("pl");
    shell_->CreateSimulatorWindow();
    TSymulatorForm& w = *shell_->SimulatorForm();
    const TShownTexts polish = TTextCollector(w).Collect();
    EXPECT_TRUE(polish.count("StartButton.caption"));
    EXPECT_TRUE(polish.count("CheckBox6.caption"));
    SwitchTo("English");
    const TShownTexts english = TTextCollector(w).Collect();
    std::string same;
    for (const auto& [key, text] : polish) {
        if (!NeedsTranslation(text)) continue;
        const auto it = english.find(key);
        if (it != english.end() && it->second == text) same += "\n  " + key + "=" + text;
    }
    EXPECT_EQ(same, "") << "alike in Polish and English";
    EXPECT_EQ(OtherLanguage(english, {}, true), "") << "Polish left after the switch to English";
    SwitchTo("Polski");
    EXPECT_EQ(TTextCollector(w).Collect(), polish);
    EXPECT_EQ(OtherLanguage(polish, {}, false), "") << "English in the Polish simulator window";
}

// The Polish program's FFT and dynamic pages, every control shown or not: no
// text is English, that is made only of words of the English file's texts
// with no Polish letter among them (symbols, units and the names both
// languages share aside).
TEST_F(LanguageSwitchTest, ThePolishFFTAndDynamicPagesShowNoEnglishText) {
    StartIn("pl");
    const auto lower = [](std::string w) {
        for (char& c : w)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return w;
    };
    std::set<std::string> english;
    {
        std::ifstream in(std::string(QMX_SOURCE_DIR) + "/data/Languages/Qmx50_3D_English.lng");
        for (std::string line; std::getline(in, line);) {
            const size_t eq = line.find('=');
            if (line.empty() || line[0] == '[' || eq == std::string::npos) continue;
            std::u32string word;
            const std::string value = line.substr(eq + 1) + " ";
            for (size_t at = 0; at < value.size();) {
                const char32_t c = NextCodePoint(value, at);
                if (IsLetter(c)) word += c;
                else if (!word.empty()) english.insert(lower(Utf8(word))), word.clear();
            }
        }
    }
    const auto isEnglish = [&](const std::string& text) {
        int words = 0;
        std::u32string word;
        bool allEnglish = true;
        const std::string padded = text + " ";
        for (size_t at = 0; at < padded.size();) {
            const char32_t c = NextCodePoint(padded, at);
            if (IsLetter(c)) {
                word += c;
                continue;
            }
            if (word.empty()) continue;
            const std::string w = Utf8(word);
            if (!IsSymbol(word) && !kSameInBothLanguages.count(w) && !kSameInBothLanguagesConfiguration.count(w)) {
                ++words;
                if (!english.count(lower(w)) || word.find_first_of(U"ąćęłńóśźżĄĆĘŁŃÓŚŹŻ") != std::u32string::npos)
                    allEnglish = false;
            }
            word.clear();
        }
        return words > 0 && allEnglish;
    };
    TMainForm& f = Window();
    for (TModeButton b : {TModeButton::FFT, TModeButton::Dynamic}) {
        f.SetProgramMode(pgMenu);
        f.ModeButton(b)->Click();
    }
    std::string found;
    for (const auto& [key, text] : TTextCollector(f, folder_->Root.string()).Collect())
        if ((key.starts_with("FFT") || key.starts_with("Dynamic")) && isEnglish(text))
            found += "\n  " + key + "=" + text;
    EXPECT_EQ(found, "");
}

}  // namespace
}  // namespace qmx
