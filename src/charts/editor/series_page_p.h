// The editor's series page: one series at a time, chosen at the top; the
// "Format" tab holds the editor of the series' type (found by the name the
// series answers), "General" the settings every series has, "Marks" the
// point labels and their callouts, "Data Source" where the points come from
// (typed, random samples, another series, a function). It hears the chart's
// events so that a series deleted elsewhere leaves the page.
#pragma once

#include <string>

#include "charts/canvas/panel.h"
#include "charts/editor/chart_editor_page.h"
#include "charts/editor/chart_list_box.h"
#include "charts/editor/editor_foundation_p.h"
#include "charts/editor/function_editors_p.h"
#include "charts/editor/series_editors/series_editor_tabs_p.h"
#include "platform/controls/buttons.h"
#include "platform/controls/comctrls.h"
#include "platform/controls/extctrls.h"
#include "platform/controls/menus.h"
#include "platform/controls/stdctrls.h"

namespace qmx {

class TChartGrid;
class TChartGridNavigator;
class TChartListBox;
class TChartSeries;
class TCustomPlotPanel;
class TFormPlotShape;
class TMarginsEditor;
class TTimer;

class TFormPlotSeries : public TChartEditorPage, public IPanelEventListener, public ISeriesEditorTabHost {
    QMX_DECLARE_CLASS(TFormPlotSeries)
public:
    explicit TFormPlotSeries(TComponent* owner);
    ~TFormPlotSeries() override;

    // ---- top ----
    TPanel* PanTop = nullptr;
    TComboFlat* CBSeries = nullptr;
    TImage* ImageSeries = nullptr;
    TLabel* LabelSeriesClass = nullptr;
    TPaintBox* PaintBox1 = nullptr;
    TCheckBox* CBPersistent = nullptr;
    TPageControl* PageSeries = nullptr;
    TTabSheet* TheTabSheet = nullptr;
    TTabSheet* TabGeneral = nullptr;
    TTabSheet* TabMarks = nullptr;
    TTabSheet* TabDataSource = nullptr;
    // ---- General ----
    TCheckBox* CBShowInLegend = nullptr;
    TComboFlat* CBCursor = nullptr;
    TSpeedButton* SpeedButton1 = nullptr;
    TLabel* LDepth = nullptr;
    TEdit* EDepth = nullptr;
    TUpDown* UDDepth = nullptr;
    TCheckBox* CBDepth = nullptr;
    TComboFlat* CBFormat = nullptr;
    TSpeedButton* Button1 = nullptr;
    TEdit* EPercentFormat = nullptr;
    TSpeedButton* Button2 = nullptr;
    TGroupBox* GBHorizAxis = nullptr;
    TComboFlat* CBHorizAxis = nullptr;
    TCheckBox* CBXDateTime = nullptr;
    TGroupBox* GBVertAxis = nullptr;
    TComboFlat* CBVertAxis = nullptr;
    TCheckBox* CBYDateTime = nullptr;
    TCheckBox* CBZDateTime = nullptr;
    TLabel* LSort = nullptr;
    TComboFlat* CBSort = nullptr;
    TLabel* LSort2 = nullptr;
    TComboFlat* CBSort2 = nullptr;
    TCheckBox* CBShowInEditor = nullptr;
    // ---- Marks ----
    TPageControl* PageControlMarks = nullptr;
    TTabSheet* TabMarkStyle = nullptr;
    TTabSheet* TabArrows = nullptr;
    TTabSheet* TabSymbol = nullptr;
    TTabSheet* TabMargins = nullptr;
    TCheckBox* CBMarksVisible = nullptr;
    TCheckBox* CBAllVisible = nullptr;
    TComboFlat* RGMarkStyle = nullptr;
    TEdit* EMarksEvery = nullptr;
    TUpDown* UDEvery = nullptr;
    TCheckBox* CBMarkClip = nullptr;
    TCheckBox* CBMultiLine = nullptr;
    TEdit* SEMarksAngle = nullptr;
    TUpDown* UDMarksAngle = nullptr;
    TComboFlat* CBTextAlign = nullptr;
    TCheckBox* CBFontSeriesColor = nullptr;
    TButtonPen* BMarkLinCol = nullptr;
    TButton* BCalloutPointer = nullptr;
    TEdit* SEArrowLength = nullptr;
    TUpDown* UDArrowsLength = nullptr;
    TEdit* EArrowDist = nullptr;
    TUpDown* UDArrowDist = nullptr;
    TComboFlat* CBHead = nullptr;
    TEdit* Edit1 = nullptr;
    TUpDown* UDHeadSize = nullptr;
    TCheckBox* CBSymbolVisible = nullptr;
    // ---- Data Source ----
    TPanel* PanDataTop = nullptr;
    TComboFlat* CBDataSourcestyle = nullptr;
    TButton* NewDataButton = nullptr;
    TButton* EditDataButton = nullptr;
    TButton* DeleteDataButton = nullptr;
    TPanel* PanData = nullptr;
    TChartGrid* ChartGrid1 = nullptr;
    TChartGridNavigator* ChartGridNavigator1 = nullptr;
    TPanel* PanRandom = nullptr;
    TEdit* ESamples = nullptr;
    TCheckBox* CBSamplesDefault = nullptr;
    TButton* BApplyRandom = nullptr;
    TButton* Button3 = nullptr;
    TPanel* PanSource = nullptr;
    TComboFlat* CBSeriesSource = nullptr;
    TButton* BApplySource = nullptr;
    TButton* BClearSource = nullptr;
    TTimer* Timer1 = nullptr;

