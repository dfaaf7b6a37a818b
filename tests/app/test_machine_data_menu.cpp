// The machine-data dialogs from the main window's menu items, the header
// stamp a finished measurement gets, and what of the dialogs the settings
// file keeps at the end of the run (read back with Python's configparser);
// the base length and the angle standard's error are one value each, set in
// Configuration or the Base length dialog.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "app/main_form.h"
#include "modes/pages/positioning/positioning_report_form.h"
#include "app/qmx_application.h"
#include "config/forms/configuration_dialog.h"
#include "config/forms/machine_dialogs.h"
#include "core/controls/real_spin_edit.h"
#include "core/main_pages.h"
#include "core/measurement_mode.h"
#include "link/head_link.h"
#include "modes/pages/straightness/straightness_window.h"
#include "modes/sampling/sampling_handlers.h"
#include "platform/controls/comctrls.h"
#include "platform/controls/menus.h"
#include "platform/controls/qt_dispatcher.h"
#include "platform/controls/stdctrls.h"
#include "platform/rtl/sysutils.h"
#include "shell_fixture.h"
#include "test_util/run_command.h"
#include "test_util/when_modal.h"

namespace qmx {
namespace {

class MachineDataMenuTest : public test::QuietShellTest {
protected:
    MachineDataMenuTest() : QuietShellTest("qmx_machine_menu_") {}

    // The operator's turn once a dialog of class F is up modally.
    template <class F>
    void WhenModal(std::function<void(F&)> fn, int tries = 2000) {
        test::WhenModal<F>(shell_->App(), std::move(fn), tries);
    }
    // qmx.ini's [Options] keys as Python's configparser reads them, "|"
    // between them.
    std::string MachineIniOptions(const std::string& keys) { return test::SettingsOptions(*folder_, keys); }
};

// The stamp takes the compensation values in force and the unit settings;
// the program's date format is left as it was.
TEST_F(MachineDataMenuTest, StampReadsTheCompensationValuesAndUnits) {
    TMainForm& f = StartWindow();
    shell_->Link().Compensation.SetMeteo(21.5, 19.25, 40.4, 1013.25, 1.0);
    shell_->Link().Compensation.SetReferenceTemperature(20.5);
    const TFormatSettings before = LocaleFormatSettings();
    shell_->Settings.TemperatureUnit = 0;
    shell_->Settings.PressureUnit = 0;
    f.SetMeasurementRunning(true);  // only a run measured here is stamped
    f.StampMeasurementHeader();
    const TNaglowekPliku& h = f.State().HeldRun().Header;
    EXPECT_EQ(h.TemperaturaPowietrza, "21.50 \u00B0C");
    EXPECT_EQ(h.TemperaturaMaterialu, "19.25 \u00B0C");
    EXPECT_EQ(h.TemperaturaOdniesienia, "20.50 \u00B0C");
    EXPECT_EQ(h.Wilgotnosc, "40%");
    EXPECT_EQ(h.Cisnienie, "1013.3 hPa");
    EXPECT_NE(h.DataPomiaru.find('/'), std::string::npos) << h.DataPomiaru;
    shell_->Settings.TemperatureUnit = 1;
    shell_->Settings.PressureUnit = 1;
    f.StampMeasurementHeader();
    EXPECT_EQ(h.TemperaturaPowietrza, "70.70 \u00B0F");
    EXPECT_EQ(h.Cisnienie, "760.00 mmHg");
    EXPECT_EQ(LocaleFormatSettings().DateSeparator, before.DateSeparator);
    EXPECT_EQ(LocaleFormatSettings().TimeSeparator, before.TimeSeparator);
}

// The three menu items open their dialogs; the permissible errors open on
// the report page's standard and the run is evaluated again afterwards; the
// base length and the operator and firm typed in the dialogs are in the
// settings file written at the end.
TEST_F(MachineDataMenuTest, MenuItemsOpenTheDialogsAndTheSettingsKeepTheirValues) {
    TMainForm& f = StartWindow();
    shell_->Settings.BaseLength = 100;

    WhenModal<TDlugoscPodstawkaForm>([](TDlugoscPodstawkaForm& d) {
        d.WartoscRealSpinEdit->SetText("250");
        d.ZastosujButton->UserClick();
    });
    f.MenuItem("DlugoscPodstawkaMenuItem")->Click();
    EXPECT_DOUBLE_EQ(shell_->Settings.BaseLength, 250);

    WhenModal<TDaneMaszynaForm>([](TDaneMaszynaForm& d) {
        d.OperatorEdit->UserType("Anna \u0141\u0119cka");
        d.FirmaEdit->UserType("Zak\u0142ad Pomiar\u00F3w");
        d.ZastosujButton->UserClick();
    });
    f.MenuItem("DaneMaszynyMenuItem")->Click();
    EXPECT_EQ(f.State().HeldRun().Header.Operator, "Anna \u0141\u0119cka");

    f.PositioningReportWindow()->StandardLists[0]->GetItems()->Clear();
    for (const char* n : {"NMTBA", "ISO 230-2", "VDI/DGQ 3441"})
        f.PositioningReportWindow()->StandardLists[0]->GetItems()->Add(n);
    f.PositioningReportWindow()->StandardLists[0]->SetItemIndex(1);
    int tab = -1;
    WhenModal<TDaneMaszynaBladForm>([&](TDaneMaszynaBladForm& d) {
        tab = d.PageControl->GetActivePageIndex();
        d.ZamknijButton->UserClick();
    });
    // The report page's face hears the command (the page judges its results again).
    struct TCommandFace : IMeasurementMode {
        int Page() const override { return pgPositioningReport; }
        void Enter(bool) override {}
        void MenuCommand(TPageCommand c) override { Commands.push_back(c); }
        std::vector<TPageCommand> Commands;
    } face;
    IMeasurementMode& own = f.PageFace(pgPositioningReport);
    f.SetPageFace(pgPositioningReport, &face);
    f.MenuItem("DopuszczalneBledyMaszynMenuItem")->Click();
    EXPECT_EQ(tab, 1);
    EXPECT_EQ(face.Commands, std::vector<TPageCommand>{TPageCommand::EvaluateAgainstStandards});
    f.SetPageFace(pgPositioningReport, &own);
    EXPECT_TRUE(recordedDialogs_.Calls.empty());

    f.Close();
    const std::string py = (folder_->Root / "read.py").string(), out = (folder_->Root / "read.out").string();
    std::ofstream(py) << R"(import configparser, sys
ini = configparser.ConfigParser(interpolation=None)
ini.optionxform = str
ini.read(sys.argv[1], encoding="utf-8-sig")
o = ini["Options"]
print(o["Base_Lenght"], o["Operator_name"], o["Firm_name"], sep="|")
)";
    const std::string cmd =
        std::string(QMX_PYTHON) + " " + py + " '" + folder_->SettingsFile() + "' > " + out + " 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream in(out);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}),
              "250000|Anna \u0141\u0119cka|Zak\u0142ad Pomiar\u00F3w\n");
}

