// The chart library's drawing face: what every chart element (panel, axes,
// walls, series, legend, texts) draws with.
//
// - TPlotCanvas / TCanvas3D: the 2D operations and the operations with a
//   depth Z that the canvas projects to the screen; TPlotCanvas3D is the
//   concrete canvas drawing on a platform TCanvas (projection in the
//   orthogonal or rotated view, an off-screen bitmap per pass, nested clips,
//   text with the chart-font effects, the solids).
// - The shared types, geometry and colour functions and the scope guards.
// - Pens, brushes and the 3D view options every chart element owns: they are
//   persistents whose published names and defaults are the chart form format
//   (Pointer.Pen.Visible, View3DOptions.Elevation); the pen and brush stream
//   the platform TPen/TBrush properties first.
//
// The effects of fonts, gradients and transparency live above this layer
// (effects.h); the canvas reaches them through the small interfaces below
// (IChartFont, ICanvasGradient, IPlotBlend) and the factories of a
// TChartCanvasLibrary. Without a library (or with empty factories) texts are
// plain, the canvas has no gradient and blends draw opaque.
//
// Coordinates are integer pixels; a rectangle is Left, Top, Right, Bottom;
// angles are degrees unless the name says radians.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics/canvas.h"
#include "platform/graphics/graphics.h"
#include "platform/rtl/dialogs.h"

namespace qmx {

class TBitmap;
class TChartPen;
class TChartBrush;
class TView3DOptions;
class TPlotCanvas;
class TCanvas3D;
class TPlotCanvas3D;
class TPrinters;
class IClipboard;

// ---- shared types -------------------------------------------------------------
struct TPoint3D {
    int X = 0;
    int Y = 0;
    int Z = 0;
    constexpr bool operator==(const TPoint3D&) const = default;
};

struct TFourPoints {
    TPoint P[4];
};

enum TCanvasPlane { cpX, cpY, cpZ };
QMX_ENUM_NAMES(TCanvasPlane, "cpX", "cpY", "cpZ")

enum TGradientDirection {
    gdTopBottom,
    gdBottomTop,
    gdLeftRight,
    gdRightLeft,
    gdFromCenter,
    gdFromTopLeft,
    gdFromBottomLeft,
    gdRadial,
    gdDiagonalUp,
    gdDiagonalDown
};
QMX_ENUM_NAMES(TGradientDirection, "gdTopBottom", "gdBottomTop", "gdLeftRight", "gdRightLeft", "gdFromCenter",
               "gdFromTopLeft", "gdFromBottomLeft", "gdRadial", "gdDiagonalUp", "gdDiagonalDown")

enum TFontQuality { fqBest, fqNormal, fqDefault };
QMX_ENUM_NAMES(TFontQuality, "fqBest", "fqNormal", "fqDefault")

// Transparency in percent, 0 (opaque) .. 100.
using TPlotTransparency = uint8_t;

// Device background modes of GetBackMode/SetBackMode.
inline constexpr int kBackModeTransparent = 1;
inline constexpr int kBackModeOpaque = 2;

// ---- seams to the effects layer -----------------------------------------------
// Values a gradient fill needs (the chart gradient class provides them).
struct TGradientFill {
    TColor StartColor = 0xFFFFFF;
    TColor EndColor = 0x00FFFF;
    TColor MidColor = 0x1FFFFFFF;
    bool UseMidColor = false;
    TGradientDirection Direction = gdTopBottom;
    int Balance = 50;
    int RadialX = 0;
    int RadialY = 0;
};

// The canvas gradient and the gradients of brushes and fonts as the canvas
// sees them; implemented by the chart gradient class.
class ICanvasGradient {
public:
    virtual ~ICanvasGradient() = default;
    virtual bool GetVisible() const = 0;
    virtual void SetVisible(bool visible) = 0;
    // Back to the construction defaults.
    virtual void ResetDefaults() = 0;
    // Takes the other gradient's values (its visibility included).
    virtual void AssignGradient(const ICanvasGradient& source) = 0;
    virtual TGradientFill FillValues() const = 0;
};

// A shadow or emboss copy of a text.
struct TTextCopyEffect {
    bool Visible = false;
    TColor Color = 0;
    int HorizSize = 0;
    int VertSize = 0;
    int Transparency = 0;
    bool Smooth = false;
    int SmoothBlur = 0;
};

// What the canvas asks of a chart font when selecting, measuring and drawing
// text; implemented by the chart font class.
class IChartFont {
public:
    virtual ~IChartFont() = default;
    // The platform font part (name, size, style, colour, charset, pitch,
    // pixels per inch).
    virtual TFont& PlatformFont() = 0;
    virtual int InterCharSize() const = 0;
    virtual TFontQuality Quality() const = 0;
    // False when the font has no such object.
    virtual bool GetShadow(TTextCopyEffect& out) const = 0;
    virtual bool GetEmboss(TTextCopyEffect& out) const = 0;
    // Outline pen (nullptr when none).
    virtual TChartPen* OutlinePen() const = 0;
    // The font's gradient, created when absent; HasGradient tells without creating.
    virtual bool HasGradient() const = 0;
    virtual ICanvasGradient& Gradient() = 0;
    // The gradient's Outline flag.
    virtual bool GradientOutline() const = 0;
    // The font's picture: HasPicture when it holds a graphic; DrawPicture
    // stretches it (after its filters) into r.
    virtual bool HasPicture() const = 0;
    virtual void DrawPicture(TPlotCanvas& canvas, const TRect& r) = 0;
    // The canvas the font was last selected on.
    virtual void SetOwnerCanvas(TPlotCanvas* canvas) = 0;
};

// A transparent drawing in progress: made by TPlotCanvas::BeginBlending
// (saves what lies under the rectangle), finished by EndBlending.
class IPlotBlend {
public:
    virtual ~IPlotBlend() = default;
    virtual void SetRectangle(const TRect& r) = 0;
    // Mixes the new drawing, weighted 100 - transparency percent, with the
    // saved background.
    virtual void Finish(int transparency) = 0;
    // What lay under the rectangle, when the blend keeps it (filters of a
    // see-through box act on it); nullptr otherwise.
    virtual TBitmap* SavedBackground() const { return nullptr; }
};

// Library-wide services shared by the canvases of one application (no
// process-wide state: the application owns one and hands it to its panels).
struct TChartCanvasLibrary {
    std::function<std::unique_ptr<ICanvasGradient>()> NewGradient;
    std::function<std::unique_ptr<IPlotBlend>(TPlotCanvas& canvas, const TRect& r)> NewBlend;
    // Band painting of a gradient fill; absent: the rectangle is filled with
    // a plain linear blend of start and end colour.
    std::function<void(TPlotCanvas3D& canvas, const TRect& r, const TGradientFill& fill)> FillGradient;
    // Blur of an area of the canvas's off-screen bitmap (smooth text shadows).
    std::function<void(TPlotCanvas3D& canvas, const TRect& area, int steps)> BlurArea;
    // HTML-subset text output.
    std::function<void(TPlotCanvas& canvas, int x, int y, std::string_view text)> DrawHtmlText;
    // Whether wide and dotted chart pens become geometric device pens.
    bool GeometricPens = true;
    // Whether the recolourable stock brush is used by bitmap-on-plane fills.
    bool HasDCBrushColor = true;
    // The default chart font (name, size in points), set once at start-up.
    std::string DefaultFontName = "Arial";
    int DefaultFontSize = 8;

