// Standard controls with real peers: what runs when code sets a state and
// what runs when the operator acts, list-box owner drawing, modal results
// and the layouts of the composite controls.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QImage>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>

#include <functional>
#include <string>
#include <sstream>
#include <vector>

#include "platform/controls/buttons.h"
#include "platform/controls/extctrls.h"
#include "platform/controls/stdctrls.h"
#include "platform/controls/test_input.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/colors.h"
#include "platform/graphics/picture.h"
#include "platform/graphics/qt_canvas.h"
#include "platform/graphics/recording_canvas.h"
#include "platform/rtl/sysutils.h"
#include "platform/rtl/typinfo.h"
#include "test_util/gui_test_env.h"

namespace qmx {
namespace {

class StdCtrls : public ::testing::Test {
protected:
    void SetUp() override {
        test::EnsureGuiSession();
        form = std::make_unique<TCustomControl>(nullptr);
        form->SetBounds(0, 0, 400, 300);
    }
    std::unique_ptr<TCustomControl> form;
};

// A window that records the modal result its buttons set.
class TResultWindow : public TCustomControl, public IModalResultTarget {
public:
    TResultWindow() : TCustomControl(nullptr) {}
    void SetModalResult(int result) override { results.push_back(result); }
    std::vector<int> results;
};

// ---- the rules of control_events.h with real controls ------------------------------

TEST_F(StdCtrls, CheckBoxCheckedFromCodeRunsOnClickOnEveryChangeAndTheOperatorsClickToggles) {
    EXPECT_EQ(CodeSetRule(TControlKind::CheckBox).Event, TCodeSetEvent::OnClickWhenChanged);
    auto* box = new TCheckBox(nullptr);
    box->SetParent(form.get());
    std::vector<bool> seen;  // the state the handler sees
    box->OnClick = [&](TObject&) { seen.push_back(box->GetChecked()); };
    box->SetChecked(true);
    box->SetChecked(true);  // no change: nothing
    box->SetChecked(false);
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
    box->CheckAndClick();
    box->CheckAndClick();  // already checked: the handler runs once more
    EXPECT_EQ(seen.size(), 4u);
    EXPECT_TRUE(box->PeerChecked());

    seen.clear();
    box->UserClick();
    box->UserClick();
    EXPECT_EQ(seen, (std::vector<bool>{false, true}));
    EXPECT_TRUE(box->PeerChecked());

    // Grayed counts as a change of its own.
    seen.clear();
    box->AllowGrayed = true;
    box->SetChecked(false);
    box->UserClick();
    EXPECT_EQ(box->GetState(), cbGrayed);
    EXPECT_FALSE(box->GetChecked());
    EXPECT_EQ(seen.size(), 2u);
}

TEST_F(StdCtrls, RadioButtonCheckedFromCodeTurnsSiblingsOffAndRunsOnClickOnlyWhenChecked) {
    EXPECT_EQ(CodeSetRule(TControlKind::RadioButton).Event, TCodeSetEvent::OnClickWhenChecked);
    TRadioButton* r[3];
    std::vector<int> clicks;
    for (int i = 0; i < 3; ++i) {
        r[i] = new TRadioButton(nullptr);
        r[i]->SetParent(form.get());
        r[i]->OnClick = [&clicks, i](TObject&) { clicks.push_back(i); };
    }
    r[0]->SetChecked(true);
    r[1]->SetChecked(true);
    EXPECT_FALSE(r[0]->GetChecked());
    EXPECT_FALSE(r[0]->PeerChecked());
    EXPECT_TRUE(r[1]->PeerChecked());
    r[1]->SetChecked(false);  // unchecking runs nothing
    EXPECT_EQ(clicks, (std::vector<int>{0, 1}));

    clicks.clear();
    r[2]->UserClick();
    r[2]->UserClick();  // a click on the checked one runs nothing
    EXPECT_EQ(clicks, (std::vector<int>{2}));
    r[2]->CheckAndClick();
    EXPECT_EQ(clicks, (std::vector<int>{2, 2}));
}

TEST_F(StdCtrls, EditTextFromCodeRunsOnChangeWhenItDiffersAndThePeerShowsItFirst) {
    EXPECT_EQ(CodeSetRule(TControlKind::Edit).Event, TCodeSetEvent::OnChangeWhenChanged);
    auto* edit = new TEdit(nullptr);
    edit->SetParent(form.get());
    EXPECT_EQ(edit->GetText(), "");
    std::vector<std::string> seen;  // what the peer shows inside the handler
    edit->OnChange = [&](TObject&) { seen.push_back(edit->PeerText()); };
    edit->SetText("12.5");
    edit->SetText("12.5");
    edit->SetText("");
    EXPECT_EQ(seen, (std::vector<std::string>{"12.5", ""}));

    seen.clear();
    edit->UserType("7");
    edit->UserKeyPress('3');
    edit->UserKeyPress('\b');
    EXPECT_EQ(seen, (std::vector<std::string>{"7", "73", "7"}));
    EXPECT_TRUE(edit->Modified);
    EXPECT_EQ(GetStrProp(*edit, "Text"), "7");
}

// A subclass filters keys through DoKeyPress (what the spin edit does).
class TDigitsEdit : public TEdit {
public:
    using TEdit::TEdit;
    void DoKeyPress(char& key) override {
        if (key != '\b' && (key < '0' || key > '9')) key = 0;
        TEdit::DoKeyPress(key);
    }
    int changes = 0;

protected:
    void Change() override {
        ++changes;
        TEdit::Change();
    }
};

TEST_F(StdCtrls, EditKeyFilterAndChangeHookOfASubclass) {
    auto* edit = new TDigitsEdit(nullptr);
    edit->SetParent(form.get());
    for (char c : std::string("1a2-3")) edit->UserKeyPress(c);
    EXPECT_EQ(edit->GetText(), "123");
    EXPECT_EQ(edit->PeerText(), "123");
    EXPECT_EQ(edit->changes, 3);
    edit->SetMaxLength(4);
    edit->UserKeyPress('4');
    edit->UserKeyPress('5');  // beyond MaxLength
    EXPECT_EQ(edit->GetText(), "1234");
    edit->SetReadOnly(true);
    edit->UserKeyPress('6');
    EXPECT_EQ(edit->GetText(), "1234");
}

TEST_F(StdCtrls, ScrollBarPositionFromCodeRunsOnChangeAndTheOperatorsScrollRunsOnScrollFirst) {
    EXPECT_EQ(CodeSetRule(TControlKind::ScrollBar).Event, TCodeSetEvent::OnChangeWhenChanged);
    auto* bar = new TScrollBar(nullptr);
    bar->SetParent(form.get());
    std::vector<std::string> log;
    bar->OnChange = [&](TObject&) { log.push_back("change " + std::to_string(bar->GetPosition())); };
    bar->OnScroll = [&](TObject&, TScrollCode code, int& pos) {
        log.push_back("scroll " + std::to_string(code) + " " + std::to_string(pos));
        if (pos > 50) pos = 50;  // the handler may hold the position back
    };
    bar->SetPosition(10);
    bar->SetPosition(10);
    bar->SetPosition(500);  // kept within Max
    EXPECT_EQ(bar->GetPosition(), 100);
    bar->SetParams(20, 0, 60);  // one OnChange for the whole change
    EXPECT_EQ(bar->PeerPosition(), 20);
    EXPECT_THROW(bar->SetParams(0, 10, 5), EInvalidOperation);
    bar->UserScroll(scLineDown);
    bar->UserScroll(scTrack, 58);
    EXPECT_EQ(bar->GetPosition(), 50);
    EXPECT_EQ(log,
              (std::vector<std::string>{"change 10", "change 100", "change 20", "scroll 1 21", "change 21",
                                        "scroll 5 58", "change 50"}));
}

TEST_F(StdCtrls, ComboBoxItemIndexFromCodeRunsNothingAndTheOperatorsChoiceRunsOnClickThenOnChange) {
    EXPECT_EQ(CodeSetRule(TControlKind::ComboBox).Event, TCodeSetEvent::None);
    auto* combo = new TComboBox(nullptr);
    combo->SetParent(form.get());
    std::vector<std::string> log;
    combo->OnClick = [&](TObject&) { log.push_back("click"); };
    combo->OnChange = [&](TObject&) { log.push_back("change " + combo->GetText()); };
    combo->Items().SetCommaText("mm,um,inch");
    EXPECT_EQ(combo->PeerCount(), 3);
    EXPECT_EQ(combo->PeerItem(2), "inch");
    combo->SetItemIndex(1);
    combo->SetItemIndex(7);  // out of range: none
    EXPECT_EQ(combo->GetItemIndex(), -1);
    combo->SetItemIndex(2);
    EXPECT_EQ(combo->GetText(), "inch");
    EXPECT_EQ(combo->PeerIndex(), 2);
    EXPECT_TRUE(log.empty());

    combo->UserSelect(0);
    combo->UserType("u");
    EXPECT_EQ(log, (std::vector<std::string>{"click", "change mm", "change u"}));
    EXPECT_EQ(combo->GetItemIndex(), -1);

    // Items replaced by the language: the list shows the new texts.
    combo->SetItemIndex(1);
    combo->Items().Put(1, "µm");
    EXPECT_EQ(combo->PeerItem(1), "µm");
    combo->Items().Clear();
    EXPECT_EQ(combo->GetItemIndex(), -1);
    EXPECT_EQ(combo->PeerCount(), 0);
}

// A combo's edit field, made when the combo is first shown, shows the
// chosen text, keeps the maximum length set before and hands what is typed
// to the control; a list-only combo shows none.
TEST_F(StdCtrls, AComboShownForTheFirstTimeHasTheEditFieldOfItsStyle) {
    const struct {
        TComboBoxStyle Style;
        bool Field;
    } cases[] = {{csDropDown, true}, {csDropDownList, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Style));
        auto* combo = new TComboBox(nullptr);
        combo->SetParent(form.get());
        combo->SetStyle(c.Style);
        combo->Items().SetCommaText("mm,um,inch");
        combo->SetMaxLength(5);
        combo->SetItemIndex(2);
        std::vector<std::string> changes;
        combo->OnChange = [&](TObject&) { changes.push_back(combo->GetText()); };
        // The operator's window, shown on the screen.
        form->Widget()->show();
        test_input::ProcessEvents();
        auto* peer = qobject_cast<QComboBox*>(combo->Widget());
        ASSERT_NE(peer, nullptr);
        ASSERT_TRUE(peer->isVisible());
        EXPECT_EQ(peer->isEditable(), c.Field);
        EXPECT_EQ(combo->PeerText(), "inch");
        if (c.Field) {
            ASSERT_NE(peer->lineEdit(), nullptr);
            EXPECT_EQ(peer->lineEdit()->text(), QStringLiteral("inch"));
            EXPECT_EQ(peer->lineEdit()->maxLength(), 5);
            Q_EMIT peer->lineEdit()->textEdited(QStringLiteral("um"));
            EXPECT_EQ(changes, std::vector<std::string>{"um"});
            EXPECT_EQ(combo->GetItemIndex(), 1);
        }
        form->Widget()->hide();
        delete combo;
    }
}

TEST_F(StdCtrls, ListOnlyComboBoxTextSelectsTheMatchingItem) {
    auto* combo = new TComboBox(nullptr);
    combo->SetParent(form.get());
    combo->SetStyle(csDropDownList);
    combo->Items().SetCommaText("Angular,Wollaston,3D");
    combo->SetText("wollaston");
    EXPECT_EQ(combo->GetItemIndex(), 1);
    EXPECT_EQ(combo->GetText(), "Wollaston");
    combo->SetText("none");
    EXPECT_EQ(combo->GetItemIndex(), -1);
    EXPECT_EQ(combo->GetText(), "");
}

TEST_F(StdCtrls, UpDownArrowsStepFromTheNumberTypedIntoTheAssociate) {
    auto* edit = new TEdit(nullptr);
    edit->SetParent(form.get());
    auto* ud = new TUpDown(nullptr);
    ud->SetParent(form.get());
    ud->SetMin(-50);
    ud->SetMax(5000);
    ud->SetAssociate(edit);
    ud->SetPosition(10);
    const char sep = LocaleFormatSettings().ThousandSeparator;
    struct Case {
        std::string typed;
        TUDBtnType button;
        int position;
    };
    const Case cases[] = {
        {"40", btNext, 41},  // typed, then the arrow
        {"-7", btPrev, -8},  // negative
        {std::string("1") + sep + "234", btNext, 1235},  // as the box shows thousands
        {"abc", btNext, 1236},  // not a number: from the position
        {"", btPrev, 1235},  // empty: from the position
        {"9999", btNext, 5000},  // beyond Max: clamped, stays there
        {"-80", btNext, -49},  // below Min: clamped first
    };
    for (const Case& c : cases) {
        edit->SetText(c.typed);
        ud->UserClick(c.button);
        EXPECT_EQ(ud->GetPosition(), c.position) << "typed '" << c.typed << "'";
    }
}

TEST_F(StdCtrls, UpDownPositionFromCodeRunsNothingAndTheOperatorsClickAsksThenClicks) {
    EXPECT_EQ(CodeSetRule(TControlKind::UpDown).Event, TCodeSetEvent::None);
    auto* edit = new TEdit(nullptr);
    edit->SetParent(form.get());
    edit->SetBounds(10, 10, 60, 21);
    auto* ud = new TUpDown(nullptr);
    ud->SetParent(form.get());
    ud->SetMin(0);
    ud->SetMax(5);
    std::vector<std::string> log;
    bool allow = true;
    ud->OnChanging = [&](TObject&, bool& a) {
        log.push_back("changing " + std::to_string(ud->GetPosition()));
        a = allow;
    };
    ud->OnClick = [&](TObject&, TUDBtnType b) {
        log.push_back(std::string(b == btNext ? "next " : "prev ") + std::to_string(ud->GetPosition()));
    };
    ud->SetAssociate(edit);
    EXPECT_EQ(edit->GetWidth() + ud->GetWidth(), 60);
    EXPECT_EQ(ud->GetLeft(), 10 + edit->GetWidth());
    ud->SetPosition(5);
    ud->SetPosition(9);  // kept within Max
    EXPECT_EQ(ud->GetPosition(), 5);
    EXPECT_EQ(edit->GetText(), "5");
    EXPECT_TRUE(log.empty());

    ud->UserClick(btNext);  // at the limit: still asked and clicked
    ud->UserClick(btPrev);
    allow = false;
    ud->UserClick(btPrev);  // refused: nothing moves, no click
    EXPECT_EQ(log, (std::vector<std::string>{"changing 5", "next 5", "changing 5", "prev 4", "changing 4"}));
    EXPECT_EQ(edit->GetText(), "4");

    allow = true;
    ud->Wrap = true;
    ud->SetPosition(5);
    ud->UserClick(btNext);
    EXPECT_EQ(ud->GetPosition(), 0);

    // The associate going away leaves no dangling link.
    delete edit;
    EXPECT_EQ(ud->GetAssociate(), nullptr);
    ud->SetPosition(3);
}

TEST_F(StdCtrls, UpDownThousandsSeparator) {
    auto* ud = new TUpDown(nullptr);
    ud->SetParent(form.get());
    ud->SetMin(-5000);
    ud->SetMax(2000000);
    const char sep = LocaleFormatSettings().ThousandSeparator;
    ud->SetPosition(1234567);
    EXPECT_EQ(ud->PositionText(), std::string("1") + sep + "234" + sep + "567");
    ud->SetPosition(-4321);
    EXPECT_EQ(ud->PositionText(), std::string("-4") + sep + "321");
    ud->SetThousands(false);
    EXPECT_EQ(ud->PositionText(), "-4321");
}

TEST_F(StdCtrls, SpeedButtonDownFromCodeRunsNothingAndTheOperatorsClickKeepsTheGroup) {
    EXPECT_EQ(CodeSetRule(TControlKind::SpeedButton).Event, TCodeSetEvent::None);
    // The sign buttons of a measuring page: + and -, one always down.
    auto* plus = new TSpeedButton(nullptr);
    auto* minus = new TSpeedButton(nullptr);
    auto* other = new TSpeedButton(nullptr);
    int clicks = 0;
    for (TSpeedButton* b : {plus, minus, other}) {
        b->SetParent(form.get());
        b->OnClick = [&](TObject&) { ++clicks; };
    }
    plus->SetGroupIndex(1);
    minus->SetGroupIndex(1);
    other->SetGroupIndex(2);
    other->SetDown(true);
    plus->SetDown(true);
    minus->SetDown(true);
    EXPECT_FALSE(plus->GetDown());
    EXPECT_TRUE(minus->GetDown());
    EXPECT_TRUE(other->GetDown());  // another group is untouched
    minus->SetDown(false);  // cannot rise by itself
    EXPECT_TRUE(minus->GetDown());
    EXPECT_EQ(clicks, 0);

    minus->UserClick();  // pressing the down one: stays down, still a click
    EXPECT_TRUE(minus->GetDown());
    plus->DoMouseDown(mbLeft, {}, 5, 5);
    EXPECT_TRUE(plus->Pressed());
    plus->DoMouseUp(mbLeft, {}, 5, 5);
    EXPECT_TRUE(plus->GetDown());
    EXPECT_FALSE(minus->GetDown());
    plus->DoMouseDown(mbLeft, {}, 5, 5);
    plus->DoMouseUp(mbLeft, {}, 50, 5);  // released outside: no click
    EXPECT_EQ(clicks, 2);

    // AllowAllUp is shared by the group.
    minus->SetAllowAllUp(true);
    EXPECT_TRUE(plus->GetAllowAllUp());
    plus->UserClick();
    EXPECT_FALSE(plus->GetDown());
    EXPECT_FALSE(minus->GetDown());

    // Outside a group the button never stays down.
    auto* lone = new TSpeedButton(nullptr);
    lone->SetParent(form.get());
    lone->SetDown(true);
    lone->UserClick();
    EXPECT_FALSE(lone->GetDown());
}

TEST_F(StdCtrls, RadioGroupItemIndexFromCodeClicksOnceForAnotherItem) {
    EXPECT_EQ(CodeSetRule(TControlKind::RadioGroup).Event, TCodeSetEvent::OnClickWhenChecked);
    auto* group = new TRadioGroup(nullptr);
    group->SetParent(form.get());
    group->SetBounds(0, 0, 200, 100);
    std::vector<int> seen;
    group->OnClick = [&](TObject&) { seen.push_back(group->GetItemIndex()); };
    group->Items().SetCommaText("Linear,Rotary,Straightness");
    ASSERT_EQ(group->ButtonCount(), 3);
    EXPECT_EQ(group->Button(2).GetCaption(), "Straightness");
    group->SetItemIndex(1);
    group->SetItemIndex(1);  // the same: nothing
    group->SetItemIndex(-1);  // none: nothing
    EXPECT_FALSE(group->Button(1).GetChecked());
    group->SetItemIndex(9);  // clamped to the last
    EXPECT_EQ(seen, (std::vector<int>{1, 2}));
    EXPECT_TRUE(group->Button(2).PeerChecked());

    seen.clear();
    group->UserSelect(0);
    group->UserSelect(0);  // the checked one: nothing
    EXPECT_EQ(seen, (std::vector<int>{0}));
    EXPECT_FALSE(group->Button(2).GetChecked());

    // The language replaces an item's text.
    group->Items().Put(1, "Obrotowy");
    EXPECT_EQ(group->Button(1).GetCaption(), "Obrotowy");
    group->Items().Delete(2);
    EXPECT_EQ(group->ButtonCount(), 2);
    EXPECT_EQ(group->GetItemIndex(), 0);
}

TEST_F(StdCtrls, RadioGroupButtonsFillColumnsTopToBottom) {
    auto* group = new TRadioGroup(nullptr);
    group->SetParent(form.get());
    group->SetBounds(0, 0, 210, 100);
    group->SetColumns(2);
    group->Items().SetCommaText("a,b,c");
    const int width = (210 - 10) / 2;
    EXPECT_EQ(group->Button(0).GetLeft(), 8);
    EXPECT_EQ(group->Button(1).GetLeft(), 8);
    EXPECT_EQ(group->Button(2).GetLeft(), 8 + width);
    EXPECT_EQ(group->Button(2).GetTop(), group->Button(0).GetTop());
    EXPECT_GT(group->Button(1).GetTop(), group->Button(0).GetTop());
    EXPECT_EQ(group->Button(0).GetWidth(), width);
}

// ---- buttons and modal results --------------------------------------------------------

TEST_F(StdCtrls, ButtonModalResultReachesTheWindowBeforeOnClick) {
    test::EnsureGuiSession();
    TResultWindow window;
    auto* ok = new TButton(nullptr);
    ok->SetParent(&window);
    auto* plain = new TButton(nullptr);
    plain->SetParent(&window);
    auto* yes = new TBitBtn(nullptr);
    yes->SetParent(&window);
    yes->SetKind(bkYes);
    EXPECT_EQ(yes->GetCaption(), "&Yes");
    EXPECT_TRUE(yes->GetDefault());
    ok->ModalResult = 1;
    size_t seenInHandler = 0;
    ok->OnClick = [&](TObject&) { seenInHandler = window.results.size(); };
    ok->UserClick();
    plain->UserClick();  // mrNone: the window keeps its result
    yes->UserClick();
    EXPECT_EQ(window.results, (std::vector<int>{1, 6}));
    EXPECT_EQ(seenInHandler, 1u);

    // No window: nothing to set, the click still runs.
    auto* loose = new TButton(nullptr);
    loose->ModalResult = 2;
    int clicks = 0;
    loose->OnClick = [&](TObject&) { ++clicks; };
    loose->UserClick();
    EXPECT_EQ(clicks, 1);
    delete loose;
}

TEST(ButtonLayout, GlyphAndCaptionPlacement) {
    const TRect client{2, 2, 102, 32};  // 100 x 30
    const TSize glyph{16, 16}, text{40, 13};
    struct Case {
        TButtonLayout layout;
        int margin, spacing;
        TPoint glyphPos;
        TRect textRect;
    };
    const Case cases[] = {
        // centred pair: margin (100 - 60 + 1) / 2 = 20
        {blGlyphLeft, -1, 4, {22, 9}, {42, 11, 82, 24}},
        {blGlyphRight, -1, 4, {66, 9}, {22, 11, 62, 24}},
        // even spread: (100 - 56) / 3 = 14
        {blGlyphLeft, -1, -1, {16, 9}, {46, 11, 86, 24}},
        // fixed margin, spread spacing: (100 - 20 - 40) / 2 = 20
        {blGlyphLeft, 4, -1, {6, 9}, {42, 11, 82, 24}},
        // above each other: margin (30 - 33 + 1) / 2 = -1
        {blGlyphTop, -1, 4, {44, 1}, {32, 21, 72, 34}},
        {blGlyphBottom, 2, 0, {44, 14}, {32, 1, 72, 14}},
    };
    for (const Case& c : cases) {
        const auto r = LayoutButtonContent(client, glyph, text, c.layout, c.margin, c.spacing);
        EXPECT_EQ(r.GlyphPos, c.glyphPos) << c.layout << " " << c.margin << " " << c.spacing;
        EXPECT_EQ(r.TextRect, c.textRect) << c.layout << " " << c.margin << " " << c.spacing;
    }
    // Without a glyph the spacing is dropped; pressed moves both by one.
    const auto r = LayoutButtonContent(client, TSize{0, 0}, text, blGlyphLeft, -1, 4, TPoint{1, 1});
    EXPECT_EQ(r.TextRect, (TRect{33, 12, 73, 25}));
}

// A glyph's bottom-left colour is left out wherever the button is painted:
// on a bitmap, and on a window's painter, which keeps no raster operations.
TEST_F(StdCtrls, SpeedButtonGlyphKeyColourLeftOutOnEveryDevice) {
    constexpr TColor kKey = RGB(255, 0, 255), kInk = RGB(200, 0, 0);
    auto* b = new TSpeedButton(nullptr);
    b->SetParent(form.get());
    b->SetBounds(0, 0, 40, 30);
    TBitmap glyph(0, 0, pf24bit);
    glyph.SetSize(10, 10);
    glyph.Canvas().Brush().SetColor(kKey);
    glyph.Canvas().FillRect(TRect{0, 0, 10, 10});
    glyph.Canvas().Brush().SetColor(kInk);
    glyph.Canvas().FillRect(TRect{4, 4, 6, 6});
    b->SetGlyph(&glyph);
    // Where the button puts a 10 x 10 glyph without a caption, up.
    const TPoint at = LayoutButtonContent(TRect{1, 1, 39, 29}, TSize{10, 10}, TSize{0, 0}, blGlyphLeft, -1, 4).GlyphPos;
    for (bool window : {true, false}) {
        SCOPED_TRACE(window ? "window" : "bitmap");
        QImage pixels(40, 30, QImage::Format_RGB32);
        pixels.fill(Qt::white);
        // A pixmap takes a painter as a window does, without pixel access.
        QPixmap screen(40, 30);
        screen.fill(Qt::white);
        auto device = window ? std::make_unique<TQtCanvasDevice>(static_cast<QPaintDevice*>(&screen), 96, 96)
                             : std::make_unique<TQtCanvasDevice>(&pixels);
        {
            TCanvas canvas(device.get());
            b->PaintTo(canvas);
        }
        device->EndPaint();
        if (window) pixels = screen.toImage().convertToFormat(QImage::Format_RGB32);
        auto colour = [&](int x, int y) {
            const QRgb c = pixels.pixel(at.X + x, at.Y + y);
            return RGB(qRed(c), qGreen(c), qBlue(c));
        };
        EXPECT_EQ(colour(5, 5), kInk);
        for (const TPoint p : {TPoint{0, 0}, TPoint{9, 9}, TPoint{1, 8}, TPoint{8, 1}})
            EXPECT_NE(colour(p.X, p.Y), kKey) << p.X << "," << p.Y;
    }
    delete b;
}

// ---- the owner-drawn list box ----------------------------------------------------------

TEST_F(StdCtrls, OwnerDrawnListBoxDrawsEachVisibleLineWithItsRectAndState) {
    auto* list = new TListBox(nullptr);
    list->SetParent(form.get());
    list->SetBounds(0, 0, 120, 2 * 2 + 3 * 20);  // three lines fit
    list->SetStyle(lbOwnerDrawFixed);
    list->SetItemHeight(20);
    struct Call {
        int index;
        TRect rect;
        bool selected;
    };
    std::vector<Call> calls;
    list->OnDrawItem = [&](TObject& sender, int index, const TRect& rect, TOwnerDrawState state) {
        EXPECT_EQ(&sender, list);
        calls.push_back({index, rect, state.Contains(odSelected)});
        static_cast<TListBox&>(sender).Canvas().TextOut(rect.Left, rect.Top, list->Items()[index]);
    };
    for (const char* s : {"P1", "P2", "P3", "P4", "P5"}) list->Items().Add(s);
    list->SetItemIndex(1);
    EXPECT_GT(list->ScrollRange(), 0);

    TRecordingCanvas canvas;
    list->PaintItemsTo(canvas);
    ASSERT_EQ(calls.size(), 3u);
    const int w = list->ClientWidth();
    EXPECT_LT(w, 116);  // the scroll bar takes its width off the lines
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(calls[static_cast<size_t>(i)].index, i);
        EXPECT_EQ(calls[static_cast<size_t>(i)].rect, (TRect{0, 20 * i, w, 20 * i + 20}));
        EXPECT_EQ(calls[static_cast<size_t>(i)].selected, i == 1);
    }
    EXPECT_EQ(canvas.Recorder().Calls("ExtTextOut").size(), 3u);

