// Common controls: page control with tab sheets, tree view, status bar.
//
// Which handlers run:
// - TPageControl: ActivePage / ActivePageIndex set from code run nothing;
//   an operator's tab choice (SelectTabByUser, or a click on the tab) runs
//   OnChanging(sender, allow) and, when allowed and the page changes,
//   OnChange.
// - TTreeView: Selected set from code or by the operator runs OnChange(sender,
//   node) when the selection changes (the runtime reports both alike).
// - TStatusBar: owner-drawn panels are drawn by OnDrawPanel on the bar's
//   Canvas while the bar paints.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/components/component.h"
#include "platform/controls/controls.h"

namespace qmx {

class TPageControl;

// ---- page control -------------------------------------------------------------------

class TTabSheet : public TWinControl {
    QMX_DECLARE_CLASS(TTabSheet)
public:
    explicit TTabSheet(TComponent* owner);
    ~TTabSheet() override;
    TPageControl* GetPageControl() const { return pageControl_; }
    void SetPageControl(TPageControl* pc);
    // Another parent takes the sheet out of its page control (it is then a
    // plain control there, shown and aligned as its new parent needs); a
    // page control takes it back as its last page, in the page area.
    void SetParent(TWinControl* parent) override;
    // Position among the pages (also with a hidden tab); setting moves it.
    int GetPageIndex() const;
    void SetPageIndex(int index);
    // Position among the shown tabs, -1 when the tab is hidden.
    int TabIndex() const;
    bool GetTabVisible() const { return tabVisible_; }
    void SetTabVisible(bool value);
    int ImageIndex = -1;

protected:
    void TextChanged() override;

private:
    friend class TPageControl;
    TPageControl* pageControl_ = nullptr;
    bool tabVisible_ = true;
};

enum TTabPosition : uint8_t { tpTop, tpBottom, tpLeft, tpRight };
QMX_ENUM_NAMES(TTabPosition, "tpTop", "tpBottom", "tpLeft", "tpRight")

using TTabChangingEvent = TEvent<void(TObject&, bool&)>;

class TPageControl : public TWinControl {
    QMX_DECLARE_CLASS(TPageControl)
public:
    explicit TPageControl(TComponent* owner);
    ~TPageControl() override;

    int PageCount() const { return static_cast<int>(pages_.size()); }
    TTabSheet* Pages(int index) const;  // EListError out of range
    TTabSheet* GetActivePage() const { return active_; }
    void SetActivePage(TTabSheet* page);
    int GetActivePageIndex() const;
    void SetActivePageIndex(int index);
    // The page of a shown tab (nullptr out of range).
    TTabSheet* PageOfTab(int tabIndex) const;
    int TabCount() const;
    TTabPosition GetTabPosition() const { return tabPosition_; }
    void SetTabPosition(TTabPosition value);
    bool HotTrack = false;
    TNotifyEvent OnChange;
    TTabChangingEvent OnChanging;

    // The operator picks the shown tab: OnChanging may refuse; true when the
    // page changed.
    bool SelectTabByUser(int tabIndex);
    // Where the pages go (the client area less the tab row).
    TRect DisplayRect() const;
    // Texts of the shown tabs, as the runtime shows them (for checks).
    std::vector<std::string> PeerTabTexts() const;
    int PeerCurrentTab() const;

    void BoundsChanged() override;

    struct TRuntime;

private:
    friend class TTabSheet;
    void InsertPage(TTabSheet* page);
    void RemovePage(TTabSheet* page);
    void MovePage(TTabSheet* page, int index);
    void UpdateTabs();
    void PlacePages();
    void ShowActive();

    std::vector<TTabSheet*> pages_;
    TTabSheet* active_ = nullptr;
    TTabPosition tabPosition_ = tpTop;
    std::unique_ptr<TRuntime> runtime_;
};

// ---- tree view -----------------------------------------------------------------------

class TTreeNodes;
class TTreeView;

class TTreeNode {
public:
    TTreeNode(const TTreeNode&) = delete;
    TTreeNode& operator=(const TTreeNode&) = delete;
    ~TTreeNode();

