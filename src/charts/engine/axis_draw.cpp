// How an axis takes room around the chart rectangle and draws itself: the
// line, ticks, grid, minor marks, labels (aligned, rotated, framed, split
// into lines) and title, in 2D and 3D.
#include <algorithm>
#include <cmath>
#include <set>

#include "charts/canvas/canvas.h"
#include "charts/canvas/utilities.h"
#include "charts/engine/axis_items_p.h"
#include "charts/engine/axis_p.h"
#include "charts/engine/chart.h"

namespace qmx {

namespace {

// Pieces between carriage returns; a trailing break adds no line and an
// empty text has none.
std::vector<std::string> SplitLines(const std::string& text) {
    // Empty pieces between two breaks are kept, so "a\r\rb" gives "a", "", "b" and the gap still
    // takes a line's height. In "a\r" the search ends with start equal to the size, which is why
    // no last piece is added.
    std::vector<std::string> lines;
    if (text.empty()) return lines;
    size_t start = 0;
    for (;;) {
        const size_t p = text.find('\r', start);
        if (p == std::string::npos) {
            if (start < text.size()) lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, p - start));
        start = p + 1;
    }
    return lines;
}

// The canvas entity of a scope, closed also when drawing fails.
// T(h, o) of the label alignment table.
unsigned AlignFor(bool horizontal, bool otherSide) {
    // For a vertical axis the text must end at the anchor on the left side and begin at it on the
    // other side, so that it always runs away from the plot. For a horizontal axis the other side
    // adds TA_BOTTOM, which puts the text above the anchor.
    if (!horizontal) return otherSide ? TA_LEFT : TA_RIGHT;
    return otherSide ? TA_CENTER | TA_BOTTOM : TA_CENTER;
}

// Stands in for clDefault when DrawGrid selects the grid pen.
constexpr TColor kGridDefaultColor = 0x808080;

}  // namespace

// ---- sizes and positions ------------------------------------------------------------------------
int TChartAxis::TicksSize() const {
    // Room needed outside the axis line. A pen 1 wide gives 2, and ticks of length 4 make it 6.
    // The minor marks start beside the major ones, so they only raise the result when they are
    // longer than that sum. Inner ticks point into the plot and need no room.
    int n = (axisPen_->GetVisible() ? axisPen_->GetWidth() + 1 : 0) + (ticks_->GetVisible() ? tickLength_ : 0);
    if (minorTicks_->GetVisible()) n = std::max(n, minorTickLength_);
    return n;
}

// Thickness of a band of text, measured across the axis. A nonzero fixedSize wins without any
// measuring; otherwise the font passed in is selected and stays selected on return. A null text
// stands for the axis labels, measured through WidestLabel.
int TChartAxis::TextBandSize(TPlotFont& font, int angle, int fixedSize, const std::string* text) {
    if (fixedSize != 0) return fixedSize;
    TCanvas3D* c = Canvas();
    if (!c) return 0;
    c->SelectFont(font);
    const bool along = horizontal_ ? (angle == 0 || angle == 180) : (angle == 90 || angle == 270);
    // A text along the axis takes one line, however many it has.
    if (along) return c->TextHeight("W");
    return text ? c->TextWidth(*text) : WidestLabel();
}

// Alternating labels occupy two rows, so the band is doubled; LabelRowPos places the second row.
int TChartAxis::LabelBandSize() {
    const int n = TextBandSize(LabelsFont(), labelsAngle_, labelsSize_, nullptr);
    return labelsAlternate_ ? 2 * n : n;
}

int TChartAxis::BasePosition(const TRect& r) const {
    if (horizontal_) return otherSide_ ? r.Top : r.Bottom;
    return otherSide_ ? r.Right : r.Left;
}

// Moves a position from the axis's own edge into the plot, by pixels or by a percentage of the
// plot's extent across the axis. With 10 percent and a plot 200 high, a bottom axis moves up 20
// and a top axis moves down 20; the sign flip for the other side makes both go inward.
int TChartAxis::ShiftByPositionPercent(int p, const TRect& r) const {
    if (positionPercent_ == 0) return p;
    int d = positionUnits_ == muPixels
        ? SaturatedRound(positionPercent_)
        : SaturatedRound(positionPercent_ * 0.01 * (horizontal_ ? r.Bottom - r.Top : r.Right - r.Left));
    if (otherSide_) d = -d;
    return horizontal_ ? p - d : p + d;
}

// With shrink, cuts the bands for title, labels and ticks off r, from the outside in; without it,
// leaves r alone and lays the bands outward from the axis line. In both cases a band position is
// the band's edge nearest the plot, from which the text grows outward.
void TChartAxis::ReserveSpace(TRect& r, bool shrink) {
    ShowsDateTime = panel_ && panel_->IsDateTimeAxis(*this);
    const int outward = OutwardSign();
    // Moves the one edge of r on which this axis sits toward the middle by n pixels.
    auto shrinkBy = [&](int n) {
        if (horizontal_) (otherSide_ ? r.Top : r.Bottom) += otherSide_ ? n : -n;
        else (otherSide_ ? r.Right : r.Left) += otherSide_ ? -n : n;
    };
    if (!shrink) {
        AxisLinePos = ShiftByPositionPercent(BasePosition(r), r);
        LabelBandPos = AxisLinePos + outward * TicksSize();
        TitleBandPos = LabelBandPos + outward * LabelBandSize();
        return;
    }
    // A depth axis takes no room for its title; the title is anchored at the edge as it stands
    // before the labels are cut off.
    if (IsDepth) {
        TitleBandPos = otherSide_ ? r.Right : r.Left;
    } else if (title_->GetVisible() && !title_->GetCaption().empty()) {
        // The order fixes the layout. For a bottom edge at 300, a title of 20, labels of 15 and
        // ticks of 6, the edge moves to 280, 265 and 259, leaving TitleBandPos at 280 and
        // LabelBandPos at 265.
        shrinkBy(TextBandSize(title_->Font(), title_->GetAngle(), titleSize_, &title_->GetCaption()));
        TitleBandPos = BasePosition(r);
    }
    if (GetLabels()) {
        shrinkBy(LabelBandSize());
        LabelBandPos = BasePosition(r);
    }
    // The wall lies between the axis line and the labels in 3D, so its thickness is reserved
    // together with the ticks.
    const int n = (panel_ ? panel_->WallSizeAtAxis(this) : 0) + TicksSize();
    if (n > 0) shrinkBy(n);
    // The percentage is taken from r after all of this axis's bands are cut off, so the shift must
    // come last.
    TitleBandPos = ShiftByPositionPercent(TitleBandPos, r);
    LabelBandPos = ShiftByPositionPercent(LabelBandPos, r);
}

