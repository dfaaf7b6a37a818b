/*
 * Keeps a tree of menu items, mirrors it into Qt actions and menus, and converts shortcuts between
 * codes and text. An item pushes its own state to its QAction through ShowState, and changes to
 * its children refill its QMenu through ChildrenChanged. A menu holds a hidden root item whose
 * children are the top-level entries. Clicks from Qt and keys passed to IsShortCut both end in
 * Click, which updates the check mark before it calls OnClick.
 */
#include "platform/controls/menus.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

#include <algorithm>
#include <cctype>

#include "platform/controls/qt_controls_p.h"
#include "platform/controls/qt_menus_p.h"
#include "platform/components/strings.h"

namespace qmx {

namespace {

struct TKeyName {
    uint16_t Key;
    std::string_view Name;
};

constexpr TKeyName kKeyNames[] = {
    {vk::Back, "BkSp"},  {vk::Tab, "Tab"},     {vk::Return, "Enter"}, {vk::Escape, "Esc"}, {vk::Space, "Space"},
    {vk::Prior, "PgUp"}, {vk::Next, "PgDn"},   {vk::End, "End"},      {vk::Home, "Home"},  {vk::Left, "Left"},
    {vk::Up, "Up"},      {vk::Right, "Right"}, {vk::Down, "Down"},    {vk::Insert, "Ins"}, {vk::Delete, "Del"},
};

struct TModifierName {
    TShortCut Bit;
    std::string_view Name;
};
constexpr TModifierName kModifiers[] = {{scShift, "Shift+"}, {scCtrl, "Ctrl+"}, {scAlt, "Alt+"}};

// Letters and digits are their own codes, function keys are counted from F1 (vk::F1 + 4 gives
// "F5"), and the rest come from the table. An empty result means the key has no text form.
std::string KeyName(uint16_t key) {
    if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) return std::string(1, static_cast<char>(key));
    if (key >= vk::F1 && key <= vk::F12) return "F" + std::to_string(key - vk::F1 + 1);
    for (const TKeyName& k : kKeyNames)
        if (k.Key == key) return std::string(k.Name);
    return {};
}

bool StartsWithText(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && CompareTextFolded(s.substr(0, prefix.size()), prefix) == 0;
}

}  // namespace

TShortCut ShortCut(uint16_t key, TShiftState shift) {
    TShortCut sc = key & 0xFF;
    if (shift.Contains(ssShift)) sc |= scShift;
    if (shift.Contains(ssCtrl)) sc |= scCtrl;
    if (shift.Contains(ssAlt)) sc |= scAlt;
    return sc;
}

std::string ShortCutToText(TShortCut shortCut) {
    const std::string key = KeyName(shortCut & 0xFF);
    // A key with no name gives empty text, never modifiers alone. 'S' with scCtrl and scShift
    // gives "Shift+Ctrl+S", in the order of kModifiers.
    if (key.empty()) return {};
    std::string text;
    for (const TModifierName& m : kModifiers)
        if (shortCut & m.Bit) text += m.Name;
    return text + key;
}

// Repeats passes over the modifiers until one strips nothing, so their order is free.
// "Ctrl+Shift+S" loses "Ctrl+" in the first pass and "Shift+" in the second, then "S" supplies the
// key. Text that names no key returns 0, even if modifiers were read.
TShortCut TextToShortCut(std::string_view text) {
    TShortCut mods = 0;
    for (bool found = true; found;) {
        found = false;
        for (const TModifierName& m : kModifiers) {
            if (StartsWithText(text, m.Name) && text.size() > m.Name.size()) {
                mods |= m.Bit;
                text.remove_prefix(m.Name.size());
                found = true;
            }
        }
    }
    if (text.empty()) return 0;
    if (text.size() == 1) {
        const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return mods | static_cast<TShortCut>(c);
        return 0;
    }
    for (uint16_t f = vk::F1; f <= vk::F12; ++f)
        if (CompareTextFolded(text, KeyName(f)) == 0) return mods | f;
    for (const TKeyName& k : kKeyNames)
        if (CompareTextFolded(text, k.Name) == 0) return mods | k.Key;
    return 0;
}

