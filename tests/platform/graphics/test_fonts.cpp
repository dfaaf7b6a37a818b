// Font descriptions and family substitution: the table's families are
// installed (checked with fc-match, independent of the toolkit), the
// requested name stays visible, and metrics are stable.
#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QString>

#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "test_util/gui_test_env.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/fonts.h"
#include "platform/graphics/qt_fonts.h"
#include "test_util/run_command.h"

using namespace qmx;

namespace {

std::string FcMatch(const std::string& family) {
    return qmx::test::RunCommand("fc-match -f '%{family}' '" + family + "'").Out;
}

}  // namespace

TEST(Fonts, HeightsFromPointSizes) {
    struct Case {
        int points, ppi, height;
    } cases[] = {{8, 96, -11}, {10, 96, -13}, {12, 96, -16}, {9, 120, -15}, {72, 96, -96}, {8, 600, -67}};
    for (const auto& c : cases) {
        EXPECT_EQ(FontHeightFromSize(c.points, c.ppi), c.height) << c.points << "pt at " << c.ppi;
        EXPECT_EQ(FontSizeFromHeight(c.height, c.ppi), c.points);
    }
    const TLogFont lf = MakeLogFont("Arial", 10, 96, FW_BOLD, true, false, true, 900, NONANTIALIASED_QUALITY);
    EXPECT_EQ(lf.FaceName, "Arial");
    EXPECT_EQ(lf.Height, -13);
    EXPECT_EQ(lf.Weight, FW_BOLD);
    EXPECT_TRUE(lf.Italic);
    EXPECT_TRUE(lf.StrikeOut);
    EXPECT_EQ(lf.Escapement, 900);
}

TEST(Fonts, SubstitutionTableNamesInstalledFamilies) {
    struct Case {
        const char* requested;
        const char* family;
    } cases[] = {{"Arial", "Liberation Sans"},
                 {"arial", "Liberation Sans"},
                 {"Times New Roman", "Liberation Serif"},
                 {"Courier New", "Liberation Mono"},
                 {"MS Sans Serif", "Liberation Sans"},
                 {"Tahoma", "DejaVu Sans Condensed"},
                 {"Verdana", "DejaVu Sans"},
                 {"Elektra", "DSEG7 Classic"},
                 {"DS-Digital", "DSEG7 Classic"},
                 {"Small Fonts", "Liberation Sans"},
                 {"Some Unknown Face", "Some Unknown Face"}};
    for (const auto& c : cases) EXPECT_EQ(SubstituteFontFamily(c.requested), c.family) << c.requested;

    // Every family and fallback of the table is really on the machine.
    size_t n = 0;
    const TFontSubstitute* t = FontSubstitutionTable(n);
    for (size_t i = 0; i < n; ++i)
        for (const char* fam : {t[i].Family, t[i].Fallback}) {
            // fc-match lists every family name of the matched face.
            const std::string got = "," + FcMatch(fam) + ",";
            EXPECT_NE(got.find("," + std::string(fam) + ","), std::string::npos)
                << t[i].Requested << " -> " << fam << ": " << got;
        }
    EXPECT_EQ(EmbeddedDisplayFontNames(), (std::vector<std::string>{"Elektra", "DS-Digital"}));
}

TEST(Fonts, ResolutionUsesTheFontDatabase) {
    test::EnsureGuiSession();
    EXPECT_TRUE(FontFamilyInstalled("Liberation Sans"));
    EXPECT_TRUE(FontFamilyInstalled("dseg7 classic"));
    EXPECT_FALSE(FontFamilyInstalled("Elektra"));
    EXPECT_EQ(ResolveFontFamily("Elektra"), "DSEG7 Classic");
    EXPECT_EQ(ResolveFontFamily("Arial"), "Liberation Sans");
    EXPECT_EQ(ResolveFontFamily("DejaVu Serif"), "DejaVu Serif");
    EXPECT_EQ(ResolveFontFamily("No Such Face"), "Liberation Sans");
    EXPECT_EQ(ResolveFontFamily("No Such Face", true), "Liberation Mono");
}

// Every control's font resolves its family; the installed families are
// listed once, and listed again only after the font database changed.
TEST(Fonts, InstalledFamiliesAreListedOnceUntilTheFontsChange) {
    test::EnsureGuiSession();
    const int before = InstalledFontFamilyListings();
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(ResolveFontFamily("Arial"), "Liberation Sans");
        EXPECT_TRUE(FontFamilyInstalled("LIBERATION MONO"));
        EXPECT_FALSE(FontFamilyInstalled("No Such Face"));
    }
    EXPECT_EQ(InstalledFontFamilyListings(), before == 0 ? 1 : before);
    const int listed = InstalledFontFamilyListings();
    const int id = QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
    ASSERT_GE(id, 0);
    EXPECT_TRUE(FontFamilyInstalled("DejaVu Sans"));
    EXPECT_EQ(InstalledFontFamilyListings(), listed + 1);
    QFontDatabase::removeApplicationFont(id);
}