int TChartAxis::DepthAxisY() const {
    const TRect r = panel_->PlotRect();
    return otherSide_ ? r.Bottom - DepthPos : r.Top + DepthPos;
}

// ---- drawing ------------------------------------------------------------------------------------------
void TChartAxis::Draw(bool calcAxisPos) {
    TCanvas3D* c = Canvas();
    if (!c) return;
    TEntityScope entity(*c, EntityName, this);
    ShowsDateTime = panel_->IsDateTimeAxis(*this);
    if (calcAxisPos) {
        const TRect r = panel_->PlotRect();
        AxisLinePos = ShiftByPositionPercent(BasePosition(r), r);
    }
    const bool titled = title_->GetVisible() && !title_->GetCaption().empty();
    // In a turned 3D view the title is placed once the labels are known.
    const bool turned = titled && !labelsBehind_ && panel_->View3D() && !c->IsOrthogonal();
    // TitleBandClearOfLabels reads PendingLabels, so they have to be built before the title here,
    // while in the other case BuildLabels waits until the title is drawn.
    if (turned) BuildLabels();
    if (titled) {
        const int at = turned ? TitleBandClearOfLabels() : TitleBandPos;
        if (IsDepth) DrawTitle(at, DepthAxisY());
        else if (horizontal_) DrawTitle(PixelCenter, at);
        else DrawTitle(at, PixelCenter);
    }
    // The labels are already built, but measuring and drawing the title left its font selected, so
    // the labels' font has to be put back.
    if (turned) c->SelectFont(LabelsFont());
    else BuildLabels();

    c->Brush().SetStyle(bsClear);
    c->SetBackMode(kBackModeTransparent);
    const int wall = panel_->WallSizeAtAxis(this);
    if (axisPen_->GetVisible()) {
        c->SelectPenWithColor(*axisPen_, axisPen_->GetColor());
        // A cylinder or box is a filled body: the pen is cleared to drop the outline and the brush
        // takes over the pen's colour. The brush is cleared again after the line so that nothing
        // later is filled.
        if (axisPen_->GetLineMode() != lmLine) {
            c->Pen().SetStyle(psClear);
            c->Brush().SetStyle(bsSolid);
            c->Brush().SetColor(axisPen_->GetColor());
        }
        DrawAxisLine(wall);
        c->Brush().SetStyle(bsClear);
    }
    if (tickLength_ != 0) DrawTicks(*ticks_, "Ticks", 1, tickLength_, wall);
    DrawGrid(static_cast<int>(TickPixels.size()));
    // Both offset and length are negated, which turns the same tick code inward.
    if (tickInnerLength_ != 0) DrawTicks(*ticksInner_, "InnerTicks", -1, -tickInnerLength_, wall);
    if (minorTickLength_ != 0) {
        TEntityScope minor(*c, "MinorTicks", this);
        DrawMinor(*minorTicks_, false, wall);
    }
    DrawMinor(*minorGrid_, true, wall);
    c->SetBackMode(kBackModeOpaque);
    // Labels go last so that they lie over the line, ticks and grid.
    if (!labelsBehind_) {
        TEntityScope labels(*c, "Labels", this);
        for (const TPendingLabel& label : PendingLabels) DrawPendingLabel(label);
    }
}

// Draws the line between PixelStart and PixelEnd, as a flat line or as a body reaching w pixels to
// each side of it. The pen and brush must already be set up by Draw.
void TChartAxis::DrawAxisLine(int wall) {
    TCanvas3D& c = *Canvas();
    const TRect r = panel_->PlotRect();
    const int w = axisPen_->GetWidth();
    const int z = DepthPos;
    if (IsDepth) {
        const int y =
            otherSide_ ? panel_->WallSizeAtAxis(panel_->StandardAxis(TStandardAxis::Bottom)) + r.Bottom - z : r.Top - z;
        c.MoveToXYZ(AxisLinePos, y, PixelStart);
        c.LineToXYZ(AxisLinePos, y, PixelEnd);
        return;
    }
    int x0, x1, y0, y1;
    if (horizontal_) {
        int y = AxisLinePos;
        x0 = PixelStart;
        x1 = PixelEnd;
        // A bottom line is pushed down by its wall and lengthened by the left and right walls, so
        // that it follows the outer edge of the walls and meets the neighbouring axes at the
        // corners. A top line keeps its plain length.
        if (!otherSide_) {
            x0 -= panel_->WallSizeAtAxis(panel_->StandardAxis(TStandardAxis::Left));
            x1 += panel_->WallSizeAtAxis(panel_->StandardAxis(TStandardAxis::Right));
            y += wall;
        }
        y0 = y1 = y;
    } else {
        const int x = otherSide_ ? AxisLinePos + wall : AxisLinePos - wall;
        x0 = x1 = x;
        y0 = PixelStart;
        // Lengthened by the bottom wall, to reach the bottom axis line that is pushed down by the
        // same amount.
        y1 = PixelEnd + panel_->WallSizeAtAxis(panel_->StandardAxis(TStandardAxis::Bottom));
    }
    switch (axisPen_->GetLineMode()) {
        case lmLine:
            if (horizontal_) c.HorizontalLineAtDepth(x0, x1, y0, z);
            else c.VerticalLineAtDepth(x0, y0, y1, z);
            break;
        case lmCylinder:
            if (horizontal_) c.DrawCylinder(false, x0, y0 - w, x1, y0 + w, z - w, z + w, true);
            else c.DrawCylinder(true, x0 - w, y0, x0 + w, y1, z - w, z + w, true);
            break;
        case lmRectangle:
            if (horizontal_) c.DrawCube(x0, x1, y0 - w, y0 + w, z - w, z + w, true);
            else c.DrawCube(x0 - w, x0 + w, y0, y1, z - w, z + w, true);
            break;
    }
}