    // Scrolled by selecting the last line: the drawing starts further down.
    calls.clear();
    list->SetItemIndex(4);
    EXPECT_EQ(list->GetTopIndex(), 2);
    list->PaintItemsTo(canvas);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].index, 2);
    EXPECT_EQ(calls[2].rect, (TRect{0, 40, w, 60}));
    EXPECT_EQ(list->ItemAtPos(TPoint{5, 45}, true), 4);
    EXPECT_EQ(list->ItemAtPos(TPoint{5, 70}, true), -1);
    EXPECT_EQ(list->ItemAtPos(TPoint{5, 70}, false), 5);
}

// ---- the owner-drawn combo box ---------------------------------------------------------

// Each item painted in a colour of its own by the hook, so a grabbed pixel
// tells which item the peer had drawn where.
constexpr TColor kComboItemColors[] = {RGB(200, 0, 0), RGB(0, 160, 0), RGB(0, 0, 220)};

struct TComboDrawCall {
    int index;
    bool edit;  // the closed box's item
};

TComboBox* OwnerDrawnCombo(TWinControl* parent, TComboBoxStyle style, std::vector<TComboDrawCall>& calls) {
    auto* combo = new TComboBox(nullptr);
    combo->SetParent(parent);
    combo->SetBounds(10, 10, 150, 24);
    combo->SetStyle(style);
    combo->ItemHeight = 18;
    for (const char* s : {"red", "green", "blue"}) combo->Items().Add(s);
    combo->OnDrawItem = [combo, &calls](TObject& sender, int index, const TRect& rect, TOwnerDrawState state) {
        EXPECT_EQ(&sender, combo);
        calls.push_back({index, state.Contains(odComboBoxEdit)});
        TCanvas& canvas = combo->Canvas();
        canvas.Brush().SetColor(index >= 0 ? kComboItemColors[index] : clWhite);
        canvas.FillRect(rect);
    };
    return combo;
}

