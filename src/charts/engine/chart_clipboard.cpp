/*
 * Draws the chart into a metafile, turns that into SVG and hands it to the clipboard, with the
 * chart's and title's colours held at white meanwhile by a scope guard.
 */
#include "charts/engine/chart.h"

#include <exception>

#include "charts/canvas/canvas.h"
#include "platform/graphics/clipboard.h"
#include "platform/graphics/metafile.h"
#include "platform/graphics/metafile_svg.h"

namespace qmx {

namespace {

// Puts the chart's and its title's colours back when it goes out of scope.
class TChartColoursSaver {
public:
    explicit TChartColoursSaver(TCustomChart& chart)
        : chart_(chart), chartColour_(chart.GetColor()), titleColour_(chart.Title().GetColor()) {}
    ~TChartColoursSaver() {
        chart_.Title().SetColor(titleColour_);
        chart_.SetColor(chartColour_);
    }
    // A copy would write the saved colours back a second time, at the end of its own scope.
    TChartColoursSaver(const TChartColoursSaver&) = delete;
    TChartColoursSaver& operator=(const TChartColoursSaver&) = delete;

private:
    TCustomChart& chart_;
    TColor chartColour_;
    TColor titleColour_;
};

}  // namespace

bool CopyChartToClipboard(TCustomChart& chart) {
    IClipboard* clipboard = chart.Options().Clipboard;
    if (!clipboard) return false;
    try {
        // Lives inside the try block, so an exception from the drawing or the clipboard puts the
        // colours back before the handler returns false.
        TChartColoursSaver saver(chart);
        chart.SetColor(clWhite);
        chart.Title().SetColor(clWhite);
        const auto metafile = chart.MakeMetafile(/*enhanced=*/true, chart.GetPanelRect());
        clipboard->SetMetafile(MetafileToSvg(*metafile));
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace qmx
