// The PDF printer QMX_PDF_PRINTER adds to the system's printer list.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/graphics/printers.h"

namespace qmx::test {
namespace {

TEST(PdfPrinterSetting, AddsANamedPdfPrinterToTheSystemList) {
    struct TCase {
        const char* Value;
        bool Added;
    };
    for (const TCase& c : {TCase{"Report PDF=/tmp/qmx_report.pdf", true}, TCase{"=/tmp/x.pdf", false},
                           TCase{"Report PDF=", false}, TCase{"no equals sign", false}}) {
        SCOPED_TRACE(c.Value);
        ::setenv("QMX_PDF_PRINTER", c.Value, 1);
        const auto list = TPrinters::System()->List();
        ::unsetenv("QMX_PDF_PRINTER");
        bool found = false;
        for (const TPrinterEntry& e : list)
            if (!e.PdfFile.empty()) {
                found = true;
                EXPECT_EQ(e.Name, "Report PDF");
                EXPECT_EQ(e.PdfFile, "/tmp/qmx_report.pdf");
            }
        EXPECT_EQ(found, c.Added);
    }
}

}  // namespace
}  // namespace qmx::test
