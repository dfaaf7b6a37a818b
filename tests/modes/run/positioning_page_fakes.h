// The positioning window as its page logic sees it, and a replayed machine
// measuring through the page: the replay's point detection calls the page
// (and still records every call), the page starts the head through a
// recording head.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "evaluation/positioning_replay.h"
#include "evaluation/recording_live_sink.h"
#include "modes/run/positioning/positioning_page.h"
#include "modes/run/readout_fakes.h"

namespace qmx::test {

// Runs the positioning page against a replayed machine, with no window or head attached.
// TPageReplay wires it up: the replay's detection reports to TTeeView, which passes each call
// first to the replay's recorder and then to the page's parts, while the page writes to
// TFakePositioningView and commands the recording head. Measure starts the run through the page,
// then plays the planned visits and presses "Next" between stopped cycles. The trace is shared by
// the view, head and clock, so the order of their entries can be checked across all three.
class TFakePositioningView final : public IPositioningPageView {
public:
    explicit TFakePositioningView(TTrace& trace) : trace_(trace) {}
    // std::less<> lets find take a string_view directly, without building a std::string for each
    // lookup.
    std::map<std::string, bool, std::less<>> Checks;
    // The page reads ButtonPageShown back through ButtonPage, and Measure takes the value 1 as the
    // sign that "Next" may be pressed.
    int ButtonPageShown = 0, PageNotebook = 1, Type = 0;
    bool StartVisible = false, StartEnabled = false, ZeroVisible = false, AcceptVisible = false;
    bool TypeListEnabled = false, Grids = false, MessageVisible = false, StartPointEnabled = false;
    bool MenuEnabled = false, NextEnabled = false, Displays = false, SideTabs = false;
    std::string Caption, Picture, StartCaption, Message, MenuCaption;
    // The measured panel.
    std::vector<double> Measured;
    int Level = -1, Digits = -1;
    std::string SignShown;
    int Stamps = 0, AskSaveCalls = 0, AskSaveAnswer = 0, MainMenuShown = 0, UpdateMenusCalls = 0;

