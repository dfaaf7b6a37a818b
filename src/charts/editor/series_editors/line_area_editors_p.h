// The per-type editors of the line family, embedded in the series page's
// "Format" tab: TCustomSeriesEditor for line series (stairs, stacking,
// 3D height, pens, nulls, effects; a "Point" tab with the pointer editor)
// and TAreaSeriesEditor for area series (options and stacking on two tabs;
// "Point" and "Gradient" tabs). Handlers write the series at once; number
// boxes only while the form shows. Window thread only.
#pragma once

#include "charts/editor/series_editors/series_editor_tabs_p.h"
#include "platform/controls/comctrls.h"
#include "platform/controls/extctrls.h"

namespace qmx {

class TAreaSeries;
class TButtonGradient;
class TCustomSeries;
class TPlotGradientEditor;
class TSeriesPointerEditor;

// A further tab's form that one editor inserted and frees with itself,
// forgotten when the page frees it first.
class TSeriesEditorTabRef {
public:
    TSeriesEditorTabRef() = default;
    TSeriesEditorTabRef(const TSeriesEditorTabRef&) = delete;
    TSeriesEditorTabRef& operator=(const TSeriesEditorTabRef&) = delete;
    TEditorForm* Get() const { return form_; }
    void Set(TComponent& holder, TEditorForm* form);
    // The holder's Notification passes removals here.
    void Removed(TComponent* component) {
        if (component == form_) form_ = nullptr;
    }
    // Frees the form with its tab sheet.
    void Free(TComponent& holder);

private:
    TEditorForm* form_ = nullptr;
};

class TCustomSeriesEditor : public TSeriesEditorForm {
    QMX_DECLARE_CLASS(TCustomSeriesEditor)
public:
    explicit TCustomSeriesEditor(TComponent* owner);
    ~TCustomSeriesEditor() override;

    TButtonColor* BLineColor = nullptr;
    TButtonPen* BLineBorder = nullptr;
    TCheckBox* CBColorEach = nullptr;
    TLabel* LStack = nullptr;
    TComboFlat* CBStack = nullptr;
    TCheckBox* CBClick = nullptr;
    TCheckBox* CheckBox1 = nullptr;
    TGroupBox* GBStair = nullptr;
    TCheckBox* CBStairs = nullptr;
    TCheckBox* CBInvStairs = nullptr;
    TCheckBox* CBSmoothed = nullptr;
    TCheckBox* CBDark3D = nullptr;
    TLabel* LHeight = nullptr;
    TEdit* EHeight = nullptr;
    TUpDown* UDHeight = nullptr;
    TButtonPen* BOutline = nullptr;
    TButton* BBrush = nullptr;
    TButtonGradient* BGradient = nullptr;
    TLabel* LNulls = nullptr;
    TComboFlat* CBNulls = nullptr;
    TLabel* LTransp = nullptr;
    TTrackBar* TBTransp = nullptr;
    TButton* Button1 = nullptr;
    TButton* BEmboss = nullptr;

    TCustomSeries* Series() const { return series_; }
    TSeriesPointerEditor* PointerTab() const;

    void FormShow();
    void CBStairsClick();
    void Button1Click();
    void BEmbossClick();

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    TCustomSeries* series_ = nullptr;
    TSeriesEditorTabRef pointerTab_;
    bool loading_ = true;
};

class TAreaSeriesEditor : public TSeriesEditorForm {
    QMX_DECLARE_CLASS(TAreaSeriesEditor)
public:
    explicit TAreaSeriesEditor(TComponent* owner);
    ~TAreaSeriesEditor() override;

    TPageControl* PageControl1 = nullptr;
    TTabSheet* TabOptions = nullptr;
    TTabSheet* TabStack = nullptr;
    TGroupBox* GBArea = nullptr;
    TCheckBox* CBStairs = nullptr;
    TCheckBox* CBInvStairs = nullptr;
    TCheckBox* CBSmoothed = nullptr;
    TButtonPen* BAreaLinesPen = nullptr;
    TButtonPen* BAreaLinePen = nullptr;
    TButton* BPattern = nullptr;
    TButton* Button1 = nullptr;
    TGroupBox* GBTransp = nullptr;
    TEdit* ETransp = nullptr;
    TUpDown* UDTransp = nullptr;
    TCheckBox* CBDark3D = nullptr;
    TGroupBox* GBColor = nullptr;
    TCheckBox* CBColorEach = nullptr;
    TButtonColor* BAreaColor = nullptr;
    TGroupBox* GBNulls = nullptr;
    TComboFlat* CBNulls = nullptr;
    TRadioGroup* RGMultiArea = nullptr;
    TCheckBox* CBUseOrigin = nullptr;
    TLabel* LOrigin = nullptr;
    TEdit* EOrigin = nullptr;
    TUpDown* UDOrigin = nullptr;
    TGroupBox* GBGroup = nullptr;
    TEdit* EGroup = nullptr;
    TUpDown* UDGroup = nullptr;

    TAreaSeries* Series() const { return series_; }
    TSeriesPointerEditor* PointerTab() const;
    TPlotGradientEditor* GradientTab() const;

    void FormShow();
    void UpdateStackGroupEnabled();

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    bool CanWriteNumber() const;
    TAreaSeries* series_ = nullptr;
    TSeriesEditorTabRef pointerTab_;
    TSeriesEditorTabRef gradientTab_;
    bool loading_ = true;
};

}  // namespace qmx
