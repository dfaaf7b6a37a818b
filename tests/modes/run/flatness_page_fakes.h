// The flatness page's window as its page logic sees it: a view that writes
// down what the page shows and answers its questions as set.
#pragma once

#include <array>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "modes/run/flatness/flatness_page.h"

namespace qmx::test {

// Stands in for the flatness window in page tests, with no drawing or dialogs. Setters overwrite
// public fields or raise counters, so a test drives the page and then reads the last state it
// asked for. Questions such as leaving, saving and printing are answered from fields a test sets
// beforehand, and these defaults say yes. Calls with empty bodies leave no mark, so a test can't
// observe them here.
class TFakeFlatnessView final : public IFlatnessPageView {
public:
    using C = TFlatnessControl;
    // The key itself comes back as the text, so expected captions are compared as keys and don't
    // depend on a language.
    std::string Text(std::string_view key) const override { return std::string(key); }
    void ShowPage() override { ++Shown; }
    void SetCaption(std::string_view key) override { Caption = key; }
    void SetVisible(C c, bool v) override { Visible[c] = v; }
    void SetEnabled(C c, bool e) override { Enabled[c] = e; }
    void SetMethodItems(const std::vector<std::string>& items, int index) override {
        // An empty list keeps the items from the previous call and changes just the index, so
        // MethodItems may be older than MethodIndex.
        if (!items.empty()) MethodItems = items;
        MethodIndex = index;
    }
    // The axis indexes a two-element array with no range check, so callers must pass 0 or 1.
    bool AxisVertical(int axis) const override { return Vertical[axis]; }
    void SetAxisVertical(int axis, bool v) override { Vertical[axis] = v; }
    void LayOutSelectors(const std::vector<TFlatnessSelector>& s, int checked) override {
        Selectors = s;
        Checked = checked;
    }
    void EnableSelectors(bool e) override { SelectorsEnabled = e; }
    void ProcessMessages() override {}
    void ApplyUnitsAndPrecision() override {}
    void MapDrawn(const TFlatnessMapView&) override { ++Maps; }
    void SetElevationText(const std::string& t) override { Elevation = t; }
    void AxisChartsDrawn(const TAxisChartData& a, const TAxisChartData& b) override {
        Charts = {a.Points.size(), b.Points.size()};
    }
    void SetSlopeTexts(const std::string& a, const std::string& b) override { Slopes = {a, b}; }
    void SetAngleText(const std::string& t) override { Angle = t; }
    void DrawLineLayout(uint8_t mode, uint8_t, int, int, int current) override {
        LayoutMode = mode;
        LayoutLine = current;
    }
    void UpdateMenusAndStatus() override {}
    bool ConfirmLeaveMeasurement() override { return Leave; }
    // The count rises before the answer is given, so a cancelled dialog is counted too.
    bool SaveDialog() override { return ++Saves, SaveAnswer; }
    void ShowMainMenu() override { ++MainMenu; }
    void ForgetFileName() override { ++Forgotten; }
    void MeasureLine(int item, bool points) override { Measured = {item, points ? 1 : 0}; }
    void EnableStraightnessMethods() override { StraightnessMethods = true; }
    // std::to_string prints the uint8_t as a number, not a character: mode 2 with "a.txt" is
    // stored as "2a.txt".
    void AddRecentFile(uint8_t mode, const std::string& f) override { Recent.push_back(std::to_string(mode) + f); }
    std::string SaveDialogFileName() const override { return ExportName; }
    void MeasuringBarReset() override {}
    void EnableReportButtons(bool) override {}
    // The title is kept even when Prints is false, so a refused print still shows what was asked
    // for.
    bool PrintMap(TReportOutput, const std::string& title) override { return Printed = title, Prints; }
    bool PrintAxisCharts(TReportOutput, const std::array<std::string, 2>& t,
                         const std::array<std::string, 2>& descriptions) override {
        PrintedDescriptions = descriptions;
        return Printed = t[0] + "|" + t[1], Prints;
    }

    int Shown = 0, Maps = 0, MainMenu = 0, Forgotten = 0, Saves = 0;
    std::string Caption, Elevation, Angle, ExportName, Printed;
    // A control missing from these maps was never set, which differs from a stored false; reading
    // with [] would insert false and hide that.
    std::map<C, bool> Visible, Enabled;
    std::vector<std::string> MethodItems;
    int MethodIndex = -1;
    std::array<bool, 2> Vertical{true, true};
    std::vector<TFlatnessSelector> Selectors;
    int Checked = -1;
    bool SelectorsEnabled = true;
    std::array<size_t, 2> Charts{};
    std::array<std::string, 2> Slopes, PrintedDescriptions;
    int LayoutMode = -1, LayoutLine = -1;
    bool Leave = true, SaveAnswer = true, StraightnessMethods = false, Prints = true;
    std::array<int, 2> Measured{-1, -1};
    std::vector<std::string> Recent;
};

}  // namespace qmx::test
