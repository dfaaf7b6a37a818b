// The chart library's panel face: the controls charts are.
//
// - The chart panel, the windowed control every chart is drawn on: it owns
//   the 3D canvas, the view options, the border pen, the panel shadow and
//   emboss and the margins; runs the drawing pass that sizes the plot
//   rectangle; draws itself into metafiles, bitmaps, the clipboard and
//   printer pages; and hands mouse activity to its listeners. Without a
//   parent window the panel rectangle is (0, 0, Width, Height) and the panel
//   draws into a bitmap of its own, so everything but the screen painting
//   works headless.
// - The extended panel (background colour or gradient, back image, mouse
//   zoom and scroll) and the framed text boxes of titles, legends, axis
//   titles, marks and walls.
// - Panel events, their listeners and the base of the series-data exporters;
//   object text to XML and the print resolution of exported bitmaps.
// - The small controls the chart editors build on: the symbol button, the
//   colour button and dialog, the flat combo box and the filtered image.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "charts/canvas/effects.h"
#include "platform/components/strings.h"
#include "platform/controls/buttons.h"
#include "platform/controls/extctrls.h"
#include "platform/controls/stdctrls.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/graphics.h"
#include "platform/rtl/dialogs.h"
#include "platform/rtl/object.h"

namespace qmx {

// ---- events, listeners and exporters ---------------------------------------------------

class IClipboard;
class TCustomPlotPanel;
class TStream;

// An event a panel broadcasts; Sender is the panel.
class TPlotEvent {
public:
    explicit TPlotEvent(TCustomPlotPanel* sender) : Sender(sender) {}
    virtual ~TPlotEvent() = default;
    TCustomPlotPanel* Sender;
};

class IPanelEventListener {
public:
    virtual ~IPanelEventListener() = default;
    virtual void PlotEvent(const TPlotEvent& event) = 0;
};

// Registration order; each listener at most once; the list neither owns nor
// keeps its listeners alive (a listener removes itself before it goes).
class TPlotEventListeners {
public:
    // The listener's index (appended when new).
    int AddListener(IPanelEventListener* listener);
    IPanelEventListener* GetListener(int index) const;  // EListError out of range
    // The index it had, or -1 when it was not listed.
    int RemoveListener(IPanelEventListener* listener);
    int Count() const { return static_cast<int>(items_.size()); }
    int IndexOf(const IPanelEventListener* listener) const;

private:
    std::vector<IPanelEventListener*> items_;
};

// Base of the exporters: how the text reaches the clipboard, a stream or a
// file. Files and streams get UTF-16LE text after the byte-order mark FF FE.
class TPlotExportData : public TPersistent {
    QMX_DECLARE_CLASS(TPlotExportData)
public:
    // The whole export as UTF-8 text (empty here).
    virtual std::string ExportText();
    virtual void CopyToClipboard(IClipboard& clipboard);
    virtual void SaveToStream(TStream& stream);
    // SaveToStream into memory, then the file replaced through a temporary
    // one; on any failure the error passes on and an existing file stays as
    // it was. EFCreateError when it cannot be made.
    virtual void SaveToFile(const std::string& fileName);
};

// ---- the chart panel --------------------------------------------------------------------

class TBitmap;
class TMetafile;
class TGraphic;
class TPicture;
class TPrinter;

enum TPlotUnits : uint8_t { muPercent, muPixels };
QMX_ENUM_NAMES(TPlotUnits, "muPercent", "muPixels")

// The two corners of a mouse drag in client coordinates.
class TZoomPanning : public TPersistent {
    QMX_DECLARE_CLASS(TZoomPanning)
public:
    // Both corners at (x, y), dragging.
    void Start(int x, int y);
    // AnchorX <= DragX and AnchorY <= DragY afterwards.
    void OrderCorners();
    bool Dragging = false;
    int AnchorX = 0, AnchorY = 0, DragX = 0, DragY = 0;
};

// View3D was switched.
class TPlotView3DEvent : public TPlotEvent {
public:
    using TPlotEvent::TPlotEvent;
};

// A panel that never takes its component name as its caption.
class TCustomPanelNoCaption : public TCustomPanel {
    QMX_DECLARE_CLASS(TCustomPanelNoCaption)
public:
    explicit TCustomPanelNoCaption(TComponent* owner);
};

class TCustomPlotPanel;
using TPlotPrintEvent = TEvent<void(TCustomPlotPanel& sender, TCanvas& canvas, const TRect& r)>;

class TCustomPlotPanel : public TCustomPanelNoCaption {
    QMX_DECLARE_CLASS(TCustomPlotPanel)
public:
    // library: the application's chart services and panel options (may be
    // nullptr: the defaults, no printer, no clipboard).
    explicit TCustomPlotPanel(TComponent* owner, const TChartCanvasLibrary* library = nullptr);
    ~TCustomPlotPanel() override;

