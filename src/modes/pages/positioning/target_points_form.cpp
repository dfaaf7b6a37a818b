/*
 * Lets the operator generate, type, load, save and delete positioning target points in a modal
 * dialog. The work is done on EditedPoints, a copy made in FormCreate; only ZastosujButtonClick
 * writes it back to the context. Text typed in the table waits in pending_ until TakeCellEdit
 * settles it, so the push button handlers, except that of Anuluj, call it before they look at the
 * list. Handlers that change the list end in RefreshPointsGrid, which rebuilds the table and the
 * buttons' states from it. Points are stored in a unit of their own and converted to and from the
 * display unit at the edges.
 */
#include "modes/pages/positioning/target_points_form.h"

#include <algorithm>
#include <exception>

#include "core/controls/control_placement.h"
#include "core/controls/real_spin_edit.h"
#include "core/controls/table_cells.h"
#include "core/language.h"
#include "core/main_state.h"
#include "core/message_boxes.h"
#include "modes/run/positioning/target_points.h"
#include "platform/controls/extctrls.h"
#include "platform/controls/stdctrls.h"

namespace qmx {

namespace {

// The points table: an edit is taken when its in-place editor closes by
// Enter or by moving to another cell, and dropped by Escape.
class TPointsGrid : public TStringGrid {
public:
    TPointsGrid(TComponent* owner, TPunktyForm& form) : TStringGrid(owner), form_(form) {}

