// Recent-file lists: order, limit, their keys in section "Files" and the menu.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "core/recent_files.h"
#include "platform/rtl/files.h"
#include "platform/components/inifiles.h"
#include "platform/rtl/streams.h"
#include "settings_test_util.h"

namespace qmx {
namespace {

using Names = std::vector<std::string>;

// The results fit one rule: the new name goes first, the other non-empty names follow in their old
// order without a second copy of it, and the list is then cut or padded to four places. With "C"
// added to A, B, C, D the old C is taken out, giving C, A, B, D, and nothing drops off the end. An
// empty name changes nothing.
TEST(RecentFiles, AddingMovesTheNameToTheTopAndKeepsFourPlaces) {
    struct Case {
        const char* Name;
        Names Before;
        std::string Added;
        Names After;
    };
    const std::vector<Case> cases = {
        {"full list, new name", {"B", "C", "D", "E"}, "A", {"A", "B", "C", "D"}},
        {"name already listed", {"A", "B", "C", "D"}, "C", {"C", "A", "B", "D"}},
        {"name at the top", {"A", "B", "", ""}, "A", {"A", "B", "", ""}},
        {"empty list", {"", "", "", ""}, "A", {"A", "", "", ""}},
        {"exact comparison", {"/m/a.dt2", "", "", ""}, "/m/A.dt2", {"/m/A.dt2", "/m/a.dt2", "", ""}},
        // An empty place inside the list is used before a name drops out.
        {"hole in the list", {"A", "", "B", "C"}, "D", {"D", "A", "B", "C"}},
        {"empty name", {"A", "B", "", ""}, "", {"A", "B", "", ""}},
        // Lists that did not come from a load (shorter or longer) are set right.
        {"short list", {"A"}, "B", {"B", "A", "", ""}},
        {"long list", {"A", "B", "C", "D", "E"}, "F", {"F", "A", "B", "C"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TRecentFiles r;
        // List() gives access to the stored list itself, so a case can start from a shape, such as
        // one or five names, that adding would not leave behind.
        r.List(TRecentList::FFT) = c.Before;
        r.AddRecentFile(TRecentList::FFT, c.Added);
        EXPECT_EQ(r.List(TRecentList::FFT), c.After);
        EXPECT_EQ(r.List(TRecentList::Positioning), Names(4));  // other lists untouched
    }
}

// Each list is written under its own prefix, lists in the file's order (MPS
// before parallelism), four places each, empty places included; configparser
// reads back exactly what was written.
TEST(RecentFiles, ListsAreWrittenUnderTheirPrefixesInOrder) {
    TTempFolder dir;
    const std::string ini = dir.Path() + "qmx.ini";
    // A section of other settings is there beforehand, to show that saving the lists keeps it and
    // its place at the front.
    WriteFileBytesAtomic(ini, "[Options]\nLanguage=pl\n");

    TRecentFiles r;
    // Each name carries its list's index and a letter for its place, so a list written under a
    // wrong prefix or in a wrong order shows up in the value. Two places stay empty to show that
    // empty ones are written too.
    for (int l = 0; l < kRecentListCount; ++l)
        r.Lists[l] = {"/m/" + std::to_string(l) + "a.dt", "/m/" + std::to_string(l) + "b.dt", "", ""};
    r.List(TRecentList::Rotary) = {"/m/only.dt11"};  // short: padded on writing
    ASSERT_TRUE(r.SaveRecentFiles(ini));

    const auto entries = test::OracleDump(ini);
    // One key from "Options" plus ten lists of four places.
    ASSERT_EQ(entries.size(), 1u + 40u);
    EXPECT_EQ(entries[0], std::make_tuple(std::string("Options"), std::string("Language"), std::string("pl")));
    // The number beside each prefix is the list's index in Lists, while the row order is that of
    // the file. The two differ from the fifth row on, where index 6 comes before 4 and 5.
    const std::vector<std::pair<const char*, int>> order = {
        {"File_Positioning_", 0}, {"File_Velocity_", 1},    {"File_Straighness_", 2}, {"File_Flatness_", 3},
        {"File_MPS_", 6},         {"File_Parallelism_", 4}, {"File_Squarness_", 5},   {"File_FFT_", 7},
        {"File_Dynamic_", 8},     {"File_Rotary_", 9}};
    // Runs on across all lists, past the "Options" entry at 0. The fifth row, for example, covers
    // entries 17 to 20.
    size_t i = 1;
    for (const auto& [prefix, list] : order) {
        for (int place = 0; place < 4; ++place, ++i) {
            const auto& [section, key, value] = entries[i];
            EXPECT_EQ(section, "Files");
            EXPECT_EQ(key, prefix + std::to_string(place));
            // For list 6 this gives "/m/6a.dt" and "/m/6b.dt", then two empty values.
            std::string want = place < 2 ? "/m/" + std::to_string(list) + (place ? "b.dt" : "a.dt") : "";
            if (list == 9) want = place == 0 ? "/m/only.dt11" : "";
            EXPECT_EQ(value, want) << key;
        }
    }

    TRecentFiles back;
    ASSERT_TRUE(back.LoadRecentFiles(ini));
    // Loading always gives four places, but this list was set with one name. It is brought to the
    // same length so that all lists can be compared in one go.
    r.List(TRecentList::Rotary).resize(kRecentFileCount);
    EXPECT_EQ(back.Lists, r.Lists);
    EXPECT_EQ(RecentFilePrefix(TRecentList::Parallelism), "File_Parallelism_");
}

// Missing keys, a missing section or a missing file give empty places; keys
// are found in any letter case.
TEST(RecentFiles, LoadingFillsFourPlacesPerList) {
    TTempFolder dir;
    const std::string ini = dir.Path() + "qmx.ini";
    TRecentFiles r;
    // Gives the model a name beforehand, so the check below proves that loading clears old entries
    // even when there is no file to read.
    r.AddRecentFile(TRecentList::Velocity, "/old.dt3");
    ASSERT_TRUE(r.LoadRecentFiles(ini));  // no file
    for (const auto& l : r.Lists) EXPECT_EQ(l, Names(4));

    // Section and keys differ in letter case from the written form. The second entry also has
    // blanks around the equals sign and a quoted value with a blank inside; the quotes do not
    // become part of the name.
    WriteFileBytesAtomic(ini, "[files]\r\nfile_squarness_2=/m/sq.dt6\r\nFILE_VELOCITY_0 = \"/m/v 1.dt3\"\r\n");
    ASSERT_TRUE(r.LoadRecentFiles(ini));
    // Loading keeps a name in its numbered place and does not close the gap before it; the gap
    // goes when a name is added.
    EXPECT_EQ(r.List(TRecentList::Squareness), (Names{"", "", "/m/sq.dt6", ""}));
    EXPECT_EQ(r.List(TRecentList::Velocity), (Names{"/m/v 1.dt3", "", "", ""}));
    EXPECT_EQ(r.List(TRecentList::MPS), Names(4));

    // Written back into the same keys, spellings kept.
    r.AddRecentFile(TRecentList::Squareness, "/m/sq2.dt6");
    // Adding turned the list into sq2, sq and two empty places, so the old name moves from place 2
    // to place 1.
    ASSERT_TRUE(r.SaveRecentFiles(ini));
    const std::string text = ReadFileBytes(ini);
    // The key already in the file is emptied under its own lower-case spelling, not removed or
    // doubled. Places 0 and 1 had no key yet and get the program's spelling.
    EXPECT_NE(text.find("file_squarness_2=\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("File_Squarness_0=/m/sq2.dt6\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("File_Squarness_1=/m/sq.dt6\r\n"), std::string::npos) << text;
}

TEST(RecentFiles, MenuShowsTheNonEmptyPlaces) {
    TRecentFiles r;
    // The gap at place 1 is there to show that menu items stay tied to places: the second name
    // appears in item 2 and item 1 is hidden, rather than the names moving up.
    r.List(TRecentList::Dynamic) = {"/m/dyn/run 1.dt10", "", "/m/b.dt10", ""};
    const TRecentFilesMenu menu = r.ShowRecentFiles(TRecentList::Dynamic);
    EXPECT_EQ(menu.Items[0].Name, "Plik0MainMenu");
    // The caption is the file name without its folder, and the hint holds the full path.
    EXPECT_EQ(menu.Items[0].Caption, "run 1.dt10");
    EXPECT_EQ(menu.Items[0].Hint, "/m/dyn/run 1.dt10");
    EXPECT_TRUE(menu.Items[0].Visible && menu.Items[0].Enabled);
    EXPECT_FALSE(menu.Items[1].Visible || menu.Items[1].Enabled);
    EXPECT_EQ(menu.Items[2].Caption, "b.dt10");
    EXPECT_TRUE(menu.Items[2].Visible);
    EXPECT_EQ(menu.Items[3].Name, "Plik3MainMenu");
    EXPECT_FALSE(menu.Items[3].Visible);
    EXPECT_TRUE(menu.Separator.Visible && menu.Separator.Enabled);

    // A list with no names hides the separator along with the items, while one with some names
    // shows it.
    const TRecentFilesMenu empty = r.ShowRecentFiles(TRecentList::Rotary);
    EXPECT_EQ(empty.Separator.Name, "PlikListaMenuItem");
    EXPECT_FALSE(empty.Separator.Visible || empty.Separator.Enabled);
    for (const auto& item : empty.Items) EXPECT_FALSE(item.Visible);
}

TEST(RecentFiles, UnwritableFileReportsFailure) {
    TTempFolder dir;
    TRecentFiles r;
    // The folder "missing" does not exist and saving does not create it; the failure comes back as
    // false, not as an exception.
    EXPECT_FALSE(r.SaveRecentFiles(dir.Path() + "missing/qmx.ini"));
}

}  // namespace
}  // namespace qmx
