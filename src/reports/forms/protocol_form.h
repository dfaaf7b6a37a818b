// The measurement protocol (TRaportProtokolForm): identification, the
// results of the evaluation in two columns beside the measurement
// conditions, the notes and the firm, operator and signature lines; one
// page of the composite report, once per axis of a three-axis run.
//
// Window thread. The columns come from the window-free rules of
// report_protocol.h; what only a page shows comes through the context's
// ProtocolData.
#pragma once

#include <string>

#include "reports/forms/report_forms.h"

namespace qmx {

class TRpMemo;

class TRaportProtokolForm : public TReportForm {
public:
    explicit TRaportProtokolForm(TReportContext& context);

    TRpChildBand* OpisRpBand = nullptr;
    TRpChildBand* ParametryRpChildBand = nullptr;
    TRpLabel* ParametryNormaRpLabel = nullptr;
    TRpLabel* ParametryNormaValueRpLabel = nullptr;
    TRpMemo* ParametryPomiarRpMemo = nullptr;
    TRpMemo* ParametryPomiarValueRpMemo = nullptr;
    TRpMemo* ParametryWarunkiRpMemo = nullptr;
    TRpMemo* ParametryWarunkiValueRpMemo = nullptr;
    TRpChildBand* WykresRpChildBand = nullptr;
    TRpChildBand* UwagiRpChildBand = nullptr;
    TRpLabel* UwagiRpLabel = nullptr;
    TRpMemo* UwagiRpMemo = nullptr;
    TRpBand* OperatorRpBand = nullptr;
    TRpLabel* NumerStronyRpLabel = nullptr;

    void OpisRpBandBeforePrint();
    void ParametryRpChildBandBeforePrint();
    void UwagiRpChildBandBeforePrint();
    void OperatorRpBandBeforePrint();

    // The page label the driver sets ("k / N").
    void SetPageLabel(const std::string& label);

protected:
    void SetTitle() override;

private:
    TRpLabel* opisCaptions_[6] = {};
    TRpLabel* opisValues_[5] = {};
    TRpLabel* operatorCaptions_[2] = {};
    TRpLabel* operatorValues_[2] = {};
};

// The protocol of an axis rendered into a new page file labelled with the
// numbering's ReportPageNumber / ReportPageCount: the file's name. Raises
// when anything fails (the composite report then ends).
std::string RenderProtocolReport(TReportContext& context, int axis);

}  // namespace qmx
