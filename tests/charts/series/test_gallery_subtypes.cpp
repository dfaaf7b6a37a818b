// The gallery as the running program has it: every series type the
// application registers is known to the stream reader, offers "Normal" and
// then its own sub-types, and every sub-type of every type applies to the
// thumbnail's preview series and draws.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "application_chart_types.h"
#include "charts/canvas/effects.h"
#include "charts/engine/chart.h"
#include "charts/engine/engine_context.h"
#include "test_util/gui_test_env.h"

namespace qmx::test {
namespace {

struct GallerySubTypes : ::testing::Test {
    static void SetUpTestSuite() { EnsureGuiSession(); }
    GallerySubTypes() {
        InstallChartEffects(library);
        RegisterApplicationChartTypes(context, texts);
    }
    // The series entries of the registry (function entries have no series
    // type of their own).
    std::vector<const TPlotSeriesType*> SeriesTypes() const {
        std::vector<const TPlotSeriesType*> v;
        for (int t = 0; t < context.SeriesTypes().Count(); ++t) {
            const TPlotSeriesType& type = context.SeriesTypes().GetType(t);
            if (type.SeriesClassRef && !type.FunctionClassRef) v.push_back(&type);
        }
        return v;
    }
    static std::vector<std::string> SubTypeNames(const TPlotSeriesType& type) {
        TComponent owner(nullptr);
        auto& s = dynamic_cast<TChartSeries&>(*type.SeriesClassRef->CreateInstance(&owner));
        std::vector<std::string> names;
        s.AddGallerySubTypes([&](const std::string& name) { names.push_back(name); });
        return names;
    }

    TChartCanvasLibrary library;
    TClassRegistry classes;
    TChartEngineContext context{classes};
    TChartTexts texts;
};

TEST_F(GallerySubTypes, EveryTypeIsStreamableAndOffersNormalFirst) {
    const auto types = SeriesTypes();
    ASSERT_FALSE(types.empty());
    for (const TPlotSeriesType* type : types) {
        SCOPED_TRACE(type->SeriesClassRef->Name());
        EXPECT_EQ(classes.GetClass(type->SeriesClassRef->Name()), type->SeriesClassRef);
        const auto names = SubTypeNames(*type);
        ASSERT_FALSE(names.empty());
        EXPECT_EQ(names.front(), "Normal");
        EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size()) << "a name repeats";
    }
}

// Each sub-type on a fresh thumbnail, as the gallery builds it: the preview
// series filled with four samples, set up as coloured thumbnails, turned into
// the sub-type, and the chart drawn.
TEST_F(GallerySubTypes, EverySubTypeOfEveryTypeAppliesAndDraws) {
    int applied = 0;
    for (const TPlotSeriesType* type : SeriesTypes()) {
        const auto names = SubTypeNames(*type);
        for (int k = 0; k < static_cast<int>(names.size()); ++k) {
            SCOPED_TRACE(type->SeriesClassRef->Name() + ": " + names[static_cast<size_t>(k)]);
            TComponent page(nullptr);
            auto& chart = *new TChart(&page, &library);
            chart.SetEngineContext(&context);
            chart.SetBounds(0, 0, 200, 150);
            chart.Legend().SetVisible(false);
            std::vector<TChartSeries*> series;
            for (int i = 0; i < type->PreviewSeriesCount; ++i) {
                TChartSeries& s = CreateNewSeries(&page, &chart, type->SeriesClassRef);
                ASSERT_EQ(&s.ClassInfo(), type->SeriesClassRef);
                s.FillSampleValues(context.Random(), 4);
                s.SetupAsGalleryThumbnail(true, i);
                if (k > 0) ASSERT_NO_THROW(s.ApplyGallerySubType(k));
                series.push_back(&s);
            }
            std::unique_ptr<TBitmap> bmp;
            ASSERT_NO_THROW(bmp = chart.MakeBitmap(clWhite, TRect{0, 0, 200, 150}));
            for (TChartSeries* s : series) EXPECT_GT(s->PointCount(), 0);
            // Something besides the white ground and the frame was drawn
            // inside the plot.
            std::set<TColor> colours;
            for (int y = chart.PlotRect.Top + 2; y < chart.PlotRect.Bottom - 2; y += 2)
                for (int x = chart.PlotRect.Left + 2; x < chart.PlotRect.Right - 2; x += 2)
                    colours.insert(bmp->Canvas().GetPixel(x, y));
            EXPECT_GE(colours.size(), 3u);
            ++applied;
        }
    }
    EXPECT_GT(applied, 0);
}

}  // namespace
}  // namespace qmx::test
