// The main window's keys: the service access code against a plain
// transcription of its rule, named sequences, a site's own code, and Space,
// Enter and Backspace on every page.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/main_pages.h"
#include "core/mode_operations.h"
#include "core/service_lock.h"
#include "modes/run/common/page_faces.h"
#include "modes/shell/main_keys.h"
#include "core/recording_mode_operations.h"

namespace qmx {
namespace {

const std::string kCode = "47120583";

// A cheap hash of a code for the tests (the stored form, few iterations).
std::string TestHash(const std::string& code) { return HashLockPassword(code, std::vector<uint8_t>(16, 0x5A), 2); }

// The rule as written for the key handler: a position counter and the typed
// text; each key moves the position on and is compared with the code's
// character there; a match is appended, anything else resets both; the
// whole code typed opens and resets. Compares key codes, so keypad digits
// (0x60..0x69) and other keys never match.
class TReferenceRule {
public:
    explicit TReferenceRule(std::string code) : code_(std::move(code)) {}
    bool Key(uint16_t key) {
        ++pos_;
        if (pos_ <= static_cast<int>(code_.size()) && static_cast<uint16_t>(code_[pos_ - 1]) == key) {
            typed_.push_back(static_cast<char>(key));
        } else {
            pos_ = 0;
            typed_.clear();
        }
        if (typed_ == code_) {
            pos_ = 0;
            typed_.clear();
            return true;
        }
        return false;
    }

private:
    std::string code_;
    int pos_ = 0;
    std::string typed_;
};

struct THandler {
    TRecordingModeOperations ops;
    TPageFaces faces{ops};
    int opened = 0;
    TMainKeyHandler keys{faces, [this] { ++opened; }};
    explicit THandler(const std::string& stored) { keys.ServiceCode.SetStoredHash(stored); }
    // Index of each key at which the service page opened.
    std::vector<int> Type(const std::vector<uint16_t>& seq, int page = pgMenu) {
        std::vector<int> at;
        for (int i = 0; i < static_cast<int>(seq.size()); ++i) {
            const int before = opened;
            uint16_t key = seq[i];
            keys.FormKeyDown(page, key, false);
            if (opened != before) at.push_back(i);
        }
        return at;
    }
};

std::vector<uint16_t> Keys(const std::string& mainRow) { return {mainRow.begin(), mainRow.end()}; }

std::vector<int> ReferenceOpenings(const std::string& code, const std::vector<uint16_t>& seq) {
    TReferenceRule rule(code);
    std::vector<int> at;
    for (int i = 0; i < static_cast<int>(seq.size()); ++i)
        if (rule.Key(seq[i])) at.push_back(i);
    return at;
}

// Random sequences of main-row digits (often pieces of the code), keypad
// digits and other keys: the hashed handler opens at exactly the keys the
// rule does.
TEST(ServiceCodeKeys, HashedHandlerOpensWhereThePlainRuleDoes) {
    std::mt19937 rng(20261213);
    const uint16_t others[] = {0x20, 0x0D, 0x08, 'A', 0x10, 0x25, 0x70};
    const std::string stored = TestHash(kCode);
    int sequencesOpening = 0, openings = 0;
    for (int n = 0; n < 100000; ++n) {
        std::vector<uint16_t> seq;
        const int pieces = 1 + static_cast<int>(rng() % 5);
        for (int p = 0; p < pieces; ++p) {
            switch (rng() % 6) {
                case 0:
                case 1: {  // a piece of the code, maybe all of it
                    const int from = rng() % 3 == 0 ? static_cast<int>(rng() % 8) : 0;
                    const int to = rng() % 2 ? 8 : from + static_cast<int>(rng() % (9 - from));
                    for (int i = from; i < to; ++i) seq.push_back(static_cast<uint16_t>(kCode[i]));
                    break;
                }
                case 2:  // main-row digits
                    for (int i = rng() % 4; i >= 0; --i) seq.push_back(static_cast<uint16_t>('0' + rng() % 10));
                    break;
                case 3:  // the code on the keypad, or some keypad digits
                    if (rng() % 2) {
                        for (char c : kCode) seq.push_back(static_cast<uint16_t>(0x60 + (c - '0')));
                    } else {
                        seq.push_back(static_cast<uint16_t>(0x60 + rng() % 10));
                    }
                    break;
                case 4: seq.push_back(others[rng() % std::size(others)]); break;
                default:  // a digit of the code on its own
                    seq.push_back(static_cast<uint16_t>(kCode[rng() % 8]));
                    break;
            }
        }
        THandler h(stored);
        const std::vector<int> expected = ReferenceOpenings(kCode, seq);
        ASSERT_EQ(h.Type(seq), expected) << "sequence " << n;
        sequencesOpening += expected.empty() ? 0 : 1;
        openings += static_cast<int>(expected.size());
    }
    // The draw reaches the interesting cases.
    EXPECT_GT(sequencesOpening, 10000);
    EXPECT_GT(openings, sequencesOpening);
}

TEST(ServiceCodeKeys, NamedSequences) {
    const uint16_t space = 0x20;
    struct TCase {
        const char* name;
        std::vector<uint16_t> keys;
        std::vector<int> opensAt;
    };
    std::vector<uint16_t> keypadCode;
    for (char c : kCode) keypadCode.push_back(static_cast<uint16_t>(0x60 + (c - '0')));
    std::vector<uint16_t> wrongThenRight = Keys("4712");
    wrongThenRight.push_back('9');
    for (uint16_t k : Keys("0583"
                           "47120583"))
        wrongThenRight.push_back(k);
    std::vector<uint16_t> spaceInside = Keys("4712");
    spaceInside.push_back(space);
    for (uint16_t k : Keys("0583")) spaceInside.push_back(k);
    const std::vector<TCase> cases = {
        {"the code", Keys("47120583"), {7}},
        {"a 4 before it ends the attempt at the 7", Keys("447120583"), {}},
        {"digits before it that are not its first", Keys("12347120583"), {10}},
        {"twice in a row", Keys("4712058347120583"), {7, 15}},
        {"wrong digit in the middle, then the rest, then all of it", wrongThenRight, {16}},
        {"on the keypad", keypadCode, {}},
        {"a space inside", spaceInside, {}},
        {"seven digits", Keys("4712058"), {}},
        {"the code followed by more", Keys("471205830"), {7}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        THandler h(TestHash(kCode));
        EXPECT_EQ(h.Type(c.keys), c.opensAt);
        EXPECT_EQ(ReferenceOpenings(kCode, c.keys), c.opensAt);
    }
}

// The shipped default opens for the built-in code (the real iteration
// count), a site's own code replaces it, a malformed setting opens nothing.
TEST(ServiceCodeKeys, StoredCodeDecides) {
    EXPECT_EQ(THandler(std::string(kDefaultServiceCodeHash)).Type(Keys("12347120583")), std::vector<int>{10});
    const std::string own = TestHash("90909090");
    EXPECT_TRUE(THandler(own).Type(Keys("47120583")).empty());
    EXPECT_EQ(THandler(own).Type(Keys("090909090")), std::vector<int>{8});
    EXPECT_TRUE(THandler(own).Type(Keys("990909090")).empty());
    // The rule replayed with the site's code: "9090909090" never opens, as
    // each 9 after a 0 at the code's end is compared with its first.
    EXPECT_EQ(THandler(own).Type(Keys("9090909090")), ReferenceOpenings("90909090", Keys("9090909090")));
    for (const std::string& bad : {std::string(), std::string("garbage"), std::string("pbkdf2-sha256$0$00$00"), kCode})
        EXPECT_TRUE(THandler(bad).Type(Keys("47120583")).empty()) << bad;
}

// A run of more than 4096 digits starts afresh: the code typed right after
// such a run still opens, as the rule would open it after any other key.
TEST(ServiceCodeKeys, VeryLongRunsStartAfresh) {
    THandler h(TestHash(kCode));
    std::vector<uint16_t> run(TServiceCodeWatch::kMaxServiceCodeRun, '1');
    EXPECT_TRUE(h.Type(run).empty());
    EXPECT_EQ(h.keys.ServiceCode.Run().size(), run.size());
    EXPECT_EQ(h.Type(Keys("47120583")), std::vector<int>{7});
    EXPECT_TRUE(h.keys.ServiceCode.Run().empty());
}

// Space, Enter and Backspace on every page: what each page does with them,
// and Space consumed everywhere.
TEST(MainKeys, SpaceEnterAndBackspacePerPage) {
    struct TRow {
        int page;
        const char* space;
        const char* enter;
        const char* backspace;
    };
    const TRow rows[] = {
        {pgReadout, "AcceptCurrentPoint 2", "", "LinioweZerowanieButtonClick"},
        {pgPositioning, "AcceptCurrentPoint 3", "PozycjonowaniePomiarStartButtonClick",
         "PozycjonowaniePomiarZerowanieButtonClick"},
        {pgStraightness, "AcceptCurrentPoint 7", "ProstoliniowoscPomiarStartButtonClick",
         "ProstoliniowoscPomiarZerowanieButtonClick"},
    };
    for (int page = 0; page < kMainPageCount; ++page) {
        const TRow* row = nullptr;
        for (const TRow& r : rows)
            if (r.page == page) row = &r;
        const std::pair<uint16_t, const char*> keys[] = {
            {0x20, row ? row->space : ""}, {0x0D, row ? row->enter : ""}, {0x08, row ? row->backspace : ""}};
        for (const auto& [key, call] : keys) {
            SCOPED_TRACE("page " + std::to_string(page) + " key " + std::to_string(key));
            THandler h(TestHash(kCode));
            uint16_t k = key;
            h.keys.FormKeyDown(page, k, false);
            EXPECT_EQ(h.ops.Calls,
                      std::string(call).empty() ? std::vector<std::string>{} : std::vector<std::string>{call});
            // Space never reaches the focused control; Enter not when it
            // ran the page's Start (a focused Start button would start again).
            const bool taken = key == 0x20 || (key == 0x0D && row && *row->enter);
            EXPECT_EQ(k, taken ? 0 : key);
        }
    }
    // Digits and other keys pass on untouched.
    THandler h(TestHash(kCode));
    for (uint16_t key : {uint16_t('4'), uint16_t(0x64), uint16_t('A')}) {
        uint16_t k = key;
        h.keys.FormKeyDown(pgPositioning, k, false);
        EXPECT_EQ(k, key);
    }
    EXPECT_TRUE(h.ops.Calls.empty());
}

// A key that goes to a text field is the field's on every page: no accept,
// Start or Zero, and the key reaches the field untouched (its Enter takes
// the value, Backspace deletes, Space is its own). Digits typed into a
// field are a value, never the service code: they are not checked, and
// they end an attempt begun outside the field.
TEST(MainKeys, KeysTypedIntoATextFieldAreTheFields) {
    for (int page = 0; page < kMainPageCount; ++page) {
        for (uint16_t key : {uint16_t(0x20), uint16_t(0x0D), uint16_t(0x08)}) {
            SCOPED_TRACE("page " + std::to_string(page) + " key " + std::to_string(key));
            THandler h(TestHash(kCode));
            uint16_t k = key;
            h.keys.FormKeyDown(page, k, true);
            EXPECT_TRUE(h.ops.Calls.empty());
            EXPECT_EQ(k, key);
        }
    }
    int checked = 0;
    THandler h(TestHash(kCode));
    h.keys.ServiceCode.SetCheck([&checked](const std::string&, const std::string&, TServiceCodeWatch::TAnswer) {
        ++checked;
    });
    for (char c : kCode) {
        uint16_t k = static_cast<uint16_t>(c);
        h.keys.FormKeyDown(pgPositioning, k, true);
        EXPECT_EQ(k, static_cast<uint16_t>(c));
    }
    EXPECT_EQ(checked, 0);
    EXPECT_TRUE(h.keys.ServiceCode.Run().empty());
    // Half the code outside, the rest in a field: nothing.
    THandler split(TestHash(kCode));
    for (int i = 0; i < 8; ++i) {
        uint16_t k = static_cast<uint16_t>(kCode[i]);
        split.keys.FormKeyDown(pgPositioning, k, i >= 4);
    }
    EXPECT_EQ(split.opened, 0);
}

// The check as the window uses it: each candidate hashed (the real
// iteration count) on the check's own thread, the answer handed back
// through the window's queue. Typing never waits for a hash: 200 digits and
// then the code return before any answer ran, a burst costs a few hashes
// instead of one per digit, and the code typed last opens the page once,
// when its answer is taken from the queue.
TEST(ServiceCodeKeys, CandidatesAreHashedOffTheTypingThread) {
    std::mutex mutex;
    std::deque<std::function<void()>> queue;
    int answers = 0;
    THandler h{std::string(kDefaultServiceCodeHash)};
    h.keys.CheckCodeInBackground([&](std::function<void()> fn) {
        std::lock_guard lock(mutex);
        ++answers;
        queue.push_back(std::move(fn));
    });
    std::mt19937 rng(88);
    std::vector<uint16_t> seq;
    for (int i = 0; i < 200; ++i) seq.push_back(static_cast<uint16_t>('0' + rng() % 10));
    for (uint16_t k : Keys(kCode)) seq.push_back(k);
    ASSERT_EQ(ReferenceOpenings(kCode, seq), std::vector<int>{207});
    EXPECT_TRUE(h.Type(seq).empty()) << "no answer while typing";
    EXPECT_TRUE(h.keys.CheckingCode());
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (h.keys.CheckingCode() && std::chrono::steady_clock::now() < until) {
        std::function<void()> fn;
        {
            std::lock_guard lock(mutex);
            if (!queue.empty()) {
                fn = std::move(queue.front());
                queue.pop_front();
            }
        }
        if (fn) fn();
        else std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_FALSE(h.keys.CheckingCode());
    EXPECT_EQ(h.opened, 1);
    EXPECT_TRUE(h.keys.ServiceCode.Run().empty());
    std::lock_guard lock(mutex);
    EXPECT_LT(answers, 50) << "candidates waiting behind a hash are replaced by the latest";
}

}  // namespace
}  // namespace qmx
