/*
 * Lists a chart's series in a list box whose item objects are the series themselves, and runs the
 * commands on them. SetChart subscribes to the chart, and FillList rebuilds the rows, copies them
 * to OtherItems and restores a selection. Most commands change the series or the chart, and the
 * rows then follow through PlotEvent; SwapSeries and renaming in names mode also write the rows
 * directly. Mouse input and drawing share the widths in columns_, so a hidden column moves both
 * alike. Commands that need a gallery or dialog reach it through Context, which the owner sets.
 */
#include "charts/editor/chart_list_box.h"

#include <algorithm>

#include "charts/canvas/panel.h"
#include "charts/canvas/utilities.h"
#include "charts/editor/editor_foundation_p.h"
#include "charts/engine/chart.h"
#include "charts/engine/engine_context.h"
#include "charts/engine/series.h"
#include "charts/engine/series_types.h"
#include "platform/graphics/canvas.h"
#include "platform/rtl/dialogs.h"

namespace qmx {

// clang-format off
QMX_BEGIN_CLASS(TChartListBox, TCustomListBox)
    .Bool("AllowAddSeries", &TChartListBox::AllowAddSeries).Default(true)
    .Bool("AllowDeleteSeries", &TChartListBox::AllowDeleteSeries).Default(true)
    .Bool("AskDelete", &TChartListBox::AskDelete).Default(true)
    .Enum("CheckStyle", &TChartListBox::GetCheckStyle, &TChartListBox::SetCheckStyle).Default(cbsCheck)
    .Bool("EnableChangeColor", &TChartListBox::EnableChangeColor).Default(true)
    .Bool("EnableDragSeries", &TChartListBox::EnableDragSeries).Default(true)
    .Bool("EnableChangeType", &TChartListBox::EnableChangeType).Default(true)
    .Bool("FontSeriesColor", &TChartListBox::FontSeriesColor).Default(false)
    .Bool("ShowActiveCheck", &TChartListBox::GetShowActiveCheck, &TChartListBox::SetShowActiveCheck).Default(true)
    .Bool("ShowSeriesColor", &TChartListBox::GetShowSeriesColor, &TChartListBox::SetShowSeriesColor).Default(true)
    .Bool("ShowSeriesIcon", &TChartListBox::GetShowSeriesIcon, &TChartListBox::SetShowSeriesIcon).Default(true)
    .Bool("ShowSeriesTitle", &TChartListBox::GetShowSeriesTitle, &TChartListBox::SetShowSeriesTitle).Default(true)
QMX_END_CLASS()
// clang-format on

namespace {
// Every series type draws in one series colour but the pie, which colours
// each slice.
bool UsesSeriesColor(const TChartSeries& s) { return !s.InheritsFrom(TPieSeries::StaticClassInfo()); }
}  // namespace

// This handler occupies OnClick, so owners should listen to OnRefresh, which also fires after
// rebuilds and commands.
TChartListBox::TChartListBox(TComponent* owner) : TCustomListBox(owner) {
    SetMultiSelect(true);
    SetStyle(lbOwnerDrawFixed);
    SetItemHeight(24);
    OnClick = [this](TObject&) {
        if (OnRefresh) OnRefresh(*this);
    };
}

// Destroying comes first so that PlotEvent ignores whatever still arrives during teardown. Both
// registrations are then withdrawn, or the chart would keep a pointer to a dead list.
TChartListBox::~TChartListBox() {
    Destroying();
    if (chart_) {
        chart_->RemoveListener(this);
        chart_->RemoveFreeNotification(this);
    }
}

// The chart is being freed here, so its pointer is only dropped, and the chart is not called to
// unsubscribe. The rows go too, since their objects are its series.
void TChartListBox::Notification(TComponent* component, TOperation operation) {
    TCustomListBox::Notification(component, operation);
    if (operation == opRemove && component == chart_) {
        chart_ = nullptr;
        Items().Clear();
        if (OtherItems) OtherItems->Clear();
    }
}

// Setting the same chart again does nothing; RefreshList is the way to force a rebuild.
void TChartListBox::SetChart(TCustomChart* chart) {
    if (chart == chart_) return;
    if (chart_) {
        chart_->RemoveListener(this);
        chart_->RemoveFreeNotification(this);
    }
    chart_ = chart;
    groupFilter_ = nullptr;
    if (!chart_) {
        Items().Clear();
        if (OtherItems) OtherItems->Clear();
        return;
    }
    // Two registrations are needed: the free notification clears chart_ when the chart dies, and
    // the listener brings the series events that keep the rows current.
    chart_->FreeNotification(this);
    chart_->ListenerList.AddListener(this);
    FillList();
}

void TChartListBox::SetCheckStyle(TCheckBoxesStyle v) {
    if (v == checkStyle_) return;
    // The style is stored before the loop because SetActive can come back through PlotEvent and
    // ApplyLegendCheckStyle. With the same style in the legend, the early return above then ends
    // that nested call.
    checkStyle_ = v;
    if (v == cbsRadio && chart_) {
        // One series active at a time: the first active one stays.
        bool seen = false;
        // With rows off, on, on, the second stays active and the third is switched off. If none is
        // active, none is switched on.
        for (int i = 0; i < Count(); ++i)
            if (auto* s = dynamic_cast<TChartSeries*>(Items().GetObject(i)); s && s->GetActive()) {
                if (seen) s->SetActive(false);
                seen = true;
            }
    }
    Invalidate();
}

void TChartListBox::SetColumnVisible(int index, bool v) {
    if (columns_[index].Visible == v) return;
    columns_[index].Visible = v;
    Invalidate();
}

void TChartListBox::SetShowNames(bool v) {
    if (v == showNames_) return;
    showNames_ = v;
    RefreshList();
}

// With the default widths 26, 16, 26 and 216 the title starts at 26 + 16 + 26 = 68; with the icon
// hidden it starts at 42.
int TChartListBox::ColumnX(TColumn column) const {
    int x = 0;
    for (int i = 0; i < column; ++i)
        if (columns_[i].Visible) x += columns_[i].Width;
    return x;
}

// With all columns shown, x = 30 lies past the icon's 26 pixels and before 42, so it gives
// colCheck. From x = 284 on, and for a negative x, the result is -1.
int TChartListBox::ColumnAt(int x) const {
    int left = 0;
    for (int i = 0; i < 4; ++i) {
        if (!columns_[i].Visible) continue;
        if (x >= left && x < left + columns_[i].Width) return i;
        left += columns_[i].Width;
    }
    return -1;
}

std::string TChartListBox::RowText(const TChartSeries& series) const {
    return showNames_ ? series.GetName() : SeriesTitleOrName(series);
}

// The result is -1 for null and also for a series that is not listed, such as one outside the
// group filter, so callers test the row before using it.
int TChartListBox::RowOf(const TChartSeries* series) const { return series ? Items().IndexOfObject(series) : -1; }

// The legend's style replaces the list's only while the legend has check boxes; otherwise the list
// keeps its own.
void TChartListBox::ApplyLegendCheckStyle() {
    if (chart_ && chart_->Legend().GetCheckBoxes()) SetCheckStyle(chart_->Legend().GetCheckBoxesStyle());
}

// A preferred series that is null or not listed falls back to the first row, and an empty list
// gets no selection. Both events fire last, so their handlers see the finished rows and selection.
void TChartListBox::FillList(TChartSeries* preferred) {
    Items().Clear();
    if (OtherItems) OtherItems->Clear();
    if (chart_) {
        if (groupFilter_) FillSeriesStrings(Items(), groupFilter_->Series(), !showNames_);
        else FillSeriesStrings(Items(), chart_->SeriesListObject(), !showNames_);
        // This must follow the filling, because a change to radio style walks the rows to leave
        // one series active.
        ApplyLegendCheckStyle();
    }
    if (OtherItems) {
        // A target that refuses the assignment with EInvalidOperation is tolerated, so that the
        // selection and the events below still happen.
        try {
            OtherItems->Assign(Items());
        } catch (const EInvalidOperation&) {}
    }
    const int row = RowOf(preferred);
    if (row >= 0) SelectSeries(preferred);
    else if (Count() > 0) {
        SetItemIndex(0);
        SetSelected(0, true);
    }
    if (OnOtherItemsChange) OnOtherItemsChange(*this);
    if (OnRefresh) OnRefresh(*this);
}

// The selected series is read before FillList clears the rows, which is how the selection survives
// a rebuild.
void TChartListBox::RefreshList() { FillList(SelectedSeries()); }

void TChartListBox::SetGroupFilter(TSeriesGroup* group) {
    if (group == groupFilter_) return;
    groupFilter_ = group;
    RefreshList();
}

// An unlisted series leaves no current row. Marks on other rows are kept, so a caller that wants a
// single selection unmarks all rows first, as AddSeriesGallery does.
void TChartListBox::SelectSeries(TChartSeries* series) {
    const int row = RowOf(series);
    SetItemIndex(row);
    if (row >= 0) SetSelected(row, true);
}

TChartSeries* TChartListBox::SelectedSeries() const {
    const int i = GetItemIndex();
    return i >= 0 && i < Count() ? dynamic_cast<TChartSeries*>(Items().GetObject(i)) : nullptr;
}

// A multi-select list can have a current row that is not marked; the fallback lets commands still
// act on it. The result is empty only when there is no current series either.
std::vector<TChartSeries*> TChartListBox::SelectedList() const {
    std::vector<TChartSeries*> out;
    for (int i = 0; i < Count(); ++i)
        if (GetSelected(i))
            if (auto* s = dynamic_cast<TChartSeries*>(Items().GetObject(i))) out.push_back(s);
    if (out.empty())
        if (TChartSeries* s = SelectedSeries()) out.push_back(s);
    return out;
}

void TChartListBox::Changed() {
    if (OnRefresh) OnRefresh(*this);
}

// No row is inserted here: the chart's Added event rebuilds the list through PlotEvent. A null
// result from the hook leaves the selection untouched.
TChartSeries* TChartListBox::AddSeriesGallery() {
    if (!Context || !Context->AddSeriesGalleryHook) return nullptr;
    TChartSeries* s = Context->AddSeriesGalleryHook(Owner(), chart_, SelectedSeries());
    if (!s) return nullptr;
    for (int i = 0; i < Count(); ++i) SetSelected(i, false);
    SelectSeries(s);
    Changed();
    return s;
}

bool TChartListBox::DeleteSeries() {
    if (GetItemIndex() < 0) return false;
    if (SelCount() == 0) SetSelected(GetItemIndex(), true);
    // The pointers are copied out first because each deletion below removes a row through the
    // Removed event, which would shift indexes used in a loop over the rows.
    const std::vector<TChartSeries*> selected = SelectedList();
    if (selected.empty()) return false;
    // With AskDelete off, or without a dialog service, the deletion goes ahead without a question.
    if (AskDelete && Context && Context->Dialogs) {
        const std::string name = selected.size() > 1 ? "(Selected Series)" : SeriesTitleOrName(*selected.front());
        if (!ConfirmDeleteItem(*Context->Dialogs, name, this)) return false;
    }
    for (TChartSeries* s : selected) delete s;  // the removal events take the rows out
    if (Count() > 0) {
        for (int i = 0; i < Count(); ++i) SetSelected(i, false);
        SetItemIndex(0);
        SetSelected(0, true);
    }
    Changed();
    return true;
}

void TChartListBox::CloneSeries() {
    if (TChartSeries* s = SelectedSeries()) CloneChartSeries(*s);
}

void TChartListBox::ChangeTypeSeries() {
    if (GetItemIndex() < 0 || !chart_ || !Context || !Context->ChangeSeriesGalleryHook) return;
    std::vector<TChartSeries*> list = SelectedList();
    if (list.empty()) return;
    TChartSeries* first = list.front();
    const TSeriesClassRef cls = Context->ChangeSeriesGalleryHook(Owner(), first);
    if (!cls) return;
    // The hook may put another object in place of the first series and hand it back through first.
    // Storing it in the list lets the reselection below look for the present series and not the
    // old one.
    list.front() = first;
    for (size_t i = 1; i < list.size(); ++i) ChangeSeriesClass(list[i], cls);
    // Changing types can rebuild the list through chart events, so the marks are set again by
    // series pointer and not by remembered row numbers.
    for (int i = 0; i < Count(); ++i) SetSelected(i, false);
    for (TChartSeries* s : list)
        if (int row = RowOf(s); row >= 0) SetSelected(row, true);
    if (int row = RowOf(list.front()); row >= 0) SetItemIndex(row);
    Changed();
}

// Exchanges two rows and the matching series in the chart, then leaves row b current. Indexes out
// of range, or equal ones, do nothing.
void TChartListBox::SwapSeries(int a, int b) {
    if (a < 0 || b < 0 || a >= Count() || b >= Count() || a == b) return;
    auto* sa = dynamic_cast<TChartSeries*>(Items().GetObject(a));
    auto* sb = dynamic_cast<TChartSeries*>(Items().GetObject(b));
    Items().Exchange(a, b);
    if (OtherItems && OtherItems->Count() == Count()) OtherItems->Exchange(a, b);
    if (chart_ && sa && sb) {
        // Row numbers are not chart indexes while a group filter is set. If rows 0 and 1 show
        // chart series 1 and 4, the chart must exchange 1 and 4, so both are looked up by pointer.
        const int ia = chart_->SeriesListObject().IndexOf(sa);
        const int ib = chart_->SeriesListObject().IndexOf(sb);
        if (ia >= 0 && ib >= 0) chart_->ExchangeSeries(ia, ib);
        if (OnChangeOrder) OnChangeOrder(*this, *sa, *sb);
    }
    // The Exchanged event can refill the list and reselect the series now found at row a. The
    // selection is therefore set afterwards, on row b, where the moved series went.
    for (int i = 0; i < Count(); ++i) SetSelected(i, false);
    SetItemIndex(b);
    SetSelected(b, true);
    Changed();
}

void TChartListBox::MoveUp() {
    const int i = GetItemIndex();
    if (i > 0) SwapSeries(i, i - 1);
}

void TChartListBox::MoveDown() {
    const int i = GetItemIndex();
    if (i >= 0 && i + 1 < Count()) SwapSeries(i, i + 1);
}

// The result tells whether the row's text changed, not whether the dialog was accepted: entering
// the same text returns false. A cancelled dialog or an empty text changes nothing.
bool TChartListBox::RenameSeries() {
    TChartSeries* s = SelectedSeries();
    if (!s || !Context || !Context->Dialogs) return false;
    const std::string before = RowText(*s);
    const auto text =
        Context->Dialogs->InputQuery("Change Series Title", "New Series Title:", showNames_ ? s->GetName() : before);
    if (text && !text->empty()) {
        if (showNames_) {
            s->SetName(*text);
            // PlotEvent has no case for a changed name, so the row is written here; a new title
            // comes back through TitleChanged instead.
            if (int row = RowOf(s); row >= 0) Items().Put(row, *text);
            if (chart_) chart_->Invalidate();
        } else {
            // A title equal to the name is stored as empty, so the row keeps falling back to the
            // name. Entering "Series1" for a series named Series1 stores no title, and a later
            // change of name still shows.
            s->SetTitle(*text == s->GetName() ? std::string() : *text);
        }
    }
    SelectSeries(s);
    return RowText(*s) != before;
}

void TChartListBox::SelectAll() {
    if (!GetMultiSelect()) return;
    for (int i = 0; i < Count(); ++i) SetSelected(i, true);
}

bool TChartListBox::EditTitleInPlace() {
    TChartSeries* s = SelectedSeries();
    if (!s || !GetShowSeriesTitle()) return false;
    if (!editor_) {
        // The edit is made on first use, owned by the list and reused afterwards; being visible is
        // what marks an edit in progress.
        editor_ = new TEdit(this);
        editor_->SetName("InPlaceEdit");
        // OnKeyDown below already acts on Return and Escape, so their characters are dropped here
        // before the edit control handles them.
        editor_->OnKeyPress = [](TObject&, char& key) {
            if (key == '\r' || key == 27) key = 0;
        };
        editor_->OnKeyDown = [this](TObject&, uint16_t& key, TShiftState) {
            if (key == vk::Return || key == vk::Up || key == vk::Down || key == vk::F2) EndInPlaceEdit(true);
            else if (key == vk::Escape) EndInPlaceEdit(false);
        };
    }
    const TRect r = ItemRect(GetItemIndex());
    editor_->SetParent(GetParent() ? GetParent() : nullptr);
    // The edit is a sibling of the list, not a child, so the list's own position is added. With
    // all columns shown it stands 68 - 2 = 66 pixels from the list's left edge.
    editor_->SetBounds(GetLeft() + ColumnX(colTitle) - 2, GetTop() + r.Top, 216, r.Bottom - r.Top + 1);
    // The row is remembered because the current row may change before the edit ends, for example
    // by a click on another row.
    editor_->Tag = RowOf(s);
    editor_->SetText(SeriesTitleOrName(*s));
    editor_->SetVisible(true);
    editor_->BringToFront();
    if (editor_->CanFocus()) editor_->SetFocus();
    return true;
}

void TChartListBox::EndInPlaceEdit(bool store) {
    if (!editor_ || !editor_->GetVisible()) return;
    // The text goes to the remembered row, not the current one. The range is tested because rows
    // may have been removed while the edit was open.
    if (store && editor_->Tag >= 0 && editor_->Tag < Count())
        if (auto* s = dynamic_cast<TChartSeries*>(Items().GetObject(editor_->Tag))) s->SetTitle(editor_->GetText());
    editor_->SetVisible(false);
    if (CanFocus()) SetFocus();
    Invalidate();
}

bool TChartListBox::AcceptsDrag(TObject* source) const { return source == this && EnableDragSeries; }

// The two rows trade places and those between stay: dropping row 0 on row 3 leaves rows 1 and 2
// where they were. A drop below the last row, or on the current row itself, does nothing.
void TChartListBox::DragDropAt(TObject* source, int x, int y) {
    if (!AcceptsDrag(source)) return;
    const int target = ItemAtPos(TPoint{x, y}, true);
    const int current = GetItemIndex();
    if (target < 0 || current < 0 || target == current) return;
    SwapSeries(current, target);
}

void TChartListBox::DragOver(TObject& source, int, int, TDragState, bool& accept) { accept = AcceptsDrag(&source); }

void TChartListBox::DragDrop(TObject& source, int x, int y) {
    TCustomListBox::DragDrop(source, x, y);
    // The border is taken off to turn the control's coordinates into those of the rows.
    DragDropAt(&source, x - BorderWidth(), y - BorderWidth());
}

void TChartListBox::DoMouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    // The point is kept because DblClick receives no coordinates.
    hitPoint_ = TPoint{x, y};
    TCustomListBox::DoMouseDown(button, shift, x, y);
    // The inherited call has already moved the current row, but the open edit still stores to the
    // row in its Tag.
    EndInPlaceEdit(true);
    if (GetItemIndex() < 0) return;
    const int row = ItemAtPos(TPoint{x, y}, true);
    if (row < 0) return;
    auto* s = dynamic_cast<TChartSeries*>(Items().GetObject(row));
    const int column = ColumnAt(x);
    if (s && column == colCheck) {
        if (checkStyle_ == cbsRadio) {
            // The others are switched off before the clicked one is switched on, so two series are
            // not active at once. Clicking the active one leaves it active.
            for (int i = 0; i < Count(); ++i)
                if (auto* other = dynamic_cast<TChartSeries*>(Items().GetObject(i)); other && other != s)
                    other->SetActive(false);
            s->SetActive(true);
        } else {
            s->SetActive(!s->GetActive());
        }
        // A series without a chart has none to send ActiveChanged to this list, so the repaint is
        // asked for directly.
        if (!s->ParentChart()) Invalidate();
        if (OnChangeActive) OnChangeActive(*this, *s);
    } else if (EnableDragSeries && column == colTitle && !inDblClick_ && button == mbLeft && !shift.Contains(ssShift) &&
               !shift.Contains(ssCtrl)) {
        // Only a plain left press starts a drag: Shift and Ctrl are left to multiple selection,
        // and inDblClick_ keeps a double click from turning into one.
        BeginDrag(false);
    }
    inDblClick_ = false;
    if (OnOtherItemsChange) OnOtherItemsChange(*this);
}

