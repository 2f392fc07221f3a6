#pragma once

#include "Platform/AppKit/MenuItem.h"
#include "Platform/Concurrency/Publisher.h"
#include "Platform/Geometry/Geometry.h"

#include <string>
#include <string_view>
#include <vector>

namespace vell {

// A menu of the application opening or closing, as AppKit's NSMenu did-begin and did-end tracking notifications
// tell it.
enum class MenuTracking { didBegin, didEnd };

// A menu as a plain model: a title and its items in order. Built by the code that opens it and shown by the
// installed MenuPresenter (MenuPresenter.h): the Qt menu in the application, a test's driver in tests.
//
// Typical use:
//     Menu menu("Vell");
//     MenuItem& quit = menu.addItem({.title = "Quit Vell", .action = "terminate:", .keyEquivalent = "q"});
//     menu.popUp(location);  // returns once the menu has closed and the chosen item's action has been sent
class Menu {
public:
    explicit Menu(std::string title = {}) : title(std::move(title)) {}

    std::string title;
    std::vector<MenuItem> items;

    // Appends `item` and answers the stored copy, to finish setting it up.
    MenuItem& addItem(MenuItem item);

    // The items a person sees, in order, while holding Option or not: an alternate takes the place of the item
    // before it while Option is held and is left out otherwise.
    std::vector<const MenuItem*> itemsShown(bool optionHeld) const;

    // The first enabled item, here or in a submenu, chosen by typing `characters` with exactly `modifiers` held
    // (Command, Option, Control and Shift; the others are not compared); null when none is.
    const MenuItem* itemWithKeyEquivalent(std::string_view characters, EventFlags modifiers) const;

    // Shows the menu modally with its top-left corner at `location` (the window server's global space) until
    // the person chooses an item or dismisses it, then sends the chosen item's action (Application::sendAction).
    // The thread's run loop tracks meanwhile: its default-mode work waits until then (RunLoop.h). Answers
    // whether an item was chosen. Main thread only.
    bool popUp(Point location) const;

    // Every menu's tracking, announced on the main thread as the menu opens and as it closes (before the chosen
    // item's action is sent), to whoever listens at the time.
    static Publisher<MenuTracking> trackingNotifications();
};

}  // namespace vell
