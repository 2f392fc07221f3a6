#pragma once

#include "Platform/AppKit/Responder.h"
#include "Platform/Concurrency/Clock.h"
#include "Platform/Concurrency/Observable.h"
#include "Platform/Concurrency/SubscriptionSet.h"
#include "Platform/Concurrency/TaskSet.h"
#include "Platform/Events/Event.h"
#include "Platform/Geometry/Geometry.h"
#include "Platform/Screens/Screen.h"
#include "Platform/WindowServer/WindowServerTypes.h"
#include "Shared/Diagnostics/DiagLog.h"
#include "Shared/WindowServer/Bridging.h"
#include "Vell/ItemManager/ControlItems/ControlItemIdentifier.h"
#include "Vell/ItemManager/ControlItems/ControlItemOcclusion.h"
#include "Vell/ItemManager/ControlItems/StatusItemWrites.h"
#include "Vell/Vocabulary/ControlItemImage.h"
#include "Vell/Vocabulary/MenuBarSectionName.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vell {

class AdvancedSettings;
class ApplicationActions;
class Constants;
class GeneralSettings;
class HotkeysSettings;
class Keyboard;
class Menu;
class Screens;
class SectionControl;
class StatusBar;
class StatusItem;
class StatusItemDefaults;
class TriggerFeatureFlagsManager;
class NSImage;
class Workspace;
struct ControlItemImageSet;

// One of the application's three section dividers and the system status item it owns. The status item is made
// on the first read of storage(), after the system's stored keys for it are seeded, and stands at the position
// the system keeps under its autosave name; removing it keeps that position. Its button answers a left press and
// a right release: clicks show and hide sections or open the application's menu, whose items it answers as their
// target. Main thread only.
class ControlItem final : public Responder {
public:
    using Identifier = ControlItemIdentifier;
    enum class HidingState { showSection, hideSection };

    // What a control item works with: the platform's facilities, the settings its looks, clicks and menu follow,
    // what its menu names and links to (the application's display name, read once, and the donation page), and
    // the application, whose drag its looks follow and whose actions its menu offers.
    struct Dependencies {
        StatusBar& statusBar;
        StatusItemDefaults& statusItemDefaults;
        Screens& screens;
        GeneralSettings& general;
        AdvancedSettings& advanced;
        HotkeysSettings& hotkeys;
        TriggerFeatureFlagsManager& triggerFeatureFlags;
        Bridging bridging;
        Workspace& workspace;
        // What the menu's hotkeys show their keys as.
        Keyboard& keyboard;
        const Constants& constants;
        std::string displayName;
        ApplicationActions& application;
    };

    // What was last put on the button: equal sources leave the button's image alone.
    struct ImageSource {
        std::optional<ControlItemImage> image;
        bool customZelIconIsTemplate = false;
        bool operator==(const ImageSource&) const = default;
    };

    // Owns the status item of one control item, with what was last written to it; the item leaves the bar,
    // keeping its stored position, when the storage ends undisposed.
    class StatusItemStorage {
    public:
        explicit StatusItemStorage(ControlItem& controlItem);
        ~StatusItemStorage();
        StatusItemStorage(const StatusItemStorage&) = delete;
        StatusItemStorage& operator=(const StatusItemStorage&) = delete;

        StatusItem& statusItem() const { return *statusItem_; }
        // The button, length, width and visibility are written through here, which leaves out what is already so.
        StatusItemWrites& writes() { return writes_; }
        bool isDisposed() const { return isDisposed_; }
        void dispose() { isDisposed_ = true; }

        // Takes the item off the bar and puts its stored "Preferred Position" (or its absence) back as it was,
        // since the bar forgets it.
        void removeFromStatusBar();

    private:
        // Seeds the system's stored keys of the item, then makes it.
        static std::unique_ptr<StatusItem> makeStatusItem(ControlItem& controlItem);

        ControlItem& controlItem_;
        bool isDisposed_ = false;
        std::unique_ptr<StatusItem> statusItem_;
        StatusItemWrites writes_;
    };

    // `sections` carries out the shows and hides the clicks ask for.
    ControlItem(Identifier identifier, Dependencies dependencies, SectionControl& sections);
    ~ControlItem() override;
    ControlItem(const ControlItem&) = delete;
    ControlItem& operator=(const ControlItem&) = delete;

    Identifier identifier() const { return identifier_; }
    std::string_view autosaveName() const { return rawValue(identifier_); }

    // Made, with the status item, on first use.
    StatusItemStorage& storage();

    // Written by the owning section; every change updates the status item.
    Observable<HidingState> state{HidingState::hideSection};

    // Extra dividers, while a hidden divider pushes on a very wide screen.
    const std::vector<std::unique_ptr<StatusItem>>& spacerItems() const { return spacerItems_; }

    // Shows the status item; with `enabled` it shows its icon, else it stays collapsed.
    void addToMenuBar(bool enabled);
    // Whether the status item stands in the bar, as last written to it or as the bar last told: once the item is
    // made, answered without a call to the bar.
    bool isStatusItemVisible();
    // Tells each change of whether the status item stands in the bar, once the item is made.
    const Observable<bool>& statusItemVisibility() const { return isStatusItemVisible_; }
    // The subscriptions that keep the status item following the state and the settings; once, at set-up.
    void configureCancellables();
    // Those tied to the current status item, made afresh for each.
    void configureStatusItemCancellables();

