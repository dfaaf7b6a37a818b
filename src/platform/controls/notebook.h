// Notebook: a stack of pages of which one is shown. Pages holds the page
// captions with the pages as objects; adding, renaming and deleting lines
// adds, renames and frees pages. Changing PageIndex (from code or by name
// through ActivePage) runs OnPageChanged.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/controls/controls.h"
#include "platform/components/strings.h"

namespace qmx {

class TNotebook;

class TPage : public TWinControl {
    QMX_DECLARE_CLASS(TPage)
public:
    explicit TPage(TComponent* owner);
    ~TPage() override;
    void SetParent(TWinControl* parent) override;
    TNotebook* Notebook() const { return notebook_; }

protected:
    void TextChanged() override;

private:
    friend class TNotebook;
    TNotebook* notebook_ = nullptr;
};

class TNotebook : public TWinControl {
    QMX_DECLARE_CLASS(TNotebook)
public:
    explicit TNotebook(TComponent* owner);
    ~TNotebook() override;

    TStrings& Pages() const;
    void SetPages(TStrings* pages);
    int PageCount() const { return static_cast<int>(pages_.size()); }
    TPage* Page(int index) const;  // EListError out of range
    int GetPageIndex() const { return pageIndex_; }
    // Out-of-range values are ignored.
    void SetPageIndex(int index);
    // The caption of the shown page; setting picks the first page with that
    // caption (ignoring case) and ignores unknown names.
    std::string GetActivePage() const;
    void SetActivePage(const std::string& caption);
    TNotifyEvent OnPageChanged;

    void BoundsChanged() override;

protected:
    void Loaded() override;

private:
    friend class TPage;
    friend class TNotebookPages;
    void AttachPage(TPage* page, int index);
    void DetachPage(TPage* page);
    void ShowPage();

    std::vector<TPage*> pages_;
    int pageIndex_ = -1;
    int loadedIndex_ = -1;  // PageIndex read before the pages
    std::unique_ptr<TStrings> pageList_;
};

}  // namespace qmx
