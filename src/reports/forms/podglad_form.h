// The program's own preview window: a page printer's pages in a scrolling
// preview with page navigation, zoom, copies and printing. One window at
// most, held by the report context while it is open; shown without waiting,
// freed when closed. No report form opens it (they use the report engine's
// standard preview); RaportBandRepPreview would.
//
// Window thread.
#pragma once

#include "platform/controls/forms.h"

namespace qmx {

class TLabel;
class TPanel;
class TRealSpinEdit;
class TReportContext;
class TRpPreview;
class TRpPrinter;
class TSpeedButton;

class TPodgladForm : public TForm {
public:
    TPodgladForm(TReportContext& context, TComponent* owner);
    ~TPodgladForm() override;

    TPanel* PodgladPanel = nullptr;
    TLabel* PodgladStronaLabel = nullptr;
    TRealSpinEdit* PodgladStronaRealSpinEdit = nullptr;
    TSpeedButton* PodgladStronaPierwszaSpeedButton = nullptr;
    TSpeedButton* PodgladStronaPoprzedniaSpeedButton = nullptr;
    TSpeedButton* PodgladStronaNastepnaSpeedButton = nullptr;
    TSpeedButton* PodgladStronaOstatniaSpeedButton = nullptr;
    TLabel* PodgladPowiekszenieLabel = nullptr;
    TRealSpinEdit* PodgladPowiekszenieRealSpinEdit = nullptr;
    TLabel* PodgladPowiekszenieStronaLabel = nullptr;
    TLabel* PodgladPowiekszenie100Label = nullptr;
    TLabel* PodgladPowiekszenieSzerokoscLabel = nullptr;
    TLabel* PodgladKopieLabel = nullptr;
    TRealSpinEdit* PodgladKopieRealSpinEdit = nullptr;
    TSpeedButton* PodgladUstawieniaDrukarkiSpeedButton = nullptr;
    TSpeedButton* PodgladDrukujSpeedButton = nullptr;
    TSpeedButton* PodgladZamknijSpeedButton = nullptr;
    TRpPreview* PodgladRpPreview = nullptr;

    // Binds the preview to the page printer and refreshes the tool bar.
    void Attach(TRpPrinter& printer);
    void RefreshToolBar();

    // ---- handlers ----
    void StronaChange();
    void PierwszaClick();
    void PoprzedniaClick();
    void NastepnaClick();
    void OstatniaClick();
    void PowiekszenieChange();
    void PowiekszenieStronaClick();
    void Powiekszenie100Click();
    void PowiekszenieSzerokoscClick();
    void KopieChange();
    void UstawieniaDrukarkiClick();
    void DrukujClick();
    void ZamknijClick();

    int PageCount() const;

protected:
    void DoClose(TCloseAction& action) override;

private:
    void ShowEditPage();
    TReportContext& context_;
    bool refreshing_ = false;
};

// Creates the window when none is open, attaches the page printer and shows
// it without waiting; false when that failed (the window is then freed).
bool ShowReportPreview(TReportContext& context, TRpPrinter& printer);

}  // namespace qmx
