#include "Vell/Input/RunLoopLocalEventMonitor.h"

#include "Platform/AppKit/Application.h"

#include <memory>
#include <vector>

namespace vell {

namespace {

// Dequeuing never waits, so the mode it names is the default one whatever the monitor's own.
std::vector<Event> takeQueuedEvents(Application& application) {
    std::vector<Event> events;
    while (auto event = application.nextEvent(kAnyEventMask, RunLoopMode::defaultMode)) {
        events.push_back(std::move(*event));
    }
    return events;
}

// Every event is decided before any goes back, so events the handler posts itself queue ahead of the kept ones.
void filterApplicationQueue(EventMask mask, const RunLoopLocalEventMonitor::Handler& handler) {
    auto& application = Application::shared();
    std::vector<Event> kept;
    for (auto& event : takeQueuedEvents(application)) {
        auto decided = hasAny(mask, eventMaskBit(event.type())) ? handler(event) : std::optional(std::move(event));
        if (decided) kept.push_back(std::move(*decided));
    }
    for (auto& event : kept) application.postEvent(std::move(event), false);
}

}  // namespace

RunLoopLocalEventMonitor::RunLoopLocalEventMonitor(EventMask mask, RunLoopMode mode, Handler handler)
    : runLoop_(RunLoop::current()),
      mode_(mode),
      observer_(RunLoopActivity::beforeSources, 0,
                [mask, handler = std::move(handler)] { filterApplicationQueue(mask, handler); }) {}

void RunLoopLocalEventMonitor::schedule() {
    if (runLoop_) observer_.add(*runLoop_, mode_);
}

void RunLoopLocalEventMonitor::unschedule() {
    if (runLoop_) observer_.remove(*runLoop_, mode_);
}

// A subscriber's own monitor, made on first use, whose handler only looks. The subscriber goes when cancelled, so
// that an event on its way in the same pass finds nobody.
class RunLoopLocalEventMonitor::RunLoopLocalEventPublisher::RunLoopLocalEventSubscription
    : public std::enable_shared_from_this<RunLoopLocalEventSubscription> {
public:
    RunLoopLocalEventSubscription(EventMask mask, RunLoopMode mode, Receiver<Event> subscriber)
        : mask_(mask), mode_(mode), subscriber_(std::make_shared<const Receiver<Event>>(std::move(subscriber))) {}

    RunLoopLocalEventMonitor& monitor() {
        if (!monitor_) monitor_ = std::make_unique<RunLoopLocalEventMonitor>(mask_, mode_, handler());
        return *monitor_;
    }

    void cancel() {
        monitor().unschedule();
        subscriber_.reset();
    }

private:
    // The subscriber is held for the call, which may cancel it.
    Handler handler() {
        return [weak = weak_from_this()](const Event& event) -> std::optional<Event> {
            const auto self = weak.lock();
            if (const auto subscriber = self ? self->subscriber_ : nullptr) (*subscriber)(event);
            return event;
        };
    }

    const EventMask mask_;
    const RunLoopMode mode_;
    std::shared_ptr<const Receiver<Event>> subscriber_;
    std::unique_ptr<RunLoopLocalEventMonitor> monitor_;
};

Subscription RunLoopLocalEventMonitor::RunLoopLocalEventPublisher::sink(Receiver<Event> receiver) const {
    auto subscription = std::make_shared<RunLoopLocalEventSubscription>(mask_, mode_, std::move(receiver));
    subscription->monitor().schedule();
    return Subscription([subscription] { subscription->cancel(); });
}

}  // namespace vell
