#include "Simulator/Service/CallTable.h"

#include <stdexcept>

namespace vell::sim {

namespace {

using nlohmann::json;

json describeNotification(const UserNotification& notification) {
    return {{"identifier", notification.identifier},
            {"title", notification.title},
            {"body", notification.body},
            {"userInfo", notification.userInfo}};
}

}  // namespace

void addHostCalls(CallTable& calls) {
    calls[callNames::host::info] = [](CallContext& call) {
        const auto& model = call.world.hardwareModel();
        const auto launchAgentDirectory = call.world.launchAgentDirectory();
        return Reply::success(
            {{"hardwareModel", model ? json(*model) : json()}, {"systemVersion", call.world.systemVersion()},
             {"appearanceName", call.world.appearanceName()}, {"reduceMotion", call.world.reduceMotion()},
             {"reduceTransparency", call.world.reduceTransparency()},
             {"launchAgentDirectory", launchAgentDirectory ? json(launchAgentDirectory->string()) : json()}});
    };
    calls[callNames::host::appearance] = [](CallContext& call) {
        return Reply::success(call.world.appearanceName());
    };
    calls[callNames::host::processTable] = [](CallContext& call) {
        json names = json::array();
        for (const Process& process : call.world.processes()) names.push_back(process.processName);
        return Reply::success(names);
    };
    calls[callNames::workspace::revealFiles] = [](CallContext& call) {
        call.world.revealFiles(call.args.at("paths").get<std::vector<std::string>>());
        return Reply::success();
    };
    calls[callNames::sound::beep] = [](CallContext& call) {
        call.world.beep(call.process());
        return Reply::success();
    };
    calls[callNames::pasteboard::clear] = [](CallContext& call) {
        call.world.setPasteboardText(std::nullopt);
        return Reply::success();
    };
    calls[callNames::pasteboard::setString] = [](CallContext& call) {
        call.world.setPasteboardText(call.args.at("text").get<std::string>());
        return Reply::success();
    };
    calls[callNames::pasteboard::string] = [](CallContext& call) {
        const auto& text = call.world.pasteboardText();
        return Reply::success(text ? json(*text) : json());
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
    calls[callNames::userNotifications::removeDelivered] = [](CallContext& call) {
        call.world.removeDeliveredNotifications(call.process(),
                                                call.args.at("identifiers").get<std::vector<std::string>>());
        return Reply::success();
    };
    // The person clicks ("default") or dismisses ("dismiss") a delivered notification; its application hears it.
    calls[callNames::control::respondToNotification] = [](CallContext& call) {
        const std::string action = call.args.value("action", "default");
        if (action != "default" && action != "dismiss") throw std::invalid_argument("action: default or dismiss");
        const auto identifier = call.args.at("identifier").get<std::string>();
        const auto notification = call.world.takeDeliveredNotification(identifier);
        if (!notification) throw std::invalid_argument("no delivered notification " + identifier);
        if (Session* session = call.sessionOfProcess(notification->pid)) {
            session->push({{"push", callNames::pushes::notificationResponse},
                           {"identifier", notification->identifier},
                           {"action", action},
                           {"userInfo", notification->userInfo}});
        }
        return Reply::success();
    };
    calls[callNames::distributedNotifications::post] = [](CallContext& call) {
        const json& userInfo = call.args.at("userInfo");
        if (!userInfo.is_object()) throw std::invalid_argument("userInfo: expected an object");
        call.world.postDistributedNotification({call.process(), call.args.at("name").get<std::string>(), userInfo});
        return Reply::success();
    };
    // A process the Mac does not model posts: no sender, no information.
    calls[callNames::control::postDistributedNotification] = [](CallContext& call) {
        call.world.postDistributedNotification({0, call.args.at("name").get<std::string>(), json::object()});
        return Reply::success();
    };
    calls[callNames::userNotifications::delivered] = [](CallContext& call) {
        json delivered = json::array();
        for (const UserNotification& notification : call.world.deliveredNotifications()) {
            if (notification.pid == call.process()) delivered.push_back(describeNotification(notification));
        }
        return Reply::success(delivered);
    };
}

}  // namespace vell::sim
