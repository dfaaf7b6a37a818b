// The service page's tools on the main window against the head emulator on a
// pseudo-terminal: the chart tab's timer asks the converter and its five
// series plot the replies; "Monitoruj" writes "out.xor" and "in.xor" in the
// program folder, read back with Python's codecs; the terminal list keeps
// its bound; the recording box follows its dialog.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "app/main_form.h"
#include "app/qmx_application.h"
#include "app/service_tools.h"
#include "charts/engine/series_types.h"
#include "core/controls/real_spin_edit.h"
#include "core/language.h"
#include "head_emulator_core.h"
#include "link/scaled_clock.h"
#include "platform/controls/comctrls.h"
#include "platform/controls/stdctrls.h"
#include "platform/controls/test_input.h"
#include "platform/rtl/dialogs.h"
#include "service_tab_shell.h"
#include "shell_fixture.h"
#include "test_util/gui_test_env.h"
#include "test_util/run_command.h"

namespace qmx {
namespace {

namespace fs = std::filesystem;

class ServiceToolsTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::EnsureGuiSession();
        folder_ = std::make_unique<test::TShellFolder>("qmx_service_tools_");
        ASSERT_TRUE(emu_.OpenPty());
        ASSERT_TRUE(emu_.Start());
        std::ofstream(folder_->SettingsFile()) << "[Options]\nType_Connection=0\n";
        ::setenv("QMX_EXTRA_DEVICES", (emu_.PtyPath() + "=QMX50 emulated").c_str(), 1);
        TQmxOptions o = folder_->Options(dialogs_, timers_, clock_, [] { return std::vector<std::string>{}; });
        shell_ = std::make_unique<TQmxApplication>(std::move(o));
        ::unsetenv("QMX_EXTRA_DEVICES");
        form_ = &test::ServicePage(*shell_, *folder_);
    }
    void TearDown() override {
        if (shell_) shell_->Link().Shutdown();
        shell_.reset();
        emu_.Stop();
        folder_.reset();
    }
    void Connect() {
        test::ConnectFromServiceTab(*shell_, *form_, emu_.PtyPath());
    }
    bool Pump(const std::function<bool()>& done) { return test::PumpUntil(*shell_, done); }
    TServiceTools& Tools() { return form_->ServiceTools(); }

    std::unique_ptr<test::TShellFolder> folder_;
    test::THeadEmulator emu_;
    TScriptedDialogs dialogs_;
    TManualTimerSource timers_;
    test::TScaledClock<20> clock_;
    std::unique_ptr<TQmxApplication> shell_;
    TMainForm* form_ = nullptr;
};

TEST_F(ServiceToolsTest, TheChartTabPlotsFiveSeriesFromTheConvertersReplies) {
    Connect();
    TServiceTools& t = Tools();
    t.SerwisWykresWyswietlajWykresCheckBox->SetChecked(true);
    // "Odstęp" 2: every second tick of the 100 ms timer asks.
    for (int tick = 0; tick < 12; ++tick) {
        timers_.Advance(100);
        const size_t asked = size_t((tick + 1) / 2);
        ASSERT_TRUE(Pump([&] { return t.Chart().PointCount() >= asked; })) << tick;
    }
    // (A reply the link's fast clock gave up waiting for is asked again, so
    // a read-out may come twice.)
    const int n = t.SerwisWykresAdcLineSeries[0]->PointCount();
    ASSERT_GE(n, 6);
    for (TLineSeries* s : t.SerwisWykresAdcLineSeries) {
        ASSERT_EQ(s->PointCount(), n);
        for (int i = 0; i < n; ++i) EXPECT_EQ(s->XValueAt(i), i);
    }
    // The emulated converter: the first channel near 2000, the state 4.
    EXPECT_GE(t.SerwisWykresAdcLineSeries[0]->YValueAt(n - 1), 2000);
    EXPECT_LT(t.SerwisWykresAdcLineSeries[0]->YValueAt(n - 1), 2060);
    EXPECT_EQ(t.SerwisWykresAdcValueLabel[0]->GetCaption(),
              std::to_string(int(t.SerwisWykresAdcLineSeries[0]->YValueAt(n - 1))));
    // The state list's item in the shell's language, English.
    EXPECT_EQ(t.SerwisWykresStanValueLabel->GetCaption(), "Stable - measuring");
    // Off the service page the timer asks nothing.
    form_->SetProgramMode(pgMenu);
    const auto settle = [&] {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
        Pump([&] { return std::chrono::steady_clock::now() > end; });
    };
    settle();
    const size_t before = t.Chart().PointCount();
    for (int tick = 0; tick < 4; ++tick) timers_.Advance(100);
    settle();
    EXPECT_EQ(t.Chart().PointCount(), before);
}

