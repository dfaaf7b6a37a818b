/*
 * Runs a modal form in which a picture's filters are added, deleted, moved, switched and adjusted,
 * with edits going straight into the caller's list. Showing the form fills a list box whose row
 * numbers match the filter indexes. Selecting a row lets the filter request its own option
 * controls from the property form creator; their events write the property by name and call back
 * into the form. RefreshPreview then runs the filters over a fresh copy of the picture. The flags
 * building_ and updating_ keep values loaded into controls from being taken for user input.
 */
#include "charts/editor/filters_editor_p.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "charts/canvas/panel.h"
#include "charts/canvas/utilities.h"
#include "platform/controls/forms.h"
#include "platform/controls/stdctrls.h"
#include "platform/graphics/bitmap.h"
#include "platform/rtl/typinfo.h"
#include "platform/rtl/value_scope.h"

namespace qmx {

// clang-format off
QMX_BEGIN_CLASS(TDraw3D, TCustomPlotPanelExtended)
QMX_END_CLASS()
QMX_BEGIN_CLASS(TPropertyFormCreator, TComponent)
QMX_END_CLASS()
QMX_BEGIN_CLASS(TFiltersEditor, TEditorForm)
QMX_END_CLASS()
// clang-format on

// ---- TDraw3D --------------------------------------------------------------------------------
TDraw3D::TDraw3D(TComponent* owner, const TChartCanvasLibrary* library) : TCustomPlotPanelExtended(owner, library) {}

// The panel background is drawn at a different moment for each kind of canvas: before the
// projection is set up on a flat canvas, after it on a true 3D one. The order of the two DrawPanel
// calls around CalcProjectionCenter therefore matters.
void TDraw3D::InternalDraw(const TRect& r) {
    TValueScope repaintEnabled(RepaintEnabled, false);
    TCanvas3D& canvas = Canvas3D();
    const bool true3D = canvas.IsTrue3DCanvas();
    if (!true3D) DrawPanel(r);
    // The whole panel is the 3D box: its depth is its width.
    canvas.CalcProjectionCenter(r.Right - r.Left, ClientRect(), r);
    if (true3D) {
        // PlotRect is the full rectangle only while the background is drawn; the scope puts the
        // former value back before OnPaint runs.
        TValueScope plotRect(PlotRect, r);
        DrawPanel(r);
    }
    // The state is reset before OnPaint and again before OnAfterDraw, so neither handler inherits
    // pens, brushes or similar settings from the drawing that came before it.
    canvas.ResetDrawingState();
    if (OnPaint) OnPaint(*this, r);
    if (PanDrag().Dragging) DrawZoomRectangle();
    canvas.ResetDrawingState();
    if (OnAfterDraw) OnAfterDraw(*this);
}

// ---- readable enumeration names -------------------------------------------------------------
std::string ReadableEnumName(std::string_view ident) {
    // "abX12" gives start = 2 and the rest "X12". The "1" gets a blank before it and the "2",
    // being last, does not, so the result is "X 12".
    size_t start = 0;
    // The type prefix: the leading characters that are not upper case.
    while (start < ident.size() && std::toupper(static_cast<unsigned char>(ident[start])) != ident[start]) ++start;
    const std::string_view rest = ident.substr(start);
    // An identifier made only of lower-case letters is all prefix; it is returned whole rather
    // than as an empty name.
    if (rest.empty()) return std::string(ident);
    std::string out;
    for (size_t i = 0; i < rest.size(); ++i) {
        const auto ch = static_cast<unsigned char>(rest[i]);
        // Any character equal to its upper-case form counts (digits too),
        // except the last one: "Eye2", not "Eye 2".
        if (i > 0 && i + 1 < rest.size() && std::toupper(ch) == ch && rest[i - 1] != ' ') out += ' ';
        out += rest[i];
    }
    return out;
}

// ---- TPropertyFormCreator -------------------------------------------------------------------
TPropertyFormCreator::TPropertyFormCreator(TComponent* owner, TWinControl* parent)
    : TComponent(owner), parent_(parent) {}

TPropertyFormCreator::~TPropertyFormCreator() { Clear(); }

// The controls go before the items because their event handlers hold references to the items.
// Pointers handed out by AddScroll are dead after this call.
void TPropertyFormCreator::Clear() {
    for (auto& item : items_) delete item->Control;
    items_.clear();
    Top = 8;
}

// Edited must be set before CreateEditor runs, since the Add methods read the starting values from
// it. The filter has to outlive the controls, or Clear must be called before it is destroyed.
bool TPropertyFormCreator::BuildFor(TPlotFilter& filter) {
    Clear();
    Edited = &filter;
    {
        // The flag covers only the building; the callback given to the filter stays in use
        // afterwards and reports changes without going through Write.
        TValueScope building(building_, true);
        filter.CreateEditor(*this, [this](TPlotFilter&) {
            if (OnChanged) OnChanged();
        });
    }
    return !items_.empty();
}

// Items are held by pointer so that the returned reference stays valid while the vector grows; the
// event handlers capture it. An empty property name marks a control that is kept only to be freed
// with the others.
TPropertyFormCreator::TFormItem& TPropertyFormCreator::NewItem(std::string_view prop, TControl* control) {
    auto item = std::make_unique<TFormItem>();
    item->Property = std::string(prop);
    item->Control = control;
    items_.push_back(std::move(item));
    return *items_.back();
}

// The order counts: the item's own callback may alter a scroll range, the bars then take it over,
// and only after that does the owner hear of the change and redraw.
void TPropertyFormCreator::Written(TFormItem& item) {
    if (item.OnChange) item.OnChange();
    ApplyRanges();
    if (OnChanged) OnChanged();
}

// Common path for controls whose value is an ordinal: check box (0 or 1), combo (item index) and
// scroll bar (position). While building, or with nothing edited, the event is dropped.
void TPropertyFormCreator::Write(TFormItem& item, int64_t ordinal) {
    if (building_ || !Edited) return;
    SetOrdProp(*Edited, item.Property, ordinal);
    Written(item);
}

void TPropertyFormCreator::WriteText(TFormItem& item, const std::string& text) {
    if (building_ || !Edited) return;
    // The edit holds a number; a half-typed text is not stored.
    char* end = nullptr;
    // The whole text has to be consumed: "12" is accepted, while "12x" stops at the "x" and "-"
    // converts nothing, so both are ignored and the property keeps its last value. The empty text
    // needs its own test because there the end pointer does rest on the terminating zero.
    const long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || !end || *end != '\0') return;
    // A string property receives the text as typed, so "007" keeps its zeros; any other kind
    // receives the number 7.
    const TPropInfo& info = FindPropInfo(*Edited, item.Property);
    if (info.Kind == TTypeKind::tkString) SetStrProp(*Edited, item.Property, text);
    else SetOrdProp(*Edited, item.Property, v);
    Written(item);
}

