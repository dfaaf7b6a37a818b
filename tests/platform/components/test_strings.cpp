// String lists: objects per line, change notification, sorting, names and
// values, delimited text and files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/rtl/streams.h"
#include "platform/components/strings.h"
#include "platform/rtl/sysutils.h"

namespace qmx {
namespace {

namespace fs = std::filesystem;

// Reads through Count and Get alone, so it serves any TStrings and gives the lines in index order.
// One vector compare then checks both the number of lines and their order.
std::vector<std::string> LinesStrings(const TStrings& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.Count(); ++i) out.push_back(list.Get(i));
    return out;
}

// Lines go in through Add, so the list's settings at that moment apply. Tests that need a given
// starting order call this before SetSorted(true); on a sorted list each line would be placed by
// the order and the duplicate rule instead.
void Fill(TStrings& list, const std::vector<std::string>& lines) {
    list.Clear();
    for (const std::string& s : lines) list.Add(s);
}

// Counts its own destruction so ownership can be observed.
class Tracked : public TObject {
public:
    // The counter is borrowed, not owned: it must outlive the object, because the destructor
    // writes through the pointer.
    explicit Tracked(int* deaths) : deaths_(deaths) {}
    ~Tracked() override { ++*deaths_; }

private:
    int* deaths_;
};

// ---- change notification ---------------------------------------------------------

struct Recorder {
    std::string log;
    // Both handlers capture this, so the Recorder must stay at the same address while the list can
    // still fire. Count() is read when the event fires, which is why an Add to an empty list logs
    // "<0>1": 0 before the line goes in, 1 after.
    void Attach(TStrings& list) {
        list.OnChanging = [this](TStrings& s) { log += "<" + std::to_string(s.Count()); };
        list.OnChange = [this](TStrings& s) { log += ">" + std::to_string(s.Count()); };
    }
};

// The steps share one list and run as a script, so each expected count depends on the steps above
// it. Adding, removing or reordering a step shifts the numbers in those that follow.
TEST(StringListNotification, EachChangeIsAnnouncedBeforeAndReportedAfter) {
    TStringList list;
    Recorder r;
    r.Attach(list);
    struct Step {
        const char* what;
        std::function<void()> op;
        const char* log;  // '<' changing with the count before, '>' changed with the count after
    };
    // Declared before obj, whose destructor increments it. The list is built without ownership, so
    // deleting the line that carries obj leaves this stack object alone.
    int dummy = 0;
    Tracked obj(&dummy);
    // The lines run a; b,a; b,c; then Exchange gives c,b and Move gives b,c again. Delete leaves
    // one line, so SetText logs "<1>3": the old content counts before the update, the three new
    // lines after it.
    const Step steps[] = {
        {"Add", [&] { list.Add("a"); }, "<0>1"},
        {"Insert", [&] { list.Insert(0, "b"); }, "<1>2"},
        {"Put", [&] { list.Put(1, "c"); }, "<2>2"},
        {"PutObject", [&] { list.PutObject(0, &obj); }, "<2>2"},
        {"Exchange", [&] { list.Exchange(0, 1); }, "<2>2"},
        {"Move", [&] { list.Move(0, 1); }, "<2>2"},
        {"Delete", [&] { list.Delete(0); }, "<2>1"},
        {"SetText", [&] { list.SetText("x\ny\nz"); }, "<1>3"},  // one pair for the whole update
        {"Clear", [&] { list.Clear(); }, "<3>0"},
        {"Clear empty", [&] { list.Clear(); }, ""},  // nothing changed, nothing said
        {"Failing Get", [&] { EXPECT_THROW(list.Get(0), EListError); }, ""},
        {"Failing Delete", [&] { EXPECT_THROW(list.Delete(0), EListError); }, ""},
    };
    for (const Step& s : steps) {
        // Clearing here limits the comparison to the events of this one step. An empty expected
        // log therefore proves that the step fired neither handler.
        r.log.clear();
        s.op();
        EXPECT_EQ(r.log, s.log) << s.what;
    }
}

// Only the outermost pair speaks. The first BeginUpdate logs "<0"; the inner EndUpdate lowers the
// counter from 2 to 1 and stays silent, as does the Add of "b"; the outer EndUpdate brings it to 0
// and logs ">2" for both lines together.
TEST(StringListNotification, UpdatesNestAndReportOnceAtTheOuterEnd) {
    TStringList list;
    Recorder r;
    r.Attach(list);
    list.BeginUpdate();
    list.BeginUpdate();
    list.Add("a");
    list.EndUpdate();
    list.Add("b");
    EXPECT_EQ(r.log, "<0");
    EXPECT_EQ(list.UpdateCount(), 1);
    list.EndUpdate();
    EXPECT_EQ(r.log, "<0>2");
    list.EndUpdate();  // unbalanced: ignored
    EXPECT_EQ(list.UpdateCount(), 0);
    // Checks that the extra EndUpdate did not upset the counter: a lone Add must again produce its
    // own pair, "<2>3".
    list.Add("c");
    EXPECT_EQ(r.log, "<0>2<2>3");
}

// ---- objects per line ------------------------------------------------------------

TEST(StringListObjects, ObjectsTravelWithTheirLines) {
    int deaths = 0;
    // These live on the stack, so the lists below must not own them. The deaths check at the end
    // confirms that neither moving nor copying lines destroyed an object.
    Tracked a(&deaths), b(&deaths), c(&deaths);
    TStringList list;
    list.AddObject("a", &a);
    list.AddObject("b", &b);
    list.InsertObject(0, "c", &c);
    list.Add("none");
    EXPECT_EQ(list.GetObject(0), &c);
    EXPECT_EQ(list.GetObject(3), nullptr);
    list.Move(0, 2);  // c a b none -> a b c none
    EXPECT_EQ(LinesStrings(list), (std::vector<std::string>{"a", "b", "c", "none"}));
    EXPECT_EQ(list.GetObject(2), &c);
    // The lines are now b a c none, so a's object is found at index 1.
    list.Exchange(0, 1);
    EXPECT_EQ(list.GetObject(0), &b);
    EXPECT_EQ(list.IndexOfObject(&a), 1);
    // Searching for null finds the first line that carries no object, here "none" at index 3.
    EXPECT_EQ(list.IndexOfObject(nullptr), 3);

    TStringList copy;
    copy.Assign(list);
    EXPECT_EQ(copy.GetObject(2), &c);
    // A loop that read Count() afresh while appending to the same list would never finish, so the
    // count has to be fixed beforehand. 4 lines become 8, and index 6 is 4 + 2, the second copy of
    // the line that holds c.
    copy.AddStrings(copy);  // adding itself doubles it once
    EXPECT_EQ(copy.Count(), 8);
    EXPECT_EQ(copy.GetObject(6), &c);
    EXPECT_EQ(deaths, 0);
}

// Move and Exchange only carry pointers to other lines, so they must free nothing. From a b c d,
// Move(3, 0) gives d a b c and Exchange(0, 1) gives a d b c. Delete(0) then frees one object and
// Clear the other three, which makes 4.
TEST(StringListObjects, AnOwningListFreesWhatItDropsButNotWhatItMoves) {
    int deaths = 0;
    {
        // Passing true makes the list the owner, so each object must come from new and must not be
        // deleted by the test as well.
        TStringList list(true);
        list.AddObject("a", new Tracked(&deaths));
        list.AddObject("b", new Tracked(&deaths));
        list.AddObject("c", new Tracked(&deaths));
        list.AddObject("d", new Tracked(&deaths));
        list.Move(3, 0);
        list.Exchange(0, 1);
        EXPECT_EQ(deaths, 0);
        list.Delete(0);
        EXPECT_EQ(deaths, 1);
        list.Clear();
        EXPECT_EQ(deaths, 4);
        // Left in the list on purpose: the block ends next, and the list's destructor has to free
        // it for the count to reach 5.
        list.AddObject("e", new Tracked(&deaths));
    }
    EXPECT_EQ(deaths, 5);  // the rest goes with the list
}

// With one line, 0 is the only valid index. Insert is tried with 2 rather than 1, because 1 is the
// end of the list and not past it. Exchange and Move are given a bad index on one side only, and
// Move on either side in turn, so both arguments need checking.
TEST(StringListObjects, OutOfRangeIndexesRaise) {
    TStringList list;
    list.Add("a");
    EXPECT_THROW(list.Get(1), EListError);
    EXPECT_THROW(list.Get(-1), EListError);
    EXPECT_THROW(list.Put(1, "x"), EListError);
    EXPECT_THROW(list.GetObject(1), EListError);
    EXPECT_THROW(list.Insert(2, "x"), EListError);
    EXPECT_THROW(list.Exchange(0, 1), EListError);
    EXPECT_THROW(list.Move(0, 1), EListError);
    EXPECT_THROW(list.Move(1, 0), EListError);
    // A refused call must check before it writes: the line is still "a" and nothing was added.
    EXPECT_EQ(LinesStrings(list), (std::vector<std::string>{"a"}));
}

// ---- sorting and duplicates -----------------------------------------------------------

TEST(StringListSorted, DuplicatesFollowTheChosenRule) {
    // The expected lines are those after a fourth add, "BANANA", to a sorted list that already
    // holds "Banana".
    struct Case {
        TDuplicates rule;
        std::vector<std::string> expected;
        bool throws;
    };
    const Case cases[] = {
        {TDuplicates::dupIgnore, {"apple", "Banana", "cherry"}, false},
        {TDuplicates::dupAccept, {"apple", "BANANA", "Banana", "cherry"}, false},
        {TDuplicates::dupError, {"apple", "Banana", "cherry"}, true},
    };
    for (const Case& c : cases) {
        TStringList list;
        // Set before the first Add, since the rule is applied as each line comes in.
        list.Duplicates = c.rule;
        list.SetSorted(true);
        list.Add("cherry");
        list.Add("Banana");
        list.Add("apple");
        int deaths = 0;
        auto* obj = new Tracked(&deaths);
        if (c.throws) {
            EXPECT_THROW(list.AddObject("BANANA", obj), EListError);
        } else {
            // Index 1 means two things here. Under dupIgnore it is the line already there,
            // "Banana"; under dupAccept it is the new line itself, which goes in front of its
            // equal.
            const int index = list.AddObject("BANANA", obj);
            EXPECT_EQ(index, 1);  // where the equal item is (case-insensitive by default)
        }
        EXPECT_EQ(LinesStrings(list), c.expected);
        // An ignored or refused duplicate leaves its object with the caller.
        if (list.IndexOfObject(obj) < 0) delete obj;
    }
}

// Moves one list from unsorted to sorted and back. SetSorted(true) must sort the lines already
// present, not only place later ones.
TEST(StringListSorted, SortedListsKeepOrderAndRefusePositionalChanges) {
    TStringList list;
    Fill(list, {"pear", "Apple", "fig", "apple2", "Żuraw", "zebra", "Ósemka", "orange"});
    list.SetSorted(true);
    // Case folded per code point: Latin letters beyond ASCII come after 'z'.
    EXPECT_EQ(LinesStrings(list),
              (std::vector<std::string>{"Apple", "apple2", "fig", "orange", "pear", "zebra", "Ósemka", "Żuraw"}));
    // Starts at a value that is no valid index, so the checks show that Find wrote its result.
    int index = -1;
    EXPECT_TRUE(list.Find("FIG", index));
    EXPECT_EQ(index, 2);
    EXPECT_FALSE(list.Find("grape", index));
    EXPECT_EQ(index, 3);  // where it would go
    // The lookup folds "ż" and "Ż" to the same letter. Żuraw is last because ż (U+017C) lies above
    // ó (U+00F3), which in turn lies above z (U+007A).
    EXPECT_EQ(list.IndexOf("żURAW"), 7);
    EXPECT_EQ(list.IndexOf("nothing"), -1);
    // Goes between "fig" at 2 and "orange" at 3, the same place Find gave for "grape".
    EXPECT_EQ(list.Add("kiwi"), 3);

    // A line put at an index of the caller's choice could break the order that lookups depend on,
    // so these calls raise even when the index is in range.
    EXPECT_THROW(list.Insert(0, "x"), EListError);
    EXPECT_THROW(list.Put(0, "x"), EListError);
    EXPECT_THROW(list.Move(0, 3), EListError);
    EXPECT_EQ(list.Get(0), "Apple");  // a refused move loses nothing
    EXPECT_EQ(list.Count(), 9);

    // Turning sorting off keeps the current order and allows positional changes again, so "zzz"
    // may stand before "Apple".
    list.SetSorted(false);
    list.Insert(0, "zzz");
    EXPECT_EQ(list.Get(0), "zzz");
}

TEST(StringListSorted, CaseSensitiveOrderAndLookup) {
    TStringList list;
    // Set before the lines are sorted, so the order is by exact character: A (65), B (66), a (97),
    // b (98).
    list.SetCaseSensitive(true);
    Fill(list, {"b", "B", "a", "A"});
    list.SetSorted(true);
    EXPECT_EQ(LinesStrings(list), (std::vector<std::string>{"A", "B", "a", "b"}));
    EXPECT_EQ(list.IndexOf("a"), 2);
    EXPECT_EQ(list.IndexOf("A"), 0);
    list.Add("a");  // dupIgnore: the exact duplicate only
    EXPECT_EQ(list.Count(), 4);

    // Changing the comparison re-sorts, so lookups stay right.
    list.SetCaseSensitive(false);
    // "A" and "a" now compare equal and so do "B" and "b"; within each pair the earlier order A B
    // a b decides which comes first.
    EXPECT_EQ(LinesStrings(list), (std::vector<std::string>{"A", "a", "B", "b"}));
    int index = -1;
    EXPECT_TRUE(list.Find("b", index));
    // "B" and "b" both match; the index reported is that of the first of the equal lines.
    EXPECT_EQ(index, 2);
}

TEST(StringListSorted, CustomSortIsStable) {
    TStringList list;
    Fill(list, {"b1", "a1", "b2", "a2", "c"});
    // The callback receives the list and two indexes, not two strings, so the lines must stay
    // readable at those indexes during the sort. It compares first characters only: b1 and b2 give
    // 98 - 98 = 0 and must keep the order in which they were added.
    list.CustomSort([](const TStringList& l, int i, int j) { return int(l.Get(i)[0]) - int(l.Get(j)[0]); });
    EXPECT_EQ(LinesStrings(list), (std::vector<std::string>{"a1", "a2", "b1", "b2", "c"}));
}

// ---- lookup, names and values ---------------------------------------------------------

TEST(StringListLookup, IndexOfAndNamesFollowCaseSensitivity) {
    // A name is what stands before the first '=', so "beta=2=3" has the name "beta" and the value
    // "2=3". The list is left unsorted, which lets the loop switch case sensitivity without moving
    // any line.
    TStringList list;
    Fill(list, {"Alpha=1", "beta=2=3", "novalue", "=empty name", "Łódź=miasto", "gamma="});
    struct Case {
        const char* name;
        int insensitive;
        int sensitive;
    };
    const Case cases[] = {
        {"alpha", 0, -1}, {"Alpha", 0, 0}, {"BETA", 1, -1}, {"novalue", -1, -1},
        {"", 3, 3},       {"łÓDŹ", 4, -1}, {"gamma", 5, 5},
    };
    for (const Case& c : cases) {
        list.SetCaseSensitive(false);
        EXPECT_EQ(list.IndexOfName(c.name), c.insensitive) << c.name;
        list.SetCaseSensitive(true);
        EXPECT_EQ(list.IndexOfName(c.name), c.sensitive) << c.name;
    }
    // The loop ends with case sensitivity on; the lookups of "NOVALUE" and "BETA" below need it
    // off.
    list.SetCaseSensitive(false);
    EXPECT_EQ(list.IndexOf("NOVALUE"), 2);
    EXPECT_EQ(list.IndexOf("novalu"), -1);

    EXPECT_EQ(list.Names(1), "beta");
    EXPECT_EQ(list.Names(2), "");  // no '=': no name
    EXPECT_EQ(list.ValueFromIndex(1), "2=3");
    EXPECT_EQ(list.ValueFromIndex(2), "");
    EXPECT_EQ(list.Values("BETA"), "2=3");
    EXPECT_EQ(list.Values("missing"), "");
    // Values gives "" for a present name with an empty value as well as for an absent one.
    // IndexOfName tells them apart: 5 for "gamma", -1 for a missing name.
    EXPECT_EQ(list.Values("gamma"), "");
}

// "A" matches the line "a=1" without regard to case and rewrites the whole line in place; "c" is
// not found and is appended. Setting "" deletes "b=2", and for the unknown "zz" it must not add a
// line "zz=".
TEST(StringListLookup, SetValueReplacesAddsAndDeletes) {
    TStringList list;
    Fill(list, {"a=1", "b=2"});
    list.SetValue("A", "10");  // the line takes the name as given
    list.SetValue("c", "3");
    list.SetValue("b", "");  // an empty value removes the line
    list.SetValue("zz", "");  // nothing to remove
    EXPECT_EQ(LinesStrings(list), (std::vector<std::string>{"A=10", "c=3"}));
}

// Folding also covers Latin letters outside Polish, such as À, Þ and Ÿ. The sign × (U+00D7) sits
// among capitals whose small form is 32 higher, so a plain range shift would wrongly turn it into
// ÷; it has to be left out.
TEST(StringListLookup, FoldCaseCoversPolishLettersOnly) {
    EXPECT_EQ(FoldCase("ĄĆĘŁŃÓŚŹŻ AZ ÀÞ Ÿ"), "ąćęłńóśźż az àþ ÿ");
    EXPECT_EQ(FoldCase("×İ€\xFF"), "×İ€\xFF");  // no lower case, or not a letter, or not UTF-8
    EXPECT_EQ(CompareTextFolded("Zażółć", "ZAŻÓŁĆ"), 0);
    // Shows that folding comes before comparing: as raw characters "B" (66) would sort ahead of
    // "a" (97).
    EXPECT_LT(CompareTextFolded("a", "B"), 0);
    EXPECT_LT(CompareTextFolded("z", "ą"), 0);
    EXPECT_LT(CompareTextFolded("ab", "abc"), 0);
    // The four bytes on the right encode U+10FFFF, the highest code point there is.
    EXPECT_GT(CompareTextFolded("\xFF", "\xF4\x8F\xBF\xBF"), 0);  // a stray byte sorts after every code point
}

// ---- text forms -----------------------------------------------------------------------

TEST(StringListText, TextSplitsAtEveryLineEnd) {
    struct Case {
        const char* text;
        std::vector<std::string> lines;
    };
    // CR LF counts as one line end, a lone CR or LF as one each: "a\r\r\nb" has two ends and so an
    // empty line between. An end closes a line and does not open another, so "a\n" is one line,
    // while empty text has none.
    const Case cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\n", {"a"}},
        {"\n", {""}},
        {"a\r\nb\rc\nd", {"a", "b", "c", "d"}},
        {"a\n\nb\n", {"a", "", "b"}},
        {"a\r\r\nb", {"a", "", "b"}},
        {"a\n\r", {"a", ""}},
    };
    TStringList list;
    for (const Case& c : cases) {
        list.SetText(c.text);
        EXPECT_EQ(LinesStrings(list), c.lines) << c.text;
    }
    Fill(list, {"x", "", "y"});
    // Each line gets its own "\n", the last one too, so an empty last line would not be lost when
    // the text is read back.
    EXPECT_EQ(list.GetText(), "x\n\ny\n");
}

