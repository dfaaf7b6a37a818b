#include "platform/components/inifiles.h"

#include <sys/stat.h>

#include <cerrno>
#include <unordered_map>
#include <vector>

#include "platform/rtl/streams.h"
#include "platform/components/strings.h"
#include "platform/rtl/sysutils.h"

namespace qmx {

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// Blanks around names and values; ^Z counts as one, as in old DOS-edited files.
bool IsProfileBlank(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r' || c == '\n' || c == '\x1A';
}

std::string_view TrimBlanks(std::string_view s) {
    size_t b = 0;
    size_t e = s.size();
    while (b < e && IsProfileBlank(s[b])) ++b;
    while (e > b && IsProfileBlank(s[e - 1])) --e;
    return s.substr(b, e - b);
}

// The value as the profile functions return it: trimmed, and one pair of
// enclosing quotes (both " or both ') dropped.
std::string_view ProfileValue(std::string_view raw) {
    std::string_view v = TrimBlanks(raw);
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    return v;
}

// Integer text as the profile readers take it: optional sign, then decimal
// digits, or hex digits after "$" or "0x". Hex text gives the 64-bit pattern
// (so "$FFFFFFFFFFFFFFFF" is -1); decimal text out of range fails.
bool ParseProfileInteger(std::string_view s, int64_t& out) {
    size_t p = 0;
    bool negative = false;
    if (p < s.size() && (s[p] == '+' || s[p] == '-')) negative = s[p++] == '-';
    bool hex = false;
    if (p < s.size() && s[p] == '$') {
        hex = true;
        ++p;
    } else if (p + 1 < s.size() && s[p] == '0' && (s[p + 1] == 'x' || s[p + 1] == 'X')) {
        hex = true;
        p += 2;
    }
    if (p >= s.size()) return false;
    uint64_t v = 0;
    for (; p < s.size(); ++p) {
        const char c = s[p];
        unsigned digit = 0;
        if (c >= '0' && c <= '9') digit = static_cast<unsigned>(c - '0');
        else if (hex && c >= 'a' && c <= 'f') digit = static_cast<unsigned>(c - 'a' + 10);
        else if (hex && c >= 'A' && c <= 'F') digit = static_cast<unsigned>(c - 'A' + 10);
        else return false;
        const unsigned base = hex ? 16 : 10;
        if (v > (UINT64_MAX - digit) / base) return false;
        v = v * base + digit;
    }
    if (!hex && v > (negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1)) return false;
    out = static_cast<int64_t>(negative ? uint64_t{0} - v : v);
    return true;
}

enum class LineKind { Blank, Comment, Section, Key, Other };

struct ParsedLine {
    LineKind kind = LineKind::Other;
    std::string_view name;  // section or key name, trimmed (views into the line)
    size_t valuePos = 0;  // key lines: offset of the first character after '='
};

ParsedLine ParseLine(std::string_view text) {
    ParsedLine p;
    const std::string_view t = TrimBlanks(text);
    if (t.empty()) {
        p.kind = LineKind::Blank;
    } else if (t.front() == ';') {
        p.kind = LineKind::Comment;
    } else if (t.front() == '[') {
        const size_t close = t.rfind(']');
        if (close != std::string_view::npos) {
            p.kind = LineKind::Section;
            p.name = TrimBlanks(t.substr(1, close - 1));
        }
    } else if (const size_t eq = text.find('='); eq != std::string_view::npos) {
        const std::string_view name = TrimBlanks(text.substr(0, eq));
        if (!name.empty()) {
            p.kind = LineKind::Key;
            p.name = name;
            p.valuePos = eq + 1;
        }
    }
    return p;
}

struct FileStamp {
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    int64_t mtimeNs = 0;
    bool operator==(const FileStamp&) const = default;
};

FileStamp StampOf(const std::string& fileName) {
    FileStamp s;
    struct stat st {};
    if (::stat(fileName.c_str(), &st) != 0) return s;
    s.exists = true;
    s.dev = st.st_dev;
    s.ino = st.st_ino;
    s.size = st.st_size;
    s.mtimeNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return s;
}

// Text handed in by callers must keep the file valid UTF-8: bytes that are
// not are taken as ANSI text.
std::string AsUtf8(std::string_view s, std::string_view codePage) {
    return IsValidUtf8(s) ? std::string(s) : AnsiToUtf8(s, codePage);
}

// Text that claims to be UTF-8 (by its byte-order mark) but is not: a line
// that is not UTF-8 is taken in the ANSI code page, so every name and value
// held is UTF-8 and compares like the names callers hand in.
std::string Utf8ByLine(std::string_view text, std::string_view codePage) {
    std::string out;
    out.reserve(text.size());
    size_t p = 0;
    while (p <= text.size()) {
        size_t end = text.find('\n', p);
        if (end == std::string_view::npos) end = text.size();
        out += AsUtf8(text.substr(p, end - p), codePage);
        if (end < text.size()) out += '\n';
        p = end + 1;
    }
    return out;
}

}  // namespace