void TChartAxis::DrawTicks(TTicks& pen, const char* entity, int offset, int length, int wall) {
    if (!pen.GetVisible()) return;
    TCanvas3D& c = *Canvas();
    TEntityScope scope(c, entity, this);
    c.SelectPenWithColor(pen, pen.GetColor());
    for (int p : TickPixels) DrawTick(p, offset, length, wall);
}

// Draws one tick at p, starting b pixels from the axis line and running l further; positive values
// point away from the plot. For a bottom axis at 259 with b 1, l 4 and no wall, it runs from 260
// to 264. For a depth axis p is a depth, not a screen coordinate.
void TChartAxis::DrawTick(int p, int b, int l, int wall) {
    TCanvas3D& c = *Canvas();
    const int a = AxisLinePos;
    if (IsDepth) {
        const int y = DepthAxisY();
        if (otherSide_) c.HorizontalLineAtDepth(a + b, a + b + l, y, p);
        else c.HorizontalLineAtDepth(a - b, a - b - l, y, p);
        return;
    }
    const bool view3D = panel_->View3D();
    if (horizontal_) {
        if (otherSide_) {
            c.VerticalLineAtDepth(p, a - b, a - b - l, DepthPos);
        } else {
            // The wall thickness is added so that ticks start beyond the wall, where DrawAxisLine
            // puts the line.
            const int y0 = a + b + wall;
            if (view3D) c.VerticalLineAtDepth(p, y0, y0 + l, DepthPos);
            else c.VerticalLine(p, y0, y0 + l);
        }
    } else if (otherSide_) {
        const int x0 = a + b + wall;
        c.HorizontalLineAtDepth(x0, x0 + l, p, DepthPos);
    } else {
        const int x0 = a - b - wall;
        if (view3D) c.HorizontalLineAtDepth(x0, x0 - l, p, DepthPos);
        else c.HorizontalLine(x0, x0 - l, p);
    }
}

void TChartAxis::DrawGrid(int count) {
    TCanvas3D* c = Canvas();
    if (!c || !grid_->GetVisible()) return;
    TEntityScope scope(*c, "Grid", this);
    c->SetBackMode(kBackModeTransparent);
    c->Brush().SetStyle(bsClear);
    const TColor color = grid_->GetColor();
    c->SelectPenWithColor(*grid_, color == clDefault ? kGridDefaultColor : color);
    // At least 1, since it is the divisor of the remainders below. A value of 2 draws the lines
    // for indexes 0, 2, 4 and so on.
    const int every = std::max(1, grid_->GetDrawEvery());
    // The count is held within TickPixels, so a larger or negative argument cannot index outside
    // it.
    const int n = std::clamp(count, 0, static_cast<int>(TickPixels.size()));
    if (grid_->GetCentered()) {
        // Centred lines lie halfway between neighbouring ticks, so the loop starts at 1 and a
        // single tick gives none. Ticks at 10 and 20 give a line at 15. The sum is made in double
        // so that large pixel values cannot overflow.
        for (int i = 1; i < n; ++i)
            if (i % every == 0)
                DrawGridLine(RoundHalfEven((static_cast<double>(TickPixels[i]) + TickPixels[i - 1]) * 0.5));
    } else {
        for (int i = 0; i < n; ++i)
            if (i % every == 0) DrawGridLine(TickPixels[i]);
    }
}

void TChartAxis::DrawGridLine(int p) {
    // Lines on or beyond either end of the axis are dropped; the end positions belong to the edges
    // of the plot.
    if (!(PixelStart < p && p < PixelEnd)) return;
    TCanvas3D& c = *Canvas();
    const TRect r = panel_->PlotRect();
    const int depth = panel_->DepthPixels();
    // For a depth axis p is a depth: one line runs up the left side and one along the bottom, both
    // at that depth.
    if (IsDepth) {
        c.VerticalLineAtDepth(r.Left, r.Top, r.Bottom, p);
        c.HorizontalLineAtDepth(r.Left, r.Right, r.Bottom, p);
        return;
    }
    if (panel_->View3D()) {
        // With the axes in front, the grid is a single line at depth 0. Otherwise it has two
        // parts, one across the back at full depth and one running in depth at the axis position,
        // and each can be suppressed separately.
        if (!panel_->AxisBehind()) {
            if (horizontal_) c.VerticalLineAtDepth(p, r.Top, r.Bottom, 0);
            else c.HorizontalLineAtDepth(r.Left, r.Right, p, 0);
            return;
        }
        if (!SuppressBackGrid) {
            if (horizontal_) c.VerticalLineAtDepth(p, r.Top, r.Bottom, depth);
            else c.HorizontalLineAtDepth(r.Left, r.Right, p, depth);
        }
        if (!SuppressSideGrid) {
            // ZPosition is the percentage of the depth at which the side line begins. With a depth
            // of 40 and a value of 25 it runs from 10 to 40; at 100 it would have no length and is
            // skipped.
            const int z = SaturatedRound(depth * grid_->GetZPosition() * 0.01);
            if (z != depth) {
                if (horizontal_) c.DepthLine(p, AxisLinePos, z, depth);
                else c.DepthLine(AxisLinePos, p, z, depth);
            }
        }
        return;
    }
    const TChartAxis* partner = UsePartnerAxis ? PartnerAxis : nullptr;
    if (horizontal_) {
        // Starts one pixel inside the top edge.
        int y0 = r.Top + 1, y1 = r.Bottom;
        // With a partner axis, the line spans only that axis's range instead of the whole plot.
        // The maximum normally lies at the top; an inverted partner has it at the bottom, so the
        // ends are swapped to keep y0 the upper one.
        if (partner) {
            y0 = partner->PixelOf(partner->GetMaximum());
            y1 = partner->PixelOf(partner->GetMinimum());
            if (partner->GetInverted()) std::swap(y0, y1);
        }
        c.VerticalLine(p, y0, y1);
    } else {
        int x0 = r.Left + 1, x1 = r.Right;
        if (partner) {
            x0 = partner->PixelOf(partner->GetMinimum());
            x1 = partner->PixelOf(partner->GetMaximum());
            if (partner->GetInverted()) std::swap(x0, x1);
        }
        c.HorizontalLine(x0, x1, p);
    }
}

