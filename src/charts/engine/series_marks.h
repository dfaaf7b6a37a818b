// The text boxes ("marks") a series can show next to its points: where each
// box was last drawn or where the user put it (positions), per-point formats
// (items) and the inner spacing of a box (margins). Window-free: the drawing
// pass measures the text and hands the box size in; the hit test and the
// overlap bookkeeping work on the stored positions alone.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "charts/canvas/panel.h"
#include "platform/controls/controls.h"
#include "platform/graphics/graphics.h"

namespace qmx {

class TChartSeries;
class TMarksCallout;
class TSeriesMarks;
class TSeriesMarksSymbol;
class TWhitePen;

struct TSeriesMarkPosition {
    TPoint ArrowStart;  // the point end of the arrow
    bool ArrowStartFixed = false;
    TPoint ArrowEnd;  // the box end of the arrow
    bool Custom = false;  // placed by the user, kept across drawings
    int Height = 0;
    TPoint TopLeft;
    int Width = 0;
    bool HasBend = false;
    TPoint BendPoint;
    TRect Bounds() const { return Rect(TopLeft.X, TopLeft.Y, TopLeft.X + Width, TopLeft.Y + Height); }
};

// Sparse: entries may be missing.
class TSeriesMarksPositions {
public:
    // nullptr beyond the list or for a missing entry.
    TSeriesMarkPosition* GetPosition(int index) const;
    // Extends the list to index and copies p into the entry.
    void SetPosition(int index, const TSeriesMarkPosition& p);
    // Extends the list to index, creating a default entry when missing.
    TSeriesMarkPosition& Ensure(int index);
    void Append(const TSeriesMarkPosition& p) { items_.push_back(std::make_unique<TSeriesMarkPosition>(p)); }
    bool ExistCustom() const;
    int Count() const { return static_cast<int>(items_.size()); }
    void Clear() { items_.clear(); }
    // Entries follow their points when points are deleted.
    void Delete(int start, int quantity);
    // The box centred over (x, y) with its bottom on y; the arrow collapses
    // onto (x, y).
    static void MoveMarkTo(TSeriesMarkPosition& p, int x, int y);

private:
    std::vector<std::unique_ptr<TSeriesMarkPosition>> items_;
};

enum TMarginUnits { maPercentFont, maPercentSize, maPixels };
QMX_ENUM_NAMES(TMarginUnits, "maPercentFont", "maPercentSize", "maPixels")

// The inner spacing of a mark box, in the units chosen; Calculate turns it
// into pixels for one box.
class TMargins : public TPersistent {
    QMX_DECLARE_CLASS(TMargins)
public:
    int Left = 10;
    int Top = 5;
    int Right = 10;
    int Bottom = 5;
    TMarginUnits Units = maPercentFont;
    int DefaultHoriz() const { return defaultHoriz_; }
    void SetDefaultHoriz(int v) { defaultHoriz_ = Left = Right = v; }
    void Calculate(int width, int height, int fontHeight);
    int HorizSize() const { return pixLeft_ + pixRight_; }
    int VertSize() const { return pixTop_ + pixBottom_; }
    int PixelLeft() const { return pixLeft_; }
    int PixelTop() const { return pixTop_; }
    int PixelRight() const { return pixRight_; }
    int PixelBottom() const { return pixBottom_; }
    // The four values and Units.
    void Assign(const TPersistent& source) override;

