// The registry of series and function types and the series factories:
// registration order, duplicates and variants, creating a series by class
// name once its type is registered, names and owners of new series, clones,
// replacing a series by one of another class, and drawing a series' symbol
// on a canvas of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "charts/engine/chart.h"
#include "charts/engine/engine_context.h"
#include "charts/engine/series_types.h"
#include "engine_test_chart.h"
#include "platform/graphics/recording_canvas.h"

namespace qmx::test {

// A series type that copies what a clone must carry (title, colour,
// points) and counts the instances alive.
class TRegSeries : public TEngineTestSeries {
    QMX_DECLARE_CLASS(TRegSeries)
public:
    // Alive goes up here and down in the destructor, and TRegOtherSeries inherits this
    // constructor, so instances of both classes share one count. Tests compare it before and after
    // an operation to see whether a series was leaked.
    explicit TRegSeries(TComponent* owner) : TEngineTestSeries(owner) { ++Alive; }
    ~TRegSeries() override { --Alive; }
    // Does not call the base for a series source, so just the title, an own colour and the points
    // are copied. A source that is not a series goes to the base class unchanged.
    void Assign(const TPersistent& source) override {
        const auto* s = dynamic_cast<const TChartSeries*>(&source);
        if (!s) return TEngineTestSeries::Assign(source);
        // Thrown before the first setter, so a refused copy has changed nothing in the target.
        // What is left to clean up is the freshly made series itself, which is what the failure
        // tests check.
        if (FailAssign) throw EConvertError("refused");
        SetTitle(s->GetTitle());
        // A stored colour of clDefault means that the source has none of its own. It is skipped so
        // that the target keeps its colour as it is.
        if (s->GetStoredSeriesColor() != clDefault) SetSeriesColor(s->GetStoredSeriesColor());
        // AddPointXY appends, so points already in the target have to go first or they would stay
        // in front of the copied ones.
        ClearPoints();
        for (int i = 0; i < s->PointCount(); ++i) AddPointXY(s->XValueAt(i), s->YValueAt(i));
    }
    static inline int Alive = 0;
    // Static, so it outlasts a test. A test that sets it must set it back, or later clones and
    // class changes in the same process would throw too.
    static inline bool FailAssign = false;
};

// Behaves like its base but has a class info of its own. That makes a change from TRegSeries to it
// a real change of class, while the copying still runs through TRegSeries::Assign.
class TRegOtherSeries : public TRegSeries {
    QMX_DECLARE_CLASS(TRegOtherSeries)
public:
    using TRegSeries::TRegSeries;
};

// A function that only knows the series it calculates into.
class TRegFunction : public TComponent {
    QMX_DECLARE_CLASS(TRegFunction)
public:
    explicit TRegFunction(TComponent* owner) : TComponent(owner) {}
    // Set by the Create function of kRegFunction after construction and not owned. It lets a test
    // see which series the factory was given.
    TChartSeries* Target = nullptr;
};

// clang-format off
QMX_BEGIN_CLASS(TRegSeries, TEngineTestSeries)
QMX_END_CLASS()
// clang-format on
// clang-format off
QMX_BEGIN_CLASS(TRegOtherSeries, TRegSeries)
QMX_END_CLASS()
// clang-format on
// clang-format off
QMX_BEGIN_CLASS(TRegFunction, TComponent)
QMX_END_CLASS()
// clang-format on

namespace {

// The first member is the accessor StaticClassInfo itself, not the result of a call. The tests
// refer to a function class by the address of this constant.
const TFunctionClass kRegFunction{&TRegFunction::StaticClassInfo, [](TComponent* owner, TChartSeries& target) {
                                      auto* f = new TRegFunction(owner);
                                      f->Target = &target;
                                      return static_cast<TComponent*>(f);
                                  }};
// Same class and same factory under a second address, which gives the unregister test a function
// entry apart from the one paired with a series. It copies Create from kRegFunction, so it has to
// be defined after it.
const TFunctionClass kOtherFunction{&TRegFunction::StaticClassInfo, kRegFunction.Create};

// Without a catalogue the key itself serves as the description, which is why made-up keys such as
// "Reg" work in these tests.
TChartTextRef Text(const char* key) { return {TChartTextGroup::SeriesTypes, key}; }
TChartTextRef Page(const char* key) { return {TChartTextGroup::GalleryPages, key}; }

struct Registry : ::testing::Test {
    static void SetUpTestSuite() { EnsureGuiSession(); }
    // Declared before context because the context takes its classes out of this registry when it
    // is destroyed. Members are destroyed in reverse order, so the registry is still there at that
    // point.
    TClassRegistry classes;
    std::unique_ptr<TChartEngineContext> context = std::make_unique<TChartEngineContext>(classes);
    // Refers into context, so it must not be used once a test has reset the context.
    TPlotSeriesTypes& types = context->SeriesTypes();
    // The owner of the chart and of most series in the tests. Being declared before chart, it is
    // destroyed after it, so the unique_ptr deletes the chart while its owner still exists.
    TComponent form{nullptr};
    std::unique_ptr<TEngineTestChart> chart = std::make_unique<TEngineTestChart>(&form);

