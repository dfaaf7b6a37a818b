// The text boxes ("marks") a series can show next to its points: where each
// box was last drawn or where the user put it (positions), per-point formats
// (items) and the inner spacing of a box (margins). Window-free: the drawing
// pass measures the text and hands the box size in; the hit test and the
// overlap bookkeeping work on the stored positions alone.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "charts/canvas/panel/text_shapes.h"
#include "platform/controls/controls.h"
#include "platform/graphics/graphics.h"

namespace qmx {

class TChartSeries;

struct TSeriesMarkPosition {
    TPoint ArrowStart;        // the point end of the arrow
    bool ArrowStartFixed = false;
    TPoint ArrowEnd;          // the box end of the arrow
    bool Custom = false;      // placed by the user, kept across drawings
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
    explicit TMarksItem(TCustomPlotPanel* panel = nullptr);
    std::vector<std::string> Text;
    void Assign(const TPersistent& source) override;
    // The lines joined by CR LF, as the stream keeps them.
    std::string GetTextLines() const;
    void SetTextLines(const std::string& v);
};

// Sparse list of items; LoadingCustom marks items that came from a stream,
// which a clearing of the points keeps.
class TMarksItems {
public:
    // Extends the list and creates the item when missing.
    TMarksItem& GetItem(int index);
    // nullptr beyond the list or for a missing entry.
    TMarksItem* Existing(int index) const;
    int Count() const { return static_cast<int>(items_.size()); }
    void Clear() { items_.clear(); }
    void Delete(int start, int quantity);
    bool LoadingCustom = false;

private:
    std::vector<std::unique_ptr<TMarksItem>> items_;
};

enum TSeriesMarksStyle {
    smsValue, smsPercent, smsLabel, smsLabelPercent, smsLabelValue, smsLegend, smsPercentTotal,
    smsLabelPercentTotal, smsXValue, smsXY, smsSeriesTitle, smsPointIndex, smsPercentRelative
};
QMX_ENUM_NAMES(TSeriesMarksStyle, "smsValue", "smsPercent", "smsLabel", "smsLabelPercent", "smsLabelValue",
               "smsLegend", "smsPercentTotal", "smsLabelPercentTotal", "smsXValue", "smsXY", "smsSeriesTitle",
               "smsPointIndex", "smsPercentRelative")

class TSeriesMarks : public TPlotCustomShape {
    QMX_DECLARE_CLASS(TSeriesMarks)
public:
    explicit TSeriesMarks(TChartSeries& series);
    TChartSeries& Series() const { return series_; }
    // The settings, the margins and a copy of every item (a missing source
    // entry gives a default item), then the shape's own properties.
    void Assign(const TPersistent& source) override;

    int Angle = 0;
    bool Clip = false;
    bool MultiLine = false;
    TSeriesMarksStyle Style = smsLabel;
    TAlignment TextAlign = taCenter;
    int ZPosition = 0;
    // Below 1 counts as 1: every point.
    int GetDrawEvery() const { return drawEvery_; }
    void SetDrawEvery(int v) { drawEvery_ = v < 1 ? 1 : v; }
    // Visible false for series marks.

    TSeriesMarksPositions& Positions() { return positions_; }
    const TSeriesMarksPositions& Positions() const { return positions_; }
    TMarksItems& Items() { return items_; }
    const TMarksItems& Items() const { return items_; }
    TMargins& Margins() const { return margins_; }
    void SetMargins(const TMargins* v) {
        if (v) margins_.Assign(*v);
    }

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
    // The box around measured text of lineCount lines, textWidth wide (the
    // widest line), each lineHeight high (the height of "W"): the margins
    // in pixels on all sides, then the frame pen's width less one, or one
    // pixel without a frame.
    TSize BoxSize(int textWidth, int lineCount, int lineHeight);
    // The index of the mark under (x, y), searched from the last down, or -1.
    // Only indexes that are a multiple of DrawEvery count.
    int Clicked(int x, int y) const;
    // Moves p up or down away from the marks first..current-1.
    void MoveAboveOverlaps(int first, int current, TSeriesMarkPosition& p) const;

    // Published settings for the stream.
    int GetAngle() const { return Angle; }
    void SetAngle(int v) { Angle = v; }
    bool GetClip() const { return Clip; }
    void SetClip(bool v) { Clip = v; }
    bool GetMultiLine() const { return MultiLine; }
    void SetMultiLine(bool v) { MultiLine = v; }
    TSeriesMarksStyle GetStyle() const { return Style; }
    void SetStyle(TSeriesMarksStyle v) { Style = v; }
    TAlignment GetTextAlign() const { return TextAlign; }
    void SetTextAlign(TAlignment v) { TextAlign = v; }

    // The stream-only binary "Items": a signed 32-bit count K, then K item
    // lists in index order (list begin, the item's published properties,
    // none for a missing entry, list end).
    void DefineProperties(TFiler& filer) override;
    void WriteItems(TStream& stream) const;
    // A count below 0 or beyond what the bytes left can hold raises
    // EReadError before anything is made; items read so far stay.
    void ReadItems(TStream& stream, const TClassRegistry& registry);

private:
    TChartSeries& series_;
    int drawEvery_ = 1;
    TSeriesMarksPositions positions_;
    TMarksItems items_;
    mutable TMargins margins_;  // the published object, as the font is
};

// The points first..last that get a mark: every DrawEvery-th index, not a
// null point, with a non-empty text and a visible format.
std::vector<int> MarkedPoints(TChartSeries& series, int first, int last);

// The mark text of point index as the marks' style builds it; empty means
// no mark. A relative percent against a first value of 0 is no mark (a
// division by 0 would print INF or NAN).
std::string BuildMarkText(TChartSeries& series, int index);

}  // namespace qmx