    const TChartCanvasLibrary* Library() const { return library_; }
    // The panel options in force (the defaults without a library).
    const TChartCanvasLibrary& Options() const;

    // ---- fields ----
    bool SeriesDepthOrder = true;
    bool RepaintEnabled = true;
    bool StopMouse = false;
    TRect PassBounds;
    TRect PlotRect;
    int PlotWidth = 0, PlotHeight = 0, PlotXCenter = 0, PlotYCenter = 0;
    TPlotUnits MarginUnits = muPercent;
    TPlotPrintEvent OnBeforePrint;
    TCursor SavedCursor = crDefault;
    bool PrintingActive = false;
    TRect PrintMargins{15, 15, 15, 15};
    bool PrintProportional = true;
    int PrintResolution = 0;
    int DepthPixels = 0;
    bool FixedPlotRect = false;
    TPlotEventListeners ListenerList;

    TChartHiddenPen& Border() const { return *border_; }
    void SetBorder(const TChartHiddenPen* v);
    int GetBorderRound() const { return borderRound_; }
    void SetBorderRound(int v);
    bool GetBufferedDisplay() const;
    void SetBufferedDisplay(bool v);
    TPlotEmboss& Emboss() const { return *emboss_; }
    void SetEmboss(const TPlotEmboss* v);
    int GetMargin(int index) const { return margins_[index]; }
    void SetMargin(int index, int v) { ChangeIntegerField(margins_[index], v); }
    TPlotUnits GetMarginUnits() const { return MarginUnits; }
    void SetMarginUnits(TPlotUnits v);
    bool GetMonochrome() const;
    void SetMonochrome(bool v);
    TPlotShadow& Shadow() const { return *shadow_; }
    void SetShadow(const TPlotShadow* v);
    bool GetView3D() const { return view3D_; }
    void SetView3D(bool v);
    TView3DOptions& View3DOptions() const { return *view3DOptions_; }
    void SetView3DOptions(const TView3DOptions* v);
    TZoomPanning& PanDrag() const { return *panning_; }
    // The chart's canvas, drawing on the window image; the image is made on
    // first use (a chart that is never drawn holds none).
    TCanvas3D& Canvas3D() const;
    // Whether the panel draws through a true 3D canvas; asks the canvas
    // without making the window image that drawing would need.
    bool HasTrue3DCanvas() const { return canvas_->IsTrue3DCanvas(); }

    // ---- property changes: store a differing value and repaint ----
    void ChangeStringField(std::string& var, const std::string& v);
    void ChangeDoubleField(double& var, double v);
    void ChangeColorField(TColor& var, TColor v);
    void ChangeBooleanField(bool& var, bool v);
    void ChangeIntegerField(int& var, int v);

    // ---- drawing ----
    virtual TColor GetPanelColor() const { return GetColor(); }
    virtual void InternalDraw(const TRect& r) {}
    virtual void ChildChanged(TObject& sender) { Invalidate(); }
    // The drawing pass into dest over r.
    virtual void Draw(TCanvas* dest, const TRect& r);
    virtual TRect GetPanelRect() const;
    virtual void DrawFrameAndBevels(TRect r);
    void DrawClient();
    void Invalidate() override;
    void ReplaceCanvas(std::unique_ptr<TCanvas3D> canvas);
    void Assign(const TPersistent& source) override;
    // The mouse position in client coordinates (the last one a mouse event
    // brought).
    TPoint GetMouseClientPos() const;
    TRect GetPrintMargins() const { return PrintMargins; }
    void SetBrushCanvas(TColor fill, const TChartBrush& brush, TColor background);
    bool CanDrawSmoothEffects() const;
    void Paint() override;

