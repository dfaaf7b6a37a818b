#include "reports/forms/chart_page.h"

#include "platform/graphics/bitmap.h"
#include "platform/graphics/picture.h"
#include "platform/rtl/sysutils.h"
#include "reports/engine/rp_errors.h"
#include "reports/engine/rp_printer.h"
#include "reports/engine/rp_shapes.h"
#include "reports/forms/report_bitmaps.h"
#include "reports/forms/report_context.h"

namespace qmx {

TTempPageForm::TTempPageForm(TReportContext& context) : TForm(context.Services().Owner), context_(context) {
    SetName("TempPageForm");
    TempBandRep = new TBandRep(this);
    TempBandRep->SetName("TempBandRep");
    TempBandRep->SetUnits(TRpUnit::MM);
    TempBandRep->Page().SetPaperSize(TRpPaperSize::A4);
    TempBandRep->Page().SetOrientation(TPrinterOrientation::poPortrait);
    for (auto set :
         {&TRpPage::SetTopMargin, &TRpPage::SetBottomMargin, &TRpPage::SetLeftMargin, &TRpPage::SetRightMargin})
        (TempBandRep->Page().*set)(0);
    TempBandRep->ShowProgress = false;
    TempRpBand = new TRpBand(this);
    TempRpBand->SetName("TempRpBand");
    TempRpBand->SetBandType(rbSummary);
    TempRpBand->SetParent(TempBandRep);
    TempRpBand->Size().SetHeight(1123 * 25.4 / 96.0);
    TempRpImage = new TRpImage(this);
    TempRpImage->SetName("TempRpImage");
    TempRpImage->SetParent(TempRpBand);
    TempRpImage->Size().SetLeft(0);
    TempRpImage->Size().SetTop(0);
    TempRpImage->Size().SetWidth(794 * 25.4 / 96.0);
    TempRpImage->Size().SetHeight(1123 * 25.4 / 96.0);
}

TRpEngine& TTempPageForm::ReportEngine() const {
    if (!context_.Services().Engine) throw EInvalidOperation("No report engine");
    return *context_.Services().Engine;
}

void RenderChartPage(TTempPageForm& form, TBitmap& bitmap, const std::string& fileName, double angle) {
    TBitmap target;
    if (angle == 0) {
        target.SetPixelFormat(pf24bit);
        target.SetSize(bitmap.GetWidth(), bitmap.GetHeight());
        bitmap.Draw(target.Canvas(), TRect{0, 0, bitmap.GetWidth(), bitmap.GetHeight()});
    } else {
        // New pixels are white: what no source pixel reaches stays white.
        target.SetPixelFormat(pf24bit);
        target.SetSize(bitmap.GetHeight(), bitmap.GetWidth());
        RotateBitmap(bitmap, target, angle);
    }
    form.TempRpImage->Picture().SetGraphic(&target);
    struct TClear {
        TRpImage* Image;
        ~TClear() { Image->Picture().SetGraphic(nullptr); }
    } clear{form.TempRpImage};
    form.TempBandRep->Prepare();
    TRpPrinter* printer = form.TempBandRep->RpPrinter();
    if (!printer || printer->PageCount() == 0) throw ERpError("The chart page has no page");
    printer->Save(fileName);
}

}  // namespace qmx
