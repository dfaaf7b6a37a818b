// Profile (INI) files: reading rules, in-place updates, encodings, atomic
// writes, and the files we write checked by an independent parser.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/components/inifiles.h"
#include "platform/components/strings.h"
#include "platform/rtl/sysutils.h"

namespace qmx {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::ostringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

void WriteAll(const fs::path& p, std::string_view bytes) {
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::string> Lines(const TStrings& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.Count(); ++i) out.push_back(list.Get(i));
    return out;
}

class IniFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/qmx_ini_XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string Path(const std::string& name = "test.ini") const { return (dir_ / name).string(); }
    std::string Make(std::string_view bytes, const std::string& name = "test.ini") const {
        WriteAll(Path(name), bytes);
        return Path(name);
    }
    // Everything in the folder except the named files (temporaries left over).
    std::vector<std::string> Leftovers(const std::vector<std::string>& expected) const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir_)) {
            const std::string n = e.path().filename().string();
            if (std::find(expected.begin(), expected.end(), n) == expected.end()) out.push_back(n);
        }
        return out;
    }

    fs::path dir_;
};

// ---- reading -------------------------------------------------------------------

// Names, duplicates, blanks, comments and the line ends of a hand-edited file.
constexpr std::string_view kReadFixture =
    "Orphan=before any section\r\n"
    "; a comment=not a key\r\n"
    "[Options]\r\n"
    "Plain=value\r\n"
    "  Padded Key  =   padded value   \r\n"
    "Key With Spaces=spaced\r\n"
    "Quoted=\"  kept blanks  \"\r\n"
    "Single='single'\r\n"
    "Mismatch=\"open'\r\n"
    "LoneQuote=\"\r\n"
    "EmptyQuotes=\"\"\r\n"
    "Inner=a \"b\" c\r\n"
    "TwoPairs=\"\"x\"\"\r\n"
    "Empty=\r\n"
    "Equals=a=b=c\r\n"
    "no equals sign on this line\r\n"
    "Dup=first\r\n"
    "DUP=second\r\n"
    "\tTabbed\t=\ttab\t\r\n"
    "[ Spaced Section ]\n"
    "k=v\n"
    "[options]\r"
    "Plain=from the duplicate section\r"
    "OnlyInSecond=x\r"
    "[Empty Section]\n"
    "; only a comment\n"
    "[Last]\n"
    "NoNewline=end";

TEST_F(IniFileTest, ReadStringFollowsTheProfileRules) {
    const TIniFile ini(Make(kReadFixture));
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    };
    const Case cases[] = {
        {"Options", "Plain", "value"},
        {"OPTIONS", "plain", "value"},  // names ignore case
        {"Options", "Padded Key", "padded value"},  // name and value trimmed
        {"Options", "  padded key ", "padded value"},  // the name asked for is trimmed too
        {"Options", "Key With Spaces", "spaced"},
        {"Options", "Quoted", "  kept blanks  "},  // one pair of quotes dropped, inside kept
        {"Options", "Single", "single"},
        {"Options", "Mismatch", "\"open'"},  // different quote characters stay
        {"Options", "LoneQuote", "\""},
        {"Options", "EmptyQuotes", ""},
        {"Options", "Inner", "a \"b\" c"},
        {"Options", "TwoPairs", "\"x\""},  // only one pair goes
        {"Options", "Empty", ""},
        {"Options", "Equals", "a=b=c"},  // the first '=' splits
        {"Options", "Dup", "first"},  // the first duplicate wins
        {"Options", "Tabbed", "tab"},
        {"Spaced Section", "k", "v"},
        {"Last", "NoNewline", "end"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ini.ReadString(c.section, c.key, "<def>"), c.expected) << c.section << "/" << c.key;

    // Not there: the default.
    const Case missing[] = {
        {"Options", "OnlyInSecond", ""},  // a later duplicate section is never consulted
        {"Options", "Orphan", ""},       {"", "Orphan", ""},  // lines before any section belong to none
        {"Options", "; a comment", ""},  {"Options", "no equals sign on this line", ""},
        {"Nowhere", "Plain", ""},        {"Options", "Missing", ""},
    };
    for (const Case& c : missing)
        EXPECT_EQ(ini.ReadString(c.section, c.key, "<def>"), "<def>") << c.section << "/" << c.key;
}

