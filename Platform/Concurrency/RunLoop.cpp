#include "Platform/Concurrency/RunLoop.h"

#include "Platform/Concurrency/Futex.h"
#include "Platform/Files/LastError.h"

#include <pthread.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cassert>
#include <limits>

namespace vell {

constinit thread_local RunLoop* RunLoop::tCurrent_ = nullptr;

namespace {

std::atomic<RunLoop*> gMainLoop{nullptr};

// epoll keys of the loop's own descriptors; watches use their (larger) identifiers.
constexpr std::uint64_t kWakeKey = 0;
constexpr std::uint64_t kTimerKey = 1;
constexpr WatchId kFirstWatchId = 16;

std::string currentThreadName() {
    std::array<char, 16> name{};  // the kernel's limit, terminator included
    if (pthread_getname_np(pthread_self(), name.data(), name.size()) != 0) return "unnamed";
    return name.data();
}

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
    FdEvents result{};
    if (events & EPOLLIN) result |= FdEvents::readable;
    if (events & EPOLLOUT) result |= FdEvents::writable;
    if (events & (EPOLLHUP | EPOLLERR | EPOLLRDHUP)) result |= FdEvents::hangup;
    return result;
}

// Virtual time counts posts to see work hand over between threads; in real time nothing reads the count, and
// bumping one counter from every loop of the process would cost each post a contended write.
void noteWorkPostedInVirtualTime() {
    if (virtualTimeIsOn()) detail::noteWorkPosted();
}

constexpr auto kNoDeadline = std::numeric_limits<ContinuousInstant::rep>::max();

}  // namespace

// Marks the owning thread as inside a run function: other threads need not wake it, it looks at its queues before
// it blocks. On the way out the loop prepares for whoever blocks next.
class RunLoop::AwakeScope {
public:
    explicit AwakeScope(RunLoop& loop) : loop_(loop) { loop_.sleepState_.store(kAwake, std::memory_order_relaxed); }
    ~AwakeScope() { loop_.leaveRunning(); }
    AwakeScope(const AwakeScope&) = delete;
    AwakeScope& operator=(const AwakeScope&) = delete;

private:
    RunLoop& loop_;
};

RunLoop::RunLoop()
    : owner_(std::this_thread::get_id()),
      threadName_(currentThreadName()),
      earliestDeadline_(kNoDeadline),
      ownEarliestDeadline_(kNoDeadline) {
    assert(tCurrent_ == nullptr && "one run loop per thread");
    epollFd_ = checked(epoll_create1(EPOLL_CLOEXEC), "epoll_create1");
    // Both stay readable once they are: edge-triggered, a wake-up re-registers the eventfd (see signalWake) and a
    // timer is re-armed, so neither is ever read.
    wakeFd_ = checked(eventfd(1, EFD_NONBLOCK | EFD_CLOEXEC), "eventfd");
    timerFd_ = checked(timerfd_create(CLOCK_BOOTTIME, TFD_NONBLOCK | TFD_CLOEXEC), "timerfd_create");
    addToEpoll(epollFd_, wakeFd_, EPOLLIN | EPOLLET, kWakeKey);
    addToEpoll(epollFd_, timerFd_, EPOLLIN | EPOLLET, kTimerKey);
    nextWatchId_ = kFirstWatchId;
    tCurrent_ = this;
    joinVirtualTime();
}

RunLoop::~RunLoop() {
    leaveVirtualTime();
    RunLoop* self = this;
    gMainLoop.compare_exchange_strong(self, nullptr);
    if (tCurrent_ == this) tCurrent_ = nullptr;
    std::lock_guard lock(mutex_);  // waits out any other thread still posting or stopping
    while (signalsInFlight_.load(std::memory_order_acquire) != 0) std::this_thread::yield();
    close(timerFd_);
    close(wakeFd_);
    close(epollFd_);
}

RunLoop* RunLoop::current() { return tCurrent_; }

RunLoop& RunLoop::main() {
    auto* loop = gMainLoop.load(std::memory_order_acquire);
    assert(loop && "no main run loop");
    return *loop;
}

bool RunLoop::hasMain() { return gMainLoop.load(std::memory_order_acquire) != nullptr; }

void RunLoop::makeMain() { gMainLoop.store(this, std::memory_order_release); }

void RunLoop::enqueue(Job job, TaskPriority) {
    std::unique_lock lock(mutex_);
    ready_.push_back(std::move(job));
    jobsReady_.store(true);
    noteWorkPostedInVirtualTime();
    // The owning thread is not blocked: it looks at the queue before it next does.
    if (!isCurrent()) wakeIfAsleep(lock);
}

