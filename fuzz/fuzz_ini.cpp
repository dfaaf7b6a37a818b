// Profile files from arbitrary bytes: every read must work, and what we write
// must read back as written without disturbing other keys.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/components/inifiles.h"
#include "platform/components/strings.h"
#include "platform/rtl/sysutils.h"

namespace {

using qmx::TIniFile;
using qmx::TStringList;

// Never created: with AutoFlush off nothing reaches the disk.
constexpr const char* kNoFile = "/nonexistent-qmx-fuzz/fuzz.ini";

void Fail(int line) {
    std::fprintf(stderr, "fuzz_ini: check failed at line %d\n", line);
    std::abort();
}
#define Check(ok) ((ok) ? (void)0 : Fail(__LINE__))

// The value a write should read back: line breaks become blanks, and text
// that is not UTF-8 is taken in the ANSI code page.
std::string Expected(std::string_view v) {
    std::string s = qmx::IsValidUtf8(v) ? std::string(v) : qmx::AnsiToUtf8(v);
    for (char& c : s)
        if (c == '\r' || c == '\n') c = ' ';
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    TIniFile ini(kNoFile);
    ini.AutoFlush = false;
    ini.SetContent(bytes);

    // Read everything there is.
    TStringList sections, keys, values;
    ini.ReadSections(sections);
    for (int i = 0; i < sections.Count() && i < 64; ++i) {
        const std::string section = sections.Get(i);
        ini.ReadSection(section, keys);
        Check(ini.SectionExists(section) == (keys.Count() > 0));
        ini.ReadSectionValues(section, values);
        Check(values.Count() == keys.Count());
        for (int k = 0; k < keys.Count() && k < 64; ++k) {
            const std::string key = keys.Get(k);
            Check(ini.ValueExists(section, key));
            const std::string v = ini.ReadString(section, key, "");
            Check(values.Get(k) == key + "=" + v);
            (void)ini.ReadInteger(section, key, 0);
            (void)ini.ReadBool(section, key, false);
            (void)ini.ReadFloat(section, key, 0);
        }
    }

    // Write: a key of the first section (updated in place) and one made of
    // the input's own bytes; other keys must keep their values.
    const std::string_view tail = bytes.substr(size / 2);
    std::string section = sections.Count() > 0 ? sections.Get(0) : std::string("S");
    std::string before;
    std::string other;
    if (sections.Count() > 0) {
        ini.ReadSection(section, keys);
        if (keys.Count() > 1) {
            other = keys.Get(keys.Count() - 1);
            before = ini.ReadString(section, other, "");
        }
    }
    std::string key = keys.Count() > 0 && sections.Count() > 0 ? keys.Get(0) : std::string("k");
    try {
        ini.WriteString(section, key, tail);
        Check(ini.ReadString(section, key, "<none>") == Expected(tail));
        if (!other.empty() && qmx::FoldCase(qmx::Trim(other)) != qmx::FoldCase(qmx::Trim(key)))
            Check(ini.ReadString(section, other, "<none>") == before);
    } catch (const qmx::EWriteError&) {
        // A name the file cannot hold.
    }
    const std::string_view head = bytes.substr(0, size / 2);
    try {
        ini.WriteString(head, tail, head);
        Check(ini.ReadString(head, tail, "<none>") == Expected(head));
    } catch (const qmx::EWriteError&) {}

    // The text written parses back to the same content.
    const std::string content = ini.Content();
    TIniFile again(kNoFile);
    again.AutoFlush = false;
    again.SetContent(content);
    Check(again.Content() == content);
    ini.ReadSections(sections);
    TStringList sections2;
    again.ReadSections(sections2);
    Check(sections.GetText() == sections2.GetText());

    ini.DeleteKey(section, key);
    Check(!ini.ValueExists(section, key));
    ini.EraseSection(section);
    Check(!ini.SectionExists(section));
    return 0;
}