// Comma text quotes items holding blanks, control characters, the quote or
// the delimiter, and doubles the quotes inside.
struct JoinCase {
    std::vector<std::string> items;
    std::string text;
};
// Used by two tests, and each row must hold both ways, joining and splitting. A single empty item
// is written as two quotes because plain empty text already means no items; two empty items need
// none, as the comma shows them. The row with a NUL gives its length, since the literal would
// otherwise end at the NUL: 6 bytes, 8 with the quotes.
const JoinCase kJoinCases[] = {
    {{}, ""},
    {{""}, "\"\""},
    {{"", ""}, ","},
    {{"a", "b", "c"}, "a,b,c"},
    {{"a b", "c"}, "\"a b\",c"},
    {{"x,y"}, "\"x,y\""},
    {{"say \"hi\""}, "\"say \"\"hi\"\"\""},
    {{"tab\there"}, "\"tab\there\""},
    {{"ąę", "ż"}, "ąę,ż"},
    {{"", "a", ""}, ",a,"},
    {{std::string("nul\0in", 6)}, std::string("\"nul\0in\"", 8)},
};

// Read in one direction only, because several texts can give the same items: "a b" and "  a ,  b
// " both split into a and b.
struct SplitCase {
    std::string text;
    std::vector<std::string> items;
};
// A closing quote ends its item even with no delimiter after it, so "\"a\"b,c" gives three items.
// An unclosed quote takes all the rest, comma included. In the row of four quotes the outer two
// enclose the item and the inner two stand for one quote.
const SplitCase kSplitCases[] = {
    {"  a ,  b  ", {"a", "b"}},
    {"a b", {"a", "b"}},  // blanks separate too
    {"a,,b", {"a", "", "b"}},
    {"a,", {"a", ""}},
    {"a, ", {"a"}},  // only a delimiter at the very end adds an empty item
    {",", {"", ""}},
    {"\"a\"b,c", {"a", "b", "c"}},
    {"\"unclosed, rest", {"unclosed, rest"}},
    {"\"\"\"\"", {"\""}},
    {"\"a\"\"b\" , c", {"a\"b", "c"}},
    {"\r\na\r\n", {"a"}},
};

