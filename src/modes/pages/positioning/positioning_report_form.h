// The positioning report page's window (page 4 of the main notebook): the
// browse and report buttons, the tabs "X", "Y", "Z" each with its report
// chart, deviation grid, reversal label and results panel (standard list,
// machine list, results list), and the report chart's menu. A thin window
// over TPositioningReportPage: it writes the rebuild's series and cells
// into its charts and grids (IPositioningReportView) and passes its events
// on. Window thread only.
#pragma once

#include <array>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "charts/engine/followed_series.h"
#include "modes/run/positioning/positioning_report_page.h"
#include "platform/controls/controls.h"

namespace qmx {

class IPageHost;
class TButton;
class TChart;
class TChartAxis;
class TChartSeries;
struct TChartCanvasLibrary;
class TComboBox;
class TControl;
struct TRect;
class THeaderListbox;
class TLabel;
class TMenuItem;
class TNotebook;
class TPageControl;
class TPanel;
class TPopupMenu;
class TStringGrid;
class TWinControl;

// What the window asks of the program besides the page host.
struct TPositioningReportFormInputs {
    const TChartCanvasLibrary* ChartLibrary = nullptr;
    // "Oś &Y": the axis scaling dialog on an axis with its automatic pair.
    std::function<bool(TChartAxis& axis, bool& autoMaximum, bool& autoMinimum)> AxisDialog;
    std::function<void()> ProcessMessages;
};

// A results list box as the evaluation fills it; an exceeded line carries
// an object (drawn red).
class TResultsListBox final : public IResultsList {
public:
    explicit TResultsListBox(THeaderListbox& box) : box_(box) {}
    void Clear() override;
    void Add(const std::string& line, bool exceeded) override;
    THeaderListbox& Box() const { return box_; }

private:
    THeaderListbox& box_;
    TObject marker_;
};

class TPositioningReportForm final : public IPositioningReportPageView, public IPositioningReportView {
public:
    // Builds the controls on the notebook page the host hands over (page 4).
    TPositioningReportForm(IPageHost& host, TWinControl& page, TPositioningReportContext context,
                           TPositioningReportFormInputs inputs);
    ~TPositioningReportForm() override;

    TPositioningReportPage& Page() { return *page_; }
    // The series now written for a slot; nullptr when the editor removed it.
    TChartSeries* Series(int chart, TReportSeriesKind kind);
    // Preview or print of the report (the buttons, the File menu).
    void ReportOutput(TReportOutput output, TControl* button);

    // ---- IPositioningReportPageView ----
    std::string Text(std::string_view key) const override;
    bool MenuChecked(std::string_view item) const override;
    void SetParametersItemEnabled(bool enabled) override;
    bool Ask(std::string_view key, TReportQuestion question) override;
    void ShowPage() override;
    void SetCaption(const std::string& caption) override;
    void SetDistanceCaption(const std::string& text) override;
    void LayoutGrids() override;
    void ShowSideTabs(bool visible) override;
    void SelectTab(int tab) override;
    void ShowButtonPage(int page) override;
    int ButtonPage() const override;
    void SetButton(TReportBrowseButton button, bool visible, bool enabled) override;
    void ShowDeviationGrids(bool visible) override;
    void ShowResultsPanels(bool visible) override;
    void SetReversalLabel(const std::string& text, bool visible) override;
    void SetDirectionLabel(const std::string& text) override;
    int StandardIndex(int axis) const override;
    void SetStandardIndex(int axis, int index) override;
    int MachineIndex(int axis) const override;
    void SetMachineIndex(int axis, int index) override;
    std::string MachineName(int axis) const override;
    bool MachineListEnabled() const override;
    IResultsList& ResultsList(int axis) override { return *lists_[axis]; }
    IPositioningReportView& Charts() override { return *this; }
    void AttachMeasuringBar() override;
    void UpdateMenus() override;
    void UpdateStatusInfo() override;

