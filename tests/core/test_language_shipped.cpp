// The language files shipped in data/Languages: they parse cleanly (checked
// against Python's configparser as well), English and Polish hold the same
// keys with the same format codes, and every key the program asks for
// is in both.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/inifile_ex.h"
#include "core/language.h"
#include "platform/components/strings.h"

namespace qmx {
namespace {

// The trailing slash matters: file names are appended directly, and the test of FindLanguageFiles
// compares the returned paths with these strings character for character.
const std::string kLanguages = std::string(QMX_SOURCE_DIR) + "/data/Languages/";
const std::string kEnglish = kLanguages + "Qmx50_3D_English.lng";
const std::string kPolish = kLanguages + "Qmx50_3D_Polski.lng";

// Keys the message conventions name for every page (captions and messages
// of the file, point-limit and evaluation questions, the Start button).
// Keys passed literally to GetLanguageText anywhere in src/ are added by
// UsedKeys() below.
const char* const kKeysNamedByConventions[] = {
    "ErrInfo",
    "ErrUwag",
    "InfoPyt",
    "InfoBrakInfoMasz",
    "ErrBladOdczPlikDane",
    "ErrBladZapPlikDane",
    "ErrZaDuzLiczPunkt",
    "InfoZaMaloCyklPunkt",
    "InfoStartBut",
    "InfoStopBut",
};

// Binary mode keeps line ends and non-ASCII bytes as they are on disk, which the byte searches
// below rely on. A file that cannot be opened gives an empty string, not an error.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Starts from the convention list and adds what a text search of the sources finds. The set merges
// keys asked for in several places. A key that reaches GetLanguageText through a variable is
// invisible to the search, so it has to be listed above.
std::set<std::string> UsedKeys() {
    std::set<std::string> keys(std::begin(kKeysNamedByConventions), std::end(kKeysNamedByConventions));
    // The pattern itself contains a closing parenthesis followed by a quote, which would end a
    // plain raw string, hence the "re" delimiter. \s also matches line breaks, so a call wrapped
    // before its argument is found. Calls quoted in comments count too.
    const std::regex call(R"re(GetLanguageText\s*\(\s*"([^"\\]+)")re");
    for (const auto& entry : std::filesystem::recursive_directory_iterator(std::string(QMX_SOURCE_DIR) + "/src")) {
        const std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
        const std::string code = ReadText(entry.path().string());
        // The iterator points into code, so the text must be a named variable that outlives the
        // loop. A default-constructed iterator marks the end.
        for (std::sregex_iterator it(code.begin(), code.end(), call), end; it != end; ++it) keys.insert((*it)[1]);
    }
    return keys;
}

struct Entry {
    std::string section, key, value;
    // Compares section, key and value, so comparing two vectors of entries also compares their
    // order.
    bool operator==(const Entry&) const = default;
};

// Lets GoogleTest print a differing entry as readable text instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const Entry& e) {
    return os << '[' << e.section << "] " << e.key << '=' << e.value;
}

// After escaping, a text holds no real tab or line break, so those can serve as separators in the
// oracle's output. The backslash is doubled too; otherwise a real tab and the two characters \t in
// a file would look the same.
std::string Escape(std::string_view s) {
    std::string out;
    for (char c : s) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            default: out += c;
        }
    }
    return out;
}

// Every key of every section as our profile reader sees it, escaped like the
// oracle's output.
std::vector<Entry> ReadWithOurReader(const std::string& path) {
    TIniFileEx ini(path);
    TStringList sections;
    ini.ReadSections(sections);
    std::vector<Entry> out;
    for (int s = 0; s < sections.Count(); ++s) {
        TStringList keys;
        ini.ReadSectionKeys(sections.Get(s), keys);
        for (int k = 0; k < keys.Count(); ++k) {
            out.push_back({Escape(sections.Get(s)), Escape(keys.Get(k)),
                           Escape(ini.ReadString(sections.Get(s), keys.Get(k), ""))});
        }
    }
    return out;
}

// The oracle's reading; fails the test when it rejects the file.
std::vector<Entry> ReadWithConfigParser(const std::string& path) {
    // Standard error is merged into the pipe so that the parser's complaint ends up in the failure
    // message.
    const std::string command =
        std::string(QMX_PYTHON) + " " + QMX_TEST_DIR + "/lang_fixtures/lng_oracle.py '" + path + "' 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        // ADD_FAILURE instead of an ASSERT macro, because those return without a value and do not
        // compile in a function that returns a vector.
        ADD_FAILURE() << "cannot run " << command;
        return {};
    }
    std::string output;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
    // The pipe is read to its end before this call, which waits for the script and gives its exit
    // status. Output of a failed run is reported, not parsed.
    const int status = ::pclose(pipe);
    if (status != 0) {
        ADD_FAILURE() << path << " rejected by configparser: " << output;
        return {};
    }
    std::vector<Entry> out;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        // A line is section, tab, key, tab, value. For "Strings", "ErrInfo" and a text, a is 7 and
        // b is 15, so the key is the 7 characters from 8 and the value starts at 16.
        const size_t a = line.find('\t');
        const size_t b = line.find('\t', a + 1);
        out.push_back({line.substr(0, a), line.substr(a + 1, b - a - 1), line.substr(b + 1)});
    }
    return out;
}

// A key that occurs twice keeps its last value, and an unknown section gives an empty map.
std::map<std::string, std::string> Section(const std::vector<Entry>& entries, std::string_view section) {
    std::map<std::string, std::string> out;
    for (const Entry& e : entries)
        if (e.section == section) out[e.key] = e.value;
    return out;
}

std::set<std::string> Sections(const std::vector<Entry>& entries) {
    std::set<std::string> out;
    for (const Entry& e : entries) out.insert(e.section);
    return out;
}

