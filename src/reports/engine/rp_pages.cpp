/*
 * Keeps a report's pages as a chain of records behind a header, in a stream that starts in memory,
 * moves to a temporary file past a size limit, or reads a saved file. A record holds the page
 * number, the next record's offset, the metafile image (plain or splay-coded) and its own start as
 * a back link, so the chain can be walked both ways. Pages are appended at the end, and the header
 * gets the final page count only when the list is finished, so that must come before saving.
 * Loading checks the whole chain on a separate list before the current one changes. List and
 * stream have recursive locks; where both are held, the list's is taken first.
 */
#include "reports/engine/rp_pages.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "platform/rtl/sysutils.h"

namespace qmx {

namespace {

constexpr int64_t kCopyStep = 10240;
// Header lengths tried first, in this order; the first one that puts "EMF" in the right place
// wins.
constexpr int kProbeLengths[] = {124, 120, 96, 128};
// Last offset at which the scan looks for "EMF", so the longest header it can report is 1001 - 49
// = 952 bytes.
constexpr int64_t kProbeScanLast = 1001;
// Record: page number, next-record offset, back link.
constexpr int64_t kRecordOverhead = 12;

// Low byte first, whatever the host's byte order or the alignment of p: 300 is stored as 2C 01 00
// 00.
void PutI32(uint8_t* p, int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    p[0] = static_cast<uint8_t>(u);
    p[1] = static_cast<uint8_t>(u >> 8);
    p[2] = static_cast<uint8_t>(u >> 16);
    p[3] = static_cast<uint8_t>(u >> 24);
}

// The bytes are joined as unsigned values, so a top byte of 80 or more does not shift into the
// sign bit of an int.
int32_t GetI32(const uint8_t* p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

[[noreturn]] void Damaged(const std::string& what) { throw ERpError("Damaged page file: " + what); }

using TLock = std::lock_guard<std::recursive_mutex>;

}  // namespace

// ---- TRpStream ---------------------------------------------------------------------------------

TRpStream::TRpStream(int32_t memoryLimit, TTempFolder& tempFolder)
    : memoryLimit_(memoryLimit), tempFolder_(&tempFolder), memory_(std::make_unique<TMemoryStream>()) {}

std::unique_ptr<TRpStream> TRpStream::CreateFromFile(const std::string& fileName) {
    std::unique_ptr<TRpStream> s(new TRpStream());
    s->inMemory_ = false;
    s->file_ = std::make_unique<TFileStream>(fileName, TFileMode::fmOpenRead);
    s->readOnly_ = true;
    s->sourceFile_ = fileName;
    // Taken once: reads stop at this size and seeks from the end count from it.
    s->size_ = s->file_->GetSize();
    return s;
}

// The file is closed before it is deleted, since Windows may refuse to delete an open one. After
// MoveToFile has given the spill file its new name, spillFile_ is empty and nothing is deleted
// here.
TRpStream::~TRpStream() {
    memory_.reset();
    file_.reset();
    if (!spillFile_.empty()) {
        DeleteFile(spillFile_);
        if (FileExists(spillFile_)) DeleteFile(spillFile_);
    }
}

// A writable stream passes the read straight on. A read-only one keeps its own position, pos_,
// apart from the file's real one, filePos_, and serves small reads from a 64 KB window. Reading 4
// bytes at 100 fills the window from 100 on, so the next integers of the record cost no further
// file access.
size_t TRpStream::Read(void* buffer, size_t count) {
    TLock hold(lock_);
    if (!readOnly_) return inMemory_ ? memory_->Read(buffer, count) : file_->Read(buffer, count);
    constexpr size_t kWindow = 65536;
    auto* out = static_cast<uint8_t*>(buffer);
    size_t done = 0;
    while (done < count && pos_ < size_) {
        const int64_t windowEnd = windowStart_ + static_cast<int64_t>(windowLen_);
        if (pos_ >= windowStart_ && pos_ < windowEnd) {
            const size_t n =
                static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(count - done), windowEnd - pos_));
            std::memcpy(out + done, window_.get() + (pos_ - windowStart_), n);
            pos_ += static_cast<int64_t>(n);
            done += n;
            continue;
        }
        if (filePos_ != pos_) filePos_ = file_->Seek(pos_, TSeekOrigin::soBeginning);
        // A large remainder goes directly to the caller's buffer. With 100 bytes left in the
        // window and 70000 asked for, 100 are copied and 69900 read from the file. The window
        // still describes valid bytes of the file afterwards, so it is kept.
        if (count - done >= kWindow) {
            const size_t got = file_->Read(out + done, count - done);
            pos_ += static_cast<int64_t>(got);
            filePos_ = pos_;
            done += got;
            break;
        }
        if (!window_) window_.reset(new uint8_t[kWindow]);
        windowLen_ = file_->Read(window_.get(), kWindow);
        windowStart_ = pos_;
        filePos_ = pos_ + static_cast<int64_t>(windowLen_);
        // The file gave nothing although size_ promised more; without this the loop would not end.
        if (windowLen_ == 0) break;
    }
    return done;
}

