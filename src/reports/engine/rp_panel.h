// The panel the report and its bands are on the design surface: its frame,
// its zoom, and the layout that stacks a report's bands between the page
// margins and gives each its width (a band prints as wide as the layout
// made it). Window thread.
#pragma once

#include <memory>
#include <vector>

#include "platform/controls/extctrls.h"
#include "platform/graphics/printers.h"
#include "reports/engine/rp_units.h"

namespace qmx {

class TCanvas;
class TRpPage;

// What the ruler grid is drawn over: the panel's pixel size, its zoom, the
// screen resolution and the point size the character ruler counts by.
struct TRpRulerArea {
    int Width = 0;
    int Height = 0;
    int Zoom = 100;
    int PixelsPerInch = 96;
    int FontSize = 12;
    // Only the report writes numbers; its bands draw the lines alone.
    bool Numbers = true;
};

// The ruler grid in units: inches a line every quarter inch (whole inches
// major, the rest only above zoom 49), MM every half centimetre (whole
// centimetres major, the rest and the numbers only above zoom 60),
// characters as dotted lines unaffected by zoom; none for pixels and native.
void RpPaintRuler(TCanvas& canvas, TRpUnit units, const TRpRulerArea& area, const TRpDesignColors& colors);

class TRpBasePanel : public TPanel, public IRpZoomed {
    QMX_DECLARE_CLASS(TRpBasePanel)
public:
    explicit TRpBasePanel(TComponent* owner);
    ~TRpBasePanel() override;

    // Drawn around the panel's content; owned.
    TRpFrame& Frame() const { return *frame_; }
    TRpFrame* GetFrame() const { return frame_.get(); }
    void SetFrame(TRpFrame* frame);  // copies

    int GetZoom() const { return zoom_; }
    // 0 is ignored; the zoom goes to every child printable and panel. The
    // report narrows the accepted range and re-lays out.
    void SetZoom(int zoom) override;
    // After a read from a stream: the page re-applies its size (the report
    // panel takes it) and the bands are laid out.
    void Loaded() override;
    // The report: resizing the panel resizes a custom page to the panel's
    // pixels (unless the page is pushing its own size), then lays out.
    void SetBounds(int left, int top, int width, int height) override;
    // The ruler grid of the design surface in units, on the panel's canvas
    // in colors (the engine's design colour set).
    virtual void PaintRuler(TRpUnit units);
    void PaintRuler(TRpUnit units, const TRpDesignColors& colors, bool numbers);
    // Point size the character ruler counts by.
    int RulerFontSize = 12;
    // Screen resolution and starting unit of the holders made for this panel.
    TRpUnitDefaults UnitDefaults;

    // ---- layout (the report) ----
    // Stacks the bands of LayoutBandList() from the top margin down, each at
    // the left margin: full width between the margins for title, page
    // header and footer, summary and overlay bands (and their children),
    // the column width for the others. Nothing while loading or destroying,
    // or without a page.
    void LayoutBands();
    // Set while the layout moves this band: its bounds change does not lay
    // out again.
    bool Positioning = false;

    // What the layout asks of the report and its bands; the report and the
    // bands override them.
    // The report's page setup (nullptr: not a report).
    virtual TRpPage* LayoutPage() const { return nullptr; }
    // The report's bands in print order.
    virtual std::vector<TRpBasePanel*> LayoutBandList() const { return {}; }
    // A band spanning the width between the margins.
    virtual bool LayoutFullWidth() const { return false; }
    // Gives a band its width in screen pixels (a band sets its Size).
    virtual void SetLayoutWidth(int pixels);
    // The page told the report its orientation (the report's printer
    // settings follow it).
    virtual void PageOrientationChanged(TPrinterOrientation) {}
    // The page's ruler switched: the report re-applies its units.
    virtual void PageRulerChanged() { Invalidate(); }

    // ---- streaming (report component) ----
    // The child controls owned by the stream's root are the panel's
    // children in a stream: a report writes its bands and the controls
    // placed on it, a band the controls placed on it.
    void GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) override;
    // ---- end of streaming ----

protected:
    std::unique_ptr<TRpFrame> frame_;
    int zoom_ = 100;
};

// The layout of a report's bands in pixels, computed from the page and
// the panel width (what LayoutBands applies).
struct TRpLayoutMetrics {
    int Left = 0;  // nearest(LeftMargin)
    int Top = 0;  // nearest(TopMargin)
    int Usable = 0;  // panel width - nearest(LeftMargin + RightMargin)
    int ColumnWidth = 0;  // (Usable - nearest(ColumnSpace) * (Columns - 1)) div Columns
};
TRpLayoutMetrics RpLayoutMetrics(const TRpPage& page, int panelWidth);

// The page setup on the report panel, in screen pixels.
struct TRpPageGeometry {
    int Width = 0;
    int Height = 0;
    int LeftMargin = 0;
    int TopMargin = 0;
    int RightMargin = 0;
    int BottomMargin = 0;
    int ColumnSpace = 0;
    int Columns = 1;
};
TRpPageGeometry RpPageGeometry(const TRpPage& page, int panelWidth, int panelHeight);
// The margin rectangle in the set's margin line style and colour.
void RpPaintMargins(TCanvas& canvas, const TRpPageGeometry& g, const TRpDesignColors& colors);
// With two columns or more, two short ticks in the top margin at each
// column boundary: where a column ends and where the next one starts.
void RpPaintColumnTicks(TCanvas& canvas, const TRpPageGeometry& g);
// A band's 1-pixel outline in the set's band-frame style and colour and its
// type name in the ruler font at the bottom left.
void RpPaintBandOutline(TCanvas& canvas, int width, int height, const std::string& name, const TRpDesignColors& colors);

}  // namespace qmx
