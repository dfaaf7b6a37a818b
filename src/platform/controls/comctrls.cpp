/*
 * Keeps the models behind tabbed pages, a tree, a status bar and a progress bar, and shows them on
 * screen. Pages and tree nodes live in plain lists here and are mirrored into a QTabBar and a
 * QTreeWidget; the two bars paint themselves on a canvas from their own fields. Control runs both
 * ways in the mirrored pair: code changes the model and then the widget, while Qt signals carry
 * the operator's actions back into the model. A Syncing flag in each runtime struct is set while
 * code touches the widget, so the signals this causes are not taken for the operator's. Sheets and
 * nodes report their own destruction to the control that lists them, so the lists and the widget
 * must still be alive at that moment.
 */
#include "platform/controls/comctrls.h"

#include <QHeaderView>
#include <QPointer>
#include <QTabBar>
#include <QTreeWidget>

#include <algorithm>

#include "platform/graphics/canvas.h"
#include "platform/graphics/colors.h"
#include "platform/controls/forms.h"
#include "platform/controls/qt_controls_p.h"
#include "platform/rtl/value_scope.h"

namespace qmx {

namespace {

// Being noreturn, it may end a function that returns a value, as TTreeNodes::Item does.
[[noreturn]] void IndexError(int index) {
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
}

}  // namespace

// ---- TTabSheet ---------------------------------------------------------------------

// clang-format off
QMX_BEGIN_CLASS(TTabSheet, TWinControl)
    .Int("PageIndex", &TTabSheet::GetPageIndex, &TTabSheet::SetPageIndex).NotStored()
    .Bool("TabVisible", &TTabSheet::GetTabVisible, &TTabSheet::SetTabVisible).Default(true)
    .Int("ImageIndex", &TTabSheet::ImageIndex).Default(-1)
QMX_END_CLASS()
// clang-format on

TTabSheet::TTabSheet(TComponent* owner) : TWinControl(owner) {
    AttachWidget(new TPlainPeer(this, pfNone));
    // A sheet starts hidden; ShowActive of its page control makes it visible when it becomes the
    // active page.
    SetVisible(false);
}

// The link is already null when the page control goes first, so RemovePage runs only for a sheet
// that dies before its control.
TTabSheet::~TTabSheet() {
    if (pageControl_) pageControl_->RemovePage(this);
}

// The parent and the page control are one relation, so all the list keeping is left to SetParent;
// null takes the sheet out.
void TTabSheet::SetPageControl(TPageControl* pc) { SetParent(pc); }

// Moves the sheet between page lists along with the windowed parent. A parent that is not a page
// control makes pc null: the sheet then leaves its old list and joins none.
void TTabSheet::SetParent(TWinControl* parent) {
    auto* pc = dynamic_cast<TPageControl*>(parent);
    // A sheet coming back from another parent (where it may have been
    // aligned to that parent's client) takes the page area again.
    if (pc && pc != pageControl_) SetAlign(alNone);
    TWinControl::SetParent(parent);
    if (pc == pageControl_) return;
    // The old control must let go first: RemovePage clears pageControl_, which would wipe the link
    // InsertPage has just set.
    if (pageControl_) pageControl_->RemovePage(this);
    if (pc) pc->InsertPage(this);
}

int TTabSheet::GetPageIndex() const {
    if (!pageControl_) return -1;
    const auto& v = pageControl_->pages_;
    return static_cast<int>(std::find(v.begin(), v.end(), this) - v.begin());
}

// The index counts all pages, also those without a tab; out of range it is clamped by MovePage.
// Without a page control nothing happens.
void TTabSheet::SetPageIndex(int index) {
    if (pageControl_) pageControl_->MovePage(this, index);
}

// Position among the visible tabs only, or -1 when this sheet shows none. With pages A, B (tab
// hidden) and C, C has page index 2 but tab index 1.
int TTabSheet::TabIndex() const {
    if (!pageControl_ || !tabVisible_) return -1;
    int i = 0;
    for (TTabSheet* p : pageControl_->pages_) {
        if (p == this) return i;
        if (p->tabVisible_) ++i;
    }
    return -1;
}

// Only the tab comes or goes. An active page whose tab is hidden stays active and on screen.
void TTabSheet::SetTabVisible(bool value) {
    if (value == tabVisible_) return;
    tabVisible_ = value;
    if (pageControl_) pageControl_->UpdateTabs();
}

void TTabSheet::TextChanged() {
    if (pageControl_) pageControl_->UpdateTabs();
}

// ---- TPageControl ------------------------------------------------------------------

struct TPageControl::TRuntime {
    // Becomes null by itself when Qt deletes the bar, hence the tests before each use.
    QPointer<QTabBar> Bar;
    // True while UpdateTabs rebuilds the bar; both signal handlers do nothing then.
    bool Syncing = false;
};

// clang-format off
QMX_BEGIN_CLASS(TPageControl, TWinControl)
    .Int("ActivePageIndex", &TPageControl::GetActivePageIndex, &TPageControl::SetActivePageIndex).NotStored()
    .Enum("TabPosition", &TPageControl::GetTabPosition, &TPageControl::SetTabPosition).Default(tpTop)
    .Bool("HotTrack", &TPageControl::HotTrack).Default(false)
    .Event("OnChange", &TPageControl::OnChange)
    .Event("OnChanging", &TPageControl::OnChanging)
QMX_END_CLASS()
// clang-format on

TPageControl::TPageControl(TComponent* owner) : TWinControl(owner), runtime_(std::make_unique<TRuntime>()) {
    auto* peer = new TPlainPeer(this, pfNone);
    AttachWidget(peer);
    auto* bar = new QTabBar(peer);
    bar->setDrawBase(true);
    bar->setExpanding(false);
    bar->hide();
    runtime_->Bar = bar;
    // Qt reports -1 when the last tab is gone, which chooses no page.
    QObject::connect(bar, &QTabBar::currentChanged, bar, [this](int index) {
        GuardEvent(this, [&] {
            if (runtime_->Syncing || index < 0) return;
            SelectTabByUser(index);
        });
    });
    // A click on the tab already current (shown while a page without a tab
    // was active) changes no index; it still chooses that page.
    QObject::connect(bar, &QTabBar::tabBarClicked, bar, [this](int index) {
        GuardEvent(this, [&] {
            if (runtime_->Syncing || index < 0 || !runtime_->Bar) return;
            // A click on another tab is left to currentChanged, so only the tab that is already
            // current is handled here.
            if (index == runtime_->Bar->currentIndex()) SelectTabByUser(index);
        });
    });
}

TPageControl::~TPageControl() {
    // The sheets go with the windowed base; they must not call back here.
    for (TTabSheet* p : pages_) p->pageControl_ = nullptr;
    // With pageControl_ cleared in each sheet, their destructors skip RemovePage, which would work
    // on members destroyed by then.
    pages_.clear();
    active_ = nullptr;
}

TTabSheet* TPageControl::Pages(int index) const {
    if (index < 0 || index >= PageCount()) IndexError(index);
    return pages_[static_cast<size_t>(index)];
}

// Silent change from code: neither OnChanging nor OnChange runs, SelectTabByUser adds those. A
// page of another control is refused; null leaves no page showing.
void TPageControl::SetActivePage(TTabSheet* page) {
    if (page && page->pageControl_ != this) return;
    if (page == active_) return;
    active_ = page;
    ShowActive();
}

int TPageControl::GetActivePageIndex() const { return active_ ? active_->GetPageIndex() : -1; }

// An index outside the list does not throw as Pages does; it deactivates the current page.
void TPageControl::SetActivePageIndex(int index) {
    SetActivePage(index >= 0 && index < PageCount() ? pages_[static_cast<size_t>(index)] : nullptr);
}

// The reverse of TTabSheet::TabIndex. With pages A, B (tab hidden) and C, tab 1 is C and tab 2
// gives null.
TTabSheet* TPageControl::PageOfTab(int tabIndex) const {
    if (tabIndex < 0) return nullptr;
    int i = 0;
    for (TTabSheet* p : pages_) {
        if (!p->tabVisible_) continue;
        if (i == tabIndex) return p;
        ++i;
    }
    return nullptr;
}

int TPageControl::TabCount() const {
    return static_cast<int>(std::count_if(pages_.begin(), pages_.end(), [](TTabSheet* p) { return p->tabVisible_; }));
}

// The bar is placed only above or below the pages: tpRight is treated as tpBottom, and every other
// value as tpTop.
void TPageControl::SetTabPosition(TTabPosition value) {
    tabPosition_ = value;
    if (runtime_->Bar)
        runtime_->Bar->setShape(value == tpBottom || value == tpRight ? QTabBar::RoundedSouth : QTabBar::RoundedNorth);
    PlacePages();
}

// The operator's path to a page: OnChanging may refuse while the old page is still active, then
// the page changes, then OnChange runs. Returns true only when the page really changed.
bool TPageControl::SelectTabByUser(int tabIndex) {
    TTabSheet* page = PageOfTab(tabIndex);
    if (!page || page == active_) {
        // Qt may already have moved its current tab, so the bar is rebuilt to match active_ again.
        UpdateTabs();
        return false;
    }
    bool allow = true;
    if (OnChanging) OnChanging(*this, allow);
    if (!allow) {
        UpdateTabs();  // the tab row goes back to the active page
        return false;
    }
    SetActivePage(page);
    if (OnChange) OnChange(*this);
    return true;
}

// The client area less the tab row, which takes no height when no tab is visible. In a 200 by 100
// client with a 20 pixel row, pages get top 20 to 100, or 0 to 80 with the tabs below. The max and
// min keep the height from going negative in a control lower than its row.
TRect TPageControl::DisplayRect() const {
    const int h = TabCount() > 0 && runtime_->Bar ? runtime_->Bar->sizeHint().height() : 0;
    if (tabPosition_ == tpBottom || tabPosition_ == tpRight)
        return TRect{0, 0, ClientWidth(), std::max(0, ClientHeight() - h)};
    return TRect{0, std::min(h, ClientHeight()), ClientWidth(), ClientHeight()};
}

// Read back from the Qt bar and not from pages_, so it tells what is really shown.
std::vector<std::string> TPageControl::PeerTabTexts() const {
    std::vector<std::string> texts;
    if (!runtime_->Bar) return texts;
    for (int i = 0; i < runtime_->Bar->count(); ++i) texts.push_back(runtime_->Bar->tabText(i).toStdString());
    return texts;
}

int TPageControl::PeerCurrentTab() const { return runtime_->Bar ? runtime_->Bar->currentIndex() : -1; }

void TPageControl::BoundsChanged() {
    TWinControl::BoundsChanged();
    PlacePages();
}

// Called by TTabSheet::SetParent once the parent is set. The first page becomes active without
// OnChange; later ones are added hidden behind the active page.
void TPageControl::InsertPage(TTabSheet* page) {
    pages_.push_back(page);
    page->pageControl_ = this;
    if (!active_) active_ = page;
    UpdateTabs();
    ShowActive();
}

// Drops the page from the list and, if it was active, picks a neighbour. Removing B from A, B, C
// leaves at = 1, which is now C; removing C leaves at = 2, cut to 1, which is B.
void TPageControl::RemovePage(TTabSheet* page) {
    auto it = std::find(pages_.begin(), pages_.end(), page);
    if (it == pages_.end()) return;
    const size_t at = static_cast<size_t>(it - pages_.begin());
    pages_.erase(it);
    page->pageControl_ = nullptr;
    if (page == active_) {
        // The page after it (or before it at the end) becomes active, silently.
        active_ = pages_.empty() ? nullptr : pages_[std::min(at, pages_.size() - 1)];
    }
    // While the control is being destroyed the list is kept right, but the bar and the other
    // sheets are left alone.
    if (IsDestroying()) return;
    UpdateTabs();
    ShowActive();
}

// The index is the page's final place, because the page is taken out before the index is clamped
// and used. Moving A to 2 in A, B, C leaves B, C, and inserting at 2 gives B, C, A. The active
// page stays the same, as it is held by pointer.
void TPageControl::MovePage(TTabSheet* page, int index) {
    auto it = std::find(pages_.begin(), pages_.end(), page);
    if (it == pages_.end()) return;
    pages_.erase(it);
    index = std::clamp(index, 0, static_cast<int>(pages_.size()));
    pages_.insert(pages_.begin() + index, page);
    UpdateTabs();
}

// Rebuilds the whole row from pages_, so any change of caption, order or visibility needs just
// this call. It never changes active_.
void TPageControl::UpdateTabs() {
    QTabBar* bar = runtime_->Bar;
    if (!bar) return;
    {
        // Removing and adding tabs moves Qt's current index; without the flag the handler would
        // take that for a choice by the operator and switch pages.
        TValueScope syncing(runtime_->Syncing, true);
        while (bar->count() > 0) bar->removeTab(bar->count() - 1);
        for (TTabSheet* p : pages_)
            if (p->tabVisible_) bar->addTab(QString::fromStdString(p->GetCaption()));
        // When the active page has no tab, the bar keeps the current tab Qt gave it. That is the
        // case the tabBarClicked handler covers.
        const int current = active_ ? active_->TabIndex() : -1;
        if (current >= 0) bar->setCurrentIndex(current);
        bar->setVisible(bar->count() > 0);
    }
    PlacePages();
}

// Gives every page the same rectangle, hidden ones too, so that a page is already at the right
// size when ShowActive reveals it.
void TPageControl::PlacePages() {
    const TRect r = DisplayRect();
    if (QTabBar* bar = runtime_->Bar) {
        const int h = bar->count() > 0 ? bar->sizeHint().height() : 0;
        const int top = (tabPosition_ == tpBottom || tabPosition_ == tpRight) ? r.Bottom : 0;
        bar->setGeometry(0, top, ClientWidth(), h);
    }
    for (TTabSheet* p : pages_) p->SetBounds(r.Left, r.Top, r.Width(), r.Height());
}

// Makes visibility follow active_: exactly that sheet is shown, or none when it is null.
// UpdateTabs comes last to move the highlighted tab along.
void TPageControl::ShowActive() {
    for (TTabSheet* p : pages_)
        if (p != active_) p->SetVisible(false);
    if (active_) {
        active_->SetVisible(true);
        active_->BringToFront();
    }
    UpdateTabs();
}

// ---- tree nodes --------------------------------------------------------------------------

struct TTreeNode::TRuntime {
    QTreeWidgetItem* Item = nullptr;  // owned by the tree widget
};

struct TTreeView::TRuntime {
    QPointer<QTreeWidget> Tree;
    // True while code changes the tree; the selection and expansion handlers return at once then.
    bool Syncing = false;
};

namespace {

// The item carries a pointer to its node, stored by InsertAt. A null item, as when nothing is
// current, gives a null node.
TTreeNode* NodeOf(QTreeWidgetItem* item) {
    return item ? static_cast<TTreeNode*>(item->data(0, Qt::UserRole).value<void*>()) : nullptr;
}

}  // namespace

// Sets only the links upward. InsertAt puts the node in its parent's list and creates its item.
TTreeNode::TTreeNode(TTreeNodes* owner, TTreeNode* parent)
    : owner_(owner), parent_(parent), runtime_(std::make_unique<TRuntime>()) {}

// Takes the whole branch down. The node must already be out of its parent's list, which
// TTreeNodes::Delete sees to, because the destructor does not unlink it. Children go before the
// item: deleting a QTreeWidgetItem deletes its child items too, and the child nodes would be left
// with dangling Item pointers.
TTreeNode::~TTreeNode() {
    while (!children_.empty()) {
        TTreeNode* child = children_.back();
        children_.pop_back();
        child->parent_ = nullptr;
        delete child;
    }
    owner_->view_.NodeGoing(this);
    if (QTreeWidgetItem* item = runtime_->Item) {
        QTreeWidget* tree = owner_->view_.runtime_->Tree;
        // Deleting the current item makes Qt choose another one, which must not come back as a
        // selection by the operator.
        TValueScope syncing(owner_->view_.runtime_->Syncing, true);
        {
            QSignalBlocker block(tree);
            delete item;
        }
    }
}

TTreeNode* TTreeNode::Item(int index) const {
    if (index < 0 || index >= Count()) IndexError(index);
    return children_[static_cast<size_t>(index)];
}

// Searches the sibling list, so the cost grows with the number of siblings; the sibling getters go
// through it as well.
int TTreeNode::Index() const {
    const auto& list = parent_ ? parent_->children_ : owner_->roots_;
    return static_cast<int>(std::find(list.begin(), list.end(), this) - list.begin());
}

// Counts the ancestors, so a root node is at level 0.
int TTreeNode::Level() const {
    int level = 0;
    for (TTreeNode* p = parent_; p; p = p->parent_) ++level;
    return level;
}

TTreeNode* TTreeNode::GetNextSibling() const {
    const auto& list = parent_ ? parent_->children_ : owner_->roots_;
    const size_t i = static_cast<size_t>(Index()) + 1;
    return i < list.size() ? list[i] : nullptr;
}

TTreeNode* TTreeNode::GetPrevSibling() const {
    const auto& list = parent_ ? parent_->children_ : owner_->roots_;
    const int i = Index();
    return i > 0 ? list[static_cast<size_t>(i - 1)] : nullptr;
}

// The next node in the order of a fully expanded tree, whatever is expanded now: the first child,
// else the next sibling of this node or of its nearest ancestor that has one. With roots A
// (children A1, A2) and B the walk is A, A1, A2, B, null.
TTreeNode* TTreeNode::GetNext() const {
    if (!children_.empty()) return children_.front();
    for (const TTreeNode* n = this; n; n = n->parent_)
        if (TTreeNode* s = n->GetNextSibling()) return s;
    return nullptr;
}

// Position in the GetNext order, found by walking from the first node: with A (A1, A2) and B, B is
// 3.
int TTreeNode::AbsoluteIndex() const {
    int i = 0;
    for (TTreeNode* n = owner_->GetFirstNode(); n && n != this; n = n->GetNext()) ++i;
    return i;
}

void TTreeNode::SetText(const std::string& text) {
    text_ = text;
    if (runtime_->Item) runtime_->Item->setText(0, QString::fromStdString(text));
}

// Serves both directions: code calls it directly, and the itemExpanded and itemCollapsed handlers
// call it after Qt has changed the item. OnExpanded and OnCollapsed run in both cases, but only on
// a real change.
void TTreeNode::SetExpanded(bool value) {
    if (value == expanded_) return;
    expanded_ = value;
    if (runtime_->Item) {
        auto& rt = *owner_->view_.runtime_;
        TValueScope syncing(rt.Syncing, true);
        runtime_->Item->setExpanded(value);
    }
    TTreeView& view = owner_->view_;
    if (value && view.OnExpanded) view.OnExpanded(view, this);
    if (!value && view.OnCollapsed) view.OnCollapsed(view, this);
}

void TTreeNode::Expand(bool recurse) {
    SetExpanded(true);
    // Runs over a copy of the child list, since a handler called on the way may add nodes and so
    // invalidate iterators into the original.
    if (recurse)
        for (TTreeNode* c : std::vector<TTreeNode*>(children_)) c->Expand(true);
}

void TTreeNode::Collapse(bool recurse) {
    SetExpanded(false);
    if (recurse)
        for (TTreeNode* c : std::vector<TTreeNode*>(children_)) c->Collapse(true);
}

bool TTreeNode::GetSelected() const { return owner_->view_.selected_ == this; }

// False clears the selection only if this node holds it; another node's selection is left alone.
void TTreeNode::SetSelected(bool value) {
    if (value) owner_->view_.SetSelected(this);
    else if (GetSelected()) owner_->view_.SetSelected(nullptr);
}

void TTreeNode::Delete() { owner_->Delete(this); }

// Each Delete unlinks the child from children_, which is what ends the loop. Going from the back
// avoids shifting the rest.
void TTreeNode::DeleteChildren() {
    while (!children_.empty()) owner_->Delete(children_.back());
}

TTreeNodes::TTreeNodes(TTreeView& view) : view_(view) {}

TTreeNodes::~TTreeNodes() { Clear(); }

// Counts nodes of all levels by walking the tree, not just the roots.
int TTreeNodes::Count() const {
    int n = 0;
    for (TTreeNode* node = GetFirstNode(); node; node = node->GetNext()) ++n;
    return n;
}

// Finds a node by its position in the GetNext order, throwing when there is none. Each call walks
// from the start, so a loop over a large tree should follow GetNext instead.
TTreeNode* TTreeNodes::Item(int index) const {
    int i = 0;
    for (TTreeNode* node = GetFirstNode(); node; node = node->GetNext(), ++i)
        if (i == index) return node;
    IndexError(index);
}

TTreeNode* TTreeNodes::Add(TTreeNode* sibling, const std::string& text) { return AddObject(sibling, text, nullptr); }

// The sibling only names the level: the new node goes to the end of that sibling's list, not next
// to it. Null adds a root node.
TTreeNode* TTreeNodes::AddObject(TTreeNode* sibling, const std::string& text, void* data) {
    TTreeNode* parent = sibling ? sibling->parent_ : nullptr;
    return InsertAt(parent, static_cast<int>(ListOf(parent).size()), text, data);
}

TTreeNode* TTreeNodes::AddFirst(TTreeNode* sibling, const std::string& text) {
    return InsertAt(sibling ? sibling->parent_ : nullptr, 0, text, nullptr);
}

TTreeNode* TTreeNodes::AddChild(TTreeNode* parent, const std::string& text) {
    return AddChildObject(parent, text, nullptr);
}

TTreeNode* TTreeNodes::AddChildObject(TTreeNode* parent, const std::string& text, void* data) {
    return InsertAt(parent, static_cast<int>(ListOf(parent).size()), text, data);
}

TTreeNode* TTreeNodes::AddChildFirst(TTreeNode* parent, const std::string& text) {
    return InsertAt(parent, 0, text, nullptr);
}

// Places the node directly before the sibling; with no sibling it goes to the end of the roots.
TTreeNode* TTreeNodes::Insert(TTreeNode* sibling, const std::string& text) {
    if (!sibling) return Add(nullptr, text);
    return InsertAt(sibling->parent_, sibling->Index(), text, nullptr);
}

// All the adding methods end here. The index must lie within 0 and the list's size; it is not
// checked, and callers pass 0, the size or a sibling's own index. The same index serves the node
// list and the Qt items, so both must stay in the same order.
TTreeNode* TTreeNodes::InsertAt(TTreeNode* parent, int index, const std::string& text, void* data) {
    auto* node = new TTreeNode(this, parent);
    node->text_ = text;
    node->Data = data;
    auto& list = ListOf(parent);
    list.insert(list.begin() + index, node);
    auto* item = new QTreeWidgetItem(QStringList{QString::fromStdString(text)});
    // The way back from item to node, read by NodeOf in the signal handlers.
    item->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<void*>(node)));
    node->runtime_->Item = item;
    auto& rt = *view_.runtime_;
    {
        TValueScope syncing(rt.Syncing, true);
        {
            // Should Qt move its current item during the insertion, nobody hears of it as a
            // selection.
            QSignalBlocker block(rt.Tree);
            if (parent) {
                parent->runtime_->Item->insertChild(index, item);
            } else if (rt.Tree) {
                rt.Tree->insertTopLevelItem(index, item);
            }
        }
    }
    return node;
}

