// The service page (page 12 of the main notebook): its tab control with the
// head's settings, registers and tables, and the place where the link tools
// (terminal, chart, frames, sniffer) join it. The page's handlers send their
// frames through the context and show what the receive thread hands over;
// the computing is in service_settings.h, service_registers.h and
// service_tables.h, window-free.
//
// Tools join with AddTab (the tab lands at its place in the page's tab order
// whenever it is added) and place what sits beside the tabs on Page().
// Everything here runs on the window thread.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "link/frame_parser.h"
#include "link/send_thread.h"
#include "modes/service/service_settings.h"

namespace qmx {

class TComponent;
class TWinControl;
class TPageControl;
class TTabSheet;
class TLabel;
class TButton;
class TCheckBox;
class TComboBox;
class TEdit;
class TMemo;
class TScrollBar;
class TRealSpinEdit;
class TObject;
class IModeOperations;
class TChart;
class TPointSeries;

// The tabs of the service page in their order; the connection tab belongs to
// the connection, the terminal, chart and sniffer tabs to the link tools.
inline constexpr std::array<std::string_view, 11> kServiceTabOrder = {
    "SerwisMeteoTabSheet",      "SerwisXYTabSheet",         "SerwisXYZTabSheet",    "SerwisADCTabSheet",
    "SerwisPolaczenieTabSheet", "SerwisUstawieniaTabSheet", "SerwisWersjaTabSheet", "SerwisZNRTabSheet",
    "SerwisTerminalTabSheet",   "SerwisWykresTabSheet",     "SerwisSnifferTabSheet"};

// What the page needs of the program, handed in by the main window.
struct TServicePageContext {
    // Queues one command frame (the link's WyslijRamke); lost without a link.
    std::function<void(int group, int command, int p1, int p2)> WyslijRamke;
    // Queues the frames of one of the operator's commands and tells done, on
    // the window thread, what became of them (the link's SendConfirmed).
    // Unset: WyslijRamke, unconfirmed.
    std::function<void(const TServiceFrames& frames, std::function<void(TSendOutcome)> done)> SendConfirmed;
    // A command not sent or not acknowledged, said to the operator.
    std::function<void(const std::string& text)> ShowError;
    // The language text of a key.
    std::function<std::string(const std::string& key)> Text;
    // The page operations of the measurement modes ("&Wróć").
    std::function<IModeOperations&()> Operations;
    // The main notebook's page and the report page's button notebook page.
    std::function<int()> PageBeforeService;
    std::function<bool()> ReportShowsSecondPage;
    // The main menu (pages without a page operation of their own).
    std::function<void()> ShowMenu;
    // A run open (the pages' run flag, the recorder recording), and the
    // page shown again exactly as it was left (a page holding a run or data).
    std::function<bool()> RunOpen;
    std::function<void(int page)> ShowPageAsLeft;
    // True once after the head was started up while the page was shown (a
    // reconnect made here); HeadStartedUnder starts it for the page "&Wróć"
    // shows, as a reconnect made on that page does.
    std::function<bool()> TakeHeadStartedHere;
    std::function<void(int page)> HeadStartedUnder;
    // The main menu's exit button ("&Koniec").
    std::function<void()> Exit;
    // The settings file read again / written ("Odczytaj z rejestru", "Zapisz w rejestrze").
    std::function<void()> LoadSettings;
    std::function<void()> SaveSettings;
    // The meteo station: the link's flag, its thread started and stopped.
    std::function<bool()> WirelessMeteo;
    std::function<void()> StartMeteo;
    std::function<void()> StopMeteo;
    // A chart as the program makes them (its drawing library); none: the
    // ZNR tab goes without its phase chart.
    std::function<TChart*(TWinControl& parent, const char* name)> MakeChart;
    // The meteo calibration tables the "Meteo" tab lists.
    std::function<TMeteoTablesView()> MeteoTables;
};

class TServicePage {
public:
    // Builds the page's tabs into the tab control (made with the connection
    // tab) and the buttons beside it on page, all owned by owner.
    TServicePage(TComponent* owner, TWinControl& page, TPageControl& tabs, TServicePageContext context);
    ~TServicePage();
    TServicePage(const TServicePage&) = delete;
    TServicePage& operator=(const TServicePage&) = delete;

