// The line that joins a point to its mark: a pointer symbol at the point end
// (TCallout keeps the pointer's settings for it) and an arrow pen with an
// optional head. TMarksCallout is the series marks' own callout with the
// distance from the point up to the mark. Window thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "charts/canvas/canvas.h"
#include "charts/engine/series-types/series_pointer.h"

namespace qmx {

class TChartSeries;
struct TSeriesMarkPosition;

enum TArrowHeadStyle : uint8_t { ahNone, ahLine, ahSolid };
QMX_ENUM_NAMES(TArrowHeadStyle, "ahNone", "ahLine", "ahSolid")

class TCallout : public TSeriesPointer {
    QMX_DECLARE_CLASS(TCallout)
public:
    explicit TCallout(ISeriesPointerOwner* series = nullptr);
    ~TCallout() override;
    // From a callout: Distance, Arrow, ArrowHead, ArrowHeadSize; then the
    // pointer's settings.
    void Assign(const TPersistent& source) override;

    TWhitePen& Arrow() const { return *arrow_; }
    void SetArrow(const TWhitePen* v) {
        if (v) arrow_->Assign(*v);
    }
    TArrowHeadStyle GetArrowHead() const { return arrowHead_; }
    void SetArrowHead(TArrowHeadStyle v) { Store(arrowHead_, v); }
    int GetArrowHeadSize() const { return arrowHeadSize_; }
    void SetArrowHeadSize(int v) { Store(arrowHeadSize_, v); }
    // Gap in pixels between the point and the callout.
    int GetDistance() const { return distance_; }
    void SetDistance(int v) { Store(distance_, v); }

    // The arrow from arrowStart to arrowEnd (through bendPoint when hasBend)
    // at depth z, then, without a head, the callout's symbol at the point
    // end. Points are in the chart's drawing bounds. Nothing without a chart.
    void Draw(TColor color, TPoint arrowStart, bool hasBend, int z, TPoint arrowEnd, TPoint bendPoint);

protected:
    template <class T>
    void Store(T& field, T v) {
        if (field != v) {
            field = v;
            Changed();
        }
    }

private:
    std::unique_ptr<TWhitePen> arrow_;
    TArrowHeadStyle arrowHead_ = ahNone;
    int distance_ = 0;
    int arrowHeadSize_ = 8;
};

class TMarksCallout : public TCallout {
    QMX_DECLARE_CLASS(TMarksCallout)
public:
    // series: whose marks these are (repainted when Length changes); may be
    // nullptr.
    explicit TMarksCallout(TChartSeries* series = nullptr);
    // From a marks callout: Length; then the callout's settings.
    void Assign(const TPersistent& source) override;

    // Distance in pixels from the point to the mark.
    int GetLength() const { return length_; }
    void SetLength(int v);
    // The Length that is not written to the stream (series types that put
    // their marks on the point make both 0).
    int LengthDefault = 8;
    bool LengthStored() const { return length_ != LengthDefault; }

    // Moves a mark up by Length + Distance; its arrow starts Distance above
    // the point.
    void ApplyOffset(TSeriesMarkPosition& position) const;

private:
    TChartSeries* owner_;
    int length_ = 8;
};

}  // namespace qmx
