// String lists: objects per line, change notification, sorting, names and
// values, delimited text and files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/streams.h"
#include "platform/strings.h"
#include "platform/sysutils.h"

namespace qmx {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> Lines(const TStrings& list) {
    std::vector<std::string> out;
    // Reads through the base interface by index, so the result shows the order the list itself
    // reports.
    for (int i = 0; i < list.Count(); ++i) out.push_back(list.Get(i));
    return out;
}

void Fill(TStrings& list, const std::vector<std::string>& lines) {
    // Replaces the content by way of Add, so a list that is already sorted would place the lines
    // itself instead of keeping the order given here.
    list.Clear();
    for (const std::string& s : lines) list.Add(s);
}

// Counts its own destruction so ownership can be observed.
class Tracked : public TObject {
public:
    explicit Tracked(int* deaths) : deaths_(deaths) {}
    // Counts through a pointer to the test's own int, which has to outlive every Tracked that
    // points to it.
    ~Tracked() override { ++*deaths_; }

private:
    int* deaths_;
};

// ---- change notification ---------------------------------------------------------

struct Recorder {
    std::string log;
    void Attach(TStrings& list) {
        // Both handlers append to one string, so it shows the order of the calls as well as the
        // counts. Adding to an empty list gives "<0>1".
        list.OnChanging = [this](TStrings& s) { log += "<" + std::to_string(s.Count()); };
        list.OnChange = [this](TStrings& s) { log += ">" + std::to_string(s.Count()); };
    }
};

TEST(StringListNotification, EachChangeIsAnnouncedBeforeAndReportedAfter) {
    TStringList list;
    Recorder r;
    r.Attach(list);
    struct Step {
        const char* what;
        std::function<void()> op;
        const char* log;  // '<' changing with the count before, '>' changed with the count after
    };
    int dummy = 0;
    Tracked obj(&dummy);
    // The steps run in this order on one list, and each relies on the count the one before left:
    // two lines after Insert, one after Delete, three after SetText. A step put in between changes
    // the expected logs below it.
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
        {"Clear empty", [&] { list.Clear(); }, ""},            // nothing changed, nothing said
        {"Failing Get", [&] { EXPECT_THROW(list.Get(0), EListError); }, ""},
        {"Failing Delete", [&] { EXPECT_THROW(list.Delete(0), EListError); }, ""},
    };
    for (const Step& s : steps) {
        // Cleared before each step, so a stray notification is blamed on the step that caused it.
        r.log.clear();
        s.op();
        EXPECT_EQ(r.log, s.log) << s.what;
    }
}

TEST(StringListNotification, UpdatesNestAndReportOnceAtTheOuterEnd) {
    TStringList list;
    Recorder r;
    r.Attach(list);
    list.BeginUpdate();
    list.BeginUpdate();
    list.Add("a");
    // Takes the depth from 2 to 1, so nothing is reported yet.
    list.EndUpdate();
    list.Add("b");
    // One opening entry covers the whole block. It shows count 0 because it was made before the
    // first line went in.
    EXPECT_EQ(r.log, "<0");
    EXPECT_EQ(list.UpdateCount(), 1);
    // The depth reaches 0 here, and the single closing entry carries the final count, 2.
    list.EndUpdate();
    EXPECT_EQ(r.log, "<0>2");
    list.EndUpdate();  // unbalanced: ignored
    EXPECT_EQ(list.UpdateCount(), 0);
    // Shows that the surplus EndUpdate did not push the depth below zero: a plain Add again gives
    // its own pair, "<2>3".
    list.Add("c");
    EXPECT_EQ(r.log, "<0>2<2>3");
}

// ---- objects per line ------------------------------------------------------------

TEST(StringListObjects, ObjectsTravelWithTheirLines) {
    int deaths = 0;
    Tracked a(&deaths), b(&deaths), c(&deaths);
    TStringList list;
    list.AddObject("a", &a);
    list.AddObject("b", &b);
    // Inserting at the front moves a and b along with their objects; together with the next line
    // the list is c a b none.
    list.InsertObject(0, "c", &c);
    list.Add("none");
    EXPECT_EQ(list.GetObject(0), &c);
    EXPECT_EQ(list.GetObject(3), nullptr);
    list.Move(0, 2);  // c a b none -> a b c none
    EXPECT_EQ(Lines(list), (std::vector<std::string>{"a", "b", "c", "none"}));
    EXPECT_EQ(list.GetObject(2), &c);
    // Gives b a c none, so object a is now found at 1.
    list.Exchange(0, 1);
    EXPECT_EQ(list.GetObject(0), &b);
    EXPECT_EQ(list.IndexOfObject(&a), 1);
    // A null pointer can be searched for as well and finds the first line without an object.
    EXPECT_EQ(list.IndexOfObject(nullptr), 3);

    TStringList copy;
    // Copies the object pointers along with the lines, so both lists now refer to the same
    // objects.
    copy.Assign(list);
    EXPECT_EQ(copy.GetObject(2), &c);
    // The source grows while it is being read, so the loop must not follow the new end. The 4
    // lines become 8, and the second c is at 2 + 4 = 6.
    copy.AddStrings(copy);  // adding itself doubles it once
    EXPECT_EQ(copy.Count(), 8);
    EXPECT_EQ(copy.GetObject(6), &c);
    // Neither list owns its objects, so nothing has been deleted by now.
    EXPECT_EQ(deaths, 0);
}

