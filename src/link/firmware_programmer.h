// Programming a second-line head's firmware through its boot loader: the one
// "Tavik ZNR" converter opened at 3,000,000 baud, the loader entered, its
// erase report followed, the image's blocks sent one by one, each awaited.
//
// TFirmwareProgrammer::Run is window-free and blocking; it belongs on a
// worker thread. It polls the device and checks the time limit (on the
// injected clock) and the cancel token between bytes, so it never waits on
// a read longer than one poll step. Progress goes out through callbacks on
// the calling thread.
//
// TFirmwareProgramming is the firmware panel without its window: the chosen
// file, the start button, the status field and both bars, the run on its own
// worker thread and the end every run has (dialog enabled again, reconnect).
// It belongs to the window thread; the worker hands its progress over
// through the dispatcher.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "link/connection.h"
#include "link/firmware_image.h"
#include "platform/devices/ftdevice.h"
#include "platform/rtl/dispatcher.h"
#include "platform/rtl/threads.h"

namespace qmx {

inline constexpr uint32_t kLoaderBaudRate = 3000000;
inline constexpr uint32_t kLoaderReadTimeoutMs = 5000;
inline constexpr uint32_t kLoaderWriteTimeoutMs = 1000;
// The whole run, from the device search to the last answer.
inline constexpr int64_t kFirmwareTimeLimitMs = 60000;
// Pause after the loader entry frame.
inline constexpr int64_t kLoaderEntrySettleMs = 100;
// How long the reader sleeps when the device has nothing to read.
inline constexpr int64_t kLoaderPollMs = 2;

// The loader entry frame of an image kind: AA D1 60 (signal processor) or
// 70 (logic), then five zero bytes.
std::vector<uint8_t> LoaderEntryFrame(TFirmwareKind kind);

enum class TFirmwareEnd {
    Success,
    NoDevice,  // no "Tavik ZNR" converter attached
    SeveralDevices,  // more than one attached: which to program is not known
    DeviceFailed,  // open, set-up, read or write failed
    TimeLimit,
    Cancelled,
};

// The status text key an end shows ("" for a cancelled run, which shows none).
std::string FirmwareEndStatusKey(TFirmwareEnd end);

// Progress of a run; unset members are left out.
struct TFirmwareProgress {
    std::function<void(const std::string& key)> Status;
    std::function<void(const std::string& description)> DeviceName;
    std::function<void(int position)> EraseBar;
    std::function<void(int maximum)> ProgramMax;
    std::function<void(int position)> ProgramBar;
};

class TFirmwareProgrammer {
public:
    TFirmwareProgrammer(TFtDriver& driver, IClock& clock) : driver_(driver), clock_(clock) {}

    // image must be one ReadFirmwareImage accepted. reprogram: the head is
    // switched on afresh and its loader announces itself with 'L'.
    TFirmwareEnd Run(const TFirmwareImage& image, bool reprogram, const TCancelToken& cancel,
                     const TFirmwareProgress& progress = {});

private:
    TFtDriver& driver_;
    IClock& clock_;
};

// ---- the panel without its window ----------------------------------------------------

struct TFirmwarePanelState {
    std::string FileName;  // the chosen file ("" = none)
    TFirmwareKind Kind = TFirmwareKind::None;
    std::string StartCaption;  // "Program DSP" / "Program FPGA" once a file is chosen
    bool StartEnabled = false;
    std::string StatusText;  // KonfProgramStatusEdit
    std::string DeviceName;  // KonfProgramNazwaEdit
    int EraseBar = 0;  // KonfProgramKasujProgressBar, 0..5
    int ProgramBar = 0;  // KonfProgramProgressBar
    int ProgramMax = 100;
    bool DialogEnabled = true;  // off while a run is on
};

inline constexpr int kEraseBarMax = 5;
// Larger files are no head's image; they are refused without being read.
inline constexpr uint64_t kMaxImageFileBytes = 64ull << 20;

class TFirmwareProgramming {
public:
    TFirmwareProgramming(IDispatcher& dispatcher, IClock& clock, TFtDriver& driver);
    // Cancels a run still on and waits for its worker.
    ~TFirmwareProgramming();
    TFirmwareProgramming(const TFirmwareProgramming&) = delete;
    TFirmwareProgramming& operator=(const TFirmwareProgramming&) = delete;

    // ---- window side (all empty = nothing) ----
    std::function<std::string(const std::string& key)> Text;  // language text; unset: the key
    std::function<void()> Changed;  // State changed
    // The main window's disconnect button; runs before the worker starts.
    std::function<void()> Disconnect;
    // The configuration dialog's reconnect; every run ends with it.
    std::function<void()> Reconnect;
    std::function<void(const std::string& text, const std::string& caption)> ShowError;
    // After each run, with its end (tests and the host form).
    std::function<void(TFirmwareEnd end)> Finished;

    const TFirmwarePanelState& State() const { return state_; }
    bool Running() const { return worker_ != nullptr; }

    // The open dialog's choice: remembered; an existing file's first byte
    // picks the kind, the start caption and enables the start button ('%'
    // or ':'); a file of another kind leaves the button as it was; a
    // missing file disables it and shows "ProgramStatusPlik".
    void FileChosen(const std::string& fileName);
    // The start button: the image read and checked in full first (a refused
    // one shows "ProgramStatusBladPlik" and changes nothing else); then the
    // link is dropped, the dialog disabled and the run starts on the worker.
    // False when no run started.
    bool StartClick(bool reprogram);

private:
    class TWorker;
    std::string T(const std::string& key) const { return Text ? Text(key) : key; }
    void Notify() {
        if (Changed) Changed();
    }
    void RunEnded(TFirmwareEnd end);

    IDispatcher& dispatcher_;
    IClock& clock_;
    TFtDriver& driver_;
    TFirmwarePanelState state_;
    std::unique_ptr<TWorker> worker_;
    std::shared_ptr<TFirmwareProgramming*> life_;
};

}  // namespace qmx
