#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "charts/canvas/panel.h"
#include "charts/editor/filters_editor_p.h"
#include "platform/controls/forms.h"
#include "platform/controls/stdctrls.h"
#include "platform/graphics/bitmap.h"
#include "platform/rtl/dialogs.h"
#include "test_util/gui_test_env.h"
#include "platform/controls/qt_dispatcher.h"
#include "test_util/when_modal.h"

namespace qmx {

// A filter kind without a description of its own.
class TNamelessTestFilter : public TPlotFilter {
    QMX_DECLARE_CLASS(TNamelessTestFilter)
public:
    using TPlotFilter::TPlotFilter;
    std::string Description() const override { return {}; }
};
// clang-format off
QMX_BEGIN_CLASS(TNamelessTestFilter, TPlotFilter)
QMX_END_CLASS()
// clang-format on

namespace {

struct FiltersEditorTest : ::testing::Test {
    static void SetUpTestSuite() { test::EnsureGuiSession(); }
    FiltersEditorTest() {
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) picture.SetPixel(x, y, clRed);
    }
    // The dialog as shown on the list, its start-up selection done.
    std::unique_ptr<TFiltersEditor> Shown(const TFilterClassList* classes = nullptr) {
        auto e = std::make_unique<TFiltersEditor>(nullptr, classes);
        e->SetFilters(&filters, &picture);
        e->Show();
        return e;
    }

    std::vector<std::string> MenuCaptions(const TFiltersEditor& e) {
        std::vector<std::string> out;
        for (int i = 0; i < e.PopupFilters->Items().Count(); ++i)
            out.push_back(e.PopupFilters->Items().Items(i)->GetCaption());
        return out;
    }
    void ChooseKind(TFiltersEditor& e, const std::string& caption) {
        for (int i = 0; i < e.PopupFilters->Items().Count(); ++i)
            if (e.PopupFilters->Items().Items(i)->GetCaption() == caption) {
                e.PopupFilters->Items().Items(i)->Click();
                return;
            }
        ADD_FAILURE() << "no menu item " << caption;
    }
    TApplication app;
    TForm* owner = new TForm(&app);
    TBitmap picture{4, 4, pf24bit};
    TFilterItems filters;
};

// The "+" menu lists every kind by its description, sorted; a kind without
// one under its class name.
TEST_F(FiltersEditorTest, KindsMenuSortedWithClassNameForEmptyDescription) {
    TFilterClassList kinds;
    kinds.Register({&TNamelessTestFilter::StaticClassInfo(), &TFlipFilter::StaticClassInfo()});
    auto e = Shown(&kinds);
    const std::vector<std::string> captions = MenuCaptions(*e);
    EXPECT_TRUE(std::is_sorted(captions.begin(), captions.end()));
    EXPECT_NE(std::find(captions.begin(), captions.end(), "TNamelessTestFilter"), captions.end());
    EXPECT_EQ(std::count(captions.begin(), captions.end(), "Flip"), 1);
    ChooseKind(*e, "TNamelessTestFilter");
    ASSERT_EQ(filters.Count(), 1);
    EXPECT_EQ(e->FilterList->Items()[0], "TNamelessTestFilter");
    EXPECT_TRUE(e->FilterList->GetChecked(0));
    // The standard catalogue: every kind, in caption order.
    auto s = Shown();
    const std::vector<std::string> all = MenuCaptions(*s);
    EXPECT_EQ(all.size(), TFilterClassList::Standard().Classes().size());
    EXPECT_TRUE(std::is_sorted(all.begin(), all.end()));
}

// Adding selects and shows; deleting the last leaves no list, no option
// controls and no tabs; moving swaps the filters in the list too.
TEST_F(FiltersEditorTest, AddDeleteAndMove) {
    auto e = Shown();
    EXPECT_FALSE(e->PageControl1->GetVisible());
    EXPECT_FALSE(e->BDelete->GetEnabled());
    ChooseKind(*e, "Brightness");
    ChooseKind(*e, "Invert");
    ASSERT_EQ(filters.Count(), 2);
    EXPECT_EQ(e->FilterList->GetItemIndex(), 1);
    EXPECT_TRUE(e->BUp->GetEnabled());
    EXPECT_FALSE(e->BDown->GetEnabled());
    EXPECT_TRUE(e->PageControl1->GetVisible());
    e->BUp->Click();
    EXPECT_EQ(filters.GetItem(0)->Description(), "Invert");
    EXPECT_EQ(e->FilterList->Items()[0], "Invert");
    EXPECT_EQ(e->FilterList->GetItemIndex(), 0);
    EXPECT_FALSE(e->BUp->GetEnabled());
    EXPECT_TRUE(e->BDown->GetEnabled());
    e->FilterList->SetItemIndex(1);
    e->FilterList->OnClick(*e->FilterList);
    EXPECT_FALSE(e->Creator().Items().empty());  // brightness: a scroll bar and Percent
    e->BDelete->Click();
    EXPECT_EQ(filters.Count(), 1);
    EXPECT_EQ(e->FilterList->GetItemIndex(), 0);  // the last line
    e->BDelete->Click();
    EXPECT_EQ(filters.Count(), 0);
    EXPECT_EQ(e->FilterList->Items().Count(), 0);
    EXPECT_TRUE(e->Creator().Items().empty());
    EXPECT_EQ(e->TabOptions->ControlCount(), 0);
    EXPECT_FALSE(e->PageControl1->GetVisible());
    EXPECT_FALSE(e->BDelete->GetEnabled());
}

// Unchecking a line disables its filter; with Preview off nothing is
// redrawn; turning it on shows the current result.
TEST_F(FiltersEditorTest, PreviewFollowsOnlyWhileOn) {
    filters.Add<TInvertFilter>();
    auto e = Shown();
    e->CBScaled->UserClick();  // the picture at its own size
    ASSERT_NE(e->Working(), nullptr);
    EXPECT_EQ(e->Working()->GetPixel(1, 1), RGB(0, 255, 255));
    const TGraphic* shown = e->Preview->GetBackImage()->GetGraphic();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->GetWidth(), 4);
    EXPECT_EQ(e->Preview->GetBackImageMode(), pbmCustom);
    e->CBPreview->UserClick();
    EXPECT_FALSE(e->CBScaled->GetEnabled());
    EXPECT_EQ(e->Preview->GetBackImage()->GetGraphic(), nullptr);
    const int before = e->PreviewRefreshes();
    e->FilterList->UserToggle(0);
    EXPECT_FALSE(filters.GetItem(0)->GetEnabled());
    EXPECT_EQ(e->PreviewRefreshes(), before);
    e->CBPreview->UserClick();
    EXPECT_EQ(e->PreviewRefreshes(), before + 1);
    EXPECT_EQ(e->Working()->GetPixel(1, 1), clRed);
    // Scaled again: the preview panel's size.
    e->CBScaled->UserClick();
    EXPECT_EQ(e->Preview->GetBackImage()->GetGraphic()->GetWidth(), e->Preview->GetWidth());
    EXPECT_TRUE(e->MenuScaled->GetChecked());
}