    // ---- IPositioningReportView ----
    void ClearSeries(int chart, TReportSeriesKind kind) override;
    void SetSeriesActive(int chart, TReportSeriesKind kind, bool active) override;
    void AddXY(int chart, TReportSeriesKind kind, double x, double y) override;
    void AddArrow(int chart, TReportSeriesKind kind, double x0, double y0, double x1, double y1) override;
    void ExpectPoints(int chart, TReportSeriesKind kind, int points) override;
    void SetLegendVisible(int chart, bool visible) override;
    void SetChartTitle(int chart, const std::string& title) override;
    void SetAxisTitles(int chart, const std::string& left, const std::string& bottom) override;
    void ClearTable(int table) override;
    void SetCell(int table, int column, int row, const std::string& text) override;
    void SetRowCount(int table, int rows) override;
    void SetComputedRows(int table, int rows, const TCellSource& cell) override;
    void ScaleMainAxes(bool autoMin, bool autoMax, double minY, double maxY, bool anyPoint,
                       bool pointNumberAxis) override;
    void ShowSideAxisSpans() override;
    void SetBarSkipMoves(int moves) override { BarSkipMoves = moves; }
    void ShowProgress() override;
    void BeginPointBatch() override { ++batchDepth_; }
    void EndPointBatch() override;
    int BarSkipMoves = 0;

    // Controls (named as the page's layout names them).
    TNotebook* ButtonNotebook = nullptr;  // PozycjonowanieRaportButtonNotebook
    std::array<TButton*, 7> BrowseButtons{};  // by TReportBrowseButton
    TButton* BrowseBackButton = nullptr;
    TButton* BrowseMenuButton = nullptr;
    TButton* PreviewButton = nullptr;
    TButton* PrintButton = nullptr;
    TButton* ReportBackButton = nullptr;
    TButton* ParametersButton = nullptr;
    TLabel* DirectionLabel = nullptr;  // PozycjonowanieRaportKierunekLabel
    TPageControl* PageControl = nullptr;  // PozycjonowanieRaportPageControl
    std::array<TChart*, kReportCharts> ChartsOf{};
    std::array<TStringGrid*, kReportCharts> Grids{};
    std::array<TLabel*, kReportCharts> ReversalLabels{};
    std::array<TLabel*, 2> SpanLabels{};  // the side charts' straightness spans
    std::array<TPanel*, kReportCharts> ResultsPanels{};
    std::array<TComboBox*, kReportCharts> StandardLists{};
    std::array<TComboBox*, kReportCharts> MachineLists{};
    std::array<THeaderListbox*, kReportCharts> ResultsBoxes{};
    TPopupMenu* ChartMenu = nullptr;
    TMenuItem* PointNumberItem = nullptr;
    TMenuItem* DistanceItem = nullptr;
    TMenuItem* AxisYItem = nullptr;
    TMenuItem* ParametersItem = nullptr;
    TMenuItem* DeleteFirstItem = nullptr;
    TMenuItem* DeleteLastItem = nullptr;
    TMenuItem* CopyItem = nullptr;

private:
    void Build(TWinControl& page);
    void BuildTab(int tab);
    void MakeSeries(int chart);
    // The series' legend titles, in the language in force.
    void ShowSeriesTitles();
    void DrawResultCell(int axis, int index, int col, const TRect& rect, bool selected);
    void OsYMenuItemClick();
    void GrowRows(int table, int rows);
    void ApplyRowCounts();
    void CloseUpdateBrackets();
    void HandOnPendingPoints(int chart, int kind);

    IPageHost& host_;
    TPositioningReportFormInputs in_;
    // Followed: the chart editor may delete a series or change its type.
    std::array<std::array<TFollowedSeries, kReportSeriesKinds>, kReportCharts> series_;
    std::array<std::unique_ptr<TResultsListBox>, kReportCharts> lists_;
    std::unique_ptr<TPositioningReportPage> page_;
    bool gridsShown_ = false;
    std::array<int, kReportCharts> pendingRows_{};
    // A point batch's series whose point update bracket this page opened.
    int batchDepth_ = 0;
    std::array<std::array<bool, kReportSeriesKinds>, kReportCharts> bracketOpen_{};
    // The points a batch added to each series (x, y pairs) and not yet
    // handed on: a slice at a time, inside the bracket, so that they never
    // leave the cache.
    std::array<std::array<std::vector<double>, kReportSeriesKinds>, kReportCharts> pendingPoints_{};
    // Series that refused a slice take no more of the batch; the first
    // refusal is passed on when the brackets close.
    std::array<std::array<bool, kReportSeriesKinds>, kReportCharts> refused_{};
    std::exception_ptr batchFault_;
};

}  // namespace qmx
