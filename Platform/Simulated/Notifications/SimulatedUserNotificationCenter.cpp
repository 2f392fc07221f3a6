#include "Platform/Simulated/Notifications/SimulatedUserNotificationCenter.h"

#include "Simulator/Model/DefaultsValueJson.h"
#include "Simulator/Protocol/CallNames.h"

namespace vell {

namespace calls = sim::callNames::userNotifications;

bool SimulatedUserNotificationCenter::requestAuthorization() {
    const sim::Reply reply = link_.call(calls::requestAuthorization);
    return reply.ok() && reply.result.is_boolean() && reply.result.get<bool>();
}

void SimulatedUserNotificationCenter::add(const UserNotificationRequest& request) {
    nlohmann::json userInfo = nlohmann::json::object();
    for (const auto& [key, value] : request.userInfo) userInfo[key] = sim::jsonOf(value);
    link_.call(calls::add,
               {{"identifier", request.identifier}, {"title", request.title}, {"body", request.body}, {"userInfo", userInfo}});
}

}  // namespace vell
