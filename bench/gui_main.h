// The main() of the benchmark programs that draw or show windows
// (gui_main.cpp): it opens the off-screen GUI session before the first
// benchmark and closes it before returning. Static destructors run after the
// GUI runtime's own exit clean-up, so neither the session nor a window may be
// left to them; what a benchmark builds once and reuses across its runs (a
// started program, a shown window) is kept here instead and released by main()
// while the session is still open. Benchmarks run on the main thread only.
#pragma once

#include <memory>
#include <vector>

namespace qmx::bench {

// The objects kept across benchmark runs, released newest first.
class TKeptObjects {
public:
    template <class T>
    T& Keep(std::unique_ptr<T> object) {
        T& kept = *object;
        objects_.push_back(std::shared_ptr<void>(std::move(object)));
        return kept;
    }
    void Release() {
        while (!objects_.empty()) objects_.pop_back();
    }

private:
    std::vector<std::shared_ptr<void>> objects_;
};

// The one list main() releases.
TKeptObjects& KeptObjects();

// A T made on first use and kept until main() releases the kept objects.
template <class T>
T& Kept() {
    static T& kept = KeptObjects().Keep(std::make_unique<T>());
    return kept;
}

}  // namespace qmx::bench
