// Streams: little-endian typed I/O, the 10-byte extended format (checked
// against the FPU through a Free Pascal helper), memory and file streams and
// atomic file replacement.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/rtl/files.h"
#include "platform/rtl/streams.h"

namespace qmx {
namespace {

std::string HexStreams(const uint8_t* p, size_t n) {
    static const char digits[] = "0123456789ABCDEF";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s += digits[p[i] >> 4];
        s += digits[p[i] & 15];
    }
    return s;
}

void Unhex(const std::string& s, uint8_t* p, size_t n) {
    ASSERT_EQ(s.size(), 2 * n) << s;
    for (size_t i = 0; i < n; ++i) p[i] = static_cast<uint8_t>(std::stoul(s.substr(2 * i, 2), nullptr, 16));
}

uint64_t Bits(double d) {
    uint64_t b;
    std::memcpy(&b, &d, 8);
    return b;
}

double FromBits(uint64_t b) {
    double d;
    std::memcpy(&d, &b, 8);
    return d;
}

std::string ExtHex(uint64_t mantissa, uint16_t signExp) {
    uint8_t b[10];
    for (int i = 0; i < 8; ++i) b[i] = static_cast<uint8_t>(mantissa >> (8 * i));
    b[8] = static_cast<uint8_t>(signExp);
    b[9] = static_cast<uint8_t>(signExp >> 8);
    return HexStreams(b, 10);
}

// ---- extended format against the FPU ------------------------------------------------

// Doubles whose conversion matters: signed zeros, subnormals, the normal
// range's ends, infinities, NaNs with payloads, everyday values.
std::vector<double> EdgeDoubles() {
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<double> v = {0.0,
                             -0.0,
                             1.0,
                             -1.0,
                             0.1,
                             -2.5,
                             M_PI,
                             1e12,
                             -1e-12,
                             123456.789,
                             std::numeric_limits<double>::denorm_min(),
                             -std::numeric_limits<double>::denorm_min(),
                             FromBits(0x000FFFFFFFFFFFFFull),  // largest subnormal
                             FromBits(0x0000000000012345ull),
                             std::numeric_limits<double>::min(),
                             std::numeric_limits<double>::max(),
                             -std::numeric_limits<double>::max(),
                             inf,
                             -inf,
                             FromBits(0x7FF8000000000000ull),  // quiet NaN
                             FromBits(0xFFF8000000000000ull),  // default NaN
                             FromBits(0x7FF0000000000001ull),  // signalling NaN
                             FromBits(0x7FF4000000000000ull),
                             FromBits(0xFFFFFFFFFFFFFFFFull)};
    return v;
}

std::vector<double> RandomDoubles(size_t n) {
    std::mt19937_64 rng(20240611);
    std::vector<double> v;
    for (size_t i = 0; i < n; ++i) v.push_back(FromBits(rng()));
    return v;
}

// Extended values around every boundary of the double range, ties in both
// normal and subnormal rounding, carries into the next binade, and the
// encodings the FPU rejects.
std::vector<std::string> EdgeExtendeds() {
    const uint64_t one = 0x8000000000000000ull;
    std::vector<std::string> v;
    for (uint16_t sign : {uint16_t(0), uint16_t(0x8000)}) {
        v.push_back(ExtHex(0, sign));  // zero
        v.push_back(ExtHex(one, sign | 0x3FFF));  // 1
        v.push_back(ExtHex(one | 0x400, sign | 0x3FFF));  // tie, even: down
        v.push_back(ExtHex(one | 0xC00, sign | 0x3FFF));  // tie, odd: up
        v.push_back(ExtHex(one | 0x401, sign | 0x3FFF));  // above tie
        v.push_back(ExtHex(one | 0x3FF, sign | 0x3FFF));  // below tie
        v.push_back(ExtHex(0xFFFFFFFFFFFFFFFFull, sign | 0x3FFF));  // carry to 2
        v.push_back(ExtHex(0xFFFFFFFFFFFFF800ull, sign | 0x43FE));  // DBL_MAX
        v.push_back(ExtHex(0xFFFFFFFFFFFFFBFFull, sign | 0x43FE));  // below half ulp over DBL_MAX
        v.push_back(ExtHex(0xFFFFFFFFFFFFFC00ull, sign | 0x43FE));  // tie over DBL_MAX: infinity
        v.push_back(ExtHex(one, sign | 0x43FF));  // 2^1024: infinity
        v.push_back(ExtHex(one, sign | 0x7FFE));  // largest exponent
        v.push_back(ExtHex(one, sign | 0x3C01));  // smallest normal double
        v.push_back(ExtHex(0xFFFFFFFFFFFFFFFFull, sign | 0x3C00));  // rounds up to the smallest normal
        v.push_back(ExtHex(one, sign | 0x3C00));  // 2^-1023, subnormal
        v.push_back(ExtHex(one, sign | 0x3BCD));  // 2^-1074, smallest subnormal
        v.push_back(ExtHex(one, sign | 0x3BCC));  // 2^-1075: tie to zero
        v.push_back(ExtHex(one | 1, sign | 0x3BCC));  // just above: smallest subnormal
        v.push_back(ExtHex(0xC000000000000000ull, sign | 0x3BCD));  // 1.5 * 2^-1074: tie to 2
        v.push_back(ExtHex(0xA000000000000000ull, sign | 0x3BCE));  // 2.5 * 2^-1074: tie to 2
        v.push_back(ExtHex(one, sign | 0x3BCB));  // far below: zero
        v.push_back(ExtHex(1, sign | 0));  // extended subnormal
        v.push_back(ExtHex(0x7FFFFFFFFFFFFFFFull, sign | 0));  // largest extended subnormal
        v.push_back(ExtHex(one, sign | 0));  // pseudo-denormal
        v.push_back(ExtHex(one, sign | 0x7FFF));  // infinity
        v.push_back(ExtHex(0xC000000000000000ull, sign | 0x7FFF));  // quiet NaN
        v.push_back(ExtHex(0x8000000000000001ull, sign | 0x7FFF));  // sNaN, payload below double's
        v.push_back(ExtHex(0x8123456789ABCDEFull, sign | 0x7FFF));  // sNaN with payload
        v.push_back(ExtHex(0xC123456789ABCDEFull, sign | 0x7FFF));  // qNaN with payload
        v.push_back(ExtHex(0, sign | 0x7FFF));  // pseudo-infinity
        v.push_back(ExtHex(0x4000000000000000ull, sign | 0x7FFF));  // pseudo-NaN
        v.push_back(ExtHex(0x4000000000000000ull, sign | 0x3FFF));  // unnormal
        v.push_back(ExtHex(1, sign | 0x1234));  // unnormal
    }
    return v;
}

// Random patterns, mostly near and inside the double exponent range.
std::vector<std::string> RandomExtendeds(size_t n) {
    std::mt19937_64 rng(77);
    std::vector<std::string> v;
    for (size_t i = 0; i < n; ++i) {
        uint64_t m = rng();
        uint16_t se;
        switch (i % 4) {
            case 0: se = static_cast<uint16_t>(rng()); break;  // anything
            case 1: se = static_cast<uint16_t>(0x3BC0 + rng() % 0x50); break;  // subnormal edge
            case 2: se = static_cast<uint16_t>(0x43F0 + rng() % 0x20); break;  // overflow edge
            default:
                se = static_cast<uint16_t>(0x3C00 + rng() % 0x800);
                m |= 0x8000000000000000ull;
                break;
        }
        if (rng() & 1) se |= 0x8000;
        if (i % 8 == 3) m = (m & ~uint64_t(0x7FF)) | 0x400;  // exact ties
        v.push_back(ExtHex(m, se));
    }
    return v;
}

std::string Quote(const std::string& s) { return "'" + s + "'"; }

// Compiles tests/platform/extended_oracle.pas once per test program run.
class ExtendedOracle : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        temp_ = new TTempFolder();
        exe_ = temp_->Path() + "extended_oracle";
        std::string cmd = std::string(QMX_FPC) + " -O1 -v0 " + Quote("-FE" + temp_->Path()) + " " +
            Quote(std::string(QMX_TEST_DIR) + "/extended_oracle.pas") + " > " + Quote(temp_->Path() + "fpc.log") +
            " 2>&1";
        compiled_ = std::string(QMX_FPC).size() > 0 && std::system(cmd.c_str()) == 0 && FileExists(exe_);
    }
    static void TearDownTestSuite() {
        delete temp_;
        temp_ = nullptr;
    }
    void SetUp() override {
        if (std::string(QMX_FPC).empty()) GTEST_SKIP() << "fpc not installed";
        ASSERT_TRUE(compiled_) << "the oracle did not compile; see fpc.log";
    }

    // Feeds request lines to the oracle and returns its answer lines.
    static std::vector<std::string> Ask(const std::vector<std::string>& requests) {
        std::string in = temp_->Path() + "in.txt", out = temp_->Path() + "out.txt";
        {
            std::ofstream f(in);
            for (auto& r : requests) f << r << "\n";
        }
        std::string cmd = Quote(exe_) + " < " + Quote(in) + " > " + Quote(out);
        EXPECT_EQ(std::system(cmd.c_str()), 0);
        std::vector<std::string> lines;
        std::ifstream f(out);
        for (std::string l; std::getline(f, l);) lines.push_back(l);
        return lines;
    }

    static TTempFolder* temp_;
    static std::string exe_;
    static bool compiled_;
};
TTempFolder* ExtendedOracle::temp_ = nullptr;
std::string ExtendedOracle::exe_;
bool ExtendedOracle::compiled_ = false;