// The content is held as one text and each line as a span of it, so a
// read costs one copy of the bytes, not an allocation per line; a write
// edits the text and splits it again (as it re-indexes anyway).
struct TIniFile::Data {
    struct Line {
        size_t begin = 0;
        size_t length = 0;  // without the line end
        size_t eolLength = 0;  // "\r\n", "\n", "\r" or none for a last line without one
    };
    struct Section {
        std::string_view name;
        size_t header = 0;
        size_t end = 0;  // one past its last line
        std::vector<size_t> keyLines;  // every key line, file order
        std::unordered_map<std::string, size_t> keys;  // lower-case name -> first line
    };

    std::string codePage;
    std::string text;  // UTF-8, without the byte-order mark
    std::vector<Line> lines;
    std::vector<ParsedLine> parsed;
    std::vector<Section> sections;
    std::unordered_map<std::string, size_t> sectionIndex;  // lower-case name -> first section
    bool bom = false;
    std::string eol = "\n";
    bool dirty = false;
    bool unreadable = false;
    FileStamp stamp;

    std::string_view LineText(size_t i) const { return std::string_view(text).substr(lines[i].begin, lines[i].length); }
    std::string_view LineEol(size_t i) const {
        return std::string_view(text).substr(lines[i].begin + lines[i].length, lines[i].eolLength);
    }

    // The lines of the text, then its index.
    void Split() {
        lines.clear();
        size_t p = 0;
        while (p < text.size()) {
            // A plain loop: find_first_of searches the set for every byte.
            size_t end = p;
            while (end < text.size() && text[end] != '\n' && text[end] != '\r') ++end;
            if (end == text.size()) {
                lines.push_back({p, text.size() - p, 0});
                break;
            }
            size_t next = end + 1;
            if (text[end] == '\r' && next < text.size() && text[next] == '\n') ++next;
            lines.push_back({p, end - p, next - end});
            p = next;
        }
        Reindex();
    }

    void Reindex() {
        parsed.clear();
        sections.clear();
        sectionIndex.clear();
        parsed.reserve(lines.size());
        for (size_t i = 0; i < lines.size(); ++i) {
            parsed.push_back(ParseLine(LineText(i)));
            const ParsedLine& p = parsed.back();
            if (p.kind == LineKind::Section) {
                if (!sections.empty()) sections.back().end = i;
                Section s;
                s.name = p.name;
                s.header = i;
                sections.push_back(std::move(s));
                sectionIndex.emplace(FoldCase(p.name), sections.size() - 1);
            } else if (p.kind == LineKind::Key && !sections.empty()) {
                Section& s = sections.back();
                s.keyLines.push_back(i);
                s.keys.emplace(FoldCase(p.name), i);
            }
        }
        if (!sections.empty()) sections.back().end = lines.size();
    }

