// A whole chart through the form stream: its custom axes (the CustomAxes
// collection, the series' index into it), its series as streamed children
// that join the chart when read, their points ("Data"), marks items
// ("Items") and the series groups. The Free Pascal runtime's converters
// read what we write and write what we read.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "charts/engine/engine_context.h"
#include "charts/engine/series.h"
#include "engine_test_chart.h"
#include "platform/components/component_stream.h"
#include "platform/rtl/streams.h"
#include "test_util/fpc_objtext.h"

namespace qmx::test {
namespace {

// Layout-insensitive form of an object text: its tokens, brackets apart.
std::string Squeeze(const std::string& text) {
    std::string spaced;
    for (char ch : text) {
        if (ch == '(' || ch == ')' || ch == '<' || ch == '>' || ch == '{' || ch == '}')
            spaced += std::string(" ") + ch + " ";
        else spaced += ch;
    }
    std::istringstream in(spaced);
    std::string out, word;
    while (in >> word) out += word + " ";
    return out;
}

// The text from "name = <" to its closing ">" (collections do not nest here).
std::string CollectionBlock(const std::string& text, const std::string& name) {
    const auto from = text.find(name + " = <");
    if (from == std::string::npos) return {};
    return Squeeze(text.substr(from, text.find('>', from) + 1 - from));
}

// The lines of the object "name" up to its first nested object or its end.
std::string ObjectHead(const std::string& text, const std::string& name) {
    const auto from = text.find("object " + name + ":");
    if (from == std::string::npos) return {};
    const auto nested = text.find("object ", from + 1);
    const auto end = text.find("\n  end", from);
    return text.substr(from, std::min(nested, end) - from);
}

struct ChartStream : ::testing::Test {
    static void SetUpTestSuite() { EnsureGuiSession(); }
    TClassRegistry registry;
    TChartEngineContext engine{registry};
    TChartCanvasLibrary lib;
    ChartStream() {
        registry.Register<TEngineTestChart>();
        registry.Register<TEngineTestSeries>();
    }

