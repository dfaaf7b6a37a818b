// The head and the readout window as the page logic sees them, recording
// what they are asked: one trace of commands, waits and page steps in order.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "modes/run/common/head_start.h"
#include "modes/run/readout/readout_page.h"
#include "platform/rtl/threads.h"

namespace qmx::test {

using TTrace = std::vector<std::string>;

// Records head commands, waits and chosen window steps as text lines in one shared trace, so a
// test can check their order across objects. This helper formats a command frame, with the group
// in hex and the rest in decimal: group 31, command 2 and parameters 3 and 4 give "1F 2 3 4".
// TTraceClock adds the waits, TRecordingHead the commands, and TFakeReadoutView the page changes
// and ticks. Other window state goes to plain fields, which a test reads or presets.
inline std::string Frame(int group, int command, int p1, int p2) {
    char b[48];
    // The longest result, 8 hex digits, three numbers of 11 characters and three spaces, is 44
    // characters for 32-bit values, so it fits in 48 with its terminator.
    std::snprintf(b, sizeof b, "%02X %d %d %d", group, command, p1, p2);
    return b;
}

// Sleeps and first-data waits join the trace; time passes virtually.
class TTraceClock final : public TFakeClock {
public:
    explicit TTraceClock(TTrace& trace) : trace_(trace) {}
    void Sleep(int64_t ms) override {
        // A sleep made from inside WaitForEvent is left out of the trace, so one wait gives one
        // line; its time still passes in the base clock.
        if (!inWait_) trace_.push_back("sleep " + std::to_string(ms));
        TFakeClock::Sleep(ms);
    }
    TWaitResult WaitForEvent(TSimpleEvent& event, int64_t ms) override {
        trace_.push_back("wait " + std::to_string(ms));
        // Raised just around the base call and lowered before returning, otherwise later sleeps
        // would vanish from the trace.
        inWait_ = true;
        const TWaitResult r = TFakeClock::WaitForEvent(event, ms);
        inWait_ = false;
        return r;
    }

private:
    TTrace& trace_;
    bool inWait_ = false;
};

// Commands are traced, and those that return a result report success; status questions are
// answered from the public fields and leave no trace, so polling doesn't disturb the expected
// order.
class TRecordingHead final : public IHeadStartLink {
public:
    explicit TRecordingHead(TTrace& trace) : trace_(trace) {}
    bool WyslijRamke(int g, int c, int p1, int p2) override {
        trace_.push_back(Frame(g, c, p1, p2));
        return true;
    }
    void RequestData() override { trace_.push_back("RequestData"); }
    void ZerujLicznik() override { trace_.push_back("Zero"); }
    bool UruchomOdczytSygnalu() override {
        trace_.push_back("Signal");
        return true;
    }
    void MeteoOn() override { trace_.push_back("MeteoOn"); }
    TSimpleEvent& FirstDataEvent() override { return firstData; }
    bool IsLaserStable() override { return Stable; }
    bool IsHeadOn() override { return HeadOn; }
    bool IsReadingValid() override { return ReadingValid; }
    bool LinkOpen() override { return Link; }
    bool HeadReady() override { return Ready; }
    TLinkCondition Condition() override {
        // Link takes precedence: with Link true the answer is Up even if Lost is set, and with
        // both false it is Closed.
        return Link ? TLinkCondition::Up : Lost ? TLinkCondition::Lost : TLinkCondition::Closed;
    }
    bool SimulationMode() override { return Simulation; }
    bool ZnrHead() override { return Znr; }
    bool HeadHasXY() override { return HasXY; }
    bool HeadHasXYZ() override { return HasXYZ; }
    // Counted instead of traced, so a test checks how often it happened but not where it fell
    // among the commands.
    void ClearDeviceState() override { ++DeviceStateClears; }

    bool Stable = true, HeadOn = true, Link = true, Ready = true, Simulation = false, Znr = false, HasXY = true, HasXYZ = true;
    bool ReadingValid = true;  // the rotary table link
    bool Lost = false;  // with Link false: lost rather than closed
    int DeviceStateClears = 0;
    // Handed out by reference, so the page and the test work on the same event.
    TSimpleEvent firstData;

private:
    TTrace& trace_;
};

// The readout window: its controls' states; setting a check box from code
// runs the page's handler when the state changes, as the window's does.
class TFakeReadoutView final : public IReadoutView {
public:
    explicit TFakeReadoutView(TTrace& trace) : trace_(trace) {}
    // Null until a test sets it; until then a changed check box is stored and traced, but no
    // handler runs.
    TReadoutPage* Page = nullptr;

