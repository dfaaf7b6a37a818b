// The held run against every control that decides the next run, in the
// running program: each family's run (positioning on one and three axes,
// rotary, a straightness line of each optics, velocity, FFT, dynamic), held
// finished and unsaved, saved, or opened from a file, shown on each view of
// it (its measuring page, results, table, 3D view, the service page), meets
// each control that reaches it: every tab of Configuration applied through
// the dialog itself, the service page's "Reload settings", a lamp's
// re-entry, the page's own lists. A control either leaves the run exactly
// as it was (the file saved after it is byte-identical to the one saved
// before, nothing asked) or asks the held run's own save question; Cancel
// leaves the run, its facts and the control as they were.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "test_util/file_bytes.h"
#include "app/main_form.h"
#include "app/qmx_application.h"
#include "config/forms/configuration_dialog.h"
#include "config/forms/method_buttons.h"
#include "core/controls/real_spin_edit.h"
#include "core/language.h"
#include "core/main_pages.h"
#include "core/main_state.h"
#include "core/measurement_mode.h"
#include "core/message_boxes.h"
#include "core/settings.h"
#include "evaluation/flatness_run.h"
#include "evaluation/velocity_run.h"
#include "modes/pages/dynamic/dynamic_page_window.h"
#include "modes/pages/fft/fft_page_window.h"
#include "modes/pages/positioning/positioning_page_form.h"
#include "modes/pages/straightness/straightness_window.h"
#include "modes/pages/velocity/velocity_window.h"
#include "modes/run/common/page_faces.h"
#include "modes/run/common/page_family.h"
#include "modes/run/flatness/flatness_page.h"
#include "modes/run/flatness_page_fakes.h"
#include "modes/run/positioning/positioning_files.h"
#include "modes/run/report_page_fakes.h"
#include "modes/sampling/sampling_handlers.h"
#include "modes/service/service_page.h"
#include "platform/controls/buttons.h"
#include "platform/controls/extctrls.h"
#include "platform/controls/menus.h"
#include "platform/controls/notebook.h"
#include "platform/controls/qt_dispatcher.h"
#include "platform/controls/stdctrls.h"
#include "platform/rtl/dialogs.h"
#include "shell_fixture.h"
#include "test_util/run_command.h"
#include "test_util/when_modal.h"

namespace qmx {
namespace {

namespace fs = std::filesystem;

enum class THeld { FinishedUnsaved, Saved, Opened };
const char* HeldName(THeld h) {
    static const char* names[] = {"finished unsaved", "saved", "opened"};
    return names[static_cast<int>(h)];
}

// The run families and how their run is made and held.
enum class TFamily { Linear1D, Linear3D, Rotary, Angular, Wollaston, PitchYaw, Velocity, FFT, Dynamic, GridMap };

bool IsPositioning(TFamily f) { return f == TFamily::Linear1D || f == TFamily::Linear3D || f == TFamily::Rotary; }
bool IsLine(TFamily f) { return f == TFamily::Angular || f == TFamily::Wollaston || f == TFamily::PitchYaw; }

int RunPageOfFamily(TFamily f) {
    if (IsPositioning(f)) return pgPositioning;
    if (IsLine(f)) return pgStraightness;
    switch (f) {
        case TFamily::Velocity: return pgVelocity;
        case TFamily::FFT: return pgFFT;
        case TFamily::GridMap: return pgFlatness;
        default: return pgDynamic;
    }
}

const char* FamilyName(TFamily f) {
    static const char* names[] = {"linear 1D", "linear 3D", "rotary",   "angular line", "Wollaston line",
                                  "pitch/yaw line", "velocity", "FFT", "dynamic", "grid map"};
    return names[static_cast<int>(f)];
}

std::vector<int> ViewsOf(TFamily f) {
    if (IsPositioning(f)) return {pgPositioning, pgPositioningReport, pgPositioningTable, pgService};
    if (IsLine(f)) return {pgStraightness, pgStraightnessTable, pgStraightness3D, pgService};
    if (f == TFamily::GridMap) return {pgFlatness, pgService};
    return {RunPageOfFamily(f), pgService};
}

const char* ViewName(int view) {
    switch (view) {
        case pgPositioning: return "measuring page";
        case pgPositioningReport: return "results";
        case pgPositioningTable: return "table";
        case pgStraightness: return "line's results";
        case pgStraightnessTable: return "line's table";
        case pgStraightness3D: return "3D view";
        case pgService: return "service page";
        case pgFlatness: return "flatness page";
        default: return "its page";
    }
}

// Five stations of a cycle; a three-axis cycle has its side axes too.
TCyklItem Cycle(double scale, bool threeAxis) {
    TCyklItem c;
    for (int i = 0; i < 5; ++i) {
        c.Punkt.Add() = TPunktItem{50.0 * i, scale * 0.001 * (i - 2), -scale * 0.0005 * i};
        if (!threeAxis) continue;
        c.Punkt_X.Add() = TPunktItem{50.0 * i, scale * 0.0007 * i, 0};
        c.Punkt_Y.Add() = TPunktItem{50.0 * i, -scale * 0.0003 * i, 0};
    }
    return c;
}

class HeldRunProofTest : public test::QuietShellTest {
protected:
    HeldRunProofTest() : QuietShellTest("qmx_held_proof_") {}

    TMainForm& Built() {
        TMainForm& f = StartWindow();
        // The save questions' Yes would go through the machine data: the
        // recording dialogs stand in; Configuration is the window's own.
        IConfigurationDialogs* configuration = f.ModeDialogs().Configuration;
        f.ModeDialogs() = recordedDialogs_.All();
        f.ModeDialogs().Configuration = configuration;
        // The targets come from a list (a method other than the linear one
        // takes them so; Apply opens no target dialog).
        f.MenuItem("PunktyListaMenuItem")->SetChecked(true);
        shell_->Settings.LinearPositioningConfig.Punkty = 1;
        files_ = folder_->Root / "files";
        fs::create_directories(files_);
        settings_ = shell_->Settings;
        return f;
    }

    std::string File(const std::string& name) const { return (files_ / name).string(); }

    // A straightness line file of the optics' variant, written by the model.
    std::string LineFile(const std::string& variant) const {
        const std::string file = (folder_->Root / ("line" + variant + ".dt4")).string();
        if (fs::exists(file)) return file;
        const std::string script =
            std::string(QMX_PYTHON) + " '" + QMX_SOURCE_DIR + "/tests/modes/run/straightness_dt4.py'";
        const auto r =
            test::RunCommand(script + " write '" + file + "' " + variant + " 0,0,0 100,3.5,1.5 200,-1.25,-2 300,2,0.5");
        EXPECT_EQ(r.ExitCode, 0) << r.Out;
        return file;
    }

