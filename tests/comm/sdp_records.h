// Service records built and read back by the host's reference SDP library
// (tests and benchmarks only): a record described by a few fields is encoded
// as the stack's record PDU, and the library's own accessors say what a
// reader must find in it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qmx::test {

struct TSdpRecordFields {
    uint32_t Handle = 0x10000;
    std::vector<uint16_t> Classes;  // the class ID list (attribute 1)
    std::optional<uint16_t> Profile;  // one profile descriptor (attribute 9)
    std::optional<uint16_t> Psm;  // a PSM in the L2CAP entry
    std::optional<uint8_t> Channel;  // an RFCOMM entry with this channel
    std::optional<uint16_t> Encoding;  // the language base (attribute 6)
    std::optional<std::string> Name;  // raw bytes (0x0100)
    std::optional<std::string> Description;  // raw bytes (0x0101)
};

// The record's PDU as the library encodes it.
std::vector<uint8_t> BuildSdpRecord(const TSdpRecordFields& fields);

// What the library reads from a PDU.
struct TSdpLibraryView {
    bool Parsed = false;
    uint32_t Handle = 0;
    int Channel = -1;  // -1: no RFCOMM port
    std::vector<uint32_t> Classes;  // 16/32-bit class values
    std::vector<uint16_t> Encodings;  // of the language base entries
    std::string Name, Description;  // raw bytes
};
TSdpLibraryView ReadSdpRecord(const std::vector<uint8_t>& pdu);

}  // namespace qmx::test