size_t TRpStream::Write(const void* buffer, size_t count) {
    TLock hold(lock_);
    if (readOnly_) return 0;
    if (!inMemory_) return file_->Write(buffer, count);
    const int64_t position = memory_->GetPosition();
    const int64_t end = position + static_cast<int64_t>(count);
    // Only growth counts, so overwriting earlier bytes does not spill by itself. With a limit of
    // 1000 and a position of 980, 20 bytes still fit in memory, while 21 would end at 1001 and
    // move the image to a file.
    if (count == 0 || std::max(memory_->GetSize(), end) <= memoryLimit_) return memory_->Write(buffer, count);
    {
        // Move the image into a spill file, this write included; the file
        // gets the bytes the memory would have held, without first copying
        // a page of megabytes into the memory only to copy it out again.
        // The in-memory image (with this write) stays in force when that
        // fails, and the failure reaches the writer.
        std::string name = tempFolder_->CreateTempFile("BRP", ".tmp");
        try {
            auto file = std::make_unique<TFileStream>(name, TFileMode::fmOpenReadWrite);
            file->WriteBuffer(memory_->Memory(), static_cast<size_t>(memory_->GetSize()));
            // The write may land in the middle of the image, as when AddPage patches an offset.
            // Afterwards the file stands at position + count, just where the memory stream would
            // have stood.
            file->Seek(position, TSeekOrigin::soBeginning);
            file->WriteBuffer(buffer, count);
            file_ = std::move(file);
        } catch (...) {
            DeleteFile(name);
            memory_->Write(buffer, count);
            throw;
        }
        // Members change only after both writes succeeded. From here on the destructor owns the
        // deletion of the spill file.
        spillFile_ = std::move(name);
        memory_.reset();
        inMemory_ = false;
    }
    return count;
}

// For a read-only stream this only moves pos_; Read moves the file when it has to. Positions past
// the end are accepted and read as 0 bytes, while those before the start throw: with 100 bytes, -4
// from the end gives 96 and -101 is refused.
int64_t TRpStream::Seek(int64_t offset, TSeekOrigin origin) {
    TLock hold(lock_);
    if (!readOnly_) return inMemory_ ? memory_->Seek(offset, origin) : file_->Seek(offset, origin);
    const int64_t base = origin == TSeekOrigin::soBeginning ? 0 : origin == TSeekOrigin::soCurrent ? pos_ : size_;
    if (offset < -base) throw EStreamError("Invalid stream position");
    pos_ = base + offset;
    return pos_;
}

int64_t TRpStream::GetSize() {
    TLock hold(lock_);
    if (readOnly_) return size_;
    return inMemory_ ? memory_->GetSize() : file_->GetSize();
}

void TRpStream::SetSize(int64_t newSize) {
    TLock hold(lock_);
    if (readOnly_) throw EStreamError("Invalid stream size");
    if (inMemory_) memory_->SetSize(newSize);
    else file_->SetSize(newSize);
}

// Copies from the start whatever the position was, and leaves the position at the end. The lock is
// held throughout, so no other thread can move the position between two steps.
void TRpStream::SaveToStream(TStream& target) {
    TLock hold(lock_);
    Seek(0, TSeekOrigin::soBeginning);
    std::vector<uint8_t> buf(kCopyStep);
    for (;;) {
        const size_t got = Read(buf.data(), buf.size());
        if (got == 0) break;
        target.WriteBuffer(buf.data(), got);
    }
}

