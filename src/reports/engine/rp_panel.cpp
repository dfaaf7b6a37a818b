/*
 * Keeps a report panel, its page setup and its bands in step, and draws the design surface's
 * ruler, margins, column ticks and band outlines. A size change goes through SetBounds, which
 * passes it to a custom page and then has LayoutBands stack the bands from metrics computed out of
 * the page. Panels whose LayoutPage gives no page skip both steps, so the same class serves for
 * the bands. The drawing functions take plain geometry and colours and set the pen, brush or font
 * they depend on, except the column ticks, which use the canvas's current pen.
 */
#include "platform/rtl/value_scope.h"
#include "reports/engine/rp_panel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/graphics/canvas.h"
#include "reports/engine/rp_page.h"

namespace qmx {

// clang-format off
QMX_BEGIN_CLASS(TRpBasePanel, TPanel)
    .Obj("Frame", &TRpBasePanel::GetFrame, &TRpBasePanel::SetFrame)
QMX_END_CLASS()
// clang-format on

TRpBasePanel::TRpBasePanel(TComponent* owner) : TPanel(owner), frame_(std::make_unique<TRpFrame>(this)) {}

TRpBasePanel::~TRpBasePanel() = default;

void TRpBasePanel::SetFrame(TRpFrame* frame) {
    // The settings are copied into the panel's own frame, so references from Frame() stay valid
    // and the caller keeps its object; null changes nothing.
    if (frame) frame_->Assign(*frame);
}

void TRpBasePanel::SetZoom(int zoom) {
    if (zoom == 0) return;
    zoom_ = zoom;
    // A child that is itself such a panel runs this same method, which carries the zoom down the
    // whole tree.
    for (int i = 0; i < ControlCount(); ++i)
        if (auto* child = dynamic_cast<IRpZoomed*>(Controls(i))) child->SetZoom(zoom);
}

void TRpBasePanel::Loaded() {
    TPanel::Loaded();
    // The page goes first, because the layout below reads the panel width and the margins it
    // leaves.
    if (TRpPage* page = LayoutPage()) page->Loaded();
    LayoutBands();
}

void TRpBasePanel::SetBounds(int left, int top, int width, int height) {
    // Taken before the base call and compared with the size the panel really has afterwards, so a
    // pure move does not touch the page.
    const int oldWidth = GetWidth(), oldHeight = GetHeight();
    TPanel::SetBounds(left, top, width, height);
    TRpPage* page = LayoutPage();
    if (!page) return;
    const bool resized = GetWidth() != oldWidth || GetHeight() != oldHeight;
    if (resized && !page->Updating && page->GetPaperSize() == TRpPaperSize::Custom) {
        // Updating stays set while the page takes the new size: if the page sets the panel's
        // bounds in turn, the nested call skips this block instead of recursing. The unit calls
        // must bracket both setters, which are given pixels.
        const TValueScope updating(page->Updating, true);
        page->SaveUnits();
        page->SetWidth(GetWidth());
        page->SetLength(GetHeight());
        page->RestoreUnits();
    }
    LayoutBands();
}

// Line numbers appear just on a panel that has a page.
void TRpBasePanel::PaintRuler(TRpUnit units) { PaintRuler(units, RpDesignColorsFor(-1), LayoutPage() != nullptr); }

void TRpBasePanel::PaintRuler(TRpUnit units, const TRpDesignColors& colors, bool numbers) {
    TRpRulerArea area;
    area.Width = GetWidth();
    area.Height = GetHeight();
    area.Zoom = zoom_;
    area.PixelsPerInch = UnitDefaults.ScreenPixelsPerInch;
    area.FontSize = RulerFontSize;
    area.Numbers = numbers;
    RpPaintRuler(Canvas(), units, area, colors);
}

namespace {

// One grid line across (vertical: down) the panel, with its number 2 pixels
// right of (below) it when number is not empty.
void RulerLine(TCanvas& c, bool vertical, int at, const TRpRulerArea& area, const std::string& number) {
    if (vertical) {
        c.MoveTo(at, 0);
        c.LineTo(at, area.Height);
        if (!number.empty()) c.TextOut(at + 2, 0, number);
    } else {
        c.MoveTo(0, at);
        c.LineTo(area.Width, at);
        if (!number.empty()) c.TextOut(0, at + 2, number);
    }
}

}  // namespace

void RpPaintRuler(TCanvas& c, TRpUnit units, const TRpRulerArea& area, const TRpDesignColors& colors) {
    if (units != TRpUnit::Inches && units != TRpUnit::MM && units != TRpUnit::Characters) return;
    if (area.Width <= 0 || area.Height <= 0 || area.PixelsPerInch <= 0) return;
    c.Font().SetName(colors.RulerFontName);
    c.Font().SetSize(colors.RulerFontSize);
    c.Font().SetColor(colors.RulerFontColor);
    c.Brush().SetStyle(bsClear);
    c.Pen().SetColor(0xC0C0C0);
    c.Pen().SetWidth(1);

    if (units == TRpUnit::Characters) {
        const int size = area.FontSize > 0 ? area.FontSize : 12;
        // Pixels per ten characters, which is why the labels count 10 * k. At size 12 and 96
        // pixels per inch this gives about 99.2, and the line height below about 18.0.
        const double across = 80.0 / size / 2.54 * area.PixelsPerInch / 2.54;
        const double down = 145.3 / size / 2.54 * area.PixelsPerInch / 25.4;
        c.Pen().SetStyle(psDot);
        for (int k = 1;; ++k) {
            const int x = static_cast<int>(std::lround(k * across));
            // The test for a spacing of zero or less is what ends the loop when the position never
            // reaches the edge.
            if (x >= area.Width || across <= 0) break;
            RulerLine(c, true, x, area, area.Numbers ? std::to_string(10 * k) : std::string());
        }
        for (int k = 1;; ++k) {
            const int y = static_cast<int>(std::lround(k * down));
            if (y >= area.Height || down <= 0) break;
            RulerLine(c, false, y, area, area.Numbers ? std::to_string(k) : std::string());
        }
        return;
    }

    // Inches: quarters, 4 to a major line; MM: half centimetres, 2 to one.
    const bool inches = units == TRpUnit::Inches;
    const int perMajor = inches ? 4 : 2;
    // Pixels between neighbouring lines. At 96 pixels per inch and zoom 100 a quarter inch is 24
    // and a half centimetre about 18.9.
    const double spacing = (inches ? area.PixelsPerInch / 4.0 : area.PixelsPerInch / 25.4 * 5.0) * area.Zoom / 100.0;
    const bool minor = area.Zoom > (inches ? 49 : 59);
    const bool numbers = area.Numbers && (inches || area.Zoom > 59);
    if (spacing <= 0) return;
    for (bool vertical : {true, false}) {
        const int extent = vertical ? area.Width : area.Height;
        for (int i = 1;; ++i) {
            // Each position is rounded from the exact product, so rounding errors do not add up:
            // at 18.898 the fifth line falls on 94, where steps of 19 would put it on 95.
            const int at = static_cast<int>(std::lround(i * spacing));
            if (at >= extent) break;
            const bool major = i % perMajor == 0;
            if (!major && !minor) continue;
            c.Pen().SetStyle(major ? colors.RulerMajorStyle : colors.RulerMinorStyle);
            c.Pen().SetColor(major ? colors.RulerMajorColor : colors.RulerMinorColor);
            RulerLine(c, vertical, at, area, major && numbers ? std::to_string(i / perMajor) : std::string());
        }
    }
}

void TRpBasePanel::SetLayoutWidth(int pixels) { SetBounds(GetLeft(), GetTop(), pixels, GetHeight()); }

namespace {
// Lengths read from a stream may be absurd; the sums stay in range.
int ClampToInt(int64_t v) {
    return static_cast<int>(std::clamp<int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}
}  // namespace

TRpLayoutMetrics RpLayoutMetrics(const TRpPage& page, int panelWidth) {
    TRpLayoutMetrics m;
    const double left = page.PixelValue(TRpPage::kLeftMargin);
    const double right = page.PixelValue(TRpPage::kRightMargin);
    m.Left = RpNearest(left);
    m.Top = RpNearest(page.PixelValue(TRpPage::kTopMargin));
    // The margins are rounded as one sum, so two of 37.4 take 75 pixels, not 37 + 37 = 74. The
    // result is negative when the margins are wider than the panel.
    m.Usable = ClampToInt(int64_t{panelWidth} - RpNearest(left + right));
    // A column count of zero or less counts as one, which also keeps the division below valid.
    const int64_t columns = page.GetColumns() > 0 ? page.GetColumns() : 1;
    const int64_t space = RpNearest(page.PixelValue(TRpPage::kColumnSpace));
    // The division truncates: 720 usable pixels with three columns and a space of 20 give (720 -
    // 40) / 3 = 226.
    m.ColumnWidth = ClampToInt((int64_t{m.Usable} - space * (columns - 1)) / columns);
    return m;
}

void TRpBasePanel::LayoutBands() {
    if (IsLoading() || IsDestroying()) return;
    const TRpPage* page = LayoutPage();
    if (!page) return;
    const TRpLayoutMetrics m = RpLayoutMetrics(*page, GetWidth());
    // Kept in 64 bits so that absurd band heights cannot overflow the sum; it is clamped only when
    // handed to a band. With a top of 38 and heights 40 and 60, the bands start at 38 and 78.
    int64_t y = m.Top;
    for (TRpBasePanel* band : LayoutBandList()) {
        if (!band || band->IsDestroying()) continue;
        {
            const TValueScope positioning(band->Positioning, true);
            band->SetBounds(m.Left, ClampToInt(y), band->GetWidth(), band->GetHeight());
            // The width comes after the bounds and the height is read after both, so a band whose
            // override also changes its height still moves the next band by the right amount.
            band->SetLayoutWidth(band->LayoutFullWidth() ? m.Usable : m.ColumnWidth);
        }
        y += band->GetHeight();
    }
}

// ---- streaming (report component) ----
void TRpBasePanel::GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) {
    // A control with another owner is left out, even though it sits on this panel.
    for (int i = 0; i < ControlCount(); ++i)
        if (TControl* c = Controls(i); c->Owner() == root) proc(c);
}
// ---- end of streaming ----

TRpPageGeometry RpPageGeometry(const TRpPage& page, int panelWidth, int panelHeight) {
    TRpPageGeometry g;
    g.Width = panelWidth;
    g.Height = panelHeight;
    g.LeftMargin = RpNearest(page.PixelValue(TRpPage::kLeftMargin));
    g.TopMargin = RpNearest(page.PixelValue(TRpPage::kTopMargin));
    g.RightMargin = RpNearest(page.PixelValue(TRpPage::kRightMargin));
    g.BottomMargin = RpNearest(page.PixelValue(TRpPage::kBottomMargin));
    g.ColumnSpace = RpNearest(page.PixelValue(TRpPage::kColumnSpace));
    g.Columns = page.GetColumns();
    return g;
}

void RpPaintMargins(TCanvas& c, const TRpPageGeometry& g, const TRpDesignColors& colors) {
    c.Pen().SetWidth(1);
    c.Pen().SetStyle(colors.MarginStyle);
    c.Pen().SetColor(colors.MarginColor);
    c.Brush().SetStyle(bsClear);
    c.Rectangle(g.LeftMargin, g.TopMargin, g.Width - g.RightMargin, g.Height - g.BottomMargin);
}

void RpPaintColumnTicks(TCanvas& c, const TRpPageGeometry& g) {
    if (g.Columns < 2) return;
    const int64_t usable = int64_t{g.Width} - g.LeftMargin - g.RightMargin - int64_t{g.ColumnSpace} * (g.Columns - 1);
    // Rounded to nearest, unlike the truncated width of the layout. A width of 800, margins of 40,
    // a space of 20 and three columns give 680 / 3, so 227.
    const int width = RpNearest(static_cast<double>(usable) / g.Columns);
    for (int k = 1; k < g.Columns; ++k) {
        // With those numbers the first boundary has ticks at 267 and 287, the second at 514 and
        // 534.
        const int ends = ClampToInt(int64_t{g.LeftMargin} + int64_t{k} * width + int64_t{k - 1} * g.ColumnSpace);
        const int starts = ClampToInt(int64_t{g.LeftMargin} + int64_t{k} * (int64_t{width} + g.ColumnSpace));
        for (int x : {ends, starts}) {
            c.MoveTo(x, 0);
            c.LineTo(x, g.TopMargin);
        }
    }
}

void RpPaintBandOutline(TCanvas& c, int width, int height, const std::string& name, const TRpDesignColors& colors) {
    c.Pen().SetWidth(1);
    c.Pen().SetStyle(colors.BandFrameStyle);
    c.Pen().SetColor(colors.BandFrameColor);
    c.Brush().SetStyle(bsClear);
    c.Rectangle(0, 0, width, height);
    c.Font().SetName(colors.RulerFontName);
    c.Font().SetSize(colors.RulerFontSize);
    c.Font().SetColor(colors.RulerFontColor);
    // The text height depends on the font, so the font must be set before this line.
    c.TextOut(2, height - c.TextHeight("W") - 4, name);
}

}  // namespace qmx
