#include "reports/engine/rp_panel.h"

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

void TRpBasePanel::PaintRuler(TRpUnit) {}

void TRpBasePanel::SetLayoutWidth(int pixels) { SetBounds(GetLeft(), GetTop(), pixels, GetHeight()); }

TRpLayoutMetrics RpLayoutMetrics(const TRpPage& page, int panelWidth) {
    TRpLayoutMetrics m;
    const double left = page.PixelValue(TRpPage::kLeftMargin);
    const double right = page.PixelValue(TRpPage::kRightMargin);
    m.Left = RpNearest(left);
    m.Top = RpNearest(page.PixelValue(TRpPage::kTopMargin));
    m.Usable = panelWidth - RpNearest(left + right);
    const int64_t columns = page.GetColumns() > 0 ? page.GetColumns() : 1;
    const int64_t space = RpNearest(page.PixelValue(TRpPage::kColumnSpace));
    m.ColumnWidth = static_cast<int>((int64_t{m.Usable} - space * (columns - 1)) / columns);
    return m;
}

void TRpBasePanel::LayoutBands() {
    if (IsLoading() || IsDestroying()) return;
    const TRpPage* page = LayoutPage();
    if (!page) return;
    const TRpLayoutMetrics m = RpLayoutMetrics(*page, GetWidth());
    int y = m.Top;
    for (TRpBasePanel* band : LayoutBandList()) {
        if (!band || band->IsDestroying()) continue;
        band->Positioning = true;
        try {
            band->SetBounds(m.Left, y, band->GetWidth(), band->GetHeight());
            band->SetLayoutWidth(band->LayoutFullWidth() ? m.Usable : m.ColumnWidth);
        } catch (...) {
            band->Positioning = false;
            throw;
        }
        band->Positioning = false;
        y += band->GetHeight();
    }
}

}  // namespace qmx
