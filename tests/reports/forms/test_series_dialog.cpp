// The report chart series dialog: it shows chart 1's flags, "&Zastosuj"
// writes the boxes into all three charts, "&Anuluj" keeps every flag.
#include <gtest/gtest.h>

#include "forms_fixture.h"
#include "platform/controls/stdctrls.h"
#include "reports/forms/series_dialog.h"

namespace qmx::test {
namespace {

using SeriesDialog = FormsFixture;

// Each chart gets a different set, so a test can tell which one the dialog read. Every call builds
// the same values afresh, which lets tests use a second call as the untouched reference.
TReportSeriesFlags Differing() {
    TReportSeriesFlags f{};
    f[0].ForwardMean = true;
    f[0].VDI = true;
    f[1].BackwardBand = true;
    f[1].Reversal = true;
    f[2].BidirectionalBand = true;
    // The measured runs: forward only, backward only, none.
    f[0].RunsBackward = false;
    f[1].RunsForward = false;
    f[2].RunsForward = f[2].RunsBackward = false;
    return f;
}

TEST_F(SeriesDialog, ShowsChartOnesFlagsAndApplyMakesAllThreeEqual) {
    TReportSeriesFlags flags = Differing();
    TWykresPozycjonowanieRaportParametryForm form(nullptr, flags, language_.get());
    EXPECT_TRUE(form.SredniaDoPrzoduCheckBox->GetChecked());
    EXPECT_TRUE(form.InneVDICheckBox->GetChecked());
    EXPECT_TRUE(form.PomiaryDoPrzoduCheckBox->GetChecked());
    // These three flags are off in chart 1 but on in chart 2, so reading the wrong chart fails
    // here.
    EXPECT_FALSE(form.PomiaryDoTyluCheckBox->GetChecked());
    EXPECT_FALSE(form.Srednia3SigmaDoTyluCheckBox->GetChecked());
    EXPECT_FALSE(form.InneLuzZwrotnyCheckBox->GetChecked());
    form.InneLuzZwrotnyCheckBox->SetChecked(true);
    form.ZastosujButton->Click();
    EXPECT_EQ(form.GetModalResult(), mrOk);
    // Expected everywhere: chart 1's forward mean, VDI and forward runs, plus the reversal just
    // ticked. Chart 2's backward band and chart 3's bidirectional band must be overwritten.
    TReportSeriesSet want = Differing()[0];
    want.Reversal = true;
    for (const TReportSeriesSet& s : flags) EXPECT_EQ(s, want);
}

TEST_F(SeriesDialog, CancelAfterSwitchingAllOnChangesNothing) {
    TReportSeriesFlags flags = Differing();
    TWykresPozycjonowanieRaportParametryForm form(nullptr, flags, language_.get());
    form.WlaczWszystkieButton->Click();
    // Both boxes start off for chart 1. Seeing them on proves there were edits to discard, without
    // which the final comparison would show nothing.
    EXPECT_TRUE(form.Srednia3SigmaDwukierunkowaCheckBox->GetChecked());
    EXPECT_TRUE(form.PomiaryDoTyluCheckBox->GetChecked());
    form.AnulujButton->Click();
    EXPECT_EQ(form.GetModalResult(), mrCancel);
    EXPECT_EQ(flags, Differing());
}

TEST_F(SeriesDialog, SwitchingAllOffClearsEveryFlagOnApply) {
    TReportSeriesFlags flags = Differing();
    TWykresPozycjonowanieRaportParametryForm form(nullptr, flags, language_.get());
    form.WylaczWszystkieButton->Click();
    form.ZastosujButton->Click();
    TReportSeriesSet none;
    // A default set has both runs on, so they are cleared by hand to get a set with everything
    // off.
    none.RunsForward = none.RunsBackward = false;
    for (const TReportSeriesSet& s : flags) EXPECT_EQ(s, none);
}

TEST_F(SeriesDialog, WithoutFlagsTheDriverAnswersFalse) {
    EXPECT_FALSE(drivers_->ShowReportChartParametersDialog());
    // The false answer must still come with exactly one reset.
    EXPECT_EQ(barResets_, 1);
}

}  // namespace
}  // namespace qmx::test
