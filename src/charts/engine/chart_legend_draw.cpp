// The legend's layout, drawing and hit test. One drawing lays the box out
// from scratch: how many items there are, how many rows and columns fit
// beside or above the plot, where the box goes, and then takes its strip
// from the chart rectangle.
#include <algorithm>
#include <cstdlib>

#include "charts/canvas/effects.h"
#include "charts/canvas/utilities.h"
#include "charts/engine/chart.h"
#include "charts/engine/chart_legend_p.h"
#include "charts/engine/series.h"

namespace qmx {

namespace {

// A missing shadow or emboss counts as hidden, so callers can read the sizes right after this
// test.
bool Shows(const TPlotShadow* s) { return s && s->GetVisible(); }

TRect Offset(const TRect& r, int dx, int dy) { return TRect{r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy}; }

// Closes the canvas group it opened (also when drawing fails).
}  // namespace

// How many entries the current style offers, before firstValue_ and paging cut the number down.
// Draw turns the result into TotalItems. No chart, or a style still automatic, gives 0.
int TCustomChartLegend::CountItems() const {
    if (!chart_) return 0;
    switch (currentStyle_) {
        case lsSeriesGroups: return chart_->SeriesGroups().Count();
        case lsSeries:
        case lsLastValues: {
            int n = 0;
            // With check boxes an inactive series keeps its row, as otherwise no box would be left
            // to tick it on again. Without them the series must be active too.
            for (const TChartSeries* s : chart_->SeriesList())
                if (s->GetShowInLegend() && (checkBoxes_ || s->GetActive())) ++n;
            return n;
        }
        case lsValues: {
            const TChartSeries* s = ValuesSeries();
            return s && s->GetShowInLegend() ? s->GetPointCount() : 0;
        }
        case lsAuto: break;
    }
    return 0;
}

// The pointer is kept once the cast succeeds. A chart without the interface is asked again at the
// next call and gives null, so users of extras_ test it first.
ILegendChart* TCustomChartLegend::Extras() {
    // Asked late: the chart is not complete yet while it creates its legend.
    if (!extras_) extras_ = dynamic_cast<ILegendChart*>(chart_);
    return extras_;
}

// Reads extras_ as it stands and does not look it up, so it relies on Draw having called Extras
// before the texts are collected.
std::string TCustomChartLegend::FormattedText(int index) {
    return extras_ ? extras_->FormattedLegendText(*this, index) : ItemText(index);
}

// The y where the rows begin, below a shown title. DrawItem and RowAt both start from it, which
// keeps the drawn rows and the hit test in step. It needs TitleShown and titleHeight_ from the
// current or last drawing. Example: a box top of 10 and a title height of 16 give 28, and an
// opaque title with a shadow of vertical size -3 makes it 31.
int TCustomChartLegend::FirstRowY() const {
    int y = BoxBounds.Top;
    if (TitleShown) {
        y += titleHeight_ + 2;
        if (!title_->GetTransparent()) {
            if (Shows(title_->GetShadow())) y += std::abs(title_->GetShadow()->GetVertSize());
            if (Shows(title_->GetEmboss())) y += std::abs(title_->GetEmboss()->GetVertSize());
        }
    }
    return y;
}

// Fetches and splits the text of each item from firstValue_ to LastValue, so both must be set
// before the call. The column widths are measured from the result.
void TCustomChartLegend::CollectTexts() {
    // With no items LastValue is firstValue_ - 1, which makes the size 0 here and skips the loop.
    texts_.assign(static_cast<size_t>(std::max(0, LastValue - firstValue_ + 1)), TLegendItemText{});
    for (size_t k = 0; k < texts_.size(); ++k) {
        // An inverted legend lists the highest value first: firstValue_ 2 and LastValue 5 give the
        // entries 5, 4, 3, 2.
        const int value = inverted_ ? LastValue - static_cast<int>(k) : firstValue_ + static_cast<int>(k);
        const std::string text = FormattedText(value);
        // Column 0 up to the first separator, column 1 up to the second; the
        // rest of a text without separators fills the next free column.
        int column = 0;
        size_t start = 0;
        // The test allows start to equal the size, so a text that ends in a separator leaves an
        // empty second column. With two separators the parts before each fill the columns and
        // whatever follows the second is dropped.
        while (column < 2 && start <= text.size()) {
            const size_t sep = text.find(kColumnSeparator, start);
            if (sep == std::string::npos) {
                texts_[k].Columns[column] = text.substr(start);
                break;
            }
            texts_[k].Columns[column++] = text.substr(start, sep - start);
            start = sep + 1;
        }
    }
}

// Sets ColumnWidths to the widest text of each column and returns the room for both. It needs the
// texts collected, spaceWidth_ set and the legend's font selected, because TextWidth measures in
// the canvas's current font.
int TCustomChartLegend::CalcColumnWidths() {
    TCanvas3D& c = chart_->Canvas3D();
    const bool html = GetTextFormat() == ttfHtml;
    for (int i = 0; i < 2; ++i) {
        int widest = 0;
        for (size_t k = 0; k < texts_.size(); ++k) {
            const int value = inverted_ ? LastValue - static_cast<int>(k) : firstValue_ + static_cast<int>(k);
            // Custom items are measured by their own two texts, as DrawItem prints those. An index
            // without a custom item falls back to the collected text.
            const TLegendItem* item = items_.Custom ? items_.Existing(value) : nullptr;
            const std::string& text = item ? (i == 0 ? item->GetText() : item->GetText2()) : texts_[k].Columns[i];
            // An empty column takes no room, so a one-column legend is not
            // widened by the gap of a second.
            if (text.empty()) continue;
            const int w = html ? MeasureHtmlText(c, text).cx : c.TextWidth(text);
            widest = std::max(widest, textSymbolGap_ + w);
        }
        ColumnWidths[i] = widest;
    }
    int total = 0;
    // Each used column is followed by a space less one pixel: widths of 40 and 25 with a space of
    // 4 give 43 + 28 = 71.
    for (int w : ColumnWidths)
        if (w != 0) total += w + spaceWidth_ - 1;
    return total;
}

// How many items of the given size fit between start and the far end of the plot, at most
// TotalItems. Example for a side legend: plot top 20, height 200, frame 1, start 40 and size 15
// give (200 - 2 - 40 + 20) / 15 = 11.
int TCustomChartLegend::FitCount(int start, int size) const {
    const TRect& plot = chart_->PlotRect;
    const bool vertical = AlignedLeftOrRight();
    const int limit = vertical ? plot.Bottom : plot.Right;
    const int extent = vertical ? chart_->PlotHeight : chart_->PlotWidth;
    // A side legend passes start as a y on the canvas, so the plot's top is added back to leave
    // the distance within the plot. The other sides pass a plain distance.
    const int offset = vertical ? plot.Top : 0;
    // Also keeps a size of zero from reaching the division.
    if (start >= limit || size <= 0) return 0;
    return std::min((extent - 2 * frameWidth_ - start + offset) / size, TotalItems);
}

// Sets the box height from NumRows and the title, so it runs once the rows are known. It also sets
// margin_, which DrawItem adds above the first row. Example: a line height of 15 gives a margin of
// 2 (1.5 rounded to even), and 4 rows without a title take 60 + 2 + 4 = 66.
void TCustomChartLegend::CalcHeight() {
    margin_ = RoundHalfEven(lineHeight_ * 0.1);
    int h = lineHeight_ * NumRows + 2 + 2 * margin_;
    if (TitleShown) {
        h += titleHeight_ + 4;
        if (!title_->GetTransparent()) {
            if (Shows(title_->GetShadow())) h += std::abs(title_->GetShadow()->GetVertSize());
            if (Shows(title_->GetEmboss())) h += std::abs(title_->GetEmboss()->GetVertSize());
        }
    }
    if (symbol_->GetVisible()) {
        // A symbol shadow or emboss may use a sixth of the line for free, and only what exceeds
        // that adds height. With a line height of 18 the free part is 3, so a shadow of 5 adds 2.
        // Negative sizes add nothing.
        const int sixth = lineHeight_ / 6;
        if (symbol_->Shadow().GetVisible() && symbol_->Shadow().GetVertSize() > sixth)
            h += symbol_->Shadow().GetVertSize() - sixth;
        if (symbol_->Emboss().GetVisible() && symbol_->Emboss().GetVertSize() > sixth)
            h += symbol_->Emboss().GetVertSize() - sixth;
    }
    // Draw has fixed the lower edge of a bottom legend, so that one grows upwards. The others keep
    // their top and grow down.
    if (alignment_ == laBottom && !GetCustomPosition()) BoxBounds.Top = BoxBounds.Bottom - h;
    else BoxBounds.Bottom = BoxBounds.Top + h;
}

// Sets textWidth_ and SymbolAreaWidth on the way to the box width, and SetItemPositions reads
// both. It must therefore run before the item positions are set.
int TCustomChartLegend::VerticalWidth() {
    textWidth_ = CalcColumnWidths();
    int w = textWidth_ + textSymbolGap_ + 12;
    if (currentStyle_ == lsSeriesGroups) {
        // DrawSymbolOf draws nothing for groups, so they reserve no symbol room.
        SymbolAreaWidth = 0;
    } else {
        SymbolAreaWidth = symbol_->CalcWidth(w);
        w += SymbolAreaWidth;
        if (symbol_->GetVisible()) {
            w += 2;
            if (symbol_->Shadow().GetVisible()) w += std::abs(symbol_->Shadow().GetHorizSize());
            if (symbol_->Emboss().GetVisible()) w += std::abs(symbol_->Emboss().GetHorizSize());
        }
    }
    if (TitleShown) w = std::max(w, title_->CalcWidth());
    return w;
}

// Sets the left and right edges of a side legend. A left or custom one starts from its left edge
// and grows right, while a right one starts from the plot's right edge, less shadow and frame, and
// works back by its width.
void TCustomChartLegend::PlaceVertical() {
    TRect& b = BoxBounds;
    int w = 0;
    if (GetCustomPosition() || alignment_ == laLeft) {
        if (!GetCustomPosition()) b.Left = chart_->PlotRect.Left + frameWidth_ + 1;
        w = VerticalWidth();
    } else {
        b.Right = chart_->PlotRect.Right;
        if (Shows(GetShadow())) b.Right -= GetShadow()->GetHorizSize();
        b.Right -= frameWidth_ + 1;
        w = VerticalWidth();
        // The 15 pixels for the check boxes are taken off here and added again to x below, so the
        // right edge stays put. With a right edge of 400 and w 90, Left is 295, x is 310 and Right
        // is 400 again.
        b.Left = b.Right - w - (CheckBoxesShown() ? 15 : 0);
    }
    int x = b.Left;
    if (CheckBoxesShown()) {
        checkBoxX_ = b.Left + 4;
        x = b.Left + 15;
    }
    b.Right = x + w;
    SetItemPositions(x);
}

// Sets the left and right edges of a legend above or below the plot. It relies on NumCols,
// textWidth_ and SymbolAreaWidth from Draw, and the box gets no wider than the plot.
void TCustomChartLegend::PlaceHorizontal() {
    TRect& b = BoxBounds;
    int w = NumCols * (textWidth_ + textSymbolGap_ + SymbolAreaWidth + 6) + 6 + 2 * NumCols;
    if (CheckBoxesShown()) w += NumCols * 15 + 4;
    if (TitleShown) w = std::max(w, title_->CalcWidth());
    w = std::min(w, chart_->PlotWidth);
    // Working in halves keeps the box even around its centre: a width of 101 becomes 100.
    const int half = w / 2;
    if (!GetCustomPosition()) {
        const int boundsWidth = chart_->PassBounds.Right - chart_->PassBounds.Left;
        // topPos_ acts here as a shift from the plot's centre, in percent of the free width.
        // Bounds of 500, a box of 200 and a topPos_ of 10 move the box 30 pixels right, and 0
        // leaves it centred.
        b.Left = chart_->PlotXCenter - half + RoundHalfEven(topPos_ * (boundsWidth - 2 * half) * 0.01);
    }
    b.Right = b.Left + 2 * half;
    int x = b.Left;
    if (CheckBoxesShown()) {
        checkBoxX_ = b.Left + 4;
        x = b.Left + 15;
    }
    SetItemPositions(x);
}

// Sets where symbols and texts begin in the first column. DrawItem adds the row and column
// offsets. Example: x 100 with a left symbol 20 wide and no gap puts the symbol at 106 and the
// text at 130.
void TCustomChartLegend::SetItemPositions(int x) {
    if (symbol_->GetVisible() && symbol_->GetPosition() == spLeft) {
        symbolX_ = x + 6;
        textX_ = symbolX_ + SymbolAreaWidth + 4 + textSymbolGap_;
        const TPlotShadow& shadow = symbol_->Shadow();
        if (shadow.GetVisible() && shadow.GetHorizSize() != 0) {
            const int hs = std::abs(shadow.GetHorizSize());
            textX_ += hs;
            // A shadow with a negative size reaches to the left, so the symbol moves right by that
            // much to make room. The text moves for either sign.
            if (shadow.GetHorizSize() < 0) symbolX_ += hs;
        }
    } else {
        textX_ = x + (symbol_->GetVisible() ? 6 : 8);
        // A symbol that is not on the left goes behind the text, so textWidth_ must be known by
        // now.
        symbolX_ = textX_ + textWidth_ + textSymbolGap_;
    }
}

// Lays out and draws in one pass whose order matters: frame and counts, font measures, rows and
// columns with their texts, height, sides, then the drawing. Each step reads fields the earlier
// ones set. The guards below undo the temporary state on every way out, the early return included.
void TCustomChartLegend::Draw() {
    if (!chart_) return;
    TCustomAxisPanel& chart = *chart_;
    TCanvas3D& c = chart.Canvas3D();
    TEntityScope group(c, "Legend", this, c.SupportsEntities);
    // Fills extras_ now, because the pen guard copies the pointer when it is built and
    // FormattedText reads the field directly.
    Extras();

    ResolveStyle();
    frameWidth_ = Pen().GetVisible() ? Pen().GetWidth() : 0;
    // A bevel replaces the pen's width and is not added to it.
    if (GetBevel() != bvNone) frameWidth_ = GetBevelWidth();

    // A custom position counts from the chart's bounds while drawing.
    int shiftX = 0, shiftY = 0;
    if (GetCustomPosition()) {
        if (positionUnits_ == muPercent) {
            const int w = BoxBounds.Right - BoxBounds.Left, h = BoxBounds.Bottom - BoxBounds.Top;
            // Percent units move the corner and keep the size: 25 percent of a chart 800 wide puts
            // Left at 200.
            BoxBounds.Left = RoundHalfEven(leftPercent_ * chart.GetWidth() * 0.01);
            BoxBounds.Top = RoundHalfEven(topPercent_ * chart.GetHeight() * 0.01);
            BoxBounds.Right = BoxBounds.Left + w;
            BoxBounds.Bottom = BoxBounds.Top + h;
        }
        shiftX = chart.PassBounds.Left;
        shiftY = chart.PassBounds.Top;
        BoxBounds = Offset(BoxBounds, shiftX, shiftY);
    }
    struct TShiftBack {
        // Held by reference, so the box is moved back with the edges this drawing gave it. Without
        // a custom position the shift is 0 and nothing changes.
        TRect& Bounds;
        int X, Y;
        ~TShiftBack() { Bounds = Offset(Bounds, -X, -Y); }
    } shiftBack{BoxBounds, shiftX, shiftY};
    // The symbol pen handed to the series lives here: taken back at the end.
    struct TPenBack {
        ILegendChart* Extras;
        ~TPenBack() {
            if (Extras) Extras->SetLegendSymbolPen(nullptr);
        }
    } penBack{extras_};
    // The texts live for one drawing.
    struct TTextsBack {
        std::vector<TLegendItemText>& Texts;
        ~TTextsBack() { Texts.clear(); }
    } textsBack{texts_};

    const int perPage = chart.GetMaxPointsPerPage();
    // With paging, a values legend that follows the current page starts at the page's first point,
    // and other legends start at 0. Without paging firstValue_ stays as it was set.
    if (perPage > 0) firstValue_ = currentStyle_ == lsValues && currentPage_ ? chart.Pages().FirstVisibleIndex() : 0;
    const int count = CountItems();
    // Groups ignore firstValue_. For the other styles, 30 items with a firstValue_ of 20 leave 10,
    // and a page of 8 points then cuts that to 8.
    TotalItems = currentStyle_ == lsSeriesGroups ? count : std::max(0, count - firstValue_);
    if (perPage > 0) TotalItems = std::min(TotalItems, perPage);

    if (extras_) extras_->SetLegendSymbolBackColor(GetColor());
    // Must come before the measuring below, since the space width is taken in the selected font.
    c.SelectFont(Font());
    spaceWidth_ = c.TextWidth(" ");
    lineHeight_ = ItemHeight();

    TitleShown = title_->GetVisible() && !title_->Text().GetText().empty();
    if (TitleShown) {
        titleHeight_ = title_->CalcHeight();
        // Selects the legend's font again so that the item texts are measured in it, whatever the
        // title's own measuring left selected.
        c.SelectFont(Font());
    }

    const TRect& plot = chart.PlotRect;
    if (AlignedLeftOrRight()) {
        if (!GetCustomPosition()) {
            int d = 0;
            // A chart shadow or emboss with a negative size pushes the legend down by twice that
            // size, and the emboss replaces the shadow's value when both apply. topPos_ is then a
            // percentage of the height that is left: bounds from 0 to 306, a shadow of -3 and a
            // topPos_ of 10 give 6 + 30 = 36.
            if (chart.Shadow().GetVisible() && chart.Shadow().GetVertSize() < 0) d = -2 * chart.Shadow().GetVertSize();
            if (chart.Emboss().GetVisible() && chart.Emboss().GetVertSize() < 0) d = -2 * chart.Emboss().GetVertSize();
            const int boundsHeight = chart.PassBounds.Bottom - chart.PassBounds.Top;
            BoxBounds.Top = chart.PassBounds.Top + d + RoundHalfEven(topPos_ * (boundsHeight - d) * 0.01);
        }
        NumCols = 1;
        // FirstRowY needs the box top, which is set just above unless the position is custom.
        NumRows = FitCount(FirstRowY(), lineHeight_);
        if (maxNumRows_ != 0) NumRows = std::min(NumRows, maxNumRows_);
        // Index of the last item shown. With 20 items, room for 11 rows and a firstValue_ of 5 it
        // is 11 + 5 - 1 = 15.
        LastValue = std::min(TotalItems, NumRows) + firstValue_ - 1;
        CollectTexts();
    } else {
        // The number of columns depends on the widest text, so the texts of all items are
        // collected and measured first. LastValue is cut to what fits further down.
        LastValue = firstValue_ + TotalItems - 1;
        CollectTexts();
        textWidth_ = CalcColumnWidths();
        SymbolAreaWidth = symbol_->CalcWidth(textWidth_);
        if (!GetCustomPosition()) {
            if (alignment_ == laBottom) {
                int h = frameWidth_ + 1;
                if (Shows(GetShadow())) h += GetShadow()->GetVertSize();
                if (Shows(GetEmboss())) h += GetEmboss()->GetVertSize();
                BoxBounds.Bottom = plot.Bottom - h;
            } else {
                BoxBounds.Top = plot.Top + frameWidth_ + 1;
            }
        }
        int itemWidth = SymbolAreaWidth + textWidth_ + 8;
        if (CheckBoxesShown()) itemWidth += 27;
        if (textSymbolGap_ > 0) itemWidth += textSymbolGap_ + 16;
        NumCols = FitCount(8, itemWidth);
        if (NumCols < 1) {
            NumRows = 0;
        } else {
            // Rounds up so that a partly filled last row counts: 10 items in 4 columns make 3
            // rows. Without a row limit of its own the legend stops at 10 rows.
            NumRows = TotalItems / NumCols + (TotalItems % NumCols ? 1 : 0);
            NumRows = std::min(NumRows, maxNumRows_ != 0 ? maxNumRows_ : 10);
        }
        LastValue = std::min(TotalItems, NumCols * NumRows) + firstValue_ - 1;
    }

    // Catches both no items and no room. Nothing is drawn and the plot keeps its full rectangle.
    if (LastValue < firstValue_) return;
    CalcHeight();
    if (AlignedLeftOrRight()) PlaceVertical();
    else PlaceHorizontal();
    // Called before the frame is drawn, so everything below uses the box as this call leaves it.
    if (extras_) extras_->GetLegendRect(BoxBounds);
    DrawRect(BoxBounds, 0, 0);
    if (TitleShown) {
        title_->BoxBounds = title_->BoundsIn(BoxBounds);
        title_->BoxBounds.Bottom = title_->BoxBounds.Top + titleHeight_;
        title_->DrawText();
    }
    // The title has just been drawn, so the legend's font is selected once more for the items.
    c.SelectFont(Font());
    {
        TEntityScope items(c, "Items", &items_, c.SupportsEntities);
        DrawItems();
    }
    // Comes last because the layout above reads PlotRect, which this call narrows.
    ResizeChartRect();
}

// Automatic items are thrown away and recorded afresh by DrawItem in each drawing, while custom
// ones are kept. The second argument is the position on screen from 0, so with items 0 to 3
// inverted, item 3 is drawn at position 0.
void TCustomChartLegend::DrawItems() {
    if (!items_.Custom) items_.ClearItems();
    if (inverted_) {
        for (int v = LastValue; v >= firstValue_; --v) DrawItem(v, LastValue - v);
    } else {
        for (int v = firstValue_; v <= LastValue; ++v) DrawItem(v, v - firstValue_);
    }
}

// Tells DrawItem which text columns end at their right edge, so that numbers line up. A legend of
// series names stays left-aligned whatever the text style.
bool TCustomChartLegend::IsRightAligned(int column) const {
    if (currentStyle_ == lsSeries) return false;
    switch (textStyle_) {
        case ltsLeftValue:
        case ltsLeftPercent:
        case ltsXValue:
        case ltsValue:
        case ltsPercent: return column == 0;
        case ltsRightValue:
        case ltsRightPercent: return column == 1;
        case ltsXAndValue:
        case ltsXAndPercent: return true;
        case ltsPlain: break;
    }
    return false;
}

// Draws one item: valueIndex says which one and k where it goes. The order is text columns,
// symbol, check box, dividing line.
void TCustomChartLegend::DrawItem(int valueIndex, int k) {
    if (k >= TotalItems) return;
    TCanvas3D& c = chart_->Canvas3D();
    TEntityScope group(c, std::to_string(k), nullptr, c.SupportsEntities);
    c.Brush().SetColor(GetColor());
    c.Brush().SetStyle(bsClear);
    c.SetBackMode(kBackModeTransparent);
    if (Font().HasGradient())
        if (ICanvasGradient* g = c.GetGradient()) g->AssignGradient(*Font().GetGradient());
    // The pen set here stays with the chart until the next item replaces it or the guard in Draw
    // takes it back.
    if (extras_) extras_->SetLegendSymbolPen(symbol_->GetDefaultPen() ? nullptr : &symbol_->Pen());

    const bool checkBoxes = CheckBoxesShown();
    int x = textX_, y = FirstRowY() + margin_ + 1, sx = symbolX_;
    int row = k, colOffset = 0;
    if (!AlignedLeftOrRight()) {
        // Cells fill row by row: with 4 columns, k 6 lands in row 1, column 2.
        row = k / NumCols;
        colOffset = (k % NumCols) * (textWidth_ + SymbolAreaWidth + textSymbolGap_ + 8 + (checkBoxes ? 15 : 0));
        x += colOffset;
        sx += colOffset;
    }
    y += lineHeight_ * row + vertSpacing_ / 2;
    // Called before any part of the item is drawn, so a change it makes to x, y or sx carries over
    // to the text, symbol and check box.
    if (extras_) extras_->GetLegendPos(valueIndex, x, y, sx);

    if (fontSeriesColor_) {
        if (currentStyle_ == lsSeries || currentStyle_ == lsLastValues) {
            if (TChartSeries* s = LegendSeries(valueIndex)) c.Font().SetColor(s->GetSeriesColor());
        } else if (TChartSeries* s = ValuesSeries()) {
            // A row number of the legend need not be the point's index, so it is translated before
            // the colour is looked up.
            c.Font().SetColor(s->LegendItemColor(s->LegendIndexToValueIndex(valueIndex)));
        }
    }

    const bool html = GetTextFormat() == ttfHtml;
    TLegendItem* custom = items_.Custom ? items_.Existing(valueIndex) : nullptr;
    for (int i = 0; i < 2; ++i) {
        const std::string& text = texts_[static_cast<size_t>(k)].Columns[i];
        const bool right = IsRightAligned(i);
        // Right-aligned text is drawn back from the column's right edge, so x moves before the
        // drawing instead of after it. With x 130, width 40 and a space of 4, the text ends at 170
        // or starts at 130, and in both cases the next column begins at 174.
        if (right) x += ColumnWidths[i];
        unsigned align = right ? TA_RIGHT : TA_LEFT;
        int tx = x, ty = y + (checkBoxes ? 1 : 0);
        std::string shown = text;
        if (custom) {
            // A custom item has its own place and alignment for the first column only. Its second
            // text goes to the computed position.
            if (i == 0) {
                tx = custom->Left;
                ty = custom->Top;
                align = custom->Align;
            }
            shown = i == 0 ? custom->GetText() : custom->GetText2();
        } else if (i == 0) {
            // Records the place and texts of an automatic item.
            TLegendItem& item = items_.Item(valueIndex);
            item.Left = x;
            item.Top = y;
            item.text_ = texts_[static_cast<size_t>(k)].Columns[0];
            item.text2_ = texts_[static_cast<size_t>(k)].Columns[1];
            item.Align = align;
        }
        c.SetTextAlign(align);
        if (!shown.empty()) c.TextOutFormatted(tx, ty, shown, html);
        if (!right) x += ColumnWidths[i];
        x += spaceWidth_;
    }

    TRect r;
    if (custom) {
        r = custom->SymbolRect;
    } else {
        // Separate symbols lose 2 pixels above and vertSpacing_ + 3 below. With y 50, a line
        // height of 15 and no spacing, the rectangle runs from 52 to 63. Continuous symbols are
        // trimmed only at the first and last item, so those between touch and form one strip.
        r = TRect{sx, y, sx + SymbolAreaWidth, y + lineHeight_ + 1};
        if (!symbol_->GetContinuous() || k == 0) r.Top += 2;
        if (!symbol_->GetContinuous() || k != LastValue - firstValue_) r.Bottom -= vertSpacing_ + 3;
        items_.Item(valueIndex).SymbolRect = r;
    }
    DrawSymbolOf(valueIndex, r);

    if (checkBoxes) {
        bool ticked = false;
        bool draw = true;
        if (currentStyle_ == lsSeriesGroups) {
            TSeriesGroups& groups = chart_->SeriesGroups();
            draw = valueIndex < groups.Count();
            // Any group state other than gaNo shows a tick, so a partly active group appears
            // ticked.
            ticked = draw && groups.GetGroup(valueIndex).GetActive() != gaNo;
        } else {
            TChartSeries* s = LegendSeries(valueIndex);
            draw = s != nullptr;
            ticked = s && s->GetActive();
        }
        if (draw) {
            // In a side legend the boxes share one x. In the other layouts they follow the column
            // of their item.
            const int bx = checkBoxX_ + (AlignedLeftOrRight() ? 0 : colOffset);
            const int by = y + (lineHeight_ - vertSpacing_ - 11) / 2 - 1;
            DrawCheckBoxFrame(bx, by, *c.ReferenceCanvas(), ticked, checkBoxesStyle_ == cbsCheck);
        }
    }
    DrawDividingLine(k, y, colOffset);
}

// Finds the series and point behind a row and draws its symbol. An OnDraw handler replaces the
// built-in drawing entirely.
void TCustomChartLegend::DrawSymbolOf(int valueIndex, const TRect& r) {
    TChartSeries* series = nullptr;
    int index = valueIndex;
    bool drawDefault = false;
    switch (currentStyle_) {
        case lsSeriesGroups:
            // Groups show their check box only.
            return;
        case lsSeries:
        case lsLastValues:
            series = LegendSeries(valueIndex);
            // The row stands for a whole series, so no point index is passed.
            index = -1;
            break;
        case lsValues:
            series = ValuesSeries();
            if (series) index = series->LegendIndexToValueIndex(valueIndex);
            else drawDefault = true;
            break;
        case lsAuto: return;
    }
    if (symbol_->OnDraw) {
        symbol_->OnDraw(*this, series, index, r);
        return;
    }
    // Tested after OnDraw, so a handler is called even when the symbol area has no width.
    if (SymbolAreaWidth <= 0) return;
    if (series) series->DrawLegendItem(index, r);
    else if (drawDefault) symbol_->Draw(clWhite, r);
}

// Draws the line before item k, so the first item has none. In a legend with columns the items of
// the first row draw one full-height line each: with 4 columns these are k 1, 2 and 3.
void TCustomChartLegend::DrawDividingLine(int k, int y, int colOffset) {
    if (k <= 0 || !dividingLines_->GetVisible()) return;
    if (!AlignedLeftOrRight() && k >= NumCols) return;
    TCanvas3D& c = chart_->Canvas3D();
    c.SelectPen(*dividingLines_);
    // Keeps the line clear of the border by half the pen, rounded up: a width of 3 gives 2.
    const int h = Pen().GetVisible() ? (Pen().GetWidth() + 1) / 2 : 0;
    const TRect& b = BoxBounds;
    if (AlignedLeftOrRight()) {
        const int ly = y - vertSpacing_ / 2;
        c.Line(b.Left + h, ly, b.Right - h, ly);
    } else {
        const int lx = b.Left + colOffset + 2;
        c.Line(lx, b.Top + h, lx, b.Bottom - h);
    }
}

// Takes the legend's strip and a margin off the plot. A fixed plot rectangle, a custom position or
// resizeChart_ off leaves the plot alone.
void TCustomChartLegend::ResizeChartRect() {
    TCustomAxisPanel& chart = *chart_;
    if (!chart.FixedPlotRect && resizeChart_ && !GetCustomPosition()) {
        TRect& plot = chart.PlotRect;
        const TRect& b = BoxBounds;
        switch (alignment_) {
            case laLeft: plot.Left = b.Right; break;
            case laRight: plot.Right = b.Left; break;
            case laTop:
                plot.Top = b.Bottom;
                if (chart.Shadow().GetVisible()) plot.Top += chart.Shadow().GetVertSize();
                if (chart.Emboss().GetVisible()) plot.Top += chart.Emboss().GetVertSize();
                break;
            case laBottom: plot.Bottom = b.Top; break;
        }
        const int chartWidth = chart.PlotWidth, chartHeight = chart.PlotHeight;
        // A margin of 0 stands for a share of the plot: 3 percent of the width or 4 percent of the
        // height, so a plot 500 wide gets 15 pixels.
        const int horiz = horizMargin_ != 0 ? horizMargin_ : 3 * chartWidth / 100;
        const int vert = vertMargin_ != 0 ? vertMargin_ : 4 * chartHeight / 100;
        switch (alignment_) {
            case laLeft: plot.Left += horiz; break;
            case laRight: plot.Right -= horiz; break;
            case laTop: plot.Top += vert; break;
            case laBottom: plot.Bottom -= vert; break;
        }
    }
    // Told in every case, even when the rectangle was left as it is.
    if (extras_) extras_->ChartRectChanged();
}

// ---- hit test ------------------------------------------------------------------------------
int TCustomChartLegend::RowAt(int y) const {
    // Uses the rows of the last drawing. With the first row at 28 and a line height of 15, row 0
    // covers 29 to 44 and row 1 covers 44 to 59, and the shared pixel goes to the upper row. An
    // inverted legend counts from the bottom, so the top one of 4 rows gives 3.
    const int first = FirstRowY();
    for (int r = 0; r < NumRows; ++r) {
        const int top = first + r * lineHeight_ + 1;
        if (y >= top && y <= top + lineHeight_) return inverted_ ? NumRows - r - 1 : r;
    }
    return -1;
}

// The item index under a point, or -1. It works from the box, rows and columns the last drawing
// left behind, so the layout must be up to date.
int TCustomChartLegend::ItemAtPoint(int x, int y) {
    const TRect& b = BoxBounds;
    if (!chart_ || x < b.Left || x > b.Right || y < b.Top || y > b.Bottom) return -1;
    // The font is selected first because the line height is worked out afresh here, and another
    // drawing may have left a different font on the canvas.
    chart_->Canvas3D().SelectFont(Font());
    lineHeight_ = ItemHeight();
    if (AlignedLeftOrRight()) {
        const int row = RowAt(y);
        return row == -1 ? -1 : row + firstValue_;
    }
    if (NumCols <= 0) return -1;
    // Splits the box into equal columns. A pixel shared by two columns goes to the left one,
    // because the loop stops at the first match.
    const int colWidth = (b.Right - b.Left) / NumCols;
    for (int col = 0; col < NumCols; ++col) {
        const int left = b.Left + col * colWidth + 1;
        if (x < left || x > left + colWidth) continue;
        const int row = RowAt(y);
        if (row == -1) return -1;
        int item = row * NumCols + col;
        if (inverted_) {
            // Counts the cells backwards and takes off the gap of a short last row. With 10 items
            // in 4 columns and firstValue_ 0, the top left cell has row 2, so 2 * 4 + 4 - 0 - 1 =
            // 11, and a rest of 2 lowers it by 2 to item 9. In the bottom row the first two cells
            // give 1 and 0.
            item = row * NumCols + NumCols - col - 1;
            const int rest = (LastValue - firstValue_ + 1) % NumCols;
            if (rest > 0) item += rest - NumCols;
        }
        // The empty cells of an inverted legend's short row count below 0:
        // no item there either, whatever FirstValue is.
        if (item < 0 || item > TotalItems - 1) return -1;
        return item + firstValue_;
    }
    return -1;
}

}  // namespace qmx