TEST_F(StdCtrls, OwnerDrawnComboDrawsTheChosenItemInTheClosedBoxThroughOnDrawItem) {
    struct Case {
        TComboBoxStyle style;
        int chosen;
        bool hookDraws;
    };
    const Case cases[] = {
        {csOwnerDrawFixed, 1, true},
        {csOwnerDrawFixed, 2, true},
        {csOwnerDrawVariable, 0, true},
        {csDropDownList, 1, false},  // not owner-drawn: the hook is never asked
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "style " << int(c.style) << " item " << c.chosen);
        std::vector<TComboDrawCall> calls;
        TComboBox* combo = OwnerDrawnCombo(form.get(), c.style, calls);
        combo->SetItemIndex(c.chosen);
        form->Show();
        test_input::ProcessEvents();
        combo->Repaint();
        test_input::ProcessEvents();
        const TColor middle = test_input::GrabPixel(*combo, 40, 12);
        if (c.hookDraws) {
            ASSERT_FALSE(calls.empty());
            EXPECT_EQ(calls.back().index, c.chosen);
            EXPECT_TRUE(calls.back().edit);
            EXPECT_EQ(middle, kComboItemColors[c.chosen]);
        } else {
            EXPECT_TRUE(calls.empty());
            EXPECT_NE(middle, kComboItemColors[c.chosen]);
        }
        form->Hide();
        delete combo;
    }
}