    // ---- state ----
    TChartSeries* CurrentSeries = nullptr;
    TChartSeries* ShownSeries = nullptr;
    TChartListBox* SeriesList = nullptr;
    TChartEditorHost* OwnerDialog = nullptr;
    TEvent<void(const TPlotEvent&)> OnSeriesEvent;
    bool AllowDataSource = true;
    bool AllowGeneral = true;
    bool AllowMarks = true;
    bool AllowPersistent = false;
    bool ChangingSeries = true;
    bool TabLoading = false;
    TBaseSourceEditor* SourceEditor = nullptr;
    TFormPlotShape* MarksShapeEditor = nullptr;
    TFormPlotShape* MarksSymbolEditor = nullptr;
    TMarginsEditor* MarksMarginsEditor = nullptr;
    TCustomPlotPanel* ListenedChart = nullptr;
    // Per-series restrictions (none: no series is a template or hides its
    // data source).
    std::function<TSeriesEditorFlags(const TChartSeries&)> SeriesEditorFlags;
    // Whether the series' data source is hidden from the editor.
    std::function<bool(const TChartSeries&)> DataSourceHidden;

    TChartEditorContext* Context() const { return context_; }
    void SetContext(TChartEditorContext* context) { context_ = context; }

    // ---- the dialog ----
    void SetupPage(TChartEditorHost& dialog, TCustomChart* chart) override;
    // Shows the series the list has selected.
    void RefreshPage() override;
    bool CloseQuery() override;
    // The dialog's default tab cetSeriesGeneral or cetSeriesMarks.
    void SelectSubTab(TChartEditorTab tab) override;
    // Where per-type editors insert their further tabs (freed on reset).
    TPageControl& SeriesEditorPages() override { return *PageSeries; }
    const TChartEditorContext* SeriesEditorContext() const override { return context_; }

    // ---- operations ----
    void ShowSeries();
    void ResetPage();
    bool MayChange();
    void CBSeriesChange();
    void FillSeriesChoices();
    void PageSeriesChange();
    // The tab-changing query; fromDialog: asked by the editor dialog.
    bool PageSeriesChanging(bool fromDialog);
    // Makes the named tab active and loads it (the dialog's default tab).
    void ActivateTab(TTabSheet* sheet);
    void LoadGeneral();
    void FillAxisChoices();
    void LoadMarks();
    void LoadDataSourceState();
    // "Manual", "Random", "Series", "Function", then registered styles.
    void ShowStyle(int style);
    void CBDataSourcestyleChange();
    void PlotEvent(const TPlotEvent& event) override;
    // Index of the style the series' data state asks for.
    int DataStyleOfSeries() const;
    // The marks' multi-line box is enabled only for the styles that make
    // several lines.
    static bool StyleAllowsMultiLine(int markStyle);

    enum : int { dsManual, dsRandom, dsSeries, dsFunction };

private:
    void BuildControls();
    void BuildGeneral();
    void BuildMarks();
    void BuildDataSource();
    void BuildSeriesPage(const std::string& rememberedTab);
    void EmbedTypeEditor();
    bool Editing() const { return !ChangingSeries && !TabLoading && CurrentSeries; }
    bool ShowingNumbers() const { return Editing() && Showing(); }
    void PaintSwatch();
    void RefreshAllVisible();
    void SetSampleCount(int count);
    int DefaultSampleCountOf(const TChartSeries& series) const;
    void ListenTo(TCustomPlotPanel* chart);

    TChartEditorContext* context_ = nullptr;
    TCustomChart* chart_ = nullptr;
    int shownStyle_ = -1;
    bool marksBuilt_ = false;
};

// The series page and the data-source pages.
void RegisterSeriesPages(TClassRegistry& registry);

}  // namespace qmx
