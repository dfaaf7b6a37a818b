/*
 * Keeps an ordered list of page controls and shows the one at the current index. Pages come in
 * through the string list or by being parented to the notebook, and both ways end in AttachPage;
 * reparenting or freeing a page ends in DetachPage. These two keep pages_, pageIndex_ and the
 * page's back pointer in step, then let ShowPage set the visibility. While there are pages the
 * index lies between 0 and PageCount() - 1; without pages it is -1.
 */
#include "platform/controls/notebook.h"

#include <algorithm>

#include "platform/controls/qt_controls_p.h"

namespace qmx {

// The captions of a notebook's pages as a string list.
class TNotebookPages : public TStrings {
public:
    explicit TNotebookPages(TNotebook& nb) : nb_(nb) {}
    int Count() const override { return nb_.PageCount(); }
    std::string Get(int index) const override { return nb_.Page(index)->GetCaption(); }
    void Put(int index, const std::string& s) override { nb_.Page(index)->SetCaption(s); }
    TObject* GetObject(int index) const override { return nb_.Page(index); }
    void PutObject(int, TObject*) override {}
    void Insert(int index, const std::string& s) override {
        if (index < 0 || index > Count()) throw EListError("List index out of bounds (" + std::to_string(index) + ")");
        // The notebook becomes the page's owner here and its parent in AttachPage. A page added
        // beside others stays hidden, as the shown page keeps its place.
        auto* page = new TPage(&nb_);
        page->SetCaption(s);
        nb_.AttachPage(page, index);
    }
    void Delete(int index) override {
        TPage* page = nb_.Page(index);
        // The page's destructor takes it out of pages_ through DetachPage; Clear relies on that
        // for Count() to fall and its loop to end.
        delete page;
    }
    void Clear() override {
        while (Count() > 0) Delete(Count() - 1);
    }

private:
    TNotebook& nb_;
};

// ---- TPage -------------------------------------------------------------------

// clang-format off
QMX_BEGIN_CLASS(TPage, TWinControl)
QMX_END_CLASS()
// clang-format on

TPage::TPage(TComponent* owner) : TWinControl(owner) {
    AttachWidget(new TPlainPeer(this, pfNone));
    SetVisible(false);
}

TPage::~TPage() {
    if (notebook_) notebook_->DetachPage(this);
}

void TPage::SetParent(TWinControl* parent) {
    auto* nb = dynamic_cast<TNotebook*>(parent);
    // Leaves the old notebook before the parent changes, so that a page is never in two lists.
    if (notebook_ && notebook_ != nb) notebook_->DetachPage(this);
    TWinControl::SetParent(parent);
    if (nb && notebook_ != nb) nb->AttachPage(this, nb->PageCount());
}

void TPage::TextChanged() {}

// ---- TNotebook -------------------------------------------------------------------

// clang-format off
QMX_BEGIN_CLASS(TNotebook, TWinControl)
    .Obj("Pages", &TNotebook::Pages, &TNotebook::SetPages).NotStored()
    .Int("PageIndex", &TNotebook::GetPageIndex, &TNotebook::SetPageIndex).Default(0)
    .Str("ActivePage", &TNotebook::GetActivePage, &TNotebook::SetActivePage).NotStored()
    .Event("OnPageChanged", &TNotebook::OnPageChanged)
QMX_END_CLASS()
// clang-format on

TNotebook::TNotebook(TComponent* owner) : TWinControl(owner), pageList_(std::make_unique<TNotebookPages>(*this)) {
    AttachWidget(new TPlainPeer(this, pfNone));
}

TNotebook::~TNotebook() {
    // Cutting the back pointers first keeps pages that are freed later from calling DetachPage on
    // a notebook already going away.
    for (TPage* p : pages_) p->notebook_ = nullptr;
    pages_.clear();
}

TStrings& TNotebook::Pages() const { return *pageList_; }

void TNotebook::SetPages(TStrings* pages) {
    if (pages && pages != pageList_.get()) pageList_->Assign(*pages);
}

TPage* TNotebook::Page(int index) const {
    if (index < 0 || index >= PageCount()) throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    return pages_[static_cast<size_t>(index)];
}

void TNotebook::SetPageIndex(int index) {
    // While loading, the pages may not exist yet and the range check below would drop the index;
    // Loaded applies the remembered one.
    if (IsLoading()) loadedIndex_ = index;
    if (index < 0 || index >= PageCount() || index == pageIndex_) return;
    pageIndex_ = index;
    ShowPage();
    if (OnPageChanged) OnPageChanged(*this);
}

std::string TNotebook::GetActivePage() const {
    return pageIndex_ >= 0 && pageIndex_ < PageCount() ? pages_[static_cast<size_t>(pageIndex_)]->GetCaption() : "";
}

void TNotebook::SetActivePage(const std::string& caption) {
    const int i = pageList_->IndexOf(caption);
    if (i >= 0) SetPageIndex(i);
}

void TNotebook::Loaded() {
    TWinControl::Loaded();
    if (loadedIndex_ >= 0) SetPageIndex(loadedIndex_);
    loadedIndex_ = -1;
}

void TNotebook::BoundsChanged() {
    TWinControl::BoundsChanged();
    for (TPage* p : pages_) p->SetBounds(0, 0, ClientWidth(), ClientHeight());
}

void TNotebook::AttachPage(TPage* page, int index) {
    if (page->GetParent() != this) {
        page->notebook_ = this;  // SetParent must not attach it a second time
        page->TWinControl::SetParent(this);
    }
    page->notebook_ = this;
    index = std::clamp(index, 0, PageCount());
    pages_.insert(pages_.begin() + index, page);
    page->SetBounds(0, 0, ClientWidth(), ClientHeight());
    // The shown page stays shown: with page 1 of two shown, an insert at 0 moves the index to 2 -
    // 1 + 1 = 2, the same page.
    if (pageIndex_ >= index && pageIndex_ >= 0 && PageCount() > 1) ++pageIndex_;
    if (pageIndex_ < 0) pageIndex_ = 0;
    ShowPage();
}

void TNotebook::DetachPage(TPage* page) {
    auto it = std::find(pages_.begin(), pages_.end(), page);
    if (it == pages_.end()) return;
    const int at = static_cast<int>(it - pages_.begin());
    pages_.erase(it);
    page->notebook_ = nullptr;
    // With three pages and index 2, removing page 0 gives 1, still the same page; removing page 2
    // also gives 1, now its neighbour. Removing a shown page 0 keeps 0, so the next one appears.
    // OnPageChanged does not run for these shifts.
    if (at < pageIndex_ || pageIndex_ >= PageCount()) --pageIndex_;
    if (pageIndex_ < 0 && PageCount() > 0) pageIndex_ = 0;
    if (!IsDestroying()) ShowPage();
}

void TNotebook::ShowPage() {
    for (int i = 0; i < PageCount(); ++i) pages_[static_cast<size_t>(i)]->SetVisible(i == pageIndex_);
}

}  // namespace qmx
