// The editor's "Legend" page: what the legend lists and how each line
// reads, check boxes, dividing lines, spacing, its place (a side, or a
// custom position in pixels or percent) with margins, the symbols (an
// embedded "Legend Symbol Editor") and the legend title; the box and font
// of the legend and of its title on text-shape editor tabs.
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

class TCustomChartLegend;
class TLegendSymbol;

class TSymbolEditor : public TEditorForm {
    QMX_DECLARE_CLASS(TSymbolEditor)
public:
    explicit TSymbolEditor(TComponent* owner, const TChartEditorContext* context = nullptr);

    TLabel* L11 = nullptr;
    TEdit* SEColWi = nullptr;
    TUpDown* UDColWi = nullptr;
    TLabel* Label2 = nullptr;
    TComboFlat* CBColWUnits = nullptr;
    TLabel* Label3 = nullptr;
    TComboFlat* CBSymbolPos = nullptr;
    TCheckBox* CBContinuous = nullptr;
    TCheckBox* CBVisible = nullptr;
    TCheckBox* CBSquared = nullptr;
    TCheckBox* CBSymPen = nullptr;
    TButtonPen* BSymPen = nullptr;
    class TButtonGradient* BSymGradient = nullptr;
    TButton* Button1 = nullptr;
    TButton* BEmboss = nullptr;

    TLegendSymbol* Symbol() const { return symbol_; }
    void RefreshSymbol(TLegendSymbol* symbol);
    void UpdateWidthEnabled();
    void FormShow();

private:
    const TChartEditorContext* context_;
    TLegendSymbol* symbol_ = nullptr;
    bool loading_ = true;
};

class TFormPlotLegend : public TChartEditorPage {
    QMX_DECLARE_CLASS(TFormPlotLegend)
public:
    explicit TFormPlotLegend(TComponent* owner);
    // The page for a legend outside the chart editor (the pie series'
    // legend): every change is in the legend at once.
    static TFormPlotLegend* CreateForLegend(TComponent* owner, TCustomChartLegend* legend,
                                            const TChartEditorContext* context);

    TPageControl* PageControl1 = nullptr;
    TTabSheet* TabStyle = nullptr;
    TTabSheet* TabPosition = nullptr;
    TTabSheet* TabSymbol = nullptr;
    TTabSheet* TabTitle = nullptr;
    TPageControl* PageControl2 = nullptr;
    TTabSheet* TabTitleOptions = nullptr;
    // Style
    TCheckBox* CBShow = nullptr;
    TCheckBox* CBInverted = nullptr;
    TLabel* L7 = nullptr;
    TComboFlat* CBLegendStyle = nullptr;
    TLabel* L12 = nullptr;
    TComboFlat* CBLegStyle = nullptr;
    TButtonPen* BDivLines = nullptr;
    TLabel* Label1 = nullptr;
    TEdit* EVertSpacing = nullptr;
    TUpDown* UDVertSpacing = nullptr;
    TCheckBox* CBFontColor = nullptr;
    TComboFlat* CBCheckBoxes = nullptr;
    // Position
    TRadioGroup* RGPosition = nullptr;
    TCheckBox* CBResizeChart = nullptr;
    TLabel* L10 = nullptr;
    TEdit* SETopPos = nullptr;
    TUpDown* UDTopPos = nullptr;
    TLabel* L1 = nullptr;
    TEdit* SEMargin = nullptr;
    TUpDown* UDMargin = nullptr;
    TCheckBox* CBCustPos = nullptr;
    TLabel* LLeft = nullptr;
    TEdit* ECustLeft = nullptr;
    TUpDown* UDLeft = nullptr;
    TLabel* LTop = nullptr;
    TEdit* ECustTop = nullptr;
    TUpDown* UDTop = nullptr;
    TCheckBox* CBPosPercent = nullptr;
    // Title, Options
    TLabel* Label6 = nullptr;
    TMemo* MemoText = nullptr;
    TLabel* Label7 = nullptr;
    TComboFlat* CBTextAlign = nullptr;
    TCheckBox* CBTitleVisible = nullptr;
    TButton* Button1 = nullptr;

    void SetupPage(TChartEditorHost& dialog, TCustomChart* chart) override;
    void SetLegend(TCustomChartLegend* legend);
    TCustomChartLegend* Legend() const { return legend_; }
    TFormPlotShape* LegendShapeEditor() const { return legendShape_; }
    TFormPlotShape* TitleShapeEditor() const { return titleShape_; }
    TSymbolEditor* SymbolEditor() const { return symbolEditor_; }

    void FormShow();
    void UpdatePositionEnabled();
    void RefreshMargin();
    void RefreshCustomPosition();
    bool CanEditPosition() const;
    void CBCustPosClick();
    void CBPosPercentClick();
    void CBCheckBoxesChange();
    void MemoTextChange();

private:
    const TChartEditorContext* context_ = nullptr;
    TCustomChartLegend* legend_ = nullptr;
    TFormPlotShape* legendShape_ = nullptr;
    TFormPlotShape* titleShape_ = nullptr;
    TSymbolEditor* symbolEditor_ = nullptr;
    bool loading_ = true;
};

}  // namespace qmx