// The region fields write the selected filter's region (and the preview
// filters only that part).
TEST_F(FiltersEditorTest, RegionFieldsWriteTheRegion) {
    filters.Add<TInvertFilter>();
    auto e = Shown();
    e->CBScaled->UserClick();
    e->ELeft->UserType("2");
    e->ETop->UserType("1");
    e->EWidth->UserType("2");
    e->EHeight->UserType("3");
    const TFilterRegion* r = filters.GetItem(0)->GetRegion();
    EXPECT_EQ(r->Left, 2);
    EXPECT_EQ(r->Top, 1);
    EXPECT_EQ(r->Width, 2);
    EXPECT_EQ(r->Height, 3);
    EXPECT_EQ(e->Working()->GetPixel(0, 0), clRed);
    EXPECT_EQ(e->Working()->GetPixel(2, 1), RGB(0, 255, 255));
    // Another filter shows its own region.
    ChooseKind(*e, "Flip");
    EXPECT_EQ(e->ELeft->GetText(), "0");
}

// The gray-scale method as Simple, Eye, Eye2; the creator writes nothing
// while building and then writes what the operator chooses.
TEST_F(FiltersEditorTest, CreatorBuildsControlsFromPublishedProperties) {
    auto* gray = filters.Add<TGrayScaleFilter>();
    gray->Method = gmEye;
    auto e = Shown();
    ASSERT_EQ(e->Creator().Items().size(), 1u);
    auto* combo = dynamic_cast<TComboBox*>(e->Creator().Items()[0]->Control);
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->Items().Count(), 3);
    EXPECT_EQ(combo->Items()[0], "Simple");
    EXPECT_EQ(combo->Items()[1], "Eye");
    EXPECT_EQ(combo->Items()[2], "Eye2");
    EXPECT_EQ(combo->GetItemIndex(), 1);
    EXPECT_EQ(combo->GetTop(), 8);
    const int before = e->PreviewRefreshes();
    combo->UserSelect(2);
    EXPECT_EQ(gray->Method, gmEye2);
    EXPECT_EQ(e->PreviewRefreshes(), before + 1);

    // Brightness: a scroll bar at the amount, Percent as a check box; the
    // scroll range follows Percent.
    auto* bright = filters.Add<TBrightnessFilter>();
    bright->Amount = 7;
    int changes = 0;
    TPropertyFormCreator creator(nullptr, e->TabOptions);
    creator.OnChanged = [&] { ++changes; };
    ASSERT_TRUE(creator.BuildFor(*bright));
    EXPECT_EQ(changes, 0);
    TScrollBar* bar = nullptr;
    TCheckBox* percent = nullptr;
    for (auto& item : creator.Items()) {
        if (auto* b = dynamic_cast<TScrollBar*>(item->Control)) bar = b;
        if (auto* c = dynamic_cast<TCheckBox*>(item->Control)) percent = c;
    }
    ASSERT_TRUE(bar && percent);
    EXPECT_EQ(bar->GetPosition(), 7);
    EXPECT_EQ(percent->GetChecked(), bright->Percent);
    EXPECT_EQ(bar->GetTop(), 8);
    EXPECT_EQ(percent->GetTop(), 8 + 16 + 6);
    const int maxBefore = bar->GetMax();
    percent->UserClick();
    EXPECT_EQ(bright->Percent, percent->GetChecked());
    EXPECT_NE(bar->GetMax(), maxBefore);
    bar->UserScroll(scPosition, 3);
    EXPECT_EQ(bright->Amount, 3);
    EXPECT_EQ(changes, 2);
}

