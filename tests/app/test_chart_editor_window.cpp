// The main window's chart editor: a double click on a live measurement
// chart opens it on that chart, with the program's hidden tabs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/main_form.h"
#include "app/qmx_application.h"
#include "charts/editor/chart_editor.h"
#include "charts/engine/chart.h"
#include "platform/controls/qt_dispatcher.h"
#include "platform/controls/test_input.h"
#include "shell_fixture.h"

namespace qmx {
namespace {

class ChartEditorWindowTest : public test::QuietShellTest {
protected:
    ChartEditorWindowTest() : QuietShellTest("qmx_chart_editor_") {}
};

TEST_F(ChartEditorWindowTest, ADoubleClickOnALiveChartOpensTheEditorOnIt) {
    TMainForm& f = StartWindow();
    TChartEditor* editor = f.ChartEditor1;
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->GetOwner(), &f);
    EXPECT_EQ(editor->GetChart(), nullptr);
    EXPECT_EQ(
        editor->HideTabs,
        (TChartEditorHiddenTabs{cetPaging, cetSeriesGeneral, cetSeriesMarks, cetAllSeries, cetTools, cetAnimations}));
    EXPECT_EQ(editor->Width, 0);
    EXPECT_EQ(editor->GalleryHeight, 0);

    std::vector<std::string> edited;
    editor->OnShow = [&](TObject&) {
        shell_->App().Dispatcher().Post([&] {
            TChartEditForm* dialog = editor->Dialog();
            ASSERT_NE(dialog, nullptr);
            edited.push_back(dialog->EditedChart() ? dialog->EditedChart()->GetName() : "-");
            EXPECT_FALSE(dialog->SubTabs[cetPaging]->GetTabVisible());
            dialog->SetModalResult(mrCancel);
        });
    };
    const std::vector<std::string> charts = {"PozycjonowanieWykresChart", "PozycjonowanieWykresXChart",
                                             "PozycjonowanieWykresYChart", "PredkoscWykresChart"};
    for (const std::string& name : charts) {
        auto* chart = dynamic_cast<TChart*>(f.FindComponent(name));
        ASSERT_NE(chart, nullptr) << name;
        test_input::SendDoubleClick(*chart, mbLeft, {}, 40, 40);
        EXPECT_EQ(editor->GetChart(), chart);
    }
    EXPECT_EQ(edited, charts);
}

}  // namespace
}  // namespace qmx
