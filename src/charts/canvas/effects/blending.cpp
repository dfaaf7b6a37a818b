/*
 * Makes painted areas translucent: the pixels of a rectangle are copied before the caller paints
 * over them, and the copy is mixed into the result afterwards. TPlotBlend takes the copy as soon
 * as its rectangle is set, so it must be created before the painting, and Finish does the mixing
 * through BlendBitmaps. Both work on the 3D canvas's buffer bitmap when there is one and on the
 * reference canvas otherwise. InstallChartEffects puts this and the other effects into a library's
 * function slots.
 */
#include "charts/canvas/effects.h"
#include "charts/canvas/effects/shadows_gradients_p.h"
#include "charts/canvas/effects/blending_p.h"

#include <algorithm>

#include "platform/graphics/bitmap.h"

namespace qmx {

void BlendBitmaps(TBitmap& background, TBitmap& target, int x, int y, int percent) {
    background.SetPixelFormat(pf24bit);
    target.SetPixelFormat(pf24bit);
    x = std::max(x, 0);
    y = std::max(y, 0);
    // Clips the mix to what fits: a background 50 wide placed at 80 in a target 100 wide is mixed
    // over 20 columns.
    const int w = std::min(background.GetWidth(), target.GetWidth() - x);
    const int h = std::min(background.GetHeight(), target.GetHeight() - y);
    if (w < 1 || h < 1) return;
    // The background's share. With percent 70, a target value of 200 over a background value of
    // 100 becomes 200 + (-100 * 30 / 100) = 170.
    const int keep = 100 - percent;
    for (int i = 0; i < h; ++i) {
        const uint8_t* b = background.ScanLine(i);
        uint8_t* t = target.ScanLine(y + i) + x * 3;
        for (int j = 0; j < w; ++j, t += 3, b += 3) {
            if (t[0] == 255 && t[1] == 255 && t[2] == 255) t[2] = 254;
            for (int c = 0; c < 3; ++c) t[c] = static_cast<uint8_t>(t[c] + (b[c] - t[c]) * keep / 100);
        }
    }
}

TPlotBlend::TPlotBlend(TPlotCanvas& canvas, const TRect& r) : canvas_(canvas) { SetRectangle(r); }
TPlotBlend::~TPlotBlend() = default;

void TPlotBlend::SetRectangle(const TRect& r0) {
    TRect r = NormalizeRect(r0);
    r.Left = std::max(r.Left, 0);
    r.Top = std::max(r.Top, 0);
    // Widened to one pixel before the canvas clips it, so an empty rectangle inside the canvas
    // still counts as valid, while one that starts at or beyond the right or bottom edge ends up
    // invalid.
    r.Right = std::max(r.Right, r.Left + 1);
    r.Bottom = std::max(r.Bottom, r.Top + 1);
    r.Right = std::min(r.Right, canvas_.Bounds.Right);
    r.Bottom = std::min(r.Bottom, canvas_.Bounds.Bottom);
    rect_ = r;
    valid_ = r.Right > r.Left && r.Bottom > r.Top;
    // Dropped before the validity test, so an invalid rectangle leaves no copy of an earlier one
    // behind.
    saved_.reset();
    if (!valid_) return;
    saved_ = std::make_unique<TBitmap>(r.Right - r.Left, r.Bottom - r.Top, pf24bit);
    auto* gdi = dynamic_cast<TPlotCanvas3D*>(&canvas_);
    const TCanvas* src = gdi && gdi->BufferBitmap() ? &gdi->BufferBitmap()->Canvas() : canvas_.ReferenceCanvas();
    if (src) saved_->Canvas().CopyRect(TRect{0, 0, saved_->GetWidth(), saved_->GetHeight()}, *src, r);
}

void TPlotBlend::Finish(int transparency) {
    if (canvas_.Metafiling || !valid_ || !saved_) return;
    auto* gdi = dynamic_cast<TPlotCanvas3D*>(&canvas_);
    const int percent = 100 - std::clamp(transparency, 0, 100);
    TBitmap* buffer = gdi ? gdi->BufferBitmap() : nullptr;
    std::unique_ptr<TBitmap> copy;
    TBitmap* target = buffer;
    int x = rect_.Left, y = rect_.Top;
    // Without a buffer the painted pixels are fetched into a copy whose origin is the rectangle's
    // corner, so the mix happens at (0, 0) and the result is drawn back at the end.
    if (!buffer) {
        TCanvas* dc = canvas_.ReferenceCanvas();
        if (!dc) return;
        copy = std::make_unique<TBitmap>(rect_.Right - rect_.Left, rect_.Bottom - rect_.Top, pf24bit);
        copy->Canvas().CopyRect(TRect{0, 0, copy->GetWidth(), copy->GetHeight()}, *dc, rect_);
        target = copy.get();
        x = y = 0;
    }
    // Mixing may re-format the buffer bitmap, and a device that loses its
    // state with it loses the text alignment and the font the chart selected.
    const unsigned align = canvas_.GetTextAlign();
    BlendBitmaps(*saved_, *target, x, y, percent);
    if (canvas_.GetTextAlign() != align) {
        if (IChartFont* font = canvas_.SelectedFont()) canvas_.SelectFont(*font);
        canvas_.SetTextAlign(align);
    }
    if (buffer) gdi->Invalidate();
    else canvas_.Draw(rect_.Left, rect_.Top, copy.get());
}

void InstallChartEffects(TChartCanvasLibrary& library) {
    library.NewGradient = [] { return std::make_unique<TPlotGradient>(); };
    library.NewBlend = [](TPlotCanvas& canvas, const TRect& r) -> std::unique_ptr<IPlotBlend> {
        return std::make_unique<TPlotBlend>(canvas, r);
    };
    library.FillGradient = [](TPlotCanvas3D& canvas, const TRect& r, const TGradientFill& fill) {
        FillGradientBands(canvas, r, fill);
    };
    library.BlurArea = [](TPlotCanvas3D& canvas, const TRect& area, int steps) {
        TBitmap* b = canvas.BufferBitmap();
        if (!b) return;
        TBlurFilter blur(nullptr);
        blur.SetSteps(steps);
        blur.Apply(*b, area);
        canvas.Invalidate();
    };
    library.DrawHtmlText = [](TPlotCanvas& canvas, int x, int y, std::string_view text) {
        DrawHtmlText(canvas, x, y, text);
    };
}

}  // namespace qmx
