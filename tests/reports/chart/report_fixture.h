// The engine context of the report proofs: a PDF printer writing into a
// private folder, a test dispatcher, scripted dialogs, numbers and dates in
// the invariant format (a "0.00" mask writes a point whatever the locale).
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/printers.h"
#include "platform/rtl/dialogs.h"
#include "platform/rtl/dispatcher.h"
#include "platform/rtl/files.h"
#include "platform/rtl/sysutils.h"
#include "platform/rtl/typinfo.h"
#include "reports/engine/rp_engine.h"
#include "test_util/gui_test_env.h"

namespace qmx::test {

class ReportFixture : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureGuiSession();
        dir_ = std::filesystem::temp_directory_path() /
               ("qmx_proof_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        TPrinterEntry pdf;
        pdf.Name = "PDF";
        pdf.PdfFile = Path("printed.pdf");
        printers_ = std::make_unique<TPrinters>(std::vector<TPrinterEntry>{pdf});
        TRpEngineServices services{.Printers = *printers_,
                                   .Dialogs = dialogs_,
                                   .Dispatcher = dispatcher_,
                                   .TempFolder = temp_,
                                   .ProcessMessages = [this] { dispatcher_.ProcessPending(); }};
        services.FormatSettings = TFormatSettings::Invariant();
        services.Imperial = false;
        engine_ = std::make_unique<TRpEngine>(registry_, std::move(services));
    }
    void TearDown() override {
        engine_.reset();
        printers_.reset();
        if (!::testing::Test::HasFailure()) std::filesystem::remove_all(dir_);
    }

    std::string Path(const std::string& name) const { return (dir_ / name).string(); }

    std::filesystem::path dir_;
    TClassRegistry registry_;
    TTestDispatcher dispatcher_;
    TTempFolder temp_;
    TScriptedDialogs dialogs_;
    std::unique_ptr<TPrinters> printers_;
    std::unique_ptr<TRpEngine> engine_;
};

}  // namespace qmx::test