// Drops marks on or outside the ends of the axis. DrawMinor relies on this, as it produces marks
// past the first and last ticks without checking them.
void TChartAxis::DrawMinorMark(int p, bool asGrid, int wall) {
    if (!(PixelStart < p && p < PixelEnd)) return;
    if (asGrid) DrawGridLine(p);
    else DrawTick(p, 1, minorTickLength_, wall);
}

void TChartAxis::DrawMinor(TChartPen& pen, bool asGrid, int wall) {
    if (TickPixels.empty() || !pen.GetVisible()) return;
    TCanvas3D& c = *Canvas();
    c.SetBackMode(kBackModeTransparent);
    c.Brush().SetStyle(bsClear);
    c.SelectPenWithColor(pen, pen.GetColor());
    // Count marks split the space between two ticks into count + 1 parts. Adding 1.0 keeps the sum
    // in double, so the largest int count does not overflow.
    const double k = minorTickCount_ + 1.0;
    const int count = minorTickCount_;
    const std::vector<int>& t = TickPixels;
    const size_t n = t.size();
    if (!logarithmic_) {
        // Marks at from - Round(d * j), j = 1..count. Closer than a pixel
        // they fill every pixel between Round(d) and Round(d * count): each
        // is drawn once, so any count ends in time bounded by the axis.
        auto marks = [&](int from, double d) {
            // Must come before d is used: a count of -1 makes k zero, and d is then infinite or
            // not a number.
            if (count < 1) return;
            if (std::fabs(d) >= 1) {
                for (int j = 1; j <= count; ++j) DrawMinorMark(from - SaturatedRound(d * j), asGrid, wall);
                return;
            }
            // For ticks 3 pixels apart and a count of 9, d is 0.3, so first is 0 and last is 3 and
            // four positions are drawn instead of nine marks. A negative d makes the loop run
            // downward.
            const int first = SaturatedRound(d), last = SaturatedRound(d * count);
            const int dir = last >= first ? 1 : -1;
            for (int m = first;; m += dir) {
                DrawMinorMark(from - m, asGrid, wall);
                if (m == last) break;
            }
        };
        // Works back from each tick to the one before it. Ticks at 0 and 100 with a count of 4
        // give d = 20 and marks at 80, 60, 40 and 20.
        for (size_t i = 1; i < n; ++i) marks(t[i], (t[i] - static_cast<double>(t[i - 1])) / k);
        // The spaces before the first and after the last tick have no second tick to measure by,
        // so both borrow the spacing of the first pair. The negated d sends the marks forward from
        // the last tick.
        if (n >= 2) {
            const double d = (t[1] - static_cast<double>(t[0])) / k;
            marks(t[0], d);
            marks(t[n - 1], -d);
        }
        return;
    }
    const double base = logarithmicBase_;
    std::set<double> used;
    // A few decades are filled; a count beyond the label limit only costs
    // time.
    const int capped = std::min(count, kMaxLabels);
    // Marks evenly spaced in value, not in pixels, between v and v * base. For v = 1, base 10 and
    // a count of 8, d is 1 and the marks fall on 2 to 9. The set keeps a decade that is asked for
    // twice from being drawn twice.
    auto fill = [&](double v) {
        if (!used.insert(v).second) return;
        const double d = (v * base - v) / k;
        for (int j = 1; j <= capped; ++j) {
            const double x = v + j * d;
            // A decade can reach past the scale, so each value is checked before it is turned into
            // a pixel.
            if (x >= ScaleMinimum && x <= ScaleMaximum) DrawMinorMark(PixelOf(x), asGrid, wall);
        }
    };
    const double last = ScreenToValue(t[n - 1]);
    // The last tick divided by the base starts the decade that ends at that tick, which is why the
    // loop stops short of the last two ticks. It is written as i + 2 < n because n - 2 would wrap
    // round for a single tick.
    fill(last / base);
    for (size_t i = 0; i + 2 < n; ++i) fill(ScreenToValue(t[i]));
    fill(last);
}

// Position of the next label's row; alternating labels switch between the inner and outer row on
// every call. A false flag gives the outer row. The flag is the caller's, so a measuring pass can
// advance a copy and leave the drawing pass unaffected. The labels' font should be selected, as
// the row height comes from the current one.
int TChartAxis::LabelRowPos(bool& alternate) {
    TCanvas3D& c = *Canvas();
    int l = LabelBandPos;
    if (labelsAlternate_ && !IsDepth) {
        if (!alternate) {
            if (horizontal_) {
                l += otherSide_ ? -c.TextHeight("W") : c.TextHeight("W");
            } else {
                // Measured once a pass: it measures up to 5000 labels.
                if (alternateWidth_ < 0) alternateWidth_ = WidestLabel();
                l += otherSide_ ? alternateWidth_ : -alternateWidth_;
            }
        }
        alternate = !alternate;
    }
    return l;
}

