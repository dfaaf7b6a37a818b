/*
 * Programs a head through its boot loader over an FTDI converter and reports the progress to a
 * dialog. StartClick checks the image, has the link dropped and starts a worker, whose thread runs
 * TFirmwareProgrammer::Run: find and open the device, enter the loader, follow the erase report,
 * then send block after block, each after the previous one's "OK". The worker does not touch the
 * dialog state itself; it posts each change through the dispatcher. Its last post calls RunEnded,
 * which removes the worker, enables the dialog and asks for the link back.
 */
#include "link/firmware_programmer.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string_view>

namespace qmx {

namespace {

// What waiting for a byte gave.
enum class TRead { Byte, TimeLimit, Cancelled, Failed };

// The opened loader device: byte-wise reading that polls the queue, so the
// time limit and the cancel token are looked at between bytes however long
// the device's own read time-out is.
class TLoaderPort {
public:
    // The deadline is an absolute tick count, shared by all waits of one run, and not a time-out
    // for each byte.
    TLoaderPort(TFtDriver& driver, IClock& clock, FT_HANDLE handle, uint64_t deadline, const TCancelToken& cancel)
        : driver_(driver), clock_(clock), handle_(handle), deadline_(deadline), cancel_(cancel) {}

    TRead Next(uint8_t& byte) {
        for (;;) {
            // Both tests come before the buffer is used, so a device that sends without pause
            // cannot hold off a cancel or the time limit.
            if (cancel_.Cancelled()) return TRead::Cancelled;
            if (clock_.TickCount() >= deadline_) return TRead::TimeLimit;
            if (pos_ < buffer_.size()) {
                byte = buffer_[pos_++];
                return TRead::Byte;
            }
            uint32_t queued = 0;
            if (driver_.FT_GetQueueStatus(handle_, &queued) != FT_OK) return TRead::Failed;
            if (queued == 0) {
                clock_.Sleep(kLoaderPollMs);
                continue;
            }
            // Asks for no more than is already queued, so FT_Read has no reason to wait out its
            // time-out for further bytes.
            buffer_.resize(std::min<uint32_t>(queued, 4096));
            uint32_t got = 0;
            if (driver_.FT_Read(handle_, buffer_.data(), uint32_t(buffer_.size()), &got) != FT_OK) return TRead::Failed;
            // Cut to what really arrived, so stale bytes are not handed out. After a read of
            // nothing the loop simply polls again.
            buffer_.resize(got);
            pos_ = 0;
        }
    }