    // ---- panel options (the same for every panel of the application) ----
    // Clipping may be used while printing / while drawing into a metafile.
    bool PanelClipWhilePrinting = true;
    bool PanelClipWhileMetafiling = true;
    // The platform erases a panel's background before it paints.
    bool PanelEraseBackground = false;
    // While printing, the panel background, bevels and frame band are drawn.
    bool PanelFillWhilePrinting = false;
    // The application's printers and clipboard; none: printing and copying
    // do nothing.
    TPrinters* Printers = nullptr;
    IClipboard* Clipboard = nullptr;
    // Page size used for proportional print margins when there is no
    // printer (the screen's size).
    TSize ScreenSize{1024, 768};
    // The colour dialog's sixteen custom colours, kept between dialogs.
    TCustomColors CustomColors = [] {
        TCustomColors c;
        c.fill(0xFFFFFF);
        return c;
    }();

    // Canvas classes ("virtual constructors"); TPlotCanvas3D is registered
    // by the constructor.
    struct CanvasClass {
        std::string Name;
        std::function<std::unique_ptr<TCanvas3D>(const TChartCanvasLibrary*)> Create;
    };
    std::vector<CanvasClass> CanvasClasses;
    TChartCanvasLibrary();
    const CanvasClass* FindCanvasClass(std::string_view name) const;
};

// ---- shared geometry and colour functions ---------------------------------------
TRect NormalizeRect(const TRect& r);
bool IsXYInRect(int x, int y, const TRect& r);  // edges included
bool IsPointInRect(const TPoint& p, const TRect& r);
// Right/Bottom are the largest coordinates; empty input gives (0,0,0,0).
TRect CalcPolygonBounds(std::span<const TPoint> pts);
// Right/Bottom one past the largest coordinates of the first n points.
TRect CalcPointsBoundsRect(std::span<const TPoint> pts, int n);
// (p0 - p1) x (p2 - p1) < 0.
bool IsBackFace(const TPoint& p0, const TPoint& p1, const TPoint& p2);
bool IsBackFacePoints(std::span<const TPoint> pts);
void SplitRGB(TColor c, int& r, int& g, int& b);
// System colours resolved; each channel reduced / increased by amount, clamped.
TColor DarkenColor(TColor c, int amount);
TColor BrightenColor(TColor c, int amount);
// Hue, lightness and saturation of a colour (system colours resolved), each
// 0..240; a grey has saturation 0 and hue 160.
void ColorToHLS(TColor c, uint16_t& hue, uint16_t& lightness, uint16_t& saturation);
// The colour of hue, lightness and saturation (each 0..240).
TColor HLSToColor(int hue, int lightness, int saturation);
// Round to nearest, halves to even.
int RoundHalfEven(double v);
// Screen coordinate from a computed value: rounded, clamped to -32767..32767.
int RoundToScreen(double v);

// Visual block of a series point (centre and size).
struct TBlock3D {
    double X = 0, Y = 0, Z = 0;
    double Width = 0, Height = 0, Depth = 0;
};
void SetBlockFromRect(TBlock3D& block, const TRect& r, int height, int z0, int z1);

// ---- TPlotCanvas: 2D operations ---------------------------------------------------
class TPlotCanvas {
public:
    explicit TPlotCanvas(const TChartCanvasLibrary* library = nullptr);
    virtual ~TPlotCanvas();
    TPlotCanvas(const TPlotCanvas&) = delete;
    TPlotCanvas& operator=(const TPlotCanvas&) = delete;

