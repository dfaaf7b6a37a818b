// The chart of a report: TRpChart is a report control whose only child
// control is a TRpDBChart, a dataset chart that never shows itself. On the
// design surface the control shows a picture of the chart; when its band
// prints, the chart is drawn as a picture (a metafile, or a bitmap) into the
// control's rectangle on the page. A metafile is played onto the page record
// by record, so the chart's texts are texts of the page.
//
//   auto* plot = new TRpChart(form);               // owned by the form
//   plot->SetParent(band);                         // prints with the band
//   TRpDBChart& chart = plot->GetChart();          // made on first use
//   chart.FreeSeriesOfClass(nullptr);
//   CloneChartSeries(*measured, &chart);           // before Prepare
//
// The chart is laid out at the control's screen size divided by the report's
// zoom and the picture stretched to the control's size on paper.
//
// Window thread (or the report's generation, which owns the report while it
// runs). The inner chart is owned by the control's owner and goes with the
// control (its parent).
#pragma once

#include <cstdint>

#include "charts/engine/chart.h"
#include "charts/engine/engine_context.h"
#include "reports/engine/rp_printable.h"

namespace qmx {

class TClassRegistry;
class TRpChart;

// The kind of picture the chart is drawn into.
enum TPlotQuickMethod : uint8_t { qtmBitmap, qtmMetafile };
QMX_ENUM_NAMES(TPlotQuickMethod, "qtmBitmap", "qtmMetafile")

// Before the chart prints: the handler may move the picture on the page
// (paperRect, page pixels) or change the size the chart is laid out at
// (chartRect).
using TPrintChartEvent = TEvent<void(TRpChart& sender, TRect& paperRect, TRect& chartRect)>;

class TRpDBChart : public TCustomDBChart {
    QMX_DECLARE_CLASS(TRpDBChart)
public:
    // White, no outer bevel, unbuffered, hidden at (-1, -1, 1, 1): the
    // report control draws its picture.
    explicit TRpDBChart(TComponent* owner, const TChartCanvasLibrary* library = nullptr);

    // Where the chart is laid out: without a parent its client rectangle;
    // on a report control the control's client size divided by the report's
    // zoom (nearest pixel).
    TRect PictureRect() const;
    // Asks the parent (the report control) to repaint instead of itself.
    void Invalidate() override;
    // On a report control: the picture stretched over the control's client
    // rectangle (one pixel more to the right and bottom), drawn on the
    // control's canvas while it paints.
    void Paint() override;
};

class TRpChart : public TRpPrintable {
    QMX_DECLARE_CLASS(TRpChart)
public:
    // 350 x 200 pixels, metafile pictures; on a design surface (not while
    // its owner is read from a stream) with an inner chart at once.
    explicit TRpChart(TComponent* owner);
    ~TRpChart() override;

    // A new inner chart named "RpDBChart<n>" (n the lowest free among the
    // owner's components), titled "TRpChart".
    void CreateChart();
    // The inner chart (the first child control), made when there is none.
    // Should a stream have put other controls on the control, the first
    // child that is a chart.
    TRpDBChart& GetChart();

    TPlotQuickMethod GetPlotPrintMethod() const { return plotPrintMethod_; }
    void SetPlotPrintMethod(TPlotQuickMethod v);
    TPrintChartEvent OnPrint;

    // Re-reads the chart's datasets, draws its picture over the control's
    // rectangle on the page (OnPrint may change both rectangles), then the
    // frame over it.
    void Print(int offsetX, int offsetY) override;
    void Paint() override;

    // A stream's inner chart replaces the one the control has.
    void ReadState(TReader& reader) override;
    // The inner chart is written as the control's child.
    void GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) override;

private:
    TRpDBChart* FindChart() const;

    TPlotQuickMethod plotPrintMethod_ = qtmMetafile;
};

// Makes TRpChart and TRpDBChart known to streams.
void RegisterReportChartClasses(TClassRegistry& registry);

}  // namespace qmx
