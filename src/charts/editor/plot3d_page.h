// The editor's "3D" page: 3D on or off, depth percent, orthogonal or free
// projection, zoom, rotation, elevation, offsets, perspective, text zoom and
// point clipping; the "Views" tab's six preset views; the "Render" tab's
// canvas choice.
#pragma once

#include "charts/editor/chart_editor_page.h"
#include "charts/editor/series_gallery.h"
#include "platform/controls/buttons.h"
#include "platform/controls/comctrls.h"
#include "platform/controls/extctrls.h"
#include "platform/controls/stdctrls.h"

namespace qmx {

class TFormPlot3D : public TChartEditorPage {
    QMX_DECLARE_CLASS(TFormPlot3D)
public:
    explicit TFormPlot3D(TComponent* owner);

    TPageControl* PageControl1 = nullptr;
    TTabSheet* Tab3D = nullptr;
    TTabSheet* TabViews = nullptr;
    TTabSheet* TabRender = nullptr;
    TCheckBox* CBView3d = nullptr;
    TEdit* SE3d = nullptr;
    TUpDown* UD3D = nullptr;
    TCheckBox* CBOrthogonal = nullptr;
    TEdit* EOrthoAngle = nullptr;
    TUpDown* UDOrthoAngle = nullptr;
    TTrackBar* SBZoom = nullptr;
    TLabel* LZoom = nullptr;
    TTrackBar* SBRotation = nullptr;
    TLabel* LRotation = nullptr;
    TTrackBar* SBElevation = nullptr;
    TLabel* LElevation = nullptr;
    TTrackBar* SBHOffset = nullptr;
    TLabel* LHOffset = nullptr;
    TTrackBar* SBVOffset = nullptr;
    TLabel* LVOffset = nullptr;
    TTrackBar* SBPerspec = nullptr;
    TLabel* LPerspec = nullptr;
    TCheckBox* CBZoomText = nullptr;
    TEdit* ETextSize = nullptr;
    TUpDown* UDTextSize = nullptr;
    TCheckBox* CBClipPoints = nullptr;
    TChartGalleryPanel* ChartGalleryPanel1 = nullptr;
    TListBox* LBRender = nullptr;

    void SetupPage(TChartEditorHost& dialog, TCustomChart* chart) override;
    void RefreshPage() override { CheckControls(); }
    // Loads every control from the chart.
    void LoadControls();
    // The enabled states of the projection controls.
    void CheckControls();
    bool ProjectionChoiceAllowed() const { return projectionAllowed_; }
    // Builds the six preset views (first activation of "Views") and selects
    // the one matching the chart.
    void ShowViews();
    // Copies the preview's view to the chart.
    void ApplyView(TGalleryChart& preview);

private:
    void PageChange();
    TCustomChart* chart_ = nullptr;
    TChartEditorContext* context_ = nullptr;
    bool loading_ = false;
    bool projectionAllowed_ = true;
    bool showOptionsFirst_ = true;
};

// Registers the editor pages this library provides into the registry the
// editor's tabs look them up in.
void RegisterEditorPages(TClassRegistry& registry);

}  // namespace qmx
