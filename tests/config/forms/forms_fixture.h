// What the machine-data dialog tests share: a private folder with the
// machine tables, the shipped language files, an application on scripted
// dialogs, the main window's fields, and the operator's turn while a dialog
// is up modally.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>

#include "config/forms/machine_dialogs.h"
#include "config/machine_tables.h"
#include "core/language.h"
#include "platform/controls/forms.h"
#include "platform/controls/qt_dispatcher.h"
#include "platform/rtl/dialogs.h"
#include "test_util/gui_test_env.h"
#include "test_util/when_modal.h"

namespace qmx::test {

struct TGuiFirst {
    TGuiFirst() { EnsureGuiSession(); }
};

class MachineDialogsTest : public ::testing::Test, private TGuiFirst {
protected:
    MachineDialogsTest()
        : dir_(std::filesystem::temp_directory_path() /
               ("qmx_machine_dialogs_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name())),
          language_(std::string(QMX_SOURCE_DIR) + "/data/Languages/") {
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        tables_ = std::make_unique<TDaneMaszynaDataModule>((dir_ / "m.sqlite3").string(), dir_.string());
        EXPECT_TRUE(tables_->Open()) << tables_->LastError();
        language_.LanguageId = "en";
    }
    ~MachineDialogsTest() override {
        tables_.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    TMachineDialogContext Context() {
        return TMachineDialogContext{app_, language_, dialogs_, fields_, heldRun_, baseLength_, [this] { return units_; },
                                     tables_.get()};
    }

    // Runs fn on the dialog of class F once it is up modally (the operator's
    // turn); gives up after a few seconds so a broken test cannot hang.
    template <class F>
    void WhenModal(std::function<void(F&)> fn, int tries = 2000) {
        test::WhenModal<F>(app_, std::move(fn), tries);
    }

    // Debian's Python on a script, its first argument `arg`; its output.
    std::string Python(const std::string& script, const std::string& arg) {
        const std::string py = (dir_ / "check.py").string(), out = (dir_ / "check.out").string();
        std::ofstream(py) << script;
        const std::string cmd = std::string(QMX_PYTHON) + " " + py + " '" + arg + "' > " + out + " 2>&1";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
        std::ifstream in(out);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::string DatabaseFile() const { return (dir_ / "m.sqlite3").string(); }

    std::filesystem::path dir_;
    TScriptedDialogs dialogs_;
    TApplication app_{&dialogs_};
    TLanguage language_;
    TMainFields fields_;
    THeldRunFacts heldRun_;
    double baseLength_ = 100;  // mm, the setting
    TUnitSettings units_;
    std::unique_ptr<TDaneMaszynaDataModule> tables_;
};

}  // namespace qmx::test
