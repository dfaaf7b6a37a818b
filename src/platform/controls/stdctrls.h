// The standard controls: labels, buttons, check boxes, radio buttons, group
// boxes, edits, memos, combo boxes, list boxes and scroll bars.
//
// Each control keeps its state in the models of control_events.h, so what
// runs when code sets a state follows those rules by construction. What the
// operator does arrives through the User... operations (the peer's signals
// call them too), which tests call to act as the operator.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/controls/control_events.h"
#include "platform/controls/controls.h"
#include "platform/components/strings.h"

namespace qmx {

class TImageCanvas;

enum TTextLayout : uint8_t { tlTop, tlCenter, tlBottom };
QMX_ENUM_NAMES(TTextLayout, "tlTop", "tlCenter", "tlBottom")

// Caption text without the accelerator marks: "&&" stays as "&", a lone "&"
// is dropped. accelIndex gets the byte index of the underlined character in
// the result (-1: none).
std::string StripAccelChars(const std::string& caption, int* accelIndex = nullptr);

// Draws a 3-D frame of the given width just inside rect (top and left in
// topColor, bottom and right in bottomColor) and shrinks rect by it.
void Frame3D(TCanvas& canvas, TRect& rect, TColor topColor, TColor bottomColor, int width);

// Text size of a font at the screen resolution (no control needed).
TSize MeasureText(const TFont& font, std::string_view text);

// ---- TLabel ---------------------------------------------------------------------

class TLabel : public TGraphicControl {
    QMX_DECLARE_CLASS(TLabel)
public:
    explicit TLabel(TComponent* owner);
    ~TLabel() override;

    TAlignment GetAlignment() const { return alignment_; }
    void SetAlignment(TAlignment v);
    TTextLayout GetLayout() const { return layout_; }
    void SetLayout(TTextLayout v);
    // AutoSize: the label takes the size of its text (not while WordWrap
    // keeps the width; then only the height follows).
    bool GetAutoSize() const { return autoSize_; }
    void SetAutoSize(bool v);
    bool GetWordWrap() const { return wordWrap_; }
    void SetWordWrap(bool v);
    bool GetTransparent() const { return transparent_; }
    void SetTransparent(bool v);
    bool GetShowAccelChar() const { return showAccelChar_; }
    void SetShowAccelChar(bool v);
    TWinControl* FocusControl = nullptr;

    void Paint() override;
    // Size the text needs with the label's font.
    TSize TextSize() const;
    // How often the text was measured: a caption or font change that leaves
    // the text, the font's shape and the wrap width as they were reuses
    // the last size.
    int TextMeasurements() const { return measurements_; }

protected:
    void TextChanged() override;
    void ApplyColorAndFont() override;

private:
    // What the measured size depends on (not the colour).
    struct TMeasureKey {
        std::string Text;
        std::string FontName;
        int FontHeight = 0;
        TFontStyles FontStyle;
        TFontCharset FontCharset = 0;
        TFontPitch FontPitch = fpDefault;
        int FontOrientation = 0;
        int FontPixelsPerInch = 0;
        int WrapWidth = 0;  // 0: no wrapping
        bool operator==(const TMeasureKey&) const = default;
    };
    void AdjustBounds();
    std::string ShownText() const;
    mutable TMeasureKey measuredKey_;
    mutable TSize measuredSize_{};
    mutable int measurements_ = 0;
    TAlignment alignment_ = taLeftJustify;
    TTextLayout layout_ = tlTop;
    bool autoSize_ = true;
    bool wordWrap_ = false;
    bool transparent_ = false;
    bool showAccelChar_ = true;
};

// ---- buttons ----------------------------------------------------------------------

class TButtonControl : public TWinControl {
    QMX_DECLARE_CLASS(TButtonControl)
public:
    explicit TButtonControl(TComponent* owner);
};

class TButton : public TButtonControl {
    QMX_DECLARE_CLASS(TButton)
public:
    explicit TButton(TComponent* owner);
    ~TButton() override;

    int ModalResult = 0;  // mrNone
    bool GetDefault() const { return default_; }
    void SetDefault(bool v);
    bool Cancel = false;