    // Lookup form of a section or key name handed in: trimmed, taken as ANSI
    // text when not UTF-8 (as writes store it), letter case folded.
    std::string Key(std::string_view name) const { return FoldCase(AsUtf8(TrimBlanks(name), codePage)); }

    const Section* FindSection(std::string_view name) const {
        const auto it = sectionIndex.find(Key(name));
        return it == sectionIndex.end() ? nullptr : &sections[it->second];
    }

    // Line number of the key, or -1.
    long FindKey(std::string_view section, std::string_view key) const {
        const Section* s = FindSection(section);
        if (!s) return -1;
        const auto it = s->keys.find(Key(key));
        return it == s->keys.end() ? -1 : static_cast<long>(it->second);
    }

    std::string_view RawValue(size_t line) const { return LineText(line).substr(parsed[line].valuePos); }

    void Load(const std::string& fileName, std::string_view codePage) {
        dirty = false;
        unreadable = false;
        stamp = StampOf(fileName);
        std::string bytes;
        if (stamp.exists) {
            try {
                bytes = ReadFileBytes(fileName);
            } catch (const EStreamError&) {
                // Reads give the defaults; writes are refused so the unread
                // content is never replaced.
                unreadable = true;
            }
        }
        Parse(bytes, codePage);
    }

    void Parse(std::string_view bytes, std::string_view codePage) {
        bom = false;
        eol = "\n";
        if (bytes.substr(0, 3) == kUtf8Bom) {
            bom = true;
            text = bytes.substr(3);
            if (!IsValidUtf8(text)) text = Utf8ByLine(text, codePage);
        } else if (bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE') {
            text = Utf16LEBytesToUtf8(bytes.substr(2));
            if (!IsValidUtf8(text)) text = Utf8ByLine(text, codePage);
        } else if (IsValidUtf8(bytes)) {
            text = bytes;
        } else {
            text = AnsiToUtf8(bytes, codePage);
            if (!IsValidUtf8(text)) text = Utf8ByLine(text, codePage);
        }
        Split();
        for (size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].eolLength == 0) continue;
            eol = LineEol(i);
            break;
        }
    }

    std::string Serialize() const { return bom ? std::string(kUtf8Bom) + text : text; }

    // Inserts whole lines before position pos; a last line without a line end
    // gets one first.
    void InsertLines(size_t pos, const std::vector<std::string>& texts) {
        std::string add;
        if (pos > 0 && lines[pos - 1].eolLength == 0) add += eol;
        for (const std::string& t : texts) {
            add += t;
            add += eol;
        }
        text.insert(pos < lines.size() ? lines[pos].begin : text.size(), add);
        Split();
    }

    // The value of a key line from `from` (an offset in the line) on.
    void ReplaceInLine(size_t line, size_t from, std::string_view with) {
        text.replace(lines[line].begin + from, lines[line].length - from, with);
        Split();
    }

    void EraseLines(const std::vector<bool>& erase) {
        std::string kept;
        kept.reserve(text.size());
        for (size_t i = 0; i < lines.size(); ++i)
            if (!erase[i]) kept.append(text, lines[i].begin, lines[i].length + lines[i].eolLength);
        text.swap(kept);
        Split();
    }
};

namespace {

// Values that reading would change (outer blanks, an enclosing pair of
// quotes) are stored inside double quotes, so they read back unchanged.
std::string StoredValue(std::string_view value) {
    std::string v;
    v.reserve(value.size());
    // A line break would end the line and let the rest be read as new keys.
    for (char c : value) v += (c == '\r' || c == '\n') ? ' ' : c;
    if (ProfileValue(v) != v) return "\"" + v + "\"";
    return v;
}

void CheckSectionName(std::string_view section) {
    const std::string_view s = TrimBlanks(section);
    if (s.empty() || s.find_first_of("\r\n") != std::string_view::npos)
        throw EWriteError("Invalid section name '" + std::string(section) + "'");
}

void CheckKeyName(std::string_view key) {
    const std::string_view k = TrimBlanks(key);
    if (k.empty() || k.front() == ';' || k.front() == '[' || k.find_first_of("=\r\n") != std::string_view::npos)
        throw EWriteError("Invalid key name '" + std::string(key) + "'");
}

}  // namespace

