#include "modes/shell/main_keys.h"

#include <string_view>

#include "core/service_lock.h"
#include "modes/run/common/page_faces.h"

namespace qmx {

namespace {

constexpr uint16_t kBackspace = 0x08, kEnter = 0x0D, kSpace = 0x20;

bool MainRowDigit(uint16_t key) { return key >= '0' && key <= '9'; }

}  // namespace

bool ServiceCodeCompletesAt(const std::string& code, const std::string& run) {
    size_t pos = 0;  // characters of the code matched so far
    bool completed = false;
    for (char c : run) {
        completed = false;
        if (pos < code.size() && code[pos] == c) {
            if (++pos == code.size()) {
                completed = true;
                pos = 0;
            }
        } else {
            pos = 0;
        }
    }
    return completed;
}

bool TServiceCodeWatch::Key(uint16_t key) {
    if (!MainRowDigit(key)) {
        run_.clear();
        return false;
    }
    if (static_cast<int>(run_.size()) >= kMaxServiceCodeRun) run_.clear();
    run_.push_back(static_cast<char>(key));
    if (static_cast<int>(run_.size()) < kCodeLength) return false;
    const std::string last = run_.substr(run_.size() - kCodeLength);
    if (!CheckLockPassword(stored_, last)) return false;
    if (!ServiceCodeCompletesAt(last, run_)) return false;
    run_.clear();
    return true;
}

void TMainKeyHandler::FormKeyDown(int page, uint16_t& key, bool inTextField) {
    // A key typed into a text field is the field's: its Enter takes the
    // value, Backspace deletes a character, Space is its own. The page's
    // shortcuts would start a run or zero the counter under the operator's
    // typing, so they act only when no text field has the focus.
    if (!inTextField) {
        switch (key) {
            case kSpace: faces_.Face(page).AcceptCurrentPoint(); break;
            case kEnter: faces_.Face(page).StartClick(); break;
            case kBackspace: faces_.Face(page).ZeroClick(); break;
            default: break;
        }
    }
    const bool opens = ServiceCode.Key(key);
    if (!inTextField) {
        // Space never reaches the focused control, on any page; Enter not
        // on the pages whose Start it ran (a focused Start button would be
        // pressed too: the run just stopped would start again).
        if (key == kSpace) key = 0;
        if (key == kEnter && (page == pgPositioning || page == pgStraightness)) key = 0;
    }
    if (opens && openServicePage_) openServicePage_();
}

}  // namespace qmx