TEST_F(IniFileTest, SectionAndKeyListsKeepFileOrderAndFirstSpelling) {
    const TIniFile ini(Make(kReadFixture));
    TStringList list;
    ini.ReadSection("options", list);
    EXPECT_EQ(
        Lines(list),
        (std::vector<std::string>{"Plain", "Padded Key", "Key With Spaces", "Quoted", "Single", "Mismatch", "LoneQuote",
                                  "EmptyQuotes", "Inner", "TwoPairs", "Empty", "Equals", "Dup", "Tabbed"}));

    ini.ReadSections(list);
    EXPECT_EQ(Lines(list), (std::vector<std::string>{"Options", "Spaced Section", "Empty Section", "Last"}));

    ini.ReadSectionValues("Spaced Section", list);
    EXPECT_EQ(Lines(list), (std::vector<std::string>{"k=v"}));
    ini.ReadSectionValues("Options", list);
    EXPECT_EQ(list.Get(1), "Padded Key=padded value");
    EXPECT_EQ(list.Values("Dup"), "first");
    EXPECT_EQ(list.Values("Quoted"), "  kept blanks  ");

    ini.ReadSection("Nowhere", list);
    EXPECT_EQ(list.Count(), 0);

    EXPECT_TRUE(ini.SectionExists("OPTIONS"));
    EXPECT_FALSE(ini.SectionExists("Empty Section"));  // no keys: as if absent
    EXPECT_FALSE(ini.SectionExists("Nowhere"));
    EXPECT_TRUE(ini.ValueExists("options", "EMPTY"));  // present with an empty value
    EXPECT_FALSE(ini.ValueExists("Options", "OnlyInSecond"));
    EXPECT_FALSE(ini.ValueExists("Nowhere", "Plain"));
}

TEST_F(IniFileTest, ListsFillTheTargetInOneUpdate) {
    const TIniFile ini(Make(kReadFixture));
    TStringList list;
    list.Add("stale");
    int changes = 0;
    list.OnChange = [&](TStrings&) { ++changes; };
    ini.ReadSection("Options", list);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(list.Get(0), "Plain");
}

TEST_F(IniFileTest, KeyListHasNoSizeLimit) {
    // Far beyond the 65000 characters a fixed buffer would take.
    std::string text = "[Big]\n";
    for (int i = 0; i < 4000; ++i)
        text += "Key_" + std::string(40, 'x') + "_" + std::to_string(i) + "=" + std::to_string(i) + "\n";
    const TIniFile ini(Make(text));
    TStringList keys;
    ini.ReadSection("Big", keys);
    ASSERT_EQ(keys.Count(), 4000);
    EXPECT_EQ(keys.Get(3999), "Key_" + std::string(40, 'x') + "_3999");
    EXPECT_EQ(ini.ReadInteger("big", keys.Get(2500), -1), 2500);
}

TEST_F(IniFileTest, PolishNamesIgnoreLetterCase) {
    TIniFile ini(Make("[Sekcja Łódź]\nZażółć=gęślą\n"));
    EXPECT_EQ(ini.ReadString("SEKCJA ŁÓDŹ", "ZAŻÓŁĆ", ""), "gęślą");
    ini.WriteString("sekcja łódź", "zażółć", "jaźń");
    EXPECT_EQ(ReadAll(Path()), "[Sekcja Łódź]\nZażółć=jaźń\n");
}