    int GetLeft() const { return Left; }
    void SetLeft(int v) { Left = v; }
    int GetTop() const { return Top; }
    void SetTop(int v) { Top = v; }
    int GetRight() const { return Right; }
    void SetRight(int v) { Right = v; }
    int GetBottom() const { return Bottom; }
    void SetBottom(int v) { Bottom = v; }
    TMarginUnits GetUnits() const { return Units; }
    void SetUnits(TMarginUnits v) { Units = v; }
    bool LeftStored() const { return Left != defaultHoriz_; }
    bool RightStored() const { return Right != defaultHoriz_; }

private:
    int defaultHoriz_ = 10;
    int pixLeft_ = 0, pixTop_ = 0, pixRight_ = 0, pixBottom_ = 0;
};

// A per-point format; Text, when it has lines, replaces the built text.
class TMarksItem : public TPlotCustomShape {
    QMX_DECLARE_CLASS(TMarksItem)
public:
    // The marks' colour, emboss and shadow defaults.
    explicit TMarksItem(TCustomPlotPanel* panel = nullptr);
    std::vector<std::string> Text;
    void Assign(const TPersistent& source) override;
    // The lines joined by CR LF, as the stream keeps them.
    std::string GetTextLines() const;
    void SetTextLines(const std::string& v);

protected:
    void EmbossDefaults(TPlotEmboss& e) override;
    void ShadowDefaults(TPlotShadow& s) override;
};

// Sparse list of items; LoadingCustom marks items that came from a stream,
// which a clearing of the points keeps.
class TMarksItems {
public:
    // owner: the marks whose chart new items are drawn on (may be nullptr).
    explicit TMarksItems(TSeriesMarks* owner = nullptr) : owner_(owner) {}
    // Extends the list and creates the item when missing, on the marks'
    // chart.
    TMarksItem& GetItem(int index);
    // nullptr beyond the list or for a missing entry.
    TMarksItem* Existing(int index) const;
    int Count() const { return static_cast<int>(items_.size()); }
    // Frees every item and repaints the marks' chart.
    void Clear();
    void Delete(int start, int quantity);
    // Moves every existing item to another chart.
    void SetParent(TCustomPlotPanel* chart);
    bool LoadingCustom = false;

private:
    TSeriesMarks* owner_;
    std::vector<std::unique_ptr<TMarksItem>> items_;
};

enum TSeriesMarksStyle {
    smsValue,
    smsPercent,
    smsLabel,
    smsLabelPercent,
    smsLabelValue,
    smsLegend,
    smsPercentTotal,
    smsLabelPercentTotal,
    smsXValue,
    smsXY,
    smsSeriesTitle,
    smsPointIndex,
    smsPercentRelative
};
QMX_ENUM_NAMES(TSeriesMarksStyle, "smsValue", "smsPercent", "smsLabel", "smsLabelPercent", "smsLabelValue", "smsLegend",
               "smsPercentTotal", "smsLabelPercentTotal", "smsXValue", "smsXY", "smsSeriesTitle", "smsPointIndex",
               "smsPercentRelative")

class TSeriesMarks : public TPlotCustomShape {
    QMX_DECLARE_CLASS(TSeriesMarks)
public:
    explicit TSeriesMarks(TChartSeries& series);
    ~TSeriesMarks() override;
    TChartSeries& Series() const { return series_; }
    // The settings, the margins, the callout, the symbol and a copy of every
    // item (a missing source entry gives a default item), then the shape's
    // own properties.
    void Assign(const TPersistent& source) override;
    // The chart of the marks, their callout, symbol and items.
    void SetParent(TCustomPlotPanel* chart) override;

    // Plain fields: series types set their defaults here without a repaint;
    // the setters below repaint the series.
    int Angle = 0;
    bool Clip = false;
    bool MultiLine = false;
    TSeriesMarksStyle Style = smsLabel;
    TAlignment TextAlign = taCenter;
    // The depth the marks are drawn at: the series' middle depth.
    int ZPosition = 0;
    // The text takes the point's colour.
    bool FontSeriesColor = false;
    // Below 1 counts as 1: every point.
    int GetDrawEvery() const { return drawEvery_; }
    void SetDrawEvery(int v);
    // Visible false for series marks.

    TSeriesMarksPositions& Positions() { return positions_; }
    const TSeriesMarksPositions& Positions() const { return positions_; }
    TMarksItems& Items() { return items_; }
    const TMarksItems& Items() const { return items_; }
    TMargins& Margins() const { return margins_; }
    void SetMargins(const TMargins* v) {
        if (v) margins_.Assign(*v);
    }

    // ---- callout and symbol: created on first access, nullptr frees ----
    TMarksCallout* GetCallout() const;
    TMarksCallout* CalloutIfAny() const { return callout_.get(); }
    void SetCallout(const TMarksCallout* v);
    TSeriesMarksSymbol* GetSymbol() const;
    TSeriesMarksSymbol* SymbolIfAny() const { return symbol_.get(); }
    // The symbol as the shape editors edit it (created on first use).
    TPlotCustomShape& SymbolShape() const;
    void SetSymbol(const TSeriesMarksSymbol* v);
    // The callout's arrow pen and Length.
    TWhitePen* GetArrow() const;
    void SetArrow(const TWhitePen* v);
    int GetArrowLength() const;
    void SetArrowLength(int v);

