// The concrete chart canvas: projection of chart points (X, Y, depth Z) in
// the orthogonal (oblique) or the rotated view, drawing through a platform
// TCanvas, an off-screen bitmap per drawing pass, nested clipping, text with
// the chart-font effects, and the solids (solids.cpp).
#pragma once

#include <memory>
#include <vector>

#include "charts/canvas/canvas3d.h"
#include "platform/graphics/canvas.h"

namespace qmx {

// Turns chart coordinates with a depth into flat screen points and draws the result through a
// platform canvas, by way of a bitmap when display is buffered. InitProjection sets up a pass with
// its target, view options and rectangle, CalcProjectionCenter fixes the centre once the chart
// rectangle is known, and ShowBuffer brings the finished image to the destination. The depth-aware
// calls depend on the projection state held here, so they belong between those steps. Clips nest
// on a stack, and a dirty flag records whether the kept image still matches the chart.
class TBitmap;

class TPlotCanvas3D : public TCanvas3D {
public:
    explicit TPlotCanvas3D(const TChartCanvasLibrary* library = nullptr);
    // Defined out of line because bitmap_ is a unique_ptr to a type only forward-declared here;
    // its deletion needs the complete TBitmap. An inline default here could fail to compile in
    // files that include only this header.
    ~TPlotCanvas3D() override;

    // ---- attributes ----
    TColor GetBackColor() const override;
    int GetBackMode() const override;
    bool PrefersVectorDrawing() const override { return false; }
    bool GetMonochrome() const override { return monochrome_; }
    TColor GetPixel(int x, int y) const override;
    // False because depth is already folded into 2D points before anything reaches the platform
    // canvas.
    bool IsTrue3DCanvas() const override { return false; }
    unsigned GetTextAlign() const override;
    bool GetBufferedDisplay() const override { return buffered_; }
    void SetBackColor(TColor c) override;
    void SetBackMode(int mode) override;
    void SetMonochrome(bool b) override;
    void SetPixel(int x, int y, TColor c) override;
    void SetTextAlign(unsigned flags) override;
    void SetBufferedDisplay(bool b) override;
    std::string GetDescription() const override { return "GDI"; }

    // ---- 2D ----
    void Arc(int l, int t, int r, int b, int x3, int y3, int x4, int y4) override;
    void DrawDonutSlice(int cx, int cy, int rx, int ry, double a1Rad, double a2Rad, double holePercent) override;
    void Draw(int x, int y, const TGraphic* graphic) override;
    void Ellipse(int l, int t, int r, int b) override;
    void FillRect(const TRect& r) override;
    void LineTo(int x, int y) override;
    void MoveTo(int x, int y) override;
    void PieByAngles(const TRect& r, double a1Rad, double a2Rad) override;
    void Pie(int l, int t, int r, int b, int x1, int y1, int x2, int y2) override;
    void Rectangle(int l, int t, int r, int b) override;
    void RoundRect(int l, int t, int r, int b, int w, int h) override;
    void StretchDraw(const TRect& r, const TGraphic* graphic) override;
    void TextOut(int x, int y, std::string_view text) override;
    void ClipToRect(const TRect& r) override;
    void ClipToRoundRect(const TRect& r, int w, int h) override;
    void ClipToEllipse(const TRect& r, bool invert) override;
    void ClipToPolygon(std::span<const TPoint> pts, bool invert) override;
    // Erasing is an ordinary fill, so it follows whatever FillRect uses at that moment and takes
    // no colour of its own.
    void EraseBackground(const TRect& r) override { FillRect(r); }
    void FillGradientRect(const TRect& r, TColor start, TColor end, TGradientDirection dir, int balance, int radialX,
                          int radialY) override;
    // Only marks the image as out of date; nothing is drawn or freed here.
    void Invalidate() override { dirty_ = true; }
    void Polyline(std::span<const TPoint> pts) override;
    void Polygon(std::span<const TPoint> pts) override;
    void DrawRotatedText(int x, int y, std::string_view text, double angle) override;
    // Undoes the latest clip only, so every clipping call needs its own RemoveClip, also on early
    // exits. With two nested clips, one call leaves the outer one in force.
    void RemoveClip() override;
    // Number of clips in force (for checks of pairing).
    int ClipDepth() const { return static_cast<int>(clipStack_.size()); }

