// A helper program talked to in lines: echo, time-out, a helper that dies
// (no broken-pipe signal), one that ignores the end of its input.
#include <gtest/gtest.h>

#include <unistd.h>

#include "platform/rtl/child_process.h"

namespace qmx {
namespace {

using R = TChildProcess::TReadResult;

TEST(ChildProcess, LinesGoThereAndBack) {
    TChildProcess child;
    ASSERT_TRUE(child.Start({"/bin/cat"}));
    std::string line;
    EXPECT_EQ(child.ReadLine(line, 50), R::Timeout);
    ASSERT_TRUE(child.WriteLine("one"));
    ASSERT_TRUE(child.WriteLine("two \"żółw\""));
    ASSERT_EQ(child.ReadLine(line, 5000), R::Line);
    EXPECT_EQ(line, "one");
    ASSERT_EQ(child.ReadLine(line, 5000), R::Line);
    EXPECT_EQ(line, "two \"żółw\"");
    // End of input ends cat normally.
    EXPECT_EQ(child.Finish(), 0);
    EXPECT_FALSE(child.Running());
}

TEST(ChildProcess, OurOtherDescriptorsStayOurs) {
    // An inheritable descriptor of ours must not reach the helper.
    const int ours = dup(2);
    ASSERT_GT(ours, 2);
    TChildProcess child;
    const std::string probe = "[ -e /proc/$$/fd/" + std::to_string(ours) + " ] && echo open || echo closed";
    ASSERT_TRUE(child.Start({"/bin/sh", "-c", probe}));
    std::string line;
    ASSERT_EQ(child.ReadLine(line, 5000), R::Line);
    EXPECT_EQ(line, "closed");
    close(ours);
}

TEST(ChildProcess, DeadChildGivesErrorsNotASignal) {
    TChildProcess child;
    ASSERT_TRUE(child.Start({"/bin/sh", "-c", "echo bye; exit 3"}));
    std::string line;
    ASSERT_EQ(child.ReadLine(line, 5000), R::Line);
    EXPECT_EQ(line, "bye");
    EXPECT_EQ(child.ReadLine(line, 5000), R::Closed);
    while (child.Running()) usleep(1000);
    bool failed = false;
    for (int i = 0; i < 100 && !failed; ++i) failed = !child.WriteLine(std::string(1000, 'x'));
    EXPECT_TRUE(failed);
    EXPECT_EQ(child.Finish(), 3);
}

TEST(ChildProcess, MissingProgramAndStubbornChild) {
    TChildProcess missing;
    EXPECT_FALSE(missing.Start({"/nonexistent/helper"}));
    EXPECT_FALSE(missing.WriteLine("x"));

    TChildProcess stubborn;
    ASSERT_TRUE(stubborn.Start({"/bin/sh", "-c", "trap '' TERM; exec sleep 30"}));
    EXPECT_TRUE(stubborn.Running());
    // It reads nothing: writing gives up instead of blocking.
    bool gaveUp = false;
    for (int i = 0; i < 1000 && !gaveUp; ++i) gaveUp = !stubborn.WriteLine(std::string(65536, 'x'), 100);
    EXPECT_TRUE(gaveUp);
    EXPECT_EQ(stubborn.Finish(100), -1);
    EXPECT_FALSE(stubborn.Running());
}

}  // namespace
}  // namespace qmx
