/*
 * Checks the chart panel's colour button, plot button, flat combo box and filtered picture control
 * without a user or a real screen. Scripted dialogs stand in for the colour dialog and hand out
 * prepared answers in order, while recording canvases keep the paint calls as text. Streaming
 * tests write a control to memory, look at its text form and read it into a second control. The
 * picture tests follow one path: a picture goes in, the enabled filters run on it, and the
 * resulting bitmap is kept until the picture or a filter changes.
 */
#include <gtest/gtest.h>

#include <string>

#include "charts/canvas/panel.h"
#include "platform/graphics/bitmap.h"
#include "platform/components/component_stream.h"
#include "platform/rtl/dialogs.h"
#include "test_util/gui_test_env.h"
#include "platform/graphics/recording_canvas.h"

namespace qmx {
namespace {

// The GUI session is set up once for the suite, before the first control is made.
struct ControlsTest : ::testing::Test {
    static void SetUpTestSuite() { test::EnsureGuiSession(); }
};

TEST_F(ControlsTest, ColorButtonEditsTheLinkedPropertyThroughTheDialog) {
    TButtonColor b(nullptr);
    TScriptedDialogs dialogs;
    b.SetDialogs(&dialogs);
    int clicks = 0;
    b.OnClick = [&](TObject&) { ++clicks; };
    TPlotShadow shadow;
    // From here on the button shows and edits the shadow's property, found by name, so the shadow
    // must outlive its use through the button.
    b.LinkProperty(&shadow, "Color");
    EXPECT_EQ(b.GetColor(), 0xC0C0C0);

    // One answer is used up per click: a colour, a cancel, and the same colour again.
    dialogs.AnswerColor(0x0000FF).AnswerColor(std::nullopt).AnswerColor(0x0000FF);
    b.UserClick();  // chosen
    EXPECT_EQ(shadow.GetColor(), 0x0000FF);
    EXPECT_EQ(clicks, 1);
    b.UserClick();  // cancelled
    b.UserClick();  // the same colour again
    EXPECT_EQ(shadow.GetColor(), 0x0000FF);
    // The click handler runs only when the colour really changed, so the cancelled and the
    // repeated choice add nothing.
    EXPECT_EQ(clicks, 1);
    ASSERT_EQ(dialogs.Requests().size(), 3u);
    EXPECT_EQ(dialogs.Requests()[0].Kind, TDialogKind::Color);
    EXPECT_TRUE(dialogs.Failures().empty());

    // System colours of the property are shown resolved.
    shadow.SetColor(clBtnFace);
    // The new colour was set on the shadow alone. The button reads the property when asked and
    // holds no stale copy.
    EXPECT_EQ(b.GetColor(), ColorToRGB(clBtnFace));
}

// The colour callback comes first and the button's own colour is the fallback. A link counts only
// with a property name.
TEST_F(ControlsTest, ColorButtonSourcesInOrder) {
    TButtonColor b(nullptr);
    TScriptedDialogs dialogs;
    b.SetDialogs(&dialogs);
    EXPECT_EQ(b.GetColor(), kColorBlack);
    b.SetColor(0x00FF00);  // own colour without a link
    EXPECT_EQ(b.GetColor(), 0x00FF00);
    dialogs.AnswerColor(0x112233);
    b.UserClick();
    EXPECT_EQ(b.GetColor(), 0x112233);
    // A link without a property name keeps the own colour.
    TPlotShadow shadow;
    b.LinkProperty(&shadow, "");
    EXPECT_EQ(b.LinkedProperty(), nullptr);
    EXPECT_EQ(b.GetColor(), 0x112233);
    b.GetColorCallback = [] { return TColor{0x445566}; };
    EXPECT_EQ(b.GetColor(), 0x445566);
    // No dialog service: a click changes nothing.
    b.SetDialogs(nullptr);
    b.GetColorCallback = nullptr;
    b.UserClick();
    // Removing the callback brings the own colour back, which shows that the callback did not
    // overwrite it.
    EXPECT_EQ(b.GetColor(), 0x112233);
}

TEST_F(ControlsTest, ColorButtonSymbol) {
    TButtonColor b(nullptr);
    EXPECT_EQ(b.GetWidth(), 75);
    EXPECT_EQ(b.GetHeight(), 25);
    // The symbol is 13 wide and 12 high, and its right edge stays 6 from the button's edge: 75 - 6
    // = 69.
    EXPECT_EQ(b.GetSymbolRect(), (TRect{56, 7, 69, 19}));
    b.SetSymbolWidth(30);
    // The right edge is fixed and the symbol grows to the left. A width of 30 is cut to 24: 69 -
    // 24 = 45.
    EXPECT_EQ(b.GetSymbolRect(), (TRect{45, 7, 69, 19}));
    // Zero returns to the automatic width, as the rectangle painted below shows.
    b.SetSymbolWidth(0);

    b.SetColor(0x3366FF);
    TRecordingCanvas rec(75, 25);
    b.PaintContentTo(rec);
    auto rects = rec.Recorder().Calls("Rectangle");
    ASSERT_EQ(rects.size(), 1u) << rec.Text();
    EXPECT_EQ(rects[0], "Rectangle (56,7,69,19)");
    EXPECT_NE(rec.Text().find("$3366FF"), std::string::npos) << rec.Text();

    struct Case {
        bool symbolVisible;
        TColor color;
        size_t rectangles;
    };
    // A hidden symbol and a missing colour both lead to no rectangle at all, not to an empty one.
    for (const Case& c : {Case{false, 0x3366FF, 0}, Case{true, clNone, 0}}) {
        b.SetSymbolVisible(c.symbolVisible);
        b.SetColor(c.color);
        TRecordingCanvas r(75, 25);
        b.PaintContentTo(r);
        EXPECT_EQ(r.Recorder().Calls("Rectangle").size(), c.rectangles) << r.Text();
    }

    // Disabled: the symbol without its frame.
    b.SetSymbolVisible(true);
    b.SetColor(0x3366FF);
    b.SetEnabled(false);
    TRecordingCanvas r(75, 25);
    b.PaintContentTo(r);
    const auto pens = r.Recorder().Calls("SelectPen");
    ASSERT_FALSE(pens.empty()) << r.Text();
    // Style 5 is the null pen, so the fill is drawn but no outline.
    EXPECT_NE(pens.back().find("style=$5"), std::string::npos) << pens.back();
}

TEST_F(ControlsTest, PlotButtonStreamsItsSizesAgainstItsDefaults) {
    TPlotButton b(nullptr);
    b.SetName("B");
    TMemoryStream s;
    WriteComponentToStream(b, s);
    const std::string text = ObjectBinaryToText(s.DataString());
    // Width and height are compared with the button's own defaults of 75 and 25, so an untouched
    // button writes neither.
    EXPECT_EQ(text.find("  Width"), std::string::npos) << text;
    EXPECT_EQ(text.find("  Height"), std::string::npos) << text;
    EXPECT_EQ(text.find("Symbol"), std::string::npos) << text;
    b.SetSymbolWidth(12);
    b.SetSymbolVisible(false);
    b.SetWidth(90);
    TMemoryStream s2;
    WriteComponentToStream(b, s2);
    TClassRegistry reg;
    reg.Register<TPlotButton>();
    TPlotButton c(nullptr);
    s2.SetPosition(0);
    // Reads into an existing button. What the stream leaves out, such as the height, keeps the
    // value that button already has.
    ReadComponentFromStream(s2, reg, &c);
    EXPECT_EQ(c.GetSymbolWidth(), 12);
    EXPECT_FALSE(c.GetSymbolVisible());
    EXPECT_EQ(c.GetWidth(), 90);
    EXPECT_EQ(c.GetHeight(), 25);
}

TEST_F(ControlsTest, FlatComboSelectionAndDefaults) {
    TComboFlat c(nullptr);
    EXPECT_EQ(c.GetHeight(), 21);
    EXPECT_EQ(c.ItemHeight, 13);
    EXPECT_EQ(c.GetStyle(), csDropDownList);
    EXPECT_EQ(c.GetSelectedText(), "");
    EXPECT_EQ(c.GetSelectedObject(), nullptr);
    TPlotShadow tag;
    c.Items().Add("one");
    c.Items().AddObject("two", &tag);
    c.SetItemIndex(1);
    EXPECT_EQ(c.GetSelectedText(), "two");
    EXPECT_EQ(c.GetSelectedObject(), &tag);

    const TPropInfo* dw = GetPropInfo(c, "DropDownWidth");
    ASSERT_NE(dw, nullptr);
    EXPECT_EQ(c.GetDropDownWidth(), c.GetWidth());
    // Until it is set, the drop-down width follows the control's width and is not stored. Storing
    // it would freeze a value that should move with the control.
    EXPECT_FALSE(dw->IsStored(c));
    c.SetDropDownWidth(c.GetWidth() + 40);
    EXPECT_TRUE(dw->IsStored(c));

    TChartCanvasLibrary lib;
    lib.DefaultFontName = "Gothic";
    lib.DefaultFontSize = 9;
    // The library's font is taken for 17 as the last argument but not for 9, as the second combo
    // shows.
    TComboFlat jp(nullptr, &lib, 17);
    EXPECT_EQ(jp.Font().GetName(), "Gothic");
    EXPECT_EQ(jp.Font().GetSize(), 9);
    TComboFlat other(nullptr, &lib, 9);
    EXPECT_NE(other.Font().GetName(), "Gothic");
}

// ---- the filtered picture control --------------------------------------------------------
std::unique_ptr<TBitmap> Checker3x3() {
    auto b = std::make_unique<TBitmap>(3, 3, pf24bit);
    // Corners and centre have an even x + y and are black. The four cells between them are gray
    // with value 90.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) b->SetPixel(x, y, (x + y) % 2 ? RGB(90, 90, 90) : RGB(0, 0, 0));
    return b;
}

TEST_F(ControlsTest, ImageFilteredCachesUntilPictureOrFilterChanges) {
    TImageFiltered img(nullptr);
    EXPECT_EQ(img.FilteredBitmap(), nullptr);
    img.SetAutoSize(true);
    // The temporary bitmap is gone after this statement, so the later checks rely on the picture
    // holding its own copy.
    img.Picture().SetGraphic(Checker3x3().get());
    // The image's own handler still runs (AutoSize took the picture's size).
    EXPECT_EQ(img.GetWidth(), 3);
    auto* blur = img.GetFilters()->Add<TBlurFilter>();
    TBitmap* f = img.FilteredBitmap();
    ASSERT_NE(f, nullptr);
    // Only the centre changes, to the mean of the nine: 4 * 90 / 9 = 40.
    EXPECT_EQ(f->GetPixel(1, 1), RGB(40, 40, 40));
    EXPECT_EQ(f->GetPixel(0, 1), RGB(90, 90, 90));
    // The same pointer shows that the second request did not filter again.
    EXPECT_EQ(img.FilteredBitmap(), f);  // kept

    // The amount is the weight of the centre, and the eight neighbours weigh 1 each, so the
    // divisor is 8 + 5 = 13.
    blur->SetAmount(5);  // (4 * 90 + 0 * 5) / 13 = 27.7 -> 28
    // Asked for again after each change, because a pointer from before may belong to a bitmap that
    // has been replaced.
    f = img.FilteredBitmap();
    EXPECT_EQ(f->GetPixel(1, 1), RGB(28, 28, 28));

    blur->SetEnabled(false);
    f = img.FilteredBitmap();
    // A disabled filter stays in the list but is passed over, so the centre is black again.
    EXPECT_EQ(f->GetPixel(1, 1), RGB(0, 0, 0));

    auto other = std::make_unique<TBitmap>(4, 2, pf24bit);
    img.Picture().SetGraphic(other.get());
    f = img.FilteredBitmap();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->GetWidth(), 4);
    EXPECT_EQ(img.GetWidth(), 4);
}

TEST_F(ControlsTest, ImageFilteredPaintsTheFilteredBitmapStretched) {
    TImageFiltered img(nullptr);
    img.SetBounds(0, 0, 30, 20);
    img.SetStretch(true);
    img.Picture().SetGraphic(Checker3x3().get());
    img.GetFilters()->Add<TInvertFilter>();
    TRecordingCanvas rec(30, 20);
    img.PaintTo(rec);
    const std::string log = rec.Text();
    // The 3 by 3 picture must be drawn over the whole control, 30 by 20.
    EXPECT_NE(log.find("(0,0,30,20)"), std::string::npos) << log;
    EXPECT_EQ(log.find("Rectangle"), std::string::npos) << log;
}

TEST_F(ControlsTest, ImageFilteredStreamsItsFiltersAsFilterItems) {
    TImageFiltered a(nullptr);
    a.SetName("Img");
    a.Picture().SetGraphic(Checker3x3().get());
    auto* blur = a.GetFilters()->Add<TBlurFilter>();
    blur->SetAmount(3);
    blur->SetEnabled(false);
    a.GetFilters()->Add<TInvertFilter>();
    TMemoryStream s;
    WriteComponentToStream(a, s);
    const std::string text = ObjectBinaryToText(s.DataString());
    EXPECT_NE(text.find("FilterItems"), std::string::npos) << text;
    // The item list goes under its own name. "FilterItems" does not contain "Filters", so this
    // search really tests for a second entry.
    EXPECT_EQ(text.find("Filters"), std::string::npos) << text;

    TClassRegistry reg;
    reg.Register<TImageFiltered>();
    TImageFiltered b(nullptr);
    s.SetPosition(0);
    ReadComponentFromStream(s, reg, &b);
    // Order and type must both survive, since filters run one after the other and each item has
    // its own settings.
    ASSERT_EQ(b.GetFilters()->Count(), 2);
    auto* rb = dynamic_cast<TBlurFilter*>(b.GetFilters()->GetItem(0));
    ASSERT_NE(rb, nullptr);
    EXPECT_EQ(rb->GetAmount(), 3);
    EXPECT_FALSE(rb->GetEnabled());
    EXPECT_NE(dynamic_cast<TInvertFilter*>(b.GetFilters()->GetItem(1)), nullptr);
    // Read filters apply: inverted black corners become white.
    TBitmap* f = b.FilteredBitmap();
    ASSERT_NE(f, nullptr);
    // The blur was stored as disabled, so only the inversion acts on the corner: 255 - 0 = 255.
    EXPECT_EQ(f->GetPixel(0, 0), RGB(255, 255, 255));

    // Without filters nothing is written.
    TImageFiltered empty(nullptr);
    empty.SetName("E");
    TMemoryStream s2;
    WriteComponentToStream(empty, s2);
    EXPECT_EQ(ObjectBinaryToText(s2.DataString()).find("FilterItems"), std::string::npos);
}

}  // namespace
}  // namespace qmx
