/*
 * Joins a header control and an owner-drawn list into one control whose list lines are split into
 * the header's columns. The constructor creates both inner controls and routes their events here:
 * list drawing goes to DrawLine, a drag of a section edge goes to SectionTrack, and clicks and
 * mouse events are raised again as this control's own. The list properties are forwarded without a
 * copy kept here. trackX_ links the drag to the painting: SectionTrack sets it and invalidates the
 * list, and the inner list's Paint draws the line through DrawTrackLine.
 */
#include "core/controls/header_listbox.h"

#include "core/real_spin.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/colors.h"
#include "platform/controls/menus.h"
#include "platform/components/strings.h"

namespace qmx {

// The list paints its lines, then the column-tracking line over them.
class THeaderListbox::TInnerList : public TListBox {
public:
    TInnerList(TComponent* owner, THeaderListbox& box) : TListBox(owner), box_(box) {}
    void Paint() override {
        // The lines must be painted first, because DrawTrackLine inverts the pixels it finds.
        // Drawn earlier, it would be covered by the line backgrounds.
        TListBox::Paint();
        box_.DrawTrackLine(Canvas(), ClientHeight());
    }

private:
    // The box deletes this list in its destructor, so the reference stays valid for the list's
    // whole life.
    THeaderListbox& box_;
};

// clang-format off
QMX_BEGIN_CLASS(THeaderListbox, TCustomControl)
    .Int("Color", &THeaderListbox::GetColor, &THeaderListbox::SetColor).Idents(ColorPropertyType())
    .Int("ListColor", &THeaderListbox::GetListColor, &THeaderListbox::SetListColor).Idents(ColorPropertyType())
    .Obj("Font", [](const THeaderListbox& b) { return &b.Font(); }, &THeaderListbox::SetFont)
    .Obj("PopupMenu", &THeaderListbox::GetListPopupMenu, &THeaderListbox::SetListPopupMenu)
    .Bool("ExtendedSelect", &THeaderListbox::GetExtendedSelect, &THeaderListbox::SetExtendedSelect).Default(true)
    .Bool("IntegralHeight", &THeaderListbox::GetIntegralHeight, &THeaderListbox::SetIntegralHeight).Default(false)
    .Int("ItemHeight", &THeaderListbox::GetItemHeight, &THeaderListbox::SetItemHeight)
    .Int("ItemIndex", &THeaderListbox::GetItemIndex, &THeaderListbox::SetItemIndex).Default(-1)
    .Obj("Items", &THeaderListbox::GetItems, &THeaderListbox::SetItems)
    .Bool("MultiSelect", &THeaderListbox::GetMultiSelect, &THeaderListbox::SetMultiSelect).Default(false)
    .Bool("Sorted", &THeaderListbox::GetSorted, &THeaderListbox::SetSorted).Default(false)
    .Obj("Sections", &THeaderListbox::GetSections, &THeaderListbox::SetSections)
    .Event("OnSectionClick", &THeaderListbox::OnSectionClick)
    .Char("DelimChar", &THeaderListbox::GetDelimChar, &THeaderListbox::SetDelimChar).Default(' ')
    .Enum("LBStyle", &THeaderListbox::GetLBStyle, &THeaderListbox::SetLBStyle).Default(hlbStandard)
    .Event("OnDrawCell", &THeaderListbox::OnDrawCell)
QMX_END_CLASS()
// clang-format on

THeaderListbox::THeaderListbox(TComponent* owner) : TCustomControl(owner) {
    SetBounds(0, 0, 150, 100);
    header_ = new THeaderControl(this);
    header_->SetParent(this);
    // The header takes the top strip and the list, aligned to the client area, fills what is left
    // below it.
    header_->SetAlign(alTop);
    auto* list = new TInnerList(this, *this);
    list_ = list;
    list_->SetParent(this);
    list_->SetAlign(alClient);
    // Owner drawing makes the list raise OnDrawItem for its lines, which is how DrawLine gets to
    // paint them in columns.
    list_->SetStyle(lbOwnerDrawFixed);
    // Keeps the list on its own colour when the colour of the box changes.
    list_->ParentColor = false;
    // Runs only now because it passes the font on to both inner controls, which must exist for
    // that.
    ApplyColorAndFont();

    // OnSectionClick is looked up at the time of the click, so the owner may set or clear the
    // handler at any time after construction.
    header_->OnSectionClick = [this](THeaderControl& h, THeaderSection& s) {
        if (OnSectionClick) OnSectionClick(h, s);
    };
    header_->OnSectionTrack = [this](THeaderControl&, THeaderSection& s, int width, TSectionTrackState state) {
        SectionTrack(s, width, state);
    };
    // Column edges moved: the cells move with them.
    header_->Sections().OnUpdate = [this](TCollection&, TCollectionItem*) { list_->Invalidate(); };
    list_->OnDrawItem = [this](TObject&, int index, const TRect& rect, TOwnerDrawState state) {
        DrawLine(index, rect, state);
    };
    list_->OnClick = [this](TObject&) { Click(); };
    list_->OnDblClick = [this](TObject&) { DblClick(); };
    // Mouse events of either inner control, in this control's client coordinates.
    for (TControl* inner : {static_cast<TControl*>(header_), static_cast<TControl*>(list_)}) {
        inner->OnMouseDown = [this, inner](TObject&, TMouseButton b, TShiftState s, int x, int y) {
            // The event's x and y count from the inner control's corner. For example, with the
            // list's top at 17, a click at y = 5 in the list is reported as y = 22.
            DoMouseDown(b, s, x + inner->GetLeft(), y + inner->GetTop());
        };
        inner->OnMouseUp = [this, inner](TObject&, TMouseButton b, TShiftState s, int x, int y) {
            DoMouseUp(b, s, x + inner->GetLeft(), y + inner->GetTop());
        };
        inner->OnMouseMove = [this, inner](TObject&, TShiftState s, int x, int y) {
            DoMouseMove(s, x + inner->GetLeft(), y + inner->GetTop());
        };
    }
}

THeaderListbox::~THeaderListbox() {
    // The inner controls go first, while this object is whole.
    header_->Sections().OnUpdate = nullptr;
    // The update handler above is cleared before this because it calls list_, which is gone from
    // here on while the header's sections still exist.
    delete list_;
    delete header_;
    list_ = nullptr;
    header_ = nullptr;
}

void THeaderListbox::ApplyColorAndFont() {
    TCustomControl::ApplyColorAndFont();
    // The inner controls take the box's font.
    if (header_) header_->SetFont(&Font());
    if (list_) list_->SetFont(&Font());
}

TColor THeaderListbox::GetListColor() const { return list_->GetColor(); }
// Clearing ParentColor makes the chosen colour stick; otherwise the list could take the parent's
// colour again.
void THeaderListbox::SetListColor(TColor v) {
    list_->SetColor(v);
    list_->ParentColor = false;
}
bool THeaderListbox::GetExtendedSelect() const { return list_->ExtendedSelect; }
void THeaderListbox::SetExtendedSelect(bool v) { list_->ExtendedSelect = v; }
bool THeaderListbox::GetIntegralHeight() const { return list_->IntegralHeight; }
void THeaderListbox::SetIntegralHeight(bool v) { list_->IntegralHeight = v; }
int THeaderListbox::GetItemHeight() const { return list_->GetItemHeight(); }
void THeaderListbox::SetItemHeight(int v) { list_->SetItemHeight(v); }
int THeaderListbox::GetItemIndex() const { return list_->GetItemIndex(); }
void THeaderListbox::SetItemIndex(int v) { list_->SetItemIndex(v); }
TStrings* THeaderListbox::GetItems() const { return list_->GetItems(); }
void THeaderListbox::SetItems(TStrings* items) { list_->SetItems(items); }
bool THeaderListbox::GetMultiSelect() const { return list_->GetMultiSelect(); }
void THeaderListbox::SetMultiSelect(bool v) { list_->SetMultiSelect(v); }
bool THeaderListbox::GetSorted() const { return list_->GetSorted(); }
void THeaderListbox::SetSorted(bool v) { list_->SetSorted(v); }
TCanvas& THeaderListbox::GetCanvas() const { return list_->Canvas(); }
THeaderSections* THeaderListbox::GetSections() const { return header_->GetSections(); }

// The header does not draw the cells, so the list is invalidated too and DrawLine runs again with
// the new section edges.
void THeaderListbox::SetSections(THeaderSections* sections) {
    header_->SetSections(sections);
    Invalidate();
    list_->Invalidate();
}

void THeaderListbox::SetListPopupMenu(TPopupMenu* menu) {
    // The box keeps the menu as well, since GetListPopupMenu reads it from there.
    SetPopupMenu(menu);
    header_->SetPopupMenu(menu);
    list_->SetPopupMenu(menu);
}

// The stored lines stay as they are. DrawLine splits them with the current delimiter at each
// paint, so a repaint is enough to show the change.
void THeaderListbox::SetDelimChar(char c) {
    if (c == delimChar_) return;
    delimChar_ = c;
    Invalidate();
    list_->Invalidate();
}

// Only the way DrawLine fills the cells depends on the style, so a change needs a repaint but no
// new items.
void THeaderListbox::SetLBStyle(THLBStyle v) {
    if (v == lbStyle_) return;
    lbStyle_ = v;
    Invalidate();
    list_->Invalidate();
}

// Paints one list line: first the background over its full width, then cell by cell in section
// order. The background covers the area right of the last section too, where no cell is drawn.
void THeaderListbox::DrawLine(int index, const TRect& rect, TOwnerDrawState state) {
    TCanvas& c = list_->Canvas();
    // The canvas is shared by all lines, so the font is taken afresh from the list. Without this
    // the highlight text colour of a selected line would carry over to the next one.
    c.Font().Assign(list_->Font());
    c.Brush().SetStyle(bsSolid);
    if (state.Contains(odSelected)) {
        c.Brush().SetColor(clHighlight);
        c.Font().SetColor(clHighlightText);
    } else {
        c.Brush().SetColor(list_->GetColor());
    }
    c.FillRect(rect);
    const THeaderSections& sections = header_->Sections();
    const int count = sections.Count();
    // Without sections there are no columns, and the line shows its background only.
    if (count == 0) return;
    const TStrings& items = *list_->GetItems();
    // An index outside the items is drawn as an empty line instead of being looked up.
    const std::string line = index >= 0 && index < items.Count() ? items.Get(index) : std::string();
    const std::vector<std::string> fields =
        lbStyle_ == hlbStandard ? HeaderListFields(line, delimChar_, count) : std::vector<std::string>();
    for (int i = 0; i < count; ++i) {
        const THeaderSection& s = *sections.Items(i);
        const THeaderCell cell = HeaderListCell(s.Left(), s.Right());
        // A fresh rectangle for each cell, so a handler that changes it in OnDrawCell affects
        // neither the next cell nor the section.
        TRect r{cell.Left, rect.Top, cell.Right, rect.Bottom};
        if (lbStyle_ == hlbStandard) {
            // With a clear brush the text leaves the background filled above untouched. The brush
            // goes back to solid afterwards for later fills.
            c.Brush().SetStyle(bsClear);
            // The index is not checked here: HeaderListFields has to return at least count fields.
            DrawSingleLineText(c, r, fields[static_cast<size_t>(i)], s.GetAlignment());
            c.Brush().SetStyle(bsSolid);
        } else if (OnDrawCell) {
            OnDrawCell(*this, index, i, r, state);
        }
    }
}

// Keeps the tracking line in step with the drag. Every state except tsTrackEnd places the line
// from the section's left edge and the width being dragged; the end hides it. The list is
// repainted in both cases, which also removes the line from its former place.
void THeaderListbox::SectionTrack(THeaderSection& section, int width, TSectionTrackState state) {
    if (state == tsTrackEnd) {
        trackX_ = 0;
        Invalidate();
    } else {
        trackX_ = HeaderTrackLineX(section.Left(), width);
    }
    list_->Invalidate();
}

void THeaderListbox::DrawTrackLine(TCanvas& canvas, int height) const {
    if (trackX_ <= 0) return;
    // Inverting shows the line on the plain background as well as on the highlighted lines. The
    // mode is set back to pmCopy below because the list goes on using the same pen.
    canvas.Pen().SetMode(pmNot);
    canvas.MoveTo(trackX_, 0);
    canvas.LineTo(trackX_, height);
    canvas.Pen().SetMode(pmCopy);
}

}  // namespace qmx