    // ---- projection ----
    void ProjectXYZ(int& x, int& y, int z) const;
    TPoint ProjectXYZFloat(double x, double y, int z) const;
    TPoint ProjectToScreen(int x, int y, int z) override;
    // The depth must be supplied because a screen point alone does not determine a chart point:
    // different depths can project to the same pixel. x and y are overwritten, so pass copies if
    // the screen position is still needed.
    void UnprojectXY(int& x, int& y, int z) override;
    // r itself is not changed; the rectangle to lay out and draw in is the returned one, which
    // need not equal r.
    TRect InitProjection(TCanvas* dest, TView3DOptions* options, TColor backColor, bool is3D, const TRect& r) override;
    void CalcProjectionCenter(int maxDepth, const TRect& chartBounds, const TRect& chartRect) override;
    // Pair each call with ResumeProjection. suspended_ is a count rather than a flag, so that
    // nested pairs can be told from the outermost one.
    void SuspendProjection() override;
    void ResumeProjection() override;
    bool Is3D() const { return is3D_; }
    double ZoomFactor() const { return zoom_; }
    double PerspectiveFactor() const { return perspFactor_; }
    double OrthoXSlope() const { return orthoX_; }
    double OrthoYSlope() const { return orthoY_; }
    TPoint ScreenCenter() const { return {screenX_, screenY_}; }

    // ---- buffer ----
    void ShowBuffer(TCanvas* dest, TCanvas* panelCanvas, const TRect& r) override;
    bool RedrawFromBuffer() override;
    // Takes ownership: the caller's pointer is empty afterwards. Pointers obtained earlier from
    // BufferBitmap must not be used once the bitmap has been replaced or freed.
    void SetBufferBitmap(std::unique_ptr<TBitmap> bitmap);
    void FreeBufferBitmap();
    void CopyBufferTo(int x, int y, TCanvas& dest);
    // Lends the bitmap without giving up ownership; nullptr when none is held.
    TBitmap* BufferBitmap() const { return bitmap_.get(); }
    bool ImageDirty() const { return dirty_; }
    bool KeepBitmapWhileUnbuffered = false;

    // ---- 3D ----
    TColor GetPixelXYZ(int x, int y, int z) override;
    void SetPixelXYZ(int x, int y, int z, TColor c) override;
    void DrawArrow(bool filled, const TPoint& from, const TPoint& to, int headWidth, int headHeight, int z,
                   double bodyWidthPercent) override;
    void ClipToCube(const TRect& r, int z0, int z1) override;
    void DrawCone(bool vertical, int l, int t, int r, int b, int z0, int z1, bool darkSides,
                  int topRadiusPercent) override {
        // Sixteen faces put the edges 360 / 16 = 22.5 degrees apart.
        DrawConeWithSides(vertical, l, t, r, b, z0, z1, darkSides, topRadiusPercent, 16);
    }
    // The cone as a prism of sides faces (at least 3).
    void DrawConeWithSides(bool vertical, int l, int t, int r, int b, int z0, int z1, bool darkSides,
                           int topRadiusPercent, int sides);
    void DrawCube(int l, int r, int t, int b, int z0, int z1, bool darkSides) override;
    // The unnamed flag is ignored, so both of its values give the same cube. The order here is l,
    // r, t, b, while the cone and cylinder take l, t, r, b; all are ints, so a mix-up compiles
    // silently.
    void DrawCubeAlt(int l, int r, int t, int b, int z0, int z1, bool, bool darkSides) override {
        DrawCube(l, r, t, b, z0, z1, darkSides);
    }
    void DrawCylinder(bool vertical, int l, int t, int r, int b, int z0, int z1, bool darkSides) override {
        // A top radius of 100 percent equals the base radius, so the cone's walls become parallel
        // and it turns into a cylinder. At 50 the top would be half as wide.
        DrawConeWithSides(vertical, l, t, r, b, z0, z1, darkSides, 100, CylinderSideCount);
    }
    void EllipseAtDepth(int l, int t, int r, int b, int z) override;
    void DrawPie3D(int cx, int cy, int rx, int ry, int z0, int z1, double startRad, double endRad, bool darkSides,
                   bool drawEndCaps, int donutPercent, int bevelPercent, int transparency) override;
    void PlaneBetweenDepths(const TPoint& p, const TPoint& q, int z0, int z1) override;
    void PlaneAtDepth(const TPoint& p0, const TPoint& p1, const TPoint& p2, const TPoint& p3, int z) override;
    void PlaneXYZFloat(const TPoint& p0, const TPoint& p1, const TPoint& p2, const TPoint& p3, int z0, int z1) override;
    void PolygonXYZ(std::span<const TPoint3D> pts) override;
    void DrawPyramid(bool vertical, int l, int t, int r, int b, int z0, int z1, bool darkSides) override;
    void DrawPyramidFrustum(const TRect& r, int z0, int z1, int topHalfWidth, int topHalfDepth) override;
    void RectangleAtDepth(const TRect& r, int z) override;
    void HorizontalPlane(int x0, int y, int x1, int z0, int z1) override;
    void SidePlane(int x, int y0, int y1, int z0, int z1) override;
    void DrawRotatedTextAtDepth(int x, int y, int z, std::string_view text, double angle) override;
    void CircleAtDepth(int x, int y, int z, double radius) override;
    void TextOutAtDepth(int x, int y, int z, std::string_view text) override {
        TextOutAtDepthFormatted(x, y, z, text, false);
    }
    void TextOutAtDepthFormatted(int x, int y, int z, std::string_view text, bool html) override;
    double DepthTextScale() override;
    void TriangleXYZ(const TPoint3D& p0, const TPoint3D& p1, const TPoint3D& p2, TColor color) override;
    void TriangleAtDepth(const TPoint& p0, const TPoint& p1, const TPoint& p2, int z) override;
    void DrawTriangles(int count, int transparency, const TTriangleSource& source) override;
    void DrawStoredPlane() override;
    // A reference to the live member, not a snapshot; copy it if the corners must survive further
    // drawing.
    const TFourPoints& StoredPlane() const { return plane_; }