    // The item of index i when i is inside the item list (created when
    // missing), else the marks themselves.
    TPlotCustomShape& MarkItem(int index);
    // Forget positions; items too unless they came from a stream.
    void ClearPositionsAndItems();
    // Points start..start+quantity-1 went: their positions and items go too.
    void DeletePoints(int start, int quantity);
    // A non-custom entry remembers p; a custom one replaces p, keeping the
    // arrow start computed for this drawing when ArrowStartFixed.
    void StorePosition(int index, TSeriesMarkPosition& p);
    // The box of width × height over the point (x, y), the arrow from the
    // point; how PrepareMarkPosition places a measured mark.
    static void PlaceMark(TSeriesMarkPosition& p, int width, int height, int x, int y);
    // MoveMarkTo, and the symbol's box (same size) to the box's top-left
    // corner + (2, 2).
    void MoveMarkTo(TSeriesMarkPosition& p, int x, int y);
    // The box around measured text of lineCount lines, textWidth wide (the
    // widest line), each lineHeight high (the height of "W"): the margins
    // in pixels on all sides, then the frame pen's width less one, or one
    // pixel without a frame.
    TSize BoxSize(int textWidth, int lineCount, int lineHeight);
    // The index of the mark under (x, y), searched from the last down, or -1.
    // Only indexes that are a multiple of DrawEvery count.
    int Clicked(int x, int y) const;
    // Moves p up or down away from the marks first..current-1.
    void MoveAboveOverlaps(int first, int current, TSeriesMarkPosition& p);

    // ---- drawing ----
    // The box's corner on the screen: in a 3D chart whose canvas does not
    // draw in 3D itself, the arrow end is projected at ZPosition and the
    // corner keeps its offset from it.
    TPoint ScreenLeftTop(const TPoint& arrowEnd, const TPoint& topLeft) const;
    // The callout, when there is one, moves p away from its point.
    void ApplyCalloutOffset(TSeriesMarkPosition& p) const;
    // StorePosition, then PaintMark with the point's item.
    void StoreAndPaintMark(int index, TColor color, TSeriesMarkPosition& p, const std::string& text);
    // One mark on the chart's canvas: callout, box, symbol and text in
    // item's format; color is the point's. Nothing without a chart.
    void PaintMark(TPlotCustomShape& item, TColor color, TSeriesMarkPosition& p, const std::string& text);
    // The widest line of the point's mark text, measured with the canvas'
    // font; 0 without a chart.
    int MarkTextWidth(int index);

    // Published settings for the stream.
    int GetAngle() const { return Angle; }
    void SetAngle(int v) { Store(Angle, v); }
    bool GetClip() const { return Clip; }
    void SetClip(bool v) { Store(Clip, v); }
    bool GetMultiLine() const { return MultiLine; }
    void SetMultiLine(bool v) { Store(MultiLine, v); }
    TSeriesMarksStyle GetStyle() const { return Style; }
    void SetStyle(TSeriesMarksStyle v) { Store(Style, v); }
    TAlignment GetTextAlign() const { return TextAlign; }
    void SetTextAlign(TAlignment v) { Store(TextAlign, v); }
    bool GetFontSeriesColor() const { return FontSeriesColor; }
    void SetFontSeriesColor(bool v) { Store(FontSeriesColor, v); }

    // The stream-only binary "Items": a signed 32-bit count K, then K item
    // lists in index order (list begin, the item's published properties,
    // none for a missing entry, list end).
    void DefineProperties(TFiler& filer) override;
    void WriteItems(TStream& stream) const;
    // A count below 0 or beyond what the bytes left can hold raises
    // EReadError before anything is made; items read so far stay.
    void ReadItems(TStream& stream, const TClassRegistry& registry);

protected:
    // Grey (0x808080), size 3; visibility unchanged.
    void EmbossDefaults(TPlotEmboss& e) override;
    void ShadowDefaults(TPlotShadow& s) override;

private:
    // Stores a changed value and repaints the series.
    template <class T>
    void Store(T& field, T v) {
        if (field != v) {
            field = v;
            RepaintSeries();
        }
    }
    void RepaintSeries();
    void DrawMarkText(const TPlotCustomShape& item, const TRect& r, const std::string& text);
    // The bounds of point index's position grown by its frame, shadow and
    // emboss, at its screen corner.
    TRect ExtendedBounds(int index, const TSeriesMarkPosition& p);

    TChartSeries& series_;
    int drawEvery_ = 1;
    TSeriesMarksPositions positions_;
    TMarksItems items_{this};
    mutable TMargins margins_;  // the published object, as the font is
    mutable std::unique_ptr<TMarksCallout> callout_;
    mutable std::unique_ptr<TSeriesMarksSymbol> symbol_;
};

// The points first..last that get a mark: every DrawEvery-th index, not a
// null point, with a non-empty text and a visible format.
std::vector<int> MarkedPoints(TChartSeries& series, int first, int last);

// The mark text of point index as the marks' style builds it; empty means
// no mark. A relative percent against a first value of 0 is no mark (a
// division by 0 would print INF or NAN).
std::string BuildMarkText(TChartSeries& series, int index);

}  // namespace qmx
