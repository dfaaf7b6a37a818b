// Private temporary files handed to the desktop: only files of the private
// folder go out, and xdg-email and xdg-mime get them in their argument
// vector (fake programs on PATH record what they were given).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "platform/controls/shell_open.h"
#include "platform/rtl/files.h"

namespace qmx {
namespace {

void WriteFile(const std::string& path, const std::string& text, bool executable = false) {
    // The temporary stream closes at the end of this statement, so a script is complete on disk
    // before it is made executable and run.
    std::ofstream(path, std::ios::binary) << text;
    if (executable) ::chmod(path.c_str(), 0700);
}

std::string Slurp(const std::string& path) {
    // A missing file reads as an empty string, so an absent log shows up as a failed comparison.
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// PATH (and, when given, TMPDIR) changed for one test.
struct EnvScope {
    EnvScope(const char* name, const std::string& value) : name_(name) {
        // The old value is copied before setenv, which may invalidate the pointer from getenv;
        // had_ tells a variable that was unset from one that was empty.
        if (const char* old = std::getenv(name)) old_ = old, had_ = true;
        ::setenv(name, value.c_str(), 1);
    }
    ~EnvScope() {
        if (had_) ::setenv(name_, old_.c_str(), 1);
        else ::unsetenv(name_);
    }
    // Only the pointer is kept, so the name must outlive the scope; the tests pass literals.
    const char* name_;
    std::string old_;
    bool had_ = false;
};

TEST(PrivateTempFiles, OnlyFilesInsideTheFolderGoOut) {
    TTempFolder folder;
    TTempFolder other;
    WriteFile(folder.Path() + "VavIdudu.bmp", "BM");
    std::filesystem::create_directory(folder.Path() + "export-1");
    WriteFile(folder.Path() + "export-1/VavIdudu.xml", "<x/>");
    WriteFile(other.Path() + "secret.txt", "s");
    // The link lies inside the folder but its target does not, so comparing the path text alone
    // would accept it.
    std::filesystem::create_symlink(other.Path() + "secret.txt", folder.Path() + "link.txt");
    struct Case {
        std::string path;
        bool accepted;
    };
    // The fourth path climbs out and into the sibling folder: for /tmp/x1/ the search skips the
    // final slash, finds the one before x1 and yields x1/.
    const Case cases[] = {
        {folder.Path() + "VavIdudu.bmp", true},
        {folder.Path() + "export-1/VavIdudu.xml", true},
        {folder.Path() + "export-1/../VavIdudu.bmp", true},
        {folder.Path() + "../" + other.Path().substr(other.Path().rfind('/', other.Path().size() - 2) + 1) +
             "secret.txt",
         false},
        {folder.Path() + "link.txt", false},
        {other.Path() + "secret.txt", false},
        {folder.Path() + "missing.bmp", false},
        {folder.Path() + "export-1", false},
        {folder.Path(), false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string got = PrivateTempFile(folder, c.path);
        EXPECT_EQ(!got.empty(), c.accepted) << got;
        if (c.accepted) EXPECT_EQ(got.rfind(std::filesystem::canonical(folder.Path()).string(), 0), 0u);
    }
    EXPECT_FALSE(OpenPrivateTempFile(folder, other.Path() + "secret.txt"));
}

// A folder name full of shell syntax reaches xdg-email as one argument,
// exactly, and runs nothing.
TEST(PrivateTempFiles, XdgEmailGetsTheFileAsOneArgument) {
    TTempFolder bin;
    TTempFolder base;
    const std::string log = bin.Path() + "args.log";
    // The script sets its own PATH because the inherited one holds only the fake's folder and mv
    // would not be found. It writes a .part file and renames it, so the polling below never reads
    // a half-written log.
    WriteFile(bin.Path() + "xdg-email",
              "#!/bin/sh\nPATH=/usr/bin:/bin\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" + log +
                  ".part\"\nmv \"" + log + ".part\" \"" + log + "\"\n",
              true);
    // If a shell ever parsed this name, the touch inside it would create PWNED.
    const std::string odd = base.Path() + "a b;$(touch PWNED)'\"`id`";
    ASSERT_TRUE(ForceDirectories(odd));
    // TMPDIR has to change before the next folder is created; the assertion after it confirms that
    // the folder landed under the odd name.
    EnvScope tmp("TMPDIR", odd);
    TTempFolder folder;
    ASSERT_EQ(folder.Path().rfind(odd, 0), 0u);
    const std::string file = folder.Path() + "VavIdudu.bmp";
    WriteFile(file, "BM");
    {
        EnvScope path("PATH", bin.Path().substr(0, bin.Path().size() - 1));
        ASSERT_TRUE(CanMailFiles());
        ASSERT_TRUE(MailPrivateTempFile(folder, file, "VavIdudu"));
        EXPECT_FALSE(MailPrivateTempFile(folder, base.Path() + "elsewhere.bmp", "VavIdudu"));
    }
    // Waits up to 100 times 50 ms, about five seconds, for the script to finish its log.
    for (int i = 0; i < 100 && !FileExists(log); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(Slurp(log), "--subject\nVavIdudu\n--attach\n" + file + "\n");
    EXPECT_FALSE(FileExists("PWNED"));
    EXPECT_FALSE(FileExists(odd + "/PWNED"));
    EXPECT_TRUE(FileExists(file)) << "the attachment stays for the mail program";
}

TEST(PrivateTempFiles, WithoutXdgEmailMailIsNotOffered) {
    TTempFolder empty;
    EnvScope path("PATH", empty.Path().substr(0, empty.Path().size() - 1));
    EXPECT_FALSE(CanMailFiles());
    EXPECT_FALSE(HasDesktopHandler("bmp"));
}

// The handler test asks xdg-mime for the type's default program.
TEST(PrivateTempFiles, AHandlerIsWhatXdgMimeNames) {
    TTempFolder bin;
    const std::string log = bin.Path() + "mime.log";
    // The script exits with 0 even when it names no program, so a missing handler can only be
    // recognised by the empty output.
    WriteFile(bin.Path() + "xdg-mime",
              "#!/bin/sh\nprintf '%s|' \"$@\" >> \"" + log + "\"\necho >> \"" + log +
                  "\"\n[ \"$3\" = image/bmp ] && echo viewer.desktop\nexit 0\n",
              true);
    EnvScope path("PATH", bin.Path().substr(0, bin.Path().size() - 1));
    EXPECT_TRUE(HasDesktopHandler("bmp"));
    EXPECT_FALSE(HasDesktopHandler("xml"));  // nothing named
    EXPECT_FALSE(HasDesktopHandler("qqzzqq"));  // no type at all: not asked
    EXPECT_FALSE(HasDesktopHandler("a/b"));
    const std::string asked = Slurp(log);
    EXPECT_NE(asked.find("query|default|image/bmp|\n"), std::string::npos) << asked;
    EXPECT_EQ(asked.find("qqzzqq"), std::string::npos);
}

}  // namespace
}  // namespace qmx
