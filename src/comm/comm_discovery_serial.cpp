#include "comm/comm_discovery_serial.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>

#include "comm/comm_serial_ports.h"

namespace qmx {

namespace fs = std::filesystem;

namespace {

// The first line of a sysfs attribute, without its line end; none when the
// file cannot be read.
std::optional<std::string> Attribute(const fs::path& file) {
    std::ifstream in(file);
    if (!in) return std::nullopt;
    std::string line;
    std::getline(in, line);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' ')) line.pop_back();
    return line;
}

// The product text of the USB interface or device the port hangs below:
// the nearest "interface" or "product" text walking up from the port's
// device, at most a few levels.
std::string UsbProductText(const fs::path& device) {
    std::error_code ec;
    fs::path dir = fs::canonical(device, ec);
    if (ec) return {};
    for (int level = 0; level < 4 && dir.has_relative_path(); ++level, dir = dir.parent_path()) {
        for (const char* attribute : {"interface", "product"}) {
            auto text = Attribute(dir / attribute);
            if (text && !text->empty()) return *text;
        }
    }
    return {};
}

// The name of the driver bound to the port's device (the last part of its
// link); "" when it has none. Newer kernels put the serial core's own
// "port" and "ctrl" devices between a tty and its hardware: their drivers
// say nothing, so the name is taken from the hardware's driver above them.
std::string DriverName(const fs::path& device) {
    std::error_code ec;
    fs::path dir = fs::canonical(device, ec);
    if (ec) return {};
    for (int level = 0; level < 4 && dir.has_relative_path(); ++level, dir = dir.parent_path()) {
        fs::path target = fs::read_symlink(dir / "driver", ec);
        if (ec) return {};
        if (target.parent_path().parent_path().filename() != "serial-base") return target.filename().string();
    }
    return {};
}

}  // namespace

int TCommSerialDevices::Add(const TCommSerialDevice* device) {
    if (!device) throw commEInvalidArgument("Device parameter is not valid.");
    items_.push_back(*device);
    return Count() - 1;
}

void TCommSerialDevices::Delete(int index) {
    if (index < 0 || index >= Count())
        throw commEIndexOutOfBounds("Index out of bounds (" + std::to_string(index) + ").");
    items_.erase(items_.begin() + index);
}

const TCommSerialDevice& TCommSerialDevices::Items(int index) const {
    if (index < 0 || index >= Count())
        throw commEIndexOutOfBounds("Index out of bounds (" + std::to_string(index) + ").");
    return items_[static_cast<size_t>(index)];
}

int TCommSerialDiscovery::Enum(TCommSerialDevices* list) const {
    if (!list) return kCommErrInvalidArgument;
    if (!Context().IsTransportAvailable(trSerial)) return kCommErrTransportUnavailable;
    list->Clear();

    struct TFound {
        uint32_t port;
        std::string name;
    };
    std::vector<TFound> found;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(fs::path(sysfsRoot_) / "class" / "tty", ec)) {
        const std::string tty = entry.path().filename().string();
        const uint32_t port = TCommSerialPorts::PortOfTty(tty);
        if (port == 0) continue;
        const fs::path device = entry.path() / "device";
        std::error_code e;
        if (!fs::exists(device, e) || !fs::exists(device / "driver", e)) continue;
        // An 8250 port without a UART behind it.
        if (Attribute(entry.path() / "type") == std::optional<std::string>("0")) continue;
        std::string name = UsbProductText(device);
        if (name.empty()) name = DriverName(device);
        if (name.empty()) continue;  // left without a name
        found.push_back({port, name + " (" + tty + ")"});
    }
    std::sort(found.begin(), found.end(), [](const TFound& a, const TFound& b) { return a.port < b.port; });
    for (const auto& f : found) {
        TCommSerialDevice d;
        d.FriendlyName = f.name;
        d.Port = f.port;
        list->Add(&d);
    }
    return kCommSuccess;
}

}  // namespace qmx