// Takes the node out of the model's list only; its item stays until the node is destroyed.
void TTreeNodes::Unlink(TTreeNode* node) {
    auto& list = ListOf(node->parent_);
    std::erase(list, node);
}

// Unlinks first, because the destructor leaves the parent's list alone and a dead pointer would
// remain there.
void TTreeNodes::Delete(TTreeNode* node) {
    if (!node) return;
    Unlink(node);
    delete node;
}

void TTreeNodes::Clear() {
    while (!roots_.empty()) Delete(roots_.back());
}

// Calls nest: only the outermost pair switches the widget's repainting off and on. An EndUpdate
// without a BeginUpdate is ignored.
void TTreeNodes::BeginUpdate() {
    if (updating_++ == 0 && view_.runtime_->Tree) view_.runtime_->Tree->setUpdatesEnabled(false);
}

void TTreeNodes::EndUpdate() {
    if (updating_ > 0 && --updating_ == 0 && view_.runtime_->Tree) view_.runtime_->Tree->setUpdatesEnabled(true);
}

// ---- TTreeView ------------------------------------------------------------------------------

// clang-format off
QMX_BEGIN_CLASS(TTreeView, TWinControl)
    .Bool("ReadOnly", &TTreeView::ReadOnly).Default(false)
    .Bool("ShowRoot", &TTreeView::ShowRoot).Default(true)
    .Event("OnChange", &TTreeView::OnChange)
    .Event("OnExpanded", &TTreeView::OnExpanded)
    .Event("OnCollapsed", &TTreeView::OnCollapsed)
