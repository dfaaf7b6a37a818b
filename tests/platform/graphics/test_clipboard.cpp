// The clipboard: the in-memory stand-in and the desktop's clipboard (on the
// offscreen session) take texts, PNG pictures and SVG metafiles, and each
// new content replaces the previous one.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/memory_clipboard.h"
#include "test_util/gui_test_env.h"
#include "platform/graphics/clipboard.h"

namespace qmx {
namespace {

// A 1 x 1 red PNG.
const std::vector<uint8_t> kPng = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48,
                                   0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x02, 0x00, 0x00,
                                   0x00, 0x90, 0x77, 0x53, 0xDE, 0x00, 0x00, 0x00, 0x0C, 0x49, 0x44, 0x41, 0x54, 0x08,
                                   0xD7, 0x63, 0xF8, 0xCF, 0xC0, 0x00, 0x00, 0x03, 0x01, 0x01, 0x00, 0x18, 0xDD, 0x8D,
                                   0xB0, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};

const char* const kSvg =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\">"
    "<rect x=\"1\" y=\"1\" width=\"8\" height=\"8\"/></svg>";

// The same behaviour from both implementations.
void ExpectClipboardBehaviour(IClipboard& c) {
    c.Clear();
    EXPECT_FALSE(c.HasText());
    EXPECT_FALSE(c.HasPicture());
    EXPECT_FALSE(c.HasMetafile());
    EXPECT_EQ(c.GetText(), "");

    const std::string text = "Pozycja\t12,345 \xC2\xB5m\r\nOdchy\xC5\x82ka\t-0,001";
    c.SetText(text);
    EXPECT_TRUE(c.HasText());
    EXPECT_EQ(c.GetText(), text);
    EXPECT_FALSE(c.HasPicture());

    c.SetPicture(kPng);
    EXPECT_TRUE(c.HasPicture());
    EXPECT_EQ(c.GetPicture(), kPng);
    EXPECT_FALSE(c.HasText());
    EXPECT_EQ(c.GetText(), "");

    c.SetMetafile(kSvg);
    EXPECT_TRUE(c.HasMetafile());
    EXPECT_EQ(c.GetMetafile(), kSvg);
    EXPECT_FALSE(c.HasPicture());
    EXPECT_TRUE(c.GetPicture().empty());

    c.Clear();
    EXPECT_FALSE(c.HasMetafile());
    EXPECT_EQ(c.GetMetafile(), "");
}

TEST(Clipboard, InMemoryStandIn) {
    TMemoryClipboard c;
    ExpectClipboardBehaviour(c);
    const int before = c.Changes();
    c.SetText("x");
    EXPECT_EQ(c.Changes(), before + 1);
    // An empty text is a text too.
    c.SetText("");
    EXPECT_TRUE(c.HasText());
}

TEST(Clipboard, DesktopClipboard) {
    test::EnsureGuiSession();
    auto c = CreateSystemClipboard();
    ExpectClipboardBehaviour(*c);
    // A picture is offered decoded as well, for programs that take only images.
    c->SetPicture(kPng);
    EXPECT_EQ(c->GetPicture(), kPng);
}

}  // namespace
}  // namespace qmx