    void ShowReadoutNotebookPage() override { trace_.push_back("page 2"); }
    void SetCaption(const std::string& c) override { Caption = c; }
    std::string Text(std::string_view key) const override { return std::string(key); }
    int WindowHeight() const override { return Height; }
    void ShowDisplayPage(bool d) override { DisplayPage = d; }
    bool DisplayPageShown() const override { return DisplayPage; }
    void SetMessage(const std::string& t) override { Message = t; }
    void ShowMessageProgress(bool v) override { Progress = v; }
    void SetMenuButtonCaption(const std::string& c) override { MenuCaption = c; }
    void EnableRecording(bool e) override { Recording = e; }
    void EnableZero(bool e) override { Zero = e; }
    void EnableSpreadsheet(bool excel, bool calc) override { Excel = excel, Calc = calc; }
    int TypeIndex() const override { return Type; }
    void SetTypeIndex(int i) override { Type = i; }
    bool XyChecked() const override { return Xy; }
    bool XyzChecked() const override { return Xyz; }
    bool XyEnabled() const override { return XyOn; }
    bool XyzEnabled() const override { return XyzOn; }
    void SetXyChecked(bool c) override {
        // Setting the state it already has does nothing, which also stops a handler that sets the
        // same value again from calling itself endlessly.
        if (c == Xy) return;
        // Stored before the handler runs, so the page reads the new state from XyChecked. If the
        // handler changes the other box, that line follows this one in the trace.
        Xy = c;
        trace_.push_back(c ? "XY checked" : "XY unchecked");
        if (Page) Page->XyCheckBoxClick();
    }
    void SetXyzChecked(bool c) override {
        if (c == Xyz) return;
        Xyz = c;
        trace_.push_back(c ? "XYZ checked" : "XYZ unchecked");
        if (Page) Page->XyzCheckBoxClick();
    }
    // Enabling or disabling leaves the tick as it is and runs no handler.
    void SetXyEnabled(bool e) override { XyOn = e; }
    void SetXyzEnabled(bool e) override { XyzOn = e; }
    void SetAxisListEnabled(bool e) override { AxisList = e; }
    void SelectResolution(int i) override { Resolution = i; }
    void SelectAveraging(int i) override { Averaging = i; }
    void LayoutDisplays(const TReadoutLayout& l) override { Layout = l; }
    void SetAngleMode(bool on) override { AngleMode = on; }
    void SetUnitButtonEnabled(bool e) override { UnitButton = e; }
    void SetDigitsToMax() override { ++DigitsToMax; }
    void ShowRotaryParameters(bool v) override { RotaryParameters = v; }
    void ShowRotaryLinkState(bool) override {}
    void ShowAlignment(TAlignmentView v) override { Alignment = v; }
    void ShowTiltLabels(bool v) override { Tilt = v; }
    void ShowCoefficient(double shown, bool enabled) override { Coefficient = shown, CoefficientEnabled = enabled; }
    void ApplyUnitsAndPrecision() override {}
    void RefreshReadoutSetup() override {}
    bool ConfirmLeaveMeasurement() override { return true; }
    void ShowMainMenu() override { trace_.push_back("menu"); }
    void PositioningButtonClick() override { trace_.push_back("positioning"); }

    // Resolution and Averaging start at -1, so a test can tell that nothing was selected from a
    // selection of item 0; DigitsToMax counts calls.
    int Height = 600, Type = 0, Resolution = -1, Averaging = -1, DigitsToMax = 0;
    std::string Caption, Message, MenuCaption;
    bool DisplayPage = false, Progress = false, Recording = false, Zero = false, Excel = false, Calc = false;
    bool Xy = false, Xyz = false, XyOn = false, XyzOn = false, AxisList = true, AngleMode = false, UnitButton = false;
    bool RotaryParameters = false, Tilt = false, CoefficientEnabled = false;
    double Coefficient = 0;
    TReadoutLayout Layout;
    TAlignmentView Alignment = TAlignmentView::Picture;

private:
    TTrace& trace_;
};

}  // namespace qmx::test
