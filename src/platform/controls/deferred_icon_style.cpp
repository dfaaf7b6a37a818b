#include "platform/controls/deferred_icon_style_p.h"

#include <QApplication>
#include <QIconEngine>
#include <QMenuBar>
#include <QPointer>
#include <QStyleFactory>
#include <QStyleOption>

#include <optional>

namespace qmx {

namespace {

// The logical size that a device size comes from at the given scale
// (QIcon asks the engine for size * scale, rounded).
int LogicalLength(int device, qreal scale) {
    const int guess = qRound(device / scale);
    for (int candidate : {guess, guess - 1, guess + 1})
        if (qRound(candidate * scale) == device) return candidate;
    return guess;
}

// Asks the base style for the icon when first used, with the layout
// direction of the moment it was asked for, and hands every question on to
// that icon.
class TDeferredIconEngine : public QIconEngine {
public:
    TDeferredIconEngine(const QStyle* base, QStyle::StandardPixmap which, const QWidget* widget)
        : base_(const_cast<QStyle*>(base)),
          which_(which),
          widget_(const_cast<QWidget*>(widget)),
          direction_(QGuiApplication::layoutDirection()) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        Icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        // QIcon scales the size by the application's pixel ratio; the engine
        // is asked in device pixels.
        const qreal ratio = qApp->devicePixelRatio();
        if (!(ratio > 1.0)) return Icon().actualSize(size, mode, state);
        return Icon().pixmap(size, 1.0, mode, state).size();
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return Icon().pixmap(size, 1.0, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
        if (!(scale > 1.0)) return pixmap(size, mode, state);
        const QSize logical(LogicalLength(size.width(), scale), LogicalLength(size.height(), scale));
        return Icon().pixmap(logical, scale, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return Icon().availableSizes(mode, state);
    }
    QString iconName() override { return Icon().name(); }
    bool isNull() override { return Icon().isNull(); }
    QString key() const override { return QStringLiteral("TDeferredIconEngine"); }
    QIconEngine* clone() const override { return new TDeferredIconEngine(*this); }

private:
    TDeferredIconEngine(const TDeferredIconEngine&) = default;

    const QIcon& Icon() {
        if (!icon_) {
            QStyle* style = base_ ? base_.data() : QApplication::style();
            if (direction_ == QGuiApplication::layoutDirection()) {
                icon_ = style->standardIcon(which_, nullptr, widget_.data());
            } else {
                QStyleOption option;
                option.direction = direction_;
                icon_ = style->standardIcon(which_, &option, widget_.data());
            }
        }
        return *icon_;
    }

    QPointer<QStyle> base_;
    QStyle::StandardPixmap which_;
    QPointer<QWidget> widget_;
    Qt::LayoutDirection direction_;
    std::optional<QIcon> icon_;
};

}  // namespace

TDeferredIconStyle::TDeferredIconStyle(QStyle* base) : QProxyStyle(base) {}

QIcon TDeferredIconStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption* option,
                                       const QWidget* widget) const {
    if (standardIcon == SP_ToolBarHorizontalExtensionButton && !option && qobject_cast<const QMenuBar*>(widget))
        return QIcon(new TDeferredIconEngine(baseStyle(), standardIcon, widget));
    return QProxyStyle::standardIcon(standardIcon, option, widget);
}

void InstallDeferredIconStyle() {
    QStyle* current = QApplication::style();
    if (!current || dynamic_cast<TDeferredIconStyle*>(current)) return;
    // A base of the same kind; the current one goes when replaced.
    QStyle* base = QStyleFactory::create(current->name());
    if (!base) return;
    QApplication::setStyle(new TDeferredIconStyle(base));
}

}  // namespace qmx
