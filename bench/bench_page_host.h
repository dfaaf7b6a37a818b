// The page host the page benchmarks build their pages on: the program's
// services answered by stand-ins that do nothing, so the figures measure the
// page's own work.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "core/language.h"
#include "core/main_state.h"
#include "core/mode_reports.h"
#include "modes/pages/common/page_host.h"
#include "platform/controls/forms.h"
#include "platform/controls/gui_session.h"
#include "platform/rtl/dialogs.h"

namespace qmx::bench {

inline TGuiSession& Session() {
    static TGuiSession session(true);
    return session;
}

class TPageHost final : public IPageHost {
public:
    explicit TPageHost(TForm& form) : form_(form) {}
    TMainState& State() override { return state; }
    TComponent& ControlOwner() override { return form_; }
    std::string Text(std::string_view key) const override { return std::string(key); }
    const TLanguage& Language() const override { return language_; }
    IDialogService& Dialogs() override { return dialogs_; }
    IModeReports& Reports() override { return reports_; }
    void ShowPageCaption(int) override {}
    void SetMeasurementRunning(bool running) override { state.Modes.Run.Set(running); }
    bool SaveRun() override { return true; }
    void SetProgramMode(int page) override { state.Modes.ProgramMode = page; }
    void SetCaption(const std::string&) override {}
    void UpdateMenus() override {}
    void UpdateStatusInfo() override {}
    void ApplyUnitsAndPrecision() override {}
    void ReenterCurrentMode() override {}
    bool ConfirmLeaveMeasurement() override { return true; }
    void OtworzMenuItemClick(TObject*) override {}
    void StampMeasurementHeader() override {}
    void AttachMeasuringBar(TCustomChart&, bool) override {}
    void DetachMeasuringBar(TCustomChart&) override {}
    void MeasuringBarReset() override {}
    void LoadPicture(TImage&, const std::string&) override {}
    TMainState state;

private:
    TForm& form_;
    TLanguage language_{std::filesystem::temp_directory_path().string()};
    TScriptedDialogs dialogs_;
    TRecordingModeReports reports_;
};

}  // namespace qmx::bench
