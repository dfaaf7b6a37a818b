// The main window's keys (it sees every key before the focused control):
// Space, Enter and Backspace go to the face of the page shown (accept,
// start, zero; the readout, positioning and straightness pages take them)
// unless a text field has the focus, whose keys are its own; the service
// access code typed on the main row of digits opens the service page.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace qmx {

class TPageFaces;

// Watches the keys for the service access code. The code is eight digits of
// the main row (key codes '0'..'9'; keypad digits are other keys); only its
// salted hash is stored ("Service_Code", in the form of "Lock_Password").
//
// The rule the code follows: each key is compared with the code's next
// character; a wrong key ends the attempt and is not taken as the first
// character of a new one. Any key other than a main-row digit is wrong, so
// an attempt can only be the run of digits since the last other key or
// opening. The watch keeps that run; from its eighth digit on, each digit
// checks the hash of the run's last eight (constant time). When they match
// they are the code, and the rule is replayed with it over the run: the
// page opens only when the attempt completes at this key. A run longer than
// kMaxServiceCodeRun digits starts afresh.
class TServiceCodeWatch {
public:
    static constexpr int kCodeLength = 8;
    static constexpr int kMaxServiceCodeRun = 4096;

    // storedHash: the setting's value; a malformed one opens nothing.
    explicit TServiceCodeWatch(std::string storedHash = {}) : stored_(std::move(storedHash)) {}
    void SetStoredHash(std::string storedHash) { stored_ = std::move(storedHash); }

    // One key; true when the code is complete at it.
    bool Key(uint16_t key);
    // The digits kept since the last other key or opening.
    const std::string& Run() const { return run_; }

private:
    std::string stored_;
    std::string run_;
};

// The rule over a run with the plain code: true when an attempt completes
// at the run's last key (an earlier completion starts the next attempt
// afresh).
bool ServiceCodeCompletesAt(const std::string& code, const std::string& run);

class TMainKeyHandler {
public:
    TMainKeyHandler(const TPageFaces& faces, std::function<void()> openServicePage)
        : faces_(faces), openServicePage_(std::move(openServicePage)) {}

    TServiceCodeWatch ServiceCode;

    // The window's key-down on page `page`; a consumed key is set to 0.
    // inTextField: the key goes to a text field the operator can type in.
    void FormKeyDown(int page, uint16_t& key, bool inTextField);

private:
    const TPageFaces& faces_;
    std::function<void()> openServicePage_;
};

}  // namespace qmx
