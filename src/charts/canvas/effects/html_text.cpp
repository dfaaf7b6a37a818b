/*
 * Interprets chart text with simple markup, moving a pen position over a canvas and changing the
 * canvas font as tags come by. Run cuts the text into tokens, ParseTag offers each to Tag, and
 * what Tag refuses goes to TextRun as ordinary text. Measuring and drawing share this one path and
 * differ only in whether output is made, so a change to the layout affects both alike. Fonts
 * replaced by a tag wait on one stack and open style tags on another, and the short closing tag
 * "</>" chooses between them.
 */
#include "charts/canvas/effects.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/colors.h"
#include "platform/rtl/sysutils.h"

namespace qmx {
namespace {

// Changes ASCII letters only, so other bytes, such as those of multi-byte characters, stay as they
// are.
std::string Upper(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return r;
}

// Strips spaces and control characters, line breaks included. The unsigned cast keeps bytes above
// 127 from comparing as negative and being stripped too.
std::string_view TrimView(std::string_view s) {
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
    return s;
}

std::string_view Unquote(std::string_view s) {
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"') return s.substr(1, s.size() - 2);
    return s;
}

// The whole text must be a number: "12pt", an empty text and an overflowing value all give
// nullopt. The plus sign is removed by hand because from_chars accepts only a minus.
std::optional<int> ToInt(std::string_view s) {
    s = TrimView(s);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    int v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size() || s.empty()) return std::nullopt;
    return v;
}

// Attribute pairs of a tag body: the value runs to the last space before the
// next attribute's name.
std::vector<std::pair<std::string, std::string>> Attributes(std::string_view body) {
    std::vector<size_t> eq;
    for (size_t i = 0; i < body.size(); ++i)
        if (body[i] == '=') eq.push_back(i);
    std::vector<std::pair<std::string, std::string>> out;
    size_t nameStart = 0;
    // In NAME="Courier New" SIZE=12 the part between the two equals signs is "Courier New" SIZE.
    // Its last space ends the value and starts the next name, so values may contain spaces.
    // Without any space, as in A=B=C, A gets an empty value and B gets C.
    for (size_t i = 0; i < eq.size(); ++i) {
        std::string name(TrimView(body.substr(nameStart, eq[i] - nameStart)));
        std::string_view value;
        if (i + 1 < eq.size()) {
            const std::string_view seg = body.substr(eq[i] + 1, eq[i + 1] - eq[i] - 1);
            const size_t sp = seg.find_last_of(' ');
            value = sp == std::string_view::npos ? std::string_view{} : seg.substr(0, sp);
            nameStart = sp == std::string_view::npos ? eq[i] + 1 : eq[i] + 1 + sp;
        } else {
            value = TrimView(body.substr(eq[i] + 1));
        }
        out.emplace_back(std::move(name), std::string(Unquote(TrimView(value))));
    }
    return out;
}

// The font properties a tag can change, as carried between the canvas font and the font stack.
struct FontValues {
    std::string name;
    int size = 8;
    TColor color = 0;
    TFontStyles style;
};

// Font tag values over the current font; nullopt when the tag is not valid.
std::optional<FontValues> ParseFontTag(std::string_view tag, const FontValues& current) {
    // "<FONT " takes 6 characters and ">" one more, so a shorter tag has no body and the cut below
    // would underflow.
    if (tag.size() < 7) return std::nullopt;
    FontValues f = current;
    for (auto& [rawName, value] : Attributes(tag.substr(6, tag.size() - 7))) {
        const std::string name = Upper(rawName);
        if (name == "NAME" || name == "FAMILY") {
            f.name = value;
        } else if (name == "SIZE") {
            const auto v = ToInt(value);
            if (!v) return std::nullopt;
            // A leading sign makes the size a step: from size 10, "+2" gives 12 while "2" gives 2.
            // The raw value is checked because ToInt has already dropped the plus.
            if (!value.empty() && (value[0] == '+' || value[0] == '-')) {
                // A step read from the text may be any number: the sum saturates.
                const int64_t sum = int64_t{f.size} + *v;
                f.size = static_cast<int>(std::clamp<int64_t>(sum, INT_MIN, INT_MAX));
            } else {
                f.size = *v;
            }
        } else if (name == "COLOR") {
            const std::string c = Upper(TrimView(value));
            // Red is in the low byte of these values, the reverse of the "#RRGGBB" order read
            // below.
            static constexpr std::pair<std::string_view, TColor> kNames[] = {
                {"BLACK", 0},        {"RED", 0x0000FF},   {"BLUE", 0xFF0000}, {"YELLOW", 0x00FFFF},
                {"WHITE", 0xFFFFFF}, {"GREEN", 0x008000}, {"LIME", 0x00FF00}};
            bool found = false;
            for (const auto& [n, col] : kNames)
                if (c == n) {
                    f.color = col;
                    found = true;
                }
            if (found) continue;
            if (!c.empty() && c[0] == '#') {
                if (c.size() < 7) return std::nullopt;
                unsigned v[3];
                // Reads the pairs at offsets 1, 3 and 5, so "#FF8000" gives 255, 128 and 0.
                // Comparing p with the pair's end rejects a pair such as "1G", where parsing stops
                // after one digit. Characters after the sixth digit are ignored.
                for (int k = 0; k < 3; ++k) {
                    auto [p, ec] = std::from_chars(c.data() + 1 + 2 * k, c.data() + 3 + 2 * k, v[k], 16);
                    if (ec != std::errc() || p != c.data() + 3 + 2 * k) return std::nullopt;
                }
                f.color = RGB(static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2]));
            } else {
                // An unknown colour name must not throw out of drawing; it makes the tag invalid,
                // and the tag is then written as text.
                try {
                    f.color = StringToColor(c);
                } catch (...) {
                    return std::nullopt;
                }
            }
        } else if (name == "WEIGHT") {
            // Starts empty, so WEIGHT replaces the current style instead of adding to it.
            // "BOLD,ITALIC" sets both, and "NORMAL" alone clears all.
            TFontStyles st;
            size_t pos = 0;
            const std::string v = Upper(value);
            // The test includes pos == size so that an empty last word is seen too: "BOLD," or an
            // empty value makes the tag invalid.
            while (pos <= v.size()) {
                const size_t comma = std::min(v.find(',', pos), v.size());
                const std::string_view w = TrimView(std::string_view(v).substr(pos, comma - pos));
                if (w == "BOLD") st.Include(fsBold);
                else if (w == "ITALIC") st.Include(fsItalic);
                else if (w == "UNDERLINE") st.Include(fsUnderline);
                else if (w == "STRIKE") st.Include(fsStrikeOut);
                else if (w != "NORMAL") return std::nullopt;
                pos = comma + 1;
            }
            f.style = st;
        } else {
            return std::nullopt;
        }
    }
    return f;
}