TEST_F(IniFileTest, NumbersAndBooleans) {
    const TIniFile ini(
        Make("[N]\n"
             "dec=42\nneg=-17\nplus=+5\nspaced=  7  \nquoted=\"12\"\n"
             "hex=$1F\nhexlow=$ff\nc=0x10\nC=0X7fffffff\nneghex=-$10\n"
             "big=3000000000\nmax=9223372036854775807\nmin=-9223372036854775808\n"
             "over=9223372036854775808\nhexall=$FFFFFFFFFFFFFFFF\nhexover=$10000000000000000\n"
             "text=abc\nempty=\nhalf=12abc\ndollar=$\nzx=0x\nfloat=1.5\ninner=1 2\n"
             "f1=1.25\nf2=2,5\nf3=-3e2\nf4=  7  \nf5=x1\n"
             "b0=0\nb1=1\nb2=2\nbm=-1\nbt=true\n"));
    struct IntCase {
        const char* key;
        int64_t expected;
    };
    const IntCase ints[] = {
        {"dec", 42},        {"neg", -17},        {"plus", 5},     {"spaced", 7},  {"quoted", 12},
        {"hex", 31},        {"hexlow", 255},     {"c", 16},       {"C", 16},  // "c" and "C" are one key: the first wins
        {"neghex", -16},    {"big", 3000000000},  // beyond 32 bits survives
        {"max", INT64_MAX}, {"min", INT64_MIN},  {"over", -1},  // out of range: default
        {"hexall", -1},  // the 64-bit pattern
        {"hexover", -1},  // too many digits: default (same -1, checked below)
        {"text", -1},       {"empty", -1},       {"half", -1},    {"dollar", -1}, {"zx", -1},
        {"float", -1},      {"inner", -1},       {"missing", -1},
    };
    for (const IntCase& c : ints) EXPECT_EQ(ini.ReadInteger("N", c.key, -1), c.expected) << c.key;
    EXPECT_EQ(ini.ReadInteger("N", "hexover", 99), 99);
    EXPECT_EQ(ini.ReadInteger("N", "over", 99), 99);
    EXPECT_EQ(ini.ReadInteger("N", "hexall", 99), -1);

    EXPECT_DOUBLE_EQ(ini.ReadFloat("N", "f1", 0), 1.25);
    EXPECT_DOUBLE_EQ(ini.ReadFloat("N", "f2", 0), 2.5);  // ',' as well as '.'
    EXPECT_DOUBLE_EQ(ini.ReadFloat("N", "f3", 0), -300);
    EXPECT_DOUBLE_EQ(ini.ReadFloat("N", "f4", 0), 7);
    EXPECT_DOUBLE_EQ(ini.ReadFloat("N", "f5", 9.5), 9.5);
    EXPECT_DOUBLE_EQ(ini.ReadFloat("N", "empty", 9.5), 9.5);
    EXPECT_DOUBLE_EQ(ini.ReadFloat("N", "missing", 9.5), 9.5);

    // Any integer but 0 is true; a non-integer gives the default.
    EXPECT_FALSE(ini.ReadBool("N", "b0", true));
    EXPECT_TRUE(ini.ReadBool("N", "b1", false));
    EXPECT_TRUE(ini.ReadBool("N", "b2", false));
    EXPECT_TRUE(ini.ReadBool("N", "bm", false));
    EXPECT_TRUE(ini.ReadBool("N", "bt", true));
    EXPECT_FALSE(ini.ReadBool("N", "bt", false));
    EXPECT_TRUE(ini.ReadBool("N", "missing", true));
}

TEST_F(IniFileTest, WrittenNumbersReadBack) {
    TIniFile ini(Path());
    ini.WriteInteger("N", "i", -1234567890123);
    ini.WriteBool("N", "t", true);
    ini.WriteBool("N", "f", false);
    ini.WriteFloat("N", "x", 0.1);
    ini.WriteFloat("N", "y", -2.5e-7);
    // Integers in decimal, Booleans as 1/0; floats in the number formatting's
    // text with '.', whatever the locale.
    EXPECT_EQ(ReadAll(Path()).substr(0, 29), "[N]\ni=-1234567890123\nt=1\nf=0\n");
    EXPECT_EQ(ReadAll(Path()).find(','), std::string::npos);
    const TIniFile again(Path());
    EXPECT_EQ(again.ReadInteger("N", "i", 0), -1234567890123);
    EXPECT_TRUE(again.ReadBool("N", "t", false));
    EXPECT_FALSE(again.ReadBool("N", "f", true));
    EXPECT_DOUBLE_EQ(again.ReadFloat("N", "x", 0), 0.1);
    EXPECT_DOUBLE_EQ(again.ReadFloat("N", "y", 0), -2.5e-7);
}

