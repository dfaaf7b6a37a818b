// The readout's set-up rules: the kind and axis a head allows with the
// vertical configuration, and the picture table, row by row as the
// readout defines them.
#include <gtest/gtest.h>

#include <string>

#include "modes/run/readout/readout_setup.h"

namespace qmx {
namespace {

TEST(ReadoutSetup, KindAndAxisAHeadAllows) {
    const struct {
        uint8_t Kind, Axis;
        bool Znr;
        uint8_t FixedKind, FixedAxis, Vertical;
    } cases[] = {
        {0, 0, false, 0, 0, 0}, {0, 2, false, 0, 2, 1}, {1, 1, false, 1, 1, 0}, {1, 1, true, 0, 1, 0},
        {1, 2, true, 0, 2, 1},  {2, 1, true, 2, 1, 0},  {3, 2, false, 3, 2, 1}, {4, 1, false, 4, 2, 1},
        {4, 1, true, 4, 2, 1},  {4, 0, false, 4, 0, 0}, {4, 2, false, 4, 2, 1},
    };
    for (const auto& c : cases) {
        const TReadoutSetupFix f = FixReadoutSetup(c.Kind, c.Axis, c.Znr);
        EXPECT_EQ(f.Kind, c.FixedKind) << int(c.Kind) << "/" << int(c.Axis) << "/" << c.Znr;
        EXPECT_EQ(f.Axis, c.FixedAxis) << int(c.Kind) << "/" << int(c.Axis) << "/" << c.Znr;
        EXPECT_EQ(f.VerticalConfiguration, c.Vertical) << int(c.Kind) << "/" << int(c.Axis) << "/" << c.Znr;
    }
}

TEST(ReadoutSetup, PictureTable) {
    // First head line: kind × axis X, Y, Z.
    const struct {
        uint8_t Kind;
        const char* X;
        const char* Y;
        const char* Z;
    } firstLine[] = {
        {0, "liniowe_x", "liniowe_y", "liniowe_z"}, {1, "liniowe_x", "liniowe_y", "liniowe_z"},
        {2, "liniowe_x", "liniowe_y", "liniowe_z"}, {3, "katowe_x", "katowe_y", "katowe_z"},
        {4, "wollaston_x", "", "wollaston_z"},
    };
    for (const auto& row : firstLine) {
        EXPECT_EQ(ReadoutPictureName(row.Kind, 0, false, 0), row.X) << int(row.Kind);
        EXPECT_EQ(ReadoutPictureName(row.Kind, 1, false, 0), row.Y) << int(row.Kind);
        EXPECT_EQ(ReadoutPictureName(row.Kind, 2, false, 1), row.Z) << int(row.Kind);
    }
    // Second head line: its configuration, whatever the kind and axis.
    for (uint8_t kind = 0; kind <= 4; ++kind)
        for (uint8_t axis = 0; axis <= 2; ++axis) {
            EXPECT_EQ(ReadoutPictureName(kind, axis, true, 0), "konfig_1");
            EXPECT_EQ(ReadoutPictureName(kind, axis, true, 1), "konfig_2");
        }
    // No picture of an unknown kind or axis: the image keeps its picture.
    EXPECT_EQ(ReadoutPictureName(5, 0, false, 0), "");
    EXPECT_EQ(ReadoutPictureName(0, 3, false, 0), "");
}

TEST(ReadoutSetup, WollastonOnYGoesToZWithItsPicture) {
    const TReadoutSetupFix f = FixReadoutSetup(4, 1, false);
    EXPECT_EQ(f.Axis, 2);
    EXPECT_EQ(f.VerticalConfiguration, 1);
    EXPECT_EQ(ReadoutPictureName(f.Kind, f.Axis, false, f.VerticalConfiguration), "wollaston_z");
}

}  // namespace
}  // namespace qmx
