// The FFT page's chart step on real charts: the series are reused over many
// redraws, a pure tone's peak lies where numpy's transform puts it, a zero
// amplitude on a logarithmic amplitude axis draws nothing, and a series the
// chart editor replaced or removed is drawn as the chart now holds it.
#include "modes/pages/fft/fft_chart_step.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "charts/engine/chart.h"
#include "charts/engine/engine_context.h"
#include "charts/engine/series_types.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/colors.h"
#include "test_util/engine_series_edits.h"
#include "test_util/gui_test_env.h"
#include "test_util/run_command.h"

namespace qmx {
namespace {

struct FFTChartStep : ::testing::Test {
    static void SetUpTestSuite() { test::EnsureGuiSession(); }
    std::unique_ptr<TChart> time = std::make_unique<TChart>(nullptr);
    std::unique_ptr<TChart> spectrumChart = std::make_unique<TChart>(nullptr);
    TCykl cycles;
    TPunkt spectrum;

    // n distance samples (mm) of a tone of f Hz at 1000 samples a second.
    void Tone(int n, double f, double amplitudeMm) {
        ClearFFTCycles(cycles, spectrum);
        for (int i = 0; i < n; ++i)
            StoreFFTSample(cycles, false, false, i, amplitudeMm * std::sin(2 * std::numbers::pi * f * i / 1000.0), 0,
                           0);
    }
    TFFTChartData Redraw(const TFFTViewOptions& o) {
        return RedrawFFTCharts(
            cycles, spectrum, o, false, true, [](std::string_view k) { return std::string(k); }, 0.0,
            [] { return 0u; });
    }
};

TEST_F(FFTChartStep, SeriesAreReusedOverManyRedraws) {
    TFFTChartStep step(*time, *spectrumChart);
    Tone(1024, 50, 0.01);
    const TFFTChartData data = Redraw({});
    step.Fill(data);
    const int timeSeries = time->NumberOfSeries(), spectrumSeries = spectrumChart->NumberOfSeries();
    for (int i = 0; i < 1000; ++i) step.Fill(data);
    EXPECT_EQ(time->NumberOfSeries(), timeSeries);
    EXPECT_EQ(spectrumChart->NumberOfSeries(), spectrumSeries);
    EXPECT_EQ(timeSeries, 3);
    EXPECT_EQ(spectrumSeries, 1);
    // The same pictures: the points of the last redraw only.
    EXPECT_EQ(step.TimeSeries().PointCount(), static_cast<int>(data.TimeSeries.size()));
    EXPECT_EQ(step.Spectrum().PointCount(), static_cast<int>(data.Spectrum.size()));
}

TEST_F(FFTChartStep, ToneSpectrumPeakMatchesNumpy) {
    TFFTChartStep step(*time, *spectrumChart);
    const int n = 1024;
    Tone(n, 50, 0.01);
    const TFFTChartData data = Redraw({});
    step.Fill(data);
    // The samples as the spectrum takes them: distances in µm.
    std::ostringstream in;
    in.precision(17);
    for (int i = 0; i < n; ++i) in << cycles[0].Punkt[i].Dystans * 1000 << "\n";
    const test::TCommandResult r =
        test::RunCommandWithInput(std::string(QMX_PYTHON) + " '" + QMX_TEST_DIR + "/fft_tone_oracle.py'", in.str());
    ASSERT_EQ(r.ExitCode, 0) << r.Out;
    std::istringstream out(r.Out);
    int k = 0;
    double amplitude = 0;
    out >> k >> amplitude;

    const TChartSeries& s = *step.Spectrum().Get();
    int peak = 1;
    for (int i = 1; i < s.PointCount(); ++i)
        if (s.YValueAt(i) > s.YValueAt(peak)) peak = i;
    EXPECT_NEAR(s.XValueAt(peak), k * 1000.0 / n, 1e-9);
    EXPECT_NEAR(s.YValueAt(peak), amplitude, 1e-9 * amplitude);
    EXPECT_NEAR(s.XValueAt(peak), 50.0, 1000.0 / n);
}

TEST_F(FFTChartStep, ZeroAmplitudeOnLogarithmicAxisDrawsNothing) {
    TFFTChartStep step(*time, *spectrumChart);
    Tone(256, 0, 0);  // all zero: every amplitude 0
    TFFTViewOptions o;
    o.LogY = true;
    step.Fill(Redraw(o));
    ASSERT_GT(step.Spectrum().PointCount(), 0);
    for (int i = 0; i < step.Spectrum().PointCount(); ++i) EXPECT_TRUE(step.Spectrum().Get()->IsNullPoint(i)) << i;
    EXPECT_TRUE(spectrumChart->LeftAxis().GetLogarithmic());
}

}  // namespace
}  // namespace qmx

