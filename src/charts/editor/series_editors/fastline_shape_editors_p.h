// The per-type editors of the fast line and the shape series, embedded in
// the series page's "Format" tab. The fast line editor is the pen dialog
// on the series' line pen (no OK or Cancel) with the line mode and the
// treatment of nulls; a colour chosen there becomes the series colour. The
// shape editor sets the figure's style and fill, its text and alignment,
// its corners and units, and its font. Handlers write the series at once;
// number boxes only while the form shows, and loading never writes back.
// Window thread only.
#pragma once

#include "charts/editor/series_editors/series_editor_tabs_p.h"
#include "platform/controls/comctrls.h"
#include "platform/controls/extctrls.h"

namespace qmx {

class TButtonGradient;
class TChartShape;
class TFastLineSeries;
class TPlotFontEditor;

class TFastLineSeriesEditor : public TPenDialog {
    QMX_DECLARE_CLASS(TFastLineSeriesEditor)
public:
    explicit TFastLineSeriesEditor(TComponent* owner);

    TCheckBox* CBDrawAll = nullptr;
    TGroupBox* GBStair = nullptr;
    TCheckBox* CBStairs = nullptr;
    TCheckBox* CBInvStairs = nullptr;
    TLabel* LNulls = nullptr;
    TComboFlat* CBNulls = nullptr;

    TFastLineSeries* Series() const { return series_; }
    void FormShow() override;
    void CBNullsChange();

private:
    TFastLineSeries* series_ = nullptr;
    bool loading_ = true;
};

class TChartShapeEditor : public TSeriesEditorForm {
    QMX_DECLARE_CLASS(TChartShapeEditor)
public:
    explicit TChartShapeEditor(TComponent* owner);

    TPageControl* PageControl1 = nullptr;
    TTabSheet* TabStyle = nullptr;
    TTabSheet* TabText = nullptr;
    TTabSheet* TabPosition = nullptr;
    TTabSheet* TabFont = nullptr;
    // "Style"
    TLabel* LStyle = nullptr;
    TComboFlat* CBStyle = nullptr;
    TButtonColor* BShapeColor = nullptr;
    TButtonPen* BShapePen = nullptr;
    TCheckBox* CBTrans = nullptr;
    TButton* BShapeBrush = nullptr;
    TCheckBox* CBRound = nullptr;
    TButtonGradient* BGradient = nullptr;
    TLabel* LTransp = nullptr;
    TEdit* Edit1 = nullptr;
    TUpDown* UDTransp = nullptr;
    // "Text"
    TLabel* LText = nullptr;
    TMemo* MemoText = nullptr;
    TButton* Button1 = nullptr;
    TRadioGroup* RGAlign = nullptr;
    TRadioGroup* RGVertAlign = nullptr;
    // "Position"
    TLabel* LX0 = nullptr;
    TEdit* SEX0 = nullptr;
    TLabel* LY0 = nullptr;
    TEdit* SEY0 = nullptr;
    TLabel* LX1 = nullptr;
    TEdit* SEX1 = nullptr;
    TLabel* LY1 = nullptr;
    TEdit* SEY1 = nullptr;
    TLabel* LUnits = nullptr;
    TComboFlat* CBUnits = nullptr;

    TChartShape* Series() const { return shape_; }
    TPlotFontEditor* FontEditor() const { return fontEditor_; }
    void FormShow();
    void Button1Click();

private:
    void PositionChange(TEdit& edit);
    TChartShape* shape_ = nullptr;
    TPlotFontEditor* fontEditor_ = nullptr;
    bool loading_ = true;
};

}  // namespace qmx
