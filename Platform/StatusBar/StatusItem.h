#pragma once

#include "Platform/Events/Event.h"
#include "Platform/Geometry/Geometry.h"
#include "Platform/StatusBar/StatusItemButton.h"
#include "Platform/WindowServer/WindowServerTypes.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace vell {

class Menu;

// The length that makes an item as wide as its button's content.
inline constexpr double kVariableStatusItemLength = -1;

// One status item of this application, as the status bar made it. Removing it is the status bar's business.
class StatusItem {
public:
    virtual ~StatusItem() = default;

    virtual double length() = 0;
    virtual void setLength(double length) = 0;
    // Setting the autosave name makes the bar take the item's stored position and visibility under it.
    virtual std::string autosaveName() = 0;
    virtual void setAutosaveName(const std::string& name) = 0;
    virtual bool isVisible() = 0;
    virtual void setVisible(bool visible) = 0;
    // Called on the main run loop after the item was shown or taken out of the bar, by the program or by the
    // person, who takes an item out by Command-dragging it off the bar; isVisible tells which it is now.
    virtual void setVisibilityChangeHandler(std::function<void()> handler) = 0;
    virtual StatusItemButton button() = 0;
    virtual void setButton(const StatusItemButton& button) = 0;

    // The constraint that keeps the item's window as wide as its button; while it is off, the window keeps the
    // content width last set.
    virtual bool isWidthConstraintActive() = 0;
    virtual void setWidthConstraintActive(bool active) = 0;
    virtual void setContentWidth(double width) = 0;

    // The number of the item's window in the window server.
    virtual WindowID windowNumber() = 0;
    // Whether the window server's occlusion state of the item's window has its visible flag: the bar draws it.
    virtual bool isWindowVisibleOnScreen() = 0;
    // The window's frame in AppKit's global space; none once the item is gone.
    virtual std::optional<Rect> windowFrame() = 0;
    // Called on the main run loop with the current event when the person clicks the item's button: a press
    // or a release of a type the button sends its action on. The event carries its type, its click count (the
    // field mouseEventClickState: 2 for the second click of a double click) and the modifier flags held.
    virtual void setAction(std::function<void(const Event& currentEvent)> action) = 0;
    // The mouse events that send the action; left mouse up until set, as for any button.
    virtual void sendActionOn(EventMask mask) = 0;

    // The menu a click on the button opens; none at first.
    virtual std::shared_ptr<Menu> menu() = 0;
    virtual void setMenu(std::shared_ptr<Menu> menu) = 0;
    // Clicks the button as the program, not the person: with a menu attached, shows it under the item,
    // modally, and returns once it has closed and the chosen item's action has been sent (Menu::popUp); without
    // one, does nothing.
    virtual void performClick() = 0;
};

}  // namespace vell