// The preview panel: its background, then OnPaint with the drawing
// rectangle, then OnAfterDraw; no repaint is asked for meanwhile.
TEST_F(FiltersEditorTest, Draw3DPaintsThenAfterDraw) {
    owner->SetBounds(0, 0, 200, 160);
    auto* panel = new TDraw3D(owner);
    panel->SetParent(owner);
    panel->SetBounds(0, 0, 120, 90);
    std::vector<std::string> calls;
    TRect painted{};
    panel->OnPaint = [&](TDraw3D& sender, const TRect& r) {
        calls.push_back(sender.RepaintEnabled ? "paint, repaint on" : "paint");
        painted = r;
    };
    panel->OnAfterDraw = [&](TObject&) { calls.push_back("after"); };
    TBitmap target(120, 90, pf24bit);
    panel->Draw(&target.Canvas(), TRect{0, 0, 120, 90});
    EXPECT_EQ(calls, (std::vector<std::string>{"paint", "after"}));
    EXPECT_TRUE(panel->RepaintEnabled);
    EXPECT_GT(painted.Right - painted.Left, 100);
    EXPECT_GT(painted.Bottom - painted.Top, 70);
}

TEST(ReadableEnumName, Table) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {{"gmSimple", "Simple"},
                 {"gmEye2", "Eye2"},
                 {"gdLeftRight", "Left Right"},
                 {"tdTopLeft3D", "Top Left 3D"},
                 {"ABC", "A BC"},
                 {"lower", "lower"},
                 {"x", "x"}};
    for (const auto& c : cases) EXPECT_EQ(ReadableEnumName(c.in), c.out) << c.in;
}

// The dialog changes the list live: closed without OK it answers false, and
// the added filter stays.
TEST_F(FiltersEditorTest, ListKeptAfterCloseWithoutOk) {
    test::WhenModal<TFiltersEditor>(app, [&](TFiltersEditor& e) {
        EXPECT_EQ(e.GetCaption(), "Filters");
        ChooseKind(e, "Invert");
        e.Close();
    });
    EXPECT_FALSE(EditFilters(owner, &picture, filters));
    EXPECT_EQ(filters.Count(), 1);
    TBackImage image;
    image.SetGraphic(&picture);
    int notified = 0;
    image.OnChange = [&](TObject&) { ++notified; };
    test::WhenModal<TFiltersEditor>(app, [&](TFiltersEditor& e) {
        ChooseKind(e, "Flip");
        e.BOK->Click();
    });
    EXPECT_TRUE(EditBackImageFilters(owner, image));
    EXPECT_EQ(image.GetFilters()->Count(), 1);
    EXPECT_GE(notified, 1);
}

}  // namespace
}  // namespace qmx
