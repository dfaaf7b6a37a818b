// The series' part of drawing its marks: which points get one, the size of
// each box around its measured text and the call that paints it.
#include <algorithm>
#include <optional>
#include <string>

#include "charts/canvas/panel.h"
#include "charts/engine/marks_symbol_p.h"
#include "charts/engine/series.h"
#include "charts/engine/series_marks_p.h"

namespace qmx {

namespace {

// The lines of a mark text (CR separates them; the LF of an item's CR LF is
// dropped).
template <class F>
void ForEachLine(const std::string& text, F f) {
    // The loop runs at least once, so an empty text still yields one empty line, and a text ending
    // in CR yields a last empty one. "A\r\nB" gives "A" and then "B".
    size_t start = 0;
    for (;;) {
        const size_t end = text.find('\r', start);
        std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!line.empty() && line.front() == '\n') line.erase(0, 1);
        f(line);
        if (end == std::string::npos) return;
        start = end + 1;
    }
}
}  // namespace

// Takes each point in the visible range through text, format, measuring and painting in turn. It
// relies on FirstVisibleIndex and LastVisibleIndex being set beforehand; a negative first index
// means there is nothing to draw.
void TChartSeries::DrawAllMarks() {
    if (FirstVisibleIndex < 0) return;
    TSeriesMarks& marks = Marks();
    TCustomPlotPanel* chart = marks.GetParent();
    TCanvas3D* entities = chart && chart->Canvas3D().SupportsEntities ? &chart->Canvas3D() : nullptr;
    // The range may be older than the point list, so its end is cut to the points that exist now.
    const int last = std::min(LastVisibleIndex, PointCount() - 1);
    TSeriesMarkPosition position;
    for (int i = FirstVisibleIndex; i <= last; ++i) {
        if (i % marks.GetDrawEvery() != 0 || IsNullPoint(i)) continue;
        const std::string text = BuildMarkText(*this, i);
        if (text.empty()) continue;
        TPlotCustomShape& item = marks.MarkItem(i);
        if (!item.GetVisible()) continue;
        // The record may hold the custom place of the previous point: its
        // flags must not pass to this one.
        position = TSeriesMarkPosition{};
        // The screen coordinates go in as y, then x.
        PrepareMarkPosition(item, text, position, ScreenYOfPoint(i), ScreenXOfPoint(i));
        // The mark's canvas group closes also when painting fails.
        std::optional<TEntityScope> entity;
        if (entities) entity.emplace(*entities, std::to_string(i));
        DrawPointMark(i, text, position);
    }
}

// position goes on by reference because a stored custom placement replaces the one just measured.
void TChartSeries::DrawPointMark(int index, const std::string& text, TSeriesMarkPosition& position) {
    Marks().StoreAndPaintMark(index, PointColor(index), position, text);
}

void TChartSeries::PrepareMarkPosition(TPlotCustomShape& item, const std::string& text, TSeriesMarkPosition& position,
                                       int y, int x) {
    TSeriesMarks& marks = Marks();
    TCustomPlotPanel* chart = marks.GetParent();
    int w = 0, h = 0, lineHeight = 0;
    if (chart) {
        TCanvas3D& canvas = chart->Canvas3D();
        canvas.SelectFont(item.Font());
        const TView3DOptions& view = chart->View3DOptions();
        // Scales the text by hand only when the canvas does not zoom fonts itself. Size 9 at zoom
        // 150 gives 13.5, rounded to 14; the lower bound of 1 keeps a tiny zoom from producing
        // size 0.
        if (chart->GetView3D() && !canvas.ZoomsFonts() && view.GetZoomText() && view.Zoom() != 100) {
            TFont& font = canvas.Font();
            font.SetSize(std::max(1, RoundHalfEven(font.GetSize() * view.Zoom() / 100.0)));
        }
        lineHeight = canvas.LineHeight();
        if (marks.GetTextFormat() == ttfHtml) {
            const TSize extent = MeasureHtmlText(canvas, text);
            w = extent.cx;
            h = extent.cy;
        } else {
            int lines = 0;
            if (ParentChart()) {
                w = ParentChart()->MultiLineTextWidth(text, lines, false);
            } else {
                ForEachLine(text, [&](const std::string& line) {
                    w = std::max(w, canvas.TextWidth(line));
                    ++lines;
                });
            }
            h = lines * lineHeight;
        }
    }
    // Margins can be a percentage of the text size or font height, so Calculate must follow the
    // measuring and precede HorizSize and VertSize. The object is shared by all marks and holds
    // the pixels of the last box calculated.
    TMargins& margins = marks.Margins();
    margins.Calculate(w, h, lineHeight);
    w += margins.HorizSize();
    h += margins.VertSize();
    TSeriesMarksSymbol* symbol = marks.SymbolIfAny();
    if (symbol && symbol->GetVisible()) w += lineHeight - 4;
    // A visible frame 3 wide adds 2 to each dimension, one 1 wide adds nothing, and no frame adds
    // 1.
    const int grow = item.Pen().GetVisible() ? item.Pen().GetWidth() - 1 : 1;
    position.Width = w + grow;
    position.Height = h + grow;
    // The symbol's square must have its size before MoveMarkTo, which moves that box along with
    // the mark and keeps its size.
    if (symbol) symbol->BoxBounds = TRect{0, 0, lineHeight, lineHeight};
    marks.MoveMarkTo(position, x, y);
}

// Looks at all points, not just the visible range or every DrawEvery-th one, and measures with the
// marks' own font even where an item has another.
int TChartSeries::MaxMarkWidth() {
    TSeriesMarks& marks = Marks();
    TCustomPlotPanel* chart = marks.GetParent();
    if (!chart) return 0;
    chart->Canvas3D().SelectFont(marks.Font());
    int widest = 0;
    for (int i = 0; i < PointCount(); ++i)
        if (marks.MarkItem(i).GetVisible()) widest = std::max(widest, marks.MarkTextWidth(i));
    return widest;
}

}  // namespace qmx