// "&File" becomes "File" and "A && B" becomes "A & B"; a lone ampersand at the end is dropped.
std::string StripHotKey(std::string_view caption) {
    std::string out;
    out.reserve(caption.size());
    for (size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&') {
            if (i + 1 < caption.size() && caption[i + 1] == '&') {
                out += '&';
                ++i;
            }
            continue;
        }
        out += caption[i];
    }
    return out;
}

// ---- runtime parts ----------------------------------------------------------------

struct TMenuItem::TRuntime {
    // A QPointer turns null when Qt deletes the object first, so the destructor then deletes
    // nothing.
    QPointer<QAction> Action;
    QPointer<QMenu> SubMenu;
    ~TRuntime() {
        delete SubMenu.data();
        delete Action.data();
    }
};

struct TMainMenu::TBar {
    QPointer<QMenuBar> Bar;
    ~TBar() { delete Bar.data(); }
};

namespace {

// Puts the items' actions into a menu or bar in order.
void FillWidget(QWidget& widget, const TMenuItem& parent) {
    // removeAction only detaches, as the actions belong to their items. Emptying the widget before
    // adding makes its order match the items.
    for (QAction* a : widget.actions()) widget.removeAction(a);
    for (int i = 0; i < parent.Count(); ++i) widget.addAction(parent.Items(i)->Runtime().Action);
}

}  // namespace

struct TMainMenuAccess {
    static QMenuBar* Bar(TMainMenu& menu) {
        if (!menu.bar_->Bar) {
            menu.bar_->Bar = new QMenuBar();
            menu.bar_->Bar->setNativeMenuBar(false);
            FillWidget(*menu.bar_->Bar, menu.Items());
        }
        return menu.bar_->Bar;
    }
};

QMenuBar* RuntimeMenuBar(TMainMenu& menu) { return TMainMenuAccess::Bar(menu); }

QMenu* RuntimePopupMenu(TPopupMenu& menu) { return menu.Items().Runtime().SubMenu; }

// ---- TMenuItem -------------------------------------------------------------------------

// clang-format off
QMX_BEGIN_CLASS(TMenuItem, TComponent)
    .Str("Caption", &TMenuItem::GetCaption, &TMenuItem::SetCaption)
    .Bool("Checked", &TMenuItem::GetChecked, &TMenuItem::SetChecked).Default(false)
    .Bool("Enabled", &TMenuItem::GetEnabled, &TMenuItem::SetEnabled).Default(true)
    .Bool("Visible", &TMenuItem::GetVisible, &TMenuItem::SetVisible).Default(true)
    .Bool("RadioItem", &TMenuItem::GetRadioItem, &TMenuItem::SetRadioItem).Default(false)
    .Int("GroupIndex", &TMenuItem::GetGroupIndex, &TMenuItem::SetGroupIndex).Default(0)
    .Bool("AutoCheck", &TMenuItem::AutoCheck).Default(false)
    .Int("ShortCut", &TMenuItem::GetShortCut, &TMenuItem::SetShortCut).Default(0)
    .Str("Hint", &TMenuItem::GetHint, &TMenuItem::SetHint)
    .Int("ImageIndex", &TMenuItem::ImageIndex).Default(-1)
    .Event("OnClick", &TMenuItem::OnClick)
QMX_END_CLASS()
// clang-format on

TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner), runtime_(std::make_unique<TRuntime>()) {
    check_.TurnSiblingsOff = [this] { TurnRadioSiblingsOff(); };
    runtime_->Action = new QAction();
    QObject::connect(runtime_->Action, &QAction::triggered, runtime_->Action,
                     [this](bool) { GuardEvent(this, [&] { Click(); }); });
    ShowState();
}

TMenuItem::~TMenuItem() {
    Destroying();
    // Each child is unlinked before it is deleted; otherwise its destructor would call Remove on
    // this item in the middle of its own teardown.
    while (!items_.empty()) {
        TMenuItem* child = items_.back();
        items_.pop_back();
        child->parent_ = nullptr;
        delete child;
    }
    if (parent_) parent_->Remove(this);
    runtime_.reset();
}

