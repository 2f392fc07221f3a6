#pragma once

#include "Platform/Concurrency/Clock.h"
#include "Platform/Concurrency/Subscription.h"
#include "Platform/Concurrency/Task.h"
#include "Platform/Concurrency/TaskSet.h"
#include "Platform/Geometry/Geometry.h"
#include "Platform/WindowServer/WindowServerTypes.h"
#include "Shared/Diagnostics/DiagLog.h"
#include "Shared/WindowServer/WindowInfo.h"
#include "Vell/Foundation/ObservedProperty.h"
#include "Vell/Input/InputSuspension.h"
#include "Vell/ItemManager/Clicks/ClickReactionVerifier.h"
#include "Vell/ItemManager/Common/MoveDestination.h"
#include "Vell/ItemManager/Moves/MoveOptions.h"
#include "Vell/ItemManager/TemporaryShow/TemporarilyShownItemContext.h"
#include "Vell/ItemManager/TemporaryShow/TemporaryShowResult.h"
#include "Vell/Items/MenuBarItem.h"
#include "Vell/Items/MenuBarItemTag.h"
#include "Vell/Vocabulary/MenuBarSectionName.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace vell {

class GeneralSettings;
struct ItemCache;
class LayoutStore;
class MenuBarItemReader;
class Platform;
class ProfileApplyState;

// Temporary show: a hidden item brought into the visible section for a while and clicked there, the records of
// the items shown and not yet back, where each goes back to, and the rehide that moves them back once their
// menus and windows are no longer in use, with its timer and its watch of the frontmost application. Owned by the
// item manager, which hands it the moves and the clicks. Main thread only.
class TemporaryShows {
public:
    // What temporary show takes from its owner, all of which outlive it.
    struct Dependencies {
        Platform& platform;
        MenuBarItemReader& reader;
        const GeneralSettings& general;
        // Where the pending relocations and return destinations of shown items are kept across launches.
        LayoutStore& layout;
        // The sections the items were last read in, which say where a shown item came from.
        const ObservedProperty<ItemCache>& itemCache;
        // The profile apply's state, whose bulk-apply flag a rehide pass raises and puts back as it was.
        ProfileApplyState& profileState;
        DiagLog log;
        // The HID event manager suspended around a show and a rehide; none while the application is not set up.
        std::function<InputSuspension*()> inputSuspension;
        std::function<Task<void>(MenuBarItem, MoveDestination, std::optional<DisplayID>, bool, MoveOptions)> move;
        std::function<Task<ClickReactionVerifier::Reaction>(MenuBarItem, std::uint32_t, bool, int)> click;
        // Presses an Electron application's item through accessibility; false when it is none or nothing was pressed.
        std::function<bool(const MenuBarItem&)> pressElectronItem;
        // The pending-relocation value that waits for the item's application to relaunch.
        std::function<std::string(WindowID, MenuBarSectionName, WallInstant)> waitForRelaunchMarker;
    };
    using SharedContext = std::shared_ptr<TemporarilyShownItemContext>;

    explicit TemporaryShows(Dependencies dependencies);
    TemporaryShows(const TemporaryShows&) = delete;
    TemporaryShows& operator=(const TemporaryShows&) = delete;

    // The records of the items shown and not yet back, oldest first.
    const std::vector<SharedContext>& shownItems() const;
    // The tag identifiers of items a show is moving in, from their pending entries until the show ends: the
    // pending relocations leave them alone, as they do the shown items, before their records exist.
    const std::multiset<std::string>& showsUnderWay() const;
    // Keeps the record of an item shown now.
    void recordShownItem(SharedContext context);
    // Forgets every record, leaving the pending entries as they are.
    void forgetShownItems();

    // Brings a hidden item left of an anchor in the visible section and clicks it with `button`, on `displayID`
    // when given, else on the display its frame lies on; earlier shows are rehidden first. Where it goes back to is
    // persisted before the move. `clickPromptly` clicks as soon as it has left its place instead of once its frame
    // has settled. Never throws.
    Task<TemporaryShowResult> temporarilyShow(MenuBarItem item, std::uint32_t button,
                                              std::optional<DisplayID> displayID, bool clickPromptly);
    // The display of the first screen the item's frame (from the window server, else its bounds) meets, taken
    // into AppKit's space as screens are; else the display of the active menu bar.
    DisplayID temporaryShowDisplay(const MenuBarItem& item);
    // What `shown` goes left of: the visible control item; else, from the right end, the first other item that is
    // no divider nor another application's spacer, can be hidden and is no resolved generic Control Center slot;
    // else the rightmost other item. None when no other item is listed.
    static const MenuBarItem* temporaryShowAnchor(std::span<const MenuBarItem> items, const MenuBarItem& shown);

