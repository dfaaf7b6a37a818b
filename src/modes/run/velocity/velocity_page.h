// The velocity page (page 6) without its window: the menu button, the entry
// with its head start, Start and Stop, the finish, the results view with the
// mean of the visible samples, the re-apply after the configuration dialog,
// the save question, New and Menu, the files, the chart menus and the
// main-menu toggles. The samples and the saved flag are the run's
// (TVelocityRun); the run flag is the window's.
//
// Window thread only. The window implements IVelocityView over the controls
// named as in the page's layout.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/mode_operations.h"
#include "evaluation/velocity_run.h"
#include "modes/run/common/head_start.h"
#include "core/delayed_progress.h"

namespace qmx {

class TMainState;
class TMessageBoxes;
struct TMeasurementFileContext;

// Where the chart's message label goes: its horizontal centre on the
// chart's centre, its bottom on the chart's vertical centre.
struct TLabelPlace {
    int Left = 0;
    int Top = 0;
    bool operator==(const TLabelPlace&) const = default;
};
TLabelPlace VelocityChartMessagePlace(int chartLeft, int chartTop, int chartWidth, int chartHeight, int labelWidth,
                                      int labelHeight);

// The three columns of the value table: each a third of the table's width
// less the window's fixed table margin.
int VelocityGridColumnWidth(int tableWidth, int tableMargin);

// Writes lines in the ANSI code page with CR LF after each; false on failure.
bool WriteAnsiLines(const std::string& fileName, const std::vector<std::string>& lines);

class IVelocityView {
public:
    virtual ~IVelocityView() = default;
    virtual std::string Text(std::string_view key) const = 0;
    // MainNotebook page 6 with the button page "Pomiar" (false) or "Cykl".
    virtual void ShowVelocityNotebookPage(bool results) = 0;
    virtual void SetCaption(const std::string& caption) = 0;
    // The message label of the button page "Pomiar".
    virtual void SetMessage(const std::string& text, bool visible) = 0;
    virtual void ShowDisplayPanel(bool visible) = 0;
    virtual void ShowMeanPanel(bool visible) = 0;
    virtual void SetMeanText(const std::string& text) = 0;
    // ShowVelocityChartMessage; Hide takes the label away.
    virtual void ShowChartMessage(const std::string& text) = 0;
    virtual void HideChartMessage() = 0;
    virtual void ShowStartButton(bool visible) = 0;
    virtual void SetStartCaption(const std::string& caption) = 0;
    virtual void ShowAcceptButton(bool visible) = 0;
    virtual void ShowSignButtons(bool visible) = 0;
    // "&Tabela wartości" checked: the value table is shown.
    virtual bool TableChecked() const = 0;
    virtual void ShowValueTable(bool visible) = 0;
    virtual void SetChartPopupMenu(bool attached) = 0;
    virtual void SetMeasuringBar(bool attached) = 0;
    virtual void SetVerticalAxisAutomatic() = 0;
    // RedrawVelocityChart with the page's chart choices, copied into the
    // chart and the table.
    virtual void RedrawChart(bool keepView) = 0;
    // The chart's visible bottom range (nothing before the chart is drawn).
    virtual std::optional<TVelocityVisibleRange> VisibleRange() const = 0;
    virtual bool NumberedBySample() const = 0;  // "&Numer punktu" checked
    virtual void CheckXAxisItems(bool bySample) = 0;
    virtual bool AxisDialog() = 0;  // "Oś &Y": true when applied
    virtual void CopyChartToClipboard() = 0;
    // The window's shared steps.
    virtual void ApplyUnitsAndPrecision() = 0;
    virtual void UpdateAcceptanceControls() = 0;
    virtual void UpdateMenus() = 0;
    virtual void UpdateStatusInfo() = 0;
    virtual void ShowMainMenu() = 0;
    virtual bool ConfirmLeaveMeasurement() = 0;
    virtual bool SaveRun() = 0;  // File/Save As: true when saved now
    virtual void StampMeasurementHeader() = 0;
    virtual void SetMeasurementRunning(bool running) = 0;
    // RestartOdczytSygnalu: nothing more reaches the finished run; the
    // lamps go on following the head.
    virtual void RestartSignal() = 0;
    virtual void EnablePrintButtons(bool enabled) = 0;
    // The report with the chart, the title and the mean text; false when it failed.
    virtual bool PrintReport(TReportOutput output, const std::string& description) = 0;
    virtual void MeasuringBarReset() = 0;
    // Where a long open shows its notice (none: nothing is shown).
    virtual IDelayedProgressView* OpenNoticeView() { return nullptr; }
};

struct TVelocityContext {
    IHeadStartLink& Link;
    IClock& Clock;
    TMainState& State;
    TVelocityRun& Run;
    const TMessageBoxes& Boxes;
    std::function<THeadResolution()> Resolution;
    std::function<int()> VelocityUnit;  // ReadoutVelocityUnit
    // The open file: its name (empty: untitled), forgetting it, the recent list.
    std::function<std::string()> FileName;
    std::function<void()> ForgetFileName;
    std::function<void(const std::string&)> AddRecentFile;
    // The state files are read into and written from.
    std::function<TMeasurementFileContext()> FileContext;
    // The readout's zero (LinioweZerowanieButtonClick).
    std::function<void()> ZeroCounter;
    std::function<TFormatSettings()> Format;
};

class TVelocityPage {
public:
    TVelocityPage(TVelocityContext context, IVelocityView& view) : ctx_(std::move(context)), view_(view) {}

    void MenuButtonClick();  // MenuPredkoscBitBtnClick
    THeadStartResult ShowVelocityPage();
    void StartClick();  // PredkoscPomiarStartButtonClick
    void Finish();  // FinishVelocityMeasurement
    void ShowResults();  // ShowVelocityResults
    void ShowMeanVelocity();
    void Reapply(bool force);  // ReapplyVelocityPage
    // A reconnect: the page entered again, or under its results the head
    // started again with the results left shown.
    void HeadRestarted();
    bool QuerySave();  // QuerySaveVelocity
    void NewClick();
    void MenuClick();  // both "&Menu" buttons
    bool ReadFile(const std::string& fileName);
    bool WriteFile(const std::string& fileName, bool asText);
    void ReportOutput(TReportOutput output);
    void NumberedBySampleClick(bool bySample);  // "&Numer punktu" / "&Czas"
    void AxisYClick();
    void CopyClick();

    // The device state the status bar shows (the signal thread's check):
    // a page entered while the laser was warming up leaves its message for
    // the display and Start once the state says the laser is ready.
    void DeviceStateShown(uint8_t deviceState);
    // The entry found the laser not ready and nothing has said it is since.
    bool WaitingForLaser() const { return waitingForLaser_; }

    bool ResultsShown() const { return results_; }
    bool Running() const;
    std::string MeanText() const { return meanText_; }

private:
    std::string CaptionHead() const;
    void Send(int command);
    TFormatSettings Format() const;
    void ShowReady();  // the display, Start and the run's controls

    TVelocityContext ctx_;
    IVelocityView& view_;
    bool results_ = false;
    bool waitingForLaser_ = false;
    std::string meanText_;
};

}  // namespace qmx
