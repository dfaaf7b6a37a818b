// The service page in the main window: opened by the code and left by
// "&Wróć" through the page operations in force, its tabs beside the
// connection tab, and the receive thread's displays reaching its controls.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <initializer_list>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "app/service_tools.h"
#include "charts/engine/series_types.h"
#include "core/controls/display_controls.h"
#include "core/controls/real_spin_edit.h"
#include "core/main_pages.h"
#include "link/connection_commands.h"
#include "link/head_link.h"
#include "modes/pages/dynamic/dynamic_page_window.h"
#include "modes/pages/fft/fft_page_window.h"
#include "modes/pages/positioning/positioning_page_form.h"
#include "modes/pages/readout/readout_window.h"
#include "platform/controls/comctrls.h"
#include "platform/controls/grids.h"
#include "platform/controls/notebook.h"
#include "platform/controls/stdctrls.h"
#include "platform/graphics/bitmap.h"
#include "shell_fixture.h"

namespace qmx {
namespace {

class ServicePageWindowTest : public test::QuietShellTest {
protected:
    ServicePageWindowTest() : QuietShellTest("qmx_svc_") {}
};

// From page 7 "&Wróć" goes back to the straightness page (its own face
// enters it again); from page 13 to the main menu.
TEST_F(ServicePageWindowTest, BackThroughThePageOperations) {
    TMainForm& f = StartWindow();
    // The page is made on its first visit: asked for here.
    ASSERT_TRUE(f.PageMadeOnDemand(pgService));
    auto* back = dynamic_cast<TButton*>(f.FindComponent("SerwisWrocButton"));
    ASSERT_NE(back, nullptr);
    for (const auto& [from, call, shown] :
         {std::tuple{pgStraightness, "", pgStraightness}, std::tuple{pgParallelism, "", pgMenu},
          std::tuple{pgPositioning, "", pgPositioning}}) {  // pages 3 and 7 re-enter through their own faces
        f.SetProgramMode(from);
        f.OpenServicePage();
        ASSERT_EQ(f.MainNotebook->GetPageIndex(), pgService);
        RecordedPages(f).Calls.clear();
        back->Click();
        EXPECT_EQ(f.MainNotebook->GetPageIndex(), shown) << from;
        if (*call) EXPECT_EQ(RecordedPages(f).Calls, std::vector<std::string>{call}) << from;
    }
}

TEST_F(ServicePageWindowTest, TabsAndDisplays) {
    TMainForm& f = StartWindow();
    // The page is made on its first visit: asked for here.
    ASSERT_TRUE(f.PageMadeOnDemand(pgService));
    std::vector<std::string> tabs;
    for (int i = 0; i < f.SerwisPageControl->PageCount(); ++i)
        tabs.push_back(f.SerwisPageControl->Pages(i)->GetCaption());
    // In English, as the shell runs.
    const std::vector<std::string> expected = {"Meteo", "XY", "XYZ", "ADC", "Connection", "Settings", "Version", "ZNR"};
    EXPECT_EQ(std::vector<std::string>(tabs.begin(), tabs.begin() + 8), expected);

    // What the receive thread hands over (its synchronized calls run these).
    const TReceiveDisplay& d = shell_->Link().Receive.Display;
    TConverterSettings s;
    s.Preheating = 1234, s.TimeConstant = 3;
    d.ShowConverterSettings(s);
    EXPECT_EQ(dynamic_cast<TRealSpinEdit*>(f.FindComponent("SerwisADCGrzanieWstepneRealSpinEdit"))->GetValue(), 1234);
    d.ShowSystemVersion(43707);
    EXPECT_EQ(dynamic_cast<TLabel*>(f.FindComponent("SerwisWersjaSystemValueLabel"))->GetCaption(), "43707");
    d.ShowHeadSerial(123456);
    EXPECT_EQ(dynamic_cast<TRealSpinEdit*>(f.FindComponent("SerwisWersjaSNSystemRealSpinEdit"))->GetValue(), 123456);
    EXPECT_EQ(dynamic_cast<TLabel*>(f.FindComponent("MenuWersjaSNSystemLabel"))->GetCaption(), "123456");
    d.ShowRotaryState(2, 0);
    EXPECT_EQ(dynamic_cast<TEdit*>(f.FindComponent("RotaryStatusPolaczeniaLabeledEdit"))->GetText(), "idle");
    // Reply 18: the scroll bars take the limits and the level bars get them.
    d.LoadIndicatorLimits(30, 220);
    // The FFT page is made on its first visit: asked for here, after the limits.
    ASSERT_NE(f.FFTPage(), nullptr);
    auto* bar = dynamic_cast<TGradientProgressBar*>(f.FindComponent("FFTWyswietlaczPoziomGradientProgressBar"));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetMin(), 30);
    EXPECT_EQ(bar->GetMax(), 220);
    EXPECT_EQ(dynamic_cast<TScrollBar*>(f.FindComponent("SerwisUstawieniaWskaznikMaxScrollBar"))->GetPosition(), 220);
}

// The texts and values of every control on the service page, by name.
std::map<std::string, std::string> ServicePageShown(TMainForm& f) {
    std::map<std::string, std::string> shown;
    const TWinControl* page = f.MainNotebook->Page(pgService);
    for (int i = 0; i < f.ComponentCount(); ++i) {
        auto* c = dynamic_cast<TControl*>(f.Components(i));
        if (!c) continue;
        const TWinControl* p = c->GetParent();
        while (p && p != page) p = p->GetParent();
        if (!p) continue;
        std::string& s = shown[c->GetName()];
        s = c->GetCaption();
        if (auto* e = dynamic_cast<TRealSpinEdit*>(c)) s += " value " + std::to_string(e->GetValue());
        if (auto* b = dynamic_cast<TScrollBar*>(c))
            s += " at " + std::to_string(b->GetPosition()) + " in " + std::to_string(b->GetMin()) + ".." +
                std::to_string(b->GetMax());
        if (auto* b = dynamic_cast<TCheckBox*>(c)) s += b->GetChecked() ? " checked" : "";
    }
    return shown;
}

// What the head reports before the page's first visit shows when the page is
// made, as on a page there all along: the last report of each kind.
TEST_F(ServicePageWindowTest, RepliesBeforeTheFirstVisitShowWhenThePageIsMade) {
    std::ofstream(folder_->SettingsFile()) << "[Service Parameter]\nXY_Averange=64\nSignal_Level_Ignore=1\n";
    auto report = [this] {
        const TReceiveDisplay& d = shell_->Link().Receive.Display;
        d.ShowSystemVersion(100);
        d.ShowSystemVersion(43707);
        d.ShowHeadSerial(123456);
        TConverterSettings s;
        s.Preheating = 1234, s.TimeConstant = 3;
        d.ShowConverterSettings(s);
        d.ShowWavelength(632.991);
        d.ShowBeamParameters(1.25, 0.5, -3, 7);
        d.ShowXyzLimits({1, 2, 3}, {4, 5, 6});
        d.LoadIndicatorLimits(30, 220);
    };
    std::map<std::string, std::string> early;
    {
        TMainForm& f = StartWindow();
        ASSERT_TRUE(f.PageMadeOnDemand(pgService));
        report();
        early = ServicePageShown(f);
    }
    TMainForm& f = StartWindow();
    report();
    EXPECT_TRUE(f.PageAwaitsFirstVisit(pgService));
    f.OpenServicePage();
    ASSERT_EQ(f.MainNotebook->GetPageIndex(), pgService);
    const std::map<std::string, std::string> late = ServicePageShown(f);
    ASSERT_EQ(late.size(), early.size());
    for (const auto& [name, shown] : early) EXPECT_EQ(late.at(name), shown) << name;
    EXPECT_EQ(dynamic_cast<TLabel*>(f.FindComponent("SerwisWersjaSystemValueLabel"))->GetCaption(), "43707");
    EXPECT_EQ(dynamic_cast<TRealSpinEdit*>(f.FindComponent("SerwisWersjaSNSystemRealSpinEdit"))->GetValue(), 123456);
    EXPECT_EQ(dynamic_cast<TScrollBar*>(f.FindComponent("SerwisUstawieniaWskaznikMaxScrollBar"))->GetPosition(), 220);
    EXPECT_EQ(dynamic_cast<TScrollBar*>(f.FindComponent("SerwisUstawieniaXYUsrednianieScrollBar"))->GetPosition(), 64);
    EXPECT_TRUE(dynamic_cast<TCheckBox*>(f.FindComponent("SerwisUstawieniaIgnorujPoziomCheckBox"))->GetChecked());
}

// The connection tab comes with the page: what the connection showed before
// its first visit shows when it is made, as on a tab there all along. The
// list keeps its bound (the first line goes while more than 500 are held),
// the buttons and radio choice follow the commands' state, the progress bar
// the start-up's.
TEST_F(ServicePageWindowTest, TheConnectionTabMadeLateShowsWhatTheConnectionShowedBefore) {
    auto show = [this](TMainForm& f, bool cleared) {
        THeadLink& link = shell_->Link();
        TConnectionCommands& c = shell_->Connection();
        link.Connection.ShowConnectionListLine("dropped");
        c.ClearConnectionList();
        if (cleared) return;
        for (int i = 0; i < 503; ++i) link.Receive.Display.ShowConnectionListLine("line " + std::to_string(i));
        c.Controls.ConnectEnabled = false;
        c.Controls.DisconnectEnabled = true;
        c.Controls.LinkChoice = lcSimulator;
        c.Controls.StatusBarText = "opened";
        c.ServiceDeviceList.Items = {"QMX50 A", "QMX50 B"};
        c.ServiceDeviceList.ItemIndex = 1;
        c.ControlsChanged();
        f.SetStartupProgress(40);
        // The start-up's status comes last: the bar keeps it.
        shell_->Link().Startup.Display.ShowStatus(TStartupText{"ready"});
    };
    // What the tab shows beyond the captions.
    auto shown = [](TMainForm& f) {
        std::map<std::string, std::string> s = ServicePageShown(f);
        for (TControl* c : std::initializer_list<TControl*>{
                 f.SerwisPolaczeniePolaczButton, f.SerwisPolaczenieRozlaczButton, f.SerwisPolaczenieUSBRadioButton,
                 f.SerwisPolaczenieRSRadioButton, f.SerwisPolaczenieSymulatorRadioButton, f.SerwisPolaczenieWLANButton,
                 f.SerwisPolaczeniePortComboBox, f.SerwisPolaczenieSzukajButton})
            s[c->GetName()] += c->GetEnabled() ? " enabled" : " disabled";
        for (TRadioButton* r : {f.SerwisPolaczenieUSBRadioButton, f.SerwisPolaczenieRSRadioButton,
                                f.SerwisPolaczenieSymulatorRadioButton, f.SerwisPolaczenieWLANButton})
            s[r->GetName()] += r->GetChecked() ? " checked" : "";
        TStrings& lines = f.SerwisPolaczenieListBox->Items();
        for (int i = 0; i < lines.Count(); ++i) s["list"] += lines[i] + "|";
        s["list"] += " at " + std::to_string(f.SerwisPolaczenieListBox->GetItemIndex());
        TStrings& devices = f.SerwisPolaczeniePortComboBox->Items();
        for (int i = 0; i < devices.Count(); ++i) s["devices"] += devices[i] + "|";
        s["devices"] += " at " + std::to_string(f.SerwisPolaczeniePortComboBox->GetItemIndex());
        s["progress"] = std::to_string(f.SerwisPolaczenieProgressBar->GetPosition());
        s["status"] = f.SerwisStatusBar->GetSimpleText();
        return s;
    };
    for (const bool cleared : {false, true}) {
        SCOPED_TRACE(cleared ? "cleared" : "shown");
        std::map<std::string, std::string> early;
        {
            TMainForm& f = StartWindow();
            ASSERT_TRUE(f.PageMadeOnDemand(pgService));
            show(f, cleared);
            f.OpenServicePage();
            early = shown(f);
        }
        TMainForm& f = StartWindow();
        EXPECT_EQ(f.SerwisPolaczenieListBox, nullptr);
        show(f, cleared);
        f.OpenServicePage();
        ASSERT_EQ(f.MainNotebook->GetPageIndex(), pgService);
        const std::map<std::string, std::string> late = shown(f);
        ASSERT_EQ(late.size(), early.size());
        for (const auto& [name, text] : early) EXPECT_EQ(late.at(name), text) << name;
        EXPECT_EQ(f.SerwisPageControl->GetActivePage(), f.SerwisPolaczenieTabSheet);
        TStrings& lines = f.SerwisPolaczenieListBox->Items();
        if (cleared) {
            EXPECT_EQ(lines.Count(), 0);
            continue;
        }
        ASSERT_EQ(lines.Count(), 501);
        EXPECT_EQ(lines[0], "line 2");
        EXPECT_EQ(lines[500], "line 502");
        EXPECT_EQ(f.SerwisPolaczenieListBox->GetItemIndex(), 500);
        EXPECT_FALSE(f.SerwisPolaczeniePolaczButton->GetEnabled());
        EXPECT_TRUE(f.SerwisPolaczenieRozlaczButton->GetEnabled());
        EXPECT_TRUE(f.SerwisPolaczenieSymulatorRadioButton->GetChecked());
        EXPECT_FALSE(f.SerwisPolaczenieUSBRadioButton->GetChecked());
        EXPECT_EQ(f.SerwisPolaczeniePortComboBox->GetItemIndex(), 1);
        EXPECT_EQ(f.SerwisPolaczenieProgressBar->GetPosition(), 40);
        EXPECT_EQ(f.SerwisStatusBar->GetSimpleText(), "ready");
    }
}

// The replies that show on other pages reach those pages' own controls:
// the positioning page's rotary state field, the main menu's serial label,
// the readout's alignment chart and every page's level bar; the dynamic
// page's hidden vibrometer inputs carry the service page's range list.
TEST_F(ServicePageWindowTest, RepliesReachTheOtherPagesOwnControls) {
    TMainForm& f = StartWindow();
    const TReceiveDisplay& d = shell_->Link().Receive.Display;
    TPositioningPageForm& positioning = *f.PositioningWindow();
    ASSERT_NE(positioning.RotaryStateEdit, nullptr);
    EXPECT_EQ(positioning.RotaryStateEdit->GetParent(), f.MainNotebook->Page(pgPositioning));
    d.ShowRotaryState(18, 0);
    EXPECT_EQ(positioning.RotaryStateEdit->GetText(), "ready");

    EXPECT_EQ(f.MenuWersjaSNSystemLabel->GetParent(), f.MainNotebook->Page(pgMenu));
    d.ShowHeadSerial(-1);
    EXPECT_EQ(f.MenuWersjaSNSystemLabel->GetCaption(), "4294967295");

    TBeamReadings r;
    r.AverageA = 50, r.AverageB = -20, r.PowerX = r.PowerY = 20;
    shell_->Link().State.BeamScaleX = shell_->Link().State.BeamScaleY = 1;
    // The reply comes while the readout page shows its alignment chart.
    ASSERT_NE(f.ReadoutWindow(), nullptr);
    d.UpdateAlignmentChart(r);
    TPointSeries& blue = *f.ReadoutWindow()->LinioweJustowanieBluePointSeries.As<TPointSeries>();
    ASSERT_EQ(blue.XValues().Count(), 1);
    EXPECT_EQ(blue.XValues()[0], 50);
    EXPECT_EQ(blue.YValues()[0], -20);

    d.LoadIndicatorLimits(40, 210);
    for (TGradientProgressBar* bar : {f.ReadoutWindow()->LinioweWyswietlaczPoziomGradientProgressBar,
                                      f.ReadoutWindow()->LinioweKomunikatGradientProgressBar, positioning.LevelBar,
                                      f.FFTPage()->FFTWyswietlaczPoziomGradientProgressBar}) {
        EXPECT_EQ(bar->GetMin(), 40) << bar->GetName();
        EXPECT_EQ(bar->GetMax(), 210) << bar->GetName();
    }

    TDynamicPageWindow& dynamic = *f.DynamicPage();
    for (TControl* c : std::initializer_list<TControl*>{dynamic.WibrometrComboBox, dynamic.WibrometrMartwyCzasSpinEdit,
                                                        dynamic.WibrometrProgSpinEdit}) {
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->GetParent(), f.MainNotebook->Page(pgDynamic)) << c->GetName();
        EXPECT_FALSE(c->GetVisible()) << c->GetName();
    }
    EXPECT_EQ(dynamic.WibrometrComboBox->Items().Count(), 16);
    EXPECT_EQ(dynamic.WibrometrComboBox->Items()[dynamic.WibrometrComboBox->GetItemIndex()], "25 MHz");
    EXPECT_TRUE(dynamic.WibrometrComboBox->OnChange);
    EXPECT_EQ(dynamic.WibrometrProgSpinEdit->GetValue(), 100);
}

