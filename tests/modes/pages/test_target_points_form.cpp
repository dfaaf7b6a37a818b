// The target points and target value dialogs offscreen with the shipped
// language files: what the windows add to their window-free rules
// (tests/modes/run/test_target_points.cpp, test_target_value.cpp): the
// copy they work on, "O&blicz" into the table and the edits, a cell typed
// and closed by Enter, the messages, the file dialogs, "&Zastosuj" and
// "&Anuluj", and the target value's units and answer.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/controls/real_spin_edit.h"
#include "core/language.h"
#include "core/main_state.h"
#include "modes/pages/positioning/target_points_form.h"
#include "modes/pages/positioning/target_value_form.h"
#include "modes/run/positioning/target_points.h"
#include "platform/controls/extctrls.h"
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

std::vector<double> Values(const TPunkt& points) {
    std::vector<double> v;
    for (const TPunktItem& p : points) v.push_back(p.Dystans);
    return v;
}

std::string Loc(std::string s) {
    for (char& c : s)
        if (c == '.') c = LocaleFormatSettings().DecimalSeparator;
    return s;
}

class DialogTest : public ::testing::Test, private TGuiFirst {
protected:
    DialogTest() : language_(std::string(QMX_SOURCE_DIR) + "/data/Languages/") {
        language_.LanguageId = "en";
        language_.LoadLanguageStrings("en");
    }

    // Runs fn on the modal dialog of type F once it is up; a dialog left
    // open is ended with Abort.
    template <class F>
    void WhenModal(std::function<void(F&)> fn, int tries = 2000) {
        app_.Dispatcher().Post([this, fn, tries] {
            for (int i = 0; i < app_.Screen().FormCount(); ++i)
                if (auto* f = dynamic_cast<F*>(app_.Screen().Forms(i)); f && f->Modal()) {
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
                WhenModal<F>(fn, tries - 1);
            } else {
                ADD_FAILURE() << "no modal dialog";
            }
        });
    }
    std::string Text(const char* key) const { return language_.GetLanguageText(key); }

    TScriptedDialogs dialogs_;
    TApplication app_{&dialogs_};
    TLanguage language_;
    TMainFields fields_;
    TUnitSettings units_;
};

class TargetPointsForm : public DialogTest {
protected:
    TTargetPointsContext Context() {
        TTargetPointsContext c{app_, language_, fields_, dialogs_, targets_};
        c.Units = [this] { return units_; };
        c.RotaryMode = [] { return false; };
        c.PictureName = [] { return std::string("liniowe"); };
        c.LoadPicture = [this](TImage&, const std::string& name) { pictures_.push_back(name); };
        c.SetStartPointShown = [this](double v) { startShown_.push_back(v); };
        c.LastPointsFile = &lastFile_;
        return c;
    }
    // Types into the table's selected cell (the first key opens the
    // editor, the editor takes the rest) and closes the editor by Enter.
    static void TypeCell(TStringGrid& g, const std::string& text) {
        g.SetFocus();
        test_input::SendKey(g, static_cast<uint16_t>(text[0]), {}, text[0]);
        g.InplaceEditByUser(text);
        test_input::SendKey(g, vk::Return);
    }

    TPunkt targets_;
    std::vector<std::string> pictures_;
    std::vector<double> startShown_;
    std::string lastFile_;
    TTargetPointsDialog dialog_{Context()};
};