    // Applies the state and the settings to the status item and its button, touching only what changes.
    void updateStatusItem();
    void updateLength(bool occupiesSpace);
    // The spacers a pushing divider needs to clear the widest screen.
    std::size_t spacerItemCount() const;
    // A custom icon fitted into the icon box; the others as they are.
    static std::shared_ptr<const NSImage> fittedCustomImage(std::shared_ptr<const NSImage> image,
                                                            const ControlItemImageSet& imageSet);
    // The section's hotkey works only while its divider is in the bar.
    void updateSectionHotkey(bool isVisible);
    void applyAlwaysHiddenSectionSetting(const AdvancedSettings& advanced);
    void hideStatusItemKeepingPosition();

    // The window of the status item's button, and (settled for a moment) its frame in AppKit's global space,
    // its screen, and its frame while it lies on that screen. The frame and screen keep their last values
    // while there is no window.
    Observable<std::optional<WindowID>> window{std::nullopt};
    Observable<std::optional<Rect>> frame{std::nullopt};
    Observable<std::optional<Screen>> screen{std::nullopt};
    Observable<std::optional<Rect>> onScreenFrame{std::nullopt};
    // The window's frame as it is now, in AppKit's global space; none without a window.
    std::optional<Rect> currentWindowFrame() const;
    // Whether the bar accepted the status item but does not draw it.
    Observable<bool> isOccluded{false};
    // Records a change of the screen configuration: readings wait for the bar to settle.
    void noteDisplayChange();
    // Takes one reading of the window's occlusion state and applies the evaluator's verdict.
    void checkOcclusion();

    // The button's action, with the event that sent it: a right release opens the menu; a left press, unless
    // no menu-bar item window shows on the active Space, is handled a moment later on the main actor with the
    // modifier keys held now.
    void performAction(const Event& currentEvent);
    // A left click: a double click on the visible item may show the always-hidden section; Control opens the
    // menu; Option toggles the always-hidden section, when the settings allow it; else the item's own section.
    void handleClick(const Event& event, EventFlags modifierFlags);
    // The application's menu as it stands now, for one opening.
    std::shared_ptr<Menu> createMenu();
    // The menu's actions, by name (ControlItem+MenuActions.cpp).
    bool tryToPerform(std::string_view action, const MenuItem& sender) override;

    // Replaces the status item; a given position is stored first, so that the new item takes it.
    void rebuildStatusItem(std::optional<double> preferredPosition);

    // The system's stored status-item keys of this application ("NSStatusItem <key> <autosave name>").
    std::optional<double> statusItemDefaultsValue(std::string_view key, std::string_view autosaveName) const;
    std::optional<bool> statusItemDefaultsFlag(std::string_view key, std::string_view autosaveName) const;
    void setStatusItemDefaultsValue(std::optional<double> value, std::string_view key, std::string_view autosaveName);
    // The first-use keys: a position for the visible (0) and hidden (1) items, "Visible" and "VisibleCC" true.
    // Present values stay.
    void seedStatusItemDefaults(Identifier identifier);
    // Puts the hidden divider back at the right end of the hidden section's place: 1.0 written straight, past
    // the guard that refuses the dividers' positions to general writes.
    void resetHiddenPreferredPosition();
    static void resetHiddenPreferredPosition(StatusItemDefaults& defaults);
    // The dividers' first-launch positions: 0 for the visible item, then the hidden one's as above; the
    // always-hidden item keeps its own.
    void resetPreferredPositions();
    static void resetPreferredPositions(StatusItemDefaults& defaults);

private:
    // The key under which the system keeps a status item's position.
    static constexpr std::string_view kPreferredPosition = "Preferred Position";
    // The length a status item is made with, before the control item gives it its own.
    static constexpr double kCreationLength = 1.0;

    void handleLeftMouseDown(const Event& event);
    // Attaches the menu for one click of the button, then puts back what was attached.
    void openMenu();

    void toggleMenuBarSection(const MenuItem& sender);
    void showSearchPanel(const MenuItem& sender);
    void disableAllTriggerFeatureFlags(const MenuItem& sender);
    void applyProfileFromMenu(const MenuItem& sender);
    void checkForUpdates(const MenuItem& sender);
    void openDonateURL(const MenuItem& sender);
    void restartFromMenu(const MenuItem& sender);

    // Every visibility change of the status item goes through here, so that what follows it hears of it.
    void setStatusItemVisible(bool visible);
    void collapse();
    void updateIcon(bool isTemplate);
    void updateDivider(bool isTemplate);
    void applyImageSource(const ImageSource& source, const std::shared_ptr<const NSImage>& picture);
    void updateSpacerItems(bool needed);
    void removeSpacerItems();
    std::unique_ptr<StatusItem> makeSpacerItem(std::size_t index);
    void setWindowWidth(double width);
    bool isPushing() const;
    void configureOcclusionCancellables(SubscriptionSet& subscriptions);
    void configureGeometryCancellables(SubscriptionSet& subscriptions);
    std::optional<Screen> currentScreen();

    const Identifier identifier_;
    const Dependencies dependencies_;
    SectionControl& sections_;
    std::unique_ptr<StatusItemStorage> storage_;
    std::vector<std::unique_ptr<StatusItem>> spacerItems_;
    std::optional<ImageSource> appliedImageSource_;
    // The status item's visibility switch as this control item last set or found it.
    Observable<bool> isStatusItemVisible_{false};
    SubscriptionSet cancellables_;
    SubscriptionSet statusItemCancellables_;
    ControlItemOcclusion::Evaluator occlusionEvaluator_;
    std::optional<ContinuousInstant> lastDisplayChange_;
    const DiagLog diagLog_{"ControlItem"};
    // The left clicks waiting for their turn; they end with the control item.
    TaskSet clickTasks_;
};

}  // namespace vell