namespace qmx {
namespace {

TCircularityResult Circle() {
    TCircularityResult r;
    r.Status = TCircularityStatus::Done;
    r.A = 10;
    r.B = 19;
    for (int i = 0; i < 10; ++i) {
        const double angle = i * 36.0;
        r.ForwardErrors.push_back({10.0 + i, 1.5 * i});
        r.BackwardErrors.push_back({10.0 + i, -0.5 * i});
        r.ZeroLine.push_back({10.0 + i, 0.001 * i});
        r.PolarForward.push_back({angle, 0.2 + 0.001 * i});
        r.PolarBackward.push_back({angle, 0.2 - 0.002 * i});
        r.PolarIdeal.push_back({angle, 0.2});
    }
    return r;
}

std::vector<TPolarPoint> PolarPoints(const TPolarSeries& s) {
    std::vector<TPolarPoint> out;
    for (int i = 0; i < s.PointCount(); ++i) out.push_back({s.GetAngleValues()[i], s.RadiusValues()[i]});
    return out;
}

TEST_F(FFTChartStep, PolarSeriesEqualTheCircularityResult) {
    auto polar = std::make_unique<TChart>(nullptr);
    TFFTChartStep fft(*time, *spectrumChart);
    TCircularityChartStep step(*time, *polar, fft.ZeroLine());
    const TCircularityResult r = Circle();
    for (int i = 0; i < 1000; ++i) ASSERT_TRUE(step.Fill(r));
    EXPECT_EQ(polar->NumberOfSeries(), 3);
    EXPECT_EQ(time->NumberOfSeries(), 5);
    EXPECT_EQ(PolarPoints(*step.Forward().As<TPolarSeries>()), r.PolarForward);
    EXPECT_EQ(PolarPoints(*step.Backward().As<TPolarSeries>()), r.PolarBackward);
    EXPECT_EQ(PolarPoints(*step.Ideal().As<TPolarSeries>()), r.PolarIdeal);
    EXPECT_EQ(step.ForwardErrors().PointCount(), 10);
    EXPECT_EQ(fft.ZeroLine().PointCount(), 10);
    for (TChartAxis* a : {&polar->LeftAxis(), &polar->RightAxis(), &polar->TopAxis(), &polar->BottomAxis()}) {
        EXPECT_FALSE(a->GetAutomatic());
        EXPECT_EQ(a->GetMinimum(), 0);
        EXPECT_EQ(a->GetMaximum(), 0.25);
    }
}

// The page makes its circularity chart when it is built, long before it is
// shown: attaching the polar series and filling them makes no window-sized
// picture.
TEST_F(FFTChartStep, PolarChartMakesNoPictureUntilItIsDrawn) {
    auto polar = std::make_unique<TChart>(nullptr);
    polar->SetBounds(0, 0, 700, 380);
    TFFTChartStep fft(*time, *spectrumChart);
    TCircularityChartStep step(*time, *polar, fft.ZeroLine());
    EXPECT_FALSE(polar->WindowImageMade());
    ASSERT_TRUE(step.Fill(Circle()));
    EXPECT_FALSE(polar->WindowImageMade());
}

TEST_F(FFTChartStep, NoCircleDrawsNothing) {
    auto polar = std::make_unique<TChart>(nullptr);
    TFFTChartStep fft(*time, *spectrumChart);
    TCircularityChartStep step(*time, *polar, fft.ZeroLine());
    ASSERT_TRUE(step.Fill(Circle()));
    TCircularityResult none;
    none.Status = TCircularityStatus::NoCircle;
    EXPECT_FALSE(step.Fill(none));
    EXPECT_EQ(step.Forward().PointCount(), 0);
    EXPECT_EQ(step.Backward().PointCount(), 0);
    EXPECT_EQ(step.Ideal().PointCount(), 0);
    EXPECT_EQ(step.ForwardErrors().PointCount(), 0);
    EXPECT_EQ(fft.ZeroLine().PointCount(), 0);
}

// The polar chart drawn into a bitmap: the pixels of each colour.
std::map<TColor, int> PolarPixels(TChart& polar) {
    TBitmap target;
    target.SetPixelFormat(pf32bit);
    target.SetSize(500, 500);
    polar.SetBounds(0, 0, 500, 500);
    polar.Draw(&target.Canvas(), TRect{0, 0, 500, 500});
    std::map<TColor, int> count;
    for (int y = 0; y < 500; ++y)
        for (int x = 0; x < 500; ++x) ++count[target.Canvas().GetPixel(x, y)];
    return count;
}

// Each pass is drawn in its own series' colour: the return pass blue, the
// outward pass red, the ideal circle grey; none of them adds black.
TEST_F(FFTChartStep, CircularityPassesAreDrawnInTheirSeriesColours) {
    auto polar = std::make_unique<TChart>(nullptr);
    polar->SetView3D(false);
    polar->Legend().SetVisible(false);
    TFFTChartStep fft(*time, *spectrumChart);
    TCircularityChartStep step(*time, *polar, fft.ZeroLine());
    // Three rings of 800 points apart from each other.
    TCircularityResult r;
    r.Status = TCircularityStatus::Done;
    for (int i = 0; i < 800; ++i) {
        const double angle = i * 360.0 / 800;
        r.PolarForward.push_back({angle, 0.23});
        r.PolarBackward.push_back({angle, 0.12});
        r.PolarIdeal.push_back({angle, 0.18});
    }
    ASSERT_TRUE(step.Fill(r));
    EXPECT_EQ(step.Backward().Get()->GetSeriesColor(), clBlue);
    EXPECT_EQ(step.Forward().Get()->GetSeriesColor(), clRed);
    for (const TFollowedSeries* s : {&step.Forward(), &step.Backward(), &step.Ideal()}) s->SetActive(false);
    const int blackWithout = PolarPixels(*polar)[clBlack];
    for (const TFollowedSeries* s : {&step.Forward(), &step.Backward(), &step.Ideal()}) s->SetActive(true);
    std::map<TColor, int> with = PolarPixels(*polar);
    EXPECT_LE(with[clBlack], blackWithout);
    // A ring of radius 0.12 on a 500-pixel chart runs well over 300 pixels.
    EXPECT_GT(with[clBlue], 300);
    EXPECT_GT(with[clRed], 300);
}

}  // namespace
}  // namespace qmx

