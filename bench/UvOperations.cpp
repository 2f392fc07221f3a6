#include "bench/ComparedLoop.h"

#include <uv.h>

#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace vell::bench {

namespace {

// libuv has no job queue: posting to a loop from any thread is a locked queue plus an async handle, the way
// libuv programs do it.
class UvMailbox {
public:
    explicit UvMailbox(uv_loop_t* loop) {
        uv_async_init(loop, &async_, &UvMailbox::runJobs);
        async_.data = this;
    }
    // On the loop's thread, once no other thread runs the loop.
    ~UvMailbox() {
        close();
        uv_run(async_.loop, UV_RUN_DEFAULT);
    }
    UvMailbox(const UvMailbox&) = delete;
    UvMailbox& operator=(const UvMailbox&) = delete;

    void post(std::function<void()> job) {
        {
            std::lock_guard lock(mutex_);
            jobs_.push_back(std::move(job));
        }
        uv_async_send(&async_);
    }

    // On the loop's thread: the loop ends once nothing else keeps it alive.
    void close() {
        auto* handle = reinterpret_cast<uv_handle_t*>(&async_);
        if (!uv_is_closing(handle)) uv_close(handle, nullptr);
    }

private:
    static void runJobs(uv_async_t* async) {
        auto* self = static_cast<UvMailbox*>(async->data);
        {
            std::lock_guard lock(self->mutex_);
            self->jobs_.swap(self->running_);
        }
        for (auto& job : self->running_) job();
        self->running_.clear();
    }

    uv_async_t async_{};
    std::mutex mutex_;
    std::vector<std::function<void()>> jobs_;
    std::vector<std::function<void()>> running_;
};

// A loop of its own; whoever made a handle on it has closed it by the time the loop goes.
class UvLoop {
public:
    UvLoop() { uv_loop_init(&loop_); }
    ~UvLoop() { uv_loop_close(&loop_); }
    UvLoop(const UvLoop&) = delete;
    UvLoop& operator=(const UvLoop&) = delete;

    uv_loop_t* get() { return &loop_; }

private:
    uv_loop_t loop_{};
};

void timerScheduleAndCancel(benchmark::State& state) {
    UvLoop loop;
    uv_timer_t timer{};
    uv_timer_init(loop.get(), &timer);
    for (auto _ : state) {
        uv_timer_start(&timer, [](uv_timer_t*) {}, 10'000, 0);
        uv_timer_stop(&timer);
    }
    uv_close(reinterpret_cast<uv_handle_t*>(&timer), nullptr);
    uv_run(loop.get(), UV_RUN_DEFAULT);
}

void postAndRun(benchmark::State& state) {
    UvLoop loop;
    UvMailbox mailbox(loop.get());
    for (auto _ : state) {
        mailbox.post([] {});
        uv_run(loop.get(), UV_RUN_NOWAIT);
    }
}

void crossThreadRoundTrip(benchmark::State& state) {
    UvLoop here;
    UvLoop there;
    UvMailbox hereMailbox(here.get());
    UvMailbox thereMailbox(there.get());
    std::thread thread([&] { uv_run(there.get(), UV_RUN_DEFAULT); });
    bool returned = false;
    for (auto _ : state) {
        returned = false;
        thereMailbox.post([&] { hereMailbox.post([&] { returned = true; }); });
        while (!returned) uv_run(here.get(), UV_RUN_ONCE);
    }
    thereMailbox.post([&] { thereMailbox.close(); });
    thread.join();
}

}  // namespace

ComparedLoop uvLoop() { return {"libuv", timerScheduleAndCancel, postAndRun, crossThreadRoundTrip}; }

}  // namespace vell::bench
