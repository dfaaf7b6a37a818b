// The page store of the report engine: recorded pages (enhanced metafiles)
// kept one after another in a growing byte image, the ".BRP" page file.
//
// Layout (little-endian, packed): a 120-byte header (u16 3, u16 50, a
// reserved byte, i32 page count at 5, f64 creation time at 9, a reserved
// byte, the compression flag at 18, 100 bytes 'H', a reserved byte), then one
// record per page: i32 page number, i32 absolute offset of the next record,
// the page's EMF image (or, compressed, i32 byte count N and the coded bits),
// i32 absolute offset of the record's own start. Earlier versions also wrote
// 124-byte aligned headers and 96- and 128-byte ones; all of them load.
//
// Page files are outside input: loading checks the whole record chain
// (numbers in order, offsets inside the file and moving forward, back links
// pointing home) before it replaces anything, and every damaged file or page
// raises ERpError.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/graphics/metafile.h"
#include "platform/rtl/files.h"
#include "platform/rtl/streams.h"
#include "reports/engine/rp_errors.h"

namespace qmx {

// The page image: in memory up to MemoryLimit bytes, then in a temporary
// "BRP" file of the given folder, which the stream deletes when destroyed.
// A stream opened on an existing file reads it and never deletes it. Every
// operation holds the stream's re-entrant lock.
class TRpStream : public TStream {
public:
    static constexpr int32_t kDefaultMemoryLimit = 250000;

    // In memory and empty; spills into tempFolder (which must outlive it).
    TRpStream(int32_t memoryLimit, TTempFolder& tempFolder);
    // On an existing file, read-only (EFOpenError); MemoryLimit 0, no spill file.
    static std::unique_ptr<TRpStream> CreateFromFile(const std::string& fileName);
    ~TRpStream() override;
    TRpStream(const TRpStream&) = delete;
    TRpStream& operator=(const TRpStream&) = delete;

    size_t Read(void* buffer, size_t count) override;
    // Writes; the write that takes an in-memory image above MemoryLimit moves
    // it into the spill file, where writing goes on.
    size_t Write(const void* buffer, size_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    int64_t GetSize() override;
    void SetSize(int64_t newSize) override;

    // Copies the whole image from its start into target (10240-byte steps).
    void SaveToStream(TStream& target);
    // Saves an image that lives in its own spill file as fileName by renaming
    // that file, flushed to the disk, over it in one step: the bytes a copy would write, the permissions a copy
    // would leave, without reading and writing megabytes of pictures again.
    // Only a plain file (or none) of the same file system is replaced. The
    // stream then reads on from fileName, which it no longer deletes, and
    // takes no more writes. True at once when fileName is the file the
    // stream reads from (loaded or moved). False, and nothing changed, for
    // an image in memory or any failure: the caller copies.
    bool MoveToFile(const std::string& fileName);

    // The header length the image's first page lies behind: the first of 124,
    // 120, 96 and 128 followed by a record whose metafile carries "EMF" (at
    // header + 49); else the first "EMF" among offsets 0..1001, less 49; else
    // 128. The position is kept.
    int HeaderLength();
    // Converts a 124-byte header image in place to the 120-byte layout when
    // the probe answers 124 (buffer: at least 124 bytes).
    void ReadOldHeader(uint8_t* buffer);

    void LockStream() { lock_.lock(); }
    void UnlockStream() { lock_.unlock(); }

    bool InMemory() const { return inMemory_; }
    int32_t MemoryLimit() const { return memoryLimit_; }
    // The spill file's name; empty while in memory and for streams opened on a file.
    const std::string& SpillFileName() const { return spillFile_; }

private:
    friend class TRpPageList;
    TRpStream() = default;
    // The probe; found is false when it fell back to 128.
    int Probe(bool& found);
    std::recursive_mutex lock_;
    bool inMemory_ = true;
    int32_t memoryLimit_ = 0;
    TTempFolder* tempFolder_ = nullptr;
    std::unique_ptr<TMemoryStream> memory_;
    std::unique_ptr<TFileStream> file_;
    std::string spillFile_;
    // The file a stream opened on a file, or moved into one, reads from.
    std::string sourceFile_;
    // A stream opened on a file reads through a 64 KiB window of it (a
    // record's fields and the pages that follow cost no system call each),
    // larger pieces straight; its size is taken once.
    bool readOnly_ = false;
    int64_t pos_ = 0;
    int64_t filePos_ = 0;
    int64_t size_ = 0;
    int64_t windowStart_ = 0;
    size_t windowLen_ = 0;
    std::unique_ptr<uint8_t[]> window_;
};

// The adaptive prefix coder of compressed pages: a splay tree over the 256
// byte values, rebuilt for every page. Bits fill each byte from bit 0.
class TRpCompress {
public:
    // compressing: codes bytes onto stream. Otherwise decodes from stream,
    // reading at most inputLimit bytes (ERpError when a code runs past them);
    // the stream may then stand anywhere within those bytes.
    TRpCompress(TStream& stream, bool compressing, int64_t inputLimit = INT64_MAX);
    TRpCompress(const TRpCompress&) = delete;
    TRpCompress& operator=(const TRpCompress&) = delete;