// The settings file's service values on the page; moving a control changes
// the settings in force.
TEST_F(ServicePageWindowTest, SettingsOnThePage) {
    std::ofstream(folder_->SettingsFile()) << "[Service Parameter]\nXY_Averange=64\nDistance_Filter=0\n";
    TMainForm& f = StartWindow();
    // The page is made on its first visit: asked for here.
    ASSERT_TRUE(f.PageMadeOnDemand(pgService));
    auto* xy = dynamic_cast<TScrollBar*>(f.FindComponent("SerwisUstawieniaXYUsrednianieScrollBar"));
    ASSERT_NE(xy, nullptr);
    EXPECT_EQ(xy->GetPosition(), 64);
    EXPECT_FALSE(dynamic_cast<TCheckBox*>(f.FindComponent("SerwisUstawieniaFiltracjaDystansCheckBox"))->GetChecked());
    xy->SetPosition(200);
    EXPECT_EQ(shell_->Settings.XYAveraging, 200);
}

// ---- layout ----

// The width a text takes in a control's font.
int TextWidthIn(const TControl& control, const std::string& text) {
    TBitmap bitmap;
    bitmap.SetSize(8, 8);
    bitmap.Canvas().Font().Assign(const_cast<TControl&>(control).Font());
    return bitmap.Canvas().TextWidth(text);
}