QMX_END_CLASS()
// clang-format on

TTreeView::TTreeView(TComponent* owner) : TWinControl(owner), runtime_(std::make_unique<TRuntime>()) {
    ClickEvents = false;  // a click on an item clicks
    auto* tree = new TPeer<QTreeWidget>(this, pfOwnMouse | pfOwnKeys);
    tree->setHeaderHidden(true);
    tree->setColumnCount(1);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    runtime_->Tree = tree;
    AttachWidget(tree);
    items_ = std::make_unique<TTreeNodes>(*this);
    QObject::connect(tree, &QTreeWidget::currentItemChanged, tree, [this](QTreeWidgetItem* current, QTreeWidgetItem*) {
        GuardEvent(this, [&] {
            if (runtime_->Syncing) return;
            // The item comes from this very tree, so the owner test in SetSelected is not needed.
            SelectNode(NodeOf(current));
        });
    });
    QObject::connect(tree, &QTreeWidget::itemClicked, tree,
                     [this](QTreeWidgetItem*, int) { GuardEvent(this, [&] { Click(); }); });
    QObject::connect(tree, &QTreeWidget::itemExpanded, tree, [this](QTreeWidgetItem* item) {
        GuardEvent(this, [&] {
            // Qt has already changed the item here; SetExpanded brings the node into line and runs
            // the event.
            if (!runtime_->Syncing)
                if (TTreeNode* n = NodeOf(item)) n->SetExpanded(true);
        });
    });
    QObject::connect(tree, &QTreeWidget::itemCollapsed, tree, [this](QTreeWidgetItem* item) {
        GuardEvent(this, [&] {
            if (!runtime_->Syncing)
                if (TTreeNode* n = NodeOf(item)) n->SetExpanded(false);
        });
    });
}

