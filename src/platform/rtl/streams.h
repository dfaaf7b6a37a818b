// Byte streams with little-endian typed I/O, as the measurement files, the
// component stream and the page files use them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/sysutils.h"

namespace qmx {

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

class TStream {
public:
    virtual ~TStream() = default;

    // Reads up to count bytes; returns the number read (0 at the end).
    virtual size_t Read(void* buffer, size_t count) = 0;
    // Writes up to count bytes; returns the number written.
    virtual size_t Write(const void* buffer, size_t count) = 0;
    // Returns the new position.
    virtual int64_t Seek(int64_t offset, TSeekOrigin origin) = 0;
    virtual void SetSize(int64_t newSize);  // default: EStreamError

    int64_t GetPosition() { return Seek(0, TSeekOrigin::soCurrent); }
    void SetPosition(int64_t pos) { Seek(pos, TSeekOrigin::soBeginning); }
    virtual int64_t GetSize();
    int64_t Remaining() { return GetSize() - GetPosition(); }

    // Whole-buffer forms: EReadError / EWriteError when short.
    void ReadBuffer(void* buffer, size_t count);
    void WriteBuffer(const void* buffer, size_t count);
    // Copies count bytes from source (0: the whole source from its start).
    int64_t CopyFrom(TStream& source, int64_t count);

    // Little-endian typed I/O; reads raise EReadError at the end of the stream.
    uint8_t ReadUInt8();
    int8_t ReadInt8();
    uint16_t ReadUInt16();
    int16_t ReadInt16();
    uint32_t ReadUInt32();
    int32_t ReadInt32();
    int64_t ReadInt64();
    float ReadSingle();
    double ReadDouble();
    // 80-bit x87 extended, converted to double.
    double ReadExtended();
    std::string ReadBytes(size_t count);

    void WriteUInt8(uint8_t v);
    void WriteInt8(int8_t v);
    void WriteUInt16(uint16_t v);
    void WriteInt16(int16_t v);
    void WriteUInt32(uint32_t v);
    void WriteInt32(int32_t v);
    void WriteInt64(int64_t v);
    void WriteSingle(float v);
    void WriteDouble(double v);
    void WriteExtended(double v);
    void WriteBytes(std::string_view bytes);
};

class TMemoryStream : public TStream {
public:
    TMemoryStream() = default;
    explicit TMemoryStream(std::string_view initial);
    size_t Read(void* buffer, size_t count) override;
    size_t Write(const void* buffer, size_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    void SetSize(int64_t newSize) override;
    int64_t GetSize() override { return static_cast<int64_t>(data_.size()); }
    void Clear();
    const uint8_t* Memory() const { return data_.data(); }
    std::string DataString() const { return std::string(data_.begin(), data_.end()); }
    void LoadFromStream(TStream& s);
    void LoadFromFile(const std::string& fileName);  // EFOpenError
    void SaveToStream(TStream& s);
    void SaveToFile(const std::string& fileName);  // EFCreateError; written atomically

private:
    std::vector<uint8_t> data_;
    size_t pos_ = 0;
};

// File open modes.
enum class TFileMode { fmOpenRead, fmOpenWrite, fmOpenReadWrite, fmCreate };

class TFileStream : public TStream {
public:
    // fmCreate creates or truncates. EFOpenError / EFCreateError on failure.
    TFileStream(const std::string& fileName, TFileMode mode);
    ~TFileStream() override;
    TFileStream(const TFileStream&) = delete;
    TFileStream& operator=(const TFileStream&) = delete;
    size_t Read(void* buffer, size_t count) override;
    size_t Write(const void* buffer, size_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    void SetSize(int64_t newSize) override;
    const std::string& FileName() const { return fileName_; }
    // Flushes to the disk (fsync).
    void Flush();

private:
    std::string fileName_;
    int fd_ = -1;
};

// Writes a file under a temporary name in the target folder and renames it
// over the target when Commit() is called; destroyed without Commit(), it
// removes the temporary file and leaves any previous file untouched.
class TAtomicFileStream : public TStream {
public:
    explicit TAtomicFileStream(const std::string& fileName);  // EFCreateError
    ~TAtomicFileStream() override;
    TAtomicFileStream(const TAtomicFileStream&) = delete;
    TAtomicFileStream& operator=(const TAtomicFileStream&) = delete;
    size_t Read(void* buffer, size_t count) override;
    size_t Write(const void* buffer, size_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    void SetSize(int64_t newSize) override;
    void Commit();  // EWriteError when flushing or renaming fails
    // The temporary file, for a writer that opens it by name.
    const std::string& TempName() const { return temp_; }

private:
    std::string target_;
    std::string temp_;
    std::unique_ptr<TFileStream> file_;
    bool committed_ = false;
};

// A set of files that belong together, replaced all or none: each new file
// is written whole under a temporary name beside its target (Add gives the
// name; the caller writes it), then Commit puts them all in place. Destroyed
// without Commit, or when Commit fails, it removes every temporary, and every
// target holds what it held before (an old file, or none).
class TFileSetReplacement {
public:
    TFileSetReplacement() = default;
    ~TFileSetReplacement();
    TFileSetReplacement(const TFileSetReplacement&) = delete;
    TFileSetReplacement& operator=(const TFileSetReplacement&) = delete;
    // A fresh empty temporary beside target, for the new file. EFCreateError.
    std::string Add(const std::string& target);
    // EWriteError, the targets as they were.
    void Commit();

private:
    struct TEntry {
        std::string Target, Temp, Kept;  // Kept: the old file's name while the set is put in place
        bool Placed = false;
    };
    void RollBack();
    std::vector<TEntry> entries_;
    bool committed_ = false;
};

// The 80-bit x87 extended format (10 bytes, little-endian) and double: reading
// rounds to nearest (ties to even), overflows to infinity, keeps NaN and sign;
// writing is exact.
double ExtendedBytesToDouble(const uint8_t bytes[10]);
void DoubleToExtendedBytes(double v, uint8_t bytes[10]);

// Whole-file helpers.
std::string ReadFileBytes(const std::string& fileName);  // EFOpenError
void WriteFileBytesAtomic(const std::string& fileName, std::string_view data);  // EFCreateError/EWriteError

}  // namespace qmx
