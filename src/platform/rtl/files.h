// Files and folders of the running program.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qmx {

// Where the program finds its shipped data and where it writes its own files.
// Made once by the application and passed on.
class TProgramPaths {
public:
    // exePath: the executable's full name (from /proc/self/exe in production).
    // userDataDir: per-user data folder used when the program folder is not
    // writable (default: $XDG_DATA_HOME/qmx or ~/.local/share/qmx).
    static TProgramPaths ForExecutable(const std::string& exePath, std::string userDataDir = {});
    static TProgramPaths ForCurrentProcess();
    // Given folders (each with a trailing '/'), whatever may be written: for
    // tests of a read-only installation, which a privileged user never meets.
    static TProgramPaths ForFolders(std::string programFolder, std::string writableFolder, std::string exeBaseName);

    // The folder of the executable, with a trailing '/'.
    const std::string& ProgramFolder() const { return programFolder_; }
    // The folder for files the program writes (settings, target points, logs,
    // machine tables): the program folder when writable, else the user folder.
    const std::string& WritableFolder() const { return writableFolder_; }
    // The executable's file name without folder and extension ("qmx").
    const std::string& ExeBaseName() const { return exeBaseName_; }
    // Shipped read-only data below the program folder ("Languages/", "Hex/").
    std::string DataPath(std::string_view relative) const { return programFolder_ + std::string(relative); }
    // A file the program writes, in WritableFolder().
    std::string WritablePath(std::string_view relative) const { return writableFolder_ + std::string(relative); }

private:
    std::string programFolder_;
    std::string writableFolder_;
    std::string exeBaseName_;
};

// A private per-process folder for temporary files, removed with its content
// when the object is destroyed.
class TTempFolder {
public:
    TTempFolder();  // under $TMPDIR or /tmp, mode 0700
    ~TTempFolder();
    TTempFolder(const TTempFolder&) = delete;
    TTempFolder& operator=(const TTempFolder&) = delete;
    const std::string& Path() const { return path_; }  // with trailing '/'
    // A new, unique, empty file created in the folder; returns its full name.
    std::string CreateTempFile(std::string_view prefix, std::string_view extension);

private:
    std::string path_;
};

bool FileExists(const std::string& fileName);
bool DirectoryExists(const std::string& dir);
bool ForceDirectories(const std::string& dir);
bool DeleteFile(const std::string& fileName);
bool RenameFile(const std::string& from, const std::string& to);
// Makes a rename into fileName's folder durable (fsync of the folder);
// failures are ignored, the rename itself has already happened.
void SyncFileFolder(const std::string& fileName);
bool IsWritableDirectory(const std::string& dir);
// Names (not paths) of the regular files in dir whose names match a mask with
// '*' and '?', letter case ignored; sorted by name (byte order).
std::vector<std::string> FindFiles(const std::string& dir, std::string_view mask);
std::string ExtractFilePath(std::string_view fileName);  // with trailing separator
std::string ExtractFileName(std::string_view fileName);
std::string ExtractFileExt(std::string_view fileName);  // with the dot
std::string ChangeFileExt(std::string_view fileName, std::string_view ext);
std::string IncludeTrailingPathDelimiter(std::string_view dir);
bool MatchesMask(std::string_view name, std::string_view mask);  // case-insensitive

}  // namespace qmx
