// The dynamic measurement page (page 15) without its window: the main-menu
// button with its rate list, Start, the entry on the family's head start
// (dead time, DC Block, the sampled mode's rate and threshold), the finish,
// the results view, the parameter handlers, the CRC indicator, the question
// to save, "Nowy" and "Menu".
//
// Window thread only; the CRC report of the receive side is posted to it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "evaluation/dynamic_measurement.h"
#include "evaluation/sampled_runs.h"
#include "core/mode_operations.h"
#include "modes/run/common/head_start.h"
#include "modes/run/common/sampled_page_view.h"
#include "modes/run/common/sampled_run_files.h"

namespace qmx {

struct TModeGlobals;
class IClock;
class TMessageBoxes;

// The rate list's labels ("50 Hz" … "100 kHz"), eleven or five.
std::vector<std::string> DynamicRateLabels(bool fastMode);

class IDynamicPageView : public ISampledPageView {
public:
    virtual void ShowDynamicNotebookPage() = 0;  // MainNotebook page 15
    // The measuring panel (true) or the results panel.
    virtual void ShowMeasuringPanel(bool measuring) = 0;
    // DynamicSampleRateComboBox refilled (no handler runs) and its index.
    virtual void SetRateList(const std::vector<std::string>& items, int index) = 0;
    virtual int RateIndex() const = 0;
    // DynamicCzasPomiaruSpinEdit: value and maximum.
    virtual int MeasuringTime() const = 0;
    virtual void SetMeasuringTime(int seconds) = 0;
    virtual void SetMeasuringTimeMax(int seconds) = 0;
    virtual double DeadTime() const = 0;  // DynamicMartwyCzasRealSpinEdit, s
    virtual int Threshold() const = 0;  // DynamicProgSpinEdit, nm
    virtual bool DcBlockChecked() const = 0;
    virtual int DisplayItem() const = 0;  // the radio group's item
    // Enabled states: rate list, measuring time, dead time, threshold,
    // DC Block, the radio group.
    virtual void EnableParameters(bool rate, bool time, bool secondLine, bool display) = 0;
    // DynamicCRCImage picture 0 / 1 and DynamicCRCLabel's text.
    virtual void ShowCrc(bool ok, const std::string& text) = 0;
    virtual void DynamicChartRedrawn(const TDynamicChartData& chart) = 0;
    virtual void ClearChart() = 0;
    // The chart's left-axis automatic flags (AxisAutoScaleFlags).
    virtual void SetAxisAuto(bool minimum, bool maximum) = 0;
    // DynamicChart through the report forms; false when the report failed.
    virtual bool PrintChart(TReportOutput output) = 0;
};

struct TDynamicPageContext {
    IHeadStartLink& Link;
    IClock& Clock;
    TModeGlobals& Modes;
    TDynamicRun& Run;
    bool& DataSaved;
    const TMessageBoxes& Boxes;
    std::function<THeadResolution()> Resolution;
    std::function<uint8_t()> LinkKind;  // 0 USB
    // Draws the chart from the run (the evaluation's RedrawDynamicChart).
    std::function<TDynamicChartData()> Redraw;
    // The run's rate and quantity reach the sample conversion.
    std::function<void()> RunChanged;
    // Page 15 is shown (the CRC report checks it).
    std::function<bool()> PageShown;
    // After a run started or ended (the flag itself is the modes' Run): the
    // window marks the run measured and updates its controls.
    std::function<void(bool)> RunningChanged;
    // Files: as the FFT page's.
    std::function<TSampledFileContext()> FileContext;
    std::function<TSampledExportContext()> ExportContext;
    std::function<void(const std::string&)> AddRecentFile;
    std::function<void()> FileRead;
};

class TDynamicPage {
public:
    TDynamicPage(TDynamicPageContext context, IDynamicPageView& view) : ctx_(std::move(context)), view_(view) {}

    void DynamicBitBtnClick();
    THeadStartResult ShowDynamicPage();
    void DynamicPomiarStartButtonClick();
    void FinishDynamicMeasurement();
    void ShowDynamicResults();
    bool QuerySaveDynamic();
    bool HasData() const { return ctx_.Run.HasData(); }
    // An edit of what the run's file holds: unsaved until written.
    void RunEdited() { ctx_.DataSaved = false; }
    // After the configuration dialog: the results of a run stay shown
    // (redrawn in the units now set); otherwise, or forced, the page is
    // entered.
    void Reapply(bool force);
    // A reconnect: the page entered again, or under its results the head
    // started again with the results left shown.
    void HeadRestarted();
    void NowyClick();
    void MenuClick();
    // ReadDynamicFile / WriteDynamicFile; the results view follows always.
    bool ReadFile(const std::string& fileName);
    bool WriteFile(const std::string& fileName, bool asText);
    void ReportOutput(TReportOutput output);

    // DynamicSampleRateComboBoxClick: the next run's rate. Over a held run
    // its save question comes first; kept, the list shows the run's rate
    // again, otherwise the page starts afresh at the rate chosen.
    void RateChange();
    void DcBlockClick();  // DynamicUstawDCCheckBoxClick
    void DisplayChange();  // DynamicParametryWyswietlaniaRadioGroupClick
    void DynamicUstawCRC(bool ok);
    // The receive side's CRC failure, on the window thread: shown only while
    // page 15 is shown and a run goes on.
    void CrcErrorReported();

    void Redraw();
    bool FastModeHead() const;  // second-line head on USB

private:
    void Send(int command, int p1 = 0, int p2 = 0);
    // A run's start: its rate, mode and budget from the lists and the head.
    void TakeRunParameters();
    int32_t NextRate() const;  // the rate list's
    void ShowHeldRate();  // the rate list at the held run's rate
    void SetRunning(bool running);
    void Changed();

    TDynamicPageContext ctx_;
    IDynamicPageView& view_;
};

}  // namespace qmx
