/*
 * Two controls draw here, each with its own way of limiting work. The readout hands a new setting
 * to its display logic and asks for a paint only when that reports a change; a pacer then has it
 * paint now, start a timer for later or join the wait already running. The progress bar keeps a
 * cache in two layers: a picture of the bar filled over its whole length, and a buffer that adds
 * the unfilled part, border and text. Its setters mark one or both layers stale before asking for
 * a repaint, and Render makes anew only what is stale.
 */
#include "core/controls/display_controls.h"

#include <algorithm>
#include <chrono>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/colors.h"
#include "platform/controls/forms.h"
#include "platform/controls/menus.h"
#include "platform/rtl/sysutils.h"

namespace qmx {

// ---- TDisplay ----------------------------------------------------------------------

// clang-format off
QMX_BEGIN_CLASS(TDisplay, TGraphicControl)
    .Int("Color", &TDisplay::GetColor, &TDisplay::SetColor).Idents(ColorPropertyType())
    .Obj("Font", [](const TDisplay& d) { return &d.Font(); }, &TDisplay::SetFont)
    .Int("Precision", &TDisplay::GetPrecision, &TDisplay::SetPrecision).Default(3)
    .Float("Value", &TDisplay::GetValue, &TDisplay::SetValue)
    .Char("DecSep", &TDisplay::GetDecSep, &TDisplay::SetDecSep)
    .Bool("Angle", &TDisplay::GetAngle, &TDisplay::SetAngle).Default(false)
    .Bool("ParentColor", &TDisplay::ParentColor).Default(false)
    .Obj("PopupMenu", &TDisplay::GetPopupMenu, &TDisplay::SetPopupMenu)
QMX_END_CLASS()
// clang-format on

TDisplay::TDisplay(TComponent* owner) : TGraphicControl(owner), logic_(LocaleFormatSettings().DecimalSeparator) {
    SetBounds(0, 0, 60, 12);
}

// Writes delayMs only for PaintLater. After a paint at 1000, a change at 1015 starts a wait of 25
// ms and one at 1030 joins it; with nothing waiting, a change at 1040 paints at once. A time
// before the last paint paints at once too, since its wait would be longer than the interval.
TPaintPacer::TAction TPaintPacer::Changed(int64_t now, int& delayMs) {
    if (waiting_) return TAction::AlreadyWaiting;
    const int64_t since = now - lastPaint_;
    if (!painted_ || since >= kMinIntervalMs || since < 0) return TAction::PaintNow;
    waiting_ = true;
    delayMs = static_cast<int>(kMinIntervalMs - since);
    return TAction::PaintLater;
}

// Every paint of the control counts, whoever asked for it: it shows the current text, so it ends a
// wait and starts the interval again.
void TPaintPacer::Painted(int64_t now) {
    painted_ = true;
    waiting_ = false;
    lastPaint_ = now;
}

// The timer's callback holds this, so it must not outlive the control. A timer source set from
// outside is still called here when a timer runs, and has to exist until then.
TDisplay::~TDisplay() { StopTimer(); }

// The steady clock does not follow changes of the system time, which would otherwise stretch or
// cut the interval.
int64_t TDisplay::Now() const {
    if (clock_) return clock_();
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The control's own source is made at the first wait, so a display that never has to wait creates
// none.
ITimerSource& TDisplay::Timers() {
    if (timers_) return *timers_;
    if (!ownTimers_) ownTimers_ = std::make_unique<TRuntimeTimerSource>();
    return *ownTimers_;
}

// A timer id means something only to the source that gave it, so the timer is stopped before the
// switch. nullptr goes back to the control's own source.
void TDisplay::SetTimerSource(ITimerSource* source) {
    StopTimer();
    timers_ = source;
}

// Id 0 stands for no timer. Testing it first also keeps the destructor from creating a timer
// source just to stop nothing.
void TDisplay::StopTimer() {
    if (timerId_ == 0) return;
    Timers().Stop(timerId_);
    timerId_ = 0;
}

// A reading that changes with every frame of the head (a thousand a second)
// is painted at a pace the eye can follow; the text is always current.
void TDisplay::RepaintNow() {
    // Counts the changes that join a wait too, so it can run well ahead of the number of paints.
    ++repaintRequests_;
    int delay = 0;
    switch (pacer_.Changed(Now(), delay)) {
        case TPaintPacer::TAction::PaintNow: Repaint(); break;
        case TPaintPacer::TAction::PaintLater:
            // A paint from elsewhere ends the pacer's wait but leaves the timer running, so an
            // older one may still be there.
            StopTimer();
            timerId_ = Timers().Start(std::max(1, delay), [this] {
                // Stopping it first gives one paint for each wait, even if the source repeats its
                // timers.
                StopTimer();
                Repaint();
                // A control that is not shown does not paint: nothing waits any more.
                pacer_.Cancel();
            });
            break;
        case TPaintPacer::TAction::AlreadyWaiting: break;
    }
}

// Readings that round to the shown number cost no paint: with Precision 3, 1.2341 after 1.2342 is
// still 1.234.
void TDisplay::SetValue(double v) {
    if (logic_.SetValue(v)) RepaintNow();
}

void TDisplay::SetPrecision(int p) {
    if (logic_.SetPrecision(p)) RepaintNow();
}

void TDisplay::SetDecSep(char c) {
    if (logic_.SetDecSep(c)) RepaintNow();
}

void TDisplay::SetAngle(bool a) {
    if (logic_.SetAngle(a)) RepaintNow();
}

void TDisplay::Paint() {
    ++paints_;
    // Reported before the size test, so a control without any area ends its wait as well.
    pacer_.Painted(Now());
    const int w = GetWidth();
    const int h = GetHeight();
    if (w <= 0 || h <= 0) return;
    const std::string text = logic_.Text();
    TBitmap bmp(w, h);
    TCanvas& c = bmp.Canvas();
    // A copy of the font, so shrinking it below leaves the control's Font alone and the next paint
    // starts again from the full size.
    c.Font().Assign(Font());
    c.Brush().SetStyle(bsSolid);
    c.Brush().SetColor(GetColor());
    const int startSize = c.Font().GetSize();
    lastFit_ = FitDisplayText(startSize, w, h, [&](int size) {
        c.Font().SetSize(size);
        const TSize e = c.TextExtent(text);
        return std::pair<int, int>{e.cx, e.cy};
    });
    // Measuring left the canvas font at the last size tried, which need not be the one chosen.
    c.Font().SetSize(lastFit_.FontSize);
    c.FillRect(TRect{0, 0, w, h});
    // Right-aligned: a text still too wide is cut on the left.
    c.TextOut(lastFit_.X, lastFit_.Y, text);
    Canvas().Draw(0, 0, bmp);
}

// ---- TGradientProgressBar --------------------------------------------------------------

// clang-format off
QMX_BEGIN_CLASS(TGradientProgressBar, TGraphicControl)
    .Int("BackgroundColor", &TGradientProgressBar::GetBackgroundColor, &TGradientProgressBar::SetBackgroundColor)
        .Default(clBtnFace).Idents(ColorPropertyType())
    .Obj("BarBitmap", &TGradientProgressBar::GetBarBitmap, &TGradientProgressBar::SetBarBitmap)
    .Int("BarColor1", &TGradientProgressBar::GetBarColor1, &TGradientProgressBar::SetBarColor1)
        .Default(clGreen).Idents(ColorPropertyType())
    .Int("BarColor2", &TGradientProgressBar::GetBarColor2, &TGradientProgressBar::SetBarColor2)
        .Default(clYellow).Idents(ColorPropertyType())
    .Int("BarColor3", &TGradientProgressBar::GetBarColor3, &TGradientProgressBar::SetBarColor3)
        .Default(clRed).Idents(ColorPropertyType())
    .Enum("BarColorStyle", &TGradientProgressBar::GetBarColorStyle, &TGradientProgressBar::SetBarColorStyle)
        .Default(TBarColorStyle::cs3Colors)
    .Int("BorderColor1", &TGradientProgressBar::GetBorderColor1, &TGradientProgressBar::SetBorderColor1)
        .Default(clBtnShadow).Idents(ColorPropertyType())
    .Int("BorderColor2", &TGradientProgressBar::GetBorderColor2, &TGradientProgressBar::SetBorderColor2)
        .Default(clBtnHighlight).Idents(ColorPropertyType())
    .Enum("Direction", &TGradientProgressBar::GetDirection, &TGradientProgressBar::SetDirection)
        .Default(TProgressDirection::pdLeftToRight)
    .Int("Max", &TGradientProgressBar::GetMax, &TGradientProgressBar::SetMax).Default(100)
    .Int("Min", &TGradientProgressBar::GetMin, &TGradientProgressBar::SetMin).Default(0)
    .Bool("Percentage", &TGradientProgressBar::GetPercentage, &TGradientProgressBar::SetPercentage).Default(false)
    .Int("Position", &TGradientProgressBar::GetPosition, &TGradientProgressBar::SetPosition).Default(0)
    .Str("PosTextPrefix", &TGradientProgressBar::GetPosTextPrefix, &TGradientProgressBar::SetPosTextPrefix)
    .Str("PosTextSuffix", &TGradientProgressBar::GetPosTextSuffix, &TGradientProgressBar::SetPosTextSuffix)
    .Bool("ShowBorder", &TGradientProgressBar::GetShowBorder, &TGradientProgressBar::SetShowBorder).Default(true)
    .Bool("ShowPosText", &TGradientProgressBar::GetShowPosText, &TGradientProgressBar::SetShowPosText).Default(true)
    .Obj("Font", [](const TGradientProgressBar& b) { return &b.Font(); }, &TGradientProgressBar::SetFont)
QMX_END_CLASS()
// clang-format on

TGradientProgressBar::TGradientProgressBar(TComponent* owner)
    : TGraphicControl(owner),
      backgroundColor_(clBtnFace),
      barBitmap_(std::make_unique<TBitmap>()),
      barColor1_(clGreen),
      barColor2_(clYellow),
      barColor3_(clRed),
      borderColor1_(clBtnShadow),
      borderColor2_(clBtnHighlight),
      buffer_(std::make_unique<TBitmap>()),
      picture_(std::make_unique<TBitmap>()) {
    buffer_->Canvas().Font().Assign(Font());
    // Set before SetBounds, so that the first size already goes through BoundsChanged as a change.
    // Until then the overridden hooks leave the cache alone.
    constructed_ = true;
    SetBounds(0, 0, 200, 20);
}

TGradientProgressBar::~TGradientProgressBar() = default;

// These setters do not compare with the old value: each call drops both cache layers and asks for
// a repaint. The parameter type comes from the field, so the field and the declaration in the
// class must agree.
#define QMX_BAR_SETTER(Name, member)                           \
    void TGradientProgressBar::Set##Name(decltype(member) v) { \
        member = v;                                            \
        Changed();                                             \
    }
QMX_BAR_SETTER(BackgroundColor, backgroundColor_)
QMX_BAR_SETTER(BarColor1, barColor1_)
QMX_BAR_SETTER(BarColor2, barColor2_)
QMX_BAR_SETTER(BarColor3, barColor3_)
QMX_BAR_SETTER(BarColorStyle, barColorStyle_)
QMX_BAR_SETTER(BorderColor1, borderColor1_)
QMX_BAR_SETTER(BorderColor2, borderColor2_)
QMX_BAR_SETTER(Direction, direction_)
QMX_BAR_SETTER(Max, max_)
QMX_BAR_SETTER(Min, min_)
QMX_BAR_SETTER(Percentage, percentage_)
QMX_BAR_SETTER(ShowBorder, showBorder_)
QMX_BAR_SETTER(ShowPosText, showPosText_)
#undef QMX_BAR_SETTER

void TGradientProgressBar::SetPosTextPrefix(const std::string& v) {
    prefix_ = v;
    Changed();
}

void TGradientProgressBar::SetPosTextSuffix(const std::string& v) {
    suffix_ = v;
    Changed();
}

void TGradientProgressBar::SetBarBitmap(TBitmap* v) {
    // Handing back the bar's own bitmap copies nothing but still counts as a change, so a caller
    // that drew into GetBarBitmap() can pass it here to refresh the bar.
    if (v != barBitmap_.get()) {
        if (v) barBitmap_->Assign(*v);
        else barBitmap_->SetSize(0, 0);
    }
    Changed();
}

void TGradientProgressBar::SetPosition(int v) {
    if (v == position_) return;
    // Kept as given, also outside Min to Max.
    position_ = v;
    // Only the unfilled part, the border and the text change.
    Changed(/*picture=*/false);
}

std::string TGradientProgressBar::PosText() const {
    return ProgressText(prefix_, ProgressNumber(min_, max_, position_, percentage_), suffix_);
}

void TGradientProgressBar::ApplyColorAndFont() {
    TGraphicControl::ApplyColorAndFont();
    if (!constructed_) return;
    // The text is drawn with the buffer canvas's own copy of the font, which has to be renewed
    // before the repaint.
    buffer_->Canvas().Font().Assign(Font());
    Changed();
}

void TGradientProgressBar::BoundsChanged() {
    TGraphicControl::BoundsChanged();
    if (constructed_) Changed();
}

// Render leaves out the fill while the control is loading, so a buffer drawn in that time has to
// be dropped here.
void TGradientProgressBar::Loaded() {
    TGraphicControl::Loaded();
    Changed();
}

// The flags are cleared before Repaint, because a shown bar paints inside that call and would
// otherwise copy the old buffer.
void TGradientProgressBar::Changed(bool picture) {
    bufferValid_ = false;
    if (picture) pictureValid_ = false;
    Repaint();  // paints at once when shown, nothing when hidden
}

const TBitmap& TGradientProgressBar::Buffer() const {
    Render();
    return *buffer_;
}

// Fills the whole length whatever the position is, which is why a move of the position can reuse
// it. It takes its size from the buffer, so Render has to size that first.
void TGradientProgressBar::BuildPicture() const {
    const int w = buffer_->GetWidth();
    const int h = buffer_->GetHeight();
    picture_->SetSize(w, h);
    TCanvas& pc = picture_->Canvas();
    pc.Brush().SetStyle(bsSolid);
    if (!barBitmap_->Empty()) {
        const int tw = barBitmap_->GetWidth();
        const int th = barBitmap_->GetHeight();
        // The <= adds the tile that covers the remainder: for a width of 200 and tiles 30 wide, tx
        // runs from 0 to 6 and the last tile covers 180 to 210, cut at the edge.
        for (int ty = 0; ty <= h / th; ++ty)
            for (int tx = 0; tx <= w / tw; ++tx) pc.Draw(tx * tw, ty * th, *barBitmap_);
    } else {
        const bool horizontal =
            direction_ == TProgressDirection::pdLeftToRight || direction_ == TProgressDirection::pdRightToLeft;
        // One colour for each pixel along the bar's direction, drawn below as strips one pixel
        // thick. System colours are turned into RGB first, as their own values cannot be mixed.
        const std::vector<TColor> run =
            GradientRun(horizontal ? w : h, direction_, barColorStyle_, ColorToRGB(barColor1_), ColorToRGB(barColor2_),
                        ColorToRGB(barColor3_));
        for (int i = 0; i < static_cast<int>(run.size()); ++i) {
            pc.Brush().SetColor(run[static_cast<size_t>(i)]);
            pc.FillRect(horizontal ? TRect{i, 0, i + 1, h} : TRect{0, i, w, i + 1});
        }
    }
    pictureValid_ = true;
    ++pictureBuilds_;
}

// Does nothing when the buffer is current, so Paint and Buffer can both call it freely. A new size
// makes both layers stale, even if no setter ran.
void TGradientProgressBar::Render() const {
    const int w = GetWidth();
    const int h = GetHeight();
    if (buffer_->GetWidth() != w || buffer_->GetHeight() != h) {
        buffer_->SetSize(w, h);
        bufferValid_ = false;
        pictureValid_ = false;
    }
    if (bufferValid_) return;
    bufferValid_ = true;
    if (w <= 0 || h <= 0) return;
    TCanvas& c = buffer_->Canvas();
    if (!IsLoading()) {
        c.Brush().SetStyle(bsSolid);
        // A single colour needs no picture and is filled directly. A bar bitmap goes before the
        // colour style, so it is tiled even with cs1Color.
        if (barBitmap_->Empty() && barColorStyle_ == TBarColorStyle::cs1Color) {
            c.Brush().SetColor(barColor1_);
            c.FillRect(TRect{0, 0, w, h});
        } else {
            if (!pictureValid_) BuildPicture();
            c.Draw(0, 0, *picture_);
        }
        TProgressGeometry g;
        g.Min = min_;
        g.Max = max_;
        g.Position = position_;
        g.Width = w;
        g.Height = h;
        g.ShowBorder = showBorder_;
        g.Direction = direction_;
        // The bar is drawn full and the part not reached yet is then covered with the background.
        // An empty rectangle covers nothing.
        const TBarRect r = ProgressUnfilledRect(g);
        if (r.Right > r.Left && r.Bottom > r.Top) {
            c.Brush().SetColor(backgroundColor_);
            c.FillRect(TRect{r.Left, r.Top, r.Right, r.Bottom});
        }
    }
    // Drawn after the fill, which covers the whole area. With the default colours the top and left
    // edges are dark and the bottom and right ones light, so the bar looks sunken.
    if (showBorder_) {
        c.Pen().SetStyle(psSolid);
        c.Pen().SetColor(borderColor1_);
        c.MoveTo(w - 1, 0);
        c.LineTo(0, 0);
        c.LineTo(0, h);
        c.Pen().SetColor(borderColor2_);
        c.MoveTo(1, h - 1);
        c.LineTo(w - 1, h - 1);
        c.LineTo(w - 1, 0);
    }
    if (showPosText_) {
        const std::string text = PosText();
        // A clear brush lets the bar show through behind the letters. A text 30 wide in a bar of
        // 200 starts at 100 - 15 = 85.
        c.Brush().SetStyle(bsClear);
        const TSize e = c.TextExtent(text);
        c.TextOut(w / 2 - e.cx / 2, h / 2 - e.cy / 2, text);
        c.Brush().SetStyle(bsSolid);
    }
}

void TGradientProgressBar::Paint() {
    Render();
    if (!buffer_->Empty()) Canvas().Draw(0, 0, *buffer_);
}

}  // namespace qmx
