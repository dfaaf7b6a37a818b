#include "reports/engine/rp_panel.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "reports/engine/rp_page.h"

namespace qmx {

QMX_BEGIN_CLASS(TRpBasePanel, TPanel)
    .Obj("Frame", &TRpBasePanel::GetFrame, &TRpBasePanel::SetFrame)
QMX_END_CLASS()

TRpBasePanel::TRpBasePanel(TComponent* owner) : TPanel(owner), frame_(std::make_unique<TRpFrame>(this)) {}

TRpBasePanel::~TRpBasePanel() = default;

void TRpBasePanel::SetFrame(TRpFrame* frame) {
    if (frame) frame_->Assign(*frame);
}

void TRpBasePanel::SetZoom(int zoom) {
    if (zoom == 0) return;
    zoom_ = zoom;
    for (int i = 0; i < ControlCount(); ++i)
        if (auto* child = dynamic_cast<IRpZoomed*>(Controls(i))) child->SetZoom(zoom);
}

void TRpBasePanel::Loaded() {
    TPanel::Loaded();
    if (TRpPage* page = LayoutPage()) page->Loaded();
    LayoutBands();
}

void TRpBasePanel::SetBounds(int left, int top, int width, int height) {
    const int oldWidth = GetWidth(), oldHeight = GetHeight();
    TPanel::SetBounds(left, top, width, height);
    TRpPage* page = LayoutPage();
    if (!page) return;
    const bool resized = GetWidth() != oldWidth || GetHeight() != oldHeight;
    if (resized && !page->Updating && page->GetPaperSize() == TRpPaperSize::Custom) {
        const TRpFlagScope updating(page->Updating);
        page->SaveUnits();
        page->SetWidth(GetWidth());
        page->SetLength(GetHeight());
        page->RestoreUnits();
    }
    LayoutBands();
}

void TRpBasePanel::PaintRuler(TRpUnit) {}

void TRpBasePanel::SetLayoutWidth(int pixels) { SetBounds(GetLeft(), GetTop(), pixels, GetHeight()); }

namespace {
// Lengths read from a stream may be absurd; the sums stay in range.
int ClampToInt(int64_t v) {
    return static_cast<int>(std::clamp<int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}
}  // namespace

TRpLayoutMetrics RpLayoutMetrics(const TRpPage& page, int panelWidth) {
    TRpLayoutMetrics m;
    const double left = page.PixelValue(TRpPage::kLeftMargin);
    const double right = page.PixelValue(TRpPage::kRightMargin);
    m.Left = RpNearest(left);
    m.Top = RpNearest(page.PixelValue(TRpPage::kTopMargin));
    m.Usable = ClampToInt(int64_t{panelWidth} - RpNearest(left + right));
    const int64_t columns = page.GetColumns() > 0 ? page.GetColumns() : 1;
    const int64_t space = RpNearest(page.PixelValue(TRpPage::kColumnSpace));
    m.ColumnWidth = ClampToInt((int64_t{m.Usable} - space * (columns - 1)) / columns);
    return m;
}

void TRpBasePanel::LayoutBands() {
    if (IsLoading() || IsDestroying()) return;
    const TRpPage* page = LayoutPage();
    if (!page) return;
    const TRpLayoutMetrics m = RpLayoutMetrics(*page, GetWidth());
    int64_t y = m.Top;
    for (TRpBasePanel* band : LayoutBandList()) {
        if (!band || band->IsDestroying()) continue;
        {
            const TRpFlagScope positioning(band->Positioning);
            band->SetBounds(m.Left, ClampToInt(y), band->GetWidth(), band->GetHeight());
            band->SetLayoutWidth(band->LayoutFullWidth() ? m.Usable : m.ColumnWidth);
        }
        y += band->GetHeight();
    }
}

// ---- streaming (report component) ----
void TRpBasePanel::GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) {
    for (int i = 0; i < ControlCount(); ++i)
        if (TControl* c = Controls(i); c->Owner() == root) proc(c);
}
// ---- end of streaming ----

}  // namespace qmx
