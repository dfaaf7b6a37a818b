// The 3D straightness chart's parameter dialog
// (TWykresProstoliniowosc3DParametryForm): whether the chord through the
// first and the last point and the difference bars between line and chord
// are shown. Created on demand, modal, freed when it closes (which sets
// MeasuringBarReset). Window thread only.
#pragma once

#include "modes/pages/common/page_dialog.h"
#include "platform/controls/forms.h"

namespace qmx {

class TButton;
class TCheckBox;
class TLanguage;
struct TMainFields;

struct TStraightness3DParametersContext {
    TApplication& Application;
    TLanguage& Language;
    TMainFields& Fields;  // MeasuringBarReset
};

class TWykresProstoliniowosc3DParametryForm : public TForm {
    QMX_DECLARE_CLASS(TWykresProstoliniowosc3DParametryForm)
public:
    TWykresProstoliniowosc3DParametryForm(TComponent* owner, const TStraightness3DParametersContext& context);
    ~TWykresProstoliniowosc3DParametryForm() override;

    TCheckBox* OdniesienieCheckBox = nullptr;
    TCheckBox* OdniesienieRoznicaCheckBox = nullptr;
    TButton* ZastosujButton = nullptr;
    TButton* AnulujButton = nullptr;

    void FormCreate(TObject& sender);
    void ZastosujButtonClick(TObject& sender);
    void AnulujButtonClick(TObject& sender);

private:
    TStraightness3DParametersContext context_;
};

// The page's way to the dialog.
class TStraightness3DParametersDialog {
public:
    explicit TStraightness3DParametersDialog(const TStraightness3DParametersContext& context);
    ~TStraightness3DParametersDialog();

    // The boxes show the two flags; Zastosuj writes the boxes back and
    // gives true. Cancel, closing and a failing dialog leave them and give
    // false.
    bool Ask(bool& referenceVisible, bool& differenceVisible);
    TWykresProstoliniowosc3DParametryForm* Form() const { return dialog_.Form(); }

private:
    TStraightness3DParametersContext context_;
    TPageDialog<TWykresProstoliniowosc3DParametryForm> dialog_;
};

}  // namespace qmx