    // ---- the hook for the link tools ----
    // A new tab named name (one of kServiceTabOrder, or any other name, which
    // goes last) with its caption, placed at its place in the order.
    TTabSheet* AddTab(const std::string& name, const std::string& caption);
    TWinControl& Page() { return page_; }
    TPageControl& Tabs() { return tabs_; }
    TComponent* Owner() { return owner_; }

    // ---- display operations (window thread; the receive thread's Display) ----
    void ShowRegisterValues(const std::array<uint16_t, 4>& values);
    void ShowConverterSettings(const TConverterSettings& s);
    void ShowZnrHeadSettings(const std::array<uint16_t, 4>& values);
    void ShowPhase(uint16_t value);
    void ShowBeamReadings(const TBeamReadings& r);
    // Table reply 8: the point number; reply 9: the six table values in
    // frame order.
    void SetPointNumber(uint8_t number);
    void ShowReadTable(const std::array<int16_t, 6>& values);
    void ShowXyzReadings(const std::array<uint16_t, 3>& raw, double rotation, double tilt);
    void ShowXyzLimits(const std::array<uint16_t, 3>& low, const std::array<uint16_t, 3>& high);
    void ShowWavelength(double nm);
    void ShowBeamParameters(double scaleX, double scaleY, int32_t offsetX, int32_t offsetY);
    void ShowHeadSerial(int32_t serial);
    // The rotary table link's calibration: its radius and angle texts, over
    // the page's tabs.
    void ShowRotaryCalibration(const std::string& radius, const std::string& beta);
    void ShowConverterSerial(uint32_t serial);
    void ShowSystemVersion(uint16_t v);
    void ShowConverterVersion(uint16_t v);
    void ShowProcessorVersion(uint16_t v);
    // Reply 18 (and the window's creation): the head's limits of the
    // signal-level bars; the indicator scroll bars take them.
    void LoadIndicatorScrollBars(int32_t min, int32_t max);
    int32_t IndicatorMin() const { return indicatorMin_; }
    int32_t IndicatorMax() const { return indicatorMax_; }
    // Runs after either indicator scroll bar moved, with the head's limits
    // (the scroll bars' positions are not the level bars' limits).
    std::function<void(int32_t min, int32_t max)> ApplyIndicatorLimits;

    // ---- the settings file's service values ----
    // Shown in the controls (a check box set from here runs its click, as
    // when the operator clicks it).
    void ShowSettings(const TServiceSettingsView& v);
    TServiceSettingsView Settings() const;
    // The operator changed one of them.
    std::function<void(const TServiceSettingsView&)> OnSettingsChanged;
    // The texts beside the averaging and motion-detection scroll bars, from
    // their positions, in the language in force.
    void ShowScrollBarTexts();

    // The head's phase in tenths: last written or read.
    int32_t PhaseValue() const { return phaseValue_; }
    // Converter state list of the ADC tab (the chart tab shows its items).
    TComboBox* ConverterStateList() const { return SerwisADCStanComboBox; }

