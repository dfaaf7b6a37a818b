// Previews opened from the File menu's dialogs (compensation table, route)
// in the running program, worked as the operator works them: his clicks and
// keys go to the windows through the window system, which refuses them to a
// window a modal one blocks. The preview takes them, pages by a click and by
// a key, closes with its own button and gives the dialog back, whose own
// button then closes it.
// A step that never comes (a frozen preview) is a failure; the windows are
// then closed by the code so the test ends.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/main_form.h"
#include "app/qmx_application.h"
#include "exports/forms/compensation_form.h"
#include "exports/forms/route_dialog.h"
#include "platform/controls/buttons.h"
#include "platform/controls/forms.h"
#include "platform/controls/menus.h"
#include "core/controls/real_spin_edit.h"
#include "platform/controls/qt_dispatcher.h"
#include "platform/controls/stdctrls.h"
#include "platform/controls/test_input.h"
#include "platform/controls/test_window_input.h"
#include "reports/engine/preview/rp_preview.h"
#include "reports/engine/preview/rp_standard_preview.h"
#include "reports/engine/rp_printer.h"
#include "reports/forms/podglad_form.h"
#include "shell_fixture.h"

namespace qmx {
namespace {

using TClock = std::chrono::steady_clock;

// Steps run in order on the window thread, each once its condition holds; a
// step may open a window whose loop runs the later steps. A helper thread
// gives the window thread a turn for them every 20 ms (work that queued
// itself again would never let the program's own waits for the queue end).
// A step still waiting after 15 s is a failure and ends every open window.
class TOperatorScript {
public:
    explicit TOperatorScript(TApplication& app) : app_(app) {}
    ~TOperatorScript() {
        stop_ = true;
        if (ticker_.joinable()) ticker_.join();
    }
    void Add(std::string what, std::function<bool()> ready, std::function<void()> act) {
        steps_.push_back({std::move(what), std::move(ready), std::move(act)});
    }
    void Start() {
        since_ = TClock::now();
        ticker_ = std::thread([this] {
            while (!stop_) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                app_.Dispatcher().Post([this] { Tick(); });
            }
        });
    }
    // Stops the turns; what was posted last runs.
    void Stop() {
        stop_ = true;
        if (ticker_.joinable()) ticker_.join();
        app_.ProcessMessages();
    }
    bool Finished() const { return next_ == steps_.size(); }
    const std::string& Stuck() const { return stuck_; }

private:
    struct TStep {
        std::string What;
        std::function<bool()> Ready;
        std::function<void()> Act;
    };
    void Tick() {
        if (!stuck_.empty()) {
            AbortWindows();  // until everything has gone
            return;
        }
        if (next_ >= steps_.size()) return;
        TStep& step = steps_[next_];
        // A window just shown gets a few turns to come up, as for the operator's eye.
        ready_ = step.Ready() ? ready_ + 1 : 0;
        if (ready_ >= 3) {
            ready_ = 0;
            ++next_;
            since_ = TClock::now();
            step.Act();
            return;
        }
        if (TClock::now() - since_ > std::chrono::seconds(15)) {
            stuck_ = step.What;
            next_ = steps_.size() + 1;
            AbortWindows();
        }
    }
    void AbortWindows() {
        TScreen& screen = app_.Screen();
        for (int i = 0; i < screen.FormCount(); ++i) {
            TCustomForm* f = screen.Forms(i);
            if (f == app_.MainForm() || !f->GetVisible()) continue;
            if (f->Modal()) f->SetModalResult(mrAbort);
            else f->Close();
        }
    }

    TApplication& app_;
    std::vector<TStep> steps_;
    size_t next_ = 0;
    int ready_ = 0;  // turns the current step's condition has held
    TClock::time_point since_;
    std::string stuck_;
    std::atomic<bool> stop_{false};
    std::thread ticker_;
};

// What the operator saw in the preview.
struct TSeenPreview {
    int Pages = 0;
    int AfterNextClick = 0;
    int AfterKey = 0;
    bool ClosedByItsButton = false;
    bool DialogClosedByItsButton = false;
};

class DialogPreviewTest : public test::QuietShellTest {
protected:
    DialogPreviewTest() : QuietShellTest("qmx_dialog_preview_") {}

