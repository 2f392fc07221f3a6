#pragma once

#include "Platform/AppKit/Alert.h"
#include "Platform/AppKit/DraggingSession.h"
#include "Platform/Concurrency/Subscription.h"
#include "Platform/Concurrency/Task.h"
#include "Platform/Concurrency/TaskHandle.h"
#include "Platform/Concurrency/TaskSet.h"
#include "Platform/Graphics/CGColor.h"
#include "Shared/Diagnostics/DiagLog.h"
#include "Vell/ItemManager/Common/CacheOptions.h"
#include "Vell/ItemManager/Common/MoveDestination.h"
#include "Vell/ItemManager/Moves/MoveOptions.h"
#include "Vell/UI/Layout/LayoutBarContainer.h"
#include "Vell/Vocabulary/MenuBarSectionName.h"

#include <QPointer>
#include <QWidget>

#include <chrono>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace vell {

class LayoutEditorMoveHost;
class MenuBarItemManager;
class LayoutBarItemSource;
class LayoutBarViewMover;
class NotchIndicatorView;

// The drop area around one section's bar: it holds the bar's container centred on its height, 7.5 points inside
// its trailing edge and at least 7.5 inside its leading edge, as the menu bar aligns its items to the right, and
// takes drags of the editor's type alone, showing them in the container. In the visible bar it marks the notch
// of the menu bar's screen, counted from the right, and keeps itself wide enough to show it, following the screens
// and the menu bar's colour. A drop of one item starts the editor's move of the real item, which holds the bars as
// the drop left them until it has verified where the item landed; one such move runs per bar at a time, and a
// later step of a move that was ended or replaced touches nothing. What it is made with must outlive it. Main
// thread only.
class LayoutBarPaddingView final : public QWidget, public DraggingDestination {
public:
    static constexpr double kMargin = 7.5;

    LayoutBarPaddingView(const LayoutBarItemSource& source, MenuBarSectionName section, LayoutBarViewMover& mover,
                         QWidget* parent = nullptr);
    ~LayoutBarPaddingView() override;

    LayoutBarContainer& container() const { return *container_; }
    NotchIndicatorView* notchView() const { return notchView_; }
    // The least gap left of the container: 7.5, or 0 while the notch is marked.
    double containerLeadingInset() const { return notchLayout_ ? 0 : kMargin; }

    // Marks the notch of the menu bar's screen in the visible bar; removes the mark otherwise.
    void updateNotchIndicator();
    void removeNotchIndicator();

    // A drag is taken while no move of this bar runs and no other drag froze it; it then moves the views of the
    // container, and its drop puts the dragged view where the pointer let go. A drop of an item starts its move (of
    // its group with it), one of the badge moves the new-items placement; Vell's own icon stays in the visible bar.
    Qt::DropAction draggingEntered(const DraggingInfo& info) override;
    Qt::DropAction draggingUpdated(const DraggingInfo& info) override;
    void draggingExited(const DraggingInfo& info) override;
    bool performDragOperation(const DraggingInfo& info) override;
    void draggingEnded(const DraggingInfo& info) override;

    // The sections a divider reveal showed, in the order shown.
    using RevealedSections = std::vector<MenuBarSectionName>;
    struct DividerReveal {
        RevealedSections sections;
        // As the reading that found it on a display saw it.
        MenuBarItem divider;
    };

    // The stabilisation of editor moves (LayoutBarPaddingView+Stabilization.cpp).
    //
    // True while a move started from this bar runs.
    bool isStabilizing() const { return isStabilizing_; }
    // Raised for each single-item move started here, and when one is ended with its task cancelled.
    std::int64_t stabilizationGeneration() const { return stabilizationGeneration_; }
    // Whether the move of `generation` still owns the bar: the flag set, the generation its own and the task
    // running it (the current one) not cancelled.
    bool isStillCurrent(std::int64_t generation) const;
    // While the stabilisation is `generation`'s: ends it (with `cancelTask`, cancelling the move's task and
    // raising the generation, with or without a task), unfreezes both bars quietly and answers true; otherwise
    // false with nothing changed.
    bool endStabilization(std::int64_t generation, LayoutBarContainer* sourceContainer, bool cancelTask);
    // The normal end of `generation`'s move: as endStabilization without cancelling, recording the new-items
    // placement when this bar holds the badge.
    bool completeStabilization(std::int64_t generation, LayoutBarContainer* sourceContainer);
    // Records the new-items placement when this bar holds the badge, then unfreezes both bars.
    void commitNewItemsPlacement(LayoutBarContainer* sourceContainer);
    // Unfreezes this bar, then the source bar when it is another one.
    void unfreezeContainers(LayoutBarContainer* sourceContainer);
    // Drives each section's control item back to the section's desired state, in order.
    static void restoreRevealedSections(const RevealedSections& sections, LayoutEditorMoveHost& appState);
    // After a watchdog ended a stabilisation: the revealed sections restored and 0.25 s later (at once without
    // any), a refresh of the editor's cache in a task of its own, and the pictures taken again when it succeeded.
    static Task<void> cleanUpAfterStabilizationTimeout(RevealedSections sections, std::weak_ptr<LayoutEditorMoveHost> appState);

