// The flatness-map, parallelism and squareness page (page 10) without its
// window: the hub of the line measurements. The three main-menu buttons,
// the method list, the entry with its line selectors, the line choice, the
// Measure button (the straightness page measures the chosen line in line
// mode), the angle between two lines, Menu, the save question, the
// re-application, the files and the export, the preview and print, and the
// mouse view of the 3D map. The page sends nothing to the head.
//
// Window thread only. The window implements IFlatnessPageView over the
// controls named as in the page's layout.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/measurement_file.h"
#include "core/mode_operations.h"
#include "core/units.h"
#include "evaluation/axes_angle.h"
#include "evaluation/flatness_map.h"
#include "evaluation/flatness_run.h"
#include "modes/run/flatness/flatness_files.h"

namespace qmx {

struct TModeGlobals;
struct TMainFields;
class TLanguage;
class TMessageBoxes;

enum class TFlatnessControl : uint8_t {
    MapChart,  // MapaPlaskosciWykresChart
    ElevationLabel,  // MapaPlaskosciElewacjaLabel
    AxisChoice1,  // OsPierwszaWyborGroupBox
    AxisChoice2,  // OsDrugaWyborGroupBox
    AxisChart1,  // OsPierwszaWykresGroupBox
    AxisChart2,  // OsDrugaWykresGroupBox
    AngleLabel,  // KatOsieLabel
    MethodList,  // MapaPlaskosciComboBox
    Preview,  // "&Podgląd"
    Print,  // "&Drukuj"
};

// One line selector as the entry lays it out: caption, row and column (0
// under H1, 1 under V1); the view places it from the design templates.
struct TFlatnessSelector {
    int Index = 0;
    std::string Caption;
    int Row = 0;
    int Column = 0;
    bool operator==(const TFlatnessSelector&) const = default;
};

// The selectors of a mode: parallelism and squareness two ("Oś &1", "Oś &2",
// whatever the method, as their layout has two lines), the envelope map
// eight in two columns, the grid H horizontal lines in the first column and
// V vertical ones in the second. axisText: the text of "InfoOs".
std::vector<TFlatnessSelector> FlatnessSelectors(uint8_t pageMode, uint8_t method, int horizontal, int vertical,
                                                 const std::string& axisText);

// One axis chart of parallelism or squareness: the deviations of a line (the
// position in the position unit, Xa or Xr in the deviation unit) and the
// axis titles. The zero line is the chart step's: it needs the axes' range
// after scaling.
struct TAxisChartData {
    std::string LeftTitle;
    std::string BottomTitle;
    std::vector<std::array<double, 2>> Points;
};
TAxisChartData BuildAxisChart(const TPunkt& deviations, bool vertical, const TUnitSettings& units,
                              const std::function<std::string(std::string_view)>& text);

// The 3D view of the map chart and its mouse handling: left drags turn
// (rotation and elevation 270..360), right drags zoom (50..150 %), middle
// drags move (±3 × the chart's width or height).
struct TMapView3D {
    double Rotation = 310;
    double Elevation = 335;
    double Zoom = 100;
    double HorizOffset = 0;
    double VertOffset = 0;
    bool operator==(const TMapView3D&) const = default;
};
enum class TMapDragButton : uint8_t { None, Left, Right, Middle };
class TMapDrag {
public:
    void Press(int x, int y) { x_ = x, y_ = y; }
    // False without a button (nothing changes).
    bool Move(TMapDragButton button, int x, int y, int chartWidth, int chartHeight, TMapView3D& view);

private:
    int x_ = 0, y_ = 0;
};

class IFlatnessPageView {
public:
    virtual ~IFlatnessPageView() = default;
    virtual std::string Text(std::string_view key) const = 0;
    virtual void ShowPage() = 0;  // MainNotebook page 10
    // The family caption with the mode key and the current file's part.
    virtual void SetCaption(std::string_view modeKey) = 0;
    virtual void SetVisible(TFlatnessControl control, bool visible) = 0;
    virtual void SetEnabled(TFlatnessControl control, bool enabled) = 0;
    // MapaPlaskosciComboBox; items empty: only the index. No handler runs.
    virtual void SetMethodItems(const std::vector<std::string>& items, int index) = 0;
    // "pionowa" checked on axis 0 or 1; setting it runs no handler.
    virtual bool AxisVertical(int axis) const = 0;
    virtual void SetAxisVertical(int axis, bool vertical) = 0;
    // All sixteen selectors hidden, the given ones laid out and shown, the
    // one of checked checked (no handler runs).
    virtual void LayOutSelectors(const std::vector<TFlatnessSelector>& selectors, int checked) = 0;
    virtual void EnableSelectors(bool enabled) = 0;
    virtual void ProcessMessages() = 0;
    virtual void ApplyUnitsAndPrecision() = 0;
    virtual void MapDrawn(const TFlatnessMapView& map) = 0;  // the map's chart step
    virtual void SetElevationText(const std::string& text) = 0;
    virtual void AxisChartsDrawn(const TAxisChartData& first, const TAxisChartData& second) = 0;
    virtual void SetSlopeTexts(const std::string& first, const std::string& second) = 0;
    virtual void SetAngleText(const std::string& text) = 0;
    virtual void DrawLineLayout(uint8_t pageMode, uint8_t method, int horizontal, int vertical, int current) = 0;
    virtual void UpdateMenusAndStatus() = 0;
    virtual bool ConfirmLeaveMeasurement() = 0;
    // The save dialog of the File menu; false when cancelled or failed.
    virtual bool SaveDialog() = 0;
    virtual void ShowMainMenu() = 0;  // MainNotebook page 1
    virtual void ForgetFileName() = 0;
    // The straightness page in line mode on the chosen line: its method
    // list on item (disabled), its print and preview enabled by hasPoints,
    // its results view.
    virtual void MeasureLine(int methodItem, bool hasPoints) = 0;
    // Menu: the straightness page's method list enabled again.
    virtual void EnableStraightnessMethods() = 0;
    virtual void AddRecentFile(uint8_t pageMode, const std::string& fileName) = 0;
    virtual std::string SaveDialogFileName() const = 0;
    virtual void MeasuringBarReset() = 0;
    virtual void EnableReportButtons(bool enabled) = 0;
    // Preview or print; false when the report failed. Mode 0: the map with
    // its title; modes 1 and 2: both axis charts with titles and the axis
    // labels' texts as descriptions.
    virtual bool PrintMap(TReportOutput output, const std::string& title) = 0;
    virtual bool PrintAxisCharts(TReportOutput output, const std::array<std::string, 2>& titles,
                                 const std::array<std::string, 2>& descriptions) = 0;
};

struct TFlatnessPageContext {
    TModeGlobals& Modes;
    TMainFields& Fields;
    TFlatnessRun& Run;
    const TLanguage& Language;
    const TUnitSettings& Units;
    const TMessageBoxes& Boxes;
    // The grid's line counts (settings FlatnessHorizontalLines and
    // FlatnessVerticalLines); a read file sets them.
    std::function<std::array<int, 2>()> GridLines;
    std::function<void(int horizontal, int vertical)> SetGridLines;
    // Error of the angle standard, arc seconds ("Ethalon_Error").
    std::function<double()> AngleStandardError;
    std::function<TMeasurementFileContext()> FileContext;
    // The map's automatic axis flags (X min, X max, Y min, Y max, Z min, Z max).
    std::function<std::array<bool, 6>()> AxisAuto;
    std::function<void()> ProcessMessages;
    // DeviceState := 0, so that the status bar shows the state afresh.
    std::function<void()> DeviceStateZero;
};

class TFlatnessPage {
public:
    TFlatnessPage(TFlatnessPageContext context, IFlatnessPageView& view);

