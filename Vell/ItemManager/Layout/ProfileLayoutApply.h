#pragma once

#include "Platform/Concurrency/Clock.h"
#include "Platform/Concurrency/Lifetime.h"
#include "Platform/Concurrency/Task.h"
#include "Platform/Concurrency/TaskSet.h"
#include "Platform/Geometry/Geometry.h"
#include "Shared/Diagnostics/DiagLog.h"
#include "Vell/Foundation/ObservedProperty.h"
#include "Vell/ItemManager/Common/CacheOptions.h"
#include "Vell/ItemManager/Common/MoveDestination.h"
#include "Vell/ItemManager/ControlItems/ControlItemPair.h"
#include "Vell/ItemManager/Layout/ApplySource.h"
#include "Vell/ItemManager/Layout/LayoutSolver+LCS.h"
#include "Vell/ItemManager/Layout/ProfileApplyGeometry.h"
#include "Vell/ItemManager/Layout/ProfileLayoutSpec.h"
#include "Vell/ItemManager/Moves/MoveOptions.h"
#include "Vell/Items/MenuBarItem.h"
#include "Vell/Vocabulary/MenuBarSectionName.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vell {

class AdvancedSettings;
class ControlItemDiscovery;
class ControlItemMaintenance;
class ItemImageUpdates;
class LayoutBatches;
class LayoutStore;
class MenuBarItemFailureLedger;
class MenuBarItemReader;
class MenuBarItemSpacingManager;
class MoveEngine;
class NotchOverflowEjections;
class Platform;
class ProfileApplyState;
class StaleIdentifierLedger;
class UserDefaults;
struct ApplyRunState;
struct CacheContext;
namespace ProfileLayoutClassification {
struct Sections;
}

// Rearranges the items of the three sections to a profile's (or the saved) layout: the gates, the discovery, the
// plan, the dividers' phases, the single items across the always-hidden divider and the planned moves of every
// section, as one batch of moves over the run's `ApplyRunState`; then, however the run ended, a refresh of the bar
// 0.3 s later. Owned by the item manager. Main thread only.
class ProfileLayoutApply {
public:
    // What the apply takes from its owner, all of which outlive it.
    struct Dependencies {
        Platform& platform;
        MenuBarItemReader& reader;
        UserDefaults& defaults;
        const AdvancedSettings& advanced;
        const MenuBarItemSpacingManager& spacing;
        DiagLog log;
        MoveEngine& moves;
        // The armed profile state the run arms, rolls back, commits and finishes, with the restoring and bulk-apply
        // flags it begins and ends; the circuit breaker and the bulk-apply outcome; the control items and their upkeep.
        ProfileApplyState& profileApplyState;
        LayoutBatches& batches;
        const ControlItemDiscovery& discovery;
        ControlItemMaintenance& maintenance;
        MenuBarItemFailureLedger& failureLedger;
        StaleIdentifierLedger& staleIdentifiers;
        // The notch overflow's items waiting in the hidden section, as the last plan ejected them.
        NotchOverflowEjections& notchOverflowEjections;
        // The saved section order and where new items go, which a run only reads.
        const LayoutStore& store;
        // Whether the owner has been started, and then the items' pictures; none before.
        std::function<bool()> isStarted;
        std::function<ItemImageUpdates*()> images;
        // The settling period, the menu check, the readings.
        std::function<Task<void>()> waitForStartupSettling;
        std::function<Task<bool>()> isAnyItemMenuOpen;
        std::function<Task<std::vector<MenuBarItem>>()> readActiveSpaceItems;
        std::function<Task<void>(CacheOptions options)> cacheItemsRegardless;
        // Whether the always-hidden section is on, and whether the person drags an item.
        std::function<bool()> isAlwaysHiddenSectionEnabled;
        std::function<bool()> isDraggingMenuBarItem;
        // The identifiers that match a trigger-controlled or shielded one among `items`.
        std::function<std::set<std::string>(const std::vector<std::string>& identifiers,
                                            std::span<const MenuBarItem> items)>
            identifiersUnderTriggerControl;
        // An automatic move through the owner's move entry, and the report of one that failed.
        std::function<Task<void>(MenuBarItem item, MoveDestination destination, MoveOptions options)> move;
        std::function<void(MenuBarItem item, std::optional<MoveDestination> destination,
                           std::optional<MenuBarSectionName> expectedSection, std::exception_ptr error,
                           std::string requester)>
            reportAutomaticMoveFailureDetached;
    };

    explicit ProfileLayoutApply(Dependencies dependencies);
    ProfileLayoutApply(const ProfileLayoutApply&) = delete;
    ProfileLayoutApply& operator=(const ProfileLayoutApply&) = delete;

    // See MenuBarItemManager::applyProfileLayout.
    Task<void> applyProfileLayout(ProfileLayoutSpec layout, ApplySource source, bool isAutomatic,
                                  bool skipsStartupSettlingWait, bool enforcesConcealedSectionOrder,
                                  std::function<bool()> isStillCurrent);