    // Where a temporarily shown item goes back to (TemporaryShows+ReturnDestination.cpp): beside a neighbour
    // that shared its section when the show began, with the neighbour on its other side to fall back on.
    struct ReturnRoute {
        MoveDestination destination;
        std::optional<FallbackNeighbor> fallbackNeighbor;

        bool operator==(const ReturnRoute&) const = default;
    };
    // Left to right by the items' left edges (equal edges in their given order): left of the nearest candidate
    // right of the item, falling back on the nearest one left of it; else right of that one; else the section's
    // own destination. Candidates can be hidden, are no resolved generic Control Center slot, and are cached in
    // `section`. None when `items` lack the item, or nothing is left to return to.
    std::optional<ReturnRoute> returnDestination(const MenuBarItem& item, std::span<const MenuBarItem> items,
                                                 MenuBarSectionName section) const;
    // The context's destination on the current copy of its neighbour, found by tag and process; else the
    // opposite side of the fallback neighbour; else the destination of the section it came from (with a DEBUG
    // line), or none (with an ERROR line).
    std::optional<MoveDestination> resolveReturnDestination(const TemporarilyShownItemContext& context,
                                                            std::span<const MenuBarItem> items) const;
    // Keeps, and saves, where the item with `tag` goes back to should the application end before it does: the
    // section it came from and the neighbour it returns beside. The fallback neighbour is not kept.
    void recordPendingReturn(const MenuBarItemTag& tag, MenuBarSectionName section, const MoveDestination& destination);
    // Forgets every temporary show of the tag, and the item's pending return when a relocation was pending.
    void removeTemporarilyShownItem(const MenuBarItemTag& tag);

    // The rehide timer (TemporaryShows+RehideTimer.cpp): one rehide check after `interval` seconds (15 when
    // none), and one after every change of the frontmost application that 200 ms pass without another, the
    // application frontmost now aside. Each call replaces the timer and the watch of the last.
    void runRehideTimer(std::optional<double> interval = std::nullopt);
    // Stops the timer and the watch.
    void cancelRehideTimer();
    // Moves the temporarily shown items back once their interfaces are no longer in use; `force` moves them
    // at once (TemporaryShows+Rehide.cpp).
    Task<void> rehideTemporarilyShownItems(bool force, bool isCalledFromTemporarilyShow);

    // Showing a hidden item and clicking it (TemporaryShows+Click.cpp).
    //
    // What a show has settled before it moves its item: the item and how to click it, where the show happens,
    // its window's frame before the move (none when unreadable), where it goes back to and the section it came
    // from (none when unknown). Its pending entries are written and the HID event manager's suspension is held
    // here, ended once however the show ends.
    struct TemporaryShowHandover {
        MenuBarItem item;
        std::uint32_t button = 0;
        DisplayID displayID = 0;
        bool clickPromptly = false;
        std::optional<Rect> frameBeforeMove;
        ReturnRoute returnRoute;
        std::optional<MenuBarSectionName> originalSection;
        InputSuspended inputSuspension;
    };
    // The options of a move into the visible section and back: up to 8 attempts, the pointer hidden across them,
    // on the person's behalf, with the move's own time-outs.
    static MoveOptions temporaryShowMoveOptions();
    // Moves the item to `showDestination` and opens it: once it has arrived, an Electron application's item is
    // pressed through accessibility on a left click, anything else clicked once, then three times after a fresh
    // reading; the window the click opened is recorded with the show, and its rehide is due a second later.
    // A failed move keeps the pending entries only when the item left its place. Never throws.
    Task<TemporaryShowResult> moveAndClickTemporarilyShownItem(TemporaryShowHandover handover,
                                                               MoveDestination showDestination);
    // Returns at the first reading, every 15 ms, of the item's window away from the origin of `frameBefore`, or
    // once 150 ms have passed.
    Task<void> waitForItemToLeave(MenuBarItem item, Rect frameBefore);
    // Returns once the item's window frame reads the same twice 20 ms apart, or 250 ms have passed.
    Task<void> waitForItemFrameToSettle(MenuBarItem item);
    // Of `candidates` owned by one of `interfacePIDs`, in their order: the first menu-level window, else the
    // first more than 40 points high; none otherwise.
    static std::optional<WindowInfo> interfaceWindow(std::span<const WindowInfo> candidates,
                                                     const std::set<ProcessID>& interfacePIDs);

private:
    // Forces earlier shows back. False, with the rehide timer armed, when another item's show stays after a
    // failed move back; a surviving show of `tag` is forgotten.
    Task<bool> clearEarlierTemporaryShows(MenuBarItemTag tag);
    // The item as `items` list it now: by its tag, else by its window; as given when neither is listed.
    MenuBarItem currentTemporaryShowItem(const MenuBarItem& item, std::span<const MenuBarItem> items) const;
    // The section's own end for an item going back: none for the visible section; left of the hidden divider for
    // the hidden one; left of the always-hidden divider, else of the hidden one, for the always-hidden one.
    static std::optional<MoveDestination> sectionReturnDestination(MenuBarSectionName section,
                                                                   std::span<const MenuBarItem> items);
    // The persisted neighbour and side alone, not yet saved.
    void recordPendingReturnDestination(const MenuBarItemTag& tag, const MoveDestination& destination);
    // Forgets the item's pending relocation and return destination, unsaved.
    void forgetPendingReturn(const std::string& tagIdentifier);

