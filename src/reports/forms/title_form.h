// The title page of the measurement report (TRaportTytulForm): the company
// logo, the report's title and the measurement's identification at the
// foot; no page number.
//
// Window thread.
#pragma once

#include <string>

#include "reports/forms/report_forms.h"

namespace qmx {

class TRpImage;

class TRaportTytulForm : public TReportForm {
public:
    explicit TRaportTytulForm(TReportContext& context);
    ~TRaportTytulForm() override;

    TRpImage* LogoFirmyRpImage = nullptr;
    TRpBand* RpBand1 = nullptr;
    void RaportBandRepBeforePrint() override;
    void StopkaRpBandBeforePrint();

protected:
    void SetTitle() override;

private:
    TRpLabel* captions_[5] = {};
    TRpLabel* values_[4] = {};
};

// The title page rendered into a new page file: its name. Raises on failure.
std::string RenderTitleReport(TReportContext& context);

}  // namespace qmx