TEST(StringListText, CommaTextQuotesWhatWouldNotSurvive) {
    TStringList list;
    for (const JoinCase& c : kJoinCases) {
        Fill(list, c.items);
        EXPECT_EQ(list.GetCommaText(), c.text);
        // A fresh list for each row, so the items can only have come from the text.
        TStringList back;
        back.SetCommaText(c.text);
        EXPECT_EQ(LinesStrings(back), c.items) << c.text;
    }
}

TEST(StringListText, CommaTextParsing) {
    TStringList list;
    for (const SplitCase& c : kSplitCases) {
        // The list is reused, so setting the text has to replace the items of the previous row,
        // not add to them.
        list.SetCommaText(c.text);
        EXPECT_EQ(LinesStrings(list), c.items) << c.text;
    }
}

TEST(StringListText, DelimitedTextWithOwnDelimiterAndQuote) {
    TStringList list;
    list.Delimiter = ';';
    list.QuoteChar = '\'';
    Fill(list, {"a b", "c;d", "it's", "e,f"});
    // Quoting follows this list's own characters: ';' forces quotes, while the comma in "e,f" is
    // ordinary text here.
    EXPECT_EQ(list.GetDelimitedText(), "'a b';'c;d';'it''s';e,f");
    list.StrictDelimiter = true;
    EXPECT_EQ(list.GetDelimitedText(), "a b;'c;d';'it''s';e,f");  // blanks need no quotes
    list.SetDelimitedText(" x ; y;;'q;r' ");
    // In strict mode blanks are data. The items keep theirs, as in " x ", and the single blank
    // after the closing quote becomes an item of its own.
    EXPECT_EQ(LinesStrings(list), (std::vector<std::string>{" x ", " y", "", "q;r", " "}));
    list.StrictDelimiter = false;
    list.SetDelimitedText(" x ; y;;'q;r' ");
    // The same text in loose mode: blanks around items fall away and the last one adds nothing,
    // but the two delimiters in a row still give an empty item.
    EXPECT_EQ(LinesStrings(list), (std::vector<std::string>{"x", "y", "", "q;r"}));
    // Comma text ignores the list's own delimiter and quote.
    Fill(list, {"a;b", "c d"});
    EXPECT_EQ(list.GetCommaText(), "a;b,\"c d\"");
}