namespace qmx {
namespace {

TChartSeries* Named(const TCustomAxisPanel& chart, const std::string& name) {
    for (TChartSeries* s : chart.SeriesList())
        if (s->GetName() == name) return s;
    return nullptr;
}

// Each series of the FFT and circularity steps edited, then every drawing
// the page does (the spectrum's redraw, a live sample, the circle, the
// clearing at "&Menu", a redraw again) and the steps freed: a replaced
// series holds what the step drew, a removed one is not drawn into, no
// series is written after it was freed nor freed twice.
TEST_F(FFTChartStep, EverySeriesTheEditorReplacedOrRemovedIsDrawnAsTheChartNowHoldsIt) {
    auto polar = std::make_unique<TChart>(nullptr);
    Tone(256, 50, 0.01);
    const TFFTChartData data = Redraw({});
    const TCircularityResult circle = Circle();
    struct TSeriesCase {
        TCustomAxisPanel* Chart;
        const char* Name;
        int PointsAfter;  // after the drawing below
    };
    const TSeriesCase series[] = {
        {time.get(), "FFTCzasPomiarLineSeries", static_cast<int>(data.TimeSeries.size()) + 1},
        {time.get(), "FFTCzasPomiarLine2Series", static_cast<int>(data.TimeSeries2.size())},
        {time.get(), "FFTCzasLiniaZeraLineSeries", static_cast<int>(circle.ZeroLine.size())},
        {spectrumChart.get(), "FFTCzestotliwoscLineSeries", static_cast<int>(data.Spectrum.size())},
        {time.get(), "CyrkulacjaBladwPrzodLineSeries", static_cast<int>(circle.ForwardErrors.size())},
        {time.get(), "CyrkulacjaBladwTylLineSeries", static_cast<int>(circle.BackwardErrors.size())},
        {polar.get(), "CyrkulacjaIdealPolarSeries", static_cast<int>(circle.PolarIdeal.size())},
        {polar.get(), "CyrkulacjaPrzodPolarSeries", static_cast<int>(circle.PolarForward.size())},
        {polar.get(), "CyrkulacjaTylPolarSeries", static_cast<int>(circle.PolarBackward.size())},
    };
    for (const test::TEngineSeriesEdit& edit : test::EngineSeriesEdits())
        for (const TSeriesCase& c : series) {
            SCOPED_TRACE(std::string(edit.Name) + " " + c.Name);
            const int before = time->NumberOfSeries() + spectrumChart->NumberOfSeries() + polar->NumberOfSeries();
            {
                TFFTChartStep fft(*time, *spectrumChart);
                TCircularityChartStep step(*time, *polar, fft.ZeroLine());
                fft.Fill(data);
                TChartSeries* target = Named(*c.Chart, c.Name);
                ASSERT_NE(target, nullptr);
                edit.Apply(target);
                ASSERT_EQ(Named(*c.Chart, c.Name) == nullptr, edit.Removes);
                fft.Clear();
                step.Clear();
                fft.Fill(data);
                TLiveFFTPoint live;
                live.Series = 1;
                live.Point = {1e6, 0.5};
                fft.TimeSeries().AddPointXY(live.Point.X, live.Point.Y);
                ASSERT_TRUE(step.Fill(circle));
                if (TChartSeries* now = Named(*c.Chart, c.Name)) EXPECT_EQ(now->PointCount(), c.PointsAfter);
            }
            // The steps took their series with them, the replacement
            // included; a clone the editor made stays on its chart.
            const int clones = std::string(edit.Name).rfind("clone", 0) == 0 ? 1 : 0;
            EXPECT_EQ(time->NumberOfSeries() + spectrumChart->NumberOfSeries() + polar->NumberOfSeries(),
                      before + clones);
            for (TChart* chart : {time.get(), spectrumChart.get(), polar.get()})
                for (TChartSeries* s : std::vector<TChartSeries*>(chart->SeriesList())) delete s;
        }
}

}  // namespace
}  // namespace qmx
