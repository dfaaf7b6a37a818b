// The progress form: what it shows of the page printer's progress, its
// Cancel button, and its part in printing held pages (shown by the page
// printer, fed by posted progress, Cancel stopping the job).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "engine_fixture.h"
#include "platform/controls/comctrls.h"
#include "platform/controls/forms.h"
#include "platform/controls/qt_dispatcher.h"
#include "platform/controls/stdctrls.h"
#include "reports/engine/rp_progress_form_p.h"

namespace qmx {
namespace {

namespace fs = std::filesystem;

// An engine on a real (off-screen) application, as the program has it.
class RpProgressFormTest : public ::testing::Test {
protected:
    // The engine is given references to the printers, the dialogs and the application's
    // dispatcher, so these are built before it.
    void SetUp() override {
        test::EnsureGuiSession();
        // Process id and test name keep runs that overlap out of each other's folder; a leftover
        // of the same name is cleared first.
        dir_ = fs::temp_directory_path() /
            ("qmx_rp_progress_" + std::to_string(::getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        app_ = std::make_unique<TApplication>(&dialogs_);
        printers_ = std::make_unique<TPrinters>(
            std::vector<TPrinterEntry>{test::PdfPrinter("PDF", (dir_ / "out.pdf").string())});
        engine_ = std::make_unique<TRpEngine>(
            registry_, TRpEngineServices{*printers_, dialogs_, app_->Dispatcher(), temp_, app_.get(), [this] {
                                             // The queue runs before the test's hook, so the hook
                                             // sees the form after the posted progress has reached
                                             // it.
                                             app_->ProcessMessages();
                                             if (onProcess_) onProcess_();
                                         }});
    }
    // Reverse of SetUp: the engine goes before the printers and the application it refers to.
    void TearDown() override {
        engine_.reset();
        printers_.reset();
        app_.reset();
        fs::remove_all(dir_);
    }

    fs::path dir_;
    TClassRegistry registry_;
    TScriptedDialogs dialogs_;
    TTempFolder temp_;
    std::unique_ptr<TApplication> app_;
    std::unique_ptr<TPrinters> printers_;
    std::unique_ptr<TRpEngine> engine_;
    // May be empty. Tests put a lambda here that captures their locals by reference, so it is
    // valid just as long as the test body runs.
    std::function<void()> onProcess_;
};

TEST_F(RpProgressFormTest, ShowsEveryFifthPercentOfThePagePrinter) {
    TRpPrinter p(*engine_);
    TRpProgressForm form(app_.get());
    form.RpPrinter = &p;
    EXPECT_EQ(form.GetCaption(), "Printing progress");
    EXPECT_EQ(form.Gauge->GetMax(), 100);
    EXPECT_EQ(form.CancelButton->GetCaption(), "Cancel");
    struct Case {
        int stored;
        int shown;
        const char* info;
    } cases[] = {{45, 45, "45%  Completed"},
                 {47, 45, "45%  Completed"},
                 {0, 0, "0%  Completed"},
                 {100, 100, "100%  Completed"},
                 {99, 100, "100%  Completed"}};
    // The rows run in order on one form: 47 expects the 45 of the row before it and 99 the 100, so
    // keep them in this sequence.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        p.SetProgress(c.stored);
        // The notice's own number is not what is shown: the page printer's is.
        form.ProgressChanged(-1);
        EXPECT_EQ(form.Gauge->GetPosition(), c.shown);
        EXPECT_EQ(form.Info->GetCaption(), c.info);
    }
}

TEST_F(RpProgressFormTest, CancelStopsThePagePrinter) {
    TRpPrinter p(*engine_);
    TRpProgressForm form(app_.get());
    form.RpPrinter = &p;
    form.CancelButton->Click();
    EXPECT_TRUE(p.Cancelled());
}

TEST_F(RpProgressFormTest, PrintingShowsTheFormUntilTheLastPage) {
    TRpPrinter source(*engine_);
    test::RecordPages(source, 4);
    source.Save((dir_ / "four.brp").string());
    TRpPrinter p(*engine_);
    // Printing pages loaded from a file makes this a job of held pages, with no report running
    // behind it.
    p.Load((dir_ / "four.brp").string());
    p.ShowProgress = true;
    std::vector<int> shown;
    // Called from inside Print whenever the engine runs the queue. A failed ASSERT here leaves the
    // lambda, not the test, and the job goes on.
    onProcess_ = [&] {
        auto* form = dynamic_cast<TRpProgressForm*>(p.ProgressWindow);
        ASSERT_NE(form, nullptr);
        EXPECT_TRUE(form->GetVisible());
        shown.push_back(form->Gauge->GetPosition());
    };
    p.Print();
    // Each page's queue run shows what the previous page posted (the form
    // lets the queue run once more itself).
    shown.erase(std::unique(shown.begin(), shown.end()), shown.end());
    // Four pages are worth 25 percent apiece. The hook does not see 100: after Print the page
    // printer holds it and the window is gone.
    EXPECT_EQ(shown, (std::vector<int>{0, 25, 50, 75}));
    EXPECT_EQ(p.GetProgress(), 100);
    EXPECT_EQ(p.ProgressWindow, nullptr);
    EXPECT_EQ(test::PdfInfo((dir_ / "out.pdf").string()).Pages, 4);
}

TEST_F(RpProgressFormTest, TheFormsCancelAbortsThePrint) {
    TRpPrinter source(*engine_);
    test::RecordPages(source, 6);
    source.Save((dir_ / "six.brp").string());
    TRpPrinter p(*engine_);
    p.Load((dir_ / "six.brp").string());
    p.ShowProgress = true;
    int runs = 0;
    onProcess_ = [&] {
        // Clicks Cancel from within the third queue run of a six-page job. The count staying at 3
        // shows that no further run followed, and no output file is left.
        if (++runs == 3) dynamic_cast<TRpProgressForm*>(p.ProgressWindow)->CancelButton->Click();
    };
    p.Print();
    EXPECT_EQ(runs, 3);
    EXPECT_FALSE(fs::exists(dir_ / "out.pdf"));
}

}  // namespace
}  // namespace qmx