TEST_F(ExtendedOracle, DoubleToExtendedMatchesTheFpu) {
    std::vector<double> values = EdgeDoubles();
    for (double d : RandomDoubles(3000)) values.push_back(d);
    std::vector<std::string> req;
    for (double d : values) {
        uint8_t b[8];
        std::memcpy(b, &d, 8);
        req.push_back("D " + HexStreams(b, 8));
    }
    std::vector<std::string> answers = Ask(req);
    ASSERT_EQ(answers.size(), values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        uint8_t ours[10];
        DoubleToExtendedBytes(values[i], ours);
        EXPECT_EQ(HexStreams(ours, 10), answers[i]) << "double bits " << std::hex << Bits(values[i]);
    }
}

TEST_F(ExtendedOracle, ExtendedToDoubleMatchesTheFpu) {
    std::vector<std::string> values = EdgeExtendeds();
    for (auto& e : RandomExtendeds(6000)) values.push_back(e);
    std::vector<std::string> req;
    for (auto& e : values) req.push_back("E " + e);
    std::vector<std::string> answers = Ask(req);
    ASSERT_EQ(answers.size(), values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        uint8_t ext[10];
        Unhex(values[i], ext, 10);
        double d = ExtendedBytesToDouble(ext);
        uint8_t ours[8];
        std::memcpy(ours, &d, 8);
        EXPECT_EQ(HexStreams(ours, 8), answers[i]) << "extended " << values[i];
    }
}

