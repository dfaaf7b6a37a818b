// The application style, with the icons that are made with a widget but seen
// only in some windows made on first use.
#pragma once

#include <QProxyStyle>

namespace qmx {

// A menu bar makes its extension button (shown only when the menu does not
// fit) with the style's standard icon, and the base style loads that icon
// from an image file: the image reader scans and loads every image-format
// plugin. Here the menu bar's icon is made when something first asks it
// for its size or pixels; until then it costs nothing. Everything else is
// the base style's.
class TDeferredIconStyle : public QProxyStyle {
public:
    // Takes ownership of base.
    explicit TDeferredIconStyle(QStyle* base);

    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
};

// Wraps the application's style (once; a session that made the application
// calls it before any window exists).
void InstallDeferredIconStyle();

}  // namespace qmx
