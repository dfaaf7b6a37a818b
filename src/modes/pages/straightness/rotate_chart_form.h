// The rotate-chart dialog (TObrocWykresForm): mirrors the points of a
// straightness chart, the positions (left to right) or one of the
// deviations (top to bottom), about the chart's middle or the coordinate
// axis. Created on demand, modal, freed when it closes (which sets
// MeasuringBarReset); until then its choice serves a second list of the same
// event without showing it again. Window thread only.
#pragma once

#include "core/collections.h"
#include "modes/pages/common/page_dialog.h"
#include "modes/run/straightness/straightness_page.h"
#include "platform/controls/forms.h"

namespace qmx {

class TButton;
class TLabel;
class TLanguage;
class TRadioButton;
struct TMainFields;

struct TRotateChartContext {
    TApplication& Application;
    TLanguage& Language;
    TMainFields& Fields;  // MeasuringBarReset
};

class TObrocWykresForm : public TForm {
    QMX_DECLARE_CLASS(TObrocWykresForm)
public:
    TObrocWykresForm(TComponent* owner, const TRotateChartContext& context);
    ~TObrocWykresForm() override;

    TLabel* ObrocWykresLabel = nullptr;
    TRadioButton* ObrocWykresWzgledemSrodkaRadioButton = nullptr;
    TRadioButton* ObrocWykresWzgledemOsiRadioButton = nullptr;
    TButton* ZastosujButton = nullptr;
    TButton* AnulujButton = nullptr;

    // Mode 0 positions, 1 Xa, 2 Xr. True when the list was mirrored; false
    // when cancelled, and for an empty list (untouched).
    bool MirrorPoints(TPunkt& points, int mode, bool skipDialog);
    bool AboutMiddle() const;
    // The label and caption for the mode.
    void Prepare(int mode);

    void FormCreate(TObject& sender);
    void ZastosujButtonClick(TObject& sender);
    void AnulujButtonClick(TObject& sender);

private:
    TRotateChartContext context_;
};

// The page's way to the dialog.
class TRotateChartDialog final : public IMirrorDialog {
public:
    explicit TRotateChartDialog(const TRotateChartContext& context);
    ~TRotateChartDialog() override;

    // MirrorChartPoints: creates the dialog when not open and mirrors with it
    // shown. An exception frees it and gives false.
    bool MirrorChartPoints(TPunkt& points, int mode);
    // IMirrorDialog: the dialog shown for the mode; its choice.
    bool Ask(int mode, bool& aboutMiddle) override;
    TObrocWykresForm* Form() const { return dialog_.Form(); }

private:
    TRotateChartContext context_;
    TPageDialog<TObrocWykresForm> dialog_;
};

}  // namespace qmx
