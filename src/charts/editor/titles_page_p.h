// The editor's "Titles" page: the chart's four text blocks (Title,
// SubTitle, SubFoot, Foot), their text, visibility, alignment, frame
// fitting, vertical margin and custom position; the box, font and effects of
// the selected block on the text-shape editor's tabs, which the page takes
// into its own page control.
#pragma once

#include "charts/editor/chart_editor_page.h"
#include "charts/editor/chart_list_box.h"
#include "charts/editor/editor_foundation_p.h"
#include "platform/controls/buttons.h"
#include "platform/controls/comctrls.h"
#include "platform/controls/extctrls.h"
#include "platform/controls/menus.h"
#include "platform/controls/stdctrls.h"
#include "charts/editor/font_shape_editors_p.h"

namespace qmx {

class TChartTitle;

class TFormPlotTitle : public TChartEditorPage {
    QMX_DECLARE_CLASS(TFormPlotTitle)
public:
    explicit TFormPlotTitle(TComponent* owner);
    // The page for one title of chart, outside the chart editor.
    static TFormPlotTitle* CreateForTitle(TComponent* owner, TChartTitle* title, TCustomChart* chart,
                                          const TChartEditorContext* context);

    TPanel* PanelTop = nullptr;
    TComboFlat* CBTitles = nullptr;
    TPageControl* PageControlTitle = nullptr;
    TTabSheet* TabStyle = nullptr;
    TTabSheet* TabPosition = nullptr;
    TCheckBox* CBVisible = nullptr;
    TCheckBox* CBAdjust = nullptr;
    TLabel* Label2 = nullptr;
    TComboFlat* CBAlign = nullptr;
    TLabel* Label1 = nullptr;
    TMemo* MText = nullptr;
    TButton* Button1 = nullptr;
    TLabel* Label3 = nullptr;
    TEdit* Edit1 = nullptr;
    TUpDown* UDMargin = nullptr;
    TCheckBox* CBCustPos = nullptr;
    TLabel* Label4 = nullptr;
    TEdit* ECustLeft = nullptr;
    TUpDown* UDLeft = nullptr;
    TLabel* Label5 = nullptr;
    TEdit* ECustTop = nullptr;
    TUpDown* UDTop = nullptr;

    void SetupPage(TChartEditorHost& dialog, TCustomChart* chart) override;
    TChartTitle* EditedTitle() const { return title_; }
    TFormPlotShape* ShapeEditor() const { return shapeEditor_; }

    void FormShow();
    void RefreshTitle();
    void UpdateCustomPosition();
    bool CanEditPosition() const;
    void CBTitlesChange();
    void MTextChange();
    void Button1Click();

private:
    void Attach(TChartTitle* title, TCustomChart* chart, const TChartEditorContext* context);
    TCustomChart* chart_ = nullptr;
    TChartTitle* title_ = nullptr;
    const TChartEditorContext* context_ = nullptr;
    TFormPlotShape* shapeEditor_ = nullptr;
    bool loading_ = true;
    bool textLoading_ = false;
};

// The titles and legend pages, by class name.
void RegisterTitlesPages(TClassRegistry& registry);

}  // namespace qmx
