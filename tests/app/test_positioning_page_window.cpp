// The positioning page (page 3) as the main window builds it: what the
// operator sees of each button set.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/main_form.h"
#include "core/controls/form_resizer_component.h"
#include "core/main_pages.h"
#include "platform/controls/buttons.h"
#include "platform/controls/notebook.h"
#include "platform/controls/stdctrls.h"
#include "shell_fixture.h"

namespace qmx {
namespace {

class PositioningPageWindowTest : public test::QuietShellTest {
protected:
    PositioningPageWindowTest() : QuietShellTest("qmx_pos_window_") {}
};

// Visible, and so are its parents up to `top` (an inactive notebook page is
// hidden).
bool ShownWithin(const TControl& c, const TControl& top) {
    for (const TControl* p = &c; p; p = p->GetParent()) {
        if (!p->GetVisible()) return false;
        if (p == &top) return true;
    }
    return false;
}

// Every control under `parent` whose caption is `caption`, at any depth.
void FindCaptioned(TWinControl& parent, const std::string& caption, std::vector<TControl*>& out) {
    for (int i = 0; i < parent.ControlCount(); ++i) {
        TControl* c = parent.Controls(i);
        if (dynamic_cast<TButton*>(c) && c->GetCaption() == caption) out.push_back(c);
        if (auto* w = dynamic_cast<TWinControl*>(c)) FindCaptioned(*w, caption, out);
    }
}

bool Overlap(const TControl& a, const TControl& b) {
    return a.GetLeft() < b.GetLeft() + b.GetWidth() && b.GetLeft() < a.GetLeft() + a.GetWidth() &&
        a.GetTop() < b.GetTop() + b.GetHeight() && b.GetTop() < a.GetTop() + a.GetHeight();
}

// Each button set (measuring, cycle) shows one way back to the menu, and no
// other control of the page lies on the button row, where a label's letters
// showed between the buttons and an up-down beside them.
TEST_F(PositioningPageWindowTest, EachButtonSetShowsOneMenuButtonAndNothingLiesOnTheButtonRow) {
    TMainForm& f = StartWindow();
    f.SetProgramMode(pgPositioning);
    TWinControl& page = *f.MainNotebook->Page(pgPositioning);
    auto* buttons = dynamic_cast<TNotebook*>(f.FindComponent("PozycjonowanieButtonNotebook"));
    ASSERT_NE(buttons, nullptr);
    ASSERT_EQ(buttons->GetParent(), &page);
    for (int set : {0, 1}) {
        SCOPED_TRACE(set == 0 ? "measuring buttons" : "cycle buttons");
        buttons->SetPageIndex(set);
        std::vector<TControl*> menus;
        FindCaptioned(page, "&Menu", menus);
        int shown = 0;
        for (TControl* m : menus) shown += ShownWithin(*m, page);
        EXPECT_EQ(shown, 1);
    }
    for (int i = 0; i < page.ControlCount(); ++i) {
        const TControl& c = *page.Controls(i);
        if (&c == buttons || !c.GetVisible()) continue;
        EXPECT_FALSE(Overlap(c, *buttons)) << c.GetName() << " lies on the button row";
    }
    // The displays' captions and the digits up-down stay inside their panels
    // when the window is scaled to a larger screen.
    f.SetBounds(0, 0, 1280, 1024);
    f.FormResizer->ApplyResize();
    for (const char* name : {"PozycjonowanieWyswietlaczZadanaLabel", "PozycjonowanieWyswietlaczMierzonaLabel",
                             "PozycjonowanieWyswietlaczMierzonaCyfryUpDown"}) {
        SCOPED_TRACE(name);
        auto* c = dynamic_cast<TControl*>(f.FindComponent(name));
        ASSERT_NE(c, nullptr);
        const TWinControl* panel = c->GetParent();
        ASSERT_NE(panel, nullptr);
        EXPECT_NE(panel, &page);
        EXPECT_LE(c->GetLeft() + c->GetWidth(), panel->GetWidth());
        EXPECT_LE(c->GetTop() + c->GetHeight(), panel->GetHeight());
    }
}

}  // namespace
}  // namespace qmx
