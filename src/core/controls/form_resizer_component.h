// The form resizer component: placed on a form (or panel), it captures the
// layout of every control its owner owns and scales them all in proportion
// when the owner's size changes, fonts too when asked. The arithmetic is
// TFormResizerCore's; this class reads and writes the real controls.
#pragma once

#include <functional>

#include "core/form_resizer.h"
#include "platform/controls/controls.h"

namespace qmx {

// Sender (the resizer), the control just scaled (nullptr once destroyed),
// height ratio, width ratio.
using TPostResizeEvent = TEvent<void(TObject&, TControl*, double, double)>;

class TFormResizer : public TComponent {
    QMX_DECLARE_CLASS(TFormResizer)
public:
    // EResizerException without an owner or with an owner that is no control.
    explicit TFormResizer(TComponent* owner);
    ~TFormResizer() override;

    bool ResizeFonts = false;
    int MinFontSize = 8;
    int MaxFontSize = 48;
    bool EnforceMinSize = false;
    TPostResizeEvent OnPostResize;

    virtual void NotifyPostResize(TObject& sender, TControl* comp, double heightRatio, double widthRatio);
    // Records the owner's size and every owned control's bounds and font
    // size; only the first call does anything.
    virtual void CaptureLayout();
    // Scales every captured control to the owner's current size. A control
    // that has moved to another parent since it was captured is captured
    // again first, where it now stands, as laid out for the owner's size of
    // the last resize (a page that takes over a control the form made places
    // it anew; its old place means nothing on the new parent).
    virtual void ApplyResize();

    // Takes the controls the owner made since the capture (a page made on
    // its first visit, its controls standing where they were designed):
    // captured against the owner's captured size, as if made at start, then
    // scaled at once to the owner's current size, with the post-resize event
    // for each. Before the capture it does nothing.
    void CaptureLateControls();
    // The same for the controls `only` accepts; the rest stay out of the
    // layout (made after the capture by parts that lay themselves out).
    void CaptureLateControls(const std::function<bool(const TControl&)>& only);

    bool Captured() const { return core_.Captured(); }
    // The captured controls in capture order (nullptr for a destroyed one).
    const std::vector<TControl*>& CapturedControls() const { return controls_; }

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    TControl& OwnerControl() const;
    // The owned controls not captured yet, appended to controls_ and
    // parents_, with their states.
    void Collect(std::vector<TResizerControl>& states, std::vector<bool>& hasFont,
                 const std::function<bool(const TControl&)>& only = nullptr);
    // Scales the captured controls from index first on to the owner's size.
    void ApplyFrom(size_t first);

    TFormResizerCore core_;
    std::vector<TControl*> controls_;
    std::vector<const TWinControl*> parents_;  // each control's parent when captured
    int formHeight_ = 0, formWidth_ = 0;
    int layoutHeight_ = 0, layoutWidth_ = 0;  // the owner's size at the last layout
};

}  // namespace qmx