// Turns a pending label into an anchor point, for both drawing and measuring, so the two agree.
// For a depth axis the label's pixel is its depth. Otherwise z is left at 0, because DrawAxisLabel
// and AxisLabelBoxes use DepthPos instead.
void TChartAxis::PendingLabelAnchor(const TPendingLabel& label, int row, int& x, int& y, int& z) {
    TCanvas3D& c = *Canvas();
    if (IsDepth) {
        z = label.Pixel;
        if (panel_->FrontalView()) z += c.TextHeight("W") / 2;
        x = otherSide_ ? LabelBandPos : LabelBandPos - c.TextWidth("W") / 2 - 2;
        y = DepthAxisY();
        return;
    }
    z = 0;
    x = horizontal_ ? label.Pixel : row;
    y = horizontal_ ? row : label.Pixel;
}

void TChartAxis::DrawPendingLabel(const TPendingLabel& label) {
    TCanvas3D& c = *Canvas();
    // The shifted row of alternating labels is found first: measuring the
    // widest label selects the labels' font, and an item draws in its own.
    const int l = LabelRowPos(alternate_);
    if (label.Item) {
        c.SelectFont(label.Item->Font());
    } else if (items_->AutoLabels) {
        // After a pass Items lists the generated labels that were drawn.
        items_->AddItem(label.Value, label.Text);
        // Set again after the add so that the next generated label takes this branch too.
        items_->AutoLabels = true;
    }
    c.Brush().SetStyle(bsClear);
    c.SetBackMode(kBackModeTransparent);
    int x = 0, y = 0, z = 0;
    PendingLabelAnchor(label, l, x, y, z);
    DrawAxisLabel(x, y, labelsAngle_, label.Text, label.Item, z);
}

// Draws "1.5E3" as 1.5 with a smaller, raised 3; the letter itself is dropped. A line without an E
// is drawn unchanged. The alignment already set on the canvas must match align, since the offsets
// here depend on it.
void TChartAxis::DrawExponentLine(int x, int y, int z, const std::string& line, unsigned align) {
    TCanvas3D& c = *Canvas();
    const size_t e = line.find_first_of("Ee");
    if (e == std::string::npos) {
        c.TextOutAtDepth(x, y, z, line);
        return;
    }
    const std::string mantissa = line.substr(0, e), exponent = line.substr(e + 1);
    const int g = c.TextHeight("W") - 1;
    TFont& font = c.Font();
    const int size = font.GetSize();
    // Puts the font size back on every way out, also when drawing throws; the font is the canvas's
    // own and later labels use it.
    struct TSizeBack {
        TFont& f;
        int size;
        ~TSizeBack() { f.SetSize(size); }
    } back{font, size};
    // Computed from the full-size line height, before the font is reduced. With a height of 15, g
    // is 14 and the exponent sits 5 pixels higher.
    const int raised = y - g / 2 + 2;
    if ((align & TA_CENTER) == TA_LEFT) {
        c.TextOutAtDepth(x, y, z, mantissa);
        // Measured while the font still has its full size; the exponent then starts one pixel past
        // the mantissa, three quarters as large.
        const int w = c.TextWidth(mantissa) + 1;
        font.SetSize(size - size / 4);
        c.TextOutAtDepth(x + w, raised, z, exponent);
    } else {
        // Here the exponent has to be measured first, in its reduced size, to know how far left
        // the mantissa moves. Right-aligned at 100 with an exponent 6 wide, the mantissa ends at
        // 93.
        font.SetSize(size - size / 4);
        const int w = c.TextWidth(exponent) + 1;
        const int off = (align & TA_CENTER) == TA_CENTER ? w / 2 : 0;
        c.TextOutAtDepth(x + off, raised, z, exponent);
        font.SetSize(size);
        c.TextOutAtDepth(x - w, y, z, mantissa);
    }
}

