// The page store: pages added and read back in any order, the coder's
// worked examples, spilling into a temporary file, saving and loading (also
// compressed files whose coded bytes hold "EMF"), and damaged page files
// refused with the engine's error.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "page_fixtures.h"
#include "test_util/failing_writes.h"
#include "platform/rtl/files.h"
#include "platform/rtl/streams.h"
#include "reports/engine/rp_pages.h"

namespace qmx {
namespace {

using test::MakePage;
using test::PageText;

// Copied out byte by byte because fields such as the count at offset 5 are not aligned for an
// int32_t. The caller makes sure that at + 4 lies within the string.
int32_t I32At(const std::string& b, size_t at) {
    int32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

// A list on an in-memory stream holding pages 1..n.
struct TStore {
    // Declared before list, so it is destroyed after it: the list lets go of its stream, and of a
    // spill file if there is one, while the folder still exists.
    TTempFolder temp;
    TRpPageList list;
    std::vector<std::vector<uint8_t>> pages;
    explicit TStore(int n, bool compressed = false, int32_t limit = TRpStream::kDefaultMemoryLimit) {
        list.SetCompression(compressed);
        list.SetStream(std::make_unique<TRpStream>(limit, temp));
        for (int i = 1; i <= n; ++i) {
            auto m = MakePage({PageText(i)});
            // Kept from the metafile itself, so a later comparison does not lean on what the list
            // stored.
            pages.push_back(m->Bytes());
            list.AddPage(*m);
        }
        list.Finish();
    }
    // Returns the full path. The file lies in the store's own folder, so it must be used while the
    // store is alive.
    std::string Save(const std::string& name) {
        const std::string file = temp.Path() + name;
        list.SaveToFile(file);
        return file;
    }
};

// ---- coder -------------------------------------------------------------------------------------

TEST(PageCoder, WorkedExamples) {
    // Bits fill each byte from its low end: 0x80 is seven 0 bits and then a 1, the eight-bit code
    // of byte 0. Byte 255 has nine 0 bits, eight in the first byte and one in the second, whose
    // rest is padding. Empty input gives empty output both ways.
    struct Case {
        std::vector<uint8_t> in;
        std::vector<uint8_t> out;
    } cases[] = {
        {{0}, {0x80}},
        {{'a', 'b', 'c'}, {0x46, 0x3D, 0x01}},
        {{255}, {0x00, 0x00}},  // 9 bits: a partial second byte
        {{}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TRpCompress::Compress(c.in.data(), c.in.size()), c.out);
        EXPECT_EQ(TRpCompress::Expand(c.out.data(), c.out.size(), c.in.size()), c.in);
    }
}

TEST(PageCoder, RoundTripsAnyBytes) {
    std::mt19937 rng(7);
    for (size_t n : {1u, 7u, 8u, 100u, 5000u}) {
        std::vector<uint8_t> in(n);
        // Below 100 bytes any value may occur; from 100 on just seven values do, so codes change
        // and shorten as the same bytes come again.
        for (auto& b : in) b = static_cast<uint8_t>(rng() % (n < 100 ? 256 : 7));
        const auto coded = TRpCompress::Compress(in.data(), in.size());
        EXPECT_EQ(TRpCompress::Expand(coded.data(), coded.size(), n), in) << n;
    }
}

TEST(PageCoder, DamagedCodeRaises) {
    // More bytes asked than the bits can hold; a code that runs out of input.
    const uint8_t coded[] = {0x80};
    // A code takes at least one bit, so one coded byte can stand for at most eight bytes; asking
    // for nine must be refused.
    EXPECT_THROW(TRpCompress::Expand(coded, 1, 9), ERpError);
    const uint8_t shortCode[] = {0x00};
    // Eight 0 bits are the start of byte 255's nine-bit code, so the input ends in the middle of a
    // code.
    EXPECT_THROW(TRpCompress::Expand(shortCode, 1, 1), ERpError);
    // Eight 0 bits and a 1 reach node 512, the leaf no byte has.
    const uint8_t noByte[] = {0x00, 0x01};
    EXPECT_THROW(TRpCompress::Expand(noByte, 2, 1), ERpError);
}

// ---- the file layout ---------------------------------------------------------------------------

TEST(PageStore, OnePageFileLayout) {
    // The layout by offsets: a header of 120 bytes, then for each page its number (4 bytes), the
    // offset of the next record (4), the picture, and a back link (4). That makes 12 bytes beside
    // the picture, which here starts at 128.
    TStore s(1);
    const std::string bytes = ReadFileBytes(s.Save("one.brp"));
    ASSERT_EQ(bytes.size(), 120 + 12 + s.pages[0].size());
    EXPECT_EQ(bytes[0], 3);
    EXPECT_EQ(bytes[2], 50);
    // The page count sits at the odd offset 5 and the compression flag at 18; the 100 filler bytes
    // run from 19 to 118.
    EXPECT_EQ(I32At(bytes, 5), 1);
    EXPECT_EQ(bytes[18], 0);
    EXPECT_EQ(bytes.substr(19, 100), std::string(100, 'H'));
    EXPECT_EQ(bytes[4], 0);
    EXPECT_EQ(bytes[17], 0);
    EXPECT_EQ(bytes[119], 0);
    EXPECT_EQ(I32At(bytes, 120), 1);
    // The last record's next offset is the end of the file, and its closing back link holds the
    // start of the record itself, 120 for the first.
    EXPECT_EQ(I32At(bytes, 124), static_cast<int32_t>(bytes.size()));
    EXPECT_EQ(I32At(bytes, bytes.size() - 4), 120);
    EXPECT_EQ(bytes.substr(128, s.pages[0].size()), std::string(s.pages[0].begin(), s.pages[0].end()));
}

TEST(PageStore, ReadsPagesInAnyOrder) {
    for (bool compressed : {false, true}) {
        TStore s(5, compressed);
        // The order goes back and forth and asks for page 4 twice running, so a read must not
        // depend on where the one before it left the stream.
        for (int n : {3, 1, 2, 5, 4, 4, 1, 5, 2}) {
            auto m = s.list.GetPage(n);
            ASSERT_TRUE(m) << n;
            EXPECT_EQ(m->Bytes(), s.pages[n - 1]) << n << " compressed " << compressed;
        }
        // Numbers outside 1 to PageCount give a null page and do not raise.
        EXPECT_EQ(s.list.GetPage(6), nullptr);
        EXPECT_EQ(s.list.GetPage(0), nullptr);
        EXPECT_EQ(s.list.GetPage(-1), nullptr);
    }
}

// The load reads the last page for its check and hands that page to the
// first reader of it: every later read, and a list loaded again from
// another file, still gives the file's own pages.
TEST(PageStore, TheLastPageReadsRightAfterALoadAndAfterTheNext) {
    // The two files differ in page count and in compression, so a last page or a flag left over
    // from the earlier load would show up in the comparison.
    TStore a(4), b(3, true);
    const std::string fa = a.Save("a.brp"), fb = b.Save("b.brp");
    TRpPageList list;
    struct TStep {
        const char* File;  // loaded before the reads; null: none
        std::vector<int> Reads;
        const TStore* Pages;
    };
    // The first step leaves page 4 of a unread; the load of b must drop it, or b's page 3 could
    // come back as a's. The later steps read the last page first, twice running and after other
    // pages, and the final one reads it again with no load in between.
    const std::vector<TStep> steps = {
        {"a", {1, 2}, &a},  // its last page not read
        {"b", {3, 1, 2, 3, 3}, &b},
        {"a", {4, 4, 1, 4}, &a},
        {"a", {1, 2, 3, 4}, &a},
        {nullptr, {4, 4}, &a},
    };
    for (const TStep& step : steps) {
        SCOPED_TRACE(step.File ? step.File : "no load");
        if (step.File) list.LoadFromFile(std::string(step.File) == "a" ? fa : fb);
        for (int n : step.Reads) {
            auto m = list.GetPage(n);
            ASSERT_TRUE(m) << n;
            EXPECT_EQ(m->Bytes(), step.Pages->pages[static_cast<size_t>(n - 1)]) << n;
        }
    }
    // A damaged file leaves the list, and its last page, as they were.
    const std::string bad = a.temp.Path() + "bad.brp";
    {
        std::string bytes = ReadFileBytes(fb);
        // One byte less cuts into the back link of the last record, so the chain no longer ends
        // where the file does.
        bytes.resize(bytes.size() - 1);
        WriteFileBytesAtomic(bad, bytes);
    }
    // Makes b's pages the current ones, so that the checks after the failed load can tell them
    // from a's.
    list.LoadFromFile(fb);
    EXPECT_THROW(list.LoadFromFile(bad), ERpError);
    ASSERT_EQ(list.PageCount(), 3);
    EXPECT_EQ(list.GetPage(3)->Bytes(), b.pages[2]);
    // Clear must also forget the last page that was kept from the load, not just the count.
    list.Clear();
    EXPECT_EQ(list.GetPage(3), nullptr);
}

TEST(PageStore, SaveLoadSaveIsByteIdentical) {
    for (bool compressed : {false, true}) {
        TStore s(5, compressed);
        const std::string first = s.Save("a.brp");
        TRpPageList loaded;
        SCOPED_TRACE(compressed);
        loaded.LoadFromFile(first);
        ASSERT_EQ(loaded.PageCount(), 5);
        EXPECT_EQ(loaded.GetCompression(), compressed);
        // Reading every page between the load and the save shows that reads leave the image to be
        // saved as it was.
        for (int n = 1; n <= 5; ++n) EXPECT_EQ(loaded.GetPage(n)->Bytes(), s.pages[n - 1]);
        const std::string second = s.temp.Path() + "b.brp";
        loaded.SaveToFile(second);
        // The whole files are compared, so the time in the header has to be carried over from the
        // loaded file as well; a fresh one would make them differ.
        EXPECT_EQ(ReadFileBytes(first), ReadFileBytes(second));
    }
}

TEST(PageStore, SavingALoadedFileUnderItsOwnNameKeepsIt) {
    TStore s(3);
    const std::string file = s.Save("self.brp");
    const std::string before = ReadFileBytes(file);
    TRpPageList loaded;
    loaded.LoadFromFile(file);
    // The list still reads its pages from the very file it is saving to, so the old content must
    // not be lost before it has been copied. The read of page 2 afterwards shows that the list is
    // still usable.
    loaded.SaveToFile(file);
    EXPECT_EQ(ReadFileBytes(file), before);
    EXPECT_EQ(loaded.GetPage(2)->Bytes(), s.pages[1]);
}

TEST(PageStore, FailedSaveLeavesTheOldFile) {
    TStore s(2);
    const std::string file = s.Save("keep.brp");
    const std::string before = ReadFileBytes(file);
    TRpPageList empty;
    // Aimed at the existing file on purpose: a list without a stream has to raise before it
    // touches the target.
    EXPECT_THROW(empty.SaveToFile(file), ERpError);  // no image to write
    EXPECT_THROW(s.list.SaveToFile(s.temp.Path() + "no/such/folder.brp"), EStreamError);
    EXPECT_EQ(ReadFileBytes(file), before);
}

// Joining as the report forms do: every page of each file onto a new list,
// then the count patched into the copied header.
TEST(PageStore, JoinsFilesInOrder) {
    TTempFolder temp;
    TStore a(2), b(3);
    const std::string fa = a.Save("a.brp"), fb = b.Save("b.brp");
    TRpPageList source, target;
    target.SetStream(std::make_unique<TRpStream>(100000, temp));
    for (const std::string& f : {fa, fb}) {
        // Empties the source before each load, while the pages already added to target stay, as
        // AddPage has put them into target's own stream.
        source.Clear();
        source.LoadFromFile(f);
        for (int n = 1; n <= source.PageCount(); ++n) target.AddPage(*source.GetPage(n));
    }
    TRpStream& st = *target.Stream();
    uint8_t header[120];
    st.Seek(0, TSeekOrigin::soBeginning);
    st.ReadBuffer(header, 120);
    // An int32_t, because exactly four bytes are copied into the header at offset 5. This test
    // does not call Finish; the patch below puts the count of 5 in place.
    const int32_t count = target.PageCount();
    std::memcpy(header + 5, &count, 4);
    // The read left the position at 120, so without this second seek the header would be written
    // over the first record.
    st.Seek(0, TSeekOrigin::soBeginning);
    st.WriteBuffer(header, 120);
    const std::string joined = temp.Path() + "joined.brp";
    target.SaveToFile(joined);

    TRpPageList check;
    check.LoadFromFile(joined);
    ASSERT_EQ(check.PageCount(), 5);
    // Joined page n should equal page index[n - 1] of from[n - 1]: page 3, for example, is the
    // first page of b.
    const std::vector<std::vector<uint8_t>>* from[] = {&a.pages, &a.pages, &b.pages, &b.pages, &b.pages};
    const int index[] = {0, 1, 0, 1, 2};
    for (int n = 1; n <= 5; ++n) EXPECT_EQ(check.GetPage(n)->Bytes(), (*from[n - 1])[index[n - 1]]) << n;
}

// ---- spilling ------------------------------------------------------------------------------------

TEST(PageStore, SpillsPastTheMemoryLimitAndRemovesTheFile) {
    TTempFolder temp;
    // Outside the inner block, so that the name is still known once the list and its stream are
    // gone and the file's removal can be checked.
    std::string spill;
    std::vector<std::vector<uint8_t>> pages;
    {
        TRpPageList list;
        list.SetStream(std::make_unique<TRpStream>(100000, temp));
        TRpStream& st = *list.Stream();
        int n = 0;
        while (st.InMemory()) {
            // The 2000 letters make each page big enough for the limit to be passed after a modest
            // number of pages.
            auto m = MakePage({PageText(++n), std::string(2000, 'x')});
            const int64_t before = st.GetSize();
            pages.push_back(m->Bytes());
            list.AddPage(*m);
            // While the image is in memory it may not exceed the limit, and the page that causes
            // the spill must have started from a size still within it. Together they tie the move
            // to the write that crosses the limit.
            if (st.InMemory()) EXPECT_LE(st.GetSize(), 100000);
            else EXPECT_LE(before, 100000);
        }
        spill = st.SpillFileName();
        EXPECT_EQ(ExtractFileName(spill).substr(0, 3), "BRP");
        EXPECT_TRUE(FileExists(spill));
        // More pages after the spill, so the reads below cover pages moved from memory and pages
        // written to the file directly.
        for (int i = 0; i < 3; ++i) {
            auto m = MakePage({PageText(++n)});
            pages.push_back(m->Bytes());
            list.AddPage(*m);
        }
        for (int i = n; i >= 1; --i) EXPECT_EQ(list.GetPage(i)->Bytes(), pages[i - 1]) << i;
        for (int i = 1; i <= n; ++i) EXPECT_EQ(list.GetPage(i)->Bytes(), pages[i - 1]) << i;
    }
    EXPECT_FALSE(FileExists(spill));
}

// A write that takes the image past the limit moves it into the spill file
// with that write in place: the image read back is the bytes written, by a
// plain byte model (gaps zero), and writing goes on where it stood.
TEST(PageStore, TheWriteThatCrossesTheLimitLandsWholeInTheSpillFile) {
    // With the limit at 1000, 600 + 400 stays in memory and 600 + 401 does not. Writing 800 bytes
    // at 300 ends at 1100 and spills. Writing 50 at 1500 after the first 100 gives 1550 bytes with
    // zeros from 100 to 1499, and the 5 bytes at 20 then go into the file.
    struct TStep {
        int64_t At;  // -1: where the stream stands
        size_t Count;
    };
    struct TCase {
        const char* Name;
        std::vector<TStep> Steps;
        bool Spilled;
    };
    const int32_t limit = 1000;
    const TCase cases[] = {
        {"appended up to the limit stays in memory", {{-1, 600}, {-1, 400}}, false},
        {"one byte over", {{-1, 600}, {-1, 401}, {-1, 10}}, true},
        {"one large first write", {{-1, 5000}, {-1, 7}}, true},
        {"overwrite from inside runs past", {{-1, 900}, {300, 800}, {-1, 20}}, true},
        {"write after a gap", {{-1, 100}, {1500, 50}, {20, 5}}, true},
        {"overwrite within the limit", {{-1, 900}, {100, 50}}, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TTempFolder temp;
        TRpStream st(limit, temp);
        std::vector<uint8_t> model;
        int64_t pos = 0;
        // Counts up from 1 and wraps after 255, so neighbouring bytes differ and a shifted or lost
        // piece shows up.
        uint8_t next = 1;
        for (const TStep& step : c.Steps) {
            if (step.At >= 0) pos = st.Seek(step.At, TSeekOrigin::soBeginning);
            std::vector<uint8_t> bytes(step.Count);
            for (uint8_t& b : bytes) b = next++;
            st.WriteBuffer(bytes.data(), bytes.size());
            // The model grows just when a write ends past its end, filling any gap with zeros; an
            // overwrite inside it leaves the size alone.
            if (model.size() < static_cast<size_t>(pos) + bytes.size()) model.resize(pos + bytes.size(), 0);
            std::memcpy(model.data() + pos, bytes.data(), bytes.size());
            pos += static_cast<int64_t>(bytes.size());
            EXPECT_EQ(st.GetPosition(), pos);
        }
        EXPECT_EQ(st.InMemory(), !c.Spilled);
        ASSERT_EQ(st.GetSize(), static_cast<int64_t>(model.size()));
        std::vector<uint8_t> image(model.size());
        st.Seek(0, TSeekOrigin::soBeginning);
        st.ReadBuffer(image.data(), image.size());
        EXPECT_EQ(image, model);
        if (c.Spilled) {
            // Reads the spill file by name while the stream still has it open, so the whole image
            // must already be in the file and not in a buffer.
            TMemoryStream file;
            file.LoadFromFile(st.SpillFileName());
            EXPECT_EQ(std::vector<uint8_t>(file.Memory(), file.Memory() + file.GetSize()), model);
        }
    }
}

// Pages of a loaded file are read through a window of the file: pages that
// straddle it, and one larger than it, read back whole in any order.
TEST(PageStore, LoadedPagesOfAnySizeReadWhole) {
    TTempFolder temp;
    TRpPageList list;
    list.SetStream(std::make_unique<TRpStream>(TRpStream::kDefaultMemoryLimit, temp));
    std::vector<std::vector<uint8_t>> pages;
    for (int i = 1; i <= 12; ++i) {
        std::vector<std::string> texts{PageText(i)};
        // Page i gets 8 * i long lines, so the sizes rise from page to page and records fall at
        // varied places in the file; page 7 gets 600 lines to be the large one.
        for (int k = 0; k < (i == 7 ? 600 : i * 8); ++k)
            texts.push_back(std::string(60, static_cast<char>('a' + k % 26)));
        auto m = MakePage(texts);
        pages.push_back(m->Bytes());
        list.AddPage(*m);
    }
    // Guards the test's own setup: should page 7 come out smaller, the case of a very large page
    // would no longer be covered.
    ASSERT_GT(pages[6].size(), 65536u);
    list.Finish();
    const std::string file = temp.Path() + "big.brp";
    list.SaveToFile(file);
    TRpPageList loaded;
    loaded.LoadFromFile(file);
    std::mt19937 rng(3);
    std::vector<int> order;
    // Forwards, backwards, then 30 jumps from a fixed seed, so the reads go on from, step back
    // from and leap away from the part read last.
    for (int i = 1; i <= 12; ++i) order.push_back(i);
    for (int i = 12; i >= 1; --i) order.push_back(i);
    for (int i = 0; i < 30; ++i) order.push_back(static_cast<int>(rng() % 12) + 1);
    for (int n : order) EXPECT_EQ(loaded.GetPage(n)->Bytes(), pages[n - 1]) << n;
}

// A page of one rectangle, as a report frame would record it.
std::unique_ptr<TMetafile> RectanglePage(int width, int height, TRect r) {
    // The inner block ends the canvas before the page is returned, as the canvas refers to the
    // metafile.
    test::EnsureGuiSession();
    auto m = std::make_unique<TMetafile>();
    m->SetWidth(width);
    m->SetHeight(height);
    {
        TMetafileCanvas c(*m);
        c.Rectangle(r.Left, r.Top, r.Right, r.Bottom);
    }
    return m;
}

// The boxes of a metafile's rectangle records.
std::vector<TRect> RectangleRecords(const TMetafile& m) {
    std::vector<TRect> boxes;
    m.EnumRecords([&](uint32_t type, const uint8_t* rec, size_t size) {
        // Type 43 is the rectangle record: 8 bytes of type and size, then four 32-bit box edges,
        // 24 bytes in all. A shorter record is passed over, so the copy stays inside it.
        if (type == 43 && size >= 24) {
            int32_t v[4];
            std::memcpy(v, rec + 8, sizeof v);
            boxes.push_back(Rect(v[0], v[1], v[2], v[3]));
        }
        return true;
    });
    return boxes;
}

// Two digits make one byte, zero bytes included; an odd digit at the end is ignored.
std::string FromHex(const std::string& hex) {
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

// A compressed file is recognised by its own header: the probe for a plain
// first page must not take "EMF" inside the coded bytes for one.
TEST(PageStore, CompressedFileLoadsWhateverItsCodedBytesHold) {
    // One 1157 x 205 pixel page with the rectangle (10,10,50,40), saved
    // compressed: 256 bytes with "EMF" at 241, which the probe's scan read as
    // a 192-byte header.
    const std::string saved = FromHex(
        "0300320000010000003d43e93132a4e64000014848484848484848484848484848484848484848484848484848484848"
        "484848484848484848484848484848484848484848484848484848484848484848484848484848484848484848484848"
        "484848484848484848484848484848484848484848484800010000000001000024010000402f35e43d1f1d2426f17fac"
        "9a6363d3fac4391387534e54251ed3c060acd8bf6444221e56e4c35bc89701809c1386ef70e9b16d358d53406c75554c"
        "b3fa2dcd3d0cdc1adfecec0f1c003c4d5651646ca4470f41463291774009171e82f13176c9dd61fbf9f3311000c44468"
        "d1454d466ca4c6a703e7310f78000000");
    ASSERT_EQ(saved.size(), 256u);
    // The letters lie 41 bytes into a metafile, and a plain metafile 8 bytes into its record, so
    // "EMF" at 241 points to a header of 241 - 8 - 41 = 192 bytes. These two checks make sure that
    // the sample still has the bytes the test is about.
    ASSERT_EQ(saved.find("EMF"), 241u);

    TTempFolder temp;
    TRpPageList list;
    list.SetCompression(true);
    list.SetStream(std::make_unique<TRpStream>(TRpStream::kDefaultMemoryLimit, temp));
    list.AddPage(*RectanglePage(1157, 205, Rect(10, 10, 50, 40)));
    list.Finish();
    const std::string fresh = temp.Path() + "fresh.brp";
    list.SaveToFile(fresh);
    // The stored file keeps the awkward bytes whatever the writer does today; the fresh one shows
    // that the present writer's output loads too.
    const std::string rows[][2] = {{"the 256-byte file", saved}, {"the same page saved now", ReadFileBytes(fresh)}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row[0]);
        const std::string file = temp.Path() + "coded.brp";
        WriteFileBytesAtomic(file, row[1]);
        TRpPageList loaded;
        ASSERT_NO_THROW(loaded.LoadFromFile(file));
        ASSERT_EQ(loaded.PageCount(), 1);
        EXPECT_TRUE(loaded.GetCompression());
        const auto page = loaded.GetPage(1);
        ASSERT_TRUE(page);
        // Size and box are compared, not bytes, as there is no source metafile kept for the stored
        // sample.
        EXPECT_EQ(page->GetWidth(), 1157);
        EXPECT_EQ(page->GetHeight(), 205);
        EXPECT_EQ(RectangleRecords(*page), std::vector<TRect>{Rect(10, 10, 50, 40)});
    }
}

// Property: any pages saved compressed load back byte for byte.
TEST(PageStore, RandomPagesSavedCompressedLoadBack) {
    test::EnsureGuiSession();
    TTempFolder temp;
    std::mt19937 rng(20240611);
    // Both ends are included. The seed is fixed, but how the distribution uses it is left to the
    // standard library, so the pages may differ between platforms.
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int round = 0; round < 100; ++round) {
        SCOPED_TRACE(round);
        TRpPageList list;
        list.SetCompression(true);
        list.SetStream(std::make_unique<TRpStream>(TRpStream::kDefaultMemoryLimit, temp));
        std::vector<std::vector<uint8_t>> pages;
        const int count = pick(1, 4);
        for (int n = 0; n < count; ++n) {
            auto m = std::make_unique<TMetafile>();
            m->SetWidth(pick(1, 2400));
            m->SetHeight(pick(1, 2400));
            {
                TMetafileCanvas c(*m);
                // May be zero, which gives a page with nothing drawn on it. The shapes may start
                // left of or above the page, run past its edges or have no width or height, and
                // such pages must come back unchanged as well.
                for (int k = pick(0, 6); k > 0; --k) {
                    const int x = pick(-50, 1200), y = pick(-50, 1200);
                    const int kind = pick(0, 2);
                    if (kind == 0) {
                        c.Rectangle(x, y, x + pick(0, 900), y + pick(0, 900));
                    } else if (kind == 1) {
                        c.MoveTo(x, y);
                        c.LineTo(pick(0, 1200), pick(0, 1200));
                    } else {
                        const auto length = static_cast<size_t>(pick(1, 12));
                        c.TextOut(x, y, std::string(length, static_cast<char>(pick('A', 'z'))));
                    }
                }
            }
            pages.push_back(m->Bytes());
            list.AddPage(*m);
        }
        list.Finish();
        const std::string file = temp.Path() + "random.brp";
        list.SaveToFile(file);
        TRpPageList loaded;
        ASSERT_NO_THROW(loaded.LoadFromFile(file));
        ASSERT_EQ(loaded.PageCount(), count);
        for (int n = count; n >= 1; --n) EXPECT_EQ(loaded.GetPage(n)->Bytes(), pages[n - 1]) << n;
    }
}

// ---- saving a spilled image by renaming its file ----------------------------------------------

namespace fs = std::filesystem;

std::vector<uint8_t> BytesOfFile(const std::string& name) {
    TMemoryStream m;
    m.LoadFromFile(name);
    return std::vector<uint8_t>(m.Memory(), m.Memory() + m.GetSize());
}

// A list spilled past a small limit: its pages, and its image as the copy
// of earlier versions writes it (the reference the moved file must equal).
struct TSpilled {
    // First, so that the list and its stream are destroyed before the folder.
    TTempFolder temp;
    TRpPageList list;
    std::vector<std::vector<uint8_t>> pages;
    explicit TSpilled(int n) {
        // A limit of 1000 bytes, which the four pages used by the tests exceed. With n = 0 the
        // stream is left without pages, and the test for images in memory needs just the folder.
        list.SetStream(std::make_unique<TRpStream>(1000, temp));
        for (int i = 1; i <= n; ++i) {
            auto m = MakePage({PageText(i), std::string(300, 'x')});
            pages.push_back(m->Bytes());
            list.AddPage(*m);
        }
        list.Finish();
    }
    TRpStream& Stream() { return *list.Stream(); }
    // The stream copied into a file of the same kind as target.
    std::string CopiedLike(bool existing) {
        // The reference begins the way the target does, as a file already created by the folder or
        // as a name not yet in use, so that the permissions of the two can be compared.
        const std::string file = existing ? temp.CreateTempFile("copy", ".tmp") : temp.Path() + "copy.tmp";
        TFileStream out(file, TFileMode::fmCreate);
        Stream().SaveToStream(out);
        return file;
    }
};

TEST(PageStoreMove, ASpilledImageMovesIntoThePageFileWithTheCopysBytesAndPermissions) {
    for (const bool existing : {true, false}) {
        SCOPED_TRACE(existing ? "onto an empty private page file" : "onto a new name");
        TSpilled s(4);
        TRpStream& st = s.Stream();
        ASSERT_FALSE(st.InMemory());
        // Taken before the move, since the stream gives an empty name afterwards. The reference
        // copy is also made first, while the image is still in the spill file.
        const std::string spill = st.SpillFileName();
        const std::string reference = s.CopiedLike(existing);
        const std::string target = existing ? s.temp.CreateTempFile("raport", ".tmp") : s.temp.Path() + "raport.tmp";
        ASSERT_TRUE(st.MoveToFile(target));
        EXPECT_EQ(BytesOfFile(target), BytesOfFile(reference));
        EXPECT_EQ(fs::status(target).permissions(), fs::status(reference).permissions());
        EXPECT_FALSE(FileExists(spill));
        EXPECT_TRUE(st.SpillFileName().empty());
        // The list reads on from the moved file, in any order.
        for (int n = 4; n >= 1; --n) EXPECT_EQ(s.list.GetPage(n)->Bytes(), s.pages[n - 1]) << n;
        for (int n = 1; n <= 4; ++n) EXPECT_EQ(s.list.GetPage(n)->Bytes(), s.pages[n - 1]) << n;
        // No later write reaches the saved file, and the stream does not delete it.
        const uint8_t more[16] = {};
        // After the move the saved file is the image, so both a direct write and a new page have
        // to raise; otherwise they would change a finished page file.
        EXPECT_THROW(st.WriteBuffer(more, sizeof more), EWriteError);
        EXPECT_THROW(s.list.AddPage(*MakePage({PageText(5)})), EWriteError);
        // Lets go of the stream. A spill file would be deleted at this point; the moved file must
        // stay.
        s.list.SetStream(nullptr);
        EXPECT_EQ(BytesOfFile(target), BytesOfFile(reference));
        TRpPageList loaded;
        loaded.LoadFromFile(target);
        EXPECT_EQ(loaded.PageCount(), 4);
    }
}

// Whatever a rename would not save as a copy does is left to the copy: the
// stream, its spill file and the target stay as they were.
TEST(PageStoreMove, WhatARenameCannotSaveLikeACopyIsLeftToTheCopy) {
    enum class TKind { InMemory, Link, SecondName, Folder, Empty };
    const std::pair<const char*, TKind> cases[] = {
        {"an image in memory", TKind::InMemory},
        {"a link to a file (a copy writes through it)", TKind::Link},
        {"a file with a second name (a copy changes both)", TKind::SecondName},
        {"a folder", TKind::Folder},
        {"no name", TKind::Empty},
    };
    for (const auto& [name, kind] : cases) {
        SCOPED_TRACE(name);
        // For the image in memory this object lends just its folder; the stream under test then
        // belongs to small, whose two pages stay below the default limit.
        TSpilled s(kind == TKind::InMemory ? 0 : 4);
        TStore small(2);
        TRpStream& st = kind == TKind::InMemory ? *small.list.Stream() : s.Stream();
        const std::string spill = st.SpillFileName();
        const std::string pointed = s.temp.Path() + "pointed.tmp";
        {
            // The block closes the file before links to it are made and before the move is tried.
            TFileStream f(pointed, TFileMode::fmCreate);
            f.WriteBuffer("old", 3);
        }
        std::string target = s.temp.Path() + "target.tmp";
        switch (kind) {
            // An ordinary existing file, so that the refusal can come from nothing but the image
            // being in memory.
            case TKind::InMemory: target = pointed; break;
            case TKind::Link: fs::create_symlink(pointed, target); break;
            case TKind::SecondName: fs::create_hard_link(pointed, target); break;
            case TKind::Folder: fs::create_directory(target); break;
            case TKind::Empty: target.clear(); break;
        }
        const int64_t size = st.GetSize();
        EXPECT_FALSE(st.MoveToFile(target));
        EXPECT_EQ(st.SpillFileName(), spill);
        if (!spill.empty()) EXPECT_TRUE(FileExists(spill));
        // For the link and the second name this is the target's content too, so a change made
        // through either would be seen here.
        EXPECT_EQ(BytesOfFile(pointed), (std::vector<uint8_t>{'o', 'l', 'd'}));
        if (kind == TKind::Link) EXPECT_TRUE(fs::is_symlink(target));
        if (kind == TKind::Folder) EXPECT_TRUE(fs::is_directory(target));
        // Still the writable image it was.
        st.Seek(0, TSeekOrigin::soEnd);
        const uint8_t more[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        // A write at the end that adds exactly 8 bytes shows that the refused move did not leave
        // the stream closed for writing.
        st.WriteBuffer(more, sizeof more);
        EXPECT_EQ(st.GetSize(), size + 8);
    }
}

// A rename that the file system refuses (the target on another one) leaves
// the name as it was found, an old file byte for byte and no file where
// there was none, and hands the image back to the copy, still spilled.
TEST(PageStoreMove, ARefusedRenameLeavesTheNameAsItWasFound) {
    for (const bool existing : {true, false}) {
        SCOPED_TRACE(existing ? "onto an old page file" : "onto a new name");
        TSpilled s(4);
        test::TOtherFileSystemFolder other(s.temp.Path());
        // Skipping leaves the whole test, not just this round.
        if (!other.Usable()) GTEST_SKIP() << "no second file system to rename onto";
        TRpStream& st = s.Stream();
        const std::string spill = st.SpillFileName();
        const std::string target = other.File("raport.tmp");
        const std::vector<uint8_t> old{'o', 'l', 'd', ' ', 'p', 'a', 'g', 'e', 's'};
        if (existing) {
            TFileStream f(target, TFileMode::fmCreate);
            f.WriteBuffer(old.data(), old.size());
        }
        EXPECT_FALSE(st.MoveToFile(target));
        if (existing) EXPECT_EQ(BytesOfFile(target), old);
        // Lists the whole folder, so a temporary or half-written file left behind by the refused
        // rename would be found as well.
        EXPECT_EQ(other.Names(), existing ? std::vector<std::string>{"raport.tmp"} : std::vector<std::string>{});
        EXPECT_EQ(st.SpillFileName(), spill);
        EXPECT_TRUE(FileExists(spill));
        for (int n = 1; n <= 4; ++n) EXPECT_EQ(s.list.GetPage(n)->Bytes(), s.pages[n - 1]) << n;
    }
}

TEST(PageStore, AStreamOnAFileNeverDeletesIt) {
    TStore s(1);
    const std::string file = s.Save("mine.brp");
    {
        TRpPageList l;
        l.LoadFromFile(file);
    }
    EXPECT_TRUE(FileExists(file));
}

}  // namespace
}  // namespace qmx

namespace qmx {
namespace {

// ---- damaged files -------------------------------------------------------------------------------

void PutI32At(std::string& b, size_t at, int32_t v) { std::memcpy(b.data() + at, &v, 4); }

TEST(PageStoreDamage, DamagedFilesRaiseAndTheLoadedPagesStay) {
    TStore good(3), coded(3, true);
    const std::string plain = ReadFileBytes(good.Save("good.brp"));
    const std::string packed = ReadFileBytes(coded.Save("coded.brp"));
    // The first record starts at 120, so its next offset is at 124. In the same way r2 + 4 holds
    // the start of the third record, and the 4 bytes before that start are the second record's
    // back link, which should hold r2; the "back link" case puts 120 there.
    const int32_t r2 = I32At(plain, 124);  // second record's start
    struct Case {
        const char* what;
        bool coded;
        // Changes the bytes in place and may also resize or replace them. The cases marked coded
        // get the compressed file, whose length field at 128 they damage.
        std::function<void(std::string&)> damage;
    } cases[] = {
        {"more pages than records", false, [](std::string& b) { PutI32At(b, 5, 4); }},
        {"negative count", false, [](std::string& b) { PutI32At(b, 5, -1); }},
        {"huge count", false, [](std::string& b) { PutI32At(b, 5, 0x7FFFFFFF); }},
        {"record number", false, [&](std::string& b) { PutI32At(b, r2, 5); }},
        {"next offset backwards", false, [](std::string& b) { PutI32At(b, 124, 120); }},
        {"next offset outside", false, [](std::string& b) { PutI32At(b, 124, 0x7FFFFF00); }},
        {"back link", false, [&](std::string& b) { PutI32At(b, I32At(b, r2 + 4) - 4, 120); }},
        {"cut short", false, [](std::string& b) { b.resize(b.size() - 10); }},
        {"bytes after the last record", false, [](std::string& b) { b += "junk"; }},
        {"coded length above 8 bits a byte", true, [](std::string& b) { PutI32At(b, 128, 0x7FFFFFFF); }},
        {"negative coded length", true, [](std::string& b) { PutI32At(b, 128, -5); }},
        {"not a page file", false, [](std::string& b) { b = std::string(500, 'x'); }},
        {"empty file", false, [](std::string& b) { b.clear(); }},
        // The probe's scan answers a header far longer than any header.
        {"header of 851 bytes", false,
         [](std::string& b) {
             b = std::string(1000, 'x');
             // Letters at 900 stand for a header of 900 - 8 - 41 = 851 bytes, which has to be
             // refused although the file is long enough.
             b.replace(900, 3, "EMF");
         }},
        {"last page not a metafile", false, [&](std::string& b) { b[I32At(b, r2 + 4) + 8 + 40] = 'X'; }},
    };
    TTempFolder temp;
    TRpPageList shown;
    shown.LoadFromFile(good.Save("shown.brp"));
    for (const Case& c : cases) {
        // A fresh copy for each case, so damage does not add up. The list shown is the same one
        // throughout: each failed load must leave it with the three pages of the good file.
        std::string bytes = c.coded ? packed : plain;
        c.damage(bytes);
        const std::string file = temp.Path() + "bad.brp";
        WriteFileBytesAtomic(file, bytes);
        EXPECT_THROW(shown.LoadFromFile(file), ERpError) << c.what;
        ASSERT_EQ(shown.PageCount(), 3) << c.what;
        EXPECT_EQ(shown.GetPage(2)->Bytes(), good.pages[1]) << c.what;
    }
    EXPECT_THROW(shown.LoadFromFile(temp.Path() + "missing.brp"), EFOpenError);
    EXPECT_EQ(shown.PageCount(), 3);
}

TEST(PageStoreDamage, ADamagedPageRaisesOnlyWhenRead) {
    TStore good(3);
    std::string bytes = ReadFileBytes(good.Save("good.brp"));
    const int32_t r2 = I32At(bytes, 124);
    // The second letter position of the signature, which starts 40 bytes into the picture; the
    // picture itself starts 8 bytes into the record.
    bytes[r2 + 8 + 41] = 'X';  // page 2's metafile signature
    const std::string file = good.temp.Path() + "page2.brp";
    WriteFileBytesAtomic(file, bytes);
    TRpPageList list;
    // Passes because the record chain is intact and a load reads the picture of the last page
    // alone. The same damage on the last page is refused at load time in the test above.
    list.LoadFromFile(file);
    EXPECT_THROW(list.GetPage(2), ERpError);
    EXPECT_EQ(list.GetPage(3)->Bytes(), good.pages[2]);
    EXPECT_EQ(list.GetPage(1)->Bytes(), good.pages[0]);
}

TEST(PageStoreDamage, HeaderOnlyFileIsAnEmptyList) {
    TTempFolder temp;
    TRpPageList list;
    list.SetStream(std::make_unique<TRpStream>(TRpStream::kDefaultMemoryLimit, temp));
    list.Finish();
    const std::string file = temp.Path() + "empty.brp";
    list.SaveToFile(file);
    // With no pages the file is the bare header, and loading it gives an empty list without
    // raising.
    EXPECT_EQ(ReadFileBytes(file).size(), 120u);
    TRpPageList loaded;
    loaded.LoadFromFile(file);
    EXPECT_EQ(loaded.PageCount(), 0);
    EXPECT_EQ(loaded.GetPage(1), nullptr);
}

TEST(PageStoreDamage, AddingWithoutAStreamOrPictureRaises) {
    TRpPageList list;
    auto page = MakePage({"x"});
    // Raises because the list has no stream yet, although the page itself is good; the next
    // attempt has a stream but an empty metafile.
    EXPECT_THROW(list.AddPage(*page), ERpError);
    TTempFolder temp;
    list.SetStream(std::make_unique<TRpStream>(TRpStream::kDefaultMemoryLimit, temp));
    TMetafile empty;
    EXPECT_THROW(list.AddPage(empty), ERpError);
    // Neither refused page may be counted, so the next one added becomes page 1.
    EXPECT_EQ(list.PageCount(), 0);
    list.AddPage(*page);
    EXPECT_EQ(list.GetPage(1)->Bytes(), page->Bytes());
}

}  // namespace
}  // namespace qmx
