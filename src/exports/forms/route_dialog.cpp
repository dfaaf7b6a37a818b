/*
 * Turns the route parameters set in a modal window into a CNC program, shows it in a memo, and
 * saves, previews or prints it from there. A parameter change reaches a shared change handler or
 * the program-type click, and both end in GenerujProgramCNC, which reads the controls through
 * Parameters and replaces the memo's text. The flag updating_ ties these together: while it is
 * true, changes made by the code itself do not start another build. Saving and reports read the
 * memo back through MemoLines, so they work on the text on screen. TRouteDialogs supplies the form
 * and shows it.
 */
#include "exports/forms/route_dialog.h"

#include "core/controls/real_spin_edit.h"
#include "core/language.h"
#include "exports/route_report.h"
#include "exports/route_save.h"
#include "platform/controls/extctrls.h"
#include "platform/controls/stdctrls.h"
#include "platform/rtl/dialogs.h"
#include "platform/rtl/value_scope.h"

namespace qmx {

namespace {

// The columns depend on each other: an edit starts at 150 and is 100 wide, so it ends at 250 and
// leaves 6 pixels before the unit label at 256. Rows are 27 apart for controls 24 high.
constexpr int kLabelLeft = 10, kEditLeft = 150, kEditWidth = 100, kUnitLeft = 256, kRow = 27, kTop = 22;

// The label is set 4 pixels below the given top, because it is 16 high beside a 24-high edit: (24
// - 16) / 2 = 4. Callers can therefore pass the same y for a label and its edit.
TLabel* Label(TForm* form, TWinControl* parent, const char* name, int left, int top, int width, const char* caption) {
    TLabel* l = MakeControl<TLabel>(form, parent, name, left, top + 4, width, 16);
    l->SetCaption(caption);
    return l;
}

}  // namespace

// clang-format off
QMX_BEGIN_CLASS(TGcodesForm, TForm)
QMX_END_CLASS()
// clang-format on

TGcodesForm::TGcodesForm(TComponent* owner, const TRouteDialogContext& context) : TForm(owner), context_(context) {
    // The constructor makes the controls, fills the lists and attaches the handlers; selections,
    // ranges and starting values are left to FormCreate.
    SetName("GcodesForm");
    SetCaption("Generacja trasy");
    SetBorderStyle(bsDialog);
    SetPosition(poMainFormCenter);
    SetClientWidth(640);
    SetClientHeight(470);
    Font().SetName("Arial");
    Font().SetHeight(-13);

    ParametryGroupBox = MakeControl<TGroupBox>(this, this, "ParametryGroupBox", 8, 6, 310, 456);
    ParametryGroupBox->SetCaption("Parametry");
    TWinControl* g = ParametryGroupBox;
    int y = kTop;
    // Moves the shared y down one row. The first row is at 22, and after twelve steps the
    // program-type group gets y = 22 + 12 * 27 = 346, so it spans 350 to 402 inside the 456-high
    // box. Another row has to fit in what remains.
    const auto next = [&y] { return y += kRow; };

    ParametryMetodaPomiaruLabel = Label(this, g, "ParametryMetodaPomiaruLabel", kLabelLeft, y, 136, "Metoda pomiaru");
    ParametryMetodaPomiaruComboBox =
        MakeControl<TComboBox>(this, g, "ParametryMetodaPomiaruComboBox", kEditLeft, y, 150, 24);
    ParametryMetodaPomiaruComboBox->SetStyle(csDropDownList);
    next();
    ParametryRuchOsLabel = Label(this, g, "ParametryRuchOsLabel", kLabelLeft, y, 136, "Ruch w osi");
    ParametryRuchOsComboBox = MakeControl<TComboBox>(this, g, "ParametryRuchOsComboBox", kEditLeft, y, 60, 24);
    ParametryRuchOsComboBox->SetStyle(csDropDownList);
    next();
    ParametryPrzesuwLabel = Label(this, g, "ParametryPrzesuwLabel", kLabelLeft, y, 136, "Przesuw");
    ParametryPrzesuwRealSpinEdit =
        MakeControl<TRealSpinEdit>(this, g, "ParametryPrzesuwRealSpinEdit", kEditLeft, y, kEditWidth, 24);
    ParametryPrzesuwJednostkaLabel = Label(this, g, "ParametryPrzesuwJednostkaLabel", kUnitLeft, y, 50, "mm/min");
    next();
    ParametryCzasPostojuLabel = Label(this, g, "ParametryCzasPostojuLabel", kLabelLeft, y, 136, "Czas postoju");
    ParametryCzasPostojuRealSpinEdit =
        MakeControl<TRealSpinEdit>(this, g, "ParametryCzasPostojuRealSpinEdit", kEditLeft, y, kEditWidth, 24);
    ParametryCzasPostojuJednostkaLabel = Label(this, g, "ParametryCzasPostojuJednostkaLabel", kUnitLeft, y, 40, "s");
    next();
    ParametryPomiar3DCheckBox = MakeControl<TCheckBox>(this, g, "ParametryPomiar3DCheckBox", kEditLeft, y + 2, 150, 20);
    ParametryPomiar3DCheckBox->SetCaption("Pomiar 3D");
    next();
    ParametryKrokLabel = Label(this, g, "ParametryKrokLabel", kLabelLeft, y, 136, "Krok");
    ParametryKrokRealSpinEdit =
        MakeControl<TRealSpinEdit>(this, g, "ParametryKrokRealSpinEdit", kEditLeft, y, kEditWidth, 24);
    ParametryKrokJednostkaLabel = Label(this, g, "ParametryKrokJednostkaLabel", kUnitLeft, y, 40, "mm");
    next();
    ParametryOdjazdLabel = Label(this, g, "ParametryOdjazdLabel", kLabelLeft, y, 136, "Odjazd");
    ParametryOdjazdRealSpinEdit =
        MakeControl<TRealSpinEdit>(this, g, "ParametryOdjazdRealSpinEdit", kEditLeft, y, kEditWidth, 24);
    ParametryOdjazdJednostkaLabel = Label(this, g, "ParametryOdjazdJednostkaLabel", kUnitLeft, y, 40, "mm");
    next();
    ParametryIloscCykliLabel = Label(this, g, "ParametryIloscCykliLabel", kLabelLeft, y, 136, "Ilo\u015B\u0107 cykli");
    ParametryIloscCykliRealSpinEdit =
        MakeControl<TRealSpinEdit>(this, g, "ParametryIloscCykliRealSpinEdit", kEditLeft, y, kEditWidth, 24);
    next();
    ParametryIloscPunktowLabel =
        Label(this, g, "ParametryIloscPunktowLabel", kLabelLeft, y, 136, "Ilo\u015B\u0107 punkt\u00F3w");
    ParametryIloscPunktowRealSpinEdit =
        MakeControl<TRealSpinEdit>(this, g, "ParametryIloscPunktowRealSpinEdit", kEditLeft, y, kEditWidth, 24);
    next();
    ParametryPunktBazowyLabel = Label(this, g, "ParametryPunktBazowyLabel", kLabelLeft, y, 116, "Punkt bazowy");
    // The axis letter sits between the caption and the edit: the caption is cut to 116 wide and
    // ends at 126, and the letter takes 132 to 148. The "X" is a starting text that
    // GenerujProgramCNC replaces with the chosen axis.
    ParametryPunktBazowyLabel_2 = Label(this, g, "ParametryPunktBazowyLabel_2", kEditLeft - 18, y, 16, "X");
    ParametryPunktBazowyRealSpinEdit =
        MakeControl<TRealSpinEdit>(this, g, "ParametryPunktBazowyRealSpinEdit", kEditLeft, y, kEditWidth, 24);
    ParametryPunktBazowyJednostkaLabel = Label(this, g, "ParametryPunktBazowyJednostkaLabel", kUnitLeft, y, 40, "mm");
    next();
    ParametryUkladWspolrzednychLabel = Label(this, g, "ParametryUkladWspolrzednychLabel", kLabelLeft, y, 136,
                                             "Uk\u0142ad wsp\u00F3\u0142rz\u0119dnych");
    ParametryUkladWspolrzednychComboBox =
        MakeControl<TComboBox>(this, g, "ParametryUkladWspolrzednychComboBox", kEditLeft, y, 70, 24);
    ParametryUkladWspolrzednychComboBox->SetStyle(csDropDownList);
    next();
    ParametryRuchJednostronnyCheckBox =
        MakeControl<TCheckBox>(this, g, "ParametryRuchJednostronnyCheckBox", kEditLeft, y + 2, 150, 20);
    ParametryRuchJednostronnyCheckBox->SetCaption("Ruch jednostronny");
    next();
    ParametryTypRadioGroup = MakeControl<TRadioGroup>(this, g, "ParametryTypRadioGroup", kLabelLeft, y + 4, 290, 52);
    ParametryTypRadioGroup->SetColumns(2);
    // The order carries meaning: index 0 is read as TRouteDialect::Iso and index 1 as
    // TRouteDialect::Heidenhain.
    ParametryTypRadioGroup->Items().Add("g code");
    ParametryTypRadioGroup->Items().Add("Heidenhain");
    // The language files translate the method names.
    for (const char* name : {"liniowa", "pielgrzym 1", "pielgrzym 2", "pielgrzym 3"})
        ParametryMetodaPomiaruComboBox->Items().Add(name);
    // Items go in with the order of the route tables, since Parameters passes the selected index
    // on as the axis or coordinate system, and the axis index is used directly on
    // kRouteAxisLetters.
    for (const auto letter : kRouteAxisLetters) ParametryRuchOsComboBox->Items().Add(std::string(letter));
    for (const auto system : kRouteCoordinateSystems)
        ParametryUkladWspolrzednychComboBox->Items().Add(std::string(system));

    TabelaProgramuLabel = Label(this, this, "TabelaProgramuLabel", 328, 4, 200, "Tabela programu");
    TabelaProgramuMemo = MakeControl<TMemo>(this, this, "TabelaProgramuMemo", 328, 28, 304, 392);
    TabelaProgramuMemo->SetScrollBars(ssVertical);
    // Without wrapping, a long program line stays one row in the memo instead of looking like
    // several.
    TabelaProgramuMemo->SetWordWrap(false);

    // Buttons are 72 wide on a shared row at 430. The last one starts at 560 and ends at 632,
    // level with the memo's right edge (328 + 304).
    const auto button = [this](const char* name, int left, const char* caption) {
        TButton* b = MakeControl<TButton>(this, this, name, left, 430, 72, 30);
        b->SetCaption(caption);
        return b;
    };
    PodgladButton = button("PodgladButton", 328, "&Podgl\u0105d");
    DrukujButton = button("DrukujButton", 405, "&Drukuj");
    ZapisButton = button("ZapisButton", 482, "&Zapis");
    ZamknijButton = button("ZamknijButton", 560, "Za&mknij");
    PodgladButton->OnClick = [this](TObject& s) { PodgladButtonClick(s); };
    DrukujButton->OnClick = [this](TObject& s) { DrukujButtonClick(s); };
    ZapisButton->OnClick = [this](TObject& s) { ZapisButtonClick(s); };
    ZamknijButton->OnClick = [this](TObject& s) { ZamknijButtonClick(s); };
    // Esc closes; Enter belongs to the parameters (it takes the typed value
    // into the program), so the dialog has no default button.
    ZamknijButton->Cancel = true;

    // One handler serves the lists, check boxes and number fields, since a change in one of them
    // may affect the others and needs the whole program built again. It is attached after the
    // lists are filled, so filling them builds nothing.
    const auto change = [this](TObject& s) { ParametryMetodaPomiaruComboBoxChange(s); };
    ParametryMetodaPomiaruComboBox->OnChange = change;
    ParametryRuchOsComboBox->OnChange = change;
    ParametryUkladWspolrzednychComboBox->OnChange = change;
    ParametryPomiar3DCheckBox->OnClick = change;
    ParametryRuchJednostronnyCheckBox->OnClick = change;
    for (TRealSpinEdit* e : {ParametryPrzesuwRealSpinEdit, ParametryCzasPostojuRealSpinEdit, ParametryKrokRealSpinEdit,
                             ParametryOdjazdRealSpinEdit, ParametryIloscCykliRealSpinEdit,
                             ParametryIloscPunktowRealSpinEdit, ParametryPunktBazowyRealSpinEdit}) {
        e->OnChange = change;
        // Leaving the field and using its arrows go through the same handler as typing, so the
        // program follows the field's value whichever way it was set.
        e->OnExit = change;
        e->OnUpDownChange = change;
        e->OnKeyDown = [this](TObject& s, uint16_t& key, TShiftState shift) {
            ParametryPrzesuwRealSpinEditKeyDown(s, key, shift);
        };
    }
    ParametryTypRadioGroup->OnClick = [this](TObject& s) { ParametryTypRadioGroupClick(s); };

    OnCreate = [this](TObject& s) { FormCreate(s); };
    OnClose = [this](TObject& s, TCloseAction& a) { FormClose(s, a); };
}

TGcodesForm::~TGcodesForm() = default;

void TGcodesForm::FormCreate(TObject&) {
    {
        // Setting the values below can fire the change handlers while later fields still lack
        // their ranges and values. The flag holds those builds back until the block ends.
        TValueScope updating(updating_, true);
        context_.Language.TranslateForm(*this);
        ParametryMetodaPomiaruComboBox->SetItemIndex(0);
        ParametryRuchOsComboBox->SetItemIndex(0);
        ParametryUkladWspolrzednychComboBox->SetItemIndex(0);

        // The range and precision are set before the value, so the value arrives in a field
        // already prepared for it.
        const auto limits = [](TRealSpinEdit* e, double lo, double hi, double value, int precision) {
            e->SetPrecision(precision);
            e->SetMinValue(lo);
            e->SetMaxValue(hi);
            e->SetIncrement(1);
            e->SetValue(value);
        };
        using L = TRouteLimits;
        // A default-constructed parameter set supplies the starting values, which keeps the dialog
        // in step with the defaults of the program builder's own structure.
        const TRouteParameters d;
        limits(ParametryPrzesuwRealSpinEdit, L::FeedMin, L::FeedMax, d.Feed, 0);
        limits(ParametryCzasPostojuRealSpinEdit, L::DwellMin, L::DwellMax, d.DwellSeconds, 1);
        limits(ParametryKrokRealSpinEdit, L::LengthMin, L::LengthMax, d.Step, 3);
        // The move-away distance depends on the method, so its start comes from the default for
        // method 0, the method selected above, and not from the parameter structure. The tracker
        // moveAway_ below is started with the same method.
        limits(ParametryOdjazdRealSpinEdit, L::LengthMin, L::LengthMax, RouteMoveAwayDefault(0), 3);
        limits(ParametryIloscCykliRealSpinEdit, L::CyclesMin, L::CyclesMax, d.Cycles, 0);
        limits(ParametryIloscPunktowRealSpinEdit, L::PointsMin, L::PointsMax, d.Points, 0);
        limits(ParametryPunktBazowyRealSpinEdit, L::LengthMin, L::LengthMax, d.BasePoint, 3);
        ParametryTypRadioGroup->SetItemIndex(0);
        moveAway_ = TRouteMoveAway(0);
        // Each field takes only its range: a count typed past it is refused at
        // once, before any program is built from it.
        RefuseOutOfRangeInputs(*this, context_.Language, context_.Dialogs);
    }
    // This call must stay outside the block: with updating_ still true it would return at once and
    // leave the memo without a program.
    GenerujProgramCNC();
}

void TGcodesForm::ParametryMetodaPomiaruComboBoxChange(TObject&) {
    if (updating_) return;
    {
        TValueScope updating(updating_, true);
        const int method = ParametryMetodaPomiaruComboBox->GetItemIndex();
        const double entered = ParametryOdjazdRealSpinEdit->GetValue();
        // The tracker gets the new method and the distance now in the field, and answers with the
        // distance to use. It must be asked on every accepted change, not just on a change of
        // method, because it is also how it learns what was entered.
        const double moveAway = moveAway_.AfterChange(method, entered);
        // The field is written back just when the answer differs, so a value the user is still
        // typing is not rewritten needlessly.
        if (moveAway != entered) ParametryOdjazdRealSpinEdit->SetValue(moveAway);
        const bool linear = method == 0;
        // One-way movement belongs to method 0. Choosing another method clears the box as well as
        // disabling it, so returning to method 0 enables it again but leaves it unchecked.
        if (!linear) ParametryRuchJednostronnyCheckBox->SetChecked(false);
        ParametryRuchJednostronnyCheckBox->SetEnabled(linear);
    }
    // The flag has been restored by now, so this one build sees the adjusted distance and check
    // box together.
    GenerujProgramCNC();
}

// Enter takes the typed value into the program without leaving the field. The key is left
// unchanged and the shift state is ignored.
void TGcodesForm::ParametryPrzesuwRealSpinEditKeyDown(TObject& sender, uint16_t& key, TShiftState) {
    if (key == vk::Return) ParametryMetodaPomiaruComboBoxChange(sender);
}

void TGcodesForm::ParametryTypRadioGroupClick(TObject&) {
    // The base point, coordinate system and feed can be edited for the g code type. For Heidenhain
    // they are greyed out but keep their values, which Parameters still reads and which return
    // when g code is chosen again.
    const bool iso = ParametryTypRadioGroup->GetItemIndex() == 0;
    for (TControl* c : std::initializer_list<TControl*>{
             ParametryPunktBazowyLabel, ParametryPunktBazowyLabel_2, ParametryPunktBazowyRealSpinEdit,
             ParametryPunktBazowyJednostkaLabel, ParametryUkladWspolrzednychLabel, ParametryUkladWspolrzednychComboBox,
             ParametryPrzesuwLabel, ParametryPrzesuwRealSpinEdit, ParametryPrzesuwJednostkaLabel})
        c->SetEnabled(iso);
    GenerujProgramCNC();
}

TRouteParameters TGcodesForm::Parameters() {
    TRouteParameters p;
    // A list with nothing selected reports -1; max turns that into 0, the first entry, so the
    // index is not negative when used on a table.
    p.Method = std::max(0, ParametryMetodaPomiaruComboBox->GetItemIndex());
    p.Axis = std::max(0, ParametryRuchOsComboBox->GetItemIndex());
    p.Feed = ParametryPrzesuwRealSpinEdit->GetValue();
    p.DwellSeconds = ParametryCzasPostojuRealSpinEdit->GetValue();
    p.Measure3D = ParametryPomiar3DCheckBox->GetChecked();
    p.Step = ParametryKrokRealSpinEdit->GetValue();
    p.MoveAway = ParametryOdjazdRealSpinEdit->GetValue();
    p.Cycles = ParametryIloscCykliRealSpinEdit->GetValue();
    p.Points = ParametryIloscPunktowRealSpinEdit->GetValue();
    p.BasePoint = ParametryPunktBazowyRealSpinEdit->GetValue();
    p.CoordinateSystem = std::max(0, ParametryUkladWspolrzednychComboBox->GetItemIndex());
    // The method is tested again here, so a checked box cannot give a one-way program for another
    // method, whatever state the control is in.
    p.OneWay = p.Method == 0 && ParametryRuchJednostronnyCheckBox->GetChecked();
    p.Dialect = ParametryTypRadioGroup->GetItemIndex() == 1 ? TRouteDialect::Heidenhain : TRouteDialect::Iso;
    return p;
}

void TGcodesForm::GenerujProgramCNC() {
    if (updating_) return;
    // Held while captions and memo are replaced, so an event they raise cannot start a nested
    // build.
    TValueScope updating(updating_, true);
    const TRouteParameters p = Parameters();
    // The remainder keeps the index inside the letter table even if the list held more entries
    // than the table; for a valid index it changes nothing.
    ParametryPunktBazowyLabel_2->SetCaption(
        std::string(kRouteAxisLetters[static_cast<size_t>(p.Axis) % kRouteAxisLetters.size()]));
    // Units follow the axis, so the length labels and the feed label are rewritten on each build
    // and replace the texts given in the constructor.
    const std::string length(RouteLengthUnit(p.Axis));
    for (TLabel* unit :
         {ParametryKrokJednostkaLabel, ParametryOdjazdJednostkaLabel, ParametryPunktBazowyJednostkaLabel})
        unit->SetCaption(length);
    ParametryPrzesuwJednostkaLabel->SetCaption(std::string(RouteFeedUnit(p.Axis)));
    // The qualifier is needed: inside the class the plain name means this method, which hides the
    // free function that builds the lines. The new program replaces the memo's content, including
    // anything typed into it.
    SetMemoLines(qmx::GenerujProgramCNC(p));
}

// Copies the lines out, so the caller can change its list without touching the memo.
std::vector<std::string> TGcodesForm::MemoLines() const {
    const TStrings& lines = TabelaProgramuMemo->Lines();
    std::vector<std::string> out;
    out.reserve(static_cast<size_t>(lines.Count()));
    for (int i = 0; i < lines.Count(); ++i) out.push_back(lines.Get(i));
    return out;
}

// Replaces the whole content; an empty list leaves the memo empty.
void TGcodesForm::SetMemoLines(const std::vector<std::string>& lines) {
    TStrings& memo = TabelaProgramuMemo->Lines();
    // One update: a program of two million lines must not repaint per line.
    memo.BeginUpdate();
    memo.Clear();
    for (const auto& l : lines) memo.Add(l);
    memo.EndUpdate();
}

void TGcodesForm::ZapisButtonClick(TObject&) {
    std::vector<std::string> lines = MemoLines();
    const TRouteDialect dialect =
        ParametryTypRadioGroup->GetItemIndex() == 1 ? TRouteDialect::Heidenhain : TRouteDialect::Iso;
    // SaveRouteProgram may change the lines it is given, so a copy is kept to tell whether the
    // memo needs refreshing.
    const std::vector<std::string> before = lines;
    // Calling an empty std::function throws, so a missing DataFolder is passed on as an empty
    // folder name.
    SaveRouteProgram(context_.Dialogs, context_.Language, context_.DataFolder ? context_.DataFolder() : std::string(),
                     dialect, lines);
    // The memo is rewritten just when saving changed the text, so it then shows the lines as
    // SaveRouteProgram left them. An unchanged program of many lines is not loaded again.
    if (lines != before) {
        TValueScope updating(updating_, true);
        SetMemoLines(lines);
    }
}

// Shared by preview (false) and print (true). A false result from the report brings up the same
// error message in both cases.
void TGcodesForm::RunReport(bool print) {
    // A listing not printed is said, as every print of the program says it.
    if (!context_.Report.PrintRouteReport(MemoLines(), print))
        context_.Dialogs.MessageBox(context_.Language.GetLanguageText("ErrDrukRap"),
                                    context_.Language.GetLanguageText("ErrInfo"), TMsgButtons::OK, TMsgIcon::Error);
}

void TGcodesForm::PodgladButtonClick(TObject&) { RunReport(false); }

void TGcodesForm::DrukujButtonClick(TObject&) { RunReport(true); }

// Setting a modal result ends the modal loop. Esc presses this button too, so both ways of closing
// give mrOk.
void TGcodesForm::ZamknijButtonClick(TObject&) { SetModalResult(mrOk); }

// Runs on closing: the reset flag is raised for the measuring bar, and caFree has the form freed,
// so a pointer to it must not be used afterwards.
void TGcodesForm::FormClose(TObject&, TCloseAction& action) {
    context_.Fields.MeasuringBarReset = true;
    action = caFree;
}

// ---- TRouteDialogs -------------------------------------------------------------------

TRouteDialogs::TRouteDialogs(const TRouteDialogContext& context)
    : context_(context), form_([this] { return new TGcodesForm(&context_.Application, context_); }) {}

TRouteDialogs::~TRouteDialogs() = default;

// form_ gets its dialog from the function given in the constructor. That function captures this
// and passes on context_, so this object has to stay alive and in place while form_ is in use.
bool TRouteDialogs::ShowGcodesForm() { return form_.ShowModal(); }

}  // namespace qmx
