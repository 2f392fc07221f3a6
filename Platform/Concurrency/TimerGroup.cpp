#include "Platform/Concurrency/TimerGroup.h"

#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace vell::detail {

// Shared with the timers in flight, which may outlive the group. A job is wanted while its key is in
// `timers`; whoever removes the key (the job starting, or a drop) decides its fate.
struct TimerGroup::State {
    std::mutex mutex;
    std::uint64_t nextKey = 1;
    std::unordered_map<std::uint64_t, TimerId> timers;  // 0 until the executor has answered the id

    bool claim(std::uint64_t key) {
        std::lock_guard lock(mutex);
        return timers.erase(key) > 0;
    }

    std::vector<TimerId> dropAllLocked() {
        std::vector<TimerId> dropped;
        for (const auto& [key, timer] : timers) dropped.push_back(timer);
        timers.clear();
        return dropped;
    }
};

TimerGroup::TimerGroup(Executor& executor) : executor_(executor), state_(std::make_shared<State>()) {}

TimerGroup::~TimerGroup() { cancelAll(); }

void TimerGroup::add(Duration delay, Job job) { schedule(delay, std::move(job), false); }

void TimerGroup::replaceAll(Duration delay, Job job) { schedule(delay, std::move(job), true); }

void TimerGroup::cancelAll() {
    std::vector<TimerId> dropped;
    {
        std::lock_guard lock(state_->mutex);
        dropped = state_->dropAllLocked();
    }
    for (const auto timer : dropped) executor_.cancel(timer);
}

void TimerGroup::schedule(Duration delay, Job job, bool dropPending) {
    std::uint64_t key = 0;
    std::vector<TimerId> dropped;
    {
        std::lock_guard lock(state_->mutex);
        if (dropPending) dropped = state_->dropAllLocked();
        key = state_->nextKey++;
        state_->timers.emplace(key, 0);
    }
    for (const auto timer : dropped) executor_.cancel(timer);

    const auto timer = executor_.postAfter(delay, [state = state_, key, job = std::move(job)] {
        if (state->claim(key)) job();
    });
    {
        std::lock_guard lock(state_->mutex);
        const auto found = state_->timers.find(key);
        if (found != state_->timers.end()) {
            found->second = timer;
            return;
        }
    }
    // Dropped while being posted (or already run): make sure the executor lets go of it.
    executor_.cancel(timer);
}

}  // namespace vell::detail
