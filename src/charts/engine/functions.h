// The functions face of the chart engine: a series filled by calculation
// from other series. It holds the function base (TPlotFunction, its period
// settings) and the basic functions (add, subtract, multiply, divide, high,
// low, average, median, mode). Window thread only.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "charts/engine/series.h"
#include "platform/components/component.h"
#include "platform/rtl/typinfo.h"

namespace qmx {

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

// The basic functions a series can calculate its points with: sums, highs,
// lows and averages over a range of source points or across several
// sources at one point index; differences, products and quotients of
// several sources point by point; medians and modes of sorted values; and
// y = f(x), which needs no source and asks the application for each y. The
// function base (chart_function.h) cuts the sources into periods and places
// the points; these give the values. No function raises: empty ranges and
// missing points give 0. Window thread only.

class TChartEngineContext;

// The sum.
class TAddPlotFunction : public TPlotFunction {
    QMX_DECLARE_CLASS(TAddPlotFunction)
public:
    using TPlotFunction::TPlotFunction;
    static const TFunctionClass Class;
    const TFunctionClass& FunctionClass() const override { return Class; }
    double CalculateRange(TChartSeries& source, int first, int last) override;
    double CalculateAcrossSources(const std::vector<TChartSeries*>& sources, int valueIndex) override;
};

// Combines the sources point by point: the first value found, then each
// later one through CombineValues. Over a range it answers 0.
class TManySeriesPlotFunction : public TPlotFunction {
    QMX_DECLARE_CLASS(TManySeriesPlotFunction)
public:
    using TPlotFunction::TPlotFunction;
    double CalculateRange(TChartSeries& source, int first, int last) override { return 0; }
    double CalculateAcrossSources(const std::vector<TChartSeries*>& sources, int valueIndex) override;
    virtual double CombineValues(double result, double value) const { return result; }
};

class TSubtractPlotFunction : public TManySeriesPlotFunction {
    QMX_DECLARE_CLASS(TSubtractPlotFunction)
public:
    using TManySeriesPlotFunction::TManySeriesPlotFunction;
    static const TFunctionClass Class;
    const TFunctionClass& FunctionClass() const override { return Class; }
    double CombineValues(double result, double value) const override { return result - value; }
};

class TMultiplyPlotFunction : public TManySeriesPlotFunction {
    QMX_DECLARE_CLASS(TMultiplyPlotFunction)
public:
    using TManySeriesPlotFunction::TManySeriesPlotFunction;
    static const TFunctionClass Class;
    const TFunctionClass& FunctionClass() const override { return Class; }
    double CombineValues(double result, double value) const override { return result * value; }
};

// A zero divisor leaves the result as it is.
class TDividePlotFunction : public TManySeriesPlotFunction {
    QMX_DECLARE_CLASS(TDividePlotFunction)
public:
    using TManySeriesPlotFunction::TManySeriesPlotFunction;
    static const TFunctionClass Class;
    const TFunctionClass& FunctionClass() const override { return Class; }
    double CombineValues(double result, double value) const override { return value == 0 ? result : result / value; }
};

// The largest value. Across sources the result starts at 0 and takes the
// first source's value when it has the point, then any greater later one.
class THighPlotFunction : public TPlotFunction {
    QMX_DECLARE_CLASS(THighPlotFunction)
public:
    using TPlotFunction::TPlotFunction;
    static const TFunctionClass Class;
    const TFunctionClass& FunctionClass() const override { return Class; }
    double CalculateRange(TChartSeries& source, int first, int last) override;
    double CalculateAcrossSources(const std::vector<TChartSeries*>& sources, int valueIndex) override;
};

// The smallest value, as THighPlotFunction the other way round.
class TLowPlotFunction : public TPlotFunction {
    QMX_DECLARE_CLASS(TLowPlotFunction)
public:
    using TPlotFunction::TPlotFunction;
    static const TFunctionClass Class;
    const TFunctionClass& FunctionClass() const override { return Class; }
    double CalculateRange(TChartSeries& source, int first, int last) override;
    double CalculateAcrossSources(const std::vector<TChartSeries*>& sources, int valueIndex) override;
};

// The mean; null points count unless IncludeNulls is off.
class TAveragePlotFunction : public TPlotFunction {
    QMX_DECLARE_CLASS(TAveragePlotFunction)
public:
    using TPlotFunction::TPlotFunction;
    static const TFunctionClass Class;
    const TFunctionClass& FunctionClass() const override { return Class; }
    bool GetIncludeNulls() const { return includeNulls_; }
    // Recalculates when it changes.
    void SetIncludeNulls(bool v);
    void Assign(const TPersistent& source) override;
    std::string EditorClassName() const override { return "TAverageFuncEditor"; }
    double CalculateRange(TChartSeries& source, int first, int last) override;
    double CalculateAcrossSources(const std::vector<TChartSeries*>& sources, int valueIndex) override;

private:
    bool includeNulls_ = true;
};

// A function of the values sorted ascending (equal values in arrival
// order), read from the sources' mandatory lists; null points left out
// unless IncludeNulls. SortedResult reads the sorted values.
class TCustomSortedFunction : public TPlotFunction {
    QMX_DECLARE_CLASS(TCustomSortedFunction)
public:
    using TPlotFunction::TPlotFunction;
    bool GetIncludeNulls() const { return includeNulls_; }
    // Recalculates when it changes.
    void SetIncludeNulls(bool v);
    void Assign(const TPersistent& source) override;
    double CalculateRange(TChartSeries& source, int first, int last) override;
    double CalculateAcrossSources(const std::vector<TChartSeries*>& sources, int valueIndex) override;
    // Each value goes before the first one already there that is strictly
    // greater.
    static std::vector<double> SortedValues(std::span<const double> values);
    virtual double SortedResult(std::span<const double> sorted) const { return 0; }

private:
    bool includeNulls_ = true;
};

// 0 for no value; the middle value, or the mean of the two middle ones.
class TMedianPlotFunction : public TCustomSortedFunction {
    QMX_DECLARE_CLASS(TMedianPlotFunction)
public:
    using TCustomSortedFunction::TCustomSortedFunction;
    static const TFunctionClass Class;
    const TFunctionClass& FunctionClass() const override { return Class; }
    double SortedResult(std::span<const double> sorted) const override;
};

// 0 for no value; the value of the longest run of equal values, the
// smallest of equally long ones.
class TModePlotFunction : public TCustomSortedFunction {
    QMX_DECLARE_CLASS(TModePlotFunction)
public:
    using TCustomSortedFunction::TCustomSortedFunction;
    static const TFunctionClass Class;
    const TFunctionClass& FunctionClass() const override { return Class; }
    double SortedResult(std::span<const double> sorted) const override;
};

// y = f(x): NumPoints points from StartX by Period, each y from OnCalculate;
// no source needed.
class TCustomPlotFunction : public TPlotFunction {
    QMX_DECLARE_CLASS(TCustomPlotFunction)
public:
    // Period 1, NumPoints 100.
    explicit TCustomPlotFunction(TComponent* owner);
    static const TFunctionClass Class;
    const TFunctionClass& FunctionClass() const override { return Class; }
    std::string EditorClassName() const override { return "TCustomFunctionEditor"; }
    void Assign(const TPersistent& source) override;

    int GetNumPoints() const { return numPoints_; }
    void SetNumPoints(int v);
    double GetStartX() const { return startX_; }
    void SetStartX(double v);
    // The x OnCalculate is asked for now.
    double CurrentX() const { return x_; }
    TEvent<void(TCustomPlotFunction&, double x, double& y)> OnCalculate;

    // Without OnCalculate nothing; else the target is cleared and gets the
    // points (X and Y exchanged for a horizontal target).
    void AddPoints(TChartSeries* source) override;

private:
    int numPoints_ = 100;
    double startX_ = 0;
    double x_ = 0;
};

// Offers the basic functions on the gallery page "Functions" (once).
void RegisterBasicFunctionTypes(TChartEngineContext& context);

}  // namespace qmx
