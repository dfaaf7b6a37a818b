// The flatness-map, parallelism and squareness page's window (page 10 of the
// main notebook): its controls under the names of the page's layout, owned
// by the main window; the view the window-free page logic drives and the
// page's face for the main window. The map chart and its sixteen line
// series are the main window's (made at start); the page lays them out and
// adds the highlight series. Window thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/measurement_mode.h"
#include "charts/engine/followed_series.h"
#include "modes/pages/straightness/line_layout.h"
#include "modes/run/flatness/flatness_page.h"

namespace qmx {

class IPageHost;
class TWinControl;
class TLabel;
class TButton;
class TPanel;
class TChart;
class TChartAxis;
class TComboBox;
class TRadioButton;
class TGroupBox;
class TImage;
class TPopupMenu;
class TLineSeries;
class TPoint3DSeries;
class TMessageBoxes;
struct TSettingsValues;

// The map chart's pairs of TMainFields::AxisAutoScale (maximum, minimum)
// for its X, Y and Z axes.
inline constexpr int kFlatnessAxisAutoPair = 16;

struct TFlatnessWindowContext {
    IPageHost& Host;
    TSettingsValues& Settings;
    TWinControl& Page;
    TFlatnessRun& Run;
    // The map chart and its sixteen line series (the main window's).
    TChart& MapChart;
    const std::vector<TOwnedFollowedSeries>* LineSeries = nullptr;
    std::function<TChart*(TWinControl& parent, const char* name)> MakeChart;
    std::function<void()> ForgetFileName;
    std::function<std::string()> SaveDialogFileName;
    // The recent list of the mode (0 map, 1 parallelism, 2 squareness).
    std::function<void(uint8_t pageMode, const std::string&)> AddRecentFile;
    // The straightness page in line mode on the chosen line (its method
    // item, print and preview enabled), and its method list enabled again.
    std::function<void(int methodItem, bool hasPoints)> MeasureLine;
    std::function<void()> EnableStraightnessMethods;
    // The axis-scaling dialog on an axis with its automatic pair.
    std::function<bool(TChartAxis& axis, bool& autoMaximum, bool& autoMinimum)> AxisDialog;
    std::function<void()> ProcessMessages;
    std::function<void()> DeviceStateZero;
};

class TFlatnessPageWindow final : public IMeasurementMode, public IFlatnessPageView {
public:
    explicit TFlatnessPageWindow(TFlatnessWindowContext context);
    ~TFlatnessPageWindow() override;
    TFlatnessPageWindow(const TFlatnessPageWindow&) = delete;
    TFlatnessPageWindow& operator=(const TFlatnessPageWindow&) = delete;

    TFlatnessPage& Logic() { return *logic_; }

    // ---- IMeasurementMode ----
    int Page() const override;
    void Enter(bool startHead) override { logic_->ShowFlatnessPage(startHead); }
    void ModeButtonClick(TModeButton button) override;
    void Reapply(bool force) override { logic_->ReapplyFlatnessPage(force); }
    bool QuerySave() override { return logic_->QuerySaveFlatness(); }
    bool HasData() const override { return logic_ && logic_->HasData(); }
    void RunEdited() override {
        if (HasData()) logic_->RunEdited();
    }
    bool ReadFile(const std::string& fileName, bool add) override;
    bool WriteFile(const std::string& fileName, bool asText) override {
        return logic_->WriteFlatnessFile(fileName, asText);
    }
    void ReportOutput(TReportOutput output) override { logic_->ReportOutput(output); }
    void Layout() override;

