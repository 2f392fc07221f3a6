#include "Platform/Simulated/StatusBar/SimulatedStatusBar.h"

#include "Platform/Simulated/StatusBar/SimulatedStatusItem.h"
#include "Simulator/Protocol/CallNames.h"
#include "Simulator/Protocol/Codec.h"

namespace vell {

namespace {

// A press on, or a release over, one of this application's items reaches its action when the item sends on
// events of that type.
void sendItemAction(SimulatedStatusBar::Actions& actions, const nlohmann::json& push) {
    if (push.at("name") != "statusItemPressed" && push.at("name") != "statusItemReleased") return;
    const nlohmann::json& info = push.at("info");
    const auto found = actions.find(info.at("item").get<std::uint64_t>());
    if (found == actions.end() || !found->second.action) return;
    const Event currentEvent = sim::codec::decodeEvent(info.at("event"));
    if (!hasAny(found->second.sendsOn, eventMaskBit(currentEvent.type()))) return;
    // The action may replace itself; keep it alive for the call.
    const auto action = found->second.action;
    action(currentEvent);
}

// A change of one of this application's items' visibility reaches its handler.
void tellVisibilityChange(SimulatedStatusBar::Actions& actions, const nlohmann::json& push) {
    const auto found = actions.find(push.at("info").at("item").get<std::uint64_t>());
    if (found == actions.end() || !found->second.visibilityChanged) return;
    // The handler may replace itself; keep it alive for the call.
    const auto handler = found->second.visibilityChanged;
    handler();
}

}  // namespace

SimulatedStatusBar::SimulatedStatusBar(sim::Link& link)
    : link_(link),
      pushHandler_(link.addPushHandler("notification", [actions = actions_, occlusionChanges = occlusionChanges_,
                                                        layoutChanges = layoutChanges_](const nlohmann::json& push) {
          if (push.at("name") == "menuBarLayoutDidChange") {
              layoutChanges->send({});
              return;
          }
          if (push.at("name") == "windowOcclusionDidChange") {
              occlusionChanges->send(push.at("info").at("window").get<WindowID>());
              return;
          }
          if (push.at("name") == "statusItemVisibilityDidChange") {
              tellVisibilityChange(*actions, push);
              return;
          }
          sendItemAction(*actions, push);
      })) {
    link_.call(sim::callNames::notifications::subscribe);
}

SimulatedStatusBar::~SimulatedStatusBar() { link_.removePushHandler(pushHandler_); }

std::unique_ptr<StatusItem> SimulatedStatusBar::statusItem(double length) {
    const sim::Reply reply = link_.call(sim::callNames::statusBar::createItem, {{"length", length}});
    if (!reply.ok()) throw sim::LinkError("the simulator refused a status item: " + reply.message);
    return std::make_unique<SimulatedStatusItem>(link_, reply.result.at("item").get<std::uint64_t>(),
                                                 reply.result.at("window").get<WindowID>(), actions_);
}

void SimulatedStatusBar::removeStatusItem(StatusItem& item) {
    link_.call(sim::callNames::statusBar::removeItem, {{"item", static_cast<SimulatedStatusItem&>(item).identifier()}});
}

double SimulatedStatusBar::thickness() {
    const sim::Reply reply = link_.call(sim::callNames::statusBar::thickness);
    return reply.ok() && reply.result.is_number() ? reply.result.get<double>() : 0;
}

}  // namespace vell
