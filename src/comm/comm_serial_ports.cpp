/*
 * Translates between tty names, port numbers and device paths. The static lookups read one
 * constant table in both directions and take no lock, while registered paths live in a map under
 * the mutex. A registration hides the table's tty of the same number until it is removed.
 */
#include "comm/comm_serial_ports.h"

#include <cstdlib>

namespace qmx {

namespace {

struct TTtyFamily {
    std::string_view prefix;
    uint32_t first;  // the number of <prefix>0
};
// Each family owns the hundred numbers from its first.
constexpr TTtyFamily kFamilies[] = {
    {"ttyS", 1},
    {"ttyUSB", 101},
    {"ttyACM", 201},
    {"rfcomm", 301},
};
// ttyS99 is thus port 100 and ttyUSB0 port 101: the ranges touch but do not overlap.
constexpr uint32_t kFamilySize = 100;

// A decimal number without sign or leading zero (but "0"); -1 for anything else.
long DecimalOf(std::string_view text) {
    // Refusing leading zeros leaves each number one spelling, and six digits cannot overflow a
    // long.
    if (text.empty() || text.size() > 6 || (text.size() > 1 && text[0] == '0')) return -1;
    long v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return -1;
        v = v * 10 + (c - '0');
    }
    return v;
}

}  // namespace

uint32_t TCommSerialPorts::PortOfTty(std::string_view name) {
    for (const auto& f : kFamilies) {
        if (name.substr(0, f.prefix.size()) != f.prefix) continue;
        // A longer name such as ttySAC0 passes the ttyS prefix but fails here, its rest being no
        // number.
        long k = DecimalOf(name.substr(f.prefix.size()));
        if (k >= 0 && static_cast<uint32_t>(k) < kFamilySize) return f.first + static_cast<uint32_t>(k);
    }
    return 0;
}

std::string TCommSerialPorts::TtyOfPort(uint32_t port) {
    for (const auto& f : kFamilies)
        if (port >= f.first && port < f.first + kFamilySize)
            return std::string(f.prefix) + std::to_string(port - f.first);
    return {};
}

std::string TCommSerialPorts::PathOfPort(uint32_t port) const {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = registered_.find(port);
        if (it != registered_.end()) return it->second;
    }
    std::string tty = TtyOfPort(port);
    return tty.empty() ? std::string() : devRoot_ + "/" + tty;
}

void TCommSerialPorts::Register(uint32_t port, std::string path) {
    std::lock_guard<std::mutex> lock(mutex_);
    registered_[port] = std::move(path);
}

void TCommSerialPorts::Unregister(uint32_t port) {
    std::lock_guard<std::mutex> lock(mutex_);
    registered_.erase(port);
}

void TCommSerialPorts::RegisterList(const char* list) {
    if (!list) return;
    std::string_view rest(list);
    while (!rest.empty()) {
        size_t comma = rest.find(',');
        std::string_view item = rest.substr(0, comma);
        // Advanced before the checks, so that a skipped item cannot stall the loop.
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        size_t eq = item.find('=');
        if (eq == std::string_view::npos || eq + 1 >= item.size()) continue;
        long port = DecimalOf(item.substr(0, eq));
        if (port <= 0) continue;
        // Locks for each item, and a repeated number takes its last path.
        Register(static_cast<uint32_t>(port), std::string(item.substr(eq + 1)));
    }
}

}  // namespace qmx
