/*
 * Stands for one item of the simulated status bar and leaves its properties with the simulator:
 * getters fetch the whole item and pick out a field, setters send one call with the item's number
 * added. When the simulator has no answer for the item, the getters fall back to zero, empty,
 * false, a default button or no value. The menu and the callbacks live on this side, the callbacks
 * in a map shared with the status bar, which calls them when a notification arrives.
 */
#include "Platform/Simulated/StatusBar/SimulatedStatusItem.h"

#include "Platform/AppKit/Menu.h"
#include "Platform/Screens/ScreenCoordinates.h"
#include "Simulator/Protocol/CallNames.h"
#include "Simulator/Protocol/Codec.h"

namespace vell {

namespace {

using nlohmann::json;

// Fields are matched by position, so a change to either button type has to be followed both here
// and in encodeButton(). The image starts out absent and is filled in only when there is one.
StatusItemButton buttonFrom(const json& encoded) {
    const sim::StatusButton button = sim::codec::decodeButton(encoded);
    StatusItemButton result{button.title, std::nullopt, button.enabled, button.appearsDisabled, button.alpha,
                            button.highlighted, button.toolTip};
    if (button.image) {
        result.image = StatusItemImage{button.image->width, button.image->height, button.image->scale,
                                       button.image->rgba, button.image->isTemplate};
    }
    return result;
}

json encodeButton(const StatusItemButton& button) {
    sim::StatusButton simulated{button.title, std::nullopt, button.isEnabled, button.appearsDisabled,
                                button.alphaValue, button.isHighlighted, button.toolTip};
    if (button.image) {
        simulated.image = sim::ItemImage{button.image->width, button.image->height, button.image->scale,
                                         button.image->rgba, button.image->isTemplate};
    }
    return sim::codec::encode(simulated);
}

}  // namespace

SimulatedStatusItem::SimulatedStatusItem(sim::Link& link, std::uint64_t item, WindowID window,
                                         std::shared_ptr<SimulatedStatusBar::Actions> actions)
    : link_(link), item_(item), window_(window), actions_(std::move(actions)) {}

// With the entry gone, a later notification for this number finds no callback. The simulator's own
// item is not removed here; SimulatedStatusBar::removeStatusItem() does that.
SimulatedStatusItem::~SimulatedStatusItem() { actions_->erase(item_); }

json SimulatedStatusItem::state() {
    sim::Reply reply = link_.call(sim::callNames::statusBar::item, {{"item", item_}});
    return reply.ok() ? std::move(reply.result) : json();
}

void SimulatedStatusItem::change(std::string_view method, json args) {
    // Added here so that setters pass just their own argument: setLength(24) sends length 24
    // together with the item's number.
    args["item"] = item_;
    link_.call(method, std::move(args));
}

double SimulatedStatusItem::length() {
    const json current = state();
    return current.is_null() ? 0 : current.at("length").get<double>();
}

void SimulatedStatusItem::setLength(double length) {
    change(sim::callNames::statusBar::setLength, {{"length", length}});
}

std::string SimulatedStatusItem::autosaveName() {
    const json current = state();
    return current.is_null() ? std::string() : current.at("autosaveName").get<std::string>();
}

void SimulatedStatusItem::setAutosaveName(const std::string& name) {
    change(sim::callNames::statusBar::setAutosaveName, {{"name", name}});
}

bool SimulatedStatusItem::isVisible() {
    const json current = state();
    return !current.is_null() && current.at("visible").get<bool>();
}

void SimulatedStatusItem::setVisible(bool visible) {
    change(sim::callNames::statusBar::setVisible, {{"visible", visible}});
}

StatusItemButton SimulatedStatusItem::button() {
    const json current = state();
    return current.is_null() ? StatusItemButton{} : buttonFrom(current.at("button"));
}

void SimulatedStatusItem::setButton(const StatusItemButton& button) {
    change(sim::callNames::statusBar::setButton, {{"button", encodeButton(button)}});
}

bool SimulatedStatusItem::isWindowVisibleOnScreen() {
    const json current = state();
    return !current.is_null() && current.at("occlusionVisible").get<bool>();
}

bool SimulatedStatusItem::isWidthConstraintActive() {
    const json current = state();
    return !current.is_null() && current.at("widthConstraintActive").get<bool>();
}

void SimulatedStatusItem::setWidthConstraintActive(bool active) {
    change(sim::callNames::statusBar::setWidthConstraint, {{"active", active}});
}

void SimulatedStatusItem::setContentWidth(double width) {
    change(sim::callNames::statusBar::setContentWidth, {{"width", width}});
}

std::optional<Rect> SimulatedStatusItem::windowFrame() {
    const json current = state();
    if (current.is_null()) return std::nullopt;
    // The window server counts y downward from the top of the main display and AppKit upward from
    // its bottom, so the conversion needs that display's height. On a display 900 high, a frame
    // spanning y 0 to 24 becomes 876 to 900.
    const sim::Reply main = link_.call(sim::callNames::windowServer::mainDisplay);
    const sim::Reply bounds = link_.call(sim::callNames::windowServer::displayBounds, {{"display", main.result}});
    if (!bounds.ok()) return std::nullopt;
    const double primaryHeight = sim::codec::decodeRect(bounds.result).height();
    return windowServerToAppKit(sim::codec::decodeRect(current.at("frame")), primaryHeight);
}

// The menu opens under the item's window, left edges aligned, as a status item's menu does.
void SimulatedStatusItem::performClick() {
    // Without a menu nothing happens; the item's action is not called from here.
    if (!menu_) return;
    const json current = state();
    if (current.is_null()) return;
    const Rect frame = sim::codec::decodeRect(current.at("frame"));
    // The menu may replace itself during tracking; keep the one being shown.
    const std::shared_ptr<Menu> shown = menu_;
    // The frame is still in window-server coordinates, where y grows downward, so maxY is the
    // bottom edge: a frame at x 100 spanning y 0 to 24 opens the menu at (100, 24).
    shown->popUp({frame.minX(), frame.maxY()});
}

// The first of these three setters to run makes the item's entry, with leftMouseUp as its mask, so
// they can be called in whichever order.
void SimulatedStatusItem::setAction(std::function<void(const Event&)> action) { (*actions_)[item_].action = std::move(action); }

void SimulatedStatusItem::sendActionOn(EventMask mask) { (*actions_)[item_].sendsOn = mask; }

void SimulatedStatusItem::setVisibilityChangeHandler(std::function<void()> handler) {
    (*actions_)[item_].visibilityChanged = std::move(handler);
}

}  // namespace vell
