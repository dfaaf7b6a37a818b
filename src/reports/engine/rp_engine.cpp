/*
 * Sets up what the printers, previews and reports of one program share, and routes their
 * hyperlinks. The constructor settles resolution, units and colours from the given services,
 * falling back to the application's screen or the locale, and then builds the expression context
 * that the built-in functions and global variables are installed into. Measuring canvases are made
 * later from the same services and resolution.
 */
#include "reports/engine/rp_engine.h"

#include "platform/controls/forms.h"
#include "platform/controls/shell_open.h"
#include "platform/graphics/canvas.h"
#include "platform/rtl/sysutils.h"
#include "platform/rtl/threads.h"
#include "reports/engine/rp_classes.h"
#include "reports/engine/rp_environment.h"
#include "reports/engine/rp_functions.h"
#include "reports/engine/rp_printer.h"

namespace qmx {

namespace {

class TNoPreview final : public IRpPreviewInterface {
public:
    TCustomForm* Show(TRpPrinter&) override { return nullptr; }
    void ShowModal(TRpPrinter&) override {}
};

}  // namespace

TRpPreviewInterfaceFactory NoPreviewFactory() {
    return [](TComponent*) -> std::unique_ptr<IRpPreviewInterface> { return std::make_unique<TNoPreview>(); };
}

TRpEngine::TRpEngine(TClassRegistry& registry, TRpEngineServices services)
    : registry_(registry), services_(std::move(services)) {
    if (services_.Application) ScreenPixelsPerInch = services_.Application->Screen().PixelsPerInch();
    imperial_ = services_.Imperial ? *services_.Imperial : LocaleMeasurementImperial();
    // A given count wins over the screen's. Without either, -1 means unlimited, as a negative
    // ScreenColors does.
    const int64_t colors = services_.ScreenColors ? *services_.ScreenColors
        : services_.Application                   ? services_.Application->Screen().ColorCount()
                                                  : -1;
    designColors_ = RpDesignColorsFor(colors);
    // ownClock_ is declared before expressions_, so it is destroyed after the context that was
    // given it.
    if (!services_.Clock) ownClock_ = std::make_unique<TSteadyClock>();
    expressions_ = std::make_unique<TRpExprContext>(services_.Clock ? *services_.Clock : *ownClock_,
                                                    services_.FormatSettings, services_.AppName, services_.StartTime);
    // The built-in functions, then the global variables (start time, start
    // date, application name); they are compiled when the first expression is.
    InstallExpressionFunctions(*expressions_);
    InstallGlobalEnvironment(*expressions_);
    PreviewInterfaceClass = NoPreviewFactory();
    // Reports, their bands and controls (and the datasets of report forms)
    // read from streams through the program's registry.
    RegisterReportClasses(registry_);
    OpenAddress = [](const std::string& address) { return OpenWebAddress(address); };
}

// Defined here because the header only forward-declares TCanvas, and unique_ptr needs the complete
// type to delete it.
TRpEngine::~TRpEngine() = default;

void TRpEngine::ProcessMessages() const {
    if (services_.ProcessMessages) services_.ProcessMessages();
    else if (services_.Application) services_.Application->ProcessMessages();
}

std::unique_ptr<TCanvas> TRpEngine::NewReferenceCanvas() const {
    std::unique_ptr<TCanvas> canvas;
    // A factory that returns nullptr falls through to the image canvas, so callers need no null
    // check.
    if (services_.MeasureDevice) canvas = services_.MeasureDevice();
    // Small: only measured on, never looked at.
    if (!canvas) canvas = std::make_unique<TImageCanvas>(16, 16, false, ScreenPixelsPerInch);
    return canvas;
}

TCanvas& TRpEngine::MeasureDC() {
    // The canvas is kept once made, so a later change of ScreenPixelsPerInch does not reach it.
    if (!measureDC_) measureDC_ = NewReferenceCanvas();
    return *measureDC_;
}

TRpUnitDefaults TRpEngine::UnitDefaults() const {
    return {ScreenPixelsPerInch, imperial_ ? TRpUnit::Inches : TRpUnit::MM};
}

void TRpEngine::RegisterHyperlinkSource(TRpHyperlinkSource source) { hyperlinkSources_.push_back(std::move(source)); }

bool TRpEngine::OfferToSources(TRpPrinter& printer, const std::string& link) {
    // The first registered match wins and case counts. With prefixes "a" and "ab" in that order,
    // "abc" goes to "a" with the rest "bc".
    for (const TRpHyperlinkSource& s : hyperlinkSources_)
        if (link.compare(0, s.Prefix.size(), s.Prefix) == 0) {
            // A source without a handler still takes the link, which keeps it from being opened as
            // an address.
            if (s.Handler) s.Handler(printer, link.substr(s.Prefix.size()));
            return true;
        }
    return false;
}

void TRpEngine::OpenHyperlink(TRpPrinter& printer, const std::string& link) {
    // Only the copy used for comparing is upper-cased, so the address keeps its case. A link
    // shorter than four characters gives a shorter head and matches neither scheme.
    const std::string head = UpperCase(link.substr(0, 4));
    if (head == "EXT:") {
        if (OpenAddress) OpenAddress(link.substr(4));
        return;
    }
    if (head == "INT:") {
        // The answer is ignored because an internal link that no source takes must not reach
        // OpenAddress.
        OfferToSources(printer, link.substr(4));
        return;
    }
    if (!OfferToSources(printer, link) && OpenAddress) OpenAddress(link);
}

}  // namespace qmx