TIniFile::TIniFile(std::string fileName, std::string codePage)
    : fileName_(std::move(fileName)), codePage_(std::move(codePage)), data_(std::make_unique<Data>()) {
    data_->codePage = codePage_;
    Reload();
}

TIniFile::~TIniFile() = default;

void TIniFile::Reload() { data_->Load(fileName_, codePage_); }

// Like the profile functions, every call sees the file as it is on the disk:
// a file changed by someone else since it was read is read again, unless
// changes of our own are still waiting to be written.
void TIniFile::Sync() const {
    if (!data_->dirty && StampOf(fileName_) != data_->stamp) data_->Load(fileName_, codePage_);
}

void TIniFile::SyncForRead() const {
    if (!ReadAsLoaded) Sync();
}

std::string TIniFile::ReadString(std::string_view section, std::string_view key, std::string_view def) const {
    SyncForRead();
    const long line = data_->FindKey(section, key);
    if (line < 0) return std::string(def);
    return std::string(ProfileValue(data_->RawValue(static_cast<size_t>(line))));
}

int64_t TIniFile::ReadInteger(std::string_view section, std::string_view key, int64_t def) const {
    const std::string s = ReadString(section, key, "");
    int64_t v = 0;
    return ParseProfileInteger(s, v) ? v : def;
}

bool TIniFile::ReadBool(std::string_view section, std::string_view key, bool def) const {
    const std::string s = ReadString(section, key, "");
    int64_t v = 0;
    return ParseProfileInteger(s, v) ? v != 0 : def;
}

double TIniFile::ReadFloat(std::string_view section, std::string_view key, double def) const {
    const std::string s = ReadString(section, key, "");
    double v = 0;
    return TryStrToFloat(TrimBlanks(s), v, TFormatSettings::Invariant()) ? v : def;
}

void TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    CheckSectionName(section);
    CheckKeyName(key);
    const std::string sectionName = AsUtf8(TrimBlanks(section), codePage_);
    const std::string keyName = AsUtf8(TrimBlanks(key), codePage_);
    const std::string utf8Value = AsUtf8(value, codePage_);
    const std::string stored = StoredValue(utf8Value);
    Sync();
    Data& d = *data_;
    if (const Data::Section* s = d.FindSection(sectionName)) {
        const auto it = s->keys.find(d.Key(keyName));
        if (it != s->keys.end()) {
            const size_t line = it->second;
            // Already reads as it would after the write: leave the file alone.
            if (ProfileValue(d.RawValue(line)) == ProfileValue(stored)) return;
            // Only the value changes: the key's spelling and the blanks
            // around '=' stay as they were.
            const std::string_view text = d.LineText(line);
            size_t pos = d.parsed[line].valuePos;
            while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
            d.ReplaceInLine(line, pos, stored);
        } else {
            // After the section's last non-blank line.
            size_t pos = s->end;
            while (pos > s->header + 1 && d.parsed[pos - 1].kind == LineKind::Blank) --pos;
            d.InsertLines(pos, {keyName + "=" + stored});
        }
    } else {
        std::vector<std::string> add;
        if (!d.lines.empty() && d.parsed.back().kind != LineKind::Blank) add.emplace_back();
        add.push_back("[" + sectionName + "]");
        add.push_back(keyName + "=" + stored);
        d.InsertLines(d.lines.size(), add);
    }
    Changed();
}

void TIniFile::WriteInteger(std::string_view section, std::string_view key, int64_t value) {
    WriteString(section, key, IntToStr(value));
}

void TIniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
    WriteString(section, key, value ? "1" : "0");
}

