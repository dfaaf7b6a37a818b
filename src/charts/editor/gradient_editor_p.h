// The gradient editor ("Gradient Editor"): visibility, direction, the three
// colours, balance, angle, radial offsets, the sub-gradient, the named
// presets and a gallery of the ten directions. Runs as a modal dialog or
// embedded in a sheet of another editor; every change goes straight into the
// gradient, Cancel puts back the copy taken when it was loaded. Beside it the
// panel that previews a gradient and the button that shows one and opens
// the editor.
#pragma once

#include <memory>
#include <string_view>

#include "charts/canvas/panel.h"
#include "charts/editor/editor_foundation_p.h"
#include "platform/controls/comctrls.h"
#include "platform/controls/extctrls.h"

namespace qmx {

class TChartGalleryPanel;
class TGalleryChart;

// A chart panel that draws only its background (shadow, emboss, gradient,
// bevels).
class TPreviewGradient : public TCustomPlotPanelExtended {
    QMX_DECLARE_CLASS(TPreviewGradient)
public:
    explicit TPreviewGradient(TComponent* owner, const TChartCanvasLibrary* library = nullptr);
    void InternalDraw(const TRect& r) override { DrawPanel(r); }
};

// The named presets, in the order they were created.
inline constexpr int kGradientPresetCount = 17;
std::string_view GradientPresetName(int index);
// The preset's index by name, -1 when there is none of that name.
int GradientPresetIndex(std::string_view name);
// Writes start, middle and end colour, the direction and the balance of
// preset index (nothing for an index outside the table). keepDirection false
// (the gradient's direction is not linear) and a preset with a middle colour:
// the top-bottom direction is set first.
void ApplyGradientPreset(TCustomPlotGradient& gradient, bool keepDirection, int index);

class TPlotGradientEditor : public TEditorForm {
    QMX_DECLARE_CLASS(TPlotGradientEditor)
public:
    explicit TPlotGradientEditor(TComponent* owner);
    // For embedding: the gradient is the edited one, no OK/Cancel.
    static TPlotGradientEditor* CreateEmbedded(TComponent* owner, TCustomPlotGradient* gradient);
    ~TPlotGradientEditor() override;

    TPanel* PanelTop = nullptr;
    TCheckBox* CBVisible = nullptr;
    TLabel* Label1 = nullptr;
    TComboFlat* CBDirection = nullptr;
    TPageControl* PageControl1 = nullptr;
    TTabSheet* TabDefault = nullptr;
    TTabSheet* TabColors = nullptr;
    TTabSheet* TabOptions = nullptr;
    TTabSheet* TabDirections = nullptr;
    TTabSheet* TabSubGradient = nullptr;
    TListBox* Gallery = nullptr;
    TPreviewGradient* Preview = nullptr;
    TButtonColor* BStart = nullptr;
    TButtonColor* BMid = nullptr;
    TButtonColor* BEnd = nullptr;
    TCheckBox* CBMid = nullptr;
    TButton* BSwap = nullptr;
    TLabel* Label4 = nullptr;
    TScrollBar* SBBalance = nullptr;
    TLabel* LabelBalance = nullptr;
    TLabel* Label6 = nullptr;
    TEdit* EAngle = nullptr;
    TUpDown* UDAngle = nullptr;
    TTrackBar* TBAngle = nullptr;
    TGroupBox* GBRadial = nullptr;
    TLabel* Label2 = nullptr;
    TTrackBar* TrackBar1 = nullptr;
    TLabel* LRadialX = nullptr;
    TLabel* Label3 = nullptr;
    TTrackBar* TrackBar2 = nullptr;
    TLabel* LRadialY = nullptr;
    TChartGalleryPanel* Directions = nullptr;
    TLabel* Label5 = nullptr;
    TScrollBar* SBTransp = nullptr;
    class TButtonGradient* BSubEdit = nullptr;
    TCheckBox* CBSubVisible = nullptr;
    TPanel* PanelBottom = nullptr;
    TButton* BOk = nullptr;
    TButton* BCancel = nullptr;

    // Where the colour dialog comes from (none: the colour buttons change
    // nothing).
    IDialogService* Dialogs = nullptr;
    void SetDialogs(IDialogService* dialogs);
    // The End and Swap buttons are hidden and the colours stay enabled
    // whatever the gradient's visibility.
    bool WithoutEndColor() const { return withoutEnd_; }
    void SetWithoutEndColor(bool v);

    TCustomPlotGradient* EditedGradient() const { return gradient_; }
    bool Modified() const { return modified_; }
    bool Loading() const { return loading_; }

    virtual void RefreshControls();
    virtual void RefreshPreview();
    // Loads a gradient (a new backup is taken); other editors reload an
    // embedded editor through it.
    virtual void SetGradient(TCustomPlotGradient* gradient);

    void UpdateEnabled();
    void UpdateMiddleAndRadial();
    void UpdateDirectionColors();
    static bool IsLinearDirection(TGradientDirection d) { return d <= gdRightLeft; }

    void FormShow();
    void CBVisibleClick();
    void CBDirectionChange();
    void DirectionChosen(int index);
    void ColorStored();
    void BMidClick();
    void CBMidClick();
    void BSwapClick();
    void SBBalanceChange();
    void TrackBarRadialChange();
    void AngleChange(bool fromTrackBar);
    void SubGradientChange();
    void GalleryClick();
    void BCancelClick();

private:
    void FillGradientPresetList();
    void BuildDirectionGallery();
    void SelectDirectionSample();
    void SetBalanceLabel();
    TCustomPlotGradient* gradient_ = nullptr;
    std::unique_ptr<TCustomPlotGradient> backup_;
    bool modified_ = false;
    bool withoutEnd_ = false;
    bool loading_ = false;
    bool angleSync_ = false;
    // The drawing services of the preview and the direction samples.
    std::unique_ptr<TChartCanvasLibrary> library_;
};

// A button that shows a gradient sample; a click edits the gradient in the
// gradient editor.
class TButtonGradient : public TPlotButton {
    QMX_DECLARE_CLASS(TButtonGradient)
public:
    explicit TButtonGradient(TComponent* owner);
    ~TButtonGradient() override;

    void LinkGradient(TCustomPlotGradient* gradient);
    TCustomPlotGradient* Gradient() const { return dynamic_cast<TCustomPlotGradient*>(LinkedObject()); }
    bool WithoutEndColor = false;
    IDialogService* Dialogs = nullptr;

    void Click() override;
    // The open editor, created when none is.
    TPlotGradientEditor& GetEditor();
    TPlotGradientEditor* OpenEditor() const { return editor_; }
    void DrawSymbol(TPlotCanvas3D& canvas) const override;

private:
    void DialogDestroyed(TObject& sender);
    TPlotGradientEditor* editor_ = nullptr;
    std::unique_ptr<TPlotGradientEditor> owned_;
    TNotifyEvent savedOnDestroy_;
};

// A modal gradient editor owned by the control's form: Tag the gradient,
// End and Swap hidden without end colour, Visible hidden when asked.
std::unique_ptr<TPlotGradientEditor> CreateGradientEditor(TComponent* control, TCustomPlotGradient* gradient,
                                                          bool withoutEndColor, bool hideVisible,
                                                          IDialogService* dialogs);
// Shows it modally; true on OK.
bool EditGradient(TComponent* control, TCustomPlotGradient* gradient, bool withoutEndColor, bool hideVisible,
                  IDialogService* dialogs);

}  // namespace qmx