void TChartListBox::DoMouseMove(TShiftState shift, int x, int y) {
    hitPoint_ = TPoint{x, y};
    TCustomListBox::DoMouseMove(shift, x, y);
    if (IsDesigning()) return;
    // The space below the last row counts as no column, so the hand cursor does not appear there.
    const int column = ItemAtPos(TPoint{x, y}, true) >= 0 ? ColumnAt(x) : -1;
    const bool hand = (column == colIcon && EnableChangeType) || (column == colColor && EnableChangeColor);
    SetCursor(hand ? crHandPoint : crDefault);
}

// Acts on the column of the last recorded mouse point, and only if that row is selected. The icon
// changes the type, the swatch the colour, and the title is passed to OnDblClickSeries; the check
// column has no action.
void TChartListBox::DblClick() {
    inDblClick_ = true;
    const int row = ItemAtPos(hitPoint_, true);
    if (row < 0 || !GetSelected(row)) return;
    auto* s = dynamic_cast<TChartSeries*>(Items().GetObject(row));
    const int column = ColumnAt(hitPoint_.X);
    if (column == colIcon && EnableChangeType) {
        ChangeTypeSeries();
    } else if (column == colColor && EnableChangeColor && s && UsesSeriesColor(*s)) {
        if (!Context || !Context->Dialogs) return;
        TColor c = s->GetSeriesColor();
        if (EditColorValue(*Context->Dialogs, c)) {
            s->SetSeriesColor(c);
            // Colouring by point is switched off so that the chosen colour applies to the whole
            // series.
            s->SetColorEachPoint(false);
            if (OnChangeColor) OnChangeColor(*this, *s);
        }
    } else if (column == colTitle) {
        if (OnDblClickSeries) OnDblClickSeries(*this, row);
    }
    TCustomListBox::DblClick();
}

