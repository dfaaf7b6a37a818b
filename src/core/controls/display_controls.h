// The numeric readout and the gradient progress bar: windowless controls
// drawn into an off-screen bitmap and copied in one operation, so readings
// that change several times a second never flicker.
#pragma once

#include <memory>
#include <string>

#include "core/controls/numeric_display.h"
#include "platform/controls/controls.h"

namespace qmx {

class TBitmap;

QMX_ENUM_NAMES(TBarColorStyle, "cs1Color", "cs2Colors", "cs3Colors")
QMX_ENUM_NAMES(TProgressDirection, "pdLeftToRight", "pdRightToLeft", "pdBottomToTop", "pdTopToBottom")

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
    // How often a setter asked for a repaint.
    int RepaintRequests() const { return repaintRequests_; }

    void Paint() override;

private:
    void RepaintNow();

    TDisplayLogic logic_;
    TDisplayFit lastFit_;
    int repaintRequests_ = 0;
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
    // The drawn picture (control size), as copied to the screen.
    const TBitmap& Buffer() const { return *buffer_; }
    // How often the bar picture (gradient or tiles) was rebuilt.
    int PictureBuilds() const { return pictureBuilds_; }

    void Paint() override;

protected:
    void ApplyColorAndFont() override;
    void BoundsChanged() override;
    void Loaded() override;

private:
    // Draws the buffer; rebuild: the bar picture is made anew first.
    void Render(bool rebuild);
    void Changed() { Render(true); }
    void BuildPicture();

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

    std::unique_ptr<TBitmap> buffer_;
    std::unique_ptr<TBitmap> picture_;
    bool pictureValid_ = false;
    int pictureBuilds_ = 0;
    bool constructed_ = false;
};

}  // namespace qmx