    TTreeNodes& Owner() const { return *owner_; }
    TTreeNode* Parent() const { return parent_; }
    int Count() const { return static_cast<int>(children_.size()); }
    bool HasChildren() const { return !children_.empty(); }
    TTreeNode* Item(int index) const;  // EListError out of range
    int Index() const;  // among its siblings
    int Level() const;  // 0 for top-level nodes
    TTreeNode* GetFirstChild() const { return children_.empty() ? nullptr : children_.front(); }
    TTreeNode* GetNextSibling() const;
    TTreeNode* GetPrevSibling() const;
    // The next node in tree order (children first), nullptr at the end.
    TTreeNode* GetNext() const;
    // Absolute position in tree order.
    int AbsoluteIndex() const;

    const std::string& GetText() const { return text_; }
    void SetText(const std::string& text);
    void* Data = nullptr;
    int ImageIndex = -1;
    int SelectedIndex = -1;
    bool GetExpanded() const { return expanded_; }
    void SetExpanded(bool value);
    void Expand(bool recurse);
    void Collapse(bool recurse);
    bool GetSelected() const;
    void SetSelected(bool value);
    // Frees the node and its children.
    void Delete();
    void DeleteChildren();

    struct TRuntime;

private:
    friend class TTreeNodes;
    friend class TTreeView;
    TTreeNode(TTreeNodes* owner, TTreeNode* parent);
    TTreeNodes* owner_;
    TTreeNode* parent_;
    std::vector<TTreeNode*> children_;
    std::string text_;
    bool expanded_ = false;
    std::unique_ptr<TRuntime> runtime_;
};

class TTreeNodes : public TPersistent {
public:
    explicit TTreeNodes(TTreeView& view);
    ~TTreeNodes() override;
    TTreeView& Owner() const { return view_; }
    // Number of all nodes.
    int Count() const;
    // Node by absolute position in tree order (EListError out of range).
    TTreeNode* Item(int index) const;
    TTreeNode* GetFirstNode() const { return roots_.empty() ? nullptr : roots_.front(); }
    // A node after the last sibling of `sibling` (top level without one).
    TTreeNode* Add(TTreeNode* sibling, const std::string& text);
    TTreeNode* AddObject(TTreeNode* sibling, const std::string& text, void* data);
    TTreeNode* AddFirst(TTreeNode* sibling, const std::string& text);
    // A node after the last child of `parent` (top level without one).
    TTreeNode* AddChild(TTreeNode* parent, const std::string& text);
    TTreeNode* AddChildObject(TTreeNode* parent, const std::string& text, void* data);
    TTreeNode* AddChildFirst(TTreeNode* parent, const std::string& text);
    // A node before `sibling`.
    TTreeNode* Insert(TTreeNode* sibling, const std::string& text);
    void Delete(TTreeNode* node);
    void Clear();
    void BeginUpdate();
    void EndUpdate();

private:
    friend class TTreeNode;
    friend class TTreeView;
    TTreeNode* InsertAt(TTreeNode* parent, int index, const std::string& text, void* data);
    std::vector<TTreeNode*>& ListOf(TTreeNode* parent) { return parent ? parent->children_ : roots_; }
    void Unlink(TTreeNode* node);
    TTreeView& view_;
    std::vector<TTreeNode*> roots_;
    int updating_ = 0;
};

using TTVChangedEvent = TEvent<void(TObject&, TTreeNode*)>;

class TTreeView : public TWinControl {
    QMX_DECLARE_CLASS(TTreeView)
public:
    explicit TTreeView(TComponent* owner);
    ~TTreeView() override;
    TTreeNodes& Items() const { return *items_; }
    TTreeNode* GetSelected() const { return selected_; }
    void SetSelected(TTreeNode* node);
    void FullExpand();
    void FullCollapse();
    bool ReadOnly = false;
    bool ShowRoot = true;
    TTVChangedEvent OnChange;
    TTVChangedEvent OnExpanded;
    TTVChangedEvent OnCollapsed;

    // The operator selects a node (a click: OnChange when it changed, then OnClick).
    void SelectByUser(TTreeNode* node);
    // What the runtime shows of a node (for checks).
    bool PeerShowsNode(const TTreeNode* node) const;
    bool PeerExpanded(const TTreeNode* node) const;

