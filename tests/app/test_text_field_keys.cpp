// Keys typed into a text field on the pages the window's shortcuts serve
// (readout, positioning, straightness): Enter, Backspace and Space pressed
// in each field as the operator's keyboard delivers them act on that field
// (Enter takes the value, Backspace deletes a character, Space is the
// field's own: a number field ignores it and keeps the focus, so the
// Backspace or Enter typed next is the field's too) and never reach the
// page's accept, Start or Zero; with no text field focused the shortcuts
// act as before.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/main_form.h"
#include "core/controls/real_spin_edit.h"
#include "core/main_pages.h"
#include "core/measurement_mode.h"
#include "core/settings.h"
#include "platform/controls/buttons.h"
#include "platform/controls/menus.h"
#include "platform/controls/notebook.h"
#include "platform/controls/stdctrls.h"
#include "platform/controls/test_input.h"
#include "shell_fixture.h"

namespace qmx {
namespace {

// The page's shortcuts written down instead of run.
class TShortcutLog : public IMeasurementMode {
public:
    explicit TShortcutLog(int page) : page_(page) {}
    std::vector<std::string> Calls;
    int Page() const override { return page_; }
    void Enter(bool) override {}
    bool AcceptCurrentPoint() override { return Calls.push_back("Accept"), true; }
    void StartClick() override { Calls.push_back("Start"); }
    void ZeroClick() override { Calls.push_back("Zero"); }

private:
    int page_;
};

class TextFieldKeysTest : public test::QuietShellTest {
protected:
    TextFieldKeysTest() : QuietShellTest("qmx_field_keys_") {}
};

bool ShownWithin(const TControl& c, const TControl& top) {
    for (const TControl* p = &c; p; p = p->GetParent()) {
        if (!p->GetVisible()) return false;
        if (p == &top) return true;
    }
    return false;
}

// Every field of the page the operator can type into now.
void TextFields(TWinControl& parent, const TControl& page, std::vector<TCustomEdit*>& out) {
    for (int i = 0; i < parent.ControlCount(); ++i) {
        auto* w = dynamic_cast<TWinControl*>(parent.Controls(i));
        if (!w) continue;
        if (auto* e = dynamic_cast<TCustomEdit*>(w); e && !e->GetReadOnly() && e->GetEnabled() && ShownWithin(*e, page))
            out.push_back(e);
        TextFields(*w, page, out);
    }
}

// A value the field takes: 5, or the middle of its range.
double TakenValue(TEdit& edit) {
    auto* spin = dynamic_cast<TRealSpinEdit*>(&edit);
    if (!spin || spin->GetMinValue() >= spin->GetMaxValue()) return 5;
    return std::round((spin->GetMinValue() + spin->GetMaxValue()) / 2);
}

TEST_F(TextFieldKeysTest, EnterBackspaceAndSpaceInEveryFieldAreTheFields) {
    TMainForm& f = StartWindow();
    f.Show();
    // The straightness page's time field shows with timed acceptance.
    f.MenuItem("CzasoweZaliczenieMenuItem")->Click();
    const struct {
        int page;
        const char* startPointField;  // Enter takes the start point typed here
    } pages[] = {{pgReadout, "LinioweParametryPunktStartowyRealSpinEdit"},
                 {pgPositioning, "PozycjonowanieWyswietlaczMierzonaPunktStartowyRealSpinEdit"},
                 {pgStraightness, nullptr}};
    for (const auto& p : pages) {
        SCOPED_TRACE("page " + std::to_string(p.page));
        ASSERT_TRUE(f.PageMadeOnDemand(p.page));
        TShortcutLog shortcuts(p.page);
        f.SetPageFace(p.page, &shortcuts);
        f.SetProgramMode(p.page);
        f.UpdateAcceptanceControls();
        if (p.page == pgReadout) {
            // Every field of the page shown: the environment values typed by
            // hand (their boxes unchecked) and the user material's coefficient.
            for (const char* box : {"LinioweWilgotnoscCheckBox", "LinioweCisnienieCheckBox",
                                    "LinioweTemperaturaPowietrzaCheckBox", "LinioweTemperaturaMaterialuCheckBox",
                                    "LinioweWiCisnienieCheckBox", "LinioweWiTemperaturaPowietrzaCheckBox",
                                    "LinioweWiWilgotnoscCheckBox", "LinioweWiTemperaturaBazyCheckBox"})
                if (auto* c = dynamic_cast<TCheckBox*>(f.FindComponent(box))) c->SetChecked(false);
            auto* material = dynamic_cast<TComboBox*>(f.FindComponent("LinioweMaterialTypComboBox"));
            ASSERT_NE(material, nullptr);
            material->SetItemIndex(4);
            material->OnChange(*material);
        }
        TWinControl& page = *f.MainNotebook->Page(p.page);
        std::vector<TCustomEdit*> fields;
        TextFields(page, page, fields);
        std::vector<std::string> names;
        for (TCustomEdit* e : fields) names.push_back(e->GetName());
        std::vector<const char*> musts;
        if (p.startPointField) musts.push_back(p.startPointField);
        if (p.page == pgStraightness) musts.push_back("ProstoliniowoscPomiarCzasRealSpinEdit");
        if (p.page == pgReadout)
            musts.insert(musts.end(),
                         {"LinioweMaterialRozszezalnoscRealSpinEdit", "LinioweWilgotnoscRealSpinEdit",
                          "LinioweCisnienieRealSpinEdit", "LinioweTemperaturaPowietrzaRealSpinEdit",
                          "LinioweTemperaturaMaterialuRealSpinEdit"});
        for (const char* must : musts)
            EXPECT_NE(std::find(names.begin(), names.end(), must), names.end()) << must << " is in the table";

        for (TCustomEdit* e : fields) {
            auto* edit = dynamic_cast<TEdit*>(e);
            ASSERT_NE(edit, nullptr) << e->GetName();
            SCOPED_TRACE(e->GetName());
            auto* spin = dynamic_cast<TRealSpinEdit*>(e);
            // Enter: what was typed is taken; no Start.
            edit->SetFocus();
            ASSERT_TRUE(edit->Focused());
            edit->SelectAll();
            const double value = TakenValue(*edit);
            const std::string typed = std::to_string(static_cast<int>(value));
            for (char c : typed) test_input::SendKey(*edit, static_cast<uint16_t>(c), {}, c);
            test_input::SendKey(*edit, vk::Return, {}, '\r');
            EXPECT_EQ(shortcuts.Calls, std::vector<std::string>{}) << "Enter";
            if (p.startPointField && e->GetName() == p.startPointField)
                EXPECT_DOUBLE_EQ(shell_->Settings.DistanceStartPoint, value) << "the start point taken on Enter";
            if (spin) EXPECT_DOUBLE_EQ(spin->GetValue(), value);
            EXPECT_TRUE(edit->Focused());

            // Backspace deletes the character before the cursor; no Zero.
            const std::string before = edit->GetText();
            edit->SetSelStart(static_cast<int>(before.size()));
            edit->SetSelLength(0);
            test_input::SendKey(*edit, vk::Back);
            EXPECT_EQ(shortcuts.Calls, std::vector<std::string>{}) << "Backspace";
            EXPECT_EQ(edit->GetText(), before.substr(0, before.size() - 1));
            edit->SetText(before);

            // Space: a number field drops it and keeps the focus (a text
            // field types the blank); no accept. The technician's next key
            // is still the field's: Backspace deletes there, Enter takes
            // the value there, neither reaches Zero or Start.
            for (const bool thenEnter : {false, true}) {
                SCOPED_TRACE(thenEnter ? "Space then Enter" : "Space then Backspace");
                edit->SetText(before);
                edit->SetFocus();
                edit->SetSelStart(static_cast<int>(before.size()));
                edit->SetSelLength(0);
                test_input::SendKey(*edit, vk::Space, {}, ' ');
                EXPECT_EQ(shortcuts.Calls, std::vector<std::string>{}) << "Space";
                EXPECT_TRUE(edit->Focused()) << "the field keeps the focus";
                const std::string afterSpace = edit->GetText();
                if (spin) EXPECT_EQ(afterSpace, before) << "no blank in a number";
                if (thenEnter) {
                    test_input::SendKey(*edit, vk::Return, {}, '\r');
                    if (spin) EXPECT_DOUBLE_EQ(spin->GetValue(), value);
                } else {
                    test_input::SendKey(*edit, vk::Back);
                    EXPECT_EQ(edit->GetText(), afterSpace.substr(0, afterSpace.size() - 1));
                }
                EXPECT_EQ(shortcuts.Calls, std::vector<std::string>{});
                EXPECT_TRUE(edit->Focused());
                shortcuts.Calls.clear();
            }
            edit->SetText(before);
            shortcuts.Calls.clear();
        }
        // Without a field focused, the shortcuts act (and Space goes no further).
        f.SetFocus();
        for (uint16_t key : {uint16_t(vk::Space), uint16_t(vk::Return), uint16_t(vk::Back)}) {
            uint16_t k = key;
            f.DoKeyDown(k, {});
        }
        EXPECT_EQ(shortcuts.Calls, (std::vector<std::string>{"Accept", "Start", "Zero"}));
        f.SetPageFace(p.page, nullptr);
    }
    EXPECT_TRUE(dialogs_.Failures().empty());
}

}  // namespace
}  // namespace qmx
