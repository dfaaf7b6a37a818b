// The print preview dialog of a chart: printer choice and set-up,
// orientation, the chart's print margins in percent, proportional margins,
// the level of detail, margin lines and smooth drawing, and printing, over
// a preview panel. The chart editor embeds it in its "Print" tab with the
// "Close" panel hidden; it can also be shown on its own.
//
// The dialog owns a printer object of its own on the application's printer
// list: the printer it selects, the landscape orientation it starts with and
// the set-up it runs stay with that object, so the application's printer
// (every later report printout) is never changed by a preview. The chart's
// print settings the dialog changes stay changed. Window thread only.
#pragma once

#include <memory>

#include "charts/editor/chart_editor_page.h"
#include "charts/canvas/panel.h"
#include "platform/controls/comctrls.h"
#include "platform/controls/extctrls.h"
#include "platform/controls/stdctrls.h"

namespace qmx {

class IDialogService;
class TCustomPlotPanel;
class TPlotPreviewPanel;
class TPrinter;
class TPrinters;

class TChartPreview : public TChartEditorPage {
    QMX_DECLARE_CLASS(TChartPreview)
public:
    explicit TChartPreview(TComponent* owner);
    ~TChartPreview() override;

    // ---- controls ----
    TPanel* PanelTop = nullptr;
    TLabel* LPrinter = nullptr;
    TComboFlat* Printers = nullptr;
    TButton* BSetup = nullptr;
    TButton* BPrint = nullptr;
    // Shown under the printer list when the machine has no system printer.
    TLabel* LNoPrinter = nullptr;
    TPanel* PanelLeft = nullptr;
    TRadioGroup* Orientation = nullptr;
    TGroupBox* GBMargins = nullptr;
    TEdit* SETopMa = nullptr;
    TUpDown* UDTopMa = nullptr;
    TEdit* SELeftMa = nullptr;
    TUpDown* UDLeftMa = nullptr;
    TEdit* SEBotMa = nullptr;
    TUpDown* UDBotMa = nullptr;
    TEdit* SERightMa = nullptr;
    TUpDown* UDRightMa = nullptr;
    TButton* BReset = nullptr;
    TCheckBox* ShowMargins = nullptr;
    TCheckBox* CBProp = nullptr;
    TCheckBox* CBSmooth = nullptr;
    TLabel* LDetail = nullptr;
    TTrackBar* Resolution = nullptr;
    TLabel* LMore = nullptr;
    TLabel* LNormal = nullptr;
    TPlotPreviewPanel* PlotPreview = nullptr;
    TPanel* PanelClose = nullptr;
    TButton* BClose = nullptr;

    // ---- setting up ----
    // The previewed chart (not owned).
    TCustomPlotPanel* Chart() const { return chart_; }
    void SetChart(TCustomPlotPanel* chart);
    // The printer list the dialog's printer object is made on (nullptr: the
    // chart's library's list).
    void SetPrinterList(TPrinters* printers) { printerList_ = printers; }
    // Where the printer set-up asks and a print that failed is said
    // (nullptr: no set-up, and the failure goes on to the application).
    IDialogService* Dialogs = nullptr;
    // The program's words for that failure (nullptr: the language keys).
    const TChartEditorContext* EditorContext = nullptr;
    // The dialog's own printer object (nullptr without a printer list).
    TPrinter* OwnPrinter() const { return printer_.get(); }
    const TRect& SavedMargins() const { return savedMargins_; }

    // The editor's Print tab.
    void SetupPage(TChartEditorHost& dialog, TCustomChart* chart) override;
    void RefreshPage() override;

    // ---- behaviour ----
    void FormShow();
    void MarginRefresh();
    void PreviewChangeMargins(bool disableProportional, const TRect& margins);
    // side: 0 left, 1 top, 2 right, 3 bottom.
    void MarginChange(int side);
    void CBPropClick();
    void BResetClick();
    void OrientationClick();
    void PrintersChange();
    void BSetupClick();
    void ResolutionChange();
    void ShowMarginsClick();
    void CBSmoothClick();
    void BPrintClick();

private:
    void EnsurePrinter();
    bool HasPrinter() const;
    void FillPrinters();
    void ShowOrientation();
    void ShowPrinterButtons();
    void ShowMarginFields(const TRect& m);
    TEdit* MarginEdit(int side) const;
    TUpDown* MarginUpDown(int side) const;

    TCustomPlotPanel* chart_ = nullptr;
    TPrinters* printerList_ = nullptr;
    std::unique_ptr<TPrinter> printer_;
    TRect savedMargins_;
    // Set while the dialog itself moves the spin fields (and from creation
    // until the first margin refresh).
    bool updating_ = true;
    // Set while "Proportional" is checked from code.
    bool propGuard_ = false;
    bool showing_ = false;
};

// The class the editor's Print tab is created from.
class TPlotPreviewForm : public TChartPreview {
    QMX_DECLARE_CLASS(TPlotPreviewForm)
public:
    explicit TPlotPreviewForm(TComponent* owner);
};

void RegisterPrintPreviewPages(TClassRegistry& registry);

}  // namespace qmx