void TChartListBox::DoKeyUp(uint16_t& key, TShiftState shift) {
    TCustomListBox::DoKeyUp(key, shift);
    if (key == vk::Insert && AllowAddSeries) AddSeriesGallery();
    else if (key == vk::Delete && AllowDeleteSeries) DeleteSeries();
    else if (key == vk::F2 && SelectedSeries()) EditTitleInPlace();
}

// OtherItems holds the same rows in the same order, so one index serves both. The rows are gone
// before OnRemovedSeries fires, and a series that was not listed raises no event.
void TChartListBox::DeleteRowOf(TChartSeries* series) {
    const int row = RowOf(series);
    if (row < 0) return;
    Items().Delete(row);
    if (OtherItems && row < OtherItems->Count()) OtherItems->Delete(row);
    if (OnRemovedSeries) OnRemovedSeries(*this, *series);
}

void TChartListBox::PlotEvent(const TPlotEvent& event) {
    if (IsDestroying()) return;
    if (const auto* e = dynamic_cast<const TPlotSeriesEvent*>(&event)) {
        switch (e->Code) {
            case TChartSeriesEvent::Removed: DeleteRowOf(e->Series); break;
            // Only the one row is rewritten, which avoids a rebuild; added and exchanged series
            // alter the order or number of rows and need one.
            case TChartSeriesEvent::TitleChanged:
                if (int row = RowOf(e->Series); row >= 0) {
                    Items().Put(row, RowText(*e->Series));
                    if (OtherItems && row < OtherItems->Count()) OtherItems->Put(row, Items()[row]);
                }
                break;
            case TChartSeriesEvent::ColorChanged: Invalidate(); break;
            case TChartSeriesEvent::ActiveChanged:
                ApplyLegendCheckStyle();
                Invalidate();
                break;
            case TChartSeriesEvent::Added:
            case TChartSeriesEvent::Exchanged: RefreshList(); break;
            default: break;
        }
    } else if (dynamic_cast<const TPlotView3DEvent*>(&event)) {
        // The swatches are drawn with the chart passed along, so a change of its 3D view may alter
        // them.
        Invalidate();
    }
}

