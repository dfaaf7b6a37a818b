/*
 * Runs the readout page: it keeps the settings behind the controls, updates the view and sends the
 * matching commands to the head. ShowReadoutPage resets the view and starts the head, whose start
 * sequence calls back into PageStep to enable controls, restore the alignment aids and send the
 * run command. The control handlers write ctx_.Settings, report through Changed and, where needed,
 * send to the link. The two alignment aids are driven through their check boxes, because setting a
 * box runs its click handler and the handler does the sending. The free functions at the top map
 * kinds, units and window height to list entries, values and sizes.
 */
#include "modes/run/readout/readout_page.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/main_state.h"
#include "core/settings.h"
#include "core/units.h"
#include "link/meteo.h"

namespace qmx {

namespace {

constexpr int kGroupService = 0xAD;
constexpr int kMaterialCommand = 47;
constexpr int kUserMaterial = 4;
constexpr int kXYOnReadoutPage = 88, kXYOffReadoutPage = 89, kXYZOnReadoutPage = 93, kXYZOffReadoutPage = 94;
constexpr int kStopVelocityStream = 53;

// The order here is the order of the type list. Kind 3 occurs twice and is told apart by its
// Rotary flag, so a lookup needs both values.
constexpr TReadoutTypeEntry kTypes[] = {
    {"InfoDyst", 0, false}, {"InfoDyst3D", 1, false}, {"InfoPred", 2, false},
    {"InfoKat", 3, false},  {"InfoWoll", 4, false},   {"InfoRotary", 3, true},
};

}  // namespace

std::vector<TReadoutTypeEntry> ReadoutTypeEntries(bool znrHead, bool rotaryTablePresent) {
    std::vector<TReadoutTypeEntry> list;
    for (const TReadoutTypeEntry& e : kTypes) {
        // Skipping an entry moves the later ones up: "InfoPred" is index 2 on other heads but 1 on
        // a ZNR head. An index therefore has a meaning only against a list built with the same two
        // flags.
        if (znrHead && e.Kind == 1) continue;
        if (e.Rotary && !rotaryTablePresent) continue;
        list.push_back(e);
    }
    return list;
}

int ReadoutTypeIndex(uint8_t kind, bool rotary, bool znrHead, bool rotaryTablePresent) {
    const auto list = ReadoutTypeEntries(znrHead, rotaryTablePresent);
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].Kind == kind && list[i].Rotary == rotary) return static_cast<int>(i);
    return -1;
}

int AveragingIndexOfFactor(double factor) {
    // Scaled and rounded so that doubles compare as integers: 1.0, 0.2, 0.02 and 0.002 become
    // 10000, 2000, 200 and 20. Any other factor gives -1, and the page then leaves the list's
    // selection alone.
    switch (std::lround(factor * 10000)) {
        case 10000: return 0;
        case 2000: return 1;
        case 200: return 2;
        case 20: return 3;
        default: return -1;
    }
}

TReadoutUnits NextReadoutUnit(uint8_t kind, TReadoutUnits u) {
    // Changes the unit of the given kind and leaves the others. XOR with 1 swaps inside a pair, 0
    // with 1 and 2 with 3, while an out-of-range distance unit stays as it is. Kind 4 has no step
    // here.
    switch (kind) {
        case 0:
        case 1:
            // Metric and imperial pairs: the button never crosses between them.
            if (u.Distance >= 0 && u.Distance <= 3) u.Distance ^= 1;
            break;
        case 2:
            // Units 0 to 3 form one ring, so 3 goes back to 0, and 4 and 5 swap with each other;
            // the button does not lead from one group to the other.
            if (u.Velocity >= 0 && u.Velocity <= 3) u.Velocity = (u.Velocity + 1) % 4;
            else if (u.Velocity == 4 || u.Velocity == 5) u.Velocity ^= 1;
            break;
        // Runs 0, 1, 2 and back to 0; a stored value outside that range also lands on 0.
        case 3: u.Angle = u.Angle >= 0 && u.Angle < 2 ? u.Angle + 1 : 0; break;
        default: break;
    }
    return u;
}

