// The office suite's spreadsheet as an ISpreadsheetSink: a helper script,
// run by the system Python with the office's automation module, makes the
// automation calls and answers one JSON line per request (TChildProcess).
// The helper starts the office on a privately named pipe, never a network
// port. Window thread only.
//
// Every call waits for its answer (the whole start at most StartTimeoutMs),
// cell texts included: a cell the helper could not write (its document
// closed) or a helper that has gone fails the call that sent it.
// The helper ends with this object; the document stays open.
#pragma once

#include <memory>
#include <string>

#include "exports/spreadsheet_export.h"
#include "platform/rtl/child_process.h"

namespace qmx {

struct TOfficeSinkSettings {
    std::string HelperScript;  // qmx_calc_helper.py
    TOfficeInstallation Office;
    // Empty: the operator's own office profile.
    std::string Profile;
    bool Headless = false;
    // The office's first start on a new profile makes the profile and starts
    // again; on a busy machine that took over a minute.
    int StartTimeoutMs = 120000;
};

// Whether the office can show its document window: a display is named and
// the installation has a window-system backend beside its program. An
// office without one (a server build) runs its document as if visible and
// aborts, so it must be started headless instead.
bool OfficeShowsWindows(const TOfficeInstallation& office, const std::string& display);

class TOfficeCalcSink : public ISpreadsheetSink {
public:
    explicit TOfficeCalcSink(TOfficeSinkSettings settings);
    ~TOfficeCalcSink() override;

    bool Open() override;
    int SheetCount() override;
    bool InsertSheet(const std::string& name, int position) override;
    bool RemoveSheet(int index) override;
    bool NameActiveSheet(const std::string& name) override;
    bool UseSheet(const std::string& name) override;
    bool SetCellText(int column, int row, const std::string& text) override;
    bool ShowApplication() override;

    // Stores the target's document as an .ods file (waits for it).
    bool StoreDocument(const std::string& path);
    // The process group of the office the helper started (0 when none).
    int OfficeProcessGroup() const { return officeGroup_; }
    // The helper's last reported error.
    const std::string& LastError() const { return lastError_; }

private:
    // Sends a request (the JSON members after the id) and waits for its reply;
    // the reply's integer result goes to result when there is one.
    bool Request(const std::string& members, long* result = nullptr);
    bool Send(const std::string& members);
    bool TakeReply(const std::string& line);
    void Drain();

    TOfficeSinkSettings settings_;
    std::unique_ptr<TChildProcess> helper_;
    long nextId_ = 1;
    bool broken_ = false;
    int officeGroup_ = 0;
    std::string lastError_;
};

// A JSON string literal of text (UTF-8 passed through).
std::string JsonQuote(const std::string& text);

}  // namespace qmx
