// The head link as the main window owns it: driver, USB device with the
// built-in simulator, WiFi sockets, the connection and the send and receive
// threads, wired together. The Bluetooth client and discovery are set by the
// owner once the communication library is loaded.
#pragma once

#include <string>

#include "link/connection.h"
#include "link/head_simulator.h"
#include "link/link_state.h"
#include "link/receive_thread.h"
#include "link/send_thread.h"
#include "link/usb_device.h"
#include "platform/dispatcher.h"
#include "platform/ftdevice.h"
#include "platform/sockets.h"
#include "platform/threads.h"

namespace qmx {

class THeadLink {
public:
    THeadLink(IDispatcher& dispatcher, IClock& clock);
    ~THeadLink();  // threads stopped before the device is closed
    THeadLink(const THeadLink&) = delete;
    THeadLink& operator=(const THeadLink&) = delete;

    // Opens the link of the chosen kind and starts the send and receive
    // threads; the connection's result code (1 = open).
    int Connect(int kind, const std::string& address, const std::string& stack, const std::string& deviceName);
    // Stops the threads, then closes the link.
    bool Disconnect();
    // True when a USB head (description "QMX50" or "Tavik ZNR") is attached.
    bool HeadAttached();

    TLinkState State;
    TFtDriver Driver;
    THeadSimulator Simulator;
    TUsbDevice Usb;
    TUsbDeviceLinkAdapter UsbAdapter{Usb};
    TUdpEndpoint Udp;
    TTcpClient Tcp;
    TLinkConnection Connection;
    TSendLink Send;
    TReceiveLink Receive;
};

}  // namespace qmx
