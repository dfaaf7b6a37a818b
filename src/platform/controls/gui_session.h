// The process's GUI runtime (windows, fonts, text layout, printing): created once by
// the application, or by a test environment, before anything draws text.
// Off-screen when there is no display or when asked to be.
#pragma once

#include <memory>

namespace qmx {

class TGuiSession {
public:
    // offscreen: always use the off-screen platform (tests, command-line runs).
    explicit TGuiSession(bool offscreen = false);
    ~TGuiSession();
    TGuiSession(const TGuiSession&) = delete;
    TGuiSession& operator=(const TGuiSession&) = delete;

    // True when this session created the runtime (false: one existed already).
    bool Owner() const;
    // Logical pixels per inch of the primary screen (96 off-screen).
    int PixelsPerInch() const;
    bool Offscreen() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace qmx
