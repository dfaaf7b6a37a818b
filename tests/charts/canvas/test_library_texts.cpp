/*
 * Checks the lookup tables of chart texts. They start out empty; after the assign calls have
 * filled the main and the further table, a text is looked up by its group and by the text itself.
 * The tests compare a lookup that falls back to the key, a membership test that does not, and a
 * listing by position. Every test builds its own tables.
 */
#include <gtest/gtest.h>

#include "charts/canvas/utilities.h"
#include "charts/canvas/panel/library_texts_p.h"
#include "platform/rtl/sysutils.h"

namespace qmx {
namespace {

using G = TChartTextGroup;

TEST(ChartTexts, TablesHoldEveryTextAfterStartUp) {
    TChartTexts t;
    EXPECT_EQ(t.MainCount(), 0);
    t.AssignChartTexts();
    t.AssignProChartTexts();
    EXPECT_EQ(t.MainCount(), 357);
    EXPECT_EQ(t.FurtherCount(), 352);
    EXPECT_EQ(t.Extension(), "chart");

    EXPECT_EQ(t.Text(G::Messages, kTextWrongFileFormat), "Wrong *.chart file format");
    EXPECT_EQ(t.Text(G::UnraisedMessages, kTextInvalidChartFile), "Invalid Chart in *.chart file");
    EXPECT_EQ(t.Text(G::UnraisedMessages, kTextEmptyChartFile), "Empty *.chart file");

    const std::string msg = t.Text(G::Messages, "Series Delete: ValueIndex %d out of bounds (0 to %d).");
    EXPECT_EQ(Format(msg, {12, 9}), "Series Delete: ValueIndex 12 out of bounds (0 to 9).");

    EXPECT_EQ(t.Text(G::SeriesTypes, "Horizontal\rBar"), std::string("Horizontal") + '\r' + "Bar");
    // The carriage return is part of the key, so the same words with a blank are a different text.
    // Text alone could not show this, since it returns an unknown key unchanged.
    EXPECT_TRUE(t.Contains(G::SeriesTypes, "Horizontal\rBar"));
    EXPECT_FALSE(t.Contains(G::SeriesTypes, "Horizontal Bar"));

    // Texts with quotes, blanks at the ends and symbols come through whole.
    EXPECT_TRUE(t.Contains(G::Formats, "#.0 \"x10\" E+0"));
    EXPECT_TRUE(t.Contains(G::ChartParts, "Custom "));
    EXPECT_TRUE(t.Contains(G::FurtherLabels, " or more below quota"));
    // C2 B0 is the degree sign in UTF-8, spelled as bytes so that the encoding of the source does
    // not matter.
    EXPECT_TRUE(t.Contains(G::Formats, "\xC2\xB0"));
    EXPECT_TRUE(t.Contains(G::ToolbarCaptions, "Rotation: %d\xC2\xB0 Elevation: %d\xC2\xB0"));
    EXPECT_TRUE(t.Contains(G::ToolDescriptions,
                           "Displays \"tips\" or \"hints\" when the end-user moves or clicks the mouse over a "
                           "series point."));
}

TEST(ChartTexts, GroupsKeepTheirOrder) {
    TChartTexts t;
    t.AssignChartTexts();
    const auto palettes = t.GroupTexts(G::Palettes);
    ASSERT_EQ(palettes.size(), 18u);
    EXPECT_EQ(palettes[0], "Default");
    EXPECT_EQ(palettes[13], "Gray scale");
    const auto types = t.GroupTexts(G::SeriesTypes);
    ASSERT_EQ(types.size(), 13u);
    EXPECT_EQ(types[12], "Bubble");
    const auto captions = t.GroupTexts(G::Captions);
    ASSERT_EQ(captions.size(), 101u);
    // Bare numbers sit side by side here, so a swap shows up at these positions though the count
    // stays right.
    EXPECT_EQ(captions[17], "8");
    EXPECT_EQ(captions[18], "414");
    EXPECT_EQ(captions[19], "347");
    EXPECT_TRUE(t.GroupTexts(G::Tools).empty());  // further table not assigned
}

TEST(ChartTexts, UnknownKeysShowThemselvesAndReleaseEmpties) {
    TChartTexts t;
    EXPECT_EQ(t.Text(G::Messages, "Axis increment must be >= 0"), "Axis increment must be >= 0");
    t.AssignChartTexts();
    EXPECT_EQ(t.Text(G::Messages, "no such text"), "no such text");
    // The text exists, but in Messages. Text gives the same string whether it was found or not, so
    // it takes Contains to tell that the group is wrong.
    EXPECT_EQ(t.Text(G::Captions, "Axis increment must be >= 0"), "Axis increment must be >= 0");
    EXPECT_FALSE(t.Contains(G::Captions, "Axis increment must be >= 0"));
    t.AssignChartTexts();  // again: no duplicates
    EXPECT_EQ(t.MainCount(), 357);
    EXPECT_EQ(t.GroupTexts(G::Messages).size(), 24u);
    t.Release();
    EXPECT_EQ(t.MainCount(), 0);
    EXPECT_FALSE(t.Contains(G::Messages, "Axis increment must be >= 0"));
    EXPECT_EQ(t.Extension(), "");
}

}  // namespace
}  // namespace qmx