// Gives the spill file the target's name instead of copying its bytes. True means fileName holds
// the contents; false means nothing was moved and the caller still has to copy.
bool TRpStream::MoveToFile(const std::string& fileName) {
    namespace fs = std::filesystem;
    TLock hold(lock_);
    std::error_code ec;
    // Saved onto the file it reads from: the bytes are there already, and a
    // copy would empty the file before reading it.
    if (!sourceFile_.empty() && !fileName.empty() && fs::equivalent(sourceFile_, fileName, ec)) return true;
    // Only an open spill file can be renamed: an image in memory has no file, and a loaded file
    // belongs to somebody else.
    if (inMemory_ || readOnly_ || !file_ || spillFile_.empty() || fileName.empty()) return false;
    // A link is written through by a copy, so it is left to the copy.
    const fs::file_status was = fs::symlink_status(fileName, ec);
    const bool existed = fs::exists(was);
    if (existed) {
        // With several hard links, a rename would replace just this name and leave the others on
        // the old contents, so that case is also left to the copy.
        if (!fs::is_regular_file(was) || fs::hard_link_count(fileName, ec) != 1 || ec) return false;
    } else {
        try {
            TFileStream made(fileName, TFileMode::fmCreate);  // the permissions a new copy gets
        } catch (...) {
            return false;
        }
    }
    // Refused, the name is left as it was found: an old file whole, a name
    // made only for its permissions gone again.
    auto refuse = [&] {
        std::error_code ignored;
        if (!existed) fs::remove(fileName, ignored);
        return false;
    };
    // A rename carries the spill file's own permissions along, so it first takes those of the file
    // it replaces.
    const fs::perms mode = fs::status(fileName, ec).permissions();
    if (ec) return refuse();
    fs::permissions(spillFile_, mode, ec);
    if (ec) return refuse();
    // On the disk before it takes the name, then renamed over the old file
    // in one step: whatever fails, the name holds the old file or the new.
    try {
        file_->Flush();
    } catch (...) {
        return refuse();
    }
    fs::rename(spillFile_, fileName, ec);
    // A rename fails, for example, when the temporary folder and the target are on different
    // volumes.
    if (ec) return refuse();
    SyncFileFolder(fileName);
    // The open file is now fileName's: read on from it as from a loaded file.
    spillFile_.clear();
    sourceFile_ = fileName;
    // The caller's position survives the change to read-only mode.
    pos_ = file_->Seek(0, TSeekOrigin::soCurrent);
    filePos_ = pos_;
    size_ = file_->GetSize();
    // filePos_ must be the file's true position, because Read skips its seek when filePos_ equals
    // pos_.
    file_->Seek(filePos_, TSeekOrigin::soBeginning);
    windowStart_ = 0;
    windowLen_ = 0;
    // From now on Write takes no bytes and SetSize throws.
    readOnly_ = true;
    return true;
}

// Works out the header length from where the first page's metafile signature stands, and puts the
// position back afterwards. When there is no signature, found is false and the result is 128.
int TRpStream::Probe(bool& found) {
    TLock hold(lock_);
    const int64_t keep = GetPosition();
    const int64_t size = GetSize();
    found = true;
    int result = 128;
    auto emfAt = [&](int64_t p) {
        if (p < 0 || p + 3 > size) return false;
        char b[3];
        Seek(p, TSeekOrigin::soBeginning);
        return Read(b, 3) == 3 && std::memcmp(b, "EMF", 3) == 0;
    };
    bool done = false;
    for (int l : kProbeLengths) {
        // The first record begins with 8 bytes of page number and offset, and a metafile header
        // has its signature " EMF" at byte 40, so the E is at 8 + 41 = 49. After a 120-byte header
        // it stands at 169.
        if (emfAt(l + 49)) {
            result = l;
            done = true;
            break;
        }
    }
    if (!done) {
        // No usual length matched, so the start of the file is read once and searched in memory. A
        // file under 4 bytes makes last negative and skips the search.
        const int64_t last = std::min(size - 4, kProbeScanLast);
        std::vector<uint8_t> b;
        if (last >= 0) {
            b.resize(static_cast<size_t>(last + 3));
            Seek(0, TSeekOrigin::soBeginning);
            b.resize(Read(b.data(), b.size()));
        }
        found = false;
        for (int64_t p = 0; p <= last && p + 3 <= static_cast<int64_t>(b.size()); ++p) {
            if (std::memcmp(b.data() + p, "EMF", 3) == 0) {
                // Negative when "EMF" stands before byte 49; ReadFileHeader refuses such a length.
                result = static_cast<int>(p - 49);
                found = true;
                break;
            }
        }
    }
    Seek(keep, TSeekOrigin::soBeginning);
    return result;
}

