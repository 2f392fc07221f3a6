#pragma once

#include "Platform/Accessibility/AXErrorCode.h"
#include "Platform/Coding/Json.h"
#include "Simulator/Model/AccessibilityElement.h"
#include "Simulator/Model/World.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>

namespace vell::sim {

// The accessibility observers one session made. Each watches one process; a notification about one of its
// elements reaches it when it registered the notification for that element or for the application element,
// and travels as the push {"push": "accessibility", "observer", "element", "notification", "info"}. The
// world's own events become notifications too: an application activated or deactivated.
class AccessibilityObservers {
public:
    AccessibilityObservers(World& world, std::function<void(nlohmann::json)> push);
    ~AccessibilityObservers();
    AccessibilityObservers(const AccessibilityObservers&) = delete;
    AccessibilityObservers& operator=(const AccessibilityObservers&) = delete;

    std::uint64_t create(Pid pid);
    void remove(std::uint64_t observer);
    // The process the observer watches; none for an observer this session does not have.
    std::optional<Pid> processOf(std::uint64_t observer) const;

    // notificationAlreadyRegistered and notificationNotRegistered as the interface has them.
    AXErrorCode add(std::uint64_t observer, const AccessibilityElement& element, const std::string& notification);
    AXErrorCode removeRegistration(std::uint64_t observer, const AccessibilityElement& element,
                                   const std::string& notification);

private:
    using Registration = std::pair<AccessibilityElement, std::string>;
    struct Observer {
        Pid pid = 0;
        std::set<Registration> registrations;
    };

    void translate(const WorldNotification& notification);
    void deliver(const AccessibilityElement& element, const std::string& notification, const nlohmann::json& info);

    World& world_;
    std::function<void(nlohmann::json)> push_;
    World::ObserverId worldObserver_;
    std::map<std::uint64_t, Observer> observers_;
    std::uint64_t nextObserver_ = 1;
};

}  // namespace vell::sim