    // ---- output ----
    // A new metafile of the panel drawn over r (at least 1 x 1).
    std::unique_ptr<TMetafile> MakeMetafile(bool enhanced, const TRect& r);
    std::unique_ptr<TBitmap> MakeBitmap(TColor fill, const TRect& r, int dpi = 0, TPixelFormat pf = pfDevice);
    void PutRectMetafileOnClipboard(bool enhanced, const TRect& r);
    void PutMetafileOnClipboard(bool enhanced) { PutRectMetafileOnClipboard(enhanced, GetPanelRect()); }
    TRect CalcPrinterRect();
    TRect ProportionalPrintMargins() const;
    // The same on a given printer object (a print preview keeps its own, so
    // that its choices never reach the application's printer); nullptr or a
    // printer without a printer: the screen's proportions, an empty rectangle.
    TRect CalcPrinterRectFor(TPrinter& printer);
    TRect ProportionalPrintMarginsFor(const TPrinter* printer) const;
    struct TPrintScale {
        int PrintWidth = 0, PrintHeight = 0;  // of the print rectangle before scaling
        int LogicalWidth = 0, LogicalHeight = 0;
    };
    TPrintScale ScalePrintRect(TRect& p, const TRect& q) const;
    void PrintIntoCanvasRect(TCanvas& canvas, TRect p);
    void PrintIntoPrinterRect(const TRect& p);

    // ---- listeners and mouse ----
    void BroadcastEvent(TPlotEvent& event);
    template <class E>
    void BroadcastEventClass() {
        E e(this);
        BroadcastEvent(e);
    }
    void RemoveListener(IPanelEventListener* listener) { ListenerList.RemoveListener(listener); }
    void DoMouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void DoMouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void DoMouseMove(TShiftState shift, int x, int y) override;
    void DblClick() override;
    // The mouse left the panel.
    void MouseLeave() override;
    // Mouse event objects made so far (none are made without listeners).
    int MouseEventsMade() const { return mouseEventsMade_; }

    void DefineProperties(TFiler& filer) override;
    void ReadState(TReader& reader) override;

    // The rounded window region after a size change or loading.
    void ApplyRoundRegion();

protected:
    // A graphic or picture takes a bitmap of the panel.
    void AssignTo(TPersistent& dest) const override;
    void Loaded() override;
    void BoundsChanged() override;
    // Draws into another canvas with the buffer and repainting off; the
    // state comes back also when drawing fails.
    void DrawToCanvas(TCanvas& dest, const TRect& r, bool metafiling);
    void CalcPlotRect();
    void UpdateChartRectMetrics();
    // Frame width of the control's border and bevels and the Border pen.
    int FrameWidth() const;

    const TChartCanvasLibrary* library_;
    bool view3D_ = true;

private:
    void ReadBorderStyle(TReader& reader);
    void BroadcastMouse(uint8_t kind, TMouseButton button, TShiftState shift, int x, int y);

    std::unique_ptr<TChartHiddenPen> border_;
    int borderRound_ = 0;
    std::unique_ptr<TPlotEmboss> emboss_;
    int margins_[4] = {3, 4, 3, 4};
    std::unique_ptr<TPlotShadow> shadow_;
    std::unique_ptr<TView3DOptions> view3DOptions_;
    std::unique_ptr<TZoomPanning> panning_;
    std::unique_ptr<TCanvas3D> canvas_;
    bool regionBusy_ = false;
    int mouseEventsMade_ = 0;
    TPoint lastMouse_;
};

// The device's physical width over its height (0 when the height is 0).
double DeviceAspectRatio(const TCanvas& canvas);

// ---- the extended panel -------------------------------------------------------------------

enum TPlotZoomDirection : uint8_t { tzdHorizontal, tzdVertical, tzdBoth };
QMX_ENUM_NAMES(TPlotZoomDirection, "tzdHorizontal", "tzdVertical", "tzdBoth")
enum TPanningMode : uint8_t { pmNone, pmHorizontal, pmVertical, pmBoth };
QMX_ENUM_NAMES(TPanningMode, "pmNone", "pmHorizontal", "pmVertical", "pmBoth")
enum TPlotBackImageMode : uint8_t { pbmStretch, pbmTile, pbmCenter, pbmCustom };
QMX_ENUM_NAMES(TPlotBackImageMode, "pbmStretch", "pbmTile", "pbmCenter", "pbmCustom")

// Outline of the rubber band; white unless set.
class TPlotZoomPen : public TChartPen {
    QMX_DECLARE_CLASS(TPlotZoomPen)
public:
    explicit TPlotZoomPen(TChangeHandler onChange = {});
    TColor DefaultColor = 0xFFFFFF;
};

// Fill of the rubber band; white and clear unless set.
class TPlotZoomBrush : public TChartBrush {
    QMX_DECLARE_CLASS(TPlotZoomBrush)
public:
    explicit TPlotZoomBrush(TChangeHandler onChange = {});
};

// Axis ranges the chart stores per zoom step.
struct TZoomSnapshot {
    double Minimum = 0, Maximum = 0;
};
class TListOfZoomSnapshots {
public:
    void Add(std::vector<TZoomSnapshot> s) { items_.push_back(std::move(s)); }
    const std::vector<TZoomSnapshot>& GetSnapshot(int i) const { return items_.at(static_cast<size_t>(i)); }
    int Count() const { return static_cast<int>(items_.size()); }
    void Clear() { items_.clear(); }

private:
    std::vector<std::vector<TZoomSnapshot>> items_;
};

class TPlotZoom : public TZoomPanning {
    QMX_DECLARE_CLASS(TPlotZoom)
public:
    TPlotZoom();
    ~TPlotZoom() override;
    // Copies Allow, Animated, AnimatedSteps, Brush, Direction, KeyShift,
    // MouseButton and Pen; MinimumPixels, UpLeftZooms and History stay.
    void Assign(const TPersistent& source) override;

