// The service page's monitoring tools on the main window: the terminal tab
// with the frame group, the chart tab and the sniffer tab, among the service
// page's tabs. The logic is window-free (src/modes/service); this class
// makes the controls, joins them to it and to the link's hand-overs, and
// owns the monitor's logs and the recordings.
#pragma once

#include <array>
#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "link/frame_subscription.h"
#include "modes/service/service_chart.h"
#include "modes/service/service_logs.h"
#include "modes/service/service_sniffer.h"
#include "modes/service/service_terminal.h"

namespace qmx {

class TMainForm;
class TQmxApplication;
class TPageControl;
class TTabSheet;
class TListBox;
class TCheckBox;
class TButton;
class TLabel;
class TGroupBox;
class TRadioButton;
class TRealSpinEdit;
class TStringGrid;
class TChart;
class TLineSeries;
class TObject;
class TWinControl;
struct TRect;

// Adds a line to a list box of the service page, bounded as those lists are.
void AddBoundedListLine(TListBox& box, const std::string& line, int bound);

class TServiceTools {
public:
    // Wires the link's hand-overs, the monitor and the chart's timer; before
    // the link is used. The controls come with the service page.
    TServiceTools(TMainForm& form, TQmxApplication& shell);
    // Makes the tabs among the service page's and the frame group; once, when
    // the page is made. Before, the hand-overs meant for them are dropped
    // (they come only while page 12 is shown, and the CRC count is the
    // link's, shown when they are made) and the timer stops.
    void MakeControls();
    ~TServiceTools();
    TServiceTools(const TServiceTools&) = delete;
    TServiceTools& operator=(const TServiceTools&) = delete;

    // After the settings are read: the sniffer's boxes show their flags.
    void SettingsLoaded();
    // The chart's 100 ms timer runs only while its ticks count: page 12
    // shown and "Wyświetlaj wykres" checked (each page change and the box
    // ask again).
    void ArmChartTimer();
    // The sniffer grids' column titles in the language in force, and their
    // columns sized to the grids less `scrollMargin` (the window's show and
    // every language change run it).
    void ShowSnifferGridTitles(int scrollMargin);

    // ---- hand-overs of the receive thread (window thread) ----
    void ShowTerminalLine(const std::string& line);
    void WriteTerminalFileLine(const std::string& line);
    void ShowFrameViewLine(const std::string& line);
    void WriteChartFileLine(const std::string& line);
    void ShowConverterReadout(const TConverterReadout& readout);
    void ShowCrcErrorCount(int32_t count);

    // ---- event handlers ----
    void SerwisTerminalZapisDaneCheckBoxClick(TObject& sender);
    void SerwisTerminalWyczyscButtonClick(TObject& sender);
    void SerwisWykresTimerTimer(TObject& sender);
    void SerwisWykresZapisWykresCheckBoxClick(TObject& sender);
    void SerwisRamkaWyslijButtonClick(TObject& sender);
    void SerwisRamkaWyczyscButtonClick(TObject& sender);
    void SerwisRamkaKomendaRealSpinEditKeyDown(TObject& sender, uint16_t& key);
    void SerwisSnifferTabSheetShow(TObject& sender);
    void SnifferCheckBoxClick(TSnifferBox box);

    TMonitorLogs& Logs() { return *logs_; }
    TSnifferModel& Sniffer() { return sniffer_; }
    const TServiceChart& Chart() const { return chart_; }

    // ---- controls ----
    TTabSheet* SerwisTerminalTabSheet = nullptr;
    TListBox* SerwisTerminalListBox = nullptr;
    TListBox* SerwisTerminalLicznikListBox = nullptr;
    TListBox* SerwisTerminalPoziomListBox = nullptr;
    TCheckBox* SerwisTerminalWyswietlajDaneCheckBox = nullptr;
    TCheckBox* SerwisTerminalZapisDaneCheckBox = nullptr;
    TButton* SerwisTerminalWyczyscButton = nullptr;

    TTabSheet* SerwisWykresTabSheet = nullptr;
    TChart* SerwisWykresChart = nullptr;
    std::array<TLineSeries*, kServiceChartSeries> SerwisWykresAdcLineSeries{};
    std::array<TLabel*, kServiceChartSeries> SerwisWykresAdcValueLabel{};
    TLabel* SerwisWykresParametrZValueLabel = nullptr;
    TLabel* SerwisWykresParametrK1ValueLabel = nullptr;
    TLabel* SerwisWykresStanValueLabel = nullptr;
    TCheckBox* SerwisWykresWyswietlajWykresCheckBox = nullptr;
    TRealSpinEdit* SerwisWykresOdstepRealSpinEdit = nullptr;
    TRealSpinEdit* SerwisWykresPunktyRealSpinEdit = nullptr;
    TCheckBox* SerwisWykresZapisWykresCheckBox = nullptr;

    TGroupBox* SerwisRamkaGroupBox = nullptr;
    TRadioButton* SerwisRamkaSYSRadioButton = nullptr;
    TRadioButton* SerwisRamkaADCRadioButton = nullptr;
    TRadioButton* SerwisRamkaDSPRadioButton = nullptr;
    TRealSpinEdit* SerwisRamkaKomendaRealSpinEdit = nullptr;
    TRealSpinEdit* SerwisRamkaDane1RealSpinEdit = nullptr;
    TRealSpinEdit* SerwisRamkaDane2RealSpinEdit = nullptr;
    TButton* SerwisRamkaWyslijButton = nullptr;
    TButton* SerwisRamkaWyczyscButton = nullptr;
    TListBox* SerwisRamkaListBox = nullptr;
    TLabel* ZNRLabel = nullptr;

    TTabSheet* SerwisSnifferTabSheet = nullptr;
    std::array<TCheckBox*, kSnifferBoxCount> SnifferCheckBoxes{};
    TLabel* SnifferLiczbaBledowCRCValueLabel = nullptr;
    TStringGrid* SerwisWyslaneStringGrid = nullptr;
    TStringGrid* SerwisOdebraneStringGrid = nullptr;

private:
    // A tab of the service page's tab control, at its place in the tabs' order.
    TTabSheet* AddTab(const char* name, const char* caption);
    void BuildTerminalTab();
    void BuildChartTab();
    // The frame group at `place` on the page.
    void BuildFrameGroup(TWinControl* page, const TRect& place);
    void BuildSnifferTab();
    void WireLink();
    void ShowSnifferBoxes(const TSnifferBoxes& boxes);
    // "Wyświetlaj wykres" checked (unchecked before it is made).
    bool ChartShown() const;
    // The save dialog of the recordings.
    std::optional<std::string> AskRecordingFile();
    // The operator is told which recording file could not be created.
    void RecordingFileNotCreated(const std::string& fileName);
    void RecordingFileNotWritten(const std::string& fileName, TCheckBox* box, std::atomic<bool>& flag);
    std::string Text(const char* key) const;

    TMainForm& form_;
    TQmxApplication& shell_;
    // Shared with the link's trace hooks, which may outlive the window.
    std::shared_ptr<TMonitorLogs> logs_ = std::make_shared<TMonitorLogs>();
    TSnifferModel sniffer_;
    TRecordingFile terminalRecording_;
    TRecordingFile chartRecording_;
    TServiceChart chart_;
    bool showing_ = false;  // boxes set from code: their handlers do nothing
    // Expires with the tools; the link's calls into them check it.
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
    // The counter and level lists follow the frames while the tools live.
    std::unique_ptr<TFrameSubscription> frames_;
};

}  // namespace qmx
