// A page handler that writes down what the signal thread hands it.
#pragma once

#include <mutex>
#include <vector>

#include "link/page_handler.h"

namespace qmx {

// A page handler that records each call (what it was given) and asks for
// the pause it is told to.
class TRecordingPageHandler final : public IPageHandler {
public:
    bool HandleSample(TSignalFields& fields) override {
        std::lock_guard<std::mutex> lock(mutex_);
        calls_.push_back(fields);
        return pause_;
    }
    void SetPause(bool pause) {
        std::lock_guard<std::mutex> lock(mutex_);
        pause_ = pause;
    }
    std::vector<TSignalFields> Calls() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return calls_;
    }
    size_t CallCount() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return calls_.size();
    }

private:
    mutable std::mutex mutex_;
    std::vector<TSignalFields> calls_;
    bool pause_ = false;
};

}  // namespace qmx
