/*
 * Keeps a report's page setup and passes changes on to the report panel. Lengths are held in
 * tenths of a millimetre; a named paper size fills in width and length, and SetValue accepts those
 * two only under a custom size. After a length has been stored, Apply resizes the panel where
 * needed and ReportChanged lays out the bands and repaints. While no panel is attached, values are
 * still stored and the panel calls are skipped.
 */
#include "platform/rtl/value_scope.h"
#include "reports/engine/rp_page.h"

#include <utility>

#include "reports/engine/rp_panel.h"

namespace qmx {

// clang-format off
QMX_BEGIN_CLASS(TRpPage, TRpUnitBase)
    // The lengths are stored through "Values", in 0.1 mm.
    .Float("BottomMargin", &TRpPage::GetBottomMargin, &TRpPage::SetBottomMargin, TFloatType::ftExtended).NotStored()
    .Float("Length", &TRpPage::GetLength, &TRpPage::SetLength, TFloatType::ftExtended).NotStored()
    .Float("TopMargin", &TRpPage::GetTopMargin, &TRpPage::SetTopMargin, TFloatType::ftExtended).NotStored()
    .Float("Width", &TRpPage::GetWidth, &TRpPage::SetWidth, TFloatType::ftExtended).NotStored()
    .Float("LeftMargin", &TRpPage::GetLeftMargin, &TRpPage::SetLeftMargin, TFloatType::ftExtended).NotStored()
    .Float("RightMargin", &TRpPage::GetRightMargin, &TRpPage::SetRightMargin, TFloatType::ftExtended).NotStored()
    .Float("ColumnSpace", &TRpPage::GetColumnSpace, &TRpPage::SetColumnSpace, TFloatType::ftExtended).NotStored()
    .Int("Columns", &TRpPage::GetColumns, &TRpPage::SetColumns).Default(1)
    .Enum("Orientation", &TRpPage::GetOrientation, &TRpPage::SetOrientation)
    .Enum("PaperSize", &TRpPage::GetPaperSize, &TRpPage::SetPaperSize)
    .Bool("Ruler", &TRpPage::GetRuler, &TRpPage::SetRuler).Default(true)
    .Bool("Continuous", &TRpPage::Continuous).Default(false)
QMX_END_CLASS()
// clang-format on

TRpPage::TRpPage(TRpBasePanel* report, TRpUnitDefaults defaults)
    : TRpUnitBase(report, defaults, {false, false, false, true, true, true, true}) {
    const bool imperial = defaults.Units == TRpUnit::Inches;
    paperSize_ = imperial ? TRpPaperSize::Letter : TRpPaperSize::A4;
    // SetNative and not SetValue, which would drop both lengths because a named size is already
    // set.
    SetNative(kWidth, PaperWidthMM(paperSize_) * 10.0);
    SetNative(kLength, PaperLengthMM(paperSize_) * 10.0);
    // Half an inch is 0.5 * 254 = 127 tenths of a millimetre; the metric margin of 100 is 10 mm.
    const double margin = imperial ? 0.5 * 254.0 : 100.0;
    for (int i : {kBottomMargin, kTopMargin, kLeftMargin, kRightMargin}) SetNative(i, margin);
    SetNative(kColumnSpace, 0.0);
}

void TRpPage::ReportChanged(bool layout) {
    TRpBasePanel* report = GetReport();
    if (!report) return;
    // Layout comes first, so that the repaint shows the bands in their new places.
    if (layout) report->LayoutBands();
    report->Invalidate();
}

void TRpPage::SetValue(int index, double value) {
    if (index < 0 || index >= kValueCount) return;
    if ((index == kLength || index == kWidth) && paperSize_ != TRpPaperSize::Custom) return;
    TRpUnitBase::SetValue(index, value);
    if (index == kBottomMargin || index == kLength || index == kWidth) Apply();
    ReportChanged(true);
}

void TRpPage::Apply() {
    TRpBasePanel* report = GetReport();
    // Updating is raised around SetBounds, so a resize that leads back here returns at once and
    // does not start another.
    if (Updating || !report) return;
    const TValueScope updating(Updating, true);
    report->SetBounds(report->GetLeft(), report->GetTop(), RpNearest(PixelValue(kWidth)),
                      RpNearest(PixelValue(kLength)));
}

void TRpPage::SetUnits(TRpUnit units) {
    TRpUnitBase::SetUnits(units);
    ReportChanged(false);
}

void TRpPage::SetColumns(int n) {
    if (n <= 0 || n == columns_) return;
    columns_ = n;
    ReportChanged(true);
}

void TRpPage::SetPaperSize(TRpPaperSize p) {
    // Default and Custom bring no measurements: the present width and length stay, and only the
    // choice is stored.
    if (p != TRpPaperSize::Default && p != TRpPaperSize::Custom) {
        double width = PaperWidthMM(p) * 10.0;
        double length = PaperLengthMM(p) * 10.0;
        // In landscape, 2100 by 2970 becomes 2970 by 2100.
        if (orientation_ == TPrinterOrientation::poLandscape) std::swap(width, length);
        SetNative(kWidth, width);
        SetNative(kLength, length);
        Apply();
        ReportChanged(true);
    }
    paperSize_ = p;
}

void TRpPage::SetOrientation(TPrinterOrientation o) {
    // A custom size has no table to start from, so its two lengths are swapped. Comparing with the
    // old orientation keeps a repeated call from swapping them back.
    if (paperSize_ == TRpPaperSize::Custom && o != orientation_) {
        const double width = GetNative(kWidth);
        SetNative(kWidth, GetNative(kLength));
        SetNative(kLength, width);
        Apply();
        ReportChanged(true);
    }
    orientation_ = o;
    if (TRpBasePanel* report = GetReport()) report->PageOrientationChanged(o);
    // Must follow the assignment of orientation_, which SetPaperSize reads to decide on the swap.
    SetPaperSize(paperSize_);
}

void TRpPage::SetRuler(bool v) {
    ruler_ = v;
    if (TRpBasePanel* report = GetReport()) report->PageRulerChanged();
}

void TRpPage::Assign(const TPersistent& source) {
    if (const auto* other = dynamic_cast<const TRpPage*>(&source)) {
        // Copied directly, since SetPaperSize would refill width and length from the paper.
        columns_ = other->columns_;
        orientation_ = other->orientation_;
        paperSize_ = other->paperSize_;
        ruler_ = other->ruler_;
        Continuous = other->Continuous;
    }
    TRpUnitBase::Assign(source);
    ReportChanged(true);
}

}  // namespace qmx
