// The positioning report page (page 4) without its window: the entry in
// the browse view (one cycle at a time) or the evaluation view (all cycles
// against the chosen standard and machine), the cycle buttons, deleting a
// cycle or the first or last points, adding a cycle, the standard and
// machine lists, the reference points of the side axes, the redraw after
// the chart's menu and what the preview and print hand to the report forms.
// The charts, tables and results lists are the window's (through
// IPositioningReportView and IResultsList); the rebuild is TPositioningReport.
// The page evaluates and shows the run's report copy (TPositioningReportCopy):
// browsing or reporting a stopped run leaves every measured value in the
// run. Window thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/measurement_mode.h"
#include "evaluation/positioning_report.h"
#include "evaluation/positioning_report_copy.h"
#include "evaluation/standards_evaluation.h"

namespace qmx {

class IMachineLimits;
class TMainState;

// The caption of the report and table pages: the head's caption, the
// positioning caption (the rotary one in rotary mode) and the file part of
// the file name ("untitled").
std::string PositioningResultsCaption(const std::function<std::string(std::string_view)>& text, bool znrHead,
                                      bool rotary, const std::string& fileName);

// One cell of a results list: an item is the name, the value and the limit
// joined by "|", drawn a part per section; an item without "|" is a heading
// drawn in section 0 only. The value is red when it exceeds its limit, else
// white on a selected line and black; the limit always in the dark shadow
// colour. Section 0 left-aligned, the others centred.
enum class TResultColour : uint8_t { Black, White, Red, DarkShadow };
struct TResultCell {
    std::string Text;
    TResultColour Colour = TResultColour::Black;
    bool Centred = false;
    bool operator==(const TResultCell&) const = default;
};
TResultCell ResultsListCell(const std::string& item, int section, bool exceeded, bool selected);

// The span labels of the side charts of a three-axis run ("Y", "Z"): min,
// max and span of the side axes' straightness deviations, as
// "Min:" v " " unit "  " "Max:" v " " unit "  " "Ds: " span " " unit, or
// "Ds: " span " " unit when there is no value.
std::array<std::string, 2> SideAxisSpanTexts(const TPositioningRun& run, int cycleIndex, const TUnitSettings& units,
                                             const TFormatSettings& fs);

// What the report copy's preparation reads besides the run's points: the
// run's own method (TPositioningRun::Method) and the way the run was
// measured, by what it holds: a run without a backward value (measured
// forward only, or a two-way run stopped in its first forward pass) is
// evaluated forward only, live as from its file; never by the setting for
// the next run.
TReportCopySettings ReportCopySettings(const TPositioningRun& run);

// The language key of the line saying that the run is evaluated another
// way than the setting in force measures the next run ("" when they agree).
std::string_view EvaluationDirectionKey(const TReportCopySettings& evaluated, bool settingForwardOnly);
// Likewise for the method: the run is evaluated as a linear or as a
// pilgrim-step run while the method in force is of the other kind.
std::string_view EvaluationMethodKey(const TReportCopySettings& evaluated, uint8_t settingMethod);

// The browse buttons whose state the entry sets.
enum class TReportBrowseButton : uint8_t { First, Previous, Next, Last, Report, Delete, Add };

// The question boxes of the page: OK/Cancel or Yes/No under "ErrUwag" with
// the warning icon.
enum class TReportQuestion : uint8_t { OkCancel, YesNo };

class IPositioningReportPageView {
public:
    virtual ~IPositioningReportPageView() = default;
    virtual std::string Text(std::string_view key) const = 0;
    // A menu item's check ("TabelaOdchylekMenuItem", "WszystkieCykleMenuItem").
    virtual bool MenuChecked(std::string_view item) const = 0;
    // "&Parametry wyświetlania" of the report chart's menu.
    virtual void SetParametersItemEnabled(bool enabled) = 0;
    // True for OK or Yes.
    virtual bool Ask(std::string_view key, TReportQuestion question) = 0;