// A filter may change a scroll range after a value changed (Percent of the
// amount filters); the bars follow.
void TPropertyFormCreator::ApplyRanges() {
    for (auto& item : items_) {
        auto* bar = dynamic_cast<TScrollBar*>(item->Control);
        // Controls other than scroll bars are passed over, and so is a range with Max below Min,
        // for which std::clamp has no defined result.
        if (!bar || !item->Range || item->Range->Max < item->Range->Min) continue;
        if (bar->GetMin() == item->Range->Min && bar->GetMax() == item->Range->Max) continue;
        // Moving the bar may fire its OnChange; the flag makes Write ignore that, so following a
        // range neither writes the property nor starts another round of Written. A bar at 80 whose
        // range becomes 0 to 50 simply goes to 50.
        TValueScope building(building_, true);
        bar->SetParams(std::clamp(bar->GetPosition(), item->Range->Min, item->Range->Max), item->Range->Min,
                       item->Range->Max);
    }
}

namespace {
// The callers pass a null owner, so a new control must also be registered through NewItem; that
// entry is what Clear uses to free it.
template <class C>
C* NewControl(TComponent* owner, TWinControl* parent, int l, int t, int w, int h) {
    auto* c = new C(owner);
    c->SetParent(parent);
    c->SetBounds(l, t, w, h);
    return c;
}
}  // namespace

