/*
 * Connects visual controls to the fields and records of a dataset through data links. Link
 * callbacks refresh what is shown, and operator input goes the other way, by asking the link to
 * start editing and then writing to a field. The edit and the memo share one text binding that
 * holds typed text until the link asks for it, while the grid writes to the field on every editor
 * change. Flags set during a refresh keep it from being taken for operator input. Each link owner
 * clears its callbacks on destruction, because they capture the owner.
 */
#include "platform/controls/dbctrls.h"

#include <algorithm>

#include "platform/controls/buttons.h"
#include "platform/controls/forms.h"
#include "platform/rtl/dialogs.h"
#include "platform/rtl/value_scope.h"

namespace qmx {

// ---- TFieldDataLink ------------------------------------------------------------------

TField* TFieldDataLink::Field() const {
    // Looked up afresh on every call, so a closed dataset or a changed name takes effect at once;
    // callers must expect nullptr.
    TDataSet* ds = DataSet();
    if (!ds || !ds->Active() || FieldName.empty()) return nullptr;
    return ds->FindField(FieldName);
}

// The Field() test has to come first, because the data source is then used without a null check.
// Without automatic editing this is true only while the dataset is already being edited.
bool TFieldDataLink::CanModify() const {
    if (!Field()) return false;
    return Editing() || GetDataSource()->GetAutoEdit();
}

namespace {

// The text a bound control shows for the current record.
std::string FieldText(const TFieldDataLink& link) {
    TField* f = link.Field();
    if (!f) return {};
    // An empty dataset in browse state has no record to show. One in insert state does, so its new
    // values are still read below.
    TDataSet& ds = f->DataSet();
    if (ds.IsEmpty() && ds.State() == TDataSetState::dsBrowse) return {};
    // String and memo fields give their plain text; the other types give their display form.
    return f->DataType() == TFieldType::ftMemo || f->DataType() == TFieldType::ftString ? f->AsString()
                                                                                        : f->DisplayText();
}

}  // namespace

// ---- TDBEdit ------------------------------------------------------------------------

// ---- bound text ---------------------------------------------------------------------

TFieldTextBinding::TFieldTextBinding(TControl control) : control_(std::move(control)) {
    // These callbacks capture this, so the binding must stay at one address while the link can
    // call them.
    link_.OnActiveChange = [this] { Load(); };
    link_.OnDataChange = [this] { Load(); };
    link_.OnEditingChange = [this] {
        // A new record starts empty.
        TDataSet* ds = link_.DataSet();
        // Text already typed (dirty_) is kept, and loading_ blocks a reload while Change() is
        // itself starting the edit.
        if (!loading_ && ds && ds->State() == TDataSetState::dsInsert && !dirty_) Load();
        ApplyReadOnly();
    };
    // Writes the field only when the operator changed the text, so an untouched control never
    // rewrites its value. If SetAsString throws, the reset of dirty_ below is skipped and the text
    // still counts as unwritten.
    link_.OnUpdateData = [this] {
        if (!dirty_) return;
        if (TField* f = link_.Field()) f->SetAsString(control_.GetText());
        dirty_ = false;
    };
    // With no source attached yet the link cannot modify anything, so the control starts
    // read-only.
    ApplyReadOnly();
}

TFieldTextBinding::~TFieldTextBinding() {
    // Keeps the link from calling into a binding that is being destroyed.
    link_.OnActiveChange = link_.OnDataChange = link_.OnEditingChange = link_.OnUpdateData = nullptr;
}

// The binding is not a component itself, so the owning control is registered for the source's
// removal notice and must forward it to Notification().
void TFieldTextBinding::SetDataSource(TDataSource* source, TComponent* control) {
    if (source == link_.GetDataSource()) return;
    link_.SetDataSource(source);
    if (source) source->FreeNotification(control);
    Load();
}

// Reloading replaces the shown text and clears dirty_, so typed text not yet written to the old
// field is dropped.
void TFieldTextBinding::SetDataField(const std::string& name) {
    link_.FieldName = name;
    Load();
}

// Detaches the link when its source goes away, so that no pointer to a destroyed source is kept.
void TFieldTextBinding::Notification(TComponent* component, TOperation operation) {
    if (operation == opRemove && component && component == link_.GetDataSource()) link_.SetDataSource(nullptr);
}

// The caller's wish is kept apart from the state in effect, so it survives the dataset closing and
// opening again.
void TFieldTextBinding::SetUserReadOnly(bool v) {
    userReadOnly_ = v;
    ApplyReadOnly();
}

// Read-only when either side demands it. With userReadOnly_ false and no open dataset the control
// is read-only; once the field is available and the source edits automatically, it becomes
// writable without another call.
void TFieldTextBinding::ApplyReadOnly() { control_.SetReadOnly(userReadOnly_ || !link_.CanModify()); }

void TFieldTextBinding::Load() {
    {
        // A Change() raised by SetText returns early while this is set, so showing a record
        // neither starts editing nor marks the text dirty.
        TValueScope loading(loading_, true);
        control_.SetText(FieldText(link_));
    }
    dirty_ = false;
    control_.ClearModified();
    ApplyReadOnly();
}

// Answers whether the control's text stands. False means the record's value was put back, and the
// calling control then skips its inherited Change(). Changes made by a load answer true, so they
// still reach it.
bool TFieldTextBinding::Change() {
    if (loading_) return true;
    if (!link_.Editing()) {
        // Typing starts editing when the source edits automatically;
        // otherwise the record's value comes back.
        const std::string typed = control_.GetText();
        // Starting the edit can fire the link's callbacks, which reload the control. The flag
        // keeps those reloads from coming back here as typing, and it must be cleared on every way
        // out, the exception included.
        loading_ = true;
        bool editing = false;
        try {
            editing = link_.Edit();
        } catch (...) {
            loading_ = false;
            Load();
            throw;
        }
        loading_ = false;
        if (!editing) {
            Load();
            return false;
        }
        // A reload during Edit() may have replaced the typed text. If the record holds "a" and the
        // operator made it "ab", the control could show "a" again here, so "ab" is put back.
        if (control_.GetText() != typed) control_.SetText(typed);
    }
    dirty_ = true;
    return true;
}

// ---- TDBEdit, TDBMemo ---------------------------------------------------------------

// clang-format off
QMX_BEGIN_CLASS(TDBEdit, TEdit)
    .Obj("DataSource", &TDBEdit::GetDataSource, &TDBEdit::SetDataSource)
    .Str("DataField", &TDBEdit::GetDataField, &TDBEdit::SetDataField)
QMX_END_CLASS()
// clang-format on

TDBEdit::TDBEdit(TComponent* owner)
    : TEdit(owner),
      binding_({[this] { return GetText(); }, [this](const std::string& t) { SetText(t); },
                [this](bool v) { TEdit::SetReadOnly(v); }, [this] { Modified = false; }}) {}

// The inherited change handling runs only when the binding kept the text; a rejected keystroke is
// not reported as a change.
void TDBEdit::Change() {
    if (binding_.Change()) TEdit::Change();
}

void TDBEdit::Notification(TComponent* component, TOperation operation) {
    TEdit::Notification(component, operation);
    binding_.Notification(component, operation);
}

// clang-format off
QMX_BEGIN_CLASS(TDBMemo, TMemo)
    .Obj("DataSource", &TDBMemo::GetDataSource, &TDBMemo::SetDataSource)
    .Str("DataField", &TDBMemo::GetDataField, &TDBMemo::SetDataField)
QMX_END_CLASS()
// clang-format on

TDBMemo::TDBMemo(TComponent* owner)
    : TMemo(owner),
      binding_({[this] { return GetText(); }, [this](const std::string& t) { SetText(t); },
                [this](bool v) { TMemo::SetReadOnly(v); }, [this] { Modified = false; }}) {}

void TDBMemo::Change() {
    if (binding_.Change()) TMemo::Change();
}

void TDBMemo::Notification(TComponent* component, TOperation operation) {
    TMemo::Notification(component, operation);
    binding_.Notification(component, operation);
}

// ---- grid columns ----------------------------------------------------------------------

// clang-format off
QMX_BEGIN_CLASS(TColumnTitle, TPersistent)
    .Str("Caption", &TColumnTitle::GetCaption, &TColumnTitle::SetCaption)
QMX_END_CLASS()
// clang-format on

void TColumnTitle::SetCaption(const std::string& caption) {
    if (caption == caption_) return;
    caption_ = caption;
    if (OnChange) OnChange();
}

// clang-format off
QMX_BEGIN_CLASS(TColumn, TCollectionItem)
    .Str("FieldName", &TColumn::GetFieldName, &TColumn::SetFieldName)
    .Obj("Title", &TColumn::GetTitle)
    .Int("Width", &TColumn::GetWidth, &TColumn::SetWidth).Default(64)
QMX_END_CLASS()
// clang-format on

TColumn::TColumn(TCollection* collection) : TCollectionItem(collection), title_(std::make_unique<TColumnTitle>()) {
    // A new caption counts as a change of the column, which passes through the collection's
    // Update() to the grid's LayoutChanged().
    title_->OnChange = [this] { Changed(false); };
    // The collection heard of the item while it was being made; now it is whole.
    Changed(false);
}

// The title must not report to a column that is being taken apart.
TColumn::~TColumn() { title_->OnChange = nullptr; }

void TColumn::SetFieldName(const std::string& name) {
    if (name == fieldName_) return;
    fieldName_ = name;
    // The field name serves as caption only while there is none. Setting "A" and then "B" leaves
    // the caption at "A", because the first call already filled it.
    if (title_->GetCaption().empty()) title_->SetCaption(name);
    Changed(false);
}

void TColumn::SetWidth(int width) {
    if (width == width_) return;
    width_ = width;
    Changed(false);
}

// clang-format off
QMX_BEGIN_CLASS(TDBGridColumns, TCollection)
QMX_END_CLASS()
// clang-format on

TDBGridColumns::TDBGridColumns(TDBGrid* grid) : TCollection(TColumn::StaticClassInfo(), grid), grid_(grid) {
    SetPropName("Columns");
}

void TDBGridColumns::Update(TCollectionItem* item) {
    TCollection::Update(item);
    // A whole-collection change comes while an item is made or taken apart;
    // each column tells of itself once it is whole.
    if (grid_ && item) grid_->LayoutChanged();
}

// ---- TDBGrid -------------------------------------------------------------------------

// clang-format off
QMX_BEGIN_CLASS(TDBGrid, TStringGrid)
    .Obj("DataSource", &TDBGrid::GetDataSource, &TDBGrid::SetDataSource)
    .Obj("Columns", &TDBGrid::GetColumns)
QMX_END_CLASS()
// clang-format on

namespace {
// Width of column 0, which holds the record mark and no field.
constexpr int kIndicatorWidth = 12;
}

TDBGrid::TDBGrid(TComponent* owner) : TStringGrid(owner), columns_(std::make_unique<TDBGridColumns>(this)) {
    link_.OnActiveChange = [this] { Fill(); };
    link_.OnDataChange = [this] { Fill(); };
    link_.OnEditingChange = [this] { Fill(); };
    link_.OnUpdateData = [this] {
        // The in-place editor's text is already in the field.
        if (GetEditorMode()) HideEditor();
    };
    SetFixedCols(0);
    SetFixedRows(0);
    Fill();
}

TDBGrid::~TDBGrid() {
    link_.OnActiveChange = link_.OnDataChange = link_.OnEditingChange = link_.OnUpdateData = nullptr;
}

void TDBGrid::SetDataSource(TDataSource* source) {
    if (source == link_.GetDataSource()) return;
    link_.SetDataSource(source);
    if (source) source->FreeNotification(this);
    Fill();
}

void TDBGrid::Notification(TComponent* component, TOperation operation) {
    TStringGrid::Notification(component, operation);
    if (operation == opRemove && component && component == link_.GetDataSource()) link_.SetDataSource(nullptr);
}

void TDBGrid::LayoutChanged() { Fill(); }

// Grid column 1 is Columns item 0, since column 0 is the indicator. The upper check also covers a
// grid without columns, which still has a blank column 1.
TField* TDBGrid::ColumnField(int col) const {
    if (col < 1 || col > columns_->Count()) return nullptr;
    TDataSet* ds = link_.DataSet();
    if (!ds || !ds->Active()) return nullptr;
    return ds->FindField(columns_->Items(col - 1)->GetFieldName());
}

// Rebuilds the whole grid from the dataset. The filling_ flag stops callbacks raised on the way
// from starting a second rebuild, and SelectCell() reads it to tell this code's row change from
// the operator's.
void TDBGrid::Fill() {
    if (filling_) return;
    TValueScope filling(filling_, true);

    TDataSet* ds = link_.DataSet();
    const bool active = ds && ds->Active();
    const bool inserting = active && ds->State() == TDataSetState::dsInsert;
    const int records = active ? ds->RecordCount() : 0;
    // One title row, the records, and one more row for a record being inserted: 3 records while
    // inserting give 5 rows, with the new record on row 4.
    const int rows = 1 + records + (inserting ? 1 : 0);
    const int cols = 1 + columns_->Count();

    SetFixedRows(0);
    SetFixedCols(0);
    // At least 2 by 2 leaves a cell beside the fixed row and column even without columns or data.
    // Loops over real columns run to cols, not to the grid's count, so they skip such a filler
    // column.
    SetColCount(std::max(cols, 2));
    SetRowCount(std::max(rows, 2));
    SetFixedRows(1);
    SetFixedCols(1);
    SetColWidths(0, kIndicatorWidth);
    for (int c = 1; c < cols; ++c) {
        SetColWidths(c, columns_->Items(c - 1)->GetWidth());
        SetCells(c, 0, columns_->Items(c - 1)->GetTitle()->GetCaption());
    }
    // Uses the grid's own counts so the filler row and column are blanked too, along with texts
    // left from the previous fill.
    for (int r = 1; r < GetRowCount(); ++r)
        for (int c = 0; c < GetColCount(); ++c) SetCells(c, r, std::string());

    if (active) {
        // Fields are looked up once for all records. A column whose field is not found keeps a
        // nullptr entry, and its cells stay blank.
        std::vector<TField*> fields;
        for (int c = 1; c < cols; ++c) fields.push_back(ColumnField(c));
        // The index starts at 0, so record 0 lands on row 1, below the titles. RecNo() counts from
        // 1 and therefore equals the grid row directly.
        ds->PeekRecords([&](int index) {
            for (int c = 1; c < cols; ++c)
                if (TField* f = fields[static_cast<size_t>(c - 1)]) SetCells(c, index + 1, f->DisplayText());
        });
        // 0 means there is no current record, so no row is marked or selected.
        int current = 0;
        if (inserting) current = rows - 1;
        else if (!ds->IsEmpty()) current = ds->RecNo();
        if (current > 0) {
            // The record being edited or inserted is written again from its fields after the walk,
            // so its row shows the values not yet posted.
            if (inserting || ds->State() == TDataSetState::dsEdit)
                for (int c = 1; c < cols; ++c)
                    if (TField* f = fields[static_cast<size_t>(c - 1)]) SetCells(c, current, f->DisplayText());
            const char* mark = inserting ? "*" : ds->State() == TDataSetState::dsEdit ? "I" : ">";
            SetCells(0, current, mark);
            // Runs with filling_ still set, so SelectCell() does not move the dataset in answer.
            SetRow(current);
        }
    }
    ApplyEditing();
}

// Allows the in-place editor only when typing could start or continue an edit. Options are set
// only when they differ, which spares needless work on each refill.
void TDBGrid::ApplyEditing() {
    TGridOptions options = GetOptions();
    const bool can = link_.Active() && (link_.Editing() || link_.GetDataSource()->GetAutoEdit());
    options = can ? options + TGridOptions{goEditing} : options - TGridOptions{goEditing};
    if (!(options == GetOptions())) SetOptions(options);
}

// Moving to another data row moves the dataset first. Moves within the same row, or to the title
// row, go straight to the inherited check and leave the record alone. A row past the last record
// is refused, as it has nothing to go to.
bool TDBGrid::SelectCell(int col, int row) {
    if (!filling_) {
        TDataSet* ds = link_.DataSet();
        if (ds && ds->Active() && row >= 1 && row != GetRow()) {
            const bool inserting = ds->State() == TDataSetState::dsInsert;
            // Leaving the record posts it; a refused post keeps the row.
            if (inserting || row <= ds->RecordCount()) {
                ds->SetRecNo(row);
                if (inserting) return false;  // the posted record is shown where it now stands
            } else return false;
        }
    }
    return TStringGrid::SelectCell(col, row);
}

// On the current row the editor starts from the field, which may hold a value not yet posted;
// elsewhere the cell text is used.
std::string TDBGrid::GetEditText(int col, int row) {
    TField* f = ColumnField(col);
    if (!f || row != GetRow()) return TStringGrid::GetEditText(col, row);
    return f->DisplayText();
}

void TDBGrid::SetEditText(int col, int row, const std::string& value) {
    TField* f = ColumnField(col);
    if (f && row == GetRow() && link_.Edit()) {
        f = ColumnField(col);  // the same field; looked up again after the state change
        if (f) f->SetAsString(value);
    }
    // Comes last on purpose: Edit() and SetAsString() can refill the grid through the link, and
    // this puts the operator's text back into the cell.
    TStringGrid::SetEditText(col, row, value);
}

// ---- TDBNavigator ---------------------------------------------------------------------

// clang-format off
QMX_BEGIN_CLASS(TDBNavigator, TCustomPanel)
    .Obj("DataSource", &TDBNavigator::GetDataSource, &TDBNavigator::SetDataSource)
    .Bool("ConfirmDelete", &TDBNavigator::ConfirmDelete).Default(true)
QMX_END_CLASS()
// clang-format on

namespace {
// Drawn captions stand in for glyphs.
constexpr const char* kButtonCaptions[kNavigateBtnCount] = {"|\u25C0", "\u25C0", "\u25B6", "\u25B6|", "+",
                                                            "\u2212",  "\u25B2", "\u2713", "\u2717",  "\u21BB"};
// Captions, hints, names and the enabled table in UpdateButtons() are all indexed by TNavigateBtn,
// so a change of order in one must be made in all.
constexpr const char* kButtonHints[kNavigateBtnCount] = {"First record",  "Prior record",  "Next record", "Last record",
                                                         "Insert record", "Delete record", "Edit record", "Post edit",
                                                         "Cancel edit",   "Refresh data"};
constexpr const char* kButtonNames[kNavigateBtnCount] = {"First",  "Prior", "Next", "Last",   "Insert",
                                                         "Delete", "Edit",  "Post", "Cancel", "Refresh"};
}  // namespace

std::string TDBNavigator::DefaultHint(TNavigateBtn button) { return kButtonHints[button]; }

TDBNavigator::TDBNavigator(TComponent* owner) : TCustomPanel(owner) {
    SetBevelOuter(bvNone);
    SetCaption(std::string());
    for (int i = 0; i < kNavigateBtnCount; ++i) {
        auto* b = new TSpeedButton(this);
        b->SetParent(this);
        b->SetName(std::string(kButtonNames[i]) + "Button");
        b->SetCaption(kButtonCaptions[i]);
        b->SetHint(kButtonHints[i]);
        b->SetShowHint(true);
        // Captured by value, so each button keeps its own action after the loop ends.
        const auto which = static_cast<TNavigateBtn>(i);
        b->OnClick = [this, which](TObject&) { BtnClick(which); };
        buttons_[i] = b;
    }
    // OnUpdateData stays unset because the navigator holds no text that would have to be written
    // before a post.
    link_.OnActiveChange = [this] { UpdateButtons(); };
    link_.OnDataChange = [this] { UpdateButtons(); };
    link_.OnEditingChange = [this] { UpdateButtons(); };
    SetBounds(0, 0, 240, 25);
    PlaceButtons();
    UpdateButtons();
}

TDBNavigator::~TDBNavigator() { link_.OnActiveChange = link_.OnDataChange = link_.OnEditingChange = nullptr; }

void TDBNavigator::SetDataSource(TDataSource* source) {
    if (source == link_.GetDataSource()) return;
    link_.SetDataSource(source);
    if (source) source->FreeNotification(this);
    UpdateButtons();
}

void TDBNavigator::Notification(TComponent* component, TOperation operation) {
    TCustomPanel::Notification(component, operation);
    if (operation == opRemove && component && component == link_.GetDataSource()) link_.SetDataSource(nullptr);
}

void TDBNavigator::BoundsChanged() {
    TCustomPanel::BoundsChanged();
    PlaceButtons();
}

void TDBNavigator::PlaceButtons() {
    // A bounds change can arrive before the first button exists.
    if (!buttons_[0]) return;
    const int w = std::max(1, GetWidth() / kNavigateBtnCount);
    for (int i = 0; i < kNavigateBtnCount; ++i) {
        // The last button takes up the rounding remainder. At width 245 with ten buttons w is 24;
        // nine buttons get 24 pixels and the last runs from 216 to 245, 29 wide.
        const int right = i == kNavigateBtnCount - 1 ? GetWidth() : (i + 1) * w;
        buttons_[i]->SetBounds(i * w, 0, right - i * w, GetHeight());
    }
}

void TDBNavigator::UpdateButtons() {
    if (!buttons_[0]) return;
    TDataSet* ds = link_.DataSet();
    const bool active = ds && ds->Active();
    const bool editing = active && link_.Editing();
    const bool browse = active && !editing;
    // An inactive dataset counts as empty, which also keeps a null ds from being used here and in
    // the two tests below.
    const bool empty = !active || ds->IsEmpty();
    const bool canPrior = browse && !empty && ds->RecNo() > 1;
    const bool canNext = browse && !empty && ds->RecNo() < ds->RecordCount();
    // While editing, only Post and Cancel are enabled. Browsing an empty dataset leaves Insert and
    // Refresh; on record 1 of 3, First and Prior are off while Next and Last are on.
    const bool enabled[kNavigateBtnCount] = {canPrior,         canPrior,         canNext, canNext, browse,
                                             browse && !empty, browse && !empty, editing, editing, browse};
    for (int i = 0; i < kNavigateBtnCount; ++i) buttons_[i]->SetEnabled(enabled[i]);
}

void TDBNavigator::BtnClick(TNavigateBtn button) {
    bool handled = false;
    // The handler can set handled to replace the built-in action; the button update and OnClick
    // below still follow. The dataset is fetched afterwards, so a source changed by the handler is
    // the one acted on.
    if (OnBeforeAction) OnBeforeAction(*this, button, handled);
    TDataSet* ds = link_.DataSet();
    if (!handled && ds && ds->Active()) {
        switch (button) {
            case nbFirst: ds->First(); break;
            case nbPrior: ds->Prior(); break;
            case nbNext: ds->Next(); break;
            case nbLast: ds->Last(); break;
            // The new record is appended, which matches the grid showing it on its last row.
            case nbInsert: ds->Append(); break;
            case nbDelete: {
                if (ConfirmDelete) {
                    TApplication* app = ApplicationOf(this);
                    IDialogService* dialogs = app ? app->Dialogs() : nullptr;
                    // Without an application or dialog service no question can be asked and the
                    // delete goes ahead. With one, any answer but OK leaves the switch, and the
                    // click is still reported below.
                    if (dialogs &&
                        dialogs->MessageBox(DeleteQuestion, std::string(), TMsgButtons::OKCancel, TMsgIcon::Question) !=
                            mrOk)
                        break;
                }
                ds->Delete();
                break;
            }
            case nbEdit: ds->Edit(); break;
            case nbPost: ds->Post(); break;
            case nbCancel: ds->Cancel(); break;
            case nbRefresh: ds->Refresh(); break;
        }
    }
    // Refreshed before OnClick, so the handler sees buttons that match the new state. An exception
    // from the action skips both.
    UpdateButtons();
    if (OnClick) OnClick(*this, button);
}

}  // namespace qmx