TEST_F(StdCtrls, OwnerDrawnComboDrawsEveryLineOfItsListThroughOnDrawItem) {
    std::vector<TComboDrawCall> calls;
    TComboBox* combo = OwnerDrawnCombo(form.get(), csOwnerDrawFixed, calls);
    combo->SetItemIndex(0);
    form->Show();
    test_input::ProcessEvents();
    auto* peer = qobject_cast<QComboBox*>(combo->Widget());
    ASSERT_NE(peer, nullptr);
    peer->showPopup();
    test_input::ProcessEvents();
    calls.clear();
    QAbstractItemView* view = peer->view();
    const QImage image = view->viewport()->grab().toImage();
    std::vector<int> listed;
    for (const TComboDrawCall& call : calls)
        if (!call.edit) listed.push_back(call.index);
    EXPECT_EQ(listed, (std::vector<int>{0, 1, 2}));
    for (int i = 0; i < 3; ++i) {
        const QRect r = view->visualRect(view->model()->index(i, 0));
        ASSERT_GE(r.height(), 18);  // at least the item height
        const QRgb p = image.pixel(r.center());
        EXPECT_EQ(static_cast<TColor>(qRed(p) | (qGreen(p) << 8) | (qBlue(p) << 16)), kComboItemColors[i]) << i;
    }
    peer->hidePopup();

    // Outside drawing there is no canvas to draw on.
    EXPECT_THROW(combo->Canvas(), EInvalidOperation);
}

TEST_F(StdCtrls, ListBoxStandardDrawsTextsAndTheOperatorsClickSelects) {
    auto* list = new TListBox(nullptr);
    list->SetParent(form.get());
    list->Items().SetCommaText("alpha,beta");
    TRecordingCanvas canvas;
    list->PaintItemsTo(canvas);
    const auto texts = canvas.Recorder().Calls("ExtTextOut");
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_NE(texts[1].find("\"beta\""), std::string::npos);
    EXPECT_EQ(list->ScrollRange(), 0);

    int clicks = 0;
    list->OnClick = [&](TObject&) { ++clicks; };
    list->SetItemIndex(0);  // from code: nothing runs
    EXPECT_EQ(clicks, 0);
    const TRect second = list->ItemRect(1);
    list->DoMouseDown(mbLeft, {}, list->BorderWidth() + 3, list->BorderWidth() + second.Top + 1);
    EXPECT_EQ(list->GetItemIndex(), 1);
    EXPECT_EQ(clicks, 1);
    uint16_t key = vk::Up;
    list->DoKeyDown(key, {});
    EXPECT_EQ(list->GetItemIndex(), 0);
    EXPECT_EQ(clicks, 2);

    // Items changes reach the list: the deleted selection is gone.
    list->Items().Delete(0);
    EXPECT_EQ(list->GetItemIndex(), -1);
    canvas.Clear();
    list->PaintItemsTo(canvas);
    EXPECT_EQ(canvas.Recorder().Calls("ExtTextOut").size(), 1u);
}

