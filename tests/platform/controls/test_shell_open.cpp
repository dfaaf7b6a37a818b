// Only web addresses reach the desktop's browser.
#include "platform/controls/shell_open.h"

#include <gtest/gtest.h>

#include "test_util/gui_test_env.h"

namespace qmx {
namespace {

// Checks which addresses and file names the shell-open functions accept. Two tests run tables
// through IsWebAddress and ProgramFolderFile, where an empty path means refusal; the other two
// call the opening functions with input they must refuse, so no program is started on the desktop.
TEST(ShellOpen, OnlyHttpAndHttpsAddressesWithAHostAreWebAddresses) {
    struct Case {
        const char* url;
        bool web;
    };
    const Case cases[] = {
        {"https://www.example.com", true},
        {"http://example.com/path?q=1#top", true},
        {"HTTPS://EXAMPLE.COM", true},
        {"  https://example.com  ", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"mailto:someone@example.com", false},
        {"ftp://example.com", false},
        {"www.example.com", false},
        {"/usr/bin/xterm", false},
        {"http://", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsWebAddress(c.url), c.web) << c.url;
}

TEST(ShellOpen, OtherAddressesAreRefusedWithoutAskingTheDesktop) {
    test::EnsureGuiSession();
    EXPECT_FALSE(OpenWebAddress("file:///etc/passwd"));
    EXPECT_FALSE(OpenWebAddress("/bin/sh"));
}

// Only a plain name in the program folder becomes a path; anything that
// could reach outside it is refused.
TEST(ShellOpen, ProgramFolderFileTakesPlainNamesOnly) {
    struct Case {
        const char* name;
        const char* path;  // "" refused
    };
    const Case cases[] = {
        {"qmx_pl.chm", "/opt/qmx/qmx_pl.chm"},
        {"qmx_ang.chm", "/opt/qmx/qmx_ang.chm"},
        {"../etc/passwd", ""},
        {"..", ""},
        {".", ""},
        {"", ""},
        {"sub/help.chm", ""},
        {"/etc/passwd", ""},
        {"a\\b.chm", ""},
    };
    // This folder ends in a slash and the one in the next call does not; both must give exactly
    // one slash before the name.
    for (const Case& c : cases) EXPECT_EQ(ProgramFolderFile("/opt/qmx/", c.name), c.path) << c.name;
    EXPECT_EQ(ProgramFolderFile("/opt/qmx", "qmx_pl.chm"), "/opt/qmx/qmx_pl.chm");
    // Without a folder the result is empty, not a bare name that would resolve against the current
    // directory.
    EXPECT_EQ(ProgramFolderFile("", "qmx_pl.chm"), "");
}

TEST(ShellOpen, MissingProgramFolderFileIsNotHandedOn) {
    test::EnsureGuiSession();
    EXPECT_FALSE(OpenProgramFolderFile("/nonexistent_qmx_folder", "qmx_pl.chm"));
    // Joined, this path leads to a file that exists on a Unix system, so the refusal has to come
    // from the name.
    EXPECT_FALSE(OpenProgramFolderFile("/etc", "../etc/passwd"));
}

}  // namespace
}  // namespace qmx
