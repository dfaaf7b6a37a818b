// The straightness page (page 7) without its window: the entry with its head
// start, start and stop, the end of a run, the results view, the deviation
// step, the reference-point choice, the span texts, the deviation grid's
// widths and first column, point deletion, mirroring, the save query and the
// re-application. The page measures its own run or, in line mode
// (TMainFields::FlatnessLineMode), the line CurrentCycleIndex of the
// flatness run.
//
// Window thread only. The window implements IStraightnessPageView over the
// controls named as in the page's layout.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/collections.h"
#include "core/measurement_file.h"
#include "evaluation/straightness.h"
#include "modes/run/common/head_start.h"
#include "core/delayed_progress.h"

namespace qmx {

struct TModeGlobals;
struct TMainFields;
class IClock;
class TLanguage;

// Controls the page shows, hides, enables or disables.
enum class TStraightnessControl : uint8_t {
    ReadoutPanel,  // ProstoliniowoscWyswietlaczPanel
    VerticalDisplayPanel,  // the chart display panels with their zero buttons
    HorizontalDisplayPanel,
    ChartMessage,  // ProstoliniowoscWykresPionowyKomunikatLabel
    VerticalSpan,  // ProstoliniowoscWykresPionowyDsLabel
    HorizontalSpan,
    VerticalInfoPanel,  // ProstoliniowoscWykresPionowyPanel (span label, display)
    HorizontalInfoPanel,  // ProstoliniowoscWykresPoziomyPanel
    HorizontalChartPanel,  // ProstoliniowoscPoziomyPanel: the horizontal chart
    PicturePanel,  // ProstoliniowoscParametryImagePanel
    LinePanel,  // ProstoliniowoscParametryNrOsiPanel
    DeviationGrid,  // ProstoliniowoscOdchylkaStringGrid
    Start,
    Zero,
    Accept,
    SignButtons,
    AcceptTime,  // the three acceptance-time controls
    MeasureMenu,  // ProstoliniowoscPomiarMenuButton
    MeasureBack,  // ProstoliniowoscPomiarWrocButton
    ResultMenu,  // ProstoliniowoscCyklMenuButton
    ResultBack,  // ProstoliniowoscCyklWrocButton
    ChartZeroButtons,  // both chart displays' zero buttons
    MethodSelector,  // ProstoliniowoscParmetryWyborComboBox
    Print,  // ProstoliniowoscCyklDrukujButton
    Preview,  // ProstoliniowoscCyklPodgladButton
    MirrorItems,  // the four mirror items of the chart menus
};

enum class TSaveAnswer : uint8_t { Yes, No, Cancel };

// The visible bottom ranges of both charts (shown unit, or point numbers).
struct TStraightnessVisible {
    TStraightnessVisibleRange Vertical;
    TStraightnessVisibleRange Horizontal;
};

class IStraightnessPageView {
public:
    virtual ~IStraightnessPageView() = default;
    virtual std::string Text(std::string_view key) const = 0;
    // MainNotebook page 7 and the button notebook's page (0 measuring, 1 results).
    virtual void ShowNotebookPages(int buttonPage) = 0;
    virtual bool MeasuringPanelShown() const = 0;  // button notebook page 0
    virtual void SetCaption(const std::string& caption) = 0;
    virtual void SetVisible(TStraightnessControl control, bool visible) = 0;
    virtual void SetEnabled(TStraightnessControl control, bool enabled) = 0;
    // ProstoliniowoscPomiarKomunikatLabel; ShowMessage(false) hides it.
    virtual void SetMessage(const std::string& text) = 0;
    virtual void ShowMessage(bool visible) = 0;
    virtual void SetStartCaption(const std::string& caption) = 0;
    virtual void SetReadoutLabel(const std::string& caption) = 0;
    // Setting items or the index runs no handler.
    virtual void SetMethodItems(const std::vector<std::string>& items, int index) = 0;
    virtual void SetLineItems(const std::vector<std::string>& items, int index) = 0;
    virtual bool DeviationTableChecked() const = 0;  // TabelaOdchylekMenuItem
    virtual bool ManualAcceptance() const = 0;  // ReczneZaliczenieMenuItem
    virtual void LoadSetUpPicture() = 0;  // "katowa_przesuniecie" with its frame
    virtual void UpdateAcceptanceControls() = 0;
    virtual void ApplyUnitsAndPrecision() = 0;
    virtual void UpdateMenusAndStatus() = 0;  // UpdateMenus, UpdateStatusInfo
    virtual void ProcessMessages() = 0;
    virtual int GridClientWidth() const = 0;
    virtual void SetGridWidths(const std::array<int, 3>& widths) = 0;
    // The chart step: both charts and the grid from the measurement's view.
    virtual void ShowCharts(const TStraightnessView& view) = 0;
    virtual void SetChartsAutomatic() = 0;  // both charts' left axes automatic
    virtual TStraightnessVisible VisibleRanges() const = 0;
    virtual void SetSpanTexts(const std::string& vertical, const std::string& horizontal) = 0;
    // The measuring bar's mouse handlers on both charts, or none.
    virtual void AttachMeasuringBar(bool attach) = 0;
    // The line layout with the current line highlighted (line mode).
    virtual void DrawLineLayout(int currentLine) = 0;
    // "InfoPomNieZap" / "ErrUwag", Yes, No, Cancel.
    virtual TSaveAnswer AskSave() = 0;
    // The window's save command: true when the file was written now.
    virtual bool SaveFile() = 0;
    virtual bool ConfirmLeaveMeasurement() = 0;
    virtual void ShowMainMenu() = 0;  // main notebook page 1
    virtual void ShowFlatnessPage() = 0;  // with rebuild
    virtual void StampMeasurementHeader() = 0;
    virtual void ClearOpenFileName() = 0;
    // Files: the error box ("ErrInfo", error icon), the straightness recent
    // list, the save dialog's name (the export's target), the measuring bar.
    virtual void ErrorBox(std::string_view textKey) = 0;
    // The same box with a text composed already.
    virtual void ErrorText(const std::string& text) = 0;
    virtual void AddRecentFile(const std::string& fileName) = 0;
    virtual std::string SaveDialogFileName() const = 0;
    virtual void ClearBarSelection() = 0;
    // Where a long open shows its notice (none: nothing is shown).
    virtual IDelayedProgressView* OpenNoticeView() { return nullptr; }
};

// The rotate-chart dialog as the page uses it: shows it for the mode and
// tells the choice. False: cancelled (or failed), the list untouched.
class IMirrorDialog {
public:
    virtual ~IMirrorDialog() = default;
    virtual bool Ask(int mode, bool& aboutMiddle) = 0;
};

struct TStraightnessContext {
    IHeadStartLink& Link;
    IClock& Clock;
    TModeGlobals& Modes;
    TMainFields& Fields;
    TStraightnessMeasurement& Measurement;
    TStraightnessRun& OwnRun;
    TStraightnessRun& LineRun;  // the flatness run
    const TLanguage& Language;
    const TUnitSettings& Units;
    std::function<THeadResolution()> Resolution;
    // The evaluation's options from the window's choices (method, base length,
    // chart X modes, grid mode, automatic axes).
    std::function<TStraightnessOptions()> Options;
    // The flatness grid's horizontal and vertical line counts (settings).
    std::function<std::array<int, 2>()> GridLines;
    std::function<TDateTime()> Today;
    std::function<void()> RestartSignal;  // RestartOdczytSygnalu: the lamps go on following the head
    IMirrorDialog* Mirror = nullptr;
    // The header and switches the measurement files read and write (its
    // AngleUnit is the program's angle unit).
    std::function<TMeasurementFileContext()> FileContext;
    // After a run started or ended (the flag itself is the modes' Run): the
    // window's controls follow.
    std::function<void(bool running)> RunningChanged;
    // Line mode: the save question of the flatness-family run the lines
    // belong to (its page's own); none: nothing is asked.
    std::function<bool()> QuerySaveLines;
};

// ---- pure rules -------------------------------------------------------------------------

// MeasurementKind by method: angular 3, Wollaston 4, 3D 0, pitch/yaw 3.
uint8_t StraightnessMeasurementKind(uint8_t method);
// The method's language key ("InfoKatowa", "InfoWoll", "Info3D", "InfoPitch").
std::string_view StraightnessMethodKey(uint8_t method);
// Deviation grid widths for client width w.
std::array<int, 3> StraightnessGridWidths(uint8_t method, int w);
// The measuring bar's acceptance controls by the acceptance chosen in the
// menu: the accept button with manual acceptance during a run; the time
// label and edit with timed acceptance, or with manual in the 3D method;
// the time bar with timed acceptance during a run.
struct TStraightnessAcceptance {
    bool Accept = false;
    bool Time = false;
    bool TimeBar = false;
};
TStraightnessAcceptance StraightnessAcceptanceControls(bool manual, bool timed, bool running, uint8_t method);
// The line selector's items: parallelism and squareness "1", "2"; the grid
// method "H1".."Hn", "V1".."Vm"; otherwise "1".."8".
std::vector<std::string> StraightnessLineItems(uint8_t flatnessPageMode, uint8_t flatnessMethod, int horizontal,
                                               int vertical);
// The reference-point choice for a click on point v.
void ChooseReferencePoint(int v, int& first, int& last);
// One span label: "Min: ", "Max: " and "Ds: " (only "Ds: " when max is -1e12).
std::string StraightnessSpanText(double min, double max, double span, uint8_t method, const TUnitSettings& units,
                                 const TFormatSettings& fs = LocaleFormatSettings());
// Mirrors the list (mode 0 positions, 1 Xa, 2 Xr) about the middle or the
// axis. False for an empty list (untouched).
bool MirrorPoints(TPunkt& points, int mode, bool aboutMiddle);

// ---- the page ---------------------------------------------------------------------------

class TStraightnessPage {
public:
    TStraightnessPage(TStraightnessContext context, IStraightnessPageView& view)
        : ctx_(std::move(context)), view_(view) {}