    TFlatnessMap& Map() { return map_; }
    const std::vector<TFlatnessSelector>& Selectors() const { return selectors_; }

    // The main-menu buttons: a new, empty measurement of the mode.
    void MenuMapaPlaskosciClick();  // "&Mapa Płaskości"
    void RownolegloscClick();  // "&Równoległość"
    void ProstopadloscClick();  // "Prostop&adłość"
    void ShowFlatnessPage(bool rebuild);
    void ReapplyFlatnessPage(bool force);
    bool QuerySaveFlatness();
    bool HasData() const { return map_.FlatnessHasData(); }
    // An edit of what the run's file holds: unsaved until written.
    void RunEdited() { ctx_.Run.SetSaved(false); }

    // ---- handlers ----
    // The method list (0 Wollaston, 1 3D) in parallelism or squareness;
    // false when the operator kept the lines (the list is put back).
    bool MethodChange(int index);
    void SelectorClick(int index);
    // A left press on the picture: the line the layout found nearest.
    void PictureClick(int nearestLine);
    void AxisChoiceClick();  // the four axis-choice buttons
    void MeasureClick();  // "&Pomiar"
    void MenuClick();  // "&Menu"
    void ReportOutput(TReportOutput output);  // "&Podgląd" / "&Drukuj"
    void MapZoom();  // zoom or undo-zoom of the map chart

    // ---- files ----
    // The file's lines, layout and header; its lines' method is put in
    // force (a two-line file that records none is read under the method in
    // force, and the operator is told so).
    bool ReadFlatnessFile(const std::string& fileName);
    // asText: the export to the save dialog's name.
    bool WriteFlatnessFile(const std::string& fileName, bool asText);

    // The angle of the last entry in parallelism or squareness.
    const TAxesAngle& Angle() const { return angle_; }
    // The map's method and line counts: a run held keeps the counts it
    // was started with or read with (a settings reload gives the next run
    // its own); otherwise the settings'.
    TFlatnessLayout Layout() const;

private:
    void ParallelOrSquare(uint8_t pageMode);
    void StartNew();
    void AxisChoiceRule();
    void ComputeAngle();
    void RedrawMap();
    // The straightness method the run's lines are measured with.
    uint8_t LinesMethod() const;
    // Puts in force the method a read file records (-1: none); false when
    // the page cannot take it, which leaves the method in force.
    bool TakeLinesMethod(int recorded);
    TFlatnessOptions MapOptions() const;
    bool TwoLines() const;
    std::string CaptionKey() const;

    TFlatnessPageContext ctx_;
    IFlatnessPageView& view_;
    TFlatnessMap map_;
    std::vector<TFlatnessSelector> selectors_;
    TAxesAngle angle_;
    // The line counts of the run held (Layout).
    std::optional<std::array<int, 2>> runLines_;
};

}  // namespace qmx