TEST_F(StdCtrls, VariableListLinesTakeTheMeasuredHeights) {
    auto* list = new TListBox(nullptr);
    list->SetParent(form.get());
    list->SetStyle(lbOwnerDrawVariable);
    list->OnMeasureItem = [](TObject&, int index, int& h) { h = 10 + 5 * index; };
    list->Items().SetCommaText("a,b,c");
    EXPECT_EQ(list->ItemRect(0), (TRect{0, 0, list->ClientWidth(), 10}));
    EXPECT_EQ(list->ItemRect(2), (TRect{0, 25, list->ClientWidth(), 45}));
}

TEST_F(StdCtrls, MultiSelectFlagsFollowInsertsAndDeletes) {
    auto* list = new TListBox(nullptr);
    list->SetParent(form.get());
    list->SetMultiSelect(true);
    list->Items().SetCommaText("a,b,c");
    list->SetSelected(2, true);
    list->Items().Insert(0, "z");
    EXPECT_TRUE(list->GetSelected(3));
    EXPECT_FALSE(list->GetSelected(2));
    list->Items().Delete(1);
    EXPECT_TRUE(list->GetSelected(2));
    EXPECT_EQ(list->SelCount(), 1);
    EXPECT_THROW(list->GetSelected(3), EListError);
}

// The operator's clicks on a list that selects several lines, through the
// peer as the mouse sends them: with extended selection a plain click
// selects only its line, Ctrl toggles one, Shift extends from the last line
// clicked without Shift; without it every click toggles; a single-select
// list ignores the keys.
TEST_F(StdCtrls, ListBoxClicksSelectAsTheKeysHeldSay) {
    struct Click {
        int line;
        TShiftState keys;
    };
    struct Case {
        const char* name;
        bool multi, extended;
        std::vector<Click> clicks;
        std::vector<int> selected;
    };
    const TShiftState none{}, ctrl{ssCtrl}, shift{ssShift};
    const std::vector<Case> cases = {
        {"plain click on a second line", true, true, {{0, none}, {2, none}}, {2}},
        {"plain click on the selected line", true, true, {{1, none}, {1, none}}, {1}},
        {"ctrl click adds", true, true, {{0, none}, {2, ctrl}}, {0, 2}},
        {"ctrl click takes away", true, true, {{0, none}, {2, ctrl}, {0, ctrl}}, {2}},
        {"plain click after ctrl clicks", true, true, {{0, none}, {2, ctrl}, {4, ctrl}, {3, none}}, {3}},
        {"shift click downwards", true, true, {{1, none}, {3, shift}}, {1, 2, 3}},
        {"shift click upwards", true, true, {{3, none}, {1, shift}}, {1, 2, 3}},
        {"shift click from the last ctrl click", true, true, {{0, none}, {4, ctrl}, {2, shift}}, {2, 3, 4}},
        {"shift clicks keep their anchor", true, true, {{2, none}, {4, shift}, {0, shift}}, {0, 1, 2}},
        {"simple multi-select toggles", true, false, {{0, none}, {2, none}, {0, none}}, {2}},
        {"single select ignores the keys", false, true, {{0, none}, {2, ctrl}, {4, shift}}, {4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* list = new TListBox(nullptr);
        list->SetParent(form.get());
        list->SetMultiSelect(c.multi);
        list->ExtendedSelect = c.extended;
        list->Items().SetCommaText("a,b,c,d,e");
        int clicks = 0;
        list->OnClick = [&](TObject&) { ++clicks; };
        const int b = list->BorderWidth();
        for (const Click& k : c.clicks) {
            const int y = b + list->ItemRect(k.line).Top + 2;
            test_input::SendMouseDown(*list, mbLeft, k.keys, b + 10, y);
            test_input::SendMouseUp(*list, mbLeft, k.keys, b + 10, y);
        }
        std::vector<int> selected;
        for (int i = 0; i < list->Count(); ++i)
            if (list->GetSelected(i)) selected.push_back(i);
        EXPECT_EQ(selected, c.selected);
        EXPECT_EQ(list->GetItemIndex(), c.clicks.back().line);
        EXPECT_EQ(clicks, static_cast<int>(c.clicks.size()));
        delete list;
    }
}

// The arrow keys on a list with extended selection move the selection as a
// plain click does; with Shift they extend it from the last line chosen.
TEST_F(StdCtrls, ListBoxArrowKeysMoveTheExtendedSelection) {
    struct Case {
        const char* name;
        TShiftState keys;
        int presses;
        std::vector<int> selected;
    };
    const std::vector<Case> cases = {
        {"down", {}, 1, {2}},
        {"shift down twice", {ssShift}, 2, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* list = new TListBox(nullptr);
        list->SetParent(form.get());
        list->SetMultiSelect(true);
        list->Items().SetCommaText("a,b,c,d,e");
        const int b = list->BorderWidth();
        test_input::SendMouseDown(*list, mbLeft, {}, b + 10, b + list->ItemRect(1).Top + 2);
        test_input::SendMouseUp(*list, mbLeft, {}, b + 10, b + list->ItemRect(1).Top + 2);
        for (int i = 0; i < c.presses; ++i) test_input::SendKey(*list, vk::Down, c.keys);
        std::vector<int> selected;
        for (int i = 0; i < list->Count(); ++i)
            if (list->GetSelected(i)) selected.push_back(i);
        EXPECT_EQ(selected, c.selected);
        EXPECT_EQ(list->GetItemIndex(), 1 + c.presses);
        delete list;
    }
}

TEST_F(StdCtrls, CheckListBoxToggleByTheOperatorRunsOnClickCheck) {
    auto* list = new TCheckListBox(nullptr);
    list->SetParent(form.get());
    list->Items().SetCommaText("X,Y,Z");
    int checks = 0;
    list->OnClickCheck = [&](TObject&) { ++checks; };
    list->SetChecked(0, true);  // from code: nothing
    EXPECT_EQ(checks, 0);
    const int b = list->BorderWidth();
    list->DoMouseDown(mbLeft, {}, b + 3, b + list->ItemRect(1).Top + 2);  // on the box
    EXPECT_TRUE(list->GetChecked(1));
    list->DoMouseDown(mbLeft, {}, b + 60, b + list->ItemRect(2).Top + 2);  // on the text: selects only
    EXPECT_FALSE(list->GetChecked(2));
    EXPECT_EQ(list->GetItemIndex(), 2);
    char space = ' ';
    list->DoKeyPress(space);
    EXPECT_TRUE(list->GetChecked(2));
    list->SetItemEnabled(0, false);
    list->UserToggle(0);
    EXPECT_TRUE(list->GetChecked(0));
    EXPECT_EQ(checks, 2);
    list->Items().Insert(0, "W");  // states move with their lines
    EXPECT_FALSE(list->GetChecked(0));
    EXPECT_TRUE(list->GetChecked(1));
    EXPECT_FALSE(list->GetItemEnabled(1));
}

// ---- memo, label and defaults -------------------------------------------------------------

TEST_F(StdCtrls, MemoLinesAndTextAreOneContent) {
    auto* memo = new TMemo(nullptr);
    memo->SetParent(form.get());
    int changes = 0;
    memo->OnChange = [&](TObject&) { ++changes; };
    memo->Lines().Add("first");
    memo->Lines().Add("second");
    EXPECT_EQ(memo->GetText(), "first\nsecond");
    EXPECT_EQ(memo->PeerText(), "first\nsecond");
    memo->UserType("one\ntwo\nthree");
    EXPECT_EQ(memo->Lines().Count(), 3);
    EXPECT_EQ(memo->Lines()[2], "three");
    memo->SetText("one\ntwo\nthree");  // the same: nothing
    EXPECT_EQ(changes, 3);
}

// What the operator types is in the lines whenever they are asked for (in
// the change event too), and lines set afterwards replace it on the screen.
TEST_F(StdCtrls, MemoTypingIsInTheLinesWhenAskedFor) {
    auto* memo = new TMemo(nullptr);
    memo->SetParent(form.get());
    memo->Lines().Add("first");
    auto* peer = qobject_cast<QPlainTextEdit*>(memo->Widget());
    ASSERT_NE(peer, nullptr);
    std::vector<std::string> seen;
    memo->OnChange = [&](TObject&) { seen.push_back(memo->GetText()); };
    QTextCursor at(peer->document());
    at.movePosition(QTextCursor::End);
    at.insertText("\nsecond");
    EXPECT_TRUE(memo->Modified);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), "first\nsecond");
    EXPECT_EQ(memo->Lines().Count(), 2);
    EXPECT_EQ(memo->Lines()[1], "second");
    at.insertText("!");
    memo->Lines().Add("third");  // onto what was typed
    EXPECT_EQ(memo->PeerText(), "first\nsecond!\nthird");
    at.movePosition(QTextCursor::End);
    at.insertText("?");
    memo->SetText("new");  // replaces what was typed, on the screen too
    EXPECT_EQ(memo->PeerText(), "new");
    EXPECT_EQ(memo->Lines().Count(), 1);
}

// A text of many lines (a long run's compensation table) is the memo's
// content as a short one is: the same text read back, a scroll bar over
// every line whatever lays the memo out again, the line scrolled to shown at
// the top, the operator's typing in the lines and his selection read with
// its newlines.
TEST_F(StdCtrls, MemoHoldsAVeryLongTextAsAShortOne) {
    auto* memo = new TMemo(nullptr);
    memo->SetParent(form.get());
    memo->SetBounds(0, 0, 400, 300);
    memo->SetWordWrap(false);
    memo->SetScrollBars(ssVertical);
    auto* peer = qobject_cast<QPlainTextEdit*>(memo->Widget());
    ASSERT_NE(peer, nullptr);
    const auto line = [](int i) { return "line " + std::to_string(i) + "          12.3456          -0.0012"; };
    for (const int lines : {3, 40000, 2}) {
        SCOPED_TRACE(lines);
        TStrings& l = memo->Lines();
        l.BeginUpdate();
        l.Clear();
        for (int i = 0; i < lines; ++i) l.Add(line(i));
        l.EndUpdate();
        EXPECT_EQ(memo->PeerText(), memo->GetText());
        QTextDocument& doc = *peer->document();
        for (const char* step : {"filled", "resized", "font", "wrapped and unwrapped"}) {
            SCOPED_TRACE(step);
            if (std::string(step) == "resized") memo->SetBounds(0, 0, 500, 350);
            if (std::string(step) == "font") memo->Font().SetHeight(-15);
            if (std::string(step) == "wrapped and unwrapped") {
                memo->SetWordWrap(true);
                memo->SetWordWrap(false);
            }
            QApplication::processEvents();
            EXPECT_EQ(doc.lineCount(), lines);
        }
        if (lines > 1000) {
            EXPECT_LT(doc.blockCount(), lines / 10);  // several lines a block
            // Scrolled to a line in the middle: that line at the top.
            peer->verticalScrollBar()->setValue(lines / 2 + 7);
            QApplication::processEvents();
            QTextCursor top = peer->cursorForPosition(QPoint(4, 4));
            top.movePosition(QTextCursor::StartOfLine);
            top.movePosition(QTextCursor::EndOfLine, QTextCursor::KeepAnchor);
            EXPECT_EQ(top.selectedText().toStdString(), line(lines / 2 + 7));
            // A selection over three lines reads with its newlines.
            QTextCursor sel(&doc);
            sel.movePosition(QTextCursor::Down, QTextCursor::MoveAnchor, 62);
            sel.movePosition(QTextCursor::Down, QTextCursor::KeepAnchor, 2);
            sel.movePosition(QTextCursor::EndOfLine, QTextCursor::KeepAnchor);
            peer->setTextCursor(sel);
            EXPECT_EQ(memo->GetSelText(), line(62) + "\n" + line(63) + "\n" + line(64));
        }
        // The operator adds a line at the end.
        QTextCursor end(&doc);
        end.movePosition(QTextCursor::End);
        end.insertText("\ntyped");
        EXPECT_EQ(memo->Lines().Count(), lines + 1);
        EXPECT_EQ(memo->Lines()[lines - 1], line(lines - 1));
        EXPECT_EQ(memo->Lines()[lines], "typed");
        EXPECT_TRUE(memo->Modified);
    }
}

TEST_F(StdCtrls, LabelAutoSizeFollowsTheTextAndKeepsTheRightEdgeWhenRightAligned) {
    auto* label = new TLabel(nullptr);
    label->SetParent(form.get());
    EXPECT_TRUE(label->GetAutoSize());
    label->SetBounds(100, 10, 65, 17);
    label->SetCaption("&Distance:");
    const TSize size = MeasureText(label->Font(), "Distance:");
    EXPECT_EQ(label->GetWidth(), size.cx);
    EXPECT_EQ(label->GetLeft(), 100);
    label->SetAlignment(taRightJustify);
    const int right = label->GetLeft() + label->GetWidth();
    label->SetCaption("Distance to the start point:");
    EXPECT_EQ(label->GetLeft() + label->GetWidth(), right);
    EXPECT_GT(label->GetWidth(), size.cx);

    TRecordingCanvas canvas;
    label->PaintTo(canvas);
    const auto texts = canvas.Recorder().Calls("ExtTextOut");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find("\"Distance to the start point:\""), std::string::npos);
}

