#pragma once

#include "Platform/Accessibility/AXObserverTypes.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <variant>

namespace vell {

class RunLoop;
class SimulatedObserverHub;

// A platform observer of the simulated Mac: the simulator's number for it, the callback, and the run loop its
// source is in. Notifications are posted to that loop and dropped if the source has left it by the time they
// would run.
class SimulatedObserver final : public AXPlatformObserver, public std::enable_shared_from_this<SimulatedObserver> {
public:
    using Callback = std::variant<AXObserverCallback, AXObserverCallbackWithInfo>;

    SimulatedObserver(std::uint64_t id, Callback callback, std::weak_ptr<SimulatedObserverHub> hub);
    // Tells the simulator to forget the observer.
    ~SimulatedObserver() override;
    SimulatedObserver(const SimulatedObserver&) = delete;
    SimulatedObserver& operator=(const SimulatedObserver&) = delete;

    std::uint64_t id() const { return id_; }

    void addToRunLoop(RunLoop& loop);
    void removeFromRunLoop(RunLoop& loop);

    // Called for each notification the simulator pushes for this observer.
    void deliver(AXUIElementRef element, std::string notification, AXObject info);

private:
    bool isStillIn(RunLoop* loop, std::uint64_t placement) const;
    void callBack(const AXUIElementRef& element, const std::string& notification, const AXObject& info);

    const std::uint64_t id_;
    const Callback callback_;
    const std::weak_ptr<SimulatedObserverHub> hub_;
    mutable std::mutex mutex_;
    RunLoop* loop_ = nullptr;
    std::uint64_t placement_ = 0;  // counts the times the source was put into a loop
};

}  // namespace vell