// ---- encodings ---------------------------------------------------------------------

TEST_F(IniFileTest, AnsiFileIsReadInTheCodePage) {
    // "Zażółć gęślą jaźń" and a key "Łódź" in Windows-1250.
    const std::string ansi =
        "[Sekcja]\r\nNazwa=Za\xBF\xF3\xB3\xE6 g\xEA\x9Cl\xB9 ja\x9F\xF1\r\n\xA3\xF3"
        "d\x9F=miasto\r\n";
    TIniFile ini(Make(ansi));
    EXPECT_EQ(ini.ReadString("Sekcja", "Nazwa", ""), "Zażółć gęślą jaźń");
    EXPECT_EQ(ini.ReadString("Sekcja", "łÓdŹ", ""), "miasto");

    // Written back as UTF-8, the other lines carrying the same text.
    ini.WriteString("Sekcja", "Nowy", "ąę");
    EXPECT_EQ(ReadAll(Path()), "[Sekcja]\r\nNazwa=Zażółć gęślą jaźń\r\nŁódź=miasto\r\nNowy=ąę\r\n");

    // Names and values handed in as ANSI text are taken the same way.
    ini.WriteString("Sekcja",
                    "\xA3\xF3"
                    "d\x9F",
                    "\xBF"
                    "aba");
    EXPECT_EQ(ini.ReadString("Sekcja",
                             "\xA3\xF3"
                             "d\x9F",
                             ""),
              "żaba");
    EXPECT_EQ(ini.ReadString("Sekcja", "Łódź", ""), "żaba");
    EXPECT_TRUE(ini.ValueExists("Sekcja",
                                "\xB3\xF3"
                                "d\x9F"));
}

TEST_F(IniFileTest, Utf8WithAndWithoutMarkAndUtf16) {
    const std::string bom = "\xEF\xBB\xBF";
    const TIniFile plain(Make("[S]\nk=żółw\n", "plain.ini"));
    EXPECT_EQ(plain.ReadString("S", "k", ""), "żółw");

    TIniFile marked(Make(bom + "[S]\nk=żółw\n", "bom.ini"));
    EXPECT_EQ(marked.ReadString("S", "k", ""), "żółw");  // the mark is not part of the section name
    marked.WriteString("S", "k", "kot");
    EXPECT_EQ(ReadAll(Path("bom.ini")), bom + "[S]\nk=kot\n");  // the mark stays

    // A marked file with a stray ANSI line: that line alone is taken as ANSI.
    const TIniFile mixed(Make(bom +
                                  "[S]\nk=żółw\nbad=\xBF"
                                  "aba\n",
                              "mixed.ini"));
    EXPECT_EQ(mixed.ReadString("S", "k", ""), "żółw");
    EXPECT_EQ(mixed.ReadString("S", "bad", ""), "żaba");

    // UTF-16LE with its mark, as older tools wrote: read, then written as UTF-8.
    const std::string u16 = std::string("\xFF\xFE", 2) + std::string("[\0S\0]\0\n\0k\0=\0\x7C\x01w\0\n\0", 18);
    TIniFile wide(Make(u16, "wide.ini"));
    EXPECT_EQ(wide.ReadString("S", "k", ""), "żw");
    wide.WriteString("S", "n", "1");
    EXPECT_EQ(ReadAll(Path("wide.ini")), "[S]\nk=żw\nn=1\n");
}

// ---- writing -------------------------------------------------------------------