// Every double survives the trip through 10 bytes; NaNs come back quiet with
// their payload.
TEST(ExtendedFormat, RoundTripThroughStreamKeepsEveryDouble) {
    std::vector<double> values = EdgeDoubles();
    for (double d : RandomDoubles(20000)) values.push_back(d);
    TMemoryStream s;
    for (double d : values) s.WriteExtended(d);
    ASSERT_EQ(s.GetSize(), static_cast<int64_t>(values.size() * 10));
    s.SetPosition(0);
    for (double d : values) {
        double back = s.ReadExtended();
        uint64_t expected = std::isnan(d) ? (Bits(d) | 0x0008000000000000ull) : Bits(d);
        ASSERT_EQ(Bits(back), expected) << std::hex << Bits(d);
    }
}

TEST(ExtendedFormat, KnownEncodings) {
    struct Case {
        double value;
        const char* hex;
    } cases[] = {
        {1.0, "0000000000000080FF3F"},  {-2.0, "000000000000008000C0"}, {0.5, "0000000000000080FE3F"},
        {10.0, "00000000000000A00240"}, {0.0, "00000000000000000000"},
    };
    for (auto& c : cases) {
        uint8_t b[10];
        DoubleToExtendedBytes(c.value, b);
        EXPECT_EQ(HexStreams(b, 10), c.hex) << c.value;
        EXPECT_EQ(ExtendedBytesToDouble(b), c.value);
    }
}

