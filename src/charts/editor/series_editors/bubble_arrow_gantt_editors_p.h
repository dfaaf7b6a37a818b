// The per-type editors of the bubble, arrow and Gantt series, embedded in
// the series page's "Format" tab. The bubble editor is the pointer editor
// without its "Visible" box; the arrow editor sets the arrows' pens, sizes
// and colours; the Gantt editor the bars' height, colours and connecting
// lines, with the pointer editor (without its size boxes) as a further
// "Gantt" tab. Handlers write the series at once; number boxes only while
// the form shows, and loading never writes back. Window thread only.
#pragma once

#include "charts/editor/series_editors/line_area_editors_p.h"
#include "charts/editor/series_editors/pointer_editor_p.h"

namespace qmx {

class TArrowSeries;
class TGanttSeries;

class TBubbleSeriesEditor : public TSeriesPointerEditor {
    QMX_DECLARE_CLASS(TBubbleSeriesEditor)
public:
    explicit TBubbleSeriesEditor(TComponent* owner);
    void FormShow() override;
};

class TArrowSeriesEditor : public TSeriesEditorForm {
    QMX_DECLARE_CLASS(TArrowSeriesEditor)
public:
    explicit TArrowSeriesEditor(TComponent* owner);

    TButtonPen* BPen = nullptr;
    TButton* BBrush = nullptr;
    TCheckBox* CBColorEach = nullptr;
    TButtonColor* BArrowColor = nullptr;
    TLabel* LArrowWidth = nullptr;
    TEdit* SEArrowWidth = nullptr;
    TUpDown* UDArrowWidth = nullptr;
    TLabel* LArrowHeight = nullptr;
    TEdit* SEArrowHeight = nullptr;
    TUpDown* UDArrowHeight = nullptr;
    TLabel* LSize = nullptr;
    TScrollBar* SBPercent = nullptr;
    TLabel* LPercent = nullptr;
    TButtonGradient* BGradient = nullptr;
    TLabel* LTransp = nullptr;
    TEdit* ETransp = nullptr;
    TUpDown* UDTransp = nullptr;

    TArrowSeries* Series() const { return series_; }
    void FormShow();
    void CBColorEachClick();

private:
    bool CanWriteNumber() const;
    void ShowPercent();
    TArrowSeries* series_ = nullptr;
    bool loading_ = true;
};

class TGanttSeriesEditor : public TSeriesEditorForm {
    QMX_DECLARE_CLASS(TGanttSeriesEditor)
public:
    explicit TGanttSeriesEditor(TComponent* owner);
    ~TGanttSeriesEditor() override;

    TButtonPen* BConnLines = nullptr;
    TLabel* LHeight = nullptr;
    TEdit* SEPointVertSize = nullptr;
    TUpDown* UDPointVertSize = nullptr;
    TGroupBox* GPLine = nullptr;
    TButtonColor* BColor = nullptr;
    TCheckBox* CBColorEach = nullptr;
    TLabel* LTransp = nullptr;
    TEdit* Edit1 = nullptr;
    TUpDown* UpDown1 = nullptr;

    TGanttSeries* Series() const { return series_; }
    TSeriesPointerEditor* PointerTab() const;
    void FormShow();

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    bool CanWriteNumber() const;
    TGanttSeries* series_ = nullptr;
    TSeriesEditorTabRef pointerTab_;
    bool loading_ = true;
};

}  // namespace qmx
