/*
 * Carries distributed notifications between this process and the simulated Mac. A post becomes
 * JSON and goes out as a link call; a push coming back is read into a Notification and sent
 * through one shared subject, from which each subscriber filters the name it wants. The push
 * handler is in place before the subscribe call, so that no notice falls between the two.
 */
#include "Platform/Simulated/Notifications/SimulatedDistributedNotificationCenter.h"

#include "Platform/Concurrency/Filter.h"
#include "Simulator/Model/DefaultsValueJson.h"
#include "Simulator/Model/WorldNotification.h"
#include "Simulator/Protocol/CallNames.h"

namespace vell {

namespace {

// A push of another name gives nullopt, while one of the right name with a missing or mistyped
// field throws.
std::optional<Notification> readDistributedNotification(const nlohmann::json& push) {
    if (!sim::isNotificationNamed(push, sim::notifications::distributedNotification)) return std::nullopt;
    const nlohmann::json& info = push.at("info");
    Notification notification{info.at("name").get<std::string>(), {}};
    const nlohmann::json& userInfo = info.at("userInfo");
    if (!userInfo.is_object()) throw std::invalid_argument("a notice's information that is no object");
    for (const auto& [key, value] : userInfo.items()) notification.userInfo.emplace(key, sim::plistOf(value));
    return notification;
}

}  // namespace

SimulatedDistributedNotificationCenter::SimulatedDistributedNotificationCenter(sim::Link& link)
    : link_(link),
      pushHandler_(link.addPushReader("notification", readDistributedNotification,
                                      [this](const Notification& notification) { heard_.send(notification); })) {
    link_.call(sim::callNames::notifications::subscribe);
}

SimulatedDistributedNotificationCenter::~SimulatedDistributedNotificationCenter() {
    // The handler captures this, so it has to go before heard_ does.
    link_.removePushHandler(pushHandler_);
}

bool SimulatedDistributedNotificationCenter::post(const std::string& name, const PlistDictionary& userInfo) {
    nlohmann::json info = nlohmann::json::object();
    // Empty information still travels as an empty object, since the reader above refuses anything
    // else.
    for (const auto& [key, value] : userInfo) info[key] = sim::jsonOf(value);
    return link_.call(sim::callNames::distributedNotifications::post, {{"name", name}, {"userInfo", info}}).ok();
}

Publisher<Notification> SimulatedDistributedNotificationCenter::notifications(std::string name) {
    // The name is moved into the filter, so the publisher does not depend on the caller's string.
    return heard_.publisher() |
           filter([name = std::move(name)](const Notification& notification) { return notification.name == name; });
}

}  // namespace vell
