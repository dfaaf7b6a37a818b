// The readout page's environment inputs: the wired meteo station's group
// "Dane Meteo" and the wireless station's group "Dane WiMeteo" (shown
// instead of it while the head reports a wireless station). For each
// quantity the operator chooses the sensor value (check box checked, the
// value label shows it) or a typed value (unchecked, the spin edit takes
// it); the wireless group also chooses which material sensors enter the
// mean. The controls are built under their design names on a parent the
// caller gives and are owned by the main window's component owner. Sensor
// or typed is one setting per quantity (HumiditySensor, PressureSensor,
// AirTemperatureSensor, MaterialTemperatureSensor): both groups' boxes and
// Configuration show it, and a click in either group changes it. Typed
// values and these settings live in the settings, the material sensors in
// the mean in the window's sensor flags; they reach the meteo reader through
// the host. Destroy this before the owner frees the controls. Window thread.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "modes/run/readout/environment_rules.h"

namespace qmx {

class TComponent;
class TWinControl;
class TGroupBox;
class TCheckBox;
class TLabel;
class TImage;
class TRealSpinEdit;
struct TSettingsData;

// What the groups ask of the window that holds them.
struct TEnvironmentHost {
    // Typed values and the wired group's boxes are stored here.
    TSettingsData* Settings = nullptr;
    // TMainFields::MaterialSensorUsed: the wireless material sensors in the mean.
    TWirelessSensorFlags* SensorUsed = nullptr;
    // A wireless station is in use: typed values come from its group.
    std::function<bool()> WirelessMeteo;
    // The settings changed: the link's threads take them.
    std::function<void()> SettingsChanged;
    // The wireless boxes or the sensor flags changed: the meteo reader takes them.
    std::function<void()> WirelessChanged;
    std::function<void(TImage& image, const std::string& name)> LoadPicture;
};

// The spin edits' limits at start (the unit change re-scales them).
struct TEnvironmentSpinLimits {
    double Min, Max, Increment;
    int Precision;
    double Start;
};
TEnvironmentSpinLimits EnvironmentSpinLimits(TEnvironmentQuantity quantity, bool wireless);

class TEnvironmentInputs : private IWirelessMeteoView {
public:
    // The two groups at (left, top) of parent, the wireless one hidden.
    TEnvironmentInputs(TComponent& owner, TWinControl& parent, int left, int top, TEnvironmentHost host);
    ~TEnvironmentInputs() override;
    TEnvironmentInputs(const TEnvironmentInputs&) = delete;
    TEnvironmentInputs& operator=(const TEnvironmentInputs&) = delete;

    // ---- the wired group ----
    TGroupBox* LinioweDaneMeteoGroupBox = nullptr;
    TCheckBox* LinioweWilgotnoscCheckBox = nullptr;
    TCheckBox* LinioweCisnienieCheckBox = nullptr;
    TCheckBox* LinioweTemperaturaPowietrzaCheckBox = nullptr;
    TCheckBox* LinioweTemperaturaMaterialuCheckBox = nullptr;
    TLabel* LinioweWilgotnoscValueLabel = nullptr;
    TLabel* LinioweCisnienieValueLabel = nullptr;
    TLabel* LinioweTemperaturaPowietrzaValueLabel = nullptr;
    TLabel* LinioweTemperaturaMaterialuValueLabel = nullptr;
    TRealSpinEdit* LinioweWilgotnoscRealSpinEdit = nullptr;
    TRealSpinEdit* LinioweCisnienieRealSpinEdit = nullptr;
    TRealSpinEdit* LinioweTemperaturaPowietrzaRealSpinEdit = nullptr;
    TRealSpinEdit* LinioweTemperaturaMaterialuRealSpinEdit = nullptr;
    // Material sensors 1..3: "T1".."T3" and their values.
    std::array<TLabel*, 3> LinioweTemperaturaLabel{};
    std::array<TLabel*, 3> LinioweTemperaturaValueLabel{};

