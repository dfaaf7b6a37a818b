/*
 * Turns spreadsheet operations into JSON lines for a helper child process and reads its answers
 * back as success, failure or an integer. Open has to come first, since Send fails without a
 * helper. The public calls build a request's members; Request adds a rising id, sends the line and
 * reads until the reply with that id arrives. Other replies go to TakeReply, which notes a failure
 * in lastError_ and broken_. While broken_ is set SetCellText refuses to write, until UseSheet
 * succeeds or Open starts a new helper.
 */
#include "exports/spreadsheet_office.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace qmx {

std::string JsonQuote(const std::string& text) {
    std::string out = "\"";
    for (const char ch : text) {
        // Where char is signed, a UTF-8 byte such as 0xC3 is negative and would pass the test for
        // control characters below; as unsigned it is copied unchanged.
        const auto c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += ch;
        } else if (c < 0x20 || c == 0x7F) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += ch;
        }
    }
    out += '"';
    return out;
}

namespace {

// The helper's replies are compact and in a fixed member order:
// {"id":n,"ok":true,"result":r} or {"id":n,"ok":false,"error":"..."}.
bool FindNumber(const std::string& line, const char* member, long& value) {
    // The member text must include its quotes and colon, because the number is parsed right behind
    // it. A value that does not start with a number, such as null, leaves end at start and gives
    // false.
    const auto at = line.find(member);
    if (at == std::string::npos) return false;
    const char* start = line.c_str() + at + std::char_traits<char>::length(member);
    char* end = nullptr;
    value = std::strtol(start, &end, 10);
    return end != start;
}

}  // namespace

bool OfficeShowsWindows(const TOfficeInstallation& office, const std::string& display) {
    if (display.empty()) return false;
    namespace fs = std::filesystem;
    // With the error code a missing or unreadable directory ends the search with false instead of
    // an exception.
    std::error_code ec;
    // The backends are the libraries named libvclplug_<name>; the headless
    // one is built into the office and never a file of its own.
    for (fs::directory_iterator it(fs::path(office.OfficeProgram).parent_path(), ec), end; !ec && it != end;
         it.increment(ec))
        if (it->path().filename().string().starts_with("libvclplug_")) return true;
    return false;
}

TOfficeCalcSink::TOfficeCalcSink(TOfficeSinkSettings settings) : settings_(std::move(settings)) {}

TOfficeCalcSink::~TOfficeCalcSink() = default;

bool TOfficeCalcSink::TakeReply(const std::string& line) {
    const bool ok = line.find("\"ok\":true") != std::string::npos;
    if (!ok) {
        const auto at = line.find("\"error\":");
        lastError_ = at == std::string::npos ? line : line.substr(at + 8);
        broken_ = true;
    }
    return ok;
}

// Takes in the replies already waiting, without waiting for more, so that an earlier failure or
// the helper's end is known before the next cell is sent.
void TOfficeCalcSink::Drain() {
    if (!helper_) return;
    std::string line;
    for (;;) {
        const auto r = helper_->ReadLine(line, 0);
        if (r == TChildProcess::TReadResult::Line) {
            TakeReply(line);
            continue;
        }
        if (r == TChildProcess::TReadResult::Closed) broken_ = true;
        return;
    }
}

bool TOfficeCalcSink::Send(const std::string& members) {
    if (!helper_) return false;
    const std::string line = "{\"id\":" + std::to_string(nextId_++) + "," + members + "}";
    if (!helper_->WriteLine(line)) {
        broken_ = true;
        return false;
    }
    return true;
}

bool TOfficeCalcSink::Request(const std::string& members, long* result) {
    // Taken before Send, which advances nextId_ even when the write fails.
    const long id = nextId_;
    if (!Send(members)) return false;
    std::string line;
    for (;;) {
        // A local wait: the reply, the helper's end or the time-out.
        const auto r = helper_->ReadLine(line, settings_.StartTimeoutMs);
        if (r != TChildProcess::TReadResult::Line) {
            lastError_ = r == TChildProcess::TReadResult::Timeout ? "no answer" : "the helper ended";
            broken_ = true;
            return false;
        }
        long replyId = 0;
        // After a time-out the late reply still carries its old id, so the next request hands it
        // to TakeReply and does not mistake it for its own.
        const bool mine = FindNumber(line, "\"id\":", replyId) && replyId == id;
        if (!mine) {
            TakeReply(line);
            continue;
        }
        const bool ok = line.find("\"ok\":true") != std::string::npos;
        if (!ok) {
            const auto at = line.find("\"error\":");
            lastError_ = at == std::string::npos ? line : line.substr(at + 8);
            // A refused request fails this call alone: broken_ stays as it was, so a following
            // cell is still tried.
            return false;
        }
        if (result && !FindNumber(line, "\"result\":", *result)) *result = 0;
        return true;
    }
}

bool TOfficeCalcSink::Open() {
    if (!helper_ || !helper_->Running()) {
        helper_ = std::make_unique<TChildProcess>();
        std::vector<std::string> argv = {settings_.Office.Python, settings_.HelperScript, "--office",
                                         settings_.Office.OfficeProgram};
        if (!settings_.Profile.empty()) {
            argv.push_back("--profile");
            argv.push_back(settings_.Profile);
        }
        if (settings_.Headless) argv.push_back("--headless");
        argv.push_back("--start-seconds");
        // Rounded up to whole seconds: 1500 ms becomes 2, 120000 ms becomes 120.
        argv.push_back(std::to_string((settings_.StartTimeoutMs + 999) / 1000));
        if (!helper_->Start(argv)) {
            helper_.reset();
            return false;
        }
        broken_ = false;
    }
    long pid = 0;
    if (!Request("\"op\":\"open\"", &pid)) return false;
    if (pid > 0) officeGroup_ = static_cast<int>(pid);
    return true;
}

int TOfficeCalcSink::SheetCount() {
    long n = -1;
    if (!Request("\"op\":\"sheet_count\"", &n)) return -1;
    return static_cast<int>(n);
}

bool TOfficeCalcSink::InsertSheet(const std::string& name, int position) {
    return Request("\"op\":\"insert_sheet\",\"name\":" + JsonQuote(name) + ",\"position\":" + std::to_string(position));
}

bool TOfficeCalcSink::RemoveSheet(int index) {
    return Request("\"op\":\"remove_sheet\",\"index\":" + std::to_string(index));
}

// The office document is not a workbook application: its new sheet is made
// by InsertSheet, and there is no window to bring up from here.
bool TOfficeCalcSink::NameActiveSheet(const std::string&) { return false; }
bool TOfficeCalcSink::ShowApplication() { return Request("\"op\":\"show\""); }

bool TOfficeCalcSink::UseSheet(const std::string& name) {
    if (!Request("\"op\":\"use_sheet\",\"name\":" + JsonQuote(name))) return false;
    // A new target: what failed for the old one no longer counts.
    broken_ = false;
    return true;
}

bool TOfficeCalcSink::SetCellText(int column, int row, const std::string& text) {
    Drain();
    if (broken_) return false;
    // Each cell waits for its answer: a document the operator closed fails
    // the reading being sent, not the one after it.
    return Request("\"op\":\"set\",\"column\":" + std::to_string(column) + ",\"row\":" + std::to_string(row) +
                ",\"text\":" + JsonQuote(text));
}

bool TOfficeCalcSink::StoreDocument(const std::string& path) {
    // A failed stray reply read during the wait, or an earlier break, also makes the store count
    // as failed.
    return Request("\"op\":\"store\",\"path\":" + JsonQuote(path)) && !broken_;
}

}  // namespace qmx
