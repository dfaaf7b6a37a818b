// The legend's settings, its companions (symbol, title, items), its queries
// and the check-box clicks; the layout and drawing are in
// chart_legend_draw.cpp.
#include "charts/engine/chart.h"

#include <algorithm>

#include "charts/canvas/canvas.h"
#include "charts/engine/chart_legend_p.h"
#include "charts/engine/series.h"

namespace qmx {

// ---- TLegendSymbol -----------------------------------------------------------------------
// clang-format off
QMX_BEGIN_CLASS(TLegendSymbol, TPersistent)
    .Bool("Continuous", &TLegendSymbol::GetContinuous, &TLegendSymbol::SetContinuous).Default(false)
    .Bool("DefaultPen", &TLegendSymbol::GetDefaultPen, &TLegendSymbol::SetDefaultPen).Default(true)
    .Obj("Emboss", &TLegendSymbol::Emboss, &TLegendSymbol::SetEmboss)
    .Obj("Gradient", &TLegendSymbol::Gradient, &TLegendSymbol::SetGradient)
    .Obj("Pen", &TLegendSymbol::Pen, &TLegendSymbol::SetPen)
    .Enum("Position", &TLegendSymbol::GetPosition, &TLegendSymbol::SetPosition).Default(spLeft)
    .Obj("Shadow", &TLegendSymbol::Shadow, &TLegendSymbol::SetShadow)
    .Bool("Squared", &TLegendSymbol::GetSquared, &TLegendSymbol::SetSquared).Default(false)
    .Bool("Visible", &TLegendSymbol::GetVisible, &TLegendSymbol::SetVisible).Default(true)
    .Int("Width", &TLegendSymbol::GetWidth, &TLegendSymbol::SetWidth).Default(20)
    .Enum("WidthUnits", &TLegendSymbol::GetWidthUnits, &TLegendSymbol::SetWidthUnits).Default(lcsPercent)
    .Event("OnDraw", &TLegendSymbol::OnDraw)
QMX_END_CLASS()
// clang-format on

TLegendSymbol::TLegendSymbol(TCustomChartLegend* legend) : legend_(legend) {
    // One handler serves all four parts. It captures this, which is sound because the symbol owns
    // the parts and they die with it.
    auto changed = [this](TObject&) { Changed(); };
    pen_ = std::make_unique<TChartPen>(changed);
    gradient_ = std::make_unique<TPlotGradient>(changed);
    shadow_ = std::make_unique<TPlotShadow>(changed);
    emboss_ = std::make_unique<TPlotEmboss>(changed);
    // Visibility and colour are passed back as they already are; only the last argument brings in
    // a new value, here and for the emboss.
    shadow_->SetDefaults(shadow_->GetVisible(), shadow_->GetColor(), 3);
    emboss_->SetDefaults(emboss_->GetVisible(), emboss_->GetColor(), 3);
}

TLegendSymbol::~TLegendSymbol() = default;

void TLegendSymbol::Changed() {
    // A symbol without a legend, or with a legend that has no chart, has nothing to repaint.
    if (legend_ && legend_->Chart()) legend_->Chart()->Invalidate();
}

void TLegendSymbol::SetWidth(int v) {
    if (legend_ && legend_->Chart()) legend_->Chart()->ChangeIntegerField(width_, v);
    else width_ = v;
}

// Copies the settings into the emboss the symbol already owns and never keeps the pointer, so the
// caller's object stays the caller's. Null changes nothing. The setters for the gradient, pen and
// shadow work the same way.
void TLegendSymbol::SetEmboss(const TPlotEmboss* v) {
    if (v) emboss_->Assign(*v);
}
void TLegendSymbol::SetGradient(const TPlotGradient* v) {
    if (v) gradient_->Assign(*v);
}
void TLegendSymbol::SetPen(const TChartPen* v) {
    if (v) pen_->Assign(*v);
}
void TLegendSymbol::SetShadow(const TPlotShadow* v) {
    if (v) shadow_->Assign(*v);
}

void TLegendSymbol::Assign(const TPersistent& source) {
    const auto* s = dynamic_cast<const TLegendSymbol*>(&source);
    if (!s) {
        TPersistent::Assign(source);
        return;
    }
    // The plain fields are written without a call to Changed. The owned parts are assigned in
    // place, which keeps their change handlers pointing at this symbol. The legend link and OnDraw
    // are not copied.
    continuous_ = s->continuous_;
    gradient_->Assign(*s->gradient_);
    pen_->Assign(*s->pen_);
    position_ = s->position_;
    emboss_->Assign(*s->emboss_);
    shadow_->Assign(*s->shadow_);
    squared_ = s->squared_;
    width_ = s->width_;
    widthUnits_ = s->widthUnits_;
    visible_ = s->visible_;
}

int TLegendSymbol::CalcWidth(int w) const {
    if (!visible_) return 0;
    // A squared symbol follows the row height and ignores the width setting: rows of 18 pixels
    // give 13. ItemHeight selects the legend's font on the canvas, so this query changes the
    // canvas state.
    if (squared_) return (legend_ ? legend_->ItemHeight() : 0) - 5;
    if (widthUnits_ == lcsPixels) return width_;
    // In percent mode w is the width the percentage is taken of: 150 with the default of 20 gives
    // 30.
    return RoundHalfEven(w * width_ * 0.01);
}

void TLegendSymbol::Draw(TColor color, const TRect& r) {
    TCustomAxisPanel* chart = legend_ ? legend_->Chart() : nullptr;
    if (!chart) return;
    TCanvas3D& c = chart->Canvas3D();
    {
        // The effects fill with their own colour; the symbol keeps the brush.
        TBrush saved;
        saved.Assign(c.Brush());
        // Shadow and emboss are drawn before the rectangle, so that the symbol itself comes out on
        // top of them.
        if (shadow_->GetVisible() && shadow_->GetSize() != 0) shadow_->DrawRect(c, r);
        if (emboss_->GetVisible() && emboss_->GetSize() != 0) emboss_->DrawRect(c, r);
        c.Brush().Assign(saved);
    }
    // With the default pen the canvas keeps whatever pen the caller selected before the call.
    if (!defaultPen_) c.SelectPenWithColor(*pen_, pen_->GetColor());
    ICanvasGradient* canvasGradient = nullptr;
    if (gradient_->GetVisible()) {
        // The item's colour ends the gradient; no repaint for that.
        TChangeHandler quiet = std::move(gradient_->OnChange);
        gradient_->SetEndColor(color);
        // The handler has to go back in, or later edits of the gradient would no longer repaint
        // the chart.
        gradient_->OnChange = std::move(quiet);
        canvasGradient = c.GetGradient();
        // Without a canvas gradient the rectangle is filled by the brush as it stands, since the
        // item's colour is set on the brush only in the other branch.
        if (canvasGradient) canvasGradient->AssignGradient(*gradient_);
    } else {
        c.Brush().SetColor(color);
    }
    // The canvas gradient is the symbol's for this rectangle only.
    struct TGradientOff {
        ICanvasGradient* Gradient;
        // Done in a destructor so that the early return below switches the gradient off as well;
        // left on, it would carry over into what is drawn next.
        ~TGradientOff() {
            if (Gradient) Gradient->SetVisible(false);
        }
    } off{canvasGradient};
    if (c.Pen().GetStyle() == psClear && c.Brush().GetStyle() == bsClear) return;
    // A black symbol on a black background would vanish, so its outline turns white. A pen of the
    // symbol's own is left as the user chose it.
    if (defaultPen_ && c.Brush().GetColor() == kColorBlack && chart->GetLegendSymbolBackColor() == kColorBlack)
        c.Pen().SetColor(clWhite);
    c.RectangleOfRect(r);
}

// ---- TLegendTitle ------------------------------------------------------------------------
// clang-format off
QMX_BEGIN_CLASS(TLegendTitle, TPlotShape)
    .Enum("Bevel", &TLegendTitle::GetBevel, &TLegendTitle::SetBevel).Default(bvNone)
    .Int("BevelWidth", &TLegendTitle::GetBevelWidth, &TLegendTitle::SetBevelWidth).Default(2)
    .Obj("Brush", &TLegendTitle::Brush, &TLegendTitle::SetBrush)
    .Int("Color", &TLegendTitle::GetColor, &TLegendTitle::SetColor).Default(0xFFFFFF).Idents(ColorPropertyType())
    .Obj("Emboss", &TLegendTitle::GetEmboss, &TLegendTitle::SetEmboss)
        .Stored([](const TLegendTitle& t) { return t.GetEmboss() != nullptr; })
    .Obj("Font", &TLegendTitle::Font, &TLegendTitle::SetFont)
    .Obj("Frame", &TLegendTitle::Pen, &TLegendTitle::SetPen)
    .Obj("Gradient", &TLegendTitle::GetGradient, &TLegendTitle::SetGradient)
        .Stored([](const TLegendTitle& t) { return t.Brush().GradientIfAny() != nullptr; })
    .Obj("Picture", &TLegendTitle::GetPicture, &TLegendTitle::SetPicture)
        .Stored([](const TLegendTitle& t) { return t.HasPicture(); })
    .Obj("Shadow", &TLegendTitle::GetShadow, &TLegendTitle::SetShadow)
        .Stored([](const TLegendTitle& t) { return t.GetShadow() != nullptr; })
    .Enum("ShapeStyle", &TLegendTitle::GetShapeStyle, &TLegendTitle::SetShapeStyle).Default(fosRectangle)
    .Obj("Text", &TLegendTitle::Text, &TLegendTitle::SetText)
    .Enum("TextAlignment", &TLegendTitle::GetTextAlignment, &TLegendTitle::SetTextAlignment).Default(taLeftJustify)
    .Enum("TextFormat", &TLegendTitle::GetTextFormat, &TLegendTitle::SetTextFormat).Default(ttfNormal)
    .Int("Transparency", &TLegendTitle::GetTransparency, &TLegendTitle::SetTransparency).Default(0)
    .Bool("Transparent", &TLegendTitle::GetTransparent, &TLegendTitle::SetTransparent).Default(true)
    .Bool("Visible", &TLegendTitle::GetVisible, &TLegendTitle::SetVisible).Default(true)
QMX_END_CLASS()
// clang-format on

TLegendTitle::TLegendTitle(TCustomPlotPanel* panel) : TPlotShape(panel), text_(std::make_unique<TStringList>()) {
    // Edits made directly on the list of lines, not only those through SetText, reach Changed this
    // way.
    text_->OnChange = [this](TObject&) { Changed(); };
    SetTransparent(true);
    // The setting and its default are changed as a pair, here and for the bold font below. A
    // changed value with the old default would count as a departure from the default.
    TransparentDefault = true;
    Font().SetStyle(TFontStyles{fsBold});
    Font().DefaultStyle = TFontStyles{fsBold};
    // Either part may be missing, and a null pointer stays null through the cast, so each one is
    // tested before use.
    for (TPlotShadow* s : {static_cast<TPlotShadow*>(GetShadow()), static_cast<TPlotShadow*>(GetEmboss())})
        if (s) s->SetDefaults(s->GetVisible(), clSilver, 2);
}

TLegendTitle::~TLegendTitle() = default;

void TLegendTitle::SetText(const TStrings* v) {
    if (v) text_->Assign(*v);
}

void TLegendTitle::SetTextAlignment(TAlignment v) {
    if (textAlignment_ == v) return;
    textAlignment_ = v;
    Changed();
}

void TLegendTitle::Assign(const TPersistent& source) {
    if (const auto* s = dynamic_cast<const TLegendTitle*>(&source)) {
        // The title's own fields come first; the base call then runs for each source, whether it
        // is a legend title or some other object the base can deal with.
        text_->Assign(*s->text_);
        textAlignment_ = s->textAlignment_;
    }
    TPlotShape::Assign(source);
}

int TLegendTitle::CalcHeight() {
    if (!GetParent()) return 0;
    TCanvas3D& c = GetParent()->Canvas3D();
    c.SelectFont(Font());
    // Each line counts as high as a "W", whatever it contains. Two lines of 13 pixels make 26; an
    // opaque title adds 2, and a visible frame 1 pixel wide adds 2 more, which gives 30.
    int h = c.TextHeight("W") * text_->Count();
    if (!GetTransparent()) {
        h += 2;
        if (Pen().GetVisible()) h += 2 * Pen().GetWidth();
    }
    return h;
}

int TLegendTitle::CalcWidth() {
    if (!GetParent()) return 0;
    TCanvas3D& c = GetParent()->Canvas3D();
    c.SelectFont(Font());
    int widest = 0;
    for (int i = 0; i < text_->Count(); ++i) widest = std::max(widest, c.TextWidth(text_->Get(i)));
    // The width of one "W" is added as side margin, and DrawText leaves half of it on each side. A
    // widest line of 60 and a "W" of 10 give 70. The two methods have to change together.
    int w = widest + c.TextWidth("W");
    if (!GetTransparent()) {
        if (Pen().GetVisible()) w += 2 * Pen().GetWidth();
        if (GetShadow() && GetShadow()->GetVisible()) w += GetShadow()->GetHorizSize();
        if (GetEmboss() && GetEmboss()->GetVisible()) w += GetEmboss()->GetHorizSize();
    }
    return w;
}

TRect TLegendTitle::BoundsIn(const TRect& r) const {
    // The box starts with no height, Bottom being equal to Top; only the sides and the upper edge
    // are settled here, and the caller has to add the title's height.
    TRect b{r.Left + 2, r.Top + 2, r.Right - 2, r.Top + 2};
    if (GetTransparent()) return b;
    const TPlotShadow* shadow = GetShadow();
    const TPlotEmboss* emboss = GetEmboss();
    if (shadow && shadow->GetVisible()) {
        // The shadow's room is taken from the side it falls on. For r from 100 to 200 the box runs
        // from 102 to 198; a size of 3 pulls Right in to 195, while -3 moves Left to 105.
        const int hs = shadow->GetHorizSize();
        if (hs > 0) b.Right -= hs;
        else b.Left -= hs;
        if (shadow->GetVertSize() < 0) b.Top -= shadow->GetVertSize();
    }
    if (emboss && emboss->GetVisible()) {
        const int hs = emboss->GetHorizSize();
        if (hs > 0) b.Left -= hs;
        else b.Right -= hs;
        if (shadow && shadow->GetVertSize() < 0) b.Bottom -= emboss->GetVertSize();
    }
    return b;
}

void TLegendTitle::DrawText() {
    if (!GetParent()) return;
    TCanvas3D& c = GetParent()->Canvas3D();
    // The box is painted first so that the text lies over it. Its position comes from BoxBounds,
    // which therefore has to be set before this call.
    Draw();
    c.SelectFont(Font());
    c.SetTextAlign(TA_LEFT | TA_TOP);
    c.SetBackMode(kBackModeTransparent);
    const int lineHeight = c.TextHeight("W");
    const int margin = c.TextWidth("W");
    const TRect& b = BoxBounds;
    // Left-aligned HTML goes out as one string, so markup is not cut at the line ends. Centred and
    // right-aligned lines each need their own width to be placed, so they are drawn one at a time
    // below.
    if (GetTextFormat() == ttfHtml && textAlignment_ == taLeftJustify) {
        std::string all;
        for (int i = 0; i < text_->Count(); ++i) all += (i ? "\r" : "") + text_->Get(i);
        c.TextOutFormatted(b.Left + margin / 2, b.Top + 1, all, true);
        return;
    }
    for (int i = 0; i < text_->Count(); ++i) {
        const std::string& line = text_->Get(i);
        int x = b.Left + margin / 2;
        if (textAlignment_ == taRightJustify) x = b.Right - c.TextWidth(line) - margin / 2;
        else if (textAlignment_ == taCenter) x = (b.Left + b.Right) / 2 - c.TextWidth(line) / 2;
        c.TextOutFormatted(x, b.Top + 1 + i * lineHeight, line, GetTextFormat() == ttfHtml);
    }
}

// ---- TLegendItem, TLegendItems -------------------------------------------------------------
// clang-format off
QMX_BEGIN_CLASS(TLegendItem, TPersistent)
    .Int("Align", &TLegendItem::GetAlign, &TLegendItem::SetAlign)
    .Int("Left", &TLegendItem::GetLeft)
    .Int("Top", &TLegendItem::GetTop)
    .Str("Text", &TLegendItem::GetText, &TLegendItem::SetText)
    .Str("Text2", &TLegendItem::GetText2, &TLegendItem::SetText2)
QMX_END_CLASS()
// clang-format on

void TLegendItem::Take(std::string& field, const std::string& v) {
    // Writing back the same text stops here, so it neither marks the items as custom nor repaints
    // the chart.
    if (field == v) return;
    field = v;
    if (!legend_) return;
    legend_->Items().Custom = true;
    if (legend_->Chart()) legend_->Chart()->Invalidate();
}

void TLegendItem::SetText(const std::string& v) { Take(text_, v); }
void TLegendItem::SetText2(const std::string& v) { Take(text2_, v); }

TLegendItem& TLegendItems::Item(int index) {
    if (index < 0) throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    // Items are made on demand. Asking for index 5 of an empty list makes six slots, of which only
    // the last gets an item; the others stay null until they are asked for.
    if (index >= Count()) items_.resize(static_cast<size_t>(index) + 1);
    auto& slot = items_[static_cast<size_t>(index)];
    if (!slot) slot = std::make_unique<TLegendItem>(legend_);
    // The reference survives later growth of the list, because the slots hold pointers and only
    // those move. Clear ends its life.
    return *slot;
}

TLegendItem* TLegendItems::Existing(int index) const {
    if (index < 0 || index >= Count()) return nullptr;
    // Null also for a slot inside the list that was never filled, so callers have to test the
    // result even for an index below Count.
    return items_[static_cast<size_t>(index)].get();
}

void TLegendItems::Clear() {
    // Frees the items, so references obtained from Item must not be used afterwards. The Custom
    // flag keeps its value.
    items_.clear();
    if (legend_ && legend_->Chart()) legend_->Chart()->Invalidate();
}

// ---- TCustomChartLegend: settings ----------------------------------------------------------
// clang-format off
QMX_BEGIN_CLASS(TCustomChartLegend, TPlotCustomShapePosition)
QMX_END_CLASS()
// clang-format on

// clang-format off
QMX_BEGIN_CLASS(TChartLegend, TCustomChartLegend)
    .Enum("Alignment", &TChartLegend::GetAlignment, &TChartLegend::SetAlignment).Default(laRight)
    .Enum("Bevel", &TChartLegend::GetBevel, &TChartLegend::SetBevel).Default(bvNone)
    .Int("BevelWidth", &TChartLegend::GetBevelWidth, &TChartLegend::SetBevelWidth).Default(2)
    .Obj("Brush", &TChartLegend::Brush, &TChartLegend::SetBrush)
    .Bool("CheckBoxes", &TChartLegend::GetCheckBoxes, &TChartLegend::SetCheckBoxes).Default(false)
    .Enum("CheckBoxesStyle", &TChartLegend::GetCheckBoxesStyle, &TChartLegend::SetCheckBoxesStyle).Default(cbsCheck)
    .Int("Color", &TChartLegend::GetColor, &TChartLegend::SetColor).Default(0xFFFFFF).Idents(ColorPropertyType())
    .Int("ColorWidth", &TChartLegend::GetColorWidth, &TChartLegend::SetColorWidth).Default(20)
    .Bool("CurrentPage", &TChartLegend::GetCurrentPage, &TChartLegend::SetCurrentPage).Default(true)
    .Bool("CustomPosition", &TChartLegend::GetCustomPosition, &TChartLegend::SetCustomPosition).Default(false)
    .Obj("DividingLines", &TChartLegend::DividingLines, &TChartLegend::SetDividingLines)
    .Obj("Emboss", &TChartLegend::GetEmboss, &TChartLegend::SetEmboss)
        .Stored([](const TChartLegend& l) { return l.GetEmboss() != nullptr; })
    .Int("FirstValue", &TChartLegend::GetFirstValue, &TChartLegend::SetFirstValue).Default(0)
    .Obj("Font", &TChartLegend::Font, &TChartLegend::SetFont)
    .Bool("FontSeriesColor", &TChartLegend::GetFontSeriesColor, &TChartLegend::SetFontSeriesColor).Default(false)
    .Obj("Frame", &TChartLegend::Pen, &TChartLegend::SetPen)
    .Obj("Gradient", &TChartLegend::GetGradient, &TChartLegend::SetGradient)
        .Stored([](const TChartLegend& l) { return l.Brush().GradientIfAny() != nullptr; })
    .Int("HorizMargin", &TChartLegend::GetHorizMargin, &TChartLegend::SetHorizMargin).Default(0)
    .Bool("Inverted", &TChartLegend::GetInverted, &TChartLegend::SetInverted).Default(false)
    // Left and Top only with a custom position: every drawing moves the box,
    // and reading them back would pin it where it happened to be drawn.
    .Int("Left", &TChartLegend::GetLeft, &TChartLegend::SetLeft)
        .Stored([](const TChartLegend& l) { return l.GetCustomPosition(); })
    .Int("LeftPercent", &TChartLegend::GetLeftPercent, &TChartLegend::SetLeftPercent).Default(0)
    .Enum("LegendStyle", &TChartLegend::GetLegendStyle, &TChartLegend::SetLegendStyle).Default(lsAuto)
    // The constructor starts at 0, so 0 is always written and an absent
    // entry reads as 0 again.
    .Int("MaxNumRows", &TChartLegend::GetMaxNumRows, &TChartLegend::SetMaxNumRows).Default(10)
    .Obj("Picture", &TChartLegend::GetPicture, &TChartLegend::SetPicture)
        .Stored([](const TChartLegend& l) { return l.HasPicture(); })
    .Enum("PositionUnits", &TChartLegend::GetPositionUnits, &TChartLegend::SetPositionUnits).Default(muPixels)
    .Bool("ResizeChart", &TChartLegend::GetResizeChart, &TChartLegend::SetResizeChart).Default(true)
    .Obj("Shadow", &TChartLegend::GetShadow, &TChartLegend::SetShadow)
        .Stored([](const TChartLegend& l) { return l.GetShadow() != nullptr; })
    .Enum("ShapeStyle", &TChartLegend::GetShapeStyle, &TChartLegend::SetShapeStyle).Default(fosRectangle)
    .Obj("Symbol", &TChartLegend::Symbol, &TChartLegend::SetSymbol)
    .Enum("TextStyle", &TChartLegend::GetTextStyle, &TChartLegend::SetTextStyle).Default(ltsLeftValue)
    .Int("TextSymbolGap", &TChartLegend::GetTextSymbolGap, &TChartLegend::SetTextSymbolGap).Default(2)
    .Obj("Title", &TChartLegend::Title, &TChartLegend::SetTitle)
    .Int("Top", &TChartLegend::GetTop, &TChartLegend::SetTop)
        .Stored([](const TChartLegend& l) { return l.GetCustomPosition(); })
    .Int("TopPercent", &TChartLegend::GetTopPercent, &TChartLegend::SetTopPercent).Default(0)
    .Int("TopPos", &TChartLegend::GetTopPos, &TChartLegend::SetTopPos).Default(10)
    .Int("Transparency", &TChartLegend::GetTransparency, &TChartLegend::SetTransparency).Default(0)
    .Bool("Transparent", &TChartLegend::GetTransparent, &TChartLegend::SetTransparent).Default(false)
    .Int("VertMargin", &TChartLegend::GetVertMargin, &TChartLegend::SetVertMargin).Default(0)
    .Int("VertSpacing", &TChartLegend::GetVertSpacing, &TChartLegend::SetVertSpacing).Default(0)
    .Bool("Visible", &TChartLegend::GetVisible, &TChartLegend::SetVisible).Default(true)
QMX_END_CLASS()
// clang-format on

TCustomChartLegend::TCustomChartLegend(TCustomAxisPanel* chart, ILegendChart* extras)
    : TPlotCustomShapePosition(chart), chart_(chart), extras_(extras), items_(this) {
    // The symbol gets the legend itself, as it needs the row height and reaches the chart through
    // it. The title is a shape of its own on the chart's panel and does not know the legend.
    symbol_ = std::make_unique<TLegendSymbol>(this);
    dividingLines_ = std::make_unique<TChartHiddenPen>([this](TObject&) { Changed(); });
    title_ = std::make_unique<TLegendTitle>(chart);
    // A gradient that is absent or of another type is left alone. Otherwise each value is set
    // together with its default, so that an untouched legend gradient counts as unchanged.
    if (auto* g = dynamic_cast<TCustomPlotGradient*>(GetGradient())) {
        g->SetDirection(gdRightLeft);
        g->SetEndColor(clWhite);
        g->SetStartColor(clSilver);
        g->DefaultDirection = gdRightLeft;
        g->DefaultEndColor = clWhite;
        g->DefaultStartColor = clSilver;
    }
}

TCustomChartLegend::~TCustomChartLegend() = default;

void TCustomChartLegend::ChangeBool(bool& field, bool v) {
    // The chart gets the field by reference and makes the change itself; a legend without a chart
    // just stores the value. ChangeInt does the same for numbers.
    if (chart_) chart_->ChangeBooleanField(field, v);
    else field = v;
}

void TCustomChartLegend::ChangeInt(int& field, int v) {
    if (chart_) chart_->ChangeIntegerField(field, v);
    else field = v;
}

void TCustomChartLegend::SetFirstValue(int v) {
    // Thrown before the field is touched, so the old value stays in force. 0 is accepted.
    if (v < 0) throw LegendException("First Legend Value must be > 0");
    ChangeInt(firstValue_, v);
}

void TCustomChartLegend::SetLegendStyle(TLegendStyle v) {
    if (legendStyle_ == v) return;
    legendStyle_ = v;
    // Resolved before Changed, because ItemText and ClickCheckBox go by currentStyle_ and not by
    // legendStyle_; in the other order they could still answer for the old style.
    ResolveStyle();
    Changed();
}

void TCustomChartLegend::SetCheckBoxesStyle(TCheckBoxesStyle v) {
    if (checkBoxesStyle_ == v) return;
    checkBoxesStyle_ = v;
    // Radio buttons allow one choice, so the first active series shown in the legend stays on and
    // the later ones are switched off. With the second and third of three active, only the second
    // remains. Series hidden from the legend are passed over, and none is switched on when all are
    // off.
    if (v == cbsRadio && chart_) {
        bool first = true;
        for (TChartSeries* s : chart_->SeriesList()) {
            if (!s->GetActive() || !s->GetShowInLegend()) continue;
            if (!first) s->SetActive(false);
            first = false;
        }
    }
    Changed();
}

void TCustomChartLegend::SetDividingLines(const TChartHiddenPen* v) {
    if (v) dividingLines_->Assign(*v);
}
void TCustomChartLegend::SetSymbol(const TLegendSymbol* v) {
    if (v) symbol_->Assign(*v);
}
void TCustomChartLegend::SetTitle(const TLegendTitle* v) {
    if (v) title_->Assign(*v);
}

void TCustomChartLegend::Assign(const TPersistent& source) {
    if (const auto* s = dynamic_cast<const TCustomChartLegend*>(&source)) {
        // The fields are copied without going through the setters, so the radio rule of
        // SetCheckBoxesStyle is not applied here. currentStyle_ is not copied either and follows
        // at the next ResolveStyle; the chart, the items and the series chosen for the values also
        // stay this legend's own.
        alignment_ = s->alignment_;
        checkBoxes_ = s->checkBoxes_;
        checkBoxesStyle_ = s->checkBoxesStyle_;
        currentPage_ = s->currentPage_;
        dividingLines_->Assign(*s->dividingLines_);
        firstValue_ = s->firstValue_;
        fontSeriesColor_ = s->fontSeriesColor_;
        horizMargin_ = s->horizMargin_;
        inverted_ = s->inverted_;
        leftPercent_ = s->leftPercent_;
        legendStyle_ = s->legendStyle_;
        maxNumRows_ = s->maxNumRows_;
        positionUnits_ = s->positionUnits_;
        resizeChart_ = s->resizeChart_;
        symbol_->Assign(*s->symbol_);
        textStyle_ = s->textStyle_;
        title_->Assign(*s->title_);
        topPos_ = s->topPos_;
        topPercent_ = s->topPercent_;
        vertMargin_ = s->vertMargin_;
        vertSpacing_ = s->vertSpacing_;
    }
    TPlotCustomShapePosition::Assign(source);
}

// ---- queries -------------------------------------------------------------------------------
TChartSeries* TCustomChartLegend::LegendSeries(int n) const {
    // With check boxes on, inactive series are counted too. They must keep their row, or a series
    // that was unchecked could not be checked again.
    return chart_ ? chart_->NthLegendSeries(n, !checkBoxes_) : nullptr;
}

TLegendStyle TCustomChartLegend::ResolvedStyle() const {
    if (legendStyle_ != lsAuto) return legendStyle_;
    // Automatic style lists the series when there are several active ones or when check boxes need
    // rows to stand in; a single active series without check boxes lists its values.
    return checkBoxes_ || (chart_ && chart_->CountActiveSeries() > 1) ? lsSeries : lsValues;
}

// The result is kept in currentStyle_, and the queries below read it from there. It has to be
// refreshed whenever the check boxes or the number of active series may have changed the outcome.
void TCustomChartLegend::ResolveStyle() { currentStyle_ = ResolvedStyle(); }

bool TCustomChartLegend::ShouldDraw() const {
    // Asked before the drawing resolves the style: resolved here for itself.
    const bool boxes = checkBoxes_ && ResolvedStyle() != lsValues;
    // With check boxes the legend stays even when no series is active, as it is then the place to
    // switch one on again. A list of values has no such use and needs an active series.
    return GetVisible() && (boxes || (chart_ && chart_->CountActiveSeries() > 0));
}

TChartSeries* TCustomChartLegend::ValuesSeries() const {
    if (!chart_) return nullptr;
    const auto& list = chart_->SeriesList();
    // Only while it is one of the chart's: a series freed or taken away
    // since leaves the choice to the chart again, never a stale pointer.
    if (shownSeries_ && std::find(list.begin(), list.end(), shownSeries_) != list.end()) return shownSeries_;
    TChartSeries* firstActive = nullptr;
    for (TChartSeries* s : list)
        if (s->GetActive()) {
            firstActive = s;
            break;
        }
    // An active series shown in the legend is preferred. When all active ones are hidden from it,
    // the first active is used all the same, and null comes back only when none is active.
    if (firstActive && firstActive->GetShowInLegend()) return firstActive;
    for (TChartSeries* s : list)
        if (s->GetActive() && s->GetShowInLegend()) return s;
    return firstActive;
}

std::string TCustomChartLegend::ItemText(int index) const {
    if (!chart_) return {};
    switch (currentStyle_) {
        case lsSeries: return chart_->NthLegendSeriesTitle(index, !checkBoxes_);
        case lsValues:
            if (TChartSeries* s = ValuesSeries()) return chart_->LegendTextOf(*s, index);
            return {};
        case lsLastValues:
            if (TChartSeries* s = LegendSeries(index)) return chart_->LegendTextOf(*s, s->PointCount() - 1);
            return {};
        case lsSeriesGroups: {
            TSeriesGroups& groups = chart_->SeriesGroups();
            // An index outside the groups gives an empty text instead of reaching into the list.
            return index >= 0 && index < groups.Count() ? groups.GetGroup(index).GetName() : std::string();
        }
        case lsAuto: break;
    }
    return {};
}

int TCustomChartLegend::ItemHeight() {
    if (!chart_) return 0;
    TCanvas3D& c = chart_->Canvas3D();
    // Measuring needs the legend's font, and it stays selected on the canvas afterwards.
    c.SelectFont(Font());
    int h = c.TextHeight("W");
    if (CheckBoxesShown()) h = std::max(17, h);
    h += vertSpacing_;
    if (AlignedLeftOrRight() && dividingLines_->GetVisible()) h += dividingLines_->GetWidth();
    return h;
}

bool TCustomChartLegend::ClickCheckBox(int index) {
    // False tells the caller that the click was not for a check box. Past this point the answer is
    // true even when no series or group matches the index.
    if (!CheckBoxesShown() || index == -1 || !chart_) return false;
    if (currentStyle_ == lsSeriesGroups) {
        TSeriesGroups& groups = chart_->SeriesGroups();
        if (index < 0 || index >= groups.Count()) return true;
        if (checkBoxesStyle_ == cbsRadio) {
            // Each group is set, the clicked one on and the others off, so clicking the chosen
            // group again leaves it on.
            for (int g = 0; g < groups.Count(); ++g) groups.GetGroup(g).SetActive(g == index ? gaYes : gaNo);
        } else {
            TSeriesGroup& group = groups.GetGroup(index);
            // Only a group that is entirely off is switched on; in any other state the click
            // switches it off.
            group.SetActive(group.GetActive() == gaNo ? gaYes : gaNo);
        }
        return true;
    }
    if (checkBoxesStyle_ == cbsRadio) {
        // Every legend series is counted here, active or not.
        for (int n = 0;; ++n) {
            TChartSeries* s = chart_->NthLegendSeries(n, false);
            // The count of legend series is not asked for beforehand; the first null marks the
            // end.
            if (!s) break;
            s->SetActive(n == index);
        }
    } else if (TChartSeries* s = LegendSeries(index)) {
        // Check boxes toggle one series and leave the others as they are. LegendSeries numbers the
        // rows as ItemText does for the series style, so the index matches the row that was
        // clicked.
        s->SetActive(!s->GetActive());
    }
    return true;
}

}  // namespace qmx