    bool Allow = true;
    bool Animated = false;
    int AnimatedSteps = 8;
    TPlotZoomDirection Direction = tzdBoth;
    TShiftState KeyShift;
    int MinimumPixels = 16;
    TMouseButton MouseButton = mbLeft;
    bool UpLeftZooms = false;

    // Created on first use; nullptr frees.
    TPlotZoomBrush* GetBrush() const;
    void SetBrush(const TPlotZoomBrush* v);
    bool HasBrush() const { return brush_ != nullptr; }
    TPlotZoomPen* GetPen() const;
    void SetPen(const TPlotZoomPen* v);
    bool HasPen() const { return pen_ != nullptr; }
    bool GetHistory() const { return history_; }
    // Off clears the snapshots and the count.
    void SetHistory(bool v);
    TListOfZoomSnapshots& Snapshots();
    bool HasSnapshots() const { return snapshots_ != nullptr; }
    int HistoryCount = 0;

private:
    mutable std::unique_ptr<TPlotZoomBrush> brush_;
    mutable std::unique_ptr<TPlotZoomPen> pen_;
    bool history_ = false;
    std::unique_ptr<TListOfZoomSnapshots> snapshots_;
};

// A picture with a placement mode.
class TBackImage : public TPlotPicture {
    QMX_DECLARE_CLASS(TBackImage)
public:
    TBackImage() = default;
    void Assign(const TPersistent& source) override;
    bool GetInside() const { return inside_; }
    void SetInside(bool v);
    int GetLeft() const { return left_; }
    void SetLeft(int v);
    TPlotBackImageMode GetMode() const { return mode_; }
    void SetMode(TPlotBackImageMode v);
    int GetTop() const { return top_; }
    void SetTop(int v);
    bool HasGraphic() const { return GetGraphic() && !GetGraphic()->Empty(); }

private:
    bool inside_ = false;
    int left_ = 0;
    TPlotBackImageMode mode_ = pbmStretch;
    int top_ = 0;
};

class TCustomPlotPanelExtended : public TCustomPlotPanel {
    QMX_DECLARE_CLASS(TCustomPlotPanelExtended)
public:
    explicit TCustomPlotPanelExtended(TComponent* owner, const TChartCanvasLibrary* library = nullptr);
    ~TCustomPlotPanelExtended() override;
    void Assign(const TPersistent& source) override;

    TPanningMode AllowPanning = pmBoth;
    TMouseButton ScrollMouseButton = mbRight;
    bool ZoomApplied = false;
    TNotifyEvent OnAfterDraw;
    TNotifyEvent OnScroll;
    TNotifyEvent OnUndoZoom;
    TNotifyEvent OnZoom;

    TPlotZoom& Zoom() const { return *zoom_; }
    void SetZoom(const TPlotZoom* v);
    // Created on first use; nullptr frees.
    TPlotGradient* GetGradient() const;
    void SetGradient(const TPlotGradient* v);
    bool HasGradient() const { return gradient_ != nullptr; }
    TBackImage* GetBackImage() const;
    void SetBackImage(const TBackImage* v);
    bool HasBackImageObject() const { return backImage_ != nullptr; }
    bool GetBackImageInside() const;
    void SetBackImageInside(bool v);
    TPlotBackImageMode GetBackImageMode() const;
    void SetBackImageMode(TPlotBackImageMode v);
    bool GetBackImageTransp() const;
    void SetBackImageTransp(bool v);