// Fonts made from logical fonts are kept for the next control asking: each
// logical font that differs in one field still gets a font of its own shape.
TEST(Fonts, EachLogicalFontMakesAFontOfItsOwnShape) {
    test::EnsureGuiSession();
    struct Case {
        const char* name;
        const char* face;
        int height;
        int weight;
        bool italic, underline, strikeOut;
        uint8_t quality;
        const char* family;  // as installed
        int pixels;
    };
    const Case cases[] = {
        {"plain", "Arial", -12, 400, false, false, false, DEFAULT_QUALITY, "Liberation Sans", 12},
        {"again", "Arial", -12, 400, false, false, false, DEFAULT_QUALITY, "Liberation Sans", 12},
        {"taller", "Arial", -17, 400, false, false, false, DEFAULT_QUALITY, "Liberation Sans", 17},
        {"bold", "Arial", -12, 700, false, false, false, DEFAULT_QUALITY, "Liberation Sans", 12},
        {"italic", "Arial", -12, 400, true, false, false, DEFAULT_QUALITY, "Liberation Sans", 12},
        {"underlined", "Arial", -12, 400, false, true, false, DEFAULT_QUALITY, "Liberation Sans", 12},
        {"struck out", "Arial", -12, 400, false, false, true, DEFAULT_QUALITY, "Liberation Sans", 12},
        {"not smoothed", "Arial", -12, 400, false, false, false, NONANTIALIASED_QUALITY, "Liberation Sans", 12},
        {"other face", "Courier New", -12, 400, false, false, false, DEFAULT_QUALITY, "Liberation Mono", 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TLogFont lf;
        lf.FaceName = c.face;
        lf.Height = c.height;
        lf.Weight = c.weight;
        lf.Italic = c.italic;
        lf.Underline = c.underline;
        lf.StrikeOut = c.strikeOut;
        lf.Quality = c.quality;
        const QFont f = ToQFont(lf);
        EXPECT_EQ(f.family().toStdString(), c.family);
        EXPECT_EQ(f.pixelSize(), c.pixels);
        EXPECT_EQ(f.weight(), c.weight);
        EXPECT_EQ(f.italic(), c.italic);
        EXPECT_EQ(f.underline(), c.underline);
        EXPECT_EQ(f.strikeOut(), c.strikeOut);
        EXPECT_EQ(f.styleStrategy() == QFont::NoAntialias, c.quality == NONANTIALIASED_QUALITY);
    }
}

TEST(Fonts, MetricsAreStableAndMetricCompatible) {
    test::EnsureGuiSession();
    const TLogFont arial = MakeLogFont("Arial", 10, 96);
    const TTextMetric tm = MeasureFont(arial);
    // Liberation Sans at 13 px: the cell is ascent + descent, above the em.
    EXPECT_EQ(tm.Height, tm.Ascent + tm.Descent);
    EXPECT_GE(tm.Height, 13);
    EXPECT_LE(tm.Height, 16);
    EXPECT_EQ(tm.InternalLeading, tm.Height - 13);
    EXPECT_EQ(MeasureFont(arial).Height, tm.Height);  // same answer every time

    // A positive height asks for the cell height.
    TLogFont cell = arial;
    cell.Height = tm.Height;
    EXPECT_EQ(MeasureFont(cell).Height, tm.Height);

    // Advances add up character by character (no kerning), and the
    // substitute keeps Arial's widths: "AV" is the sum of "A" and "V".
    EXPECT_EQ(MeasureTextWidth(arial, "AV"), MeasureTextWidth(arial, "A") + MeasureTextWidth(arial, "V"));
    // Arial widths in 1/2048 em: "0" 1139, "W" 1933.
    const TLogFont big = MakeLogFont("Arial", 1536, 96);  // 2048 px em
    EXPECT_NEAR(MeasureTextWidth(big, "0"), 1139, 2);
    EXPECT_NEAR(MeasureTextWidth(big, "W"), 1933, 2);
    // Bold is wider; the seven-segment face has fixed digit widths.
    TLogFont bold = arial;
    bold.Weight = FW_BOLD;
    EXPECT_GT(MeasureTextWidth(bold, "mmmm"), MeasureTextWidth(arial, "mmmm"));
    const TLogFont seg = MakeLogFont("DS-Digital", 20, 96);
    EXPECT_EQ(MeasureTextWidth(seg, "1"), MeasureTextWidth(seg, "8"));
}

// One canvas asked for faces in turn measures each as a canvas asked for
// that face alone does: the stand-in family it remembers follows the face
// and its pitch.
TEST(Fonts, ACanvasMeasuresEachFaceItIsGivenInTurn) {
    test::EnsureGuiSession();
    struct Face {
        const char* Name;
        TFontPitch Pitch;
    } faces[] = {{"Arial", fpDefault},       {"DS-Digital", fpDefault}, {"Arial", fpDefault},
                 {"No Such Face", fpDefault}, {"No Such Face", fpFixed}, {"No Such Face", fpDefault}};
    const std::string text = "iiiWW 0123";
    auto widthOn = [&](TCanvas& c, const Face& f) {
        c.Font().SetName(f.Name);
        c.Font().SetPitch(f.Pitch);
        c.Font().SetSize(12);
        return c.TextWidth(text);
    };
    TBitmap shared(40, 20, pf24bit);
    std::vector<int> alone;
    for (const Face& f : faces) {
        TBitmap own(40, 20, pf24bit);
        alone.push_back(widthOn(own.Canvas(), f));
    }
    // The faces differ, so a stale stand-in would show.
    EXPECT_NE(alone[0], alone[1]);
    EXPECT_NE(alone[3], alone[4]);
    for (size_t i = 0; i < std::size(faces); ++i)
        EXPECT_EQ(widthOn(shared.Canvas(), faces[i]), alone[i]) << faces[i].Name << " " << faces[i].Pitch;
}