TEST_F(TargetPointsForm, GeneratesIntoTheTableAndAppliesToTheRun) {
    targets_.Add().Dystans = 7;
    WhenModal<TPunktyForm>([&](TPunktyForm& f) {
        EXPECT_EQ(f.GetCaption(), "Target points");
        EXPECT_EQ(Values(f.EditedPoints), std::vector<double>{7});
        EXPECT_EQ(pictures_, std::vector<std::string>{"liniowe"});
        TStringGrid& g = *f.TabelaPunktowStringGrid;
        EXPECT_EQ(g.Cells(1, 0), Text("InfoPunkt") + " [mm]");
        EXPECT_EQ(g.Cells(0, 2), Text("InfoNowy"));
        EXPECT_EQ(g.GetRow(), 2);
        // The pairs are separate choices: end point and number of points.
        f.ParametryPunktKoncowyRadioButton->UserClick();
        EXPECT_TRUE(f.ParametryOdstepRadioButton->GetChecked());
        EXPECT_FALSE(f.ParametryDystansRealSpinEdit->GetEnabled());
        EXPECT_TRUE(f.ParametryPunktKoncowyRealSpinEdit->GetEnabled());
        f.ParametryPunktStartowyRealSpinEdit->SetValue(100);
        f.ParametryPunktKoncowyRealSpinEdit->SetValue(0);
        f.ParametryOdstepRealSpinEdit->SetValue(25);
        f.ParametryObliczButton->UserClick();
        EXPECT_EQ(Values(f.EditedPoints), (std::vector<double>{100, 75, 50, 25, 0}));
        EXPECT_DOUBLE_EQ(f.ParametryDystansRealSpinEdit->GetValue(), 100);
        EXPECT_DOUBLE_EQ(f.ParametryLiczbaPunktowRealSpinEdit->GetValue(), 5);
        EXPECT_EQ(g.GetRowCount(), 7);
        EXPECT_EQ(g.Cells(1, 2), Loc("75.0000"));
        EXPECT_EQ(g.GetRow(), 6);
        // The new row takes 60 into the descending list; 75 again adds nothing.
        TypeCell(g, Loc("60"));
        EXPECT_EQ(Values(f.EditedPoints), (std::vector<double>{100, 75, 60, 50, 25, 0}));
        TypeCell(g, Loc("75"));
        EXPECT_EQ(f.EditedPoints.Count(), 6);
        EXPECT_TRUE(targets_.Count() == 1);  // the run's list untouched so far
        f.ZastosujButton->UserClick();
    });
    EXPECT_TRUE(dialog_.ShowTargetPoints());
    EXPECT_EQ(Values(targets_), (std::vector<double>{100, 75, 60, 50, 25, 0}));
    EXPECT_EQ(startShown_, std::vector<double>{100});
    EXPECT_TRUE(fields_.MeasuringBarReset);
    EXPECT_TRUE(dialogs_.Requests().empty());
}

TEST_F(TargetPointsForm, MessagesAndCancelKeepTheRunsList) {
    targets_.Add().Dystans = 1;
    targets_.Add().Dystans = 2;
    dialogs_.AnswerMessage(mrOk);  // "ErrDystRozZero"
    dialogs_.AnswerMessage(mrOk);  // "ErrBladWprWartLiczb"
    dialogs_.AnswerOpen(std::string("/no/such/points.txt"));
    dialogs_.AnswerMessage(mrOk);  // "ErrBladOdczPlikDane"
    dialogs_.AnswerMessage(mrOk);  // "InfoUsunWszPunkt": OK
    dialogs_.AnswerMessage(mrOk);  // "ErrZaMalPunkt"
    WhenModal<TPunktyForm>([&](TPunktyForm& f) {
        f.ParametryDystansRealSpinEdit->SetValue(0);
        f.ParametryObliczButton->UserClick();
        TypeCell(*f.TabelaPunktowStringGrid, "x1");
        f.ParametryWczytajButton->UserClick();
        EXPECT_EQ(Values(f.EditedPoints), (std::vector<double>{1, 2}));  // a failed load keeps the list
        EXPECT_EQ(lastFile_, "/no/such/points.txt");
        f.TabelaPunktowUsunWszystkieButton->UserClick();
        EXPECT_EQ(f.EditedPoints.Count(), 0);
        EXPECT_FALSE(f.ZastosujButton->GetEnabled());
        f.ZastosujButtonClick(f);  // refused without points
        EXPECT_EQ(f.GetModalResult(), mrNone);
        f.AnulujButton->UserClick();
    });
    EXPECT_TRUE(dialog_.ShowTargetPoints());  // true whatever the operator chose
    EXPECT_EQ(Values(targets_), (std::vector<double>{1, 2}));
    std::vector<std::string> texts;
    for (const auto& r : dialogs_.Requests()) texts.push_back(r.Kind == TDialogKind::Open ? "open " + r.Text : r.Text);
    EXPECT_EQ(texts,
              (std::vector<std::string>{Text("ErrDystRozZero"), Text("ErrBladWprWartLiczb"), "open Target point files",
                                        Text("ErrBladOdczPlikDane"), Text("InfoUsunWszPunkt"), Text("ErrZaMalPunkt")}));
    EXPECT_EQ(dialogs_.Requests()[2].File.Filter, "Target point files (*.txt)|*.txt|All files (*.*)|*.*");
    EXPECT_EQ(dialogs_.Requests()[4].Buttons, TMsgButtons::OKCancel);
}

