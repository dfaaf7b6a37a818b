#include "comm/comm_sdp.h"

#include "platform/rtl/encoding.h"

namespace qmx {

namespace {

constexpr uint8_t kUintHeader16 = 0x09;  // unsigned integer, 2 bytes: an attribute ID
constexpr uint8_t kSequence8 = 0x35;  // sequence, one length byte
constexpr uint8_t kSequence16 = 0x36;  // sequence, two length bytes
constexpr uint8_t kTypeUnsigned = 1;
constexpr uint8_t kTypeUuid = 3;
constexpr uint16_t kSerialPortClass = 0x1101;
constexpr uint32_t kRfcommUuid = 0x0003;
constexpr uint16_t kUtf8Encoding = 106;  // the IANA number of UTF-8

uint32_t BigEndian(const uint8_t* p, size_t n) {
    uint32_t v = 0;
    for (size_t i = 0; i < n; ++i) v = v << 8 | p[i];
    return v;
}

// The bytes of a size index 0..4.
constexpr size_t kFixedSize[5] = {1, 2, 4, 8, 16};
// Length bytes after the header for a size index 5..7.
size_t LengthBytes(uint8_t index) { return index == 5 ? 1 : index == 6 ? 2 : index == 7 ? 4 : 0; }

// The data size of the element whose header is at `at`, reading its length
// bytes only inside [at, end); nullopt when they do not fit.
std::optional<size_t> DataSize(const uint8_t* data, size_t at, size_t end) {
    const uint8_t index = data[at] & 7;
    if (index < 5) return kFixedSize[index];
    const size_t n = LengthBytes(index);
    if (end - at < 1 + n) return std::nullopt;
    return BigEndian(data + at + 1, n);
}

// The base UUID with its first 32-bit part set.
TCommGuidBytes BaseUuidCommSdp(uint32_t first) {
    TCommGuidBytes g = *GuidTextToBytes("00000000-0000-1000-8000-00805F9B34FB");
    g[0] = static_cast<uint8_t>(first >> 24);
    g[1] = static_cast<uint8_t>(first >> 16);
    g[2] = static_cast<uint8_t>(first >> 8);
    g[3] = static_cast<uint8_t>(first);
    return g;
}

// The class an element names: 2 and 4 bytes the first part of the base
// UUID, 16 bytes the UUID itself; other sizes name none.
std::optional<TCommGuidBytes> ElementUuid(const TCommSDPElement& e) {
    switch (e.Size()) {
        case 2: return BaseUuidCommSdp(*e.AsWord());
        case 4: return BaseUuidCommSdp(*e.AsLong());
        case 16: {
            TCommGuidBytes g;
            for (size_t i = 0; i < 16; ++i) g[i] = e.Data()[i];
            return g;
        }
        default: return std::nullopt;
    }
}

bool IsRfcommUuid(const TCommSDPElement& e) {
    if (e.Type() != kTypeUuid) return false;
    const auto uuid = ElementUuid(e);
    return uuid && *uuid == BaseUuidCommSdp(kRfcommUuid);
}

// Invalid sequences become U+FFFD, as the host's conversion does.
std::string SanitisedUtf8(const std::vector<uint8_t>& bytes) {
    std::string in(bytes.begin(), bytes.end());
    if (IsValidUtf8(in)) return in;
    std::string out;
    for (size_t i = 0; i < in.size();) {
        size_t len = 1;
        const auto c = static_cast<uint8_t>(in[i]);
        if (c >= 0xF0) len = 4;
        else if (c >= 0xE0) len = 3;
        else if (c >= 0xC0) len = 2;
        if (i + len <= in.size() && IsValidUtf8(std::string_view(in).substr(i, len))) {
            out.append(in, i, len);
            i += len;
        } else {
            AppendUtf8(out, 0xFFFD);
            ++i;
        }
    }
    return out;
}

std::string Text(const TCommSDPServiceRecord& record, uint16_t id, bool utf8) {
    const TCommSDPAttribute* a = record.Find(id);
    if (!a || a->Elements().empty()) return {};
    const auto& bytes = a->Elements().front().Data();
    std::string text;
    if (utf8) {
        text = SanitisedUtf8(bytes);
    } else {
        // Two bytes a character; an odd last byte is no character.
        text = Utf16LEBytesToUtf8(
            std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size() & ~size_t(1)));
    }
    // Devices often end their texts with a zero; the text ends there.
    const size_t zero = text.find('\0');
    if (zero != std::string::npos) text.resize(zero);
    return text;
}

}  // namespace

