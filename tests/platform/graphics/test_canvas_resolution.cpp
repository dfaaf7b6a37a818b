// Fonts on canvases keep their point size when the canvas moves to a device
// of another resolution (screen bitmap → printer page and back).
#include <gtest/gtest.h>

#include <string>

#include "platform/graphics/canvas.h"
#include "platform/graphics/recording_canvas.h"

namespace qmx {
namespace {

std::string LastFontLine(const TRecordingDevice& d) {
    const auto calls = d.Calls("SelectFont");
    return calls.empty() ? std::string() : calls.back();
}

TEST(CanvasResolution, FontKeepsItsPointSizeAcrossDevices) {
    TRecordingDevice screen(100, 100, 96, 96), printer(100, 100, 600, 600);
    TCanvas c(&screen);
    c.Font().SetSize(12);
    EXPECT_EQ(c.Font().GetHeight(), -16);

    c.SetDevice(&printer);
    EXPECT_EQ(c.Font().PixelsPerInch, 600);
    EXPECT_EQ(c.Font().GetSize(), 12);
    EXPECT_EQ(c.Font().GetHeight(), -100);
    c.TextOut(0, 0, "A");
    EXPECT_NE(LastFontLine(printer).find(" height=-100 "), std::string::npos) << LastFontLine(printer);

    c.SetDevice(&screen);
    EXPECT_EQ(c.Font().GetHeight(), -16);
    c.TextOut(0, 0, "A");
    EXPECT_NE(LastFontLine(screen).find(" height=-16 "), std::string::npos) << LastFontLine(screen);
}

TEST(CanvasResolution, SameResolutionKeepsTheExactHeight) {
    // Heights without a whole point size survive a change to an equal device.
    TRecordingDevice a(10, 10, 96, 96), b(10, 10, 96, 96);
    TCanvas c(&a);
    c.Font().SetHeight(-13);
    c.SetDevice(&b);
    EXPECT_EQ(c.Font().GetHeight(), -13);
    c.SetDevice(nullptr);
    EXPECT_EQ(c.Font().GetHeight(), -13);
    EXPECT_EQ(c.Font().PixelsPerInch, 96);
}

TEST(CanvasResolution, CanvasCreatedOnAHighResolutionDeviceHasTheDefaultPointSize) {
    TRecordingDevice printer(10, 10, 300, 300);
    TCanvas c(&printer);
    EXPECT_EQ(c.Font().GetSize(), 8);
    EXPECT_EQ(c.Font().GetHeight(), -33);  // 8 pt at 300 dpi
}

TEST(CanvasResolution, CellHeightsKeepTheirSign) {
    TRecordingDevice screen(10, 10, 96, 96), printer(10, 10, 192, 192);
    TCanvas c(&screen);
    c.Font().SetHeight(20);  // cell height: a negative point size
    c.SetDevice(&printer);
    EXPECT_EQ(c.Font().GetHeight(), 40);
}

}  // namespace
}  // namespace qmx
