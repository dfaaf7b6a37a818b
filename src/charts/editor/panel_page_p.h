// The editor's "Panel" page (the chart as a window: colour, bevels, border,
// rounded corners, margins and their units; gradient, shadow, emboss and
// back image on tabs of their own) and "Walls" page (the four walls of a 3D
// chart, one at a time, and one size for all of them).
#pragma once

#include "charts/editor/chart_editor_page.h"
#include "charts/editor/chart_list_box.h"
#include "charts/editor/editor_foundation_p.h"
#include "platform/controls/buttons.h"
#include "platform/controls/comctrls.h"
#include "platform/controls/extctrls.h"
#include "platform/controls/menus.h"
#include "platform/controls/stdctrls.h"

namespace qmx {

// Forward declarations are enough here because both pages hold these classes only as pointers;
// code that calls through those pointers needs the full headers.
class TBackImageEditor;
class TButtonGradient;
class TChartWall;
class TCustomPlotPanelExtended;
class TPlotGradientEditor;
class TPlotShadowEditor;
class TPlotEmbossEditor;

// The page edits a TCustomPlotPanelExtended. It can be reached through SetupPage, which receives
// the chart from the editor's host, or through CreateForPanel and RefreshPanel, which take the
// panel directly, so code here can't assume that an editor host exists.
class TFormPlotPanel : public TChartEditorPage {
    QMX_DECLARE_CLASS(TFormPlotPanel)
public:
    explicit TFormPlotPanel(TComponent* owner);
    // The page for a chart outside the editor (the "Color" tab active).
    static TFormPlotPanel* CreateForPanel(TComponent* owner, TCustomPlotPanelExtended* chart, IDialogService* dialogs);

    TPageControl* PageControl1 = nullptr;
    TTabSheet* TabColor = nullptr;
    TTabSheet* TabBorders = nullptr;
    TTabSheet* TabMargins = nullptr;
    TTabSheet* TabGradient = nullptr;
    TTabSheet* TabShadow = nullptr;
    TTabSheet* TabEmboss = nullptr;
    TTabSheet* TabImage = nullptr;
    TButtonColor* BPanelColor = nullptr;
    TCheckBox* CBColorDef = nullptr;
    TCheckBox* CBImageInside = nullptr;
    TLabel* L19 = nullptr;
    TEdit* SEPanelBor = nullptr;
    TUpDown* UDPanelBor = nullptr;
    TLabel* L2 = nullptr;
    TEdit* SEPanelWi = nullptr;
    TUpDown* UDPanelWi = nullptr;
    TLabel* Label1 = nullptr;
    TEdit* ERound = nullptr;
    TUpDown* UDRound = nullptr;
    TLabel* Label2 = nullptr;
    TComboFlat* CBInner = nullptr;
    TLabel* Label3 = nullptr;
    TComboFlat* CBOuter = nullptr;
    TButtonPen* BBorder = nullptr;
    TGroupBox* GBMargins = nullptr;
    TEdit* SETopMa = nullptr;
    TUpDown* UDTopMa = nullptr;
    TEdit* SELeftMa = nullptr;
    TUpDown* UDLeftMa = nullptr;
    TEdit* SEBotMa = nullptr;
    TUpDown* UDBotMa = nullptr;
    TEdit* SERightMa = nullptr;
    TUpDown* UDRightMa = nullptr;
    TLabel* Label5 = nullptr;
    TComboFlat* CBMarUnits = nullptr;

    // Starts null and is a plain public pointer: this declaration gives the page no ownership of
    // the service, so whoever supplies it must keep it alive as long as the page may use it.
    IDialogService* Dialogs = nullptr;
    // Null until a panel has been stored, so callers have to test the result. The same holds for
    // the four tab editors returned below, whose fields also start null.
    TCustomPlotPanelExtended* Panel() const { return panel_; }
    TPlotGradientEditor* GradientEditor() const { return gradientEditor_; }
    TBackImageEditor* BackImageEditor() const { return backImageEditor_; }
    TPlotShadowEditor* ShadowEditor() const { return shadowEditor_; }
    TPlotEmbossEditor* EmbossEditor() const { return embossEditor_; }