    // Sets the window's modal result (when not mrNone) and runs OnClick.
    void Click() override;
    // The operator pressed the button.
    void UserClick() { Click(); }

protected:
    // A subclass with its own push-button peer (a QPushButton class).
    TButton(TComponent* owner, QWidget* peer);
    void TextChanged() override;

private:
    bool default_ = false;
};

enum TCheckBoxState : uint8_t { cbUnchecked, cbChecked, cbGrayed };
QMX_ENUM_NAMES(TCheckBoxState, "cbUnchecked", "cbChecked", "cbGrayed")

class TCheckBox : public TButtonControl {
    QMX_DECLARE_CLASS(TCheckBox)
public:
    explicit TCheckBox(TComponent* owner);
    ~TCheckBox() override;

    // Changing Checked from code runs OnClick (either way).
    bool GetChecked() const { return state_.Checked(); }
    void SetChecked(bool v);
    // Checked, and OnClick runs once even when it already was.
    void CheckAndClick();
    // Grayed is a third look; Checked reads false while grayed.
    TCheckBoxState GetState() const;
    void SetState(TCheckBoxState v);
    bool AllowGrayed = false;
    TAlignment GetAlignment() const { return alignment_; }
    void SetAlignment(TAlignment v);

    // The operator clicked the box: toggles it (OnClick runs).
    void UserClick();
    // What the peer shows (checks without the runtime's headers).
    bool PeerChecked() const;

protected:
    void TextChanged() override;

private:
    void ShowState();
    TCheckState state_;
    bool grayed_ = false;
    TAlignment alignment_ = taRightJustify;
};

class TRadioButton : public TButtonControl {
    QMX_DECLARE_CLASS(TRadioButton)
public:
    explicit TRadioButton(TComponent* owner);
    ~TRadioButton() override;

    // Becoming checked turns the other radio buttons of the parent off and
    // runs OnClick; unchecking runs nothing.
    bool GetChecked() const { return state_.Checked(); }
    void SetChecked(bool v);
    void CheckAndClick();
    TAlignment GetAlignment() const { return alignment_; }
    void SetAlignment(TAlignment v);

    void UserClick();
    bool PeerChecked() const;

protected:
    void TextChanged() override;

private:
    void ShowState();
    TRadioState state_;
    TAlignment alignment_ = taRightJustify;
};

// ---- group boxes ------------------------------------------------------------------------

class TCustomGroupBox : public TWinControl {
    QMX_DECLARE_CLASS(TCustomGroupBox)
public:
    explicit TCustomGroupBox(TComponent* owner);
    ~TCustomGroupBox() override;

protected:
    // Children align inside the frame, below the caption.
    TRect AlignRect() const override;
    void TextChanged() override;
};

class TGroupBox : public TCustomGroupBox {
    QMX_DECLARE_CLASS(TGroupBox)
public:
    explicit TGroupBox(TComponent* owner);
};

// ---- edits ----------------------------------------------------------------------------------

enum TEditCharCase : uint8_t { ecNormal, ecUpperCase, ecLowerCase };
QMX_ENUM_NAMES(TEditCharCase, "ecNormal", "ecUpperCase", "ecLowerCase")

class TCustomEdit : public TWinControl {
    QMX_DECLARE_CLASS(TCustomEdit)
public:
    explicit TCustomEdit(TComponent* owner);
    ~TCustomEdit() override;

    TNotifyEvent OnChange;
    bool Modified = false;

    int GetMaxLength() const { return maxLength_; }
    virtual void SetMaxLength(int v);
    bool GetReadOnly() const { return readOnly_; }
    virtual void SetReadOnly(bool v);
    TBorderStyle GetBorderStyle() const { return borderStyle_; }
    virtual void SetBorderStyle(TBorderStyle v);
    bool AutoSelect = true;
    TEditCharCase GetCharCase() const { return charCase_; }
    void SetCharCase(TEditCharCase v);

