#include "platform/rtl/dispatch_queue.h"

#include "platform/rtl/threads.h"

namespace qmx {

TDispatchQueue::~TDispatchQueue() { EndSystemMutex(mutex_); }

void TDispatchQueue::Push(std::shared_ptr<Item> item) {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(std::move(item));
    if (onPushed_) onPushed_();
}

void TDispatchQueue::Post(std::function<void()> fn) {
    auto item = std::make_shared<Item>();
    item->kind = Item::Kind::Work;
    item->fn = std::move(fn);
    Push(std::move(item));
}

void TDispatchQueue::PostMessage(int msg) {
    auto item = std::make_shared<Item>();
    item->kind = Item::Kind::Message;
    item->msg = msg;
    Push(std::move(item));
}

std::shared_ptr<TDispatchQueue::Item> TDispatchQueue::Pop() {
    std::lock_guard<std::mutex> lock(mutex_);
    while (!queue_.empty()) {
        auto item = std::move(queue_.front());
        queue_.pop_front();
        if (item->kind == Item::Kind::Sync) {
            if (item->state == Item::State::Withdrawn) continue;
            item->state = Item::State::Running;
        }
        return item;
    }
    return nullptr;
}

void TDispatchQueue::CompleteSync(Item& item) {
    std::exception_ptr error;
    try {
        item.fn();
    } catch (...) {
        error = std::current_exception();  // raised again in the waiting thread
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        item.error = std::move(error);  // the caller takes it; none stays here
        item.state = Item::State::Done;
    }
    cv_.notify_all();
}

bool TDispatchQueue::SynchronizeFromWorker(const TCancelToken& cancel, std::function<void()> fn) {
    auto item = std::make_shared<Item>();
    item->kind = Item::Kind::Sync;
    item->fn = std::move(fn);

    // The token's callback takes our mutex, so it is (un)subscribed while we
    // do not hold it.
    TCancelToken token = cancel;
    uint64_t sub = token.Subscribe([this] {
        std::lock_guard<std::mutex> lock(mutex_);
        cv_.notify_all();
    });
    Push(item);
    bool ran;
    std::exception_ptr error;
    std::function<void()> withdrawn;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        cv_.wait(lock, [&] {
            return item->state == Item::State::Done || (item->state == Item::State::Queued && token.Cancelled());
        });
        ran = item->state == Item::State::Done;
        // Only this thread keeps the exception, so its last reference is not
        // dropped on the window thread while the caller still reads it.
        error = std::move(item->error);
        if (!ran) {
            item->state = Item::State::Withdrawn;
            for (auto it = queue_.begin(); it != queue_.end(); ++it)
                if (*it == item) {
                    queue_.erase(it);
                    break;
                }
            withdrawn = std::move(item->fn);  // its captures go with this thread, not the window's
        }
    }
    token.Unsubscribe(sub);
    if (error) std::rethrow_exception(error);
    return ran;
}

size_t TDispatchQueue::Size() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return queue_.size();
}

}  // namespace qmx