    const TChartCanvasLibrary* Library() const { return library_; }

    // ---- device attributes ----
    virtual TColor GetBackColor() const = 0;
    virtual int GetBackMode() const = 0;
    virtual bool PrefersVectorDrawing() const = 0;
    virtual bool GetMonochrome() const = 0;
    virtual TColor GetPixel(int x, int y) const = 0;
    virtual bool IsTrue3DCanvas() const = 0;
    virtual unsigned GetTextAlign() const = 0;
    virtual bool GetBufferedDisplay() const = 0;
    virtual void SetBackColor(TColor c) = 0;
    virtual void SetBackMode(int mode) = 0;
    virtual void SetMonochrome(bool b) = 0;
    virtual void SetPixel(int x, int y, TColor c) = 0;
    virtual void SetTextAlign(unsigned flags) = 0;
    virtual void SetBufferedDisplay(bool b) = 0;

    // ---- pens, brushes, fonts (chart_pens.cpp realises chart pens) ----
    virtual void SelectPenWithColor(const TPen& pen, TColor color);
    // The same for a chart pen, without finding out its type per call (a
    // series selects its pens once per point).
    void SelectPenWithColor(const TChartPen& pen, TColor color);
    void SelectPen(const TPen& pen);
    // Fill = the brush's BackColor, background = its Color (as the stored
    // charts expect).
    void SelectBrush(const TChartBrush& brush);
    void SelectBrushWithColor(const TChartBrush& brush, TColor color);
    void SelectBrushColors(const TChartBrush& brush, TColor fill, TColor background);
    void SelectFont(IChartFont& font);
    IChartFont* SelectedFont() const { return selectedFont_; }
    void SetDarkerBrushColor(TColor color, int amount);

    // ---- blending ----
    // Returns nullptr when the library has no blender (drawing stays opaque).
    std::unique_ptr<IPlotBlend> BeginBlending(const TRect& r, int transparency);
    void EndBlending(std::unique_ptr<IPlotBlend> blend);

    // ---- drawing ----
    virtual void Arc(int l, int t, int r, int b, int x3, int y3, int x4, int y4) = 0;
    void ArcByAngles(int l, int t, int r, int b, double startDeg, double endDeg);
    virtual void DrawDonutSlice(int cx, int cy, int rx, int ry, double a1Rad, double a2Rad, double holePercent) = 0;
    virtual void Draw(int x, int y, const TGraphic* graphic) = 0;
    virtual void Ellipse(int l, int t, int r, int b) = 0;
    virtual void FillRect(const TRect& r) = 0;
    void DrawFrame3D(TRect& r, TColor topLeft, TColor bottomRight, int width);
    virtual void LineTo(int x, int y) = 0;
    virtual void MoveTo(int x, int y) = 0;
    virtual void PieByAngles(const TRect& r, double a1Rad, double a2Rad) = 0;
    virtual void Pie(int l, int t, int r, int b, int x1, int y1, int x2, int y2) = 0;
    virtual void Rectangle(int l, int t, int r, int b) = 0;
    virtual void RoundRect(int l, int t, int r, int b, int w, int h) = 0;
    virtual void StretchDraw(const TRect& r, const TGraphic* graphic) = 0;
    virtual void TextOut(int x, int y, std::string_view text) = 0;
    int TextWidth(std::string_view text);
    int TextHeight(std::string_view text);
    int TextWidthW(std::string_view text) { return TextWidth(text); }
    int TextHeightW(std::string_view text) { return TextHeight(text); }
    virtual void ClipToRect(const TRect& r) = 0;
    virtual void ClipToRoundRect(const TRect& r, int w, int h) = 0;
    virtual void ClipToEllipse(const TRect& r, bool invert) = 0;
    virtual void ClipToPolygon(std::span<const TPoint> pts, bool invert) = 0;
    void HorizontalLine(int x0, int x1, int y);
    void VerticalLine(int x, int y0, int y1);
    virtual void EraseBackground(const TRect& r) = 0;
    virtual void FillGradientRect(const TRect& r, TColor start, TColor end, TGradientDirection dir, int balance,
                                  int radialX, int radialY) = 0;
    virtual void Invalidate() = 0;
    void Line(int x0, int y0, int x1, int y1);
    virtual void Polyline(std::span<const TPoint> pts) = 0;
    virtual void Polygon(std::span<const TPoint> pts) = 0;
    virtual void DrawRotatedText(int x, int y, std::string_view text, double angle) = 0;
    // Undoes the last clip (clips nest: each RemoveClip restores the clip
    // that was in force before its matching ClipTo...).
    virtual void RemoveClip() = 0;