    // A back image exists and holds a graphic.
    bool HasBackImage() const;
    void DrawBackImageIn(const TRect& r, int z);
    virtual void FillPanelBackground(const TRect& r);
    virtual void DrawPanel(TRect r);
    virtual void CancelZoom();
    void DrawZoomRectangle();
    // The fill of DrawPanel: nothing while printing without
    // PanelFillWhilePrinting, nor for clNone.
    void FillRectangle(const TRect& r, TColor color, int corner);

    void DefineProperties(TFiler& filer) override;

private:
    void ReadPrintMargins(TReader& reader);
    void WritePrintMargins(TWriter& writer) const;
    std::unique_ptr<TPlotZoom> zoom_;
    mutable std::unique_ptr<TPlotGradient> gradient_;
    mutable std::unique_ptr<TBackImage> backImage_;
};

// Places picture b in r by its mode, at depth z (0: flat).
void DrawBackImageInRect(TBackImage& b, TCustomPlotPanel& panel, TRect r, int z);

// ---- text boxes ---------------------------------------------------------------------------

enum TChartObjectShapeStyle : uint8_t { fosRectangle, fosRoundRectangle, fosEllipse };
QMX_ENUM_NAMES(TChartObjectShapeStyle, "fosRectangle", "fosRoundRectangle", "fosEllipse")
enum TTextFormat : uint8_t { ttfNormal, ttfHtml };
QMX_ENUM_NAMES(TTextFormat, "ttfNormal", "ttfHtml")

// A brush, a pen and a Visible flag belonging to a panel (or none).
class TPlotCustomShapeBrushPen : public TPersistent {
    QMX_DECLARE_CLASS(TPlotCustomShapeBrushPen)
public:
    TPlotCustomShapeBrushPen();
    ~TPlotCustomShapeBrushPen() override;
    void Assign(const TPersistent& source) override;

    virtual void SetParent(TCustomPlotPanel* panel) { parent_ = panel; }
    TCustomPlotPanel* GetParent() const { return parent_; }
    TChartBrush& Brush() const { return *brush_; }
    void SetBrush(const TChartBrush* v);
    TChartPen& Pen() const { return *pen_; }
    void SetPen(const TChartPen* v);
    bool GetVisible() const { return visible_; }
    void SetVisible(bool v);
    void Hide() { SetVisible(false); }
    // Repaints the parent when there is one.
    void Changed();

protected:
    TCustomPlotPanel* parent_ = nullptr;
    bool visible_ = true;

private:
    std::unique_ptr<TChartBrush> brush_;
    std::unique_ptr<TChartPen> pen_;
};

// A colour property of an older stream: a colour name or an integer.
TColor ReadColorProperty(TReader& reader);

class TPlotCustomShape : public TPlotCustomShapeBrushPen {
    QMX_DECLARE_CLASS(TPlotCustomShape)
public:
    explicit TPlotCustomShape(TCustomPlotPanel* panel = nullptr);
    ~TPlotCustomShape() override;
    void Assign(const TPersistent& source) override;

    TPanelBevel GetBevel() const { return bevel_; }
    void SetBevel(TPanelBevel v) { Store(bevel_, v); }
    int GetBevelWidth() const { return bevelWidth_; }
    void SetBevelWidth(int v) { Store(bevelWidth_, v); }
    TColor GetColor() const { return color_; }
    void SetColor(TColor v);
    // nullptr frees the emboss / shadow; a later read finds it absent.
    TPlotEmboss* GetEmboss() const { return emboss_.get(); }
    void SetEmboss(const TPlotEmboss* v);
    TPlotFont& Font() const { return *font_; }
    void SetFont(const TPlotFont* v);
    TPersistent* GetGradient() const;
    void SetGradient(const TPersistent* v);
    // Created on first use.
    TBackImage* GetPicture() const;
    void SetPicture(const TBackImage* v);
    bool HasPicture() const { return picture_ != nullptr; }
    int GetRoundSize() const { return roundSize_; }
    void SetRoundSize(int v) { Store(roundSize_, v); }
    TPlotShadow* GetShadow() const { return shadow_.get(); }
    void SetShadow(const TPlotShadow* v);
    TChartObjectShapeStyle GetShapeStyle() const { return shapeStyle_; }
    void SetShapeStyle(TChartObjectShapeStyle v) { Store(shapeStyle_, v); }
    TTextFormat GetTextFormat() const { return textFormat_; }
    void SetTextFormat(TTextFormat v) { Store(textFormat_, v); }
    TPlotTransparency GetTransparency() const { return transparency_; }
    void SetTransparency(TPlotTransparency v) { Store(transparency_, v); }
    bool GetTransparent() const { return transparent_; }
    void SetTransparent(bool v);
    bool TransparentDefault = false;

