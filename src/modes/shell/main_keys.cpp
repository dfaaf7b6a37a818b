#include "modes/shell/main_keys.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>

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

void TServiceCodeWatch::Reset() {
    run_.clear();
    ++attempt_;
}

void TServiceCodeWatch::Key(uint16_t key) {
    if (!MainRowDigit(key)) {
        Reset();
        return;
    }
    if (static_cast<int>(run_.size()) >= kMaxServiceCodeRun) Reset();
    run_.push_back(static_cast<char>(key));
    if (static_cast<int>(run_.size()) < kCodeLength) return;
    const std::string last = run_.substr(run_.size() - kCodeLength);
    // Were they the code, would the rule open here? If not, no hash can
    // make them open.
    if (!ServiceCodeCompletesAt(last, run_)) return;
    const uint64_t attempt = attempt_;
    TAnswer answer = [this, attempt](bool matches) { Answered(attempt, matches); };
    if (check_) check_(stored_, last, std::move(answer));
    else answer(CheckLockPassword(stored_, last));
}

void TServiceCodeWatch::Answered(uint64_t attempt, bool matches) {
    if (!matches || attempt != attempt_) return;
    Reset();
    if (OnCode) OnCode();
}

struct TBackgroundCodeCheck::TState {
    TPost Post;
    std::mutex Mutex;
    std::condition_variable Wake;
    bool Stopping = false;
    struct TJob {
        std::string Stored, Candidate;
        TServiceCodeWatch::TAnswer Answer;
    };
    std::optional<TJob> Waiting;
    std::atomic<uint64_t> Hashed{0};
    std::atomic<int> Outstanding{0};
    std::thread Worker;
};

TBackgroundCodeCheck::TBackgroundCodeCheck(TPost post) : state_(std::make_shared<TState>()) {
    state_->Post = std::move(post);
    TState* s = state_.get();
    const std::weak_ptr<TState> weak = state_;
    s->Worker = std::thread([s, weak] {
        for (;;) {
            TState::TJob job;
            {
                std::unique_lock lock(s->Mutex);
                s->Wake.wait(lock, [s] { return s->Stopping || s->Waiting; });
                if (s->Stopping) return;
                job = std::move(*s->Waiting);
                s->Waiting.reset();
            }
            const bool matches = CheckLockPassword(job.Stored, job.Candidate);
            ++s->Hashed;
            // The answer runs on the window thread, unless the check is gone by then.
            s->Post([weak, answer = std::move(job.Answer), matches] {
                const std::shared_ptr<TState> alive = weak.lock();
                if (!alive) return;
                --alive->Outstanding;
                answer(matches);
            });
        }
    });
}

TBackgroundCodeCheck::~TBackgroundCodeCheck() {
    {
        std::lock_guard lock(state_->Mutex);
        state_->Stopping = true;
    }
    state_->Wake.notify_all();
    state_->Worker.join();
}

void TBackgroundCodeCheck::Check(const std::string& stored, const std::string& candidate,
                                 TServiceCodeWatch::TAnswer answer) {
    {
        std::lock_guard lock(state_->Mutex);
        // A candidate still waiting is replaced: its answer never comes.
        if (!state_->Waiting) ++state_->Outstanding;
        state_->Waiting = TState::TJob{stored, candidate, std::move(answer)};
    }
    state_->Wake.notify_one();
}

TServiceCodeWatch::TCheck TBackgroundCodeCheck::AsCheck() {
    return [this](const std::string& stored, const std::string& candidate, TServiceCodeWatch::TAnswer answer) {
        Check(stored, candidate, std::move(answer));
    };
}

uint64_t TBackgroundCodeCheck::Hashed() const { return state_->Hashed.load(); }

int TBackgroundCodeCheck::Outstanding() const { return state_->Outstanding.load(); }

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
    // Keys typed into a field are never taken for the code.
    if (inTextField) ServiceCode.FieldKey();
    else ServiceCode.Key(key);
    if (!inTextField) {
        // Space never reaches the focused control, on any page; Enter not
        // on the pages whose Start it ran (a focused Start button would be
        // pressed too: the run just stopped would start again).
        if (key == kSpace) key = 0;
        if (key == kEnter && (page == pgPositioning || page == pgStraightness)) key = 0;
    }
}

}  // namespace qmx
