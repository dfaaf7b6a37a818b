// Language dictionary, language-file discovery and the system language.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/inifile_ex.h"
#include "core/language.h"
#include "platform/rtl/files.h"
#include "platform/rtl/streams.h"
#include "platform/components/strings.h"
#include "test_util/run_command.h"

namespace qmx {
namespace {

// Ends in a slash, so a test only appends the folder's name. The folders are passed on without a
// trailing separator, and the paths expected back show that the search puts one in.
const std::string kFixtures = std::string(QMX_TEST_DIR) + "/lang_fixtures/";

// Copies the table into pairs, so that one comparison covers keys, texts and their order.
// LanguageTexts is called once and its result kept, so the count and the items come from the same
// table.
std::vector<std::pair<std::string, std::string>> Entries(const TLanguage& lang) {
    std::vector<std::pair<std::string, std::string>> out;
    const auto texts = lang.LanguageTexts();
    for (int i = 0; i < texts->Count(); ++i) out.emplace_back(texts->Item(i).Nazwa, texts->Item(i).Wartosc);
    return out;
}

TEST(LanguageFiles, FindsMatchingFilesInNameOrderAndSkipsFilesWithoutId) {
    TLista_Jezyk list;
    TStringList paths;
    FindLanguageFiles(kFixtures + "basic", list, paths);

    // Name order ignoring case: "qmx50_3d_lower" between "English" and
    // "Polski". No id, an empty id and a name outside the mask are left out;
    // the mask ignores case.
    ASSERT_EQ(list.Count(), 3);
    // The two lists run in parallel: entry i of the list belongs to path i. Equal counts are
    // needed before either is indexed.
    ASSERT_EQ(paths.Count(), 3);
    EXPECT_EQ(list.GetItem(0)->Wartosc, "en");
    EXPECT_EQ(list.GetItem(0)->Nazwa, "English");
    EXPECT_EQ(paths.Get(0), kFixtures + "basic/Qmx50_3D_English.lng");
    EXPECT_EQ(list.GetItem(1)->Wartosc, "lc");
    EXPECT_EQ(list.GetItem(1)->Nazwa, "Lower case name");
    EXPECT_EQ(paths.Get(1), kFixtures + "basic/qmx50_3d_lower.LNG");
    EXPECT_EQ(list.GetItem(2)->Wartosc, "pl");
    EXPECT_EQ(list.GetItem(2)->Nazwa, "Polski");
    EXPECT_EQ(paths.Get(2), kFixtures + "basic/Qmx50_3D_Polski.lng");
}

TEST(LanguageFiles, AppendsToWhatTheListsAlreadyHold) {
    TLista_Jezyk list;
    TStringList paths;
    // Both lists get one entry beforehand, so they stay aligned. The two files of "dup" then land
    // at positions 1 and 2, making three in all.
    list.Add()->Nazwa = "kept";
    paths.Add("kept");
    FindLanguageFiles(kFixtures + "dup", list, paths);
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.GetItem(0)->Nazwa, "kept");
    EXPECT_EQ(list.GetItem(1)->Nazwa, "English A");
    EXPECT_EQ(paths.Get(2), kFixtures + "dup/Qmx50_3D_B.lng");
}

TEST(LanguageFiles, MissingFolderFindsNothing) {
    TLista_Jezyk list;
    TStringList paths;
    // A folder that does not exist counts as one without language files: no exception, and both
    // lists stay as they were.
    EXPECT_NO_THROW(FindLanguageFiles(kFixtures + "no_such_folder", list, paths));
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(paths.Count(), 0);
}

// The order of the two loads matters. English goes in first as the base, and the chosen language
// then overwrites the keys it has. Loaded the other way round, English would cover the
// translations.
TEST(LanguageStrings, ChosenLanguageOverEnglishKeepsEnglishForMissingKeys) {
    TLanguage lang(kFixtures + "basic");
    ASSERT_TRUE(lang.LoadLanguageStrings("en"));
    ASSERT_TRUE(lang.LoadLanguageStrings("pl"));

    EXPECT_EQ(lang.GetLanguageText("Alpha"), "Polska alfa");
    EXPECT_EQ(lang.GetLanguageText("Beta"), "English beta");  // Polish lacks it
    EXPECT_EQ(lang.GetLanguageText("OnlyPolish"), "Tylko po polsku");
    // Starts with a text so that the check can tell a cleared variable from an untouched one: an
    // unknown key empties it.
    std::string text = "stale";
    lang.GetLanguageText("NoSuchKey", text);
    EXPECT_EQ(text, "");

    // Order of first load; keys only in the chosen language at the end.
    using P = std::pair<std::string, std::string>;
    const std::vector<P> expected = {{"Alpha", "Polska alfa"},
                                     {"Beta", "English beta"},
                                     {"OnlyEnglish", "English only"},
                                     {"Percent", "%d z %s"},
                                     {"OnlyPolish", "Tylko po polsku"}};
    // The order counts here as well: an overwritten key such as Alpha keeps its place, and only a
    // new key is appended.
    EXPECT_EQ(Entries(lang), expected);

    // Merging English and Polish again (the next window) changes nothing.
    ASSERT_TRUE(lang.LoadLanguageStrings("en"));
    ASSERT_TRUE(lang.LoadLanguageStrings("pl"));
    EXPECT_EQ(Entries(lang), expected);

    // Back to English: its keys are overwritten, the Polish-only key stays.
    ASSERT_TRUE(lang.LoadLanguageStrings("en"));
    EXPECT_EQ(lang.GetLanguageText("Alpha"), "English alpha");
    EXPECT_EQ(lang.GetLanguageText("OnlyPolish"), "Tylko po polsku");
}

// Keys differ here from section names, which ReadSectionKeys matches without regard to case. A key
// in the wrong case is treated like an unknown one and gives an empty text.
TEST(LanguageStrings, KeysAreCaseSensitive) {
    TLanguage lang(kFixtures + "basic");
    ASSERT_TRUE(lang.LoadLanguageStrings("en"));
    EXPECT_EQ(lang.GetLanguageText("Alpha"), "English alpha");
    EXPECT_EQ(lang.GetLanguageText("alpha"), "");
    EXPECT_EQ(lang.GetLanguageText("ALPHA"), "");
}

TEST(LanguageStrings, UnknownIdLoadsNothing) {
    TLanguage lang(kFixtures + "basic");
    ASSERT_TRUE(lang.LoadLanguageStrings("en"));
    // Taken before the failing loads, to show that a refused id leaves the table as it was, both
    // texts and order.
    const auto before = Entries(lang);
    EXPECT_FALSE(lang.LoadLanguageStrings("de"));
    // The folder also holds files with a missing or empty id, and asking for an empty id must not
    // pick one of them.
    EXPECT_FALSE(lang.LoadLanguageStrings(""));
    EXPECT_FALSE(lang.LoadLanguageStrings("xx"));  // only in a file outside the mask
    EXPECT_EQ(Entries(lang), before);
}

// The file mask ignores case but the id does not. The second load uses the same object, so a
// failed look-up must not spoil a later one.
TEST(LanguageStrings, IdIsComparedExactly) {
    TLanguage lang(kFixtures + "upper");  // the only file says "EN"
    EXPECT_FALSE(lang.LoadLanguageStrings("en"));
    EXPECT_EQ(lang.GetLanguageText("Alpha"), "");
    EXPECT_TRUE(lang.LoadLanguageStrings("EN"));
    EXPECT_EQ(lang.GetLanguageText("Alpha"), "Capital alpha");
}

// When two files carry the same id, their sorted names decide, so the choice does not hang on the
// order in which the file system lists them.
TEST(LanguageStrings, FirstFileByNameWinsForADuplicatedId) {
    TLanguage lang(kFixtures + "dup");
    ASSERT_TRUE(lang.LoadLanguageStrings("en"));
    EXPECT_EQ(lang.GetLanguageText("Which"), "A");

    // Letter case does not decide the order ("alpha" before "Zulu"); only
    // names that differ in nothing but case fall back to the exact spelling.
    TLanguage byCase(kFixtures + "dup_case");
    ASSERT_TRUE(byCase.LoadLanguageStrings("en"));
    EXPECT_EQ(byCase.GetLanguageText("Which"), "alpha");
    ASSERT_TRUE(byCase.LoadLanguageStrings("de"));
    EXPECT_EQ(byCase.GetLanguageText("Which"), "upper");
}

TEST(LanguageStrings, ReadersSeeOldOrNewTextWhileAnotherThreadMerges) {
    // Both languages are merged before a thread starts. From then on the table has its five keys,
    // and further merges only change texts, so the readers can expect a fixed count and a fixed
    // last key.
    TLanguage lang(kFixtures + "basic");
    ASSERT_TRUE(lang.LoadLanguageStrings("en"));
    ASSERT_TRUE(lang.LoadLanguageStrings("pl"));

    std::atomic<bool> done{false};
    // The threads only count mismatches; the verdict comes once, after all of them have been
    // joined.
    std::atomic<int> wrong{0};
    std::atomic<long> reads{0};
    std::vector<std::thread> readers;
    for (int r = 0; r < 4; ++r) {
        readers.emplace_back([&] {
            while (!done.load()) {
                const std::string alpha = lang.GetLanguageText("Alpha");
                // Alpha is the key whose text differs between the languages, so either text is
                // right at any moment. Beta and OnlyPolish each exist in just one of them and must
                // stay the same throughout.
                if (alpha != "English alpha" && alpha != "Polska alfa") ++wrong;
                if (lang.GetLanguageText("Beta") != "English beta") ++wrong;
                if (lang.GetLanguageText("OnlyPolish") != "Tylko po polsku") ++wrong;
                if (!lang.GetLanguageText("Missing").empty()) ++wrong;
                // Keeping the result lets the count and the item be read from one table while the
                // writer goes on merging. Item 4 is read only if the count is 5.
                const auto texts = lang.LanguageTexts();
                if (texts->Count() != 5 || texts->Item(4).Nazwa != "OnlyPolish") ++wrong;
                ++reads;
            }
        });
    }
    std::thread writer([&] {
        for (int i = 0; i < 200; ++i) lang.LoadLanguageStrings(i % 2 == 0 ? "en" : "pl");
        done = true;
    });
    // The writer is joined first because it sets the flag that ends the readers' loops.
    writer.join();
    for (auto& t : readers) t.join();
    EXPECT_EQ(wrong.load(), 0);
    // Without this the test could pass although no reader ever got through a round of checks.
    EXPECT_GT(reads.load(), 0);
}

// Two large language files whose every text names its language, so a reader
// can tell a table that mixes both (a merge seen half-way).
class LargeLanguageFiles : public ::testing::Test {
protected:
    static constexpr int kKeys = 1500;
    void SetUp() override {
        for (const char* lang : {"en", "pl"}) {
            // For "pl" this makes lines such as "Key7=pl 7": each text names both its language and
            // its key, so a text from the wrong table or the wrong key shows up.
            std::string text = std::string("[ID]\nId_Jezyk=") + lang + "\nNazwa_Jezyk=" + lang + "\n\n[Strings]\n";
            for (int i = 0; i < kKeys; ++i) text += Key(i) + "=" + lang + " " + std::to_string(i) + "\n";
            // This key lies outside [Strings]. LanguageOf accepts exactly kKeys entries, so it
            // must not end up in the dictionary.
            text += "[Form]\nForm.caption=" + std::string(lang) + "\n";
            WriteFileBytesAtomic(temp_.Path() + "Qmx50_3D_" + lang + ".lng", text);
        }
    }
    static std::string Key(int i) { return "Key" + std::to_string(i); }
    const std::string& Folder() const { return temp_.Path(); }

