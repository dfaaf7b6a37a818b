/*
 * Drives the chart brush dialog and the background image editor with simulated clicks, selections
 * and typing, then compares the edited brush or picture with the state of the controls. The
 * fixture supplies scripted dialog answers, a pattern library read from the source tree and a
 * temporary folder for pictures. A scripted answer has to be queued before the click that consumes
 * it. The brush dialog works on the caller's brush in place through a plain pointer, so changes
 * show on the brush at once, and Cancel has to put the earlier state back.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "charts/canvas/utilities.h"
#include "charts/editor/brush_dialog_p.h"
#include "charts/editor/gradient_editor_p.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/picture.h"
#include "platform/rtl/dialogs.h"
#include "platform/rtl/files.h"
#include "platform/controls/qt_dispatcher.h"
#include "test_util/gui_test_env.h"
#include "test_util/when_modal.h"

namespace qmx {
namespace {

// The factory makes the brush's gradient a TPlotGradient, the type that the cancel test casts to
// when it reads visibility and balance.
std::unique_ptr<TChartBrush> NewBrush() {
    auto b = std::make_unique<TChartBrush>();
    b->SetGradientFactory([](TChangeHandler h) { return std::make_unique<TPlotGradient>(std::move(h)); });
    return b;
}

// The pixels of a bitmap as ARGB rows.
std::vector<uint32_t> Pixels(const TGraphic& g) {
    std::vector<uint32_t> argb;
    // The size is dropped after the call, so equal pixel vectors do not prove equal shapes; a
    // caller compares width and height separately.
    int w = 0, h = 0;
    g.ToArgb32(argb, w, h);
    return argb;
}

struct BrushDialogTest : ::testing::Test {
    // Runs once before the first fixture is built, because each fixture constructs a TApplication.
    static void SetUpTestSuite() { test::EnsureGuiSession(); }
    BrushDialogTest() { bitmaps.AddFolder(std::string(QMX_SOURCE_DIR) + "/data/ChartPictures"); }
    // Everything the dialog needs is set before Show, so that its controls reflect the brush as
    // soon as this returns. The dialog keeps pointers to the brush and to fixture members; tests
    // declare the brush first so that it is destroyed after the dialog.
    std::unique_ptr<TBrushDialog> ShownOn(TChartBrush& brush) {
        auto d = CreateEditorDialog<TBrushDialog>(nullptr);
        d->TheBrush = &brush;
        d->Dialogs = &dialogs;
        d->Bitmaps = &bitmaps;
        d->Show();
        return d;
    }
    // A picture file of the given size written by our own writers.
    std::string PictureFile(const std::string& name, int w, int h) {
        TPicture p;
        TBitmap b(w, h, pf24bit);
        b.Canvas().Brush().SetColor(0x3366CC);
        b.Canvas().FillRect(TRect{0, 0, w, h});
        p.SetGraphic(&b);
        // The name is appended directly to temp.Path(), without a separator added here. The
        // extension travels with it, so a.png, b.jpg and c.bmp stay distinct files.
        const std::string path = temp.Path() + name;
        p.SaveToFile(path);
        return path;
    }
    // Declared first, so it is built before the other members and destroyed after them.
    TApplication app;
    TScriptedDialogs dialogs;
    TClassBitmapLibrary bitmaps;
    TTempFolder temp;
};

TEST_F(BrushDialogTest, StyleNoneDisablesTheColours) {
    struct Case {
        const char* entry;
        TBrushStyle style;
        bool colours;
    };
    // None comes first and is followed by two visible styles, so the run also proves that the
    // colour buttons are enabled again after being disabled.
    const Case cases[] = {{"None", bsClear, false}, {"Cross", bsCross, true}, {"Solid", bsSolid, true}};
    auto brush = NewBrush();
    brush->SetStyle(bsClear);
    auto d = ShownOn(*brush);
    // A bsClear brush opens on entry 1; entry 0 is the one that gives bsSolid.
    EXPECT_EQ(d->LStyle->GetItemIndex(), 1);
    EXPECT_FALSE(d->BColor->GetEnabled());
    EXPECT_FALSE(d->BBackColor->GetEnabled());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        d->LStyle->UserSelect(d->LStyle->Items().IndexOf(c.entry));
        EXPECT_EQ(brush->GetStyle(), c.style);
        EXPECT_EQ(d->BColor->GetEnabled(), c.colours);
        EXPECT_EQ(d->BBackColor->GetEnabled(), c.colours);
    }
}

TEST_F(BrushDialogTest, PatternEntriesTakeTheirPictures) {
    struct Case {
        const char* entry;
        const char* file;
        int size;
        // True for the pattern fills, which must arrive as 1-bit bitmaps with white as a fixed
        // transparent colour. For the textures nothing is checked about format or transparency.
        bool whiteTransparent;
    };
    const Case cases[] = {
        {"Fill 80%", "PlotBrush1", 16, true},           {"Fill 40%", "PlotBrush3", 16, true},
        {"Diag. Cross small", "PlotBrush12", 16, true}, {"Metal", "PlotTextureMetal", 16, false},
        {"Snow", "PlotTextureSnow", 32, false},
    };
    auto brush = NewBrush();
    auto d = ShownOn(*brush);
    // Stops the test at once when the list gains or loses an entry, before single entries are
    // looked up.
    ASSERT_EQ(d->LStyle->Items().Count(), 27);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        d->LStyle->UserSelect(d->LStyle->Items().IndexOf(c.entry));
        ASSERT_TRUE(brush->HasImageGraphic());
        const auto* image = dynamic_cast<const TBitmap*>(brush->ImageIfAny()->GetGraphic());
        ASSERT_NE(image, nullptr);
        TBitmap expected;
        // The expected picture comes from the same folder the library serves, so the comparison
        // checks which file an entry maps to. For "Snow" that is PlotTextureSnow.bmp at 32 by 32,
        // or 1024 pixels.
        expected.LoadFromFile(std::string(QMX_SOURCE_DIR) + "/data/ChartPictures/" + c.file + ".bmp");
        EXPECT_EQ(image->GetWidth(), c.size);
        EXPECT_EQ(image->GetHeight(), c.size);
        EXPECT_EQ(Pixels(*image), Pixels(expected));
        if (c.whiteTransparent) {
            EXPECT_EQ(image->GetPixelFormat(), pf1bit);
            EXPECT_EQ(image->TransparentMode, tmFixed);
            EXPECT_EQ(image->GetTransparentColor(), clWhite);
        }
        // One button has two roles: it clears while the brush has an image and browses otherwise,
        // and the caption tells which.
        EXPECT_EQ(d->Button1->GetCaption(), "Clea&r");
    }
    // A hatch style afterwards removes the image.
    d->LStyle->UserSelect(0);
    EXPECT_FALSE(brush->HasImageGraphic());
    EXPECT_EQ(brush->GetStyle(), bsSolid);
    EXPECT_EQ(d->Button1->GetCaption(), "B&rowse...");
}

TEST_F(BrushDialogTest, ABrushWithAnImageOpensWithoutStyleAndClears) {
    auto brush = NewBrush();
    TBitmap b(8, 8, pf24bit);
    // The image is set before the dialog exists, so this covers the opening state rather than the
    // reaction to a selection.
    brush->GetImage().SetGraphic(&b);
    auto d = ShownOn(*brush);
    // An image takes the place of a style, hence no entry is selected; clearing it brings the list
    // back to entry 0.
    EXPECT_EQ(d->LStyle->GetItemIndex(), -1);
    EXPECT_EQ(d->Button1->GetCaption(), "Clea&r");
    d->Button1->UserClick();
    EXPECT_FALSE(brush->HasImageGraphic());
    EXPECT_EQ(d->Button1->GetCaption(), "B&rowse...");
    EXPECT_EQ(d->LStyle->GetItemIndex(), 0);
}

TEST_F(BrushDialogTest, PictureFilesBecomeBitmapsOfTheirSize) {
    struct Case {
        const char* name;
        int w, h;
    };
    // Width and height differ in each case, so a swap of the two would be noticed.
    for (const Case c : {Case{"a.png", 5, 7}, Case{"b.jpg", 37, 21}, Case{"c.bmp", 3, 9}}) {
        SCOPED_TRACE(c.name);
        // A fresh brush per file is needed: with an image already present the same button would
        // clear instead of asking for a file.
        auto brush = NewBrush();
        auto d = ShownOn(*brush);
        dialogs.AnswerOpen(PictureFile(c.name, c.w, c.h));
        d->Button1->UserClick();
        ASSERT_TRUE(brush->HasImageGraphic());
        const auto* image = dynamic_cast<const TBitmap*>(brush->ImageIfAny()->GetGraphic());
        ASSERT_NE(image, nullptr) << brush->ImageIfAny()->GetGraphic()->ClassName();
        EXPECT_EQ(image->GetWidth(), c.w);
        EXPECT_EQ(image->GetHeight(), c.h);
        EXPECT_EQ(d->Button1->GetCaption(), "Clea&r");
    }
    // A cancelled choice changes nothing.
    auto brush = NewBrush();
    auto d = ShownOn(*brush);
    // An empty optional stands for the user cancelling the file dialog.
    dialogs.AnswerOpen(std::nullopt);
    d->Button1->UserClick();
    EXPECT_FALSE(brush->HasImageGraphic());
    EXPECT_TRUE(dialogs.Failures().empty());
}

TEST_F(BrushDialogTest, ADamagedPictureFileIsReportedAndChangesNothing) {
    const std::string path = temp.Path() + "broken.png";
    // The eight signature bytes are those of a real PNG and only the rest is garbage, so a check
    // of the extension or signature alone would accept the file. The temporary stream closes at
    // the end of the statement, before the dialog reads the file.
    std::ofstream(path, std::ios::binary) << "\x89PNG\r\n\x1a\n not really";
    auto brush = NewBrush();
    auto d = ShownOn(*brush);
    // Two answers are queued in the order they are used: the file choice, then the OK on the error
    // message.
    dialogs.AnswerOpen(path).AnswerMessage(mrOk);
    EXPECT_NO_THROW(d->Button1->UserClick());
    EXPECT_FALSE(brush->HasImageGraphic());
    EXPECT_EQ(d->Button1->GetCaption(), "B&rowse...");
    // Request 0 is the file dialog and request 1 the error, which must name the file.
    ASSERT_EQ(dialogs.Requests().size(), 2u);
    EXPECT_EQ(dialogs.Requests()[1].Icon, TMsgIcon::Error);
    EXPECT_NE(dialogs.Requests()[1].Text.find("broken.png"), std::string::npos);
}

TEST_F(BrushDialogTest, TransparentBackAndSwap) {
    auto brush = NewBrush();
    brush->SetColor(0x0000FF);
    brush->SetBackColor(0x00FF00);
    auto d = ShownOn(*brush);
    EXPECT_FALSE(d->CBTransp->GetChecked());
    EXPECT_TRUE(d->CBTransp->GetEnabled());
    // Checking the box sets the back colour to clNone and disables the box itself, so the way back
    // is to pick a back colour, as the next click does.
    d->CBTransp->UserClick();
    EXPECT_EQ(brush->GetBackColor(), clNone);
    EXPECT_FALSE(d->CBTransp->GetEnabled());
    dialogs.AnswerColor(0x112233);
    d->BBackColor->UserClick();
    EXPECT_EQ(brush->GetBackColor(), 0x112233);
    EXPECT_FALSE(d->CBTransp->GetChecked());
    EXPECT_TRUE(d->CBTransp->GetEnabled());
    // Swap exchanges the two colours: 0x0000FF and 0x112233 change places.
    d->BSwap->UserClick();
    EXPECT_EQ(brush->GetColor(), 0x112233);
    EXPECT_EQ(brush->GetBackColor(), 0x0000FF);
}

TEST_F(BrushDialogTest, CancelRestoresImageGradientAndColoursEvenWithoutChanges) {
    auto brush = NewBrush();
    brush->SetColor(0x0000FF);
    auto* g = dynamic_cast<TPlotGradient*>(brush->GetGradient());
    ASSERT_NE(g, nullptr);
    g->SetVisible(true);
    g->SetBalance(20);
    auto d = ShownOn(*brush);
    ASSERT_NE(d->GradientEditor(), nullptr);
    // Changed elsewhere while the dialog shows: Cancel restores it too.
    brush->SetColor(0x00FF00);
    d->LStyle->UserSelect(d->LStyle->Items().IndexOf("Wood"));
    // Moves the balance from 20 to 80 through the embedded editor, which writes straight to the
    // brush's gradient.
    d->GradientEditor()->SBBalance->UserScroll(scPosition, 80);
    EXPECT_EQ(g->GetBalance(), 80);
    d->Button3->UserClick();
    EXPECT_EQ(d->GetModalResult(), mrCancel);
    EXPECT_EQ(brush->GetColor(), 0x0000FF);
    EXPECT_FALSE(brush->HasImageGraphic());
    // The gradient is fetched again instead of reading g, so the check holds whether Cancel reuses
    // the object or replaces it.
    auto* after = dynamic_cast<TPlotGradient*>(brush->GradientIfAny());
    ASSERT_NE(after, nullptr) << "the gradient was lost";
    EXPECT_TRUE(after->GetVisible());
    EXPECT_EQ(after->GetBalance(), 20);
}

TEST_F(BrushDialogTest, EditChartBrushIsModalAndTrueOnOk) {
    auto brush = NewBrush();
    TForm host(&app);
    // The action is registered before the call because EditChartBrush returns only after the
    // dialog has closed. Button2 accepts and Button3 cancels.
    test::WhenModal<TBrushDialog>(app, [](TBrushDialog& d) {
        d.LStyle->UserSelect(d.LStyle->Items().IndexOf("Fill 40%"));
        d.Button2->UserClick();
    });
    EXPECT_TRUE(EditChartBrush(&host, *brush, &dialogs, &bitmaps));
    EXPECT_TRUE(brush->HasImageGraphic());
    test::WhenModal<TBrushDialog>(app, [](TBrushDialog& d) { d.Button3->UserClick(); });
    EXPECT_FALSE(EditChartBrush(&host, *brush, &dialogs, &bitmaps));
}

// ---- the background image editor -------------------------------------------------------------------
TEST_F(BrushDialogTest, BackImageEditorFollowsThePicture) {
    TBackImage image;
    auto e = std::make_unique<TBackImageEditor>(nullptr);
    e->Dialogs = &dialogs;
    e->EditedObject = &image;
    e->Show();
    // Nothing loaded.
    EXPECT_FALSE(e->RGBitmap->GetEnabled());
    EXPECT_FALSE(e->CBTransp->GetEnabled());
    EXPECT_FALSE(e->LabelSize->GetVisible());
    EXPECT_FALSE(e->LabelExt->GetVisible());
    EXPECT_EQ(e->BBrowse->GetCaption(), "B&rowse...");
    EXPECT_FALSE(e->PanelButtons->GetVisible());  // no Cancel
    // A file.
    dialogs.AnswerOpen(PictureFile("back.bmp", 40, 30));
    e->BBrowse->UserClick();
    EXPECT_TRUE(image.HasGraphic());
    EXPECT_EQ(e->BBrowse->GetCaption(), "Clea&r");
    EXPECT_TRUE(e->RGBitmap->GetEnabled());
    EXPECT_TRUE(e->LabelSize->GetVisible());
    // The label gives width before height.
    EXPECT_EQ(e->LabelSize->GetCaption(), "40x30");
    EXPECT_EQ(e->LabelExt->GetCaption(), "bmp");
    // Modes: only Custom enables the position.
    struct Case {
        int entry;
        TPlotBackImageMode mode;
        bool position;
    };
    // Custom stands at both ends, so the position controls go on, off and on again, and they are
    // left enabled for the typing below.
    for (const Case c :
         {Case{3, pbmCustom, true}, Case{1, pbmTile, false}, Case{2, pbmCenter, false}, Case{3, pbmCustom, true}}) {
        SCOPED_TRACE(c.entry);
        e->RGBitmap->UserSelect(c.entry);
        EXPECT_EQ(image.GetMode(), c.mode);
        EXPECT_EQ(e->ELeft->GetEnabled(), c.position);
        EXPECT_EQ(e->UDTop->GetEnabled(), c.position);
    }
    e->ELeft->UserType("25");
    e->ETop->UserType("60");
    EXPECT_EQ(image.GetLeft(), 25);
    EXPECT_EQ(image.GetTop(), 60);
    // Transparent goes to the graphic.
    e->CBTransp->UserClick();
    EXPECT_TRUE(image.GetGraphic()->Transparent);
    // Clear.
    e->BBrowse->UserClick();
    EXPECT_FALSE(image.HasGraphic());
    EXPECT_EQ(e->BBrowse->GetCaption(), "B&rowse...");
    EXPECT_FALSE(e->RGBitmap->GetEnabled());
}

TEST_F(BrushDialogTest, BackImageEditorOnAPlainPictureHidesStyleAndPosition) {
    TPlotPicture picture;
    auto e = std::make_unique<TBackImageEditor>(nullptr);
    // RefreshImage is called without Show or EditedObject. The same editor then gets a TBackImage,
    // which proves that the hidden groups come back.
    e->RefreshImage(&picture);
    EXPECT_FALSE(e->RGBitmap->GetVisible());
    EXPECT_FALSE(e->GBPosition->GetVisible());
    TBackImage image;
    e->RefreshImage(&image);
    EXPECT_TRUE(e->RGBitmap->GetVisible());
    EXPECT_TRUE(e->GBPosition->GetVisible());
}

}  // namespace
}  // namespace qmx