// As in the other Add methods, the starting value is set before the handler is attached, and Top
// then moves on for the next control: a box of height 16 takes it from 8 to 26.
void TPropertyFormCreator::AddCheckBox(std::string_view prop, std::string_view caption, std::function<void()> onClick) {
    auto* box = NewControl<TCheckBox>(nullptr, parent_, 4, Top, 75, 16);
    box->SetCaption(std::string(caption));
    TFormItem& item = NewItem(prop, box);
    item.OnChange = std::move(onClick);
    if (Edited) box->SetChecked(GetOrdProp(*Edited, item.Property) != 0);
    box->OnClick = [this, &item, box](TObject&) { Write(item, box->GetChecked() ? 1 : 0); };
    Top += box->GetHeight() + 2;
}

void TPropertyFormCreator::AddColor(std::string_view prop, std::string_view caption) {
    auto* button = NewControl<TButtonColor>(nullptr, parent_, 4, Top, 75, 25);
    button->SetCaption(std::string(caption));
    button->SetDialogs(Dialogs);
    TFormItem& item = NewItem(prop, button);
    // The linked button writes the property without help from this class, which is why its click
    // handler calls Written and not Write.
    if (Edited) button->LinkProperty(Edited, item.Property);
    // The button stores the colour itself; its click reports the change.
    button->OnClick = [this, &item](TObject&) {
        if (!building_) Written(item);
    };
    Top += button->GetHeight() + 6;
}

// The item index is used directly as the property's ordinal, so the names must be listed in
// ordinal order starting at 0. A property without enumeration names gets an empty list.
void TPropertyFormCreator::AddCombo(std::string_view prop) {
    auto* combo = NewControl<TComboFlat>(nullptr, parent_, 4, Top, parent_->ClientWidth() - 8, 21);
    TFormItem& item = NewItem(prop, combo);
    if (Edited) {
        const TPropInfo& info = FindPropInfo(*Edited, item.Property);
        if (info.EnumType)
            for (std::string_view name : info.EnumType->Names) combo->Items().Add(ReadableEnumName(name));
        combo->SetItemIndex(static_cast<int>(GetOrdProp(*Edited, item.Property)));
    }
    combo->OnChange = [this, &item, combo](TObject&) {
        // An index of -1 means no item is chosen and must not reach the property.
        if (combo->GetItemIndex() >= 0) Write(item, combo->GetItemIndex());
    };
    Top += combo->GetHeight() + 6;
}

// Makes three controls on one row, of which only the edit is bound to the property. The up-down
// works through its associated edit, so arrow clicks and typing both end in WriteText.
void TPropertyFormCreator::AddInteger(std::string_view prop, std::string_view caption, int min, int max) {
    std::string text(caption.empty() ? prop : caption);
    if (text.find('&') == std::string::npos) text.insert(0, "&");
    auto* label = NewControl<TLabel>(nullptr, parent_, 4, Top + 4, 38, 13);
    label->SetCaption(text);
    NewItem("", label);
    // With a client width of 122 the edit is 54 wide and spans 44 to 98, where the up-down begins.
    // On a narrow parent the width stops shrinking at 30.
    auto* edit = NewControl<TEdit>(nullptr, parent_, 44, Top, std::max(30, parent_->ClientWidth() - 68), 21);
    TFormItem& item = NewItem(prop, edit);
    auto* ud = NewControl<TUpDown>(nullptr, parent_, edit->GetLeft() + edit->GetWidth(), Top, 15, 21);
    NewItem("", ud);
    ud->SetMin(min);
    ud->SetMax(max);
    // A thousands separator would make WriteText reject the text: "1,000" stops at the comma.
    ud->SetThousands(false);
    ud->SetAssociate(edit);
    label->FocusControl = edit;
    if (Edited) ud->SetPosition(static_cast<int>(GetOrdProp(*Edited, item.Property)));
    edit->OnChange = [this, &item, edit](TObject&) { WriteText(item, edit->GetText()); };
    Top += edit->GetHeight() + 6;
}

