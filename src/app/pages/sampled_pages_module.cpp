// The FFT and circularity page (page 11) and the dynamic page (page 15), over
// the sampling handlers' runs.

#include "app/pages/page_modules_p.h"
#include "app/main_form.h"
#include "app/qmx_application.h"
#include "platform/controls/notebook.h"
#include "modes/pages/common/axis_scaling_form.h"
#include "modes/pages/dynamic/dynamic_page_window.h"
#include "modes/pages/fft/fft_page_window.h"
#include "modes/sampling/sampling_handlers.h"
#include "platform/controls/menus.h"

namespace qmx {

void TPageWiring::CreateSampled(TMainForm& mf) {
    const auto makeChart = mf.PageChartMaker(false);
    auto axisDialog = [&mf, dialog = std::shared_ptr<TAxisScalingDialog>()](TChartAxis& axis, bool& autoMaximum,
                                                                             bool& autoMinimum) mutable {
        if (!dialog) {
            TApplication* app = mf.Application();
            if (!app) return false;
            dialog = std::make_shared<TAxisScalingDialog>(
                TAxisScalingContext{*app, mf.shell_.Language(), mf.state_.Fields, [&mf] {
                                        TUnitSettings u = mf.shell_.Settings.Units;
                                        u.ProgramMode = mf.state_.Modes.ProgramMode;
                                        return u;
                                    }});
        }
        return dialog->ShowAxisScalingForm(axis, 1, false, autoMaximum, autoMinimum);
    };
    auto processMessages = [&mf] {
        if (mf.Application()) mf.Application()->ProcessMessages();
    };
    auto forget = [&mf] {
        mf.state_.Fields.CurrentFileName.clear();
    };
    TFFTWindowContext f{mf.PageHost(),
                        mf.shell_.Link(),
                        mf.shell_.Clock(),
                        mf.shell_.Settings,
                        *mf.MainNotebook->Page(pgFFT),
                        makeChart,
                        [&mf] { return mf.sampling_.get(); },
                        [&mf] { return mf.MenuItem("WykresCzasowyMenuItem")->GetChecked(); },
                        forget,
                        [&mf](const std::string& f) { mf.shell_.RecentFiles.AddRecentFile(TRecentList::FFT, f); },
                        {},  // the exponents are written with the settings
                        axisDialog,
                        processMessages,
                        [&mf](const std::string& line) { mf.shell_.Log(line); }};
    mf.fftPage_ = std::make_unique<TFFTPageWindow>(std::move(f));
    mf.SetPageFace(pgFFT, mf.fftPage_.get());
    mf.MenuItem("WykresCzasowyMenuItem")->OnClick = [&mf](TObject&) { mf.fftPage_->TimeChartToggled(); };
    TDynamicWindowContext d{mf.PageHost(),
                            mf.shell_.Link(),
                            mf.shell_.Clock(),
                            mf.shell_.Settings,
                            *mf.MainNotebook->Page(pgDynamic),
                            makeChart,
                            [&mf] { return mf.sampling_.get(); },
                            mf.DynamicCRCPngImageList,
                            forget,
                            [&mf](const std::string& f) { mf.shell_.RecentFiles.AddRecentFile(TRecentList::Dynamic, f); },
                            axisDialog,
                            processMessages,
                            [&mf](const std::string& line) { mf.shell_.Log(line); }};
    mf.dynamicPage_ = std::make_unique<TDynamicPageWindow>(std::move(d));
    mf.SetPageFace(pgDynamic, mf.dynamicPage_.get());
    // The receive thread's CRC failures reach the window thread already;
    // the page checks that it is shown and a run goes on.
    std::weak_ptr<int> alive = mf.connectionLife_;
    mf.shell_.Link().Receive.Display.DynamicCrcError = [&mf, alive] {
        if (!alive.expired() && mf.dynamicPage_) mf.dynamicPage_->CrcErrorReported();
    };
}

void TPageWiring::DropSampledRuns(TMainForm& mf) {
    if (mf.fftPage_) mf.fftPage_->DropRun();
    if (mf.dynamicPage_) mf.dynamicPage_->DropRun();
}

}  // namespace qmx
