// The straightness pages (7, 8 and 9), made with the sampling handlers whose
// run and measurement they show; freed before them.

#include "app/pages/page_modules_p.h"
#include "app/main_form.h"
#include "app/qmx_application.h"
#include "platform/controls/notebook.h"
#include "link/head_link.h"
#include "modes/pages/common/axis_scaling_form.h"
#include "modes/pages/straightness/rotate_chart_form.h"
#include "modes/pages/straightness/straightness_3d_parameters_form.h"
#include "modes/pages/straightness/straightness_3d_window.h"
#include "modes/pages/straightness/straightness_table_window.h"
#include "modes/pages/straightness/straightness_window.h"
#include "modes/sampling/sampling_handlers.h"
#include "platform/controls/menus.h"

namespace qmx {

// Builds the page 7 window first, then the table and 3D windows, which both take a reference to
// it. What page 7 needs from the rest of the program reaches it as one context of objects and
// callbacks; the callbacks look up pages, menu items and the application when called, so they
// follow the form's current state. The sampling handlers must already exist, as they are
// dereferenced unchecked here. Once built, the windows are registered as page faces, and page 7
// becomes the view of both handlers. FreeStraightness takes this apart again, views and faces
// first, then the windows.
void TPageWiring::CreateStraightness(TMainForm& mf) {
    THeadLink& link = mf.shell_.Link();
    if (TApplication* app = mf.Application())
        mf.rotateChart_ =
            std::make_unique<TRotateChartDialog>(TRotateChartContext{*app, mf.shell_.Language(), mf.state_.Fields});
    // Two runs go in, the straightness run and the flatness family's lines, because these pages
    // measure both.
    TStraightnessWindowContext c{mf.PageHost(),
                                 link,
                                 mf.shell_.Clock(),
                                 mf.shell_.Settings,
                                 *mf.MainNotebook->Page(pgStraightness),
                                 mf.sampling_->StraightnessUnits,
                                 mf.sampling_->Straightness,
                                 mf.sampling_->StraightnessRun,
                                 mf.flatnessRun_.Lines};
    // Kept in a local because the 3D window needs the same maker after the context has been moved
    // away.
    const auto makeChart = mf.PageChartMaker(false);
    c.MakeChart = makeChart;
    // An item name the menu lacks counts as unticked.
    c.MenuChecked = [&mf](const char* item) {
        const TMenuItem* m = mf.MenuItem(item);
        return m && m->GetChecked();
    };
    c.ForgetFileName = [&mf] {
        mf.state_.Fields.CurrentFileName.clear();
    };
    c.SaveDialogFileName = [&mf] { return mf.SaveDialog ? mf.SaveDialog->FileName : std::string(); };
    c.AddRecentFile = [&mf](const std::string& f) { mf.shell_.RecentFiles.AddRecentFile(TRecentList::Straightness, f); };
    c.ZeroCounter = [&mf] { mf.PageFace(pgReadout).ZeroClick(); };
    c.RequestPointAcceptance = [&link] { link.Signal.RequestPointAcceptance(); };
    c.ZeroSignalChannel = [&link](int code) { link.Signal.ZeroSignalChannel(code); };
    // The dialog lives in the closure itself, hence mutable: the first call makes it and later
    // calls reuse it. A shared_ptr keeps the closure copyable, which a unique_ptr would not.
    c.AxisDialog = [&mf, dialog = std::shared_ptr<TAxisScalingDialog>()](TChartAxis& axis, bool& autoMaximum,
                                                                          bool& autoMinimum) mutable {
        if (!dialog) {
            TApplication* app = mf.Application();
            // Returning false leaves the axis and both flags untouched, and the next call tries
            // again.
            if (!app) return false;
            // The units are worked out when the dialog asks, from page 7's method at that moment;
            // the page itself does not exist yet when this closure is written.
            dialog = std::make_shared<TAxisScalingDialog>(TAxisScalingContext{
                *app, mf.shell_.Language(), mf.state_.Fields,
                [&mf] { return StraightnessUnitsOf(mf.shell_.Settings.Units, mf.straightnessPage_->Method()); }});
        }
        return dialog->ShowAxisScalingForm(axis, 1, false, autoMaximum, autoMinimum);
    };
    // A bare pointer, null when no application let the dialog be made; the form keeps ownership,
    // so the dialog has to outlive page 7.
    c.Mirror = mf.rotateChart_.get();
    c.ShowFlatnessPage = [&mf] { mf.PageFace(pgFlatness).Enter(true); };
    c.QuerySaveLines = [&mf] { return mf.PageFace(pgFlatness).QuerySave(); };
    c.ShowTablePage = [&mf] { mf.PageFace(pgStraightnessTable).Enter(true); };
    // The count is replaced, not added to: a call with 2 followed by one with 1 leaves 1.
    c.SkipBarMoves = [&mf](int moves) { mf.measuringBar_.SkipMoves = moves; };
    c.ProcessMessages = [&mf] {
        if (TApplication* app = mf.Application()) app->ProcessMessages();
    };
    mf.straightnessPage_ = std::make_unique<TStraightnessPageWindow>(std::move(c));
    mf.straightnessTablePage_ = std::make_unique<TStraightnessTableWindow>(
        mf.PageHost(), *mf.MainNotebook->Page(pgStraightnessTable), *mf.straightnessPage_);
    TStraightness3DWindowDialogs d3;
    // A dialog of its own, apart from page 7's; the axis kind comes from the caller here, where
    // page 7 always passes 1.
    d3.Axis = [&mf, dialog = std::shared_ptr<TAxisScalingDialog>()](TChartAxis& axis, int kind, bool& autoMaximum,
                                                                     bool& autoMinimum) mutable {
        if (!dialog) {
            TApplication* app = mf.Application();
            if (!app) return false;
            dialog = std::make_shared<TAxisScalingDialog>(TAxisScalingContext{
                *app, mf.shell_.Language(), mf.state_.Fields,
                [&mf] { return StraightnessUnitsOf(mf.shell_.Settings.Units, mf.straightnessPage_->Method()); }});
        }
        return dialog->ShowAxisScalingForm(axis, kind, false, autoMaximum, autoMinimum);
    };
    d3.Parameters = [&mf, dialog = std::shared_ptr<TStraightness3DParametersDialog>()](bool& reference,
                                                                                        bool& difference) mutable {
        if (!dialog) {
            TApplication* app = mf.Application();
            if (!app) return false;
            dialog = std::make_shared<TStraightness3DParametersDialog>(
                TStraightness3DParametersContext{*app, mf.shell_.Language(), mf.state_.Fields});
        }
        return dialog->Ask(reference, difference);
    };
    mf.straightness3DPage_ = std::make_unique<TStraightness3DWindow>(mf.PageHost(), *mf.MainNotebook->Page(pgStraightness3D),
                                                                  *mf.straightnessPage_, makeChart, std::move(d3));
    // The window's controls the units, menus and run flag set.
    TStraightnessPageWindow& w = *mf.straightnessPage_;
    mf.ProstoliniowoscWyswietlaczCyfryUpDown = w.ProstoliniowoscWyswietlaczCyfryUpDown;
    mf.ProstoliniowoscWyswietlaczJednostkaLabel = w.ProstoliniowoscWyswietlaczJednostkaLabel;
    mf.ProstoliniowoscWykresPionowyJednostkaLabel = w.ProstoliniowoscWykresPionowyJednostkaLabel;
    mf.ProstoliniowoscWykresPoziomyJednostkaLabel = w.ProstoliniowoscWykresPoziomyJednostkaLabel;
    mf.ProstoliniowoscPomiarZaliczenieButton = w.ProstoliniowoscPomiarZaliczenieButton;
    mf.ProstoliniowoscPomiarCzasLabel = w.ProstoliniowoscPomiarCzasLabel;
    mf.ProstoliniowoscPomiarCzasRealSpinEdit = w.ProstoliniowoscPomiarCzasRealSpinEdit;
    mf.ProstoliniowoscPomiarCzasProgressBar = w.ProstoliniowoscPomiarCzasProgressBar;
    // Callbacks that go through PageFace, such as ShowTablePage, depend on these entries.
    mf.SetPageFace(pgStraightness, mf.straightnessPage_.get());
    mf.SetPageFace(pgStraightness3D, mf.straightness3DPage_.get());
    mf.SetPageFace(pgStraightnessTable, mf.straightnessTablePage_.get());
    // Page 7 shows the stations of both handlers and ends their runs.
    mf.sampling_->StraightnessHandler.SetView(mf.straightnessPage_.get());
    mf.sampling_->Straightness3DHandler.SetView(mf.straightnessPage_.get());
}

void TPageWiring::FreeStraightness(TMainForm& mf) {
    // The handlers may already be gone or never made; if present, they must drop the view before
    // its window is destroyed.
    if (mf.sampling_) {
        mf.sampling_->StraightnessHandler.SetView(nullptr);
        mf.sampling_->Straightness3DHandler.SetView(nullptr);
    }
    // Cleared before the windows go, so that no face is left pointing at a destroyed page.
    mf.SetPageFace(pgStraightness, nullptr);
    mf.SetPageFace(pgStraightness3D, nullptr);
    mf.SetPageFace(pgStraightnessTable, nullptr);
    // The 3D and table windows refer to page 7, so they go before it.
    mf.straightness3DPage_.reset();
    mf.straightnessTablePage_.reset();
    mf.straightnessPage_.reset();
    // Last, since page 7 was given its bare pointer.
    mf.rotateChart_.reset();
}

}  // namespace qmx