// A label measures its text again only when the text, the font's shape or
// the wrap width changed: a colour change reuses the last size, and the
// bounds stay those of a label given its final text and font at once.
TEST_F(StdCtrls, LabelMeasuresOnlyWhatChangesItsSizeAndKeepsItsBounds) {
    struct Case {
        const char* name;
        const char* caption;
        const char* shown;  // without accelerator marks
        int size;
        bool bold;
        bool wordWrap;
        bool rightAligned;
    };
    const Case cases[] = {
        {"plain", "Distance:", "Distance:", 8, false, false, false},
        {"accelerator", "&Start [F5]", "Start [F5]", 10, true, false, false},
        {"Polish", "Odległość źródła:", "Odległość źródła:", 12, false, false, false},
        {"empty keeps a line", "", " ", 9, false, false, false},
        {"right aligned", "Temperature of the air", "Temperature of the air", 8, true, false, true},
        {"two lines", "Axis\nmeasured", "", 8, false, false, false},
        {"word wrap", "The laser head is warming up, please wait a moment", "", 9, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto set = [&c](TLabel& l, bool bold) {
            l.Font().SetSize(c.size);
            l.Font().SetStyle(bold ? TFontStyles{fsBold} : TFontStyles{});
        };
        // As a window builds it: a caption, then the font in steps, the
        // colour, and a translated caption.
        auto* stepped = new TLabel(nullptr);
        stepped->SetParent(form.get());
        stepped->SetBounds(50, 20, 120, 17);
        stepped->SetWordWrap(c.wordWrap);
        if (c.rightAligned) stepped->SetAlignment(taRightJustify);
        stepped->SetCaption("Label1");
        set(*stepped, false);
        set(*stepped, c.bold);
        stepped->SetCaption(c.caption);
        const int measured = stepped->TextMeasurements();
        stepped->Font().SetColor(clRed);
        stepped->Font().SetColor(clBlue);
        EXPECT_EQ(stepped->TextMeasurements(), measured);  // the colour leaves the size

        auto* direct = new TLabel(nullptr);
        direct->SetParent(form.get());
        direct->SetBounds(50, 20, 120, 17);
        direct->SetWordWrap(c.wordWrap);
        if (c.rightAligned) direct->SetAlignment(taRightJustify);
        direct->Font().SetColor(clBlue);
        set(*direct, c.bold);
        direct->SetCaption(c.caption);
        EXPECT_EQ(stepped->BoundsRect(), direct->BoundsRect());
        if (*c.shown) {
            TFont font;
            font.Assign(stepped->Font());
            const TSize size = MeasureText(font, c.shown);
            EXPECT_EQ(stepped->GetWidth(), size.cx);
            EXPECT_EQ(stepped->GetHeight(), size.cy);
            EXPECT_EQ(stepped->GetLeft() + (c.rightAligned ? stepped->GetWidth() : 0), c.rightAligned ? 170 : 50);
        }
        if (c.wordWrap) {
            EXPECT_EQ(stepped->GetWidth(), 120);
            EXPECT_GT(stepped->GetHeight(), 2 * MeasureText(stepped->Font(), "Wg").cy);
        }
    }
}

// Labels with the same caption share measured sizes; one that differs in
// any part of its font's shape, or in its wrap width, gets its own size.
TEST_F(StdCtrls, LabelsWithTheSameCaptionGetTheSizeOfTheirOwnFont) {
    struct Variant {
        const char* name;
        const char* family;
        int size;
        TFontStyles style;
        TFontPitch pitch;
        int wrapWidth;  // 0: no wrapping
    };
    const Variant variants[] = {
        {"plain", "Arial", 9, {}, fpDefault, 0},
        {"again plain", "Arial", 9, {}, fpDefault, 0},
        {"bold", "Arial", 9, {fsBold}, fpDefault, 0},
        {"italic", "Arial", 9, {fsItalic}, fpDefault, 0},
        {"larger", "Arial", 14, {}, fpDefault, 0},
        {"other family", "Courier New", 9, {}, fpDefault, 0},
        {"fixed pitch", "No Such Face", 9, {}, fpFixed, 0},
        {"variable pitch", "No Such Face", 9, {}, fpVariable, 0},
        {"wrapped narrow", "Arial", 9, {}, fpDefault, 60},
        {"wrapped wide", "Arial", 9, {}, fpDefault, 150},
    };
    const std::string caption = "Warming up the laser head";
    for (const Variant& v : variants) {
        SCOPED_TRACE(v.name);
        auto* label = new TLabel(nullptr);
        label->SetParent(form.get());
        label->SetBounds(10, 10, v.wrapWidth > 0 ? v.wrapWidth : 65, 17);
        label->SetWordWrap(v.wrapWidth > 0);
        label->Font().SetName(v.family);
        label->Font().SetSize(v.size);
        label->Font().SetStyle(v.style);
        label->Font().SetPitch(v.pitch);
        label->SetCaption(caption);
        const TSize line = MeasureText(label->Font(), "Wg");
        if (v.wrapWidth == 0) {
            const TSize size = MeasureText(label->Font(), caption);
            EXPECT_EQ(label->GetWidth(), size.cx);
            EXPECT_EQ(label->GetHeight(), line.cy);
            continue;
        }
        // Whole words per line, each line within the width.
        TImageCanvas canvas(1, 1);
        canvas.Font().Assign(label->Font());
        int lines = 0;
        std::string current;
        std::istringstream words(caption);
        for (std::string word; words >> word;) {
            const std::string longer = current.empty() ? word : current + " " + word;
            if (!current.empty() && canvas.TextWidth(longer) > v.wrapWidth) {
                ++lines;
                current = word;
            } else {
                current = longer;
            }
        }
        if (!current.empty()) ++lines;
        EXPECT_EQ(label->GetWidth(), v.wrapWidth);
        EXPECT_EQ(label->GetHeight(), lines * line.cy);
    }
}

// A label takes the operator's click (the preview window's zoom choices are
// labels): a left press and release inside it, not a release outside or
// another button.
TEST_F(StdCtrls, LabelClickedByTheOperator) {
    auto* label = new TLabel(nullptr);
    label->SetParent(form.get());
    label->SetCaption("Page width");
    int clicks = 0;
    label->OnClick = [&](TObject&) { ++clicks; };
    test_input::SendMouseDown(*label, mbLeft, {}, 5, 5);
    test_input::SendMouseUp(*label, mbLeft, {}, 5, 5);
    EXPECT_EQ(clicks, 1);
    test_input::SendMouseDown(*label, mbLeft, {}, 5, 5);
    test_input::SendMouseUp(*label, mbLeft, {}, label->GetWidth() + 20, 5);
    EXPECT_EQ(clicks, 1);
    test_input::SendMouseDown(*label, mbRight, {}, 5, 5);
    test_input::SendMouseUp(*label, mbRight, {}, 5, 5);
    EXPECT_EQ(clicks, 1);
    test_input::SendMouseUp(*label, mbLeft, {}, 5, 5);  // no press before it
    EXPECT_EQ(clicks, 1);
}

TEST(StdCtrlsText, AccelCharsAreStripped) {
    int accel = 0;
    EXPECT_EQ(StripAccelChars("&File", &accel), "File");
    EXPECT_EQ(accel, 0);
    EXPECT_EQ(StripAccelChars("Save && E&xit", &accel), "Save & Exit");
    EXPECT_EQ(accel, 8);
    EXPECT_EQ(StripAccelChars("trailing&", &accel), "trailing");
    EXPECT_EQ(accel, -1);
}

TEST_F(StdCtrls, DefaultsOfTheStreamedProperties) {
    TLabel label(nullptr);
    TEdit edit(nullptr);
    TPanel panel(nullptr);
    TListBox list(nullptr);
    TSpeedButton speed(nullptr);
    TTrackBar track(nullptr);
    struct Row {
        const TObject* obj;
        const char* prop;
        const char* text;
    };
    const Row rows[] = {
        {&label, "AutoSize", "True"},
        {&label, "Transparent", "False"},
        {&edit, "Text", ""},
        {&edit, "Color", "clWindow"},
        {&panel, "BevelOuter", "bvRaised"},
        {&panel, "Alignment", "taCenter"},
        {&list, "Style", "lbStandard"},
        {&list, "ItemIndex", "-1"},
        {&speed, "Spacing", "4"},
        {&speed, "Margin", "-1"},
        {&track, "Max", "10"},
    };
    for (const Row& r : rows) {
        const TPropInfo& p = FindPropInfo(*r.obj, r.prop);
        EXPECT_EQ(GetPropValueText(*r.obj, p), r.text) << r.prop;
        EXPECT_TRUE(p.IsDefaultValue(*r.obj)) << r.prop;
    }
    EXPECT_EQ(label.ClassInfo().Name(), "TLabel");
    EXPECT_TRUE(TBitBtn::StaticClassInfo().InheritsFrom("TButton"));
    // The language table tells a radio group from a group box.
    EXPECT_FALSE(TRadioGroup::StaticClassInfo().InheritsFrom("TGroupBox"));
    EXPECT_TRUE(IsPublishedProp(TRadioGroup(nullptr), "Items"));
}

// ---- panels, images, splitter, scroll box ------------------------------------------------

TEST_F(StdCtrls, PanelKeepsAlignedChildrenInsideItsBevels) {
    auto* panel = new TPanel(nullptr);
    panel->SetParent(form.get());
    panel->SetBounds(0, 0, 200, 100);
    panel->SetBevelInner(bvLowered);
    panel->SetBevelWidth(2);
    panel->SetBorderWidth(3);
    auto* child = new TPanel(nullptr);
    child->SetParent(panel);
    child->SetAlign(alClient);
    const int f = 2 + 3 + 2;
    EXPECT_EQ(child->BoundsRect(), (TRect{f, f, 200 - f, 100 - f}));

    panel->SetCaption("Ready");
    TRecordingCanvas canvas;
    panel->PaintTo(canvas);
    const auto texts = canvas.Recorder().Calls("ExtTextOut");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find("\"Ready\""), std::string::npos);
    // Centred: 5 characters of 7 pixels.
    EXPECT_EQ(texts[0].rfind("ExtTextOut " + std::to_string((200 - 35) / 2) + " ", 0), 0u) << texts[0];
}