    static const char* Extension(TFamily fam) {
        switch (fam) {
            case TFamily::Linear1D:
            case TFamily::Linear3D: return "dt2";
            case TFamily::Rotary: return "dt11";
            case TFamily::Velocity: return "dt3";
            case TFamily::FFT: return "dt7";
            case TFamily::Dynamic: return "dt10";
            case TFamily::GridMap: return "dt5";
            default: return "dt4";
        }
    }

    // The run's saved flag, its own.
    bool RunSaved(TMainForm& f, TFamily fam) {
        if (IsPositioning(fam)) return f.PositioningRun().DataSaved;
        if (IsLine(fam)) return f.StraightnessPage()->Logic().Run().DataSaved;
        if (fam == TFamily::Velocity) return f.VelocityPage()->Run().Saved();
        if (fam == TFamily::GridMap) return f.FlatnessRun().Saved();
        return f.State().Fields.DataSaved;
    }
    void SetRunSaved(TMainForm& f, TFamily fam, bool saved) {
        if (IsPositioning(fam)) f.PositioningRun().DataSaved = saved;
        else if (IsLine(fam)) f.StraightnessPage()->Logic().Run().DataSaved = saved;
        else if (fam == TFamily::Velocity) f.VelocityPage()->Run().SetSaved(saved);
        // As after a line measured in this session.
        else if (fam == TFamily::GridMap) const_cast<TFlatnessRun&>(f.FlatnessRun()).SetSaved(saved);
        else f.State().Fields.DataSaved = saved;
    }

    // The family's run held in the state: `before` is its file as saved now.
    void Hold(TMainForm& f, TFamily fam, THeld held) {
        TMainState& s = f.State();
        // Each row from the settings in force, as after the start.
        s.ApplySettings(shell_->Settings);
        f.MenuItem("PunktyListaMenuItem")->SetChecked(true);
        s.Modes.Run.Set(false);
        s.Modes.MPSMode = false;
        s.Modes.FlatnessPageMode = 0;
        s.Fields.FlatnessLineMode = false;
        const bool rotary = fam == TFamily::Rotary;
        s.Modes.RotaryMode.Set(rotary);
        s.Modes.RotaryRun = rotary;
        TNaglowekPliku& h = s.HeldRun().Header;
        h.DataPomiaru = "2026-12-18 10:41";
        h.TemperaturaPowietrza = "20.31";
        h.TemperaturaMaterialu = "20.12";
        h.Wilgotnosc = "41";
        h.Cisnienie = "1013.2";
        h.TypMaszyny = "VMC 850";
        h.Operator = "A. Nowak";
        const int page = RunPageOfFamily(fam);
        IMeasurementMode& face = f.PageFace(page);
        before_ = File(std::string("before.") + Extension(fam));
        if (fam == TFamily::GridMap) {
            // A grid of 4 x 4 lines, written by the model.
            const std::string map = (folder_->Root / "grid.dt5").string();
            if (!fs::exists(map)) {
                std::string points;
                for (int line = 0; line < 8; ++line)
                    for (int i = 0; i < 5; ++i)
                        points += " " + std::to_string(line) + ":" + std::to_string(75 * i) + "," +
                            std::to_string(0.1 * i + 0.01 * line) + ",0";
                const std::string model =
                    std::string(QMX_PYTHON) + " '" + QMX_SOURCE_DIR + "/tests/modes/run/flatness_files.py'";
                ASSERT_EQ(test::RunCommand(model + " write '" + map + "' 'methode: 1; axis number (h/v): 4 / 4'" +
                                           points)
                              .ExitCode,
                          0);
            }
            f.SetProgramMode(pgFlatness);
            ASSERT_TRUE(face.ReadFile(map, false));
        } else if (IsLine(fam)) {
            const char* variant = fam == TFamily::Angular ? "1" : fam == TFamily::Wollaston ? "2" : "40";
            f.SetProgramMode(pgStraightness);
            ASSERT_TRUE(face.ReadFile(LineFile(variant), false));
        } else {
            switch (fam) {
                case TFamily::Linear1D:
                case TFamily::Linear3D:
                case TFamily::Rotary: {
                    const bool threeAxis = fam == TFamily::Linear3D;
                    s.Modes.Positioning3D = threeAxis;
                    s.Modes.MeasurementKind.Set(threeAxis ? 1 : rotary ? 3 : 0);
                    TPositioningRun& run = f.PositioningRun();
                    run.TargetPoints.Clear();
                    for (int i = 0; i < 5; ++i) run.TargetPoints.Add().Dystans = 50.0 * i;
                    run.CurrentCycles.Clear();
                    for (int k = 0; k < 3; ++k) run.CurrentCycles.Add().Assign(Cycle(k + 1, threeAxis));
                    run.MeasuredMethod = s.Modes.PositioningMethod;
                    break;
                }
                case TFamily::Velocity: {
                    auto* w = dynamic_cast<TVelocityPageWindow*>(&f.PageFace(pgVelocity));
                    ASSERT_NE(w, nullptr);
                    TVelValue values;
                    for (double v : {10.0, 12.0, 11.0}) values.Add().Value = v;
                    w->Run().Load(values);
                    break;
                }
                default: {
                    if (fam == TFamily::FFT) f.FFTPage()->Logic();
                    else f.DynamicPage()->Logic();
                    TCykl& cycles =
                        fam == TFamily::FFT ? f.Sampling()->FftRun.Cycles : f.Sampling()->DynamicRun.Cycles;
                    cycles.Clear();
                    TCyklItem& c = cycles.Add();
                    for (int i = 0; i < 64; ++i) c.Punkt.Add() = TPunktItem{0.001 * i, 0.002 * (i % 7), 0};
                    // The samples as the page holds a finished run: its
                    // charts' columns made from the increments.
                    f.SetProgramMode(page);
                    face.Reapply(false);
                    break;
                }
            }
            SetRunSaved(f, fam, false);
            f.SetProgramMode(page);
        }
        ASSERT_TRUE(face.HasData());
        ASSERT_TRUE(face.WriteFile(before_, false));
        if (held == THeld::Opened) ASSERT_TRUE(face.ReadFile(before_, false));
        if (held == THeld::FinishedUnsaved) SetRunSaved(f, fam, false);
        f.SetProgramMode(page);
        ASSERT_TRUE(face.HasData());
    }

