// The dynamic measurement's two steps between the head's high-rate samples and
// the chart: decimation of base-rate samples into the chosen sample rate, and
// the conversion of one stored sample (a length increment in metres) into the
// displayed quantity.
#pragma once

#include <cstdint>
#include <functional>

#include "core/units.h"

namespace qmx {

// DynamicQuantity values.
enum TDynamicQuantity : int {
    dqDistance = 0,  // mm
    dqVelocity = 1,  // mm/s
    dqAcceleration = 2,  // m/s²
    dqAngle = 3,  // in the angle unit
    dqWollaston = 4,
};

// What the conversion reads besides the sample: the dynamic run's rate and
// quantity, the head connected and the settings in force.
struct TSampleScalingContext {
    int DynamicQuantity = dqDistance;
    int32_t DynamicSampleRate = 1000;  // Hz
    bool ZnrHead = false;  // head of the second line: no resolution division
    // OpticsResolution, OpticsType, RotaryMode, AngleUnit, DistanceUnit and
    // VelocityUnit are used.
    TUnitSettings Units;
    double RotaryRadius = 51.0;  // mm
    double RotaryStartAngle = 0.0;  // rad
    double AngularOpticsCoeff = 50.8;  // mm
    double WollastonCoeff = 31.0;
};

double ScaleSampleByResolution(const TUnitSettings& units, double x);
double ScaleSampleByOpticsType(const TUnitSettings& units, double x);

// Base-rate samples summed per stored sample: 1000 Hz / rate, truncated; at
// least 1 (rates above 1000 Hz store every sample).
int32_t DecimationDivisor(int32_t sampleRate);

// The dynamic page's conversion state; window thread only.
class TSampleScaling {
public:
    TSampleScalingContext Context;
    // Where Context comes from. Every pass over the data (a run's start, a
    // redraw, an export) takes it afresh, so the chart, its print and the
    // export scale one run alike, by what is in force. Without a source
    // Context stays as assigned.
    std::function<TSampleScalingContext()> Source;
    void Refresh();

    double DynamicAccumulator = 0.0;
    double DecimationSum = 0.0;
    int32_t DecimationIndex = 0;

    // Clears the decimation at the start of a run.
    void ResetDecimation();
    // Adds a base-rate sample (raw index Index). Every divisor-th raw index
    // turns Sample into the sum of the samples added since the last one,
    // gives the stored sample's index ((index + 1) / divisor - 1, the count of
    // sums stored before when no raw sample was lost) in storedIndex and
    // returns true; the others return false.
    bool AccumulateSamples(double& sample, int32_t index, int32_t& storedIndex);
    // The displayed value of a stored sample. cont is 0 for the first sample
    // of a pass over the data, non-zero for the following ones.
    double PrzeliczProbke(int32_t cont, double sample);
    // The value drawn for a stored sample: a distance first in the distance
    // unit, a velocity in the velocity unit, then PrzeliczProbke.
    double DisplayedSample(int32_t cont, double sample);

private:
    double Scaled(double x) const;
};

}  // namespace qmx
