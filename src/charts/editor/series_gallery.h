// The series gallery: a grid of miniature charts, one per registered type of
// a gallery page, with keyboard navigation and the sub-gallery of a type's
// variants; the dialog that offers it ("VavIdudu Gallery"); and the choices
// the editor's series list makes through it (add a series, change a series'
// type) and the function editor (choose a function type).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "charts/canvas/panel.h"
#include "charts/editor/editor_context.h"
#include "charts/editor/editor_form.h"
#include "charts/engine/chart.h"
#include "platform/controls/buttons.h"
#include "platform/controls/comctrls.h"
#include "platform/controls/extctrls.h"
#include "platform/controls/stdctrls.h"

namespace qmx {

class TChartGalleryPanel;

// A miniature chart: Tag holds the sub-type it shows.
class TGalleryChart : public TCustomChart {
    QMX_DECLARE_CLASS(TGalleryChart)
public:
    // library: the chart services it draws with (gradients need them).
    explicit TGalleryChart(TComponent* owner, bool focusRotation = true, const TChartCanvasLibrary* library = nullptr);
    void Highlight(bool view3D);
    void Unhighlight(bool view3D);
    bool Highlighted() const { return highlighted_; }
    bool Disabled = false;
    bool Smooth = false;
    bool FocusRotation = true;
    void SetMarginsFor3D();
    // Arrows and Enter reach a chart whose keys go to its panel.
    bool ForwardsKeys = false;
    bool WantsDialogKey(uint16_t) const override { return ForwardsKeys; }

private:
    bool highlighted_ = false;
};

struct TGalleryChoice {
    TSeriesClassRef SeriesClass = nullptr;
    TFunctionClassRef FunctionClass = nullptr;
    int SubType = 0;
};

class TChartGalleryPanel : public TPanel {
    QMX_DECLARE_CLASS(TChartGalleryPanel)
public:
    TChartGalleryPanel(TComponent* owner, TChartEditorContext* context);
    ~TChartGalleryPanel() override;

    bool DisplaySub = true;
    // Keys on a chart go to the panel's key handling (off where the window
    // hands them to the panel itself).
    bool ChartKeys = true;
    bool FocusRotation = true;
    int GetNumRows() const { return numRows_; }
    void SetNumRows(int v);
    int GetNumCols() const { return numCols_; }
    void SetNumCols(int v);
    bool GetSmooth() const { return smooth_; }
    void SetSmooth(bool v);
    bool GetView3D() const { return view3D_; }
    void SetView3D(bool v);
    TNotifyEvent OnSelectedChart;
    TNotifyEvent OnChangeChart;
    TNotifyEvent OnSubSelected;

    // Function types instead of series types.
    bool FunctionsMode = false;
    // Types that cannot take the points of this series are greyed (with
    // CheckCompatible).
    bool CheckCompatible = false;
    TChartSeries* ChangingSeries = nullptr;

    void CreateGalleryPage(const std::string& page);
    // One chart per sub-type of the class (the sub-gallery's filling).
    void FillSubGallery(TSeriesClassRef seriesClass);
    // count charts of one series of the class, none selected (the 3D page's
    // preset views).
    void FillPresetCharts(TSeriesClassRef seriesClass, int count);
    // A chart made elsewhere joins the panel's charts (placed, named, its
    // clicks selecting it as for the panel's own).
    void AdoptChart(TGalleryChart* chart);
    const std::vector<TGalleryChart*>& Charts() const { return charts_; }
    TGalleryChart* Selected() const { return selected_; }
    virtual void SelectChart(TGalleryChart* chart);
    void ShowSelected();
    bool GetSelectedType(TGalleryChoice& choice) const;
    // The sub-type k chosen for the selected chart: its series take it (0:
    // they are made anew).
    void ApplySubType(int k);
    // Opens the sub-gallery of the selected chart modally.
    void ShowSubGallery();
    // Cell geometry.
    int CellWidth() const { return cellW_; }
    int CellHeight() const { return cellH_; }
    TPoint CellOf(int index) const { return TPoint{index % std::max(1, numCols_), index / std::max(1, numCols_)}; }
    void DoKeyDown(uint16_t& key, TShiftState shift) override;
    // The panel's own keys (the steps, Enter, Alt+Down), without the form's
    // key preview: what a chart, the sub-gallery's window and the list
    // dialog hand over. A form whose preview handed a key to the panel's
    // DoKeyDown would get it back from there, without end.
    void HandleKey(uint16_t& key, TShiftState shift);
    // The inner panel of the open sub-gallery (nullptr when none is open).
    TChartGalleryPanel* SubGallery() const { return subPanel_; }
    bool WantsDialogKey(uint16_t) const override { return true; }

protected:
    void BoundsChanged() override;

private:
    void CalcCellSize();
    void PlaceCharts();
    void ClearCharts();
    TGalleryChart* CreateChart(const TPlotSeriesType& type, const std::string& title);
    void ChooseChart(TGalleryChart* chart);