int MaterialCoefficientWord(double coefficient) {
    // The word counts steps of 1e-8: a coefficient of 11.5e-6 becomes 1150. Results above 65535
    // are capped to fit 16 bits.
    const double word = std::round(coefficient * 1e8);
    // Written as a negated comparison so that NaN, for which every comparison is false, also gives
    // 0 and never reaches the cast.
    if (!(word > 0)) return 0;
    return word > 65535 ? 65535 : static_cast<int>(word);
}

double ReadoutDisplayValue(uint8_t kind, double value, const TUnitSettings& u) {
    switch (kind) {
        case 0:
        case 1: return ToDisplayUnit(u.DistanceUnit, value);
        case 2: return ToVelocityUnit(u.VelocityUnit, value);
        // Angle unit 0 shows the value as it comes; the flag tells unit 2 from the remaining one.
        case 3: return u.AngleUnit == 0 ? value : ArcSecToAngleUnit(u.AngleUnit == 2, value);
        case 4: return ToSmallLengthUnit(u.WollastonUnit, value);
        default: return value;
    }
}

std::string ReadoutUnitName(uint8_t kind, const TUnitSettings& u) {
    auto name = [](const auto& names, int index) {
        // The index comes from the settings, so one outside the table gives an empty name instead
        // of a read past its end.
        return index >= 0 && index < static_cast<int>(names.size()) ? std::string(names[static_cast<size_t>(index)])
                                                                      : std::string();
    };
    switch (kind) {
        case 0:
        case 1: return name(kUnitNames, u.DistanceUnit);
        case 2: return name(kVelocityUnitNames, u.VelocityUnit);
        case 3: return name(kAngleUnitNames, u.AngleUnit);
        case 4: return name(kUnitNames, u.WollastonUnit);
        default: return {};
    }
}

TReadoutLayout ReadoutLayout(uint8_t kind, int h, bool extendedPrecision, bool cycling) {
    TReadoutLayout l;
    // Kind 1 shows X and Y displays as well, so its sizes come from a fifth of the height instead
    // of a quarter. At h = 600 it gets font -115 and display 100, or -120 and 110 while cycling;
    // other kinds get -150 and 140, cycling or not.
    if (kind == 1) {
        l.FontHeight = cycling ? -(h / 5) : 5 - h / 5;
        l.DisplayHeight = h / 5 - (cycling ? 10 : 20);
        l.XYDisplays = true;
        l.XYDecimals = extendedPrecision ? 1 : 0;
    } else {
        l.FontHeight = -(h / 4);
        l.DisplayHeight = h / 4 - 10;
    }
    return l;
}

// ---- values ---------------------------------------------------------------------------

uint8_t TReadoutPage::MeasurementKind() const { return ctx_.Modes.MeasurementKind; }
int TReadoutPage::AveragingIndex() const {
    const int c = ctx_.Settings.AveragingChoice;
    return c >= 0 && c <= 3 ? c : 1;  // the list's default "0.1s"
}
int TReadoutPage::ResolutionIndex() const { return ctx_.Settings.ResolutionIndex == 1 ? 1 : 0; }
// Axis 2 alone counts as vertical; the other choices give 0.
int TReadoutPage::VerticalConfiguration() const { return ctx_.Settings.MeasurementAxis == 2 ? 1 : 0; }
int TReadoutPage::AlignmentMode() const { return ctx_.Settings.AlignmentMode; }
THeadResolution TReadoutPage::Resolution() const {
    return {AveragingIndex(), ResolutionIndex(), VerticalConfiguration()};
}
TReadoutUnits TReadoutPage::Units() const {
    const TUnitSettings& u = ctx_.Settings.Units;
    return {u.DistanceUnit, u.VelocityUnit, u.AngleUnit};
}

