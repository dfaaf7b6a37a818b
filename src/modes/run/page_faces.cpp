#include "modes/run/page_faces.h"

namespace qmx {

TPageFaces::TPageFaces(TRecordingModeOperations& log) : log_(log) {
    for (int page = 0; page < kMainPageCount; ++page) faces_[page] = &log_.Face(page);
}

IMeasurementMode& TPageFaces::Face(int page) const {
    // Outside the notebook: the intro page's stand-in, which takes nothing.
    if (page < 0 || page >= kMainPageCount) page = pgIntro;
    return *faces_[page];
}

void TPageFaces::SetFace(int page, IMeasurementMode* face) {
    if (page < 0 || page >= kMainPageCount) return;
    faces_[page] = face ? face : &log_.Face(page);
}

bool TPageFaces::HasOwnFace(int page) const {
    return page >= 0 && page < kMainPageCount && faces_[page] != &log_.Face(page);
}

void TPageFaces::ModeButtonClick(TModeButton button) {
    if (OnModeButton) OnModeButton(button);
    Face(ModeButtonPage(button)).ModeButtonClick(button);
}

}  // namespace qmx
