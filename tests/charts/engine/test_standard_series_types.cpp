// The standard series types in the gallery: their order and pages, a second
// registration adding nothing, a later library inserting its types at their
// place in that order, and the types registered after them coming last.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "charts/canvas/utilities.h"
#include "charts/engine/engine_context.h"
#include "charts/engine/series_types.h"
#include "engine_test_chart.h"

namespace qmx::test {

// Stand-ins for the bar series of the later library.
class TStandInBarSeries : public TEngineTestSeries {
    QMX_DECLARE_CLASS(TStandInBarSeries)
public:
    using TEngineTestSeries::TEngineTestSeries;
};
class TStandInHorizBarSeries : public TStandInBarSeries {
    QMX_DECLARE_CLASS(TStandInHorizBarSeries)
public:
    using TStandInBarSeries::TStandInBarSeries;
};
// clang-format off
QMX_BEGIN_CLASS(TStandInBarSeries, TEngineTestSeries)
QMX_END_CLASS()
// clang-format on
// clang-format off
QMX_BEGIN_CLASS(TStandInHorizBarSeries, TStandInBarSeries)
QMX_END_CLASS()
// clang-format on

namespace {

// A gallery entry with its texts already looked up, so that whole lists can be compared by value.
struct Entry {
    std::string ClassName;
    std::string Description;
    std::string Page;
    int Preview;
    bool operator==(const Entry&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Entry.
// It makes a failed comparison readable.
void PrintTo(const Entry& e, std::ostream* os) {
    *os << e.ClassName << " \"" << e.Description << "\" " << e.Page << ' ' << e.Preview;
}

struct StandardTypes : ::testing::Test {
    static void SetUpTestSuite() { EnsureGuiSession(); }
    TClassRegistry classes;
    // The order of these members matters: the context is built on the registry above it, and the
    // reference below is taken from the context. Each test gets a fresh set, so types registered
    // in one do not show up in another.
    TChartEngineContext context{classes};
    TPlotSeriesTypes& types = context.SeriesTypes();

    // Looks the texts up through the catalogue in force at the time of the call. An entry without
    // a class gives an empty class name.
    std::vector<Entry> Entries() const {
        std::vector<Entry> out;
        for (int i = 0; i < types.Count(); ++i) {
            const TPlotSeriesType& t = types.GetType(i);
            out.push_back({t.SeriesClassRef ? std::string(t.SeriesClassRef->Name()) : std::string(),
                           t.Description.Text(types.Texts()), t.PageTitle.Text(types.Texts()), t.PreviewSeriesCount});
        }
        return out;
    }
};

// The gallery's standard order, bars left to their library.
const std::vector<Entry> kStandard = {
    {"TLineSeries", "Line", "Standard", 2},
    {"TAreaSeries", "Area", "Standard", 2},
    {"TPointSeries", "Point", "Standard", 2},
    {"TPieSeries", "Pie", "Standard", 1},
    {"TFastLineSeries", "Fast Line", "Standard", 2},
    {"THorizLineSeries", "Horizontal\rLine", "Standard", 1},
    {"THorizAreaSeries", "Horizontal\rArea", "Standard", 1},
};

TEST_F(StandardTypes, AreListedInTheGalleryOrderFromTheCatalogueAndASecondCallAddsNothing) {
    TChartTexts texts;
    texts.AssignChartTexts();
    types.SetTexts(&texts);
    RegisterSeriesUnitTypes(context);
    EXPECT_EQ(Entries(), kStandard);
    RegisterSeriesUnitTypes(context);
    // Comparing the whole list shows both that nothing was added twice and that nothing moved.
    EXPECT_EQ(Entries(), kStandard);
    // The stream reader knows every class.
    for (const Entry& e : kStandard) EXPECT_NE(classes.GetClass(e.ClassName), nullptr) << e.ClassName;
}

TEST_F(StandardTypes, TypesRegisteredLaterComeAfterThem) {
    RegisterSeriesUnitTypes(context);
    types.RegisterSeriesType(&TStandInBarSeries::StaticClassInfo(), {TChartTextGroup::SeriesTypes, "Arrow"},
                             {TChartTextGroup::GalleryPages, "Other"}, 1);
    // The seven standard types keep indexes 0 to 6, so the new one is expected at index 7.
    ASSERT_EQ(types.Count(), static_cast<int>(kStandard.size()) + 1);
    // Checks the key itself, so the result does not depend on a text catalogue.
    EXPECT_EQ(types.GetType(types.Count() - 1).Description.Key, "Arrow");
}

TEST_F(StandardTypes, TheBarLibraryInsertsItsTwoAfterTheLine) {
    RegisterSeriesUnitTypes(context);
    const TChartTextRef standard{TChartTextGroup::GalleryPages, "Standard"};
    types.InsertSeriesType(1, &TStandInBarSeries::StaticClassInfo(), nullptr, {TChartTextGroup::SeriesTypes, "Bar"},
                           standard, 2, 0);
    // Index 2 counts the bar type just inserted at 1. The order becomes line, bar, horizontal bar,
    // area; using 1 again would put the horizontal bar first.
    types.InsertSeriesType(2, &TStandInHorizBarSeries::StaticClassInfo(), nullptr,
                           {TChartTextGroup::SeriesTypes, "Horizontal\rBar"}, standard, 2, 0);
    std::vector<Entry> expected = kStandard;
    expected.insert(
        expected.begin() + 1,
        {{"TStandInBarSeries", "Bar", "Standard", 2}, {"TStandInHorizBarSeries", "Horizontal\rBar", "Standard", 2}});
    EXPECT_EQ(Entries(), expected);
    // Nothing in this test registers the class by hand, so inserting a type must also make its
    // class known to the registry.
    EXPECT_EQ(classes.GetClass("TStandInHorizBarSeries"), &TStandInHorizBarSeries::StaticClassInfo());
    // Installing again adds nothing; a variant may go in; out of range raises.
    types.InsertSeriesType(0, &TStandInBarSeries::StaticClassInfo(), nullptr, {TChartTextGroup::SeriesTypes, "Bar"},
                           standard, 2, 0);
    // The bar class with variant 0 is already listed, so the call is ignored without an error,
    // even though it asks for index 0 instead of 1.
    EXPECT_EQ(Entries(), expected);
    // An index equal to the count is still valid and appends. The same class is accepted this time
    // because its variant number is 1.
    types.InsertSeriesType(types.Count(), &TStandInBarSeries::StaticClassInfo(), nullptr,
                           {TChartTextGroup::SeriesTypes, "Bar"}, standard, 2, 1);
    EXPECT_EQ(types.GetType(types.Count() - 1).VariantNumber, 1);
    // The list now has ten entries: seven standard ones, two bar types and one variant. Valid
    // indexes are therefore 0 to 10, and the calls below try -1 and 11, just outside. They use the
    // new variant 2, so they cannot pass as repeats, and a refused call must leave the count
    // unchanged.
    const int count = types.Count();
    EXPECT_THROW(types.InsertSeriesType(-1, &TStandInBarSeries::StaticClassInfo(), nullptr, {}, standard, 2, 2),
                 EListError);
    EXPECT_THROW(types.InsertSeriesType(count + 1, &TStandInBarSeries::StaticClassInfo(), nullptr, {}, standard, 2, 2),
                 EListError);
    EXPECT_EQ(types.Count(), count);
}

}  // namespace
}  // namespace qmx::test
