// The turned chart page: a landscape chart page's picture rotated into a
// portrait picture and saved as a page file through the carrier report
// (TempBandRep: portrait A4 without margins, one 794 x 1123 picture), so
// that every page of the joined report is portrait.
//
// Window thread.
#pragma once

#include <string>

#include "platform/controls/forms.h"
#include "reports/engine/rp_report.h"

namespace qmx {

class TBitmap;
class TRpImage;
class TReportContext;

class TTempPageForm : public TForm, public IRpEngineHost {
public:
    explicit TTempPageForm(TReportContext& context);
    TRpEngine& ReportEngine() const override;

    TBandRep* TempBandRep = nullptr;
    TRpBand* TempRpBand = nullptr;
    TRpImage* TempRpImage = nullptr;

private:
    TReportContext& context_;
};

// Angle 0: the picture as it is; any other: turned by RotateBitmap into a
// picture of the swapped size, white where no pixel lands. The page is
// saved to fileName; raises when that fails.
void RenderChartPage(TTempPageForm& form, TBitmap& bitmap, const std::string& fileName, double angle);

}  // namespace qmx
