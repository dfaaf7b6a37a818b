/*
 * Judges the text of a numeric field and words the message for a refused one. The text is trimmed,
 * read as a number and compared with the range; only when that fails does it matter whether the
 * operator is still typing. No state is kept between calls, so each change of the text is judged
 * afresh.
 */
#include "core/numeric_field.h"

#include <algorithm>
#include <cmath>

#include "core/language.h"

namespace qmx {

namespace {

// Whether text holds only what a number is typed with: digits, the decimal
// separator (either form) and a minus sign.
bool OnlyNumberCharacters(std::string_view text, const TFormatSettings& fs) {
    for (char c : text)
        if (!((c >= '0' && c <= '9') || c == fs.DecimalSeparator || c == '.' || c == ',' || c == '-')) return false;
    return true;
}

}  // namespace

TNumericCheck CheckNumericText(std::string_view text, const TNumericRange& range, int precision, bool finished,
                               const TFormatSettings& fs) {
    const std::string_view trimmed = [&] {
        std::string_view t = text;
        while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
        while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
        return t;
    }();
    double v = 0;
    // Infinity and NaN are turned away here because a range without limits would accept them.
    if (!TryStrToFloat(trimmed, v, fs) || !std::isfinite(v)) {
        if (finished || !OnlyNumberCharacters(trimmed, fs)) return {TNumericVerdict::Refused, 0};
        return {TNumericVerdict::Typing, 0};
    }
    if (range.Contains(v)) return {TNumericVerdict::Accepted, v};
    // With precision 2 the tolerance is 0.005. The clamp bounds the exponent for a negative or
    // very large precision.
    const double halfDecimal = 0.5 * std::pow(10.0, -std::clamp(precision, 0, 14));
    if (std::fabs(v - range.Min) < halfDecimal) return {TNumericVerdict::Accepted, range.Min};
    if (std::fabs(v - range.Max) < halfDecimal) return {TNumericVerdict::Accepted, range.Max};
    if (finished) return {TNumericVerdict::Refused, v};
    // For 2 to 1024, 1 waits because 10 may follow, while 2000 and -5 are refused. For -100 to
    // -10, -5 waits for -50 but 5 is refused.
    const bool pastOnItsSide = (v > range.Max && v > 0) || (v < range.Min && v < 0);
    return {pastOnItsSide ? TNumericVerdict::Refused : TNumericVerdict::Typing, v};
}

std::string NumericRangeMessage(const TLanguageTextFn& text, const TNumericRange& range, int precision,
                                const TFormatSettings& fs) {
    if (!range.Limited()) return text("ErrLiczbaPola");
    const auto limit = [&](double v) { return FloatToStrF(v, TFloatFormat::ffFixed, 15, precision, fs); };
    return FillLanguagePattern(text("ErrZakresPola"), {limit(range.Min), limit(range.Max)});
}

std::string NumericRangeMessage(const TLanguage& language, const TNumericRange& range, int precision,
                                const TFormatSettings& fs) {
    // Capturing by reference suffices, since the look-up is used only during this call.
    return NumericRangeMessage([&language](std::string_view key) { return language.GetLanguageText(key); }, range,
                               precision, fs);
}

}  // namespace qmx
