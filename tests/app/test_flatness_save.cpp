// The flatness page's files through the File menu on the main window: a full
// 8 x 8 grid (sixteen lines) written by an independent writer, read, then
// saved by File/Save and by File/Save As (whose machine-data form the
// operator fills in); both files hold the same lines as the source, as the
// independent reader sees them, and no error is shown. Save As returns once
// the form is closed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>

#include "app/main_form.h"
#include "app/qmx_application.h"
#include "config/forms/machine_dialogs.h"
#include "core/main_pages.h"
#include "platform/controls/menus.h"
#include "platform/controls/qt_dispatcher.h"
#include "platform/controls/stdctrls.h"
#include "shell_fixture.h"
#include "test_util/run_command.h"
#include "test_util/when_modal.h"

namespace qmx {
namespace {

namespace fs = std::filesystem;

class FlatnessSaveTest : public test::QuietShellTest {
protected:
    FlatnessSaveTest() : QuietShellTest("qmx_flatsave_") {
        folder = fs::temp_directory_path() / ("qmx_flatsave_files_" + std::to_string(::getpid()));
        fs::create_directories(folder);
    }
    ~FlatnessSaveTest() override {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    std::string Path(const std::string& name) const { return (folder / name).string(); }
    static std::string Model() {
        return std::string(QMX_PYTHON) + " '" + QMX_SOURCE_DIR + "/tests/modes/run/flatness_files.py'";
    }
    static std::string PyRead(const std::string& file) {
        return test::RunCommand(Model() + " read '" + file + "'").Out;
    }
    // The reader's output of two files alike: the same trailer and count,
    // the same points, the deviations within a last-bit rounding of the
    // thousandths' scaling on the way through memory.
    static void ExpectSameLines(const std::string& read, const std::string& expected) {
        std::istringstream a(read), b(expected);
        std::string ta, tb;
        std::getline(a, ta);
        std::getline(b, tb);
        EXPECT_EQ(ta, tb);
        int ca = -1, cb = -2;
        a >> ca;
        b >> cb;
        EXPECT_EQ(ca, cb);
        int la = 0, lb = 0, rows = 0;
        std::array<double, 3> pa{}, pb{};
        while (b >> lb >> pb[0] >> pb[1] >> pb[2]) {
            ASSERT_TRUE(a >> la >> pa[0] >> pa[1] >> pa[2]) << "row " << rows;
            EXPECT_EQ(la, lb);
            for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(pa[i], pb[i], 1e-12) << "row " << rows;
            ++rows;
        }
        EXPECT_FALSE(a >> la) << "more rows than expected";
        EXPECT_EQ(rows, 95);  // sixteen lines of 5, 6, 7, 5, … stations
    }

    // The operator's turn once a dialog of class F is up modally.
    template <class F>
    void WhenModal(std::function<void(F&)> fn, int tries = 2000) {
        test::WhenModal<F>(shell_->App(), std::move(fn), tries);
    }

    fs::path folder;
};

TEST_F(FlatnessSaveTest, FullGridSavesAndSavesAsWithTheSameLines) {
    // Sixteen lines of 5, 6 or 7 stations, deviations as stored (µm).
    std::string points;
    for (int line = 0; line < 16; ++line)
        for (int i = 0; i < 5 + line % 3; ++i)
            points += " " + std::to_string(line) + ":" + std::to_string(75 * i) + "," +
                std::to_string(0.1 * (line + 1) * (i - 2)) + "," + std::to_string(-0.03 * line * i);
    const std::string source = Path("source.dt5");
    ASSERT_EQ(
        test::RunCommand(Model() + " write '" + source + "' 'methode: 1; axis number (h/v): 8 / 8'" + points).ExitCode,
        0);
    const std::string expected = PyRead(source);
    ASSERT_NE(expected.find("\n16\n"), std::string::npos) << expected;

    TMainForm& f = StartWindow();
    f.State().Modes.FlatnessPageMode = 0;
    f.SetProgramMode(pgFlatness);
    ASSERT_TRUE(f.PageFace(pgFlatness).ReadFile(source, false));
    ASSERT_EQ(f.FlatnessRun().Lines.CurrentCycles.Count(), 16);
    f.State().HeldRun().Header.TypMaszyny.clear();

    // File/Save: the question for the missing machine data, then the name.
    const std::string saved = Path("saved.dt5");
    dialogs_.AnswerMessage(mrNo);
    dialogs_.AnswerSave(saved);
    f.MenuItem("ZapiszMenuItem")->Click();
    EXPECT_TRUE(dialogs_.Failures().empty()) << dialogs_.Failures().front();
    EXPECT_EQ(dialogs_.PendingAnswers(), 0u);
    EXPECT_TRUE(f.FlatnessRun().Saved());
    ExpectSameLines(PyRead(saved), expected);

    // File/Save As: the machine-data form first, then the name; it returns.
    const std::string savedAs = Path("saved_as.dt5");
    WhenModal<TDaneMaszynaForm>([](TDaneMaszynaForm& d) {
        d.TypMaszynyEdit->UserType("Plate 8 x 8");
        d.ZastosujButton->UserClick();
    });
    dialogs_.AnswerSave(savedAs);
    f.MenuItem("ZapiszJakoMenuItem")->Click();
    EXPECT_TRUE(dialogs_.Failures().empty()) << dialogs_.Failures().front();
    EXPECT_EQ(dialogs_.PendingAnswers(), 0u);
    EXPECT_EQ(f.State().HeldRun().Header.TypMaszyny, "Plate 8 x 8");
    ExpectSameLines(PyRead(savedAs), expected);
    // The only message was the machine-data question: no write error.
    int messages = 0;
    for (const auto& r : dialogs_.Requests()) messages += r.Kind == TDialogKind::MessageBox ? 1 : 0;
    EXPECT_EQ(messages, 1);
}

}  // namespace
}  // namespace qmx