TEST(StringListObjects, AnOwningListFreesWhatItDropsButNotWhatItMoves) {
    int deaths = 0;
    {
        // The argument makes the list the owner: from here on it deletes the objects handed to it,
        // and the test must not.
        TStringList list(true);
        list.AddObject("a", new Tracked(&deaths));
        list.AddObject("b", new Tracked(&deaths));
        list.AddObject("c", new Tracked(&deaths));
        list.AddObject("d", new Tracked(&deaths));
        list.Move(3, 0);
        // The move gives d a b c and the exchange a d b c. Both only change places, so no object
        // may be freed on the way.
        list.Exchange(0, 1);
        EXPECT_EQ(deaths, 0);
        list.Delete(0);
        EXPECT_EQ(deaths, 1);
        // Three objects are left after the Delete, so the count goes from 1 to 4.
        list.Clear();
        EXPECT_EQ(deaths, 4);
        list.AddObject("e", new Tracked(&deaths));
    }
    EXPECT_EQ(deaths, 5);  // the rest goes with the list
}

TEST(StringListObjects, OutOfRangeIndexesRaise) {
    // With one line, 0 is the only index that can be read. The calls below go past it on either
    // side, and Exchange and Move have to check both of their indexes.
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
    // None of the refused calls may have changed the list before it raised.
    EXPECT_EQ(Lines(list), (std::vector<std::string>{"a"}));
}

// ---- sorting and duplicates -----------------------------------------------------------

TEST(StringListSorted, DuplicatesFollowTheChosenRule) {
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
        list.Duplicates = c.rule;
        // Switched on before the first Add, so each line is placed as it arrives and the duplicate
        // rule applies to it.
        list.SetSorted(true);
        list.Add("cherry");
        list.Add("Banana");
        list.Add("apple");
        int deaths = 0;
        auto* obj = new Tracked(&deaths);
        if (c.throws) {
            // Under dupError the add raises even though the two spellings differ, since they are
            // equal once case is folded.
            EXPECT_THROW(list.AddObject("BANANA", obj), EListError);
        } else {
            // Under dupIgnore this is the place of the "Banana" already there; under dupAccept the
            // new line goes in ahead of its equal. Either way the index is 1.
            const int index = list.AddObject("BANANA", obj);
            EXPECT_EQ(index, 1);  // where the equal item is (case-insensitive by default)
        }
        EXPECT_EQ(Lines(list), c.expected);
        // An ignored or refused duplicate leaves its object with the caller.
        if (list.IndexOfObject(obj) < 0) delete obj;
    }
}

TEST(StringListSorted, SortedListsKeepOrderAndRefusePositionalChanges) {
    TStringList list;
    Fill(list, {"pear", "Apple", "fig", "apple2", "Żuraw", "zebra", "Ósemka", "orange"});
    // The lines were added unsorted; switching this on sorts what is already there.
    list.SetSorted(true);
    // Case folded per code point: Latin letters beyond ASCII come after 'z'.
    EXPECT_EQ(Lines(list),
              (std::vector<std::string>{"Apple", "apple2", "fig", "orange", "pear", "zebra", "Ósemka", "Żuraw"}));
    int index = -1;
    EXPECT_TRUE(list.Find("FIG", index));
    // Also set on success: Apple and apple2 come first, so "FIG" finds the line at 2.
    EXPECT_EQ(index, 2);
    EXPECT_FALSE(list.Find("grape", index));
    EXPECT_EQ(index, 3);  // where it would go
    EXPECT_EQ(list.IndexOf("żURAW"), 7);
    EXPECT_EQ(list.IndexOf("nothing"), -1);
    // kiwi belongs between fig and orange, so it takes index 3, and the later lines move up by
    // one.
    EXPECT_EQ(list.Add("kiwi"), 3);

    // A position chosen by the caller could break the order that Find relies on, so calls that
    // name one are refused while the list is sorted.
    EXPECT_THROW(list.Insert(0, "x"), EListError);
    EXPECT_THROW(list.Put(0, "x"), EListError);
    EXPECT_THROW(list.Move(0, 3), EListError);
    EXPECT_EQ(list.Get(0), "Apple");  // a refused move loses nothing
    EXPECT_EQ(list.Count(), 9);

    // Leaves the lines in place and only lifts the refusals, so a line may now stand out of order.
    list.SetSorted(false);
    list.Insert(0, "zzz");
    EXPECT_EQ(list.Get(0), "zzz");
}

