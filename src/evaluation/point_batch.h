// A point batch of a view or sink (BeginPointBatch/EndPointBatch) kept open
// for a scope: Close ends it, and so does the destructor when an exception
// leaves the scope.
#pragma once

#include <utility>

namespace qmx {

template <class View>
class TPointBatch {
public:
    explicit TPointBatch(View& view) : view_(&view) { view.BeginPointBatch(); }
    ~TPointBatch() {
        try {
            Close();
        } catch (...) {  // already unwinding from the first fault
        }
    }
    TPointBatch(const TPointBatch&) = delete;
    TPointBatch& operator=(const TPointBatch&) = delete;
    void Close() {
        if (View* v = std::exchange(view_, nullptr)) v->EndPointBatch();
    }

private:
    View* view_;
};

}  // namespace qmx