// The returned range belongs to the item and lives until Clear. The filter may change it at any
// time; the bar takes the new limits the next time a value is written.
TFormCreator::ScrollRange* TPropertyFormCreator::AddScroll(std::string_view prop, int min, int max) {
    auto* bar = NewControl<TScrollBar>(nullptr, parent_, 4, Top, parent_->ClientWidth() - 8, 16);
    TFormItem& item = NewItem(prop, bar);
    item.Range = std::make_unique<ScrollRange>(ScrollRange{min, max});
    const int pos = Edited ? static_cast<int>(GetOrdProp(*Edited, item.Property)) : min;
    // The upper limit is never let below the lower one: min 0 and max -1 give a bar fixed at 0,
    // and std::clamp keeps valid bounds.
    bar->SetParams(std::clamp(pos, min, std::max(min, max)), min, std::max(min, max));
    bar->OnChange = [this, &item, bar](TObject&) { Write(item, bar->GetPosition()); };
    Top += bar->GetHeight() + 6;
    return item.Range.get();
}

// ---- TFiltersEditor -------------------------------------------------------------------------
namespace {}  // namespace

// Controls are created first and handlers attached afterwards, apart from the region edits, which
// get theirs in the loop. No filters are known yet; SetFilters supplies them and FormShow loads
// them.
TFiltersEditor::TFiltersEditor(TComponent* owner, const TFilterClassList* classes, const TClassBitmapLibrary* bitmaps)
    : TEditorForm(owner), classes_(classes ? classes : &TFilterClassList::Standard()), bitmaps_(bitmaps) {
    SetName("FiltersEditor");
    SetCaption("Filters");
    SetClientWidth(452);
    SetClientHeight(313);
    BAdd = MakeControl<TButton>(this, this, "BAdd", 8, 8, 25, 25);
    BAdd->SetCaption("+");
    BDelete = MakeControl<TButton>(this, this, "BDelete", 36, 8, 25, 25);
    BDelete->SetCaption("-");
    BUp = MakeControl<TSpeedButton>(this, this, "BUp", 72, 8, 25, 25);
    BDown = MakeControl<TSpeedButton>(this, this, "BDown", 100, 8, 25, 25);
    if (bitmaps_) LoadArrowBitmaps(*bitmaps_, BUp->Glyph(), BDown->Glyph());
    // Without a bitmap library, or when it yields no arrow, the buttons fall back to text.
    if (BUp->Glyph().Empty()) BUp->SetCaption("^");
    if (BDown->Glyph().Empty()) BDown->SetCaption("v");
    PopupFilters = new TPopupMenu(this);
    PopupFilters->SetName("PopupFilters");
    FilterList = MakeControl<TCheckListBox>(this, this, "FilterList", 8, 40, 150, 230);
    PageControl1 = MakeControl<TPageControl>(this, this, "PageControl1", 166, 8, 130, 262);
    auto sheet = [this](TPageControl* pages, const char* name, const char* caption) {
        auto* s = new TTabSheet(this);
        s->SetName(name);
        s->SetPageControl(pages);
        s->SetCaption(caption);
        return s;
    };
    TabOptions = sheet(PageControl1, "TabOptions", "Options");
    TabRegion = sheet(PageControl1, "TabRegion", "Region");
    struct Field {
        const char* label;
        const char* labelName;
        const char* editName;
        const char* udName;
        TEdit** edit;
        TUpDown** ud;
        // The pointer to member lets one handler, RegionChange, serve all four edits.
        int TFilterRegion::*field;
    };
    const Field fields[] = {
        {"&Left:", "LLeft", "ELeft", "UDLeft", &ELeft, &UDLeft, &TFilterRegion::Left},
        {"&Top:", "LTop", "ETop", "UDTop", &ETop, &UDTop, &TFilterRegion::Top},
        {"&Width:", "LWidth", "EWidth", "UDWidth", &EWidth, &UDWidth, &TFilterRegion::Width},
        {"&Height:", "LHeight", "EHeight", "UDHeight", &EHeight, &UDHeight, &TFilterRegion::Height},
    };
    int top = 8;
    // Rows are 28 apart, so the four edits stand at 8, 36, 64 and 92.
    for (const Field& f : fields) {
        EditorLabel(this, TabRegion, f.labelName, f.label, 4, top + 4, 44);
        *f.edit = MakeControl<TEdit>(this, TabRegion, f.editName, 50, top, 50, 21);
        *f.ud = MakeControl<TUpDown>(this, TabRegion, f.udName, 100, top, 15, 21);
        (*f.ud)->SetMin(0);
        (*f.ud)->SetMax(11100);
        (*f.ud)->SetThousands(false);
        (*f.ud)->SetAssociate(*f.edit);
        // The handler outlives this loop, so it captures copies of the control pointers and the
        // field, not the table entry.
        TEdit* edit = *f.edit;
        TUpDown* ud = *f.ud;
        auto field = f.field;
        edit->OnChange = [this, edit, ud, field](TObject&) { RegionChange(*edit, *ud, field); };
        top += 28;
    }
    PageControl2 = MakeControl<TPageControl>(this, this, "PageControl2", 302, 8, 142, 262);
    TabPreview = sheet(PageControl2, "TabPreview", "Preview");
    Preview = new TDraw3D(this);
    Preview->SetName("Preview");
    Preview->SetParent(TabPreview);
    Preview->SetAlign(alClient);
    Preview->SetView3D(false);
    PopupPreview = new TPopupMenu(this);
    PopupPreview->SetName("PopupPreview");
    MenuScaled = new TMenuItem(this);
    MenuScaled->SetName("MenuScaled");
    MenuScaled->SetCaption("&Scaled");
    MenuScaled->SetChecked(true);
    PopupPreview->Items().Add(MenuScaled);
    Preview->SetPopupMenu(PopupPreview);
    CBPreview = MakeControl<TCheckBox>(this, this, "CBPreview", 302, 282, 70, 17);
    CBPreview->SetCaption("&Preview");
    CBPreview->SetChecked(true);
    CBScaled = MakeControl<TCheckBox>(this, this, "CBScaled", 374, 282, 70, 17);
    CBScaled->SetCaption("&Scaled");
    CBScaled->SetChecked(true);
    BOK = MakeControl<TButton>(this, this, "BOK", 8, 280, 75, 25);
    BOK->SetCaption("OK");
    BOK->SetDefault(true);
    BOK->ModalResult = mrOk;
    StartTimer = new TTimer(this);
    StartTimer->SetEnabled(false);
    StartTimer->SetInterval(1);

    // The creator has no owner component because the unique_ptr already owns it; an owner would
    // free it a second time.
    creator_ = std::make_unique<TPropertyFormCreator>(nullptr, TabOptions);
    creator_->OnChanged = [this] { RefreshPreview(); };

    BAdd->OnClick = [this](TObject&) {
        const TPoint p = BAdd->ClientToScreen(TPoint{BAdd->GetWidth(), BAdd->GetHeight()});
        PopupFilters->Popup(p.X, p.Y);
    };
    BDelete->OnClick = [this](TObject&) { DeleteSelected(); };
    BUp->OnClick = [this](TObject&) { MoveSelected(-1); };
    BDown->OnClick = [this](TObject&) { MoveSelected(1); };
    FilterList->OnClick = [this](TObject&) { SelectFilter(); };
    // Ticking a row switches the filter without changing its options, so the option controls are
    // left alone and only the preview is redone.
    FilterList->OnClickCheck = [this](TObject&) {
        const int i = FilterList->GetItemIndex();
        if (!filters_ || i < 0 || i >= filters_->Count()) return;
        filters_->GetItem(i)->SetEnabled(FilterList->GetChecked(i));
        RefreshPreview();
    };
    // Switching the preview off clears the picture at once; later edits still change the filters,
    // but RefreshPreview returns early until it is switched on again.
    CBPreview->OnClick = [this](TObject&) {
        CBScaled->SetEnabled(CBPreview->GetChecked());
        if (CBPreview->GetChecked()) RefreshPreview();
        else {
            Preview->GetBackImage()->SetGraphic(nullptr);
            Preview->Invalidate();
        }
    };
    CBScaled->OnClick = [this](TObject&) { SetScaled(CBScaled->GetChecked()); };
    MenuScaled->OnClick = [this](TObject&) { SetScaled(!MenuScaled->GetChecked()); };
    // The scaled picture is made to the panel's size and has to be computed again when that
    // changes.
    Preview->OnResize = [this](TObject&) { RefreshPreview(); };
    StartTimer->OnTimer = [this](TObject&) {
        // Disabled first so that the timer fires once per showing of the form.
        StartTimer->SetEnabled(false);
        SelectFilter();
    };
    OnShow = [this](TObject&) { FormShow(); };
}