    // The single-item move of the editor (LayoutBarPaddingView+EditorMove.cpp).
    //
    // The options of every move the editor makes.
    static MoveOptions editorMoveOptions();
    // Starts the move of one dropped item unless the application is gone or a move of this bar runs, which
    // unfreezes the bars instead.
    void beginStabilizedMove(MenuBarItem item, MoveDestination destination, LayoutBarContainer* sourceContainer);
    // Whether the item is in `section` of the cache after a completed refresh of the editor's cache, with at most
    // one corrective move 0.12 s after a refresh that found it elsewhere.
    Task<bool> stabilizeMove(MenuBarItem item, MoveDestination destination, MenuBarSectionName section,
                             std::shared_ptr<LayoutEditorMoveHost> appState, std::int64_t generation);
    // Whether the item manager's cache lists the item in the section, by window or else by tag.
    static bool sectionContains(const MenuBarItem& item, MenuBarSectionName section, LayoutEditorMoveHost& appState);

    // The divider reveal (LayoutBarPaddingView+DividerReveal.cpp).
    //
    // Shows the collapsed, empty section of the hidden or always-hidden divider (the hidden one first) until the
    // divider's window stands on a display, checking every 50 ms at most 40 times; none when it refuses, having
    // put back what it showed.
    Task<std::optional<DividerReveal>> revealDividerForEditorDrag(MenuBarItem divider,
                                                                  std::shared_ptr<LayoutEditorMoveHost> appState);
    static std::optional<MenuBarSectionName> dividerSectionName(const MenuBarItemTag& tag);
    static RevealedSections sectionsToReveal(const MenuBarItemTag& divider);
    // Sets each section's control item to show its section, leaving the section's desired state alone.
    static void showSectionsForDrag(const RevealedSections& sections, LayoutEditorMoveHost& appState);
    // Whether the window's left edge at half its height lies on one of the displays; an unreadable window
    // does not.
    static bool isWindowOnScreen(const std::optional<Rect>& frame, std::span<const Rect> displays);

    // The drop's anchor (LayoutBarPaddingView+DropAnchors.cpp).
    //
    // One entry per arranged view of this bar, in order: its item, none for the new-items badge.
    std::vector<std::optional<MenuBarItem>> arrangedItemSlots() const;
    // The items the views show, in order, without the badge.
    static std::vector<MenuBarItem> menuBarItems(std::span<LayoutBarArrangedWidget* const> views);
    // `first`, then the items of `second` whose tags `first` lacks, in order.
    static std::vector<MenuBarItem> mergedItems(std::vector<MenuBarItem> first, std::span<const MenuBarItem> second);
    // The nearest slot's item on one side of `dropIndex` a move can be aimed at: the badge and unresolved generic
    // Control Center slots are passed over, immovable items taken at once; none when the side has none.
    static std::optional<MenuBarItem> nearestAnchorItem(std::span<const std::optional<MenuBarItem>> slots,
                                                        std::ptrdiff_t dropIndex, bool searchingRight);

    // The moves of a drop (LayoutBarPaddingView+Drop.cpp, +GroupMove.cpp).
    //
    // Without the application nothing moves and the bars let go; one member takes the single-item move, more
    // the group move.
    void startMove(std::vector<MenuBarItem> members, MenuBarItem item, MoveDestination destination,
                   LayoutBarContainer* oldContainer);
    // Moves the members one by one, the first to the destination and each further one right of the last that
    // moved, unless a move of this bar runs, which lets the bars go instead.
    void beginGroupMove(std::vector<MenuBarItem> members, MoveDestination destination, LayoutBarContainer* oldContainer);
    // Left of the section's divider in a fresh reading; none in the visible bar or without the divider.
    Task<std::optional<MoveDestination>> emptyBarDestination();

    // After a failed move (LayoutBarPaddingView+MoveFailure.cpp).
    //
    // Whether, in a section's items, the item stands where the destination asked: right after (or before) its
    // target, anywhere for a divider target.
    static bool didReachIntendedPosition(const MenuBarItem& item, const MoveDestination& destination,
                                         std::span<const MenuBarItem> items);
    // The same check on this bar's section of the item manager's cache, where the item really stands: an item
    // shown for a while is cached at its return place but stands in the visible section until its re-hide, so in
    // another bar it has reached nothing.
    bool hasReachedIntendedPosition(const MenuBarItem& item, const MoveDestination& destination,
                                    MenuBarItemManager& items) const;
    // A warning with the texts given and an OK button.
    static Alert warningAlert(std::string message, std::string informative);
    // Whether the window lies parked at x = -1 exactly; an unreadable window is not.
    static bool isBlocked(const MenuBarItem& item, LayoutEditorMoveHost& appState);
    // The recovery of one member of a group move whose move threw: a rescue and one retry for a parked item,
    // else a modal alert unless the item reached its place.
    Task<void> recoverGroupMember(MenuBarItem item, MoveDestination destination, std::exception_ptr error,
                                  std::shared_ptr<LayoutEditorMoveHost> appState);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The indicator's width, its gap to the trailing edge and the least width of the bar that shows it.
    struct NotchLayout {
        double width;
        double trailing;
        double minimumWidth;
    };

