// The chart panel: the windowed control every chart is drawn on. It owns the
// 3D drawing canvas, the 3D view options, the border pen, the panel shadow
// and emboss and the margins; runs the drawing pass that sizes the plot
// rectangle; draws itself into metafiles, bitmaps, the clipboard and printer
// pages; and hands mouse activity to its listeners.
//
// Without a parent window the panel rectangle is (0, 0, Width, Height) and
// the panel draws into a bitmap of its own, so everything but the screen
// painting works headless.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "charts/canvas/canvas3d.h"
#include "charts/canvas/chart_pens.h"
#include "charts/canvas/effects/shadows_gradients.h"
#include "charts/canvas/panel/listeners_export.h"
#include "platform/controls/extctrls.h"
#include "platform/graphics/bitmap.h"

namespace qmx {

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

// Mouse activity on the panel. Kind: 0 down, 1 up, 2 move.
class TPlotMouseEvent : public TPlotEvent {
public:
    using TPlotEvent::TPlotEvent;
    uint8_t Kind = 0;
    TMouseButton Button = mbLeft;
    TShiftState Shift;
    int X = 0, Y = 0;
};
// View3D was switched.
class TPlotView3DEvent : public TPlotEvent {
public:
    using TPlotEvent::TPlotEvent;
};
// The mouse left the panel.
class TMouseLeaveEvent : public TPlotEvent {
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

// Bevel of kind k drawn into r (which shrinks by the bevel), with corner
// radius round (0: a 3D frame) and width width.
void DrawPanelBevel(TCanvas3D& canvas, TRect& r, TPanelBevel k, int round, int width);

// The device's physical width over its height (0 when the height is 0).
double DeviceAspectRatio(const TCanvas& canvas);

}  // namespace qmx
