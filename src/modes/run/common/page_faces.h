// The main window's faces of its pages, one per page of the notebook, and
// the window's mode operations over them: every entry, reader, writer, save
// question, report, key and layout goes to the face of its page. A page
// without a face of its own (before its module registers it, after it is
// let go) takes nothing and refuses files. Window thread only.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "core/main_pages.h"
#include "core/measurement_mode.h"
#include "core/mode_operations.h"

namespace qmx {

// The faces by page and the mode operations over them.
class TPageFaces : public IModeOperations {
public:
    TPageFaces();
    // fallback answers for the pages without a face of their own (not
    // owned; it outlives this).
    explicit TPageFaces(const IModeOperations& fallback);

    // A page registers its face; nullptr takes it away. Pages outside the
    // notebook are ignored. The face is not owned.
    void SetFace(int page, IMeasurementMode* face);
    bool HasOwnFace(int page) const;
    // The faces of the pages without their own: fallback's (nullptr: the
    // ones that take nothing).
    void SetFallback(const IModeOperations* fallback) { fallback_ = fallback; }

    // Hears a mode button before the face of its page does: what every mode
    // button sets up alike (the window: the measured quantity and switches,
    // no run, no file name); the page's own set-up is its face's.
    std::function<void(TModeButton button)> OnModeButton;
    // A file read for a page without its face, with the file's name (the
    // window tells the operator that the page cannot show it); the read
    // fails either way.
    std::function<void(const std::string& fileName)> OnRefusedRead;

    // ---- IModeOperations ----
    IMeasurementMode& Face(int page) const override;
    void ModeButtonClick(TModeButton button) override;

private:
    // The face of a page without its own.
    class TAbsentFace final : public IMeasurementMode {
    public:
        TAbsentFace() = default;
        void Bind(int page, const TPageFaces& owner) { page_ = page, owner_ = &owner; }
        int Page() const override { return page_; }
        void Enter(bool) override {}
        bool ReadFile(const std::string& fileName, bool add) override;

    private:
        int page_ = pgIntro;
        const TPageFaces* owner_ = nullptr;
    };

    std::array<IMeasurementMode*, kMainPageCount> faces_{};
    mutable std::array<TAbsentFace, kMainPageCount> absent_;
    const IModeOperations* fallback_ = nullptr;
};

}  // namespace qmx
