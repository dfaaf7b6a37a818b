// The multi-axis positioning page (page 14) without its window: three
// positioning runs, one per machine axis, kept as the MPS axes and drawn
// together as the surfaces of the measured volume. The page measures
// nothing itself: "Pomiar" sends the operator through the readout to the
// positioning page, whose return stores the run as the chosen axis.
//
// Its files: a list file of three lines naming the three axis files (each a
// positioning measurement file in micrometres, variant "1"). The list holds
// full names, but a set's axes are the files beside its list: a set copied
// or moved to another folder or machine opens its own, and a listed name
// elsewhere is read only when no file of its name is beside the list, the
// operator then told which file was read. A set
// is written whole or not at all, all four files from one header, and read
// only when its axis files carry one header (one save of one measurement).
//
// Window thread only. The window implements IMPSPageView over the page's
// controls and its 3D chart.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/collections.h"
#include "core/measurement_file.h"
#include "core/measurement_mode.h"
#include "core/recent_files.h"
#include "evaluation/mps_run.h"
#include "link/link_watch.h"
#include "platform/rtl/dialogs.h"

namespace qmx {

class TMainState;

// ---- files ----------------------------------------------------------------------------

// The three axis-file names of a list file: its folder and name without the
// extension, then "_os1.dt2", "_os2.dt2", "_os3.dt2".
std::vector<std::string> MPSAxisFileNames(const std::string& listFileName);
// The axis file a list file names: its file part (after the last "\" or
// "/") in the list file's own folder whenever that exists, so a set copied
// or moved opens its own axes; else the name as listed when that exists
// (elsewhere, when given, set true); empty when neither does.
std::string ResolveMPSAxisFile(const std::string& listed, const std::string& listFileName, bool* elsewhere = nullptr);
// One axis written: deviations of each cycle's first list mm -> µm, variant
// "1", no trailer. False on any error.
bool MPSZapisDanych(const TCykl& cycles, const std::string& fileName, TMeasurementFileContext& ctx);
// One axis read into `cycles` (µm -> mm); untouched on failure.
bool MPSOdczytDanych(TCykl& cycles, const std::string& fileName, TMeasurementFileContext& ctx);

// ---- the axis-selection chart ----------------------------------------------------------

// Truncated perpendicular distance of (px, py) from the line through the
// origin towards (lx, ly); for a vertical line |px|.
int PointToLineDistance(int px, int py, int lx, int ly);
// The axis (1..3) a click at chart values (x, y) selects: the nearest of the
// three arrows from (25579, 30); ties go to the lower axis.
int MPSAxisAtChartValue(double x, double y);

// ---- the 3D chart's mouse --------------------------------------------------------------

// The chart's view (rotation, elevation, zoom, offsets) under the mouse.
struct TMPSView3D {
    int Rotation = 300;
    int Elevation = 360;
    int Zoom = 70;
    int HorizOffset = 0;
    int VertOffset = 0;
    bool operator==(const TMPSView3D&) const = default;
};

enum class TMPSDragButton { None, Left, Right, Middle };

// Left drag turns (rotation and elevation 270..360), right drag zooms
// (50..150), middle drag pans (± 3 × the chart's width and height). Halves
// truncate towards zero; the position is remembered after each move.
class TMPSChartMouse {
public:
    TMPSView3D View;
    void MouseDown(int x, int y) { x_ = x, y_ = y; }
    void MouseMove(TMPSDragButton button, int x, int y, int chartWidth, int chartHeight);

private:
    int x_ = 0, y_ = 0;
};

// A point label of the surfaces ("i,j,k"): its three indexes; false when it
// is no such label.
bool ParseMPSPointLabel(std::string_view label, int& i, int& j, int& k);

// ---- the page -------------------------------------------------------------------------

class IMPSPageView {
public:
    virtual ~IMPSPageView() = default;
    virtual std::string Text(std::string_view key) const = 0;
    virtual void ShowPage() = 0;  // MainNotebook page 14
    virtual void ShowMainMenu() = 0;
    virtual void SetCaption(const std::string& caption) = 0;
    virtual void SetPrintEnabled(bool enabled) = 0;  // preview and print buttons
    // Arrows and labels: n red, the others black; radio button n checked.
    virtual void ShowAxisChoice(int n) = 0;
    // The selection chart's arrows added, every 3D series cleared.
    virtual void ResetCharts() = 0;
    virtual void ResetHoverDepth() = 0;
    // DrawMPSSurfaces into the 3D chart, the worst pair into the result box,
    // each emptied first.
    virtual void DrawSurfaces() = 0;
    // No complete set: the 3D chart and the result box empty.
    virtual void ClearResult() = 0;
    virtual void ProcessMessages() = 0;
    virtual void ApplyUnitsAndPrecision() = 0;
    virtual void UpdateMenus() = 0;
    virtual void UpdateStatusInfo() = 0;
    virtual TModalResult MessageBox(const std::string& text, const std::string& caption, TMsgButtons buttons,
                                    TMsgIcon icon) = 0;
};

struct TMPSPageContext {
    TMainState& State;  // MPSMode, the running flag
    TMeasurementFileContext& Files;
    TMPSRun& Run;  // the three axes, the chosen axis, the saved flag
    std::function<void()> ClearFileName;
    std::function<std::string()> FileName;  // the open file's name
    std::function<bool()> ZnrHead;
    std::function<void()> DeviceStateZero;  // DeviceState := 0
    std::function<void()> ReadoutButtonClick;  // the main menu's readout button
    // The head's link as it stands: an axis is measured only over an open one.
    std::function<TLinkCondition()> LinkCondition;
    // File/Save As (ZapiszMenuItemClick): true when the files were written now.
    std::function<bool()> Save;
    std::function<void(TRecentList, const std::string&)> AddRecentFile;
    // The positioning page's 1D/3D list after an axis file was read.
    std::function<void(bool threeAxis)> SetPositioningType;
    // The first cycle's targets to the positioning run, and its start point.
    std::function<void(const TPunkt& targets)> SetTargets;
    std::function<void(TReportOutput)> PrintChart;  // "InfoWykMPS"
};

class TMPSPage : public IMeasurementMode {
public:
    TMPSPage(TMPSPageContext context, IMPSPageView& view) : ctx_(std::move(context)), view_(view) {}

