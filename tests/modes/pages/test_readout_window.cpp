// What the readout page's window adds to its logic: the controls under
// their names on the page, the alignment chart's fixed range and series,
// the displays written from a frame, the view's alignment states on the
// real controls, and the material kept over a language change.
#include <gtest/gtest.h>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/picture.h"

#include <filesystem>
#include <memory>

#include "charts/engine/chart.h"
#include "charts/engine/series.h"
#include "core/controls/display_controls.h"
#include "core/controls/real_spin_edit.h"
#include "core/language.h"
#include "core/main_state.h"
#include "core/mode_reports.h"
#include "core/settings.h"
#include "link/fake_comm.h"
#include "link/head_link.h"
#include "modes/pages/common/page_host.h"
#include "modes/pages/readout/readout_window.h"
#include "platform/controls/extctrls.h"
#include "platform/controls/forms.h"
#include "platform/controls/notebook.h"
#include "platform/controls/stdctrls.h"
#include "platform/controls/test_input.h"
#include "platform/rtl/dialogs.h"
#include "platform/rtl/dispatcher.h"
#include "test_util/gui_test_env.h"
#include "test_util/stand_in_page_host.h"

namespace qmx::test {
namespace {

class ReadoutWindowTest : public ::testing::Test {
protected:
    ReadoutWindowTest() {
        form = new TForm(&app);
        form->SetBounds(0, 0, 800, 600);
        host = std::make_unique<TStandInPageHost>(*form);
        host->BracketTexts = true;
        page =
            std::make_unique<TReadoutPageWindow>(TReadoutWindowContext{*host,
                                                                       link,
                                                                       clock,
                                                                       settings,
                                                                       [this] { ++changes; },
                                                                       *form,
                                                                       [this](TWinControl& parent, const char* name) {
                                                                           auto* chart = new TChart(form);
                                                                           chart->SetName(name);
                                                                           chart->SetParent(&parent);
                                                                           return chart;
                                                                       },
                                                                       {},
                                                                       {},
                                                                       {},
                                                                       {},
                                                                       {},
                                                                       {}});
    }
    template <class C>
    C* Named(const char* name) const {
        return dynamic_cast<C*>(form->FindComponent(name));
    }

