/*
 * Rewrites object text line by line as indented XML, and supplies the XML declaration and the
 * encoding name for a locale. Both entry points split their input with TStringList and hand the
 * lines to a TConverter, which collects the output lines. Its main loop sends object lines to
 * ObjectLine and the others to OtherLine; these take further lines through the shared read
 * position when a block begins. Two stacks hold the open elements, one for objects and one for
 * property parts, and property elements are closed before an object opens or closes.
 */
#include "charts/canvas/panel.h"
#include "charts/canvas/panel/object_xml_p.h"

#include <cstdlib>
#include <vector>

#include "platform/rtl/encoding.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/sysutils.h"

namespace qmx {

std::string TStringsStack::Pop() {
    const int n = Count();
    if (n == 0) return {};
    // The text is copied out before Delete removes the entry it came from.
    std::string s = Get(n - 1);
    Delete(n - 1);
    return s;
}

std::string XmlEncodingName(std::string_view localeName) {
    // The two letters alone are not enough: a third character has to end the language part, so
    // "ja_JP" and "JA" match while "jam" does not.
    const bool japanese = localeName.size() >= 2 && (localeName[0] == 'j' || localeName[0] == 'J') &&
        (localeName[1] == 'a' || localeName[1] == 'A') &&
        (localeName.size() == 2 || localeName[2] == '_' || localeName[2] == '.' || localeName[2] == '-' ||
         localeName[2] == '@');
    return japanese ? "shift_jis" : "UTF-16";
}

std::string XmlEncodingName() {
    // The first variable that is set and not empty decides, even when a later one differs:
    // LC_ALL=C with LANG=ja_JP gives UTF-16. With none set, the empty name leads to UTF-16 as
    // well.
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        if (v && *v) return XmlEncodingName(v);
    }
    return XmlEncodingName("");
}

std::string XmlHeader(std::string_view encodingName) {
    std::string s = "<?xml version=\"1.0\"";
    if (!encodingName.empty()) s += " encoding=\"" + std::string(encodingName) + "\"";
    return s + "?>";
}

namespace {

std::string EscapeAttribute(std::string_view v) {
    std::string out;
    out.reserve(v.size());
    for (char c : v) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\t': out += "&#9;"; break;
            // Bytes of 0x80 and above pass unchanged, so UTF-8 sequences stay whole. The cast to
            // unsigned matters: where char is signed, such bytes are negative and would be dropped
            // as control characters.
            default:
                // Other control characters cannot appear in XML 1.0 at all.
                if (static_cast<unsigned char>(c) < 0x20) break;
                out += c;
        }
    }
    return out;
}

// Names of object text (identifiers, class names) stay as they are; anything
// else has its offending characters replaced so the output stays XML.
std::string ElementName(std::string_view s) {
    // The result has at least one character and does not begin with a digit, a dash or a dot:
    // "Item [2]" becomes "Item__2_", "3D" becomes "_3D" and empty text becomes "_".
    std::string out;
    for (char c : s) {
        const auto u = static_cast<unsigned char>(c);
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
            c == '-' || c == '.' || c == ':' || u >= 0x80;
        out += ok ? c : '_';
    }
    if (out.empty() || (out[0] >= '0' && out[0] <= '9') || out[0] == '-' || out[0] == '.') out.insert(out.begin(), '_');
    return out;
}

bool EndsList(const std::string& s) { return !s.empty() && (s.back() == ')' || s.back() == '}'); }

// Good for one Run, which moves pos_ and fills out_ without resetting either. Each open element
// adds two blanks to indent_; Dedent comes before the closing tag is written, so that it lines up
// with the opening one.
class TConverter {
public:
    explicit TConverter(std::vector<std::string> lines) : in_(std::move(lines)) {}

    std::string Run(bool header) {
        if (header) out_.push_back(XmlHeader("UTF-16"));
        while (pos_ < in_.size()) {
            // pos_ moves on before the line is handled, so the handlers find the next unread line
            // there and may consume more.
            const std::string s = Trim(in_[pos_++]);
            if (s.empty()) continue;
            if (IsObjectLine(s)) ObjectLine(s);
            else OtherLine(s);
        }
        // Unbalanced input: close what is still open.
        CloseD(0);
        while (!objects_.empty()) {
            Dedent();
            Write("</" + objects_.back() + ">");
            objects_.pop_back();
        }
        std::string text;
        for (const std::string& l : out_) text += l + "\n";
        return text;
    }

private:
    void Write(const std::string& s) { out_.push_back(std::string(static_cast<size_t>(indent_), ' ') + s); }
    void Dedent() { indent_ = indent_ >= 2 ? indent_ - 2 : 0; }

