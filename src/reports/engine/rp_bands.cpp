/*
 * Implements the bands of a report: their size in native units and pixels, their links to each
 * other, their place in the report's band list and their printing. Changing a band's type, parent
 * band or master makes the report rebuild that list. Print lets child bands print around the band,
 * breaks the page or column where needed, prints the controls and advances the report's CurrentY.
 * ExtraHeight carries the stretch from the controls to the band meanwhile. The link, parent,
 * footer and master pointers own nothing; free notifications clear them when their target goes.
 */
#include "platform/rtl/value_scope.h"
#include "reports/engine/rp_bands.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "platform/components/component_stream.h"
#include "platform/data/dataset.h"
#include "reports/engine/rp_controller.h"
#include "reports/engine/rp_printable.h"
#include "reports/engine/rp_printer.h"
#include "reports/engine/rp_report.h"
#include "reports/engine/rp_shapes.h"
#include "reports/engine/rp_text.h"

namespace qmx {

namespace {

struct TBandTypeNames {
    const char* Name;
    const char* ShortName;
};
// The order must follow the numeric values of TRpBandType, since the two functions below index the
// table with the type. The short name also starts the component names that SetHasChild gives, such
// as ChildBand1.
constexpr std::array<TBandTypeNames, 12> kBandTypeNames{{
    {"Title", "TitleBand"},
    {"Page Header", "PageHeaderBand"},
    {"Detail", "DetailBand"},
    {"Page Footer", "PageFooterBand"},
    {"Summary", "SummaryBand"},
    {"Group Header", "GroupHeaderBand"},
    {"Group Footer", "GroupFooterBand"},
    {"Sub Detail", "SubDetailBand"},
    {"Column Header", "ColumnHeaderBand"},
    {"Overlay", "OverlayBand"},
    {"Wild", "WildBand"},
    {"Child", "ChildBand"},
}};

constexpr const char* kCircularLinking = "Circular linking not allowed";

// Design time shows the refusal of a circular link; a run ignores it.
void RefuseCircular(const TComponent& c, const TCustomBandRep* report) {
    if (!c.IsDesigning() || !report) return;
    report->Engine().Dialogs().MessageBox({kCircularLinking, {}, TMsgButtons::OK, TMsgIcon::Error});
}

// 96 screen pixels per inch in 0.1 mm: the scale of a band's memo
// pre-calculation, as earlier versions measure it.
constexpr double kDesignPixelsPerTenth = 96.0 / 254.0;

}  // namespace

// A type past the end of the table gives an empty string.
std::string BandTypeName(TRpBandType type) { return type < kBandTypeNames.size() ? kBandTypeNames[type].Name : ""; }

std::string BandTypeShortName(TRpBandType type) {
    return type < kBandTypeNames.size() ? kBandTypeNames[type].ShortName : "";
}

// ---- TRpBandSize --------------------------------------------------------------------------

// clang-format off
QMX_BEGIN_CLASS(TRpBandSize, TRpUnitBase)
    .Float("Height", &TRpBandSize::GetHeight, &TRpBandSize::SetHeight).NotStored()
    .Float("Width", &TRpBandSize::GetWidth, &TRpBandSize::SetWidth).NotStored()
QMX_END_CLASS()
// clang-format on

TRpBandSize::TRpBandSize(TRpCustomBand* band) : TRpUnitBase(nullptr, TRpUnitDefaults{}, {false, true}), band_(band) {}

// Stores the value first and then applies it, so the band's pixel bounds follow each change of a
// size value.
void TRpBandSize::SetValue(int index, double value) {
    TRpUnitBase::SetValue(index, value);
    Apply();
}

// Turns the native size into pixel bounds, keeping the band's left and top. Does nothing without a
// band or while an Apply is already running.
void TRpBandSize::Apply() {
    if (!band_ || Updating) return;
    const int h = RpNearest(PixelValue(HeightIndex));
    const int w = RpNearest(PixelValue(WidthIndex));
    // SetBounds would otherwise convert the rounded pixel height back into a native height, and
    // the exact value would drift with each call.
    TValueScope<bool> updating(Updating, true);
    band_->SetBounds(band_->GetLeft(), band_->GetTop(), w, h);
}

void TRpBandSize::ReadValues(TReader& reader) {
    TRpUnitBase::ReadValues(reader);
    // Tells Loaded that the stream held real size values, which then win over the pixel height.
    valuesRead_ = true;
}

// ---- TRpCustomBand --------------------------------------------------------------------------

// clang-format off
QMX_BEGIN_CLASS(TRpCustomBand, TRpBasePanel)
    .Obj("Size", &TRpCustomBand::GetSize, &TRpCustomBand::SetSize)
    .Bool("TransparentBand", &TRpCustomBand::TransparentBand).Default(false)
    .Bool("AlignToBottom", &TRpCustomBand::AlignToBottom).Default(false)
    .Bool("ForceNewColumn", &TRpCustomBand::ForceNewColumn).Default(false)
    .Bool("ForceNewPage", &TRpCustomBand::ForceNewPage).Default(false)
    .Bool("HasChild", &TRpCustomBand::GetHasChild, &TRpCustomBand::SetHasChild).NotStored()
    .Obj("LinkBand", &TRpCustomBand::GetLinkBand,
         [](TRpCustomBand& b, TObject* v) { b.SetLinkBand(dynamic_cast<TRpCustomBand*>(v)); })
    .Bool("PreCaluculateBandHeight", &TRpCustomBand::PreCaluculateBandHeight).Default(false)
    .Bool("KeepOnOnePage", &TRpCustomBand::KeepOnOnePage).Default(false)
    .Event("BeforePrint", &TRpCustomBand::BeforePrint)
    .Event("AfterPrint", &TRpCustomBand::AfterPrint)
QMX_END_CLASS()
// clang-format on

TRpCustomBand::TRpCustomBand(TComponent* owner) : TRpBasePanel(owner), size_(std::make_unique<TRpBandSize>(this)) {
    SetColor(clWhite);
    SetBounds(0, 0, GetWidth(), 40);
}

TRpCustomBand::~TRpCustomBand() {
    // From here on ChildBand passes over this band, as it skips children that are being destroyed.
    Destroying();
    if (linkBand_) linkBand_->RemoveFreeNotification(this);
    // A report going away frees its bands after taking them off as its
    // children (and after its own parts are gone): only a band freed on
    // its own leaves the band list.
    if (parentReport_ && GetParent() == parentReport_) parentReport_->RemoveBand(this);
}

// Copies the values into the band's own size object, which stays tied to this band. Null and the
// object itself are ignored.
void TRpCustomBand::SetSize(TRpBandSize* size) {
    if (size && size != size_.get()) size_->Assign(*size);
}

void TRpCustomBand::SetBandType(TRpBandType type) {
    // An unchanged type must not cost a rebuild of the report's band list.
    if (bandType_ == type) return;
    bandType_ = type;
    BandsChanged();
    Invalidate();
}

TCustomBandRep* TRpCustomBand::ReportOfParent() const { return dynamic_cast<TCustomBandRep*>(GetParent()); }

// Goes by the parent control, so a band that does not sit on a report changes nothing.
void TRpCustomBand::BandsChanged() {
    if (TCustomBandRep* report = ReportOfParent()) report->RebuildBandList();
}

// With null the size keeps the units and resolution of the last report; the hook at the end runs
// in both cases.
void TRpCustomBand::SetParentReport(TCustomBandRep* report) {
    parentReport_ = report;
    if (report) {
        size_->SetReport(report);
        size_->SetScreenPixelsPerInch(report->UnitDefaults.ScreenPixelsPerInch);
    }
    ParentReportChanged();
}

void TRpCustomBand::SetParent(TWinControl* parent) {
    // A band dropped onto another band goes next to it.
    if (auto* band = dynamic_cast<TRpCustomBand*>(parent)) parent = band->GetParent();
    // Read before the parent changes, because ReportOfParent looks at the current parent.
    TCustomBandRep* oldReport = ReportOfParent();
    TRpBasePanel::SetParent(parent);
    TCustomBandRep* report = ReportOfParent();
    if (oldReport && oldReport != report) oldReport->RemoveBand(this);
    if (!report) parentReport_ = nullptr;
    if (report) {
        // Report, units and zoom are set before AddBand, so the report takes in a band that
        // already measures as it does.
        SetParentReport(report);
        size_->SetUnits(report->GetUnits());
        SetZoom(report->GetZoom());
        report->AddBand(this);
    }
}

bool TRpCustomBand::LayoutFullWidth() const {
    // A child band spans as the first band up its chain that is no child.
    const TRpCustomBand* band = this;
    // The bound ends the walk even if the links formed a ring. A child of a child of a title band
    // spans the full width, a child of a detail band does not. A child that PrintChildren has
    // turned into a page footer for a while stops the walk at itself and spans the full width too.
    for (int guard = 0; guard < 1000; ++guard) {
        auto* child = dynamic_cast<const TRpChildBand*>(band);
        if (!child || band->bandType_ != rbChild || !child->GetParentBand()) break;
        band = child->GetParentBand();
    }
    switch (band->bandType_) {
        case rbTitle:
        case rbPageHeader:
        case rbPageFooter:
        case rbSummary:
        case rbOverlay: return true;
        default: return false;
    }
}

// The pixels are first made the native width, and Apply then derives the bounds from it, so both
// sizes stay in step.
void TRpCustomBand::SetLayoutWidth(int pixels) {
    size_->SetNativeWidth(size_->ToNative(TRpUnit::Pixels, true, pixels));
    size_->Apply();
}

// A parent holds no pointer to its child, so the child is found by searching for a band that names
// this one as its parent. The first match wins, and null means there is none. Every result is a
// TRpChildBand, which the cast in SetHasChild relies on.
TRpCustomBand* TRpCustomBand::ChildBand() const {
    auto isMine = [this](TRpCustomBand* b) {
        auto* child = dynamic_cast<TRpChildBand*>(b);
        return child && child->GetBandType() == rbChild && child->GetParentBand() == this && !child->IsDestroying();
    };
    if (TCustomBandRep* report = ReportOfParent()) {
        for (auto* b : report->BandList)
            if (isMine(b)) return b;
    }
    // Not (yet) in a band list: the panels next to this band.
    if (TWinControl* parent = GetParent())
        for (int i = 0; i < parent->ControlCount(); ++i)
            if (auto* b = dynamic_cast<TRpCustomBand*>(parent->Controls(i)); b && isMine(b)) return b;
    return nullptr;
}

void TRpCustomBand::SetHasChild(bool value) {
    // While loading, the child band comes from the stream itself; creating one here would double
    // it.
    if (IsLoading()) return;
    TRpCustomBand* child = ChildBand();
    if (value == (child != nullptr)) return;
    if (value) {
        auto* band = new TRpChildBand(Owner());
        if (IsDesigning() && Owner()) {
            // A free name as the form designer gives one.
            for (int i = 1;; ++i) {
                std::string name = BandTypeShortName(rbChild) + std::to_string(i);
                if (!Owner()->FindComponent(name)) {
                    band->SetName(name);
                    break;
                }
            }
        }
        // The parent band is linked before the new band joins the report, so the report already
        // knows whose child it is when it takes the band in.
        band->SetParentBand(this);
        band->SetParent(GetParent());
        return;
    }
    // The grandchild moves up before the child goes: of A, B and C in a chain, freeing B leaves C
    // as the child of A. Without this the free notification would leave C with no parent band.
    if (TRpCustomBand* grandChild = child->ChildBand()) static_cast<TRpChildBand*>(grandChild)->SetParentBand(this);
    delete child;
}

void TRpCustomBand::SetLinkBand(TRpCustomBand* band) {
    if (band == linkBand_) return;
    // Follows the links from the new band onwards and refuses if they lead back here. If C links
    // to B and B to this band, linking this band to C would close a ring, and HeightWithLinks
    // would never return. A refused link leaves the old one in place; linking a band to itself is
    // caught in the first round.
    for (TRpCustomBand* b = band; b; b = b->GetLinkBand()) {
        if (b == this) {
            RefuseCircular(*this, ReportOfParent());
            return;
        }
    }
    if (linkBand_) linkBand_->RemoveFreeNotification(this);
    linkBand_ = band;
    if (linkBand_) linkBand_->FreeNotification(this);
}

void TRpCustomBand::Notification(TComponent* component, TOperation operation) {
    TRpBasePanel::Notification(component, operation);
    // HeightWithLinks follows this pointer, so it must not outlive the band it points to.
    if (operation == opRemove && component == linkBand_) linkBand_ = nullptr;
}

// Adds up the whole chain of links. A native height of 100 with a linked band of 50 that is 19
// pixels high gives 100 + 50 + 19 = 169. Without links it is the band's own height.
double TRpCustomBand::HeightWithLinks(bool includeLinks) const {
    double h = size_->NativeHeight();
    // The linked band's pixel height on top of its own height is what
    // earlier versions reserve; kept so layouts break where they did.
    if (linkBand_ && includeLinks) h += linkBand_->HeightWithLinks(true) + linkBand_->GetHeight();
    return h;
}

// Stretch already granted counts as used. A height of 200 with an ExtraHeight of 50 and a request
// for 30 needs 280 of space left. A band without a report cannot stretch.
bool TRpCustomBand::CanExpand(double amount) const {
    if (!parentReport_) return false;
    return RpNearest(size_->NativeHeight() + ExtraHeight + amount) <= parentReport_->SpaceLeft();
}

// Asks for more height on behalf of a control. With an ExtraHeight of 50, a first request for 30
// is met by what is there: the result is true and newHeight 50. A further request for 30 with
// expanded set raises it to 80 and returns false. False also comes back when there is no room, but
// then newHeight and expanded stay untouched.
bool TRpCustomBand::ExpandBand(double amount, double& newHeight, bool& expanded) {
    if (!CanExpand(amount)) return false;
    bool result;
    if (!expanded && amount < ExtraHeight) {
        newHeight = ExtraHeight;
        result = true;
    } else {
        ExtraHeight += amount;
        newHeight = ExtraHeight;
        result = false;
    }
    expanded = true;
    return result;
}

// Estimates the height the band will need before anything is printed, from the enabled memo that
// reaches lowest once stretched. The result is never less than the native height, and a band
// without such memos gives just that.
double TRpCustomBand::ExpandedHeight() {
    double value = size_->NativeHeight();
    double gap = 0;
    for (auto* p : Printables()) {
        auto* memo = dynamic_cast<TRpMemo*>(p);
        if (!memo || !memo->IsEnabled()) continue;
        int expanded = 0;
        memo->GetExpandedHeight(expanded);
        // A memo at top 48 that stretches to 48 pixels ends at 96 pixels, which is 254 tenths of a
        // millimetre.
        const double top = (memo->GetTop() + expanded) / kDesignPixelsPerTenth;
        if (top > value) {
            value = top;
            // Keeps the designed space below this memo. In a band 100 pixels high, a memo at top
            // 20 with height 60 leaves 100 - 20 - 60 + 1 = 21 pixels.
            gap = (GetHeight() - memo->GetTop() - memo->GetHeight() + 1) / kDesignPixelsPerTenth;
        }
    }
    // The gap is negative for a memo that was designed to reach below the band; it must not
    // shorten the result.
    return value + std::max(gap, 0.0);
}

TRpUnit TRpCustomBand::GetBandUnits() const { return size_->GetUnits(); }

// Lists the printable controls in the order of the parent's control list, which is also the order
// PrintControls prints them in.
std::vector<TRpPrintable*> TRpCustomBand::Printables() const {
    std::vector<TRpPrintable*> list;
    for (int i = 0; i < ControlCount(); ++i)
        if (auto* p = dynamic_cast<TRpPrintable*>(Controls(i))) list.push_back(p);
    return list;
}

void TRpCustomBand::SetZoom(int zoom) {
    TRpBasePanel::SetZoom(zoom);
    // A zoom of 0 goes to the base class only; the size keeps its last zoom.
    if (zoom == 0) return;
    size_->SetZoom(zoom);
    size_->Apply();
}

void TRpCustomBand::SetBounds(int left, int top, int width, int height) {
    if (IsLoading()) {
        // During loading the height is only remembered, and Loaded turns it into native units
        // later. A height of 0 does not overwrite an earlier one.
        if (height != 0) loadedHeight_ = height;
        TRpBasePanel::SetBounds(left, top, width, height);
        return;
    }
    const bool moved = top != GetTop() || left != GetLeft();
    const bool changed = moved || width != GetWidth() || height != GetHeight();
    TRpBasePanel::SetBounds(left, top, width, height);
    if (changed)
        if (TCustomBandRep* report = ReportOfParent()) report->DropDesignPage();
    // When Apply sets the bounds, or Positioning is set, the pixels come from the native size or
    // the layout, so they must not be written back.
    if (!size_ || size_->Updating || Positioning) return;
    // Resized from outside (the designer): the height follows the pixels.
    size_->SetNativeHeight(size_->ToNative(TRpUnit::Pixels, false, height));
    // Only a move can change the order or place of the bands, so a plain resize does not ask for a
    // new layout here.
    if (moved)
        if (TCustomBandRep* report = ReportOfParent()) report->LayoutBands();
}

void TRpCustomBand::Loaded() {
    TRpBasePanel::Loaded();
    // Size values from the stream win. Only without them does the pixel height seen while loading
    // become the native height; Apply then brings the bounds in line in either case.
    if (!size_->ValuesRead() && loadedHeight_ > 0)
        size_->SetNativeHeight(size_->ToNative(TRpUnit::Pixels, false, loadedHeight_));
    size_->Apply();
}

// ---- printing ----------------------------------------------------------------------------

void TRpCustomBand::PrintChildren(TCBPrintOrder when) {
    auto* child = dynamic_cast<TRpChildBand*>(ChildBand());
    if (!child) return;
    // Print calls this before and after the band, so a child with cboBeforeAndAfter prints twice
    // and the others once. Its own Print looks for a child of its own, which carries the chain on.
    const bool before = child->PrintOrder == cboBeforeParent || child->PrintOrder == cboBeforeAndAfter;
    const bool after = child->PrintOrder == cboAfterParent || child->PrintOrder == cboBeforeAndAfter;
    if ((when == cboBeforeParent && !before) || (when == cboAfterParent && !after)) return;
    // A page footer's child prints as page footer (no page break of its own).
    TValueScope<TRpBandType> type(child->bandType_, bandType_ == rbPageFooter ? rbPageFooter : child->bandType_);
    parentReport_->PrintBand(child);
}

// Only the band that is its controller's detail band stands for a record, so headers and footers
// do not notify the clients.
void TRpCustomBand::NotifyRecord() {
    if (Controller && Controller->GetDetailBand() == this) Controller->NotifyClients();
}

void TRpCustomBand::SpaceCheckAndBreaks() {
    // Decides whether the band starts where the report stands or after a break. A forced page
    // comes first, then a forced column, and only then the question of room; the first case that
    // applies ends the method.
    TCustomBandRep& report = *parentReport_;
    const bool breakable = bandType_ != rbTitle && bandType_ != rbPageHeader && bandType_ != rbPageFooter &&
        bandType_ != rbOverlay && report.PageNumber > 0;
    // BandOverflow is set while a band continues in a new column, and a forced page in the middle
    // of that would split it again. Page furniture such as titles and page headers never forces a
    // break, nor does anything before the first page.
    if (ForceNewPage && !report.BandOverflow && breakable) {
        auto* group = dynamic_cast<TRpGroup*>(this);
        // A group whose Open flag is set does not start another page.
        if (!(group && group->Open)) {
            report.ForceNewPage();
            report.BandOverflow = false;
        }
        return;
    }
    if (ForceNewColumn && breakable) {
        report.ForceNewColumn();
        return;
    }
    // Linked bands count towards the need, so a band moves on together with the bands it is linked
    // to if they do not all fit.
    const int need = RpNearest(HeightWithLinks(true));
    const TRpPage& page = report.Page();
    // Page furniture at the top of a page or column just begun is printed
    // where it is: another break could not give it more room.
    const bool fits = bandType_ == rbPageFooter || need <= report.SpaceLeft() ||
        need > page.GetLength() - (page.GetTopMargin() + page.GetBottomMargin()) || report.PlacingPageTop;
    // With PageNumber 0 no page has begun, so even a band that fits goes on to NewColumn.
    if (fits && report.PageNumber > 0) {
        if (bandType_ == rbDetail) report.BandOverflow = false;
        return;
    }
    report.BandOverflow = bandType_ == rbDetail;
    // On continuous paper a lack of room causes no break once the first page exists.
    if (page.Continuous && report.PageNumber > 0) return;
    report.NewColumn();
}

void TRpCustomBand::DrawFrameAndLines() {
    TCustomBandRep& report = *parentReport_;
    TRpPrinter* printer = report.RpPrinter();
    TCanvas* canvas = printer ? printer->GetCanvas() : nullptr;
    // Without a canvas, or when the report does not render to one, nothing is drawn and PrintRect
    // keeps its old value.
    if (!canvas || !report.RenderToCanvas) return;
    const double x = report.CurrentX, y = report.CurrentY;
    // Worked out again with ExtraHeight, because the stretch is known only after the controls have
    // printed.
    PrintRect = TRect{printer->XPos(x), printer->YPos(y), printer->XPos(size_->NativeWidth() + x),
                      printer->YPos(size_->NativeHeight() + y + ExtraHeight + 1)};
    Frame().PaintIt(*canvas, PrintRect, printer->XFactor(), printer->YFactor());
    // Vertical lines marked with Tag 1000 span the band as it stretched.
    const int bandPixels = GetWidth();
    for (auto* p : Printables()) {
        auto* shape = dynamic_cast<TRpShape*>(p);
        if (!shape || shape->Tag != 1000 || shape->GetShape() != rpsVertLine || bandPixels == 0) continue;
        // Scales the middle of the shape from screen pixels to the printed band. In a band 200
        // pixels wide, a line at left 95 with width 10 has its middle at 100, so it lands halfway
        // across PrintRect.
        const int lineX = PrintRect.Left +
            RpNearest(static_cast<double>(PrintRect.Right - PrintRect.Left) *
                      (shape->GetLeft() + shape->GetWidth() / 2) / bandPixels);
        const TPen& pen = shape->Pen();
        canvas->Pen().SetColor(pen.GetColor());
        canvas->Pen().SetStyle(psSolid);
        canvas->Pen().SetWidth(pen.GetWidth());
        canvas->MoveTo(lineX, PrintRect.Top);
        canvas->LineTo(lineX, PrintRect.Bottom);
    }
}

void TRpCustomBand::PrintControls() {
    TCustomBandRep& report = *parentReport_;
    TRpPrinter* printer = report.RpPrinter();
    // The fill must come before the controls, which print on top of it. It uses the PrintRect that
    // Print worked out.
    if (TCanvas* canvas = printer ? printer->GetCanvas() : nullptr; canvas && report.RenderToCanvas && !TransparentBand)
        RpFillSolid(*canvas, GetColor(), PrintRect);
    ExtraHeight = 0;
    // The native height may be changed while the controls print, so it is put back after each
    // piece of the band.
    const double rememberedHeight = size_->NativeHeight();
    bool firstPass = true;
    // Each round prints one piece of the band. If a control still has content left, a new column
    // begins and the next round prints the unfinished controls only.
    for (;;) {
        const auto printables = Printables();
        bool placed = false;
        double largest = 0;
        auto printOne = [&](TRpPrintable* p) {
            // Starting each control at 0 measures its own stretch. Controls that stretch by 30 and
            // 80 make the band grow by 80, not by 110.
            ExtraHeight = 0;
            p->Print(report.CurrentX, report.CurrentY);
            placed = placed || p->PlacedContent();
            largest = std::max(largest, ExtraHeight);
        };
        for (auto* p : printables) {
            if (!p->GetEnabled()) continue;
            if (firstPass || !p->PrintFinished()) {
                printOne(p);
            } else {
                ExtraHeight = 0;
            }
        }
        auto allPrinted = [&] {
            return std::all_of(printables.begin(), printables.end(),
                               [](TRpPrintable* p) { return !p->GetEnabled() || p->PrintFinished(); });
        };
        if (!firstPass && !placed && !allPrinted()) {
            // A continuation on a fresh page or column placed nothing: what
            // is left would fit on no page. Each unfinished control places
            // its next piece clipped to itself, so the band comes to an end.
            for (auto* p : printables) {
                if (!p->GetEnabled() || p->PrintFinished()) continue;
                TValueScope forceContent(p->ForceContent, true);
                printOne(p);
            }
        }
        // The frame and the lines need the largest stretch of all controls, not that of the last
        // one printed.
        ExtraHeight = largest;
        DrawFrameAndLines();
        if (!allPrinted()) {
            {
                // Bands that print at the top of the new column see the overflow, so
                // SpaceCheckAndBreaks does not act on their ForceNewPage. The scope puts the old
                // value back afterwards.
                TValueScope bandOverflow(report.BandOverflow, true);
                report.NewColumn();
            }
            size_->SetNativeHeight(rememberedHeight);
            ExtraHeight = 0;
            firstPass = false;
            continue;
        }
        // Only the last piece moves CurrentY; the earlier pieces ended in a new column, which sets
        // its own position.
        report.CurrentY += RpNearest(size_->NativeHeight() + ExtraHeight);
        size_->SetNativeHeight(rememberedHeight);
        return;
    }
}

// Prints the band once at the report's current position. The order matters: children that go
// first, then breaks, then the notification, then the content, and at the end the children that
// follow. A band without a report does nothing.
void TRpCustomBand::Print() {
    if (!parentReport_) return;
    TCustomBandRep& report = *parentReport_;
    bool printBand = GetEnabled();
    // The handler can refuse the band by clearing printBand. It can also disable the band, which
    // is why Enabled is asked again further down.
    if (printBand && BeforePrint && !IsDesigning()) BeforePrint(*this, printBand);
    const TRpPage& page = report.Page();
    if (bandType_ == rbSummary && page.GetColumns() > 1) {
        if (!AlignToBottom) {
            const int columns = page.GetColumns();
            // A summary shrinks to one column. With a width of 2100, margins of 100 each, a column
            // space of 50 and two columns, a column is (2100 - 200 - 50) / 2 = 925 wide, and the
            // second starts at 100 + 925 + 50 = 1075.
            const double columnWidth = (page.GetWidth() - (page.GetLeftMargin() + page.GetRightMargin()) -
                                        page.GetColumnSpace() * (columns - 1)) /
                columns;
            report.CurrentX = RpNearest(page.GetLeftMargin() + (report.CurrentColumn - 1) * columnWidth) +
                RpNearest(page.GetColumnSpace() * (report.CurrentColumn - 1));
            size_->SetWidth(columnWidth);
        } else {
            report.NewPage();
        }
    }
    if (printBand) {
        PrintChildren(cboBeforeParent);
        SpaceCheckAndBreaks();
        // Comes after the breaks, so whatever a page change prints still shows the clients' values
        // from before this record.
        NotifyRecord();
        // SpaceCheckAndBreaks looks at the designed height only. This test uses the stretched
        // height and moves the band on before any of it is drawn.
        if (KeepOnOnePage && ExpandedHeight() > report.SpaceLeft()) report.NewColumn();
        TRpPrinter* printer = report.RpPrinter();
        if (!TransparentBand && GetEnabled() && printer) {
            // The background is filled before the controls stretch, so a fill that covers the
            // stretched band needs the height worked out in advance.
            const double height = PreCaluculateBandHeight ? ExpandedHeight() : size_->NativeHeight();
            PrintRect =
                TRect{printer->XPos(report.CurrentX), printer->YPos(report.CurrentY),
                      printer->XPos(size_->NativeWidth() + report.CurrentX), printer->YPos(height + report.CurrentY)};
        }
        if (GetHeight() != 0 && GetEnabled()) PrintControls();
    } else if (Controller && Controller->GetDetailBand() == this && !GetEnabled()) {
        // A disabled detail band still notifies its clients of the record. One that is enabled but
        // refused by BeforePrint does not.
        Controller->NotifyClients();
    }
    if (AfterPrint && !IsDesigning()) AfterPrint(*this, printBand);
    // Runs for a refused band too, unlike the children that print before their parent.
    PrintChildren(cboAfterParent);
    report.BandOverflow = false;
}

// ---- TRpBand, TRpChildBand --------------------------------------------------------------

// clang-format off
QMX_BEGIN_CLASS(TRpBand, TRpCustomBand)
    .Enum("BandType", &TRpCustomBand::GetBandType, &TRpCustomBand::SetBandType)
QMX_END_CLASS()
// clang-format on

TRpBand::TRpBand(TComponent* owner) : TRpCustomBand(owner) {}

// clang-format off
QMX_BEGIN_CLASS(TRpChildBand, TRpCustomBand)
    .Obj("ParentBand", &TRpChildBand::GetParentBand,
         [](TRpChildBand& b, TObject* v) { b.SetParentBand(dynamic_cast<TRpCustomBand*>(v)); })
    .Enum("PrintOrder", &TRpChildBand::PrintOrder).Default(cboAfterParent)
QMX_END_CLASS()
// clang-format on

TRpChildBand::TRpChildBand(TComponent* owner) : TRpCustomBand(owner) { SetBandType(rbChild); }

TRpChildBand::~TRpChildBand() {
    Destroying();
    if (parentBand_) parentBand_->RemoveFreeNotification(this);
}

void TRpChildBand::SetParentBand(TRpCustomBand* band) {
    if (band == parentBand_) return;
    // Climbs from the new parent through the child bands above it and refuses if it meets this
    // band. The climb ends at the first band that is not a child band. A refusal keeps the old
    // parent.
    for (TRpCustomBand* b = band; b;) {
        if (b == this) {
            RefuseCircular(*this, ReportOfParent());
            return;
        }
        auto* child = dynamic_cast<TRpChildBand*>(b);
        b = child ? child->GetParentBand() : nullptr;
    }
    if (parentBand_) parentBand_->RemoveFreeNotification(this);
    parentBand_ = band;
    if (parentBand_) parentBand_->FreeNotification(this);
    // A child is listed with its parent, so a new parent means a new band order.
    BandsChanged();
}

void TRpChildBand::Notification(TComponent* component, TOperation operation) {
    TRpCustomBand::Notification(component, operation);
    if (operation == opRemove && component == parentBand_) parentBand_ = nullptr;
}

// ---- TRpGroup --------------------------------------------------------------------------

// clang-format off
QMX_BEGIN_CLASS(TRpGroup, TRpCustomBand)
    .Str("Expression", &TRpGroup::Expression)
    .Obj("FooterBand", &TRpGroup::GetFooterBand,
         [](TRpGroup& g, TObject* v) { g.SetFooterBand(dynamic_cast<TRpCustomBand*>(v)); })
    .Obj("Master", &TRpGroup::GetMaster, [](TRpGroup& g, TObject* v) { g.SetMaster(dynamic_cast<TComponent*>(v)); })
    .Bool("ReprintOnNewPage", &TRpGroup::ReprintOnNewPage).Default(false)
QMX_END_CLASS()
// clang-format on

TRpGroup::TRpGroup(TComponent* owner) : TRpCustomBand(owner) { SetBandType(rbGroupHeader); }

TRpGroup::~TRpGroup() {
    Destroying();
    if (footerBand_) footerBand_->RemoveFreeNotification(this);
    if (master_) master_->RemoveFreeNotification(this);
}

void TRpGroup::SetFooterBand(TRpCustomBand* band) {
    if (band == footerBand_) return;
    if (footerBand_) footerBand_->RemoveFreeNotification(this);
    footerBand_ = band;
    if (footerBand_) {
        footerBand_->FreeNotification(this);
        // Any band given as footer becomes a group footer. A band that is replaced keeps that type
        // and is not freed.
        footerBand_->SetBandType(rbGroupFooter);
    }
    BandsChanged();
}

void TRpGroup::SetMaster(TComponent* master) {
    if (master == master_) return;
    // Only a report or a controller band can drive a group. Anything else is ignored without a
    // message, while null is allowed and clears the master.
    if (master && !dynamic_cast<TCustomBandRep*>(master) && !dynamic_cast<TRpControllerBand*>(master)) return;
    if (master_) master_->RemoveFreeNotification(this);
    master_ = master;
    if (master_) master_->FreeNotification(this);
    BandsChanged();
}

void TRpGroup::SetParent(TWinControl* parent) {
    TRpCustomBand::SetParent(parent);
    // A group with no master takes the report it is placed on; a master that is already set stays.
    if (!master_)
        if (TCustomBandRep* report = ReportOfParent()) SetMaster(report);
}

void TRpGroup::Notification(TComponent* component, TOperation operation) {
    TRpCustomBand::Notification(component, operation);
    if (operation != opRemove) return;
    if (component == footerBand_) footerBand_ = nullptr;
    if (component == master_) master_ = nullptr;
}

// ---- TRpControllerBand ------------------------------------------------------------------------

// clang-format off
QMX_BEGIN_CLASS(TRpControllerBand, TRpCustomBand)
    .Obj("Master", &TRpControllerBand::GetMaster,
         [](TRpControllerBand& b, TObject* v) { b.SetMaster(dynamic_cast<TComponent*>(v)); })
QMX_END_CLASS()
// clang-format on

TRpControllerBand::TRpControllerBand(TComponent* owner) : TRpCustomBand(owner) {
    controller_ = CreateController();
    // The band is the detail band of its own controller, which is the condition NotifyRecord tests
    // for.
    controller_->SetDetailBand(this);
    controller_->KeyComponent = this;
    controller_->SetPrintBefore(false);
    SetBandType(rbSubDetail);
}

TRpControllerBand::~TRpControllerBand() {
    Destroying();
    if (master_) master_->RemoveFreeNotification(this);
    // The controller holds pointers back to this band, so it is freed while the band is still
    // whole.
    controller_.reset();
}

std::unique_ptr<TRpController> TRpControllerBand::CreateController() { return std::make_unique<TRpController>(this); }

void TRpControllerBand::SetMaster(TComponent* master) {
    if (master == this || master == master_) return;
    // Follows the masters upwards from the new one and refuses if they lead back here. The walk
    // ends at anything that is not a controller band, such as the report. The band itself as
    // master is ignored without a message.
    for (TComponent* m = master; m;) {
        if (m == this) {
            RefuseCircular(*this, ReportOfParent());
            return;
        }
        auto* band = dynamic_cast<TRpControllerBand*>(m);
        m = band ? band->GetMaster() : nullptr;
    }
    if (master_) master_->RemoveFreeNotification(this);
    master_ = master;
    // The controller keeps a master of its own, so both must change together.
    controller_->SetMaster(master);
    if (master_) master_->FreeNotification(this);
    BandsChanged();
}

void TRpControllerBand::SetParentReport(TCustomBandRep* report) {
    TRpCustomBand::SetParentReport(report);
    controller_->ParentReport = report;
    // Registered once at most. If a name or text was missing before, the next call with a report
    // tries again.
    if (report && !variableRegistered_) RegisterVariable();
}

void TRpControllerBand::SetParent(TWinControl* parent) {
    TRpCustomBand::SetParent(parent);
    if (!master_)
        if (TCustomBandRep* report = ReportOfParent()) SetMaster(report);
}

void TRpControllerBand::AddBands(std::vector<TRpCustomBand*>& list) { controller_->AddBands(list); }

void TRpControllerBand::RegisterVariable() {
    const std::string text = GetVariableText();
    // Leaves the flag unset when the text, the report or the name is missing, which is what allows
    // the later attempt.
    if (text.empty() || !ParentReport() || GetName().empty()) return;
    ParentReport()->Functions().DefineVariable(GetName(), text);
    variableRegistered_ = true;
}

void TRpControllerBand::UnregisterVariable() {
    if (!variableRegistered_) return;
    // Removes the variable by the band's current name, so this must run before a rename.
    if (ParentReport()) ParentReport()->Functions().RemoveVariable(GetName());
    variableRegistered_ = false;
}

void TRpControllerBand::Notification(TComponent* component, TOperation operation) {
    TRpCustomBand::Notification(component, operation);
    if (operation == opRemove && component == master_) master_ = nullptr;
}

// ---- TRpSubDetail --------------------------------------------------------------------------

// clang-format off
QMX_BEGIN_CLASS(TRpSubDetailGroupBands, TPersistent)
    .Bool("HasHeader", &TRpSubDetailGroupBands::GetHasHeader, &TRpSubDetailGroupBands::SetHasHeader).Default(false)
    .Bool("HasFooter", &TRpSubDetailGroupBands::GetHasFooter, &TRpSubDetailGroupBands::SetHasFooter).Default(false)
QMX_END_CLASS()
// clang-format on

TPersistent* TRpSubDetailGroupBands::GetOwner() const { return owner_; }
// Both switches are read from the linked bands and not stored, so they cannot differ from what the
// sub-detail really has.
bool TRpSubDetailGroupBands::GetHasHeader() const { return owner_->GetHeaderBand() != nullptr; }
bool TRpSubDetailGroupBands::GetHasFooter() const { return owner_->GetFooterBand() != nullptr; }

namespace {
// Switching a sub-detail's header or footer: a new band of the report, or
// the band freed.
void SwitchSubDetailBand(TRpSubDetail& sub, bool value, TRpBandType type, TRpCustomBand* current,
                         void (TRpSubDetail::*set)(TRpCustomBand*)) {
    // While loading, the header and footer come from the stream. A switch that already matches the
    // current state does nothing, so no second band is made.
    if (sub.IsLoading() || value == (current != nullptr)) return;
    if (!value) {
        (sub.*set)(nullptr);
        // The link was cleared just before, so the sub-detail does not point to a freed band.
        delete current;
        return;
    }
    TCustomBandRep* report = sub.ParentReport();
    // Without a report there is nothing to create the band, and the switch stays off.
    if (!report) return;
    (sub.*set)(report->CreateStandardBand(type));
}
}  // namespace

void TRpSubDetailGroupBands::SetHasHeader(bool value) {
    SwitchSubDetailBand(*owner_, value, rbGroupHeader, owner_->GetHeaderBand(), &TRpSubDetail::SetHeaderBand);
}

void TRpSubDetailGroupBands::SetHasFooter(bool value) {
    SwitchSubDetailBand(*owner_, value, rbGroupFooter, owner_->GetFooterBand(), &TRpSubDetail::SetFooterBand);
}

// clang-format off
QMX_BEGIN_CLASS(TRpSubDetail, TRpControllerBand)
    .Obj("DataSet", &TRpSubDetail::GetDataSet,
         [](TRpSubDetail& b, TObject* v) { b.SetDataSet(dynamic_cast<TDataSet*>(v)); })
    .Bool("PrintBefore", &TRpSubDetail::GetPrintBefore, &TRpSubDetail::SetPrintBefore).Default(false)
    .Bool("PrintIfEmpty", &TRpSubDetail::GetPrintIfEmpty, &TRpSubDetail::SetPrintIfEmpty).Default(true)
    .Obj("HeaderBand", &TRpSubDetail::GetHeaderBand,
         [](TRpSubDetail& b, TObject* v) { b.SetHeaderBand(dynamic_cast<TRpCustomBand*>(v)); })
    .Obj("FooterBand", &TRpSubDetail::GetFooterBand,
         [](TRpSubDetail& b, TObject* v) { b.SetFooterBand(dynamic_cast<TRpCustomBand*>(v)); })
    .Obj("Bands", &TRpSubDetail::GetBands, &TRpSubDetail::SetBands)
QMX_END_CLASS()
// clang-format on

TRpSubDetail::TRpSubDetail(TComponent* owner)
    : TRpControllerBand(owner), bands_(std::make_unique<TRpSubDetailGroupBands>(this)) {}

TRpSubDetail::~TRpSubDetail() { Destroying(); }

TDataSet* TRpSubDetail::GetDataSet() const { return controller_->GetDataSet(); }
void TRpSubDetail::SetDataSet(TDataSet* ds) { controller_->SetDataSet(ds); }
bool TRpSubDetail::GetPrintBefore() const { return controller_->GetPrintBefore(); }
// The list depends on whether the sub-detail prints before its master, so a change rebuilds it.
// PrintIfEmpty below only matters at run time and is passed on as it is.
void TRpSubDetail::SetPrintBefore(bool value) {
    if (value == controller_->GetPrintBefore()) return;
    controller_->SetPrintBefore(value);
    BandsChanged();
}
bool TRpSubDetail::GetPrintIfEmpty() const { return controller_->PrintIfEmpty; }
void TRpSubDetail::SetPrintIfEmpty(bool value) { controller_->PrintIfEmpty = value; }
TRpCustomBand* TRpSubDetail::GetHeaderBand() const { return controller_->GetHeaderBand(); }
void TRpSubDetail::SetHeaderBand(TRpCustomBand* band) {
    controller_->SetHeaderBand(band);
    // Any band given as header takes the group header type. Null only detaches the old header and
    // does not free it.
    if (band) band->SetBandType(rbGroupHeader);
    BandsChanged();
}
TRpCustomBand* TRpSubDetail::GetFooterBand() const { return controller_->GetFooterBand(); }
void TRpSubDetail::SetFooterBand(TRpCustomBand* band) {
    controller_->SetFooterBand(band);
    if (band) band->SetBandType(rbGroupFooter);
    BandsChanged();
}
// Takes over the two switches and not the bands themselves: a value with a header makes this
// sub-detail create a header of its own, and one without frees the existing header.
void TRpSubDetail::SetBands(TRpSubDetailGroupBands* value) {
    if (value && value != bands_.get()) {
        bands_->SetHasHeader(value->GetHasHeader());
        bands_->SetHasFooter(value->GetHasFooter());
    }
}
TRpOnNeedDataEvent& TRpSubDetail::OnNeedData() { return controller_->OnNeedData; }
const TRpOnNeedDataEvent& TRpSubDetail::OnNeedData() const { return controller_->OnNeedData; }
void TRpSubDetail::AddNotifyClient(TRpPrintable* client) { controller_->AddNotifyClient(client); }

// ---- TBandRepBands --------------------------------------------------------------------------

// clang-format off
QMX_BEGIN_CLASS(TBandRepBands, TPersistent)
    .Bool("HasTitle", &TBandRepBands::GetHasTitle, &TBandRepBands::SetHasTitle).Default(false)
    .Bool("HasPageHeader", &TBandRepBands::GetHasPageHeader, &TBandRepBands::SetHasPageHeader).Default(false)
    .Bool("HasColumnHeader", &TBandRepBands::GetHasColumnHeader, &TBandRepBands::SetHasColumnHeader).Default(false)
    .Bool("HasDetail", &TBandRepBands::GetHasDetail, &TBandRepBands::SetHasDetail).Default(false)
    .Bool("HasPageFooter", &TBandRepBands::GetHasPageFooter, &TBandRepBands::SetHasPageFooter).Default(false)
    .Bool("HasSummary", &TBandRepBands::GetHasSummary, &TBandRepBands::SetHasSummary).Default(false)
QMX_END_CLASS()
// clang-format on

namespace {
// Switch index -> band type (index 5 names no band).
std::optional<TRpBandType> SwitchType(int index) {
    switch (index) {
        case 1: return rbTitle;
        case 2: return rbPageHeader;
        case 3: return rbColumnHeader;
        case 4: return rbDetail;
        case 6: return rbPageFooter;
        case 7: return rbSummary;
        default: return std::nullopt;
    }
}
}  // namespace

TPersistent* TBandRepBands::GetOwner() const { return report_; }

// True if the report has a band of the type; an index that names no type gives false.
bool TBandRepBands::GetBand(int index) const {
    auto type = SwitchType(index);
    return type && report_->FindBand(*type) != nullptr;
}

void TBandRepBands::SetBand(int index, bool value) {
    auto type = SwitchType(index);
    // A report read from a stream brings its bands along.
    if (!type || report_->IsLoading()) return;
    TRpCustomBand* band = report_->FindBand(*type);
    // Switching off frees the band that FindBand returned, and its destructor takes it off the
    // report's list.
    if (value == (band != nullptr)) return;
    if (value) report_->CreateStandardBand(*type);
    else delete band;
}

// ---- design surface ----------------------------------------------------------------------

void TRpCustomBand::Paint() {
    TCanvas& c = Canvas();
    c.Brush().SetStyle(bsSolid);
    // A disabled band is painted grey, so the designer shows that it will not print.
    c.Brush().SetColor(GetEnabled() ? GetColor() : TColor{0xC0C0C0});
    c.FillRect(TRect{0, 0, GetWidth(), GetHeight()});
    TCustomBandRep* report = ParentReport();
    // A band that is not on a report yet still paints, with default colours and no ruler.
    const TRpDesignColors colors = report ? report->Engine().DesignColors() : RpDesignColorsFor(-1);
    if (report && report->Page().GetRuler()) {
        // A font size can be negative, and the ruler needs its magnitude.
        RulerFontSize = std::abs(report->Font().GetSize());
        PaintRuler(report->Page().GetUnits(), colors, false);
    }
    RpPaintBandOutline(c, GetWidth(), GetHeight(), GetBandTypeName(), colors);
    // Screen pixels per 0.1 mm: at 96 pixels per inch this is 96 / 254, about 0.378.
    const double factor = UnitDefaults.ScreenPixelsPerInch / 254.0;
    if (Frame().IsDrawn()) Frame().PaintIt(c, TRect{0, 0, GetWidth() - 1, GetHeight() - 1}, factor, factor);
}

}  // namespace qmx
