/*
 * Keeps the geometry each control had at the owner's captured size and derives every later layout
 * from it. CaptureLayout must come first: it fixes the owner size that CaptureLate, Recapture and
 * ApplyResize build on. ApplyResize turns the new owner size into two ratios, asks the caller for
 * each control's present state, and hands back what ScaleControl computes. Controls are known only
 * by their index in capture order, so the caller must keep its own list in that order.
 */
#include "core/form_resizer.h"

#include "platform/rtl/sysutils.h"

namespace qmx {

int ResizedFontSize(double heightRatio, int capturedSize, int minSize, int maxSize) {
    int size = static_cast<int>(Round(heightRatio * capturedSize));
    if (size > maxSize) size = maxSize;
    if (size < minSize) size = minSize;
    return size;
}

TResizerResult ScaleControl(const TSingleResizer& r, const TResizerControl& now, int h, int w, double heightRatio,
                            double widthRatio) {
    // Starting from the current bounds leaves any edge whose Scale flag is off where it is now.
    TResizerResult out{now.Bounds, now.FontSize, false};
    TResizerBounds& b = out.Bounds;
    const bool fonts = r.ScaleFont && r.HasFont;
    // The size the bounds were captured at: the owner's captured size, or
    // the layout a re-captured control was placed in.
    const int lh = r.LayoutHeight != 0 ? r.LayoutHeight : r.FormHeight;
    const int lw = r.LayoutWidth != 0 ? r.LayoutWidth : r.FormWidth;
    if (h == lh && w == lw) {
        // Back at the captured size: the exact captured layout.
        if (r.ScaleHeight) b.Height = r.Captured.Height;
        if (r.ScaleLeft) b.Left = r.Captured.Left;
        if (r.ScaleTop) b.Top = r.Captured.Top;
        if (r.ScaleWidth) b.Width = r.Captured.Width;
    } else {
        // A re-captured control needs its own ratio: placed at owner height 600, it scales by 1.5
        // at 900, even if the form was captured at 450 and heightRatio is 2. The passed ratio
        // serves only when the layout size is zero.
        const double hr = lh != 0 ? static_cast<double>(h) / lh : heightRatio;
        const double wr = lw != 0 ? static_cast<double>(w) / lw : widthRatio;
        auto scaled = [](int v, double ratio) { return static_cast<int>(Round(v * ratio)); };
        if (r.ScaleHeight) b.Height = scaled(r.Captured.Height, hr);
        if (r.ScaleWidth) b.Width = scaled(r.Captured.Width, wr);
        if (r.ScaleLeft) b.Left = scaled(r.Captured.Left, wr);
        if (r.ScaleTop) b.Top = scaled(r.Captured.Top, hr);
    }
    if (fonts) {
        // Compared with the form size, not the layout size, because Recapture leaves the font's
        // base alone. The captured size comes back without limits: 6 stays 6 here even with a
        // minimum of 8.
        out.FontSize = h == r.FormHeight && w == r.FormWidth
            ? r.FontSize
            : ResizedFontSize(heightRatio, r.FontSize, r.MinFontSize, r.MaxFontSize);
    }
    out.FontChanged = fonts;
    return out;
}

void TFormResizerCore::CaptureLayout(int formHeight, int formWidth, const std::vector<TResizerControl>& controls,
                                     const std::vector<bool>& hasFont) {
    if (captured_) return;
    captured_ = true;
    formHeight_ = formHeight;
    formWidth_ = formWidth;
    Append(controls, hasFont);
}

void TFormResizerCore::CaptureLate(const std::vector<TResizerControl>& controls, const std::vector<bool>& hasFont) {
    if (captured_) Append(controls, hasFont);
}

void TFormResizerCore::Append(const std::vector<TResizerControl>& controls, const std::vector<bool>& hasFont) {
    const int formHeight = formHeight_, formWidth = formWidth_;
    for (size_t i = 0; i < controls.size(); ++i) {
        TSingleResizer r;
        // The font settings are copied per control, so changing them later affects only controls
        // appended afterwards.
        r.ScaleFont = ResizeFonts;
        r.MinFontSize = MinFontSize;
        r.MaxFontSize = MaxFontSize;
        // A hasFont list shorter than controls counts the rest as having no font.
        r.HasFont = i < hasFont.size() && hasFont[i];
        r.Captured = controls[i].Bounds;
        r.FormHeight = formHeight;
        r.FormWidth = formWidth;
        r.LayoutHeight = formHeight;
        r.LayoutWidth = formWidth;
        r.FontSize = r.HasFont ? controls[i].FontSize : 0;
        controls_.push_back(r);
    }
}

void TFormResizerCore::Recapture(size_t index, const TResizerBounds& bounds, int h, int w) {
    if (index >= controls_.size()) return;
    TSingleResizer& r = controls_[index];
    r.Captured = bounds;
    r.LayoutHeight = h;
    r.LayoutWidth = w;
}

void TFormResizerCore::ApplyResize(int& h, int& w, const std::function<TResizerControl(size_t)>& current,
                                   const std::function<void(size_t, const TResizerResult&)>& apply,
                                   size_t first) const {
    // Raising h and w before the ratios are taken keeps the bounds and fonts consistent with the
    // size the caller gets back.
    if (EnforceMinSize) {
        if (h < formHeight_) h = formHeight_;
        if (w < formWidth_) w = formWidth_;
    }
    // A zero captured size (never captured, or an empty owner) gives ratio 1.
    const double hr = formHeight_ != 0 ? static_cast<double>(h) / formHeight_ : 1.0;
    const double wr = formWidth_ != 0 ? static_cast<double>(w) / formWidth_ : 1.0;
    for (size_t i = first; i < controls_.size(); ++i) {
        const TResizerControl now = current(i);
        if (now.Exists && !now.Skip) apply(i, ScaleControl(controls_[i], now, h, w, hr, wr));
        if (OnPostResize) OnPostResize(i, hr, wr);
    }
}

}  // namespace qmx
