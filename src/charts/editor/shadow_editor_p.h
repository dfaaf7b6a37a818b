// The shadow and emboss editors ("Shadow editor", "Emboss Editor") and the
// margins editor of a text block. Each writes every change straight into the
// edited object, opened as a dialog or embedded in a tab.
#pragma once

#include <cstdint>
#include <memory>

#include "charts/editor/editor_foundation_p.h"
#include "platform/controls/buttons.h"
#include "platform/controls/extctrls.h"

namespace qmx {

class TChartPanelUnit;
class TMargins;
class TPlotEmboss;
class TPlotShadow;
class TTabSheet;

class TPlotShadowEditor : public TEditorForm {
    QMX_DECLARE_CLASS(TPlotShadowEditor)
public:
    explicit TPlotShadowEditor(TComponent* owner);

    TCheckBox* CBVisible = nullptr;
    TGroupBox* GroupBox1 = nullptr;
    TLabel* Label1 = nullptr;
    TEdit* Edit1 = nullptr;
    TUpDown* UDShadowSize = nullptr;
    TLabel* Label3 = nullptr;
    TEdit* EVertSize = nullptr;
    TUpDown* UDShaVert = nullptr;
    TButtonColor* BShadowColor = nullptr;
    TTrackBar* TBColor = nullptr;
    TLabel* LTransp = nullptr;
    TEdit* EShadowTransp = nullptr;
    TUpDown* UDShadowTransp = nullptr;
    TCheckBox* CBSmooth = nullptr;
    TLabel* Label2 = nullptr;
    TTrackBar* TBBlur = nullptr;
    TCheckBox* CBClip = nullptr;
    TButton* BOK = nullptr;

    IDialogService* Dialogs = nullptr;
    // The library's control hook, applied on show (none: nothing applied).
    const TChartPanelUnit* Unit = nullptr;

    // Stores the shadow and loads every control from it.
    void RefreshShadow(TPlotShadow* shadow);
    TPlotShadow* Shadow() const { return shadow_; }
    bool CanEdit() const { return !loading_ && shadow_; }

    void FormShow();
    void Edit1Change();
    void EVertSizeChange();
    void EShadowTranspChange();
    void TBBlurChange();
    void TBColorChange();
    void CBVisibleClick();
    void CBSmoothClick();
    void CBClipClick();
    void BShadowColorClick();

private:
    TPlotShadow* shadow_ = nullptr;
    bool loading_ = true;
    uint16_t hue_ = 0, lightness_ = 0, saturation_ = 0;
};

class TPlotEmbossEditor : public TPlotShadowEditor {
    QMX_DECLARE_CLASS(TPlotEmbossEditor)
public:
    explicit TPlotEmbossEditor(TComponent* owner);
};

// Modal: the dialog with its OK button; true when it ended with OK (the
// changes are in the object either way).
bool EditShadow(TComponent* owner, TPlotShadow& shadow, IDialogService* dialogs = nullptr);
bool EditEmboss(TComponent* owner, TPlotEmboss& emboss, IDialogService* dialogs = nullptr);
// Embedded in the sheet without OK; the sheet's page loads it with
// RefreshShadow. The sheet owns the editor.
TPlotShadowEditor* InsertShadowEditor(TTabSheet& sheet, IDialogService* dialogs = nullptr);
TPlotEmbossEditor* InsertEmbossEditor(TTabSheet& sheet, IDialogService* dialogs = nullptr);

class TMarginsEditor : public TEditorForm {
    QMX_DECLARE_CLASS(TMarginsEditor)
public:
    explicit TMarginsEditor(TComponent* owner);

    TRadioGroup* RGUnits = nullptr;
    TLabel* Label1 = nullptr;
    TEdit* ELeft = nullptr;
    TUpDown* UDLeft = nullptr;
    TLabel* Label2 = nullptr;
    TEdit* ETop = nullptr;
    TUpDown* UDTop = nullptr;
    TLabel* Label3 = nullptr;
    TEdit* ERight = nullptr;
    TUpDown* UDRight = nullptr;
    TLabel* Label4 = nullptr;
    TEdit* EBottom = nullptr;
    TUpDown* UDBottom = nullptr;

    const TChartPanelUnit* Unit = nullptr;

    void RefreshMargins(TMargins* margins);
    TMargins* Margins() const { return margins_; }
    void FormShow();
    void RGUnitsClick();

private:
    void EdgeChange(TEdit& edit, TUpDown& ud, int TMargins::*field);
    TMargins* margins_ = nullptr;
    bool showing_ = false;
    bool loading_ = false;
};

// Registers the shadow, emboss, margins, format, cursor and filters editors
// and TDraw3D by name.
void RegisterEffectEditors(TClassRegistry& registry);

}  // namespace qmx