TEST_F(IniFileTest, InPlaceUpdateLeavesEveryOtherByteAlone) {
    const std::string before =
        "\xEF\xBB\xBF; settings\r\n"
        "[Options]\r\n"
        "Type_Connection = 1\r\n"
        "  Device_Name\t=\t  QMX50 old  \r\n"
        "weird line without equals\r\n"
        "\r\n"
        "[Files]\n"  // mixed line ends stay as they are
        "File_Positioning_0=a.pos\n"
        "[Directory]\r\n"
        "Directory_Flatness=C:\\x";  // no line end at the end of the file
    TIniFile ini(Make(before));

    ini.WriteString("OPTIONS", "device_name", "QMX51");
    // The key's spelling and the blanks before the value stay; the value is replaced.
    std::string expected = before;
    const std::string oldLine = "  Device_Name\t=\t  QMX50 old  ";
    expected.replace(expected.find(oldLine), oldLine.size(), "  Device_Name\t=\t  QMX51");
    EXPECT_EQ(ReadAll(Path()), expected);

    ini.WriteString("Directory", "Directory_Flatness", "D:\\y");
    expected.replace(expected.find("C:\\x"), 4, "D:\\y");
    EXPECT_EQ(ReadAll(Path()), expected);

    // Writing the value the key already has changes nothing, not even the
    // file's identity.
    struct stat st1 {
    }, st2{};
    ::stat(Path().c_str(), &st1);
    ini.WriteString("Options", "Type_Connection", "1");
    ini.WriteString("Options", "Device_Name", "QMX51");
    ::stat(Path().c_str(), &st2);
    EXPECT_EQ(st1.st_ino, st2.st_ino);
    EXPECT_EQ(ReadAll(Path()), expected);
    EXPECT_TRUE(Leftovers({"test.ini"}).empty());
}

TEST_F(IniFileTest, NewKeysAndSectionsAreAppendedWhereTheyBelong) {
    TIniFile ini(Make("[A]\r\na1=1\r\n; end of A\r\n\r\n\r\n[B]\r\nb1=1\r\n[A]\r\nlater=1"));
    ini.WriteString("a", "a2", "2");  // after A's last non-blank line, in the first A
    ini.WriteString("C", "c1", "3");  // a new section at the end, after a blank line
    ini.WriteString("B", "b2", "4");
    EXPECT_EQ(
        ReadAll(Path()),
        "[A]\r\na1=1\r\n; end of A\r\na2=2\r\n\r\n\r\n[B]\r\nb1=1\r\nb2=4\r\n[A]\r\nlater=1\r\n\r\n[C]\r\nc1=3\r\n");
}

