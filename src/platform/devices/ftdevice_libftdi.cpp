// Converters that no kernel serial driver serves, reached through libftdi1
// (libusb). Only the first port of a multi-port chip is offered.
#include <ftdi.h>
#include <libusb.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/devices/ftdevice_backend_p.h"

namespace qmx::ftdev {

namespace {

using Clock = std::chrono::steady_clock;

// Bulk transfers are cut into slices this long so that a close is noticed.
constexpr int kSliceMs = 100;
// Bytes fetched for the queue status wait here for the next read.
constexpr size_t kPendingCap = 64 * 1024;

struct TContextDeleter {
    void operator()(ftdi_context* ctx) const { ftdi_free(ctx); }
};
using TContext = std::unique_ptr<ftdi_context, TContextDeleter>;

class TLibFtdiChannel final : public IChannel {
public:
    explicit TLibFtdiChannel(TContext ctx) : ctx_(std::move(ctx)) {}
    ~TLibFtdiChannel() override { ftdi_usb_close(ctx_.get()); }

    FT_STATUS Purge(bool rx, bool tx) override {
        // The receive side also empties the library's and our own buffer.
        std::scoped_lock lock(settings_, read_);
        int r = 0;
        if (rx && tx) r = ftdi_tcioflush(ctx_.get());
        else if (rx) r = ftdi_tciflush(ctx_.get());
        else if (tx) r = ftdi_tcoflush(ctx_.get());
        if (rx) pending_.clear();
        return r < 0 ? FT_IO_ERROR : FT_OK;
    }

    FT_STATUS SetDtr(bool on) override {
        std::lock_guard lock(settings_);
        return ftdi_setdtr(ctx_.get(), on ? 1 : 0) < 0 ? FT_IO_ERROR : FT_OK;
    }

    FT_STATUS SetBaudRate(uint32_t baud) override {
        if (baud == 0 || baud > INT_MAX) return FT_INVALID_BAUD_RATE;
        std::lock_guard lock(settings_);
        int r = ftdi_set_baudrate(ctx_.get(), int(baud));
        return r == -1 ? FT_INVALID_BAUD_RATE : r < 0 ? FT_IO_ERROR : FT_OK;
    }

    FT_STATUS SetDataCharacteristics(uint8_t bits, uint8_t stopBits, uint8_t parity) override {
        std::lock_guard lock(settings_);
        int r = ftdi_set_line_property(ctx_.get(), bits == 7 ? BITS_7 : BITS_8,
                                       stopBits == FT_STOP_BITS_2 ? STOP_BIT_2 : STOP_BIT_1, ftdi_parity_type(parity));
        return r < 0 ? FT_IO_ERROR : FT_OK;
    }

    // The chip's queue cannot be asked; what one short read brings is kept
    // for the next FT_Read and counted.
    FT_STATUS QueueStatus(uint32_t* rxBytes) override {
        std::lock_guard lock(read_);
        if (cancelled_) return FT_INVALID_HANDLE;
        if (pending_.size() < kPendingCap) {
            uint8_t chunk[4096];
            ctx_->usb_read_timeout = kSliceMs;
            int r = ftdi_read_data(ctx_.get(), chunk, int(std::min(sizeof chunk, kPendingCap - pending_.size())));
            if (r < 0) return FT_IO_ERROR;
            pending_.insert(pending_.end(), chunk, chunk + r);
        }
        *rxBytes = uint32_t(pending_.size());
        return FT_OK;
    }

    FT_STATUS Read(uint8_t* buffer, uint32_t count, uint32_t timeoutMs, uint32_t* done) override {
        std::lock_guard lock(read_);
        *done = 0;
        uint32_t fromPending = uint32_t(std::min<size_t>(count, pending_.size()));
        std::memcpy(buffer, pending_.data(), fromPending);
        pending_.erase(pending_.begin(), pending_.begin() + fromPending);
        *done = fromPending;
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        while (*done < count) {
            if (cancelled_) return FT_INVALID_HANDLE;
            if (timeoutMs != 0 && Clock::now() >= deadline) break;
            // The chip answers every bulk read within its latency time, with
            // data or without, so a read returns well inside the slice.
            ctx_->usb_read_timeout = kSliceMs;
            int r = ftdi_read_data(ctx_.get(), buffer + *done, int(std::min<uint32_t>(count - *done, INT_MAX)));
            if (r < 0) return FT_IO_ERROR;
            *done += uint32_t(r);
        }
        return FT_OK;
    }