TEST_F(StdCtrls, ImageDestinationRect) {
    auto* image = new TImage(nullptr);
    image->SetParent(form.get());
    image->SetBounds(0, 0, 249, 73);
    auto& bmp = image->Picture().Bitmap();
    bmp.SetSize(100, 50);
    struct Case {
        bool stretch, center, proportional;
        TRect expected;
    };
    const Case cases[] = {
        {false, false, false, {0, 0, 100, 50}},
        {false, true, false, {74, 11, 174, 61}},
        {true, false, false, {0, 0, 249, 73}},
        {true, false, true, {0, 0, 146, 73}},  // 249 wide would be 124 high: height limits
        {true, true, true, {51, 0, 197, 73}},
        {false, false, true, {0, 0, 100, 50}},  // fits: not enlarged
    };
    for (const Case& c : cases) {
        image->SetStretch(c.stretch);
        image->SetCenter(c.center);
        image->SetProportional(c.proportional);
        EXPECT_EQ(image->DestRect(), c.expected) << c.stretch << c.center << c.proportional;
    }
    image->SetBounds(0, 0, 40, 40);  // smaller than the picture: proportional shrinks
    image->SetStretch(false);
    image->SetCenter(false);
    EXPECT_EQ(image->DestRect(), (TRect{0, 0, 40, 20}));
}