// The picture library of the program may lack the set-up picture of the
// method: the dialog still opens, its picture empty.
TEST_F(TargetPointsForm, OpensWithoutTheSetUpPicture) {
    TTargetPointsContext c = Context();
    c.LoadPicture = [](TImage&, const std::string& name) {
        throw std::runtime_error("no picture " + name + " in the library");
    };
    TTargetPointsDialog dialog(c);
    bool shown = false;
    WhenModal<TPunktyForm>([&](TPunktyForm& f) {
        shown = true;
        f.AnulujButton->UserClick();
    });
    dialog.ShowTargetPoints();
    EXPECT_TRUE(shown);
}

TEST_F(TargetPointsForm, SavesAndLoadsThroughTheFileDialogs) {
    const std::string dir = ::testing::TempDir();
    const std::string file = dir + "qmx_target_points_form.txt";
    for (double v : {0.0, 12.5, 25.0}) targets_.Add().Dystans = v;
    dialogs_.AnswerSave(file);
    dialogs_.AnswerOpen(file);
    WhenModal<TPunktyForm>([&](TPunktyForm& f) {
        f.ParametryZapiszButton->UserClick();
        EXPECT_EQ(lastFile_, file);
        f.TabelaPunktowStringGrid->SetRow(1);
        f.TabelaPunktowUsunPunktButton->UserClick();
        EXPECT_EQ(Values(f.EditedPoints), (std::vector<double>{12.5, 25}));
        f.ParametryWczytajButton->UserClick();
        EXPECT_EQ(Values(f.EditedPoints), (std::vector<double>{0, 12.5, 25}));
        EXPECT_DOUBLE_EQ(f.ParametryLiczbaPunktowRealSpinEdit->GetValue(), 3);
        f.AnulujButton->UserClick();
    });
    EXPECT_TRUE(dialog_.ShowTargetPoints());
    ASSERT_EQ(dialogs_.Requests().size(), 2u);
    EXPECT_EQ(dialogs_.Requests()[0].File.FileName, Text("FilePozPunkt"));
    EXPECT_EQ(dialogs_.Requests()[0].File.DefaultExt, "txt");
    EXPECT_TRUE(dialogs_.Requests()[0].File.OverwritePrompt);
    std::filesystem::remove(file);
}

// The points as the target points file holds them, byte for byte.
std::string PointsFileBytes(const TPunkt& points) {
    const std::string file = ::testing::TempDir() + "qmx_target_points_bytes.txt";
    EXPECT_TRUE(SavePointsFile(points, file));
    std::ifstream in(file, std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), {}};
    in.close();
    std::filesystem::remove(file);
    return bytes;
}

// A table shown rounded by its unit never goes back: applied unchanged, or
// with a cell opened and closed by Enter untyped, the run's points (and so
// the file written from them) stay byte for byte under every length unit; a
// typed point is taken at full precision.
TEST_F(TargetPointsForm, PointsLeftAsShownStayByteForByte) {
    const struct {
        int distanceUnit;
        const char* typed;
        double typedMm;
    } cases[] = {{0, "3.1234567", 3.1234567},
                 {1, "3.1234567", 3.1234567},  // points are shown in mm or inch
                 {2, "0.12345678", 0.12345678 * 25.4},
                 {3, "0.12345678", 0.12345678 * 25.4}};
    const std::vector<double> stored{123.4567891, 12.3456789, 1.00012345, 0.0001};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.distanceUnit);
        units_.DistanceUnit = c.distanceUnit;
        for (int typed = 0; typed < 3; ++typed) {
            SCOPED_TRACE(typed);
            targets_.Clear();
            for (double v : stored) targets_.Add().Dystans = v;
            const std::string before = PointsFileBytes(targets_);
            WhenModal<TPunktyForm>([&](TPunktyForm& f) {
                TStringGrid& g = *f.TabelaPunktowStringGrid;
                if (typed == 1) {
                    // Opened on the second point and closed by Enter as shown.
                    g.SetRow(2);
                    g.SetFocus();
                    g.ShowEditor();
                    g.InplaceEditByUser(g.Cells(1, 2));
                    test_input::SendKey(g, vk::Return);
                } else if (typed == 2) {
                    g.SetRow(g.GetRowCount() - 1);
                    TypeCell(g, Loc(c.typed));
                }
                f.ZastosujButton->UserClick();
            });
            EXPECT_TRUE(dialog_.ShowTargetPoints());
            if (typed < 2) {
                EXPECT_EQ(Values(targets_), stored);
                EXPECT_EQ(PointsFileBytes(targets_), before);
            } else {
                std::vector<double> v = Values(targets_);
                ASSERT_EQ(v.size(), stored.size() + 1);
                EXPECT_NEAR(v[2], c.typedMm, 1e-12);
                v.erase(v.begin() + 2);
                EXPECT_EQ(v, stored);
            }
        }
    }
}