void TReadoutPage::Changed() {
    if (ctx_.SettingsChanged) ctx_.SettingsChanged();
}

void TReadoutPage::Send(int command) { ctx_.Link.WyslijRamke(kHeadGroupMain, command, 0, 0); }

void TReadoutPage::SetAlignmentMode(int mode) {
    ctx_.Settings.AlignmentMode = mode;
    Changed();
}

void TReadoutPage::SetKind(uint8_t kind) {
    // The kind lives in two places: MeasurementKind() reads the mode, while the settings hold the
    // stored copy. Writing them together keeps what the page does and what is stored the same.
    ctx_.Modes.MeasurementKind.Set(kind);
    ctx_.Settings.MeasurementKind = kind;
    Changed();
}

void TReadoutPage::Layout(bool cycling) {
    view_.LayoutDisplays(
        ReadoutLayout(MeasurementKind(), view_.WindowHeight(), ctx_.Settings.Units.ExtendedPrecision, cycling));
}

void TReadoutPage::SendRunCommand() {
    // The velocity kind takes the velocity stream alone: the distance stream
    // the entry started is stopped first. Any other kind stops the velocity
    // stream a velocity shown before started: the link hands the signal
    // thread the latest frame only, and velocity frames coming with every
    // distance frame would leave the reading without its own.
    if (MeasurementKind() == 2) {
        // Both velocity commands go out on each call for kind 2, and the flag remembers that a
        // stop is owed when another kind follows.
        Send(51);
        Send(52);
        velocityStream_ = true;
    } else {
        if (velocityStream_) Send(kStopVelocityStream);
        velocityStream_ = false;
        Send(50);
    }
    // Kind 1 needs the XY channel for its own displays. For other kinds this also switches off
    // what an XY aid had turned on, which the psStoredAlignment step makes good at entry.
    Send(MeasurementKind() == 1 ? kXYOnReadoutPage : kXYOffReadoutPage);
}

// ---- entry ------------------------------------------------------------------------------

THeadStartResult TReadoutPage::ShowReadoutPage() {
    // The start runs in two halves, SendStart here and Continue after the view has been reset, so
    // this object has to live across both.
    THeadStartSequence head(ctx_.Link, ctx_.Clock, ReadoutHeadStart());
    firstDataCame_ = head.SendStart(true);

    view_.ShowReadoutNotebookPage();
    // Read before TypeChange and the unchecking below, since both can clear the boxes. PageStep
    // gets these copies to restore what was on.
    const bool wasXy = view_.XyChecked();
    const bool wasXyz = view_.XyzChecked();
    TypeChange();

    // Recording stays disabled until PageStep reports psLinkUp, zeroing until psReady.
    view_.EnableRecording(false);
    view_.EnableZero(false);
    // Unchecking a checked box runs its handler: the aid is switched off.
    if (view_.XyChecked()) view_.SetXyChecked(false);
    if (view_.XyzChecked()) view_.SetXyzChecked(false);
    // Has to follow the unchecking: the handlers run by it enable the other aid's box again when
    // the head offers that channel.
    view_.SetXyEnabled(false);
    view_.SetXyzEnabled(false);
    view_.ShowMessageProgress(false);

    const bool znr = ctx_.Link.ZnrHead();
    view_.SetCaption(view_.Text(znr ? "CapKalvimorZNR" : "CapKalvimor") + " - " + view_.Text("CapPomLiniow"));
    const bool mps = ctx_.MPSMode && ctx_.MPSMode();
    view_.SetMenuButtonCaption(view_.Text(mps ? "ButtonDalej" : "ButtonMenu"));
    view_.SetMessage("...");
    view_.ShowDisplayPage(false);

    Layout(false);

    // An empty callback counts as no rotary table, here and in the type handlers.
    const bool rotaryPresent = ctx_.RotaryTablePresent && ctx_.RotaryTablePresent();
    const auto types = ReadoutTypeEntries(znr, rotaryPresent);
    const int type = view_.TypeIndex();
    // The list is rebuilt with the same flags as in TypeChange, so the view's index finds the same
    // entry; an index outside it means not rotary.
    if (type >= 0 && type < static_cast<int>(types.size()) && types[static_cast<size_t>(type)].Rotary) {
        ctx_.Modes.RotaryMode.Set(true);
        view_.ShowRotaryLinkState(ctx_.Link.IsReadingValid());
    } else {
        ctx_.Modes.RotaryMode.Set(false);
    }

    view_.SelectResolution(ResolutionIndex());
    const int averaging = AveragingIndexOfFactor(ctx_.Settings.FilterCoeff);
    // FilterCoeff may hold a factor that is not in the list; the selection then stays as it was.
    if (averaging >= 0) view_.SelectAveraging(averaging);

    view_.EnableSpreadsheet(false, false);
    view_.ApplyUnitsAndPrecision();
    view_.RefreshReadoutSetup();
    ctx_.Link.ClearDeviceState();

    // Each stage of the start comes back through the callback as a step number while Continue
    // runs, so most controls are set there and what follows here only handles the outcome.
    const THeadStartResult r =
        head.Continue({true, false, Resolution()}, [&](int step) { PageStep(step, wasXy, wasXyz); });
    switch (r.Outcome) {
        case THeadStartOutcome::NoLink: view_.SetMessage(view_.Text(r.MessageKey)); break;
        case THeadStartOutcome::Unstable:
            view_.ShowMessageProgress(true);
            view_.SetMessage(view_.Text(r.MessageKey));
            break;
        case THeadStartOutcome::Stable: break;
    }
    // The psLinkUp step enables the XY box from HeadHasXY alone, so a ZNR head needs it taken back
    // here. Without a link the box is already off from the reset above.
    if (r.Outcome != THeadStartOutcome::NoLink && znr) {
        // A second-line head has no beam-alignment channel.
        if (view_.XyChecked()) view_.SetXyChecked(false);
        view_.SetXyEnabled(false);
    }
    return r;
}

