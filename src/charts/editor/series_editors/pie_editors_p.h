// The pie series' per-type editor (slices' look, the other slice that groups
// small slices, colours and palette, the pie marks) and the circled editor
// it adds to the series page as the "Circled" tab (circle, rotation, radii,
// back colour, shadow, emboss; what every circled series has). Handlers
// write the series at once; number boxes only while their form shows.
// Both keep a loading flag during each show, so values loaded never reach
// the series. Window thread only.
#pragma once

#include "charts/editor/series_editors/line_area_editors_p.h"

namespace qmx {

class TCircledSeries;
class TCustomChart;
class TPieSeries;
class TPlotEmbossEditor;
class TPlotShadowEditor;
class TScrollBar;

class TCircledSeriesEditor : public TSeriesEditorForm {
    QMX_DECLARE_CLASS(TCircledSeriesEditor)
public:
    explicit TCircledSeriesEditor(TComponent* owner);

    TPageControl* PageControl1 = nullptr;
    TTabSheet* TabOptions = nullptr;
    TTabSheet* TabRadius = nullptr;
    TTabSheet* TabShadow = nullptr;
    TTabSheet* TabEmboss = nullptr;
    // "Options"
    TCheckBox* CBCircled = nullptr;
    TCheckBox* CB3D = nullptr;
    TLabel* LRotation = nullptr;
    TEdit* Edit1 = nullptr;
    TUpDown* UDRot = nullptr;
    TButtonColor* BBack = nullptr;
    TCheckBox* CBTransp = nullptr;
    TButtonGradient* BGradient = nullptr;
    // "Radius"
    TGroupBox* GBRadius = nullptr;
    TLabel* LXRadius = nullptr;
    TEdit* Edit2 = nullptr;
    TUpDown* UDX = nullptr;
    TCheckBox* CBAutoXR = nullptr;
    TLabel* LYRadius = nullptr;
    TEdit* Edit3 = nullptr;
    TUpDown* UDY = nullptr;
    TCheckBox* CBAutoYR = nullptr;

    TCircledSeries* Series() const { return series_; }
    TPlotShadowEditor* ShadowEditor() const { return shadowEditor_; }
    TPlotEmbossEditor* EmbossEditor() const { return embossEditor_; }

    void FormShow();
    void CBTranspClick();

private:
    // The box changed to a radius: the series takes it and the Auto box
    // says whether it is 0.
    void RadiusChanged(TEdit& edit, TUpDown& ud, TCheckBox& autoBox, bool horizontal);
    // The box and its up-down at 0, which the series then takes.
    void AutoRadius(TEdit& edit, TUpDown& ud);
    // "Transparent" is ticked no more and can be ticked again.
    void BackNoLongerTransparent();
    TCustomChart* Chart() const;
    TCircledSeries* series_ = nullptr;
    TPlotShadowEditor* shadowEditor_ = nullptr;
    TPlotEmbossEditor* embossEditor_ = nullptr;
    bool loading_ = false;
};

class TPieSeriesEditor : public TSeriesEditorForm {
    QMX_DECLARE_CLASS(TPieSeriesEditor)
public:
    explicit TPieSeriesEditor(TComponent* owner);
    ~TPieSeriesEditor() override;

    TPageControl* PageControl1 = nullptr;
    TTabSheet* TabOptions = nullptr;
    TTabSheet* TabGroup = nullptr;
    TTabSheet* TabColors = nullptr;
    TTabSheet* TabMarks = nullptr;
    // "Options"
    TLabel* LExpBig = nullptr;
    TEdit* SEExpBig = nullptr;
    TUpDown* UDExpBig = nullptr;
    TLabel* LAngleSize = nullptr;
    TEdit* Edit1 = nullptr;
    TUpDown* UDAngleSize = nullptr;
    TLabel* LDarkPen = nullptr;
    TEdit* Edit2 = nullptr;
    TUpDown* UpDown1 = nullptr;
    TLabel* LMultiple = nullptr;
    TComboFlat* CBMultiple = nullptr;
    TLabel* LGradientBright = nullptr;
    TTrackBar* TBBright = nullptr;
    TLabel* LBright = nullptr;
    TLabel* LTransparency = nullptr;
    TEdit* Edit3 = nullptr;
    TUpDown* UDTransparency = nullptr;
    TLabel* LBevel = nullptr;
    TEdit* Edit4 = nullptr;
    TUpDown* UDBevelPercent = nullptr;
    TLabel* LEdgeStyle = nullptr;
    TComboFlat* CBEdgeStyle = nullptr;
    TCheckBox* CBDark3d = nullptr;
    TCheckBox* CBPatterns = nullptr;
    TButtonPen* BPen = nullptr;
    TButtonGradient* BGradient = nullptr;
    // "Group Slices"
    TLabel* LOtherStyle = nullptr;
    TComboFlat* CBOther = nullptr;
    TLabel* LOtherValue = nullptr;
    TEdit* EOtherValue = nullptr;
    TLabel* LOtherLabel = nullptr;
    TEdit* EOtherLabel = nullptr;
    TButton* Button2 = nullptr;
    // "Colors"
    TCheckBox* CBColorEach = nullptr;
    TButtonColor* BColor = nullptr;
    TLabel* LPalette = nullptr;
    TComboFlat* CBPalette = nullptr;
    // "Marks"
    TCheckBox* CBMarksAutoPosition = nullptr;
    TCheckBox* CBVertCenter = nullptr;
    TLabel* LLegSize = nullptr;
    TScrollBar* SBLegSize = nullptr;

    TPieSeries* Series() const { return series_; }
    TCircledSeriesEditor* CircledTab() const;

    void FormShow();
    void CBOtherChange();
    void Button2Click();

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    bool CanWriteNumber() const;
    TCustomChart* Chart() const;
    TPieSeries* series_ = nullptr;
    TSeriesEditorTabRef circledTab_;
    bool loading_ = false;
};

}  // namespace qmx
