// The head link and its acquisition as the main window owns them: driver,
// USB device with the built-in simulator, WiFi sockets, the connection, the
// send and receive threads, the head start-up, the meteo and signal threads
// with the compensation they share, and the rotary table. The communication
// library's clients (the head's Bluetooth client and discovery, the rotary
// table's serial client) belong to the owner, which hands them in.
//
// Threads: every method here belongs to the window thread. Window-side
// displays stay in the units' Display members (and OnLinkLost below), which
// the shell wires; THeadLink wires only what the units need of each other.
// Stopping always ends the threads that use the device before it is closed.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "link/acquisition_state.h"
#include "link/connection.h"
#include "link/head_simulator.h"
#include "link/head_startup.h"
#include "link/link_state.h"
#include "link/link_watch.h"
#include "link/meteo.h"
#include "link/receive_thread.h"
#include "link/rotary_link.h"
#include "link/send_thread.h"
#include "link/signal_thread.h"
#include "link/usb_device.h"
#include "platform/rtl/dispatcher.h"
#include "platform/devices/ftdevice.h"
#include "platform/devices/sockets.h"
#include "platform/rtl/threads.h"

namespace qmx {

struct TSettingsValues;

// The settings the acquisition threads compute with.
TAcquisitionSettings AcquisitionSettingsOf(const TSettingsValues& settings);

// Longest wait of a disconnect between the stop commands and closing the
// link, so the commands still reach a head that is slow to acknowledge them.
inline constexpr int64_t kDisconnectSettleMs = 1000;
// Pause of the reset button after the acquisition threads have stopped.
inline constexpr int64_t kResetSettleMs = 100;

class THeadLink {
public:
    // programFolder: the executable's folder with a trailing '/' (the head
    // program files are looked for in its "Hex" folder).
    // rotaryClient: the rotary table's serial client; bluetooth and discovery
    // may be absent (no Bluetooth link then).
    THeadLink(IDispatcher& dispatcher, IClock& clock, ICommClient& rotaryClient, std::string programFolder = {},
              ICommClient* bluetooth = nullptr, ICommBluetoothDiscovery* discovery = nullptr);
    ~THeadLink();  // Shutdown()
    THeadLink(const THeadLink&) = delete;
    THeadLink& operator=(const THeadLink&) = delete;

    // The connect button: opens the link of the chosen kind and starts the
    // send and receive threads; the connection's result code (1 = open).
    int Connect(int kind, const std::string& address, const std::string& stack, const std::string& deviceName);
    // The start-up button: starts the head start-up unless one runs, with
    // the material coefficient and reference temperature in force.
    bool StartHeadStartup();
    // The reset button: signal and meteo threads stopped, a short pause,
    // then the head is reset with its greeting awaited.
    bool ResetHead();
    // Stops the head's data and accessories: stream stop, meteo off, data
    // request, XY and XYZ channels off, stop again; then the signal thread.
    // Returns the signal thread's stop result.
    bool StopAcquisition();
    // The disconnect button: the start-up ended, StopAcquisition, a pause for
    // the commands, the send and receive threads stopped, the link closed.
    bool Disconnect();
    // Ends everything without commands to the head: start-up, signal, meteo,
    // send and receive threads, then the link and the rotary table's port.
    // Safe to call more than once.
    void Shutdown();
    // True when a USB head (description "QMX50" or "Tavik ZNR") is attached.
    bool HeadAttached();
    // The settings the link's threads use, as one set: the acquisition
    // settings, the reference temperature and the material coefficient in
    // force, the meteo thread's manual values and averaging, and the frame
    // monitor's filters. The window thread calls it after the settings are
    // read and after every change; no unit keeps a copy of its own.
    void ApplySettings(const TSettingsValues& settings);
    // Link losses the window thread has acted on.
    int LinkLossStops() const { return linkLossStops_; }

    // The link's state, the one every display reads.
    TLinkCondition Condition() const;
    // The window's half-second tick: on a quiet link asks the head for a
    // sign of life, and closes a link whose head leaves the request
    // unanswered as a lost one (LoseLink). Whether the link was lost by this
    // tick. A window thread that was busy for long only makes the next tick
    // ask: the head is judged on its answers, not on the missed ticks.
    bool WatchLink();
    // The tick of the watch's first request still awaiting the head's
    // answer at the last tick (0: none), for the owner's tests.
    uint64_t LinkAnswerAwaitedSince() const { return watch_.AwaitedSince(); }
    // The orderly stop of a link whose head fell silent, noticed by the
    // signal thread or by the watch: a run ends as the device check ends it,
    // the start-up and the link's threads stop, the link closes and counts
    // as lost, then OnLinkLost.
    void LoseLink();

    // Window side, after the orderly stop of a lost link (the status bar, the
    // connect button). Empty = nothing.
    std::function<void()> OnLinkLost;

    TLinkState State;
    TAcquisitionState Acquisition;
    TCompensation Compensation;
    TFtDriver Driver;
    THeadSimulator Simulator;
    TUsbDevice Usb;
    TUsbDeviceLinkAdapter UsbAdapter{Usb};
    TUdpEndpoint Udp;
    TTcpClient Tcp;
    TLinkConnection Connection;
    TSendLink Send;
    TReceiveLink Receive;
    ICommClient& RotaryClient;
    TRotaryLink Rotary;
    TMeteoReader Meteo;
    // Signal.Display.OnLinkLost is THeadLink's own; the shell uses OnLinkLost.
    TSignalReader Signal;
    // Startup.Display.ResetHead and ReconnectLink are THeadLink's own.
    THeadStartup Startup;

private:
    // The signal thread posted a lost link: when it is still the current
    // thread's loss, the threads stop and the link closes.
    void StopAfterLinkLoss();
    // Signal and meteo threads, then send and receive threads.
    void StopLinkThreads();
    // The start-up's reconnect: the disconnect and connect buttons while the
    // start-up thread waits for this call (it is not stopped here).
    void ReconnectForStartup();
    // The disconnect button without ending the start-up.
    bool CloseLink();

    IClock& clock_;
    int linkLossStops_ = 0;
    TLinkWatch watch_;
    // Expires with the object: a loss posted to the window thread after the
    // destruction does nothing.
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

}  // namespace qmx