TEST_F(IniFileTest, ValuesComeBackAsWritten) {
    // Values that reading would change are stored inside quotes; line breaks
    // would split the line, so they become blanks.
    struct Case {
        std::string value;
        std::string stored;  // the text after '=' in the file
        std::string readBack;
    };
    const Case cases[] = {
        {"plain", "plain", "plain"},
        {"inner  blanks", "inner  blanks", "inner  blanks"},
        {" lead", "\" lead\"", " lead"},
        {"trail\t", "\"trail\t\"", "trail\t"},
        {"\"quoted\"", "\"\"quoted\"\"", "\"quoted\""},
        {"'single'", "\"'single'\"", "'single'"},
        {"\"", "\"", "\""},
        {"\"half", "\"half", "\"half"},
        {"a=b", "a=b", "a=b"},
        {"; not a comment", "; not a comment", "; not a comment"},
        {"[x]", "[x]", "[x]"},
        {"", "", ""},
        {"two\nlines", "two lines", "two lines"},
        {"cr\r\nlf", "cr  lf", "cr  lf"},
        {"end\n", "\"end \"", "end "},
        {"Zażółć", "Zażółć", "Zażółć"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        fs::remove(Path());
        TIniFile ini(Path());
        ini.WriteString("S", "k", c.value);
        EXPECT_EQ(ReadAll(Path()), "[S]\nk=" + c.stored + "\n");
        EXPECT_EQ(ini.ReadString("S", "k", "<def>"), c.readBack);
        EXPECT_EQ(TIniFile(Path()).ReadString("S", "k", "<def>"), c.readBack);
    }
}

TEST_F(IniFileTest, NamesThatCannotBeStoredAreRefused) {
    TIniFile ini(Make("[S]\nk=1\n"));
    const std::pair<const char*, const char*> bad[] = {
        {"", "k"},    {"  ", "k"}, {"a\nb", "k"}, {"S", ""},     {"S", " "},
        {"S", "a=b"}, {"S", ";c"}, {"S", "[x"},   {"S", "a\rb"},
    };
    for (const auto& [section, key] : bad) {
        EXPECT_THROW(ini.WriteString(section, key, "v"), EWriteError) << section << "/" << key;
    }
    EXPECT_EQ(ReadAll(Path()), "[S]\nk=1\n");
    // Outer blanks of names are not part of them.
    ini.WriteString("  S ", " k  ", "2");
    EXPECT_EQ(ReadAll(Path()), "[S]\nk=2\n");
}

TEST_F(IniFileTest, RoundTripKeepsKeyOrderAndCase) {
    const std::vector<std::pair<std::string, std::string>> keys = {
        {"Type_Connection", "0"},    {"zeta", "1"},  {"Alpha", "2"}, {"Wollaston_coeff", "3100"},
        {"Extended precision", "0"}, {"MiXeD", "x"},
    };
    {
        TIniFile ini(Path());
        for (const auto& [k, v] : keys) ini.WriteString("Options", k, v);
        // A second spelling updates the first key, whose spelling stays.
        ini.WriteString("Options", "wollaston_COEFF", "3200");
    }
    const TIniFile ini(Path());
    TStringList names;
    ini.ReadSection("Options", names);
    ASSERT_EQ(names.Count(), static_cast<int>(keys.size()));
    for (size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(names.Get(static_cast<int>(i)), keys[i].first);
    EXPECT_EQ(ini.ReadString("Options", "Wollaston_Coeff", ""), "3200");
}

TEST_F(IniFileTest, EraseSectionAndDeleteKeyRemoveEveryDuplicate) {
    TIniFile ini(Make("[A]\nx=1\nX=2\ny=3\n[B]\nb=1\n[a]\nx=4\nz=5\n"));
    ini.DeleteKey("A", "X");
    // Both x lines of the first A go, so no older value can reappear; the
    // later duplicate section is not consulted anyway.
    EXPECT_EQ(ReadAll(Path()), "[A]\ny=3\n[B]\nb=1\n[a]\nx=4\nz=5\n");
    EXPECT_FALSE(ini.ValueExists("A", "x"));

    ini.EraseSection("a");
    EXPECT_EQ(ReadAll(Path()), "[B]\nb=1\n");
    EXPECT_FALSE(ini.SectionExists("A"));
    EXPECT_EQ(ini.ReadString("A", "z", "<def>"), "<def>");

    // Nothing to remove: the file is not touched.
    ini.DeleteKey("B", "nope");
    ini.EraseSection("nope");
    EXPECT_EQ(ReadAll(Path()), "[B]\nb=1\n");
}

// ---- the file on the disk ------------------------------------------------------------

TEST_F(IniFileTest, WithoutAutoFlushOnlyUpdateFileWrites) {
    Make("[S]\nk=1\n");
    TIniFile ini(Path());
    ini.AutoFlush = false;
    ini.WriteString("S", "k", "2");
    ini.WriteString("S", "n", "3");
    EXPECT_EQ(ReadAll(Path()), "[S]\nk=1\n");
    EXPECT_EQ(ini.ReadString("S", "k", ""), "2");  // pending changes are read, not the disk
    ini.UpdateFile();
    EXPECT_EQ(ReadAll(Path()), "[S]\nk=2\nn=3\n");
    EXPECT_TRUE(Leftovers({"test.ini"}).empty());
}

TEST_F(IniFileTest, ChangesMadeByOthersAreSeen) {
    TIniFile a(Make("[S]\nk=1\n"));
    const TIniFile b(Path());
    a.WriteString("S", "k", "2");
    EXPECT_EQ(b.ReadString("S", "k", ""), "2");
    WriteAll(Path(), "[S]\nk=33\nother=1\n");
    EXPECT_EQ(a.ReadString("S", "k", ""), "33");
    a.WriteString("S", "k", "4");  // based on the new content
    EXPECT_EQ(ReadAll(Path()), "[S]\nk=4\nother=1\n");
}

// A reader taking many keys at once reads the file as it loaded it; a write
// still looks at the disk first and builds on what another writer left.
TEST_F(IniFileTest, AReaderTakingTheFileAsLoadedSeesOthersChangesOnlyOnAWrite) {
    TIniFile a(Make("[S]\nk=1\n"));
    a.ReadAsLoaded = true;
    WriteAll(Path(), "[S]\nk=33\nother=1\n");
    EXPECT_EQ(a.ReadString("S", "k", ""), "1");
    EXPECT_FALSE(a.ValueExists("S", "other"));
    a.WriteString("S", "n", "5");
    EXPECT_EQ(ReadAll(Path()), "[S]\nk=33\nother=1\nn=5\n");
    EXPECT_EQ(a.ReadString("S", "k", ""), "33");
}

TEST_F(IniFileTest, MissingFileReadsAsEmptyAndIsCreatedByTheFirstWrite) {
    TIniFile ini(Path("new.ini"));
    EXPECT_EQ(ini.ReadString("S", "k", "def"), "def");
    EXPECT_FALSE(fs::exists(Path("new.ini")));
    ini.WriteString("S", "k", "v");
    EXPECT_EQ(ReadAll(Path("new.ini")), "[S]\nk=v\n");
}

TEST_F(IniFileTest, FailedWritesAreReported) {
    // The folder does not exist: the write cannot succeed and says so.
    TIniFile lost(Path("no_such_folder/x.ini"));
    EXPECT_THROW(lost.WriteString("S", "k", "v"), EStreamError);
    lost.AutoFlush = false;
    lost.WriteString("S", "k", "w");
    EXPECT_THROW(lost.UpdateFile(), EStreamError);

    // A file that could not be read is never replaced by what little we know.
    fs::create_directory(Path("dir.ini"));
    TIniFile unreadable(Path("dir.ini"));
    EXPECT_EQ(unreadable.ReadString("S", "k", "def"), "def");
    EXPECT_THROW(unreadable.WriteString("S", "k", "v"), EWriteError);
    EXPECT_TRUE(fs::is_directory(Path("dir.ini")));
    EXPECT_TRUE(Leftovers({"dir.ini"}).empty());
}

TEST_F(IniFileTest, ContentCanComeFromMemory) {
    TIniFile ini(Path("never_written.ini"));
    ini.AutoFlush = false;
    ini.SetContent("[S]\r\nk = v\r\n");
    EXPECT_EQ(ini.ReadString("s", "K", ""), "v");
    ini.WriteString("S", "n", "1");
    EXPECT_EQ(ini.Content(), "[S]\r\nk = v\r\nn=1\r\n");
    EXPECT_FALSE(fs::exists(Path("never_written.ini")));
}

// ---- independent reader ---------------------------------------------------------------

struct OracleEntry {
    std::string section, key, value;
};

std::string FromHex(std::string_view hex) {
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
    return out;
}

// Runs Python's configparser on the file.
std::vector<OracleEntry> ParseWithConfigParser(const std::string& file) {
    const std::string cmd = std::string(QMX_PYTHON) + " '" + QMX_TEST_DIR + "/configparser_oracle.py' '" + file + "'";
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) throw std::runtime_error("cannot run " + cmd);
    std::string out;
    char buf[4096];
    size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    if (::pclose(p) != 0) throw std::runtime_error("configparser failed on " + file);
    std::vector<OracleEntry> entries;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        const size_t a = line.find(' ');
        const size_t b = line.find(' ', a + 1);
        entries.push_back(
            {FromHex(line.substr(0, a)), FromHex(line.substr(a + 1, b - a - 1)), FromHex(line.substr(b + 1))});
    }
    return entries;
}