    // The view shown; the service page is opened from the run's last view.
    void Show(TMainForm& f, TFamily fam, int view) {
        if (view == pgService) {
            Show(f, fam, ViewsOf(fam)[ViewsOf(fam).size() - 2]);
            f.OpenServicePage();
            ASSERT_EQ(f.MainNotebook->GetPageIndex(), pgService);
            return;
        }
        switch (view) {
            case pgPositioning:
                f.SetProgramMode(pgPositioning);
                f.PositioningWindow()->ShowButtonPage(1);  // the stopped run's cycle buttons
                break;
            case pgStraightness:
                f.SetProgramMode(pgStraightness);
                f.StraightnessPage()->Logic().ShowStraightnessResults();
                break;
            case pgStraightnessTable:
                Show(f, fam, pgStraightness);
                f.MenuItem("TabelaPomiarowMenuItem")->Click();
                break;
            case pgStraightness3D:
                Show(f, fam, pgStraightness);
                f.PageFace(pgStraightness3D).Enter(true);
                break;
            default: f.SetProgramMode(view); break;
        }
        ASSERT_EQ(f.MainNotebook->GetPageIndex(), view);
    }

public:
    // Configuration opened on the view shown, `change` made, applied.
    void Configure(TMainForm& f, const std::function<void(TKonfiguracjaForm&)>& change) {
        // Offered on the view shown, as the operator finds it.
        f.UpdateMenus();
        TMenuItem& item = *f.MenuItem("KonfiguracjaMenuItem");
        ASSERT_TRUE(item.GetVisible() && item.GetEnabled()) << "Configuration is not offered here";
        test::WhenModal<TKonfiguracjaForm>(shell_->App(), [&](TKonfiguracjaForm& d) {
            change(d);
            d.ZastosujButton->UserClick();
        });
        f.MenuItem("KonfiguracjaMenuItem")->Click();
    }

    std::string SettingsFile() const { return folder_->SettingsFile(); }

protected:
    std::vector<std::string> BoxesSince(size_t from) const {
        std::vector<std::string> boxes;
        for (size_t i = from; i < dialogs_.Requests().size(); ++i)
            if (dialogs_.Requests()[i].Kind == TDialogKind::MessageBox) boxes.push_back(dialogs_.Requests()[i].Text);
        return boxes;
    }
    std::string Text(const char* key) const { return shell_->Language().GetLanguageText(key); }

    fs::path files_;
    std::string before_;
    TSettingsValues settings_;
};

// A control of the next run's and what a technician expects of it over a
// held run.
struct TControlRow {
    const char* Name;
    // Whether the control reaches the run at all on this view (a lamp is
    // not on the service page; a page's own list is on its page).
    std::function<bool(TFamily, int view)> Reaches;
    // Whether it starts the held run afresh (so its save question comes
    // first): written from what changes how the run is read.
    std::function<bool(TFamily, int view)> Restarts;
    // The questions of the control itself before the run's (answered Yes).
    std::function<std::vector<const char*>(TFamily)> Own;
    // The control as the operator works it.
    std::function<void(HeldRunProofTest&, TMainForm&, TFamily)> Apply;
    // The control's value: kept when the run's question is cancelled.
    std::function<int(TMainForm&)> Value;
    // Whether the view offers the control over the run now (none: always);
    // one not offered leaves the run as it was.
    std::function<bool(TMainForm&)> Offered = {};
    // The file may name another display unit of a run's angles.
    bool DisplayUnit = false;
};

// The two files alike, but for the angle unit the variant of a rotary or
// pitch/yaw file names (its second character), where `unitMayDiffer`; a
// dynamic record's drawn column aside, where `drawnColumn`.
bool SameFile(const std::string& a, const std::string& b, bool unitMayDiffer, bool drawnColumn = false) {
    if (a == b) return true;
    if (drawnColumn && a.size() == b.size() && a.size() > 1191) {
        // A dynamic record's second column is its chart as last drawn (in
        // the display unit and kind shown, made again at every read): the
        // header and the samples are the record.
        for (size_t i = 0; i < a.size(); ++i) {
            const bool drawn = i >= 1191 && (i - 1191) % 24 >= 8 && (i - 1191) % 24 < 16;
            if (!drawn && a[i] != b[i]) return false;
        }
        return true;
    }
    if (!unitMayDiffer || a.size() != b.size()) return false;
    size_t differ = 0, at = 0;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) ++differ, at = i;
    // The header's variant: a short string at offset 91 of two characters,
    // the run's kind and the unit.
    constexpr size_t kVariant = 91;
    return differ == 1 && at == kVariant + 2 && a[kVariant] == '\x02';
}

}  // namespace

// The row runner sees the fixture's members.
class HeldRunProofRows : public HeldRunProofTest {
protected:
    void Row(TMainForm& f, TFamily fam, THeld held, int view, const TControlRow& c) {
        SCOPED_TRACE(std::string(c.Name) + " | " + FamilyName(fam) + " | " + HeldName(held) + " | " + ViewName(view));
        static_cast<TSettingsValues&>(shell_->Settings) = settings_;
        Hold(f, fam, held);
        if (HasFatalFailure()) return;
        Show(f, fam, view);
        if (HasFatalFailure()) return;
        const int page = RunPageOfFamily(fam);
        IMeasurementMode& face = f.PageFace(page);
        const THeldRunFacts facts = f.State().HeldRun();
        const uint8_t method = f.PositioningRun().Method();
        const bool unsaved = held == THeld::FinishedUnsaved;
        const bool offered = !c.Offered || c.Offered(f);
        const bool restarts = offered && c.Restarts(fam, view);
        const int value = c.Value ? c.Value(f) : 0;

        std::vector<std::string> expected;
        if (c.Own)
            for (const char* key : c.Own(fam)) {
                expected.push_back(Text(key));
                dialogs_.AnswerMessage(mrYes);
            }
        if (restarts && unsaved) {
            expected.push_back(Text("InfoPomNieZap"));
            dialogs_.AnswerMessage(mrCancel);
        }
        const size_t from = dialogs_.Requests().size();
        if (offered) c.Apply(*this, f, fam);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(dialogs_.Failures().empty()) << dialogs_.Failures().front();
        EXPECT_EQ(dialogs_.PendingAnswers(), 0u);
        EXPECT_EQ(BoxesSince(from), expected);
        // An answer left over would answer the next row's question.
        while (dialogs_.PendingAnswers() > 0)
            dialogs_.MessageBox({"left over", "", TMsgButtons::YesNoCancel, TMsgIcon::None});

        if (restarts && !unsaved) {
            // Nothing unsaved to lose: the next run starts afresh.
            EXPECT_FALSE(face.HasData()) << "the run stayed under the next run's settings";
            return;
        }
        // Left as it was, or kept by Cancel: the run, its facts, its saved
        // state and the control as they were; its file as saved before.
        ASSERT_TRUE(face.HasData()) << "the run went";
        EXPECT_EQ(RunSaved(f, fam), !unsaved);
        const THeldRunFacts& now = f.State().HeldRun();
        EXPECT_EQ(now.Header.ToBytes(), facts.Header.ToBytes());
        if (IsPositioning(fam)) {
            // The method it was measured with is the run's own.
            EXPECT_EQ(f.PositioningRun().Method(), method);
            EXPECT_EQ(now.Positioning3D, facts.Positioning3D);
            EXPECT_EQ(now.RotaryRun, facts.RotaryRun);
            if (fam == TFamily::Linear3D) EXPECT_EQ(now.StraightnessReference, facts.StraightnessReference);
        }
        if (fam == TFamily::GridMap) {
            EXPECT_EQ(now.FlatnessMethod, facts.FlatnessMethod);
            EXPECT_EQ(f.State().Modes.FlatnessPageMode, 0);
        }
        if (IsLine(fam)) {
            EXPECT_EQ(now.StraightnessMethod, facts.StraightnessMethod);
            EXPECT_EQ(now.StraightnessReference, facts.StraightnessReference);
        }
        if (restarts && c.Value) EXPECT_EQ(c.Value(f), value) << "the control did not go back";
        const std::string after = File(std::string("after.") + Extension(fam));
        ASSERT_TRUE(face.WriteFile(after, false));
        const bool angles = fam == TFamily::Rotary || fam == TFamily::PitchYaw;
        EXPECT_TRUE(SameFile(test::FileBytes(after), test::FileBytes(before_), c.DisplayUnit && angles, fam == TFamily::Dynamic))
            << "the file saved after the control differs from the one saved before";
    }