// The format codes of a text in order ("%d", "%.2f", "%s", "%%").
std::vector<std::string> FormatCodes(const std::string& text) {
    // The percent sign is among the final characters so that "%%" is consumed as one code; without
    // it "%%d" would be taken for "%d". "%d of %.2f mm" gives "%d" and "%.2f". Matches keep their
    // spelling, so "%D" and "%d" differ.
    static const std::regex formatCode(R"(%(-?[0-9]*(\.[0-9]+)?)?[dsfxegnmpu%])", std::regex::icase);
    std::vector<std::string> out;
    for (std::sregex_iterator it(text.begin(), text.end(), formatCode), end; it != end; ++it) out.push_back(it->str());
    return out;
}

TEST(ShippedLanguageFiles, ParseCleanlyAndReadAsConfigParserReadsThem) {
    for (const std::string& path : {kEnglish, kPolish}) {
        SCOPED_TRACE(path);
        const std::vector<Entry> oracle = ReadWithConfigParser(path);
        // Stops here because a rejected file gives an empty list, which would equal an empty
        // reading of our own.
        ASSERT_FALSE(oracle.empty());
        EXPECT_EQ(ReadWithOurReader(path), oracle);
        // Text that went through a second UTF-8 encoding (mojibake) is no text.
        const std::string raw = ReadText(path);
        // In UTF-8 the letter ł is C5 82; encoded once more, its C5 becomes C3 85, the second
        // sequence here. The last sequence is the replacement character U+FFFD.
        for (const char* broken : {"\xC3\x83", "\xC3\x85", "\xC3\x84", "\xC3\xA2\xE2\x82\xAC", "\xEF\xBF\xBD"})
            EXPECT_EQ(raw.find(broken), std::string::npos) << "suspicious bytes in " << path;
    }
}

TEST(ShippedLanguageFiles, AreOfferedEnglishFirstWithTheirIds) {
    TLista_Jezyk list;
    TStringList paths;
    FindLanguageFiles(kLanguages, list, paths);
    // Fatal, since the lines below index both lists.
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.GetItem(0)->Wartosc, "en");
    EXPECT_EQ(list.GetItem(0)->Nazwa, "English");
    EXPECT_EQ(paths.Get(0), kEnglish);
    EXPECT_EQ(list.GetItem(1)->Wartosc, "pl");
    EXPECT_EQ(list.GetItem(1)->Nazwa, "Polski");
    EXPECT_EQ(paths.Get(1), kPolish);
}

TEST(ShippedLanguageFiles, EnglishAndPolishHoldTheSameKeysWithTheSameFormatCodes) {
    const std::vector<Entry> english = ReadWithOurReader(kEnglish);
    const std::vector<Entry> polish = ReadWithOurReader(kPolish);
    EXPECT_EQ(Sections(english), Sections(polish));
    for (const std::string& section : Sections(english)) {
        // For this section the comparison above covers its presence; its keys and values may
        // differ between the languages.
        if (section == "ID") continue;
        SCOPED_TRACE(section);
        const auto en = Section(english, section);
        const auto pl = Section(polish, section);
        for (const auto& [key, text] : en) {
            const auto it = pl.find(key);
            if (it == pl.end()) {
                ADD_FAILURE() << key << " missing in Polish";
                continue;
            }
            EXPECT_FALSE(text.empty()) << key;
            EXPECT_FALSE(it->second.empty()) << key;
            // Order counts, because arguments are matched to codes by position: "%s: %d"
            // translated as "%d: %s" would format the wrong argument.
            EXPECT_EQ(FormatCodes(text), FormatCodes(it->second)) << key;
        }
        // A key only in Polish would have no English text to fall back on.
        for (const auto& [key, text] : pl) EXPECT_TRUE(en.count(key)) << key << " missing in English";
    }
}

TEST(ShippedLanguageFiles, HoldEveryKeyTheProgramAsksFor) {
    // Built once for both languages, since it reads the whole source tree.
    const std::set<std::string> used = UsedKeys();
    for (const std::string& path : {kEnglish, kPolish}) {
        const auto strings = Section(ReadWithOurReader(path), "Strings");
        for (const std::string& key : used) {
            const auto it = strings.find(key);  // keys are looked up exactly
            EXPECT_TRUE(it != strings.end() && !it->second.empty()) << key << " missing in " << path;
        }
    }
}

TEST(ShippedLanguageFiles, PolishWindowTranslationGivesPolishTexts) {
    TLanguage lang(kLanguages);
    std::vector<std::string> errors;
    // Collects reported errors so that the test can demand that there were none.
    lang.ShowError = [&](const std::string& text, const std::string&) { errors.push_back(text); };
    lang.LanguageId = "pl";
    TComponent form(nullptr);
    form.SetName("MainForm");
    lang.TranslateForm(form);
    EXPECT_TRUE(errors.empty());
    // Błąd, with ł and ą given as code points so that the expectation does not depend on this
    // file's encoding.
    EXPECT_EQ(lang.GetLanguageText("ErrInfo"), "B\u0142\u0105d");
    EXPECT_EQ(lang.GetLanguageText("ErrUwag"), "Uwaga");
    EXPECT_EQ(lang.GetLanguageText("InfoPyt"), "Pytanie");
    EXPECT_NE(lang.GetLanguageText("ErrZaDuzLiczPunkt").find("%d"), std::string::npos);
    // Every English key is there, none left in English where Polish has it.
    const auto english = Section(ReadWithOurReader(kEnglish), "Strings");
    EXPECT_EQ(lang.LanguageTexts()->Count(), static_cast<int>(english.size()));
}

}  // namespace
}  // namespace qmx
