/*
 * Exercises the shared editor pieces: the pen dialog, the pen button's sample, embedding a form in
 * a sheet, delete confirmations, moving list items and the value format choices. The pen dialog
 * tests open it with ShownOn and work its controls as an operator would, then read the pen itself,
 * because edits reach it at once and Cancel has to put the old values back. Colour and message
 * answers are queued in the scripted dialogs before the action that asks for them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "charts/canvas/canvas.h"
#include "charts/editor/editor_foundation_p.h"
#include "platform/controls/extctrls.h"
#include "platform/controls/forms.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/colors.h"
#include "platform/graphics/recording_canvas.h"
#include "platform/rtl/dialogs.h"
#include "test_util/gui_test_env.h"

namespace qmx {
namespace {

// Each test gets a fresh application and an empty dialog script, so queued answers and recorded
// requests do not carry over.
struct FoundationTest : ::testing::Test {
    static void SetUpTestSuite() { test::EnsureGuiSession(); }
    TApplication app;
    TScriptedDialogs dialogs;
};

// The dialog shown on a pen, as the operator sees it.
std::unique_ptr<TPenDialog> ShownOn(TPen& pen, IDialogService& dialogs) {
    // The dialog has no owner, so the returned pointer alone keeps it alive. Callers declare the
    // pen first; locals are destroyed in reverse order, so the dialog goes before the pen it
    // edits.
    auto d = CreatePenDialog(nullptr, &pen, false, &dialogs);
    d->Show();
    return d;
}

TEST_F(FoundationTest, PenDialogStyleTable) {
    struct Case {
        const char* what;
        bool chartPen;
        int choose;  // -1: none
        bool smallDots;
        TPenStyle style;
        bool widthEnabled;
        bool spaceEnabled;
        int entries;
        bool visibleBox;
    };
    // A chart pen offers six entries, with Small Dots last at index 5; a plain pen has five and no
    // visible box. Small Dots leaves the style at psDash, disables the width controls and enables
    // the spacing ones.
    const Case cases[] = {
        {"chart pen as shown", true, -1, false, psDash, true, false, 6, true},
        {"Small Dots keeps the style", true, 5, true, psDash, false, true, 6, true},
        {"plain pen", false, -1, false, psDash, true, false, 5, false},
        {"plain pen takes Dot", false, 2, false, psDot, true, false, 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TChartPen chartPen;
        TPen plainPen;
        // The cast gives both branches the same type, so the reference binds to the chosen pen
        // itself and not to a sliced copy.
        TPen& pen = c.chartPen ? static_cast<TPen&>(chartPen) : plainPen;
        pen.SetStyle(psDash);
        auto d = ShownOn(pen, dialogs);
        if (c.choose >= 0) d->CBStyle->UserSelect(c.choose);
        EXPECT_EQ(d->CBStyle->Items().Count(), c.entries);
        EXPECT_EQ(d->CBVisible->GetVisible(), c.visibleBox);
        EXPECT_EQ(pen.GetStyle(), c.style);
        if (c.chartPen) EXPECT_EQ(chartPen.GetSmallDots(), c.smallDots);
        EXPECT_EQ(d->SEWidth->GetEnabled(), c.widthEnabled);
        EXPECT_EQ(d->UDWidth->GetEnabled(), c.widthEnabled);
        EXPECT_EQ(d->ESpace->GetEnabled(), c.spaceEnabled);
        EXPECT_EQ(d->UDSpace->GetEnabled(), c.spaceEnabled);
    }
    // Another style after Small Dots clears it.
    TChartPen pen;
    // Set before the dialog opens, to check that the initial state also follows the flag and not
    // just a choice made in the combo.
    pen.SetSmallDots(true);
    auto d = ShownOn(pen, dialogs);
    EXPECT_EQ(d->CBStyle->GetItemIndex(), 5);
    EXPECT_FALSE(d->SEWidth->GetEnabled());
    // Entry 3 is psDashDot. Choosing it must clear the flag, set the style and swap which of width
    // and spacing is enabled.
    d->CBStyle->UserSelect(3);
    EXPECT_FALSE(pen.GetSmallDots());
    EXPECT_EQ(pen.GetStyle(), psDashDot);
    EXPECT_TRUE(d->SEWidth->GetEnabled());
    EXPECT_FALSE(d->ESpace->GetEnabled());
}

// The style list as the combo draws it: each entry's sample line from
// (2, 8) to (30, 8) in the pen's colour (white or black where that would
// not show on the entry's background), its text from x = 34.
TEST_F(FoundationTest, PenDialogStyleListDrawsEachEntrysSample) {
    // The system colour is resolved to plain RGB, so it can be compared with what GetPixel
    // returns.
    const TColor highlight = ColorToRGB(clHighlight);
    struct Case {
        const char* what;
        int entry;
        TColor pen;
        bool selected;
        TColor line;  // on the line
        // A range, because the end pixel may or may not be drawn: a solid line from 2 to 30 covers
        // 28 or 29 pixels. Every other pixel of that length is about 14, hence 12 to 16 for small
        // dots.
        int inkMin, inkMax;  // pixels of the line colour along it
    };
    const Case cases[] = {
        {"solid", 0, 0x0000C0, false, 0x0000C0, 28, 29},
        {"dash", 1, 0x0000C0, false, 0x0000C0, 10, 27},
        {"dot", 2, 0x0000C0, false, 0x0000C0, 5, 22},
        {"white on the white list: black", 0, clWhite, false, clBlack, 28, 29},
        {"the highlight colour on the chosen entry: white", 0, highlight, true, clWhite, 28, 29},
        {"small dots: every other pixel", 5, 0x0000C0, false, 0x0000C0, 12, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TChartPen pen;
        pen.SetColor(c.pen);
        auto d = ShownOn(pen, dialogs);
        d->CBStyle->SetColor(clWhite);
        TBitmap bmp;
        bmp.SetSize(140, 40);
        TCanvas& canvas = bmp.Canvas();
        const TRect rect{0, 20, 140, 36};
        TOwnerDrawState state;
        if (c.selected) state.Include(odSelected);
        d->CBStyle->DrawItemOn(canvas, c.entry, rect, state);
        const TColor back = c.selected ? highlight : clWhite;
        int ink = 0;
        // Stops before x = 34, where the text begins, so letters in the same colour are not
        // counted as line.
        for (int x = 0; x < 34; ++x) ink += canvas.GetPixel(x, 28) == c.line;
        EXPECT_GE(ink, c.inkMin);
        EXPECT_LE(ink, c.inkMax);
        EXPECT_EQ(canvas.GetPixel(2, 28), c.line);
        EXPECT_EQ(canvas.GetPixel(1, 28), back);
        // Pixel 31 must be background, while pixel 30 is left unchecked because the line may end
        // on either side of it.
        EXPECT_EQ(canvas.GetPixel(31, 28), back);
        EXPECT_EQ(canvas.GetPixel(16, 24), back);  // above the line
        int text = 0;
        // Counts whatever differs from the background, since the text's own colour does not matter
        // here, only that something was written.
        for (int x = 34; x < 140; ++x)
            for (int y = 20; y < 36; ++y) text += canvas.GetPixel(x, y) != back;
        EXPECT_GT(text, 10);
    }
}

TEST_F(FoundationTest, PenDialogCancelRestoresOnlyAfterChanges) {
    TChartPen pen;
    pen.SetWidth(2);
    pen.SetColor(0x0000FF);
    int changes = 0;
    pen.OnChange = [&](TObject&) { ++changes; };

    {  // Without changes Cancel notifies nothing.
        auto d = ShownOn(pen, dialogs);
        // Reset after the dialog is shown, so notifications raised while opening are not blamed on
        // Cancel.
        changes = 0;
        d->BCancel->UserClick();
        EXPECT_EQ(changes, 0);
        EXPECT_EQ(d->GetModalResult(), mrCancel);
    }
    {
        auto d = ShownOn(pen, dialogs);
        d->SEWidth->UserType("7");
        EXPECT_EQ(pen.GetWidth(), 7);  // live
        // The colour answer must be queued before the click that opens the colour dialog.
        dialogs.AnswerColor(0x00FF00);
        d->BColor->UserClick();
        EXPECT_EQ(pen.GetColor(), 0x00FF00);
        // Drops the notifications from the live edits, so only those raised by Cancel are counted.
        changes = 0;
        d->BCancel->UserClick();
        EXPECT_EQ(pen.GetWidth(), 2);
        EXPECT_EQ(pen.GetColor(), 0x0000FF);
        // The pen's own assignment notifies, and Cancel once more.
        EXPECT_GE(changes, 1);
    }
    EXPECT_TRUE(dialogs.Failures().empty());
}

TEST_F(FoundationTest, PenDialogCancelFiresTheHandlerOnceMoreThanTheRestore) {
    // Counted against a pen restored by Assign alone: Cancel adds exactly one.
    TChartPen a, b;
    a.SetWidth(2);
    b.SetWidth(2);
    int byAssign = 0, byCancel = 0;
    a.OnChange = [&](TObject&) { ++byAssign; };
    b.OnChange = [&](TObject&) { ++byCancel; };
    TChartPen backup;
    backup.Assign(a);
    a.SetWidth(9);
    // Only the restoring Assign is measured; the change to 9 has already been notified and is
    // discarded.
    byAssign = 0;
    a.Assign(backup);

    auto d = ShownOn(b, dialogs);
    d->SEWidth->UserType("9");
    byCancel = 0;
    d->BCancel->UserClick();
    // Both pens go from 2 to 9 and back. However many times Assign notifies, Cancel must give that
    // number plus one, so the check does not depend on the count itself.
    EXPECT_EQ(byCancel, byAssign + 1);
}

TEST_F(FoundationTest, WidePenSampleIsDrawnSixWideWithoutNotifying) {
    TChartPen pen;
    pen.SetWidth(10);
    int changes = 0;
    pen.OnChange = [&](TObject&) { ++changes; };
    TButtonPen button(nullptr);
    button.SetBounds(0, 0, 75, 25);
    button.LinkPen(&pen);
    TRecordingCanvas rec(100, 40);
    TPlotCanvas3D canvas;
    canvas.SetBufferedDisplay(false);
    canvas.AttachCanvas(&rec);
    button.DrawSymbol(canvas);
    // The limit applies to the canvas's pen only: the linked pen stays 10 wide and its OnChange
    // stays silent, so painting the button cannot look like an edit.
    EXPECT_EQ(canvas.Pen().GetWidth(), 6);
    EXPECT_EQ(pen.GetWidth(), 10);
    EXPECT_EQ(changes, 0);
    // The button is 75 wide, and 75 - 17 = 58. This searches the whole recording for those digits
    // and not for one particular coordinate.
    EXPECT_NE(rec.Text().find("58"), std::string::npos) << rec.Text();  // from Width - 17
}

TEST_F(FoundationTest, EmbeddingPlacesTheFormNearTheTop) {
    struct Case {
        int sheet, form, top;
    };
    // The room left over decides the top. 200 - 180 leaves 20 and gives 4; 200 - 196 leaves 4 and
    // gives half of it, 2; a form of 230 is taller than the sheet and still gets 4, not a negative
    // top.
    for (const Case c : {Case{200, 180, 4}, Case{200, 196, 2}, Case{200, 230, 4}}) {
        SCOPED_TRACE(c.form);
        TForm host(&app);
        auto* sheet = new TPanel(&host);
        sheet->SetParent(&host);
        sheet->SetBounds(0, 0, 300, c.sheet);
        // The sheet starts hidden, so the test can tell that embedding leaves its visibility as it
        // was.
        sheet->SetVisible(false);
        auto* form = new TEditorForm(nullptr);
        form->SetBounds(50, 50, 250, 10);
        form->SetClientHeight(c.form);
        TPen edited;
        EmbedEditorFormFor(*form, *sheet, &edited);
        EXPECT_EQ(form->GetTop(), c.top);
        EXPECT_EQ(form->GetLeft(), 4);
        EXPECT_EQ(form->GetBorderStyle(), bsNone);
        EXPECT_EQ(form->EditedObject, &edited);
        EXPECT_EQ(form->GetParent(), sheet);
        EXPECT_FALSE(sheet->GetVisible());  // restored
        // The form was created without an owner, so it is deleted here, while its parent sheet and
        // the pen it edits still exist.
        delete form;
    }
}

TEST_F(FoundationTest, ConfirmDeleteAsksNextToTheControl) {
    TForm host(&app);
    host.SetBounds(100, 100, 300, 200);
    auto* button = new TButton(&host);
    button->SetParent(&host);
    button->SetBounds(10, 20, 75, 25);
    // A busy cursor is set first, to show that asking puts the default one back.
    app.Screen().SetCursor(crHourGlass);
    dialogs.AnswerMessage(mrYes).AnswerMessage(mrNo);
    EXPECT_TRUE(ConfirmDeleteItem(dialogs, "Series1", button));
    EXPECT_EQ(app.Screen().GetCursor(), crDefault);
    // Without a control there is nothing to place the question next to, so its request must carry
    // no position; the screen is passed in directly instead.
    EXPECT_FALSE(ConfirmAtControl(dialogs, "Sure ?", nullptr, &app.Screen()));
    ASSERT_EQ(dialogs.Requests().size(), 2u);
    const auto& r = dialogs.Requests()[0];
    EXPECT_EQ(r.Text, "Delete Series1 ?");
    EXPECT_EQ(r.Buttons, TMsgButtons::YesNo);
    const TPoint origin = button->ClientToScreen(TPoint{0, 0});
    ASSERT_TRUE(r.Position.has_value());
    // The offset is 20 right and 30 down from the button's top left corner on screen. The button
    // is 25 high, so the dialog starts 5 pixels below it.
    EXPECT_EQ(*r.Position, (TDialogPlace{origin.X + 20, origin.Y + 30}));
    EXPECT_FALSE(dialogs.Requests()[1].Position.has_value());
}

TEST_F(FoundationTest, MoveSelectedListItemsKeepsTheirOrder) {
    TListBox source(nullptr), dest(nullptr);
    source.SetMultiSelect(true);
    // Distinct objects let the test see that each item's pointer travels with its text. They live
    // on the stack and the lists merely refer to them.
    TPen objects[5];
    for (int i = 0; i < 5; ++i) source.Items().AddObject("item" + std::to_string(i), &objects[i]);
    dest.Items().Add("before");
    source.SetSelected(1, true);
    source.SetSelected(3, true);
    MoveSelectedListItems(source, dest);
    EXPECT_EQ(dest.Items().GetText(), "before\nitem1\nitem3\n");
    // The existing entry holds index 0, so the moved items land at 1 and 2 with their own objects.
    EXPECT_EQ(dest.Items().GetObject(1), &objects[1]);
    EXPECT_EQ(dest.Items().GetObject(2), &objects[3]);
    EXPECT_EQ(source.Items().GetText(), "item0\nitem2\nitem4\n");
}

TEST_F(FoundationTest, ValueFormatChoicesInOrder) {
    TStringList list;
    AddValueFormatChoices(list);
    // The count is asserted first because the checks below index up to 8.
    ASSERT_EQ(list.Count(), 9);
    EXPECT_EQ(list[0], "#,##0.###");
    EXPECT_EQ(list[7], "#.0 \"x10\" E+0");
    EXPECT_EQ(list[8], "#.# x10E-#");
}

}  // namespace
}  // namespace qmx