    void CompressByte(uint8_t b);
    uint8_t ExpandByte();
    // Compressing: writes what is buffered and a last partial byte (unused
    // high bits 0). Call it once, after the last CompressByte.
    void Finish();

    // Whole-buffer forms.
    static std::vector<uint8_t> Compress(const uint8_t* data, size_t size);
    // ERpError when the code is damaged or ends before count bytes.
    static std::vector<uint8_t> Expand(const uint8_t* coded, size_t size, size_t count);

private:
    void Splay(uint8_t b);
    void Flush();
    uint8_t up_[513];
    uint16_t left_[256];
    uint16_t right_[256];
    int bitIndex_ = 0;
    uint8_t current_ = 0;
    bool compressing_;
    TStream& stream_;
    int64_t inputLeft_;
    std::vector<uint8_t> buffer_;
    size_t bufferPos_ = 0;
};

// The pages of one report: the header and page records in a TRpStream.
// AddPage and GetPage hold the list's re-entrant lock for their whole walk.
class TRpPageList {
public:
    static constexpr int kHeaderSize = 120;

    TRpPageList();
    ~TRpPageList();
    TRpPageList(const TRpPageList&) = delete;
    TRpPageList& operator=(const TRpPageList&) = delete;

    int32_t PageCount() const { return pageCount_; }
    // Pages are written coded when set. Loading a file sets it to how the
    // file's pages are stored.
    bool GetCompression() const { return compression_; }
    void SetCompression(bool v) {
        if (v != compression_) loadedLast_.reset();
        compression_ = v;
    }

    // The image the pages live in (none when created). The list owns it;
    // TakeStream hands it back to an owner that frees it itself.
    TRpStream* Stream() const { return stream_.get(); }
    void SetStream(std::unique_ptr<TRpStream> stream);
    std::unique_ptr<TRpStream> TakeStream();

    // PageCount := 0; the stream is left as it is.
    void Clear();
    // Appends the metafile's EMF image as the next page; the first page
    // writes the header first. Needs a stream (ERpError without).
    void AddPage(const TMetafile& metafile);
    // A new metafile of page n; none when n is outside 1..PageCount.
    // ERpError when the page's record or image is damaged.
    std::unique_ptr<TMetafile> GetPage(int32_t n);
    // Opens the file read-only, checks its header and whole record chain and
    // its last page, then takes it over. ERpError for a damaged file,
    // EFOpenError for a missing one; either way the list keeps what it had.
    // The last page read for the check is kept for the first GetPage of it,
    // so that reading the pages in order reads each once.
    void LoadFromFile(const std::string& fileName);
    // Writes the whole image to the file through a temporary file renamed
    // over it, so a failed save leaves the old file whole and a list loaded
    // from that very file can be saved under its name.
    void SaveToFile(const std::string& fileName);
    // Rewrites the header with the final page count.
    void Finish();

    void ReadFileHeader();
    void WriteFileHeader();
    void SeekToFirstPage();
    void SeekToLastPage();
    // Moves to the start of page n's record along the chain (forward or back
    // from the current record); ERpError when the chain is broken.
    void SeekToPage(int32_t n);

    void LockList() { lock_.lock(); }
    void UnlockList() { lock_.unlock(); }

private:
    TRpStream& RequireStream();
    int32_t ReadRecordInt(int64_t at);
    std::recursive_mutex lock_;
    int32_t pageCount_ = 0;
    bool compression_ = false;
    int headerLength_ = kHeaderSize;
    int64_t cursor_ = -1;  // where the list last left the stream
    std::unique_ptr<TRpStream> stream_;
    // The last page as LoadFromFile read it from the (read-only) file, until
    // the first GetPage of it or any change of the list.
    std::unique_ptr<TMetafile> loadedLast_;
};

}  // namespace qmx