int TRpStream::HeaderLength() {
    bool found = false;
    return Probe(found);
}

// A 124-byte header keeps its fields at aligned offsets with gaps between them. They are packed to
// the offsets ReadFileHeader uses, so the page count moves from byte 8 to byte 5. The buffer needs
// at least 123 bytes; with any other header length it stays as it is.
void TRpStream::ReadOldHeader(uint8_t* buffer) {
    if (HeaderLength() != 124) return;
    uint8_t packed[TRpPageList::kHeaderSize] = {};
    std::memcpy(packed + 0, buffer + 0, 2);  // 3
    std::memcpy(packed + 2, buffer + 2, 2);  // 50
    packed[4] = buffer[4];
    std::memcpy(packed + 5, buffer + 8, 4);  // page count
    std::memcpy(packed + 9, buffer + 12, 8);  // creation time
    packed[17] = buffer[20];
    packed[18] = buffer[21];  // compression flag
    std::memcpy(packed + 19, buffer + 22, 101);  // fill and the last byte
    std::memcpy(buffer, packed, sizeof packed);
}

// ---- TRpCompress -------------------------------------------------------------------------------

TRpCompress::TRpCompress(TStream& stream, bool compressing, int64_t inputLimit)
    : compressing_(compressing), stream_(stream), inputLeft_(inputLimit) {
    // The code tree starts balanced: inner nodes are 0 to 255, and byte b is leaf 256 + b. The 256
    // inner nodes have 257 leaves, so leaf 512 is left over. Parents are always inner nodes and
    // fit in a byte. Writer and reader must start from this same tree.
    for (int i = 1; i <= 512; ++i) up_[i] = static_cast<uint8_t>((i - 1) / 2);
    up_[0] = 0;
    for (int i = 0; i < 256; ++i) {
        left_[i] = static_cast<uint16_t>(2 * i + 1);
        right_[i] = static_cast<uint16_t>(2 * i + 2);
    }
    // When expanding, 8 means the current byte is used up, so the first bit asked for loads one.
    bitIndex_ = compressing ? 0 : 8;
}

// Moves the byte's leaf up by swapping it with its parent's sibling, then goes on from the
// grandparent, so frequent bytes get short codes. On a fresh tree byte 0 is leaf 256 under 127,
// eight levels deep; after one call its path is 0, 3, 15, 63, 256 and its next code has four bits.
// Compressing and expanding must call this after the same bytes, or later codes no longer match.
void TRpCompress::Splay(uint8_t b) {
    unsigned a = b + 256u;
    do {
        const unsigned c = up_[a];
        if (c != 0) {
            const unsigned d = up_[c];
            unsigned b2 = left_[d];
            if (c == b2) {
                b2 = right_[d];
                right_[d] = static_cast<uint16_t>(a);
            } else {
                left_[d] = static_cast<uint16_t>(a);
            }
            if (left_[c] == a) left_[c] = static_cast<uint16_t>(b2);
            else right_[c] = static_cast<uint16_t>(b2);
            up_[a] = static_cast<uint8_t>(d);
            up_[b2] = static_cast<uint8_t>(c);
            a = d;
        } else {
            a = c;
        }
    } while (a != 0);
}

void TRpCompress::CompressByte(uint8_t b) {
    // Bits from the leaf up; emitted root first.
    bool bits[256];
    int n = 0;
    unsigned x = b + 256u;
    do {
        const unsigned parent = up_[x];
        bits[n++] = right_[parent] == x;
        x = parent;
    } while (x != 0);
    while (n > 0) {
        // Bits fill each byte from the lowest up. The first byte 0 on a fresh tree is coded as
        // seven 0 bits and a 1, which gives 80 hex.
        if (bits[--n]) current_ = static_cast<uint8_t>(current_ | (1u << bitIndex_));
        if (++bitIndex_ == 8) {
            buffer_.push_back(current_);
            current_ = 0;
            bitIndex_ = 0;
            if (buffer_.size() >= 65536) Flush();
        }
    }
    Splay(b);
}