    // The language ("en"/"pl") every entry of the table is in, "mixed" or "bad".
    static std::string LanguageOf(const TLanguageDictionary& texts) {
        // Checked first, since the first item and the loop below rely on all the entries being
        // there.
        if (texts.Count() != kKeys) return "bad";
        // "en 0" gives "en". The two letters are not checked here, so callers compare the result
        // with the languages they expect.
        const std::string first = texts.Item(0).Wartosc.substr(0, 2);
        for (int i = 0; i < kKeys; ++i) {
            const auto& e = texts.Item(i);
            // The key is compared too, so the table must also keep the order of the file. With
            // "en" first, entry 7 has to be Key7 with the text "en 7".
            if (e.Nazwa != Key(i) || e.Wartosc != first + " " + std::to_string(i)) return "mixed";
        }
        return first;
    }

private:
    TTempFolder temp_;
};

TEST_F(LargeLanguageFiles, EveryReadSeesOneWholeMergeWhileAnotherThreadMerges) {
    TLanguage lang(Folder());
    ASSERT_TRUE(lang.LoadLanguageStrings("en"));

    std::atomic<bool> done{false};
    std::atomic<int> wrong{0};
    std::atomic<long> reads{0};
    std::vector<std::thread> readers;
    for (int r = 0; r < 3; ++r) {
        // r is copied because the loop variable changes and is gone while the thread runs. What is
        // captured by reference lives until the joins below.
        readers.emplace_back([&, r] {
            int i = r;
            while (!done.load()) {
                // Jumps about the table and stays within 0 to kKeys - 1. Reader 0 visits 13, 104,
                // 741, then 5200 % 1500 = 700. The other readers start from another index and so
                // take other paths.
                i = (i * 7 + 13) % kKeys;
                const std::string text = lang.GetLanguageText(Key(i));
                if (text != "en " + std::to_string(i) && text != "pl " + std::to_string(i)) ++wrong;
                // Checking the whole table walks 1,500 entries, so only one read in 64, counted
                // over all the readers, does it. fetch_add returns the old value, so the very
                // first read is among them.
                if (reads.fetch_add(1) % 64 == 0) {
                    // The returned holder lives until the end of this statement, which keeps the
                    // table alive while LanguageOf walks it, even if a merge replaces it
                    // meanwhile.
                    const std::string l = LanguageOf(*lang.LanguageTexts());
                    if (l != "en" && l != "pl") ++wrong;
                }
            }
        });
    }
    std::thread writer([&] {
        for (int i = 0; i < 30; ++i) {
            // The table starts in English, so the first merge goes to Polish and really changes
            // it. A load that fails counts as wrong, as the readers would otherwise be watching a
            // table that stands still.
            if (!lang.LoadLanguageStrings(i % 2 == 0 ? "pl" : "en")) ++wrong;
        }
        done = true;
    });
    writer.join();
    for (auto& t : readers) t.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_GT(reads.load(), 0);
    // The last round has i = 29, which is odd, so English is merged last.
    EXPECT_EQ(LanguageOf(*lang.LanguageTexts()), "en");
}

// Translating a window merges English and then the chosen language, but
// other threads never see the English step.
TEST_F(LargeLanguageFiles, TranslatingAWindowNeverShowsEnglishToOtherThreads) {
    TLanguage lang(Folder());
    // The language that TranslateForm merges over English.
    lang.LanguageId = "pl";
    TComponent form(nullptr);
    form.SetName("Form");
    // Fills the table before the reader starts; until then it holds no texts, and the reader would
    // count each key as wrong.
    lang.TranslateForm(form);
    ASSERT_EQ(lang.GetLanguageText("Key7"), "pl 7");

    std::atomic<bool> done{false};
    std::atomic<int> wrong{0};
    std::thread reader([&] {
        // Cycles through the keys in order. Unlike in the test above, just one language is right:
        // a single "en" text means that the English step got out.
        for (int i = 0; !done.load(); i = (i + 1) % kKeys) {
            if (lang.GetLanguageText(Key(i)) != "pl " + std::to_string(i)) ++wrong;
        }
    });
    for (int i = 0; i < 10; ++i) lang.TranslateForm(form);
    done = true;
    reader.join();
    EXPECT_EQ(wrong.load(), 0);
    // The reader looks at one key at a time; this last check covers the table as a whole.
    EXPECT_EQ(LanguageOf(*lang.LanguageTexts()), "pl");
}

// Every window's translation looks its language file up by id; the folder is
// searched once per language object, on the first look-up, so a file that
// turns up later is not seen and one that changes keeps the path it had.
TEST(LanguageStrings, TheFolderIsSearchedForIdsOnceOnFirstUse) {
    TTempFolder temp;
    // Writes a minimal language file with one text. The name has to fit the language-file mask, or
    // the search would pass it over whatever its id.
    const auto write = [&](const std::string& name, const std::string& id, const std::string& alpha) {
        WriteFileBytesAtomic(temp.Path() + name,
                             "[ID]\nId_Jezyk=" + id + "\nNazwa_Jezyk=" + id + "\n\n[Strings]\nAlpha=" + alpha + "\n");
    };
    write("Qmx50_3D_English.lng", "en", "English alpha");
    TLanguage lang(temp.Path());
    // Written after the object was constructed, so construction alone must not search the folder.
    write("Qmx50_3D_Polski.lng", "pl", "Polska alfa");  // before the first look-up: seen
    ASSERT_TRUE(lang.LoadLanguageStrings("en"));
    write("Qmx50_3D_Zzz.lng", "zz", "Late alpha");  // after it: not seen
    // The file is on disk by now, but the ids were collected by the load of "en" above.
    EXPECT_FALSE(lang.LoadLanguageStrings("zz"));
    EXPECT_TRUE(lang.LoadLanguageStrings("pl"));
    EXPECT_EQ(lang.GetLanguageText("Alpha"), "Polska alfa");
    // The texts themselves are read afresh from the file found first.
    write("Qmx50_3D_English.lng", "en", "English alpha 2");
    // Only the link from id to path is kept. The new text shows that each load opens the file
    // again.
    ASSERT_TRUE(lang.LoadLanguageStrings("en"));
    EXPECT_EQ(lang.GetLanguageText("Alpha"), "English alpha 2");
    // A new language object searches again.
    TLanguage later(temp.Path());
    EXPECT_TRUE(later.LoadLanguageStrings("zz"));
}

// Language files of the older program are in the Polish ANSI code page.
TEST(LanguageStrings, AnsiLanguageFileIsReadInTheAnsiCodePage) {
    TTempFolder temp;
    // "Zatwierdź" and "Błąd" in Windows-1250.
    WriteFileBytesAtomic(temp.Path() + "Qmx50_3D_Polski.lng",
                         "[ID]\r\nId_Jezyk=pl\r\nNazwa_Jezyk=Polski\r\n[Strings]\r\n"
                         "ErrInfo=B\xB3\xB9"
                         "d\r\nOk=Zatwierd\x9F\r\n");
    TLista_Jezyk list;
    TStringList paths;
    // The search has to cope with the code page as well, since it reads the id and the name from
    // the same file.
    FindLanguageFiles(temp.Path(), list, paths);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.GetItem(0)->Wartosc, "pl");

