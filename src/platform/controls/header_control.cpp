/*
 * Draws a row of resizable sections and turns mouse input into clicks and divider drags. The
 * section setters call Changed, and the collection's Update passes changes on to SectionsChanged,
 * which drops stale pointers and repaints. Pressing the left button sets either tracking_ or
 * pressed_; moves then report a trial width, and release applies the width or fires the click. A
 * section stores no position: hit tests, painting and Left add up the widths in order.
 */
#include "platform/controls/header_control.h"

#include <algorithm>

#include "platform/graphics/canvas.h"
#include "platform/graphics/colors.h"

namespace qmx {

namespace {
// Half-width of the zone around a section's right edge that grabs the divider.
constexpr int kDividerGrab = 3;
constexpr int kTextMargin = 4;
}  // namespace

// An empty rectangle draws nothing. With r from 10 to 110 and text 40 wide, x is 10 for left, 70
// for right and 10 + 60 / 2 = 40 for centre.
void DrawSingleLineText(TCanvas& canvas, const TRect& r, std::string_view text, TAlignment alignment) {
    if (r.Right <= r.Left || r.Bottom <= r.Top) return;
    const TSize size = canvas.TextExtent(text);
    int x = r.Left;
    if (alignment == taRightJustify) x = r.Right - size.cx;
    else if (alignment == taCenter) x = r.Left + (r.Width() - size.cx) / 2;
    const int y = r.Top + (r.Height() - size.cy) / 2;
    canvas.TextRect(r, x, y, text);
}

// ---- THeaderSection -------------------------------------------------------------

// clang-format off
QMX_BEGIN_CLASS(THeaderSection, TCollectionItem)
    .Enum("Alignment", &THeaderSection::GetAlignment, &THeaderSection::SetAlignment).Default(taLeftJustify)
    .Bool("AllowClick", &THeaderSection::AllowClick).Default(true)
    .Int("MaxWidth", &THeaderSection::GetMaxWidth, &THeaderSection::SetMaxWidth).Default(10000)
    .Int("MinWidth", &THeaderSection::GetMinWidth, &THeaderSection::SetMinWidth).Default(0)
    .Enum("Style", &THeaderSection::GetStyle, &THeaderSection::SetStyle).Default(hsText)
    .Str("Text", &THeaderSection::GetText, &THeaderSection::SetText)
    .Int("Width", &THeaderSection::GetWidth, &THeaderSection::SetWidth)
QMX_END_CLASS()
// clang-format on

THeaderSection::THeaderSection(TCollection* collection) : TCollectionItem(collection) {}

void THeaderSection::SetText(const std::string& v) {
    if (v == text_) return;
    text_ = v;
    Changed(false);
}

void THeaderSection::SetWidth(int v) {
    // The upper limit is applied first, then the lower: with limits 20 and 100, 5 becomes 20 and
    // 300 becomes 100.
    v = std::max(std::min(v, maxWidth_), minWidth_);
    if (v == width_) return;
    width_ = v;
    // Every later section moves.
    Changed(true);
}

void THeaderSection::SetMinWidth(int v) {
    minWidth_ = std::max(0, v);
    // A minimum above the maximum lifts the maximum with it: with maximum 100, SetMinWidth(150)
    // makes both 150.
    if (maxWidth_ < minWidth_) maxWidth_ = minWidth_;
    // Setting the same width again fits it to the new limits, and calls Changed only if it had to
    // move.
    SetWidth(width_);
}

void THeaderSection::SetMaxWidth(int v) {
    // Here the minimum wins: with minimum 20, a maximum of 10 is stored as 20.
    maxWidth_ = std::max(v, minWidth_);
    SetWidth(width_);
}

void THeaderSection::SetAlignment(TAlignment v) {
    if (v == alignment_) return;
    alignment_ = v;
    Changed(false);
}

void THeaderSection::SetStyle(THeaderSectionStyle v) {
    if (v == style_) return;
    style_ = v;
    Changed(false);
}

// Summed on each call, so it follows width changes before this section: after widths 50 and 30 the
// third section starts at 80. Without a collection it is 0.
int THeaderSection::Left() const {
    const TCollection* c = Collection();
    if (!c) return 0;
    int left = 0;
    const int index = Index();
    for (int i = 0; i < index; ++i) left += static_cast<const THeaderSection*>(c->Items(i))->GetWidth();
    return left;
}

std::string THeaderSection::GetDisplayName() const { return text_.empty() ? TCollectionItem::GetDisplayName() : text_; }

void THeaderSection::Assign(const TPersistent& source) {
    if (auto* s = dynamic_cast<const THeaderSection*>(&source)) {
        // The fields are copied directly, not through the setters, so limits and width arrive as
        // one consistent set and a single Changed covers them all.
        text_ = s->text_;
        minWidth_ = s->minWidth_;
        maxWidth_ = s->maxWidth_;
        width_ = s->width_;
        alignment_ = s->alignment_;
        style_ = s->style_;
        AllowClick = s->AllowClick;
        Changed(true);
        return;
    }
    TCollectionItem::Assign(source);
}

// ---- THeaderSections ---------------------------------------------------------------

// clang-format off
QMX_BEGIN_CLASS(THeaderSections, TCollection)
QMX_END_CLASS()
// clang-format on

THeaderSections::THeaderSections(THeaderControl* header)
    : TCollection(THeaderSection::StaticClassInfo(), header), header_(header) {
    SetPropName("Sections");
}

void THeaderSections::Update(TCollectionItem* item) {
    TCollection::Update(item);
    if (header_) header_->SectionsChanged();
}

// ---- THeaderControl ------------------------------------------------------------------

// clang-format off
QMX_BEGIN_CLASS(THeaderControl, TCustomControl)
    .Obj("Sections", &THeaderControl::GetSections, &THeaderControl::SetSections)
    .Event("OnSectionClick", &THeaderControl::OnSectionClick)
    .Event("OnSectionResize", &THeaderControl::OnSectionResize)
    .Event("OnSectionTrack", &THeaderControl::OnSectionTrack)
    .Event("OnDrawSection", &THeaderControl::OnDrawSection)
QMX_END_CLASS()
// clang-format on

THeaderControl::THeaderControl(TComponent* owner)
    : TCustomControl(owner), sections_(std::make_unique<THeaderSections>(this)) {
    SetBounds(0, 0, 100, 17);
    SetAlign(alTop);
}

THeaderControl::~THeaderControl() = default;

void THeaderControl::SetSections(THeaderSections* sections) {
    // The control keeps its own collection and copies into it; null or that same collection leaves
    // the sections alone and only repaints.
    if (sections && sections != sections_.get()) sections_->Assign(*sections);
    Invalidate();
}

void THeaderControl::SectionsChanged() {
    // Runs while a new section is still being built (its base inserts it),
    // so the items are compared as collection items, never cast down.
    bool pressedFound = false, trackingFound = false;
    for (int i = 0; i < sections_->Count(); ++i) {
        const TCollectionItem* item = sections_->TCollection::Items(i);
        pressedFound = pressedFound || (pressed_ && item == pressed_);
        trackingFound = trackingFound || (tracking_ && item == tracking_);
    }
    // The loop compares addresses only, so a section that is gone is not read through these
    // pointers. Clearing them ends its press or drag.
    if (!pressedFound) pressed_ = nullptr;
    if (!trackingFound) tracking_ = nullptr;
    Invalidate();
}

// Each section covers left up to but not including right, so a zero-width section is never hit.
// With widths 50, 0 and 30, x = 50 gives the third.
THeaderSection* THeaderControl::SectionAt(int x) const {
    int left = 0;
    for (int i = 0; i < sections_->Count(); ++i) {
        THeaderSection* s = sections_->Items(i);
        const int right = left + s->GetWidth();
        if (x >= left && x < right) return s;
        left = right;
    }
    return nullptr;
}

THeaderSection* THeaderControl::DividerAt(int x) const {
    // The last matching edge wins: a zero-width section can still be pulled open.
    THeaderSection* found = nullptr;
    int left = 0;
    for (int i = 0; i < sections_->Count(); ++i) {
        THeaderSection* s = sections_->Items(i);
        const int right = left + s->GetWidth();
        // The zone runs from 3 pixels before the edge to 2 past it: an edge at 50 answers to 47
        // through 52.
        if (x >= right - kDividerGrab && x <= right + kDividerGrab - 1) found = s;
        left = right;
    }
    return found;
}

void THeaderControl::Paint() {
    TCanvas& c = Canvas();
    c.Brush().SetStyle(bsSolid);
    c.Brush().SetColor(GetColor());
    c.FillRect(ClientRect());
    const int h = ClientHeight();
    int left = 0;
    for (int i = 0; i < sections_->Count(); ++i) {
        THeaderSection* s = sections_->Items(i);
        const TRect r{left, 0, left + s->GetWidth(), h};
        left = r.Right;
        if (r.Width() <= 0) continue;
        DrawSection(*s, r, s == pressed_);
    }
}

void THeaderControl::DrawSection(THeaderSection& section, const TRect& r, bool pressed) {
    TCanvas& c = Canvas();
    c.Brush().SetStyle(bsSolid);
    c.Brush().SetColor(GetColor());
    c.FillRect(r);
    // A raised button, sunk while pressed.
    c.Pen().SetStyle(psSolid);
    c.Pen().SetColor(pressed ? clBtnShadow : clBtnHighlight);
    c.MoveTo(r.Left, r.Bottom - 1);
    c.LineTo(r.Left, r.Top);
    c.LineTo(r.Right - 1, r.Top);
    c.Pen().SetColor(pressed ? clBtnHighlight : clBtnShadow);
    c.MoveTo(r.Right - 1, r.Top);
    c.LineTo(r.Right - 1, r.Bottom - 1);
    c.LineTo(r.Left - 1, r.Bottom - 1);
    // The background and edges are already drawn here. The handler adds the content; without one
    // the button stays blank.
    if (section.GetStyle() == hsOwnerDraw) {
        if (OnDrawSection) OnDrawSection(*this, section, r, pressed);
        return;
    }
    c.Font().Assign(Font());
    c.Brush().SetStyle(bsClear);
    // The text moves with the sunk button: in a section from 0 to 50 it gets 4 to 46, or 5 to 47
    // while pressed.
    const int shift = pressed ? 1 : 0;
    const TRect text{r.Left + kTextMargin + shift, r.Top + shift, r.Right - kTextMargin + shift, r.Bottom + shift};
    DrawSingleLineText(c, text, section.GetText(), section.GetAlignment());
}

void THeaderControl::DoMouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TCustomControl::DoMouseDown(button, shift, x, y);
    if (button != mbLeft) return;
    // Dividers are tested before sections because the grab zone overlaps both neighbours. A
    // section with AllowClick off can still be resized.
    if (THeaderSection* s = DividerAt(x)) {
        tracking_ = s;
        trackWidth_ = s->GetWidth();
        SectionTrack(*s, trackWidth_, tsTrackBegin);
        return;
    }
    THeaderSection* s = SectionAt(x);
    if (s && s->AllowClick) {
        pressed_ = s;
        Invalidate();
    }
}

