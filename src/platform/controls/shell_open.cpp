#include "platform/controls/shell_open.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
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

std::string ProgramFolderFile(const std::string& programFolder, const std::string& fileName) {
    if (programFolder.empty() || fileName.empty() || fileName == "." || fileName == "..") return {};
    if (fileName.find('/') != std::string::npos || fileName.find('\\') != std::string::npos) return {};
    if (fileName.find('\0') != std::string::npos) return {};
    const QDir folder(QString::fromStdString(programFolder));
    return QDir::cleanPath(folder.absoluteFilePath(QString::fromStdString(fileName))).toStdString();
}

bool OpenProgramFolderFile(const std::string& programFolder, const std::string& fileName) {
    const std::string path = ProgramFolderFile(programFolder, fileName);
    if (path.empty() || !QFileInfo(QString::fromStdString(path)).isFile()) return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
}

}  // namespace qmx