    // ---- IFlatnessPageView ----
    std::string Text(std::string_view key) const override;
    void ShowPage() override;
    void SetCaption(std::string_view modeKey) override;
    void SetVisible(TFlatnessControl control, bool visible) override;
    void SetEnabled(TFlatnessControl control, bool enabled) override;
    void SetMethodItems(const std::vector<std::string>& items, int index) override;
    bool AxisVertical(int axis) const override;
    void SetAxisVertical(int axis, bool vertical) override;
    void LayOutSelectors(const std::vector<TFlatnessSelector>& selectors, int checked) override;
    void EnableSelectors(bool enabled) override;
    void ProcessMessages() override;
    void ApplyUnitsAndPrecision() override;
    void MapDrawn(const TFlatnessMapView& map) override;
    void SetElevationText(const std::string& text) override;
    void AxisChartsDrawn(const TAxisChartData& first, const TAxisChartData& second) override;
    void SetSlopeTexts(const std::string& first, const std::string& second) override;
    void SetAngleText(const std::string& text) override;
    void DrawLineLayout(uint8_t pageMode, uint8_t method, int horizontal, int vertical, int current) override;
    void UpdateMenusAndStatus() override;
    bool ConfirmLeaveMeasurement() override;
    bool SaveDialog() override;
    void ShowMainMenu() override;
    void ForgetFileName() override;
    void MeasureLine(int methodItem, bool hasPoints) override;
    void EnableStraightnessMethods() override;
    void AddRecentFile(uint8_t pageMode, const std::string& fileName) override;
    std::string SaveDialogFileName() const override;
    void MeasuringBarReset() override;
    void EnableReportButtons(bool enabled) override;
    bool PrintMap(TReportOutput output, const std::string& title) override;
    bool PrintAxisCharts(TReportOutput output, const std::array<std::string, 2>& titles,
                         const std::array<std::string, 2>& descriptions) override;

    // The map's 3D view as the mouse leaves it.
    TMapView3D MapView() const;

    // ---- the controls, by name ----
    TPanel* MapaPlaskosciParametryPanel = nullptr;
    TComboBox* MapaPlaskosciComboBox = nullptr;
    TImage* MapaPlaskosciParametryMapaImage = nullptr;
    TGroupBox* MapaPlaskosciParametryMapaGroupBox = nullptr;
    TRadioButton* H1 = nullptr;  // position templates, never shown
    TRadioButton* H2 = nullptr;
    TRadioButton* V1 = nullptr;
    std::vector<TRadioButton*> FlatnessLineSelectors;
    TPanel* MapaPlaskosciPanel = nullptr;  // the right-hand side
    TChart* MapaPlaskosciWykresChart = nullptr;
    // The page's own (freed with it); followed, as are the axis charts'
    // series: the chart editor may delete them or change their type.
    TOwnedFollowedSeries MapaPlaskosciPomiarPoint3DSeries;
    TPopupMenu* MapaPlaskosciPopupMenu = nullptr;
    TLabel* MapaPlaskosciElewacjaLabel = nullptr;
    TGroupBox* OsPierwszaWyborGroupBox = nullptr;
    TRadioButton* OsPierwszaPionowaRadioButton = nullptr;
    TRadioButton* OsPierwszaPoziomaRadioButton = nullptr;
    TGroupBox* OsDrugaWyborGroupBox = nullptr;
    TRadioButton* OsDrugaPionowaRadioButton = nullptr;
    TRadioButton* OsDrugaPoziomaRadioButton = nullptr;
    TGroupBox* OsPierwszaWykresGroupBox = nullptr;
    TChart* OsPierwszaWykresChart = nullptr;
    TFollowedSeries ProstopadloscOsPierwszaLiniaZeraLineSeries;
    TFollowedSeries ProstopadloscOsPierwszaPomiarLineSeries;
    TLabel* OsPierwszaWykresLabel = nullptr;
    TGroupBox* OsDrugaWykresGroupBox = nullptr;
    TChart* OsDrugaWykresChart = nullptr;
    TFollowedSeries ProstopadloscOsDrugaLiniaZeraLineSeries;
    TFollowedSeries ProstopadloscOsDrugaPomiarLineSeries;
    TLabel* OsDrugaWykresLabel = nullptr;
    TLabel* KatOsieLabel = nullptr;
    TPanel* MapaPlaskosciButtonPanel = nullptr;
    TButton* MapaPlaskosciPomiarButton = nullptr;
    TButton* MapaPlaskosciPodgladButton = nullptr;
    TButton* MapaPlaskosciDrukujButton = nullptr;
    TButton* MapaPlaskosciMenuButton = nullptr;

private:
    void Build();
    void BuildAxisGroups(TWinControl& side);
    void PlaceLeft();
    void PlaceRight();
    void AxisMenu(int axis);
    void MapMouseDown(int x, int y);
    void MapMouseMove(bool left, bool right, bool middle, int x, int y);
    void PictureMouseDown(int x, int y);

    TFlatnessWindowContext ctx_;
    std::unique_ptr<TMessageBoxes> boxes_;
    std::unique_ptr<TFlatnessPage> logic_;
    TLineLayout layout_;
    TMapDrag drag_;
    bool updating_ = false;  // controls set by code run no handlers
    // The file context's three-axis switch: flatness lines never are.
    bool linesAre3D_ = false;
};

}  // namespace qmx