TFiltersEditor::~TFiltersEditor() {
    // The option controls go before the sheet that holds them.
    creator_.reset();
}

// Neither pointer is owned, so both objects must outlive the editor's use of them. Call this
// before the form is shown, as FormShow fills the list box from here.
void TFiltersEditor::SetFilters(TFilterItems* filters, const TGraphic* picture) {
    filters_ = filters;
    picture_ = picture;
}

void TFiltersEditor::SetScaled(bool scaled) {
    CBScaled->SetChecked(scaled);
    MenuScaled->SetChecked(scaled);
    RefreshPreview();
}

// Relies on list box rows and filters having the same order; every method that changes one has to
// change the other. Gives null when there is no list or no valid row.
TPlotFilter* TFiltersEditor::Selected() const {
    const int i = FilterList->GetItemIndex();
    return filters_ && i >= 0 && i < filters_->Count() ? filters_->GetItem(i) : nullptr;
}

// Rebuilds the menu at each showing. The clearing loop ends only because a deleted item takes
// itself out of the menu.
void TFiltersEditor::FillKindsMenu() {
    while (PopupFilters->Items().Count() > 0) delete PopupFilters->Items().Items(0);
    struct Kind {
        std::string caption;
        const TClassInfo* cls;
    };
    std::vector<Kind> kinds;
    for (const TClassInfo* cls : classes_->Classes()) {
        // The description is the kind's; a throw-away filter tells it.
        TFilterItems probe;
        std::string caption = probe.Add(*cls)->Description();
        if (caption.empty()) caption = cls->Name();
        kinds.push_back({caption, cls});
    }
    // The sort is by caption; a stable one keeps kinds with equal captions in catalogue order.
    std::stable_sort(kinds.begin(), kinds.end(), [](const Kind& a, const Kind& b) { return a.caption < b.caption; });
    for (const Kind& k : kinds) {
        auto* item = new TMenuItem(this);
        item->SetCaption(k.caption);
        // The class pointer is copied out because the local list of kinds is gone by the time the
        // item is clicked.
        const TClassInfo* cls = k.cls;
        item->OnClick = [this, cls](TObject&) { AddFilter(*cls); };
        PopupFilters->Items().Add(item);
    }
}