bool TReadoutPage::ReapplySettings() {
    // Runs the whole entry again when the link is closed, the display page is hidden or the laser
    // is not stable; otherwise refreshing the setup and layout is enough. The result tells the
    // caller whether the entry ran.
    if (!ctx_.Link.LinkOpen() || !view_.DisplayPageShown() || !ctx_.Link.IsLaserStable()) {
        ShowReadoutPage();
        return true;
    }
    view_.RefreshReadoutSetup();
    Layout(false);
    return false;
}

void TReadoutPage::PageStep(int step, bool wasXy, bool wasXyz) {
    switch (step) {
        case psLinkUp:
            view_.EnableRecording(true);
            // The boxes are cleared before their enabling is decided, because an unchecking
            // handler enables the other box and would override the choice made below.
            if (view_.XyChecked()) view_.SetXyChecked(false);
            if (view_.XyzChecked()) view_.SetXyzChecked(false);
            view_.SetXyEnabled(ctx_.Link.HeadHasXY());
            view_.SetXyzEnabled(ctx_.Link.HeadHasXYZ());
            break;
        case psRestoreXyz:
            // Without a box to restore, 58 goes out directly; it is a command XyzCheckBoxClick
            // also sends when the aid is switched off.
            if (view_.XyzEnabled() && wasXyz) view_.SetXyzChecked(true);
            else Send(58);
            break;
        case psReady: {
            view_.EnableZero(true);
            const bool ole = static_cast<bool>(ctx_.IsOleServerInstalled);
            // Excel and the OpenOffice family are looked up separately by their automation names;
            // without the lookup callback neither is offered.
            view_.EnableSpreadsheet(ole && ctx_.IsOleServerInstalled("Excel.Application"),
                                    ole && ctx_.IsOleServerInstalled("com.sun.star.ServiceManager"));
            view_.ShowDisplayPage(true);
            break;
        }
        case psRestoreXy:
            if (view_.XyEnabled() && wasXy) view_.SetXyChecked(true);
            break;
        case psRunCommand: SendRunCommand(); break;
        // Unchecking a box at entry stores mode 0, and restoring it stores 1 or 2 again. A box
        // that was not checked runs no handler, so a mode stored earlier is still there for this
        // step to apply.
        case psStoredAlignment:
            // The box checked and its handler run (once, also when it was
            // checked already: the run command has just switched XY off).
            if (AlignmentMode() == 1) {
                if (view_.XyChecked()) XyCheckBoxClick();
                else view_.SetXyChecked(true);
            } else if (AlignmentMode() == 2) {
                if (view_.XyzChecked()) XyzCheckBoxClick();
                else view_.SetXyzChecked(true);
            }
            break;
        case psNotReady: view_.ShowDisplayPage(false); break;
        default: break;
    }
}

