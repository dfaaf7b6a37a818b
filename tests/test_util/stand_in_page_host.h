// The page host the page tests and benchmarks build their pages on: the
// program's services answered by stand-ins that do nothing but record what
// the page asked for (caption, mode, measuring-bar calls, pictures).
#pragma once

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/language.h"
#include "core/main_state.h"
#include "core/measurement_file.h"
#include "core/recording_mode_reports.h"
#include "modes/pages/common/page_host.h"
#include "platform/controls/extctrls.h"
#include "platform/controls/forms.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/colors.h"
#include "platform/graphics/picture.h"
#include "platform/rtl/dialogs.h"

namespace qmx::test {

class TStandInPageHost final : public IPageHost {
public:
    explicit TStandInPageHost(TForm& form) : form_(form) {}
    TMainState& State() override { return state; }
    TComponent& ControlOwner() override { return form_; }
    // Bracketed texts show which captions came from the language file.
    std::string Text(std::string_view key) const override {
        return BracketTexts ? "[" + std::string(key) + "]" : std::string(key);
    }
    const TLanguage& Language() const override { return language; }
    IDialogService& Dialogs() override { return dialogs; }
    IModeReports& Reports() override { return reports; }
    bool MenuChecked(std::string_view item) const override {
        return std::ranges::find(CheckedMenuItems, item) != CheckedMenuItems.end();
    }
    TStatusBar* InfoStatusBar(int page) override {
        const auto bar = InfoBars.find(page);
        return bar != InfoBars.end() ? bar->second : nullptr;
    }
    void ShowPageCaption(int) override {}
    void SetLanguageTexts(const void*, std::function<void()>) override {}
    void ShowResultsCaption(int) override {}
    void SetMeasurementRunning(bool running) override { state.Modes.Run.Set(running); }
    bool SaveRun() override { return true; }
    void SetProgramMode(int page) override {
        Mode = page;
        state.Modes.ProgramMode = page;
    }
    void SetCaption(const std::string& c) override { Caption = c; }
    void UpdateMenus() override {}
    void UpdateStatusInfo() override {}
    void ApplyUnitsAndPrecision() override {}
    void ReenterCurrentMode() override {}
    bool ConfirmLeaveMeasurement() override { return true; }
    void OtworzMenuItemClick(TObject*) override {}
    void StampMeasurementHeader() override {}
    // The file's texts as they stand; the variant stays the page's.
    void ApplyFileHeader(const TNaglowekPliku& fromFile) override {
        const std::string variant = state.HeldRun().Header.Wariant;
        state.HeldRun().Header = fromFile;
        state.HeldRun().Header.Wariant = variant;
        ++HeadersApplied;
    }
    void AttachMeasuringBar(TCustomChart&, bool moveOnly) override { BarMoveOnly = moveOnly; }
    void DetachMeasuringBar(TCustomChart&) override {}
    void MeasuringBarReset() override { ++BarResets; }
    // Records the name; with WhitePictures the image gets a white 40 × 30
    // bitmap, so a test can tell a loaded picture from none.
    void LoadPicture(TImage& image, const std::string& name) override {
        Pictures.push_back(name);
        if (!WhitePictures) return;
        TBitmap& bmp = image.Picture().Bitmap();
        bmp.SetSize(40, 30);
        bmp.Canvas().Brush().SetColor(clWhite);
        bmp.Canvas().FillRect(TRect{0, 0, 40, 30});
    }

    TMainState state;
    TLanguage language{std::filesystem::temp_directory_path().string()};
    TScriptedDialogs dialogs;
    TRecordingModeReports reports;
    bool BracketTexts = false;
    bool WhitePictures = false;
    int Mode = -1;
    std::string Caption;
    bool BarMoveOnly = false;
    int BarResets = 0;
    int HeadersApplied = 0;
    std::vector<std::string> Pictures;
    // The main-menu items shown checked, and the window's information bars.
    std::vector<std::string> CheckedMenuItems;
    std::map<int, TStatusBar*> InfoBars;

private:
    TForm& form_;
};

}  // namespace qmx::test