    TMainForm& Start() {
        TMainForm& main = StartWindow();
        shell_->InstallExportDialogs();
        shell_->InstallReportForms();
        main.State().HeldRun().Header.TypMaszyny = "Frezarka FX-7";
        return main;
    }

    // A positioning run of n points 10 mm apart, one cycle, its mean the same.
    void FillRun(TMainForm& main, int n) {
        TPositioningRun& data = main.PositioningRun();
        data.CurrentCycles.Clear();
        data.MeanPoints.Clear();
        TPunkt& first = data.CurrentCycles.Add().Punkt;
        for (int i = 0; i < n; ++i) {
            const double d = 10.0 * i;
            TPunktItem& p = first.Add();
            p.Dystans = d;
            p.Xa = 0.001 * (i % 7);
            p.Xr = 0.002 * (i % 5);
            data.MeanPoints.Add() = p;
        }
    }

    template <class F>
    F* Shown(bool modal) {
        TScreen& screen = shell_->App().Screen();
        for (int i = 0; i < screen.FormCount(); ++i)
            if (auto* f = dynamic_cast<F*>(screen.Forms(i)); f && f->GetVisible() && f->Modal() == modal) return f;
        return nullptr;
    }

    // The preview shown with its pages made: the report engine's standard
    // window or the reports' own; nullptr while there is none.
    TCustomForm* ReadyPreview() {
        TScreen& screen = shell_->App().Screen();
        for (int i = 0; i < screen.FormCount(); ++i) {
            TCustomForm* f = screen.Forms(i);
            if (!f->GetVisible() || f->Releasing()) continue;
            TRpPreview* pages = nullptr;
            if (auto* w = dynamic_cast<TRpStandardPreview*>(f)) pages = w->RpPreview;
            else if (auto* w = dynamic_cast<TPodgladForm*>(f)) pages = w->PodgladRpPreview;
            if (!pages) continue;
            TRpPrinter* p = pages->RpPrinter();
            return p && p->Status() == TRpPrinterStatus::Ready && p->Prepared ? f : nullptr;
        }
        return nullptr;
    }
    bool PreviewShown() {
        TScreen& screen = shell_->App().Screen();
        for (int i = 0; i < screen.FormCount(); ++i) {
            TCustomForm* f = screen.Forms(i);
            if ((dynamic_cast<TRpStandardPreview*>(f) || dynamic_cast<TPodgladForm*>(f)) && f->GetVisible() &&
                !f->Releasing())
                return true;
        }
        return false;
    }

    // Pages forward by a click on its next-page button and by a key, then
    // closes it with its close button.
    void WorkPreview(TCustomForm& form, TSeenPreview& seen) {
        if (auto* w = dynamic_cast<TRpStandardPreview*>(&form)) {
            TRpPreview& pages = *w->RpPreview;
            seen.Pages = pages.RpPrinter()->PageCount();
            Click(*w->nextPage);
            seen.AfterNextClick = pages.GetPageNumber();
            test_input::SendWindowKey(*w->RpPreview, vk::Next);
            seen.AfterKey = pages.GetPageNumber();
            Click(*w->ExitButton);
        } else {
            auto& p = dynamic_cast<TPodgladForm&>(form);
            TRpPreview& pages = *p.PodgladRpPreview;
            seen.Pages = pages.RpPrinter()->PageCount();
            Click(*p.PodgladStronaNastepnaSpeedButton);
            seen.AfterNextClick = pages.GetPageNumber();
            ClickIntoText(*p.PodgladStronaRealSpinEdit);
            test_input::SendWindowKey(*p.PodgladStronaRealSpinEdit, vk::Up);
            seen.AfterKey = pages.GetPageNumber();
            Click(*p.PodgladZamknijSpeedButton);
        }
        seen.ClosedByItsButton = !form.GetVisible() || form.Releasing();
    }

