/*
 * Checks groups of chart series twice over: as live objects that switch their members on and off,
 * and as data passing through the component stream. A stored member is a decimal index into the
 * chart's series list. Reading keeps these texts in TempSeries until the chart's Loaded has listed
 * its child series and calls ResolveGroupMembers, which turns them into pointers. TGroupsChart
 * plays the chart in this exchange, and kGroupsText is the reference that written, read and
 * converted groups are compared with. GroupsBlock and Squeeze reduce object texts to tokens first,
 * so indentation and line breaks do not count.
 */
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "charts/engine/engine_context.h"
#include "charts/engine/series.h"
#include "platform/components/component_stream.h"
#include "platform/rtl/files.h"
#include "platform/rtl/streams.h"
#include "test_util/fpc_objtext.h"

namespace qmx {
namespace {

// ---- the groups' own behaviour -----------------------------------------------------------------
struct GroupsFixture : ::testing::Test {
    TComponent chart{nullptr};
    TChartSeriesList list{&chart};
    // Declared last, so the series are destroyed first, while the list and the groups that may
    // still point at them exist.
    std::vector<std::unique_ptr<TChartSeries>> series;
    // The fixture owns the series; the list only receives a pointer. The returned reference stays
    // valid when the vector grows, because only the unique_ptrs move.
    TChartSeries& Make(bool active = true) {
        series.push_back(std::make_unique<TChartSeries>(nullptr));
        series.back()->SetActive(active);
        list.Add(series.back().get());
        return *series.back();
    }
};

using SeriesGroup = GroupsFixture;

// The number is the count including the new group, so the first is "Group1". A group built without
// a collection gets the bare name and its member list has no owner, while GetGroup(1), the second
// by zero-based index, reports the chart.
TEST_F(SeriesGroup, NewGroupsAreNumberedByTheCollectionsCount) {
    TSeriesGroups& groups = list.Groups();
    EXPECT_EQ(groups.AddAs<TSeriesGroup>()->GetName(), "Group1");
    EXPECT_EQ(groups.AddAs<TSeriesGroup>()->GetName(), "Group2");
    TSeriesGroup loose(nullptr);
    EXPECT_EQ(loose.GetName(), "Group");
    EXPECT_EQ(loose.Series().Owner(), nullptr);
    EXPECT_EQ(groups.GetGroup(1).Series().Owner(), &chart);
}

// The state is derived from the members: all active gives gaYes, none gaNo, a mixture gaSome.
// Setting gaYes or gaNo writes every member; setting gaSome has no single meaning for them and
// leaves them alone.
TEST_F(SeriesGroup, ActiveStateFollowsTheMembersAndSwitchesThemTogether) {
    struct Case {
        std::vector<bool> members;
        TSeriesGroupActive before;
        TSeriesGroupActive set;
        std::vector<bool> after;
    };
    const Case cases[] = {
        {{}, gaYes, gaNo, {}},  // no members: gaYes, and gaNo changes nothing
        {{true, true, false}, gaSome, gaSome, {true, true, false}},
        {{true, true, false}, gaSome, gaNo, {false, false, false}},
        {{true, true, false}, gaSome, gaYes, {true, true, true}},
        {{false, false}, gaNo, gaYes, {true, true}},
        {{true}, gaYes, gaYes, {true}},
    };
    for (const Case& c : cases) {
        // Groups of earlier cases stay in the list under the same name "g", so the case works
        // through the returned reference. Its series are new as well, which keeps the cases
        // independent.
        TSeriesGroup& g = list.AddGroup("g");
        for (bool active : c.members) g.Add(Make(active));
        EXPECT_EQ(g.GetActive(), c.before);
        g.SetActive(c.set);
        std::vector<bool> after;
        for (TChartSeries* s : g.Series()) after.push_back(s->GetActive());
        EXPECT_EQ(after, c.after);
    }
}

TEST_F(SeriesGroup, GroupOfSeriesAssignAndFreedMembers) {
    TChartSeries &a = Make(), &b = Make();
    // Not added to the chart's list: a group accepts a series the list does not hold.
    auto gone = std::make_unique<TChartSeries>(nullptr);
    TSeriesGroup& first = list.AddGroup("first");
    TSeriesGroup& second = list.AddGroup("second");
    second.Add(b);
    second.Add(*gone);
    EXPECT_EQ(list.Groups().GroupOfSeries(&b), 1);
    EXPECT_EQ(list.Groups().GroupOfSeries(&a), -1);

    // Assign takes over the name and the members but leaves the source as it was. Series b is then
    // in both groups, and GroupOfSeries gives the lowest index, 0 instead of the earlier 1.
    first.Assign(second);
    EXPECT_EQ(first.GetName(), "second");
    EXPECT_EQ(first.Series().Items(), second.Series().Items());
    EXPECT_EQ(list.Groups().GroupOfSeries(&b), 0);

    // A freed member leaves every group it was in.
    gone.reset();
    EXPECT_EQ(first.Series().Items(), std::vector<TChartSeries*>{&b});
    EXPECT_EQ(second.Series().Items(), std::vector<TChartSeries*>{&b});
    // Only the active b is left, so the state is computed from the remaining members.
    EXPECT_EQ(second.GetActive(), gaYes);
}

// ---- the "Series" stream -----------------------------------------------------------------------
// A chart as far as its groups see it: a series list whose series are its
// streamed children, the groups published, and the members resolved at the
// end of reading.
class TGroupsChart : public TComponent {
    QMX_DECLARE_CLASS(TGroupsChart)
public:
    explicit TGroupsChart(TComponent* owner) : TComponent(owner), list(this) {}
    // The owned series must be freed in this body. The list is a member and is gone before the
    // base class destructor runs, so series freed there would outlive the list they are registered
    // in.
    ~TGroupsChart() override {
        Destroying();
        DestroyComponents();
    }
    // The chart is the owner of the new series and frees it in DestroyComponents. The order of the
    // calls fixes the indexes under which group members are stored.
    TChartSeries& AddSeries(const std::string& name) {
        auto* s = new TChartSeries(this);
        s->SetName(name);
        list.Add(s);
        return *s;
    }
    TSeriesGroups* GetGroups() const { return &list.Groups(); }
    // Children are handed out in list order, so the order of the objects in the file agrees with
    // the indexes the groups write.
    void GetChildren(const std::function<void(TComponent*)>& proc, TComponent*) override {
        for (TChartSeries* s : list) proc(s);
    }
    // Series created by the reader are owned by the chart but not yet in its list. The IndexOf
    // check keeps a series that is already listed from being added twice.
    void Loaded() override {
        TComponent::Loaded();
        for (int i = 0; i < ComponentCount(); ++i)
            if (auto* s = dynamic_cast<TChartSeries*>(Components(i)); s && list.IndexOf(s) < 0) list.Add(s);
        // Must follow the loop: the stored indexes are checked against the list's count, and
        // before the loop a freshly read chart has no listed series.
        if (Resolve) list.ResolveGroupMembers();
    }
    TChartSeriesList list;
    // Set to false to keep the stored texts in TempSeries after reading, so that a test can look
    // at them and resolve them itself.
    bool Resolve = true;
};

// clang-format off
QMX_BEGIN_CLASS(TGroupsChart, TComponent)
    .Obj("SeriesGroups", &TGroupsChart::GetGroups)
        .Stored([](const TGroupsChart& c) { return c.list.Groups().Count() > 0; })
QMX_END_CLASS()
// clang-format on

// Layout-insensitive form of an object text: its tokens, brackets apart.
std::string Squeeze(const std::string& text) {
    // The brackets get spaces on both sides before the text is split at white space: "Series =
    // ('0')" becomes "Series = ( '0' ) ". Each token is followed by one space, the last one too,
    // so compare only squeezed texts with each other.
    std::string spaced;
    for (char ch : text) {
        if (ch == '(' || ch == ')' || ch == '<' || ch == '>') spaced += std::string(" ") + ch + " ";
        else spaced += ch;
    }
    std::istringstream in(spaced);
    std::string out, word;
    while (in >> word) out += word + " ";
    return out;
}

// The SeriesGroups block of a chart's object text.
std::string GroupsBlock(const std::string& text) {
    const auto from = text.find("SeriesGroups = <");
    if (from == std::string::npos) return {};
    // The block ends at the first '>' after its start, so a name containing '>' or a nested
    // collection would cut it short. Without a block the result is empty and cannot equal the one
    // from kGroupsText.
    return Squeeze(text.substr(from, text.find('>', from) + 1 - from));
}

// Gives the binary form; callers pass it through a converter before comparing texts.
std::string WriteChart(TGroupsChart& chart) {
    TMemoryStream m;
    WriteComponentToStream(chart, m);
    return m.DataString();
}

struct GroupsStream : ::testing::Test {
    // Declared before engine, whose constructor takes it. The context brings in the chart types,
    // so only the test's own chart class is registered by hand.
    TClassRegistry registry;
    TChartEngineContext engine{registry};
    GroupsStream() { registry.Register<TGroupsChart>(); }

