/*
 * Turns the common report form into a title page and renders it to a file. The constructor
 * reshapes the bands inherited from TReportForm: the system line becomes blank space, the title
 * band holds logo and title, and the page number band becomes the footer. Texts and logo are
 * filled in later by the before-print methods and SetTitle, from the report context.
 * RenderTitleReport runs the whole sequence.
 */
#include "reports/forms/title_form.h"

#include <filesystem>
#include <memory>

#include "platform/graphics/picture.h"
#include "reports/engine/rp_errors.h"
#include "reports/engine/rp_printer.h"
#include "reports/engine/rp_shapes.h"
#include "reports/forms/band_layout_p.h"
#include "reports/forms/report_protocol.h"

namespace qmx {

TRaportTytulForm::TRaportTytulForm(TReportContext& context) : TReportForm(context, "RaportTytulForm") {
    // An empty strip at the top instead of the system line.
    SystemRpBand->SetName("NaglowekRpBand");
    SystemRpBand->Size().SetHeight(PxToMm(40));
    SystemRpBand->Frame().SetDrawBottom(false);
    SystemRpBand->BeforePrint = nullptr;
    SystemNazwaRpLabel->SetEnabled(false);
    SystemWersjaRpLabel->SetEnabled(false);

    TytulRpBand->Size().SetHeight(PxToMm(587));
    TytulRpBand->Frame().SetDrawTop(false);
    TytulRpBand->Frame().SetDrawBottom(false);
    TytulRpBand->Frame().SetDrawLeft(false);
    TytulRpBand->Frame().SetDrawRight(false);
    // In pixels, like the other sizes here; it centres the items, so the logo starts at (718 -
    // 479) / 2 = 119.5.
    const double width = 718;  // the page between its margins
    LogoFirmyRpImage = new TRpImage(this);
    LogoFirmyRpImage->SetName("LogoFirmyRpImage");
    LogoFirmyRpImage->SetParent(TytulRpBand);
    LogoFirmyRpImage->SetStretch(true);
    LogoFirmyRpImage->SetCenter(true);
    LogoFirmyRpImage->Size().SetLeft(PxToMm((width - 479) / 2));
    LogoFirmyRpImage->Size().SetTop(PxToMm(60));
    LogoFirmyRpImage->Size().SetWidth(PxToMm(479));
    LogoFirmyRpImage->Size().SetHeight(PxToMm(153));
    // With automatic sizing off, the label keeps the fixed box set below, in which a long title
    // wraps and is centred.
    TytulRpLabel->SetAutoSize(false);
    TytulRpLabel->SetWordWrap(true);
    TytulRpLabel->SetAlignment(taCenter);
    TytulRpLabel->Font().SetHeight(-43);
    TytulRpLabel->Size().SetLeft(PxToMm((width - 553) / 2));
    TytulRpLabel->Size().SetTop(PxToMm(300));
    TytulRpLabel->Size().SetWidth(PxToMm(553));
    TytulRpLabel->Size().SetHeight(PxToMm(177));

    RpBand1 = Band("RpBand1", rbSummary, 40);

    NrStronyRpBand->SetName("StopkaRpBand");
    NrStronyRpBand->Size().SetHeight(PxToMm(50));
    NrStronyRpSysData->SetEnabled(false);
    const char* names[5] = {"StopkaMaszynaRpLabel", "StopkaNrSeryjnyRpLabel", "StopkaOsRpLabel",
                            "StopkaDataPomiaruRpLabel", "StopkaDataWydrukuRpLabel"};
    const char* captions[5] = {"Maszyna: ", "Nr seryjny:", "Oś:", "Data pomiaru:", "Data wydruku:"};
    const double left[5] = {8, 260, 520, 8, 360};
    // The first three captions share the upper line, the last two the lower. The fifth gets no
    // value label, since PrintDate supplies its value.
    for (int i = 0; i < 5; ++i) {
        const double top = i < 3 ? 4 : 26;
        captions_[i] = Label(NrStronyRpBand, names[i], captions[i], left[i], top);
        if (i < 4) {
            // "Value" goes in before the 7 letters of "RpLabel": StopkaOsRpLabel gives
            // StopkaOsValueRpLabel.
            values_[i] = Label(NrStronyRpBand, std::string(names[i]).insert(std::string(names[i]).size() - 7, "Value"),
                               "", left[i] + 90, top);
            if (i < 3) values_[i]->Font().SetStyle({fsBold});
        }
    }
    PrintDate(NrStronyRpBand, "StopkaDataWydrukuRpSysData", 460, 26);
    NrStronyRpBand->BeforePrint = [this](TObject&, bool&) { StopkaRpBandBeforePrint(); };
}

TRaportTytulForm::~TRaportTytulForm() { LogoFirmyRpImage->Picture().Assign(TPicture()); }

void TRaportTytulForm::RaportBandRepBeforePrint() {
    // A logo file that is not there is skipped.
    const std::string logo = Context().Services().LogoFile ? Context().Services().LogoFile() : std::string();
    // The error code keeps an unreadable path from throwing; it counts as no file.
    std::error_code ec;
    if (!logo.empty() && std::filesystem::is_regular_file(logo, ec)) LogoFirmyRpImage->Picture().LoadFromFile(logo);
    TReportForm::RaportBandRepBeforePrint();
}

void TRaportTytulForm::SetTitle() {
    const TReportContext& c = Context();
    // No key leaves the caption as it is, while an empty key clears it.
    if (const auto key = ReportTitleKey(c.ProgramMode(), c.Units().RotaryMode, c.FlatnessPageMode(), c.CircularityMode()))
        TytulRpLabel->SetCaption(key->empty() ? std::string() : c.Text(*key));
}

void TRaportTytulForm::StopkaRpBandBeforePrint() {
    const TReportHeader h = Context().Header();
    // The order must match captions_, as both are indexed together.
    const std::string values[4] = {h.MachineType, h.SerialNumber, h.Axis, h.MeasurementDate};
    for (int i = 0; i < 4; ++i) {
        values_[i]->SetCaption(values[i]);
        PlaceAfter(*values_[i], *captions_[i]);
    }
    // Looked up by the name given in the constructor, so the two strings must stay the same.
    if (auto* date = dynamic_cast<TRpCustomLabel*>(FindComponent("StopkaDataWydrukuRpSysData")))
        PlaceAfter(*date, *captions_[4]);
}

std::string RenderTitleReport(TReportContext& context) {
    auto form = std::make_unique<TRaportTytulForm>(context);
    form->RaportBandRep->Prepare();
    TRpPrinter* printer = form->RaportBandRep->RpPrinter();
    // Checked before a page file is requested, so a failed run takes no file name.
    if (!printer || printer->PageCount() == 0) throw ERpError("The title page has no page");
    std::string file = context.NewPageFile();
    SavePageFile(*printer, file);
    return file;
}

}  // namespace qmx