// ---- type, axis, units ---------------------------------------------------------------------

void TReadoutPage::TypeChange() {
    const bool znr = ctx_.Link.ZnrHead();
    const auto types = ReadoutTypeEntries(znr, ctx_.RotaryTablePresent && ctx_.RotaryTablePresent());
    const int index = view_.TypeIndex();
    // An index outside the list keeps the kind in force and just leaves rotary mode.
    if (index >= 0 && index < static_cast<int>(types.size())) {
        const TReadoutTypeEntry& e = types[static_cast<size_t>(index)];
        SetKind(e.Kind);
        ctx_.Modes.RotaryMode.Set(e.Rotary);
    } else {
        ctx_.Modes.RotaryMode.Set(false);
    }
    view_.SetAngleMode(ctx_.Modes.RotaryMode && ctx_.Settings.Units.AngleUnit == 0);
    view_.SetUnitButtonEnabled(true);
    view_.ShowRotaryParameters(ctx_.Modes.RotaryMode);

    view_.ApplyUnitsAndPrecision();
    view_.SetDigitsToMax();
    Layout(false);
    // Either branch sends the XYZ off command: unchecking runs XyzCheckBoxClick, which sends it,
    // and with the box already clear it goes out directly.
    if (MeasurementKind() == 1) {
        // 3D distance leaves the head mode.
        if (view_.XyzChecked()) view_.SetXyzChecked(false);
        else Send(kXYZOffReadoutPage);
    }
    view_.RefreshReadoutSetup();
    // Nothing is sent before the laser is stable; the psRunCommand step of the entry then sends
    // the run command for the kind in force.
    if (ctx_.Link.IsLaserStable()) {
        Send(87);
        SendRunCommand();
    }
}

void TReadoutPage::TypeCycle() {
    // Steps through kinds 0 to 4 and back to 0. The lookup below asks for the non-rotary entry, so
    // kind 3 selects "InfoKat" and cycling does not reach the rotary one.
    SetKind(static_cast<uint8_t>((MeasurementKind() + 1) % 5));
    const int index = ReadoutTypeIndex(MeasurementKind(), false, ctx_.Link.ZnrHead(),
                                       ctx_.RotaryTablePresent && ctx_.RotaryTablePresent());
    if (index >= 0) view_.SetTypeIndex(index);
    view_.ApplyUnitsAndPrecision();
    view_.SetDigitsToMax();
    Layout(true);
    view_.RefreshReadoutSetup();
    if (ctx_.Link.IsLaserStable()) {
        Send(87);
        SendRunCommand();
    }
}

void TReadoutPage::AxisChange(int index) {
    if (index < 0 || index > 2) return;
    ctx_.Settings.MeasurementAxis = index;
    // Derived from the axis, so it must be written together with it.
    ctx_.Settings.ThirdAxisMeasured = index == 2;
    Changed();
    view_.RefreshReadoutSetup();
}

