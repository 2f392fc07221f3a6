#pragma once

#include "Platform/Concurrency/CancellationHandler.h"
#include "Platform/Concurrency/CoalescingMailbox.h"
#include "Platform/Concurrency/Publisher.h"

#include <memory>
#include <optional>
#include <variant>

namespace vell {

// A publisher's values as an asynchronous sequence for one consuming task:
//
//     auto values = property.values();
//     while (auto value = co_await values.next()) show(*value);
//
// Values published while the consumer is busy are coalesced: next() answers the latest of them. The
// sequence ends (next() answers nullopt) once `end` publishes, after the value still held, if any.
template <class T>
class AsyncValues {
public:
    AsyncValues(const Publisher<T>& source, const Publisher<std::monostate>& end)
        : mailbox_(std::make_shared<Mailbox>()),
          values_(source.sink([mailbox = mailbox_](const T& value) { mailbox->put(value); })),
          end_(end.sink([mailbox = mailbox_](std::monostate) { mailbox->close(); })) {}

    AsyncValues(AsyncValues&&) noexcept = default;
    AsyncValues& operator=(AsyncValues&&) = delete;

    // A task still waiting on a sequence that goes away sees the end rather than waiting forever.
    ~AsyncValues() {
        if (mailbox_) mailbox_->close();
    }

    // The next value, or nullopt at the end. Throws CancellationError when the consuming task is cancelled
    // while waiting; the sequence stays usable.
    Task<std::optional<T>> next() const { return nextFrom(mailbox_); }

private:
    using Mailbox = detail::CoalescingMailbox<T>;

    // Static, with the mailbox as a parameter: the frame keeps it alive and never refers back to the sequence.
    static Task<std::optional<T>> nextFrom(std::shared_ptr<Mailbox> mailbox) {
        auto receiving = withTaskCancellationHandler(receive(mailbox), [mailbox] { mailbox->abandonWait(); });
        co_return co_await std::move(receiving);
    }

    static Task<std::optional<T>> receive(std::shared_ptr<Mailbox> mailbox) {
        const TaskContext* task = co_await currentTaskContext();
        // A named awaiter: GCC 12 destroys temporaries with non-trivial destructors in a co_await operand
        // wrongly (here the capturing lambda).
        auto arrival = withContinuation<std::optional<T>>(
            [mailbox, task](Continuation<std::optional<T>> waiter) { mailbox->take(std::move(waiter), *task); });
        co_return co_await arrival;
    }

    std::shared_ptr<Mailbox> mailbox_;
    Subscription values_;
    Subscription end_;
};

}  // namespace vell
