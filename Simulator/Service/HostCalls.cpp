#include "Simulator/Service/CallTable.h"

#include <stdexcept>

namespace vell::sim {

namespace {

using nlohmann::json;

json describe(const UserNotification& notification) {
    return {{"identifier", notification.identifier},
            {"title", notification.title},
            {"body", notification.body},
            {"userInfo", notification.userInfo}};
}

}  // namespace

void addHostCalls(CallTable& calls) {
    calls[callNames::host::info] = [](CallContext& call) {
        const auto& model = call.world.hardwareModel();
        return Reply::success(
            {{"hardwareModel", model ? json(*model) : json()}, {"systemVersion", call.world.systemVersion()},
             {"appearanceName", call.world.appearanceName()}});
    };
    calls[callNames::workspace::revealFiles] = [](CallContext& call) {
        call.world.revealFiles(call.args.at("paths").get<std::vector<std::string>>());
        return Reply::success();
    };
    calls[callNames::userNotifications::requestAuthorization] = [](CallContext& call) {
        return Reply::success(call.world.requestNotificationAuthorization(call.process()));
    };
    calls[callNames::userNotifications::add] = [](CallContext& call) {
        const json& userInfo = call.args.at("userInfo");
        if (!userInfo.is_object()) throw std::invalid_argument("userInfo: expected an object");
        call.world.addUserNotification({call.process(), call.args.at("identifier").get<std::string>(),
                                        call.args.at("title").get<std::string>(),
                                        call.args.at("body").get<std::string>(), userInfo});
        return Reply::success();
    };
    calls[callNames::userNotifications::delivered] = [](CallContext& call) {
        json delivered = json::array();
        for (const UserNotification& notification : call.world.deliveredNotifications()) {
            if (notification.pid == call.process()) delivered.push_back(describe(notification));
        }
        return Reply::success(delivered);
    };
}

}  // namespace vell::sim
