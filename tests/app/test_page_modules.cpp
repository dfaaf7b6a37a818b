// The main window builds its notebook pages by walking the page modules:
// every page of the page table is built by exactly one module, and what a
// module was made with goes no earlier than the module itself.
#include <gtest/gtest.h>

#include <map>

#include "app/pages/page_modules_p.h"
#include "core/page_table.h"

namespace qmx {
namespace {

TEST(PageModules, EveryTablePageIsBuiltByExactlyOneModule) {
    std::map<int, int> builders;
    for (const TPageModule& m : PageModules()) {
        EXPECT_NE(m.Create, nullptr);
        for (int page : m.Pages) ++builders[page];
    }
    for (const TPageRow& row : PageTable()) EXPECT_EQ(builders[row.Page], 1) << "page " << row.Page;
    // A page of no measurement (the service page) has no face to tell when
    // its module has made it: the module tells.
    for (const TPageModule& m : PageModules())
        for (int page : m.Pages)
            if (!PageRow(page)) EXPECT_NE(m.Made, nullptr) << "page " << page << " is not a row";
}

TEST(PageModules, ModulesComeInStageOrderAndGoNoLaterThanTheirStage) {
    TPageStage last = TPageStage::Window;
    for (const TPageModule& m : PageModules()) {
        EXPECT_GE(m.Stage, last) << "a module made before an earlier stage's";
        last = m.Stage;
        // Let go with objects made no earlier than its own (a page made with
        // the collections cannot outlive them).
        if (m.Free) EXPECT_GE(m.FreeWith, m.Stage);
    }
}

}  // namespace
}  // namespace qmx
