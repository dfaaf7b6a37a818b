/*
 * Gives the process its Qt application object: the session creates one, or finds one already
 * running and then owns nothing. The constructor settles the platform through the environment
 * before it builds QApplication, then records whether the result is off-screen. That record
 * decides the pixel density reported later.
 */
#include "platform/controls/gui_session.h"

#include "platform/controls/deferred_icon_style_p.h"

#include <QApplication>
#include <QScreen>

#include <cstdlib>
#include <string>

namespace qmx {

// QApplication keeps referring to argc and argv, so they live here, declared before app and
// therefore destroyed after it.
struct TGuiSession::Impl {
    int argc = 1;
    char arg0[8] = "qmx";
    char* argv[2] = {arg0, nullptr};
    // Widgets need the widget application; it is also the GUI one.
    std::unique_ptr<QApplication> app;
    bool offscreen = false;
};

TGuiSession::TGuiSession(bool offscreen) : impl_(std::make_unique<Impl>()) {
    if (QGuiApplication::instance()) {
        impl_->offscreen = QGuiApplication::platformName() == QStringLiteral("offscreen");
        return;
    }
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const bool noDisplay = (!display || !*display) && (!wayland || !*wayland);
    // An offscreen platform chosen with its options (a screen of another
    // size, "offscreen:configfile=…") stays as chosen.
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    const bool offscreenChosen = platform && std::string(platform).rfind("offscreen", 0) == 0;
    // Qt reads this variable while QApplication is constructed, so it must be set first.
    if ((offscreen || noDisplay) && !offscreenChosen) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    impl_->app = std::make_unique<QApplication>(impl_->argc, impl_->argv);
    InstallDeferredIconStyle();
    impl_->offscreen = QGuiApplication::platformName() == QStringLiteral("offscreen");
}

TGuiSession::~TGuiSession() = default;

bool TGuiSession::Owner() const { return impl_->app != nullptr; }
bool TGuiSession::Offscreen() const { return impl_->offscreen; }

int TGuiSession::PixelsPerInch() const {
    if (impl_->offscreen) return 96;
    const QScreen* s = QGuiApplication::primaryScreen();
    // Adding 0.5 rounds to nearest: 95.6 gives 96.
    return s ? static_cast<int>(s->logicalDotsPerInchY() + 0.5) : 96;
}

}  // namespace qmx