    // ---- the wireless group ----
    TGroupBox* LinioweWiDaneMeteoGroupBox = nullptr;
    TCheckBox* LinioweWiCisnienieCheckBox = nullptr;
    TCheckBox* LinioweWiTemperaturaPowietrzaCheckBox = nullptr;
    TCheckBox* LinioweWiWilgotnoscCheckBox = nullptr;
    TCheckBox* LinioweWiTemperaturaBazyCheckBox = nullptr;
    TLabel* LinioweWiCisnienieValueLabel = nullptr;
    TLabel* LinioweWiTemperaturaPowietrzaValueLabel = nullptr;
    TLabel* LinioweWiWilgotnoscValueLabel = nullptr;
    TLabel* LinioweWiTemperaturaBazyValueLabel = nullptr;
    TRealSpinEdit* LinioweWiCisnienieRealSpinEdit = nullptr;
    TRealSpinEdit* LinioweWiTemperaturaPowietrzaRealSpinEdit = nullptr;
    TRealSpinEdit* LinioweWiWilgotnoscRealSpinEdit = nullptr;
    TRealSpinEdit* LinioweWiTemperaturaBazyRealSpinEdit = nullptr;
    // Sensors 0 ("TP", air) and 1..3: caption, value, battery and signal.
    std::array<TLabel*, 4> LinioweWiTemperaturaLabel{};
    std::array<TLabel*, 4> LinioweWiTemperaturaValueLabel{};
    std::array<TImage*, 4> LinioweWiTemperaturaBateriaImage{};
    std::array<TImage*, 4> LinioweWiTemperaturaSygnalImage{};

    // ---- handlers ----
    void LinioweWilgotnoscCheckBoxClick();
    void LinioweCisnienieCheckBoxClick();
    void LinioweTemperaturaPowietrzaCheckBoxClick();
    void LinioweTemperaturaMaterialuCheckBoxClick();
    void LinioweWiCisnienieCheckBoxClick();
    void LinioweWiWilgotnoscCheckBoxClick();
    void LinioweWiTemperaturaPowietrzaCheckBoxClick();
    void LinioweWiTemperaturaBazyCheckBoxClick();
    // Sensor 0..3's value label, battery or signal picture clicked.
    void LinioweWiTemperaturaValueLabelClick(int sensor);
    // A typed value (the wired and the wireless spin edit of a quantity;
    // also on leaving the field and on Enter).
    void LinioweWilgotnoscRealSpinEditChange();
    void LinioweCisnienieRealSpinEditChange();
    void LinioweTemperaturaPowietrzaRealSpinEditChange();
    void LinioweTemperaturaMaterialuRealSpinEditChange();

    // The settings' sensor-or-typed choices into both groups' boxes, each
    // with its handler (the settings reader).
    void ShowSettings();

    // While one lives, the program sets the spin edits (the stored values
    // re-shown in the units in force): what they then show is not typed and
    // stores nothing. Only a text the operator typed is stored.
    class TShowingStoredValues {
    public:
        explicit TShowingStoredValues(TEnvironmentInputs& inputs);
        ~TShowingStoredValues();
        TShowingStoredValues(const TShowingStoredValues&) = delete;
        TShowingStoredValues& operator=(const TShowingStoredValues&) = delete;

    private:
        TEnvironmentInputs& inputs_;
    };
    // The wireless group instead of the wired one (a wireless station
    // answered), or back.
    void ShowWirelessGroup(bool wireless);
    bool WirelessGroupShown() const;
    // The spin edit of a quantity in one of the groups.
    TRealSpinEdit& SpinEdit(TEnvironmentQuantity quantity, bool wireless) const;

private:
    bool Checked(TWirelessBox box) const override;
    void SetChecked(TWirelessBox box, bool checked) override;
    void ShowSensorValue(TWirelessBox box, bool shown) override;
    void SetSensorStruck(int sensor, bool struck) override;

    void BuildWired(TComponent& owner, TWinControl& parent, int left, int top);
    void BuildWireless(TComponent& owner, TWinControl& parent, int left, int top);
    void WiredBoxClick(TWirelessBox box, TCheckBox& check, TLabel& value, TRealSpinEdit& spin);
    void WirelessClick(TWirelessBox box);
    // The one setting of the box's quantity, stored and shown by both groups.
    void SensorChosen(TWirelessBox box, bool measured);
    void TypedValue(TEnvironmentQuantity quantity);
    // The texts the spin edits show now count as shown, not typed.
    void TakeShownTexts();
    size_t SpinIndex(TEnvironmentQuantity quantity, bool wireless) const;
    TCheckBox& Box(TWirelessBox box) const;
    TCheckBox& WiredBox(TWirelessBox box) const;

    TEnvironmentHost host_;
    std::array<TRealSpinEdit*, 8> spins_{};  // every spin edit, for the destructor
    // What each spin edit showed when the program set it or the operator's
    // value was taken last (spins_'s order).
    std::array<std::string, 8> shownTexts_{};
    int showing_ = 0;  // TShowingStoredValues alive
    bool choosing_ = false;  // SensorChosen making the other group's box follow
};

}  // namespace qmx
