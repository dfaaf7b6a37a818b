/*
 * Fills a list of 4 x 2 pictures from one bitmap of that size and one larger, then draws, reads
 * back and deletes by index to fix what happens inside the list and past its end.
 */
#include <gtest/gtest.h>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/colors.h"
#include "platform/graphics/imglist.h"

namespace qmx {
namespace {

TEST(ImageListTest, PicturesKeepTheListSizeAndDrawByIndex) {
    TImageList list(nullptr);
    list.SetWidth(4);
    list.SetHeight(2);
    TBitmap off(4, 2, pf24bit), on(8, 8, pf24bit);
    off.Canvas().Brush().SetColor(clRed);
    off.Canvas().FillRect(TRect{0, 0, 4, 2});
    on.Canvas().Brush().SetColor(clLime);
    on.Canvas().FillRect(TRect{0, 0, 8, 8});
    EXPECT_EQ(list.Add(&off), 0);
    EXPECT_EQ(list.Add(&on), 1);

    TImageCanvas canvas(10, 10);
    list.Draw(canvas, 3, 3, 1);
    list.Draw(canvas, 0, 0, 5);  // out of range: nothing
    EXPECT_EQ(canvas.CountPixels(clLime), 8);  // cut to 4 x 2
    EXPECT_EQ(canvas.GetPixel(3, 3), clLime);

    TBitmap glyph;
    EXPECT_TRUE(list.GetBitmap(0, glyph));
    EXPECT_EQ(glyph.GetWidth(), 4);
    EXPECT_EQ(glyph.GetPixel(1, 1), clRed);
    EXPECT_FALSE(list.GetBitmap(2, glyph));
    // With two pictures, 2 is the first index past the end: GetBitmap answers false for it, while
    // Delete throws.
    EXPECT_THROW(list.Delete(2), EListError);
    list.SetWidth(8);  // another size empties the list
    EXPECT_EQ(list.Count(), 0);
}

}  // namespace
}  // namespace qmx
