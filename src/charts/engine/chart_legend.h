// The chart's legend: the framed box that lists the chart's series, the
// values of one series, the last value of each series or the series groups,
// one row each with a colour symbol, up to two text columns (parted by the
// column separator, code 6) and optionally a check box that switches its
// series on and off. It takes a strip at one side of the chart rectangle (or
// sits at a custom position), lays out a single column at the left or right
// or columns and rows at the top or bottom, and tells which row lies under a
// mouse point.
//
// The chart (TCustomChart) owns its legend and draws it from its
// DrawLegendAndTitles; the legend works on the axis panel's series list,
// canvas and chart rectangle, and reaches what only the chart has (its
// legend events, the symbol settings it hands to the series) through
// ILegendChart. Window thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "charts/engine/chart_titles.h"
#include "charts/engine/series.h"
#include "platform/components/strings.h"
#include "platform/rtl/sysutils.h"

namespace qmx {

class TCustomAxisPanel;
class TCustomChartLegend;
class TChartPen;
class TChartHiddenPen;
class TPlotGradient;

enum TLegendAlignment : uint8_t { laLeft, laRight, laTop, laBottom };
QMX_ENUM_NAMES(TLegendAlignment, "laLeft", "laRight", "laTop", "laBottom")
enum TLegendStyle : uint8_t { lsAuto, lsSeries, lsValues, lsLastValues, lsSeriesGroups };
QMX_ENUM_NAMES(TLegendStyle, "lsAuto", "lsSeries", "lsValues", "lsLastValues", "lsSeriesGroups")
enum TCheckBoxesStyle : uint8_t { cbsCheck, cbsRadio };
QMX_ENUM_NAMES(TCheckBoxesStyle, "cbsCheck", "cbsRadio")
enum TLegendSymbolPosition : uint8_t { spLeft, spRight };
QMX_ENUM_NAMES(TLegendSymbolPosition, "spLeft", "spRight")
enum TLegendSymbolSize : uint8_t { lcsPercent, lcsPixels };
QMX_ENUM_NAMES(TLegendSymbolSize, "lcsPercent", "lcsPixels")

// Raised by a refused legend setting.
class LegendException : public Exception {
public:
    using Exception::Exception;
};

// What the legend needs of the chart beyond the axis panel; TCustomChart
// implements it.
class ILegendChart {
public:
    // The legend's text of item index by its current style, as the chart's
    // OnGetLegendText leaves it.
    virtual std::string FormattedLegendText(const TCustomChartLegend& legend, int index) = 0;
    // OnGetLegendRect: may move the placed box.
    virtual void GetLegendRect(TRect& rect) = 0;
    // OnGetLegendPos: may move the text and symbol of item index.
    virtual void GetLegendPos(int index, int& x, int& y, int& symbolX) = 0;
    // The background and pen the legend hands over for the series' symbols
    // (clDefault and nullptr: none).
    virtual void SetLegendSymbolBackColor(TColor color) = 0;
    virtual void SetLegendSymbolPen(const TChartPen* pen) = 0;
    // The chart rectangle changed: its width, height and centre follow.
    virtual void ChartRectChanged() = 0;

protected:
    ~ILegendChart() = default;
};

// Draws the symbol of a row instead of the series (series nullptr for a
// row without one).
using TSymbolDrawEvent = TEvent<void(TObject& sender, TChartSeries* series, int valueIndex, const TRect& r)>;

// The colour symbol of each legend row: width, pen, gradient, shadow and
// emboss; also the chart's default symbol.
class TLegendSymbol : public TPersistent {
    QMX_DECLARE_CLASS(TLegendSymbol)
public:
    explicit TLegendSymbol(TCustomChartLegend* legend = nullptr);
    ~TLegendSymbol() override;
    void Assign(const TPersistent& source) override;

