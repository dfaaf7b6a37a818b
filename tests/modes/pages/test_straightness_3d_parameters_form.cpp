// The 3D straightness chart's parameter dialog offscreen with the shipped
// language files: its boxes show the two flags, Apply hands the boxes back,
// Cancel leaves the flags, each use starts afresh, and its texts. What the
// page does with the answer is tested without the window
// (tests/modes/run/test_straightness_3d_page.cpp).
#include "modes/pages/straightness/straightness_3d_parameters_form.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <tuple>

#include "core/language.h"
#include "core/main_state.h"
#include "platform/controls/qt_dispatcher.h"
#include "platform/controls/stdctrls.h"
#include "platform/rtl/dialogs.h"
#include "test_util/gui_test_env.h"

namespace qmx {
namespace {

using TForm3D = TWykresProstoliniowosc3DParametryForm;

// Answers the modal dialog from within Ask: WhenModal queues a callback, Ask blocks, and the
// callback reads and clicks the boxes before closing the form. Ask takes the two flags as
// variables it may change, so the tests compare them before and after as well as checking the
// returned bool. Pending messages are processed between uses, which frees the old form. The struct
// is a base class so that the GUI session is up before the application member is constructed.
struct TGuiFirstStraightness3dParametersForm {
    TGuiFirstStraightness3dParametersForm() { test::EnsureGuiSession(); }
};

class Straightness3DParametersForm : public ::testing::Test, private TGuiFirstStraightness3dParametersForm {
protected:
    Straightness3DParametersForm() : language_(std::string(QMX_SOURCE_DIR) + "/data/Languages/") {
        language_.LanguageId = "en";
    }

    // The posted step looks for a modal TForm3D and otherwise retries after 1 ms, until tries
    // reaches 0. Since fn may run well after this returns, whatever it captures by reference has
    // to live until Ask is back.
    void WhenModal(std::function<void(TForm3D&)> fn, int tries = 2000) {
        app_.Dispatcher().Post([this, fn, tries] {
            for (int i = 0; i < app_.Screen().FormCount(); ++i)
                if (auto* f = dynamic_cast<TForm3D*>(app_.Screen().Forms(i)); f && f->Modal()) {
                    fn(*f);
                    // Still modal with no result means that fn clicked neither button; mrAbort
                    // lets Ask return, so the test fails instead of hanging.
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

    // The later members depend on the earlier ones, and destruction in reverse order takes dialog_
    // away before the objects its context was given.
    TScriptedDialogs dialogs_;
    TApplication app_{&dialogs_};
    TLanguage language_;
    TMainFields fields_;
    TStraightness3DParametersDialog dialog_{{app_, language_, fields_}};
};

TEST_F(Straightness3DParametersForm, TheBoxesShowTheFlagsAndApplyHandsThemBack) {
    // Opposite values show up a mix-up of the two boxes: true/false must appear as
    // checked/unchecked, and after both clicks come back as false/true.
    bool reference = true, difference = false;
    WhenModal([](TForm3D& f) {
        EXPECT_TRUE(f.OdniesienieCheckBox->GetChecked());
        EXPECT_FALSE(f.OdniesienieRoznicaCheckBox->GetChecked());
        f.OdniesienieCheckBox->UserClick();
        f.OdniesienieRoznicaCheckBox->UserClick();
        f.ZastosujButton->UserClick();
    });
    ASSERT_TRUE(dialog_.Ask(reference, difference));
    EXPECT_FALSE(reference);
    EXPECT_TRUE(difference);
    app_.ProcessMessages();
    EXPECT_EQ(dialog_.Form(), nullptr);  // freed when closed
    EXPECT_TRUE(fields_.MeasuringBarReset);

    // The next use shows the flags it is given, not the last choice.
    reference = difference = true;
    WhenModal([](TForm3D& f) {
        EXPECT_TRUE(f.OdniesienieCheckBox->GetChecked());
        EXPECT_TRUE(f.OdniesienieRoznicaCheckBox->GetChecked());
        // Unchecking a box before Cancel gives the form a state that differs from the flags;
        // reference staying true below proves that it was not handed back.
        f.OdniesienieCheckBox->UserClick();
        f.AnulujButton->UserClick();
    });
    EXPECT_FALSE(dialog_.Ask(reference, difference));
    EXPECT_TRUE(reference);
    EXPECT_TRUE(difference);
    app_.ProcessMessages();
}

TEST_F(Straightness3DParametersForm, TextsInBothLanguages) {
    for (const auto& [id, caption, chord, bars, apply] :
         {std::tuple{"en", "Chart parameters", "&Reference line", "&Deviation from the reference line", "&Apply"},
          std::tuple{"pl", "Parametry wykresu", "&Linia odniesienia", "&Odchy\u0142ki od linii odniesienia",
                     "&Zastosuj"}}) {
        // Set before Ask, because the form takes its texts from the current language when it is
        // built.
        language_.LanguageId = id;
        WhenModal([&](TForm3D& f) {
            EXPECT_EQ(f.GetCaption(), caption);
            EXPECT_EQ(f.OdniesienieCheckBox->GetCaption(), chord);
            EXPECT_EQ(f.OdniesienieRoznicaCheckBox->GetCaption(), bars);
            EXPECT_EQ(f.ZastosujButton->GetCaption(), apply);
            f.AnulujButton->UserClick();
        });
        bool reference = true, difference = true;
        // The callback cancels, so false is expected here; the text checks have already run inside
        // this call.
        EXPECT_FALSE(dialog_.Ask(reference, difference));
        app_.ProcessMessages();
    }
}

}  // namespace
}  // namespace qmx
