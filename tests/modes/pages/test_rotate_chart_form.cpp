// The rotate-chart dialog offscreen with the shipped language files: the
// choice it hands back, Cancel, the empty list, the texts, and the form
// that still serves a second list of the same event. The mirroring rule
// itself is tested without the window (tests/modes/run/test_straightness_page.cpp).
#include "modes/pages/straightness/rotate_chart_form.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>

#include "core/language.h"
#include "core/main_state.h"
#include "platform/controls/qt_dispatcher.h"
#include "platform/controls/stdctrls.h"
#include "platform/rtl/dialogs.h"
#include "test_util/gui_test_env.h"

namespace qmx {
namespace {

// Queues a callback with WhenModal, then makes the blocking dialog call; the callback finds the
// modal form and clicks its controls while that call waits. The points, the returned bool and the
// shared fields are checked once the call is back. ProcessMessages then lets the closed form go,
// so the next use builds a new one. As a base class this struct is constructed before the
// fixture's members, so the GUI session exists before app_.
struct TGuiFirstRotateChartForm {
    TGuiFirstRotateChartForm() { test::EnsureGuiSession(); }
};

class RotateChartForm : public ::testing::Test, private TGuiFirstRotateChartForm {
protected:
    RotateChartForm() : language_(std::string(QMX_SOURCE_DIR) + "/data/Languages/") { language_.LanguageId = "en"; }

    // Call this before the blocking dialog call, since it just posts. Finding no modal form of
    // this type, it sleeps 1 ms and posts itself again with one try less: 2000 tries sleep about
    // two seconds before the failure.
    void WhenModal(std::function<void(TObrocWykresForm&)> fn, int tries = 2000) {
        app_.Dispatcher().Post([this, fn, tries] {
            for (int i = 0; i < app_.Screen().FormCount(); ++i)
                if (auto* f = dynamic_cast<TObrocWykresForm*>(app_.Screen().Forms(i)); f && f->Modal()) {
                    fn(*f);
                    // A callback that closes nothing would leave the test stuck in the modal call,
                    // so the dialog is ended here after the failure is recorded.
                    if (f->Modal() && f->GetModalResult() == mrNone) {
                        ADD_FAILURE() << "the dialog stayed open";
                        f->SetModalResult(mrAbort);
                    }
                    return;
                }
            if (tries > 0) {
                usleep(1000);
                WhenModal(fn, tries - 1);
            } else {
                ADD_FAILURE() << "no modal dialog";
            }
        });
    }
    static TPunkt Line() {
        TPunkt p;
        p.Add() = {0, 1, 0};
        p.Add() = {100, 2, 0};
        p.Add() = {200, 6, 0};
        return p;
    }

    // Declaration order matters: app_ takes the address of dialogs_, and dialog_ comes last
    // because its context uses app_, language_ and fields_.
    TScriptedDialogs dialogs_;
    TApplication app_{&dialogs_};
    TLanguage language_;
    TMainFields fields_;
    TRotateChartDialog dialog_{{app_, language_, fields_}};
};

TEST_F(RotateChartForm, ApplyMirrorsByTheChoiceAndTheFormServesTheSecondList) {
    TPunkt taken = Line(), raw = Line();
    WhenModal([](TObrocWykresForm& f) {
        EXPECT_TRUE(f.ObrocWykresWzgledemSrodkaRadioButton->GetChecked());
        EXPECT_EQ(f.GetCaption(), "Mirror the chart about the vertical axis");
        f.ObrocWykresWzgledemOsiRadioButton->UserClick();
        f.ZastosujButton->UserClick();
    });
    ASSERT_TRUE(dialog_.MirrorChartPoints(taken, 1));
    // About the axis the value changes sign: 6 in the last item becomes -6.
    EXPECT_EQ(taken[2].Xa, -6);
    EXPECT_TRUE(fields_.MeasuringBarReset);
    // Still there within the event: the same choice without the dialog.
    ASSERT_NE(dialog_.Form(), nullptr);
    ASSERT_TRUE(dialog_.Form()->MirrorPoints(raw, 1, true));
    EXPECT_EQ(raw[0].Xa, -1);
    // Must follow the direct MirrorPoints call: the closed form is still reachable until the
    // queued messages run.
    app_.ProcessMessages();
    EXPECT_EQ(dialog_.Form(), nullptr);

    // The next use starts from the design again: about the middle.
    TPunkt again = Line();
    WhenModal([](TObrocWykresForm& f) { f.ZastosujButton->UserClick(); });
    ASSERT_TRUE(dialog_.MirrorChartPoints(again, 0));
    EXPECT_EQ(again[0], (TPunktItem{0, 6, 0}));
}

TEST_F(RotateChartForm, CancelAndEmptyListChangeNothing) {
    TPunkt line = Line();
    WhenModal([](TObrocWykresForm& f) { f.AnulujButton->UserClick(); });
    EXPECT_FALSE(dialog_.MirrorChartPoints(line, 2));
    EXPECT_EQ(line[2], (TPunktItem{200, 6, 0}));
    TPunkt empty;
    WhenModal([](TObrocWykresForm& f) { f.ZastosujButton->UserClick(); });
    // Apply was clicked, yet the answer is false, because an empty list has nothing to mirror.
    EXPECT_FALSE(dialog_.MirrorChartPoints(empty, 0));
    app_.ProcessMessages();
}

TEST_F(RotateChartForm, TextsInBothLanguages) {
    for (const auto& [id, caption, middle, apply] :
         {std::tuple{"en", "Mirror the chart about the horizontal axis", "about the middle of the chart", "&Apply"},
          std::tuple{"pl", "Obr\u00f3\u0107 wykres w osi poziomej", "wzgl\u0119dem \u015brodka wykresu",
                     "&Zastosuj"}}) {
        language_.LanguageId = id;
        // Capturing the loop's variables by reference works because the callback runs inside Ask,
        // within the same pass.
        WhenModal([&](TObrocWykresForm& f) {
            EXPECT_EQ(f.GetCaption(), caption);
            EXPECT_EQ(f.ObrocWykresWzgledemSrodkaRadioButton->GetCaption(), middle);
            EXPECT_EQ(f.ZastosujButton->GetCaption(), apply);
            f.AnulujButton->UserClick();
        });
        bool middleChosen = false;
        EXPECT_FALSE(dialog_.Ask(0, middleChosen));
        // Frees the form before the next pass, so that its texts come from the language set then.
        app_.ProcessMessages();
    }
}

}  // namespace
}  // namespace qmx