// Writes at the end append, writes inside overwrite (and may run past the
// end), a write beyond the end leaves zeros in the gap.
TEST(MemoryStream, WritesOverwriteAppendAndFillGaps) {
    TMemoryStream s;
    auto put = [&](int64_t at, const std::string& text) {
        s.SetPosition(at);
        s.WriteBuffer(text.data(), text.size());
    };
    put(0, "abcdef");
    put(2, "XY");
    EXPECT_EQ(s.GetPosition(), 4);
    put(9, "Z");
    put(8, "LONG");
    put(12, "!");
    const std::string want("abXYef\0\0LONG!", 13);
    ASSERT_EQ(s.GetSize(), static_cast<int64_t>(want.size()));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(s.Memory()), want.size()), want);
    EXPECT_EQ(s.GetPosition(), 13);
}

// ---- typed I/O ------------------------------------------------------------------

TEST(StreamTypedIO, WritesLittleEndianBytes) {
    TMemoryStream s;
    s.WriteUInt8(0xAB);
    s.WriteInt8(-2);
    s.WriteUInt16(0x1234);
    s.WriteInt16(-3);
    s.WriteUInt32(0xDEADBEEF);
    s.WriteInt32(-2);
    s.WriteInt64(0x0102030405060708ll);
    s.WriteSingle(1.5f);
    s.WriteDouble(-1.0);
    s.WriteBytes(std::string("xy\0z", 4));
    EXPECT_EQ(HexStreams(s.Memory(), static_cast<size_t>(s.GetSize())),
              "ABFE"
              "3412"
              "FDFF"
              "EFBEADDE"
              "FEFFFFFF"
              "0807060504030201"
              "0000C03F"
              "000000000000F0BF"
              "7879007A");

    s.SetPosition(0);
    EXPECT_EQ(s.ReadUInt8(), 0xAB);
    EXPECT_EQ(s.ReadInt8(), -2);
    EXPECT_EQ(s.ReadUInt16(), 0x1234);
    EXPECT_EQ(s.ReadInt16(), -3);
    EXPECT_EQ(s.ReadUInt32(), 0xDEADBEEFu);
    EXPECT_EQ(s.ReadInt32(), -2);
    EXPECT_EQ(s.ReadInt64(), 0x0102030405060708ll);
    EXPECT_EQ(s.ReadSingle(), 1.5f);
    EXPECT_EQ(s.ReadDouble(), -1.0);
    EXPECT_EQ(s.ReadBytes(4), std::string("xy\0z", 4));
    EXPECT_EQ(s.Remaining(), 0);
}

