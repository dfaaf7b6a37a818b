// The bar series' per-type editor (style, colours, sizes, marks placement,
// shadow, emboss and border of the bars) and the stacking editor it adds
// to the series page as the "Stack" tab (how the bar series of a chart
// share the categories, the origin, the stack group). Both keep a loading
// flag from creation to the end of each show: their guarded handlers do
// nothing meanwhile, so values loaded never reach the series. Window
// thread only.
#pragma once

#include "charts/editor/series_editors/line_area_editors_p.h"

namespace qmx {

class TCustomBarSeries;
class TPlotEmbossEditor;
class TPlotShadowEditor;

class TStackBarSeriesEditor : public TSeriesEditorForm {
    QMX_DECLARE_CLASS(TStackBarSeriesEditor)
public:
    explicit TStackBarSeriesEditor(TComponent* owner);

    TRadioGroup* RGMultiBar = nullptr;
    TCheckBox* CBYOrigin = nullptr;
    TEdit* EYOrigin = nullptr;
    TLabel* LGroup = nullptr;
    TEdit* EGroup = nullptr;
    TUpDown* UDGroup = nullptr;

    TCustomBarSeries* Series() const { return series_; }
    void FormShow();
    void UpdateStackGroupEnabled();

private:
    TCustomBarSeries* series_ = nullptr;
    bool loading_ = true;
};

class TBarSeriesEditor : public TSeriesEditorForm {
    QMX_DECLARE_CLASS(TBarSeriesEditor)
public:
    explicit TBarSeriesEditor(TComponent* owner);
    ~TBarSeriesEditor() override;

    TPageControl* PageControl1 = nullptr;
    TTabSheet* TabFormat = nullptr;
    TTabSheet* TabSize = nullptr;
    TTabSheet* TabShadow = nullptr;
    TTabSheet* TabEmboss = nullptr;
    TTabSheet* TabBorder = nullptr;
    // "Format"
    TLabel* LBarStyle = nullptr;
    TComboFlat* CBBarStyle = nullptr;
    TButton* BBarBrush = nullptr;
    TCheckBox* CBColorEach = nullptr;
    TButtonColor* BBarColor = nullptr;
    TButton* BGradient = nullptr;
    TButtonPen* BTickLines = nullptr;
    TCheckBox* CBDarkBar = nullptr;
    TCheckBox* CBRelative = nullptr;
    TLabel* LTransp = nullptr;
    TTrackBar* TBTransp = nullptr;
    // "Size"
    TLabel* LBarWidth = nullptr;
    TEdit* SEBarwidth = nullptr;
    TUpDown* UDBarWidth = nullptr;
    TLabel* LBarOffset = nullptr;
    TEdit* SEBarOffset = nullptr;
    TUpDown* UDBarOffset = nullptr;
    TLabel* LDepth = nullptr;
    TEdit* Edit1 = nullptr;
    TUpDown* UDDepth = nullptr;
    TCheckBox* CBBarSideMargins = nullptr;
    TCheckBox* CBMarksAutoPosition = nullptr;
    TCheckBox* cbMarksOnBar = nullptr;
    TLabel* Llocation = nullptr;
    TComboFlat* cbLocation = nullptr;
    // "Border"
    TButtonPen* BBarPen = nullptr;
    TLabel* LBevel = nullptr;
    TEdit* EBevel = nullptr;
    TUpDown* UDBevel = nullptr;
    TLabel* LDarkPen = nullptr;
    TEdit* Edit2 = nullptr;
    TUpDown* UDDarkPen = nullptr;

    TCustomBarSeries* Series() const { return series_; }
    TStackBarSeriesEditor* StackTab() const;
    TPlotShadowEditor* ShadowEditor() const { return shadowEditor_; }
    TPlotEmbossEditor* EmbossEditor() const { return embossEditor_; }

    void FormShow();
    void UpdateBevelEnabled();
    void cbMarksOnBarClick();
    void cbLocationChange();

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    bool CanWriteNumber() const;
    TCustomBarSeries* series_ = nullptr;
    TSeriesEditorTabRef stackTab_;
    TPlotShadowEditor* shadowEditor_ = nullptr;
    TPlotEmbossEditor* embossEditor_ = nullptr;
    bool loading_ = true;
};

}  // namespace qmx
