// The report chart series dialog (TWykresPozycjonowanieRaportParametryForm):
// which series the positioning report charts show: the measured runs (the
// report's run flags) and the statistics lines (the series flags). It shows
// chart 1's flags; "&Zastosuj" writes every box into the flags of all three
// charts, "&Anuluj" leaves them as they were.
//
// Window thread.
#pragma once

#include <array>

#include "core/main_state.h"
#include "core/report_runs.h"
#include "platform/controls/forms.h"

namespace qmx {

class TButton;
class TCheckBox;
class TGroupBox;
class TLanguage;

using TReportSeriesFlags = std::array<TReportSeriesSet, 3>;

class TWykresPozycjonowanieRaportParametryForm : public TForm {
public:
    TWykresPozycjonowanieRaportParametryForm(TComponent* owner, TReportSeriesFlags& flags, TReportRunsFlags& runs,
                                             TLanguage* language);
    ~TWykresPozycjonowanieRaportParametryForm() override;

    TGroupBox* PomiaryGroupBox = nullptr;
    TGroupBox* SredniaGroupBox = nullptr;
    TGroupBox* Srednia3SigmaGroupBox = nullptr;
    TGroupBox* InneGroupBox = nullptr;
    TCheckBox* PomiaryDoPrzoduCheckBox = nullptr;
    TCheckBox* PomiaryDoTyluCheckBox = nullptr;
    TCheckBox* SredniaDoPrzoduCheckBox = nullptr;
    TCheckBox* Srednia3SigmaDoPrzoduCheckBox = nullptr;
    TCheckBox* SredniaDoTyluCheckBox = nullptr;
    TCheckBox* Srednia3SigmaDoTyluCheckBox = nullptr;
    TCheckBox* SredniaDwukierunkowaCheckBox = nullptr;
    TCheckBox* Srednia3SigmaDwukierunkowaCheckBox = nullptr;
    TCheckBox* InneVDICheckBox = nullptr;
    TCheckBox* InneLuzZwrotnyCheckBox = nullptr;
    TButton* WlaczWszystkieButton = nullptr;
    TButton* WylaczWszystkieButton = nullptr;
    TButton* ZastosujButton = nullptr;
    TButton* AnulujButton = nullptr;

    void WlaczWszystkieButtonClick();
    void WylaczWszystkieButtonClick();
    void ZastosujButtonClick();
    void AnulujButtonClick();

private:
    // The statistics boxes in flag order with the flag each stands for.
    std::array<std::pair<TCheckBox*, bool TReportSeriesSet::*>, 8> Boxes() const;
    std::array<std::pair<TCheckBox*, bool TReportRunsShown::*>, 2> RunBoxes() const;
    TReportSeriesFlags& flags_;
    TReportRunsFlags& runs_;
};

}  // namespace qmx
