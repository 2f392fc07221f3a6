#pragma once

#include "Simulator/Model/EventTapTypes.h"
#include "Simulator/Model/WorldScheduler.h"

#include <deque>
#include <map>
#include <memory>
#include <vector>

namespace vell::sim {

// Carries posted events, one at a time and in the order they were posted, through the taps of the location
// they were posted to. An event passes the stages before routing in order (HID, session, annotated session) from
// the one it was posted to, then goes to the process the window server routes it to, through that process's
// taps and local monitors, and is handed to it, the other processes' global monitors seeing a copy. A process that
// stops answering holds its events, taps and all, until it answers again.
class EventPipeline {
public:
    struct Reception {
        bool deaf = false;
        Duration delay{};
    };
    // The world's part beyond the taps.
    struct Delivery {
        std::function<std::optional<Pid>(Event&)> route;  // the process a routed event goes to, if any
        std::function<bool(Pid)> isAnswering;
        std::function<void(Pid, const Event&)> deliver;
        // How events reach an answering process: lost on the way (`deaf`), or a delay later (none: at once).
        std::function<Reception(Pid)> reception = [](Pid) { return Reception{}; };
    };

    // An active filter that has not answered by then is switched off and the event passes unchanged; a local
    // monitor stays on.
    static constexpr Duration kTapTimeout = std::chrono::seconds(1);

    EventPipeline(WorldScheduler& scheduler, Delivery delivery);

    // A tap or monitor as the pipeline holds it.
    struct TapState {
        TapID id = 0;
        TapRequest request;
        bool enabled = true;
    };

    TapID addTap(const TapRequest& request, TapHandler handler);
    void removeTap(TapID tap);
    void setTapEnabled(TapID tap, bool enabled);
    std::optional<bool> isTapEnabled(TapID tap) const;
    // Every tap and monitor, oldest first.
    std::vector<TapState> taps() const;

    void post(Event event, TapLocation location);
    void postAfter(Duration delay, Event event, TapLocation location);

    // Nothing posted is on its way: no event waits to be posted, passes a tap or waits out a slow process's
    // delay. Events held for a process that does not answer wait for it and do not count.
    bool isIdle() const { return queue_.empty() && !current_ && !awaitingVerdict_ && scheduledPosts_ == 0; }

    // A process answers again: what it held goes first.
    void processAnswersAgain(Pid pid);
    void processGone(Pid pid);

private:
    struct Tap {
        TapRequest request;
        TapHandler handler;
        bool enabled = true;
    };
    struct InFlight {
        Event event;
        TapLocation at;
        std::vector<TapID> taps;
        std::size_t next = 0;
        bool delayed = false;  // already held back for a slow process
    };

    void schedulePump();
    void pump();
    void enterStage(InFlight flight);
    bool runTaps();
    void finishStage();
    // Copies of an event handed to `target` for the global monitors of every other process.
    void notifyGlobalMonitors(Pid target, const Event& event);
    void applyVerdict(std::uint64_t token, std::optional<Event> event);
    void giveUpOnVerdict(std::uint64_t token);
    TapVerdict makeVerdict(std::uint64_t token);
    std::vector<TapID> tapsAt(TapLocation location) const;

    WorldScheduler& scheduler_;
    Delivery delivery_;
    std::map<TapID, Tap> taps_;
    std::map<TapLocation, std::vector<TapID>> tapOrder_;
    TapID nextTap_ = 1;

    std::deque<InFlight> queue_;
    std::optional<InFlight> current_;
    std::map<Pid, std::deque<InFlight>> held_;
    bool pumpScheduled_ = false;
    int scheduledPosts_ = 0;  // posted with a delay, or held back for a slow process, and not yet queued

    bool awaitingVerdict_ = false;
    std::uint64_t verdictToken_ = 0;
    TapID awaitedTap_ = 0;
    TimerId verdictTimer_ = 0;
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
};

}  // namespace vell::sim