    void DoKeyDown(uint16_t& key, TShiftState shift) override {
        // The editor's state and the key are noted before the base class runs, because it may
        // close the editor and change the key. Only a key that closed an open editor counts: Enter
        // finds it open before and closed after, and the edit is taken; a letter leaves it open
        // and nothing happens here.
        const bool editing = GetEditorMode();
        const uint16_t pressed = key;
        TStringGrid::DoKeyDown(key, shift);
        if (!editing || GetEditorMode()) return;
        if (pressed == vk::Escape) form_.DropCellEdit();
        else form_.TakeCellEdit();
    }

protected:
    bool SelectCell(int col, int row) override {
        if (!TStringGrid::SelectCell(col, row)) return false;
        // Leaving the edited cell takes its edit; the refill after it sets
        // the row the table selects.
        if (GetEditorMode()) {
            // Closed before the edit is taken, so that a selection made by the refill finds no
            // open editor here and passes.
            HideEditor();
            form_.TakeCellEdit();
            // The move is refused because the refill may have changed the rows and has chosen a
            // row itself; allowing it would put the selection back on the clicked cell.
            return false;
        }
        return true;
    }

private:
    TPunktyForm& form_;
};

// The same offsets as in the constructor's layout: an edit at 150, 12 that is 130 wide puts its
// label at 286, 16.
void PlaceUnitLabel(TLabel& label, const TRealSpinEdit& edit) {
    label.SetLeft(edit.GetLeft() + edit.GetWidth() + 6);
    label.SetTop(edit.GetTop() + 4);
}

}  // namespace

// clang-format off
QMX_BEGIN_CLASS(TPunktyForm, TForm)
QMX_END_CLASS()
// clang-format on

TPunktyForm::TPunktyForm(TComponent* owner, const TTargetPointsContext& context) : TForm(owner), context_(context) {
    // The constructor only lays out and wires the controls. Values, units and the other ranges
    // come in FormCreate, the picture and column widths in FormShow.
    SetName("PunktyForm");
    SetCaption("Punkty Pozycjonowania");
    SetBorderStyle(bsDialog);
    SetPosition(poMainFormCenter);
    SetClientWidth(610);
    SetClientHeight(420);
    Font().SetName("Arial");
    Font().SetHeight(-13);

    // Left: the generation's parameters.
    ParametryPunktStartowyLabel = MakeControl<TLabel>(this, this, "ParametryPunktStartowyLabel", 12, 16, 130, 16);
    ParametryPunktStartowyLabel->SetCaption("Punkt startowy");
    ParametryPunktStartowyRealSpinEdit =
        MakeControl<TRealSpinEdit>(this, this, "ParametryPunktStartowyRealSpinEdit", 150, 12, 130, 24);
    ParametryPunktStartowyJednostkaLabel =
        MakeControl<TLabel>(this, this, "ParametryPunktStartowyJednostkaLabel", 286, 16, 40, 16);

    // Each radio pair on a panel of its own: a pair is one choice.
    ParametryKoniecPanel = MakeControl<TPanel>(this, this, "ParametryKoniecPanel", 4, 44, 330, 64);
    ParametryKoniecPanel->SetBevelOuter(bvNone);
    ParametryKoniecPanel->SetCaption("");
    ParametryDystansRadioButton =
        MakeControl<TRadioButton>(this, ParametryKoniecPanel, "ParametryDystansRadioButton", 8, 6, 136, 20);
    ParametryDystansRadioButton->SetCaption("Dystans");
    ParametryDystansRealSpinEdit =
        MakeControl<TRealSpinEdit>(this, ParametryKoniecPanel, "ParametryDystansRealSpinEdit", 146, 4, 130, 24);
    ParametryDystansJednostkaLabel =
        MakeControl<TLabel>(this, ParametryKoniecPanel, "ParametryDystansJednostkaLabel", 282, 8, 40, 16);
    ParametryPunktKoncowyRadioButton =
        MakeControl<TRadioButton>(this, ParametryKoniecPanel, "ParametryPunktKoncowyRadioButton", 8, 36, 136, 20);
    ParametryPunktKoncowyRadioButton->SetCaption("Punkt koncowy");
    ParametryPunktKoncowyRealSpinEdit =
        MakeControl<TRealSpinEdit>(this, ParametryKoniecPanel, "ParametryPunktKoncowyRealSpinEdit", 146, 34, 130, 24);
    // Range and precision are fixed here, whatever the unit; the loop in FormCreate that sets them
    // by the unit covers the start, distance and step fields and not this one.
    ParametryPunktKoncowyRealSpinEdit->SetPrecision(3);
    ParametryPunktKoncowyRealSpinEdit->SetMinValue(-50000);
    ParametryPunktKoncowyRealSpinEdit->SetMaxValue(50000);
    ParametryPunktKoncowyJednostkaLabel =
        MakeControl<TLabel>(this, ParametryKoniecPanel, "ParametryPunktKoncowyJednostkaLabel", 282, 38, 40, 16);

    ParametryKrokPanel = MakeControl<TPanel>(this, this, "ParametryKrokPanel", 4, 112, 330, 64);
    ParametryKrokPanel->SetBevelOuter(bvNone);
    ParametryKrokPanel->SetCaption("");
    ParametryOdstepRadioButton =
        MakeControl<TRadioButton>(this, ParametryKrokPanel, "ParametryOdstepRadioButton", 8, 6, 136, 20);
    ParametryOdstepRadioButton->SetCaption("Odst\u0119p");
    ParametryOdstepRealSpinEdit =
        MakeControl<TRealSpinEdit>(this, ParametryKrokPanel, "ParametryOdstepRealSpinEdit", 146, 4, 130, 24);
    ParametryOdstepJednostkaLabel =
        MakeControl<TLabel>(this, ParametryKrokPanel, "ParametryOdstepJednostkaLabel", 282, 8, 40, 16);
    ParametryLiczbaPunktowRadioButton =
        MakeControl<TRadioButton>(this, ParametryKrokPanel, "ParametryLiczbaPunktowRadioButton", 8, 36, 136, 20);
    ParametryLiczbaPunktowRadioButton->SetCaption("Liczba punkt\u00F3w");
    ParametryLiczbaPunktowRealSpinEdit =
        MakeControl<TRealSpinEdit>(this, ParametryKrokPanel, "ParametryLiczbaPunktowRealSpinEdit", 146, 34, 130, 24);

    ParametryObliczButton = MakeControl<TButton>(this, this, "ParametryObliczButton", 12, 186, 100, 28);
    ParametryObliczButton->SetCaption("O&blicz");
    ParametryWczytajButton = MakeControl<TButton>(this, this, "ParametryWczytajButton", 118, 186, 100, 28);
    ParametryWczytajButton->SetCaption("&Wczytaj");
    ParametryZapiszButton = MakeControl<TButton>(this, this, "ParametryZapiszButton", 224, 186, 100, 28);
    ParametryZapiszButton->SetCaption("&Zapisz");
    ParametryImage = MakeControl<TImage>(this, this, "ParametryImage", 12, 224, 312, 150);
    ParametryImage->SetStretch(true);

    // Right: the table of points.
    TabelaPunktowStringGrid = new TPointsGrid(this, *this);
    // Made by hand because its constructor also takes the form, to which it reports taken and
    // dropped edits.
    TabelaPunktowStringGrid->SetName("TabelaPunktowStringGrid");
    TabelaPunktowStringGrid->SetParent(this);
    TabelaPunktowStringGrid->SetBounds(344, 12, 254, 324);
    TabelaPunktowStringGrid->SetColCount(2);
    TabelaPunktowStringGrid->SetFixedCols(1);
    // A header and one row, the least a grid with a fixed row can have; RefreshPointsGrid sets the
    // real count.
    TabelaPunktowStringGrid->SetRowCount(2);
    TabelaPunktowStringGrid->SetFixedRows(1);
    TabelaPunktowStringGrid->SetDefaultRowHeight(20);
    // The grid paints no cell contents itself; OnDrawCell does it through DrawTableCell.
    TabelaPunktowStringGrid->SetDefaultDrawing(false);
    // Editing is on for the whole grid, but column 0 is fixed, so only the values in column 1 can
    // be typed over.
    TabelaPunktowStringGrid->SetOptions({goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goEditing});
    TabelaPunktowUsunPunktButton = MakeControl<TButton>(this, this, "TabelaPunktowUsunPunktButton", 344, 342, 124, 28);
    TabelaPunktowUsunPunktButton->SetCaption("&Usu\u0144 punkt");
    TabelaPunktowUsunWszystkieButton =
        MakeControl<TButton>(this, this, "TabelaPunktowUsunWszystkieButton", 474, 342, 124, 28);
    TabelaPunktowUsunWszystkieButton->SetCaption("Usu\u0144 wszyst&kie");

    ZastosujButton = MakeControl<TButton>(this, this, "ZastosujButton", 400, 382, 96, 28);
    ZastosujButton->SetCaption("&Zastosuj");
    AnulujButton = MakeControl<TButton>(this, this, "AnulujButton", 502, 382, 96, 28);
    AnulujButton->SetCaption("&Anuluj");
    // Makes Escape act as a click on this button.
    AnulujButton->Cancel = true;

    // One handler serves both pairs: it reads the state of each pair anew and does not need to
    // know which button was clicked.
    for (TRadioButton* r : {ParametryDystansRadioButton, ParametryPunktKoncowyRadioButton, ParametryOdstepRadioButton,
                            ParametryLiczbaPunktowRadioButton})
        r->OnClick = [this](TObject& s) { RadioClick(s); };
    ParametryObliczButton->OnClick = [this](TObject& s) { ParametryObliczButtonClick(s); };
    ParametryWczytajButton->OnClick = [this](TObject& s) { ParametryWczytajButtonClick(s); };
    ParametryZapiszButton->OnClick = [this](TObject& s) { ParametryZapiszButtonClick(s); };
    // Typing only records the text in pending_; the list changes when the edit is taken.
    TabelaPunktowStringGrid->OnSetEditText = [this](TObject& s, int c, int r, const std::string& v) {
        TabelaPunktowStringGridSetEditText(s, c, r, v);
    };
    TabelaPunktowStringGrid->OnDrawCell = [this](TObject& s, int c, int r, const TRect& rect, TGridDrawState st) {
        TabelaPunktowStringGridDrawCell(s, c, r, rect, st);
    };
    TabelaPunktowUsunPunktButton->OnClick = [this](TObject& s) { TabelaPunktowUsunPunktButtonClick(s); };
    TabelaPunktowUsunWszystkieButton->OnClick = [this](TObject& s) { TabelaPunktowUsunWszystkieButtonClick(s); };
    ZastosujButton->OnClick = [this](TObject& s) { ZastosujButtonClick(s); };
    AnulujButton->OnClick = [this](TObject& s) { AnulujButtonClick(s); };
    OnCreate = [this](TObject& s) { FormCreate(s); };
    OnShow = [this](TObject& s) { FormShow(s); };
    OnClose = [this](TObject& s, TCloseAction& a) { FormClose(s, a); };
}

TPunktyForm::~TPunktyForm() = default;

std::string TPunktyForm::Text(const char* key) const { return context_.Language.GetLanguageText(key); }

void TPunktyForm::ShowError(const char* key) const {
    TMessageBoxes(context_.Dialogs, context_.Language).ShowErrorText(key);
}

// Worked out anew at each call and not kept, so it follows the settings in force. Without a Units
// callback the default settings decide.
int TPunktyForm::UnitIndex() const {
    return IndeksJednostki(context_.Units ? context_.Units() : TUnitSettings{}, false);
}

void TPunktyForm::FormCreate(TObject&) {
    // Translated before the unit names are written into their labels, so that those captions are
    // the last ones set.
    context_.Language.TranslateForm(*this);
    // A copy, so that closing with Anuluj leaves the context's points as they were.
    EditedPoints.Assign(context_.TargetPoints);
    const int unit = UnitIndex();
    const TTargetSpinSetup setup = TargetPointsSpinSetup(unit);
    for (TRealSpinEdit* e :
         {ParametryPunktStartowyRealSpinEdit, ParametryDystansRealSpinEdit, ParametryOdstepRealSpinEdit}) {
        e->SetMinValue(setup.MinValue);
        e->SetMaxValue(setup.MaxValue);
        e->SetIncrement(setup.Increment);
        e->SetPrecision(setup.Precision);
    }
    // A count is a whole number: no decimals, steps of 1, at least 2 points and at most what the
    // generator allows. It starts at 5.
    ParametryLiczbaPunktowRealSpinEdit->SetPrecision(0);
    ParametryLiczbaPunktowRealSpinEdit->SetIncrement(1);
    ParametryLiczbaPunktowRealSpinEdit->SetMinValue(2);
    ParametryLiczbaPunktowRealSpinEdit->SetMaxValue(kMaxGeneratedTargets);
    ParametryLiczbaPunktowRealSpinEdit->SetValue(5);
    // The mask drops all but the low seven bits and the remainder keeps the index inside the
    // table: 0x81 becomes 1 before the remainder is taken. RefreshPointsGrid names the unit in the
    // same way, and the two must agree.
    const std::string name(kUnitNames[static_cast<size_t>(unit & 0x7f) % kUnitNames.size()]);
    for (TLabel* l : {ParametryPunktStartowyJednostkaLabel, ParametryDystansJednostkaLabel,
                      ParametryPunktKoncowyJednostkaLabel, ParametryOdstepJednostkaLabel})
        l->SetCaption(name);
    PlaceUnitLabel(*ParametryPunktStartowyJednostkaLabel, *ParametryPunktStartowyRealSpinEdit);
    // Hiding the picture here also keeps FormShow from loading it, as it loads only into a visible
    // one.
    if (context_.RotaryMode && context_.RotaryMode()) ParametryImage->SetVisible(false);
    ParametryOdstepRadioButton->SetChecked(true);
    ParametryDystansRadioButton->SetChecked(true);
    // Called outright, so the fields are enabled to match the two choices whether or not
    // SetChecked raised a click.
    RadioClick(*this);
    RefreshPointsGrid();
    // Every numeric field takes only its range; the rest is refused with its message.
    RefuseOutOfRangeInputs(*this, context_.Language, context_.Dialogs);
}

void TPunktyForm::FormShow(TObject&) {
    // A set-up picture missing from the library leaves the picture empty;
    // the dialog opens all the same.
    if (context_.LoadPicture && context_.PictureName && ParametryImage->GetVisible()) try {
            context_.LoadPicture(*ParametryImage, context_.PictureName());
        } catch (const std::exception&) {}
    TStringGrid& g = *TabelaPunktowStringGrid;
    const int first = (g.ClientWidth() - kGridScrollMargin) / 3;
    g.SetColWidths(0, first);
    g.SetColWidths(1, std::max(0, g.ClientWidth() - first - 2 * g.GetGridLineWidth()));
}

void TPunktyForm::FormClose(TObject&, TCloseAction& action) {
    // Set on every close, after Anuluj as well as after Zastosuj.
    context_.Fields.MeasuringBarReset = true;
    EditedPoints.Clear();
    // The form is freed once closed, so whatever must outlast it has to be in the context by now;
    // ZastosujButtonClick copies the points before it ends the dialog.
    action = caFree;
}

void TPunktyForm::RadioClick(TObject&) {
    // Asking one button of a pair is enough, since the two share a panel and exclude each other.
    // With Dystans checked the distance field and its unit are enabled and the end point is
    // greyed; the step and count pair works the same way.
    const bool distance = ParametryDystansRadioButton->GetChecked();
    ParametryDystansRealSpinEdit->SetEnabled(distance);
    ParametryDystansJednostkaLabel->SetEnabled(distance);
    ParametryPunktKoncowyRealSpinEdit->SetEnabled(!distance);
    ParametryPunktKoncowyJednostkaLabel->SetEnabled(!distance);
    const bool step = ParametryOdstepRadioButton->GetChecked();
    ParametryOdstepRealSpinEdit->SetEnabled(step);
    ParametryOdstepJednostkaLabel->SetEnabled(step);
    ParametryLiczbaPunktowRealSpinEdit->SetEnabled(!step);
}

void TPunktyForm::ParametryObliczButtonClick(TObject&) {
    // Settles a typed cell first; otherwise its text would stay pending and be applied later to a
    // row of the newly generated list.
    TakeCellEdit();
    TTargetGenerationInput in;
    in.ByStep = ParametryOdstepRadioButton->GetChecked();
    in.ByDistance = ParametryDystansRadioButton->GetChecked();
    in.Start = ParametryPunktStartowyRealSpinEdit->GetValue();
    in.Distance = ParametryDystansRealSpinEdit->GetValue();
    in.Step = ParametryOdstepRealSpinEdit->GetValue();
    in.End = ParametryPunktKoncowyRealSpinEdit->GetValue();
    // Adding a half before the cut rounds to the nearest whole number, so 4.9999 gives 5 and not
    // 4. This holds for positive values, and the field starts at 2.
    in.Count = static_cast<int>(ParametryLiczbaPunktowRealSpinEdit->GetValue() + 0.5);
    const TTargetGeneration g = GenerateTargets(in);
    // On an error the list is left alone: it is cleared only once the new values are there.
    if (!g.ErrorKey.empty()) {
        ShowError(g.ErrorKey.c_str());
    } else {
        const int unit = UnitIndex();
        EditedPoints.Clear();
        // The fields, and so the generated values, are in the display unit; the list takes them
        // converted.
        for (double v : g.Values) EditedPoints.Add().Dystans = FromDisplayUnit(unit, v);
        // Distance and step are written back only where the generation changed them, so an
        // unchanged field keeps what the operator entered. The count is always written, which
        // fills it in when the points were made by step.
        if (g.Distance != in.Distance) ParametryDystansRealSpinEdit->SetValue(g.Distance);
        if (g.Step != in.Step) ParametryOdstepRealSpinEdit->SetValue(g.Step);
        ParametryLiczbaPunktowRealSpinEdit->SetValue(g.Count);
    }
    RefreshPointsGrid();
}

std::string TPunktyForm::FileTitle() const { return FileDialogTitle(Text("FilePozPunktDane")); }

std::string TPunktyForm::FileFilter() const {
    // The two texts are joined without a separator, so the language entries must bring the one the
    // filter needs. The extension is handed over twice, for two places in the pattern.
    return FillLanguagePattern(Text("FilePozPunktDane"), {"txt", "txt"}) + Text("FileAll");
}

void TPunktyForm::ParametryWczytajButtonClick(TObject&) {
    TakeCellEdit();
    TFileDialogOptions o;
    o.Title = FileTitle();
    o.Filter = FileFilter();
    if (context_.LastPointsFile) o.InitialDir = PointsFileFolder(*context_.LastPointsFile);
    const TFileDialogResult r = context_.Dialogs.OpenFile(o);
    if (!r.Ok) return;
    // Remembered as soon as a file is chosen, even if reading it then fails, so the next dialog
    // opens in the same folder.
    if (context_.LastPointsFile) *context_.LastPointsFile = r.FileName;
    // Reads straight into the edited list. The refill at the end therefore runs after a failure
    // too, and shows what the list then holds.
    if (!LoadPointsFile(EditedPoints, r.FileName)) {
        ShowError("ErrBladOdczPlikDane");
    } else {
        ParametryLiczbaPunktowRealSpinEdit->SetValue(EditedPoints.Count());
        // An empty file has no first point to show as the start, so the start field keeps its
        // value.
        if (EditedPoints.Count() > 0)
            ParametryPunktStartowyRealSpinEdit->SetValue(ToDisplayUnit(UnitIndex(), EditedPoints[0].Dystans));
    }
    RefreshPointsGrid();
}

void TPunktyForm::ParametryZapiszButtonClick(TObject&) {
    // A cell still being typed is taken first, so the file holds what the operator sees.
    TakeCellEdit();
    TFileDialogOptions o;
    o.Title = FileTitle();
    o.Filter = FileFilter();
    // Without a remembered file the folder and the proposed name are worked out from an empty
    // path.
    const std::string last = context_.LastPointsFile ? *context_.LastPointsFile : std::string();
    o.InitialDir = PointsFileFolder(last);
    o.FileName = PointsFileProposedName(last, Text("FilePozPunkt"));
    o.DefaultExt = "txt";
    o.OverwritePrompt = true;
    const TFileDialogResult r = context_.Dialogs.SaveFile(o);
    if (!r.Ok) return;
    // Unlike loading, saving remembers the file only after it was written successfully.
    if (!SavePointsFile(EditedPoints, r.FileName)) ShowError("ErrBladZapPlikDane");
    else if (context_.LastPointsFile) *context_.LastPointsFile = r.FileName;
}

void TPunktyForm::TabelaPunktowStringGridSetEditText(TObject&, int col, int row, const std::string& value) {
    // Column 0 holds the row's number, which is not a value. Each new text replaces the one
    // before, so only the latest is pending.
    if (col != 1) return;
    pending_ = TPendingEdit{row, value};
}

void TPunktyForm::TakeCellEdit() {
    if (!pending_) return;
    const TPendingEdit edit = *pending_;
    // Cleared before the editor closes and the table refills: either may lead back here, and a
    // second call must find nothing to do. The copy keeps the row and text for the steps below.
    pending_.reset();
    TabelaPunktowStringGrid->HideEditor();
    // A point closed as shown keeps its value: the table rounds it by the unit.
    const int index = edit.Row - 1;
    // Row 1 is point 0. With 3 points, the empty last row is 4 and gives index 3, which fails this
    // test and goes on to EditTargetCell. The comparison matters for rounded values: if 1.23456 is
    // shown as 1.235, opening and closing the cell would otherwise store 1.235.
    if (index >= 0 && index < EditedPoints.Count() &&
        edit.Text ==
            FormatInUnit(context_.Units ? context_.Units() : TUnitSettings{}, UnitIndex(),
                         EditedPoints[index].Dystans)) {
        RefreshPointsGrid();
        return;
    }
    // After a refusal the refill overwrites the rejected text with the stored value, so the table
    // again matches the list.
    if (!EditTargetCell(EditedPoints, edit.Row, edit.Text, UnitIndex())) ShowError("ErrBladWprWartLiczb");
    RefreshPointsGrid();
}

void TPunktyForm::DropCellEdit() {
    pending_.reset();
    // The typed text is already in the grid's cell; the refill puts the stored value back over it.
    RefreshPointsGrid();
}

void TPunktyForm::TabelaPunktowStringGridDrawCell(TObject&, int col, int row, const TRect& rect, TGridDrawState state) {
    DrawTableCell(*TabelaPunktowStringGrid, col, row, rect, state);
}

// Rebuilds the whole table from EditedPoints, so no caller has to update single cells. It also
// ends any selection the operator had, as the last row is selected each time.
void TPunktyForm::RefreshPointsGrid() {
    TStringGrid& g = *TabelaPunktowStringGrid;
    const int unit = UnitIndex();
    const TUnitSettings units = context_.Units ? context_.Units() : TUnitSettings{};
    const int n = EditedPoints.Count();
    // A header, the points and one empty row for a new point: 3 points make 5 rows, with the
    // points in rows 1 to 3 and the empty one in row 4.
    g.SetRowCount(n + 2);
    g.SetCells(0, 0, Text("InfoNr"));
    g.SetCells(
        1, 0,
        Text("InfoPunkt") + " [" + std::string(kUnitNames[static_cast<size_t>(unit & 0x7f) % kUnitNames.size()]) + "]");
    for (int i = 0; i < n; ++i) {
        // Points are numbered from 0, one less than their row.
        g.SetCells(0, i + 1, std::to_string(i));
        g.SetCells(1, i + 1, FormatInUnit(units, unit, EditedPoints[i].Dystans));
    }
    g.SetCells(0, n + 1, Text("InfoNowy"));
    g.SetCells(1, n + 1, "");
    // Leaves the selection on the value cell of the empty row, ready for the next point to be
    // typed.
    g.SetRow(n + 1);
    g.SetCol(1);
    g.Invalidate();
    UpdatePointButtons();
}

// With an empty list there is nothing to delete, save or apply. Runs at the end of each refill, so
// the buttons follow the list.
void TPunktyForm::UpdatePointButtons() {
    const bool any = EditedPoints.Count() > 0;
    for (TButton* b :
         {TabelaPunktowUsunPunktButton, TabelaPunktowUsunWszystkieButton, ZastosujButton, ParametryZapiszButton})
        b->SetEnabled(any);
}

void TPunktyForm::TabelaPunktowUsunPunktButtonClick(TObject&) {
    TakeCellEdit();
    const int row = TabelaPunktowStringGrid->GetRow();
    // The header and the empty last row are not points: with 3 points, rows 1 to 3 delete points 0
    // to 2 and row 4 deletes nothing.
    if (row >= 1 && row - 1 < EditedPoints.Count()) EditedPoints.Delete(row - 1);
    RefreshPointsGrid();
}

void TPunktyForm::TabelaPunktowUsunWszystkieButtonClick(TObject&) {
    TakeCellEdit();
    // Counted after the edit is taken, and before the question, so that nobody is asked about an
    // empty list.
    if (EditedPoints.Count() == 0) return;
    // Anything but OK, closing the box included, keeps the points.
    if (context_.Dialogs.MessageBox(Text("InfoUsunWszPunkt"), Text("InfoPyt"), TMsgButtons::OKCancel,
                                    TMsgIcon::Question) != mrOk)
        return;
    EditedPoints.Clear();
    RefreshPointsGrid();
}

void TPunktyForm::ZastosujButtonClick(TObject&) {
    TakeCellEdit();
    // Tested after the edit is taken, because that is the list to be applied. An empty one is
    // refused with a message and the dialog stays open; the lines below rely on a first point.
    if (EditedPoints.Count() == 0) {
        ShowError("ErrZaMalPunkt");
        return;
    }
    context_.TargetPoints.Assign(EditedPoints);
    // The callback gets the first point in the display unit, not in the stored one.
    if (context_.SetStartPointShown) context_.SetStartPointShown(ToDisplayUnit(UnitIndex(), EditedPoints[0].Dystans));
    // Comes last because it ends the dialog, and FormClose then empties EditedPoints.
    SetModalResult(mrOk);
}

void TPunktyForm::AnulujButtonClick(TObject&) {
    // The typed text is dropped, not taken, so an unfinished number brings up no error message on
    // the way out.
    pending_.reset();
    SetModalResult(mrCancel);
}

// ---- TTargetPointsDialog ---------------------------------------------------------

TTargetPointsDialog::TTargetPointsDialog(const TTargetPointsContext& context)
    : context_(context), form_([this] { return new TPunktyForm(&context_.Application, context_); }) {}

TTargetPointsDialog::~TTargetPointsDialog() = default;

// Nothing is copied back here: an applied list has been put into the context's TargetPoints before
// the form closes.
bool TTargetPointsDialog::ShowTargetPoints() {
    // Whatever the operator chose, the dialog was shown.
    return form_.ShowModal();
}

}  // namespace qmx
