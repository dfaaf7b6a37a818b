#include "platform/controls/shell_open.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

namespace qmx {

namespace {

QUrl ParseWebAddress(const std::string& url) {
    const QUrl parsed(QString::fromStdString(url).trimmed(), QUrl::StrictMode);
    if (!parsed.isValid() || parsed.isRelative() || parsed.host().isEmpty()) return {};
    const QString scheme = parsed.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) return {};
    return parsed;
}

}  // namespace

bool IsWebAddress(const std::string& url) { return !ParseWebAddress(url).isEmpty(); }

bool OpenWebAddress(const std::string& url) {
    const QUrl parsed = ParseWebAddress(url);
    if (parsed.isEmpty()) return false;
    return QDesktopServices::openUrl(parsed);
}

}  // namespace qmx
