/*
 * Turns what happens in the world into accessibility pushes for one session. A single subscription
 * to the world, taken in the constructor and given up in the destructor, feeds `translate`, which
 * picks out the notifications that matter and hands them to `deliver`. That matches them against
 * the registrations kept per observer id, which the other methods only edit or look up. Callers
 * check an id with `processOf` before they change its registrations.
 */
#include "Simulator/Service/AccessibilityObservers.h"

#include "Platform/Coding/ExactInteger.h"
#include "Simulator/Model/AccessibilityValue.h"

namespace vell::sim {

namespace {

using nlohmann::json;

// What the world's own notifications carry as their information: an empty dictionary.
json noInformation() { return AccessibilityValue(AccessibilityValue::Dictionary{}); }

}  // namespace

// The subscription's callback holds `this`, so the object may not be copied and has to unsubscribe
// before it goes. The world is held by reference and must outlive it.
AccessibilityObservers::AccessibilityObservers(World& world, std::function<void(json)> push)
    : world_(world),
      push_(std::move(push)),
      worldObserver_(world.observe([this](const WorldNotification& notification) { translate(notification); })) {}

AccessibilityObservers::~AccessibilityObservers() { world_.unobserve(worldObserver_); }

std::uint64_t AccessibilityObservers::create(Pid pid) {
    // Ids start at 1 and are not used again after a removal, so an old id is answered as unknown
    // instead of reaching a newer observer.
    const std::uint64_t id = nextObserver_++;
    observers_.emplace(id, Observer{pid, {}});
    return id;
}

// The observer's registrations go with it; an id that is not there changes nothing.
void AccessibilityObservers::remove(std::uint64_t observer) { observers_.erase(observer); }

std::optional<Pid> AccessibilityObservers::processOf(std::uint64_t observer) const {
    const auto found = observers_.find(observer);
    if (found == observers_.end()) return std::nullopt;
    return found->second.pid;
}

AXErrorCode AccessibilityObservers::add(std::uint64_t observer, const AccessibilityElement& element,
                                        const std::string& notification) {
    // `at` throws for an unknown id. The set holds a pair of element and notification once, so a
    // second `emplace` of the same pair inserts nothing and is reported as a duplicate.
    const bool added = observers_.at(observer).registrations.emplace(element, notification).second;
    return added ? AXErrorCode::success : AXErrorCode::notificationAlreadyRegistered;
}

AXErrorCode AccessibilityObservers::removeRegistration(std::uint64_t observer, const AccessibilityElement& element,
                                                       const std::string& notification) {
    const bool removed = observers_.at(observer).registrations.erase({element, notification}) > 0;
    return removed ? AXErrorCode::success : AXErrorCode::notificationNotRegistered;
}

// World notifications of other names match no branch and push nothing.
void AccessibilityObservers::translate(const WorldNotification& notification) {
    if (notification.name == notifications::accessibilityNotification) {
        deliver(notification.info.at("element").get<AccessibilityElement>(),
                notification.info.at("notification").get<std::string>(), notification.info.at("info"));
    } else if (notification.name == notifications::didActivateApplication) {
        deliver(AccessibilityElement::application(requireExactInteger<Pid>(notification.info.at("pid"))), "AXApplicationActivated",
                noInformation());
    } else if (notification.name == notifications::didDeactivateApplication) {
        deliver(AccessibilityElement::application(requireExactInteger<Pid>(notification.info.at("pid"))), "AXApplicationDeactivated",
                noInformation());
    }
}

void AccessibilityObservers::deliver(const AccessibilityElement& element, const std::string& notification,
                                     const json& info) {
    const Registration direct{element, notification};
    const Registration throughApplication{AccessibilityElement::application(element.pid), notification};
    // One push per observer, even when it registered both the element and its application. The
    // push names the element the notification is about, not the one registered.
    for (const auto& [id, observer] : observers_) {
        if (observer.pid != element.pid) continue;
        if (!observer.registrations.contains(direct) && !observer.registrations.contains(throughApplication)) continue;
        push_({{"push", "accessibility"}, {"observer", id}, {"element", element}, {"notification", notification}, {"info", info}});
    }
}

}  // namespace vell::sim
