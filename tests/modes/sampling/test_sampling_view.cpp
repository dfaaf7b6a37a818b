// The recording stand-in of the sampling pages, as the program keeps it: only
// its last calls, so a program that runs for days does not grow with them.
#include <gtest/gtest.h>

#include "modes/sampling/recording_sampling_view.h"
#include "modes/sampling/sampling_view.h"

namespace qmx {
namespace {

TEST(RecordingSamplingView, KeepsOnlyItsLastCallsWhenBounded) {
    TRecordingSamplingView v;
    v.KeepCalls = 2;
    int finished = 0;
    v.OnFinish = [&] { ++finished; };
    v.DefaultBeep();
    v.FinishFFTMeasurement();
    v.ShowFormattedError("ErrZaDuzLiczPunkt", 6000);
    v.ProcessMessages();
    v.SetTimeBarPosition(7);
    EXPECT_EQ(v.Calls, (std::vector<std::string>{"FinishFFTMeasurement", "Error(ErrZaDuzLiczPunkt,6000)"}));
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(v.ProcessMessagesCount, 1);
    EXPECT_EQ(v.BarPosition, 7);
}

}  // namespace
}  // namespace qmx
