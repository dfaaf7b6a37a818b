/*
 * Finds the face that answers for a page: its own, else the fallback's, else a built-in one that
 * refuses.
 */
#include "modes/run/common/page_faces.h"

#include "core/page_table.h"

namespace qmx {

TPageFaces::TPageFaces() {
    // Each absent face keeps a pointer to this object and looks up OnRefusedRead at the read, so
    // the callback may be set later.
    for (int page = 0; page < kMainPageCount; ++page) absent_[page].Bind(page, *this);
}

// Delegates first so that the absent faces are bound too; SetFallback(nullptr) brings them back
// into use.
TPageFaces::TPageFaces(const IModeOperations& fallback) : TPageFaces() { fallback_ = &fallback; }

bool TPageFaces::TAbsentFace::ReadFile(const std::string& fileName, bool) {
    // Only a page that holds files has one to refuse.
    const TPageRow* row = PageRow(page_);
    if (row && !row->Files.empty() && owner_ && owner_->OnRefusedRead) owner_->OnRefusedRead(fileName);
    return false;
}

IMeasurementMode& TPageFaces::Face(int page) const {
    // Outside the notebook: the intro page's, which takes nothing.
    if (page < 0 || page >= kMainPageCount) page = pgIntro;
    if (faces_[page]) return *faces_[page];
    return fallback_ ? fallback_->Face(page) : absent_[page];
}

void TPageFaces::SetFace(int page, IMeasurementMode* face) {
    if (page < 0 || page >= kMainPageCount) return;
    faces_[page] = face;
}

bool TPageFaces::HasOwnFace(int page) const { return page >= 0 && page < kMainPageCount && faces_[page]; }

void TPageFaces::ModeButtonClick(TModeButton button) {
    if (OnModeButton) OnModeButton(button);
    // The face is looked up after the callback, so one registered during it already gets the
    // click.
    Face(ModeButtonPage(button)).ModeButtonClick(button);
}

}  // namespace qmx