    void Clear() { SetText(std::string()); }
    virtual void SelectAll() = 0;
    virtual int GetSelStart() const = 0;
    virtual void SetSelStart(int v) = 0;
    virtual int GetSelLength() const = 0;
    virtual void SetSelLength(int v) = 0;
    virtual std::string GetSelText() const = 0;

protected:
    // The text changed (by code or by the operator): runs OnChange.
    virtual void Change();
    std::string ApplyCharCase(std::string text) const;

private:
    int maxLength_ = 0;
    bool readOnly_ = false;
    TBorderStyle borderStyle_ = bsSingle;
    TEditCharCase charCase_ = ecNormal;
};

// One-line edit. Text set from code runs OnChange when it differs.
class TEdit : public TCustomEdit {
    QMX_DECLARE_CLASS(TEdit)
public:
    explicit TEdit(TComponent* owner);
    ~TEdit() override;

    char GetPasswordChar() const { return passwordChar_; }
    void SetPasswordChar(char c);
    void SetMaxLength(int v) override;
    void SetReadOnly(bool v) override;
    void SetBorderStyle(TBorderStyle v) override;

    void SelectAll() override;
    int GetSelStart() const override;
    void SetSelStart(int v) override;
    int GetSelLength() const override;
    void SetSelLength(int v) override;
    std::string GetSelText() const override;
    // Replaces the selection (runs OnChange when the text changes).
    void SetSelText(const std::string& text);

    // ---- the operator ----
    // Types one character at the cursor: DoKeyPress sees it first and may
    // change it or take it (0); then it replaces the selection.
    void UserKeyPress(char key);
    // The operator's edit left this text in the field.
    void UserType(const std::string& text);
    // What the peer shows.
    std::string PeerText() const;

protected:
    std::string GetTextValue() const override { return state_.Text(); }
    void SetTextValue(const std::string& text) override;
    // Shows the model's text on the peer without echoing the signal.
    void ShowText();

private:
    friend class TEditPeerAccess;
    void PeerEdited(const std::string& text);
    TTextState state_;
    char passwordChar_ = '\0';
};

enum TScrollStyle : uint8_t { ssNone, ssHorizontal, ssVertical, ssBoth };
QMX_ENUM_NAMES(TScrollStyle, "ssNone", "ssHorizontal", "ssVertical", "ssBoth")

// Multi-line edit; Lines are the text's lines.
class TMemo : public TCustomEdit {
    QMX_DECLARE_CLASS(TMemo)
public:
    explicit TMemo(TComponent* owner);
    ~TMemo() override;

    // What the operator typed is read into the lines when they are next
    // asked for, not at every key (a long table would be read again whole).
    TStrings& Lines() const { return *SyncedLines(); }
    TStrings* GetLines() const { return SyncedLines(); }
    void SetLines(TStrings* lines);
    bool GetWordWrap() const { return wordWrap_; }
    void SetWordWrap(bool v);
    TScrollStyle GetScrollBars() const { return scrollBars_; }
    void SetScrollBars(TScrollStyle v);
    TAlignment Alignment = taLeftJustify;
    bool WantReturns = true;
    bool WantTabs = false;
    void SetReadOnly(bool v) override;
    void SetMaxLength(int v) override;

    void SelectAll() override;
    int GetSelStart() const override;
    void SetSelStart(int v) override;
    int GetSelLength() const override;
    void SetSelLength(int v) override;
    std::string GetSelText() const override;