void THeaderControl::DoMouseMove(TShiftState shift, int x, int y) {
    TCustomControl::DoMouseMove(shift, x, y);
    if (tracking_) {
        // The width is the distance from the section's left edge to the pointer, held to its
        // limits: left edge 50 and x = 130 give 80. The section keeps its old width until release,
        // so handlers get the trial width as an argument.
        const int w = std::max(std::min(x - tracking_->Left(), tracking_->GetMaxWidth()), tracking_->GetMinWidth());
        if (w != trackWidth_) {
            trackWidth_ = w;
            SectionTrack(*tracking_, w, tsTrackMove);
        }
        return;
    }
    SetCursor(DividerAt(x) ? crHSplit : crDefault);
}

void THeaderControl::DoMouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    TCustomControl::DoMouseUp(button, shift, x, y);
    if (button != mbLeft) return;
    if (THeaderSection* s = tracking_) {
        // Tracking ends before the handlers run, so TrackingSection() is already null in them.
        // They get tsTrackEnd with the final width first; SectionResize follows SetWidth, even
        // when the width stayed the same.
        tracking_ = nullptr;
        const int w = std::max(std::min(x - s->Left(), s->GetMaxWidth()), s->GetMinWidth());
        trackWidth_ = w;
        SectionTrack(*s, w, tsTrackEnd);
        s->SetWidth(w);
        SectionResize(*s);
        return;
    }
    THeaderSection* s = pressed_;
    pressed_ = nullptr;
    if (!s) return;
    Invalidate();
    // A click counts only when released over the section it began on.
    if (SectionAt(x) == s && y >= 0 && y < GetHeight()) SectionClick(*s);
}

void THeaderControl::SectionClick(THeaderSection& section) {
    if (OnSectionClick) OnSectionClick(*this, section);
}

void THeaderControl::SectionTrack(THeaderSection& section, int width, TSectionTrackState state) {
    if (OnSectionTrack) OnSectionTrack(*this, section, width, state);
}

void THeaderControl::SectionResize(THeaderSection& section) {
    if (OnSectionResize) OnSectionResize(*this, section);
}

}  // namespace qmx