TEST_F(ServiceToolsTest, MonitorWritesBothLogsInTheProgramFolder) {
    Connect();
    TServiceTools& t = Tools();
    t.SnifferCheckBoxes[size_t(TSnifferBox::ZapiszSniff)]->UserClick();
    t.SnifferCheckBoxes[size_t(TSnifferBox::Monitoruj)]->UserClick();
    ASSERT_TRUE(t.Logs().IsOpen(TMonitorLog::Received));
    // A frame typed into the frame group: traced when sent and when its
    // reply comes, which the frame view also lists.
    t.SerwisRamkaADCRadioButton->SetChecked(true);
    t.SerwisRamkaKomendaRealSpinEdit->SetValue(46);
    t.SerwisRamkaWyslijButton->UserClick();
    ASSERT_TRUE(Pump([&] { return t.SerwisRamkaListBox->Items().Count() > 0; }));
    EXPECT_EQ(t.SerwisRamkaListBox->Items()[0].substr(0, 9), "AA,AD,2E,");
    t.SnifferCheckBoxes[size_t(TSnifferBox::Monitoruj)]->UserClick();
    EXPECT_FALSE(t.Logs().IsOpen(TMonitorLog::Received));

    const std::string oracle =
        std::string(QMX_PYTHON) + " " + QMX_SOURCE_DIR + "/tests/modes/service/service_oracle.py log ";
    for (const char* name : {"out.xor", "in.xor"}) {
        const std::string file = (folder_->Program / name).string();
        ASSERT_TRUE(fs::exists(file)) << name;
        const test::TCommandResult r = test::RunCommand(oracle + "'" + file + "'");
        ASSERT_EQ(r.ExitCode, 0) << name;
        EXPECT_EQ(r.Out.substr(0, 6), "nobom\n");
        // "<tick> AA,AD,2E,..." in both.
        EXPECT_NE(r.Out.find(" AA,AD,2E,"), std::string::npos) << name << ": " << r.Out;
    }
}

TEST_F(ServiceToolsTest, TheTerminalListKeepsItsBoundAndTheRecordingFollowsItsDialog) {
    TServiceTools& t = Tools();
    for (int i = 1; i <= 202; ++i) t.ShowTerminalLine(std::to_string(i));
    EXPECT_EQ(t.SerwisTerminalListBox->Items().Count(), 201);
    EXPECT_EQ(t.SerwisTerminalListBox->Items()[0], "2");
    EXPECT_EQ(t.SerwisTerminalListBox->GetItemIndex(), 200);
    // Cancelled dialog: the box is unchecked again and nothing is recorded.
    dialogs_.AnswerSave(std::nullopt);
    t.SerwisTerminalZapisDaneCheckBox->UserClick();
    EXPECT_FALSE(t.SerwisTerminalZapisDaneCheckBox->GetChecked());
    EXPECT_FALSE(shell_->Link().Receive.Flags.TerminalSaveData.load());
    const std::string file = (folder_->Root / "terminal.txt").string();
    dialogs_.AnswerSave(file);
    t.SerwisTerminalZapisDaneCheckBox->UserClick();
    EXPECT_TRUE(t.SerwisTerminalZapisDaneCheckBox->GetChecked());
    EXPECT_TRUE(shell_->Link().Receive.Flags.TerminalSaveData.load());
    t.WriteTerminalFileLine("AA,B0,05,");
    t.SerwisTerminalZapisDaneCheckBox->UserClick();
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    EXPECT_EQ(bytes.str(), "AA,B0,05,\\n\r\n");
}

