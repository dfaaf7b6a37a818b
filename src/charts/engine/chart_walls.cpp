/*
 * Holds the settings of the chart's four walls and draws them. DrawAllWalls decides from the view
 * which walls are drawn and in what order. The wall routines then share one pattern: select pen
 * and brush, work out the extent, open a blend for a partly transparent wall, draw a plane or a
 * cube, lay the picture over it and close the blend. Positions come from PlotRect and DepthPixels,
 * so both must be settled before drawing starts.
 */
#include "charts/engine/chart.h"

#include "charts/canvas/effects.h"

namespace qmx {

namespace {

constexpr TColor kSilver = 0xC0C0C0;
constexpr TColor kGray = 0x808080;
constexpr TColor kWhite = 0xFFFFFF;
// With blue in the high byte, this is full red and green with half blue, a light yellow.
constexpr TColor kLeftWallColor = 0x80FFFF;

}  // namespace

// ---- TCustomChartWall --------------------------------------------------------------------------
// clang-format off
QMX_BEGIN_CLASS(TCustomChartWall, TPlotCustomShape)
QMX_END_CLASS()
// clang-format on

TCustomChartWall::TCustomChartWall(TCustomChart* chart) : TPlotCustomShape(chart), chart_(chart) {
    // The wall colour is stored apart from the shape's until it is set.
    TPlotCustomShape::SetColor(clDefault);
}

// field must be a member of this wall. With a parent the change goes through it, so that it can
// react; a wall without one is just written.
void TCustomChartWall::SetBoolean(bool& field, bool v) {
    if (parent_) parent_->ChangeBooleanField(field, v);
    else field = v;
}
void TCustomChartWall::SetInteger(int& field, int v) {
    if (parent_) parent_->ChangeIntegerField(field, v);
    else field = v;
}

void TCustomChartWall::SetAutoHide(bool v) { SetBoolean(autoHide_, v); }
void TCustomChartWall::SetDark3D(bool v) { SetBoolean(dark3D_, v); }
void TCustomChartWall::SetEndPosition(int v) { SetInteger(endPosition_, v); }
void TCustomChartWall::SetSize(int v) { SetInteger(size_, v); }
void TCustomChartWall::SetStartPosition(int v) { SetInteger(startPosition_, v); }

// Copies the fields directly, without going through the setters. chart_ is not copied, so the wall
// stays with its own chart.
void TCustomChartWall::Assign(const TPersistent& source) {
    if (const auto* w = dynamic_cast<const TCustomChartWall*>(&source)) {
        autoHide_ = w->autoHide_;
        dark3D_ = w->dark3D_;
        endPosition_ = w->endPosition_;
        size_ = w->size_;
        startPosition_ = w->startPosition_;
    }
    TPlotCustomShape::Assign(source);
}

// ---- TChartWall ------------------------------------------------------------------------------------
// clang-format off
QMX_BEGIN_CLASS(TChartWall, TCustomChartWall)
    .Bool("AutoHide", &TChartWall::GetAutoHide, &TChartWall::SetAutoHide).Default(false)
    .Obj("Brush", &TChartWall::Brush, &TChartWall::SetBrush)
    .Int("Color", &TChartWall::GetColor, &TChartWall::SetColor).Idents(ColorPropertyType())
        .Stored([](const TChartWall& w) { return w.GetColor() != w.DefaultColor; })
    .Bool("Dark3D", &TChartWall::GetDark3D, &TChartWall::SetDark3D).Default(true)
    .Int("EndPosition", &TChartWall::GetEndPosition, &TChartWall::SetEndPosition).Default(100)
    .Obj("Gradient", &TChartWall::GetGradient, &TChartWall::SetGradient)
        .Stored([](const TChartWall& w) { return w.Brush().GradientIfAny() != nullptr; })
    .Obj("Pen", &TChartWall::Pen, &TChartWall::SetPen)
    .Int("Size", &TChartWall::GetSize, &TChartWall::SetSize).Default(0)
    .Int("StartPosition", &TChartWall::GetStartPosition, &TChartWall::SetStartPosition).Default(0)
    .Int("Transparency", &TChartWall::GetTransparency, &TChartWall::SetTransparency).Default(0)
    .Bool("Transparent", &TChartWall::GetTransparent, &TChartWall::SetTransparent)
        .Stored([](const TChartWall& w) { return w.GetTransparent() != w.TransparentDefault; })
    .Bool("Visible", &TChartWall::GetVisible, &TChartWall::SetVisible).Default(true)
QMX_END_CLASS()
// clang-format on

TChartWall::TChartWall(TCustomChart* chart) : TCustomChartWall(chart) {}

// Tells DrawCube whether to shade the side faces. That makes sense only for a fill of plain
// colour, so a clear brush or one with a bitmap rules it out.
bool TChartWall::DarkSides() const {
    return Brush().GetStyle() != bsClear && Brush().GetBitmap() == nullptr && GetDark3D();
}

// Start and end are percentages measured from the top. With a plot from 20 to 220 and a bottom
// wall of 10, bottom starts at 230. An end of 80 takes off 20% of 210, giving 188, and a start of
// 10 puts top at 20 + 20 = 40. The chart must not be null.
void TChartWall::CalcVerticalRange(int& top, int& bottom) const {
    const TRect& r = chart_->PlotRect;
    bottom = r.Bottom + chart_->WallSizeAtAxis(chart_->BottomAxis());
    // The cut is a share of the height including the bottom wall, so bottom has to be extended
    // before this line.
    if (GetEndPosition() != 100) bottom -= RoundHalfEven((100 - GetEndPosition()) * (bottom - r.Top) * 0.01);
    top = r.Top;
    if (GetStartPosition() != 0) top = r.Top + RoundHalfEven(GetStartPosition() * (r.Bottom - r.Top) * 0.01);
}

// Opens the blend for a side wall at x and must be called before the wall is drawn. The result is
// null when there is nothing to blend; the caller hands it to EndTransparency either way.
std::unique_ptr<TBlendGuard> TChartWall::BeginTransparency(int x, int bottom) const {
    // A wall that is Transparent has no fill, so its Transparency percentage does not matter.
    if (GetTransparent() || GetTransparency() == 0) return nullptr;
    int top = 0, unused = 0;
    CalcVerticalRange(top, unused);
    TCanvas3D& c = chart_->Canvas3D();
    const int depth = chart_->DepthPixels;
    // The four corners of the side from front to back. The guard covers their bounding rectangle
    // on screen, since the projected side may be slanted.
    const TPoint p[4] = {c.ProjectToScreen(x, top, 0), c.ProjectToScreen(x, top, depth),
                         c.ProjectToScreen(x, bottom, depth), c.ProjectToScreen(x, bottom, 0)};
    return std::make_unique<TBlendGuard>(c, CalcPointsBoundsRect(p, 4), GetTransparency());
}

// Takes over the guard and ends it once the wall and its picture are drawn. On the early return a
// guard that was passed in still ends, as the parameter is destroyed.
void TChartWall::EndTransparency(std::unique_ptr<TBlendGuard> blend) const {
    if (!blend || GetTransparency() == 0) return;
    if (HasPicture()) {
        TBackImage* pic = GetPicture();
        // A picture with filters but no image changes what lies behind the wall: the filters work
        // on the background the guard saved. This has to happen before the reset below, because
        // that bitmap is reached through the guard.
        if (pic->HasFilters() && !pic->HasGraphic())
            if (TBitmap* saved = blend->Blend() ? blend->Blend()->SavedBackground() : nullptr)
                pic->GetFilters()->ApplyToBitmap(*saved);
    }
    blend.reset();
}

// Does not test which way the wall faces; it only says whether the settings let it show when it is
// in front.
bool TChartWall::ShowsInFront() const { return chart_->GetView3DWalls() && GetVisible() && !GetAutoHide(); }

// ---- the four walls ------------------------------------------------------------------------------
// clang-format off
QMX_BEGIN_CLASS(TChartBackWall, TChartWall)
    .Obj("Emboss", &TChartBackWall::GetEmboss, &TChartBackWall::SetEmboss)
        .Stored([](const TChartBackWall& s) { return s.GetEmboss() != nullptr; })
    .Obj("Picture", &TChartBackWall::GetPicture, &TChartBackWall::SetPicture)
        .Stored([](const TChartBackWall& s) { return s.HasPicture(); })
    .Obj("Shadow", &TChartBackWall::GetShadow, &TChartBackWall::SetShadow)
        .Stored([](const TChartBackWall& s) { return s.GetShadow() != nullptr; })
QMX_END_CLASS()
// clang-format on

TChartBackWall::TChartBackWall(TCustomChart* chart) : TChartWall(chart) {
    // DefaultColor and the actual colour are set alike, so Color is written to the form only once
    // it differs. The qualified call replaces the clDefault set by the base constructor.
    DefaultColor = kSilver;
    TPlotCustomShape::SetColor(kSilver);
    TPlotCustomShape::SetTransparent(true);
    TransparentDefault = true;
    // Shadow and emboss may be missing, hence the checks; each keeps the size it already has.
    if (TPlotShadow* s = GetShadow()) s->SetDefaults(false, kGray, s->GetSize());
    if (TPlotEmboss* e = GetEmboss()) e->SetDefaults(false, kGray, e->GetSize());
}

// clang-format off
QMX_BEGIN_CLASS(TChartLeftWall, TChartWall)
    .Obj("Picture", &TChartLeftWall::GetPicture, &TChartLeftWall::SetPicture)
        .Stored([](const TChartLeftWall& s) { return s.HasPicture(); })
QMX_END_CLASS()
// clang-format on

TChartLeftWall::TChartLeftWall(TCustomChart* chart) : TChartWall(chart) {
    DefaultColor = kLeftWallColor;
    TPlotCustomShape::SetColor(kLeftWallColor);
}

// clang-format off
QMX_BEGIN_CLASS(TChartBottomWall, TChartWall)
    .Obj("Picture", &TChartBottomWall::GetPicture, &TChartBottomWall::SetPicture)
        .Stored([](const TChartBottomWall& s) { return s.HasPicture(); })
QMX_END_CLASS()
// clang-format on

TChartBottomWall::TChartBottomWall(TCustomChart* chart) : TChartWall(chart) {
    DefaultColor = kWhite;
    TPlotCustomShape::SetColor(kWhite);
}

// clang-format off
QMX_BEGIN_CLASS(TChartRightWall, TChartWall)
    .Obj("Picture", &TChartRightWall::GetPicture, &TChartRightWall::SetPicture)
        .Stored([](const TChartRightWall& s) { return s.HasPicture(); })
    .Bool("Visible", &TChartRightWall::GetVisible, &TChartRightWall::SetVisible).Default(false)
QMX_END_CLASS()
// clang-format on

TChartRightWall::TChartRightWall(TCustomChart* chart) : TChartWall(chart) {
    DefaultColor = kSilver;
    TPlotCustomShape::SetColor(kSilver);
    // Written directly instead of through SetVisible, so no change is reported during
    // construction. It matches the Default(false) declared above.
    visible_ = false;
}

// ---- TChartWalls ---------------------------------------------------------------------------------
// clang-format off
QMX_BEGIN_CLASS(TChartWalls, TPersistent)
QMX_END_CLASS()
// clang-format on

TChartWalls::TChartWalls(TCustomChart* chart)
    : chart_(chart),
      back_(std::make_unique<TChartBackWall>(chart)),
      left_(std::make_unique<TChartLeftWall>(chart)),
      bottom_(std::make_unique<TChartBottomWall>(chart)),
      right_(std::make_unique<TChartRightWall>(chart)) {}

TChartWalls::~TChartWalls() = default;

void TChartWalls::Assign(const TPersistent& source) {
    // A source that is not a set of walls goes to the base class. Otherwise each wall is copied
    // into its counterpart, and the wall objects themselves are kept.
    const auto* w = dynamic_cast<const TChartWalls*>(&source);
    if (!w) {
        TPersistent::Assign(source);
        return;
    }
    back_->Assign(*w->back_);
    left_->Assign(*w->left_);
    bottom_->Assign(*w->bottom_);
    right_->Assign(*w->right_);
}

// Goes through each wall's own setter, so every wall reports its change separately.
void TChartWalls::SetSize(int v) {
    left_->SetSize(v);
    right_->SetSize(v);
    back_->SetSize(v);
    bottom_->SetSize(v);
}

// ---- drawing (TCustomChart) ------------------------------------------------------------------
void TCustomChart::SelectWallPenBrush(const TChartWall& wall) {
    TCanvas3D& c = Canvas3D();
    c.SelectPenWithColor(wall.Pen(), wall.Pen().GetColor());
    // A transparent wall gets a clear brush, so only its outline is drawn.
    if (wall.GetTransparent()) c.Brush().SetStyle(bsClear);
    else SetBrushCanvas(wall.GetColor(), wall.Brush(), wall.Brush().GetColor());
}

// Projects three corners of the side at x and judges by the direction in which they turn on
// screen. The order of the points therefore matters: swapping two of them would reverse the
// answer. On a true 3D canvas the result is always true.
bool TCustomChart::SideSeenFromBehind(int x) {
    TCanvas3D& c = Canvas3D();
    if (c.IsTrue3DCanvas()) return true;
    const int bottom = PlotRect.Bottom + WallSizeAtAxis(BottomAxis());
    const TPoint p[3] = {c.ProjectToScreen(x, PlotRect.Top, 0), c.ProjectToScreen(x, bottom, 0),
                         c.ProjectToScreen(x, bottom, BackWall().GetSize() + DepthPixels)};
    return IsBackFacePoints(p);
}

void TCustomChart::DrawWallPicture(const TChartWall& wall, TCanvasPlane plane, const TRect& r, int position) {
    if (!wall.HasPicture()) return;
    TBackImage* pic = wall.GetPicture();
    // A picture with filters only has nothing to draw here; EndTransparency deals with it.
    if (!pic->HasGraphic()) return;
    Canvas3D().DrawBitmapOnPlane(r, pic->FilteredGraphic(), plane, position);
}

void TCustomChart::DrawRightWall() {
    TChartWall& w = RightWall();
    // Repeats checks DrawAllWalls has already made, so a direct call is also harmless when the
    // wall does not apply.
    if (!w.GetVisible() || !ActiveSeriesUseAxes() || !GetView3D() || !GetView3DWalls()) return;
    TCanvas3D& c = Canvas3D();
    TEntityScope group(c, "Right");
    SelectWallPenBrush(w);
    int top = 0, bottom = 0;
    w.CalcVerticalRange(top, bottom);
    auto blend = w.BeginTransparency(PlotRect.Right, bottom);
    if (w.GetSize() < 1) {
        // Without a thickness the wall is a plane. On a true 3D canvas it is moved one pixel out,
        // so that it does not coincide with the plot's edge.
        c.SidePlane(PlotRect.Right + (c.IsTrue3DCanvas() ? 1 : 0), top, bottom, 0, DepthPixels + 1);
    } else {
        // The cube reaches back past the plot depth by the thickness of a visible back wall, which
        // closes the corner between the two.
        const int z1 = DepthPixels + (BackWall().GetVisible() ? BackWall().GetSize() : 0);
        c.DrawCube(PlotRect.Right, PlotRect.Right + w.GetSize(), top, bottom, 0, z1, w.DarkSides());
    }
    // On the cpX plane the rectangle's Left and Right carry the depth and its Top and Bottom the
    // height; the last argument is the x of the plane.
    DrawWallPicture(w, cpX, TRect{0, top, DepthPixels, bottom}, PlotRect.Right);
    w.EndTransparency(std::move(blend));
}

void TCustomChart::DrawLeftWall() {
    TChartWall& w = LeftWall();
    // Visible is not tested here, so the caller has to do it, as DrawAllWalls does.
    if (!GetView3D() || !GetView3DWalls()) return;
    TCanvas3D& c = Canvas3D();
    TEntityScope group(c, "Left");
    SelectWallPenBrush(w);
    int top = 0, bottom = 0;
    w.CalcVerticalRange(top, bottom);
    auto blend = w.BeginTransparency(PlotRect.Left, bottom);
    // Mirrors the right wall: the thickness grows to the left, away from the plot, so the inner
    // face stays at PlotRect.Left.
    if (w.GetSize() < 1) c.SidePlane(PlotRect.Left - (c.IsTrue3DCanvas() ? 1 : 0), top, bottom, 0, DepthPixels);
    else c.DrawCube(PlotRect.Left - w.GetSize(), PlotRect.Left, top, bottom, 0, DepthPixels, w.DarkSides());
    DrawWallPicture(w, cpX, TRect{0, top, DepthPixels, bottom}, PlotRect.Left);
    w.EndTransparency(std::move(blend));
}

void TCustomChart::DrawBottomWall() {
    TChartWall& w = BottomWall();
    TCanvas3D& c = Canvas3D();
    TEntityScope group(c, "Bottom");
    SelectWallPenBrush(w);
    const bool t3 = c.IsTrue3DCanvas();
    const int y = PlotRect.Bottom + (t3 ? 1 : 0);
    // For this wall start and end run along the depth, not the height. With a depth of 50, a start
    // of 20 gives z0 = 10 and an end of 80 gives z1 = 50 - 10 = 40.
    const int z0 = w.GetStartPosition() == 0 ? 0 : RoundHalfEven(w.GetStartPosition() * DepthPixels * 0.01);
    const int z1 = w.GetEndPosition() == 100
        ? DepthPixels
        : DepthPixels - RoundHalfEven((100 - w.GetEndPosition()) * DepthPixels * 0.01);
    int x0 = PlotRect.Left;
    // DrawAllWalls leaves out a left wall that is in front of a projected view. When that wall
    // hides itself, the floor is extended to the left by its size.
    if (LeftWall().GetVisible() && LeftWall().GetAutoHide() && LeftSideInFront()) x0 -= WallSizeAtAxis(LeftAxis());
    const int x1 = PlotRect.Right;
    std::unique_ptr<TBlendGuard> blend;
    // BeginTransparency covers only an upright side, so the floor builds its own guard from its
    // four projected corners. EndTransparency closes it as for the other walls.
    if (!w.GetTransparent() && w.GetTransparency() > 0) {
        const TPoint p[4] = {c.ProjectToScreen(x0, y, z0), c.ProjectToScreen(x0, y, z1), c.ProjectToScreen(x1, y, z1),
                             c.ProjectToScreen(x1, y, z0)};
        blend = std::make_unique<TBlendGuard>(c, CalcPointsBoundsRect(p, 4), w.GetTransparency());
    }
    if (w.GetSize() < 1) c.HorizontalPlane(x0, y + (t3 ? 1 : 0), x1, z0, z1);
    else c.DrawCube(x0, x1, y, y + w.GetSize(), z0, z1, w.DarkSides());
    // On the cpY plane Left and Right are x, Top and Bottom carry the depth, and the last argument
    // is the y of the plane.
    DrawWallPicture(w, cpY, TRect{x0, z0, x1, z1}, y);
    w.EndTransparency(std::move(blend));
}

// Draws the wall as a flat rectangle in a 2D view and as a plane or cube at the back in a 3D view.
// With 3D walls off in a 3D view, only the image part at the end has an effect.
void TCustomChart::DrawBackWall() {
    TChartWall& w = BackWall();
    TCanvas3D& c = Canvas3D();
    TEntityScope group(c, "Back");
    SelectWallPenBrush(w);
    int top = 0, bottom = 0;
    w.CalcVerticalRange(top, bottom);
    TRect r{PlotRect.Left, top, PlotRect.Right, bottom};
    std::unique_ptr<TBlendGuard> blend;
    // Called only after r has its final size in each branch, because the guard covers the
    // projected bounds of r at that moment.
    auto beginBlend = [&] {
        if (w.GetTransparency() > 0 && !w.GetTransparent())
            blend = std::make_unique<TBlendGuard>(c, c.ProjectRectBounds(r, DepthPixels), w.GetTransparency());
    };
    // Runs the same drawing step for shadow and emboss, shadow first. Either may be null, hidden
    // or of size 0 and is then skipped.
    auto shadowAndEmboss = [&](auto draw) {
        if (TPlotShadow* s = w.GetShadow(); s && s->GetVisible() && s->GetSize() != 0) draw(*s);
        if (TPlotEmboss* e = w.GetEmboss(); e && e->GetVisible() && e->GetSize() != 0) draw(*e);
    };
    if (!GetView3D()) {
        // The flat back wall covers the pixel row and column its pen
        // would leave at the right and the bottom.
        ++r.Right;
        // A wall cut short by EndPosition keeps the bottom that was calculated for it.
        if (w.GetEndPosition() == 100) ++r.Bottom;
        beginBlend();
        shadowAndEmboss([&](TPlotShadow& s) { s.DrawRect(c, r); });
        // Shadow and emboss may have changed the canvas pen and brush, so the wall's own are
        // selected again before it is drawn.
        SelectWallPenBrush(w);
        c.RectangleOfRect(r);
    } else if (GetView3DWalls()) {
        // A thick back wall also reaches behind the left wall, so it is widened by that wall's
        // size at the axis.
        if (w.GetSize() > 0) r.Left -= WallSizeAtAxis(LeftAxis());
        beginBlend();
        // In an orthogonal view the projected wall is still an upright rectangle. Otherwise its
        // corners can form any four-sided shape, so shadow and emboss are drawn as a polygon.
        if (c.IsOrthogonal()) {
            const TRect pr = c.ProjectRect(r, DepthPixels);
            shadowAndEmboss([&](TPlotShadow& s) { s.DrawRect(c, pr); });
        } else {
            const TFourPoints p = c.ProjectRectCorners(r, DepthPixels);
            shadowAndEmboss([&](TPlotShadow& s) { s.DrawPolygon(c, p.P); });
        }
        SelectWallPenBrush(w);
        if (w.GetSize() < 1) {
            c.RectangleAtDepth(r, DepthPixels + (c.IsTrue3DCanvas() ? 1 : 0));
        } else {
            // The thickness must lead away from the plot for either sign of the depth: with a
            // depth of -30 and a size of 5 the cube runs from -30 to -35.
            const int size = DepthPixels < 0 ? -w.GetSize() : w.GetSize();
            c.DrawCube(r.Left, r.Right, r.Top, r.Bottom, DepthPixels, DepthPixels + size, w.DarkSides());
        }
    }
    // Built from PlotRect again, because r may have been widened above and the images should not
    // follow that.
    const TRect inner{PlotRect.Left, top, PlotRect.Right, bottom};
    // The wall's own picture takes precedence; the chart's background image is drawn here only if
    // the wall has none and the image is set to lie inside.
    if (w.HasPicture() && w.GetPicture()->HasGraphic()) {
        DrawBackImageInRect(*w.GetPicture(), *this, inner, DepthPixels);
    } else if (HasBackImage() && GetBackImageInside()) {
        TRect in = inner;
        // Moves the image by one pixel without changing its size, so 10 to 110 becomes 11 to 111
        // and the pen's left and top lines stay uncovered.
        if (w.Pen().GetVisible()) in = TRect{in.Left + 1, in.Top + 1, in.Right + 1, in.Bottom + 1};
        DrawBackImageInRect(*GetBackImage(), *this, in, DepthPixels);
    }
    // Comes after the images so that they are blended together with the wall.
    w.EndTransparency(std::move(blend));
}

// On a projected canvas later drawing covers earlier drawing, so the order of the calls matters,
// and side walls facing the viewer are left out. A true 3D canvas gets every visible wall
// whichever way it faces. Nothing is drawn when the active series use no axes.
void TCustomChart::DrawAllWalls() {
    if (!ActiveSeriesUseAxes()) return;
    TCanvas3D& c = Canvas3D();
    TEntityScope group(c, "Walls");
    const bool t3 = c.IsTrue3DCanvas();
    const bool view3D = GetView3D();
    const bool walls = GetView3DWalls();
    if (view3D && walls && RightWall().GetVisible() && (t3 || !RightSideInFront())) DrawRightWall();
    // Does not require a 3D view, because the flat back wall of a 2D chart is drawn from here as
    // well.
    if (walls && BackWall().GetVisible() && (t3 || !FaceVisible(DepthPixels))) DrawBackWall();
    if (view3D && walls) {
        if (LeftWall().GetVisible() && (t3 || !LeftSideInFront())) DrawLeftWall();
        // Unlike the others, the bottom wall is drawn without a test of which way it faces.
        if (BottomWall().GetVisible()) DrawBottomWall();
        // Drawn after the walls so that these two axes lie over them. DrawnVisible limits this to
        // axes that are shown, and a true 3D canvas skips the step.
        if (!t3 && FaceVisible(0)) {
            for (TChartAxis* a : {&TopAxis(), &BottomAxis()})
                if (a->DrawnVisible) a->Draw(true);
        }
    }
}

}  // namespace qmx