    // Straight to the bulk endpoint: unlike the library's write, the count
    // of bytes sent before a slice timed out is known, so nothing is sent twice.
    FT_STATUS Write(const uint8_t* buffer, uint32_t count, uint32_t timeoutMs, uint32_t* done) override {
        std::lock_guard lock(write_);
        *done = 0;
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        while (*done < count) {
            if (cancelled_) return FT_INVALID_HANDLE;
            int slice = kSliceMs;
            if (timeoutMs != 0) {
                auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
                if (left <= 0) break;
                slice = int(std::min<long long>(left, kSliceMs));
            }
            int moved = 0;
            int chunk = int(std::min<uint32_t>(count - *done, 1u << 20));
            int r = libusb_bulk_transfer(ctx_->usb_dev, static_cast<unsigned char>(ctx_->in_ep),
                                         const_cast<uint8_t*>(buffer + *done), chunk, &moved, unsigned(slice));
            if (moved > 0) *done += uint32_t(moved);
            if (r != 0 && r != LIBUSB_ERROR_TIMEOUT) return FT_IO_ERROR;
        }
        return FT_OK;
    }

    void Cancel() override { cancelled_ = true; }

private:
    TContext ctx_;
    std::atomic<bool> cancelled_{false};
    std::mutex settings_;  // control transfers
    std::mutex read_;  // the library's read buffer and pending_
    std::mutex write_;
    std::vector<uint8_t> pending_;
};

TContext NewContext() { return TContext(ftdi_new()); }

}  // namespace

std::vector<TDeviceEntry> EnumerateLibFtdi(const std::vector<TDeviceEntry>& ttyDevices) {
    std::vector<TDeviceEntry> out;
    TContext ctx = NewContext();  // null when there is no USB access at all
    if (!ctx) return out;
    ftdi_device_list* list = nullptr;
    // Vendor and product 0: the library's list of the converters' own ids.
    if (ftdi_usb_find_all(ctx.get(), &list, 0, 0) < 0) return out;
    for (ftdi_device_list* node = list; node; node = node->next) {
        libusb_device* dev = node->dev;
        int bus = libusb_get_bus_number(dev);
        int address = libusb_get_device_address(dev);
        bool hasTty = std::any_of(ttyDevices.begin(), ttyDevices.end(),
                                  [&](const TDeviceEntry& e) { return e.Bus == bus && e.Address == address; });
        if (hasTty) continue;
        libusb_device_descriptor desc{};
        if (libusb_get_device_descriptor(dev, &desc) != 0 || desc.idVendor != kConverterVendor) continue;
        char description[128] = {};
        char serial[64] = {};
        // Opens the device briefly; one that cannot be opened cannot be used.
        if (ftdi_usb_get_strings(ctx.get(), dev, nullptr, 0, description, sizeof description, serial, sizeof serial) <
            0)
            continue;
        TDeviceEntry entry;
        entry.Kind = TBackendKind::LibFtdi;
        entry.Description = CutText(description, kDescriptionMax);
        entry.SerialNumber = CutText(serial, kSerialMax);
        entry.Id = uint32_t(desc.idVendor) << 16 | desc.idProduct;
        entry.Bus = bus;
        entry.Address = address;
        entry.LocId = uint32_t(bus) << 16 | uint32_t(address);
        out.push_back(std::move(entry));
    }
    ftdi_list_free(&list);
    return out;
}

FT_STATUS OpenLibFtdi(const TDeviceEntry& entry, std::unique_ptr<IChannel>* channel) {
    TContext ctx = NewContext();
    if (!ctx) return FT_INSUFFICIENT_RESOURCES;
    if (entry.Bus < 0 || entry.Address < 0 ||
        ftdi_usb_open_bus_addr(ctx.get(), uint8_t(entry.Bus), uint8_t(entry.Address)) < 0)
        return FT_DEVICE_NOT_OPENED;
    // A freshly opened converter runs at 9600 8N1.
    if (ftdi_set_baudrate(ctx.get(), 9600) < 0 || ftdi_set_line_property(ctx.get(), BITS_8, STOP_BIT_1, NONE) < 0) {
        ftdi_usb_close(ctx.get());
        return FT_DEVICE_NOT_OPENED;
    }
    *channel = std::make_unique<TLibFtdiChannel>(std::move(ctx));
    return FT_OK;
}

}  // namespace qmx::ftdev
