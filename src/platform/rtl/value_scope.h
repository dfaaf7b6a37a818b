// A value held for the length of a scope: the variable's earlier value is
// put back on every exit, also when an event handler raises. Guards against
// re-entry, flags such as "updating" or "painting", and a reader's state
// around a nested read all use it instead of a guard class of their own.
//
//   if (filling_) return;
//   TValueScope filling(filling_, true);   // false again however Fill ends
//
// A reader that must leave its inputs as they were unless it succeeds keeps
// them with Keep() once everything is read.
//
// Any thread; the variable belongs to whoever owns it and must outlive the
// scope.
#pragma once

#include <utility>

namespace qmx {

template <class T>
class TValueScope {
public:
    // Keeps the variable's value and gives it value.
    TValueScope(T& variable, T value) : variable_(variable), saved_(std::exchange(variable, std::move(value))) {}
    // Keeps the variable's value; the scope may change the variable freely.
    explicit TValueScope(T& variable) : variable_(variable), saved_(variable) {}
    ~TValueScope() {
        if (!kept_) variable_ = std::move(saved_);
    }
    // The scope ends with the variable as it is then, not as it was.
    void Keep() { kept_ = true; }

    TValueScope(const TValueScope&) = delete;
    TValueScope& operator=(const TValueScope&) = delete;

private:
    T& variable_;
    T saved_;
    bool kept_ = false;
};

// The new value takes the variable's type: TValueScope s(owner, nullptr).
template <class T, class U>
TValueScope(T&, U&&) -> TValueScope<T>;

}  // namespace qmx