// Walks from the root to a leaf, one bit a step.
uint8_t TRpCompress::ExpandByte() {
    unsigned node = 0;
    while (node < 256) {
        if (bitIndex_ == 8) {
            if (bufferPos_ == buffer_.size()) {
                // Never asks for more than is left of the input limit, so reading ahead does not
                // run into what follows the coded data.
                const int64_t want = std::min<int64_t>(inputLeft_, 65536);
                buffer_.resize(static_cast<size_t>(std::max<int64_t>(want, 0)));
                buffer_.resize(want > 0 ? stream_.Read(buffer_.data(), buffer_.size()) : 0);
                bufferPos_ = 0;
                if (buffer_.empty()) throw ERpError("Damaged page file: coded page ends early");
                inputLeft_ -= static_cast<int64_t>(buffer_.size());
            }
            current_ = buffer_[bufferPos_++];
            bitIndex_ = 0;
        }
        const bool bit = (current_ >> bitIndex_) & 1u;
        ++bitIndex_;
        node = bit ? right_[node] : left_[node];
    }
    // Node 512 is a leaf no byte codes to.
    if (node > 511) throw ERpError("Damaged page file: bad code");
    const auto b = static_cast<uint8_t>(node - 256);
    Splay(b);
    return b;
}

void TRpCompress::Flush() {
    if (!buffer_.empty()) stream_.WriteBuffer(buffer_.data(), buffer_.size());
    buffer_.clear();
}

// The last byte is filled up with 0 bits. The code has no end mark, so the reader must know the
// plain length and stop there. Two bytes of 0 become 80 0F hex, the upper half of the second byte
// being filling.
void TRpCompress::Finish() {
    if (!compressing_) return;
    if (bitIndex_ != 0) {
        buffer_.push_back(current_);
        current_ = 0;
        bitIndex_ = 0;
    }
    Flush();
}

std::vector<uint8_t> TRpCompress::Compress(const uint8_t* data, size_t size) {
    TMemoryStream out;
    TRpCompress c(out, true);
    for (size_t i = 0; i < size; ++i) c.CompressByte(data[i]);
    c.Finish();
    return std::vector<uint8_t>(out.Memory(), out.Memory() + out.GetSize());
}

std::vector<uint8_t> TRpCompress::Expand(const uint8_t* coded, size_t size, size_t count) {
    // Each byte costs at least one bit, so 10 coded bytes can give at most 80. Checking first
    // keeps a wrong length from allocating a huge buffer.
    if (count > size * 8) throw ERpError("Damaged page file: coded length too large");
    TMemoryStream in(std::string_view(reinterpret_cast<const char*>(coded), size));
    TRpCompress c(in, false, static_cast<int64_t>(size));
    std::vector<uint8_t> out(count);
    for (size_t i = 0; i < count; ++i) out[i] = c.ExpandByte();
    return out;
}

// ---- TRpPageList -------------------------------------------------------------------------------

TRpPageList::TRpPageList() = default;
TRpPageList::~TRpPageList() = default;

// The cached last page belongs to the old stream and goes with it. The page count is not touched
// here; it comes from ReadFileHeader or Clear.
void TRpPageList::SetStream(std::unique_ptr<TRpStream> stream) {
    TLock hold(lock_);
    loadedLast_.reset();
    stream_ = std::move(stream);
    headerLength_ = kHeaderSize;
}

std::unique_ptr<TRpStream> TRpPageList::TakeStream() {
    TLock hold(lock_);
    loadedLast_.reset();
    return std::move(stream_);
}

void TRpPageList::Clear() {
    TLock hold(lock_);
    loadedLast_.reset();
    pageCount_ = 0;
}

TRpStream& TRpPageList::RequireStream() {
    if (!stream_) throw ERpError("The page list has no stream");
    return *stream_;
}

// Leaves the stream just behind the integer, which GetPage relies on.
int32_t TRpPageList::ReadRecordInt(int64_t at) {
    TRpStream& s = RequireStream();
    uint8_t b[4];
    s.Seek(at, TSeekOrigin::soBeginning);
    if (at < 0 || s.Read(b, 4) != 4) Damaged("record outside the file");
    return GetI32(b);
}

