// The two editors most chart texts share: the font editor ("PlotFont
// Editor": name, size, style, colour, spacing, quality, outline) and the
// text-shape editor (the box behind a title, legend or mark: colour,
// pattern, transparency, bevel, rounded frame, frame pen, and its text on
// the "Text" tab). Both are normally embedded: the font editor in a tab,
// the shape editor's tabs moved into the page control of the page that
// uses it (InsertShapeEditorPages).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "charts/editor/editor_foundation_p.h"
#include "platform/controls/comctrls.h"
#include "platform/controls/extctrls.h"

namespace qmx {

class TBackImageEditor;
class TPlotCustomShape;
class TPlotFont;
class TPlotEmbossEditor;
class TPlotGradientEditor;
class TPlotShadowEditor;
struct TChartEditorContext;

// The edit's number clamped to the up-down's range; nullopt for a text
// that is no number (the operator is still typing).
std::optional<int> UpDownEditValue(const TEdit& edit, const TUpDown& range);

class TPlotFontEditor : public TEditorForm {
    QMX_DECLARE_CLASS(TPlotFontEditor)
public:
    explicit TPlotFontEditor(TComponent* owner, const TChartEditorContext* context = nullptr);
    ~TPlotFontEditor() override;

    TPageControl* PageControl1 = nullptr;
    TTabSheet* TabFont = nullptr;
    TTabSheet* TabOptions = nullptr;
    TTabSheet* TabShadow = nullptr;
    TTabSheet* TabEmboss = nullptr;
    TTabSheet* TabGradient = nullptr;
    TTabSheet* TabPicture = nullptr;
    TLabel* Label3 = nullptr;
    TComboFlat* CBName = nullptr;
    TLabel* Label1 = nullptr;
    TEdit* ESize = nullptr;
    TUpDown* UDSize = nullptr;
    TGroupBox* GroupStyle = nullptr;
    TCheckBox* CBItalic = nullptr;
    TCheckBox* CBBold = nullptr;
    TCheckBox* CBStrike = nullptr;
    TCheckBox* CBUnder = nullptr;
    TButtonColor* BColor = nullptr;
    TButton* Button3 = nullptr;
    TLabel* Label2 = nullptr;
    TEdit* EInter = nullptr;
    TUpDown* UDInter = nullptr;
    TButtonPen* BOutline = nullptr;
    TCheckBox* CBOutGrad = nullptr;
    TLabel* Label4 = nullptr;
    TComboFlat* CBQuality = nullptr;
    TPanel* PanelButtons = nullptr;
    TButton* Button1 = nullptr;
    TButton* Button2 = nullptr;

    // The edited font (not owned).
    TPlotFont* EditedFont() const { return font_; }
    TPlotGradientEditor* GradientEditor() const { return gradientEditor_; }
    TBackImageEditor* PictureEditor() const { return pictureEditor_; }
    TPlotShadowEditor* ShadowEditor() const { return shadowEditor_; }
    TPlotEmbossEditor* EmbossEditor() const { return embossEditor_; }
    void SetFont(TPlotFont* font);
    void RefreshFontBasics();
    // Shows the OK/Cancel panel (dialog use: Cancel restores the font).
    void ShowButtons();
    const TPlotFont* Backup() const { return backup_.get(); }

    void FormShow();
    void BFontClick();
    void SetStyleFlag(TFontStyle style, bool on);
    void PageControl1Change();
    void Button2Click();

private:
    void FillNames();
    const TChartEditorContext* context_;
    TPlotFont* font_ = nullptr;
    TPlotGradientEditor* gradientEditor_ = nullptr;
    TBackImageEditor* pictureEditor_ = nullptr;
    TPlotShadowEditor* shadowEditor_ = nullptr;
    TPlotEmbossEditor* embossEditor_ = nullptr;
    std::unique_ptr<TPlotFont> backup_;
    bool loading_ = false;
};

// A font editor embedded in the sheet (no owner: it lives with the sheet).
TPlotFontEditor* InsertFontEditor(TTabSheet& sheet, const TChartEditorContext* context = nullptr);

class TFormPlotShape : public TEditorForm {
    QMX_DECLARE_CLASS(TFormPlotShape)
public:
    TFormPlotShape(TComponent* owner, TPlotCustomShape* shape, const TChartEditorContext* context = nullptr);

    TPageControl* PC1 = nullptr;
    TTabSheet* TabFormat = nullptr;
    TTabSheet* TabBorder = nullptr;
    TTabSheet* TabText = nullptr;
    TTabSheet* TabGradient = nullptr;
    TTabSheet* TabShadow = nullptr;
    TTabSheet* TabEmboss = nullptr;
    TTabSheet* TabPicture = nullptr;
    TButtonColor* BBackColor = nullptr;
    TButton* Button6 = nullptr;
    TCheckBox* CBTransparent = nullptr;
    TLabel* Label4 = nullptr;
    TEdit* EShadowTransp = nullptr;
    TUpDown* UDShadowTransp = nullptr;
    TLabel* Label2 = nullptr;
    TComboFlat* CBBevel = nullptr;
    TLabel* Label3 = nullptr;
    TEdit* EBevWidth = nullptr;
    TUpDown* UDBevW = nullptr;
    TCheckBox* CBRound = nullptr;
    TLabel* Label1 = nullptr;
    TEdit* ERoundSize = nullptr;
    TUpDown* UDRoundSize = nullptr;
    TButtonPen* Button4 = nullptr;

    TPlotCustomShape* Shape() const { return shape_; }
    void RefreshShape(TPlotCustomShape* shape);
    // Fills the sender's active tab with its editor on the first visit.
    void PC1Change(TPageControl& sender);
    // The shape's Visible follows the box.
    void CBVisibleChecked(TCheckBox& sender);
    void UpdateBevelWidthEnabled();
    TPlotFontEditor* FontEditor() const { return fontEditor_; }
    TPlotGradientEditor* GradientEditor() const { return gradientEditor_; }
    TBackImageEditor* PictureEditor() const { return pictureEditor_; }
    TPlotShadowEditor* ShadowEditor() const { return shadowEditor_; }
    TPlotEmbossEditor* EmbossEditor() const { return embossEditor_; }

    void FormShow();
    void BBrushClick();

private:
    TPlotCustomShape* shape_;
    const TChartEditorContext* context_;
    TPlotFontEditor* fontEditor_ = nullptr;
    TPlotGradientEditor* gradientEditor_ = nullptr;
    TBackImageEditor* pictureEditor_ = nullptr;
    TPlotShadowEditor* shadowEditor_ = nullptr;
    TPlotEmbossEditor* embossEditor_ = nullptr;
    bool loading_ = true;
};

// The shape editor built for the shape; with a page control it becomes a
// borderless child filling it and is shown.
TFormPlotShape* CreateShapeEditor(TComponent* owner, TPlotCustomShape* shape, TPageControl* pages,
                                  const TChartEditorContext* context = nullptr);
// Moves the shape editor's tabs, in order, to the end of pages; the editor
// stays hidden inside pages (which frees it) and is returned for reloads.
// The page passes its page control's changes on to PC1Change.
TFormPlotShape* InsertShapeEditorPages(TPageControl& pages, TPlotCustomShape* shape,
                                       const TChartEditorContext* context = nullptr);

}  // namespace qmx