namespace {
std::string Line(const TPlotFilter& f) {
    std::string d = f.Description();
    return d.empty() ? f.ClassName() : d;
}
}  // namespace

void TFiltersEditor::FormShow() {
    if (filters_) {
        backup_ = std::make_unique<TFilterItems>();
        backup_->Assign(*filters_);
    }
    FilterList->Items().Clear();
    if (filters_)
        for (int i = 0; i < filters_->Count(); ++i) {
            FilterList->Items().Add(Line(*filters_->GetItem(i)));
            FilterList->SetChecked(i, filters_->GetItem(i)->GetEnabled());
        }
    PageControl1->SetActivePage(TabOptions);
    const bool any = filters_ && filters_->Count() > 0;
    if (any) {
        FilterList->SetItemIndex(0);
        SelectFilter();
        // Once more after the form is up, as the list may not have its
        // selection before.
        StartTimer->SetEnabled(true);
    } else UpdateButtons();
    PageControl1->SetVisible(any);
    FillKindsMenu();
    RefreshPreview();
}

void TFiltersEditor::UpdateButtons() {
    const int i = FilterList->GetItemIndex();
    const int n = FilterList->Items().Count();
    BDelete->SetEnabled(i >= 0);
    BUp->SetEnabled(i > 0);
    BDown->SetEnabled(i >= 0 && i < n - 1);
}

