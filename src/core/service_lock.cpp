/*
 * Turns a lock password into a text that can be stored, and checks a typed password against such a
 * text. TSha256 is the base, THmacSha256 builds on it, and Pbkdf2HmacSha256 repeats the HMAC to
 * derive a key. HashLockPassword writes scheme, iterations, salt and key, joined by '$';
 * CheckLockPassword splits that text, derives a key from the typed password with the same salt and
 * count, and compares. The hash steps must stay bit for bit as they are, or stored texts no longer
 * match.
 */
#include "core/service_lock.h"

#include <cstring>
#include <random>
#include <vector>

namespace qmx {
namespace {

// One constant for each of the 64 rounds in Compress.
constexpr std::array<uint32_t, 64> kK = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// n must lie in 1..31: with 0 the left shift would be by 32, which is undefined for a 32-bit
// value.
constexpr uint32_t Rotr(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

// Takes data in pieces of any size and compresses each full block of 64 bytes. A copy carries on
// from the same point, which THmacSha256 relies on. Final pads the object's own block and does not
// reset it, so one object gives one digest.
class TSha256 {
public:
    void Update(std::span<const uint8_t> data) {
        for (uint8_t b : data) {
            block_[used_++] = b;
            if (used_ == 64) {
                Compress();
                used_ = 0;
            }
        }
        length_ += data.size();
    }
    std::array<uint8_t, 32> Final() {
        // The length is taken in bits and without the padding, which bypasses Update and so is not
        // counted.
        const uint64_t bits = length_ * 8;
        block_[used_++] = 0x80;
        // The last 8 bytes of the closing block hold the length. After 55 data bytes used_ is 56
        // and the length still fits; after 56 it is 57, so this block is zero-filled and
        // compressed, and the length goes into another.
        if (used_ > 56) {
            std::memset(block_.data() + used_, 0, 64 - used_);
            Compress();
            used_ = 0;
        }
        std::memset(block_.data() + used_, 0, 56 - used_);
        // The highest byte goes first: for 3 data bytes, 24 bits, only block_[63] is not zero.
        for (int i = 0; i < 8; ++i) block_[56 + i] = static_cast<uint8_t>(bits >> (56 - 8 * i));
        Compress();
        std::array<uint8_t, 32> out{};
        for (int i = 0; i < 8; ++i)
            for (int j = 0; j < 4; ++j) out[4 * i + j] = static_cast<uint8_t>(h_[i] >> (24 - 8 * j));
        return out;
    }

private:
    void Compress() {
        uint32_t w[64];
        for (int i = 0; i < 16; ++i)
            w[i] = uint32_t(block_[4 * i]) << 24 | uint32_t(block_[4 * i + 1]) << 16 |
                uint32_t(block_[4 * i + 2]) << 8 | block_[4 * i + 3];
        // Stretches the 16 words of the block to 64, one for each round; the unsigned sums wrap at
        // 32 bits, as the algorithm requires.
        for (int i = 16; i < 64; ++i) {
            const uint32_t s0 = Rotr(w[i - 15], 7) ^ Rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
            const uint32_t s1 = Rotr(w[i - 2], 17) ^ Rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
            w[i] = w[i - 16] + s0 + w[i - 7] + s1;
        }
        uint32_t a = h_[0], b = h_[1], c = h_[2], d = h_[3], e = h_[4], f = h_[5], g = h_[6], h = h_[7];
        for (int i = 0; i < 64; ++i) {
            const uint32_t t1 = h + (Rotr(e, 6) ^ Rotr(e, 11) ^ Rotr(e, 25)) + ((e & f) ^ (~e & g)) + kK[i] + w[i];
            const uint32_t t2 = (Rotr(a, 2) ^ Rotr(a, 13) ^ Rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
            h = g;
            g = f;
            f = e;
            e = d + t1;
            d = c;
            c = b;
            b = a;
            a = t1 + t2;
        }
        // Adding to the old state, not replacing it, chains each block to those before it.
        h_[0] += a;
        h_[1] += b;
        h_[2] += c;
        h_[3] += d;
        h_[4] += e;
        h_[5] += f;
        h_[6] += g;
        h_[7] += h;
    }

    std::array<uint32_t, 8> h_ = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                  0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    std::array<uint8_t, 64> block_{};
    size_t used_ = 0;
    uint64_t length_ = 0;
};

// HMAC with the key's inner and outer pads absorbed once; PBKDF2 reuses them
// for every iteration.
class THmacSha256 {
public:
    // The key is brought to exactly one block: a longer one is replaced by its digest, a shorter
    // one is filled up with zeros. Each pad is then a full block, compressed at once in Update.
    explicit THmacSha256(std::span<const uint8_t> key) {
        std::array<uint8_t, 64> k{};
        if (key.size() > 64) {
            const auto d = Sha256(key);
            std::memcpy(k.data(), d.data(), d.size());
        } else if (!key.empty()) {
            std::memcpy(k.data(), key.data(), key.size());
        }
        std::array<uint8_t, 64> pad{};
        for (size_t i = 0; i < 64; ++i) pad[i] = k[i] ^ 0x36;
        inner_.Update(pad);
        for (size_t i = 0; i < 64; ++i) pad[i] = k[i] ^ 0x5c;
        outer_.Update(pad);
    }
    // Works on copies of the two prepared states, so one object can serve many calls. The parts a
    // and b are hashed as if joined, which spares the caller a buffer.
    std::array<uint8_t, 32> Mac(std::span<const uint8_t> a, std::span<const uint8_t> b = {}) const {
        TSha256 in = inner_;
        in.Update(a);
        in.Update(b);
        const auto d = in.Final();
        TSha256 out = outer_;
        out.Update(d);
        return out.Final();
    }

private:
    TSha256 inner_, outer_;
};

// A view, not a copy: the characters must outlive it.
std::span<const uint8_t> Bytes(std::string_view s) { return {reinterpret_cast<const uint8_t*>(s.data()), s.size()}; }

std::string ToHex(std::span<const uint8_t> b) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string s;
    s.reserve(b.size() * 2);
    for (uint8_t x : b) {
        s += kDigits[x >> 4];
        s += kDigits[x & 15];
    }
    return s;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads two digits to a byte, in either case: "0aFF" gives 10 and 255. An empty text or an odd
// number of digits is refused; on a bad digit out may already hold the bytes before it.
bool FromHex(std::string_view s, std::vector<uint8_t>& out) {
    if (s.empty() || s.size() % 2 != 0) return false;
    out.clear();
    for (size_t i = 0; i < s.size(); i += 2) {
        const int hi = HexDigit(s[i]), lo = HexDigit(s[i + 1]);
        if (hi < 0 || lo < 0) return false;
        out.push_back(static_cast<uint8_t>(hi << 4 | lo));
    }
    return true;
}

// Both written and compared, so changing it makes texts stored earlier fail the check.
constexpr std::string_view kScheme = "pbkdf2-sha256";
// A doctored file must not make a key or the dialog wait: no check costs
// more than the program's own hash.
constexpr uint32_t kMaxIterations = kLockPasswordIterations;

}  // namespace

std::array<uint8_t, 32> Sha256(std::span<const uint8_t> data) {
    TSha256 h;
    h.Update(data);
    return h.Final();
}

std::array<uint8_t, 32> HmacSha256(std::span<const uint8_t> key, std::span<const uint8_t> data) {
    return THmacSha256(key).Mac(data);
}

// Fills out in blocks of 32 bytes, each costing the full number of iterations: 40 bytes take one
// whole block and 8 bytes of a second. The first round runs in any case, so a count of 0 gives the
// same as 1.
void Pbkdf2HmacSha256(std::string_view password, std::span<const uint8_t> salt, uint32_t iterations,
                      std::span<uint8_t> out) {
    const THmacSha256 prf(Bytes(password));
    for (uint32_t block = 1, done = 0; done < out.size(); ++block) {
        // The block number, counted from 1 and written highest byte first, makes the blocks differ
        // under one salt.
        const uint8_t index[4] = {static_cast<uint8_t>(block >> 24), static_cast<uint8_t>(block >> 16),
                                  static_cast<uint8_t>(block >> 8), static_cast<uint8_t>(block)};
        auto u = prf.Mac(salt, index);
        auto t = u;
        for (uint32_t i = 1; i < iterations; ++i) {
            // Each round hashes the result of the round before, while t gathers the XOR of them
            // all.
            u = prf.Mac(u);
            for (size_t j = 0; j < t.size(); ++j) t[j] ^= u[j];
        }
        const size_t n = std::min<size_t>(t.size(), out.size() - done);
        std::memcpy(out.data() + done, t.data(), n);
        done += static_cast<uint32_t>(n);
    }
}

// The same password, salt and count give the same text. A count of 0 or above kMaxIterations still
// yields a text, but CheckLockPassword refuses it.
std::string HashLockPassword(std::string_view password, std::span<const uint8_t> salt, uint32_t iterations) {
    std::array<uint8_t, 32> dk{};
    Pbkdf2HmacSha256(password, salt, iterations, dk);
    return std::string(kScheme) + "$" + std::to_string(iterations) + "$" + ToHex(salt) + "$" + ToHex(dk);
}

std::string HashLockPassword(std::string_view password, uint32_t iterations) {
    std::random_device rd;  // the system's random source
    std::array<uint8_t, 16> salt{};
    // Four draws of 32 bits fill the 16 bytes, so hashing one password twice normally gives
    // different texts.
    for (size_t i = 0; i < salt.size(); i += 4) {
        const uint32_t r = rd();
        for (size_t j = 0; j < 4; ++j) salt[i + j] = static_cast<uint8_t>(r >> (8 * j));
    }
    return HashLockPassword(password, salt, iterations);
}

namespace {

// The four '$'-separated parts of a stored text; false without exactly four.
bool SplitStored(std::string_view stored, std::string_view (&parts)[4]) {
    std::string_view rest = stored;
    for (int i = 0; i < 4; ++i) {
        // The last part takes all that is left; a further '$' stays in it and fails later in
        // FromHex.
        const size_t p = i < 3 ? rest.find('$') : std::string_view::npos;
        if (i < 3 && p == std::string_view::npos) return false;
        parts[i] = rest.substr(0, p);
        rest = i < 3 ? rest.substr(p + 1) : std::string_view{};
    }
    return true;
}

std::optional<uint32_t> ParseIterations(std::string_view text) {
    // At most 8 digits, so the largest number, 99999999, fits in 32 bits.
    if (text.empty() || text.size() > 8) return std::nullopt;
    uint32_t n = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + static_cast<uint32_t>(c - '0');
    }
    return n;
}

}  // namespace

// Gives the count as written, without the range test of CheckLockPassword.
std::optional<uint32_t> StoredHashIterations(std::string_view stored) {
    std::string_view parts[4];
    if (!SplitStored(stored, parts) || parts[0] != kScheme) return std::nullopt;
    return ParseIterations(parts[1]);
}

bool CheckLockPassword(std::string_view stored, std::string_view typed) {
    // scheme $ iterations $ salt $ key
    std::string_view parts[4];
    if (!SplitStored(stored, parts) || parts[0] != kScheme) return false;
    const std::optional<uint32_t> count = ParseIterations(parts[1]);
    // Tested before the derivation, whose time grows with the count.
    if (!count || *count < 1 || *count > kMaxIterations) return false;
    const uint32_t iterations = *count;
    std::vector<uint8_t> salt, expected;
    if (!FromHex(parts[2], salt) || !FromHex(parts[3], expected) || expected.size() < 16 || expected.size() > 64)
        return false;

    // The derived key takes the length of the stored one, 16 to 64 bytes, so the comparison covers
    // every byte.
    std::vector<uint8_t> actual(expected.size());
    Pbkdf2HmacSha256(typed, salt, iterations, actual);
    // Constant time: every byte is looked at whatever the first difference.
    uint8_t diff = 0;
    for (size_t i = 0; i < actual.size(); ++i) diff |= static_cast<uint8_t>(actual[i] ^ expected[i]);
    return diff == 0;
}

int LockDialogResult(std::string_view stored, std::string_view typed) {
    return CheckLockPassword(stored, typed) ? kLockUnlocked : kLockRefused;
}

}  // namespace qmx