    void UserType(const std::string& text);
    std::string PeerText() const;
    // Enter makes a new line unless WantReturns is off.
    bool WantsDialogKey(uint16_t key) const override;

protected:
    std::string GetTextValue() const override;
    void SetTextValue(const std::string& text) override;

private:
    void LinesChanged();
    void PeerEdited(const std::string& text);
    // The operator changed the peer's text: the lines follow when asked for.
    void PeerTyped();
    TStringList* SyncedLines() const;
    std::unique_ptr<TStringList> lines_;
    bool wordWrap_ = true;
    TScrollStyle scrollBars_ = ssNone;
    mutable bool fromPeer_ = false;
    // The peer holds text the lines have not taken yet.
    mutable bool peerAhead_ = false;
    // The peer shows the lines several to a text block (a very long text).
    bool longText_ = false;
};

// ---- owner drawing (list and combo boxes) --------------------------------------------------------

enum TOwnerDrawStateItem : uint8_t {
    odSelected,
    odGrayed,
    odDisabled,
    odChecked,
    odFocused,
    odDefault,
    odHotLight,
    odInactive,
    odNoAccel,
    odNoFocusRect,
    odReserved1,
    odReserved2,
    odComboBoxEdit
};
using TOwnerDrawState = TSet<TOwnerDrawStateItem>;

using TDrawItemEvent = TEvent<void(TObject& control, int index, const TRect& rect, TOwnerDrawState state)>;
using TMeasureItemEvent = TEvent<void(TObject& control, int index, int& height)>;

// ---- combo box ----------------------------------------------------------------------------------

enum TComboBoxStyle : uint8_t { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable };
QMX_ENUM_NAMES(TComboBoxStyle, "csDropDown", "csSimple", "csDropDownList", "csOwnerDrawFixed", "csOwnerDrawVariable")

// ItemIndex set from code runs nothing; the operator's choice runs OnClick
// then OnChange; typing in the edit part runs OnChange.
class TComboBox : public TWinControl {
    QMX_DECLARE_CLASS(TComboBox)
public:
    explicit TComboBox(TComponent* owner);
    ~TComboBox() override;

    TStrings& Items() const { return *items_; }
    TStrings* GetItems() const { return items_.get(); }
    void SetItems(TStrings* items);
    // -1: none. Out of range selects nothing (-1).
    int GetItemIndex() const { return index_.Value(); }
    void SetItemIndex(int index);
    TComboBoxStyle GetStyle() const { return style_; }
    void SetStyle(TComboBoxStyle v);
    int DropDownCount = 8;
    int GetMaxLength() const { return maxLength_; }
    void SetMaxLength(int v);
    bool GetSorted() const;
    void SetSorted(bool v);
    int ItemHeight = 13;
    TNotifyEvent OnChange;
    TNotifyEvent OnDropDown;
    // With csOwnerDrawFixed and csOwnerDrawVariable every item the list
    // shows, and the chosen item in the closed box (state odComboBoxEdit),
    // is drawn by DrawItem: OnDrawItem on Canvas() when assigned, else the
    // text.
    TDrawItemEvent OnDrawItem;
    // Valid while an item is drawn (inside OnDrawItem).
    TCanvas& Canvas() const;
    bool OwnerDraws() const { return style_ == csOwnerDrawFixed || style_ == csOwnerDrawVariable; }
    // Draws one item onto a canvas as the peer does (the peer, tests).
    void DrawItemOn(TCanvas& canvas, int index, const TRect& rect, TOwnerDrawState state);

    // Width of the drop-down list: at least the combo's own width (the
    // default, 0, is exactly that).
    int GetDropDownWidth() const;
    void SetDropDownWidth(int width);
    // What the peer's list is given (for checks).
    int PeerDropDownWidth() const;

    // Runs after the peer painted itself, on a canvas over the peer (a flat
    // look drawn over the standard one). The default calls OnAfterPaint.
    virtual void AfterPaint(TCanvas& canvas);
    TEvent<void(TObject&, TCanvas&)> OnAfterPaint;
    // The drop-down button's area, client coordinates (empty without a peer).
    TRect DropDownButtonRect() const;
    // Whether the mouse is over the combo (between enter and leave).
    bool MouseInside() const { return mouseInside_; }
    void MouseEnter() override;
    void MouseLeave() override;