// ---- the same tables through Free Pascal's string list -------------------------------

std::string HexStrings(std::string_view s) {
    // Requests and answers travel as lines of tokens separated by blanks, so items are sent as hex
    // to let blanks, line ends and NUL bytes through. An empty string becomes "-", because an
    // empty token would vanish between two blanks.
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    // Unsigned, because a byte above 0x7F held in a signed char would give a negative index into
    // digits. The letter "ą" (C4 85) becomes "C485".
    for (unsigned char c : s) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out.empty() ? "-" : out;
}

// The reverse of HexStrings: "-" gives back the empty string, otherwise each pair of digits makes
// one byte, so "6120" is "a" and a blank.
std::string Unhex(const std::string& h) {
    std::string out;
    if (h == "-") return out;
    for (size_t i = 0; i + 1 < h.size(); i += 2) out += static_cast<char>(std::stoi(h.substr(i, 2), nullptr, 16));
    return out;
}

// Within single quotes the shell neither splits at blanks nor expands anything, which holds for
// text without a single quote of its own.
std::string ShellQuote(const std::string& s) { return "'" + s + "'"; }

// Compiles the Pascal program once for the whole suite and keeps the result in static members.
// Each test then sends its requests through Ask, and SetUp decides whether it can run at all.
class StringListPascalOracle : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // A writable array, because mkdtemp replaces the X characters in place. If it fails, dir_
        // stays empty and compiled_ false, and SetUp reports that.
        char tmpl[] = "/tmp/qmx_strlist_fpc_XXXXXX";
        if (!::mkdtemp(tmpl)) return;
        dir_ = tmpl;
        exe_ = dir_ + "/strlist_oracle";
        const std::string cmd = std::string(QMX_FPC) + " -O1 -v0 " + ShellQuote("-FE" + dir_) + " " +
            ShellQuote(std::string(QMX_TEST_DIR) + "/strlist_oracle.pas") + " > " + ShellQuote(dir_ + "/fpc.log") +
            " 2>&1";
        // The empty check comes first, so with no compiler configured no command is run. A zero
        // exit status alone is not enough: the program must also exist where -FE told the compiler
        // to put it.
        compiled_ = !std::string(QMX_FPC).empty() && std::system(cmd.c_str()) == 0 && fs::exists(exe_);
    }
    static void TearDownTestSuite() {
        if (!dir_.empty()) fs::remove_all(dir_);
    }
    void SetUp() override {
        // A missing compiler skips the test; a compiler that is present but fails on the program
        // is a real failure, reported by the next line.
        if (std::string(QMX_FPC).empty()) GTEST_SKIP() << "fpc not installed";
        ASSERT_TRUE(compiled_) << "the oracle did not compile; see " << dir_ << "/fpc.log";
    }
    // Runs the program once over all requests, with files as its input and output, and returns one
    // answer per line in the order asked.
    static std::vector<std::string> Ask(const std::vector<std::string>& requests) {
        {
            // The inner block closes the file, and so flushes it, before the program starts to
            // read it.
            std::ofstream f(dir_ + "/in.txt");
            for (const std::string& r : requests) f << r << "\n";
        }
        const std::string cmd =
            ShellQuote(exe_) + " < " + ShellQuote(dir_ + "/in.txt") + " > " + ShellQuote(dir_ + "/out.txt");
        // EXPECT and not ASSERT, since gtest's fatal checks return without a value and cannot be
        // used in a function that returns one. The caller checks the number of answers instead.
        EXPECT_EQ(std::system(cmd.c_str()), 0);
        std::vector<std::string> lines;
        std::ifstream f(dir_ + "/out.txt");
        for (std::string l; std::getline(f, l);) lines.push_back(l);
        return lines;
    }
    // The item count comes before the items: {"a b", "c"} with mode J becomes "J 2 612062 63". No
    // items gives "J 0" and one empty item "J 1 -", so the two stay distinct.
    static std::string JoinRequest(char mode, const std::vector<std::string>& items) {
        std::string r = std::string(1, mode) + " " + std::to_string(items.size());
        for (const std::string& i : items) r += " " + HexStrings(i);
        return r;
    }
    // Takes a count followed by hex items, "2 61 62" for a and b, and checks the count against the
    // items found, so a cut-off answer shows up.
    static std::vector<std::string> SplitAnswer(const std::string& answer) {
        std::istringstream in(answer);
        int n = 0;
        in >> n;
        std::vector<std::string> items;
        for (std::string h; in >> h;) items.push_back(Unhex(h));
        EXPECT_EQ(static_cast<int>(items.size()), n);
        return items;
    }

    static std::string dir_, exe_;
    static bool compiled_;
};
std::string StringListPascalOracle::dir_;
std::string StringListPascalOracle::exe_;
bool StringListPascalOracle::compiled_ = false;