    // A run's batch of moves (ProfileLayoutApply+Batch.cpp).
    //
    // Whether the next move may start: not once another move ran since the batch's own last one; before its first,
    // not once the caller no longer wants the run; for an automatic run, not while the person uses the keyboard's
    // modifiers or the mouse (then it notes that input resumed).
    bool shouldContinueAutomaticBatch(ApplyRunState& run);
    // After each move of the batch: its time stamp is the batch's own.
    void markBatchMoveFinished(ApplyRunState& run);
    // The end of a batch the check above stopped: rolled back when input resumed, else left as the person made it.
    void handleBatchInterruption(ApplyRunState& run);
    // Gives up the rest of the run, counting the move not made as unenacted.
    void abandonRemainingApply(ApplyRunState& run, std::optional<std::string_view> reason);
    // Once per run: the pointer back where the batch found it unless the person moved it meanwhile, and the cursor
    // shown again.
    void restorePointerAfterBatch(ApplyRunState& run);
    // Reports a failed move of an automatic run as the saved layout's or the active profile's.
    void scheduleAutomaticMoveFailureReport(const ApplyRunState& run, std::exception_ptr error, MenuBarItem item,
                                            std::optional<MoveDestination> destination,
                                            std::optional<MenuBarSectionName> section);

    // After an apply, however it ended (ProfileLayoutApply+PostApplyRefresh.cpp): 0.3 s later a full pass that only
    // looks, then the images of the three sections made anew.
    void schedulePostApplyRefresh();
    // Unless the person is dragging an item, tells the parked-divider repair that the apply named `reason` refused
    // to run with the hidden control item where it was last seen.
    void checkParkedHiddenControlItem(std::string reason, const MenuBarItem& hiddenControlItem,
                                      std::span<const MenuBarItem> items);

    // Which items a layout moves, and where the control items are (ProfileLayoutApply+Participants.cpp).
    //
    // A hideable, movable item other than a Control Center numbered slot, or the application's own icon.
    static bool isProfileLayoutParticipant(const MenuBarItem& item);
    // A participant, none of `excluding`, whose window the map gives exactly `section`.
    static bool isProfileLayoutParticipant(const MenuBarItem& item, MenuBarSectionName section,
                                           std::span<const std::string> excluding,
                                           const std::map<WindowID, MenuBarSectionName>& sectionsByWindow);
    // A participant whose left edge, at mid height, lies on one of the screens.
    static bool isProfileLayoutParticipantOnScreen(const MenuBarItem& item, std::span<const Rect> screenFrames);
    // A participant the context puts in `section`.
    static bool isProfileLayoutParticipant(const MenuBarItem& item, MenuBarSectionName section,
                                           const CacheContext& context);
    // The first visible control item among `items` and the pair's dividers.
    static ProfileApplyGeometry profileApplyGeometry(std::span<const MenuBarItem> items,
                                                     const ControlItemPair& controlItems);
    // Each item's namespace ":" title, without its instance index, in order.
    static std::vector<std::string> baseIdentifiers(std::span<const MenuBarItem> items);
    // A window number as a window identifier; none outside the identifiers' range.
    static std::optional<WindowID> windowIdentifier(std::int64_t windowNumber);

private:
    // The stages of a run before its planning (ProfileLayoutApply.cpp): the gates before arming, which change
    // nothing when they stop the run; the stops before discovery, which record the control items' windows when
    // they let it go on; the discovery and the menu check. A run that stops ends with its finishing operation and
    // the restoring flag cleared.
    Task<bool> passesProfileApplyGates(const ApplyRunState& run);
    bool stopsBeforeProfileApplyDiscovery(ApplyRunState& run);
    Task<bool> discoverProfileApplyItems(ApplyRunState& run);
    // A run whose caller no longer wants it ends at `stage` and leaves a cache pass 0.3 s later to read the bar.
    bool endsSupersededProfileApply(ApplyRunState& run, std::string_view stage);

