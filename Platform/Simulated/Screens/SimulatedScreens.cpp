/*
 * Describes the simulated Mac's screens in AppKit's coordinates and announces when they change.
 * Each query fetches the list anew through the link, finds the primary screen's height and
 * converts the window server's rectangles with it. Changes arrive as pushes and are passed on
 * without details, so a listener has to query again.
 */
#include "Platform/Simulated/Screens/SimulatedScreens.h"

#include "Platform/Screens/ScreenCoordinates.h"
#include "Simulator/Protocol/CallNames.h"
#include "Simulator/Protocol/Codec.h"

namespace vell {

namespace {

using nlohmann::json;

std::optional<Rect> optionalArea(const json& value, double primaryHeight) {
    if (value.is_null()) return std::nullopt;
    return windowServerToAppKit(sim::codec::decodeRect(value), primaryHeight);
}

Screen screenFrom(const json& description, double primaryHeight) {
    const Rect frame = sim::codec::decodeRect(description.at("frame"));
    const double menuBar = description.at("menuBarHeight").get<double>();
    Screen screen;
    screen.displayID = description.at("display").get<DisplayID>();
    screen.localizedName = description.at("name").get<std::string>();
    screen.frame = windowServerToAppKit(frame, primaryHeight);
    // The origin is the converted frame's lower left corner, so the menu bar is taken off the top:
    // a screen 1000 high with a bar of 25 keeps the lower 975.
    screen.visibleFrame = makeRect(screen.frame.minX(), screen.frame.minY(), frame.width(), frame.height() - menuBar);
    screen.backingScaleFactor = description.at("backingScale").get<double>();
    // A null area, as for a screen that has none, stays unset.
    screen.auxiliaryTopLeftArea = optionalArea(description.at("auxiliaryTopLeftArea"), primaryHeight);
    screen.auxiliaryTopRightArea = optionalArea(description.at("auxiliaryTopRightArea"), primaryHeight);
    screen.safeAreaInsets.top = description.at("safeAreaTop").get<double>();
    return screen;
}

// The primary screen sits at the window server's origin; its height anchors AppKit's space.
double primaryHeightOf(const json& descriptions) {
    // The height is needed before any screen can be converted, so the list is searched separately
    // first. Without a screen at the origin the height is 0.
    for (const json& description : descriptions) {
        const Rect frame = sim::codec::decodeRect(description.at("frame"));
        if (frame.origin == Point{0, 0}) return frame.height();
    }
    return 0;
}

}  // namespace

SimulatedScreens::SimulatedScreens(sim::Link& link)
    : link_(link), pushHandler_(link.addPushHandler("notification", [this](const json& push) {
          if (sim::isNotificationNamed(push, "screenParametersDidChange")) changes_.send({});
      })) {
    // Subscribes only after the handler is in place, so that no change is missed in between.
    link_.call(sim::callNames::notifications::subscribe);
}

SimulatedScreens::~SimulatedScreens() { link_.removePushHandler(pushHandler_); }

std::vector<Screen> SimulatedScreens::screens() {
    const sim::Reply reply = link_.call(sim::callNames::screens::list);
    // A failed call gives an empty list, but a description with a missing field throws.
    if (!reply.ok() || !reply.result.is_array()) return {};
    const double primaryHeight = primaryHeightOf(reply.result);
    std::vector<Screen> result;
    for (const json& description : reply.result) {
        Screen screen = screenFrom(description, primaryHeight);
        const bool primary = description.at("isMain").get<bool>();
        // The primary screen goes to the front and the others keep their order: A, B, C with B as
        // the main one becomes B, A, C.
        result.insert(primary ? result.begin() : result.end(), std::move(screen));
    }
    return result;
}

bool SimulatedScreens::isBuiltInDisplay(DisplayID display) {
    const sim::Reply reply = link_.call(sim::callNames::screens::isBuiltIn, {{"display", display}});
    return reply.ok() && reply.result.is_boolean() && reply.result.get<bool>();
}

std::optional<Screen> SimulatedScreens::mainScreen() {
    const sim::Reply reply = link_.call(sim::callNames::screens::list);
    if (!reply.ok() || !reply.result.is_array()) return std::nullopt;
    for (const json& description : reply.result) {
        // Chosen by the active menu bar and not by isMain, so this may be another screen than the
        // first of screens().
        if (description.at("hasActiveMenuBar").get<bool>()) return screenFrom(description, primaryHeightOf(reply.result));
    }
    return std::nullopt;
}

}  // namespace vell