    bool GetContinuous() const { return continuous_; }
    void SetContinuous(bool v) { Store(continuous_, v); }
    bool GetDefaultPen() const { return defaultPen_; }
    void SetDefaultPen(bool v) { Store(defaultPen_, v); }
    TPlotEmboss& Emboss() const { return *emboss_; }
    void SetEmboss(const TPlotEmboss* v);
    TPlotGradient& Gradient() const { return *gradient_; }
    void SetGradient(const TPlotGradient* v);
    TChartPen& Pen() const { return *pen_; }
    void SetPen(const TChartPen* v);
    TLegendSymbolPosition GetPosition() const { return position_; }
    void SetPosition(TLegendSymbolPosition v) { Store(position_, v); }
    TPlotShadow& Shadow() const { return *shadow_; }
    void SetShadow(const TPlotShadow* v);
    bool GetSquared() const { return squared_; }
    void SetSquared(bool v) { Store(squared_, v); }
    bool GetVisible() const { return visible_; }
    void SetVisible(bool v) { Store(visible_, v); }
    int GetWidth() const { return width_; }
    void SetWidth(int v);
    TLegendSymbolSize GetWidthUnits() const { return widthUnits_; }
    void SetWidthUnits(TLegendSymbolSize v) { Store(widthUnits_, v); }
    TSymbolDrawEvent OnDraw;

    // Width of the symbol area beside text of width w: 0 when hidden, the
    // row height - 5 when squared, else Width pixels or percent of w.
    int CalcWidth(int w) const;
    // The symbol in r filled with color on the chart's canvas.
    void Draw(TColor color, const TRect& r);

private:
    template <class T>
    void Store(T& field, T v) {
        if (field != v) {
            field = v;
            Changed();
        }
    }
    void Changed();

    TCustomChartLegend* legend_;
    bool continuous_ = false;
    bool defaultPen_ = true;
    std::unique_ptr<TPlotGradient> gradient_;
    std::unique_ptr<TPlotEmboss> emboss_;
    std::unique_ptr<TChartPen> pen_;
    TLegendSymbolPosition position_ = spLeft;
    std::unique_ptr<TPlotShadow> shadow_;
    bool squared_ = false;
    bool visible_ = true;
    int width_ = 20;
    TLegendSymbolSize widthUnits_ = lcsPercent;
};

// The optional title box at the top of the legend.
class TLegendTitle : public TPlotShape {
    QMX_DECLARE_CLASS(TLegendTitle)
public:
    explicit TLegendTitle(TCustomPlotPanel* panel = nullptr);
    ~TLegendTitle() override;
    void Assign(const TPersistent& source) override;

    TStringList& Text() const { return *text_; }
    void SetText(const TStrings* v);
    TAlignment GetTextAlignment() const { return textAlignment_; }
    void SetTextAlignment(TAlignment v);

    // Measured on the panel's canvas in the title font.
    int CalcHeight();
    int CalcWidth();
    // The title box inside the legend box r.
    TRect BoundsIn(const TRect& r) const;
    // Box and lines in BoxBounds.
    void DrawText();

private:
    std::unique_ptr<TStringList> text_;
    TAlignment textAlignment_ = taLeftJustify;
};

// What the legend drew for one row (or what the user wants drawn there).
class TLegendItem : public TPersistent {
    QMX_DECLARE_CLASS(TLegendItem)
public:
    explicit TLegendItem(TCustomChartLegend* legend = nullptr) : legend_(legend) {}

    unsigned Align = 0;
    int Left = 0;
    int Top = 0;
    TRect SymbolRect;
    int GetAlign() const { return static_cast<int>(Align); }
    void SetAlign(int v) { Align = static_cast<unsigned>(v); }
    int GetLeft() const { return Left; }
    int GetTop() const { return Top; }
    const std::string& GetText() const { return text_; }
    const std::string& GetText2() const { return text2_; }
    // A different text makes the legend's items custom and repaints.
    void SetText(const std::string& v);
    void SetText2(const std::string& v);

private:
    friend class TCustomChartLegend;
    void Take(std::string& field, const std::string& v);
    TCustomChartLegend* legend_;
    std::string text_, text2_;
};

// The legend's rows by value index; entries are made on first access.
class TLegendItems {
public:
    explicit TLegendItems(TCustomChartLegend* legend = nullptr) : legend_(legend) {}
    // Grows the list up to index and creates the entry when missing.
    TLegendItem& Item(int index);
    // nullptr beyond the list or for a missing entry.
    TLegendItem* Existing(int index) const;
    int Count() const { return static_cast<int>(items_.size()); }
    // Empties the list and repaints the chart.
    void Clear();
    // Empties the list quietly (before a drawing).
    void ClearItems() { items_.clear(); }
    // The entries give the rows their texts and places.
    bool Custom = false;

private:
    TCustomChartLegend* legend_;
    std::vector<std::unique_ptr<TLegendItem>> items_;
};

// The two text columns of one row.
struct TLegendItemText {
    std::string Columns[2];
};

class TCustomChartLegend : public TPlotCustomShapePosition {
    QMX_DECLARE_CLASS(TCustomChartLegend)
public:
    // chart: the panel whose series it lists; extras: the chart's legend
    // services (nullptr: the chart's own when it offers them, else none).
    explicit TCustomChartLegend(TCustomAxisPanel* chart = nullptr, ILegendChart* extras = nullptr);
    ~TCustomChartLegend() override;
    void Assign(const TPersistent& source) override;