// A frame's monitor text: each byte as two hexadecimal digits and ",".
std::string FrameText(const std::string& pair, int bytes = 16) {
    std::string s;
    for (int i = 0; i < bytes; ++i) s += pair + ",";
    return s;
}

// The widest frame text over every byte value (the font is proportional).
int WidestFrame(const TControl& control, const std::string& suffix, int bytes = 16) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    int widest = 0;
    for (int b = 0; b < 256; ++b) {
        const std::string pair{kHex[b >> 4], kHex[b & 15]};
        widest = std::max(widest, TextWidthIn(control, FrameText(pair, bytes) + suffix));
    }
    return widest;
}

bool Inside(const TControl& c, const TWinControl& parent) {
    return c.GetLeft() >= 0 && c.GetTop() >= 0 && c.GetLeft() + c.GetWidth() <= parent.ClientWidth() &&
        c.GetTop() + c.GetHeight() <= parent.ClientHeight();
}

// The terminal and the frame view show whole frames: a full list (its scroll
// bar shown) still has room for the widest frame line, the terminal's with
// the CRC and "[ER]" after it; every list lies inside its tab.
TEST_F(ServicePageWindowTest, TerminalListsShowWholeFrames) {
    TMainForm& f = StartWindow();
    f.SetBounds(0, 0, 800, 600);
    TServiceTools& t = f.ServiceTools();
    struct Case {
        TListBox* List;
        std::string Suffix;
    } cases[] = {{t.SerwisTerminalListBox, "DD[ER]"}, {t.SerwisRamkaListBox, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.List->GetName());
        for (int i = 0; i < 300; ++i) c.List->Items().Add(FrameText("DD") + c.Suffix);
        ASSERT_GT(c.List->ScrollRange(), 0);
        // The text starts 2 pixels into a line.
        EXPECT_GE(c.List->ClientWidth() - 2, WidestFrame(*c.List, c.Suffix));
        EXPECT_GE(c.List->VisibleCount(), 12);
    }
    TTabSheet& tab = *t.SerwisTerminalTabSheet;
    for (TControl* c :
         {static_cast<TControl*>(t.SerwisTerminalListBox), static_cast<TControl*>(t.SerwisTerminalLicznikListBox),
          static_cast<TControl*>(t.SerwisTerminalPoziomListBox), static_cast<TControl*>(t.SerwisRamkaGroupBox),
          static_cast<TControl*>(t.SerwisTerminalWyczyscButton)})
        EXPECT_TRUE(Inside(*c, tab)) << c->GetName() << " " << c->GetLeft() << "," << c->GetTop() << " "
                                     << c->GetWidth() << "x" << c->GetHeight() << " in " << tab.ClientWidth() << "x"
                                     << tab.ClientHeight();
    EXPECT_TRUE(Inside(*t.SerwisRamkaListBox, *t.SerwisRamkaGroupBox));
    // The counter list shows a 32-bit count, the level list a level.
    EXPECT_GE(t.SerwisTerminalLicznikListBox->ClientWidth() - 2,
              TextWidthIn(*t.SerwisTerminalLicznikListBox, "-2147483648"));
    EXPECT_GE(t.SerwisTerminalPoziomListBox->ClientWidth() - 2, TextWidthIn(*t.SerwisTerminalPoziomListBox, "255"));
}

