#pragma once

#include "Platform/Concurrency/Subscription.h"
#include "Platform/Events/Event.h"
#include "Vell/Input/EventMonitorProtocol.h"

#include <functional>
#include <memory>
#include <optional>
#include <string_view>

namespace vell {

class EventSystem;

// A watch on the person's mouse and keyboard events of one mask: inside the application (local: sees the events
// handed to it and may change or swallow them), outside it (global: sees copies of those handed to others), or
// both (universal, both halves or neither), on the event system it is given. Made stopped; `start` installs. Copies share one state, so starting
// or stopping any copy acts on the same system monitors, and the last copy to go removes them.
//
// A monitor the system refuses stays stopped, with an ERROR line naming the mask; `restartIfNeeded` installs it
// again.
class EventMonitor final : public EventMonitorProtocol {
public:
    enum class Scope { local, global, universal };
    // Answers the event to deliver, or nothing to swallow it.
    using LocalHandler = std::function<std::optional<Event>(const Event&)>;
    using GlobalHandler = std::function<void(const Event&)>;

    static EventMonitor local(EventSystem& events, EventMask mask, LocalHandler handler);
    static EventMonitor global(EventSystem& events, EventMask mask, GlobalHandler handler);
    // The handler decides for the local half; the global half ignores what it answers.
    static EventMonitor universal(EventSystem& events, EventMask mask, LocalHandler handler);
    // A monitor that only watches: its local half delivers every event unchanged.
    EventMonitor(EventSystem& events, EventMask mask, Scope scope, GlobalHandler handler);

    void start() override;
    void stop() override;
    // Logs and installs again what is missing; whether the monitor runs afterwards.
    bool restartIfNeeded() override;
    bool isRunning() const;
    Scope scope() const;

    // Events of a mask as a stream: each subscriber gets its own monitor, started as it subscribes, and every
    // event as it comes, on the main run loop. Cancelling stops that monitor; later events are dropped.
    class EventPublisher {
    public:
        EventPublisher(EventSystem& events, EventMask mask, Scope scope) : events_(events), mask_(mask), scope_(scope) {}
        Subscription sink(GlobalHandler receiver) const;

    private:
        EventSystem& events_;
        EventMask mask_;
        Scope scope_;
    };

private:
    struct State;
    explicit EventMonitor(std::shared_ptr<State> state) : state_(std::move(state)) {}

    std::shared_ptr<State> state_;
};

// "local", "global" or "universal".
std::string_view text(EventMonitor::Scope scope);

}  // namespace vell
