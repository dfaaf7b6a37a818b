/*
 * Covers a list of event listeners and a text export. The list is keyed by pointer and hands out
 * indexes in the order of registration. The export asks a virtual method for UTF-8 text and writes
 * it as UTF-16 with a byte order mark to a stream or file, or puts it on a clipboard; descendants
 * can replace the text or the whole stream format.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "charts/canvas/panel.h"
#include "panel_test_files.h"
#include "platform/graphics/clipboard.h"
#include "platform/graphics/memory_clipboard.h"
#include "platform/rtl/streams.h"
#include "panel_oracle.h"

namespace qmx {
namespace {

struct Listener : IPanelEventListener {
    void PlotEvent(const TPlotEvent&) override {}
};

TEST(PlotEventListeners, AddKeepsOneEntryAndRemoveReportsTheOldIndex) {
    TPlotEventListeners list;
    Listener a, b, c, stranger;
    EXPECT_EQ(list.AddListener(&a), 0);
    EXPECT_EQ(list.AddListener(&b), 1);
    EXPECT_EQ(list.AddListener(&a), 0);  // already there
    EXPECT_EQ(list.AddListener(&c), 2);
    EXPECT_EQ(list.Count(), 3);

    EXPECT_EQ(list.RemoveListener(&stranger), -1);
    EXPECT_EQ(list.Count(), 3);

    // Removing index 1 closes the gap, so c moves from 2 to 1 and an index kept from AddListener
    // can go out of date.
    EXPECT_EQ(list.RemoveListener(&b), 1);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.GetListener(0), &a);  // order of registration kept
    EXPECT_EQ(list.GetListener(1), &c);
    EXPECT_EQ(list.RemoveListener(&b), -1);
    EXPECT_THROW(list.GetListener(2), EListError);
}

class TextExport : public TPlotExportData {
public:
    explicit TextExport(std::string text) : text_(std::move(text)) {}
    std::string ExportText() override { return text_; }

private:
    std::string text_;
};

// A descendant with its own stream format; SaveToFile must use it.
class RawExport : public TPlotExportData {
public:
    void SaveToStream(TStream& s) override { s.WriteBytes("raw"); }
};

TEST(PlotExportData, StreamHoldsByteOrderMarkAndLittleEndianUnits) {
    struct Case {
        std::string text;
        std::string bytes;
    };
    // Explicit lengths keep the zero bytes that would otherwise end the string. The mark has a
    // literal of its own, since \xFEa would be read as one hex escape. In the last case 1D11E -
    // 10000 = D11E in hex; its upper bits, 34, give D834 and its lower ten, 11E, give DD1E, each
    // stored low byte first.
    const Case cases[] = {
        {"", std::string("\xFF\xFE", 2)},
        {"abc",
         std::string("\xFF\xFE"
                     "a\0b\0c\0",
                     8)},
        {"\xC5\xBC", std::string("\xFF\xFE\x7C\x01", 4)},  // U+017C
        {"\xF0\x9D\x84\x9E", std::string("\xFF\xFE\x34\xD8\x1E\xDD", 6)},  // U+1D11E as a surrogate pair
    };
    for (const Case& c : cases) {
        TextExport e(c.text);
        TMemoryStream s;
        e.SaveToStream(s);
        EXPECT_EQ(s.DataString(), c.bytes) << c.text;
    }
    TPlotExportData base;
    EXPECT_EQ(base.ExportText(), "");
}

TEST(PlotExportData, FileIsReadBackByPythonAndTruncated) {
    test::TPanelTempDir dir;
    const std::string file = dir.Path("data.txt");
    {
        // The block closes the stream before the export opens the same file. The new content is 26
        // UTF-16 units plus the mark, 54 bytes, so leftovers of the 1000 would show up when it is
        // read back.
        TFileStream f(file, TFileMode::fmCreate);
        f.WriteBytes(std::string(1000, 'x'));  // an older, longer file
    }
    const std::string text = "X\tY\r\n1,5\t\xC5\xBC\xC3\xB3\xC5\x82w \xE2\x82\xAC\r\n\"q\" & <t>";
    TextExport(text).SaveToFile(file);
    std::string hex;
    for (unsigned char ch : text) {
        static const char* digits = "0123456789abcdef";
        hex += digits[ch >> 4];
        hex += digits[ch & 15];
    }
    EXPECT_EQ(test::RunPanelOracle("utf16", file), hex);

    RawExport().SaveToFile(file);
    EXPECT_EQ(ReadFileBytes(file), "raw");
}

TEST(PlotExportData, FileThatCannotBeCreatedRaises) {
    test::TPanelTempDir dir;
    EXPECT_THROW(TextExport("a").SaveToFile(dir.Path("missing/folder/data.txt")), EFCreateError);
}

TEST(PlotExportData, ClipboardGetsTheText) {
    TMemoryClipboard clip;
    TextExport("1\t2").CopyToClipboard(clip);
    EXPECT_TRUE(clip.HasText());
    EXPECT_EQ(clip.GetText(), "1\t2");
}

}  // namespace
}  // namespace qmx