// Layout: 3 at byte 0, 50 at byte 2, the page count at 5, the time as a double at 9, the
// compression flag at 18 and the fill from 19 to 118. ReadFileHeader knows its own files by these
// values, so both must change together.
void TRpPageList::WriteFileHeader() {
    TLock hold(lock_);
    TRpStream& s = RequireStream();
    uint8_t h[kHeaderSize] = {};  // reserved bytes 0
    h[0] = 3;
    h[2] = 50;
    PutI32(h + 5, pageCount_);
    const double now = Now();
    std::memcpy(h + 9, &now, 8);
    h[18] = compression_ ? 1 : 0;
    std::memset(h + 19, 0x48, 100);
    TLock sh(s.lock_);
    s.Seek(0, TSeekOrigin::soBeginning);
    s.WriteBuffer(h, sizeof h);
    headerLength_ = kHeaderSize;
}

// Members are set only at the end, so a refused header leaves the list's count, header length and
// compression as they were.
void TRpPageList::ReadFileHeader() {
    TLock hold(lock_);
    TRpStream& s = RequireStream();
    TLock sh(s.lock_);
    const int64_t size = s.GetSize();
    uint8_t h[128] = {};
    s.Seek(0, TSeekOrigin::soBeginning);
    const size_t got = s.Read(h, kHeaderSize);
    // This writer's own header first: its length and compression flag are
    // known, and coded pages may hold "EMF" anywhere, where the probe below
    // would take it for a first metafile's signature.
    bool own = got == kHeaderSize && h[0] == 3 && h[1] == 0 && h[2] == 50 && h[3] == 0 && h[18] <= 1;
    for (int i = 19; own && i < 119; ++i) own = h[i] == 0x48;
    // With no pages there is no first record to test, and the header bytes alone decide.
    if (own && GetI32(h + 5) > 0) {
        // A longer foreign header may look the same; its first record does not start at 120.
        uint8_t first[4];
        s.Seek(kHeaderSize, TSeekOrigin::soBeginning);
        own = s.Read(first, 4) == 4 && GetI32(first) == 1;
    }
    int length = kHeaderSize;
    // The flag in another writer's header is not used: the list's present setting holds, unless a
    // readable signature shows that the pages are plain.
    bool coded = own ? h[18] != 0 : compression_;
    if (!own) {
        // Another writer's header: its length from where the first page's
        // metafile signature stands.
        bool found = false;
        length = s.Probe(found);
        if (found) coded = false;
        // The page count ends at byte 9, so a shorter header cannot hold it.
        if (length < 9 || length > size) Damaged("no header");
        std::memset(h, 0, sizeof h);
        s.Seek(0, TSeekOrigin::soBeginning);
        const size_t want = static_cast<size_t>(std::min(length, 128));
        if (s.Read(h, want) != want) Damaged("short header");
        if (length == 124) s.ReadOldHeader(h);
    }
    const int32_t count = GetI32(h + 5);
    if (count < 0) Damaged("negative page count");
    loadedLast_.reset();
    pageCount_ = count;
    headerLength_ = length;
    compression_ = coded;
}

void TRpPageList::SeekToFirstPage() {
    TLock hold(lock_);
    TRpStream& s = RequireStream();
    s.Seek(headerLength_, TSeekOrigin::soBeginning);
    // cursor_ remembers where the list left the stream; SeekToPage starts from the current
    // position only if the two agree.
    cursor_ = headerLength_;
}

void TRpPageList::SeekToLastPage() {
    TLock hold(lock_);
    TRpStream& s = RequireStream();
    TLock sh(s.lock_);
    const int64_t size = s.GetSize();
    // The stream's last four bytes are the last record's back link, which leads straight to its
    // start.
    const int32_t back = ReadRecordInt(size - 4);
    if (back < headerLength_ || back > size - kRecordOverhead) Damaged("last back link");
    s.Seek(back, TSeekOrigin::soBeginning);
    cursor_ = back;
}

