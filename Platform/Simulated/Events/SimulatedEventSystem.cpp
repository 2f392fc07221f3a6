/*
 * Posts events, makes taps and monitors and asks about input state by calls over the link.
 * createTap and addMonitor file a callback under the number the simulator returns and hand out a
 * port that removes it again. A push for that number goes through readTappedEvent to answer, which
 * runs the callback and sends its verdict back under the push's sequence number. The ports and the
 * event system share one Callbacks table, whose answering state decides which of them sends
 * removeTap.
 */
#include "Platform/Simulated/Events/SimulatedEventSystem.h"

#include "Platform/Coding/ExactInteger.h"
#include "Simulator/Protocol/CallNames.h"
#include "Simulator/Protocol/Codec.h"

#include <utility>

namespace vell {

namespace eventCalls = sim::callNames::events;

namespace {

using nlohmann::json;

// Only a process location carries its pid along. A kind outside the four enumerators falls through
// to the session.
sim::TapLocation simulated(EventTapLocation location) {
    switch (location.kind) {
        case EventTapLocation::Kind::hid: return sim::TapLocation::hid();
        case EventTapLocation::Kind::session: return sim::TapLocation::session();
        case EventTapLocation::Kind::annotatedSession: return sim::TapLocation::annotatedSession();
        case EventTapLocation::Kind::process: return sim::TapLocation::process(location.pid);
    }
    return sim::TapLocation::session();
}

json encodeTapLocation(EventTapLocation location) { return sim::codec::encode(simulated(location)); }

std::optional<SimulatedEventSystem::TappedEvent> readTappedEvent(const json& push) {
    return SimulatedEventSystem::TappedEvent{requireExactInteger<std::uint64_t>(push.at("tap")),
                                             requireExactInteger<std::uint64_t>(push.at("sequence")),
                                             sim::codec::decodeEvent(push.at("event"))};
}

// The owner's handle on one tap, whose number goes into each call it makes. The destructor
// invalidates, so letting go of the port removes the tap, and an invalidated port makes no further
// calls.
class SimulatedEventTap final : public EventTapPort {
public:
    SimulatedEventTap(sim::Link& link, std::uint64_t tap, std::shared_ptr<SimulatedEventSystem::Callbacks> callbacks)
        : link_(link), tap_(tap), callbacks_(std::move(callbacks)) {}
    ~SimulatedEventTap() override { invalidate(); }

    void setEnabled(bool enabled) override {
        if (valid_) link_.call(eventCalls::setTapEnabled, {{"tap", tap_}, {"enabled", enabled}});
    }

    bool isEnabled() override {
        const auto enabled = enabledState();
        // Both tests are needed: a disabled tap gives an optional that holds false, which by
        // itself would count as true.
        return enabled && *enabled;
    }

    // The simulated Mac knows no state for a tap it removed.
    bool isValid() override { return enabledState().has_value(); }

    void invalidate() override {
        if (!valid_) return;
        // Cleared before the removal, so that a second invalidate, or the destructor after an
        // explicit one, sends nothing.
        valid_ = false;
        // On false the tap's own callback is being answered, and answer sends removeTap once that
        // callback has returned.
        if (callbacks_->removeUnlessAnswering(tap_)) link_.call(eventCalls::removeTap, {{"tap", tap_}});
    }

private:
    // None means the port was invalidated, the call failed or the result was no boolean. isValid
    // relies on this to tell a removed tap from a disabled one.
    std::optional<bool> enabledState() {
        if (!valid_) return std::nullopt;
        const sim::Reply reply = link_.call(eventCalls::isTapEnabled, {{"tap", tap_}});
        if (!reply.ok() || !reply.result.is_boolean()) return std::nullopt;
        return reply.result.get<bool>();
    }