TTreeView::~TTreeView() {
    OnChange = nullptr;
    // Nodes reach back into the view as they die, for selected_ and the runtime, so they go while
    // those members still exist.
    items_->Clear();
}

// Ignores a node that belongs to another tree; null clears the selection.
void TTreeView::SetSelected(TTreeNode* node) {
    if (node && &node->Owner() != items_.get()) return;
    SelectNode(node);
}

// Runs OnChange for a change from code as well as from the operator, but not when the node is
// already selected. selected_ is set first, so a handler sees the new state, and the Syncing scope
// is closed before it is called.
void TTreeView::SelectNode(TTreeNode* node) {
    if (node == selected_) return;
    selected_ = node;
    if (QTreeWidget* tree = runtime_->Tree) {
        TValueScope syncing(runtime_->Syncing, true);
        tree->setCurrentItem(node ? node->runtime_->Item : nullptr);
    }
    if (OnChange) OnChange(*this, node);
}

// The selection event comes before the click; choosing the node already selected gives the click
// alone.
void TTreeView::SelectByUser(TTreeNode* node) {
    SetSelected(node);
    Click();
}

void TTreeView::FullExpand() {
    for (TTreeNode* n = items_->GetFirstNode(); n; n = n->GetNextSibling()) n->Expand(true);
}