TMenuItem* TMenuItem::Items(int index) const {
    if (index < 0 || index >= Count()) throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    return items_[static_cast<size_t>(index)];
}

void TMenuItem::Add(TMenuItem* item) { Insert(Count(), item); }

void TMenuItem::Insert(int index, TMenuItem* item) {
    if (!item) return;
    if (item == this) throw EInvalidOperation("A menu item cannot hold itself");
    // Walking up from this item refuses any ancestor, which would close the tree into a loop that
    // GetParentMenu could never climb out of.
    for (TMenuItem* p = this; p; p = p->parent_)
        if (p == item) throw EInvalidOperation("A menu item cannot hold its own parent");
    // An item has one parent at a time. The index counts after it has left the old one: with A, B
    // and C, Insert(2, A) gives B, C, A.
    if (item->parent_) item->parent_->Remove(item);
    if (index < 0 || index > Count()) throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    items_.insert(items_.begin() + index, item);
    item->parent_ = this;
    ChildrenChanged();
}

void TMenuItem::Delete(int index) { delete Items(index); }

// Unlinks the item without deleting it; an item not in the list is ignored. While this item is
// being destroyed its widgets are not refilled.
void TMenuItem::Remove(TMenuItem* item) {
    auto it = std::find(items_.begin(), items_.end(), item);
    if (it == items_.end()) return;
    items_.erase(it);
    item->parent_ = nullptr;
    if (!IsDestroying()) ChildrenChanged();
}

// The loop ends because each child's destructor calls Remove on this item, which shortens the
// list.
void TMenuItem::Clear() {
    while (!items_.empty()) delete items_.back();
}