    void SetupPage(TChartEditorHost& dialog, TCustomChart* chart) override;
    void RefreshPage() override;
    void FormShow();
    void RefreshPanel(TCustomPlotPanelExtended* panel);
    void PageControl1Change();
    void UpdateDefaultColor();
    void UpdateMarginRanges();
    void CBColorDefClick();
    void BPanelColorClick();
    void CBMarUnitsChange();
    // A margin box changed: checked against the opposite margin.
    void MarginChange(int index);

private:
    // The same index must mean the same side in MarginUpDown, MarginEdit, CheckMargin and
    // MarginChange; otherwise one margin would be checked against the wrong opposite and the wrong
    // box corrected.
    TUpDown* MarginUpDown(int index) const;
    TEdit* MarginEdit(int index) const;
    // The typed number is passed in separately, so the check works on the caller's value and need
    // not rely on the up-down's position.
    void CheckMargin(int index, int typed);
    TCustomPlotPanelExtended* panel_ = nullptr;
    // Two plain flags and not counters: code that sets one while it may already be set has to
    // restore the earlier value, because clearing it would end the outer guard too soon.
    bool refreshing_ = false;
    bool loading_ = false;
    TPlotGradientEditor* gradientEditor_ = nullptr;
    TBackImageEditor* backImageEditor_ = nullptr;
    TPlotShadowEditor* shadowEditor_ = nullptr;
    TPlotEmbossEditor* embossEditor_ = nullptr;
};

// The page works on one wall at a time. SetupPage starts from a whole chart, while CreateForWall
// starts from a single wall.
class TFormPlotWall : public TChartEditorPage {
    QMX_DECLARE_CLASS(TFormPlotWall)
public:
    explicit TFormPlotWall(TComponent* owner);
    static TFormPlotWall* CreateForWall(TComponent* owner, TChartWall* wall, IDialogService* dialogs);

    TPanel* PanelTop = nullptr;
    TCheckBox* CBView3dWalls = nullptr;
    TLabel* Label2 = nullptr;
    TEdit* EAllSize = nullptr;
    TUpDown* UDAllSize = nullptr;
    // A strip of four tabs (its sheets stay empty); the controls below edit
    // the wall of the selected tab.
    TPageControl* TabSubWalls = nullptr;
    TPanel* PanelWall = nullptr;
    TCheckBox* CBVisible = nullptr;
    TButtonColor* BWallColor = nullptr;
    TButtonPen* BWallPen = nullptr;
    TButton* BWallBrush = nullptr;
    TButtonGradient* BGradient = nullptr;
    TLabel* L33 = nullptr;
    TEdit* SEWallSize = nullptr;
    TUpDown* UDWallSize = nullptr;
    TCheckBox* CBDark3D = nullptr;
    TCheckBox* CBTransp = nullptr;
    TLabel* Label1 = nullptr;
    TEdit* Edit1 = nullptr;
    TUpDown* UDTransp = nullptr;
    TCheckBox* CBAutoHide = nullptr;
    TGroupBox* GBPosition = nullptr;
    TLabel* Label3 = nullptr;
    TEdit* Edit2 = nullptr;
    TUpDown* UDStart = nullptr;
    TLabel* Label4 = nullptr;
    TEdit* Edit3 = nullptr;
    TUpDown* UDEnd = nullptr;
    TButton* BImage = nullptr;
    TButton* BShadow = nullptr;
    TButton* BEmboss = nullptr;
    TButton* BVisual = nullptr;

    IDialogService* Dialogs = nullptr;
    // A const pointer that starts null; the page can read pictures from the library but can't
    // change it.
    const TClassBitmapLibrary* Bitmaps = nullptr;
    TChartWall* Wall() const { return wall_; }

    void SetupPage(TChartEditorHost& dialog, TCustomChart* chart) override;
    // A refresh by the editor is exactly RefreshWall, so whatever has to be read again from the
    // wall belongs there.
    void RefreshPage() override { RefreshWall(); }
    void FormShow();
    void SetWall(TChartWall* wall);
    void RefreshWall();
    void TabSubWallsChange();
    void SEWallSizeChange();
    void EAllSizeChange();
    void BGradientClick();
    void BWallBrushClick();
    void BImageClick();
    void BShadowClick();
    void BEmbossClick();

private:
    // This class declares no chart field. The wall is its stored target, and code that needs the
    // chart asks for it here, which leaves no second pointer to keep in step with wall_.
    TCustomChart* Chart() const;
    TChartWall* wall_ = nullptr;
    // Kept apart from allSizeLoading_ so that filling the controls of one wall and filling the box
    // for the common size can be guarded independently.
    bool loading_ = false;
    bool allSizeLoading_ = false;
};

// Registers the Panel and Walls pages.
void RegisterPanelPages(TClassRegistry& registry);

}  // namespace qmx