    static void Click(TControl& c) { test_input::SendWindowClick(c, c.GetWidth() / 2, c.GetHeight() / 2); }
    // Into a field's text, clear of its step buttons.
    static void ClickIntoText(TControl& c) { test_input::SendWindowClick(c, 4, c.GetHeight() / 2); }

    // From the dialog D (shown by the menu item): its preview button, then
    // in the preview the next page by a click and by the Up key in the page
    // field, its close button; then the dialog's own close button.
    // prepare: what the operator does in the dialog before the preview.
    template <class D>
    TSeenPreview WorkPreviewFromDialog(TMainForm& main, const char* menuItem,
                                       const std::function<void(D&)>& prepare = {}) {
        TSeenPreview seen;
        TOperatorScript script(shell_->App());
        D* dialog = nullptr;
        script.Add(
            "the dialog", [&] { return (dialog = Shown<D>(true)) != nullptr; },
            [&] {
                if (prepare) prepare(*dialog);
                Click(*dialog->PodgladButton);
            });
        script.Add(
            "the preview", [&] { return ReadyPreview() != nullptr; }, [&] { WorkPreview(*ReadyPreview(), seen); });
        script.Add(
            "the dialog back", [&] { return !PreviewShown() && Shown<D>(true) == dialog; },
            [&] {
                Click(*dialog->ZamknijButton);
                // Its modal run ends once this turn is over.
                seen.DialogClosedByItsButton = dialog->GetModalResult() != mrNone;
            });
        script.Start();
        main.MenuItem(menuItem)->Click();
        script.Stop();
        EXPECT_TRUE(script.Finished()) << "no way past: " << script.Stuck();
        return seen;
    }
};

TEST_F(DialogPreviewTest, TheCompensationTablePreviewTakesClicksAndKeysAndGivesTheDialogBack) {
    TMainForm& main = Start();
    FillRun(main, 120);
    // The item is the positioning pages'.
    main.SetProgramMode(pgPositioningReport);
    const TSeenPreview seen = WorkPreviewFromDialog<TTabelaKompensacjiForm>(main, "TabelaKompensacjiMenuItem");
    EXPECT_GE(seen.Pages, 3);
    EXPECT_EQ(seen.AfterNextClick, 2);
    EXPECT_EQ(seen.AfterKey, 3);
    EXPECT_TRUE(seen.ClosedByItsButton);
    EXPECT_TRUE(seen.DialogClosedByItsButton);
    EXPECT_TRUE(main.State().Fields.MeasuringBarReset);
}

TEST_F(DialogPreviewTest, TheRoutePreviewTakesClicksAndKeysAndGivesTheDialogBack) {
    TMainForm& main = Start();
    // A program of 200 points: some pages of listing.
    const TSeenPreview seen = WorkPreviewFromDialog<TGcodesForm>(main, "GenerujTraseMenuItem", [](TGcodesForm& d) {
        TRealSpinEdit& points = *d.ParametryIloscPunktowRealSpinEdit;
        ClickIntoText(points);
        test_input::SendWindowKey(points, 'A', {ssCtrl});
        for (char ch : std::string("200")) test_input::SendWindowKey(points, static_cast<uint16_t>(ch), {}, ch);
        test_input::SendWindowKey(points, vk::Return);
    });
    EXPECT_GE(seen.Pages, 3);
    EXPECT_EQ(seen.AfterNextClick, 2);
    EXPECT_EQ(seen.AfterKey, 3);
    EXPECT_TRUE(seen.ClosedByItsButton);
    EXPECT_TRUE(seen.DialogClosedByItsButton);
}

}  // namespace
}  // namespace qmx
