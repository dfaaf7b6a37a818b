// The main window's faces of its pages, one per page of the notebook, and
// the window's mode operations over them: every entry, reader, writer, save
// question, report, key and layout goes to the face of its page. A page
// without a face of its own answers through the recording stand-in's face,
// which writes each call down (and shows its page). Window thread only.
#pragma once

#include <array>
#include <functional>

#include "core/main_pages.h"
#include "core/measurement_mode.h"
#include "core/mode_operations.h"

namespace qmx {

// The faces by page and the mode operations over them.
class TPageFaces : public IModeOperations {
public:
    // The stand-ins are log's faces (not owned; it outlives this).
    explicit TPageFaces(TRecordingModeOperations& log);

    // A page registers its face; nullptr goes back to the stand-in. Pages
    // outside the notebook are ignored. The face is not owned.
    void SetFace(int page, IMeasurementMode* face);
    bool HasOwnFace(int page) const;

    // Hears a mode button before the face of its page does: what every mode
    // button sets up alike (the window: the measured quantity and switches,
    // no run, no file name); the page's own set-up is its face's.
    std::function<void(TModeButton button)> OnModeButton;

    // ---- IModeOperations ----
    IMeasurementMode& Face(int page) const override;
    void ModeButtonClick(TModeButton button) override;

private:
    TRecordingModeOperations& log_;
    std::array<IMeasurementMode*, kMainPageCount> faces_{};
};

}  // namespace qmx
