/*
 * Lets the user pick a straightness file for each of two axes and shows each axis' chart and slope
 * text with the angle between the axes. The form does no calculation itself: data_
 * (TSquarenessFromFiles) reads the files, computes, and holds the texts and chart points. A file
 * choice or a radio click leads to ComputeSquareness, which passes the radio states to data_,
 * computes, then refreshes charts and labels from it. Controls and results that exist per axis are
 * arrays indexed 0 for the first axis and 1 for the second. TSquarenessDialog supplies the factory
 * that creates the form and shows it on request.
 */
#include "modes/pages/flatness/squareness_form.h"

#include "charts/engine/chart.h"
#include "charts/engine/series_types.h"
#include "core/language.h"
#include "core/main_state.h"
#include "core/message_boxes.h"
#include "modes/pages/common/chart_step.h"
#include "platform/controls/buttons.h"
#include "platform/controls/stdctrls.h"
#include "platform/graphics/colors.h"
#include "platform/rtl/dialogs.h"

namespace qmx {

// clang-format off
QMX_BEGIN_CLASS(TProstopadloscForm, TForm)
QMX_END_CLASS()
// clang-format on

namespace {

// Two columns fit this width: 8 + 370 + 6 + 370 = 754, leaving 6 pixels on the right. Changing
// kColumn means changing kWidth with it.
constexpr int kWidth = 760;
constexpr int kColumn = 370;
constexpr int kChartHeight = 220;

}  // namespace

// Builds all controls in code, then creates data_, then computes once. That order matters, because
// the click handlers end in ComputeSquareness, which dereferences data_ without a check.
TProstopadloscForm::TProstopadloscForm(TComponent* owner, const TSquarenessFormContext& context)
    : TForm(owner), context_(context), boxes_(std::make_unique<TMessageBoxes>(context.Dialogs, context.Language)) {
    SetName("ProstopadloscForm");
    SetBorderStyle(bsDialog);
    SetPosition(poMainFormCenter);
    SetClientWidth(kWidth);
    SetClientHeight(560);
    Font().SetName("Arial");
    Font().SetHeight(-13);
    SetCaption("Prostopad\u0142o\u015b\u0107 osi");

    const char* fileCaptions[2] = {"O\u015b pierwsza - nazwa pliku", "O\u015b druga - nazwa pliku"};
    const char* prefix[2] = {"OsPierwsza", "OsDruga"};
    // One pass builds a whole column. Control names are the axis prefix plus a common suffix, so a
    // = 1 gives "OsDrugaPlikGroupBox" at x = 8 + 376 = 384.
    for (int a = 0; a < 2; ++a) {
        const int x = 8 + a * (kColumn + 6);
        const std::string p = prefix[a];
        auto* file = MakeControl<TGroupBox>(this, this, (p + "PlikGroupBox").c_str(), x, 8, kColumn, 52);
        file->SetCaption(fileCaptions[a]);
        OsNazwaPlikuEdit[a] = MakeControl<TEdit>(this, file, (p + "NazwaPlikuEdit").c_str(), 8, 20, kColumn - 120, 24);
        OsNazwaPlikuEdit[a]->SetReadOnly(true);
        OsNazwaPlikuButton[a] =
            MakeControl<TButton>(this, file, (p + "NazwaPlikuButton").c_str(), kColumn - 106, 18, 98, 28);
        OsNazwaPlikuButton[a]->SetCaption("&Przegl\u0105daj...");
        // The axis index is captured by value, since the loop variable is gone by the time the
        // button is clicked.
        OsNazwaPlikuButton[a]->OnClick = [this, a](TObject&) { OsNazwaPlikuButtonClick(a); };

        auto* choice = MakeControl<TGroupBox>(this, this, (p + "WyborGroupBox").c_str(), x, 66, kColumn, 46);
        choice->SetCaption("O\u015b");
        OsPionowaRadioButton[a] =
            MakeControl<TRadioButton>(this, choice, (p + "PionowaRadioButton").c_str(), 12, 18, 120, 20);
        OsPionowaRadioButton[a]->SetCaption("pionowa");
        OsPionowaRadioButton[a]->SetChecked(true);
        OsPoziomaRadioButton[a] =
            MakeControl<TRadioButton>(this, choice, (p + "PoziomaRadioButton").c_str(), 150, 18, 120, 20);
        OsPoziomaRadioButton[a]->SetCaption("pozioma");
        // Attached after the default is checked, so setting it cannot run ChoiceClick while data_
        // is still null.
        for (TRadioButton* r : {OsPionowaRadioButton[a], OsPoziomaRadioButton[a]})
            r->OnClick = [this](TObject&) { ChoiceClick(); };

        // Top 118 plus height 220 + 44 = 264 ends at 382, 8 pixels above the group boxes at 390. A
        // taller chart needs that lower row, and perhaps the form, moved down.
        auto* chartGroup =
            MakeControl<TGroupBox>(this, this, (p + "WykresGroupBox").c_str(), x, 118, kColumn, kChartHeight + 44);
        chartGroup->SetCaption(a == 0 ? "O\u015b 1" : "O\u015b 2");
        OsWykresLabel[a] = MakeControl<TLabel>(this, chartGroup, (p + "WykresLabel").c_str(), 0, 0, kColumn, 20);
        // The label takes a 20 pixel strip at the bottom and the chart, aligned to the client
        // area, fills what remains of the group.
        OsWykresLabel[a]->SetAlign(alBottom);
        OsWykresLabel[a]->SetCaption("K\u0105t nachylenia:");
        auto* chart = new TChart(this, context_.ChartLibrary);
        chart->SetName(p + "WykresChart");
        chart->SetParent(chartGroup);
        chart->SetAlign(alClient);
        chart->SetView3D(false);
        chart->Legend().SetVisible(false);
        // Optional hook; it sees the chart before the two series are attached.
        if (context_.PrepareChart) context_.PrepareChart(*chart);
        OsWykresChart[a] = chart;
        auto* zero = new TLineSeries(this);
        zero->SetName(p + "LiniaZeraLineSeries");
        zero->SetSeriesColor(clBlack);
        auto* measured = new TLineSeries(this);
        measured->SetName(p + "PomiarLineSeries");
        measured->SetSeriesColor(clRed);
        chart->AttachSeries(*zero);
        chart->AttachSeries(*measured);
        // The form reaches the series through followers instead of raw pointers, so a series that
        // has gone away can be detected when drawing.
        OsLiniaZeraLineSeries[a].Follow(*zero);
        OsPomiarLineSeries[a].Follow(*measured);
    }
    auto* kind = MakeControl<TGroupBox>(this, this, "RodzajStatystykiGroupBox", 8, 390, kColumn, 76);
    kind->SetCaption("Rodzaj statystyki");
    MetodaPunktowKoncowychRadioButton =
        MakeControl<TRadioButton>(this, kind, "MetodaPunktowKoncowychRadioButton", 12, 20, 340, 20);
    MetodaPunktowKoncowychRadioButton->SetCaption("Metoda &punkt\u00f3w ko\u0144cowych");
    MetodaPunktowKoncowychRadioButton->SetChecked(true);
    MetodaNajmniejszychKwadratowRadioButton =
        MakeControl<TRadioButton>(this, kind, "MetodaNajmniejszychKwadratowRadioButton", 12, 44, 340, 20);
    MetodaNajmniejszychKwadratowRadioButton->SetCaption("Metoda &najmniejszych kwadrat\u00f3w");
    for (TRadioButton* r : {MetodaPunktowKoncowychRadioButton, MetodaNajmniejszychKwadratowRadioButton})
        r->OnClick = [this](TObject&) { ChoiceClick(); };
    auto* angle = MakeControl<TGroupBox>(this, this, "KatMiedzyOsiamiGroupBox", 8 + kColumn + 6, 390, kColumn, 76);
    angle->SetCaption("K\u0105t mi\u0119dzy osiami");
    KatOsieLabel = MakeControl<TLabel>(this, angle, "KatOsieLabel", 8, 28, kColumn - 16, 28);
    KatOsieLabel->SetAlignment(taCenter);
    KatOsieLabel->Font().SetColor(clRed);
    KatOsieLabel->Font().SetStyle({fsBold});
    KatOsieLabel->Font().SetSize(14);
    ZamknijButton = MakeControl<TButton>(this, this, "ZamknijButton", kWidth - 112, 520, 104, 30);
    ZamknijButton->SetCaption("Za&mknij");
    ZamknijButton->OnClick = [this](TObject&) { SetModalResult(mrOk); };

    // Runs once all controls exist, and before ComputeSquareness, which replaces the slope and
    // angle captions with computed texts.
    context_.Language.ApplyLanguageToForm(*this, context_.Language.LanguageId);
    data_ = std::make_unique<TSquarenessFromFiles>(
        TSquarenessFilesContext{context_.Language, context_.Units, context_.AngleStandardError, context_.FileContext});
    ComputeSquareness();
}

TProstopadloscForm::~TProstopadloscForm() = default;

// Whatever the outcome (read, refused or cancelled), the name box, the horizontal choice and the
// results are refreshed from data_, so the form shows what data_ now holds for the axis.
void TProstopadloscForm::OsNazwaPlikuButtonClick(int axis) {
    const std::string pattern = context_.Language.GetLanguageText("FileProstDane");
    TFileDialogOptions o;
    o.Title = FileDialogTitle(pattern);
    o.InitialDir = context_.Fields.ModeFolders[2];  // "Directory_Straighness"
    // The same language text supplies the dialog title and the first part of the filter; the
    // extension is passed twice to fill the pattern.
    o.Filter = FillLanguagePattern(pattern, {"dt4", "dt4"}) + context_.Language.GetLanguageText("FileAll");
    const TFileDialogResult r = context_.Dialogs.OpenFile(o);
    if (!r.Ok) {
        // A cancelled choice empties the axis.
        data_->ClearAxis(axis);
    } else {
        // Refused as the line pages refuse it, with their words; a refused
        // file leaves the axis' line and name as they were.
        switch (data_->ReadAxis(axis, r.FileName)) {
            case TStraightnessFileRead::Read: break;
            case TStraightnessFileRead::AnglesIntoLine: boxes_->ShowErrorText("ErrLiniaPitchYaw"); break;
            case TStraightnessFileRead::NoHorizontal: boxes_->ShowErrorText("ErrLiniaBezPoziomej"); break;
            default: boxes_->ShowErrorText("ErrBladOdczPlikDane"); break;
        }
    }
    OsNazwaPlikuEdit[axis]->SetText(data_->FileName(axis));
    // The horizontal line is offered only where the file measured one.
    OsPoziomaRadioButton[axis]->SetEnabled(data_->HoldsHorizontal(axis));
    ComputeSquareness();
}

// Shared by the axis direction and statistics method buttons; it needs no sender because
// ComputeSquareness rereads all the radio states.
void TProstopadloscForm::ChoiceClick() {
    if (!updating_) ComputeSquareness();
}

// Inputs must be set before Compute, and the charts and texts read only after it. Only one button
// of each pair is read: vertical unchecked means horizontal, and least squares unchecked means the
// end-point method.
void TProstopadloscForm::ComputeSquareness() {
    TSquarenessFromFiles& d = *data_;
    d.Vertical = {OsPionowaRadioButton[0]->GetChecked(), OsPionowaRadioButton[1]->GetChecked()};
    d.LeastSquares = MetodaNajmniejszychKwadratowRadioButton->GetChecked();
    d.Compute();
    DrawAxisCharts();
    for (int a = 0; a < 2; ++a) OsWykresLabel[a]->SetCaption(d.SlopeTexts()[static_cast<size_t>(a)]);
    KatOsieLabel->SetCaption(d.AngleText());
}

void TProstopadloscForm::DrawAxisCharts() {
    for (int a = 0; a < 2; ++a) {
        const TAxisChartData& c = data_->Charts()[static_cast<size_t>(a)];
        TChart& chart = *OsWykresChart[a];
        // Both series are emptied first; otherwise points of the previous file or choice would
        // remain, also when the axis has just been cleared.
        OsLiniaZeraLineSeries[a].ClearPoints();
        OsPomiarLineSeries[a].ClearPoints();
        chart.LeftAxis().Title().SetCaption(c.LeftTitle);
        chart.BottomAxis().Title().SetCaption(c.BottomTitle);
        for (const auto& p : c.Points) OsPomiarLineSeries[a].AddPointXY(p[0], p[1]);
        // Get() gives null when the series no longer exists, and the zero line is then skipped.
        if (TChartSeries* zero = OsLiniaZeraLineSeries[a].Get()) DrawZeroLine(chart, *zero);
    }
}

// ---- TSquarenessDialog ---------------------------------------------------------------------

TSquarenessDialog::TSquarenessDialog(const TSquarenessFormContext& context)
    : context_(context),
      dialog_([this] { return new TProstopadloscForm(&context_.Application, context_); },
              [this] { context_.Fields.MeasuringBarReset = true; }) {}

TSquarenessDialog::~TSquarenessDialog() = default;

bool TSquarenessDialog::ShowSquarenessForm() { return dialog_.Show(); }

}  // namespace qmx