    TCustomAxisPanel* Chart() const { return chart_; }

    // ---- settings ----
    TLegendAlignment GetAlignment() const { return alignment_; }
    void SetAlignment(TLegendAlignment v) { Store(alignment_, v); }
    bool GetCheckBoxes() const { return checkBoxes_; }
    void SetCheckBoxes(bool v) { ChangeBool(checkBoxes_, v); }
    TCheckBoxesStyle GetCheckBoxesStyle() const { return checkBoxesStyle_; }
    // cbsRadio leaves only the first active legend series active.
    void SetCheckBoxesStyle(TCheckBoxesStyle v);
    // The symbol's width.
    int GetColorWidth() const { return symbol_->GetWidth(); }
    void SetColorWidth(int v) { symbol_->SetWidth(v); }
    bool GetCurrentPage() const { return currentPage_; }
    void SetCurrentPage(bool v) { ChangeBool(currentPage_, v); }
    TChartHiddenPen& DividingLines() const { return *dividingLines_; }
    void SetDividingLines(const TChartHiddenPen* v);
    int GetFirstValue() const { return firstValue_; }
    // LegendException "First Legend Value must be > 0" below 0 (0 itself is
    // taken), the value kept.
    void SetFirstValue(int v);
    bool GetFontSeriesColor() const { return fontSeriesColor_; }
    void SetFontSeriesColor(bool v) { ChangeBool(fontSeriesColor_, v); }
    int GetHorizMargin() const { return horizMargin_; }
    void SetHorizMargin(int v) { ChangeInt(horizMargin_, v); }
    bool GetInverted() const { return inverted_; }
    void SetInverted(bool v) { ChangeBool(inverted_, v); }
    TLegendItems& Items() { return items_; }
    int GetLeftPercent() const { return leftPercent_; }
    void SetLeftPercent(int v) { ChangeInt(leftPercent_, v); }
    TLegendStyle GetLegendStyle() const { return legendStyle_; }
    void SetLegendStyle(TLegendStyle v);
    int GetMaxNumRows() const { return maxNumRows_; }
    void SetMaxNumRows(int v) { ChangeInt(maxNumRows_, v); }
    TPlotUnits GetPositionUnits() const { return positionUnits_; }
    void SetPositionUnits(TPlotUnits v) { Store(positionUnits_, v); }
    bool GetResizeChart() const { return resizeChart_; }
    void SetResizeChart(bool v) { ChangeBool(resizeChart_, v); }
    TChartSeries* GetShownSeries() const { return shownSeries_; }
    void SetShownSeries(TChartSeries* v) { Store(shownSeries_, v); }
    TLegendSymbol& Symbol() const { return *symbol_; }
    void SetSymbol(const TLegendSymbol* v);
    TLegendTextStyle GetTextStyle() const { return textStyle_; }
    void SetTextStyle(TLegendTextStyle v) { Store(textStyle_, v); }
    int GetTextSymbolGap() const { return textSymbolGap_; }
    void SetTextSymbolGap(int v) { textSymbolGap_ = v; }
    TLegendTitle& Title() const { return *title_; }
    void SetTitle(const TLegendTitle* v);
    int GetTopPos() const { return topPos_; }
    void SetTopPos(int v) { ChangeInt(topPos_, v); }
    int GetTopPercent() const { return topPercent_; }
    void SetTopPercent(int v) { ChangeInt(topPercent_, v); }
    int GetVertMargin() const { return vertMargin_; }
    void SetVertMargin(int v) { ChangeInt(vertMargin_, v); }
    int GetVertSpacing() const { return vertSpacing_; }
    void SetVertSpacing(int v) { ChangeInt(vertSpacing_, v); }

