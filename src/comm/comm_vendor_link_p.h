// What a client connection keeps while it runs over a vendor stack.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "comm/comm_client.h"

namespace qmx {

// The worker's stop event, and what its waits wake on besides.
struct TStopSignal {
    std::mutex Mutex;
    std::condition_variable Cv;
    bool Stop = false;
    bool InnerDone = false;

    void Set() {
        {
            std::lock_guard<std::mutex> lock(Mutex);
            Stop = true;
        }
        Cv.notify_all();
    }
    bool Stopped() {
        std::lock_guard<std::mutex> lock(Mutex);
        return Stop;
    }
};

struct TCommCustomClientConnection::TVendorLink {
    std::thread Worker;
    std::shared_ptr<TStopSignal> Signal = std::make_shared<TStopSignal>();
    std::unique_ptr<TMessageLoop> Loop;  // the BlueSoleil worker's queue
    TCommBluetoothAddress Address{};  // text order
    // BlueSoleil
    std::atomic<uint32_t> BlueSoleilHandle{0};
    // Toshiba: worker's outcome, then the owner thread's progress.
    std::atomic<bool> WorkerRunning{false};
    uint16_t ToshibaHandle = 0;
    uint8_t Channel = 0;
    bool Failed = false;
    uint8_t Port = 0;
    std::string PortName;
    int Progress = 0;
    uint32_t Status = 0;
    // Widcomm
    std::atomic<uint32_t> WidcommClient{0};
};

}  // namespace qmx