    struct TGuiFirst {
        TGuiFirst() { EnsureGuiSession(); }
    } gui;
    TApplication app;
    TTestDispatcher dispatcher;
    TFakeClock clock;
    TFakeCommClient rotary{dispatcher};
    THeadLink link{dispatcher, clock, rotary};
    TSettingsValues settings;
    TForm* form = nullptr;
    std::unique_ptr<TStandInPageHost> host;
    std::unique_ptr<TReadoutPageWindow> page;
    int changes = 0;
};

TEST_F(ReadoutWindowTest, BuildsItsControlsUnderTheirNames) {
    for (const char* name : {"LinioweNotebook",
                             "LinioweWyswietlaczDisplay",
                             "LinioweWyswietlaczJednostkaValueLabel",
                             "LinioweWyswietlaczJednostkaButton",
                             "LinioweWyswietlaczCyfryUpDown",
                             "LinioweXDisplay",
                             "LinioweYDisplay",
                             "LinioweKomunikatLabel",
                             "LiniowePomiarImage",
                             "LiniowePomiarXYChart",
                             "LiniowePomiarXYCheckBox",
                             "LiniowePomiarXYZCheckBox",
                             "LiniowePomiarTypComboBox",
                             "LiniowePomiarOsComboBox",
                             "LinioweNachylenieWartoscLabel",
                             "LinioweObrotWartoscLabel",
                             "LinioweParametryZnakPlusSpeedButton",
                             "LinioweParametryZnakMinusSpeedButton",
                             "LinioweParametryPunktStartowyRealSpinEdit",
                             "RodzielczoscComboBox",
                             "UsrednianieComboBox",
                             "LinioweMaterialTypComboBox",
                             "LinioweMaterialRozszezalnoscRealSpinEdit",
                             "LinioweZerowanieButton",
                             "LinioweMenuButton",
                             "LinioweRejestracjaButton",
                             "LinioweExcelSpeedButton",
                             "LinioweCalcSpeedButton",
                             "LinioweWyswietlaczPoziomGradientProgressBar",
                             "LinioweKomunikatGradientProgressBar",
                             "LinioweJustowanieBluePointSeries",
                             "LinioweJustowanieRedPointSeries",
                             "LinioweJustowanieBlueArrowSeries",
                             "LinioweJustowanieRedArrowSeries",
                             "LinioweJustowanieHorizontalBlueLineChartShape",
                             "LinioweJustowanieVerticalRedLineChartShape"})
        EXPECT_NE(form->FindComponent(name), nullptr) << name;
    auto* type = Named<TComboBox>("LiniowePomiarTypComboBox");
    ASSERT_EQ(type->Items().Count(), 5);
    EXPECT_EQ(type->Items()[1], "[InfoDyst3D]");
    EXPECT_EQ(Named<TComboBox>("LiniowePomiarOsComboBox")->Items()[2], "[InfoOsZ]");
    EXPECT_EQ(Named<TComboBox>("UsrednianieComboBox")->GetItemIndex(), 1);  // "0.1s"
}

TEST_F(ReadoutWindowTest, TheAlignmentChartSpansPlusMinus1000WithItsSeries) {
    auto* chart = Named<TChart>("LiniowePomiarXYChart");
    ASSERT_NE(chart, nullptr);
    EXPECT_FALSE(chart->GetVisible());
    for (TChartAxis* axis : {&chart->BottomAxis(), &chart->LeftAxis()}) {
        EXPECT_FALSE(axis->GetAutomatic());
        EXPECT_EQ(axis->GetMinimum(), -1000);
        EXPECT_EQ(axis->GetMaximum(), 1000);
    }
    // The micrometre sign, not its ASCII stand-in.
    EXPECT_EQ(chart->BottomAxis().Title().GetCaption(), "\u00B5m");
    EXPECT_EQ(chart->SeriesListObject().Count(), 8);
    EXPECT_EQ(Named<TChartSeries>("LinioweJustowanieRedPointSeries")->GetTitle(), "Punkt - czerwona");
    EXPECT_EQ(Named<TChartSeries>("LinioweJustowanieBlueArrowSeries")->GetTitle(), "Strza\u0142ka - niebieska");
}

TEST_F(ReadoutWindowTest, AFrameWritesTheDisplaysInTheUnitInForce) {
    settings.Units.DistanceUnit = 1;  // µm
    page->LayoutDisplays(ReadoutLayout(1, 600, false, false));
    TSignalFrameView v;
    v.Page = pgReadout;
    v.HasReadout = true;
    v.Kind = mkDistance3D;
    v.Value = 1.25;  // mm
    v.ChannelX = 0.012;
    v.ChannelY = -0.034;
    v.SignalLevel = 180;
    page->ShowFrame(v);
    EXPECT_DOUBLE_EQ(Named<TDisplay>("LinioweWyswietlaczDisplay")->GetValue(), 1250);
    EXPECT_DOUBLE_EQ(Named<TDisplay>("LinioweXDisplay")->GetValue(), 12);
    EXPECT_DOUBLE_EQ(Named<TDisplay>("LinioweYDisplay")->GetValue(), -34);
    EXPECT_EQ(Named<TGradientProgressBar>("LinioweWyswietlaczPoziomGradientProgressBar")->GetPosition(), 180);
    EXPECT_TRUE(Named<TDisplay>("LinioweXDisplay")->GetVisible());
    // Frames of other pages leave the readout alone.
    v.Page = pgVelocity;
    v.Value = 9;
    page->ShowFrame(v);
    EXPECT_DOUBLE_EQ(Named<TDisplay>("LinioweWyswietlaczDisplay")->GetValue(), 1250);
}

// The message's level bar, hidden most of the time, shows the level of the
// last frame as it appears and follows the frames while shown.
TEST_F(ReadoutWindowTest, TheMessageLevelBarShowsTheLastLevelWhenShown) {
    auto* bar = Named<TGradientProgressBar>("LinioweKomunikatGradientProgressBar");
    TSignalFrameView v;
    v.Page = pgReadout;
    v.SignalLevel = 180;
    page->ShowFrame(v);
    page->ShowMessageProgress(true);
    EXPECT_TRUE(bar->GetVisible());
    EXPECT_EQ(bar->GetPosition(), 180);
    v.SignalLevel = 90;
    page->ShowFrame(v);
    EXPECT_EQ(bar->GetPosition(), 90);
    page->ShowMessageProgress(false);
    v.SignalLevel = 40;
    page->ShowFrame(v);
    page->ShowMessageProgress(true);
    EXPECT_EQ(bar->GetPosition(), 40);
}

TEST_F(ReadoutWindowTest, TheCheckBoxesDriveTheAlignmentViews) {
    auto* xy = Named<TCheckBox>("LiniowePomiarXYCheckBox");
    auto* xyz = Named<TCheckBox>("LiniowePomiarXYZCheckBox");
    auto* chart = Named<TChart>("LiniowePomiarXYChart");
    auto* image = Named<TImage>("LiniowePomiarImage");
    xy->SetChecked(true);
    EXPECT_TRUE(chart->GetVisible());
    EXPECT_FALSE(image->GetVisible());
    EXPECT_EQ(settings.AlignmentMode, 1);
    EXPECT_TRUE(link.Acquisition.ReadoutXyChecked);
    xy->SetChecked(false);
    xyz->SetChecked(true);
    EXPECT_FALSE(chart->GetVisible());
    EXPECT_TRUE(image->GetVisible());
    EXPECT_EQ(host->Pictures.back(), "GLOWICA");
    EXPECT_TRUE(Named<TLabel>("LinioweNachylenieWartoscLabel")->GetVisible());
    EXPECT_EQ(settings.AlignmentMode, 2);
}

// The operator's click on the alignment chart (press and release of the
// left button over it) turns back to the set-up picture.
TEST_F(ReadoutWindowTest, TheOperatorsClickOnTheAlignmentChartShowsThePicture) {
    auto* chart = Named<TChart>("LiniowePomiarXYChart");
    auto* image = Named<TImage>("LiniowePomiarImage");
    Named<TCheckBox>("LiniowePomiarXYCheckBox")->SetChecked(true);
    ASSERT_TRUE(chart->GetVisible());
    test_input::SendMouseDown(*chart, mbLeft, {}, 60, 60);
    test_input::SendMouseUp(*chart, mbLeft, {}, 60, 60);
    EXPECT_FALSE(chart->GetVisible());
    EXPECT_TRUE(image->GetVisible());
}

TEST_F(ReadoutWindowTest, TheSetUpPictureGetsAOnePixelBlackFrame) {
    host->WhitePictures = true;
    page->RefreshReadoutSetup();
    TBitmap& bmp = Named<TImage>("LiniowePomiarImage")->Picture().Bitmap();
    ASSERT_EQ(bmp.GetWidth(), 40);
    for (auto [x, y] : {std::pair{0, 0}, {39, 0}, {0, 29}, {39, 29}, {20, 0}, {0, 15}, {39, 15}, {20, 29}})
        EXPECT_EQ(bmp.Canvas().GetPixel(x, y), clBlack) << x << "," << y;
    // Inside the frame the picture is untouched, away from the caption the
    // page writes from (12, 12) on.
    for (auto [x, y] : {std::pair{1, 1}, {5, 25}, {30, 5}, {38, 2}})
        EXPECT_EQ(bmp.Canvas().GetPixel(x, y), clWhite) << x << "," << y;
}

TEST_F(ReadoutWindowTest, ALanguageChangeKeepsTheMaterial) {
    auto* material = Named<TComboBox>("LinioweMaterialTypComboBox");
    material->SetItemIndex(2);
    page->ApplyLanguage([&] {
        // A translation that rewrites the entries loses the choice.
        material->Items().Clear();
        for (const char* s : {"Al", "Cu", "D-Al", "Steel", "User"}) material->Items().Add(s);
        material->SetItemIndex(-1);
    });
    EXPECT_EQ(material->GetItemIndex(), 2);
}

TEST_F(ReadoutWindowTest, TheStoredMaterialShowsItsCoefficient) {
    settings.Material = 4;
    settings.MaterialUserCoefficient = 123.4e-6;
    page->MaterialLoaded();
    auto* edit = Named<TRealSpinEdit>("LinioweMaterialRozszezalnoscRealSpinEdit");
    EXPECT_NEAR(edit->GetValue(), 123.4, 1e-9);
    EXPECT_TRUE(edit->GetEnabled());
    EXPECT_EQ(Named<TComboBox>("LinioweMaterialTypComboBox")->GetItemIndex(), 4);
}

}  // namespace
}  // namespace qmx::test