// Works out alignment, start point and line step for a text block, using the font currently
// selected. The returned point lies one step before the first line: callers at 0, 90, 180 and 270
// degrees add Step before each line, including the first.
TChartAxis::TLabelSetting TChartAxis::SetAxisLabel(int x, int y, int angle, const std::string& text) {
    TCanvas3D& c = *Canvas();
    const int lineHeight = c.TextHeight("W");
    const int h2 = lineHeight / 2;

    // 1. Alignment and anchor.
    unsigned align = TA_LEFT;
    switch (angle) {
        case 0:
        case 360:
            if (horizontal_) {
                align = AlignFor(true, otherSide_);
            } else {
                // An explicit alignment moves the anchor across the whole label band to its outer
                // edge and turns the text back toward the axis, so that labels line up along that
                // edge.
                if (labelsAlign_ == alDefault) {
                    align = AlignFor(false, otherSide_);
                } else if (otherSide_) {
                    align = TA_RIGHT;
                    x += LabelBandSize();
                } else {
                    align = TA_LEFT;
                    x -= LabelBandSize();
                }
                // The text hangs from its top, so it is raised by half a line to centre it on the
                // tick.
                if (!IsDepth) y -= h2;
            }
            break;
        case 45: {
            align = TA_LEFT;
            const double sin45 = std::sin(M_PI / 4);
            if (horizontal_) {
                if (otherSide_) {
                    const int e = c.TextWidth("Wj");
                    x -= e;
                    y -= e;
                } else {
                    // The slanted text should end at the tick, so its start moves back by the
                    // horizontal and vertical extent of its slope. A text 100 wide gives 71 pixels
                    // left and 71 down.
                    const int e = RoundHalfEven(c.TextWidth(text) * sin45);
                    x -= e;
                    y += e;
                }
            } else if (otherSide_) {
                y += c.TextWidth("Wj") / 2;
            } else {
                const int e = RoundHalfEven(c.TextWidth(text) * sin45);
                x -= e + 10;
                y += e / 2;
            }
            break;
        }
        case 90:
            if (horizontal_) {
                align = AlignFor(false, otherSide_);
                x -= h2;
            } else {
                align = otherSide_ ? TA_CENTER : TA_CENTER | TA_BOTTOM;
                if (IsDepth) y += h2;
            }
            break;
        case 180:
            if (horizontal_) {
                align = AlignFor(true, !otherSide_);
            } else {
                align = AlignFor(false, !otherSide_);
                y += h2;
                if (IsDepth) y += h2;
            }
            break;
        case 270:
            if (horizontal_) {
                align = AlignFor(false, !otherSide_);
                x += h2;
            } else {
                align = AlignFor(true, otherSide_);
                if (IsDepth) y += h2;
            }
            break;
        default: align = TA_LEFT; break;
    }

    // 2. Line count and line step.
    std::vector<std::string> lines = SplitLines(text);
    const int n = static_cast<int>(lines.size());
    // At 180 and 270 degrees successive lines advance in the opposite direction, so the step is
    // negative.
    const int s = (angle == 180 || angle == 270) ? -lineHeight : lineHeight;
    const int b = s * n;

    // 3. Where the block of lines starts.
    if (horizontal_) {
        // Below the axis, one step is taken off and the first line lands on y. Above it, the whole
        // block is taken off, so the last line lands on y: two lines of 15 fall on y - 15 and y.
        if (angle == 0) y -= otherSide_ ? b : s;
        else if (angle == 180) y -= otherSide_ ? s : b;
        else if (angle == 90 || angle == 270) x -= RoundHalfEven(s * 0.5 * (n + 1));
    } else {
        // Centres the block on the tick. With a step of 16, one line lands on y itself and two
        // lines land on y - 8 and y + 8.
        if (angle == 0 || angle == 180) y -= RoundHalfEven(s * 0.5 * (n + 1));
        else if (angle == 90) x -= otherSide_ ? s : b;
        else if (angle == 270) x -= otherSide_ ? b : s;
    }

    return TLabelSetting{align, x, y, s, lineHeight, std::move(lines)};
}

// Appends the screen box of each nonempty line, following the same placement as DrawAxisLabel
// without drawing. An empty line still advances the position. OnDrawLabel is not called, so the
// boxes are those of the text passed in. Keep the stepping in line with the drawing code.
void TChartAxis::AxisLabelBoxes(int x, int y, int angle, const std::string& text, int z, std::vector<TRect>& boxes) {
    TCanvas3D& c = *Canvas();
    TLabelSetting set = SetAxisLabel(x, y, angle, text);
    const int zz = IsDepth ? z : DepthPos;
    for (const std::string& line : set.Lines) {
        // As step 7 of the drawing moves from line to line.
        if (angle == 0 || angle == 180) set.Y += set.Step;
        else if (angle == 90 || angle == 270) set.X += set.Step;
        if (!line.empty()) boxes.push_back(c.TextBoxAtDepth(set.X, set.Y, zz, line, angle, set.Align));
    }
}