TEST_F(StdCtrls, ImageCanvasDrawsOnItsBitmap) {
    auto* image = new TImage(nullptr);
    image->SetParent(form.get());
    image->SetBounds(0, 0, 30, 20);
    TCanvas& c = image->Canvas();
    c.Brush().SetColor(kColorBlack);
    c.FillRect(TRect{0, 0, 30, 20});
    EXPECT_EQ(image->Picture().GetWidth(), 30);
    EXPECT_EQ(image->Picture().Bitmap().Canvas().GetPixel(5, 5), kColorBlack);
}

TEST_F(StdCtrls, SplitterDragsItsNeighbourWithinTheLimits) {
    form->SetBounds(0, 0, 400, 300);
    auto* left = new TPanel(nullptr);
    left->SetParent(form.get());
    left->SetAlign(alLeft);
    left->SetWidth(100);
    auto* splitter = new TSplitter(nullptr);
    splitter->SetParent(form.get());
    splitter->SetLeft(150);  // aligned after the panel
    auto* rest = new TPanel(nullptr);
    rest->SetParent(form.get());
    rest->SetAlign(alClient);
    ASSERT_EQ(splitter->GetLeft(), 100);
    EXPECT_EQ(splitter->FindControl(), left);

    int moved = 0;
    splitter->OnMoved = [&](TObject&) { ++moved; };
    splitter->DoMouseDown(mbLeft, {}, 1, 10);
    splitter->DoMouseMove({ssLeft}, 41, 10);
    EXPECT_EQ(left->GetWidth(), 140);
    EXPECT_EQ(splitter->GetLeft(), 140);
    EXPECT_EQ(rest->GetLeft(), 143);
    splitter->DoMouseMove({ssLeft}, 1000, 10);  // the client keeps MinSize
    EXPECT_EQ(left->GetWidth(), 400 - 3 - 30);
    splitter->DoMouseMove({ssLeft}, -1000, 10);  // the neighbour keeps MinSize
    EXPECT_EQ(left->GetWidth(), 30);
    splitter->DoMouseUp(mbLeft, {}, 1, 10);
    EXPECT_EQ(left->GetWidth(), 30);
    EXPECT_EQ(moved, 1);
}

// ---- a disabled control's caption --------------------------------------------------------

// Pixels of the caption in its font's pure red, counted on the drawn control.
int RedPixels(TControl& control) {
    const QImage image = control.Widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int red = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 180 && c.green() < 90 && c.blue() < 90) ++red;
        }
    return red;
}

TEST_F(StdCtrls, ADisabledButtonOrBoxWritesItsCaptionInGreyWhateverItsFontColour) {
    struct Case {
        const char* kind;
        std::function<TControl*(TWinControl*)> make;
    };
    const std::vector<Case> cases = {
        {"button", [](TWinControl* p) { auto* c = new TButton(nullptr); c->SetParent(p); return c; }},
        {"bit button", [](TWinControl* p) { auto* c = new TBitBtn(nullptr); c->SetParent(p); return c; }},
        {"check box", [](TWinControl* p) { auto* c = new TCheckBox(nullptr); c->SetParent(p); return c; }},
        {"radio button", [](TWinControl* p) { auto* c = new TRadioButton(nullptr); c->SetParent(p); return c; }},
    };
    form->Show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        TControl* control = c.make(form.get());
        control->SetBounds(8, 8, 160, 32);
        control->SetCaption("WWWWWWWW");
        control->Font().SetColor(clRed);
        test_input::ProcessEvents();
        EXPECT_GT(RedPixels(*control), 20) << "an enabled control writes in its font's colour";
        control->SetEnabled(false);
        test_input::ProcessEvents();
        EXPECT_EQ(RedPixels(*control), 0) << "a disabled control writes in grey";
        // The grey comes from the control's own palette, so a colour set while
        // disabled does not bring the font's colour back either.
        control->Font().SetColor(clBlue);
        control->Font().SetColor(clRed);
        test_input::ProcessEvents();
        EXPECT_EQ(RedPixels(*control), 0);
        control->SetEnabled(true);
        test_input::ProcessEvents();
        EXPECT_GT(RedPixels(*control), 20);
        delete control;
    }
}

TEST_F(StdCtrls, ScrollBoxPlacesChildrenOnAScrolledArea) {
    auto* box = new TScrollBox(nullptr);
    box->SetParent(form.get());
    box->SetBounds(0, 0, 200, 100);
    auto* far = new TPanel(nullptr);
    far->SetParent(box);
    far->SetBounds(10, 300, 50, 40);
    box->UpdateScrollRange();
    EXPECT_EQ(box->ScrollExtent(), (TSize{60, 340}));
    EXPECT_LT(box->ClientWidth(), 196);  // the vertical bar shows
    EXPECT_EQ(box->ClientHeight(), 96);  // no horizontal one
    box->ScrollInView(far);
    EXPECT_EQ(box->VertPosition(), 340 - 96);
    EXPECT_EQ(box->HorzPosition(), 0);
    // The child keeps its place on the area; the peer holds it inside.
    EXPECT_EQ(far->PeerBoundsRect(), (TRect{10, 300, 60, 340}));
}

// The wheel over a child that ignores it scrolls the box the way it turns:
// the runtime's lines per notch times the increment, within the range; only
// a horizontal bar takes it horizontally; a box with nothing to scroll and
// a turn its own event handles leave the bars alone.
TEST_F(StdCtrls, ScrollBoxScrollsByTheWheelOverItsChildren) {
    const int lines = QApplication::wheelScrollLines();
    auto* box = new TScrollBox(nullptr);
    box->SetParent(form.get());
    box->SetBounds(0, 0, 200, 100);
    box->SetVertIncrement(10);
    box->SetHorzIncrement(7);
    auto* tall = new TPanel(nullptr);
    tall->SetParent(box);
    tall->SetBounds(0, 0, 150, 1000);
    form->Show();
    test_input::ProcessEvents();
    const int bottom = 1000 - box->ClientHeight();
    struct Turn {
        int delta, expect;
    } turns[] = {{-120, 10 * lines}, {-240, 30 * lines}, {120, 20 * lines}, {-30, 20 * lines + 10},
                 {1200, 0},          {120, 0},           {-120000, bottom}, {-120, bottom}};
    for (const Turn& t : turns) {
        test_input::SendWheel(*tall, t.delta, {}, 20, 20);
        EXPECT_EQ(box->VertPosition(), t.expect) << t.delta;
        EXPECT_EQ(box->HorzPosition(), 0) << t.delta;
    }
    // A handler that takes the turn keeps the position.
    box->OnMouseWheel = [](TObject&, TShiftState, int, TPoint, bool& handled) { handled = true; };
    test_input::SendWheel(*tall, 120, {}, 20, 20);
    EXPECT_EQ(box->VertPosition(), bottom);
    box->OnMouseWheel = nullptr;
    // Only a horizontal bar: the wheel moves it.
    tall->SetBounds(0, 0, 900, 60);
    box->ScrollTo(0, 0);
    test_input::SendWheel(*tall, -120, {}, 20, 20);
    EXPECT_EQ(box->HorzPosition(), 7 * lines);
    EXPECT_EQ(box->VertPosition(), 0);
    // Nothing to scroll: the turn is not the box's.
    tall->SetBounds(0, 0, 50, 50);
    EXPECT_FALSE(box->DoMouseWheel({}, -120, TPoint{0, 0}));
}

TEST_F(StdCtrls, TrackBarPositionFromCodeRunsNothingAndTheOperatorsMoveRunsOnChange) {
    auto* track = new TTrackBar(nullptr);
    track->SetParent(form.get());
    track->SetMin(-300);
    track->SetMax(300);
    int changes = 0;
    track->OnChange = [&](TObject&) { ++changes; };
    track->SetPosition(120);
    track->SetPosition(900);
    EXPECT_EQ(track->GetPosition(), 300);
    EXPECT_EQ(track->PeerPosition(), 300);
    EXPECT_EQ(changes, 0);
    track->UserMove(-20);
    track->UserMove(-20);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(track->GetPosition(), -20);
}

}  // namespace
}  // namespace qmx