void TIniFile::WriteFloat(std::string_view section, std::string_view key, double value) {
    WriteString(section, key, FloatToStr(value, TFormatSettings::Invariant()));
}

bool TIniFile::SectionExists(std::string_view section) const {
    SyncForRead();
    const Data::Section* s = data_->FindSection(section);
    return s && !s->keyLines.empty();
}

bool TIniFile::ValueExists(std::string_view section, std::string_view key) const {
    SyncForRead();
    return data_->FindKey(section, key) >= 0;
}

void TIniFile::ReadSection(std::string_view section, TStrings& keys) const {
    SyncForRead();
    keys.BeginUpdate();
    try {
        keys.Clear();
        if (const Data::Section* s = data_->FindSection(section)) {
            for (size_t line : s->keyLines) {
                const std::string_view name = data_->parsed[line].name;
                if (s->keys.at(FoldCase(name)) == line) keys.Add(std::string(name));
            }
        }
    } catch (...) {
        keys.EndUpdate();
        throw;
    }
    keys.EndUpdate();
}

void TIniFile::ReadSections(TStrings& sections) const {
    SyncForRead();
    sections.BeginUpdate();
    try {
        sections.Clear();
        for (size_t i = 0; i < data_->sections.size(); ++i) {
            const std::string_view name = data_->sections[i].name;
            if (data_->sectionIndex.at(FoldCase(name)) == i) sections.Add(std::string(name));
        }
    } catch (...) {
        sections.EndUpdate();
        throw;
    }
    sections.EndUpdate();
}

void TIniFile::ReadSectionValues(std::string_view section, TStrings& values) const {
    SyncForRead();
    values.BeginUpdate();
    try {
        values.Clear();
        if (const Data::Section* s = data_->FindSection(section)) {
            for (size_t line : s->keyLines) {
                const std::string_view name = data_->parsed[line].name;
                if (s->keys.at(FoldCase(name)) == line)
                    values.Add(std::string(name) + "=" + std::string(ProfileValue(data_->RawValue(line))));
            }
        }
    } catch (...) {
        values.EndUpdate();
        throw;
    }
    values.EndUpdate();
}

// Every section of that name goes, so none of its keys can reappear.
void TIniFile::EraseSection(std::string_view section) {
    Sync();
    Data& d = *data_;
    const std::string name = d.Key(section);
    std::vector<bool> erase(d.lines.size(), false);
    bool any = false;
    for (const Data::Section& s : d.sections) {
        if (FoldCase(s.name) != name) continue;
        for (size_t i = s.header; i < s.end; ++i) erase[i] = true;
        any = true;
    }
    if (!any) return;
    d.EraseLines(erase);
    Changed();
}

// Duplicates of the key in the section go too, so no older value reappears.
void TIniFile::DeleteKey(std::string_view section, std::string_view key) {
    Sync();
    Data& d = *data_;
    const Data::Section* s = d.FindSection(section);
    if (!s) return;
    const std::string name = d.Key(key);
    std::vector<bool> erase(d.lines.size(), false);
    bool any = false;
    for (size_t line : s->keyLines) {
        if (FoldCase(d.parsed[line].name) != name) continue;
        erase[line] = true;
        any = true;
    }
    if (!any) return;
    d.EraseLines(erase);
    Changed();
}

void TIniFile::UpdateFile() {
    Data& d = *data_;
    if (!d.dirty) return;
    if (d.unreadable) throw EWriteError("Cannot update " + fileName_ + ": the file could not be read");
    WriteFileBytesAtomic(fileName_, d.Serialize());
    d.dirty = false;
    d.stamp = StampOf(fileName_);
}

std::string TIniFile::Content() const {
    Sync();
    return data_->Serialize();
}

void TIniFile::SetContent(std::string_view bytes) {
    data_->Parse(bytes, codePage_);
    data_->dirty = true;
}

void TIniFile::Changed() {
    data_->dirty = true;
    if (AutoFlush) UpdateFile();
}

}  // namespace qmx