void TReadoutPage::UnitButtonClick() {
    // The step changes at most the unit of the current kind, so writing the three values back
    // leaves the other two as they were.
    const TReadoutUnits u = NextReadoutUnit(MeasurementKind(), Units());
    TUnitSettings& s = ctx_.Settings.Units;
    s.DistanceUnit = u.Distance;
    s.VelocityUnit = u.Velocity;
    s.AngleUnit = u.Angle;
    if (MeasurementKind() == 3) view_.SetAngleMode(u.Angle == 0);
    Changed();
    view_.ApplyUnitsAndPrecision();
}

void TReadoutPage::DigitsChange(int position) {
    (void)position;
    Layout(false);
}

// ---- alignment aids -------------------------------------------------------------------------

void TReadoutPage::XyCheckBoxClick() {
    // The aids exclude each other: switching one on disables the other's box and the axis list,
    // switching it off brings them back as far as the head allows. The stored mode is 0 for none,
    // 1 for XY and 2 for XYZ.
    if (view_.XyChecked()) {
        SetAlignmentMode(1);
        view_.SetXyzEnabled(false);
        view_.ShowAlignment(TAlignmentView::XYChart);
        view_.SetAxisListEnabled(false);
        Send(kXYOnReadoutPage);
    } else {
        SetAlignmentMode(0);
        Send(kXYOffReadoutPage);
        view_.SetXyzEnabled(ctx_.Link.HeadHasXYZ());
        view_.ShowAlignment(TAlignmentView::Picture);
        view_.SetAxisListEnabled(true);
    }
}

void TReadoutPage::XyzCheckBoxClick() {
    if (view_.XyzChecked()) {
        SetAlignmentMode(2);
        view_.SetXyEnabled(false);
        view_.SetAxisListEnabled(false);
        view_.ShowAlignment(TAlignmentView::Head);
        view_.ShowTiltLabels(true);
        Send(59);
        // This aid and 3D distance do not run together; TypeChange likewise unchecks the box when
        // kind 1 is chosen.
        if (MeasurementKind() == 1) {
            // From 3D distance the cycling starts at Wollaston: 4 -> 0.
            SetKind(4);
            TypeCycle();
        }
        // Comes after TypeCycle, which may send a run command of its own, so the XYZ command is
        // the last to go out.
        Send(kXYZOnReadoutPage);
    } else {
        ctx_.Link.RequestData();
        SetAlignmentMode(0);
        Send(kXYZOffReadoutPage);
        view_.SetAxisListEnabled(true);
        Send(58);
        // The ZNR test matches the entry, which keeps the XY box disabled on such a head.
        view_.SetXyEnabled(ctx_.Link.HeadHasXY() && !ctx_.Link.ZnrHead());
        view_.ShowAlignment(TAlignmentView::Picture);
        view_.RefreshReadoutSetup();
        view_.ShowTiltLabels(false);
    }
}

void TReadoutPage::ImageClick() {
    // A click on the picture switches a running XYZ aid off; otherwise it switches one on, XYZ for
    // a ZNR head and XY for others. XY is cleared first there, because its handler stores mode 0
    // and would undo the XYZ mode if it ran later.
    if (view_.XyzChecked()) {
        view_.SetXyzChecked(false);
    } else if (ctx_.Link.ZnrHead()) {
        if (view_.XyChecked()) view_.SetXyChecked(false);
        view_.SetXyzChecked(true);
    } else {
        view_.SetXyChecked(true);
    }
}

void TReadoutPage::XyChartClick() {
    Send(kXYOffReadoutPage);
    const bool xyz = ctx_.Link.HeadHasXYZ();
    view_.SetXyzEnabled(xyz);
    view_.ShowAlignment(TAlignmentView::Picture);
    view_.SetAxisListEnabled(true);
    if (xyz) {
        // Unchecking must come before checking XYZ: its handler stores mode 0 and shows the
        // picture, after which the XYZ handler stores 2 and shows the head.
        view_.SetXyChecked(false);
        view_.SetXyEnabled(false);
        view_.SetXyzChecked(true);
    }
}

// ---- parameters ----------------------------------------------------------------------------------