    // Text rectangle of a text at (x, y) under the current alignment.
    TRect TextRectAt(int x, int y, std::string_view text);

private:
    void PrepareRotation();
    // The projection; tiltFormula: the rotated view turns by the tilt also
    // when it is 0 (with u and v held as doubles), as ProjectXYZFloat does.
    TPoint Project(double x, double y, int z, bool tiltFormula) const;
    void InstallClip(const TRegion& region, int mode);
    void GradientFill(const TRect& r);
    void StorePlane(const TPoint& a, const TPoint& b, const TPoint& c, const TPoint& d);
    // x and y are passed by reference, so the copy can move the caller's text position; sign
    // selects the direction of the offset.
    void DrawTextCopy(const TTextCopyEffect& e, int sign, int& x, int& y, std::string_view text);
    void TextOutPlain(int x, int y, std::string_view text, bool qualityFont);

    struct ClipSave {
        // Tells "no clip was set" apart from a previous region that happens to be empty; the first
        // means unrestricted drawing, the second means nothing shows.
        bool hadClip = false;
        TRegion previous;
    };
    std::vector<ClipSave> clipStack_;

    bool is3D_ = false;
    // The 3D mode to return to after a suspension, since is3D_ itself is what the drawing code
    // consults meanwhile.
    bool savedIs3D_ = false;
    int suspended_ = 0;
    int screenX_ = 0, screenY_ = 0;
    double zoom_ = 1.0;
    double orthoX_ = 1.0, orthoY_ = 1.0;
    // Sine and cosine pairs starting at angle 0, where a rotation changes nothing: x * 1 - y * 0 =
    // x. Keep each pair in step, as a sine and cosine from different angles would distort the
    // picture.
    long double sinE_ = 0, cosE_ = 1, sinR_ = 0, cosR_ = 1, sinT_ = 0, cosT_ = 1;
    bool perspective_ = false;
    double perspFactor_ = 0;
    bool tilt_ = false;
    bool zoomTexts_ = true;
    bool monochrome_ = false;
    TColor backColor_ = 0xFFFFFF;
    int backMode_ = kBackModeOpaque;
    bool buffered_ = true;
    // Starts true because a new canvas has no image yet that could be reused.
    bool dirty_ = true;
    std::unique_ptr<TBitmap> bitmap_;
    TFourPoints plane_{};
};

}  // namespace qmx