    // ---- non-virtual helpers ----
    void AttachCanvas(TCanvas* canvas);
    TCanvas* ReferenceCanvas() const { return canvas_; }
    TPen& Pen() { return canvas_->Pen(); }
    TBrush& Brush() { return canvas_->Brush(); }
    TFont& Font() { return canvas_->Font(); }
    void ResetDrawingState();
    int LineHeight() { return TextHeight("W"); }
    // The canvas gradient, created on first use (nullptr without a library factory).
    ICanvasGradient* GetGradient();
    bool IsGradientActive() const;
    void RectangleOfRect(const TRect& r) { Rectangle(r.Left, r.Top, r.Right, r.Bottom); }
    void RoundRectOfRect(const TRect& r, int w, int h) { RoundRect(r.Left, r.Top, r.Right, r.Bottom, w, h); }
    void MoveToPoint(const TPoint& p) { MoveTo(p.X, p.Y); }
    void LineToPoint(const TPoint& p) { LineTo(p.X, p.Y); }
    void TextOutFormatted(int x, int y, std::string_view text, bool html);
    // Convex hull in place (pivot last); false for two points or fewer.
    static bool ComputeConvexHull(std::vector<TPoint>& pts);

    TRect Bounds;
    double FontZoom = 100.0;
    bool Metafiling = false;

protected:
    const TChartCanvasLibrary* library_;
    TCanvas* canvas_ = nullptr;
    IChartFont* selectedFont_ = nullptr;
    std::unique_ptr<ICanvasGradient> gradient_;
    int pendingTransparency_ = 0;
};

// ---- TCanvas3D: operations with a depth ----------------------------------------------
class TCanvas3D : public TPlotCanvas {
public:
    using TPlotCanvas::TPlotCanvas;

    virtual void BeginEntity(std::string_view name, const void* object) {}
    virtual void EndEntity() {}
    // True for canvases that record named entities.
    bool SupportsEntities = false;