// A recording file that cannot be created is reported (the language text
// with the file's name) and both boxes are unchecked again: nothing records.
TEST_F(ServiceToolsTest, ARecordingFileThatCannotBeCreatedIsReportedAndUnchecked) {
    TServiceTools& t = Tools();
    const std::string missing = (folder_->Root / "no such folder" / "terminal.txt").string();
    const std::string expected = FillLanguagePattern(shell_->Language().GetLanguageText("ErrUtwPlikZapis"), {missing});
    ASSERT_NE(expected.find(missing), std::string::npos);
    for (TCheckBox* box : {t.SerwisTerminalZapisDaneCheckBox, t.SerwisWykresZapisWykresCheckBox}) {
        SCOPED_TRACE(box->GetName());
        const size_t before = dialogs_.Requests().size();
        dialogs_.AnswerSave(missing).AnswerMessage(mrOk);
        box->UserClick();
        EXPECT_FALSE(box->GetChecked());
        ASSERT_EQ(dialogs_.Requests().size(), before + 2);
        const auto& shown = dialogs_.Requests().back();
        EXPECT_EQ(shown.Kind, TDialogKind::MessageBox);
        EXPECT_EQ(shown.Text, expected);
        EXPECT_EQ(shown.Caption, shell_->Language().GetLanguageText("ErrInfo"));
        EXPECT_EQ(shown.Icon, TMsgIcon::Error);
    }
    EXPECT_FALSE(shell_->Link().Receive.Flags.TerminalSaveData.load());
    EXPECT_FALSE(shell_->Link().Receive.Flags.ChartSaveData.load());
    EXPECT_TRUE(dialogs_.Failures().empty());
}

// A recording whose file stops taking lines (a full disk) is off
// at once, its box unchecked, and the operator is told which file, once the
// frame's hand-over has returned; later frames write nothing.
TEST_F(ServiceToolsTest, ARecordingFileThatStopsTakingLinesIsReportedAndUnchecked) {
    TServiceTools& t = Tools();
    // A file on a full disk: a name in the folder that leads to /dev/full.
    const std::string full = (folder_->Root / "full.txt").string();
    fs::create_symlink("/dev/full", full);
    const std::string expected = FillLanguagePattern(shell_->Language().GetLanguageText("ErrZapPlikZapis"), {full});
    ASSERT_NE(expected.find(full), std::string::npos);
    struct TCase {
        TCheckBox* Box;
        std::function<void(const std::string&)> Write;
        std::atomic<bool>& Flag;
    } const cases[] = {
        {t.SerwisTerminalZapisDaneCheckBox, [&](const std::string& l) { t.WriteTerminalFileLine(l); },
         shell_->Link().Receive.Flags.TerminalSaveData},
        {t.SerwisWykresZapisWykresCheckBox, [&](const std::string& l) { t.WriteChartFileLine(l); },
         shell_->Link().Receive.Flags.ChartSaveData},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Box->GetName());
        dialogs_.AnswerSave(full).AnswerMessage(mrYes);  // the file is there: replaced
        c.Box->UserClick();
        ASSERT_TRUE(c.Box->GetChecked());
        ASSERT_TRUE(c.Flag.load());
        const size_t before = dialogs_.Requests().size();
        dialogs_.AnswerMessage(mrOk);
        c.Write("AA,B0,05,");
        EXPECT_FALSE(c.Box->GetChecked());
        EXPECT_FALSE(c.Flag.load());
        c.Write("AA,B0,06,");
        test_input::ProcessEvents();
        ASSERT_EQ(dialogs_.Requests().size(), before + 1);
        const auto& shown = dialogs_.Requests().back();
        EXPECT_EQ(shown.Kind, TDialogKind::MessageBox);
        EXPECT_EQ(shown.Text, expected);
        EXPECT_EQ(shown.Caption, shell_->Language().GetLanguageText("ErrInfo"));
        EXPECT_EQ(shown.Icon, TMsgIcon::Error);
    }
    EXPECT_TRUE(dialogs_.Failures().empty());
    EXPECT_EQ(dialogs_.PendingAnswers(), 0u);
}

}  // namespace
}  // namespace qmx
