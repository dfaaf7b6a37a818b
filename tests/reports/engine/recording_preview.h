// A preview for tests: records what would have been previewed (modal or
// not, the page printer, its page count) instead of opening a window.
#pragma once

#include <memory>
#include <vector>

#include "reports/engine/rp_engine.h"
#include "reports/engine/rp_printer.h"

namespace qmx::test {

class TRpPreviewRecord {
public:
    struct TCall {
        bool Modal = false;
        TRpPrinter* Printer = nullptr;
        int PageCount = 0;
    };
    const std::vector<TCall>& Calls() const { return calls_; }
    void Add(TCall call) { calls_.push_back(call); }

private:
    std::vector<TCall> calls_;
};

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

// Makes the engine's previews recorded; returns the record.
inline std::shared_ptr<TRpPreviewRecord> RecordPreviews(TRpEngine& engine) {
    auto record = std::make_shared<TRpPreviewRecord>();
    engine.PreviewInterfaceClass = [record](TComponent*) -> std::unique_ptr<IRpPreviewInterface> {
        return std::make_unique<TRecordingPreview>(record);
    };
    return record;
}

}  // namespace qmx::test
