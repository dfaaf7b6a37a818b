// The pattern editor ("Pattern Editor") of a chart brush: 8 hatch styles or
// 19 picture patterns, fore and back colour, a transparent back, an image
// from a file and, on a second tab, the brush's gradient. The background
// image editor of a picture: choose or clear its file, how it is placed,
// the graphic's transparency and its filters. And the small file and font
// routines these editors share.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "charts/canvas/panel.h"
#include "charts/editor/editor_foundation_p.h"
#include "platform/controls/comctrls.h"
#include "platform/controls/extctrls.h"

namespace qmx {

class TClassBitmapLibrary;
class TPlotGradientEditor;

// ---- shared routines --------------------------------------------------------------------------
// The font dialog preset with the font; the font takes the choice when it is
// confirmed.
bool EditFontWithDialog(IDialogService& dialogs, TFont& font);
// The picture-open dialog; empty when cancelled.
std::string ChoosePictureFile(IDialogService& dialogs);
// Reads a picture file into picture; a file that cannot be read is reported
// and leaves the picture as it was. False then.
bool LoadPictureFile(IDialogService& dialogs, TPicture& picture, const std::string& fileName);
// A picture with a graphic is cleared; otherwise a file is chosen and loaded.
void LoadOrClearPicture(IDialogService& dialogs, TPicture& picture);
// The file extension of a graphic's own kind ("bmp", "jpg", "ico", "emf").
std::string GraphicDefaultExtension(const TGraphic& graphic);

// The list of styles and patterns, in order: entries 0-7 are the hatch
// styles, 8-26 the picture patterns (pattern = entry - 8).
inline constexpr int kBrushStyleEntries = 27;
inline constexpr int kBrushHatchEntries = 8;
const char* BrushStyleEntryName(int entry);
// The picture of pattern 0-18 ("PlotBrush1".."PlotBrush12" with white
// transparent, then the textures), nullptr when the library has none.
std::unique_ptr<TBitmap> BrushPatternBitmap(const TClassBitmapLibrary* bitmaps, int pattern);

class TBrushDialog : public TEditorForm {
    QMX_DECLARE_CLASS(TBrushDialog)
public:
    explicit TBrushDialog(TComponent* owner);
    ~TBrushDialog() override;

    TListBox* LStyle = nullptr;
    TPageControl* PageControl1 = nullptr;
    TTabSheet* TabFormat = nullptr;
    TTabSheet* TabGradient = nullptr;
    TButtonColor* BColor = nullptr;
    TButtonColor* BBackColor = nullptr;
    TCheckBox* CBTransp = nullptr;
    TButton* BSwap = nullptr;
    TGroupBox* GroupBox1 = nullptr;
    TImage* Image1 = nullptr;
    TButton* Button1 = nullptr;
    TPanel* PanelOk = nullptr;
    TButton* Button2 = nullptr;
    TButton* Button3 = nullptr;

    // The edited brush (not owned).
    TChartBrush* TheBrush = nullptr;
    IDialogService* Dialogs = nullptr;
    const TClassBitmapLibrary* Bitmaps = nullptr;
    TPlotGradientEditor* GradientEditor() const { return gradientEditor_; }

    std::unique_ptr<TBitmap> PatternBitmap(int pattern) const { return BrushPatternBitmap(Bitmaps, pattern); }

    void FormShow();
    void RefreshImage();
    void UpdateColorsEnabled();
    void LStyleClick();
    void Button1Click();
    void CBTranspClick();
    void BBackColorClick();
    void BSwapClick();
    void Button3Click();
    void LStyleDrawItem(TCanvas& canvas, int index, const TRect& rect, bool selected);

private:
    void ShowBrushImage(const TGraphic& graphic);
    std::unique_ptr<TChartBrush> backup_;
    TPlotGradientEditor* gradientEditor_ = nullptr;
    bool loading_ = false;
};

// The pattern editor on brush, modal; true on OK.
bool EditChartBrush(TComponent* form, TChartBrush& brush, IDialogService* dialogs, const TClassBitmapLibrary* bitmaps);

// ---- the background image editor --------------------------------------------------------------
class TBackImageEditor : public TEditorForm {
    QMX_DECLARE_CLASS(TBackImageEditor)
public:
    explicit TBackImageEditor(TComponent* owner);
    ~TBackImageEditor() override;

    TImage* Image1 = nullptr;
    TLabel* LabelSize = nullptr;
    TLabel* LabelExt = nullptr;
    TRadioGroup* RGBitmap = nullptr;
    TButton* BBrowse = nullptr;
    TCheckBox* CBTransp = nullptr;
    TButton* Button1 = nullptr;
    TGroupBox* GBPosition = nullptr;
    TLabel* LabelLeft = nullptr;
    TEdit* ELeft = nullptr;
    TUpDown* UDLeft = nullptr;
    TLabel* LabelTop = nullptr;
    TEdit* ETop = nullptr;
    TUpDown* UDTop = nullptr;
    TPanel* PanelButtons = nullptr;
    TButton* BOk = nullptr;
    TButton* BCancel = nullptr;

    IDialogService* Dialogs = nullptr;

    // The style and position groups stay hidden (the walls' picture).
    bool PlacementHidden = false;
    TPlotPicture* Picture() const { return picture_; }
    // Stores the picture and loads the controls from it.
    void RefreshImage(TPlotPicture* picture);
    void UpdateControls();
    void RefreshPreview();

    void FormShow();
    void BBrowseClick();
    void RGBitmapClick();
    void CBTranspClick();
    void PositionChange();
    void Button1Click();

private:
    TBackImage* BackImage() const { return dynamic_cast<TBackImage*>(picture_); }
    bool HasGraphic() const;
    TPlotPicture* picture_ = nullptr;
    bool loading_ = false;
};

// A background image editor without owner embedded in the sheet.
TBackImageEditor* InsertBackImageEditor(TWinControl& sheet, IDialogService* dialogs);

}  // namespace qmx