// Gathers all requests first and writes down our own result for each at the same index, so the
// program has to be started only once. The lists are then compared pair by pair.
TEST_F(StringListPascalOracle, CommaAndDelimitedTextAgree) {
    // Joining and splitting: comma text ('J'/'S'), and ';' with single quotes,
    // loose ('K'/'T') and strict ('L'/'U').
    std::vector<std::string> requests;
    std::vector<std::string> expected;
    const std::vector<std::pair<char, char>> modes = {{'J', 'S'}, {'K', 'T'}, {'L', 'U'}};
    const std::vector<std::vector<std::string>> extraItems = {
        {"a b", "c;d", "it's", "e,f"}, {" lead", "trail ", "'", ";"}, {"x\ny", "\x01"}};
    const std::vector<std::string> extraTexts = {" x ; y;;'q;r' ", "'a''b';c", "a;'b", "\"q\";r s"};
    for (const auto& [join, split] : modes) {
        TStringList list;
        // Mode J sets comma and double quote with StrictDelimiter off, which makes
        // GetDelimitedText produce the comma text form.
        list.Delimiter = join == 'J' ? ',' : ';';
        list.QuoteChar = join == 'J' ? '"' : '\'';
        list.StrictDelimiter = join == 'L';
        std::vector<std::vector<std::string>> joins;
        for (const JoinCase& c : kJoinCases) joins.push_back(c.items);
        joins.insert(joins.end(), extraItems.begin(), extraItems.end());
        for (const auto& items : joins) {
            Fill(list, items);
            requests.push_back(JoinRequest(join, items));
            expected.push_back(HexStrings(list.GetDelimitedText()));
        }
        std::vector<std::string> texts;
        for (const SplitCase& c : kSplitCases) texts.push_back(c.text);
        texts.insert(texts.end(), extraTexts.begin(), extraTexts.end());
        for (const std::string& t : texts) {
            // Free Pascal adds an empty item after a final delimiter followed
            // by blanks; the runtime we follow adds one only when the delimiter
            // ends the text, and so do we (see kSplitCases).
            if (split != 'U' && t == "a, ") continue;
            requests.push_back(std::string(1, split) + " " + HexStrings(t));
            list.SetDelimitedText(t);
            // Built in the form SplitAnswer reads, so both sides of the comparison go through the
            // same parser.
            std::string answer = std::to_string(list.Count());
            for (int i = 0; i < list.Count(); ++i) answer += " " + HexStrings(list.Get(i));
            expected.push_back(answer);
        }
    }
    const std::vector<std::string> answers = Ask(requests);
    // Fatal on purpose: the loop pairs answers with requests by index, and a missing line would
    // read past the end.
    ASSERT_EQ(answers.size(), requests.size());
    for (size_t i = 0; i < requests.size(); ++i) {
        // The split letters S, T and U sort after the join letters J, K and L, so this one test
        // tells them apart. Split answers are compared item by item, join answers as the hex text
        // itself.
        if (requests[i][0] >= 'S') EXPECT_EQ(SplitAnswer(answers[i]), SplitAnswer(expected[i])) << requests[i];
        else EXPECT_EQ(answers[i], expected[i]) << requests[i];
    }
}