// Goes from record to record, since the file has no index of pages. Pages read in order, or near
// the last one used, take few steps.
void TRpPageList::SeekToPage(int32_t n) {
    TLock hold(lock_);
    TRpStream& s = RequireStream();
    TLock sh(s.lock_);
    if (n < 1 || n > pageCount_) throw ERpError("Page outside the list");
    if (n == 1) {
        SeekToFirstPage();
        return;
    }
    const int64_t size = s.GetSize();
    int64_t pos = s.GetPosition();
    // The walk starts where the list's own last read or write left the
    // stream (a record start or the end); moved elsewhere, from the nearer
    // end of the chain.
    if (pos != cursor_) pos = n <= pageCount_ / 2 ? headerLength_ : size;
    if (pos == size) {
        SeekToLastPage();
    } else if (pos <= headerLength_) {
        SeekToFirstPage();
    }
    pos = s.GetPosition();
    // Each step must land on the neighbouring record, inside the file and in
    // the walk's direction; a walk takes at most PageCount steps.
    int32_t p = ReadRecordInt(pos);
    if (p < 1 || p > pageCount_ || pos + kRecordOverhead > size) Damaged("record number");
    for (int32_t steps = 0; p != n; ++steps) {
        if (steps > pageCount_) Damaged("record chain");
        int64_t next;
        if (p < n) {
            next = ReadRecordInt(pos + 4);
            if (next < pos + kRecordOverhead || next + kRecordOverhead > size) Damaged("next-record offset");
        } else {
            if (pos - 4 < headerLength_) Damaged("back link");
            // The four bytes before a record are the back link of the record before it.
            next = ReadRecordInt(pos - 4);
            if (next < headerLength_ || next + kRecordOverhead > pos) Damaged("back link");
        }
        const int32_t q = ReadRecordInt(next);
        if (q != (p < n ? p + 1 : p - 1)) Damaged("record number");
        pos = next;
        p = q;
    }
    // Reading the numbers moved the stream, so it is set back to the start of the record found.
    s.Seek(pos, TSeekOrigin::soBeginning);
    cursor_ = pos;
}

// Appends one record. For a first page of 1000 plain bytes, the number goes to 120, the
// next-record offset to 124, the image to 128 and the back link 120 to 1128; the record ends at
// 1132, which is then written at 124.
void TRpPageList::AddPage(const TMetafile& metafile) {
    TLock hold(lock_);
    TRpStream& s = RequireStream();
    TLock sh(s.lock_);
    const std::vector<uint8_t>& emf = metafile.Bytes();
    if (emf.empty()) throw ERpError("Empty page");
    loadedLast_.reset();
    const int32_t keepCount = pageCount_;
    const int64_t keepSize = s.GetSize();
    try {
        ++pageCount_;
        if (pageCount_ == 1) WriteFileHeader();
        const int64_t r = s.Seek(0, TSeekOrigin::soEnd);
        s.WriteInt32(pageCount_);
        // Holds the place only; the real offset is known once the image is written.
        s.WriteInt32(static_cast<int32_t>(r + 4));
        if (compression_) {
            const std::vector<uint8_t> coded = TRpCompress::Compress(emf.data(), emf.size());
            // Expand needs the plain length to know when to stop.
            s.WriteInt32(static_cast<int32_t>(emf.size()));
            s.WriteBuffer(coded.data(), coded.size());
        } else {
            s.WriteBuffer(emf.data(), emf.size());
        }
        s.WriteInt32(static_cast<int32_t>(r));
        const int64_t e = s.GetPosition();
        // Offsets are stored in 32 signed bits, so no record may end beyond that range.
        if (e > INT32_MAX) throw ERpError("Page file too large");
        s.Seek(r + 4, TSeekOrigin::soBeginning);
        s.WriteInt32(static_cast<int32_t>(e));
        s.Seek(e, TSeekOrigin::soBeginning);
        cursor_ = e;
    } catch (...) {
        // Leave the image as it was before this page, so the chain stays whole.
        pageCount_ = keepCount;
        try {
            s.SetSize(keepSize);
            s.Seek(keepSize, TSeekOrigin::soBeginning);
        } catch (...) {}
        throw;
    }
}