// The sniffer's two grids: a caption above each, a header row naming the
// columns, and room for a trace line (tick and frame) inside the tab.
TEST_F(ServicePageWindowTest, SnifferGridsHaveHeadersAndRoom) {
    TMainForm& f = StartWindow();
    f.SetBounds(0, 0, 800, 600);
    TServiceTools& t = f.ServiceTools();
    TTabSheet& tab = *t.SerwisSnifferTabSheet;
    // Sent frames are commands of 8 bytes, received ones 16.
    const std::tuple<TStringGrid*, const char*, int> grids[] = {
        {t.SerwisWyslaneStringGrid, "SerwisWyslaneLabel", 8}, {t.SerwisOdebraneStringGrid, "SerwisOdebraneLabel", 16}};
    for (const auto& [grid, captionName, bytes] : grids) {
        SCOPED_TRACE(grid->GetName());
        EXPECT_TRUE(Inside(*grid, tab));
        auto* caption = dynamic_cast<TLabel*>(f.FindComponent(captionName));
        ASSERT_NE(caption, nullptr);
        EXPECT_FALSE(caption->GetCaption().empty());
        EXPECT_LE(caption->GetTop() + caption->GetHeight(), grid->GetTop());
        ASSERT_EQ(grid->GetFixedRows(), 1);
        int columns = 0;
        for (int col = 0; col < grid->GetColCount(); ++col) {
            EXPECT_FALSE(grid->Cells(col, 0).empty()) << col;
            columns += grid->ColWidths(col);
        }
        // Every column shown, the frame column wide enough for a frame.
        EXPECT_LE(columns, grid->ClientWidth());
        EXPECT_GE(grid->ColWidths(0) - 4, TextWidthIn(*grid, "4294967295"));
        EXPECT_GE(grid->ColWidths(1) - 4, WidestFrame(*grid, "", bytes));
        EXPECT_GE((grid->ClientHeight() - grid->RowHeights(0)) / grid->GetDefaultRowHeight(), 6);
    }
    // In English.
    EXPECT_EQ(t.SerwisOdebraneStringGrid->Cells(1, 0), "Frame");
}