    TRect BoxBounds;
    int GetWidth() const { return BoxBounds.Right - BoxBounds.Left + 1; }
    int GetHeight() const { return BoxBounds.Bottom - BoxBounds.Top + 1; }
    void SetHeight(int h) { BoxBounds.Bottom = BoxBounds.Top + h - 1; }

    void Draw() { DrawRect(BoxBounds, 0, 0); }
    // The box in r turned by angle degrees at depth z on the parent's canvas.
    void DrawRect(const TRect& r, double angle, int z);

    void DefineProperties(TFiler& filer) override;

protected:
    virtual void EmbossDefaults(TPlotEmboss& e);
    virtual void ShadowDefaults(TPlotShadow& s);

private:
    template <class T>
    void Store(T& field, T v) {
        if (field != v) {
            field = v;
            Changed();
        }
    }
    void DrawOutline(TCanvas3D& c, const TRect& r, double angle, int z);
    void DrawShadowCopy(TCanvas3D& c, TPlotShadow& s, int sign, const TRect& r, double angle, int z);
    void ReadShadowColor(TReader& reader);

    TPanelBevel bevel_ = bvNone;
    int bevelWidth_ = 2;
    TColor color_ = 0xFFFFFF;
    std::unique_ptr<TPlotEmboss> emboss_;
    std::unique_ptr<TPlotFont> font_;
    int roundSize_ = 16;
    std::unique_ptr<TPlotShadow> shadow_;
    TChartObjectShapeStyle shapeStyle_ = fosRectangle;
    TTextFormat textFormat_ = ttfNormal;
    bool transparent_ = false;
    mutable std::unique_ptr<TBackImage> picture_;
    TPlotTransparency transparency_ = 0;
};

// The plain published box.
class TPlotShape : public TPlotCustomShape {
    QMX_DECLARE_CLASS(TPlotShape)
public:
    using TPlotCustomShape::TPlotCustomShape;
};

// The corners of r turned by angle degrees about its centre: (Left, Top),
// (Right, Top), (Right, Bottom), (Left, Bottom).
TFourPoints RotateRectCorners(const TRect& r, double angle);

// ---- export helpers ---------------------------------------------------------------------------

class TStream;

// "shift_jis" for a Japanese locale name ("ja", "ja_JP.UTF-8"), else "UTF-16".
std::string XmlEncodingName(std::string_view localeName);
// The same for the user's locale (LC_ALL, LC_MESSAGES, LANG).
std::string XmlEncodingName();
// <?xml version="1.0" encoding="name"?>; without the encoding part for "".
std::string XmlHeader(std::string_view encodingName);

// Reads the stream from its position as lines of object text and writes the
// XML form into it from position 0 as UTF-16LE text after the byte-order
// mark; the stream ends where the XML ends. With header, the first line is
// the declaration naming UTF-16. Attribute values are escaped, names of
// elements that would not be XML names are made into names, and elements
// left open by unbalanced input are closed at the end.
void ObjectTextToXml(TStream& stream, bool header);
// The lines of the XML form (UTF-8), as ObjectTextToXml writes them.
std::string ObjectTextToXmlText(std::string_view objectText, bool header);

// round(dpi * 39.370079), halves to even.
uint32_t PixelsPerMetre(int dpi);

// ---- controls of the chart editors ----------------------------------------------------------

class IDialogService;
class TPlotCanvas3D;
struct TChartCanvasLibrary;
struct TPropInfo;

// Edits colour in place with the colour dialog preset with it; true when it
// changed. customColors: the sixteen custom colours the dialog starts with
// and, when confirmed, leaves (nullptr: none kept).
bool EditColorValue(IDialogService& dialogs, TColor& color, TCustomColors* customColors = nullptr);

// A push button that draws a symbol near its right edge after its face.
class TPlotButton : public TBitBtn {
    QMX_DECLARE_CLASS(TPlotButton)
public:
    explicit TPlotButton(TComponent* owner);

