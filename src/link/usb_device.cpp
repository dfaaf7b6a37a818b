/*
 * Sends each link call either to the FTDI driver or to the head simulator, as the simulation mode
 * stands at that moment. All calls share one handle, which is null, a driver handle or a marker
 * for the simulated device. The mode can change while a handle is held, so the calls outside
 * simulation mode also compare it with the marker before they reach the driver. Line settings
 * succeed without effect in simulation mode, while the data calls go to the simulator's queue.
 */
#include "link/usb_device.h"

#include <cstring>

#include "link/head_simulator.h"
#include "link/link_state.h"

namespace qmx {

namespace {
// Handle of the simulated device; never handed to the driver.
FT_HANDLE SimulatedHandle() {
    // The address of this static is unique in the process, so comparing pointers is enough to
    // recognise the marker; the byte itself is never read or written.
    static const char tag = 0;
    return const_cast<char*>(&tag);
}
}  // namespace

TUsbDevice::TUsbDevice(TLinkState& state, TFtDriver& driver, THeadSimulator* simulator)
    : state_(state), driver_(driver), simulator_(simulator) {}

int TUsbDevice::DeviceCount() {
    if (state_.SimulationMode) {
        if (!simulator_) return 0;
        simulator_->Stop();
        simulator_->ClearQueue();
        return 1;
    }
    uint32_t n = 0;
    if (driver_.FT_CreateDeviceInfoList(&n) != FT_OK) return 0;
    return int(n);
}

std::vector<std::string> TUsbDevice::DeviceDescriptions() {
    if (state_.SimulationMode) {
        if (!simulator_) return {};
        return {"QMX50"};
    }
    uint32_t n = 0;
    if (driver_.FT_CreateDeviceInfoList(&n) != FT_OK || n == 0) return {};
    std::vector<FT_DEVICE_LIST_INFO_NODE> list(n);
    if (driver_.FT_GetDeviceInfoList(list.data(), &n) != FT_OK) return {};
    std::vector<std::string> names;
    // The list can change between the two driver calls, so the loop is bounded both by the count
    // returned last and by the entries allocated: 3 allocated and 2 returned give two names.
    for (uint32_t k = 0; k < n && k < list.size(); ++k) {
        const char* d = list[k].Description;
        // The length is capped at the array size, so a description that fills it without a
        // terminating zero is not read past its end.
        names.emplace_back(d, strnlen(d, sizeof(list[k].Description)));
    }
    return names;
}

bool TUsbDevice::Open(const std::string& description) {
    // Opening again (several matching devices) releases the previous handle.
    if (handle_ && handle_ != SimulatedHandle()) driver_.FT_Close(handle_);
    // Cleared before the attempt, so a failed open leaves IsOpen() false rather than a handle
    // already released.
    handle_ = nullptr;
    if (state_.SimulationMode) {
        if (!simulator_) return false;
        handle_ = SimulatedHandle();
        return true;
    }
    FT_HANDLE h = nullptr;
    if (driver_.FT_OpenEx(description.c_str(), FT_OPEN_BY_DESCRIPTION, &h) != FT_OK) return false;
    handle_ = h;
    return true;
}

bool TUsbDevice::Close() {
    if (state_.SimulationMode) {
        if (simulator_) simulator_->Stop();
        if (handle_ == SimulatedHandle()) handle_ = nullptr;
        return true;
    }
    // Opened in simulation mode, which has since been switched off: the marker is dropped without
    // a driver call.
    if (handle_ == SimulatedHandle()) {
        handle_ = nullptr;
        return true;
    }
    FT_HANDLE h = handle_;
    // Forgotten before the driver answers, so the device counts as closed even when FT_Close
    // fails.
    handle_ = nullptr;
    return driver_.FT_Close(h) == FT_OK;
}

bool TUsbDevice::Purge(uint32_t mask) {
    if (state_.SimulationMode) return true;
    return handle_ != SimulatedHandle() && driver_.FT_Purge(handle_, mask) == FT_OK;
}

bool TUsbDevice::SetDtr() {
    if (state_.SimulationMode) return true;
    return handle_ != SimulatedHandle() && driver_.FT_SetDtr(handle_) == FT_OK;
}

bool TUsbDevice::ClrDtr() {
    // The driver is asked even in simulation mode; the simulated handle is
    // one it does not know.
    if (handle_ == SimulatedHandle()) return false;
    return driver_.FT_ClrDtr(handle_) == FT_OK;
}

bool TUsbDevice::SetBaudRate(uint32_t baud) {
    if (state_.SimulationMode) return true;
    return handle_ != SimulatedHandle() && driver_.FT_SetBaudRate(handle_, baud) == FT_OK;
}

bool TUsbDevice::SetDataCharacteristics(uint8_t wordLength, uint8_t stopBits, uint8_t parity) {
    if (state_.SimulationMode) return true;
    return handle_ != SimulatedHandle() &&
        driver_.FT_SetDataCharacteristics(handle_, wordLength, stopBits, parity) == FT_OK;
}

bool TUsbDevice::SetTimeouts(uint32_t readMs, uint32_t writeMs) {
    if (state_.SimulationMode) return true;
    return handle_ != SimulatedHandle() && driver_.FT_SetTimeouts(handle_, readMs, writeMs) == FT_OK;
}

int TUsbDevice::QueueStatus() {
    if (state_.SimulationMode) return simulator_ ? int(simulator_->QueuedBytes()) : 0;
    if (handle_ == SimulatedHandle()) return 0;
    uint32_t n = 0;
    if (driver_.FT_GetQueueStatus(handle_, &n) != FT_OK) return 0;
    return int(n);
}

int TUsbDevice::Read(uint8_t* buffer, int count) {
    // A negative count would turn into a huge unsigned length in the casts below; -1 would become
    // 4294967295 for the driver.
    if (count <= 0) return 0;
    if (state_.SimulationMode) return simulator_ ? int(simulator_->Read(buffer, size_t(count))) : 0;
    if (handle_ == SimulatedHandle()) return 0;
    uint32_t got = 0;
    if (driver_.FT_Read(handle_, buffer, uint32_t(count), &got) != FT_OK) return 0;
    return int(got);
}

bool TUsbDevice::SignalsInput() const { return state_.SimulationMode && simulator_; }

void TUsbDevice::WaitForInput(int64_t timeoutMs, int64_t pauseMs, int64_t readGapMs) {
    // Returns at once for the driver's device, so a polling caller has to pause by itself.
    if (SignalsInput()) simulator_->WaitForData(timeoutMs, pauseMs, readGapMs);
}

void TUsbDevice::WakeReader() {
    // Does not depend on the mode, so a reader that began waiting in simulation mode can still be
    // woken after the mode has changed.
    if (simulator_) simulator_->WakeReader();
}

int TUsbDevice::Write(const uint8_t* buffer, int count) {
    if (count <= 0) return 0;
    if (state_.SimulationMode) return simulator_ ? simulator_->Write(buffer, size_t(count)) : 0;
    if (handle_ == SimulatedHandle()) return 0;
    uint32_t put = 0;
    // On a failure the count in put is discarded, so 0 does not prove that no byte was sent.
    if (driver_.FT_Write(handle_, buffer, uint32_t(count), &put) != FT_OK) return 0;
    return int(put);
}

}  // namespace qmx