    TLanguage lang(temp.Path());
    ASSERT_TRUE(lang.LoadLanguageStrings("pl"));
    EXPECT_EQ(lang.GetLanguageText("ErrInfo"), "B\u0142\u0105d");
    EXPECT_EQ(lang.GetLanguageText("Ok"), "Zatwierd\u017A");
}

// ---- section keys ---------------------------------------------------------------

TEST(ReadSectionKeys, AllKeyNamesOfTheSectionInFileOrderWithoutSizeLimit) {
    TTempFolder temp;
    const std::string file = temp.Path() + "keys.ini";
    // Far more than 65000 characters of key names in one section.
    std::string text = "[Before]\nx=1\n[Strings]\n";
    std::vector<std::string> expected;
    for (int i = 0; i < 6000; ++i) {
        // 7919 and 6000 share no factor, so i * 7919 % 6000 takes each number from 0 to 5999 once:
        // 0, 1919, 3838, 5757 and so on. The names are distinct but unsorted, so a reader that
        // sorted them would fail. At 22 characters or more each, they come to over 132,000.
        expected.push_back("Key_with_a_long_name_" + std::to_string((i * 7919) % 6000));
        text += expected.back() + "=value\n";
    }
    text += "[After]\ny=2\n";
    WriteFileBytesAtomic(file, text);

    TIniFileEx ini(file);
    TStringList keys;
    // An old entry and a handler that counts changes: the call must replace the list's contents,
    // not add to them, and report it just once.
    keys.Add("stale");
    int changes = 0;
    keys.OnChange = [&](TStrings&) { ++changes; };
    ini.ReadSectionKeys("strings", keys);  // section names ignore case
    std::vector<std::string> got;
    for (int i = 0; i < keys.Count(); ++i) got.push_back(keys.Get(i));
    EXPECT_EQ(got, expected);
    EXPECT_EQ(changes, 1);  // filled inside one update bracket
    // The update bracket was closed again. Left open, it would go on holding back the list's
    // change notices.
    EXPECT_EQ(keys.UpdateCount(), 0);

    // A missing section empties the list too, so a caller does not mistake the keys of the
    // previous section for its own.
    ini.ReadSectionKeys("Missing", keys);
    EXPECT_EQ(keys.Count(), 0);
    WriteFileBytesAtomic(file, "[Empty]\n; only a comment\n\n[Other]\nz=1\n");
    // The list is empty after the call before, so it needs an entry again to show that a section
    // without keys clears it.
    keys.Add("stale");
    TIniFileEx empty(file);
    empty.ReadSectionKeys("Empty", keys);
    EXPECT_EQ(keys.Count(), 0);
}