    void Open(std::vector<std::string>& stack, const std::string& name) {
        Write("<" + name + ">");
        stack.push_back(name);
        indent_ += 2;
    }
    void Close(std::vector<std::string>& stack) {
        Dedent();
        Write("</" + stack.back() + ">");
        stack.pop_back();
    }
    // Closes the property elements from depth k upward.
    void CloseD(size_t k) {
        while (dotted_.size() > k) Close(dotted_);
    }

    // "object" followed by a blank; a property named Object... is no object.
    static bool IsObjectLine(const std::string& s) {
        return s.size() >= 6 && UpperCase(s.substr(0, 6)) == "OBJECT" && (s.size() == 6 || s[6] == ' ' || s[6] == '\t');
    }

    void ObjectLine(const std::string& s) {
        // Properties of the enclosing object end where a child object starts.
        CloseD(0);
        // "object Button1: TButton" gives the element TButton with the attribute Name="Button1".
        // Only the class goes on objects_, since a closing tag carries no attributes.
        std::string cls, element;
        const size_t colon = s.find(':');
        if (colon != std::string::npos) {
            const std::string name = Trim(s.substr(6, colon - 6));
            cls = Trim(s.substr(colon + 1));
            // A child position ("TButton [2]") is not part of the class.
            const size_t bracket = cls.find(" [");
            if (bracket != std::string::npos) cls = Trim(cls.substr(0, bracket));
            cls = ElementName(cls);
            element = cls + " Name=\"" + EscapeAttribute(name) + "\"";
        } else {
            cls = ElementName(Trim(s.substr(6)));
            element = cls;
        }
        // An object whose next line is already its end becomes one self-closing element. That line
        // is consumed here and nothing is pushed; otherwise the "end" would close the enclosing
        // object.
        if (pos_ < in_.size() && UpperCase(Trim(in_[pos_])) == "END") {
            Write("<" + element + "/>");
            ++pos_;
            return;
        }
        Write("<" + element + ">");
        objects_.push_back(cls);
        indent_ += 2;
    }

    void OtherLine(const std::string& s) {
        std::string line = s;
        size_t k = 0;
        // Dotted names: only the dots before "=" split the name.
        for (;;) {
            // "A.B.C = 1.5" opens A and B and leaves "C = 1.5", whose dot lies behind the "=" and
            // splits nothing. A following "A.D = 2" finds A still open at depth 0 and keeps it;
            // the CloseD after the loop then closes only B.
            const size_t eq = line.find('=');
            const size_t dot = line.find('.');
            if (eq == std::string::npos || dot == std::string::npos || dot > eq) break;
            const std::string part = ElementName(line.substr(0, dot));
            // A differing part first closes everything from its depth on, so that the new element
            // becomes a sibling of the old one and not its child.
            if (!(k < dotted_.size() && dotted_[k] == part)) {
                CloseD(k);
                Open(dotted_, part);
            }
            line = line.substr(dot + 1);
            ++k;
        }
        CloseD(k);

        const size_t eq = line.find('=');
        if (eq != std::string::npos) {
            const std::string name = ElementName(Trim(line.substr(0, eq)));
            const std::string v = Trim(line.substr(eq + 1));
            // Only an opening bracket that is the whole value starts a block over several lines.
            // Its element sits on dotted_ while the block is read and is closed right after it.
            if (v == "(" || v == "{") {
                Open(dotted_, name);
                ListItems();
                Close(dotted_);
            } else if (v == "<") {
                Open(dotted_, name);
                Collection();
                Close(dotted_);
            } else {
                Write("<" + name + " value=\"" + EscapeAttribute(v == "<>" ? std::string() : v) + "\"/>");
            }
            return;
        }
        // Without an open object an "end" is ignored, which keeps back() and pop_back() off an
        // empty stack.
        if (UpperCase(line) == "END" && !objects_.empty()) {
            CloseD(0);
            Dedent();
            Write("</" + objects_.back() + ">");
            objects_.pop_back();
        }
    }

