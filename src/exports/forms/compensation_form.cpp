/*
 * Shows the compensation table in a modal dialog, with the choices that shape it and buttons to
 * save, preview and print it. The handlers of the choices meet in ParametryFormatComboBoxChange,
 * which lays the controls out again if the format differs from the one last laid out and then
 * calls Rebuild. Rebuild gathers the options, builds the table and puts its lines into the memo,
 * replacing what was there. Saving and printing read the memo and not the built table, so the
 * operator's edits count until the next rebuild. TCompensationDialogs keeps the state that
 * outlasts a single dialog and hands it to each new one by reference.
 */
#include "exports/forms/compensation_form.h"

#include <exception>
#include <memory>

#include "core/controls/real_spin_edit.h"
#include "core/file_names.h"
#include "core/language.h"
#include "exports/compensation_report.h"
#include "platform/controls/extctrls.h"
#include "platform/controls/stdctrls.h"
#include "platform/rtl/dialogs.h"
#include "platform/rtl/value_scope.h"

namespace qmx {

namespace {

// Also serves the call with an empty {}, which just clears the list: the template below cannot
// work out its array size from {}.
void FillList(TComboBox& box, std::initializer_list<std::string_view> items) {
    box.Items().Clear();
    for (std::string_view i : items) box.Items().Add(std::string(i));
}

template <size_t N>
void FillList(TComboBox& box, const std::array<std::string_view, N>& items) {
    box.Items().BeginUpdate();
    box.Items().Clear();
    for (std::string_view i : items) box.Items().Add(std::string(i));
    box.Items().EndUpdate();
}

TLabel* MakeLabel(TForm* form, const char* name, int left, int top, const std::string& caption) {
    TLabel* label = MakeControl<TLabel>(form, form, name, left, top, 120, 16);
    label->SetCaption(caption);
    return label;
}

// A drop-down list allows picking only, so the handlers can rely on the item index and never have
// to read typed text.
TComboBox* MakeList(TForm* form, const char* name, int left, int top, int width) {
    TComboBox* box = MakeControl<TComboBox>(form, form, name, left, top, width, 21);
    box->SetStyle(csDropDownList);
    return box;
}

// A message of the table build in the chosen language; empty for none.
std::string MessageText(const TLanguage& language, const TCompensationMessage& m) {
    if (m.Empty()) return {};
    // The build's messages take at most two arguments.
    const auto argument = [&m](size_t i) -> std::string_view {
        // A message with fewer arguments fills the rest with empty text instead of reading past
        // the end. StepWarningOf gives two, the "ErrTabKomp" problems none.
        if (i < m.Arguments.size()) return m.Arguments[i];
        return {};
    };
    return FillLanguagePattern(language.GetLanguageText(m.Key), {argument(0), argument(1)});
}

}  // namespace

// clang-format off
QMX_BEGIN_CLASS(TTabelaKompensacjiForm, TForm)
QMX_END_CLASS()
// clang-format on

TTabelaKompensacjiForm::TTabelaKompensacjiForm(TComponent* owner, TCompensationFormContext& context)
    : TForm(owner), context_(context) {
    SetName("TabelaKompensacjiForm");
    SetCaption("Wybierz format danych");
    SetBorderStyle(bsDialog);
    // Wider than the main window: centred on the screen, so it never starts off it.
    SetPosition(poScreenCenter);
    SetClientWidth(900);
    SetClientHeight(520);

    TabelaKompensacjiMemo = MakeControl<TMemo>(this, this, "TabelaKompensacjiMemo", 8, 8, 640, 470);
    TabelaKompensacjiMemo->SetScrollBars(ssVertical);
    TabelaKompensacjiMemo->SetWordWrap(false);
    // The tables are columns of blanks and figures: a fixed-pitch font keeps them aligned.
    TabelaKompensacjiMemo->Font().SetName("Courier New");
    TabelaKompensacjiMemo->Font().SetHeight(-12);

    const int x = 660, w = 230;
    ParametryFormatLabel = MakeLabel(this, "ParametryFormatLabel", x, 8, "Format");
    ParametryFormatComboBox = MakeList(this, "ParametryFormatComboBox", x, 26, w);
    ParametrySystemPomiarowyLabel = MakeLabel(this, "ParametrySystemPomiarowyLabel", x, 54, "System pomiarowy");
    ParametrySystemPomiarowyComboBox = MakeList(this, "ParametrySystemPomiarowyComboBox", x, 72, w);
    ParametryPunktBazowyLabel = MakeLabel(this, "ParametryPunktBazowyLabel", x, 100, "Punkt bazowy");
    ParametryPunktBazowyComboBox = MakeList(this, "ParametryPunktBazowyComboBox", x, 118, w);
    // Stands in the same place as the base point list above. LayOut shows one or the other, by
    // format, never both.
    ParametryPunktBazowyRealSpinEdit =
        MakeControl<TRealSpinEdit>(this, this, "ParametryPunktBazowyRealSpinEdit", x, 118, 150, 21);
    ParametryPunktBazowyRealSpinEdit->SetMinValue(-99999);
    ParametryPunktBazowyRealSpinEdit->SetMaxValue(99999);
    ParametryPunktBazowyRealSpinEdit->SetIncrement(1);
    ParametryPunktBazowyRealSpinEdit->SetPrecision(3);
    ParametryPunktBazowyRealSpinEdit->SetValue(0);
    // This caption is only a start value. FormCreate replaces it with the unit of the current unit
    // system.
    ParametryPunktBazowyRealSpinEditLabel =
        MakeLabel(this, "ParametryPunktBazowyRealSpinEditLabel", x + 158, 121, "mm");
    ErrorUnitRadioGroup = MakeControl<TRadioGroup>(this, this, "ErrorUnitRadioGroup", x, 146, w, 64);
    ErrorUnitRadioGroup->SetCaption("Jednostka b\u0142\u0119du");
    ParametryOsLabel = MakeLabel(this, "ParametryOsLabel", x, 216, "O\u015B");
    ParametryOsComboBox = MakeList(this, "ParametryOsComboBox", x, 234, w);
    SiemensTypLabel = MakeLabel(this, "SiemensTypLabel", x, 262, "Typ");
    SiemensTypComboBox = MakeList(this, "SiemensTypComboBox", x, 280, w);
    OdwrocPunktyCheckBox = MakeControl<TCheckBox>(this, this, "OdwrocPunktyCheckBox", x, 310, w, 17);
    OdwrocPunktyCheckBox->SetCaption("Odwr\u00F3\u0107 punkty");
    NegativeCheckBox = MakeControl<TCheckBox>(this, this, "NegativeCheckBox", x, 332, w, 17);
    NegativeCheckBox->SetCaption("Zmie\u0144 znak");
    StatusLabel = MakeControl<TLabel>(this, this, "StatusLabel", x, 360, w, 60);
    // A fixed size with word wrap keeps a long warning inside the right-hand column instead of
    // running on past the form's edge.
    StatusLabel->SetAutoSize(false);
    StatusLabel->SetWordWrap(true);
    StatusLabel->Font().SetColor(0x0000C0);

    int bx = 8;
    // Each entry pairs the member to set with its name and caption. The step of 97 is the button
    // width of 89 plus a gap of 8.
    for (auto [button, name, caption] : {std::tuple{&ZapisButton, "ZapisButton", "&Zapis"},
                                         std::tuple{&PodgladButton, "PodgladButton", "&Podgl\u0105d"},
                                         std::tuple{&DrukujButton, "DrukujButton", "&Drukuj"},
                                         std::tuple{&ZamknijButton, "ZamknijButton", "Za&mknij"}}) {
        *button = MakeControl<TButton>(this, this, name, bx, 488, 89, 25);
        (*button)->SetCaption(caption);
        bx += 97;
    }
    ZamknijButton->ModalResult = 1;
    // The close button is both the default and the cancel button, so Enter and Esc each end the
    // dialog without saving.
    ZamknijButton->SetDefault(true);
    ZamknijButton->Cancel = true;

    // One handler serves four lists. It needs no sender, because Options reads every control
    // afresh.
    const auto change = [this](TObject& s) { ParametryFormatComboBoxChange(s); };
    ParametryFormatComboBox->OnChange = change;
    ParametrySystemPomiarowyComboBox->OnChange = change;
    ParametryPunktBazowyComboBox->OnChange = change;
    ParametryOsComboBox->OnChange = change;
    ErrorUnitRadioGroup->OnClick = [this](TObject& s) { ErrorUnitRadioGroupClick(s); };
    ParametryPunktBazowyRealSpinEdit->OnExit = [this](TObject& s) { ParametryPunktBazowyRealSpinEditExit(s); };
    NegativeCheckBox->OnClick = [this](TObject& s) { NegativeCheckBoxClick(s); };
    OdwrocPunktyCheckBox->OnClick = [this](TObject& s) { OdwrocPunktyCheckBoxClick(s); };
    SiemensTypComboBox->OnChange = [this](TObject& s) { SiemensTypComboBoxChange(s); };
    ZapisButton->OnClick = [this](TObject& s) { ZapisButtonClick(s); };
    PodgladButton->OnClick = [this](TObject& s) { PodgladButtonClick(s); };
    DrukujButton->OnClick = [this](TObject& s) { DrukujButtonClick(s); };
    ZamknijButton->OnClick = [this](TObject& s) { ZamknijButtonClick(s); };
    OnClose = [this](TObject& s, TCloseAction& a) { FormClose(s, a); };

    // Must come last: it fills the controls made above and builds the first table through the same
    // handlers the operator's clicks use.
    FormCreate();
}

TTabelaKompensacjiForm::~TTabelaKompensacjiForm() = default;

// Sets the start choices and shows the first table. The error unit returns to item 0 each time a
// dialog opens, whatever the shared state held from the dialog before.
void TTabelaKompensacjiForm::FormCreate() {
    // Translated before the lists are filled and the unit label is set, so the texts written below
    // are the ones that remain.
    context_.Language.TranslateForm(*this);
    // The items must stand in the order of TCompensationFormat, because Options casts the chosen
    // index straight to the enum.
    FillList(*ParametryFormatComboBox, kCompensationFormatNames);
    ParametrySystemPomiarowyComboBox->Items().Clear();
    for (std::string_view s : kCompensationMeasuringSystems)
        ParametrySystemPomiarowyComboBox->Items().Add("System " + std::string(s));
    FillList(*SiemensTypComboBox, kSiemensTypes);
    SiemensTypComboBox->SetItemIndex(1);  // "840"
    ParametryFormatComboBox->SetItemIndex(0);
    ParametrySystemPomiarowyComboBox->SetItemIndex(0);
    const bool metric = context_.Source.Units().DistanceUnit < 2;
    // The order matters to CompensationErrorUnitOf, which takes item 0 as µm or mils and item 1 as
    // mm or inch.
    ErrorUnitRadioGroup->Items().Clear();
    if (metric) {
        ErrorUnitRadioGroup->Items().Add("\u00B5m");
        ErrorUnitRadioGroup->Items().Add("mm");
    } else {
        ErrorUnitRadioGroup->Items().Add("mils");
        ErrorUnitRadioGroup->Items().Add("inch");
    }
    ParametryPunktBazowyRealSpinEditLabel->SetCaption(metric ? "mm" : "inch");
    // Choosing the first error unit rebuilds with a fresh layout, once: the
    // group's own click on the choice is held back (a long run's table is
    // built and laid out in the memo only once).
    {
        TValueScope opening(opening_, true);
        ErrorUnitRadioGroup->SetItemIndex(0);
    }
    // Called after the scope has ended, since the handler returns at once while opening_ is set.
    // This call stores the error unit, forces a layout and builds the table.
    ErrorUnitRadioGroupClick(*ErrorUnitRadioGroup);
    // Every numeric field takes only its range; the rest is refused with its message.
    RefuseOutOfRangeInputs(*this, context_.Language, context_.Dialogs);
}

// Lists the points in the order of the reverse box and goes back to the first item. An earlier
// choice is dropped on purpose of the order: the same index would mean another point once the list
// is turned round.
void TTabelaKompensacjiForm::FillBasePoints() {
    basePointsFilled_ = true;
    TComboBox& box = *ParametryPunktBazowyComboBox;
    box.SetItemIndex(-1);
    box.Items().BeginUpdate();
    box.Items().Clear();
    for (const std::string& item : CompensationBasePointItems(context_.Source, OdwrocPunktyCheckBox->GetChecked()))
        box.Items().Add(item);
    box.Items().EndUpdate();
    box.SetItemIndex(0);
}

// Reads the controls whether or not the format shows them, as each builder takes only the options
// it needs.
TCompensationOptions TTabelaKompensacjiForm::Options() {
    TCompensationOptions o;
    // An index of -1 becomes the first format. The other indexes are passed on as they are, and
    // BuildCompensationTable names a problem if the chosen format needs one that is out of range.
    o.Format = static_cast<TCompensationFormat>(std::max(0, ParametryFormatComboBox->GetItemIndex()));
    o.MeasuringSystem = ParametrySystemPomiarowyComboBox->GetItemIndex();
    o.BasePoint = ParametryPunktBazowyComboBox->GetItemIndex();
    o.BaseValue = ParametryPunktBazowyRealSpinEdit->GetValue();
    // Taken from the shared state, which ErrorUnitRadioGroupClick sets, and not from the radio
    // group itself.
    o.ErrorUnit = context_.State.CompensationErrorUnit;
    o.Axis = ParametryOsComboBox->GetItemIndex();
    // Index 0 is "808/828", so the order of kSiemensTypes must stay as it is.
    o.Siemens840 = SiemensTypComboBox->GetItemIndex() != 0;
    o.ReversePoints = OdwrocPunktyCheckBox->GetChecked();
    o.Negate = NegativeCheckBox->GetChecked();
    return o;
}

// Hides the controls that belong to SIEMENS first and shows them again at the end, so the steps
// between need not care which format was laid out before. It changes lists and choices but builds
// nothing; the caller rebuilds afterwards.
void TTabelaKompensacjiForm::LayOut(TCompensationFormat format) {
    using F = TCompensationFormat;
    SiemensTypLabel->SetVisible(false);
    SiemensTypComboBox->SetVisible(false);
    OdwrocPunktyCheckBox->SetVisible(false);
    NegativeCheckBox->SetVisible(false);
    const bool siemens = format == F::Siemens;
    const bool baseValue = format == F::Absolute || format == F::Incremental;
    ParametrySystemPomiarowyComboBox->SetEnabled(siemens);
    ParametryPunktBazowyComboBox->SetVisible(!baseValue);
    // The base points (one a point of the run) are listed once the list is
    // shown: a long run's absolute table opens without them.
    if (!baseValue && !basePointsFilled_) FillBasePoints();
    // HP and Heidenhain show the list but greyed out, since their tables always take the first
    // point as reference.
    ParametryPunktBazowyComboBox->SetEnabled(siemens || format == F::Fanuc);
    for (TControl* c :
         {static_cast<TControl*>(ParametryPunktBazowyRealSpinEdit),
          static_cast<TControl*>(ParametryPunktBazowyRealSpinEditLabel), static_cast<TControl*>(ErrorUnitRadioGroup)}) {
        c->SetVisible(baseValue);
        c->SetEnabled(baseValue);
    }
    const bool axis = siemens || format == F::Fanuc || format == F::Heidenhain;
    ParametryOsLabel->SetEnabled(axis);
    ParametryOsComboBox->SetEnabled(axis);
    if (siemens) FillList(*ParametryOsComboBox, kSiemensAxisNames);
    else if (format == F::Fanuc) FillList(*ParametryOsComboBox, kFanucAxisNames);
    else if (format == F::Heidenhain) FillList(*ParametryOsComboBox, kHeidenhainAxisNames);
    else if (format != F::Absolute) FillList(*ParametryOsComboBox, {});
    // The axis names have just been replaced, so an earlier choice may no longer exist: Fanuc has
    // eight axes, SIEMENS and Heidenhain three. Each new layout starts at the first axis.
    if (axis) ParametryOsComboBox->SetItemIndex(0);
    if (siemens) {
        SiemensTypLabel->SetVisible(true);
        SiemensTypComboBox->SetVisible(true);
        OdwrocPunktyCheckBox->SetVisible(true);
        NegativeCheckBox->SetVisible(true);
    }
}

void TTabelaKompensacjiForm::Rebuild() {
    // Kept in a member because ZapisButtonClick later asks about this table's step warning.
    table_ = BuildCompensationTable(context_.Source, Options());
    // The memo is filled in one update, so a long table is drawn once.
    TStrings& lines = TabelaKompensacjiMemo->Lines();
    lines.BeginUpdate();
    // Edits made in the memo are lost here, so each change of a choice starts again from the
    // computed lines.
    lines.Clear();
    for (const std::string& l : table_.Lines) lines.Add(l);
    lines.EndUpdate();
    // Without a table the memo is empty, the three output buttons are off and the label gives the
    // reason. With one, the label shows the step warning or stays blank.
    const bool built = table_.Built();
    ZapisButton->SetEnabled(built);
    PodgladButton->SetEnabled(built);
    DrukujButton->SetEnabled(built);
    StatusLabel->SetCaption(MessageText(context_.Language, built ? table_.StepWarning : table_.Problem));
}

// The common end of the choice handlers. The layout has to come before the rebuild, because LayOut
// may refill the axis and base point lists that Options then reads.
void TTabelaKompensacjiForm::ParametryFormatComboBoxChange(TObject&) {
    const int chosen = std::max(0, ParametryFormatComboBox->GetItemIndex());
    // Laying out only on a change keeps the chosen axis while other options are altered.
    // kNoCompensationLayout is 255 and matches no list index, so setting it forces a new layout.
    if (chosen != context_.State.CompensationLayoutFormat) {
        context_.State.CompensationLayoutFormat = static_cast<uint8_t>(chosen);
        LayOut(static_cast<TCompensationFormat>(chosen));
    }
    Rebuild();
}

void TTabelaKompensacjiForm::ErrorUnitRadioGroupClick(TObject& sender) {
    if (opening_) return;
    // Stored before the rebuild, as Options takes the error unit from the state.
    context_.State.CompensationErrorUnit =
        CompensationErrorUnitOf(context_.Source.Units().DistanceUnit, ErrorUnitRadioGroup->GetItemIndex());
    context_.State.CompensationLayoutFormat = kNoCompensationLayout;
    ParametryFormatComboBoxChange(sender);
}

void TTabelaKompensacjiForm::ParametryPunktBazowyRealSpinEditExit(TObject& sender) {
    // The base value is read when the field is left, so the table is not rebuilt at each key
    // press.
    context_.State.CompensationLayoutFormat = kNoCompensationLayout;
    ParametryFormatComboBoxChange(sender);
}

void TTabelaKompensacjiForm::NegativeCheckBoxClick(TObject& sender) { ParametryFormatComboBoxChange(sender); }

void TTabelaKompensacjiForm::OdwrocPunktyCheckBoxClick(TObject& sender) {
    // The list is turned round first, so the rebuild reads a base point index that fits the new
    // order.
    FillBasePoints();
    ParametryFormatComboBoxChange(sender);
}

void TTabelaKompensacjiForm::SiemensTypComboBoxChange(TObject& sender) { ParametryFormatComboBoxChange(sender); }

void TTabelaKompensacjiForm::ZapisButtonClick(TObject&) {
    TLanguage& language = context_.Language;
    IDialogService& dialogs = context_.Dialogs;
    // An uneven step does not forbid saving but has to be confirmed. Any answer but Yes leaves
    // before a file name is asked for.
    if (!table_.StepWarning.Empty() &&
        dialogs.MessageBox(
            MessageText(language, table_.StepWarning) + "\n" + language.GetLanguageText("InfoTabKompZapisMimo"),
            GetCaption(), TMsgButtons::YesNo, TMsgIcon::Warning) != mrYes)
        return;
    const std::string pattern = language.GetLanguageText("FileTabKompDane");
    const TNaglowekPliku& h = context_.Source.CurrentHeader();
    TFileDialogOptions o;
    o.Title = FileDialogTitle(pattern);
    o.Filter = FillLanguagePattern(pattern, {"txt", "txt"}) + language.GetLanguageText("FileAll");
    o.InitialDir = context_.Folder;
    o.DefaultExt = "txt";
    // The machine type, serial number and axis are free text from the header, so SanitizeFileName
    // is applied to them before they become part of a proposed file name.
    o.FileName = language.GetLanguageText("FileTabKomp") + "_" + SanitizeFileName(h.TypMaszyny + h.NumerSeryjny + h.Os);
    o.OverwritePrompt = true;
    o.CreatePrompt = true;
    const TFileDialogResult chosen = dialogs.SaveFile(o);
    // A cancelled file dialog ends the save without a message.
    if (!chosen.Ok) return;
    // What the memo holds is saved, operator edits included.
    std::vector<std::string> lines;
    const TStrings& memo = TabelaKompensacjiMemo->Lines();
    for (int i = 0; i < memo.Count(); ++i) lines.push_back(memo.Get(i));
    // A failed save is reported and the dialog stays open with the memo as it was, so the operator
    // can try again with another name.
    try {
        SaveCompensationFile(chosen.FileName, lines);
    } catch (const std::exception&) {
        dialogs.MessageBox(language.GetLanguageText("ErrBladZapPlikDane"), language.GetLanguageText("ErrInfo"),
                           TMsgButtons::OK, TMsgIcon::Error);
    }
}

// Used for preview and print alike. Both take the lines from the memo, so the paper shows the same
// text that a save would write.
void TTabelaKompensacjiForm::RunReport(bool preview) {
    std::vector<std::string> lines;
    const TStrings& memo = TabelaKompensacjiMemo->Lines();
    for (int i = 0; i < memo.Count(); ++i) lines.push_back(memo.Get(i));
    // Held off while the report runs, for a preview too, so a print cannot be started on top of
    // it.
    DrukujButton->SetEnabled(false);
    // The destructor switches the button on again on every way out, also when the report throws.
    // It can do so without a test, because Rebuild allows preview and print only for a built
    // table.
    struct TEnableAgain {
        TButton* button;
        ~TEnableAgain() { button->SetEnabled(true); }
    } again{DrukujButton};
    // A table not printed is said, as every print of the program says it.
    if (!context_.Report.PrintCompensationTableReport(lines, preview))
        context_.Dialogs.MessageBox(context_.Language.GetLanguageText("ErrDrukTab"),
                                    context_.Language.GetLanguageText("ErrInfo"), TMsgButtons::OK, TMsgIcon::Error);
}

void TTabelaKompensacjiForm::PodgladButtonClick(TObject&) { RunReport(true); }

void TTabelaKompensacjiForm::DrukujButtonClick(TObject&) { RunReport(false); }

void TTabelaKompensacjiForm::ZamknijButtonClick(TObject&) { SetModalResult(1); }

void TTabelaKompensacjiForm::FormClose(TObject&, TCloseAction& action) {
    // The callback is optional, so it is tested before the call.
    if (context_.OnClosed) context_.OnClosed();
    // The caller frees the dialog when its modal showing ends.
    action = caHide;
}

// Returns false if making or showing the dialog throws, so no exception reaches the caller. The
// form is freed on both ways out. The context must live until this returns, since the form keeps a
// reference to it.
bool ShowCompensationTableDialog(TComponent* owner, TCompensationFormContext& context) {
    try {
        auto form = std::make_unique<TTabelaKompensacjiForm>(owner, context);
        form->ShowModal();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// ---- TCompensationDialogs ------------------------------------------------------------

TCompensationDialogs::TCompensationDialogs(const TCompensationDialogsContext& context) : context_(context) {}

TCompensationDialogs::~TCompensationDialogs() = default;

bool TCompensationDialogs::ShowCompensationTableDialog() {
    // Made anew for each showing, so the folder is asked for at that moment. The state is the
    // member, which is how the layout and error unit fields carry over. This local outlives the
    // form, because the call below returns only after the modal showing has ended.
    TCompensationFormContext form{context_.Language, context_.Dialogs,
                                  context_.Source,   state_,
                                  *report_,          context_.Folder ? context_.Folder() : std::string(),
                                  context_.OnClosed};
    // The qmx:: is needed: inside this method the plain name finds the member, which takes no
    // arguments, and hides the free function.
    return qmx::ShowCompensationTableDialog(context_.Owner, form);
}

}  // namespace qmx
