/*
 * Chooses, words, sizes, places, paints and hit-tests the text boxes of a chart series' points,
 * and streams their settings. MarkedPoints picks the points and BuildMarkText gives their text;
 * BoxSize and PlaceMark turn text measurements into a place, which StoreAndPaintMark records and
 * then paints. Positions and per-point items are two sparse lists indexed by point, with null for
 * a slot nobody has filled, so both must shift together when points are deleted. BoxSize also
 * leaves behind the pixel margins that the text drawing reads, so a mark has to be measured before
 * it is painted.
 */
#include "charts/engine/series.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "charts/canvas/effects.h"
#include "charts/canvas/utilities.h"
#include "charts/engine/chart.h"
#include "charts/engine/marks_symbol_p.h"
#include "charts/engine/series_marks_p.h"
#include "platform/components/component_stream.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/sysutils.h"

namespace qmx {

namespace {
// The system's tooltip background: the marks' and items' colour.
constexpr TColor kMarkColor = static_cast<TColor>(0xFF000018);

// Erases the slots and moves later ones down. A start outside the list is refused, not clipped,
// while a quantity past the end is cut: with 5 slots, start 3 and quantity 10 erase slots 3 and 4.
template <class T>
void DeleteRange(std::vector<std::unique_ptr<T>>& v, int start, int quantity) {
    const int size = static_cast<int>(v.size());
    if (start < 0 || start >= size || quantity <= 0) return;
    v.erase(v.begin() + start, v.begin() + std::min(size, start + quantity));
}

// Nearest integer, halves to even.
int RoundEven(double v) { return static_cast<int>(std::nearbyint(v)); }

// The grey, size-3 shadow and emboss of marks and their items.
void MarkEffectDefaults(TPlotShadow& s) { s.SetDefaults(s.GetVisible(), 0x808080, 3); }
}  // namespace

// ---- positions ------------------------------------------------------------------------------
TSeriesMarkPosition* TSeriesMarksPositions::GetPosition(int index) const {
    // Null has two meanings here, an index outside the list and a slot that was never filled, so
    // callers must test the result even for an index below Count().
    if (index < 0 || index >= Count()) return nullptr;
    return items_[static_cast<size_t>(index)].get();
}

// Grows the list on demand and fills only the requested slot: index 5 on an empty list makes six
// slots, the first five null. The index must not be negative. Each position has its own heap
// block, so a returned reference survives later growth, but not deletion of its slot.
TSeriesMarkPosition& TSeriesMarksPositions::Ensure(int index) {
    if (index >= Count()) items_.resize(static_cast<size_t>(index) + 1);
    auto& slot = items_[static_cast<size_t>(index)];
    if (!slot) slot = std::make_unique<TSeriesMarkPosition>();
    return *slot;
}

void TSeriesMarksPositions::SetPosition(int index, const TSeriesMarkPosition& p) { Ensure(index) = p; }

// Unfilled slots count as not custom.
bool TSeriesMarksPositions::ExistCustom() const {
    return std::any_of(items_.begin(), items_.end(), [](const auto& p) { return p && p->Custom; });
}

void TSeriesMarksPositions::Delete(int start, int quantity) { DeleteRange(items_, start, quantity); }

// Centres the box on x and lets its last pixel row fall on y, which the + 1 does: with Width 21,
// Height 10 and the point (50, 100) the top left is (40, 91), covering rows 91 to 100. Width and
// Height must be set before the call. Both arrow ends collapse onto the point until a caller moves
// one.
void TSeriesMarksPositions::MoveMarkTo(TSeriesMarkPosition& p, int x, int y) {
    p.ArrowEnd = {x, y};
    p.ArrowStart = p.ArrowEnd;
    p.TopLeft.X = x - p.Width / 2;
    p.TopLeft.Y = y - p.Height + 1;
}

// ---- margins --------------------------------------------------------------------------------
// clang-format off
QMX_BEGIN_CLASS(TMargins, TPersistent)
    .Int("Left", &TMargins::GetLeft, &TMargins::SetLeft).Stored(&TMargins::LeftStored)
    .Int("Top", &TMargins::GetTop, &TMargins::SetTop).Default(5)
    .Int("Right", &TMargins::GetRight, &TMargins::SetRight).Stored(&TMargins::RightStored)
    .Int("Bottom", &TMargins::GetBottom, &TMargins::SetBottom).Default(5)
    .Enum("Units", &TMargins::GetUnits, &TMargins::SetUnits).Default(maPercentFont)
QMX_END_CLASS()
// clang-format on

void TMargins::Assign(const TPersistent& source) {
    // A source of another type is left to the base class, and no margin changes here.
    const auto* m = dynamic_cast<const TMargins*>(&source);
    if (!m) {
        TPersistent::Assign(source);
        return;
    }
    Left = m->Left;
    Top = m->Top;
    Right = m->Right;
    Bottom = m->Bottom;
    Units = m->Units;
}

// Turns the margins into pixels according to Units and keeps them in the pix fields, leaving the
// settings themselves alone. They are a cache: a changed margin has no effect on them until the
// next call.
void TMargins::Calculate(int width, int height, int fontHeight) {
    switch (Units) {
        case maPercentFont: {
            // Each margin unit is worth a fiftieth of the font height. With a height of 16 the
            // factor is 0.32, so a margin of 20 gives 6.4, rounded to 6, and a margin of 5 gives
            // 1.6, rounded to 2.
            const double f = 0.02 * fontHeight;
            pixLeft_ = RoundEven(Left * f);
            pixTop_ = RoundEven(Top * f);
            pixRight_ = RoundEven(Right * f);
            pixBottom_ = RoundEven(Bottom * f);
            break;
        }
        case maPercentSize:
            // Horizontal margins follow the width and vertical ones the height, so 10 on a 200 by
            // 40 text gives 20 pixels at a side and 4 at the top.
            pixLeft_ = RoundEven(Left * 0.01 * width);
            pixRight_ = RoundEven(Right * 0.01 * width);
            pixTop_ = RoundEven(Top * 0.01 * height);
            pixBottom_ = RoundEven(Bottom * 0.01 * height);
            break;
        case maPixels:
            pixLeft_ = Left;
            pixTop_ = Top;
            pixRight_ = Right;
            pixBottom_ = Bottom;
            break;
    }
}

// ---- items ----------------------------------------------------------------------------------
// clang-format off
QMX_BEGIN_CLASS(TMarksItem, TPlotCustomShape)
    .Enum("Bevel", &TMarksItem::GetBevel, &TMarksItem::SetBevel).Default(bvNone)
    .Int("BevelWidth", &TMarksItem::GetBevelWidth, &TMarksItem::SetBevelWidth).Default(2)
    .Int("Color", &TMarksItem::GetColor, &TMarksItem::SetColor).Default(kMarkColor).Idents(ColorPropertyType())
    .Obj("Emboss", &TMarksItem::GetEmboss, &TMarksItem::SetEmboss)
        .Stored([](const TMarksItem& m) { return m.GetEmboss() != nullptr; })
    .Obj("Font", &TMarksItem::Font, &TMarksItem::SetFont)
    .Obj("Gradient", &TMarksItem::GetGradient, &TMarksItem::SetGradient)
        .Stored([](const TMarksItem& m) { return m.Brush().GradientIfAny() != nullptr; })
    .Obj("Picture", &TMarksItem::GetPicture, &TMarksItem::SetPicture)
        .Stored([](const TMarksItem& m) { return m.HasPicture(); })
    .Obj("Shadow", &TMarksItem::GetShadow, &TMarksItem::SetShadow)
        .Stored([](const TMarksItem& m) { return m.GetShadow() != nullptr; })
    .Enum("ShapeStyle", &TMarksItem::GetShapeStyle, &TMarksItem::SetShapeStyle).Default(fosRectangle)
    .Str("Text", &TMarksItem::GetTextLines, &TMarksItem::SetTextLines)
    .Int("Transparency", &TMarksItem::GetTransparency, &TMarksItem::SetTransparency).Default(0)
    .Bool("Transparent", &TMarksItem::GetTransparent, &TMarksItem::SetTransparent).Default(false)
QMX_END_CLASS()
// clang-format on

TMarksItem::TMarksItem(TCustomPlotPanel* panel) : TPlotCustomShape(nullptr) {
    // The shape's constructor gave its own effect defaults; the chart comes
    // last so that setting up repaints nothing.
    if (TPlotShadow* s = GetShadow()) ShadowDefaults(*s);
    if (TPlotEmboss* e = GetEmboss()) EmbossDefaults(*e);
    SetColor(kMarkColor);
    // Attaching the chart must stay the last step, after every setter above.
    SetParent(panel);
}

void TMarksItem::EmbossDefaults(TPlotEmboss& e) { MarkEffectDefaults(e); }
void TMarksItem::ShadowDefaults(TPlotShadow& s) { MarkEffectDefaults(s); }

void TMarksItem::Assign(const TPersistent& source) {
    TPlotCustomShape::Assign(source);
    // Lines come only from another marks item; any other source supplies no more than what the
    // shape's own Assign takes from it.
    if (const auto* item = dynamic_cast<const TMarksItem*>(&source)) Text = item->Text;
}

// Joins the lines with CR LF between them and none at the end. A single empty line therefore gives
// the same empty string as no lines at all, and SetTextLines reads both back as no lines.
std::string TMarksItem::GetTextLines() const {
    std::string t;
    for (size_t i = 0; i < Text.size(); ++i) t += (i ? "\r\n" : "") + Text[i];
    return t;
}

// Splits at CR LF pairs only; a lone CR or LF stays inside its line. A trailing pair yields a last
// empty line, so "a\r\n" becomes "a" and "". The empty string gives no lines, which makes
// BuildMarkText fall back to the text of the marks' style.
void TMarksItem::SetTextLines(const std::string& v) {
    Text.clear();
    if (v.empty()) return;
    size_t start = 0;
    for (;;) {
        const size_t end = v.find("\r\n", start);
        Text.push_back(v.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 2;
    }
}

// Creates the item if its slot is empty, growing the list with null slots up to it; the index must
// not be negative. A new item takes the owner's chart at once, or none when there is no owner. Use
// Existing to look without creating.
TMarksItem& TMarksItems::GetItem(int index) {
    if (index >= Count()) items_.resize(static_cast<size_t>(index) + 1);
    auto& slot = items_[static_cast<size_t>(index)];
    if (!slot) slot = std::make_unique<TMarksItem>(owner_ ? owner_->GetParent() : nullptr);
    return *slot;
}

void TMarksItems::Clear() {
    items_.clear();
    // The chart is repainted because the items' own texts and looks have just gone. Delete, by
    // contrast, asks for no repaint.
    if (owner_ && owner_->GetParent()) owner_->GetParent()->Invalidate();
}

// Empty slots need nothing here, since GetItem gives an item the current chart when it creates it.
void TMarksItems::SetParent(TCustomPlotPanel* chart) {
    for (auto& item : items_)
        if (item) item->SetParent(chart);
}

TMarksItem* TMarksItems::Existing(int index) const {
    if (index < 0 || index >= Count()) return nullptr;
    return items_[static_cast<size_t>(index)].get();
}

void TMarksItems::Delete(int start, int quantity) { DeleteRange(items_, start, quantity); }

// ---- marks ----------------------------------------------------------------------------------
// clang-format off
QMX_BEGIN_CLASS(TSeriesMarks, TPlotCustomShape)
    .Int("Angle", &TSeriesMarks::GetAngle, &TSeriesMarks::SetAngle).Default(0)
    // The callout's pen and length: the callout keeps them in the stream.
    .Obj("Arrow", &TSeriesMarks::GetArrow, &TSeriesMarks::SetArrow).NotStored()
    .Int("ArrowLength", &TSeriesMarks::GetArrowLength, &TSeriesMarks::SetArrowLength).NotStored()
    // The shape's Color under its older name.
    .Int("BackColor", &TSeriesMarks::GetColor, &TSeriesMarks::SetColor).NotStored().Idents(ColorPropertyType())
    .Enum("Bevel", &TSeriesMarks::GetBevel, &TSeriesMarks::SetBevel).Default(bvNone)
    .Int("BevelWidth", &TSeriesMarks::GetBevelWidth, &TSeriesMarks::SetBevelWidth).Default(2)
    .Obj("Brush", &TSeriesMarks::Brush, &TSeriesMarks::SetBrush)
    .Obj("Callout", &TSeriesMarks::GetCallout, &TSeriesMarks::SetCallout)
        .Stored([](const TSeriesMarks& m) { return m.CalloutIfAny() != nullptr; })
    .Bool("Clip", &TSeriesMarks::GetClip, &TSeriesMarks::SetClip).Default(false)
    .Int("Color", &TSeriesMarks::GetColor, &TSeriesMarks::SetColor).Default(kMarkColor).Idents(ColorPropertyType())
    .Int("DrawEvery", &TSeriesMarks::GetDrawEvery, &TSeriesMarks::SetDrawEvery).Default(1)
    .Obj("Emboss", &TSeriesMarks::GetEmboss, &TSeriesMarks::SetEmboss)
        .Stored([](const TSeriesMarks& m) { return m.GetEmboss() != nullptr; })
    .Obj("Font", &TSeriesMarks::Font, &TSeriesMarks::SetFont)
    .Obj("Frame", &TSeriesMarks::Pen, &TSeriesMarks::SetPen)
    .Obj("Gradient", &TSeriesMarks::GetGradient, &TSeriesMarks::SetGradient)
        .Stored([](const TSeriesMarks& m) { return m.Brush().GradientIfAny() != nullptr; })
    .Obj("Margins", &TSeriesMarks::Margins, &TSeriesMarks::SetMargins)
    .Bool("MultiLine", &TSeriesMarks::GetMultiLine, &TSeriesMarks::SetMultiLine).Default(false)
    .Obj("Picture", &TSeriesMarks::GetPicture, &TSeriesMarks::SetPicture)
        .Stored([](const TSeriesMarks& m) { return m.HasPicture(); })
    .Obj("Shadow", &TSeriesMarks::GetShadow, &TSeriesMarks::SetShadow)
        .Stored([](const TSeriesMarks& m) { return m.GetShadow() != nullptr; })
    .Enum("ShapeStyle", &TSeriesMarks::GetShapeStyle, &TSeriesMarks::SetShapeStyle).Default(fosRectangle)
    .Enum("Style", &TSeriesMarks::GetStyle, &TSeriesMarks::SetStyle).Default(smsLabel)
    .Obj("Symbol", &TSeriesMarks::GetSymbol, &TSeriesMarks::SetSymbol)
        .Stored([](const TSeriesMarks& m) { return m.SymbolIfAny() != nullptr; })
    .Enum("TextAlign", &TSeriesMarks::GetTextAlign, &TSeriesMarks::SetTextAlign).Default(taCenter)
    .Int("Transparency", &TSeriesMarks::GetTransparency, &TSeriesMarks::SetTransparency).Default(0)
    .Bool("Transparent", &TSeriesMarks::GetTransparent, &TSeriesMarks::SetTransparent)
        .Stored([](const TSeriesMarks& m) { return m.GetTransparent() != m.TransparentDefault; })
    .Bool("Visible", &TSeriesMarks::GetVisible, &TSeriesMarks::SetVisible).Default(false)
QMX_END_CLASS()
// clang-format on

void TSeriesMarks::DefineProperties(TFiler& filer) {
    TPlotCustomShape::DefineProperties(filer);
    const auto* reader = dynamic_cast<const TReader*>(&filer);
    // The registry is known only while loading. The read callback dereferences it, so that
    // callback relies on being run by a TReader; when writing it stays null and unused.
    const TClassRegistry* registry = reader ? &reader->Registry() : nullptr;
    filer.DefineBinaryProperty(
        "Items", [this, registry](TStream& s) { ReadItems(s, *registry); }, [this](TStream& s) { WriteItems(s); },
        items_.Count() > 0);
}

// Writes the slot count, then one property list per slot. An unfilled slot still writes its empty
// list, so that later items keep their index: items at 0 and 2 give a count of 3 with an empty
// list in the middle. ReadItems must follow the same layout.
void TSeriesMarks::WriteItems(TStream& stream) const {
    stream.WriteInt32(items_.Count());
    TWriter writer(stream);
    for (int i = 0; i < items_.Count(); ++i) {
        writer.WriteListBegin();
        if (const TMarksItem* item = items_.Existing(i)) writer.WriteProperties(*item);
        writer.WriteListEnd();
    }
}

// Reads what WriteItems wrote. The count is checked before any item is made, and the product is
// taken in 64 bits so that a huge count cannot wrap and pass the test.
void TSeriesMarks::ReadItems(TStream& stream, const TClassRegistry& registry) {
    const int32_t count = stream.ReadInt32();
    // Every entry takes at least its two list markers.
    if (count < 0 || static_cast<int64_t>(count) * 2 > stream.Remaining())
        throw EReadError("Marks Items: count " + std::to_string(count) + " does not fit the data");
    // Marks the items as loaded ones, which keeps ClearPositionsAndItems from throwing them away.
    // An empty block resets the flag.
    items_.LoadingCustom = count > 0;
    TReader reader(stream, registry);
    for (int i = 0; i < count; ++i) {
        // An empty list still creates an item here, so a slot that was null when written comes
        // back as an item with default settings.
        TMarksItem& item = items_.GetItem(i);
        reader.ReadListBegin();
        while (!reader.EndOfList()) reader.ReadProperty(item);
        reader.ReadListEnd();
    }
}

TSeriesMarks::TSeriesMarks(TChartSeries& series) : series_(series) {
    // The shape's constructor gave its own effect defaults.
    if (TPlotShadow* s = GetShadow()) ShadowDefaults(*s);
    if (TPlotEmboss* e = GetEmboss()) EmbossDefaults(*e);
    // Colour and visibility repeat the Default values in the property table above; the two places
    // have to change together.
    SetColor(kMarkColor);
    SetVisible(false);
    margins_.SetDefaultHoriz(20);
    // The marks' gradient runs right to left from silver to white; these are
    // also what the stream leaves out.
    Brush().SetGradientFactory([](TChangeHandler h) {
        auto g = std::make_unique<TPlotGradient>();
        g->SetDirection(gdRightLeft);
        g->SetStartColor(0xC0C0C0);
        g->SetEndColor(0xFFFFFF);
        // The Default fields repeat the three values just set, so a gradient nobody has touched
        // counts as unchanged when it is streamed.
        g->DefaultDirection = gdRightLeft;
        g->DefaultStartColor = 0xC0C0C0;
        g->DefaultEndColor = 0xFFFFFF;
        // The change handler is attached last, so the setters above do not report a change for a
        // gradient still being built.
        g->OnChange = std::move(h);
        return std::unique_ptr<ICanvasGradient>(std::move(g));
    });
}

TSeriesMarks::~TSeriesMarks() = default;

void TSeriesMarks::EmbossDefaults(TPlotEmboss& e) { MarkEffectDefaults(e); }
void TSeriesMarks::ShadowDefaults(TPlotShadow& s) { MarkEffectDefaults(s); }

void TSeriesMarks::RepaintSeries() { series_.Repaint(); }

// The value is used as a divisor in Clicked and MarkedPoints, so anything below 1 is raised to 1,
// which marks every point.
void TSeriesMarks::SetDrawEvery(int v) { Store(drawEvery_, v < 1 ? 1 : v); }

// Passes the chart on to the parts that exist already. The callout, the symbol and the items are
// created late and pick up the current chart at that moment, so nothing has to be created here.
void TSeriesMarks::SetParent(TCustomPlotPanel* chart) {
    TPlotCustomShape::SetParent(chart);
    if (callout_) callout_->SetParent(chart);
    if (symbol_) symbol_->SetParent(chart);
    items_.SetParent(chart);
}

void TSeriesMarks::Assign(const TPersistent& source) {
    const auto* m = dynamic_cast<const TSeriesMarks*>(&source);
    // Copying onto itself must skip this block, because clearing the items would destroy the very
    // entries to be copied. Neither the stored positions nor the LoadingCustom flag is copied
    // here.
    if (m && m != this) {
        Angle = m->Angle;
        // A source without a callout removes the one held here, and the symbol below works the
        // same way. The pointers are read from the fields, not through the getters, which would
        // create the parts in the source.
        SetCallout(m->callout_.get());
        Clip = m->Clip;
        drawEvery_ = m->drawEvery_;
        Style = m->Style;
        margins_.Assign(m->margins_);
        MultiLine = m->MultiLine;
        SetSymbol(m->symbol_.get());
        TextAlign = m->TextAlign;
        items_.Clear();
        // The source stays as it is: its missing entries are copied as
        // fresh default items.
        for (int i = 0; i < m->items_.Count(); ++i) {
            if (const TMarksItem* item = m->items_.Existing(i)) items_.GetItem(i).Assign(*item);
            else items_.GetItem(i);
        }
    }
    TPlotCustomShape::Assign(source);
}

// ---- callout and symbol ------------------------------------------------------------------------
TMarksCallout* TSeriesMarks::GetCallout() const {
    // The callout is made on first request, even through a const object, so merely reading it
    // changes what exists. Code that only wants to know whether there is one must use CalloutIfAny
    // or test the field.
    if (!callout_) {
        callout_ = std::make_unique<TMarksCallout>(&series_);
        callout_->SetParent(parent_);
    }
    return callout_.get();
}

// Null removes the callout; otherwise the settings are copied into the callout held here, and the
// argument stays with the caller. SetSymbol follows the same rule.
void TSeriesMarks::SetCallout(const TMarksCallout* v) {
    if (!v) callout_.reset();
    else GetCallout()->Assign(*v);
}

TSeriesMarksSymbol* TSeriesMarks::GetSymbol() const {
    // Created on first request like the callout, so PaintMark and MoveMarkTo test the field
    // instead of calling this.
    if (!symbol_) symbol_ = std::make_unique<TSeriesMarksSymbol>(parent_);
    return symbol_.get();
}

TPlotCustomShape& TSeriesMarks::SymbolShape() const { return *GetSymbol(); }

void TSeriesMarks::SetSymbol(const TSeriesMarksSymbol* v) {
    if (!v) symbol_.reset();
    else GetSymbol()->Assign(*v);
}

// The arrow and its length live in the callout, so even reading one of them through these four
// methods creates it.
TWhitePen* TSeriesMarks::GetArrow() const { return &GetCallout()->Arrow(); }
void TSeriesMarks::SetArrow(const TWhitePen* v) { GetCallout()->SetArrow(v); }
int TSeriesMarks::GetArrowLength() const { return GetCallout()->GetLength(); }
void TSeriesMarks::SetArrowLength(int v) { GetCallout()->SetLength(v); }

// The shape whose look applies to a point: beyond the item list that is the marks object itself.
// Within the list an empty slot does not fall back to it but is filled with a default item, so
// with items at 0 and 2, asking for 1 creates an item.
TPlotCustomShape& TSeriesMarks::MarkItem(int index) {
    if (index < 0 || index >= items_.Count()) return *this;
    return items_.GetItem(index);
}

// Positions go every time, but items loaded from a stream stay. The count is tested first because
// Clear asks the chart to repaint even when the list is empty.
void TSeriesMarks::ClearPositionsAndItems() {
    positions_.Clear();
    if (!items_.LoadingCustom && items_.Count() > 0) items_.Clear();
}

// Both lists are indexed by point, so they must lose the same range or later marks would take a
// neighbour's place or text.
void TSeriesMarks::DeletePoints(int start, int quantity) {
    positions_.Delete(start, quantity);
    items_.Delete(start, quantity);
}

// Exchanges a freshly computed position with the stored one. Normally p is stored; if the stored
// place is custom it wins and is copied back into p, so the caller must go on with p as it is
// after the call.
void TSeriesMarks::StorePosition(int index, TSeriesMarkPosition& p) {
    TSeriesMarkPosition& stored = positions_.Ensure(index);
    if (!stored.Custom) {
        stored = p;
        return;
    }
    // The computed arrow start is saved before p is overwritten, because with ArrowStartFixed it
    // has to survive while the rest of the custom place applies.
    const TPoint arrowStart = p.ArrowStart;
    p = stored;
    if (stored.ArrowStartFixed) p.ArrowStart = arrowStart;
}

void TSeriesMarks::PlaceMark(TSeriesMarkPosition& p, int width, int height, int x, int y) {
    // The size comes first, since MoveMarkTo derives the top left from it.
    p.Width = width;
    p.Height = height;
    TSeriesMarksPositions::MoveMarkTo(p, x, y);
}

// Gives the outer size of a mark from its measured text, and refreshes the pixel margins that
// DrawMarkText uses later. Skipping this call would draw the text with the margins of an earlier
// measurement.
TSize TSeriesMarks::BoxSize(int textWidth, int lineCount, int lineHeight) {
    int w = textWidth;
    int h = lineCount * lineHeight;
    margins_.Calculate(w, h, lineHeight);
    w += margins_.HorizSize();
    h += margins_.VertSize();
    // A visible frame adds its width beyond the first pixel, so a pen of 1 adds nothing and a pen
    // of 3 adds 2. A hidden frame adds 1.
    const int grow = Pen().GetVisible() ? Pen().GetWidth() - 1 : 1;
    return {w + grow, h + grow};
}

void TSeriesMarks::MoveMarkTo(TSeriesMarkPosition& p, int x, int y) {
    TSeriesMarksPositions::MoveMarkTo(p, x, y);
    if (!symbol_) return;
    TRect& b = symbol_->BoxBounds;
    const int w = b.Right - b.Left, h = b.Bottom - b.Top;
    // The symbol's box keeps its size and moves along, 2 pixels inside the mark's new top left
    // corner.
    b = TRect{p.TopLeft.X + 2, p.TopLeft.Y + 2, p.TopLeft.X + 2 + w, p.TopLeft.Y + 2 + h};
}

// Returns the point whose mark lies under the pixel, or -1. The search runs from the last point
// down, so where marks overlap the highest index wins. It relies on stored positions, so a mark
// that was never stored cannot be hit.
int TSeriesMarks::Clicked(int x, int y) const {
    const int angle = Angle % 360;
    for (int i = positions_.Count() - 1; i >= 0; --i) {
        // Points skipped by DrawEvery may still have a stored position, but must not answer to a
        // click.
        if (i % drawEvery_ != 0) continue;
        const TSeriesMarkPosition* p = positions_.GetPosition(i);
        if (!p) continue;
        const TPoint corner = ScreenLeftTop(p->ArrowEnd, p->TopLeft);
        const TRect r{corner.X, corner.Y, corner.X + p->Width, corner.Y + p->Height};
        if (angle > 0) {
            // The box turns about its centre as the drawn text shape does.
            if (IsPointInPolygon(TPoint{x, y}, RotateRectCorners(r, angle).P)) return i;
        } else if (x >= r.Left && x <= r.Right && y >= r.Top && y <= r.Bottom) {
            return i;
        }
    }
    return -1;
}

// The mark's box on screen, including what its shape draws around it, for the overlap test. Pen
// and effects come from MarkItem, so two marks of one series may grow by different amounts.
TRect TSeriesMarks::ExtendedBounds(int index, const TSeriesMarkPosition& p) {
    TRect r = p.Bounds();
    const TPlotCustomShape& item = MarkItem(index);
    if (item.Pen().GetVisible()) {
        r.Right += item.Pen().GetWidth();
        r.Bottom += item.Pen().GetWidth();
    }
    if (const TPlotShadow* s = item.GetShadow()) {
        const int h = s->GetHorizSize(), v = s->GetVertSize();
        if (h > 0) r.Right += h;
        else r.Left -= h;
        if (v > 0) r.Bottom += v;
        else r.Top -= v;
    }
    if (const TPlotEmboss* e = item.GetEmboss()) {
        const int h = e->GetHorizSize(), v = e->GetVertSize();
        if (h > 0) r.Left += h;
        else r.Right += h;
        if (v > 0) r.Top += v;
        else r.Bottom += v;
    }
    const TPoint corner = ScreenLeftTop(p.ArrowEnd, p.TopLeft);
    // The box was grown in flat coordinates; the difference between the projected and the flat
    // corner then moves it whole, without changing its size. In a 2D chart the difference is zero.
    const int dx = corner.X - p.TopLeft.X, dy = corner.Y - p.TopLeft.Y;
    return TRect{r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy};
}

// Moves mark current clear of the marks from first up to the one before it. Those must have been
// stored already, as their places are read from the positions list; empty slots are passed over.
// Boxes that merely touch do not count as overlapping.
void TSeriesMarks::MoveAboveOverlaps(int first, int current, TSeriesMarkPosition& p) {
    const TRect b0 = ExtendedBounds(current, p);
    for (int i = std::max(first, 0); i < current; ++i) {
        const TSeriesMarkPosition* other = positions_.GetPosition(i);
        if (!other) continue;
        const TRect b = ExtendedBounds(i, *other);
        const bool intersect = b.Left < b0.Right && b0.Left < b.Right && b.Top < b0.Bottom && b0.Top < b.Bottom;
        if (!intersect) continue;
        // The move goes away from the other mark, so despite the method's name it can also be
        // downwards. Against a box from 100 to 120, one from 90 to 110 gets shift 10 and rises to
        // 80 to 100, while one from 110 to 130 gets -10 and drops to 120 to 140.
        const int shift = b0.Top < b.Top ? b0.Bottom - b.Top : b0.Top - b.Bottom;
        p.TopLeft.Y -= shift;
        // The arrow's end and bend travel with the box, while ArrowStart stays where it was, so
        // the arrow still begins at the same spot.
        p.ArrowEnd.Y -= shift;
        if (p.HasBend) p.BendPoint.Y -= shift;
    }
}

// ---- drawing ---------------------------------------------------------------------------------
TPoint TSeriesMarks::ScreenLeftTop(const TPoint& arrowEnd, const TPoint& topLeft) const {
    // Only the arrow's end is projected; the box keeps its pixel offset from it and so is not
    // scaled by depth. With an end at (100, 100), a corner at (80, 70) and a projected end at
    // (120, 90), the corner becomes (100, 60). Without a chart, in 2D or on a canvas that zooms
    // fonts the flat corner is returned.
    if (!parent_ || !parent_->GetView3D()) return topLeft;
    TCanvas3D& canvas = parent_->Canvas3D();
    if (canvas.ZoomsFonts()) return topLeft;
    const TPoint end = canvas.ProjectPoint(arrowEnd, ZPosition);
    return TPoint{end.X + topLeft.X - arrowEnd.X, end.Y + topLeft.Y - arrowEnd.Y};
}

void TSeriesMarks::ApplyCalloutOffset(TSeriesMarkPosition& p) const {
    if (callout_) callout_->ApplyOffset(p);
}

void TSeriesMarks::StoreAndPaintMark(int index, TColor color, TSeriesMarkPosition& p, const std::string& text) {
    // Storing comes first because it may replace p with the custom place, and the mark must be
    // painted there.
    StorePosition(index, p);
    PaintMark(MarkItem(index), color, p, text);
}

void TSeriesMarks::PaintMark(TPlotCustomShape& item, TColor color, TSeriesMarkPosition& p, const std::string& text) {
    if (!parent_) return;
    TCanvas3D& canvas = parent_->Canvas3D();
    const int angle = Angle % 360;
    // The callout is drawn before the box, so the box covers the arrow where they meet. A hidden
    // callout is still drawn when its arrow is visible. The field is tested directly, so that
    // painting creates no callout.
    if (callout_ && (callout_->GetVisible() || callout_->Arrow().GetVisible()))
        callout_->Draw(color, p.ArrowStart, p.HasBend, ZPosition, p.ArrowEnd, p.BendPoint);

    if (item.GetTransparent()) {
        canvas.Brush().SetStyle(bsClear);
        canvas.SetBackMode(kBackModeTransparent);
    } else {
        canvas.SelectBrushColors(item.Brush(), item.GetColor(), item.Brush().GetColor());
    }
    canvas.SelectPen(item.Pen());

    const TPoint corner = ScreenLeftTop(p.ArrowEnd, p.TopLeft);
    TRect r{corner.X, corner.Y, corner.X + p.Width, corner.Y + p.Height};
    if (p.Custom) {
        // Custom places are kept relative to the chart's drawing bounds.
        const TRect& bounds = parent_->PassBounds;
        r = TRect{r.Left + bounds.Left, r.Top + bounds.Top, r.Right + bounds.Left, r.Bottom + bounds.Top};
    }
    item.DrawRect(r, angle, ZPosition);

    bool symbolDrawn = false;
    if (symbol_ && symbol_->ShouldDraw()) {
        const int h = canvas.LineHeight();
        // The point's colour, set quietly: the chart is being drawn.
        symbol_->SetParent(nullptr);
        symbol_->SetColor(color);
        symbol_->SetTransparent(false);
        symbol_->SetParent(parent_);
        // A small box near the mark's top left, sized by the line height: with a line of 14 and
        // the mark at (100, 50) it runs from (104, 53) to (113, 62).
        symbol_->BoxBounds = TRect{r.Left + 4, r.Top + 3, r.Left + h - 1, r.Top + h - 2};
        symbol_->DrawRect(symbol_->BoxBounds, angle, ZPosition);
        symbolDrawn = true;
    }

    // The box or the symbol may have left a filled brush, which must not paint behind the text.
    canvas.Brush().SetStyle(bsClear);
    r.Left += 2;
    // The text area begins after the symbol, so centred text is centred in what remains: a symbol
    // 9 pixels wide moves the left edge by 13 more.
    if (symbolDrawn) r.Left += symbol_->GetWidth() + 4;

    canvas.SelectFont(item.Font());
    // The series colour goes onto the canvas font after the item's font has been selected; done
    // earlier, the selection would replace it.
    if (FontSeriesColor) canvas.Font().SetColor(color);
    DrawMarkText(item, r, text);
}

// Draws the text inside r using the margins of the last Calculate. The caller has already selected
// the font, cleared the brush and moved r past the symbol.
void TSeriesMarks::DrawMarkText(const TPlotCustomShape& item, const TRect& r, const std::string& text) {
    TCanvas3D& canvas = parent_->Canvas3D();
    const int left = margins_.PixelLeft(), right = margins_.PixelRight();
    const int top = margins_.PixelTop(), bottom = margins_.PixelBottom();
    const int middleX = (r.Left + left + r.Right - right) / 2;
    const int middleY = (r.Top + top + r.Bottom - bottom) / 2;
    int x = middleX;
    switch (TextAlign) {
        case taCenter: canvas.SetTextAlign(TA_CENTER); break;
        case taRightJustify:
            x = r.Right - right;
            canvas.SetTextAlign(TA_RIGHT);
            break;
        case taLeftJustify:
            x = r.Left + left;
            canvas.SetTextAlign(TA_LEFT);
            break;
    }
    if (GetTextFormat() == ttfHtml) {
        // Formatted text goes out in one call, so neither the line splitting nor the rotation
        // below applies to it.
        canvas.TextOutFormatted(x, r.Top + top, text, true);
        return;
    }
    const int lineHeight = canvas.LineHeight();
    // Half of the frame's width beyond the first pixel: a pen of 3 moves the lines by 1, a pen of
    // 1 or 2 by nothing.
    const int penTerm = item.Pen().GetVisible() ? (item.Pen().GetWidth() - 1) / 2 : 0;
    const int angle = Angle % 360;
    const bool true3D = canvas.IsTrue3DCanvas();
    size_t start = 0;
    // The loop ends from inside, after the piece behind the last CR, so a text without a CR is
    // drawn as one line.
    for (int k = 0;; ++k) {
        const size_t end = text.find('\r', start);
        std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // A CR LF pair (item texts) leaves the LF at the start of the next
        // line: it draws as nothing.
        if (!line.empty() && line.front() == '\n') line.erase(0, 1);
        int lx = x, ly = r.Top + top + k * lineHeight + penTerm;
        if (angle != 0) {
            const double a = angle * std::numbers::pi / 180.0;
            // d is the line's distance from the box's middle, which sine and cosine then turn
            // about that middle. With no margins or frame, a box from 0 to 28 and lines of 14, the
            // first line has d = 14 - 28 = -14; at 90 degrees it lands at middleX - 14 + 1 and
            // middleY, and the second line, with d = 0, at middleX + 1.
            const int d = k * lineHeight + middleY - r.Bottom - bottom + penTerm;
            lx = middleX + RoundEven(std::sin(a) * d) + (angle == 90 ? 1 : 0);
            ly = middleY + RoundEven(std::cos(a) * d);
        }
        if (true3D) {
            if (angle != 0) canvas.DrawRotatedTextAtDepth(lx, ly, ZPosition, line, angle);
            else canvas.TextOutAtDepth(lx, ly, ZPosition, line);
        } else {
            canvas.DrawRotatedText(lx, ly, line, angle);
        }
        if (end == std::string::npos) break;
        start = end + 1;
    }
}

// The widest line of the point's text in pixels, 0 without a chart. It measures with whatever font
// the canvas has at the moment, so the caller selects the font first. The splitting must match
// DrawMarkText, or the box would not fit the lines drawn in it.
int TSeriesMarks::MarkTextWidth(int index) {
    if (!parent_) return 0;
    TCanvas3D& canvas = parent_->Canvas3D();
    const std::string text = BuildMarkText(series_, index);
    int widest = 0;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find('\r', start);
        std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!line.empty() && line.front() == '\n') line.erase(0, 1);
        widest = std::max(widest, canvas.TextWidth(line));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return widest;
}

// ---- texts ----------------------------------------------------------------------------------
namespace {
std::string ValueText(const TChartSeries& s, double v) { return FormatFloat(s.ValueFormat, v); }

// The X value as the horizontal axis labels it (dates as dates), else in
// the series' value format.
std::string XText(const TChartSeries& s, int i) {
    const double x = s.OtherValueList().GetValueAt(i);
    if (TChartAxis* axis = s.HorizAxisRef()) return axis->LabelText(x);
    return ValueText(s, x);
}

std::string PercentText(const TChartSeries& s, int i, bool withTotal, bool multiLine) {
    const double total = s.MandatoryList().SumOfAbsValues();
    // The sum of absolute values is zero only when there is nothing to share out; 100 then stands
    // in as divisor and the result is 0 instead of a division by zero. Otherwise, with values 30
    // and -10 the total is 40 and the second point gets 25.
    const double base = total == 0 ? 100 : total;
    std::string text = FormatFloat(s.PercentFormat, std::fabs(s.MandatoryValueAt(i)) * 100 / base);
    if (!withTotal) return text;
    return text + (multiLine ? "\rof " : " of ") + ValueText(s, total);
}
}  // namespace

// Lists, in rising order, the points from first to last that get a mark. A last beyond the end is
// cut to the final point, but a negative first gives an empty list.
std::vector<int> MarkedPoints(TChartSeries& series, int first, int last) {
    std::vector<int> out;
    TSeriesMarks& marks = series.Marks();
    if (first < 0) return out;
    last = std::min(last, series.PointCount() - 1);
    for (int i = first; i <= last; ++i) {
        // DrawEvery counts from point 0, not from first, so scrolling does not change which points
        // are marked: with 3 and a range of 4 to 10, points 6 and 9 remain.
        if (i % marks.GetDrawEvery() != 0 || series.IsNullPoint(i)) continue;
        // The text is built just to see whether it is empty, so the OnGetMarkText handler runs
        // here as well as when the text is built for measuring.
        if (BuildMarkText(series, i).empty() || !marks.MarkItem(i).GetVisible()) continue;
        out.push_back(i);
    }
    return out;
}

// Produces a point's text: an item's own lines if it has some, otherwise a text put together by
// the marks' style. Either way the OnGetMarkText handler sees the finished text last. An empty
// result means the point gets no mark.
std::string BuildMarkText(TChartSeries& series, int i) {
    TSeriesMarks& marks = series.Marks();
    // Existing is used so that asking for a text never fills an empty slot with an item.
    if (const TMarksItem* item = marks.Items().Existing(i); item && !item->Text.empty()) {
        std::string t;
        for (const std::string& line : item->Text) t += line + "\r\n";
        // Drops the CR LF after the last line; the list is not empty here, so there are at least
        // these two characters to remove.
        t.resize(t.size() - 2);
        if (series.OnGetMarkText) series.OnGetMarkText(series, i, t);
        return t;
    }
    const bool ml = marks.MultiLine;
    const std::string sep = ml ? "\r" : " ";
    const std::string value = ValueText(series, series.MandatoryValueAt(i));
    std::string label = series.GetPointLabel(i);
    // A point without a label shows its value instead, in each style that includes the label.
    const std::string labelOrValue = label.empty() ? value : label;
    std::string t;
    switch (marks.Style) {
        case smsValue: t = value; break;
        case smsPercent: t = PercentText(series, i, false, ml); break;
        case smsLabel: t = labelOrValue; break;
        case smsLabelPercent: t = labelOrValue + sep + PercentText(series, i, false, ml); break;
        case smsLabelValue: t = labelOrValue + sep + value; break;
        // The legend's text of the point; no chart, no legend, no mark.
        case smsLegend:
            if (series.ParentChart()) {
                t = series.ParentChart()->LegendTextOf(series, i);
                if (!ml) std::replace(t.begin(), t.end(), '\x06', ' ');
            }
            break;
        case smsPercentTotal: t = PercentText(series, i, true, ml); break;
        case smsLabelPercentTotal: t = labelOrValue + sep + PercentText(series, i, true, ml); break;
        case smsXValue: t = XText(series, i); break;
        case smsXY: t = XText(series, i) + sep + value; break;
        case smsSeriesTitle: t = SeriesTitleOrName(series); break;
        case smsPointIndex: t = std::to_string(i); break;
        case smsPercentRelative: {
            // Each value as a percentage of the first point's: after a first value of 200, a value
            // of 50 gives 25. The first point is 100 even when its value is 0. For the others a
            // zero first value, or a quotient too large to be finite, leaves the text empty and so
            // gives no mark unless the handler supplies one.
            const double first = series.MandatoryValueAt(0);
            if (i == 0) t = FormatFloat(series.PercentFormat, 100);
            else if (first != 0 && std::isfinite(series.MandatoryValueAt(i) * 100 / first))
                t = FormatFloat(series.PercentFormat, series.MandatoryValueAt(i) * 100 / first);
            break;
        }
    }
    if (series.OnGetMarkText) series.OnGetMarkText(series, i, t);
    return t;
}

}  // namespace qmx
