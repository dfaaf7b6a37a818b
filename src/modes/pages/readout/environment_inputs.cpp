/*
 * Builds and runs two groups of controls, wired and wireless, for the same four quantities:
 * humidity, pressure, air temperature and material (base) temperature. In both groups a check box
 * chooses between the measured value, shown in a label, and a typed one, entered in a spin edit. A
 * box click goes through SensorChosen, which writes the choice to the settings and brings the
 * other group's box into step, with choosing_ stopping the echo. A typed number goes through
 * TypedValue, which stores it and copies it to the other group, while showing_ and shownTexts_
 * keep numbers put there by the program from being stored as typed ones. Construction order
 * matters: controls first, then the spins_ table, the typing handlers, and last the texts to
 * compare against.
 */
#include "modes/pages/readout/environment_inputs.h"

#include "core/controls/real_spin_edit.h"
#include "core/settings.h"
#include "platform/controls/extctrls.h"
#include "platform/controls/stdctrls.h"
#include "platform/graphics/colors.h"

namespace qmx {

namespace {

using Q = TEnvironmentQuantity;

constexpr int kRowHeight = 26;
constexpr int kBoxWidth = 130;
// The label and the spin edit of a row share this column. A check box ends at 8 + 130 = 138, so
// 144 leaves a gap of 6, and the column ends at 244 inside the group's 260.
constexpr int kValueLeft = 144;
constexpr int kValueWidth = 100;
constexpr int kGroupWidth = 260;
constexpr int kSensorColumn = 62;
constexpr int kPictureSize = 24;

TLabel* ValueLabel(TComponent& owner, TWinControl& parent, const char* name, int left, int top) {
    auto* l = MakeControl<TLabel>(&owner, &parent, name, left, top, kValueWidth, 16);
    // The width stays fixed while the caption changes from "--" to a reading, and SetWidth on the
    // sensor labels holds.
    l->SetAutoSize(false);
    l->SetTransparent(true);
    l->SetCaption("--");
    return l;
}

TCheckBox* MakeBox(TComponent& owner, TWinControl& parent, const char* name, const char* caption, int top) {
    auto* b = MakeControl<TCheckBox>(&owner, &parent, name, 8, top, kBoxWidth, 20);
    b->SetCaption(caption);
    // Starts ticked to match the visible label and the hidden spin edit. No click handler is
    // attached yet, so this stores nothing.
    b->SetChecked(true);
    return b;
}

TRealSpinEdit* Spin(TComponent& owner, TWinControl& parent, const char* name, int top, Q quantity, bool wireless) {
    auto* s = MakeControl<TRealSpinEdit>(&owner, &parent, name, kValueLeft, top - 2, kValueWidth, 22);
    // The limits depend on the group as well as the quantity, since wired and wireless pressure
    // differ. They are set before the start value, so that value meets its own range.
    const TEnvironmentSpinLimits l = EnvironmentSpinLimits(quantity, wireless);
    s->SetPrecision(l.Precision);
    s->SetIncrement(l.Increment);
    s->SetMinValue(l.Min);
    s->SetMaxValue(l.Max);
    s->SetValue(l.Start);
    // Hidden because the row's box starts ticked; unticking it swaps the label for this edit.
    s->SetVisible(false);
    return s;
}

// One handler for the change, the leaving of the field and Enter.
void WireTyped(TRealSpinEdit& spin, const std::function<void()>& handler) {
    // The three events may all fire for one entry. That is harmless: once TypedValue has stored a
    // text it remembers it, so a following Enter or exit finds the same text and returns.
    spin.OnChange = [handler](TObject&) { handler(); };
    spin.OnExit = [handler](TObject&) { handler(); };
    spin.OnKeyDown = [handler](TObject&, uint16_t& key, TShiftState) {
        if (key == vk::Return) handler();
    };
}

void Unwire(TRealSpinEdit* spin) {
    if (!spin) return;
    spin->OnChange = nullptr;
    spin->OnExit = nullptr;
    spin->OnKeyDown = nullptr;
}

}  // namespace

// Gives the range, step, decimals and start value of one spin edit. Wireless pressure, for
// example, runs from 800 to 1200 in steps of 0.1 with one decimal and starts at 1013.2, while the
// wired edit starts at 1013, steps by 1 and goes down to 0. The last return serves a quantity
// outside the enumeration, with an empty range at 0.
TEnvironmentSpinLimits EnvironmentSpinLimits(TEnvironmentQuantity quantity, bool wireless) {
    switch (quantity) {
        case Q::Humidity: return {10, 100, 1, 0, 50};
        case Q::Pressure:
            return wireless ? TEnvironmentSpinLimits{800, 1200, 0.1, 1, 1013.2}
                            : TEnvironmentSpinLimits{0, 1200, 1, 1, 1013};
        case Q::AirTemperature:
        case Q::MaterialTemperature: return {0, 40, 0.01, 2, 20};
    }
    return {0, 0, 1, 0, 0};
}

TEnvironmentInputs::TEnvironmentInputs(TComponent& owner, TWinControl& parent, int left, int top, TEnvironmentHost host)
    : host_(std::move(host)) {
    BuildWired(owner, parent, left, top);
    BuildWireless(owner, parent, left, top);
    // Wired edits first, then wireless, both in the order humidity, pressure, air, material.
    // SpinIndex computes positions in this table, so a change of order here must be matched there.
    spins_ = {LinioweWilgotnoscRealSpinEdit,
              LinioweCisnienieRealSpinEdit,
              LinioweTemperaturaPowietrzaRealSpinEdit,
              LinioweTemperaturaMaterialuRealSpinEdit,
              LinioweWiWilgotnoscRealSpinEdit,
              LinioweWiCisnienieRealSpinEdit,
              LinioweWiTemperaturaPowietrzaRealSpinEdit,
              LinioweWiTemperaturaBazyRealSpinEdit};
    // Wired after the start values, so building stores nothing.
    const std::pair<Q, void (TEnvironmentInputs::*)()> typed[] = {
        {Q::Humidity, &TEnvironmentInputs::LinioweWilgotnoscRealSpinEditChange},
        {Q::Pressure, &TEnvironmentInputs::LinioweCisnienieRealSpinEditChange},
        {Q::AirTemperature, &TEnvironmentInputs::LinioweTemperaturaPowietrzaRealSpinEditChange},
        {Q::MaterialTemperature, &TEnvironmentInputs::LinioweTemperaturaMaterialuRealSpinEditChange},
    };
    // Both groups' edits for a quantity get the same handler; TypedValue itself works out which
    // group to read. The member pointer is copied into the lambda, which outlives the local table.
    for (const auto& [quantity, handler] : typed)
        for (bool wireless : {false, true})
            WireTyped(SpinEdit(quantity, wireless), [this, h = handler] { (this->*h)(); });
    // The start texts become the baseline, so leaving an untouched field or pressing Enter in it
    // stores nothing.
    TakeShownTexts();
}

// The controls belong to the owner passed in and can outlive this object, while their handlers
// hold a pointer to it. Clearing them here keeps a late click or change from reaching a destroyed
// object. The controls must still exist at this point, so this object has to go before they do.
TEnvironmentInputs::~TEnvironmentInputs() {
    for (TRealSpinEdit* s : spins_) Unwire(s);
    for (TCheckBox* b :
         {LinioweWilgotnoscCheckBox, LinioweCisnienieCheckBox, LinioweTemperaturaPowietrzaCheckBox,
          LinioweTemperaturaMaterialuCheckBox, LinioweWiCisnienieCheckBox, LinioweWiTemperaturaPowietrzaCheckBox,
          LinioweWiWilgotnoscCheckBox, LinioweWiTemperaturaBazyCheckBox})
        if (b) b->OnClick = nullptr;
    for (int k = 0; k < 4; ++k) {
        if (LinioweWiTemperaturaValueLabel[k]) LinioweWiTemperaturaValueLabel[k]->OnClick = nullptr;
        if (LinioweWiTemperaturaBateriaImage[k]) LinioweWiTemperaturaBateriaImage[k]->OnClick = nullptr;
        if (LinioweWiTemperaturaSygnalImage[k]) LinioweWiTemperaturaSygnalImage[k]->OnClick = nullptr;
    }
}

void TEnvironmentInputs::BuildWired(TComponent& owner, TWinControl& parent, int left, int top) {
    auto* g = MakeControl<TGroupBox>(&owner, &parent, "LinioweDaneMeteoGroupBox", left, top, kGroupWidth, 152);
    g->SetCaption("Dane Meteo");
    LinioweDaneMeteoGroupBox = g;
    // Rows stand at 20, 46, 72 and 98; the sensor line follows at 98 + 26 + 4 = 128 and ends at
    // 144, inside the group height of 152. An added row needs a taller group.
    int y = 20;
    LinioweWilgotnoscCheckBox = MakeBox(owner, *g, "LinioweWilgotnoscCheckBox", "Wilgotno\u015B\u0107", y);
    LinioweWilgotnoscValueLabel = ValueLabel(owner, *g, "LinioweWilgotnoscValueLabel", kValueLeft, y + 2);
    LinioweWilgotnoscRealSpinEdit = Spin(owner, *g, "LinioweWilgotnoscRealSpinEdit", y, Q::Humidity, false);
    y += kRowHeight;
    LinioweCisnienieCheckBox = MakeBox(owner, *g, "LinioweCisnienieCheckBox", "Ci\u015Bnienie", y);
    LinioweCisnienieValueLabel = ValueLabel(owner, *g, "LinioweCisnienieValueLabel", kValueLeft, y + 2);
    LinioweCisnienieRealSpinEdit = Spin(owner, *g, "LinioweCisnienieRealSpinEdit", y, Q::Pressure, false);
    y += kRowHeight;
    LinioweTemperaturaPowietrzaCheckBox =
        MakeBox(owner, *g, "LinioweTemperaturaPowietrzaCheckBox", "Temp. powietrza", y);
    LinioweTemperaturaPowietrzaValueLabel =
        ValueLabel(owner, *g, "LinioweTemperaturaPowietrzaValueLabel", kValueLeft, y + 2);
    LinioweTemperaturaPowietrzaRealSpinEdit =
        Spin(owner, *g, "LinioweTemperaturaPowietrzaRealSpinEdit", y, Q::AirTemperature, false);
    y += kRowHeight;
    LinioweTemperaturaMaterialuCheckBox =
        MakeBox(owner, *g, "LinioweTemperaturaMaterialuCheckBox", "Temp. \u015Brednia", y);
    LinioweTemperaturaMaterialuValueLabel =
        ValueLabel(owner, *g, "LinioweTemperaturaMaterialuValueLabel", kValueLeft, y + 2);
    LinioweTemperaturaMaterialuRealSpinEdit =
        Spin(owner, *g, "LinioweTemperaturaMaterialuRealSpinEdit", y, Q::MaterialTemperature, false);
    y += kRowHeight + 4;
    // Names and captions count from 1 while the arrays count from 0. The value labels start at 30,
    // 114 and 198.
    for (int k = 0; k < 3; ++k) {
        const std::string n = std::to_string(k + 1);
        auto* caption =
            MakeControl<TLabel>(&owner, g, ("LinioweTemperatura" + n + "Label").c_str(), 8 + k * 84, y, 22, 16);
        caption->SetCaption("T" + n);
        LinioweTemperaturaLabel[k] = caption;
        LinioweTemperaturaValueLabel[k] =
            ValueLabel(owner, *g, ("LinioweTemperatura" + n + "ValueLabel").c_str(), 30 + k * 84, y);
        // Narrowed from the usual 100, which would run into the next column 84 further on; the
        // last label now ends at 254.
        LinioweTemperaturaValueLabel[k]->SetWidth(56);
    }

    // Attached after MakeBox has ticked the boxes, so building the group does not run the click
    // handlers.
    LinioweWilgotnoscCheckBox->OnClick = [this](TObject&) { LinioweWilgotnoscCheckBoxClick(); };
    LinioweCisnienieCheckBox->OnClick = [this](TObject&) { LinioweCisnienieCheckBoxClick(); };
    LinioweTemperaturaPowietrzaCheckBox->OnClick = [this](TObject&) { LinioweTemperaturaPowietrzaCheckBoxClick(); };
    LinioweTemperaturaMaterialuCheckBox->OnClick = [this](TObject&) { LinioweTemperaturaMaterialuCheckBoxClick(); };
}

void TEnvironmentInputs::BuildWireless(TComponent& owner, TWinControl& parent, int left, int top) {
    auto* g = MakeControl<TGroupBox>(&owner, &parent, "LinioweWiDaneMeteoGroupBox", left, top, kGroupWidth, 198);
    g->SetCaption("Dane WiMeteo");
    // Both groups are placed at the same left and top, so one has to be hidden; the wired one
    // shows until ShowWirelessGroup says otherwise.
    g->SetVisible(false);
    LinioweWiDaneMeteoGroupBox = g;
    int y = 20;
    LinioweWiCisnienieCheckBox = MakeBox(owner, *g, "LinioweWiCisnienieCheckBox", "Ci\u015Bnienie", y);
    LinioweWiCisnienieValueLabel = ValueLabel(owner, *g, "LinioweWiCisnienieValueLabel", kValueLeft, y + 2);
    LinioweWiCisnienieRealSpinEdit = Spin(owner, *g, "LinioweWiCisnienieRealSpinEdit", y, Q::Pressure, true);
    y += kRowHeight;
    LinioweWiTemperaturaPowietrzaCheckBox =
        MakeBox(owner, *g, "LinioweWiTemperaturaPowietrzaCheckBox", "Temp. powietrza", y);
    LinioweWiTemperaturaPowietrzaValueLabel =
        ValueLabel(owner, *g, "LinioweWiTemperaturaPowietrzaValueLabel", kValueLeft, y + 2);
    LinioweWiTemperaturaPowietrzaRealSpinEdit =
        Spin(owner, *g, "LinioweWiTemperaturaPowietrzaRealSpinEdit", y, Q::AirTemperature, true);
    y += kRowHeight;
    LinioweWiWilgotnoscCheckBox = MakeBox(owner, *g, "LinioweWiWilgotnoscCheckBox", "Wilgotno\u015B\u0107", y);
    LinioweWiWilgotnoscValueLabel = ValueLabel(owner, *g, "LinioweWiWilgotnoscValueLabel", kValueLeft, y + 2);
    LinioweWiWilgotnoscRealSpinEdit = Spin(owner, *g, "LinioweWiWilgotnoscRealSpinEdit", y, Q::Humidity, true);
    y += kRowHeight;
    LinioweWiTemperaturaBazyCheckBox = MakeBox(owner, *g, "LinioweWiTemperaturaBazyCheckBox", "Temp. bazy", y);
    LinioweWiTemperaturaBazyValueLabel = ValueLabel(owner, *g, "LinioweWiTemperaturaBazyValueLabel", kValueLeft, y + 2);
    LinioweWiTemperaturaBazyRealSpinEdit =
        Spin(owner, *g, "LinioweWiTemperaturaBazyRealSpinEdit", y, Q::MaterialTemperature, true);
    y += kRowHeight + 4;
    // Unlike the wired group there are four sensors here, and index 0 is TP, so T1 to T3 have the
    // same index as their number.
    static constexpr const char* kSensorCaptions[] = {"TP", "T1", "T2", "T3"};
    for (int k = 0; k < 4; ++k) {
        const std::string n = "LinioweWiTemperatura" + std::to_string(k);
        // Columns start at 8, 70, 132 and 194. In the last one the two pictures end at 194 + 24 +
        // 4 + 24 = 246, still inside the group.
        const int x = 8 + k * kSensorColumn;
        auto* caption = MakeControl<TLabel>(&owner, g, (n + "Label").c_str(), x, y, 30, 16);
        caption->SetCaption(kSensorCaptions[k]);
        LinioweWiTemperaturaLabel[k] = caption;
        LinioweWiTemperaturaValueLabel[k] = ValueLabel(owner, *g, (n + "ValueLabel").c_str(), x, y + 18);
        LinioweWiTemperaturaValueLabel[k]->SetWidth(kSensorColumn - 6);
        LinioweWiTemperaturaBateriaImage[k] =
            MakeControl<TImage>(&owner, g, (n + "BateriaImage").c_str(), x, y + 38, kPictureSize, kPictureSize);
        LinioweWiTemperaturaSygnalImage[k] = MakeControl<TImage>(
            &owner, g, (n + "SygnalImage").c_str(), x + kPictureSize + 4, y + 38, kPictureSize, kPictureSize);
        // The host supplies the pictures; without its callback the images stay empty, but they
        // exist and take clicks.
        if (host_.LoadPicture) {
            host_.LoadPicture(*LinioweWiTemperaturaBateriaImage[k], "bat0");
            host_.LoadPicture(*LinioweWiTemperaturaSygnalImage[k], "syg0");
        }
        // The value and both pictures of a sensor act as one click target. k is captured by value,
        // so each column keeps its own number after the loop ends.
        auto click = [this, k](TObject&) { LinioweWiTemperaturaValueLabelClick(k); };
        LinioweWiTemperaturaValueLabel[k]->OnClick = click;
        LinioweWiTemperaturaBateriaImage[k]->OnClick = click;
        LinioweWiTemperaturaSygnalImage[k]->OnClick = click;
    }

    LinioweWiCisnienieCheckBox->OnClick = [this](TObject&) { LinioweWiCisnienieCheckBoxClick(); };
    LinioweWiWilgotnoscCheckBox->OnClick = [this](TObject&) { LinioweWiWilgotnoscCheckBoxClick(); };
    LinioweWiTemperaturaPowietrzaCheckBox->OnClick = [this](TObject&) { LinioweWiTemperaturaPowietrzaCheckBoxClick(); };
    LinioweWiTemperaturaBazyCheckBox->OnClick = [this](TObject&) { LinioweWiTemperaturaBazyCheckBoxClick(); };
}

// ---- the wired group ----

void TEnvironmentInputs::WiredBoxClick(TWirelessBox box, TCheckBox& check, TLabel& value, TRealSpinEdit& spin) {
    // The label and the edit are switched before SensorChosen, because that call returns at once
    // when this box is only following the other group. The row must change in that case too.
    const bool checked = check.GetChecked();
    value.SetVisible(checked);
    spin.SetVisible(!checked);
    SensorChosen(box, checked);
}

void TEnvironmentInputs::LinioweWilgotnoscCheckBoxClick() {
    WiredBoxClick(TWirelessBox::Humidity, *LinioweWilgotnoscCheckBox, *LinioweWilgotnoscValueLabel,
                  *LinioweWilgotnoscRealSpinEdit);
}

void TEnvironmentInputs::LinioweCisnienieCheckBoxClick() {
    WiredBoxClick(TWirelessBox::Pressure, *LinioweCisnienieCheckBox, *LinioweCisnienieValueLabel,
                  *LinioweCisnienieRealSpinEdit);
}

void TEnvironmentInputs::LinioweTemperaturaPowietrzaCheckBoxClick() {
    WiredBoxClick(TWirelessBox::AirTemperature, *LinioweTemperaturaPowietrzaCheckBox,
                  *LinioweTemperaturaPowietrzaValueLabel, *LinioweTemperaturaPowietrzaRealSpinEdit);
}

void TEnvironmentInputs::LinioweTemperaturaMaterialuCheckBoxClick() {
    // The three single sensor readings belong to the measured material temperature, so they come
    // and go with its box. The common row handling then does the rest.
    const bool checked = LinioweTemperaturaMaterialuCheckBox->GetChecked();
    for (int k = 0; k < 3; ++k) {
        LinioweTemperaturaLabel[k]->SetVisible(checked);
        LinioweTemperaturaValueLabel[k]->SetVisible(checked);
    }
    WiredBoxClick(TWirelessBox::BaseTemperature, *LinioweTemperaturaMaterialuCheckBox,
                  *LinioweTemperaturaMaterialuValueLabel, *LinioweTemperaturaMaterialuRealSpinEdit);
}

namespace {

// Maps a box to the settings flag it controls, as a member pointer, so SensorChosen needs no
// switch of its own. The base temperature box shares the material temperature flag, which is also
// the result for a value not listed.
bool TSettingsData::*SensorSetting(TWirelessBox box) {
    switch (box) {
        case TWirelessBox::Pressure: return &TSettingsData::PressureSensor;
        case TWirelessBox::AirTemperature: return &TSettingsData::AirTemperatureSensor;
        case TWirelessBox::Humidity: return &TSettingsData::HumiditySensor;
        case TWirelessBox::BaseTemperature: break;
    }
    return &TSettingsData::MaterialTemperatureSensor;
}

}  // namespace

// Makes one choice count for both groups. If the operator unticks wired pressure, PressureSensor
// becomes false, the wired box already agrees, and the wireless box is unticked; its handler
// switches its own row and comes back here, where choosing_ ends the call. SettingsChanged
// therefore runs once for the choice, not once for each box.
void TEnvironmentInputs::SensorChosen(TWirelessBox box, bool measured) {
    if (choosing_) return;  // the other group's box following this choice
    choosing_ = true;
    if (host_.Settings) host_.Settings->*SensorSetting(box) = measured;
    // Each box runs its handler when it changes: its value or its spin edit.
    for (TCheckBox* other : {&WiredBox(box), &Box(box)})
        if (other->GetChecked() != measured) other->SetChecked(measured);
    // Cleared before the callback, so a box changed from within SettingsChanged counts as a new
    // choice.
    choosing_ = false;
    if (host_.SettingsChanged) host_.SettingsChanged();
}

void TEnvironmentInputs::ShowSettings() {
    if (!host_.Settings) return;
    const TSettingsData& s = *host_.Settings;
    // The flags are copied before the loop, since the handlers it sets off write to the same
    // settings. Setting the wired boxes is enough, as SensorChosen carries each choice to the
    // wireless group.
    const std::pair<TCheckBox*, bool> boxes[] = {{LinioweWilgotnoscCheckBox, s.HumiditySensor},
                                                 {LinioweCisnienieCheckBox, s.PressureSensor},
                                                 {LinioweTemperaturaPowietrzaCheckBox, s.AirTemperatureSensor},
                                                 {LinioweTemperaturaMaterialuCheckBox, s.MaterialTemperatureSensor}};
    // The handler runs also when the box already shows the setting; the
    // wireless group's box follows it.
    for (const auto& [box, checked] : boxes) {
        // A box that already agrees gets no change event, yet its row and the other group's may
        // still be out of step, so the handler is run by hand. Either branch ends in SensorChosen,
        // so SettingsChanged can run once per box.
        if (box->GetChecked() == checked) box->Click();
        else box->SetChecked(checked);
    }
}

TCheckBox& TEnvironmentInputs::WiredBox(TWirelessBox box) const {
    switch (box) {
        case TWirelessBox::Pressure: return *LinioweCisnienieCheckBox;
        case TWirelessBox::AirTemperature: return *LinioweTemperaturaPowietrzaCheckBox;
        case TWirelessBox::Humidity: return *LinioweWilgotnoscCheckBox;
        case TWirelessBox::BaseTemperature: break;
    }
    return *LinioweTemperaturaMaterialuCheckBox;
}

// ---- the wireless group ----

TCheckBox& TEnvironmentInputs::Box(TWirelessBox box) const {
    // The wireless counterpart of WiredBox; both must pair the same quantity with the same box
    // value, or SensorChosen would tie unrelated rows together.
    switch (box) {
        case TWirelessBox::Pressure: return *LinioweWiCisnienieCheckBox;
        case TWirelessBox::AirTemperature: return *LinioweWiTemperaturaPowietrzaCheckBox;
        case TWirelessBox::Humidity: return *LinioweWiWilgotnoscCheckBox;
        case TWirelessBox::BaseTemperature: break;
    }
    return *LinioweWiTemperaturaBazyCheckBox;
}

bool TEnvironmentInputs::Checked(TWirelessBox box) const { return Box(box).GetChecked(); }

// A real change of state runs the box's click handler and so the whole WirelessClick chain, not
// just the tick.
void TEnvironmentInputs::SetChecked(TWirelessBox box, bool checked) { Box(box).SetChecked(checked); }

void TEnvironmentInputs::ShowSensorValue(TWirelessBox box, bool shown) {
    TLabel* value = nullptr;
    switch (box) {
        case TWirelessBox::Pressure: value = LinioweWiCisnienieValueLabel; break;
        case TWirelessBox::AirTemperature: value = LinioweWiTemperaturaPowietrzaValueLabel; break;
        case TWirelessBox::Humidity: value = LinioweWiWilgotnoscValueLabel; break;
        case TWirelessBox::BaseTemperature: value = LinioweWiTemperaturaBazyValueLabel; break;
    }
    // The label and the spin edit get opposite visibility, so the row shows exactly one of them.
    // box must be one of the four listed values, since the label is picked by the switch above.
    value->SetVisible(shown);
    SpinEdit(box == TWirelessBox::Pressure             ? Q::Pressure
                 : box == TWirelessBox::AirTemperature ? Q::AirTemperature
                 : box == TWirelessBox::Humidity       ? Q::Humidity
                                                       : Q::MaterialTemperature,
             true)
        .SetVisible(!shown);
}

void TEnvironmentInputs::SetSensorStruck(int sensor, bool struck) {
    // Sensors are numbered 0 to 3 as in the arrays; -1 or 4 is ignored.
    if (sensor < 0 || sensor > 3) return;
    TLabel& l = *LinioweWiTemperaturaValueLabel[sensor];
    // The style is read, changed and written back, so that other styles such as bold survive. The
    // colour is not remembered: a sensor back in use turns black whatever it was before.
    TFontStyles style = l.Font().GetStyle();
    if (struck) style.Include(fsStrikeOut);
    else style.Exclude(fsStrikeOut);
    l.Font().SetStyle(style);
    l.Font().SetColor(struck ? clSilver : clBlack);
}

void TEnvironmentInputs::WirelessClick(TWirelessBox box) {
    // Runs ahead of SensorChosen, and Checked is read afterwards, so the state stored is the one
    // the box has once WirelessBoxClick is done.
    if (host_.SensorUsed) WirelessBoxClick(box, *this, *host_.SensorUsed);
    SensorChosen(box, Checked(box));
    // Runs even when the box merely follows the wired group, because the early return in
    // SensorChosen ends that step alone.
    if (host_.WirelessChanged) host_.WirelessChanged();
}

void TEnvironmentInputs::LinioweWiCisnienieCheckBoxClick() { WirelessClick(TWirelessBox::Pressure); }
void TEnvironmentInputs::LinioweWiWilgotnoscCheckBoxClick() { WirelessClick(TWirelessBox::Humidity); }
void TEnvironmentInputs::LinioweWiTemperaturaPowietrzaCheckBoxClick() { WirelessClick(TWirelessBox::AirTemperature); }
void TEnvironmentInputs::LinioweWiTemperaturaBazyCheckBoxClick() { WirelessClick(TWirelessBox::BaseTemperature); }

void TEnvironmentInputs::LinioweWiTemperaturaValueLabelClick(int sensor) {
    // Without the host's record of used sensors there is nothing to switch, so the click has no
    // effect and WirelessChanged is not called.
    if (!host_.SensorUsed) return;
    WirelessSensorClick(sensor, *this, *host_.SensorUsed);
    if (host_.WirelessChanged) host_.WirelessChanged();
}

void TEnvironmentInputs::ShowWirelessGroup(bool wireless) {
    // The groups get opposite visibility because they occupy the same place. This touches no
    // setting and no typed value.
    LinioweWiDaneMeteoGroupBox->SetVisible(wireless);
    LinioweDaneMeteoGroupBox->SetVisible(!wireless);
    if (wireless) LinioweWiDaneMeteoGroupBox->BringToFront();
}

bool TEnvironmentInputs::WirelessGroupShown() const { return LinioweWiDaneMeteoGroupBox->GetVisible(); }

// ---- typed values ----

TRealSpinEdit& TEnvironmentInputs::SpinEdit(TEnvironmentQuantity quantity, bool wireless) const {
    switch (quantity) {
        case Q::Humidity: return wireless ? *LinioweWiWilgotnoscRealSpinEdit : *LinioweWilgotnoscRealSpinEdit;
        case Q::Pressure: return wireless ? *LinioweWiCisnienieRealSpinEdit : *LinioweCisnienieRealSpinEdit;
        case Q::AirTemperature:
            return wireless ? *LinioweWiTemperaturaPowietrzaRealSpinEdit : *LinioweTemperaturaPowietrzaRealSpinEdit;
        case Q::MaterialTemperature: break;
    }
    return wireless ? *LinioweWiTemperaturaBazyRealSpinEdit : *LinioweTemperaturaMaterialuRealSpinEdit;
}

size_t TEnvironmentInputs::SpinIndex(TEnvironmentQuantity quantity, bool wireless) const {
    // Gives the position in spins_ and shownTexts_, and relies on the quantities being numbered 0
    // to 3 in the table's order. Wireless air temperature, with number 2, gives 4 + 2 = 6, the
    // seventh entry.
    return (wireless ? 4u : 0u) + static_cast<size_t>(quantity);
}

void TEnvironmentInputs::TakeShownTexts() {
    // Records what all eight edits show now, so TypedValue can tell an untouched text from a typed
    // one.
    for (size_t i = 0; i < spins_.size(); ++i) shownTexts_[i] = spins_[i]->GetText();
}

TEnvironmentInputs::TShowingStoredValues::TShowingStoredValues(TEnvironmentInputs& inputs) : inputs_(inputs) {
    // A counter and not a flag, so scopes may nest: with two open, closing the inner one leaves
    // showing_ at 1 and typing handlers stay muted.
    ++inputs_.showing_;
}

TEnvironmentInputs::TShowingStoredValues::~TShowingStoredValues() {
    // Only the outermost scope takes the texts, when the program has finished filling in values.
    if (--inputs_.showing_ == 0) inputs_.TakeShownTexts();
}

void TEnvironmentInputs::TypedValue(TEnvironmentQuantity quantity) {
    // While the program is filling in values, the change events end here. Without settings there
    // is nowhere to store a number.
    if (!host_.Settings || showing_ > 0) return;
    // The group in use comes from the host and not from the edit that raised the event; without
    // the callback the wired edit is read.
    const bool wireless = host_.WirelessMeteo && host_.WirelessMeteo();
    TRealSpinEdit& edit = SpinEdit(quantity, wireless);
    // A text the program showed is the stored value rounded to the edit's
    // decimals (in mmHg, inHg, °F): leaving the field or Enter keeps the
    // stored value; only a text typed is taken, at its full precision.
    const size_t index = SpinIndex(quantity, wireless);
    // With one decimal, a stored 1013.27 is shown as 1013.3; pressing Enter on that text must not
    // turn the stored value into 1013.3.
    if (edit.GetText() == shownTexts_[index]) return;
    const double typed = edit.GetValue();
    // A refused value leaves the remembered text alone, so the next event on this field tries
    // again, and the other group and the host hear nothing.
    if (!StoreTypedEnvironmentValue(*host_.Settings, quantity, typed)) return;
    shownTexts_[index] = edit.GetText();
    // The other group shows the value taken.
    {
        // Setting the other edit raises its own change event, which this scope mutes; otherwise it
        // would come back here as if typed. The scope closes before SettingsChanged, so the host
        // is called with the texts recorded and typing enabled again.
        const TShowingStoredValues showing(*this);
        SpinEdit(quantity, !wireless).SetValue(typed);
    }
    if (host_.SettingsChanged) host_.SettingsChanged();
}

// These four carry the wired edits' names but serve the wireless edits as well, as the constructor
// attaches them to both groups.
void TEnvironmentInputs::LinioweWilgotnoscRealSpinEditChange() { TypedValue(Q::Humidity); }
void TEnvironmentInputs::LinioweCisnienieRealSpinEditChange() { TypedValue(Q::Pressure); }
void TEnvironmentInputs::LinioweTemperaturaPowietrzaRealSpinEditChange() { TypedValue(Q::AirTemperature); }
void TEnvironmentInputs::LinioweTemperaturaMaterialuRealSpinEditChange() { TypedValue(Q::MaterialTemperature); }

}  // namespace qmx
