// The main window as the measurement pages see it: each call goes to the
// window's own operation of the same name.
#pragma once

#include "modes/pages/common/page_host.h"

namespace qmx {

class TMainForm;

// Lets pages depend on IPageHost alone, while the form's type is needed only where the methods are
// defined. That is why a forward declaration of the form is enough here.
class TMainPageHost : public IPageHost {
public:
    // Only binds the reference and calls nothing on the form. Explicit, so a form is not turned
    // into a host by an implicit conversion.
    explicit TMainPageHost(TMainForm& form) : form_(form) {}

    TMainState& State() override;
    TComponent& ControlOwner() override;
    std::string Text(std::string_view key) const override;
    const TLanguage& Language() const override;
    IDialogService& Dialogs() override;
    IModeReports& Reports() override;
    bool MenuChecked(std::string_view item) const override;
    TStatusBar* InfoStatusBar(int page) override;
    void SetProgramMode(int page) override;
    void SetCaption(const std::string& caption) override;
    void ShowPageCaption(int page) override;
    void SetLanguageTexts(const void* window, std::function<void()> show) override;
    void ShowResultsCaption(int page) override;
    void UpdateMenus() override;
    void UpdateStatusInfo() override;
    void ApplyUnitsAndPrecision() override;
    void ReenterCurrentMode() override;
    void SetMeasurementRunning(bool running) override;
    bool ConfirmLeaveMeasurement() override;
    void OtworzMenuItemClick(TObject* sender) override;
    // The result comes from the form's save handler, so callers should look at it before going on
    // as if the run were stored.
    bool SaveRun() override;
    void StampMeasurementHeader() override;
    void ApplyFileHeader(const TNaglowekPliku& fromFile) override;
    void AttachMeasuringBar(TCustomChart& chart, bool moveOnly) override;
    void DetachMeasuringBar(TCustomChart& chart) override;
    void MeasuringBarReset() override;
    void LoadPicture(TImage& image, const std::string& name) override;

private:
    // Not owned: the form must outlive this host, and the reference cannot be pointed at another
    // form later.
    TMainForm& form_;
};

}  // namespace qmx