int TMenuItem::IndexOf(const TMenuItem* item) const {
    auto it = std::find(items_.begin(), items_.end(), item);
    return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

// Looks at direct children only and ignores hot-key marks on both sides, so "Open" finds "&Open";
// the first match wins.
TMenuItem* TMenuItem::Find(std::string_view caption) const {
    const std::string wanted = StripHotKey(caption);
    for (TMenuItem* item : items_)
        if (CompareTextFolded(StripHotKey(item->caption_), wanted) == 0) return item;
    return nullptr;
}

// Only a menu's root has menu_ set, so the climb goes to the top. An item outside a menu gives
// null.
TMenu* TMenuItem::GetParentMenu() const {
    const TMenuItem* top = this;
    while (top->parent_) top = top->parent_;
    return top->menu_;
}

void TMenuItem::SetCaption(const std::string& caption) {
    caption_ = caption;
    ShowState();
}

void TMenuItem::SetChecked(bool checked) {
    check_.SetChecked(checked);
    ShowState();
}

void TMenuItem::SetRadioItem(bool value) {
    check_.RadioItem = value;
    ShowState();
}

void TMenuItem::SetEnabled(bool value) {
    enabled_ = value;
    ShowState();
}

void TMenuItem::SetVisible(bool value) {
    visible_ = value;
    ShowState();
}

void TMenuItem::SetShortCut(TShortCut value) {
    shortCut_ = value;
    ShowState();
}

// Affects siblings that are radio items with the same GroupIndex. They are unchecked through
// check_ directly, not through SetChecked, so ShowState must be called for each one changed.
void TMenuItem::TurnRadioSiblingsOff() {
    if (!parent_) return;
    for (TMenuItem* other : parent_->items_) {
        if (other == this || !other->check_.RadioItem || other->check_.GroupIndex != check_.GroupIndex) continue;
        if (other->check_.Checked()) {
            other->check_.UncheckByGroup();
            other->ShowState();
        }
    }
}

void TMenuItem::Click() {
    // A radio item stays checked when clicked again, while AutoCheck flips the mark.
    if (check_.RadioItem) SetChecked(true);
    else if (AutoCheck) SetChecked(!check_.Checked());
    else ShowState();  // the runtime may have toggled its own mark
    if (OnClick) OnClick(*this);
}

void TMenuItem::ShowState() {
    QAction* a = runtime_ ? runtime_->Action.data() : nullptr;
    if (!a) return;
    // Keeps the setters below from emitting the action's signals while the state is copied into
    // it.
    QSignalBlocker block(a);
    a->setSeparator(IsLine());
    // A line has no text: the runtime draws a separator with text as a
    // titled section, which it never merges with the line next to it.
    QString text;
    if (!IsLine()) {
        text = QString::fromStdString(caption_);
        const std::string sc = ShortCutToText(shortCut_);
        // Qt shows text after a tab in the menu's shortcut column. It is only text here: the key
        // itself is handled through TMenu::IsShortCut.
        if (!sc.empty()) text += QLatin1Char('\t') + QString::fromStdString(sc);
    }
    a->setText(text);
    a->setEnabled(enabled_);
    a->setVisible(visible_);
    // Comes before setChecked because a mark needs a checkable action; a plain item with Checked
    // set becomes checkable too.
    a->setCheckable(check_.RadioItem || AutoCheck || check_.Checked());
    a->setChecked(check_.Checked());
}

// The QMenu is made for the first child, or even without children for a menu's root. It is then
// kept, and only emptied and detached from the action when the children go.
void TMenuItem::ChildrenChanged() {
    if (!runtime_) return;
    if (!items_.empty() || menu_) {
        if (!runtime_->SubMenu) {
            runtime_->SubMenu = new QMenu();
            // Two lines with nothing shown between them show as one; a line
            // at either end is not shown.
            runtime_->SubMenu->setSeparatorsCollapsible(true);
        }
        FillWidget(*runtime_->SubMenu, *this);
    } else if (runtime_->SubMenu) {
        FillWidget(*runtime_->SubMenu, *this);
    }
    if (runtime_->Action)
        runtime_->Action->setMenu(items_.empty() ? static_cast<QMenu*>(nullptr) : runtime_->SubMenu.data());
    if (menu_) menu_->TopItemsChanged();
}

// Searches depth first and stops at the first match. A hidden or disabled item shuts out its whole
// subtree, and an item with children is searched but not clicked itself.
bool TMenuItem::RunShortCut(TShortCut sc) {
    for (size_t i = 0; i < items_.size(); ++i) {
        TMenuItem* item = items_[i];
        if (!item->visible_ || !item->enabled_) continue;
        if (item->items_.empty()) {
            if (item->shortCut_ == sc) {
                item->Click();
                return true;
            }
        } else if (item->RunShortCut(sc)) {
            return true;
        }
    }
    return false;
}

// Keeps the root hidden: a top-level item names the menu as its parent, and SetParentComponent
// turns that menu back into its root.
TComponent* TMenuItem::GetParentComponent() const {
    if (!parent_) return nullptr;
    if (parent_->menu_) return parent_->menu_;
    return parent_;
}

void TMenuItem::SetParentComponent(TComponent* parent) {
    if (auto* menu = dynamic_cast<TMenu*>(parent)) menu->Items().Add(this);
    else if (auto* item = dynamic_cast<TMenuItem*>(parent)) item->Add(this);
}

void TMenuItem::GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) {
    for (TMenuItem* item : std::vector<TMenuItem*>(items_))
        if (item->Owner() == root) proc(item);
}

// ---- TMenu ------------------------------------------------------------------------

// clang-format off
QMX_BEGIN_CLASS(TMenu, TComponent)
QMX_END_CLASS()
// clang-format on

TMenu::TMenu(TComponent* owner) : TComponent(owner), root_(std::make_unique<TMenuItem>(nullptr)) {
    root_->menu_ = this;
}

TMenu::~TMenu() {
    Destroying();
    // Cut first, so nothing in the root's teardown can call back into a menu that is partly
    // destroyed.
    root_->menu_ = nullptr;
    root_.reset();
}

