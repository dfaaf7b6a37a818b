// The linear readout page (page 2) without its window: the entry with its
// head start, the type list by head line, type cycling, the unit button, the
// alignment aids (picture, XY chart, head mode) as sub-states, and the
// handlers of averaging, resolution, material, start point, sign, zero and
// menu. Values live where the rest of the program reads them: the mode
// switches in TModeGlobals, the operator's choices in the settings, which
// reach the link's threads through SettingsChanged; the page keeps no copy.
//
// Window thread only. The window implements IReadoutView over the controls
// named as in the page's layout; setting a check box from code runs its
// click handler there, as a click does.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "modes/run/common/head_start.h"

namespace qmx {

struct TModeGlobals;
struct TSettingsValues;
struct TUnitSettings;
class IClock;

// ---- the type list ---------------------------------------------------------------

struct TReadoutTypeEntry {
    std::string_view Key;  // language key of the entry
    uint8_t Kind = 0;  // MeasurementKind it selects
    bool Rotary = false;  // the rotary-table angle (RotaryMode)
};
// The entries of the type list for a head line; "InfoRotary" only with a
// rotary table. A second-line head has no 3D distance.
std::vector<TReadoutTypeEntry> ReadoutTypeEntries(bool znrHead, bool rotaryTablePresent);
// The list index of a kind (the rotary entry while rotary); -1 when the
// list has none.
int ReadoutTypeIndex(uint8_t kind, bool rotary, bool znrHead, bool rotaryTablePresent);

// ---- units, averaging, material ----------------------------------------------------

inline constexpr std::array<double, 4> kAveragingFactors = {1.0, 0.2, 0.02, 0.002};
// The averaging entry of a stored factor: round(factor x 10000) 10000, 2000,
// 200, 20 give 0..3; any other factor -1 (the list stays as it is).
int AveragingIndexOfFactor(double factor);

struct TReadoutUnits {
    int Distance = 0;  // ReadoutDistanceUnit
    int Velocity = 0;  // ReadoutVelocityUnit
    int Angle = 0;  // AngleUnit
};
// The unit button: mm <-> µm and inch <-> mils for distances, velocity
// 0 -> 1 -> 2 -> 3 -> 0 and 4 <-> 5, angle 0 -> 1 -> 2 -> 0, Wollaston nothing.
TReadoutUnits NextReadoutUnit(uint8_t kind, TReadoutUnits units);

// (0xAD, 47, …) carries the coefficient in 1e-8 /°C as 16 bits: anything
// above 65535 is sent as 65535 (the program's own compensation keeps the
// typed value).
int MaterialCoefficientWord(double coefficient);

// The stored material put in force while the page has no window (the
// settings read again before its first visit): the link's threads take the
// settings and a second-line head the coefficient, as the material list's
// handler gives them; the window shows the stored material when made.
void PutStoredMaterialInForce(IHeadStartLink& link, const TSettingsValues& settings,
                              const std::function<void()>& settingsChanged);

// What the main display shows of a reading in the kind's base unit (mm,
// mm/s, arc seconds): distances in the readout's distance unit, velocities
// in its velocity unit, angles as arc seconds (unit 0, shown in angle mode),
// µrad or degrees, Wollaston values in the Wollaston unit.
double ReadoutDisplayValue(uint8_t kind, double value, const TUnitSettings& units);
// The unit that value is shown in, as the display's caption names it; what
// records or sends a reading names it by this, never by the distance unit.
std::string ReadoutUnitName(uint8_t kind, const TUnitSettings& units);

// ---- layout -------------------------------------------------------------------------

struct TReadoutLayout {
    int FontHeight = 0;  // negative: pixel height
    int DisplayHeight = 0;
    bool XYDisplays = false;  // LinioweXDisplay / LinioweYDisplay and captions
    int XYDecimals = 0;
};
// By kind and window height H: 3D distance font 5 - H/5 (cycling: -(H/5)),
// height H/5 - 20 (cycling: H/5 - 10); other kinds -(H/4) and H/4 - 10.
TReadoutLayout ReadoutLayout(uint8_t kind, int windowHeight, bool extendedPrecision, bool cycling);

// ---- the view ------------------------------------------------------------------------

// Which of the three views of the set-up place shows.
enum class TAlignmentView : uint8_t { Picture, XYChart, Head };

class IReadoutView {
public:
    virtual ~IReadoutView() = default;
    // MainNotebook page 2 and the window caption.
    virtual void ShowReadoutNotebookPage() = 0;
    virtual void SetCaption(const std::string& caption) = 0;
    virtual std::string Text(std::string_view key) const = 0;
    virtual int WindowHeight() const = 0;
    // LinioweNotebook: the display page (true) or the message page.
    virtual void ShowDisplayPage(bool display) = 0;
    virtual bool DisplayPageShown() const = 0;
    virtual void SetMessage(const std::string& text) = 0;  // LinioweKomunikatLabel
    virtual void ShowMessageProgress(bool visible) = 0;
    virtual void SetMenuButtonCaption(const std::string& caption) = 0;  // LinioweMenuButton
    virtual void EnableRecording(bool enabled) = 0;  // LinioweRejestracjaButton
    virtual void EnableZero(bool enabled) = 0;  // LinioweZerowanieButton
    virtual void EnableSpreadsheet(bool excel, bool calc) = 0;
    // LiniowePomiarTypComboBox (setting the index runs no handler).
    virtual int TypeIndex() const = 0;
    virtual void SetTypeIndex(int index) = 0;
    // LiniowePomiarXYCheckBox / LiniowePomiarXYZCheckBox: setting the state
    // runs the click handler when it changes.
    virtual bool XyChecked() const = 0;
    virtual bool XyzChecked() const = 0;
    virtual bool XyEnabled() const = 0;
    virtual bool XyzEnabled() const = 0;
    virtual void SetXyChecked(bool checked) = 0;
    virtual void SetXyzChecked(bool checked) = 0;
    virtual void SetXyEnabled(bool enabled) = 0;
    virtual void SetXyzEnabled(bool enabled) = 0;
    virtual void SetAxisListEnabled(bool enabled) = 0;  // LiniowePomiarOsComboBox
    virtual void SelectResolution(int index) = 0;  // RodzielczoscComboBox
    virtual void SelectAveraging(int index) = 0;  // UsrednianieComboBox
    // LinioweWyswietlaczDisplay and the X/Y displays; the precision is the
    // digits up-down's position.
    virtual void LayoutDisplays(const TReadoutLayout& layout) = 0;
    virtual void SetAngleMode(bool on) = 0;
    virtual void SetUnitButtonEnabled(bool enabled) = 0;
    virtual void SetDigitsToMax() = 0;  // LinioweWyswietlaczCyfryUpDown
    virtual void ShowRotaryParameters(bool visible) = 0;  // RotaryParamGroupBox
    virtual void ShowRotaryLinkState(bool readingValid) = 0;  // SetRotaryLinkGlyph
    virtual void ShowAlignment(TAlignmentView view) = 0;
    virtual void ShowTiltLabels(bool visible) = 0;
    // LinioweMaterialRozszezalnoscRealSpinEdit: coefficient x 1e6.
    virtual void ShowCoefficient(double shown, bool enabled) = 0;
    // The window's shared steps.
    virtual void ApplyUnitsAndPrecision() = 0;
    virtual void RefreshReadoutSetup() = 0;
    // A recording the recorder makes is asked for before the page is left
    // (Yes stops it, its rows kept); false: the operator stays.
    virtual bool ConfirmLeaveMeasurement() = 0;
    virtual void ShowMainMenu() = 0;
    virtual void PositioningButtonClick() = 0;  // the multi-axis run goes on
};

struct TReadoutContext {
    IHeadStartLink& Link;
    IClock& Clock;
    TModeGlobals& Modes;
    TSettingsValues& Settings;
    // After every change of Settings: the link's threads take them.
    std::function<void()> SettingsChanged;
    std::function<bool()> RotaryTablePresent;
    std::function<bool()> MPSMode;
    std::function<bool(const std::string& progId)> IsOleServerInstalled;
};

class TReadoutPage {
public:
    TReadoutPage(TReadoutContext context, IReadoutView& view) : ctx_(std::move(context)), view_(view) {}

