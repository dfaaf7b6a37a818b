/*
 * Computes what the numeric readout and the progress bar show, without touching a window.
 * TDisplayLogic keeps the readout's state: a new value is rounded by RoundToPrecision before it is
 * stored, and DisplayText formats it; FitDisplayText then picks the font size and position. For
 * the bar, GradientRun builds the colours from GradientColor, while ProgressUnfilledRect uses
 * ProgressFilledLength to find the part left uncovered. Apart from TDisplayLogic, the functions
 * keep no state between calls.
 */
#include "core/controls/numeric_display.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "platform/rtl/sysutils.h"

namespace qmx {

// Rounds the magnitude and puts the sign back, so halves go away from zero on both sides. For n =
// 2 and x = -1.236: 123.6 + 0.5 is cut to 124, giving -1.24.
double RoundToPrecision(int n, double x) {
    double p = 1.0;
    for (int i = 0; i < n; ++i) p *= 10.0;
    const double r = Int(p * std::fabs(x) + 0.5) / p;
    return x < 0 ? -r : r;
}

namespace {

// Minutes and seconds with a single integer digit get two blanks in front.
std::string PadTwo(std::string s, char decSep) {
    // Only the digits before the separator count: "5.25" becomes "  5.25" and "12.5" stays. Text
    // without a separator is measured whole.
    size_t intLen = s.find(decSep);
    if (intLen == std::string::npos) intLen = s.size();
    return intLen < 2 ? "  " + s : s;
}

}  // namespace

std::string DisplayText(double value, int precision, char decSep, bool angle) {
    TFormatSettings fs = TFormatSettings::Invariant();
    fs.DecimalSeparator = decSep;
    if (!angle) return FloatToStrF(value, TFloatFormat::ffFixed, 10, precision, fs);

    // The sign is the value's, not its whole seconds': -0.25" keeps it. A
    // value that shows as zero shows no sign.
    std::string text = RoundToPrecision(precision, value) < 0 ? "-" : " ";
    // Splits the whole seconds and adds the fraction back to the seconds only. For 3725.5: s is
    // 3725, so 1 degree, 2 minutes, 5 seconds, and secondsPart is 5.5.
    const int64_t s = std::llabs(Trunc(value));
    const auto degrees = static_cast<uint16_t>(s / 3600);  // held in 16 bits
    const int64_t minutes = (s % 3600) / 60;
    const int64_t seconds = s % 60;
    const double secondsPart = std::fabs(Frac(value)) + static_cast<double>(seconds);
    text += IntToStr(degrees) + "\xC2\xB0";  // °
    text += PadTwo(IntToStr(minutes), decSep) + "'";
    text += PadTwo(FloatToStrF(secondsPart, TFloatFormat::ffFixed, 4, precision, fs), decSep) + "\"";
    return text;
}

std::string RoundedDisplayText(double value, int precision, char decSep, bool angle) {
    return DisplayText(RoundToPrecision(precision, value), precision, decSep, angle);
}

bool TDisplayLogic::SetValue(double v) {
    // Comparing rounded values spares repaints that would show the same text: at precision 3,
    // 1.2341 followed by 1.2343 both give 1.234, and the second call returns false.
    const double r = RoundToPrecision(precision_, v);
    if (r == value_) return false;
    value_ = r;
    return true;
}

bool TDisplayLogic::SetPrecision(int p) {
    if (p < 0 || p > 14) return false;
    // The stored value keeps its earlier rounding. After a change from 3 to 5 decimals 1.234 shows
    // as 1.23400 until SetValue brings a new value.
    precision_ = p;
    return true;
}

bool TDisplayLogic::SetDecSep(char c) {
    decSep_ = c;
    return true;
}

bool TDisplayLogic::SetAngle(bool a) {
    angle_ = a;
    return true;
}

TDisplayFit FitDisplayText(int startSize, int width, int height,
                           const std::function<std::pair<int, int>(int size)>& textSize) {
    int size = startSize;
    auto [tw, th] = textSize(size);
    for (int k = 1; tw > width; ++k) {
        // Each step is taken from startSize, not from the last size. Starting at 20 the sizes
        // tried are 18, 16, 14, 12, 10 and 8, and 8 is the last because it is below half.
        size = static_cast<int>(Round(startSize * (1.0 - 0.1 * k)));
        std::tie(tw, th) = textSize(size);
        if (size < startSize / 2) break;
    }
    // The text is set against the right edge and centred vertically. tw and th were measured at
    // the size returned, also when the loop stopped early.
    return {size, width - tw, (height - th) / 2};
}

namespace {

// a × b / c rounded to the nearest integer, halves away from zero.
int MulDivRound(int a, int b, int c) {
    // The product is taken in 64 bits so it cannot overflow. Adding half the divisor to the
    // magnitudes rounds: 1 × 5 / 2 gives (10 + 2) / 4 = 3, and -5 gives -3. c must not be zero.
    const int64_t n = static_cast<int64_t>(a) * b;
    const int64_t q = (2 * std::llabs(n) + std::llabs(c)) / (2 * std::llabs(static_cast<int64_t>(c)));
    return static_cast<int>((n < 0) != (c < 0) ? -q : q);
}

}  // namespace

TColor GradientColor(TColor start, TColor end, int index, int count) {
    if (index < 1 || index > count)
        throw std::out_of_range("ColorIndex can't be less than 1 or greater than " + std::to_string(count));
    // Also keeps count - 1, the divisor below, from being zero.
    if (count == 1) return start;
    int out = 0;
    // Blends the three colour bytes separately. From 0 to 255 with count 3, index 2 gives 128.
    for (int shift = 0; shift <= 16; shift += 8) {
        const int a = (start >> shift) & 0xFF;
        const int b = (end >> shift) & 0xFF;
        out |= (a + MulDivRound(index - 1, b - a, count - 1)) << shift;
    }
    return out;
}

std::vector<TColor> GradientRun(int run, TProgressDirection direction, TBarColorStyle style, TColor c1, TColor c2,
                                TColor c3) {
    std::vector<TColor> out;
    if (run <= 0) return out;
    if (style == TBarColorStyle::cs1Color) return std::vector<TColor>(static_cast<size_t>(run), c1);
    const bool three = style == TBarColorStyle::cs3Colors;
    // The bar's starting end carries c1 whichever way it grows.
    const bool reversed =
        direction == TProgressDirection::pdRightToLeft || direction == TProgressDirection::pdBottomToTop;
    // For reversed directions the colours are swapped, since the run is always listed from the
    // left or the top.
    TColor from = c1, to = c2, end2 = c3;
    if (reversed) {
        from = three ? c3 : c2;
        to = three ? c2 : c1;
        end2 = c1;
    }
    // With three colours an odd run gives the extra position to the second half: 5 splits into 2
    // and 3. c2 ends the first half and starts the second, so it appears twice there.
    const int first = three ? run / 2 : run;
    out.reserve(static_cast<size_t>(run));
    for (int i = 0; i < first; ++i) out.push_back(GradientColor(from, to, i + 1, first));
    if (three && run > first) {
        const int second = run - first;
        for (int j = 1; j <= second; ++j) out.push_back(GradientColor(c2, end2, j, second));
    }
    return out;
}

int ProgressFilledLength(int min, int max, int position, int usable) {
    // An empty or inverted range counts as nothing filled, which also avoids dividing by zero.
    if (max - min <= 0 || position <= min) return 0;
    if (position >= max) return usable;
    return static_cast<int>(Round(static_cast<double>(position - min) / static_cast<double>(max - min) * usable));
}

TBarRect ProgressUnfilledRect(const TProgressGeometry& g) {
    const TBarRect inner = g.ShowBorder ? TBarRect{1, 1, g.Width - 1, g.Height - 1} : TBarRect{0, 0, g.Width, g.Height};
    const bool horizontal =
        g.Direction == TProgressDirection::pdLeftToRight || g.Direction == TProgressDirection::pdRightToLeft;
    const int usable = horizontal ? inner.Right - inner.Left : inner.Bottom - inner.Top;
    // What is left over lies at the end the bar grows towards. With the default 200 × 20 and a
    // border, 198 are usable; at position 50 of 100 the rest is 99, so Left becomes 199 - 99 =
    // 100.
    const int rest = usable - ProgressFilledLength(g.Min, g.Max, g.Position, usable);
    TBarRect r = inner;
    switch (g.Direction) {
        case TProgressDirection::pdLeftToRight: r.Left = inner.Right - rest; break;
        case TProgressDirection::pdRightToLeft: r.Right = inner.Left + rest; break;
        case TProgressDirection::pdTopToBottom: r.Top = inner.Bottom - rest; break;
        case TProgressDirection::pdBottomToTop: r.Bottom = inner.Top + rest; break;
    }
    return r;
}

int ProgressNumber(int min, int max, int position, bool percentage) {
    if (max - min <= 0) return 0;
    // std::clamp needs min not above max, which the check before guarantees.
    if (!percentage) return std::clamp(position, min, max);
    if (position <= min) return 0;
    if (position >= max) return 100;
    // The percentage is rounded, so 1 of 3 gives 33, and 999 of 1000 already gives 100.
    return static_cast<int>(Round(static_cast<double>(position - min) / static_cast<double>(max - min) * 100.0));
}

}  // namespace qmx