    bool Write(const std::vector<uint8_t>& bytes) {
        uint32_t written = 0;
        // A write that times out can return FT_OK with fewer bytes written, so the count is
        // compared too.
        return driver_.FT_Write(handle_, bytes.data(), uint32_t(bytes.size()), &written) == FT_OK &&
            written == bytes.size();
    }

private:
    TFtDriver& driver_;
    IClock& clock_;
    FT_HANDLE handle_;
    uint64_t deadline_;
    const TCancelToken& cancel_;
    std::vector<uint8_t> buffer_;
    size_t pos_ = 0;
};

// Called just for results other than TRead::Byte; Failed takes the default branch.
TFirmwareEnd EndOf(TRead r) {
    switch (r) {
        case TRead::TimeLimit: return TFirmwareEnd::TimeLimit;
        case TRead::Cancelled: return TFirmwareEnd::Cancelled;
        default: return TFirmwareEnd::DeviceFailed;
    }
}

void Call(const std::function<void(int)>& f, int v) {
    if (f) f(v);
}

// One step of the erase report: the byte that is awaited and the erase bar
// it shows (-1: the bar stays).
struct TEraseStep {
    uint8_t Byte;
    int Bar;
};

// The signal processor's loader: A8 11 22, then E D C B A; H G F is an
// interlude after which E..A start again.
constexpr std::array<TEraseStep, 3> kDspEraseStart{{{0xA8, -1}, {0x11, -1}, {0x22, 1}}};
constexpr std::array<TEraseStep, 5> kDspEraseChain{{{'E', 2}, {'D', 2}, {0x43, 3}, {'B', 4}, {'A', 5}}};
// May come in at any point of the chain and sends it back to 'E'. The report E D H G F E D C B A
// is complete at the last 'A'.
constexpr std::array<TEraseStep, 3> kDspEraseInterlude{{{'H', 2}, {'G', 3}, {'F', 4}}};
// The logic's loader: A8 '3' 'D' 'E' 'R'.
constexpr std::array<TEraseStep, 5> kFpgaErase{{{0xA8, -1}, {'3', -1}, {'D', 1}, {'E', 3}, {'R', 5}}};

// Follows the erase report until it is complete; a byte out of sequence
// starts it again from its first byte.
TRead FollowErase(TLoaderPort& port, TFirmwareKind kind, const TFirmwareProgress& progress) {
    size_t start = 0, chain = 0, interlude = 0;
    const bool dsp = kind == TFirmwareKind::Dsp;
    for (;;) {
        uint8_t b = 0;
        // Every result but Byte ends the wait at once. When this function itself returns Byte, it
        // means that the whole report was seen.
        if (TRead r = port.Next(b); r != TRead::Byte) return r;
        auto show = [&](const TEraseStep& s) {
            if (s.Bar >= 0) Call(progress.EraseBar, s.Bar);
        };
        if (!dsp) {
            if (b == kFpgaErase[start].Byte) {
                show(kFpgaErase[start]);
                if (++start == kFpgaErase.size()) return TRead::Byte;
            } else {
                start = 0;
            }
            continue;
        }
        if (start < kDspEraseStart.size()) {
            if (b == kDspEraseStart[start].Byte) {
                show(kDspEraseStart[start]);
                ++start;
            } else {
                start = 0;
            }
            continue;
        }
        // Once an interlude has begun, chain letters no longer match: it has to run through to 'F'
        // first, otherwise the report starts over at 0xA8.
        if (interlude == 0 && b == kDspEraseChain[chain].Byte) {
            show(kDspEraseChain[chain]);
            if (++chain == kDspEraseChain.size()) return TRead::Byte;
        } else if (b == kDspEraseInterlude[interlude].Byte) {
            show(kDspEraseInterlude[interlude]);
            // Both counters go back to zero while start stays complete, so 'E' is expected next
            // without another A8 11 22.
            if (++interlude == kDspEraseInterlude.size()) interlude = chain = 0;
        } else {
            start = chain = interlude = 0;
        }
    }
}

// Waits for "OK" after a data block; with positions ("OL" and a byte) the
// program bar is set to the position. Other bytes are ignored.
TRead AwaitOk(TLoaderPort& port, bool positions, const TFirmwareProgress& progress) {
    int state = 0;  // 0: awaiting 'O', 1: after 'O', 2: the position byte follows
    for (;;) {
        uint8_t b = 0;
        if (TRead r = port.Next(b); r != TRead::Byte) return r;
        // Tested first because the position may have any value: a position byte equal to 'O' or
        // 'K' must not be taken for the start or end of an "OK".
        if (state == 2) {
            Call(progress.ProgramBar, b);
            state = 0;
        } else if (state == 1 && b == 'K') {
            return TRead::Byte;
        } else if (state == 1 && b == 'L' && positions) {
            state = 2;
        } else {
            // A repeated 'O' keeps the state at 1, so "OOK" is still recognised. Without positions
            // an 'L' after 'O' falls through to here and clears it.
            state = b == 'O' ? 1 : 0;
        }
    }
}

TRead AwaitWord(TLoaderPort& port, std::string_view word) {
    size_t matched = 0;
    for (;;) {
        uint8_t b = 0;
        if (TRead r = port.Next(b); r != TRead::Byte) return r;
        if (b == uint8_t(word[matched])) {
            if (++matched == word.size()) return TRead::Byte;
        } else {
            // The byte that breaks a match may itself begin the word: "DODONE" falls back to one
            // matched letter at the second 'D' and completes. This simple fallback is enough for
            // "DONE", whose first letter does not recur; word must not be empty.
            matched = b == uint8_t(word[0]) ? 1 : 0;
        }
    }
}

// The device handle is closed whatever way the run ends.
struct TDeviceCloser {
    TFtDriver& Driver;
    // Null until the open succeeds, and then the destructor has nothing to close.
    FT_HANDLE Handle = nullptr;
    ~TDeviceCloser() {
        if (Handle) Driver.FT_Close(Handle);
    }
};

}  // namespace

// Eight bytes sent to a head that is running, to bring it into its loader. The third one selects
// the part to program, 0x60 for the signal processor and 0x70 for the logic.
std::vector<uint8_t> LoaderEntryFrame(TFirmwareKind kind) {
    return {0xAA, 0xD1, uint8_t(kind == TFirmwareKind::Dsp ? 0x60 : 0x70), 0, 0, 0, 0, 0};
}

std::string FirmwareEndStatusKey(TFirmwareEnd end) {
    switch (end) {
        case TFirmwareEnd::Success: return "ProgramStatusSukces";
        case TFirmwareEnd::TimeLimit: return "ProgramStatusLimitCzasu";
        // Empty means that RunEnded leaves the status text as it stands. No device, several
        // devices and a device failure all share the default key.
        case TFirmwareEnd::Cancelled: return "";
        default: return "ProgramStatusBladCOM";
    }
}

TFirmwareEnd TFirmwareProgrammer::Run(const TFirmwareImage& image, bool reprogram, const TCancelToken& cancel,
                                      const TFirmwareProgress& progress) {
    // Fixed once for the whole run, so a large image does not get more time. It is looked at in
    // TLoaderPort::Next, thus while waiting for an answer and not during writes or the settling
    // sleep.
    const uint64_t deadline = clock_.TickCount() + uint64_t(kFirmwareTimeLimitMs);
    auto status = [&](const char* key) {
        if (progress.Status) progress.Status(key);
    };

    // Exactly one converter of the second line: with several attached the
    // one to program is not known, and opening each in turn would leave an
    // arbitrary one.
    uint32_t count = 0;
    // A failed listing counts as no converter, so the run ends with NoDevice.
    if (driver_.FT_CreateDeviceInfoList(&count) != FT_OK) count = 0;
    std::vector<FT_DEVICE_LIST_INFO_NODE> list(count);
    if (count > 0 && driver_.FT_GetDeviceInfoList(list.data(), &count) != FT_OK) count = 0;
    std::string description;
    int matches = 0;
    // The second driver call may change count, so the list's own size bounds the loop as well.
    for (uint32_t i = 0; i < count && i < list.size(); ++i) {
        // The length is limited to the array, in case a description fills it without a terminating
        // zero.
        const std::string d(list[i].Description, strnlen(list[i].Description, sizeof list[i].Description));
        if (d.find(kZnrDeviceTag) == std::string::npos) continue;
        ++matches;
        description = d;
    }
    if (matches == 0) return TFirmwareEnd::NoDevice;
    if (matches > 1) return TFirmwareEnd::SeveralDevices;

    TDeviceCloser device{driver_};
    if (driver_.FT_OpenEx(description.c_str(), FT_OPEN_BY_DESCRIPTION, &device.Handle) != FT_OK) {
        // Keeps the closer from closing a handle that was not opened, whatever the failed call
        // left in it.
        device.Handle = nullptr;
        return TFirmwareEnd::DeviceFailed;
    }
    FT_HANDLE h = device.Handle;
    // The settings are made in order and the first failure ends the run. The purge comes last, so
    // bytes left from earlier traffic are not read as loader answers.
    if (driver_.FT_SetBaudRate(h, kLoaderBaudRate) != FT_OK ||
        driver_.FT_SetDataCharacteristics(h, FT_BITS_8, FT_STOP_BITS_1, FT_PARITY_NONE) != FT_OK ||
        driver_.FT_SetTimeouts(h, kLoaderReadTimeoutMs, kLoaderWriteTimeoutMs) != FT_OK ||
        driver_.FT_Purge(h, FT_PURGE_RX | FT_PURGE_TX) != FT_OK)
        return TFirmwareEnd::DeviceFailed;

    Call(progress.ProgramBar, 0);
    Call(progress.EraseBar, 0);
    status("ProgramStatusOtworzPlik");
    status("ProgramStatusOtworzUSB");
    if (progress.DeviceName) progress.DeviceName(description);

    TLoaderPort port(driver_, clock_, h, deadline, cancel);
    if (reprogram) {
        // A head switched on afresh: its loader announces itself with 'L'.
        uint8_t b = 0;
        // Anything before the 'L' is skipped. The wait ends by itself only at the time limit or on
        // a cancel, which leaves the operator time to switch the head on.
        do {
            if (TRead r = port.Next(b); r != TRead::Byte) return EndOf(r);
        } while (b != 'L');
        if (!port.Write({'F'})) return TFirmwareEnd::DeviceFailed;
    } else {
        if (!port.Write(LoaderEntryFrame(image.Kind))) return TFirmwareEnd::DeviceFailed;
        clock_.Sleep(kLoaderEntrySettleMs);
    }

    status("ProgramStatusKasowanie");
    if (TRead r = FollowErase(port, image.Kind, progress); r != TRead::Byte) return EndOf(r);
    status("ProgramStatusProgramowanie");

    // The maximum goes out before the first position, because the worker's ProgramBar handler
    // limits values to the maximum known by then.
    Call(progress.ProgramMax, image.RecordCount);
    const bool positions = image.Kind == TFirmwareKind::Dsp;
    int done = 0;
    for (const TLoaderBlock& block : image.Blocks) {
        // One block is under way at a time: the next is written after the loader has answered "OK"
        // for this one.
        if (!port.Write(block.Bytes())) return TFirmwareEnd::DeviceFailed;
        if (TRead r = AwaitOk(port, positions, progress); r != TRead::Byte) return EndOf(r);
        Call(progress.ProgramBar, ++done);
    }
    if (!port.Write(image.Closing.Bytes())) return TFirmwareEnd::DeviceFailed;
    if (TRead r = AwaitWord(port, "DONE"); r != TRead::Byte) return EndOf(r);
    // The bar's maximum counts every record, the address and end records
    // too, which no "OK" advances: "DONE" shows it full.
    Call(progress.ProgramBar, image.RecordCount);
    return TFirmwareEnd::Success;
}

// ---- TFirmwareProgramming ---------------------------------------------------------------

class TFirmwareProgramming::TWorker : public TThread {
public:
    TWorker(TFirmwareProgramming& owner, TFirmwareImage image, bool reprogram)
        : programmer_(owner.driver_, owner.clock_), image_(std::move(image)), reprogram_(reprogram) {
        // Weak, so a post that is still queued when the owner goes away finds nothing to lock and
        // does nothing. The dispatcher is held by reference and has to outlive the worker.
        std::weak_ptr<TFirmwareProgramming*> life = owner.life_;
        IDispatcher& dispatcher = owner.dispatcher_;
        post_ = [life, &dispatcher](std::function<void(TFirmwareProgramming&)> fn) {
            dispatcher.Post([life, fn = std::move(fn)] {
                if (auto p = life.lock()) fn(**p);
            });
        };
    }
    // The thread is ended here and not in the base class, because Execute uses members that are
    // destroyed right after this body.
    ~TWorker() override { TerminateAndWait(); }

protected:
    void Execute() override {
        TFirmwareProgress progress;
        // The handlers run on the worker's thread, while the lambdas they post run later at the
        // dispatcher. That is why key, d and v are captured by value, and why the text is looked
        // up inside the post.
        progress.Status = [this](const std::string& key) {
            post_([key](TFirmwareProgramming& p) {
                p.state_.StatusText = p.T(key);
                p.Notify();
            });
        };
        progress.DeviceName = [this](const std::string& d) {
            post_([d](TFirmwareProgramming& p) {
                p.state_.DeviceName = d;
                p.Notify();
            });
        };
        progress.EraseBar = [this](int v) {
            post_([v](TFirmwareProgramming& p) {
                p.state_.EraseBar = v;
                p.Notify();
            });
        };
        progress.ProgramMax = [this](int v) {
            post_([v](TFirmwareProgramming& p) {
                p.state_.ProgramMax = v;
                p.Notify();
            });
        };
        progress.ProgramBar = [this](int v) {
            post_([v](TFirmwareProgramming& p) {
                // A position byte can be as high as 255, above the maximum of a small image: with
                // 120 records the position 200 shows as 120.
                p.state_.ProgramBar = std::min(v, p.state_.ProgramMax);
                p.Notify();
            });
        };
        // Returns after the device handle has been closed, so the converter is free by the time
        // RunEnded asks for the reconnect.
        const TFirmwareEnd end = programmer_.Run(image_, reprogram_, CancelToken(), progress);
        post_([end](TFirmwareProgramming& p) { p.RunEnded(end); });
    }

private:
    TFirmwareProgrammer programmer_;
    TFirmwareImage image_;
    bool reprogram_;
    std::function<void(std::function<void(TFirmwareProgramming&)>)> post_;
};

// life_ holds the address of this object, so the object must stay where it was made.
TFirmwareProgramming::TFirmwareProgramming(IDispatcher& dispatcher, IClock& clock, TFtDriver& driver)
    : dispatcher_(dispatcher), clock_(clock), driver_(driver), life_(std::make_shared<TFirmwareProgramming*>(this)) {}

TFirmwareProgramming::~TFirmwareProgramming() {
    // Before the worker, so that whatever it posts while it is being stopped no longer reaches
    // this object. Dropping the worker then waits for its thread.
    life_.reset();
    worker_.reset();
}

void TFirmwareProgramming::FileChosen(const std::string& fileName) {
    state_.FileName = fileName;
    std::ifstream in(fileName, std::ios::binary);
    if (!in) {
        state_.StartEnabled = false;
        state_.StatusText = T("ProgramStatusPlik");
        Notify();
        return;
    }
    char first[3] = {};
    in.read(first, sizeof first);
    // A file shorter than three bytes sets the stream's fail state, but gcount still tells how
    // many arrived; an empty file gives the kind None.
    const TFirmwareKind kind = FirmwareKindOf(std::string_view(first, size_t(in.gcount())));
    if (kind != TFirmwareKind::None) {
        state_.Kind = kind;
        state_.StartCaption = kind == TFirmwareKind::Dsp ? "Program DSP" : "Program FPGA";
        state_.StartEnabled = true;
    }
    Notify();
}

// True exactly when a worker was started. A click during a run changes nothing, and a missing or
// faulty file changes just the status text, with the link left connected.
bool TFirmwareProgramming::StartClick(bool reprogram) {
    if (Running()) return false;
    if (state_.FileName.empty()) {
        state_.StatusText = T("ProgramStatusBladWybPlik");
        Notify();
        return false;
    }
    // The whole image is read and checked before the link is touched.
    TFirmwareImageResult read;
    {
        // Opened at the end, so tellg gives the size. A file that cannot be opened gets -1 and
        // leaves read.Ok false, which is reported like a faulty image.
        std::ifstream in(state_.FileName, std::ios::binary | std::ios::ate);
        const std::streamoff size = in ? std::streamoff(in.tellg()) : -1;
        // The size is checked before the buffer is allocated, so a huge file chosen by mistake is
        // not loaded.
        if (size >= 0 && uint64_t(size) <= kMaxImageFileBytes) {
            std::string text(size_t(size), '\0');
            in.seekg(0);
            if (in.read(text.data(), size)) read = ReadFirmwareImage(text);
        }
    }
    if (!read.Ok) {
        state_.StatusText = T("ProgramStatusBladPlik");
        Notify();
        return false;
    }

    // Comes before the worker starts, since the run opens the converter itself and needs the link
    // to have let go of it.
    if (Disconnect) Disconnect();
    state_.DialogEnabled = false;
    // Taken from the image just read, as the file may have changed since FileChosen looked at its
    // first byte.
    state_.Kind = read.Image.Kind;
    state_.EraseBar = 0;
    state_.ProgramBar = 0;
    Notify();
    worker_ = std::make_unique<TWorker>(*this, std::move(read.Image), reprogram);
    worker_->Start();
    return true;
}

void TFirmwareProgramming::RunEnded(TFirmwareEnd end) {
    // Waits for the thread, which has nothing left to do after its last post, so this is short.
    worker_.reset();  // its last act was the post that brought us here
    const std::string key = FirmwareEndStatusKey(end);
    if (!key.empty()) state_.StatusText = T(key);
    state_.DialogEnabled = true;
    Notify();
    // Every end, success included, gives the head its link back.
    if (Reconnect) Reconnect();
    if (end == TFirmwareEnd::TimeLimit && ShowError) ShowError(T("ProgramStatusBlad"), "Error");
    // Called last, when the dialog state is final and the reconnect has been requested.
    if (Finished) Finished(end);
}

}  // namespace qmx