    virtual TColor GetPixelXYZ(int x, int y, int z) = 0;
    virtual bool ZoomsFonts() const { return false; }
    virtual void SetPixelXYZ(int x, int y, int z, TColor c) = 0;
    virtual std::string GetDescription() const { return {}; }
    virtual void UnprojectXY(int& x, int& y, int z) = 0;
    virtual TPoint ProjectToScreen(int x, int y, int z) = 0;
    virtual TRect InitProjection(TCanvas* dest, TView3DOptions* options, TColor backColor, bool is3D,
                                 const TRect& r) = 0;
    void CopySettingsFrom(const TCanvas3D& other);
    virtual void CalcProjectionCenter(int maxDepth, const TRect& chartBounds, const TRect& chartRect) = 0;
    virtual void ShowBuffer(TCanvas* dest, TCanvas* panelCanvas, const TRect& r) = 0;
    virtual bool RedrawFromBuffer() = 0;
    virtual void DrawArrow(bool filled, const TPoint& from, const TPoint& to, int headWidth, int headHeight, int z,
                           double bodyWidthPercent) = 0;
    virtual void ClipToCube(const TRect& r, int z0, int z1) = 0;
    virtual void DrawCone(bool vertical, int l, int t, int r, int b, int z0, int z1, bool darkSides,
                          int topRadiusPercent) = 0;
    virtual void DrawCube(int l, int r, int t, int b, int z0, int z1, bool darkSides) = 0;
    virtual void DrawCubeAlt(int l, int r, int t, int b, int z0, int z1, bool ignored, bool darkSides) = 0;
    virtual void DrawCylinder(bool vertical, int l, int t, int r, int b, int z0, int z1, bool darkSides) = 0;
    // Sides of the prism a cylinder is drawn as; the slant-cube shapes set
    // 4 for one call and restore it.
    int CylinderSideCount = 16;
    // Flat drawing until ResumeProjection (empty here; the GDI canvas acts).
    virtual void SuspendProjection() {}
    virtual void ResumeProjection() {}
    void RoundRectAtDepth(const TRect& r, double z, double roundness);
    void RoundRectAtDepthAlt(const TRect& r, double z, double roundness) { RoundRectAtDepth(r, z, roundness); }
    virtual void EllipseAtDepth(int l, int t, int r, int b, int z) = 0;
    void HorizontalLineAtDepth(int x0, int x1, int y, int z);
    void VerticalLineAtDepth(int x, int y0, int y1, int z);
    void DepthLine(int x, int y, int z0, int z1);
    // Nested SuspendProjection / ResumeProjection.
    void SuspendRotation();
    void ResumeRotation();
    void LineAtDepth(int x0, int y0, int x1, int y1, int z);
    void MoveToXYZ(int x, int y, int z);
    void LineToXYZ(int x, int y, int z);
    // Pie or donut slice with thickness (angles in radians).
    virtual void DrawPie3D(int cx, int cy, int rx, int ry, int z0, int z1, double startRad, double endRad,
                           bool darkSides, bool drawEndCaps, int donutPercent, int bevelPercent, int transparency) = 0;
    virtual void PlaneBetweenDepths(const TPoint& p, const TPoint& q, int z0, int z1) = 0;
    virtual void PlaneAtDepth(const TPoint& p0, const TPoint& p1, const TPoint& p2, const TPoint& p3, int z) = 0;
    virtual void PlaneXYZFloat(const TPoint& p0, const TPoint& p1, const TPoint& p2, const TPoint& p3, int z0,
                               int z1) = 0;
    virtual void PolygonXYZ(std::span<const TPoint3D> pts) = 0;
    void PolygonAtDepth(std::span<const TPoint> pts, int z);
    void PolylineAtDepth(std::span<const TPoint> pts, int z);
    virtual void DrawPyramid(bool vertical, int l, int t, int r, int b, int z0, int z1, bool darkSides) = 0;
    virtual void DrawPyramidFrustum(const TRect& r, int z0, int z1, int topHalfWidth, int topHalfDepth) = 0;
    virtual void RectangleAtDepth(const TRect& r, int z) = 0;
    virtual void HorizontalPlane(int x0, int y, int x1, int z0, int z1) = 0;
    virtual void SidePlane(int x, int y0, int y1, int z0, int z1) = 0;
    virtual void DrawRotatedTextAtDepth(int x, int y, int z, std::string_view text, double angle) = 0;
    virtual void CircleAtDepth(int x, int y, int z, double radius) = 0;
    // A graphic mapped cell by cell onto a plane at a fixed coordinate.
    void DrawBitmapOnPlane(const TRect& r, const TGraphic* graphic, TCanvasPlane plane, int position);
    virtual void TextOutAtDepth(int x, int y, int z, std::string_view text) = 0;
    virtual void TextOutAtDepthFormatted(int x, int y, int z, std::string_view text, bool html) = 0;
    virtual void TriangleXYZ(const TPoint3D& p0, const TPoint3D& p1, const TPoint3D& p2, TColor color) = 0;
    virtual void TriangleAtDepth(const TPoint& p0, const TPoint& p1, const TPoint& p2, int z) = 0;
    // Source of triangle i (1-based): three points and a colour.
    using TTriangleSource = std::function<void(int index, TPoint3D& p0, TPoint3D& p1, TPoint3D& p2, TColor& c)>;
    virtual void DrawTriangles(int count, int transparency, const TTriangleSource& source) = 0;
    virtual void DrawStoredPlane() = 0;