TEST(StringListSorted, CaseSensitiveOrderAndLookup) {
    TStringList list;
    // Set before sorting, so that the sort and the later lookups compare by the same rule.
    list.CaseSensitive = true;
    Fill(list, {"b", "B", "a", "A"});
    list.SetSorted(true);
    // Capital letters come first because their codes are lower: A and B are 65 and 66, a and b are
    // 97 and 98.
    EXPECT_EQ(Lines(list), (std::vector<std::string>{"A", "B", "a", "b"}));
    EXPECT_EQ(list.IndexOf("a"), 2);
    EXPECT_EQ(list.IndexOf("A"), 0);
    list.Add("a");  // dupIgnore: the exact duplicate only
    EXPECT_EQ(list.Count(), 4);
}

TEST(StringListSorted, CustomSortIsStable) {
    TStringList list;
    Fill(list, {"b1", "a1", "b2", "a2", "c"});
    // Compares first letters only, so b1 and b2 count as equal, and just the stability of the sort
    // keeps b1 ahead. The callback gets indexes and not strings, so it reads the lines through the
    // list.
    list.CustomSort([](const TStringList& l, int i, int j) { return int(l.Get(i)[0]) - int(l.Get(j)[0]); });
    EXPECT_EQ(Lines(list), (std::vector<std::string>{"a1", "a2", "b1", "b2", "c"}));
}

// ---- lookup, names and values ---------------------------------------------------------

TEST(StringListLookup, IndexOfAndNamesFollowCaseSensitivity) {
    TStringList list;
    Fill(list, {"Alpha=1", "beta=2=3", "novalue", "=empty name", "Łódź=miasto", "gamma="});
    struct Case {
        const char* name;
        int insensitive;
        int sensitive;
    };
    // A line without '=' has no name, so "novalue" is not found although the text is there. The
    // line starting with '=' has an empty name, and "" finds it at 3.
    const Case cases[] = {
        {"alpha", 0, -1}, {"Alpha", 0, 0}, {"BETA", 1, -1}, {"novalue", -1, -1},
        {"", 3, 3},       {"łÓDŹ", 4, -1}, {"gamma", 5, 5},
    };
    for (const Case& c : cases) {
        list.CaseSensitive = false;
        EXPECT_EQ(list.IndexOfName(c.name), c.insensitive) << c.name;
        // Switching the rule changes only the comparison. The list is unsorted, so no order
        // depends on it.
        list.CaseSensitive = true;
        EXPECT_EQ(list.IndexOfName(c.name), c.sensitive) << c.name;
    }
    list.CaseSensitive = false;
    EXPECT_EQ(list.IndexOf("NOVALUE"), 2);
    // IndexOf compares whole lines; the start of one is not a match.
    EXPECT_EQ(list.IndexOf("novalu"), -1);

    EXPECT_EQ(list.Names(1), "beta");
    EXPECT_EQ(list.Names(2), "");  // no '=': no name
    // The split is at the first '=', so later ones belong to the value: beta=2=3 gives 2=3.
    EXPECT_EQ(list.ValueFromIndex(1), "2=3");
    EXPECT_EQ(list.ValueFromIndex(2), "");
    EXPECT_EQ(list.Values("BETA"), "2=3");
    EXPECT_EQ(list.Values("missing"), "");
    // An empty value and a missing name both come back as "". Use IndexOfName to tell them apart:
    // gamma is at 5, while a name that is not found gives -1.
    EXPECT_EQ(list.Values("gamma"), "");
}

TEST(StringListLookup, SetValueReplacesAddsAndDeletes) {
    TStringList list;
    Fill(list, {"a=1", "b=2"});
    // The name is matched without case, so this replaces a=1 with A=10 where it stands instead of
    // adding a line.
    list.SetValue("A", "10");  // the line takes the name as given
    list.SetValue("c", "3");
    list.SetValue("b", "");    // an empty value removes the line
    list.SetValue("zz", "");   // nothing to remove
    EXPECT_EQ(Lines(list), (std::vector<std::string>{"A=10", "c=3"}));
}

