/*
 * Builds three modal dialogs, for the allowed machine errors, the header of the held run and the
 * base length, and the TMachineDataDialogs object that opens them. The errors dialog works
 * straight on database tables, one per axis, and keeps the side table of the chosen axis on the
 * machine selected in the first table. The other two load their fields from the shared context and
 * write back only when Zastosuj is clicked, so cancelling needs no undo. Each form fills itself in
 * FormCreate, translating first, and asks to be freed in FormClose.
 */
#include "config/forms/machine_dialogs.h"

#include <algorithm>
#include <string>
#include <vector>

#include "config/configuration_model.h"
#include "config/header_services.h"
#include "core/controls/control_placement.h"
#include "core/controls/real_spin_edit.h"
#include "core/language.h"
#include "platform/components/strings.h"
#include "platform/controls/comctrls.h"
#include "platform/controls/dbctrls.h"
#include "platform/controls/stdctrls.h"
#include "platform/data/dataset.h"
#include "platform/rtl/dialogs.h"
#include "platform/rtl/value_scope.h"

namespace qmx {

namespace {

// The three form constructors call this before they make their controls.
void SetFormFontMachineDialogs(TControl& control) {
    control.Font().SetName("Arial");
    control.Font().SetHeight(-13);
}

// Every edit, memo and grid of the tables is cancelled when it is left in
// edit state: the tables outlive the dialog, and the next look-up would
// post what was typed.
void CancelTable(TTable& t) {
    // A closed table is not in dsBrowse either, so Active is checked first to keep Cancel away
    // from it.
    if (t.Active() && t.State() != TDataSetState::dsBrowse) t.Cancel();
}

}  // namespace

// ---- TDaneMaszynaBladForm -------------------------------------------------------------

// clang-format off
QMX_BEGIN_CLASS(TDaneMaszynaBladForm, TForm)
QMX_END_CLASS()
// clang-format on

TDaneMaszynaBladForm::TDaneMaszynaBladForm(TComponent* owner, const TMachineDialogContext& context)
    : TForm(owner), context_(context), tables_(*context.Tables) {
    // The initialiser above dereferences context.Tables, so it must not be null;
    // ShowMachineErrorsDialog checks that before it makes the form.
    SetName("DaneMaszynaBladForm");
    SetCaption("Dopuszczalne b\u0142\u0119dy maszyn");
    SetBorderStyle(bsDialog);
    SetPosition(poMainFormCenter);
    SetClientWidth(760);
    SetClientHeight(430);
    SetFormFontMachineDialogs(*this);

    // Grid, notes and navigator stay on this first table whatever axis is chosen. Only the edits
    // on the tabs change their source, in OsComboBoxChange.
    TDataSource& first = tables_.DataSource(0);
    BladDBGrid = MakeControl<TDBGrid>(this, this, "BladDBGrid", 8, 8, 210, 322);
    TColumn* column = BladDBGrid->Columns().Add();
    column->SetFieldName(kMachineNameField);
    column->GetTitle()->SetCaption("Nazwa maszyny");
    column->SetWidth(176);
    BladDBGrid->SetDataSource(&first);

    NotatkiLabel = MakeControl<TLabel>(this, this, "NotatkiLabel", 8, 336, 100, 16);
    NotatkiLabel->SetCaption("Notatki");
    NotatkiMemo = MakeControl<TDBMemo>(this, this, "NotatkiMemo", 8, 354, 210, 68);
    NotatkiMemo->SetDataField("Notes");
    NotatkiMemo->SetDataSource(&first);

    // Wide enough for all nine tabs side by side.
    PageControl = MakeControl<TPageControl>(this, this, "PageControl", 226, 8, 526, 322);
    PageControl->OnChange = [this](TObject& s) { PageControlChange(s); };
    // The sheets are attached to PageControl, so it has to exist by now.
    BuildTabs();

    DBNavigator = MakeControl<TDBNavigator>(this, this, "DBNavigator", 226, 340, 300, 25);
    DBNavigator->SetShowHint(true);
    DBNavigator->SetDataSource(&first);
    // The navigator is bound to the first table alone; this hook lets edit, post and cancel reach
    // the side table as well.
    DBNavigator->OnBeforeAction = [this](TObject&, TNavigateBtn button, bool& handled) {
        NavigatorAction(button, handled);
    };

    OsLabel = MakeControl<TLabel>(this, this, "OsLabel", 640, 344, 36, 16);
    OsLabel->SetCaption("O\u015B");
    OsComboBox = MakeControl<TComboBox>(this, this, "OsComboBox", 684, 340, 68, 24);
    OsComboBox->SetStyle(csDropDownList);
    // The position in this list is the table's index: X is table 0, Y is 1 and Z is 2. Changing
    // the order would show one axis's values under another's name.
    for (const char* axis : {"X", "Y", "Z"}) OsComboBox->GetItems()->Add(axis);
    OsComboBox->SetItemIndex(0);
    OsComboBox->OnChange = [this](TObject& s) { OsComboBoxChange(s); };

    ZamknijButton = MakeControl<TButton>(this, this, "ZamknijButton", 662, 394, 90, 28);
    ZamknijButton->SetCaption("Za&mknij");
    // Esc closes; Enter stays with the edits, since closing drops what is
    // typed and not posted.
    ZamknijButton->Cancel = true;
    ZamknijButton->OnClick = [this](TObject& s) { ZamknijButtonClick(s); };

    DBNavigator->DeleteQuestion = context_.Language.GetLanguageText("InfoUsunRekord");
    if (DBNavigator->DeleteQuestion.empty()) DBNavigator->DeleteQuestion = "Delete record?";

    // Every grid move takes the side table shown along.
    tables_.DaneMaszynaTable().AfterScroll = [this](TDataSet&) {
        // With X chosen the edits are on the grid's own table and follow it by themselves.
        if (axis_ > 0) FollowMachine();
    };

    OnCreate = [this](TObject& s) { FormCreate(s); };
    OnClose = [this](TObject& s, TCloseAction& a) { FormClose(s, a); };
}

TDaneMaszynaBladForm::~TDaneMaszynaBladForm() {
    // The hook holds a pointer to this form and the table outlives it. It is cleared here as well
    // as in FormClose, for a form destroyed without being closed, and before CancelEdits, so that
    // nothing the cancelling sets off calls into a form on its way out.
    tables_.DaneMaszynaTable().AfterScroll = nullptr;
    CancelEdits();
}

// Builds the tabs from the MachineTabs and MachineValueFields tables: a sheet per tab, a box per
// group and a label, edit and unit per field. A field whose Tab is not an index into MachineTabs
// gets no edit. Control names are put together from the table texts, so changing a Name, Group or
// Suffix there renames controls too.
void TDaneMaszynaBladForm::BuildTabs() {
    constexpr int kRow = 26;
    constexpr int kGroupWidth = 220;
    const auto tabs = MachineTabs();
    const auto fields = MachineValueFields();
    for (int tab = 0; tab < static_cast<int>(tabs.size()); ++tab) {
        auto* sheet = new TTabSheet(this);
        sheet->SetName(std::string(tabs[static_cast<size_t>(tab)].Name) + "TabSheet");
        sheet->SetPageControl(PageControl);
        sheet->SetCaption(tabs[static_cast<size_t>(tab)].Caption);
        // The groups of the tab in their order, two columns.
        std::vector<std::string> groups;
        // A group takes its place from the first field that names it; later fields of the same
        // group add no second entry, even when other groups stand between them.
        for (const TMachineValueField& f : fields)
            if (f.Tab == tab && std::find(groups.begin(), groups.end(), f.Group) == groups.end())
                groups.push_back(f.Group);
        // Each column keeps its own next free top, so a tall box on one side does not push down
        // the other side.
        int columnTop[2] = {6, 6};
        for (size_t g = 0; g < groups.size(); ++g) {
            int rows = 0;
            for (const TMachineValueField& f : fields)
                if (f.Tab == tab && groups[g] == f.Group) ++rows;
            // Groups alternate: 0 and 2 go to the left column, 1 and 3 to the right. Left edges
            // are 8 and 8 + 264 = 272, so the right boxes end at 492, inside the 526 wide page
            // control.
            const int col = static_cast<int>(g % 2);
            // Three fields give 22 + 3 * 26 = 100. The first box of a column starts at 6, so the
            // one below it starts at 6 + 100 + 6 = 112.
            const int height = 22 + rows * kRow;
            auto* box = MakeControl<TGroupBox>(
                this, sheet, (std::string(tabs[static_cast<size_t>(tab)].Name) + groups[g] + "GroupBox").c_str(),
                8 + col * (kGroupWidth + 44), columnTop[col], kGroupWidth, height);
            box->SetCaption(MachineGroupCaption(tab, groups[g]));
            columnTop[col] += height + 6;
            int row = 0;
            for (const TMachineValueField& f : fields) {
                if (f.Tab != tab || groups[g] != f.Group) continue;
                // Rows start at 20, 46, 72 and so on. In a box of three rows the last edit ends at
                // 72 + 22 = 94, within the height of 100.
                const int top = 20 + row * kRow;
                const std::string suffix = f.Suffix;
                auto* label = MakeControl<TLabel>(this, box, (suffix + "Label").c_str(), 8, top + 3, 82, 16);
                label->SetCaption(f.Caption);
                auto* edit = MakeControl<TDBEdit>(this, box, (suffix + "DBEdit").c_str(), 94, top, 70, 22);
                edit->SetDataField(f.Field);
                // Edits start on table 0, which matches the X preselected in OsComboBox.
                edit->SetDataSource(&tables_.DataSource(0));
                Edits.push_back(edit);
                auto* unit = MakeControl<TLabel>(this, box, (suffix + "JednostkaLabel").c_str(), 168, top + 3, 26, 16);
                unit->SetCaption("um");
                ++row;
            }
        }
    }
    // The edits in table order, as the fields stand.
    std::vector<TDBEdit*> ordered;
    // The loops above collect the edits group by group. Fields of groups A, B, A on one tab are
    // built as A, A, B and put back here as A, B, A.
    for (const TMachineValueField& f : fields)
        for (TDBEdit* e : Edits)
            if (e->GetDataField() == f.Field) ordered.push_back(e);
    Edits = std::move(ordered);
}

void TDaneMaszynaBladForm::FormCreate(TObject&) { context_.Language.TranslateForm(*this); }

void TDaneMaszynaBladForm::OsComboBoxChange(TObject&) {
    // With nothing selected the index is -1, which the clamp turns into X.
    const int axis = std::clamp(OsComboBox->GetItemIndex(), 0, 2);
    // What was typed for the axis shown is not carried to another one.
    if (axis != axis_ && axis_ > 0) CancelTable(tables_.Table(axis_));
    // Set before the calls below, since FollowMachine picks its table by axis_. An edit begun in
    // the first table is not cancelled by a change of axis; it waits for the navigator's post or
    // cancel.
    axis_ = axis;
    for (TDBEdit* e : Edits) e->SetDataSource(&tables_.DataSource(axis_));
    if (axis_ > 0) FollowMachine();
}

// Brings the side table of the current axis to the machine selected in the first table, and offers
// to add the machine when the side table lacks it. Callers make sure that axis_ is above 0, as
// table 0 is the one being followed.
void TDaneMaszynaBladForm::FollowMachine() {
    // The AfterScroll hook can call this again while the question is open or a record is being
    // added. The flag makes such a nested call return at once, so the user is not asked twice.
    if (following_) return;
    TValueScope following(following_, true);
    TTable& side = tables_.Table(axis_);
    // Done before SideFollows looks for the machine, because moving away from a record in edit
    // state would post what was typed.
    if (side.State() != TDataSetState::dsBrowse) side.Cancel();
    if (tables_.SideFollows(axis_)) return;
    const std::string name = tables_.DaneMaszynaTable().FieldByName(kMachineNameField).AsString();
    const std::string axisName = OsComboBox->GetItems()->Get(axis_);
    // The pattern takes the machine's name first and the axis letter second; for axis_ 1 the
    // letter is "Y".
    const std::string question =
        FillLanguagePattern(context_.Language.GetLanguageText("InfoBrakMaszynyOs"), {name, axisName});
    if (context_.Dialogs.MessageBox(question, context_.Language.GetLanguageText("InfoPyt"), TMsgButtons::YesNo,
                                    TMsgIcon::Question) != mrYes)
        return;
    // Reached only on Yes. After any other answer the side table still lacks this machine, which
    // is why NavigatorAction checks SideFollows again before it edits.
    tables_.AddMachine(axis_, name);
}

// Carries edit, post and cancel out on both tables while Y or Z is shown, and sets handled to tell
// the navigator that the action is done. With X shown, and for the other buttons, handled is left
// alone and the navigator acts on the first table itself.
void TDaneMaszynaBladForm::NavigatorAction(TNavigateBtn button, bool& handled) {
    if (axis_ == 0) return;
    TTable& first = tables_.DaneMaszynaTable();
    TTable& side = tables_.Table(axis_);
    switch (button) {
        case nbEdit:
            handled = true;
            // The grid's name and the notes belong to the first table and the values on the tabs
            // to the side table, so one click has to open both.
            first.Edit();
            // The side record is edited only when it is this machine's.
            if (!side.IsEmpty() && tables_.SideFollows(axis_)) side.Edit();
            break;
        case nbPost:
            handled = true;
            // The side values first: a refused name keeps the first table
            // in edit state with its values, and nothing is lost.
            if (side.State() != TDataSetState::dsBrowse) side.Post();
            first.Post();
            break;
        case nbCancel:
            handled = true;
            // Either table may be in browse state, for instance when the side table had no record
            // to edit; CancelTable passes over it.
            CancelTable(side);
            CancelTable(first);
            break;
        default: break;
    }
}

void TDaneMaszynaBladForm::PageControlChange(TObject&) {}

// There is no cancelling result to give: values reach the tables through the navigator's post, and
// closing only drops what was not posted.
void TDaneMaszynaBladForm::ZamknijButtonClick(TObject&) { SetModalResult(mrOk); }

void TDaneMaszynaBladForm::CancelEdits() {
    // Covers X, Y and Z, not just the axis shown; CancelTable skips tables that are closed or have
    // nothing pending.
    for (int i = 0; i < 3; ++i) CancelTable(tables_.Table(i));
}

void TDaneMaszynaBladForm::FormClose(TObject&, TCloseAction& action) {
    CancelEdits();
    tables_.DaneMaszynaTable().AfterScroll = nullptr;
    // All three dialogs raise this flag on closing, whether the user applied or cancelled.
    context_.Fields.MeasuringBarReset = true;
    // The form is freed after closing, so a caller must not keep a pointer to it.
    action = caFree;
}

// ---- TDaneMaszynaForm ---------------------------------------------------------------------

// clang-format off
QMX_BEGIN_CLASS(TDaneMaszynaForm, TForm)
QMX_END_CLASS()
// clang-format on

TDaneMaszynaForm::TDaneMaszynaForm(TComponent* owner, const TMachineDialogContext& context)
    : TForm(owner), context_(context) {
    SetName("DaneMaszynaForm");
    SetCaption("Dane maszyny");
    SetBorderStyle(bsDialog);
    SetPosition(poMainFormCenter);
    SetClientWidth(560);
    SetClientHeight(410);
    SetFormFontMachineDialogs(*this);

    // Makes one row, a caption and its edit, and hands both back through the reference parameters,
    // so a single call fills two members.
    auto line = [this](const char* labelName, const char* caption, const char* editName, int top, TLabel*& label,
                       TEdit*& edit, int maxLength) {
        label = MakeControl<TLabel>(this, this, labelName, 12, top + 3, 150, 16);
        label->SetAutoSize(false);
        label->SetCaption(caption);
        edit = MakeControl<TEdit>(this, this, editName, 170, top, 378, 22);
        edit->SetMaxLength(maxLength);
    };
    // ZastosujButtonClick passes these same limits to StoredHeaderText. Change a limit in both
    // places, or the edit will accept a length that differs from the one stored.
    const int text = static_cast<int>(TNaglowekPliku::kTextMax);
    line("TypMaszynyLabel", "Typ maszyny", "TypMaszynyEdit", 10, TypMaszynyLabel, TypMaszynyEdit, text);
    line("NumerSeryjnyLabel", "Numer seryjny", "NumerSeryjnyEdit", 38, NumerSeryjnyLabel, NumerSeryjnyEdit, text);
    line("OsLabel", "O\u015B", "OsEdit", 66, OsLabel, OsEdit, static_cast<int>(TNaglowekPliku::kShortTextMax));
    line("OperatorLabel", "Operator", "OperatorEdit", 94, OperatorLabel, OperatorEdit, text);
    line("FirmaLabel", "Firma", "FirmaEdit", 122, FirmaLabel, FirmaEdit, text);
    UwagiLabel = MakeControl<TLabel>(this, this, "UwagiLabel", 12, 153, 150, 16);
    UwagiLabel->SetCaption("Uwagi");
    InformacjeMemo = MakeControl<TMemo>(this, this, "InformacjeMemo", 170, 150, 378, 88);

    ParametryGroupBox = MakeControl<TGroupBox>(this, this, "ParametryGroupBox", 8, 246, 544, 116);
    ParametryGroupBox->SetCaption("Parametry pomiaru");
    // Captions are designed wide enough for the longest translation; the
    // values sit 5 pixels right of that designed edge.
    auto value = [this](const char* labelName, const char* caption, const char* valueName, int left, int top,
                        int captionWidth, TLabel*& label, TLabel*& valueLabel) {
        // In the left column the value starts at 10 + 118 + 5 = 133, in the right one at 268 + 176
        // + 5 = 449. FormShow moves the values again once the captions are translated.
        label = MakeControl<TLabel>(this, ParametryGroupBox, labelName, left, top, captionWidth, 16);
        label->SetAutoSize(false);
        label->SetCaption(caption);
        valueLabel = MakeControl<TLabel>(this, ParametryGroupBox, valueName, left + captionWidth + 5, top, 130, 16);
        valueLabel->SetAutoSize(false);
    };
    value("DataPomiaruLabel", "Data pomiaru", "DataPamiaruValueLabel", 10, 24, 118, DataPomiaruLabel,
          DataPamiaruValueLabel);
    value("WilgotnoscLabel", "Wilgotno\u015B\u0107", "WilgotnoscValueLabel", 10, 52, 118, WilgotnoscLabel,
          WilgotnoscValueLabel);
    value("CisnienieLabel", "Ci\u015Bnienie", "CisnienieValueLabel", 10, 80, 118, CisnienieLabel, CisnienieValueLabel);
    value("TemperaturaPowietrzaLabel", "Temperatura powietrza", "TemperaturaPowietrzaValueLabel", 268, 24, 176,
          TemperaturaPowietrzaLabel, TemperaturaPowietrzaValueLabel);
    value("TemperaturaMaterialuLabel", "Temperatura materia\u0142u", "TemperaturaMaterialuValueLabel", 268, 52, 176,
          TemperaturaMaterialuLabel, TemperaturaMaterialuValueLabel);
    // At the usual width of 130 these two would end at 449 + 130 = 579, past the 544 wide box;
    // with 86 they end at 535.
    TemperaturaPowietrzaValueLabel->SetWidth(86);
    TemperaturaMaterialuValueLabel->SetWidth(86);

    ZastosujButton = MakeControl<TButton>(this, this, "ZastosujButton", 356, 372, 92, 28);
    ZastosujButton->SetCaption("&Zastosuj");
    // Enter applies and Esc cancels here, unlike in the errors dialog, where Enter is left to the
    // edits.
    ZastosujButton->SetDefault(true);
    ZastosujButton->OnClick = [this](TObject& s) { ZastosujButtonClick(s); };
    AnulujButton = MakeControl<TButton>(this, this, "AnulujButton", 456, 372, 92, 28);
    AnulujButton->SetCaption("&Anuluj");
    AnulujButton->Cancel = true;
    AnulujButton->OnClick = [this](TObject& s) { AnulujButtonClick(s); };

    OnCreate = [this](TObject& s) { FormCreate(s); };
    OnShow = [this](TObject& s) { FormShow(s); };
    OnClose = [this](TObject& s, TCloseAction& a) { FormClose(s, a); };
}

TDaneMaszynaForm::~TDaneMaszynaForm() = default;

// Translation comes first, so it cannot replace the captions of the value labels, which are filled
// from the header below.
void TDaneMaszynaForm::FormCreate(TObject&) {
    context_.Language.TranslateForm(*this);
    const TNaglowekPliku& h = context_.HeldRun.Header;
    TypMaszynyEdit->SetText(h.TypMaszyny);
    NumerSeryjnyEdit->SetText(h.NumerSeryjny);
    OsEdit->SetText(h.Os);
    OperatorEdit->SetText(h.Operator);
    FirmaEdit->SetText(h.Firma);
    InformacjeMemo->Lines().Clear();
    // Empty notes are left out of the memo. ZastosujButtonClick applies the same test to tell
    // whether the memo was changed, so the two must stay alike.
    for (const std::string& note : h.Informacje)
        if (!note.empty()) InformacjeMemo->Lines().Add(note);
    // The measuring conditions are labels, for display only; ZastosujButtonClick does not write
    // them back.
    DataPamiaruValueLabel->SetCaption(h.DataPomiaru);
    WilgotnoscValueLabel->SetCaption(h.Wilgotnosc);
    CisnienieValueLabel->SetCaption(h.Cisnienie);
    TemperaturaPowietrzaValueLabel->SetCaption(h.TemperaturaPowietrza);
    TemperaturaMaterialuValueLabel->SetCaption(h.TemperaturaMaterialu);
}

// Runs after FormCreate, when the captions hold their translated texts and can be measured.
void TDaneMaszynaForm::FormShow(TObject&) {
    // Each value 5 pixels right of its caption's designed right edge, then
    // aligned within its column.
    auto place = [](TLabel& caption, TLabel& value) {
        // The caption's width is fitted to its text, while the value is placed from the width it
        // was designed with, which the fitting returns.
        const int designed = FitWidthToCaption(caption);
        PlaceControlAt(value, caption, caption.GetLeft() + designed);
        return value.GetLeft();
    };
    // The place calls also move the controls, so each pair has to go through one even though only
    // the largest left edge is used. Results of 133, 133 and 150 put all three values at 150.
    const int left =
        std::max({place(*DataPomiaruLabel, *DataPamiaruValueLabel), place(*WilgotnoscLabel, *WilgotnoscValueLabel),
                  place(*CisnienieLabel, *CisnienieValueLabel)});
    for (TLabel* v : {DataPamiaruValueLabel, WilgotnoscValueLabel, CisnienieValueLabel}) v->SetLeft(left);
    // The right column is aligned by itself, so a long caption on the left does not shift it.
    const int right = std::max(place(*TemperaturaPowietrzaLabel, *TemperaturaPowietrzaValueLabel),
                               place(*TemperaturaMaterialuLabel, *TemperaturaMaterialuValueLabel));
    for (TLabel* v : {TemperaturaPowietrzaValueLabel, TemperaturaMaterialuValueLabel}) v->SetLeft(right);
}

// Writes the fields straight into the held run's header; until this click the dialog has changed
// nothing there.
void TDaneMaszynaForm::ZastosujButtonClick(TObject&) {
    using H = TNaglowekPliku;
    TNaglowekPliku& h = context_.HeldRun.Header;
    h.TypMaszyny = StoredHeaderText(TypMaszynyEdit->GetText(), H::kTextMax);
    h.NumerSeryjny = StoredHeaderText(NumerSeryjnyEdit->GetText(), H::kTextMax);
    h.Os = StoredHeaderText(OsEdit->GetText(), H::kShortTextMax);
    h.Operator = StoredHeaderText(OperatorEdit->GetText(), H::kTextMax);
    h.Firma = StoredHeaderText(FirmaEdit->GetText(), H::kTextMax);
    const TStrings& lines = InformacjeMemo->Lines();
    // The memo shows the non-empty notes only: left as shown, the notes
    // keep their lines, empty ones between them included.
    std::vector<std::string> shown;
    // Notes "a", "", "b" are shown as two lines, "a" and "b". If the memo still holds just those,
    // the header keeps its gap. If "b" becomes "c", the notes are written anew as "a", "c" and
    // empty ones after them, and the gap is gone.
    for (const std::string& note : h.Informacje)
        if (!note.empty()) shown.push_back(note);
    // The counts are compared first, so the loop below never reads past the end of shown; it stops
    // at the first line that differs.
    bool untouched = lines.Count() == static_cast<int>(shown.size());
    for (int i = 0; untouched && i < lines.Count(); ++i) untouched = lines.Get(i) == shown[static_cast<size_t>(i)];
    // Every slot is written: those beyond the last line are emptied so that no old note stays
    // behind, and lines beyond kInformacjeCount are not stored.
    for (size_t i = 0; !untouched && i < H::kInformacjeCount; ++i) {
        const int index = static_cast<int>(i);
        h.Informacje[i] = index < lines.Count() ? StoredHeaderText(lines.Get(index), H::kTextMax) : std::string();
    }
    SetModalResult(mrOk);
}

void TDaneMaszynaForm::AnulujButtonClick(TObject&) { SetModalResult(mrCancel); }

void TDaneMaszynaForm::FormClose(TObject&, TCloseAction& action) {
    context_.Fields.MeasuringBarReset = true;
    action = caFree;
}

// ---- TDlugoscPodstawkaForm -----------------------------------------------------------------

// clang-format off
QMX_BEGIN_CLASS(TDlugoscPodstawkaForm, TForm)
QMX_END_CLASS()
// clang-format on

TDlugoscPodstawkaForm::TDlugoscPodstawkaForm(TComponent* owner, const TMachineDialogContext& context)
    : TForm(owner), context_(context) {
    SetName("DlugoscPodstawkaForm");
    SetBorderStyle(bsDialog);
    SetPosition(poMainFormCenter);
    SetClientWidth(290);
    SetClientHeight(124);
    SetFormFontMachineDialogs(*this);

    DlugoscPodstawkiLabel = MakeControl<TLabel>(this, this, "DlugoscPodstawkiLabel", 12, 12, 266, 16);
    DlugoscPodstawkiLabel->SetCaption("Podaj d\u0142ugo\u015B\u0107 podstawki");
    WartoscRealSpinEdit = MakeControl<TRealSpinEdit>(this, this, "WartoscRealSpinEdit", 12, 40, 120, 24);
    JednostkaLabel = MakeControl<TLabel>(this, this, "JednostkaLabel", 140, 44, 60, 16);
    ZastosujButton = MakeControl<TButton>(this, this, "ZastosujButton", 88, 84, 92, 28);
    ZastosujButton->SetCaption("&Zastosuj");
    ZastosujButton->SetDefault(true);
    ZastosujButton->OnClick = [this](TObject& s) { ZastosujButtonClick(s); };
    AnulujButton = MakeControl<TButton>(this, this, "AnulujButton", 186, 84, 92, 28);
    AnulujButton->SetCaption("&Anuluj");
    AnulujButton->Cancel = true;
    AnulujButton->OnClick = [this](TObject& s) { AnulujButtonClick(s); };

    OnCreate = [this](TObject& s) { FormCreate(s); };
    OnClose = [this](TObject& s, TCloseAction& a) { FormClose(s, a); };
}

TDlugoscPodstawkaForm::~TDlugoscPodstawkaForm() = default;

void TDlugoscPodstawkaForm::FormCreate(TObject&) {
    context_.Language.TranslateForm(*this);
    // Without a Units callback the default unit settings decide. The unit is fixed here for the
    // life of the form, so limits, unit label and conversion back agree.
    unit_ = IndeksJednostki(context_.Units ? context_.Units() : TUnitSettings{}, false);
    WartoscRealSpinEdit->SetPrecision(0);
    WartoscRealSpinEdit->SetIncrement(1);
    // The limits are stored in millimetres and converted to the unit shown. They are set before
    // RefuseOutOfRangeInputs below, which relies on each field's range.
    WartoscRealSpinEdit->SetMinValue(ToDisplayUnit(unit_, kBaseLengthMin));
    WartoscRealSpinEdit->SetMaxValue(ToDisplayUnit(unit_, kBaseLengthMax));
    // The clamp keeps the index within 0 to 7 for the name table.
    JednostkaLabel->SetCaption(std::string(kUnitNames[static_cast<size_t>(std::clamp(unit_, 0, 7))]));
    // The window takes its title from the label after translation, so the title needs no text of
    // its own.
    SetCaption(DlugoscPodstawkiLabel->GetCaption());
    // Every numeric field takes only its range; the rest is refused with its message.
    RefuseOutOfRangeInputs(*this, context_.Language, context_.Dialogs);
}

// In inches 500 mm is 19.685 and is shown as 20. Left at 20, the stored 500 stays; converting the
// 20 back would have made it 508.
void TDlugoscPodstawkaForm::ZastosujButtonClick(TObject&) {
    // The field shows whole units: an inch value left as shown keeps the
    // stored millimetres rather than its rounding.
    context_.BaseLength =
        TypedOrStored(WartoscRealSpinEdit->GetValue(), context_.BaseLength, ToDisplayUnit(unit_, context_.BaseLength),
                      WartoscRealSpinEdit->GetPrecision(), [this](double v) { return FromDisplayUnit(unit_, v); });
    SetModalResult(mrOk);
}

void TDlugoscPodstawkaForm::AnulujButtonClick(TObject&) { SetModalResult(mrCancel); }

void TDlugoscPodstawkaForm::FormClose(TObject&, TCloseAction& action) {
    context_.Fields.MeasuringBarReset = true;
    action = caFree;
}

// Tells the user that the machine database cannot be read and offers to start a new one. True
// means that a new one was started and the caller may go on; a refusal or a failed start gives
// false, the latter after a second message.
bool SayUnreadableMachineDatabase(TDaneMaszynaDataModule& tables, TLanguage& language, IDialogService& dialogs) {
    // Taken before StartFresh, so both messages name the same file.
    const std::string file = tables.DatabaseFile();
    const std::string text = FillLanguagePattern(language.GetLanguageText("ErrBazaMaszynUszkodzona"),
                                                 {file, tables.LastError(), tables.DamagedFileKeptAs()});
    if (dialogs.MessageBox(text, language.GetLanguageText("ErrUwag"), TMsgButtons::YesNo, TMsgIcon::Warning) != mrYes)
        return false;
    // An empty result counts as failure here.
    if (!tables.StartFresh().empty()) return true;
    dialogs.MessageBox(FillLanguagePattern(language.GetLanguageText("ErrBazaMaszynNowa"), {file}),
                       language.GetLanguageText("ErrInfo"), TMsgButtons::OK, TMsgIcon::Error);
    return false;
}

// ---- TMachineDataDialogs -----------------------------------------------------------------

TMachineDataDialogs::TMachineDataDialogs(const TMachineDialogContext& context)
    : context_(context),
      machineData_([this] { return new TDaneMaszynaForm(&context_.Application, context_); }),
      baseLength_([this] { return new TDlugoscPodstawkaForm(&context_.Application, context_); }),
      machineErrors_([this] { return new TDaneMaszynaBladForm(&context_.Application, context_); }) {}

TMachineDataDialogs::~TMachineDataDialogs() = default;

// Needs no set-up step, because the form loads the header itself in FormCreate.
bool TMachineDataDialogs::ShowMachineDataDialog() { return machineData_.ShowModal(); }

bool TMachineDataDialogs::ShowDlugoscPodstawkaForm() {
    // The value is set in the unit and range chosen by FormCreate, so this step has to come after
    // it.
    return baseLength_.ShowModal([this](TDlugoscPodstawkaForm& form) {
        form.WartoscRealSpinEdit->SetValue(ToDisplayUnit(form.Unit(), context_.BaseLength));
    });
}

bool TMachineDataDialogs::ShowMachineErrorsDialog(int tabIndex) {
    // Without tables there is nothing to edit, and the form's constructor would dereference the
    // null pointer.
    if (!context_.Tables) return false;
    // Tables that cannot be read are said, naming their file, rather than
    // a dialog that does not open.
    if (!context_.Tables->Active() &&
        !SayUnreadableMachineDatabase(*context_.Tables, context_.Language, context_.Dialogs))
        return false;
    // A new dialog each time (it frees itself when it closes).
    machineErrors_.Free();
    // The old form has to be gone before the new one is made: its destructor clears the table's
    // AfterScroll hook, and run later it would cut off the new form's.
    return machineErrors_.ShowModal([tabIndex](TDaneMaszynaBladForm& form) {
        // A tab number out of range opens the nearest tab: with nine tabs, 12 gives index 8 and -1
        // gives 0.
        form.PageControl->SetActivePageIndex(std::clamp(tabIndex, 0, form.PageControl->PageCount() - 1));
    });
}

}  // namespace qmx
