#pragma once

#include "Platform/Concurrency/Task.h"
#include "Platform/Geometry/Geometry.h"
#include "Shared/Diagnostics/DiagLog.h"
#include "Vell/Items/MenuBarItem.h"
#include "Vell/ItemManager/Clicks/ClickReactionVerifier.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>

namespace vell {

class AdvancedSettings;
class Bridging;
class EventError;
class InputSuspension;
class MenuBarItemFailureLedger;
class MenuBarItemReader;
class MoveEngine;
class Platform;
class SimpleSemaphore;
class Workspace;

// Clicks on menu-bar items: a left click first pressed through the accessibility interface when the settings ask
// for it, else synthetic mouse-down and mouse-up events at the item's centre, each attempt judged by what the
// click was seen to do; and the accessibility press of an Electron application's item. Shares with the move
// engine the event semaphore, the failure ledger, the learned click time-outs and the input suspension. Owned by
// the item manager. Main thread only.
class ItemClicker {
public:
    using Reaction = ClickReactionVerifier::Reaction;

    // What the clicker takes from its owner, all of which outlive it.
    struct Dependencies {
        Platform& platform;
        MenuBarItemReader& reader;
        const AdvancedSettings& advanced;
        DiagLog log;
        // The permit every synthetic event of a move or a click takes.
        SimpleSemaphore& eventSemaphore;
        MenuBarItemFailureLedger& failureLedger;
        // The input pause, the learned click time-outs and the posting of events as round trips.
        MoveEngine& moves;
        // The HID event manager to suspend across a click's attempts; none while the application is not set up.
        std::function<InputSuspension*()> inputSuspension;
        // The frame of the item's window, else its bounds in a fresh reading; throws `missingItemBounds`.
        std::function<Task<Rect>(MenuBarItem)> currentBounds;
    };

    explicit ItemClicker(Dependencies dependencies);
    ItemClicker(const ItemClicker&) = delete;
    ItemClicker& operator=(const ItemClicker&) = delete;

    // Clicks the item with mouse button `button` (0 left, 1 right, 2 centre; any other is posted as 2) and returns
    // what the click was seen to do within 250 ms. A left click while "UseAXClickDelivery" is on is first a press
    // through the accessibility interface, which ends the click when it succeeded or something reacted. Otherwise
    // it waits for a pause in the person's input (unless `skipInputPause`) and makes up to `maxAttempts` synthetic
    // clicks (one when fewer than 2 are asked or the item is marked unresponsive), 25 ms apart, with the HID event
    // manager disabled throughout. Learns the item's click time-out from every delivered click and tells the
    // failure ledger what it saw. Throws only `EventError`: the last attempt's, or `cannotComplete`.
    Task<Reaction> click(MenuBarItem item, std::uint32_t button, bool skipInputPause, int maxAttempts);

    // The accessibility press (ItemClicker+AccessibilityPress.cpp).
    //
    // Whether the application of the item's process (its source, else its owner) is built on Electron: its
    // bundle holds the Electron framework.
    static bool isElectronAppItem(Workspace& workspace, const MenuBarItem& item);
    // Presses the item's element in its process's status-item bar: the only child unchecked, else the child
    // nearest the item's centre when within 10 points. False when nothing was pressed; never throws.
    static bool pressItemViaAccessibility(const MenuBarItem& item, const Bridging& bridging);

private:
    // A left click through the accessibility interface: its reaction, or none when the synthetic click follows.
    Task<std::optional<Reaction>> clickThroughAccessibility(MenuBarItem item);
    // The synthetic attempts of one click, with the HID event manager already disabled.
    Task<Reaction> clickAttempts(MenuBarItem item, std::uint32_t button, int maxAttempts, bool wasUnresponsive);
    // The error a click ends with after its last attempt failed with `failure`, counted in the ledger when it
    // shows the item not answering.
    EventError finalClickError(const MenuBarItem& item, const std::exception_ptr& failure);
    // One synthetic attempt: takes the event semaphore, posts the mouse-down and mouse-up at the item's centre
    // and gives the semaphore back (ItemClicker+ClickEvents.cpp).
    Task<void> postClickEvents(MenuBarItem item, std::uint32_t button);
    Task<void> takeEventPermitForClick(const MenuBarItem& item);

    Platform& platform_;
    MenuBarItemReader& reader_;
    const AdvancedSettings& advanced_;
    const DiagLog log_;
    SimpleSemaphore& eventSemaphore_;
    MenuBarItemFailureLedger& failureLedger_;
    MoveEngine& moves_;
    const std::function<InputSuspension*()> inputSuspension_;
    const std::function<Task<Rect>(MenuBarItem)> currentBounds_;
};

}  // namespace vell
