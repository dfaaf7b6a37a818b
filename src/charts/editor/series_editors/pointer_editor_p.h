// The pointer editor: the marker a point or line series draws at its
// points, or the pointer at the end of a mark's callout. Embedded as the
// point series' own editor, inserted as a further tab by other series
// editors, or shown as the "Pointer" dialog of a callout. Every change is
// written into the pointer at once; the size boxes only while the form
// shows. Window thread only.
#pragma once

#include <string>
#include <vector>

#include "charts/editor/series_editors/series_editor_tabs_p.h"
#include "charts/engine/series.h"
#include "platform/controls/comctrls.h"
#include "platform/controls/extctrls.h"

namespace qmx {

class TButtonPen;
class TCallout;
class TChartSeries;
class TCustomSeries;

class TSeriesPointerEditor : public TSeriesEditorForm {
    QMX_DECLARE_CLASS(TSeriesPointerEditor)
public:
    explicit TSeriesPointerEditor(TComponent* owner);

    TPageControl* PageControl1 = nullptr;
    TTabSheet* TabStyle = nullptr;
    TTabSheet* TabSize = nullptr;
    TCheckBox* CBDrawPoint = nullptr;
    TLabel* LStyle = nullptr;
    TComboFlat* CBStyle = nullptr;
    TCheckBox* CB3dPoint = nullptr;
    TCheckBox* CBPoDark = nullptr;
    TCheckBox* CBColorEach = nullptr;
    TCheckBox* CBIgnoreNulls = nullptr;
    TButton* BPointFillColor = nullptr;
    TCheckBox* CBDefBrushColor = nullptr;
    TButtonPen* BPoinPenCol = nullptr;
    TButton* BGradient = nullptr;
    TButton* Button2 = nullptr;
    TButton* BEmboss = nullptr;
    TLabel* LTransp = nullptr;
    TTrackBar* TBTransp = nullptr;
    TLabel* LWidth = nullptr;
    TEdit* SEPointHorizSize = nullptr;
    TUpDown* UDPointHorizSize = nullptr;
    TLabel* LHeight = nullptr;
    TEdit* SEPointVertSize = nullptr;
    TUpDown* UDPointVertSize = nullptr;
    TLabel* LDepth = nullptr;
    TEdit* SEPointDepth = nullptr;
    TUpDown* UDPointDepth = nullptr;
    TCheckBox* CBInflate = nullptr;
    TPanel* PanelBottom = nullptr;
    TButton* Button1 = nullptr;

    // The edited pointer and, when the form edits a series' pointer, that
    // series; nullptr before the first show.
    TSeriesPointer* Pointer() const { return pointer_; }
    TChartSeries* Series() const { return series_; }
    // The style of item index of the style list.
    TSeriesPointerStyle StyleOfItem(int index) const;

    // Loads the form from EditedObject: a series (its Pointer) or a pointer.
    virtual void FormShow();
    // Hides the width and height labels, boxes and up-downs.
    void HideSizeControls();
    // Sets the pointer's Visible and enables the controls that need it.
    void SetPointerVisible(bool visible);
    void Update3DEnabled();
    void UpdateDefaultBox();
    // Draws item index of the style list into rect of canvas: the marker
    // in the pointer's colour, then the text.
    void DrawStyleItem(TCanvas& canvas, int index, const TRect& rect) const;

    void CBDrawPointClick();
    void CBStyleChange();
    void CB3dPointClick();
    void CBPoDarkClick();
    void CBColorEachClick();
    void CBIgnoreNullsClick();
    void BPointFillColorClick();
    void CBDefBrushColorClick();
    void BPoinPenColClick();
    void BGradientClick();
    void Button2Click();
    void BEmbossClick();
    void TBTranspChange();
    void CBInflateClick();
    void SizeChange(TEdit& edit, TUpDown& ud);

protected:
    bool Loading() const { return loading_; }

private:
    TColor MarkerColor() const;
    std::vector<TSeriesPointerStyle> itemStyles_;
    TSeriesPointer* pointer_ = nullptr;
    TChartSeries* series_ = nullptr;
    TCustomSeries* lineSeries_ = nullptr;
    bool loading_ = true;
};

// The "Pointer" dialog on a callout, owned by the page's form and centred
// on it, modal; always true.
bool EditCalloutPointer(TComponent& page, TCallout& callout, const TChartEditorContext* context);
// A pointer editor on edited as a further tab at page index 1 of the
// series page (or a form for the caller to show).
TSeriesPointerEditor* InsertPointerEditorTab(TComponent& hostControl, TObject* edited, const std::string& caption);

}  // namespace qmx
