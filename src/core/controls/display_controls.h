// The numeric readout and the gradient progress bar: windowless controls
// drawn into an off-screen bitmap and copied in one operation, so readings
// that change several times a second never flicker.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/controls/numeric_display.h"
#include "platform/controls/controls.h"

namespace qmx {

class TBitmap;

QMX_ENUM_NAMES(TBarColorStyle, "cs1Color", "cs2Colors", "cs3Colors")
QMX_ENUM_NAMES(TProgressDirection, "pdLeftToRight", "pdRightToLeft", "pdBottomToTop", "pdTopToBottom")

class ITimerSource;

// The pace of the paints of a reading that may change far faster than an
// operator can read it: a change paints at once when the last paint is at
// least MinInterval old; a change within it waits for one paint at its end,
// which later changes within it join. Times in milliseconds.
class TPaintPacer {
public:
    static constexpr int64_t kMinIntervalMs = 40;  // 25 paints a second
    enum class TAction { PaintNow, PaintLater, AlreadyWaiting };
    // A change at now; for PaintLater, delayMs is the wait.
    TAction Changed(int64_t now, int& delayMs);
    void Painted(int64_t now);
    // The waited-for paint did not happen (a control not shown).
    void Cancel() { waiting_ = false; }
    bool Waiting() const { return waiting_; }

private:
    bool painted_ = false;
    bool waiting_ = false;
    int64_t lastPaint_ = 0;
};

// One Double with a fixed number of decimals and its own decimal separator,
// as a plain number or (Angle) arc seconds as degrees, minutes and seconds;
// right-aligned, the font shrunk when the text would not fit.
class TDisplay : public TGraphicControl {
    QMX_DECLARE_CLASS(TDisplay)
public:
    explicit TDisplay(TComponent* owner);
    ~TDisplay() override;

    double GetValue() const { return logic_.Value(); }
    // Stores the value rounded to Precision; repaints only when that changed.
    void SetValue(double v);
    int GetPrecision() const { return logic_.Precision(); }
    void SetPrecision(int p);  // 0..14, others ignored
    char GetDecSep() const { return logic_.DecSep(); }
    void SetDecSep(char c);
    bool GetAngle() const { return logic_.Angle(); }
    void SetAngle(bool a);
    static double RoundToPrecision(int n, double x) { return qmx::RoundToPrecision(n, x); }

    // What the control shows.
    std::string DisplayedText() const { return logic_.Text(); }
    // Font size and text position of the last paint.
    TDisplayFit LastFit() const { return lastFit_; }
    // How often a setter asked for a repaint, and how often it painted.
    int RepaintRequests() const { return repaintRequests_; }
    int Paints() const { return paints_; }
    // A change repaints at once unless the last paint was less than
    // TPaintPacer::kMinIntervalMs ago; then one paint follows at the end of
    // that time (DisplayedText is always the new value). The clock (ms) and
    // the timers may be replaced (tests).
    void SetPaceClock(std::function<int64_t()> clock) { clock_ = std::move(clock); }
    void SetTimerSource(ITimerSource* source);

    void Paint() override;

private:
    void RepaintNow();
    int64_t Now() const;
    ITimerSource& Timers();
    void StopTimer();

    TDisplayLogic logic_;
    TDisplayFit lastFit_;
    int repaintRequests_ = 0;
    int paints_ = 0;
    TPaintPacer pacer_;
    std::function<int64_t()> clock_;
    std::unique_ptr<ITimerSource> ownTimers_;
    ITimerSource* timers_ = nullptr;
    int timerId_ = 0;
};

// Progress bar filled with one colour, a two- or three-colour gradient or a
// tiled picture, growing in one of four directions, with an optional sunken
// border and a centred position text.
class TGradientProgressBar : public TGraphicControl {
    QMX_DECLARE_CLASS(TGradientProgressBar)
public:
    explicit TGradientProgressBar(TComponent* owner);
    ~TGradientProgressBar() override;

    TColor GetBackgroundColor() const { return backgroundColor_; }
    void SetBackgroundColor(TColor v);
    TBitmap* GetBarBitmap() const { return barBitmap_.get(); }
    // Copies the picture (nullptr empties it).
    void SetBarBitmap(TBitmap* v);
    TColor GetBarColor1() const { return barColor1_; }
    void SetBarColor1(TColor v);
    TColor GetBarColor2() const { return barColor2_; }
    void SetBarColor2(TColor v);
    TColor GetBarColor3() const { return barColor3_; }
    void SetBarColor3(TColor v);
    TBarColorStyle GetBarColorStyle() const { return barColorStyle_; }
    void SetBarColorStyle(TBarColorStyle v);
    TColor GetBorderColor1() const { return borderColor1_; }
    void SetBorderColor1(TColor v);
    TColor GetBorderColor2() const { return borderColor2_; }
    void SetBorderColor2(TColor v);
    TProgressDirection GetDirection() const { return direction_; }
    void SetDirection(TProgressDirection v);
    int GetMax() const { return max_; }
    void SetMax(int v);
    int GetMin() const { return min_; }
    void SetMin(int v);
    bool GetPercentage() const { return percentage_; }
    void SetPercentage(bool v);
    int GetPosition() const { return position_; }
    // An unchanged value does nothing; a new one repaints reusing the kept
    // bar picture.
    void SetPosition(int v);
    std::string GetPosTextPrefix() const { return prefix_; }
    void SetPosTextPrefix(const std::string& v);
    std::string GetPosTextSuffix() const { return suffix_; }
    void SetPosTextSuffix(const std::string& v);
    bool GetShowBorder() const { return showBorder_; }
    void SetShowBorder(bool v);
    bool GetShowPosText() const { return showPosText_; }
    void SetShowPosText(bool v);

    // The text the bar shows (also when ShowPosText is off).
    std::string PosText() const;
    // The drawn picture (control size), as copied to the screen; drawn now
    // when a change since the last drawing is still waiting.
    const TBitmap& Buffer() const;
    // How often the bar picture (gradient or tiles) was rebuilt.
    int PictureBuilds() const { return pictureBuilds_; }

    void Paint() override;

protected:
    void ApplyColorAndFont() override;
    void BoundsChanged() override;
    void Loaded() override;

private:
    // A change shows at the next paint: a hidden bar, resized and set up
    // many times while its page is built, draws nothing until it is shown.
    // picture: the bar picture (gradient or tiles) must be made anew too.
    void Changed(bool picture = true);
    // Draws the buffer when a change is waiting or the size differs.
    void Render() const;
    void BuildPicture() const;

    TColor backgroundColor_;
    std::unique_ptr<TBitmap> barBitmap_;
    TColor barColor1_;
    TColor barColor2_;
    TColor barColor3_;
    TBarColorStyle barColorStyle_ = TBarColorStyle::cs3Colors;
    TColor borderColor1_;
    TColor borderColor2_;
    TProgressDirection direction_ = TProgressDirection::pdLeftToRight;
    int max_ = 100;
    int min_ = 0;
    bool percentage_ = false;
    int position_ = 0;
    std::string prefix_;
    std::string suffix_;
    bool showBorder_ = true;
    bool showPosText_ = true;

    // The drawing is a cache of the settings above, made when it is needed.
    std::unique_ptr<TBitmap> buffer_;
    std::unique_ptr<TBitmap> picture_;
    mutable bool bufferValid_ = false;
    mutable bool pictureValid_ = false;
    mutable int pictureBuilds_ = 0;
    bool constructed_ = false;
};

}  // namespace qmx