    std::unique_ptr<TEngineTestChart> NewChart() {
        auto c = std::make_unique<TEngineTestChart>(nullptr, &lib);
        c->SetBounds(0, 0, 600, 400);
        return c;
    }
    static TEngineTestSeries& AddSeries(TEngineTestChart& chart, const std::string& name) {
        auto* s = new TEngineTestSeries(&chart);
        s->SetName(name);
        chart.AttachSeries(*s);
        return *s;
    }
    static std::string Write(TComponent& root) {
        TMemoryStream m;
        WriteComponentToStream(root, m);
        return m.DataString();
    }
    void Read(TComponent& root, const std::string& binary) {
        TMemoryStream m(binary);
        ReadComponentFromStream(m, registry, &root);
    }
    void ReadText(TComponent& root, const std::string& text) { Read(root, ObjectTextToBinary(text)); }
};

// ---- custom axes -----------------------------------------------------------------------------------
// A custom axis streams as an item of CustomAxes with the axis' own property
// names; Horizontal is written for every custom axis, the rest when not at
// its default.
TEST_F(ChartStream, CustomAxesAreItemsWithTheAxisOwnPropertyNames) {
    auto chart = NewChart();
    chart->SetName("Chart");
    chart->AddCustomAxis(true);
    TChartAxis& lower = chart->AddCustomAxis(false);
    lower.SetStartPosition(50);
    lower.SetInverted(true);
    lower.Title().SetCaption("mm");
    const std::string text = ObjectBinaryToText(Write(*chart));
    EXPECT_EQ(CollectionBlock(text, "CustomAxes"),
              Squeeze("CustomAxes = < item Horizontal = True end "
                      "item Inverted = True Horizontal = False StartPosition = 50.000000000000000000 "
                      "Title.Caption = 'mm' end >"))
        << text;

    // A chart without custom axes writes none.
    auto plain = NewChart();
    plain->SetName("Plain");
    EXPECT_EQ(ObjectBinaryToText(Write(*plain)).find("CustomAxes"), std::string::npos);
}

TEST_F(ChartStream, ReadCustomAxesJoinTheAxesListAfterTheStandardOnes) {
    auto chart = NewChart();
    // Axes the chart had before are replaced by the stream's.
    chart->AddCustomAxis(true).SetEndPosition(10);
    ReadText(*chart,
             "object Chart: TEngineTestChart\n"
             "  CustomAxes = <\n"
             "    item\n      Horizontal = True\n      EndPosition = 40.0\n    end\n"
             "    item\n      Horizontal = False\n      StartPosition = 60.0\n      Visible = False\n    end>\n"
             "end\n");
    ASSERT_EQ(chart->CustomAxisCount(), 2);
    TChartAxis& a = chart->CustomAxis(0);
    TChartAxis& b = chart->CustomAxis(1);
    EXPECT_TRUE(a.GetHorizontal());
    EXPECT_EQ(a.GetEndPosition(), 40);
    EXPECT_FALSE(b.GetHorizontal());
    EXPECT_EQ(b.GetStartPosition(), 60);
    EXPECT_FALSE(b.GetVisible());
    EXPECT_TRUE(a.IsCustom());
    EXPECT_EQ(a.Panel(), &chart->AxisLink());
    ASSERT_EQ(chart->AxesList().Count(), 8);
    EXPECT_EQ(&chart->AxesList()[0], &chart->BottomAxis());
    EXPECT_EQ(&chart->AxesList()[5], &chart->DepthTopAxis());
    EXPECT_EQ(&chart->AxesList()[6], &a);
    EXPECT_EQ(&chart->AxesList()[7], &b);
    EXPECT_TRUE(chart->RepaintEnabled);
}

// The axes list follows the collection: axes made, moved and freed through
// it, or through the chart's own calls.
TEST_F(ChartStream, TheAxesListFollowsTheCollection) {
    auto chart = NewChart();
    auto custom = [&] {
        std::vector<TChartAxis*> v;
        for (int i = 6; i < chart->AxesList().Count(); ++i) v.push_back(&chart->AxesList()[i]);
        return v;
    };
    TChartAxis& a = chart->AddCustomAxis(true);
    TChartAxis& b = chart->CustomAxes().AddAxis();
    TChartAxis& c = chart->AddCustomAxis(false);
    EXPECT_EQ(custom(), (std::vector<TChartAxis*>{&a, &b, &c}));
    c.SetIndex(0);
    EXPECT_EQ(custom(), (std::vector<TChartAxis*>{&c, &a, &b}));
    EXPECT_EQ(&chart->CustomAxis(0), &c);
    chart->CustomAxes().Delete(1);  // a
    EXPECT_EQ(custom(), (std::vector<TChartAxis*>{&c, &b}));
    chart->RemoveCustomAxis(c);
    EXPECT_EQ(custom(), std::vector<TChartAxis*>{&b});
    chart->CustomAxes().Clear();
    EXPECT_EQ(chart->AxesList().Count(), 6);
    EXPECT_EQ(chart->CustomAxisCount(), 0);
}

// A series drawn against a custom axis that goes falls back to the
// standard axis of its side, whichever way the axis goes.
TEST_F(ChartStream, SeriesLetGoOfACustomAxisThatIsFreed) {
    struct Case {
        const char* how;
        void (*free)(TEngineTestChart&, TChartAxis&);
    };
    const Case cases[] = {
        {"RemoveCustomAxis", [](TEngineTestChart& c, TChartAxis& a) { c.RemoveCustomAxis(a); }},
        {"collection Delete", [](TEngineTestChart& c, TChartAxis& a) { c.CustomAxes().Delete(a.Index()); }},
        {"collection Clear", [](TEngineTestChart& c, TChartAxis&) { c.CustomAxes().Clear(); }},
        {"Assign of a chart without",
         [](TEngineTestChart& c, TChartAxis&) {
             TEngineTestChart other(nullptr);
             c.Assign(other);
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.how);
        auto chart = NewChart();
        TEngineTestSeries& s = AddSeries(*chart, "S");
        TChartAxis& h = chart->AddCustomAxis(true);
        TChartAxis& v = chart->AddCustomAxis(false);
        s.SetCustomHorizAxis(&h);
        s.SetCustomVertAxis(&v);
        ASSERT_EQ(s.HorizAxisRef(), &h);
        k.free(*chart, h);
        if (chart->CustomAxisCount() == 1) chart->RemoveCustomAxis(v);
        EXPECT_EQ(s.GetCustomHorizAxis(), nullptr);
        EXPECT_EQ(s.GetCustomVertAxis(), nullptr);
        EXPECT_EQ(s.GetHorizAxis(), aBottomAxis);
        EXPECT_EQ(s.GetVertAxis(), aLeftAxis);
        EXPECT_EQ(s.HorizAxisRef(), &chart->BottomAxis());
        EXPECT_EQ(s.VertAxisRef(), &chart->LeftAxis());
        EXPECT_EQ(chart->AxesList().Count(), 6);
    }
}

TEST_F(ChartStream, AssignCopiesTheCustomAxesIntoTheChartsOwn) {
    auto source = NewChart();
    source->AddCustomAxis(true).SetEndPosition(30);
    source->AddCustomAxis(false).SetLogarithmicBase(2);
    auto copy = NewChart();
    copy->AddCustomAxis(false);
    copy->Assign(*source);
    ASSERT_EQ(copy->CustomAxisCount(), 2);
    EXPECT_NE(&copy->CustomAxis(0), &source->CustomAxis(0));
    EXPECT_TRUE(copy->CustomAxis(0).GetHorizontal());
    EXPECT_EQ(copy->CustomAxis(0).GetEndPosition(), 30);
    EXPECT_FALSE(copy->CustomAxis(1).GetHorizontal());
    EXPECT_EQ(copy->CustomAxis(1).GetLogarithmicBase(), 2);
    EXPECT_EQ(copy->CustomAxis(1).Panel(), &copy->AxisLink());
    ASSERT_EQ(copy->AxesList().Count(), 8);
    EXPECT_EQ(&copy->AxesList()[7], &copy->CustomAxis(1));
    EXPECT_EQ(source->AxesList().Count(), 8);
}

// The index a series stores comes from a file: one the read collection
// does not have is a reading error naming the property, and the series
// keeps the standard axis of its side.
TEST_F(ChartStream, ASeriesCustomAxisIndexResolvesAgainstTheReadCollection) {
    struct Case {
        const char* prop;
        int index;
        bool ok;
    };
    const Case cases[] = {
        {"CustomVertAxis", 1, true},    {"CustomHorizAxis", 0, true},          {"CustomVertAxis", 2, false},
        {"CustomHorizAxis", -1, false}, {"CustomVertAxis", 2147483647, false},
    };
    for (const Case& k : cases) {
        const std::string prop = k.prop;
        SCOPED_TRACE(prop + " = " + std::to_string(k.index));
        const bool horizontal = prop == "CustomHorizAxis";
        const std::string text =
            "object Chart: TEngineTestChart\n"
            "  CustomAxes = <\n"
            "    item\n      Horizontal = True\n    end\n"
            "    item\n      Horizontal = False\n    end>\n"
            "  object S: TEngineTestSeries\n"
            "    " +
            prop + " = " + std::to_string(k.index) +
            "\n"
            "  end\n"
            "end\n";
        auto chart = NewChart();
        if (k.ok) {
            ASSERT_NO_THROW(ReadText(*chart, text));
            ASSERT_EQ(chart->NumberOfSeries(), 1);
            TChartSeries& s = *chart->SeriesAt(0);
            TChartAxis& axis = chart->CustomAxis(k.index);
            if (horizontal) {
                EXPECT_EQ(s.GetCustomHorizAxis(), &axis);
                EXPECT_EQ(s.GetHorizAxis(), aCustomHorizAxis);
                EXPECT_EQ(s.HorizAxisRef(), &axis);
            } else {
                EXPECT_EQ(s.GetCustomVertAxis(), &axis);
                EXPECT_EQ(s.GetVertAxis(), aCustomVertAxis);
                EXPECT_EQ(s.VertAxisRef(), &axis);
            }
            // And writes the same index back.
            const std::string back = ObjectBinaryToText(Write(*chart));
            EXPECT_NE(back.find(prop + " = " + std::to_string(k.index)), std::string::npos) << back;
            continue;
        }
        try {
            ReadText(*chart, text);
            ADD_FAILURE() << "read without an error";
        } catch (const EReadError& e) {
            EXPECT_NE(std::string(e.what()).find(prop), std::string::npos) << e.what();
        }
        // Whatever was read stays consistent: the series, when it is still
        // there, is on its standard axes.
        for (int i = 0; i < chart->NumberOfSeries(); ++i) {
            TChartSeries& s = *chart->SeriesAt(i);
            EXPECT_EQ(s.HorizAxisRef(), &chart->BottomAxis());
            EXPECT_EQ(s.VertAxisRef(), &chart->LeftAxis());
        }
    }
}

// ---- a whole chart ---------------------------------------------------------------------------------
// Two series with points, labels and colours; marks items with their own
// texts; a group of both; one series on a custom axis.
struct WholeChart : ChartStream {
    std::unique_ptr<TEngineTestChart> chart = NewChart();
    TEngineTestSeries* a = nullptr;
    TEngineTestSeries* b = nullptr;

    void SetUp() override {
        chart->SetName("Chart");
        a = &AddSeries(*chart, "SeriesA");
        b = &AddSeries(*chart, "SeriesB");
        a->SetTitle("Position");
        a->AddPointXY(0, 1.5, "start", clRed);
        a->AddPointXY(1, -2.25, "", clDefault);
        a->AddPointXY(2.5, 1e6, "end", 0x00123456);
        a->Marks().SetVisible(true);
        a->Marks().Items().GetItem(0).Text = {"first"};
        a->Marks().Items().GetItem(2).Text = {"last", "line two"};
        b->AddPointXY(10, 100, "Č1");
        b->AddPointXY(20, 200, "", clBlue);
        b->Marks().Items().GetItem(1).Text = {"b1"};
        // A's own horizontal axis first, so B's vertical one is index 1.
        a->SetCustomHorizAxis(&chart->AddCustomAxis(true));
        TChartAxis& axis = chart->AddCustomAxis(false);
        axis.SetStartPosition(50);
        b->SetCustomVertAxis(&axis);
        TSeriesGroup& both = chart->SeriesListObject().AddGroup("Both");
        both.Add(*b);
        both.Add(*a);
    }

    struct Point {
        double x, y;
        std::string label;
        TColor color;
        bool operator==(const Point&) const = default;
    };
    static std::vector<Point> Points(const TChartSeries& s) {
        std::vector<Point> v;
        for (int i = 0; i < s.PointCount(); ++i)
            v.push_back({s.XValues().Values()[static_cast<size_t>(i)], s.YValues().Values()[static_cast<size_t>(i)],
                         s.GetPointLabel(i), s.GetStoredPointColor(i)});
        return v;
    }
    static std::vector<std::vector<std::string>> ItemTexts(const TChartSeries& s) {
        std::vector<std::vector<std::string>> v;
        const TMarksItems& items = const_cast<TChartSeries&>(s).Marks().Items();
        for (int i = 0; i < items.Count(); ++i) {
            const TMarksItem* item = items.Existing(i);
            v.push_back(item ? item->Text : std::vector<std::string>{});
        }
        return v;
    }

    // The fresh chart has what the written one had, and its series belong
    // to it.
    void ExpectSameChart(TEngineTestChart& read) {
        ASSERT_EQ(read.NumberOfSeries(), 2);
        TChartSeries& ra = *read.SeriesAt(0);
        TChartSeries& rb = *read.SeriesAt(1);
        EXPECT_EQ(ra.GetName(), "SeriesA");
        EXPECT_EQ(rb.GetName(), "SeriesB");
        EXPECT_EQ(ra.GetTitle(), "Position");
        for (TChartSeries* s : {&ra, &rb}) {
            EXPECT_EQ(s->ParentChart(), static_cast<ISeriesParentChart*>(&read));
            EXPECT_TRUE(s->HasParent());
            EXPECT_EQ(s->GetParentComponent(), &read);
            EXPECT_EQ(s->Owner(), &read);
        }
        EXPECT_EQ(Points(ra), Points(*a));
        EXPECT_EQ(Points(rb), Points(*b));
        EXPECT_EQ(ItemTexts(ra), ItemTexts(*a));
        EXPECT_EQ(ItemTexts(rb), ItemTexts(*b));
        EXPECT_TRUE(ra.Marks().GetVisible());
        ASSERT_EQ(read.SeriesGroups().Count(), 1);
        EXPECT_EQ(read.SeriesGroups().GetGroup(0).GetName(), "Both");
        EXPECT_EQ(read.SeriesGroups().GetGroup(0).Series().Items(), (std::vector<TChartSeries*>{&rb, &ra}));
        ASSERT_EQ(read.CustomAxisCount(), 2);
        TChartAxis& horiz = read.CustomAxis(0);
        TChartAxis& vert = read.CustomAxis(1);
        EXPECT_TRUE(horiz.GetHorizontal());
        EXPECT_FALSE(vert.GetHorizontal());
        EXPECT_EQ(vert.GetStartPosition(), 50);
        ASSERT_EQ(read.AxesList().Count(), 8);
        EXPECT_EQ(&read.AxesList()[6], &horiz);
        EXPECT_EQ(&read.AxesList()[7], &vert);
        EXPECT_EQ(ra.GetCustomHorizAxis(), &horiz);
        EXPECT_EQ(ra.HorizAxisRef(), &horiz);
        EXPECT_EQ(ra.VertAxisRef(), &read.LeftAxis());
        EXPECT_EQ(rb.GetCustomVertAxis(), &vert);
        EXPECT_EQ(rb.VertAxisRef(), &vert);
        EXPECT_EQ(rb.HorizAxisRef(), &read.BottomAxis());
        EXPECT_TRUE(read.RepaintEnabled);
    }
};

TEST_F(WholeChart, ReadsBackIntoAFreshChart) {
    const std::string binary = Write(*chart);
    auto read = NewChart();
    Read(*read, binary);
    ExpectSameChart(*read);
    // The series that were read belong to the chart: drawing reaches them.
    read->DrawRecorded();
    EXPECT_EQ(static_cast<TEngineTestSeries*>(read->SeriesAt(1))->Drawn, (std::vector<int>{0, 1}));
}

// The stream's parent of a series is its chart: another chart takes it
// over, anything else (no parent, a component that is no chart) leaves it
// where it is.
TEST_F(WholeChart, ASeriesJoinsOnlyAChartAsItsParent) {
    TEngineTestSeries& s = *a;
    EXPECT_TRUE(s.HasParent());
    EXPECT_EQ(s.GetParentComponent(), chart.get());
    TComponent notAChart(nullptr);
    for (TComponent* parent : {&notAChart, static_cast<TComponent*>(nullptr)}) {
        s.SetParentComponent(parent);
        EXPECT_EQ(s.ParentChart(), static_cast<ISeriesParentChart*>(chart.get()));
    }
    auto other = NewChart();
    s.SetParentComponent(other.get());
    EXPECT_EQ(s.ParentChart(), static_cast<ISeriesParentChart*>(other.get()));
    EXPECT_EQ(s.GetParentComponent(), other.get());
    EXPECT_EQ(other->NumberOfSeries(), 1);
    EXPECT_EQ(chart->NumberOfSeries(), 1);
    s.SetParentChart(nullptr);
    EXPECT_EQ(s.GetParentComponent(), nullptr);
}

// ---- against Free Pascal's converters --------------------------------------------------------------
using WholeChartFpc = TFpcObjTextSuite<WholeChart>;

TEST_F(WholeChartFpc, TheRuntimeReadsTheChartAndWritesItBackForOurReader) {
    const std::string binary = Write(*chart);
    const auto text = fpc_->Convert("b2t", binary);
    ASSERT_TRUE(text.Ok) << text.Output;
    const std::string& t = text.Output;

    // The objects: the chart with its two series nested in it.
    EXPECT_EQ(t.rfind("object Chart: TEngineTestChart", 0), 0u) << t;
    EXPECT_NE(t.find("\n  object SeriesA: TEngineTestSeries"), std::string::npos) << t;
    EXPECT_NE(t.find("\n  object SeriesB: TEngineTestSeries"), std::string::npos) << t;
    // The chart's collections.
    EXPECT_EQ(CollectionBlock(t, "CustomAxes"),
              Squeeze("CustomAxes = < item Horizontal = True end "
                      "item Horizontal = False StartPosition = 5.00000000000000000000E+0001 end >"))
        << t;
    EXPECT_EQ(CollectionBlock(t, "SeriesGroups"),
              Squeeze("SeriesGroups = < item Name = 'Both' Series = ( '1' '0' ) end >"))
        << t;
    // Each series: its points, the marks items, and B's axis by index.
    const std::string headA = ObjectHead(t, "SeriesA");
    const std::string headB = ObjectHead(t, "SeriesB");
    for (const std::string* head : {&headA, &headB}) {
        EXPECT_NE(head->find("Data = {"), std::string::npos) << *head;
        EXPECT_NE(head->find("Marks.Items = {"), std::string::npos) << *head;
    }
    EXPECT_NE(headA.find("Marks.Visible = True"), std::string::npos) << headA;
    EXPECT_NE(headA.find("Title = 'Position'"), std::string::npos) << headA;
    EXPECT_NE(headA.find("HorizAxis = aCustomHorizAxis"), std::string::npos) << headA;
    EXPECT_NE(headA.find("CustomHorizAxis = 0"), std::string::npos) << headA;
    EXPECT_EQ(headA.find("CustomVertAxis"), std::string::npos) << headA;
    EXPECT_NE(headB.find("VertAxis = aCustomVertAxis"), std::string::npos) << headB;
    EXPECT_NE(headB.find("CustomVertAxis = 1"), std::string::npos) << headB;
    EXPECT_EQ(headB.find("CustomHorizAxis"), std::string::npos) << headB;

    // The runtime's text made binary again reads into a fresh chart.
    const auto back = fpc_->Convert("t2b", t);
    ASSERT_TRUE(back.Ok) << back.Output;
    // Byte for byte what we wrote: the value types, sizes and order agree.
    EXPECT_TRUE(back.Output == binary) << back.Output.size() << " bytes against " << binary.size();
    auto read = NewChart();
    Read(*read, back.Output);
    ExpectSameChart(*read);
}

}  // namespace
}  // namespace qmx::test
