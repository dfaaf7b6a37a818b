// The print preview panel: a sheet of paper in the page's proportions with
// the charts drawn inside their print margins, and dotted margin lines the
// operator drags to change those margins (or drags inside to move the whole
// printed area). It prints the charts too.
//
// The geometry (paper, margins, hit test, drag step, percentages) is plain
// functions below the class, so the rules are checked without a window.
// The margin lines are drawn in not-xor mode: drawn twice they vanish, so a
// drag step erases and redraws them on the window image and never repaints
// the charts. The panel prints and measures on a printer object given to it
// (the preview dialog's own); alone it makes one of its own from the
// application's printer list, never touching the application's printer.
// Window thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "charts/canvas/panel.h"

namespace qmx {

class TBitmap;
class TPrinter;

enum TPlotPreviewPanelOrientation : uint8_t { ppoDefault, ppoPortrait, ppoLandscape };
QMX_ENUM_NAMES(TPlotPreviewPanelOrientation, "ppoDefault", "ppoPortrait", "ppoLandscape")

// The part of the printed area under the mouse, in hit-test order.
enum class TPreviewPart : uint8_t {
    None,
    TopLeft,
    BottomLeft,
    TopRight,
    BottomRight,
    Left,
    Right,
    Bottom,
    Top,
    Move
};

// ---- geometry ---------------------------------------------------------------------------------
// The paper sheet in a client area of w x h for a page of pw x ph: a tenth
// of the client's height (or width) off each side along the direction in
// which the page is the longer, centred along the other.
TRect PreviewPaperRect(int w, int h, int pw, int ph);
// Percent margins (left, top, right, bottom) on the paper, in pixels.
TRect PreviewMarginsRect(const TRect& paper, const TRect& percent);
// Pixel margins back to rounded percent of the paper's width and height.
TRect PreviewMarginPercents(const TRect& paper, const TRect& margins);
// The part at (x, y): corners and edges within 4 pixels of a margin line
// (only with allowResize), then inside (only with allowMove).
TPreviewPart PreviewHitTest(const TRect& margins, int x, int y, bool allowResize, bool allowMove);
TCursor PreviewPartCursor(TPreviewPart part);

// A drag in progress: the part, and for moving the press position and the
// margins rectangle at the press.
struct TPreviewDrag {
    TPreviewPart Part = TPreviewPart::None;
    TPoint Press;
    TRect PressMargins;
};
// The margins rectangle after the mouse moved to (x, y); unchanged when the
// move would cross the opposite line or leave the paper.
TRect PreviewDragStep(const TPreviewDrag& drag, const TRect& paper, const TRect& margins, int x, int y);

// ---- pens and lists ---------------------------------------------------------------------------
// The margin lines' pen: dotted with small dots unless set.
class TPreviewChartPen : public TChartPen {
    QMX_DECLARE_CLASS(TPreviewChartPen)
public:
    explicit TPreviewChartPen(TChangeHandler onChange = {});
};

// The panels a preview shows and prints; the first is its Panel.
class TPlotPanelsList {
public:
    int Count() const { return static_cast<int>(items_.size()); }
    TCustomPlotPanel* Items(int index) const { return items_.at(static_cast<size_t>(index)); }
    int IndexOf(const TCustomPlotPanel* panel) const;
    void Add(TCustomPlotPanel* panel) { items_.push_back(panel); }
    void Remove(const TCustomPlotPanel* panel);
    bool Empty() const { return items_.empty(); }

private:
    std::vector<TCustomPlotPanel*> items_;
};

class TPlotPreviewPanel;
using TOnChangeMarginsEvent =
    TEvent<void(TPlotPreviewPanel& sender, bool disableProportional, const TRect& newMargins)>;
using TOnGetPaperRect = TEvent<void(TPlotPreviewPanel& sender, TRect& paperRect)>;

class TPlotPreviewPanel : public TCustomPlotPanelExtended {
    QMX_DECLARE_CLASS(TPlotPreviewPanel)
public:
    explicit TPlotPreviewPanel(TComponent* owner, const TChartCanvasLibrary* library = nullptr);
    ~TPlotPreviewPanel() override;