// ---- system language ----------------------------------------------------------

TEST(DefaultLanguage, EmptyIdTakesTheSystemLanguage) {
    struct Case {
        uint16_t system;
        const char* expected;
    };
    const Case cases[] = {
        {0x0407, "de"},  // German (Germany)
        {0x0c07, "de"},  // German (Austria): only the low byte counts
        {0x0415, "pl"}, {0x0409, "en"}, {0x040c, "en"},  // French: anything else is English
        {0x0000, "en"},
    };
    TLanguage lang(kFixtures + "basic");
    for (const Case& c : cases) {
        // Stands in for the system's answer. It refers to c, which is enough because it is called
        // within the same round and replaced in the next.
        lang.SystemLanguage = [&] { return c.system; };
        std::string id;
        lang.DefaultLanguageId(id);
        EXPECT_EQ(id, c.expected) << std::hex << c.system;
    }
    lang.SystemLanguage = [] { return uint16_t{0x0407}; };
    // An id that is already set is kept, although the system is German here and no special check
    // is made for "fr". Only an empty id is filled in.
    std::string id = "fr";
    lang.DefaultLanguageId(id);
    EXPECT_EQ(id, "fr");
}

// The results hold just the primary language, the low byte that DefaultLanguageId goes by, with 0
// for a locale that maps to none. "PL_pl" shows that case is ignored, and "dsb_DE" that the whole
// language part must match, not its first letter.
TEST(DefaultLanguage, LocaleNamesMapToLanguageIds) {
    struct Case {
        const char* locale;
        uint16_t expected;
    };
    const Case cases[] = {
        {"de_DE.UTF-8", 0x07}, {"de", 0x07}, {"de_AT@euro", 0x07}, {"pl_PL.UTF-8", 0x15}, {"pl", 0x15}, {"PL_pl", 0x15},
        {"en_GB.UTF-8", 0x09}, {"C", 0},     {"POSIX", 0},         {"C.UTF-8", 0},        {"", 0},      {"fr_FR", 0},
        {"dsb_DE", 0},  // Lower Sorbian: starts with "d", not German
    };
    for (const Case& c : cases) EXPECT_EQ(LanguageIdFromLocale(c.locale), c.expected) << c.locale;
}

