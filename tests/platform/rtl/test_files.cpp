// Program folders, the private temporary folder, file searches and names.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/rtl/files.h"
#include "platform/rtl/streams.h"

namespace qmx {
namespace {

// Sets an environment variable for one scope.
class ScopedEnv {
public:
    // The old value is copied into old_ before the variable changes, because setenv and unsetenv
    // may invalidate the pointer getenv returned. A null value removes the variable for the scope,
    // which differs from setting it to an empty string.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) ::setenv(name, value, 1);
        else ::unsetenv(name);
    }
    // An empty old_ means the variable did not exist before, so it is removed again rather than
    // left behind empty.
    ~ScopedEnv() {
        if (old_) ::setenv(name_, old_->c_str(), 1);
        else ::unsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; string literals do.
    const char* name_;
    std::optional<std::string> old_;
};

TEST(ProgramPaths, WritableProgramFolderHoldsEverything) {
    TTempFolder temp;
    // The bin folder is never created here, so the three expectations below show that the path is
    // only split and joined as text.
    TProgramPaths p = TProgramPaths::ForExecutable(temp.Path() + "bin/qmx", temp.Path() + "other");
    EXPECT_EQ(p.ProgramFolder(), temp.Path() + "bin/");
    EXPECT_EQ(p.ExeBaseName(), "qmx");
    EXPECT_EQ(p.DataPath("Languages/Qmx50_3D_English.lng"), temp.Path() + "bin/Languages/Qmx50_3D_English.lng");

    ASSERT_TRUE(ForceDirectories(temp.Path() + "app"));
    // The app folder exists and can be written, so it takes the writes and the second argument
    // stays unused on disk. The base name drops the extension: "qmx.bin" gives "qmx".
    TProgramPaths w = TProgramPaths::ForExecutable(temp.Path() + "app/qmx.bin", temp.Path() + "user");
    EXPECT_EQ(w.ProgramFolder(), temp.Path() + "app/");
    EXPECT_EQ(w.ExeBaseName(), "qmx");
    EXPECT_EQ(w.WritableFolder(), temp.Path() + "app/");
    EXPECT_EQ(w.WritablePath("qmx.ini"), temp.Path() + "app/qmx.ini");
    EXPECT_FALSE(DirectoryExists(temp.Path() + "user"));
}

// Tests run as root, who may write into any existing folder; a program
// folder that cannot be written is stood in for by one that is missing.
TEST(ProgramPaths, UnwritableProgramFolderSendsWritesToTheUserFolder) {
    TTempFolder temp;
    std::string exe = temp.Path() + "missing/qmx";
    TProgramPaths p = TProgramPaths::ForExecutable(exe, temp.Path() + "u/data");
    EXPECT_EQ(p.ProgramFolder(), temp.Path() + "missing/");
    EXPECT_EQ(p.WritableFolder(), temp.Path() + "u/data/");
    EXPECT_TRUE(DirectoryExists(temp.Path() + "u/data"));  // made for the first write
    EXPECT_EQ(p.WritablePath("defp.txt"), temp.Path() + "u/data/defp.txt");
    EXPECT_EQ(p.DataPath("Hex/SU1.hex"), temp.Path() + "missing/Hex/SU1.hex");  // shipped data stays

    // An xdg of "XDG" is a marker that the loop turns into an absolute path below the temporary
    // folder. Null means the variable is unset, and other texts are passed on as they are.
    struct Case {
        const char* xdg;
        const char* home;
        std::string expected;
    } cases[] = {
        {"XDG", "HOME", temp.Path() + "xdg/qmx/"},
        {nullptr, "HOME", temp.Path() + "home/.local/share/qmx/"},
        {"relative/dir", "HOME", temp.Path() + "home/.local/share/qmx/"},  // only absolute XDG paths count
        {"", "HOME", temp.Path() + "home/.local/share/qmx/"},
    };
    for (auto& c : cases) {
        // For example, "XDG" becomes temp.Path() + "xdg", while "relative/dir" and "" stay
        // unchanged. The null row also gives an empty string here, but the next line tests c.xdg
        // again and unsets the variable.
        std::string xdg = c.xdg && std::string(c.xdg) == "XDG" ? temp.Path() + "xdg" : (c.xdg ? c.xdg : "");
        ScopedEnv e1("XDG_DATA_HOME", c.xdg ? xdg.c_str() : nullptr);
        ScopedEnv e2("HOME", (temp.Path() + "home").c_str());
        // Without a second argument the user folder comes from the environment, so both variables
        // must be set before this call. They are restored at the end of each round.
        TProgramPaths q = TProgramPaths::ForExecutable(exe);
        EXPECT_EQ(q.WritableFolder(), c.expected) << (c.xdg ? c.xdg : "(unset)");
        EXPECT_TRUE(DirectoryExists(c.expected));
    }
}

TEST(ProgramPaths, CurrentProcessIsThisTestProgram) {
    TProgramPaths p = TProgramPaths::ForCurrentProcess();
    // The expected text is the name of the test binary, so renaming that build target means
    // changing it here and in the next line.
    EXPECT_EQ(p.ExeBaseName(), "qmx_platform_rtl_tests");
    EXPECT_TRUE(FileExists(p.ProgramFolder() + "qmx_platform_rtl_tests"));
    EXPECT_EQ(p.ProgramFolder().front(), '/');
}

// ---- private temporary folder ---------------------------------------------------

TEST(TempFolder, PrivateUniqueAndRemovedByItsOwner) {
    std::string path;
    {
        // The inner block ends the folder's life before the last check of the test, which needs
        // the destructor to have run.
        TTempFolder temp;
        path = temp.Path();
        ASSERT_EQ(path.back(), '/');
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        // The mask keeps the nine permission bits; 0700 leaves access to the owner alone.
        EXPECT_EQ(st.st_mode & 0777, 0700u);

        TTempFolder other;
        EXPECT_NE(other.Path(), path);

        // A set swallows duplicates, so a size of 200 after 200 calls proves that no name was
        // given twice.
        std::set<std::string> names;
        for (int i = 0; i < 200; ++i) {
            std::string f = temp.CreateTempFile("raport", ".tmp");
            EXPECT_EQ(ExtractFilePath(f), path);
            // Searching backwards from position 0 can only match at the start, so this is a
            // "starts with" test.
            EXPECT_EQ(ExtractFileName(f).rfind("raport", 0), 0u);
            EXPECT_EQ(ExtractFileExt(f), ".tmp");
            EXPECT_TRUE(FileExists(f));
            EXPECT_EQ(ReadFileBytes(f), "");
            names.insert(f);
        }
        EXPECT_EQ(names.size(), 200u);
        // A prefix cannot lead out of the folder; an extension gets its dot.
        std::string f = temp.CreateTempFile("../x/", "pdf");
        // The file lies directly in the folder although the prefix held "../" and a further
        // separator.
        EXPECT_EQ(ExtractFilePath(f), path);
        EXPECT_EQ(ExtractFileExt(f), ".pdf");

        // Nested content makes the check after the block prove that removal goes down through
        // subfolders, since rmdir alone fails on a folder that is not empty.
        ForceDirectories(path + "sub/deeper");
        WriteFileBytesAtomic(path + "sub/deeper/page", "x");
    }
    EXPECT_FALSE(DirectoryExists(path));
}

TEST(TempFolder, FollowsAnAbsoluteTmpdirOnly) {
    TTempFolder outer;
    {
        ScopedEnv env("TMPDIR", outer.Path().c_str());
        TTempFolder inner;
        // The trailing '/' is cut off first, because ExtractFilePath would otherwise return the
        // whole path. "/t/outer/inner/" becomes "/t/outer/inner", whose path part is "/t/outer/".
        EXPECT_EQ(ExtractFilePath(inner.Path().substr(0, inner.Path().size() - 1)), outer.Path());
    }
    {
        ScopedEnv env("TMPDIR", "relative");
        TTempFolder t;
        // A relative TMPDIR is ignored and the folder is made below /tmp.
        EXPECT_EQ(t.Path().rfind("/tmp/", 0), 0u);
    }
}

// ---- searching and names ------------------------------------------------------------

TEST(FindFiles, SortedRegularFilesMatchingTheMask) {
    TTempFolder temp;
    for (const char* n :
         {"Qmx50_3D_Polski.lng", "qmx50_3d_english.LNG", "Qmx50_3D_Deutsch.lng", "readme.txt", "noext", "b.lng.bak"})
        WriteFileBytesAtomic(temp.Path() + n, "");
    // This folder's name fits the mask used next, so it would show up if FindFiles did not leave
    // folders out.
    ForceDirectories(temp.Path() + "Qmx50_3D_Folder.lng");

    // Matching ignores case but sorting does not: 'Q' comes before 'q' in byte order, which puts
    // the english file last. A sort without regard to case would place it between Deutsch and
    // Polski.
    EXPECT_EQ(FindFiles(temp.Path(), "Qmx50_3D_*.lng"),
              (std::vector<std::string>{"Qmx50_3D_Deutsch.lng", "Qmx50_3D_Polski.lng", "qmx50_3d_english.LNG"}));
    EXPECT_EQ(FindFiles(temp.Path(), "*.*").size(), 6u);  // also the file without extension
    // The folder is passed without its trailing '/', which FindFiles must accept as well.
    EXPECT_EQ(FindFiles(temp.Path().substr(0, temp.Path().size() - 1), "*.txt"),
              std::vector<std::string>{"readme.txt"});
    // A missing folder gives an empty list, the same answer as a folder without matches.
    EXPECT_TRUE(FindFiles(temp.Path() + "missing", "*").empty());
}

TEST(FileNames, MatchesMask) {
    // Some rows need the matcher to go back to a star after a partial match. For "*abd" on
    // "abcabd", "ab" at index 0 fails on 'c', and the match succeeds from index 3. For "*sip*" on
    // "mississippi", the tries at 2, 3 and 5 fail before the one at 6 fits.
    struct Case {
        const char* name;
        const char* mask;
        bool match;
    } cases[] = {
        {"raport12.tmp", "*.tmp", true},
        {"raport12.TMP", "*.tmp", true},
        {"raport12.tmpx", "*.tmp", false},
        {"a.tmp.bak", "*.tmp", false},
        {"abc", "a?c", true},
        {"ac", "a?c", false},
        {"abc", "*", true},
        {"", "*", true},
        {"", "?", false},
        {"noext", "*.*", true},
        {"x.y", "*.*", true},
        {"aXbXc", "a*b*c", true},
        {"aXbXd", "a*b*c", false},
        {"mississippi", "*sip*", true},
        {"abc", "ABC", true},
        {"abcabd", "*abd", true},
        {"ab", "ab**", true},
        {"Qmx50_3D_Polski.lng", "qmx50_3d_*.LNG", true},
    };
    for (auto& c : cases) EXPECT_EQ(MatchesMask(c.name, c.mask), c.match) << c.name << " ~ " << c.mask;
}

TEST(FileNames, PartsAndExtensions) {
    // In each row path and name joined give file again. A dot counts only in the last part, so
    // "/data/v1.2/run" has no extension, and only the last dot counts, so "a.b.c" changes to
    // "a.b.ini".
    struct Case {
        const char* file;
        const char* path;
        const char* name;
        const char* ext;
        const char* changed;  // ChangeFileExt(file, ".ini")
    } cases[] = {
        {"/opt/qmx/qmx", "/opt/qmx/", "qmx", "", "/opt/qmx/qmx.ini"},
        {"/opt/qmx/run.dt2", "/opt/qmx/", "run.dt2", ".dt2", "/opt/qmx/run.ini"},
        {"/data/v1.2/run", "/data/v1.2/", "run", "", "/data/v1.2/run.ini"},
        {"run_os1.dt10", "", "run_os1.dt10", ".dt10", "run_os1.ini"},
        {"a.b.c", "", "a.b.c", ".c", "a.b.ini"},
        {"/", "/", "", "", "/.ini"},
    };
    for (auto& c : cases) {
        EXPECT_EQ(ExtractFilePath(c.file), c.path) << c.file;
        EXPECT_EQ(ExtractFileName(c.file), c.name) << c.file;
        EXPECT_EQ(ExtractFileExt(c.file), c.ext) << c.file;
        EXPECT_EQ(ChangeFileExt(c.file, ".ini"), c.changed) << c.file;
    }
    EXPECT_EQ(IncludeTrailingPathDelimiter("/a"), "/a/");
    EXPECT_EQ(IncludeTrailingPathDelimiter("/a/"), "/a/");
    // An empty path turns into the root folder, so a caller for whom empty means "no folder" must
    // test for that first.
    EXPECT_EQ(IncludeTrailingPathDelimiter(""), "/");
}

TEST(FileFunctions, ExistDeleteRenameAndForce) {
    TTempFolder temp;
    // The two files hold different text, so the reads below show which of them survived a rename.
    std::string a = temp.Path() + "a", b = temp.Path() + "b";
    WriteFileBytesAtomic(a, "A");
    WriteFileBytesAtomic(b, "B");
    EXPECT_TRUE(FileExists(a));
    EXPECT_FALSE(FileExists(temp.Path()));  // a folder is no file
    EXPECT_TRUE(DirectoryExists(temp.Path()));
    EXPECT_FALSE(DirectoryExists(a));
    EXPECT_FALSE(DirectoryExists(""));

    EXPECT_FALSE(RenameFile(a, b));  // an existing target is not replaced
    EXPECT_EQ(ReadFileBytes(b), "B");
    EXPECT_TRUE(RenameFile(a, temp.Path() + "c"));
    EXPECT_FALSE(FileExists(a));
    EXPECT_EQ(ReadFileBytes(temp.Path() + "c"), "A");

    EXPECT_TRUE(DeleteFile(b));
    // The result is false when there was nothing to delete, so it tells a removal from a file
    // already gone.
    EXPECT_FALSE(DeleteFile(b));
    ASSERT_TRUE(ForceDirectories(temp.Path() + "x/y/z"));
    EXPECT_TRUE(ForceDirectories(temp.Path() + "x/y/z"));  // already there
    EXPECT_FALSE(DeleteFile(temp.Path() + "x"));  // folders are not deleted
    // After the rename above, "c" is a plain file, so no folder can be made below it.
    EXPECT_FALSE(ForceDirectories(temp.Path() + "c/sub"));  // below a file
    EXPECT_FALSE(ForceDirectories(""));
    EXPECT_TRUE(IsWritableDirectory(temp.Path()));
    EXPECT_FALSE(IsWritableDirectory(temp.Path() + "c"));
}

}  // namespace
}  // namespace qmx