std::optional<uint8_t> TCommSDPElement::AsByte() const {
    if (data_.empty()) return std::nullopt;
    return data_[0];
}

std::optional<uint16_t> TCommSDPElement::AsWord() const {
    if (data_.size() < 2) return std::nullopt;
    return static_cast<uint16_t>(BigEndian(data_.data(), 2));
}

std::optional<uint32_t> TCommSDPElement::AsLong() const {
    if (data_.size() < 4) return std::nullopt;
    return BigEndian(data_.data(), 4);
}

const TCommSDPAttribute* TCommSDPServiceRecord::Find(uint16_t id) const {
    for (const auto& a : attributes_)
        if (a.Id() == id) return &a;
    return nullptr;
}

TCommSDPParser::TCommSDPParser(const uint8_t* data, size_t length) {
    if (!data) return;
    size_t pos = 0;
    while (pos < length) {
        const uint8_t header = data[pos];
        if (header != kUintHeader16) {
            pos += header == kSequence8 ? 2 : 3;
            continue;
        }
        if (length - pos < 3) break;  // no room for the ID
        const uint16_t id = static_cast<uint16_t>(BigEndian(data + pos + 1, 2));
        if (id == 0) {
            if (length - pos < 8) break;  // no room for the handle
            records_.emplace_back(BigEndian(data + pos + 4, 4));
            pos += 8;
            continue;
        }
        pos += 3;
        if (pos >= length) break;
        // The value: its header, length bytes and data, cut at the block's end.
        const auto size = DataSize(data, pos, length);
        if (!size) break;
        const size_t total = 1 + LengthBytes(data[pos] & 7) + *size;
        const size_t end = total > length - pos ? length : pos + total;
        TCommSDPAttribute* attribute = nullptr;
        if (!records_.empty()) attribute = &records_.back().Attributes().emplace_back(id);
        while (pos < end) {
            const uint8_t h = data[pos];
            if (h == kSequence8) {
                pos += 2;
                continue;
            }
            if (h == kSequence16) {
                pos += 3;
                continue;
            }
            const auto n = DataSize(data, pos, end);
            const size_t at = pos + 1 + LengthBytes(h & 7);
            if (!n || at > end || *n > end - at) break;  // runs past its attribute
            if (attribute)
                attribute->Elements().emplace_back(static_cast<uint8_t>(h >> 3),
                                                   std::vector<uint8_t>(data + at, data + at + *n));
            pos = at + *n;
        }
        pos = end;
    }
}

TCommBluetoothService CommServiceFromRecord(const TCommSDPServiceRecord& record) {
    TCommBluetoothService s;
    s.Handle = record.Handle();

    // The class: the profile list's first element, else the class list's
    // first class other than the serial port, else its first.
    std::optional<TCommGuidBytes> uuid;
    if (const auto* profiles = record.Find(9); profiles && !profiles->Elements().empty())
        uuid = ElementUuid(profiles->Elements().front());
    if (!uuid) {
        if (const auto* classes = record.Find(1)) {
            for (const auto& e : classes->Elements()) {
                const auto word = e.AsWord();
                if (word && *word != kSerialPortClass && (uuid = ElementUuid(e))) break;
            }
            if (!uuid)
                for (const auto& e : classes->Elements())
                    if ((uuid = ElementUuid(e))) break;
        }
    }
    if (uuid) s.Uuid = *uuid;

    // The channel: the first unsigned byte after the RFCOMM UUID. Counting
    // elements would take the UUID's own first byte when the L2CAP entry
    // carries a PSM.
    if (const auto* protocols = record.Find(4)) {
        const auto& e = protocols->Elements();
        for (size_t i = 0; i < e.size(); ++i) {
            if (!IsRfcommUuid(e[i])) continue;
            for (size_t j = i + 1; j < e.size(); ++j)
                if (e[j].Type() == kTypeUnsigned && e[j].Size() == 1) {
                    s.Channel = *e[j].AsByte();
                    break;
                }
            break;
        }
    }

    bool utf8 = true;
    if (const auto* language = record.Find(6); language && language->Elements().size() > 1)
        if (const auto encoding = language->Elements()[1].AsWord()) utf8 = *encoding == kUtf8Encoding;
    s.Name = Text(record, 0x0100, utf8);
    s.Description = Text(record, 0x0101, utf8);
    return s;
}

}  // namespace qmx