// The variables belong to the whole process, so the machine's own settings would decide the
// results, and changes would leak into later tests. They are saved and cleared before each test
// and put back after it.
class LocaleEnvironment : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* v : kVars) {
            const char* value = std::getenv(v);
            // Copied at once, since the pointer from getenv need not survive the unsetenv below.
            // An unset variable is stored as an empty optional, which keeps it apart from one set
            // to an empty text.
            saved_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
            unsetenv(v);
        }
    }
    void TearDown() override {
        // saved_ was filled in the order of kVars, so the same index fits both.
        for (size_t i = 0; i < std::size(kVars); ++i) {
            if (saved_[i]) setenv(kVars[i], saved_[i]->c_str(), 1);
            else unsetenv(kVars[i]);
        }
    }
    static constexpr const char* kVars[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    std::vector<std::optional<std::string>> saved_;
};

// Each step sets a variable that outranks those already set, LANG, then LC_MESSAGES, then LC_ALL,
// and each names another language. The answer therefore changes only if that ranking is kept.
TEST_F(LocaleEnvironment, MessageLocaleDecidesTheSystemLanguage) {
    EXPECT_EQ(SystemDefaultLanguageId(), 0);
    setenv("LANG", "pl_PL.UTF-8", 1);
    EXPECT_EQ(SystemDefaultLanguageId(), 0x15);
    setenv("LC_MESSAGES", "de_DE.UTF-8", 1);
    EXPECT_EQ(SystemDefaultLanguageId(), 0x07);
    setenv("LC_ALL", "en_US.UTF-8", 1);
    EXPECT_EQ(SystemDefaultLanguageId(), 0x09);
    setenv("LC_ALL", "", 1);  // set but empty: the next one decides
    EXPECT_EQ(SystemDefaultLanguageId(), 0x07);

    // The default source of a new language object is the environment.
    TLanguage lang(kFixtures + "basic");
    std::string id;
    // SystemLanguage is left alone here. LC_MESSAGES still says German, so 0x07 becomes "de".
    lang.DefaultLanguageId(id);
    EXPECT_EQ(id, "de");
}

}  // namespace
}  // namespace qmx