    virtual void ShowPage() = 0;  // MainNotebook page 4
    virtual void SetCaption(const std::string& caption) = 0;
    // The "X" tab and the "&Dystans" item: "InfoKat" or "InfoDyst".
    virtual void SetDistanceCaption(const std::string& text) = 0;
    virtual void LayoutGrids() = 0;
    virtual void ShowSideTabs(bool visible) = 0;
    virtual void SelectTab(int tab) = 0;
    // 0 browse buttons, 1 report buttons.
    virtual void ShowButtonPage(int page) = 0;
    virtual int ButtonPage() const = 0;
    virtual void SetButton(TReportBrowseButton button, bool visible, bool enabled) = 0;
    virtual void ShowDeviationGrids(bool visible) = 0;
    virtual void ShowResultsPanels(bool visible) = 0;
    // The reversal-error label(s): text and visibility.
    virtual void SetReversalLabel(const std::string& text, bool visible) = 0;
    // The line saying which way the run is evaluated; "" hides it.
    virtual void SetDirectionLabel(const std::string& text) = 0;

    // The standard and machine lists of each axis (0 main, 1 "Y", 2 "Z").
    virtual int StandardIndex(int axis) const = 0;
    virtual void SetStandardIndex(int axis, int index) = 0;
    virtual int MachineIndex(int axis) const = 0;
    virtual void SetMachineIndex(int axis, int index) = 0;
    virtual std::string MachineName(int axis) const = 0;
    virtual bool MachineListEnabled() const = 0;
    virtual IResultsList& ResultsList(int axis) = 0;

    // The charts and tables the rebuild writes.
    virtual IPositioningReportView& Charts() = 0;
    // The main chart's mouse moves go to the measuring bar.
    virtual void AttachMeasuringBar() = 0;
    virtual void UpdateMenus() = 0;
    virtual void UpdateStatusInfo() = 0;
};

// What the page works with besides its window.
struct TPositioningReportContext {
    TMainState& State;
    TPositioningRun& Run;
    std::function<bool()> ZnrHead;  // second-line head: its caption
    std::function<std::string()> FileName;  // the current file name ("" untitled)
    std::function<void()> RestartSignal;  // RestartOdczytSygnalu: the lamps go on following the head
    // The setting in force for the next run: the page says so when the run
    // shown was measured the other way.
    std::function<bool()> ForwardOnly;
    std::function<TUnitSettings()> Units;
    TFormatSettings Format = LocaleFormatSettings();
    // Page 3's grid choice (GridShowsReference), shared by the report grids.
    std::function<bool&()> GridShowsReference;
    // Page 3: the 1D/3D list set and its change handler run.
    std::function<void(bool threeAxis)> SetPositioningType;
    std::function<void()> FinishMeasurement;  // page 3's finish (cycle buttons)
    std::function<void()> MenuButton;  // page 3's "&Menu" handler
    std::function<void()> MeasureNextCycle;  // "&Następny" of page 3
    // File/Open in append mode (the add button as its sender).
    std::function<void()> OpenAppend;
    // The insert-cycle dialog: 0 cancelled, 1 measurement, 2 file.
    std::function<uint8_t()> ShowInsertCycle;
    // The report chart's parameters dialog (which series it shows).
    std::function<bool()> ParametersDialog;
    // The permissible errors of the machines; null: none.
    std::function<IMachineLimits*()> Limits;
    // The main chart's automatic error-axis pair (minimum, maximum).
    std::function<std::pair<bool*, bool*>()> AutoScalePair;
    // The File menu's preview and print (the window's report run).
    std::function<void(TReportOutput output)> ReportOutput;
};

// What the preview and print hand to the report forms.
struct TPositioningReportRequest {
    bool ThreeAxis = false;
    std::vector<std::string> Titles;
    std::vector<std::string> Descriptions;
};

class TPositioningReportPage : public IMeasurementMode {
public:
    TPositioningReportPage(TPositioningReportContext context, IPositioningReportPageView& view);