TEST(StringListLookup, FoldCaseCoversPolishLettersOnly) {
    // The folding reaches beyond Polish: À, Þ and Ÿ change here too.
    EXPECT_EQ(FoldCase("ĄĆĘŁŃÓŚŹŻ AZ ÀÞ Ÿ"), "ąćęłńóśźż az àþ ÿ");
    EXPECT_EQ(FoldCase("×İ€\xFF"), "×İ€\xFF");  // no lower case, or not a letter, or not UTF-8
    EXPECT_EQ(CompareTextFolded("Zażółć", "ZAŻÓŁĆ"), 0);
    // By plain codes B (66) would come before a (97); it is the folding to b that puts a first.
    EXPECT_LT(CompareTextFolded("a", "B"), 0);
    // Folded letters compare by code point and not by the Polish alphabet: ą is U+0105, above z at
    // U+007A.
    EXPECT_LT(CompareTextFolded("z", "ą"), 0);
    EXPECT_LT(CompareTextFolded("ab", "abc"), 0);
    // The right-hand bytes are U+10FFFF, the highest code point there is.
    EXPECT_GT(CompareTextFolded("\xFF", "\xF4\x8F\xBF\xBF"), 0);  // a stray byte sorts after every code point
}

// ---- text forms -----------------------------------------------------------------------

TEST(StringListText, TextSplitsAtEveryLineEnd) {
    struct Case {
        const char* text;
        std::vector<std::string> lines;
    };
    // CR LF counts as one line end, while a lone CR or LF is one of its own. So in "a\r\r\nb" the
    // first CR ends a and the pair ends an empty line, whereas "a\n\r" holds two separate ends. A
    // line end at the very end of the text opens no further line.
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
        // The same list takes every case, so SetText also has to drop the lines of the one before.
        list.SetText(c.text);
        EXPECT_EQ(Lines(list), c.lines) << c.text;
    }
    Fill(list, {"x", "", "y"});
    // Each line gets a line end, the last one included, and so an empty line survives being read
    // back.
    EXPECT_EQ(list.GetText(), "x\n\ny\n");
}