// The Wollaston coefficient has its caption, and every scroll bar of the
// settings tab shows what it sets from the start.
TEST_F(ServicePageWindowTest, WollastonCoefficientAndScrollBarsAreLabelled) {
    std::ofstream(folder_->SettingsFile()) << "[Service Parameter]\nMotion_Detection=40\nXY_Averange=16\n";
    TMainForm& f = StartWindow();
    // The page is made on its first visit: asked for here.
    ASSERT_TRUE(f.PageMadeOnDemand(pgService));
    auto label = [&](const char* name) {
        auto* l = dynamic_cast<TLabel*>(f.FindComponent(name));
        EXPECT_NE(l, nullptr) << name;
        return l ? l->GetCaption() : std::string();
    };
    EXPECT_EQ(label("SerwisUstawieniaWspWollastonLabel"), "Wollaston coefficient:");
    EXPECT_EQ(label("SerwisUstawieniaWspWollastonValueLabel"), "31.00");
    // The first bar's position 40 is its design position: no change came.
    EXPECT_EQ(label("SerwisUstawieniaProstoliniowoscLabel"), "Movement detected when the change exceeds 4.0");
    EXPECT_EQ(label("SerwisUstawieniaXYUsrednianieLabel"), "XY averaging");
    EXPECT_EQ(label("SerwisUstawieniaXYUsrednianieValueLabel"), "16");
    EXPECT_EQ(label("SerwisMeteoUsrednianieLabel"), "Average while a reading changes by no more than 40");
}

// The head start-up's status line reaches the service page's status bar;
// its intro text does not.
TEST_F(ServicePageWindowTest, StartupStatusInTheStatusBar) {
    TMainForm& f = StartWindow();
    TStartupDisplay& d = shell_->Link().Startup.Display;
    d.ShowIntroText(TStartupText{"intro"});
    EXPECT_NE(f.SerwisStatusBar->GetSimpleText(), "intro");
    d.ShowStatus(TStartupText{"status"});
    EXPECT_EQ(f.SerwisStatusBar->GetSimpleText(), "status");
}

}  // namespace
}  // namespace qmx
