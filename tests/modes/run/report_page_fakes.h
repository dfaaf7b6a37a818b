// The positioning report page over a replayed run: a view that writes down
// what the page shows it and answers its questions, and the page made over a
// run of the given cycles and method. Shared by the report page's tests and
// the held run's proof table.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/main_state.h"
#include "evaluation/positioning_replay.h"
#include "evaluation/positioning_run.h"
#include "evaluation/recording_report_view.h"
#include "modes/run/positioning/positioning_report_page.h"

namespace qmx::test {

inline TFormatSettings Dot() {
    TFormatSettings f = LocaleFormatSettings();
    f.DecimalSeparator = '.';
    return f;
}

class TFakeReportView final : public IPositioningReportPageView {
public:
    std::map<std::string, bool, std::less<>> Checks;
    std::vector<std::string> Asked;
    bool Answer = true;
    int ButtonPageShown = -1, Tab = -1, PagesShown = 0, BarAttached = 0;
    bool SideTabs = false, Grids = false, Results = false, ParametersItem = false, ReversalVisible = false;
    std::string Caption, DistanceCaption, ReversalText, DirectionText;
    std::map<TReportBrowseButton, std::pair<bool, bool>> Buttons;  // visible, enabled
    std::array<int, 3> Standards{1, 1, 1}, Machines{0, 0, 0};
    std::array<TResultLines, 3> Lists;
    TRecordingReportView Recorded;

    std::string Text(std::string_view key) const override { return std::string(key); }
    bool MenuChecked(std::string_view item) const override {
        auto it = Checks.find(item);
        return it != Checks.end() && it->second;
    }
    void SetParametersItemEnabled(bool e) override { ParametersItem = e; }
    bool Ask(std::string_view key, TReportQuestion) override {
        Asked.emplace_back(key);
        return Answer;
    }
    void ShowPage() override { ++PagesShown; }
    void SetCaption(const std::string& c) override { Caption = c; }
    void SetDistanceCaption(const std::string& t) override { DistanceCaption = t; }
    void LayoutGrids() override {}
    void ShowSideTabs(bool v) override { SideTabs = v; }
    void SelectTab(int t) override { Tab = t; }
    void ShowButtonPage(int p) override { ButtonPageShown = p; }
    int ButtonPage() const override { return ButtonPageShown; }
    void SetButton(TReportBrowseButton b, bool visible, bool enabled) override { Buttons[b] = {visible, enabled}; }
    void ShowDeviationGrids(bool v) override { Grids = v; }
    void ShowResultsPanels(bool v) override { Results = v; }
    void SetReversalLabel(const std::string& t, bool v) override { ReversalText = t, ReversalVisible = v; }
    void SetDirectionLabel(const std::string& t) override { DirectionText = t; }
    int StandardIndex(int a) const override { return Standards[a]; }
    void SetStandardIndex(int a, int i) override { Standards[a] = i; }
    int MachineIndex(int a) const override { return Machines[a]; }
    void SetMachineIndex(int a, int i) override { Machines[a] = i; }
    std::string MachineName(int) const override { return "M1"; }
    bool MachineListEnabled() const override { return true; }
    IResultsList& ResultsList(int a) override { return Lists[a]; }
    IPositioningReportView& Charts() override { return Recorded; }
    void AttachMeasuringBar() override { ++BarAttached; }
    void UpdateMenus() override {}
    void UpdateStatusInfo() override {}

    bool Enabled(TReportBrowseButton b) const { return Buttons.at(b).second; }
    bool Visible(TReportBrowseButton b) const { return Buttons.at(b).first; }
};

struct TReportFixture {
    TMainState state;
    TPositioningRun run;
    TFakeReportView view;
    bool gridShowsReference = false;
    std::vector<std::string> calls;
    uint8_t insertAnswer = 0;
    std::unique_ptr<TPositioningReportPage> page;

    explicit TReportFixture(const TReplayOptions& o = {}, uint8_t method = 0) {
        const TReplayedRun r = MakePositioningRun(o);
        run.CurrentCycles.Assign(r.Cycles);
        run.TargetPoints.Assign(r.Targets);
        state.Modes.PositioningMethod = method;
        run.MeasuredMethod = method;  // measured by the method set
        state.Modes.Positioning3D = o.ThreeAxis;
        state.Modes.ProgramMode = pgPositioningReport;
        TPositioningReportContext c{state, run};
        c.FileName = [] { return std::string("/data/run7.dt2"); };
        c.Format = Dot();
        c.GridShowsReference = [this]() -> bool& { return gridShowsReference; };
        c.SetPositioningType = [this](bool threeAxis) { calls.push_back(threeAxis ? "type 3D" : "type 1D"); };
        c.FinishMeasurement = [this] { calls.push_back("finish"); };
        c.MenuButton = [this] { calls.push_back("menu"); };
        c.MeasureNextCycle = [this] { calls.push_back("next cycle"); };
        c.OpenAppend = [this] { calls.push_back("open append"); };
        c.ShowInsertCycle = [this] {
            calls.push_back("insert dialog");
            return insertAnswer;
        };
        page = std::make_unique<TPositioningReportPage>(std::move(c), view);
    }
    TCykl& Cycles() { return run.CurrentCycles; }
    int& Index() { return state.Fields.CurrentCycleIndex; }
};

inline TReplayOptions Cycles(int n, bool threeAxis = false) {
    TReplayOptions o;
    o.Cycles = n;
    o.ThreeAxis = threeAxis;
    return o;
}

}  // namespace qmx::test
