/*
 * Borrows a status line for the notice while a file opens and gives it back afterwards. For stores
 * the name, ProgressRuns marks the start and, with null, the end of an open, and
 * ShowProgressNotice and PassMessages put the notice up and let it follow the page shown. One
 * status line is held at a time, through Place and Restore.
 */
#include "modes/pages/common/open_progress_notice.h"

#include <utility>

#include "platform/controls/comctrls.h"
#include "platform/controls/forms.h"
#include "platform/rtl/files.h"

namespace qmx {

TOpenProgressNotice::TOpenProgressNotice(TApplication& app, TInputs inputs) : app_(app), in_(std::move(inputs)) {}

TOpenProgressNotice::~TOpenProgressNotice() { Restore(); }

IDelayedProgressView* TOpenProgressNotice::For(const std::string& fileName) {
    fileName_ = fileName;
    return this;
}

bool TOpenProgressNotice::StopRunningOpen() {
    if (!running_) return false;
    stop_ = true;
    return true;
}

bool TOpenProgressNotice::StepRunningOpen() {
    if (!running_) return false;
    running_->Step();
    return true;
}

void TOpenProgressNotice::ProgressRuns(IProgress* running) {
    running_ = running;
    // running_ is already null and stop_ cleared when AfterStop runs, so a close made from it gets
    // false from StopRunningOpen and can go ahead.
    if (running || !stop_) return;
    stop_ = false;
    if (in_.AfterStop) in_.AfterStop();
}

void TOpenProgressNotice::ShowProgressNotice(bool shown) {
    shown_ = shown;
    app_.Screen().SetCursor(shown ? crHourGlass : crDefault);
    if (shown) Place();
    else Restore();
}

void TOpenProgressNotice::PassMessages() {
    // The open may have brought another page to the front meanwhile.
    if (shown_) Place();
    // The window repaints and takes a close; the operator's mouse and keys
    // wait for the open's end (no second open inside this one).
    app_.ProcessMessagesWithoutInput();
}

void TOpenProgressNotice::Place() {
    TStatusBar* bar = in_.StatusBar ? in_.StatusBar() : nullptr;
    // Taking the same line twice would save the notice itself as the text to put back.
    if (bar == bar_) return;
    // The saved text and mode belong to one line only, so the old one gets them back before they
    // are overwritten.
    Restore();
    if (!bar) return;
    bar_ = bar;
    barSimple_ = bar->GetSimplePanel();
    barText_ = bar->GetSimpleText();
    const std::string notice = in_.Text ? in_.Text("InfoOtwieraniePliku") : std::string("InfoOtwieraniePliku");
    bar->SetSimpleText(notice + " " + ExtractFileName(fileName_));
    bar->SetSimplePanel(true);
}

void TOpenProgressNotice::Restore() {
    if (!bar_) return;
    bar_->SetSimpleText(barText_);
    bar_->SetSimplePanel(barSimple_);
    bar_ = nullptr;
}

}  // namespace qmx
