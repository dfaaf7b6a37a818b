// The engine context of the report proofs: the engine tests' fixture with a
// PDF printer writing "printed.pdf" into the test's folder and numbers and
// dates in the invariant format (a "0.00" mask writes a point whatever the
// locale).
#pragma once

#include "platform/rtl/sysutils.h"
#include "reports/engine/engine_fixture.h"

namespace qmx::test {

class ReportFixture : public EngineFixture {
protected:
    void SetUp() override {
        configure_ = [](TRpEngineServices& services) { services.FormatSettings = TFormatSettings::Invariant(); };
        EngineFixture::SetUp();
        UsePrinters({PdfPrinter("PDF", Path("printed.pdf"))});
    }
};

}  // namespace qmx::test
