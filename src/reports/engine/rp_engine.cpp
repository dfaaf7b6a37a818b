#include "reports/engine/rp_engine.h"

#include "platform/controls/forms.h"
#include "platform/controls/shell_open.h"
#include "platform/rtl/sysutils.h"
#include "reports/engine/rp_printer.h"

namespace qmx {

namespace {

class TRecordingPreview final : public IRpPreviewInterface {
public:
    explicit TRecordingPreview(std::shared_ptr<TRpPreviewRecord> record) : record_(std::move(record)) {}
    TCustomForm* Show(TRpPrinter& printer) override {
        record_->Add({false, &printer, printer.PageCount()});
        return nullptr;
    }
    void ShowModal(TRpPrinter& printer) override { record_->Add({true, &printer, printer.PageCount()}); }

private:
    std::shared_ptr<TRpPreviewRecord> record_;
};

}  // namespace

TRpPreviewInterfaceFactory RecordingPreviewFactory(std::shared_ptr<TRpPreviewRecord> record) {
    return [record](TComponent*) -> std::unique_ptr<IRpPreviewInterface> {
        return std::make_unique<TRecordingPreview>(record);
    };
}

TRpEngine::TRpEngine(TRpEngineServices services) : services_(std::move(services)) {
    PreviewInterfaceClass = RecordingPreviewFactory(previewRecord_);
    OpenAddress = [](const std::string& address) { return OpenWebAddress(address); };
}

void TRpEngine::ProcessMessages() const {
    if (services_.ProcessMessages) services_.ProcessMessages();
    else if (services_.Application) services_.Application->ProcessMessages();
}

void TRpEngine::RegisterHyperlinkSource(TRpHyperlinkSource source) {
    hyperlinkSources_.push_back(std::move(source));
}

bool TRpEngine::OfferToSources(TRpPrinter& printer, const std::string& link) {
    for (const TRpHyperlinkSource& s : hyperlinkSources_)
        if (link.compare(0, s.Prefix.size(), s.Prefix) == 0) {
            if (s.Handler) s.Handler(printer, link.substr(s.Prefix.size()));
            return true;
        }
    return false;
}

void TRpEngine::OpenHyperlink(TRpPrinter& printer, const std::string& link) {
    const std::string head = UpperCase(link.substr(0, 4));
    if (head == "EXT:") {
        if (OpenAddress) OpenAddress(link.substr(4));
        return;
    }
    if (head == "INT:") {
        OfferToSources(printer, link.substr(4));
        return;
    }
    if (!OfferToSources(printer, link) && OpenAddress) OpenAddress(link);
}

}  // namespace qmx