    int MPSAxis() const { return ctx_.Run.MPSAxis; }
    TMPSRun& Run() { return ctx_.Run; }

    // ---- IMeasurementMode ----
    int Page() const override;
    void Enter(bool init) override { ShowMPSPage(init); }
    void ModeButtonClick(TModeButton button) override;
    bool QuerySave() override { return QuerySaveMPS(); }
    // Any axis measured: a partial set is held data, kept and asked for.
    bool HasData() const override { return ctx_.Run.AxesWithData() > 0; }
    void RunEdited() override {
        if (HasData()) ctx_.Run.DataSaved = false;
    }
    // The set's files take three axes: written, previewed and printed whole.
    bool Writable() const override { return ctx_.Run.MPSHasData(-1); }
    bool ReadFile(const std::string& fileName, bool add) override;
    bool WriteFile(const std::string& fileName, bool asText) override;
    // The list file and its three axis files.
    std::vector<std::string> FilesWritten(const std::string& fileName) const override;
    void ReportOutput(TReportOutput output) override;

    void MPSBitBtnClick();
    void ShowMPSPage(bool init);
    bool QuerySaveMPS();
    bool ReadMPSFiles(const std::string& listFileName);
    bool WriteMPSFiles(const std::string& listFileName);

    // ---- handlers ----
    void ShowMPSAxis(int n);
    // A click on the selection chart, in chart values.
    void SelectionChartClick(double x, double y) { ShowMPSAxis(MPSAxisAtChartValue(x, y)); }
    void MPSPomiarButtonClick();
    // "InfoPomNadpisz": the chosen axis, measured, is measured again; true on Yes.
    bool ConfirmAxisOverwrite();
    void MPSMenuButtonClick();
    // The positioning page's return with a run that holds points.
    void StorePositioningRun(const TCykl& cycles);

    TCykl& Axis(int axis) { return ctx_.Run.Axis(axis); }

private:
    TMPSPageContext ctx_;
    IMPSPageView& view_;
};

}  // namespace qmx
