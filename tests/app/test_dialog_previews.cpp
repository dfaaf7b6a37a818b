// Previews opened from the File menu's dialogs (compensation table, route)
// in the running program, worked as the operator works them: his clicks and
// keys go to the windows through the window system, which refuses them to a
// window a modal one blocks. The preview takes them, pages, closes with its
// own button and gives the dialog back, whose own button then closes it.
// A step that never comes (a frozen preview) is a failure; the windows are
// then closed by the code so the test ends.
#include <gtest/gtest.h>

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
#include "reports/engine/rp_printer.h"
#include "reports/forms/podglad_form.h"
#include "shell_fixture.h"

namespace qmx {
namespace {

using TClock = std::chrono::steady_clock;

// Steps run in order on the window thread, each once its condition holds; a
// step may open a window whose loop runs the later steps. A step still
// waiting after its time is a failure and ends every open window.
class TOperatorScript {
public:
    struct TStep {
        std::string What;
        std::function<bool()> Ready;
        std::function<void()> Act;
    };
    explicit TOperatorScript(TApplication& app) : app_(app) {}
    void Add(std::string what, std::function<bool()> ready, std::function<void()> act) {
        steps_.push_back({std::move(what), std::move(ready), std::move(act)});
    }
    void Start() {
        since_ = TClock::now();
        Tick();
    }
    bool Finished() const { return next_ == steps_.size(); }
    const std::string& Stuck() const { return stuck_; }

private:
    void Tick() {
        app_.Dispatcher().Post([this] {
            if (next_ >= steps_.size()) return;
            TStep& step = steps_[next_];
            if (step.Ready()) {
                ++next_;
                since_ = TClock::now();
                Tick();  // the next step's turn comes also inside what this one opens
                step.Act();
                return;
            }
            if (TClock::now() - since_ > std::chrono::seconds(15)) {
                stuck_ = step.What;
                next_ = steps_.size() + 1;
                AbortWindows();
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            Tick();
        });
    }
    void AbortWindows() {
        TScreen& screen = app_.Screen();
        for (int i = 0; i < screen.FormCount(); ++i) {
            TCustomForm* f = screen.Forms(i);
            if (f == app_.MainForm() || !f->GetVisible()) continue;
            if (f->Modal()) f->SetModalResult(mrAbort);
            else f->Close();
        }
        // Another turn for what is left open.
        app_.Dispatcher().Post([this] {
            for (int i = 0; i < app_.Screen().FormCount(); ++i)
                if (app_.Screen().Forms(i)->Modal()) app_.Screen().Forms(i)->SetModalResult(mrAbort);
        });
    }

    TApplication& app_;
    std::vector<TStep> steps_;
    size_t next_ = 0;
    TClock::time_point since_;
    std::string stuck_;
};

// What the operator saw in the preview.
struct TSeenPreview {
    int Pages = 0;
    int AfterNextClick = 0;
    int AfterUpKey = 0;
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
        main.State().Fields.CurrentHeader.TypMaszyny = "Frezarka FX-7";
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

    // A preview shown with its pages made.
    TPodgladForm* ReadyPreview() {
        auto* w = Shown<TPodgladForm>(false);
        if (!w || w->Releasing()) return nullptr;
        TRpPrinter* p = w->PodgladRpPreview->RpPrinter();
        return p && p->Status() == TRpPrinterStatus::Ready && p->Prepared ? w : nullptr;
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
            "the preview", [&] { return ReadyPreview() != nullptr; },
            [&] {
                TPodgladForm& w = *ReadyPreview();
                TRpPreview& pages = *w.PodgladRpPreview;
                seen.Pages = pages.RpPrinter()->PageCount();
                Click(*w.PodgladStronaNastepnaSpeedButton);
                seen.AfterNextClick = pages.GetPageNumber();
                ClickIntoText(*w.PodgladStronaRealSpinEdit);
                test_input::SendWindowKey(*w.PodgladStronaRealSpinEdit, vk::Up);
                seen.AfterUpKey = pages.GetPageNumber();
                Click(*w.PodgladZamknijSpeedButton);
                seen.ClosedByItsButton = !w.GetVisible() || w.Releasing();
            });
        script.Add(
            "the dialog back", [&] { return Shown<TPodgladForm>(false) == nullptr && Shown<D>(true) == dialog; },
            [&] {
                Click(*dialog->ZamknijButton);
                seen.DialogClosedByItsButton = Shown<D>(true) == nullptr;
            });
        script.Start();
        main.MenuItem(menuItem)->Click();
        shell_->App().ProcessMessages();
        EXPECT_TRUE(script.Finished()) << "no way past: " << script.Stuck();
        return seen;
    }
};

TEST_F(DialogPreviewTest, TheCompensationTablePreviewTakesClicksAndKeysAndGivesTheDialogBack) {
    TMainForm& main = Start();
    FillRun(main, 120);
    const TSeenPreview seen = WorkPreviewFromDialog<TTabelaKompensacjiForm>(main, "TabelaKompensacjiMenuItem");
    EXPECT_GE(seen.Pages, 3);
    EXPECT_EQ(seen.AfterNextClick, 2);
    EXPECT_EQ(seen.AfterUpKey, 3);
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
    EXPECT_EQ(seen.AfterUpKey, 3);
    EXPECT_TRUE(seen.ClosedByItsButton);
    EXPECT_TRUE(seen.DialogClosedByItsButton);
}

}  // namespace
}  // namespace qmx
