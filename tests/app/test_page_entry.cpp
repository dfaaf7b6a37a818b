// "--page=N" enters each page the way the menus do: the page shown at the
// end of the start-up is the page its mode button shows, control by
// control (which buttons show, the method lists' items, the grids' headers,
// which chart the method draws on), with the same menus and caption, and
// its "&Menu" button leads back to the menu page as after the click.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/main_form.h"
#include "app/qmx_application.h"
#include "core/language.h"
#include "core/main_pages.h"
#include "core/mode_operations.h"
#include "charts/engine/chart.h"
#include "evaluation/mps_run.h"
#include "evaluation/straightness_run.h"
#include "modes/pages/mps/mps_page_window.h"
#include "modes/sampling/sampling_handlers.h"
#include "modes/shell/main_menu.h"
#include "modes/shell/navigation.h"
#include "platform/components/strings.h"
#include "platform/controls/buttons.h"
#include "platform/controls/grids.h"
#include "platform/controls/menus.h"
#include "platform/controls/notebook.h"
#include "platform/controls/stdctrls.h"
#include "platform/rtl/typinfo.h"
#include "shell_fixture.h"

namespace qmx {
namespace {

// What a page shows, by "component.what": visibility, enabled state,
// caption, list items, grid header cells; the page shown, the window's
// caption and the main menu's items.
using TPageState = std::map<std::string, std::string>;

std::string StrProp(const TObject& obj, std::string_view name) {
    if (GetPropInfo(obj, name) == nullptr || !PropIsType(obj, name, TTypeKind::tkString)) return {};
    return GetStrProp(obj, name);
}

void AddControl(TControl& c, const std::string& name, TPageState& out) {
    out[name + ".visible"] = c.GetVisible() ? "1" : "0";
    out[name + ".enabled"] = c.GetEnabled() ? "1" : "0";
    if (!c.InheritsFrom("TCustomEdit")) out[name + ".caption"] = StrProp(c, "Caption");
    if (GetPropInfo(c, "Items") != nullptr && PropIsType(c, "Items", TTypeKind::tkClass)) {
        if (auto* items = dynamic_cast<TStrings*>(GetObjectProp(c, "Items"))) {
            std::string all;
            for (int i = 0; i < items->Count(); ++i) all += items->Get(i) + "|";
            out[name + ".items"] = all;
        }
    }
    if (auto* grid = dynamic_cast<TStringGrid*>(&c)) {
        std::string header;
        for (int col = 0; col < grid->GetColCount(); ++col) header += grid->Cells(col, 0) + "|";
        out[name + ".header"] = header;
    }
    if (auto* w = dynamic_cast<TWinControl*>(&c)) {
        for (int i = 0; i < w->ControlCount(); ++i) {
            TControl* child = w->Controls(i);
            AddControl(*child, child->GetName().empty() ? name + "/#" + std::to_string(i) : child->GetName(), out);
        }
    }
}

void AddMenu(const TMainForm& f, const TMenuEntry& entry, TPageState& out) {
    const TMenuItem* item = f.MenuItem(entry.Name);
    if (item == nullptr) return;
    out["menu." + entry.Name] = std::string(item->GetVisible() ? "V" : "-") + (item->GetEnabled() ? "E" : "-") +
        (item->GetChecked() ? "C" : "-");
    for (const TMenuEntry& sub : entry.Items) AddMenu(f, sub, out);
}

TPageState PageState(TMainForm& f) {
    TPageState out;
    const int page = f.MainNotebook->GetPageIndex();
    out["page"] = std::to_string(page);
    out["window.caption"] = f.GetCaption();
    for (const TMenuEntry& top : f.MenuModel().Menus) AddMenu(f, top, out);
    AddControl(*f.MainNotebook->Page(page), "page" + std::to_string(page), out);
    return out;
}

// The differences of two states, one line each; empty when alike.
std::string Differences(const TPageState& a, const TPageState& b) {
    std::string out;
    for (const auto& [key, value] : a) {
        const auto it = b.find(key);
        const std::string other = it == b.end() ? "<none>" : it->second;
        if (other != value) out += "\n  " + key + ": by --page \"" + value + "\", by the button \"" + other + "\"";
    }
    for (const auto& [key, value] : b)
        if (!a.contains(key)) out += "\n  " + key + ": by --page <none>, by the button \"" + value + "\"";
    return out;
}

class PageEntryTest : public test::QuietShellTest {
protected:
    PageEntryTest() : QuietShellTest("qmx_page_entry_") {}

