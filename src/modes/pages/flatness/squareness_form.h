// The squareness-from-two-files dialog (TProstopadloscForm, "Prostopadłość
// osi"): per axis a straightness file, its deviation chart and slope, the
// reference line (end points or least squares) and the angle between the
// axes. It keeps its own data and header record; the main window's
// measurement stays as it was. Created on demand, modal, freed when closed
// (which sets MeasuringBarReset). Window thread only.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "charts/engine/followed_series.h"
#include "modes/pages/common/page_dialog.h"
#include "modes/run/flatness/squareness_files.h"
#include "platform/controls/forms.h"

namespace qmx {

class TButton;
class TEdit;
class TGroupBox;
class TLabel;
class TLanguage;
class TRadioButton;
class TChart;
class TLineSeries;
class TChartCanvasLibrary;
class IDialogService;
class TMessageBoxes;
struct TMainFields;

struct TSquarenessFormContext {
    TApplication& Application;
    const TLanguage& Language;
    IDialogService& Dialogs;
    TMainFields& Fields;  // MeasuringBarReset, the straightness folder
    const TUnitSettings& Units;
    std::function<double()> AngleStandardError;
    std::function<TMeasurementFileContext()> FileContext;
    const TChartCanvasLibrary* ChartLibrary = nullptr;
    std::function<void(TChart&)> PrepareChart;  // the chart engine attached
};

class TProstopadloscForm : public TForm {
    QMX_DECLARE_CLASS(TProstopadloscForm)
public:
    TProstopadloscForm(TComponent* owner, const TSquarenessFormContext& context);
    ~TProstopadloscForm() override;

    TSquarenessFromFiles& Data() { return *data_; }

    // Per axis (0 first, 1 second).
    std::array<TEdit*, 2> OsNazwaPlikuEdit{};
    std::array<TButton*, 2> OsNazwaPlikuButton{};
    std::array<TRadioButton*, 2> OsPionowaRadioButton{};
    std::array<TRadioButton*, 2> OsPoziomaRadioButton{};
    std::array<TChart*, 2> OsWykresChart{};
    // Followed: the chart editor may delete them or change their type.
    std::array<TFollowedSeries, 2> OsLiniaZeraLineSeries;
    std::array<TFollowedSeries, 2> OsPomiarLineSeries;
    std::array<TLabel*, 2> OsWykresLabel{};
    TRadioButton* MetodaPunktowKoncowychRadioButton = nullptr;
    TRadioButton* MetodaNajmniejszychKwadratowRadioButton = nullptr;
    TLabel* KatOsieLabel = nullptr;
    TButton* ZamknijButton = nullptr;

    // "&Przeglądaj..." of an axis: the axis emptied, the open dialog, the
    // file read (an unreadable one says so), everything computed afresh.
    void OsNazwaPlikuButtonClick(int axis);
    // The axis choices and the reference line: computed afresh.
    void ChoiceClick();
    void ComputeSquareness();
    void DrawAxisCharts();

private:
    TSquarenessFormContext context_;
    std::unique_ptr<TMessageBoxes> boxes_;
    std::unique_ptr<TSquarenessFromFiles> data_;
    bool updating_ = false;
};

// The main window's way to the dialog.
class TSquarenessDialog {
public:
    explicit TSquarenessDialog(const TSquarenessFormContext& context);
    ~TSquarenessDialog();
    // ShowSquarenessForm: false when creating or showing failed.
    bool ShowSquarenessForm();
    TProstopadloscForm* Form() const { return dialog_.Form(); }

private:
    TSquarenessFormContext context_;
    TPageDialog<TProstopadloscForm> dialog_;
};

}  // namespace qmx
