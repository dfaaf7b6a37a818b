// The editor's "Paging" page: how many points a chart page holds, whether
// the last page is scaled like the others, whether the legend lists the
// current page only and whether the axes scale to each page; and the page
// navigator, a navigator bar that moves through the chart's pages and
// prints them.
#pragma once

#include "charts/editor/chart_editor_page.h"
#include "charts/editor/chart_list_box.h"
#include "charts/editor/editor_foundation_p.h"
#include "platform/controls/buttons.h"
#include "platform/controls/comctrls.h"
#include "platform/controls/extctrls.h"
#include "platform/controls/menus.h"
#include "platform/controls/stdctrls.h"
#include "charts/editor/plot_navigator_p.h"

namespace qmx {

class TCustomAxisPanel;

class TChartPageNavigator : public TCustomPlotNavigator {
    QMX_DECLARE_CLASS(TChartPageNavigator)
public:
    explicit TChartPageNavigator(TComponent* owner, const TClassBitmapLibrary* glyphs = nullptr);

    // Asks for the page range when more than one page prints (none: every
    // page prints without asking).
    IDialogService* Dialogs = nullptr;
    TCustomAxisPanel* Chart() const;

    // Only a chart with axes is attached; anything else detaches.
    void AttachPanel(TCustomPlotPanel* panel) override;
    // First, Prior, Next, Last move the chart's current page.
    void ButtonClicked(TPlotNavigateBtn index) override;
    // First and Prior while the current page is above 1, Next and Last
    // while it is below the page count.
    void UpdateButtonStates() override;
    // A page change and a change of series data update the buttons.
    void ChartEvent(const TPlotEvent& event) override;
    int PageCount() override;
    // One page prints at once; more ask for the range first.
    void PrintPages() override;
};

class TFormPlotPage : public TChartEditorPage {
    QMX_DECLARE_CLASS(TFormPlotPage)
public:
    explicit TFormPlotPage(TComponent* owner);
    // The page outside the editor: bound to the chart at once.
    static TFormPlotPage* CreateForChart(TComponent* owner, TCustomAxisPanel* chart,
                                         const TChartEditorContext* context);

    TLabel* Label1 = nullptr;
    TEdit* SEPointsPerPage = nullptr;
    TUpDown* UDPointsPerPage = nullptr;
    TCheckBox* CBNoPages = nullptr;
    TCheckBox* CBScaleLast = nullptr;
    TCheckBox* CBPageLegend = nullptr;
    TCheckBox* CBAutoScale = nullptr;
    TLabel* LabelPages = nullptr;
    TChartPageNavigator* ChartPageNavigator1 = nullptr;
    TCheckBox* CBPageNum = nullptr;
    TButton* BEditTool = nullptr;

    void SetupPage(TChartEditorHost& dialog, TCustomChart* chart) override;
    void RefreshPage() override { FormShow(); }
    void Attach(TCustomAxisPanel* chart, const TChartEditorContext* context);
    TCustomAxisPanel* Chart() const { return chart_; }

    void FormShow();
    // The points-per-page text was changed (an empty text is 0).
    void PointsPerPageChange();
    void NoPagesClick();
    // "Page %d of %d".
    void RefreshPageLabel();

private:
    void CheckNoPages();
    TCustomAxisPanel* chart_ = nullptr;
    bool loading_ = true;
};

}  // namespace qmx
