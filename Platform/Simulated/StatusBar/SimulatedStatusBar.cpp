/*
 * Creates and removes status items over the link, and turns the simulator's pushed notifications
 * into publisher values and item callbacks. Four handlers listen on the same "notification"
 * channel, each picking out the names it knows and passing over the rest. Presses, releases and
 * visibility changes are looked up by item number in a map shared with the items, which put their
 * callbacks there. The handlers are registered before the subscribe call and removed in the
 * destructor.
 */
#include "Platform/Simulated/StatusBar/SimulatedStatusBar.h"

#include "Platform/Coding/ExactInteger.h"
#include "Platform/Simulated/StatusBar/SimulatedStatusItem.h"
#include "Simulator/Protocol/CallNames.h"
#include "Simulator/Protocol/Codec.h"

namespace vell {

namespace {

using nlohmann::json;

// A press on, or a release over, one of this application's items.
struct ItemEvent {
    std::uint64_t item;
    Event event;
};

// Presses and releases share one reader, since the event carries its own type. A push of another
// name yields nothing, while a matching one that lacks its fields throws from at().
std::optional<ItemEvent> readItemEvent(const json& push) {
    if (!sim::isNotificationNamed(push, "statusItemPressed") && !sim::isNotificationNamed(push, "statusItemReleased")) {
        return std::nullopt;
    }
    const json& info = push.at("info");
    return ItemEvent{requireExactInteger<std::uint64_t>(info.at("item")), sim::codec::decodeEvent(info.at("event"))};
}

std::optional<WindowID> readOcclusionChange(const json& push) {
    if (!sim::isNotificationNamed(push, "windowOcclusionDidChange")) return std::nullopt;
    return requireExactInteger<WindowID>(push.at("info").at("window"));
}

// The event reaches the item's action when the item sends on events of its type.
void sendItemAction(SimulatedStatusBar::Actions& actions, const ItemEvent& itemEvent) {
    // Looked up with find rather than operator[], so an event for an item without callbacks adds
    // no entry to the map.
    const auto found = actions.find(itemEvent.item);
    if (found == actions.end() || !found->second.action) return;
    // With the default mask, leftMouseUp alone, an event of another type stops here.
    if (!hasAny(found->second.sendsOn, eventMaskBit(itemEvent.event.type()))) return;
    // The action may replace itself; keep it alive for the call.
    const auto action = found->second.action;
    action(itemEvent.event);
}

// The item whose visibility changed.
std::optional<std::uint64_t> readVisibilityChange(const json& push) {
    if (!sim::isNotificationNamed(push, "statusItemVisibilityDidChange")) return std::nullopt;
    return requireExactInteger<std::uint64_t>(push.at("info").at("item"));
}

// A change of one of this application's items' visibility reaches its handler.
void tellVisibilityChange(SimulatedStatusBar::Actions& actions, std::uint64_t item) {
    const auto found = actions.find(item);
    if (found == actions.end() || !found->second.visibilityChanged) return;
    // The handler may replace itself; keep it alive for the call.
    const auto handler = found->second.visibilityChanged;
    handler();
}

}  // namespace

// The handlers capture the shared map and subjects, not this object. Those members are declared
// before the handler ids, so they exist by the time the lambdas copy them.
SimulatedStatusBar::SimulatedStatusBar(sim::Link& link)
    : link_(link),
      layoutHandler_(link.addPushHandler("notification", [layoutChanges = layoutChanges_](const json& push) {
          if (sim::isNotificationNamed(push, "menuBarLayoutDidChange")) layoutChanges->send({});
      })),
      occlusionHandler_(link.addPushReader("notification", readOcclusionChange,
                                           [occlusionChanges = occlusionChanges_](WindowID window) {
                                               occlusionChanges->send(window);
                                           })),
      itemEventHandler_(link.addPushReader("notification", readItemEvent, [actions = actions_](const ItemEvent& itemEvent) {
          sendItemAction(*actions, itemEvent);
      })),
      visibilityHandler_(link.addPushReader("notification", readVisibilityChange, [actions = actions_](std::uint64_t item) {
          tellVisibilityChange(*actions, item);
      })) {
    // Subscribing comes last, so a notification pushed right after it finds the handlers in place.
    link_.call(sim::callNames::notifications::subscribe);
}

// The link is held by reference and must still be alive here.
SimulatedStatusBar::~SimulatedStatusBar() {
    link_.removePushHandler(visibilityHandler_);
    link_.removePushHandler(itemEventHandler_);
    link_.removePushHandler(occlusionHandler_);
    link_.removePushHandler(layoutHandler_);
}

std::unique_ptr<StatusItem> SimulatedStatusBar::statusItem(double length) {
    const sim::Reply reply = link_.call(sim::callNames::statusBar::createItem, {{"length", length}});
    // A refusal becomes an exception, so a caller that gets an item back has a real one.
    if (!reply.ok()) throw sim::LinkError("the simulator refused a status item: " + reply.message);
    return std::make_unique<SimulatedStatusItem>(link_, reply.result.at("item").get<std::uint64_t>(),
                                                 reply.result.at("window").get<WindowID>(), actions_);
}

void SimulatedStatusBar::removeStatusItem(StatusItem& item) {
    // The cast holds for items made by statusItem() above. The object stays with its owner, and
    // its callbacks stay in the map until it is destroyed.
    link_.call(sim::callNames::statusBar::removeItem, {{"item", static_cast<SimulatedStatusItem&>(item).identifier()}});
}

double SimulatedStatusBar::thickness() {
    const sim::Reply reply = link_.call(sim::callNames::statusBar::thickness);
    // A failed call or an answer that is no number counts as a thickness of 0.
    return reply.ok() && reply.result.is_number() ? reply.result.get<double>() : 0;
}

}  // namespace vell