    // Whether the rehide waits, with the rehide timer armed for the next check: while an interface shows (1 s),
    // an interface is not yet identified within 4 checks (3 s), the person's input has not paused for 0.25 s
    // (1 s), or the grace interval after the interfaces closed runs (what is left of it, at most 1 s)
    // (TemporaryShows+RehideChecks.cpp).
    bool waitsBeforeRehiding();
    bool waitsForGraceInterval(double graceInterval);
    // What became of one shown item in a rehide pass: back, dropped or given up; to be tried again at once; or
    // kept for the next pass.
    enum class RehideOutcome { finished, retryAtOnce, retryNextPass };
    Task<RehideOutcome> rehideTemporarilyShownItem(TemporarilyShownItemContext& context,
                                                   std::span<const MenuBarItem> items);
    RehideOutcome missingTemporarilyShownItem(TemporarilyShownItemContext& context);

    // The click of a shown item: once, then, after a fresh reading, with 3 attempts; none, with the rehide due a
    // second later and the handover's suspension ended, when both failed.
    Task<std::optional<ClickReactionVerifier::Reaction>> clickWithFallback(
        MenuBarItem refreshed, TemporaryShowHandover& handover, const TemporarilyShownItemContext& context);
    // The end of a show whose move threw: the pending entries kept, with the return written again, when the item
    // is no longer where it stood, else removed; saved either way.
    TemporaryShowResult endFailedShowMove(TemporaryShowHandover& handover, const std::exception_ptr& failure);
    // The freshest description of the item on the display's on-screen bar: by its window, else by tag and
    // process, else the item as given.
    Task<MenuBarItem> refreshedItem(MenuBarItem item, DisplayID displayID);
    // A pause run as a task of its own, so that cancelling the show waiting for it does not cut it short.
    static Task<void> pauseToItsEnd(Duration duration);

    Platform& platform_;
    MenuBarItemReader& reader_;
    const GeneralSettings& general_;
    LayoutStore& layout_;
    const ObservedProperty<ItemCache>& itemCache_;
    ProfileApplyState& profileState_;
    DiagLog log_;
    std::function<InputSuspension*()> inputSuspension_;
    std::function<Task<void>(MenuBarItem, MoveDestination, std::optional<DisplayID>, bool, MoveOptions)> move_;
    std::function<Task<ClickReactionVerifier::Reaction>(MenuBarItem, std::uint32_t, bool, int)> click_;
    std::function<bool(const MenuBarItem&)> pressElectronItem_;
    std::function<std::string(WindowID, MenuBarSectionName, WallInstant)> waitForRelaunchMarker_;

    std::vector<SharedContext> shownItems_;
    std::multiset<std::string> showsUnderWay_;
    // The rehide checks the timer and the watch start, cancelled last.
    TaskSet rehides_;
    // The watch of the frontmost application, and the timer as the subscription to its firing, which stops first.
    Subscription rehideWatch_;
    Subscription rehideTimer_;
};

}  // namespace vell