class TargetValueForm : public DialogTest {
protected:
    TTargetValueContext Context() {
        return {app_, language_, fields_, [this] { return units_; }, [this] { return rotary_; }};
    }
    bool rotary_ = false;
    TTargetValueDialog dialog_{Context()};
};

TEST_F(TargetValueForm, OffersThePlannedTargetAndTakesTheAnswer) {
    struct TCase {
        bool Rotary;
        int DistanceUnit, AngleUnit;
        double Target;
        const char* Shown;
        const char* Unit;
        const char* Typed;
        double Answer;
    };
    for (const TCase& k :
         {TCase{false, 0, 0, 125.5, "125.5000", "mm", "126.25", 126.25},
          TCase{false, 2, 0, 254, "10.000000", "inch", "11", 279.4},
          TCase{true, 0, 1, 7200, "2.000", "deg", "2.5", 9000}, TCase{true, 0, 0, 7200, "2.000", "deg", "2.5", 9000}}) {
        SCOPED_TRACE(k.Shown);
        rotary_ = k.Rotary;
        units_.DistanceUnit = k.DistanceUnit;
        units_.AngleUnit = k.AngleUnit;
        units_.RotaryMode = k.Rotary;
        units_.ProgramMode = 3;
        WhenModal<TPodajZadanaForm>([&](TPodajZadanaForm& f) {
            EXPECT_EQ(f.GetCaption(), "Enter the new target value");
            EXPECT_EQ(f.WartoscRealSpinEdit->GetText(), Loc(k.Shown));
            EXPECT_EQ(f.JednostkaLabel->GetCaption(), k.Unit);
            f.WartoscRealSpinEdit->SetText(Loc(k.Typed));
            f.ZastosujButton->UserClick();
        });
        EXPECT_NEAR(dialog_.ConfirmTarget(k.Target), k.Answer, 1e-9);
        // Cancel gives exactly the planned target back.
        WhenModal<TPodajZadanaForm>([&](TPodajZadanaForm& f) {
            f.WartoscRealSpinEdit->SetText(Loc(k.Typed));
            f.AnulujButton->UserClick();
        });
        EXPECT_EQ(dialog_.ConfirmTarget(k.Target), k.Target);
    }
}

// The sweep over the numeric fields of both dialogs: letters, nothing, huge
// and huge negative are refused with the field's message, each field
// keeping a value in its range.
TEST_F(TargetPointsForm, EveryFieldRefusesWhatLiesOutsideItsRange) {
    size_t swept = 0;
    WhenModal<TPunktyForm>([&](TPunktyForm& f) {
        swept = test::SweepNumericFields(f, dialogs_).size();
        f.AnulujButton->UserClick();
    });
    dialog_.ShowTargetPoints();
    EXPECT_EQ(swept, 5u);
    EXPECT_TRUE(dialogs_.Failures().empty());
}

TEST_F(TargetValueForm, EveryFieldRefusesWhatLiesOutsideItsRange) {
    size_t swept = 0;
    WhenModal<TPodajZadanaForm>([&](TPodajZadanaForm& f) {
        swept = test::SweepNumericFields(f, dialogs_).size();
        f.AnulujButton->UserClick();
    });
    dialog_.ConfirmTarget(10);
    EXPECT_EQ(swept, 1u);
    EXPECT_TRUE(dialogs_.Failures().empty());
}

}  // namespace
}  // namespace qmx
