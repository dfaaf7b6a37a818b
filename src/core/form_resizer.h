// Window-free logic of the form resizer: the captured layout of each control
// and the bounds and font size it gets for a new owner size. Every resize
// works from the captured values, so repeated resizing never accumulates
// rounding errors and the captured size restores the exact layout.
#pragma once

#include <functional>
#include <stdexcept>
#include <vector>

namespace qmx {

class EResizerException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct TResizerBounds {
    int Left = 0, Top = 0, Width = 0, Height = 0;
    bool operator==(const TResizerBounds&) const = default;
};

// One control's captured geometry.
struct TSingleResizer {
    bool ScaleHeight = true, ScaleLeft = true, ScaleTop = true, ScaleWidth = true;
    bool ScaleFont = false;
    int MinFontSize = 8, MaxFontSize = 48;
    bool HasFont = false;
    TResizerBounds Captured;
    int FormHeight = 0, FormWidth = 0;
    int FontSize = 0;  // 0 without a font
    // The owner's size the captured bounds belong to: the form size, until
    // the control is re-captured on another parent.
    int LayoutHeight = 0, LayoutWidth = 0;
};

// A control as the widget layer reports it at the moment of resizing.
struct TResizerControl {
    bool Exists = true;  // false once destroyed
    bool Skip = false;  // aligned to the client area, or a label on a chart
    TResizerBounds Bounds;  // current
    int FontSize = 0;  // current, when it has a font
};

struct TResizerResult {
    TResizerBounds Bounds;
    int FontSize = 0;  // the font size to set when FontChanged
    bool FontChanged = false;
};

// Font size for the height ratio: limited by the maximum, then the minimum
// (the minimum wins when the two cross).
int ResizedFontSize(double heightRatio, int capturedSize, int minSize, int maxSize);

// Bounds (and font) of one control for the owner's current height h and
// width w and the ratios to the captured owner size (the font's; the bounds
// scale from the size they were captured at).
TResizerResult ScaleControl(const TSingleResizer& r, const TResizerControl& now, int h, int w, double heightRatio,
                            double widthRatio);

class TFormResizerCore {
public:
    bool ResizeFonts = false;
    int MinFontSize = 8;
    int MaxFontSize = 48;
    bool EnforceMinSize = false;

    // Sender-free post-resize event: control index (in capture order; the
    // control may be gone or skipped), height ratio, width ratio.
    std::function<void(size_t index, double heightRatio, double widthRatio)> OnPostResize;

    bool Captured() const { return captured_; }
    // Records the owner's size and each control's bounds and font size (0 for
    // none); only the first call does anything.
    void CaptureLayout(int formHeight, int formWidth, const std::vector<TResizerControl>& controls,
                       const std::vector<bool>& hasFont);
    // h and w are the owner's size; with EnforceMinSize they are raised to the
    // captured size first (the caller sets the owner to them). current(i)
    // reports control i; apply(i, result) is called for each scaled control.
    void ApplyResize(int& h, int& w, const std::function<TResizerControl(size_t)>& current,
                     const std::function<void(size_t, const TResizerResult&)>& apply) const {
        ApplyResize(h, w, current, apply, 0);
    }
    // The same for the controls from index first on only.
    void ApplyResize(int& h, int& w, const std::function<TResizerControl(size_t)>& current,
                     const std::function<void(size_t, const TResizerResult&)>& apply, size_t first) const;
    // Controls made after the capture (a page made on its first visit), as
    // they stand at the owner's captured size: captured as if they had been
    // there at the first capture, appended in order. Before the capture it
    // does nothing (the capture takes them then).
    void CaptureLate(const std::vector<TResizerControl>& controls, const std::vector<bool>& hasFont);
    const std::vector<TSingleResizer>& Controls() const { return controls_; }
    // Control i moved to another parent: its bounds there, as laid out for
    // the owner's size h × w, become its captured bounds. Its font keeps
    // scaling from the first capture.
    void Recapture(size_t index, const TResizerBounds& bounds, int h, int w);

private:
    void Append(const std::vector<TResizerControl>& controls, const std::vector<bool>& hasFont);

    bool captured_ = false;
    int formHeight_ = 0, formWidth_ = 0;
    std::vector<TSingleResizer> controls_;
};

}  // namespace qmx
