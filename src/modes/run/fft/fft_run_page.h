// The FFT and circularity page (page 11) without its window: the main-menu
// buttons, Start, the entry on the family's head start, the finish, the
// results view, the type and window choices, the display choices (stored
// only while a run goes on), the question to save, "Nowy" and "Menu". The
// charts are filled by the window's chart step from what the evaluation
// returns; the page decides when.
//
// Window thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "evaluation/circularity.h"
#include "evaluation/fft_page.h"
#include "evaluation/sampled_runs.h"
#include "core/mode_operations.h"
#include "modes/run/common/head_start.h"
#include "modes/run/common/sampled_page_view.h"
#include "modes/run/common/sampled_run_files.h"

namespace qmx {

struct TModeGlobals;
class IClock;
class TMessageBoxes;

// The window list's labels: "0.5s" … "16s" for a single run, up to "2s" for
// a continuous one.
std::vector<std::string> FFTWindowLabels(bool continuous);
// The list item of a stored exponent, clamped into the type's list.
int FFTWindowItem(int exponent, bool continuous);

class IFFTPageView : public ISampledPageView {
public:
    // MainNotebook page 11 with FFTButtonNotebook page 0 (measuring) or 1.
    virtual void ShowFFTNotebookPage(int buttonPage) = 0;
    // The circularity or FFT arrangement of step 3 (tabs, status bar,
    // counter, parameter panels, spectrum chart, the time panel's height).
    virtual void ArrangeForCircularity(bool circularity) = 0;
    // The time panel's height in the results view (tab height − 1 or half).
    virtual void ArrangeResults(bool circularity) = 0;
    // FFTCzasPomiaruComboBox refilled (no handler runs).
    virtual void SetWindowList(const std::vector<std::string>& items, int index) = 0;
    // RadioButton1 / RadioButton2 (no handler runs).
    virtual void SetTypeChecked(bool continuous) = 0;
    // "&Dystans" selected, the spectrum check boxes cleared (circularity).
    virtual void ResetCircularityChoices() = 0;
    virtual void FFTChartsRedrawn(const TFFTChartData& charts) = 0;
    virtual void CircularityDrawn(const TCircularityResult& result) = 0;
    virtual void ClearCharts() = 0;  // every series of both charts emptied
    // The spectrum and time charts through the report forms; false when the
    // report failed.
    virtual bool PrintCharts(TReportOutput output) = 0;
};

struct TFFTPageContext {
    IHeadStartLink& Link;
    IClock& Clock;
    TModeGlobals& Modes;
    TFFTRun& Run;
    bool& DataSaved;
    int& SingleExponent;  // "FFT_Single_Samples_Number"
    int& ContinuousExponent;  // "FFT_Continous_Samples_Number"
    const TMessageBoxes& Boxes;
    std::function<THeadResolution()> Resolution;
    std::function<void()> SettingsChanged;  // after an exponent changed
    std::function<uint32_t()> Ticks;
    std::function<uint8_t()> LinkKind;  // 0 USB
    // After a run started or ended (the flag itself is the modes' Run): the
    // window marks the run measured and updates its controls.
    std::function<void(bool)> RunningChanged;
    // Files: the measurement file's context, the text export's, the FFT
    // recent list, and what a file read changes beside the run (the header
    // stamp is no longer due).
    std::function<TSampledFileContext()> FileContext;
    std::function<TSampledExportContext()> ExportContext;
    std::function<void(const std::string&)> AddRecentFile;
    std::function<void()> FileRead;
    // A run stopped before its first window was full: the samples taken
    // become the run (the sampling's short block); false when there were none.
    std::function<bool()> KeepShortRecord;
    // The time chart's X axis by sample numbers: the pop-up's tick, which
    // the settings restore (none: the page's own choice).
    std::function<bool()> SampleNumbers;
};

class TFFTPage {
public:
    TFFTPage(TFFTPageContext context, IFFTPageView& view) : ctx_(std::move(context)), view_(view) {}

    void MenuFFTBitBtnClick();
    void CyrkulacjaBitBtnClick();
    THeadStartResult ShowFFTPage();
    void FFTPomiarStartButtonClick();
    void FinishFFTMeasurement();
    void ShowFFTResults();
    // A reconnect: the page entered again, or under its results (shown:
    // resultsShown) the head started again with the results left shown.
    void HeadRestarted(bool resultsShown);
    bool QuerySaveFFT();
    bool HasData() const { return ctx_.Run.HasData(); }
    // An edit of what the run's file holds: unsaved until written.
    void RunEdited() { ctx_.DataSaved = false; }
    void NowyClick();  // "&Nowy"
    void MenuClick();  // "&Menu" of either button page
    // ReadFFTFile / WriteFFTFile (asText: the text export); the results view
    // follows in every case.
    bool ReadFile(const std::string& fileName);
    bool WriteFile(const std::string& fileName, bool asText);
    // "&Podgląd" / "&Drukuj": both charts; a failed print says so.
    void ReportOutput(TReportOutput output);

    void SingleClick();  // RadioButton1
    void ContinuousClick();  // RadioButton2
    void WindowChange(int item);  // FFTCzasPomiaruComboBoxChange

    // Display choices: quantity and spectrum view recompute the spectrum,
    // the check boxes do not. While a run goes on they only store.
    void QuantityChange(int quantity);
    void SpectrumViewChange(int view);
    void LogYClick(bool checked);
    void ConstantClick(bool checked);
    void LogXClick(bool checked);
    void SampleNumbersClick(bool sampleNumbers);  // "&Numer punktu" / "&Czas"

    // The view the charts are drawn with (CircularityMode from the modes).
    TFFTViewOptions ViewOptions(bool znrHead, uint8_t linkKind) const;
    const TFFTViewOptions& Choices() const { return choices_; }
    // Redraws the charts; the page's own calls reset the zoom, the view
    // menu's "Wykres &czasowy" keeps it.
    void Redraw(bool computeSpectrum, bool keepView = false);

private:
    void Send(int command);
    void SetRunning(bool running);
    void FillWindowList();
    void Choice(bool recompute);

    TFFTPageContext ctx_;
    IFFTPageView& view_;
    TFFTViewOptions choices_;
};

}  // namespace qmx
