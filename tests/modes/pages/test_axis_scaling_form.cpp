// The axis scaling dialog over a real chart axis, offscreen, with the shipped
// language files: what it opens with per axis kind and unit, the refusal
// of a field left out of order, what Zastosuj hands the axis and the flags
// (Enter in a field included), and Cancel. The unit rows themselves are
// tested without the window (tests/modes/run/test_axis_scaling.cpp).
#include "modes/pages/common/axis_scaling_form.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>

#include "charts/engine/chart.h"
#include "charts/engine/series_types.h"
#include "core/controls/real_spin_edit.h"
#include "core/language.h"
#include "core/main_state.h"
#include "platform/controls/qt_dispatcher.h"
#include "platform/controls/stdctrls.h"
#include "platform/controls/test_input.h"
#include "platform/rtl/dialogs.h"
#include "platform/rtl/sysutils.h"
#include "test_util/gui_test_env.h"
#include "test_util/numeric_field_sweep.h"

namespace qmx {
namespace {

struct TGuiFirst {
    TGuiFirst() { test::EnsureGuiSession(); }
};

class AxisScalingForm : public ::testing::Test, private TGuiFirst {
protected:
    AxisScalingForm() : language_(std::string(QMX_SOURCE_DIR) + "/data/Languages/") {
        language_.LanguageId = "en";
        fields_.AxisAutoScale.fill(true);
        line_ = std::make_unique<TLineSeries>(nullptr);
        for (int i = 0; i <= 10; ++i) line_->AddPointXY(i, i * 0.5);
        chart_->AttachSeries(*line_);
    }
    ~AxisScalingForm() override { chart_->RemoveSeries(*line_); }

