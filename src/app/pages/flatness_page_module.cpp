// The flatness-family page (page 10) over the map chart and its line series,
// and the squareness-from-two-files dialog of the main menu.

#include <string>

#include "app/main_form.h"
#include "app/pages/page_modules_p.h"
#include "app/qmx_application.h"
#include "charts/engine/chart.h"
#include "charts/engine/engine_context.h"
#include "charts/engine/series_types.h"
#include "core/language.h"
#include "link/head_link.h"
#include "modes/pages/common/axis_scaling_form.h"
#include "modes/pages/flatness/flatness_page_window.h"
#include "modes/pages/flatness/squareness_form.h"
#include "modes/pages/straightness/straightness_window.h"
#include "platform/controls/menus.h"
#include "platform/controls/notebook.h"

namespace qmx {

// Builds the line series the flatness window draws with and attaches them to the map chart. Names
// count from one: i = 0 gives MapaPlaskosciLinia1Point3DSeries, and the last one carries the
// number kFlatnessLineCount.
void TPageWiring::CreateFlatnessSeries(TMainForm& mf) {
    for (int i = 0; i < kFlatnessLineCount; ++i) {
        auto* series = new TPoint3DSeries(&mf);
        // Named, so that a series whose type the chart editor changed is
        // found again under its name.
        series->SetName("MapaPlaskosciLinia" + std::to_string(i + 1) + "Point3DSeries");
        series->LinePen().SetColor(clBlack);
        series->LinePen().SetWidth(2);
        series->Pointer().SetVisible(false);
        series->SetDepthSize(0);
        mf.MapaPlaskosciWykresChart->AttachSeries(*series);
        // Each pass appends a holder that follows its series, so the vector's order matches the
        // numbers in the names. Running this again without FreeFlatnessSeries in between would
        // append a second set.
        mf.FlatnessLineSeries.emplace_back().Follow(*series);
    }
}

void TPageWiring::CreateFlatness(TMainForm& mf) {
    // Comes first because the window context below takes the address of the series vector, and the
    // window is to find it filled.
    CreateFlatnessSeries(mf);
    TFlatnessWindowContext c{mf.PageHost(),   mf.shell_.Settings,           *mf.MainNotebook->Page(pgFlatness),
                             mf.flatnessRun_, *mf.MapaPlaskosciWykresChart, &mf.FlatnessLineSeries};
    c.MakeChart = mf.PageChartMaker(false);
    c.ForgetFileName = [&mf] {
        mf.state_.Fields.CurrentFileName.clear();
    };
    // Without a save dialog the name is an empty string.
    c.SaveDialogFileName = [&mf] { return mf.SaveDialog ? mf.SaveDialog->FileName : std::string(); };
    // Picks the recent list by mode: 1 goes to parallelism, 2 to squareness, and any other value,
    // 0 included, to flatness.
    c.AddRecentFile = [&mf](uint8_t mode, const std::string& f) {
        mf.shell_.RecentFiles.AddRecentFile(mode == 1       ? TRecentList::Parallelism
                                             : mode == 2 ? TRecentList::Squareness
                                                         : TRecentList::Flatness,
                                         f);
    };
    // Hands one flatness line over to the straightness page. The method list is set to the given
    // item and then locked, so the method stays put while the line is measured; print and preview
    // are open only if the line already has points. Without a straightness page nothing happens.
    c.MeasureLine = [&mf](int item, bool hasPoints) {
        TStraightnessPageWindow* page = mf.StraightnessPage();
        if (!page) return;
        TStraightnessPageWindow& s = *page;
        s.SetMethodItems({}, item);
        s.SetEnabled(TStraightnessControl::Print, hasPoints);
        s.SetEnabled(TStraightnessControl::Preview, hasPoints);
        s.SetEnabled(TStraightnessControl::MethodSelector, false);
        s.Logic().ShowStraightnessResults();
    };
    // Counterpart of MeasureLine: unlocks the method selector that it disabled.
    c.EnableStraightnessMethods = [&mf] {
        if (TStraightnessPageWindow* page = mf.StraightnessPage())
            page->SetEnabled(TStraightnessControl::MethodSelector, true);
    };
    // The dialog pointer lives inside the callable, hence mutable: the first call fills it and
    // later calls reuse the same dialog. Without an application there is nothing to build it on,
    // so the answer is false and the axis and both flags stay as they were.
    c.AxisDialog = [&mf, dialog = std::shared_ptr<TAxisScalingDialog>()](TChartAxis& axis, bool& autoMaximum,
                                                                          bool& autoMinimum) mutable {
        if (!dialog) {
            TApplication* app = mf.Application();
            if (!app) return false;
            dialog = std::make_shared<TAxisScalingDialog>(
                TAxisScalingContext{*app, mf.shell_.Language(), mf.state_.Fields, [&mf] { return mf.shell_.Settings.Units; }});
        }
        return dialog->ShowAxisScalingForm(axis, 1, false, autoMaximum, autoMinimum);
    };
    c.ProcessMessages = [&mf] {
        if (TApplication* app = mf.Application()) app->ProcessMessages();
    };
    c.DeviceStateZero = [&mf] { mf.shell_.Link().Acquisition.DeviceState = 0; };
    mf.flatnessPage_ = std::make_unique<TFlatnessPageWindow>(std::move(c));
    // The face is registered only once the window exists, since the form is given a bare pointer
    // to it.
    mf.SetPageFace(pgFlatness, mf.flatnessPage_.get());

    // The page itself is made even without an application; only the squareness dialog is then left
    // out, which is why the menu handler tests for it.
    if (TApplication* app = mf.Application()) {
        TSquarenessFormContext q{*app, mf.shell_.Language(), mf.shell_.Dialogs(), mf.state_.Fields, mf.shell_.Settings.Units};
        q.AngleStandardError = [&mf] { return mf.shell_.Settings.EthalonError; };
        // Built afresh at each call, so it starts from the header, positioning kind and angle unit
        // in force at that time.
        q.FileContext = [&mf] {
            return TMeasurementFileContext{mf.state_.HeldRun().Header, mf.state_.Modes.Positioning3D,
                                           mf.shell_.Settings.Units.AngleUnit, pgFlatness};
        };
        q.ChartLibrary = &mf.shell_.ChartLibrary();
        q.PrepareChart = [&mf](TChart& chart) { chart.SetEngineContext(&mf.shell_.ChartEngine()); };
        mf.squarenessDialog_ = std::make_unique<TSquarenessDialog>(q);
    }
}

void TPageWiring::WireFlatness(TMainForm& mf) {
    // The dialog comes with the page.
    mf.MenuItem("ProstopadloscMenuItem")->OnClick = [&mf](TObject&) {
        // The order of the test matters: asking for the page may run CreateFlatness, which is what
        // fills squarenessDialog_.
        if (mf.PageMadeOnDemand(pgFlatness) && mf.squarenessDialog_) mf.squarenessDialog_->ShowSquarenessForm();
    };
}

// Undoes the wiring from the outside in. The menu handler goes first so it can no longer ask for
// the page, the face is withdrawn before its window is destroyed, and the series go last because
// the window was given a pointer to their vector. The page may never have been visited; resetting
// an empty pointer is harmless.
void TPageWiring::FreeFlatness(TMainForm& mf) {
    if (TMenuItem* m = mf.MenuItem("ProstopadloscMenuItem")) m->OnClick = nullptr;
    mf.squarenessDialog_.reset();
    mf.SetPageFace(pgFlatness, nullptr);
    mf.flatnessPage_.reset();
    FreeFlatnessSeries(mf);
}

void TPageWiring::FreeFlatnessSeries(TMainForm& mf) {
    // Each frees the series it now holds (a replacement the editor made
    // included); one the editor deleted is not freed again.
    mf.FlatnessLineSeries.clear();
}

}  // namespace qmx
