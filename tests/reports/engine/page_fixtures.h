// Pages for the page store tests: A4 metafiles recorded through a metafile
// canvas with a frame and a few texts, and a private temporary folder.
#pragma once

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "test_util/gui_test_env.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/metafile.h"
#include "platform/rtl/files.h"
#include "platform/rtl/sysutils.h"

namespace qmx::test {

// An A4 portrait page at 96 dpi (794 x 1123 pixels) with a frame rectangle,
// one rule and the given texts, each drawn by one TextOut.
inline std::unique_ptr<TMetafile> MakePage(const std::vector<std::string>& texts, int mmWidth = 21000,
                                           int mmHeight = 29700) {
    EnsureGuiSession();
    auto m = std::make_unique<TMetafile>();
    m->SetMMWidth(mmWidth);
    m->SetMMHeight(mmHeight);
    {
        TMetafileCanvas c(*m);
        c.Pen().SetColor(RGB(0, 0, 0));
        c.Brush().SetStyle(bsClear);
        c.Rectangle(38, 38, 756, 1085);
        c.MoveTo(38, 150);
        c.LineTo(756, 150);
        int y = 60;
        for (const std::string& t : texts) {
            c.TextOut(60, y, t);
            y += 30;
        }
    }
    return m;
}

inline std::string PageText(int i) { return "Page " + IntToStr(i) + " Total"; }

}  // namespace qmx::test