// A read that finds fewer bytes than its type needs raises EReadError, from a
// memory stream and from a file.
TEST(StreamTypedIO, TruncatedReadsRaiseReadError) {
    struct Case {
        const char* name;
        size_t size;
        std::function<void(TStream&)> read;
    } cases[] = {
        {"UInt8", 1, [](TStream& s) { s.ReadUInt8(); }},        {"Int16", 2, [](TStream& s) { s.ReadInt16(); }},
        {"UInt16", 2, [](TStream& s) { s.ReadUInt16(); }},      {"Int32", 4, [](TStream& s) { s.ReadInt32(); }},
        {"UInt32", 4, [](TStream& s) { s.ReadUInt32(); }},      {"Int64", 8, [](TStream& s) { s.ReadInt64(); }},
        {"Single", 4, [](TStream& s) { s.ReadSingle(); }},      {"Double", 8, [](TStream& s) { s.ReadDouble(); }},
        {"Extended", 10, [](TStream& s) { s.ReadExtended(); }}, {"Bytes", 5, [](TStream& s) { s.ReadBytes(5); }},
    };
    TTempFolder temp;
    for (auto& c : cases) {
        std::string data(c.size - 1, '\x11');
        TMemoryStream m(data);
        EXPECT_THROW(c.read(m), EReadError) << c.name;
        TMemoryStream exact(data + '\x11');
        EXPECT_NO_THROW(c.read(exact)) << c.name;

        std::string file = temp.Path() + "short.bin";
        WriteFileBytesAtomic(file, data);
        TFileStream f(file, TFileMode::fmOpenRead);
        EXPECT_THROW(c.read(f), EReadError) << c.name;
    }
    TMemoryStream empty;
    EXPECT_EQ(empty.ReadBytes(0), "");
    EXPECT_THROW(empty.ReadUInt8(), EReadError);
}

// ---- memory stream ----------------------------------------------------------------

TEST(MemoryStream, SeekWriteAndSize) {
    TMemoryStream s;
    EXPECT_EQ(s.Seek(4, TSeekOrigin::soBeginning), 4);
    s.WriteUInt8(0x55);  // the gap before it reads as zeros
    EXPECT_EQ(HexStreams(s.Memory(), 5), "0000000055");
    EXPECT_EQ(s.Seek(-2, TSeekOrigin::soEnd), 3);
    EXPECT_EQ(s.Seek(1, TSeekOrigin::soCurrent), 4);
    EXPECT_THROW(s.Seek(-1, TSeekOrigin::soBeginning), EStreamError);
    EXPECT_THROW(s.Seek(std::numeric_limits<int64_t>::max(), TSeekOrigin::soEnd), EStreamError);
    EXPECT_EQ(s.GetPosition(), 4);  // a failed seek does not move

    s.SetPosition(5);
    s.SetSize(2);
    EXPECT_EQ(s.GetSize(), 2);
    EXPECT_EQ(s.GetPosition(), 2);
    EXPECT_THROW(s.SetSize(-1), EStreamError);

    s.SetPosition(100);
    char c;
    EXPECT_EQ(s.Read(&c, 1), 0u);  // past the end reads nothing
    s.Clear();
    EXPECT_EQ(s.GetSize(), 0);
    EXPECT_EQ(s.GetPosition(), 0);
}

TEST(MemoryStream, CopyLoadAndSave) {
    TMemoryStream src("abcdef");
    src.SetPosition(3);
    TMemoryStream dst;
    EXPECT_EQ(dst.CopyFrom(src, 0), 6);  // 0: the whole source from its start
    EXPECT_EQ(dst.DataString(), "abcdef");
    src.SetPosition(1);
    EXPECT_EQ(dst.CopyFrom(src, 2), 2);
    EXPECT_EQ(dst.DataString(), "abcdefbc");
    src.SetPosition(5);
    EXPECT_THROW(dst.CopyFrom(src, 2), EReadError);

    TMemoryStream loaded;
    src.SetPosition(4);
    loaded.LoadFromStream(src);
    EXPECT_EQ(loaded.DataString(), "abcdef");
    EXPECT_EQ(loaded.GetPosition(), 0);

    TTempFolder temp;
    std::string file = temp.Path() + "m.bin";
    loaded.SaveToFile(file);
    EXPECT_EQ(ReadFileBytes(file), "abcdef");
    TMemoryStream fromFile;
    fromFile.LoadFromFile(file);
    EXPECT_EQ(fromFile.DataString(), "abcdef");
    EXPECT_THROW(fromFile.LoadFromFile(temp.Path() + "missing.bin"), EFOpenError);
    EXPECT_EQ(fromFile.DataString(), "abcdef");  // a failed load keeps the data
}

