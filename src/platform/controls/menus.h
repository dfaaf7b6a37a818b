// Menus: the main menu of a window, pop-up menus and their items.
//
// A menu item holds its sub-items in order; a main or pop-up menu holds its
// top-level items under one root item (Items()). Items are components (their
// owner is usually the window) and also belong to their parent item, which
// frees them with itself.
//
// Checked set from code runs nothing; a radio item that becomes checked
// unchecks the other radio items of its parent with the same GroupIndex.
// An operator's choice of an item (Click) checks a radio item first (and
// toggles an AutoCheck item), then runs OnClick.
//
// Key shortcuts are not registered with the GUI runtime: the window passes
// its keys to TMenu::IsShortCut, which runs the matching item.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/components/component.h"
#include "platform/controls/control_events.h"
#include "platform/controls/controls.h"

namespace qmx {

class TMenu;

// Key code in the low byte, modifiers in the high bits.
using TShortCut = uint16_t;
inline constexpr TShortCut scShift = 0x2000;
inline constexpr TShortCut scCtrl = 0x4000;
inline constexpr TShortCut scAlt = 0x8000;
inline constexpr TShortCut scNone = 0;

TShortCut ShortCut(uint16_t key, TShiftState shift);
// "Ctrl+S", "Shift+Del", "F5", "Alt+Enter"; empty for 0 or an unnamed key.
std::string ShortCutToText(TShortCut shortCut);
// The reverse (modifier and key names without regard to case); 0 when the
// text names no key.
TShortCut TextToShortCut(std::string_view text);
// The caption without its accelerator marks ("&&" stays one "&").
std::string StripHotKey(std::string_view caption);

class TMenuItem : public TComponent {
    QMX_DECLARE_CLASS(TMenuItem)
public:
    explicit TMenuItem(TComponent* owner);
    ~TMenuItem() override;

    // ---- sub-items ----
    int Count() const { return static_cast<int>(items_.size()); }
    TMenuItem* Items(int index) const;  // EListError out of range
    TMenuItem* operator[](int index) const { return Items(index); }
    void Add(TMenuItem* item);
    // Places the item before `index` (Count appends); it leaves its old parent.
    void Insert(int index, TMenuItem* item);
    // Frees the item at index.
    void Delete(int index);
    // Takes the item out without freeing it.
    void Remove(TMenuItem* item);
    void Clear();  // frees every sub-item
    int IndexOf(const TMenuItem* item) const;
    // Sub-item by caption, ignoring '&' and case; nullptr when none.
    TMenuItem* Find(std::string_view caption) const;
    TMenuItem* Parent() const { return parent_; }
    int MenuIndex() const { return parent_ ? parent_->IndexOf(this) : -1; }
    // The menu this item belongs to (through its parents), nullptr when none.
    TMenu* GetParentMenu() const;
    bool IsLine() const { return caption_ == "-"; }

    // ---- properties ----
    const std::string& GetCaption() const { return caption_; }
    void SetCaption(const std::string& caption);
    bool GetChecked() const { return check_.Checked(); }
    void SetChecked(bool checked);
    bool GetRadioItem() const { return check_.RadioItem; }
    void SetRadioItem(bool value);
    int GetGroupIndex() const { return check_.GroupIndex; }
    void SetGroupIndex(int value) { check_.GroupIndex = value; }
    bool AutoCheck = false;
    bool GetEnabled() const { return enabled_; }
    void SetEnabled(bool value);
    bool GetVisible() const { return visible_; }
    void SetVisible(bool value);
    TShortCut GetShortCut() const { return shortCut_; }
    void SetShortCut(TShortCut value);
    const std::string& GetHint() const { return hint_; }
    void SetHint(const std::string& value) { hint_ = value; }
    int ImageIndex = -1;
    TNotifyEvent OnClick;

    // The operator chose the item (also what a shortcut runs).
    virtual void Click();

    // ---- streaming ----
    bool HasParent() const override { return true; }
    TComponent* GetParentComponent() const override;
    void SetParentComponent(TComponent* parent) override;
    void GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) override;

    // The runtime's action and sub-menu of this item (platform only).
    struct TRuntime;
    TRuntime& Runtime() const { return *runtime_; }

private:
    friend class TMenu;
    friend class TPopupMenu;
    void TurnRadioSiblingsOff();
    void ChildrenChanged();
    void ShowState();
    // Runs the item whose shortcut matches among the visible, enabled items.
    bool RunShortCut(TShortCut sc);

    TMenuItem* parent_ = nullptr;
    TMenu* menu_ = nullptr;  // set on a menu's root item only
    std::vector<TMenuItem*> items_;
    std::string caption_;
    TMenuCheckState check_;
    bool enabled_ = true;
    bool visible_ = true;
    TShortCut shortCut_ = 0;
    std::string hint_;
    std::unique_ptr<TRuntime> runtime_;
};

class TMenu : public TComponent {
    QMX_DECLARE_CLASS(TMenu)
public:
    explicit TMenu(TComponent* owner);
    ~TMenu() override;
    // The root item holding the top-level items.
    TMenuItem& Items() const { return *root_; }
    // Runs the OnClick of the visible, enabled item (with visible, enabled
    // parents) whose shortcut is key with the shift state; true when one ran.
    bool IsShortCut(uint16_t key, TShiftState shift);
    // Item by shortcut anywhere in the menu, nullptr when none.
    TMenuItem* FindItemByShortCut(TShortCut sc) const;
    void GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) override;

protected:
    // The top-level item list changed (the runtime's bar or menu follows it).
    virtual void TopItemsChanged() {}

private:
    friend class TMenuItem;
    std::unique_ptr<TMenuItem> root_;
};

class TMainMenu : public TMenu {
    QMX_DECLARE_CLASS(TMainMenu)
public:
    explicit TMainMenu(TComponent* owner);
    ~TMainMenu() override;
    struct TBar;

protected:
    void TopItemsChanged() override;

private:
    friend struct TMainMenuAccess;
    std::unique_ptr<TBar> bar_;
};

class TPopupMenu : public TMenu {
    QMX_DECLARE_CLASS(TPopupMenu)
public:
    explicit TPopupMenu(TComponent* owner);
    ~TPopupMenu() override;
    // Runs OnPopup, then shows the menu at the screen point without waiting.
    virtual void Popup(int x, int y);
    TPoint PopupPoint() const { return popupPoint_; }
    // The control whose context request showed the menu last.
    TComponent* PopupComponent = nullptr;
    bool AutoPopup = true;
    TNotifyEvent OnPopup;
    // The menu is on screen (for checks).
    bool PeerShowing() const;
    // Closes it when shown.
    void CloseUp();

    // Controls using this menu (TControl::SetPopupMenu keeps the list).
    void ControlUses(TControl* control);
    void ControlForgets(TControl* control);

protected:
    void Notification(TComponent* component, TOperation operation) override;
    void TopItemsChanged() override;

private:
    std::vector<TComponent*> users_;
    TPoint popupPoint_{};
};

}  // namespace qmx