    // ---- non-virtual helpers ----
    TPoint ProjectPoint(const TPoint& p, int z) { return ProjectToScreen(p.X, p.Y, z); }
    TRect ProjectRect(const TRect& r, int z);
    TFourPoints ProjectRectCorners(const TRect& r, int z);
    TRect ProjectRectBounds(const TRect& r, int z);
    std::vector<TPoint> ProjectPoints(std::span<const TPoint> pts, int z);
    // The screen box of a text that TextOutAtDepth (angle 0) or
    // DrawRotatedTextAtDepth draws at (x, y, z) with the selected font and
    // the given alignment: its box at the projected anchor, turned about it
    // by angle degrees counter-clockwise, in the size texts at a depth take.
    TRect TextBoxAtDepth(int x, int y, int z, std::string_view text, double angle, unsigned align);
    // The scale of texts drawn at a depth against the selected font.
    virtual double DepthTextScale() { return 1.0; }
    void DrawCubeOfRect(const TRect& r, int z0, int z1, bool darkSides) {
        DrawCube(r.Left, r.Right, r.Top, r.Bottom, z0, z1, darkSides);
    }
    void LineAtDepthOfPoints(const TPoint& p, const TPoint& q, int z) { LineAtDepth(p.X, p.Y, q.X, q.Y, z); }
    void MoveToXYZPoint(const TPoint3D& p) { MoveToXYZ(p.X, p.Y, p.Z); }
    void LineToXYZPoint(const TPoint3D& p) { LineToXYZ(p.X, p.Y, p.Z); }
    void PlaneAtDepthOfPoints(const TFourPoints& p, int z) { PlaneAtDepth(p.P[0], p.P[1], p.P[2], p.P[3], z); }
    void ArrowHalfBody(bool filled, const TPoint& from, const TPoint& to, int headWidth, int headHeight, int z) {
        DrawArrow(filled, from, to, headWidth, headHeight, z, 50.0);
    }
    void RectangleAtDepthLTRB(int l, int t, int r, int b, int z) { RectangleAtDepth(TRect{l, t, r, b}, z); }

    TView3DOptions* View3DOptions() const { return view3DOptions_; }
    bool IsOrthogonal() const { return orthogonal_; }
    int XCenter = 0;
    int YCenter = 0;
    int ZCenter = 0;

protected:
    TView3DOptions* view3DOptions_ = nullptr;
    bool orthogonal_ = false;
    int rotationSuspended_ = 0;
};

// ---- guards: state restored whatever happens inside ----------------------------------
// Removes the clip installed by its ClipTo... call on scope exit.
class TClipGuard {
public:
    explicit TClipGuard(TPlotCanvas& c) : c_(c) {}
    ~TClipGuard() { c_.RemoveClip(); }
    TClipGuard(const TClipGuard&) = delete;
    TClipGuard& operator=(const TClipGuard&) = delete;

private:
    TPlotCanvas& c_;
};

// Flat drawing for the scope.
class TRotationSuspender {
public:
    explicit TRotationSuspender(TCanvas3D& c) : c_(c) { c_.SuspendRotation(); }
    ~TRotationSuspender() { c_.ResumeRotation(); }
    TRotationSuspender(const TRotationSuspender&) = delete;
    TRotationSuspender& operator=(const TRotationSuspender&) = delete;

private:
    TCanvas3D& c_;
};

// A blend begun now and always ended (also when drawing throws).
class TBlendGuard {
public:
    TBlendGuard(TPlotCanvas& c, const TRect& r, int transparency);
    ~TBlendGuard();
    TBlendGuard(const TBlendGuard&) = delete;
    TBlendGuard& operator=(const TBlendGuard&) = delete;
    IPlotBlend* Blend() const { return blend_.get(); }

private:
    TPlotCanvas& c_;
    std::unique_ptr<IPlotBlend> blend_;
};

// A canvas group (entity) opened now and always closed; open false makes
// it a no-op, for callers that open groups only on canvases that keep them.
class TEntityScope {
public:
    TEntityScope(TCanvas3D& c, std::string_view name, const void* object = nullptr, bool open = true)
        : c_(c), open_(open) {
        if (open_) c_.BeginEntity(name, object);
    }
    ~TEntityScope() {
        if (open_) c_.EndEntity();
    }
    TEntityScope(const TEntityScope&) = delete;
    TEntityScope& operator=(const TEntityScope&) = delete;

private:
    TCanvas3D& c_;
    bool open_;
};

// ---- pens, brushes and the 3D view options -------------------------------------------

class TPicture;

enum TPenEndStyle : uint8_t { esRound, esSquare, esFlat };
QMX_ENUM_NAMES(TPenEndStyle, "esRound", "esSquare", "esFlat")

using TChangeHandler = std::function<void(TObject& sender)>;

class TChartPen : public TPen {
    QMX_DECLARE_CLASS(TChartPen)
public:
    explicit TChartPen(TChangeHandler onChange = {});
    void Assign(const TPersistent& source) override;

    TPenEndStyle GetEndStyle() const { return endStyle_; }
    void SetEndStyle(TPenEndStyle v);
    bool GetSmallDots() const { return smallDots_; }
    void SetSmallDots(bool v);
    int GetSmallSpace() const { return smallSpace_; }
    void SetSmallSpace(int v);
    bool GetVisible() const { return visible_; }
    void SetVisible(bool v);
    void Hide() { SetVisible(false); }
    void Show() { SetVisible(true); }