// configparser keeps enclosing quotes; the profile rules drop one pair.
std::string DropOneQuotePair(const std::string& v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

TEST_F(IniFileTest, ConfigParserReadsWhatWeWrite) {
    // Start from a hand-edited file with duplicates, then write over it.
    Make(
        "; hand-edited\n"
        "[Options]\n"
        "Dup=first\n"
        "Kept Key = kept value\n"
        "DUP=second\n"
        "\n"
        "[Options]\n"
        "LaterSection=x\n");
    struct Write {
        std::string section, key, value;
    };
    const std::vector<Write> writes = {
        {"Options", "Plain", "value"},
        {"Options", "Key With Spaces", "z odstępami w środku"},
        {"Options", "Blanks", "  leading and trailing  "},
        {"Options", "Quoted", "\"already quoted\""},
        {"Options", "Single", "'single'"},
        {"Options", "Equals", "a=b=c"},
        {"Options", "Semicolon", "; not a comment"},
        {"Options", "Hash", "#not a comment"},
        {"Options", "Polish", "Zażółć gęślą jaźń ZAŻÓŁĆ GĘŚLĄ JAŹŃ"},
        {"Options", "Empty", ""},
        {"Options", "Path", "C:\\Pomiary\\plik.pos"},
        {"Options", "Percent", "100% %(x)s"},
        {"Options", "Bracket", "[not a section]"},
        {"Options", "Lines", "line1\nline2"},
        {"Options", "LoneQuote", "\""},
        {"Options", "Dup", "updated"},  // the first Dup is updated in place
        {"Options", "kept key", "new kept"},  // other spelling, same key
        {"Sekcja Łódź", "Żółty Klucz", "żółty"},
        {"Sekcja Łódź", "MixedCase", "MiXeD"},
        {"Files", "File_Positioning_0", "/home/u/a b.pos"},
    };
    TIniFile ini(Path());
    ini.AutoFlush = false;  // one disk write at the end keeps the test fast
    for (const Write& w : writes) ini.WriteString(w.section, w.key, w.value);
    // One more update in place after everything else is there.
    ini.WriteString("Options", "Plain", "changed value");
    ini.UpdateFile();

    const std::vector<OracleEntry> parsed = ParseWithConfigParser(Path());
    // configparser lower-cases keys (FoldCase gives the same for our letters),
    // merges duplicate sections and lets the last duplicate key win.
    std::map<std::pair<std::string, std::string>, std::string> theirs;
    for (const OracleEntry& e : parsed) theirs[{e.section, e.key}] = e.value;

    std::map<std::pair<std::string, std::string>, std::string> expected;
    for (const Write& w : writes) {
        std::string v = w.value;
        for (char& c : v)
            if (c == '\n') c = ' ';
        expected[{w.section, FoldCase(w.key)}] = v;
    }
    expected[{"Options", "plain"}] = "changed value";

    for (const auto& [where, value] : expected) {
        SCOPED_TRACE(where.first + "/" + where.second);
        // Ours, through the profile rules.
        EXPECT_EQ(ini.ReadString(where.first, where.second, "<missing>"), value);
        // Theirs, with the one difference in value rules allowed for.
        if (where.second == "dup") continue;  // checked below
        auto it = theirs.find(where);
        ASSERT_NE(it, theirs.end());
        EXPECT_EQ(DropOneQuotePair(it->second), value);
    }

    // Duplicate key: we update and read the first, configparser takes the last.
    EXPECT_EQ(ini.ReadString("Options", "Dup", ""), "updated");
    EXPECT_EQ((theirs[{"Options", "dup"}]), "second");
    // Duplicate section: configparser merges it; for us it is never consulted.
    EXPECT_EQ((theirs[{"Options", "latersection"}]), "x");
    EXPECT_FALSE(ini.ValueExists("Options", "LaterSection"));

    // Nothing else appeared (a value never leaks into a line of its own), and
    // the key sets agree section by section.
    for (const std::string section : {"Options", "Sekcja Łódź", "Files"}) {
        TStringList keys;
        ini.ReadSection(section, keys);
        std::set<std::string> ours;
        for (int i = 0; i < keys.Count(); ++i) ours.insert(FoldCase(keys.Get(i)));
        if (section == "Options") ours.insert("latersection");
        std::set<std::string> parserKeys;
        for (const OracleEntry& e : parsed)
            if (e.section == section) parserKeys.insert(e.key);
        EXPECT_EQ(ours, parserKeys) << section;
    }
    std::set<std::string> sections;
    for (const OracleEntry& e : parsed) sections.insert(e.section);
    EXPECT_EQ(sections, (std::set<std::string>{"Options", "Sekcja Łódź", "Files"}));
}

}  // namespace
}  // namespace qmx
