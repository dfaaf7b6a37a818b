/*
 * Checks menu items, main menus and popup menus, from the shortcut codec up to what a Qt menu
 * really draws. Tests build small item trees under a local owner, act on them as code or as the
 * operator would, then read the state back. Handlers capture the test's locals by reference and
 * count or record their calls, so a test can tell a silent state change from a run handler. Only
 * the last test looks through the wrappers at the Qt actions themselves.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <string>
#include <vector>

#include "platform/controls/controls.h"
#include "platform/controls/menus.h"
#include "platform/controls/qt_menus_p.h"
#include "test_util/gui_test_env.h"

namespace qmx {
namespace {

// The session is ensured before each test body, because Qt cannot create a widget without an
// application object.
class MenusTest : public ::testing::Test {
protected:
    void SetUp() override { test::EnsureGuiSession(); }
};

// The owner and the parent are separate: the owner is the component given to the constructor, the
// parent is the item it appears under. Without a parent the item stays outside any menu until a
// test inserts it.
TMenuItem* NewItem(TComponent* owner, const std::string& caption, TMenuItem* parent = nullptr) {
    auto* item = new TMenuItem(owner);
    item->SetCaption(caption);
    if (parent) parent->Add(item);
    return item;
}

TEST_F(MenusTest, ShortCutTextRoundTrip) {
    struct Case {
        TShortCut sc;
        const char* text;
    };
    // A shortcut is one number: the key code with the modifier bits or-ed in, so a key without
    // modifiers is just its code.
    const Case cases[] = {
        {static_cast<TShortCut>(scCtrl | 'S'), "Ctrl+S"},
        {vk::F5, "F5"},
        {static_cast<TShortCut>(scShift | vk::Delete), "Shift+Del"},
        {static_cast<TShortCut>(scAlt | vk::Return), "Alt+Enter"},
        {static_cast<TShortCut>(scShift | scCtrl | vk::F12), "Shift+Ctrl+F12"},
        {static_cast<TShortCut>(scCtrl | '1'), "Ctrl+1"},
        {vk::Prior, "PgUp"},
    };
    // Checking both directions pins one spelling per code, including the order "Shift+Ctrl+" when
    // both modifiers are set.
    for (const Case& c : cases) {
        EXPECT_EQ(ShortCutToText(c.sc), c.text);
        EXPECT_EQ(TextToShortCut(c.text), c.sc) << c.text;
    }
    EXPECT_EQ(TextToShortCut("ctrl+s"), scCtrl | 'S');
    // Text without a key, or with an unknown modifier, gives 0, the same value that stands for no
    // shortcut and turns into empty text.
    EXPECT_EQ(TextToShortCut("Ctrl+"), 0);
    EXPECT_EQ(TextToShortCut("Hyper+X"), 0);
    EXPECT_EQ(TextToShortCut(""), 0);
    EXPECT_EQ(ShortCutToText(0), "");
    EXPECT_EQ(ShortCut('S', TShiftState{ssCtrl}), scCtrl | 'S');
    // A single & marks the hot key and is dropped, while && stands for one literal &.
    EXPECT_EQ(StripHotKey("&Plik && dane"), "Plik & dane");
}

TEST_F(MenusTest, RadioItemsOfOneGroupExcludeEachOtherAndCodeRunsNothing) {
    TComponent owner(nullptr);
    TPopupMenu menu(&owner);
    auto* a = NewItem(&owner, "&Numer punktu", &menu.Items());
    auto* b = NewItem(&owner, "&Czas", &menu.Items());
    auto* other = NewItem(&owner, "Other group", &menu.Items());
    int clicks = 0;
    for (TMenuItem* i : {a, b, other}) {
        i->SetRadioItem(true);
        i->OnClick = [&](TObject&) { ++clicks; };
    }
    // The group is changed before anything is checked. With all three in one group, checking a
    // would clear other and the later check on it would fail.
    other->SetGroupIndex(1);
    other->SetChecked(true);
    a->SetChecked(true);
    EXPECT_TRUE(a->GetChecked());
    b->SetChecked(true);
    EXPECT_FALSE(a->GetChecked());
    EXPECT_TRUE(b->GetChecked());
    EXPECT_TRUE(other->GetChecked());  // another group stays
    EXPECT_EQ(clicks, 0);  // code runs nothing

    // The operator's choice checks it, then its handler runs once.
    bool checkedInHandler = false;
    // This replaces a's counting handler. The count going from 0 to 1 therefore also shows that
    // b's handler stays silent when b loses its check.
    a->OnClick = [&](TObject& sender) {
        ++clicks;
        checkedInHandler = static_cast<TMenuItem&>(sender).GetChecked();
    };
    a->Click();
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(checkedInHandler);
    EXPECT_FALSE(b->GetChecked());

    // A plain item does not toggle on a click unless it checks itself.
    auto* plain = NewItem(&owner, "Pozycja kursora", &menu.Items());
    plain->Click();
    EXPECT_FALSE(plain->GetChecked());
    plain->AutoCheck = true;
    plain->Click();
    EXPECT_TRUE(plain->GetChecked());
}

TEST_F(MenusTest, RunTimeItemsGoWhereInsertedAndParentsFreeTheirItems) {
    TComponent owner(nullptr);
    TMainMenu menu(&owner);
    auto* file = NewItem(&owner, "&Plik", &menu.Items());
    auto* open = NewItem(&owner, "&Otwórz", file);
    auto* line = NewItem(&owner, "-", file);
    auto* exit = NewItem(&owner, "&Koniec", file);
    // These two have no owner, so they never count in the owner's component list used below.
    auto* recent1 = NewItem(nullptr, "1 a.dt2");
    auto* recent2 = NewItem(nullptr, "2 b.dt2");
    // The line is at index 1, so recent1 goes to 2 and recent2 to 3, which pushes the exit item
    // from 2 to 4.
    file->Insert(file->IndexOf(line) + 1, recent1);
    file->Insert(file->IndexOf(recent1) + 1, recent2);
    std::vector<std::string> captions;
    for (int i = 0; i < file->Count(); ++i) captions.push_back(file->Items(i)->GetCaption());
    EXPECT_EQ(captions, (std::vector<std::string>{"&Otwórz", "-", "1 a.dt2", "2 b.dt2", "&Koniec"}));
    EXPECT_TRUE(line->IsLine());
    // Find ignores both letter case and the & mark.
    EXPECT_EQ(file->Find("koniec"), exit);
    EXPECT_EQ(recent2->MenuIndex(), 3);
    EXPECT_EQ(recent2->GetParentMenu(), &menu);
    // Five items are present, so 99 is out of range. The rejected item stays with the owner but
    // not under file.
    EXPECT_THROW(file->Insert(99, NewItem(&owner, "x")), EListError);
    // file is already recent1's parent, so adding it below recent1 would close a loop in the tree.
    EXPECT_THROW(recent1->Add(file), EInvalidOperation);

    file->Delete(file->IndexOf(recent1));
    EXPECT_EQ(file->Count(), 4);
    file->Remove(recent2);
    EXPECT_EQ(recent2->Parent(), nullptr);
    // Remove only detaches the item. With neither parent nor owner left, the test has to free it.
    delete recent2;

    // The four that go are file, open, line and exit; the item from the failed insert stays in the
    // owner's list.
    const int before = owner.ComponentCount();
    delete file;  // its items go with it and leave the owner's list
    EXPECT_EQ(menu.Items().Count(), 0);
    EXPECT_EQ(owner.ComponentCount(), before - 4);
    (void)open;
}

TEST_F(MenusTest, ShortCutRunsOnlyVisibleEnabledItems) {
    TComponent owner(nullptr);
    TMainMenu menu(&owner);
    auto* file = NewItem(&owner, "&Plik", &menu.Items());
    auto* save = NewItem(&owner, "&Zapisz", file);
    auto* print = NewItem(&owner, "&Drukuj", file);
    save->SetShortCut(TextToShortCut("Ctrl+S"));
    print->SetShortCut(TextToShortCut("Ctrl+P"));
    int saves = 0, prints = 0;
    save->OnClick = [&](TObject&) { ++saves; };
    print->OnClick = [&](TObject&) { ++prints; };

    // IsShortCut does more than ask: on a match it runs the item's handler. Modifiers must match
    // exactly, so neither a bare S nor Ctrl+Shift+S counts.
    EXPECT_TRUE(menu.IsShortCut('S', TShiftState{ssCtrl}));
    EXPECT_EQ(saves, 1);
    EXPECT_FALSE(menu.IsShortCut('S', TShiftState{}));
    EXPECT_FALSE(menu.IsShortCut('S', TShiftState{ssCtrl, ssShift}));

    print->SetEnabled(false);
    EXPECT_FALSE(menu.IsShortCut('P', TShiftState{ssCtrl}));
    print->SetEnabled(true);
    file->SetVisible(false);  // a hidden top-level menu hides its shortcuts
    EXPECT_FALSE(menu.IsShortCut('P', TShiftState{ssCtrl}));
    file->SetVisible(true);
    EXPECT_TRUE(menu.IsShortCut('P', TShiftState{ssCtrl}));
    // The two refused calls, disabled item and hidden parent, ran nothing; only the last one
    // counts.
    EXPECT_EQ(prints, 1);
    EXPECT_EQ(menu.FindItemByShortCut(scCtrl | 'P'), print);
}

TEST_F(MenusTest, ContextRequestShowsTheControlsMenuAfterOnPopup) {
    TComponent owner(nullptr);
    auto* box = new TCustomControl(&owner);
    auto* menu = new TPopupMenu(&owner);
    NewItem(&owner, "&Kopiuj do schowka", &menu->Items());
    std::vector<std::string> seen;
    // Records whether the menu is already on screen when the handler runs; "not yet" proves
    // OnPopup comes first.
    menu->OnPopup = [&](TObject&) { seen.push_back(menu->PeerShowing() ? "shown" : "not yet"); };
    box->DoContextPopup(10, 20);  // no menu: nothing
    EXPECT_TRUE(seen.empty());

    box->SetPopupMenu(menu);
    box->DoContextPopup(30, 40);
    EXPECT_EQ(seen, std::vector<std::string>{"not yet"});
    EXPECT_EQ(menu->PopupComponent, box);
    EXPECT_EQ(menu->PopupPoint().X, 30);
    EXPECT_TRUE(menu->PeerShowing());
    menu->CloseUp();

    menu->AutoPopup = false;
    box->DoContextPopup(30, 40);
    // With AutoPopup off the request does not even reach OnPopup, so the earlier single entry
    // stays alone.
    EXPECT_EQ(seen.size(), 1u);
}

TEST_F(MenusTest, NoDanglingReferenceWhicheverGoesFirst) {
    TComponent owner(nullptr);
    auto* box = new TCustomControl(&owner);
    auto* menu = new TPopupMenu(&owner);
    box->SetPopupMenu(menu);
    delete menu;
    EXPECT_EQ(box->GetPopupMenu(), nullptr);
    box->DoContextPopup(1, 1);  // must not touch the freed menu

    // Now the opposite order: the control goes first, while the menu it used lives on.
    auto* menu2 = new TPopupMenu(&owner);
    auto* box2 = new TCustomControl(&owner);
    box2->SetPopupMenu(menu2);
    delete box2;
    delete menu2;  // must not touch the freed control
    SUCCEED();
}

TEST_F(MenusTest, PublishedPropertiesForTranslationAndStreams) {
    TComponent owner(nullptr);
    auto* item = new TMenuItem(&owner);
    // Values are set by property name and read back through the ordinary getters, so a name tied
    // to the wrong setter shows up.
    SetStrProp(*item, "Caption", "&Plik");
    SetStrProp(*item, "Hint", "Pliki");
    SetOrdProp(*item, "ShortCut", scCtrl | 'O');
    EXPECT_EQ(item->GetCaption(), "&Plik");
    EXPECT_EQ(item->GetHint(), "Pliki");
    EXPECT_EQ(item->GetShortCut(), scCtrl | 'O');
    EXPECT_TRUE(item->InheritsFrom("TMenuItem"));
    EXPECT_TRUE(TPopupMenu::StaticClassInfo().InheritsFrom("TMenu"));
}

// A line is a plain line with no text of its own, and a line that follows
// another (nothing visible between them) or ends the menu is not drawn: what
// the operator sees of the main window's File menu when a page hides the
// items between two lines.
TEST_F(MenusTest, LinesShowNoTextAndALineAfterALineIsNotDrawn) {
    TComponent owner(nullptr);
    TMainMenu menu(&owner);
    auto* file = NewItem(&owner, "&Plik", &menu.Items());
    NewItem(&owner, "&Otw\u00F3rz", file);
    NewItem(&owner, "-", file);
    // Hiding this item leaves three lines in a row, the third one disabled; only one of them may
    // be drawn.
    NewItem(&owner, "Generuj tras\u0119", file)->SetVisible(false);
    NewItem(&owner, "-", file);
    auto* disabledLine = NewItem(&owner, "-", file);
    disabledLine->SetEnabled(false);
    NewItem(&owner, "&Koniec", file);
    NewItem(&owner, "-", file);

    QMenuBar* bar = RuntimeMenuBar(menu);
    ASSERT_EQ(bar->actions().size(), 1);
    QMenu* shown = bar->actions().front()->menu();
    ASSERT_NE(shown, nullptr);
    std::vector<std::string> drawn;
    for (QAction* a : shown->actions()) {
        if (a->isSeparator()) EXPECT_TRUE(a->text().isEmpty()) << a->text().toStdString();
        // Drawing is judged by geometry, as an action can be in the list yet take up no room in
        // the menu.
        if (!shown->actionGeometry(a).isEmpty()) drawn.push_back(a->isSeparator() ? "line" : a->text().toStdString());
    }
    EXPECT_EQ(drawn, (std::vector<std::string>{"&Otw\u00F3rz", "line", "&Koniec"}));
    // The item keeps its caption: a line is still recognised by it.
    EXPECT_TRUE(disabledLine->IsLine());
}

}  // namespace
}  // namespace qmx
