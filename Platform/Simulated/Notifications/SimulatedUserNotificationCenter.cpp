#include "Platform/Simulated/Notifications/SimulatedUserNotificationCenter.h"

#include "Simulator/Model/DefaultsValueJson.h"
#include "Simulator/Protocol/CallNames.h"

namespace vell {

namespace userNotificationCalls = sim::callNames::userNotifications;

SimulatedUserNotificationCenter::SimulatedUserNotificationCenter(sim::Link& link)
    : link_(link),
      responseHandler_(link.addPushHandler(sim::callNames::pushes::notificationResponse,
                                           [this](const nlohmann::json& push) { deliver(push); })) {}

SimulatedUserNotificationCenter::~SimulatedUserNotificationCenter() { link_.removePushHandler(responseHandler_); }

bool SimulatedUserNotificationCenter::requestAuthorization() {
    const sim::Reply reply = link_.call(userNotificationCalls::requestAuthorization);
    if (!reply.ok()) throw UserNotificationError(reply.message);
    return reply.result.is_boolean() && reply.result.get<bool>();
}

void SimulatedUserNotificationCenter::add(const UserNotificationRequest& request) {
    nlohmann::json userInfo = nlohmann::json::object();
    for (const auto& [key, value] : request.userInfo) userInfo[key] = sim::jsonOf(value);
    link_.call(userNotificationCalls::add,
               {{"identifier", request.identifier}, {"title", request.title}, {"body", request.body}, {"userInfo", userInfo}});
}

void SimulatedUserNotificationCenter::removeDeliveredNotifications(const std::vector<std::string>& identifiers) {
    link_.call(userNotificationCalls::removeDelivered, {{"identifiers", identifiers}});
}

void SimulatedUserNotificationCenter::deliver(const nlohmann::json& push) {
    if (!delegate_) return;
    UserNotificationResponse response;
    response.identifier = push.value("identifier", "");
    response.actionIdentifier = push.value("action", "") == "dismiss" ? kUserNotificationDismissActionIdentifier
                                                                      : kUserNotificationDefaultActionIdentifier;
    if (const auto userInfo = push.find("userInfo"); userInfo != push.end() && userInfo->is_object()) {
        for (const auto& [key, value] : userInfo->items()) response.userInfo.emplace(key, sim::plistOf(value));
    }
    delegate_->didReceive(response, [] {});
}

}  // namespace vell