// State of one pass over a text: the pen position, the height of the current line and the two
// stacks for open tags. It borrows the canvas and writes to its font directly, so an instance is
// meant for a single Run.
class HtmlRenderer {
public:
    HtmlRenderer(TPlotCanvas& c, int x, int y, bool display) : c_(c), leftX_(x), x_(x), y_(y), display_(display) {
        lineHeight_ = c_.LineHeight();
    }

    // Cuts "a<b>c" into "a", "<b>" and "c". Each token has at least one character, so the loop
    // always advances.
    void Run(std::string_view text) {
        while (!text.empty()) {
            std::string_view token;
            const size_t lt = text.find('<');
            if (lt == std::string_view::npos) {
                token = text;
            } else if (lt == 0) {
                const size_t gt = text.find('>');
                if (gt == std::string_view::npos) {
                    // No closing ">": the rest is written as it stands.
                    pushed_ = false;
                    TextRun(text);
                    return;
                }
                token = text.substr(0, gt + 1);
            } else {
                token = text.substr(0, lt);
            }
            text.remove_prefix(token.size());
            ParseTag(token);
        }
    }

    // cx is the furthest x reached, counted from the canvas origin and not from the starting x; it
    // equals the text's width only when the pass starts at x = 0, as MeasureHtmlText does.
    TSize extent{0, 0};

private:
    FontValues Current() const {
        const TFont& f = c_.Font();
        return {f.GetName(), f.GetSize(), f.GetColor(), f.GetStyle()};
    }
    void Apply(const FontValues& v) {
        TFont& f = c_.Font();
        f.SetName(v.name);
        f.SetSize(v.size);
        f.SetColor(v.color);
        f.SetStyle(v.style);
    }
    void Save() {
        fontStack_.push_back(Current());
        // Tells ParseTag that this tag saved a font, so that a following "</>" restores it.
        pushed_ = true;
    }
    void Restore() {
        // A closing tag without a saved font is ignored.
        if (fontStack_.empty()) return;
        Apply(fontStack_.back());
        fontStack_.pop_back();
    }
    void AddStyle(TFontStyle s) { c_.Font().SetStyle(c_.Font().GetStyle() + TFontStyles{s}); }
    void RemoveStyle(TFontStyle s) { c_.Font().SetStyle(c_.Font().GetStyle() - TFontStyles{s}); }
    void SetSize(int s) { c_.Font().SetSize(s); }

