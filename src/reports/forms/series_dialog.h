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
#include "platform/controls/forms.h"

namespace qmx {

class TButton;
class TCheckBox;
class TGroupBox;
class TLanguage;

using TReportSeriesFlags = std::array<TReportSeriesSet, 3>;

class TWykresPozycjonowanieRaportParametryForm : public TForm {
public:
    TWykresPozycjonowanieRaportParametryForm(TComponent* owner, TReportSeriesFlags& flags, TLanguage* language);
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
    // Every box with the flag it stands for.
    std::array<std::pair<TCheckBox*, bool TReportSeriesSet::*>, 10> Boxes() const;
    TReportSeriesFlags& flags_;
};

}  // namespace qmx