    // Items of a "(" or "{" list up to the one that ends with ")" or "}".
    void ListItems() {
        // The closing bracket shares the line with the last item: "'b')" gives the item "'b'" and
        // ends the list. Quotes stay part of the value.
        while (pos_ < in_.size()) {
            std::string t = Trim(in_[pos_++]);
            const bool last = EndsList(t);
            if (last) t.pop_back();
            Write("<String value=\"" + EscapeAttribute(t) + "\"/>");
            if (last) break;
        }
    }

    // Items of a "<" collection up to "end>".
    void Collection() {
        // Elements opened inside the collection; a nested collection is
        // marked so that its "end>" does not end this one.
        struct Open {
            std::string name;
            bool collection;
        };
        // The struct Open hides the method of that name in here, so elements are written and
        // indented by hand and tracked on this local stack.
        std::vector<Open> stack;
        while (pos_ < in_.size()) {
            const std::string t = Trim(in_[pos_++]);
            if (t.empty()) continue;
            const std::string upper = UpperCase(t);
            const size_t eq = t.find('=');
            if (eq != std::string::npos) {
                const std::string name = ElementName(Trim(t.substr(0, eq)));
                const std::string v = Trim(t.substr(eq + 1));
                if (v == "(" || v == "{") {
                    Write("<" + name + ">");
                    indent_ += 2;
                    ListItems();
                    Dedent();
                    Write("</" + name + ">");
                } else if (v == "<") {
                    Write("<" + name + ">");
                    indent_ += 2;
                    stack.push_back({name, true});
                } else {
                    Write("<" + name + " value=\"" + EscapeAttribute(v) + "\"/>");
                }
            } else if (upper == "END" || upper == "END>") {
                // The first pop closes the item. For "end>" the element then on top decides: a
                // nested collection is closed and reading goes on, anything else means this
                // collection is finished. With item, Sub, item on the stack, the first "end>"
                // takes off the inner item and Sub; the second takes off the outer item and
                // returns.
                if (!stack.empty()) {
                    Dedent();
                    Write("</" + stack.back().name + ">");
                    stack.pop_back();
                }
                if (upper == "END>") {
                    if (stack.empty() || !stack.back().collection) {
                        // This collection ends; close what is left open in it.
                        while (!stack.empty()) {
                            Dedent();
                            Write("</" + stack.back().name + ">");
                            stack.pop_back();
                        }
                        return;
                    }
                    // A nested collection ends.
                    Dedent();
                    Write("</" + stack.back().name + ">");
                    stack.pop_back();
                }
            } else {
                const std::string name = ElementName(t);
                Write("<" + name + ">");
                indent_ += 2;
                stack.push_back({name, false});
            }
        }
        // Reached only when the input runs out before the closing "end>".
        while (!stack.empty()) {
            Dedent();
            Write("</" + stack.back().name + ">");
            stack.pop_back();
        }
    }

    std::vector<std::string> in_;
    size_t pos_ = 0;
    std::vector<std::string> out_;
    int indent_ = 0;
    std::vector<std::string> objects_;
    std::vector<std::string> dotted_;
};

std::vector<std::string> SplitLines(std::string_view text) {
    TStringList list;
    list.SetText(text);
    std::vector<std::string> lines;
    lines.reserve(static_cast<size_t>(list.Count()));
    for (int i = 0; i < list.Count(); ++i) lines.push_back(list.Get(i));
    return lines;
}

}  // namespace

std::string ObjectTextToXmlText(std::string_view objectText, bool header) {
    return TConverter(SplitLines(objectText)).Run(header);
}

void ObjectTextToXml(TStream& stream, bool header) {
    TStringList input;
    input.LoadFromStream(stream);  // from the current position; decodes UTF-8, BOMs and ANSI
    std::vector<std::string> lines;
    lines.reserve(static_cast<size_t>(input.Count()));
    for (int i = 0; i < input.Count(); ++i) lines.push_back(input.Get(i));
    const std::string xml = TConverter(std::move(lines)).Run(header);
    // The input is completely read by now, so the stream can be overwritten from its start even if
    // reading began further on. SetSize then cuts off the rest of a longer old content.
    stream.SetPosition(0);
    stream.WriteBytes("\xFF\xFE");
    stream.WriteBytes(Utf8ToUtf16LEBytes(xml));
    stream.SetSize(stream.GetPosition());
}

}  // namespace qmx
