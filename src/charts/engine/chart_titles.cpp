/*
 * Holds the settings of the chart's text blocks and draws them. DrawTitle starts from the chart's
 * PlotRect, fits the box to the text lines, paints the box and then the text, and finally cuts the
 * used strip off PlotRect. The order in which titles are drawn therefore decides how they stack. A
 * title at a custom position uses its own Left and Top and leaves PlotRect alone. The computed box
 * stays in BoxBounds, which Clicked and the Left and Top properties read later.
 */
#include "charts/engine/chart.h"

#include <algorithm>

#include "platform/graphics/colors.h"

namespace qmx {

namespace {
// TColor keeps blue in the high byte and red in the low one, so 0xFF0000 is blue and 0x0000FF red.
constexpr TColor kTitleBlue = 0xFF0000;
constexpr TColor kFootRed = 0x0000FF;
}  // namespace

// ---- TPlotCustomShapePosition ----------------------------------------------------------------
// clang-format off
QMX_BEGIN_CLASS(TPlotCustomShapePosition, TPlotCustomShape)
QMX_END_CLASS()
// clang-format on

void TPlotCustomShapePosition::SetCustomPosition(bool v) {
    // Switching the flag off moves nothing yet; the next DrawTitle lays the box out from PlotRect
    // again.
    if (parent_) parent_->ChangeBooleanField(customPosition_, v);
    else customPosition_ = v;
}

// field must be a member of this box, since the parent is handed a reference to it. The flag is
// set first, and even when v equals the stored value, so whatever reacts to the change already
// sees a custom box.
void TPlotCustomShapePosition::StorePosition(int& field, int v) {
    customPosition_ = true;
    if (parent_) parent_->ChangeIntegerField(field, v);
    else field = v;
}

void TPlotCustomShapePosition::SetLeft(int v) { StorePosition(BoxBounds.Left, v); }
void TPlotCustomShapePosition::SetTop(int v) { StorePosition(BoxBounds.Top, v); }

void TPlotCustomShapePosition::Assign(const TPersistent& source) {
    if (const auto* s = dynamic_cast<const TPlotCustomShapePosition*>(&source)) {
        customPosition_ = s->customPosition_;
        // Left and Top of a box that is not custom are only where it was last drawn, so they are
        // not taken over and this box keeps its own.
        if (customPosition_) {
            BoxBounds.Left = s->BoxBounds.Left;
            BoxBounds.Top = s->BoxBounds.Top;
        }
    }
    // Runs for a source of another type too, leaving it to the base class to decide what can be
    // taken from it.
    TPlotCustomShape::Assign(source);
}

// ---- TChartTitle -------------------------------------------------------------------------------
// Left and Top are written only for a title at a custom position: reading
// either switches the title to it, so writing them always would pin every
// title of a saved form where it was last drawn.
// clang-format off
QMX_BEGIN_CLASS(TChartTitle, TPlotCustomShapePosition)
    .Bool("AdjustFrame", &TChartTitle::GetAdjustFrame, &TChartTitle::SetAdjustFrame).Default(true)
    .Enum("Alignment", &TChartTitle::GetAlignment, &TChartTitle::SetAlignment).Default(taCenter)
    .Enum("Bevel", &TChartTitle::GetBevel, &TChartTitle::SetBevel).Default(bvNone)
    .Int("BevelWidth", &TChartTitle::GetBevelWidth, &TChartTitle::SetBevelWidth).Default(2)
    .Obj("Brush", &TChartTitle::Brush, &TChartTitle::SetBrush)
    .Int("Color", &TChartTitle::GetColor, &TChartTitle::SetColor).Default(0xFFFFFF).Idents(ColorPropertyType())
    .Bool("CustomPosition", &TChartTitle::GetCustomPosition, &TChartTitle::SetCustomPosition).Default(false)
    .Obj("Emboss", &TChartTitle::GetEmboss, &TChartTitle::SetEmboss)
        .Stored([](const TChartTitle& s) { return s.GetEmboss() != nullptr; })
    .Obj("Font", &TChartTitle::Font, &TChartTitle::SetFont)
    .Obj("Frame", &TChartTitle::Pen, &TChartTitle::SetPen)
    .Obj("Gradient", &TChartTitle::GetGradient, &TChartTitle::SetGradient)
        .Stored([](const TChartTitle& s) { return s.Brush().GradientIfAny() != nullptr; })
    .Int("Left", &TChartTitle::GetLeft, &TChartTitle::SetLeft)
        .Stored([](const TChartTitle& s) { return s.GetCustomPosition(); })
    .Obj("Picture", &TChartTitle::GetPicture, &TChartTitle::SetPicture)
        .Stored([](const TChartTitle& s) { return s.HasPicture(); })
    .Obj("Shadow", &TChartTitle::GetShadow, &TChartTitle::SetShadow)
        .Stored([](const TChartTitle& s) { return s.GetShadow() != nullptr; })
    .Enum("ShapeStyle", &TChartTitle::GetShapeStyle, &TChartTitle::SetShapeStyle).Default(fosRectangle)
    .Obj("Text", &TChartTitle::GetText, &TChartTitle::SetText)
    .Enum("TextFormat", &TChartTitle::GetTextFormat, &TChartTitle::SetTextFormat).Default(ttfNormal)
    .Int("Top", &TChartTitle::GetTop, &TChartTitle::SetTop)
        .Stored([](const TChartTitle& s) { return s.GetCustomPosition(); })
    .Int("Transparency", &TChartTitle::GetTransparency, &TChartTitle::SetTransparency).Default(0)
    .Bool("Transparent", &TChartTitle::GetTransparent, &TChartTitle::SetTransparent)
        .Stored([](const TChartTitle& s) { return s.GetTransparent() != s.TransparentDefault; })
    .Int("VertMargin", &TChartTitle::GetVertMargin, &TChartTitle::SetVertMargin).Default(5)
    .Bool("Visible", &TChartTitle::GetVisible, &TChartTitle::SetVisible).Default(true)
QMX_END_CLASS()
// clang-format on

TChartTitle::TChartTitle(TCustomChart* chart) : TChartTitle(chart, true) {}

TChartTitle::TChartTitle(TCustomChart* chart, bool atTop)
    : TPlotCustomShapePosition(chart), chart_(chart), text_(std::make_unique<TStringList>()), atTop_(atTop) {
    // The value and its default are set to the same thing, so an untouched title does not write
    // Transparent to the form (see its Stored condition above).
    SetTransparent(true);
    TransparentDefault = true;
    Font().SetColor(kTitleBlue);
    Font().DefaultColor = kTitleBlue;
    // Edits made directly through Text() are reported this way. Capturing this is sound because
    // the title owns the list.
    text_->OnChange = [this](TObject&) { Changed(); };
}

TChartTitle::~TChartTitle() = default;

void TChartTitle::SetAdjustFrame(bool v) {
    if (parent_) parent_->ChangeBooleanField(adjustFrame_, v);
    else adjustFrame_ = v;
}

void TChartTitle::SetAlignment(TAlignment v) {
    if (alignment_ == v) return;
    alignment_ = v;
    Changed();
}

// A null v leaves the lines as they are. The list object is not replaced, so pointers handed out
// by GetText stay valid. There is no Changed call here because the list's OnChange makes the
// report.
void TChartTitle::SetText(const TStrings* v) {
    if (v) text_->Assign(*v);
}

void TChartTitle::SetVertMargin(int v) {
    if (vertMargin_ == v) return;
    vertMargin_ = v;
    Changed();
}

// Copies the fields directly instead of through their setters. chart_ and atTop_ are left out, so
// a foot title assigned from a top title stays at the bottom of its own chart.
void TChartTitle::Assign(const TPersistent& source) {
    if (const auto* s = dynamic_cast<const TChartTitle*>(&source)) {
        adjustFrame_ = s->adjustFrame_;
        alignment_ = s->alignment_;
        text_->Assign(*s->text_);
        vertMargin_ = s->vertMargin_;
    }
    TPlotCustomShapePosition::Assign(source);
}

// Tests the box as the last DrawTitle left it, so after a change of text or font the old extent
// counts until the next drawing.
bool TChartTitle::Clicked(int x, int y) const { return GetVisible() && IsXYInRect(x, y, BoxBounds); }

void TChartTitle::DrawTitle() {
    const int lines = text_->Count();
    // A hidden or empty title returns before PlotRect is touched and so takes no space from the
    // chart.
    if (!GetVisible() || lines == 0 || !chart_) return;
    TCustomChart& chart = *chart_;
    TCanvas3D& c = chart.Canvas3D();
    const bool custom = GetCustomPosition();

    // A pen left at clDefault counts as no frame. A bevel replaces the pen width instead of adding
    // to it.
    int frameWidth = Pen().GetVisible() && Pen().GetColor() != clDefault ? Pen().GetWidth() : 0;
    if (GetBevel() != bvNone) frameWidth = GetBevelWidth();

    // A reference, not a copy: each step below changes BoxBounds itself, which Draw then uses.
    TRect& b = BoxBounds;
    if (!custom) {
        b = chart.PlotRect;
        // Makes up for the widening by frameWidth below, so the finished box starts exactly at
        // PlotRect.Top.
        if (atTop_) b.Top += frameWidth;
    }
    // The font has to be selected before any TextHeight or TextWidth call, because they measure
    // with the current one.
    c.SelectFont(Font());
    c.SetTextAlign(TA_LEFT | TA_TOP);
    const int lineHeight = c.TextHeight("W");
    // A custom foot title also grows downwards from Top, since Top is its stored position.
    if (atTop_ || custom) b.Bottom = b.Top + lines * lineHeight;
    else b.Top = b.Bottom - lines * lineHeight;
    // A custom box is not widened: its bounds persist between drawings, so Left and Top would move
    // outwards by frameWidth each time.
    if (!custom) b = TRect{b.Left - frameWidth, b.Top - frameWidth, b.Right + frameWidth, b.Bottom + frameWidth};

    // The width of one "W", shared out as half on each side of the text.
    const int margin = c.TextWidth("W");
    if (adjustFrame_) {
        int widest = 0;
        for (int i = 0; i < lines; ++i) widest = std::max(widest, c.TextWidth(text_->Get(i)));
        const int width = margin + frameWidth + widest;
        switch (alignment_) {
            case taLeftJustify: b.Right = b.Left + width; break;
            case taRightJustify: b.Left = b.Right - width; break;
            case taCenter: {
                // Sets Right from Left first so that the box is centred on its own place. With
                // Left 40 and width 100, Right becomes 140, mid 90, and the box stays at 40 to
                // 140.
                if (custom) b.Right = b.Left + width;
                const int mid = (b.Left + b.Right) / 2;
                b.Left = mid - width / 2;
                b.Right = mid + width / 2;
                break;
            }
        }
    }

    Draw();
    c.SetBackMode(kBackModeTransparent);
    // The shape's drawing selected its own brush and pen; the text goes in the
    // title font again.
    c.SelectFont(Font());
    c.SetTextAlign(TA_LEFT | TA_TOP);
    // Turns a distance from the box's near edge into the y of a line's top: down from Top for a
    // top title, up from Bottom for a foot, less the line's own height.
    auto yPos = [&](int a) { return atTop_ ? b.Top + a : b.Bottom - lineHeight - a; };
    if (GetTextFormat() == ttfHtml) {
        // The lines are joined without a separator, so a tag may span lines and a line end by
        // itself gives no break.
        std::string all;
        for (int i = 0; i < lines; ++i) all += text_->Get(i);
        c.TextOutFormatted(b.Left + margin / 2, yPos(frameWidth), all, true);
    } else {
        for (int i = 0; i < lines; ++i) {
            const std::string line = text_->Get(i);
            // A foot counts its lines from the bottom. With 3 lines of 16 and a frame of 2, the
            // first gets distance 34 and the last 2, which keeps them in reading order.
            const int y = atTop_ ? yPos(i * lineHeight + frameWidth) : yPos(lineHeight * (lines - i - 1) + frameWidth);
            int x = 0;
            switch (alignment_) {
                case taLeftJustify: x = b.Left + margin / 2; break;
                case taRightJustify: x = b.Right - c.TextWidth(line) - margin / 2; break;
                case taCenter: x = (b.Left + b.Right) / 2 - c.TextWidth(line) / 2; break;
            }
            c.TextOut(x, y, line);
        }
    }

    // PlotRect was not changed, so there is nothing to announce.
    if (custom) return;
    int gap = vertMargin_ + frameWidth;
    // Shadow and emboss need room only when the box is filled.
    if (!GetTransparent()) {
        if (GetShadow() && GetShadow()->GetVisible()) gap += GetShadow()->GetVertSize();
        if (GetEmboss() && GetEmboss()->GetVisible()) gap += GetEmboss()->GetVertSize();
    }
    if (!chart.FixedPlotRect) {
        // Example for a top title: PlotRect.Top 10, frame 2 and one line of 16 give a box from 10
        // to 30. With a margin of 5 the gap is 7, so the next title or the plot starts at 37.
        if (atTop_) chart.PlotRect.Top = b.Bottom + gap;
        else chart.PlotRect.Bottom = b.Bottom - gap - lines * lineHeight;
    }
    chart.ChartRectChanged();
}

// ---- TChartFootTitle ---------------------------------------------------------------------------
// clang-format off
QMX_BEGIN_CLASS(TChartFootTitle, TChartTitle)
QMX_END_CLASS()
// clang-format on

TChartFootTitle::TChartFootTitle(TCustomChart* chart) : TChartTitle(chart, false) {
    // Runs after the base constructor and replaces its blue; value and default again change
    // together.
    Font().SetColor(kFootRed);
    Font().DefaultColor = kFootRed;
    Font().SetStyle(TFontStyles{fsItalic});
    Font().DefaultStyle = TFontStyles{fsItalic};
}

}  // namespace qmx