// Draws a label, item or title at its anchor. Without a shape the common LabelFormat is used and
// no frame is made. The caller must have selected the font, because every measurement here uses
// the current one.
void TChartAxis::DrawAxisLabel(int x, int y, int angle, const std::string& text, TPlotCustomShape* shape, int z) {
    TCanvas3D* cp = Canvas();
    if (!cp) return;
    TCanvas3D& c = *cp;
    TPlotCustomShape& format = shape ? *shape : static_cast<TPlotCustomShape&>(items_->LabelFormat());
    const bool framed = &format != &items_->LabelFormat();
    const bool html = format.GetTextFormat() == ttfHtml;
    TLabelSetting set = SetAxisLabel(x, y, angle, text);
    const unsigned align = set.Align;
    const int lineHeight = set.LineHeight, s = set.Step;
    x = set.X;
    y = set.Y;
    const int zz = IsDepth ? z : DepthPos;
    std::vector<std::string> lines = std::move(set.Lines);

    // 4. The frame of a title or an item of its own.
    if (framed) {
        const int t = c.TextWidth("W"), u = t / 2;
        int textLines = 0;
        const int w = panel_->MultiLineTextWidth(text, textLines, html);
        const int h = lineHeight * textLines;
        TRect r;
        r.Left = x;
        // The start point lies one step before the first line, so the step is added back.
        r.Top = y + s;
        unsigned a = align;
        const bool hadBottom = (a & TA_BOTTOM) != 0;
        if (hadBottom) {
            r.Top -= h;
            a &= ~static_cast<unsigned>(TA_BOTTOM);
        }
        // TA_CENTER contains the bit of TA_RIGHT, so the masked value has to be compared for
        // equality rather than tested for a nonzero bit.
        const unsigned horiz = a & TA_CENTER;
        if (angle == 90) {
            if (horiz == TA_CENTER) {
                r.Left = otherSide_ ? x + h + u : x + h / 2;
                r.Top = y - w / 2 + h + u;
            } else if (horiz == TA_RIGHT) {
                r.Left = x + w - t;
                r.Top = y + h + t;
            } else {
                r.Left = x - h / 2 + u;
                r.Top = y - 2 * h;
            }
        } else if (angle == 180) {
            if (horiz == TA_CENTER) {
                r.Top = hadBottom ? y - h : y - 2 * h;
            } else if (horiz == TA_RIGHT) {
                r.Left = x + w + u / 2;
                r.Top = y - 2 * h;
            } else {
                r.Left = x - w;
                r.Top = y - 2 * h;
            }
        } else if (angle == 270) {
            if (horiz == TA_CENTER) {
                r.Left = otherSide_ ? x - h / 2 : x - w / 2;
                r.Top = y - t;
            } else if (horiz == TA_RIGHT) {
                r.Top = y - w / 2 - t;
            } else {
                r.Left = x - w + t;
                r.Top = y + h + t;
            }
        }
        r.Right = r.Left + w;
        r.Bottom = r.Top + h;
        // Moves the box from starting at the anchor to ending at it or being centred on it, then
        // pads both sides by half a W. Unrotated and centred at 100, with a width of 40 and a
        // padding of 5, it goes from 100..140 to 80..120 and then 75..125.
        if (horiz == TA_RIGHT) {
            r.Right = r.Left;
            r.Left -= w;
        } else if (horiz == TA_CENTER) {
            const int d = (r.Right - r.Left) / 2;
            r.Left -= d;
            r.Right -= d;
        }
        r.Left -= u;
        r.Right += u;
        if (zz != 0) r = c.ProjectRect(r, zz);
        // Stored for a transparent shape as well, and after projection, so it holds screen
        // coordinates.
        format.BoxBounds = r;
        // 5. The box itself.
        if (!format.GetTransparent()) {
            format.DrawRect(r, angle, zz);
            c.Brush().SetStyle(bsClear);
        }
    }

    // 6. Alignment and the chart's last word.
    c.SetTextAlign(align);
    // Resets the alignment on every exit, including the early return and a handler that throws.
    struct TAlignBack {
        TCanvas3D& c;
        ~TAlignBack() { c.SetTextAlign(0); }
    } alignBack{c};
    bool drawLabel = true;
    int zLabel = zz;
    if (OnDrawLabel) {
        // The handler works on a copy and may replace the text or refuse the label. New text is
        // split again, but the start point remains the one computed for the original number of
        // lines.
        std::string changed = text;
        OnDrawLabel(*this, x, y, zLabel, changed, drawLabel);
        if (drawLabel) lines = SplitLines(changed);
    }
    if (!drawLabel) return;

    // 7. Line by line.
    for (const std::string& line : lines) {
        // Exponents and HTML are handled only for unrotated text; the exponent form comes first
        // when both apply. At other angles the line is drawn as plain rotated text.
        if (angle == 0) {
            y += s;
            if (labelsExponent_) DrawExponentLine(x, y, zLabel, line, align);
            else if (html) c.TextOutAtDepthFormatted(x, y, zLabel, line, true);
            else c.TextOutAtDepth(x, y, zLabel, line);
            continue;
        }
        if (angle == 180) y += s;
        else if (angle == 90 || angle == 270) x += s;
        c.DrawRotatedTextAtDepth(x, y, zLabel, line, angle);
    }
}

void TChartAxis::DrawTitle(int x, int y) {
    TCanvas3D* c = Canvas();
    if (!c) return;
    TEntityScope scope(*c, "Title", this);
    c->SelectFont(title_->Font());
    c->SetBackMode(kBackModeTransparent);
    if (IsDepth) {
        c->SetTextAlign(otherSide_ ? TA_LEFT : TA_RIGHT);
        struct TAlignBack {
            TCanvas3D& c;
            ~TAlignBack() { c.SetTextAlign(0); }
        } alignBack{*c};
        // The title of a depth axis sits halfway along the depth, without a frame.
        c->DrawRotatedTextAtDepth(x, y, panel_->DepthPixels() / 2, title_->GetCaption(), title_->GetAngle());
        return;
    }
    // A title is never split into mantissa and exponent.
    const bool exponent = labelsExponent_;
    labelsExponent_ = false;
    struct TBack {
        bool& f;
        bool v;
        ~TBack() { f = v; }
    } back{labelsExponent_, exponent};
    DrawAxisLabel(x, y, title_->GetAngle(), title_->GetCaption(), title_.get(), 0);
}

// Screen boxes the title would have at position at. The branches must match those of DrawTitle, or
// the search in TitleBandClearOfLabels works with the wrong place. The title's font stays
// selected.
std::vector<TRect> TChartAxis::TitleBoxes(int at) {
    TCanvas3D& c = *Canvas();
    std::vector<TRect> boxes;
    c.SelectFont(title_->Font());
    const std::string& caption = title_->GetCaption();
    if (IsDepth) {
        boxes.push_back(c.TextBoxAtDepth(at, DepthAxisY(), panel_->DepthPixels() / 2, caption, title_->GetAngle(),
                                         otherSide_ ? TA_LEFT : TA_RIGHT));
    } else if (horizontal_) {
        AxisLabelBoxes(PixelCenter, at, title_->GetAngle(), caption, 0, boxes);
    } else {
        AxisLabelBoxes(at, PixelCenter, title_->GetAngle(), caption, 0, boxes);
    }
    return boxes;
}

