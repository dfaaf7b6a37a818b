// Velocity sampling: every sample of the run is stored and shown, until the
// run's limit of 5999 samples ends it with the message naming 6000.
#include <gtest/gtest.h>

#include "evaluation/velocity.h"
#include "modes/sampling/velocity_sampling.h"
#include "sampling_fixture.h"

namespace qmx::test {
namespace {

class VelocitySampling : public SamplingFixture {
protected:
    VelocitySampling() { measurement.ClearVelocityCycles(); }

    TVelocityMeasurement measurement{Data().CurrentCycles};
    TVelocityOptions options;
    TVelocitySampling handler{measurement, pages, [this] { return options; }};
};

TEST_F(VelocitySampling, StoresEverySampleUpToTheLimitAndEndsWithTheMessage) {
    bool running = true;
    pages.OnFinish = [&] { running = false; };
    // The run's first sample only starts it; a speed ramp follows.
    EXPECT_FALSE(Sample(handler, -1.0));
    int sent = 0;
    while (running && sent < 7000) {
        EXPECT_FALSE(Sample(handler, 0.5 * sent, sent % 7 == 0));
        EXPECT_FALSE(fields.Triggered);
        ++sent;
    }
    ASSERT_FALSE(running);
    EXPECT_EQ(sent, 5999);
    const TPunkt& points = Data().CurrentCycles[0].Punkt;
    ASSERT_EQ(points.Count(), 5999);
    for (int i : {0, 1, 2500, 5998}) {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(points[i].Dystans, 0.5 * i);
        EXPECT_EQ(points[i].Xa, 0.0);
        EXPECT_EQ(points[i].Xr, 0.0);
    }
    // Shown live: one chart point and one table row (after the header) each.
    EXPECT_EQ(pages.SamplesShown, 5999);
    EXPECT_EQ(measurement.View.Samples.size(), 5999u);
    EXPECT_EQ(measurement.View.Table.size(), 6000u);
    EXPECT_EQ(pages.Calls, (std::vector<std::string>{"FinishVelocityMeasurement", "Error(ErrZaDuzLiczPunkt,6000)"}));

    // A sample that still comes before the run flag reaches the signal
    // thread stores nothing.
    Sample(handler, 99.0);
    EXPECT_EQ(points.Count(), 5999);
    EXPECT_EQ(pages.Count("FinishVelocityMeasurement"), 1);
}

TEST_F(VelocitySampling, ANewRunStartsAtTheFirstSampleAgain) {
    Sample(handler, 0);
    for (int i = 0; i < 3; ++i) Sample(handler, 10.0 + i);
    EXPECT_EQ(handler.PointIndex(), 3);

    measurement.ClearVelocityCycles();
    fields.DetectState = 0;
    Sample(handler, 0);
    Sample(handler, 42.0);
    ASSERT_EQ(Data().CurrentCycles[0].Punkt.Count(), 1);
    EXPECT_EQ(Data().CurrentCycles[0].Punkt[0].Dystans, 42.0);
}

TEST_F(VelocitySampling, ARunTheChartWasNotPreparedForEndsInsteadOfThrowing) {
    Data().CurrentCycles.Clear();
    Sample(handler, 0);
    EXPECT_NO_THROW(Sample(handler, 1.0));
    EXPECT_EQ(pages.Count("FinishVelocityMeasurement"), 1);
}

}  // namespace
}  // namespace qmx::test