// ---- file stream ------------------------------------------------------------------

TEST(FileStream, ModesAndErrors) {
    TTempFolder temp;
    std::string file = temp.Path() + "f.bin";
    {
        TFileStream f(file, TFileMode::fmCreate);
        f.WriteInt32(7);
        f.WriteDouble(2.5);
        EXPECT_EQ(f.GetSize(), 12);
        f.SetPosition(0);
        EXPECT_EQ(f.ReadInt32(), 7);  // fmCreate opens for reading too
        f.SetSize(4);
        EXPECT_EQ(f.GetPosition(), 4);
    }
    EXPECT_EQ(ReadFileBytes(file), std::string("\x07\0\0\0", 4));
    {
        TFileStream f(file, TFileMode::fmOpenRead);
        EXPECT_EQ(f.ReadInt32(), 7);
        EXPECT_THROW(f.WriteInt32(1), EWriteError);
    }
    {
        TFileStream f(file, TFileMode::fmOpenReadWrite);
        f.Seek(0, TSeekOrigin::soEnd);
        f.WriteUInt8(9);
        EXPECT_EQ(f.Seek(-1, TSeekOrigin::soCurrent), 4);
        EXPECT_EQ(f.ReadUInt8(), 9);
        EXPECT_THROW(f.Seek(-10, TSeekOrigin::soBeginning), EStreamError);
    }
    {
        TFileStream f(file, TFileMode::fmCreate);  // truncates
        EXPECT_EQ(f.GetSize(), 0);
    }
    EXPECT_THROW(TFileStream(temp.Path() + "missing", TFileMode::fmOpenRead), EFOpenError);
    EXPECT_THROW(TFileStream(temp.Path() + "no/such/dir/x", TFileMode::fmCreate), EFCreateError);
    ForceDirectories(temp.Path() + "dir");
    EXPECT_THROW(TFileStream(temp.Path() + "dir", TFileMode::fmOpenRead), EFOpenError);
    EXPECT_THROW(TFileStream(temp.Path() + "dir", TFileMode::fmCreate), EFCreateError);
}

// ---- atomic replacement -------------------------------------------------------------

// The names in a folder apart from the given one: temporary leftovers.
std::vector<std::string> Others(const std::string& dir, const std::string& keep) {
    std::vector<std::string> out;
    for (auto& n : FindFiles(dir, "*"))
        if (n != keep) out.push_back(n);
    return out;
}

TEST(AtomicFile, CommitReplacesTheFileAndKeepsItsMode) {
    TTempFolder temp;
    std::string file = temp.Path() + "settings.ini";
    WriteFileBytesAtomic(file, "old");
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    {
        TAtomicFileStream f(file);
        f.WriteBytes("new contents");
        EXPECT_EQ(ReadFileBytes(file), "old");  // untouched until the commit
        f.Commit();
        f.Commit();  // a second commit changes nothing
        EXPECT_THROW(f.WriteBytes("more"), EWriteError);
    }
    EXPECT_EQ(ReadFileBytes(file), "new contents");
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_TRUE(Others(temp.Path(), "settings.ini").empty());
}

TEST(AtomicFile, AbandonedWriteLeavesThePreviousFile) {
    TTempFolder temp;
    std::string file = temp.Path() + "a.dt2";
    WriteFileBytesAtomic(file, "previous");
    {
        TAtomicFileStream f(file);
        f.WriteBytes("half a fi");
        // destroyed without Commit, as when the writer raises
    }
    EXPECT_EQ(ReadFileBytes(file), "previous");
    EXPECT_TRUE(Others(temp.Path(), "a.dt2").empty());
}