    // TMainForm.ShowReadoutPage.
    THeadStartResult ShowReadoutPage();
    bool FirstDataCame() const { return firstDataCame_; }
    // Settings applied (Configuration › Apply): not a page entry. A page
    // that reads keeps its zero, its digits and its aids and takes the
    // settings' set-up; without a link or with the head not ready it is
    // entered anew, which alone leaves those states. True when entered.
    bool ReapplySettings();

    // ---- handlers ----
    void TypeChange();  // LiniowePomiarTypComboBoxChange
    void TypeCycle();  // LiniowePomiarTypButtonClick
    void AxisChange(int index);
    void UnitButtonClick();
    void DigitsChange(int position);
    void XyCheckBoxClick();
    void XyzCheckBoxClick();
    void ImageClick();
    void XyChartClick();
    void AveragingChange(int index);
    void ResolutionChange(int index);
    void MaterialChange(int index);
    void CoefficientChange(double shown);
    void StartPointChange(double shown);
    void SignClick(bool minus);
    void ZeroClick();
    void MenuButtonClick();

    // ---- values as the rest of the program reads them ----
    uint8_t MeasurementKind() const;
    int AveragingIndex() const;
    int ResolutionIndex() const;
    int VerticalConfiguration() const;
    int AlignmentMode() const;
    THeadResolution Resolution() const;
    TReadoutUnits Units() const;

private:
    void Changed();
    void SetAlignmentMode(int mode);
    void SetKind(uint8_t kind);
    void Layout(bool cycling);
    void SendRunCommand();
    void SendMaterial();
    void PageStep(int step, bool wasXy, bool wasXyz);
    void Send(int command);

    TReadoutContext ctx_;
    IReadoutView& view_;
    bool firstDataCame_ = false;
    bool velocityStream_ = false;  // a run command started the velocity stream, none stopped it since
};

}  // namespace qmx
