/*
 * Runs the print dialog for a printer object and carries the operator's choice back into both the
 * printer and the dialog's fields. Execute gathers the printer's name and device mode with the
 * current fields, runs the service's dialog inside the show and close events, then applies the
 * result in a fixed order: printer, PDF file, device mode, copies. Printer errors caught on the
 * way do not stop the run, so the fields are filled even when the printer refuses a setting.
 */
#include "reports/engine/rp_print_dialog_p.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace qmx {

bool TRpCommonDialog::TaskModalDialog(const std::function<bool()>& run) {
    struct TCloseGuard {
        TRpCommonDialog& dialog;
        ~TCloseGuard() {
            if (dialog.OnClose) dialog.OnClose(dialog);
        }
    };
    if (OnShow) OnShow(*this);
    // Created after OnShow, so a raising OnShow brings no OnClose. OnClose runs from a destructor
    // and must not let an exception out.
    TCloseGuard guard{*this};
    return run();
}

uint32_t PrintDialogFlags(const TPrintDialogOptions& options, TPrintRange range, int collate, bool printToFile) {
    uint32_t flags = PD_ENABLEPRINTHOOK | PD_ENABLESETUPHOOK;
    if (range == TPrintRange::Selection) flags |= PD_SELECTION;
    if (range == TPrintRange::PageNums) flags |= PD_PAGENUMS;
    if (collate != 0) flags |= PD_COLLATE;
    // Several options are permissions, so their absence sets a bit: default options with all pages
    // give the two hook flags plus PD_HIDEPRINTTOFILE, PD_NOPAGENUMS, PD_NOSELECTION and
    // PD_NOWARNING.
    if (!options.PrintToFile) flags |= PD_HIDEPRINTTOFILE;
    if (!options.PageNums) flags |= PD_NOPAGENUMS;
    if (!options.Selection) flags |= PD_NOSELECTION;
    if (options.DisablePrintToFile) flags |= PD_DISABLEPRINTTOFILE;
    if (printToFile) flags |= PD_PRINTTOFILE;
    if (options.Help) flags |= PD_SHOWHELP;
    if (!options.Warning) flags |= PD_NOWARNING;
    return flags;
}

void TRpPrintDialog::SetCopies(int v) {
    // Stored first, so the count is kept even when the printer refuses it.
    copies_ = v;
    try {
        if (printer_.HasPrinter()) printer_.SetCopies(v);
    } catch (const EPrinter&) {}
}

bool TRpPrintDialog::Execute() {
    TPrintChoice in;
    if (printer_.HasPrinter()) {
        try {
            in.Printer = printer_.DeviceName();
            in.DeviceMode = printer_.GetDeviceMode();
        } catch (const EPrinter&) {}
        printer_.OfferOwnPrinters(in);
    }
    in.Flags = PrintDialogFlags(Options, PrintRange, Collate, PrintToFile);
    in.Collate = Collate != 0;
    in.Copies = copies_;
    in.Range = PrintRange;
    in.PrintToFile = PrintToFile;
    // The dialog's record holds the pages in 16-bit fields.
    in.FromPage = static_cast<uint16_t>(FromPage);
    in.ToPage = static_cast<uint16_t>(ToPage);
    in.MinPage = static_cast<uint16_t>(MinPage);
    in.MaxPage = static_cast<uint16_t>(MaxPage);

    std::optional<TPrintChoice> out;
    TaskModalDialog([&] {
        out = dialogs_.Print(in);
        return out.has_value();
    });
    if (!out) return false;

    // The chosen printer with the device mode the dialog hands back.
    if (printer_.HasPrinter()) {
        // Remembered so that giving up the PDF file below can select the earlier printer again.
        const int before = printer_.PrinterIndex();
        try {
            const std::vector<std::string> names = printer_.Printers();
            const auto it = std::find(names.begin(), names.end(), out->Printer);
            // A name the printer object does not list leaves the current printer selected.
            if (it != names.end()) {
                const int index = static_cast<int>(it - names.begin());
                if (index != printer_.PrinterIndex()) printer_.SetPrinterIndex(index);
            }
        } catch (const EPrinter&) {}
        // "Print to file (PDF)" prints only into a file the operator names;
        // without one the dialog counts as cancelled.
        if (!ChoosePdfFile(printer_, dialogs_)) {
            try {
                if (before != printer_.PrinterIndex()) printer_.SetPrinterIndex(before);
            } catch (const EPrinter&) {}
            return false;
        }
        try {
            // Set only once the printer is final, since the mode belongs to the chosen printer and
            // a cancelled PDF choice must not leave it behind.
            printer_.SetDeviceMode(out->DeviceMode);
        } catch (const EPrinter&) {}
    }
    // The public fields are first written here, past both cancelling exits.
    PrintToFile = out->PrintToFile;
    PrintRange = out->Range;
    FromPage = out->FromPage;
    ToPage = out->ToPage;
    // A driver that keeps its own copy count answers 1 here.
    int copies = out->Copies;
    if (copies == 1) {
        try {
            if (printer_.HasPrinter()) copies = printer_.Copies();
        } catch (const EPrinter&) {}
    }
    // Updates the field and the printer together: if the dialog answers 1 and the printer reports
    // 3, both end at 3.
    SetCopies(copies);
    const TDeviceMode& dm = out->DeviceMode;
    OutputBin = dm.DefaultSource;
    PaperSize = dm.PaperSize;
    Paperwidth = dm.PaperWidth;
    Paperlength = dm.PaperLength;
    Orientation = dm.Orientation;
    PrintQuality = dm.PrintQuality;
    ColorOption = dm.Color;
    DuplexCode = dm.Duplex;
    Duplex = dm.Duplex != DMDUP_SIMPLEX;
    Collate = dm.Collate;
    return true;
}

}  // namespace qmx