    bool DefaultVisible() const { return defaultVisible_; }
    TPenEndStyle DefaultEndStyle() const { return defaultEndStyle_; }

protected:
    bool defaultVisible_ = true;
    TPenEndStyle defaultEndStyle_ = esRound;
    bool visible_ = true;

private:
    TPenEndStyle endStyle_ = esRound;
    bool smallDots_ = false;
    int smallSpace_ = 0;
};

// Outline pens that are off unless the user turns them on.
class TChartHiddenPen : public TChartPen {
    QMX_DECLARE_CLASS(TChartHiddenPen)
public:
    explicit TChartHiddenPen(TChangeHandler onChange = {});
};

// Axis grids.
class TDottedGrayPen : public TChartPen {
    QMX_DECLARE_CLASS(TDottedGrayPen)
public:
    explicit TDottedGrayPen(TChangeHandler onChange = {});
};

// Ticks.
class TDarkGrayPen : public TChartPen {
    QMX_DECLARE_CLASS(TDarkGrayPen)
public:
    explicit TDarkGrayPen(TChangeHandler onChange = {});
};

class TWhitePen : public TChartPen {
    QMX_DECLARE_CLASS(TWhitePen)
public:
    explicit TWhitePen(TChangeHandler onChange = {});
};

// Brush with a pattern background colour, an optional image and an optional
// gradient (both created on first read).
class TChartBrush : public TBrush {
    QMX_DECLARE_CLASS(TChartBrush)
public:
    explicit TChartBrush(TChangeHandler onChange = {});
    ~TChartBrush() override;
    void Assign(const TPersistent& source) override;

    TColor GetBackColor() const { return backColor_; }
    void SetBackColor(TColor v);

    // Created on first use; its change notification is the brush's handler.
    TPicture& GetImage();
    TPicture* ImageIfAny() const { return image_.get(); }
    // Copies the picture (nullptr releases the image); always notifies.
    void SetImage(const TPicture* picture);
    bool HasImageGraphic() const;

    // The gradient as a persistent of the effects layer (created by the
    // factory installed with SetGradientFactory; nullptr without one).
    ICanvasGradient* GetGradient();
    ICanvasGradient* GradientIfAny() const { return gradient_.get(); }
    void SetGradient(const ICanvasGradient* gradient);

    // How brushes make their gradient (the effects layer installs it).
    using TGradientFactory = std::function<std::unique_ptr<ICanvasGradient>(TChangeHandler)>;
    void SetGradientFactory(TGradientFactory f) { gradientFactory_ = std::move(f); }

private:
    void NotifyChange();
    TColor backColor_;
    std::unique_ptr<TPicture> image_;
    std::unique_ptr<ICanvasGradient> gradient_;
    TGradientFactory gradientFactory_;
    TChangeHandler handler_;
};

class TView3DOptions : public TPersistent {
    QMX_DECLARE_CLASS(TView3DOptions)
public:
    // repaint: what the owner panel does after a change (may be empty).
    explicit TView3DOptions(std::function<void()> repaint = {});
    void Assign(const TPersistent& source) override;

    // Floating point inside; the published properties are rounded integers.
    double Elevation() const { return elevation_; }
    double HorizOffset() const { return horizOffset_; }
    double Rotation() const { return rotation_; }
    double VertOffset() const { return vertOffset_; }
    double Zoom() const { return zoom_; }
    void SetElevationF(double v);
    void SetHorizOffsetF(double v);
    void SetRotationF(double v);
    void SetVertOffsetF(double v);
    void SetZoomF(double v);

    int GetElevation() const { return RoundHalfEven(elevation_); }
    void SetElevation(int v) { SetElevationF(v); }
    int GetHorizOffset() const { return RoundHalfEven(horizOffset_); }
    void SetHorizOffset(int v) { SetHorizOffsetF(v); }
    int GetRotation() const { return RoundHalfEven(rotation_); }
    void SetRotation(int v) { SetRotationF(v); }
    int GetVertOffset() const { return RoundHalfEven(vertOffset_); }
    void SetVertOffset(int v) { SetVertOffsetF(v); }
    int GetZoom() const { return RoundHalfEven(zoom_); }
    void SetZoom(int v) { SetZoomF(v); }

    int GetFontZoom() const { return fontZoom_; }
    void SetFontZoom(int v);
    bool GetOrthogonal() const { return orthogonal_; }
    void SetOrthogonal(bool v);
    int GetOrthoAngle() const { return orthoAngle_; }
    void SetOrthoAngle(int v);
    int GetPerspective() const { return perspective_; }
    void SetPerspective(int v);  // capped at 100
    int GetTilt() const { return tilt_; }
    void SetTilt(int v);
    bool GetZoomText() const { return zoomText_; }
    void SetZoomText(bool v);

    // Depth slope of the orthogonal view (1 in the rotated view).
    double CalcOrthoRatio() const;