    void ParseTag(std::string_view token) {
        // Cleared for each token, so that after Tag it tells whether this very tag saved a font.
        pushed_ = false;
        if (token.starts_with("\r\n")) {
            y_ += c_.LineHeight();
            x_ = leftX_;
            lineHeight_ = 0;
            token.remove_prefix(2);
            if (token.empty()) {
                prevPushed_ = pushed_;
                return;
            }
        }
        // A text run leaves the previous tag's flag alone, so "</>" after
        // a text still closes the tag before it.
        if (Tag(token)) prevPushed_ = pushed_;
        else TextRun(token);
    }

    // False when the token is not a tag of the subset (it is then text).
    bool Tag(std::string_view token) {
        const std::string t = Upper(token);
        if (t == "<BR>" || t == "<P>") {
            x_ = leftX_;
            // Zero means that the new line has no text yet; the next run then takes the line
            // height of the font in force at that point.
            lineHeight_ = 0;
            const int lh = c_.LineHeight();
            y_ += lh;
            // Each break adds the line height plus 2 to the measured height. With a line height
            // and text height of 13, "A<BR>B" measures 13, then 13 + 15 = 28, and the second run
            // does not raise it.
            extent.cy += lh + 2;
        } else if (t == "<BIG>" || t == "<SMALL>") {
            // Saved before the size changes, since the stack has to hold the font to return to.
            Save();
            SetSize(c_.Font().GetSize() + (t == "<BIG>" ? 2 : -2));
        } else if (t == "<SUB>") {
            Save();
            SetSize(c_.Font().GetSize() / 2);
            y_ += c_.LineHeight();
        } else if (t == "</SUB>") {
            Restore();
            y_ -= c_.LineHeight();
        } else if (t == "<SUPER>") {
            Save();
            SetSize(c_.Font().GetSize() / 2);
            y_ -= c_.LineHeight() / 2;
        } else if (t == "</SUPER>") {
            Restore();
            y_ += c_.LineHeight() / 2;
        } else if (t.size() == 4 && t.starts_with("<H") && t[2] >= '1' && t[2] <= '6' && t[3] == '>') {
            static constexpr int kSizes[] = {48, 36, 24, 18, 12, 8};
            Save();
            // The digit is the index: "<H3>" takes entry 2, which is 24.
            SetSize(kSizes[t[2] - '1']);
        } else if (t == "<PRE>") {
            Save();
            // Goes through the FONT parser so that only the name changes and size, colour and
            // style carry over.
            if (auto f = ParseFontTag("<FONT NAME=\"COURIER NEW\">", Current())) Apply(*f);
        } else if (t == "<CENTER>") {
            centred_ = true;
        } else if (t == "</CENTER>") {
            centred_ = false;
        } else if (t == "<B>" || t == "<BOLD>" || t == "<STRONG>") {
            AddStyle(fsBold);
            // A style tag flips one flag and saves no font; its name is kept so that "</>" can
            // find out which style to remove.
            tagStack_.push_back(t);
        } else if (t == "<I>" || t == "<U>" || t == "<STRIKE>") {
            AddStyle(t == "<I>" ? fsItalic : t == "<U>" ? fsUnderline : fsStrikeOut);
            tagStack_.push_back(t);
        } else if (t.starts_with("<IMG ")) {
            Image(token);
        } else if (t == "</B>" || t == "</BOLD>" || t == "</STRONG>") {
            RemoveStyle(fsBold);
        } else if (t == "</I>") {
            RemoveStyle(fsItalic);
        } else if (t == "</U>") {
            RemoveStyle(fsUnderline);
        } else if (t == "</STRIKE>") {
            RemoveStyle(fsStrikeOut);
        } else if (t.starts_with("</FONT") || t == "</PRE>") {
            Restore();
        } else if (t.starts_with("<FONT ")) {
            auto f = ParseFontTag(t, Current());
            // Refused before anything is saved, so an invalid tag leaves the font and its stack
            // untouched.
            if (!f) return false;  // written literally
            Save();
            Apply(*f);
        } else if (t == "</>") {
            // If the last tag saved a font, that font comes back. Otherwise the newest style tag
            // is closed by building its closing form: "<B>" without its first character is "B>",
            // which becomes "</B>" and runs through Tag again.
            if (prevPushed_) {
                Restore();
            } else if (!tagStack_.empty()) {
                const std::string last = tagStack_.back();
                tagStack_.pop_back();
                Tag("</" + last.substr(1));
            }
        } else if (t == "<HR>") {
            x_ = leftX_;
            // Only the drawing is skipped when measuring; the position below moves in both modes.
            if (display_) {
                TPen& p = c_.Pen();
                p.SetStyle(psSolid);
                p.SetWidth(1);
                p.SetColor(0x808080);
                c_.HorizontalLine(x_, x_ + 100, y_);
            }
            y_ += c_.LineHeight();
        } else {
            return false;
        }
        return true;
    }

