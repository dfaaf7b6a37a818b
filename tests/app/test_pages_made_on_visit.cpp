// The FFT and dynamic pages are made on their first visit. A page made late
// must look exactly as one that was there when the window's size, the
// language or the settings changed: the same texts, values and geometry,
// whichever came first.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "app/main_form.h"
#include "app/qmx_application.h"
#include "core/controls/display_controls.h"
#include "core/language.h"
#include "core/main_pages.h"
#include "modes/pages/dynamic/dynamic_page_window.h"
#include "modes/pages/fft/fft_page_window.h"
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

bool OnVisitPageControl(const TControl& c, const TMainForm& f) {
    for (const TWinControl* p = c.GetParent(); p; p = p->GetParent())
        if (p == f.MainNotebook->Page(pgFFT) || p == f.MainNotebook->Page(pgDynamic)) return true;
    return false;
}

// Every control on the FFT and dynamic pages and every menu item of theirs,
// by name.
std::map<std::string, TOnVisitShown> OnVisitPagesShown(TMainForm& f) {
    std::map<std::string, TOnVisitShown> shown;
    for (int i = 0; i < f.ComponentCount(); ++i) {
        TComponent* c = f.Components(i);
        if (auto* item = dynamic_cast<TMenuItem*>(c)) {
            const std::string& name = item->GetName();
            if (name.rfind("FFT", 0) == 0 || name.rfind("Dynamic", 0) == 0)
                shown[name] = {item->GetCaption(), 0, 0, 0, 0, 0, item->GetVisible(), item->GetChecked()};
            continue;
        }
        auto* control = dynamic_cast<TControl*>(c);
        if (!control || !OnVisitPageControl(*control, f)) continue;
        shown[control->GetName()] = {control->GetCaption(), control->GetLeft(),  control->GetTop(),
                                     control->GetWidth(),   control->GetHeight(), control->Font().GetSize(),
                                     control->GetVisible(), false};
    }
    return shown;
}

void ExpectSameShown(const std::map<std::string, TOnVisitShown>& late,
                     const std::map<std::string, TOnVisitShown>& early) {
    ASSERT_GT(early.size(), 40u);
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
            << "[Options]\nDisplay_Auto_Resolution=0\nDisplay_Width=800\nDisplay_Height=600\n" << options;
        return StartWindow();
    }
    void Visit(TMainForm& f) {
        ASSERT_NE(f.FFTPage(), nullptr);
        ASSERT_NE(f.DynamicPage(), nullptr);
    }
    // As the operator sees them: each page entered as its mode button
    // enters it (the pages place their panels for the window's size then).
    std::map<std::string, TOnVisitShown> Entered(TMainForm& f) {
        f.ModeOperations().Face(pgDynamic).Enter(true);
        f.ModeOperations().Face(pgFFT).Enter(true);
        return OnVisitPagesShown(f);
    }
    void SwitchLanguage(TMainForm& f, const char* id) {
        shell_->Language().LanguageId = id;
        f.ApplyLanguage();
    }
};

TEST_F(PagesMadeOnVisitTest, ThePagesAreNotMadeAtStartButOnTheirFirstVisit) {
    TMainForm& f = Start();
    EXPECT_TRUE(f.PageAwaitsFirstVisit(pgFFT));
    EXPECT_TRUE(f.PageAwaitsFirstVisit(pgDynamic));
    EXPECT_FALSE(f.PageAwaitsFirstVisit(pgReadout));
    // The mode button's entry makes the page and shows it.
    f.ModeOperations().Face(pgFFT).Enter(true);
    EXPECT_FALSE(f.PageAwaitsFirstVisit(pgFFT));
    EXPECT_FALSE(f.PageAwaitsFirstVisit(pgDynamic));
    EXPECT_EQ(f.MainNotebook->GetPageIndex(), pgFFT);
}

// Made before the operator's resize, or after it: the same geometry and fonts.
TEST_F(PagesMadeOnVisitTest, APageMadeAfterAResizeIsLaidOutAsOneMadeBefore) {
    std::map<std::string, TOnVisitShown> early;
    {
        TMainForm& f = Start();
        Visit(f);
        f.OperatorResize(1100, 750);
        early = Entered(f);
    }
    TMainForm& f = Start();
    f.OperatorResize(1100, 750);
    Visit(f);
    ExpectSameShown(Entered(f), early);
}

// Made before a language switch, or after it: the same texts.
TEST_F(PagesMadeOnVisitTest, APageMadeAfterALanguageSwitchShowsTheSameTexts) {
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
            Visit(f);
            SwitchLanguage(f, c.Then);
            early = OnVisitPagesShown(f);
        }
        TMainForm& f = Start();
        SwitchLanguage(f, c.First);
        SwitchLanguage(f, c.Then);
        Visit(f);
        ExpectSameShown(OnVisitPagesShown(f), early);
    }
}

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

}  // namespace
}  // namespace qmx::test
