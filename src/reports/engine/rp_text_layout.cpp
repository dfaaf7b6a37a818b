/*
 * Cuts a text into lines for a width, leaving all measuring to the caller's function. RpBreakText
 * drops line feeds, splits at carriage returns and hands each paragraph to BreakParagraph, which
 * appends it whole, character by character or word by word. Two helpers step over and remove whole
 * UTF-8 characters, so that a cut does not split one. Nothing is kept between calls.
 */
#include "reports/engine/rp_text_layout.h"

#include "platform/rtl/sysutils.h"

namespace qmx {

namespace {

// Length in bytes of the UTF-8 character starting at s[i].
size_t CharLength(const std::string& s, size_t i) {
    const auto c = static_cast<unsigned char>(s[i]);
    // A byte that starts no valid sequence counts as one, and a sequence cut short ends at the
    // first byte that does not continue it (C3 41 gives 1), so the callers' loops always advance.
    size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    if (i + n > s.size()) n = s.size() - i;
    for (size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return k;
    return n;
}

// Drops the last UTF-8 character.
void PopChar(std::string& s) {
    if (s.empty()) return;
    size_t i = s.size() - 1;
    while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) --i;
    s.erase(i);
}

// One paragraph (no carriage return in it).
void BreakParagraph(const std::string& text, int width, const TRpLineBreakOptions& o, const TRpTextWidth& measure,
                    std::vector<std::string>& lines) {
    std::string line;
    auto emit = [&] {
        lines.push_back(line);
        line.clear();
    };
    if (o.AutoSize) {
        line = text;
        emit();
        return;
    }
    if (o.WrapStyle == BreakAnywhere) {
        for (size_t i = 0; i < text.size();) {
            const size_t n = CharLength(text, i);
            const std::string ch = text.substr(i, n);
            if (measure(line + ch) > width) emit();
            line += ch;
            i += n;
        }
        if (!Trim(line).empty()) emit();
        return;
    }
    // Words run up to and including the next space or hyphen, which so
    // stays at the end of its word.
    bool done = false;
    size_t start = 0;
    while (start < text.size()) {
        // With one unit per character and width 10, "alpha beta-gamma" gives "alpha " and
        // "beta-gamma": "beta-" would make 11, while "gamma" then makes exactly 10, which still
        // fits.
        size_t end = text.find_first_of(" -", start);
        end = end == std::string::npos ? text.size() : end + 1;
        std::string word = text.substr(start, end - start);
        start = end;
        if (measure(line + word) > width) {
            if (line.empty()) {
                // As much of the word as keeps below the width; the rest goes.
                for (size_t i = 0; i < word.size();) {
                    const size_t n = CharLength(word, i);
                    if (measure(line + word.substr(i, n)) >= width) break;
                    line += word.substr(i, n);
                    i += n;
                }
                word.clear();
            }
            emit();
            if (measure(word) > width) {
                // Nothing is left to trim towards at width 0, so the word is emptied at once; its
                // empty line is still appended.
                if (width == 0) {
                    word.clear();
                } else {
                    while (!word.empty() && measure(word) > width) PopChar(word);
                }
                line = word;
                emit();
                word.clear();
            }
            if (!o.WordWrap) {
                word.clear();
                done = true;
            }
        }
        line += word;
    }
    if (!done) emit();
}

}  // namespace

void RpBreakText(const std::string& input, int width, const TRpLineBreakOptions& options, const TRpTextWidth& textWidth,
                 std::vector<std::string>& lines) {
    std::string text;
    text.reserve(input.size());
    for (char c : input)
        if (c != '\n') text += c;
    size_t start = 0;
    for (size_t cr = text.find('\r'); cr != std::string::npos; cr = text.find('\r', start)) {
        BreakParagraph(text.substr(start, cr - start), width, options, textWidth, lines);
        start = cr + 1;
    }
    // After a closing carriage return start equals the size, which substr accepts, so the last
    // paragraph is then an empty one.
    BreakParagraph(text.substr(start), width, options, textWidth, lines);
}

}  // namespace qmx