// Rebuilds the option controls and reloads the region for the current row. It does not refresh the
// preview; callers that changed the list do so themselves.
void TFiltersEditor::SelectFilter() {
    // Setting the up-down positions below changes the region edits; with this flag up RegionChange
    // ignores them, so loading a filter does not write into it.
    TValueScope updating(updating_, true);
    UpdateButtons();
    creator_->Clear();
    TPlotFilter* f = Selected();
    if (f) {
        creator_->Dialogs = Dialogs;
        const bool options = creator_->BuildFor(*f);
        const bool region = f->RegionAllowed;
        TabOptions->SetTabVisible(options);
        TabRegion->SetTabVisible(region);
        if (options || region) {
            PageControl1->SetVisible(true);
            TTabSheet* active = PageControl1->GetActivePage();
            // The page in front may just have been hidden: going from a filter with options to one
            // that has only a region moves from Options to Region.
            if (!active || !active->GetTabVisible()) PageControl1->SetActivePage(options ? TabOptions : TabRegion);
            const TFilterRegion* r = f->GetRegion();
            UDLeft->SetPosition(r->Left);
            UDTop->SetPosition(r->Top);
            UDWidth->SetPosition(r->Width);
            UDHeight->SetPosition(r->Height);
        } else PageControl1->SetVisible(false);
    } else PageControl1->SetVisible(false);
}

// The new filter goes to the end of both lists and becomes the selected row, so its options appear
// at once.
void TFiltersEditor::AddFilter(const TClassInfo& kind) {
    if (!filters_) return;
    TPlotFilter* f = filters_->Add(kind);
    FilterList->Items().Add(Line(*f));
    const int i = FilterList->Items().Count() - 1;
    FilterList->SetChecked(i, true);
    FilterList->SetItemIndex(i);
    SelectFilter();
    RefreshPreview();
}

void TFiltersEditor::DeleteSelected() {
    const int i = FilterList->GetItemIndex();
    if (!filters_ || i < 0 || i >= filters_->Count()) return;
    // The option controls are bound to the filter about to be destroyed, so they have to go first.
    creator_->Clear();
    filters_->Delete(i);
    FilterList->Items().Delete(i);
    const int n = FilterList->Items().Count();
    // The row that moves up into the gap is selected, or the new last one: deleting row 2 of three
    // leaves n = 2 and selects row 1. An emptied list selects -1.
    FilterList->SetItemIndex(n == 0 ? -1 : std::min(i, n - 1));
    SelectFilter();
    RefreshPreview();
}