void TReadoutPage::AveragingChange(int index) {
    if (index < 0 || index > 3) return;
    // The factor and the choice are two records of one setting. The entry selects the list item
    // from the factor, while AveragingIndex reads the choice, so they have to change together.
    ctx_.Settings.FilterCoeff = kAveragingFactors[static_cast<size_t>(index)];
    ctx_.Settings.AveragingChoice = index;
    Changed();
    // Sent with or without a link, as earlier versions did.
    SendAveraging(ctx_.Link, Resolution(), VerticalConfiguration());
}

void TReadoutPage::ResolutionChange(int index) {
    if (index < 0 || index > 1) return;
    ctx_.Settings.ResolutionIndex = index;
    Changed();
    view_.ApplyUnitsAndPrecision();
    if (ctx_.Link.LinkOpen()) {
        SendAveraging(ctx_.Link, Resolution(), 0);
        if (ctx_.Link.IsLaserStable()) Send(72);
    }
    ctx_.Link.RequestData();
}

namespace {

void SendMaterialCoefficient(IHeadStartLink& link, const TSettingsValues& settings) {
    // Other heads get no coefficient; for them a material change ends with the stored setting.
    if (!link.ZnrHead()) return;
    const double coefficient = MaterialCoefficientOf(settings.Material, settings.MaterialUserCoefficient);
    link.WyslijRamke(kGroupService, kMaterialCommand, MaterialCoefficientWord(coefficient), 0);
}

}  // namespace

void PutStoredMaterialInForce(IHeadStartLink& link, const TSettingsValues& settings,
                              const std::function<void()>& settingsChanged) {
    // A material outside 0 to 4 is neither reported nor sent. Otherwise the settings are reported
    // first, then the word goes to the head.
    if (settings.Material < 0 || settings.Material > kUserMaterial) return;
    if (settingsChanged) settingsChanged();
    SendMaterialCoefficient(link, settings);
}

void TReadoutPage::SendMaterial() { SendMaterialCoefficient(ctx_.Link, ctx_.Settings); }

void TReadoutPage::MaterialChange(int index) {
    if (index < 0 || index > kUserMaterial) return;
    ctx_.Settings.Material = index;
    const double coefficient = MaterialCoefficientOf(index, ctx_.Settings.MaterialUserCoefficient);
    // Shown in millionths, so 11.5e-6 appears as 11.5; CoefficientChange divides by the same 1e6
    // on the way back.
    view_.ShowCoefficient(coefficient * 1e6, index == kUserMaterial);
    PutStoredMaterialInForce(ctx_.Link, ctx_.Settings, [this] { Changed(); });
}

void TReadoutPage::CoefficientChange(double shown) {
    // MaterialChange shows the coefficients of the fixed materials too; this check keeps such a
    // value from replacing the user's own.
    if (ctx_.Settings.Material != kUserMaterial) return;
    ctx_.Settings.MaterialUserCoefficient = shown / 1e6;
    Changed();
    SendMaterial();
}

void TReadoutPage::StartPointChange(double shown) {
    // In the display's unit, as the units step shows it (µm and mils included).
    ctx_.Settings.DistanceStartPoint = FromDisplayUnit(ctx_.Settings.Units.DistanceUnit, shown);
    Changed();
}

void TReadoutPage::SignClick(bool minus) {
    // The setting stores plus, the control reports minus, hence the negation.
    ctx_.Settings.DisplayValueSignPlus = !minus;
    Changed();
}

void TReadoutPage::ZeroClick() { ctx_.Link.ZerujLicznik(); }

void TReadoutPage::MenuButtonClick() {
    // Asked before anything changes, so a refusal leaves the page and its rotary mode as they
    // were.
    if (!view_.ConfirmLeaveMeasurement()) return;
    ctx_.Modes.RotaryMode.Set(false);
    if (ctx_.MPSMode && ctx_.MPSMode()) view_.PositioningButtonClick();
    else view_.ShowMainMenu();
}

}  // namespace qmx
