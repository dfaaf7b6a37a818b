/*
 * Copies evaluated measurement data into series that stay on their charts. One step serves the
 * time and spectrum charts, the other the deviation curves and the polar diagram. The constructors
 * make the series and hand them to followers, and a later fill replaces only their points, so a
 * series changed by the user keeps its settings. The circularity step also writes into a zero-line
 * series it borrows by reference, so the step that owns that series has to outlive it.
 */
#include "modes/pages/fft/fft_chart_step.h"

#include <algorithm>
#include <initializer_list>

#include "charts/engine/chart.h"
#include "charts/engine/series.h"
#include "charts/engine/series_types.h"
#include "platform/graphics/colors.h"

namespace qmx {

namespace {

// Named, so that a replacement of another type is found again.
void NewLineFftChartStep(TOwnedFollowedSeries& slot, TCustomAxisPanel& chart, const char* name, TColor color) {
    auto* s = new TFastLineSeries(nullptr);
    s->SetName(name);
    s->SetSeriesColor(color);
    chart.AttachSeries(*s);
    slot.Follow(*s);
}

// Windows of 2^21 samples: the points replace the last window's in the room
// it left and are announced once instead of one repaint request each.
void Refill(const TFollowedSeries& slot, const std::vector<TXYPoint>& points) {
    // The bulk copy walks plain doubles with a stride of 2 from the first X and the first Y, so
    // the X of point 3 is read 6 doubles after the first. A further field or padding in the point
    // type would shift every later value.
    static_assert(sizeof(TXYPoint) == 2 * sizeof(double));
    TChartSeries* series = slot.Get();
    if (!series) return;
    // An empty vector has no element 0 whose address could be taken, so it is handled apart.
    if (points.empty()) series->ClearPoints();
    else RefillPointsXY(*series, &points[0].X, &points[0].Y, 2, static_cast<int>(points.size()));
    series->Repaint();
}

// A pass is a closed curve of some 800 points in its series' colour: with
// the point marks on, their black outlines would cover the curve.
void NewPolar(TOwnedFollowedSeries& slot, TCustomAxisPanel& chart, const char* name, TColor color) {
    auto* s = new TPolarSeries(nullptr);
    s->SetName(name);
    s->Pointer().SetVisible(false);
    s->SetSeriesColor(color);
    chart.AttachSeries(*s);
    slot.Follow(*s);
}

// A series of another type takes the points as (angle, radius).
void RefillPolar(const TFollowedSeries& slot, const std::vector<TPolarPoint>& points) {
    // Points are appended one by one below, so the old pass has to go first; an empty vector
    // leaves an empty curve.
    slot.ClearPoints();
    if (auto* polar = slot.As<TPolarSeries>())
        for (const TPolarPoint& p : points) polar->AddPolar(p.Angle, p.Radius);
    else
        for (const TPolarPoint& p : points) slot.AddPointXY(p.Angle, p.Radius);
}

// The polar chart's radius range.
constexpr double kPolarRange = 0.25;

}  // namespace

TFFTChartStep::TFFTChartStep(TCustomAxisPanel& timeChart, TCustomAxisPanel& spectrumChart)
    : spectrumChart_(spectrumChart) {
    NewLineFftChartStep(blue_, timeChart, "FFTCzasPomiarLineSeries", clBlue);
    NewLineFftChartStep(red_, timeChart, "FFTCzasPomiarLine2Series", clRed);
    NewLineFftChartStep(grey_, timeChart, "FFTCzasLiniaZeraLineSeries", clGray);
    NewLineFftChartStep(spectrum_, spectrumChart, "FFTCzestotliwoscLineSeries", clRed);
}

// The followers free the series they hold, which leave their charts.
TFFTChartStep::~TFFTChartStep() = default;

// Without time data the blue and red lines are emptied, while the grey one takes ZeroLine in
// either case.
void TFFTChartStep::Fill(const TFFTChartData& data) {
    Refill(blue_, data.HasTimeSeries ? data.TimeSeries : std::vector<TXYPoint>{});
    Refill(red_, data.HasTimeSeries ? data.TimeSeries2 : std::vector<TXYPoint>{});
    Refill(grey_, data.ZeroLine);
    spectrumChart_.BottomAxis().SetLogarithmic(data.LogX);
    spectrumChart_.LeftAxis().SetLogarithmic(data.LogY);
    TChartSeries* spectrum = spectrum_.Get();
    if (!spectrum) {
    } else if (!data.HasSpectrumSeries) {
        spectrum->ClearPoints();
    } else {
        const std::vector<TXYPoint>& points = data.Spectrum;
        // The bulk copy passes plain X and Y values and cannot mark a null point. One amplitude at
        // or below 0 on a logarithmic axis therefore sends the whole spectrum through the slower
        // loop: of 0.5, 0 and 0.2 only the middle one becomes null.
        const bool nulls =
            data.LogY && std::any_of(points.begin(), points.end(), [](const TXYPoint& p) { return p.Y <= 0; });
        if (!nulls) {
            Refill(spectrum_, points);
        } else {
            spectrum->ClearPoints();
            spectrum->BeginPointUpdate();
            for (const TXYPoint& p : points) {
                if (p.Y <= 0) spectrum->AddNullPointXY(p.X, p.Y);
                else spectrum->AddPointXY(p.X, p.Y);
            }
            spectrum->EndPointUpdate();
        }
        spectrum->Repaint();
    }
}

TCircularityChartStep::TCircularityChartStep(TCustomAxisPanel& timeChart, TCustomAxisPanel& polarChart,
                                             const TFollowedSeries& zeroLine)
    : polar_(polarChart), zeroLine_(zeroLine) {
    NewLineFftChartStep(forwardErrors_, timeChart, "CyrkulacjaBladwPrzodLineSeries", clRed);
    NewLineFftChartStep(backwardErrors_, timeChart, "CyrkulacjaBladwTylLineSeries", clBlue);
    NewPolar(ideal_, polarChart, "CyrkulacjaIdealPolarSeries", clGray);
    NewPolar(forward_, polarChart, "CyrkulacjaPrzodPolarSeries", clRed);
    NewPolar(backward_, polarChart, "CyrkulacjaTylPolarSeries", clBlue);
}

TCircularityChartStep::~TCircularityChartStep() = default;

// NoData leaves the curves as they are; another status short of Done empties them first. Both
// answer false.
bool TCircularityChartStep::Fill(const TCircularityResult& result) {
    if (result.Status == TCircularityStatus::NoData) return false;
    Clear();
    if (result.Status != TCircularityStatus::Done) return false;
    Refill(forwardErrors_, result.ForwardErrors);
    Refill(backwardErrors_, result.BackwardErrors);
    // This series is shared with the FFT step, whose next fill overwrites these points with its
    // own zero line.
    Refill(zeroLine_, result.ZeroLine);
    return FillPolar(result);
}

bool TCircularityChartStep::FillPolar(const TCircularityResult& result) {
    if (result.Status != TCircularityStatus::Done) return false;
    RefillPolar(forward_, result.PolarForward);
    RefillPolar(backward_, result.PolarBackward);
    RefillPolar(ideal_, result.PolarIdeal);
    for (TChartAxis* a : {&polar_.LeftAxis(), &polar_.RightAxis(), &polar_.TopAxis(), &polar_.BottomAxis()}) {
        // Automatic scaling is off so that all passes keep the same radius scale from one drawing
        // to the next.
        a->SetAutomatic(false);
        a->SetMaximum(kPolarRange);
        a->SetMinimum(0);
    }
    return true;
}

// The borrowed zero line is emptied too, although this step does not own it.
void TCircularityChartStep::Clear() {
    for (const TFollowedSeries* s : std::initializer_list<const TFollowedSeries*>{
             &forwardErrors_, &backwardErrors_, &zeroLine_, &forward_, &backward_, &ideal_})
        s->ClearPoints();
}

void TFFTChartStep::Clear() {
    for (const TFollowedSeries* s : std::initializer_list<const TFollowedSeries*>{&blue_, &red_, &grey_, &spectrum_})
        s->ClearPoints();
}

}  // namespace qmx