    void Family(TFamily fam, const std::vector<TControlRow>& controls,
                std::vector<THeld> helds = {THeld::FinishedUnsaved, THeld::Saved, THeld::Opened}) {
        TMainForm& f = Built();
        for (const TControlRow& c : controls)
            for (const THeld held : helds)
                for (const int view : ViewsOf(fam)) {
                    if (c.Reaches && !c.Reaches(fam, view)) continue;
                    Row(f, fam, held, view, c);
                    if (f.MainNotebook->GetPageIndex() == pgService) f.SetProgramMode(pgMenu);
                }
    }
};

namespace {

bool PositioningView(int view) {
    return view == pgPositioning || view == pgPositioningReport || view == pgPositioningTable;
}
bool LineView(int view) { return view == pgStraightness || view == pgStraightnessTable || view == pgStraightness3D; }
// The service page shows no run of its own: a control there reaches the
// run of the page it was opened from.
bool ShownOrBehindService(TFamily fam, int view, bool (*views)(int)) {
    return views(view) || (view == pgService && views(ViewsOf(fam)[0]));
}

int Other(int index, int count) { return (index + 1) % count; }

std::vector<TControlRow> Controls() {
    using T = HeldRunProofTest;
    const auto never = [](TFamily, int) { return false; };
    // The service page offers no menu: Configuration is opened on the
    // pages that show the run.
    const auto configured = [](TFamily, int view) { return view != pgService; };
    std::vector<TControlRow> rows;
    // ---- Configuration, tab by tab ----
    rows.push_back({"Configuration: measure straightness and squareness at the same time", configured,
                    [](TFamily fam, int view) {
                        return (fam == TFamily::Linear1D || fam == TFamily::Linear3D) &&
                            ShownOrBehindService(fam, view, PositioningView);
                    },
                    nullptr,
                    [](T& t, TMainForm& f, TFamily) {
                        t.Configure(f, [](TKonfiguracjaForm& d) {
                            TCheckBox& box = *d.PozycjonowaniePozycjonowanieProstoliniowoscCheckBox;
                            box.SetChecked(!box.GetChecked());
                        });
                    },
                    nullptr});
    rows.push_back({"Configuration: positioning method", configured,
                    [](TFamily fam, int view) {
                        return (fam == TFamily::Linear1D || fam == TFamily::Linear3D) &&
                            ShownOrBehindService(fam, view, PositioningView);
                    },
                    // The method buttons ask first whenever a positioning run holds data.
                    [](TFamily fam) {
                        return IsPositioning(fam) ? std::vector<const char*>{"InfoZmianMetPoz"}
                                                  : std::vector<const char*>{};
                    },
                    [](T& t, TMainForm& f, TFamily) {
                        t.Configure(f, [](TKonfiguracjaForm& d) {
                            d.PozycjonowanieMetodaPomiaruButtons->UserSelect(
                                Other(d.PozycjonowanieMetodaPomiaruButtons->GetItemIndex(), 4));
                        });
                    },
                    [](TMainForm& f) { return int(f.State().Modes.PositioningMethod); }});
    rows.push_back({"Configuration: straightness reference", configured,
                    [](TFamily fam, int view) {
                        return (fam == TFamily::Linear3D && ShownOrBehindService(fam, view, PositioningView)) ||
                            (IsLine(fam) && ShownOrBehindService(fam, view, LineView));
                    },
                    nullptr,
                    [](T& t, TMainForm& f, TFamily) {
                        t.Configure(f, [](TKonfiguracjaForm& d) {
                            d.ProstoliniowoscRodzajStatystykaRadioGroup->UserSelect(
                                Other(d.ProstoliniowoscRodzajStatystykaRadioGroup->GetItemIndex(), 3));
                        });
                    },
                    [](TMainForm& f) { return int(f.State().Modes.StraightnessReference); }});
    rows.push_back({"Configuration: straightness method", configured,
                    [](TFamily fam, int view) { return IsLine(fam) && ShownOrBehindService(fam, view, LineView); },
                    nullptr,
                    [](T& t, TMainForm& f, TFamily) {
                        t.Configure(f, [](TKonfiguracjaForm& d) {
                            d.ProstoliniowoscMetodaPomiarRadioGroup->UserSelect(
                                Other(d.ProstoliniowoscMetodaPomiarRadioGroup->GetItemIndex(), 4));
                        });
                    },
                    [](TMainForm& f) { return int(f.State().Modes.StraightnessMethod); }});
    rows.push_back({"Configuration: flatness method", configured,
                    [](TFamily fam, int) { return fam == TFamily::GridMap; },
                    // The method buttons ask first whenever a map holds data.
                    [](TFamily fam) {
                        return fam == TFamily::GridMap ? std::vector<const char*>{"InfoZmianMetMapPlas"}
                                                       : std::vector<const char*>{};
                    },
                    [](T& t, TMainForm& f, TFamily) {
                        t.Configure(f, [](TKonfiguracjaForm& d) {
                            d.MapaPlaskosciMetodaButtons->UserSelect(1 - d.MapaPlaskosciMetodaButtons->GetItemIndex());
                        });
                    },
                    [](TMainForm& f) { return int(f.State().Modes.FlatnessMethod); }});
    rows.push_back({"Configuration: flatness line counts", configured,
                    [](TFamily fam, int) { return fam == TFamily::GridMap; }, nullptr,
                    [](T& t, TMainForm& f, TFamily) {
                        t.Configure(f, [](TKonfiguracjaForm& d) {
                            d.MapaPlaskosciOsiPoziomeRealSpinEdit->SetValue(5);
                            d.MapaPlaskosciOsiPionoweRealSpinEdit->SetValue(6);
                        });
                    },
                    nullptr});
    rows.push_back({"Configuration: units", configured, never, nullptr,
                    [](T& t, TMainForm& f, TFamily) {
                        t.Configure(f, [](TKonfiguracjaForm& d) {
                            d.OgolneSystemJednostekRadioGroup->UserSelect(
                                1 - d.OgolneSystemJednostekRadioGroup->GetItemIndex());
                            d.OgolneJednostkaPredkosciRadioGroup->UserSelect(1);
                        });
                    },
                    nullptr});
    // A rotary run's or pitch/yaw line's file names the unit its angles
    // are shown in (the angles are stored alike): the display unit is the
    // operator's.
    rows.push_back({"Configuration: angle unit", configured, never, nullptr,
                    [](T& t, TMainForm& f, TFamily) {
                        t.Configure(f, [](TKonfiguracjaForm& d) {
                            d.KatJednostkaMetrycznaRadioGroup->UserSelect(
                                Other(d.KatJednostkaMetrycznaRadioGroup->GetItemIndex(), 2));
                        });
                    },
                    nullptr, {}, true});
    rows.push_back({"Configuration: meteo", configured, never, nullptr,
                    [](T& t, TMainForm& f, TFamily) {
                        t.Configure(f, [](TKonfiguracjaForm& d) {
                            d.MeteoJednostkaTemperaturaRadioGroup->UserSelect(
                                1 - d.MeteoJednostkaTemperaturaRadioGroup->GetItemIndex());
                            d.MeteoTemperaturaOdniesieniaRealSpinEdit->SetValue(21);
                        });
                    },
                    nullptr});
    rows.push_back({"Configuration: FFT", configured, never, nullptr,
                    [](T& t, TMainForm& f, TFamily) {
                        t.Configure(f, [](TKonfiguracjaForm& d) {
                            d.FFTPomiarCiaglyRadioGroup->UserSelect(Other(d.FFTPomiarCiaglyRadioGroup->GetItemIndex(), 3));
                            d.FFTPomiarPojedynczyRadioGroup->UserSelect(
                                Other(d.FFTPomiarPojedynczyRadioGroup->GetItemIndex(), 6));
                        });
                    },
                    nullptr});
    rows.push_back({"Configuration: coefficients", configured, never, nullptr,
                    [](T& t, TMainForm& f, TFamily) {
                        t.Configure(f, [](TKonfiguracjaForm& d) {
                            d.KonfiguracjaWspolczynnikWollastonRealSpinEdit->SetValue(
                                d.KonfiguracjaWspolczynnikWollastonRealSpinEdit->GetValue() + 1);
                        });
                    },
                    nullptr});
    // ---- the service page's commands ----
    rows.push_back({"service page: reload settings", [](TFamily, int view) { return view == pgService; }, never,
                    nullptr,
                    [](T& t, TMainForm& f, TFamily) {
                        // The settings file's: another operator, other methods and axes.
                        std::ofstream(t.SettingsFile(), std::ios::binary | std::ios::trunc)
                            << "[Options]\r\nOperator_name=J. Kowalski\r\nPositioning_Method=2\r\n"
                               "Straightness_Method=0\r\nStraightness_Statistics_Type=2\r\nFlatness_Method=1\r\n"
                               "Positioning_Straighness=1\r\nMeasurement_Type=4\r\nTarget_Points_Automatic=0\r\n";
                        f.ServicePage().SerwisOdczytajUstawieniaRejestrButton->Click();
                        // Back to the page as left.
                        f.ServicePage().SerwisWrocButton->Click();
                    },
                    nullptr});
    // The settings file's values are the next run's: Configuration opened
    // after the reload shows the held run's and changes nothing of it.
    rows.push_back({"service page: reload settings, then Configuration: units",
                    [](TFamily, int view) { return view == pgService; }, never, nullptr,
                    [](T& t, TMainForm& f, TFamily) {
                        std::ofstream(t.SettingsFile(), std::ios::binary | std::ios::trunc)
                            << "[Options]\r\nPositioning_Method=2\r\nStraightness_Method=0\r\n"
                               "Straightness_Statistics_Type=2\r\nFlatness_Method=1\r\n"
                               "Positioning_Straighness=1\r\nTarget_Points_Automatic=0\r\n";
                        f.ServicePage().SerwisOdczytajUstawieniaRejestrButton->Click();
                        f.ServicePage().SerwisWrocButton->Click();
                        t.Configure(f, [](TKonfiguracjaForm& d) {
                            d.OgolneSystemJednostekRadioGroup->UserSelect(
                                1 - d.OgolneSystemJednostekRadioGroup->GetItemIndex());
                        });
                    },
                    nullptr});
    // ---- a lamp's re-entry: the entry every lamp calls ----
    rows.push_back({"a lamp's re-entry", [](TFamily, int view) { return view != pgService; },
                    [](TFamily fam, int view) {
                        // The measuring pages enter afresh; a view, and the
                        // flatness hub, show their run again.
                        return view == RunPageOfFamily(fam) && fam != TFamily::GridMap;
                    },
                    nullptr, [](T&, TMainForm& f, TFamily) { f.ReenterCurrentMode(); }, nullptr});
    // ---- the pages' own lists ----
    rows.push_back({"the positioning page's 1D/3D list", [](TFamily, int view) { return view == pgPositioning; },
                    [](TFamily fam, int) { return fam != TFamily::Rotary; }, nullptr,
                    [](T&, TMainForm& f, TFamily) {
                        auto* list = dynamic_cast<TComboBox*>(f.FindComponent("PozycjonowanieTypPomiaruComboBox"));
                        ASSERT_NE(list, nullptr);
                        list->SetItemIndex(1 - list->GetItemIndex());
                        list->OnChange(*list);
                    },
                    [](TMainForm& f) {
                        auto* list = dynamic_cast<TComboBox*>(f.FindComponent("PozycjonowanieTypPomiaruComboBox"));
                        return list ? list->GetItemIndex() : -1;
                    },
                    // A rotary run measures one axis: no list to choose from.
                    [](TMainForm& f) {
                        auto* list = dynamic_cast<TComboBox*>(f.FindComponent("PozycjonowanieTypPomiaruComboBox"));
                        return list && list->GetEnabled() && list->GetVisible();
                    }});
    rows.push_back({"the dynamic page's sampling rate", [](TFamily fam, int view) {
                        return fam == TFamily::Dynamic && view == pgDynamic;
                    },
                    never, nullptr,
                    [](T&, TMainForm& f, TFamily) {
                        TComboBox* list = f.DynamicPage()->DynamicSampleRateComboBox;
                        list->SetItemIndex(Other(list->GetItemIndex(), list->Items().Count()));
                        if (list->OnChange) list->OnChange(*list);
                    },
                    nullptr,
                    [](TMainForm& f) { return f.DynamicPage()->DynamicSampleRateComboBox->GetEnabled(); }});
    rows.push_back({"the FFT page's measuring time", [](TFamily fam, int view) {
                        return fam == TFamily::FFT && view == pgFFT;
                    },
                    never, nullptr,
                    [](T&, TMainForm& f, TFamily) {
                        TComboBox* list = f.FFTPage()->FFTCzasPomiaruComboBox;
                        list->SetItemIndex(Other(list->GetItemIndex(), list->Items().Count()));
                        if (list->OnChange) list->OnChange(*list);
                    },
                    nullptr, [](TMainForm& f) { return f.FFTPage()->FFTCzasPomiaruComboBox->GetEnabled(); }});
    return rows;
}

}  // namespace