// Meant for a delta of -1 or 1. The list box swaps two rows while the filter is moved to its new
// index, and these agree only for neighbours.
void TFiltersEditor::MoveSelected(int delta) {
    const int i = FilterList->GetItemIndex();
    const int j = i + delta;
    if (!filters_ || i < 0 || j < 0 || j >= filters_->Count()) return;
    // Both check marks are read before the exchange and set crosswise after it, so each stays with
    // its filter.
    const bool ci = FilterList->GetChecked(i), cj = FilterList->GetChecked(j);
    FilterList->Items().Exchange(i, j);
    FilterList->SetChecked(i, cj);
    FilterList->SetChecked(j, ci);
    filters_->GetItem(i)->SetIndex(j);
    FilterList->SetItemIndex(j);
    UpdateButtons();
    RefreshPreview();
}

void TFiltersEditor::RegionChange(TEdit& edit, TUpDown& ud, int TFilterRegion::*field) {
    TPlotFilter* f = Selected();
    if (updating_ || !f) return;
    const std::string text = edit.GetText();
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || !end || *end != '\0') return;
    // Out-of-range numbers are pulled to the up-down's limits before they are stored: with 0 to
    // 11100, -5 gives 0 and 20000 gives 11100. The text in the edit is left as typed.
    f->GetRegion()->*field = static_cast<int>(std::clamp<long>(v, ud.GetMin(), ud.GetMax()));
    RefreshPreview();
}

void TFiltersEditor::RefreshPreview() {
    if (!CBPreview->GetChecked()) return;
    Preview->SetBackImageMode(pbmCustom);
    if (!working_) working_ = std::make_unique<TBitmap>();
    if (picture_ && !picture_->Empty()) {
        // Starting again from the source picture keeps filters from piling up over successive
        // refreshes and leaves the caller's picture untouched.
        working_->Assign(*picture_);
        working_->SetPixelFormat(pf24bit);
        if (filters_) filters_->ApplyToBitmap(*working_);
        // Filters run at full size and the result is scaled afterwards, so pixel-based settings
        // and regions refer to the real picture. A panel that has no size yet gets the unscaled
        // bitmap.
        if (CBScaled->GetChecked() && Preview->GetWidth() > 0 && Preview->GetHeight() > 0) {
            TBitmap scaled(Preview->GetWidth(), Preview->GetHeight(), pf24bit);
            ResampleBitmap(*working_, scaled);
            Preview->GetBackImage()->SetGraphic(&scaled);
        } else Preview->GetBackImage()->SetGraphic(working_.get());
    } else {
        working_->SetSize(0, 0);
        Preview->GetBackImage()->SetGraphic(nullptr);
    }
    ++refreshes_;
    Preview->Invalidate();
    if (OnChange) OnChange(*this);
}

// The list, the picture and the dialog service must be in place before ShowModal, because showing
// the form already selects the first filter and builds its controls.
bool EditFilters(TComponent* owner, const TGraphic* picture, TFilterItems& filters, IDialogService* dialogs,
                 const TFilterClassList* classes) {
    auto editor = std::make_unique<TFiltersEditor>(GetEditorOwnerForm(owner), classes);
    CenterDialogOnOwner(*editor);
    editor->SetBorderStyle(bsDialog);
    editor->Dialogs = dialogs;
    editor->SetFilters(&filters, picture);
    return editor->ShowModal() == mrOk;
}

// Offers the image's own catalogue of filter kinds; if that is null, the editor uses the standard
// one.
bool EditBackImageFilters(TComponent* owner, TBackImage& image, IDialogService* dialogs) {
    const bool ok = EditFilters(owner, image.GetGraphic(), *image.GetFilters(), dialogs, image.FilterClasses);
    if (ok) image.NotifyChange();
    return ok;
}

}  // namespace qmx
