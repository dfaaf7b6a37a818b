#include "charts/engine/series_marks.h"

#include <algorithm>
#include <cmath>

#include "charts/engine/series.h"
#include "charts/canvas/panel/utilities.h"
#include "platform/components/component_stream.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/sysutils.h"

namespace qmx {

namespace {
// The system's tooltip background: the marks' and items' colour.
constexpr TColor kMarkColor = static_cast<TColor>(0xFF000018);

template <class T>
void DeleteRange(std::vector<std::unique_ptr<T>>& v, int start, int quantity) {
    const int size = static_cast<int>(v.size());
    if (start < 0 || start >= size || quantity <= 0) return;
    v.erase(v.begin() + start, v.begin() + std::min(size, start + quantity));
}

// Nearest integer, halves to even.
int RoundEven(double v) { return static_cast<int>(std::nearbyint(v)); }
}  // namespace

// ---- positions ------------------------------------------------------------------------------
TSeriesMarkPosition* TSeriesMarksPositions::GetPosition(int index) const {
    if (index < 0 || index >= Count()) return nullptr;
    return items_[static_cast<size_t>(index)].get();
}

TSeriesMarkPosition& TSeriesMarksPositions::Ensure(int index) {
    if (index >= Count()) items_.resize(static_cast<size_t>(index) + 1);
    auto& slot = items_[static_cast<size_t>(index)];
    if (!slot) slot = std::make_unique<TSeriesMarkPosition>();
    return *slot;
}

void TSeriesMarksPositions::SetPosition(int index, const TSeriesMarkPosition& p) { Ensure(index) = p; }

bool TSeriesMarksPositions::ExistCustom() const {
    return std::any_of(items_.begin(), items_.end(), [](const auto& p) { return p && p->Custom; });
}

void TSeriesMarksPositions::Delete(int start, int quantity) { DeleteRange(items_, start, quantity); }

void TSeriesMarksPositions::MoveMarkTo(TSeriesMarkPosition& p, int x, int y) {
    p.ArrowEnd = {x, y};
    p.ArrowStart = p.ArrowEnd;
    p.TopLeft.X = x - p.Width / 2;
    p.TopLeft.Y = y - p.Height + 1;
}

// ---- margins --------------------------------------------------------------------------------
QMX_BEGIN_CLASS(TMargins, TPersistent)
    .Int("Left", &TMargins::GetLeft, &TMargins::SetLeft).Stored(&TMargins::LeftStored)
    .Int("Top", &TMargins::GetTop, &TMargins::SetTop).Default(5)
    .Int("Right", &TMargins::GetRight, &TMargins::SetRight).Stored(&TMargins::RightStored)
    .Int("Bottom", &TMargins::GetBottom, &TMargins::SetBottom).Default(5)
    .Enum("Units", &TMargins::GetUnits, &TMargins::SetUnits).Default(maPercentFont)
QMX_END_CLASS()

void TMargins::Assign(const TPersistent& source) {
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

void TMargins::Calculate(int width, int height, int fontHeight) {
    switch (Units) {
        case maPercentFont: {
            const double f = 0.02 * fontHeight;
            pixLeft_ = RoundEven(Left * f);
            pixTop_ = RoundEven(Top * f);
            pixRight_ = RoundEven(Right * f);
            pixBottom_ = RoundEven(Bottom * f);
            break;
        }
        case maPercentSize:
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
QMX_BEGIN_CLASS(TMarksItem, TPlotCustomShape)
    .Enum("Bevel", &TMarksItem::GetBevel, &TMarksItem::SetBevel).Default(bvNone)
    .Int("BevelWidth", &TMarksItem::GetBevelWidth, &TMarksItem::SetBevelWidth).Default(2)
    .Int("Color", &TMarksItem::GetColor, &TMarksItem::SetColor).Default(kMarkColor).Idents(ColorPropertyType())
    .Obj("Font", &TMarksItem::Font, &TMarksItem::SetFont)
    .Enum("ShapeStyle", &TMarksItem::GetShapeStyle, &TMarksItem::SetShapeStyle).Default(fosRectangle)
    .Str("Text", &TMarksItem::GetTextLines, &TMarksItem::SetTextLines)
    .Bool("Transparent", &TMarksItem::GetTransparent, &TMarksItem::SetTransparent).Default(false)
QMX_END_CLASS()

TMarksItem::TMarksItem(TCustomPlotPanel* panel) : TPlotCustomShape(panel) { SetColor(kMarkColor); }

void TMarksItem::Assign(const TPersistent& source) {
    TPlotCustomShape::Assign(source);
    if (const auto* item = dynamic_cast<const TMarksItem*>(&source)) Text = item->Text;
}

std::string TMarksItem::GetTextLines() const {
    std::string t;
    for (size_t i = 0; i < Text.size(); ++i) t += (i ? "\r\n" : "") + Text[i];
    return t;
}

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

TMarksItem& TMarksItems::GetItem(int index) {
    if (index >= Count()) items_.resize(static_cast<size_t>(index) + 1);
    auto& slot = items_[static_cast<size_t>(index)];
    if (!slot) slot = std::make_unique<TMarksItem>();
    return *slot;
}

TMarksItem* TMarksItems::Existing(int index) const {
    if (index < 0 || index >= Count()) return nullptr;
    return items_[static_cast<size_t>(index)].get();
}

void TMarksItems::Delete(int start, int quantity) { DeleteRange(items_, start, quantity); }

// ---- marks ----------------------------------------------------------------------------------
QMX_BEGIN_CLASS(TSeriesMarks, TPlotCustomShape)
    .Int("Angle", &TSeriesMarks::GetAngle, &TSeriesMarks::SetAngle).Default(0)
    .Int("BevelWidth", &TSeriesMarks::GetBevelWidth, &TSeriesMarks::SetBevelWidth).Default(2)
    .Bool("Clip", &TSeriesMarks::GetClip, &TSeriesMarks::SetClip).Default(false)
    .Int("Color", &TSeriesMarks::GetColor, &TSeriesMarks::SetColor).Default(kMarkColor).Idents(ColorPropertyType())
    .Int("DrawEvery", &TSeriesMarks::GetDrawEvery, &TSeriesMarks::SetDrawEvery).Default(1)
    .Obj("Font", &TSeriesMarks::Font, &TSeriesMarks::SetFont)
    .Obj("Margins", &TSeriesMarks::Margins, &TSeriesMarks::SetMargins)
    .Bool("MultiLine", &TSeriesMarks::GetMultiLine, &TSeriesMarks::SetMultiLine).Default(false)
    .Enum("Style", &TSeriesMarks::GetStyle, &TSeriesMarks::SetStyle).Default(smsLabel)
    .Enum("TextAlign", &TSeriesMarks::GetTextAlign, &TSeriesMarks::SetTextAlign).Default(taCenter)
    .Bool("Transparent", &TSeriesMarks::GetTransparent, &TSeriesMarks::SetTransparent).Default(false)
    .Bool("Visible", &TSeriesMarks::GetVisible, &TSeriesMarks::SetVisible).Default(false)
QMX_END_CLASS()

void TSeriesMarks::DefineProperties(TFiler& filer) {
    TPlotCustomShape::DefineProperties(filer);
    const auto* reader = dynamic_cast<const TReader*>(&filer);
    const TClassRegistry* registry = reader ? &reader->Registry() : nullptr;
    filer.DefineBinaryProperty(
        "Items", [this, registry](TStream& s) { ReadItems(s, *registry); },
        [this](TStream& s) { WriteItems(s); }, items_.Count() > 0);
}

void TSeriesMarks::WriteItems(TStream& stream) const {
    stream.WriteInt32(items_.Count());
    TWriter writer(stream);
    for (int i = 0; i < items_.Count(); ++i) {
        writer.WriteListBegin();
        if (const TMarksItem* item = items_.Existing(i)) writer.WriteProperties(*item);
        writer.WriteListEnd();
    }
}

void TSeriesMarks::ReadItems(TStream& stream, const TClassRegistry& registry) {
    const int32_t count = stream.ReadInt32();
    // Every entry takes at least its two list markers.
    if (count < 0 || static_cast<int64_t>(count) * 2 > stream.Remaining())
        throw EReadError("Marks Items: count " + std::to_string(count) + " does not fit the data");
    items_.LoadingCustom = count > 0;
    TReader reader(stream, registry);
    for (int i = 0; i < count; ++i) {
        TMarksItem& item = items_.GetItem(i);
        reader.ReadListBegin();
        while (!reader.EndOfList()) reader.ReadProperty(item);
        reader.ReadListEnd();
    }
}

TSeriesMarks::TSeriesMarks(TChartSeries& series) : series_(series) {
    SetColor(kMarkColor);
    SetVisible(false);
    margins_.SetDefaultHoriz(20);
}

void TSeriesMarks::Assign(const TPersistent& source) {
    const auto* m = dynamic_cast<const TSeriesMarks*>(&source);
    if (m && m != this) {
        Angle = m->Angle;
        Clip = m->Clip;
        drawEvery_ = m->drawEvery_;
        Style = m->Style;
        margins_.Assign(m->margins_);
        MultiLine = m->MultiLine;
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

TPlotCustomShape& TSeriesMarks::MarkItem(int index) {
    if (index < 0 || index >= items_.Count()) return *this;
    return items_.GetItem(index);
}

void TSeriesMarks::ClearPositionsAndItems() {
    positions_.Clear();
    if (!items_.LoadingCustom && items_.Count() > 0) items_.Clear();
}

void TSeriesMarks::DeletePoints(int start, int quantity) {
    positions_.Delete(start, quantity);
    items_.Delete(start, quantity);
}

void TSeriesMarks::StorePosition(int index, TSeriesMarkPosition& p) {
    TSeriesMarkPosition& stored = positions_.Ensure(index);
    if (!stored.Custom) {
        stored = p;
        return;
    }
    const TPoint arrowStart = p.ArrowStart;
    p = stored;
    if (stored.ArrowStartFixed) p.ArrowStart = arrowStart;
}

void TSeriesMarks::PlaceMark(TSeriesMarkPosition& p, int width, int height, int x, int y) {
    p.Width = width;
    p.Height = height;
    TSeriesMarksPositions::MoveMarkTo(p, x, y);
}

TSize TSeriesMarks::BoxSize(int textWidth, int lineCount, int lineHeight) {
    int w = textWidth;
    int h = lineCount * lineHeight;
    margins_.Calculate(w, h, lineHeight);
    w += margins_.HorizSize();
    h += margins_.VertSize();
    const int grow = Pen().GetVisible() ? Pen().GetWidth() - 1 : 1;
    return {w + grow, h + grow};
}

int TSeriesMarks::Clicked(int x, int y) const {
    for (int i = positions_.Count() - 1; i >= 0; --i) {
        if (i % drawEvery_ != 0) continue;
        const TSeriesMarkPosition* p = positions_.GetPosition(i);
        if (!p) continue;
        const TRect r = p->Bounds();
        const int angle = Angle % 360;
        if (angle > 0) {
            // The box turns about its centre as the drawn text shape does.
            if (IsPointInPolygon(TPoint{x, y}, RotateRectCorners(r, angle).P)) return i;
        } else if (x >= r.Left && x <= r.Right && y >= r.Top && y <= r.Bottom) {
            return i;
        }
    }
    return -1;
}

void TSeriesMarks::MoveAboveOverlaps(int first, int current, TSeriesMarkPosition& p) const {
    const TRect b0 = p.Bounds();
    for (int i = std::max(first, 0); i < current; ++i) {
        const TSeriesMarkPosition* other = positions_.GetPosition(i);
        if (!other) continue;
        const TRect b = other->Bounds();
        const bool intersect = b.Left < b0.Right && b0.Left < b.Right && b.Top < b0.Bottom && b0.Top < b.Bottom;
        if (!intersect) continue;
        const int shift = b0.Top < b.Top ? b0.Bottom - b.Top : b0.Top - b.Bottom;
        p.TopLeft.Y -= shift;
        p.ArrowEnd.Y -= shift;
        if (p.HasBend) p.BendPoint.Y -= shift;
    }
}

// ---- texts ----------------------------------------------------------------------------------
namespace {
std::string ValueText(const TChartSeries& s, double v) { return FormatFloat(s.ValueFormat, v); }

std::string PercentText(const TChartSeries& s, int i, bool withTotal, bool multiLine) {
    const double total = s.MandatoryList().SumOfAbsValues();
    const double base = total == 0 ? 100 : total;
    std::string text = FormatFloat(s.PercentFormat, std::fabs(s.MandatoryValueAt(i)) * 100 / base);
    if (!withTotal) return text;
    return text + (multiLine ? "\rof " : " of ") + ValueText(s, total);
}
}  // namespace

std::vector<int> MarkedPoints(TChartSeries& series, int first, int last) {
    std::vector<int> out;
    TSeriesMarks& marks = series.Marks();
    if (first < 0) return out;
    last = std::min(last, series.PointCount() - 1);
    for (int i = first; i <= last; ++i) {
        if (i % marks.GetDrawEvery() != 0 || series.IsNullPoint(i)) continue;
        if (BuildMarkText(series, i).empty() || !marks.MarkItem(i).GetVisible()) continue;
        out.push_back(i);
    }
    return out;
}

std::string BuildMarkText(TChartSeries& series, int i) {
    TSeriesMarks& marks = series.Marks();
    if (const TMarksItem* item = marks.Items().Existing(i); item && !item->Text.empty()) {
        std::string t;
        for (const std::string& line : item->Text) t += line + "\r\n";
        t.resize(t.size() - 2);
        if (series.OnGetMarkText) series.OnGetMarkText(series, i, t);
        return t;
    }
    const bool ml = marks.MultiLine;
    const std::string sep = ml ? "\r" : " ";
    const std::string value = ValueText(series, series.MandatoryValueAt(i));
    std::string label = series.GetPointLabel(i);
    const std::string labelOrValue = label.empty() ? value : label;
    std::string t;
    switch (marks.Style) {
        case smsValue: t = value; break;
        case smsPercent: t = PercentText(series, i, false, ml); break;
        case smsLabel: t = labelOrValue; break;
        case smsLabelPercent: t = labelOrValue + sep + PercentText(series, i, false, ml); break;
        case smsLabelValue: t = labelOrValue + sep + value; break;
        // The chart's legend text comes with the chart; until then the label.
        case smsLegend: t = label; break;
        case smsPercentTotal: t = PercentText(series, i, true, ml); break;
        case smsLabelPercentTotal: t = labelOrValue + sep + PercentText(series, i, true, ml); break;
        case smsXValue: t = ValueText(series, series.OtherValueList().GetValueAt(i)); break;
        case smsXY: t = ValueText(series, series.OtherValueList().GetValueAt(i)) + sep + value; break;
        case smsSeriesTitle: t = series.GetTitle(); break;
        case smsPointIndex: t = std::to_string(i); break;
        case smsPercentRelative: {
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
