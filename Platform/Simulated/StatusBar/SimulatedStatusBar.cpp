#include "Platform/Simulated/StatusBar/SimulatedStatusBar.h"

#include "Platform/Simulated/StatusBar/SimulatedStatusItem.h"
#include "Simulator/Protocol/CallNames.h"

namespace vell {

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
          if (push.at("name") != "statusItemPressed") return;
          const auto found = actions->find(push.at("info").at("item").get<std::uint64_t>());
          if (found != actions->end() && found->second) found->second(push.at("info").at("button").get<MouseButton>());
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