    // The run shown: the flatness run in line mode, else the page's own.
    TStraightnessRun& Run() const;
    bool LineMode() const;

    void MenuStraightnessClick();  // "Pr&ostoliniowość"
    void MenuPitchClick();  // "Pitch/&Yaw"
    void PrepareStraightnessRun();
    THeadStartResult ShowStraightnessPage();
    void StartButtonClick();  // also Enter
    void FinishStraightnessMeasurement();
    // What Stop does: the method choice free again, the run finished, the
    // preview offered.
    void StopRun();
    void ShowStraightnessResults();
    // A reconnect: the measuring page entered again, or under its results
    // the head started again with the results left shown.
    void HeadRestarted();
    // In line mode the line is shown again: the flatness-family page starts
    // its run anew when a setting changes how its lines are measured.
    void ReapplyStraightnessPage(bool full);
    // Before the run shown is dropped. In line mode before the line shown,
    // when it holds points, is measured or read anew: the flatness-family
    // run's own question.
    bool QuerySaveStraightness();
    // The run shown holds points in its current line: File/Save, Export,
    // Print and the table have something to take.
    bool HasStraightnessData() const;
    // The optics of the line shown: a run of its own holding points keeps
    // those it was measured with (a method chosen since is the next run's);
    // a flatness-family line is measured by the family's method.
    uint8_t HeldMethod() const;
    void ComputeStraightnessDeviations(int cycle);
    void ShowStraightnessSpans();
    void LayoutStraightnessGrid();
    void ReadStraightnessFile(const std::string& fileName);
    // asText: the text export to the save dialog's name.
    void WriteStraightnessFile(const std::string& fileName, bool asText);

    // ---- handlers ----
    // The method selector; false when the operator kept the data (the
    // selector's item stays the method in force). Agreed, the run starts
    // afresh: its points were measured with the optics it had.
    bool MethodChange(int index, bool tablePage);
    void LineChange(int index);
    void NewClick();
    void MenuClick();
    void BackClick();
    void PointClick(int v);
    void GridClick();
    void DeletePoint(bool first);
    void MirrorClick(int mode);
    void ChartZoom();  // zoom or undo-zoom of either chart

private:
    TStraightnessOptions Options() const;
    void Redraw(bool keepZoom);
    void ClearForRun();
    std::string Caption() const;
    void PrintPreviewEnabled();
    void SetRunning(bool running);
    // True when the link takes a run; otherwise the operator is told why.
    bool LinkTakesRun();

    TStraightnessContext ctx_;
    IStraightnessPageView& view_;
};

}  // namespace qmx
