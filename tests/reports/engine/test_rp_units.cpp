// Report geometry: the rounding rule against Python's round (ties to even),
// the unit conversions with the worked figures, the frame's line widths and
// strips on a recording canvas, and the holders' "Values" list.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "platform/components/component_stream.h"
#include "platform/graphics/recording_canvas.h"
#include "platform/rtl/streams.h"
#include "reports/engine/rp_units.h"
#include "test_util/run_command.h"

namespace qmx {
namespace {

// The cases just beside a tie, 2.4999999 to 2 and 2.5000001 to 3, show that only an exact half
// takes the even neighbour; rounding with a tolerance would fail here. 1122.52 and 793.70 are the
// A4 length and width in pixels at 96 per inch: 297 and 210 × 96 / 25.4.
TEST(RpNearest, RoundsToTheNearestIntegerWithTiesToEven) {
    struct Case {
        double x;
        int expected;
    } cases[] = {
        {0.5, 0},
        {1.5, 2},
        {2.5, 2},
        {3.5, 4},
        {-0.5, 0},
        {-1.5, -2},
        {-2.5, -2},
        {2.4999999, 2},
        {2.5000001, 3},
        {-2.5000001, -3},
        {1122.51968503937, 1123},
        {793.7007874015748, 794},
        {0.0, 0},
        {-0.0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(RpNearest(c.x), c.expected);
    }
}

// Converting NaN or a double outside int's range to int is undefined in C++, so these inputs have
// to be settled before the cast: NaN gives 0, the others the nearer end of the range.
TEST(RpNearest, NotANumberIsZeroAndHugeValuesAreClamped) {
    EXPECT_EQ(RpNearest(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(RpNearest(1e300), std::numeric_limits<int>::max());
    EXPECT_EQ(RpNearest(-1e300), std::numeric_limits<int>::min());
    EXPECT_EQ(RpNearest(std::numeric_limits<double>::infinity()), std::numeric_limits<int>::max());
}

// Python's round() rounds half to even: it decides a few thousand values,
// halves and near-halves among them.
TEST(RpNearest, AgreesWithPythonsRound) {
    std::vector<std::string> texts;
    // Odd i make i / 2.0 an exact tie, and the 1e-9 offsets put a value on either side of it: for
    // i = 5 the texts stand for 2.5, 2.500000001 and 2.499999999, which round to 2, 3 and 2.
    for (int i = -2000; i <= 2000; ++i)
        for (double v : {i / 2.0, i / 2.0 + 1e-9, i / 2.0 - 1e-9, i * 0.37 + 0.125, i * 2.54 / 96.0 * 10.0}) {
            std::ostringstream t;
            // 17 significant digits restore a double exactly, so Python's float() and std::stod
            // below round the very same number; with the default 6, 2.500000001 would arrive as a
            // tie.
            t.precision(17);
            t << v;
            texts.push_back(t.str());
        }
    std::string in;
    for (const auto& t : texts) in += t + "\n";
    // One Python process answers for all values, a line in, a line out. The C++ escape puts a real
    // line break after the import, which Python needs because a for statement cannot follow on the
    // same line.
    const auto r =
        test::RunCommandWithInput("/usr/bin/python3 -c 'import sys\nfor l in sys.stdin: print(round(float(l)))'", in);
    ASSERT_EQ(r.ExitCode, 0);
    std::istringstream out(r.Out);
    for (const auto& t : texts) {
        long long expected = 0;
        // Answers are matched to inputs by position, so a missing or unreadable one ends the test
        // instead of shifting the later comparisons.
        ASSERT_TRUE(out >> expected) << t;
        ASSERT_EQ(RpNearest(std::stod(t)), expected) << t;
    }
}

// FromNative per unit for 1000 (0.1 mm), from the conversion table: mm ÷ 10,
// inches ÷ 254, pixels at the resolution and zoom, characters by the font.
TEST(RpUnitScale, ConvertsTheWorkedFiguresAndBack) {
    // Native lengths are tenths of a millimetre. Pixels are native × resolution / 254 × zoom /
    // 100: 2970 × 96 / 254 × 0.75 = 841.89. In these figures the direction matters only for
    // characters, and those grow with the font size: from 10 to 12 points, 31.75 becomes 38.1.
    struct Case {
        const char* name;
        TRpUnitScale scale;
        TRpUnit unit;
        bool horizontal;
        double native;
        double shown;
    } cases[] = {
        {"mm", {96, 100, 10}, TRpUnit::MM, true, 2100, 210},
        {"mm vertical", {96, 100, 10}, TRpUnit::MM, false, 2970, 297},
        {"A4 width in inches", {96, 100, 10}, TRpUnit::Inches, true, 2100, 8.26771653543307},
        {"A4 length in inches", {96, 100, 10}, TRpUnit::Inches, false, 2970, 11.692913385826772},
        {"10-point characters", {96, 100, 10}, TRpUnit::Characters, true, 1000, 31.75},
        {"10-point lines", {96, 100, 10}, TRpUnit::Characters, false, 1000, 17.481073640743286},
        {"12-point characters", {96, 100, 12}, TRpUnit::Characters, true, 1000, 38.1},
        {"12-point lines", {96, 100, 12}, TRpUnit::Characters, false, 1000, 20.977288368891944},
        {"pixels at 96", {96, 100, 10}, TRpUnit::Pixels, true, 2100, 793.7007874015748},
        {"pixels at 96, zoom 75", {96, 75, 10}, TRpUnit::Pixels, false, 2970, 841.8897637795275},
        {"pixels at 120", {120, 100, 10}, TRpUnit::Pixels, true, 2100, 992.1259842519685},
        {"pixels at zoom 200", {96, 200, 10}, TRpUnit::Pixels, false, 2970, 2245.03937007874},
        {"native", {96, 100, 10}, TRpUnit::Native, true, 1234.5, 1234.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(c.scale.FromNative(c.unit, c.horizontal, c.native), c.shown, 1e-9);
        // Converting back multiplies the rounding error of the written figure, by 254 for inches,
        // which is why the expected values carry so many digits.
        EXPECT_NEAR(c.scale.ToNative(c.unit, c.horizontal, c.shown), c.native, 1e-9);
    }
}

// ---- the frame -------------------------------------------------------------------------------

TEST(RpFrame, LineWidthFollowsPointsAtTheDeviceResolution) {
    // A width in points becomes width × factor × 254 / 72 pixels, the factor being device pixels
    // per 0.1 mm: 3 points at 600 per inch are 3 × 600 / 72 = 25.
    struct Case {
        int width;
        double factor;
        int expected;
    } cases[] = {
        {1, 600 / 254.0, 8},  // nearest(8.33)
        {1, 96 / 254.0, 1},  // nearest(1.33)
        {3, 600 / 254.0, 25}, {1, 10 / 254.0, 1},  // 0.14 pixel: a line of a point never vanishes
        {-1, 600 / 254.0, 1},  // one device pixel
        {0, 600 / 254.0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        TRpFrame frame;
        frame.SetWidth(c.width);
        EXPECT_EQ(frame.LineWidthX(c.factor), c.expected);
        EXPECT_EQ(frame.LineWidthY(c.factor), c.expected);
    }
}

TEST(RpFrame, PaintsTheSelectedSidesAsStripsInsideTheRectangle) {
    TRecordingCanvas canvas(2000, 2000, 600, 600);
    TRpFrame frame;
    frame.SetColor(0x0000FF);
    frame.SetDrawTop(true);
    frame.SetDrawBottom(true);
    frame.SetDrawLeft(true);
    frame.SetDrawRight(true);
    EXPECT_TRUE(frame.IsDrawn());
    canvas.Recorder().LogQueries = false;
    // No width is set, so the strips show the frame's initial one, 8 pixels at 600 per inch. They
    // lie inside the rectangle: the bottom strip starts at 700 - 8 = 692, the right one at 1100 -
    // 8 = 1092. The side strips run the full height and share the corners with the other two.
    frame.PaintIt(canvas, TRect{100, 200, 1100, 700}, 600 / 254.0, 600 / 254.0);
    const auto fills = canvas.Recorder().Calls("FillRect");
    ASSERT_EQ(fills.size(), 4u);
    EXPECT_NE(fills[0].find("(100,200,1100,208)"), std::string::npos) << fills[0];  // top
    EXPECT_NE(fills[1].find("(100,692,1100,700)"), std::string::npos) << fills[1];  // bottom
    EXPECT_NE(fills[2].find("(100,200,108,700)"), std::string::npos) << fills[2];  // left
    EXPECT_NE(fills[3].find("(1092,200,1100,700)"), std::string::npos) << fills[3];  // right
    for (const auto& f : fills) EXPECT_NE(f.find("0000FF"), std::string::npos) << f;
}

TEST(RpFrame, DrawsNothingWithoutSidesOrWithWidthZero) {
    TRecordingCanvas canvas;
    TRpFrame frame;
    EXPECT_FALSE(frame.IsDrawn());
    // First no side is selected, then a side is selected but the width is 0: either alone keeps
    // the canvas untouched.
    frame.PaintIt(canvas, TRect{0, 0, 100, 100}, 1, 1);
    frame.SetDrawLeft(true);
    frame.SetWidth(0);
    frame.PaintIt(canvas, TRect{0, 0, 100, 100}, 1, 1);
    EXPECT_TRUE(canvas.Recorder().Calls("FillRect").empty());
}

TEST(RpFrame, OnlyFourSidesAreIndexed) {
    TRpFrame frame;
    // Sides are indexed 0 to 3, 3 being the right one; a write outside that range is ignored and a
    // read gives false.
    frame.SetDraw(4, true);
    frame.SetDraw(-1, true);
    EXPECT_FALSE(frame.IsDrawn());
    EXPECT_FALSE(frame.GetDraw(4));
    frame.SetDraw(3, true);
    EXPECT_TRUE(frame.GetDrawRight());
}

// ---- holders ---------------------------------------------------------------------------------

// A holder of three lengths (horizontal, vertical, horizontal) counting its Apply calls.
class TThreeLengths : public TRpUnitBase {
public:
    // The flag list sets both the number of lengths and the direction of each; 96 is the
    // resolution its pixel values are computed with.
    TThreeLengths() : TRpUnitBase(nullptr, {96, TRpUnit::MM}, {true, false, true}) {}
    void Apply() override { ++applied; }
    int applied = 0;
};

TEST(RpUnitBase, ShowsItsLengthsInItsUnitAndSavesUnitsAroundPixels) {
    TThreeLengths h;
    h.SetValue(0, 210);  // mm
    h.SetValue(1, 297);
    EXPECT_DOUBLE_EQ(h.GetNative(0), 2100);
    EXPECT_DOUBLE_EQ(h.GetNative(1), 2970);
    // Lengths are kept in native tenths of a millimetre, so a change of unit alters only what is
    // shown: 2100 / 254 = 8.2677 inches.
    h.SetUnits(TRpUnit::Inches);
    EXPECT_NEAR(h.GetValue(0), 8.26771653543307, 1e-12);
    // Saving also switches the holder to pixels, 2970 × 96 / 254 = 1122.52, until the restore
    // brings back the inches.
    h.SaveUnits();
    EXPECT_EQ(h.GetUnits(), TRpUnit::Pixels);
    EXPECT_NEAR(h.GetValue(1), 1122.51968503937, 1e-9);
    h.RestoreUnits();
    EXPECT_EQ(h.GetUnits(), TRpUnit::Inches);
    // Out-of-range indices read 0 and are ignored.
    h.SetValue(7, 5);
    EXPECT_EQ(h.GetValue(7), 0);
    EXPECT_EQ(h.Count(), 3);
}

std::string WriteValues(const TRpUnitBase& h) {
    TMemoryStream stream;
    {
        // The writer goes out of scope before the stream is read, so whatever its destructor may
        // still write is included.
        TWriter writer(stream);
        h.WriteValues(writer);
    }
    return stream.DataString();
}

// Reads a "Values" list into h; true when the whole list was consumed.
bool ReadValues(const std::string& data, TRpUnitBase& h) {
    TMemoryStream stream(data);
    TClassRegistry registry;
    TReader reader(stream, registry);
    h.ReadValues(reader);
    return stream.Remaining() == 0;
}

TEST(RpUnitBase, ValuesListRoundTripsAndToleratesShortAndLongLists) {
    TThreeLengths a;
    a.SetNative(0, 100.5);
    a.SetNative(1, 2970);
    a.SetNative(2, 0);
    const std::string bytes = WriteValues(a);

    TThreeLengths b;
    EXPECT_TRUE(ReadValues(bytes, b));
    for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(b.GetNative(i), a.GetNative(i));

    // Five values into three: the surplus is read and dropped; two into three: the third stays.
    class TFive : public TRpUnitBase {
    public:
        TFive() : TRpUnitBase(nullptr, {}, std::vector<bool>(5, true)) {}
    } five;
    for (int i = 0; i < 5; ++i) five.SetNative(i, 10.0 * (i + 1));
    class TTwo : public TRpUnitBase {
    public:
        TTwo() : TRpUnitBase(nullptr, {}, std::vector<bool>(2, true)) {}
    } two;
    two.SetNative(0, 7);
    two.SetNative(1, 8);
    TThreeLengths fromFive;
    EXPECT_TRUE(ReadValues(WriteValues(five), fromFive));
    EXPECT_DOUBLE_EQ(fromFive.GetNative(2), 30);
    TThreeLengths fromTwo;
    // Set beforehand to tell a length left alone from one reset to 0.
    fromTwo.SetNative(2, 99);
    EXPECT_TRUE(ReadValues(WriteValues(two), fromTwo));
    EXPECT_DOUBLE_EQ(fromTwo.GetNative(1), 8);
    EXPECT_DOUBLE_EQ(fromTwo.GetNative(2), 99);
}

TEST(RpDesignColors, MoreThan256ColoursOrUnlimitedTakeTheHighColourSet) {
    struct Case {
        int64_t colors;
        bool high;
    } cases[] = {{-1, true}, {257, true}, {16777216, true}, {256, false}, {16, false}, {2, false}};
    for (const auto& c : cases) {
        // 256 is the last count on the low side and 257 the first on the high one; -1 means
        // unlimited and must not pass for a small number.
        SCOPED_TRACE(c.colors);
        const TRpDesignColors set = RpDesignColorsFor(c.colors);
        EXPECT_EQ(set.RulerMinorColor, c.high ? 0xF9F9F9 : 0xC0C0C0);
        EXPECT_EQ(set.RulerMinorStyle, c.high ? psSolid : psDot);
        EXPECT_EQ(set.MarginStyle, c.high ? psDot : psDash);
        EXPECT_EQ(set.MarginColor, c.high ? 0xFF8080 : 0x808080);
        EXPECT_EQ(set.BandFrameColor, c.high ? 0x606060 : 0x808080);
        EXPECT_EQ(set.RulerFontName, "Small Fonts");
        EXPECT_EQ(set.RulerFontSize, 6);
    }
}

}  // namespace
}  // namespace qmx