    std::function<void(bool horizontal)> OnOffsetChanged;
    std::function<void(int newZoom)> OnZoomChanging;
    std::function<void()> Repaint;

private:
    void Changed() {
        if (Repaint) Repaint();
    }
    double elevation_ = 345.0;
    int fontZoom_ = 100;
    double horizOffset_ = 0;
    bool orthogonal_ = true;
    int orthoAngle_ = 45;
    int perspective_ = 15;
    double rotation_ = 345.0;
    int tilt_ = 0;
    double vertOffset_ = 0;
    double zoom_ = 100.0;
    bool zoomText_ = true;
};

// Device pen of a chart pen: dotted pens, end styles and geometric widths.
TLogPen CreateDottedGdiPen(TColor color, int spacing);

// ---- the concrete canvas ----------------------------------------------------------------

class TBitmap;

class TPlotCanvas3D : public TCanvas3D {
public:
    explicit TPlotCanvas3D(const TChartCanvasLibrary* library = nullptr);
    ~TPlotCanvas3D() override;

    // ---- attributes ----
    TColor GetBackColor() const override;
    int GetBackMode() const override;
    bool PrefersVectorDrawing() const override { return false; }
    bool GetMonochrome() const override { return monochrome_; }
    TColor GetPixel(int x, int y) const override;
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
    void EraseBackground(const TRect& r) override { FillRect(r); }
    void FillGradientRect(const TRect& r, TColor start, TColor end, TGradientDirection dir, int balance, int radialX,
                          int radialY) override;
    void Invalidate() override { dirty_ = true; }
    void Polyline(std::span<const TPoint> pts) override;
    void Polygon(std::span<const TPoint> pts) override;
    void DrawRotatedText(int x, int y, std::string_view text, double angle) override;
    void RemoveClip() override;
    // Number of clips in force (for checks of pairing).
    int ClipDepth() const { return static_cast<int>(clipStack_.size()); }

    // ---- projection ----
    void ProjectXYZ(int& x, int& y, int z) const;
    TPoint ProjectXYZFloat(double x, double y, int z) const;
    TPoint ProjectToScreen(int x, int y, int z) override;
    void UnprojectXY(int& x, int& y, int z) override;
    TRect InitProjection(TCanvas* dest, TView3DOptions* options, TColor backColor, bool is3D, const TRect& r) override;
    void CalcProjectionCenter(int maxDepth, const TRect& chartBounds, const TRect& chartRect) override;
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
    void SetBufferBitmap(std::unique_ptr<TBitmap> bitmap);
    void FreeBufferBitmap();
    void CopyBufferTo(int x, int y, TCanvas& dest);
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
        DrawConeWithSides(vertical, l, t, r, b, z0, z1, darkSides, topRadiusPercent, 16);
    }
    // The cone as a prism of sides faces (at least 3).
    void DrawConeWithSides(bool vertical, int l, int t, int r, int b, int z0, int z1, bool darkSides,
                           int topRadiusPercent, int sides);
    void DrawCube(int l, int r, int t, int b, int z0, int z1, bool darkSides) override;
    void DrawCubeAlt(int l, int r, int t, int b, int z0, int z1, bool, bool darkSides) override {
        DrawCube(l, r, t, b, z0, z1, darkSides);
    }
    void DrawCylinder(bool vertical, int l, int t, int r, int b, int z0, int z1, bool darkSides) override {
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
    void DrawTextCopy(const TTextCopyEffect& e, int sign, int& x, int& y, std::string_view text);
    void TextOutPlain(int x, int y, std::string_view text, bool qualityFont);

    struct ClipSave {
        bool hadClip = false;
        TRegion previous;
    };
    std::vector<ClipSave> clipStack_;

    bool is3D_ = false;
    bool savedIs3D_ = false;
    int suspended_ = 0;
    int screenX_ = 0, screenY_ = 0;
    double zoom_ = 1.0;
    double orthoX_ = 1.0, orthoY_ = 1.0;
    long double sinE_ = 0, cosE_ = 1, sinR_ = 0, cosR_ = 1, sinT_ = 0, cosT_ = 1;
    bool perspective_ = false;
    double perspFactor_ = 0;
    bool tilt_ = false;
    bool zoomTexts_ = true;
    bool monochrome_ = false;
    TColor backColor_ = 0xFFFFFF;
    int backMode_ = kBackModeOpaque;
    bool buffered_ = true;
    bool dirty_ = true;
    std::unique_ptr<TBitmap> bitmap_;
    TFourPoints plane_{};
};

// Arrow outline shared by the canvas and the arrow series: the seven points of an arrow from `from` to `to` (body, head), projected at
// z; empty for a zero-length arrow.
std::vector<TPoint> CalcArrowPolygon(TCanvas3D& canvas, const TPoint& from, const TPoint& to, int headWidth,
                                     int headHeight, int z, double bodyWidthPercent);

}  // namespace qmx