    TChartEditorContext* context_;
    std::vector<TGalleryChart*> charts_;
    TGalleryChart* selected_ = nullptr;
    TChartGalleryPanel* subPanel_ = nullptr;
    int numRows_ = 3;
    int numCols_ = 4;
    bool smooth_ = false;
    bool smoothAtStart_ = false;
    bool view3D_ = true;
    int cellW_ = 0;
    int cellH_ = 0;
};

// The gallery dialog "VavIdudu Gallery".
class TPlotGallery : public TEditorForm {
    QMX_DECLARE_CLASS(TPlotGallery)
public:
    TPlotGallery(TComponent* owner, TChartEditorContext* context, bool functionsOnly = false);
    ~TPlotGallery() override;
    TPageControl* TabTypes = nullptr;
    TTabSheet* TabSeriesTypes = nullptr;
    TTabSheet* TabFunctions = nullptr;
    TPageControl* TabPages = nullptr;
    TChartGalleryPanel* ChartGalleryPanel1 = nullptr;
    TCheckBox* CB3D = nullptr;
    TCheckBox* CBSmooth = nullptr;
    TComboFlat* CBPalette = nullptr;
    TButton* BOk = nullptr;
    TButton* BCancel = nullptr;
    // A size the caller gives (both above 0): applied, never stored.
    int CallerWidth = 0;
    int CallerHeight = 0;
    void FillPageTabs();
    void TabPagesChange();
    void FormShow();

private:
    TChartEditorContext* context_;
    bool functionsOnly_;
};

class TChartListBox;
class TSplitter;

// The alternate gallery "VezOvodi Rid Gallery" ("GalleryMode" not 0): a list
// of the series types of one gallery page (or all), the chosen type's
// sub-types as miniature charts beside it. No palette, no function types.
class TPlotGalleryForm : public TEditorForm {
    QMX_DECLARE_CLASS(TPlotGalleryForm)
public:
    TPlotGalleryForm(TComponent* owner, TChartEditorContext* context);
    ~TPlotGalleryForm() override;
    TComboFlat* CBPage = nullptr;
    TCheckBox* CB3D = nullptr;
    TCheckBox* CBSmooth = nullptr;
    TChartListBox* ChartListBox1 = nullptr;
    TSplitter* Splitter1 = nullptr;
    TChartGalleryPanel* ChartGalleryPanel1 = nullptr;
    TButton* BOk = nullptr;
    TButton* BCancel = nullptr;
    int CallerWidth = 0;
    int CallerHeight = 0;
    // The page's types into the list ("(all)": every page's).
    void CBPageChange();
    // The type chosen in the list: its sub-types into the panel.
    void ListChange();
    void FormShow();

private:
    TChartEditorContext* context_;
    TCustomChart* listChart_ = nullptr;
    TSeriesClassRef lastClass_ = nullptr;
};

// Shows the gallery (the alternate list dialog when "GalleryMode" is not 0)
// and gives the chosen type, nullopt on Cancel or no selection.
std::optional<TGalleryChoice> ChooseSeriesType(TChartEditorContext& context, TComponent* owner, TCustomChart* chart,
                                               TChartSeries* changing, bool allowFunctions, int galleryWidth = 0,
                                               int galleryHeight = 0);
// The new series of the chosen type on the chart (nullptr: cancelled).
TChartSeries* CreateSeriesFromGallery(TChartEditorContext& context, TComponent* owner, TCustomChart* chart,
                                      TChartSeries* existing, bool allowFunctions, bool checkCompatible);
// Installs the add and change-type hooks into the context.
void InstallGalleryHooks(TChartEditorContext& context);
// The function class chosen in the functions-only gallery (nullptr: none).
TFunctionClassRef ChooseFunctionType(TChartEditorContext& context, TComponent* owner);

// Whether a series of the sample's kind can take the points of series.
bool GalleryCanCopyPointsFrom(const TChartSeries& sample, const TChartSeries& series);
// The gallery's 3D switch for one series: base series set their chart's 3D
// view; the pie and the palette series have their own.
void ApplyGalleryView(TChartSeries& series, bool view3D);

}  // namespace qmx