    // ---- controls, by the names the language files translate ----
    TButton* SerwisWrocButton = nullptr;
    TButton* SerwisKoniecButton = nullptr;
    TButton* SerwisOdczytajUstawieniaRejestrButton = nullptr;
    TButton* SerwisZapiszUstawieniaRejestrButton = nullptr;
    TEdit* SerwisDecEdit = nullptr;
    TEdit* SerwisHexEdit = nullptr;
    // Meteo
    TTabSheet* SerwisMeteoTabSheet = nullptr;
    TButton* SerwisMeteoOnButton = nullptr;
    TButton* SerwisMeteoOffButton = nullptr;
    TButton* SerwisMeteoPokazTabliceButton = nullptr;
    TMemo* SerwisMeteoTablicaMemo = nullptr;
    TScrollBar* SerwisMeteoUsrednianieScrollBar = nullptr;
    TLabel* SerwisMeteoUsrednianieLabel = nullptr;
    TCheckBox* SerwisMeteoUsrednianieCheckBox = nullptr;
    // XY
    TTabSheet* SerwisXYTabSheet = nullptr;
    TButton* SerwisXYOnButton = nullptr;
    TButton* SerwisXYOffButton = nullptr;
    TButton* SerwisXYAutoOnButton = nullptr;
    TButton* SerwisXYAutoOffButton = nullptr;
    TButton* SerwisReadTableButton = nullptr;
    TButton* SerwisWriteTableButton = nullptr;
    TButton* SerwisResetTableButton = nullptr;
    TButton* btnSerwisCalibrateTableButton = nullptr;
    TRealSpinEdit* SerwisReadTableSpinEdit = nullptr;
    TRealSpinEdit* SerwisXPerfSpinEdit = nullptr;
    TRealSpinEdit* SerwisYPerfSpinEdit = nullptr;
    TRealSpinEdit* SerwisPointNumberSpinEdit = nullptr;
    std::array<TLabel*, 6> ReadTableLabels{};  // SerwisReadTableLabel1..6
    std::array<TLabel*, 6> BeamDecLabels{};  // X, Y, deltaX, deltaY, MocX, MocY
    std::array<TLabel*, 6> BeamHexLabels{};
    TLabel* SerwisXYParametryWspXValueLabel = nullptr;
    TLabel* SerwisXYParametryWspYValueLabel = nullptr;
    TLabel* SerwisXYParametryOffsetXValueLabel = nullptr;
    TLabel* SerwisXYParametryOffsetYValueLabel = nullptr;
    // XYZ
    TTabSheet* SerwisXYZTabSheet = nullptr;
    TButton* SerwisXYZOnButton = nullptr;
    TButton* SerwisXYZOffButton = nullptr;
    TButton* SerwisXYZAutoOnButton = nullptr;
    TButton* SerwisXYZAutoOffButton = nullptr;
    std::array<TLabel*, 3> XyzDecLabels{};
    std::array<TLabel*, 3> XyzHexLabels{};
    TLabel* SerwisXYZOdczytObrotValueLabel = nullptr;
    TLabel* SerwisXYZOdczytNachylenieValueLabel = nullptr;
    std::array<TLabel*, 6> XyzLimitLabels{};  // MinX, MaxX, MinY, MaxY, MinZ, MaxZ
    // ADC
    TTabSheet* SerwisADCTabSheet = nullptr;
    TRealSpinEdit* SerwisADCGrzanieWstepneRealSpinEdit = nullptr;
    TButton* SerwisADCGrzanieWstepneButton = nullptr;
    TButton* SerwisADCGrzanieWstepneONButton = nullptr;
    TButton* SerwisADCGrzanieWstepneOFFButton = nullptr;
    TComboBox* SerwisADCStanComboBox = nullptr;
    TButton* SerwisADCUstawStanButton = nullptr;
    TButton* SerwisADCCzytajButton = nullptr;
    TRealSpinEdit* SerwisADCZakresRegulacjiRealSpinEdit = nullptr;
    TRealSpinEdit* SerwisADCStalaCzasowaRealSpinEdit = nullptr;
    TRealSpinEdit* SerwisADCZmianaJednostkowaRealSpinEdit = nullptr;
    TButton* SerwisADCParametryPIDButton = nullptr;
    TRealSpinEdit* SerwisADCPoziomRealSpinEdit = nullptr;
    TRealSpinEdit* SerwisADCCzasTrzymaniaRealSpinEdit = nullptr;
    TRealSpinEdit* SerwisADCWidlyRealSpinEdit = nullptr;
    TButton* SerwisADCParametryStabilizacjiButton = nullptr;
    TRealSpinEdit* SerwisADCRejestrLaserRealSpinEdit = nullptr;
    TRealSpinEdit* SerwisADCRejestrObudowaRealSpinEdit = nullptr;
    TButton* SerwisADCRejestrWpiszButton = nullptr;
    TRealSpinEdit* SerwisADCEpromLaserRealSpinEdit = nullptr;
    TRealSpinEdit* SerwisADCEpromObudowaRealSpinEdit = nullptr;
    TButton* SerwisADCEpromWpiszButton = nullptr;
    TButton* SerwisADCRejestrEpromCzytajButton = nullptr;
    // Ustawienia
    TTabSheet* SerwisUstawieniaTabSheet = nullptr;
    TCheckBox* SerwisUstawieniaIgnorujPoziomCheckBox = nullptr;
    TCheckBox* SerwisUstawieniaIgnorujPredkoscCheckBox = nullptr;
    TCheckBox* SerwisUstawieniaFiltracjaDystansCheckBox = nullptr;
    TCheckBox* SerwisUstawieniaFiltracjaPredkoscCheckBox = nullptr;
    TLabel* SerwisUstawieniaLambdaValueLabel = nullptr;
    TLabel* SerwisUstawieniaXYWspolczynnikXValueLabel = nullptr;
    TLabel* SerwisUstawieniaXYWspolczynnikYValueLabel = nullptr;
    TScrollBar* SerwisUstawieniaProstoliniowoscScrollBar = nullptr;
    TLabel* SerwisUstawieniaProstoliniowoscLabel = nullptr;
    TScrollBar* SerwisUstawieniaXYUsrednianieScrollBar = nullptr;
    TLabel* SerwisUstawieniaXYUsrednianieValueLabel = nullptr;
    TScrollBar* SerwisUstawieniaWskaznikMinScrollBar = nullptr;
    TScrollBar* SerwisUstawieniaWskaznikMaxScrollBar = nullptr;
    TLabel* SerwisUstawieniaWskaznikMinValueLabel = nullptr;
    TLabel* SerwisUstawieniaWskaznikMaxValueLabel = nullptr;
    // Wersja
    TTabSheet* SerwisWersjaTabSheet = nullptr;
    TButton* SerwisWersjaReadButton = nullptr;
    TRealSpinEdit* SerwisWersjaSNSystemRealSpinEdit = nullptr;
    TButton* SerwisWersjaSNSystemZapiszButton = nullptr;
    TRealSpinEdit* SerwisWersjaSNADCRealSpinEdit = nullptr;
    TButton* SerwisWersjaSNADCZapiszButton = nullptr;
    TLabel* SerwisWersjaSystemValueLabel = nullptr;
    TLabel* SerwisWersjaADCValueLabel = nullptr;
    TLabel* SerwisWersjaDSPValueLabel = nullptr;
    // ZNR
    TTabSheet* SerwisZNRTabSheet = nullptr;
    TButton* SerwisZNRWlaczButton = nullptr;
    TButton* SerwisZNRWylaczButton = nullptr;
    TButton* SerwisZNRReadButton = nullptr;
    TRealSpinEdit* SerwisZNROffset1RealSpinEdit = nullptr;
    TRealSpinEdit* SerwisZNROffset2RealSpinEdit = nullptr;
    TButton* SerwisZNROffsetButton = nullptr;
    TRealSpinEdit* SerwisZNRAmpl1RealSpinEdit = nullptr;
    TRealSpinEdit* SerwisZNRAmpl2RealSpinEdit = nullptr;
    TButton* SerwisZNRAmplButton = nullptr;
    TButton* SerwisZNROdczytFazaButton = nullptr;
    TButton* SerwisZNRZapisFazaButton = nullptr;
    TRealSpinEdit* SerwisZNRFazaRealSpinEdit = nullptr;
    TChart* SerwisZNRChart = nullptr;
    TPointSeries* ZNRSeries_X = nullptr;
    // The phase chart's start and stop (its click and double click).
    void SerwisZNRChartClick();
    void SerwisZNRChartDblClick();
    // Reply 167: three phase points; the chart keeps about 1000.
    void AddPhaseChartPoints(const std::array<TPhasePoint, 3>& points);

private:
    // Expires with the page: a command's outcome posted after it does nothing.
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
    void BuildFrame();
    void BuildMeteoTab();
    void BuildXYTab();
    void BuildXYZTab();
    void BuildADCTab();
    void BuildSettingsTab();
    void BuildVersionTab();
    void BuildZNRTab();
    // Frames of one handler, queued in order.
    void Send(const std::vector<TServiceFrame>& frames);
    void SerwisDecEditExit();
    void SerwisHexEditExit();
    void IndicatorMinChanged();
    void IndicatorMaxChanged();
    std::string Text(const std::string& key) const;
    void SettingChanged();

    TComponent* owner_;
    TWinControl& page_;
    TLabel* rotaryRadiusLabel_ = nullptr;  // RotaryWartoscRLabel
    TLabel* rotaryBetaLabel_ = nullptr;  // RotaryWartoscBetaLabel
    TPageControl& tabs_;
    TServicePageContext ctx_;
    int32_t phaseValue_ = 0;
    bool showingSettings_ = false;
    bool built_ = false;
    std::vector<TPhasePoint> phasePoints_;
    // 0 and 1 until the head reports them.
    int32_t indicatorMin_ = 0;
    int32_t indicatorMax_ = 1;
};

}  // namespace qmx