    std::string Text(std::string_view key) const override { return std::string(key); }
    bool MenuChecked(std::string_view item) const override {
        // An item no test has set counts as unchecked; find is used because [] would insert an
        // entry and can't be called on a const map.
        auto it = Checks.find(item);
        return it != Checks.end() && it->second;
    }
    void ShowPage() override { trace_.push_back("page 3"); }
    void ShowMainMenu() override { ++MainMenuShown; }
    void ShowButtonPage(int page) override { ButtonPageShown = page; }
    int ButtonPage() const override { return ButtonPageShown; }
    void ShowPageNotebook(int page) override { PageNotebook = page; }
    void SetCaption(const std::string& c) override { Caption = c; }
    void LoadSetupPicture(const std::string& name) override { Picture = name; }
    void HideAveragingBar() override {}
    void SetStartVisible(bool v) override { StartVisible = v; }
    void SetStartEnabled(bool e) override { StartEnabled = e; }
    void SetStartCaption(const std::string& c) override { StartCaption = c; }
    void SetZeroVisible(bool v) override { ZeroVisible = v; }
    void SetAcceptVisible(bool v) override { AcceptVisible = v; }
    void HideTargetIndicators() override {}
    void SetTypeListEnabled(bool e) override { TypeListEnabled = e; }
    void SetTypeIndex(int i) override { Type = i; }
    int TypeIndex() const override { return Type; }
    void ShowDeviationGrids(bool v) override { Grids = v; }
    void SetMessage(const std::string& t, bool v) override { Message = t, MessageVisible = v; }
    void SetStartPointEnabled(bool e) override { StartPointEnabled = e; }
    void SetMenuButtonCaption(const std::string& c) override { MenuCaption = c; }
    void SetMenuButtonEnabled(bool e) override { MenuEnabled = e; }
    void SetNextEnabled(bool e) override { NextEnabled = e; }
    void ShowDisplays(bool v) override { Displays = v; }
    void SetTargetDisplay(double) override {}
    void ShowSideTabs(bool v) override { SideTabs = v; }
    void LayoutPicturePanel() override {}
    void SetUpLinearDisplays(const std::string&) override { trace_.push_back("linear displays"); }
    void SetUpRotaryDisplays(const TRotaryDisplayFormat& f) override {
        // With AngleFormat set and Digits 3 the entry reads "rotary displays dms 3"; without
        // AngleFormat it reads "rotary displays plain 3".
        trace_.push_back(std::string("rotary displays ") + (f.AngleFormat ? "dms " : "plain ") +
                         std::to_string(f.Digits));
    }
    // Values are appended rather than overwritten, so a test can check the whole sequence shown
    // and not just the last one.
    void SetMeasuredDisplay(double v) override { Measured.push_back(v); }
    void SetSignalLevel(int level) override { Level = level; }
    void SetDisplayDigits(int d) override { Digits = d; }
    void ShowSign(bool minus) override { SignShown = minus ? "-" : "+"; }
    void UpdateMenus() override { ++UpdateMenusCalls; }
    void UpdateStatusInfo() override {}
    void ApplyUnitsAndPrecision() override {}
    void UpdateAcceptanceControls() override {}
    void LayoutPositioningGrids() override {}
    void StampMeasurementHeader() override {
        ++Stamps;
        trace_.push_back("stamp");
    }
    bool ConfirmLeaveMeasurement() override { return true; }
    int AskSave() override {
        ++AskSaveCalls;
        return AskSaveAnswer;
    }
    void ShowError(std::string_view key) override { Errors.emplace_back(key); }
    std::vector<std::string> Errors;

private:
    // Held by reference, so the trace must outlive the view.
    TTrace& trace_;
};

// The detection's calls go to the replay's recording view (which counts the
// stored points) and to the page's parts.
class TTeeView final : public IPositioningIndicators, public IPositioningRunControl, public IPositioningLiveChart {
public:
    // The page's three pointers are dereferenced here, so none may be null, and the recorder and
    // the parts must outlive the tee.
    TTeeView(TRecordingPositioningView& record, const TPositioningPageParts& page)
        : r_(record), i_(*page.Indicators), c_(*page.Control), l_(*page.Chart) {}
    // One object fills all three roles, so the detection reaches both receivers whichever
    // interface it calls through.
    TPositioningPageParts Parts() { return {this, this, this}; }
    // The comma operator fixes the order here and in the calls below: the recorder runs first, so
    // its counts and hooks are already up to date when the page reacts.
    void ShowTargetValue(int n) override { r_.ShowTargetValue(n), i_.ShowTargetValue(n); }
    void DrawTargetPictogram(bool l) override { r_.DrawTargetPictogram(l), i_.DrawTargetPictogram(l); }
    void SetLabelVisible(TPositioningLabel l, bool v) override { r_.SetLabelVisible(l, v), i_.SetLabelVisible(l, v); }
    void ShowAveragingBar(int m, int p) override { r_.ShowAveragingBar(m, p), i_.ShowAveragingBar(m, p); }
    void StepAveragingBarDown() override { r_.StepAveragingBarDown(), i_.StepAveragingBarDown(); }
    void HideAveragingBar() override { r_.HideAveragingBar(), i_.HideAveragingBar(); }
    void SetAcceptState(bool e, bool v) override { r_.SetAcceptState(e, v), i_.SetAcceptState(e, v); }
    void SetZeroVisible(bool v) override { r_.SetZeroVisible(v), i_.SetZeroVisible(v); }
    void AnnounceAcceptedPoint() override { r_.AnnounceAcceptedPoint(), i_.AnnounceAcceptedPoint(); }
    void ShowFormattedError(std::string_view k, int a) override {
        r_.ShowFormattedError(k, a), i_.ShowFormattedError(k, a);
    }
    // The replay's own zero hook moves its offset; the page zeroes the head.
    void ZeroCounter() override { r_.ZeroCounter(), c_.ZeroCounter(); }
    void ReverseSign() override { r_.ReverseSign(), c_.ReverseSign(); }
    void PositioningCycleEnded() override { r_.PositioningCycleEnded(), c_.PositioningCycleEnded(); }
    void FinishPositioningMeasurement() override { r_.FinishPositioningMeasurement(), c_.FinishPositioningMeasurement(); }
    void SetPositioningChartTitles(int c, int p) override {
        r_.SetPositioningChartTitles(c, p), l_.SetPositioningChartTitles(c, p);
    }
    void AddPositioningPointToChart(int c, int p, bool b) override {
        r_.AddPositioningPointToChart(c, p, b), l_.AddPositioningPointToChart(c, p, b);
    }
    void RedrawPositioningChart(bool a) override { r_.RedrawPositioningChart(a), l_.RedrawPositioningChart(a); }

private:
    TRecordingPositioningView& r_;
    IPositioningIndicators& i_;
    IPositioningRunControl& c_;
    IPositioningLiveChart& l_;
};

// A replayed machine measuring through the page.
struct TPageReplay {
    // Context's callbacks and TargetsFromList capture this, so the object must stay at one address
    // for its whole life. OnZeroCounter is left in place while the two run hooks are cleared,
    // because the replay still has to shift its own offset on zeroing.
    explicit TPageReplay(const TReplayOptions& o)
        : replay(o),
          head(trace),
          clock(trace),
          view(trace),
          page(Context(), view, sink),
          tee(replay.View, {&indicators, &page, &page.Live}) {
        // The page runs the run: the replay's stand-in page steps aside.
        replay.View.OnCycleEnded = nullptr;
        replay.View.OnFinish = nullptr;
        // The run is left stopped so that Measure begins it through the page's StartClick.
        replay.State.Modes.Run.Set(false);
        replay.State.Modes.ProgramMode = pgPositioning;
        replay.Session.AttachPage(tee.Parts());
        // The menu's point source is the run's, a list when one is given.
        view.Checks["PunktyListaMenuItem"] = !o.Targets.empty();
        // The menu check is read at each call, so a test can change the point source after
        // construction.
        replay.Session.TargetsFromList = [this] { return view.MenuChecked("PunktyListaMenuItem"); };
        head.Simulation = true;
        page.Live.Options.Format.DecimalSeparator = '.';
    }
    TPositioningPageContext Context() {
        TPositioningPageContext c{head, clock, replay.State, replay.Data, replay.Session};
        // File/Save As: writes the file unless the test says the dialog was
        // cancelled or the write failed.
        c.Save = [this] {
            // Traced before the outcome is decided, so a cancelled or failed save also leaves an
            // entry; DataSaved is set just when the write succeeds.
            trace.push_back("save");
            if (SaveWrites) replay.Data.DataSaved = true;
            return SaveWrites;
        };
        c.MPSMode = [this] { return MPS; };
        // The MPS page's side of an axis, when a test puts one in.
        c.CopyCyclesToMPS = [this] {
            // Calling an empty std::function throws, so a hook no test has set is skipped.
            if (MPSSet.CopyCycles) MPSSet.CopyCycles();
        };
        c.ShowMPSPage = [this] {
            if (MPSSet.Show) MPSSet.Show();
        };
        // Without a hook the answer is true, which lets the page carry on as if the user had
        // agreed.
        c.QuerySaveMPS = [this] { return MPSSet.QuerySave ? MPSSet.QuerySave() : true; };
        c.ConfirmMPSAxisOverwrite = [this] { return MPSSet.ConfirmOverwrite ? MPSSet.ConfirmOverwrite() : true; };
        return c;
    }
    // Start, then every visit of the method; a run stopped after a cycle goes
    // on by "Next" (a visit the stop cut short is made again).
    void Measure(bool nextWhenStopped = true) {
        page.StartClick();
        // Method 3's extra target joins the machine's plan.
        const TPunkt& targets = replay.Data.TargetPoints;
        // Compared after StartClick, since the start may add a target: with 5 targets in the
        // options and 6 in the run, the options are rebuilt from the run's 6. An empty options
        // list is left empty.
        if (targets.Count() > static_cast<int>(replay.Options.Targets.size()) && !replay.Options.Targets.empty()) {
            replay.Options.Targets.clear();
            for (const TPunktItem& t : targets) replay.Options.Targets.push_back(t.Dystans);
        }
        // Taken after the targets are settled, because the plan is a copy and later changes to the
        // options won't reach it.
        const std::vector<TVisit> plan = replay.Plan();
        for (size_t i = 0; i < plan.size();) {
            if (!replay.Running()) {
                // Ends the measurement early when the caller wants to stop after a cycle, or when
                // the page isn't offering "Next"; the visits left in the plan are then not played.
                if (!nextWhenStopped || view.ButtonPageShown != 1) break;
                page.PozycjonowanieCyklNastepnyButtonClick();
            }
            // Remembered so that a visit which stored a point can be told from one the stop cut
            // short.
            const int before = replay.Stored();
            replay.Visit(plan[i]);
            // If 4 points were stored before and still 4 after, and the run has stopped, the visit
            // is dropped from the record and i stays put, so the next pass presses "Next" and
            // repeats it. A visit that stored its point counts even if it ended the run, and one
            // that stored nothing while still running isn't repeated.
            if (replay.Stored() == before && !replay.Running()) {
                replay.Visits.pop_back();
                continue;
            }
            ++i;
        }
        // Moves on to -5, -6 and so forth, down to -44 at most, until the run ends; the limit
        // keeps a run that never finishes from hanging the test.
        for (int i = 0; i < 40 && replay.Running(); ++i) replay.MoveTo(-5.0 - i);
    }
    int Count(const std::string& line) const {
        int n = 0;
        // Each comparison adds 0 or 1, and the whole line must match, so "save" doesn't count a
        // longer entry that contains it.
        for (const auto& t : trace) n += t == line;
        return n;
    }

    bool SaveWrites = true;
    bool MPS = false;  // the page measures an axis of the MPS page
    struct {
        std::function<void()> CopyCycles, Show;
        std::function<bool()> QuerySave, ConfirmOverwrite;
    } MPSSet;
    // Members are built in declaration order: the trace precedes the objects that refer to it, the
    // page follows everything Context hands over, and the tee comes last because it points at the
    // page and its Live part. Reordering them would use objects before they exist.
    TTrace trace;
    TPositioningReplay replay;
    TRecordingHead head;
    TTraceClock clock;
    TFakePositioningView view;
    // A second recorder apart from replay.View, so a call sent through the tee isn't counted twice
    // in the record that Measure reads.
    TRecordingPositioningView indicators;
    TRecordingLiveSink sink;
    TPositioningPage page;
    TTeeView tee;
};

}  // namespace qmx::test
