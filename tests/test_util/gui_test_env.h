// Test helper: the GUI runtime for tests that draw text, created once per
// test program off-screen. Call qmx::test::EnsureGuiSession() at the start of
// such a test (or in SetUpTestSuite); it is safe to call repeatedly.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "platform/controls/gui_session.h"

namespace qmx::test {

class GuiEnvironment : public ::testing::Environment {
public:
    void SetUp() override { Ensure(); }
    void TearDown() override {}
    static TGuiSession& Ensure() {
        static TGuiSession* session = new TGuiSession(/*offscreen=*/true);  // lives to process exit
        return *session;
    }
};

inline TGuiSession& EnsureGuiSession() { return GuiEnvironment::Ensure(); }

}  // namespace qmx::test
