#include "link/head_link.h"

#include "core/settings.h"

namespace qmx {

TAcquisitionSettings AcquisitionSettingsOf(const TSettingsValues& s) {
    TAcquisitionSettings a;
    a.FilterCoeff = s.FilterCoeff;
    a.WollastonCoeff = s.WollastonCoeff;
    a.AngularOpticsCoeff = s.AngularOpticsCoeff;
    a.DistanceStartPoint = s.DistanceStartPoint;
    a.OpticsResolution = s.Units.OpticsResolution;
    a.OpticsType = s.Units.OpticsType;
    a.SignMinus = !s.DisplayValueSignPlus;
    a.DistanceFilter = s.DistanceFilter;
    a.VelocityFilter = s.VelocityFilter;
    a.SignalLevelIgnore = s.SignalLevelIgnore;
    a.OverspeedIgnore = s.OverspeedFlagIgnore;
    a.XyAveragingCount = s.XYAveraging;
    return a;
}

THeadLink::THeadLink(IDispatcher& dispatcher, IClock& clock, ICommClient& rotaryClient, std::string programFolder,
                     ICommClient* bluetooth, ICommBluetoothDiscovery* discovery)
    : Simulator(State, clock),
      Usb(State, Driver, &Simulator),
      Connection(State, dispatcher, clock, TLinkDevices{&UsbAdapter, bluetooth, discovery, &Udp, &Tcp}),
      Send(State, Connection, clock, dispatcher),
      Receive(State, Acquisition, Connection, clock, dispatcher),
      RotaryClient(rotaryClient),
      Rotary(State, dispatcher, RotaryClient),
      Meteo(State, Compensation, dispatcher, clock,
            [this](int g, int c, int p1, int p2) { return Send.WyslijRamke(g, c, p1, p2); }),
      Signal(State, Acquisition, Compensation, Connection, dispatcher, clock, &Rotary),
      Startup(State, Acquisition, Connection, clock, dispatcher, std::move(programFolder)),
      clock_(clock) {
    Driver.SetExtraDevices(TFtDriver::ExtraDevicesFromEnvironment());
    auto send = [this](int g, int c, int p1, int p2) { return Send.WyslijRamke(g, c, p1, p2); };
    Connection.WyslijRamke = send;
    // Before a reconnection and before the device closes: every thread that
    // uses the link has ended.
    Connection.StopLinkThreads = [this] { StopLinkThreads(); };
    Connection.StartSimulator = [this] { Simulator.Start(); };

    Startup.WyslijRamke = send;
    Startup.PauseSending = [this] { Send.Pause(); };
    Startup.ResumeSending = [this] { Send.Resume(); };
    Startup.Display.ResetHead = [this] { ResetHead(); };
    Startup.Display.ReconnectLink = [this] { ReconnectForStartup(); };

    std::weak_ptr<int> alive = life_;
    Signal.Display.OnLinkLost = [this, alive] {
        if (alive.expired()) return;
        StopAfterLinkLoss();
    };
}

THeadLink::~THeadLink() { Shutdown(); }

int THeadLink::Connect(int kind, const std::string& address, const std::string& stack, const std::string& deviceName) {
    State.ChosenLinkKind = static_cast<uint8_t>(kind);
    const int result = Connection.PolaczUrzadzenie(kind, address, stack, deviceName);
    if (result == 1) {
        Send.StartSendThread();
        Receive.StartReceiveThread();
    }
    return result;
}

bool THeadLink::StartHeadStartup() {
    const TCompensationValues c = Compensation.Snapshot();
    TStartupSettings settings;
    settings.MaterialCoefficient = c.MaterialCoefficient;
    settings.ReferenceTemperature = c.ReferenceTemperature;
    return Startup.Start(settings);
}

bool THeadLink::ResetHead() {
    Signal.ZatrzymajOdczytSygnalu();
    Meteo.ZatrzymajOdczytMeteo();
    clock_.Sleep(kResetSettleMs);
    State.GreetingMode = true;
    return Connection.ResetujUrzadzenie();
}

bool THeadLink::StopAcquisition() {
    Send.WyslijRamke(0xB0, 60, 0, 0);
    Meteo.MeteoOff();
    Connection.RequestData();
    Send.WyslijRamke(0xB0, 89, 0, 0);  // XY channel off
    Send.WyslijRamke(0xB0, 94, 0, 0);  // XYZ channel off
    Send.WyslijRamke(0xB0, 86, 0, 0);
    Send.WyslijRamke(0xB0, 60, 0, 0);
    return Signal.ZatrzymajOdczytSygnalu();
}

bool THeadLink::CloseLink() {
    StopAcquisition();
    // The stop commands go out while the send thread still runs; a head
    // that answers them ends the wait at once.
    Send.WaitUntilSent(kDisconnectSettleMs);
    StopLinkThreads();
    return Connection.RozlaczUrzadzenie();
}

bool THeadLink::Disconnect() {
    // The start-up writes to the link itself: it ends first.
    Startup.Stop();
    return CloseLink();
}

void THeadLink::ReconnectForStartup() {
    const TLinkConnection::TConnectArgs args = Connection.LastConnectArgs();
    CloseLink();
    Connect(args.Kind, args.Address, args.Stack, args.DeviceName);
}

void THeadLink::StopLinkThreads() {
    Signal.ZatrzymajOdczytSygnalu();
    Meteo.ZatrzymajOdczytMeteo();
    Send.StopSendThread();
    Receive.StopReceiveThread();
}

void THeadLink::StopAfterLinkLoss() {
    // A loss reported by a thread that has since been stopped or replaced is
    // old news: whoever stopped it has dealt with the link.
    TOdczytSygnaluThread* thread = Signal.Thread();
    if (!thread || !thread->LinkLost()) return;
    LoseLink();
}

void THeadLink::LoseLink() {
    ++linkLossStops_;
    // As the signal thread's device check does for a head that is not ready
    // (a loss the watch noticed first has not passed through it).
    Acquisition.HeadReady = false;
    Acquisition.DeviceState = dsNoLink;
    State.ReadingValid = false;
    // A run on the dead link is cut, not ended: its page still finishes it
    // (results, menus, header stamp) when the window hears of the loss.
    const bool runEnded = Acquisition.Run.Cut();
    // The start-up may be writing to the dead link too.
    Startup.Stop();
    StopLinkThreads();
    Connection.RozlaczUrzadzenie();
    State.LinkLost = true;
    if (runEnded && Signal.Display.RunStopped) Signal.Display.RunStopped(dsNoLink);
    if (OnLinkLost) OnLinkLost();
}

TLinkCondition THeadLink::Condition() const {
    return LinkConditionOf(State.LinkConnected, State.LinkLost, Acquisition.DeviceState.load());
}

bool THeadLink::WatchLink() {
    const bool watching = State.LinkConnected && State.HeadProgramState == 2 && !State.GreetingMode &&
        !Startup.Running() && !Send.Paused() && Send.SendThreadRunning() && Receive.ReceiveThreadRunning();
    const uint64_t now = clock_.TickCount();
    // The look first: bytes it found are in LastReceiveTick by then.
    const uint64_t looked = State.LastLookTick.load();
    switch (watch_.Tick(watching, State.LastReceiveTick.load(), looked, now)) {
        case TLinkWatchAction::None: return false;
        case TLinkWatchAction::Probe:
            // The version: answered by every head, shown only by the
            // service page, which shows the same number again. A request
            // the queue refused is asked again at the next tick.
            if (Send.WyslijRamke(kGroupMain, cmd::kVersion, 0, 0)) watch_.Asked(now);
            return false;
        case TLinkWatchAction::Lost: LoseLink(); return true;
    }
    return false;
}

void THeadLink::Shutdown() {
    Startup.Stop();
    StopLinkThreads();
    Connection.RozlaczUrzadzenie();
    if (RotaryClient.State() != csIdle) RotaryClient.Disconnect();
}

void THeadLink::ApplySettings(const TSettingsValues& s) {
    Acquisition.SetSettings(AcquisitionSettingsOf(s));
    Compensation.SetReference(s.ReferenceTemperature, MaterialCoefficientOf(s.Material, s.MaterialUserCoefficient));

    // The meteo controls that are not settings (the sensors in the
    // material mean, the service tab) stay as they are.
    TMeteoControls m = Meteo.Controls();
    m.Averaging = s.MeteoAveraging;
    m.AveragingPosition = s.MeteoAveragingPosition;
    m.Measured.AirTemperature = s.AirTemperatureSensor;
    m.Measured.MaterialTemperature = s.MaterialTemperatureSensor;
    m.Measured.Humidity = s.HumiditySensor;
    m.Measured.Pressure = s.PressureSensor;
    m.ManualAirTemperature = s.ManualAirTemperature;
    m.ManualMaterialTemperature = s.ManualMaterialTemperature;
    m.ManualHumidity = s.ManualHumidity;
    m.ManualPressure = s.ManualPressure;
    m.TemperatureUnit = s.TemperatureUnit;
    m.PressureUnit = s.PressureUnit;
    Meteo.SetControls(m);

    TReceiveMonitorFlags& f = Receive.Flags;
    f.Monitor = s.MonitorRunning;
    f.Received = s.FiltrOdebrane;
    f.Adc = s.FiltrADC;
    f.Dsp = s.FiltrDSP;
    f.Sys = s.FiltrSYS;
    f.CrcErrors = s.FiltrCRC;
    f.Data = s.FiltrDane;
    f.Greeting = s.FiltrPowitanie;
    Send.SetTraceFlags({s.MonitorRunning, s.FiltrWyslane, s.FiltrADC, s.FiltrSYS, s.FiltrDSP});
}

bool THeadLink::HeadAttached() {
    const bool simulation = State.SimulationMode;
    State.SimulationMode = false;
    bool found = false;
    if (Usb.DeviceCount() > 0) {
        for (const std::string& d : Usb.DeviceDescriptions())
            if (d.find("QMX50") != std::string::npos || d.find("Tavik ZNR") != std::string::npos) found = true;
    }
    State.SimulationMode = simulation;
    return found;
}

}  // namespace qmx