    TMainForm& Started(int startPage) {
        shell_.reset();
        startPage_ = startPage;
        TMainForm& f = StartWindow();
        f.SetBounds(0, 0, 800, 600);
        f.LoadTerminated();
        return f;
    }

    // The page's "&Menu" button pressed: the page it leads to and its caption.
    std::string AfterMenuButton(TMainForm& f) {
        const int page = f.MainNotebook->GetPageIndex();
        for (const TPageMenuButton& b : PageMenuButtons()) {
            if (b.Page != page) continue;
            auto* button = dynamic_cast<TButton*>(f.FindComponent(std::string(b.Name)));
            if (button == nullptr) return "no button";
            button->Click();
            return std::to_string(f.MainNotebook->GetPageIndex()) + " " + f.GetCaption();
        }
        return "no menu button";
    }
};

// Every page of the notebook: by "--page=N", and from the menu page by the
// mode button that leads there (for the result pages, then their own entry,
// as the measuring page's buttons lead there).
TEST_F(PageEntryTest, EveryStartPageIsSetUpAsByItsModeButton) {
    struct TCase {
        int page;
        TModeButton button;
        void (*then)(IModeOperations&);
    };
    const TCase cases[] = {
        {pgReadout, TModeButton::Readout, nullptr},
        {pgPositioning, TModeButton::Positioning, nullptr},
        {pgPositioningReport, TModeButton::Positioning,
         [](IModeOperations& ops) { ops.Face(pgPositioningReport).Enter(false); }},
        {pgPositioningTable, TModeButton::Positioning, [](IModeOperations& ops) { ops.Face(pgPositioningTable).Enter(true); }},
        {pgVelocity, TModeButton::Velocity, nullptr},
        {pgStraightness, TModeButton::Straightness, nullptr},
        {pgStraightness3D, TModeButton::Straightness, [](IModeOperations& ops) { ops.Face(pgStraightness3D).Enter(true); }},
        {pgStraightnessTable, TModeButton::Straightness,
         [](IModeOperations& ops) { ops.Face(pgStraightnessTable).Enter(true); }},
        {pgFlatness, TModeButton::FlatnessMap, nullptr},
        {pgFFT, TModeButton::FFT, nullptr},
        {pgMPS, TModeButton::MPS, nullptr},
        {pgDynamic, TModeButton::Dynamic, nullptr},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE("--page=" + std::to_string(c.page));
        TMainForm& byPage = Started(c.page);
        ASSERT_EQ(byPage.MainNotebook->GetPageIndex(), c.page);
        const TPageState pageState = PageState(byPage);
        const std::string pageMenu = AfterMenuButton(byPage);

        TMainForm& byButton = Started(-1);
        ASSERT_EQ(byButton.MainNotebook->GetPageIndex(), pgMenu);
        dynamic_cast<TBitBtn*>(byButton.FindComponent(ModeButtonName(c.button)))->Click();
        if (c.then) c.then(byButton.ModeOperations());
        ASSERT_EQ(byButton.MainNotebook->GetPageIndex(), c.page);
        const TPageState buttonState = PageState(byButton);
        EXPECT_EQ(Differences(pageState, buttonState), "");
        EXPECT_EQ(pageMenu, AfterMenuButton(byButton));
    }
    EXPECT_TRUE(dialogs_.Failures().empty());
}

// The rotary button's page is named "Rotary positioning" however it is
// reached: first, after a linear run's page and its Menu button, after
// "--page=3"; the positioning button after it names the linear page again.
// With no link open (the program working on files only) the pages still
// open, and Start on every page that measures says no head is connected:
// no run begins that could never measure.
TEST_F(PageEntryTest, WithNoLinkOpenStartOnEveryMeasuringPageSaysSoAndStartsNothing) {
    const std::pair<TModeButton, int> pages[] = {{TModeButton::Positioning, pgPositioning},
                                                 {TModeButton::Rotary, pgPositioning},
                                                 {TModeButton::Straightness, pgStraightness},
                                                 {TModeButton::Velocity, pgVelocity},
                                                 {TModeButton::FFT, pgFFT},
                                                 {TModeButton::Circularity, pgFFT},
                                                 {TModeButton::Dynamic, pgDynamic}};
    TMainForm& f = Started(-1);
    const std::string told = shell_->Language().GetLanguageText("ErrStartBrakPol");
    for (const auto& [button, page] : pages) {
        SCOPED_TRACE(page);
        f.SetProgramMode(pgMenu);
        f.ModeButton(button)->Click();
        ASSERT_EQ(f.State().Modes.ProgramMode, page);
        const size_t asked = dialogs_.Requests().size();
        dialogs_.AnswerMessage(mrOk);
        f.PageFace(page).StartClick();
        EXPECT_FALSE(f.State().Modes.Run.Open());
        ASSERT_EQ(dialogs_.Requests().size(), asked + 1);
        EXPECT_EQ(dialogs_.Requests().back().Text, told);
    }
    EXPECT_EQ(dialogs_.PendingAnswers(), 0u);
    EXPECT_TRUE(dialogs_.Failures().empty()) << dialogs_.Failures().front();
}

TEST_F(PageEntryTest, TheRotaryButtonsPageIsNamedRotaryWhateverCameBefore) {
    struct TCase {
        const char* name;
        int startPage;
        std::vector<TModeButton> before;
        TModeButton last;
        const char* key;
    };
    const TCase cases[] = {
        {"rotary first", -1, {}, TModeButton::Rotary, "CapRotary"},
        {"after linear", -1, {TModeButton::Positioning}, TModeButton::Rotary, "CapRotary"},
        {"after --page=3", pgPositioning, {}, TModeButton::Rotary, "CapRotary"},
        {"after velocity", -1, {TModeButton::Velocity}, TModeButton::Rotary, "CapRotary"},
        {"linear after rotary", -1, {TModeButton::Rotary}, TModeButton::Positioning, "CapPoz"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TMainForm& f = Started(c.startPage);
        auto leaveAndPress = [&](TModeButton b) {
            if (f.MainNotebook->GetPageIndex() != pgMenu) AfterMenuButton(f);
            ASSERT_EQ(f.MainNotebook->GetPageIndex(), pgMenu);
            dynamic_cast<TBitBtn*>(f.FindComponent(ModeButtonName(b)))->Click();
        };
        for (TModeButton b : c.before) leaveAndPress(b);
        leaveAndPress(c.last);
        ASSERT_EQ(f.MainNotebook->GetPageIndex(), pgPositioning);
        const std::string name = shell_->Language().GetLanguageText(c.key);
        const std::string other = shell_->Language().GetLanguageText(c.key == std::string("CapPoz") ? "CapRotary" : "CapPoz");
        EXPECT_NE(f.GetCaption().find(" - " + name + " - "), std::string::npos) << f.GetCaption();
        EXPECT_EQ(f.GetCaption().find(other), std::string::npos) << f.GetCaption();
    }
}

// The pages whose results name their file: a file read names it in the
// caption, and a save under another name names that one ("untitled" or the
// old name does not stay).
TEST_F(PageEntryTest, TheResultsCaptionNamesTheFileReadAndSaved) {
    struct TCase {
        int page;
        TModeButton button;
        const char* extension;
    };
    const TCase cases[] = {
        {pgVelocity, TModeButton::Velocity, "dt3"},
        {pgFFT, TModeButton::FFT, "dt7"},
        {pgDynamic, TModeButton::Dynamic, "dt10"},
    };
    const std::filesystem::path folder = folder_->Root / "runs";
    std::filesystem::create_directories(folder);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.extension);
        TMainForm& f = Started(-1);
        f.ModeDialogs() = recordedDialogs_.All();
        f.State().HeldRun().Header.TypMaszyny = "TX";
        IModeOperations& ops = f.ModeOperations();
        ops.ModeButtonClick(c.button);
        const std::string first = (folder / (std::string("first.") + c.extension)).string();
        const std::string second = (folder / (std::string("second.") + c.extension)).string();
        ASSERT_TRUE(ops.Face(c.page).WriteFile(first, false));
        f.State().Fields.CurrentFileName = first;
        ASSERT_TRUE(ops.Face(c.page).ReadFile(first, false));
        ASSERT_EQ(f.MainNotebook->GetPageIndex(), c.page);
        EXPECT_TRUE(f.GetCaption().ends_with(" - first." + std::string(c.extension))) << f.GetCaption();
        dialogs_.AnswerSave(second);
        f.MenuItem("ZapiszJakoMenuItem")->Click();
        ASSERT_TRUE(std::filesystem::exists(second));
        EXPECT_TRUE(f.GetCaption().ends_with(" - second." + std::string(c.extension))) << f.GetCaption();
    }
    EXPECT_TRUE(dialogs_.Failures().empty());
}

// "&Nowy" starts a run that has no file yet, as the mode button does: the
// file read before is forgotten, and the results of the next run are
// "untitled", never named after it.
TEST_F(PageEntryTest, NewForgetsTheFileReadBefore) {
    struct TCase {
        int page;
        TModeButton button;
        const char* extension;
        const char* newButton;
    };
    const TCase cases[] = {
        {pgPositioning, TModeButton::Positioning, "dt2", "PozycjonowanieCyklNowyButton"},
        {pgPositioning, TModeButton::Rotary, "dt11", "PozycjonowanieCyklNowyButton"},
        {pgVelocity, TModeButton::Velocity, "dt3", "PredkoscCyklNowyButton"},
        {pgStraightness, TModeButton::Straightness, "dt4", "ProstoliniowoscCyklNowyButton"},
        {pgFFT, TModeButton::FFT, "dt7", "FFTCyklNowyButton"},
        {pgDynamic, TModeButton::Dynamic, "dt10", "DynamicNowyPomiarButton"},
    };
    const std::filesystem::path folder = folder_->Root / "runs";
    std::filesystem::create_directories(folder);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.extension);
        TMainForm& f = Started(-1);
        f.ModeDialogs() = recordedDialogs_.All();
        f.State().HeldRun().Header.TypMaszyny = "TX";
        IModeOperations& ops = f.ModeOperations();
        ops.ModeButtonClick(c.button);
        // A run of a few points, written and read back through File/Open.
        if (c.page == pgPositioning) {
            f.PositioningRun().ClearResults();
            TCyklItem& cycle = f.PositioningRun().CurrentCycles.Add();
            for (int i = 0; i < 4; ++i) cycle.Punkt.Add() = TPunktItem{10.0 * i, 0.001 * i, -0.001 * i};
        } else if (c.page == pgStraightness) {
            f.Sampling()->StraightnessRun.CurrentCycles.Clear();
            TCyklItem& cycle = f.Sampling()->StraightnessRun.CurrentCycles.Add();
            for (int i = 0; i < 4; ++i) cycle.Punkt.Add() = TPunktItem{100.0 * i, 0.001 * (i % 2), 0};
            f.State().Fields.CurrentCycleIndex = 0;
        }
        const std::string read = (folder / (std::string("read.") + c.extension)).string();
        ASSERT_TRUE(ops.Face(c.page).WriteFile(read, false));
        dialogs_.AnswerOpen(read);
        f.MenuItem("OtworzMenuItem")->Click();
        ASSERT_EQ(f.State().Fields.CurrentFileName, read);

