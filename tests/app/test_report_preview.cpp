// The program's report engine opens every preview in the standard preview
// window, owned by the application.
#include <gtest/gtest.h>

#include <memory>

#include "app/qmx_application.h"
#include "platform/controls/forms.h"
#include "platform/rtl/dialogs.h"
#include "platform/rtl/threads.h"
#include "reports/engine/preview/rp_standard_preview.h"
#include "reports/engine/rp_engine.h"
#include "reports/engine/rp_printer.h"
#include "shell_fixture.h"
#include "test_util/gui_test_env.h"

namespace qmx {
namespace {

TEST(ProgramReportPreview, APreviewOpensTheStandardWindowOwnedByTheApplication) {
    test::EnsureGuiSession();
    // The folder, dialogs, timers and clock are declared before the shell built on them, so they
    // are destroyed after it.
    test::TShellFolder folder("qmx_preview_");
    TScriptedDialogs dialogs;
    TManualTimerSource timers;
    TFakeClock clock{1000, 45658.5};
    TQmxApplication shell(folder.Options(dialogs, timers, clock, [] { return std::vector<std::string>{}; }));
    TRpEngine& engine = shell.ReportEngine();
    auto printer = std::make_unique<TRpPrinter>(engine);
    // One finished page with nothing drawn on it is enough: the preview image check below needs a
    // page, not content.
    printer->BeginDoc();
    printer->NewPage();
    printer->EndDoc();
    printer->Preview();
    // The cast gives null for any other kind of window, and the assertion then ends the test
    // before the pointer is used.
    auto* window = dynamic_cast<TRpStandardPreview*>(printer->PreviewForm);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetOwner(), &shell.App());
    EXPECT_TRUE(window->GetVisible());
    EXPECT_EQ(window->RpPreview->RpPrinter(), printer.get());
    EXPECT_NE(window->RpPreview->PreviewImage->Metafile(), nullptr);
    window->Close();
    // Closing the window must also clear the printer's preview state, so the printer has to be
    // still alive here.
    EXPECT_FALSE(printer->ShowingPreview());
    printer.reset();
}

}  // namespace
}  // namespace qmx