TEST_F(HeldRunProofRows, PositioningOnOneAxis) { Family(TFamily::Linear1D, Controls()); }
TEST_F(HeldRunProofRows, PositioningOnThreeAxes) { Family(TFamily::Linear3D, Controls()); }
TEST_F(HeldRunProofRows, Rotary) { Family(TFamily::Rotary, Controls()); }
TEST_F(HeldRunProofRows, AngularLine) { Family(TFamily::Angular, Controls()); }
TEST_F(HeldRunProofRows, WollastonLine) { Family(TFamily::Wollaston, Controls()); }
TEST_F(HeldRunProofRows, PitchYawLine) { Family(TFamily::PitchYaw, Controls()); }
TEST_F(HeldRunProofRows, Velocity) { Family(TFamily::Velocity, Controls()); }
TEST_F(HeldRunProofRows, FFT) { Family(TFamily::FFT, Controls()); }
TEST_F(HeldRunProofRows, Dynamic) { Family(TFamily::Dynamic, Controls()); }
TEST_F(HeldRunProofRows, GridMap) { Family(TFamily::GridMap, Controls()); }

}  // namespace qmx

namespace qmx::test {
namespace {

// ---- the run's own logic, window-free ---------------------------------------------------

// The held run's facts (its header: date, meteo, machine, operator; its
// axes, method, line optics, reference, flatness method, measured quantity)
// against the controls that change the next run's, on each view of the run
// and in each state of it. A control either leaves the file the run saves
// byte-identical, or asks the run's own save question, whose answer (Cancel
// here) is kept: the run stays, unsaved, with every fact it had. A
// three-axis run's export (its side axes against the reference) counts too.
class THeldRunProof {
public:
    enum class TState { FinishedUnsaved, Saved, Opened };
    enum class TControl { ReloadSettings, ConfigurationRestart, DeleteFirstPoint, DeleteCycle, StandardList };

