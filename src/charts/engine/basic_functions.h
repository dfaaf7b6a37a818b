// The basic functions a series can calculate its points with: sums, highs,
// lows and averages over a range of source points or across several
// sources at one point index; differences, products and quotients of
// several sources point by point; medians and modes of sorted values; and
// y = f(x), which needs no source and asks the application for each y. The
// function base (chart_function.h) cuts the sources into periods and places
// the points; these give the values. No function raises: empty ranges and
// missing points give 0. Window thread only.
#pragma once

#include <span>
#include <vector>

#include "charts/engine/chart_function.h"
#include "platform/rtl/typinfo.h"

namespace qmx {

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
