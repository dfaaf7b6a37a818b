/*
 * Draws a grid of values as contour lines, one set of lines for each level, with optional filled
 * bands, marks in the lines, pointers and a frame. Before a chart is drawn, automatic levels are
 * rebuilt from the range of the Y values; DrawVisiblePoints then cuts the grid at the level
 * values, stores the joined lines in each level and draws them. Mouse hits read those stored lines
 * again, so they answer for the last drawing. Editing a level from outside turns automatic levels
 * off, while the series' own edits run under a counting guard that prevents this. In 3D the lines
 * lie in a horizontal plane, in 2D the grid is seen from above with Z on the vertical axis.
 */
#include "charts/series/contour_series_p.h"

#include <algorithm>
#include <cmath>

#include "charts/canvas/canvas.h"
#include "charts/canvas/utilities.h"
#include "charts/engine/chart.h"
#include "charts/series/bspline_p.h"
#include "charts/series/iso_cell_draw_p.h"
#include "platform/rtl/sysutils.h"

namespace qmx {

// clang-format off
QMX_BEGIN_CLASS(TContourLevel, TCollectionItem)
    .Int("Color", &TContourLevel::GetColor, &TContourLevel::SetColor).Default(clDefault).Idents(ColorPropertyType())
    .Obj("Pen", &TContourLevel::Pen, &TContourLevel::SetPen).Stored(&TContourLevel::HasPen)
    .Float("UpToValue", &TContourLevel::GetUpToValue, &TContourLevel::SetUpToValue).NoDefault()
QMX_END_CLASS()

QMX_BEGIN_CLASS(TContourLevels, TCollection)
QMX_END_CLASS()

QMX_BEGIN_CLASS(TContourMarks, TPersistent)
    .Bool("AntiOverlap", &TContourMarks::GetAntiOverlap, &TContourMarks::SetAntiOverlap).Default(false)
    .Bool("AtSegments", &TContourMarks::GetAtSegments, &TContourMarks::SetAtSegments).Default(true)
    .Bool("ColorLevel", &TContourMarks::GetColorLevel, &TContourMarks::SetColorLevel).Default(false)
    .Int("Density", &TContourMarks::GetDensity, &TContourMarks::SetDensity).Default(4)
    .Int("Margin", &TContourMarks::GetMargin, &TContourMarks::SetMargin).Default(0)
    .Bool("Visible", &TContourMarks::GetVisible, &TContourMarks::SetVisible).NotStored()
QMX_END_CLASS()

QMX_BEGIN_CLASS(TSmoothPoints, TPersistent)
    .Bool("Active", &TSmoothPoints::GetActive, &TSmoothPoints::SetActive).Default(false)
    .Bool("Interpolate", &TSmoothPoints::GetInterpolate, &TSmoothPoints::SetInterpolate).Default(false)
QMX_END_CLASS()

QMX_BEGIN_CLASS(TContourSeries, TCustom3DGridSeries)
    .Bool("AutomaticLevels", &TContourSeries::GetAutomaticLevels, &TContourSeries::SetAutomaticLevels).Default(true)
    .Bool("ColorEachPoint", &TChartSeries::GetColorEachPoint, &TChartSeries::SetColorEachPoint).Default(true)
    .Obj("ContourMarks", &TContourSeries::ContourMarks, &TContourSeries::SetContourMarks)
    .Obj("Frame", &TContourSeries::Frame, &TContourSeries::SetFrame)
    .Bool("LegendLines", &TContourSeries::GetLegendLines, &TContourSeries::SetLegendLines).Default(false)
    .Obj("Levels", &TContourSeries::Levels, &TContourSeries::SetLevels).Stored(&TContourSeries::LevelsStored)
    .Int("LinesColor", &TContourSeries::GetLinesColor, &TContourSeries::SetLinesColor).Default(0)
        .Idents(ColorPropertyType())
    .Int("NumLevels", &TContourSeries::GetNumLevels, &TContourSeries::SetNumLevels).Default(10)
    .Obj("Pointer", &TContourSeries::Pointer, &TContourSeries::SetPointer)
    .Obj("Smoothing", &TContourSeries::Smoothing, &TContourSeries::SetSmoothing)
    .Int("Transparency", &TContourSeries::GetTransparency, &TContourSeries::SetTransparency).Default(0)
    .Float("YPosition", &TContourSeries::GetYPosition, &TContourSeries::SetYPosition)
    .Bool("YPositionLevel", &TContourSeries::GetYPositionLevel, &TContourSeries::SetYPositionLevel).Default(false)
    .Event("OnBeforeDrawLevel", &TContourSeries::OnBeforeDrawLevel)
    .Event("OnGetLevel", &TContourSeries::OnGetLevel)
QMX_END_CLASS()
// clang-format on

// Level edits made by the series itself leave AutomaticLevels alone.
class TContourSeries::TLevelsBeingSet {
public:
    // A count instead of a flag lets guards nest: with two alive the count is 2, and when the
    // inner one ends it is still 1, so the outer scope stays protected.
    explicit TLevelsBeingSet(TContourSeries& s) : s_(s) { ++s_.levelsBeingSet_; }
    ~TLevelsBeingSet() { --s_.levelsBeingSet_; }
    TLevelsBeingSet(const TLevelsBeingSet&) = delete;
    TLevelsBeingSet& operator=(const TLevelsBeingSet&) = delete;

private:
    TContourSeries& s_;
};

// ---- levels --------------------------------------------------------------------------------

TContourLevel::TContourLevel(TCollection* collection) : TCollectionItem(collection) {}

// Only a level removed from a hand-made set asks for a repaint. While the series edits or destroys
// its own levels the guard count stops the call, which would otherwise reach a series in the
// middle of that work.
TContourLevel::~TContourLevel() {
    TContourSeries* s = Series();
    if (s && !s->LevelsBeingSet() && !s->GetAutomaticLevels()) s->Repaint();
}

// A level finds its series through the collection that holds it, so a level outside such a
// collection gets null and its setters change the level alone.
TContourSeries* TContourLevel::Series() const {
    auto* levels = dynamic_cast<TContourLevels*>(Collection());
    return levels ? levels->Series() : nullptr;
}

// An existing pen takes the new colour too. The early return matters to CreateAutoLevels, which
// writes every level again before a drawing: an unchanged colour causes neither a repaint nor an
// edit.
void TContourLevel::SetColor(TColor v) {
    if (v == color_) return;
    color_ = v;
    if (pen_) pen_->SetColor(v);
    if (TContourSeries* s = Series()) {
        s->Repaint();
        s->LevelEdited();
    }
}

void TContourLevel::SetUpToValue(double v) {
    if (v == upToValue_) return;
    upToValue_ = v;
    if (TContourSeries* s = Series()) {
        s->Repaint();
        s->LevelEdited();
    }
}

// The pen is made on first use, even through a const level, and starts with the level's colour.
// Callers that only want to know whether a level has its own pen must ask HasPen first, since
// reading Pen would create one and the level would stop following the series' pen.
TChartPen& TContourLevel::Pen() const {
    if (!pen_) {
        pen_ = std::make_unique<TChartPen>([this](TObject&) {
            if (TContourSeries* s = Series()) s->Repaint();
        });
        pen_->SetColor(color_);
    }
    return *pen_;
}

// Null removes the level's own pen, after which DrawVisiblePoints falls back to the pen of the
// series.
void TContourLevel::SetPen(const TChartPen* v) {
    if (!v) {
        pen_.reset();
        if (TContourSeries* s = Series()) s->Repaint();
        return;
    }
    Pen().Assign(*v);
}

void TContourLevel::Assign(const TPersistent& source) {
    const auto* s = dynamic_cast<const TContourLevel*>(&source);
    if (!s) {
        TCollectionItem::Assign(source);
        return;
    }
    // The pen is set last because SetColor also recolours an existing pen: called after SetPen it
    // could overwrite the colour just copied with the pen.
    SetColor(s->color_);
    SetUpToValue(s->upToValue_);
    SetPen(s->pen_.get());
}

TContourLevels::TContourLevels(TContourSeries* series)
    : TCollection(TContourLevel::StaticClassInfo(), series), series_(series) {
    SetPropName("Levels");
}

void TContourLevels::Notify(TCollectionItem* item, TCollectionNotification action) {
    TCollection::Notify(item, action);
    // Adding or deleting a level counts as an edit and switches automatic levels off, unless the
    // series holds its guard. Code in the series that adds or clears levels therefore needs the
    // guard around it.
    if (series_ && (action == cnAdded || action == cnDeleting)) series_->LevelEdited();
}

// ---- marks and smoothing settings ----------------------------------------------------------

void TContourMarks::Changed() {
    if (series_) series_->Repaint();
}

// Visibility has no field here: it is the switch of the series' own Marks, so both properties
// change together, and without a series it reads false.
bool TContourMarks::GetVisible() const { return series_ && series_->Marks().GetVisible(); }
void TContourMarks::SetVisible(bool v) {
    if (series_) series_->Marks().SetVisible(v);
}

void TContourMarks::Assign(const TPersistent& source) {
    const auto* s = dynamic_cast<const TContourMarks*>(&source);
    if (!s) {
        TPersistent::Assign(source);
        return;
    }
    // The fields are copied directly, so the whole assignment costs a single repaint. Visible is
    // not among them, as it belongs to the series' Marks.
    atSegments_ = s->atSegments_;
    density_ = s->density_;
    margin_ = s->margin_;
    colorLevel_ = s->colorLevel_;
    antiOverlap_ = s->antiOverlap_;
    if (series_) series_->Repaint();
}

void TSmoothPoints::Assign(const TPersistent& source) {
    const auto* s = dynamic_cast<const TSmoothPoints*>(&source);
    if (!s) {
        TPersistent::Assign(source);
        return;
    }
    active_ = s->active_;
    interpolate_ = s->interpolate_;
    if (series_) series_->Repaint();
}

void TSmoothPoints::SetActive(bool v) {
    if (v == active_) return;
    active_ = v;
    if (series_) series_->Repaint();
}

void TSmoothPoints::SetInterpolate(bool v) {
    if (v == interpolate_) return;
    interpolate_ = v;
    if (series_) series_->Repaint();
}

std::vector<TPoint> SmoothContourPoints(const std::vector<TPoint>& points, bool interpolate) {
    // A curve needs two points at least; shorter input comes back unchanged, which also keeps the
    // division by pieces below away from zero.
    if (points.size() < 2) return points;
    TBSpline spline;
    for (const TPoint& p : points) spline.AddPoint(p.X, p.Y);
    spline.SetInterpolating(interpolate);
    const int pieces = static_cast<int>(points.size()) * TSmoothPoints::kFactor;
    std::vector<TPoint> out;
    out.reserve(static_cast<size_t>(pieces) + 1);
    // The parameter runs from 0 to 1 with both ends included, hence one point more than there are
    // pieces: 3 points give 3 * kFactor pieces and 3 * kFactor + 1 points.
    for (int i = 0; i <= pieces; ++i) {
        const TSplinePoint p = spline.PointAt(static_cast<double>(i) / pieces);
        out.push_back({RoundHalfEven(p.X), RoundHalfEven(p.Y)});
    }
    return out;
}

// ---- the series ----------------------------------------------------------------------------

TCustomPlotPanel* TContourSeries::TPointerOwner::PointerChart() const {
    return s_.ParentChart() ? s_.ParentChart()->ChartPanel() : nullptr;
}

TContourSeries::TContourSeries(TComponent* owner) : TCustom3DGridSeries(owner) {
    levels_ = std::make_unique<TContourLevels>(this);
    contourMarks_ = std::make_unique<TContourMarks>(this);
    smoothing_ = std::make_unique<TSmoothPoints>(this);
    pointer_ = std::make_unique<TSeriesPointer>(&pointerOwner_);
    pointer_->SetVisible(false);
    pointer_->StoreHorizSize(2);
    pointer_->StoreVertSize(2);
    pointer_->Pen().SetVisible(false);
    frame_ = std::make_unique<TChartHiddenPen>([this](TObject&) { Repaint(); });
    SetColorEachPoint(true);
    // A clear brush means lines only. Any other style makes DrawVisiblePoints fill the bands as
    // well, lets LinesColor take effect and turns legend lines into filled symbols.
    Brush().SetStyle(bsClear);
    Marks().SetTransparent(true);
    Marks().TransparentDefault = true;
}

TContourSeries::~TContourSeries() {
    frame_.reset();
    contourMarks_.reset();
    pointer_.reset();
    smoothing_.reset();
    // The guard must exist before the levels go: their removal would otherwise report edits and
    // repaints to a series that is being destroyed. It ends with the destructor's body, while the
    // counter it writes to is still alive.
    TLevelsBeingSet guard(*this);
    levels_.reset();
}

void TContourSeries::Added() {
    TCustom3DGridSeries::Added();
    pointer_->SetParent(pointerOwner_.PointerChart());
}

void TContourSeries::Removed() {
    pointer_->SetParent(nullptr);
    TCustom3DGridSeries::Removed();
}

void TContourSeries::Assign(const TPersistent& source) {
    if (const auto* s = dynamic_cast<const TContourSeries*>(&source)) {
        // automaticLevels_ is copied before the levels, and copying levels adds and deletes items.
        // Without the guard those notifications would set the flag just copied back to false.
        TLevelsBeingSet guard(*this);
        automaticLevels_ = s->automaticLevels_;
        legendLines_ = s->legendLines_;
        levels_->Assign(*s->levels_);
        linesColor_ = s->linesColor_;
        frame_->Assign(*s->frame_);
        numLevels_ = s->numLevels_;
        pointer_->Assign(*s->pointer_);
        transparency_ = s->transparency_;
        yPosition_ = s->yPosition_;
        yPositionLevel_ = s->yPositionLevel_;
    }
    TCustom3DGridSeries::Assign(source);
}

void TContourSeries::SetAutomaticLevels(bool v) {
    automaticLevels_ = v;
    // There is no early return for an unchanged value: setting true again throws the present
    // levels away, so that they are made anew before the next drawing. ClearLevels holds the
    // guard, or the deletions would turn the flag off again.
    if (v) ClearLevels();
    Repaint();
}

// With automatic levels this is the number asked for, even while the levels are not made yet; with
// levels set by hand it is the number that exist.
int TContourSeries::GetNumLevels() const { return automaticLevels_ ? numLevels_ : levels_->Count(); }

void TContourSeries::SetNumLevels(int v) {
    // The number is kept even when the levels are set by hand, where it has no effect until
    // automatic levels are turned on again.
    numLevels_ = v;
    if (automaticLevels_) ClearLevels();
    Repaint();
}

void TContourSeries::SetLevels(const TContourLevels* v) {
    if (v) levels_->Assign(*v);
}
void TContourSeries::SetContourMarks(const TContourMarks* v) {
    if (v) contourMarks_->Assign(*v);
}
void TContourSeries::SetSmoothing(const TSmoothPoints* v) {
    if (v) smoothing_->Assign(*v);
}
void TContourSeries::SetPointer(const TSeriesPointer* v) {
    if (v) pointer_->Assign(*v);
}
void TContourSeries::SetFrame(const TChartPen* v) {
    if (v) frame_->Assign(*v);
}

void TContourSeries::SetTransparency(TPlotTransparency v) {
    if (v == transparency_) return;
    transparency_ = v;
    Repaint();
}

void TContourSeries::LevelEdited() {
    if (LevelsBeingSet()) return;
    automaticLevels_ = false;
}

void TContourSeries::ClearLevels() {
    TLevelsBeingSet guard(*this);
    levels_->Clear();
}

void TContourSeries::CheckAutoLevels() {
    if (!LevelsBeingSet() && automaticLevels_ && numLevels_ > 0) CreateAutoLevels();
}

void TContourSeries::CreateAutoLevels() {
    if (!automaticLevels_ || numLevels_ <= 0) return;
    TLevelsBeingSet guard(*this);
    ISeriesParentChart* chart = ParentChart();
    const bool repaintWas = chart && chart->GetRepaintEnabled();
    // Each level setter below may ask for a repaint, so repainting is held off for the whole run.
    // The local object puts the former state back on every way out, including an exception thrown
    // by an OnGetLevel handler.
    if (chart) chart->SetRepaintEnabled(false);
    struct TRestoreRepaint {
        ISeriesParentChart* chart;
        bool was;
        ~TRestoreRepaint() {
            if (chart) chart->SetRepaintEnabled(was);
        }
    } restore{chart, repaintWas};

    // Levels are thrown away only when their number is wrong. Otherwise the same objects are
    // filled again, so that pens given to them survive from one drawing to the next.
    if (levels_->Count() != numLevels_) levels_->Clear();
    // One value for each level from the smallest to the largest: a range of 0 to 90 with 10 levels
    // gives 0, 10, 20 and so on up to 90.
    const std::vector<double> values =
        ContourAutoLevelValues(YValues().SmallestValue(), YValues().LargestValue(), numLevels_);
    const bool reuse = levels_->Count() == numLevels_;
    for (int d = 0; d < numLevels_; ++d) {
        double value = values[static_cast<size_t>(d)];
        TColor color;
        // With a colour for each point, level d borrows the stored colour of point d if that point
        // has one. Otherwise it gets clDefault, which LevelColor turns into a palette colour at
        // drawing time. Without that setting the colour comes from the level's value.
        if (GetColorEachPoint())
            color = d < PointCount() && GetStoredPointColor(d) != clDefault ? PointColor(d) : clDefault;
        else color = ValueColor(value);
        TContourLevel* level;
        if (reuse) {
            level = levels_->Items(d);
            level->SetUpToValue(value);
            // A level with its own pen keeps that pen's colour, so a colour chosen through the pen
            // is not lost when the levels are refreshed.
            level->SetColor(level->HasPen() ? level->Pen().GetColor() : color);
        } else {
            level = levels_->Add();
            level->SetColor(color);
            level->SetUpToValue(value);
        }
        // The handler works on local copies, which then go through the setters. As the guard is
        // held, its changes do not count as edits and the levels stay automatic.
        if (OnGetLevel) {
            double v = level->GetUpToValue();
            TColor c = level->GetColor();
            OnGetLevel(*this, d, v, c);
            level->SetUpToValue(v);
            level->SetColor(c);
        }
        // SetColor returns early when the level's colour is unchanged and then leaves the pen
        // alone, so the pen is brought into line here in every case.
        if (level->HasPen()) level->Pen().SetColor(level->GetColor());
    }
}

TColor TContourSeries::LevelColor(int index) const {
    // clDefault means no colour of its own: the level then takes the chart's palette entry at its
    // index, or the series colour when there is no chart.
    const TColor c = levels_->Items(index)->GetColor();
    if (c != clDefault) return c;
    return ParentChart() ? ParentChart()->PaletteColorFor(index) : GetSeriesColor();
}

bool TContourSeries::Is3D() const { return ParentChart() && ParentChart()->GetView3D(); }

// In 3D the Z values run along the depth axis; in 2D the vertical axis shows them, which is why
// LargestYValue and SmallestYValue answer with the range of Z there.
TChartAxis* TContourSeries::LineAxis() const { return Is3D() ? DepthAxisRef() : VertAxisRef(); }

void TContourSeries::BeforeChartDraw() {
    TCustom3DGridSeries::BeforeChartDraw();
    // At run time the levels follow the data before each drawing. At design time this step is left
    // out, and AddRandomSamples makes the levels instead.
    if (!ComponentState().Contains(csDesigning)) CheckAutoLevels();
}

double TContourSeries::LargestYValue() const {
    return Is3D() ? TCustom3DGridSeries::LargestYValue() : ZValues().LargestValue();
}
double TContourSeries::SmallestYValue() const {
    return Is3D() ? TCustom3DGridSeries::SmallestYValue() : ZValues().SmallestValue();
}

void TContourSeries::ComputeLevelSegments() {
    std::vector<double> values;
    values.reserve(static_cast<size_t>(levels_->Count()));
    for (int i = 0; i < levels_->Count(); ++i) values.push_back(levels_->Items(i)->GetUpToValue());
    TContourGrid grid;
    grid.NumX = GetNumXValues();
    grid.NumZ = GetNumZValues();
    grid.Node = [this](int x, int z) { return GridIndexAt(x, z); };
    // The grid holds views into the series' value lists, not copies, so the lists must not change
    // until ContourPolylines has returned.
    grid.X = XValues().Values();
    grid.Y = YValues().Values();
    grid.Z = ZValues().Values();
    // The polylines of the last drawing lend their memory to the new ones.
    std::vector<std::vector<TContourPolyline>> lines(values.size());
    for (int i = 0; i < levels_->Count(); ++i) lines[static_cast<size_t>(i)] = std::move(levels_->Items(i)->Segments);
    ContourPolylines(grid, values, joiners_, lines);
    // The lines go back to the level of the same index, where DrawLevel and PointIndexAt read them
    // in value units and convert them to pixels themselves.
    for (int i = 0; i < levels_->Count(); ++i) levels_->Items(i)->Segments = std::move(lines[static_cast<size_t>(i)]);
}

std::vector<TPoint> TContourSeries::ScreenPoints(const TContourPolyline& line) const {
    std::vector<TPoint> out;
    out.reserve(line.size());
    const TChartAxis* lineAxis = LineAxis();
    // In 3D the Y of these points is not a height but the pixel along the depth axis; the height
    // is passed separately to the drawing calls.
    for (const TContourPoint& p : line) out.push_back({ScreenXOfValue(p.X), lineAxis ? lineAxis->PixelOf(p.Z) : 0});
    return out;
}

// ---- drawing -------------------------------------------------------------------------------

struct TContourSeries::TLevelDrawing {
    TContourLevel* Level = nullptr;
    double Value = 0;
    TColor Color = clDefault;
    TColor LineColor = clDefault;
    // Not owned: it points to the level's own pen or to the pen of the series, so neither may be
    // replaced while the records are in use.
    const TChartPen* Pen = nullptr;
};

// Draws the mark walk on the canvas: lines at the drawing depth and the
// level's marks in their gaps.
class TContourSeries::TMarkDrawer : public IContourWalkSink {
public:
    TMarkDrawer(TContourSeries& s, TCanvas3D& c, bool is3D, int depth, const TLevelDrawing& level,
                const std::string& text, const TSeriesMarkPosition& box)
        : s_(s), c_(c), is3D_(is3D), depth_(depth), level_(level), text_(text), box_(box) {}
    void GoTo(const TPoint& p) override {
        // The parameter order is the trap here: depth_ is the height of the plane in pixels and
        // goes second, while p.Y is the place along the depth axis and goes third.
        if (is3D_) c_.MoveToXYZ(p.X, depth_, p.Y);
        else c_.MoveTo(p.X, p.Y);
    }
    void LineTo(const TPoint& p) override {
        if (is3D_) c_.LineToXYZ(p.X, depth_, p.Y);
        else c_.LineTo(p.X, p.Y);
    }
    void Mark(const TPoint& centre, int angle) override;

private:
    TContourSeries& s_;
    TCanvas3D& c_;
    bool is3D_;
    int depth_;
    const TLevelDrawing& level_;
    const std::string& text_;
    TSeriesMarkPosition box_;
};

void TContourSeries::TMarkDrawer::Mark(const TPoint& centre, int angle) {
    TSeriesMarks& marks = s_.Marks();
    int x = centre.X;
    int y = centre.Y + box_.Height / 2;
    if (is3D_) {
        // In 3D the two coordinates change roles: the place along the depth goes to ZPosition and
        // the height of the plane becomes y.
        marks.ZPosition = y;
        y = depth_;
    }
    TSeriesMarkPosition pos = box_;
    marks.MoveMarkTo(pos, x, y);
    const TRect bounds = pos.Bounds();
    // The test runs before the angle and font are touched, so leaving here needs nothing restored.
    // Its comparisons are strict: a mark starting at pixel 50 does not collide with one whose
    // right edge is 50.
    if (s_.contourMarks_->GetAntiOverlap()) {
        for (const TRect& r : s_.drawnMarks_)
            if (r.Left < bounds.Right && bounds.Left < r.Right && r.Top < bounds.Bottom && bounds.Top < r.Bottom)
                return;
    }
    // The marks object serves the whole series, so its angle and font colour are changed for this
    // one mark only and put back afterwards. The line's angle is added to the user's own: 30 set
    // on the marks and 45 along the line give 75.
    const int angleWas = marks.GetAngle();
    const TColor fontWas = marks.Font().GetColor();
    marks.Angle = angleWas + angle;
    if (s_.contourMarks_->GetColorLevel()) marks.Font().SetColor(level_.Color);
    marks.PaintMark(marks, level_.Color, pos, text_);
    if (s_.contourMarks_->GetAntiOverlap()) s_.drawnMarks_.push_back(bounds);
    marks.Angle = angleWas;
    marks.Font().SetColor(fontWas);
    // The walk goes on drawing the line after the mark, so the level's pen is selected again in
    // case painting the mark left another one on the canvas.
    c_.SelectPenWithColor(*level_.Pen, level_.LineColor);
}

void TContourSeries::DrawVisiblePoints() {
    ISeriesParentChart* chart = ParentChart();
    if (!chart || PointCount() == 0 || GetNumLevels() <= 0) return;
    TCanvas3D& canvas = chart->ChartCanvas();

    std::vector<TLevelDrawing> records;
    for (int i = 0; i < levels_->Count(); ++i) {
        TLevelDrawing r;
        r.Level = levels_->Items(i);
        r.Value = r.Level->GetUpToValue();
        r.Color = LevelColor(i);
        // LinesColor counts only when the bands are filled and it is not clDefault; with a clear
        // brush each line has the colour of its level.
        r.LineColor = Brush().GetStyle() == bsClear || linesColor_ == clDefault ? r.Color : linesColor_;
        r.Pen = r.Level->HasPen() ? &r.Level->Pen() : &Pen();
        r.Level->Segments.clear();
        records.push_back(r);
    }
    ComputeLevelSegments();

    const TChartAxis* vert = VertAxisRef();
    int depth = vert ? vert->VertPixelOf(yPosition_) : 0;
    // The bands go first so that the lines, marks and frame drawn later lie on top of them.
    if (Brush().GetStyle() != bsClear) DrawFilled();

    Marks().Positions().Clear();
    // Emptied once for each drawing and not between levels, so a mark is also kept off the marks
    // of earlier levels.
    drawnMarks_.clear();
    canvas.SetBackMode(TRANSPARENT);
    for (int i = 0; i < static_cast<int>(records.size()); ++i) {
        if (yPositionLevel_ && vert) depth = vert->VertPixelOf(records[static_cast<size_t>(i)].Value);
        DrawLevel(records[static_cast<size_t>(i)], i, depth);
    }
    // When each level lies at its own height, depth now holds the height of the last level drawn,
    // and the frame is drawn there rather than at YPosition.
    if (frame_->GetVisible()) DrawFrame(depth);
}

void TContourSeries::DrawLevel(const TLevelDrawing& level, int index, int depth) {
    TCanvas3D& canvas = ParentChart()->ChartCanvas();
    const bool is3D = Is3D();
    TSeriesMarks& marks = Marks();
    // Marks go on the levels whose index divides evenly: with DrawEvery 2, levels 0, 2 and 4 have
    // them and 1 and 3 do not.
    const bool showMarks = marks.GetVisible() && contourMarks_->GetAtSegments() && index % marks.GetDrawEvery() == 0;
    std::string text;
    TSeriesMarkPosition box;
    if (showMarks) {
        if (marks.GetStyle() == smsSeriesTitle) text = GetTitle();
        else if (marks.GetStyle() == smsPointIndex) text = std::to_string(index);
        else text = FormatFloat(ValueFormat, level.Value);
        PrepareMarkPosition(marks, text, box, 0, 0);
    }
    canvas.SelectPenWithColor(*level.Pen, level.LineColor);
    // The event comes after the pen is selected, so a handler's change to the canvas pen holds
    // until the pen is selected again, which happens after a painted mark and after the pointers
    // of a line.
    if (OnBeforeDrawLevel) OnBeforeDrawLevel(*this, index);

    const int last = levels_->Count() - 1;
    if ((index == 0 || index == last) && level.Level->Segments.empty() && (pointer_->GetVisible() || showMarks)) {
        // A level at the very bottom or top of the values touches nodes
        // only: show those nodes.
        const auto& ys = YValues().Values();
        for (int p = 0; p < PointCount(); ++p) {
            const double v = ys[static_cast<size_t>(p)];
            // The tolerance grows with the values but never falls below 1e-12: around 5000 it is
            // 5e-9, while around 0.5 the floor applies.
            const double tol = std::max(1e-12, 1e-12 * std::min(std::fabs(v), std::fabs(level.Value)));
            if (std::fabs(v - level.Value) > tol) continue;
            const int x = ScreenXOfPoint(p);
            const TChartAxis* axis = LineAxis();
            const int z = axis ? axis->PixelOf(ZValues().GetValueAt(p)) : 0;
            if (pointer_->GetVisible()) {
                // In 3D DrawPointer is given x and the height, and the pixel along the depth is
                // held in pointerDepth_ during the call. Afterwards it returns to -1, the value
                // used in 2D.
                pointerDepth_ = is3D ? z : -1;
                if (is3D) pointer_->DrawPointer(x, depth, pointer_->GetStyle(), level.Color);
                else pointer_->DrawPointer(x, z, pointer_->GetStyle(), level.Color);
                pointerDepth_ = -1;
            } else if (is3D) {
                canvas.SetPixelXYZ(x, depth, z, level.Color);
            } else {
                canvas.SetPixel(x, z, level.Color);
            }
            if (showMarks) {
                TMarkDrawer drawer(*this, canvas, is3D, depth, level, text, box);
                // Mark adds half the box height again, so the node's own pixel reaches MoveMarkTo:
                // with z 200 and height 14, 193 goes in and 200 comes out.
                drawer.Mark({x, z - box.Height / 2}, 0);
            }
        }
    }

    for (const TContourPolyline& line : level.Level->Segments) {
        std::vector<TPoint> pts = ScreenPoints(line);
        // Smoothing works on the pixels of this drawing; the stored lines keep their computed
        // points, and PointIndexAt tests those.
        if (smoothing_->GetActive()) pts = SmoothContourPoints(pts, smoothing_->GetInterpolate());
        if (showMarks) {
            TMarkDrawer drawer(*this, canvas, is3D, depth, level, text, box);
            // The gap is the width of the text box plus the margin on both sides: a margin of 3
            // and a box 40 wide leave 46 pixels.
            ContourMarkWalk(pts, 2 * contourMarks_->GetMargin() + box.Width, contourMarks_->GetDensity(), drawer);
        } else if (is3D) {
            // The first point can be read without a check because a joined line starts from a
            // segment and so has at least two points, and smoothing returns no fewer.
            canvas.MoveToXYZ(pts[0].X, depth, pts[0].Y);
            for (size_t k = 1; k < pts.size(); ++k) canvas.LineToXYZ(pts[k].X, depth, pts[k].Y);
        } else {
            canvas.Polyline(pts);
        }
        if (pointer_->GetVisible()) {
            for (const TPoint& p : pts) {
                pointerDepth_ = is3D ? p.Y : -1;
                if (is3D) pointer_->DrawPointer(p.X, depth, pointer_->GetStyle(), level.Color);
                else pointer_->DrawPointer(p.X, p.Y, pointer_->GetStyle(), level.Color);
            }
            pointerDepth_ = -1;
            canvas.SelectPenWithColor(*level.Pen, level.LineColor);
        }
    }
}

void TContourSeries::DrawFrame(int depth) {
    TCanvas3D& canvas = ParentChart()->ChartCanvas();
    // The frame is drawn last, so a filled brush would cover the lines inside it.
    canvas.Brush().SetStyle(bsClear);
    canvas.SelectPen(*frame_);
    const int x0 = ScreenXOfValue(XValues().SmallestValue());
    const int x1 = ScreenXOfValue(XValues().LargestValue());
    const TChartAxis* axis = LineAxis();
    const int z0 = axis ? axis->PixelOf(ZValues().SmallestValue()) : 0;
    const int z1 = axis ? axis->PixelOf(ZValues().LargestValue()) : 0;
    if (Is3D()) canvas.HorizontalPlane(x0, depth, x1, z1, z0);
    else canvas.Rectangle(x0, z0, x1, z1);
}

void TContourSeries::DrawFilled() {
    // The areas between the levels: every cell cut into the bands of a
    // palette of one entry per level, as an iso-surface draws them, flat
    // at YPosition unless each level lies at its own height.
    ISeriesParentChart* chart = ParentChart();
    TCanvas3D& canvas = chart->ChartCanvas();
    const bool is3D = Is3D();
    std::vector<std::pair<double, TColor>> entries;
    for (int i = 0; i < levels_->Count(); ++i) entries.emplace_back(levels_->Items(i)->GetUpToValue(), LevelColor(i));
    // Levels set by hand may stand in any order, but the bands need ascending values. Each colour
    // was looked up by level index before sorting and travels with its value; equal values keep
    // their level order.
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<double> levels;
    std::vector<TColor> colors;
    for (const auto& [v, c] : entries) {
        levels.push_back(v);
        colors.push_back(c);
    }
    const TChartAxis* vert = VertAxisRef();
    const TChartAxis* lineAxis = LineAxis();
    const int flatY = vert ? vert->VertPixelOf(yPosition_) : 0;
    TIsoCellStyle style;
    style.Levels = levels;
    style.Colors = colors;
    style.Is3D = is3D;
    double highest = 0;
    style.HeightOfLevel = [&](double level) {
        if (!yPositionLevel_ || !vert) return flatY;
        // The lambda reads highest by reference, so it must be set for each cell before that cell
        // is filled. It keeps a band from rising above its cell: a level of 20 in a cell whose
        // highest corner is 17 is drawn at 17.
        return vert->VertPixelOf(std::min(level, highest));
    };
    canvas.Brush().Assign(Brush());
    const bool blend = transparency_ > 0 && !canvas.IsTrue3DCanvas();
    Dx = 1;
    Dz = 1;
    // A cell needs a next column and a next row, so both loops stop one short: 5 by 4 values give
    // 4 by 3, that is 12 cells.
    for (int z = 1; z < GetNumZValues(); ++z)
        for (int x = 1; x < GetNumXValues(); ++x) {
            if (!CellCorners(x, z)) continue;
            std::array<TIsoScreenCorner, 4> corners;
            highest = -INFINITY;
            for (int k = 0; k < 4; ++k) {
                const int i = Corner[k];
                TIsoScreenCorner& c = corners[static_cast<size_t>(k)];
                c.Value = YValueAt(i);
                highest = std::max(highest, c.Value);
                c.X = ScreenXOfPoint(i);
                if (is3D) {
                    c.Y = yPositionLevel_ ? ScreenYOfPoint(i) : flatY;
                    c.Z = CalcZPos(i);
                } else {
                    c.Y = lineAxis ? lineAxis->PixelOf(ZValues().GetValueAt(i)) : 0;
                }
            }
            if (!blend) {
                FillIsoCell(canvas, corners, style);
                continue;
            }
            std::vector<TPoint> projected;
            for (const auto& c : corners)
                projected.push_back(is3D ? canvas.ProjectToScreen(c.X, c.Y, c.Z) : TPoint{c.X, c.Y});
            // The guard covers the cell's bounds on the screen, which is why 3D corners are
            // projected first. It must stay alive while the cell is filled and ends with the loop
            // pass, so each cell is blended separately.
            TBlendGuard guard(canvas, CalcPolygonBounds(projected), transparency_);
            FillIsoCell(canvas, corners, style);
        }
}

// ---- marks at points -----------------------------------------------------------------------

void TContourSeries::DrawAllMarks() {
    // Marks along the lines are drawn by DrawLevel, so the marks at the points appear only when
    // AtSegments is off; otherwise both kinds would be drawn.
    if (!contourMarks_->GetAtSegments()) TCustom3DGridSeries::DrawAllMarks();
}

void TContourSeries::DrawPointMark(int index, const std::string& text, TSeriesMarkPosition& position) {
    const int x = ScreenXOfPoint(index);
    const int y = ScreenYOfValue(ZValues().GetValueAt(index));
    // The shift is taken before ArrowStart is overwritten, and the arrow's end and the text then
    // move by the same amount. If the start goes from y 80 to 140, a text top at 50 goes to 110.
    const int dx = x - position.ArrowStart.X;
    const int dy = y - position.ArrowStart.Y;
    position.ArrowStart = {x, y};
    position.ArrowEnd.X += dx;
    position.ArrowEnd.Y += dy;
    position.TopLeft.X += dx;
    position.TopLeft.Y += dy;
    TCustom3DGridSeries::DrawPointMark(index, text, position);
}

// ---- legend --------------------------------------------------------------------------------

int TContourSeries::GetPointCount() const { return ContourLegendRowCount(levels_->Count(), GetLegendEvery()); }

TColor TContourSeries::LegendItemColor(int index) const {
    // Rows count down from the last level: with 10 levels and every third one shown there are 3
    // rows, for levels 9, 6 and 3.
    const int level = ContourLegendRowLevel(levels_->Count(), GetLegendEvery(), index);
    if (level < 0 || level >= levels_->Count()) return GetSeriesColor();
    return LevelColor(level);
}

std::string TContourSeries::LegendItemText(int index, TLegendTextStyle style) const {
    const int level = ContourLegendRowLevel(levels_->Count(), GetLegendEvery(), index);
    if (level < 0 || level >= levels_->Count()) return {};
    const std::string value = FormatFloat(ValueFormat, levels_->Items(level)->GetUpToValue());
    // The level's index stands in for X. The percent style shows the level's value like the plain
    // one, and styles not listed give the value alone.
    switch (style) {
        case ltsXValue: return std::to_string(level);
        case ltsXAndValue:
        case ltsXAndPercent: return std::to_string(level) + kColumnSeparator + value;
        default: return value;
    }
}

void TContourSeries::DrawLegendSymbol(int index, const TRect& r) {
    ISeriesParentChart* chart = ParentChart();
    if (!chart) return;
    TCanvas3D& canvas = chart->ChartCanvas();
    // A negative index asks for the symbol of the series as a whole, which is drawn in the series
    // colour instead of a level's.
    const int level = index < 0 ? -1 : ContourLegendRowLevel(levels_->Count(), GetLegendEvery(), index);
    if (!legendLines_ || Brush().GetStyle() != bsClear) {
        canvas.Brush().SetStyle(bsSolid);
        canvas.Brush().SetColor(level < 0 ? GetSeriesColor() : LevelColor(level));
        TCustom3DGridSeries::DrawLegendSymbol(index, r);
        return;
    }
    const int y = (r.Top + r.Bottom) / 2;
    if (level < 0) {
        canvas.SelectPenWithColor(Pen(), GetSeriesColor());
    } else {
        TContourLevel* l = levels_->Items(level);
        // A copy is used because the flat end belongs to the legend only; set on the level's or
        // the series' pen it would change the lines in the chart too. Flat ends also keep a thick
        // line within the symbol's width.
        TChartPen pen;
        pen.Assign(l->HasPen() ? l->Pen() : Pen());
        pen.SetEndStyle(esFlat);
        canvas.SelectPenWithColor(pen, LevelColor(level));
    }
    canvas.MoveTo(r.Left, y);
    canvas.LineTo(r.Right, y);
}

// ---- mouse ---------------------------------------------------------------------------------

int TContourSeries::PointIndexAt(int x, int y) {
    ISeriesParentChart* chart = ParentChart();
    if (!chart || PointCount() == 0) return -1;
    TPoint p{x, y};
    chart->ChartCanvas().UnprojectXY(p.X, p.Y, DepthStart());
    // The answer is the index of a level, not of a data point, and the first level with a line
    // under the mouse wins. Before the first drawing the levels have no lines, so nothing is
    // found.
    for (int i = 0; i < levels_->Count(); ++i)
        for (const TContourPolyline& line : levels_->Items(i)->Segments) {
            const std::vector<TPoint> pts = ScreenPoints(line);
            for (size_t k = 1; k < pts.size(); ++k)
                if (IsPointNearSegment(p, pts[k - 1], pts[k], 0)) return i;
        }
    return -1;
}

// ---- samples and gallery -------------------------------------------------------------------

void TContourSeries::AddRandomSamples(TChartRandom& random, int count, bool onlyMandatory) {
    TCustom3DGridSeries::AddRandomSamples(random, count, onlyMandatory);
    // The plane is put halfway up the sample values: a range of -10 to 30 places it at 10.
    yPosition_ = (YValues().SmallestValue() + YValues().LargestValue()) / 2;
    if (ComponentState().Contains(csDesigning)) CheckAutoLevels();
}

void TContourSeries::AddGallerySubTypes(const TGallerySubTypeCallback& add) {
    TCustom3DGridSeries::AddGallerySubTypes(add);
    // These four names match cases 2 to 5 of ApplyGallerySubType in the same order, so a change to
    // one list needs the same change in the other.
    for (const char* name : {"Colors", "Positions", "Filled", "Marks"}) add(name);
}

void TContourSeries::ApplyGallerySubType(int index) {
    switch (index) {
        case 2: SetColorEachPoint(true); break;
        case 3: SetYPositionLevel(true); break;
        case 4: Brush().SetStyle(bsSolid); break;
        case 5: Marks().SetVisible(true); break;
        default: TCustom3DGridSeries::ApplyGallerySubType(index);
    }
}

void TContourSeries::SetupAsGalleryThumbnail(bool coloredPalette, int index) {
    TCustom3DGridSeries::SetupAsGalleryThumbnail(coloredPalette, index);
    if (!coloredPalette) SetSeriesColor(0x808080);
}

}  // namespace qmx