// Finds the nearest position, from TitleBandPos outward, at which the title touches no label on
// screen. Needs PendingLabels to be built. Without labels, or when no step within the limit is
// clear, the normal position is returned.
int TChartAxis::TitleBandClearOfLabels() {
    TCanvas3D& c = *Canvas();
    std::vector<TRect> labels;
    // A copy, so that the later drawing pass starts with the same row as this measuring pass.
    bool alternate = alternate_;
    c.SelectFont(LabelsFont());
    for (const TPendingLabel& label : PendingLabels) {
        const int row = LabelRowPos(alternate);
        if (label.Item) c.SelectFont(label.Item->Font());
        int x = 0, y = 0, z = 0;
        PendingLabelAnchor(label, row, x, y, z);
        AxisLabelBoxes(x, y, labelsAngle_, label.Text, z, labels);
    }
    if (labels.empty()) return TitleBandPos;
    const std::vector<TRect> title = TitleBoxes(TitleBandPos);
    // The boxes move with the title's anchor: a step outward in the chart
    // moves them by its projection.
    const int z = IsDepth ? panel_->DepthPixels() / 2 : DepthPos;
    auto anchor = [&](int at) {
        if (IsDepth) return c.ProjectToScreen(at, DepthAxisY(), z);
        return horizontal_ ? c.ProjectToScreen(PixelCenter, at, z) : c.ProjectToScreen(at, PixelCenter, z);
    };
    auto overlap = [](const TRect& a, const TRect& b) {
        // Strict comparisons: boxes that merely share an edge do not overlap.
        return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
    };
    const TPoint base = anchor(TitleBandPos);
    const TRect r = panel_->PlotRect();
    // Bounds the search by the plot's width plus height.
    const int limit = std::abs(r.Right - r.Left) + std::abs(r.Bottom - r.Top);
    for (int k = 0; k <= limit; ++k) {
        const int at = TitleBandPos + OutwardSign() * k;
        const TPoint p = anchor(at);
        // The title is measured once; each step only shifts its boxes by how far the projected
        // anchor has moved, which is far cheaper than measuring again.
        const int dx = p.X - base.X, dy = p.Y - base.Y;
        bool clear = true;
        for (const TRect& t : title) {
            const TRect moved{t.Left + dx, t.Top + dy, t.Right + dx, t.Bottom + dy};
            for (const TRect& l : labels) clear = clear && !overlap(moved, l);
        }
        if (clear) return at;
    }
    return TitleBandPos;
}

// Draws the axis at explicit positions and over an explicit pixel range. The positions and range
// stay set afterwards; only the grid's state is put back.
void TChartAxis::DrawAtPositions(int labelsAt, int titleAt, int axisAt, bool gridVisible, int startAt, int endAt) {
    LabelBandPos = labelsAt;
    TitleBandPos = titleAt;
    AxisLinePos = axisAt;
    PixelStart = startAt;
    PixelEnd = endAt;
    PixelSize = SaturatedRound(static_cast<double>(endAt) - startAt);
    // Added in 64 bits, as the sum of two large int positions could overflow.
    PixelCenter = static_cast<int>((static_cast<int64_t>(startAt) + endAt) / 2);
    // Must follow the new pixel range, which the scale maps values onto.
    RecalcScale();
    // The grid is shown or hidden for this call only, without repainting.
    auto handler = std::move(grid_->OnChange);
    grid_->OnChange = nullptr;
    const bool visible = grid_->GetVisible();
    // Visibility is restored while the handler is still detached, so the change goes unnoticed;
    // the reverse order would report it. The guard is declared after handler and so is destroyed
    // first, which keeps its reference valid.
    struct TGridBack {
        TAxisGridPen& g;
        bool visible;
        decltype(handler)& h;
        ~TGridBack() {
            g.SetVisible(visible);
            g.OnChange = std::move(h);
        }
    } back{*grid_, visible, handler};
    grid_->SetVisible(gridVisible);
    // False keeps the axisAt given above instead of recomputing the line's position.
    Draw(false);
}

// Draws the axis with another range and increment, then restores its own. The positions and pixel
// range set through DrawAtPositions are not restored.
void TChartAxis::DrawDetached(int labelsAt, int titleAt, int axisAt, bool gridVisible, double minimum, double maximum,
                              double increment, int startAt, int endAt) {
    // Fields are written back directly and the scale is recalculated last, from the restored
    // values. This also happens when drawing throws.
    struct TSaved {
        TChartAxis& a;
        double minimum, maximum, increment, scaleMinimum, scaleMaximum;
        bool automatic;
        ~TSaved() {
            a.minimum_ = minimum;
            a.maximum_ = maximum;
            a.increment_ = increment;
            a.automatic_ = automatic;
            a.ScaleMinimum = scaleMinimum;
            a.ScaleMaximum = scaleMaximum;
            a.RecalcScale();
        }
    } saved{*this, minimum_, maximum_, increment_, ScaleMinimum, ScaleMaximum, automatic_};
    automatic_ = false;
    minimum_ = minimum;
    maximum_ = maximum;
    increment_ = increment;
    ScaleMinimum = minimum;
    ScaleMaximum = maximum;
    RecalcScale();
    DrawAtPositions(labelsAt, titleAt, axisAt, gridVisible, startAt, endAt);
}

bool TChartAxis::HitTest(int x, int y) const {
    if (!DrawnVisible) return false;
    // Sorted, so the hit area does not depend on which end the axis starts from.
    const int a0 = std::min(PixelStart, PixelEnd), a1 = std::max(PixelStart, PixelEnd);
    int c0 = AxisLinePos, c1 = AxisLinePos;
    if (GetLabels()) {
        // The area covers the line up to the label band, plus 3 pixels on the other side to make
        // the line easier to hit. A line at 100 with labels at 94 gives 94 to 103.
        if (LabelBandPos < AxisLinePos) {
            c0 = LabelBandPos;
            c1 = AxisLinePos + 3;
        } else {
            c0 = AxisLinePos - 3;
            c1 = LabelBandPos;
        }
    }
    TRect r = horizontal_ ? TRect{a0, c0, a1, c1} : TRect{c0, a0, c1, a1};
    if (panel_ && panel_->View3D()) {
        // Tested where the axis appears on screen, with the other side taken at full depth.
        // Projection can swap the corners, hence the normalizing.
        if (TCanvas3D* c = Canvas()) r = NormalizeRect(c->ProjectRect(r, otherSide_ ? panel_->DepthPixels() : 0));
    }
    return IsXYInRect(x, y, r);
}

}  // namespace qmx