TimerId RunLoop::postAfter(Duration delay, Job job) { return postTimer(delay, detail::InlineJob(std::move(job))); }

TimerId RunLoop::postTimer(Duration delay, detail::InlineJob&& job) {
    delay = std::max(delay, Duration::zero());
    if (tCurrent_ == this && !virtualTimeIsOn()) return postAfterOnOwnThread(delay, std::move(job));
    const auto deadline = ContinuousClock::now() + delay;
    std::unique_lock lock(mutex_);
    const bool becomesEarliest = deadline.time_since_epoch().count() < earliestDeadline_.load(std::memory_order_relaxed);
    const TimerId id = timers_.add(deadline, std::move(job));
    noteWorkPostedInVirtualTime();
    if (becomesEarliest) {
        // Sequentially consistent, as the other half of the sleep handshake: a sleeping loop's kernel timer may be
        // armed later than this (or, in virtual time, not at all).
        earliestDeadline_.store(deadline.time_since_epoch().count());
        if (!isCurrent()) wakeIfAsleep(lock);
    }
    return id;
}

// The owning thread is awake while it posts, and arms the kernel timer before it next blocks, so nothing need
// wake it. A job's own timers cannot run before it ends: their delays count from then, so that one clock read after
// the job stamps them all (stampJobTimers) and none runs early. Virtual time reads no clock and may be moved by the
// job itself, and other threads look at the loop's timers there: its timers all go to the shared queue.
TimerId RunLoop::postAfterOnOwnThread(Duration delay, detail::InlineJob&& job) {
    if (running_.load(std::memory_order_relaxed)) return addJobTimer(delay, std::move(job));
    const TimerId id = ownTimers_.add(ContinuousClock::now() + delay, std::move(job));
    publishOwnEarliest();
    return id;
}

void RunLoop::stampJobTimers() {
    if (!jobAddedTimers_) return;
    jobAddedTimers_ = false;
    ownTimers_.stamp(ContinuousClock::now());
    publishOwnEarliest();
}

// A later earliest deadline leaves the kernel timer alone: at worst the loop wakes early once, and arms it again.
// Another thread cannot touch the owner's own timers: it leaves the cancel for the owner, which takes it up before
// it runs any due timer, so a timer cancelled before it is due never runs.
void RunLoop::cancelUnderLock(TimerId timer) {
    const bool ownTimer = detail::TimerQueue::isTagged(timer);
    detail::InlineJob cancelled;  // destroyed after the lock is released: its captures may post to this loop
    std::lock_guard lock(mutex_);
    bool removed = false;
    if (!ownTimer) {
        bool movedEarliest = false;
        removed = timers_.remove(timer, movedEarliest, cancelled);
        if (movedEarliest) publishEarliestLocked();
    } else if (tCurrent_ != this) {
        cancelsFromOthers_.push_back(timer);
        cancelsFromOthersPending_.store(true, std::memory_order_release);
    }
    if (!removed) cancelled = takeHeld(timer);
}

void RunLoop::applyCancelsFromOthers() {
    if (!cancelsFromOthersPending_.load(std::memory_order_acquire)) return;
    std::vector<TimerId> timers;
    {
        std::lock_guard lock(mutex_);
        timers.swap(cancelsFromOthers_);
        cancelsFromOthersPending_.store(false, std::memory_order_relaxed);
    }
    for (const TimerId timer : timers) cancelOwnTimer(timer);
}

// For the owning thread's own looks: a deadline that only moved later, or one the owner set itself, needs no
// handshake with a sleeping loop.
void RunLoop::publishEarliestLocked() {
    const auto earliest = timers_.earliestDeadline();
    earliestDeadline_.store(earliest ? earliest->time_since_epoch().count() : kNoDeadline, std::memory_order_relaxed);
}

void RunLoop::publishOwnEarliest() {
    const auto earliest = ownTimers_.earliestDeadline();
    ownEarliestDeadline_.store(earliest ? earliest->time_since_epoch().count() : kNoDeadline,
                               std::memory_order_relaxed);
}

// For the owning thread, which alone writes the own timers' mirror.
ContinuousInstant::rep RunLoop::earliestOfBoth() const {
    return std::min(earliestDeadline_.load(std::memory_order_relaxed),
                    ownEarliestDeadline_.load(std::memory_order_relaxed));
}