        auto* newButton = dynamic_cast<TButton*>(f.FindComponent(c.newButton));
        ASSERT_NE(newButton, nullptr);
        newButton->Click();
        EXPECT_EQ(f.State().Fields.CurrentFileName, "");
        EXPECT_EQ(f.GetCaption().find("read."), std::string::npos) << f.GetCaption();
        // The next run's results.
        if (c.page == pgPositioning) {
            TCyklItem& cycle = f.PositioningRun().CurrentCycles.Add();
            for (int i = 0; i < 4; ++i) cycle.Punkt.Add() = TPunktItem{10.0 * i, 0.002, -0.002};
            ops.Face(pgPositioningReport).Enter(false);
            EXPECT_TRUE(f.GetCaption().ends_with(" - untitled")) << f.GetCaption();
        }
    }
    EXPECT_TRUE(dialogs_.Failures().empty()) << ::testing::PrintToString(dialogs_.Failures());
}

// The file dialogs start in the configured results folder: the start-up
// makes it, so that they do not fall back to the working folder; a folder
// of the settings ("Directory") is kept as it is.
TEST_F(PageEntryTest, TheResultsFolderTheDialogsStartInIsMade) {
    const std::filesystem::path results = folder_->Program / "Measurement results";
    ASSERT_FALSE(std::filesystem::exists(results));
    TMainForm& f = Started(-1);
    EXPECT_TRUE(std::filesystem::is_directory(results));
    EXPECT_EQ(f.State().Fields.ModeFolders[1], results.string() + "/");
}

