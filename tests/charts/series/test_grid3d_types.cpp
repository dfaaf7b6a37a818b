// The 3D grid family in the gallery: registered in gallery order on the
// page "3D" with the catalogue's names, and taken out again exactly.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "charts/canvas/utilities.h"
#include "charts/engine/engine_context.h"
#include "charts/series/further_series.h"
#include "charts/series/surface_series.h"

namespace qmx::test {
namespace {

// Registers the 3D grid series types in a fresh engine context, checks the entries added at the
// end of the type list, then unregisters them and expects the old count back. Titles are stored as
// group and key and turned into words through the text table, so both sets of texts must be loaded
// and attached before names are compared.
TEST(Grid3DTypes, RegisteredInGalleryOrderOnThePage3DAndUnregisteredExactly) {
    TClassRegistry classes;
    TChartEngineContext context(classes);
    TChartTexts texts;
    texts.AssignChartTexts();
    texts.AssignProChartTexts();
    TPlotSeriesTypes& types = context.SeriesTypes();
    types.SetTexts(&texts);
    const int before = types.Count();
    RegisterGrid3DSeriesTypes(context);
    ASSERT_EQ(types.Count(), before + 3);
    std::vector<std::string> names;
    // Starting at the old count looks at the new entries alone, in the order they were registered.
    for (int i = before; i < types.Count(); ++i) {
        const TPlotSeriesType& t = types.GetType(i);
        names.push_back(t.Description.Text(&texts));
        EXPECT_EQ(t.PageTitle.Text(&texts), "3D");
        EXPECT_TRUE(texts.Contains(t.Description.Group, t.Description.Key)) << t.Description.Key;
        EXPECT_TRUE(texts.Contains(t.PageTitle.Group, t.PageTitle.Key));
        EXPECT_EQ(t.PreviewSeriesCount, 1);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Surface", "Water Fall", "Color Grid"}));
    EXPECT_NE(classes.GetClass("TSurfaceSeries"), nullptr);
    EXPECT_NE(classes.GetClass("TColorGridSeries"), nullptr);
    UnregisterGrid3DSeriesTypes(context);
    EXPECT_EQ(types.Count(), before);
    // The count alone could hide the removal of a wrong entry, so each class is also looked up.
    EXPECT_EQ(types.Find(&TSurfaceSeries::StaticClassInfo()), nullptr);
    EXPECT_EQ(types.Find(&TWaterFallSeries::StaticClassInfo()), nullptr);
    EXPECT_EQ(types.Find(&TColorGridSeries::StaticClassInfo()), nullptr);
}

}  // namespace
}  // namespace qmx::test