void TTreeView::FullCollapse() {
    for (TTreeNode* n = items_->GetFirstNode(); n; n = n->GetNextSibling()) n->Collapse(true);
}

// True only if the item sits in this tree and its text equals the node's, which compares the
// widget with the model.
bool TTreeView::PeerShowsNode(const TTreeNode* node) const {
    if (!node || !node->runtime_->Item || !runtime_->Tree) return false;
    QTreeWidgetItem* item = node->runtime_->Item;
    return item->treeWidget() == runtime_->Tree && item->text(0).toStdString() == node->GetText();
}

bool TTreeView::PeerExpanded(const TTreeNode* node) const {
    return node && node->runtime_->Item && node->runtime_->Item->isExpanded();
}

// Called from the node's destructor so that selected_ never outlives its node. OnChange does not
// run for this.
void TTreeView::NodeGoing(TTreeNode* node) {
    if (selected_ == node) selected_ = nullptr;
}

// ---- status bar ------------------------------------------------------------------------------

// clang-format off
QMX_BEGIN_CLASS(TStatusPanel, TCollectionItem)
    .Str("Text", &TStatusPanel::GetText, &TStatusPanel::SetText)
    .Int("Width", &TStatusPanel::GetWidth, &TStatusPanel::SetWidth)
    .Enum("Style", &TStatusPanel::GetStyle, &TStatusPanel::SetStyle).Default(psText)
    .Enum("Alignment", &TStatusPanel::GetAlignment, &TStatusPanel::SetAlignment).Default(taLeftJustify)
    .Enum("Bevel", &TStatusPanel::Bevel).Default(pbLowered)
