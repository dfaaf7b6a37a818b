/*
 * Tests two editors: one that takes number, date and geographic formats apart and builds them
 * again, and one that picks a mouse cursor or loads it from a file. The format tests open a text,
 * change the choices and compare the built text, and also render the built formats with Free
 * Pascal for comparison. The cursor tests assemble cursor files byte by byte, give them to the
 * readers directly, and then load them through the editor from a temporary folder. Loaded cursors
 * take numbers on the application's screen, which the fixture clears after each test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "charts/editor/cursor_files_p.h"
#include "charts/editor/format_editor_p.h"
#include "charts/editor/mouse_cursor_editor_p.h"
#include "platform/controls/forms.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/colors.h"
#include "platform/graphics/picture.h"
#include "platform/rtl/dialogs.h"
#include "platform/rtl/files.h"
#include "platform/rtl/sysutils.h"
#include "test_util/fpc_format_oracle.h"
#include "test_util/gui_test_env.h"
#include "platform/controls/qt_dispatcher.h"
#include "platform/controls/test_input.h"
#include "test_util/when_modal.h"

namespace qmx {
namespace {

// English settings with a short date that is not in the editor's list.
TFormatSettings English() {
    // Starting from invariant settings keeps the results independent of the regional settings of
    // the machine.
    TFormatSettings s = TFormatSettings::Invariant();
    s.ShortDateFormat = "dd/mm/yyyy";
    s.ShortTimeFormat = "hh:nn";
    // This is the sign the editor has to recognise in "$#,##0" and put back in front when the
    // currency box is checked.
    s.CurrencyString = "$";
    return s;
}

struct FormatEditorTest : ::testing::Test {
    static void SetUpTestSuite() { test::EnsureGuiSession(); }
    // The text and the visibility of the date controls are set before Show, so the form opens with
    // both already in place.
    std::unique_ptr<TFormatEditor> Shown(const std::string& text, bool dateTime = false) {
        auto e = std::make_unique<TFormatEditor>(nullptr, English());
        e->FormatText = text;
        e->RBDate->SetVisible(dateTime);
        e->CBDate->SetVisible(dateTime);
        e->Show();
        return e;
    }
    TApplication app;
    TForm* owner = new TForm(&app);
};

// Exactly one of the four radio buttons must be checked for a text, and the kind names which.
enum Kind { kNumber, kDate, kGeo, kCustom };

// What a format text opens as, and OK without changes gives it back.
TEST_F(FormatEditorTest, OpensTheTextAsItsKindAndBuildsItBack) {
    struct Case {
        const char* text;
        bool dateTime;
        Kind kind;
        bool percent, thousands, currency, fixedDecimals;
        // The digits after the decimal point are counted whether written as 0 or #, while forced
        // counts the zeros before it: "00,000.###" has 3 decimals and 5 forced digits.
        int decimals, forced;
    };
    // Texts that are no plain number show the choice of kind: "dd/mm/yyyy" is a date because it is
    // the short date of the settings, "yyyy-mm-dd" falls back to custom even with dates allowed,
    // and a quoted literal after the digits also makes a number custom.
    const Case cases[] = {
        {"#,##0.00", false, kNumber, false, true, false, true, 2, 1},
        {"0.0%", false, kNumber, true, false, false, true, 1, 1},
        {"#.#", false, kNumber, false, false, false, false, 1, 0},
        {"$#,##0", false, kNumber, false, true, true, false, 0, 1},
        {"00,000.###", false, kNumber, false, true, false, false, 3, 5},
        {"000", false, kNumber, false, false, false, false, 0, 3},
        {"yyyy-mm-dd", true, kCustom, false, false, false, false, 0, 0},
        {"dd-mm-yyyy", true, kDate, false, false, false, false, 0, 0},
        {"dd/mm/yyyy", true, kDate, false, false, false, false, 0, 0},
        {"ddd mm ss", false, kGeo, false, false, false, false, 0, 0},
        {"0.0 \"mm\"", false, kCustom, false, false, false, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto e = Shown(c.text, c.dateTime);
        EXPECT_EQ(e->RBInteger->GetChecked(), c.kind == kNumber);
        EXPECT_EQ(e->RBDate->GetChecked(), c.kind == kDate);
        EXPECT_EQ(e->RBGeo->GetChecked(), c.kind == kGeo);
        EXPECT_EQ(e->RBCustom->GetChecked(), c.kind == kCustom);
        EXPECT_EQ(e->CBCustom->GetEnabled(), c.kind == kCustom);
        // The number controls are compared only for number texts; for the other kinds the zeros in
        // the table are fillers.
        if (c.kind == kNumber) {
            EXPECT_EQ(e->CBPercent->GetChecked(), c.percent);
            EXPECT_EQ(e->CBThousands->GetChecked(), c.thousands);
            EXPECT_EQ(e->CBCurrency->GetChecked(), c.currency);
            EXPECT_EQ(e->CBFixedDecimals->GetChecked(), c.fixedDecimals);
            EXPECT_EQ(e->UpDown1->GetPosition(), c.decimals);
            EXPECT_EQ(e->UpDown2->GetPosition(), c.forced);
            // A percent format takes neither thousands nor currency, so both boxes are locked
            // while it is on.
            EXPECT_EQ(e->CBThousands->GetEnabled(), !c.percent);
            EXPECT_EQ(e->CBCurrency->GetEnabled(), !c.percent);
        }
        // A custom text must be found in the list of its combo box, below the first two entries.
        if (c.kind == kCustom) EXPECT_GE(e->CBCustom->Items().IndexOf(c.text), 2);
        EXPECT_EQ(e->BuildFormat(), c.text);
    }
}

// The integer part for each count of forced digits, with and without
// thousands; decimals fixed or optional; percent clears thousands.
TEST_F(FormatEditorTest, NumberFormatFromChoices) {
    struct Case {
        bool thousands;
        int forced, decimals;
        bool fixed, percent, currency;
        const char* format;
    };
    // With thousands the separator stays three digits from the right whatever the number of forced
    // digits: 0 gives "#,###", 1 gives "#,##0", 3 gives "#,000" and 5 gives "00,000". Without
    // thousands only the zeros remain, or a single # when none is forced.
    const Case cases[] = {
        {true, 0, 0, false, false, false, "#,###"},   {false, 0, 0, false, false, false, "#"},
        {true, 1, 2, true, false, false, "#,##0.00"}, {true, 3, 1, false, false, false, "#,000.#"},
        {true, 5, 0, false, false, false, "00,000"},  {false, 5, 0, false, false, false, "00000"},
        {false, 1, 3, true, true, false, "0.000%"},   {true, 1, 0, false, false, true, "$#,##0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        auto e = Shown("0");
        e->CBThousands->SetChecked(c.thousands);
        e->CBCurrency->SetChecked(c.currency);
        // The counts are typed into the edits, not set on the up-down controls, so the path from
        // text to number is covered too.
        e->Edit2->UserType(std::to_string(c.forced));
        e->Edit1->UserType(std::to_string(c.decimals));
        e->CBFixedDecimals->SetChecked(c.fixed);
        // Percent comes last and as a click, because clicking it also acts on the thousands box
        // set above.
        if (c.percent) e->CBPercent->UserClick();
        EXPECT_EQ(e->BuildFormat(), c.format);
    }
    auto e = Shown("#,##0");
    e->CBPercent->UserClick();
    EXPECT_FALSE(e->CBThousands->GetChecked());
    EXPECT_FALSE(e->CBThousands->GetEnabled());
    // Only the thousands part is lost: the one forced digit of "#,##0" stays, which leaves "0%".
    EXPECT_EQ(e->BuildFormat(), "0%");
}

// Choosing a kind: its list alone enabled; empty lists get the system date
// or the first geographic format; custom starts from the number built.
TEST_F(FormatEditorTest, KindsEnableTheirOwnLists) {
    // Dates are allowed here, since the date kind can be clicked only when its controls are
    // visible.
    auto e = Shown("#,##0.00", true);
    e->RBCustom->UserClick();
    EXPECT_FALSE(e->RBInteger->GetChecked());
    EXPECT_TRUE(e->CBCustom->GetEnabled());
    EXPECT_FALSE(e->CBPercent->GetEnabled());
    EXPECT_EQ(e->CBCustom->GetText(), "#,##0.00");
    // The quoted unit holds a character outside ASCII, which must come back unchanged from the
    // control.
    e->CBCustom->UserType("0.00 \"µm\"");
    EXPECT_EQ(e->BuildFormat(), "0.00 \"µm\"");
    e->RBDate->UserClick();
    EXPECT_FALSE(e->CBCustom->GetEnabled());
    EXPECT_TRUE(e->CBDate->GetEnabled());
    EXPECT_EQ(e->BuildFormat(), "dd/mm/yyyy");
    e->RBGeo->UserClick();
    EXPECT_EQ(e->BuildFormat(), GeographicFormats().front());
    e->RBInteger->UserClick();
    EXPECT_FALSE(e->RBGeo->GetChecked());
    EXPECT_FALSE(e->CBGeo->GetEnabled());
    // The number choices outlive the detour through the other three kinds, so returning gives the
    // text the editor was opened with.
    EXPECT_EQ(e->BuildFormat(), "#,##0.00");
    // The geographic list: nine formats, the second twice.
    ASSERT_EQ(GeographicFormats().size(), 9u);
    EXPECT_EQ(GeographicFormats()[1], GeographicFormats()[3]);
}

// Cancel gives the text back; OK the built one.
TEST_F(FormatEditorTest, EditFormatAnswers) {
    // The action is registered before EditFormat is called, because that call runs the dialog and
    // returns only once it is closed.
    test::WhenModal<TFormatEditor>(app, [](TFormatEditor& e) {
        // The format is changed before cancelling; otherwise getting "0.00" back would not show
        // that the change was dropped.
        e.CBThousands->UserClick();
        e.Button2->Click();
    });
    EXPECT_EQ(EditFormat(owner, "0.00", false, English()), "0.00");
    test::WhenModal<TFormatEditor>(app, [](TFormatEditor& e) {
        EXPECT_FALSE(e.RBDate->GetVisible());
        e.CBThousands->UserClick();
        e.Button1->Click();
    });
    // The one forced digit and two fixed decimals of "0.00" stay, and the thousands box adds
    // "#,##" in front.
    EXPECT_EQ(EditFormat(owner, "0.00", false, English()), "#,##0.00");
}

// Gives the bit pattern of the number as 16 hex digits, so the other program gets exactly the same
// value with no decimal rounding between; 1.0 becomes 3ff0000000000000. Copying the bytes avoids
// reading a double through a pointer of another type.
std::string Bits(double v) {
    uint64_t u;
    std::memcpy(&u, &v, sizeof u);
    char buf[20];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(u));
    return buf;
}

// The formats the editor builds, rendered by Free Pascal's FormatFloat,
// equal ours.
TEST_F(FormatEditorTest, BuiltFormatsRenderAsFreePascal) {
    test::TFpcFormatOracle oracle(QMX_FPC, QMX_SOURCE_DIR);
    // The comparison needs an installed Free Pascal compiler, so the test is skipped rather than
    // failed without one.
    if (!oracle.Available()) GTEST_SKIP() << "fpc not available";
    std::vector<std::string> formats;
    for (bool currency : {false, true})
        for (bool thousands : {false, true})
            for (int forced : {0, 1, 2, 4, 5})
                for (int decimals : {0, 1, 3})
                    for (bool fixed : {false, true})
                        for (bool percent : {false, true}) {
                            // Percent excludes both other boxes. Of the 240 combinations this
                            // leaves out 90, so 150 formats with 7 values each make 1050 lines for
                            // the oracle.
                            if (percent && (thousands || currency)) continue;
                            auto e = Shown("0");
                            e->CBThousands->SetChecked(thousands);
                            e->CBCurrency->SetChecked(currency);
                            e->Edit2->UserType(std::to_string(forced));
                            e->Edit1->UserType(std::to_string(decimals));
                            e->CBFixedDecimals->SetChecked(fixed);
                            e->CBPercent->SetChecked(percent);
                            formats.push_back(e->BuildFormat());
                        }
    // No negative value that rounds to zero: there the runtime we follow drops
    // the sign and Free Pascal keeps it (a known difference of the two).
    const double values[] = {0, 1234.5678, -1.375, -98765.4321, 1000000.5, 0.07, 98765432.1};
    std::vector<std::string> lines, ours;
    const TFormatSettings inv = TFormatSettings::Invariant();
    for (const std::string& f : formats)
        for (double v : values) {
            // Each request holds a command, the format and the bits, separated by tabs. Both lists
            // are filled in the same step, so index i means the same case in each.
            lines.push_back("FF\t" + f + "\t" + Bits(v));
            ours.push_back(FormatFloat(f, v, inv));
        }
    const std::vector<std::string> theirs = oracle.Run(lines);
    // The counts must agree before the loop, which indexes the oracle's answers by our line
    // numbers.
    ASSERT_EQ(theirs.size(), lines.size());
    for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(ours[i], theirs[i]) << lines[i];
}

// ---- cursor files ---------------------------------------------------------------------
void Put16(std::string& s, uint16_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>(v >> 8);
}
// Same byte order as Put16, so 22 is written as 16 00 00 00.
void Put32(std::string& s, uint32_t v) {
    for (int k = 0; k < 4; ++k) s += static_cast<char>((v >> (8 * k)) & 0xFF);
}

// A cursor file of one w x h 32-bit image in one colour (0x00RRGGBB).
std::string CurFile(int w, int h, uint32_t rgb, uint16_t type = 2) {
    std::string image;
    // The bitmap header states its own size of 40 bytes: three 32-bit fields, two 16-bit fields
    // and the six zero fields written in the loop below.
    Put32(image, 40);
    Put32(image, static_cast<uint32_t>(w));
    // The height is doubled because the header counts the colour rows and the mask rows together.
    Put32(image, static_cast<uint32_t>(2 * h));
    Put16(image, 1);
    Put16(image, 32);
    for (int k = 0; k < 6; ++k) Put32(image, 0);
    // The top byte is full opacity. Written low byte first, red 0xFF0000 ends up as 00 00 FF FF,
    // which is blue, green, red, alpha.
    for (int i = 0; i < w * h; ++i) Put32(image, 0xFF000000u | rgb);
    // The mask has one bit per pixel, with rows padded to 4 bytes: a width of 3 takes 4 bytes a
    // row, so 3 x 2 needs 8. Its zero bits mask nothing out.
    image.append(static_cast<size_t>(((w + 31) / 32) * 4 * h), '\0');
    std::string f;
    Put16(f, 0);
    // Type 2 marks a cursor file; a test passes another number to get a file that must be refused.
    Put16(f, type);
    Put16(f, 1);
    // Width and height have one byte each in the directory, so this helper suits sizes up to 255.
    f += static_cast<char>(w);
    f += static_cast<char>(h);
    f += '\0';
    f += '\0';
    Put16(f, 1);  // hot spot
    Put16(f, 1);
    Put32(f, static_cast<uint32_t>(image.size()));
    // The image starts after the 6-byte file header and the single 16-byte directory entry, hence
    // 22.
    Put32(f, 22);
    return f + image;
}

// The id has to be four characters long. A body of odd length gets a padding byte that the size
// does not count: 3 bytes are stored with size 3 but fill 12 bytes with id and size.
std::string Chunk(const std::string& id, const std::string& body) {
    std::string c = id;
    Put32(c, static_cast<uint32_t>(body.size()));
    c += body;
    if (body.size() & 1) c += '\0';
    return c;
}

// An animated cursor of the frames, in a RIFF "ACON" container.
std::string AniFile(const std::vector<std::string>& frames) {
    std::string anih;
    // Nine 32-bit values make the 36 bytes that the first of them announces; the number of frames
    // goes in twice.
    for (uint32_t v :
         {36u, static_cast<uint32_t>(frames.size()), static_cast<uint32_t>(frames.size()), 0u, 0u, 0u, 0u, 10u, 1u})
        Put32(anih, v);
    // A LIST chunk begins with its type, so "fram" stands before the first frame and counts
    // towards the list's size.
    std::string fram = "fram";
    for (const std::string& f : frames) fram += Chunk("icon", f);
    const std::string body = "ACON" + Chunk("anih", anih) + Chunk("LIST", fram);
    return Chunk("RIFF", body);
}

TEST(CursorFiles, ReadsCurAndFirstAniFrame) {
    const std::string red = CurFile(3, 2, 0xFF0000);
    auto cur = CursorPicture(red);
    ASSERT_NE(cur, nullptr);
    EXPECT_EQ(cur->GetWidth(), 3);
    EXPECT_EQ(cur->GetHeight(), 2);
    // The last pixel of the last row shows that size and row layout were read correctly. The mask
    // drops the top byte, and since TColor keeps red in its low byte, the comparison also covers
    // the swap of the channels.
    EXPECT_EQ(cur->GetPixel(2, 1) & 0xFFFFFF, clRed);
    // The frames differ in colour and size, so it is clear which of them came back.
    const std::string ani = AniFile({CurFile(2, 2, 0x0000FF), red});
    const std::optional<std::string> first = AniFirstFrame(ani);
    ASSERT_TRUE(first.has_value());
    // A frame is a complete cursor file in itself, so it goes to the same reader as a ".cur".
    auto frame = CursorPicture(*first);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetWidth(), 2);
    EXPECT_EQ(frame->GetPixel(0, 0) & 0xFFFFFF, clBlue);
}

// Damaged containers give nothing, within the bounds of the data.
TEST(CursorFiles, DamagedAniGivesNothing) {
    const std::string good = AniFile({CurFile(2, 2, 0x0000FF)});
    // The missing 10 bytes belong to the last frame, while the sizes in all chunk headers still
    // promise them.
    std::string cutInFrame = good.substr(0, good.size() - 10);
    std::string hugeChunk = good;
    // The "icon" chunk claims 2 GB.
    const size_t icon = hugeChunk.find("icon");
    // The size follows the four characters of the id. Low byte first, the bytes F0 F0 F0 7F read
    // as 0x7FF0F0F0, just under 2 GB.
    for (int k = 0; k < 4; ++k) hugeChunk[icon + 4 + k] = k == 3 ? '\x7F' : '\xF0';
    std::string bigRiff = good;
    // Bytes 4 to 7 hold the container's size, and byte 7 is the highest of them.
    bigRiff[7] = '\x7F';  // the container claims more than the file
    // Has a header chunk but no frame list, so the search for a frame must end without a result.
    std::string noFrames = Chunk("RIFF", "ACON" + Chunk("anih", std::string(36, '\0')));
    // The 12 bytes skipped are "RIFF", the size and "ACON"; the intact chunks follow the filler.
    // What is wrong here is thus only the total size, which exceeds kMaxCursorFileBytes.
    std::string tooLarge =
        Chunk("RIFF", "ACON" + Chunk("JUNK", std::string(kMaxCursorFileBytes, 'x')) + good.substr(12));
    const struct {
        const char* what;
        std::string data;
    } cases[] = {{"truncated", cutInFrame}, {"oversized chunk", hugeChunk}, {"container beyond the file", bigRiff},
                 {"no frames", noFrames},   {"over the bound", tooLarge},   {"empty", ""},
                 {"RIFF only", "RIFF"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(AniFirstFrame(c.data).has_value());
    }
    EXPECT_EQ(CursorPicture("not a cursor"), nullptr);
    // Everything but the type number is well formed, so the type must be checked.
    EXPECT_EQ(CursorPicture(CurFile(2, 2, 0, 3)), nullptr);
}

struct CursorEditorTest : ::testing::Test {
    static void SetUpTestSuite() { test::EnsureGuiSession(); }
    // The body runs while the application member still exists. It covers eight numbers from the
    // first file cursor on, and the tests here use 2021 to 2024; a test that loads more has to
    // widen the range.
    ~CursorEditorTest() override {
        for (TCursor c = kFirstFileCursor; c < kFirstFileCursor + 8; ++c) app.Screen().SetCursorFile(c, {});
    }

    // Gives the editor the screen, the scripted dialogs and the temporary folder, so loading a
    // file opens no real dialog. The cursor is set before Show, as a caller would do.
    std::unique_ptr<TMouseCursorEdit> Shown(TComponent* component, TCursor cursor = crDefault) {
        auto e = std::make_unique<TMouseCursorEdit>(nullptr);
        e->Screen = &app.Screen();
        e->Dialogs = &dialogs;
        e->CursorFolder = folder.Path();
        e->Component = component;
        e->SetCursor(cursor);
        e->Show();
        return e;
    }
    // The name is appended directly, so the folder's path has to end with a separator. The stream
    // is a temporary that closes at the end of its statement, so the file is complete before the
    // path is returned.
    std::string Write(const std::string& name, const std::string& data) {
        const std::string path = folder.Path() + name;
        std::ofstream(path, std::ios::binary) << data;
        return path;
    }
    TApplication app;
    TScriptedDialogs dialogs;
    TTempFolder folder;
    // Without an owner no application can be found through this component, so tests that use it
    // depend on the Screen set in Shown.
    TComponent series{nullptr};
};

TEST_F(CursorEditorTest, NamesAndTheHandCursor) {
    TCursor c = 0;
    EXPECT_TRUE(CursorIdentToValue("crPlotHand", c));
    EXPECT_EQ(c, 2020);
    EXPECT_TRUE(CursorIdentToValue("crHourGlass", c));
    EXPECT_EQ(c, crHourGlass);
    EXPECT_FALSE(CursorIdentToValue("crNothing", c));
    EXPECT_EQ(CursorToName(2020), "crPlotHand");
    EXPECT_EQ(CursorToName(crCross), "crCross");
    EXPECT_EQ(StripCrPrefix("crArrow"), "Arrow");
    EXPECT_EQ(StripCrPrefix("Arrow"), "Arrow");
    // An unknown name gives back the second argument, so the caller decides the fallback.
    EXPECT_EQ(CursorFromName("Nothing", 7), 7);

    auto e = Shown(nullptr, crCross);
    TStrings& items = e->CBCursor->Items();
    EXPECT_GE(items.IndexOf("PlotHand"), 0);
    EXPECT_GE(items.IndexOf("HandPoint"), 0);
    // The list shows names without the "cr" prefix, so lookups in it must use the stripped form.
    EXPECT_EQ(items.IndexOf("crArrow"), -1);
    // Neighbours are compared without regard to case, the order in which the list must be sorted.
    for (int i = 1; i < items.Count(); ++i) EXPECT_LE(CompareText(items[i - 1], items[i]), 0);
    EXPECT_EQ(items[e->CBCursor->GetItemIndex()], "Cross");
    int changed = 0;
    e->OnCursorChanged = [&](TMouseCursorEdit&) { ++changed; };
    e->CBCursor->UserSelect(items.IndexOf("PlotHand"));
    EXPECT_EQ(e->GetCursor(), 2020);
    // One selection must notify once, which also shows that updating the preview does not raise
    // the event again.
    EXPECT_EQ(changed, 1);
    EXPECT_FALSE(e->ImageCursor->Picture().GetGraphic() == nullptr);
}

// The preview as the control draws it, transparency included: every
// cursor of the list shows a dark arrow over the box's own colour, a cursor
// the list does not hold nothing. Both with the application's screen and
// as the chart editor makes it: owned by a dialog of no application, given
// no screen.
TEST_F(CursorEditorTest, PreviewShowsAnArrowForEveryListedCursor) {
    const struct {
        const char* name;
        TCursor cursor;
        bool arrow;
    } cases[] = {{"Default", crDefault, true}, {"Arrow", crArrow, true},   {"Cross", crCross, true},
                 {"Help", crHelp, true},       {"SizeNS", crSizeNS, true}, {"PlotHand", crPlotHand, true},
                 {"unlisted", 1234, false}};
    for (const bool withScreen : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (withScreen ? ", with the screen" : ", without a screen"));
            std::unique_ptr<TMouseCursorEdit> e;
            if (withScreen) {
                e = Shown(nullptr, c.cursor);
            } else {
                e = std::make_unique<TMouseCursorEdit>(nullptr);
                // Screen is left unset on this path, so the preview has to work without one.
                e->SetCursor(c.cursor);
                e->Show();
            }
            TImage& preview = *e->ImageCursor;
            // The system colour is resolved to plain RGB first, as pixels read from the canvas
            // could never equal the symbolic value.
            const TColor back = ColorToRGB(clBtnFace);
            TImageCanvas canvas(preview.GetWidth(), preview.GetHeight());
            canvas.Brush().SetColor(back);
            // The canvas is filled before painting, so transparent parts of the picture leave this
            // colour and are skipped in the count.
            canvas.FillRect(Rect(0, 0, preview.GetWidth(), preview.GetHeight()));
            preview.PaintTo(canvas);
            int dark = 0, other = 0;
            for (int y = 0; y < preview.GetHeight(); ++y)
                for (int x = 0; x < preview.GetWidth(); ++x) {
                    const TColor p = canvas.GetPixel(x, y) & 0xFFFFFF;
                    if (p == back) continue;
                    const int sum = (p & 0xFF) + ((p >> 8) & 0xFF) + ((p >> 16) & 0xFF);
                    // Dark means that the three channels add up to less than 192, an average below
                    // 64: black with 0 counts, a medium grey with 384 does not.
                    ++(sum < 3 * 64 ? dark : other);
                }
            if (c.arrow) {
                // The outline of an arrow some 20 pixels long: dozens of pixels.
                EXPECT_GE(dark, 30);
            } else {
                // Both counters must be zero: for a number outside the list no pixel may be drawn
                // at all, light or dark.
                EXPECT_EQ(dark + other, 0);
            }
        }
    }
    // On screen the window paints the picture without its transparent
    // colour: still the arrow, and no white square around it (an arrow
    // that size holds about a hundred pixels).
    auto e = std::make_unique<TMouseCursorEdit>(nullptr);
    e->SetCursor(crDefault);
    e->Show();
    // The window has to handle its paint events before pixels can be grabbed from it.
    test_input::ProcessEvents();
    int dark = 0, white = 0;
    for (int y = 0; y < e->ImageCursor->GetHeight(); ++y)
        for (int x = 0; x < e->ImageCursor->GetWidth(); ++x) {
            const TColor p = test_input::GrabPixel(*e->ImageCursor, x, y) & 0xFFFFFF;
            const int sum = (p & 0xFF) + ((p >> 8) & 0xFF) + ((p >> 16) & 0xFF);
            dark += sum < 3 * 64;
            white += p == 0xFFFFFF;
        }
    EXPECT_GE(dark, 30);
    EXPECT_LT(white, 300);
}

TEST_F(CursorEditorTest, LoadButtonOnlyWithAComponent) {
    // A loaded cursor belongs to an edited component, so without one the button is hidden.
    EXPECT_FALSE(Shown(nullptr)->BLoad->GetVisible());
    EXPECT_TRUE(Shown(&series)->BLoad->GetVisible());
}

// A ".cur" takes the first free number (2021 and 2022 taken: 2023) and
// shows its own picture.
TEST_F(CursorEditorTest, CurFileTakesTheFirstFreeNumber) {
    // The data is no picture, but it is enough to occupy the number, which is all the search for a
    // free one looks at.
    app.Screen().SetCursorFile(2021, "taken");
    app.Screen().SetCursorFile(2022, "taken");
    EXPECT_EQ(FindFreeCursorIndex(app.Screen()), 2023);
    auto e = Shown(&series, crCross);
    // The answer must be queued before the click, which opens the dialog and reads it straight
    // away.
    dialogs.AnswerOpen(Write("red.cur", CurFile(16, 16, 0xFF0000)));
    e->BLoad->Click();
    EXPECT_EQ(e->GetCursor(), 2023);
    EXPECT_TRUE(app.Screen().HasCursor(2023));
    // A cursor from a file has no name in the list, so nothing is selected.
    EXPECT_EQ(e->CBCursor->GetItemIndex(), -1);
    const TGraphic* g = e->ImageCursor->Picture().GetGraphic();
    ASSERT_NE(g, nullptr);
    TBitmap shown;
    // Assigning to a bitmap makes the pixels readable whatever kind of graphic the preview holds;
    // (8, 8) lies in the middle of the 16 x 16 picture.
    shown.Assign(*g);
    EXPECT_EQ(shown.GetPixel(8, 8) & 0xFFFFFF, clRed);
    // An animated one: its first frame.
    dialogs.AnswerOpen(Write("blue.ani", AniFile({CurFile(16, 16, 0x0000FF), CurFile(16, 16, 0xFF0000)})));
    e->BLoad->Click();
    // The first load registered 2023, so the search now moves on to 2024.
    EXPECT_EQ(e->GetCursor(), 2024);
    shown.Assign(*e->ImageCursor->Picture().GetGraphic());
    EXPECT_EQ(shown.GetPixel(8, 8) & 0xFFFFFF, clBlue);
}

// In the program the editor is made without an owner and given no screen:
// a loaded file reaches the screen of the application that owns the edited
// chart or series.
TEST_F(CursorEditorTest, LoadReachesTheScreenThroughTheEditedComponent) {
    TComponent owned{&app};
    auto e = Shown(&owned, crCross);
    // Shown has set the screen, so it is taken away again; the only way left to the application is
    // the owner of the component.
    e->Screen = nullptr;
    dialogs.AnswerOpen(Write("red.cur", CurFile(16, 16, 0xFF0000)));
    e->BLoad->Click();
    EXPECT_EQ(e->GetCursor(), kFirstFileCursor);
    EXPECT_TRUE(app.Screen().HasCursor(kFirstFileCursor));
}

// A file that does not read registers nothing: the number answers with the
// arrow, and the preview shows the arrow.
TEST_F(CursorEditorTest, UnreadableFilesGiveTheArrow) {
    // The frame ends with a 64-byte mask, 4 bytes for each of 16 rows. Cutting 40 bytes below
    // therefore leaves all its colour pixels in place and damages only the mask.
    const std::string good = AniFile({CurFile(16, 16, 0x0000FF)});
    std::string huge = good;
    const size_t icon = huge.find("icon");
    for (int k = 0; k < 4; ++k) huge[icon + 4 + k] = k == 3 ? '\x7F' : '\xF0';
    const struct {
        const char* name;
        std::string data;
    } cases[] = {{"truncated.ani", good.substr(0, good.size() - 40)},
                 {"oversized.ani", huge},
                 {"text.cur", "this is no cursor"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto e = Shown(&series, crCross);
        // Two answers are needed in this order: the path for the open dialog, then OK for the
        // error message that follows the failed read.
        dialogs.AnswerOpen(Write(c.name, c.data)).AnswerMessage(mrOk);
        e->BLoad->Click();
        // The editor still takes the free number although nothing is registered under it. For that
        // reason each case finds 2021 free again.
        EXPECT_EQ(e->GetCursor(), 2021);
        EXPECT_FALSE(app.Screen().HasCursor(2021));
        // The operator is told.
        ASSERT_FALSE(dialogs.Requests().empty());
        // The dialogs are shared by all cases and keep the earlier requests, so the last one is
        // the message of this case.
        EXPECT_EQ(dialogs.Requests().back().Kind, TDialogKind::MessageBox);
        EXPECT_EQ(dialogs.Requests().back().Icon, TMsgIcon::Error);
        // The message has to name the file, so the user knows which one could not be read.
        EXPECT_NE(dialogs.Requests().back().Text.find(c.name), std::string::npos);
        EXPECT_TRUE(dialogs.Failures().empty());
        const TGraphic* g = e->ImageCursor->Picture().GetGraphic();
        ASSERT_NE(g, nullptr);
        TBitmap shown;
        shown.Assign(*g);
        // The arrow's outline at its tip.
        EXPECT_EQ(shown.GetPixel(1, 1) & 0xFFFFFF, clBlack);
    }
}

}  // namespace
}  // namespace qmx
