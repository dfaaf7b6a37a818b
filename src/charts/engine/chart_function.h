// The base of the functions a series can calculate its points with: an
// average, a sum, a moving figure per period and so on. A function is
// attached to its series (its target), which owns it; the series takes its
// sources through its data-source list, and when they change the chart
// refreshes the series, which clears it and asks the function to add its
// points. The base cuts a source into periods (a number of points or a
// range of X values), places each calculated point and combines several
// sources point by point; the function types override CalculateRange and
// CalculateAcrossSources, or CalculateFromSource for a calculation of their
// own. Window thread only.
#pragma once

#include <string>
#include <vector>

#include "charts/engine/series.h"
#include "platform/components/component.h"
#include "platform/rtl/typinfo.h"

namespace qmx {

class ISeriesParentChart;
class TChartSeries;
class TChartValueList;
struct TFunctionClass;

enum TFunctionPeriodStyle : uint8_t { psNumPoints, psRange };
QMX_ENUM_NAMES(TFunctionPeriodStyle, "psNumPoints", "psRange")
enum TFunctionPeriodAlign : uint8_t { paFirst, paCenter, paLast };
QMX_ENUM_NAMES(TFunctionPeriodAlign, "paFirst", "paCenter", "paLast")

class TPlotFunction : public TComponent {
    QMX_DECLARE_CLASS(TPlotFunction)
public:
    explicit TPlotFunction(TComponent* owner);
    // The target series forgets it.
    ~TPlotFunction() override;

    // The class entry the type registry creates functions of this class by.
    static const TFunctionClass Class;
    virtual const TFunctionClass& FunctionClass() const { return Class; }

    // ---- published settings ----
    // 0: the whole series. ChartException "Function Period should be >= 0"
    // for a negative value, which is not stored.
    double GetPeriod() const { return period_; }
    void SetPeriod(double v);
    // Stores without recalculating.
    void StorePeriod(double v) { period_ = v; }
    TFunctionPeriodAlign GetPeriodAlign() const { return periodAlign_; }
    void SetPeriodAlign(TFunctionPeriodAlign v);
    TFunctionPeriodStyle GetPeriodStyle() const { return periodStyle_; }
    void SetPeriodStyle(TFunctionPeriodStyle v);
    // The editor offers a period.
    bool AcceptsPeriod = true;
    // The function takes exactly one source series.
    bool SingleSource = false;
    // The function calculates without a source series.
    bool NoSourceRequired = false;

    // ---- the target series ----
    TChartSeries* ParentSeries() const { return target_; }
    // The previous target forgets the function (without freeing it); the
    // new one attaches it.
    void SetParentSeries(TChartSeries* series);
    // Only the series' AttachFunction sets it.
    void BindTarget(TChartSeries* series) { target_ = series; }

    // ---- recalculating ----
    bool Updating() const { return updating_; }
    void SuspendRecalc() { updating_ = true; }
    // Recalculates once when suspended.
    void ResumeRecalc();
    // The target refreshes itself from its sources, unless suspended.
    void Recompute();

    void Assign(const TPersistent& source) override;

    // The list of source the function reads: the one named by the target's
    // mandatory ValueSource, else source's mandatory list.
    TChartValueList& SourceValueList(const TChartSeries& source) const;

    // The value over the source points first..last (-1, -1: all); 0 here.
    virtual double CalculateRange(TChartSeries& source, int first, int last);
    // The value over the points at valueIndex of every source; 0 here.
    virtual double CalculateAcrossSources(const std::vector<TChartSeries*>& sources, int valueIndex);

    // A point at position with value, oriented as the source.
    void AddFunctionPoint(bool sourceYMandatory, double value, double position);
    virtual void AddCalculatedPoint(TChartSeries& source, int first, int last, double position);
    virtual void CalculateWhole(TChartSeries& source, TChartValueList& xList);
    virtual void ComputePerPeriod(TChartSeries& source, TChartValueList& xList);
    // Per period, or over the whole source for Period 0.
    virtual void RunCalculation(TChartSeries& source, TChartValueList& xList);
    // The target's points from source: across the target's sources when it
    // has several, else per period when source has points.
    virtual void CalculateFromSource(TChartSeries& source);
    // Nothing while suspended or without a source; else CalculateFromSource.
    virtual void AddPoints(TChartSeries* source);
    // The target was cleared.
    virtual void ClearHook() {}
    virtual bool IsValidSource(const TChartSeries& series) const { return true; }

    virtual std::string EditorClassName() const { return "TPlotFunctionEditor"; }
    // Every series of the gallery chart in coloured thumbnail look.
    virtual void SetupGalleryPreview(ISeriesParentChart& chart);

    // The target series is the function's parent in streams.
    bool HasParent() const override { return true; }
    TComponent* GetParentComponent() const override;
    void SetParentComponent(TComponent* parent) override;

private:
    double period_ = 0;
    TFunctionPeriodAlign periodAlign_ = paCenter;
    TFunctionPeriodStyle periodStyle_ = psNumPoints;
    TChartSeries* target_ = nullptr;
    bool updating_ = false;
};

}  // namespace qmx