QMX_END_CLASS()
// clang-format on

TStatusPanel::TStatusPanel(TCollection* collection) : TCollectionItem(collection) {}

void TStatusPanel::SetText(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    Changed(false);
}

// Negative widths become 0. Unlike the other setters it passes true, since a new width shifts
// every panel after this one.
void TStatusPanel::SetWidth(int width) {
    width_ = std::max(0, width);
    Changed(true);
}

void TStatusPanel::SetStyle(TStatusPanelStyle style) {
    style_ = style;
    Changed(false);
}

void TStatusPanel::SetAlignment(TAlignment value) {
    alignment_ = value;
    Changed(false);
}

// clang-format off
QMX_BEGIN_CLASS(TStatusPanels, TCollection)
QMX_END_CLASS()
// clang-format on

TStatusPanels::TStatusPanels(TStatusBar* bar) : TCollection(TStatusPanel::StaticClassInfo(), bar), bar_(bar) {
    SetPropName("Panels");
}

// Repaints the whole bar whichever panel changed.
void TStatusPanels::Update(TCollectionItem* item) {
    TCollection::Update(item);
    if (bar_) bar_->Invalidate();
}

// clang-format off
QMX_BEGIN_CLASS(TStatusBar, TCustomControl)
    .Obj("Panels", &TStatusBar::Panels, &TStatusBar::SetPanels)
    .Bool("SimplePanel", &TStatusBar::GetSimplePanel, &TStatusBar::SetSimplePanel).Default(false)
    .Str("SimpleText", &TStatusBar::GetSimpleText, &TStatusBar::SetSimpleText)
    .Bool("SizeGrip", &TStatusBar::SizeGrip).Default(true)
    .Event("OnDrawPanel", &TStatusBar::OnDrawPanel)