    // Only a reference: the link must outlive the port, since even the destructor may call through
    // it.
    sim::Link& link_;
    std::uint64_t tap_;
    // Shared ownership keeps the table alive for as long as a port may still have to remove itself
    // from it.
    std::shared_ptr<SimulatedEventSystem::Callbacks> callbacks_;
    // Tells only whether this port was invalidated; isValid asks the simulator as well.
    bool valid_ = true;
};

// A monitor is a tap of the simulated Mac's on what reaches the processes, removed as a tap is.
class SimulatedEventMonitor final : public EventMonitorPort {
public:
    SimulatedEventMonitor(sim::Link& link, std::uint64_t tap, std::shared_ptr<SimulatedEventSystem::Callbacks> callbacks)
        : tap_(link, tap, std::move(callbacks)) {}

private:
    // Destroying this member is what removes the monitor, as the monitor has no call of its own.
    SimulatedEventTap tap_;
};

}  // namespace

// callbacks_ is declared before pushHandler_, so the table exists when the handler that uses it is
// registered.
SimulatedEventSystem::SimulatedEventSystem(sim::Link& link)
    : link_(link),
      pushHandler_(link.addPushReader("tap", readTappedEvent, [this](const TappedEvent& tapped) { answer(tapped); })) {}

// The handler captures this, so it has to be unregistered before the members go.
SimulatedEventSystem::~SimulatedEventSystem() { link_.removePushHandler(pushHandler_); }

void SimulatedEventSystem::post(const Event& event, EventTapLocation location) {
    link_.call(eventCalls::post, {{"event", sim::codec::encode(event)}, {"location", encodeTapLocation(location)}});
}

// Returns null when the simulator refuses the tap. The tap is requested with "enabled" false and
// its callback is filed before the caller gets the port, so the callback is in place by the time
// setEnabled can be called.
std::unique_ptr<EventTapPort> SimulatedEventSystem::createTap(EventTapLocation location, EventTapPlacement placement,
                                                          EventTapOptions options, EventMask mask, EventTapCallback callback) {
    const sim::Reply reply = link_.call(eventCalls::createTap, {{"location", encodeTapLocation(location)},
                                                                {"placement", placement == EventTapPlacement::headInsert ? "head" : "tail"},
                                                                {"listenOnly", options == EventTapOptions::listenOnly},
                                                                {"mask", mask},
                                                                {"enabled", false}});
    if (!reply.ok()) return nullptr;
    const auto tap = reply.result.get<std::uint64_t>();
    callbacks_->add(tap, std::move(callback));
    return std::make_unique<SimulatedEventTap>(link_, tap, callbacks_);
}

std::unique_ptr<EventMonitorPort> SimulatedEventSystem::addLocalMonitor(EventMask mask, LocalEventMonitorHandler handler) {
    return addMonitor("local", mask, std::move(handler));
}

std::unique_ptr<EventMonitorPort> SimulatedEventSystem::addGlobalMonitor(EventMask mask,
                                                                         GlobalEventMonitorHandler handler) {
    // Fits a handler without a result to the tap callback type. Returning the event as it came
    // means a global monitor can neither change nor drop it.
    return addMonitor("global", mask, [handler = std::move(handler)](const Event& event) -> std::optional<Event> {
        handler(event);
        return event;
    });
}

// Monitors are filed in the same table as taps, so the simulator's numbers must not repeat between
// the two. Returns null when the simulator refuses.
std::unique_ptr<EventMonitorPort> SimulatedEventSystem::addMonitor(std::string_view scope, EventMask mask,
                                                                   EventTapCallback callback) {
    const sim::Reply reply = link_.call(eventCalls::addMonitor, {{"scope", scope}, {"mask", mask}});
    if (!reply.ok()) return nullptr;
    const auto monitor = reply.result.get<std::uint64_t>();
    callbacks_->add(monitor, std::move(callback));
    return std::make_unique<SimulatedEventMonitor>(link_, monitor, callbacks_);
}

// Without a type, "type" travels as null. The variant for several types below makes the same call
// with a "mask" in its place.
double SimulatedEventSystem::secondsSinceLastEventType(EventSourceStateID state, std::optional<EventType> type) {
    return secondsSinceLastInput({{"state", static_cast<std::int32_t>(state)},
                                  {"type", type ? json(static_cast<std::uint32_t>(*type)) : json()}});
}

double SimulatedEventSystem::secondsSinceLastEventOfTypes(EventSourceStateID state, EventMask types) {
    return secondsSinceLastInput(
        {{"state", static_cast<std::int32_t>(state)}, {"mask", static_cast<std::uint64_t>(types)}});
}

// An answer the simulator cannot give reads as input just now.
double SimulatedEventSystem::secondsSinceLastInput(json arguments) {
    const sim::Reply reply = link_.call(eventCalls::secondsSinceLastEventType, std::move(arguments));
    return reply.ok() && reply.result.is_number() ? reply.result.get<double>() : 0;
}

// The system's default when the simulator cannot be asked.
double SimulatedEventSystem::doubleClickInterval() {
    const sim::Reply reply = link_.call(eventCalls::doubleClickInterval, nlohmann::json::object());
    return reply.ok() && reply.result.is_number() ? reply.result.get<double>() : 0.5;
}

// A state the simulator cannot read holds nothing down.
EventFlags SimulatedEventSystem::flagsState(EventSourceStateID state) {
    const sim::Reply reply = link_.call(eventCalls::flagsState, {{"state", static_cast<std::int32_t>(state)}});
    // The unsigned test also turns away results such as -1 or 1.5, which then read as no flags.
    return reply.ok() && reply.result.is_number_unsigned() ? static_cast<EventFlags>(reply.result.get<std::uint64_t>())
                                                            : EventFlags{};
}

// A failed call or a result that is not a boolean reads as a button that is up.
bool SimulatedEventSystem::buttonState(EventSourceStateID state, std::uint32_t button) {
    const sim::Reply reply =
        link_.call(eventCalls::buttonState, {{"state", static_cast<std::int32_t>(state)}, {"button", button}});
    return reply.ok() && reply.result.is_boolean() && reply.result.get<bool>();
}

// The simulator only decides whether the source may exist; the EventSource itself is built here
// from the state.
std::optional<EventSource> SimulatedEventSystem::createEventSource(EventSourceStateID state) {
    if (!link_.call(eventCalls::createSource, {{"state", static_cast<std::int32_t>(state)}}).ok()) return std::nullopt;
    return EventSource(state);
}

// Places a null event at the pointer's present location, which is why it asks for the cursor
// instead of making a createEvent call. Without a readable location there is no event.
std::optional<Event> SimulatedEventSystem::createEvent() {
    const sim::Reply reply = link_.call(sim::callNames::cursor::location);
    if (!reply.ok()) return std::nullopt;
    try {
        return Event(EventType::null, sim::codec::decodePoint(reply.result));
    } catch (const std::exception&) {
        return std::nullopt;  // no location, or not one
    }
}

// The simulator is asked with the source's state and the type only. Once it agrees, the source
// builds the event here with the location and button, which are not sent.
std::optional<Event> SimulatedEventSystem::createMouseEvent(const EventSource& source, EventType type, Point location,
                                                            MouseButton button) {
    const json arguments = {{"state", static_cast<std::int32_t>(source.stateID())},
                            {"type", static_cast<std::uint32_t>(type)}};
    if (!link_.call(eventCalls::createEvent, arguments).ok()) return std::nullopt;
    return source.mouseEvent(type, location, button);
}

// Unlike createEvent, this asks leave by a createEvent call and sets no location.
std::optional<Event> SimulatedEventSystem::createNullEvent() {
    if (!link_.call(eventCalls::createEvent, {{"type", static_cast<std::uint32_t>(EventType::null)}}).ok()) {
        return std::nullopt;
    }
    return Event(EventType::null);
}

// Filing a number again replaces its callback.
void SimulatedEventSystem::Callbacks::add(std::uint64_t tap, EventTapCallback callback) {
    const std::lock_guard lock(mutex);
    byTap[tap] = std::move(callback);
}

bool SimulatedEventSystem::Callbacks::removeUnlessAnswering(std::uint64_t tap) {
    const std::lock_guard lock(mutex);
    // Erased in either case, so no later event starts this callback; the return value only settles
    // who sends removeTap.
    byTap.erase(tap);
    if (answering != tap) return true;
    answeringRemoved = true;
    return false;
}

// Returns a copy of the callback, because a callback that removes its own tap erases the table's
// entry while it runs. The turn also saves the interrupted state: if tap 5 is answered while tap
// 3's callback runs, the turn holds outer 3 and its removed flag, and answering becomes 5 with the
// flag cleared.
std::optional<SimulatedEventSystem::Callbacks::Turn> SimulatedEventSystem::Callbacks::beginAnswer(std::uint64_t tap) {
    const std::lock_guard lock(mutex);
    const auto found = byTap.find(tap);
    if (found == byTap.end()) return std::nullopt;
    // A callback may run a nested loop that answers other events.
    Turn turn{.callback = found->second, .outer = answering, .outerRemoved = answeringRemoved};
    answering = tap;
    answeringRemoved = false;
    return turn;
}

// Turns must end in the reverse order of their beginning, since each puts back what it saved.
bool SimulatedEventSystem::Callbacks::endAnswer(const Turn& turn) {
    const std::lock_guard lock(mutex);
    answering = turn.outer;
    // Hands out the ending turn's flag and restores the outer one in one step: if tap 5 removed
    // itself inside tap 3's callback, this returns true and leaves false for tap 3.
    return std::exchange(answeringRemoved, turn.outerRemoved);
}

// Runs the tap's callback and, for an active tap, sends its verdict back.
void SimulatedEventSystem::answer(const TappedEvent& tapped) {
    // Starts as the event itself, so a push for a tap that is no longer in the table is answered
    // with the event unchanged instead of leaving its sequence without a verdict.
    std::optional<Event> verdict = tapped.event;
    if (const auto turn = callbacks_->beginAnswer(tapped.tap)) {
        verdict = turn->callback(tapped.event);
        if (callbacks_->endAnswer(*turn)) {
            sendVerdict(tapped, verdict);
            // The port left this call out because its callback was running; the verdict has to go
            // first.
            link_.call(eventCalls::removeTap, {{"tap", tapped.tap}});
            return;
        }
    }
    sendVerdict(tapped, verdict);
}

void SimulatedEventSystem::sendVerdict(const TappedEvent& tapped, const std::optional<Event>& verdict) {
    if (tapped.sequence == 0) return;
    // A callback that returned no event has its verdict sent with a null "event", distinct from
    // the unchanged event sent when no callback was found.
    link_.send(eventCalls::tapVerdict,
               {{"sequence", tapped.sequence}, {"event", verdict ? sim::codec::encode(*verdict) : json()}});
}

}  // namespace vell
