// The sampling handlers, the FFT and circularity page (page 11) and the
// dynamic page (page 15) over their runs, and the dynamic page's CRC pictures.

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <tuple>
#include <vector>

#include "app/pages/page_modules_p.h"
#include "app/main_form.h"
#include "app/qmx_application.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/png_image_list.h"
#include "platform/controls/comctrls.h"
#include "platform/controls/notebook.h"
#include "modes/pages/common/axis_scaling_form.h"
#include "modes/pages/dynamic/dynamic_page_window.h"
#include "modes/pages/fft/fft_page_window.h"
#include "modes/pages/positioning/positioning_page_form.h"
#include "modes/sampling/sampling_handlers.h"
#include "modes/pages/straightness/straightness_window.h"
#include "modes/pages/velocity/velocity_window.h"
#include "core/controls/real_spin_edit.h"
#include "link/head_link.h"
#include "platform/controls/menus.h"

namespace qmx {

namespace {

// ---- the dynamic page's CRC pictures ----

constexpr int kCrcPictureSize = 32;

// One straight stroke from (X0, Y0) to (X1, Y1), in pixels of the picture, with y counted in rows.
struct TStroke {
    double X0, Y0, X1, Y1;
};

// Distance of (px, py) from the segment of a stroke.
double DistanceToStroke(double px, double py, const TStroke& s) {
    // The point is projected onto the stroke's line, t being 0 at the start and 1 at the end. A
    // stroke of no length takes t = 0, which avoids a division by zero and gives the distance to
    // its single point.
    const double dx = s.X1 - s.X0, dy = s.Y1 - s.Y0;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((px - s.X0) * dx + (py - s.Y0) * dy) / len2 : 0;
    // Clamping measures points beyond an end from that end, which makes the ends round. For a
    // stroke from (0, 0) to (10, 0) and the point (13, 4), t is 1.3, becomes 1, and the distance
    // is 5.
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(px - (s.X0 + t * dx), py - (s.Y0 + t * dy));
}

// A square picture of round-ended strokes in one colour (0xRRGGBB) on a
// transparent ground. Each pixel's alpha is the share of its 4 × 4 samples
// that the strokes cover, so the edges are soft on any background.
std::unique_ptr<TBitmap> StrokePicture(std::initializer_list<TStroke> strokes, double halfWidth, uint32_t rgb) {
    constexpr int kSamples = 4;
    std::vector<uint32_t> px(static_cast<size_t>(kCrcPictureSize) * kCrcPictureSize);
    for (int y = 0; y < kCrcPictureSize; ++y)
        for (int x = 0; x < kCrcPictureSize; ++x) {
            int covered = 0;
            for (int sy = 0; sy < kSamples; ++sy)
                for (int sx = 0; sx < kSamples; ++sx) {
                    // Samples sit in the middle of their cells, at 0.125, 0.375, 0.625 and 0.875
                    // of the pixel in each direction, so none falls on a pixel's edge.
                    const double cx = x + (sx + 0.5) / kSamples, cy = y + (sy + 0.5) / kSamples;
                    for (const TStroke& s : strokes)
                        if (DistanceToStroke(cx, cy, s) <= halfWidth) {
                            ++covered;
                            // A sample counts once even where strokes overlap, as at the corner of
                            // the tick or the middle of the cross. So covered never passes 16 and
                            // the alpha below stays within 255.
                            break;
                        }
                }
            // Adding half the divisor rounds to the nearest value: 16 covered samples give 4088 /
            // 16 = 255, 8 give 2048 / 16 = 128, and none gives 0.
            const uint32_t alpha =
                static_cast<uint32_t>((covered * 255 + kSamples * kSamples / 2) / (kSamples * kSamples));
            // The colour is stored at full strength whatever the alpha, so it is not
            // premultiplied; uncovered pixels carry it too, with alpha 0.
            px[static_cast<size_t>(y) * kCrcPictureSize + x] = (alpha << 24) | (rgb & 0xFFFFFFu);
        }
    auto picture = std::make_unique<TBitmap>(0, 0, pf32bit);
    picture->AlphaFormat = afDefined;
    picture->FromArgb(kCrcPictureSize, kCrcPictureSize, px);
    return picture;
}

// A green tick and a red cross, 32 × 32, in the list the dynamic page shows.
void MakeCrcPictures(TMainForm& mf) {
    // CreateSampled runs this before building the dynamic page, because that page's context takes
    // this pointer by value.
    mf.DynamicCRCPngImageList = new TPngImageList(&mf);
    mf.DynamicCRCPngImageList->SetName("DynamicCRCPngImageList");
    mf.DynamicCRCPngImageList->SetWidth(kCrcPictureSize);
    mf.DynamicCRCPngImageList->SetHeight(kCrcPictureSize);
    // A green tick and a red cross.
    const auto tick = StrokePicture({{7, 17, 13, 23}, {13, 23, 25, 9}}, 2.6, 0x2E9E44);
    const auto cross = StrokePicture({{9, 9, 23, 23}, {23, 9, 9, 23}}, 2.6, 0xD23C3C);
    const std::pair<const char*, const TBitmap*> pictures[] = {{"button-ok1", tick.get()},
                                                               {"button-cancel1", cross.get()}};
    for (const auto& [name, picture] : pictures) {
        // The name is set on the entry at the index AddPngImage returned, so each name stays with
        // its own picture whatever the list held before.
        const int index = mf.DynamicCRCPngImageList->AddPngImage(picture, clWindow);
        mf.DynamicCRCPngImageList->PngImages().GetItem(index)->Name = name;
    }
}

}  // namespace

// Builds the handlers that run the sampled measurements. The callbacks look pages up through mf at
// each call instead of holding them, because a page may be made later than the handlers or not at
// all. The velocity page is attached here only if it already exists.
void TPageWiring::CreateSampling(TMainForm& mf) {
    THeadLink& link = mf.shell_.Link();
    TSamplingWindowInputs inputs;
    // Manual is asked first, so it wins if both items are checked; with neither checked,
    // acceptance is automatic.
    inputs.Acceptance = [&mf] {
        if (mf.MenuItem("ReczneZaliczenieMenuItem")->GetChecked()) return TPointCapture::Manual;
        if (mf.MenuItem("CzasoweZaliczenieMenuItem")->GetChecked()) return TPointCapture::Timed;
        return TPointCapture::Automatic;
    };
    // The straightness page's time edit (that page is made with the collections).
    inputs.StraightnessTime = [&mf] {
        return mf.ProstoliniowoscPomiarCzasRealSpinEdit ? mf.ProstoliniowoscPomiarCzasRealSpinEdit->GetValue() : 0.0;
    };
    // Copies just these four choices and leaves the other fields of o as the caller set them.
    // Without a straightness window, o is not changed at all.
    inputs.StraightnessChartOptions = [&mf](TStraightnessOptions& o) {
        TStraightnessPageWindow* window = mf.StraightnessPage();
        if (!window) return;
        const TStraightnessOptions page = window->Options();
        o.VerticalByPointNumber = page.VerticalByPointNumber;
        o.HorizontalByPointNumber = page.HorizontalByPointNumber;
        o.VerticalAuto = page.VerticalAuto;
        o.HorizontalAuto = page.HorizontalAuto;
    };
    inputs.RunFinished = [&mf] { mf.StampMeasurementHeader(); };
    inputs.Log = [&mf](const std::string& line) { mf.shell_.Log("sampling: " + line); };
    // Until its page is made, each of these two views answers with default options, so a handler
    // can ask at any time.
    inputs.FftView = [&mf] { return mf.fftPage_ ? mf.fftPage_->ViewOptions() : TFFTViewOptions{}; };
    inputs.DynamicChart = [&mf] { return mf.dynamicPage_ ? mf.dynamicPage_->ChartOptions() : TDynamicChartOptions{}; };
    mf.sampling_ =
        std::make_unique<TSamplingHandlers>(mf.state_, mf.positioningRun_, link.State, link.Acquisition, link.Signal,
                                            mf.shell_.Settings, mf.shell_.Language(), mf.shell_.Clock(), std::move(inputs));
    // The targets' source is the menu's choice, the one the operator sees.
    mf.sampling_->AveragingSession.TargetsFromList = [&mf] {
        const TMenuItem* item = mf.MenuItem("PunktyListaMenuItem");
        return item && item->GetChecked();
    };
    // Page 6 shows its samples and ends its runs itself.
    if (mf.velocityPage_) mf.sampling_->VelocityHandler.SetView(mf.velocityPage_.get());
    // Pages 11 and 15 likewise (made on their first visit, they are
    // attached then).
    AttachSampledViews(mf);
    // The 100 ms averaging timer counts the straightness waits down and
    // smooths the side readings (the positioning page shares it).
    if (!mf.OnAveragingTimer)
        mf.OnAveragingTimer = [&mf] {
            // The callback is installed once and kept when the handlers are made anew, so it
            // fetches mf.sampling_ on every tick. It returns false when there are no handlers, and
            // otherwise whether the tick changed anything in the snapshot.
            if (!mf.sampling_) return false;
            const TPositioningSession& s = mf.sampling_->AveragingSession;
            const TProgressBar* bar = mf.positioningPage_ ? mf.positioningPage_->AveragingBar : nullptr;
            // Reads the current values at each call, through references, while the result kept in
            // before is a copy. Comparing the two after the tick shows a change. With no averaging
            // bar its position counts as 0 both times.
            auto state = [&] {
                return std::make_tuple(s.SideAxisReadingX, s.SideAxisReadingY, s.AveragingTimerEnabled,
                                       mf.state_.Fields.AveragingCountdown, bar ? bar->GetPosition() : 0);
            };
            const auto before = state();
            mf.sampling_->AveragingTimerTick();
            return state() != before;
        };
}

// Makes pages 11 and 15 with their pictures and callbacks. It does not attach them to the
// handlers: AttachSampledViews does that and has to run once the pages exist. The
// serviceOtherPages_ object must exist beforehand, since it is used untested.
void TPageWiring::CreateSampled(TMainForm& mf) {
    MakeCrcPictures(mf);
    const auto makeChart = mf.PageChartMaker(false);
    // Both page contexts receive a copy of this callback while its dialog pointer is still empty,
    // so each page builds a dialog of its own on first use and keeps it. Without an application it
    // returns false.
    auto axisDialog = [&mf, dialog = std::shared_ptr<TAxisScalingDialog>()](TChartAxis& axis, bool& autoMaximum,
                                                                             bool& autoMinimum) mutable {
        if (!dialog) {
            TApplication* app = mf.Application();
            if (!app) return false;
            dialog = std::make_shared<TAxisScalingDialog>(
                TAxisScalingContext{*app, mf.shell_.Language(), mf.state_.Fields, [&mf] {
                                        // Only the program mode is taken from the running state;
                                        // the other units, the rotary flag among them, stay as the
                                        // settings have them.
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
    // The current file name is shared state, not the page's own, so clearing it here affects
    // whatever else reads that field.
    auto forget = [&mf] {
        mf.state_.Fields.CurrentFileName.clear();
    };
    // The values are matched by position, so a new one must go in at its member's place, and the
    // empty entry further down has to stay to keep the later ones in line.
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
    mf.MenuItem("WykresCzasowyMenuItem")->OnClick = [&mf](TObject&) {
        // The page pointer is used only after PageMadeOnDemand has answered true; otherwise the
        // click does nothing.
        if (mf.PageMadeOnDemand(pgFFT)) mf.fftPage_->TimeChartToggled();
    };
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
    // These are the page's own controls, passed on as they are, so this can only follow the making
    // of the dynamic page.
    mf.serviceOtherPages_->AttachVibrometerInputs({mf.dynamicPage_->WibrometrComboBox,
                                                   mf.dynamicPage_->WibrometrMartwyCzasSpinEdit,
                                                   mf.dynamicPage_->WibrometrProgSpinEdit});
    // The receive thread's CRC failures reach the window thread already;
    // the page checks that it is shown and a run goes on.
    std::weak_ptr<int> alive = mf.connectionLife_;
    // The weak pointer does not prolong connectionLife_. It is tested before mf is touched, so
    // once that life has ended a late report returns without reaching through the reference.
    mf.shell_.Link().Receive.Display.DynamicCrcError = [&mf, alive] {
        if (!alive.expired() && mf.dynamicPage_) mf.dynamicPage_->CrcErrorReported();
    };
}

// Connects whichever of the two pages exist to the present handlers. CreateSampling calls it after
// making new handlers; with no handlers it does nothing.
void TPageWiring::AttachSampledViews(TMainForm& mf) {
    if (!mf.sampling_) return;
    // Their logic is made anew over the new runs.
    if (mf.fftPage_) {
        // The page lets go of its old run before it becomes the new handler's view, so it does not
        // go on with logic built over the former one.
        mf.fftPage_->DropRun();
        mf.sampling_->FftHandler.SetView(mf.fftPage_.get());
    }
    if (mf.dynamicPage_) {
        mf.dynamicPage_->DropRun();
        mf.sampling_->DynamicHandler.SetView(mf.dynamicPage_.get());
    }
}

// Makes both pages let go of their runs while the pages themselves stay. Unlike AttachSampledViews
// it sets no view, so a page needs attaching again before it serves new runs.
void TPageWiring::DropSampledRuns(TMainForm& mf) {
    if (mf.fftPage_) mf.fftPage_->DropRun();
    if (mf.dynamicPage_) mf.dynamicPage_->DropRun();
}

}  // namespace qmx