QMX_END_CLASS()
// clang-format on

TStatusBar::TStatusBar(TComponent* owner) : TCustomControl(owner), panels_(std::make_unique<TStatusPanels>(this)) {
    SetBounds(0, 0, 100, 19);
    SetAlign(alBottom);
    if (Widget()) Widget()->setFocusPolicy(Qt::NoFocus);
}

TStatusBar::~TStatusBar() = default;

// The bar keeps its own collection and takes over the contents; null changes nothing.
void TStatusBar::SetPanels(TStatusPanels* panels) {
    if (panels) panels_->Assign(*panels);
}

void TStatusBar::SetSimplePanel(bool value) {
    simplePanel_ = value;
    Invalidate();
}

void TStatusBar::SetSimpleText(const std::string& text) {
    simpleText_ = text;
    Invalidate();
}

// The panel's inner area, without its border. The last panel ignores its Width and runs to the
// bar's right edge. In a 300 by 19 client with widths 50, 80 and 60, panel 1 is 51, 3 to 127, 18
// and panel 2 is 131, 3 to 297, 18.
TRect TStatusBar::PanelRect(int index) const {
    if (index < 0 || index >= panels_->Count()) IndexError(index);
    int left = 0;
    for (int i = 0; i < index; ++i) left += panels_->Items(i)->GetWidth();
    const bool last = index == panels_->Count() - 1;
    const int right = last ? std::max(left, ClientWidth()) : left + panels_->Items(index)->GetWidth();
    // Inside the panel's sunken border; panels stand 2 pixels apart.
    return TRect{left + 1, 3, std::max(left + 1, right - 3), std::max(3, ClientHeight() - 1)};
}

void TStatusBar::Paint() {
    TCanvas& c = Canvas();
    c.Brush().SetColor(GetColor());
    c.Brush().SetStyle(bsSolid);
    c.FillRect(ClientRect());
    c.Font().Assign(Font());
    // Text stands 2 pixels in from the side it is aligned to and is centred vertically. In a panel
    // from 51 to 127, text 20 wide starts at 53, 105 or 79 for left, right or centre.
    const auto textAt = [&c](const TRect& r, TAlignment align, const std::string& text) {
        const TSize ext = c.TextExtent(text);
        int x = r.Left + 2;
        if (align == taRightJustify) x = r.Right - 2 - ext.cx;
        else if (align == taCenter) x = (r.Left + r.Right - ext.cx) / 2;
        c.TextRect(r, x, (r.Top + r.Bottom - ext.cy) / 2, text);
    };
    // Simple mode replaces the panels altogether: none is drawn and OnDrawPanel does not run.
    if (simplePanel_) {
        textAt(TRect{2, 2, ClientWidth() - 2, ClientHeight() - 1}, taLeftJustify, simpleText_);
        return;
    }
    for (int i = 0; i < panels_->Count(); ++i) {
        TStatusPanel& panel = *panels_->Items(i);
        const TRect r = PanelRect(i);
        if (panel.Bevel != pbNone) {
            // The border lies one pixel outside PanelRect, so it never takes room from the text.
            const TRect frame{r.Left - 1, r.Top - 1, r.Right + 1, r.Bottom + 1};
            const bool lowered = panel.Bevel == pbLowered;
            c.Pen().SetStyle(psSolid);
            // Dark at the left and top with light at the right and bottom looks sunken; the raised
            // bevel swaps the two colours.
            c.Pen().SetColor(lowered ? clBtnShadow : clBtnHighlight);
            c.MoveTo(frame.Left, frame.Bottom - 1);
            c.LineTo(frame.Left, frame.Top);
            c.LineTo(frame.Right, frame.Top);
            c.Pen().SetColor(lowered ? clBtnHighlight : clBtnShadow);
            c.MoveTo(frame.Right - 1, frame.Top + 1);
            c.LineTo(frame.Right - 1, frame.Bottom - 1);
            c.LineTo(frame.Left, frame.Bottom - 1);
        }
        // Set again for each panel, as the OnDrawPanel handler of an earlier one may have left
        // another brush.
        c.Brush().SetColor(GetColor());
        c.Brush().SetStyle(bsSolid);
        if (panel.GetStyle() == psOwnerDraw) {
            if (OnDrawPanel) OnDrawPanel(*this, panel, r);
        } else {
            textAt(r, panel.GetAlignment(), panel.GetText());
        }
    }
}

// ---- progress bar ------------------------------------------------------------------

// clang-format off
QMX_BEGIN_CLASS(TProgressBar, TCustomControl)
    .Int("Min", &TProgressBar::GetMin, &TProgressBar::SetMin).Default(0)
    .Int("Max", &TProgressBar::GetMax, &TProgressBar::SetMax).Default(100)
    .Int("Position", &TProgressBar::GetPosition, &TProgressBar::SetPosition).Default(0)
    .Enum("Style", &TProgressBar::GetStyle, &TProgressBar::SetStyle).Default(pbstNormal)
    .Int("MarqueeInterval", &TProgressBar::GetMarqueeInterval, &TProgressBar::SetMarqueeInterval).Default(10)