    // ---- the last layout ----
    int SymbolAreaWidth = 0;
    int LastValue = -1;
    int TotalItems = 0;
    bool TitleShown = false;
    int NumCols = 0, NumRows = 0;
    int ColumnWidths[2] = {0, 0};
    // Where the rows start and how tall they are (FirstRowY, LineHeight).
    int FirstRowY() const;
    int LineHeight() const { return lineHeight_; }

    // ---- queries ----
    // lsAuto becomes lsSeries with check boxes or more than one active
    // series, else lsValues.
    void ResolveStyle();
    TLegendStyle ResolvedStyle() const;
    // The style in force (lsAuto resolved) since the last resolution.
    TLegendStyle CurrentStyle() const { return currentStyle_; }
    bool CheckBoxesShown() const { return checkBoxes_ && currentStyle_ != lsValues; }
    // Visible, and check boxes shown or an active series.
    bool ShouldDraw() const;
    bool AlignedLeftOrRight() const { return alignment_ == laLeft || alignment_ == laRight; }
    // The series a values legend lists.
    TChartSeries* ValuesSeries() const;
    // The text of item index by the current style (before the chart's
    // event).
    std::string ItemText(int index) const;
    // Row height on the canvas in the legend font.
    int ItemHeight();
    // The value index of the row under (x, y), -1 for none.
    int ItemAtPoint(int x, int y);
    // The click on the check box of item index; false when there is none.
    bool ClickCheckBox(int index);

    // ---- drawing ----
    // Lays out, draws and takes the strip from the chart rectangle (hides
    // the plain box drawing of the shape).
    void Draw();

private:
    template <class T>
    void Store(T& field, T v) {
        if (field != v) {
            field = v;
            Changed();
        }
    }
    void ChangeBool(bool& field, bool v);
    void ChangeInt(int& field, int v);

    // Layout and drawing steps.
    int CountItems() const;
    std::string FormattedText(int index);
    void CollectTexts();
    int CalcColumnWidths();
    int FitCount(int start, int size) const;
    void CalcHeight();
    void PlaceVertical();
    void PlaceHorizontal();
    int VerticalWidth();
    void SetItemPositions(int x);
    void DrawItems();
    void DrawItem(int valueIndex, int k);
    void DrawSymbolOf(int valueIndex, const TRect& r);
    void DrawDividingLine(int k, int y, int colOffset);
    void ResizeChartRect();
    int RowAt(int y) const;
    bool IsRightAligned(int column) const;
    TChartSeries* LegendSeries(int n) const;

    ILegendChart* Extras();

    TCustomAxisPanel* chart_;
    ILegendChart* extras_;
    TLegendStyle currentStyle_ = lsAuto;

    TLegendAlignment alignment_ = laRight;
    bool checkBoxes_ = false;
    TCheckBoxesStyle checkBoxesStyle_ = cbsCheck;
    bool currentPage_ = true;
    std::unique_ptr<TChartHiddenPen> dividingLines_;
    int firstValue_ = 0;
    bool fontSeriesColor_ = false;
    int horizMargin_ = 0;
    bool inverted_ = false;
    TLegendItems items_;
    int leftPercent_ = 0;
    TLegendStyle legendStyle_ = lsAuto;
    int maxNumRows_ = 0;
    TPlotUnits positionUnits_ = muPixels;
    bool resizeChart_ = true;
    TChartSeries* shownSeries_ = nullptr;
    std::unique_ptr<TLegendSymbol> symbol_;
    TLegendTextStyle textStyle_ = ltsLeftValue;
    int textSymbolGap_ = 2;
    std::unique_ptr<TLegendTitle> title_;
    int topPos_ = 10;
    int topPercent_ = 0;
    int vertMargin_ = 0;
    int vertSpacing_ = 0;

    // Per layout.
    std::vector<TLegendItemText> texts_;
    int textWidth_ = 0;
    int lineHeight_ = 0;
    int spaceWidth_ = 0;
    int margin_ = 0;
    int frameWidth_ = 0;
    int titleHeight_ = 0;
    int checkBoxX_ = 0;
    int textX_ = 0;
    int symbolX_ = 0;
};

// The legend as the chart publishes it.
class TChartLegend : public TCustomChartLegend {
    QMX_DECLARE_CLASS(TChartLegend)
public:
    using TCustomChartLegend::TCustomChartLegend;
};

}  // namespace qmx