// The MPS page's memo only collects the evaluation's lines: entered by its
// button or by "--page=14" it is empty (not its control's name).
TEST_F(PageEntryTest, TheMPSMemoStartsEmpty) {
    for (const int start : {-1, int(pgMPS)}) {
        SCOPED_TRACE(start);
        TMainForm& f = Started(start);
        if (start < 0) dynamic_cast<TBitBtn*>(f.FindComponent(ModeButtonName(TModeButton::MPS)))->Click();
        ASSERT_EQ(f.MainNotebook->GetPageIndex(), pgMPS);
        auto* memo = dynamic_cast<TMemo*>(f.FindComponent("Memo1"));
        ASSERT_NE(memo, nullptr);
        EXPECT_EQ(memo->Lines().Count(), 0);
    }
}

// The MPS page's result box and 3D chart show the result of the axes it
// holds: an axis measured again replaces the old result (not a second line
// under it), an axis emptied takes it away, and a fresh page after the
// menu starts with an empty box.
TEST_F(PageEntryTest, TheMPSResultIsTheResultOfTheAxesHeld) {
    TMainForm& f = Started(-1);
    dynamic_cast<TBitBtn*>(f.FindComponent(ModeButtonName(TModeButton::MPS)))->Click();
    ASSERT_EQ(f.MainNotebook->GetPageIndex(), pgMPS);
    TMPSPageWindow& w = *f.MPSWindow();
    TMPSRun& run = f.MPSRun();
    // Axis a: two cycles of three targets; scale sets the size of its errors.
    auto fill = [&run](int a, double scale) {
        TCykl& cycles = run.Axis(a);
        cycles.Clear();
        for (int c = 0; c < 2; ++c) {
            TCyklItem& cy = cycles.Add();
            for (int i = 0; i < 3; ++i) {
                cy.Punkt.Add() = TPunktItem{100.0 * i, scale * (0.001 * i + 0.0001 * c), -0.0005 * scale};
                cy.Punkt_X.Add() = TPunktItem{100.0 * i, scale * 0.002 * i, 0.001};
                cy.Punkt_Y.Add() = TPunktItem{100.0 * i, -scale * 0.003 * i, 0.0005};
            }
        }
    };
    auto points = [&w] {
        int n = 0;
        for (const auto& s : w.Series)
            if (const TChartSeries* series = s.Get()) n += series->PointCount();
        return n;
    };
    TStrings& box = w.Memo1->Lines();
    for (int a = 0; a < 3; ++a) fill(a, 1);
    w.Logic().ShowMPSPage(false);
    ASSERT_EQ(box.Count(), 1);
    const std::string first = box.Get(0);
    EXPECT_GT(points(), 0);

    // Axis 1 measured again, with larger errors: its result alone.
    fill(0, 5);
    w.Logic().ShowMPSPage(false);
    ASSERT_EQ(box.Count(), 1);
    EXPECT_NE(box.Get(0), first);

    // Axis 2 emptied (its measurement left without points): no result.
    run.ClearMPSAxis(1);
    w.Logic().ShowMPSPage(false);
    EXPECT_EQ(box.Count(), 0);
    EXPECT_EQ(points(), 0);

    // A complete set, then the menu and a fresh page.
    fill(1, 1);
    w.Logic().ShowMPSPage(false);
    ASSERT_EQ(box.Count(), 1);
    dialogs_.AnswerMessage(mrNo);  // not saved
    w.MPSMenuButton->Click();
    ASSERT_EQ(f.MainNotebook->GetPageIndex(), pgMenu);
    dynamic_cast<TBitBtn*>(f.FindComponent(ModeButtonName(TModeButton::MPS)))->Click();
    ASSERT_EQ(f.MainNotebook->GetPageIndex(), pgMPS);
    EXPECT_EQ(box.Count(), 0);
    EXPECT_EQ(points(), 0);
    EXPECT_TRUE(dialogs_.Failures().empty()) << ::testing::PrintToString(dialogs_.Failures());
}

// The pages no mode leads to: the intro page stays, the empty page 13
// gives the menu page.
TEST_F(PageEntryTest, PagesOfNoModeShowAsThemselvesOrTheMenu) {
    struct TCase {
        int requested;
        int shown;
    };
    for (const TCase c : {TCase{pgIntro, pgIntro}, TCase{pgMenu, pgMenu}, TCase{pgParallelism, pgMenu}}) {
        SCOPED_TRACE(c.requested);
        EXPECT_EQ(Started(c.requested).MainNotebook->GetPageIndex(), c.shown);
    }
}

}  // namespace
}  // namespace qmx