    // Returns the untranslated keys in registry order, so one comparison checks the order, the
    // dropped duplicates and the number of entries together.
    std::vector<std::string> Descriptions() const {
        std::vector<std::string> out;
        for (int i = 0; i < types.Count(); ++i) out.push_back(types.GetType(i).Description.Key);
        return out;
    }
};

// ---- registration ------------------------------------------------------------------------
TEST_F(Registry, PlainDuplicatesAreIgnoredAndVariantsAppended) {
    const TSeriesClassRef reg = &TRegSeries::StaticClassInfo();
    const TSeriesClassRef other = &TRegOtherSeries::StaticClassInfo();
    types.RegisterStandardSeriesType(reg, Text("Reg"));
    // Dropped because the class is already there without a function. The first entry also keeps
    // its own text and page, as the checks on entry 0 show.
    types.RegisterSeriesType(reg, Text("Reg again"), Page("Extended"), 1);
    // The last argument is the variant number. With a number other than 0 the entry is appended
    // even when an identical one exists, so this call and the next give two entries.
    types.AddSeriesType(reg, nullptr, Text("Reg variant"), Page("Standard"), 2, 1);
    types.AddSeriesType(reg, nullptr, Text("Reg variant"), Page("Standard"), 2, 1);
    types.RegisterSeriesType(other, Text("Other"), Page("Extended"), 1);
    // The same class with a function is another pair.
    types.AddSeriesType(reg, &kRegFunction, Text("Reg with function"), Page("Functions"), 1, 0);
    // Variant 0 again, so the duplicate rule applies to AddSeriesType as well: the pair of this
    // class and this function is already known. Of the nine calls in this test three are dropped,
    // which leaves six entries.
    types.AddSeriesType(reg, &kRegFunction, Text("Reg with function again"), Page("Functions"), 1, 0);
    types.RegisterStandardFunctionType(&kRegFunction, Text("Function"));
    types.RegisterStandardFunctionType(&kRegFunction, Text("Function again"));
    EXPECT_EQ(
        Descriptions(),
        (std::vector<std::string>{"Reg", "Reg variant", "Reg variant", "Other", "Reg with function", "Function"}));

    const TPlotSeriesType& first = types.GetType(0);
    EXPECT_EQ(first.SeriesClassRef, reg);
    EXPECT_EQ(first.FunctionClassRef, nullptr);
    // Neither the page nor the preview count was passed. RegisterStandardSeriesType fills in
    // "Standard" and 2.
    EXPECT_EQ(first.PageTitle.Key, "Standard");
    EXPECT_EQ(first.PreviewSeriesCount, 2);
    EXPECT_EQ(first.VariantNumber, 0);
    // An entry for a function alone has no series class, so code that walks the types has to
    // expect null here.
    EXPECT_EQ(types.GetType(5).SeriesClassRef, nullptr);
    EXPECT_EQ(types.GetType(5).FunctionClassRef, &kRegFunction);
    // Three more entries have the same class, the two variants and the one with a function. Find
    // returns the plain first one, and it returns the registry's own entry rather than a copy.
    EXPECT_EQ(types.Find(reg), &first);
    EXPECT_EQ(types.Find(&TFastLineSeries::StaticClassInfo()), nullptr);
    // Six entries have the indices 0 to 5, so 6 is the first one out of range.
    EXPECT_THROW(types.GetType(6), EListError);
    // Every class is known to the stream reader, the function's too.
    EXPECT_EQ(classes.GetClass("TRegSeries"), reg);
    EXPECT_EQ(classes.GetClass("TRegOtherSeries"), other);
    EXPECT_EQ(classes.GetClass("TRegFunction"), &TRegFunction::StaticClassInfo());
}

TEST_F(Registry, UnregisteringRemovesEveryEntryOfTheClassAndKeepsItReadable) {
    const TSeriesClassRef reg = &TRegSeries::StaticClassInfo();
    const TSeriesClassRef other = &TRegOtherSeries::StaticClassInfo();
    types.RegisterStandardSeriesType(reg, Text("Reg"));
    types.RegisterStandardSeriesType(other, Text("Other"));
    types.AddSeriesType(reg, nullptr, Text("Reg variant"), Page("Standard"), 2, 1);
    types.AddSeriesType(reg, &kRegFunction, Text("Reg with function"), Page("Functions"), 1, 0);
    types.RegisterStandardFunctionType(&kOtherFunction, Text("Function"));
    const TSeriesClassRef gone[] = {reg};
    // One class in the list takes three entries with it: the plain one, the variant and the pair
    // with a function. The other two keep their order.
    types.UnregisterSeriesTypes(gone);
    EXPECT_EQ(Descriptions(), (std::vector<std::string>{"Other", "Function"}));
    // Only the gallery entries go. The class stays in the class registry, so it can still be found
    // by name.
    EXPECT_EQ(classes.GetClass("TRegSeries"), reg);
    const TFunctionClassRef goneFunctions[] = {&kOtherFunction};
    types.UnregisterFunctionTypes(goneFunctions);
    EXPECT_EQ(Descriptions(), (std::vector<std::string>{"Other"}));
    // Registered again, it comes last.
    types.RegisterStandardSeriesType(reg, Text("Reg"));
    EXPECT_EQ(Descriptions(), (std::vector<std::string>{"Other", "Reg"}));
}

TEST_F(Registry, ClassesTheRegistryRegisteredFirstGoWithTheContext) {
    // Goes through context rather than the fixture's types, because the context is destroyed in
    // the middle of this test and types would then refer to a dead object.
    context->SeriesTypes().RegisterStandardSeriesType(&TRegSeries::StaticClassInfo(), Text("Reg"));
    context->SeriesTypes().RegisterStandardSeriesType(&TFastLineSeries::StaticClassInfo(), Text("Fast Line"));
    context.reset();
    EXPECT_EQ(classes.GetClass("TRegSeries"), nullptr);
    // This class is known by name even before its type is registered, as the next test checks, and
    // yet it goes with the context too.
    EXPECT_EQ(classes.GetClass("TFastLineSeries"), nullptr);
    // Known before, known after.
    classes.RegisterClass(TRegSeries::StaticClassInfo());
    {
        // The class was in the registry before this context came, so the context does not count it
        // as its own and leaves it there when the block ends.
        TChartEngineContext again(classes);
        again.SeriesTypes().RegisterStandardSeriesType(&TRegSeries::StaticClassInfo(), Text("Reg"));
    }
    EXPECT_NE(classes.GetClass("TRegSeries"), nullptr);
}

// A series class becomes creatable by name through its registration, and
// its gallery name replaces the class name.
TEST_F(Registry, SeriesByClassNameOnceRegistered) {
    struct Row {
        TSeriesClassRef Class;
        const char* Description;
        bool KnownBefore;  // the engine's own streamed classes
    };
    const Row rows[] = {
        {&TRegSeries::StaticClassInfo(), "Reg", false},
        {&TFastLineSeries::StaticClassInfo(), "Fast Line", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Class->Name());
        // Has to come before the registration below, which makes both classes known.
        EXPECT_EQ(classes.GetClass(row.Class->Name()) != nullptr, row.KnownBefore);
        // A class reference is enough to create a series, registered or not. With neither owner
        // nor chart nobody else would free it, so the unique_ptr takes it over.
        std::unique_ptr<TChartSeries> plain(&CreateNewSeries(nullptr, nullptr, row.Class));
        // No type is registered for this class yet, so the description falls back to the class
        // name.
        EXPECT_EQ(types.SeriesTypeDescription(*plain), row.Class->Name());

        types.RegisterStandardSeriesType(row.Class, {TChartTextGroup::SeriesTypes, row.Description});
        auto& byName = dynamic_cast<TChartSeries&>(*classes.CreateInstance(row.Class->Name(), &form));
        EXPECT_EQ(&byName.ClassInfo(), row.Class);
        EXPECT_EQ(types.SeriesTypeDescription(byName), row.Description);
        // Takes the class found by name instead of row.Class, so the whole way from a name to a
        // series on a chart is covered.
        TChartSeries& made = CreateNewSeries(&form, chart.get(), classes.GetClass(row.Class->Name()));
        EXPECT_EQ(made.ClassName(), row.Class->Name());
        EXPECT_EQ(made.ParentChart(), chart.get());
    }
    // A component class that is not a series is refused with an exception, and so is a null class.
    // Callers do not get a null result to check for.
    EXPECT_THROW(CreateNewSeries(&form, chart.get(), &TRegFunction::StaticClassInfo()), EInvalidOperation);
    EXPECT_THROW(CreateNewSeries(&form, chart.get(), nullptr), EInvalidOperation);
}

TEST_F(Registry, DescriptionsFollowTheCatalogue) {
    TChartTexts texts;
    texts.AssignChartTexts();
    types.SetTexts(&texts);
    types.RegisterStandardSeriesType(&TFastLineSeries::StaticClassInfo(), Text("Fast Line"));
    TFastLineSeries s(&form);
    // The expected text is read from the same catalogue rather than written out, so the test does
    // not depend on the wording of the catalogue.
    EXPECT_EQ(types.SeriesTypeDescription(s), texts.Text(TChartTextGroup::SeriesTypes, "Fast Line"));
    EXPECT_EQ(types.GetType(0).PageTitle.Text(&texts), texts.Text(TChartTextGroup::GalleryPages, "Standard"));
}

// ---- new series --------------------------------------------------------------------------
TEST_F(Registry, NewSeriesTakeTheNextFreeNameAndTheirOwner) {
    const TSeriesClassRef reg = &TRegSeries::StaticClassInfo();
    TChartSeries& a = CreateNewSeries(&form, chart.get(), reg);
    TChartSeries& b = CreateNewSeries(&form, chart.get(), reg);
    EXPECT_EQ(a.GetName(), "Series1");
    EXPECT_EQ(b.GetName(), "Series2");
    EXPECT_EQ(a.Owner(), &form);
    // A freed name is taken again.
    delete &a;
    // Series2 is still in use, so the lowest free number is taken and not the one after the
    // highest.
    EXPECT_EQ(CreateNewSeries(&form, chart.get(), reg).GetName(), "Series1");

    // Without an owner the chart owns it; once the chart owns one of its
    // series it owns every new one.
    auto other = std::make_unique<TEngineTestChart>(&form);
    TChartSeries& c = CreateNewSeries(nullptr, other.get(), reg);
    EXPECT_EQ(c.Owner(), other.get());
    // The form is asked for as owner, but the chart already owns c, and that takes precedence.
    TChartSeries& d = CreateNewSeries(&form, other.get(), reg);
    EXPECT_EQ(d.Owner(), other.get());
    // The number is counted within the actual owner. The form already holds a Series1 and a
    // Series2, so a name taken from it would have been Series3.
    EXPECT_EQ(d.GetName(), "Series2");
    EXPECT_EQ(other->SeriesList(), (std::vector<TChartSeries*>{&c, &d}));
}

TEST_F(Registry, ANewSeriesWithAFunctionGetsItFromItsOwner) {
    TChartSeries& s = CreateNewSeries(&form, chart.get(), &TRegSeries::StaticClassInfo(), &kRegFunction);
    // Looked up on the form because the function is given the owner of its series, and it gets a
    // numbered name in the same way as a series.
    auto* f = dynamic_cast<TRegFunction*>(form.FindComponent("PlotFunction1"));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Target, &s);
    EXPECT_EQ(CreateSeriesFunction(s, &kRegFunction).GetName(), "PlotFunction2");
}

// ---- clones ------------------------------------------------------------------------------
TEST_F(Registry, CloneCarriesPointsTitleAndColourUnderTheNextFreeName) {
    auto& source = dynamic_cast<TRegSeries&>(CreateNewSeries(&form, chart.get(), &TRegSeries::StaticClassInfo()));
    // Occupies Series2, so the clone has to skip two names and becomes Series3.
    CreateNewSeries(&form, chart.get(), &TRegSeries::StaticClassInfo());
    source.SetTitle("Deviation");
    source.SetSeriesColor(0x2040A0);
    for (int i = 0; i < 100; ++i) source.AddPointXY(i, i * 0.5);

    // Without further arguments the clone goes to the owner and the chart of its source.
    TChartSeries& copy = CloneChartSeries(source);
    EXPECT_EQ(&copy.ClassInfo(), &TRegSeries::StaticClassInfo());
    EXPECT_EQ(copy.GetName(), "Series3");
    EXPECT_EQ(copy.Owner(), &form);
    EXPECT_EQ(copy.ParentChart(), chart.get());
    EXPECT_EQ(copy.PointCount(), 100);
    // The last point is 99 * 0.5 = 49.5. Halves are exact in a double, so a plain equality check
    // is enough.
    EXPECT_EQ(copy.YValueAt(99), 49.5);
    EXPECT_EQ(copy.GetTitle(), "Deviation");
    EXPECT_EQ(copy.GetSeriesColor(), 0x2040A0u);
    EXPECT_EQ(SeriesFunctionClass(copy), SeriesFunctionClass(source));
    // The source is untouched.
    EXPECT_EQ(source.GetName(), "Series1");
    EXPECT_EQ(source.PointCount(), 100);
    EXPECT_EQ(chart->NumberOfSeries(), 3);

    // Onto another chart with another owner: the owner's next free name.
    TComponent report(nullptr);
    // Declared after report, its owner, and therefore destroyed before it.
    auto printed = std::make_unique<TEngineTestChart>(&report);
    TChartSeries& there = CloneChartSeries(source, &report, printed.get());
    // The source is also called Series1, but on the form. Names need to be unique only within one
    // owner, and report has no series yet.
    EXPECT_EQ(there.GetName(), "Series1");
    EXPECT_EQ(there.Owner(), &report);
    EXPECT_EQ(there.ParentChart(), printed.get());
    EXPECT_EQ(there.PointCount(), 100);
}

TEST_F(Registry, CloneOfAFastLineKeepsItsClassAndSettings) {
    auto& source =
        dynamic_cast<TFastLineSeries&>(CreateNewSeries(&form, chart.get(), &TFastLineSeries::StaticClassInfo()));
    source.SetStairs(true);
    source.SetTreatNulls(tnSkip);
    // The cast to a reference throws if the clone has lost its class, so the settings below are
    // read from a real fast line.
    auto& copy = dynamic_cast<TFastLineSeries&>(CloneChartSeries(source));
    EXPECT_EQ(copy.GetName(), "Series2");
    EXPECT_TRUE(copy.GetStairs());
    EXPECT_EQ(copy.GetTreatNulls(), tnSkip);
}

TEST_F(Registry, ACloneThatCannotTakeTheSettingsIsNotLeftBehind) {
    auto& source = CreateNewSeries(&form, chart.get(), &TRegSeries::StaticClassInfo());
    // Taken after the source was made. The clone is constructed before Assign throws, so an equal
    // count afterwards means that the clone was freed.
    const int alive = TRegSeries::Alive;
    TRegSeries::FailAssign = true;
    EXPECT_THROW(CloneChartSeries(source), EConvertError);
    TRegSeries::FailAssign = false;
    EXPECT_EQ(TRegSeries::Alive, alive);
    EXPECT_EQ(chart->NumberOfSeries(), 1);
    // The name the clone would have had is free on the form again.
    EXPECT_EQ(form.FindComponent("Series2"), nullptr);
}

// ---- changing the class ------------------------------------------------------------------
TEST_F(Registry, ChangingToTheSameClassKeepsTheSeries) {
    TChartSeries* s = &CreateNewSeries(&form, chart.get(), &TRegSeries::StaticClassInfo());
    TChartSeries* const before = s;
    ChangeSeriesClass(s, &TRegSeries::StaticClassInfo());
    EXPECT_EQ(s, before);
    EXPECT_EQ(s->GetName(), "Series1");
    EXPECT_EQ(chart->NumberOfSeries(), 1);
    // Here s is both the old and the new series. Going through with the replacement would free the
    // very series that should stay.
    ReplaceSeries(s, *s);
    EXPECT_EQ(s, before);
}

TEST_F(Registry, ChangingTheClassPutsANewSeriesInTheOldOnesPlace) {
    TChartSeries& first = CreateNewSeries(&form, chart.get(), &TRegSeries::StaticClassInfo());
    // Placed between two others, so that a replacement appended to the end of the list would be
    // noticed.
    TChartSeries* s = &CreateNewSeries(&form, chart.get(), &TRegSeries::StaticClassInfo());
    TChartSeries& last = CreateNewSeries(&form, chart.get(), &TRegSeries::StaticClassInfo());
    s->SetTitle("Measured");
    s->AddPointXY(1, 2);
    s->AddPointXY(2, 3);
    int clicks = 0;
    s->OnClick = [&](TChartSeries&, int, TMouseButton, TShiftState, int, int) { ++clicks; };
    s->OnGetMarkText = [](TChartSeries&, int, std::string& text) { text = "m"; };
    TChartSeries& dependant = CreateNewSeries(&form, chart.get(), &TRegSeries::StaticClassInfo());
    // Links have to move as well. The dependant would otherwise hang on a series that no longer
    // exists.
    s->AddLinkedSeries(dependant);
    std::vector<TChartSeriesEvent> events;
    struct Listener : IPanelEventListener {
        std::vector<TChartSeriesEvent>& Events;
        explicit Listener(std::vector<TChartSeriesEvent>& e) : Events(e) {}
        void PlotEvent(const TPlotEvent& e) override {
            if (auto* se = dynamic_cast<const TPlotSeriesEvent*>(&e)) Events.push_back(se->Code);
        }
    } listener(events);
    chart->ListenerList.AddListener(&listener);
    const int alive = TRegSeries::Alive;

    // Takes the pointer by reference and sets it to the new series. The old one is freed, so any
    // other pointer to it is invalid from here on.
    ChangeSeriesClass(s, &TRegOtherSeries::StaticClassInfo());
    chart->RemoveListener(&listener);
    EXPECT_EQ(s->ClassName(), "TRegOtherSeries");
    // The old series still has this name while the new one is being made, so the name has to be
    // handed over rather than picked as the next free one.
    EXPECT_EQ(s->GetName(), "Series2");
    EXPECT_EQ(s->Owner(), &form);
    EXPECT_EQ(TRegSeries::Alive, alive);  // one made, one freed
    EXPECT_EQ(chart->SeriesList(), (std::vector<TChartSeries*>{&first, s, &last, &dependant}));
    EXPECT_EQ(s->GetTitle(), "Measured");
    EXPECT_EQ(s->PointCount(), 2);
    s->OnClick(*s, 0, mbLeft, {}, 0, 0);
    EXPECT_EQ(clicks, 1);
    std::string text;
    s->OnGetMarkText(*s, 0, text);
    EXPECT_EQ(text, "m");
    EXPECT_EQ(s->LinkedSeries(), (std::vector<TChartSeries*>{&dependant}));
    ASSERT_FALSE(events.empty());
    // Asks only that the event is among those sent. Other events and their order are left open.
    EXPECT_NE(std::find(events.begin(), events.end(), TChartSeriesEvent::TitleChanged), events.end());
}

// A line changed into points still hands a click on a point to its handler.
TEST_F(Registry, APointSeriesMadeOfALineKeepsItsPointClickHandler) {
    TChartSeries* s = &CreateNewSeries(&form, chart.get(), &TLineSeries::StaticClassInfo());
    // No point has the index -1, so a handler that did not run cannot be mistaken for a click on a
    // point.
    int clicked = -1;
    dynamic_cast<TCustomSeries&>(*s).OnClickPointer = [&](TCustomSeries&, int index, int, int) { clicked = index; };
    ChangeSeriesClass(s, &TPointSeries::StaticClassInfo());
    auto& points = dynamic_cast<TPointSeries&>(*s);
    // Stops the test if the handler was lost, since the next line calls it.
    ASSERT_TRUE(points.OnClickPointer);
    points.OnClickPointer(points, 3, 0, 0);
    EXPECT_EQ(clicked, 3);
}

TEST_F(Registry, AClassChangeThatCannotCopyLeavesTheChartAsItWas) {
    TChartSeries* s = &CreateNewSeries(&form, chart.get(), &TRegSeries::StaticClassInfo());
    TChartSeries* const before = s;
    const int alive = TRegSeries::Alive;
    TRegSeries::FailAssign = true;
    // The new series is made and refuses the copy. The old one must not have been given up before
    // that, so s, the list and the names are as they were.
    EXPECT_THROW(ChangeSeriesClass(s, &TRegOtherSeries::StaticClassInfo()), EConvertError);
    TRegSeries::FailAssign = false;
    EXPECT_EQ(s, before);
    EXPECT_EQ(TRegSeries::Alive, alive);
    EXPECT_EQ(chart->SeriesList(), (std::vector<TChartSeries*>{before}));
    EXPECT_EQ(form.FindComponent("Series2"), nullptr);
}

// A series changed through any type, a pie (drawn, so that it groups its
// slices) included, and back keeps the X values it was measured at:
// samples 1..5 stay at 1..5, each with its value.
TEST_F(Registry, ASeriesChangedThroughAnyTypeAndBackKeepsItsPoints) {
    // Starts at 1 and not at 0, so X values replaced by point indices would show up as a
    // difference.
    const std::vector<double> x{1, 2, 3, 4, 5};
    // The sum is 105.75, so 0.5, 2.25 and 3 are each under 3 percent, while 40 and 60 are about 38
    // and 57 percent. With a limit of 10 percent the pie groups three of the five points.
    const std::vector<double> y{0.5, 40, 2.25, 3, 60};
    const TSeriesClassRef pie = &TPieSeries::StaticClassInfo();
    const TSeriesClassRef others[] = {&TLineSeries::StaticClassInfo(),      &TAreaSeries::StaticClassInfo(),
                                      &TPointSeries::StaticClassInfo(),     &TFastLineSeries::StaticClassInfo(),
                                      &THorizLineSeries::StaticClassInfo(), &THorizAreaSeries::StaticClassInfo(),
                                      &TArrowSeries::StaticClassInfo(),     &TBubbleSeries::StaticClassInfo(),
                                      &TGanttSeries::StaticClassInfo(),     &TPolarSeries::StaticClassInfo()};
    // The pie groups its small slices into an other slice, or not.
    for (const bool otherSlice : {false, true}) {
        for (const TSeriesClassRef other : others) {
            // Through the pie first, then through the pie last.
            for (const std::vector<TSeriesClassRef>& path :
                 {std::vector<TSeriesClassRef>{pie, other}, std::vector<TSeriesClassRef>{other, pie}}) {
                SCOPED_TRACE(other->Name() + (path[0] == pie ? " after the pie" : " before the pie") +
                             (otherSlice ? ", other slice" : ""));
                // The chart belongs to the fixture and is shared by all rounds, so the series of
                // the previous round goes first.
                chart->FreeSeriesOfClass(nullptr);
                TChartSeries* s = &CreateNewSeries(&form, chart.get(), &TLineSeries::StaticClassInfo());
                for (size_t i = 0; i < x.size(); ++i) s->AddPointXY(x[i], y[i]);
                for (const TSeriesClassRef step : path) {
                    ChangeSeriesClass(s, step);
                    // The cast is repeated after each step because ChangeSeriesClass has just
                    // replaced the object. The slice settings have to be made before the drawing
                    // below, which does the grouping.
                    if (auto* p = dynamic_cast<TPieSeries*>(s); p && otherSlice) {
                        p->OtherSlice().SetStyle(poBelowPercent);
                        p->OtherSlice().SetValue(10);
                    }
                    chart->DrawRecorded();
                }
                ChangeSeriesClass(s, &TLineSeries::StaticClassInfo());
                // Has to be an assertion. The loop runs to PointCount and indexes x and y with it,
                // so a point too many, such as one for the other slice, would read past their end.
                ASSERT_EQ(s->PointCount(), static_cast<int>(x.size()));
                for (int i = 0; i < s->PointCount(); ++i) {
                    EXPECT_EQ(s->XValueAt(i), x[static_cast<size_t>(i)]) << "point " << i;
                    EXPECT_EQ(s->YValueAt(i), y[static_cast<size_t>(i)]) << "point " << i;
                }
            }
        }
    }
}

// ---- symbols -----------------------------------------------------------------------------
TEST_F(Registry, SymbolOfASeriesWithoutAChartLeavesNoChartBehind) {
    TRegSeries s(&form);
    TRecordingCanvas canvas(100, 100);
    // The series has no chart and none is given, so the call has to provide one for the drawing
    // and take the series off it again.
    DrawSeriesSymbolOn(s, canvas, TRect{2, 2, 20, 12});
    EXPECT_EQ(s.ParentChart(), nullptr);
    EXPECT_NE(canvas.Text().find("Rectangle"), std::string::npos) << canvas.Text();

    // Borrowing a chart: the series is not on it afterwards.
    canvas.Clear();
    // The given chart is used only while the symbol is drawn. The series must not stay in its
    // list.
    DrawSeriesSymbolOn(s, canvas, TRect{2, 2, 20, 12}, chart.get());
    EXPECT_EQ(s.ParentChart(), nullptr);
    EXPECT_EQ(chart->NumberOfSeries(), 0);
}

TEST_F(Registry, SymbolOfASeriesOnAChartDrawsOnTheGivenCanvasOnly) {
    // Draws through the canvas of its chart, as a series does. The rectangle reaches the recording
    // canvas only if the call redirects the chart's canvas to it.
    struct TSymbolSeries : TRegSeries {
        using TRegSeries::TRegSeries;
        void DrawLegendSymbol(int, const TRect& r) override {
            ParentChart()->ChartCanvas().RectangleOfRect(r);
            // Thrown after drawing, so at this moment the chart's canvas is still redirected.
            if (Fail) throw std::runtime_error("symbol failed");
        }
        bool Fail = false;
    } s(&form);
    s.SetParentChart(chart.get());
    TCanvas* const chartCanvas = chart->Canvas3D().ReferenceCanvas();
    TRecordingCanvas canvas(100, 100);
    DrawSeriesSymbolOn(s, canvas, TRect{2, 2, 20, 12});
    EXPECT_NE(canvas.Text().find("Rectangle"), std::string::npos) << canvas.Text();
    EXPECT_EQ(s.ParentChart(), chart.get());
    EXPECT_EQ(chart->Canvas3D().ReferenceCanvas(), chartCanvas);

    s.Fail = true;
    // The redirection has to be undone on the way out of an exception too. Otherwise the chart
    // would keep pointing to a canvas that belongs to the caller.
    EXPECT_THROW(DrawSeriesSymbolOn(s, canvas, TRect{2, 2, 20, 12}), std::runtime_error);
    EXPECT_EQ(chart->Canvas3D().ReferenceCanvas(), chartCanvas);
    // The lambda gives f a scope of its own, so it is destroyed before the series on the chart are
    // counted.
    auto failing = [&] {
        struct TFailing : TRegSeries {
            using TRegSeries::TRegSeries;
            void DrawLegendSymbol(int, const TRect&) override { throw std::runtime_error("symbol failed"); }
        } f(&form);
        EXPECT_THROW(DrawSeriesSymbolOn(f, canvas, TRect{2, 2, 20, 12}, chart.get()), std::runtime_error);
        EXPECT_EQ(f.ParentChart(), nullptr);
    };
    failing();
    // The one left is s, which was on the chart from the start. The failed drawing of f added
    // nothing.
    EXPECT_EQ(chart->NumberOfSeries(), 1);
}

TEST_F(Registry, SymbolTakesTheLegendsColourAndSymbolPenForTheCall) {
    struct TPenSeries : TRegSeries {
        using TRegSeries::TRegSeries;
        // Records the pen while the call is running, because the chart no longer reports it
        // afterwards.
        void DrawLegendSymbol(int, const TRect&) override { SeenPen = ParentChart()->GetLegendSymbolPen(); }
        const TChartPen* SeenPen = nullptr;
    } s(&form);
    TChart legendChart(nullptr);
    legendChart.Legend().SetColor(0x00FF00);
    // With the default pen in use the chart reports no symbol pen, so it has to be switched off
    // for the legend's own pen to be seen.
    legendChart.Legend().Symbol().SetDefaultPen(false);
    s.SetParentChart(&legendChart);
    s.SetSeriesColor(0x0000FF);
    TRecordingCanvas canvas(100, 100);
    DrawSeriesSymbolOn(s, canvas, TRect{2, 2, 20, 12});
    EXPECT_EQ(s.SeenPen, &legendChart.Legend().Symbol().Pen());
    // The pen is the legend's for the call only.
    EXPECT_EQ(legendChart.GetLegendSymbolPen(), nullptr);
    // legendChart is declared after s and is destroyed first, so the series is taken off it here.
    // The next call also needs a series without a chart.
    s.SetParentChart(nullptr);

    // A series without a chart draws on a chart of its own with a legend.
    DrawSeriesSymbolOn(s, canvas, TRect{2, 2, 20, 12});
    EXPECT_EQ(s.SeenPen, nullptr);  // the default pen
    EXPECT_EQ(s.ParentChart(), nullptr);
}

// ---- the engine's lists and settings ------------------------------------------------------
TEST_F(Registry, EngineSettingsStartAsTheLibraryHasThem) {
    // A new context has no gallery types at all. That is separate from the class registry, where
    // engine classes can already be found by name.
    EXPECT_EQ(types.Count(), 0);
    EXPECT_TRUE(context->ChartToolTypes().empty());
    EXPECT_TRUE(context->ChartAnimationTypes().empty());
    EXPECT_TRUE(context->PanKeyShift.Empty());
    EXPECT_TRUE(context->WheelScrolls);
    EXPECT_EQ(context->FirstGalleryColorIndex, 3);
    EXPECT_EQ(context->SecondGalleryColorIndex, 0);
    EXPECT_EQ(context->PaletteNames().Count(), 17);
}

TEST(ChartRandom, ASeedGivesTheSameSequence) {
    TChartRandom a(12345), b(0);
    // Seeding afterwards has to give the same state as seeding in the constructor, whatever the
    // first seed was.
    b.SetSeed(12345);
    for (int i = 0; i < 50; ++i) ASSERT_EQ(a.Next(7774444), b.Next(7774444));
    // Known values of the generator: seed 0 steps to 1, then 134775814.
    TChartRandom c(0);
    // The result is seed * range >> 32. After the first step the seed is 1, and 1 * 1000 shifted
    // by 32 bits is 0.
    EXPECT_EQ(c.Next(1000), 0);
    EXPECT_EQ(c.Seed(), 1u);
    // 134775814 * 1000 = 134775814000, and divided by 2^32 that gives 31. The product does not fit
    // into 32 bits, hence the ull.
    EXPECT_EQ(c.Next(1000), static_cast<int>((134775814ull * 1000) >> 32));
    // An empty range gives 0 and not an error.
    EXPECT_EQ(c.Next(0), 0);
    for (int i = 0; i < 1000; ++i) {
        const int r = c.Next(10);
        ASSERT_GE(r, 0);
        ASSERT_LT(r, 10);
        // Whole numbers and doubles are drawn in turn from the same generator. Both ranges include
        // their lower end and exclude the upper one.
        const double d = c.NextDouble();
        ASSERT_GE(d, 0.0);
        ASSERT_LT(d, 1.0);
    }
}

}  // namespace
}  // namespace qmx::test