    static void ReplaceAll(std::string& s, std::string_view from, std::string_view to) {
        size_t pos = 0;
        while ((pos = s.find(from, pos)) != std::string::npos) {
            s.replace(pos, from.size(), to);
            // Continues behind the inserted text, so a replacement is not searched again.
            pos += to.size();
        }
    }

    void TextRun(std::string_view token) {
        std::string s(token);
        ReplaceAll(s, "&lt;", "<");
        ReplaceAll(s, "&gt;", ">");
        // Runs after the two replacements above, so "&amp;lt;" ends up as the visible text "&lt;"
        // and not as "<".
        ReplaceAll(s, "&amp;", "&");
        ReplaceAll(s, "&quot;", "\"");
        bool crlf = false;
        // A line break at the end is cut off and carried out after the text, because the width
        // must be measured without it.
        if (s.size() >= 2 && s.ends_with("\r\n")) {
            s.resize(s.size() - 2);
            crlf = true;
        }
        if (!s.empty()) {
            const int w = c_.TextWidth(s);
            // Each run is centred on its own: with bounds from 0 to 400 and a width of 100 it
            // starts at 200 - 50 = 150.
            if (centred_) x_ = (c_.Bounds.Left + c_.Bounds.Right) / 2 - w / 2;
            const int h = c_.TextHeight(s);
            // The first run of a line sets the height. A later, shorter run is moved down towards
            // the base of the line: with a line height of 20 and a text height of 12 it drops by
            // 7.
            if (lineHeight_ == 0) lineHeight_ = c_.LineHeight();
            else if (h < lineHeight_) y_ += lineHeight_ - h - 1;
            if (display_) c_.TextOut(x_, y_, s);
            x_ += w;
            extent.cx = std::max(extent.cx, x_);
            lineHeight_ = std::max(lineHeight_, h);
            extent.cy = std::max(extent.cy, lineHeight_);
        }
        if (crlf) {
            lineHeight_ = 0;
            x_ = leftX_;
            y_ += c_.LineHeight();
        }
    }

    // Images are not loaded (no file or network access from chart texts):
    // a placeholder of the given size stands in and the position stays.
    void Image(std::string_view token) {
        // Skips the 5 characters of "<IMG ", which Tag has already matched.
        std::string_view body = token.substr(5);
        if (body.starts_with("\r\n")) body.remove_prefix(2);
        if (body.ends_with(">")) body.remove_suffix(1);
        int width = 0, height = 0;
        for (auto& [name, value] : Attributes(body)) {
            const std::string n = Upper(name);
            if (n == "WIDTH") width = ToInt(value).value_or(0);
            else if (n == "HEIGHT") height = ToInt(value).value_or(0);
        }
        if (!display_) return;
        // A missing, unreadable or zero size becomes 40. The clamp bounds what is added to the
        // position, so a width of 100000 is drawn as 32767.
        const int w = std::clamp(width == 0 ? 40 : width, -32767, 32767);
        const int h = std::clamp(height == 0 ? 40 : height, -32767, 32767);
        TPen& p = c_.Pen();
        p.SetStyle(psSolid);
        p.SetColor(0x0000FF);
        p.SetWidth(1);
        c_.Brush().SetStyle(bsSolid);
        c_.Brush().SetColor(0xFFFFFF);
        c_.Rectangle(x_, y_, x_ + w, y_ + h);
        c_.Line(x_, y_, x_ + w - 1, y_ + h - 1);
        c_.Line(x_, y_ + h - 1, x_ + w - 1, y_);
    }

    TPlotCanvas& c_;
    int leftX_, x_, y_;
    int lineHeight_ = 0;
    bool display_;
    bool centred_ = false;
    bool pushed_ = false;
    bool prevPushed_ = false;
    std::vector<std::string> tagStack_;
    std::vector<FontValues> fontStack_;
};

}  // namespace

void RenderHtmlText(TPlotCanvas& canvas, int x, int y, TSize& extent, bool display, std::string_view text) {
    HtmlRenderer r(canvas, x, y, display);
    r.Run(text);
    extent = r.extent;
}

// Measures from the origin so that the extent is the size itself. Tags change the canvas font here
// just as in drawing, so a caller that measures and then draws has to set its font again in
// between.
TSize MeasureHtmlText(TPlotCanvas& canvas, std::string_view text) {
    TSize s;
    RenderHtmlText(canvas, 0, 0, s, false, text);
    return s;
}

void DrawHtmlText(TPlotCanvas& canvas, int x, int y, std::string_view text) {
    TSize s;
    RenderHtmlText(canvas, x, y, s, true, text);
}

}  // namespace qmx