void TChartListBox::DrawItem(int index, const TRect& rect, TOwnerDrawState state) {
    // A list of other things than series (the fonts of the General page)
    // draws its lines itself.
    if (OnDrawItem) {
        OnDrawItem(*this, index, rect, state);
        return;
    }
    TCanvas& canvas = Canvas();
    const bool current = index == GetItemIndex();
    // Without focus the current row still counts as selected, so the user can see which series the
    // commands will act on. It then gets clInactiveCaption, while other marked rows keep
    // clHighlight.
    const bool drawnSelected = state.Contains(odSelected) || (!Focused() && current);
    TColor back = GetColor();
    if (drawnSelected) back = Focused() ? clHighlight : (current ? clInactiveCaption : clHighlight);
    else if (state.Contains(odFocused)) back = clInactiveCaption;
    canvas.Brush().SetStyle(bsSolid);
    canvas.Brush().SetColor(back);
    canvas.FillRect(rect);
    // The part left of the title is painted over in the list's own colour, so the highlight covers
    // only the title and the icon, box and swatch stay readable.
    canvas.Brush().SetColor(GetColor());
    canvas.FillRect(TRect{rect.Left, rect.Top, rect.Left + ColumnX(colTitle) - 2, rect.Bottom});
    auto* s = dynamic_cast<TChartSeries*>(Items().GetObject(index));
    if (!s) return;
    if (GetShowSeriesIcon() && Context && Context->Bitmaps)
        DrawComponentClassBitmap(*Context->Bitmaps, canvas, *s, rect.Left + ColumnX(colIcon), rect.Top);
    if (GetShowSeriesColor() && UsesSeriesColor(*s)) {
        const int x = rect.Left + ColumnX(colColor) - 2;
        // With all columns shown and rect.Left at 0, x is 42 + 26 - 2 - 26 = 40, so the swatch
        // runs from 44 to 62, with 4 pixels left free above and below.
        const TRect swatch{x + 4, rect.Top + 4, x + 26 - 4, rect.Bottom - 4};
        DrawSeriesSymbolOn(*s, canvas, swatch, chart_);
    }
    if (GetShowActiveCheck())
        DrawCheckBoxFrame(rect.Left + ColumnX(colCheck) + 2, rect.Top + (rect.Bottom - rect.Top - 13) / 2, canvas,
                          s->GetActive(), checkStyle_ == cbsCheck);
    if (GetShowSeriesTitle()) {
        TColor fc = Font().GetColor();
        if (drawnSelected) fc = clHighlightText;
        else if (FontSeriesColor) fc = s->GetSeriesColor();
        canvas.Font().Assign(Font());
        canvas.Font().SetColor(fc);
        canvas.Brush().SetStyle(bsClear);
        // The text is centred by the height of "W", so all titles share one baseline: a height of
        // 14 in a row of 24 starts 5 pixels down.
        canvas.TextOut(rect.Left + ColumnX(colTitle) + 1, rect.Top + (GetItemHeight() - canvas.TextHeight("W")) / 2,
                       Items()[index]);
    }
}

}  // namespace qmx
