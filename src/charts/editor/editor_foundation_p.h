// What every editor form of the chart library shares: creating a form as a
// modal dialog or embedding it borderless in a sheet of a larger editor,
// asking Yes/No next to a control, the value-format choices, the arrow
// pictures and the list-moving routines; the pen button and the pen dialog
// ("Border Editor").
#pragma once

#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "charts/canvas/panel.h"
#include "charts/editor/editor_form.h"
#include "platform/controls/buttons.h"
#include "platform/controls/forms.h"
#include "platform/controls/stdctrls.h"

namespace qmx {

class IDialogService;
class TBitmap;
class TClassBitmapLibrary;
class TScreen;
class TStrings;

// poOwnerFormCenter with an owner, else poScreenCenter.
void CenterDialogOnOwner(TCustomForm& form);
// The top-level form a control sits on; else the control itself.
TComponent* GetEditorOwnerForm(TComponent* control);
// The first form up the control's parents (not the control itself).
TCustomForm* FindParentForm(const TControl* control);
// A form whose parent form has other pixels per inch is scaled to them.
void ScaleToParentForm(TEditorForm& form);
// A dialog of the class owned by the control's form: not aligned, centred
// on its owner, with a dialog border. The caller shows and frees it.
template <class F, class... A>
std::unique_ptr<F> CreateEditorDialog(TComponent* control, A&&... args) {
    auto form = std::make_unique<F>(GetEditorOwnerForm(control), std::forward<A>(args)...);
    form->SetAlign(alNone);
    CenterDialogOnOwner(*form);
    form->SetBorderStyle(bsDialog);
    return form;
}

void SetControlsVisible(bool visible, std::span<TControl* const> controls);

// Yes/No confirmation; with a control the box's top-left corner is at the
// control's client origin + (20, 30). The screen's cursor is set back to
// the default first (screen: the control's application's when nullptr).
bool ConfirmAtControl(IDialogService& dialogs, std::string_view message, const TControl* control,
                      TScreen* screen = nullptr);
// "Delete <name> ?".
bool ConfirmDeleteItem(IDialogService& dialogs, std::string_view name, const TControl* control,
                       TScreen* screen = nullptr);

// Places a form inside parent, borderless, at Left 4 and Top min(4, half the
// difference of the client heights), taking the parent's font.
void EmbedEditorFormFor(TEditorForm& form, TWinControl& parent, TObject* edited);
inline void EmbedEditorForm(TEditorForm& form, TWinControl& parent) { EmbedEditorFormFor(form, parent, nullptr); }

// The value formats the editors offer, in order.
void AddValueFormatChoices(TStrings& strings);
// "PlotArrowUp" and "PlotArrowDown"; false when either is missing.
bool LoadArrowBitmaps(const TClassBitmapLibrary& bitmaps, TBitmap& up, TBitmap& down);
// Appends the selected items of source (text and object, in order) to
// destination's items and deletes them from source.
void MoveSelectedListItems(TCustomListBox& source, TCustomListBox& destination);
// Appends every string with its object, then clears source.
void MoveAllStrings(TStrings& source, TStrings& destination);

// ---- the pen dialog ------------------------------------------------------------------
class TPenDialog : public TEditorForm {
    QMX_DECLARE_CLASS(TPenDialog)
public:
    explicit TPenDialog(TComponent* owner);
    ~TPenDialog() override;

    TCheckBox* CBVisible = nullptr;
    TLabel* LStyle = nullptr;
    TComboFlat* CBStyle = nullptr;
    TButtonColor* BColor = nullptr;
    TLabel* LWidth = nullptr;
    TEdit* SEWidth = nullptr;
    TUpDown* UDWidth = nullptr;
    TComboFlat* CBEndStyle = nullptr;
    TLabel* LSpace = nullptr;
    TEdit* ESpace = nullptr;
    TUpDown* UDSpace = nullptr;
    TButton* BOk = nullptr;
    TButton* BCancel = nullptr;

    // Where the colour dialog comes from; whether small dots and end styles
    // are offered.
    IDialogService* Dialogs = nullptr;
    bool NTFamily = true;

    // The edited pen (not owned): a plain pen or a chart pen.
    TPen* ThePen = nullptr;
    bool Modified() const { return modified_; }

    // Handlers as bound to the controls; open to the fast-line editor.
    virtual void FormShow();
    void CBVisibleClick();
    void SEWidthChange();
    void CBStyleChange();
    void CBEndStyleChange();
    void ESpaceChange();
    void BColorClick();
    void BCancelClick();

protected:
    TChartPen* ChartPen() const { return dynamic_cast<TChartPen*>(ThePen); }
    void UpdateStyleEnabled();
    void SetSmallDotsControls(bool smallDots);

private:
    void DrawStyleItem(int index, const TRect& rect, TOwnerDrawState state);
    std::unique_ptr<TChartPen> backup_;
    bool modified_ = false;
    bool showing_ = false;
    bool shownOnce_ = false;
};

std::unique_ptr<TPenDialog> CreatePenDialog(TComponent* control, TPen* pen, bool hideColor, IDialogService* dialogs,
                                            bool ntFamily = true);

// A button showing a pen sample; a click edits the pen in the pen dialog.
class TButtonPen : public TPlotButton {
    QMX_DECLARE_CLASS(TButtonPen)
public:
    explicit TButtonPen(TComponent* owner);
    ~TButtonPen() override;

    void LinkPen(TPen* pen);
    TPen* Pen() const { return dynamic_cast<TPen*>(LinkedObject()); }
    bool HideColor = false;
    IDialogService* Dialogs = nullptr;
    bool NTFamily = true;

    void Click() override;
    // The open dialog, created when none is.
    TPenDialog& GetDialog();
    TPenDialog* OpenDialog() const { return dialog_; }
    void DrawSymbol(TPlotCanvas3D& canvas) const override;

private:
    void DialogDestroyed(TObject& sender);
    TPenDialog* dialog_ = nullptr;
    std::unique_ptr<TPenDialog> owned_;
    TNotifyEvent savedOnDestroy_;
};

// ---- control builders the pages and dialogs share ----
struct TChartEditorContext;
class TPageControl;
class TTabSheet;
class TUpDown;

// A label of width `w` (13 high) at (l, t).
TLabel* EditorLabel(TComponent* owner, TWinControl* parent, const char* name, const char* text, int l, int t, int w);
TTabSheet* EditorTabSheet(TComponent* owner, TPageControl* pages, const char* name, const char* caption);
TCheckBox* EditorCheckBox(TComponent* owner, TWinControl* parent, const char* name, const char* caption, int l, int t,
                          int w);
// A drop-down list (21 high) holding `items`.
TComboFlat* EditorListCombo(TComponent* owner, TWinControl* parent, const char* name, int l, int t, int w,
                            std::initializer_list<const char*> items);
// An up-down right of its edit box and as high, associated with it.
TUpDown* EditorUpDownFor(TComponent* owner, TWinControl* parent, TEdit* edit, const char* name, int min, int max,
                         int position = 0, int step = 1);
// The edit's text as a whole number, `fallback` when it is not one.
int EditorEditInt(const TEdit& edit, int fallback);
// Hands a made form to the context's control hook, when one is set.
void ApplyControlHook(const TChartEditorContext* context, TComponent& form);
// ---- end of control builders ----

}  // namespace qmx
