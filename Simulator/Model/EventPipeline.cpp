/*
 * Drives events through the tap stages: post queues an event and schedules pump, which enters a
 * stage, runs its taps and moves on until the event is delivered, dropped or set aside. The event
 * being worked on sits in `current_`. An active filter suspends the pump through
 * `awaitingVerdict_`; its verdict, its timeout or its removal schedules the pump again. Scheduled
 * callbacks and verdicts hold a weak pointer to `lifetime_`, so one that arrives after the
 * pipeline is gone does nothing.
 */
#include "Simulator/Model/EventPipeline.h"

#include <algorithm>

namespace vell::sim {

EventPipeline::EventPipeline(WorldScheduler& scheduler, Delivery delivery)
    : scheduler_(scheduler), delivery_(std::move(delivery)) {}

TapID EventPipeline::addTap(const TapRequest& request, TapHandler handler) {
    const TapID id = nextTap_++;
    taps_.emplace(id, Tap{request, std::move(handler)});
    auto& order = tapOrder_[request.location];
    // The order of this list is the order in which taps see an event: two taps appended as 1 and
    // 2, then 3 inserted at the head, run as 3, 1, 2.
    if (request.placement == TapPlacement::headInsert) {
        order.insert(order.begin(), id);
    } else {
        order.push_back(id);
    }
    return id;
}

void EventPipeline::removeTap(TapID tap) {
    const auto found = taps_.find(tap);
    if (found == taps_.end()) return;
    // Reads the location out of the tap, so it has to run before the tap is erased.
    std::erase(tapOrder_[found->second.request.location], tap);
    taps_.erase(found);
    // The event this tap was holding goes on unchanged at once instead of waiting for the timeout.
    if (awaitingVerdict_ && awaitedTap_ == tap) applyVerdict(verdictToken_, current_->event);
}

void EventPipeline::setTapEnabled(TapID tap, bool enabled) {
    const auto found = taps_.find(tap);
    // Only sets the flag: a wait already under way for this tap still ends by its verdict, its
    // timeout or its removal.
    if (found != taps_.end()) found->second.enabled = enabled;
}

std::optional<bool> EventPipeline::isTapEnabled(TapID tap) const {
    const auto found = taps_.find(tap);
    if (found == taps_.end()) return std::nullopt;
    return found->second.enabled;
}

std::vector<EventPipeline::TapState> EventPipeline::taps() const {
    std::vector<TapState> states;
    // The map is sorted by ID and IDs only rise, which gives oldest first.
    for (const auto& [id, tap] : taps_) states.push_back({id, tap.request, tap.enabled});
    return states;
}

void EventPipeline::post(Event event, TapLocation location) {
    queue_.push_back({std::move(event), location, {}, 0});
    schedulePump();
}

void EventPipeline::postAfter(Duration delay, Event event, TapLocation location) {
    // Keeps isIdle false while the event exists only inside the scheduled callback.
    ++scheduledPosts_;
    scheduler_.postAfter(delay, [this, event = std::move(event), location, alive = std::weak_ptr(lifetime_)]() mutable {
        if (!alive.lock()) return;
        --scheduledPosts_;
        post(std::move(event), location);
    });
}

void EventPipeline::processAnswersAgain(Pid pid) {
    const auto found = held_.find(pid);
    if (found == held_.end()) return;
    auto held = std::move(found->second);
    held_.erase(found);
    // Pushed to the front in reverse to keep their order: with A and B held and C queued, B goes
    // in first, then A, giving A, B, C. Each still carries its process location, so it resumes
    // there and does not repeat the earlier stages.
    for (auto flight = held.rbegin(); flight != held.rend(); ++flight) queue_.push_front(std::move(*flight));
    schedulePump();
}

void EventPipeline::processGone(Pid pid) { held_.erase(pid); }

void EventPipeline::schedulePump() {
    // Requests made before the pump runs share one scheduled run, which works through the whole
    // queue.
    if (pumpScheduled_) return;
    pumpScheduled_ = true;
    scheduler_.post([this, alive = std::weak_ptr(lifetime_)] {
        if (alive.lock()) pump();
    });
}

void EventPipeline::pump() {
    // Cleared before the loop so that a post or verdict made by a handler during this run can
    // schedule another.
    pumpScheduled_ = false;
    while (!awaitingVerdict_) {
        if (!current_) {
            if (queue_.empty()) return;
            InFlight next = std::move(queue_.front());
            queue_.pop_front();
            // May leave `current_` empty, when the event is held, lost or delayed; the loop then
            // takes the next one.
            enterStage(std::move(next));
            continue;
        }
        // False means a filter now has the event. The run that follows its verdict comes back here
        // with `current_` still set and goes on with the remaining taps.
        if (!runTaps()) return;
        finishStage();
    }
}

// The checks for a process stage go in order: an event for a process that is not answering is
// held, one for a deaf process is dropped, and a delay is served once. Only then does the event
// become `current_`.
void EventPipeline::enterStage(InFlight flight) {
    const bool isProcess = flight.at.kind == TapLocation::Kind::process;
    if (isProcess && !delivery_.isAnswering(flight.at.pid)) {
        held_[flight.at.pid].push_back(std::move(flight));
        return;
    }
    if (isProcess) {
        const Reception reception = delivery_.reception(flight.at.pid);
        if (reception.deaf) return;
        if (reception.delay > Duration::zero() && !flight.delayed) {
            // Marks the delay as served; without it the event would be put off again each time it
            // came back to this stage.
            flight.delayed = true;
            ++scheduledPosts_;
            scheduler_.postAfter(reception.delay, [this, flight = std::move(flight), alive = std::weak_ptr(lifetime_)] {
                if (!alive.lock()) return;
                --scheduledPosts_;
                queue_.push_back(flight);
                schedulePump();
            });
            return;
        }
    }
    // A copy of the list, so taps added while the event is in this stage do not see it here;
    // runTaps skips those removed meanwhile.
    flight.taps = tapsAt(flight.at);
    flight.next = 0;
    current_ = std::move(flight);
}

bool EventPipeline::runTaps() {
    while (current_->next < current_->taps.size()) {
        // Advanced before the handler is called, so that resuming after a verdict starts with the
        // next tap.
        const TapID id = current_->taps[current_->next++];
        const auto found = taps_.find(id);
        if (found == taps_.end() || !found->second.enabled) continue;
        // Tests the event as it stands now, since an earlier filter may have replaced it with one
        // of another type.
        if (!hasAny(found->second.request.mask, eventMaskBit(current_->event.type()))) continue;
        // Copied because the handler may remove its own tap, which would destroy the stored
        // function while it runs.
        const TapHandler handler = found->second.handler;
        if (found->second.request.options == TapOptions::listenOnly) {
            handler(current_->event, [](std::optional<Event>) {});
            continue;
        }
        // All of the waiting state is set before the handler runs, because the handler may answer
        // before it returns. Even then this returns false, and the pump that applyVerdict
        // scheduled carries on.
        awaitingVerdict_ = true;
        awaitedTap_ = id;
        // Ties a verdict to one wait: if wait 5 times out and wait 6 begins, a late answer to 5 no
        // longer matches and is ignored.
        const std::uint64_t token = ++verdictToken_;
        verdictTimer_ = scheduler_.postAfter(kTapTimeout, [this, token, alive = std::weak_ptr(lifetime_)] {
            if (alive.lock()) giveUpOnVerdict(token);
        });
        handler(current_->event, makeVerdict(token));
        return false;
    }
    return true;
}

void EventPipeline::finishStage() {
    InFlight flight = std::move(*current_);
    // Emptied before enterStage, which fills it again only if the event can go on now.
    current_.reset();
    switch (flight.at.kind) {
        case TapLocation::Kind::hid:
            flight.at = TapLocation::session();
            enterStage(std::move(flight));
            return;
        case TapLocation::Kind::session:
            flight.at = TapLocation::annotatedSession();
            enterStage(std::move(flight));
            return;
        case TapLocation::Kind::annotatedSession: {
            const auto target = delivery_.route(flight.event);
            // With no target the event ends here, and no global monitor sees it.
            if (!target) return;
            flight.at = TapLocation::process(*target);
            enterStage(std::move(flight));
            return;
        }
        case TapLocation::Kind::process:
            // enterStage makes its answering, deaf and delay checks for the process stage only, so
            // they are not repeated here.
            flight.at = TapLocation::localMonitor(flight.at.pid);
            enterStage(std::move(flight));
            return;
        case TapLocation::Kind::localMonitor:
            notifyGlobalMonitors(flight.at.pid, flight.event);
            delivery_.deliver(flight.at.pid, flight.event);
            return;
        case TapLocation::Kind::globalMonitor:
            return;
    }
}

void EventPipeline::notifyGlobalMonitors(Pid target, const Event& event) {
    std::vector<TapHandler> observers;
    for (const auto& [location, order] : tapOrder_) {
        if (location.kind != TapLocation::Kind::globalMonitor || location.pid == target) continue;
        for (const TapID id : order) {
            // Relies on addTap and removeTap keeping both maps in step; at() would throw for an ID
            // that is listed but no longer stored.
            const Tap& tap = taps_.at(id);
            if (tap.enabled && hasAny(tap.request.mask, eventMaskBit(event.type()))) observers.push_back(tap.handler);
        }
    }
    // A handler may add or remove monitors.
    for (const TapHandler& observe : observers) observe(event, [](std::optional<Event>) {});
}

TapVerdict EventPipeline::makeVerdict(std::uint64_t token) {
    return [this, token, alive = std::weak_ptr(lifetime_)](std::optional<Event> event) {
        if (alive.lock()) applyVerdict(token, std::move(event));
    };
}

void EventPipeline::applyVerdict(std::uint64_t token, std::optional<Event> event) {
    // Only the first answer to the current wait counts; repeated ones and those after a timeout
    // fall out here.
    if (!awaitingVerdict_ || token != verdictToken_) return;
    scheduler_.cancel(verdictTimer_);
    awaitingVerdict_ = false;
    if (event) {
        current_->event = std::move(*event);
    } else {
        // An empty verdict drops the event, so the next pump starts on a new one from the queue.
        current_.reset();
    }
    schedulePump();
}

void EventPipeline::giveUpOnVerdict(std::uint64_t token) {
    if (!awaitingVerdict_ || token != verdictToken_) return;
    // Leaves `current_` in place, so the event continues unchanged with the taps after this one.
    awaitingVerdict_ = false;
    const auto found = taps_.find(awaitedTap_);
    // A local monitor is the application's own code, run as it takes its events: the Mac never switches it off.
    // A slow one lets this event go on unchanged, so that it holds nobody's input, and sees every later one.
    if (found != taps_.end() && found->second.request.location.kind != TapLocation::Kind::localMonitor) {
        // Switched off before its handler is told, so that a handler that answers the notice by
        // enabling the tap again has the last word.
        found->second.enabled = false;
        const TapHandler handler = found->second.handler;
        handler(Event(EventType::tapDisabledByTimeout), [](std::optional<Event>) {});
    }
    schedulePump();
}

std::vector<TapID> EventPipeline::tapsAt(TapLocation location) const {
    const auto found = tapOrder_.find(location);
    return found == tapOrder_.end() ? std::vector<TapID>{} : found->second;
}

}  // namespace vell::sim
