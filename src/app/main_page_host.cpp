/*
 * Answers what the notebook pages ask of their host by passing the calls to the main form, mostly
 * one to one. The host keeps no state beyond its reference to that form, so a getter gives what
 * the form or its shell holds at the moment of the call. A few methods do a little more than
 * forward: they test for an unset callback or a missing menu item, raise a flag, or read a file
 * header into the held run.
 */
#include "app/main_page_host.h"

#include "app/main_form.h"
#include "app/qmx_application.h"
#include "config/header_services.h"
#include "core/language.h"
#include "platform/controls/menus.h"

namespace qmx {

TMainState& TMainPageHost::State() { return form_.State(); }
TComponent& TMainPageHost::ControlOwner() { return form_; }
std::string TMainPageHost::Text(std::string_view key) const { return form_.shell_.Language().GetLanguageText(key); }
const TLanguage& TMainPageHost::Language() const { return form_.shell_.Language(); }
IDialogService& TMainPageHost::Dialogs() { return form_.shell_.Dialogs(); }
IModeReports& TMainPageHost::Reports() { return form_.ModeReports(); }
// An item name the form does not find yields a null pointer and is reported as unchecked, so a
// page cannot tell a missing item from one that is off.
bool TMainPageHost::MenuChecked(std::string_view item) const {
    const TMenuItem* m = form_.MenuItem(item);
    return m && m->GetChecked();
}
TStatusBar* TMainPageHost::InfoStatusBar(int page) { return form_.InfoStatusBar(page); }
void TMainPageHost::ShowPageCaption(int page) { form_.ShowPageCaption(page); }
void TMainPageHost::SetLanguageTexts(const void* window, std::function<void()> show) {
    form_.SetLanguageTexts(window, std::move(show));
}
// Shares the form's caption routine with ShowPageCaption; the extra true is what selects the
// results variant.
void TMainPageHost::ShowResultsCaption(int page) { form_.ShowPageCaption(page, true); }
// Calls the menu item's handler directly with a null sender and hands its result back to the page.
bool TMainPageHost::SaveRun() { return form_.ZapiszMenuItemClick(nullptr); }
void TMainPageHost::SetProgramMode(int page) { form_.SetProgramMode(page); }
void TMainPageHost::SetCaption(const std::string& caption) { form_.SetCaption(caption); }
void TMainPageHost::UpdateMenus() { form_.UpdateMenus(); }
void TMainPageHost::UpdateStatusInfo() {
    // The callback may be unset; the request is then dropped silently.
    if (form_.OnUpdateStatusInfo) form_.OnUpdateStatusInfo();
}
void TMainPageHost::ApplyUnitsAndPrecision() { form_.ApplyUnitsAndPrecision(); }
void TMainPageHost::ReenterCurrentMode() { form_.ReenterCurrentMode(); }
void TMainPageHost::SetMeasurementRunning(bool running) { form_.SetMeasurementRunning(running); }
bool TMainPageHost::ConfirmLeaveMeasurement() { return form_.ConfirmLeaveMeasurement(); }
void TMainPageHost::OtworzMenuItemClick(TObject* sender) { form_.OtworzMenuItemClick(sender); }
void TMainPageHost::StampMeasurementHeader() { form_.StampMeasurementHeader(); }
void TMainPageHost::ApplyFileHeader(const TNaglowekPliku& fromFile) {
    // The header is read under the mode kind in force now, so the mode must be settled before a
    // page calls this.
    TMainState& state = form_.State();
    ReadFileIntoHeldRun(state.HeldRun(), state.Modes.KindInForce(), fromFile);
}
void TMainPageHost::AttachMeasuringBar(TCustomChart& chart, bool moveOnly) {
    form_.AttachMeasuringBar(chart, moveOnly);
}
void TMainPageHost::DetachMeasuringBar(TCustomChart& chart) { form_.DetachMeasuringBar(chart); }
// Only raises the flag in the shared fields; no chart or bar is touched during this call.
void TMainPageHost::MeasuringBarReset() { form_.State().Fields.MeasuringBarReset = true; }
void TMainPageHost::LoadPicture(TImage& image, const std::string& name) {
    if (form_.LoadPicture) form_.LoadPicture(image, name);
}

}  // namespace qmx