namespace qmx {
namespace {

// The pattern is read once from left to right, and only the exact pair "%s" takes an argument. In
// "100%%s" the first percent sign is copied and the second forms "%s" with the letter after it,
// which gives "100%!".
TEST(LanguagePattern, PlaceholdersTakeTheArgumentsInOrderAndNothingElseChanges) {
    struct Row {
        const char* Name;
        std::string Pattern;
        // The views do not own their text. They point at string literals, which outlive the loop.
        std::initializer_list<std::string_view> Args;
        std::string Expected;
    };
    const Row rows[] = {
        {"filter with two placeholders",
         "Positioning files (*.%s)|*.%s",
         {"dt2", "dt2"},
         "Positioning files (*.dt2)|*.dt2"},
        {"one argument missing: empty", "%s and %s", {"a"}, "a and "},
        {"no arguments", "[%s]", {}, "[]"},
        {"extra arguments dropped", "only %s", {"one", "two", "three"}, "only one"},
        {"no placeholder", "plain text", {"x"}, "plain text"},
        {"other conversions stay literal", "%d%% of %x, %5s", {"a"}, "%d%% of %x, %5s"},
        {"percent before a placeholder", "100%%s", {"!"}, "100%!"},
        {"lone percent at the end", "50%", {"a"}, "50%"},
        {"upper-case S is not a placeholder", "%S", {"a"}, "%S"},
        {"argument holding a placeholder is not filled again", "%s-%s", {"%s", "b"}, "%s-b"},
        {"empty pattern", "", {"a"}, ""},
        {"UTF-8 around placeholders", "Pliki \u0142\u00F3d\u017A (*.%s)", {"dt4"}, "Pliki \u0142\u00F3d\u017A (*.dt4)"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.Name);
        EXPECT_EQ(FillLanguagePattern(r.Pattern, r.Args), r.Expected);
    }
}

// Random patterns of placeholders, lone and doubled percent signs, "s",
// national letters and blanks against an independent model in Python.
TEST(LanguagePattern, RandomPatternsAgreeWithThePythonModel) {
    // Pieces can join up: "%" followed by "s" makes a placeholder that neither holds alone. No
    // piece or argument may contain a tab or a line feed, as these separate the fields and the
    // cases sent to the model.
    const char* const pieces[] = {"%", "s", "S", "%s", "%%", "a", "\u0142", " ", "%d", "("};
    // "%s" and "%" as arguments would show a result being scanned again, and the empty one a
    // placeholder that vanishes.
    const char* const arguments[] = {"x", "\u0119", "%s", "", "yz", "%"};
    std::mt19937 random(2212);
    std::vector<std::pair<std::string, std::vector<std::string>>> cases;
    std::string input;
    for (int i = 0; i < 3000; ++i) {
        std::string pattern;
        const int n = static_cast<int>(random() % 9);
        for (int k = 0; k < n; ++k) pattern += pieces[random() % std::size(pieces)];
        std::vector<std::string> args(random() % 4);
        for (auto& a : args) a = arguments[random() % std::size(arguments)];
        input += pattern;
        // The tab comes before each argument, so a single empty argument ("pattern" and a tab)
        // stays distinct from none at all.
        for (const auto& a : args) input += "\t" + a;
        input += "\n";
        cases.emplace_back(pattern, args);
    }
    const std::string oracle = std::string(QMX_PYTHON) + " " + QMX_TEST_DIR + "/pattern_oracle.py";
    const auto r = test::RunCommandWithInput(oracle, input);
    ASSERT_EQ(r.ExitCode, 0) << r.Out;
    std::istringstream expected(r.Out);
    for (const auto& [pattern, a] : cases) {
        std::string want;
        ASSERT_TRUE(std::getline(expected, want));
        std::string got;
        // The length of a braced list is fixed when compiling, so each argument count needs its
        // own call. The counts run from 0 to 3, which leaves exactly 3 for the default.
        switch (a.size()) {
            case 0: got = FillLanguagePattern(pattern, {}); break;
            case 1: got = FillLanguagePattern(pattern, {a[0]}); break;
            case 2: got = FillLanguagePattern(pattern, {a[0], a[1]}); break;
            default: got = FillLanguagePattern(pattern, {a[0], a[1], a[2]}); break;
        }
        ASSERT_EQ(got, want) << "pattern \"" << pattern << "\" with " << a.size() << " arguments";
    }
}

}  // namespace
}  // namespace qmx