    // ---- the operator ----
    void UserSelect(int index);
    void UserType(const std::string& text);
    // What the peer shows.
    int PeerCount() const;
    std::string PeerItem(int index) const;
    int PeerIndex() const;
    std::string PeerText() const;

protected:
    virtual void Change();
    virtual void DrawItem(int index, const TRect& rect, TOwnerDrawState state);
    std::string GetTextValue() const override { return text_; }
    void SetTextValue(const std::string& text) override;

private:
    void ItemsChanged();
    void ShowItems();
    void ShowIndex();
    std::unique_ptr<TStringList> items_;
    TSilentIndex index_;
    TComboBoxStyle style_ = csDropDown;
    int maxLength_ = 0;
    int dropDownWidth_ = 0;
    bool mouseInside_ = false;
    TCanvas* canvas_ = nullptr;  // while an item is drawn
};

// ---- list boxes ----------------------------------------------------------------------------------

enum TListBoxStyle : uint8_t { lbStandard, lbOwnerDrawFixed, lbOwnerDrawVariable, lbVirtual, lbVirtualOwnerDraw };
QMX_ENUM_NAMES(TListBoxStyle, "lbStandard", "lbOwnerDrawFixed", "lbOwnerDrawVariable", "lbVirtual",
               "lbVirtualOwnerDraw")


// Items of a list box: a string list that keeps per-item flags (selection,
// check state) in step with inserts, deletes and moves.
class TListBoxStrings : public TStringList {
public:
    void Insert(int index, const std::string& s) override;
    void InsertObject(int index, const std::string& s, TObject* obj) override;
    int Add(const std::string& s) override;
    int AddObject(const std::string& s, TObject* obj) override;
    void Delete(int index) override;
    void Clear() override;
    void Exchange(int a, int b) override;
    void Move(int from, int to) override;

    uint8_t Flags(int index) const;
    void SetFlags(int index, uint8_t flags);

protected:
    void Changed() override;

private:
    void Resync(int insertedAt);
    std::vector<uint8_t> flags_;
};

// A list of lines painted by the control: lbStandard draws the texts,
// the owner-draw styles call DrawItem (OnDrawItem) for every visible line
// on Canvas(). ItemIndex from code runs nothing; the operator's click
// selects and runs OnClick.
class TCustomListBox : public TCustomControl {
    QMX_DECLARE_CLASS(TCustomListBox)
public:
    explicit TCustomListBox(TComponent* owner);
    ~TCustomListBox() override;

    TStrings& Items() const { return *items_; }
    TStrings* GetItems() const { return items_.get(); }
    void SetItems(TStrings* items);
    int Count() const { return items_->Count(); }
    void Clear() { items_->Clear(); }

    int GetItemIndex() const { return itemIndex_; }
    void SetItemIndex(int index);
    int GetTopIndex() const { return topIndex_; }
    void SetTopIndex(int index);
    TListBoxStyle GetStyle() const { return style_; }
    void SetStyle(TListBoxStyle v);
    int GetItemHeight() const;
    void SetItemHeight(int v);
    bool GetMultiSelect() const { return multiSelect_; }
    void SetMultiSelect(bool v);
    // With MultiSelect: Ctrl and Shift pick several lines (a plain click one);
    // without, every click toggles its line.
    bool ExtendedSelect = true;
    bool IntegralHeight = false;
    bool GetSorted() const { return items_->GetSorted(); }
    void SetSorted(bool v) { items_->SetSorted(v); }
    TBorderStyle GetBorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle v);
    bool GetSelected(int index) const;
    void SetSelected(int index, bool v);
    int SelCount() const;

    TDrawItemEvent OnDrawItem;
    TMeasureItemEvent OnMeasureItem;

    // Geometry, in client coordinates.
    TRect ItemRect(int index) const;
    // The line at a point; -1 (existing) or Count (not existing) below the last.
    int ItemAtPos(TPoint p, bool existing) const;
    // Lines that fit in the client area.
    int VisibleCount() const;
    // The scroll bar's largest value (0: everything fits).
    int ScrollRange() const;

    void Paint() override;
    // Paints the lines onto a canvas as the peer would.
    void PaintItemsTo(TCanvas& canvas);

    // ---- the operator ----
    // Selects the line as the operator's click with the keys held does
    // (see MultiSelect, ExtendedSelect) and runs OnClick.
    void UserSelect(int index, TShiftState shift = {});
    void DoMouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void DoKeyDown(uint16_t& key, TShiftState shift) override;

