/*
 * Checks that TDeferredIconStyle puts off asking its base style for a menu bar's extension icon
 * until the icon is used, and passes other requests straight on. The fixture wraps a counting
 * Fusion style, so asked_ tells when the base was reached, while a second plain Fusion style
 * supplies the expected pixels without touching that count. The last test leaves the fixture's
 * wrapper aside and looks at a real menu bar drawn with the application's own style.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMenuBar>
#include <QPixmap>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>

#include <memory>

#include "platform/controls/deferred_icon_style_p.h"
#include "test_util/gui_test_env.h"

namespace qmx {
namespace {

// A Fusion style that counts the icons it is asked for.
class TCountingStyle : public QProxyStyle {
public:
    explicit TCountingStyle(int& count) : QProxyStyle(QStyleFactory::create(QStringLiteral("fusion"))), count_(count) {}
    // Const, yet it can count: the increment goes through the reference to the fixture's integer,
    // not into this object.
    QIcon standardIcon(StandardPixmap which, const QStyleOption* option, const QWidget* widget) const override {
        ++count_;
        return QProxyStyle::standardIcon(which, option, widget);
    }

private:
    int& count_;
};

// The size is in logical pixels, so a ratio of 1.5 asks for up to 24x24 device pixels.
QImage Pixels(const QIcon& icon, qreal ratio) { return icon.pixmap(QSize(16, 16), ratio).toImage(); }

class DeferredIconStyleTest : public ::testing::Test {
protected:
    void SetUp() override { test::EnsureGuiSession(); }
    // Declared before style_, because members are initialised in order and the counting style
    // binds to this integer.
    int asked_ = 0;
    TDeferredIconStyle style_{new TCountingStyle(asked_)};
    std::unique_ptr<QStyle> fusion_{QStyleFactory::create(QStringLiteral("fusion"))};
};

TEST_F(DeferredIconStyleTest, MenuBarExtensionIconIsMadeOnFirstUseWithTheBaseStylesPixels) {
    QMenuBar bar;
    const QIcon icon = style_.standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton, nullptr, &bar);
    const QIcon copy = icon;  // copies share the icon still to be made
    EXPECT_EQ(asked_, 0);
    const QIcon expected = fusion_->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton, nullptr, &bar);
    // The first pass makes the icon; the later ones must get the right pixels for each ratio,
    // fractional ones included, from that same icon.
    for (qreal ratio : {1.0, 1.25, 1.5, 2.0}) {
        const QPixmap pixmap = icon.pixmap(QSize(16, 16), ratio);
        const QPixmap want = expected.pixmap(QSize(16, 16), ratio);
        EXPECT_EQ(pixmap.size(), want.size()) << ratio;
        EXPECT_EQ(pixmap.devicePixelRatio(), want.devicePixelRatio()) << ratio;
        EXPECT_EQ(pixmap.toImage(), want.toImage()) << ratio;
    }
    // Rendered only after the original; if the copy made its own icon, asked_ would end at 2.
    EXPECT_EQ(Pixels(copy, 1.0), Pixels(expected, 1.0));
    EXPECT_FALSE(icon.isNull());
    EXPECT_EQ(icon.actualSize(QSize(32, 32)), expected.actualSize(QSize(32, 32)));
    EXPECT_EQ(icon.availableSizes(), expected.availableSizes());
    EXPECT_EQ(asked_, 1);  // made once
}

TEST_F(DeferredIconStyleTest, OtherIconsAndOtherCallersAreAnsweredAtOnce) {
    QMenuBar bar;
    QToolBar toolBar;
    QStyleOption option;
    // Each case changes one part of the request that is deferred: the icon, the widget or the
    // option.
    struct Case {
        const char* what;
        QStyle::StandardPixmap which;
        const QStyleOption* option;
        const QWidget* widget;
    };
    const Case cases[] = {
        {"another icon for a menu bar", QStyle::SP_DialogOkButton, nullptr, &bar},
        {"a tool bar's extension", QStyle::SP_ToolBarHorizontalExtensionButton, nullptr, &toolBar},
        {"no widget", QStyle::SP_ToolBarHorizontalExtensionButton, nullptr, nullptr},
        {"with an option", QStyle::SP_ToolBarHorizontalExtensionButton, &option, &bar},
    };
    for (const Case& c : cases) {
        const int before = asked_;
        const QIcon icon = style_.standardIcon(c.which, c.option, c.widget);
        // Compared before any pixels are taken, so the count can only come from the request
        // itself. The counter runs on across the cases, hence the difference from before.
        EXPECT_EQ(asked_, before + 1) << c.what;
        EXPECT_EQ(Pixels(icon, 1.0), Pixels(fusion_->standardIcon(c.which, c.option, c.widget), 1.0)) << c.what;
    }
}

TEST_F(DeferredIconStyleTest, IconKeepsTheLayoutDirectionOfTheMomentItWasAskedFor) {
    QMenuBar bar;
    const Qt::LayoutDirection was = QGuiApplication::layoutDirection();
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    const QIcon icon = style_.standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton, nullptr, &bar);
    const QImage rightToLeft =
        Pixels(fusion_->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton, nullptr, &bar), 1.0);
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    const QImage leftToRight =
        Pixels(fusion_->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton, nullptr, &bar), 1.0);
    // The deferred icon is first drawn here, with the application already back to left-to-right.
    const QImage got = Pixels(icon, 1.0);
    // The direction is application-wide, so it is restored before the ASSERT, which would leave
    // the test early.
    QGuiApplication::setLayoutDirection(was);
    ASSERT_NE(rightToLeft, leftToRight);  // the fixture shows the difference
    EXPECT_EQ(got, rightToLeft);
}

TEST_F(DeferredIconStyleTest, NarrowMenuBarShowsTheExtensionWithTheBaseStylesIcon) {
    // The session's style defers the icon; the bar still shows it.
    ASSERT_NE(dynamic_cast<TDeferredIconStyle*>(QApplication::style()), nullptr);
    QWidget window;
    window.resize(90, 40);
    auto* bar = new QMenuBar(&window);
    for (const char* title : {"File", "Edit", "View", "Tools", "Help"}) bar->addMenu(QString::fromLatin1(title));
    // No layout places the bar; 90 pixels are too few for five titles, which forces the extension
    // button to appear.
    bar->setGeometry(0, 0, 90, bar->sizeHint().height());
    window.show();
    QApplication::processEvents();
    auto* extension = bar->findChild<QToolButton*>();
    ASSERT_NE(extension, nullptr);
    EXPECT_TRUE(extension->isVisible());
    EXPECT_EQ(Pixels(extension->icon(), 1.0),
              Pixels(fusion_->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton, nullptr, bar), 1.0));
}

}  // namespace
}  // namespace qmx
