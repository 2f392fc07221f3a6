/*
 * Sends this application's user notifications to the simulated Mac and brings the person's answers
 * back. Requests go out as link calls, their user information turned into JSON. An answer comes in
 * as a push, is checked and read into a response, and is then handed to whichever delegate is set
 * at that moment.
 */
#include "Platform/Simulated/Notifications/SimulatedUserNotificationCenter.h"

#include "Simulator/Model/DefaultsValueJson.h"
#include "Simulator/Protocol/CallNames.h"

namespace vell {

namespace userNotificationCalls = sim::callNames::userNotifications;

namespace {

// Fields are read with at(), so a missing one throws and a malformed answer never reaches deliver.
std::optional<UserNotificationResponse> readNotificationResponse(const nlohmann::json& push) {
    UserNotificationResponse response;
    response.identifier = push.at("identifier").get<std::string>();
    const auto action = push.at("action").get<std::string>();
    // Checked first, because the choice below takes everything but "dismiss" for the default
    // action.
    if (action != "dismiss" && action != "default") throw std::invalid_argument("an answer of no known action");
    response.actionIdentifier =
        action == "dismiss" ? kUserNotificationDismissActionIdentifier : kUserNotificationDefaultActionIdentifier;
    const nlohmann::json& userInfo = push.at("userInfo");
    if (!userInfo.is_object()) throw std::invalid_argument("a notification's information that is no object");
    for (const auto& [key, value] : userInfo.items()) response.userInfo.emplace(key, sim::plistOf(value));
    return response;
}

}  // namespace

SimulatedUserNotificationCenter::SimulatedUserNotificationCenter(sim::Link& link)
    : link_(link),
      responseHandler_(link.addPushReader(sim::callNames::pushes::notificationResponse, readNotificationResponse,
                                          [this](const UserNotificationResponse& response) { deliver(response); })) {}

SimulatedUserNotificationCenter::~SimulatedUserNotificationCenter() { link_.removePushHandler(responseHandler_); }

bool SimulatedUserNotificationCenter::requestAuthorization() {
    const sim::Reply reply = link_.call(userNotificationCalls::requestAuthorization);
    // A failed call throws, whereas a refusal, or a result that is no boolean, returns false;
    // callers can so tell the two apart.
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

void SimulatedUserNotificationCenter::deliver(const UserNotificationResponse& response) {
    // An answer that comes while no delegate is set is dropped, not kept for a later one. The
    // delegate is held as a plain pointer, so its owner must reset it before it goes. The
    // completion passed along is empty, as nothing here waits for it.
    if (delegate_) delegate_->didReceive(response, [] {});
}

}  // namespace vell