    // Border width around the lines.
    int BorderWidth() const { return borderStyle_ == bsNone ? 0 : 2; }
    int ClientWidth() const override;
    int ClientHeight() const override;

protected:
    // Draws one line. The owner-draw styles call OnDrawItem when assigned;
    // otherwise (and for lbStandard) the text is drawn.
    virtual void DrawItem(int index, const TRect& rect, TOwnerDrawState state);
    // Height of a line of lbOwnerDrawVariable (OnMeasureItem may change it).
    virtual void MeasureItem(int index, int& height);
    TListBoxStrings& ItemList() const { return *items_; }
    void BoundsChanged() override;
    void ItemsChanged();
    void UpdateScroll();

private:
    int LineHeight(int index) const;
    int DefaultItemHeight() const;
    std::unique_ptr<TListBoxStrings> items_;
    int itemIndex_ = -1;
    int topIndex_ = 0;
    int anchor_ = -1;  // where the operator's Shift+click extends from
    TListBoxStyle style_ = lbStandard;
    int itemHeight_ = 0;  // 0: from the font
    bool multiSelect_ = false;
    TBorderStyle borderStyle_ = bsSingle;
    QWidget* scrollBar_ = nullptr;  // owned by the peer
    bool syncingScroll_ = false;
};

class TListBox : public TCustomListBox {
    QMX_DECLARE_CLASS(TListBox)
public:
    explicit TListBox(TComponent* owner);
};

// A list box with a check box before each line; the operator's click on the
// box toggles it and runs OnClickCheck.
class TCheckListBox : public TCustomListBox {
    QMX_DECLARE_CLASS(TCheckListBox)
public:
    explicit TCheckListBox(TComponent* owner);

    bool GetChecked(int index) const { return GetState(index) == cbChecked; }
    void SetChecked(int index, bool v) { SetState(index, v ? cbChecked : cbUnchecked); }
    TCheckBoxState GetState(int index) const;
    void SetState(int index, TCheckBoxState state);
    bool GetItemEnabled(int index) const;
    void SetItemEnabled(int index, bool v);
    bool AllowGrayed = false;
    TNotifyEvent OnClickCheck;

    // The operator toggled the box of a line.
    void UserToggle(int index);
    void DoMouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void DoKeyPress(char& key) override;

    static constexpr int kCheckWidth = 16;

protected:
    void DrawItem(int index, const TRect& rect, TOwnerDrawState state) override;
};

// ---- scroll bar ----------------------------------------------------------------------------------

enum TScrollBarKind : uint8_t { sbHorizontal, sbVertical };
QMX_ENUM_NAMES(TScrollBarKind, "sbHorizontal", "sbVertical")
enum TScrollCode : uint8_t {
    scLineUp,
    scLineDown,
    scPageUp,
    scPageDown,
    scPosition,
    scTrack,
    scTop,
    scBottom,
    scEndScroll
};
QMX_ENUM_NAMES(TScrollCode, "scLineUp", "scLineDown", "scPageUp", "scPageDown", "scPosition", "scTrack", "scTop",
               "scBottom", "scEndScroll")
using TScrollEvent = TEvent<void(TObject&, TScrollCode, int&)>;

// Position from code runs OnChange when it moves; the operator's scrolling
// runs OnScroll (which may change the position) and then OnChange.
class TScrollBar : public TWinControl {
    QMX_DECLARE_CLASS(TScrollBar)
public:
    explicit TScrollBar(TComponent* owner);
    ~TScrollBar() override;

    TScrollBarKind GetKind() const { return kind_; }
    void SetKind(TScrollBarKind v);
    int GetMin() const { return pos_.Min(); }
    void SetMin(int v);
    int GetMax() const { return pos_.Max(); }
    void SetMax(int v);
    int GetPosition() const { return pos_.Position(); }
    void SetPosition(int v);
    // EInvalidOperation when max < min.
    void SetParams(int position, int min, int max);
    int GetPageSize() const { return pageSize_; }
    void SetPageSize(int v);
    int SmallChange = 1;
    int LargeChange = 1;
    TNotifyEvent OnChange;
    TScrollEvent OnScroll;

    // The operator scrolled: code says how, pos is where the thumb went (for
    // scPosition/scTrack; the others compute it).
    void UserScroll(TScrollCode code, int pos = 0);
    int PeerPosition() const;

protected:
    virtual void Change();

private:
    void ShowState();
    TScrollPosition pos_;
    TScrollBarKind kind_ = sbHorizontal;
    int pageSize_ = 0;
};

}  // namespace qmx