QMX_END_CLASS()
// clang-format on

namespace {
// The marquee block is a quarter of the bar and moves this far a tick.
constexpr int kMarqueeStep = 6;
}  // namespace

TProgressBar::TProgressBar(TComponent* owner) : TCustomControl(owner) {
    SetBounds(0, 0, 150, 16);
    if (Widget()) Widget()->setFocusPolicy(Qt::NoFocus);
}

TProgressBar::~TProgressBar() = default;

// The new minimum wins: it pushes max_ up if needed, which also keeps std::clamp valid, as it
// requires min_ <= max_. With 0..100 and position 50, SetMin(120) makes all three 120.
void TProgressBar::SetMin(int v) {
    min_ = v;
    if (max_ < min_) max_ = min_;
    position_ = std::clamp(position_, min_, max_);
    Invalidate();
}

// The mirror of SetMin: a maximum below min_ pulls min_ down with it, and the position follows.
void TProgressBar::SetMax(int v) {
    max_ = v;
    if (min_ > max_) min_ = max_;
    position_ = std::clamp(position_, min_, max_);
    Invalidate();
}

void TProgressBar::SetPosition(int v) {
    const int p = std::clamp(v, min_, max_);
    if (p == position_) return;
    position_ = p;
    // The marquee does not show the position, so it is only stored; SetStyle repaints when the
    // normal style returns.
    if (style_ == pbstNormal) Invalidate();
}

void TProgressBar::SetStyle(TProgressBarStyle v) {
    if (v == style_) return;
    style_ = v;
    marqueeOffset_ = 0;
    UpdateTimer();
    Invalidate();
}

void TProgressBar::SetMarqueeInterval(int ms) {
    marqueeInterval_ = std::max(ms, 1);
    UpdateTimer();
}

// The timer exists only in marquee style and is dropped otherwise. Calling again in marquee style
// keeps the timer and takes over a new interval.
void TProgressBar::UpdateTimer() {
    if (style_ != pbstMarquee) {
        timer_.reset();
        return;
    }
    if (!timer_) {
        // Created without an owner, so the unique_ptr alone frees it, and its callback does not
        // outlive the bar.
        timer_ = std::make_unique<TTimer>(nullptr);
        timer_->OnTimer = [this](TObject&) { AdvanceMarquee(); };
    }
    timer_->SetInterval(marqueeInterval_);
    timer_->SetEnabled(true);
}

bool TProgressBar::MarqueeRunning() const { return timer_ && timer_->GetEnabled(); }

// Pixels to fill inside the one-pixel frame, rounded down. A 150 wide bar has 148 inside; at 33 of
// 0..100 that gives 48. An empty range fills nothing, which also avoids dividing by zero. The
// product is formed in long long, as it may not fit an int.
int TProgressBar::FilledWidth() const {
    const int inner = std::max(ClientWidth() - 2, 0);
    const long long range = static_cast<long long>(max_) - min_;
    if (range <= 0) return 0;
    return static_cast<int>(static_cast<long long>(inner) * (position_ - min_) / range);
}

void TProgressBar::AdvanceMarquee() {
    const int inner = std::max(ClientWidth() - 2, 1);
    const int block = std::max(inner / 4, 1);
    // The block runs in from the left edge and out at the right one.
    marqueeOffset_ += kMarqueeStep;
    // Restarts just outside the left edge. With 148 pixels inside the block is 37 wide; the offset
    // goes 0, 6 and so on to 144, and the next step, 150, turns into -37.
    if (marqueeOffset_ >= inner) marqueeOffset_ = -block;
    Invalidate();
}

void TProgressBar::Paint() {
    TCanvas& c = Canvas();
    const int w = ClientWidth(), h = ClientHeight();
    c.Brush().SetStyle(bsSolid);
    c.Brush().SetColor(clBtnFace);
    c.FillRect(TRect{0, 0, w, h});
    c.Pen().SetColor(clBtnShadow);
    c.Pen().SetStyle(psSolid);
    // With a clear brush Rectangle draws only the outline.
    c.Brush().SetStyle(bsClear);
    c.Rectangle(0, 0, w, h);
    c.Brush().SetStyle(bsSolid);
    c.Brush().SetColor(BarColor);
    // The frame takes the whole of so small a bar, so nothing is left to fill.
    if (w <= 2 || h <= 2) return;
    if (style_ == pbstNormal) {
        const int filled = FilledWidth();
        if (filled > 0) c.FillRect(TRect{1, 1, 1 + filled, h - 1});
    } else {
        const int inner = w - 2;
        const int block = std::max(inner / 4, 1);
        // Cuts the block to the inside of the frame. In a 150 wide bar, offset -31 gives 1 to 7,
        // so 6 pixels show; offset -37 gives 1 to 1, and nothing is drawn.
        const int left = std::max(1 + marqueeOffset_, 1), right = std::min(1 + marqueeOffset_ + block, w - 1);
        if (right > left) c.FillRect(TRect{left, 1, right, h - 1});
    }
}

}  // namespace qmx
