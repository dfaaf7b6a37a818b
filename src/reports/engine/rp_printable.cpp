/*
 * Holds the base of controls that sit on a report band and keeps their two geometries in step:
 * pixel bounds on screen and Size in report units. A change of bounds is written into Size; Size
 * then calls SetBounds again with Updating set, and this second pass reaches the platform control.
 * In a run, Prepare fetches the printer, Print draws the frame at the band's offset, and Unprepare
 * gives screen painting back. The last function feeds report variables into a query's parameters.
 */
#include "platform/rtl/value_scope.h"
#include "reports/engine/rp_printable.h"

#include "platform/components/component_stream.h"
#include "platform/data/dataset.h"
#include "platform/graphics/canvas.h"
#include "reports/engine/rp_bands.h"
#include "reports/engine/rp_environment.h"
#include "reports/engine/rp_printer.h"
#include "reports/engine/rp_report.h"

namespace qmx {

// ---- editors --------------------------------------------------------------------

// clang-format off
QMX_BEGIN_CLASS(TRpPrintableEditor, TObject)
QMX_END_CLASS()
// clang-format on
// clang-format off
QMX_BEGIN_CLASS(TRpLabelEditor, TRpPrintableEditor)
QMX_END_CLASS()
// clang-format on
// clang-format off
QMX_BEGIN_CLASS(TRpExprEditor, TRpLabelEditor)
QMX_END_CLASS()
// clang-format on

TRpPrintableEditor::TRpPrintableEditor(TComponent* control) : control_(dynamic_cast<TRpPrintable*>(control)) {}

const TClassInfo& TRpPrintableEditor::EditedClass() const { return TRpPrintable::StaticClassInfo(); }

TColor TRpLabelEditor::EditedColor() const { return Control() ? Control()->GetColor() : TColor{0}; }

// Without an edited printable this answers null, so a caller has to test the font before using it.
TFont* TRpLabelEditor::EditedFont() const { return Control() ? &Control()->Font() : nullptr; }

// ---- the size holder ------------------------------------------------------------

// clang-format off
QMX_BEGIN_CLASS(TRpPrintableSize, TRpUnitBase)
    .Float("Height", &TRpPrintableSize::GetHeight, &TRpPrintableSize::SetHeight).NotStored()
    .Float("Left", &TRpPrintableSize::GetLeft, &TRpPrintableSize::SetLeft).NotStored()
    .Float("Top", &TRpPrintableSize::GetTop, &TRpPrintableSize::SetTop).NotStored()
    .Float("Width", &TRpPrintableSize::GetWidth, &TRpPrintableSize::SetWidth).NotStored()
QMX_END_CLASS()
// clang-format on

TRpPrintableSize::TRpPrintableSize(TRpPrintable* control)
    : TRpUnitBase(nullptr, TRpUnitDefaults{}, {false, true, false, true}), control_(control) {
    // Each value starts at 20 tenths, that is 2 mm. The control's constructor then writes its own
    // bounds over them.
    for (int i = 0; i < Count(); ++i) SetNative(i, 20);
}

TPersistent* TRpPrintableSize::GetOwner() const { return control_; }

// One write pushes all four values, so setting position and size one after the other moves the
// control once per write.
void TRpPrintableSize::SetValue(int index, double value) {
    TRpUnitBase::SetValue(index, value);
    Apply();
}

void TRpPrintableSize::Apply() {
    // Updating is set while a push is under way; a nested call must not start another one.
    if (!control_ || Updating) return;
    const int left = RpNearest(PixelValue(LeftIndex));
    const int top = RpNearest(PixelValue(TopIndex));
    const int width = RpNearest(PixelValue(WidthIndex));
    const int height = RpNearest(PixelValue(HeightIndex));
    // Updating tells TRpPrintable::SetBounds that these pixels come from the holder. Without it
    // SetBounds would write them back into the holder, which would call Apply again without end.
    const TValueScope updating(Updating, true);
    control_->SetBounds(left, top, width, height);
}

// ---- the control ----------------------------------------------------------------

// clang-format off
QMX_BEGIN_CLASS(TRpPrintable, TCustomControl)
    .Obj("Size", [](const TRpPrintable& c) { return &c.Size(); },
         [](TRpPrintable& c, TRpPrintableSize* v) {
             // The control keeps its own holder: an assigned object only lends its values, and
             // null is ignored.
             if (v) c.SetSize(*v);
         })
    .Obj("Frame", [](const TRpPrintable& c) { return &c.Frame(); },
         [](TRpPrintable& c, TRpFrame* v) {
             if (v) c.SetFrame(*v);
         })
    .Enum("Alignment", &TRpPrintable::GetAlignment, &TRpPrintable::SetAlignment).Default(taLeftJustify)
    .Bool("AlignToBand", &TRpPrintable::GetAlignToBand, &TRpPrintable::SetAlignToBand).Default(false)
    .Int("XLColumn", &TRpPrintable::XLColumn).Default(0)
QMX_END_CLASS()
// clang-format on

TRpPrintable::TRpPrintable(TComponent* owner)
    : TCustomControl(owner), size_(std::make_unique<TRpPrintableSize>(this)), frame_(std::make_unique<TRpFrame>(this)) {
    SetColor(kColorWhite);
    // size_ already exists here, so this call also writes 10 by 10 pixels into Size.
    SetBounds(GetLeft(), GetTop(), 10, 10);
}

TRpPrintable::~TRpPrintable() = default;

void TRpPrintable::SetSize(const TRpPrintableSize& size) {
    if (&size == size_.get()) return;
    size_->Assign(size);
    size_->Apply();
}

void TRpPrintable::SetFrame(const TRpFrame& frame) {
    // Passing the control's own frame copies nothing but still repaints.
    if (&frame != frame_.get()) frame_->Assign(frame);
    Invalidate();
}

void TRpPrintable::SetAlignToBand(bool v) {
    alignToBand_ = v;
    // Switching the flag off leaves the control where it stands, because the call returns at once.
    AlignToParentBand();
}

void TRpPrintable::SetParentReport(TCustomBandRep* report) {
    parentReport_ = report;
    // The character unit counts by the report's font.
    if (report) size_->SetReport(report);
}

bool TRpPrintable::IsEnabled() const { return GetEnabled() || !GetVisible(); }

const TClassInfo& TRpPrintable::GetEditorClass() const { return TRpPrintableEditor::StaticClassInfo(); }

TRpCustomBand* TRpPrintable::ParentBand() const { return dynamic_cast<TRpCustomBand*>(GetParent()); }

bool TRpPrintable::RenderingToCanvas() const { return parentReport_ && parentReport_->RenderToCanvas; }

// Works in pixels. In a band 400 wide, a control 101 wide goes to 299 when right-aligned and to
// (400 - 101) / 2 = 149 when centred. Left alignment needs no band; the other two leave the
// control alone without one.
void TRpPrintable::AlignToParentBand() {
    if (!alignToBand_) return;
    // SetBounds ends by calling this method; aligning_ stops that while the move made here is
    // under way.
    const TValueScope aligning(aligning_, true);
    TRpCustomBand* band = ParentBand();
    switch (alignment_) {
        case taLeftJustify: SetLeft(0); break;
        case taRightJustify:
            if (band) SetLeft(band->GetWidth() - GetWidth());
            break;
        case taCenter:
            if (band) SetLeft((band->GetWidth() - GetWidth()) / 2);
            break;
    }
}

void TRpPrintable::Prepare() {
    // From here on PaintBase draws nothing and a change of bounds no longer drops the report's
    // design page.
    printing_ = true;
    parentPrinter_ = parentReport_ ? parentReport_->RpPrinter() : nullptr;
}

void TRpPrintable::Print(int offsetX, int offsetY) {
    if (!RenderingToCanvas() || !frame_->IsDrawn() || !parentPrinter_) return;
    TCanvas* canvas = parentPrinter_->GetCanvas();
    // The printer has no canvas between pages, so there may be nothing to draw on.
    if (!canvas) return;
    const TRpPrinter& p = *parentPrinter_;
    frame_->PaintIt(*canvas, PrintedBox(p, offsetX, offsetY), p.XFactor(), p.YFactor());
}

// The far edges are converted from left plus width, not from a rounded width, so neighbours meet
// without a gap. At 96 pixels per inch and no printer offset, left 12 and width 12 give pixels 5
// and 9, and a neighbour starting at 24 begins at 9 too.
TRect TRpPrintable::PrintedBox(const TRpPrinter& p, int offsetX, int offsetY) const {
    const double left = offsetX + size_->GetLeft(), top = offsetY + size_->GetTop();
    return TRect{p.XPos(left), p.YPos(top), p.XPos(left + size_->GetWidth()), p.YPos(top + size_->GetHeight())};
}

void TRpPrintable::RpNotify(TComponent*, int operation) {
    if (operation == 2) AlignToParentBand();
}

void TRpPrintable::SetAlignment(TAlignment value) {
    alignment_ = value;
    if (alignToBand_) AlignToParentBand();
    Invalidate();
}

void TRpPrintable::Unprepare() { printing_ = false; }

// The base leaves the caller's height as it is.
void TRpPrintable::GetExpandedHeight(int&) {}

void TRpPrintable::SetBounds(int left, int top, int width, int height) {
    if (size_ && size_->Updating) {
        // Compared before the base call, which changes what the getters answer.
        const bool moved = left != GetLeft() || top != GetTop() || width != GetWidth() || height != GetHeight();
        TCustomControl::SetBounds(left, top, width, height);
        if (moved && !printing_ && parentReport_) parentReport_->DropDesignPage();
    } else if (size_ && IsLoading()) {
        // While loading, the pixels go to the control but not into Size. Parts other than zero are
        // remembered for Loaded; a zero does not wipe out an earlier value.
        if (left != 0) savedLeft_ = left;
        if (top != 0) savedTop_ = top;
        if (width != 0) savedWidth_ = width;
        if (height != 0) savedHeight_ = height;
        TCustomControl::SetBounds(left, top, width, height);
    } else if (size_) {
        // The arguments are pixels while the setters take the holder's unit, hence the save and
        // restore around them. Each setter pushes all four values: going from 0, 0, 10, 10 to 5,
        // 6, 30, 40, the control first gets height 40, then width 30, then top 6 and last left 5.
        size_->SaveUnits();
        try {
            size_->SetHeight(height);
            size_->SetWidth(width);
            size_->SetTop(top);
            size_->SetLeft(left);
        } catch (...) {
            // The holder must get its unit back even when a setter throws, or later reads of Size
            // would be in the wrong unit.
            size_->RestoreUnits();
            throw;
        }
        size_->RestoreUnits();
    } else {
        TCustomControl::SetBounds(left, top, width, height);
    }
    if (alignToBand_ && !aligning_) AlignToParentBand();
}

void TRpPrintable::Loaded() {
    TCustomControl::Loaded();
    // Size wins over the pixel bounds that were loaded.
    size_->Apply();
    // A part that Size left at zero falls back to the loaded pixels: with width 0 after Apply and
    // 120 remembered, the control gets 120.
    const int left = GetLeft() == 0 && savedLeft_ != 0 ? savedLeft_ : GetLeft();
    const int top = GetTop() == 0 && savedTop_ != 0 ? savedTop_ : GetTop();
    const int width = GetWidth() == 0 && savedWidth_ != 0 ? savedWidth_ : GetWidth();
    const int height = GetHeight() == 0 && savedHeight_ != 0 ? savedHeight_ : GetHeight();
    if (left != GetLeft() || top != GetTop() || width != GetWidth() || height != GetHeight())
        SetBounds(left, top, width, height);
}

void TRpPrintable::DefineProperties(TFiler& filer) { TCustomControl::DefineProperties(filer); }

// The unit comes from the direct parent, but resolution and zoom come from the report, also when a
// band lies between. Any other kind of parent changes nothing.
void TRpPrintable::AdoptUnitsOf(TWinControl* parent) {
    auto takeReport = [this](TCustomBandRep* report) {
        parentReport_ = report;
        size_->SetReport(report);
        size_->SetScreenPixelsPerInch(report->UnitDefaults.ScreenPixelsPerInch);
        size_->SetZoom(report->GetZoom());
    };
    if (auto* report = dynamic_cast<TCustomBandRep*>(parent)) {
        size_->SetUnits(report->GetUnits());
        takeReport(report);
    } else if (auto* band = dynamic_cast<TRpCustomBand*>(parent)) {
        size_->SetUnits(band->GetBandUnits());
        // A band without a report gives only its unit; parentReport_ stays as it was.
        if (TCustomBandRep* report = band->ParentReport()) takeReport(report);
    }
}

void TRpPrintable::SetZoom(int zoom) {
    // Zero or a negative zoom is ignored, as it would collapse or mirror the bounds.
    if (zoom <= 0) return;
    size_->SetZoom(zoom);
    size_->Apply();
    Invalidate();
}

void TRpPrintable::SetParent(TWinControl* parent) {
    // The base goes first: Apply can end in AlignToParentBand, which finds the band through
    // GetParent. A null parent leaves units and report unchanged.
    TCustomControl::SetParent(parent);
    if (!parent) return;
    AdoptUnitsOf(parent);
    size_->Apply();
}

void TRpPrintable::PaintCornerTicks(TCanvas& canvas) {
    // The last column and row inside the client area: a control of 100 by 50 gives 99 and 49, and
    // its lower right ticks run to 96 and 46.
    const int r = ClientWidth() - 1, b = ClientHeight() - 1;
    canvas.Pen().SetColor(kColorBlack);
    canvas.Pen().SetWidth(1);
    canvas.Pen().SetStyle(psSolid);
    auto l = [&canvas](int x0, int y0, int x1, int y1) {
        canvas.MoveTo(x0, y0);
        canvas.LineTo(x1, y1);
    };
    l(0, 0, 3, 0);
    l(0, 0, 0, 3);
    l(r, 0, r - 3, 0);
    l(r, 0, r, 3);
    l(0, b, 3, b);
    l(0, b, 0, b - 3);
    l(r, b, r - 3, b);
    l(r, b, r, b - 3);
}

void TRpPrintable::PaintBase(bool fill) {
    if (printing_) return;
    TCanvas& canvas = Canvas();
    if (fill) RpFillSolid(canvas, kColorWhite, ClientRect());
    PaintCornerTicks(canvas);
    // Pixels per 0.1 mm at the current zoom. With 96 pixels per inch and zoom 150 this is about
    // 0.567, so 10 mm take about 57 pixels.
    const double factor = size_->GetZoom() * (size_->ScreenPixelsPerInch() / 254.0) / 100.0;
    frame_->PaintIt(canvas, TRect{0, 0, ClientWidth() - 1, ClientHeight() - 1}, factor, factor);
}

void TRpPrintable::Paint() { PaintBase(true); }

void RpFillSolid(TCanvas& canvas, TColor color, const TRect& r) {
    canvas.Brush().SetStyle(bsSolid);
    canvas.Brush().SetColor(color);
    canvas.FillRect(r);
}

// ---- query parameters -------------------------------------------------------------

void SetQueryParamsFromVariables(TQuery& query, TRpEvEnvironment& environment) {
    // Closed before the parameters change, so that Open below runs the query with the new values.
    query.Close();
    for (int i = 0; i < query.ParamCount(); ++i) {
        TParam& param = query.Params(i);
        // A parameter without a variable of its name keeps its value.
        if (!environment.FindVariable(param.Name())) continue;
        const TRpEvResult v = environment.GetValue(param.Name());
        using F = TFieldType;
        // The value is set only when its kind fits the field type; otherwise the parameter keeps
        // what it had.
        switch (param.DataType) {
            case F::ftString:
            case F::ftMemo:
            case F::ftWideString:
                if (v.Kind == TRpEvKind::evString) param.SetAsString(v.Text);
                break;
            case F::ftSmallint:
            case F::ftInteger:
            case F::ftWord:
            case F::ftLargeint:
                if (v.Kind == TRpEvKind::evInteger) param.SetAsInteger(v.IntValue);
                break;
            case F::ftBoolean:
                if (v.Kind == TRpEvKind::evBoolean) param.SetAsBoolean(v.BoolValue);
                break;
            case F::ftFloat:
            case F::ftCurrency:
            case F::ftBCD:
            case F::ftFMTBcd:
                if (v.Kind == TRpEvKind::evFloat) param.SetAsFloat(v.FloatValue);
                break;
            case F::ftDate:
            case F::ftTime:
            case F::ftDateTime:
            case F::ftTimeStamp:
                // The parameter converts the text by its own kind.
                if (v.Kind == TRpEvKind::evString) param.SetAsString(v.Text);
                break;
            default: break;
        }
    }
    query.Open();
}

}  // namespace qmx
