#include "evaluation/sample_scaling.h"

#include <cmath>

namespace qmx {

double ScaleSampleByResolution(const TUnitSettings& units, double x) { return ScaleByResolution(units, x); }

double ScaleSampleByOpticsType(const TUnitSettings& units, double x) { return ScaleByOpticsType(units, x); }

int32_t DecimationDivisor(int32_t sampleRate) {
    // Above 1000 Hz the quotient truncates to 0 (and a rate of 0 has none);
    // such rates come from a head that samples at the chosen rate itself.
    if (sampleRate <= 0 || sampleRate > 1000) return 1;
    return 1000 / sampleRate;
}

void TSampleScaling::Refresh() {
    if (Source) Context = Source();
}

void TSampleScaling::ResetDecimation() {
    DecimationSum = 0.0;
    DecimationIndex = 0;
}

bool TSampleScaling::AccumulateSamples(double& sample, int32_t index, int32_t& storedIndex) {
    const int32_t c = DecimationDivisor(Context.DynamicSampleRate);
    if ((static_cast<int64_t>(index) + 1) % c == 0) {
        sample = DecimationSum + sample;
        DecimationSum = 0.0;
        // The slot of the raw index: raw samples lost on the way do not move
        // the later ones to earlier times. Without losses this is the count of
        // sums stored so far.
        storedIndex = static_cast<int32_t>((static_cast<int64_t>(index) + 1) / c - 1);
        DecimationIndex = storedIndex + 1;
        return true;
    }
    DecimationSum += sample;
    return false;
}

double TSampleScaling::Scaled(double x) const {
    if (Context.ZnrHead) return ScaleSampleByOpticsType(Context.Units, x);
    return ScaleSampleByOpticsType(Context.Units, ScaleSampleByResolution(Context.Units, x));
}

double TSampleScaling::PrzeliczProbke(int32_t cont, double sample) {
    double& a = DynamicAccumulator;
    const double rate = Context.DynamicSampleRate;
    switch (Context.DynamicQuantity) {
        case dqDistance: a = cont == 0 ? sample : a + sample; return Scaled(a * 1000);
        case dqVelocity: return Scaled(sample * 1000 * rate);
        case dqAcceleration: {
            a = cont == 0 ? 0.0 : (a - sample) * rate * rate;
            const double result = -Scaled(a);
            a = sample;
            return result;
        }
        case dqAngle: {
            if (!Context.ZnrHead) sample = ScaleSampleByResolution(Context.Units, sample);
            a = cont == 0 ? sample : a + sample;
            double result;
            if (Context.Units.RotaryMode) {
                // Whole 30 mm steps of the displacement (halves to even) and
                // the remainder in mm on the table's circle.
                const long double scaled = static_cast<long double>(a) * 1e10L;
                const long double k = std::nearbyint(scaled / 3e8L);
                const double e = static_cast<double>((scaled - k * 3e8L) / 1e7L);
                const double r = Context.RotaryRadius;
                const double beta = Context.RotaryStartAngle;
                result =
                    RadToArcSec(SafeArcSin((std::sin(beta) * r + e) / r) - beta) + 18000.0 * static_cast<double>(k);
            } else {
                result = RadToArcSec(SafeArcSin(a * 1000 / Context.AngularOpticsCoeff));
            }
            switch (Context.Units.AngleUnit) {
                case 1: return result * 4.848136811;
                case 2: return result / 3600;
                default: return result;
            }
        }
        case dqWollaston: a = cont == 0 ? sample : a + sample; return a * 1e6 * Context.WollastonCoeff;
        default: return 0.0;
    }
}

double TSampleScaling::DisplayedSample(int32_t cont, double sample) {
    if (Context.DynamicQuantity == dqDistance) sample = ToDisplayUnit(Context.Units.DistanceUnit, sample);
    else if (Context.DynamicQuantity == dqVelocity) sample = ToVelocityUnit(Context.Units.VelocityUnit, sample);
    return PrzeliczProbke(cont, sample);
}

}  // namespace qmx
