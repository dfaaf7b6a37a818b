/*
 * Turns typed values into little-endian bytes and moves them through memory, plain files and files
 * that replace their target only when complete. The typed reads and writes of TStream end in
 * ReadBuffer and WriteBuffer, which repeat the virtual Read and Write until the whole count is
 * done, or throw. TAtomicFileStream and TFileSetReplacement work on temporary files beside the
 * targets and rename them in Commit. Destroying either without a Commit removes the temporary
 * files.
 */
#include "platform/rtl/streams.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <random>

#include "platform/rtl/files.h"

namespace qmx {

namespace {

const char kReadError[] = "Stream read error";
const char kWriteError[] = "Stream write error";

std::string ErrnoText(int err) { return std::strerror(err); }

// Values are stored little-endian whatever the host order.
template <typename U>
U LoadLE(const uint8_t* p) {
    // Bytes 34 12 (hex) give 0x1234. Each byte is widened to U before the shift, because a shift
    // by up to 56 bits does not fit an int.
    U v = 0;
    for (size_t i = 0; i < sizeof(U); ++i) v |= static_cast<U>(static_cast<U>(p[i]) << (8 * i));
    return v;
}

template <typename U>
void StoreLE(uint8_t* p, U v) {
    for (size_t i = 0; i < sizeof(U); ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

template <typename U>
U ReadLE(TStream& s) {
    uint8_t b[sizeof(U)];
    s.ReadBuffer(b, sizeof(U));
    return LoadLE<U>(b);
}

template <typename U>
void WriteLE(TStream& s, U v) {
    uint8_t b[sizeof(U)];
    StoreLE<U>(b, v);
    s.WriteBuffer(b, sizeof(U));
}

// m / 2^shift rounded to nearest, ties to even.
uint64_t RoundShiftRight(uint64_t m, int shift) {
    // With shift 1, m = 5 (2.5) gives 2 and m = 7 (3.5) gives 4, as a tie goes to the even
    // neighbour. Shifts of 64 and more need their own answers because C++ does not define them on
    // a 64-bit value: at 64 only m above 2^63 is more than a half, and beyond 64 every m is less
    // than a half.
    if (shift <= 0) return m;
    if (shift > 64) return 0;
    if (shift == 64) return m > (uint64_t{1} << 63) ? 1 : 0;
    uint64_t q = m >> shift;
    uint64_t rem = m & ((uint64_t{1} << shift) - 1);
    uint64_t half = uint64_t{1} << (shift - 1);
    if (rem > half || (rem == half && (q & 1))) ++q;
    return q;
}

int CountLeadingZeros(uint64_t v) {
    // Returns 64 for zero. Both callers rule zero out first, as they shift by the result and a
    // shift by 64 is undefined.
    int n = 0;
    while (n < 64 && !(v & (uint64_t{1} << (63 - n)))) ++n;
    return n;
}

}  // namespace

// ---- 80-bit extended <-> double ---------------------------------------------
// Layout: 64-bit significand with an explicit integer bit, then 15-bit biased
// exponent (bias 16383) and the sign bit.

double ExtendedBytesToDouble(const uint8_t bytes[10]) {
    // Traced for 1.0: m = 2^63 and se = 0x3FFF, so exp2 is -63, no shift is needed and x is 0.
    // mant becomes 2^52, whose top bit is masked off, and the result is 1023 << 52, the double
    // 1.0.
    uint64_t m = LoadLE<uint64_t>(bytes);
    uint16_t se = LoadLE<uint16_t>(bytes + 8);
    uint64_t sign = uint64_t(se >> 15) << 63;
    int e = se & 0x7FFF;
    uint64_t bits;
    if (e != 0 && !(m & 0x8000000000000000ull)) {
        // Unnormals, pseudo-infinities and pseudo-NaNs are invalid operands to
        // the FPU, which loads them as the default NaN; so do we.
        bits = 0xFFF8000000000000ull;
    } else if (e == 0x7FFF) {
        // The integer bit is known to be set here, so only the 63 bits below it tell infinity from
        // NaN.
        if ((m & 0x7FFFFFFFFFFFFFFFull) == 0) {
            bits = sign | 0x7FF0000000000000ull;
        } else {
            // Dropping 11 bits lines the payload up with the double's 52-bit fraction; the lowest
            // 11 payload bits are lost.
            uint64_t frac = (m >> 11) & 0x000FFFFFFFFFFFFFull;
            bits = sign | 0x7FF8000000000000ull | frac;  // quiet NaN, payload kept
        }
    } else if (m == 0) {
        // Only a zero exponent gets here with m == 0, so this is a true zero, and it keeps its
        // sign.
        bits = sign;
    } else {
        // value = m * 2^(exp - 16383 - 63); denormals use exponent 1.
        int exp2 = (e == 0 ? 1 : e) - 16383 - 63;
        // Moves the leading one to bit 63 and lowers the exponent to match. Only values with e ==
        // 0 can need it, since the others without an integer bit were turned into NaN above.
        int lz = CountLeadingZeros(m);
        m <<= lz;
        exp2 -= lz;
        int x = exp2 + 63;  // unbiased exponent of the leading bit
        if (x > 1023) {
            bits = sign | 0x7FF0000000000000ull;
        } else if (x >= -1022) {
            uint64_t mant = RoundShiftRight(m, 11);  // 53 bits, may carry to 2^53
            // Rounding up a significand of all ones carries out of 53 bits. With x = 0 and every
            // bit of m set, mant is 2^53; halving it and raising x to 1 gives exactly 2.0.
            if (mant == (uint64_t{1} << 53)) {
                mant >>= 1;
                ++x;
            }
            // Checked again because the carry may have raised x from 1023 to 1024.
            if (x > 1023) bits = sign | 0x7FF0000000000000ull;
            else bits = sign | (uint64_t(x + 1023) << 52) | (mant & 0x000FFFFFFFFFFFFFull);
        } else {
            // Subnormal double: f * 2^-1074; a carry into 2^52 encodes the
            // smallest normal number correctly.
            int shift = -(exp2 + 1074);
            // For x = -1074 the shift is 63 and the result is the smallest subnormal, 1. For x =
            // -1075 it is 64: exactly half rounds to zero, anything above it to 1.
            bits = sign | RoundShiftRight(m, shift);
        }
    }
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

// The conversion is exact: a 53-bit significand fits in 64 bits and the exponent range is wider,
// so nothing is rounded. For 1.0, e = 1023 and f = 0 give m = 2^63 and ex = 16383.
void DoubleToExtendedBytes(double v, uint8_t bytes[10]) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    uint16_t sign = static_cast<uint16_t>((bits >> 63) << 15);
    int e = static_cast<int>((bits >> 52) & 0x7FF);
    uint64_t f = bits & 0x000FFFFFFFFFFFFFull;
    uint64_t m;
    int ex;
    if (e == 0x7FF) {
        ex = 0x7FFF;
        // Infinity has just the integer bit. A NaN also gets bit 62, which makes it quiet, and
        // keeps its payload shifted up by 11.
        m = f == 0 ? 0x8000000000000000ull : (0xC000000000000000ull | (f << 11));
    } else if (e == 0) {
        if (f == 0) {
            m = 0;
            ex = 0;
        } else {
            // A subnormal double is a normal number in the wider format, so its leading one moves
            // to the integer bit. For f = 1, lz is 63 and ex is 15309, which stands for 2^-1074.
            int lz = CountLeadingZeros(f);
            m = f << lz;
            ex = (-1074 - lz + 63) + 16383;
        }
    } else {
        m = 0x8000000000000000ull | (f << 11);
        ex = e - 1023 + 16383;
    }
    StoreLE<uint64_t>(bytes, m);
    StoreLE<uint16_t>(bytes + 8, static_cast<uint16_t>(sign | ex));
}

// ---- TStream ------------------------------------------------------------------

void TStream::SetSize(int64_t) { throw EStreamError("Stream size cannot be changed"); }

int64_t TStream::GetSize() {
    // The size is found by seeking to the end and back, so this needs a stream whose Seek works;
    // the position is restored before returning.
    int64_t pos = Seek(0, TSeekOrigin::soCurrent);
    int64_t size = Seek(0, TSeekOrigin::soEnd);
    Seek(pos, TSeekOrigin::soBeginning);
    return size;
}

void TStream::ReadBuffer(void* buffer, size_t count) {
    auto* p = static_cast<uint8_t*>(buffer);
    // Read may deliver less than asked, so the loop goes on until count is met. When the stream
    // ends early, the bytes already read stay consumed and the buffer is partly filled.
    while (count > 0) {
        size_t n = Read(p, count);
        if (n == 0) throw EReadError(kReadError);
        p += n;
        count -= n;
    }
}

void TStream::WriteBuffer(const void* buffer, size_t count) {
    auto* p = static_cast<const uint8_t*>(buffer);
    while (count > 0) {
        size_t n = Write(p, count);
        // A Write that takes nothing counts as a failure, otherwise this loop would never end.
        // Earlier parts stay written.
        if (n == 0) throw EWriteError(kWriteError);
        p += n;
        count -= n;
    }
}

int64_t TStream::CopyFrom(TStream& source, int64_t count) {
    // A count of 0 means the whole source from its start; any other count is copied from the
    // source's current position. The return value is the number of bytes copied, which is 0 for an
    // empty source.
    if (count == 0) {
        source.SetPosition(0);
        count = source.GetSize();
    }
    if (count < 0) throw EReadError(kReadError);
    std::vector<uint8_t> buf(static_cast<size_t>(std::min<int64_t>(count, 64 * 1024)));
    int64_t left = count;
    while (left > 0) {
        // For 150000 bytes the rounds are 65536, 65536 and 18928. A source that runs out early
        // throws, with the rounds before it already written.
        size_t n = static_cast<size_t>(std::min<int64_t>(left, static_cast<int64_t>(buf.size())));
        source.ReadBuffer(buf.data(), n);
        WriteBuffer(buf.data(), n);
        left -= static_cast<int64_t>(n);
    }
    return count;
}

uint8_t TStream::ReadUInt8() { return ReadLE<uint8_t>(*this); }
// Signed values travel as the unsigned type of the same width, so the byte 0xFF comes back as -1.
int8_t TStream::ReadInt8() { return static_cast<int8_t>(ReadLE<uint8_t>(*this)); }
uint16_t TStream::ReadUInt16() { return ReadLE<uint16_t>(*this); }
int16_t TStream::ReadInt16() { return static_cast<int16_t>(ReadLE<uint16_t>(*this)); }
uint32_t TStream::ReadUInt32() { return ReadLE<uint32_t>(*this); }
int32_t TStream::ReadInt32() { return static_cast<int32_t>(ReadLE<uint32_t>(*this)); }
int64_t TStream::ReadInt64() { return static_cast<int64_t>(ReadLE<uint64_t>(*this)); }

float TStream::ReadSingle() {
    uint32_t bits = ReadLE<uint32_t>(*this);
    float f;
    // Copying the bits keeps the exact pattern, NaN payloads included, and avoids aliasing a float
    // through an integer pointer.
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

double TStream::ReadDouble() {
    uint64_t bits = ReadLE<uint64_t>(*this);
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

double TStream::ReadExtended() {
    uint8_t b[10];
    ReadBuffer(b, sizeof b);
    return ExtendedBytesToDouble(b);
}

std::string TStream::ReadBytes(size_t count) {
    // The string is made at full length first; a stream that ends early throws instead of
    // returning fewer bytes.
    std::string s(count, '\0');
    if (count) ReadBuffer(s.data(), count);
    return s;
}

void TStream::WriteUInt8(uint8_t v) { WriteLE<uint8_t>(*this, v); }
void TStream::WriteInt8(int8_t v) { WriteLE<uint8_t>(*this, static_cast<uint8_t>(v)); }
void TStream::WriteUInt16(uint16_t v) { WriteLE<uint16_t>(*this, v); }
void TStream::WriteInt16(int16_t v) { WriteLE<uint16_t>(*this, static_cast<uint16_t>(v)); }
void TStream::WriteUInt32(uint32_t v) { WriteLE<uint32_t>(*this, v); }
void TStream::WriteInt32(int32_t v) { WriteLE<uint32_t>(*this, static_cast<uint32_t>(v)); }
void TStream::WriteInt64(int64_t v) { WriteLE<uint64_t>(*this, static_cast<uint64_t>(v)); }

void TStream::WriteSingle(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    WriteLE<uint32_t>(*this, bits);
}

void TStream::WriteDouble(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    WriteLE<uint64_t>(*this, bits);
}

void TStream::WriteExtended(double v) {
    uint8_t b[10];
    // Always ten bytes on the stream, and ReadExtended gives the same finite value back.
    DoubleToExtendedBytes(v, b);
    WriteBuffer(b, sizeof b);
}

void TStream::WriteBytes(std::string_view bytes) { WriteBuffer(bytes.data(), bytes.size()); }

// ---- TMemoryStream ------------------------------------------------------------

TMemoryStream::TMemoryStream(std::string_view initial) : data_(initial.begin(), initial.end()) {}

size_t TMemoryStream::Read(void* buffer, size_t count) {
    // The position may lie beyond the end after a Seek; without this test the subtraction below
    // would wrap around.
    if (pos_ >= data_.size()) return 0;
    size_t n = std::min(count, data_.size() - pos_);
    std::memcpy(buffer, data_.data() + pos_, n);
    pos_ += n;
    return n;
}

size_t TMemoryStream::Write(const void* buffer, size_t count) {
    // The limit is tested by subtraction so that pos_ + count cannot overflow. The 0 returned
    // becomes an EWriteError in WriteBuffer.
    if (count == 0 || count > data_.max_size() || pos_ > data_.max_size() - count) return 0;
    if (pos_ == data_.size()) {
        // Appending (a page stream growing by megabytes): copied once, not
        // first filled with zeros.
        const auto* p = static_cast<const uint8_t*>(buffer);
        data_.insert(data_.end(), p, p + count);
    } else {
        // Also serves a position past the end, where resize fills the gap with zeros: size 4,
        // position 6 and 2 bytes give size 8, with bytes 4 and 5 zero.
        if (pos_ + count > data_.size()) data_.resize(pos_ + count);
        std::memcpy(data_.data() + pos_, buffer, count);
    }
    pos_ += count;
    return count;
}

int64_t TMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
    int64_t base = 0;
    switch (origin) {
        case TSeekOrigin::soBeginning: base = 0; break;
        case TSeekOrigin::soCurrent: base = static_cast<int64_t>(pos_); break;
        case TSeekOrigin::soEnd: base = static_cast<int64_t>(data_.size()); break;
    }
    int64_t np = 0;
    // The sum is checked before pos_ is touched, so a refused seek leaves the position where it
    // was.
    if (__builtin_add_overflow(base, offset, &np) || np < 0) throw EStreamError("Invalid stream position");
    pos_ = static_cast<size_t>(np);  // past the end is allowed; a write fills the gap
    return np;
}

void TMemoryStream::SetSize(int64_t newSize) {
    if (newSize < 0) throw EStreamError("Invalid stream size");
    data_.resize(static_cast<size_t>(newSize));
    // Shrinking pulls the position back to the new end; growing adds zero bytes and leaves it
    // alone.
    if (pos_ > data_.size()) pos_ = data_.size();
}

void TMemoryStream::Clear() {
    data_.clear();
    pos_ = 0;
}

void TMemoryStream::LoadFromStream(TStream& s) {
    s.SetPosition(0);
    int64_t size = s.GetSize();
    // Read into a separate buffer, so that a failing source leaves the present contents and
    // position untouched.
    std::vector<uint8_t> d(static_cast<size_t>(size));
    if (size) s.ReadBuffer(d.data(), d.size());
    data_ = std::move(d);
    pos_ = 0;
}

void TMemoryStream::LoadFromFile(const std::string& fileName) {
    TFileStream f(fileName, TFileMode::fmOpenRead);
    LoadFromStream(f);
}

void TMemoryStream::SaveToStream(TStream& s) {
    // Writes everything from the first byte, whatever pos_ is, and does not move it.
    if (!data_.empty()) s.WriteBuffer(data_.data(), data_.size());
}

void TMemoryStream::SaveToFile(const std::string& fileName) {
    TAtomicFileStream f(fileName);
    // If this throws, the destructor of f removes the temporary file and the old file stays as it
    // was.
    SaveToStream(f);
    f.Commit();
}

// ---- TFileStream ----------------------------------------------------------------

TFileStream::TFileStream(const std::string& fileName, TFileMode mode) : fileName_(fileName) {
    int flags = O_CLOEXEC;
    switch (mode) {
        case TFileMode::fmOpenRead: flags |= O_RDONLY; break;
        case TFileMode::fmOpenWrite: flags |= O_WRONLY; break;
        case TFileMode::fmOpenReadWrite: flags |= O_RDWR; break;
        case TFileMode::fmCreate: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
    }
    do {
        fd_ = ::open(fileName.c_str(), flags, 0666);
    } while (fd_ < 0 && errno == EINTR);
    if (fd_ < 0) {
        int err = errno;
        if (mode == TFileMode::fmCreate)
            throw EFCreateError("Cannot create file \"" + fileName + "\". " + ErrnoText(err));
        throw EFOpenError("Cannot open file \"" + fileName + "\". " + ErrnoText(err));
    }
    struct stat st {};
    // A folder can be opened for reading, so it is refused here rather than at the first read. The
    // descriptor is closed by hand because the destructor does not run when a constructor throws.
    if (::fstat(fd_, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd_);
        fd_ = -1;
        if (mode == TFileMode::fmCreate)
            throw EFCreateError("Cannot create file \"" + fileName + "\". " + ErrnoText(EISDIR));
        throw EFOpenError("Cannot open file \"" + fileName + "\". " + ErrnoText(EISDIR));
    }
}

TFileStream::~TFileStream() {
    if (fd_ >= 0) ::close(fd_);
}

size_t TFileStream::Read(void* buffer, size_t count) {
    for (;;) {
        ssize_t n = ::read(fd_, buffer, count);
        if (n >= 0) return static_cast<size_t>(n);
        // An I/O error must not look like the end of the file.
        if (errno != EINTR) throw EReadError(kReadError);
    }
}

size_t TFileStream::Write(const void* buffer, size_t count) {
    for (;;) {
        ssize_t n = ::write(fd_, buffer, count);
        if (n >= 0) return static_cast<size_t>(n);
        // Unlike Read, an error may be reported as 0 here, since 0 has no end-of-file meaning for
        // a write; WriteBuffer turns it into an EWriteError.
        if (errno != EINTR) return 0;
    }
}

int64_t TFileStream::Seek(int64_t offset, TSeekOrigin origin) {
    int whence = origin == TSeekOrigin::soBeginning ? SEEK_SET : origin == TSeekOrigin::soCurrent ? SEEK_CUR : SEEK_END;
    off_t r = ::lseek(fd_, static_cast<off_t>(offset), whence);
    if (r < 0) throw EStreamError("Invalid stream position");
    return static_cast<int64_t>(r);
}

void TFileStream::SetSize(int64_t newSize) {
    if (newSize < 0 || ::ftruncate(fd_, static_cast<off_t>(newSize)) != 0) throw EStreamError("Invalid stream size");
    // ftruncate leaves the file offset alone; left past the new end, the next write would make a
    // gap of zeros.
    if (GetPosition() > newSize) SetPosition(newSize);
}

void TFileStream::Flush() {
    // Waits until the system has passed the data to the storage device; TAtomicFileStream::Commit
    // depends on this before its rename.
    if (::fsync(fd_) != 0) throw EWriteError(kWriteError);
}

// ---- TAtomicFileStream ----------------------------------------------------------

TAtomicFileStream::TAtomicFileStream(const std::string& fileName) : target_(fileName) {
    // A unique name in the target's folder so the rename stays on one file
    // system; O_EXCL with the usual 0666 lets the umask apply as for any file.
    std::random_device rd;
    int fd = -1;
    int err = 0;
    // Only a name already taken is worth another try; any other error would repeat, so it ends the
    // loop and is reported.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, ".tmp-%08x", static_cast<unsigned>(rd()));
        temp_ = fileName + suffix;
        fd = ::open(temp_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        err = errno;
        if (fd < 0 && err != EEXIST) break;
    }
    if (fd < 0) throw EFCreateError("Cannot create file \"" + fileName + "\". " + ErrnoText(err));
    // A replaced file keeps its permissions.
    struct stat st {};
    if (::stat(fileName.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::fchmod(fd, st.st_mode & 07777);
    ::close(fd);
    // The destructor will not run if this constructor throws, so the temporary file has to be
    // removed here.
    try {
        file_ = std::make_unique<TFileStream>(temp_, TFileMode::fmOpenReadWrite);
    } catch (const std::exception& e) {
        ::unlink(temp_.c_str());
        throw EFCreateError("Cannot create file \"" + fileName + "\". " + e.what());
    }
}

TAtomicFileStream::~TAtomicFileStream() {
    // Also the path taken when an exception unwinds past the stream: the target is never touched
    // before Commit.
    if (!committed_) {
        file_.reset();
        ::unlink(temp_.c_str());
    }
}

// After Commit() the stream is closed: reads find nothing, writes fail.
size_t TAtomicFileStream::Read(void* buffer, size_t count) { return file_ ? file_->Read(buffer, count) : 0; }
size_t TAtomicFileStream::Write(const void* buffer, size_t count) { return file_ ? file_->Write(buffer, count) : 0; }
int64_t TAtomicFileStream::Seek(int64_t offset, TSeekOrigin origin) {
    if (!file_) throw EStreamError("Invalid stream position");
    return file_->Seek(offset, origin);
}
void TAtomicFileStream::SetSize(int64_t newSize) {
    if (!file_) throw EStreamError("Invalid stream size");
    file_->SetSize(newSize);
}

void TAtomicFileStream::Commit() {
    if (committed_) return;
    if (!file_) throw EWriteError(kWriteError);
    // The order matters: the data is flushed before the rename, so the target name never points to
    // a file whose contents are still unwritten. If the flush throws, committed_ stays false and
    // the destructor removes the temporary file.
    file_->Flush();
    file_.reset();
    if (::rename(temp_.c_str(), target_.c_str()) != 0) {
        ::unlink(temp_.c_str());
        committed_ = true;  // nothing left to remove
        throw EWriteError(kWriteError);
    }
    committed_ = true;
    // Comes after the rename because it is the folder's entry that has just changed.
    SyncFileFolder(target_);
}

// ---- TFileSetReplacement --------------------------------------------------------

namespace {

// A new empty file named after `near` with a random suffix, in its folder.
std::string CreateFileBeside(const std::string& near, const char* tag) {
    std::random_device rd;
    int err = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, ".%s-%08x", tag, static_cast<unsigned>(rd()));
        const std::string name = near + suffix;
        // O_EXCL makes the check and the creation one step, so two callers cannot get the same
        // name. The file is left in place to keep the name reserved.
        const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            return name;
        }
        err = errno;
        if (err != EEXIST) break;
    }
    throw EFCreateError("Cannot create file \"" + near + "\". " + ErrnoText(err));
}

bool RegularFileExists(const std::string& name) {
    struct stat st {};
    // stat follows symbolic links, so a link to a regular file counts as one; a folder does not.
    return ::stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

TFileSetReplacement::~TFileSetReplacement() {
    if (committed_) return;
    for (const TEntry& e : entries_) ::unlink(e.Temp.c_str());
}

// The returned name is already an empty file in the target's folder. The caller fills it before
// Commit, which only renames it.
std::string TFileSetReplacement::Add(const std::string& target) {
    TEntry e;
    e.Target = target;
    e.Temp = CreateFileBeside(target, "tmp");
    entries_.push_back(e);
    return e.Temp;
}

// Works in two passes, keeping all old files and then placing all new ones. Say A exists and B
// does not: A gets a second name, then both temporary files are renamed. If B's rename fails,
// RollBack puts the old A back and removes B's temporary file.
void TFileSetReplacement::Commit() {
    if (committed_) return;
    try {
        // The old files stay reachable under names of their own until every
        // new one is in place: a second link where the file system has them,
        // else the old file moved aside.
        for (TEntry& e : entries_) {
            if (!RegularFileExists(e.Target)) continue;
            // The name is reserved and then freed again, because link refuses a name that exists.
            const std::string kept = CreateFileBeside(e.Target, "old");
            ::unlink(kept.c_str());
            if (::link(e.Target.c_str(), kept.c_str()) != 0 && ::rename(e.Target.c_str(), kept.c_str()) != 0)
                throw EWriteError(kWriteError);
            // Recorded only once the old file really has this name, since RollBack renames
            // whatever is recorded here.
            e.Kept = kept;
        }
        for (TEntry& e : entries_) {
            if (::rename(e.Temp.c_str(), e.Target.c_str()) != 0) throw EWriteError(kWriteError);
            e.Placed = true;
        }
    } catch (...) {
        RollBack();
        // Whatever went wrong, callers see one exception type, also when CreateFileBeside threw
        // EFCreateError.
        throw EWriteError(kWriteError);
    }
    committed_ = true;
    // Old files go only now, when every target is in place and nothing can call for a roll back.
    for (const TEntry& e : entries_) {
        if (!e.Kept.empty()) ::unlink(e.Kept.c_str());
        SyncFileFolder(e.Target);
    }
}

void TFileSetReplacement::RollBack() {
    for (TEntry& e : entries_) {
        // A kept name means there was an old file to restore; Placed without one means the target
        // is new and must go. If the rename back fails, the old contents remain under the kept
        // name.
        if (!e.Kept.empty()) {
            // The old file back under its name (a new one placed is replaced);
            // a second link of a target never replaced stays behind, removed.
            if (::rename(e.Kept.c_str(), e.Target.c_str()) == 0) {
                ::unlink(e.Kept.c_str());
                e.Kept.clear();
            }
        } else if (e.Placed) {
            ::unlink(e.Target.c_str());  // there was none before
        }
        // A placed file no longer exists under its temporary name, so only the others are removed.
        if (!e.Placed) ::unlink(e.Temp.c_str());
        e.Placed = false;
    }
    committed_ = true;  // nothing of ours left to remove
}

// ---- whole files --------------------------------------------------------------

std::string ReadFileBytes(const std::string& fileName) {
    TFileStream f(fileName, TFileMode::fmOpenRead);
    std::string out;
    char buf[64 * 1024];
    // Reads until nothing more comes instead of asking for the size, which also suits files that
    // report a size of 0, such as those under /proc.
    for (;;) {
        size_t n = f.Read(buf, sizeof buf);
        if (n == 0) break;
        out.append(buf, n);
    }
    return out;
}

void WriteFileBytesAtomic(const std::string& fileName, std::string_view data) {
    TAtomicFileStream f(fileName);
    // A failed write throws before Commit, so readers of fileName see either the old contents or
    // all of data.
    f.WriteBytes(data);
    f.Commit();
}

}  // namespace qmx
