/*
 * Sets the world up and hands its notifications to observers. Construction wires the event
 * pipeline back to the world's own routing and delivery, then launches the window server from the
 * body, once the members exist; notify calls the registered observers in order of id.
 */
#include "Simulator/Model/World.h"

namespace vell::sim {

World::World(Executor& executor, Pid firstPid)
    : scheduler_(executor),
      start_(ContinuousClock::now()),
      nextPid_(firstPid),
      events_(scheduler_, EventPipeline::Delivery{
                              [this](Event& event) { return route(event); },
                              [this](Pid pid) {
                                  // A pid with no process counts the same as an unresponsive one
                                  // here.
                                  const Process* target = process(pid);
                                  return target && !target->unresponsive;
                              },
                              [this](Pid pid, const Event& event) { deliver(pid, event); },
                              [this](Pid pid) { return reception(pid); },
                          }) {
    ApplicationDescription windowServer;
    windowServer.name = "Window Server";
    windowServer.processName = "WindowServer";
    windowServer.activationPolicy = ActivationPolicy::prohibited;
    windowServerPid_ = launch(windowServer);
}

World::~World() = default;

World::ObserverId World::observe(std::function<void(const WorldNotification&)> observer) {
    const ObserverId id = nextObserver_++;
    observers_.emplace(id, std::move(observer));
    return id;
}

void World::unobserve(ObserverId id) { observers_.erase(id); }

void World::notify(std::string_view name, nlohmann::json info) {
    const WorldNotification notification{std::string(name), std::move(info)};
    // Observers may register or unregister during a call, so the loop walks a copy; the check
    // below skips one removed meanwhile, and one added hears only later notifications.
    const auto observers = observers_;
    for (const auto& [id, observer] : observers) {
        if (observers_.contains(id)) observer(notification);
    }
}

}  // namespace vell::sim