    // Reads a chart from object text into chart.
    void ReadText(TGroupsChart& chart, const std::string& text) {
        // Passing the chart makes the reader fill this object instead of creating one. Loaded runs
        // within the call, so an error from resolving the groups comes out of here.
        TMemoryStream m(ObjectTextToBinary(text));
        ReadComponentFromStream(m, registry, &chart);
    }
};

// The members are stored as their indexes in the chart's series list, as
// decimal texts; a group without members has no "Series".
const char* const kGroupsText = R"(object Chart: TGroupsChart
  SeriesGroups = <
    item
      Name = 'Lasers'
      Series = (
        '2'
        '0')
    end
    item
      Active = gaSome
      Name = 'Mixed'
      Series = (
        '1'
        '2')
    end
    item
      Name = 'Empty'
    end>
  object A: TChartSeries
  end
  object B: TChartSeries
    Active = False
  end
  object C: TChartSeries
  end
end
)";

// Members keep the order in which they joined the group: C, then A is stored as '2', '0', not
// sorted. B is inactive and C active, so "Mixed" writes gaSome, while the gaYes of the other two
// groups is the default and is left out.
TEST_F(GroupsStream, MembersAreWrittenAsIndexesInTheChartsSeriesList) {
    TGroupsChart chart(nullptr);
    chart.SetName("Chart");
    TChartSeries& a = chart.AddSeries("A");
    TChartSeries& b = chart.AddSeries("B");
    TChartSeries& c = chart.AddSeries("C");
    b.SetActive(false);
    TSeriesGroup& lasers = chart.list.AddGroup("Lasers");
    lasers.Add(c);
    lasers.Add(a);
    TSeriesGroup& mixed = chart.list.AddGroup("Mixed");
    mixed.Add(b);
    mixed.Add(c);
    chart.list.AddGroup("Empty");

    const std::string text = ObjectBinaryToText(WriteChart(chart));
    EXPECT_EQ(GroupsBlock(text), GroupsBlock(kGroupsText)) << text;
}

// In the text the groups stand before the series they refer to, so '2' cannot be looked up while
// the group is read. After loading it is list[2], and the texts in TempSeries have been used up.
TEST_F(GroupsStream, ReadingResolvesTheIndexesWhenTheChartHasLoaded) {
    TGroupsChart chart(nullptr);
    ReadText(chart, kGroupsText);
    ASSERT_EQ(chart.list.Count(), 3);
    TSeriesGroups& groups = chart.list.Groups();
    ASSERT_EQ(groups.Count(), 3);
    EXPECT_EQ(groups.GetGroup(0).Series().Items(), (std::vector<TChartSeries*>{chart.list[2], chart.list[0]}));
    EXPECT_EQ(groups.GetGroup(1).Series().Items(), (std::vector<TChartSeries*>{chart.list[1], chart.list[2]}));
    EXPECT_EQ(groups.GetGroup(1).GetActive(), gaSome);
    EXPECT_EQ(groups.GetGroup(2).Series().Count(), 0);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(groups.GetGroup(i).TempSeries().empty());
    // And it writes back the same.
    EXPECT_EQ(GroupsBlock(ObjectBinaryToText(WriteChart(chart))), GroupsBlock(kGroupsText));
}

// A member the chart does not list (taken out of the chart, still alive)
// has no index: it is not written, so the file stays readable.
TEST_F(GroupsStream, MembersTheChartDoesNotListAreNotWritten) {
    TGroupsChart chart(nullptr);
    chart.SetName("Chart");
    TChartSeries& a = chart.AddSeries("A");
    // Destroyed before the chart, so it can still take itself out of the groups.
    TChartSeries outside(nullptr);
    TSeriesGroup& some = chart.list.AddGroup("Some");
    some.Add(outside);
    some.Add(a);
    chart.list.AddGroup("Outside").Add(outside);

    const std::string binary = WriteChart(chart);
    EXPECT_EQ(GroupsBlock(ObjectBinaryToText(binary)),
              Squeeze("SeriesGroups = < item Name = 'Some' Series = ( '0') end item Name = 'Outside' end>"));
    // Index '0' has to mean A again: the skipped member before it must not shift the numbering or
    // make reading fail.
    TGroupsChart back(nullptr);
    TMemoryStream m(binary);
    ReadComponentFromStream(m, registry, &back);
    EXPECT_EQ(back.list.Groups().GetGroup(0).Series().Items(), std::vector<TChartSeries*>{back.list[0]});
}

// Stored indexes come from files: each is checked against the series count.
TEST_F(GroupsStream, ABadStoredIndexIsAReadingErrorAndLeavesTheGroupConsistent) {
    // Three series make 0 to 2 the valid range. "3" is just past it, and "2147483648" is one more
    // than a 32-bit int holds, so it must be refused and not wrap to a negative number.
    const std::vector<std::string> bad = {"3", "-1", "abc", "", "1.5", "99999999999", "2147483648"};
    for (const std::string& index : bad) {
        SCOPED_TRACE("index '" + index + "'");
        // The bad index stands between two good ones, which shows that '0' and '1' are dropped
        // with it and the group is not half filled.
        const std::string text =
            "object Chart: TGroupsChart\n"
            "  SeriesGroups = <\n"
            "    item\n      Name = 'Bad'\n      Series = ('0' '" +
            index +
            "' '1')\n    end\n"
            "    item\n      Name = 'Good'\n      Series = ('2')\n    end>\n"
            "  object A: TChartSeries\n  end\n"
            "  object B: TChartSeries\n  end\n"
            "  object C: TChartSeries\n  end\n"
            "end\n";
        // Created outside the try block, so its groups can be examined after the exception.
        TGroupsChart chart(nullptr);
        try {
            ReadText(chart, text);
            ADD_FAILURE() << "read without an error";
        } catch (const EReadError& e) {
            // The message gives the path to the property, with the zero-based number of the group,
            // and quotes the text as stored.
            EXPECT_EQ(std::string(e.what()),
                      "Error reading Chart.SeriesGroups[0].Series: '" + index + "' is not a valid series index");
        }
        TSeriesGroups& groups = chart.list.Groups();
        ASSERT_EQ(groups.Count(), 2);
        EXPECT_EQ(groups.GetGroup(0).Series().Count(), 0);
        EXPECT_TRUE(groups.GetGroup(0).TempSeries().empty());
        // The other group is resolved all the same.
        EXPECT_EQ(groups.GetGroup(1).Series().Items(), std::vector<TChartSeries*>{chart.list[2]});
    }
}

TEST_F(GroupsStream, AFailingGroupKeepsTheMembersItHad) {
    TGroupsChart chart(nullptr);
    chart.Resolve = false;
    ReadText(chart,
             "object Chart: TGroupsChart\n  SeriesGroups = <\n    item\n      Name = 'g'\n"
             "      Series = ('0' '1')\n    end>\n"
             "  object A: TChartSeries\n  end\nend\n");
    TSeriesGroup& g = chart.list.Groups().GetGroup(0);
    EXPECT_EQ(g.TempSeries(), (std::vector<std::string>{"0", "1"}));
    TChartSeries& a = *chart.list[0];
    // The group gets a live member while its stored texts are still pending, so the failure below
    // has something to preserve.
    g.Add(a);
    // '0' is valid but '1' is not. Members are replaced only when the whole list resolves, so the
    // group keeps a, and the pending texts are discarded.
    EXPECT_THROW(chart.list.ResolveGroupMembers(), EReadError);  // one series only
    EXPECT_EQ(g.Series().Items(), std::vector<TChartSeries*>{&a});
    EXPECT_TRUE(g.TempSeries().empty());
}

// ---- against Free Pascal's converters ---------------------------------------------------------
class GroupsFpc : public test::TFpcObjTextSuite<GroupsStream> {
protected:
    // mode "b2t" or "t2b"; the error text when the conversion failed.
    static std::string Convert(const std::string& mode, const std::string& input, bool& ok) {
        const auto r = fpc_->Convert(mode, input);
        ok = r.Ok;
        return r.Output;
    }
};

// Free Pascal's own converter decodes the binary written here, so an error shared by this reader
// and writer cannot hide.
TEST_F(GroupsFpc, TheRuntimeReadsTheWrittenGroupsAsTheTextSays) {
    TGroupsChart chart(nullptr);
    ReadText(chart, kGroupsText);
    bool ok = false;
    const std::string text = Convert("b2t", WriteChart(chart), ok);
    ASSERT_TRUE(ok) << text;
    EXPECT_EQ(GroupsBlock(text), GroupsBlock(kGroupsText)) << text;
}

TEST_F(GroupsFpc, GroupsTheRuntimeWritesReadBack) {
    bool ok = false;
    const std::string binary = Convert("t2b", kGroupsText, ok);
    // When the conversion fails, binary holds the error text and must not be passed to the reader.
    ASSERT_TRUE(ok) << binary;
    TGroupsChart chart(nullptr);
    TMemoryStream m(binary);
    ReadComponentFromStream(m, registry, &chart);
    TSeriesGroups& groups = chart.list.Groups();
    ASSERT_EQ(groups.Count(), 3);
    EXPECT_EQ(groups.GetGroup(0).Series().Items(), (std::vector<TChartSeries*>{chart.list[2], chart.list[0]}));
    EXPECT_EQ(groups.GetGroup(1).Series().Items(), (std::vector<TChartSeries*>{chart.list[1], chart.list[2]}));
    EXPECT_EQ(groups.GetGroup(2).Series().Count(), 0);
}

}  // namespace
}  // namespace qmx
