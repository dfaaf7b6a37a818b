// The insert-cycle dialog (TWstawCyklForm): where a cycle added to a
// positioning run comes from, a new measurement or a file. Created on
// demand, modal, freed when it closes (which sets MeasuringBarReset).
// Window thread only.
#pragma once

#include <cstdint>

#include "platform/controls/forms.h"

namespace qmx {

class TButton;
class TLabel;
class TLanguage;
struct TMainFields;

// The dialog's answer.
enum : uint8_t { icCancelled = 0, icMeasurement = 1, icFile = 2 };

struct TInsertCycleContext {
    TApplication& Application;
    TLanguage& Language;
    TMainFields& Fields;  // MeasuringBarReset
};

class TWstawCyklForm : public TForm {
    QMX_DECLARE_CLASS(TWstawCyklForm)
public:
    TWstawCyklForm(TComponent* owner, const TInsertCycleContext& context);
    ~TWstawCyklForm() override;

    TLabel* PodajWartoscLabel = nullptr;
    TButton* PomiarButton = nullptr;
    TButton* PlikButton = nullptr;
    TButton* AnulujButton = nullptr;
    // 0 cancelled, 1 measurement, 2 file; a close by the window's button
    // leaves it as it was.
    uint8_t Answer = icCancelled;

    void FormCreate(TObject& sender);
    void FormClose(TObject& sender, TCloseAction& action);
    void PomiarButtonClick(TObject& sender);
    void PlikButtonClick(TObject& sender);
    void AnulujButtonClick(TObject& sender);

private:
    TInsertCycleContext context_;
};

class TInsertCycleDialog {
public:
    explicit TInsertCycleDialog(const TInsertCycleContext& context);
    ~TInsertCycleDialog();

    // Shows the dialog modally; its answer, 0 when showing it failed.
    uint8_t ShowInsertCycle();
    TWstawCyklForm* Form() const { return form_.Form(); }
    bool Exists() const { return form_.Exists(); }

private:
    TInsertCycleContext context_;
    TFormSlot<TWstawCyklForm> form_;
};

}  // namespace qmx