    struct TRuntime;

private:
    friend class TTreeNode;
    friend class TTreeNodes;
    void NodeGoing(TTreeNode* node);
    void SelectNode(TTreeNode* node);
    std::unique_ptr<TTreeNodes> items_;
    TTreeNode* selected_ = nullptr;
    std::unique_ptr<TRuntime> runtime_;
};

// ---- status bar ------------------------------------------------------------------------

enum TStatusPanelStyle : uint8_t { psText, psOwnerDraw };
QMX_ENUM_NAMES(TStatusPanelStyle, "psText", "psOwnerDraw")
enum TStatusPanelBevel : uint8_t { pbNone, pbLowered, pbRaised };
QMX_ENUM_NAMES(TStatusPanelBevel, "pbNone", "pbLowered", "pbRaised")

class TStatusPanel : public TCollectionItem {
    QMX_DECLARE_CLASS(TStatusPanel)
public:
    explicit TStatusPanel(TCollection* collection);
    const std::string& GetText() const { return text_; }
    void SetText(const std::string& text);
    int GetWidth() const { return width_; }
    void SetWidth(int width);
    TStatusPanelStyle GetStyle() const { return style_; }
    void SetStyle(TStatusPanelStyle style);
    TAlignment GetAlignment() const { return alignment_; }
    void SetAlignment(TAlignment value);
    TStatusPanelBevel Bevel = pbLowered;

private:
    std::string text_;
    int width_ = 50;
    TStatusPanelStyle style_ = psText;
    TAlignment alignment_ = taLeftJustify;
};

class TStatusBar;

class TStatusPanels : public TCollection {
    QMX_DECLARE_CLASS(TStatusPanels)
public:
    explicit TStatusPanels(TStatusBar* bar);
    TStatusPanel* Items(int index) const { return ItemAs<TStatusPanel>(index); }
    TStatusPanel* operator[](int index) const { return Items(index); }
    TStatusPanel* Add() { return AddAs<TStatusPanel>(); }

protected:
    void Update(TCollectionItem* item) override;

private:
    TStatusBar* bar_;
};

using TDrawPanelEvent = TEvent<void(TObject& statusBar, TStatusPanel& panel, const TRect& rect)>;

class TStatusBar : public TCustomControl {
    QMX_DECLARE_CLASS(TStatusBar)
public:
    explicit TStatusBar(TComponent* owner);
    ~TStatusBar() override;
    TStatusPanels& Panels() const { return *panels_; }
    void SetPanels(TStatusPanels* panels);
    bool GetSimplePanel() const { return simplePanel_; }
    void SetSimplePanel(bool value);
    const std::string& GetSimpleText() const { return simpleText_; }
    void SetSimpleText(const std::string& text);
    bool SizeGrip = true;
    TDrawPanelEvent OnDrawPanel;

    // The inner rectangle of a panel (the last one reaches the right edge).
    TRect PanelRect(int index) const;
    void Paint() override;

private:
    std::unique_ptr<TStatusPanels> panels_;
    bool simplePanel_ = false;
    std::string simpleText_;
};

// ---- progress bar ------------------------------------------------------------------

class TTimer;

enum TProgressBarStyle : uint8_t { pbstNormal, pbstMarquee };
QMX_ENUM_NAMES(TProgressBarStyle, "pbstNormal", "pbstMarquee")

// A progress bar: normal, filled from the left in proportion to Position
// between Min and Max; or marquee, a block running through the bar every
// MarqueeInterval ms whatever the position says (work of unknown length).
class TProgressBar : public TCustomControl {
    QMX_DECLARE_CLASS(TProgressBar)
public:
    explicit TProgressBar(TComponent* owner);
    ~TProgressBar() override;
    int GetMin() const { return min_; }
    void SetMin(int v);
    int GetMax() const { return max_; }
    void SetMax(int v);
    int GetPosition() const { return position_; }
    // Kept within Min..Max.
    void SetPosition(int v);
    TProgressBarStyle GetStyle() const { return style_; }
    void SetStyle(TProgressBarStyle v);
    int GetMarqueeInterval() const { return marqueeInterval_; }
    void SetMarqueeInterval(int ms);
    TColor BarColor = 0x3CB371;  // BGR: a mid green

    // The filled part of a normal bar in pixels (0 when Max equals Min).
    int FilledWidth() const;
    // Where the marquee block starts; the timer moves it on.
    int MarqueeOffset() const { return marqueeOffset_; }
    void AdvanceMarquee();
    bool MarqueeRunning() const;
    void Paint() override;

private:
    void UpdateTimer();
    int min_ = 0, max_ = 100, position_ = 0;
    TProgressBarStyle style_ = pbstNormal;
    int marqueeInterval_ = 10;
    int marqueeOffset_ = 0;
    std::unique_ptr<TTimer> timer_;
};

}  // namespace qmx
