#include "link/head_link.h"

namespace qmx {

THeadLink::THeadLink(IDispatcher& dispatcher, IClock& clock)
    : Simulator(State, clock),
      Usb(State, Driver, &Simulator),
      Connection(State, dispatcher, clock, TLinkDevices{&UsbAdapter, nullptr, nullptr, &Udp, &Tcp}),
      Send(State, Connection, clock, dispatcher),
      Receive(State, Connection, clock, dispatcher) {
    Driver.SetExtraDevices(TFtDriver::ExtraDevicesFromEnvironment());
    Connection.WyslijRamke = [this](int g, int c, int p1, int p2) { return Send.WyslijRamke(g, c, p1, p2); };
    Connection.StopLinkThreads = [this] {
        Send.StopSendThread();
        Receive.StopReceiveThread();
    };
    Connection.StartSimulator = [this] { Simulator.Start(); };
}

THeadLink::~THeadLink() { Disconnect(); }

int THeadLink::Connect(int kind, const std::string& address, const std::string& stack, const std::string& deviceName) {
    State.ChosenLinkKind = static_cast<uint8_t>(kind);
    const int result = Connection.PolaczUrzadzenie(kind, address, stack, deviceName);
    if (result == 1) {
        Send.StartSendThread();
        Receive.StartReceiveThread();
    }
    return result;
}

bool THeadLink::Disconnect() {
    Send.StopSendThread();
    Receive.StopReceiveThread();
    return Connection.RozlaczUrzadzenie();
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
