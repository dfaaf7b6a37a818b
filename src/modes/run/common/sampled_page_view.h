// What the sampled measurement pages (FFT and dynamic) ask alike of their
// window: the measuring controls (display panel, start button, message,
// counter bar, print buttons) and the main window's services. Each page's
// view adds its own controls and charts. Window thread only.
#pragma once

#include <string>
#include <string_view>

namespace qmx {

class ISampledPageView {
public:
    virtual ~ISampledPageView() = default;
    virtual std::string Text(std::string_view key) const = 0;
    // The family caption with the page's caption key and the file part.
    virtual void UpdateResultsCaption() = 0;
    virtual void ShowDisplayPanel(bool visible) = 0;
    virtual void ShowStartButton(bool visible) = 0;
    virtual void SetStartCaption(const std::string& caption) = 0;
    virtual void SetMessage(const std::string& text, bool visible) = 0;
    virtual void SetCountBarPosition(int position) = 0;
    // The page's charts take (true) or give back the measuring bar.
    virtual void AttachMeasuringBar(bool attached) = 0;
    virtual void ApplyUnitsAndPrecision() = 0;
    // RestartOdczytSygnalu: nothing more reaches the finished run; the
    // lamps go on following the head.
    virtual void RestartSignal() = 0;
    virtual void UpdateMenus() = 0;
    virtual void UpdateStatusInfo() = 0;
    virtual void StampMeasurementHeader() = 0;
    virtual bool ConfirmLeaveMeasurement() = 0;
    virtual void ShowMainMenu() = 0;  // MainNotebook page 1
    // The save dialog of the File menu; false when cancelled or failed.
    virtual bool SaveDialog() = 0;
    // The current file name (the open dialog's); "" forgets it.
    virtual void SetFileName(const std::string& name) = 0;
    virtual void EnablePrintButtons(bool enabled) = 0;
    // MeasuringBarFlag := 0 / MeasuringBarRedraw.
    virtual void MeasuringBarReset() = 0;
};

}  // namespace qmx