    int GetSymbolWidth() const { return symbolWidth_; }
    void SetSymbolWidth(int v);
    bool GetSymbolVisible() const { return symbolVisible_; }
    void SetSymbolVisible(bool v);

    // Binds the button to a published property of an object (no name: no
    // property). Without an object only the object is forgotten.
    void LinkProperty(TObject* object, std::string_view propertyName);
    TObject* LinkedObject() const { return linked_; }
    const TPropInfo* LinkedProperty() const { return linkedProp_; }

    // (Width - w, Height - (Height div 4) * 3, Width - 6, Height - Height div 4),
    // w the symbol width or 19 when it is 0.
    TRect GetSymbolRect() const;

    // The face's content, then the symbol through a chart canvas on it.
    void PaintContentTo(TCanvas& canvas, bool pressed = false) const override;
    virtual void DrawSymbol(TPlotCanvas3D& canvas) const {}

protected:
    void TextChanged() override;
    void EnabledChanged() override { Invalidate(); }

private:
    int symbolWidth_ = 0;
    bool symbolVisible_ = true;
    TObject* linked_ = nullptr;
    const TPropInfo* linkedProp_ = nullptr;
};

// Shows a colour as its symbol; a click edits it with the colour dialog.
// The colour is, in this order: the callback's answer, the linked
// property's value, the button's own colour.
class TButtonColor : public TPlotButton {
    QMX_DECLARE_CLASS(TButtonColor)
public:
    explicit TButtonColor(TComponent* owner);

    TColor GetColor() const;
    void SetColor(TColor c);
    std::function<TColor()> GetColorCallback;
    // Stored with the forms; the dialog service decides how much it shows.
    bool FullOpen = false;
    // Where the colour dialog comes from (none: a click changes nothing).
    void SetDialogs(IDialogService* dialogs) { dialogs_ = dialogs; }
    // The library whose custom colours the dialog keeps (none: not kept).
    TChartCanvasLibrary* Library = nullptr;

    void DrawSymbol(TPlotCanvas3D& canvas) const override;
    void Click() override;

private:
    IDialogService* dialogs_ = nullptr;
    TColor ownColor_ = kColorBlack;
};

// A drop-down list with the chart editors' sizes and a flat look while the
// mouse is away and it has no focus.
class TComboFlat : public TComboBox {
    QMX_DECLARE_CLASS(TComboFlat)
public:
    // With a library and a Japanese system the list takes the default chart
    // font.
    explicit TComboFlat(TComponent* owner, const TChartCanvasLibrary* library = nullptr, int primaryLanguage = 0);

    // Empty / nullptr with no selection.
    std::string GetSelectedText() const;
    TObject* GetSelectedObject() const;
    // The mouse is over the combo (cleared by leaving and by focus changes).
    bool Hot() const { return hot_; }

    void AfterPaint(TCanvas& canvas) override;
    void MouseEnter() override;
    void MouseLeave() override;
    void DoEnter() override;
    void DoExit() override;

private:
    bool hot_ = false;
};

// A picture control that shows its picture through a list of image filters,
// keeping the filtered bitmap until the picture or a filter changes.

class TBitmap;
class TFilterClassList;

class TImageFiltered : public TImage {
    QMX_DECLARE_CLASS(TImageFiltered)
public:
    explicit TImageFiltered(TComponent* owner);
    ~TImageFiltered() override;

    TFilterItems* GetFilters() const { return filters_.get(); }
    // Copies the list and drops the filtered bitmap.
    void SetFilters(TFilterItems* f);
    // The picture after the enabled filters (nullptr without a graphic);
    // rebuilt only after a change of the picture or of a filter.
    TBitmap* FilteredBitmap();
    void Paint() override;
    void DefineProperties(TFiler& filer) override;

    // Filter classes "FilterItems" may name (nullptr: the standard catalogue).
    const TFilterClassList* FilterClasses = nullptr;

private:
    std::unique_ptr<TFilterItems> filters_;
    std::unique_ptr<TBitmap> cache_;
    TEvent<void(TObject&)> previousChange_;
    bool busy_ = false;
};

}  // namespace qmx