    bool AllowResize = true;
    bool AllowMove = true;
    bool DragImage = false;
    std::string Title;
    TOnChangeMarginsEvent OnChangeMargins;
    TOnGetPaperRect OnGetPaperRect;

    bool GetAsBitmap() const { return asBitmap_; }
    void SetAsBitmap(bool v) { ChangeBooleanField(asBitmap_, v); }
    TColor GetPaperColor() const { return paperColor_; }
    void SetPaperColor(TColor v) { ChangeColorField(paperColor_, v); }
    bool GetShowImage() const { return showImage_; }
    void SetShowImage(bool v) { ChangeBooleanField(showImage_, v); }
    bool GetSmoothBitmap() const { return smoothBitmap_; }
    void SetSmoothBitmap(bool v) { ChangeBooleanField(smoothBitmap_, v); }
    TPlotPreviewPanelOrientation GetOrientation() const { return orientation_; }
    void SetOrientation(TPlotPreviewPanelOrientation v);
    TPreviewChartPen& Margins() const { return *margins_; }
    void SetMargins(const TPreviewChartPen* v);
    TPlotShadow& PaperShadow() const { return *paperShadow_; }
    void SetPaperShadow(const TPlotShadow* v);

    TCustomPlotPanel* GetPanel() const { return panels_.Empty() ? nullptr : panels_.Items(0); }
    void SetPanel(TCustomPlotPanel* panel);
    TPlotPanelsList& Panels() { return panels_; }

    // The printer object measured and printed on (not owned; nullptr: one
    // of the panel's own on the application's printer list).
    void SetPrinter(TPrinter* printer) { printer_ = printer; }
    // The printer in use; nullptr when the application has no printer list.
    TPrinter* Printer();
    // The page in printer pixels (the screen's size without a printer).
    TSize PageSize();

    // What the last drawing computed and the drags moved.
    const TRect& PaperRect() const { return paper_; }
    const TRect& MarginsRect() const { return marginsRect_; }
    TPreviewPart DraggedPart() const { return drag_.Part; }
    // A panel's margins rectangle on the current paper (15 % without one).
    TRect PanelMarginsRect(TCustomPlotPanel* panel);

    // Prints the listed panels on one page.
    void Print();

    // The chart as a bitmap at its print size (filled with PaperColor).
    std::unique_ptr<TBitmap> ChartBitmap(TCustomPlotPanel& panel);

    void InternalDraw(const TRect& r) override;
    void DoMouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void DoMouseMove(TShiftState shift, int x, int y) override;
    void DoMouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    void ApplyOrientation(TPrinter& printer);
    // Erases (drawn once more) or draws the margin lines on the window image.
    void ToggleWindowLines();
    TSize ScreenSize() const;

    bool asBitmap_ = false;
    TColor paperColor_ = 0xFFFFFF;
    bool showImage_ = true;
    bool smoothBitmap_ = true;
    TPlotPreviewPanelOrientation orientation_ = ppoDefault;
    std::unique_ptr<TPreviewChartPen> margins_;
    std::unique_ptr<TPlotShadow> paperShadow_;
    TPlotPanelsList panels_;
    TPrinter* printer_ = nullptr;
    std::unique_ptr<TPrinter> ownPrinter_;
    TRect paper_;
    TRect marginsRect_;
    TPreviewDrag drag_;
};

// Draws the four margin lines (the pen in not-xor mode, clear brush) for
// the paper and margins rectangles on a canvas; drawing twice erases them.
void DrawPreviewMarginLines(TCanvas& canvas, const TChartPen& pen, const TRect& paper, const TRect& margins);

}  // namespace qmx
