// A value held for the length of a scope: the earlier value is put back on
// every exit, also when an event handler raises.
#pragma once

namespace qmx {

template <class T>
class TValueScope {
public:
    TValueScope(T& ref, T value) : ref_(ref), old_(ref) { ref_ = value; }
    ~TValueScope() { ref_ = old_; }
    TValueScope(const TValueScope&) = delete;
    TValueScope& operator=(const TValueScope&) = delete;

private:
    T& ref_;
    T old_;
};

}  // namespace qmx