    // The phases after discovery. A phase answers the stage the run goes on with, later stages only; a phase that
    // ends the run has ended it fully: its finishing, the bulk-apply flag, the pointer and the restoring flag.
    enum class ProfileLayoutStage { ended, hiddenDivider, alwaysHiddenDivider, perItemFallback, sectionMoves };
    enum class DividerMoveOutcome { ended, handOver, reclassify };
    enum class FallbackOutcome { finished, cancelled, ended };
    enum class PlannedMoveOutcome { next, complete, ended };
    Task<void> runProfileLayoutPhases(ApplyRunState& run);
    // A fresh reading of the bar without the window server's clones.
    Task<std::vector<MenuBarItem>> readProfileLayoutItems(const ApplyRunState& run);
    std::optional<ControlItemPair> profileLayoutControlItems(const ApplyRunState& run,
                                                             std::vector<MenuBarItem> items) const;
    ProfileLayoutClassification::Sections currentProfileLayoutSections(std::span<const MenuBarItem> items,
                                                                       const ControlItemPair& pair) const;
    // Planning (ProfileLayoutApply+Planning.cpp): the live layout and the order to reach, the items the layout does
    // not name, the notch, the last stops, the batch start, the classification and the first phase.
    Task<ProfileLayoutStage> planProfileLayout(ApplyRunState& run);
    // Fills the dividers' identifiers, the live and desired orders and sets; answers the visible control item's
    // identifier.
    std::optional<std::string> readLiveProfileLayout(ApplyRunState& run, const ControlItemPair& pair);
    void placeUnestablishedItems(ApplyRunState& run, const std::optional<std::string>& visibleControlIdentifier);
    void planNotchOverflowForProfileLayout(ApplyRunState& run,
                                           const std::optional<std::string>& visibleControlIdentifier);
    bool stopsForZeroWidthHiddenSection(ApplyRunState& run, const ControlItemPair& pair);
    Task<bool> stopsForDividersOutOfOrder(ApplyRunState& run, const ControlItemPair& pair);
    void beginProfileLayoutBatch(ApplyRunState& run);
    void classifyProfileLayout(ApplyRunState& run, const ControlItemPair& pair);
    Task<ProfileLayoutStage> chooseFirstProfileLayoutPhase(ApplyRunState& run, const MenuBarItem& hiddenControlItem);
    // The always-hidden divider's phase when items would change between the concealed sections and that divider
    // exists, after a fresh reading; else the section moves.
    Task<ProfileLayoutStage> handOverToAlwaysHiddenDivider(ApplyRunState& run);
    // The dividers' phases (ProfileLayoutApply+Dividers.cpp).
    Task<ProfileLayoutStage> runHiddenDividerPhase(ApplyRunState& run);
    Task<DividerMoveOutcome> moveHiddenDividerToBoundary(ApplyRunState& run, MenuBarItem hiddenControlItem,
                                                         std::vector<Rect> displays);
    Task<DividerMoveOutcome> moveBoundaryOffenders(ApplyRunState& run, MenuBarItem hiddenControlItem,
                                                   std::vector<Rect> displays);
    Task<ProfileLayoutStage> reclassifyAfterHiddenDivider(ApplyRunState& run);
    Task<ProfileLayoutStage> runAlwaysHiddenDividerPhase(ApplyRunState& run);
    ProfileLayoutStage reclassifyAfterAlwaysHiddenDivider(ApplyRunState& run);
    // Single items across the always-hidden divider, and the planned moves of every section
    // (ProfileLayoutApply+SectionMoves.cpp).
    Task<ProfileLayoutStage> runPerItemFallback(ApplyRunState& run);
    Task<FallbackOutcome> moveAcrossAlwaysHiddenDivider(ApplyRunState& run, std::vector<std::string> targets,
                                                        MenuBarSectionName section);
    Task<void> runSectionMovePhase(ApplyRunState& run);
    std::vector<LayoutSolver::LCSPlannedMove> planProfileSectionMoves(const ApplyRunState& run) const;
    // False when the run ended on the way; true when the completion is to follow.
    Task<bool> runPlannedSectionMoves(ApplyRunState& run, std::vector<LayoutSolver::LCSPlannedMove> plan);
    Task<PlannedMoveOutcome> performPlannedSectionMove(ApplyRunState& run,
                                                       const std::vector<LayoutSolver::LCSPlannedMove>& plan,
                                                       std::size_t offset);
    PlannedMoveOutcome handlePlannedMoveFailure(ApplyRunState& run, const std::exception_ptr& failure,
                                                const MenuBarItem& item, const MoveDestination& destination,
                                                MenuBarSectionName section, std::size_t planCount, std::size_t offset);
    // The completion and the final step: the outcome, the pointer, a last reading, then a cancelled profile run
    // rolled back, any other committed (unless cancelled) and finished.
    Task<void> completeSectionMoves(ApplyRunState& run);
    // A run's moves (ProfileLayoutApply+Batch.cpp): every one with the batch's options; the error it threw, none
    // when it landed.
    MoveOptions profileLayoutMoveOptions(ApplyRunState& run);
    Task<std::exception_ptr> moveForProfileLayout(ApplyRunState& run, MenuBarItem item, MoveDestination destination);
    // A pause after a move.
    static Task<void> pause(const ApplyRunState& run, Duration duration);
    // Into the failure ledger as a back-off only, unless the round trip timed out or went unanswered.
    void recordProfileLayoutMoveFailure(const MenuBarItem& item, const std::exception_ptr& failure);
    // The end of every run after its batch began: the bulk-apply flag, the pointer once, the restoring flag.
    void endProfileLayoutBatch(ApplyRunState& run);
    ProfileLayoutStage endInterruptedProfileLayoutRun(ApplyRunState& run);
    ProfileLayoutStage abandonProfileLayoutRun(ApplyRunState& run, std::optional<std::string_view> reason);
    Task<void> postApplyRefresh();

    const Dependencies dependencies_;
    // The refreshes after the runs; those left when the apply goes are cancelled, so that they never touch it.
    TaskSet tasks_;
    // What a run, which goes on in its caller's task, asks after each wait.
    const Lifetime lifetime_;
};

}  // namespace vell
