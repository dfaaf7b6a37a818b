// The main window's keys (it sees every key before the focused control):
// Space, Enter and Backspace go to the face of the page shown (accept,
// start, zero; the readout, positioning and straightness pages take them)
// unless a text field has the focus, whose keys are its own; the service
// access code typed on the main row of digits opens the service page.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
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
// opening. The watch keeps that run; from its eighth digit on, the run's
// last eight are a candidate when the rule, replayed with them as the code,
// completes an attempt at this key. Only a candidate's hash (a hundred
// thousand rounds, tens of milliseconds) can say whether it is the code, so
// the key itself costs microseconds: the candidate goes to the check, whose
// answer opens the page when it matches (constant-time comparison). Without
// a check given, the hash runs at once on the calling thread. A run longer
// than kMaxServiceCodeRun digits starts afresh.
class TServiceCodeWatch {
public:
    static constexpr int kCodeLength = 8;
    static constexpr int kMaxServiceCodeRun = 4096;

    // answer(matches) is called once per candidate, on the thread that
    // typed (the window thread), later or at once.
    using TAnswer = std::function<void(bool matches)>;
    using TCheck = std::function<void(const std::string& stored, const std::string& candidate, TAnswer answer)>;

    // storedHash: the setting's value; a malformed one opens nothing.
    explicit TServiceCodeWatch(std::string storedHash = {}) : stored_(std::move(storedHash)) {}
    void SetStoredHash(std::string storedHash) { stored_ = std::move(storedHash); }
    void SetCheck(TCheck check) { check_ = std::move(check); }

    // Runs when a candidate proved to be the code.
    std::function<void()> OnCode;

    // One key typed outside any text field.
    void Key(uint16_t key);
    // A key that is the text field's: it ends any attempt and is no part of one.
    void FieldKey() { Reset(); }
    // The digits kept since the last other key or opening.
    const std::string& Run() const { return run_; }

private:
    void Reset();
    void Answered(uint64_t attempt, bool matches);

    std::string stored_;
    TCheck check_;
    std::string run_;
    // Counts the runs: an answer for a run that has ended since (another
    // key, an opening) opens nothing.
    uint64_t attempt_ = 0;
};

// Hashes the candidates on a worker thread of its own, one at a time, and
// hands each answer to the window thread (post). While a hash runs, only
// the latest candidate waits: a burst of digits costs about two hashes, and
// the last eight digits typed are always checked. Answers posted after the
// check was destroyed are dropped.
class TBackgroundCodeCheck {
public:
    using TPost = std::function<void(std::function<void()>)>;
    explicit TBackgroundCodeCheck(TPost post);
    ~TBackgroundCodeCheck();
    TBackgroundCodeCheck(const TBackgroundCodeCheck&) = delete;
    TBackgroundCodeCheck& operator=(const TBackgroundCodeCheck&) = delete;

    void Check(const std::string& stored, const std::string& candidate, TServiceCodeWatch::TAnswer answer);
    // The watch's check through this worker.
    TServiceCodeWatch::TCheck AsCheck();
    // Candidates hashed so far (the waiting ones replaced are not).
    uint64_t Hashed() const;
    // Answers still to come to the window thread.
    int Outstanding() const;

private:
    struct TState;
    std::shared_ptr<TState> state_;
};

// The rule over a run with the plain code: true when an attempt completes
// at the run's last key (an earlier completion starts the next attempt
// afresh).
bool ServiceCodeCompletesAt(const std::string& code, const std::string& run);

class TMainKeyHandler {
public:
    TMainKeyHandler(const TPageFaces& faces, std::function<void()> openServicePage)
        : faces_(faces), openServicePage_(std::move(openServicePage)) {
        ServiceCode.OnCode = [this] {
            if (openServicePage_) openServicePage_();
        };
    }
    TMainKeyHandler(const TMainKeyHandler&) = delete;
    TMainKeyHandler& operator=(const TMainKeyHandler&) = delete;

    TServiceCodeWatch ServiceCode;
    // From now on the code's hash runs on a worker thread of its own, each
    // answer posted back to the window thread.
    void CheckCodeInBackground(TBackgroundCodeCheck::TPost post) {
        codeCheck_ = std::make_unique<TBackgroundCodeCheck>(std::move(post));
        ServiceCode.SetCheck(codeCheck_->AsCheck());
    }
    // A candidate typed waits for its answer.
    bool CheckingCode() const { return codeCheck_ && codeCheck_->Outstanding() > 0; }

    // The window's key-down on page `page`; a consumed key is set to 0.
    // inTextField: the key goes to a text field the operator can type in.
    void FormKeyDown(int page, uint16_t& key, bool inTextField);

private:
    const TPageFaces& faces_;
    std::function<void()> openServicePage_;
    // Freed before ServiceCode, whose answers it posts.
    std::unique_ptr<TBackgroundCodeCheck> codeCheck_;
};

}  // namespace qmx
