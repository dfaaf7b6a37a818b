/*
 * Checks what may be handed to the desktop and then hands it over. Each opening function passes
 * its input through a checking function that returns an empty value for a refusal, and opens the
 * checked result rather than the raw input. Web addresses are parsed as URLs, program files are
 * plain names joined to a folder, and exported files are compared with the temporary folder after
 * their links are resolved. Helper programs are looked up along PATH and run with an argument
 * list. Nothing is kept between calls.
 */
#include "platform/controls/shell_open.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QUrl>
#include <filesystem>

#include "platform/rtl/files.h"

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
    // A folder or a missing file stops here, because openUrl would also accept a folder and show
    // it in the file manager.
    if (path.empty() || !QFileInfo(QString::fromStdString(path)).isFile()) return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
}

}  // namespace qmx

// ---- private temporary files and mail ----------------------------------------

namespace qmx {

std::string PrivateTempFile(const TTempFolder& folder, const std::string& path) {
    if (path.empty() || path.find('\0') != std::string::npos) return {};
    std::error_code ec;
    const std::filesystem::path root = std::filesystem::canonical(folder.Path(), ec);
    if (ec) return {};
    // canonical fails for a path that does not exist, so a missing file is refused through ec
    // here.
    const std::filesystem::path file = std::filesystem::canonical(path, ec);
    if (ec || !std::filesystem::is_regular_file(file, ec)) return {};
    // Inside the folder once every link is resolved.
    auto r = root.begin();
    // The paths are compared component by component, not as text: with the root /tmp/a, the file
    // /tmp/ab/x begins with the same characters but differs at the component "ab".
    auto f = file.begin();
    for (; r != root.end(); ++r, ++f)
        if (f == file.end() || *f != *r) return {};
    if (f == file.end()) return {};
    return file.string();
}

bool OpenPrivateTempFile(const TTempFolder& folder, const std::string& path) {
    const std::string file = PrivateTempFile(folder, path);
    if (file.empty()) return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(file)));
}

std::string FindProgramOnPath(const std::string& name) {
    if (name.empty() || name.find('/') != std::string::npos) return {};
    return QStandardPaths::findExecutable(QString::fromStdString(name)).toStdString();
}

bool HasDesktopHandler(const std::string& extension) {
    if (extension.empty() || extension.find('/') != std::string::npos) return false;
    // Matching goes by the extension alone, so the made-up name "x.pdf" needs no file behind it.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(QStringLiteral("x.") + QString::fromStdString(extension),
                                                           QMimeDatabase::MatchExtension);
    // The default type stands for an extension the MIME database does not know.
    if (!type.isValid() || type.isDefault()) return false;
    const std::string xdgMime = FindProgramOnPath("xdg-mime");
    if (xdgMime.empty()) return false;
    QProcess query;
    query.setProcessChannelMode(QProcess::SeparateChannels);
    query.start(QString::fromStdString(xdgMime), {QStringLiteral("query"), QStringLiteral("default"), type.name()});
    // The caller is blocked here for up to 5 seconds, and up to one more after the kill.
    if (!query.waitForFinished(5000)) {
        query.kill();
        query.waitForFinished(1000);
        return false;
    }
    // An exit code of 0 with nothing printed still counts as no handler.
    return query.exitStatus() == QProcess::NormalExit && query.exitCode() == 0 &&
        !query.readAllStandardOutput().trimmed().isEmpty();
}

bool CanMailFiles() { return !FindProgramOnPath("xdg-email").empty(); }

bool MailPrivateTempFile(const TTempFolder& folder, const std::string& path, const std::string& subject) {
    const std::string file = PrivateTempFile(folder, path);
    const std::string xdgEmail = FindProgramOnPath("xdg-email");
    if (file.empty() || xdgEmail.empty()) return false;
    // Subject and path are arguments of their own, so spaces or quotes in them need no escaping.
    return QProcess::startDetached(QString::fromStdString(xdgEmail),
                                   {QStringLiteral("--subject"), QString::fromStdString(subject),
                                    QStringLiteral("--attach"), QString::fromStdString(file)});
}

}  // namespace qmx