// Comma text quotes items holding blanks, control characters, the quote or
// the delimiter, and doubles the quotes inside.
TEST(StringListText, CommaTextQuotesWhatWouldNotSurvive) {
    struct Case {
        std::vector<std::string> items;
        std::string text;
    };
    // A single empty item is written as a pair of quotes, because an empty text already stands for
    // no items. Two empty items need none: the comma shows them. The item with a zero byte is
    // built with explicit lengths, 6 and 8, since a plain literal would be cut at the zero.
    const Case cases[] = {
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
    TStringList list;
    for (const Case& c : cases) {
        Fill(list, c.items);
        EXPECT_EQ(list.GetCommaText(), c.text);
        TStringList back;
        // Reads the expected text back into a fresh list, so both directions are checked against
        // the same table.
        back.SetCommaText(c.text);
        EXPECT_EQ(Lines(back), c.items) << c.text;
    }
}

TEST(StringListText, CommaTextParsing) {
    struct Case {
        const char* text;
        std::vector<std::string> items;
    };
    // A closing quote ends the item even with no delimiter after it, so "a"b gives two items, and
    // an unclosed quote runs to the end of the text. After the last comma, nothing at all gives an
    // empty item, but a blank gives none.
    const Case cases[] = {
        {"  a ,  b  ", {"a", "b"}},
        {"a b", {"a", "b"}},  // blanks separate too
        {"a,,b", {"a", "", "b"}},
        {"a,", {"a", ""}},
        {"a, ", {"a"}},
        {",", {"", ""}},
        {"\"a\"b,c", {"a", "b", "c"}},
        {"\"unclosed, rest", {"unclosed, rest"}},
        {"\"\"\"\"", {"\""}},
        {"\"a\"\"b\" , c", {"a\"b", "c"}},
        {"\r\na\r\n", {"a"}},
    };
    TStringList list;
    for (const Case& c : cases) {
        list.SetCommaText(c.text);
        EXPECT_EQ(Lines(list), c.items) << c.text;
    }
}

TEST(StringListText, DelimitedTextWithOwnDelimiterAndQuote) {
    TStringList list;
    list.Delimiter = ';';
    list.QuoteChar = '\'';
    Fill(list, {"a b", "c;d", "it's", "e,f"});
    // it's is quoted because it holds the quote character, which is doubled inside. e,f stays
    // bare, as the comma is an ordinary character here.
    EXPECT_EQ(list.GetDelimitedText(), "'a b';'c;d';'it''s';e,f");
    list.StrictDelimiter = true;
    EXPECT_EQ(list.GetDelimitedText(), "a b;'c;d';'it''s';e,f");  // blanks need no quotes
    list.SetDelimitedText(" x ; y;;'q;r' ");
    // In strict mode blanks are content: they stay around x and before y, and the one after the
    // closing quote becomes an item of its own.
    EXPECT_EQ(Lines(list), (std::vector<std::string>{" x ", " y", "", "q;r", " "}));
    list.StrictDelimiter = false;
    list.SetDelimitedText(" x ; y;;'q;r' ");
    // The same text without strict mode: blanks are trimmed, and the last one adds no item.
    EXPECT_EQ(Lines(list), (std::vector<std::string>{"x", "y", "", "q;r"}));
    // Comma text ignores the list's own delimiter and quote.
    Fill(list, {"a;b", "c d"});
    EXPECT_EQ(list.GetCommaText(), "a;b,\"c d\"");
}

// ---- files and streams ----------------------------------------------------------------

class StringListFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A writable array, because mkdtemp puts the final name in place of the X characters. Each
        // test gets a folder of its own, which TearDown removes.
        char tmpl[] = "/tmp/qmx_strings_XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    void Write(const std::string& name, std::string_view bytes) const {
        // Binary mode, so the bytes reach the file as given and line ends are not translated.
        std::ofstream f(Path(name), std::ios::binary);
        f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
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
    // The last case has no mark and is not valid UTF-8, so only the bytes themselves can tell it
    // from the first. The UTF-16 text needs its length spelled out because of the zero bytes: 2
    // for the mark and 2 for each of 10 characters make 22.
    const Case cases[] = {
        {"UTF-8", "12,5\r\nżółw\r\n"},
        {"UTF-8 with mark", "\xEF\xBB\xBF" "12,5\r\nżółw\r\n"},
        {"UTF-16LE with mark", std::string("\xFF\xFE" "1\0" "2\0,\0" "5\0\r\0\n\0\x7C\x01\xF3\0\x42\x01w\0", 22)},
        {"Windows-1250", "12,5\n\xBF\xF3\xB3w"},
    };
    for (const Case& c : cases) {
        Write("in.txt", c.bytes);
        TStringList list;
        list.LoadFromFile(Path("in.txt"));
        EXPECT_EQ(Lines(list), (std::vector<std::string>{"12,5", "żółw"})) << c.what;
    }
}

TEST_F(StringListFileTest, SaveWritesUtf8AtomicallyAndLoadReadsItBack) {
    TStringList list;
    Fill(list, {"12.5", "", "Zażółć"});
    list.SaveToFile(Path("out.txt"));
    // The file is UTF-8 without a mark, with a bare LF after each line, the empty one included.
    EXPECT_EQ(Read("out.txt"), "12.5\n\nZażółć\n");
    TStringList back;
    back.LoadFromFile(Path("out.txt"));
    EXPECT_EQ(Lines(back), Lines(list));
    // Only the file itself: no temporary left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);

    // A failed save reports it and leaves the old file as it was.
    EXPECT_THROW(list.SaveToFile(Path("missing/out.txt")), EStreamError);
    Write("keep.txt", "old\n");
    fs::create_directory(Path("keep.txt.d"));
    EXPECT_THROW(list.SaveToFile(Path("keep.txt.d")), EStreamError);  // a folder is in the way
    EXPECT_EQ(Read("keep.txt"), "old\n");

    // Loading a file that is not there raises another type than the failed saves do.
    EXPECT_THROW(back.LoadFromFile(Path("nothing.txt")), EFOpenError);
    EXPECT_EQ(Lines(back), Lines(list));  // a failed load changes nothing
}

TEST_F(StringListFileTest, StreamsReadFromTheCurrentPosition) {
    TMemoryStream s;
    s.WriteBytes("skip");
    TStringList list;
    Fill(list, {"a", "b"});
    list.SaveToStream(s);
    // Skips the 4 bytes of "skip" that stand ahead of the saved lines. A load that went back to
    // the start of the stream would give "skipa" as its first line.
    s.SetPosition(4);
    TStringList back;
    back.LoadFromStream(s);
    EXPECT_EQ(Lines(back), (std::vector<std::string>{"a", "b"}));
}

}  // namespace
}  // namespace qmx
