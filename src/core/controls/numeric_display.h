// Window-free logic of the numeric readout and the gradient progress bar:
// the texts, the font fit, the gradient colours and the filled length. The
// controls draw what these compute.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/graphics/graphics.h"

namespace qmx {

// ---- numeric readout ----------------------------------------------------------

// x rounded to n decimals, half away from zero.
double RoundToPrecision(int n, double x);

// The readout's text: fixed point with 10 significant digits, or with angle
// set, x in arc seconds as sign (blank, or "-" when x is negative and does not
// show as zero), degrees "°", minutes "'",
// seconds '"', minutes and seconds with one integer digit padded by two blanks.
std::string DisplayText(double value, int precision, char decSep, bool angle);
// The text a display shows for value: rounded to precision first (as the
// display stores it), then DisplayText.
std::string RoundedDisplayText(double value, int precision, char decSep, bool angle);

class TDisplayLogic {
public:
    explicit TDisplayLogic(char decSep) : decSep_(decSep) {}
    double Value() const { return value_; }
    int Precision() const { return precision_; }
    char DecSep() const { return decSep_; }
    bool Angle() const { return angle_; }
    // Each returns true when the control must repaint.
    bool SetValue(double v);  // only when the rounded value changes
    bool SetPrecision(int p);  // 0..14, others ignored
    bool SetDecSep(char c);
    bool SetAngle(bool a);
    std::string Text() const { return DisplayText(value_, precision_, decSep_, angle_); }

private:
    double value_ = 0;
    int precision_ = 3;
    char decSep_;
    bool angle_ = false;
};

struct TDisplayFit {
    int FontSize = 0;
    int X = 0;  // negative when the text is cut on the left
    int Y = 0;
};
// The font size the readout draws with: shrunk in 10 % steps of the starting
// size while the text is wider than the control, stopping once it fits or
// the size falls below half the start. textSize(size) gives the text's
// width and height at that size.
TDisplayFit FitDisplayText(int startSize, int width, int height,
                           const std::function<std::pair<int, int>(int size)>& textSize);

// ---- gradient progress bar -------------------------------------------------------

enum class TBarColorStyle { cs1Color, cs2Colors, cs3Colors };
enum class TProgressDirection { pdLeftToRight, pdRightToLeft, pdBottomToTop, pdTopToBottom };

// Colours here are resolved RGB values (ColorToRGB), 0x00BBGGRR.
// Index 1 is start, index count is end; count 1 gives start. Other indices
// raise std::out_of_range "ColorIndex can't be less than 1 or greater than <count>".
TColor GradientColor(TColor start, TColor end, int index, int count);

// The bar picture's colour at each position along its run (left to right for
// horizontal directions, top down for vertical ones), run = picture width
// or height.
std::vector<TColor> GradientRun(int run, TProgressDirection direction, TBarColorStyle style, TColor c1, TColor c2,
                                TColor c3);

struct TBarRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    bool operator==(const TBarRect&) const = default;
};

struct TProgressGeometry {
    int Min = 0, Max = 100, Position = 0;
    int Width = 200, Height = 20;
    bool ShowBorder = true;
    TProgressDirection Direction = TProgressDirection::pdLeftToRight;
};
// Filled length along the usable length.
int ProgressFilledLength(int min, int max, int position, int usable);
// The part painted in the background colour (empty when the bar is full).
TBarRect ProgressUnfilledRect(const TProgressGeometry& g);
// The number the bar's text shows.
int ProgressNumber(int min, int max, int position, bool percentage);
inline std::string ProgressText(const std::string& prefix, int number, const std::string& suffix) {
    return prefix + std::to_string(number) + suffix;
}

}  // namespace qmx
