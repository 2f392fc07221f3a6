#pragma once

#include "Platform/Concurrency/AsyncValues.h"
#include "Platform/Concurrency/Debounce.h"
#include "Platform/Concurrency/PassthroughSubject.h"
#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Concurrency/Task.h"
#include "Platform/Concurrency/TaskHandle.h"
#include "Platform/Notifications/NotificationCenter.h"

#include <functional>
#include <string>
#include <variant>

namespace vell {

// A task on the main run loop that runs `handler` once for every burst of `notifications`: when `quietPeriod`
// has passed since the last of them. Posts that arrive while the handler runs make one more run after it.
// Cancelling the task ends it.
template <class T>
TaskHandle<void> notificationTask(const Publisher<T>& notifications, Duration quietPeriod,
                                  std::function<Task<void>()> handler) {
    RunLoop& main = RunLoop::main();
    auto handleEach = [](AsyncValues<T> posts, std::function<Task<void>()> handler) -> Task<void> {
        for (;;) {
            auto next = posts.next();
            if (!co_await std::move(next)) co_return;
            auto handling = handler();
            co_await std::move(handling);
        }
    };
    // The sequence never ends by itself: only cancelling the task stops it.
    const PassthroughSubject<std::monostate> never;
    return startTask(main, handleEach(AsyncValues<T>(notifications | debounce(quietPeriod, main), never.publisher()),
                                      std::move(handler)));
}

// As above, for the notifications named `name` of `center`.
inline TaskHandle<void> notificationTask(NotificationCenter& center, std::string name, Duration quietPeriod,
                                         std::function<Task<void>()> handler) {
    return notificationTask(center.notifications(std::move(name)), quietPeriod, std::move(handler));
}

}  // namespace vell