    void setUpNotchObservers();
    void followAverageColour(const std::optional<CGColor>& colour);
    void layOut();
    Qt::DropAction forwardDrag(const DraggingInfo& info, LayoutBarContainer::DragPhase phase);

    // What one single-item move works with, as the drop started it.
    struct EditorMove {
        MenuBarItem item;
        MoveDestination destination;
        QPointer<LayoutBarContainer> sourceContainer;
        std::int64_t generation = 0;
        std::shared_ptr<LayoutEditorMoveHost> appState;
        RevealedSections revealed;
    };
    // What the end of a failed move tells the person.
    struct FailureNotice;

    static constexpr Duration kEditorCacheRefreshTimeout = std::chrono::seconds(30);
    static constexpr double kRevealRestorePause = 0.25;
    // The sections whose pictures are taken again after a move.
    static std::vector<MenuBarSectionName> everySection();
    // What the editor's own cache passes ask for: the recent-move check skipped and source processes resolved.
    static CacheOptions editorCachePassOptions();
    static Task<void> quietSleep(double seconds);
    // Refreshes the editor's cache, then the pictures when that completed; nothing once the application is gone.
    static Task<void> refreshEditorCacheAndPictures(std::weak_ptr<LayoutEditorMoveHost> appState);
    static void unfreezeQuietly(LayoutBarContainer* container);
    void unfreezeBothQuietly(LayoutBarContainer* sourceContainer);
    void recordBadgePlacement();
    TaskHandle<void> startMoveWatchdog(const EditorMove& move);
    // Ends the move of `generation` with its task cancelled once `timeout` has passed, then cleans up.
    static Task<void> moveWatchdog(QPointer<LayoutBarPaddingView> view, QPointer<LayoutBarContainer> sourceContainer,
                                   std::weak_ptr<LayoutEditorMoveHost> appState, std::int64_t generation,
                                   RevealedSections revealed, Duration timeout);
    static LayoutBarArrangedWidget* arrangedSource(const DraggingInfo& info);
    bool refuseOwnIcon(LayoutBarArrangedWidget& source);
    bool dropNewItemsBadge(LayoutBarArrangedWidget& source);
    bool dropItem(LayoutBarArrangedWidget& source, const MenuBarItem& item);
    std::vector<MenuBarItem> itemsAround(const LayoutBarArrangedWidget& source, LayoutBarContainer* oldContainer) const;
    Task<void> moveIntoEmptyBar(QPointer<LayoutBarArrangedWidget> source, QPointer<LayoutBarContainer> oldContainer,
                                std::vector<MenuBarItem> members);
    Task<void> moveToSectionEdge(MenuBarItem item, std::vector<MenuBarItem> members,
                                 QPointer<LayoutBarContainer> oldContainer);
    Task<void> performGroupMove(std::vector<MenuBarItem> members, MoveDestination destination,
                                QPointer<LayoutBarContainer> oldContainer, std::shared_ptr<LayoutEditorMoveHost> appState,
                                std::int64_t generation);
    // Clears the stabilisation and lets the bars go when it is still `generation`'s.
    void endGroupMove(std::int64_t generation, LayoutBarContainer* oldContainer);
    Task<void> performEditorMove(EditorMove move);
    // Whether the destination divider stands on a display, else reveals it: false (with the drag refused and
    // the stabilisation ended) when it cannot.
    Task<bool> bringDestinationDividerOnScreen(EditorMove& move);
    void showCollapsedSectionAlert(const MenuBarItem& item) const;
    static void recordUserMove(const MenuBarItem& item, LayoutEditorMoveHost& appState);
    Task<void> runPostMoveFinish(EditorMove move, bool moved);
    Task<void> handleFailedMove(EditorMove move, std::exception_ptr error);
    Task<void> rescueAndRetry(EditorMove move);
    Task<void> presentFailure(EditorMove move, FailureNotice notice);
    QWidget* sheetWindow() const;

    const DiagLog log_{"LayoutBarPaddingView"};
    bool isStabilizing_ = false;
    std::int64_t stabilizationGeneration_ = 0;
    TaskHandle<void> stabilizationTask_;
    // The drag this bar took on entry; cleared when it leaves and after every drop.
    QPointer<LayoutBarArrangedWidget> acceptedDraggingSource_;
    // The drops waiting for a fresh reading of the menu bar before their moves start.
    TaskSet pendingDrops_;

    const LayoutBarItemSource& source_;
    const MenuBarSectionName section_;
    LayoutBarContainer* container_;
    NotchIndicatorView* notchView_ = nullptr;
    std::optional<NotchLayout> notchLayout_;
    std::optional<CGColor> lastHandledColour_;
    std::vector<Subscription> notchObservers_;
};

}  // namespace vell