// A page outside the list gives a null pointer, where SeekToPage would throw. Number, offset and
// back link are checked again on each read.
std::unique_ptr<TMetafile> TRpPageList::GetPage(int32_t n) {
    TLock hold(lock_);
    if (n < 1 || n > pageCount_) return nullptr;
    // The page decoded during loading is handed over once; asked for again, it is read from the
    // stream.
    if (loadedLast_ && n == pageCount_) return std::move(loadedLast_);
    TRpStream& s = RequireStream();
    TLock sh(s.lock_);
    SeekToPage(n);
    const int64_t size = s.GetSize();
    const int64_t r = s.GetPosition();
    if (ReadRecordInt(r) != n) Damaged("record number");
    const int64_t next = ReadRecordInt(r + 4);
    if (next < r + kRecordOverhead || next > size) Damaged("next-record offset");
    const int64_t contentEnd = next - 4;
    auto page = std::make_unique<TMetafile>();
    try {
        if (compression_) {
            const int32_t count = ReadRecordInt(r + 8);
            const int64_t codedSize = contentEnd - (r + 12);
            if (count < 0 || codedSize < 0 || count > codedSize * 8) Damaged("coded length");
            std::vector<uint8_t> coded(static_cast<size_t>(codedSize));
            // The stream already stands at r + 12, behind the length just read.
            s.ReadBuffer(coded.data(), coded.size());
            const std::vector<uint8_t> emf =
                TRpCompress::Expand(coded.data(), coded.size(), static_cast<size_t>(count));
            page->SetBytes(emf.data(), emf.size());
        } else {
            // The image's own length must end it exactly at the back link.
            s.Seek(r + 8, TSeekOrigin::soBeginning);
            page->LoadFromStream(s);
            if (s.GetPosition() != contentEnd || !page->GetEnhanced()) Damaged("page " + IntToStr(n) + " size");
        }
    } catch (const EInvalidGraphic&) {
        Damaged("page " + IntToStr(n) + " is not a metafile");
    } catch (const EReadError&) {
        Damaged("page " + IntToStr(n) + " is cut short");
    }
    // This read also leaves the stream at next, so cursor_ below is its true position.
    if (ReadRecordInt(contentEnd) != r) Damaged("back link");
    cursor_ = next;
    // Now at the next record: reading pages in order walks forward unsearched.
    return page;
}

void TRpPageList::LoadFromFile(const std::string& fileName) {
    TLock hold(lock_);
    // Everything is checked on a list of its own; this one changes only when
    // the file passed.
    TRpPageList fresh;
    fresh.SetStream(TRpStream::CreateFromFile(fileName));
    fresh.ReadFileHeader();
    TRpStream& s = *fresh.stream_;
    const int64_t size = s.GetSize();
    const int32_t count = fresh.pageCount_;
    int64_t pos = fresh.headerLength_;
    // Checks only the frame of each record; of the images, just the last one is decoded, by
    // GetPage below.
    for (int32_t i = 1; i <= count; ++i) {
        if (pos + kRecordOverhead > size) Damaged("fewer records than pages");
        if (fresh.ReadRecordInt(pos) != i) Damaged("record number");
        const int64_t next = fresh.ReadRecordInt(pos + 4);
        if (next < pos + kRecordOverhead || next > size) Damaged("next-record offset");
        if (fresh.ReadRecordInt(next - 4) != pos) Damaged("back link");
        if (fresh.compression_) {
            const int64_t codedSize = next - 4 - (pos + 12);
            const int32_t n = codedSize >= 0 ? fresh.ReadRecordInt(pos + 8) : -1;
            if (n < 0 || n > codedSize * 8) Damaged("coded length");
        }
        pos = next;
    }
    // Without pages, bytes behind the header are accepted.
    if (count > 0 && pos != size) Damaged("bytes after the last record");
    std::unique_ptr<TMetafile> last = count > 0 ? fresh.GetPage(count) : nullptr;  // leaves the stream at the end
    stream_ = std::move(fresh.stream_);
    loadedLast_ = std::move(last);
    // Must move together with the stream whose position it describes.
    cursor_ = fresh.cursor_;
    pageCount_ = count;
    headerLength_ = fresh.headerLength_;
    compression_ = fresh.compression_;
}

// Copies the header as it stands. AddPage writes it only for the first page, so without Finish the
// file would claim one page.
void TRpPageList::SaveToFile(const std::string& fileName) {
    TLock hold(lock_);
    TRpStream& s = RequireStream();
    TAtomicFileStream out(fileName);
    s.SaveToStream(out);
    out.Commit();
}

// Rewrites the header with the present page count. The stream then stands behind the header;
// AddPage seeks to the end itself, so more pages may follow if Finish is called again.
void TRpPageList::Finish() {
    TLock hold(lock_);
    WriteFileHeader();
}

}  // namespace qmx
