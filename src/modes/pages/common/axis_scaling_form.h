// The axis scaling dialog (TSkalowanieOsiForm): the one range dialog of every
// measurement chart. The operator types a maximum and a minimum for one axis
// or leaves either end automatic; the caller passes the axis with the main
// window's pair of automatic flags for it (TMainFields::AxisAutoScale) and
// redraws its chart afterwards. Created on demand, modal, freed when it
// closes (which sets MeasuringBarReset). Window thread only.
#pragma once

#include <functional>

#include "core/units.h"
#include "modes/run/common/axis_scaling.h"
#include "platform/controls/forms.h"

namespace qmx {

class TButton;
class TChartAxis;
class TCheckBox;
class TLabel;
class TLanguage;
class TRealSpinEdit;
struct TMainFields;

// What the dialog works with, owned by the application.
struct TAxisScalingContext {
    TApplication& Application;
    TLanguage& Language;
    TMainFields& Fields;  // MeasuringBarReset
    // The units in force: IndeksJednostki for a length or angle axis, the
    // velocity unit for a velocity axis.
    std::function<TUnitSettings()> Units;
};

class TSkalowanieOsiForm : public TForm {
    QMX_DECLARE_CLASS(TSkalowanieOsiForm)
public:
    TSkalowanieOsiForm(TComponent* owner, const TAxisScalingContext& context);
    ~TSkalowanieOsiForm() override;

    TLabel* SkalowanieOsiLabel = nullptr;
    TLabel* MaximumLabel_1 = nullptr;
    TRealSpinEdit* MaximumRealSpinEdit = nullptr;
    TLabel* MaximumLabel_2 = nullptr;
    TCheckBox* AutoMaximumCheckBox = nullptr;
    TLabel* MinimumLabel_1 = nullptr;
    TRealSpinEdit* MinimumRealSpinEdit = nullptr;
    TLabel* MinimumLabel_2 = nullptr;
    TCheckBox* AutoMinimumCheckBox = nullptr;
    TButton* ZastosujButton = nullptr;
    TButton* AnulujButton = nullptr;

    // Shows the axis's range modally (kind 0 X, 1 Y, any other Z; velocity:
    // a velocity axis). On Zastosuj the axis takes the automatic switches
    // and the typed range, the flags the switches, and the result is true;
    // otherwise nothing changes and the result is false. Each field takes
    // only its range; a field left with the minimum not below the maximum
    // is refused with a message and goes back to what it held, and
    // Zastosuj refuses such a range the same way, the dialog left open.
    bool EditAxis(TChartAxis& axis, int kind, bool velocity, bool& autoMaximum, bool& autoMinimum);
    void SetLengthRange(int unitIndex);
    void SetVelocityRange(int velocityUnitIndex);
    // The range both spin edits have now.
    const TAxisSpinRange& Range() const { return range_; }

    void FormCreate(TObject& sender);
    void FormShow(TObject& sender);
    void FormClose(TObject& sender, TCloseAction& action);
    void MaximumRealSpinEditExit(TObject& sender);
    void MinimumRealSpinEditExit(TObject& sender);
    void AutoMaximumCheckBoxClick(TObject& sender);
    void AutoMinimumCheckBoxClick(TObject& sender);
    void ZastosujButtonClick(TObject& sender);
    void AnulujButtonClick(TObject& sender);

private:
    void ApplyRange(const TAxisSpinRange& range);
    // Takes or refuses the field of `field` as it is left.
    void Leave(TAxisEnd field);
    void RefuseRange();

    TAxisScalingContext context_;
    TAxisSpinRange range_;
    TAxisRangeEntry entry_;
    // A refusal box is up: the focus leaving a field for it decides nothing.
    bool refusing_ = false;
};

// The pages' way to the dialog: creates it when it is not open and runs
// EditAxis; true when the operator applied. An exception frees the dialog
// and gives false.
class TAxisScalingDialog {
public:
    explicit TAxisScalingDialog(const TAxisScalingContext& context);
    ~TAxisScalingDialog();

    bool ShowAxisScalingForm(TChartAxis& axis, int kind, bool velocity, bool& autoMaximum, bool& autoMinimum);
    // The open dialog (nullptr: none).
    TSkalowanieOsiForm* Form() const { return form_.Form(); }

private:
    TAxisScalingContext context_;
    TFormSlot<TSkalowanieOsiForm> form_;
};

}  // namespace qmx
