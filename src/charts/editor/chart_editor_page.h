// The base of the pages the chart editor's tabs create, and what a page may
// read of the dialog that holds it (TChartEditorHost); the tab, option and
// per-series restriction sets the editor component and its pages share.
// The pages know the dialog only through TChartEditorHost, so they need not
// include the dialog's header. Window thread; the dialog owns its pages.
#pragma once

#include <cstdint>
#include <functional>

#include "charts/editor/editor_context.h"
#include "charts/editor/editor_form.h"

namespace qmx {

class TChartListBox;
class TChartSeries;
class TCustomChart;

enum TChartEditorTab : uint8_t {
    cetMain,
    cetGeneral,
    cetAxis,
    cetTitles,
    cetLegend,
    cetPanel,
    cetPaging,
    cetWalls,
    cet3D,
    cetSeriesGeneral,
    cetSeriesMarks,
    cetAllSeries,
    cetSeriesData,
    cetExport,
    cetExportNative,
    cetTools,
    cetAnimations,
    cetPrintPreview
};
QMX_ENUM_NAMES(TChartEditorTab, "cetMain", "cetGeneral", "cetAxis", "cetTitles", "cetLegend", "cetPanel", "cetPaging",
               "cetWalls", "cet3D", "cetSeriesGeneral", "cetSeriesMarks", "cetAllSeries", "cetSeriesData", "cetExport",
               "cetExportNative", "cetTools", "cetAnimations", "cetPrintPreview")
using TChartEditorHiddenTabs = TSet<TChartEditorTab>;

enum TChartEditorOption : uint8_t {
    ceAdd,
    ceDelete,
    ceChange,
    ceClone,
    ceDataSource,
    ceTitle,
    ceHelp,
    ceGroups,
    ceGroupAll,
    ceOrderSeries,
    ceAskDelete
};
QMX_ENUM_NAMES(TChartEditorOption, "ceAdd", "ceDelete", "ceChange", "ceClone", "ceDataSource", "ceTitle", "ceHelp",
               "ceGroups", "ceGroupAll", "ceOrderSeries", "ceAskDelete")
using TChartEditorOptions = TSet<TChartEditorOption>;
// Everything but ceGroups (stored as 1919).
inline constexpr TChartEditorOptions kDefaultEditorOptions = TChartEditorOptions::FromBits(1919);

// Per-series restrictions of the editor's commands.
enum TSeriesEditorFlag : uint8_t { sefTemplate, sefUndeletable, sefTypeFixed, sefUnclonable };
using TSeriesEditorFlags = TSet<TSeriesEditorFlag>;

// Class names of the pages the tabs create (looked up in the registry).
namespace editor_pages {
inline constexpr const char* kGeneral = "TFormPlotGeneral";
inline constexpr const char* kAxis = "TFormPlotAxis";
inline constexpr const char* kTitles = "TFormPlotTitle";
inline constexpr const char* kLegend = "TFormPlotLegend";
inline constexpr const char* kPanel = "TFormPlotPanel";
inline constexpr const char* kPaging = "TFormPlotPage";
inline constexpr const char* kWalls = "TFormPlotWalls";
inline constexpr const char* k3D = "TFormPlot3D";
inline constexpr const char* kSeries = "TFormPlotSeries";
inline constexpr const char* kData = "TChartGridPage";
inline constexpr const char* kExport = "TPlotExportForm";
inline constexpr const char* kTools = "TFormPlotTools";
inline constexpr const char* kAnimations = "TFormPlotAnimations";
inline constexpr const char* kPrint = "TPlotPreviewForm";
}  // namespace editor_pages

// What a page reads of the dialog that holds it; the dialog sets it before
// it creates any page.
class TChartEditorHost {
public:
    explicit TChartEditorHost(TChartEditorContext* context) : context_(context) {}
    virtual ~TChartEditorHost() = default;
    TChartEditorContext& Context() const { return *context_; }
    // The dialog shows its tree of pages beside the tabs.
    virtual bool TreeShown() const { return false; }

    // The dialog's series list.
    TChartListBox* LBSeries = nullptr;
    TChartEditorHiddenTabs HiddenTabs;
    TChartEditorOptions EditorOptions = kDefaultEditorOptions;
    // Per-series restrictions (none: no series is restricted).
    std::function<TSeriesEditorFlags(const TChartSeries&)> SeriesEditorFlags;

protected:
    TChartEditorContext* context_;
};

// A page the tabs create: it gets its chart and dialog before it shows.
class TChartEditorPage : public TEditorForm {
    QMX_DECLARE_CLASS(TChartEditorPage)
public:
    explicit TChartEditorPage(TComponent* owner);
    // Called once the page sits in its tab, with the dialog's chart.
    virtual void SetupPage(TChartEditorHost& dialog, TCustomChart* chart) {}
    // The tab became active again.
    virtual void RefreshPage() {}
    // The dialog opens the page on one of its inner tabs.
    virtual void SelectSubTab(TChartEditorTab) {}
};

}  // namespace qmx
