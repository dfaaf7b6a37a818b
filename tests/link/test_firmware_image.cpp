// The firmware image reader: srec_cat's images read as intelhex and
// srec_info read them, broken images refused, the blocks' bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "firmware_test_util.h"
#include "link/firmware_image.h"

namespace qmx {
namespace {

using test::TDataRange;

// One image that srec_cat builds and the reader must accept. Name serves twice, as the file's name
// in the temporary folder and as the gtest case name, so it must be unique and hold only letters,
// digits and underscores.
struct TImageCase {
    const char* Name;
    const char* Format;  // srec_cat's name of it
    std::vector<TDataRange> Ranges;
    const char* Options;
    TFirmwareKind Kind;
};

// Each range is a start address and a length in bytes. Several of the Intel ranges run over a 64
// KiB boundary on purpose: 300 bytes from 0xFFF0 end at 0x1011B, so the upper address half has to
// change in the middle of the data.
const TImageCase kImageCases[] = {
    {"dsp_8digit_crlf",
     "Tektronix_Extended",
     {{0x100, 700}, {0x12345678, 300}},
     "-Tektronix_Extended -execution-start-address 0x100 -line-termination=crlf",
     TFirmwareKind::Dsp},
    {"dsp_8digit_lf",
     "Tektronix_Extended",
     {{0x0, 40}, {0xFFFFFF00, 200}},
     "-Tektronix_Extended -execution-start-address 0 -line-termination=lf",
     TFirmwareKind::Dsp},
    {"dsp_4digit_lf",
     "Tektronix_Extended",
     {{0x10, 500}, {0x8000, 100}},
     "-Tektronix_Extended -address-length=2 -execution-start-address 0x10 -line-termination=lf",
     TFirmwareKind::Dsp},
    {"fpga_obs16_lf",
     "Intel",
     {{0xFFF0, 300}, {0x30000, 50}},
     "-Intel -obs=16 -line-termination=lf",
     TFirmwareKind::Fpga},
    {"fpga_obs249_crlf",
     "Intel",
     {{0x1FF00, 1000}, {0x40, 10}},
     "-Intel -obs=249 -line-termination=crlf",
     TFirmwareKind::Fpga},
    {"fpga_obs100_start",
     "Intel",
     {{0x2FFF0, 400}},
     "-Intel -obs=100 -execution-start-address 0x2FFF0",
     TFirmwareKind::Fpga},
};

// Counts the lines that hold a record. Empty lines and lines with nothing but the CR of a CR LF
// pair are left out, so "a\r\n\r\nb" gives 2. A last line without LF still counts, because its end
// is taken as the end of the text.
int RecordLines(const std::string& text) {
    int n = 0;
    for (size_t pos = 0; pos < text.size();) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        if (end > pos && text.substr(pos, end - pos) != "\r") ++n;
        pos = end + 1;
    }
    return n;
}

class FirmwareImageSrecord : public ::testing::TestWithParam<TImageCase> {};

TEST_P(FirmwareImageSrecord, ReadsWhatIntelHexAndSrecInfoRead) {
    if (!test::HaveSrecord() || !test::HaveIntelHex()) GTEST_SKIP() << "srecord or python3-intelhex missing";
    const TImageCase& c = GetParam();
    test::TFirmwareFolder folder;
    const std::string text = test::MakeImage(folder, c.Name, c.Ranges, c.Options);
    const TFirmwareImageResult r = ReadFirmwareImage(text);
    ASSERT_TRUE(r.Ok) << "line " << r.Line << ": " << r.Reason;
    EXPECT_EQ(r.Image.Kind, c.Kind);
    // Blocks and oracle are compared as address-to-byte maps, so the test does not depend on how
    // the reader cuts the data into blocks.
    const test::TMemory memory = test::MemoryOf(r.Image);
    const test::TOracleView oracle = test::Oracle(folder.File(c.Name), c.Format);
    EXPECT_EQ(memory, oracle.Memory);
    EXPECT_EQ(test::RangesOf(memory), oracle.Ranges);
    // Every record counts on the program bar, the end record too.
    EXPECT_EQ(r.Image.RecordCount, RecordLines(text));
    // The closing block carries no data and its address depends on the image's kind alone, not on
    // the start address given to srec_cat.
    const uint32_t closing = c.Kind == TFirmwareKind::Dsp ? 0x1111 : 0x2FFFFFFF;
    EXPECT_EQ(r.Image.Closing, (TLoaderBlock{closing, {}}));
    for (const TLoaderBlock& b : r.Image.Blocks) EXPECT_LE(b.Data.size(), kMaxBlockData);
}

INSTANTIATE_TEST_SUITE_P(Images, FirmwareImageSrecord, ::testing::ValuesIn(kImageCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(FirmwareImage, CrLfAndLfGiveTheSameBlocks) {
    const std::string lf = ":0400100001020304E2\n:00000001FF\n";
    std::string crlf;
    for (char ch : lf) crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
    const TFirmwareImageResult a = ReadFirmwareImage(lf), b = ReadFirmwareImage(crlf);
    // Checked before the blocks are compared, since two refused images could otherwise agree
    // without having been read.
    ASSERT_TRUE(a.Ok && b.Ok);
    EXPECT_EQ(a.Image.Blocks, b.Image.Blocks);
    // The checksum E2 makes the record's bytes sum to 0 modulo 256: 04 + 10 + 01 + 02 + 03 + 04 =
    // 1E, and 1E + E2 = 100. The end record adds no block.
    EXPECT_EQ(a.Image.Blocks, (std::vector<TLoaderBlock>{{0x0010, {1, 2, 3, 4}}}));
}

TEST(FirmwareImage, ExtendedLinearAddressSetsTheUpperHalf) {
    // 04 -> 0x0012, then a data record at 0xFFFE; a second 04 -> 0.
    const TFirmwareImageResult r =
        ReadFirmwareImage(":020000040012E8\n:02FFFE00AABB9C\n:020000040000FA\n:01000100CC32\n:00000001FF\n");
    ASSERT_TRUE(r.Ok) << r.Reason;
    EXPECT_EQ(r.Image.Blocks, (std::vector<TLoaderBlock>{{0x0012FFFE, {0xAA, 0xBB}}, {0x0001, {0xCC}}}));
    // Five records give only two blocks: address records and the end record are counted but carry
    // no data for the loader.
    EXPECT_EQ(r.Image.RecordCount, 5);
}

TEST(FirmwareImage, TektronixAddressIsReadByItsLengthDigit) {
    // Address lengths 1, 4 and 8: the data always starts after the address.
    const std::string text = test::TekRecord('6', "15", "0102") + test::TekRecord('6', "4ABCD", "FF") +
        test::TekRecord('6', "812345678", "0A0B0C") + test::TekRecord('8', "80000000A", "");
    const TFirmwareImageResult r = ReadFirmwareImage(text);
    ASSERT_TRUE(r.Ok) << r.Reason;
    EXPECT_EQ(r.Image.Blocks,
              (std::vector<TLoaderBlock>{{0x5, {1, 2}}, {0xABCD, {0xFF}}, {0x12345678, {0x0A, 0x0B, 0x0C}}}));
    EXPECT_EQ(r.Image.RecordCount, 4);
    EXPECT_EQ(r.Image.Closing.Bytes(), (std::vector<uint8_t>{0xDF, 0, 0, 0, 0x11, 0x11}));
}

TEST(FirmwareImage, BlockBytes) {
    // On the line a block is 0xDF, the number of data bytes, the address with its high byte first,
    // then the data. The closing block has the same form with a count of 0.
    EXPECT_EQ((TLoaderBlock{0x0102A0B0, {9, 8}}).Bytes(), (std::vector<uint8_t>{0xDF, 2, 1, 2, 0xA0, 0xB0, 9, 8}));
    EXPECT_EQ((TLoaderBlock{0x2FFFFFFF, {}}).Bytes(), (std::vector<uint8_t>{0xDF, 0, 0x2F, 0xFF, 0xFF, 0xFF}));
}

TEST(FirmwareImage, KindFromTheFirstByte) {
    EXPECT_EQ(FirmwareKindOf("%4E6"), TFirmwareKind::Dsp);
    EXPECT_EQ(FirmwareKindOf(":02"), TFirmwareKind::Fpga);
    // An S-record file starts with 'S', which is neither kind, and an empty text has no first byte
    // to look at; both must give None.
    EXPECT_EQ(FirmwareKindOf("S00"), TFirmwareKind::None);
    EXPECT_EQ(FirmwareKindOf(""), TFirmwareKind::None);
}

TEST(FirmwareImage, BrokenImagesAreRefused) {
    for (const test::TBrokenCase& c : test::BrokenCases()) {
        SCOPED_TRACE(c.Name);
        const TFirmwareImageResult r = ReadFirmwareImage(c.Text);
        EXPECT_FALSE(r.Ok);
        // The reason is what a failed read has to offer the caller, so a refusal without one fails
        // too.
        EXPECT_FALSE(r.Reason.empty());
    }
}

TEST(FirmwareImage, SrecCatObs250IsRefused) {
    if (!test::HaveSrecord()) GTEST_SKIP() << "srecord missing";
    test::TFirmwareFolder folder;
    // 600 bytes at 250 per record give at least one record a single byte over the limit. The cases
    // with -obs=249 above hold the other side of the bound.
    const std::string text = test::MakeImage(folder, "obs250.hex", {{0, 600}}, "-Intel -obs=250");
    const TFirmwareImageResult r = ReadFirmwareImage(text);
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(r.Reason, "more than 249 data bytes");
}

}  // namespace
}  // namespace qmx