    TPositioningReport& Report() { return *report_; }
    const TPositioningReportContext& Context() const { return ctx_; }

    // ---- IMeasurementMode ----
    int Page() const override;
    void Enter(bool evaluate) override { ShowPositioningReportPage(evaluate); }
    // The configuration dialog: evaluated again when the report buttons were shown.
    void Reapply(bool force) override;
    void MenuCommand(TPageCommand command) override;
    bool HasData() const override;
    void Layout() override { view_.LayoutGrids(); }
    void ReportOutput(TReportOutput output) override {
        if (ctx_.ReportOutput) ctx_.ReportOutput(output);
    }

    // ---- the page ----
    void ShowPositioningReportPage(bool evaluate);
    void ShowReversalError();
    // Redraw after the parameters dialog, the X-axis choice or the axis scaling.
    void Redraw();

    // ---- handlers ----
    void FirstClick();  // also "Prz&eglądaj" of page 3
    void PreviousClick();
    void NextClick();
    void LastClick();
    void ReportClick();  // "&Raport"
    void DeleteClick();  // "&Usuń"
    void AddClick();  // "&Dodaj"
    void BrowseBackClick();  // "&Wróć" of the browse buttons
    void ReportBackClick();  // "&Wróć" of the report buttons, and the table page's
    void MenuClick();  // "&Menu"
    void StandardChange();  // any of the six lists
    void ParametersClick();  // "Pa&rametry" and "&Parametry wyświetlania"
    void XAxisModeChanged(bool pointNumber);  // "&Numer punktu" / "&Dystans"
    // "Wszystkie &cykle" of the main menu, its tick already toggled.
    void AllCyclesToggled();
    void AxisDialogClosed() { Redraw(); }
    // A click on point index of a forward or backward series of a side chart
    // (1 the "Y" tab, 2 the "Z" tab); lastIndex: that series' last index.
    void SideChartPointClick(int chart, int index, int lastIndex);
    void GridHeaderClick(int row);
    void DeleteFirstPoints();  // "Usuń pierwszy punkt"
    void DeleteLastPoints();  // "Usuń ostatni punkt"

    // ---- report forms ----
    // The titles and descriptions of the preview and print; reversalText:
    // the reversal label's text (one axis).
    TPositioningReportRequest ReportRequest(const std::string& reversalText) const;
    // The report copy brought up to date for the report forms, with the
    // side axes' deviations of a three-axis run; and those freed again.
    void PrepareReportCycles();
    void ReleaseReportCycles();
    // What a print or preview shows as the results of an axis (0..2): the
    // run's report copy judged afresh under the standard and machine chosen
    // on the page, whichever view the page shows; one line saying so when
    // there is nothing to evaluate.
    struct TPrintedResults {
        std::string Standard;  // its name
        std::vector<std::string> Lines;  // as the results list holds them
    };
    TPrintedResults PrintedResults(int axis);
    // "Evaluated as …": how the run held is evaluated where that differs
    // from how the settings measure the next run (direction, method);
    // empty where it does not.
    std::string EvaluatedAs();

    std::string Caption() const;

private:
    void UpdateOptions();
    void UpdateEvaluation();
    // The evaluation's environment as the page's lists choose it.
    void FillEnvironment(TEvaluationEnvironment& env);
    void DeletePoints(bool first);
    // The report copy brought up to date with the run as it stands (made
    // again only when the run or the settings changed).
    TPositioningRun& PrepareShownCycles();
    // The side axes' deviations of the shown cycles (a three-axis run).
    const TCykl& ShownSideAxes();
    // The charts and tables rebuilt from the shown copy, whose statistics
    // they leave there.
    void Rebuild(int cycle, int view);
    int CycleCount() const;
    int& Index();

    TPositioningReportContext ctx_;
    IPositioningReportPageView& view_;
    std::unique_ptr<TPositioningReport> report_;
    TEvaluationEnvironment env_;
};

}  // namespace qmx