bool TMenu::IsShortCut(uint16_t key, TShiftState shift) {
    // Without modifiers, key 0 would give shortcut 0 and click the first enabled item that has no
    // shortcut.
    if (key == 0) return false;
    return root_->RunShortCut(ShortCut(key, shift));
}

// Unlike RunShortCut, this also finds hidden and disabled items and items with children. Zero
// finds nothing, as it means no shortcut.
TMenuItem* TMenu::FindItemByShortCut(TShortCut sc) const {
    std::vector<const TMenuItem*> stack{root_.get()};
    while (!stack.empty()) {
        const TMenuItem* item = stack.back();
        stack.pop_back();
        for (int i = item->Count() - 1; i >= 0; --i) {
            TMenuItem* child = item->Items(i);
            if (child->GetShortCut() == sc && sc != 0) return child;
            stack.push_back(child);
        }
    }
    return nullptr;
}

void TMenu::GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) {
    root_->GetChildren(proc, root);
}

// ---- TMainMenu ----------------------------------------------------------------------

// clang-format off
QMX_BEGIN_CLASS(TMainMenu, TMenu)
QMX_END_CLASS()
// clang-format on

TMainMenu::TMainMenu(TComponent* owner) : TMenu(owner), bar_(std::make_unique<TBar>()) {}

TMainMenu::~TMainMenu() { bar_.reset(); }

void TMainMenu::TopItemsChanged() {
    if (bar_ && bar_->Bar) FillWidget(*bar_->Bar, Items());
}

// ---- TPopupMenu ----------------------------------------------------------------------

// clang-format off
QMX_BEGIN_CLASS(TPopupMenu, TMenu)
    .Bool("AutoPopup", &TPopupMenu::AutoPopup).Default(true)
    .Event("OnPopup", &TPopupMenu::OnPopup)
QMX_END_CLASS()
// clang-format on

TPopupMenu::TPopupMenu(TComponent* owner) : TMenu(owner) {
    // Without this call the QMenu would appear only with the first item, and RuntimePopupMenu
    // would return null for an empty pop-up.
    Items().ChildrenChanged();  // the root's runtime menu is the pop-up
}

TPopupMenu::~TPopupMenu() {
    Destroying();
    // Controls showing this menu forget it.
    while (!users_.empty()) {
        auto* control = static_cast<TControl*>(users_.back());
        control->SetPopupMenu(nullptr);
        // Shortens the list in any case, so the loop ends whether or not the control called
        // ControlForgets.
        std::erase(users_, static_cast<TComponent*>(control));
    }
}

void TPopupMenu::Popup(int x, int y) {
    // Stored before OnPopup so the handler finds the current point. The QMenu is fetched after the
    // handler, so it shows the items added there; popup does not wait for the menu to close.
    popupPoint_ = TPoint{x, y};
    if (OnPopup) OnPopup(*this);
    if (QMenu* m = Items().Runtime().SubMenu) m->popup(QPoint(x, y));
}

bool TPopupMenu::PeerShowing() const {
    const QMenu* m = Items().Runtime().SubMenu;
    return m && m->isVisible();
}

void TPopupMenu::CloseUp() {
    if (QMenu* m = Items().Runtime().SubMenu) m->hide();
}

// Nothing is left to do: ChildrenChanged has already refilled the root's QMenu, which is the
// pop-up itself, before calling this.
void TPopupMenu::TopItemsChanged() {}

// A control is listed once however often it calls. FreeNotification asks for word of its
// destruction, so Notification can drop the pointer before it goes stale.
void TPopupMenu::ControlUses(TControl* control) {
    if (std::find(users_.begin(), users_.end(), control) != users_.end()) return;
    users_.push_back(control);
    FreeNotification(control);
}

void TPopupMenu::ControlForgets(TControl* control) {
    std::erase(users_, static_cast<TComponent*>(control));
    RemoveFreeNotification(control);
}

void TPopupMenu::Notification(TComponent* component, TOperation operation) {
    // A control using this menu is going: drop it without touching it.
    if (operation == opRemove) std::erase(users_, component);
    TMenu::Notification(component, operation);
}

}  // namespace qmx
