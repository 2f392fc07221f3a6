#include "Platform/Concurrency/RunLoop.h"

#include "Platform/Files/LastError.h"

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cassert>

namespace vell {

namespace {

thread_local RunLoop* tCurrentLoop = nullptr;
std::atomic<RunLoop*> gMainLoop{nullptr};

// epoll keys of the loop's own descriptors; watches use their (larger) identifiers.
constexpr std::uint64_t kWakeKey = 0;
constexpr std::uint64_t kTimerKey = 1;
constexpr WatchId kFirstWatchId = 16;

int checked(int result, const char* what) {
    if (result < 0) throwLastError(what);
    return result;
}

void addToEpoll(int epollFd, int fd, std::uint32_t events, std::uint64_t key) {
    epoll_event event{};
    event.events = events;
    event.data.u64 = key;
    checked(epoll_ctl(epollFd, EPOLL_CTL_ADD, fd, &event), "epoll_ctl");
}

std::uint32_t toEpollEvents(FdEvents events) {
    std::uint32_t result = 0;
    if (hasAny(events, FdEvents::readable)) result |= EPOLLIN;
    if (hasAny(events, FdEvents::writable)) result |= EPOLLOUT;
    return result;
}

FdEvents fromEpollEvents(std::uint32_t events) {
    auto result = static_cast<FdEvents>(0);
    if (events & EPOLLIN) result = result | FdEvents::readable;
    if (events & EPOLLOUT) result = result | FdEvents::writable;
    if (events & (EPOLLHUP | EPOLLERR | EPOLLRDHUP)) result = result | FdEvents::hangup;
    return result;
}

void drain(int fd) {
    std::uint64_t value = 0;
    while (read(fd, &value, sizeof value) > 0) {
    }
}

bool virtualTimeActive() { return currentTimeSource().isVirtual(); }

}  // namespace

RunLoop::RunLoop() : owner_(std::this_thread::get_id()) {
    assert(tCurrentLoop == nullptr && "one run loop per thread");
    epollFd_ = checked(epoll_create1(EPOLL_CLOEXEC), "epoll_create1");
    wakeFd_ = checked(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC), "eventfd");
    timerFd_ = checked(timerfd_create(CLOCK_BOOTTIME, TFD_NONBLOCK | TFD_CLOEXEC), "timerfd_create");
    addToEpoll(epollFd_, wakeFd_, EPOLLIN, kWakeKey);
    addToEpoll(epollFd_, timerFd_, EPOLLIN, kTimerKey);
    nextWatchId_ = kFirstWatchId;
    tCurrentLoop = this;
    joinVirtualTime();
}

RunLoop::~RunLoop() {
    leaveVirtualTime();
    RunLoop* self = this;
    gMainLoop.compare_exchange_strong(self, nullptr);
    if (tCurrentLoop == this) tCurrentLoop = nullptr;
    std::lock_guard lock(mutex_);  // waits out any other thread still posting or stopping
    close(timerFd_);
    close(wakeFd_);
    close(epollFd_);
}

RunLoop* RunLoop::current() { return tCurrentLoop; }

RunLoop& RunLoop::main() {
    auto* loop = gMainLoop.load(std::memory_order_acquire);
    assert(loop && "no main run loop");
    return *loop;
}

bool RunLoop::hasMain() { return gMainLoop.load(std::memory_order_acquire) != nullptr; }

void RunLoop::makeMain() { gMainLoop.store(this, std::memory_order_release); }

void RunLoop::enqueue(Job job, TaskPriority) {
    std::lock_guard lock(mutex_);
    ready_.push_back(std::move(job));
    detail::noteWorkPosted();
    // The loop's own thread is not waiting in epoll: it picks the job up before it next waits.
    if (!isCurrent()) wakeLocked();
}

TimerId RunLoop::postAfter(Duration delay, Job job) {
    const auto now = ContinuousClock::now();
    const auto deadline = now + std::max(delay, Duration::zero());
    std::lock_guard lock(mutex_);
    const TimerId id = nextTimerId_++;
    const bool becomesEarliest = timers_.empty() || deadline < timers_.begin()->first;
    timers_.emplace(deadline, Timer{id, std::move(job)});
    timerDeadlines_.emplace(id, deadline);
    detail::noteWorkPosted();
    if (becomesEarliest) armTimerLocked();
    // A loop waiting in epoll sees new timers through its timerfd, except in virtual time, where nothing is
    // armed: a timer due at once then needs a wake-up like a post.
    if (deadline <= now && !isCurrent()) wakeLocked();
    return id;
}

void RunLoop::cancel(TimerId timer) {
    Job cancelled;  // destroyed after the lock is released: its captures may post to this loop
    std::lock_guard lock(mutex_);
    const auto found = timerDeadlines_.find(timer);
    if (found == timerDeadlines_.end()) return;
    auto [first, last] = timers_.equal_range(found->second);
    for (auto it = first; it != last; ++it) {
        if (it->second.id == timer) {
            const bool wasEarliest = it == timers_.begin();
            cancelled = std::move(it->second.job);
            timers_.erase(it);
            if (wasEarliest) armTimerLocked();  // don't wake up later for a timer that is gone
            break;
        }
    }
    timerDeadlines_.erase(found);
}

void RunLoop::armTimerLocked() {
    itimerspec setting{};
    if (!timers_.empty() && !virtualTimeActive()) {
        const auto deadline = timers_.begin()->first.time_since_epoch();
        const auto secs = std::chrono::duration_cast<std::chrono::seconds>(deadline);
        setting.it_value.tv_sec = secs.count();
        setting.it_value.tv_nsec = (deadline - secs).count();
        if (setting.it_value.tv_sec == 0 && setting.it_value.tv_nsec == 0) setting.it_value.tv_nsec = 1;
    }
    timerfd_settime(timerFd_, TFD_TIMER_ABSTIME, &setting, nullptr);
}