// The sleep handshake. Whoever adds work stores it, then reads sleepState_; the loop stores the state it may block
// in, then looks for work (workCameAfter). All four are sequentially consistent, so at least one side sees the
// other's store: the loop finds the work, or the other thread wakes it.
void RunLoop::wakeIfAsleep(std::unique_lock<std::mutex>& lock) {
    if (sleepState_.load() != kAwake) signalWakeAfterUnlocking(lock);
}

bool RunLoop::workCameAfter(SleepState state) {
    sleepState_.store(state);
    return jobsReady_.load() || timerDue();
}

bool RunLoop::timerDue() const {
    const auto earliest =
        std::min(earliestDeadline_.load(), ownEarliestDeadline_.load(std::memory_order_relaxed));
    return earliest != kNoDeadline && earliest <= ContinuousClock::now().time_since_epoch().count();
}

// A parked loop is woken by whoever moves it out of the parked state, so that one waker alone calls the futex.
// Otherwise re-registering the always-readable eventfd queues one edge-triggered event. No second wake-up is
// signalled before the loop has taken the first.
void RunLoop::signalWake() {
    if (wakePending_.exchange(true)) return;
    auto state = sleepState_.load();
    if (state == kParked && sleepState_.compare_exchange_strong(state, kAwake)) {
        detail::futexWakeOne(sleepState_);
        return;
    }
    epoll_event event{};
    event.events = EPOLLIN | EPOLLET;
    event.data.u64 = kWakeKey;
    epoll_ctl(epollFd_, EPOLL_CTL_MOD, wakeFd_, &event);
}

// Signals after unlocking, so the woken loop does not find the lock still held. The count, raised under the lock,
// lets the destructor (which takes the lock) wait for the signal before it closes the descriptors.
void RunLoop::signalWakeAfterUnlocking(std::unique_lock<std::mutex>& lock) {
    signalsInFlight_.fetch_add(1, std::memory_order_relaxed);
    lock.unlock();
    signalWake();
    signalsInFlight_.fetch_sub(1, std::memory_order_release);
}

// About to block: from here on other threads wake the loop. Returns whether to block in epoll; false, awake again,
// when work came first or once the loop was parked and woken. A job that waits on the loop inside itself has its
// timers stamped first, or none of them could wake the wait.
//
// The loop parks until it knows it need not wait in epoll: whoever adds work meanwhile wakes it through the futex,
// and the loop, finding it must wait in epoll after all, moves to that state only if no one woke it first.
bool RunLoop::commitToWait() {
    stampJobTimers();
    if (workCameAfter(kParked)) {
        stopParking();
        return false;
    }
    armKernelTimer();
    if (mustWaitInEpoll()) return blockInEpoll();
    parkUntilWoken();
    return false;
}

// Watched descriptors and the kernel timer are waited for in epoll; so is a wake-up signalled through epoll before
// the loop parked, which is waiting there or on its way.
bool RunLoop::mustWaitInEpoll() const {
    return !watches_.empty() || armedDeadline_ || wakePending_.load();
}

bool RunLoop::blockInEpoll() {
    std::uint32_t state = kParked;
    if (sleepState_.compare_exchange_strong(state, kMayBlock)) return true;
    stopParking();
    return false;
}

void RunLoop::parkUntilWoken() {
    while (sleepState_.load(std::memory_order_acquire) == kParked) detail::futexWait(sleepState_, kParked);
    stopParking();
}

// A waker that found the loop parked moved it to awake and woke it through the futex: that wake-up is seen here,
// before the loop looks at its queues again, so that a later post signals anew.
void RunLoop::stopParking() {
    if (sleepState_.exchange(kAwake) == kAwake) wakePending_.store(false);
}

// Leaving a run function: the thread may block next in whoever drives the loop, so the descriptor must show work
// that is left, and the kernel timer the earliest deadline. Without a driver it blocks only in a run function,
// which looks at the queues and arms the timer first: it stays awake to other threads.
void RunLoop::leaveRunning() {
    if (!driven_) return;
    if (workCameAfter(kMayBlock)) signalWake();
    armKernelTimer();
}

int RunLoop::pollDescriptor() {
    assert(std::this_thread::get_id() == owner_);
    if (!driven_) {
        driven_ = true;
        leaveRunning();
    }
    return epollFd_;
}

