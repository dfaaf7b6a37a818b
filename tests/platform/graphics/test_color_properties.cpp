// Colour properties of pens, brushes and fonts stream named colours by name,
// as stored chart and form files carry them ("Color = clRed").
#include <gtest/gtest.h>

#include <string_view>

#include "platform/graphics/colors.h"
#include "platform/graphics/graphics.h"
#include "platform/rtl/typinfo.h"

namespace qmx {
namespace {

TEST(ColorProperties, NamedColoursMapToTheirIdentifiers) {
    TPen pen;
    TBrush brush;
    TFont font;
    for (const TObject* obj :
         {static_cast<const TObject*>(&pen), static_cast<const TObject*>(&brush), static_cast<const TObject*>(&font)}) {
        const TPropInfo* p = GetPropInfo(*obj, "Color");
        ASSERT_NE(p, nullptr) << obj->ClassName();
        ASSERT_NE(p->IntegerType, nullptr) << obj->ClassName();
        std::string_view ident;
        ASSERT_TRUE(p->IntegerType->IntToIdent(clRed, ident));
        EXPECT_EQ(ident, "clRed");
        ASSERT_TRUE(p->IntegerType->IntToIdent(clBtnFace, ident));
        EXPECT_EQ(ident, "clBtnFace");
        int64_t value = 0;
        ASSERT_TRUE(p->IntegerType->IdentToInt("clwindowtext", value));
        EXPECT_EQ(static_cast<TColor>(value), clWindowText);
        EXPECT_FALSE(p->IntegerType->IntToIdent(0x00123456, ident));  // no name: a number
    }
}

}  // namespace
}  // namespace qmx
