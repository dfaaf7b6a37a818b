// The editor's "Data" tab: the series data grid bound to the edited chart in
// the editor's mode, its navigator, the tool buttons for labels, colours, X
// values, per-point formats and the X-Y-Z layout, "Copy" (the points as
// tab-separated text on the clipboard) and the grid's popup menu of point
// colours and rows. Window thread only.
#pragma once

#include "charts/editor/chart_editor_page.h"
#include "charts/editor/chart_list_box.h"
#include "charts/editor/editor_foundation_p.h"
#include "platform/controls/buttons.h"
#include "platform/controls/comctrls.h"
#include "platform/controls/extctrls.h"
#include "platform/controls/menus.h"
#include "platform/controls/stdctrls.h"
#include "charts/editor/chart_grid_p.h"

namespace qmx {

class TChartGridPage : public TChartEditorPage {
    QMX_DECLARE_CLASS(TChartGridPage)
public:
    explicit TChartGridPage(TComponent* owner);

    TChartGrid* ChartGrid1 = nullptr;
    TChartGridNavigator* ChartGridNavigator1 = nullptr;
    TSpeedButton* SBGridText = nullptr;
    TSpeedButton* SBGridCol = nullptr;
    TSpeedButton* SBGrid3D = nullptr;
    TSpeedButton* SBGridX = nullptr;
    TSpeedButton* SBCopyData = nullptr;
    TSpeedButton* SBGridVisuals = nullptr;
    TPopupMenu* PopupData = nullptr;
    TMenuItem* MenuEditColor = nullptr;
    TMenuItem* MenuDefaultColor = nullptr;
    TMenuItem* MenuNullPoint = nullptr;
    TMenuItem* MenuSeparator1 = nullptr;
    TMenuItem* MenuAppendRow = nullptr;
    TMenuItem* MenuDeleteRow = nullptr;
    TMenuItem* MenuTextFont = nullptr;

    void SetupPage(TChartEditorHost& dialog, TCustomChart* chart) override;
    // The tab became active: the grid is bound again and the buttons follow.
    void RefreshPage() override;
    void CopyDataClick();
    // The items' visibility for the grid's current cell.
    void PopupDataPopup();
    void TextFontClick();

private:
    TChartEditorHost* dialog_ = nullptr;
    TCustomChart* chart_ = nullptr;
};

// Registers the Data tab's page.
void RegisterChartGridPage(TClassRegistry& registry);

}  // namespace qmx
