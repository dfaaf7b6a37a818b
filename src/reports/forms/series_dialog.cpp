/*
 * Builds a dialog of ten check boxes in four groups and ties each box to one flag of a chart's
 * series set. Boxes() pairs the boxes with member pointers, and loading, switching all and storing
 * loop over that list. The choices go from the first chart's set into the boxes on construction,
 * live there while the user works, and reach the caller's array when applied. The modal result
 * tells the caller how the dialog ended.
 */
#include "reports/forms/series_dialog.h"

#include "core/language.h"
#include "platform/controls/stdctrls.h"

namespace qmx {

namespace {

// Owner and parent are passed separately because a check box is owned by the form but sits in a
// group box, from whose corner its left and top are counted.
template <class T>
T* MakeSeriesDialog(TComponent* owner, TWinControl* parent, const std::string& name, const std::string& caption, int left, int top,
        int width, int height) {
    T* c = new T(owner);
    c->SetName(name);
    c->SetParent(parent);
    c->SetBounds(left, top, width, height);
    c->SetCaption(caption);
    return c;
}

}  // namespace

// The flags are kept by reference, so the caller's array must outlive the form. A null language is
// accepted and leaves the captions as set here.
TWykresPozycjonowanieRaportParametryForm::TWykresPozycjonowanieRaportParametryForm(TComponent* owner,
                                                                                   TReportSeriesFlags& flags,
                                                                                   TLanguage* language)
    : TForm(owner), flags_(flags) {
    SetName("WykresPozycjonowanieRaportParametryForm");
    SetCaption("Parametry wykresu");
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetBounds(0, 0, 470, 250);
    auto group = [this](const std::string& name, const std::string& caption, int left, int top) {
        return MakeSeriesDialog<TGroupBox>(this, this, name, caption, left, top, 220, 80);
    };
    auto box = [this](TGroupBox* g, const std::string& name, const std::string& caption, int top) {
        return MakeSeriesDialog<TCheckBox>(this, g, name, caption, 12, top, 190, 21);
    };
    PomiaryGroupBox = group("PomiaryGroupBox", "Pomiary", 8, 8);
    PomiaryDoPrzoduCheckBox = box(PomiaryGroupBox, "PomiaryDoPrzoduCheckBox", "Do przodu", 22);
    PomiaryDoTyluCheckBox = box(PomiaryGroupBox, "PomiaryDoTyluCheckBox", "Do tyłu", 46);
    SredniaGroupBox = group("SredniaGroupBox", "Średnia", 236, 8);
    // Three boxes need more than the default 80 pixels: the last one ends at 70 + 21 = 91.
    SredniaGroupBox->SetHeight(104);
    SredniaDoPrzoduCheckBox = box(SredniaGroupBox, "SredniaDoPrzoduCheckBox", "Do przodu", 22);
    SredniaDoTyluCheckBox = box(SredniaGroupBox, "SredniaDoTyluCheckBox", "Do tyłu", 46);
    SredniaDwukierunkowaCheckBox = box(SredniaGroupBox, "SredniaDwukierunkowaCheckBox", "Dwukierunkowa", 70);
    Srednia3SigmaGroupBox = group("Srednia3SigmaGroupBox", "Średnia +/- 3 sigma", 236, 116);
    Srednia3SigmaGroupBox->SetHeight(104);
    Srednia3SigmaDoPrzoduCheckBox = box(Srednia3SigmaGroupBox, "Srednia3SigmaDoPrzoduCheckBox", "Do przodu", 22);
    Srednia3SigmaDoTyluCheckBox = box(Srednia3SigmaGroupBox, "Srednia3SigmaDoTyluCheckBox", "Do tyłu", 46);
    Srednia3SigmaDwukierunkowaCheckBox =
        box(Srednia3SigmaGroupBox, "Srednia3SigmaDwukierunkowaCheckBox", "Dwukierunkowa", 70);
    InneGroupBox = group("InneGroupBox", "Inne", 8, 92);
    InneVDICheckBox = box(InneGroupBox, "InneVDICheckBox", "VDI", 22);
    InneLuzZwrotnyCheckBox = box(InneGroupBox, "InneLuzZwrotnyCheckBox", "Luz zwrotny", 46);
    auto button = [this](const std::string& name, const std::string& caption, int left, int top) {
        return MakeSeriesDialog<TButton>(this, this, name, caption, left, top, 105, 25);
    };
    WlaczWszystkieButton = button("WlaczWszystkieButton", "&Włącz wszystkie", 8, 180);
    WylaczWszystkieButton = button("WylaczWszystkieButton", "W&yłącz wszystkie", 118, 180);
    ZastosujButton = button("ZastosujButton", "&Zastosuj", 8, 212);
    AnulujButton = button("AnulujButton", "&Anuluj", 118, 212);
    // The lowest buttons end at 212 + 25 = 237, which leaves 9 pixels below them.
    SetClientHeight(246);
    WlaczWszystkieButton->OnClick = [this](TObject&) { WlaczWszystkieButtonClick(); };
    WylaczWszystkieButton->OnClick = [this](TObject&) { WylaczWszystkieButtonClick(); };
    ZastosujButton->OnClick = [this](TObject&) { ZastosujButtonClick(); };
    AnulujButton->OnClick = [this](TObject&) { AnulujButtonClick(); };

    // FormCreate: translated, every box with chart 1's flag.
    if (language) language->TranslateForm(*this);
    // Boxes() copies the pointers as they are now, so this must come after all ten boxes are
    // created.
    for (auto [b, flag] : Boxes()) b->SetChecked(flags_[0].*flag);
    DoCreate();
}

TWykresPozycjonowanieRaportParametryForm::~TWykresPozycjonowanieRaportParametryForm() = default;

// A box left out here would be neither loaded nor stored. The size in the type must match the
// entries: a surplus slot would hold a null check box for the loops to call.
std::array<std::pair<TCheckBox*, bool TReportSeriesSet::*>, 10> TWykresPozycjonowanieRaportParametryForm::Boxes()
    const {
    return {{{PomiaryDoPrzoduCheckBox, &TReportSeriesSet::RunsForward},
             {PomiaryDoTyluCheckBox, &TReportSeriesSet::RunsBackward},
             {SredniaDoPrzoduCheckBox, &TReportSeriesSet::ForwardMean},
             {Srednia3SigmaDoPrzoduCheckBox, &TReportSeriesSet::ForwardBand},
             {SredniaDoTyluCheckBox, &TReportSeriesSet::BackwardMean},
             {Srednia3SigmaDoTyluCheckBox, &TReportSeriesSet::BackwardBand},
             {SredniaDwukierunkowaCheckBox, &TReportSeriesSet::BidirectionalMean},
             {Srednia3SigmaDwukierunkowaCheckBox, &TReportSeriesSet::BidirectionalBand},
             {InneVDICheckBox, &TReportSeriesSet::VDI},
             {InneLuzZwrotnyCheckBox, &TReportSeriesSet::Reversal}}};
}

// Changes the boxes alone; flags_ keeps its values until the user applies, so cancelling still
// discards this.
void TWykresPozycjonowanieRaportParametryForm::WlaczWszystkieButtonClick() {
    for (auto [b, flag] : Boxes()) b->SetChecked(true);
}

void TWykresPozycjonowanieRaportParametryForm::WylaczWszystkieButtonClick() {
    for (auto [b, flag] : Boxes()) b->SetChecked(false);
}

// The same ten values go into each set, even if no box was touched: with VDI on for chart 1 and
// off for chart 2, both end up on.
void TWykresPozycjonowanieRaportParametryForm::ZastosujButtonClick() {
    for (TReportSeriesSet& set : flags_)
        for (auto [b, flag] : Boxes()) set.*flag = b->GetChecked();
    SetModalResult(mrOk);
}

void TWykresPozycjonowanieRaportParametryForm::AnulujButtonClick() { SetModalResult(mrCancel); }

}  // namespace qmx