// An armed deadline no later than the earliest one wakes the loop in time; it is only ever moved earlier.
// Virtual time drives every timer itself, so nothing is armed while it is on.
void RunLoop::armKernelTimer() {
    if (virtualTimeIsOn()) {
        if (armedDeadline_) setKernelTimer(std::nullopt);
        return;
    }
    const auto earliest = earliestOfBoth();
    if (earliest == kNoDeadline) return;
    if (armedDeadline_ && armedDeadline_->time_since_epoch().count() <= earliest) return;
    setKernelTimer(ContinuousInstant(Duration(earliest)));
}

void RunLoop::setKernelTimer(std::optional<ContinuousInstant> deadline) {
    itimerspec setting{};
    if (deadline) {
        const auto since = deadline->time_since_epoch();
        const auto secs = std::chrono::duration_cast<std::chrono::seconds>(since);
        setting.it_value.tv_sec = secs.count();
        setting.it_value.tv_nsec = (since - secs).count();
        if (setting.it_value.tv_sec == 0 && setting.it_value.tv_nsec == 0) setting.it_value.tv_nsec = 1;
    }
    timerfd_settime(timerFd_, TFD_TIMER_ABSTIME, &setting, nullptr);
    armedDeadline_ = deadline;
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

// Only the jobs queued before we started: a job that keeps re-posting itself must not starve timers and
// descriptors. They are taken in one go, and the loop marked busy in the same critical section, so virtual time
// never sees a moment where a job has left the queue but is not yet running.
bool RunLoop::runReadyJobs() {
    if (!jobsReady_.load(std::memory_order_relaxed)) return false;
    std::vector<Job> batch;
    batch.swap(spareBatch_);
    {
        std::lock_guard lock(mutex_);
        batch.swap(ready_);
        jobsReady_.store(false, std::memory_order_relaxed);
        running_.store(true, std::memory_order_relaxed);
    }
    CurrentScope scope(this);
    std::size_t ran = 0;
    try {
        while (ran < batch.size()) {
            Job job = std::move(batch[ran++]);
            job();  // its captures go with it, before the next job runs
            stampJobTimers();
        }
    } catch (...) {
        finishBatch(batch, ran);
        throw;
    }
    finishBatch(batch, ran);
    return true;
}

// The jobs after one that threw run on the next pass, first, as they would have.
void RunLoop::finishBatch(std::vector<Job>& batch, std::size_t ran) {
    stampJobTimers();
    if (ran < batch.size()) {
        std::lock_guard lock(mutex_);
        ready_.insert(ready_.begin(), std::make_move_iterator(batch.begin() + static_cast<std::ptrdiff_t>(ran)),
                      std::make_move_iterator(batch.end()));
        jobsReady_.store(true, std::memory_order_relaxed);
    }
    batch.clear();
    if (spareBatch_.capacity() < batch.capacity()) spareBatch_.swap(batch);
    running_.store(false, std::memory_order_release);
}

// The earlier of the two queues' first timers, the owner's first of two as early.
detail::InlineJob RunLoop::takeDueTimer(ContinuousInstant now) {
    if (ownEarliestDeadline_.load(std::memory_order_relaxed) <= earliestDeadline_.load(std::memory_order_relaxed)) {
        return takeDueOwnTimer(now);
    }
    if (earliestDeadline_.load(std::memory_order_relaxed) > now.time_since_epoch().count()) return {};
    std::lock_guard lock(mutex_);
    auto job = timers_.takeDue(now);
    if (!job) return {};
    publishEarliestLocked();
    running_.store(true, std::memory_order_relaxed);
    return job;
}

detail::InlineJob RunLoop::takeDueOwnTimer(ContinuousInstant now) {
    auto job = ownTimers_.takeDue(now);
    if (!job) return {};
    publishOwnEarliest();
    running_.store(true, std::memory_order_relaxed);
    return job;
}

// The loop counts as idle again however the job ends; a job that throws must not leave it busy for good, or
// virtual time would wait on it forever.
void RunLoop::runTakenJob(detail::InlineJob job) {
    try {
        CurrentScope scope(this);
        job();
        job.reset();  // captures go before the loop counts as idle again
    } catch (...) {
        job.reset();
        stampJobTimers();
        running_.store(false, std::memory_order_release);
        throw;
    }
    stampJobTimers();
    running_.store(false, std::memory_order_release);
}

// One look at the clock per batch: a timer that falls due while the batch runs waits for the next pass.
bool RunLoop::runDueTimers() {
    applyCancelsFromOthers();
    if (earliestOfBoth() == kNoDeadline) return false;
    const auto now = ContinuousClock::now();
    bool ran = false;
    while (auto job = takeDueTimer(now)) {
        ++activity_.timersRun;
        runTakenJob(std::move(job));
        ran = true;
    }
    return ran;
}

// Without watches, epoll can only hold the loop's own wake-up and timer events, and those only when one was
// signalled or the armed deadline has passed.
bool RunLoop::descriptorEventsMayBeWaiting() const {
    return !watches_.empty() || wakePending_.load(std::memory_order_relaxed) ||
           (armedDeadline_ && *armedDeadline_ <= ContinuousClock::now());
}

bool RunLoop::dispatchDescriptors(bool wait) {
    const bool block = wait && commitToWait();
    if (!block && !descriptorEventsMayBeWaiting()) return false;
    std::array<epoll_event, 32> events{};
    const int count = epoll_wait(epollFd_, events.data(), static_cast<int>(events.size()), block ? -1 : 0);
    if (block) sleepState_.store(kAwake, std::memory_order_relaxed);
    bool ran = false;
    for (int i = 0; i < count; ++i) {
        // epoll_event is packed on x86-64: its fields are read by value, never bound to a reference.
        const std::uint64_t key = events[static_cast<std::size_t>(i)].data.u64;
        const std::uint32_t flags = events[static_cast<std::size_t>(i)].events;
        if (key == kWakeKey) {
            wakePending_.store(false);  // before the queue is looked at again: a later post signals anew
        } else if (key == kTimerKey) {
            armedDeadline_.reset();
        } else if (auto found = watches_.find(key); found != watches_.end()) {
            auto handler = found->second.handler;  // the handler may unwatch itself
            const auto fired = fromEpollEvents(flags);
            running_.store(true, std::memory_order_relaxed);
            runTakenJob([handler, fired] { (*handler)(fired); });
            ran = true;
        }
    }
    return ran;
}

bool RunLoop::runPass(bool wait) {
    callObservers(RunLoopActivity::beforeSources);
    bool ran = runReadyJobs();
    ran = runDueTimers() || ran;
    ran = dispatchDescriptors(wait && !ran) || ran;
    ran = runReadyJobs() || ran;
    ran = runDueTimers() || ran;
    if (ran) ++activity_.wakeUps;
    return ran;
}

bool RunLoop::runOnce(bool wait) {
    assert(std::this_thread::get_id() == owner_);
    AwakeScope awake(*this);
    return runPass(wait);
}

void RunLoop::run() {
    AwakeScope awake(*this);
    while (!stopRequested_.exchange(false)) {
        runPass(true);
    }
}

void RunLoop::stop() {
    std::unique_lock lock(mutex_);
    stopRequested_ = true;
    signalWakeAfterUnlocking(lock);
}

void RunLoop::runUntilIdle() {
    AwakeScope awake(*this);
    bool ran = false;
    for (;;) {
        callObservers(RunLoopActivity::beforeSources);
        if (!(runReadyJobs() || runDueTimers() || dispatchDescriptors(false))) break;
        ran = true;
    }
    if (ran) ++activity_.wakeUps;
}

bool RunLoop::isIdle(ContinuousInstant now) const {
    std::lock_guard lock(mutex_);
    const bool runningElsewhere = running_.load(std::memory_order_acquire) && std::this_thread::get_id() != owner_;
    const auto earliest = earliestDeadlineLocked();
    const bool timerDue = earliest && *earliest <= now;
    return ready_.empty() && !timerDue && !runningElsewhere;
}

// The owner's own timers count too: those it posted in real time before virtual time began.
std::optional<ContinuousInstant> RunLoop::earliestDeadline() const {
    std::lock_guard lock(mutex_);
    return earliestDeadlineLocked();
}

std::optional<ContinuousInstant> RunLoop::earliestDeadlineLocked() const {
    auto earliest = timers_.earliestDeadline();
    const auto own = ownEarliestDeadline_.load(std::memory_order_relaxed);
    if (own != kNoDeadline && (!earliest || own < earliest->time_since_epoch().count())) {
        earliest = ContinuousInstant(Duration(own));
    }
    return earliest;
}

// Every other loop gets a wake-up: virtual time is for tests, and this needs no handshake with the clock. The owning
// thread is the one moving time; it looks at its timers before it next blocks.
void RunLoop::timeAdvanced() {
    std::unique_lock lock(mutex_);
    if (!isCurrent()) signalWakeAfterUnlocking(lock);
}

}  // namespace vell
