/*
 * Locates the program's folders, makes temporary files, and tests, lists, renames and splits file
 * names on top of POSIX and std::filesystem. ForCurrentProcess finds the executable and hands it
 * to ForExecutable, which settles the writable folder once; later path requests only join strings.
 * Stored folder strings end in '/', so names are appended directly, and
 * IncludeTrailingPathDelimiter keeps that rule. The file functions report failure as false or an
 * empty result, while the temporary folder code throws EFCreateError.
 */
#include "platform/rtl/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <system_error>

#include "platform/rtl/sysutils.h"

namespace qmx {

namespace {

// Bytes outside A-Z pass unchanged, so multi-byte UTF-8 letters compare byte for byte whatever the
// locale.
char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// An unset variable and an empty one look the same to callers.
std::string EnvOrEmpty(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

// Tries XDG_DATA_HOME, HOME and the account database in that order. An empty result tells
// ForExecutable that no user folder exists.
std::string DefaultUserDataDir() {
    std::string xdg = EnvOrEmpty("XDG_DATA_HOME");
    // Only an absolute XDG_DATA_HOME is valid; a relative one is ignored.
    if (!xdg.empty() && xdg[0] == '/') return IncludeTrailingPathDelimiter(xdg) + "qmx/";
    std::string home = EnvOrEmpty("HOME");
    if (home.empty() || home[0] != '/') {
        // No usable HOME: the account's home folder, never a shared one.
        std::vector<char> buf(16384);
        passwd pw{};
        passwd* found = nullptr;
        // A missing account entry gives return code 0 with found left null, so both are tested.
        // pw_dir points into buf and must be copied before buf goes out of scope.
        if (::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir &&
            found->pw_dir[0] == '/')
            home = found->pw_dir;
        else return {};
    }
    // HOME=/home/u gives "/home/u/.local/share/qmx/".
    return IncludeTrailingPathDelimiter(home) + ".local/share/qmx/";
}

// File names must not leave the folder they are created in.
std::string SafeNamePart(std::string_view s) {
    std::string out(s);
    // "a/b" becomes "a_b". A NUL is replaced too, since c_str() would end the name there.
    for (char& c : out)
        if (c == '/' || c == '\0') c = '_';
    return out;
}

}  // namespace

// ---- TProgramPaths ---------------------------------------------------------------

TProgramPaths TProgramPaths::ForExecutable(const std::string& exePath, std::string userDataDir) {
    TProgramPaths p;
    p.programFolder_ = ExtractFilePath(exePath);
    // DirectoryExists refuses an empty name, so a bare "qmx" needs "./" for the writability test
    // below.
    if (p.programFolder_.empty()) p.programFolder_ = "./";
    // "/opt/qmx/qmx.bin" gives "qmx".
    p.exeBaseName_ = ChangeFileExt(ExtractFileName(exePath), "");
    if (IsWritableDirectory(p.programFolder_)) {
        p.writableFolder_ = p.programFolder_;
    } else {
        if (userDataDir.empty()) userDataDir = DefaultUserDataDir();
        if (userDataDir.empty()) {
            p.writableFolder_ = p.programFolder_;  // nowhere better; writes will fail and say so
        } else {
            p.writableFolder_ = IncludeTrailingPathDelimiter(userDataDir);
            ForceDirectories(p.writableFolder_);  // a failure shows later when a file is written
        }
    }
    return p;
}

// Makes no writability test and creates no folder, unlike ForExecutable.
TProgramPaths TProgramPaths::ForFolders(std::string programFolder, std::string writableFolder,
                                        std::string exeBaseName) {
    TProgramPaths p;
    p.programFolder_ = IncludeTrailingPathDelimiter(programFolder);
    p.writableFolder_ = IncludeTrailingPathDelimiter(writableFolder);
    p.exeBaseName_ = std::move(exeBaseName);
    return p;
}

TProgramPaths TProgramPaths::ForCurrentProcess() {
    std::string exe;
    std::vector<char> buf(4096);
    for (;;) {
        // readlink adds no terminating NUL and cuts a long target silently. A count equal to the
        // buffer size may therefore be a cut name, and the loop retries with 8192 bytes, then
        // 16384.
        ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
        if (n < 0) break;
        if (static_cast<size_t>(n) < buf.size()) {
            exe.assign(buf.data(), static_cast<size_t>(n));
            break;
        }
        buf.resize(buf.size() * 2);
    }
    // Without the link, the working folder serves as program folder and "qmx" as base name.
    if (exe.empty()) {
        std::error_code ec;
        auto cwd = std::filesystem::current_path(ec);
        exe = IncludeTrailingPathDelimiter(ec ? std::string(".") : cwd.string()) + "qmx";
    }
    return ForExecutable(exe);
}

// ---- TTempFolder -----------------------------------------------------------------

TTempFolder::TTempFolder() {
    std::string base = EnvOrEmpty("TMPDIR");
    // A relative TMPDIR would move with the working folder.
    if (base.empty() || base[0] != '/' || !DirectoryExists(base)) base = "/tmp";
    std::string pattern = IncludeTrailingPathDelimiter(base) + "qmx-XXXXXX";
    // mkdtemp replaces the X characters in place, so it needs a writable, NUL-terminated copy.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // mkdtemp creates the folder with mode 0700.
    if (!::mkdtemp(name.data())) {
        // Saved first, because building the message may change errno.
        int err = errno;
        throw EFCreateError("Cannot create file \"" + pattern + "\". " + std::strerror(err));
    }
    path_ = IncludeTrailingPathDelimiter(name.data());
}

// The error_code overload keeps file system errors from being thrown out of the destructor; a
// folder that cannot be removed stays behind.
TTempFolder::~TTempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::string TTempFolder::CreateTempFile(std::string_view prefix, std::string_view extension) {
    std::random_device rd;
    std::string pre = SafeNamePart(prefix);
    std::string ext = SafeNamePart(extension);
    // "txt" and ".txt" give the same name; an empty extension adds no dot.
    if (!ext.empty() && ext[0] != '.') ext.insert(ext.begin(), '.');
    int err = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        char mid[16];
        std::snprintf(mid, sizeof mid, "%08x", static_cast<unsigned>(rd()));
        std::string full = path_ + pre + mid + ext;
        // O_EXCL makes the existence check and the creation one step, so a returned name was new.
        // The file is closed again and the caller reopens it by name.
        int fd = ::open(full.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            return full;
        }
        err = errno;
        // Only a name collision is worth another random number; other errors would repeat.
        if (err != EEXIST) break;
    }
    throw EFCreateError("Cannot create file \"" + path_ + pre + "*" + ext + "\". " + std::strerror(err));
}

// ---- file functions --------------------------------------------------------------

bool FileExists(const std::string& fileName) {
    // stat follows links: a dangling link counts as missing, while a device or pipe counts as a
    // file.
    struct stat st {};
    return ::stat(fileName.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(const std::string& dir) {
    struct stat st {};
    return !dir.empty() && ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool ForceDirectories(const std::string& dir) {
    if (dir.empty()) return false;
    if (DirectoryExists(dir)) return true;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    // Judged by what is on disk, so a folder made by another process in the meantime also counts
    // as success.
    return DirectoryExists(dir);
}

bool DeleteFile(const std::string& fileName) {
    struct stat st {};
    // lstat looks at the link itself, so a link to a folder can be deleted and its target stays.
    if (::lstat(fileName.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
    return ::unlink(fileName.c_str()) == 0;
}

bool RenameFile(const std::string& from, const std::string& to) {
    // An existing target is not replaced: callers rely on the refusal.
    struct stat st {};
    // With lstat even a dangling link counts as an existing target.
    if (::lstat(to.c_str(), &st) == 0) return false;
    return ::rename(from.c_str(), to.c_str()) == 0;
}

bool IsWritableDirectory(const std::string& dir) {
    // Creating entries in a folder takes both write and search permission.
    return DirectoryExists(dir) && ::access(dir.c_str(), W_OK | X_OK) == 0;
}

bool MatchesMask(std::string_view name, std::string_view mask) {
    // "*.*" means every file, also those without an extension.
    if (mask == "*.*") return true;
    // Iterative wildcard match with back-tracking to the last '*'.
    size_t n = 0, m = 0;
    // starM is the last '*' met, starN the name position where the text after it is tried. For
    // "aab" and "*ab", the second 'a' fails against 'b', so starN becomes 1 and "ab" then matches
    // from there.
    size_t starM = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (m < mask.size() && mask[m] == '*') {
            starM = m++;
            starN = n;
        } else if (m < mask.size() && (mask[m] == '?' || LowerAscii(mask[m]) == LowerAscii(name[n]))) {
            ++m;
            ++n;
        } else if (starM != std::string_view::npos) {
            m = starM + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == '*') ++m;
    // Mask characters left over mean the name was too short: "ab" fails "ab?".
    return m == mask.size();
}

std::vector<std::string> FindFiles(const std::string& dir, std::string_view mask) {
    std::vector<std::string> out;
    std::string folder = IncludeTrailingPathDelimiter(dir.empty() ? std::string(".") : dir);
    DIR* d = ::opendir(folder.c_str());
    // An unreadable folder gives the same empty list as one without matches.
    if (!d) return out;
    while (dirent* e = ::readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        if (!MatchesMask(name, mask)) continue;
        struct stat st {};
        if (::stat((folder + name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        out.push_back(std::move(name));
    }
    ::closedir(d);
    // readdir promises no order.
    std::sort(out.begin(), out.end());
    return out;
}

void SyncFileFolder(const std::string& fileName) {
    std::string dir = ExtractFilePath(fileName);
    // A bare file name lies in the working folder.
    if (dir.empty()) dir = ".";
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Together with ExtractFileName this splits without loss: "a/b.txt" gives "a/" and "b.txt".
std::string ExtractFilePath(std::string_view fileName) {
    size_t p = fileName.rfind('/');
    return p == std::string_view::npos ? std::string() : std::string(fileName.substr(0, p + 1));
}

std::string ExtractFileName(std::string_view fileName) {
    size_t p = fileName.rfind('/');
    return std::string(p == std::string_view::npos ? fileName : fileName.substr(p + 1));
}

namespace {
// Position of the extension's dot in the last path element, or npos.
size_t ExtDot(std::string_view fileName) {
    size_t slash = fileName.rfind('/');
    size_t dot = fileName.rfind('.');
    if (dot == std::string_view::npos) return dot;
    // The dot belongs to a folder, as in "v1.2/readme", which has no extension.
    if (slash != std::string_view::npos && dot < slash) return std::string_view::npos;
    return dot;
}
}  // namespace

std::string ExtractFileExt(std::string_view fileName) {
    size_t dot = ExtDot(fileName);
    return dot == std::string_view::npos ? std::string() : std::string(fileName.substr(dot));
}

// ext brings its own dot: "a/b.txt" with ".log" gives "a/b.log", and an empty ext strips the old
// one. Only the last extension goes: "x.tar.gz" becomes "x.tar" plus ext.
std::string ChangeFileExt(std::string_view fileName, std::string_view ext) {
    size_t dot = ExtDot(fileName);
    std::string base(dot == std::string_view::npos ? fileName : fileName.substr(0, dot));
    return base + std::string(ext);
}

// An empty string becomes "/", the root, so FindFiles substitutes "." beforehand.
std::string IncludeTrailingPathDelimiter(std::string_view dir) {
    std::string s(dir);
    if (s.empty() || s.back() != '/') s += '/';
    return s;
}

}  // namespace qmx
