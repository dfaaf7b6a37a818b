// The chart's four text blocks: Title and SubTitle at the top, Foot and
// SubFoot at the bottom. Each is a framed text box that, unless placed at a
// custom position, takes its strip from the chart rectangle as it is drawn,
// so the title sits above the subtitle and the foot below the sub-foot.
// The positionable box base is shared with the legend.
#pragma once

#include <memory>

#include "charts/canvas/panel.h"
#include "platform/components/strings.h"

namespace qmx {

class TCustomChart;

// A text box the user may place anywhere: setting Left or Top switches it to
// CustomPosition (it then keeps its place and no longer shrinks the chart).
class TPlotCustomShapePosition : public TPlotCustomShape {
    QMX_DECLARE_CLASS(TPlotCustomShapePosition)
public:
    explicit TPlotCustomShapePosition(TCustomPlotPanel* panel = nullptr) : TPlotCustomShape(panel) {}
    // CustomPosition, with it Left and Top, then the shape settings.
    void Assign(const TPersistent& source) override;

    bool GetCustomPosition() const { return customPosition_; }
    void SetCustomPosition(bool v);
    int GetLeft() const { return BoxBounds.Left; }
    void SetLeft(int v);
    int GetTop() const { return BoxBounds.Top; }
    void SetTop(int v);

private:
    void StorePosition(int& field, int v);
    bool customPosition_ = false;
};

class TChartTitle : public TPlotCustomShapePosition {
    QMX_DECLARE_CLASS(TChartTitle)
public:
    // A top title of chart (which may be nullptr: a free-standing copy).
    explicit TChartTitle(TCustomChart* chart = nullptr);
    ~TChartTitle() override;
    // AdjustFrame, Alignment, the lines and VertMargin, then the
    // positionable-box settings.
    void Assign(const TPersistent& source) override;

    bool GetAdjustFrame() const { return adjustFrame_; }
    void SetAdjustFrame(bool v);
    TAlignment GetAlignment() const { return alignment_; }
    void SetAlignment(TAlignment v);
    TStrings& Text() const { return *text_; }
    TStrings* GetText() const { return text_.get(); }
    void SetText(const TStrings* v);
    int GetVertMargin() const { return vertMargin_; }
    void SetVertMargin(int v);
    // Titles are drawn from the top of the chart, foot titles from the bottom.
    bool AtTop() const { return atTop_; }

    // Visible and (x, y) inside the box, edges included.
    bool Clicked(int x, int y) const;
    // Draws the box and its lines on the chart's canvas and, unless at a
    // custom position, takes its strip from the chart rectangle.
    void DrawTitle();

protected:
    TChartTitle(TCustomChart* chart, bool atTop);

private:
    TCustomChart* chart_;
    bool adjustFrame_ = true;
    TAlignment alignment_ = taCenter;
    std::unique_ptr<TStringList> text_;
    int vertMargin_ = 5;
    bool atTop_ = true;
};

// A title at the bottom: red italic text, the last line lowest.
class TChartFootTitle : public TChartTitle {
    QMX_DECLARE_CLASS(TChartFootTitle)
public:
    explicit TChartFootTitle(TCustomChart* chart = nullptr);
};

}  // namespace qmx