// The base length (mm) and the angle standard's error (arc seconds) set in
// Configuration › Coefficients are the values the straightness page, its
// runs and the Base length dialog use, and the ones qmx.ini keeps at the
// end; set in the Base length dialog, the base length is Configuration's
// too. Each survives a restart.
TEST_F(MachineDataMenuTest, BaseLengthAndAngleErrorAreOneValueForTheDialogsThePageAndTheRun) {
    auto configure = [&](TMainForm& f, const std::function<void(TKonfiguracjaForm&)>& fn) {
        WhenModal<TKonfiguracjaForm>([&](TKonfiguracjaForm& d) {
            fn(d);
            d.ZastosujButton->UserClick();
        });
        f.MenuItem("KonfiguracjaMenuItem")->Click();
    };
    // What each place says: Configuration's fields, the Base length
    // dialog, the straightness page's evaluation and the run's settings.
    auto expectEverywhere = [&](TMainForm& f, double baseLength, double angleError) {
        double shownBase = -1, shownError = -1, dialogBase = -1;
        WhenModal<TKonfiguracjaForm>([&](TKonfiguracjaForm& d) {
            shownBase = d.KonfiguracjaWspolczynnikiPodstawkaRealSpinEdit->GetValue();
            shownError = d.KonfiguracjaBladKataRealSpinEdit->GetValue();
            d.AnulujButton->UserClick();
        });
        f.MenuItem("KonfiguracjaMenuItem")->Click();
        EXPECT_EQ(shownBase, baseLength);
        EXPECT_EQ(shownError, angleError);
        WhenModal<TDlugoscPodstawkaForm>([&](TDlugoscPodstawkaForm& d) {
            dialogBase = d.WartoscRealSpinEdit->GetValue();
            d.AnulujButton->UserClick();
        });
        f.MenuItem("DlugoscPodstawkaMenuItem")->Click();
        EXPECT_EQ(dialogBase, baseLength);
        auto* page = dynamic_cast<TStraightnessPageWindow*>(&f.PageFace(pgStraightness));
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->Options().BaseLength, baseLength);
        EXPECT_EQ(StraightnessSamplingSettingsOf(shell_->Settings, f.State(), TPointCapture{}, 0.1).Options.BaseLength,
                  baseLength);
    };

    TMainForm* f = &StartWindow();
    expectEverywhere(*f, 100, 0);
    configure(*f, [](TKonfiguracjaForm& d) {
        d.KonfiguracjaWspolczynnikiPodstawkaRealSpinEdit->SetText("250");
        d.KonfiguracjaBladKataRealSpinEdit->SetText("2.5");  // as unlocked by the service password
    });
    expectEverywhere(*f, 250, 2.5);
    f->Close();
    shell_.reset();
    EXPECT_EQ(MachineIniOptions("Base_Lenght Ethalon_Error"), "250000|25");

    f = &StartWindow();
    expectEverywhere(*f, 250, 2.5);
    WhenModal<TDlugoscPodstawkaForm>([](TDlugoscPodstawkaForm& d) {
        d.WartoscRealSpinEdit->SetText("320");
        d.ZastosujButton->UserClick();
    });
    f->MenuItem("DlugoscPodstawkaMenuItem")->Click();
    expectEverywhere(*f, 320, 2.5);
    f->Close();
    shell_.reset();
    EXPECT_EQ(MachineIniOptions("Base_Lenght Ethalon_Error"), "320000|25");
    EXPECT_TRUE(dialogs_.Failures().empty());
}

}  // namespace
}  // namespace qmx