    THeldRunProof(TState state, bool threeAxis) : f_(Cycles(3, threeAxis)), language_("/nonexistent/") {
        TNaglowekPliku& h = Header();
        h.DataPomiaru = "2026-12-18 10:41";
        h.TemperaturaPowietrza = "20.31";
        h.TemperaturaMaterialu = "20.12";
        h.Wilgotnosc = "41";
        h.Cisnienie = "1013.2";
        h.TypMaszyny = "VMC 850";
        h.Operator = "A. Nowak";
        TModeGlobals& m = f_.state.Modes;
        m.StraightnessMethod = 1;
        m.StraightnessReference = 1;
        m.FlatnessMethod = 1;
        m.MeasurementKind.Set(threeAxis ? 1 : 0);
        f_.run.DataSaved = false;
        if (state != TState::FinishedUnsaved) EXPECT_TRUE(Files().WritePositioningFile(File("held.dt2"), false));
        if (state == TState::Opened) EXPECT_TRUE(Files().ReadPositioningFile(File("held.dt2"), false));
        faces_.SetFace(pgPositioning, &measuring_);
        faces_.SetFace(pgPositioningReport, f_.page.get());
        faces_.SetFace(pgPositioningTable, &table_);
    }
    ~THeldRunProof() { std::filesystem::remove_all(dir_); }

