/*
 * Each point here is a task: a horizontal bar on row Y from a start value to an end value, with an
 * optional line to the task that follows it. The start is the X value, while the end and the index
 * of the next task sit in two extra value lists that run parallel to the points. Adding a point
 * passes only X and Y, so values for the extra lists are left in their PendingValue beforehand.
 * Drawing, hit testing and mark placement each work out the bar's right edge again from the end
 * list.
 */
#include "charts/engine/series_types.h"

#include <algorithm>
#include <cmath>

#include "charts/canvas/canvas.h"
#include "charts/engine/chart.h"
#include "charts/engine/engine_context.h"
#include "platform/rtl/sysutils.h"

namespace qmx {

// clang-format off
QMX_BEGIN_CLASS(TGanttSeries, TPointSeries)
    .Bool("ColorEachPoint", &TChartSeries::GetColorEachPoint, &TChartSeries::SetColorEachPoint).Default(true)
    .Obj("ConnectingPen", &TGanttSeries::ConnectingPen, &TGanttSeries::SetConnectingPen)
    .Obj("EndValues", &TGanttSeries::EndValues, &TGanttSeries::SetEndValues)
    .Obj("NextTask", &TGanttSeries::NextTask, &TGanttSeries::SetNextTask)
    .Obj("StartValues", &TGanttSeries::StartValues, &TGanttSeries::SetStartValues)
QMX_END_CLASS()
// clang-format on

namespace {
// The rows of the sample tasks, from the library texts.
constexpr const char* kSampleTasks[10] = {"Design",  "Prototyping", "Development", "Sales",       "Marketing",
                                          "Testing", "Manufac.",    "Debugging",   "New Version", "Banking"};
}  // namespace

// The two lists must exist before any task is added or drawn, as the other methods use their
// pointers unchecked. A pending next task of -1 means no link, because NextTaskIndex rejects
// negative values.
TGanttSeries::TGanttSeries(TComponent* owner) : TPointSeries(owner) {
    SetHorizontalLayout();
    XValues().SetName("Start");
    XValues().SetDateTimeDefault(true);
    endValues_ = &AddValueList("End");
    endValues_->SetDateTimeDefault(true);
    nextTask_ = &AddValueList("NextTask");
    nextTask_->PendingValue = -1;
    SetClickableLine(false);
    SearchVisibleRange = false;
    SetColorEachPoint(true);
    Pointer().SetStyle(psRectangle);
}

void TGanttSeries::Assign(const TPersistent& source) {
    if (const auto* s = dynamic_cast<const TGanttSeries*>(&source)) ConnectingPen().Assign(s->ConnectingPen());
    TPointSeries::Assign(source);
}

// The classes must match exactly, so a class derived from this one is refused as a source.
bool TGanttSeries::CanCopyFrom(const TComponent& source) const { return &source.ClassInfo() == &ClassInfo(); }

void TGanttSeries::SetStartValues(const TChartValueList* v) {
    if (v) XValues().Assign(*v);
}

void TGanttSeries::SetEndValues(const TChartValueList* v) {
    if (v) endValues_->Assign(*v);
}

void TGanttSeries::SetNextTask(const TChartValueList* v) {
    if (v) nextTask_->Assign(*v);
}

// ---- adding --------------------------------------------------------------------------------
int TGanttSeries::AddGanttColor(double start, double end, double y, const std::string& label, TColor color) {
    // Set before the addition, since AddPointXY has no parameter for the end.
    endValues_->PendingValue = end;
    return AddPointXY(start, y, label, color);
}

// The pending next task is -1 except between a caller setting it and the
// addition: the "Data" stream reader sets it before adding each task, and a
// -1 forced on every addition lost the links of every chart file read.
int TGanttSeries::AddPointXY(double x, double y, const std::string& label, TColor color) {
    // The destructor runs once the base has added the point, and also if it throws, so a link
    // can't carry over to the next task.
    struct TReset {
        TChartValueList& List;
        ~TReset() { List.PendingValue = -1; }
    } reset{*nextTask_};
    return TPointSeries::AddPointXY(x, y, label, color);
}

// The stride counts doubles, not bytes: with stride 2, points come from elements 0, 2, 4. The
// index is multiplied as size_t to avoid int overflow.
void TGanttSeries::AddPointsXY(const double* x, const double* y, size_t stride, int n) {
    for (int i = 0; i < n; ++i) AddPointXY(x[static_cast<size_t>(i) * stride], y[static_cast<size_t>(i) * stride]);
}

int TGanttSeries::NextTaskIndex(int index) const {
    // Links are stored as doubles, so they are rounded first. With 5 points, 3.6 gives 4, while
    // 4.6 gives 5 and is out of range.
    const double v = std::nearbyint(nextTask_->GetValueAt(index));
    // NaN fails both comparisons and never reaches the conversion.
    if (!(v >= 0 && v < PointCount())) return -1;
    return static_cast<int>(v);
}

double TGanttSeries::LargestXValue() const {
    const double r = TPointSeries::LargestXValue();
    // A bar reaches past its start, so the axis range must cover the latest end too. An empty
    // series keeps the base result.
    return PointCount() > 0 ? std::max(r, endValues_->LargestValue()) : r;
}

// ---- drawing -------------------------------------------------------------------------------
void TGanttSeries::DrawPoint(int index) {
    ISeriesParentChart* chart = ParentChart();
    if (!chart || !Pointer().GetVisible()) return;
    const TColor color = DrawPointColor(index);
    if (color == clNone) return;
    TCanvas3D& canvas = chart->ChartCanvas();
    TSeriesPointer& pointer = Pointer();
    pointer.PrepareCanvas(canvas, color);
    const int x0 = ScreenXOfPoint(index);
    const int x1 = ScreenXOfValue(endValues_->GetValueAt(index));
    const int y = ScreenYOfPoint(index);
    // Half the width, rounded toward zero: edges 10 and 31 give 10 and a centre of 20.
    const int half = (x1 - x0) / 2;
    const TSeriesPointerStyle style = PointerStyleFor(index);
    // The event may have changed the pointer.
    if (OnGetPointerStyle) pointer.PrepareCanvas(canvas, color);
    {
        // The inner block closes the group before the connector is drawn, which keeps the
        // connector outside it.
        TEntityScope group(canvas, "SeriesPointer", nullptr, canvas.SupportsEntities);
        if (style != psVisual)
            pointer.DrawShape(canvas, chart->GetView3D(), x0 + half, y, half, pointer.GetVertSize(), style, color);
    }
    DrawConnector(index, x1, y);
}

// Relies on DrawPoint having checked the parent chart.
void TGanttSeries::DrawConnector(int index, int x1, int y) {
    const TChartPen& pen = ConnectingPen();
    if (!pen.GetVisible()) return;
    const int next = NextTaskIndex(index);
    if (next < 0) return;
    TCanvas3D& canvas = ParentChart()->ChartCanvas();
    canvas.SelectPenWithColor(pen, pen.GetColor());
    canvas.Brush().SetStyle(bsClear);
    const int xNext = ScreenXOfPoint(next);
    const int yNext = ScreenYOfPoint(next);
    const int middle = (x1 + xNext) / 2;
    const int z = DepthMiddle();
    // Each line continues from where the last one ended, so the order matters. From x1 = 100 to
    // xNext = 140 the path turns at 120, runs vertically to the next row, then on to 140.
    canvas.LineAtDepth(x1, y, middle, y, z);
    canvas.LineToXYZ(middle, yNext, z);
    canvas.LineToXYZ(xNext, yNext, z);
}

bool TGanttSeries::PointerHit(int index, int x, int y, int pointX, int pointY) {
    const int x1 = ScreenXOfValue(endValues_->GetValueAt(index));
    // Both ends of the bar count as hits, but the vertical limit is exclusive: size 8 around y =
    // 50 accepts 43 to 57.
    return x >= pointX && x <= x1 && std::abs(y - pointY) < Pointer().GetVertSize();
}

void TGanttSeries::DrawPointMark(int index, const std::string& text, TSeriesMarkPosition& position) {
    // Shifts the mark from the start toward the bar's middle: an arrow start at 100 and an end at
    // 160 give 30.
    const int dx = (ScreenXOfValue(endValues_->GetValueAt(index)) - position.ArrowStart.X) / 2;
    const int dy = position.Height / 2;
    position.TopLeft.X += dx;
    position.TopLeft.Y += dy;
    position.ArrowEnd.X += dx;
    position.ArrowEnd.Y += dy;
    TPointSeries::DrawPointMark(index, text, position);
}

// ---- samples and gallery -------------------------------------------------------------------
void TGanttSeries::AddRandomSamples(TChartRandom& random, int count, bool) {
    const double today = std::floor(Now());
    // A count of 0 gives -1, so the loop adds nothing.
    const int last = std::min(count - 1, 10 + random.Next(20));
    for (int k = 0; k <= last; ++k) {
        const double start = today + 3 * k + random.Next(5);
        const double end = start + 9 + random.Next(16);
        const int row = k % 10;
        const int added = AddGantt(start, end, row, kSampleTasks[row]);
        if (added < 0) continue;
        for (int i = 0; i < PointCount(); ++i) {
            if (i == added) continue;
            // The first unlinked task that ended before this one starts gets the link, and the
            // break leaves each new task with at most one predecessor.
            if (nextTask_->GetValueAt(i) == -1 && endValues_->GetValueAt(i) < start) {
                nextTask_->SetValueAt(i, added);
                break;
            }
        }
    }
}

void TGanttSeries::SetupAsGalleryThumbnail(bool coloredPalette, int index) {
    // The base runs first so that the settings below have the last word.
    TPointSeries::SetupAsGalleryThumbnail(coloredPalette, index);
    SetColorEachPoint(coloredPalette);
    Pointer().SetVertSize(3);
    if (ICanvasGradient* g = Pointer().Brush().GetGradient()) g->SetVisible(true);
}

}  // namespace qmx
