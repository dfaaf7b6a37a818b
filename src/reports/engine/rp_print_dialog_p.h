// The report engine's print dialog: runs the dialog service's print dialog
// on a printer object and hands back the page range and copies together with
// what was chosen in the driver's part (paper, bin, quality, colour, duplex,
// collate), read from the chosen printer's device mode.
//
// Window thread; one object per run (the report's printer set-up creates,
// runs and frees it). The printer object and the dialog service are not owned.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/graphics/printers.h"
#include "platform/rtl/dialogs.h"

namespace qmx {

// Show and close events, help context and the modal run.
class TRpCommonDialog {
public:
    virtual ~TRpCommonDialog() = default;

    bool Ctl3D = true;  // kept for stored forms; no effect
    // Kept for stored forms; the dialogs of this system open no help.
    int HelpContext = 0;
    std::function<void(TRpCommonDialog&)> OnShow;
    std::function<void(TRpCommonDialog&)> OnClose;

    virtual bool Execute() = 0;

protected:
    // The service's modal run of one dialog: OnShow when it comes up, OnClose
    // when it goes, also when run raises. The result is run's.
    bool TaskModalDialog(const std::function<bool()>& run);
};

// The printer object the dialog works on and its names.
class TRpBasePrintDialog : public TRpCommonDialog {
public:
    explicit TRpBasePrintDialog(TPrinter& printer) : printer_(printer) {}
    TPrinter& Printer() const { return printer_; }

protected:
    TPrinter& printer_;
};

struct TPrintDialogOptions {
    bool PrintToFile = false;
    bool PageNums = false;
    bool Selection = false;
    bool Warning = false;
    bool Help = false;
    bool DisablePrintToFile = false;
};

// The PD_ flags the dialog is asked with.
uint32_t PrintDialogFlags(const TPrintDialogOptions& options, TPrintRange range, int collate, bool printToFile);

class TRpPrintDialog : public TRpBasePrintDialog {
public:
    TRpPrintDialog(TPrinter& printer, IDialogService& dialogs) : TRpBasePrintDialog(printer), dialogs_(dialogs) {}

    // True when the operator confirmed; a cancelled dialog changes nothing.
    bool Execute() override;

    // ---- in and out ----
    int Collate = 0;  // in: box checked when not 0; out: the driver's collate
    int GetCopies() const { return copies_; }
    // Also sets the printer object's copies.
    void SetCopies(int v);
    int FromPage = 0;
    int ToPage = 0;
    int MinPage = 0;
    int MaxPage = 0;
    TPrintDialogOptions Options;
    bool PrintToFile = false;
    TPrintRange PrintRange = TPrintRange::AllPages;
    // ---- out: the chosen printer's device mode ----
    int PrintQuality = 0;
    int ColorOption = 0;
    int OutputBin = 0;  // paper source code
    int PaperSize = 0;  // paper code
    double Paperwidth = 0;  // 0.1 mm
    double Paperlength = 0;
    bool Duplex = false;  // duplex code other than simplex
    int DuplexCode = 0;
    int Orientation = DMORIENT_PORTRAIT;

private:
    IDialogService& dialogs_;
    int copies_ = 1;
};

}  // namespace qmx
