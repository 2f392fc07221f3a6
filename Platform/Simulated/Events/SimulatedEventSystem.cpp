#include "Platform/Simulated/Events/SimulatedEventSystem.h"

#include "Simulator/Protocol/CallNames.h"
#include "Simulator/Protocol/Codec.h"

namespace vell {

namespace calls = sim::callNames::events;

namespace {

using nlohmann::json;

sim::TapLocation simulated(EventTapLocation location) {
    switch (location.kind) {
        case EventTapLocation::Kind::hid: return sim::TapLocation::hid();
        case EventTapLocation::Kind::session: return sim::TapLocation::session();
        case EventTapLocation::Kind::annotatedSession: return sim::TapLocation::annotatedSession();
        case EventTapLocation::Kind::process: return sim::TapLocation::process(location.pid);
    }
    return sim::TapLocation::session();
}

json encode(EventTapLocation location) { return sim::codec::encode(simulated(location)); }

class SimulatedEventTap final : public EventTapPort {
public:
    SimulatedEventTap(sim::Link& link, std::uint64_t tap, std::shared_ptr<SimulatedEventSystem::Callbacks> callbacks)
        : link_(link), tap_(tap), callbacks_(std::move(callbacks)) {}
    ~SimulatedEventTap() override { invalidate(); }

    void setEnabled(bool enabled) override {
        if (valid_) link_.call(calls::setTapEnabled, {{"tap", tap_}, {"enabled", enabled}});
    }

    bool isEnabled() override {
        if (!valid_) return false;
        const sim::Reply reply = link_.call(calls::isTapEnabled, {{"tap", tap_}});
        return reply.ok() && reply.result.is_boolean() && reply.result.get<bool>();
    }

    void invalidate() override {
        if (!valid_) return;
        valid_ = false;
        callbacks_->erase(tap_);
        link_.call(calls::removeTap, {{"tap", tap_}});
    }

private:
    sim::Link& link_;
    std::uint64_t tap_;
    std::shared_ptr<SimulatedEventSystem::Callbacks> callbacks_;
    bool valid_ = true;
};

}  // namespace

SimulatedEventSystem::SimulatedEventSystem(sim::Link& link)
    : link_(link), pushHandler_(link.addPushHandler("tap", [this](const json& push) { answer(push); })) {}

SimulatedEventSystem::~SimulatedEventSystem() { link_.removePushHandler(pushHandler_); }

void SimulatedEventSystem::post(const Event& event, EventTapLocation location) {
    link_.call(calls::post, {{"event", sim::codec::encode(event)}, {"location", encode(location)}});
}

std::unique_ptr<EventTapPort> SimulatedEventSystem::createTap(EventTapLocation location, EventTapPlacement placement,
                                                          EventTapOptions options, EventMask mask, EventTapCallback callback) {
    const sim::Reply reply = link_.call(calls::createTap, {{"location", encode(location)},
                                                             {"placement", placement == EventTapPlacement::headInsert ? "head" : "tail"},
                                                             {"listenOnly", options == EventTapOptions::listenOnly},
                                                             {"mask", mask}});
    if (!reply.ok()) return nullptr;
    const auto tap = reply.result.get<std::uint64_t>();
    (*callbacks_)[tap] = std::move(callback);
    return std::make_unique<SimulatedEventTap>(link_, tap, callbacks_);
}

double SimulatedEventSystem::secondsSinceLastEventType(EventSourceStateID state, std::optional<EventType> type) {
    const sim::Reply reply = link_.call(calls::secondsSinceLastEventType,
                                        {{"state", static_cast<std::int32_t>(state)},
                                         {"type", type ? json(static_cast<std::uint32_t>(*type)) : json()}});
    return reply.ok() && reply.result.is_number() ? reply.result.get<double>() : 0;
}

// A state the simulator cannot read holds nothing down.
EventFlags SimulatedEventSystem::flagsState(EventSourceStateID state) {
    const sim::Reply reply = link_.call(calls::flagsState, {{"state", static_cast<std::int32_t>(state)}});
    return reply.ok() && reply.result.is_number_unsigned() ? static_cast<EventFlags>(reply.result.get<std::uint64_t>())
                                                            : EventFlags{};
}

bool SimulatedEventSystem::buttonState(EventSourceStateID state, std::uint32_t button) {
    const sim::Reply reply =
        link_.call(calls::buttonState, {{"state", static_cast<std::int32_t>(state)}, {"button", button}});
    return reply.ok() && reply.result.is_boolean() && reply.result.get<bool>();
}

std::optional<EventSource> SimulatedEventSystem::createEventSource(EventSourceStateID state) {
    if (!link_.call(calls::createSource, {{"state", static_cast<std::int32_t>(state)}}).ok()) return std::nullopt;
    return EventSource(state);
}

std::optional<Event> SimulatedEventSystem::createEvent() {
    const sim::Reply reply = link_.call(sim::callNames::cursor::location);
    if (!reply.ok()) return std::nullopt;
    try {
        return Event(EventType::null, sim::codec::decodePoint(reply.result));
    } catch (const std::exception&) {
        return std::nullopt;  // no location, or not one
    }
}

// Runs the tap's callback and, for an active tap, sends its verdict back.
void SimulatedEventSystem::answer(const json& push) {
    const auto sequence = push.at("sequence").get<std::uint64_t>();
    const Event event = sim::codec::decodeEvent(push.at("event"));
    const auto found = callbacks_->find(push.at("tap").get<std::uint64_t>());
    std::optional<Event> verdict = event;
    if (found != callbacks_->end()) {
        const EventTapCallback callback = found->second;
        verdict = callback(event);
    }
    if (sequence == 0) return;
    link_.send(calls::tapVerdict, {{"sequence", sequence}, {"event", verdict ? sim::codec::encode(*verdict) : json()}});
}

}  // namespace vell