    TAxisScalingContext Context() {
        return {app_, language_, fields_, [this] { return units_; }};
    }
    TChartAxis& Axis() { return chart_->LeftAxis(); }
    // A fixed range lo..hi on the axis.
    void Fix(double lo, double hi) {
        Axis().SetAutomatic(false);
        Axis().SetMinimum(std::min(Axis().GetMinimum(), lo));
        Axis().SetMaximum(hi);
        Axis().SetMinimum(lo);
    }
    // Runs fn on the dialog once it is up modally; a dialog left open
    // afterwards is ended with Abort.
    void WhenModal(std::function<void(TSkalowanieOsiForm&)> fn, int tries = 2000) {
        app_.Dispatcher().Post([this, fn, tries] {
            for (int i = 0; i < app_.Screen().FormCount(); ++i)
                if (auto* f = dynamic_cast<TSkalowanieOsiForm*>(app_.Screen().Forms(i)); f && f->Modal()) {
                    // The window becomes active first, so focus moves as
                    // on screen.
                    test_input::ProcessEvents();
                    fn(*f);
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
    // Types text over a field's text as the operator does, the field focused.
    static void Type(TRealSpinEdit& edit, const std::string& text) {
        edit.SetFocus();
        edit.SelectAll();
        for (char c : text) test_input::SendKey(edit, static_cast<uint16_t>(c), {}, c);
    }
    static std::string Loc(std::string s) {
        for (char& c : s)
            if (c == '.') c = LocaleFormatSettings().DecimalSeparator;
        return s;
    }
    bool Show(int kind = 1, bool velocity = false) {
        return dialog_.ShowAxisScalingForm(Axis(), kind, velocity, fields_.AxisAutoScale[2], fields_.AxisAutoScale[3]);
    }

    TScriptedDialogs dialogs_;
    TApplication app_{&dialogs_};
    TLanguage language_;
    TMainFields fields_;
    TUnitSettings units_;
    std::unique_ptr<TChart> chart_ = std::make_unique<TChart>(nullptr);
    std::unique_ptr<TLineSeries> line_;
    TAxisScalingDialog dialog_{Context()};
};

// The title names the axis, the fields hold the axis's range in the unit of
// its kind with that unit's decimals, and each "Auto" comes from its flag,
// disabling its field. Kinds 1 and 2 take the deviation unit.
TEST_F(AxisScalingForm, OpensOnTheAxisInItsUnit) {
    struct Case {
        int kind;
        bool velocity;
        int distanceUnit, velocityUnit;
        bool autoMax, autoMin;
        const char* title;
        const char* unit;
        const char* maxText;
    } cases[] = {
        {0, false, 0, 0, false, false, "Enter the X axis range", "mm", "8.2500"},
        {1, false, 0, 0, true, false, "Enter the Y axis range", "\u00B5m", "8.3"},
        {2, false, 0, 0, false, true, "Enter the Z axis range", "\u00B5m", "8.3"},
        {2, false, 2, 0, true, true, "Enter the Z axis range", "mils", "8.25"},
        {0, false, 2, 0, false, false, "Enter the X axis range", "inch", "8.250000"},
        {1, true, 0, 3, false, false, "Enter the Y axis range", "m/min", "8.250000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title + std::string(" ") + c.unit);
        units_.DistanceUnit = c.distanceUnit;
        units_.VelocityUnit = c.velocityUnit;
        Fix(-1.5, 8.25);
        fields_.AxisAutoScale[2] = c.autoMax;
        fields_.AxisAutoScale[3] = c.autoMin;
        WhenModal([&](TSkalowanieOsiForm& f) {
            EXPECT_EQ(f.SkalowanieOsiLabel->GetCaption(), c.title);
            EXPECT_EQ(f.GetCaption(), c.title);
            EXPECT_EQ(f.MaximumLabel_2->GetCaption(), c.unit);
            EXPECT_EQ(f.MinimumLabel_2->GetCaption(), c.unit);
            EXPECT_EQ(f.MaximumRealSpinEdit->GetText(), Loc(c.maxText));
            EXPECT_DOUBLE_EQ(f.MinimumRealSpinEdit->GetValue(), -1.5);
            EXPECT_EQ(f.AutoMaximumCheckBox->GetChecked(), c.autoMax);
            EXPECT_EQ(f.AutoMinimumCheckBox->GetChecked(), c.autoMin);
            EXPECT_EQ(f.MaximumRealSpinEdit->GetEnabled(), !c.autoMax);
            EXPECT_EQ(f.MinimumRealSpinEdit->GetEnabled(), !c.autoMin);
            // Both fields start in one column, their units and boxes after them.
            EXPECT_EQ(f.MaximumRealSpinEdit->GetLeft(), f.MinimumRealSpinEdit->GetLeft());
            EXPECT_GT(f.MaximumRealSpinEdit->GetLeft(), f.MaximumLabel_1->GetLeft() + f.MaximumLabel_1->GetWidth());
            EXPECT_EQ(f.MaximumLabel_2->GetLeft(), f.MinimumLabel_2->GetLeft());
            EXPECT_LT(f.MaximumLabel_2->GetLeft() + f.MaximumLabel_2->GetWidth(), f.AutoMaximumCheckBox->GetLeft());
            f.AnulujButton->UserClick();
        });
        EXPECT_FALSE(Show(c.kind, c.velocity));
    }
}

// The "Auto" boxes switch their fields off and on.
TEST_F(AxisScalingForm, AutoSwitchesItsFieldOff) {
    fields_.AxisAutoScale[2] = fields_.AxisAutoScale[3] = false;
    WhenModal([](TSkalowanieOsiForm& f) {
        f.AutoMaximumCheckBox->UserClick();
        EXPECT_FALSE(f.MaximumRealSpinEdit->GetEnabled());
        EXPECT_TRUE(f.MinimumRealSpinEdit->GetEnabled());
        f.AutoMaximumCheckBox->UserClick();
        f.AutoMinimumCheckBox->UserClick();
        EXPECT_TRUE(f.MaximumRealSpinEdit->GetEnabled());
        EXPECT_FALSE(f.MinimumRealSpinEdit->GetEnabled());
        f.AnulujButton->UserClick();
    });
    EXPECT_FALSE(Show());
}

// Leaving a field with the minimum not below the maximum is refused aloud:
// the field goes back to what it held, the other end and both "Auto" boxes
// stay, and Zastosuj then hands the axis what the operator left (earlier
// versions moved the other end instead: max -100 under min 0 gave -101..-100,
// a minimum of 10 under the velocity chart's automatic 4.817 gave 9..10).
TEST_F(AxisScalingForm, AFieldLeftOutOfOrderIsRefusedAndNothingElseMoves) {
    struct Case {
        const char* what;
        bool velocity, autoMax;
        double axisMin, axisMax;
        bool typeMaximum;
        const char* typed;
        const char* back;  // the field's text after the refusal
    } cases[] = {
        {"maximum -100 under the minimum 0", false, false, 0, 10, true, "-100", "10.0"},
        {"minimum 500 over the maximum 10", false, false, 0, 10, false, "500", "0.0"},
        {"minimum 10 over the automatic maximum 4.817", true, true, 0.5, 4.817, false, "10", "0.500"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fix(c.axisMin, c.axisMax);
        Axis().SetAutomaticMaximum(c.autoMax);
        fields_.AxisAutoScale[2] = c.autoMax;
        fields_.AxisAutoScale[3] = false;
        const size_t asked = dialogs_.Requests().size();
        dialogs_.AnswerMessage(mrOk);
        WhenModal([&](TSkalowanieOsiForm& f) {
            TRealSpinEdit& typed = c.typeMaximum ? *f.MaximumRealSpinEdit : *f.MinimumRealSpinEdit;
            TRealSpinEdit& other = c.typeMaximum ? *f.MinimumRealSpinEdit : *f.MaximumRealSpinEdit;
            const std::string otherText = other.GetText();
            Type(typed, c.typed);
            f.AutoMinimumCheckBox->SetFocus();  // the field is left
            test_input::ProcessEvents();
            ASSERT_EQ(dialogs_.Requests().size(), asked + 1);
            EXPECT_EQ(dialogs_.Requests().back().Text, "The minimum must be less than the maximum.");
            EXPECT_EQ(dialogs_.Requests().back().Icon, TMsgIcon::Error);
            EXPECT_EQ(typed.GetText(), Loc(c.back));
            EXPECT_EQ(other.GetText(), otherText);
            EXPECT_EQ(f.AutoMaximumCheckBox->GetChecked(), c.autoMax);
            EXPECT_FALSE(f.AutoMinimumCheckBox->GetChecked());
            // Coming back into the field and leaving it again asks nothing.
            typed.SetFocus();
            f.AutoMinimumCheckBox->SetFocus();
            test_input::ProcessEvents();
            EXPECT_EQ(dialogs_.Requests().size(), asked + 1);
            f.ZastosujButton->UserClick();
        });
        EXPECT_TRUE(Show(1, c.velocity));
        EXPECT_DOUBLE_EQ(Axis().GetMinimum(), c.axisMin);
        EXPECT_DOUBLE_EQ(Axis().GetMaximum(), c.axisMax);
        EXPECT_EQ(Axis().GetAutomaticMaximum(), c.autoMax);
        EXPECT_FALSE(Axis().GetAutomaticMinimum());
        EXPECT_EQ(fields_.AxisAutoScale[2], c.autoMax);
        EXPECT_FALSE(fields_.AxisAutoScale[3]);
    }
    EXPECT_TRUE(dialogs_.Failures().empty());
}

// Tab leaves a field as a click elsewhere does: a range out of order is
// refused at once and the field goes back, and the focus moves on to the
// next control, not into the field's own spin buttons.
TEST_F(AxisScalingForm, AFieldLeftWithTabIsRefusedAtOnce) {
    struct Case {
        const char* what;
        bool typeMaximum;
        const char* typed;
        const char* back;
    } cases[] = {
        {"maximum -100 under the minimum 0", true, "-100", "10.0"},
        {"minimum 500 over the maximum 10", false, "500", "0.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fix(0, 10);
        fields_.AxisAutoScale[2] = false;
        fields_.AxisAutoScale[3] = false;
        const size_t asked = dialogs_.Requests().size();
        dialogs_.AnswerMessage(mrOk);
        WhenModal([&](TSkalowanieOsiForm& f) {
            TRealSpinEdit& typed = c.typeMaximum ? *f.MaximumRealSpinEdit : *f.MinimumRealSpinEdit;
            Type(typed, c.typed);
            test_input::SendKey(*f.ActiveControl(), vk::Tab, {}, '\t');
            test_input::ProcessEvents();
            ASSERT_EQ(dialogs_.Requests().size(), asked + 1);
            EXPECT_EQ(dialogs_.Requests().back().Text, "The minimum must be less than the maximum.");
            EXPECT_EQ(typed.GetText(), Loc(c.back));
            const TWinControl* now = f.ActiveControl();
            ASSERT_NE(now, nullptr);
            EXPECT_NE(now->GetParent(), &typed);
            f.AnulujButton->UserClick();
        });
        EXPECT_FALSE(Show());
        EXPECT_DOUBLE_EQ(Axis().GetMinimum(), 0);
        EXPECT_DOUBLE_EQ(Axis().GetMaximum(), 10);
    }
    EXPECT_TRUE(dialogs_.Failures().empty());
}

// What Zastosuj hands the axis: the automatic ends and the flags from the
// boxes, and the typed range in every case, the automatic ends included; a
// text that is no number reads as the lower limit.
TEST_F(AxisScalingForm, ZastosujSetsTheAxisAndTheFlags) {
    struct Case {
        const char* what;
        bool autoMax, autoMin;
        const char* maxText;
        const char* minText;
        double axisMin, axisMax;
    } cases[] = {
        {"both automatic", true, true, "30", "20", 20, 30},
        {"fixed, wholly above the axis", false, false, "30", "20", 20, 30},
        {"fixed, wholly below the axis", false, false, "-20", "-30", -30, -20},
        {"automatic maximum only", true, false, "7", "-3", -3, 7},
        // Letters are refused at once with the field's message and the
        // field keeps the axis's minimum.
        {"no number in the minimum", false, false, "12", "abc", 0, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fix(0, 10);
        fields_.AxisAutoScale[2] = fields_.AxisAutoScale[3] = false;
        fields_.MeasuringBarReset = false;
        WhenModal([&](TSkalowanieOsiForm& f) {
            // Text set directly: the fields are left alone, as a mouse
            // click on Zastosuj after typing in them would.
            f.MaximumRealSpinEdit->SetText(Loc(c.maxText));
            const size_t asked = dialogs_.Requests().size();
            const bool letters = std::string(c.minText) == "abc";
            if (letters) dialogs_.AnswerMessage(mrOk);
            f.MinimumRealSpinEdit->SetText(c.minText);
            EXPECT_EQ(dialogs_.Requests().size(), asked + (letters ? 1 : 0));
            if (letters) {
                EXPECT_EQ(dialogs_.Requests().back().Text, "Enter a number from -50000000.0 to 50000000.0.");
            }
            if (c.autoMax) f.AutoMaximumCheckBox->UserClick();
            if (c.autoMin) f.AutoMinimumCheckBox->UserClick();
            f.ZastosujButton->UserClick();
        });
        EXPECT_TRUE(Show());
        EXPECT_EQ(Axis().GetAutomaticMaximum(), c.autoMax);
        EXPECT_EQ(Axis().GetAutomaticMinimum(), c.autoMin);
        EXPECT_EQ(Axis().GetAutomatic(), c.autoMax && c.autoMin);
        EXPECT_DOUBLE_EQ(Axis().GetMinimum(), c.axisMin);
        EXPECT_DOUBLE_EQ(Axis().GetMaximum(), c.axisMax);
        EXPECT_EQ(fields_.AxisAutoScale[2], c.autoMax);
        EXPECT_EQ(fields_.AxisAutoScale[3], c.autoMin);
        EXPECT_TRUE(fields_.MeasuringBarReset);
    }
}

// Enter in a field applies at once, without leaving it: Zastosuj itself
// refuses a minimum not below the maximum with a message, whether or not a
// field's exit has run, and the dialog stays open; the axis never sees
// the range (it would raise half-way, after taking the Auto switches), and
// cancelling then leaves the range and both Auto switches as they were.
TEST_F(AxisScalingForm, ZastosujRefusesAMinimumNotBelowTheMaximum) {
    struct Case {
        const char* what;
        double axisMin, axisMax;
        const char* maxText;  // nullptr: left as it is
        const char* minText;
        bool enterInMinimum;
        bool autoMax;
    } cases[] = {
        {"minimum 9 over maximum 4, Enter in the minimum", 0, 10, "4", "9", true, false},
        {"maximum 4 under minimum 6, Enter in the maximum", 6, 10, nullptr, "4", false, false},
        {"minimum at the maximum, Enter in the minimum", 0, 10, nullptr, "10", true, false},
        {"minimum 40 over the automatic maximum's 10", 0, 10, nullptr, "40", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fix(c.axisMin, c.axisMax);
        Axis().SetAutomaticMaximum(c.autoMax);
        fields_.AxisAutoScale[2] = c.autoMax;
        fields_.AxisAutoScale[3] = false;
        const size_t asked = dialogs_.Requests().size();
        dialogs_.AnswerMessage(mrOk);
        WhenModal([&](TSkalowanieOsiForm& f) {
            TRealSpinEdit& last = c.enterInMinimum ? *f.MinimumRealSpinEdit : *f.MaximumRealSpinEdit;
            if (c.maxText) Type(*f.MaximumRealSpinEdit, c.maxText);
            // Typed straight into the last field: the fields are not left.
            last.SetFocus();
            last.SelectAll();
            for (char ch : std::string(c.minText)) test_input::SendKey(last, static_cast<uint16_t>(ch), {}, ch);
            test_input::SendKey(last, vk::Return, {}, '\r');
            EXPECT_EQ(f.GetModalResult(), mrNone);
            ASSERT_EQ(dialogs_.Requests().size(), asked + 1);
            EXPECT_EQ(dialogs_.Requests().back().Text, "The minimum must be less than the maximum.");
            EXPECT_EQ(dialogs_.Requests().back().Icon, TMsgIcon::Error);
            f.AnulujButton->UserClick();
        });
        EXPECT_FALSE(Show());
        EXPECT_DOUBLE_EQ(Axis().GetMinimum(), c.axisMin);
        EXPECT_DOUBLE_EQ(Axis().GetMaximum(), c.axisMax);
        EXPECT_EQ(Axis().GetAutomaticMaximum(), c.autoMax);
        EXPECT_FALSE(Axis().GetAutomaticMinimum());
        EXPECT_EQ(fields_.AxisAutoScale[2], c.autoMax);
        EXPECT_FALSE(fields_.AxisAutoScale[3]);
    }
    EXPECT_TRUE(dialogs_.Failures().empty());
}

// Anuluj, Esc and closing the window leave the axis and the flags as they
// were, whatever was typed; the next use builds the dialog afresh.
TEST_F(AxisScalingForm, CancelLeavesTheAxisAlone) {
    const std::function<void(TSkalowanieOsiForm&)> ends[] = {
        [](TSkalowanieOsiForm& f) { f.AnulujButton->UserClick(); },
        [](TSkalowanieOsiForm& f) { test_input::SendKey(*f.ActiveControl(), vk::Escape, {}, '\x1b'); },
        [](TSkalowanieOsiForm& f) { f.Close(); },
    };
    for (const auto& end : ends) {
        SCOPED_TRACE(&end - ends);
        Fix(0, 10);
        fields_.AxisAutoScale[2] = false;
        fields_.AxisAutoScale[3] = true;
        fields_.MeasuringBarReset = false;
        WhenModal([&](TSkalowanieOsiForm& f) {
            Type(*f.MaximumRealSpinEdit, "40");
            f.AutoMaximumCheckBox->UserClick();
            f.AutoMinimumCheckBox->UserClick();
            end(f);
        });
        EXPECT_FALSE(Show());
        EXPECT_DOUBLE_EQ(Axis().GetMinimum(), 0);
        EXPECT_DOUBLE_EQ(Axis().GetMaximum(), 10);
        EXPECT_FALSE(Axis().GetAutomaticMaximum());
        EXPECT_FALSE(fields_.AxisAutoScale[2]);
        EXPECT_TRUE(fields_.AxisAutoScale[3]);
        EXPECT_TRUE(fields_.MeasuringBarReset);
        app_.ProcessMessages();
        EXPECT_EQ(dialog_.Form(), nullptr);
    }
}

// Both shipped languages name every text of the dialog.
TEST_F(AxisScalingForm, TextsInBothLanguages) {
    struct Case {
        const char* id;
        const char* title;
        const char* maximum;
        const char* minimum;
        const char* apply;
        const char* cancel;
    } cases[] = {
        {"en", "Enter the Y axis range", "Maximum", "Minimum", "&Apply", "&Cancel"},
        {"pl", "Podaj zakres osi Y", "Maksimum", "Minimum", "&Zastosuj", "&Anuluj"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        language_.LanguageId = c.id;
        WhenModal([&](TSkalowanieOsiForm& f) {
            EXPECT_EQ(f.GetCaption(), c.title);
            EXPECT_EQ(f.MaximumLabel_1->GetCaption(), c.maximum);
            EXPECT_EQ(f.MinimumLabel_1->GetCaption(), c.minimum);
            EXPECT_EQ(f.AutoMaximumCheckBox->GetCaption(), "Auto");
            EXPECT_EQ(f.AutoMinimumCheckBox->GetCaption(), "Auto");
            EXPECT_EQ(f.ZastosujButton->GetCaption(), c.apply);
            EXPECT_EQ(f.AnulujButton->GetCaption(), c.cancel);
            f.AnulujButton->UserClick();
        });
        EXPECT_FALSE(Show());
    }
}

// The sweep over both fields, in a length and a velocity unit: letters,
// nothing, huge and huge negative are refused with the field's message.
TEST_F(AxisScalingForm, EveryFieldRefusesWhatLiesOutsideItsRange) {
    for (const bool velocity : {false, true}) {
        SCOPED_TRACE(velocity ? "velocity" : "length");
        Fix(0, 10);
        size_t swept = 0;
        WhenModal([&](TSkalowanieOsiForm& f) {
            swept = test::SweepNumericFields(f, dialogs_).size();
            f.AnulujButton->UserClick();
        });
        EXPECT_FALSE(Show(1, velocity));
        EXPECT_EQ(swept, 2u);
        EXPECT_DOUBLE_EQ(Axis().GetMinimum(), 0);
        EXPECT_DOUBLE_EQ(Axis().GetMaximum(), 10);
    }
    EXPECT_TRUE(dialogs_.Failures().empty());
}

}  // namespace
}  // namespace qmx