// Called with the mutex held, so the destructor (which takes it) never closes the descriptor under a writer.
void RunLoop::wakeLocked() {
    const std::uint64_t one = 1;
    [[maybe_unused]] auto written = write(wakeFd_, &one, sizeof one);
}

WatchId RunLoop::watch(int fd, FdEvents events, std::function<void(FdEvents)> handler) {
    assert(std::this_thread::get_id() == owner_);
    const WatchId id = nextWatchId_++;
    addToEpoll(epollFd_, fd, toEpollEvents(events) | EPOLLRDHUP, id);
    watches_.emplace(id, Watch{fd, std::make_shared<std::function<void(FdEvents)>>(std::move(handler))});
    return id;
}

void RunLoop::unwatch(WatchId watch) {
    assert(std::this_thread::get_id() == owner_);
    const auto found = watches_.find(watch);
    if (found == watches_.end()) return;
    epoll_ctl(epollFd_, EPOLL_CTL_DEL, found->second.fd, nullptr);
    watches_.erase(found);
}

// Marks the loop busy in the same critical section that takes the job, so virtual time never sees a
// moment where the job has left the queue but is not yet running.
std::optional<Job> RunLoop::takeReadyJob() {
    std::lock_guard lock(mutex_);
    if (ready_.empty()) return std::nullopt;
    Job job = std::move(ready_.front());
    ready_.pop_front();
    running_ = true;
    return job;
}

std::optional<Job> RunLoop::takeDueTimer() {
    std::lock_guard lock(mutex_);
    if (timers_.empty() || timers_.begin()->first > ContinuousClock::now()) return std::nullopt;
    auto first = timers_.begin();
    Job job = std::move(first->second.job);
    timerDeadlines_.erase(first->second.id);
    timers_.erase(first);
    running_ = true;
    return job;
}

void RunLoop::runTakenJob(Job job) {
    {
        CurrentScope scope(this);
        job();
        job = nullptr;  // captures go before the loop counts as idle again
    }
    std::lock_guard lock(mutex_);
    running_ = false;
}

bool RunLoop::runReadyJobs() {
    // Only the jobs queued before we started: a job that keeps re-posting itself must not starve timers
    // and descriptors.
    std::size_t count = 0;
    {
        std::lock_guard lock(mutex_);
        count = ready_.size();
    }
    for (std::size_t i = 0; i < count; ++i) {
        auto job = takeReadyJob();
        if (!job) break;
        runTakenJob(std::move(*job));
    }
    return count > 0;
}

bool RunLoop::runDueTimers() {
    bool ran = false;
    while (auto job = takeDueTimer()) {
        runTakenJob(std::move(*job));
        ran = true;
    }
    if (ran) {
        // Once per batch: re-arming for every timer makes the kernel expire each past deadline on its own.
        std::lock_guard lock(mutex_);
        armTimerLocked();
    }
    return ran;
}

bool RunLoop::dispatchDescriptors(int timeoutMs) {
    std::array<epoll_event, 32> events{};
    int count = epoll_wait(epollFd_, events.data(), static_cast<int>(events.size()), timeoutMs);
    if (count < 0) return false;  // EINTR: the caller simply looks again
    bool ran = false;
    for (int i = 0; i < count; ++i) {
        const auto key = events[static_cast<std::size_t>(i)].data.u64;
        if (key == kWakeKey) {
            drain(wakeFd_);
        } else if (key == kTimerKey) {
            drain(timerFd_);
        } else if (auto found = watches_.find(key); found != watches_.end()) {
            auto handler = found->second.handler;  // the handler may unwatch itself
            const auto fired = fromEpollEvents(events[static_cast<std::size_t>(i)].events);
            {
                std::lock_guard lock(mutex_);
                running_ = true;
            }
            runTakenJob([handler, fired] { (*handler)(fired); });
            ran = true;
        }
    }
    return ran;
}

bool RunLoop::runOnce(bool wait) {
    assert(std::this_thread::get_id() == owner_);
    bool ran = runReadyJobs();
    ran = runDueTimers() || ran;
    ran = dispatchDescriptors(ran || !wait ? 0 : -1) || ran;
    ran = runReadyJobs() || ran;
    ran = runDueTimers() || ran;
    return ran;
}

void RunLoop::run() {
    while (!stopRequested_.exchange(false)) {
        runOnce(true);
    }
}

void RunLoop::stop() {
    std::lock_guard lock(mutex_);
    stopRequested_ = true;
    wakeLocked();
}

void RunLoop::runUntilIdle() {
    while (runReadyJobs() || runDueTimers() || dispatchDescriptors(0)) {
    }
}

bool RunLoop::isIdle(ContinuousInstant now) const {
    std::lock_guard lock(mutex_);
    const bool runningElsewhere = running_ && std::this_thread::get_id() != owner_;
    const bool timerDue = !timers_.empty() && timers_.begin()->first <= now;
    return ready_.empty() && !timerDue && !runningElsewhere;
}

std::optional<ContinuousInstant> RunLoop::earliestDeadline() const {
    std::lock_guard lock(mutex_);
    if (timers_.empty()) return std::nullopt;
    return timers_.begin()->first;
}

void RunLoop::timeAdvanced() {
    std::lock_guard lock(mutex_);
    wakeLocked();
}

}  // namespace vell