// ---- files and streams ----------------------------------------------------------------

class StringListFileTest : public ::testing::Test {
protected:
    // Each test gets a new folder of its own, so files from one test cannot affect the directory
    // count or the contents seen by another.
    void SetUp() override {
        char tmpl[] = "/tmp/qmx_strings_XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    // Binary mode and an explicit length keep the bytes exactly as given, including "\r\n" and the
    // zero bytes of UTF-16.
    void Write(const std::string& name, std::string_view bytes) const {
        std::ofstream f(Path(name), std::ios::binary);
        f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    // Returns the raw bytes, so line ends and encoding are checked as written. A file that cannot
    // be opened reads as "".
    std::string Read(const std::string& name) const {
        std::ifstream f(Path(name), std::ios::binary);
        std::ostringstream ss;
        ss << f.rdbuf();
        return ss.str();
    }
    fs::path dir_;
};

TEST_F(StringListFileTest, FilesInEachAcceptedEncoding) {
    struct Case {
        const char* what;
        std::string bytes;
    };
    // All four rows spell the same two lines. The literals are broken up because an escape takes
    // in the digits after it: "\xBF" followed directly by "12" would be read as one longer escape.
    // The UTF-16 row has 22 bytes: 2 for the mark and 2 for each of 10 characters. In the last
    // row, byte BF cannot start a UTF-8 character, so that text has to be read as Windows-1250.
    const Case cases[] = {
        {"UTF-8", "12,5\r\nżółw\r\n"},
        {"UTF-8 with mark",
         "\xEF\xBB\xBF"
         "12,5\r\nżółw\r\n"},
        {"UTF-16LE with mark",
         std::string("\xFF\xFE"
                     "1\0"
                     "2\0,\0"
                     "5\0\r\0\n\0\x7C\x01\xF3\0\x42\x01w\0",
                     22)},
        {"Windows-1250", "12,5\n\xBF\xF3\xB3w"},
    };
    for (const Case& c : cases) {
        Write("in.txt", c.bytes);
        TStringList list;
        list.LoadFromFile(Path("in.txt"));
        EXPECT_EQ(LinesStrings(list), (std::vector<std::string>{"12,5", "żółw"})) << c.what;
    }
}

TEST_F(StringListFileTest, SaveWritesUtf8AtomicallyAndLoadReadsItBack) {
    TStringList list;
    Fill(list, {"12.5", "", "Zażółć"});
    list.SaveToFile(Path("out.txt"));
    EXPECT_EQ(Read("out.txt"), "12.5\n\nZażółć\n");
    TStringList back;
    back.LoadFromFile(Path("out.txt"));
    EXPECT_EQ(LinesStrings(back), LinesStrings(list));
    // Only the file itself: no temporary left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);

    // A failed save reports it and leaves the old file as it was.
    EXPECT_THROW(list.SaveToFile(Path("missing/out.txt")), EStreamError);
    Write("keep.txt", "old\n");
    fs::create_directory(Path("keep.txt.d"));
    // The target is the folder itself, so the save cannot put a file there; keep.txt beside it
    // must keep its bytes.
    EXPECT_THROW(list.SaveToFile(Path("keep.txt.d")), EStreamError);  // a folder is in the way
    EXPECT_EQ(Read("keep.txt"), "old\n");

    EXPECT_THROW(back.LoadFromFile(Path("nothing.txt")), EFOpenError);
    // The list still holds the lines read from out.txt, so a load must not clear the list before
    // the file has been opened.
    EXPECT_EQ(LinesStrings(back), LinesStrings(list));  // a failed load changes nothing
}

TEST_F(StringListFileTest, StreamsReadFromTheCurrentPosition) {
    TMemoryStream s;
    s.WriteBytes("skip");
    TStringList list;
    Fill(list, {"a", "b"});
    list.SaveToStream(s);
    // Saving left the position at the end of the stream. Going back to 4, the length of "skip",
    // puts it at the first saved line; reading from 0 would give "skipa" instead of "a".
    s.SetPosition(4);
    TStringList back;
    back.LoadFromStream(s);
    EXPECT_EQ(LinesStrings(back), (std::vector<std::string>{"a", "b"}));
}

}  // namespace
}  // namespace qmx
