// A value held for a scope: set, then put back on every way out.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/rtl/value_scope.h"

namespace qmx {
namespace {

TEST(ValueScope, SetsForTheScopeAndPutsBackOnEveryExit) {
    bool flag = false;
    {
        TValueScope on(flag, true);
        EXPECT_TRUE(flag);
    }
    EXPECT_FALSE(flag);

    int depth = 3;
    EXPECT_THROW(
        {
            TValueScope deeper(depth, 7);
            EXPECT_EQ(7, depth);
            throw std::runtime_error("handler raised");
        },
        std::runtime_error);
    EXPECT_EQ(3, depth);
}

TEST(ValueScope, NestedScopesPutBackTheValueTheyFound) {
    // A re-entered guard must not clear the flag its caller still holds.
    bool busy = false;
    {
        TValueScope outer(busy, true);
        { TValueScope inner(busy, true); }
        EXPECT_TRUE(busy);
    }
    EXPECT_FALSE(busy);

    std::string mode = "a";
    {
        TValueScope first(mode, std::string("b"));
        TValueScope second(mode, std::string("c"));
        EXPECT_EQ("c", mode);
    }
    EXPECT_EQ("a", mode);
}

TEST(ValueScope, KeptScopeLeavesTheValueItEndsWith) {
    // A reader that succeeded keeps what it set; one that raised before Keep
    // puts the earlier value back.
    int unit = 1;
    {
        TValueScope reading(unit);
        unit = 2;
        reading.Keep();
    }
    EXPECT_EQ(2, unit);
    EXPECT_THROW(
        {
            TValueScope reading(unit, 5);
            throw std::runtime_error("damaged");
            reading.Keep();
        },
        std::runtime_error);
    EXPECT_EQ(2, unit);
}

TEST(ValueScope, KeepOnlyFormPutsBackWhatTheScopeChanged) {
    std::vector<int> path{1, 2};
    {
        TValueScope kept(path);
        path.push_back(3);
        path.front() = 9;
    }
    EXPECT_EQ((std::vector<int>{1, 2}), path);
}

TEST(ValueScope, PointerFromNullptrAndMoveOnlyValues) {
    int a = 0;
    int* current = &a;
    {
        TValueScope none(current, nullptr);  // the type is the variable's
        EXPECT_EQ(nullptr, current);
    }
    EXPECT_EQ(&a, current);

    auto owned = std::make_unique<int>(1);
    int* const original = owned.get();
    {
        TValueScope swapped(owned, std::make_unique<int>(2));
        EXPECT_EQ(2, *owned);
    }
    EXPECT_EQ(original, owned.get());
}

}  // namespace
}  // namespace qmx
