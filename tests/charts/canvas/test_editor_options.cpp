/*
 * Checks that editor options survive in an INI file and that reading falls back to the caller's
 * default when the file, the value or its format is no good. Values are written through one
 * TEditorOptions and read through a second one, then compared with what an outside parser sees in
 * the same file. Tests that touch files work in a temporary folder of their own. The last test
 * changes the process environment to check the default path and puts it back at the end.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "charts/canvas/utilities.h"
#include "charts/canvas/panel/editor_options_p.h"
#include "panel_oracle.h"
#include "panel_test_files.h"
#include "platform/rtl/streams.h"

namespace qmx {
namespace {

TEST(EditorOptions, MissingFileOrValueGivesTheDefault) {
    test::TPanelTempDir dir;
    TEditorOptions opts(dir.Path("none/chart_editor.ini"));
    // Also pins the constant itself: kDefaultPaletteOption has to be 13.
    EXPECT_EQ(opts.ReadEditorInteger(kOptDefaultPalette, kDefaultPaletteOption), 13);
    EXPECT_TRUE(opts.ReadEditorBool(kOptTreeMode, true));
    EXPECT_FALSE(opts.ReadEditorBool(kOptSmoothGallery, false));
    EXPECT_EQ(opts.ReadEditorString(kOptDefaultEditorFont, ""), "");

    opts.SaveEditorInteger(kOptGalleryMode, 1);  // the section exists now, the other values not
    EXPECT_EQ(opts.ReadEditorInteger(kOptDefaultPalette, 13), 13);
    EXPECT_TRUE(opts.ReadEditorBool(kOptRememberSize, true));
    // A default other than the empty string shows that a missing value gives the caller's default
    // and not just an empty text.
    EXPECT_EQ(opts.ReadEditorString(kOptDefaultEditorFont, "x"), "x");
}

TEST(EditorOptions, WrittenValuesReadBackAndConfigParserAgrees) {
    test::TPanelTempDir dir;
    const std::string file = dir.Path("cfg/qmx/chart_editor.ini");
    TEditorOptions opts(file);
    opts.SaveEditorInteger(kOptDefaultPalette, 9);
    opts.SaveEditorBool(kOptSmoothGallery, true);
    opts.SaveEditorBool(kOptTreeMode, false);
    opts.SaveEditorInteger(kOptTreeWidth, -120);
    // The largest 32-bit integer must still pass through the text form unchanged.
    opts.SaveEditorInteger(kOptExportWidth, 2147483647);
    opts.SaveEditorInteger(kOptDefaultPalette, 4);  // overwritten in place

    TEditorOptions again(file);  // a new reader sees the file
    EXPECT_EQ(again.ReadEditorInteger(kOptDefaultPalette, 13), 4);
    EXPECT_TRUE(again.ReadEditorBool(kOptSmoothGallery, false));
    EXPECT_FALSE(again.ReadEditorBool(kOptTreeMode, true));
    EXPECT_EQ(again.ReadEditorInteger(kOptTreeWidth, 0), -120);
    EXPECT_EQ(again.ReadEditorInteger(kOptExportWidth, 0), 2147483647);

    // The whole section is compared in file order. DefaultPalette is still first although it was
    // written again last, and booleans are stored as 1 and 0.
    EXPECT_EQ(test::RunPanelOracle("ini", file, std::string(kEditorOptionsKey)),
              "{\"DefaultPalette\": \"4\", \"SmoothGallery\": \"1\", \"TreeMode\": \"0\", "
              "\"TreeWidth\": \"-120\", \"ExportWidth\": \"2147483647\"}");
}

TEST(EditorOptions, ValuesWrittenByHandAndDamagedValues) {
    test::TPanelTempDir dir;
    const std::string file = dir.Path("chart_editor.ini");
    // Puts a value for DefaultPalette in a foreign section and two bad numbers among good lines,
    // so each read below meets one kind of trouble.
    WriteFileBytesAtomic(file,
                         "[Other]\nDefaultPalette=2\n"
                         "[SOFTWARE\\Vudare Software\\VezOvodi Rid\\Editor]\n"
                         "DefaultEditorFont=Courier New\nTreeWidth=wide\nExportHeight=99999999999\n"
                         "RememberPosition=0\n");
    TEditorOptions opts(file);
    EXPECT_EQ(opts.ReadEditorString(kOptDefaultEditorFont, ""), "Courier New");
    EXPECT_EQ(opts.ReadEditorInteger(kOptDefaultPalette, 13), 13);  // other sections do not count
    EXPECT_EQ(opts.ReadEditorInteger(kOptTreeWidth, 250), 250);  // not a number
    EXPECT_EQ(opts.ReadEditorInteger(kOptExportHeight, 300), 300);  // does not fit 32 bits
    // The line after the two bad numbers is still read: 0 wins over the default of true.
    EXPECT_FALSE(opts.ReadEditorBool(kOptRememberPosition, true));
}

TEST(EditorOptions, UnwritableFileIsIgnoredQuietly) {
    test::TPanelTempDir dir;
    WriteFileBytesAtomic(dir.Path("plain"), "x");
    TEditorOptions opts(dir.Path("plain/chart_editor.ini"));  // its folder is a file
    EXPECT_NO_THROW(opts.SaveEditorInteger(kOptDefaultPalette, 3));
    // The failed save leaves no trace in the object either: the read gives the default 13, not the
    // 3 that was passed in.
    EXPECT_EQ(opts.ReadEditorInteger(kOptDefaultPalette, 13), 13);
    // An empty file name is accepted and means that nothing is stored.
    TEditorOptions none("");
    EXPECT_NO_THROW(none.SaveEditorBool(kOptTreeMode, false));
    EXPECT_TRUE(none.ReadEditorBool(kOptTreeMode, true));
}

TEST(EditorOptions, DefaultFileInTheUsersConfigurationFolder) {
    const char* oldXdg = std::getenv("XDG_CONFIG_HOME");
    // The text is copied at once because setenv and unsetenv may invalidate what getenv returned.
    // The old pointers are used later only to tell whether the variable was set.
    const std::string savedXdg = oldXdg ? oldXdg : "";
    const char* oldHome = std::getenv("HOME");
    const std::string savedHome = oldHome ? oldHome : "";

    setenv("XDG_CONFIG_HOME", "/cfg/here", 1);
    EXPECT_EQ(TEditorOptions::DefaultFileName(), "/cfg/here/qmx/chart_editor.ini");
    setenv("XDG_CONFIG_HOME", "relative", 1);  // not absolute: ignored
    setenv("HOME", "/home/op", 1);
    EXPECT_EQ(TEditorOptions::DefaultFileName(), "/home/op/.config/qmx/chart_editor.ini");
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("HOME");
    // With neither variable there is no folder to build on, and the name comes back empty.
    EXPECT_EQ(TEditorOptions::DefaultFileName(), "");

    // A variable that was not set before needs nothing here, as unsetenv above already left it
    // that way. The checks above are EXPECTs, which do not return early, so this is reached even
    // when one fails.
    if (oldXdg) setenv("XDG_CONFIG_HOME", savedXdg.c_str(), 1);
    if (oldHome) setenv("HOME", savedHome.c_str(), 1);
}

}  // namespace
}  // namespace qmx
