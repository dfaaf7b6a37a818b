// Service records of remote Bluetooth devices: the parser of the host
// stack's record stream (records of attribute ID / value pairs, each record
// beginning with attribute 0) into records, attributes and elements, and the
// service entry taken from a record.
//
// Records come from remote devices, so every read is checked against the
// block: a length that points past the end is not followed, an element whose
// data would run past the end of its attribute is dropped, an element of size
// 0 has no value (its readers answer nullopt), and attributes before the
// first record have no record to join and are skipped. Sequences with a one-
// or two-byte length are flattened into their attribute; one with a
// four-byte length and alternatives stay single elements holding their raw
// bytes. Pure functions of the bytes: any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "comm/comm_address.h"

namespace qmx {

class TCommSDPElement {
public:
    TCommSDPElement(uint8_t type, std::vector<uint8_t> data) : type_(type), data_(std::move(data)) {}
    uint8_t Type() const { return type_; }  // the descriptor's 5 type bits
    size_t Size() const { return data_.size(); }
    const std::vector<uint8_t>& Data() const { return data_; }
    // The first byte, the first two and the first four bytes big endian;
    // nullopt when the element holds fewer bytes.
    std::optional<uint8_t> AsByte() const;
    std::optional<uint16_t> AsWord() const;
    std::optional<uint32_t> AsLong() const;

private:
    uint8_t type_;
    std::vector<uint8_t> data_;
};

class TCommSDPAttribute {
public:
    explicit TCommSDPAttribute(uint16_t id) : id_(id) {}
    uint16_t Id() const { return id_; }
    const std::vector<TCommSDPElement>& Elements() const { return elements_; }
    std::vector<TCommSDPElement>& Elements() { return elements_; }

private:
    uint16_t id_;
    std::vector<TCommSDPElement> elements_;
};

class TCommSDPServiceRecord {
public:
    explicit TCommSDPServiceRecord(uint32_t handle) : handle_(handle) {}
    uint32_t Handle() const { return handle_; }
    const std::vector<TCommSDPAttribute>& Attributes() const { return attributes_; }
    std::vector<TCommSDPAttribute>& Attributes() { return attributes_; }
    // The first attribute of the ID; none when absent.
    const TCommSDPAttribute* Find(uint16_t id) const;

private:
    uint32_t handle_;
    std::vector<TCommSDPAttribute> attributes_;
};

class TCommSDPParser {
public:
    TCommSDPParser(const uint8_t* data, size_t length);
    const std::vector<TCommSDPServiceRecord>& Records() const { return records_; }

private:
    std::vector<TCommSDPServiceRecord> records_;
};

// A service of a remote device. Texts are UTF-8.
struct TCommBluetoothService {
    uint8_t Channel = 0;  // the RFCOMM channel; 0 = none found
    std::string Description;
    uint32_t Handle = 0;
    std::string Name;
    TCommGuidBytes Uuid = *GuidTextToBytes("00000000-0000-1000-8000-00805F9B34FB");
};

// The service a record describes, as the host stack's search gives it:
// the class from the profile list (attribute 9) or else the class list
// (attribute 1, skipping the serial-port class when another follows); the
// RFCOMM channel from the protocol list (attribute 4); name and description
// (0x0100, 0x0101) in the language base's encoding (attribute 6: 106 is
// UTF-8, any other UTF-16; without it UTF-8).
TCommBluetoothService CommServiceFromRecord(const TCommSDPServiceRecord& record);

}  // namespace qmx