// Folder operations fail as root too when the parent of the target is a file
// or the target is a folder.
TEST(AtomicFile, FailuresAreReportedAndLeaveNoTrace) {
    TTempFolder temp;
    std::string plain = temp.Path() + "plain";
    WriteFileBytesAtomic(plain, "keep");
    EXPECT_THROW(WriteFileBytesAtomic(plain + "/x.ini", "data"), EFCreateError);
    EXPECT_THROW(TMemoryStream("data").SaveToFile(plain + "/x.ini"), EFCreateError);
    EXPECT_EQ(ReadFileBytes(plain), "keep");

    std::string dir = temp.Path() + "target";
    ASSERT_TRUE(ForceDirectories(dir));
    WriteFileBytesAtomic(dir + "/inside", "kept");
    EXPECT_THROW(WriteFileBytesAtomic(dir, "data"), EWriteError);
    EXPECT_TRUE(DirectoryExists(dir));
    EXPECT_EQ(ReadFileBytes(dir + "/inside"), "kept");
    EXPECT_EQ(FindFiles(temp.Path(), "*"), std::vector<std::string>{"plain"});
}

// Files that belong together are put in place all or none: when one cannot be
// (here its target is a folder, which fails as root too), every target is as
// it was (the old file back, a name that was free free again) and no
// temporary is left; abandoned before Commit, nothing changes.
TEST(FileSetReplacement, AllNewFilesInPlaceOrEveryOldOneKept) {
    TTempFolder temp;
    const std::string a = temp.Path() + "a.dt9", b = temp.Path() + "b.dt2", folder = temp.Path() + "c.dt2";
    WriteFileBytesAtomic(a, "old a");
    ASSERT_TRUE(ForceDirectories(folder));
    WriteFileBytesAtomic(folder + "/inside", "kept");
    {
        TFileSetReplacement set;
        WriteFileBytesAtomic(set.Add(a), "new a");
        WriteFileBytesAtomic(set.Add(b), "new b");
        WriteFileBytesAtomic(set.Add(folder), "new c");
        EXPECT_THROW(set.Commit(), EWriteError);
    }
    EXPECT_EQ(ReadFileBytes(a), "old a");
    EXPECT_FALSE(FileExists(b));
    EXPECT_EQ(ReadFileBytes(folder + "/inside"), "kept");
    EXPECT_EQ(FindFiles(temp.Path(), "*"), std::vector<std::string>{"a.dt9"});

    {
        TFileSetReplacement set;
        WriteFileBytesAtomic(set.Add(a), "new a");
        WriteFileBytesAtomic(set.Add(b), "new b");
        EXPECT_EQ(ReadFileBytes(a), "old a");  // untouched until the commit
        set.Commit();
    }
    EXPECT_EQ(ReadFileBytes(a), "new a");
    EXPECT_EQ(ReadFileBytes(b), "new b");
    EXPECT_EQ(FindFiles(temp.Path(), "*"), (std::vector<std::string>{"a.dt9", "b.dt2"}));

    {
        TFileSetReplacement set;
        WriteFileBytesAtomic(set.Add(a), "abandoned");
    }
    EXPECT_EQ(ReadFileBytes(a), "new a");
    EXPECT_EQ(FindFiles(temp.Path(), "*"), (std::vector<std::string>{"a.dt9", "b.dt2"}));
}

// A write that fails half-way (here: the file size limit, which also binds
// root) raises EWriteError and the previous file stays as it was. Runs in a
// child process so the limit cannot leak into other tests.
TEST(AtomicFile, FailedWriteKeepsThePreviousFile) {
    TTempFolder temp;
    std::string file = temp.Path() + "big.dt2";
    WriteFileBytesAtomic(file, "previous contents");
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit lim{4096, 4096};
        if (::setrlimit(RLIMIT_FSIZE, &lim) != 0) ::_exit(3);
        int code = 1;
        try {
            WriteFileBytesAtomic(file, std::string(100000, 'x'));
        } catch (const EWriteError&) {
            code = 0;
        } catch (...) {
            code = 2;
        }
        ::_exit(code);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: no error raised, 2: another exception, 3: no limit";
    EXPECT_EQ(ReadFileBytes(file), "previous contents");
    EXPECT_TRUE(Others(temp.Path(), "big.dt2").empty());
}

}  // namespace
}  // namespace qmx