    // What a save now writes (the saved flag stays as it was).
    std::string Saved() {
        const bool saved = f_.run.DataSaved;
        const std::string name = File("probe.dt2");
        EXPECT_TRUE(Files().WritePositioningFile(name, false));
        f_.run.DataSaved = saved;
        std::ifstream in(name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    // What the text export writes now: a three-axis run's side axes are
    // evaluated against the run's reference.
    std::string Exported() {
        const std::string name = File("probe.txt");
        EXPECT_TRUE(Files().WritePositioningFile(name, true));
        std::ifstream in(name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    // The control, on the view shown (the service page: opened from it).
    void Apply(TControl control, int shown) {
        const int view = shown == pgService ? pgPositioningReport : shown;
        switch (control) {
            case TControl::ReloadSettings: {
                // The settings file's: no date, no meteo, other methods.
                TSettingsValues file;
                file.CurrentHeader.Operator = "J. Kowalski";
                file.PositioningMethod = 2;
                file.StraightnessStatisticsType = 2;
                f_.state.ReloadSettings(file, faces_.RunHeld());
                break;
            }
            case TControl::StandardList:
                // The report's own list: another standard judges the run
                // shown, and changes nothing of it.
                f_.page->ReportClick();
                f_.view.Standards = {pnNMTBA, pnNMTBA, pnNMTBA};
                f_.page->StandardChange();
                break;
            case TControl::ConfigurationRestart:
                // What Apply's restart asks of the view's run: the run goes
                // only when its question agreed (the dialog itself over the
                // running program: the rows above).
                Agreed = faces_.RunFace(view, false, 3).QuerySave();
                break;
            case TControl::DeleteFirstPoint:
                f_.page->DeleteFirstPoints();
                Agreed = faces_.RunFace(view, false, 3).QuerySave();
                break;
            case TControl::DeleteCycle:
                f_.page->DeleteClick();
                Agreed = faces_.RunFace(view, false, 3).QuerySave();
                break;
        }
    }

    TNaglowekPliku& Header() { return f_.state.HeldRun().Header; }
    TReportFixture& Fixture() { return f_; }
    int Asked() const { return asked_; }
    bool Agreed = true;

private:
    // The measuring page's face: the save question of the run it holds,
    // answered Cancel.
    class TMeasuringFace final : public IMeasurementMode {
    public:
        explicit TMeasuringFace(THeldRunProof& p) : p_(p) {}
        int Page() const override { return pgPositioning; }
        void Enter(bool) override {}
        bool HasData() const override { return p_.f_.run.HasData(); }
        bool QuerySave() override {
            return QuerySaveRun(HasData(), p_.f_.run.DataSaved, [this] { return ++p_.asked_, mrCancel; }, nullptr);
        }

    private:
        THeldRunProof& p_;
    };
    // The table: a view of the measuring page's run, without a question.
    class TTableFace final : public IMeasurementMode {
    public:
        explicit TTableFace(THeldRunProof& p) : p_(p) {}
        int Page() const override { return pgPositioningTable; }
        void Enter(bool) override {}
        bool HasData() const override { return p_.f_.run.HasData(); }

    private:
        THeldRunProof& p_;
    };

    TPositioningFiles Files() {
        TPositioningFileEnv env{f_.run, f_.state.Modes, units_, Header(), dialogs_, language_};
        env.Format = Dot();
        // The side axes' export as the window's: against the run's reference.
        env.StraightnessReference = [this] { return static_cast<int>(f_.state.Modes.StraightnessReference); };
        return TPositioningFiles(env);
    }
    std::string File(const std::string& name) const { return (dir_ / name).string(); }

    TReportFixture f_;
    TLanguage language_;
    TUnitSettings units_;
    TScriptedDialogs dialogs_;
    std::filesystem::path dir_ = [] {
        std::string t = (std::filesystem::temp_directory_path() / "qmx-heldrun-XXXXXX").string();
        return std::filesystem::path(::mkdtemp(t.data()));
    }();
    TMeasuringFace measuring_{*this};
    TTableFace table_{*this};
    TPageFaces faces_;
    int asked_ = 0;
};

// A flatness-family run held (a map by either method, parallelism or
// squareness) against the controls that reach it, on the views that show
// it: the flatness page, its line on the straightness page (line mode) and
// the service page. Its facts: the map's method and grid, the lines'
// optics, the page's mode, the quantity measured, the reference and the
// header.
class THeldFlatnessProof {
public:
    enum class TKind { Envelope, Grid, Parallelism, Squareness };
    enum class TControl { ReloadSettings, ConfigurationRestart, MethodList, ReEntry };

    THeldFlatnessProof(TKind kind, THeldRunProof::TState state) : kind_(kind) {
        TModeGlobals& m = state_.Modes;
        settings_.FlatnessHorizontalLines = 3;
        settings_.FlatnessVerticalLines = 4;
        m.FlatnessMethod = kind == TKind::Grid ? 1 : 0;
        m.StraightnessMethod = kind == TKind::Parallelism ? 1 : 2;
        m.StraightnessReference = 1;
        TNaglowekPliku& h = state_.HeldRun().Header;
        h.DataPomiaru = "2026-12-18 11:02";
        h.TemperaturaPowietrza = "20.44";
        h.TypMaszyny = "Surface plate 1000x630";
        h.Operator = "A. Nowak";
        switch (kind) {
            case TKind::Envelope:
            case TKind::Grid: page_.MenuMapaPlaskosciClick(); break;
            case TKind::Parallelism: page_.RownolegloscClick(); break;
            case TKind::Squareness: page_.ProstopadloscClick(); break;
        }
        const int lines = kind == TKind::Grid ? 7 : kind == TKind::Envelope ? 8 : 2;
        for (int line = 0; line < lines && line < run_.Lines.CurrentCycles.Count(); ++line) {
            TPunkt& p = run_.Lines.CurrentCycles[line].Punkt;
            p.Clear();
            for (int i = 0; i < 5; ++i)
                p.Add() = {25.0 * i, 0.0004 * i + (i % 2 ? 0.001 : 0) + 0.0001 * line, 0.0002 * i - 0.0001 * line};
        }
        run_.SetSaved(false);
        if (state != THeldRunProof::TState::FinishedUnsaved) EXPECT_TRUE(page_.WriteFlatnessFile(File("held.dt5"), false));
        if (state == THeldRunProof::TState::Opened) EXPECT_TRUE(page_.ReadFlatnessFile(File("held.dt5")));
        faces_.SetFace(pgFlatness, &face_);
    }
    ~THeldFlatnessProof() { std::filesystem::remove_all(dir_); }

    bool TwoLines() const { return kind_ == TKind::Parallelism || kind_ == TKind::Squareness; }

    // What a save now writes (the saved flag stays as it was).
    std::string Saved() {
        const bool saved = run_.Saved();
        const std::string name = File("probe.dt5");
        EXPECT_TRUE(page_.WriteFlatnessFile(name, false));
        run_.SetSaved(saved);
        std::ifstream in(name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    std::vector<int> Facts() const {
        const TModeGlobals& m = state_.Modes;
        std::vector<int> facts{m.FlatnessMethod, m.StraightnessMethod, m.FlatnessPageMode, m.MeasurementKind.Get(),
                               m.StraightnessReference};
        // A grid's lines lie where its line counts put them.
        if (kind_ == TKind::Grid) {
            const TFlatnessLayout layout = page_.Layout();
            facts.insert(facts.end(), {layout.HorizontalLines, layout.VerticalLines});
        }
        return facts;
    }
    auto Header() const { return state_.HeldRun().Header.ToBytes(); }

    void Apply(TControl control, int shown) {
        // The straightness page in line mode shows a line of the run.
        state_.Fields.FlatnessLineMode = shown == pgStraightness;
        const int view = shown == pgService ? pgFlatness : shown;
        IMeasurementMode& face = faces_.RunFace(view, state_.Fields.FlatnessLineMode, state_.Modes.FlatnessPageMode);
        switch (control) {
            case TControl::ReloadSettings: {
                // The settings file's: no date, no meteo, other methods,
                // another grid; the window keeps one copy of the settings.
                TSettingsValues file;
                file.CurrentHeader.Operator = "J. Kowalski";
                file.FlatnessMethod = kind_ == TKind::Grid ? 0 : 1;
                file.StraightnessMethod = 0;
                file.StraightnessStatisticsType = 2;
                file.FlatnessHorizontalLines = 5;
                file.FlatnessVerticalLines = 2;
                settings_ = file;
                state_.ReloadSettings(settings_, faces_.RunHeld());
                break;
            }
            case TControl::ConfigurationRestart:
                // Apply's restart of the run shown (RestartAgreed): the run
                // goes only when its question agreed.
                Agreed = face.QuerySave();
                break;
            case TControl::MethodList:
                // The page's list of the lines' optics.
                Agreed = page_.MethodChange(state_.Modes.StraightnessMethod == 1 ? 1 : 0);
                break;
            case TControl::ReEntry:
                // Back from the service page, or the page entered again
                // without a new run (a lamp's re-entry over a saved run).
                page_.ReapplyFlatnessPage(false);
                break;
        }
    }

    TScriptedDialogs& Dialogs() { return dialogs_; }
    bool HasData() const { return page_.HasData(); }
    bool RunSaved() const { return run_.Saved(); }
    bool Agreed = true;

private:
    // The flatness page's face: the run's data and its save question.
    class TFace final : public IMeasurementMode {
    public:
        explicit TFace(THeldFlatnessProof& p) : p_(p) {}
        int Page() const override { return pgFlatness; }
        void Enter(bool) override {}
        bool HasData() const override { return p_.page_.HasData(); }
        bool QuerySave() override { return p_.page_.QuerySaveFlatness(); }

    private:
        THeldFlatnessProof& p_;
    };

    std::string File(const std::string& name) const { return (dir_ / name).string(); }

    TKind kind_;
    std::filesystem::path dir_ = [] {
        std::string t = (std::filesystem::temp_directory_path() / "qmx-heldmap-XXXXXX").string();
        return std::filesystem::path(::mkdtemp(t.data()));
    }();
    TMainState state_;
    TSettingsValues settings_;
    TFlatnessRun run_;
    TLanguage language_{std::string(QMX_SOURCE_DIR) + "/data/Languages"};
    TUnitSettings units_;
    TScriptedDialogs dialogs_;
    TMessageBoxes boxes_{dialogs_, language_};
    bool positioning3D_ = false;
    int angleUnit_ = 0;
    TFakeFlatnessView view_;
    TFlatnessPage page_{{state_.Modes, state_.Fields, run_, language_, units_, boxes_,
                         [this] {
                             return std::array<int, 2>{settings_.FlatnessHorizontalLines,
                                                       settings_.FlatnessVerticalLines};
                         },
                         [this](int h, int v) {
                             settings_.FlatnessHorizontalLines = h;
                             settings_.FlatnessVerticalLines = v;
                         },
                         [] { return 0.0; },
                         [this] {
                             TMeasurementFileContext c{state_.HeldRun().Header, positioning3D_, angleUnit_};
                             c.ProgramMode = pgFlatness;
                             c.ApplyHeader = [this](const TNaglowekPliku& h) { state_.HeldRun().Header = h; };
                             return c;
                         },
                         nullptr, nullptr},
                        view_};
    TFace face_{*this};
    TPageFaces faces_;
};

TEST(HeldRun, ANextRunsControlLeavesTheRunOrAsksItsQuestionOnEveryView) {
    using S = THeldRunProof::TState;
    using C = THeldRunProof::TControl;
    struct Control {
        C control;
        const char* name;
        bool edits;  // the run changes by the operator's edit: asked in every state
    };
    const Control controls[] = {{C::ReloadSettings, "reload settings", false},
                                {C::ConfigurationRestart, "Configuration restart", false},
                                {C::DeleteFirstPoint, "delete first point", true},
                                {C::DeleteCycle, "delete cycle", true},
                                {C::StandardList, "the report's standard list", false}};
    for (const Control& c : controls)
        for (const S state : {S::FinishedUnsaved, S::Saved, S::Opened})
            for (const int view : {pgPositioning, pgPositioningReport, pgPositioningTable, pgService})
                for (const bool threeAxis : {false, true}) {
                    SCOPED_TRACE(std::string(c.name) + ", state " + std::to_string(static_cast<int>(state)) +
                                 ", view " + std::to_string(view) + (threeAxis ? ", 3D" : ", 1D"));
                    THeldRunProof p(state, threeAxis);
                    const TModeGlobals& m = p.Fixture().state.Modes;
                    const auto facts = [&m] {
                        return std::vector<int>{m.Positioning3D, m.PositioningMethod, m.StraightnessMethod,
                                                m.StraightnessReference, m.FlatnessMethod, m.MeasurementKind.Get()};
                    };
                    const std::vector<int> factsBefore = facts();
                    const std::string before = p.Saved();
                    const std::string exported = p.Exported();
                    const auto header = p.Header().ToBytes();
                    p.Apply(c.control, view);
                    EXPECT_EQ(facts(), factsBefore);
                    EXPECT_EQ(p.Header().ToBytes(), header);
                    const bool unsaved = state == S::FinishedUnsaved || c.edits;
                    if (c.control == C::ReloadSettings || c.control == C::StandardList) {
                        EXPECT_EQ(p.Asked(), 0);
                        EXPECT_EQ(p.Saved(), before) << "the file saved after the control";
                        EXPECT_EQ(p.Exported(), exported) << "the export after the control";
                        continue;
                    }
                    // Asked exactly when there is something unsaved; Cancel kept.
                    EXPECT_EQ(p.Asked(), unsaved ? 1 : 0);
                    EXPECT_EQ(p.Agreed, !unsaved);
                    EXPECT_EQ(p.Fixture().run.DataSaved, !unsaved);
                    EXPECT_TRUE(p.Fixture().page->HasData());
                    if (!c.edits) EXPECT_EQ(p.Saved(), before);
                }

    // The flatness family. Configuration's tabs that reach it (the map's
    // method and grid, the lines' optics, the reference) restart the run
    // shown only when its question agrees (which tab restarts which run:
    // the configuration's own case table); here the run's face answers.
    // The method list is the two-line runs' (a map shows none: skipped);
    // the lamps' re-entry runs on the head emulator (the window's tests).
    using K = THeldFlatnessProof::TKind;
    using F = THeldFlatnessProof::TControl;
    const std::pair<F, const char*> flatnessControls[] = {{F::ReloadSettings, "reload settings"},
                                                          {F::ConfigurationRestart, "Configuration restart"},
                                                          {F::MethodList, "the page's optics list"},
                                                          {F::ReEntry, "re-entry"}};
    for (const auto& [control, name] : flatnessControls)
        for (const K kind : {K::Envelope, K::Grid, K::Parallelism, K::Squareness})
            for (const S state : {S::FinishedUnsaved, S::Saved, S::Opened})
                for (const int view : {pgFlatness, pgStraightness, pgService}) {
                    SCOPED_TRACE(std::string(name) + ", flatness run " + std::to_string(static_cast<int>(kind)) +
                                 ", state " + std::to_string(static_cast<int>(state)) + ", view " +
                                 std::to_string(view));
                    THeldFlatnessProof p(kind, state);
                    if (control == F::MethodList && !p.TwoLines()) continue;  // no list on a map
                    ASSERT_TRUE(p.HasData());
                    const auto facts = p.Facts();
                    const auto header = p.Header();
                    const std::string before = p.Saved();
                    const size_t asked = p.Dialogs().Requests().size();
                    const bool unsaved = state == S::FinishedUnsaved;
                    const bool questioned = control == F::ConfigurationRestart || control == F::MethodList;
                    if (questioned && unsaved) p.Dialogs().AnswerMessage(mrCancel);
                    p.Apply(control, view);
                    EXPECT_EQ(p.Dialogs().Requests().size() - asked, questioned && unsaved ? 1u : 0u);
                    EXPECT_EQ(p.Dialogs().PendingAnswers(), 0u);
                    if (questioned) EXPECT_EQ(p.Agreed, !unsaved);
                    // Agreed over a saved run, the next run starts afresh:
                    // what was measured is in its file.
                    if (questioned && !unsaved) continue;
                    EXPECT_EQ(p.Facts(), facts);
                    EXPECT_EQ(p.Header(), header);
                    EXPECT_TRUE(p.HasData());
                    EXPECT_EQ(p.RunSaved(), !unsaved);
                    EXPECT_EQ(p.Saved(), before) << "the file saved after the control";
                }
}


}  // namespace
}  // namespace qmx::test
